#include "widgets/CommandTable.h"

#include "widgets/CommandGuards.h"

#include "platform/ui/CommandPolicy.h"

#include <algorithm>
#include <iterator>

namespace {

using R = MenuRule;

constexpr uint8_t kSetup = kSetupAccessLevel;
constexpr int L = kWindowLauncher;

// window, id, rule, level, built, whole database
const std::vector<stMenuCommand> kListed = {
    // The launcher's rows live with their handlers (SetWindowRows).

    // The raw database view: what writes the file's bytes needs the setup level.
    {kWindowDatabaseView, 33301, R::Always, 0, true},
    {kWindowDatabaseView, 33302, R::Level, kSetup, true},
    {kWindowDatabaseView, 33303, R::Level, kSetup, true},
    {kWindowDatabaseView, 33304, R::Level, kSetup, true},
    {kWindowDatabaseView, 33305, R::Level, kSetup, true},
    {kWindowDatabaseView, 33306, R::Level, 10, true},
    {kWindowDatabaseView, 33307, R::Level, kSetup, true},
    {kWindowDatabaseView, 33308, R::Level, kSetup, true},
    {kWindowDatabaseView, 33309, R::Always, 0, true},
    {kWindowDatabaseView, 57670, R::Always, 0, true},
    // The student view.
    {kWindowStudentView, 30036, R::Always, 0, true}, {kWindowStudentView, 30095, R::Always, 0, true},
    {kWindowStudentView, 30046, R::Always, 0, true}, {kWindowStudentView, 30049, R::Always, 0, true},
    {kWindowStudentView, 30045, R::Always, 0, true}, {kWindowStudentView, 30047, R::Always, 0, true},
    {kWindowStudentView, 30048, R::Level, 7, true},  {kWindowStudentView, 32852, R::Level, 5, true},
    {kWindowStudentView, 30057, R::Always, 0, true}, {kWindowStudentView, 32887, R::Level, 7, true},
    {kWindowStudentView, 30091, R::Level, 7, true},  {kWindowStudentView, 30093, R::Level, 7, true},
    {kWindowStudentView, 32851, R::Level, 7, true},  {kWindowStudentView, 32858, R::Level, 7, true},
    {kWindowStudentView, 32854, R::Level, 7, true},  {kWindowStudentView, 32856, R::Level, 7, true},
    {kWindowStudentView, 32861, R::Level, 7, true},  {kWindowStudentView, 32853, R::Level, 7, true},
    {kWindowStudentView, 30056, R::Level, 7, true},  {kWindowStudentView, 30066, R::Level, 7, true},
    {kWindowStudentView, 30042, R::Always, 0, true}, {kWindowStudentView, 30043, R::Always, 0, true},
    {kWindowStudentView, 57670, R::Always, 0, true},
    // The teacher view.
    {kWindowTeacherView, 30036, R::Always, 0, true}, {kWindowTeacherView, 30095, R::Always, 0, true},
    {kWindowTeacherView, 30046, R::Always, 0, true}, {kWindowTeacherView, 30049, R::Always, 0, true},
    {kWindowTeacherView, 30045, R::Always, 0, true}, {kWindowTeacherView, 30047, R::Always, 0, true},
    {kWindowTeacherView, 30048, R::Level, 7, true},  {kWindowTeacherView, 30057, R::Always, 0, true},
    {kWindowTeacherView, 32853, R::Level, 7, true},  {kWindowTeacherView, 30056, R::Level, 7, true},
    {kWindowTeacherView, 30066, R::Level, 7, true},  {kWindowTeacherView, 30042, R::Always, 0, true},
    {kWindowTeacherView, 30043, R::Always, 0, true}, {kWindowTeacherView, 57670, R::Always, 0, true},
    // The mail-list view.
    {kWindowMaillistView, 30111, R::Always, 0, true}, {kWindowMaillistView, 30107, R::Level, 5, true},
    {kWindowMaillistView, 30108, R::Level, 5, true},  {kWindowMaillistView, 30114, R::Level, 5, true},
    {kWindowMaillistView, 32847, R::Always, 0, true}, {kWindowMaillistView, 32848, R::Always, 0, true},
    {kWindowMaillistView, 30059, R::Level, 5, true},  {kWindowMaillistView, 30064, R::Level, 5, true},
    {kWindowMaillistView, 30109, R::Level, 5, true},  {kWindowMaillistView, 30110, R::Level, 5, true},
    {kWindowMaillistView, 30039, R::Level, 5, true},  {kWindowMaillistView, 30112, R::Always, 0, true},
    // The payment view.
    {kWindowPaymentView, 30036, R::Always, 0, true}, {kWindowPaymentView, 30046, R::Always, 0, true},
    {kWindowPaymentView, 30049, R::Always, 0, true}, {kWindowPaymentView, 30042, R::Always, 0, true},
    {kWindowPaymentView, 32915, R::Always, 0, true}, {kWindowPaymentView, 30045, R::Always, 0, true},
    {kWindowPaymentView, 32849, R::Always, 0, true}, {kWindowPaymentView, 32912, R::Always, 0, true},
    {kWindowPaymentView, 30047, R::Always, 0, true}, {kWindowPaymentView, 32863, R::Level, 8, true},
    {kWindowPaymentView, 30048, R::Always, 0, true}, {kWindowPaymentView, 30066, R::Level, 7, true},
    {kWindowPaymentView, 30056, R::Always, 0, true}, {kWindowPaymentView, 57670, R::Always, 0, true},
    // The purchase view.
    {kWindowPurchaseView, 30036, R::Always, 0, true}, {kWindowPurchaseView, 30046, R::Always, 0, true},
    {kWindowPurchaseView, 30049, R::Always, 0, true}, {kWindowPurchaseView, 30045, R::Always, 0, true},
    {kWindowPurchaseView, 32874, R::Always, 0, true}, {kWindowPurchaseView, 30047, R::Always, 0, true},
    {kWindowPurchaseView, 30048, R::Always, 0, true}, {kWindowPurchaseView, 32871, R::Always, 0, true},
    {kWindowPurchaseView, 32882, R::Always, 0, true}, {kWindowPurchaseView, 32872, R::Always, 0, true},
    {kWindowPurchaseView, 32864, R::Always, 0, true}, {kWindowPurchaseView, 30066, R::Level, 7, true},
    {kWindowPurchaseView, 32917, R::Always, 0, true}, {kWindowPurchaseView, 32918, R::Always, 0, true},
    {kWindowPurchaseView, 32919, R::Always, 0, true}, {kWindowPurchaseView, 30056, R::Always, 0, true},
    {kWindowPurchaseView, 57670, R::Always, 0, true},
    // The schedule-item view.
    {kWindowScheduleView, 30036, R::Always, 0, true}, {kWindowScheduleView, 30046, R::Always, 0, true},
    {kWindowScheduleView, 30049, R::Always, 0, true}, {kWindowScheduleView, 32900, R::Always, 0, true},
    {kWindowScheduleView, 32901, R::Always, 0, true}, {kWindowScheduleView, 32902, R::Always, 0, true},
    {kWindowScheduleView, 32903, R::Always, 0, true}, {kWindowScheduleView, 32904, R::Always, 0, true},
    {kWindowScheduleView, 32905, R::Always, 0, true}, {kWindowScheduleView, 32906, R::Always, 0, true},
    {kWindowScheduleView, 32907, R::Always, 0, true}, {kWindowScheduleView, 30045, R::Always, 0, true},
    {kWindowScheduleView, 32913, R::Always, 0, true}, {kWindowScheduleView, 30047, R::Always, 0, true},
    {kWindowScheduleView, 30048, R::Always, 0, true}, {kWindowScheduleView, 30066, R::Level, 7, true},
    {kWindowScheduleView, 30056, R::Always, 0, true}, {kWindowScheduleView, 57670, R::Always, 0, true},
    // The interview view.
    {kWindowInterviewView, 30036, R::Always, 0, true}, {kWindowInterviewView, 30046, R::Always, 0, true},
    {kWindowInterviewView, 30049, R::Always, 0, true}, {kWindowInterviewView, 30045, R::Always, 0, true},
    {kWindowInterviewView, 30047, R::Always, 0, true}, {kWindowInterviewView, 30048, R::Always, 0, true},
    {kWindowInterviewView, 30066, R::Level, 7, true},  {kWindowInterviewView, 30056, R::Always, 0, true},
    {kWindowInterviewView, 57670, R::Always, 0, true},
    // The user list: the users, and the list of computers that may speak to a desk, are the
    // master user's.
    {kWindowUserList, 1044, R::Level, 10, true}, {kWindowUserList, 1050, R::Level, 10, true},
    {kWindowUserList, 1056, R::Level, 10, true}, {kWindowUserList, 2061, R::Level, 10, true},
    {kWindowUserList, 2062, R::Level, 10, true},

    // The weekly schedule grid and its classes form; the drag, the click, the double click and the
    // right button are rows of their own.
    {kWindowScheduleGrid, 30055, R::Always, 0, true}, {kWindowScheduleGrid, 30061, R::Always, 0, true},
    {kWindowScheduleGrid, 30062, R::Always, 0, true}, {kWindowScheduleGrid, 32850, R::Always, 0, true},
    {kWindowScheduleGrid, 30056, R::Always, 0, true}, {kWindowScheduleGrid, 57670, R::Always, 0, true},
    {kWindowScheduleGrid, kCmdGridEntryDrag, R::Always, 0, true, false, kRoadMouse},
    {kWindowScheduleGrid, kCmdGridCellClick, R::Always, 0, true, false, kRoadMouse},
    {kWindowScheduleGrid, kCmdGridEntryOpen, R::Always, 0, true, false, kRoadMouse},
    {kWindowScheduleGrid, kCmdGridCellDialog, R::Always, 0, true, false, kRoadMouse},
    {kWindowClassesGrid, 30055, R::Always, 0, true}, {kWindowClassesGrid, 30061, R::Always, 0, true},
    {kWindowClassesGrid, 30062, R::Always, 0, true}, {kWindowClassesGrid, 32850, R::Always, 0, true},
    {kWindowClassesGrid, 30056, R::Always, 0, true}, {kWindowClassesGrid, 32923, R::Always, 0, true},
    {kWindowClassesGrid, 57670, R::Always, 0, true},
    // The room grid.
    {kWindowRoomGrid, 30055, R::Always, 0, true}, {kWindowRoomGrid, 30061, R::Always, 0, true},
    {kWindowRoomGrid, 30062, R::Always, 0, true}, {kWindowRoomGrid, 32850, R::Always, 0, true},
    {kWindowRoomGrid, 30056, R::Always, 0, true}, {kWindowRoomGrid, 57670, R::Always, 0, true},
    // The teacher grid: a click on a cell offers what to add or open there.
    {kWindowTeacherGrid, 30055, R::Always, 0, true}, {kWindowTeacherGrid, 30077, R::Always, 0, true},
    {kWindowTeacherGrid, 30078, R::Always, 0, true}, {kWindowTeacherGrid, 32850, R::Always, 0, true},
    {kWindowTeacherGrid, 30056, R::Always, 0, true}, {kWindowTeacherGrid, 57670, R::Always, 0, true},
    {kWindowTeacherGrid, kCmdGridCellClick, R::Always, 0, true, false, kRoadMouse},
    // The teacher activity grid.
    {kWindowTeacherActivityGrid, 30055, R::Always, 0, true}, {kWindowTeacherActivityGrid, 30061, R::Always, 0, true},
    {kWindowTeacherActivityGrid, 30062, R::Always, 0, true}, {kWindowTeacherActivityGrid, 32850, R::Always, 0, true},
    {kWindowTeacherActivityGrid, 30056, R::Always, 0, true},
    // The IIF file's grid: the right button edits a cell, Save writes the file.
    {kWindowIifGrid, 30055, R::Always, 0, true}, {kWindowIifGrid, 32775, R::Always, 0, true},
    {kWindowIifGrid, 32776, R::Always, 0, true}, {kWindowIifGrid, 32777, R::Always, 0, true},
    {kWindowIifGrid, 32932, R::Always, 0, true}, {kWindowIifGrid, 30056, R::Always, 0, true},
    {kWindowIifGrid, 57670, R::Always, 0, true},
    {kWindowIifGrid, kCmdGridCellDialog, R::Always, 0, true, false, kRoadMouse},
    // The report frame and its menu while lines are marked (the font items follow below).
    {kWindowReportFrame, 30005, R::Always, 0, true}, {kWindowReportFrame, 30004, R::Always, 0, true},
    {kWindowReportFrame, 30023, R::Always, 0, true}, {kWindowReportFrame, 30019, R::Always, 0, true},
    {kWindowReportFrame, 30006, R::Always, 0, true}, {kWindowReportFrame, 30025, R::Always, 0, true},
    {kWindowReportFrame, 30051, R::Always, 0, true},
    {kWindowReportMarked, 30022, R::Always, 0, true}, {kWindowReportMarked, 30024, R::Always, 0, true},
    {kWindowReportMarked, 1331, R::Always, 0, true},
    // The HTML and help windows.
    {kWindowHtml, 30055, R::Always, 0, true}, {kWindowHtml, 32773, R::Always, 0, true},
    // The rich-text viewer.
    {kWindowRichTextViewer, 900, R::Always, 0, true}, {kWindowRichTextViewer, 901, R::Always, 0, true},
    {kWindowRichTextViewer, 902, R::Always, 0, true}, {kWindowRichTextViewer, 903, R::Always, 0, true},
    {kWindowRichTextViewer, 904, R::Always, 0, true}, {kWindowRichTextViewer, 905, R::Always, 0, true},
    {kWindowRichTextViewer, 906, R::Always, 0, true}, {kWindowRichTextViewer, 907, R::Always, 0, true},
    {kWindowRichTextViewer, 908, R::Always, 0, true}, {kWindowRichTextViewer, 909, R::Always, 0, true},
    {kWindowRichTextViewer, 910, R::Always, 0, true}, {kWindowRichTextViewer, 911, R::Always, 0, true},
    {kWindowRichTextViewer, 912, R::Always, 0, true}, {kWindowRichTextViewer, 913, R::Always, 0, true},
    {kWindowRichTextViewer, 914, R::Always, 0, true}, {kWindowRichTextViewer, 915, R::Always, 0, true},
    {kWindowRichTextViewer, 916, R::Always, 0, true}, {kWindowRichTextViewer, 917, R::Always, 0, true},
    {kWindowRichTextViewer, 918, R::Always, 0, true}, {kWindowRichTextViewer, 919, R::Always, 0, true},
    {kWindowRichTextViewer, 920, R::Always, 0, true}, {kWindowRichTextViewer, 921, R::Always, 0, true},
    {kWindowRichTextViewer, 32876, R::Always, 0, true},
};

// The report grids share one menu of their own each.
constexpr int kReportGrids[] = {kWindowFinanceGrid,    kWindowAdvertisingGrid,  kWindowStatisticsGrid,
                                kWindowEnrollmentGrid, kWindowActivityHourGrid, kWindowDailyBalanceGrid};

// The list views live in the main frame: its Ctrl keys reach them, and their F4, F5, Ctrl+B and
// Ctrl+R run the launcher's commands through the frame, at the launcher's levels.
constexpr int kMainFrameViews[] = {kWindowDatabaseView,  kWindowStudentView, kWindowTeacherView,
                                   kWindowMaillistView,  kWindowPaymentView, kWindowPurchaseView,
                                   kWindowScheduleView,  kWindowInterviewView};

std::vector<stMenuCommand> BuildTable()
{
    std::vector<stMenuCommand> table = kListed;
    // The drag of a list view's header separators stores the shared column stops of its format:
    // the level that saves a format.
    for (int view : kMainFrameViews)
        table.push_back({view, kCmdHeaderColumnDrag, R::Level, 9, true, false, kRoadMouse});
    // A list view's Edit runs from Return, a double click and the right button too; its Delete
    // from the Delete key.
    for (stMenuCommand& c : table) {
        if (c.window == L || c.window == kWindowMaillistView) continue;
        if (c.id == 30047) c.roads = kRoadMenu | kRoadKey | kRoadMouse;
        if (c.id == 30048) c.roads = kRoadMenu | kRoadKey;
    }
    for (int grid : kReportGrids) {
        for (int id : {30055, 30061, 30062, 32850, 30056})
            table.push_back({grid, id, R::Always, 0, true});
        if (grid == kWindowDailyBalanceGrid) table.push_back({grid, 57670, R::Always, 0, true});
    }
    // One font item per format code the report uses.
    for (int id = 540; id <= 540 + 64; ++id) table.push_back({kWindowReportFrame, id, R::Always, 0, true});
    for (int window : {int(L), kMainFrameViews[0], kMainFrameViews[1], kMainFrameViews[2], kMainFrameViews[3],
                       kMainFrameViews[4], kMainFrameViews[5], kMainFrameViews[6], kMainFrameViews[7]})
        for (int vk : {0x71, 0x72, 0x73, 0x74, int('B'), int('R')})
            table.push_back({window, kCtrlKeyFirst + vk, R::Always, 0, true, false, kRoadKey});
    return table;
}

// The launcher's commands that the list views' keys run through the frame: its purchase and
// payment lists (buttons F4, F5), backup and refresh.
constexpr int kLauncherKeyCommands[] = {183, 184, 30000, 30003};

std::vector<stMenuCommand>& ProgramTable()
{
    static std::vector<stMenuCommand> table = BuildTable();
    return table;
}
const std::vector<stMenuCommand>* g_pTable = &ProgramTable();

// The window layer asks the table.
class CCommandTablePolicy : public ui::CommandPolicy {
public:
    bool Lists(int menuId, int id) const override { return WindowListsCommand(menuId, id); }
    bool Holds(int menuId, int id) const override
    {
        const stMenuCommand* command = FindCommand(menuId, id);
        return command != nullptr && CommandLevelHolds(*command);
    }
    bool MayRun(int menuId, int id) const override { return CheckCommandAccess(menuId, id) == 1; }
};

}  // namespace

