/*
 * A rich-text editor window that OpenRtfViewer runs modally, either shown for editing or hidden to
 * print a single file. RegisterViewerMenu installs the command rows on every call and the menu
 * once. Each row's handler finds the frame through CommandTarget and acts on its edit control,
 * setting m_bChanged on changes so that Close can ask to save. Loading goes through the studio's
 * file door and refuses files holding letters the studio's files cannot store; saving goes through
 * the same door and asks before overwriting another file. Printing lays out pages in twips and
 * lets an abort box stop the job between pages.
 */
#include "views/RtfViewer.h"
#include "widgets/CommandTable.h"
#include "views/WindowMenus.h"

#include "common/Diagnostic.h"
#include "database/StudioFileDoor.h"
#include "platform/host/File.h"
#include "platform/host/Text.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrinterDC.h"
#include "widgets/DialogPromptForString.h"
#include "widgets/ProgramIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr int kEditId = 0xE900;
constexpr const char* kDocumentName = "Dorvalquintex print RTF document";

}  // namespace

void RegisterViewerMenu()
{
    // The rows are installed on every call; the menu template only on the first, through the
    // static flag.
    SetWindowRows(CRtfViewerFrame::kMenu, CRtfViewerFrame::CommandRows());
    static bool done = false;
    if (done) return;
    done = true;
    using V = CRtfViewerFrame;
    ui::RegisterMenu({V::kMenu, {
        ui::Popup("&File", {ui::Item(V::kCmdNew, "&New"), ui::Item(V::kCmdOpen, "&Open..."),
                            ui::Item(V::kCmdSave, "&Save"), ui::Item(V::kCmdSaveAs, "Save &As..."),
                            ui::Separator(), ui::Item(V::kCmdExit, "E&xit")}),
        ui::Popup("&Edit", {ui::Item(V::kCmdUndo, "&Undo"), ui::Separator(),
                            ui::Item(V::kCmdCut, "Cu&t"), ui::Item(V::kCmdCopy, "&Copy"),
                            ui::Item(V::kCmdPaste, "&Paste"), ui::Item(V::kCmdDelete, "&Delete"),
                            ui::Item(V::kCmdSelectAll, "Select &All"), ui::Separator(),
                            ui::Item(V::kCmdFind, "&Find..."), ui::Item(V::kCmdNextWord, "&Next Word")}),
        ui::Popup("F&ormat", {ui::Item(V::kCmdBold, "&Bold"), ui::Item(V::kCmdItalic, "&Italic"),
                              ui::Item(V::kCmdUnderline, "&Underline"), ui::Separator(),
                              ui::Item(V::kCmdLeft, "&Left"), ui::Item(V::kCmdCenter, "&Center"),
                              ui::Item(V::kCmdRight, "&Right"), ui::Separator(),
                              ui::Item(V::kCmdFont, "&Font..."), ui::Item(V::kCmdTabStops, "&Tab stops")}),
        ui::Item(V::kCmdPrint, "&Print"),
        ui::Popup("&Help", {ui::Item(V::kCmdAbout, "&About Rich-Text Editor...")}),
    }}, "CRtfViewerFrame");
}

