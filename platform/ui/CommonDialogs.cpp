/*
 * Shows the common dialogs through Qt and copies their answers back into each dialog object.
 * DoModal returns 1 for OK and 2 for cancel. Each DoModal first asks its test hook, kept in one
 * static DialogHooks. The file dialog then turns to the scripted answers of test::GetHooks, and
 * only after both builds a real Qt dialog. Paths pass between program form and host form through
 * host::ToHostPath and host::FromHostPath. A Win32 filter text becomes Qt name filters through
 * ParseFileFilter and QtFilterEntry.
 */
#include "platform/ui/CommonDialogs.h"

#include "platform/host/Path.h"
#include "platform/ui/DCQt.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFormLayout>
#include <QSpinBox>
#include <QStandardPaths>

namespace ui {

namespace {

// One hook per dialog kind. An empty std::function counts as no hook, because each DoModal tests
// its hook as a bool.
struct DialogHooks {
    test::FileDialogHook file;
    test::ColourDialogHook colour;
    test::FontDialogHook font;
    test::PrintSetupHook printSetup;
};

// Built on first use and shared by every DoModal and the test setters below.
// ClearCommonDialogHooks resets it to empty hooks.
DialogHooks& TheHooks()
{
    static DialogHooks hooks;
    return hooks;
}

// The active window, or null when none is active; the dialog then shows without a parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// Empty for an empty path and for a path with no host form. Callers read an empty result as "no
// folder" and do not set one.
QString HostPathToQString(const std::string& programPath)
{
    std::string host;
    if (programPath.empty() || !host::ToHostPath(programPath, host))
        return {};
    return QString::fromStdString(host);
}

// "Text files (*.txt)" with patterns "*.txt;*.asc" -> "Text files (*.txt *.asc)".
QString QtFilterEntry(const std::string& description, const std::string& patterns)
{
    // Drops the last parenthesised part of the description and the blanks before it, so the Qt
    // entry does not list its patterns twice: "Text files (*.txt)" becomes "Text files". A '('
    // with no later ')' is kept.
    std::string desc = description;
    const std::size_t open = desc.rfind('(');
    if (open != std::string::npos && desc.find(')', open) != std::string::npos)
        desc.erase(open);
    while (!desc.empty() && desc.back() == ' ')
        desc.pop_back();
    std::string pats = patterns;
    // Win32 separates patterns with ';', Qt with spaces, so "*.txt;*.asc" becomes "*.txt *.asc".
    for (char& c : pats)
        if (c == ';')
            c = ' ';
    return TextToQString(desc) + " (" + TextToQString(pats) + ")";
}

} // namespace

// Splits at every '|' and pairs the pieces. "Text files (*.txt)|*.txt|All files (*.*)|*.*||" gives
// two descriptions, their patterns and two empty pieces. Pairing stops at the empty pair, so the
// result has two entries. A last piece with no partner is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // The condition admits pos == size, so text that ends in '|' still yields a final empty piece.
    while (pos <= filter.size()) {
        const std::size_t bar = filter.find('|', pos);
        parts.push_back(filter.substr(pos, bar == std::string::npos ? std::string::npos
                                                                    : bar - pos));
        if (bar == std::string::npos)
            break;
        pos = bar + 1;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        entries.emplace_back(parts[i], parts[i + 1]);
    }
    return entries;
}

// Falls back to the home folder when Qt knows no documents location. Returns empty when the folder
// has no form in the program's paths.
std::string DocumentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    std::string out;
    if (!host::FromHostPath(folder.toStdString(), out))
        return {};
    return out;
}

FileDialog::FileDialog(bool open, std::string defaultExt, std::string fileName, std::string filter)
    : open_(open), defaultExt_(std::move(defaultExt)), fileName_(std::move(fileName)),
      filter_(std::move(filter))
{
}

std::string FileDialog::GetFileName() const { return host::FileNamePart(path_); }

