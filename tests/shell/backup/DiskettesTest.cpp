// Backups split over diskettes and brought back, and the program backup.

#include "BackupTestSupport.h"

#include "widgets/CommandGuards.h"
#include "common/DataPaths.h"
#include "common/DisketteSet.h"
#include "database/Database.h"
#include "shell/MainView.h"
#include "shell/ProgramBackup.h"
#include "shell/SettingsFile.h"

#include "common/Backup.h"
#include "tests/support/ScriptedUi.h"

#include <minizip/unzip.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>

namespace fs = std::filesystem;

// The restore rebuilds the set in the program's folder; the users file reaches the database also
// when that folder is on another file system (/dev/shm), and both restored files are for their
// owner and group only.
TEST_F(BackupTest, BackupOverThreeDiskettesAndRestoreWithTheUsersFileBesideIt)
{
    const uint64_t capacity = 70000;
    const std::string root = MakeDatabase(3, 50000);
    OpenInLauncher(root);
    StartDisketteBackup(capacity);
    Answer({ui::IDOK, ui::IDOK, ui::IDOK});
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
    EXPECT_EQ(Shown().back(), "Backup of studio written to A:/studio.ZPA");
    EXPECT_EQ(Read("d1/studio.rgs"), UsersFile());
    for (const char* d : {"d1", "d2", "d3"}) EXPECT_TRUE(Exists(std::string(d) + "/RecombineInfo.dat")) << d;
    View().OnDatabaseClose();
    const std::string original = Read("db/studio.dbs");

    char pattern[] = "/dev/shm/dq_prog_XXXXXX";
    const std::string elsewhere = mkdtemp(pattern) != nullptr ? pattern : "";
    struct stat a{}, b{};
    const bool otherDevice = !elsewhere.empty() && stat(elsewhere.c_str(), &a) == 0 &&
                             stat(root_.c_str(), &b) == 0 && a.st_dev != b.st_dev;
    for (const std::string& program : {ProgramFolder, elsewhere}) {
        if (program.empty() || (program == elsewhere && !otherDevice)) continue;  // on one device: nothing new
        SCOPED_TRACE(program);
        ProgramFolder = program;
        fs::remove_all(root_ / "restored");
        fs::create_directories(root_ / "restored");
        Hooks().messageBoxTexts.clear();
        StartDisketteRestore(capacity);
        Prompt(Path("restored").c_str());
        Answer({ui::IDYES, ui::IDOK, ui::IDOK});
        View().RestoreFromDiskette();
        EXPECT_EQ(Shown(), (std::vector<std::string>{"Copy registration file from diskette?", "Insert next  diskette.",
                                                     "Insert next  diskette."}));
        EXPECT_EQ(DatabaseOpen, 1);
        View().OnDatabaseClose();
        EXPECT_EQ(Read("restored/studio.rgs"), UsersFile());
        EXPECT_EQ(Read("restored/studio.dbs"), original);
        for (const char* name : {"restored/studio.rgs", "restored/studio.dbs"}) {
            const fs::perms p = fs::status(root_ / name).permissions();
            EXPECT_EQ(p & fs::perms::others_all, fs::perms::none) << name;
            EXPECT_NE(p & fs::perms::owner_write, fs::perms::none) << name;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "restored"), fs::directory_iterator()), 2)
            << "scratch left";
    }
    if (!elsewhere.empty()) {
        // Only the settings file, written there when the restored database opened and closed.
        for (const auto& entry : fs::directory_iterator(elsewhere))
            EXPECT_EQ(entry.path().string(), CSettingsFile::PathIn(elsewhere)) << "scratch left";
        fs::remove_all(elsewhere);
    }
}

