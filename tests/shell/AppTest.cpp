/*
 * Tests the app's start and exit against a settings file and a lock folder in the test's own
 * folder. They cover a second copy that finds the lock held, a lock that cannot be made, a normal
 * start that shows the launcher, a start whose database cannot be opened, and how the frame is
 * shown at exit. Each test queues message box answers in the UI test hooks before the call that
 * shows the box, then checks the texts shown and the settings file left behind.
 */
#include "ShellTestSupport.h"

#include "common/DataPaths.h"
#include "widgets/CommandGuards.h"
#include "platform/host/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "shell/DorvalquintexApp.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"

#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace {

class AppTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Each test has its own lock folder, apart from a copy someone runs on this desk.
        ::setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
    }
    // Removes the variable so a later test does not find its lock folder in a folder this test
    // used.
    void TearDown() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        ShellTest::TearDown();
    }
};

TEST_F(AppTest, SecondCopyEndsAndLeavesSettings)
{
    // Lines end in CR LF; the second copy must leave this text byte for byte.
    const std::string settings = "LAST|/studio/db\r\nSHOW|SW_SHOWMAXIMIZED\r\nDIAGNOSTIC|0\r\n";
    folder_.WriteFile("Dorvalquintex.cfg", settings);
    // The test holds the lock first under this name, so the app's own start finds it already
    // taken.
    host::SingleInstance first("DorvalquintexMutex");
    ASSERT_TRUE(first.Acquire());

    // One OK answer for the one box the refused start shows.
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    CDorvalquintexApp second;
    second.SetProgramFolder(folder_.Path());
    second.InitApplication();
    // ExitInstance still runs after the failed start, and it must not rewrite the settings.
    EXPECT_FALSE(second.InitInstance());
    second.ExitInstance();
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts,
              std::vector<std::string>{"Dorvalquintex is already running!"});
    EXPECT_EQ(folder_.ReadFile("Dorvalquintex.cfg"), settings);
    EXPECT_TRUE(first.IsHeld());
}

// A lock that cannot be taken at all is not another copy running.
TEST_F(AppTest, ALockFileThatCannotBeMadeIsNotAnotherCopy)
{
    // A plain file stands where the lock folder should be, so no lock file can be made inside it.
    const std::string notAFolder = folder_.FilePath("plain-file");
    folder_.WriteFile("plain-file", "x");
    ::setenv("XDG_RUNTIME_DIR", notAFolder.c_str(), 1);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    CDorvalquintexApp app;
    app.SetProgramFolder(folder_.Path());
    app.InitApplication();
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts,
              std::vector<std::string>{"Dorvalquintex cannot start: its lock file in " + notAFolder +
                                       " cannot be made or locked."});
}

TEST_F(AppTest, StartShowsLauncherAndExitSavesSettings)
{
    // The keys are given out of order; the check after exit expects them back as BACKUP, SHOW,
    // STATUSPANES.
    folder_.WriteFile("Dorvalquintex.cfg", "STATUSPANES|SHOWNORMAL\r\nBACKUP|B:\r\nSHOW|SW_SHOWMAXIMIZED\r\n");
    CDorvalquintexApp app;
    app.SetProgramFolder(folder_.Path());
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ProgramFolder, folder_.Path());
    EXPECT_EQ(frame->GetWindowText(), "Dorvalquintex (no database open)");
    // The settings widened the panes during start-up.
    EXPECT_EQ(frame->GetStatusBar().GetPaneWidth(30118), 80);
    EXPECT_TRUE(frame->IsZoomed());

    // Sizes the frame and pumps messages so the launcher lays out its buttons before they are
    // checked.
    frame->MoveWindow({0, 0, 800, 600});
    ui::Application::PumpMessages();
    CMainView& launcher = frame->GetLauncher();
    EXPECT_NE(launcher.GetDatabase(), nullptr);
    for (int k = 0; k < 16; ++k) {
        EXPECT_TRUE(launcher.Button(k).IsWindowVisible()) << k;
        EXPECT_FALSE(launcher.Button(k).GetWindowText().empty()) << k;
    }
    // The grab is saved into the build folder, and the test fails if it cannot be written.
    const QPixmap shot = frame->GetWidget()->grab();
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(DQ_BINARY_DIR) + "/tests/shell/launcher.png")));

    app.ExitInstance();
    EXPECT_EQ(folder_.ReadFile("Dorvalquintex.cfg"),
              "BACKUP|B:\r\nSHOW|SW_SHOWMAXIMIZED\r\nSTATUSPANES|SHOWNORMAL\r\n");
}

// A start-up whose database cannot be opened keeps LAST for the next start.
TEST_F(AppTest, AFailedOpenAtStartKeepsTheLastDatabase)
{
    // The "gone" folder is never made, so opening this database at start fails.
    const std::string last = folder_.FilePath("gone/studio");
    folder_.WriteFile("Dorvalquintex.cfg", "LAST|" + last + "\r\n");
    ui::test::Hooks& hooks = ui::test::GetHooks();
    // Three answers are queued, but the test only checks that at least one box was shown.
    hooks.messageBoxAnswers = {ui::IDOK, ui::IDOK, ui::IDOK};
    CDorvalquintexApp app;
    app.SetProgramFolder(folder_.Path());
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(DatabaseOpen, 0);
    app.ExitInstance();
    EXPECT_NE(folder_.ReadFile("Dorvalquintex.cfg").find("LAST|" + last + "\r\n"), std::string::npos)
        << folder_.ReadFile("Dorvalquintex.cfg");
    EXPECT_FALSE(hooks.messageBoxTexts.empty()) << "the failure was told";
    // Empties the hooks so the next test does not get answers or texts left over from this one.
    hooks.messageBoxAnswers.clear();
    hooks.messageBoxTexts.clear();
}

// The frame's state at exit is saved, not the one it started with.
TEST_F(AppTest, ExitSavesHowTheFrameIsShownThen)
{
    const struct {
        const char* startedAs;
        bool maximiseBeforeExit;
        const char* saved;
    } cases[] = {
        {"SHOW|SW_SHOWMAXIMIZED\r\n", false, "SHOW|SW_SHOWNORMAL\r\n"},
        {"SHOW|SW_SHOWNORMAL\r\n", true, "SHOW|SW_SHOWMAXIMIZED\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startedAs);
        folder_.WriteFile("Dorvalquintex.cfg", c.startedAs);
        CDorvalquintexApp app;
        app.SetProgramFolder(folder_.Path());
        app.InitApplication();
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        // Before the change, the frame is maximised only in the case that started as
        // SW_SHOWMAXIMIZED.
        EXPECT_EQ(frame->IsZoomed(), !c.maximiseBeforeExit) << "as the settings say";
        if (c.maximiseBeforeExit) frame->GetWidget()->showMaximized();
        else frame->GetWidget()->showNormal();
        ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
        // Closes with one OK queued and pumps messages so the close is handled before ExitInstance
        // saves.
        frame->OnClose();
        ui::Application::PumpMessages();
        app.ExitInstance();
        EXPECT_NE(folder_.ReadFile("Dorvalquintex.cfg").find(c.saved), std::string::npos)
            << folder_.ReadFile("Dorvalquintex.cfg");
        // The texts are cleared on each pass so the next case starts with none.
        ui::test::GetHooks().messageBoxTexts.clear();
    }
}

}  // namespace
