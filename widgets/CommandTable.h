#pragma once
// Who may run a command: one table of every command of every window (the launcher's main menu,
// each list view's menu, the raw database view, the grids, the report frames, the viewers, the
// user list's buttons), with the rule and the access level that enable it. The menus' enabling,
// the handlers, every key and mouse road and the launcher's buttons read it; a command that a
// window's table does not list does not run. A row names the handler it runs, and the one
// dispatch (DispatchCommand) finds the row, checks its rule and calls it: every road to a command
// (menu, key, button, a caller's OnCommand) ends there. InstallCommandTablePolicy puts it in the
// window layer: every frame with a menu runs only what its window's rows list, by their handlers.

#include "platform/ui/FrameWindow.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <vector>

// How a command is enabled.
enum class MenuRule : char {
    Always,       // no level
    Level,        // user's level at least `level` and a database open
    LevelSingle,  // the level rule, and not while more than one user is logged on
    NoDatabase,   // only while no database is open
    NoOpenFile,   // not while the database object has its file open
    Checked,      // always enabled; checked by its own handler
    Replace,      // with a database open the level rule; without one enabled, and the command logs
                  // on to the file it would replace
};

// The level of the studio's setup (Setup, Configure). Every command that replaces or rewrites the
// whole database, or writes the database file's bytes directly, needs it, from the menu, a key or
// its handler.
inline constexpr uint8_t kSetupAccessLevel = 9;

// The windows of the table, by the menu resource that holds their commands.
enum CommandWindow : int {
    kWindowRichTextViewer = 100,
    kWindowReportMarked = 101,
    kWindowReportFrame = 102,
    kWindowDatabaseView = 103,
    kWindowLauncher = 104,
    kWindowStudentView = 105,
    kWindowTeacherView = 106,
    kWindowScheduleGrid = 107,
    kWindowMaillistView = 108,
    kWindowPaymentView = 109,
    kWindowPurchaseView = 110,
    kWindowScheduleView = 111,
    kWindowInterviewView = 112,
    kWindowRoomGrid = 113,
    kWindowFinanceGrid = 114,
    kWindowTeacherGrid = 115,
    kWindowTeacherActivityGrid = 116,
    kWindowAdvertisingGrid = 117,
    kWindowStatisticsGrid = 118,
    kWindowEnrollmentGrid = 119,
    kWindowActivityHourGrid = 120,
    kWindowDailyBalanceGrid = 121,
    kWindowClassesGrid = 122,
    kWindowHtml = 130,
    kWindowIifGrid = 131,
    kWindowUserList = 220,
};

// What runs a row: its menu item, a key, the mouse, a dialog's button (any of them).
enum CommandRoad : uint8_t {
    kRoadMenu = 1,
    kRoadKey = 2,
    kRoadMouse = 4,
    kRoadButton = 8,
};

// Rows of the mouse and keys that run no menu command of their window.
enum RoadCommand : int {
    // The main frame's Ctrl keys: kCtrlKeyFirst + the key's code.
    kCtrlKeyFirst = 0x7E00,
    // The grids' mouse.
    kCmdGridEntryDrag = 0x7F00,  // an entry dragged to another cell
    kCmdGridCellClick,           // a click on a cell: the menu of what to add or take there
    kCmdGridEntryOpen,           // a double click on an entry: its dialog
    kCmdGridCellDialog,          // the right button: the cell's dialog
    // The list views' mouse: a header separator dragged, stored into the header's format.
    kCmdHeaderColumnDrag = 0x7F10,
};

// What a row runs: given the window the dispatch was handed (the view or frame whose command it
// is, or the frame that shows that view) and the id. Only DispatchCommand calls it.
using CommandHandler = void (*)(ui::Window& window, int id);

// The object of class T a handler acts on, from the window the dispatch was handed: the window
// itself, the active view of a frame, or the frame of a view; null when none is a T.
template <class T>
T* CommandTarget(ui::Window& window)
{
    if (T* self = dynamic_cast<T*>(&window)) return self;
    if (auto* frame = dynamic_cast<ui::FrameWindow*>(&window))
        if (ui::View* view = frame->GetActiveView())
            if (T* active = dynamic_cast<T*>(view)) return active;
    if (dynamic_cast<ui::View*>(&window) != nullptr)
        if (ui::Window* parent = window.GetParent()) return dynamic_cast<T*>(parent);
    return nullptr;
}

