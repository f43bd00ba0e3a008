/*
 * Checks the splitting of one file over a set of diskettes and its rebuilding, driving the copy
 * through scripted message box answers and diskette changes supplied by FilesTest.
 * FileCopyToFloppies writes each piece together with a RecombineInfo.dat line of the form
 * piece,offset,size,total. FileCopyFromFloppies reads those lines back and refuses pieces that are
 * out of order, from another set, past the total or short. Answers are queued before each call in
 * the order the questions appear, and Shown() returns the texts in that same order. Other tests
 * cover clearing a diskette, its free space and the parsing of a single info line.
 */
#include "tests/support/FilesTestSupport.h"

#include "common/DisketteSet.h"

#include "platform/host/Format.h"

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each full piece leaves 5000 bytes of the diskette unused, so a 3,000,000-byte file needs three
// diskettes: two pieces of kPiece and a last one of 94,672 bytes.
constexpr uint32_t kPiece = host::kDisketteCapacity - 5000;  // 1,452,664
constexpr uint32_t kTotal = 3000000;

// Fixture with one helper that writes a whole set, for the tests that restore or inspect it.
class DisketteTest : public FilesTest {
protected:
    // Splits `data` (written as src.dbs) over diskettes d1, d2, ...; the user changes the
    // diskette at every "Insert next diskette".
    void WriteSet(const std::string& data, int diskettes)
    {
        Write("src.dbs", data);
        // The first diskette goes in before the copy and the rest come in order at each prompt, so
        // a set of 3 swaps to d2 and then to d3.
        InsertDiskette("d1");
        std::deque<std::string> next;
        for (int i = 2; i <= diskettes; ++i)
            next.push_back(Format("d%d", i));
        ChangeDiskettesAt("Insert next diskette", next);
        // One OK per prompt, since a set of n diskettes asks n - 1 times.
        for (int i = 1; i < diskettes; ++i)
            Answer({ui::IDOK});
        // ASSERT stops the test if the set could not be written, because every later check reads
        // it.
        ASSERT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 0);
        // Drops the prompts shown while writing, so the test's own Shown() checks see only what
        // follows.
        Hooks().messageBoxTexts.clear();
    }
};

TEST_F(DisketteTest, ThreeMegabytesOverThreeDiskettesAndBack)
{
    const std::string data = MakeData(kTotal);
    WriteSet(data, 3);
    // The clock starts at 1000 ticks and gains 4000 after each of the three pieces: 1000 + 12000 =
    // 13000.
    EXPECT_EQ(host::Clock::TickCount(), 1000u + 3 * 4000u) << "4 seconds after every piece";

    EXPECT_EQ(Read("d1/RecombineInfo.dat"), Format("0,0,%u,%u\r\n", kPiece, kTotal));
    EXPECT_EQ(Read("d2/RecombineInfo.dat"), Format("1,%u,%u,%u\r\n", kPiece, kPiece, kTotal));
    // For this set the line reads 2,2905328,94672,3000000: the offset is two pieces in and the
    // size is the remainder.
    EXPECT_EQ(Read("d3/RecombineInfo.dat"),
              Format("2,%u,%u,%u\r\n", 2 * kPiece, kTotal - 2 * kPiece, kTotal));
    // d2's piece is not compared here; the restore below covers it by rebuilding the whole file.
    EXPECT_EQ(Read("d1/backup.dbs"), data.substr(0, kPiece));
    EXPECT_EQ(Read("d3/backup.dbs"), data.substr(2 * kPiece));

    // Back from the set, the first diskette in the drive.
    InsertDiskette("d1");
    // The restore prompt is spelled with two blanks and a period, and that exact text is what
    // Shown() reports below.
    ChangeDiskettesAt("Insert next  diskette.", {"d2", "d3"});
    Answer({ui::IDOK, ui::IDOK});
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>(2, "Insert next  diskette."));
    // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two 3 MB strings.
    EXPECT_TRUE(Read("restored.dbs") == data);
}

