// The launcher's report grid commands: each opens its grid over the hidden main frame (greyed
// below its level), and every way the database closes closes an open grid first.

#include "ShellTestSupport.h"

#include "database/Database.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/ProgramState.h"
#include "widgets/CommandGuards.h"
#include "views/ReportGrid.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Fixture that gives each test a real main frame with the launcher's view open, the database flag
// set and access level 10, which is at or above every level the first test's cases need. Each test
// then lowers or raises these values to suit it.
class ReportGridLaunchTest : public ShellTest {
public:
    void SetUp() override
    {
        ShellTest::SetUp();
        frame_ = std::make_unique<CMainFrame>();
        // CreateMainFrame must succeed before the frame is published through the program-wide
        // MainFrame pointer and before the launcher's OnOpenView runs with an empty name. The
        // third test also calls OnOpenView with an empty name to get a database back after a
        // close.
        ASSERT_TRUE(frame_->CreateMainFrame());
        MainFrame = frame_.get();
        launcher().OnOpenView("");
        frame_->ShowWindow(true);
        DatabaseOpen = 1;
        UserAccessLevel = 10;
    }
    void TearDown() override
    {
        // Open record windows are closed and freed while the frame still exists. The global
        // pointer is cleared before the frame is reset, so it never points at a deleted frame.
        frame_->CloseRecordWindows();
        ui::test::DeleteDestroyedWindows();
        MainFrame = nullptr;
        frame_.reset();
        ShellTest::TearDown();
    }
    CMainView& launcher() { return frame_->GetLauncher(); }
    // Returns the grid only when the command leaves exactly one record window and that window is a
    // CReportGrid. Any other count or type gives null, which each caller asserts against.
    CReportGrid* OpenGrid(int id)
    {
        launcher().OnCommand(id, 0);
        const auto& windows = frame_->GetRecordWindows();
        return windows.size() == 1 ? dynamic_cast<CReportGrid*>(windows[0]) : nullptr;
    }
    // Runs the launcher's update handler on a CmdUI for the id, which is how the tests find out
    // whether the command is greyed or live.
    bool Enabled(int id)
    {
        ui::CmdUI cmd(id);
        launcher().UpdateCommand(cmd);
        return cmd.IsEnabled();
    }

    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(ReportGridLaunchTest, EachCommandOpensItsGridAtItsLevel)
{
    // Each row holds a command id, the lowest access level that enables it, the grid's window
    // title, its menu id and the prefix of its report title. The five finance commands share a
    // title and menu 114 and differ only in that prefix.
    const struct {
        int id;
        uint8_t level;
        const char* title;
        int menu;
        const char* report;
    } cases[] = {
        {32879, 9, "Activity breakdown", 120, "Activity breakdown: "},
        {30101, 7, "Weekly advertising data", 117, "Weekly advertising data: "},
        {32916, 8, "Daily balance", 121, "Daily balance: "},
        {32877, 9, "Weekly enrollment data", 119, "Weekly enrollment data: "},
        {30072, 9, "Weekly Finance schedule", 114, "All purchases: "},
        {32878, 9, "Weekly Finance schedule", 114, "Murchandise purchases: "},
        {30073, 9, "Weekly Finance schedule", 114, "Payments received: "},
        {32875, 9, "Weekly Finance schedule", 114, "Summary of payments received: "},
        {30074, 9, "Weekly Finance schedule", 114, "Payments made: "},
        {32860, 7, "Weekly program statistics", 118, "Weekly program statistics: "},
        {32880, 9, "Weekly department statistics", 118, "Weekly department statistics: "},
        {32881, 9, "Weekly contract statistics", 118, "Weekly contract type statistics: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // One level below the row's level must grey the command, and the row's own level must
        // enable it. For 30101, level 6 greys it and level 7 enables it. Clearing DatabaseOpen
        // greys it again whatever the level.
        UserAccessLevel = static_cast<uint8_t>(c.level - 1);
        EXPECT_FALSE(Enabled(c.id));
        UserAccessLevel = c.level;
        EXPECT_TRUE(Enabled(c.id));
        DatabaseOpen = 0;
        EXPECT_FALSE(Enabled(c.id));
        DatabaseOpen = 1;

        // The refresh-disable count is sampled here. An open grid must raise it by exactly one,
        // and closing the grid must bring it back to this value.
        const uint32_t held = launcher().GetDatabase()->m_nDisableRefreshCount;
        CReportGrid* grid = OpenGrid(c.id);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetWindowText(), c.title);
        EXPECT_EQ(grid->GetMenu().GetId(), c.menu);
        // rfind from position 0 only matches at the start, so this checks the prefix and lets the
        // rest of the title vary.
        EXPECT_EQ(grid->m_strTitle.rfind(c.report, 0), 0u) << grid->m_strTitle;
        EXPECT_EQ(grid->m_pParent, &launcher());
        EXPECT_FALSE(frame_->IsWindowVisible());
        EXPECT_EQ(launcher().GetDatabase()->m_nDisableRefreshCount, held + 1);
        // The exit command destroys the grid, and DeleteDestroyedWindows frees it. Only then is
        // the record-window list empty and the frame visible again.
        grid->SendCommand(CReportGrid::kCmdExit);
        ui::test::DeleteDestroyedWindows();
        EXPECT_TRUE(frame_->GetRecordWindows().empty());
        EXPECT_TRUE(frame_->IsWindowVisible());
        EXPECT_EQ(launcher().GetDatabase()->m_nDisableRefreshCount, held);
    }
}

// Each menu item names what its command opens or writes.
TEST_F(ReportGridLaunchTest, MenuItemsNameWhatTheyOpen)
{
    // RegisterMainMenu must run before template 104 can be found. The walk recurses into every
    // submenu and collects the texts in menu order, so the comparison checks the order as well as
    // the wording.
    RegisterMainMenu();
    const ui::MenuTemplate* menu = ui::FindMenuTemplate(104);
    ASSERT_NE(menu, nullptr);
    const std::vector<int> ids = {30072, 32878, 30073, 32875, 30074, 30097, 32845, 32944};
    std::vector<std::string> texts;
    // The lambda is held in a std::function so that it can call itself by name for nested items.
    std::function<void(const std::vector<ui::MenuItem>&)> walk = [&](const std::vector<ui::MenuItem>& items) {
        for (const ui::MenuItem& item : items) {
            if (std::find(ids.begin(), ids.end(), item.id) != ids.end()) texts.push_back(item.text);
            walk(item.items);
        }
    };
    walk(menu->items);
    EXPECT_EQ(texts, (std::vector<std::string>{"A&ll purchases", "&Merchandise purchases", "&Payments received",
                                               "&Summary of payments received", "Payments &made",
                                               "&Teacher performance", "&Supervisor performance",
                                               "Dump &categories"}));
}

TEST_F(ReportGridLaunchTest, EveryCloseOfTheDatabaseClosesTheGridFirst)
{
    const struct {
        const char* name;
        std::function<void(ReportGridLaunchTest&)> close;
    } ways[] = {
        {"File Close", [](ReportGridLaunchTest& t) { t.launcher().OnCommand(57602, 0); }},
        {"close notice", [](ReportGridLaunchTest& t) { t.frame_->CloseDatabaseOnNotice(); }},
        {"Open", [](ReportGridLaunchTest& t) { t.launcher().OnDatabaseOpen("elsewhere.dbs", 0); }},
        {"exit", [](ReportGridLaunchTest& t) { t.launcher().OnCloseView(false); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // An earlier way may have left no database, so one is opened again. The stubbed
        // m_fnOpenDatabase returns 0 so that the Open way never reaches a real file.
        if (!launcher().GetDatabase()) launcher().OnOpenView("");
        launcher().m_fnOpenDatabase = [](const std::string&, int) { return 0; };
        DatabaseOpen = 1;
        UserAccessLevel = 10;
        frame_->ShowWindow(true);
        CReportGrid* first = OpenGrid(32877);
        ASSERT_NE(first, nullptr);
        way.close(*this);
        // Whichever way was used, the grid must be destroyed before the close finishes. Any
        // database still present must have its refresh-disable count back at 0.
        EXPECT_FALSE(first->IsCreated());
        EXPECT_TRUE(frame_->GetRecordWindows().empty());
        if (CDatabase* db = launcher().GetDatabase()) {
            EXPECT_EQ(db->m_nDisableRefreshCount, 0u);
        }
        // Deleting the grid now touches no database.
        ui::test::DeleteDestroyedWindows();
    }
}

}  // namespace
