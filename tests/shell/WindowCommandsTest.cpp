// Every menu the window layer registers is a window of the command table, and the layer's
// dispatch runs only what the window's rows list, at the rows' levels: the windows and their
// commands are taken from the layer's registry, not from the table.

#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/MainView.h"
#include "shell/ProgramState.h"
#include "tests/views/ViewsFixture.h"
#include "views/ScrollBase.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"

#include "platform/host/Format.h"
#include "platform/ui/CommandPolicy.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Menu.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A frame with a registered menu that notes every command its handlers are given.
class ProbeFrame : public ui::FrameWindow {
public:
    bool OnCommand(int id, int) override
    {
        ran.push_back(id);
        return true;
    }
    std::vector<int> ran;
};

class WindowCommandsTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        frame_main_ = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame_main_->CreateMainFrame());
        MainFrame = frame_main_.get();
        probe_ = std::make_unique<ProbeFrame>();
        ASSERT_TRUE(probe_->CreateFrame("probe", {0, 0, 400, 300}));
        level_ = UserAccessLevel;
        UserAccessLevel = 9;
    }
    void TearDown() override
    {
        UserAccessLevel = level_;
        probe_.reset();
        frame_main_.reset();
        MainFrame = nullptr;
        ViewsTest::TearDown();
    }
    // The registry's menus; the program registers them all as its main frame starts.
    static std::vector<ui::RegisteredMenu> Menus()
    {
        std::vector<ui::RegisteredMenu> menus = ui::RegisteredMenus();
        EXPECT_GT(menus.size(), 20u);
        return menus;
    }
    // Sends the command on the probe's copy of the menu; true when a handler was given it.
    bool Runs(int menu, int id)
    {
        probe_->ran.clear();
        EXPECT_TRUE(probe_->LoadMenu(menu));
        probe_->SendCommand(id);
        return std::find(probe_->ran.begin(), probe_->ran.end(), id) != probe_->ran.end();
    }

    std::unique_ptr<CMainFrame> frame_main_;
    std::unique_ptr<ProbeFrame> probe_;
    uint8_t level_ = 0;
};

// Every command of every registered menu has a row of its menu's window, named by its path.
TEST_F(WindowCommandsTest, EveryRegisteredMenuIsAWindowOfTheTable)
{
    std::set<std::string> owners;
    for (const ui::RegisteredMenu& menu : Menus()) {
        SCOPED_TRACE(Format("menu %i of %s", menu.id, menu.owner.c_str()));
        EXPECT_FALSE(menu.owner.empty());
        owners.insert(menu.owner);
        const std::vector<ui::MenuPath> paths = ui::MenuItemPaths(menu.id);
        EXPECT_FALSE(paths.empty());
        for (const ui::MenuPath& item : paths) {
            const stMenuCommand* row = FindCommand(menu.id, item.id);
            EXPECT_TRUE(row != nullptr && (row->roads & kRoadMenu) != 0) << item.path << " has no row";
        }
    }
    // The grids, the report frames and the viewers are among them.
    for (const char* owner : {"CScheduleGrid", "CRoomGrid", "CFrameWndReport", "CSpreadsheetGrid", "CRtfViewerFrame",
                              "CFrameHtml", "CFinanceGrid", "CMainFrame", "CStudentView"})
        EXPECT_EQ(owners.count(owner), 1u) << owner;
}

// The paths name each command by the texts that lead to it.
TEST_F(WindowCommandsTest, MenuPathsJoinThePlainTexts)
{
    const std::vector<ui::MenuPath> paths = ui::MenuItemPaths(kWindowRichTextViewer);
    const auto find = [&](int id) {
        for (const ui::MenuPath& p : paths)
            if (p.id == id) return p.path;
        return std::string("(none)");
    };
    EXPECT_EQ(find(903), "File > Open...");
    EXPECT_EQ(find(906), "Print");
    EXPECT_EQ(find(901), "Help > About Rich-Text Editor...");
    EXPECT_TRUE(ui::MenuItemPaths(4242).empty());
}

// In every registered menu's window the commands its rows let through run, and an id no row lists
// runs nowhere.
TEST_F(WindowCommandsTest, TheDispatchRunsOnlyWhatTheWindowsRowsList)
{
    for (const ui::RegisteredMenu& menu : Menus()) {
        SCOPED_TRACE(Format("menu %i", menu.id));
        EXPECT_FALSE(Runs(menu.id, 0x7DFF)) << "an id no row lists";
        for (const ui::MenuPath& item : ui::MenuItemPaths(menu.id)) {
            const stMenuCommand* row = FindCommand(menu.id, item.id);
            if (row == nullptr || !row->built || row->rule != MenuRule::Always) continue;
            EXPECT_TRUE(Runs(menu.id, item.id)) << item.path;
        }
    }
}

