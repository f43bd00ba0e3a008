// Backups made, rotated and restored; archives; the refusals and questions that keep a database
// from being lost.

#include "BackupTestSupport.h"

#include "tests/database/DbFixture.h"
#include "common/Backup.h"
#include "common/DisketteSet.h"
#include "widgets/CommandGuards.h"
#include "records/RecordBuffer.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "platform/host/Clock.h"
#include "shell/MainView.h"
#include "shell/ProgramBackup.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"
#include "common/DataPaths.h"
#include "tests/support/TestFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

// Drives the shell's backup, restore, archive, new-database and compaction commands end to end
// through the fixture's launcher and main view, with every dialog and message box answered from
// scripted queues. A test builds a database on disk with MakeDatabase, queues a path with Prompt
// or a dialog script and the message-box answers with Answer, calls the command, then checks the
// texts collected by Shown and the files left under the test root. Fixture state such as Db(),
// DatabaseOpen, CurrentDatabasePath and AppSettings carries from one step of a test to the next,
// so the order of calls inside a test matters. The concurrency tests fork: one child writes
// records under the database lock while this process backs up, and two children re-run this binary
// with kDeskVariable set so that DeskBackingUpWhenReleased runs as a desk driven through pipes.
TEST_F(BackupTest, ZipBackupIsRotatedAndRestoredByteForByte)
{
    const std::string root = MakeDatabase(5, 2000);
    fs::create_directories(root_ / "backups");
    OpenInLauncher(root);
    // Set by hand so that the check after the backup shows the backup itself cleared it.
    Db()->m_bDatabaseChanged = true;
    Prompt(Path("backups").c_str());
    Answer({ui::IDOK});
    // A good backup writes the zip into the chosen folder with the users file beside it, keeps a
    // generation beside the database as studio.ZPA, and leaves no studio.dbm behind.
    View().BackupDatabase();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Backup of studio written to " + Path("backups") + "/studio.ZPA"});
    EXPECT_TRUE(Exists("backups/studio.ZPA"));
    EXPECT_EQ(Read("backups/studio.rgs"), UsersFile());
    EXPECT_TRUE(Exists("db/studio.ZPA"));
    EXPECT_FALSE(Exists("db/studio.dbm"));
    EXPECT_FALSE(Db()->m_bDatabaseChanged);

    // The first generation is kept to prove that the next backup shifts it one letter on, from ZPA
    // to ZPB.
    const std::string first = Read("db/studio.ZPA");
    Prompt(Path("backups").c_str());
    Answer({ui::IDOK});
    View().BackupDatabase();
    EXPECT_EQ(Read("db/studio.ZPB"), first);
    // Read only after closing, since the file of an open database also carries its open state,
    // which WithoutOpenState strips elsewhere in this file.
    View().OnDatabaseClose();
    const std::string original = Read("db/studio.dbs");

    Answer({ui::IDOK});
    fs::create_directories(root_ / "restored");
    // Restoring the older generation, ZPB, must still give exactly the closed database, because
    // nothing changed between the two backups.
    EXPECT_EQ(View().RestoreBackupFile(Path("db/studio.ZPB"), Path("restored/studio.dbs"), 0), 0);
    EXPECT_EQ(Shown().back(), "File restored OK.");
    EXPECT_EQ(Read("restored/studio.dbs"), original);
}

// The backup keeps as many generations as "Number of packed backup files" says (the setting
// the configure dialog edits): three backups with 3 keep three, with 1 each replaces the last.
TEST_F(BackupTest, BackupsKeepTheNumberOfPackedBackupFiles)
{
    const std::string root = MakeDatabase(5, 2000);
    fs::create_directories(root_ / "backups");
    OpenInLauncher(root);
    // The one-generation pass runs first; the three-generation pass then starts from the files it
    // left, which the removal below clears.
    for (int kept : {1, 3}) {
        SCOPED_TRACE(kept);
        // Old generations from the previous pass are removed so that each pass counts only its own
        // backups.
        for (const char* old : {"db/studio.ZPA", "db/studio.ZPB", "db/studio.ZPC", "db/studio.ZPD"})
            fs::remove(root_ / old);
        Db()->m_Parameters.SetInt(param::kPackedBackups, kept);
        std::vector<std::string> made;
        for (int backup = 0; backup < 4; ++backup) {
            Prompt(Path("backups").c_str());
            Answer({ui::IDOK});
            ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
            // After each backup the newest generation is ZPA, so made ends up ordered from oldest
            // to newest.
            made.push_back(Read("db/studio.ZPA"));
        }
        // With 3 kept, four backups leave ZPA as made[3], ZPB as made[2] and ZPC as made[1], and
        // made[0] is pushed out rather than becoming ZPD; with 1 kept, only ZPA remains.
        EXPECT_EQ(Exists("db/studio.ZPB"), kept == 3);
        EXPECT_EQ(Exists("db/studio.ZPC"), kept == 3);
        EXPECT_FALSE(Exists("db/studio.ZPD"));
        if (kept == 3) {
            EXPECT_TRUE(Read("db/studio.ZPB") == made[2]);
            EXPECT_TRUE(Read("db/studio.ZPC") == made[1]);
        }
    }
}

