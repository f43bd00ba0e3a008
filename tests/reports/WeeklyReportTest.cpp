// The weekly report over a studio saved through the road and read back: the file written (byte for
// byte, in any locale) and read back, the weekly summary, the e-mail to the head office, and the
// composite report merged from several studios' files; the reader on damaged and odd files.

#include "tests/studio/StudioFixture.h"
#include "tests/reports/FakeMailPrograms.h"
#include "tests/reports/ReportFrameCapture.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "dialogs/DialogMenu.h"
#include "dialogs/DialogReportDates.h"
#include "platform/host/File.h"
#include "platform/host/Mail.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PrinterDC.h"
#include "reports/ReportFrame.h"
#include "reports/Reports.h"
#include "reports/WeeklyReportReader.h"
#include "views/FrameReportView.h"
#include "views/FrameWndReport.h"
#include "views/ReportWindows.h"
#include "widgets/CommandGuards.h"

namespace {

// The name the fixture week's file gets from the week's first day, studio code "A1" and studio
// name, with the blank turned into an underscore; tests find it in the work folder.
const char* const kFileName = "01-05-2007_A1[My_Studio].rpt";

// Codes returned by Save while the fixture is built, kept so tests can write rows and records that
// refer to them; each stays NO_CODE until BuildWeeklyStudio fills it.
struct stWeeklyCodes {
    uint32_t privateType = NO_CODE, groupType = NO_CODE, shoes = NO_CODE, flyers = NO_CODE, standard = NO_CODE;
    uint32_t ann = NO_CODE, sue = NO_CODE, carl = NO_CODE, dora = NO_CODE;
};

// Lines of a file with CR LF ends.
std::string CrLf(const std::vector<std::string>& lines)
{
    // Every line, the last included, gets CR LF, so an empty list gives an empty string.
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// Runs each test with a private work folder as the current directory, a fixed clock, an open
// database at access level 9, report frames captured for inspection and a print hook that returns
// the fixture's printer definition.
class WeeklyReport : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The earlier directory is kept so TearDown can return to it before the base fixture
        // cleans up its folder.
        previous_ = cwd;
        work_ = folder_ + "/work";
        std::filesystem::create_directory(work_);
        // Report files land in the current directory, as the WorkFile paths in the tests show, so
        // this chdir decides where every written and listed file is.
        ASSERT_EQ(chdir(work_.c_str()), 0);
        // Saturday 6 January 2007: the week from Friday 5 January.
        FixClock(2007, 1, 6, 10, 0);
        // These globals are process-wide; TearDown sets both back to 0.
        DatabaseOpen = 1;
        UserAccessLevel = 9;
        capture_.Install();
        // Printing asks this hook for its setup, so a test picks the output device by editing
        // printer_ before it prints.
        CReports::s_fnPrintSetup = [this] { return &printer_; };
        BuildWeeklyStudio();
        // The studio strings and parameters are set only after Reopen; the conversion test repeats
        // the same three steps after its own Reopen.
        Reopen();
        SetStudio("My Studio", "A1");
        db_->m_Parameters.SetInt(param::kStartDayOfWeek, 6);
        db_->m_Parameters.SetInt(param::kActivityUnitMinutes, 15);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: frames, injected file errors, mail program and print hook, then
        // the globals, the working directory and last the base fixture.
        CloseFrames();
        host::ClearInjectedFileErrors();
        host::SetMailProgram("");
        CReports::s_fnPrintSetup = nullptr;
        DatabaseOpen = 0;
        UserAccessLevel = 0;
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        StudioTest::TearDown();
    }
    void SetStudio(const std::string& name, const std::string& code)
    {
        // Every studio text is filled, including the report address the mail tests send to; one
        // mail test clears it to check the refusal.
        stStudioStrings& s = db_->GetStudioStrings();
        s.sStudioName = name;
        s.sStudioCode = code;
        s.sCity = "Springfield";
        s.sState = "IL";
        s.sReportEmail = "office@example.org";
    }
    void CloseFrames() { capture_.Close(); }

    uint32_t AddEmployee(const std::string& first, const std::string& last, uint32_t supervisor)
    {
        // Built with kind 'E'; the supervisor code goes into m_nCode28, NO_CODE for none.
        CPerson p('E');
        p.m_sFirstName = first;
        p.m_sLastName = last;
        p.m_nCode28 = supervisor;
        return Save(TABLE_PERSON, p);
    }
    static std::unique_ptr<CInterview> Interview(char kind, DATE date, uint32_t teacher, uint32_t supervisor,
                                                 int first, uint32_t source, uint32_t contract)
    {
        // Each parameter goes into its own field as it stands: teacher into m_nField4, supervisor
        // into m_nField5, the first flag into m_nField8, source into m_nDueTo and contract into
        // m_nField9.
        auto i = std::make_unique<CInterview>();
        i->m_cKind = kind;
        i->m_dDate = date;
        i->m_nField4 = teacher;
        i->m_nField5 = supervisor;
        i->m_nField8 = first;
        i->m_nDueTo = source;
        i->m_nField9 = contract;
        return i;
    }
    uint32_t AddPayment(char type, DATE date, double amount, uint32_t person, uint32_t takenBy, uint32_t category)
    {
        CPaymentRecord p;
        p.m_cType = type;
        // Every payment is saved as received 'R' under the name "Payer"; only type, date, amount,
        // payer, taker and category vary.
        p.m_cReceived = 'R';
        p.m_dDate = date;
        p.m_dAmount = amount;
        p.m_nPerson = person;
        p.m_nField16 = takenBy;
        p.m_nField12 = category;
        p.m_sName = "Payer";
        return Save(TABLE_PAYMENT, p);
    }