// A copy of the table with one row's level raised: one level below it the command is greyed and
// its menu and key road does nothing, in every registered menu's window.
TEST_F(WindowCommandsTest, EveryMenuRoadReadsItsRow)
{
    DatabaseOpen = 1;
    size_t walked = 0;
    for (const ui::RegisteredMenu& menu : Menus()) {
        for (const ui::MenuPath& item : ui::MenuItemPaths(menu.id)) {
            std::vector<stMenuCommand> table = CommandTable();
            auto row = std::find_if(table.begin(), table.end(),
                                    [&](const stMenuCommand& c) { return c.window == menu.id && c.id == item.id; });
            ASSERT_NE(row, table.end()) << menu.id << " " << item.path;
            if (!row->built) continue;
            row->rule = MenuRule::Level;
            row->level = 9;
            CScopedCommandTable raised(table);
            SCOPED_TRACE(Format("menu %i, %s", menu.id, item.path.c_str()));
            UserAccessLevel = 8;
            ASSERT_TRUE(probe_->LoadMenu(menu.id));
            EXPECT_FALSE(probe_->QueryCommandState(item.id).IsEnabled());
            EXPECT_FALSE(Runs(menu.id, item.id));
            UserAccessLevel = 9;
            EXPECT_TRUE(probe_->QueryCommandState(item.id).IsEnabled());
            ++walked;
        }
    }
    EXPECT_GT(walked, 200u);
}

// The keys the main frame passes on are rows of the launcher and of each list view: raised one
// level above the user, the accelerator and the list view's own keys (F4, F5, Ctrl+B, Ctrl+R
// through the frame) run nothing and show nothing.
TEST_F(WindowCommandsTest, EveryKeyRoadOfTheMainFrameReadsItsRow)
{
    AddPerson("Smith", "Ann");
    db_->FlushDbFile();
    const std::map<int, std::function<void(CScrollBase&)>> viewKeys = {
        {183, [](CScrollBase& v) { v.HandleKey(ui::VK_F4, false); }},
        {184, [](CScrollBase& v) { v.HandleKey(ui::VK_F5, false); }},
        {30000, [](CScrollBase& v) { v.HandleKey('B', true); }},
        {30003, [](CScrollBase& v) { v.HandleKey('R', true); }},
    };
    size_t walked = 0;
    for (const int window : {int(kWindowLauncher), int(kWindowStudentView)}) {
        for (const stMenuCommand& c : CommandTable()) {
            if (c.window != window || c.roads != kRoadKey) continue;
            SCOPED_TRACE(Format("window %i, row %i", window, c.id));
            std::vector<stMenuCommand> table = CommandTable();
            for (stMenuCommand& r : table)
                if (r.window == window && r.id == c.id) {
                    r.rule = MenuRule::Level;
                    r.level = 9;
                }
            CScopedCommandTable raised(table);
            frame_main_->ReturnToMainView();
            if (window == kWindowStudentView) frame_main_->StudentView(db_.get());
            UserAccessLevel = 8;
            ui::test::GetHooks().messageBoxTexts.clear();
            ui::test::GetHooks().dialogsRun.clear();
            const std::string before = ReadFileBytes(DbPath());
            if (c.id >= kCtrlKeyFirst && c.id < kCtrlKeyFirst + 0x100) {
                EXPECT_FALSE(frame_main_->TranslateAccelerator(c.id - kCtrlKeyFirst, true, false, false));
                EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
            } else {
                // The view's key tells why, as the launcher's button does.
                auto* view = dynamic_cast<CScrollBase*>(frame_main_->GetViewObject(frame_main_->GetCurrentView()));
                ASSERT_NE(view, nullptr);
                const auto key = viewKeys.find(c.id);
                ASSERT_NE(key, viewKeys.end()) << "a key for the row";
                Answer({ui::IDOK});
                key->second(*view);
                ASSERT_EQ(ui::test::GetHooks().messageBoxTexts.size(), 1u);
                EXPECT_EQ(ui::test::GetHooks().messageBoxTexts[0].rfind("Access denied to this user.", 0), 0u);
            }
            EXPECT_TRUE(ui::test::GetHooks().dialogsRun.empty());
            EXPECT_TRUE(ReadFileBytes(DbPath()) == before) << "the file changed";
            ++walked;
        }
    }
    EXPECT_EQ(walked, 16u);
    frame_main_->ReturnToMainView();
}

