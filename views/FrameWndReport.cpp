/*
 * A report frame that owns the report lines and the view that shows them. SetView creates the
 * window once, turns strings into lines, gives each distinct line format its own copy and builds a
 * font menu from the collected codes; CopyFormats refreshes those copies after a format edit.
 * While open, the frame hides the main window and disables the other listed windows. OnClose or
 * the destructor undoes both and leaves the main window's record list.
 */
#include "views/FrameWndReport.h"
#include "views/WindowMenus.h"

#include "common/Diagnostic.h"
#include "common/TextFile.h"
#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "reports/PageLinePrint.h"
#include "views/FrameReportView.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "widgets/ControlHelpers.h"
#include "widgets/ProgramIcon.h"
#include "widgets/WindowList.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kPaneId = 0xE900;

}  // namespace

void RegisterReportMenus()
{
    // Rows for both menus are set on every construction, the frame menu's including the view's;
    // the menus themselves are registered once per run.
    SetWindowRows(CFrameWndReport::kMenuFrame, CFrameWndReport::CommandRows());
    SetWindowRows(CFrameWndReport::kMenuMarked, CFrameReportView::MarkedRows());
    static bool done = false;
    if (done) return;
    done = true;
    ui::RegisterMenu({CFrameWndReport::kMenuFrame, {
        ui::Item(CFrameWndReport::kCmdExit, "e&Xit report"),
        ui::Popup("&Format", {ui::Item(CFrameReportView::kCmdPageLayout, "&Page layout")}),
        ui::Item(CFrameReportView::kCmdMark, "&Mark"),
        ui::Item(CFrameReportView::kCmdEdit, "&Edit"),
        ui::Item(CFrameReportView::kCmdPrint, "&Print"),
        ui::Item(CFrameWndReport::kCmdTextFile, "&Text file"),
        ui::Item(CFrameReportView::kCmdHelp, "&Help"),
    }}, "CFrameWndReport");
    ui::RegisterMenu({CFrameWndReport::kMenuMarked, {
        ui::Item(CFrameReportView::kCmdUnmark, "&Unmark"),
        ui::Item(CFrameReportView::kCmdMarkMarked, "&Mark"),
        ui::Item(CFrameReportView::kCmdPrintMarked, "&Print"),
    }}, "CFrameWndReport");
}