TEST_F(DisketteTest, SmallFileGoesWholeAndLeavesNoInfoFile)
{
    InsertDiskette("d1");
    // A stale info file is placed to show that a file fitting on one diskette removes it, so the
    // later restore takes the plain-copy road.
    Write("d1/RecombineInfo.dat", "0,0,10,20\r\n");  // from an earlier set
    Write("src.dbs", "small");
    EXPECT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 0);
    EXPECT_EQ(Read("d1/backup.dbs"), "small");
    EXPECT_FALSE(Exists("d1/RecombineInfo.dat"));
    // One piece means one 4000-tick pause after it: 1000 + 4000.
    EXPECT_EQ(host::Clock::TickCount(), 5000u);

    // Without an info file the restore is a plain copy.
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("back.dbs"), 0), 0);
    EXPECT_EQ(Read("back.dbs"), "small");
}

TEST_F(DisketteTest, FileAsLargeAsTheFreeSpaceIsSplit)
{
    // A file exactly the diskette's capacity does not fit beside the 5000-byte reserve, so it
    // splits into kPiece and 5000 bytes.
    const std::string data = MakeData(host::kDisketteCapacity, 7);
    WriteSet(data, 2);
    EXPECT_EQ(Read("d1/RecombineInfo.dat"),
              Format("0,0,%u,%u\r\n", kPiece, static_cast<uint32_t>(data.size())));
    EXPECT_EQ(Read("d2/RecombineInfo.dat"),
              Format("1,%u,5000,%u\r\n", kPiece, static_cast<uint32_t>(data.size())));
}

TEST_F(DisketteTest, DisketteNotChangedIsNeverEmptied)
{
    const std::string data = MakeData(kTotal, 3);
    Write("src.dbs", data);
    InsertDiskette("d1");
    // The user answers "Insert next diskette" without changing it, then changes it.
    ChangeDiskettesAt("Insert next diskette", {"d1", "d2", "d3"});
    // The warning that d1 still holds part 1 is itself a next-diskette prompt, so answering it
    // swaps in d2, and the third OK brings d3.
    Answer({ui::IDOK, ui::IDOK, ui::IDOK});
    ASSERT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Insert next diskette",
                           "This diskette holds part 1 of the file being copied.\n"
                           "Insert next diskette",
                           "Insert next diskette"}));
    // d1 keeps its piece even though the prompt came back to it.
    EXPECT_EQ(Read("d1/backup.dbs"), data.substr(0, kPiece));
    EXPECT_EQ(Read("d2/RecombineInfo.dat"), Format("1,%u,%u,%u\r\n", kPiece, kPiece, kTotal));

    // Cancel there gives up the copy, and the diskette keeps its piece.
    Hooks().messageBoxTexts.clear();
    InsertDiskette("e1");
    ChangeDiskettesAt("Insert next diskette", {"e1"});
    // OK leaves e1 in place; the second prompt, which has OK and Cancel buttons, is cancelled, and
    // the copy returns 1.
    Answer({ui::IDOK, ui::IDCANCEL});
    EXPECT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 1);
    ASSERT_EQ(Shown().size(), 2u);
    // The low four bits of a message box style select its buttons, as in the Windows MessageBox
    // API.
    EXPECT_EQ(Hooks().messageBoxes.back().style & 0xF, static_cast<uint32_t>(MB_OKCANCEL));
    // rfind at position 0 tests that the line starts with piece 0 and offset 0.
    EXPECT_EQ(Read("e1/RecombineInfo.dat").rfind("0,0,", 0), 0u);
}

TEST_F(DisketteTest, LaterDisketteIsEmptiedAfterAskingButTheFirstOnlyOnRequest)
{
    Write("d1/old.txt", "keep");
    Write("d2/old.txt", "goes");
    // 1,500,000 bytes exceed one kPiece, so d2 is needed for the last 47,336 bytes.
    Write("src.dbs", MakeData(kTotal / 2, 5));
    InsertDiskette("d1");
    ChangeDiskettesAt("Insert next diskette", {"d2"});
    // OK for the change to d2 and Yes to emptying d2; nothing asks about d1.
    Answer({ui::IDOK, ui::IDYES});
    ASSERT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 0);
    EXPECT_EQ(Shown()[1], "The diskette in drive A: holds these files:\nold.txt\nDelete them to make room "
                          "for the backup?");
    // The first diskette keeps its other files.
    EXPECT_TRUE(Exists("d1/old.txt"));
    EXPECT_FALSE(Exists("d2/old.txt"));
}

