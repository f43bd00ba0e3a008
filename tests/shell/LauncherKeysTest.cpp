// The launcher takes the keyboard back whenever a dialog, box or modal screen it opened closes:
// after a menu dialog chosen with Alt and the letters (the menu bar held the keys), after the
// kiosk, after a log-on (at start and by File, Switch users) and after the import with its wait
// box, the function keys reach it again without a click.

#include "StudioWalkTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestHooks.h"
#include "shell/DorvalquintexApp.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/MainView.h"
#include "tests/support/ScriptedUi.h"
#include "widgets/CommandGuards.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

#include <fstream>
#include <functional>

namespace {

constexpr int kKioskEntry = 1396;
constexpr int kSwitchUserPassword = 1467;

class LauncherKeysTest : public StudioWalkTest {
protected:
    QMenuBar* Bar() { return Frame().GetWidget()->findChild<QMenuBar*>(); }

    // As the clerk leaves the launcher for the menu: Alt and the letter, the bar holds the keys.
    void FocusTheBar()
    {
        QWidget* top = Frame().GetWidget();
        top->activateWindow();
        QApplication::setActiveWindow(top);
        Launcher().SetFocus();
        Bar()->setFocus(Qt::MenuBarFocusReason);
    }

    // The launcher has the keyboard, and F3 opens the student list from it.
    void ExpectKeysAtTheLauncher()
    {
        ui::Application::PumpMessages();
        EXPECT_EQ(QApplication::focusWidget(), Launcher().GetWidget());
        ui::test::PressKey(Frame(), ui::VK_F3);
        EXPECT_EQ(Frame().GetCurrentView(), 3);
        Frame().ReturnToMainView();
        ui::Application::PumpMessages();
    }
};

TEST_F(LauncherKeysTest, FunctionKeysReachTheLauncherAfterEachMenuDialogCloses)
{
    std::ofstream(name_ + ".rgs", std::ios::binary)
        << dqtest::UserEntry("front", "desk", 1, 10) + dqtest::UserEntry("back", "SHOP", 2, 10);
    StartProgram();
    ASSERT_NE(Bar(), nullptr);
    struct DialogCase {
        const char* name;
        int command;
        std::function<void(ui::Dialog&)> close;
    };
    const auto cancel = [](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); };
    const auto ok = [](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); };
    const DialogCase cases[] = {
        {"Setup, Studio data", 32862, cancel},
        {"Setup, price list", 30037, ok},
        {"Help, About", 57664, ok},
        // Only a user's password, typed into the kiosk's one box, ends it.
        {"Miscellaneous, Check-in by students", 32890,
         [](ui::Dialog& d) {
             ui::test::SetText(d, kKioskEntry, "desk");
             ui::test::Focus(d, kKioskEntry);
             ui::test::PressKey(d, ui::VK_RETURN);
         }},
        // The log-on box of another user: its box takes capitals, and passwords count their case.
        {"File, Switch users", 32911,
         [](ui::Dialog& d) {
             ui::test::SetText(d, kSwitchUserPassword, "SHOP");
             ui::test::Click(d, ui::IDOK);
         }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        FocusTheBar();
        Script([&c](ui::Dialog& d) {
            // The dialog's loop runs what the menu left queued.
            ui::Application::PumpMessages();
            c.close(d);
            EXPECT_TRUE(d.HasEnded());
        });
        ASSERT_TRUE(ui::test::ChooseMenuItem(Frame(), c.command));
        EXPECT_TRUE(ui::test::GetHooks().dialogScripts.empty()) << "the dialog ran";
        ExpectKeysAtTheLauncher();
    }
    EXPECT_EQ(Db().GetCurrentUser(), 2) << "the switch of users took";
    EXPECT_TRUE(ui::test::GetHooks().failures.empty()) << ui::test::GetHooks().failures.front();
}

// The log-on at start runs before the frame shows: the launcher has the keys once it does.
TEST_F(LauncherKeysTest, FunctionKeysReachTheLauncherAfterTheLogOnAtStart)
{
    StartProgram();
    ExpectKeysAtTheLauncher();
}