TEST_F(BackupTest, ProgramBackupPutsTheInstallerAndAnExecutableProgramOnDiskettes)
{
    Write("prog/Dorvalquintex", "#!/bin/sh\necho studio\n");
    fs::permissions(root_ / "prog/Dorvalquintex", fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
    Write("prog/install", "installer");
    Write("prog/Dorvalquintex.htm", "<html>help</html>");
    Write("prog/Dorvalquintex.cnt", "0 contents\n");
    InsertDiskette("d1", host::kDisketteCapacity);
    Answer({ui::IDYES, ui::IDOK});
    Prompt("A");
    EXPECT_EQ(RunProgramBackup(Path("prog/Dorvalquintex")), 1);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Read("d1/install"), "installer");
    ASSERT_TRUE(Exists("d1/Dorvalquintex.zip"));
    EXPECT_TRUE(Exists("prog/Dorvalquintex.zip"));

    unzFile zip = unzOpen64(Path("d1/Dorvalquintex.zip").c_str());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    unz_file_info64 info{};
    char name[256] = {};
    ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_STREQ(name, "Dorvalquintex");
    EXPECT_NE((info.external_fa >> 16) & 0100, 0u);
    // Then the help and its contents, which the installer puts beside the program.
    for (const char* help : {"Dorvalquintex.htm", "Dorvalquintex.cnt"}) {
        ASSERT_EQ(unzGoToNextFile(zip), UNZ_OK);
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_STREQ(name, help);
    }
    EXPECT_EQ(unzGoToNextFile(zip), UNZ_END_OF_LIST_OF_FILE);
    unzClose(zip);
}

// A dot in a folder above the program starts no extension: the distribution zip goes beside the
// program, and the user's own "john.zip" is never touched.
TEST_F(BackupTest, ProgramBackupUnderADottedFolderWritesItsZipBesideTheProgram)
{
    Write("john.smith/Dorvalquintex/Dorvalquintex", "program");
    Write("john.smith/Dorvalquintex/install", "installer");
    Write("john.zip", "the user's own archive");
    ProgramFolder = Path("john.smith/Dorvalquintex");
    InsertDiskette("d1", host::kDisketteCapacity);
    Answer({ui::IDYES, ui::IDOK});
    Prompt("A");
    EXPECT_EQ(RunProgramBackup(Path("john.smith/Dorvalquintex/Dorvalquintex")), 1);
    EXPECT_EQ(Read("john.zip"), "the user's own archive");
    EXPECT_TRUE(Exists("john.smith/Dorvalquintex/Dorvalquintex.zip"));
    EXPECT_TRUE(Exists("d1/Dorvalquintex.zip"));
}

TEST_F(BackupTest, ProgramBackupWritesNothingWithoutInstallerOrAnswer)
{
    Write("prog/Dorvalquintex", "program");
    InsertDiskette("d1", host::kDisketteCapacity);
    Answer({ui::IDOK});
    EXPECT_EQ(RunProgramBackup(Path("prog/Dorvalquintex")), 0);
    EXPECT_EQ(Shown().back(), "Missing required file " + Path("prog") + "/install.");

    Write("prog/install", "installer");
    Answer({ui::IDNO});
    EXPECT_EQ(RunProgramBackup(Path("prog/Dorvalquintex")), 0);
    Answer({ui::IDYES});
    Prompt(nullptr);
    EXPECT_EQ(RunProgramBackup(Path("prog/Dorvalquintex")), 0);
    EXPECT_TRUE(fs::is_empty(root_ / "d1"));
    EXPECT_FALSE(Exists("prog/Dorvalquintex.zip"));
}

