/*
 * Tests CMainFrame's view switching, its status bar panes, the timed picture window and its close,
 * exit and close-notice paths. Each test builds a fresh frame in SetUp, points the global
 * MainFrame at it and opens the launcher view; TearDown clears the global before destroying the
 * frame. Views are opened through OpenView with a CountingView, whose counters show how often the
 * frame set up or cleared its lines. Message boxes are answered through the test hooks, and the
 * box texts they record are what the tests compare.
 */
#include "ShellTestSupport.h"

#include "widgets/CommandGuards.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "shell/HandlerScope.h"
#include "views/LineView.h"
#include "shell/MainFrame.h"
#include "shell/PictureDisplay.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"

#include <memory>

namespace {

// A list view that counts what the frame asks of it.
class CountingView : public ui::View, public ILineView {
public:
    void SetUpLines() override { ++setUps; }
    void ClearLines() override { ++clears; }
    // Counted each time the frame, or Open's set-up callback, asks the view to set up its lines.
    int setUps = 0;
    // Counted each time the frame clears the view's lines, which happens when it leaves the view.
    int clears = 0;
};

class MainFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        frame_ = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame_->CreateMainFrame());
        MainFrame = frame_.get();
        // The frame starts on the launcher view, so every test begins with view 0 current and the
        // launcher's menu shown.
        frame_->GetLauncher().OnOpenView("");
    }
    void TearDown() override
    {
        // The global is cleared first so it never points at a frame that is being destroyed or is
        // already gone.
        MainFrame = nullptr;
        frame_.reset();
        ShellTest::TearDown();
    }
    // Returns the view the factory made, or nullptr when the frame did not call the factory
    // because view n is already current or already kept. The test never deletes what it makes.
    CountingView* Open(int n)
    {
        CountingView* made = nullptr;
        frame_->OpenView(
            n, [&]() { return made = new CountingView; },
            [](ui::View* v) { static_cast<CountingView*>(v)->SetUpLines(); },
            "CMainFrame::StudentView pointer %u\n");
        return made;
    }
    std::vector<std::string>& Boxes() { return ui::test::GetHooks().messageBoxTexts; }
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(MainFrameTest, ViewSwitchingKeepsViewsAndSwapsMenus)
{
    // The launcher's menu; later steps check that the frame swaps this menu out and back.
    EXPECT_EQ(frame_->GetMenu().GetId(), 104);
    // Menu 105 is registered here so the student view has a menu for the frame to swap in.
    ui::RegisterMenu({105, {ui::Popup("&File", {ui::Item(57665, "E&xit")})}});
    CountingView* students = Open(3);
    ASSERT_NE(students, nullptr);
    EXPECT_EQ(frame_->GetCurrentView(), 3);
    EXPECT_EQ(frame_->GetMenu().GetId(), 105);
    // The test expects the view's control id to be its number, 3, offset by 59648.
    EXPECT_EQ(students->GetDlgCtrlID(), 3 + 59648);
    EXPECT_TRUE(students->IsWindowVisible());
    EXPECT_FALSE(frame_->GetLauncher().IsWindowVisible());
    EXPECT_EQ(students->setUps, 1);

    // The same view again does nothing.
    EXPECT_EQ(Open(3), nullptr);
    // Opening the current view again neither makes a new view nor sets the old one up again.
    EXPECT_EQ(students->setUps, 1);

    CountingView* payments = Open(6);
    EXPECT_FALSE(students->IsWindowVisible());
    EXPECT_EQ(frame_->GetPreviousView(), 3);

    frame_->ReturnToMainView();
    // Leaving a view clears its lines once, and the view it left becomes the previous view.
    EXPECT_EQ(payments->clears, 1);
    EXPECT_EQ(frame_->GetCurrentView(), 0);
    EXPECT_EQ(frame_->GetPreviousView(), 6);
    EXPECT_TRUE(frame_->GetLauncher().IsWindowVisible());
    EXPECT_EQ(frame_->GetMenu().GetId(), 104);

    // Kept: the second opening switches to the same object.
    EXPECT_EQ(Open(3), nullptr);
    EXPECT_EQ(frame_->GetViewObject(3), students);
    frame_->UpdateView(3);
    // setUps went from 1 to 3 across the second switch to view 3 and UpdateView.
    EXPECT_EQ(students->setUps, 3);
}

