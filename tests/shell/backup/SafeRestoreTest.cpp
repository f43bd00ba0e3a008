// Backups and restores that never lose the newest copy: damaged archives are named and replace
// nothing, generations that cannot move are kept, the users file follows its database, and a
// desk opening during a restore finds the restored file or is refused.

#include "BackupTestSupport.h"

#include "common/Backup.h"
#include "common/DataPaths.h"
#include "common/TextFormat.h"
#include "widgets/CommandGuards.h"
#include "database/Database.h"
#include "dialogs/DatabaseDialogs.h"
#include "platform/host/Path.h"
#include "shell/MainView.h"
#include "shell/ProgramState.h"
#include "shell/ScheduledBackup.h"
#include "shell/SettingsFile.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A zip written by another tool: each entry a name and its data, a name ending in "/" a folder.
void WriteForeignZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6),
                  ZIP_OK);
        if (!data.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The stored names of an archive, in order.
std::vector<std::string> EntryNames(const std::string& path)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) return names;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char name[256] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(zip);
    return names;
}

// The archive with one byte of an item's data flipped: the byte `into` bytes past the start of the
// data of the entry whose local header names `item`.
std::string WithDamagedItem(std::string zip, const std::string& item, size_t into)
{
    const size_t name = zip.find(item);
    const size_t extra = static_cast<unsigned char>(zip[name - 2]) | (static_cast<unsigned char>(zip[name - 1]) << 8);
    zip[name + item.size() + extra + into] ^= 0x5A;
    return zip;
}

ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST_F(BackupTest, DamagedBackupIsNamedAndLeavesTheDatabaseAsItWas)
{
    const std::string root = MakeDatabase(4, 3000);
    ASSERT_EQ(ZipOneFileAs(root + ".dbs", "studio.dbs", Path("db/studio.ZPB")), 0);
    Write("db/studio.ZPB", WithDamagedItem(Read("db/studio.ZPB"), "studio.dbs", 2000));
    const std::string before = Read("db/studio.dbs");
    OpenInLauncher(root);
    Answer({ui::IDYES, ui::IDOK});
    ChooseMenuEntry(0);
    View().RestoreFromBackupFile();
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0].rfind("Are you sure? This will overwrite current database.\nThe backup " + Path("db/studio.ZPB") +
                                   " was made ", 0), 0u) << Shown()[0];
    EXPECT_EQ(Shown()[1], "Error in unZIPping " + Path("db/studio.ZPB") + " (studio.dbs)");
    EXPECT_NE(DatabaseOpen, 1);
    EXPECT_EQ(WithoutOpenState(Read("db/studio.dbs")), WithoutOpenState(before));
    EXPECT_FALSE(Exists("db/studio.dbs.restore.tmp"));
}

// A folder item ahead of the file: the file is restored, and so it is the next time.
TEST_F(BackupTest, BackupWhoseFirstItemIsAFolderRestoresItsFileEveryTime)
{
    MakeDatabase(3, 500);
    const std::string original = Read("db/studio.dbs");
    WriteForeignZip(Path("db/other.ZPA"), {{"data/", ""}, {"data/studio.dbs", original}});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fs::remove(root_ / "out.dbs");
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        View().RestoreBackupFile(Path("db/other.ZPA"), Path("out.dbs"), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{"File restored OK."});
        EXPECT_EQ(Read("out.dbs"), original);
        EXPECT_FALSE(Exists("out.dbs.restore.tmp"));
    }

    // An archive of folders only restores nothing, and says so.
    WriteForeignZip(Path("db/empty.ZPA"), {{"data/", ""}});
    Write("out.rgs", UsersFile());
    Hooks().messageBoxTexts.clear();
    LogOn("boss");
    Answer({ui::IDYES, ui::IDOK});
    View().RestoreBackupFile(Path("db/empty.ZPA"), Path("out.dbs"), 0);
    EXPECT_EQ(Shown().back(), "Error in unZIPping " + Path("db/empty.ZPA") + " (no file in it)");
    EXPECT_EQ(Read("out.dbs"), original);
}