const std::vector<stMenuCommand>& CommandTable() { return *g_pTable; }

void SetWindowRows(int window, const std::vector<stMenuCommand>& rows)
{
    std::vector<stMenuCommand>& table = ProgramTable();
    const auto isLauncherKey = [](const stMenuCommand& c) {
        if (c.window == L || c.roads != kRoadKey) return false;
        return std::find(std::begin(kLauncherKeyCommands), std::end(kLauncherKeyCommands), c.id) !=
               std::end(kLauncherKeyCommands);
    };
    // The frame's Ctrl-key rows stay: they are the key map, not the window's commands.
    const auto isCtrlKey = [](const stMenuCommand& c) { return c.id >= kCtrlKeyFirst && c.id < kCtrlKeyFirst + 0x100; };
    std::erase_if(table, [&](const stMenuCommand& c) {
        return (c.window == window && !isCtrlKey(c)) || (window == L && isLauncherKey(c));
    });
    for (stMenuCommand row : rows) {
        row.window = window;
        table.push_back(row);
    }
    if (window != L) return;
    // A list view's key runs the launcher's row through the frame, by the launcher's rule.
    for (int view : kMainFrameViews)
        for (int id : kLauncherKeyCommands)
            for (const stMenuCommand& c : rows)
                if (c.id == id) {
                    stMenuCommand copy = c;
                    copy.window = view;
                    copy.roads = kRoadKey;
                    copy.handler = nullptr;
                    table.push_back(copy);
                }
}

