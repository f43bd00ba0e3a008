// Every report and grid of the launcher's Reports menu, on a studio with data, printed to the
// print recorder: the first page starts with the report, no page is blank, and nothing is drawn
// past the page's edges.

#include "tests/reports/ActivityReportsFixture.h"

#include <functional>
#include <memory>

#include "platform/ui/PageModel.h"
#include "views/ActivityHourGrid.h"
#include "views/AdvertisingGrid.h"
#include "views/DailyBalanceGrid.h"
#include "views/EnrollmentGrid.h"
#include "views/FinanceGrid.h"
#include "views/GridFrame.h"
#include "views/ProgramStatisticsGrid.h"
#include "views/RoomGrid.h"
#include "views/ScheduleGrid.h"
#include "views/TeacherActivityGrid.h"
#include "views/TeacherGrid.h"

namespace {

// Each test gets a fixture that builds the studio, opens a visible main frame to parent the grids,
// and sends every print into model_ so the pages can be checked afterwards.
class ReportsPrint : public ActivityReports {
protected:
    // The base fixture's records are added first and BuildStudio's after them, so every report
    // below runs on both sets.
    void AddToStudio() override
    {
        ActivityReports::AddToStudio();
        BuildStudio();
    }
    void SetUp() override
    {
        ActivityReports::SetUp();
        main_ = std::make_unique<ui::FrameWindow>();
        // Every grid in the test takes this frame as its parent, so a failed CreateFrame stops the
        // test before any report runs.
        ASSERT_TRUE(main_->CreateFrame("main", {0, 0, 900, 700}));
        main_->ShowWindow(true);
        // This is set after the base SetUp and cleared first in TearDown, so the recorder is in
        // place only while model_ and main_ exist.
        ui::test::SetPrintRecorder(&model_);
    }
    void TearDown() override
    {
        ui::test::SetPrintRecorder(nullptr);
        main_.reset();
        ActivityReports::TearDown();
    }
    void ConfirmPrintSetup()
    {
        // Queues a script for the next dialog the test hooks run, and it presses OK. One script is
        // queued just before each print command, so the dialog that printing opens is answered and
        // the run does not wait.
        ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    }
    // What is wrong with the pages printed, "" when nothing.
    static std::string CheckPages(const ui::PageModel& model)
    {
        // An empty model has to fail here, because the page loop below would return "" when there
        // are no pages.
        if (model.pages.empty()) return "nothing printed";
        for (size_t p = 0; p < model.pages.size(); ++p) {
            const ui::RecordedPage& page = model.pages[p];
            bool words = false;
            for (const ui::RecordedText& t : page.texts) {
                // A text counts as content only when it holds a non-blank character and does not
                // start with "Page ". So a page whose texts are {"   ", "Page 2"} still counts as
                // blank.
                if (t.text.find_first_not_of(" ") != std::string::npos && t.text.rfind("Page ", 0) != 0) words = true;
                // The whole span from x to x+width is checked against the width, but only y is
                // checked against the height. For example, on a page 850 wide, a text at x 800
                // with width 60 ends at 860 and fails.
                if (t.x < 0 || t.x + t.width > page.width || t.y < 0 || t.y > page.height)
                    return Format("page %zu: \"%s\" at %d..%d of %d", p + 1, t.text.c_str(), t.x, t.x + t.width,
                                  page.width);
            }
            // This runs after all of the page's texts, so a text off the page is reported before a
            // blank page is.
            if (!words) return Format("page %zu of %zu holds no text", p + 1, model.pages.size());
        }
        return "";
    }

