// The launcher on the real database road: the database named by LAST opens at start with a
// scripted log-on, the refresh timer applies another copy's change, the end of the session
// (SIGTERM) closes the file as a normal exit does, and the purge command asks for its dates.
// This process is the server computer 127.0.0.1; the other copy is a dq_driver on 127.0.0.2.

#include "views/FrameWndReport.h"
#include "reports/ReportFrame.h"
#include "reports/Reports.h"
#include "views/RtfViewer.h"
#include "ShellTestSupport.h"

#include "tests/support/DriverProcess.h"
#include "tests/support/TestFiles.h"

#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "common/Backup.h"
#include "platform/host/Drives.h"
#include "common/DataPaths.h"
#include "common/DateTime.h"
#include "database/Database.h"
#include "tests/support/ScriptedUi.h"
#include "database/DbEngine.h"
#include "database/LanServer.h"
#include "database/UserRegData.h"
#include "database/SettingsRecords.h"
#include "database/StudioFileDoor.h"
#include "database/StudioFilePolicy.h"
#include "platform/host/File.h"
#include "platform/host/FileActs.h"
#include "dialogs/DialogGetPurgeDates.h"
#include "widgets/DialogSetDateTime.h"
#include "platform/ui/Application.h"
#include "platform/host/Format.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestHooks.h"
#include "shell/DorvalquintexApp.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"
#include "records/Category.h"
#include "views/DatabaseView.h"
#include "views/FrameReportView.h"
#include "views/ScrollBase.h"
#include "views/SpreadsheetGrid.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PrinterDC.h"
#include "common/TextFormat.h"
#include "views/ReportGrid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>


namespace {

using Words = std::vector<std::string>;
const char* const kChildFolderVariable = "DQ_LAUNCHER_CHILD_FOLDER";
const char* const kChildStudioVariable = "DQ_LAUNCHER_CHILD_STUDIO";

using dqtest::UserEntry;

void ScriptPassword(const std::string& text)
{
    ui::test::GetHooks().dialogScripts.push_back([=](ui::Dialog& d) {
        ui::test::SetText(d, 1005, text);
        ui::test::Click(d, ui::IDOK);
    });
}

void SetCopyEnvironment(const std::string& runtimeFolder)
{
    ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    ::setenv("DORVALQUINTEX_COMPUTERNAME", "127.0.0.1", 1);
    ::setenv("DORVALQUINTEX_ADDRESS", "127.0.0.1", 1);
    ::setenv("DORVALQUINTEX_SERVER", "127.0.0.1", 1);
}

class LauncherRoadTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetCopyEnvironment(folder_.Path());
        ui::test::GetHooks().driveDialogs = true;
        const std::string file = ChooseLanName("L", ".dbs", {"127.0.0.1", "127.0.0.2"}, GetLanPort);
        ASSERT_FALSE(file.empty()) << "no free port";
        name_ = folder_.Path() + "/" + file;
        std::ofstream(name_ + ".rgs", std::ios::binary)
            << UserEntry("front", "desk", 1, 9) << UserEntry("office", "other", 2, 9);
        folder_.WriteFile("Dorvalquintex.usr", "127.0.0.1\r\n127.0.0.2\r\n");
        MakeFixture();
    }
    void TearDown() override
    {
        if (app_) {
            if (CMainFrame* frame = app_->GetMainFrame()) frame->GetLauncher().OnCloseView(false);
            app_->ExitInstance();
            app_.reset();
        }
        for (const char* v : {"XDG_RUNTIME_DIR", "DORVALQUINTEX_COMPUTERNAME", "DORVALQUINTEX_ADDRESS",
                              "DORVALQUINTEX_SERVER"})
            ::unsetenv(v);
        ShellTest::TearDown();
    }

    // The fixture database: one person, made by a copy working alone.
    void MakeFixture()
    {
        CDatabase db;
        db.m_bNetworkDisabled = true;
        ScriptPassword("desk");
        ASSERT_TRUE(db.OpenDatabase(name_, 0));
        CPerson p('C');
        p.m_sLastName = "Smith";
        p.m_sFirstName = "Ann";
        ASSERT_EQ(db.AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr), 1);
        code_ = p.m_nCode;
        db.CloseDatabase();
        ResetProgramState();
        ProgramFolder = folder_.Path();
    }

    // A line for every list view: a teacher, a student with an interview, a purchase, a payment
    // and a schedule item, saved by a copy working alone.
    void AddListViewLines()
    {
        CDatabase db;
        db.m_bNetworkDisabled = true;
        ScriptPassword("desk");
        ASSERT_TRUE(db.OpenDatabase(name_, 0));
        const DATE now = GetNow();
        uint32_t code = NO_CODE;
        CPerson teacher('E');
        teacher.m_sFirstName = "Bob";
        teacher.m_sLastName = "Lead";
        teacher.m_nSequence = 1;
        ASSERT_NE(db.SaveItem(TABLE_PERSON, &teacher, &code), LOC_NONE);
        CPerson guest('C');
        guest.m_sFirstName = "Carl";
        guest.m_sLastName = "Jones";
        guest.m_nSequence = 2;
        auto interview = std::make_unique<CInterview>();
        interview->m_cKind = 'V';
        interview->m_dDate = now;
        interview->m_nField4 = code;
        guest.m_Interviews.push_back(std::move(interview));
        ASSERT_NE(db.SaveItem(TABLE_PERSON, &guest, &code), LOC_NONE);
        CPurchaseRecord purchase;
        purchase.m_nSequence = 0;
        purchase.m_nPerson = code_;
        purchase.m_sDescription = "Bronze package";
        purchase.m_dDate = now;
        purchase.m_dStartDate = now;
        ASSERT_NE(db.SaveItem(TABLE_PURCHASE, &purchase, &code), LOC_NONE);
        CPaymentRecord received;
        received.m_cType = 'R';
        received.m_cReceived = 'R';
        received.m_dAmount = 30.5;
        received.m_dDate = now;
        received.m_nPerson = code_;
        received.m_sName = "Ann Smith";
        ASSERT_NE(db.SaveItem(TABLE_PAYMENT, &received, &code), LOC_NONE);
        CScheduleRecord party;
        party.m_sText = "Studio party";
        party.m_cRepeat = 'O';
        party.m_dFirstDate = now + 1.0;
        ASSERT_NE(db.SaveItem(TABLE_SCHEDULE, &party, &code), LOC_NONE);
        db.CloseDatabase();
        ResetProgramState();
        ProgramFolder = folder_.Path();
    }

    // Starts the program object with LAST naming the fixture and the log-on answered.
    void StartWithLast()
    {
        StartWith("LAST|" + name_ + ".dbs\r\n");
    }
    // The same with the settings file given (none: as it stands); `scripts` adds the dialogs
    // that start-up meets after the log-on.
    void StartWith(const std::string& settings, const std::function<void()>& scripts = nullptr)
    {
        if (!settings.empty()) folder_.WriteFile("Dorvalquintex.cfg", settings);
        ScriptPassword("DESK");
        if (scripts) scripts();
        app_ = std::make_unique<CDorvalquintexApp>();
        app_->SetProgramFolder(folder_.Path());
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }
    CMainView& Launcher() { return app_->GetMainFrame()->GetLauncher(); }
    CDatabase* Db() { return Launcher().GetDatabase(); }
    size_t Categories() { return Db()->GetItemList(TABLE_CATEGORY)->size(); }
    // The other copy on 127.0.0.2 with the fixture open; `linked` false gives it a computer
    // list of its own name only, so that neither copy finds the other (each counts one user).
    std::unique_ptr<DriverProcess> StartOtherCopy(bool linked)
    {
        const std::string otherFolder = folder_.FilePath("other");
        std::filesystem::create_directory(otherFolder);
        std::ofstream(otherFolder + "/Dorvalquintex.usr")
            << (linked ? "127.0.0.1\r\n127.0.0.2\r\n" : "127.0.0.2\r\n");
        auto other = std::make_unique<DriverProcess>("127.0.0.2", "127.0.0.1", otherFolder);
        if (!other->Started()) return nullptr;
        const Words opened = Run(*other, "opendb " + name_ + " other");
        if (opened.size() != 2 || opened[0] != "1") {
            ADD_FAILURE() << "the other copy did not open the database: " << other->Transcript();
            return nullptr;
        }
        EXPECT_EQ(opened[1], linked ? "2" : "1");
        return other;
    }
    // The raw database view over the open database, current in the frame.
    CDatabaseView* ShowRawView()
    {
        Launcher().OnCommand(30029, 0);
        return dynamic_cast<CDatabaseView*>(app_->GetMainFrame()->GetViewObject(1));
    }
    std::string FirstName()
    {
        const CPerson* p = static_cast<const CPerson*>(Db()->GetItem(TABLE_PERSON, code_));
        return p ? p->m_sFirstName : "-";
    }

    // A driver command answered while this copy keeps its message loop running.
    static Words Run(DriverProcess& copy, const std::string& command, int timeoutMs = 30000)
    {
        copy.Send(command);
        const std::string word = command.substr(0, command.find(' '));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            if (copy.HasAnswerWithin(word, 20)) return copy.Answer(word, 0);
        }
        return {"TIMEOUT"};
    }

    std::string name_;
    uint32_t code_ = 0;
    std::unique_ptr<CDorvalquintexApp> app_;
};