    // A week of business from Friday 5 January 2007: categories of every kind, Ann teaching
    // under Sue, interviews, sales, a cancellation, refunds, payments, lessons and a class.
    void BuildWeeklyStudio()
    {
        // Only five category codes are kept; the other kinds are added so the studio has a
        // category of each kind the reports look up.
        stWeeklyCodes& c = codes_;
        c.privateType = AddCategory('B', "private lesson");
        c.groupType = AddCategory('B', "group class");
        c.shoes = AddCategory('m', "shoes");
        c.flyers = AddCategory('I', "flyers");
        c.standard = AddCategory('C', "standard");
        AddCategory('T', "sales tax");
        AddCategory('A', "Checking");
        AddCategory('R', "Studio A");
        AddCategory('P', "Bronze");
        AddCategory('D', "Ballroom");
        c.sue = AddEmployee("Sue", "Boss", NO_CODE);
        c.ann = AddEmployee("Ann", "Teach", c.sue);

        CPerson carl('C');
        carl.m_sFirstName = "Carl";
        carl.m_sLastName = "Student";
        carl.m_nTeacher = c.ann;
        carl.m_nCode28 = c.sue;
        carl.m_nReferredBy = c.flyers;
        // One interview with the first flag set and one without; with the other customer's
        // interview the teacher shows 1 first and 2 later interviews in the golden summary.
        carl.m_Interviews.push_back(Interview('V', D(2007, 1, 6, 10, 0), c.ann, c.sue, 1, c.flyers, c.standard));
        carl.m_Interviews.push_back(Interview('P', D(2007, 1, 8, 9, 0), c.ann, c.sue, 0, c.flyers, c.standard));
        c.carl = Save(TABLE_PERSON, carl);
        CPerson dora('C');
        dora.m_sFirstName = "Dora";
        dora.m_sLastName = "Dancer";
        dora.m_Interviews.push_back(Interview('V', D(2007, 1, 9, 18, 0), c.ann, c.sue, 0, NO_CODE, NO_CODE));
        c.dora = Save(TABLE_PERSON, dora);
        CPerson guest('C');
        guest.m_sFirstName = "Gus";
        guest.m_sLastName = "Guest";
        // Status 'G' makes this person a guest: both the teacher and the supervisor show Guests 1.
        guest.m_cStatus = 'G';
        guest.m_nTeacher = c.ann;
        guest.m_nCode28 = c.sue;
        Save(TABLE_PERSON, guest);

        CPurchaseRecord privates;
        privates.m_nPerson = c.carl;
        privates.m_sDescription = "Ten privates";
        privates.m_dDate = D(2007, 1, 6, 11, 0);
        privates.m_dStartDate = D(2007, 1, 6);
        privates.m_nField12 = c.standard;
        privates.m_nField14 = c.ann;
        privates.m_nField16 = c.sue;
        // Ten units of 45 minutes give the file's 10 enrolled and 450 minutes; at 15-minute units
        // the summary shows 450 / 15 = 30.
        auto item = Item("Ten privates", 'N', 10, 480.0, c.privateType, 45);
        // Two tokens used inside the week give 2 used and 90 minutes, shown as 6 units; the third
        // falls after the week's last day and counts nowhere.
        item->m_Tokens.push_back(Token('U', D(2007, 1, 7, 10, 0), c.ann, NO_CODE, 'p', 45));
        item->m_Tokens.push_back(Token('U', D(2007, 1, 9, 10, 0), c.ann, NO_CODE, 'p', 45));
        item->m_Tokens.push_back(Token('S', D(2007, 1, 15, 10, 0), c.ann, NO_CODE, 'p', 45));
        privates.m_Items.push_back(std::move(item));
        // The 'R' payment is the 100.00 of dance income; the 'F' payment is the 20.00 that shows
        // as the dance refund.
        privates.m_Payments.push_back(Scheduled('R', D(2007, 1, 6, 11, 0), 100.0));
        privates.m_Payments.push_back(Scheduled('F', D(2007, 1, 8, 12, 0), 20.0));
        Save(TABLE_PURCHASE, privates);

        CPurchaseRecord shoes;
        shoes.m_nPerson = c.dora;
        shoes.m_sDescription = "Dance shoes";
        shoes.m_dDate = D(2007, 1, 9, 18, 30);
        shoes.m_nField14 = c.ann;
        // Kind 0 with the merchandise category: counted in the merchandise section as 1 sale of
        // 60.00, not as dance units.
        shoes.m_Items.push_back(Item("Dance shoes", 0, 1, 60.0, c.shoes, 0));
        shoes.m_Payments.push_back(Scheduled('R', D(2007, 1, 9, 18, 30), 60.0));
        Save(TABLE_PURCHASE, shoes);

        CPurchaseRecord cancelled;
        cancelled.m_nPerson = c.carl;
        // Dated before the week but cancelled: its 4 group classes of 60 minutes show as 4
        // cancelled and 240 minutes, 16 units at 15, and its 200.00 as the value cancelled.
        cancelled.m_nStatus = CPurchaseRecord::STATUS_CANCELLED;
        cancelled.m_sDescription = "Group block";
        cancelled.m_dDate = D(2007, 1, 2, 12, 0);
        cancelled.m_nField12 = c.standard;
        cancelled.m_nField14 = c.ann;
        cancelled.m_nField16 = c.sue;
        cancelled.m_Items.push_back(Item("Four group classes", 'N', 4, 200.0, c.groupType, 60));
        Save(TABLE_PURCHASE, cancelled);

        // Payments outside any sale: 30.50 is Other income, 12.00 of type 'q' an Other refund, and
        // 50.00 of type 'P' against flyers is the amount spent on that source.
        AddPayment('R', D(2007, 1, 8, 14, 0), 30.5, c.carl, c.ann, NO_CODE);
        AddPayment('q', D(2007, 1, 9, 15, 0), 12.0, c.dora, c.ann, NO_CODE);
        AddPayment('P', D(2007, 1, 7, 9, 0), 50.0, NO_CODE, NO_CODE, c.flyers);

        CPriceListItem salsa;
        salsa.m_cKind = 's';
        salsa.m_sName = "Group salsa";
        salsa.m_nTeacher = c.ann;
        salsa.m_nBasicType = c.groupType;
        salsa.m_nDuration = 60;
        // Both class dates lie after the fixed clock, so the class adds no taught units to anyone.
        salsa.m_Dates = {D(2007, 1, 10, 19, 0), D(2007, 1, 20, 19, 0)};
        Save(TABLE_PRICELIST, salsa);
    }

    // The report dates dialog: the week it offers, taken as it is (or cancelled).
    void AnswerDates(bool ok = true)
    {
        // Pushed before the command runs, since the command opens the dates dialog itself; the
        // title check makes any other dialog fail the test.
        ui::test::GetHooks().dialogScripts.push_back([ok](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Report dates");
            ui::test::Click(d, ok ? 1000 : ui::IDCANCEL);
        });
    }
    std::vector<std::string> Lines(size_t frame = 0) const { return capture_.Lines(frame); }
    std::vector<std::string> Boxes() const { return ui::test::GetHooks().messageBoxTexts; }
    std::string WorkFile(const std::string& name) const { return work_ + "/" + name; }
    // Runs the summary command on the fixture week.
    void WriteSummary()
    {
        AnswerDates();
        // With 1 the command writes the file and opens the summary frame; MailWeek passes 0 to
        // mail the file without a frame.
        CReports(db_.get()).WriteWeeklyReportFile(1);
    }