// A list view's key that runs a launcher command (F4, F5, Ctrl+B, Ctrl+R) carries the launcher row's
// rule: below its level it is greyed in the frame and refused with the reason, the view staying.
TEST_F(WindowCommandsTest, TheListViewsLauncherKeysCarryTheLaunchersRule)
{
    AddPerson("Smith", "Ann");
    db_->FlushDbFile();
    size_t walked = 0;
    for (const ui::RegisteredMenu& menu : Menus()) {
        for (const stMenuCommand& c : CommandTable()) {
            if (c.window != menu.id || menu.id == kWindowLauncher || c.roads != kRoadKey) continue;
            if (c.id >= kCtrlKeyFirst && c.id < kCtrlKeyFirst + 0x100) continue;
            SCOPED_TRACE(Format("window %i, row %i", menu.id, c.id));
            const stMenuCommand* launcher = FindCommand(kWindowLauncher, c.id);
            ASSERT_NE(launcher, nullptr) << "a launcher row to copy";
            EXPECT_EQ(c.rule, launcher->rule);
            EXPECT_EQ(c.level, launcher->level);
            EXPECT_TRUE(c.built);
            ++walked;
        }
    }
    EXPECT_GT(walked, 0u);
    // In the student view, at one level below the payment list's: greyed, and F5 refused.
    frame_main_->ReturnToMainView();
    frame_main_->StudentView(db_.get());
    const stMenuCommand* payments = FindCommand(kWindowStudentView, 184);
    ASSERT_NE(payments, nullptr);
    UserAccessLevel = static_cast<uint8_t>(payments->level - 1);
    EXPECT_FALSE(frame_main_->QueryCommandState(184).IsEnabled());
    ui::test::GetHooks().messageBoxTexts.clear();
    auto* view = dynamic_cast<CScrollBase*>(frame_main_->GetViewObject(frame_main_->GetCurrentView()));
    ASSERT_NE(view, nullptr);
    const int shown = frame_main_->GetCurrentView();
    Answer({ui::IDOK});
    view->HandleKey(ui::VK_F5, false);
    EXPECT_EQ(frame_main_->GetCurrentView(), shown);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Format("Access denied to this user.\nThis command needs access "
                                                          "level %u; this user has level %u.",
                                                          payments->level, UserAccessLevel)});
    frame_main_->ReturnToMainView();
}

// The launcher's window: every row names its handler (headings without a command excepted), and
// the launcher runs nothing its rows do not list.
TEST_F(WindowCommandsTest, EveryLauncherRowHasItsHandler)
{
    size_t rows = 0;
    for (const stMenuCommand& c : CommandTable()) {
        if (c.window != kWindowLauncher || (c.id >= kCtrlKeyFirst && c.id < kCtrlKeyFirst + 0x100)) continue;
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.handler != nullptr, c.built) << "a built row runs its handler, a heading none";
        ++rows;
    }
    EXPECT_GT(rows, 100u);
    EXPECT_FALSE(frame_main_->GetLauncher().OnCommand(0x7DFF, 0)) << "an id without a row";
}

namespace {
std::vector<int> g_ran;
void RecordRun(ui::Window&, int id) { g_ran.push_back(id); }

// Whether `text` holds a switch label of the id ("case 30035:").
bool HasCaseLabel(const std::string& text, int id)
{
    return text.find(Format("case %i:", id)) != std::string::npos;
}
}  // namespace