TEST_F(BackupTest, PromptStartsAtTheLastPathAndASuccessSaysWhereTheBackupWent)
{
    const std::string root = MakeDatabase(3, 200);
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    // The configuration line sets the backup path that the first prompt must offer once LoadConfig
    // has read it.
    Write("prog/Dorvalquintex.cfg", "BACKUP|" + Path("first") + "\r\n");
    AppSettings().LoadConfig(ProgramFolder);
    OpenInLauncher(root);
    // Queues one dialog script: it checks that item 1254 starts at initial, replaces it with
    // answer and presses OK.
    auto promptStartingAt = [](std::string initial, std::string answer) {
        Hooks().dialogScripts.push_back([=](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1254), initial);
            ui::test::SetText(d, 1254, answer);
            ui::test::Click(d, ui::IDOK);
        });
    };
    promptStartingAt(Path("first"), Path("second"));
    Answer({ui::IDOK});
    EXPECT_EQ(View().BackupDatabaseWithResult(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Backup of studio written to " + Path("second") + "/studio.ZPA"});
    EXPECT_TRUE(Exists("second/studio.ZPA"));

    // The next backup starts at the path just used, also after the settings were saved and read.
    ASSERT_TRUE(AppSettings().SaveConfig(ProgramFolder, root));
    AppSettings().SetDefaults();
    AppSettings().LoadConfig(ProgramFolder);
    // A plain file named afile makes afile/folder impossible to create, so this backup must fail
    // with the folder message and return 0.
    Write("afile", "not a folder");
    promptStartingAt(Path("second"), Path("afile/folder"));
    Answer({ui::IDOK});
    EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
    EXPECT_EQ(Shown().back(), "Folder " + Path("afile/folder") + " could not be made.");
    // A failed backup keeps the path that worked.
    promptStartingAt(Path("second"), "");
    EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
}

TEST_F(BackupTest, BackupWithTheDatabaseClosedHereIsRefusedWhileAnotherCopyHasItOpen)
{
    const std::string root = MakeDatabase(5, 200);
    fs::create_directories(root_ / "backups");
    OpenInLauncher(root);
    // Closed here, the database can only be backed up as a file copy, which the second engine
    // below must block.
    View().OnDatabaseClose();
    {
        CDbEngine second;
        ASSERT_GT(second.OpenDB(root + ".dbs", 0), 0);
        Prompt(Path("backups").c_str());
        Answer({ui::IDOK});
        View().BackupDatabase();
        // A single refusal, and neither the chosen folder nor the database folder gets a zip.
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0], "The database " + root + " is open on another computer.\nOpen it here to back it up.");
        EXPECT_FALSE(Exists("backups/studio.ZPA"));
        EXPECT_FALSE(Exists("db/studio.ZPA"));
        second.CloseDB();
    }
    Prompt(Path("backups").c_str());
    Answer({ui::IDOK});
    View().BackupDatabase();
    // Shown was not cleared, so the two texts are the refusal above and this success.
    EXPECT_EQ(Shown().size(), 2u) << "closed everywhere: the file is copied as it lies";
    EXPECT_TRUE(Exists("backups/studio.ZPA"));
}