    stWeeklyCodes codes_;
    stPrinterDef printer_;
    CReportFrameCapture capture_;
    // A reference into capture_, so it must stay declared after capture_, which is built first in
    // member order.
    std::vector<CFrameWndReport*>& frames_ = capture_.frames;
    std::string previous_;
    std::string work_;
};

// The fixture week's file as the program writes it.
const std::vector<std::string> kGoldenFile = {
    "My Studio",
    "A1",
    "Springfield, IL",
    "01/05/2007",
    "01/11/2007",  // the week's last day
    "1",
    "5",
    "1|1|100.000000",
    "2|0|0.000000",
    "3|1|60.000000",
    "-3|0|0.000000",
    "-2|1|30.500000",
    "5",
    "1|1|20.000000",
    "2|0|0.000000",
    "3|0|0.000000",
    "-3|0|0.000000",
    "-2|1|12.000000",
    "2",
    "4|1|1|1|50.000000",
    "-2|0|0|2|0.000000",  // the students added; the two teachers added are none
    "2",
    "5|1|1|480.000000|0.000000",
    "-2|1|1|60.000000|0.000000",
    "2",
    "5|0|1|200.000000|20.000000",
    "-2|0|0|0.000000|0.000000",
    "1",
    "3|1|60.000000",  // the shoes sold in the week
    "1",
    "3|0|0.000000",
    "2",
    "1|10|450|2|90|0|0",
    "2|0|0|0|0|4|240",
    "PERSON_SUMMARY|2|My Studio",
    "1|0|0|0.000000|0|0.000000|0|0|0.000000|0|0.000000|0|0.000000|0|0.000000|0|0.000000|0|0.000000|0|0.000000|0|0.000000|0|Boss, Sue",
    "2",
    "1|0|0|0|0|0|0",
    "2|0|0|0|0|0|0",
    // The 20.00 paid back is a refund (with the 12.00 refunded outside a sale), no cancellation.
    "2|1|0|0.000000|0|0.000000|2|0|0.000000|0|0.000000|2|680.000000|1|200.000000|1|60.000000|0|0.000000|1|30.500000|2|32.000000|1|Teach, Ann",
    "2",
    "1|10|450|2|90|0|0",
    "2|0|0|0|0|0|0",  // the salsa class of Wednesday is still to come
    "PERSON_SUMMARY|1|My Studio",
    "1|1|0|0.000000|0|0.000000|2|0|0.000000|0|0.000000|2|680.000000|1|200.000000|0|0.000000|0|0.000000|0|0.000000|1|20.000000|1|Boss, Sue",
    "2",
    "1|10|450|0|0|0|0",
    "2|0|0|0|0|0|0",
};

// Its weekly summary: "slot kind text".
const std::vector<std::string> kGoldenSummary = {
    "31 H Summary report My Studio",
    "30 - ",
    "30 - Code: A1\tLocation: Springfield, IL",
    "30 - Week: 1\tStart: 01/05/2007\tEnd: 01/11/2007",
    "30 _ ",
    "31 _ Section 2 - Weekly transaction summary",
    "30 _ ",
    "30 _ Category\tIncome\tRefunds",
    "30 _ Dance items\t  100.00\t   20.00",
    "30 _ Merchandise\t   60.00\t    0.00",
    "30 _ Other\t   30.50\t   12.00",
    "30 _ ",
    "31 _ Section 3 - Sources of new contacts",
    "30 _ ",
    "30 _ Category\tFirst calls\tFirst visits\tNew students\tAmount spent",
    "30 _ Flyers\t1\t1\t1\t50.00",
    "30 _ Other\t0\t0\t2\t0.00",
    "30 _ ",
    "31 _ Section 4 - Enrollment activity",
    "30 _ ",
    "30 _ Type\tNumber of\tNumber of\tValue of\tNumber cancelled\tValue cancelled\tActual",
    "30 _   \tinterviews\tcontracts\tcontracts\tor converted\tor converted\trefunds",
    "30 _ Standard\t1\t1\t480.00\t1\t200.00\t20.00",
    "30 _ Other\t1\t1\t60.00\t0\t0.00\t0.00",
    "30 _ ",
    "31 _ Section 5 - Weekly merchandise sale summary",
    "30 _ ",
    "30 _ Category\tNumber\tIncome\tNumber\tRefunds",
    "30 _ Shoes\t1\t60.00\t0\t0.00",
    "30 _ ",
    "31 _ Section 6 - Weekly activity summary",
    "30 _ ",
    "30 _ Category\tEnrolled\tEnrolled\tUsed\tUsed\tCancelled\tCancelled",
    "30 _         \tNumber\tUnits\tNumber\tUnits\tNumber\tUnits",
    "30 _ Private lesson\t10\t30\t2\t6\t0\t0",
    "30 _ Group class\t0\t0\t0\t0\t4\t16",
    "30 _ ",
    "31 _ Section 7 - Weekly teacher activity summary",
    "30 _ ",
    "30 _ Sue Boss\tNumber\tNumber of sales\tTotal value\tCancel/refunds\tCancel/refund value",
    "30 _ First interviews\t0\t0\t0.00\t0\t0.00",
    "30 _ Later interviews\t0\t0\t0.00\t0\t0.00",
    "30 _ Total dance sales\t----\t0\t0.00\t0\t0.00",
    "30 _ Merchandise sales\t----\t0\t0.00\t0\t0.00",
    "30 _ Other sales\t----\t0\t0.00\t0\t0.00",
    "30 _ Guests\t0",
    "30 _ Category\tEnrolled (units)\tTaught (Units)\tCancelled (Units)",
    "30 _ private lesson\t0 (0)\t0 (0)\t0 (0)",
    "30 _ group class\t0 (0)\t0 (0)\t0 (0)",
    "30 _ ",
    "30 _ Ann Teach\tNumber\tNumber of sales\tTotal value\tCancel/refunds\tCancel/refund value",
    "30 _ First interviews\t1\t0\t0.00\t0\t0.00",
    "30 _ Later interviews\t2\t0\t0.00\t0\t0.00",
    // The shoes are merchandise; the 20.00 refunded stands with the refunds.
    "30 _ Total dance sales\t----\t2\t680.00\t1\t200.00",
    "30 _ Merchandise sales\t----\t1\t60.00\t0\t0.00",
    "30 _ Other sales\t----\t1\t30.50\t2\t32.00",
    "30 _ Guests\t1",
    "30 _ Category\tEnrolled (units)\tTaught (Units)\tCancelled (Units)",
    "30 _ private lesson\t10 (30)\t2 (6)\t0 (0)",
    "30 _ group class\t0 (0)\t0 (0)\t0 (0)",
    "30 _ ",
    "30 _ ",
    "31 _ Section 8 - Weekly supervisor activity summary",
    "30 _ ",
    "30 _ Sue Boss\tNumber\tNumber of sales\tTotal value\tCancel/refunds\tCancel/refund value",
    "30 _ First interviews\t1\t0\t0.00\t0\t0.00",
    "30 _ Later interviews\t2\t0\t0.00\t0\t0.00",
    "30 _ Total dance sales\t----\t2\t680.00\t1\t200.00",
    "30 _ Merchandise sales\t----\t0\t0.00\t0\t0.00",
    "30 _ Other sales\t----\t0\t0.00\t1\t20.00",
    "30 _ Guests\t1",
    "30 _ Category\tEnrolled (units)\tTaught (Units)\tCancelled (Units)",
    "30 _ private lesson\t10 (30)\t0 (0)\t0 (0)",
    "30 _ group class\t0 (0)\t0 (0)\t0 (0)",
    "30 _ ",
};