TEST_F(LauncherRoadTest, LastOpensTheDatabaseAtStart)
{
    StartWithLast();
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(CurrentDatabasePath, name_ + ".dbs");
    ASSERT_TRUE(Db()->IsDatabaseOpen());
    EXPECT_EQ(FirstName(), "Ann");
    EXPECT_EQ(UserAccessLevel, 9);
    // The default refresh interval (one second) starts the refresh timer.
    EXPECT_TRUE(Launcher().HasTimer(CMainView::kRefreshTimer));

    app_->GetMainFrame()->GetLauncher().OnCloseView(false);
    app_->ExitInstance();
    app_.reset();
    EXPECT_EQ(folder_.ReadFile("Dorvalquintex.cfg").rfind("LAST|" + name_ + ".dbs\r\n", 0), 0u);
}

// The Exit button ends the program as File, Exit does: a changed database is backed up to the
// path the clerk gives, never silently.
TEST_F(LauncherRoadTest, ExitButtonAsksForTheBackupPath)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    Db()->m_bDatabaseChanged = true;
    ui::test::Hooks& h = ui::test::GetHooks();
    h.driveDialogs = true;
    h.dialogsRun.clear();
    h.messageBoxTexts.clear();
    h.messageBoxAnswers = {ui::IDOK};
    h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    Launcher().SelectButton(0, 0);
    Launcher().HandleKey(ui::VK_RETURN, false);
    ui::Application::PumpMessages();
    EXPECT_EQ(h.messageBoxTexts, Words{"Exit Dorvalquintex?"});
    EXPECT_EQ(h.dialogsRun, std::vector<int>{226}) << "the backup's path";
    EXPECT_EQ(DatabaseOpen, 0);
    app_->ExitInstance();
    app_.reset();
}

TEST_F(LauncherRoadTest, WrongPasswordOpensNothing)
{
    folder_.WriteFile("Dorvalquintex.cfg", "LAST|" + name_ + ".dbs\r\n");
    ScriptPassword("nobody");
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO};
    app_ = std::make_unique<CDorvalquintexApp>();
    app_->SetProgramFolder(folder_.Path());
    app_->InitApplication();
    ASSERT_TRUE(app_->InitInstance());
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, Words{"Password not recognized. Try again?"});
    EXPECT_EQ(DatabaseOpen, 0);
    EXPECT_FALSE(Db()->IsDatabaseOpen());
    EXPECT_FALSE(Launcher().HasTimer(CMainView::kRefreshTimer));
}

TEST_F(LauncherRoadTest, RefreshTimerAppliesAnotherCopysChange)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    const std::string otherFolder = folder_.FilePath("other");
    std::filesystem::create_directory(otherFolder);
    std::ofstream(otherFolder + "/Dorvalquintex.usr") << "127.0.0.1\r\n127.0.0.2\r\n";
    DriverProcess other("127.0.0.2", "127.0.0.1", otherFolder);
    ASSERT_TRUE(other.Started());
    const Words opened = Run(other, "opendb " + name_ + " other");
    ASSERT_EQ(opened.size(), 2u) << opened.at(0);
    ASSERT_EQ(opened[0], "1");

    ASSERT_EQ(Run(other, "editperson " + std::to_string(code_) + " Anna"), Words{"1"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FirstName() != "Anna" && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(ui::test::FireTimer(Launcher(), CMainView::kRefreshTimer));
        ui::Application::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(FirstName(), "Anna");
    EXPECT_EQ(Db()->m_nUsersOnLine, 2u);

    Run(other, "closedb");
    other.Stop();
}

// Another desk appends the default categories: its notices reach this desk, whose refresh
// timer (or the notice itself) re-reads them, and the view shown re-reads its lines.
TEST_F(LauncherRoadTest, CategoriesAddedOnAnotherDeskAreListedAfterTheRefresh)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    CDatabaseView* view = ShowRawView();
    ASSERT_NE(view, nullptr);
    const size_t blocksBefore = view->GetLocations().size();
    std::unique_ptr<DriverProcess> other = StartOtherCopy(true);
    ASSERT_TRUE(other);
    ASSERT_EQ(Categories(), 0u);

    ASSERT_EQ(Run(*other, "categories"), Words{"35"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Categories() != 35u && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(ui::test::FireTimer(Launcher(), CMainView::kRefreshTimer));
        ui::Application::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(Categories(), 35u) << other->Transcript();
    const auto& list = *Db()->GetItemList(TABLE_CATEGORY);
    EXPECT_EQ(static_cast<const CCategory*>(list.front().pItem)->m_sName, "Private lesson");
    EXPECT_EQ(static_cast<const CCategory*>(list.back().pItem)->m_sName, "Wages paid");
    EXPECT_EQ(list.back().nSequence, 34u);
    EXPECT_GE(view->GetLocations().size(), blocksBefore + 35);
    EXPECT_TRUE(Db()->m_aRefreshFlags.empty());

    // And the other way: this desk's categories reach the other copy.
    ui::test::GetHooks().messageBoxAnswers = {ui::IDYES};
    Launcher().OnCommand(32940, 0);
    EXPECT_EQ(Categories(), 70u);
    const auto back = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Words counted;
    while ((counted = Run(*other, "count 5")) != Words{"70"} && std::chrono::steady_clock::now() < back)
        ASSERT_EQ(Run(*other, "refresh"), Words{"1"});
    EXPECT_EQ(counted, Words{"70"});
    Run(*other, "closedb");
    other->Stop();
}

// Two desks that did not find each other on the network (each counts one user): no notice
// comes, but the file's change journal counts the other desk's change, so the refresh timer
// reads it; File, reFresh (Ctrl+R, here from the view shown) re-reads the file whole.
TEST_F(LauncherRoadTest, CtrlRReadsWhatADeskOutsideTheLinkWrote)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    CDatabaseView* view = ShowRawView();
    ASSERT_NE(view, nullptr);
    const size_t blocksBefore = view->GetLocations().size();
    std::unique_ptr<DriverProcess> other = StartOtherCopy(false);
    ASSERT_TRUE(other);
    EXPECT_EQ(Db()->m_nUsersOnLine, 1u);
    ASSERT_EQ(Run(*other, "categories"), Words{"35"});
    ASSERT_TRUE(ui::test::FireTimer(Launcher(), CMainView::kRefreshTimer));
    ui::Application::PumpMessages();
    EXPECT_EQ(Categories(), 35u);

    ASSERT_TRUE(app_->GetMainFrame()->QueryCommandState(30003).IsEnabled());
    view->HandleKey('R', true);
    EXPECT_EQ(Categories(), 35u);
    EXPECT_GE(view->GetLocations().size(), blocksBefore + 35);
    EXPECT_EQ(FirstName(), "Ann");

    // From the launcher too: the other desk's next change is read by Ctrl+R.
    app_->GetMainFrame()->ReturnToMainView();
    ASSERT_EQ(Run(*other, "editperson " + std::to_string(code_) + " Anna"), Words{"1"});
    Launcher().HandleKey('R', true);
    EXPECT_EQ(FirstName(), "Anna");
    Run(*other, "closedb");
    other->Stop();
}

TEST_F(LauncherRoadTest, PurgeCommandAsksForTheDates)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    CMainFrame& frame = *app_->GetMainFrame();
    // Both commands are live in the program's menu for the master (level 9).
    for (const int id : {30096, 30099}) EXPECT_TRUE(frame.QueryCommandState(id).IsEnabled()) << id;
    auto& h = ui::test::GetHooks();
    // Cancel in the date prompt changes nothing.
    h.messageBoxAnswers = {ui::IDNO};
    h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    ASSERT_TRUE(frame.SendCommand(30099));
    EXPECT_EQ(FirstName(), "Ann");
    EXPECT_EQ(h.dialogsRun.back(), 310);

    // Cut-off dates after the person's entry: a person with no activities goes.
    const DATE cutOff = std::floor(AddToDate(GetNow(), 30, 0, 0, 0));
    h.messageBoxAnswers = {ui::IDNO};
    h.dialogScripts.push_back([cutOff](ui::Dialog& d) {
        auto& prompt = static_cast<CDialogGetPurgeDates&>(d);
        prompt.m_NoActivities.SetValue(cutOff);
        prompt.m_WithActivities.SetValue(cutOff);
        ui::test::Click(d, 1000);
    });
    ASSERT_TRUE(frame.SendCommand(30099));
    EXPECT_EQ(h.dialogsRun.back(), 310);
    EXPECT_EQ(FirstName(), "-");
    EXPECT_EQ(h.messageBoxTexts.front(), "Would you like to do a backup first?");
}

TEST_F(LauncherRoadTest, SetupCommandsEditStudioDataParametersAndPriceList)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    auto& h = ui::test::GetHooks();
    h.dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Studio data");
        ui::test::SetText(d, 1362, "Moonlight");
        ui::test::Click(d, 1000);
    });
    Launcher().OnCommand(32862, 0);
    EXPECT_EQ(Db()->GetStudioStrings().sStudioName, "Moonlight");

    AppSettings().m_sBackupDrive = "E:";
    h.dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1337), "E:");
        ui::test::SetText(d, 1453, "4");
        ui::test::SetText(d, 1223, "7");
        ui::test::Click(d, 1000);
    });
    Launcher().OnCommand(30088, 0);
    EXPECT_EQ(AppSettings().m_nTimedBackup, 4);
    EXPECT_EQ(Db()->m_Parameters.GetInt(param::kRefreshSeconds), 7);

    h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    Launcher().OnCommand(30037, 0);
    EXPECT_EQ(h.dialogsRun.back(), 232);

    // What was saved is what the file holds.
    CDatabase reader;
    reader.m_bNetworkDisabled = true;
    ScriptPassword("other");
    Launcher().OnCloseView(false);
    ASSERT_TRUE(reader.OpenDatabase(name_, 0));
    EXPECT_EQ(reader.GetStudioStrings().sStudioName, "Moonlight");
    EXPECT_EQ(reader.m_Parameters.GetInt(param::kRefreshSeconds), 7);
    reader.CloseDatabase();
}