// Last week's set goes into the drive again: each diskette is emptied after the same question,
// and the set restores to this week's database.
TEST_F(BackupTest, TheSameDisketteSetServesTwiceAndRestoresTheLaterBackup)
{
    const uint64_t capacity = 70000;
    const std::string root = MakeDatabase(3, 50000);
    const char* holds = "The diskette in drive A: holds these files:";
    OpenInLauncher(root);
    StartDisketteBackup(capacity);
    Answer({ui::IDOK, ui::IDOK, ui::IDOK});
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
    View().OnDatabaseClose();

    // A week later, another database under the same name.
    fs::create_directories(root_ / "other");
    MakeDatabase(3, 48000, "other/studio");
    fs::copy_file(root_ / "other/studio.dbs", root + ".dbs", fs::copy_options::overwrite_existing);
    const std::string later = Read("db/studio.dbs");
    OpenInLauncher(root);
    Hooks().messageBoxTexts.clear();
    StartDisketteBackup(capacity);
    Answer({ui::IDYES, ui::IDOK, ui::IDYES, ui::IDOK, ui::IDYES, ui::IDOK});
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
    ASSERT_EQ(Shown().size(), 6u);
    for (size_t i : {0u, 2u, 4u}) EXPECT_EQ(Shown()[i].rfind(holds, 0), 0u) << Shown()[i];
    EXPECT_EQ(Shown()[3], "Insert next diskette");
    View().OnDatabaseClose();

    fs::remove(root + ".dbs");
    Hooks().messageBoxTexts.clear();
    StartDisketteRestore(capacity);
    Prompt(Path("db").c_str());
    Answer({ui::IDNO, ui::IDOK, ui::IDOK});
    View().RestoreFromDiskette();
    ASSERT_EQ(DatabaseOpen, 1);
    View().OnDatabaseClose();
    EXPECT_EQ(Read("db/studio.dbs"), later);
}

