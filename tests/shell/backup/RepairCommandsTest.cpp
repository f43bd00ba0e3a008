// The linked-list repair and the rebuild from found headers on damaged files, their backups,
// and their refusal while another user holds the database.

#include "BackupTestSupport.h"

#include "tests/database/DbFixture.h"
#include "widgets/CommandGuards.h"
#include "database/Database.h"
#include "platform/host/File.h"
#include "shell/MainView.h"
#include "reports/ReportFrame.h"
#include "views/FrameWndReport.h"
#include "platform/ui/RtfDocument.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TestFiles.h"
#include "widgets/ExternalPrograms.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A file whose first header points back to nowhere it should and whose second block claims more
// room than it has.
std::string MakeDamaged(BackupTest& t, const std::string& path)
{
    (void)t;
    // Four records are written in order and the returned offsets locate their headers, so the
    // first one can be altered in place below.
    std::vector<uint32_t> locs = DbFixture()
                                     .Add({6, 1, "first record"})
                                     .Add({6, 2, "second record"})
                                     .Add({7, 3, "third"})
                                     .Add({6, 4, "fourth record"})
                                     .Write(path);
    // Writing 77 into the first header's back link is what makes ListTest report 0 on this file
    // until a repair mends it.
    PokeU32(path, locs[0] + kOffPrev, 77);
    // Its users file: a repair logs on to it.
    dqtest::WriteBytes(fs::path(path).replace_extension(".rgs"), dqtest::UserEntry("boss", "boss", 1, 9));
    // Read after the users file is written, so the returned bytes are the damaged database as the
    // commands will find it.
    return ReadAll(path);
}

// Returns -1 when the file will not open, otherwise the header test's result: the tests treat 0 as
// a damaged list and 1 as a sound one.
int ListTest(const std::string& path)
{
    CDbEngine check;
    if (check.OpenDB(path, 0) <= 0) return -1;
    std::vector<std::string> report;
    const int result = check.TestAndRepairHeaders('F', 0, report);
    // Closed before returning so no open copy is left to hold the file when the next command runs.
    check.CloseDB();
    return result;
}

}  // namespace

class RepairTest : public BackupTest {
protected:
    std::string file() { return Path("db/studio.dbs"); }
};

TEST_F(RepairTest, RepairLinkedListBacksUpFirstAndMendsTheFile)
{
    const std::string damaged = MakeDamaged(*this, file());
    EXPECT_EQ(ListTest(file()), 0);
    // Read after ListTest has opened and closed the file, so it matches what the repair backs up;
    // the comparison below still strips the open state.
    const std::string damagedNow = ReadAll(file());
    FileDialog(file());
    LogOn("boss");
    // Yes to the repair's question.
    Answer({ui::IDYES});
    // The report goes to the rich-text viewer as REPORT.RTF.
    std::string report;
    SetRichTextViewerOpener([&report](const std::string& document, const ui::DCRect&) {
        ui::RtfDocument doc;
        EXPECT_TRUE(doc.Parse(dqtest::ReadBytes(document)));
        report = doc.PlainText();
    });
    View().RepairLinkedList();
    SetRichTextViewerOpener(nullptr);
    EXPECT_NE(report.find("NOTE: Backup made to " + Path("db/studio.BKA") + " before repair attempted."),
              std::string::npos)
        << report;
    EXPECT_EQ(ListTest(file()), 1);
    // The backup holds the file as it was before the repair.
    EXPECT_EQ(WithoutOpenState(Read("db/studio.BKA")), WithoutOpenState(damagedNow));
    Answer({ui::IDOK});
    // Restoring the backup elsewhere and testing it shows it holds the damaged list, not the
    // mended one.
    View().RestoreBackupFile(Path("db/studio.BKA"), Path("back.dbs"), 0);
    EXPECT_EQ(ListTest(Path("back.dbs")), 0);
}