TEST_F(LauncherRoadTest, ClearDeletedDataPurgesOnlyOnTheLockManagersYes)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    auto& h = ui::test::GetHooks();
    h.messageBoxAnswers = {ui::IDYES};
    ASSERT_EQ(Db()->DeleteTableItem(TABLE_PERSON, code_, 1), 1);
    const auto reportNamesSmith = [&] {
        h.messageBoxTexts.clear();
        // The report opens in the rich-text viewer, which the script closes.
        h.frameScripts.push_back([](ui::Window& w) {
            EXPECT_EQ(w.GetWindowText(), "Rich-Text Editor");
            static_cast<ui::FrameWindow&>(w).SendCommand(CRtfViewerFrame::kCmdExit);
        });
        Launcher().OnCommand(30013, 0);
        bool found = false;
        for (const std::string& line : Db()->m_aLastReport)
            found = found || line.find("Smith") != std::string::npos;
        return found;
    };
    ASSERT_TRUE(reportNamesSmith());

    Launcher().m_fnIsLockManager = [] { return false; };
    h.messageBoxTexts.clear();
    h.messageBoxAnswers = {ui::IDOK};
    Launcher().OnCommand(30008, 0);
    ASSERT_EQ(h.messageBoxTexts.size(), 1u);
    EXPECT_EQ(h.messageBoxTexts[0], "Only the user on computer " + Db()->GetLockMngrName() +
                                        " should perform this operation.");
    EXPECT_TRUE(reportNamesSmith());

    Launcher().m_fnIsLockManager = [] { return true; };
    h.messageBoxTexts.clear();
    h.messageBoxAnswers = {ui::IDNO};
    Launcher().OnCommand(30008, 0);
    ASSERT_FALSE(h.messageBoxTexts.empty());
    EXPECT_EQ(h.messageBoxTexts[0], "Are you sure you want to permanently delete items marked for deletion?");
    EXPECT_TRUE(reportNamesSmith()) << "No keeps the deleted items";

    h.messageBoxAnswers = {ui::IDYES, ui::IDOK};  // and OK to the name of the copy kept
    Launcher().OnCommand(30008, 0);
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_FALSE(reportNamesSmith());
}

// The integrity tests show their lines in the rich-text viewer over REPORT.RTF; the web page
// view opens the chosen page.
TEST_F(LauncherRoadTest, IntegrityTestsOpenTheViewerAndWebPagesOpenAFrame)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    auto& h = ui::test::GetHooks();
    for (int command : {30017, 30007, 30015}) {
        std::filesystem::remove(folder_.FilePath("REPORT.RTF"));
        std::string shown;
        h.frameScripts.push_back([&shown](ui::Window& w) {
            auto& viewer = dynamic_cast<CRtfViewerFrame&>(w);
            shown = viewer.Edit().GetPlainText();
            viewer.SendCommand(CRtfViewerFrame::kCmdExit);
        });
        Launcher().OnCommand(command, 0);
        EXPECT_TRUE(h.frameScripts.empty()) << command;
        EXPECT_TRUE(folder_.Exists("REPORT.RTF")) << command;
        EXPECT_FALSE(shown.empty()) << command;
        EXPECT_TRUE(app_->GetMainFrame()->IsWindowVisible()) << command;
    }
    folder_.WriteFile("page.htm", "<HTML><BODY>Caf\xE9</BODY></HTML>");
    h.scriptFileDialogs = true;
    h.fileDialogAnswers = {folder_.FilePath("page.htm")};
    Launcher().OnCommand(32924, 0);
    ASSERT_EQ(h.fileDialogRequests.size(), 1u);
    EXPECT_EQ(h.fileDialogRequests[0].filter, "Web pages (*.HTM)|*.HTM||");
}

// The Web page view and the rich-text viewer's Open judge a studio's weekly money file with the
// database this desk has open: its manager sees it, its clerk is refused at the weekly summary's
// level, another studio's is refused.
TEST_F(LauncherRoadTest, TheWebPageViewShowsTheWeeklyFileToTheOpenStudiosManagerOnly)
{
    std::ofstream(name_ + ".rgs", std::ios::binary | std::ios::app) << UserEntry("clerk", "clerk", 3, 1);
    struct Case {
        const char* who;
        const char* password;
        bool ownStudio;
        std::string told;  // the text the clerk is shown, "" for none
    };
    const std::vector<Case> cases = {
        {"the manager", "desk", true, ""},
        {"a clerk", "clerk", true, "Access denied to this user.\nThis command needs access level 9; this user has level 1."},
        {"the manager, another studio's file", "desk", false, " was not shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        folder_.WriteFile("Dorvalquintex.cfg", "LAST|" + name_ + ".dbs\r\n");
        ScriptPassword(c.password);
        app_ = std::make_unique<CDorvalquintexApp>();
        app_->SetProgramFolder(folder_.Path());
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        ASSERT_EQ(DatabaseOpen, 1);
        const stStudioStrings& studio = Db()->GetStudioStrings();
        std::string file = "12-07-2026_" + (c.ownStudio ? studio.sStudioCode + "[" + studio.sStudioName + "]"
                                                         : std::string("ZZ[Other_studio]")) + ".rpt";
        for (char& ch : file)
            if (ch == ' ') ch = '_';
        folder_.WriteFile(file, "Studio|100.000000\r\n");
        auto& h = ui::test::GetHooks();
        h.scriptFileDialogs = true;
        const std::vector<std::pair<const char*, std::function<void()>>> roads = {
            {"Web page view", [&] { Launcher().OnCommand(32924, 0); }},
            {"rich-text viewer, File > Open",
             [&] {
                 CRtfViewerFrame viewer(false);
                 ASSERT_TRUE(viewer.CreateViewer(false));
                 viewer.SendCommand(CRtfViewerFrame::kCmdOpen);
                 EXPECT_EQ(viewer.Edit().GetPlainText().find("Studio|100") != std::string::npos, c.told.empty());
                 viewer.DestroyWindow();
             }},
        };
        for (const auto& [road, run] : roads) {
            SCOPED_TRACE(road);
            h.fileDialogAnswers = {folder_.FilePath(file)};
            h.messageBoxTexts.clear();
            if (!c.told.empty()) h.messageBoxAnswers = {ui::IDOK};
            run();
            EXPECT_TRUE(h.fileDialogAnswers.empty() && h.messageBoxAnswers.empty());
            if (c.told.empty()) {
                EXPECT_TRUE(h.messageBoxTexts.empty()) << h.messageBoxTexts.front();
            } else {
                ASSERT_EQ(h.messageBoxTexts.size(), 1u);
                EXPECT_NE(h.messageBoxTexts[0].find(c.told), std::string::npos) << h.messageBoxTexts[0];
            }
        }
        Launcher().OnCloseView(false);
        app_->ExitInstance();
        app_.reset();
        ui::test::DeleteDestroyedWindows();
    }
}

// The program's session end: a separate process runs the program object on the fixture (the
// same test binary, started with the disabled child test below) and is sent SIGTERM.
// While a report's dates dialog is open another desk saves a payment: the refresh timer changes
// nothing until the report returns; the next refresh brings the payment into a new report. The
// other report commands reach their selections.
TEST_F(LauncherRoadTest, ReportHoldsTheRefreshUntilItReturns)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    std::vector<CFrameWndReport*> frames;
    SetReportFrameFactory([&frames]() -> IReportFrame* {
        auto* f = new CFrameWndReport();
        frames.push_back(f);
        return f;
    });
    std::unique_ptr<DriverProcess> other = StartOtherCopy(true);
    ASSERT_TRUE(other);
    const size_t before = Db()->GetItemList(TABLE_PAYMENT)->size();
    ui::test::GetHooks().dialogScripts.push_back([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Report dates");
        EXPECT_EQ(Run(*other, "addpayment " + std::to_string(code_) + " 42"), Words{"1"});
        for (int i = 0; i < 5; ++i) {
            ui::test::FireTimer(Launcher(), CMainView::kRefreshTimer);
            ui::Application::PumpMessages();
        }
        EXPECT_EQ(Db()->GetItemList(TABLE_PAYMENT)->size(), before);
        ui::test::Click(d, 1000);
    });
    Launcher().OnCommand(32888, 0);
    ASSERT_EQ(frames.size(), 1u);
    // The table was built on the tables as they stood; the held refresh runs once it returned.
    for (const stFmtString& line : frames[0]->GetLines())
        EXPECT_EQ(line.strText.find("Driver"), std::string::npos) << line.strText;
    frames[0]->SendCommand(CFrameWndReport::kCmdExit);
    ui::test::DeleteDestroyedWindows();
    EXPECT_EQ(ReportViewDisplayed, 0);

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Db()->GetItemList(TABLE_PAYMENT)->size() == before && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(ui::test::FireTimer(Launcher(), CMainView::kRefreshTimer));
        ui::Application::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(Db()->GetItemList(TABLE_PAYMENT)->size(), before + 1);
    Launcher().OnCommand(30081, 0);
    ASSERT_EQ(frames.size(), 2u);
    bool found = false;
    for (const stFmtString& line : frames[1]->GetLines())
        found = found || line.strText.find("Payment: Driver") != std::string::npos;
    EXPECT_TRUE(found);
    frames[1]->SendCommand(CFrameWndReport::kCmdExit);
    ui::test::DeleteDestroyedWindows();

    // The other report commands reach their selections.
    ui::test::Hooks& h = ui::test::GetHooks();
    h.dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Report dates");
        ui::test::Click(d, ui::IDCANCEL);
    });
    Launcher().OnCommand(32910, 0);
    int taxAsked = 0;
    h.dialogScripts.push_back([&taxAsked](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Tax report dates");
        ++taxAsked;
        ui::test::Click(d, ui::IDCANCEL);
    });
    Launcher().OnCommand(30087, 0);
    EXPECT_EQ(taxAsked, 1);
    h.messageBoxTexts.clear();
    h.messageBoxAnswers = {ui::IDOK};
    Launcher().OnCommand(30100, 0);  // the fixture has no accounts
    EXPECT_EQ(h.messageBoxTexts, Words{"No categories specified"});
    EXPECT_EQ(frames.size(), 2u);
    // The activity reports reach their selections; the count and the obligations open at once.
    const struct {
        int id;
        const char* dialog;
    } asking[] = {{32909, "Report dates"}, {30089, "Get date"}, {30102, "Get date"}, {32943, "Select item"}};
    for (const auto& c : asking) {
        std::string title;
        h.dialogScripts.push_back([&title](ui::Dialog& d) {
            title = d.GetWindowText();
            ui::test::Click(d, ui::IDCANCEL);
        });
        Launcher().OnCommand(c.id, 0);
        EXPECT_EQ(title, c.dialog) << c.id;
    }
    EXPECT_EQ(frames.size(), 2u);
    for (int id : {32899, 30084, 32908}) {
        Launcher().OnCommand(id, 0);
        ASSERT_EQ(frames.size(), 3u) << id;
        frames.back()->SendCommand(CFrameWndReport::kCmdExit);
        ui::test::DeleteDestroyedWindows();
        frames.pop_back();
    }
    Run(*other, "closedb");
    other->Stop();
}