namespace {

// The box that lets the user stop a print between pages.
const ui::DialogTemplate kAbortTemplate{0, "Rich-Text Editor", 0, 0, {
    {ui::Ctl::Label, -1, "Printing...", 0, -1, -1, 0, 0},
    {ui::Ctl::DefButton, ui::IDCANCEL, "Cancel", 0, -1, -1, 0, 0},
}};

class CAbortBox : public ui::Dialog {
public:
    explicit CAbortBox(ui::Window* parent) : ui::Dialog(kAbortTemplate, parent) {}
    bool m_bAbort = false;

protected:
    // Cancel only sets the flag; the box stays open until Print destroys it, after checking the
    // flag between pages.
    void OnCancel() override { m_bAbort = true; }
};

bool ReadFile(const std::string& path, std::string& bytes)
{
    host::File file;
    // A file that cannot be opened or read fails, and any bytes already appended stay in the
    // output.
    if (!file.OpenReadOnly(path)) return false;
    char buf[65536];
    for (;;) {
        // Reads in 64 KiB chunks until a read returns zero bytes.
        size_t done = 0;
        if (!file.Read(buf, sizeof buf, &done)) return false;
        if (done == 0) break;
        bytes.append(buf, done);
    }
    return true;
}

std::string FileTitle(const std::string& path)
{
    // Both separators count, so a/b\c.rtf gives c.rtf; a path with neither is its own title.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ui::PrintSetup& CRtfViewerFrame::KeptPrintSetup()
{
    // One setup lasts for the program's run, so choices made in the print dialog carry over to the
    // next print; page and selection ranges are offered.
    static ui::PrintSetup setup = [] {
        ui::PrintSetup s;
        s.offerPages = true;
        s.offerSelection = true;
        return s;
    }();
    return setup;
}

CRtfViewerFrame::CRtfViewerFrame(bool askToSave) : m_bAskToSave(askToSave)
{
    RegisterViewerMenu();
    // The find dialog calls back into FindNext with its text and its case switch.
    m_pFind = std::make_unique<ui::FindDialog>(this, [this](const std::string& text, bool matchCase) {
        FindNext(text, matchCase);
    });
}

CRtfViewerFrame::~CRtfViewerFrame()
{
    // Windows are destroyed child first, each only if it still exists, since Close may already
    // have destroyed the find dialog and the frame.
    if (m_pFind && m_pFind->IsCreated()) m_pFind->DestroyWindow();
    if (m_Edit.IsCreated()) m_Edit.DestroyWindow();
    if (IsCreated()) DestroyWindow();
}

bool CRtfViewerFrame::CreateViewer(bool visible)
{
    // A failure at any step returns false and leaves whatever was created to the destructor.
    if (!CreateFrame(kTitle, ui::DCRect{100, 100, 740, 580})) return false;
    SetIcon(ProgramIcon(), true);
    CreateStatusBar({0});
    if (!m_Edit.Create(this, GetViewRect(), kEditId)) return false;
    m_Edit.SetLimitText(0xFFFFF);
    // Every selection change refreshes the status line with the caret's line and position.
    m_Edit.SetSelectionChanged([this] { UpdateStatus(); });
    // Shown or not, its commands are its menu's rows.
    LoadMenu(kMenu);
    if (visible) {
        ShowWindow(true);
        DrawMenuBar();
    }
    UpdateStatus();
    return true;
}

void CRtfViewerFrame::OnSize(int cx, int cy)
{
    ui::FrameWindow::OnSize(cx, cy);
    // Guarded because the frame exists before the edit control does; afterwards the control fills
    // the view area.
    if (m_Edit.IsCreated()) m_Edit.MoveWindow(GetViewRect());
}

bool CRtfViewerFrame::LoadFile(const std::string& path)
{
    // A studio's users file or raw database only after a log-on to that studio.
    if (!CStudioFileDoor::LogOnToRead(path, nullptr, CStudioFileDoor::DeskDatabase())) return false;
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        ui::MessageBox(Format("Cannot open %s", path.c_str()), ui::MB_OK, kTitle);
        return false;
    }
    // A file that is not rich text shows as its plain text, read as UTF-8 or Windows-1252 alike.
    std::string text;
    size_t badLine = 0;
    uint32_t letter = 0;
    // Only bytes without the rich-text signature are decoded as text; if decoding fails, the raw
    // bytes go to the parser.
    if (bytes.rfind("{\\rtf", 0) != 0 && host::DecodeTextFile(bytes, text, badLine, &letter)) bytes = std::move(text);
    ui::RtfDocument doc;
    doc.Parse(bytes);
    // The decoder and the parser may each report a letter; when both do, the parser's report is
    // used.
    if (doc.unstorableLetter) letter = doc.unstorableLetter;
    if (letter) {
        // Shown without it, the file saved again would lose it.
        ui::MessageBox(Format("%s holds the letter U+%04X, which the studio's files cannot hold, so it was not "
                              "opened.",
                              path.c_str(), static_cast<unsigned>(letter)),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION, kTitle);
        return false;
    }
    // Only a successful load replaces the document and the file name and clears the changed flag.
    m_Edit.SetDocument(doc);
    m_strFile = path;
    m_bChanged = false;
    UpdateStatus();
    return true;
}

bool CRtfViewerFrame::SaveFile(const std::string& path)
{
    const std::string bytes = m_Edit.GetDocument().ToRtf();
    // The file shown is saved again without a question; another existing file only after one.
    const bool ownFile = !m_strFile.empty() && (m_strFile == path || host::SameFile(m_strFile, path));
    if (!CStudioFileDoor::WriteOutputBytes(OutputRoad::RichTextSave, path, bytes, !ownFile)) return false;
    // On success the saved path becomes the shown file and both change markers clear, so Close
    // does not ask again.
    m_strFile = path;
    m_Edit.SetModified(false);
    m_bChanged = false;
    return true;
}

std::string CRtfViewerFrame::StatusText() const
{
    // The const_cast is needed because GetCaretInfo is not const.
    ui::RichEdit::CaretInfo c = const_cast<ui::RichEdit&>(m_Edit).GetCaretInfo();
    // There are three forms: a caret gives Ln 3, Pos 5; a selection within one line gives Ln 3,
    // Pos 5:9; a selection over several lines gives Ln 3:7, Pos 5:2.
    if (c.line == c.endLine && c.pos == c.endPos) return Format("Ln %d, Pos %d", c.line, c.pos);
    if (c.line == c.endLine) return Format("Ln %d, Pos %d:%d", c.line, c.pos, c.endPos);
    return Format("Ln %d:%d, Pos %d:%d", c.line, c.endLine, c.pos, c.endPos);
}

void CRtfViewerFrame::UpdateStatus()
{
    // Before the frame exists there is no status bar to write.
    if (IsCreated()) GetStatusBar().SetMessageText(StatusText());
}

void CRtfViewerFrame::FindNext(const std::string& text, bool matchCase)
{
    // The search text is cut to kFindTextMax and kept, so the next Find opens with it.
    m_strFind = text.substr(0, kFindTextMax);
    if (!m_Edit.Find(m_strFind, matchCase)) ui::MessageBox("Text not found.", ui::MB_OK, kTitle);
}

void CRtfViewerFrame::AskTabStops()
{
    CDialogPromptForString prompt(this);
    prompt.m_strPrompt = "Tab stops (In.)";
    prompt.m_nMaxLength = 80;
    if (prompt.DoModal() != ui::IDOK) return;
    std::vector<int> twips;
    std::string text = prompt.m_strText;
    // Commas and semicolons separate like spaces, so "1, 2.5;3" gives three stops.
    for (char& c : text)
        if (c == ',' || c == ';') c = ' ';
    std::istringstream in(text);
    std::string word;
    bool ok = true;
    while (in >> word) {
        char* end = nullptr;
        double inches = std::strtod(word.c_str(), &end);
        // Each word must be a whole, finite number above 0 and at most 22 inches; a single bad
        // word rejects the entry, and no stops change.
        if (!end || *end != 0 || !std::isfinite(inches) || inches <= 0 || inches > 22) {
            ok = false;
            break;
        }
        // Inches become twips at 1440 per inch, rounded: 2.5 gives 3600.
        twips.push_back(static_cast<int>(std::lround(inches * 1440)));
    }
    // An empty entry reaches SetTabStops with no stops; if it refuses, the same message shows.
    if (!ok || !m_Edit.SetTabStops(twips)) {
        ui::MessageBox("Can't set tabs", ui::MB_OK, kTitle);
        return;
    }
    // Marks the change for Close's save question.
    m_bChanged = true;
}

bool CRtfViewerFrame::Print(bool ask)
{
    ui::PrintSetup& setup = KeptPrintSetup();
    // The dialog works on the kept setup, so a cancelled dialog keeps the earlier choices; without
    // asking, the kept setup is used as it is.
    if (ask) {
        ui::PrintSetupDialog dialog(setup);
        if (dialog.DoModal() != ui::IDOK) return false;
        setup = dialog.GetSetup();
    }
    host::WaitCursor wait;
    m_bAborted = false;
    ui::PrinterDC dc;
    if (!dc.Open(setup.printer)) {
        ui::MessageBox("An error occured while trying to print.", ui::MB_OK, kTitle);
        return false;
    }
    dc.SetLandscape(setup.landscape);
    const std::string name = m_strFile.empty() ? std::string(kDocumentName) : FileTitle(m_strFile);
    // A start the user cancelled returns quietly; any other failure is reported.
    if (dc.StartDoc(name) <= 0) {
        if (dc.StartCancelled())
            return false;
        ui::MessageBox("An error occured while trying to print.", ui::MB_OK, kTitle);
        return false;
    }
    CAbortBox abortBox(this);
    if (!abortBox.Create(this)) {
        dc.AbortDoc();
        ui::MessageBox("The abort dialog count not be created.", ui::MB_OK, kTitle);
        return false;
    }
    // The frame is disabled during printing so that only the abort box takes input; it is enabled
    // again before the box is destroyed.
    EnableWindow(false);
    // Resolutions are at least 1, so the twip conversions never divide by zero.
    const int dpx = std::max(1, dc.GetDeviceCaps(ui::LOGPIXELSX));
    const int dpy = std::max(1, dc.GetDeviceCaps(ui::LOGPIXELSY));
    // The printable size in twips is pixels times 1440 over dots per inch, computed in 64 bits,
    // e.g. 4800 pixels at 600 dpi give 11520 twips.
    const int pageW = static_cast<int>(static_cast<long long>(dc.GetDeviceCaps(ui::HORZRES)) * 1440 / dpx);
    const int pageH = static_cast<int>(static_cast<long long>(dc.GetDeviceCaps(ui::VERTRES)) * 1440 / dpy);
    // Margins of 0.75 inch across and 1 inch down apply only to pages wider than 2.5 inches and
    // taller than 3 inches; smaller pages print without margins.
    const int marginX = pageW > 3600 ? 1080 : 0;
    const int marginY = pageH > 4320 ? 1440 : 0;
    // The selection range prints only the selection, and only when there is one; otherwise the
    // whole document prints.
    ui::RtfDocument doc = setup.range == ui::PrintSetup::Selection && m_Edit.HasSelection()
                              ? m_Edit.GetSelectedDocument()
                              : m_Edit.GetDocument();
    std::vector<ui::RtfPage> pages = doc.LayoutPages(dc, pageW - 2 * marginX, pageH - 2 * marginY);
    int first = 1, last = static_cast<int>(pages.size());
    // The range is clamped to the laid-out pages, e.g. pages 2 to 99 of a 5-page layout print 2 to
    // 5; a start above the end prints nothing.
    if (setup.range == ui::PrintSetup::PageRange) {
        first = std::max(1, setup.fromPage);
        last = std::min(last, setup.toPage);
    }
    const int copies = std::max(1, setup.copies);
    // Margins convert back to device pixels for drawing: 1080 twips at 600 dpi is 450 pixels.
    const int left = marginX * dpx / 1440, top = marginY * dpy / 1440;
    // Between pages the abort box gets its messages; its Cancel stops the print.
    auto printPage = [&](int number) {
        // Pumping messages lets the abort box's Cancel be seen before each page.
        ui::Application::PumpMessages();
        if (abortBox.m_bAbort) return false;
        if (dc.StartPage() <= 0) return false;
        ui::RtfDocument::DrawPage(dc, pages[static_cast<size_t>(number - 1)], left, top);
        return dc.EndPage() > 0;
    };
    bool ok = true;
    // Collated copies print the whole range once per copy (1,2,3,1,2,3); uncollated copies repeat
    // each page (1,1,2,2,3,3). The first failure or abort ends both loops.
    if (setup.collate) {
        for (int c = 0; c < copies && ok; ++c)
            for (int p = first; p <= last && ok; ++p) ok = printPage(p);
    } else {
        for (int p = first; p <= last && ok; ++p)
            for (int c = 0; c < copies && ok; ++c) ok = printPage(p);
    }
    // An abort cancels the job without a message; a failed page or end cancels it with one.
    m_bAborted = abortBox.m_bAbort;
    if (m_bAborted) {
        dc.AbortDoc();
    } else if (!ok || dc.EndDoc() <= 0) {
        dc.AbortDoc();
        ui::MessageBox("An error occured while trying to print.", ui::MB_OK, kTitle);
    }
    EnableWindow(true);
    abortBox.DestroyWindow();
    // True only when every page printed and the user did not abort.
    return ok && !m_bAborted;
}

std::vector<stMenuCommand> CRtfViewerFrame::CommandRows()
{
    using V = CRtfViewerFrame;
    // Every row belongs to the viewer's menu, with the same rule and road; only the id and the
    // handler differ.
    const auto Row = [](int id, CommandHandler handler) {
        return stMenuCommand{kMenu, id, MenuRule::Always, 0, true, false, kRoadMenu, handler};
    };
    return {
        Row(kCmdNew, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                // New clears the document and both change markers without asking to save first.
                v->m_Edit.SetDocument(ui::RtfDocument{});
                v->m_Edit.SetModified(false);
                v->m_bChanged = false;
            }
        }),
        Row(kCmdOpen, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                ui::FileDialog dialog(true, "RTF", "", kFilter);
                if (dialog.DoModal() == ui::IDOK) v->LoadFile(dialog.GetPathName());
            }
        }),
        Row(kCmdSave, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                // Save writes back to the shown file, or asks for a name when there is none.
                if (!v->m_strFile.empty()) v->SaveFile(v->m_strFile);
                else v->SaveAs();
            }
        }),
        Row(kCmdSaveAs, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->SaveAs();
            }
        }),
        Row(kCmdExit, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->Close();
            }
        }),
        Row(kCmdUndo, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.Undo();
            }
        }),
        Row(kCmdCut, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.Cut();
                // Commands that change text or format set m_bChanged; Undo, Copy, Select All, Find
                // and Next Word do not.
                v->m_bChanged = true;
            }
        }),
        Row(kCmdCopy, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.Copy();
            }
        }),
        Row(kCmdPaste, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.Paste();
                v->m_bChanged = true;
            }
        }),
        Row(kCmdDelete, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.Clear();
                v->m_bChanged = true;
            }
        }),
        Row(kCmdSelectAll, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.SelectAll();
            }
        }),
        Row(kCmdFind, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                // The find dialog opens with the last search text.
                v->m_pFind->Open(v->m_strFind);
            }
        }),
        Row(kCmdNextWord, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.NextWord();
            }
        }),
        Row(kCmdBold, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.ToggleBold();
                v->m_bChanged = true;
            }
        }),
        Row(kCmdItalic, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.ToggleItalic();
                v->m_bChanged = true;
            }
        }),
        Row(kCmdUnderline, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.ToggleUnderline();
                v->m_bChanged = true;
            }
        }),
        Row(kCmdLeft, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.SetAlignment(ui::RtfParagraph::Left);
                v->m_bChanged = true;
            }
        }),
        Row(kCmdCenter, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.SetAlignment(ui::RtfParagraph::Center);
                v->m_bChanged = true;
            }
        }),
        Row(kCmdRight, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->m_Edit.SetAlignment(ui::RtfParagraph::Right);
                v->m_bChanged = true;
            }
        }),
        Row(kCmdFont, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                ui::Font initial;
                initial.face = "Arial";
                ui::FontDialog dialog(initial);
                if (dialog.DoModal() != ui::IDOK) return;
                const ui::Font& f = dialog.GetFont();
                // The dialog's size is divided by five, with at least 2: 120 gives 24.
                v->m_Edit.SetSelectionFont(f.face, std::max(2, f.sizeTenths / 5), f.bold, f.italic, f.underline);
                v->m_bChanged = true;
            }
        }),
        Row(kCmdTabStops, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->AskTabStops();
            }
        }),
        Row(kCmdPrint, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) {
                v->Print(true);
            }
        }),
        Row(kCmdAbout, [](ui::Window&, int) { ui::MessageBox("Rich-Text Editor", ui::MB_OK, "About Rich-Text Editor"); }),
    };
}