TEST_F(BackupTest, EachKindIsTakenFromItsExtensionAndRestoredByteForByte)
{
    MakeDatabase(4, 3000);
    const std::string original = Read("db/studio.dbs");
    fs::create_directories(root_ / "old.ZPfiles");
    // Each case makes a backup in the format its extension names, restores it, and expects either
    // an exact copy or the not-found text.
    struct Case {
        const char* file;
        int (*make)(const std::string& db, const std::string& backup);
        const char* shown;
    } cases[] = {
        {"db/a.BKA", [](const std::string& d, const std::string& b) { return fs::copy_file(d, b) ? 0 : 1; },
         "File restored OK."},
        {"db/a.pkb", [](const std::string& d, const std::string& b) { return PackFile(d, b, ""); },
         "File restored OK."},
        {"db/a.ZPC", [](const std::string& d, const std::string& b) { return ZipOneFile(d, b, 1); },
         "File restored OK."},
        // Text in the folder's name is no kind.
        {"old.ZPfiles/a.txt", [](const std::string& d, const std::string& b) { return fs::copy_file(d, b) ? 0 : 1; },
         "Backup file not found."},
        {"db/a.ZP", [](const std::string& d, const std::string& b) { return ZipOneFile(d, b, 1); },
         "Backup file not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(c.make(Path("db/studio.dbs"), Path(c.file)), 0);
        // Removed first so that a failing case cannot be passed by the output a previous case left
        // behind.
        fs::remove(root_ / "out.dbs");
        // Cleared so that Shown holds only this restore's text.
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        View().RestoreBackupFile(Path(c.file), Path("out.dbs"), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        if (std::string(c.shown) == "File restored OK.") EXPECT_EQ(Read("out.dbs"), original);
        else EXPECT_FALSE(Exists("out.dbs"));
    }
}

TEST_F(BackupTest, RestoreIsRefusedWhileAnotherCopyHasTheDatabaseOpenAndAsksBeforeOverwriting)
{
    MakeDatabase(2, 100, "db/other");
    const std::string root = MakeDatabase(3, 100);
    // The other database serves as the backup's content, so a restore that went through would be
    // seen in studio.dbs.
    fs::copy_file(Path("db/other.dbs"), Path("db/studio.BKA"));
    const std::string before = Read("db/studio.dbs");
    {
        CDbEngine second;
        ASSERT_GT(second.OpenDB(root + ".dbs", 0), 0);
        LogOn("boss");
        Answer({ui::IDOK});
        // While the second engine holds the file, the restore returns 0 with the open-elsewhere
        // refusal and asks nothing else.
        EXPECT_EQ(View().RestoreBackupFile(Path("db/studio.BKA"), root + ".dbs", 1), 0);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_NE(Shown()[0].find("is open on another computer"), std::string::npos);
        second.CloseDB();
    }
    const std::string closed = Read("db/studio.dbs");
    // The second engine's open and close may change only the open state; the data is the same as
    // before the refused restore.
    EXPECT_EQ(WithoutOpenState(closed), WithoutOpenState(before));
    LogOn("boss");
    // Answering No to the overwrite question must leave the file exactly as it was and open no
    // database.
    Answer({ui::IDNO});
    EXPECT_EQ(View().RestoreBackupFile(Path("db/studio.BKA"), root + ".dbs", 1), 0);
    EXPECT_EQ(Shown().back(), "Database file " + root + ".dbs exists. Overwrite it?");
    EXPECT_EQ(Read("db/studio.dbs"), closed);
    EXPECT_NE(DatabaseOpen, 1);
}

TEST_F(BackupTest, RestoreOverTheOpenDatabaseAsksThenReopensIt)
{
    MakeDatabase(2, 100, "db/other");
    const std::string root = MakeDatabase(3, 100);
    fs::copy_file(Path("db/other.dbs"), Path("db/studio.BKA"));
    const std::string wanted = Read("db/other.dbs");
    OpenInLauncher(root);
    const std::string replaced = WithoutOpenState(Read("db/studio.dbs"));
    // The backup's time stamp is what the question quotes: hour 21 and minute 15 are shown as
    // 09:15 PM.
    SetModifiedTime("db/studio.BKA", 2026, 3, 2, 21, 15);
    // Yes to the question, then OK to the report that follows.
    Answer({ui::IDYES, ui::IDOK});
    // The first entry of the menu the command offers, here the .BKA backup.
    ChooseMenuEntry(0);
    View().RestoreFromBackupFile();
    // The question names the backup and its moment, what is lost, and the copy kept.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Are you sure? This will overwrite current database.\nThe backup " +
                                                     root + ".BKA was made Monday, March 02, 2026 at 09:15 PM.\n"
                                                     "Everything entered after it, at this desk or any other, is "
                                                     "replaced.\nThe current file is kept as " + root + ".BKA (the "
                                                     "backup moves to " + root + ".BKB).",
                                                 "Database " + root + ".dbs restored.\nThe database as it was before "
                                                 "the restore is kept as " + root + ".BKA.\nRestore that file to undo "
                                                 "this restore."}));
    // The restore reopens the database it replaced.
    EXPECT_EQ(DatabaseOpen, 1);
    View().OnDatabaseClose();
    EXPECT_EQ(Read("db/studio.dbs"), wanted);
    // The database that was replaced is now the .BKA generation, as the question said, and the old
    // backup moved on to .BKB.
    EXPECT_EQ(WithoutOpenState(Read("db/studio.BKA")), replaced);
}