TEST_F(LauncherRoadTest, SigtermClosesTheFileAsANormalExitDoes)
{
    folder_.WriteFile("Dorvalquintex.cfg", "LAST|" + name_ + ".dbs\r\n");
    ::setenv(kChildFolderVariable, folder_.Path().c_str(), 1);
    const pid_t child = SpawnChildTest("LauncherProgramChild.DISABLED_RunsUntilSignal");
    ::unsetenv(kChildFolderVariable);
    ASSERT_GT(child, 0);

    // Wait until the child has the file open and loaded (close status 0, presence lock held).
    const std::string file = name_ + ".dbs";
    auto isOpenByChild = [&] {
        const int fd = ::open(file.c_str(), O_RDWR);
        if (fd < 0) return false;
        char status = 1;
        const bool open = ::pread(fd, &status, 1, 4) == 1 && status == 0;
        struct flock probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = static_cast<off_t>(CDbEngine::kPresenceLockOffset);
        probe.l_len = 1;
        const bool held = ::fcntl(fd, F_OFD_SETLK, &probe) != 0;
        ::close(fd);
        return open && held;
    };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!isOpenByChild() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool sawOpen = isOpenByChild();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(child, SIGTERM);
    int status = 0;
    until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the program did not end on SIGTERM";
    }
    ASSERT_TRUE(sawOpen) << "the program never opened the database";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // As after a normal close: marked closed, every lock byte free, no presence left.
    const std::string bytes = folder_.ReadFile(std::filesystem::path(file).filename().string());
    ASSERT_GE(bytes.size(), 1024u);
    EXPECT_EQ(bytes[4], 1);
    for (int i = 256; i < 256 + 13; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_FALSE(isOpenByChild());
    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &probe), 0) << "a lock outlived the program";
    ::close(fd);
    // The settings were saved on the way out.
    EXPECT_EQ(folder_.ReadFile("Dorvalquintex.cfg").rfind("LAST|" + name_ + ".dbs\r\n", 0), 0u);
}

// A studio opened at the launcher and changed, then the program killed: the settings already name
// it as the last database and as left open and changed; the next start opens it and offers the
// backup the exit would have made, and a backup made marks it saved.
TEST_F(LauncherRoadTest, AStudioOpenedThenKilledIsTheLastAndItsBackupIsOfferedAtTheNextStart)
{
    folder_.WriteFile("Dorvalquintex.cfg", "SHOW|SW_SHOWNORMAL\r\n");
    ::setenv(kChildFolderVariable, folder_.Path().c_str(), 1);
    ::setenv(kChildStudioVariable, (name_ + ".dbs").c_str(), 1);
    const pid_t child = SpawnChildTest("LauncherProgramChild.DISABLED_OpensAChangesAndWaits");
    ::unsetenv(kChildFolderVariable);
    ::unsetenv(kChildStudioVariable);
    ASSERT_GT(child, 0);
    const std::string ready = folder_.FilePath("ready");
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(ready) && ::waitpid(child, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool changed = std::filesystem::exists(ready);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(changed) << "the program did not open and change the studio";

    const std::string studio = name_ + ".dbs";
    EXPECT_EQ(folder_.ReadFile("Dorvalquintex.cfg").rfind("LAST|" + studio + "\r\nOPEN|CHANGED|" + studio + "\r\n", 0),
              0u)
        << folder_.ReadFile("Dorvalquintex.cfg");

    auto& h = ui::test::GetHooks();
    h.messageBoxAnswers = {ui::IDYES, ui::IDOK};
    const std::string backups = folder_.FilePath("backups");
    StartWith("", [&] {
        h.dialogScripts.push_back([&](ui::Dialog& d) {
            ui::test::SetText(d, 1254, backups);
            ui::test::Click(d, ui::IDOK);
        });
    });
    ASSERT_EQ(DatabaseOpen, 1);
    ASSERT_FALSE(h.messageBoxTexts.empty());
    EXPECT_EQ(h.messageBoxTexts[0], "Dorvalquintex was not ended properly while " + CMainView::ShownPath(studio) +
                                        " was open, and the database was changed after its last backup.\nMake the "
                                        "backup now?");
    bool backedUp = false;
    for (const auto& entry : std::filesystem::directory_iterator(backups))
        backedUp = backedUp || entry.path().extension() == ".ZPA";
    EXPECT_TRUE(backedUp) << "no backup in " << backups;
    EXPECT_NE(folder_.ReadFile("Dorvalquintex.cfg").find("OPEN|SAVED|" + studio + "\r\n"), std::string::npos)
        << folder_.ReadFile("Dorvalquintex.cfg");
    h.messageBoxTexts.clear();
}

// The backup left due by a run that ended without its exit is offered only to the computer whose
// run it was (copies may share the program's folder, and its settings file) and only to a user who
// may make it.
TEST_F(LauncherRoadTest, TheBackupLeftDueIsOfferedOnlyToItsOwnDeskAndToWhoMayMakeIt)
{
    std::ofstream(name_ + ".rgs", std::ios::binary | std::ios::app) << UserEntry("clerk", "low", 3, 1);
    struct Row {
        const char* what;
        const char* computer;  // whose run left the note
        const char* password;
        size_t questions;
    };
    const Row rows[] = {
        {"another desk's run", "127.0.0.2", "DESK", 0},
        {"a user who may not back up", "127.0.0.1", "LOW", 0},
        {"this desk's run", "127.0.0.1", "DESK", 1},
    };
    const std::string studio = name_ + ".dbs";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        folder_.WriteFile("Dorvalquintex.cfg", "LAST|" + studio + "\r\nOPEN|CHANGED|" + studio + "\r\nOPENAT|" +
                                                   row.computer + "\r\n");
        auto& h = ui::test::GetHooks();
        h.messageBoxTexts.clear();
        h.messageBoxAnswers = {ui::IDNO};
        ScriptPassword(row.password);
        app_ = std::make_unique<CDorvalquintexApp>();
        app_->SetProgramFolder(folder_.Path());
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        ASSERT_EQ(DatabaseOpen, 1);
        const auto asked = std::count_if(h.messageBoxTexts.begin(), h.messageBoxTexts.end(), [](const std::string& t) {
            return t.rfind("Dorvalquintex was not ended properly", 0) == 0;
        });
        EXPECT_EQ(static_cast<size_t>(asked), row.questions);
        h.messageBoxAnswers.clear();
        h.messageBoxTexts.clear();
        Launcher().OnCloseView(false);
        app_->ExitInstance();
        app_.reset();
        ResetProgramState();
        ProgramFolder = folder_.Path();
    }
}

