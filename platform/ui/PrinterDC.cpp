/*
 * Drives one print job through Qt's QPrinter and QPainter or, while a test recorder is set, into a
 * PageModel through a RecordingDevice; Open chooses by the recorder set at that moment. Calls go
 * Open, StartDoc, StartPage and EndPage pairs, then EndDoc or AbortDoc, and the inDoc and inPage
 * flags refuse calls out of that order. For the PDF printer, StartDoc finds a target name, has the
 * print file door (or a file beside the name) reserve a scratch file and points Qt at a private
 * temporary file; EndDoc or AbortDoc reads that back and hands the bytes, or none, to the door's
 * finish. The program's default printer, the door and the dialog folder are process-wide statics.
 */
#include "platform/ui/PrinterDC.h"

#include "platform/host/File.h"
#include "platform/host/Path.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DCQt.h"
#include "platform/ui/RecordingDC.h"

#include <QPageLayout>
#include <QPainter>
#include "platform/host/FileBeside.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace ui {

namespace {

// Checked at each Open: a DC already open keeps the device it got.
PageModel* g_recorder = nullptr;
int g_recorderDpiX = kRecordingDpi;
int g_recorderDpiY = kRecordingDpi;

// Function-local statics: one instance each, made on first use; this one guards the program's
// default printer name.
std::mutex& DefaultMutex()
{
    static std::mutex m;
    return m;
}

std::string& ProgramDefault()
{
    static std::string name;
    return name;
}

std::function<std::string()>& PrintFileFolder()
{
    static std::function<std::string()> folder;
    return folder;
}

PrinterDC::PrintFileDoor& TheDoor()
{
    static PrinterDC::PrintFileDoor door;
    return door;
}

// Without the program's door: a file beside the name, renamed over it.
std::string BeginBeside(const std::string& path)
{
    // CreateUnique makes a new file whose name starts with the target name and a dot, in the same
    // folder; it is closed and only its name kept, and "" tells StartDoc the name was refused.
    host::File file;
    if (!file.CreateUnique(path + ".", 0644))
        return std::string();
    file.Close();
    return file.Path();
}

bool FinishBeside(const std::string& scratch, const std::string& path, const std::string* document)
{
    // The scratch only reserved a name; with no document (null) nothing replaces the target and
    // false is returned.
    host::DeleteFile(scratch);
    return document != nullptr && host::WriteFileBeside(path, *document);
}

// A file name from a document name: letters, digits, space, '-' and '_' kept.
std::string PdfNameFor(const std::string& document)
{
    // Every other byte becomes '_': "Q3/Q4 plan" gives "Q3_Q4 plan.pdf"; an empty name gives
    // "Document.pdf".
    std::string name;
    for (char c : document) {
        const unsigned char u = static_cast<unsigned char>(c);
        name += (std::isalnum(u) || c == ' ' || c == '-' || c == '_') ? c : '_';
    }
    if (name.empty())
        name = "Document";
    return name + ".pdf";
}

} // namespace

// recorder and model are set only on the recording path, printer and painter only on the printing
// path; the pdf fields hold one document from StartDoc until FinishPdf.
struct PrinterDC::Impl {
    // Recording (test hook).
    RecordingDevice* recorder = nullptr;
    PageModel* model = nullptr;
    // Printing.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    std::string pdfTarget;   // the PDF's name (a program path), "" when not printing to a file
    std::string pdfScratch;  // the file written beside it until EndDoc
    std::unique_ptr<QTemporaryFile> pdfPrivate;  // where the print system writes the document
    bool inDoc = false;
    bool inPage = false;
    bool startCancelled = false;
    // Pages started in this document; 0 tells StartPage the painter has not begun yet.
    int pages = 0;
};

PrinterDC::PrinterDC() : impl_(std::make_unique<Impl>()) {}

// A DC destroyed inside a document still ends it, so its PDF is handed to the door's finish.
PrinterDC::~PrinterDC()
{
    if (impl_->inDoc)
        EndDoc();
}

