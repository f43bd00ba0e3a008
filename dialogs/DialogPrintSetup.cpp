/*
 * Lets the user set the number of copies, a pause or delay after each page, page numbering and the
 * printer, writing the results into the structure m_pPrinterDef points to. OnInitDialog loads the
 * printer list and, when m_pPrinterDef is set, seeds copies, pause and delay from it before the
 * base OnInitDialog puts the values into the controls. OnOK writes back only when m_pPrinterDef is
 * set. m_nMode 1 hides the page-numbering controls and is also the only mode in which copies and
 * page numbering are saved.
 */
#include "dialogs/DialogPrintSetup.h"

#include <algorithm>

#include "widgets/ControlHelpers.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SpinButton.h"
#include "dialogs/PrinterChoice.h"

namespace {

constexpr int kIdPause = 1158;
constexpr int kIdDelayOn = 1221;
constexpr int kPrintSetupIdPrinters = 1228;
constexpr int kIdCopies = 1230;
constexpr int kIdCopiesSpin = 1233;
constexpr int kIdDelay = 1234;
constexpr int kIdPageNumbers = 1332;
constexpr int kIdStartPage = 1333;
constexpr int kIdStartPageLabel = 1334;
// A print run makes at least one copy: 0 would print nothing without a word.
constexpr int kMinCopies = 1;
// Upper bound for both the spin range and the MinMax check, so spun and typed counts are held to
// the same 1 to 100.
constexpr int kMaxCopies = 100;
constexpr uint32_t kPrintSetupHelpContext = 0x20000 + 223;

const ui::DialogTemplate kPrintSetupTemplate{223, "Print setup", 0, 0, {
    {ui::Ctl::Label, -1, "Copies"},
    {ui::Ctl::Edit, kIdCopies, "", ui::ES_NUMBER},
    {ui::Ctl::Spin, kIdCopiesSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::CheckBox, kIdPause, "Pause after each page"},
    {ui::Ctl::CheckBox, kIdDelayOn, "Delay after page"},
    {ui::Ctl::Label, -1, "Sec."},
    {ui::Ctl::Edit, kIdDelay, ""},
    {ui::Ctl::CheckBox, kIdPageNumbers, "Print page numbers"},
    {ui::Ctl::Label, kIdStartPageLabel, "Starting page number"},
    {ui::Ctl::Edit, kIdStartPage, ""},
    {ui::Ctl::Label, -1, "Printer"},
    {ui::Ctl::ListBox, kPrintSetupIdPrinters, ""},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogPrintSetup::CDialogPrintSetup(ui::Window* parent) : ui::Dialog(kPrintSetupTemplate, parent)
{
}

void CDialogPrintSetup::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kIdCopies, m_nCopies);
    // A typed count outside 1 to 100 makes UpdateData(true) fail, and OnOK then returns with the
    // dialog still open.
    dx.MinMax(kIdCopies, m_nCopies, kMinCopies, kMaxCopies);
    dx.Check(kIdPause, m_bPause);
    dx.Text(kIdDelay, m_nDelay);
    dx.Check(kIdDelayOn, m_bDelay);
    dx.Check(kIdPageNumbers, m_bPageNumbers);
    dx.Text(kIdStartPage, m_nStartPage);
}

bool CDialogPrintSetup::OnInitDialog()
{
    // Mode 1 hides the page-numbering check box, the start-page edit and its label.
    if (m_nMode == 1) {
        ShowDlgItem(kIdPageNumbers, false);
        ShowDlgItem(kIdStartPage, false);
        ShowDlgItem(kIdStartPageLabel, false);
    }
    if (ui::SpinButton* spin = Spin(kIdCopiesSpin)) {
        spin->SetBuddy(GetDlgItem(kIdCopies));
        spin->SetRange(kMinCopies, kMaxCopies);
    }

    m_aPrinters.clear();
    std::vector<std::string> names;
    // Fills display names and device strings side by side; each row's item data is the shared
    // index into both.
    ListPrinters(names, m_aPrinters);
    if (ui::ListBox* list = List(kPrintSetupIdPrinters)) {
        list->ResetContent();
        for (size_t i = 0; i < names.size(); ++i) {
            const int index = list->AddString(names[i]);
            list->SetItemData(index, static_cast<intptr_t>(i));
            // Preselects the row whose device matches the stored one.
            if (m_pPrinterDef && m_aPrinters[i] == m_pPrinterDef->sDevice)
                list->SetCurSel(index);
        }
    }

    if (m_pPrinterDef) {
        // A stored count below 1 is raised to 1; for example, 0 shows as 1.
        m_nCopies = std::max(m_pPrinterDef->nCopies, kMinCopies);
        m_bPause = m_pPrinterDef->nPauseMode == 1 ? 1 : 0;
        m_nDelay = m_pPrinterDef->nWaitSeconds;
        // The delay box is checked whenever the stored wait is above zero.
        m_bDelay = m_nDelay > 0 ? 1 : 0;
    }
    // Runs after the members are seeded, so the values shown are the ones just read from
    // m_pPrinterDef.
    ui::Dialog::OnInitDialog();
    // Follows the transfer, so the start-page edit's enabled state matches the check box as shown.
    EnableStartPage();
    return true;
}

void CDialogPrintSetup::EnableStartPage()
{
    EnableDlgItem(kIdStartPage, IsDlgButtonChecked(kIdPageNumbers) == 1);
}

void CDialogPrintSetup::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_pPrinterDef) {
        ui::ListBox* list = List(kPrintSetupIdPrinters);
        const int index = list ? list->GetCurSel() : -1;
        if (index >= 0) {
            // Maps the row back to m_aPrinters through its stored index, with a bounds check. With
            // no row selected, the previous device is kept.
            const intptr_t slot = list->GetItemData(index);
            if (slot >= 0 && static_cast<size_t>(slot) < m_aPrinters.size())
                m_pPrinterDef->sDevice = m_aPrinters[static_cast<size_t>(slot)];
        }
        if (m_nMode == 1) {
            m_pPrinterDef->nCopies = m_nCopies;
            m_pPrinterDef->nPageNumbers = m_bPageNumbers;
        }
        m_pPrinterDef->nPauseMode = m_bPause;
        // With the delay box clear, 0 seconds is stored whatever was typed; for example, 5 with
        // the box unchecked saves 0.
        m_pPrinterDef->nWaitSeconds = m_bDelay == 1 ? m_nDelay : 0;
    }
    EndDialog(ui::IDOK);
}

bool CDialogPrintSetup::OnCommand(int id, int code)
{
    // Each click of the page-numbers box enables or disables the start-page edit to match.
    if (id == kIdPageNumbers && code == ui::BN_CLICKED) {
        EnableStartPage();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

bool CDialogPrintSetup::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kPrintSetupHelpContext))
        return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