// Refused, a later diskette keeps its files, and the piece goes beside them when there is room.
TEST_F(BackupTest, ALaterDisketteIsNeverEmptiedWithoutAYes)
{
    Write("src.dbs", NoiseData(100000, 3));
    InsertDiskette("d1", 70000);
    Write("d2/letter.txt", "keep me");
    ChangeDiskettesAt("Insert next diskette", {"d2"});
    Answer({ui::IDOK, ui::IDNO});
    ASSERT_EQ(FileCopyToFloppies(Path("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 0);
    EXPECT_EQ(Shown()[1], "The diskette in drive A: holds these files:\nletter.txt\nDelete them to make room for "
                          "the backup?");
    EXPECT_EQ(Read("d2/letter.txt"), "keep me");
    EXPECT_EQ(Read("d1/backup.dbs") + Read("d2/backup.dbs"), Read("src.dbs"));
}

// The set is rebuilt under a scratch name: the newest zip backup beside the database in the
// program folder stays as it is, and the users file goes in only after the database did.
TEST_F(BackupTest, DisketteRestoreKeepsTheNewestLocalBackupAndAUsersFileOnlyWithItsDatabase)
{
    const uint64_t capacity = 70000;
    const std::string root = MakeDatabase(3, 50000, "prog/studio");
    OpenInLauncher(root);
    StartDisketteBackup(capacity);
    Answer({ui::IDOK, ui::IDOK, ui::IDOK});
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
    Write("d1/studio.rgs", "users from the diskette");
    const std::string newest = Read("prog/studio.ZPA") + "and a later day";
    Write("prog/studio.ZPA", newest);
    const std::string database = Read("prog/studio.dbs");

    // A damaged byte in the middle piece: the set reads whole, the backup in it does not unzip.
    const std::string piece = Read("d2/studio.ZPA");
    std::string damaged = piece;
    damaged[damaged.size() / 2] ^= 0x5A;
    Write("d2/studio.ZPA", damaged);
    Hooks().messageBoxTexts.clear();
    StartDisketteRestore(capacity);
    Answer({ui::IDYES, ui::IDYES, ui::IDOK, ui::IDOK, ui::IDOK});
    View().RestoreFromDiskette();
    ASSERT_EQ(Shown().size(), 5u);
    EXPECT_EQ(Shown()[4].rfind("Error in unZIPping " + Path("prog") + "/studio.restore.ZPA (studio", 0), 0u)
        << Shown()[4];
    EXPECT_NE(DatabaseOpen, 1);
    EXPECT_EQ(WithoutOpenState(Read("prog/studio.dbs")), WithoutOpenState(database));
    EXPECT_EQ(Read("prog/studio.rgs"), UsersFile());
    EXPECT_EQ(Read("prog/studio.ZPA"), newest);

    // The good set restores, the users file comes with it, and the local backup is untouched.
    Write("d2/studio.ZPA", piece);
    OpenInLauncher(root);
    Hooks().messageBoxTexts.clear();
    StartDisketteRestore(capacity);
    Answer({ui::IDYES, ui::IDYES, ui::IDOK, ui::IDOK, ui::IDOK});
    View().RestoreFromDiskette();
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(Read("prog/studio.rgs"), "users from the diskette");
    EXPECT_EQ(Read("prog/studio.ZPA"), newest);
    for (const auto& entry : fs::directory_iterator(root_ / "prog"))
        EXPECT_EQ(entry.path().filename().string().find(".restore"), std::string::npos) << entry.path();
}

// A set reused for a new backup that stops part way says so, and says whether the diskettes were
// touched: the first diskette refused leaves the old set as it was; stopped after the first piece,
// the clerk is told that the diskettes hold no whole backup any more.
TEST_F(BackupTest, AReusedSetThatIsNotCompletedSaysSo)
{
    const uint64_t capacity = 70000;
    const std::string root = MakeDatabase(3, 50000);
    struct Case {
        const char* name;
        std::initializer_list<int> answers;  // after the first diskette's "holds these files"
        const char* said;
        bool firstChanged;
    };
    const Case cases[] = {
        {"first diskette kept", {ui::IDNO}, "The backup of studio was not written to the diskettes in drive A: and they "
                                            "were not changed.", false},
        {"stopped after the first piece", {ui::IDYES, ui::IDOK, ui::IDNO, ui::IDNO},
         "The backup of studio to the diskettes in drive A: was not completed.\nThe diskettes hold no whole backup "
         "now; any backup that was on them before is gone.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* d : {"d1", "d2", "d3"}) fs::remove_all(root_ / d);
        OpenInLauncher(root);
        StartDisketteBackup(capacity);
        Answer({ui::IDOK, ui::IDOK, ui::IDOK});
        ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
        Write("d1/letter.txt", "keep me");
        const std::string oldSecond = Read("d2/studio.ZPA");
        Db()->m_bDatabaseChanged = true;
        Hooks().messageBoxTexts.clear();
        StartDisketteBackup(capacity);
        dqtest::QueueAnswers(c.answers);
        Answer({ui::IDOK});
        EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown().back(), std::string(c.said) + "\nThe backup on the hard disk, " + Path("db/studio.ZPA") +
                                      ", is whole.");
        EXPECT_EQ(Exists("d1/letter.txt"), !c.firstChanged);
        EXPECT_EQ(Read("d2/studio.ZPA"), oldSecond);
        EXPECT_TRUE(Db()->m_bDatabaseChanged);
        EXPECT_EQ(UnzipToFile(Path("db/studio.ZPA"), Path("check.dbs")), 0);
        View().OnDatabaseClose();
        Hooks().messageBoxTexts.clear();
    }
}

// A drive whose folder is not there has no diskette in it, for a backup and for a restore, and
// the message names the folder.
TEST_F(BackupTest, NoDisketteIsSaidWithTheFolderOfTheDrive)
{
    const std::string root = MakeDatabase(3, 500);
    OpenInLauncher(root);
    InsertDiskette("d1", 70000);
    fs::remove_all(root_ / "d1");
    Prompt("A:");
    Answer({ui::IDNO, ui::IDOK});
    EXPECT_EQ(View().BackupDatabaseWithResult(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "No diskette in drive A:\nDrive A: is the folder " + Path("d1") + ".\nTry again?",
                           "The backup of studio was not written to the diskettes in drive A: and they were not "
                           "changed.\nThe backup on the hard disk, " + Path("db/studio.ZPA") + ", is whole."}));
    EXPECT_FALSE(Exists("d1"));

    View().OnDatabaseClose();
    Hooks().messageBoxTexts.clear();
    Prompt("A");
    Answer({ui::IDOK});
    View().RestoreFromDiskette();
    EXPECT_EQ(Shown(), std::vector<std::string>{"No diskette in drive A:\nDrive A: is the folder " + Path("d1") + "."});
}