std::string PrinterDC::ResolvePrinterName(const std::string& printerName)
{
    // Keeps the text before the first comma: "Office,driver,port" gives "Office"; with no comma
    // find gives npos and the whole name stays.
    std::string name = printerName.substr(0, printerName.find(','));
    if (name.empty() || name == "DEFAULT") {
        name = GetDefaultPrinter();
        // No program default set: the system's default, which is "PDF file" when the system has
        // none.
        if (name.empty())
            name = SystemDefaultPrinter();
    }
    return name;
}

bool PrinterDC::Open(const std::string& printerName)
{
    if (impl_->inDoc)
        return false;
    const std::string name = ResolvePrinterName(printerName);
    if (g_recorder) {
        // The model is set too, so StartDoc and EndDoc count documents in it; the page is 17/2 by
        // 11 inches of pixels, 6120 by 7920 at 720 dpi. Any name opens here, listed or not.
        impl_->model = g_recorder;
        // A letter page at the recorder's resolution.
        auto device = std::make_unique<RecordingDevice>(g_recorder, g_recorderDpiX * 17 / 2,
                                                        g_recorderDpiY * 11, g_recorderDpiX,
                                                        g_recorderDpiY);
        impl_->recorder = device.get();
        ReplaceDevice(std::move(device));
    } else {
        const std::vector<std::string> printers = ListPrinters();
        // A name the print system does not list, and not "PDF file", fails Open before any state
        // of the DC changes.
        if (std::find(printers.begin(), printers.end(), name) == printers.end())
            return false;
        // HighResolution makes device pixels the printer's own resolution rather than the
        // screen's.
        impl_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // No output file yet: StartDoc sets it once a name is chosen.
        if (name == kPdfPrinter) {
            impl_->printer->setOutputFormat(QPrinter::PdfFormat);
        } else {
            impl_->printer->setOutputFormat(QPrinter::NativeFormat);
            impl_->printer->setPrinterName(TextToQString(name));
        }
        impl_->painter = std::make_unique<QPainter>();
        ReplaceDevice(
            std::make_unique<PainterDevice>(impl_->painter.get(), impl_->printer.get()));
    }
    printer_ = name;
    open_ = true;
    landscape_ = false;
    return true;
}

bool PrinterDC::IsOpen() const { return open_; }

bool PrinterDC::SetLandscape(bool landscape)
{
    // Refused inside a page; between pages the orientation applies from the next StartPage.
    if (!open_ || impl_->inPage)
        return false;
    if (impl_->recorder) {
        impl_->recorder->SetLandscape(landscape);
    } else if (!impl_->printer->setPageOrientation(landscape ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait)) {
        return false;
    }
    landscape_ = landscape;
    return true;
}

// Zero or negative counts become 1.
void PrinterDC::SetCopies(int copies) { copies_ = std::max(1, copies); }

void PrinterDC::SetPrintFileFolder(std::function<std::string()> folder) { PrintFileFolder() = std::move(folder); }

