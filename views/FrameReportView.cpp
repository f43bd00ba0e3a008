/*
 * Shows, marks, edits and prints the lines of a text report held in a vector owned by the report
 * frame. The frame passes in the database, page layout, printer, header and format codes.
 * SetUpLines sizes the marks to the line count, and GetLine feeds the header and rows to the
 * scrolling base. The command rows and update handlers act on the view found behind the frame's
 * window, and the marks always form one contiguous range, which the marked menu prints.
 */
#include "views/FrameReportView.h"

#include "common/Diagnostic.h"
#include "database/Database.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/FrameWindow.h"
#include "reports/PageLinePrint.h"
#include "views/FrameWndReport.h"
#include "widgets/ControlHelpers.h"
#include "widgets/DialogPromptForString.h"

#include <algorithm>

namespace {

// Pads both sides by the same count to centre text in 80 columns; text of 79 or more characters
// gets none. Example: "START PRINT BLOCK PROTECT" has 25 characters, so each side gets (80 - 25) /
// 2 = 27, 79 in all.
std::string Centred(const std::string& text, char fill)
{
    const int side = std::max(0, (80 - static_cast<int>(text.size())) / 2);
    return std::string(static_cast<size_t>(side), fill) + text + std::string(static_cast<size_t>(side), fill);
}

}  // namespace

CFrameReportView::CFrameReportView(std::vector<stFmtString>* lines) : m_pLines(lines)
{
    WriteDiagnosticString("CFrameReportView constructor\n");
    m_nTopLine = 0;
    m_nHiLiteLine = 0;
    m_nFirstMarked = -1;
    m_nLastMarked = -1;
    m_nMarkedCount = 0;
    InstallUpdaters();
}

CFrameReportView::~CFrameReportView() = default;

void CFrameReportView::InstallUpdaters()
{
    // Each handler reads the view's state when the menu is updated: page layout and fonts need a
    // database and the matching editor, and a font item also needs its index within the collected
    // codes.
    Updaters().SetUpdateHandler(kCmdPageLayout, [this](ui::CmdUI& cmd) {
        cmd.Enable(m_pDB != nullptr && static_cast<bool>(ListViewOperations().editPageLayout));
    });
    for (int id = kCmdFontFirst; id <= kCmdFontLast; ++id) {
        Updaters().SetUpdateHandler(id, [this, id](ui::CmdUI& cmd) {
            const size_t k = static_cast<size_t>(id - kCmdFontFirst);
            cmd.Enable(m_pDB != nullptr && k < m_aFormatCodes.size() &&
                       static_cast<bool>(ListViewOperations().editFormat));
        });
    }
    for (int id : {kCmdEdit, kCmdMark, kCmdMarkMarked}) {
        // Edit and both Mark items are enabled only while m_nMaxLines, set by SetUpLines, is above
        // zero.
        Updaters().SetUpdateHandler(id, [this](ui::CmdUI& cmd) { cmd.Enable(m_nMaxLines > 0); });
    }
}

void CFrameReportView::OnCreate() { WriteDiagnosticString("CFrameReportView OnCreate\n"); }

void CFrameReportView::SetUpLines()
{
    const int count = m_pLines ? static_cast<int>(m_pLines->size()) : 0;
    WriteDiagnosticFormat("CFrameReportView::SetUpLines pointer %i, # lines %i\n",
                          static_cast<int>(reinterpret_cast<uintptr_t>(m_pLines) & 0x7FFFFFFF), count);
    m_nMaxLines = count;
    m_aMarks.assign(static_cast<size_t>(count), 0);
    m_nFirstMarked = -1;
    m_nLastMarked = -1;
    m_nMarkedCount = 0;
    m_nHorzMax = 500;
    m_nHiLiteLine = 0;
    m_bRedraw = 1;
    // Once for the report: a later paint keeps the marks and the highlighted line.
    m_bLinesReady = 1;
    if (ui::Window* frame = GetParent()) frame->BringWindowToTop();
}

std::string CFrameReportView::DisplayText(const std::string& text)
{
    // The page-break test comes first; otherwise only the first character decides, so any text
    // starting with '<' or '>' shows as a block marker.
    if (text == kPageBreakText) return Centred("PAGE BREAK", '-');
    if (!text.empty() && text[0] == '<') return Centred("START PRINT BLOCK PROTECT", '.');
    if (!text.empty() && text[0] == '>') return Centred("END PRINT BLOCK PROTECT", '.');
    return text;
}