// Restores the process locale when the test ends.
struct LocaleGuard {
    // The text is copied into a string because the pointer setlocale returns can be overwritten by
    // the next setlocale call.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // Runs on scope exit, so the locale comes back even when an assertion ends the test early.
    ~LocaleGuard() { std::setlocale(LC_ALL, saved.c_str()); }
};

// Through the command, the fixture week gives the golden file and summary; under a locale with a
// decimal comma the bytes stay the same.
TEST_F(WeeklyReport, WritesTheGoldenFileAndSummaryInAnyLocale)
{
    LocaleGuard guard;
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Locales the system lacks are skipped; on a machine without the German one only "C" runs.
        if (!std::setlocale(LC_ALL, locale)) continue;
        // Removed first so the previous locale's file cannot pass the byte check.
        std::filesystem::remove(WorkFile(kFileName));
        WriteSummary();
        // Identical bytes under a decimal comma show that money fields are written with a point
        // whatever the locale.
        EXPECT_EQ(dqtest::ReadBytes(WorkFile(kFileName)), CrLf(kGoldenFile));
        ASSERT_EQ(frames_.size(), 1u);
        // The summary frame raises the displayed-view flag; CloseFrames at the loop's end lets the
        // next run open its own frame.
        EXPECT_EQ(ReportViewDisplayed, 1);
        EXPECT_EQ(Lines(), kGoldenSummary);
        EXPECT_TRUE(Boxes().empty());
        CloseFrames();
    }
}

