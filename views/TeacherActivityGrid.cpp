/*
 * Builds the weekly grid of teacher or supervisor figures and registers its window menu and
 * command rows. The constructor registers the menu, sets the week that holds today, opens the
 * frame, holds off the database refresh when it can, and builds the grid. FillGrid, an override of
 * the studio grid's fill step, reads the week's figures into m_aPersons and m_aActivityTypes and
 * writes every cell from them. The command rows move m_dStart and m_dEnd together, by seven days
 * or back to the current week, and rebuild. OnDestroy ends the refresh hold only when this grid
 * took it.
 */
#include "views/TeacherActivityGrid.h"
#include "widgets/CommandTable.h"
#include "views/WindowMenus.h"

#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"
#include "views/GridCommands.h"

using ui::Item;

namespace {

// One id serves as the registered menu, as the window whose command rows are set, and as the
// frame's menu.
constexpr int kMenuActivities = 116;
using namespace grid_commands;
// The rows above the activity types.
constexpr int kFixedRows = 7;
constexpr uint32_t kTeacherActivityGridWhite = 0xFFFFFF;

}  // namespace

void RegisterTeacherActivityGridMenu()
{
    static const ui::MenuTemplate activities = {kMenuActivities, {
        Item(kCmdExit, "e&Xit"), Item(kCmdNext, "&Next"), Item(kCmdPrevious, "p&Revious"),
        Item(kCmdCurrent, "&Current"), Item(kCmdPrint, "&Print"),
    }};
    // This runs again on each construction, which leaves the rows alone: SetWindowRows returns
    // without touching the table when the window's rows are already the same.
    ui::RegisterMenu(activities, "CTeacherActivityGrid");
    SetWindowRows(kMenuActivities, CTeacherActivityGrid::CommandRows());
}

namespace {

// The name over a person's column: first and last name on two lines.
std::string ColumnName(std::string name)
{
    // Trims blanks at both ends, and an all-blank name gives an empty string. The first inner
    // blank then becomes the '|' that splits the cell into lines: "  Ann Lee " has first 2 and
    // last 8, so it trims to the 7 characters "Ann Lee" and becomes "Ann|Lee".
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    const size_t blank = name.find(' ');
    if (blank != std::string::npos) name[blank] = '|';
    return name;
}

}  // namespace

CTeacherActivityGrid::CTeacherActivityGrid(ui::Window* parent, CDatabase* database, char mode)
    : CStudioGrid(parent, database, nullptr, ""), m_cMode(mode)
{
    RegisterTeacherActivityGridMenu();
    // The week is set before the frame and the first build, so that first build already shows it.
    CurrentWeek();
    // The hold is taken only when the frame exists and there is a database. The flag records it,
    // so OnDestroy releases only a hold this grid took.
    if (CreateGridFrame("Weekly activities", kMenuActivities, parent) && m_pDB) {
        m_pDB->DisableRefreshOn("");
        m_bHoldsRefresh = true;
    }
    BuildGrid();
}

void CTeacherActivityGrid::OnDestroy()
{
    if (m_bHoldsRefresh && m_pDB) m_pDB->DisableRefreshOff("");
    // Clearing the flag keeps a second destroy from ending the hold twice.
    m_bHoldsRefresh = false;
    CStudioGrid::OnDestroy();
}

void CTeacherActivityGrid::CurrentWeek()
{
    const int weekday = m_pDB ? m_pDB->m_Parameters.GetInt(param::kStartDayOfWeek) : 1;
    GetWeekStart(m_dStart, m_dEnd, weekday, 7);
}

