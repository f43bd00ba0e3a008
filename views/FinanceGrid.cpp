/*
 * Builds the weekly finance grid for one mode, with income and refund totals by category for the
 * current week, the year to date and the previous year. The constructor folds mode 3 into mode 2
 * with the summary flag set. MakeGrid fills the six period vectors from the database in one pass
 * and picks one of three layouts by mode and flag. Each layout writes header row 0, its body rows
 * and a total row, and FinishGrid then completes the grid.
 */
#include "views/FinanceGrid.h"
#include "views/WindowMenus.h"

#include "common/Money.h"
#include "common/TextFormat.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"

namespace {

constexpr int kMenuFinance = 114;

}  // namespace

// Called from each constructor; the template is a function static built once, while the window's
// command rows are set from CReportGrid on every call.
void RegisterFinanceGridMenu()
{
    using ui::Item;
    static const ui::MenuTemplate menu = {kMenuFinance, {
        Item(CReportGrid::kCmdExit, "e&Xit"), Item(CReportGrid::kCmdNext, "&Next"),
        Item(CReportGrid::kCmdPrevious, "p&Revious"), Item(CReportGrid::kCmdCurrent, "&Current"),
        Item(CReportGrid::kCmdPrint, "&Print"),
    }};
    ui::RegisterMenu(menu, "CFinanceGrid");
    SetWindowRows(kMenuFinance, CReportGrid::CommandRows());
}

namespace {

std::vector<double> Amounts(const std::vector<stCodeTotal>& rows)
{
    std::vector<double> amounts;
    for (const stCodeTotal& t : rows) amounts.push_back(t.dAmount);
    return amounts;
}

uint32_t CountSum(const std::vector<stCodeTotal>& rows)
{
    uint32_t sum = 0;
    for (const stCodeTotal& t : rows) sum += t.nCount;
    return sum;
}

double AmountSum(const std::vector<stCodeTotal>& rows)
{
    double sum = 0.0;
    for (const stCodeTotal& t : rows) sum = AddMoney(sum, t.dAmount);
    return sum;
}

// Element i, or a zero row where a period has fewer rows.
stCodeTotal At(const std::vector<stCodeTotal>& rows, size_t i)
{
    return i < rows.size() ? rows[i] : stCodeTotal{};
}

}  // namespace

// Mode 3 becomes mode 2 with m_bSummary 1, and every other mode is kept with m_bSummary 0.
// Example: mode 3 gives m_cMode 2, so GridName is "Summary of payments received" and MakeGrid
// takes MakeSummaryGrid.
CFinanceGrid::CFinanceGrid(ui::Window* parent, CDatabase* database, int mode)
    : CReportGrid(parent, database),
      m_cMode(static_cast<uint8_t>(mode == 3 ? 2 : mode)),
      m_bSummary(mode == 3 ? 1 : 0)
{
    RegisterFinanceGridMenu();
    OpenGrid("Weekly Finance schedule", kMenuFinance);
}

std::string CFinanceGrid::GridName() const
{
    switch (m_cMode) {
    case 1: return "All purchases";
    case 2: return m_bSummary == 1 ? "Summary of payments received" : "Payments received";
    case 4: return "Payments made";
    case 5: return "Murchandise purchases";
    default: return std::string();
    }
}

void CFinanceGrid::MakeGrid()
{
    if (!m_pDB) return;
    m_strTitle = WeekTitle(GridName());
    // Index 0, 1 and 2 are the current week, year to date and previous year, the order of the
    // column groups; Periods() must return at least three entries, read below by the same index.
    std::vector<stCodeTotal>* income[3] = {&m_aWeekIncome, &m_aYearIncome, &m_aPreviousIncome};
    std::vector<stCodeTotal>* refunds[3] = {&m_aWeekRefunds, &m_aYearRefunds, &m_aPreviousRefunds};
    const std::vector<stPeriod> periods = Periods();
    {
        host::WaitCursor wait;
        std::vector<stTallyPeriod<stCodeTotal>> tallies;
        // Each vector is prepared for the mode before its pointer goes into the tally list, then
        // SumSalesByCategory fills all three periods in one call; the wait cursor lasts only for
        // this database work.
        for (size_t p = 0; p < 3; ++p) {
            m_pDB->PrepareCategoryTotals(m_cMode, *income[p]);
            m_pDB->PrepareCategoryTotals(m_cMode, *refunds[p]);
            tallies.push_back({periods[p].start, periods[p].end, income[p], refunds[p]});
        }
        m_pDB->SumSalesByCategory(m_cMode, tallies);
    }
    // The summary flag counts only in mode 2; mode 4 gets the amount-only layout, and every other
    // mode, modes 1 and 5 included, gets the full category layout.
    if (m_cMode == 2 && m_bSummary == 1)
        MakeSummaryGrid();
    else if (m_cMode == 4)
        MakePaymentsMadeGrid();
    else
        MakeCategoryGrid();
    FinishGrid();
}