// The handler that calls `Method`, a member of T or of its base taking nothing, on the T the
// dispatch was handed (a command of T's window with nothing to choose).
template <class T, auto Method>
void RunOn(ui::Window& window, int)
{
    if (T* target = CommandTarget<T>(window)) (target->*Method)();
}

// One command of one window: the rule that enables it, which every road to it checks again when
// it runs, and the handler the dispatch calls (null: a road the window's own code runs after
// checking the row, such as the grids' mouse, the main frame's keys, a launcher key's copy).
struct stMenuCommand {
    int window;
    int id;
    MenuRule rule;
    uint8_t level;
    bool built;  // false: its command is not built yet and it stays greyed
    // It replaces or rewrites the whole database file (restores, archives, purges, repairs):
    // at least the setup level, and with no database open a log-on to the file first.
    bool wholeDatabase = false;
    uint8_t roads = kRoadMenu;  // CommandRoad bits
    CommandHandler handler = nullptr;
};

// Every command of every window, in table order.
const std::vector<stMenuCommand>& CommandTable();
// Puts a window's rows, which live with their handlers beside the window's class, into the
// program's table in place of any it had (the same rows again change nothing). Each window's
// class does so where it registers its menu, before any window of it loads that menu: the table
// holds the rows of every window that exists, in the program and in every test alike. The list
// views' keys that run launcher commands (F4, F5, Ctrl+B, Ctrl+R) are copies of the launcher's
// rows, made again when the launcher's rows are set and kept when a view's are. The table becomes
// the window layer's command policy (InstallCommandTablePolicy) as the first rows go in.
void SetWindowRows(int window, const std::vector<stMenuCommand>& rows);
// A window's own check of its rules (the launcher's: a single user on line, no database open),
// in place of CheckCommandAccess; given the window the dispatch was handed. True when it may run.
using CommandRuleCheck = bool (*)(ui::Window& window, const stMenuCommand& row);
void SetWindowRuleCheck(int window, CommandRuleCheck check);
// The one dispatch of a command: finds the window's row, checks its rule now (telling the user
// why not) and calls its handler with `target`. True when the window has a row with a handler
// for the id (run or refused); false when it has none (the window's own code may take the id).
bool DispatchCommand(int window, int id, ui::Window& target);
// Puts another table in the program's place while it lives (tests raise a row's level).
class CScopedCommandTable {
public:
    explicit CScopedCommandTable(std::vector<stMenuCommand> table);
    ~CScopedCommandTable();
    CScopedCommandTable(const CScopedCommandTable&) = delete;
    CScopedCommandTable& operator=(const CScopedCommandTable&) = delete;

private:
    std::vector<stMenuCommand> table_;
    const std::vector<stMenuCommand>* previous_;
};
// Whether the window lists the id at all.
bool WindowListsCommand(int window, int id);
// The command of a window, or null for an id the window does not have.
const stMenuCommand* FindCommand(int window, int id);
// Whether the command's level holds now, for its enabling: true for the rules without a level;
// for the level rules a database open and the user's level at least the command's. Unbuilt
// commands never hold. The launcher's own rules (single user, no database) are its own.
bool CommandLevelHolds(const stMenuCommand& command);
// The same check for a command about to run: 0 after telling the user why not ("No database is
// open.", "Access denied to this user."); 1 when it may run. A window's id that the table does not
// list never runs (0, without a message).
int CheckCommandAccess(int window, int id);

// The level that deletes money: a received payment, a refund, a purchase with money received on
// it. It is the level that deletes a student: the student view's Delete row names it, and the
// save road reads it here, whether or not any view was made.
inline constexpr uint8_t kMoneyDeleteLevel = 7;
inline uint8_t MoneyDeleteLevel() { return kMoneyDeleteLevel; }

// Installs the table as the window layer's command policy (see ui::CommandPolicy).
void InstallCommandTablePolicy();
