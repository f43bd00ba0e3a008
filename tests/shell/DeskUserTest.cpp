// Who is at this desk: the user logged on to the desk's own database. A log-on that another road
// makes to read or replace a file of another studio is that road's alone, and a database that a
// failed reload closed leaves the desk as File > Close leaves it.

#include "ShellTestSupport.h"

#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/TestHooks.h"
#include "records/Person.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"
#include "tests/support/ScriptedUi.h"
#include "views/FrameHtml.h"
#include "views/RtfViewer.h"
#include "widgets/CommandGuards.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace {

using dqtest::UserEntry;

constexpr int kLogOnPassword = 1005;  // the log-on's password box
constexpr int kSwitchPassword = 1467;  // the Switch users prompt's

// What the desk shows and does as its user.
struct stDesk {
    uint8_t code, level, commandLevel, newRecordStamp;
    std::string title, userName;
    bool operator==(const stDesk&) const = default;
};

std::ostream& operator<<(std::ostream& out, const stDesk& d)
{
    return out << "user " << int(d.code) << " level " << int(d.level) << " commands at " << int(d.commandLevel)
               << " new records by " << int(d.newRecordStamp) << ", \"" << d.title << "\", " << d.userName;
}

class DeskUserTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ui::test::Hooks& h = ui::test::GetHooks();
        h.driveDialogs = true;
        h.scriptFileDialogs = true;
        CStudioFileDoor::InstallWindowDoors();
        // This desk's studio, and a studio the clerk made for himself, whose master has code 1.
        std::ofstream(desk_ + ".rgs", std::ios::binary)
            << UserEntry("boss", "BOSS", 1, 10) << UserEntry("clerk", "CLERK5", 2, 5) << UserEntry("temp", "TEMP1", 3, 1);
        std::ofstream(own_ + ".rgs", std::ios::binary)
            << UserEntry("master", "MASTER", 1, 10) << UserEntry("novice", "NOVICE", 3, 1);
        {
            CDatabase make;
            ASSERT_NE(make.OpenDB(own_ + ".dbs", 1), 0);
            make.SetDefaults();
            make.InitializeDatabaseFile();
        }
        std::filesystem::copy_file(own_ + ".dbs", own_ + ".bka");
        frame_ = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame_->CreateMainFrame());
        MainFrame = frame_.get();
        Launcher().OnOpenView("");
        Db()->m_bNetworkDisabled = true;
    }
    void TearDown() override
    {
        CDatabase::s_LoadFailsHook = nullptr;
        Launcher().OnCloseView(false);
        ui::test::DeleteDestroyedWindows();
        MainFrame = nullptr;
        frame_.reset();
        ui::PrinterDC::SetPrintFileDoor({});
        ui::HtmlView::SetFileGate(nullptr);
        ShellTest::TearDown();
    }

    CMainView& Launcher() { return frame_->GetLauncher(); }
    CDatabase* Db() { return Launcher().GetDatabase(); }
    static void LogOn(const std::string& password)
    {
        ui::test::GetHooks().dialogScripts.push_back([password](ui::Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 203);
            ui::test::SetText(d, kLogOnPassword, password);
            ui::test::Click(d, ui::IDOK);
        });
    }
    // Opens this desk's studio through File > Open's road, logged on with `password`.
    void OpenDesk(const std::string& password)
    {
        LogOn(password);
        Launcher().OnDatabaseOpen(desk_, 0);
        ASSERT_EQ(DatabaseOpen, 1);
        dqtest::ExpectScriptsUsed();
    }
    stDesk Desk()
    {
        CPerson made('C');
        return {Db()->GetCurrentUser(), Db()->GetUserAccessLevel(), UserAccessLevel, made.m_cStamp1User,
                Launcher().TitleText(), UserName};
    }
    // Every box answered as a clerk going on would: Yes to a question, OK else.
    static void AnswerEveryBox()
    {
        ui::test::GetHooks().onMessageBox = [](const std::string& text) {
            ui::test::GetHooks().messageBoxAnswers.push_back(text.back() == '?' ? ui::IDYES : ui::IDOK);
        };
    }

    std::string desk_ = folder_.FilePath("desk");
    std::string own_ = folder_.FilePath("own");
    std::unique_ptr<CMainFrame> frame_;
};

