/*
 * Lists the printers, keeps the program's default printer, runs the selection dialog, and opens a
 * printer and starts a document, telling the clerk with a message when either fails.
 */
#include "dialogs/PrinterChoice.h"

#include "common/QuestionBox.h"
#include "dialogs/DialogPrinterSelect.h"
#include "platform/host/Format.h"
#include "platform/ui/PrinterDC.h"

namespace {
// The device string of the list's default entry; SetDefaultPrinter ignores it.
constexpr const char* kDefaultDevice = "DEFAULT";
}

std::string GetDefaultPrinter() { return ui::PrinterDC::GetDefaultPrinter(); }

void SetDefaultPrinter(const std::string& device)
{
    if (device.empty() || device == kDefaultDevice)
        return;
    ui::PrinterDC::SetDefaultPrinter(device);
}

int ListPrinters(std::vector<std::string>& names, std::vector<std::string>& devices)
{
    names.push_back("System default printer");
    devices.push_back(kDefaultDevice);
    // Counts only real printers: with two installed, both vectors get three entries and 2 is
    // returned.
    int count = 0;
    for (const std::string& printer : ui::PrinterDC::ListPrinters()) {
        names.push_back(printer);
        devices.push_back(printer);
        ++count;
    }
    return count;
}

std::string SelectPrinter(int makeDefault)
{
    CDialogPrinterSelect dialog(nullptr);
    if (dialog.DoModal() != ui::IDOK)
        return "";
    // Only exactly 1 stores the choice as default; any other value just returns it.
    if (makeDefault == 1)
        SetDefaultPrinter(dialog.m_strPrinter);
    return dialog.m_strPrinter;
}

bool OpenPrinter(ui::PrinterDC& dc, const std::string& device)
{
    if (dc.Open(device))
        return true;
    const std::string name = ui::PrinterDC::ResolvePrinterName(device);
    GetResponse(Format("The printer \"%s\" is not available. Choose another printer in the print setup.",
                       name.c_str()));
    return false;
}

bool StartDocument(ui::PrinterDC& dc, const std::string& documentName)
{
    // Only a result above 0 counts as started; a cancelled start fails without a message.
    if (dc.StartDoc(documentName) > 0)
        return true;
    if (!dc.StartCancelled())
        GetResponse(Format("Printing on \"%s\" could not be started. Nothing was printed.",
                           dc.GetPrinterName().c_str()));
    return false;
}
