/*
 * Builds the activity breakdown grid: for each of three periods, counts per category are prepared
 * and then summed by the database in one call. The table is sized from those counts, and
 * AddPeriodRows turns each period's counts into text rows, converting minutes to units, before the
 * base grid lays them out. Constructing the grid registers its menu and opens it.
 */
#include "views/ActivityHourGrid.h"
#include "views/WindowMenus.h"

#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"

namespace {

constexpr int kMenuActivity = 120;

}  // namespace

void RegisterActivityHourGridMenu()
{
    using ui::Item;
    static const ui::MenuTemplate menu = {kMenuActivity, {
        Item(CReportGrid::kCmdExit, "e&Xit"), Item(CReportGrid::kCmdNext, "&Next"),
        Item(CReportGrid::kCmdPrevious, "p&Revious"), Item(CReportGrid::kCmdCurrent, "&Current"),
        Item(CReportGrid::kCmdPrint, "&Print"),
    }};
    ui::RegisterMenu(menu, "CActivityHourGrid");
    // Links this menu id to the report grid's command rows.
    SetWindowRows(kMenuActivity, CReportGrid::CommandRows());
}

CActivityHourGrid::CActivityHourGrid(ui::Window* parent, CDatabase* database) : CReportGrid(parent, database)
{
    RegisterActivityHourGridMenu();
    OpenGrid("Activity breakdown", kMenuActivity);
}

void CActivityHourGrid::MakeGrid()
{
    if (!m_pDB) return;
    m_strTitle = WeekTitle("Activity breakdown");
    // The arrays must stay in the same order as the periods that Periods() returns, since both are
    // indexed by p.
    std::vector<stActivityCount>* arrays[3] = {&m_aWeek, &m_aYear, &m_aPrevious};
    const std::vector<stPeriod> periods = Periods();
    {
        // The wait cursor is shown only while the database is summing.
        host::WaitCursor wait;
        std::vector<stTallyPeriod<stActivityCount>> tallies;
        for (size_t p = 0; p < 3; ++p) {
            m_pDB->PrepareBasicItemTotals(*arrays[p]);
            tallies.push_back({periods[p].start, periods[p].end, arrays[p], nullptr});
        }
        // One call tallies all three periods, unlike the advertising grid, which sums each period
        // separately.
        m_pDB->SumItemActivity(tallies);
    }
    // The row count comes from the week's length for all three periods; for example, 5 categories
    // give 3 × 5 + 4 = 19 rows.
    SizeTable(3 * static_cast<int>(m_aWeek.size()) + 4, 7);
    SetHeaders({"Type", "Number|enrolled", "Units|enrolled", "Number|taken", "Units|taken",
                "Number|cancelled|or converted", "Units|cancelled|or converted"});
    // Row 0 holds the headers; each AddPeriodRows call moves row forward through the reference.
    int row = 1;
    for (size_t p = 0; p < 3; ++p) AddPeriodRows(periods[p].label, *arrays[p], row);
    FinishGrid();
}

void CActivityHourGrid::AddPeriodRows(const std::string& label, const std::vector<stActivityCount>& rows, int& row)
{
    // Units are shown in activity units when the studio's divisor lies in 1 to 59.
    const uint32_t divisor = static_cast<uint32_t>(m_pDB->m_Parameters.GetInt(param::kActivityUnitMinutes));
    // Integer division truncates, so 100 minutes with a divisor of 30 shows 3; a divisor of 0, or
    // of 60 or more, shows the raw minutes.
    auto units = [divisor](uint32_t value) { return divisor >= 1 && divisor <= 59 ? value / divisor : value; };
    std::vector<std::vector<std::string>> lines;
    for (const stActivityCount& t : rows)
        lines.push_back({CategoryName(t.nCode), Format("%u", t.nEnrolled), Format("%u", units(t.nEnrolledUnits)),
                         Format("%u", t.nTaken), Format("%u", units(t.nTakenUnits)), Format("%u", t.nCancelled),
                         Format("%u", units(t.nCancelledUnits))});
    CReportGrid::AddPeriodRows(label, lines, row);
}
