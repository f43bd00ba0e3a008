#include "widgets/CommandTable.h"

#include "widgets/CommandGuards.h"

#include "platform/ui/CommandPolicy.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace {

using R = MenuRule;

constexpr int L = kWindowLauncher;

// window, id, rule, level, built, whole database
const std::vector<stMenuCommand> kListed = {
    // The launcher's rows, the list views', the grids', the report frames' and the viewers' live
    // with their handlers beside their classes (SetWindowRows).

    // The user list: the users, and the list of computers that may speak to a desk, are the
    // master user's.
    {kWindowUserList, 1044, R::Level, 10, true}, {kWindowUserList, 1050, R::Level, 10, true},
    {kWindowUserList, 1056, R::Level, 10, true}, {kWindowUserList, 2061, R::Level, 10, true},
    {kWindowUserList, 2062, R::Level, 10, true},
};

// The list views live in the main frame: its Ctrl keys reach them, and their F4, F5, Ctrl+B and
// Ctrl+R run the launcher's commands through the frame, at the launcher's levels.
constexpr int kMainFrameViews[] = {kWindowDatabaseView,  kWindowStudentView, kWindowTeacherView,
                                   kWindowMaillistView,  kWindowPaymentView, kWindowPurchaseView,
                                   kWindowScheduleView,  kWindowInterviewView};

// The main frame's key map: the Ctrl keys it passes on to the launcher and the list views.
std::vector<stMenuCommand> BuildTable()
{
    std::vector<stMenuCommand> table = kListed;
    for (int window : {int(L), kMainFrameViews[0], kMainFrameViews[1], kMainFrameViews[2], kMainFrameViews[3],
                       kMainFrameViews[4], kMainFrameViews[5], kMainFrameViews[6], kMainFrameViews[7]})
        for (int vk : {0x71, 0x72, 0x73, 0x74, int('B'), int('R')})
            table.push_back({window, kCtrlKeyFirst + vk, R::Always, 0, true, false, kRoadKey});
    return table;
}

// The launcher's commands that the list views' keys run through the frame: its purchase and
// payment lists (buttons F4, F5), backup and refresh.
constexpr int kLauncherKeyCommands[] = {183, 184, 30000, 30003};

bool IsCtrlKeyRow(const stMenuCommand& c) { return c.id >= kCtrlKeyFirst && c.id < kCtrlKeyFirst + 0x100; }

bool IsLauncherKeyCopy(const stMenuCommand& c)
{
    if (c.window == L || c.roads != kRoadKey || c.handler != nullptr) return false;
    return std::find(std::begin(kLauncherKeyCommands), std::end(kLauncherKeyCommands), c.id) !=
           std::end(kLauncherKeyCommands);
}

bool SameRow(const stMenuCommand& a, const stMenuCommand& b)
{
    return a.window == b.window && a.id == b.id && a.rule == b.rule && a.level == b.level && a.built == b.built &&
           a.wholeDatabase == b.wholeDatabase && a.roads == b.roads && a.handler == b.handler;
}

std::map<int, CommandRuleCheck>& RuleChecks()
{
    static std::map<int, CommandRuleCheck> checks;
    return checks;
}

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
    bool Run(int menuId, int id, ui::Window& target) const override { return DispatchCommand(menuId, id, target); }
};

}  // namespace

const std::vector<stMenuCommand>& CommandTable() { return *g_pTable; }

void SetWindowRows(int window, const std::vector<stMenuCommand>& rows)
{
    // A window whose rows are in the table has its commands dispatched by the table.
    InstallCommandTablePolicy();
    std::vector<stMenuCommand>& table = ProgramTable();
    // The window's rows as they stand (its key map and launcher copies aside): the same rows again
    // leave the table, and every pointer into it, as they are.
    std::vector<stMenuCommand> own;
    for (const stMenuCommand& c : table)
        if (c.window == window && !IsCtrlKeyRow(c) && !IsLauncherKeyCopy(c)) own.push_back(c);
    if (own.size() == rows.size() &&
        std::equal(own.begin(), own.end(), rows.begin(), [&](const stMenuCommand& a, stMenuCommand b) {
            b.window = window;
            return SameRow(a, b);
        }))
        return;
    std::erase_if(table, [&](const stMenuCommand& c) {
        if (IsCtrlKeyRow(c)) return false;
        if (c.window == window) return !IsLauncherKeyCopy(c) || window == L;
        return window == L && IsLauncherKeyCopy(c);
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

void SetWindowRuleCheck(int window, CommandRuleCheck check) { RuleChecks()[window] = check; }

bool DispatchCommand(int window, int id, ui::Window& target)
{
    const stMenuCommand* row = FindCommand(window, id);
    if (row == nullptr || row->handler == nullptr) return false;
    // Copied: a handler may register rows (a window it makes) and move the table.
    const stMenuCommand command = *row;
    const auto check = RuleChecks().find(window);
    const bool may = check != RuleChecks().end() && check->second != nullptr ? check->second(target, command)
                                                                             : CheckCommandAccess(window, id) == 1;
    if (may) command.handler(target, id);
    return true;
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

void InstallCommandTablePolicy()
{
    static const CCommandTablePolicy policy;
    ui::SetCommandPolicy(&policy);
}
