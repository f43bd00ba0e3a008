/*
 * Builds the weekly schedule grid and handles its menus and mouse. The constructor registers both
 * window menus, picks the current week and calls BuildGrid, which refills the cells, days, times
 * and entries through FillGrid. The menu rows move the week and rebuild. A press and release on
 * the same cell starts kClickTimer, and its expiry opens ClickCell's add or take-and-pay menu
 * unless a double click cancels it first. A release on another cell drops the grabbed entry there.
 * The grid's hit row and column run two ahead of the day/time indices that m_aDays, m_aTimes and
 * the entries use.
 */
#include "views/ScheduleGrid.h"
#include "widgets/CommandTable.h"
#include "views/WindowMenus.h"

#include <cmath>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "reports/WeeklyClassesPage.h"
#include "views/GridCommands.h"

using ui::Item;

namespace {

constexpr int kMenuSchedule = 107;
constexpr int kMenuClasses = 122;
using namespace grid_commands;
constexpr uint32_t kScheduleGridHelpTopic = 131179;

// Choices of the click menu; entries follow from kFirstEntryChoice.
constexpr uint32_t kScheduleGridAddNonPriceList = 1;
constexpr uint32_t kScheduleGridAddPriceList = 2;
constexpr uint32_t kFirstEntryChoice = 100;

}  // namespace

// Runs on every construction, but the templates are function statics, so only the registration
// calls repeat.
void RegisterScheduleGridMenus()
{
    static const ui::MenuTemplate schedule = {kMenuSchedule, {
        Item(kCmdExit, "e&Xit"), Item(kCmdNext, "&Next"), Item(kCmdPrevious, "p&Revious"),
        Item(kCmdCurrent, "&Current"), Item(kCmdPrint, "&Print"), Item(kCmdHelp, "&Help"),
    }};
    static const ui::MenuTemplate classes = {kMenuClasses, {
        Item(kCmdExit, "e&Xit"), Item(kCmdNext, "&Next"), Item(kCmdPrevious, "p&Revious"),
        Item(kCmdCurrent, "&Current"), Item(kCmdPrint, "&Print"), Item(kCmdWebPage, "&Web page create"),
        Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(schedule, "CScheduleGrid");
    ui::RegisterMenu(classes, "CScheduleGrid");
    // The classes form has neither the drag nor the cells' mouse roads, nor is its web page
    // the weekly schedule's.
    std::vector<stMenuCommand> scheduleRows, classesRows;
    // One pass splits a single command table. The schedule window gets every row except the web
    // page. The classes window gets every row whose roads lack the kRoadMouse bit.
    for (const stMenuCommand& row : CScheduleGrid::CommandRows()) {
        if (row.id != kCmdWebPage) scheduleRows.push_back(row);
        if ((row.roads & kRoadMouse) == 0) classesRows.push_back(row);
    }
    SetWindowRows(kMenuSchedule, scheduleRows);
    SetWindowRows(kMenuClasses, classesRows);
}

CScheduleGrid::CScheduleGrid(ui::Window* parent, CDatabase* database, int32_t mode)
    : CStudioGrid(parent, database, &CDatabase::m_pScheduleGrid, "CScheduleGrid::OnUpdateGridMsg()\n"), m_nMode(mode)
{
    RegisterScheduleGridMenus();
    CurrentWeek();
    // Mode -2 takes the classes menu. Every other mode, whether everyone or a person's code, takes
    // the schedule menu.
    CreateGridFrame("Weekly schedule", mode == -2 ? kMenuClasses : kMenuSchedule, parent);
    BuildGrid();
}

CScheduleGrid::~CScheduleGrid() = default;

void CScheduleGrid::CurrentWeek()
{
    // Without a database the week starts from weekday 1.
    const int weekday = m_pDB ? m_pDB->m_Parameters.GetInt(param::kStartDayOfWeek) : 1;
    GetWeekStart(m_dWeekStart, m_dWeekEnd, weekday, 7);
}

void CScheduleGrid::FillGrid()
{
    const stParameters& p = m_pDB->m_Parameters;
    // The parameter bytes are scaled by ten, so a stored 9 gives a font size of 90.
    m_nTitleFontSize = p.GetByte(param::kScheduleHeaderFont) * 10;
    m_nCellFontSize = p.GetByte(param::kScheduleCellFont) * 10;
    m_strTitle = "Weekly Schedule";
    {
        // The wait cursor lives only for the database build and is restored before the layout
        // flags are set.
        host::WaitCursor wait;
        m_pDB->MakeScheduleGrid(m_nMode, m_dWeekStart, m_dWeekEnd, m_Cells, m_aDays, m_aTimes, m_aEntries,
                                p.GetUInt(param::kLabelColour), p.GetUInt(param::kCellColour), 0);
    }
    m_bLandscape = 1;
    m_bRepeatLabelRow = 1;
    m_bRepeatLabelColumn = 1;
}

std::vector<stMenuCommand> CScheduleGrid::CommandRows()
{
    using R = MenuRule;
    using G = CScheduleGrid;
    return {
        {0, kCmdExit, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 // The entries are cleared before the window is destroyed, so nothing keeps
                 // pointing into them.
                 g->m_aEntries.clear();
                 g->DestroyWindow();
             }
         }},
        {0, kCmdNext, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 // DATE counts days, so a week is 7.0. For example, a start of 45000.0 becomes
                 // 45007.0, and the end is recomputed from it as 45014.0 rather than stepped
                 // separately.
                 g->m_dWeekStart += 7.0;
                 g->m_dWeekEnd = g->m_dWeekStart + 7.0;
                 g->BuildGrid();
             }
         }},
        {0, kCmdPrevious, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 // Mirrors Next: the start moves back 7 days and the end is set 7 days after the
                 // new start.
                 g->m_dWeekStart -= 7.0;
                 g->m_dWeekEnd = g->m_dWeekStart + 7.0;
                 g->BuildGrid();
             }
         }},
        {0, kCmdCurrent, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->CurrentWeek();
                 g->BuildGrid();
             }
         }},
        {0, kCmdPrint, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::PrintCurrentGrid>},
        {0, kCmdHelp, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->CallHelp(kScheduleGridHelpTopic);
             }
         }},
        // The classes form's own: its week as a web page.
        {0, kCmdWebPage, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 // The row is left out of the schedule menu, and this guard also refuses it
                 // outside the classes mode.
                 if (g->m_nMode != -2) return;
                 // Called before the cells are read for the page.
                 g->BeforeGridUse();
                 SaveWeeklyClassesPage("Weekly schedule", g->m_Cells);
             }
         }},
        // The mouse roads: the drag, the click, the double click and the right button.
        {0, kCmdGridEntryDrag, R::Always, 0, true, false, kRoadMouse, nullptr},
        {0, kCmdGridCellClick, R::Always, 0, true, false, kRoadMouse, nullptr},
        {0, kCmdGridEntryOpen, R::Always, 0, true, false, kRoadMouse, nullptr},
        {0, kCmdGridCellDialog, R::Always, 0, true, false, kRoadMouse, nullptr},
    };
}

