/*
 * Tests the installer's copy, diskette-rebuild and unzip steps in the scratch folders that the
 * InstallTest fixture provides. Message-box answers are queued beforehand with Answer, and the
 * texts that were shown are read back with Shown. Each test can therefore check the return code
 * together with the exact questions asked. Host file errors are injected to reach the retry path.
 * The extraction tests cover several rules: kept times and execute bits, names flattened to their
 * last part, refused items that would leave the target, damaged archives and items, and studio
 * files that are left in place.
 */
#include "InstallTestSupport.h"

#include "install/InstallCopy.h"
#include "install/ZipExtraction.h"
#include "database/Database.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Two such pieces make the data of a two-diskette set, and the second diskette's piece starts at
// offset kPiece.
constexpr uint32_t kPiece = host::kDisketteCapacity - 5000;  // what a diskette of a set holds
constexpr time_t kJan2020 = 1578830400;                     // 2020-01-12 12:00:00 UTC

using InstallCopyTest = InstallTest;

// Returns 0 when stat fails, so a missing file fails the time checks instead of being skipped.
time_t ModifiedTime(const fs::path& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

TEST_F(InstallCopyTest, CopyAsksAgainAfterAFullDiskAndCopies)
{
    Write("src.zip", "zip bytes");
    // Only one IDYES is queued and only one message is expected, so the injected disk-full error
    // hits the first copy attempt alone and the retry writes the file.
    host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Copy);
    Answer({ui::IDYES});
    EXPECT_EQ(InstallCopyFileWithRetry(Prog("src.zip"), Prog("dst.zip"), 0), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("Disk is full in copying %s to %s.\nTry again?",
                                                       Prog("src.zip").c_str(),
                                                       Prog("dst.zip").c_str())});
    EXPECT_EQ(Read("dst.zip"), "zip bytes");
}

TEST_F(InstallCopyTest, CopyThatGivesUpReportsFailure)
{
    // A missing source: asked once, the user gives up.
    Answer({ui::IDNO});
    EXPECT_EQ(InstallCopyFileWithRetry(Prog("missing.zip"), Prog("dst.zip"), 0), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("Error in copying %s to %s.\nTry again?",
                                                       Prog("missing.zip").c_str(),
                                                       Prog("dst.zip").c_str())});
    EXPECT_FALSE(Exists("dst.zip"));

    // A target in a folder that does not exist, tried twice.
    Write("src.zip", "new");
    // Shown is not cleared between the two halves, so the count of 3 is the missing-source
    // question plus the yes and no asked here.
    Answer({ui::IDYES, ui::IDNO});
    EXPECT_EQ(InstallCopyFileWithRetry(Prog("src.zip"), Prog("no/dst.zip"), 0), 1);
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(InstallCopyTest, ExistingTargetIsOverwrittenOnlyWhenTheUserSaysSo)
{
    Write("src.zip", "new");
    Write("dst.zip", "old");
    const std::string question = Format("File %s exists.\n Overwrite?", Prog("dst.zip").c_str());
    Answer({ui::IDNO});
    // With the last argument 1, an existing target brings the overwrite question; IDNO returns 1
    // and leaves the old bytes.
    EXPECT_EQ(InstallCopyFileWithRetry(Prog("src.zip"), Prog("dst.zip"), 1), 1);
    EXPECT_EQ(Read("dst.zip"), "old");
    Answer({ui::IDYES});
    EXPECT_EQ(InstallCopyFileWithRetry(Prog("src.zip"), Prog("dst.zip"), 1), 0);
    EXPECT_EQ(Read("dst.zip"), "new");
    EXPECT_EQ(Shown(), std::vector<std::string>(2, question));
    // The installer's own call overwrites without asking.
    Write("src.zip", "newer");
    // Passing 0 skips the overwrite question, so no answer is queued before this call.
    EXPECT_EQ(CopyOrRecombineFile(Prog("src.zip"), Prog("dst.zip"), 0), 0);
    EXPECT_EQ(Read("dst.zip"), "newer");
}

