/*
 * Builds a report grid of weekly statistics for the categories of one type, chosen by m_cKind: one
 * row per category, three blocks of six columns for the three periods that Periods gives, and a
 * totals row. MakeGrid first gives each of the three arrays one row per category with only its
 * code set, lets the database tally all three periods in one call, then writes the header row, the
 * category rows and the sums. The registered menu carries the report grid's exit, next, previous,
 * current and print commands.
 */
#include "views/ProgramStatisticsGrid.h"
#include "views/WindowMenus.h"

#include "common/Money.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"

namespace {

constexpr int kMenuStatistics = 118;
// Each period block is a label column followed by five figures; block p starts at column 1 + p ×
// 6, so the last block starts at 13 and the table has 19 columns.
constexpr int kBlockColumns = 6;

}  // namespace

void RegisterProgramStatisticsGridMenu()
{
    using ui::Item;
    static const ui::MenuTemplate menu = {kMenuStatistics, {
        Item(CReportGrid::kCmdExit, "e&Xit"), Item(CReportGrid::kCmdNext, "&Next"),
        Item(CReportGrid::kCmdPrevious, "p&Revious"), Item(CReportGrid::kCmdCurrent, "&Current"),
        Item(CReportGrid::kCmdPrint, "&Print"),
    }};
    ui::RegisterMenu(menu, "CProgramStatisticsGrid");
    SetWindowRows(kMenuStatistics, CReportGrid::CommandRows());
}

namespace {

const char* FrameTitle(char kind)
{
    // 'D' and 'C' have their own titles; any other kind gets the program title.
    switch (kind) {
    case 'D': return "Weekly department statistics";
    case 'C': return "Weekly contract statistics";
    default: return "Weekly program statistics";
    }
}

std::string Sales(uint32_t count, double amount)
{
    // The count in parentheses, then the amount from FormatMoney after a dollar sign; a count of 3
    // starts the text with "(3) $".
    return Format("(%s) $%s", Format("%u", count).c_str(), FormatMoney(amount, 0).c_str());
}

}  // namespace

CProgramStatisticsGrid::CProgramStatisticsGrid(ui::Window* parent, CDatabase* database, char kind)
    : CReportGrid(parent, database), m_cKind(kind)
{
    // The menu is registered on each construction before the grid opens with the kind's title.
    RegisterProgramStatisticsGridMenu();
    OpenGrid(FrameTitle(kind), kMenuStatistics);
}

void CProgramStatisticsGrid::InitProgramStatistics(std::vector<stProgramStatisticsData>& rows)
{
    // Starts empty, and stays empty without a database.
    rows.clear();
    if (!m_pDB) return;
    for (const stIndex& e : *m_pDB->GetItemList(TABLE_CATEGORY)) {
        const CCategory* c = static_cast<const CCategory*>(e.pItem);
        // Only categories whose type equals the grid's kind get a row, in the order of the
        // category list; every other field keeps its default.
        if (c->m_cType != m_cKind) continue;
        stProgramStatisticsData row;
        row.nCode = static_cast<int32_t>(c->m_nCode);
        rows.push_back(row);
    }
}

void CProgramStatisticsGrid::MakeGrid()
{
    if (!m_pDB) return;
    // This title, passed through WeekTitle, is separate from the window title of FrameTitle and
    // differs from it for 'C'.
    const char* name = m_cKind == 'D'   ? "Weekly department statistics"
                       : m_cKind == 'C' ? "Weekly contract type statistics"
                                        : "Weekly program statistics";
    m_strTitle = WeekTitle(name);
    // Array p is tallied over periods[p]: week, year and previous in that order, which also sets
    // the order of the column blocks.
    std::vector<stProgramStatisticsData>* arrays[3] = {&m_aWeek, &m_aYear, &m_aPrevious};
    const std::vector<stPeriod> periods = Periods();
    {
        // The wait cursor lasts only for the block of initialising and tallying.
        host::WaitCursor wait;
        std::vector<stTallyPeriod<stProgramStatisticsData>> tallies;
        for (size_t p = 0; p < 3; ++p) {
            InitProgramStatistics(*arrays[p]);
            tallies.push_back({periods[p].start, periods[p].end, arrays[p], nullptr});
        }
        // The three periods in one pass over the tables.
        m_pDB->ProgramStatisticsData(m_cKind, tallies);
    }
    // Row 0 holds the headers and row rows + 1 the totals; with 4 categories the table has 6 rows
    // and the totals sit in row 5.
    const int rows = static_cast<int>(m_aWeek.size());
    SizeTable(rows + 2, 1 + 3 * kBlockColumns);
    SetCell(0, 0, "Period/Program");
    for (int p = 0; p < 3; ++p) {
        const int at = 1 + p * kBlockColumns;
        SetCell(0, at, periods[static_cast<size_t>(p)].label);
        SetCell(0, at + 1, "Activities");
        SetCell(0, at + 2, "First interviews");
        SetCell(0, at + 3, "Resulting sales");
        SetCell(0, at + 4, "Renewal interviews");
        SetCell(0, at + 5, "Resulting sales");
    }
    std::vector<stProgramStatisticsData> sums(3);
    auto writeRow = [&](int row, int p, const stProgramStatisticsData& d) {
        const int at = 1 + p * kBlockColumns;
        // The block's first cell in each data and totals row is left empty with a cyan background.
        SetCell(row, at, std::string(), kCyan);
        SetCell(row, at + 1, Format("%u", d.nActivities));
        SetCell(row, at + 2, Format("%u", d.nFirstInterviews));
        SetCell(row, at + 3, Sales(d.nFirstSales, d.dFirstSalesAmount));
        SetCell(row, at + 4, Format("%u", d.nRenewalInterviews));
        SetCell(row, at + 5, Sales(d.nRenewalSales, d.dRenewalSalesAmount));
    };
    for (int i = 0; i < rows; ++i) {
        // The category name comes from the week array; the other two arrays were built from the
        // same list in the same order.
        SetCell(i + 1, 0, m_pDB->GetCategoryName(static_cast<uint32_t>(m_aWeek[static_cast<size_t>(i)].nCode)));
        for (int p = 0; p < 3; ++p) {
            const std::vector<stProgramStatisticsData>& a = *arrays[p];
            // A row missing from a shorter array is shown and summed as an empty record.
            const stProgramStatisticsData d = static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)]
                                                                               : stProgramStatisticsData{};
            writeRow(i + 1, p, d);
            stProgramStatisticsData& s = sums[static_cast<size_t>(p)];
            s.nActivities += d.nActivities;
            s.nFirstInterviews += d.nFirstInterviews;
            s.nFirstSales += d.nFirstSales;
            // Counts add with +=, money amounts through AddMoney.
            s.dFirstSalesAmount = AddMoney(s.dFirstSalesAmount, d.dFirstSalesAmount);
            s.nRenewalInterviews += d.nRenewalInterviews;
            s.nRenewalSales += d.nRenewalSales;
            s.dRenewalSalesAmount = AddMoney(s.dRenewalSalesAmount, d.dRenewalSalesAmount);
        }
    }
    SetCell(rows + 1, 0, "Totals");
    // The totals row uses the same layout as a category row.
    for (int p = 0; p < 3; ++p) writeRow(rows + 1, p, sums[static_cast<size_t>(p)]);
    FinishGrid();
}