// The summary printed from its frame to "PDF file", read back as text.
TEST_F(WeeklyReport, SummaryPrintsToAPdfFile)
{
    // Skipped when pdftotext cannot be found through the shell.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP();
    printer_.sDevice = ui::PrinterDC::kPdfPrinter;
    printer_.nCopies = 1;
    WriteSummary();
    ASSERT_EQ(frames_.size(), 1u);
    const std::string pdf = WorkFile("summary.pdf");
    // File dialogs are scripted: the save dialog answers with the PDF path, and the queued script
    // presses OK on the print dialog.
    ui::test::GetHooks().scriptFileDialogs = true;
    ui::test::GetHooks().fileDialogAnswers = {pdf};
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    frames_[0]->SendCommand(CFrameReportView::kCmdPrint);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + WorkFile("summary.txt") + "'").c_str()), 0);
    const std::string text = dqtest::ReadBytes(WorkFile("summary.txt"));
    // Each section head and the teacher's 680.00 sales total must appear in the extracted text.
    for (const char* part :
         {"Summary report My Studio", "Section 2 - Weekly transaction summary", "Section 3 - Sources of new contacts",
          "Section 4 - Enrollment activity", "Section 5 - Weekly merchandise sale summary",
          "Section 6 - Weekly activity summary", "Section 7 - Weekly teacher activity summary",
          "Section 8 - Weekly supervisor activity summary", "680.00"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(WeeklyReport, FileNamesAndRerun)
{
    // The file name takes its date from this day.
    const DATE friday = MakeDate(2007, 1, 5, 0, 0);
    const struct {
        const char* code;
        const char* name;
        const char* file;
    } cases[] = {
        {"A1", "My Studio", "01-05-2007_A1[My_Studio].rpt"},
        {"B/2", "Rock\\Roll  Studio", "01-05-2007_B-2[Rock-Roll__Studio].rpt"},
        {"", "", "01-05-2007_[].rpt"},
    };
    // Slash and backslash become '-', each blank '_' so two blanks give two underscores, and an
    // empty code and name still leave "_[]".
    for (const auto& c : cases) EXPECT_EQ(CReports::WeeklyReportFileName(friday, c.code, c.name), c.file) << c.name;

    // A second run of the same week writes over the first file.
    WriteSummary();
    CloseFrames();
    // Changing only the city tells the second write from the first.
    db_->GetStudioStrings().sCity = "Shelbyville";
    WriteSummary();
    const std::string bytes = dqtest::ReadBytes(WorkFile(kFileName));
    EXPECT_EQ(bytes.substr(0, bytes.find("01/05")), "My Studio\r\nA1\r\nShelbyville, IL\r\n");
    // Exactly one file in the folder: the rerun wrote over the same name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_), std::filesystem::directory_iterator()), 1);
}

// Line ends in the studio's texts become blanks in the file, which keeps its layout.
TEST_F(WeeklyReport, LineEndsInTextsKeepTheLayout)
{
    // CR and LF each become a blank, so the name takes two blanks in the file and two underscores
    // in the file name.
    SetStudio("My\r\nStudio", "A1");
    WriteSummary();
    const std::string file = WorkFile("01-05-2007_A1[My__Studio].rpt");
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string bytes = dqtest::ReadBytes(file);
    EXPECT_EQ(bytes.substr(0, bytes.find("Springfield")), "My  Studio\r\nA1\r\n");
    EXPECT_NE(bytes.find("PERSON_SUMMARY|2|My  Studio\r\n"), std::string::npos);
    ASSERT_EQ(frames_.size(), 1u);
    EXPECT_EQ(Lines()[0], "31 H Summary report My  Studio");
}

// A file of the layout with the given section 6 records and no persons.
std::string HandMadeFile(const std::vector<std::string>& activities)
{
    // Header of name, code, location, start, end and week number, then seven zero counts for the
    // sections before the activities: income, refunds, sources, two enrollment and two merchandise
    // sections, in the golden file's order.
    std::vector<std::string> lines = {"Hand Made", "H1", "Town, ST", "01/05/2007", "01/12/2007", "1",
                                      "0", "0", "0", "0", "0", "0", "0"};
    lines.push_back(std::to_string(activities.size()));
    lines.insert(lines.end(), activities.begin(), activities.end());
    // Two person sections, the teachers' then the supervisors' as in the golden file, each holding
    // nobody.
    lines.push_back("PERSON_SUMMARY|0|Hand Made");
    lines.push_back("PERSON_SUMMARY|0|Hand Made");
    return CrLf(lines);
}

TEST_F(WeeklyReport, EmptySectionsPrintTheirHeads)
{
    dqtest::WriteBytes(WorkFile("empty.rpt"), HandMadeFile({}));
    // Reads a file directly, with no dates dialog and no file written.
    CReports(db_.get()).WeeklySummaryReport(WorkFile("empty.rpt"));
    ASSERT_EQ(frames_.size(), 1u);
    // Dance items and Merchandise print zeros even with no rows, while Other prints empty columns;
    // every other section keeps its head and table header.
    const std::vector<std::string> expected = {
        "31 H Summary report Hand Made",
        "30 - ",
        "30 - Code: H1\tLocation: Town, ST",
        "30 - Week: 1\tStart: 01/05/2007\tEnd: 01/12/2007",
        "30 _ ",
        "31 _ Section 2 - Weekly transaction summary",
        "30 _ ",
        "30 _ Category\tIncome\tRefunds",
        "30 _ Dance items\t    0.00\t    0.00",
        "30 _ Merchandise\t    0.00\t    0.00",
        "30 _ Other\t\t",
        "30 _ ",
        "31 _ Section 3 - Sources of new contacts",
        "30 _ ",
        "30 _ Category\tFirst calls\tFirst visits\tNew students\tAmount spent",
        "30 _ ",
        "31 _ Section 4 - Enrollment activity",
        "30 _ ",
        "30 _ Type\tNumber of\tNumber of\tValue of\tNumber cancelled\tValue cancelled\tActual",
        "30 _   \tinterviews\tcontracts\tcontracts\tor converted\tor converted\trefunds",
        "30 _ ",
        "31 _ Section 5 - Weekly merchandise sale summary",
        "30 _ ",
        "30 _ Category\tNumber\tIncome\tNumber\tRefunds",
        "30 _ ",
        "31 _ Section 6 - Weekly activity summary",
        "30 _ ",
        "30 _ Category\tEnrolled\tEnrolled\tUsed\tUsed\tCancelled\tCancelled",
        "30 _         \tNumber\tUnits\tNumber\tUnits\tNumber\tUnits",
        "30 _ ",
        "31 _ Section 7 - Weekly teacher activity summary",
        "30 _ ",
        "30 _ ",
        "31 _ Section 8 - Weekly supervisor activity summary",
        "30 _ ",
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(WeeklyReport, MinutesShowInActivityUnits)
{
    // One row of 1 enrolled, used and cancelled, each 90 minutes, under the private lesson code so
    // it prints as "Private lesson".
    const std::string row = Format("%u|1|90|1|90|1|90", codes_.privateType);
    dqtest::WriteBytes(WorkFile("units.rpt"), HandMadeFile({row}));
    const struct {
        int32_t unit;
        const char* shown;
    } cases[] = {{45, "2"}, {15, "6"}, {59, "1"}, {60, "90"}, {0, "90"}};
    for (const auto& c : cases) {
        // The unit is read again on each report, so changing the parameter between runs is enough.
        db_->m_Parameters.SetInt(param::kActivityUnitMinutes, c.unit);
        CReports(db_.get()).WeeklySummaryReport(WorkFile("units.rpt"));
        ASSERT_EQ(frames_.size(), 1u) << c.unit;
        const std::string expected =
            Format("30 _ Private lesson\t1\t%s\t1\t%s\t1\t%s", c.shown, c.shown, c.shown);
        const std::vector<std::string> lines = Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << c.unit;
        CloseFrames();
    }
}

// A file the summary cannot follow opens no window and says so.
TEST_F(WeeklyReport, SummaryRefusesDamagedFilesBeforeAnyWindow)
{
    const std::string good = HandMadeFile({});
    const struct {
        const char* name;
        std::string bytes;  // "" with exists false: no file
        bool exists;
    } cases[] = {
        {"missing", "", false},
        {"short header", CrLf({"Studio", "S1", "Town"}), true},
        {"income and refunds do not pair",
         CrLf({"S", "S1", "T", "01/05/2007", "01/12/2007", "1", "1", "1|1|1.0", "0"}) + good.substr(good.find("0\r\n")),
         true},
        {"short record in section 3",
         CrLf({"S", "S1", "T", "01/05/2007", "01/12/2007", "1", "0", "0", "1", "4|1|1"}), true},
        {"count that is not a number", CrLf({"S", "S1", "T", "01/05/2007", "01/12/2007", "1", "many"}), true},
        {"no supervisor section", good.substr(0, good.rfind("PERSON_SUMMARY")), true},
    };
    // Each case starts from no file, queues one OK for the box, and expects no frame and exactly
    // one new box naming the full path.
    for (const auto& c : cases) {
        const std::string path = WorkFile("bad.rpt");
        std::filesystem::remove(path);
        if (c.exists) dqtest::WriteBytes(path, c.bytes);
        const size_t boxes = Boxes().size();
        dqtest::QueueAnswers({ui::IDOK});
        CReports(db_.get()).WeeklySummaryReport(path);
        EXPECT_TRUE(frames_.empty()) << c.name;
        ASSERT_EQ(Boxes().size(), boxes + 1) << c.name;
        EXPECT_EQ(Boxes().back(), Format("File %s could not be read as a weekly report file.", path.c_str())) << c.name;
    }
}

TEST(WeeklyReportReader, PersonSections)
{
    // Twenty-four fields precede the name, which starts after the twenty-fourth bar; the checks
    // below pick several fields by their distinct values.
    const std::string person =
        "7|1|2|3.500000|4|5.250000|6|7|8.000000|9|10.000000|11|12.500000|13|14.000000|15|16.000000|17|18.000000|19|20."
        "000000|21|22.000000|23|";
    // A name this long with a bar inside shows that the name is taken whole to the line end, bars
    // included.
    const std::string longName(2000, 'x');
    const struct {
        const char* name;
        std::string text;
        bool ok;
        size_t persons;
        std::string lastName;
    } cases[] = {
        {"CR LF", CrLf({"PERSON_SUMMARY|1|Studio", person + "Last, First", "1", "1|2|3|4|5|6|7|stActivityHourTotal"}),
         true, 1, "Last, First"},
        {"LF only", "PERSON_SUMMARY|1|Studio\n" + person + "Last, First\n0\n", true, 1, "Last, First"},
        {"no line end at the end", "PERSON_SUMMARY|1|Studio\n" + person + "A\n0", true, 1, "A"},
        {"text and empty lines before the head", CrLf({"Studio", "", "1|2|3", "PERSON_SUMMARY|1|Studio", person + "B", "0"}),
         true, 1, "B"},
        {"0 persons", CrLf({"PERSON_SUMMARY|0|Studio"}), true, 0, ""},
        {"no head", CrLf({"Studio", "1", "1|2|3"}), false, 0, ""},
        {"head without a count", CrLf({"PERSON_SUMMARY"}), false, 0, ""},
        {"short person line", CrLf({"PERSON_SUMMARY|1|Studio", "7|1|2|3.5", "0"}), false, 0, ""},
        {"persons promised past the end", CrLf({"PERSON_SUMMARY|2|Studio", person + "C", "0"}), false, 0, ""},
        {"a huge person count", CrLf({"PERSON_SUMMARY|2147483647|Studio"}), false, 0, ""},
        {"count past 2^31", CrLf({"PERSON_SUMMARY|4294967295|Studio"}), false, 0, ""},
        {"activity lines promised past the end", CrLf({"PERSON_SUMMARY|1|Studio", person + "D", "3", "1|2|3|4|5|6|7"}),
         false, 0, ""},
        {"empty line for a count", CrLf({"PERSON_SUMMARY|1|Studio", person + "E", ""}), false, 0, ""},
        {"short activity line", CrLf({"PERSON_SUMMARY|1|Studio", person + "F", "1", "1|2|3"}), false, 0, ""},
        {"2,000-character name with a bar", CrLf({"PERSON_SUMMARY|1|Studio", person + longName + "|y", "0"}), true, 1,
         longName + "|y"},
    };
    for (const auto& c : cases) {
        // A fresh reader each case, so no text is left over from the one before.
        CWeeklyReportReader reader;
        reader.SetText(c.text);
        std::string studio;
        std::vector<stTeacherActivityData> persons;
        const bool ok = CReports::ReadWeeklyReportData(studio, reader, persons);
        EXPECT_EQ(ok, c.ok) << c.name;
        // Refused cases are checked only for the refusal.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(studio, "Studio") << c.name;
        ASSERT_EQ(persons.size(), c.persons) << c.name;
        if (persons.empty()) continue;
        const stTeacherActivityData& r = persons.back();
        EXPECT_EQ(r.sName, c.lastName) << c.name;
        EXPECT_EQ(r.nPerson, 7);
        EXPECT_EQ(r.nFirstInterviews, 1u);
        EXPECT_DOUBLE_EQ(r.dFirstCancellationsValue, 5.25);
        EXPECT_DOUBLE_EQ(r.dTotalSalesValue, 12.5);
        EXPECT_DOUBLE_EQ(r.dMoney[0], 15.0);
        EXPECT_DOUBLE_EQ(r.dMoney[3], 18.0);
        EXPECT_EQ(r.nGuests, 23u);
    }
}

TEST(WeeklyReportReader, FieldsAndCounts)
{
    // Up to 0xFFFFFFFE reads as unsigned; "-2" wraps so that cast back to signed it is -2, which
    // is how the file's codes -2 and -3 come back; "" gives 0 and digits stop at the first
    // non-digit.
    EXPECT_EQ(CWeeklyReportReader::ToUInt("4294967294"), 0xFFFFFFFEu);
    EXPECT_EQ(static_cast<int32_t>(CWeeklyReportReader::ToUInt("-2")), -2);
    EXPECT_EQ(CWeeklyReportReader::ToUInt(""), 0u);
    EXPECT_EQ(CWeeklyReportReader::ToUInt("12abc"), 12u);
    LocaleGuard guard;
    // Only where the German locale exists: ToMoney still reads a decimal point under a decimal
    // comma.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_DOUBLE_EQ(CWeeklyReportReader::ToMoney("30.500000"), 30.5);
    }
    EXPECT_DOUBLE_EQ(CWeeklyReportReader::ToMoney("x"), 0.0);
    uint32_t count = 0;
    const struct {
        const char* text;
        bool ok;
        uint32_t count;
    } cases[] = {{"0", true, 0}, {"12", true, 12}, {" 3 ", true, 3}, {"2147483647", true, 2147483647u},
                 {"2147483648", false, 0}, {"", false, 0}, {"-1", false, 0}, {"1|2", false, 0}, {"x", false, 0}};
    // ParseCount takes a plain non-negative number up to 2147483647, blanks around it allowed;
    // 2147483648, empty, negative, a bar-separated record or letters are refused, and count is
    // checked only on success.
    for (const auto& c : cases) {
        EXPECT_EQ(CWeeklyReportReader::ParseCount(c.text, count), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(count, c.count) << c.text;
        }
    }
}

// The pick list of the composite report: every entry chosen, none, or cancelled.
// With `names`, the entries offered are checked first.
void PickReports(char how, const std::vector<std::string>& names = {})
{
    // 'A' selects every entry through SetSel(-1, true) and presses OK, 'N' presses OK with nothing
    // selected, 'C' cancels.
    ui::test::GetHooks().dialogScripts.push_back([how, names](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Select one or more reports");
        auto& menu = static_cast<CDialogMenu&>(d);
        ASSERT_NE(menu.GetShownList(), nullptr);
        if (!names.empty()) {
            std::vector<std::string> shown;
            // Entries are read in list order, so names must be given in the order the list shows
            // them.
            for (int i = 0; i < menu.GetShownList()->GetCount(); ++i) shown.push_back(menu.GetShownList()->GetText(i));
            EXPECT_EQ(shown, names);
        }
        if (how == 'A') menu.GetShownList()->SetSel(-1, true);
        ui::test::Click(d, how == 'C' ? ui::IDCANCEL : ui::IDOK);
    });
}

// Three studios' files written by the program and a damaged one, all chosen: the damaged one is
// named and left out. Each studio by its own sections, as worked by hand from the file: sales
// 480.00 of privates + 60.00 of shoes (the shoes are a purchase written that week: section 5
// details them, it adds nothing), as All purchases counts the week; 200.00 of a contract
// cancelled, 190.50 received, 32.00 refunded, 90 minutes used (6 units of 15); then the three
// added up. Each teacher by what is credited to the teacher.
TEST_F(WeeklyReport, CompositeMergesStudiosAndLeavesOutADamagedFile)
{
    // Three writes of the same week under different studios give three files; frames close between
    // runs so the view guard lets the next write show.
    WriteSummary();
    CloseFrames();
    SetStudio("Second Place", "B2");
    WriteSummary();
    CloseFrames();
    SetStudio("Third Hall", "C3");
    WriteSummary();
    CloseFrames();
    // Only a person head and a short line, so reading it fails.
    dqtest::WriteBytes(WorkFile("bad.rpt"), CrLf({"PERSON_SUMMARY|1|Nowhere", "1|2|3"}));
    const std::vector<std::string> names = {"01-05-2007_A1[My_Studio].rpt", "01-05-2007_B2[Second_Place].rpt",
                                            "01-05-2007_C3[Third_Hall].rpt", "bad.rpt"};
    PickReports('A', names);
    // One OK for the box that names the damaged file.
    dqtest::QueueAnswers({ui::IDOK});
    CReports(db_.get()).CompositeReport();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"File bad.rpt could not be read as a weekly report file; it was left out."});
    ASSERT_EQ(frames_.size(), 1u);
    const std::vector<std::string> expected = {
        "30 _ ",
        "31 _ Composite data report",
        "30 _ ",
        "30 _ Studio name\tSales\tCancelled\tMoney received\tRefunds\tUnits used\tInterviews\tGuests",
        "30 _ My Studio\t540.00\t200.00\t190.50\t32.00\t6\t3\t1",
        "30 _ Second Place\t540.00\t200.00\t190.50\t32.00\t6\t3\t1",
        "30 _ Third Hall\t540.00\t200.00\t190.50\t32.00\t6\t3\t1",
        "30 _ Total\t1620.00\t600.00\t571.50\t96.00\t18\t9\t3",
        "30 _ ",
        "30 _ Person name\tSales credited\tUnits taught\tInterviews\tGuests\tCancelled",
        "30 _ Boss, Sue\t0.00\t0\t0\t0\t0.00",
        "30 _ Teach, Ann\t680.00\t6\t3\t1\t200.00",
        "30 _ Boss, Sue\t0.00\t0\t0\t0\t0.00",
        "30 _ Teach, Ann\t680.00\t6\t3\t1\t200.00",
        "30 _ Boss, Sue\t0.00\t0\t0\t0\t0.00",
        "30 _ Teach, Ann\t680.00\t6\t3\t1\t200.00",
    };
    // Totals are three times each studio: 3 × 540.00 = 1620.00, 3 × 190.50 = 571.50, 3 × 6 = 18
    // units; persons are listed per file, one row each, not merged by name.
    EXPECT_EQ(Lines(), expected);
    CloseFrames();
    // All purchases of the same week: the same sales.
    std::vector<stCodeTotal> sold, refunded;
    // The same 540.00 taken from the database directly, summed over every category for the report
    // week.
    db_->PrepareCategoryTotals(1, sold);
    db_->PrepareCategoryTotals(1, refunded);
    db_->SumSalesByCategory(1, D(2007, 1, 5), D(2007, 1, 12), sold, &refunded);
    double allPurchases = 0.0;
    for (const stCodeTotal& t : sold) allPurchases += t.dAmount;
    EXPECT_EQ(Format("%.2f", allPurchases), "540.00");

    // Without a database open: the default formats, and the default unit of 10 minutes.
    PickReports('A');
    dqtest::QueueAnswers({ui::IDOK});
    CReports(nullptr).CompositeReport();
    ASSERT_EQ(frames_.size(), 1u);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[1], "31 _ Composite data report");
    // Without a database the unit is 10 minutes: 90 / 10 = 9 units.
    EXPECT_EQ(lines[4], "30 _ My Studio\t540.00\t200.00\t190.50\t32.00\t9\t3\t1");
}

