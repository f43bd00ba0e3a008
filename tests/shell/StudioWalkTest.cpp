/*
 * Starts the program on the studio fixture and checks what its database file then holds. SetUp
 * builds the studio and gives it a port no other run uses. It then moves the file under a name
 * chosen for that port and writes the clerk's user entry and the computer's address beside it.
 * StartProgram needs that setup; ReadTheFile needs a running program, and it closes that program's
 * database before opening the file again in db_. TearDown shuts the application down and restores
 * the environment, the working folder and the shared settings.
 */
#include "StudioWalkTest.h"

#include "common/DataPaths.h"
#include "database/LanServer.h"
#include "database/StudioIdentity.h"
#include "dialogs/DatabaseDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestHooks.h"
#include "shell/DorvalquintexApp.h"
#include "widgets/CommandGuards.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"
#include "tests/support/DriverProcess.h"
#include "views/ScrollBase.h"

#include <cstdlib>
#include <fstream>

namespace {

// SetUp sets each of these variables, so TearDown unsets exactly this list.
const char* const kCopyVariables[] = {"XDG_RUNTIME_DIR", "DORVALQUINTEX_COMPUTERNAME", "DORVALQUINTEX_ADDRESS",
                                      "DORVALQUINTEX_SERVER"};

}  // namespace

void StudioWalkTest::SetUp()
{
    StudioTest::SetUp();
    workingFolder_ = std::filesystem::current_path();
    ui::test::GetHooks().manualTimers = true;
    AppSettings().m_fnStatusPanesChanged = nullptr;
    // Settings and program state are reset here and again in TearDown, so each test starts from
    // defaults.
    AppSettings().SetDefaults();
    ResetProgramState();
    ProgramFolder = folder_;
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    for (const char* v : {"DORVALQUINTEX_COMPUTERNAME", "DORVALQUINTEX_ADDRESS", "DORVALQUINTEX_SERVER"})
        ::setenv(v, "127.0.0.1", 1);

    BuildStudio();
    // A file name whose port no other run uses. The studio keeps the port it was made with, that
    // of the name it was built under (the same in every run): it is given the chosen name's, as
    // a studio made under that name has.
    const std::string file = ChooseLanName("W", ".dbs", {"127.0.0.1"}, GetLanPort);
    // ChooseLanName gives an empty name when it finds no free port.
    ASSERT_FALSE(file.empty()) << "no free port";
    const uint16_t port = GetLanPort(LanIdentity("127.0.0.1", file + ".dbs"));
    ASSERT_TRUE(db_->SaveParameterFields([port](stParameters& p) {
        CStudioIdentity::Made(port).PutIntoParameters(p.bytes.data());
        return true;
    }));
    // The database is closed and released before the rename below moves its file.
    db_->CloseDatabase();
    db_.reset();
    name_ = folder_ + "/" + file;
    std::filesystem::rename(root_ + ".dbs", FilePath());
    std::ofstream(name_ + ".rgs", std::ios::binary) << dqtest::UserEntry("front", "desk", 1, 10);
    std::ofstream(folder_ + "/Dorvalquintex.usr", std::ios::binary) << "127.0.0.1\r\n";
}

void StudioWalkTest::TearDown()
{
    // app_ is set only once StartProgram has run.
    if (app_) {
        if (CMainFrame* frame = app_->GetMainFrame()) frame->GetLauncher().OnCloseView(false);
        app_->ExitInstance();
        app_.reset();
    }
    for (const char* v : kCopyVariables) ::unsetenv(v);
    std::error_code ec;
    // The error_code overload keeps TearDown from throwing if the folder is gone.
    std::filesystem::current_path(workingFolder_, ec);
    AppSettings().m_fnStatusPanesChanged = nullptr;
    AppSettings().SetDefaults();
    ResetProgramState();
    StudioTest::TearDown();
}

void StudioWalkTest::StartProgram(bool openLast)
{
    // Without openLast the file is written empty, so no database opens at start.
    std::ofstream(folder_ + "/Dorvalquintex.cfg", std::ios::binary)
        << (openLast ? "LAST|" + FilePath() + "\r\n" : std::string());
    if (openLast)
        Script([](ui::Dialog& d) {
            ui::test::SetText(d, 1005, "DESK");
            ui::test::Click(d, ui::IDOK);
        });
    app_ = std::make_unique<CDorvalquintexApp>();
    app_->SetProgramFolder(folder_);
    app_->InitApplication();
    ASSERT_TRUE(app_->InitInstance());
    if (openLast) {
        ASSERT_EQ(DatabaseOpen, 1);
        // Level 10 is the level given in the user entry that SetUp writes.
        ASSERT_EQ(UserAccessLevel, 10);
    }
}

void StudioWalkTest::ReadTheFile()
{
    Frame().ReturnToMainView();
    Launcher().OnCloseView(false);
    // The program's copy must be closed before the file is opened a second time.
    ASSERT_EQ(DatabaseOpen, 0);
    db_ = std::make_unique<CDatabase>();
    db_->m_bNetworkDisabled = true;
    ASSERT_TRUE(db_->OpenDatabaseFile(name_));
}

CMainFrame& StudioWalkTest::Frame() { return *app_->GetMainFrame(); }
CMainView& StudioWalkTest::Launcher() { return Frame().GetLauncher(); }
CDatabase& StudioWalkTest::Db() { return *Launcher().GetDatabase(); }

bool StudioWalkTest::Highlight(CScrollBase& view, const std::string& part)
{
    for (int i = 0; i < view.m_nMaxLines; ++i) {
        char mark = 0, status = 0;
        std::string text;
        view.GetLine(i, mark, status, text);
        if (text.find(part) != std::string::npos) {
            view.m_nHiLiteLine = i;
            return true;
        }
    }
    // This loop runs only when no line matched; it reports every line to show what the view held.
    for (int i = 0; i < view.m_nMaxLines; ++i) {
        char mark = 0, status = 0;
        std::string text;
        view.GetLine(i, mark, status, text);
        ADD_FAILURE() << "no line holds \"" << part << "\"; line " << i << ": " << text;
    }
    return false;
}

void StudioWalkTest::Script(std::function<void(ui::Dialog&)> script)
{
    ui::test::GetHooks().dialogScripts.push_back(std::move(script));
}