TEST_F(BackupTest, RestoreRefusedWithTwoUsersOnLineBeforeAnyQuestion)
{
    const std::string root = MakeDatabase(1, 10);
    OpenInLauncher(root);
    Db()->m_nUsersOnLine = 2;
    const char* refusal = "There are other users on-line.\nCan only restore when there is only one user on-line.";
    // One OK for each refusal; neither command gets as far as a question.
    Answer({ui::IDOK, ui::IDOK});
    View().RestoreFromBackupFile();
    View().RestoreFromDiskette();
    EXPECT_EQ(Shown(), (std::vector<std::string>{refusal, refusal}));
    // Puts the count back to a single user for the rest of the fixture.
    Db()->m_nUsersOnLine = 1;
}

TEST_F(BackupTest, ArchiveIsMadeAndRecalledAsADatabaseOfItsOwn)
{
    // A fixed clock makes the archive name predictable, with month, day and year in that order.
    host::LocalTime t{};
    t.year = 2006;
    t.month = 7;
    t.day = 3;
    t.hour = 12;
    time_t when = 0;
    ASSERT_TRUE(host::Clock::FromLocal(t, when));
    host::Clock::SetFixedTime(when);
    const std::string root = MakeDatabase(3, 1500);
    OpenInLauncher(root);
    CurrentDatabasePath = root;
    Answer({ui::IDOK});
    View().CreateArchive();
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Archive files arc_studio_07_03_2006.pak, arc_studio_07_03_2006.rgs created"});
    EXPECT_EQ(Read("prog/arc_studio_07_03_2006.rgs"), UsersFile());
    // Any name whose first '$' or '.' is not its last dot counts as scratch: studio.dbs gives 6
    // and 6 and passes, while studio$1.dbs gives 6 and 8 and fails.
    for (const char* folder : {"prog", "db"})
        for (const auto& entry : fs::directory_iterator(root_ / folder))
            EXPECT_EQ(entry.path().filename().string().find_first_of("$."), entry.path().filename().string().rfind('.'))
                << "scratch left: " << entry.path();
    View().OnDatabaseClose();
    const std::string original = Read("db/studio.dbs");

    ChooseMenuEntry(0);
    // Recalling opens the archive as a database of its own in the program folder, under a
    // backslash-joined path.
    View().RecallArchive();
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(CurrentDatabasePath, Path("prog") + "\\arc_studio_07_03_2006");
    View().OnDatabaseClose();
    // The recalled file equals the studio as it was archived, and the studio itself is left
    // untouched.
    EXPECT_EQ(Read("prog/arc_studio_07_03_2006.dbs"), original);
    EXPECT_EQ(Read("db/studio.dbs"), original);

    // A second archive of the same day while its recall is open as a database at another desk:
    // that database's users file and the archive stay as they are, and the clerk is told. Once it
    // is closed, the archive is made again, its users file replaced whole.
    const std::string recalled = Path("prog") + "/arc_studio_07_03_2006";
    // A marked users file and a saved copy of the pak let the refused archive be shown to have
    // touched neither.
    Write("prog/arc_studio_07_03_2006.rgs", "users of the recalled archive");
    const std::string pak = Read("prog/arc_studio_07_03_2006.pak");
    {
        CDbEngine desk;
        desk.m_bNetworkDisabled = true;
        // This engine stands for the other desk that has the recalled archive open.
        ASSERT_GT(desk.OpenDB(recalled + ".dbs", 0), 0);
        // The studio is opened here again, because the recall above replaced it as the current
        // database.
        OpenInLauncher(root);
        CurrentDatabasePath = root;
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        View().CreateArchive();
        EXPECT_EQ(Shown(), std::vector<std::string>{"The archive arc_studio_07_03_2006 is open as a database on another "
                                                    "computer.\nNo archive was made; close it there first."});
        EXPECT_EQ(Read("prog/arc_studio_07_03_2006.rgs"), "users of the recalled archive");
        EXPECT_EQ(Read("prog/arc_studio_07_03_2006.pak"), pak);
        desk.CloseDB();
    }
    // Once the desk has closed it, archiving the same day succeeds and replaces the users file
    // whole.
    Hooks().messageBoxTexts.clear();
    Answer({ui::IDOK});
    View().CreateArchive();
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Archive files arc_studio_07_03_2006.pak, arc_studio_07_03_2006.rgs created"});
    EXPECT_EQ(Read("prog/arc_studio_07_03_2006.rgs"), UsersFile());
    View().OnDatabaseClose();
}