// A week with a conversion: Dora's 150.00 group block of Monday converted on Wednesday into a
// new 150.00 contract. The contract is sold once: the merged Sales are All purchases of the week
// (540.00 of the fixture + 150.00), worked by hand; the conversion is no cancellation.
TEST_F(WeeklyReport, AMergedWeekWithAConversionSellsTheContractOnce)
{
    CPurchaseRecord block;
    block.m_nPerson = codes_.dora;
    block.m_sDescription = "Group block";
    block.m_dDate = D(2007, 1, 8, 12, 0);
    block.m_nField12 = codes_.standard;
    block.m_Items.push_back(Item("Three group classes", 'N', 3, 150.0, codes_.groupType, 60));
    const uint32_t old = Save(TABLE_PURCHASE, block);
    CPurchaseRecord into;
    into.CopyFrom(block);
    // The copy is saved with NO_CODE and gets its own code, returned as converted.
    into.m_nCode = NO_CODE;
    into.m_dDate = D(2007, 1, 10, 12, 0);
    const uint32_t converted = Save(TABLE_PURCHASE, into);
    // The original is saved again under its own code, its status set to the new purchase's code
    // and its second stamp to that day; this is what makes it a conversion here.
    block.m_nCode = old;
    block.m_nStatus = static_cast<int32_t>(converted);
    block.m_dStamp2Date = D(2007, 1, 10, 12, 0);
    ASSERT_NE(db_->SaveItem(TABLE_PURCHASE, &block, nullptr), LOC_NONE);
    // Reopen is followed by the same studio strings and parameters SetUp gives.
    Reopen();
    SetStudio("My Studio", "A1");
    db_->m_Parameters.SetInt(param::kStartDayOfWeek, 6);
    db_->m_Parameters.SetInt(param::kActivityUnitMinutes, 15);

    std::vector<stCodeTotal> sold, refunded;
    db_->PrepareCategoryTotals(1, sold);
    db_->PrepareCategoryTotals(1, refunded);
    db_->SumSalesByCategory(1, D(2007, 1, 5), D(2007, 1, 12), sold, &refunded);
    double allPurchases = 0.0;
    for (const stCodeTotal& t : sold) allPurchases += t.dAmount;
    // 540.00 of the fixture + 150.00 = 690.00: the converted block and its replacement count once
    // between them.
    EXPECT_EQ(Format("%.2f", allPurchases), "690.00");

    WriteSummary();
    CloseFrames();
    std::vector<stSummaryItem> studios, persons;
    // Merges straight from the written file, with no pick list or box.
    ASSERT_TRUE(CReports(db_.get()).MergeWeeklyReportFile(WorkFile(kFileName), studios, persons));
    ASSERT_EQ(studios.size(), 1u);
    EXPECT_EQ(Format("%.2f", studios[0].dSales), "690.00") << "as All purchases";
    EXPECT_EQ(Format("%.2f", studios[0].dCancelled), "200.00") << "the cancelled group block only";
}

