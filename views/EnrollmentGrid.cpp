/*
 * Builds a weekly table of contracts by contract type for three periods. For each period MakeGrid
 * prepares one list of written totals and one of undone totals, and fills all six lists in one
 * database pass. AddPeriodRows then turns each pair into one line per type plus a totals line.
 */
#include "views/EnrollmentGrid.h"
#include "views/WindowMenus.h"

#include "common/Money.h"
#include "common/TextFormat.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"

namespace {

constexpr int kMenuEnrollment = 119;

}  // namespace

void RegisterEnrollmentGridMenu()
{
    using ui::Item;
    static const ui::MenuTemplate menu = {kMenuEnrollment, {
        Item(CReportGrid::kCmdExit, "e&Xit"), Item(CReportGrid::kCmdNext, "&Next"),
        Item(CReportGrid::kCmdPrevious, "p&Revious"), Item(CReportGrid::kCmdCurrent, "&Current"),
        Item(CReportGrid::kCmdPrint, "&Print"),
    }};
    ui::RegisterMenu(menu, "CEnrollmentGrid");
    // The window takes the base report grid's rows unchanged, and the menu has no Help item.
    SetWindowRows(kMenuEnrollment, CReportGrid::CommandRows());
}

CEnrollmentGrid::CEnrollmentGrid(ui::Window* parent, CDatabase* database) : CReportGrid(parent, database)
{
    RegisterEnrollmentGridMenu();
    OpenGrid("Weekly enrollment data", kMenuEnrollment);
}

void CEnrollmentGrid::MakeGrid()
{
    if (!m_pDB) return;
    m_strTitle = WeekTitle("Weekly enrollment data");
    // Index p ties a period from Periods() to its two lists: 0 the week, 1 the year, 2 the
    // previous lists.
    std::vector<stContractTotal>* written[3] = {&m_aWeek, &m_aYear, &m_aPrevious};
    std::vector<stContractTotal>* undone[3] = {&m_aWeekUndone, &m_aYearUndone, &m_aPreviousUndone};
    const std::vector<stPeriod> periods = Periods();
    {
        host::WaitCursor wait;
        std::vector<stTallyPeriod<stContractTotal>> tallies;
        for (size_t p = 0; p < 3; ++p) {
            // Every list is prepared before the tally, so the sum fills lists that are already
            // prepared.
            m_pDB->PrepareContractTypeTotals(*written[p]);
            m_pDB->PrepareContractTypeTotals(*undone[p]);
            tallies.push_back({periods[p].start, periods[p].end, written[p], undone[p]});
        }
        // The three periods in one pass over the tables.
        m_pDB->SumContractsByType(tallies);
    }
    // The table size follows the number of types: with 4 types it has 3*4+7 = 19 rows, in 7
    // columns.
    SizeTable(3 * static_cast<int>(m_aWeek.size()) + 7, 7);
    SetHeaders({"Type", "Number of|interviews", "Number of|contracts", "Value of|contracts",
                "Number cancelled|or converted", "Value cancelled|or converted", "Actual|refunds"});
    int row = 1;
    for (size_t p = 0; p < 3; ++p) AddPeriodRows(periods[p].label, *written[p], *undone[p], row);
    FinishGrid();
}

void CEnrollmentGrid::AddPeriodRows(const std::string& label, const std::vector<stContractTotal>& written,
                                    const std::vector<stContractTotal>& undone, int& row)
{
    std::vector<std::vector<std::string>> lines;
    stContractTotal sum, undoneSum;
    // Written and undone totals are paired by index, and the loop stops at the end of the shorter
    // list.
    for (size_t i = 0; i < written.size() && i < undone.size(); ++i) {
        const stContractTotal& w = written[i];
        const stContractTotal& u = undone[i];
        lines.push_back({CategoryName(w.nCode), Format("%u", w.nVisits), Format("%u", w.nContracts),
                         FormatMoney(w.dTotal, 0), Format("%u", u.nContracts), FormatMoney(u.dTotal, 0),
                         FormatMoney(u.dRefunds, 0)});
        // Counts add directly and money goes through AddMoney: types with 3 and 5 contracts give a
        // total of 8.
        sum.nVisits += w.nVisits;
        sum.nContracts += w.nContracts;
        sum.dTotal = AddMoney(sum.dTotal, w.dTotal);
        undoneSum.nContracts += u.nContracts;
        undoneSum.dTotal = AddMoney(undoneSum.dTotal, u.dTotal);
        undoneSum.dRefunds = AddMoney(undoneSum.dRefunds, u.dRefunds);
    }
    // The totals line comes after the period's type lines.
    lines.push_back({"Totals", Format("%u", sum.nVisits), Format("%u", sum.nContracts), FormatMoney(sum.dTotal, 0),
                     Format("%u", undoneSum.nContracts), FormatMoney(undoneSum.dTotal, 0),
                     FormatMoney(undoneSum.dRefunds, 0)});
    CReportGrid::AddPeriodRows(label, lines, row);
}
