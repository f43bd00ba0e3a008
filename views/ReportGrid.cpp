/*
 * Implements what every report grid shares. The constructor holds the database's refresh, and
 * ReleaseRefresh lets it go once, from the destructor, from OnDestroy or from a failed OpenGrid.
 * OpenGrid is called by the derived constructor: it computes the current week and its year
 * windows, creates the frame over the launcher's frame, and calls the derived MakeGrid. The menu
 * rows step the week by seven days or reset it, recompute the year windows each time, and rebuild
 * through MakeGrid. The cell helpers size the table and write headers and period groups;
 * FinishGrid sets the shared fonts and print switches and repaints once the window exists.
 */
#include "views/ReportGrid.h"

#include "common/Diagnostic.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/View.h"

CReportGrid::CReportGrid(ui::Window* parent, CDatabase* database) : m_pDB(database), m_pParent(parent)
{
    if (m_pDB) {
        // The hold is marked only when a database exists, so ReleaseRefresh turns off exactly what
        // was turned on here.
        m_pDB->DisableRefreshOn("");
        m_bRefreshHeld = true;
    }
}

// Releasing here covers a grid deleted without its window being destroyed; after OnDestroy the
// flag makes this call do nothing.
CReportGrid::~CReportGrid() { ReleaseRefresh(); }

void CReportGrid::ReleaseRefresh()
{
    // Only the first call reaches the database, so the destructor and OnDestroy together balance
    // the single DisableRefreshOn.
    if (!m_bRefreshHeld) return;
    m_bRefreshHeld = false;
    if (m_pDB) m_pDB->DisableRefreshOff("");
}

void CReportGrid::OpenGrid(const std::string& frameTitle, int menuId, bool periodFirst)
{
    if (periodFirst) SetCurrentPeriod();
    // The window the grid replaces: the frame the launcher sits in.
    ui::Window* opener = m_pParent;
    // When the parent is a view inside a frame, that frame is the window opened over; otherwise
    // the parent itself is.
    if (auto* view = dynamic_cast<ui::View*>(m_pParent); view && view->GetFrame()) opener = view->GetFrame();
    if (!CreateGridFrame(frameTitle, menuId, opener)) {
        // No window will ever release the hold.
        ReleaseRefresh();
        return;
    }
    // With periodFirst false the periods are set only after the frame exists, just before
    // MakeGrid.
    if (!periodFirst) SetCurrentPeriod();
    MakeGrid();
}

void CReportGrid::OnDestroy()
{
    // The database may be freed before this object is deleted.
    ReleaseRefresh();
    // With the pointer cleared, SetCurrentPeriod and CategoryName fall back to their defaults
    // instead of reaching the database.
    m_pDB = nullptr;
    CGridFrame::OnDestroy();
}

// ---- Periods ----------------------------------------------------------------------------------

void CReportGrid::SetYearWindows()
{
    DATE weekEnd = 0.0;
    // The week-end output is discarded: the year to date ends at week start plus seven days,
    // excluded, so a week starting on a Monday closes the year window at the next Monday 00:00.
    GetYearRanges(m_dWeekStart, m_dYearStart, weekEnd, m_dPreviousStart, m_dPreviousEnd);
    m_dYearEnd = m_dWeekStart + 7.0;
    // The previous year runs to 1 January 00:00 of the week's year, so its 31 December counts.
    m_dPreviousEnd = m_dYearStart;
}

void CReportGrid::SetCurrentPeriod()
{
    // Without a database the week starts on weekday 1.
    const int weekday = m_pDB ? m_pDB->m_Parameters.GetInt(param::kStartDayOfWeek) : 1;
    GetWeekStart(m_dWeekStart, m_dWeekEnd, weekday, 7);
    SetYearWindows();
}

void CReportGrid::StepPeriod(int direction)
{
    // Both ends move by whole weeks, e.g. direction -1 moves each back seven days; the year
    // windows follow the new week start, so stepping across 1 January changes the year.
    m_dWeekStart += 7.0 * direction;
    m_dWeekEnd += 7.0 * direction;
    SetYearWindows();
}