std::string FileDialog::GetFileExt() const
{
    const std::string name = GetFileName();
    // Only the last dot of the bare name counts: "a.tar.gz" gives "gz" and "README" gives an empty
    // string.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

namespace {

// Sets up Qt's dialog as the layer's file dialog asks; gives the filter entries shown.
QStringList SetUpQtFileDialog(QFileDialog& dialog, const FileDialog& asked)
{
    // The dialog chooses a name and nothing else: its own Delete, Rename and New Folder would
    // change the studio's files around the program's file door. Qt's own dialog, so that no
    // desktop's dialog offers them either.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Asks Qt's dialog not to let its user change files; OffersFileChanges later checks whether
    // that holds.
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setAcceptMode(asked.IsOpen() ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // An open dialog accepts only a file that exists; a save dialog accepts any name.
    dialog.setFileMode(asked.IsOpen() ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!asked.IsOpen() && !asked.ConfirmsOverwrite())
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt adds this suffix to a typed name that has none.
    if (!asked.GetDefaultExt().empty())
        dialog.setDefaultSuffix(TextToQString(asked.GetDefaultExt()));
    QStringList filters;
    for (const auto& [desc, pats] : ParseFileFilter(asked.GetFilter()))
        filters << QtFilterEntry(desc, pats);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // A folder part in the proposed file name wins over the initial folder. Only the bare name
    // goes into the name box.
    QString folder = HostPathToQString(asked.GetInitialFolder());
    QString name = TextToQString(host::FileNamePart(asked.GetInitialFileName()));
    const std::string nameFolder = host::DirectoryPart(asked.GetInitialFileName());
    if (!nameFolder.empty())
        folder = HostPathToQString(nameFolder);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!name.isEmpty())
        dialog.selectFile(name);
    return filters;
}

// Whether Qt's dialog, set up as above, lets its user delete, rename or make anything: its
// model writable, or its rename, delete or new-folder action or button enabled.
bool OffersFileChanges(const QFileDialog& dialog)
{
    // When no file-system model is found, the dialog is taken as offering changes, so an
    // unexpected widget layout makes the check fail rather than pass.
    const auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr || !model->isReadOnly())
        return true;
    // The context menu's New Folder takes its state from the button.
    for (const char* name : {"qt_rename_action", "qt_delete_action"})
        if (const auto* action = dialog.findChild<QAction*>(name); action != nullptr && action->isEnabled())
            return true;
    const auto* newFolder = dialog.findChild<QWidget*>("newFolderButton");
    return newFolder != nullptr && newFolder->isEnabled();
}

} // namespace

// Answers come from the file hook first, then from the scripted answers when scriptFileDialogs is
// set, and otherwise from Qt's dialog. Each source either sets path_ and returns 1 or returns 2
// for cancel.
int FileDialog::DoModal()
{
    if (TheHooks().file) {
        std::optional<std::string> answer = TheHooks().file(*this);
        if (!answer)
            return 2;
        path_ = *answer;
        return 1;
    }
    test::Hooks& hooks = test::GetHooks();
    if (hooks.scriptFileDialogs) {
        bool offersChanges = false;
        // The dialog is built and shown only so its widgets can be inspected, and it is hidden
        // again before any scripted answer is taken.
        if (hooks.inspectFileDialogs) {
            QFileDialog dialog(nullptr, TextToQString(title_));
            SetUpQtFileDialog(dialog, *this);
            // Qt makes the dialog's widgets when it is first shown.
            dialog.show();
            offersChanges = OffersFileChanges(dialog);
            dialog.hide();
            if (offersChanges)
                test::AddFailure("The file dialog \"" + title_ + "\" offers to delete, rename or make files");
        }
        // Records what was asked: whether it is a save, the title, the filter, and whether file
        // changes were offered. The proposed name is joined to the initial folder unless the name
        // carries its own folder.
        hooks.fileDialogRequests.push_back(
            {!open_, title_,
             host::DirectoryPart(fileName_).empty() ? host::JoinPath(folder_, fileName_) : fileName_,
             filter_, offersChanges});
        // Scripted answers are used in the order they were queued. With none left, the test is
        // failed and the dialog cancels; an empty answer also means cancel.
        if (hooks.fileDialogAnswers.empty()) {
            test::AddFailure("Unexpected file dialog: " + title_);
            return 2;
        }
        const std::string answer = hooks.fileDialogAnswers.front();
        hooks.fileDialogAnswers.pop_front();
        if (answer.empty())
            return 2;
        path_ = answer;
        return 1;
    }

    QFileDialog dialog(DialogParent(), TextToQString(title_));
    const QStringList filters = SetUpQtFileDialog(dialog, *this);
    // Shows the dialog again after a name the program cannot store, so the user can pick another
    // in the same dialog.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 2;
        std::string chosen;
        if (!host::FromHostPath(dialog.selectedFiles().first().toStdString(), chosen)) {
            MessageBox("The name of this file holds characters that the program cannot store.\n"
                       "Please choose another name.",
                       MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        path_ = chosen;
        // indexOf gives -1 for a filter not in the list, and the max turns the resulting 0 into 1.
        // A match at position 0 also gives 1.
        filterIndex_ = std::max(1, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
        return 1;
    }
}

int ColourDialog::DoModal()
{
    if (TheHooks().colour) {
        std::optional<COLORREF> answer = TheHooks().colour(colour_);
        if (!answer)
            return 2;
        colour_ = *answer;
        return 1;
    }
    // Qt returns an invalid colour when the user cancels.
    const QColor chosen = QColorDialog::getColor(ToQColor(colour_), DialogParent());
    if (!chosen.isValid())
        return 2;
    colour_ = FromQColor(chosen);
    return 1;
}

int FontDialog::DoModal()
{
    if (TheHooks().font) {
        std::optional<Font> answer = TheHooks().font(font_);
        if (!answer)
            return 2;
        font_ = *answer;
        return 1;
    }
    bool ok = false;
    // Only the font is taken from the answer; colour_ keeps its initial value.
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font_), DialogParent());
    if (!ok)
        return 2;
    font_ = FromQFont(chosen);
    return 1;
}

