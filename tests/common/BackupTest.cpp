/*
 * Tests the backup layer against real files in a per-test folder: zipping one file or a list,
 * unzipping, packing and unpacking, backup extensions and the rotation of numbered generations.
 * Each test writes its inputs with Write, calls a backup function with paths from Prog, and then
 * checks the return code, the message boxes recorded by Shown (answered in advance with Answer)
 * and the bytes left on disk. host::InjectFileError forces a chosen file operation to fail. The
 * tests then check that the file a call would replace is unchanged and that no ".$$$" scratch file
 * remains. Some tests also run the shell's unzip and python3 through std::system.
 */
#include "tests/support/FilesTestSupport.h"

#include "common/Backup.h"
#include "common/ListHelpers.h"

#include "platform/host/File.h"
#include "platform/host/Format.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// No members of its own: the folder, path, file and message-box helpers all come from FilesTest.
class BackupTest : public FilesTest {};

TEST_F(BackupTest, BackupExtensions)
{
    // The letter picks the kind of backup and the number picks the generation letter (0 gives A, 2
    // gives C). A letter the function does not know gives the empty string.
    EXPECT_EQ(GetBackupExtension('Z', 0), ".ZPA");
    EXPECT_EQ(GetBackupExtension('B', 2), ".BKC");
    EXPECT_EQ(GetBackupExtension('P', 0), ".PKA");
    EXPECT_EQ(GetBackupExtension('X', 0), "");
}

TEST_F(BackupTest, ZipBackupRestoresByteForByte)
{
    // MakeData's bytes are followed by a 200000-byte run of one character, so the input is large
    // and has a long repeated stretch.
    const std::string data = MakeData(300000) + std::string(200000, 'a');
    Write("studio.dbs", data);
    // Both values of ZipOneFile's last argument are tried, and each must round-trip the same
    // bytes.
    for (int bare : {0, 1}) {
        SCOPED_TRACE(bare);
        ASSERT_EQ(ZipOneFile(Prog("studio.dbs"), Prog("studio.ZPA"), bare), 0);
        ASSERT_EQ(UnzipToFile(Prog("studio.ZPA"), Prog("restore/back.dbs")), 0);
        // EXPECT_TRUE on == rather than EXPECT_EQ, so that a failure does not print both
        // 500000-byte strings.
        EXPECT_TRUE(Read("restore/back.dbs") == data);
    }
    // The writer's scratch name is the archive name plus ".$$$". It must be gone once the zip
    // succeeds.
    EXPECT_FALSE(Exists("studio.ZPA.$$$"));
    // The external unzip in test mode checks that the archive is a standard zip. Host gives the
    // path in the form the shell needs.
    EXPECT_EQ(std::system(("unzip -tq " + Host("studio.ZPA") + " > /dev/null").c_str()), 0);
}

TEST_F(BackupTest, RestoreToABareNameLandsInTheCurrentFolder)
{
    Write("studio.dbs", "contents");
    ASSERT_EQ(ZipOneFile(Prog("studio.dbs"), Prog("studio.ZPA"), 1), 0);
    // A destination with no folder part is taken in the current folder, which Read then finds at
    // the test root.
    ASSERT_EQ(UnzipToFile(Prog("studio.ZPA"), "bare.dbs"), 0);
    EXPECT_EQ(Read("bare.dbs"), "contents");
}

TEST_F(BackupTest, FailedZipKeepsTheOlderArchive)
{
    Write("studio.dbs", "contents");
    ASSERT_EQ(ZipOneFile(Prog("studio.dbs"), Prog("studio.ZPA"), 1), 0);
    const std::string before = Read("studio.ZPA");
    Answer({ui::IDOK});
    // A missing source returns 2 and shows one message naming that source. The archive from the
    // first call keeps its bytes.
    EXPECT_EQ(ZipOneFile(Prog("missing.dbs"), Prog("studio.ZPA"), 1), 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("Error in ZIPping %s",
                                                       Prog("missing.dbs").c_str())});
    EXPECT_EQ(Read("studio.ZPA"), before);
    EXPECT_FALSE(Exists("studio.ZPA.$$$"));
}