int PrinterDC::StartDoc(const std::string& documentName)
{
    // Cleared before any check, so a failure for another reason is never read as a user's cancel.
    impl_->startCancelled = false;
    if (!open_ || impl_->inDoc)
        return -1;
    impl_->pages = 0;
    // Recording: name, printer and copies go to the model, and no print system call is made.
    if (impl_->model) {
        impl_->model->document = documentName;
        impl_->model->printer = printer_;
        impl_->model->copies = copies_;
        impl_->model->documentsStarted++;
        impl_->inDoc = true;
        return 1;
    }
    if (printer_ == kPdfPrinter) {
        const PrintFileDoor& door = TheDoor();
        // A name set by SetPrintFile means no dialog, and the door's begin is called with ask
        // false.
        std::string target = printFile_;
        const bool named = !target.empty();
        std::string scratch;
        std::vector<std::string> refused;
        // A name the door refuses, or a file the user chose not to replace, brings the save
        // dialog back; its Cancel, or the same name given again, ends the print.
        while (scratch.empty()) {
            if (!named) {
                FileDialog dialog(false, "pdf", target.empty() ? PdfNameFor(documentName) : host::FileNamePart(target),
                                  "PDF files (*.pdf)|*.pdf||");
                dialog.SetTitle("Print to PDF file");
                // First round: the program's folder callback, else empty; after a refusal: the
                // folder of the name refused, so the dialog reopens there.
                std::string folder = target.empty() ? (PrintFileFolder() ? PrintFileFolder()() : std::string())
                                                    : host::DirectoryPart(target);
                dialog.SetInitialFolder(folder.empty() ? DocumentsFolder() : folder);
                // The door asks its own question before a file is replaced.
                dialog.SetConfirmOverwrite(!door.begin);
                // Any result but 1 (IDOK) is a cancel, reported through StartCancelled.
                if (dialog.DoModal() != 1) {
                    impl_->startCancelled = true;
                    return -1;
                }
                target = dialog.GetPathName();
            }
            // Never the named file itself: the PDF goes beside it until the document ends.
            const bool again = std::find(refused.begin(), refused.end(), target) != refused.end();
            // A name already tried is not handed on again; with a door, begin may ask and give ""
            // when the user declines; without one, BeginBeside reserves the scratch.
            scratch = again ? std::string() : door.begin ? door.begin(target, !named) : BeginBeside(target);
            refused.push_back(target);
            // Another round only when the name came from the dialog, a door is installed and the
            // name is new. Cancel is reported only with a door, since its begin already told the
            // user or let them choose.
            if (scratch.empty() && (named || !door.begin || again)) {
                // Refused or not to be replaced: the user was told, or chose so.
                impl_->startCancelled = static_cast<bool>(door.begin);
                return -1;
            }
        }
        std::string host;
        // Without a host path for the scratch, Finish with no document removes it and the target
        // stays as it was.
        if (!host::ToHostPath(scratch, host)) {
            Finish(scratch, target, nullptr);
            return -1;
        }
        // The print system writes a private file of this process, made new and closed to others
        // in the system's own temporary folder, never the scratch file beside the name.
        impl_->pdfPrivate = std::make_unique<QTemporaryFile>();
        // Opening creates the file and fixes its name, which the printer gets below; on failure
        // the scratch is removed through Finish.
        if (!impl_->pdfPrivate->open()) {
            impl_->pdfPrivate.reset();
            Finish(scratch, target, nullptr);
            return -1;
        }
        impl_->pdfTarget = target;
        impl_->pdfScratch = scratch;
        impl_->printer->setOutputFileName(impl_->pdfPrivate->fileName());
    }
    // Both paths: full page off keeps coordinates inside the printable area.
    impl_->printer->setDocName(TextToQString(documentName));
    impl_->printer->setCopyCount(copies_);
    impl_->printer->setFullPage(false);
    impl_->inDoc = true;
    return 1;
}

bool PrinterDC::StartCancelled() const { return impl_->startCancelled; }

int PrinterDC::StartPage()
{
    // Pages only inside a document, and never one inside another.
    if (!impl_->inDoc || impl_->inPage)
        return -1;
    if (impl_->recorder) {
        impl_->recorder->NewPage();
    } else if (impl_->pages == 0) {
        // The painter starts the job and its first page together.
        if (!impl_->painter->begin(impl_->printer.get()))
            return -1;
    } else if (!impl_->printer->newPage()) {
        return -1;
    }
    impl_->inPage = true;
    impl_->pages++;
    return 1;
}

int PrinterDC::EndPage()
{
    if (!impl_->inPage)
        return -1;
    // Only the flag changes; the page drawn is emitted by the next StartPage's newPage or by
    // EndDoc ending the painter.
    impl_->inPage = false;
    return 1;
}