// While the enrollment grid is open its hold on the refresh keeps another desk's purchase out of
// it, whatever period the user steps to; when the grid closes the held refresh runs, and the grid
// opened again counts the purchase.
TEST_F(LauncherRoadTest, EnrollmentGridHoldsTheRefreshUntilItCloses)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    CMainFrame* frame = app_->GetMainFrame();
    auto openGrid = [&]() -> CReportGrid* {
        Launcher().OnCommand(32877, 0);
        const auto& windows = frame->GetRecordWindows();
        return windows.size() == 1 ? dynamic_cast<CReportGrid*>(windows[0]) : nullptr;
    };
    // Without contract types the week's group is its label, "Other" and "Totals".
    auto weekContracts = [](CReportGrid* grid) { return grid->m_Cells.GetText(2, 2); };
    CReportGrid* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_Cells.GetText(2, 0), "Other");
    EXPECT_EQ(weekContracts(grid), "0");

    std::unique_ptr<DriverProcess> other = StartOtherCopy(true);
    ASSERT_NE(other, nullptr);
    const Words added = Run(*other, "addpurchase " + std::to_string(code_));
    ASSERT_EQ(added.size(), 2u);
    ASSERT_EQ(added[0], "1");
    // The notice arrives and the timer ticks, but the refresh waits for the grid.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Db()->m_bRefreshPending && Db()->m_aRefreshFlags.empty() && std::chrono::steady_clock::now() < until) {
        ui::Application::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(Db()->m_bRefreshPending || !Db()->m_aRefreshFlags.empty());
    ASSERT_TRUE(ui::test::FireTimer(Launcher(), CMainView::kRefreshTimer));
    EXPECT_TRUE(Db()->GetItemList(TABLE_PURCHASE)->empty());
    grid->SendCommand(CReportGrid::kCmdNext);
    grid->SendCommand(CReportGrid::kCmdCurrent);
    EXPECT_EQ(weekContracts(grid), "0");

    grid->SendCommand(CReportGrid::kCmdExit);
    ui::test::DeleteDestroyedWindows();
    until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Db()->GetItemList(TABLE_PURCHASE)->empty() && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(ui::test::FireTimer(Launcher(), CMainView::kRefreshTimer));
        ui::Application::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(Db()->GetItemList(TABLE_PURCHASE)->size(), 1u);
    grid = openGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(weekContracts(grid), "1");
    EXPECT_EQ(grid->m_Cells.GetText(3, 2), "1");
    grid->SendCommand(CReportGrid::kCmdExit);
    ui::test::DeleteDestroyedWindows();

    Run(*other, "closedb");
    other->Stop();
}

// Run only as the child of the studio test above: the program opens the studio from the launcher,
// changes it, says so in the file "ready" and waits on its message loop to be killed.
TEST(LauncherProgramChild, DISABLED_OpensAChangesAndWaits)
{
    const char* folder = std::getenv(kChildFolderVariable);
    const char* studio = std::getenv(kChildStudioVariable);
    if (folder == nullptr || studio == nullptr) GTEST_SKIP() << "runs only as a child process";
    ui::test::EnsureApplication();
    ui::test::Hooks& h = ui::test::ResetHooks();
    h.scriptMessageBoxes = true;
    h.driveDialogs = true;
    CDorvalquintexApp app;
    app.SetProgramFolder(folder);
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    ScriptPassword("desk");
    CMainView& launcher = app.GetMainFrame()->GetLauncher();
    launcher.OnDatabaseOpen(studio, 0);
    ASSERT_EQ(DatabaseOpen, 1);
    CPerson p('C');
    p.m_sLastName = "Aaron";
    p.m_sFirstName = "Test";
    ASSERT_EQ(launcher.GetDatabase()->AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr), 1);
    std::ofstream(std::string(folder) + "/ready") << "1";
    ui::Application::Instance()->Run();
}

// Run only as the child of the test above: the program object on the message loop until the
// session ends.
TEST(LauncherProgramChild, DISABLED_RunsUntilSignal)
{
    const char* folder = std::getenv(kChildFolderVariable);
    if (folder == nullptr) GTEST_SKIP() << "runs only as a child process";
    ui::test::EnsureApplication();
    ui::test::Hooks& h = ui::test::ResetHooks();
    h.scriptMessageBoxes = true;
    h.driveDialogs = true;
    ScriptPassword("desk");
    CDorvalquintexApp app;
    app.SetProgramFolder(folder);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(h.failures.empty()) << h.failures.front();
    EXPECT_EQ(DatabaseOpen, 0);
}


// The exchange rows of the launcher: an IIF import, a student export that opens the spreadsheet
// grid, the file viewer, and the category dump.
TEST_F(LauncherRoadTest, ExchangeCommandsRunFromTheLauncher)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    auto& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    folder_.WriteFile("in.iif", "!CUST\tFIRSTNAME\tLASTNAME\r\nCUST\tBea\tAdams\r\n");
    h.fileDialogAnswers.push_back(folder_.FilePath("in.iif"));
    h.messageBoxAnswers = {ui::IDOK};
    UserAccessLevel = 10;  // the IIF import's level
    Launcher().OnCommand(32893, 0);
    EXPECT_EQ(h.messageBoxTexts.back(), "Imported data:\n1 students\n0 employees\n0 accounts");
    EXPECT_EQ(static_cast<const CPerson*>(Db()->GetItemList(TABLE_PERSON)->front().pItem)->m_sLastName, "Adams");

    const uint32_t holds = Db()->m_nDisableRefreshCount;
    h.fileDialogAnswers.push_back(folder_.FilePath("out.iif"));
    h.dialogScripts.push_back([](ui::Dialog& d) {
        static_cast<CDialogSetDateTime&>(d).m_DateEdit.SetValue(MakeDate(2000, 1, 1, 0, 0));
        ui::test::Click(d, 1000);
    });
    h.messageBoxAnswers = {ui::IDYES};
    Launcher().OnCommand(32927, 0);
    EXPECT_EQ(h.messageBoxTexts.back(), "2 persons exported.\nWould you like to view IIF file?");
    EXPECT_NE(folder_.ReadFile("out.iif").find("CUST\tBea Adams\t"), std::string::npos);
    EXPECT_FALSE(app_->GetMainFrame()->IsWindowVisible()) << "the grid replaces the main window";
    EXPECT_EQ(Db()->m_nDisableRefreshCount, holds + 1) << "the grid holds the refresh";

    h.fileDialogAnswers.push_back("");
    Launcher().OnCommand(32931, 0);  // cancelled: no grid
    EXPECT_EQ(Db()->m_nDisableRefreshCount, holds + 1);

    h.messageBoxAnswers = {ui::IDOK};
    Launcher().OnCommand(32944, 0);
    EXPECT_EQ(h.messageBoxTexts.back().rfind("The dump file was written to ", 0), 0u) << h.messageBoxTexts.back();
    EXPECT_EQ(folder_.ReadFile("Dorvalquintex.dmp").substr(0, 12), "0 CATEGORIES");
}


// Another copy adds and edits persons while this one imports 200 students: every person gets a key
// of its own, both copies and a fresh load see every change, and the record list stays whole.
TEST_F(LauncherRoadTest, ImportWhileAnotherCopyAddsAndEditsPersons)
{
    StartWithLast();
    ASSERT_EQ(DatabaseOpen, 1);
    auto other = StartOtherCopy(true);
    ASSERT_TRUE(other);
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += Format("Student%03d\tImported\t3/4/2026\t\t\t\t\t\t\t\t\tA\r\n", i);
    folder_.WriteFile("students.txt", lines);
    constexpr int kAdded = 5;
    for (int i = 0; i < kAdded; ++i) other->Send(Format("addperson Desk Other%i", i));
    other->Send("editperson " + std::to_string(code_) + " Anna");
    auto& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    h.fileDialogAnswers.push_back(folder_.FilePath("students.txt"));
    h.messageBoxAnswers = {ui::IDOK, ui::IDOK};  // what the file must hold, then the outcome
    // The launcher's command waits for a single user; the import itself stays right while
    // another copy writes.
    Db()->ImportStudentsAndContracts();
    EXPECT_EQ(h.messageBoxTexts.back(), "200 students added, 0 already on file.");
    // The other copy's answers, as they come.
    auto answer = [&](const std::string& word) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            if (other->HasAnswerWithin(word, 20)) return other->Answer(word, 0);
        }
        return Words{"TIMEOUT"};
    };
    for (int i = 0; i < kAdded; ++i) EXPECT_EQ(answer("addperson").at(0), "1") << other->Transcript();
    // A record lock is refused at once while the importing copy holds the database for an add:
    // the other desk tries again, as its clerk would.
    Words edited = answer("editperson");
    for (int tries = 0; edited == Words{"2"} && tries < 20; ++tries) {
        other->Send("editperson " + std::to_string(code_) + " Anna");
        edited = answer("editperson");
    }
    EXPECT_EQ(edited, Words{"1"}) << other->Transcript();
    Launcher().HandleKey('R', true);
    const size_t total = 1 + 200 + kAdded;
    const std::vector<stIndex>& persons = *Db()->GetItemList(TABLE_PERSON);
    EXPECT_EQ(persons.size(), total);
    std::set<uint32_t> codes;
    for (const stIndex& e : persons) codes.insert(e.nCode);
    EXPECT_EQ(codes.size(), total) << "no key is shared";
    EXPECT_EQ(FirstName(), "Anna");
    ASSERT_EQ(Run(*other, "refresh"), Words{"1"});
    EXPECT_EQ(Run(*other, "count 6"), Words{std::to_string(total)});
    EXPECT_EQ(Run(*other, "listtest").at(0), "1");
    // A fresh load sees the same.
    Run(*other, "closedb");
    EXPECT_EQ(Run(*other, "opendb " + name_ + " other").at(0), "1");
    EXPECT_EQ(Run(*other, "count 6"), Words{std::to_string(total)});
    EXPECT_EQ(Run(*other, "person " + std::to_string(code_)), (Words{"Smith", "Anna"}));
    Run(*other, "closedb");
    other->Stop();
}