// An archive, and a file taken out of one, go over the old file only once they are on the disk: a
// sync that fails leaves the old one.
TEST_F(BackupTest, NothingIsRenamedIntoPlaceBeforeItIsOnTheDisk)
{
    Write("studio.dbs", "tuesday");
    ASSERT_EQ(ZipOneFile(Prog("studio.dbs"), Prog("studio.ZPA"), 1), 0);
    const std::string archive = Read("studio.ZPA");
    Write("studio.dbs", "wednesday");
    // The injected flush failure makes the new archive fail before it reaches the disk. ZipOneFile
    // then returns 1, and the archive holding "tuesday" must still be there.
    host::InjectFileError(host::FileError::Other, 1, host::FileOp::Flush);
    Answer({ui::IDOK});
    EXPECT_EQ(ZipOneFile(Prog("studio.dbs"), Prog("studio.ZPA"), 1), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error in creating ZIP file."});
    EXPECT_EQ(Read("studio.ZPA"), archive);

    Write("restored.dbs", "monday");
    host::InjectFileError(host::FileError::Other, 1, host::FileOp::Flush);
    Answer({ui::IDOK});
    // The same failure during unzip returns 3. The existing "monday" file stays and its scratch
    // copy is removed.
    EXPECT_EQ(UnzipToFile(Prog("studio.ZPA"), Prog("restored.dbs")), 3);
    EXPECT_EQ(Read("restored.dbs"), "monday");
    EXPECT_FALSE(Exists("restored.dbs.$$$"));
}

TEST_F(BackupTest, ZipListRestoresIntoAFolderAskingBeforeOverwriting)
{
    Write("prog/a.exe", "program");
    Write("prog/b.cfg", "settings");
    ASSERT_EQ(ZipFileList(Prog("prog.zip"), {Prog("prog/a.exe"), Prog("prog/b.cfg")}, 1), 0);
    Write("out/b.cfg", "mine");
    // IDNO answers the overwrite question for b.cfg, so only a.exe is written. The question shows
    // the path with "/", while the restored list joins folder and name with "\\".
    Answer({ui::IDNO});
    std::vector<std::string> restored;
    EXPECT_EQ(UnzipFiles(Prog("prog.zip"), Prog("out"), &restored), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("File %s/b.cfg exists. Overwrite it?",
                                                       Prog("out").c_str())});
    EXPECT_EQ(restored, std::vector<std::string>{Prog("out") + "\\a.exe"});
    EXPECT_EQ(Read("out/a.exe"), "program");
    EXPECT_EQ(Read("out/b.cfg"), "mine");
}

TEST_F(BackupTest, MissingArchiveTouchesNothing)
{
    Write("target.dbs", "old");
    Answer({ui::IDOK});
    // A missing archive returns 1 and leaves the target file unchanged.
    EXPECT_EQ(UnzipToFile(Prog("none.zip"), Prog("target.dbs")), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("ZIP file %s not found",
                                                       Prog("none.zip").c_str())});
    EXPECT_EQ(Read("target.dbs"), "old");
}