TEST_F(DisketteTest, FullDisketteAsksAndCanBeChanged)
{
    Write("src.dbs", MakeData(100000));
    InsertDiskette("d1", 4000);  // less than the reserve: no room for a piece
    ChangeDiskettesAt("Insufficient space on floppy. Try again?", {"d2"});
    Answer({ui::IDYES});
    // Yes to the retry question swaps in d2, which has room, so the whole file goes to d2.
    EXPECT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 0), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Insufficient space on floppy. Try again?"});
    EXPECT_TRUE(Exists("d2/backup.dbs"));

    Hooks().messageBoxTexts.clear();
    InsertDiskette("d3", 4000);
    // No to the same question gives up, and the result is 1.
    Answer({ui::IDNO});
    EXPECT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 0), 1);
}

TEST_F(DisketteTest, FailedPieceWriteIsReportedAndRetried)
{
    const std::string data = MakeData(kTotal / 2, 9);
    Write("src.dbs", data);
    InsertDiskette("d1");
    ChangeDiskettesAt("Insert next diskette", {"d2"});
    // The next write fails once: Yes answers the retry question, then OK answers the change to d2.
    host::InjectFileError(host::FileError::Other, 1, host::FileOp::Write);
    Answer({ui::IDYES, ui::IDOK});
    ASSERT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 0);
    EXPECT_EQ(Shown()[0], "Can't write output file on floppy. Try again?");
    // The retried piece is complete, since the two pieces joined give back the source.
    EXPECT_EQ(Read("d1/backup.dbs") + Read("d2/backup.dbs"), data);

    // A diskette that fills up while its piece is written says so, as one found too full.
    const std::pair<host::FileError, const char*> failures[] = {
        {host::FileError::Other, "Can't write output file on floppy. Try again?"},
        {host::FileError::DiskFull, "Insufficient space on floppy. Try again?"},
    };
    // Each kind of failure, answered No, gives up the copy and leaves d4 without a partial piece
    // or an info line.
    for (const auto& [error, question] : failures) {
        SCOPED_TRACE(question);
        Hooks().messageBoxTexts.clear();
        InsertDiskette("d4");
        host::InjectFileError(error, 1, host::FileOp::Write);
        Answer({ui::IDNO});
        EXPECT_EQ(FileCopyToFloppies(Prog("src.dbs"), "A:\\backup.dbs", 0, 0, 1), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{question});
        EXPECT_FALSE(Exists("d4/backup.dbs")) << "a failed piece is removed";
        EXPECT_FALSE(Exists("d4/RecombineInfo.dat")) << "a failed piece leaves no info file";
    }
}