CScopedCommandTable::CScopedCommandTable(std::vector<stMenuCommand> table)
    : table_(std::move(table)), previous_(g_pTable)
{
    g_pTable = &table_;
}

CScopedCommandTable::~CScopedCommandTable() { g_pTable = previous_; }

const stMenuCommand* FindCommand(int window, int id)
{
    for (const stMenuCommand& c : *g_pTable)
        if (c.window == window && c.id == id) return &c;
    return nullptr;
}

bool WindowListsCommand(int window, int id) { return FindCommand(window, id) != nullptr; }

bool CommandLevelHolds(const stMenuCommand& command)
{
    if (!command.built) return false;
    switch (command.rule) {
    case MenuRule::Level:
    case MenuRule::LevelSingle:
        return DatabaseOpen != 0 && UserAccessLevel >= command.level;
    case MenuRule::Replace:
        return DatabaseOpen != 1 || UserAccessLevel >= command.level;
    default:
        return true;
    }
}

int CheckCommandAccess(int window, int id)
{
    const stMenuCommand* command = FindCommand(window, id);
    if (command == nullptr || !command->built) return 0;
    switch (command->rule) {
    case MenuRule::Level:
    case MenuRule::LevelSingle:
        return CheckDatabaseAccess(command->level);
    case MenuRule::Replace:
        return DatabaseOpen != 1 || CheckDatabaseAccess(command->level) == 1 ? 1 : 0;
    default:
        return 1;
    }
}

uint8_t MoneyDeleteLevel()
{
    const stMenuCommand* deleteStudent = FindCommand(kWindowStudentView, 30048);
    return deleteStudent != nullptr ? deleteStudent->level : kSetupAccessLevel;
}

void InstallCommandTablePolicy()
{
    static const CCommandTablePolicy policy;
    ui::SetCommandPolicy(&policy);
}