TEST_F(MainFrameTest, StatusPanesFollowTheMode)
{
    ui::StatusBar& bar = frame_->GetStatusBar();
    const int panes[] = {30115, 30116, 30118, 30117};
    // All four panes start collapsed at zero width, so mode text set now is not shown.
    for (int id : panes) EXPECT_EQ(bar.GetPaneWidth(id), 0) << id;
    frame_->SetViewModeText("Students");
    EXPECT_EQ(bar.GetPaneText(30117), "");
    EXPECT_FALSE(frame_->QueryCommandState(30030).IsChecked());

    // Command 30030 expands the panes and checks its item; sending it again collapses them.
    ASSERT_TRUE(frame_->SendCommand(30030));
    const int widths[] = {60, 60, 80, 60};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.GetPaneWidth(panes[i]), widths[i]) << panes[i];
    EXPECT_TRUE(frame_->QueryCommandState(30030).IsChecked());
    EXPECT_EQ(AppSettings().m_nStatusPaneMode, 0);
    frame_->SetViewModeText("Students");
    EXPECT_EQ(bar.GetPaneText(30117), "Students");

    frame_->ShowUserCount(3);
    EXPECT_EQ(bar.GetPaneText(30115), "Users 3");
    // 0xFFFFFFFF blanks the pane instead of printing a number; ShowLineNumber does the same.
    frame_->ShowUserCount(0xFFFFFFFF);
    EXPECT_EQ(bar.GetPaneText(30115), "");
    frame_->ShowRefreshState(0);
    EXPECT_EQ(bar.GetPaneText(30116), "Refresh OFF");
    frame_->ShowRefreshState(1);
    EXPECT_EQ(bar.GetPaneText(30116), "Refresh ON");
    frame_->ShowLineNumber(12);
    EXPECT_EQ(bar.GetPaneText(30118), "Line 12");
    frame_->ShowLineNumber(0xFFFFFFFF);
    EXPECT_EQ(bar.GetPaneText(30118), "");

    frame_->SendCommand(30030);
    EXPECT_EQ(bar.GetPaneWidth(30118), 0);
}

// View, status Bar hides and shows the status bar; the view takes its room, the item is checked
// while the bar shows.
TEST_F(MainFrameTest, StatusBarCommandHidesAndShowsTheBar)
{
    // The view's rectangle with the bar shown; hiding the bar lengthens the view by exactly the
    // bar's height, and showing it again restores this rectangle.
    const ui::DCRect withBar = frame_->GetViewRect();
    EXPECT_TRUE(frame_->QueryCommandState(CMainFrame::kCmdStatusBar).IsEnabled());
    EXPECT_TRUE(frame_->QueryCommandState(CMainFrame::kCmdStatusBar).IsChecked());
    EXPECT_TRUE(frame_->SendCommand(CMainFrame::kCmdStatusBar));
    EXPECT_FALSE(frame_->GetStatusBar().IsWindowVisible());
    EXPECT_FALSE(frame_->QueryCommandState(CMainFrame::kCmdStatusBar).IsChecked());
    EXPECT_EQ(frame_->GetViewRect().bottom, withBar.bottom + frame_->GetStatusBar().GetHeight());
    EXPECT_TRUE(frame_->SendCommand(CMainFrame::kCmdStatusBar));
    EXPECT_TRUE(frame_->QueryCommandState(CMainFrame::kCmdStatusBar).IsChecked());
    EXPECT_EQ(frame_->GetViewRect(), withBar);
}

// A picture shown for some seconds leaves the program running (it is painted meanwhile) and its
// own timer closes it.
TEST_F(MainFrameTest, TimedPictureClosesOnItsTimerWithoutBlocking)
{
    // The window deletes itself later, from the event loop.
    auto* display = new CPictureDisplay;
    // Nothing here deletes the display, so the test relies on it removing itself.
    ASSERT_TRUE(display->CreateDisplayWindow("picture"));
    display->ShowPicture(folder_.FilePath("face.bmp"), 2.5);
    EXPECT_TRUE(display->IsCreated()) << "still shown when the call returns";
    // Firing timer 1 stands in for the picture's seconds running out; the test expects this to
    // close the window.
    ASSERT_TRUE(ui::test::FireTimer(*display, 1));
    EXPECT_FALSE(display->IsCreated());
}