TEST_F(BackupTest, NewDatabaseNeverReplacesOneThatExists)
{
    MakeDatabase(2, 50, "prog/studio");
    const std::string before = Read("prog/studio.dbs");
    Prompt("studio");
    Answer({ui::IDOK});
    View().OnNewDatabase();
    ASSERT_EQ(Shown().size(), 1u);
    // rfind with position 0 tests that the message starts with this text; the rest of the message
    // may vary.
    EXPECT_EQ(Shown()[0].rfind("A database named " + Path("prog") + "/studio already exists.", 0), 0u);
    EXPECT_EQ(Read("prog/studio.dbs"), before);
    EXPECT_NE(DatabaseOpen, 1);
}

TEST_F(BackupTest, NewDatabaseInADottedFolderKeepsItsName)
{
    fs::create_directories(root_ / "prog/a.b");
    // The dot in the folder name must not be taken as the start of an extension.
    Prompt("a.b/studio");
    View().OnNewDatabase();
    EXPECT_EQ(DatabaseOpen, 1);
    View().OnDatabaseClose();
    EXPECT_TRUE(Exists("prog/a.b/studio.dbs"));
    // prog/a.dbs is what cutting the name at its first dot would make.
    EXPECT_FALSE(Exists("prog/a.dbs"));
}

TEST_F(BackupTest, DisketteIsClearedOnlyAfterAskingAndAFailedBackupStillNeedsOne)
{
    const std::string root = MakeDatabase(2, 200);
    InsertDiskette("d1", host::kDisketteCapacity);
    Write("d1/letter.txt", "keep me");
    OpenInLauncher(root);
    Db()->m_bDatabaseChanged = true;
    Prompt("A:");
    // No to clearing the diskette, then OK to the report that nothing was written to it.
    Answer({ui::IDNO, ui::IDOK});
    View().BackupDatabase();
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], "The diskette in drive A: holds these files:\nletter.txt\nDelete them to make room for "
                          "the backup?");
    EXPECT_EQ(Shown()[1], "The backup of studio was not written to the diskettes in drive A: and they were not "
                          "changed.\nThe backup on the hard disk, " + root + ".ZPA, is whole.");
    EXPECT_EQ(Read("d1/letter.txt"), "keep me");
    // The flag stays set because the diskette backup did not happen and is still needed.
    EXPECT_TRUE(Db()->m_bDatabaseChanged);
}

TEST_F(BackupTest, FixedDriveRootIsAFolderAndIsNeverCleared)
{
    const std::string root = MakeDatabase(2, 200);
    MapFixedDrive("cdrive");
    Write("cdrive/keep.txt", "keep");
    OpenInLauncher(root);
    // The root of a fixed drive is used as a plain folder, with nothing on it cleared.
    Prompt("C:\\");
    Answer({ui::IDOK});
    View().BackupDatabase();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Backup of studio written to C:/studio.ZPA"});
    EXPECT_TRUE(Exists("cdrive/studio.ZPA"));
    EXPECT_EQ(Read("cdrive/keep.txt"), "keep");

    Answer({ui::IDOK});
    // Asked directly to prepare the fixed drive as a diskette, PrepareDiskette returns false,
    // names the reason and deletes nothing.
    EXPECT_FALSE(PrepareDiskette('C'));
    EXPECT_EQ(Shown().back(), "Drive C: is not a removable drive. Nothing was deleted.");
    EXPECT_EQ(Read("cdrive/keep.txt"), "keep");
}

namespace {

// Each file of a folder with its bytes; the database file without its open state.
std::map<std::string, std::string> FilesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        const std::string bytes = dqtest::ReadBytes(e.path());
        // A .dbs file is stored without its open state, so that a database held open by the
        // fixture compares equal; the size check keeps substr from running on names shorter than
        // the extension.
        files[name] = name.size() > 4 && name.substr(name.size() - 4) == ".dbs" ? WithoutOpenState(bytes) : bytes;
    }
    return files;
}

uint64_t BytesIn(const fs::path& folder)
{
    // Only regular files count, so subfolders add nothing to the total the free-space limit is set
    // from.
    uint64_t used = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) used += e.file_size();
    return used;
}

}  // namespace