TEST_F(InstallCopyTest, DisketteWithoutInfoFileIsAPlainCopy)
{
    InsertDiskette("d1");
    Write("d1/Dorvalquintex.zip", "whole");
    // With no info file beside the archive on the diskette, the file is copied as it is and no
    // message appears.
    EXPECT_EQ(CopyOrRecombineFile("A:\\Dorvalquintex.zip", Prog("out.zip"), 0), 0);
    EXPECT_EQ(Read("out.zip"), "whole");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(InstallCopyTest, OneDisketteSetIsRebuiltWithoutAskingForAnother)
{
    const std::string data = MakeData(5000);
    InsertDiskette("d1");
    // The one piece covers all 5000 bytes, so the rebuild finishes from this diskette without
    // prompting for another.
    WriteDiskette("d1", "Dorvalquintex.zip", data, 0, 0, 5000);
    EXPECT_EQ(CopyOrRecombineFile("A:\\Dorvalquintex.zip", Prog("out.zip"), 0), 0);
    EXPECT_TRUE(Read("out.zip") == data);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(InstallCopyTest, SetThatDoesNotStartWithItsFirstDisketteIsRefused)
{
    const std::string data = MakeData(2 * kPiece);
    InsertDiskette("d2");
    // Only the second piece, starting at kPiece, is on the inserted diskette, so the rebuild is
    // refused and out.zip is never created.
    WriteDiskette("d2", "Dorvalquintex.zip", data, 1, kPiece, kPiece);
    Answer({ui::IDOK});
    EXPECT_EQ(CopyOrRecombineFile("A:\\Dorvalquintex.zip", Prog("out.zip"), 0), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Can't read recombine information file."});
    EXPECT_FALSE(Exists("out.zip"));
}

TEST_F(InstallCopyTest, PieceBeyondTheTotalIsNeverRead)
{
    InsertDiskette("d1");
    Write("d1/Dorvalquintex.zip", MakeData(100));
    Write("d1/RecombineInfo.dat", "0,0,100,50\r\n");  // a piece longer than the whole file
    Answer({ui::IDOK});
    // Refused info is reported with 1 and, as with the refused set, no output file is left.
    EXPECT_EQ(CopyOrRecombineFile("A:\\Dorvalquintex.zip", Prog("out.zip"), 0), 1);
    EXPECT_FALSE(Exists("out.zip"));
}

TEST_F(InstallCopyTest, ExtractionKeepsTimesAndExecuteBitsAndFlattensNames)
{
    WriteZip(Path("dist.zip"), {
        {"Dorvalquintex", "program", kJan2020, 0100755},
        {"docs/", "", kJan2020 + 60, 040755},
        {"docs/img/", "", kJan2020 + 60, 040755},
        {"docs/guide.txt", "guide", kJan2020 + 120, 0100644},
        {"readme.txt", "read me", kJan2020 + 3600, 0100644},
    });
    fs::create_directories(Path("target"));
    EXPECT_EQ(UnzipArchive(Prog("dist.zip"), Prog("target")), 0);
    EXPECT_TRUE(Shown().empty());
    // UnzipArchive leaves the process's current directory set to the target folder, and later
    // relative paths depend on that.
    EXPECT_EQ(fs::current_path(), Path("target"));

    EXPECT_EQ(Read("target/Dorvalquintex"), "program");
    EXPECT_EQ(Read("target/readme.txt"), "read me");
    // A file goes under its last name part straight into the target folder; folder items are
    // made below it.
    EXPECT_EQ(Read("target/guide.txt"), "guide");
    EXPECT_FALSE(Exists("target/docs/guide.txt"));
    // Folder items keep their full path, so the nested folder exists even though guide.txt was
    // flattened out of it.
    EXPECT_TRUE(fs::is_directory(Path("target/docs/img")));

    EXPECT_EQ(ModifiedTime(Path("target/Dorvalquintex")), kJan2020);
    EXPECT_EQ(ModifiedTime(Path("target/guide.txt")), kJan2020 + 120);
    EXPECT_EQ(ModifiedTime(Path("target/readme.txt")), kJan2020 + 3600);
    const auto exec = fs::perms::owner_exec;
    // The owner-execute bit from the stored mode 0100755 survives extraction, while 0100644 gives
    // none.
    EXPECT_EQ(fs::status(Path("target/Dorvalquintex")).permissions() & exec, exec);
    EXPECT_EQ(fs::status(Path("target/readme.txt")).permissions() & exec, fs::perms::none);
}

TEST_F(InstallCopyTest, ItemsThatWouldLeaveTheFolderAreRefusedAndNamed)
{
    WriteZip(Path("dist.zip"), {
        {"../outside/", "", kJan2020, 040755},
        {"a/../../x.txt", "x", kJan2020, 0100644},
        {"ok.txt", "ok", kJan2020, 0100644},
    });
    fs::create_directories(Path("target"));
    Answer({ui::IDOK});
    // Returns 2 when some items were skipped. Only ../outside/ is listed, because the file item is
    // flattened to x.txt and extracted.
    EXPECT_EQ(UnzipArchive(Prog("dist.zip"), Prog("target")), 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{Format(
                           "Error in unZIPping %s\nThese items were not extracted:\n../outside/",
                           Prog("dist.zip").c_str())});
    EXPECT_FALSE(Exists("outside"));
    EXPECT_EQ(Read("target/x.txt"), "x");  // only its last part is used
    EXPECT_EQ(Read("target/ok.txt"), "ok");
}

TEST_F(InstallCopyTest, DamagedZipIsReported)
{
    const struct {
        const char* what;
        std::string contents;
    } cases[] = {
        {"not a zip", "this is not a zip archive"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // The shown texts are cleared for each case, so each one sees only its own message.
        Hooks().messageBoxTexts.clear();
        Write("dist.zip", c.contents);
        Answer({ui::IDOK});
        // A damaged archive as a whole returns 1, with a message that names the archive and lists
        // no items.
        EXPECT_EQ(UnzipArchive(Prog("dist.zip"), Prog("")), 1) << c.what;
        EXPECT_EQ(Shown(), std::vector<std::string>{"Error in unZIPping " + Prog("dist.zip")});
    }
}

TEST_F(InstallCopyTest, ItemWithDamagedDataIsNamed)
{
    WriteZip(Path("dist.zip"), {{"a.txt", std::string(4000, 'a'), kJan2020, 0100644}});
    // Spoil the compressed data (after the 30-byte local header, name and extra field).
    std::string zip = Read("dist.zip");
    // 5 is the length of the name a.txt. Eight bytes of the compressed data are flipped by the XOR
    // so that the item fails to inflate while the archive still opens.
    for (size_t i = 30 + 5 + 9; i < 30 + 5 + 9 + 8; ++i)
        zip[i] = static_cast<char>(zip[i] ^ 0x5A);
    Write("dist.zip", zip);
    fs::create_directories(Path("target"));
    Answer({ui::IDOK});
    // An archive that opens but has one unreadable item returns 2 and names that item.
    EXPECT_EQ(UnzipArchive(Prog("dist.zip"), Prog("target")), 2);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("not extracted:\na.txt"), std::string::npos);
}

}  // namespace

// A program backup extracted over a desk's program folder: the studio's own files there (the open
// database, its users file, a backup, the computer list, the settings, and a database a copy has
// open under any name) are kept byte for byte; the program's files are replaced; a studio file the
// folder does not hold yet is extracted.
TEST_F(InstallCopyTest, ExtractionKeepsTheStudiosFilesAndAnOpenDatabase)
{
    fs::create_directories(Path("target"));
    CDatabase open;
    // Both databases are held open until the CloseDB calls at the end, so the extraction runs
    // while they are in use.
    ASSERT_NE(open.OpenDB(Prog("target/studio.dbs"), 1), 0);
    open.SetDefaults();
    open.InitializeDatabaseFile();
    CDatabase openElsewhere;
    ASSERT_NE(openElsewhere.OpenDB(Prog("target/Front desk data"), 1), 0);
    openElsewhere.InitializeDatabaseFile();
    const std::vector<std::string> kept = {"studio.dbs",        "studio.rgs",        "studio.BKA",
                                           "Dorvalquintex.usr", "Dorvalquintex.cfg", "Front desk data"};
    for (const std::string& name : kept)
        if (!Exists("target/" + name)) Write("target/" + name, "the studio's " + name);
    std::map<std::string, std::string> before;
    for (const std::string& name : kept) before[name] = Read("target/" + name);
    Write("target/Dorvalquintex.htm", "old help");

    std::vector<ZipItem> items;
    // Each kept name gets different archive content, so a replaced file would show up in the byte
    // comparison below.
    for (const std::string& name : kept) items.push_back({name, "backed-up " + name, kJan2020});
    items.push_back({"Dorvalquintex.htm", "new help", kJan2020});
    items.push_back({"other.rgs", "a users file not there yet", kJan2020});
    WriteZip(Path("dist.zip"), items);
    Answer({ui::IDOK});
    EXPECT_EQ(UnzipArchive(Prog("dist.zip"), Prog("target")), 0);

    std::string names;
    for (const std::string& name : kept) names += "\n" + name;
    // All kept names are listed in one message, in the order of kept, each on its own line after
    // the folder.
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("The studio's own files in %s were kept as they were:%s",
                                                       Prog("target").c_str(), names.c_str())});
    for (const std::string& name : kept) EXPECT_EQ(Read("target/" + name), before[name]) << name;
    EXPECT_EQ(Read("target/Dorvalquintex.htm"), "new help");
    EXPECT_EQ(Read("target/other.rgs"), "a users file not there yet");
    // Nothing left beside them.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(Path("target"))) files += entry.is_regular_file() ? 1 : 0;
    // The kept files plus the replaced help file and the new users file; a stray extracted or
    // leftover file would raise the count.
    EXPECT_EQ(files, kept.size() + 2);
    open.CloseDB();
    openElsewhere.CloseDB();
}