TEST_F(DisketteTest, ClearDisketteActsOnlyOnRemovableDrives)
{
    // Drive C is a fixed drive, so ClearDiskette refuses with a message, returns 0 and deletes
    // nothing.
    MapFixedDrive("c");
    Write("c/studio.dbs", "data");
    Answer({ui::IDOK});
    EXPECT_EQ(ClearDiskette('C'), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Not removable drive."});
    EXPECT_TRUE(Exists("c/studio.dbs"));

    InsertDiskette("d1");
    Write("d1/a.txt", "1");
    Write("d1/b.txt", "2");
    // 1 means every entry was removed.
    EXPECT_EQ(ClearDiskette('A'), 1);
    EXPECT_FALSE(Exists("d1/a.txt"));
    EXPECT_FALSE(Exists("d1/b.txt"));
    Write("d1/sub/c.txt", "3");
    EXPECT_EQ(ClearDiskette('A'), 0) << "a folder is not removed";
}

// A "diskette" mapped onto the program's folder is never emptied, whichever road asks: the first
// diskette's question or a later diskette's clearing.
TEST_F(DisketteTest, TheProgramsFolderAsADisketteIsNeverCleared)
{
    InsertDiskette("prog");
    Write("prog/Dorvalquintex.htm", "help");
    // ProgramFolder is a global; it is saved here and put back right after the two calls, so later
    // tests see the usual value.
    const std::string saved = ProgramFolder;
    ProgramFolder = Host("prog");
    const std::string refused = "Drive A: holds the program or the database. Nothing was deleted.";
    // One OK for each of the two refusal messages.
    Answer({ui::IDOK, ui::IDOK});
    // The first diskette's road: PrepareDiskette returns false without deleting anything.
    EXPECT_FALSE(PrepareDiskette('A'));
    EXPECT_EQ(ClearDiskette('A'), 0);
    ProgramFolder = saved;
    EXPECT_EQ(Shown(), (std::vector<std::string>{refused, refused}));
    EXPECT_TRUE(Exists("prog/Dorvalquintex.htm"));
}

TEST_F(DisketteTest, FreeSpaceOfTheDiskette)
{
    InsertDiskette("d1");
    Write("d1/x.bin", std::string(1000, 'x'));
    uint64_t total = 0;
    // A 1000-byte file takes exactly 1000 bytes from the emulated diskette's free space, and total
    // receives the whole capacity.
    EXPECT_EQ(GetDisketteFreeSpace('A', &total), host::kDisketteCapacity - 1000);
    EXPECT_EQ(total, host::kDisketteCapacity);

    InsertDiskette("big", 2 * host::kDisketteCapacity);
    // A drive reporting twice the capacity triggers a question: No makes the call return 0, and
    // Yes returns the real free space. A nullptr for the total is accepted.
    Answer({ui::IDNO, ui::IDYES});
    EXPECT_EQ(GetDisketteFreeSpace('A', nullptr), 0u);
    EXPECT_EQ(GetDisketteFreeSpace('A', nullptr), 2 * host::kDisketteCapacity);
    EXPECT_EQ(Shown()[0], "Possible problem with drive, since available space greater than "
                          "normal floppy.\n Continue?");
}

TEST_F(DisketteTest, ReadRecombineInfoAcceptsOnlyFourNumbers)
{
    struct Case {
        const char* line;
        int result;
    };
    // Only a line of exactly four unsigned numbers, each fitting in 32 bits, passes; the trailing
    // CR LF is optional.
    const Case cases[] = {
        {"1,1452664,1452664,3000000\r\n", 1},
        {"1,1452664,1452664,3000000", 1},
        {"1,2,3\r\n", 0},
        {"1,2,3,4,5\r\n", 0},
        {"1,x,3,4\r\n", 0},
        {",1,2,3\r\n", 0},
        {"1,2,3,99999999999\r\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        Write("info.dat", c.line);
        // The outputs start at 9 so that a value left unset would show; they are checked only when
        // the line is accepted.
        uint32_t piece = 9, total = 9, offset = 9, size = 9;
        // The reference arguments come in the order piece, total, offset, size, which differs from
        // the file's order of piece, offset, size, total.
        EXPECT_EQ(ReadRecombineInfo(Prog("info.dat"), piece, total, offset, size), c.result)
            << c.line;
        if (c.result == 1) {
            EXPECT_EQ(piece, 1u);
            EXPECT_EQ(offset, 1452664u);
            EXPECT_EQ(size, 1452664u);
            EXPECT_EQ(total, 3000000u);
        }
    }
    uint32_t a, b, c, d;
    // A missing file is a refusal too.
    EXPECT_EQ(ReadRecombineInfo(Prog("none.dat"), a, b, c, d), 0);
}

// Sets for the refusals: d1 (piece 0), d2 (piece 1), d3 (piece 2) of one file.
class RecombineTest : public DisketteTest {
protected:
    // Each test starts with a three-diskette set of kTotal bytes, an old restored.dbs that a
    // refused restore must leave as it is, and d1 in the drive.
    void SetUp() override
    {
        DisketteTest::SetUp();
        data_ = MakeData(kTotal, 11);
        WriteSet(data_, 3);
        Write("restored.dbs", "old database");
        InsertDiskette("d1");
    }
    std::string data_;
};

TEST_F(RecombineTest, PieceOutOfOrderIsRefusedThenTheRightOneAccepted)
{
    // d3 comes first and is refused; after Yes the prompt returns, and d2 and then d3 are taken in
    // order.
    ChangeDiskettesAt("Insert next  diskette.", {"d3", "d2", "d3"});
    // OK for the change to d3, Yes to the retry, then OK for d2 and OK for d3.
    Answer({ui::IDOK, ui::IDYES, ui::IDOK, ui::IDOK});
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Insert next  diskette.",
                           "Can't read recombine information file. Try again?",
                           "Insert next  diskette.", "Insert next  diskette."}));
    EXPECT_TRUE(Read("restored.dbs") == data_);
}