void CTeacherActivityGrid::FillGrid()
{
    const stParameters& p = m_pDB->m_Parameters;
    m_nTitleFontSize = p.GetByte(param::kScheduleHeaderFont) * 10;
    m_nCellFontSize = p.GetByte(param::kScheduleCellFont) * 10;
    // The week's first and last days (its end is the midnight after the last).
    m_strTitle = Format("%s weekly activities: %s to %s", m_cMode == 'S' ? "Supervisor" : "Teacher",
                        FormatDateTime(m_dStart, "%m/%d/%Y").c_str(), FormatDateTime(m_dEnd - 1.0, "%m/%d/%Y").c_str());
    {
        // The wait cursor lasts only for this block, while the figures are gathered.
        host::WaitCursor wait;
        m_aPersons.clear();
        // The rows are rebuilt from scratch in a fixed order: the records first, then their names,
        // then the week's figures written into those same rows.
        m_pDB->BuildTeacherActivityRecords(m_aPersons, m_cMode);
        for (stTeacherActivityData& row : m_aPersons)
            m_pDB->GetPersonName(row.sName, static_cast<uint32_t>(row.nPerson), 0);
        m_pDB->TeacherActivityData(m_cMode, m_dStart, m_dEnd, m_aPersons);
    }
    std::vector<stActivityCount> types;
    // A code with no category still gets an entry, with an empty name, so position k still matches
    // each row's k-th activity count.
    m_pDB->PrepareBasicItemTotals(types);
    m_aActivityTypes.clear();
    for (const stActivityCount& t : types) {
        const auto* category = static_cast<const CCategory*>(m_pDB->GetItem(TABLE_CATEGORY, t.nCode));
        m_aActivityTypes.push_back(category ? category->m_sName : std::string());
    }

    // Minutes per unit: between 1 and 59 the unit figures are counted in units, else as they are.
    const int32_t unit = p.GetInt(param::kActivityUnitMinutes);
    // Integer division drops the remainder. With a 15-minute unit, 50 minutes shows as 3; with 60
    // or 0 the minutes are shown unchanged.
    auto units = [unit](uint32_t minutes) { return unit >= 1 && unit <= 59 ? minutes / static_cast<uint32_t>(unit) : minutes; };

    // There are seven fixed rows plus one per type, and a column per person after the label
    // column: 3 types and 4 persons give 10 rows by 5 columns.
    const int rows = kFixedRows + static_cast<int>(m_aActivityTypes.size());
    m_Cells.SetSize(rows, static_cast<int>(m_aPersons.size()) + 1);
    m_Cells.SetAt(0, 0, "Item/Person", kTeacherActivityGridWhite);
    // Each '|' starts a new line, and the label's lines pair off with the lines of the values
    // written in the same row for each person.
    m_Cells.SetAt(1, 0, "First interviews|Number sales|Value|Cancellations|Value", kTeacherActivityGridWhite);
    m_Cells.SetAt(2, 0, "Later interviews|Number sales|Value|Cancellations|Value", kTeacherActivityGridWhite);
    m_Cells.SetAt(3, 0, "Total sales|Value|Cancellations|Value", kTeacherActivityGridWhite);
    m_Cells.SetAt(4, 0, "Merchandise sold|Refunds", kTeacherActivityGridWhite);
    m_Cells.SetAt(5, 0, "Other sales|Refunds", kTeacherActivityGridWhite);
    m_Cells.SetAt(6, 0, "Guests", kTeacherActivityGridWhite);
    for (size_t k = 0; k < m_aActivityTypes.size(); ++k)
        m_Cells.SetAt(kFixedRows + static_cast<int>(k), 0,
                      Format("%s|Enrolled number (units)|Used number (units)|Cancelled number (units)",
                             m_aActivityTypes[k].c_str()), kTeacherActivityGridWhite);
    for (size_t i = 0; i < m_aPersons.size(); ++i) {
        const stTeacherActivityData& r = m_aPersons[i];
        // Column 0 holds the labels, so person i goes to column i + 1.
        const int c = static_cast<int>(i) + 1;
        m_Cells.SetAt(0, c, ColumnName(r.sName), kTeacherActivityGridWhite);
        m_Cells.SetAt(1, c, Format("%u|%u|%.2f|%u|%.2f", r.nFirstInterviews, r.nFirstSales, r.dFirstSalesValue,
                                   r.nFirstCancellations, r.dFirstCancellationsValue), kTeacherActivityGridWhite);
        m_Cells.SetAt(2, c, Format("%u|%u|%.2f|%u|%.2f", r.nLaterInterviews, r.nLaterSales, r.dLaterSalesValue,
                                   r.nLaterCancellations, r.dLaterCancellationsValue), kTeacherActivityGridWhite);
        m_Cells.SetAt(3, c, Format("%u|%.2f|%u|%.2f", r.nTotalSales, r.dTotalSalesValue, r.nTotalCancellations,
                                   r.dTotalCancellationsValue), kTeacherActivityGridWhite);
        // Merchandise sold and refunded (values), other sales and refunds: the figures of the
        // weekly teacher section.
        m_Cells.SetAt(4, c, Format("%.2f|%.2f", r.dMoney[1], r.dMoney[3]), kTeacherActivityGridWhite);
        m_Cells.SetAt(5, c, Format("%.2f|%.2f", r.dPaymentsAmount, r.dRefundsAmount), kTeacherActivityGridWhite);
        m_Cells.SetAt(6, c, Format("%u", r.nGuests), kTeacherActivityGridWhite);
        // The loop is bounded by both counts, so a person with fewer activity counts than there
        // are types gets no text from it in the remaining type rows.
        for (size_t k = 0; k < m_aActivityTypes.size() && k < r.aActivities.size(); ++k) {
            const stActivityCount& a = r.aActivities[k];
            // The leading blank line sits beside the type's name in the label, so the three
            // figures line up with the three label lines after it.
            m_Cells.SetAt(kFixedRows + static_cast<int>(k), c,
                          Format(" |%u (%u)|%u (%u)|%u (%u)", a.nEnrolled, units(a.nEnrolledUnits), a.nTaken,
                                 units(a.nTakenUnits), a.nCancelled, units(a.nCancelledUnits)), kTeacherActivityGridWhite);
        }
    }
}

std::vector<stMenuCommand> CTeacherActivityGrid::CommandRows()
{
    using R = MenuRule;
    using G = CTeacherActivityGrid;
    // The week after (+7) or before (-7).
    static constexpr auto step = [](ui::Window& w, int days) {
        G* g = CommandTarget<G>(w);
        if (g == nullptr) return;
        // DATE counts days, so adding days moves both ends by whole days and keeps the week's
        // length.
        g->m_dStart += days;
        g->m_dEnd += days;
        g->BuildGrid();
    };
    return {
        {0, kCmdExit, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) g->DestroyWindow();
         }},
        {0, kCmdNext, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, 7); }},
        {0, kCmdPrevious, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, -7); }},
        {0, kCmdCurrent, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 // CurrentWeek reads the start-day parameter again, so a changed setting takes
                 // effect here.
                 g->CurrentWeek();
                 g->BuildGrid();
             }
         }},
        {0, kCmdPrint, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::PrintCurrentGrid>},
    };
}