stFormatRecord* CFrameReportView::GetLine(int index, char& mark, char& status, std::string& text)
{
    // The incoming mark carries the caller's purpose: with 'P' the raw text is returned, otherwise
    // the display text; on return mark holds the line's own mark.
    const char purpose = mark;
    if (DiagnosticLevel > 2)
        WriteDiagnosticFormat("CFrameReportView::GetLine %i, status %i\n", index, static_cast<int>(purpose));
    const stFmtString* line = nullptr;
    // Index -1 is the header line, which never carries a mark; an index outside the lines yields
    // null, status '-' and empty text.
    if (index == -1) {
        if (DiagnosticLevel > 2) WriteDiagnosticString(" Get header\n");
        line = &m_HeaderLine;
        mark = 0;
    } else if (m_pLines && index >= 0 && index < static_cast<int>(m_pLines->size())) {
        line = &(*m_pLines)[static_cast<size_t>(index)];
        mark = static_cast<size_t>(index) < m_aMarks.size() ? m_aMarks[static_cast<size_t>(index)] : 0;
    } else {
        mark = 0;
        status = '-';
        text.clear();
        return nullptr;
    }
    status = line->cKind;
    text = purpose == 'P' ? line->strText : DisplayText(line->strText);
    // The lines point at the frame's own copies of their formats.
    return const_cast<stFormatRecord*>(line->pFormat);
}

void CFrameReportView::SetLine(int index, const stFmtString& line)
{
    if (!m_pLines || index < 0 || index >= static_cast<int>(m_pLines->size())) return;
    stFmtString& target = (*m_pLines)[static_cast<size_t>(index)];
    target.pFormat = line.pFormat;
    target.cKind = line.cKind;
    target.strText = line.strText;
}

void CFrameReportView::SetReport(CDatabase* database, int report, int pageLayout, int option,
                                 stPrinterDef* printer, CFrameWndReport* frame)
{
    m_pDB = database;
    m_nReport = report;
    m_nPageLayout = pageLayout;
    m_nOption = option;
    m_pPrinter = printer;
    m_pFrame = frame;
    // The scroll width is 500, and the second argument is 1 only for a non-zero option.
    CScrollBase::SetView(500, option != 0 ? 1 : 0);
}

void CFrameReportView::MarkCurrentLine()
{
    if (m_nMaxLines < 1) return;
    const int current = std::clamp(m_nHiLiteLine, 0, m_nMaxLines - 1);
    m_aMarks[static_cast<size_t>(current)] = 'M';
    int first = -1, last = -1;
    for (int i = 0; i < m_nMaxLines; ++i) {
        if (m_aMarks[static_cast<size_t>(i)] != 'M') continue;
        if (first < 0) first = i;
        last = i;
    }
    for (int i = first; i <= last; ++i) m_aMarks[static_cast<size_t>(i)] = 'M';
    m_nFirstMarked = first;
    m_nLastMarked = last;
    m_nMarkedCount = last - first + 1;
    if (m_pFrame) m_pFrame->ShowMarkedMenu();
    m_bRedraw = 1;
    Invalidate();
}

void CFrameReportView::Unmark()
{
    std::fill(m_aMarks.begin(), m_aMarks.end(), 0);
    m_nFirstMarked = -1;
    m_nLastMarked = -1;
    m_nMarkedCount = 0;
    m_bRedraw = 1;
    Invalidate();
    // Rebuilding the font menu sets the frame's menu from the report template, which replaces the
    // marked-lines menu.
    if (m_pFrame) m_pFrame->BuildFontMenu(m_pDB);
}

void CFrameReportView::PrintLines(int first, int last)
{
    host::WaitCursor wait;
    std::vector<stFmtString> lines;
    // The header, when m_bHeader is set, always goes first; the range is clamped to the lines, and
    // first > last adds none, so PrintLines(0, -1) sends only the header or nothing.
    if (m_bHeader) lines.push_back(m_HeaderLine);
    if (m_pLines) {
        first = std::max(first, 0);
        last = std::min(last, static_cast<int>(m_pLines->size()) - 1);
        for (int i = first; i <= last && first >= 0; ++i) lines.push_back((*m_pLines)[static_cast<size_t>(i)]);
    }
    if (!WritePageLineFile(lines)) return;
    stPageLayout layout;
    // An out-of-range layout index, or no database, prints with a default-constructed layout.
    if (m_pDB && m_nPageLayout >= 0 && static_cast<size_t>(m_nPageLayout) < m_pDB->m_aPageLayouts.size())
        layout = m_pDB->m_aPageLayouts[static_cast<size_t>(m_nPageLayout)];
    stPrinterDef own;
    // The printer is the one passed to SetReport, else the frame's, else a default-constructed one
    // local to this call.
    stPrinterDef* printer = m_pPrinter;
    if (!printer && m_pFrame) printer = &m_pFrame->GetPrinterDef();
    PrintPageLineFile(printer ? *printer : own, layout, 1, ReportTitle());
}

std::string CFrameReportView::ReportTitle() const
{
    if (!m_pLines) return {};
    for (const stFmtString& line : *m_pLines) {
        // The text without its print codes ("~B" and the like), its columns one blank apart.
        std::string title;
        // '~' drops itself and the next character; tabs and spaces collapse to one blank, and
        // leading blanks are dropped. Example: "~BSales\t\tReport " becomes "Sales Report" once
        // the trailing blank is removed.
        for (size_t i = 0; i < line.strText.size(); ++i) {
            const char c = line.strText[i];
            if (c == '~') {
                ++i;
                continue;
            }
            const bool blank = c == '\t' || c == ' ';
            if (blank && (title.empty() || title.back() == ' ')) continue;
            title += blank ? ' ' : c;
        }
        while (!title.empty() && title.back() == ' ') title.pop_back();
        // A line with no text left, or whose raw text is the page-break text, is skipped; if no
        // line qualifies, the title is empty.
        if (!title.empty() && line.strText != kPageBreakText) return title;
    }
    return {};
}