TEST_F(RecombineTest, DisketteOfAnotherSetIsRefused)
{
    // This line has the same piece number and sizes as d2, but its total is one byte larger, which
    // marks a different set.
    Write("other/RecombineInfo.dat", Format("1,%u,%u,%u\r\n", kPiece, kPiece, kTotal + 1));
    Write("other/backup.dbs", std::string(kPiece, 'o'));
    ChangeDiskettesAt("Insert next  diskette.", {"other"});
    // No to the retry gives up, with result 1.
    Answer({ui::IDOK, ui::IDNO});
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0), 1);
    EXPECT_EQ(Shown().back(), "Can't read recombine information file. Try again?");
    EXPECT_EQ(Read("restored.dbs"), "old database");
}

TEST_F(RecombineTest, PieceReachingPastTheTotalIsRefused)
{
    // An offset of kPiece plus a size of kTotal ends past the 3,000,000-byte total.
    Write("d2/RecombineInfo.dat", Format("1,%u,%u,%u\r\n", kPiece, kTotal, kTotal));
    ChangeDiskettesAt("Insert next  diskette.", {"d2"});
    Answer({ui::IDOK, ui::IDNO});
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0), 1);
    EXPECT_EQ(Shown().back(), "Can't read recombine information file. Try again?");
    EXPECT_EQ(Read("restored.dbs"), "old database");
}

TEST_F(RecombineTest, ShortPieceIsRefused)
{
    // The info line still promises kPiece bytes but the piece is one byte shorter, so the failure
    // comes on opening the input rather than on reading the info line.
    std::filesystem::resize_file(root_ / "d2/backup.dbs", kPiece - 1);
    ChangeDiskettesAt("Insert next  diskette.", {"d2"});
    Answer({ui::IDOK, ui::IDNO});
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0), 1);
    EXPECT_EQ(Shown().back(), "Can't open input file on floppy. Try again?");
    EXPECT_EQ(Read("restored.dbs"), "old database");
}

TEST_F(RecombineTest, SetMustStartWithItsFirstDiskette)
{
    // A second diskette goes in first; its info line says piece 1, the refusal offers no retry,
    // and one OK ends the restore with 1.
    InsertDiskette("d2");
    Answer({ui::IDOK});
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Can't read recombine information file."});
}

// An info line naming a total of 4 GiB costs no memory of that size: the pieces go to the file one
// by one, and a refused set leaves neither the destination changed nor a partial file.
TEST_F(RecombineTest, HugeTotalOfADamagedInfoLineIsNeverAllocated)
{
    // 4294967295 is the largest uint32_t total; d2's real line then disagrees, so the restore is
    // refused after reading d1.
    Write("d1/RecombineInfo.dat", Format("0,0,%u,4294967295\r\n", kPiece));
    // The address-space limit is set in a child process, so the test process itself keeps no
    // limit.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A gigabyte of address space beyond what the process uses: an allocation of the total
        // fails here.
        unsigned long long pages = 0;
        // The first field of /proc/self/statm is the process's total size in pages; a failed read
        // leaves 0, so the limit is then just 1 GiB.
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // RLIMIT_AS is in bytes, so the limit is the page count times the page size, plus 1 << 30.
        limit.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + (1ull << 30);
        setrlimit(RLIMIT_AS, &limit);
        ChangeDiskettesAt("Insert next  diskette.", {"d2"});
        Answer({ui::IDOK, ui::IDNO});
        const int result = FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0);
        const bool asked = Shown() == std::vector<std::string>{"Insert next  diskette.",
                                                                "Can't read recombine information file. Try again?"};
        // _exit ends the child without running the forked copy's teardown or exit handlers; 0
        // means the restore was refused with the expected questions.
        _exit(result == 1 && asked ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Parent and child work on the same files, so the parent can check the destination and that no
    // temporary restored.dbs.$$$ was left.
    EXPECT_EQ(Read("restored.dbs"), "old database");
    EXPECT_FALSE(Exists("restored.dbs.$$$"));
}

TEST_F(RecombineTest, UnreadableFirstInfoIsReported)
{
    // A three-field line on the first diskette is refused at once, with no retry question.
    Write("d1/RecombineInfo.dat", "0,0,3\r\n");
    Answer({ui::IDOK});
    EXPECT_EQ(FileCopyFromFloppies("A:\\backup.dbs", Prog("restored.dbs"), 0), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Can't read recombine information file."});
    EXPECT_EQ(Read("restored.dbs"), "old database");
}

}  // namespace
