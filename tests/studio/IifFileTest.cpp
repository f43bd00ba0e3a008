// The exchange files' reader and writer: line pieces, blank lines, line ends, the separator
// choice, the field split, and the writer's cleaning and replacement of the target.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/File.h"
#include "platform/ui/TestHooks.h"
#include "studio/IifReader.h"
#include "studio/IifWriter.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TestFiles.h"

namespace {

// Each test gets a fresh temporary folder and a scripted UI in which message boxes take their
// answers from those queued with dqtest::QueueAnswers; the folder is removed afterwards.
class IifFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dqtest::StartScriptedUi();
        folder_ = dqtest::MakeTempFolder("dq_iif_");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override
    {
        // Injected file errors are cleared so that an error one test leaves unused cannot fail a
        // write in a later test.
        host::ClearInjectedFileErrors();
        dqtest::ExpectScriptsUsed();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(folder_, ec);
    }
    // Binary mode writes the bytes exactly, CR LF included; the temporary stream is closed at the
    // end of the statement, so the file is complete before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Reads the file as raw bytes so that line ends can be compared exactly.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Always writes to in.iif, replacing the previous input, and collects each line ReadLine gives
    // until it returns false.
    std::vector<std::string> ReadAll(const std::string& bytes)
    {
        CIifReader reader;
        EXPECT_TRUE(reader.Open(Write("in.iif", bytes)));
        std::vector<std::string> lines;
        std::string line;
        while (reader.ReadLine(line)) lines.push_back(line);
        return lines;
    }
    std::string folder_;
};

TEST_F(IifFileTest, LinesLoseTrailingWhiteSpaceAndBlankLinesAreSkipped)
{
    // Trace: the tabs after NAME and the blanks after Ann are cut, and the empty line and the line
    // of blanks and a tab give nothing, so only two lines remain.
    EXPECT_EQ(ReadAll("!CUST\tNAME\t\t\r\n\r\n   \t\r\nCUST\tAnn  \r\n"),
              (std::vector<std::string>{"!CUST\tNAME", "CUST\tAnn"}));
    EXPECT_EQ(ReadAll("a;b\nc;d\n"), (std::vector<std::string>{"a;b", "c;d"})) << "LF only";
    EXPECT_EQ(ReadAll("a;b"), (std::vector<std::string>{"a;b"})) << "no line end at the end";
}