TEST_F(WeeklyReport, CompositeWithoutFilesOrChoice)
{
    dqtest::QueueAnswers({ui::IDOK, ui::IDOK, ui::IDOK});
    CReports(db_.get()).CompositeReport();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No files matching *.rpt were found."});
    dqtest::WriteBytes(WorkFile(kFileName), CrLf(kGoldenFile));
    for (char how : {'C', 'N'}) {
        PickReports(how);
        CReports(db_.get()).CompositeReport();
        EXPECT_EQ(Boxes().back(), "None selected") << how;
    }
    EXPECT_TRUE(frames_.empty());
}

// The merge takes a file whose person section holds nobody as a studio row of zeros.
TEST_F(WeeklyReport, MergeOfAFileWithoutPersons)
{
    dqtest::WriteBytes(WorkFile("empty.rpt"), HandMadeFile({}));
    std::vector<stSummaryItem> studios, persons;
    ASSERT_TRUE(CReports(db_.get()).MergeWeeklyReportFile(WorkFile("empty.rpt"), studios, persons));
    ASSERT_EQ(studios.size(), 1u);
    EXPECT_EQ(studios[0].sName, "Hand Made");
    EXPECT_EQ(studios[0].dSales, 0.0);
    EXPECT_EQ(studios[0].nUnits, 0u);
    EXPECT_TRUE(persons.empty());
    // A failed merge returns false and leaves studios as it was.
    EXPECT_FALSE(CReports(db_.get()).MergeWeeklyReportFile(WorkFile("missing.rpt"), studios, persons));
    EXPECT_EQ(studios.size(), 1u);
}