TEST_F(BackupTest, RestoredNamesStayInsideTheFolder)
{
    // Stored names as another program could have written them.
    const std::string script =
        "import zipfile\n"
        "z = zipfile.ZipFile('hostile.zip', 'w')\n"
        "z.writestr('../../up.txt', 'up')\n"
        "z.writestr('..\\\\..\\\\win.txt', 'win')\n"
        "z.writestr('/abs/root.txt', 'root')\n"
        "z.writestr('C:drive.txt', 'drive')\n"
        "z.writestr('sub/..', 'dots')\n"
        "z.close()\n";
    // python3's zipfile stores names exactly as given: parent steps, backslashes, a leading slash,
    // a drive letter and a trailing "..".
    Write("make.py", script);
    ASSERT_EQ(std::system("python3 make.py"), 0);
    std::vector<std::string> restored;
    Answer({ui::IDOK, ui::IDOK});
    // Parent steps and the leading slash are dropped, so three files land directly in out/in. The
    // drive-letter name and "sub/.." are refused with one message each, and the call returns 3.
    EXPECT_EQ(UnzipFiles(Prog("hostile.zip"), Prog("out/in"), &restored), 3);
    const std::string refused = "Error in unZIPping " + Prog("hostile.zip");
    EXPECT_EQ(Shown(), (std::vector<std::string>{refused + " (C:drive.txt)", refused + " (sub/..)"}));
    EXPECT_EQ(Read("out/in/up.txt"), "up");
    EXPECT_EQ(Read("out/in/win.txt"), "win");
    EXPECT_EQ(Read("out/in/root.txt"), "root");
    EXPECT_EQ(restored.size(), 3u);
    EXPECT_FALSE(Exists("up.txt"));
    EXPECT_FALSE(Exists("out/up.txt"));
    EXPECT_FALSE(Exists("out/in/C:drive.txt"));
    EXPECT_FALSE(Exists("out/in/drive.txt"));
    // Exactly three entries in out/in shows that no folder or other file was created for the
    // refused names.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "out/in"),
                            std::filesystem::directory_iterator()),
              3);
}

TEST_F(BackupTest, PackBackupRestoresByteForByte)
{
    const std::string data = MakeData(100000) + std::string(50000, ' ') + "studio records";
    Write("studio.dbs", data);
    // An empty scratch argument makes PackFile create its own scratch file from "TempFile.$$$" and
    // delete it afterwards.
    ASSERT_EQ(PackFile(Prog("studio.dbs"), Prog("studio.PKA"), ""), 0);
    EXPECT_FALSE(Exists("TempFile.$$$")) << "the default scratch file is deleted";
    // The long run of spaces ensures the packed file is smaller than the input.
    EXPECT_LT(Read("studio.PKA").size(), data.size());
    ASSERT_EQ(UnpackFile(Prog("studio.PKA"), Prog("back.dbs")), 0);
    EXPECT_TRUE(Read("back.dbs") == data);

    // A given scratch file is kept.
    ASSERT_EQ(PackFile(Prog("studio.dbs"), "", Prog("keep.pk")), 0);
    EXPECT_EQ(Read("keep.pk"), Read("studio.PKA"));
}

TEST_F(BackupTest, PackOfAMissingSourceCopiesNothing)
{
    Write("studio.PKA", "older archive");
    Answer({ui::IDOK, ui::IDOK});
    // Two messages follow: the open error for the source, then a packing error naming the scratch
    // file PackFile made.
    EXPECT_EQ(PackFile(Prog("none.dbs"), Prog("studio.PKA"), ""), 1);
    // Without a scratch file given, one of its own named from "TempFile.$$$".
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], Format("Error 2 in opening input file to pack: %s", Prog("none.dbs").c_str()));
    const std::string packing = Format("Error 1 in packing file %s into TempFile.$$$.", Prog("none.dbs").c_str());
    // rfind(..., 0) == 0 checks only the prefix, because the scratch name goes on past
    // "TempFile.$$$." with a part the call generated.
    EXPECT_EQ(Shown()[1].rfind(packing, 0), 0u) << Shown()[1];
    EXPECT_EQ(Read("studio.PKA"), "older archive");
    // Cutting the message where "TempFile.$$$." starts leaves the scratch file's name, which must
    // not exist afterwards.
    EXPECT_FALSE(Exists(Shown()[1].substr(packing.size() - std::string("TempFile.$$$.").size())));
}