// 20000 bytes come out as 16383 and then 3617, with "next" third; CountLines counts the pieces the
// same way, giving 3 for a file of two lines.
TEST_F(IifFileTest, ALongLineArrivesInPiecesOf16383)
{
    const std::string longLine(20000, 'x');
    const std::vector<std::string> lines = ReadAll(longLine + "\r\nnext\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 16383u);
    EXPECT_EQ(lines[1].size(), 20000u - 16383u);
    EXPECT_EQ(lines[2], "next");
    EXPECT_EQ(CIifReader::CountLines(folder_ + "/in.iif"), 3);
}

// Candidates are tried in order, and the first that splits the line into at least `minimum` fields
// wins. For example, "a,b\tc" splits into 2 fields on the tab, so the tab is chosen before the
// comma; "a,b,c" gives 1 field on tab and on ';' but 3 on ',', so ',' is chosen. With no
// qualifying candidate the result is empty, as for "!CUST" or for 3 fields against a minimum of
// 12.
TEST_F(IifFileTest, SeparatorIsTheFirstThatGivesEnoughFields)
{
    struct Row {
        std::string line;
        std::string candidates;
        size_t minimum;
        std::string expected;
    };
    const Row rows[] = {
        {"!CUST;NAME;LASTNAME", "\t;|", 2, ";"},
        {"!CUST\tNAME;LASTNAME", "\t;|", 2, "\t"},
        {"!CUST|NAME", "\t;|", 2, "|"},
        {"!CUST", "\t;|", 2, ""},
        {"a,b\tc", "\t;,|", 2, "\t"},
        {"a,b,c", "\t;,|", 2, ","},
        {"a;b;c", "\t;|", 12, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(CIifReader::ChooseSeparator(row.line, row.candidates, row.minimum), row.expected);
    }
}

// Quotes get no special treatment and stay in the field. The one vector is reused across rows, so
// each call must replace the fields of the row before.
TEST_F(IifFileTest, EmptyFieldsBetweenSeparatorsStayATrailingOneDoesNot)
{
    struct Row {
        std::string line;
        std::vector<std::string> fields;
    };
    const Row rows[] = {
        {"a;;b", {"a", "", "b"}},
        {";a", {"", "a"}},
        {"a;b;", {"a", "b"}},
        {"a", {"a"}},
        {"", {}},
        {"\"Smith, John\";x", {"\"Smith, John\"", "x"}},
    };
    std::vector<std::string> fields;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        CIifReader::SplitFields(row.line, ';', fields);
        EXPECT_EQ(fields, row.fields);
    }
}

// Each tab becomes one blank, and CR LF becomes two, as in "c  d"; empty fields still get their
// tabs. WriteFile returns 1 on success and leaves no path + ".$$$" beside the file.
TEST_F(IifFileTest, WriterJoinsWithTabsEndsWithCrLfAndCleansFields)
{
    CIifWriter writer;
    writer.AddLine({"!SPL", "TRNSTYPE", "", ""});
    writer.AddLine({"SPL", "a\tb", "c\r\nd"});
    const std::string path = folder_ + "/out.iif";
    ASSERT_EQ(writer.WriteFile(path), 1);
    EXPECT_EQ(Read(path), "!SPL\tTRNSTYPE\t\t\r\nSPL\ta b\tc  d\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".$$$"));
}

TEST_F(IifFileTest, WriterCleansABreakWhereverItStandsInAFieldOfAnyLength)
{
    // Fields are copied a word at a time by length: every length up to beyond two words, clean
    // and with each break at each place, must come out whole and cleaned.
    CIifWriter writer;
    std::string expected;
    // Each length from 0 to 40 is written once clean, then once with each of the three breaks at
    // each place.
    for (size_t length = 0; length <= 40; ++length) {
        std::string field;
        for (size_t i = 0; i < length; ++i) field += static_cast<char>('a' + i % 26);
        writer.AddLine({"F", field, "end"});
        expected += "F\t" + field + "\tend\r\n";
        for (size_t at = 0; at < length; ++at)
            for (char brk : {'\t', '\r', '\n'}) {
                std::string broken = field;
                broken[at] = brk;
                // The 3 pads the line to three fields, so {broken, "x"} gains one empty field and
                // ends in "\tx\t".
                writer.AddLine({broken, "x"}, 3);
                std::string cleaned = field;
                cleaned[at] = ' ';
                expected += cleaned + "\tx\t\r\n";
            }
    }
    const std::string path = folder_ + "/out.iif";
    ASSERT_EQ(writer.WriteFile(path), 1);
    EXPECT_EQ(Read(path), expected);
}

TEST_F(IifFileTest, WriterKeepsEveryOtherByteAsItIs)
{
    // Only tabs, CRs and LFs become blanks: the other control bytes and the upper half of the
    // code page stay, alone or beside a break, at every place of fields of every length.
    CIifWriter writer;
    std::string expected;
    // Every byte value except tab, CR and LF, 253 in all.
    for (int c = 0; c < 256; ++c) {
        const char other = static_cast<char>(c);
        if (other == '\t' || other == '\r' || other == '\n') continue;
        for (size_t length = 1; length <= 17; ++length) {
            std::string field(length, 'a');
            // The byte's place, c % length, and the break's place, mirrored from the end, move
            // with c. When they coincide the break overwrites the byte in both broken and cleaned,
            // so the expectation still holds.
            field[static_cast<size_t>(c) % length] = other;
            std::string broken = field;
            broken[length - 1 - static_cast<size_t>(c) % length] = '\n';
            std::string cleaned = field;
            cleaned[length - 1 - static_cast<size_t>(c) % length] = ' ';
            // The middle field is made only of the byte and must come out unchanged.
            writer.AddLine({field, std::string(length, other), broken});
            expected += field + "\t" + std::string(length, other) + "\t" + cleaned + "\r\n";
        }
    }
    const std::string path = folder_ + "/out.iif";
    ASSERT_EQ(writer.WriteFile(path), 1);
    EXPECT_EQ(Read(path), expected);
}

TEST_F(IifFileTest, SharedRunsOfFieldsJoinLikeFieldsOfTheirOwn)
{
    // A line of a head run, fields and a tail run equals the line of all those fields; runs are
    // cleaned when made and padded to their total.
    using Run = CIifWriter::CFieldRun;
    // The head is cleaned when built, so "DEP\tOSIT" is written as "DEP OSIT". The tail of two
    // fields padded to 4 adds two empty fields, "N\tY\t\t". emptyFields is three empty fields.
    const Run head({"TRNS", "DEP\tOSIT", "01/02/25"});
    const Run tail({"N", "Y"}, 4);
    const Run none;
    const Run emptyFields({}, 3);
    struct Case {
        const char* what;
        const Run& head;
        std::vector<std::string> fields;
        const Run& tail;
        std::string line;
    };
    // "one empty field" differs from "no fields" by one tab, so an empty field still counts as a
    // field between the runs.
    const std::vector<Case> cases = {
        {"head, fields and tail", head, {"A name\r\n", "40.00"}, tail,
         "TRNS\tDEP OSIT\t01/02/25\tA name  \t40.00\tN\tY\t\t\r\n"},
        {"no fields", head, {}, tail, "TRNS\tDEP OSIT\t01/02/25\tN\tY\t\t\r\n"},
        {"one empty field", head, {""}, tail, "TRNS\tDEP OSIT\t01/02/25\t\tN\tY\t\t\r\n"},
        {"no tail", head, {"x"}, none, "TRNS\tDEP OSIT\t01/02/25\tx\r\n"},
        {"no head", none, {"x", "y"}, tail, "x\ty\tN\tY\t\t\r\n"},
        {"runs alone", none, {}, tail, "N\tY\t\t\r\n"},
        {"nothing", none, {}, none, "\r\n"},
        {"three empty fields", none, {}, emptyFields, "\t\t\r\n"},
        {"after a field", none, {"x"}, emptyFields, "x\t\t\t\r\n"},
    };
    for (const Case& c : cases) {
        CIifWriter writer;
        // The fields go in as a braced list, so each count is spelled out.
        if (c.fields.empty()) writer.AddLine(c.head, {}, c.tail);
        else if (c.fields.size() == 1) writer.AddLine(c.head, {c.fields[0]}, c.tail);
        else writer.AddLine(c.head, {c.fields[0], c.fields[1]}, c.tail);
        const std::string path = folder_ + "/runs.iif";
        ASSERT_EQ(writer.WriteFile(path), 1) << c.what;
        EXPECT_EQ(Read(path), c.line) << c.what;
    }
}

// Pieces are written verbatim, alternating with cleaned fields: piece0 field0 piece1 field1 and so
// on. Breaks inside pieces stay, while breaks in fields become blanks. Pieces with no field after
// them are simply joined, as in "AxBC".
TEST_F(IifFileTest, PiecesAreWrittenAsTheyAreAndTheFieldsBetweenThemCleaned)
{
    struct Case {
        const char* what;
        std::vector<std::string> pieces, fields;
        size_t lines;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a field between two pieces", {"TRNS\t", "\tN\r\n"}, {"Ann Lee"}, 1, "TRNS\tAnn Lee\tN\r\n"},
        {"breaks in fields, not in pieces", {"A\t", "\t", "\r\nB\t", "\r\n"}, {"x\ty", "1\r\n2", "z\n"}, 2,
         "A\tx y\t1  2\r\nB\tz \r\n"},
        {"empty fields", {"A\t", "\t", "\r\n"}, {"", ""}, 1, "A\t\t\r\n"},
        {"long fields", {"<", "|", ">\r\n"}, {std::string(20, 'a') + "\t" + std::string(20, 'b'), std::string(33, 'c')},
         1, "<" + std::string(20, 'a') + " " + std::string(20, 'b') + "|" + std::string(33, 'c') + ">\r\n"},
        {"pieces beyond the fields", {"A", "B", "C\r\n"}, {"x"}, 1, "AxBC\r\n"},
    };
    for (const Case& c : cases) {
        // The views point into the case's strings, which outlive each call.
        std::vector<std::string_view> pieces(c.pieces.begin(), c.pieces.end());
        std::vector<std::string_view> fields(c.fields.begin(), c.fields.end());
        CIifWriter writer;
        writer.AddLine({"!H"});
        if (pieces.size() == 2)
            writer.AddPieces({pieces[0], pieces[1]}, {fields[0]}, c.lines);
        else if (pieces.size() == 4)
            writer.AddPieces({pieces[0], pieces[1], pieces[2], pieces[3]}, {fields[0], fields[1], fields[2]}, c.lines);
        else if (fields.size() == 2)
            writer.AddPieces({pieces[0], pieces[1], pieces[2]}, {fields[0], fields[1]}, c.lines);
        else
            writer.AddPieces({pieces[0], pieces[1], pieces[2]}, {fields[0]}, c.lines);
        // The line count is the one passed in, not one found by counting the CR LFs in the text,
        // plus the header line.
        EXPECT_EQ(writer.LineCount(), 1 + c.lines) << c.what;
        const std::string path = folder_ + "/pieces.iif";
        ASSERT_EQ(writer.WriteFile(path), 1) << c.what;
        EXPECT_EQ(Read(path), "!H\r\n" + c.text) << c.what;
    }
}

// Begin starts a file that is written out as lines are added, and Finish puts it in place of the
// target; until then the old content stands.
TEST_F(IifFileTest, ALongFileGoesOutInPiecesAndAFailedPieceKeepsTheOldFile)
{
    const std::string path = Write("out.iif", "old\r\n");
    auto addLines = [](CIifWriter& writer, std::string& expected, int count) {
        for (int i = 0; i < count; ++i) {
            const std::string number = std::to_string(i);
            // Three fields padded to 11 give the eight trailing tabs; each line is about 65 bytes.
            writer.AddLine({"TRNS", number, "a memo long enough to fill the pieces quickly"}, 11);
            expected += "TRNS\t" + number + "\ta memo long enough to fill the pieces quickly" +
                        std::string(8, '\t') + "\r\n";
        }
    };
    std::string expected;
    {
        CIifWriter writer;
        writer.AddLine({"!TRNS", "NAME"});
        expected = "!TRNS\tNAME\r\n";
        ASSERT_TRUE(writer.Begin(path));
        addLines(writer, expected, 40000);
        // Until it is finished the old file stands.
        EXPECT_EQ(Read(path), "old\r\n");
        ASSERT_EQ(writer.Finish(), 1);
    }
    // About 40000 lines of some 65 bytes each must make well over two million bytes.
    EXPECT_GT(expected.size(), 2000000u);
    EXPECT_EQ(Read(path), expected);
    EXPECT_FALSE(std::filesystem::exists(path + ".$$$"));

    // A piece that cannot be written after others were: the file stays as it was.
    std::string lost;
    {
        CIifWriter writer;
        ASSERT_TRUE(writer.Begin(path));
        addLines(writer, lost, 10000);
        // The error is injected after 10000 lines have gone out, so it strikes a write that
        // follows earlier successful ones. Finish then returns 0 and shows the error box, the
        // target keeps the first file, and the temporary file is removed.
        host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
        addLines(writer, lost, 10000);
        // The error box takes this queued answer when Finish shows it.
        dqtest::QueueAnswers({IDOK});
        EXPECT_EQ(writer.Finish(), 0);
    }
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "Error in writing file " + path);
    EXPECT_EQ(Read(path), expected);
    EXPECT_FALSE(std::filesystem::exists(path + ".$$$"));

    // One begun and dropped unfinished leaves no trace.
    {
        // Destroyed without Finish: the target keeps its content and no ".$$$" file is left.
        CIifWriter writer;
        ASSERT_TRUE(writer.Begin(path));
        addLines(writer, lost, 10000);
    }
    EXPECT_EQ(Read(path), expected);
    EXPECT_FALSE(std::filesystem::exists(path + ".$$$"));
}

TEST_F(IifFileTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    const std::string path = Write("out.iif", "old\r\n");
    CIifWriter writer;
    writer.AddLine({"new"});
    // A single injected write failure makes WriteFile return 0 and show exactly one box, while the
    // old file stays and no temporary file remains.
    host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
    dqtest::QueueAnswers({IDOK});
    EXPECT_EQ(writer.WriteFile(path), 0);
    EXPECT_EQ(Read(path), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".$$$"));
    ASSERT_EQ(ui::test::GetHooks().messageBoxTexts.size(), 1u);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts[0], "Error in writing file " + path);

    dqtest::QueueAnswers({IDOK});
    // The folder does not exist, so the file cannot be opened, and the box names the full path.
    EXPECT_EQ(writer.WriteFile(folder_ + "/missing/out.iif"), 0);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "Can't open output file " + folder_ + "/missing/out.iif");
}

}  // namespace