int PrinterDC::EndDoc()
{
    if (!impl_->inDoc)
        return -1;
    // Flags cleared first, so whatever fails below, the DC can start a new document.
    impl_->inPage = false;
    impl_->inDoc = false;
    if (impl_->model) {
        impl_->model->documentsEnded++;
        return 1;
    }
    int result = 1;
    bool written = false;
    // The painter is active only once a StartPage began it; with no pages `written` stays false.
    if (impl_->painter->isActive()) {
        written = impl_->painter->end();
        result = written ? 1 : -1;
    }
    // A document without pages: Qt writes nothing, as Win32 would print nothing, and a file
    // named for it stays as it was.
    if (!impl_->pdfScratch.empty() && !FinishPdf(written) && written)
        result = -1;
    return result;
}

int PrinterDC::AbortDoc()
{
    if (!impl_->inDoc)
        return -1;
    impl_->inPage = false;
    impl_->inDoc = false;
    if (impl_->model) {
        impl_->model->aborted = true;
        return 1;
    }
    // abort before end, so the job does not complete; FinishPdf(false) then removes the scratch
    // and the target stays as it was.
    if (impl_->painter->isActive()) {
        impl_->printer->abort();
        impl_->painter->end();
    }
    FinishPdf(false);
    return 1;
}

bool PrinterDC::FinishPdf(bool written)
{
    // Taken out of Impl first, so no PDF is pending whatever Finish returns; the temporary file
    // goes when `document` leaves scope.
    const std::string scratch = std::move(impl_->pdfScratch);
    const std::string target = std::move(impl_->pdfTarget);
    std::unique_ptr<QTemporaryFile> document = std::move(impl_->pdfPrivate);
    impl_->pdfScratch.clear();
    impl_->pdfTarget.clear();
    // No scratch: this document was not going to a PDF file.
    if (scratch.empty())
        return false;
    // The document read back through the handle this process made it with.
    std::string bytes;
    if (written && document) {
        document->seek(0);
        const QByteArray all = document->readAll();
        bytes.assign(all.constData(), static_cast<size_t>(all.size()));
        // An empty read counts as nothing written, so an empty file never replaces the target.
        written = !all.isEmpty();
    }
    return Finish(scratch, target, written ? &bytes : nullptr);
}

bool PrinterDC::Finish(const std::string& scratch, const std::string& target, const std::string* document)
{
    const PrintFileDoor& door = TheDoor();
    // The installed door's finish, else FinishBeside.
    return door.finish ? door.finish(scratch, target, document) : FinishBeside(scratch, target, document);
}

void PrinterDC::SetPrintFileDoor(PrintFileDoor door) { TheDoor() = std::move(door); }

std::vector<std::string> PrinterDC::ListPrinters()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        std::string text = TextFromQString(name);
        // A print-system printer named like the PDF printer is left out, so each name is listed
        // once and "PDF file" comes last.
        if (text != kPdfPrinter)
            names.push_back(text);
    }
    names.push_back(kPdfPrinter);
    return names;
}

std::string PrinterDC::SystemDefaultPrinter()
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? std::string(kPdfPrinter) : TextFromQString(name);
}

std::string PrinterDC::GetDefaultPrinter()
{
    std::lock_guard<std::mutex> lock(DefaultMutex());
    return ProgramDefault();
}

void PrinterDC::SetDefaultPrinter(const std::string& printerName)
{
    std::lock_guard<std::mutex> lock(DefaultMutex());
    // "DEFAULT" clears the program's default, so ResolvePrinterName falls back to the system's
    // default.
    ProgramDefault() = printerName == "DEFAULT" ? std::string() : printerName;
}

namespace test {

void SetPrintRecorder(PageModel* model)
{
    g_recorder = model;
    if (model == nullptr) g_recorderDpiX = g_recorderDpiY = kRecordingDpi;
}
void SetPrintRecorderResolution(int dpiX, int dpiY)
{
    // Zero or negative values mean kRecordingDpi.
    g_recorderDpiX = dpiX > 0 ? dpiX : kRecordingDpi;
    g_recorderDpiY = dpiY > 0 ? dpiY : kRecordingDpi;
}
PageModel* GetPrintRecorder() { return g_recorder; }

} // namespace test

} // namespace ui