// A write that fails for lack of space is told once as that, naming the files the user knows (no
// scratch file), and leaves the file it would have replaced and no scratch file behind.
TEST_F(BackupTest, AFullDiskIsToldOnceAndKeepsTheFileItWouldReplace)
{
    Write("studio.dbs", MakeData(50000));
    ASSERT_EQ(PackFile(Prog("studio.dbs"), Prog("studio.PKA"), ""), 0);
    ASSERT_EQ(ZipOneFile(Prog("studio.dbs"), Prog("studio.ZPA"), 1), 0);
    const std::string packed = Read("studio.PKA"), zipped = Read("studio.ZPA");
    Write("back.dbs", "current database");
    // Each case fails its first write with DiskFull. It must return its own code, show exactly one
    // message naming the user's files, and leave the file in kept unchanged.
    struct Case {
        const char* name;
        std::function<int()> run;
        int outcome;
        std::string message;
        const char* kept;  // the file that must be as it was
    };
    const Case cases[] = {
        {"pack", [&] { return PackFile(Prog("studio.dbs"), Prog("studio.PKA"), ""); }, 2,
         "The disk is full: " + Prog("studio.dbs") + " could not be packed.\n" + Prog("studio.PKA") + " is unchanged.",
         "studio.PKA"},
        {"zip", [&] { return ZipOneFile(Prog("studio.dbs"), Prog("studio.ZPA"), 1); }, 2,
         "The disk is full: " + Prog("studio.ZPA") + " could not be made.\n" + Prog("studio.ZPA") + " is unchanged.",
         "studio.ZPA"},
        {"unpack", [&] { return UnpackFile(Prog("studio.PKA"), Prog("back.dbs")); }, 7,
         "The disk is full: " + Prog("studio.PKA") + " could not be unpacked into " + Prog("back.dbs") + ".\n" +
             Prog("back.dbs") + " is unchanged.",
         "back.dbs"},
        {"unzip", [&] { return UnzipToFile(Prog("studio.ZPA"), Prog("back.dbs")); }, 3,
         "The disk is full: " + Prog("back.dbs") + " could not be restored from " + Prog("studio.ZPA") + ".\n" +
             Prog("back.dbs") + " is unchanged.",
         "back.dbs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Read(c.kept);
        // Clearing the recorded texts leaves Shown with only this case's messages.
        Hooks().messageBoxTexts.clear();
        host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
        Answer({ui::IDOK});
        EXPECT_EQ(c.run(), c.outcome);
        // The injection is cleared right after the call, so one the call did not use cannot fail
        // the reads below.
        host::ClearInjectedFileErrors();
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(Read(c.kept), before);
        // No name in the folder may contain "$$$", so no scratch file is left by any case.
        for (const auto& e : std::filesystem::directory_iterator(root_))
            EXPECT_EQ(e.path().filename().string().find("$$$"), std::string::npos) << e.path();
    }
    // After all four cases, both archives are still the ones made at the start.
    EXPECT_EQ(Read("studio.PKA"), packed);
    EXPECT_EQ(Read("studio.ZPA"), zipped);
}

TEST_F(BackupTest, UnpackOfDataThatIsNotPackedKeepsTheOutput)
{
    // Fifteen bytes not in the packed format, with the length given because the string has control
    // bytes. The code in the message must be the one returned.
    Write("plain.txt", std::string("\x07\x09 not imploded", 15));
    Write("back.dbs", "current database");
    Answer({ui::IDOK});
    const int outcome = UnpackFile(Prog("plain.txt"), Prog("back.dbs"));
    EXPECT_NE(outcome, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("Error %d in unpacking file %s into %s",
                                                       outcome, Prog("plain.txt").c_str(),
                                                       Prog("back.dbs").c_str())});
    EXPECT_EQ(Read("back.dbs"), "current database");

    Hooks().messageBoxTexts.clear();
    Answer({ui::IDOK, ui::IDOK});
    // A missing input returns 6. Two answers are scripted, but only the first message is checked.
    EXPECT_EQ(UnpackFile(Prog("none.PKA"), Prog("back.dbs")), 6);
    EXPECT_EQ(Shown()[0], "Can't open file to unpack");
}

