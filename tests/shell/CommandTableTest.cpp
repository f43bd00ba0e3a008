// Who may run a command: every command of every window is in the command table, and a user one
// level below what a command needs is refused it from the menu, its handler, its key and its
// button, with the database file left as it was.

#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/ProgramState.h"
#include "tests/views/ViewsFixture.h"
#include "views/ContactView.h"
#include "views/DatabaseView.h"
#include "widgets/CommandTable.h"

#include "platform/host/Format.h"
#include "platform/ui/Menu.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Denied(unsigned need, unsigned level)
{
    return Format("Access denied to this user.\nThis command needs access level %u; this user has level %u.", need,
                  level);
}

// The windows of the table, in table order.
std::vector<int> TableWindows()
{
    std::vector<int> windows;
    for (const stMenuCommand& c : CommandTable())
        if (std::find(windows.begin(), windows.end(), c.window) == windows.end()) windows.push_back(c.window);
    return windows;
}

// The level a user must have to run the command with a database open; 0 when it needs none.
uint8_t LevelNeeded(const stMenuCommand& c)
{
    switch (c.rule) {
    case MenuRule::Level:
    case MenuRule::LevelSingle:
    case MenuRule::Replace:
        return c.level;
    default:
        return 0;
    }
}

class CommandTableTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // The program's own operations: a command that wrongly runs asks its questions, which
        // nothing here answers.
        ListViewOperations() = DefaultListViewOperations();
        AddPerson("Smith", "Ann");
        AddPerson("Jones", "Bo");
        AddPerson("Teach", "Tia", 'E');
        db_->FlushDbFile();
        frame_main_ = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame_main_->CreateMainFrame());
        MainFrame = frame_main_.get();
        RegisterMainMenu();
    }
    void TearDown() override
    {
        if (frame_main_) frame_main_->ReturnToMainView();
        frame_main_.reset();
        MainFrame = nullptr;
        ViewsTest::TearDown();
    }

    // Opens the list view of a window of the table and highlights its first line; null for a
    // window that is not a list view.
    CScrollBase* OpenView(int window)
    {
        CMainFrame& f = *frame_main_;
        const std::map<int, std::pair<int, std::function<void()>>> openers = {
            {kWindowDatabaseView, {1, [&] { f.DatabaseView(db_.get(), 0); }}},
            {kWindowTeacherView, {2, [&] { f.TeacherView(db_.get()); }}},
            {kWindowStudentView, {3, [&] { f.StudentView(db_.get()); }}},
            {kWindowMaillistView, {4, [&] { f.MaillistView(db_.get(), 'C'); }}},
            {kWindowPurchaseView, {5, [&] { f.PurchaseView(db_.get()); }}},
            {kWindowPaymentView, {6, [&] { f.PaymentView(db_.get()); }}},
            {kWindowScheduleView, {7, [&] { f.ScheduleView(db_.get()); }}},
            {kWindowInterviewView, {8, [&] { f.InterviewView(db_.get()); }}},
        };
        auto it = openers.find(window);
        if (it == openers.end()) return nullptr;
        f.ReturnToMainView();
        it->second.second();
        EXPECT_EQ(f.GetCurrentView(), it->second.first);
        auto* view = dynamic_cast<CScrollBase*>(f.GetViewObject(it->second.first));
        if (view == nullptr) return nullptr;
        EXPECT_EQ(view->CommandWindow(), window);
        view->m_nHiLiteLine = 0;
        return view;
    }

    std::unique_ptr<CMainFrame> frame_main_;
};

// Every command of a window's menu is in the table, and the table lists only commands its
// window has: a command left out of the table could not be checked, nor run.
TEST_F(CommandTableTest, EveryMenuCommandIsInTheTable)
{
    for (int window : TableWindows()) {
        if (window == kWindowUserList) continue;  // a dialog's buttons, not a menu
        SCOPED_TRACE(window);
        // The other windows (grids, report frames, viewers) are walked from the menu registry.
        if (window != kWindowLauncher && OpenView(window) == nullptr) continue;
        const ui::MenuTemplate* menu = ui::FindMenuTemplate(window);
        ASSERT_NE(menu, nullptr);
        const std::vector<int> ids = ui::Menu(*menu).CommandIds();
        for (int id : ids) EXPECT_NE(FindCommand(window, id), nullptr) << "menu command " << id;
        for (const stMenuCommand& c : CommandTable()) {
            if (c.window != window) continue;
            // The launcher's F10, F11 and F12 buttons and the keys the frame passes on have no menu
            // command.
            if ((c.roads & kRoadMenu) != 0) {
                EXPECT_NE(std::find(ids.begin(), ids.end(), c.id), ids.end()) << "table command " << c.id;
            }
        }
    }
}

