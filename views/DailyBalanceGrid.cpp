/*
 * Shows every payment entry dated on one day, in date order, with a running balance. Registration
 * sets up the menu and its command rows, and the constructor opens the grid. The period hooks keep
 * a half-open day [m_dDayStart, m_dDayEnd), which MakeGrid reads when it rebuilds m_aEntries and
 * the table.
 */
#include "views/DailyBalanceGrid.h"
#include "views/WindowMenus.h"

#include <algorithm>

#include "common/Money.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"

namespace {

constexpr int kMenuDailyBalance = 121;
constexpr uint32_t kDailyBalanceGridHelpTopic = 0x20079;

}  // namespace

void RegisterDailyBalanceGridMenu()
{
    using ui::Item;
    static const ui::MenuTemplate menu = {kMenuDailyBalance, {
        Item(CReportGrid::kCmdExit, "e&Xit"), Item(CReportGrid::kCmdNext, "&Next"),
        Item(CReportGrid::kCmdPrevious, "p&Revious"), Item(CReportGrid::kCmdCurrent, "&Current"),
        Item(CReportGrid::kCmdPrint, "&Print"), Item(CReportGrid::kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(menu, "CDailyBalanceGrid");
    // This window gets the report grid's rows plus Help, not the base set alone.
    SetWindowRows(kMenuDailyBalance, CDailyBalanceGrid::CommandRows());
}

CDailyBalanceGrid::CDailyBalanceGrid(ui::Window* parent, CDatabase* database) : CReportGrid(parent, database)
{
    RegisterDailyBalanceGridMenu();
    OpenGrid("Daily balance", kMenuDailyBalance, false);
}

void CDailyBalanceGrid::SetCurrentPeriod()
{
    // The day runs from the start of today to exactly one day later: start D, end D+1.
    m_dDayStart = GetToday(0);
    m_dDayEnd = m_dDayStart + 1.0;
}

void CDailyBalanceGrid::StepPeriod(int direction)
{
    // Both ends move together, so the period stays one day long: D..D+1 with direction -1 becomes
    // D-1..D.
    m_dDayStart += direction;
    m_dDayEnd += direction;
}

std::vector<stMenuCommand> CDailyBalanceGrid::CommandRows()
{
    std::vector<stMenuCommand> rows = CReportGrid::CommandRows();
    rows.push_back({0, kCmdHelp, MenuRule::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
                        // Help opens this grid's own topic through the target grid's CallHelp.
                        if (auto* g = CommandTarget<CDailyBalanceGrid>(w)) g->CallHelp(kDailyBalanceGridHelpTopic);
                    }});
    return rows;
}

void CDailyBalanceGrid::CloseGrid()
{
    // The entries are dropped before the base class closes the grid.
    m_aEntries.clear();
    CReportGrid::CloseGrid();
}

void CDailyBalanceGrid::MakeGrid()
{
    if (!m_pDB) return;
    m_nTitleFontSize = 120;
    m_nCellFontSize = 90;
    m_strTitle = Format("Daily balance: %s", FormatDateTime(m_dDayStart, "%A %B %d, %Y").c_str());
    std::vector<stPaymentData> lines;
    std::vector<std::string> balances;
    {
        host::WaitCursor wait;
        m_aEntries.clear();
        // The entry list is collected again on every build.
        m_pDB->CollectPaymentDates(m_aEntries, 0);
        double balance = 0.0;
        // The list is in date order and a line's date is its entry's: only the day's entries can
        // give lines.
        auto first = std::lower_bound(m_aEntries.begin(), m_aEntries.end(), m_dDayStart,
                                      [](const stDataToken& e, DATE day) { return e.date < day; });
        // The loop stops at the first entry dated on or after the end of the day.
        for (auto it = first; it != m_aEntries.end() && it->date < m_dDayEnd; ++it) {
            stPaymentData line = m_pDB->MakeAccountHistory(*it);
            // A line whose own date falls outside the day is skipped and adds nothing to the
            // balance.
            if (!(m_dDayStart <= line.dDate && line.dDate < m_dDayEnd)) continue;
            // The balance starts at zero on each build and adds each line's cash: 20.00 then -5.00
            // shows 20.00 and then 15.00.
            balance = AddMoney(balance, line.dCash);
            balances.push_back(FormatMoney(balance, 0));
            lines.push_back(std::move(line));
        }
    }
    // One row per line plus the header row, in 8 columns; line i fills row i+1.
    SizeTable(static_cast<int>(lines.size()) + 1, 8);
    SetHeaders({"Receipt", "Date", "Transaction type", "To/from", "Amount", "Status", "Description", "Balance"});
    for (size_t i = 0; i < lines.size(); ++i) {
        const stPaymentData& l = lines[i];
        const int row = static_cast<int>(i) + 1;
        const std::string cells[8] = {l.sReceipt, l.sDate,   l.sType, l.sName,
                                      l.sAmount,  l.sStatus, l.sDescription, balances[i]};
        for (int c = 0; c < 8; ++c) SetCell(row, c, cells[c]);
    }
    FinishGrid();
}