// The e-mail command hands the file to the mail program: fake xdg-email and sendmail record
// what they get.
class WeeklyReportMail : public WeeklyReport {
protected:
    void SetUp() override
    {
        WeeklyReport::SetUp();
        // The fake programs live under folder_ and record their arguments and input in files
        // there.
        mail_.Install(folder_);
    }
    void TearDown() override
    {
        mail_.Remove();
        WeeklyReport::TearDown();
    }
    bool Ran() const { return mail_.Ran(); }
    void MailWeek()
    {
        // One OK for the success box.
        dqtest::QueueAnswers({ui::IDOK});
        AnswerDates();
        // 0 mails the file and opens no frame.
        CReports(db_.get()).WriteWeeklyReportFile(0);
    }

    CFakeMailPrograms mail_;
};

const char* const kMailed = "The email operation succeeded. If you clicked 'Send' the message was put in out box.";

TEST_F(WeeklyReportMail, XdgEmailGetsSubjectBodyAddressAndTheFile)
{
    MailWeek();
    EXPECT_TRUE(frames_.empty());
    const std::string file = WorkFile(kFileName);
    EXPECT_EQ(dqtest::ReadBytes(file), CrLf(kGoldenFile));
    std::vector<std::string> args;
    std::istringstream in(dqtest::ReadBytes(folder_ + "/args"));
    // The fake records one argument per line.
    for (std::string line; std::getline(in, line);) args.push_back(line);
    const std::vector<std::string> expected = {"--utf8", "--subject", "Weekly report data for My Studio", "--body",
                                               "Attached is a weekly report data file for My Studio.", "--attach",
                                               file, "office@example.org"};
    EXPECT_EQ(args, expected);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kMailed});
}

TEST_F(WeeklyReportMail, SendmailGetsTheFileAsItsAttachment)
{
    // Sendmail is used instead of the default program; the MIME text it reads is recorded.
    host::SetMailProgram(mail_.Bin() + "/fakesendmail");
    MailWeek();
    const std::string mime = dqtest::ReadBytes(folder_ + "/input");
    EXPECT_NE(mime.find("office@example.org"), std::string::npos);
    EXPECT_NE(mime.find("Weekly report data for My Studio"), std::string::npos);
    // The attachment is the base64 of the exact file bytes.
    EXPECT_NE(mime.find(host::Base64Lines(CrLf(kGoldenFile))), std::string::npos);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kMailed});
}

TEST_F(WeeklyReportMail, NoAddressRunsNoMailProgram)
{
    db_->GetStudioStrings().sReportEmail.clear();
    // An empty address gives the box and runs no mail program.
    MailWeek();
    EXPECT_FALSE(Ran());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Email address not provided. Go to 'Studio data' in 'Setup' menu and "
                                                "supply email address."});
}

// The guard, a cancelled dates dialog and a failed write leave no file, window or mail; a failed
// rewrite keeps the earlier file.
TEST_F(WeeklyReportMail, NothingIsWrittenShownOrMailedOnRefusalOrFailure)
{
    const struct {
        const char* name;
        int show;
        std::function<void()> arrange;
        const char* box;  // null: none
    } cases[] = {
        {"report view open", 1, [] { ReportViewDisplayed = 1; },
         "You already have a report view displayed. Please exit it before doing another report."},
        {"dates cancelled", 1, [this] { AnswerDates(false); }, nullptr},
        {"dates cancelled, mail", 0, [this] { AnswerDates(false); }, nullptr},
        {"write fails", 1,
         [this] {
             AnswerDates();
             host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
         },
         "Cannot save report file"},
        {"flush fails, mail", 0,
         [this] {
             AnswerDates();
             host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Flush);
         },
         "Cannot save report file"},
        {"open fails", 0,
         [this] {
             AnswerDates();
             host::InjectFileError(host::FileError::AccessDenied, 1, host::FileOp::Open);
         },
         "Cannot save report file"},
    };
    for (const auto& c : cases) {
        ui::test::GetHooks().messageBoxTexts.clear();
        // An answer is queued only when a box is expected, so an extra box would find none
        // waiting.
        if (c.box) dqtest::QueueAnswers({ui::IDOK});
        c.arrange();
        // show 1 shows the summary, 0 mails; each failure must stop both paths.
        CReports(db_.get()).WriteWeeklyReportFile(c.show);
        // Errors and the view flag are reset after each case; the flag set by the first case would
        // otherwise refuse every later one.
        host::ClearInjectedFileErrors();
        ReportViewDisplayed = 0;
        EXPECT_FALSE(std::filesystem::exists(WorkFile(kFileName))) << c.name;
        // An empty folder: no temporary or partial file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_), std::filesystem::directory_iterator()), 0)
            << c.name;
        EXPECT_TRUE(frames_.empty()) << c.name;
        EXPECT_FALSE(Ran()) << c.name;
        EXPECT_EQ(Boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.name;
    }
    const std::string earlier = "earlier\r\n";
    dqtest::WriteBytes(WorkFile(kFileName), earlier);
    dqtest::QueueAnswers({ui::IDOK});
    AnswerDates();
    // One write fails while an earlier file of the same name exists.
    host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
    CReports(db_.get()).WriteWeeklyReportFile(1);
    // The earlier bytes remain, so a failed rewrite does not replace the file.
    EXPECT_EQ(dqtest::ReadBytes(WorkFile(kFileName)), earlier);
    EXPECT_EQ(Boxes().back(), "Cannot save report file");
    EXPECT_TRUE(frames_.empty());
}

}  // namespace
