// Who may run the commands that replace or rewrite the whole database: the command table that the
// menu, the keys and the handlers read; the log-on such a command asks for while no database is
// open; and the database a restore replaces, kept as a backup so that the restore can be undone.

#include "BackupTestSupport.h"

#include "tests/database/DbFixture.h"
#include "tests/support/TestFiles.h"
#include "database/Database.h"
#include "records/RecordBuffer.h"
#include "platform/ui/ListBox.h"
#include "shell/MainMenu.h"
#include "shell/MainView.h"
#include "widgets/CommandGuards.h"
#include "widgets/ExternalPrograms.h"

#include <cstring>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

const char* const kDenied = "Access denied to this user.\nThis command needs access level 9; this user has level 1.";

// The number of records of a table in a database file.
size_t CountRecords(const std::string& path, uint8_t table)
{
    CDbEngine check;
    if (check.OpenDB(path, 0) <= 0) return 0;
    std::vector<uint32_t> locs;
    check.LocateHeaders('F', locs, nullptr);
    size_t count = 0;
    for (uint32_t loc : locs) {
        stDataHeader h;
        if (check.ReadDbHeader(loc, h, false) && h.nTable == table && h.cStatus == DB_STATUS_USED) ++count;
    }
    check.CloseDB();
    return count;
}

}  // namespace

class CommandAccessTest : public BackupTest {
protected:
    std::string file() { return Path("db/studio.dbs"); }
    bool Enabled(int id) { return frame_->QueryCommandState(id).IsEnabled(); }
};

// Every command that replaces or rewrites the whole database needs the level of the studio's
// setup, wherever it is started from.
TEST_F(CommandAccessTest, WholeDatabaseCommandsNeedTheSetupLevel)
{
    const stMenuCommand* setup = FindMainMenuCommand(30088);
    ASSERT_NE(setup, nullptr);
    for (int id : {30001, 30014, 30090, 30092, 30096, 30099, 30008, 30016, 30015, 33228, 33230, 33232, 33240}) {
        const stMenuCommand* c = FindMainMenuCommand(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_TRUE(c->wholeDatabase) << id;
        const bool withoutDatabase = c->rule == MenuRule::NoDatabase || c->rule == MenuRule::NoOpenFile;
        if (!withoutDatabase) {
            EXPECT_GE(c->level, setup->level) << id;
        }
    }
}

// With a database open, a level-1 user is refused each command by its handler, as by the menu;
// a user of the setup level gets to the command's first question.
TEST_F(CommandAccessTest, ALevelOneUserIsRefusedEachCommandThatReplacesTheOpenDatabase)
{
    const std::string root = MakeDatabase(3, 300);
    fs::copy_file(Path("db/studio.dbs"), Path("db/studio.BKA"));
    struct Case {
        int id;
        std::function<void()> script;  // for the setup-level user, up to the first question
        const char* first;             // the first box that user sees
    };
    int reports = 0;
    SetRichTextViewerOpener([&reports](const std::string&, const ui::DCRect&) { ++reports; });
    const Case cases[] = {
        {30001, [] { Prompt(nullptr); }, nullptr},
        {30014, [] { ChooseMenuEntry(0); Answer({ui::IDNO}); }, "Are you sure? This will overwrite current database."},
        {30090, [] { Answer({ui::IDOK}); }, "Archive files "},
        {30096, [] { Answer({ui::IDNO}); Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); }); },
         "Would you like to do a backup first?"},
        {30099, [] { Answer({ui::IDNO}); Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); }); },
         "Would you like to do a backup first?"},
        {30008, [] { Answer({ui::IDNO}); }, "Are you sure you want to permanently delete items marked for deletion?"},
        {30016, [] { Answer({ui::IDNO}); }, "This is the last resort operation"},
        {30015, [] {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        OpenInLauncher(root);
        const std::string before = WithoutOpenState(Read("db/studio.dbs"));
        UserAccessLevel = 1;
        EXPECT_FALSE(Enabled(c.id));
        EXPECT_FALSE(frame_->SendCommand(c.id));
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        EXPECT_TRUE(View().OnCommand(c.id, 0));
        EXPECT_EQ(Shown(), std::vector<std::string>{kDenied});
        EXPECT_EQ(WithoutOpenState(Read("db/studio.dbs")), before);
        EXPECT_EQ(DatabaseOpen, 1);

        UserAccessLevel = 9;
        EXPECT_TRUE(Enabled(c.id));
        Hooks().messageBoxTexts.clear();
        c.script();
        EXPECT_TRUE(View().OnCommand(c.id, 0));
        if (c.first) {
            ASSERT_FALSE(Shown().empty());
            EXPECT_EQ(Shown()[0].rfind(c.first, 0), 0u) << Shown()[0];
        }
        dqtest::ExpectScriptsUsed();
        if (DatabaseOpen == 1) View().OnDatabaseClose();
    }
    SetRichTextViewerOpener(nullptr);
    EXPECT_EQ(reports, 1) << "the setup-level user's table-reference repair ran";
}