void CFrameReportView::EditCurrentLine()
{
    if (!m_pLines || m_nMaxLines < 1) return;
    const int current = std::clamp(m_nHiLiteLine, 0, m_nMaxLines - 1);
    stFmtString line = (*m_pLines)[static_cast<size_t>(current)];
    CDialogPromptForString dialog(GetParent());
    dialog.m_strPrompt = "Edit text";
    dialog.m_strText = line.strText;
    dialog.m_nMaxLength = 255;
    // Cancelling or leaving the text unchanged does nothing; otherwise only the text changes, and
    // the line keeps its format and kind.
    if (dialog.DoModal() != ui::IDOK || dialog.m_strText == line.strText) return;
    line.strText = dialog.m_strText;
    SetLine(current, line);
    m_bRedraw = 1;
    Invalidate();
}

bool CFrameReportView::OnKeyDown(int vk)
{
    if (vk == ui::VK_F1) {
        ShowHelpTopic(kHelpTopic);
        return true;
    }
    return CScrollBase::OnKeyDown(vk);
}

std::vector<stMenuCommand> CFrameReportView::CommandRows()
{
    using R = MenuRule;
    using V = CFrameReportView;
    std::vector<stMenuCommand> rows = {
        ListRow(kCmdMark, R::Always, 0, RunOn<V, &V::MarkCurrentLine>),
        ListRow(kCmdEdit, R::Always, 0, RunOn<V, &V::EditCurrentLine>),
        ListRow(kCmdPrint, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->PrintLines(0, v->m_nMaxLines - 1);
                }),
        // The page layout is every desk's: the level that stores one.
        ListRow(kCmdPageLayout, R::Level, CDatabase::kPageLayoutSaveLevel,
                [](ui::Window& w, int) {
                    V* v = CommandTarget<V>(w);
                    if (v && v->m_pDB && ListViewOperations().editPageLayout &&
                        ListViewOperations().editPageLayout(*v->m_pDB, static_cast<uint32_t>(v->m_nPageLayout),
                                                            "Page layout") == 1) {
                        v->m_bRedraw = 1;
                        v->Invalidate();
                    }
                }),
        ListRow(kCmdHelp, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(kHelpTopic); }),
    };
    // One font item per format code the report uses.
    for (int id = kCmdFontFirst; id <= kCmdFontLast; ++id)
        rows.push_back(ListRow(id, R::Always, 0, [](ui::Window& w, int font) {
            V* v = CommandTarget<V>(w);
            // The handler gets the command id, so k indexes the collected codes: kCmdFontFirst + 2
            // edits the third code. A code past the name list is edited with an empty name.
            const size_t k = static_cast<size_t>(font - kCmdFontFirst);
            if (!v || !v->m_pDB || k >= v->m_aFormatCodes.size() || !ListViewOperations().editFormat) return;
            const uint32_t code = v->m_aFormatCodes[k];
            std::string name;
            if (code < v->m_pDB->GetFormatNames().size()) name = v->m_pDB->GetFormatNames()[code];
            if (ListViewOperations().editFormat(*v->m_pDB, code, name) == 1) {
                // After an accepted edit, the frame refreshes the format copies the lines point
                // at, so the redraw shows the new font.
                if (v->m_pFrame) v->m_pFrame->CopyFormats(v->m_pDB);
                v->m_bRedraw = 1;
                v->Invalidate();
            }
        }));
    return rows;
}

std::vector<stMenuCommand> CFrameReportView::MarkedRows()
{
    using R = MenuRule;
    using V = CFrameReportView;
    return {
        ListRow(kCmdUnmark, R::Always, 0, RunOn<V, &V::Unmark>),
        ListRow(kCmdMarkMarked, R::Always, 0, RunOn<V, &V::MarkCurrentLine>),
        ListRow(kCmdPrintMarked, R::Always, 0,
                [](ui::Window& w, int) {
                    V* v = CommandTarget<V>(w);
                    if (v == nullptr) return;
                    // With nothing marked the range is empty, so only the header prints, if there
                    // is one.
                    if (v->m_nFirstMarked < 0) v->PrintLines(0, -1);
                    else v->PrintLines(v->m_nFirstMarked, v->m_nLastMarked);
                }),
    };
}

int CFrameReportView::CommandWindow() const
{
    // While a frame is set, its current menu decides which window's rows apply; without one, the
    // report frame's id is used.
    return m_pFrame != nullptr ? m_pFrame->GetMenu().GetId() : kWindowReportFrame;
}