int PrintSetupDialog::DoModal()
{
    if (TheHooks().printSetup) {
        std::optional<PrintSetup> answer = TheHooks().printSetup(setup_);
        if (!answer)
            return 2;
        setup_ = *answer;
        return 1;
    }
    QDialog dialog(DialogParent());
    dialog.setWindowTitle("Print Setup");
    // Every widget below is parented to the stack dialog, so Qt deletes it with the dialog.
    auto* layout = new QFormLayout(&dialog);
    auto* printers = new QComboBox(&dialog);
    for (const std::string& name : PrinterDC::ListPrinters())
        printers->addItem(TextToQString(name));
    // A printer missing from the list makes findText give -1, and the combo then falls back to the
    // first printer.
    const int current = printers->findText(TextToQString(setup_.printer));
    printers->setCurrentIndex(current >= 0 ? current : 0);
    auto* landscape = new QCheckBox("&Landscape", &dialog);
    landscape->setChecked(setup_.landscape);
    auto* copies = new QSpinBox(&dialog);
    copies->setRange(1, 999);
    // A stored count below 1 shows as 1, and the spin box keeps the answer within 1 to 999.
    copies->setValue(std::max(1, setup_.copies));
    layout->addRow("&Printer:", printers);
    layout->addRow("", landscape);
    layout->addRow("&Copies:", copies);
    // These stay null when pages are not offered. Range, pages and collate then keep their earlier
    // values.
    QComboBox* range = nullptr;
    QSpinBox* from = nullptr;
    QSpinBox* to = nullptr;
    QCheckBox* collate = nullptr;
    if (setup_.offerPages) {
        range = new QComboBox(&dialog);
        range->addItem("All");
        range->addItem("Pages");
        if (setup_.offerSelection) range->addItem("Selection");
        // The combo's entries follow the order of PrintSetup::Range, so the index is the enum
        // value. Without Selection, a stored Selection (2) is clamped to Pages (1).
        range->setCurrentIndex(std::min(static_cast<int>(setup_.range), range->count() - 1));
        from = new QSpinBox(&dialog);
        from->setRange(1, 9999);
        from->setValue(std::max(1, setup_.fromPage));
        to = new QSpinBox(&dialog);
        to->setRange(1, 9999);
        to->setValue(std::max(1, setup_.toPage));
        collate = new QCheckBox("C&ollate", &dialog);
        collate->setChecked(setup_.collate);
        layout->addRow("Print &range:", range);
        layout->addRow("&From:", from);
        layout->addRow("&To:", to);
        layout->addRow("", collate);
    }
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    setup_.printer = TextFromQString(printers->currentText());
    setup_.landscape = landscape->isChecked();
    setup_.copies = copies->value();
    if (range) {
        setup_.range = static_cast<PrintSetup::Range>(range->currentIndex());
        setup_.fromPage = from->value();
        // toPage never ends below fromPage: From 5 and To 3 store pages 5 to 5.
        setup_.toPage = std::max(from->value(), to->value());
        setup_.collate = collate->isChecked();
    }
    return 1;
}

namespace test {

// Moving an empty function in removes the hook, because DoModal tests the hook as a bool.
void SetFileDialogHook(FileDialogHook hook) { TheHooks().file = std::move(hook); }
void SetColourDialogHook(ColourDialogHook hook) { TheHooks().colour = std::move(hook); }
void SetFontDialogHook(FontDialogHook hook) { TheHooks().font = std::move(hook); }
void SetPrintSetupHook(PrintSetupHook hook) { TheHooks().printSetup = std::move(hook); }
void ClearCommonDialogHooks() { TheHooks() = DialogHooks{}; }

} // namespace test

} // namespace ui
