// The end of the desktop session (SIGTERM) while another desk is on line and holds the database
// lock: the program, run as a child process, ends at once whatever it is doing (a dialog open, a
// change not backed up, the clerk's own exit under way, a report window open), with no backup, no
// question and no wait; the other desk is told and keeps working.

#include "StudioWalkTest.h"
#include "ShellTestSupport.h"

#include "platform/host/File.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestHooks.h"
#include "shell/DorvalquintexApp.h"
#include "shell/MainFrame.h"
#include "shell/MainView.h"
#include "shell/ProgramState.h"
#include "tests/support/DriverProcess.h"
#include "tests/support/ScriptedUi.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

const char* const kFolderVariable = "DQ_EXIT_CHILD_FOLDER";
const char* const kCaseVariable = "DQ_EXIT_CHILD_CASE";

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

void Touch(const std::string& path) { std::ofstream(path) << "1"; }

std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) names.insert(e.path().lexically_relative(folder).string());
    return names;
}

// Waits for a file the child writes; the bound only stops a hang.
bool WaitForFile(const std::string& path, pid_t child)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Exists(path) && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Exists(path);
}

// Ends the child, if it is still running, when the test ends.
struct Reaper {
    pid_t pid;
    ~Reaper()
    {
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
};

class ExitSignalBase : public StudioWalkTest {
protected:
    // Starts the program as a child process on the case.
    pid_t SpawnCase(const char* which)
    {
        ::setenv(kFolderVariable, folder_.c_str(), 1);
        ::setenv(kCaseVariable, which, 1);
        const pid_t child = SpawnChildTest("ExitSignalChild.DISABLED_RunsTheCaseUntilTheSignal");
        ::unsetenv(kFolderVariable);
        ::unsetenv(kCaseVariable);
        return child;
    }
    void SetUp() override
    {
        StudioWalkTest::SetUp();
        std::ofstream(name_ + ".rgs", std::ios::binary)
            << dqtest::UserEntry("front", "desk", 1, 10) << dqtest::UserEntry("office", "other", 2, 9);
        std::ofstream(folder_ + "/Dorvalquintex.usr", std::ios::binary) << "127.0.0.1\r\n127.0.0.2\r\n";
        std::ofstream(folder_ + "/Dorvalquintex.cfg", std::ios::binary) << "LAST|" << FilePath() << "\r\n";
        otherFolder_ = folder_ + "/other";
        std::filesystem::create_directory(otherFolder_);
        std::ofstream(otherFolder_ + "/Dorvalquintex.usr") << "127.0.0.1\r\n127.0.0.2\r\n";
    }

    std::string otherFolder_;
};

class ExitSignalTest : public ExitSignalBase, public ::testing::WithParamInterface<const char*> {};

// Each case: what the clerk has under way when the session ends.
TEST_P(ExitSignalTest, EndsAtOnceAndTheOtherDeskIsTold)
{
    Reaper reaper{SpawnCase(GetParam())};
    const pid_t child = reaper.pid;
    ASSERT_GT(child, 0);

    ASSERT_TRUE(WaitForFile(folder_ + "/ready", child)) << "the program did not open the studio";
    // The other desk joins and holds the database lock, as a save or a backup of its own does.
    DriverProcess other("127.0.0.2", "127.0.0.1", otherFolder_);
    ASSERT_TRUE(other.Started());
    const std::vector<std::string> opened = other.Command("opendb " + name_ + " other");
    ASSERT_EQ(opened, (std::vector<std::string>{"1", "2"})) << other.Transcript();
    ASSERT_EQ(other.Command("holddb"), std::vector<std::string>{"1"}) << other.Transcript();
    Touch(folder_ + "/go");
    ASSERT_TRUE(WaitForFile(folder_ + "/acting", child)) << "the case did not start";
    const std::set<std::string> before = FilesIn(folder_);

    ::kill(child, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(done, child) << "the program did not end on SIGTERM";
    reaper.pid = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // No backup and no scratch file: only the settings are written.
    std::set<std::string> after = FilesIn(folder_);
    for (const std::string& f : before) after.erase(f);
    EXPECT_TRUE(after.empty()) << *after.begin();
    // The other desk was told, keeps its lock, and works on: it saves and locks as the only user.
    EXPECT_TRUE(other.Eventually("users", "1")) << other.Transcript();
    EXPECT_EQ(other.Command("releasedb"), std::vector<std::string>{"0"});
    EXPECT_EQ(other.Command("addperson Later Ann")[0], "1") << other.Transcript();
    EXPECT_EQ(other.Command("lockdb"), std::vector<std::string>{"1"}) << other.Transcript();
    EXPECT_EQ(other.Command("unlockdb"), std::vector<std::string>{"1"});
    other.Stop();
}

// A backup waiting for its turn at the generations, which another desk holds: the wait is no
// sleep, and the signal ends the program within half a second.
TEST_F(ExitSignalBase, AWaitForTheBackupGenerationsEndsAtOnce)
{
    std::ofstream(folder_ + "/Dorvalquintex.cfg", std::ios::binary) << "LAST|" << name_ << "\r\n";
    // The generations' lock of the database file, held here as another desk's backup holds it.
    host::File turn;
    ASSERT_TRUE(turn.OpenExisting(FilePath()));
    ASSERT_TRUE(turn.Lock(uint64_t{1} << 34, 1));
    Reaper reaper{SpawnCase("generations")};
    const pid_t child = reaper.pid;
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitForFile(folder_ + "/ready", child)) << "the program did not open the studio";
    Touch(folder_ + "/go");
    ASSERT_TRUE(WaitForFile(folder_ + "/acting", child)) << "the case did not start";
    // The new backup is made and waits for its turn: its scratch file is beside the database.
    const std::string database = std::filesystem::path(FilePath()).filename().string();
    auto waiting = [&] {
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(FilePath()).parent_path()))
            if (e.path().filename().string().find(".backup.") != std::string::npos) return true;
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!waiting() && std::chrono::steady_clock::now() < until) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program ended before its backup waited";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(waiting()) << "the backup of " << database << " did not reach the generations";

    const auto signalled = std::chrono::steady_clock::now();
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto took = std::chrono::steady_clock::now() - signalled;
    reaper.pid = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
    EXPECT_FALSE(Exists(folder_ + "/backup ended"))
        << "the backup's wait ran to its end first: " << dqtest::ReadBytes(folder_ + "/backup ended");
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitSignalTest,
                         ::testing::Values("newperson", "changed", "exiting", "report"),
                         [](const auto& info) { return std::string(info.param); });