    std::unique_ptr<ui::FrameWindow> main_;
    // Cleared before each report in the test, so each check sees only that report's pages.
    ui::PageModel model_;
};

TEST_F(ReportsPrint, EveryReportAndGridPrintsWholeFromItsFirstPage)
{
    char here[4096];
    // The working directory is saved here and restored after the loop, so the reports run inside
    // folder_.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    printer_.nCopies = 1;
    ui::Window* parent = main_.get();
    CDatabase* db = db_.get();
    // This is assigned to CReports::s_fnTaxReportSetup for the tax report entry. It fills the
    // period 1 to 8 March 2026, sets nMode to 1 and returns true.
    const auto taxDates = [](CDatabase&, stTaxReportSetup& s) {
        s.dStart = D(2026, 3, 1);
        s.dEnd = D(2026, 3, 8);
        s.nMode = 1;
        return true;
    };
    // Each entry sets exactly one of text or grid, and the loop picks the path by whether text is
    // set.
    struct Report {
        const char* name;
        std::function<void()> text;             // a text report in a report frame
        std::function<CGridFrame*()> grid;      // or a grid window
        const char* firstPage = nullptr;        // a text the first page holds (the last column)
    };
    // Every lambda captures by reference, so parent, db and the fixture's members are read only
    // when the loop calls it.
    const Report reports[] = {
        {"daily teacher schedule", nullptr, [&] {
             auto* g = new CTeacherGrid(parent, db);
             // The daily teacher grid is sent command 30078 before it is printed.
             g->SendCommand(30078);
             // The cast gives every grid entry the same return type so it fits the grid field.
             return static_cast<CGridFrame*>(g);
         }},
        {"weekly studio schedule", nullptr, [&] { return static_cast<CGridFrame*>(new CScheduleGrid(parent, db, -1)); },
         "Sat 03/07/26"},
        {"weekly classes", nullptr, [&] { return static_cast<CGridFrame*>(new CScheduleGrid(parent, db, -2)); }},
        {"weekly rooms", nullptr, [&] { return static_cast<CGridFrame*>(new CRoomGrid(parent, db, 'M')); },
         "Sat 03/07/26"},
        {"daily rooms", nullptr, [&] { return static_cast<CGridFrame*>(new CRoomGrid(parent, db, 'D')); }},
        {"daily balance table", [&] {
             // The answer to the date dialog has to be queued before the report call that shows
             // the dialog. The same order holds for every PickAccount, Pick, AnswerDate and
             // AnswerDates below.
             AnswerDates(D(2026, 3, 1), D(2026, 3, 7));
             CReports(db).DailyBalanceTableReport();
         }, nullptr},
        {"daily balance grid", nullptr, [&] { return static_cast<CGridFrame*>(new CDailyBalanceGrid(parent, db)); }},
        {"all purchases", nullptr, [&] { return static_cast<CGridFrame*>(new CFinanceGrid(parent, db, 1)); }},
        {"merchandise purchases", nullptr, [&] { return static_cast<CGridFrame*>(new CFinanceGrid(parent, db, 5)); }},
        {"payments received", nullptr, [&] { return static_cast<CGridFrame*>(new CFinanceGrid(parent, db, 2)); }},
        {"summary of payments", nullptr, [&] { return static_cast<CGridFrame*>(new CFinanceGrid(parent, db, 3)); }},
        {"payments made", nullptr, [&] { return static_cast<CGridFrame*>(new CFinanceGrid(parent, db, 4)); }},
        {"balance due", [&] { CReports(db).BalanceDueReport(); }, nullptr},
        {"tax report", [&] {
             CReports::s_fnTaxReportSetup = taxDates;
             CReports(db).TaxReport();
         }, nullptr},
        {"account activity", [&] {
             PickAccount(money_.checking);
             CReports(db).AccountActivityReport();
         }, nullptr},
        {"lessons taught", [&] {
             AnswerDates(D(2026, 3, 1), D(2026, 3, 8));
             CReports(db).LessonsTaughtReport();
         }, nullptr},
        {"student most recent activity", [&] {
             AnswerDate(0.0);
             CReports(db).MostRecentActivityReport('C');
         }, nullptr},
        {"teacher most recent activity", [&] {
             AnswerDate(0.0);
             CReports(db).MostRecentActivityReport('E');
         }, nullptr},
        {"student count for activities", [&] { CReports(db).ActivityCountReport(); }, nullptr},
        {"roster", [&] {
             Pick(act_.salsa);
             CReports(db).PurchaserRosterReport();
         }, nullptr},
        {"breakdown by hour", nullptr, [&] { return static_cast<CGridFrame*>(new CActivityHourGrid(parent, db)); }},
        {"teacher performance", nullptr,
         [&] { return static_cast<CGridFrame*>(new CTeacherActivityGrid(parent, db, 'T')); }},
        {"supervisor performance", nullptr,
         [&] { return static_cast<CGridFrame*>(new CTeacherActivityGrid(parent, db, 'S')); }},
        {"enrollment", nullptr, [&] { return static_cast<CGridFrame*>(new CEnrollmentGrid(parent, db)); }},
        {"advertising", nullptr, [&] { return static_cast<CGridFrame*>(new CAdvertisingGrid(parent, db)); }},
        {"programs", nullptr, [&] { return static_cast<CGridFrame*>(new CProgramStatisticsGrid(parent, db, 'P')); }},
        {"departments", nullptr,
         [&] { return static_cast<CGridFrame*>(new CProgramStatisticsGrid(parent, db, 'D')); }},
        {"contract types", nullptr,
         [&] { return static_cast<CGridFrame*>(new CProgramStatisticsGrid(parent, db, 'C')); }},
        {"sale items", [&] {
             AnswerDates(D(2026, 3, 1), D(2026, 3, 8));
             CReports(db).SaleItemsReport();
         }, nullptr},
        {"all obligations", [&] { CReports(db).ObligationsReport('O'); }, nullptr},
        {"missed appointments", [&] { CReports(db).ObligationsReport('M'); }, nullptr},
        {"weekly summary", [&] {
             AnswerDates(D(2026, 3, 1), D(2026, 3, 7));
             CReports(db).WriteWeeklyReportFile(1);
         }, nullptr},
    };
    // SCOPED_TRACE names the entry in any failure, because all entries share the one test.
    for (const Report& r : reports) {
        SCOPED_TRACE(r.name);
        model_.Clear();
        if (r.text) {
            r.text();
            // A text report must leave exactly one frame. An ASSERT failing here ends the whole
            // test, not just this entry.
            ASSERT_EQ(frames_.size(), 1u);
            ConfirmPrintSetup();
            frames_[0]->SendCommand(CFrameReportView::kCmdPrint);
            // The frames are closed after printing, so the next text report's check for one frame
            // holds.
            CloseFrames();
        } else {
            // The grid is not deleted here. After command 30055, DeleteDestroyedWindows releases
            // destroyed windows before the next entry.
            CGridFrame* grid = r.grid();
            ConfirmPrintSetup();
            grid->SendCommand(grid_commands::kCmdPrint);
            grid->SendCommand(30055);
            ui::test::DeleteDestroyedWindows();
        }
        // An empty string means every page passed. Otherwise the message names the page and the
        // offending text.
        EXPECT_EQ(CheckPages(model_), "");
        // This runs only when firstPage is set and something printed, because an empty print is
        // already reported above. For example, the weekly studio schedule expects its last column
        // "Sat 03/07/26" on page 1, so a grid whose last column spills onto a later page fails.
        if (r.firstPage && !model_.pages.empty()) {
            EXPECT_NE(model_.pages[0].Find(r.firstPage), nullptr) << "every column on the first page";
        }
    }
    ASSERT_EQ(chdir(here), 0);
}

}  // namespace