TEST_F(RepairTest, RebuildByEachMethodWritesANewFileThatPassesTheListTest)
{
    struct Case {
        int menuId;
        char method;
    } cases[] = {{5, 'F'}, {6, 'B'}, {7, 'D'}, {8, 'a'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Removed each round so the existence check below proves this rebuild made the backup.
        fs::remove(root_ / "db/studio.BKA");
        MakeDamaged(*this, file());
        const auto inodeBefore = fs::status(file()).permissions();
        (void)inodeBefore;
        FileDialog(file());
        ChooseMenuEntry(c.menuId);
        LogOn("boss");
        // Nothing is asked: the rebuild keeps the file it replaces as a backup generation itself.
        int reports = 0;
        SetRichTextViewerOpener([&reports](const std::string&, const ui::DCRect&) { ++reports; });
        View().AnalyzeAndReconstruct();
        SetRichTextViewerOpener(nullptr);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(ListTest(file()), 1);
        EXPECT_TRUE(Exists("db/studio.BKA"));
        // The rebuild's temporary file must not be left beside the database.
        EXPECT_FALSE(Exists("db/studio.dbs.$$$"));
        CDbEngine check;
        ASSERT_GT(check.OpenDB(file(), 0), 0);
        std::vector<uint32_t> locs;
        // Four headers found means every record written by MakeDamaged survived the rebuild.
        check.LocateHeaders('F', locs, nullptr);
        EXPECT_EQ(locs.size(), 4u);
        check.CloseDB();
        // Cleared so the next round starts with no shown messages.
        Hooks().messageBoxTexts.clear();
    }
}

TEST_F(RepairTest, RepairAndRebuildAreRefusedWhileAnotherUserHoldsTheDatabaseLock)
{
    MakeDamaged(*this, file());
    // Byte 256 is set to 7 to stand for user 7's stamp, as the next comment says.
    PokeByte(file(), 256, 7);
    // User 7's copy is alive: it holds the companion range of its database lock stamp.
    host::File holder;
    ASSERT_TRUE(holder.OpenExisting(file()));
    // One byte locked at the companion offset plus 256 pairs with the stamp written above.
    ASSERT_TRUE(holder.Lock(CDbEngine::kStampCompanionOffset + 256, 1));
    const std::string before = ReadAll(file());
    FileDialog(file());
    LogOn("boss");
    // One OK for each command's refusal.
    Answer({ui::IDOK});
    View().RepairLinkedList();
    FileDialog(file());
    Answer({ui::IDOK});
    View().AnalyzeAndReconstruct();
    // Both commands give the same message, and no backup exists, so each refuses before backing up
    // or writing.
    EXPECT_EQ(Shown(), std::vector<std::string>(2, "The database is locked by another user.\nThe file was not changed."));
    EXPECT_EQ(ReadAll(file()), before);
    EXPECT_FALSE(Exists("db/studio.BKA"));
}

TEST_F(RepairTest, RepairIsRefusedWhileAnotherCopyHasTheFileOpen)
{
    MakeDamaged(*this, file());
    CDbEngine other;
    ASSERT_GT(other.OpenDB(file(), 0), 0);
    const std::string before = ReadAll(file());
    FileDialog(file());
    LogOn("boss");
    Answer({ui::IDOK});
    View().RepairLinkedList();
    // rfind with position 0 checks the message starts with this text.
    EXPECT_EQ(Shown().back().rfind("The database is open on another computer.", 0), 0u);
    EXPECT_EQ(ReadAll(file()), before);
    other.CloseDB();
}

TEST_F(RepairTest, AnalysisIsRefusedWithADatabaseOpen)
{
    const std::string root = MakeDatabase(1, 10);
    OpenInLauncher(root);
    // The refusal comes before any file dialog, so no file is chosen.
    Answer({ui::IDOK});
    View().AnalyzeAndReconstruct();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Please close database before these operations."});
}

TEST_F(RepairTest, FormatVersionIsWrittenOnlyForANumber)
{
    MakeDamaged(*this, file());
    struct Case {
        const char* answer;
        uint32_t expected;
    } cases[] = {{nullptr, 0}, {"x1", 0}, {"7", 7}};
    for (const Case& c : cases) {
        FileDialog(file());
        Prompt(c.answer);
        if (c.answer) LogOn("boss");
        if (c.answer && std::string(c.answer) == "x1") Answer({ui::IDOK});
        View().ChangeFormatVersion();
        // The same file is reused, so each round checks the word after that round's answer.
        EXPECT_EQ(PeekU32(file(), 0), c.expected) << (c.answer ? c.answer : "cancel");
    }
}

TEST_F(RepairTest, ReportOnlySearchShowsItsLinesInAReportFrame)
{
    MakeDamaged(*this, file());
    const std::string before = ReadAll(file());
    CFrameWndReport::InstallFactory();
    FileDialog(file());
    // Entry 1 picks the search that only reports, so the file must stay as it was.
    ChooseMenuEntry(1);
    LogOn("boss");
    std::vector<std::string> shown;
    // The frame's lines are collected before its exit command closes it.
    Hooks().frameScripts.push_back([&shown](ui::Window& w) {
        auto& frame = dynamic_cast<CFrameWndReport&>(w);
        for (const stFmtString& line : frame.GetLines()) shown.push_back(line.strText);
        frame.SendCommand(CFrameWndReport::kCmdExit);
    });
    // The menu comes back; Cancel ends the analysis.
    Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    View().AnalyzeAndReconstruct();
    SetReportFrameFactory(nullptr);
    // Frees windows the exit command destroyed.
    ui::test::DeleteDestroyedWindows();
    ASSERT_GT(shown.size(), 1u);
    EXPECT_EQ(shown[0], "SEARCH FOR HEADERS BY FORWARD LINKS ONLY");
    EXPECT_EQ(ReadAll(file()), before);
    EXPECT_EQ(ReportViewDisplayed, 0);
}

// The reports show every record of the studio: with nobody logged on to this desk, only to a user
// of that studio at the setup level.
TEST_F(RepairTest, ReportsOfTheAnalysisNeedALogOnAtTheSetupLevel)
{
    MakeDamaged(*this, file());
    // The clerk is level 5, below the setup level 9 the message names.
    dqtest::WriteBytes(Path("db/studio.rgs"),
                       dqtest::UserEntry("boss", "boss", 1, 9) + dqtest::UserEntry("clerk", "clerk", 2, 5));
    // A null password stands for cancelling the log-on dialog.
    for (const char* password : {"clerk", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(password ? password : "cancelled");
        Hooks().messageBoxTexts.clear();
        FileDialog(file());
        ChooseMenuEntry(0);
        if (password) {
            LogOn(password);
        } else {
            Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
        }
        // One OK for the single message each round expects.
        Answer({ui::IDOK});
        int reports = 0;
        SetRichTextViewerOpener([&reports](const std::string&, const ui::DCRect&) { ++reports; });
        View().AnalyzeAndReconstruct();
        SetRichTextViewerOpener(nullptr);
        // No report reaches the viewer in either case.
        EXPECT_EQ(reports, 0);
        ASSERT_EQ(Shown().size(), 1u);
        // A known user below the level is told the levels; a cancelled log-on is told the file was
        // not shown.
        if (password)
            EXPECT_EQ(Shown()[0], "Access denied to this user.\nThis command needs access level 9; this user has level 5.");
        else
            EXPECT_EQ(Shown()[0], file() + " was not shown.\nIt is a file of a studio: only a user of that studio at "
                                           "access level 9 may read it.");
    }
}
