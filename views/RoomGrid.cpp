/*
 * Registers the room grid's menu and command rows, and builds the read-only room schedule. The
 * constructor sets the period through CurrentPeriod, creates the frame and then calls BuildGrid.
 * Next and Previous shift start and end by m_nStep days, and Current resets to today or the week
 * that holds it; each of these rebuilds through BuildGrid. FillGrid takes its fonts and colours
 * from the studio's parameters and has the database fill the cells, columns, times and entries for
 * the mode and period.
 */
#include "views/RoomGrid.h"
#include "widgets/CommandTable.h"
#include "views/WindowMenus.h"

#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"
#include "views/GridCommands.h"

using ui::Item;

namespace {

constexpr int kMenuRooms = 113;
using namespace grid_commands;
constexpr uint32_t kRoomGridHelpTopic = 131185;

}  // namespace

// Runs from every CRoomGrid constructor, so the menu and its rows are set again each time a grid
// opens.
void RegisterRoomGridMenu()
{
    static const ui::MenuTemplate rooms = {kMenuRooms, {
        Item(kCmdExit, "e&Xit"), Item(kCmdNext, "&Next"), Item(kCmdPrevious, "p&Revious"),
        Item(kCmdCurrent, "&Current"), Item(kCmdPrint, "&Print"), Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(rooms, "CRoomGrid");
    SetWindowRows(kMenuRooms, CRoomGrid::CommandRows());
}

// The step is one day for mode 'D' and seven for every other mode, matching the span CurrentPeriod
// sets.
CRoomGrid::CRoomGrid(ui::Window* parent, CDatabase* database, char mode)
    : CStudioGrid(parent, database, &CDatabase::m_pRoomGrid, "CRoomGrid::OnUpdateGridMsg()\n"),
      m_cMode(mode),
      m_nStep(mode == 'D' ? 1 : 7)
{
    RegisterRoomGridMenu();
    // The period must exist before the frame and the grid, since the title and the cells are made
    // from m_dStart and m_dEnd.
    CurrentPeriod();
    CreateGridFrame(mode == 'D' ? "Daily room schedule" : "Weekly room schedule", kMenuRooms, parent);
    BuildGrid();
}

void CRoomGrid::CurrentPeriod()
{
    if (m_cMode == 'D') {
        // Daily mode covers one day: the end is the start plus 1.0, one whole day in DATE units.
        m_dStart = GetToday(0);
        m_dEnd = m_dStart + 1.0;
        return;
    }
    // Without a database the week starts on weekday 1.
    const int weekday = m_pDB ? m_pDB->m_Parameters.GetInt(param::kStartDayOfWeek) : 1;
    GetWeekStart(m_dStart, m_dEnd, weekday, 7);
}

void CRoomGrid::FillGrid()
{
    const stParameters& p = m_pDB->m_Parameters;
    // The stored bytes are scaled by ten, so a stored 9 gives 90, the cell size the report grids
    // also use.
    m_nTitleFontSize = p.GetByte(param::kScheduleHeaderFont) * 10;
    m_nCellFontSize = p.GetByte(param::kScheduleCellFont) * 10;
    m_strTitle = m_cMode == 'D' ? Format("Daily room schedule for %s", FormatDateTime(m_dStart, "%A %B %d, %Y").c_str())
                                : std::string("Weekly room schedule");
    {
        // The wait cursor lasts only for the database fill and ends at the closing brace.
        host::WaitCursor wait;
        m_pDB->MakeScheduleGridText(m_cMode, m_dStart, m_dEnd, m_Cells, m_aColumns, m_aTimes, m_aEntries,
                                    p.GetUInt(param::kLabelColour), p.GetUInt(param::kCellColour));
    }
    m_bLandscape = 1;
    m_bRepeatLabelRow = 1;
    m_bRepeatLabelColumn = 1;
}

std::vector<stMenuCommand> CRoomGrid::CommandRows()
{
    using R = MenuRule;
    using G = CRoomGrid;
    // The period one step on (+1) or back (-1).
    static constexpr auto step = [](ui::Window& w, int direction) {
        G* g = CommandTarget<G>(w);
        if (g == nullptr) return;
        // Start and end move together by m_nStep days and keep their span, one day for a daily
        // grid and seven for a weekly one.
        g->m_dStart += direction * g->m_nStep;
        g->m_dEnd += direction * g->m_nStep;
        g->BuildGrid();
    };
    return {
        {0, kCmdExit, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->m_aEntries.clear();
                 g->DestroyWindow();
             }
         }},
        {0, kCmdNext, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, 1); }},
        {0, kCmdPrevious, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, -1); }},
        {0, kCmdCurrent, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->CurrentPeriod();
                 g->BuildGrid();
             }
         }},
        {0, kCmdPrint, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::PrintCurrentGrid>},
        {0, kCmdHelp, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->CallHelp(kRoomGridHelpTopic);
             }
         }},
    };
}

void CRoomGrid::OnGridLButtonDown(int x, int y)
{
    // The click only locates a cell; nothing here changes a booking.
    BeforeGridUse();
    CellFromPoint(0, x, y);
}