// A backup or a compaction that finds no room on the database's disk for its copies says so once,
// naming the cause, leaves the database and the earlier backups as they were, and leaves no
// scratch file behind; a backup that did not happen is still needed.
TEST_F(BackupTest, AFullDiskStopsABackupOrACompactionWithOneMessageAndLeavesNothingBehind)
{
    MakeDatabase(6, 3000);
    MapDrive('D', "db", 0);
    // The program on the database's drive: the copy that is packed is made beside the database.
    ProgramFolder = "D:\\";
    fs::create_directories(root_ / "backups");
    OpenInLauncher("D:\\studio");
    Prompt(Path("backups").c_str());
    Answer({ui::IDOK});
    // Made before the disk is limited, so that the cases below can show that earlier backups
    // survive a failure.
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1) << "an earlier backup, made while there was room";
    const uint64_t databaseSize = fs::file_size(root_ / "db/studio.dbs");
    const uint64_t archiveSize = fs::file_size(root_ / "db/studio.ZPA");
    const std::string backupFailed =
        "The disk is full: the backup of studio could not be made.\nThe database itself is unchanged, and the "
        "earlier backups are kept.";
    struct Case {
        const char* name;
        bool compact;
        uint64_t room;  // free bytes on the disk
        std::string message;
        const char* kept;  // a file the command leaves beside the database, or null
    };
    const Case cases[] = {
        {"backup, no room for the copy", false, 1000, backupFailed, nullptr},
        {"backup, no room for the archive", false, databaseSize + archiveSize / 2, backupFailed, nullptr},
        {"compaction, no room for its backup", true, 1000,
         "The disk is full: the database could not be compacted.\nThe database itself is unchanged.", nullptr},
        // The compacted copy is written first; the file it replaces is kept only then.
        {"compaction, no room for the copy kept", true, databaseSize + 1000,
         "The disk is full: the backup file could not be made.\nThe database was not compacted.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disk's capacity is set to what the folder holds now plus the case's room, so the
        // free space is exactly c.room.
        MapDrive('D', "db", BytesIn(root_ / "db") + c.room);
        const std::map<std::string, std::string> before = FilesIn(root_ / "db");
        Db()->m_bDatabaseChanged = true;
        Hooks().messageBoxTexts.clear();
        if (c.compact) {
            // Yes to the compaction question and OK to the failure message, which is why a
            // compaction shows one extra text.
            Answer({ui::IDYES, ui::IDOK});
            EXPECT_TRUE(View().OnCommand(30008, 0));  // File, Clear deleted data
        } else {
            Prompt(Path("backups").c_str());
            Answer({ui::IDOK});
            EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
            // A failed backup leaves the database marked as changed, because a backup is still
            // needed.
            EXPECT_TRUE(Db()->m_bDatabaseChanged);
        }
        const size_t questions = c.compact ? 1 : 0;
        ASSERT_EQ(Shown().size(), questions + 1);
        EXPECT_EQ(Shown().back(), c.message);
        std::map<std::string, std::string> after = FilesIn(root_ / "db");
        if (c.kept != nullptr) {
            EXPECT_EQ(after.erase(c.kept), 1u);
        }
        std::vector<std::string> namesBefore, namesAfter;
        for (const auto& f : before) namesBefore.push_back(f.first);
        for (const auto& f : after) namesAfter.push_back(f.first);
        // Equal names before and after mean that no scratch file was left, and the loop below
        // checks that no file's bytes changed.
        EXPECT_EQ(namesAfter, namesBefore) << "no scratch file is left";
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(after.count(name) == 1 && after[name] == bytes) << name << " was changed";
        EXPECT_TRUE(Db()->IsOpen());
    }
}