void CFinanceGrid::MakeCategoryGrid()
{
    // The week's income vector sets the row count and the category names; the other periods are
    // read by position, with At giving zeros where a period is shorter.
    const int rows = static_cast<int>(m_aWeekIncome.size());
    SizeTable(rows + 2, 10);
    SetHeaders({"Category/Period", "Current week|# items", "Current week|Income", "Current week|Refunds",
                "Year-to-date|# items", "Year-to-date|Income", "Year-to-date|Refunds", "Previous year|# items",
                "Previous year|Income", "Previous year|Refunds"});
    const std::vector<stCodeTotal>* income[3] = {&m_aWeekIncome, &m_aYearIncome, &m_aPreviousIncome};
    const std::vector<stCodeTotal>* refunds[3] = {&m_aWeekRefunds, &m_aYearRefunds, &m_aPreviousRefunds};
    for (int i = 0; i < rows; ++i) {
        SetCell(i + 1, 0, CategoryName(m_aWeekIncome[static_cast<size_t>(i)].nCode));
        // Period p fills columns 1+3p to 3+3p, so for p = 2 the count, income and refunds land in
        // columns 7, 8 and 9.
        for (int p = 0; p < 3; ++p) {
            const stCodeTotal in = At(*income[p], static_cast<size_t>(i));
            const stCodeTotal out = At(*refunds[p], static_cast<size_t>(i));
            SetCell(i + 1, 1 + 3 * p, Format("%u", in.nCount));
            SetCell(i + 1, 2 + 3 * p, Format("%8.2f", in.dAmount));
            SetCell(i + 1, 3 + 3 * p, Format("%8.2f", out.dAmount));
        }
    }
    SetCell(rows + 1, 0, "Total");
    // Totals sum each whole vector, so rows of a period longer than the week are counted though
    // they get no line of their own; amounts here go through FormatMoney, not "%8.2f".
    for (int p = 0; p < 3; ++p) {
        SetCell(rows + 1, 1 + 3 * p, Format("%u", CountSum(*income[p])));
        SetCell(rows + 1, 2 + 3 * p, FormatMoney(AmountSum(*income[p]), 0));
        SetCell(rows + 1, 3 + 3 * p, FormatMoney(AmountSum(*refunds[p]), 0));
    }
}

void CFinanceGrid::MakeSummaryGrid()
{
    SizeTable(5, 7);
    SetHeaders({"Category/Period", "Current week|Income", "Current week|Refunds", "Year-to-date|Income",
                "Year-to-date|Refunds", "Previous year|Income", "Previous year|Refunds"});
    SetCell(1, 0, "Dance items");
    SetCell(2, 0, "Merchandise");
    SetCell(3, 0, "Other");
    SetCell(4, 0, "Total");
    // Column c+1 takes arrays[c], alternating income and refunds per period: c = 3 puts the
    // year-to-date refunds in column 4.
    const std::vector<stCodeTotal>* arrays[6] = {&m_aWeekIncome, &m_aWeekRefunds, &m_aYearIncome,
                                                 &m_aYearRefunds, &m_aPreviousIncome, &m_aPreviousRefunds};
    for (int c = 0; c < 6; ++c) {
        const std::vector<stCodeTotal>& rows = *arrays[c];
        std::string text;
        m_pDB->SumCategoryTotalsByType(text, rows, 'B', 1);
        SetCell(1, c + 1, text);
        m_pDB->SumCategoryTotalsByType(text, rows, 'm', 0);
        SetCell(2, c + 1, text);
        // Only rows coded TALLY_OTHER feed the "Other" row, while the total row takes every amount
        // in the vector.
        double other = 0.0;
        for (const stCodeTotal& t : rows)
            if (t.nCode == TALLY_OTHER) other = AddMoney(other, t.dAmount);
        SetCell(3, c + 1, Format("%8.2f", other));
        SetCell(4, c + 1, FormatAmountTotal(Amounts(rows)));
    }
}

void CFinanceGrid::MakePaymentsMadeGrid()
{
    // Same row rule as the category grid, but with one amount column per period, p going to column
    // 1+p, and totals kept in "%8.2f".
    const int rows = static_cast<int>(m_aWeekIncome.size());
    SizeTable(rows + 2, 4);
    SetHeaders({"Category/Period", "Current week", "Year-to-date", "Previous year"});
    const std::vector<stCodeTotal>* income[3] = {&m_aWeekIncome, &m_aYearIncome, &m_aPreviousIncome};
    for (int i = 0; i < rows; ++i) {
        SetCell(i + 1, 0, CategoryName(m_aWeekIncome[static_cast<size_t>(i)].nCode));
        for (int p = 0; p < 3; ++p)
            SetCell(i + 1, 1 + p, Format("%8.2f", At(*income[p], static_cast<size_t>(i)).dAmount));
    }
    SetCell(rows + 1, 0, "Total");
    for (int p = 0; p < 3; ++p) SetCell(rows + 1, 1 + p, Format("%8.2f", AmountSum(*income[p])));
}