// A question whose Yes replaces or deletes the studio's data has No as its default: Return alone
// changes nothing, and No leaves the file as it was.
TEST_F(CommandAccessTest, QuestionsThatReplaceOrDeleteTheDatabaseDefaultToNo)
{
    const std::string root = MakeDatabase(3, 300);
    fs::copy_file(Path("db/studio.dbs"), Path("db/studio.BKA"));
    SetModifiedTime("db/studio.BKA", 2026, 3, 2, 21, 15);
    const struct {
        const char* name;
        std::function<void()> command;
        const char* question;
    } cases[] = {
        {"restore from a backup file", [this] { ChooseMenuEntry(0); View().RestoreFromBackupFile(); },
         "Are you sure? This will overwrite current database.\nThe backup studio.BKA was made Monday, March 02, 2026 "
         "at 09:15 PM.\nEverything entered after it, at this desk or any other, is replaced.\nThe current file is "
         "kept as studio.BKA (the backup moves to studio.BKB)."},
        {"clear deleted data", [this] { View().OnCommand(30008, 0); },
         "Are you sure you want to permanently delete items marked for deletion?"},
        {"recover a trashed database", [this] { View().OnCommand(30016, 0); },
         "This is the last resort operation to recover a trashed database.\nYou should do a backup to floppy before "
         "you attempt this.\nAre you sure you want to do this?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenInLauncher(root);
        const std::string before = WithoutOpenState(Read("db/studio.dbs"));
        Hooks().messageBoxes.clear();
        Answer({ui::IDNO});
        c.command();
        ASSERT_EQ(Hooks().messageBoxes.size(), 1u);
        // The backups are named by their full path.
        std::string question = c.question;
        for (size_t at = 0; (at = question.find("studio.BK", at)) != std::string::npos; at += root.size() + 3)
            question.replace(at, 9, root + ".BK");
        EXPECT_EQ(Hooks().messageBoxes[0].text, question);
        EXPECT_EQ(Hooks().messageBoxes[0].style, static_cast<uint32_t>(MB_YESNO | MB_DEFBUTTON2));
        EXPECT_EQ(WithoutOpenState(Read("db/studio.dbs")), before);
        dqtest::ExpectScriptsUsed();
        if (DatabaseOpen == 1) View().OnDatabaseClose();
    }
}

// The menu keeps the state it was last shown with: restores greyed for a level-1 user come back
// once the database is closed, for the log-on to decide.
TEST_F(CommandAccessTest, RestoresGreyedForALevelOneUserComeBackWhenTheDatabaseCloses)
{
    OpenInLauncher(MakeDatabase(3, 300));
    UserAccessLevel = 1;
    frame_->UpdateMenuState();
    for (int id : {30001, 30014}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    View().OnDatabaseClose();
    ASSERT_NE(DatabaseOpen, 1);
    frame_->UpdateMenuState();
    for (int id : {30001, 30014}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
}

// With no database open, the commands that write a database file ask for a log-on to that file
// first; its user needs the setup level, and a wrong password changes nothing either.
TEST_F(CommandAccessTest, WithoutADatabaseTheRepairsAndRestoresAskForALogOnToTheFile)
{
    MakeDatabase(3, 300);
    fs::create_directories(root_ / "old");
    MakeDatabase(2, 200, "old/studio");
    fs::copy_file(Path("old/studio.dbs"), Path("db/studio.BKB"));
    struct Case {
        int id;
        std::function<void()> before;  // the choices made before the log-on
        std::function<void()> after;   // what a refused log-on still leads to
    };
    const Case cases[] = {
        {30014, [this] { FileDialog(Path("db/studio.BKB")); }, [] {}},
        {33240, [this] { FileDialog(Path("db/studio.BKB")); }, [] {}},
        {33228, [this] { FileDialog(file()); }, [] {}},
        {33232, [this] { FileDialog(file()); Prompt("7"); }, [] {}},
        // The analysis reports without a log-on; the rebuild asks for one, and the menu comes back.
        {33230, [this] { FileDialog(file()); ChooseMenuEntry(5); },
         [] { Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); }); }},
    };
    const std::string before = Read("db/studio.dbs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(Enabled(c.id)) << "no database open: enabled, the log-on decides";
        // A clerk, then a password nobody has.
        for (const char* password : {"clerk", "nobody"}) {
            SCOPED_TRACE(password);
            Hooks().messageBoxTexts.clear();
            c.before();
            LogOn(password);
            if (std::string(password) == "nobody") Answer({ui::IDNO});
            else Answer({ui::IDOK});
            c.after();
            EXPECT_TRUE(View().OnCommand(c.id, 0));
            EXPECT_EQ(Shown(), std::vector<std::string>{std::string(password) == "clerk" ? kDenied
                                                                                         : "Password not recognized. Try again?"});
            EXPECT_EQ(Read("db/studio.dbs"), before);
            EXPECT_FALSE(Exists("db/studio.BKA"));
            EXPECT_NE(DatabaseOpen, 1);
            dqtest::ExpectScriptsUsed();
        }
    }
    // The boss restores it.
    Hooks().messageBoxTexts.clear();
    FileDialog(Path("db/studio.BKB"));
    LogOn("boss");
    Answer({ui::IDYES, ui::IDOK});
    View().OnCommand(33240, 0);
    EXPECT_EQ(Shown().front(), "Database file " + file() + " exists. Overwrite it?");
    EXPECT_EQ(WithoutOpenState(Read("db/studio.dbs")), WithoutOpenState(Read("old/studio.dbs")));
}