// ---- Cells ------------------------------------------------------------------------------------

bool CScheduleGrid::IsDayTimeCell(int row, int column) const
{
    // The negatives are tested first, so the size_t casts that follow cannot wrap a negative index
    // into a huge one.
    return row >= 0 && column >= 0 && static_cast<size_t>(row) < m_aTimes.size() &&
           static_cast<size_t>(column) < m_aDays.size();
}

DATE CScheduleGrid::CellMoment(int row, int column) const
{
    // The day column keeps only its whole-day part, and the time row keeps only its fraction of a
    // day.
    const DATE day = std::floor(m_aDays[static_cast<size_t>(column)]);
    const DATE time = m_aTimes[static_cast<size_t>(row)];
    // Rounding to whole minutes absorbs floating error. For example, a time of 0.5625 gives 810
    // minutes (13:30), where truncating a slightly low product could give 809.
    const int minutes = static_cast<int>(std::lround((time - std::floor(time)) * 1440.0));
    return AddToDate(day, 0, 0, minutes, 0);
}

// ---- The mouse --------------------------------------------------------------------------------

void CScheduleGrid::OnGridLButtonDown(int x, int y)
{
    // The classes mode has no editing, so it never starts a drag.
    if (m_nMode == -2) return;
    BeforeGridUse();
    GridView().SetCursorShape(ui::CursorShape::SizeAll);
    m_bDragMode = 1;
    CellFromPoint(0, x, y);
    m_nDragStartColumn = m_nHitColumn;
    m_nDragStartRow = m_nHitRow;
    m_nDragStartLine = m_nHitLine;
    // Reset first, so a press on an empty cell cannot leave an earlier grab behind for the drop.
    m_pDragEntry.reset();
    const stDataToken* grabbed = EntryAt(m_nDragStartRow - 2, m_nDragStartColumn - 2, m_nDragStartLine);
    // The grabbed entry is stored as its own stShownEntry, so it does not depend on m_aEntries,
    // which a rebuild replaces.
    if (grabbed != nullptr && m_pDB) m_pDragEntry = std::make_unique<stShownEntry>(m_pDB->TakeShownEntry(*grabbed));
}