TEST_F(MainFrameTest, CloseWithListViewReturnsToLauncher)
{
    Open(5);
    // With a list view open, closing only returns to the launcher: no question is asked and the
    // frame stays.
    frame_->OnClose();
    EXPECT_EQ(frame_->GetCurrentView(), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(frame_->IsCreated());
}

TEST_F(MainFrameTest, ExitQuestionCancelKeepsRunning)
{
    ui::test::GetHooks().messageBoxAnswers = {ui::IDCANCEL};
    frame_->OnClose();
    // Pumping runs any work the close posted, so the checks below see its final effect.
    ui::Application::PumpMessages();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Exit Dorvalquintex?"});
    EXPECT_TRUE(frame_->IsCreated());
    // A Cancel answer keeps both the frame and the launcher's database object.
    EXPECT_NE(frame_->GetLauncher().GetDatabase(), nullptr);
}

TEST_F(MainFrameTest, ExitQuestionOkEndsProgram)
{
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    frame_->OnClose();
    ui::Application::PumpMessages();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Exit Dorvalquintex?"});
    EXPECT_FALSE(frame_->IsCreated());
    // After an OK answer the frame is gone and the launcher no longer holds a database.
    EXPECT_EQ(frame_->GetLauncher().GetDatabase(), nullptr);
}

TEST_F(MainFrameTest, ExitSignalEndsWithoutQuestion)
{
    Open(4);
    int ended = 0;
    // The process-ending hook is replaced so the test can count the call and keep running.
    frame_->m_fnEndProcess = [&] { ++ended; };
    frame_->EndSessionNow();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(DatabaseOpen, 0);
}

TEST_F(MainFrameTest, CloseNoticeWaitsForTheOutermostHandler)
{
    DatabaseOpen = 1;
    UserAccessLevel = 9;
    CountingView* view = Open(7);
    {
        // As if a dialog's loop were running inside a command.
        CHandlerScope command;
        // Notice 2 sent inside an open handler scope is held; closing the inner scope does not
        // release it, and pumping while the outer scope is open leaves the database and view
        // untouched.
        frame_->SendMessage(CMainFrame::kMainFrameMsg, 2);
        {
            CHandlerScope dialogButton;
        }
        ui::Application::PumpMessages();
        EXPECT_EQ(DatabaseOpen, 1);
        EXPECT_EQ(frame_->GetCurrentView(), 7);
    }
    // Once the outermost scope has closed, the pump applies the notice: database closed, user
    // reset and the view left with its lines cleared once.
    ui::Application::PumpMessages();
    EXPECT_EQ(DatabaseOpen, 0);
    EXPECT_EQ(UserAccessLevel, 0);
    EXPECT_EQ(UserName, "None");
    EXPECT_EQ(frame_->GetCurrentView(), 0);
    EXPECT_EQ(view->clears, 1);
}

TEST_F(MainFrameTest, CloseNoticeClosesRecordWindows)
{
    struct Grid : ui::Window {
        void OnClose() override
        {
            closed = true;
            // A record window removes itself from the frame's list as it closes, so the frame's
            // close loop does not see it again.
            if (MainFrame) MainFrame->RemoveRecordWindow(this);
        }
        bool closed = false;
    } grid;
    frame_->AddRecordWindow(&grid);
    DatabaseOpen = 1;
    frame_->SendMessage(CMainFrame::kMainFrameMsg, 2);
    EXPECT_TRUE(grid.closed);
    EXPECT_EQ(DatabaseOpen, 0);
    // Other values do nothing.
    DatabaseOpen = 1;
    // Only value 2 closes the database; any other value returns 0 and leaves the flag set.
    EXPECT_EQ(frame_->SendMessage(CMainFrame::kMainFrameMsg, 7), 0);
    EXPECT_EQ(DatabaseOpen, 1);
}

}  // namespace