// Another desk saves records under the database lock while this one backs up: every backup
// unpacks to a file whose linked list is whole. The other desk opens the file while the first
// backup starts, when this copy may still be alone on it.
TEST_F(BackupTest, BackupTakenWhileAnotherCopySavesPassesTheListTest)
{
    // Two processes wait on each other's byte ranges: their tries are counted in real time.
    host::Clock::SetInstantSleep(false);
    const std::string root = MakeDatabase(20, 400);
    fs::create_directories(root_ / "backups");
    OpenInLauncher(root);
    const std::string file = root + ".dbs";
    // The child is the other desk: it opens the same file and saves records while the parent backs
    // up.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // A second user code, so that the child's writes are stamped differently from this
        // process's.
        SetStampUserCode(2);
        CDbEngine desk;
        // Each failure point exits with its own code so that the parent's status shows where the
        // child stopped.
        if (desk.OpenDB(file, 0) <= 0) _exit(2);
        desk.MakeFileHeaderArray(nullptr, nullptr);
        for (uint32_t i = 0; i < 150; ++i) {
            while (desk.TestAndSetLockByte(DB_LOCK_AREA_LOC) != 1) usleep(200);
            // Record sizes cycle from 300 to 600 bytes in steps of 50, so some new versions
            // outgrow their block.
            const std::string data = NoiseData(300 + (i % 7) * 50, 100 + i);
            std::memcpy(desk.m_cBuffer, data.data(), data.size());
            // New records and new versions of existing ones, which move to a larger block.
            const uint32_t key = i % 2 == 0 ? MakeKey(1, 1000 + i) : MakeKey(0, 1 + i % 20);
            if (desk.WriteRecord(static_cast<uint32_t>(data.size()), 6, key, 0, 0) == LOC_NONE) _exit(3);
            if (!desk.UnlockDatabase()) _exit(4);
        }
        _exit(0);
    }
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Db()->IsOpen());
        Prompt(Path("backups").c_str());
        Answer({ui::IDOK});
        ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
        // Unpacked directly: a restore would close the open database.
        fs::remove(root_ / "check.dbs");
        ASSERT_EQ(UnzipToFile(Path("backups/studio.ZPA"), Path("check.dbs")), 0);
        CDbEngine check;
        ASSERT_GT(check.OpenDB(Path("check.dbs"), 0), 0);
        std::vector<std::string> report;
        // TestAndRepairHeaders returns 1 when the list is whole; otherwise the last report line
        // says what was found.
        EXPECT_EQ(check.TestAndRepairHeaders('F', 0, report), 1) << report.back();
        check.CloseDB();
    }
    int status = 0;
    // The child must have saved every record and ended with code 0.
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

namespace {

// Whether a zip backup unpacks to a database whose linked list is whole.
bool UnpacksWhole(const std::string& zip, const std::string& check, std::string& why)
{
    std::error_code ignored;
    // A check file left by an earlier call is removed first, and its absence is not an error.
    fs::remove(check, ignored);
    if (UnzipToFile(zip, check) != 0) {
        why = zip + " does not unzip";
        return false;
    }
    CDbEngine engine;
    if (engine.OpenDB(check, 0) <= 0) {
        why = zip + " does not open";
        return false;
    }
    std::vector<std::string> report;
    const bool whole = engine.TestAndRepairHeaders('F', 0, report) == 1;
    engine.CloseDB();
    // An empty report still gives a reason for the failure.
    if (!whole) why = zip + ": " + (report.empty() ? std::string("list broken") : report.back());
    return whole;
}

constexpr const char* kDeskVariable = "DQ_BACKUP_DESK";
// The parent and each desk must agree on this count, since each round is one byte on each pipe.
constexpr int kDeskRounds = 4;

}  // namespace

