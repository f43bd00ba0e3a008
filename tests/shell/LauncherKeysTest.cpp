// The launcher takes the keyboard back whenever a dialog it opened closes: after a menu dialog
// chosen with Alt and the letters (the menu bar held the keys), after the log-on of File, Switch
// users, the function keys and Tab reach it again without a click.

#include "StudioWalkTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestHooks.h"
#include "shell/DorvalquintexApp.h"
#include "shell/MainFrame.h"
#include "shell/MainView.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace {

class LauncherKeysTest : public StudioWalkTest {};

TEST_F(LauncherKeysTest, FunctionKeysReachTheLauncherAfterEachMenuDialogCloses)
{
    StartProgram();
    CMainFrame& frame = Frame();
    QWidget* top = frame.GetWidget();
    QMenuBar* bar = top->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    struct DialogCase {
        const char* name;
        int command;
        std::function<void(ui::Dialog&)> close;
    };
    const auto cancel = [](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); };
    const DialogCase cases[] = {
        {"Setup, Studio data", 32862, cancel},
        {"Setup, price list", 30037, [](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); }},
        {"Help, About", 57664, [](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        top->activateWindow();
        QApplication::setActiveWindow(top);
        Launcher().SetFocus();
        // Alt and the letter: the bar holds the keyboard while its menu is chosen from.
        bar->setFocus(Qt::MenuBarFocusReason);
        Script([&c](ui::Dialog& d) {
            // The dialog's loop runs what the menu left queued.
            ui::Application::PumpMessages();
            c.close(d);
        });
        ASSERT_TRUE(ui::test::ChooseMenuItem(frame, c.command));
        ui::Application::PumpMessages();
        EXPECT_TRUE(ui::test::GetHooks().dialogScripts.empty()) << "the dialog ran";
        EXPECT_EQ(QApplication::focusWidget(), Launcher().GetWidget());
        // F3 opens the student list from the keyboard.
        ui::test::PressKey(frame, ui::VK_F3);
        EXPECT_EQ(frame.GetCurrentView(), 3);
        frame.ReturnToMainView();
        ui::Application::PumpMessages();
    }
    EXPECT_TRUE(ui::test::GetHooks().failures.empty()) << ui::test::GetHooks().failures.front();
}

}  // namespace