// A restore keeps the database as it was just before it: a student added since the backup is in
// the kept generation, which the message names and the list of backups offers as the newest.
TEST_F(CommandAccessTest, ARestoreKeepsTheReplacedDatabaseAsTheNewestBackup)
{
    const std::string root = MakeDatabase(3, 300);
    fs::create_directories(root_ / "backups");
    OpenInLauncher(root);
    Prompt(Path("backups").c_str());
    Answer({ui::IDOK});
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
    // A student added after the backup.
    CDatabase& db = *Db();
    const std::string student = NoiseData(300, 99);
    std::memcpy(db.m_cBuffer, student.data(), student.size());
    ASSERT_NE(db.WriteRecord(static_cast<uint32_t>(student.size()), TABLE_PERSON, 44, 0, 0), LOC_NONE);
    db.FlushDbFile();
    ASSERT_EQ(CountRecords(file(), TABLE_PERSON), 4u);

    // Restore from the list of backups: entries to the second, with their size, the newest marked.
    std::vector<std::string> listed;
    auto chooseZip = [&listed] {
        Hooks().dialogScripts.push_back([&listed](ui::Dialog& d) {
            ui::ListBox* list = d.List(1237);
            ASSERT_NE(list, nullptr);
            listed.clear();
            int zip = -1;
            for (int i = 0; i < list->GetCount(); ++i) {
                listed.push_back(list->GetText(i));
                if (listed.back().rfind("studio.ZPA ", 0) == 0) zip = i;
            }
            ASSERT_GE(zip, 0);
            ui::test::SelectItem(d, 1237, zip);
            ui::test::Click(d, ui::IDOK);
        });
    };
    Hooks().messageBoxTexts.clear();
    Answer({ui::IDYES, ui::IDOK});
    chooseZip();
    EXPECT_TRUE(View().OnCommand(30014, 0));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(std::regex_match(listed[0], std::regex(R"(studio\.ZPA \[\w{3}, \w{3} \d\d, \d{4} \d\d:\d\d:\d\d [AP]M, \d+ KB\] newest)")))
        << listed[0];
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1], "Database " + file() + " restored.\nThe database as it was before the restore is kept as " +
                              Path("db/studio.BKA") + ".\nRestore that file to undo this restore.");
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(CountRecords(file(), TABLE_PERSON), 3u);
    EXPECT_EQ(CountRecords(Path("db/studio.BKA"), TABLE_PERSON), 4u) << "the student added after the backup";

    // The kept generation is listed too; restoring it undoes the restore.
    Hooks().messageBoxTexts.clear();
    Answer({ui::IDYES, ui::IDOK});
    Hooks().dialogScripts.push_back([&listed](ui::Dialog& d) {
        ui::ListBox* list = d.List(1237);
        ASSERT_NE(list, nullptr);
        listed.clear();
        for (int i = 0; i < list->GetCount(); ++i) listed.push_back(list->GetText(i));
        ui::test::SelectItem(d, 1237, 0);
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_TRUE(View().OnCommand(30014, 0));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].rfind("studio.BKA [", 0), 0u) << listed[0];
    EXPECT_EQ(CountRecords(file(), TABLE_PERSON), 4u);
    // The database the undo replaced is kept in its turn, and the copy the first restore kept
    // stays a generation older.
    EXPECT_EQ(CountRecords(Path("db/studio.BKA"), TABLE_PERSON), 3u);
    EXPECT_EQ(CountRecords(Path("db/studio.BKB"), TABLE_PERSON), 4u);
}