// One desk of TwoDesksBackingUpOneStudioAtOnce, run in a process of its own: at each release
// it backs up the studio into its own folder and checks what it reported as written. Skipped
// when run on its own.
TEST_F(BackupTest, DeskBackingUpWhenReleased)
{
    const char* spec = std::getenv(kDeskVariable);
    if (spec == nullptr) GTEST_SKIP() << "run by TwoDesksBackingUpOneStudioAtOnce";
    // "<root>|<backup folder>|<release fd>|<done fd>"
    std::vector<std::string> parts;
    std::string part;
    // The spec is split at each '|', and the end of the string closes the last part; empty parts
    // are kept, so a malformed spec fails the size check.
    for (const char* p = spec;; ++p) {
        if (*p == '|' || *p == 0) {
            parts.push_back(part);
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    ASSERT_EQ(parts.size(), 4u);
    // These two descriptors are the pipe ends left open across the exec by the parent.
    const int release = std::atoi(parts[2].c_str());
    const int done = std::atoi(parts[3].c_str());
    host::Clock::SetInstantSleep(false);
    // There is no Answer call in the rounds below, so any message box a backup shows is dismissed
    // with OK.
    Hooks().onMessageBox = [](const std::string&) {
        if (Hooks().messageBoxAnswers.empty()) Hooks().messageBoxAnswers.push_back(ui::IDOK);
    };
    OpenInLauncher(parts[0]);
    for (int round = 0; round < kDeskRounds; ++round) {
        char go = 0;
        // Blocks until the parent releases this round, so both desks start their backups at the
        // same moment.
        ASSERT_EQ(read(release, &go, 1), 1);
        Db()->m_bDatabaseChanged = true;
        Hooks().messageBoxTexts.clear();
        Prompt(parts[1].c_str());
        const int made = View().BackupDatabaseWithResult();
        const std::string said = Shown().empty() ? std::string() : Shown().back();
        std::string why;
        if (made == 1) {
            EXPECT_EQ(said, "Backup of studio written to " + parts[1] + "/studio.ZPA");
            // A backup reported as written must unpack to a database whose linked list is whole.
            EXPECT_TRUE(UnpacksWhole(parts[1] + "/studio.ZPA", Path("check.dbs"), why)) << why;
        }
        // The other desk's turn may be refused, never lost in silence.
        std::printf("DESK round %d made %d: %s\n", round, made, said.c_str());
        std::fflush(stdout);
        const char finished = made == 1 ? '1' : '0';
        // Reports the result to the parent, which counts the successes.
        ASSERT_EQ(write(done, &finished, 1), 1);
    }
    View().OnDatabaseClose();
    Hooks().onMessageBox = nullptr;
    Hooks().messageBoxAnswers.clear();
}

// Two desks, each a process, back up one studio of a few MB at the same moment, round after
// round: every backup reported as written unpacks whole, the generations beside the database
// all unpack whole, and no scratch file is left.
TEST_F(BackupTest, TwoDesksBackingUpOneStudioAtOnce)
{
    // A desk re-runs this binary with the variable set; skipping here keeps it from starting desks
    // of its own.
    if (std::getenv(kDeskVariable) != nullptr) GTEST_SKIP();
    const std::string root = MakeDatabase(60, 50000);
    struct Desk {
        int release[2] = {-1, -1};
        int done[2] = {-1, -1};
        pid_t pid = -1;
        int made = 0;
    };
    Desk desks[2];
    for (int d = 0; d < 2; ++d) {
        Desk& desk = desks[d];
        const std::string folder = Path("backups" + std::to_string(d + 1));
        fs::create_directories(folder);
        // The release pipe carries the parent's go byte to the desk; the done pipe carries the
        // desk's result back.
        ASSERT_EQ(pipe(desk.release), 0);
        ASSERT_EQ(pipe(desk.done), 0);
        const std::string spec = root + "|" + folder + "|" + std::to_string(desk.release[0]) + "|" +
                                 std::to_string(desk.done[1]);
        desk.pid = fork();
        ASSERT_GE(desk.pid, 0);
        if (desk.pid == 0) {
            setenv(kDeskVariable, spec.c_str(), 1);
            // Runs this same test binary filtered to the desk test; 127 is the exit code if the
            // exec fails.
            execl("/proc/self/exe", "desk", "--gtest_filter=BackupTest.DeskBackingUpWhenReleased", nullptr);
            _exit(127);
        }
        // The parent keeps only its own ends, so a desk that dies gives end of file on its done
        // pipe instead of a hang.
        close(desk.release[0]);
        close(desk.done[1]);
    }
    for (int round = 0; round < kDeskRounds; ++round) {
        for (Desk& desk : desks) ASSERT_EQ(write(desk.release[1], "g", 1), 1);
        for (Desk& desk : desks) {
            char finished = 0;
            // A read that returns 0 means the desk's done pipe closed before it reported this
            // round.
            ASSERT_EQ(read(desk.done[0], &finished, 1), 1) << "a desk ended early in round " << round;
            if (finished == '1') ++desk.made;
        }
    }
    for (Desk& desk : desks) {
        // Closing the release pipes lets a desk that is still waiting see end of file instead of
        // blocking forever.
        close(desk.release[1]);
        close(desk.done[0]);
        int status = 0;
        waitpid(desk.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "desk exit " << status;
        // Each desk must have written at least one backup; a refused turn is allowed.
        EXPECT_GT(desk.made, 0);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root_ / "db")) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only the three generations, the database and its users file may remain, so any scratch file
    // left by either desk fails the test.
    EXPECT_EQ(left, (std::vector<std::string>{"studio.ZPA", "studio.ZPB", "studio.ZPC", "studio.dbs", "studio.rgs"}));
    for (const char* generation : {"studio.ZPA", "studio.ZPB", "studio.ZPC"}) {
        std::string why;
        EXPECT_TRUE(UnpacksWhole(Path("db/") + generation, Path("check.dbs"), why)) << why;
    }
}