// Each launcher row raised one level above the user in a copy of the table is greyed and refused
// on every road it names (the menu through the frame, the button, its key); at the level its
// handler runs. The handlers are replaced by a probe, so nothing else runs.
TEST_F(WindowCommandsTest, EachLauncherRowRaisedIsRefusedOnEveryRoad)
{
    DatabaseOpen = 1;
    CMainView& launcher = frame_main_->GetLauncher();
    launcher.m_fnOpenDatabase = [](const std::string&, int) { return 0; };
    frame_main_->ReturnToMainView();
    // The function keys, found by pressing them: which button row each one reaches.
    std::map<int, std::pair<int, bool>> keyOf;  // row id -> key, Ctrl
    {
        std::vector<stMenuCommand> probed = CommandTable();
        for (stMenuCommand& r : probed)
            if (r.handler) r.handler = RecordRun;
        CScopedCommandTable scoped(probed);
        for (bool ctrl : {false, true})
            for (int vk = ui::VK_F1; vk <= ui::VK_F12; ++vk) {
                g_ran.clear();
                launcher.HandleKey(vk, ctrl);
                for (int id : g_ran) keyOf.emplace(id, std::make_pair(vk, ctrl));
            }
    }
    size_t walked = 0;
    for (const stMenuCommand& c : CommandTable()) {
        if (c.window != kWindowLauncher || c.handler == nullptr) continue;
        SCOPED_TRACE(Format("row %i", c.id));
        std::vector<stMenuCommand> table = CommandTable();
        for (stMenuCommand& r : table) {
            if (r.handler) r.handler = RecordRun;
            if (r.window == kWindowLauncher && r.id == c.id) {
                r.rule = MenuRule::Level;
                r.level = 9;
            }
        }
        CScopedCommandTable raised(table);
        const auto roads = [&](bool runs) {
            if ((c.roads & kRoadMenu) != 0) {
                EXPECT_EQ(frame_main_->QueryCommandState(c.id).IsEnabled(), runs);
                g_ran.clear();
                frame_main_->SendCommand(c.id);
                EXPECT_EQ(g_ran, runs ? std::vector<int>{c.id} : std::vector<int>{}) << "menu";
            }
            if ((c.roads & kRoadButton) != 0) {
                g_ran.clear();
                if (!runs) Answer({ui::IDOK});
                launcher.OnCommand(c.id, ui::BN_CLICKED);
                EXPECT_EQ(g_ran, runs ? std::vector<int>{c.id} : std::vector<int>{}) << "button";
            }
            if ((c.roads & kRoadKey) != 0) {
                const auto key = keyOf.find(c.id);
                ASSERT_NE(key, keyOf.end()) << "a key reaches the row";
                g_ran.clear();
                if (!runs) Answer({ui::IDOK});
                launcher.HandleKey(key->second.first, key->second.second);
                EXPECT_EQ(g_ran, runs ? std::vector<int>{c.id} : std::vector<int>{}) << "key";
            }
        };
        UserAccessLevel = 8;
        roads(false);
        UserAccessLevel = 9;
        roads(true);
        ++walked;
    }
    EXPECT_GT(walked, 100u);
}

// Every command of every registered menu names its handler in its row: no window keeps a command
// of its menu to its own code.
TEST_F(WindowCommandsTest, EveryMenuCommandNamesItsHandler)
{
    size_t walked = 0;
    for (const ui::RegisteredMenu& menu : Menus()) {
        for (const ui::MenuPath& item : ui::MenuItemPaths(menu.id)) {
            const stMenuCommand* row = FindCommand(menu.id, item.id);
            ASSERT_NE(row, nullptr) << menu.id << " " << item.path;
            if (!row->built) continue;
            EXPECT_NE(row->handler, nullptr) << "menu " << menu.id << ", " << item.path;
            ++walked;
        }
    }
    EXPECT_GT(walked, 300u);
}