TEST_F(BackupTest, GenerationsRotateBeforeANewZipBackup)
{
    const std::string db = Prog("studio");
    Write("studio.dbs", "monday");
    // The first backup is generation 0, which is ".ZPA".
    ASSERT_EQ(ZipOneFile(db + ".dbs", db + GetBackupExtension('Z', 0), 1), 0);
    for (const char* day : {"tuesday", "wednesday", "thursday"}) {
        Write("studio.dbs", day);
        // With three kept, each rotation moves every generation up one before the new zip takes
        // ".ZPA". By Thursday, Monday has dropped off: A is thursday, B is wednesday and C is
        // tuesday.
        RotateGenerations(db, 'Z', 3);
        ASSERT_EQ(ZipOneFile(db + ".dbs", db + GetBackupExtension('Z', 0), 1), 0);
    }
    const std::pair<const char*, const char*> expected[] = {
        {".ZPA", "thursday"}, {".ZPB", "wednesday"}, {".ZPC", "tuesday"}};
    for (const auto& [extension, contents] : expected) {
        ASSERT_EQ(UnzipToFile(db + extension, Prog("check.dbs")), 0) << extension;
        EXPECT_EQ(Read("check.dbs"), contents) << extension;
    }
    EXPECT_FALSE(Exists("studio.ZPD"));
}

// Two calls of the zip writer on one archive at once: each writes a whole archive of its own,
// and the one left in place is whole; no scratch file stays.
TEST_F(BackupTest, TwoWritersOnOneArchiveNeverShareAFile)
{
    // The two sources differ in size and content, so a mix of the two in the archive would be
    // detected.
    const std::string contents[] = {MakeData(400000), std::string(300000, 'b') + MakeData(1000)};
    Write("one.dbs", contents[0]);
    Write("two.dbs", contents[1]);
    int failures[2] = {0, 0};
    // Each thread zips its own source into the same archive twelve times. No call may fail and no
    // message may appear.
    auto writer = [&](int which) {
        for (int round = 0; round < 12; ++round)
            if (ZipOneFile(Prog(which == 0 ? "one.dbs" : "two.dbs"), Prog("studio.ZPA"), 1) != 0) ++failures[which];
    };
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(UnzipToFile(Prog("studio.ZPA"), Prog("check.dbs")), 0);
    const std::string restored = Read("check.dbs");
    // The archive left in place must be exactly one writer's whole contents.
    EXPECT_TRUE(restored == contents[0] || restored == contents[1]);
    for (const auto& entry : std::filesystem::directory_iterator(Prog(".")))
        EXPECT_EQ(entry.path().filename().string().find(".$$$"), std::string::npos) << entry.path();
}

// A new generation goes in with every older one kept until it is in place. Whichever rename is
// refused, every earlier backup is back under its own name and the new one is kept under a name
// the restore lists.
TEST_F(BackupTest, NewGenerationWithARenameRefusedLosesNoBackup)
{
    const std::string db = Prog("studio");
    struct Case {
        int skip;              // renames that pass before the refused one
        const char* kept;      // where the new backup is afterwards
    };
    // Three generations, three kept: the oldest is set aside, two move up, the new one goes in.
    const Case cases[] = {{0, ".ZPD"}, {1, ".ZPD"}, {2, ".ZPD"}, {3, ".ZPD"}, {4, ".ZPA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        Write("studio.dbs", "database");
        // Removes the generations left by the previous case.
        for (const char* old : {".ZPA", ".ZPB", ".ZPC", ".ZPD"}) std::filesystem::remove(db + old);
        Write("studio.ZPA", "monday");
        Write("studio.ZPB", "sunday");
        Write("studio.ZPC", "saturday");
        Write("studio.new", "tuesday");
        Hooks().messageBoxTexts.clear();
        // A message box is expected only when the new backup cannot be placed.
        if (std::string(c.kept) != ".ZPA") Answer({ui::IDOK});
        // The rename that comes after c.skip successful renames is refused with AccessDenied.
        host::InjectFileError(host::FileError::AccessDenied, 1, host::FileOp::Rename, c.skip);
        std::string keptAs;
        const bool placed = PutInNewGeneration(db, 'Z', 3, Prog("studio.new"), &keptAs);
        host::ClearInjectedFileErrors();
        EXPECT_EQ(keptAs, db + c.kept);
        // Wherever the new backup lands, it holds the new contents.
        EXPECT_EQ(Read(std::string("studio") + c.kept), "tuesday");
        if (placed) {
            EXPECT_EQ(Read("studio.ZPB"), "monday");
            EXPECT_EQ(Read("studio.ZPC"), "sunday");
            EXPECT_TRUE(Shown().empty());
        } else {
            EXPECT_EQ(Read("studio.ZPA"), "monday");
            EXPECT_EQ(Read("studio.ZPB"), "sunday");
            EXPECT_EQ(Read("studio.ZPC"), "saturday");
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_NE(Shown()[0].find("Every earlier backup was kept, and the new backup was saved as " + db + c.kept),
                      std::string::npos)
                << Shown()[0];
        }
        EXPECT_EQ(placed, std::string(c.kept) == ".ZPA");
        EXPECT_FALSE(Exists("studio.new"));
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Prog("."))) {
            (void)entry;
            ++files;
        }
        // Placed leaves studio.dbs and A to C, which is 4 files. Not placed adds ".ZPD", which is
        // 5. studio.new is gone in both cases.
        EXPECT_EQ(files, placed ? 4u : 5u) << "a file set aside was left";
    }
}