// "Unpack backup" of an archive with a damaged item among good ones: the good ones come out, the
// damaged one is named, and the file it would have replaced stays whole.
TEST_F(BackupTest, UnpackingADamagedItemLeavesTheFileItWouldReplace)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) Write(std::string("src/") + name, NoiseData(30000, name[0]));
    ASSERT_EQ(ZipFileList(Path("set.zip"), {Path("src/a.txt"), Path("src/b.txt"), Path("src/c.txt")}, 1), 0);
    Write("set.zip", WithDamagedItem(Read("set.zip"), "b.txt", 15000));
    Write("out/b.txt", "last week's b");
    FileDialog(Path("set.zip"));
    Prompt(Path("out").c_str());
    Answer({ui::IDYES, ui::IDOK, ui::IDOK});
    View().UnzipCompressedFile();
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[0], "File " + Path("out") + "/b.txt exists. Overwrite it?");
    EXPECT_EQ(Shown()[1], "Error in unZIPping " + Path("set.zip") + " (b.txt)");
    EXPECT_EQ(Shown()[2], "Unpacked files:\n" + Path("out") + "/a.txt\n" + Path("out") + "/c.txt\n");
    EXPECT_EQ(Read("out/b.txt"), "last week's b");
    EXPECT_EQ(Read("out/a.txt"), Read("src/a.txt"));
    EXPECT_EQ(Read("out/c.txt"), Read("src/c.txt"));
    EXPECT_FALSE(Exists("out/b.txt.$$$"));
}

// A generation that cannot move (here a folder holds the oldest one's name) is never deleted: the
// rotation stops, says so, every generation keeps its name, and the new backup is kept under the
// next free letter.
TEST_F(BackupTest, AGenerationThatCannotMoveIsKeptAndTheBackupSaysSo)
{
    const std::string root = MakeDatabase(3, 200);
    fs::create_directories(root_ / "backups");
    Write("db/studio.ZPA", "monday");
    Write("db/studio.ZPB", "sunday");
    fs::create_directories(root_ / "db/studio.ZPC/held");
    OpenInLauncher(root);
    Db()->m_bDatabaseChanged = true;
    Prompt(Path("backups").c_str());
    Answer({ui::IDOK});
    EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Backup file " + root + ".ZPB could not be renamed to " + root +
                                                ".ZPC.\nEvery earlier backup was kept, and the new backup was saved "
                                                "as " + root + ".ZPD."});
    EXPECT_EQ(Read("db/studio.ZPA"), "monday");
    EXPECT_EQ(Read("db/studio.ZPB"), "sunday");
    EXPECT_EQ(EntryNames(root + ".ZPD"), std::vector<std::string>{"studio.dbs"});
    EXPECT_FALSE(Exists("backups/studio.ZPA"));
    EXPECT_TRUE(Db()->m_bDatabaseChanged);
}

// The backup stores the database under the name File, Open lists, and a copy to the folder that
// fails leaves the users file there as it was, matching the backup beside it.
TEST_F(BackupTest, FolderBackupHoldsTheDatabaseNameAndCopiesTheUsersFileOnlyAfterIt)
{
    const std::string root = MakeDatabase(3, 200);
    Write("backups/studio.rgs", "last week's users");
    fs::create_directories(root_ / "backups/studio.ZPA");  // the copy of the backup cannot go there
    OpenInLauncher(root);
    Prompt(Path("backups").c_str());
    Answer({ui::IDNO});
    EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("in copying " + root + ".ZPA to " + Path("backups") + "/studio.ZPA"),
              std::string::npos)
        << Shown()[0];
    EXPECT_EQ(Read("backups/studio.rgs"), "last week's users");
    EXPECT_EQ(EntryNames(root + ".ZPA"), std::vector<std::string>{"studio.dbs"});
}

// A backup into the folder of another database of the same name is refused before anything is
// copied: neither that database's newest backup nor its users file is replaced, and the clerk is
// told.
TEST_F(BackupTest, FolderBackupLeavesTheBackupAndUsersFileOfAnotherDatabaseThere)
{
    const std::string root = MakeDatabase(3, 200);
    fs::create_directories(root_ / "elsewhere");
    MakeDatabase(2, 100, "elsewhere/studio");
    Write("elsewhere/studio.rgs", "the other studio's users");
    Write("elsewhere/studio.ZPA", "the other studio's newest backup");
    OpenInLauncher(root);
    Prompt(Path("elsewhere").c_str());
    Answer({ui::IDOK});
    EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"The folder " + Path("elsewhere") +
                                                " holds another database named studio.\nIts backups stay as they "
                                                "are: nothing was written there. Please choose another folder."});
    EXPECT_EQ(Read("elsewhere/studio.rgs"), "the other studio's users");
    EXPECT_EQ(Read("elsewhere/studio.ZPA"), "the other studio's newest backup");
    EXPECT_FALSE(Exists("db/studio.ZPA"));
}