// A root written the way the new-database command builds it (folder, backslash, name) is shown
// with the desk's own separators in the list of backups, as everywhere else.
TEST_F(CommandAccessTest, TheListOfBackupsNamesTheDatabaseWithTheDesksSeparators)
{
    const std::string root = MakeDatabase(3, 300);
    std::string typed = root;
    typed[typed.rfind('/')] = '\\';
    fs::create_directories(root_ / "backups");
    OpenInLauncher(typed);
    Prompt(Path("backups").c_str());
    Answer({ui::IDOK});
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1);

    std::string caption;
    Hooks().dialogScripts.push_back([&caption](ui::Dialog& d) {
        caption = d.GetWindowText();
        ui::test::Click(d, ui::IDCANCEL);
    });
    // The question comes once a backup is chosen: none is, so none is asked.
    EXPECT_TRUE(View().OnCommand(30014, 0));
    EXPECT_EQ(caption, "Restore " + root + " from:");
    EXPECT_EQ(DatabaseOpen, 1);
}

// The backup offered when a changed database is closed is the Backup command's: a user below its
// level is not asked where to back up, from File, Close or at the end of the program; the
// database closes all the same.
TEST_F(CommandAccessTest, TheClosingBackupFollowsTheBackupCommandsLevel)
{
    const std::string root = MakeDatabase(2, 200);
    const stMenuCommand* backup = FindMainMenuCommand(30000);
    ASSERT_NE(backup, nullptr);
    struct Case {
        const char* road;
        uint8_t level;
        bool offered;
    };
    const Case cases[] = {
        {"close", 1, false},
        {"exit", 1, false},
        {"close", backup->level, true},
        {"exit", backup->level, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " at level " + std::to_string(c.level));
        OpenInLauncher(root);
        Db()->m_bDatabaseChanged = true;
        UserAccessLevel = c.level;
        Hooks().dialogsRun.clear();
        if (c.offered) Prompt(nullptr);  // the backup's "Path for backup", cancelled
        if (std::string(c.road) == "close") {
            View().OnCommand(57602, 0);
        } else {
            View().OnCloseView();
            View().OnOpenView("");
        }
        dqtest::ExpectScriptsUsed();
        EXPECT_EQ(Hooks().dialogsRun.empty(), !c.offered);
        EXPECT_EQ(DatabaseOpen, 0);
    }
}