// The roads that log on to a file of another studio: the web page view, the IIF grid, the rich-text
// viewer's Open (none needs a level) and a restore of that studio's backup (with no database open,
// as the restore commands are offered), each with the log-on accepted at level 10, at level 1 and
// refused. The desk keeps its user, level and title; what it saves carries its own user; and File >
// Switch users that switches nobody leaves them as they were.
TEST_F(DeskUserTest, ALogOnToAnotherStudiosFileLeavesThisDesksUser)
{
    struct Road {
        const char* name;
        bool deskOpen;
        std::function<void(const std::string& file)> run;
    };
    const std::vector<Road> roads = {
        {"web page view", true,
         [](const std::string& file) {
             auto* frame = new CFrameHtml();
             // A frame once shown deletes itself when it is destroyed.
             if (!frame->ShowHtml(file) && !frame->IsCreated()) delete frame;
             else frame->DestroyWindow();
         }},
        {"View IIF file", true,
         [this](const std::string& file) {
             ui::test::GetHooks().fileDialogAnswers.push_back(file);
             Launcher().OnCommand(32931, 0);
             frame_->CloseRecordWindows();
         }},
        {"rich-text viewer, File > Open", true,
         [](const std::string& file) {
             CRtfViewerFrame viewer(false);
             ASSERT_TRUE(viewer.CreateViewer(false));
             ui::test::SetFileDialogHook([file](const ui::FileDialog&) { return std::optional<std::string>(file); });
             viewer.OnCommand(CRtfViewerFrame::kCmdOpen, 0);
             ui::test::SetFileDialogHook(nullptr);
             viewer.DestroyWindow();
         }},
        {"restore of its backup", false,
         [this](const std::string&) {
             ui::test::GetHooks().fileDialogAnswers.push_back(own_ + ".bka");
             Launcher().OnCommand(33240, 0);
         }},
    };
    struct LogOnCase {
        const char* name;
        std::function<void()> script;
    };
    const std::vector<LogOnCase> logOns = {
        {"its master, level 10", [] { LogOn("MASTER"); }},
        {"its level-1 user", [] { LogOn("NOVICE"); }},
        {"refused", [] {
             ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
         }},
    };
    for (const Road& road : roads) {
        for (const LogOnCase& logOn : logOns) {
            SCOPED_TRACE(std::string(road.name) + ", " + logOn.name);
            if (road.deskOpen) OpenDesk("CLERK5");
            const stDesk before = Desk();
            if (road.deskOpen) {
                ASSERT_EQ(before.code, 2);
                ASSERT_EQ(before.commandLevel, 5);
            }
            AnswerEveryBox();
            logOn.script();
            road.run(own_ + ".rgs");
            ui::test::GetHooks().onMessageBox = nullptr;
            ui::test::DeleteDestroyedWindows();
            EXPECT_TRUE(ui::test::GetHooks().dialogScripts.empty()) << "the log-on was not asked";
            ui::test::GetHooks().dialogScripts.clear();
            EXPECT_EQ(Desk(), before);
            if (!road.deskOpen) continue;

            // A person saved now is the clerk's.
            CPerson person('C');
            person.m_sLastName = std::string("Saved after the ") + road.name;
            ASSERT_EQ(Db()->AddTableItem(TABLE_PERSON, LOC_NONE, &person, 0, 0, nullptr), 1);
            const auto* stored = static_cast<const CPerson*>(Db()->GetItem(TABLE_PERSON, person.m_nCode));
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->m_cStamp1User, 2);

            // Switch users, switching nobody: Escape leaves the prompt up, the clerk's own password
            // ends it. Nobody is switched to, and nothing of the desk changes, not even while it asks.
            std::vector<std::string> sent;
            Db()->m_fnLanSendLog = [&sent](const std::string& keyword) { sent.push_back(keyword); };
            ui::test::GetHooks().dialogScripts.push_back([this](ui::Dialog& d) {
                ASSERT_EQ(d.GetTemplateId(), 313);
                ui::test::Focus(d, kSwitchPassword);
                ui::test::PressKey(d, ui::VK_ESCAPE);
                EXPECT_FALSE(d.HasEnded());
                EXPECT_EQ(Db()->GetUserAccessLevel(), 5) << "while the prompt is up";
                ui::test::SetText(d, kSwitchPassword, "CLERK5");
                ui::test::Click(d, ui::IDOK);
            });
            Launcher().OnCommand(32911, 0);
            Db()->m_fnLanSendLog = nullptr;
            EXPECT_TRUE(sent.empty()) << "a user was switched to";
            EXPECT_EQ(Desk(), before) << "after Switch users";
            Launcher().OnDatabaseClose();
        }
    }
    dqtest::ExpectScriptsUsed();
}