// A second desk that opens the database while a restore replaces it is refused; once the restore
// is done it opens the restored file.
TEST_F(BackupTest, ADeskOpeningDuringARestoreIsRefusedThenFindsTheRestoredFile)
{
    MakeDatabase(2, 100, "db/other");
    const std::string root = MakeDatabase(3, 100);
    fs::copy_file(Path("db/other.dbs"), Path("db/studio.BKA"));
    const std::string wanted = Read("db/other.dbs");
    OpenInLauncher(root);
    int opened = -1;
    View().m_fnBeforeRestoreRename = [&] {
        CDbEngine desk;
        opened = desk.OpenDB(root + ".dbs", 0);
        if (opened > 0) desk.CloseDB();
    };
    Answer({ui::IDYES, ui::IDOK, ui::IDOK});
    ChooseMenuEntry(0);
    View().RestoreFromBackupFile();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[2].rfind("Database " + root + ".dbs restored.", 0), 0u) << Shown()[2];
    EXPECT_EQ(Shown()[1].rfind("Can't read from file " + root + ".dbs.", 0), 0u) << Shown()[1];
    ASSERT_EQ(DatabaseOpen, 1);
    View().m_fnBeforeRestoreRename = nullptr;

    CDbEngine desk;
    ASSERT_GT(desk.OpenDB(root + ".dbs", 0), 0);
    desk.CloseDB();
    View().OnDatabaseClose();
    EXPECT_EQ(WithoutOpenState(Read("db/studio.dbs")), WithoutOpenState(wanted));
}