// Work under a wait box that disables the frame: the student import, chosen from the bar (it
// asks, browses and tells), and the refresh of the whole database by Ctrl+R at the launcher.
// When it is done the launcher has the keys again, not the bar.
TEST_F(LauncherKeysTest, FunctionKeysReachTheLauncherAfterWorkUnderAWaitBox)
{
    StartProgram();
    const std::string file = folder_ + "/students.txt";
    std::ofstream(file, std::ios::binary)
        << "Ann\tLeclair\t3/1/2026\t555-0101\t\t1 Main St\tTown\tST\t12345\t\t\tA\r\n";
    ui::test::Hooks& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    struct WorkCase {
        const char* name;
        std::function<void()> run;
    };
    const WorkCase cases[] = {
        {"Export/import, Student and contract import",
         [&] {
             h.fileDialogAnswers.push_back(file);
             h.messageBoxAnswers = {ui::IDOK, ui::IDOK};
             FocusTheBar();
             ASSERT_TRUE(ui::test::ChooseMenuItem(Frame(), 32935));
             EXPECT_TRUE(h.messageBoxAnswers.empty()) << "the file's contents said and the result told";
         }},
        {"Ctrl+R at the launcher",
         [&] {
             Launcher().SetFocus();
             ui::test::PressCtrlKey(Frame(), 'R');
         }},
    };
    for (const WorkCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_TRUE(Frame().IsWindowEnabled());
        ExpectKeysAtTheLauncher();
    }
    EXPECT_TRUE(h.failures.empty()) << h.failures.front();
}

// F4 and F5 pressed inside any list view open the purchase and the payment list, as the launcher's
// buttons do, and with their access check: a clerk below the button's level is refused and stays.
TEST_F(LauncherKeysTest, FourAndFiveInEveryListViewOpenThePurchaseAndPaymentLists)
{
    StartProgram();
    CMainFrame& frame = Frame();
    const std::function<void()> openers[CMainFrame::kViewCount] = {
        nullptr,
        [&] { frame.DatabaseView(&Db(), 0); },
        [&] { frame.TeacherView(&Db()); },
        [&] { frame.StudentView(&Db()); },
        [&] { frame.MaillistView(&Db(), 'C'); },
        [&] { frame.PurchaseView(&Db()); },
        [&] { frame.PaymentView(&Db()); },
        [&] { frame.ScheduleView(&Db()); },
        [&] { frame.InterviewView(&Db()); },
    };
    const struct {
        int vk;
        int button;  // the launcher's button of the key
        int view;    // the list it opens
    } keys[] = {{ui::VK_F4, 3, 5}, {ui::VK_F5, 4, 6}};
    ui::test::Hooks& h = ui::test::GetHooks();
    const uint8_t level = UserAccessLevel;
    for (int n = 1; n < CMainFrame::kViewCount; ++n) {
        for (const auto& k : keys) {
            SCOPED_TRACE(::testing::Message() << "view " << n << ", key " << k.vk);
            // Opened from the launcher, as the clerk does, with the view's keys in the view.
            frame.ReturnToMainView();
            openers[n]();
            ASSERT_EQ(frame.GetCurrentView(), n);
            frame.GetViewObject(n)->SetFocus();
            ui::Application::PumpMessages();

            UserAccessLevel = static_cast<uint8_t>(LauncherButtonLevel(k.button) - 1);
            h.messageBoxAnswers = {ui::IDOK};
            ui::test::PressKey(frame, k.vk);
            EXPECT_EQ(frame.GetCurrentView(), n) << "refused below the button's level";
            ASSERT_FALSE(h.messageBoxTexts.empty());
            EXPECT_EQ(h.messageBoxTexts.back().rfind("Access denied to this user.", 0), 0u)
                << h.messageBoxTexts.back();
            EXPECT_TRUE(h.messageBoxAnswers.empty());

            UserAccessLevel = level;
            ui::test::PressKey(frame, k.vk);
            EXPECT_EQ(frame.GetCurrentView(), k.view);
        }
    }
    frame.ReturnToMainView();
    EXPECT_TRUE(h.failures.empty()) << h.failures.front();
}

}  // namespace