// The program as main runs it, in the parent's folder: it opens the studio, says "ready", waits
// for "go", puts the case under way, says "acting", and runs until the signal ends it.
TEST(ExitSignalChild, DISABLED_RunsTheCaseUntilTheSignal)
{
    const char* folderValue = std::getenv(kFolderVariable);
    const char* caseValue = std::getenv(kCaseVariable);
    if (folderValue == nullptr || caseValue == nullptr) GTEST_SKIP() << "runs only as a child process";
    const std::string folder = folderValue, which = caseValue;
    ui::test::EnsureApplication();
    ui::test::Hooks& h = ui::test::ResetHooks();
    h.scriptMessageBoxes = true;
    h.driveDialogs = true;
    h.dialogScripts.push_back([](ui::Dialog& d) {
        ui::test::SetText(d, 1005, "desk");
        ui::test::Click(d, ui::IDOK);
    });
    // A dialog or window of the case stays open until the signal.
    auto holdOpen = [folder] {
        Touch(folder + "/acting");
        ui::Application::RunNestedLoop([] { return false; });
    };
    h.dialogScripts.push_back([holdOpen](ui::Dialog&) { holdOpen(); });
    h.frameScripts.push_back([holdOpen](ui::Window&) { holdOpen(); });

    int idle = 0;
    bool started = false;
    idle = ui::Application::AddIdleHandler([&] {
        if (started || DatabaseOpen != 1 || MainFrame == nullptr) return;
        CMainView& launcher = MainFrame->GetLauncher();
        if (!Exists(folder + "/ready")) {
            if (which == "changed" || which == "exiting") {
                // A change not backed up yet: the exit backup would wait for the other desk's lock.
                CPerson p('C');
                p.m_sLastName = "Unsaved";
                p.m_sFirstName = "Backup";
                launcher.GetDatabase()->AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr);
            }
            Touch(folder + "/ready");
        }
        if (!Exists(folder + "/go")) return;
        started = true;
        ui::Application::RemoveIdleHandler(idle);
        if (which == "newperson") {
            launcher.HandleKey(ui::VK_F10, false);
        } else if (which == "report") {
            launcher.OnCommand(30072, 0);
            holdOpen();
        } else if (which == "generations") {
            const std::string backups = folder + "/backups";
            h.dialogScripts.clear();
            h.dialogScripts.push_back([backups](ui::Dialog& d) {
                ui::test::SetText(d, 1254, backups);
                ui::test::Click(d, ui::IDOK);
            });
            Touch(folder + "/acting");
            launcher.BackupDatabaseWithResult();
            std::ofstream told(folder + "/backup ended");
            for (const std::string& text : h.messageBoxTexts) told << text << "\n";
        } else {
            Touch(folder + "/acting");
            if (which == "exiting") {
                // The clerk confirms the exit and closing as the lock manager.
                h.messageBoxAnswers = {ui::IDOK, ui::IDNO};
                MainFrame->OnClose();
            }
        }
    });
    CDorvalquintexApp app;
    app.SetProgramFolder(folder);
    app.Run();
    ADD_FAILURE() << "the program ended without the signal";
}

}  // namespace