// A new studio's backup on closing is offered a folder in the user's home, made when missing, and
// every path shown is written with "/".
TEST_F(BackupTest, ClosingBackupOfANewStudioGoesToAFolderMadeInTheHome)
{
    const char* previousHome = std::getenv("HOME");
    const std::string savedHome = previousHome ? previousHome : "";
    setenv("HOME", Path("home").c_str(), 1);
    fs::create_directories(root_ / "home");
    AppSettings().SetDefaults();
    EXPECT_EQ(AppSettings().m_sBackupDrive, Path("home") + "/backup");

    const std::string root = MakeDatabase(3, 200);
    OpenInLauncher(root);
    CurrentDatabasePath = root;
    Hooks().dialogScripts.push_back([this](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1254), Path("home") + "/backup");
        ui::test::Click(d, ui::IDOK);
    });
    Answer({ui::IDOK});
    EXPECT_EQ(RunScheduledBackup(Db(), BackupReason::Closing), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Backup of studio written to " + Path("home") + "/backup/studio.ZPA"});
    EXPECT_EQ(Read("home/backup/studio.rgs"), UsersFile());
    EXPECT_TRUE(Exists("home/backup/studio.ZPA"));
    if (previousHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

// Unpacking onto a database or users file is a restore or nothing: an archive holding a studio's
// files does not land on them, and a packed file named as a database takes the restore's road
// (log-on, refusal while another copy has it open, the replaced file kept).
TEST_F(BackupTest, UnpackingNeverLandsOnADatabaseOrUsersFileOutsideTheRestore)
{
    const std::string root = MakeDatabase(3, 300);
    const std::string database = Read("db/studio.dbs");
    const std::string users = Read("db/studio.rgs");
    WriteForeignZip(Path("old.zip"), {{"studio.dbs", "an old database"}, {"studio.rgs", "old users"},
                                      {"notes.txt", "notes"}});
    const std::string refusedZip = " is a database or registration file of this program.\nIt was not replaced; restore "
                                   "it with File, Restore from.";
    FileDialog(Path("old.zip"));
    Prompt(Path("db").c_str());
    Answer({ui::IDOK, ui::IDOK, ui::IDOK});
    View().UnzipCompressedFile();
    EXPECT_EQ(Shown(), (std::vector<std::string>{Path("db") + "/studio.dbs" + refusedZip,
                                                 Path("db") + "/studio.rgs" + refusedZip,
                                                 "Unpacked files:\n" + Path("db") + "/notes.txt\n"}));
    EXPECT_EQ(Read("db/studio.dbs"), database);
    EXPECT_EQ(Read("db/studio.rgs"), users);

    // Another desk has the database open: the log-on is asked, then the unpack is refused.
    ASSERT_EQ(PackFile(root + ".dbs", Path("studio.pak"), Path("pack.tmp")), 0);
    auto other = std::make_unique<CDatabase>();
    ASSERT_TRUE(other->OpenRawFile(root + ".dbs", false));
    struct Case {
        const char* what;
        const char* target;
        bool logOn;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"its users file", "db/studio.rgs", false,
         Path("db/studio.rgs") + " is the registration file of a database.\nIt is replaced only with its database, by a "
                                 "restore; nothing was unpacked."},
        {"the database another desk has open", "db/studio.dbs", true,
         "The database " + Path("db/studio.dbs") + " is open on another computer.\nIt can only be restored when no "
                                                   "other copy of the program has it open."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks().messageBoxTexts.clear();
        FileDialog(Path("studio.pak"));
        Prompt(Path(c.target).c_str());
        if (c.logOn) LogOn("boss");
        Answer({ui::IDOK});
        View().UnpackCompressedFile();
        EXPECT_TRUE(Hooks().dialogScripts.empty()) << "the log-on was not asked";
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        EXPECT_EQ(Read("db/studio.dbs"), database);
        EXPECT_EQ(Read("db/studio.rgs"), users);
    }

    // Alone on it: the restore's question, the file replaced kept and named.
    other.reset();
    Write("db/studio.dbs", database + "and a student added since");
    const std::string replaced = Read("db/studio.dbs");
    Hooks().messageBoxTexts.clear();
    FileDialog(Path("studio.pak"));
    Prompt(Path("db/studio.dbs").c_str());
    LogOn("boss");
    Answer({ui::IDYES, ui::IDOK});
    View().UnpackCompressedFile();
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], "Database file " + Path("db/studio.dbs") + " exists. Overwrite it?");
    EXPECT_EQ(Shown()[1], "File restored OK.\nThe database as it was before the restore is kept as " +
                              Path("db/studio.BKA") + ".\nRestore that file to undo this restore.");
    EXPECT_EQ(Read("db/studio.dbs"), database);
    EXPECT_EQ(Read("db/studio.BKA"), replaced);
}

