// Backups and restores that never lose the newest copy: damaged archives are named and replace
// nothing, generations that cannot move are kept, the users file follows its database, and a
// desk opening during a restore finds the restored file or is refused.

#include "BackupTestSupport.h"

#include "common/Backup.h"
#include "common/DataPaths.h"
#include "widgets/CommandGuards.h"
#include "database/Database.h"
#include "platform/host/Path.h"
#include "shell/MainView.h"
#include "shell/ProgramState.h"
#include "shell/ScheduledBackup.h"
#include "shell/SettingsFile.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdlib>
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
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Are you sure? This will overwrite current database.",
                                                 "Error in unZIPping " + Path("db/studio.ZPB") + " (studio.dbs)"}));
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
    Hooks().messageBoxTexts.clear();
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