// A user one level below a command's level finds it greyed, the menu's road does nothing, and its
// handler refuses it with the level it needs; the file stays as it was.
TEST_F(CommandTableTest, OneLevelBelowEveryMenuCommandIsRefused)
{
    size_t walked = 0;
    for (int window : TableWindows()) {
        if (window == kWindowUserList) continue;  // its own test
        CScrollBase* view = window == kWindowLauncher ? nullptr : OpenView(window);
        // The windows of their own (grids, report frames, viewers) are walked by the dispatch's
        // test of every row.
        if (window != kWindowLauncher && view == nullptr) continue;
        if (window == kWindowLauncher) frame_main_->ReturnToMainView();
        ui::Window& target = view ? static_cast<ui::Window&>(*view) : frame_main_->GetLauncher();
        const std::vector<int> menu = ui::Menu(*ui::FindMenuTemplate(window)).CommandIds();
        for (const stMenuCommand& c : CommandTable()) {
            if (c.window != window || !c.built || LevelNeeded(c) == 0) continue;
            // The launcher's button-only entries are walked with the buttons.
            if (std::find(menu.begin(), menu.end(), c.id) == menu.end()) continue;
            SCOPED_TRACE(Format("window %i, command %i", window, c.id));
            UserAccessLevel = static_cast<uint8_t>(LevelNeeded(c) - 1);
            const std::string before = ReadFile(DbPath());
            EXPECT_FALSE(frame_main_->QueryCommandState(c.id).IsEnabled());
            EXPECT_FALSE(frame_main_->SendCommand(c.id));
            ui::test::GetHooks().messageBoxTexts.clear();
            Answer({ui::IDOK});
            EXPECT_TRUE(target.OnCommand(c.id, 0));
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Denied(LevelNeeded(c), UserAccessLevel)});
            EXPECT_TRUE(ReadFile(DbPath()) == before) << "the file changed";
            ++walked;
        }
    }
    EXPECT_GT(walked, 0u);
    UserAccessLevel = 9;
}

// The list views' keys and mouse run the view's Delete and Edit commands through the table: one
// level below, nothing is deleted or edited.
TEST_F(CommandTableTest, KeysAndMouseOfTheListViewsKeepTheLevels)
{
    struct Road {
        const char* name;
        int command;
        std::function<void(CScrollBase&)> press;
    };
    const Road roads[] = {
        {"Delete key", CScrollBase::kCmdDeleteLine, [](CScrollBase& v) { v.HandleKey(ui::VK_DELETE, false); }},
        {"right button", CScrollBase::kCmdEditLine, [](CScrollBase& v) { v.OnRButtonDown(10, 1); }},
        {"Return", CScrollBase::kCmdEditLine, [](CScrollBase& v) { v.HandleKey(ui::VK_RETURN, false); }},
        {"double click", CScrollBase::kCmdEditLine, [](CScrollBase& v) { v.OnLButtonDblClk(10, 1); }},
    };
    size_t walked = 0;
    for (int window : TableWindows()) {
        CScrollBase* view = OpenView(window);
        if (view == nullptr) continue;
        for (const Road& road : roads) {
            const stMenuCommand* c = FindCommand(window, road.command);
            if (c == nullptr || LevelNeeded(*c) == 0) continue;
            SCOPED_TRACE(Format("window %i, %s", window, road.name));
            UserAccessLevel = static_cast<uint8_t>(LevelNeeded(*c) - 1);
            const int lines = view->m_nMaxLines;
            const std::string before = ReadFile(DbPath());
            ui::test::GetHooks().messageBoxTexts.clear();
            Answer({ui::IDOK});
            view->m_nHiLiteLine = 0;
            road.press(*view);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Denied(LevelNeeded(*c), UserAccessLevel)});
            EXPECT_EQ(view->m_nMaxLines, lines);
            EXPECT_TRUE(ReadFile(DbPath()) == before) << "the file changed";
            ++walked;
        }
    }
    EXPECT_GT(walked, 0u) << "the student and teacher views' Delete needs a level";
    UserAccessLevel = 9;
}

// The clerk's case: at level 5 the student view's Delete key asks nothing and deletes nothing; at
// level 7 it asks, and the student goes.
TEST_F(CommandTableTest, TheDeleteKeyInTheStudentViewNeedsLevelSeven)
{
    CScrollBase* view = OpenView(kWindowStudentView);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_nMaxLines, 2);
    UserAccessLevel = 5;
    Answer({ui::IDOK});
    view->HandleKey(ui::VK_DELETE, false);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Denied(7, 5)});
    EXPECT_EQ(view->m_nMaxLines, 2);

    UserAccessLevel = 7;
    ui::test::GetHooks().messageBoxTexts.clear();
    Answer({ui::IDYES});
    view->HandleKey(ui::VK_DELETE, false);
    EXPECT_FALSE(BoxTexts().empty()) << "the delete asks first";
    EXPECT_EQ(view->m_nMaxLines, 1);
    UserAccessLevel = 9;
}

// The launcher's buttons and keys are held to the level of the command doing the same work.
TEST_F(CommandTableTest, LauncherButtonsOneLevelBelowAreRefused)
{
    CMainView& launcher = frame_main_->GetLauncher();
    for (int k = 0; k < CMainView::kButtonCount; ++k) {
        const uint8_t need = LauncherButtonLevel(k);
        if (need == 0 || !IsLauncherButtonBuilt(k)) continue;
        SCOPED_TRACE(k);
        UserAccessLevel = static_cast<uint8_t>(need - 1);
        ui::test::GetHooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        EXPECT_TRUE(launcher.OnCommand(CMainView::kFirstButtonId + k, ui::BN_CLICKED));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Denied(need, UserAccessLevel)});
        EXPECT_EQ(frame_main_->GetCurrentView(), 0);
    }
    UserAccessLevel = 9;
}

}  // namespace