// Every command that replaces a database file whole, from the door's own list, against the
// database another desk has open: refused with the restore's message, the file's bytes and its
// inode as they were, nothing left beside it. A new database under that name is refused too.
TEST_F(BackupTest, NoReplacingCommandWritesOverTheDatabaseAnotherDeskHasOpen)
{
    const std::string root = MakeDatabase(3, 300);
    ASSERT_EQ(PackFile(root + ".dbs", Path("studio.pak"), Path("pack.tmp")), 0);
    fs::copy_file(root + ".dbs", Path("db/studio.BKA"));
    fs::copy_file(Path("studio.pak"), Path("prog/arc_studio_07_03_2006.pak"));
    fs::copy_file(root + ".rgs", Path("prog/arc_studio_07_03_2006.rgs"));
    // Each road: its steps up to the refusal, the database file it would replace, what it says
    // (the start of its one message; none: it goes on without the rewrite), and what comes
    // before the other desk's copy is compared (this copy opening the database).
    const std::string restoreRefused = "The database " + ShownPath(root + ".dbs") +
                                       " is open on another computer.\nIt can only be restored when no other copy "
                                       "of the program has it open.";
    // The log-on the command is given; a diskette restore and a rebuild refused by another desk
    // ask none, as they are refused before the diskettes or the file are read.
    std::function<void()> logOn = [] { LogOn("boss"); };
    std::function<void()> lateLogOn = [] {};
    // Questions are answered Yes (a password not known is not tried again), messages OK.
    const auto answerAll = [](const std::string& text) {
        Hooks().messageBoxAnswers.push_back(text.rfind("Password not recognized", 0) == 0 ? ui::IDNO
                                            : text.back() == '?'                           ? ui::IDYES
                                                                                           : ui::IDOK);
    };
    struct Road {
        std::function<void()> run;
        std::string target;
        std::string shown;
        std::function<void()> prepare = {};
    };
    const std::map<ReplaceRoad, Road> roads = {
        {ReplaceRoad::RestoreFromBackup,
         {[&] {
              FileDialog(Path("db/studio.BKA"));
              logOn();
              View().RestoreFromBackupFile();
          },
          root + ".dbs", restoreRefused}},
        {ReplaceRoad::RestoreChosenFile,
         {[&] {
              FileDialog(Path("db/studio.BKA"));
              logOn();
              View().RestoreFromChosenFile();
          },
          root + ".dbs", restoreRefused}},
        {ReplaceRoad::RecallArchive,
         {[&] {
              ChooseMenuEntry(0);
              logOn();
              View().RecallArchive();
          },
          Path("prog/arc_studio_07_03_2006.dbs"),
          "The database " + Path("prog/arc_studio_07_03_2006.dbs") +
              " is open on another computer.\nIt can only be restored when no other copy of the program has it open."}},
        {ReplaceRoad::UnpackOntoDatabase,
         {[&] {
              FileDialog(Path("studio.pak"));
              Prompt(Path("db/studio.dbs").c_str());
              logOn();
              View().UnpackCompressedFile();
          },
          root + ".dbs", restoreRefused}},
        {ReplaceRoad::RestoreFromDiskette,
         {[&] {
              InsertDiskette("d1", 1 << 20);
              Write("d1/studio.ZPA", Read("studio.pak"));
              Prompt("A");
              Prompt(Path("db").c_str());
              lateLogOn();
              View().RestoreFromDiskette();
          },
          root + ".dbs", restoreRefused}},
        {ReplaceRoad::Compaction,
         {[&] {
              EXPECT_TRUE(View().OnCommand(30008, 0));  // File, Clear deleted data
          },
          root + ".dbs", "The database is in use by another user.", [&] { OpenInLauncher(root); }}},
        {ReplaceRoad::Rebuild,
         {[&] {
              CDatabase raw;
              CDatabaseDialogs dialogs;
              raw.SetUi(&dialogs);
              ASSERT_TRUE(raw.OpenRawFile(root + ".dbs"));
              lateLogOn();
              std::vector<std::string> report;
              EXPECT_EQ(raw.ReadAndRewriteDbUsingHeaderLocs('F', 1, report), 0);
              raw.CloseRawFile();
          },
          root + ".dbs", "The database is in use by another user."}},
        {ReplaceRoad::LoadRewrite,
         {[&] { EXPECT_EQ(Db()->RepairDatabase(0, 0), ""); }, root + ".dbs", "", [&] { OpenInLauncher(root); }}},
    };
    for (const stReplaceRoad& road : CStudioFileDoor::ReplaceRoads()) {
        SCOPED_TRACE(road.name);
        const auto found = roads.find(road.road);
        if (found == roads.end()) {
            ADD_FAILURE() << "no test driver for the road " << road.name;
            continue;
        }
        const std::string target = found->second.target;
        if (!fs::exists(target)) fs::copy_file(root + ".dbs", target);
        if (found->second.prepare) found->second.prepare();
        auto other = std::make_unique<CDatabase>();
        ASSERT_TRUE(other->OpenRawFile(target, false));
        const std::string before = Read(fs::relative(target, root_).string());
        const ino_t inode = InodeOf(target);
        const std::vector<std::string> beside = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(fs::path(target).parent_path()))
                names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }();
        Hooks().messageBoxTexts.clear();
        const std::string& shown = found->second.shown;
        Hooks().onMessageBox = answerAll;
        found->second.run();
        Hooks().onMessageBox = nullptr;
        EXPECT_TRUE(Hooks().dialogScripts.empty()) << "a step of the command was not reached";
        if (shown.empty()) {
            EXPECT_EQ(Shown(), std::vector<std::string>{});
        } else {
            ASSERT_FALSE(Shown().empty());
            EXPECT_EQ(Shown().back().rfind(shown, 0), 0u) << Shown().back();
        }
        EXPECT_EQ(Read(fs::relative(target, root_).string()), before);
        EXPECT_EQ(InodeOf(target), inode) << "the file was replaced";
        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(fs::path(target).parent_path()))
            after.push_back(e.path().filename().string());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, beside) << "a file was made or left beside the database";
        if (found->second.prepare) View().OnDatabaseClose();
        EXPECT_NE(DatabaseOpen, 1);
        Hooks().dialogScripts.clear();
        Hooks().messageBoxAnswers.clear();
    }

    // A new database under the name of the one another desk has open.
    fs::copy_file(root + ".dbs", Path("prog/desk.dbs"));
    auto other = std::make_unique<CDatabase>();
    ASSERT_TRUE(other->OpenRawFile(Path("prog/desk.dbs"), false));
    const std::string before = Read("prog/desk.dbs");
    Hooks().messageBoxTexts.clear();
    Prompt("desk");
    Answer({ui::IDOK});
    View().OnNewDatabase();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].rfind("A database named " + Path("prog") + "/desk already exists.", 0), 0u) << Shown()[0];
    EXPECT_EQ(Read("prog/desk.dbs"), before);
    EXPECT_FALSE(Exists("prog/desk.rgs"));

    // A log-on refused, cancelled or of a user below the setup level replaces nothing, with no
    // other desk on the file: each road that asks one says why and leaves the file's bytes. The
    // open database's road (compaction) takes its user's level; the load's rewrite asks none.
    other.reset();
    UserAccessLevel = 1;
    struct LogOnCase {
        const char* what;
        std::function<void()> script;
        std::string said;  // the last message; "" when the clerk cancelled
    };
    const std::vector<LogOnCase> logOns = {
        {"a password not known", [] { LogOn("nobody"); }, "Password not recognized. Try again?"},
        {"cancelled", [] { Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); }); },
         ""},
        {"a clerk", [] { LogOn("clerk"); },
         "Access denied to this user.\nThis command needs access level 9; this user has level 1."},
    };
    for (const stReplaceRoad& road : CStudioFileDoor::ReplaceRoads()) {
        if (road.logOn != ReplaceLogOn::SetupUser) continue;
        const auto found = roads.find(road.road);
        if (found == roads.end()) continue;
        for (const LogOnCase& c : logOns) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.what);
            const bool openHere = static_cast<bool>(found->second.prepare);
            // The open database's user is not asked again: only its level counts.
            if (openHere && c.said.rfind("Access denied", 0) != 0) continue;
            const std::string target = found->second.target;
            if (openHere) found->second.prepare();
            if (openHere) {
                Db()->SetUserAccessLevel(1);
                Db()->MakeDeskUser();
            }
            const std::string before = Read(fs::relative(target, root_).string());
            const auto names = [&] {
                std::vector<std::string> found;
                for (const auto& e : fs::directory_iterator(fs::path(target).parent_path()))
                    found.push_back(e.path().filename().string());
                std::sort(found.begin(), found.end());
                return found;
            };
            const std::vector<std::string> beside = names();
            const bool late = road.road == ReplaceRoad::RestoreFromDiskette || road.road == ReplaceRoad::Rebuild;
            logOn = openHere || late ? std::function<void()>([] {}) : c.script;
            lateLogOn = late ? c.script : std::function<void()>([] {});
            Hooks().messageBoxTexts.clear();
            Hooks().onMessageBox = answerAll;
            found->second.run();
            Hooks().onMessageBox = nullptr;
            EXPECT_TRUE(Hooks().dialogScripts.empty()) << "the log-on was not asked";
            if (c.said.empty()) {
                for (const std::string& text : Shown()) EXPECT_EQ(text.find("restored"), std::string::npos) << text;
            } else {
                ASSERT_FALSE(Shown().empty());
                EXPECT_EQ(Shown().back(), c.said);
            }
            EXPECT_EQ(Read(fs::relative(target, root_).string()), before);
            EXPECT_EQ(names(), beside) << "a file was made or kept beside the database";
            if (openHere) View().OnDatabaseClose();
            Hooks().dialogScripts.clear();
        }
    }
    UserAccessLevel = 0;
}