void CRtfViewerFrame::SaveAs()
{
    ui::FileDialog dialog(false, "RTF", m_strFile, kFilter);
    // A cancelled dialog saves nothing; the current file is offered as the name.
    if (dialog.DoModal() == ui::IDOK) SaveFile(dialog.GetPathName());
}

void CRtfViewerFrame::Close()
{
    // Close runs once; later calls return at once.
    if (m_bClosed) return;
    // The question comes only when the viewer was opened to ask and either marker shows a change;
    // No, a cancelled file dialog or a failed save still closes the window.
    if (m_bAskToSave && (m_bChanged || m_Edit.IsModified())) {
        if (ui::MessageBox("Save to file?", ui::MB_YESNO, kTitle) == ui::IDYES) {
            if (!m_strFile.empty()) {
                SaveFile(m_strFile);
            } else {
                ui::FileDialog dialog(false, "RTF", "", kFilter);
                if (dialog.DoModal() == ui::IDOK) SaveFile(dialog.GetPathName());
            }
        }
    }
    // Set before the windows go; OpenRtfViewer's modal loop ends on IsClosed.
    m_bClosed = true;
    if (m_pFind && m_pFind->IsCreated()) m_pFind->DestroyWindow();
    DestroyWindow();
}

void CRtfViewerFrame::OnClose() { Close(); }

void OpenRtfViewer(const std::string& fileName, int left, int top, int right, int bottom,
                   int printOnly, int askToSave, int& result)
{
    WriteDiagnosticFormat("OpenRtfViewer %s\n", fileName.c_str());
    result = 0;
    // The viewer lives in this stack frame; the modal loop or the print finishes before it goes.
    CRtfViewerFrame viewer(askToSave == 1);
    // In print-only mode the frame is created hidden; if creation fails, result stays 0.
    if (!viewer.CreateViewer(printOnly == 0)) return;
    if (printOnly == 0) {
        if (!fileName.empty()) viewer.LoadFile(fileName);
        viewer.MoveWindow(ui::DCRect{left, top, right, bottom});
        viewer.BringWindowToTop();
        // Runs until Close marks the viewer closed.
        ui::Application::RunModalWindow(viewer, [&viewer] { return viewer.IsClosed(); });
    } else {
        // Print-only mode skips the setup dialog and prints only when the file loaded.
        if (viewer.LoadFile(fileName)) viewer.Print(false);
    }
    // 1 only when the user stopped a print; a failure and a success both give 0.
    result = viewer.IsPrintAborted() ? 1 : 0;
}