// Every row with a handler, taken from the program's table, raised one level above the user in a
// copy of it (handlers replaced by a probe): the dispatch refuses it with the reason and runs
// nothing, on the window's menu through a frame, by the dispatch itself, and through the list
// view's own command road; at the level it runs once.
TEST_F(WindowCommandsTest, EveryRowsRuleHoldsThroughTheDispatch)
{
    DatabaseOpen = 1;
    // The list views the main frame made, by the window of their rows.
    std::map<int, CScrollBase*> views;
    for (int n = 1; n < CMainFrame::kViewCount; ++n)
        if (auto* view = dynamic_cast<CScrollBase*>(frame_main_->GetViewObject(n))) views[view->CommandWindow()] = view;
    ui::FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame("rows", {0, 0, 400, 300}));
    const std::vector<stMenuCommand> program = CommandTable();
    std::set<int> windows;
    size_t walked = 0;
    for (const stMenuCommand& c : program) {
        if (c.handler == nullptr) continue;
        SCOPED_TRACE(Format("window %i, row %i", c.window, c.id));
        windows.insert(c.window);
        const uint8_t raisedLevel = static_cast<uint8_t>(std::max<int>(c.level + 1, 9));
        std::vector<stMenuCommand> table = program;
        for (stMenuCommand& r : table) {
            if (r.handler) r.handler = RecordRun;
            if (r.window == c.window && r.id == c.id) {
                r.rule = MenuRule::Level;
                r.level = raisedLevel;
                r.built = true;
            }
        }
        CScopedCommandTable raised(table);
        ui::Window& target = c.window == kWindowLauncher ? static_cast<ui::Window&>(frame_main_->GetLauncher())
                             : views.count(c.window) != 0 ? static_cast<ui::Window&>(*views[c.window])
                                                          : static_cast<ui::Window&>(frame);
        const bool onMenu = (c.roads & kRoadMenu) != 0 && !ui::MenuItemPaths(c.window).empty();
        const std::string denied = Format("Access denied to this user.\nThis command needs access level %u; "
                                          "this user has level %u.",
                                          unsigned(raisedLevel), unsigned(raisedLevel - 1));
        UserAccessLevel = static_cast<uint8_t>(raisedLevel - 1);
        if (onMenu) {
            g_ran.clear();
            ASSERT_TRUE(frame.LoadMenu(c.window));
            EXPECT_FALSE(frame.QueryCommandState(c.id).IsEnabled());
            frame.SendCommand(c.id);
            EXPECT_TRUE(g_ran.empty()) << "menu";
        }
        g_ran.clear();
        ui::test::GetHooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        EXPECT_TRUE(DispatchCommand(c.window, c.id, target));
        EXPECT_TRUE(g_ran.empty()) << "dispatch";
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{denied});
        if (views.count(c.window) != 0) {
            g_ran.clear();
            ui::test::GetHooks().messageBoxTexts.clear();
            Answer({ui::IDOK});
            EXPECT_TRUE(views[c.window]->OnCommand(c.id, 0));
            EXPECT_TRUE(g_ran.empty()) << "view";
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{denied});
        }
        UserAccessLevel = raisedLevel;
        g_ran.clear();
        EXPECT_TRUE(DispatchCommand(c.window, c.id, target));
        EXPECT_EQ(g_ran, std::vector<int>{c.id}) << "at the level";
        ++walked;
    }
    EXPECT_GT(walked, 300u);
    // The windows whose switches became rows are among them.
    for (int window : {int(kWindowLauncher), int(kWindowStudentView), int(kWindowTeacherView), int(kWindowPaymentView),
                       int(kWindowPurchaseView), int(kWindowScheduleView), int(kWindowInterviewView),
                       int(kWindowMaillistView), int(kWindowDatabaseView), int(kWindowReportFrame),
                       int(kWindowReportMarked), int(kWindowScheduleGrid), int(kWindowClassesGrid), int(kWindowRoomGrid),
                       int(kWindowTeacherGrid), int(kWindowTeacherActivityGrid), int(kWindowFinanceGrid),
                       int(kWindowDailyBalanceGrid), int(kWindowIifGrid), int(kWindowHtml), int(kWindowRichTextViewer)})
        EXPECT_EQ(windows.count(window), 1u) << window;
}

// A command id of the launcher is written in its row alone: no switch on it is left in the
// program's sources.
TEST_F(WindowCommandsTest, NoSwitchOnALauncherCommandOutsideItsRow)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(DQ_FIXTURES_DIR).parent_path().parent_path();
    std::vector<std::pair<std::string, std::string>> sources;
    for (const char* folder : {"shell", "views", "widgets", "dialogs", "reports", "database", "studio"})
        for (const fs::directory_entry& e : fs::directory_iterator(root / folder))
            if (e.path().extension() == ".cpp" || e.path().extension() == ".h")
                sources.emplace_back(e.path().string(), ReadFileBytes(e.path().string()));
    ASSERT_GT(sources.size(), 100u);
    for (const stMenuCommand& c : CommandTable()) {
        if (c.window != kWindowLauncher || c.handler == nullptr) continue;
        for (const auto& [path, text] : sources) EXPECT_FALSE(HasCaseLabel(text, c.id)) << c.id << " in " << path;
    }
}

// Merge weekly reports stores the page layout: it needs the weekly summary's level.
TEST_F(WindowCommandsTest, MergeWeeklyReportsNeedsTheWeeklySummarysLevel)
{
    frame_main_->ReturnToMainView();
    UserAccessLevel = 8;
    EXPECT_FALSE(frame_main_->QueryCommandState(32886).IsEnabled());
    EXPECT_FALSE(frame_main_->SendCommand(32886));
    Answer({ui::IDOK});
    EXPECT_TRUE(frame_main_->GetLauncher().OnCommand(32886, 0));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Access denied to this user.\nThis command needs access level 9; "
                                                   "this user has level 8."});
}

}  // namespace
