/*
 * Holds the shared shell-test pieces. A temporary folder is made with mkdtemp and removed with all
 * its contents on destruction, and files inside it are written and read whole. The fixture resets
 * the settings, program state and ui hooks before and after each test and fails a test whose hooks
 * recorded failures or kept unused answers. SpawnChildTest runs this same binary again to execute
 * one test in a child process.
 */
#include "dialogs/DatabaseDialogs.h"
#include "ShellTestSupport.h"

#include <spawn.h>

#include <cstdlib>

#include "widgets/CommandGuards.h"
#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "widgets/ExternalPrograms.h"
#include "platform/ui/TestHooks.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

ShellTempFolder::ShellTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dq-shell-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place. If it fails, path_ stays empty and the
    // destructor removes nothing.
    char* made = ::mkdtemp(pattern.data());
    if (made) path_ = made;
}

ShellTempFolder::~ShellTempFolder()
{
    std::error_code ec;
    // The error_code form of remove_all keeps a failed removal from throwing out of the
    // destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void ShellTempFolder::WriteFile(const std::string& name, const std::string& contents) const
{
    // Binary mode keeps the CRLF endings the tests write and compare exactly as given.
    std::ofstream out(FilePath(name), std::ios::binary);
    out << contents;
}

std::string ShellTempFolder::ReadFile(const std::string& name) const
{
    std::ifstream in(FilePath(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ShellTempFolder::Exists(const std::string& name) const
{
    return std::filesystem::exists(FilePath(name));
}

void ShellTest::SetUp()
{
    // Start-up makes the program folder (removed after the test) the working folder.
    workingFolder_ = std::filesystem::current_path();
    ui::test::EnsureApplication();
    SetDefaultDatabaseUi(&CDatabaseDialogs::Instance());
    ui::test::Hooks& h = ui::test::ResetHooks();
    h.scriptMessageBoxes = true;
    h.manualTimers = true;
    AppSettings().m_fnStatusPanesChanged = nullptr;
    AppSettings().SetDefaults();
    ResetProgramState();
    ProgramFolder = folder_.Path();
}

void ShellTest::TearDown()
{
    std::error_code ec;
    // Start-up may have moved into the test folder, so the old working folder is restored before
    // that folder is removed by folder_'s destructor.
    std::filesystem::current_path(workingFolder_, ec);
    EXPECT_FALSE(ec) << workingFolder_;
    ui::test::Hooks& h = ui::test::GetHooks();
    EXPECT_TRUE(h.failures.empty()) << h.failures.front();
    EXPECT_TRUE(h.messageBoxAnswers.empty()) << "unused scripted answers";
    ui::test::ResetHooks();
    AppSettings().m_fnStatusPanesChanged = nullptr;
    AppSettings().SetDefaults();
    ResetProgramState();
}

extern char** environ;

pid_t SpawnChildTest(const std::string& test)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The child runs the executable found through /proc/self/exe with a filter for the one test
    // and the flag that allows disabled tests. The argv strings stay alive until posix_spawn
    // returns.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = -1;
    return ::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) == 0 ? child : -1;
}