// While another desk has its turn at the generations, a new backup waits, then is refused with a
// message, and nothing changes; once the turn is free it goes in.
TEST_F(BackupTest, NewGenerationWaitsForTheOtherDesksTurn)
{
    const std::string db = Prog("studio");
    Write("studio.dbs", "database");
    Write("studio.ZPA", "monday");
    Write("studio.new", "tuesday");
    // Another handle locks one byte at offset 1<<34 of the database file, so PutInNewGeneration is
    // refused and changes nothing.
    host::File otherDesk;
    ASSERT_TRUE(otherDesk.OpenExisting(db + ".dbs"));
    ASSERT_TRUE(otherDesk.Lock(uint64_t{1} << 34, 1));
    Answer({ui::IDOK});
    // Preset to a non-empty value so the test can see the call clear it to "".
    std::string kept = "not told";
    EXPECT_FALSE(PutInNewGeneration(db, 'Z', 3, Prog("studio.new"), &kept));
    EXPECT_EQ(kept, "");
    EXPECT_EQ(Shown(), std::vector<std::string>{"The backups of " + db + " are being changed at another computer.\n"
                                                "The new backup was not saved; please try again."});
    EXPECT_EQ(Read("studio.ZPA"), "monday");
    EXPECT_EQ(Read("studio.new"), "tuesday");
    EXPECT_FALSE(Exists("studio.ZPB"));
    // Closing releases the lock, and the same call then succeeds.
    otherDesk.Close();
    EXPECT_TRUE(PutInNewGeneration(db, 'Z', 3, Prog("studio.new")));
    EXPECT_EQ(Read("studio.ZPA"), "tuesday");
    EXPECT_EQ(Read("studio.ZPB"), "monday");
}

// The count of generations kept is the one given: three backups with three kept keep all three;
// with one kept, each replaces the last.
TEST_F(BackupTest, NewGenerationsKeepTheCountGiven)
{
    const std::string db = Prog("studio");
    // After four backups, count 1 leaves only A (thursday). Count 3 leaves A thursday, B wednesday
    // and C tuesday, and never D.
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        for (const char* old : {".ZPA", ".ZPB", ".ZPC", ".ZPD"}) std::filesystem::remove(db + old);
        Write("studio.dbs", "database");
        for (const char* day : {"monday", "tuesday", "wednesday", "thursday"}) {
            Write("studio.new", day);
            ASSERT_TRUE(PutInNewGeneration(db, 'Z', count, Prog("studio.new")));
        }
        EXPECT_EQ(Read("studio.ZPA"), "thursday");
        EXPECT_EQ(Exists("studio.ZPB"), count == 3);
        EXPECT_EQ(Exists("studio.ZPC"), count == 3);
        if (count == 3) {
            EXPECT_EQ(Read("studio.ZPC"), "tuesday");
        }
        EXPECT_FALSE(Exists("studio.ZPD"));
    }
}

}  // namespace
