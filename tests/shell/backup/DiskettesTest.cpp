// Backups split over diskettes and brought back, and the program backup.

#include "BackupTestSupport.h"

#include "widgets/CommandGuards.h"
#include "common/DataPaths.h"
#include "common/DisketteSet.h"
#include "database/Database.h"
#include "shell/MainView.h"
#include "shell/ProgramBackup.h"

#include <minizip/unzip.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST_F(BackupTest, BackupOverThreeDiskettesAndRestoreWithTheUsersFileBesideIt)
{
    const uint64_t capacity = 70000;
    const std::string root = MakeDatabase(3, 50000);
    OpenInLauncher(root);
    StartDisketteBackup(capacity);
    Answer({ui::IDOK, ui::IDOK, ui::IDOK});
    ASSERT_EQ(View().BackupDatabaseWithResult(), 1);
    EXPECT_EQ(Shown().back(), "Backup of studio written to A:/studio.ZPA");
    EXPECT_EQ(Read("d1/studio.rgs"), "users of db/studio");
    for (const char* d : {"d1", "d2", "d3"}) EXPECT_TRUE(Exists(std::string(d) + "/RecombineInfo.dat")) << d;
    View().OnDatabaseClose();
    const std::string original = Read("db/studio.dbs");

    fs::create_directories(root_ / "restored");
    Hooks().messageBoxTexts.clear();
    StartDisketteRestore(capacity);
    Prompt(Path("restored").c_str());
    Answer({ui::IDYES, ui::IDOK, ui::IDOK});
    View().RestoreFromDiskette();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Copy registration file from diskette?", "Insert next  diskette.",
                                                 "Insert next  diskette."}));
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(Read("restored/studio.rgs"), "users of db/studio");
    View().OnDatabaseClose();
    EXPECT_EQ(Read("restored/studio.dbs"), original);
}

TEST_F(BackupTest, ProgramBackupPutsTheInstallerAndAnExecutableProgramOnDiskettes)
{
    Write("prog/Dorvalquintex", "#!/bin/sh\necho studio\n");
    fs::permissions(root_ / "prog/Dorvalquintex", fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
    Write("prog/install", "installer");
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
    EXPECT_EQ(Read("prog/studio.rgs"), "users of prog/studio");
    EXPECT_EQ(Read("prog/studio.ZPA"), newest);

    // The good set restores, the users file comes with it, and the local backup is untouched.
    Write("d2/studio.ZPA", piece);
    OpenInLauncher(root);
    Hooks().messageBoxTexts.clear();
    StartDisketteRestore(capacity);
    Answer({ui::IDYES, ui::IDYES, ui::IDOK, ui::IDOK});
    View().RestoreFromDiskette();
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(Read("prog/studio.rgs"), "users from the diskette");
    EXPECT_EQ(Read("prog/studio.ZPA"), newest);
    for (const auto& entry : fs::directory_iterator(root_ / "prog"))
        EXPECT_EQ(entry.path().filename().string().find(".restore"), std::string::npos) << entry.path();
}