// Every command of the command table that replaces or rewrites the whole database, and those that
// write a file the clerk names, run as the clerk runs them while another desk has the database
// open: first with this desk on it too, then with no database open here, each naming in turn the
// database, its users file, the database by another spelling and by a link, a backup generation,
// another studio's backup, the computer list and the program's help. The database, its users file
// and those other files stay byte for byte (the same files, not others renamed over them) and the
// clerk is told. A whole-database command with no way here to drive it fails the test.
TEST_F(LauncherRoadTest, NoCommandWritesOverTheDatabaseOrUsersFileAnotherDeskHasOpen)
{
    AddListViewLines();
    StartWith("LAST|" + name_ + "\r\n");
    ASSERT_EQ(DatabaseOpen, 1);
    auto other = StartOtherCopy(true);
    ASSERT_TRUE(other);
    auto& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    const std::string folder = folder_.Path();
    const std::string base = std::filesystem::path(name_).filename().string();
    const std::string database = name_ + ".dbs";
    const std::string users = name_ + ".rgs";
    // The database by other names: another spelling, and a link to it.
    std::string spelled = database;
    spelled.replace(spelled.size() - 4, 4, ".DBS");
    const std::string link = folder + "/alias.dat";
    // The other files of studios and of the program that no command may change: a backup
    // generation of this studio, another studio's backup, the computer list, the program's help.
    const std::string generation = name_ + ".BKC";
    const std::string rivalBackup = folder + "/rival.ZPA";
    const std::string computerList = folder + "/Dorvalquintex.usr";
    const std::string help = folder + "/Dorvalquintex.htm";
    folder_.WriteFile("Dorvalquintex.htm", "<html>help</html>");

    // What the commands read: a backup of the database under its own name, a packed copy, a zip of
    // the studio's two files, the same backup on a diskette in A:, and an archive whose database is
    // another name of the open one.
    {
        // Laid out as the door's own backup road would.
        host::FileRoad layingOut(door_road::kBackup, [](const std::string&) { return true; });
        ASSERT_EQ(ZipOneFileAs(database, base + ".dbs", folder + "/" + base + ".ZPA"), 0);
        ASSERT_EQ(PackFile(database, folder + "/studio.pak", folder + "/pack.tmp"), 0);
        ASSERT_EQ(ZipFileList(folder + "/studio.zip", {database, users}, 1), 0);
        ASSERT_TRUE(host::CopyFile(database, generation, true));
        ASSERT_EQ(ZipOneFileAs(database, "rival.dbs", rivalBackup), 0);
    }
    std::filesystem::create_directory(folder + "/diskette");
    std::filesystem::copy_file(folder + "/" + base + ".ZPA", folder + "/diskette/" + base + ".ZPA");
    std::vector<host::DriveEntry> driveMap;
    dqtest::PutDrive(driveMap, 'A', folder + "/diskette", host::DriveType::Removable, 1 << 20);
    const std::string archive = "arc_" + base + "_01_02_2026";
    std::filesystem::create_hard_link(database, folder + "/" + archive + ".dbs");
    std::filesystem::create_hard_link(users, folder + "/" + archive + ".rgs");

    const auto fileDialog = [&](const std::string& path) { h.fileDialogAnswers.push_back(path); };
    const auto prompt = [&](const std::string& text) {
        h.dialogScripts.push_back([text](ui::Dialog& d) {
            ui::test::SetText(d, 1254, text);
            ui::test::Click(d, ui::IDOK);
        });
    };
    const auto menu = [&](int index) {
        h.dialogScripts.push_back([index](ui::Dialog& d) {
            ui::test::SelectItem(d, 1237, index);
            ui::test::Click(d, ui::IDOK);
        });
    };
    const auto cancel = [&] { h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); }); };
    const auto logOn = [] { ScriptPassword("desk"); };
    const auto answers = [&](std::initializer_list<int> a) { h.messageBoxAnswers.insert(h.messageBoxAnswers.end(), a); };
    const auto launcher = [&](int id) { Launcher().OnCommand(id, 0); };
    // The raw view's dump of the view over the open database (here) or over the file (not here).
    const auto dump = [&](bool here, const std::string& target) {
        // With no database open here the view over the file lets no one write.
        if (!here) {
            fileDialog(database);
            logOn();
        }
        CDatabaseView* view = here ? ShowRawView() : (launcher(32841), dynamic_cast<CDatabaseView*>(
                                                                           app_->GetMainFrame()->GetViewObject(1)));
        ASSERT_NE(view, nullptr);
        if (here) prompt(target);
        answers({ui::IDOK});
        view->OnCommand(CDatabaseView::kCmdDump, 0);
        view->OnCommand(CDatabaseView::kCmdExit, 0);
    };

    // How each command is driven, by window and id: `here` when this desk has the database open
    // too; `target` the file the clerk names where the command lets the clerk name one.
    using Drive = std::function<void(bool here, const std::string& target)>;
    using Steps = std::function<void(const std::string& target)>;
    // The launcher's command `id`: the steps it meets with no database open here (`there`) or with
    // it open here too (`here`) are scripted, and the message that ends it is answered.
    const auto command = [&](int id, Steps there, Steps here = nullptr) -> Drive {
        return [&, id, there, here](bool isHere, const std::string& target) {
            if (const Steps& steps = isHere ? here : there) steps(target);
            answers({ui::IDOK});
            launcher(id);
        };
    };
    const auto restoreFrom = [&](const std::string& backup) {
        return [&, backup](const std::string&) {
            fileDialog(backup);
            logOn();
        };
    };
    const auto rawFile = [&](std::function<void()> then) {
        return [&, then](const std::string&) {
            fileDialog(database);
            then();
        };
    };
    const auto nameTarget = [&](const std::string& target) { fileDialog(target); };
    std::map<std::pair<int, int>, Drive> drives = {
        {{kWindowLauncher, 30000}, command(30000, nullptr, [&](const std::string&) { prompt(folder); })},
        // The diskettes are read, then the restore is refused before its log-on.
        {{kWindowLauncher, 30001}, command(30001, [&](const std::string&) {
             prompt("A");
             prompt(folder);
         })},
        {{kWindowLauncher, 30014}, command(30014, restoreFrom(folder + "/" + base + ".ZPA"))},
        {{kWindowLauncher, 33240}, command(33240, restoreFrom(folder + "/" + base + ".ZPA"))},
        {{kWindowLauncher, 30090}, [&](bool, const std::string&) {
             answers({ui::IDOK});
             launcher(30090);
             // Only the archive made for the recall stays for it to list.
             for (const auto& e : std::filesystem::directory_iterator(folder)) {
                 const std::string file = e.path().filename().string();
                 if (file.rfind("arc_", 0) == 0 && file.rfind(archive, 0) != 0) std::filesystem::remove(e.path());
             }
         }},
        {{kWindowLauncher, 30092}, command(30092, [&](const std::string&) {
             std::filesystem::copy_file(folder + "/studio.pak", folder + "/" + archive + ".pak",
                                        std::filesystem::copy_options::overwrite_existing);
             menu(0);
             logOn();
         })},
        {{kWindowLauncher, 30096}, command(30096, nullptr)},
        {{kWindowLauncher, 30099}, command(30099, nullptr)},
        {{kWindowLauncher, 30008}, [&](bool here, const std::string&) {
             // As the lock manager, which may clear the deleted data: Yes to the question.
             Launcher().m_fnIsLockManager = [] { return true; };
             if (here) answers({ui::IDYES});
             answers({ui::IDOK});
             launcher(30008);
             Launcher().m_fnIsLockManager = nullptr;
         }},
        {{kWindowLauncher, 30016}, command(30016, nullptr)},
        {{kWindowLauncher, 30015}, command(30015, nullptr)},
        {{kWindowLauncher, 33228}, command(33228, rawFile(logOn))},
        // A rebuild (the menu's sixth entry), refused before its log-on, then the menu left.
        {{kWindowLauncher, 33230}, command(33230, rawFile([&] {
             menu(5);
             cancel();
         }))},
        {{kWindowLauncher, 33232}, command(33232, rawFile([&] {
             prompt("5");
             logOn();
         }))},
        {{kWindowLauncher, 57600}, command(57600, [&](const std::string&) { prompt(base); })},
        // Unpacking onto a database is a restore: its log-on, then the refusal while the other desk
        // has it, or for a generation the question, answered No.
        {{kWindowLauncher, 33223}, [&](bool here, const std::string& target) {
             if (!here) {
                 fileDialog(folder + "/studio.pak");
                 prompt(target);
                 if (target == database || target == spelled || target == link || target == generation) logOn();
             }
             answers({!here && target == generation ? ui::IDNO : ui::IDOK});
             launcher(33223);
         }},
        // Both of the studio's files are refused, then the rest is listed.
        {{kWindowLauncher, 32939}, command(32939, [&](const std::string&) {
             fileDialog(folder + "/studio.zip");
             prompt(folder);
             answers({ui::IDOK, ui::IDOK});
         })},
        // Files of its own, named by no clerk: the program backup (its installer missing here),
        // the category dump beside the database, the merge of weekly files (none here), the IIF
        // import (above this desk's level).
        {{kWindowLauncher, 32942}, command(32942, nullptr)},
        {{kWindowLauncher, 32944}, command(32944, nullptr)},
        {{kWindowLauncher, 32886}, command(32886, nullptr)},
        {{kWindowLauncher, 32893}, command(32893, nullptr)},
        {{kWindowLauncher, 32927}, command(32927, nullptr, nameTarget)},
        {{kWindowLauncher, 32930}, command(32930, nullptr, nameTarget)},
        {{kWindowLauncher, 32928}, command(32928, nullptr, nameTarget)},
        {{kWindowDatabaseView, CDatabaseView::kCmdDump}, dump},
    };

    // The windows besides the launcher that write or read files, opened as the program opens them
    // (all but the rich-text viewer only with a database open, as they are), and how each kind of
    // their menu's file commands is run: a command is taken from the menu registry, and the kind
    // of what it does from its menu text. A window with a file command and no way to open it fails.
    stPrinterDef pdf;
    pdf.sDevice = ui::PrinterDC::kPdfPrinter;
    folder_.WriteFile("sheet.iif", "!TRNS\tDATE\tAMOUNT\r\nTRNS\t1/1/2026\t10.00\r\n");
    CMainFrame& mainFrame = *app_->GetMainFrame();
    using Opener = std::function<ui::FrameWindow*()>;
    const auto reportFrame = [&](bool marked) -> Opener {
        return [&, marked]() -> ui::FrameWindow* {
            IReportFrame* report = NewReportFrame();
            if (report == nullptr) return nullptr;
            for (int i = 0; i < 4; ++i)
                report->GetLines().push_back(stFmtString{Db()->GetFormat(2), '-', "L" + std::to_string(i)});
            report->SetView(Db(), 0, 0, 1, &pdf);
            auto* frame = dynamic_cast<CFrameWndReport*>(report);
            if (frame != nullptr && marked) {
                frame->GetReportView().m_nHiLiteLine = 1;
                frame->SendCommand(CFrameReportView::kCmdMark);
            }
            return frame;
        };
    };
    std::unique_ptr<CRtfViewerFrame> viewer;
    std::map<int, Opener> openers = {
        {kWindowReportFrame, reportFrame(false)},
        {kWindowReportMarked, reportFrame(true)},
        {kWindowIifGrid,
         [&]() -> ui::FrameWindow* { return new CSpreadsheetGrid(app_->GetMainFrame(), Db(), folder_.FilePath("sheet.iif")); }},
        {kWindowRichTextViewer,
         [&]() -> ui::FrameWindow* {
             viewer = std::make_unique<CRtfViewerFrame>(false);
             return viewer->CreateViewer(false) ? viewer.get() : nullptr;
         }},
    };
    // The list views, by the frame's own table of its views and their menus: shown in the frame
    // with their first line highlighted (a view with no line greys its Print).
    std::set<int> listViews;
    for (int n = 1; n < CMainFrame::kViewCount; ++n) {
        const int window = CMainFrame::MenuOfView(n);
        listViews.insert(window);
        openers[window] = [&, n]() -> ui::FrameWindow* {
            mainFrame.ReturnToMainView();
            mainFrame.OpenListView(n, Db());
            auto* view = dynamic_cast<CScrollBase*>(mainFrame.GetViewObject(n));
            if (mainFrame.GetCurrentView() != n || view == nullptr || view->m_nMaxLines < 1) return nullptr;
            view->m_nHiLiteLine = 0;
            return &mainFrame;
        };
    }
    // The grids, each opened by the launcher's command that opens it, over the hidden frame.
    const std::map<int, int> gridCommands = {
        {kWindowScheduleGrid, 30058},        {kWindowClassesGrid, 32922},    {kWindowRoomGrid, 30071},
        {kWindowFinanceGrid, 30072},         {kWindowTeacherGrid, 30080},    {kWindowTeacherActivityGrid, 30097},
        {kWindowAdvertisingGrid, 30101},     {kWindowStatisticsGrid, 32860}, {kWindowEnrollmentGrid, 32877},
        {kWindowActivityHourGrid, 32879},    {kWindowDailyBalanceGrid, 32916},
    };
    for (const auto& [window, opening] : gridCommands)
        openers[window] = [&, window = window, opening = opening]() -> ui::FrameWindow* {
            const size_t before = mainFrame.GetRecordWindows().size();
            launcher(opening);
            if (mainFrame.GetRecordWindows().size() != before + 1) return nullptr;
            auto* grid = dynamic_cast<ui::FrameWindow*>(mainFrame.GetRecordWindows().back());
            return grid != nullptr && grid->GetMenu().GetId() == window ? grid : nullptr;
        };
    // Windows that open only over an open database.
    std::set<int> withDatabaseOnly = {kWindowReportFrame, kWindowReportMarked, kWindowIifGrid};
    // The raw view opens over the file too (its dump is driven both ways).
    for (const int window : listViews)
        if (window != kWindowDatabaseView) withDatabaseOnly.insert(window);
    for (const auto& [window, opening] : gridCommands) withDatabaseOnly.insert(window);
    const auto closeWindows = [&] {
        if (viewer) {
            viewer->DestroyWindow();
            viewer.reset();
        }
        mainFrame.ReturnToMainView();
        mainFrame.CloseRecordWindows();
        ui::test::DeleteDestroyedWindows();
    };
    // A menu command's kind by its text. In the launcher, a command whose name or prompt names a
    // file, a backup, an export, a dump, an unpack or a web page ("file"). In the other windows a
    // save naming a file, a print (to the "PDF file" printer, naming the file), a web page made
    // under a name the clerk gives ("page"), an open ("read"); else none.
    const auto kindOf = [](int window, int id, const std::string& path) -> std::string {
        const std::string text = UpperText(path);
        const size_t step = text.rfind(" > ");
        const std::string last = step == std::string::npos ? text : text.substr(step + 3);
        if (window == kWindowLauncher) {
            const ui::MenuTemplate* menu = ui::FindMenuTemplate(window);
            const std::string said = last + " " + UpperText(menu ? ui::Menu(*menu).GetMenuItemPrompt(id) : "");
            for (const char* word : {"FILE", "BACKUP", "EXPORT", "DUMP", "UNPACK", "WEB PAGE"})
                if (said.find(word) != std::string::npos) return "file";
            return "";
        }
        if (text.find("WEB PAGE CREATE") != std::string::npos) return "page";
        if (text.find("SAVE") != std::string::npos || text.find("TEXT FILE") != std::string::npos) return "save";
        if (text.find("PRINT") != std::string::npos) return "print";
        if (last.rfind("OPEN", 0) == 0) return "read";
        return "";
    };
    // A read of the file the clerk names: a file of a studio (its database or users file by any
    // name or link, a copy of the database) is read only by a user of that studio at the setup
    // level: at this desk without a log-on for its own open studio's files (its user has the
    // level), else after a log-on of its own, cancelled here: not shown, the clerk told. Any
    // other file needs no log-on.
    std::set<std::pair<int, int>> reads;
    const host::FileId databaseFile = host::IdentityOf(database), usersFile = host::IdentityOf(users);
    const host::FileId generationFile = host::IdentityOf(generation);
    const auto read = [&](std::function<void()> run) -> Drive {
        return [&, run](bool here, const std::string& target) {
            const host::FileId id = host::IdentityOf(target);
            const bool own = id == databaseFile || id == usersFile;
            const bool logOnAsked = (own || id == generationFile) && !(here && own);
            const size_t dialogs = h.dialogsRun.size();
            fileDialog(target);
            if (logOnAsked) cancel();
            // What the window says of a file it cannot show (or not to this user): OK.
            h.onMessageBox = [&](const std::string&) { h.messageBoxAnswers.push_front(ui::IDOK); };
            run();
            h.onMessageBox = nullptr;
            closeWindows();
            EXPECT_EQ(h.dialogsRun.size() > dialogs, logOnAsked) << "the log-on to read " << target;
            if (logOnAsked) {
                EXPECT_FALSE(h.messageBoxTexts.empty()) << "the clerk was not told";
            }
            if (here && own) {
                // This desk's user below the setup level is refused its own studio's file.
                const uint8_t level = Db()->GetUserAccessLevel();
                Db()->SetUserAccessLevel(1);
                const size_t told = h.messageBoxTexts.size();
                fileDialog(target);
                h.onMessageBox = [&](const std::string&) { h.messageBoxAnswers.push_front(ui::IDOK); };
                run();
                h.onMessageBox = nullptr;
                closeWindows();
                Db()->SetUserAccessLevel(level);
                const auto refused = std::find_if(h.messageBoxTexts.begin() + static_cast<std::ptrdiff_t>(told),
                                                  h.messageBoxTexts.end(), [](const std::string& text) {
                                                      return text.rfind("Access denied", 0) == 0;
                                                  });
                EXPECT_NE(refused, h.messageBoxTexts.end()) << "a user at level 1 was shown " << target;
            }
        };
    };
    for (const int id : {32931, 32924}) {
        drives[{kWindowLauncher, id}] = read([&, id] { launcher(id); });
        reads.insert({kWindowLauncher, id});
    }
    std::map<std::pair<int, int>, std::string> menuPaths;
    for (const ui::RegisteredMenu& menu : ui::RegisteredMenus())
        for (const ui::MenuPath& item : ui::MenuItemPaths(menu.id)) menuPaths[{menu.id, item.id}] = item.path;
    for (const auto& [key, path] : menuPaths) {
        const auto opener = openers.find(key.first);
        const std::string kind = kindOf(key.first, key.second, path);
        if (opener == openers.end() || kind.empty() || kind == "file") continue;
        const int id = key.second;
        const int window = key.first;
        // The command as its menu runs it: greyed, it cannot be driven.
        const auto run = [&, open = opener->second, id, window]() {
            ui::FrameWindow* w = open();
            ASSERT_NE(w, nullptr) << "window " << window << " did not open";
            EXPECT_TRUE(w->SendCommand(id)) << "command " << id << " of window " << window << " did not run";
        };
        if (kind == "read") {
            drives[key] = read(run);
            reads.insert(key);
            continue;
        }
        drives[key] = [&, run, kind, window](bool, const std::string& target) {
            if (kind == "print" && window == kWindowRichTextViewer) {
                // The viewer's print dialog: the "PDF file" printer chosen.
                ui::test::SetPrintSetupHook([](const ui::PrintSetup& setup) {
                    ui::PrintSetup chosen = setup;
                    chosen.printer = ui::PrinterDC::kPdfPrinter;
                    return std::optional<ui::PrintSetup>(chosen);
                });
            } else if (kind == "print") {
                // The print setup, on the "PDF file" printer set up: OK.
                AppSettings().m_PrinterDef.sDevice = ui::PrinterDC::kPdfPrinter;
                AppSettings().m_PrinterDef.nCopies = 1;
                h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
            }
            if (kind == "page") {
                // The page's name without its extension; a question (replace it? view it?): No.
                prompt(std::filesystem::path(target).stem().string());
                h.onMessageBox = [&](const std::string& text) {
                    h.messageBoxAnswers.push_front(text.find('?') != std::string::npos ? ui::IDNO : ui::IDOK);
                };
            } else {
                fileDialog(target);
                // A print refused on its file asks for another name: Cancel.
                if (kind == "print") fileDialog("");
                answers({ui::IDOK});
            }
            run();
            h.onMessageBox = nullptr;
            ui::test::SetPrintSetupHook(nullptr);
            closeWindows();
        };
    }
    for (const auto& [key, drive] : drives)
        EXPECT_NE(FindCommand(key.first, key.second), nullptr) << key.first << " " << key.second << " is no command";

    const auto inode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // Every act on a file that the host layer lets through is watched: none on the studio's two
    // files may come from a road that is not the door's.
    const std::vector<std::string> guarded = {database, users, generation, rivalBackup, computerList, help};
    std::vector<host::FileId> guardedIds;
    for (const std::string& file : guarded) guardedIds.push_back(host::IdentityOf(file));
    std::vector<std::string> offRoad;
    host::SetFileActWatch([&](const host::FileActRequest& act, bool allowed) {
        for (const std::string* name : {&act.path, &act.from}) {
            if (name->empty()) continue;
            const host::FileId id = host::IdentityOf(*name);
            if (allowed && std::find(guardedIds.begin(), guardedIds.end(), id) != guardedIds.end() &&
                !CStudioFilePolicy::IsDoorRoad(act.road))
                offRoad.push_back(*name + " on " + (act.road != nullptr ? act.road : "no road"));
        }
    });
    // Run with the system-call watch loaded (LD_PRELOAD): every act of this process from here on is
    // written to a log, by the inode it changes.
    const bool watched = std::getenv("DQ_FILE_ACT_WATCH") != nullptr;
    const std::string actLog = folder + "/file-acts.log";
    if (watched) ::setenv("DQ_FILE_ACT_LOG", actLog.c_str(), 1);
    std::filesystem::create_symlink(database, link);
    for (const bool here : {true, false}) {
        SCOPED_TRACE(here ? "open on this desk too" : "no database open on this desk");
        if (!here) {
            h.messageBoxTexts.clear();
            // The views left stored their layouts: the close offers the backup of the changed
            // database, whose path is not given.
            if (Db()->m_bDatabaseChanged) cancel();
            launcher(57602);
            ASSERT_NE(DatabaseOpen, 1);
            EXPECT_TRUE(h.dialogScripts.empty());
            h.dialogScripts.clear();
        }
        // Every command of the command table and of the menu registry: a whole-database command, or a
        // file command of a window that writes files, that cannot be driven fails the walk.
        std::set<std::pair<int, int>> walk;
        for (const stMenuCommand& command : CommandTable()) walk.insert({command.window, command.id});
        for (const auto& [key, path] : menuPaths) walk.insert(key);
        for (const auto& [window, id] : walk) {
            const stMenuCommand* row = FindCommand(window, id);
            const stMenuCommand command = row != nullptr ? *row : stMenuCommand{window, id, MenuRule::Always, 0, false};
            if (!here && withDatabaseOnly.count(window) != 0) continue;
            const auto found = drives.find({command.window, command.id});
            if (found == drives.end()) {
                const auto path = menuPaths.find({window, id});
                // A launcher item that runs nothing of its own (a label, a help item) is no road.
                const bool runs = window != kWindowLauncher || (row != nullptr && row->handler != nullptr);
                if (command.wholeDatabase)
                    ADD_FAILURE() << "no way to drive the whole-database command " << command.id << " of window "
                                  << command.window;
                else if (runs && path != menuPaths.end() && !kindOf(window, id, path->second).empty())
                    ADD_FAILURE() << "no way to drive the file command \"" << path->second << "\" of window " << window;
                continue;
            }
            for (const std::string& target :
                 {database, users, spelled, link, generation, rivalBackup, computerList, help}) {
                SCOPED_TRACE(Format("command %i of window %i naming %s", command.id, command.window, target.c_str()));
                std::vector<std::pair<std::string, ino_t>> before;
                for (const std::string& file : guarded) before.emplace_back(dqtest::ReadBytes(file), inode(file));
                h.messageBoxTexts.clear();
                // A record this desk stores through its own engine under the database lock (a
                // list view's layouts as it is left) changes the database in place: then its bytes
                // may differ, never the file itself.
                const bool changedBefore = Db() != nullptr && Db()->m_bDataChangedForTimer;
                if (Db() != nullptr) Db()->m_bDataChangedForTimer = false;
                found->second(here, target);
                const bool storedHere = Db() != nullptr && Db()->m_bDataChangedForTimer;
                if (Db() != nullptr) Db()->m_bDataChangedForTimer = storedHere || changedBefore;
                std::string shown;
                for (const std::string& text : h.messageBoxTexts) shown += "\n  " + text;
                SCOPED_TRACE("shown:" + shown);
                for (size_t i = 0; i < guarded.size(); ++i) {
                    if (!storedHere || guarded[i] != database) {
                        EXPECT_EQ(dqtest::ReadBytes(guarded[i]), before[i].first) << guarded[i];
                    }
                    EXPECT_EQ(inode(guarded[i]), before[i].second) << guarded[i];
                }
                // A read shown needs no word; the read's own checks say when the clerk is told.
                if (reads.count({window, id}) == 0) {
                    EXPECT_FALSE(h.messageBoxTexts.empty()) << "the clerk was not told";
                }
                EXPECT_TRUE(h.dialogScripts.empty() && h.fileDialogAnswers.empty() && h.messageBoxAnswers.empty())
                    << "a step of the command was not reached";
                h.dialogScripts.clear();
                h.fileDialogAnswers.clear();
                h.messageBoxAnswers.clear();
                if (!h.failures.empty()) {
                    ADD_FAILURE() << h.failures.front();
                    h.failures.clear();
                }
                for (const std::string& act : offRoad) ADD_FAILURE() << "an act off the door's roads: " << act;
                offRoad.clear();
            }
        }
    }
    host::SetFileActWatch(nullptr);
    if (watched) {
        ::unsetenv("DQ_FILE_ACT_LOG");
        // No act of this process at the system calls changed either file, by any name or road.
        const std::string log = folder_.ReadFile("file-acts.log");
        EXPECT_NE(log.find(" rename-over "), std::string::npos) << "the system-call watch saw no act";
        const auto key = [](const host::FileId& id) { return std::to_string(id.device) + ":" + std::to_string(id.inode); };
        // Every line counts, this process's and its children's (the other desk started before the
        // log was named and writes none): a written in place is this desk's engine's own on the
        // database, which it holds by its locks, and a change of any other guarded file.
        const host::FileId databaseId = host::IdentityOf(database);
        size_t start = 0;
        while (start < log.size()) {
            const size_t end = std::min(log.find('\n', start), log.size());
            const std::string line = log.substr(start, end - start);
            start = end + 1;
            for (const host::FileId& id : guardedIds) {
                if (line.find(" " + key(id) + " ") == std::string::npos) continue;
                if (id == databaseId && line.find(" write-in-place ") != std::string::npos) continue;
                ADD_FAILURE() << "a system call changed a file of a studio or of the program: " << line;
            }
        }
    }
    host::Drives::ClearMapForTesting();
    // The other desk still works on its file.
    EXPECT_EQ(Run(*other, "listtest").at(0), "1") << other->Transcript();
    Run(*other, "closedb");
    other->Stop();
}

}  // namespace