const stDataToken* CScheduleGrid::EntryAt(int row, int column, int line) const
{
    int order = 0;
    for (const stDataToken& e : m_aEntries) {
        if (e.column != column || e.row != row) continue;
        if (order++ == line) return &e;
    }
    return nullptr;
}

void CScheduleGrid::OnGridLButtonUp(int x, int y)
{
    if (m_nMode == -2) return;
    const bool dragging = m_bDragMode == 1;
    // Drag mode and the cursor are reset before any early return, so they never stay stuck after a
    // release.
    m_bDragMode = 0;
    GridView().SetCursorShape(ui::CursorShape::Arrow);
    if (!dragging) return;  // the press was not ours (a dialog closed over the grid)
    BeforeGridUse();
    CellFromPoint(0, x, y);
    if (m_nHitColumn == m_nDragStartColumn && m_nHitRow == m_nDragStartRow) {
        // The menu waits: a second click within the double-click time opens the lesson instead.
        m_nClickRow = m_nHitRow - 2;
        // The click cell is stored in day/time indices, two less than the hit cell.
        m_nClickColumn = m_nHitColumn - 2;
        // The menu is deferred by one double-click time. OnGridLButtonDblClk kills this timer if
        // the second click arrives.
        SetTimer(kClickTimer, static_cast<uint32_t>(ui::DoubleClickTime()));
    } else {
        Drop(m_nHitRow - 2, m_nHitColumn - 2);
    }
    if (IsCreated()) GridView().SetFocus();
}

void CScheduleGrid::OnTimer(uint32_t id)
{
    // Timers other than the click timer go to the base grid.
    if (id != kClickTimer) {
        CStudioGrid::OnTimer(id);
        return;
    }
    // Killed at once, so the timer fires a single time.
    KillTimer(kClickTimer);
    const int row = m_nClickRow;
    const int column = m_nClickColumn;
    // The pending cell is cleared before ClickCell runs its modal menu, so a later timer or double
    // click finds nothing pending.
    m_nClickRow = m_nClickColumn = -1;
    // A row of -1 means the click was already taken by a double click.
    if (row < 0) return;
    ClickCell(row, column);
    if (IsCreated()) GridView().SetFocus();
}

void CScheduleGrid::OnGridLButtonDblClk(int x, int y)
{
    if (m_nMode == -2) return;
    // Cancels the waiting single-click menu, so a double click opens only one thing.
    KillTimer(kClickTimer);
    m_nClickRow = m_nClickColumn = -1;
    BeforeGridUse();
    CellFromPoint(0, x, y);
    const int row = m_nHitRow - 2;
    const int column = m_nHitColumn - 2;
    if (!IsDayTimeCell(row, column) || !m_pDB) return;
    const stDataToken* entry = EntryAt(row, column, m_nHitLine);
    if (entry != nullptr) {
        // The grid is rebuilt only when the edit reports 1 and the window still exists after the
        // dialog.
        if (RoadRuns(kCmdGridEntryOpen) && m_pDB->EditScheduleEntry(entry) == 1 && IsCreated()) BuildGrid();
    } else {
        ClickCell(row, column);
    }
    if (IsCreated()) GridView().SetFocus();
}

void CScheduleGrid::Drop(int row, int column)
{
    if (!RoadRuns(kCmdGridEntryDrag)) return;
    if (!IsDayTimeCell(row, column)) {
        GetResponse("Can't drop outside of grid.", MB_OK);
        return;
    }
    // The entry grabbed at the press, whatever the grid holds now.
    const std::unique_ptr<stShownEntry> grabbed = std::move(m_pDragEntry);
    if (!grabbed || !m_pDB) {
        GetResponse("Selected item not found", MB_OK);
        return;
    }
    // The target cell's moment comes from CellMoment, and a result of 1 rebuilds the grid.
    if (m_pDB->RescheduleEntry(*grabbed, CellMoment(row, column)) == 1) BuildGrid();
}