std::vector<CReportGrid::stPeriod> CReportGrid::Periods() const
{
    return {{"Week", m_dWeekStart, m_dWeekEnd},
            {"Year-to-date", m_dYearStart, m_dYearEnd},
            {"Previous year", m_dPreviousStart, m_dPreviousEnd}};
}

// ---- Commands ---------------------------------------------------------------------------------

std::vector<stMenuCommand> CReportGrid::CommandRows()
{
    using R = MenuRule;
    using G = CReportGrid;
    // The period one step on (+1) or back (-1).
    static constexpr auto step = [](ui::Window& w, int direction) {
        // CommandTarget gives null when the window is not a report grid, and the command then does
        // nothing.
        if (G* g = CommandTarget<G>(w)) {
            g->StepPeriod(direction);
            g->MakeGrid();
        }
    };
    return {
        {0, kCmdExit, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::CloseGrid>},
        {0, kCmdNext, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, 1); }},
        {0, kCmdPrevious, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, -1); }},
        {0, kCmdCurrent, R::Always, 0, true, false, kRoadMenu,
         [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->SetCurrentPeriod();
                 g->MakeGrid();
             }
         }},
        {0, kCmdPrint, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::PrintGrid>},
    };
}

void CReportGrid::CloseGrid() { DestroyWindow(); }

// ---- Cells ------------------------------------------------------------------------------------

std::string CReportGrid::WeekTitle(const std::string& name) const
{
    // The end shown is start plus seven days, the first day after the week, because periods
    // exclude their end.
    return Format("%s: %s to %s", name.c_str(), FormatDateTime(m_dWeekStart, "%m/%d/%Y").c_str(),
                  FormatDateTime(m_dWeekStart + 7.0, "%m/%d/%Y").c_str());
}

void CReportGrid::SizeTable(int rows, int columns)
{
    // Every cell is reset to empty and white, so a rebuild starts from blank cells whatever
    // SetSize keeps.
    m_Cells.SetSize(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) m_Cells.SetAt(r, c, std::string(), kWhite);
}

void CReportGrid::SetCell(int row, int column, const std::string& text, uint32_t colour)
{
    m_Cells.SetAt(row, column, text, colour);
}

void CReportGrid::SetHeaders(const std::vector<std::string>& headers)
{
    for (size_t c = 0; c < headers.size(); ++c) SetCell(0, static_cast<int>(c), headers[c]);
}

void CReportGrid::AddPeriodRows(const std::string& label, const std::vector<std::vector<std::string>>& lines,
                                int& row)
{
    SetCell(row, 0, label, kCyan);
    // The whole label row is cyan, not just its first cell.
    for (int c = 1; c < m_Cells.GetColumns(); ++c) SetCell(row, c, std::string(), kCyan);
    ++row;
    for (const std::vector<std::string>& line : lines) {
        // A line shorter than the column count leaves the rest of its row as SizeTable left it,
        // empty and white.
        for (size_t c = 0; c < line.size(); ++c) SetCell(row, static_cast<int>(c), line[c]);
        ++row;
    }
}

void CReportGrid::FinishGrid()
{
    m_nTitleFontSize = 120;
    m_nCellFontSize = 90;
    m_bRepeatLabelRow = 1;
    m_bRepeatLabelColumn = 1;
    m_bLandscape = 0;
    // The settings are stored even before the window exists; drawing waits until it does.
    if (!IsCreated()) return;
    DrawGrid();
    GridView().UpdateWindow();
}

std::string CReportGrid::CategoryName(uint32_t code) const
{
    // These two codes name fixed groups without asking the database; any other code takes the
    // database's name, capitalized, or an empty name once m_pDB is null.
    if (code == 0xFFFFFFFD) return "Contracts";
    if (code == 0xFFFFFFFE) return "Other";
    return Capitalize(m_pDB ? m_pDB->GetCategoryName(code) : std::string());
}