namespace {

ui::Window* MainWindow()
{
    ui::Application* app = ui::Application::Instance();
    return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

CFrameWndReport::CFrameWndReport()
{
    WriteDiagnosticString("CFrameWndReport constructor\n");
    RegisterReportMenus();
    ReportViewDisplayed = 1;
    m_pView = std::make_unique<CFrameReportView>(&m_aLines);
    ui::Window* main = MainWindow();
    // Only a visible main window is hidden and remembered, so the destructor can tell whether this
    // frame hid it.
    if (main && main->IsWindowVisible()) {
        main->ShowWindow(false);
        m_pHiddenWindow = main;
    }
}

CFrameWndReport::~CFrameWndReport()
{
    WriteDiagnosticString("~CFrameWndReport before DestroyWindow\n");
    EndModalGuard();
    // A main window this frame hid is shown again only if it is still the main window; when none
    // was hidden, the current main window is shown anyway.
    if (m_pHiddenWindow) {
        ui::Window* main = MainWindow();
        if (main == m_pHiddenWindow) main->ShowWindow(true);
    } else if (ui::Window* main = MainWindow()) {
        main->ShowWindow(true);
    }
    if (m_pRecordFrame) m_pRecordFrame->RemoveRecordWindow(this);
    m_pRecordFrame = nullptr;
    if (m_pView && m_pView->IsCreated()) m_pView->DestroyWindow();
    // The view goes first; auto-delete is turned off so destroying the frame's window here does
    // not delete the frame again.
    if (IsCreated()) {
        SetAutoDelete(false);
        DestroyWindow();
    }
    ReportViewDisplayed = 0;
}

void CFrameWndReport::SetView(CDatabase* database, int report, int pageLayout, int option,
                              const std::vector<std::string>& strings, int format,
                              stPrinterDef* printer)
{
    const stFormatRecord* body = database ? database->GetFormat(static_cast<uint32_t>(format)) : nullptr;
    // An unknown format code, or no database, falls back to the default print format; the frame
    // holds the format in m_BodyFormat.
    m_BodyFormat = body ? *body : DefaultPrintFormat();
    // Strings are appended as kind '-' lines after any lines already held, all pointing at
    // m_BodyFormat until CollectFormats swaps in copies.
    for (const std::string& s : strings) m_aLines.push_back(stFmtString{&m_BodyFormat, '-', s});
    SetView(database, report, pageLayout, option, printer);
}

void CFrameWndReport::CollectFormats(CDatabase* database)
{
    // Every distinct format of the lines gets a copy of its own; the lines point at it.
    std::map<const stFormatRecord*, stFormatRecord*> copies;
    std::vector<uint32_t> codes;
    m_aFormatCopies.clear();
    for (stFmtString& line : m_aLines) {
        if (!line.pFormat) continue;
        // Copies are keyed by the format's address, while menu codes are kept by nCode in
        // first-seen order up to kMaxFontItems, so two formats sharing a code get two copies but
        // one font item.
        auto it = copies.find(line.pFormat);
        if (it == copies.end()) {
            m_aFormatCopies.push_back(*line.pFormat);
            it = copies.emplace(line.pFormat, &m_aFormatCopies.back()).first;
            const uint32_t code = static_cast<uint32_t>(line.pFormat->nCode);
            if (codes.size() < kMaxFontItems && std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
        }
        line.pFormat = it->second;
    }
    m_pView->SetFormatCodes(std::move(codes));
    // The header takes the last line's format that has tab stops, else format 0.
    const stFormatRecord* header = nullptr;
    // Runs after the pointers are swapped, so the header takes one of the frame's copies; lines
    // without a format are passed over.
    for (auto it = m_aLines.rbegin(); it != m_aLines.rend(); ++it)
        if (it->pFormat && !it->pFormat->aTabStops.empty()) {
            header = it->pFormat;
            break;
        }
    if (!header && database) header = database->GetFormat(0);
    m_HeaderFormat = header ? *header : DefaultPrintFormat();
    m_pView->SetHeaderLine(stFmtString{&m_HeaderFormat, 'H', std::string()});
}

void CFrameWndReport::CopyFormats(CDatabase* database)
{
    if (!database) return;
    for (stFormatRecord& copy : m_aFormatCopies) {
        // Each copy is overwritten by the first database format with the same code, and a copy
        // with no match keeps its values; lines still point at the copies, so they see the change.
        for (uint32_t i = 0; i < database->GetFormatCount(); ++i) {
            const stFormatRecord* f = database->GetFormat(i);
            if (f && f->nCode == copy.nCode) {
                copy = *f;
                break;
            }
        }
    }
}

void CFrameWndReport::SetView(CDatabase* database, int report, int pageLayout, int option,
                              stPrinterDef* printer)
{
    WriteDiagnosticString("CFrameWndReport::SetView\n");
    m_pDB = database;
    m_pPrinter = printer;
    ui::Window* main = MainWindow();
    ui::DCRect rect{40, 40, 840, 640};
    if (main && main->IsCreated()) rect = main->GetWindowRect();
    if (!IsCreated()) {
        CreateFrame("Report view/print", rect);
        SetIcon(ProgramIcon(), true);
        WriteDiagnosticString("CFrameWndReport::OnCreate\n");
        m_pView->CreateView(this, kPaneId);
        m_pView->OnCreate();
        SwitchView(m_pView.get());
    }
    SetAutoDelete(true);
    SetWindowText("Report view");
    // The view gets the report before CollectFormats sets its codes, and BuildFontMenu must come
    // after CollectFormats because it reads them.
    m_pView->SetReport(database, report, pageLayout, option, printer, this);
    CollectFormats(database);
    m_pView->SetLineViewDatabase(database);
    BuildFontMenu(database);
    ShowWindow(true);
    BringWindowToTop();
    m_pView->SetFocus();
    // Registers with the main window only when that window is an IViewFrame other than this frame;
    // the guard starts last, after the frame is shown.
    m_pRecordFrame = dynamic_cast<IViewFrame*>(main);
    if (m_pRecordFrame == this) m_pRecordFrame = nullptr;
    if (m_pRecordFrame) m_pRecordFrame->AddRecordWindow(this);
    WriteDiagnosticString("CFrameWndReport::SetReportView Exit SetView\n");
    StartModalGuard();
}

void CFrameWndReport::BuildFontMenu(CDatabase* database)
{
    const ui::MenuTemplate* tmpl = ui::FindMenuTemplate(kMenuFrame);
    if (!tmpl) return;
    // Each code k becomes command kCmdFontFirst + k under "&Format", named from the database list
    // or by its number. Example: codes {3, 7} give two items, the second being kCmdFontFirst + 1.
    ui::Menu menu(*tmpl);
    for (ui::MenuItem& item : menu.Items()) {
        if (!item.IsPopup() || item.text != "&Format") continue;
        const std::vector<uint32_t>& codes = m_pView->GetFormatCodes();
        for (size_t k = 0; k < codes.size(); ++k) {
            std::string name;
            if (database && codes[k] < database->GetFormatNames().size())
                name = database->GetFormatNames()[codes[k]];
            else
                name = Format("%u", codes[k]);
            item.items.push_back(ui::Item(CFrameReportView::kCmdFontFirst + static_cast<int>(k),
                                          Format("Font %s", name.c_str())));
        }
    }
    SetMenu(menu);
    DrawMenuBar();
}

void CFrameWndReport::ShowMarkedMenu()
{
    if (GetMenu().GetId() == kMenuMarked) return;
    LoadMenu(kMenuMarked);
    DrawMenuBar();
}

void CFrameWndReport::StartModalGuard()
{
    // A second call does nothing; each other created and enabled window is disabled and
    // remembered.
    if (m_bGuard) return;
    m_bGuard = true;
    for (ui::Window* w : WndList()) {
        if (w && w != this && w->IsCreated() && w->IsWindowEnabled()) {
            w->EnableWindow(false);
            m_aDisabled.push_back(w);
        }
    }
}

void CFrameWndReport::EndModalGuard()
{
    if (!m_bGuard) return;
    m_bGuard = false;
    const std::vector<ui::Window*>& listed = WndList();
    // Only remembered windows still in WndList and still created are re-enabled; windows closed in
    // the meantime are skipped.
    for (ui::Window* w : m_aDisabled)
        if (std::find(listed.begin(), listed.end(), w) != listed.end() && w->IsCreated()) w->EnableWindow(true);
    m_aDisabled.clear();
}

void CFrameWndReport::ReturnToMainView() { OnClose(); }

stPrinterDef& CFrameWndReport::GetPrinterDef()
{
    // The printer passed to SetView, else the main window's when it is another IViewFrame, else
    // the frame's own.
    if (m_pPrinter) return *m_pPrinter;
    if (IViewFrame* main = dynamic_cast<IViewFrame*>(MainWindow()); main && main != this)
        return main->GetPrinterDef();
    return m_OwnPrinter;
}

std::vector<stMenuCommand> CFrameWndReport::CommandRows()
{
    using R = MenuRule;
    using F = CFrameWndReport;
    std::vector<stMenuCommand> rows = {
        {kMenuFrame, kCmdExit, R::Always, 0, true, false, kRoadMenu,
         [](ui::Window& w, int) {
             if (F* frame = CommandTarget<F>(w)) frame->OnClose();
         }},
        {kMenuFrame, kCmdTextFile, R::Always, 0, true, false, kRoadMenu, RunOn<F, &F::SaveTextFile>},
    };
    // The frame's view takes the rest of the menu.
    for (const stMenuCommand& row : CFrameReportView::CommandRows()) rows.push_back(row);
    return rows;
}

void CFrameWndReport::SaveTextFile()
{
    std::string path, title;
    if (!BrowseForFile("Text files", "*.txt", path, title, 0) || path.empty()) return;
    // The report's lines as they read, columns apart by tabs; a page break is an empty line and
    // the print-block markers are left out.
    std::vector<std::string> lines;
    for (const stFmtString& line : m_aLines) {
        // Only lines that are exactly "<" or ">" are dropped, and only "^" becomes an empty line;
        // all other text is written as it stands.
        if (line.strText == "<" || line.strText == ">") continue;
        lines.push_back(line.strText == "^" ? std::string() : line.strText);
    }
    CStudioFileDoor::WriteOutputLines(OutputRoad::ReportText, path, lines);
}

void CFrameWndReport::OnClose()
{
    EndModalGuard();
    if (m_pRecordFrame) m_pRecordFrame->RemoveRecordWindow(this);
    m_pRecordFrame = nullptr;
    if (IsCreated()) {
        DestroyWindow();  // deletes the frame afterwards
    } else {
        // A frame that was never created has no window to take it down, so it deletes itself.
        delete this;
    }
}

void CFrameWndReport::InstallFactory()
{
    SetReportFrameFactory([]() -> IReportFrame* { return new CFrameWndReport(); });
}