void CScheduleGrid::ClickCell(int row, int column)
{
    if (!IsDayTimeCell(row, column) || !m_pDB || !RoadRuns(kCmdGridCellClick)) return;
    const DATE when = CellMoment(row, column);
    // Choices 1 and 2 add an entry. Choice kFirstEntryChoice + i takes and pays for offered[i].
    CDialogMenu menu(m_pDB, "Add", 'S', 'N', -1, 0, "", this);
    menu.AddItem(kScheduleGridAddNonPriceList, "Add schedulable non-pricelist event");
    menu.AddItem(kScheduleGridAddPriceList, "Add schedulable pricelist event (e.g. standing lesson)");
    // What each entry offered names is taken now: the grid may be rebuilt while the menu is open.
    struct stOffer {
        char type;
        uint32_t priceList;
        uint32_t student;
    };
    std::vector<stOffer> offered;
    for (const stDataToken& e : m_aEntries) {
        // Only entries of type 's' and '$' in this cell are offered.
        if (e.column != column || e.row != row || (e.type != 's' && e.type != '$')) continue;
        std::string kindText, shortText, longText;
        m_pDB->MakeScheduleText(&e, kindText, shortText, longText, 1);
        menu.AddItem(kFirstEntryChoice + static_cast<uint32_t>(offered.size()),
                     Format("Take and pay for %s (%s)", shortText.c_str(), kindText.c_str()));
        if (e.type == 's') {
            // An 's' entry carries its own price list code and student. A '$' entry has no student
            // yet (NO_CODE), and one is chosen after the menu.
            const auto* record = static_cast<const CScheduleRecord*>(e.record);
            offered.push_back({'s', record->m_nPriceListCode, record->m_nStudent});
        } else {
            offered.push_back({'$', static_cast<const CPriceListItem*>(e.record)->m_nCode, NO_CODE});
        }
    }
    // Any choice that matches no branch, such as a cancel, leaves result at 0, and the grid stays
    // as it is.
    const int choice = static_cast<int>(menu.DoModal());
    CDatabase* db = m_pDB;
    int result = 0;
    if (choice == static_cast<int>(kScheduleGridAddNonPriceList) || choice == static_cast<int>(kScheduleGridAddPriceList)) {
        CScheduleRecord item;
        // The new schedule record's kind follows the chosen item, and its first date is the
        // clicked cell's moment.
        item.m_cKind = choice == static_cast<int>(kScheduleGridAddNonPriceList) ? 'N' : 'S';
        item.m_dFirstDate = when;
        result = db->AddTableItem(TABLE_SCHEDULE, LOC_NONE, &item, 1, 0, nullptr);
    } else if (choice >= static_cast<int>(kFirstEntryChoice) &&
               static_cast<size_t>(choice) - kFirstEntryChoice < offered.size()) {
        // The bounds test limits the index. With two offers, choice 101 picks offered[1], and 102
        // is ignored.
        const stOffer& e = offered[static_cast<size_t>(choice) - kFirstEntryChoice];
        if (e.type == 's') {
            // The price list item is looked up again before selling, because it may have gone
            // while the menu was open.
            if (db->GetItem(TABLE_PRICELIST, e.priceList) != nullptr) result = db->SellItemNow(e.priceList, e.student, when);
        } else {
            const int32_t person = db->SelectPerson('C', 0, 0, 0);
            // A negative result from SelectPerson means no person was chosen, so nothing is sold.
            if (person >= 0) result = db->SellItemNow(e.priceList, static_cast<uint32_t>(person), when);
        }
    }
    if (result == 1 && IsCreated()) BuildGrid();
}

void CScheduleGrid::OnGridRButtonDown(int x, int y)
{
    if (m_nMode == -2 || !m_pDB) return;
    BeforeGridUse();
    CellFromPoint(0, x, y);
    const int column = m_nHitColumn - 2;
    const int row = m_nHitRow - 2;
    if (!IsDayTimeCell(row, column) || !RoadRuns(kCmdGridCellDialog)) return;
    // The cell dialog is an optional callback on the database. Without it, a right click only
    // rebuilds the grid.
    if (m_pDB->m_fnScheduleCellDialog)
        m_pDB->m_fnScheduleCellDialog(m_aEntries, row, column, m_nMode, m_dWeekStart, m_dWeekEnd, m_Cells, m_aDays,
                                      m_aTimes);
    if (!IsCreated()) return;
    // The grid is rebuilt after the dialog whatever it did, provided the window still exists.
    BuildGrid();
    GridView().SetFocus();
}
