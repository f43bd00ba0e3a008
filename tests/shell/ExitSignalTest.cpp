// The end of the desktop session (SIGTERM, SIGHUP) while the clerk has a dialog open and while
// other desks' notices are on their way: the dialog ends first, the database is closed only once
// its loop has returned, and no notice is handled for the database after that.

#include "StudioWalkTest.h"

#include "dialogs/RefreshHoldDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/TestHooks.h"
#include "shell/DorvalquintexApp.h"
#include "shell/ExitSignals.h"
#include "shell/MainFrame.h"
#include "shell/MainView.h"
#include "shell/ProgramState.h"

namespace {

const ui::DialogTemplate kHolding{9100, "Held", 0, 0, {
    {ui::Ctl::Edit, 1000, ""},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// A data-entry dialog on the database, holding its refresh while open as the sheets and the
// grids' menus do.
class HoldingDialog : public CRefreshHoldDialog {
public:
    HoldingDialog(ui::Window* parent, CDatabase* db) : CRefreshHoldDialog(kHolding, parent, db, "HoldingDialog") {}
};

class ExitSignalTest : public StudioWalkTest {};

TEST_F(ExitSignalTest, DialogEndsBeforeTheDatabaseClosesAndLaterNoticesFindNothing)
{
    StartProgram();
    CMainFrame& frame = Frame();
    {
        HoldingDialog dialog(&frame, &Db());
        Script([&](ui::Dialog& d) {
            // Another desk's notices on their way, then the end of the session.
            frame.PostMessage(CMainFrame::kMainFrameMsg, 1);
            frame.PostMessage(CMainFrame::kMainFrameMsg, 2);
            RaiseExitRequest();
            ASSERT_TRUE(ui::test::FireTimer(frame, CMainFrame::kSignalTimer));
            EXPECT_TRUE(d.HasEnded()) << "the dialog ends first";
            EXPECT_NE(Launcher().GetDatabase(), nullptr) << "not inside the dialog's loop";
            ui::Application::PumpMessages();
            EXPECT_EQ(DatabaseOpen, 1);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, std::vector<std::string>{}) << "nothing asked";
        EXPECT_NE(Launcher().GetDatabase(), nullptr);
    }
    frame.PostMessage(CMainFrame::kMainFrameMsg, 1);
    // The program idle again: the database closes, logged off, and the program ends.
    ui::Application::RunIdleHandlers();
    EXPECT_EQ(Launcher().GetDatabase(), nullptr);
    EXPECT_EQ(DatabaseOpen, 0);
    frame.PostMessage(CMainFrame::kMainFrameMsg, 1);
    frame.PostMessage(CMainFrame::kMainFrameMsg, 2);
    ui::Application::PumpMessages();
    EXPECT_FALSE(frame.IsCreated());
}

// Without a dialog the database closes at once; notices posted before the signal and handled
// after it act on nothing.
TEST_F(ExitSignalTest, NoticesPostedBeforeTheSignalAreDroppedAfterIt)
{
    StartProgram();
    CMainFrame& frame = Frame();
    frame.PostMessage(CMainFrame::kMainFrameMsg, 1);
    frame.PostMessage(CMainFrame::kMainFrameMsg, 2);
    RaiseExitRequest();
    ASSERT_TRUE(ui::test::FireTimer(frame, CMainFrame::kSignalTimer));
    EXPECT_EQ(Launcher().GetDatabase(), nullptr);
    EXPECT_EQ(DatabaseOpen, 0);
    ui::Application::PumpMessages();
    EXPECT_FALSE(frame.IsCreated());
    EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
}

}  // namespace