// A database whose file a failed reload closed ends at the desk as File > Close ends it: no user,
// no level, no refresh, the settings no longer naming it open, its commands disabled.
TEST_F(DeskUserTest, AReloadThatFailsClosesTheDatabaseAtTheDesk)
{
    struct Case {
        const char* name;
        int command;
        std::vector<std::string> told;
    };
    const std::vector<Case> cases = {
        {"Clear deleted data", 30008,
         {"Are you sure you want to permanently delete items marked for deletion?",
          "The database could not be loaded again after the compaction and was closed.\nOpen it again with File, "
          "Open. The database as it was before the compaction is kept as "}},
        {"File > reFresh", 30003,
         {"Refreshing the database from the file failed, and the database was closed.\nOpen it again with File, "
          "Open."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDesk("BOSS");
        ASSERT_TRUE(Launcher().HasTimer(CMainView::kRefreshTimer));
        ASSERT_EQ(UserAccessLevel, 10);
        ASSERT_EQ(AppSettings().m_sOpenDatabase, desk_);

        CDatabase::s_LoadFailsHook = [] { return true; };
        ui::test::GetHooks().messageBoxTexts.clear();
        AnswerEveryBox();
        EXPECT_TRUE(Launcher().OnCommand(c.command, 0));
        // The close that the database asks for runs once the command has returned.
        ui::Application::PumpMessages();
        ui::Application::PumpMessages();
        ui::test::GetHooks().onMessageBox = nullptr;
        CDatabase::s_LoadFailsHook = nullptr;

        const std::vector<std::string>& shown = ui::test::GetHooks().messageBoxTexts;
        EXPECT_EQ(shown.size(), c.told.size());
        for (size_t i = 0; i < std::min(shown.size(), c.told.size()); ++i)
            EXPECT_EQ(shown[i].rfind(c.told[i], 0), 0u) << shown[i];
        EXPECT_FALSE(Db()->IsOpen());
        EXPECT_FALSE(Db()->IsDatabaseOpen());
        EXPECT_EQ(DatabaseOpen, 0);
        EXPECT_EQ(UserAccessLevel, 0);
        EXPECT_EQ(Db()->GetCurrentUser(), 0);
        EXPECT_EQ(UserName, "None");
        EXPECT_EQ(Launcher().TitleText(), "Dorvalquintex (no database open)");
        EXPECT_FALSE(Launcher().HasTimer(CMainView::kRefreshTimer));
        EXPECT_EQ(AppSettings().m_sOpenDatabase, "");
        for (int id : {30003, 30008, 32911, 30035})
            EXPECT_FALSE(frame_->QueryCommandState(id).IsEnabled()) << id;
        // The file opens again.
        OpenDesk("BOSS");
        Launcher().OnDatabaseClose();
    }
}

}  // namespace
