// The manager's week on a small studio, every figure worked by hand and read from each report,
// grid and export that shows it: cash of the days and the week, the account's activity, the
// exported transactions, a refunded purchase's totals, merchandise sold, the teachers' sales,
// refunds and lessons. Then a paid purchase cancelled, and refunds from the payment list.
//
// Two teachers, Ann and Bob; four students. Week of Sunday 1 March 2026 (clock Wednesday 4 March
// 10:00). Sales 1,080.00 less an 8.00 discount, 1,072.00 received, one 60.00 refund:
//   Cara  "Bronze"      10 privates 620.00, Ann     paid 620.00 Mon 12:00
//   Dan   "Shoes"       shoes 80.00 less 10 %, Bob  paid  72.00 Tue 11:00 (discount 8.00)
//   Eva   "Group+shoes" 4 group 240.00 + shoes 80.00, Bob   paid 320.00 Wed 09:00
//   Finn  "Course"      1 group 60.00, Bob           paid  60.00 Mon 10:00, refunded Wed 09:30
// Ann took one of Cara's privates (Tue 10:00); Bob one of Eva's group lessons (Tue 19:00).
// Cash: Mon 680.00, Tue 72.00, Wed 260.00; the week 1,012.00. Merchandise 72.00 + 80.00.

#include "tests/studio/StudioFixture.h"
#include "tests/reports/ReportFrameCapture.h"
#include "tests/views/ViewLines.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "database/DatabaseUi.h"
#include "database/PrintFont.h"
#include "dialogs/DatabaseDialogs.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogRefund.h"
#include "dialogs/DialogStudioCredit.h"
#include "dialogs/PropertySheetPurchase.h"
#include "dialogs/DialogReportDates.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TestHooks.h"
#include "records/PurchaseMoney.h"
#include "reports/Reports.h"
#include "views/DailyBalanceGrid.h"
#include "views/FinanceGrid.h"
#include "views/ScrollBase.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/TeacherActivityGrid.h"
#include "widgets/CommandGuards.h"
#include "widgets/DialogSetDateTime.h"

namespace {

// A lesson lasts one unit of the studio's default ten minutes.
constexpr int32_t kUnit = 10;

struct stWeekCodes {
    uint32_t privateType = NO_CODE, groupType = NO_CODE, shoes = NO_CODE, checking = NO_CODE, receipts = NO_CODE;
    uint32_t refunds = NO_CODE;
    uint32_t ann = NO_CODE, bob = NO_CODE, cara = NO_CODE, dan = NO_CODE, eva = NO_CODE, finn = NO_CODE;
    uint32_t bronze = NO_CODE, shoesSale = NO_CODE, mixed = NO_CODE, course = NO_CODE;
};

class StudioFiguresTest : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        DatabaseOpen = 1;
        UserAccessLevel = 9;
        capture_.Install();
        CReports::s_fnPrintSetup = [this] { return &printer_; };
        // Stored before the export's moment: the money was taken before the clerk exports it.
        FixClock(2026, 3, 1, 0, 0);
        Build();
        Reopen();
        DatabaseOpen = 1;
        FixClock(2026, 3, 4, 10, 0);
        db_->m_Parameters.SetInt(param::kStartDayOfWeek, 1);
        db_->SetUi(&dialogs_);
        ListViewOperations() = DefaultListViewOperations();
        main_ = std::make_unique<ui::FrameWindow>();
        ASSERT_TRUE(main_->CreateFrame("main", {0, 0, 900, 700}));
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous_ = here;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        capture_.Close();
        ui::test::DeleteDestroyedWindows();
        main_.reset();
        CReports::s_fnPrintSetup = nullptr;
        DatabaseOpen = 0;
        UserAccessLevel = 0;
        StudioTest::TearDown();
    }

    static std::unique_ptr<CSchedulePayment> Paid(char kind, DATE date, double amount, uint32_t account)
    {
        auto p = Scheduled(kind, date, amount);
        p->m_nCategory = account;
        p->m_cMethod = 'A';
        p->m_sDescription = kind == 'F' ? "Money back" : "Paid";
        return p;
    }
    uint32_t Sale(uint32_t student, uint32_t teacher, const std::string& text, DATE date,
                  std::vector<std::unique_ptr<CPurchaseItem>> items,
                  std::vector<std::unique_ptr<CSchedulePayment>> payments)
    {
        CPurchaseRecord p;
        p.m_nPerson = student;
        p.m_nField14 = teacher;
        p.m_sDescription = text;
        p.m_dDate = date;
        for (auto& i : items) p.m_Items.push_back(std::move(i));
        for (auto& s : payments) p.m_Payments.push_back(std::move(s));
        return Save(TABLE_PURCHASE, p);
    }
    template <class T, class... Rest>
    static std::vector<std::unique_ptr<T>> List(std::unique_ptr<T> first, Rest... rest)
    {
        std::vector<std::unique_ptr<T>> list;
        list.push_back(std::move(first));
        (list.push_back(std::move(rest)), ...);
        return list;
    }

    virtual void Build() { BuildWeek(); }
    void BuildWeek()
    {
        stWeekCodes& c = codes_;
        c.privateType = AddCategory('B', "Private lesson");
        c.groupType = AddCategory('B', "Group class");
        c.shoes = AddCategory('m', "Shoes");
        c.checking = AddCategory('A', "Checking");
        CCategory receipts('A');
        receipts.m_sName = "Lesson receipts";
        // A deposit into Checking, payers named last name first.
        SetCategoryAccountParams(receipts, 11, c.checking, NO_CODE, {0, 0, 0, 0, 1});
        c.receipts = Save(TABLE_CATEGORY, receipts);
        CCategory refunds('A');
        refunds.m_sName = "Refunds";
        // A cheque out of Checking.
        SetCategoryAccountParams(refunds, 8, c.checking, NO_CODE, {1, 0, 0, 0, 1});
        c.refunds = Save(TABLE_CATEGORY, refunds);
        c.ann = AddPerson('E', "Ann", "Teacher");
        c.bob = AddPerson('E', "Bob", "Teacher");
        c.cara = AddPerson('C', "Cara", "Student");
        c.dan = AddPerson('C', "Dan", "Student");
        c.eva = AddPerson('C', "Eva", "Student");
        c.finn = AddPerson('C', "Finn", "Student");

        auto privates = Item("Ten privates", 'p', 10, 620.0, c.privateType, kUnit);
        privates->m_Tokens.push_back(Token('U', D(2026, 3, 3, 10, 0), c.ann, NO_CODE, 'p', kUnit));
        for (int i = 0; i < 9; ++i) privates->m_Tokens.push_back(Token('N', 0.0, c.ann, NO_CODE, 'p', kUnit));
        c.bronze = Sale(c.cara, c.ann, "Bronze", D(2026, 3, 2, 11, 0), List(std::move(privates)),
                        List(Paid('R', D(2026, 3, 2, 12, 0), 620.0, c.receipts)));

        // 10 % off (a percentage discount's link word is 0).
        auto discount = Scheduled('d', D(2026, 3, 3, 11, 0), 10.0, 0);
        discount->m_sDescription = "Ten off";
        c.shoesSale = Sale(c.dan, c.bob, "Shoes", D(2026, 3, 3, 11, 0), List(Item("Dance shoes", 'M', 1, 80.0, c.shoes)),
                           List(std::move(discount), Paid('R', D(2026, 3, 3, 11, 0), 72.0, c.receipts)));

        auto group = Item("Four group classes", 'N', 4, 240.0, c.groupType, kUnit);
        group->m_Tokens.push_back(Token('U', D(2026, 3, 3, 19, 0), c.bob, NO_CODE, 'N', kUnit));
        for (int i = 0; i < 3; ++i) group->m_Tokens.push_back(Token('N', 0.0, c.bob, NO_CODE, 'N', kUnit));
        c.mixed = Sale(c.eva, c.bob, "Group and shoes", D(2026, 3, 4, 9, 0),
                       List(std::move(group), Item("Dance shoes", 'M', 1, 80.0, c.shoes)),
                       List(Paid('R', D(2026, 3, 4, 9, 0), 320.0, c.receipts)));

        c.course = Sale(c.finn, c.bob, "Course", D(2026, 3, 2, 10, 0),
                        List(Item("Group course", 'N', 1, 60.0, c.groupType, kUnit)),
                        List(Paid('R', D(2026, 3, 2, 10, 0), 60.0, c.receipts),
                             Paid('F', D(2026, 3, 4, 9, 30), 60.0, c.refunds)));
    }

    // The report dates dialog answered with a period.
    static void AnswerDates(DATE start, DATE end)
    {
        ui::test::GetHooks().dialogScripts.push_back([start, end](ui::Dialog& d) {
            auto& dates = static_cast<CDialogReportDates&>(d);
            dates.m_StartDate.SetValue(start);
            dates.m_EndDate.SetValue(end);
            ui::test::Click(d, 1000);
        });
    }
    // The last text column of the report's last line.
    std::string LastColumn()
    {
        const std::vector<std::string> lines = capture_.Lines(capture_.frames.size() - 1);
        if (lines.empty()) return "";
        const std::string& last = lines.back();
        return last.substr(last.rfind('\t') + 1);
    }
    // The lines of the last report opened that contain `part`.
    std::vector<std::string> LinesWith(const std::string& part)
    {
        std::vector<std::string> found;
        if (capture_.frames.empty()) return found;
        for (const std::string& line : capture_.Lines(capture_.frames.size() - 1))
            if (line.find(part) != std::string::npos) found.push_back(line.substr(line.find(' ', 3) + 1));
        return found;
    }
    template <class Grid>
    std::string Cell(Grid* grid, int row, const std::string& rowLabel, int column)
    {
        std::string text;
        for (int r = 0; r < grid->m_Cells.GetRows(); ++r)
            if ((row >= 0 && r == row) || (row < 0 && grid->m_Cells.GetText(r, 0) == rowLabel))
                text = grid->m_Cells.GetText(r, column);
        grid->SendCommand(CReportGrid::kCmdExit);
        ui::test::DeleteDestroyedWindows();
        return text;
    }
    // The daily balance grid's last balance on the day `back` days before today.
    std::string DayBalance(int back)
    {
        auto* grid = new CDailyBalanceGrid(main_.get(), db_.get());
        for (int i = 0; i < back; ++i) grid->SendCommand(CReportGrid::kCmdPrevious);
        return Cell(grid, grid->m_Cells.GetRows() - 1, "", 7);
    }
    std::string TeacherCell(int row, uint32_t teacher) { return TeacherCell(row, teacher == codes_.ann ? "Ann" : "Bob"); }
    std::string TeacherCell(int row, const std::string& name)
    {
        auto* grid = new CTeacherActivityGrid(main_.get(), db_.get(), 'T');
        std::string text;
        for (int c = 1; c < grid->m_Cells.GetColumns(); ++c)
            if (grid->m_Cells.GetText(0, c).find(name) != std::string::npos)
                text = grid->m_Cells.GetText(row, c);
        grid->SendCommand(30055);
        ui::test::DeleteDestroyedWindows();
        return text;
    }
    // The weekly summary's section 7 lines of a teacher, from the name line to the blank line.
    std::vector<std::string> Section7(const std::string& name)
    {
        AnswerDates(D(2026, 3, 1), D(2026, 3, 8));
        CReports(db_.get()).WriteWeeklyReportFile(1);
        std::vector<std::string> block;
        bool in7 = false, inPerson = false;
        for (const std::string& line : capture_.Lines(capture_.frames.size() - 1)) {
            const std::string text = line.substr(line.find(' ', 3) + 1);
            if (text.find("Section 7") != std::string::npos) in7 = true;
            if (text.find("Section 8") != std::string::npos) in7 = false;
            if (in7 && text.rfind(name + "\t", 0) == 0) inPerson = true;
            else if (inPerson && text.empty()) inPerson = false;
            if (inPerson) block.push_back(text);
        }
        capture_.Close();
        return block;
    }
    static std::string Find(const std::vector<std::string>& lines, const std::string& start)
    {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        return "";
    }
    std::string ExportIif()
    {
        const std::string path = folder_ + "/week.iif";
        ui::test::Hooks& h = ui::test::GetHooks();
        h.scriptFileDialogs = true;
        h.fileDialogAnswers.push_back(path);
        h.dialogScripts.push_back([](ui::Dialog& d) {
            static_cast<CDialogSetDateTime&>(d).m_DateEdit.SetValue(D(2026, 3, 1));
            ui::test::Click(d, 1000);
        });
        h.messageBoxAnswers.push_back(ui::IDNO);
        db_->ExportTransactionsIIF();
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    stWeekCodes codes_;
    stPrinterDef printer_;
    CReportFrameCapture capture_;
    CDatabaseDialogs dialogs_;
    std::unique_ptr<ui::FrameWindow> main_;
    std::string previous_;
};

// Each figure as a report, grid or export shows it, against the figure worked by hand.
TEST_F(StudioFiguresTest, EveryReportShowsEachFigureOfTheWeekAsWorkedByHand)
{
    const stWeekCodes& c = codes_;
    struct Row {
        const char* what;
        std::function<std::string()> shown;
        std::string byHand;
    };
    const Row rows[] = {
        // A discount is no cash movement; a refund is.
        {"daily balance table, the week",
         [&] {
             AnswerDates(D(2026, 3, 1), D(2026, 3, 7));
             CReports(db_.get()).DailyBalanceTableReport();
             const std::string last = LastColumn();
             capture_.Close();
             return last;
         },
         "1012.00"},
        {"daily balance grid, Tuesday", [&] { return DayBalance(1); }, "72.00"},
        {"daily balance grid, Wednesday", [&] { return DayBalance(0); }, "260.00"},
        // The schedule grid's payments received, Monday to Wednesday: Wednesday's 320.00 less
        // the 60.00 refunded; Tuesday's discount is no cash.
        {"schedule grid, payments received Mon / Tue / Wed",
         [&] {
             CTextArray2D cells;
             std::vector<DATE> days, times;
             std::vector<stDataToken> entries;
             db_->MakeScheduleGrid(-1, D(2026, 3, 1), D(2026, 3, 8), cells, days, times, entries, 0, 0, 1);
             std::string shown;
             for (int r = 0; r < cells.GetRows(); ++r) {
                 if (cells.GetText(r, 0) != "Payments received") continue;
                 for (int column : {2, 3, 4}) {
                     const std::string cell = cells.GetText(r, column);
                     shown += (shown.empty() ? "" : " / ") + cell.substr(0, cell.find(' '));
                 }
             }
             return shown;
         },
         "680.00 / 72.00 / 260.00"},
        // The tax report by category: the refund is paid out by the studio.
        {"tax report, by category",
         [&] {
             const auto setup = CReports::s_fnTaxReportSetup;
             CReports::s_fnTaxReportSetup = [](CDatabase&, stTaxReportSetup& s) {
                 s.dStart = D(2026, 3, 1);
                 s.dEnd = D(2026, 3, 8);
                 s.nMode = 0;
                 return true;
             };
             CReports(db_.get()).TaxReport();
             CReports::s_fnTaxReportSetup = setup;
             std::string shown;
             for (const std::string& line : LinesWith("Payment ")) shown += (shown.empty() ? "" : " / ") + line;
             capture_.Close();
             return shown;
         },
         "Payment by studio\t60.00 / Payment to studio\t1072.00"},
        // The refund booked to the refunds account is a withdrawal from it.
        {"account activity, Refunds",
         [&] {
             ui::test::GetHooks().dialogScripts.push_back([&c](ui::Dialog& d) {
                 auto& menu = static_cast<CDialogMenu&>(d);
                 for (int i = 0; i < menu.GetShownList()->GetCount(); ++i)
                     if (menu.GetShownList()->GetItemData(i) == c.refunds) menu.GetShownList()->SetCurSel(i);
                 ui::test::Click(d, ui::IDOK);
             });
             CReports(db_.get()).AccountActivityReport();
             const std::string last = LastColumn();
             const std::vector<std::string> refund = LinesWith("Withdrawal");
             capture_.Close();
             return last + (refund.size() == 1 ? " " + refund[0] : std::string(" no withdrawal"));
         },
         "-60.00 03/04/2026\tWithdrawal\tMoney back, Student, Finn\t60.00\t-60.00"},
        // The refund leaves as its own transaction, a cheque out of Checking.
        {"IIF transactions export",
         [&] {
             const std::string file = ExportIif();
             const size_t at = file.find("TRNS\tCHECK\t03/04/26\tChecking\tStudent, Finn");
             const std::string boxes = ui::test::GetHooks().messageBoxTexts.empty()
                                           ? std::string()
                                           : ui::test::GetHooks().messageBoxTexts.back();
             return boxes.substr(0, boxes.find('\n')) + " " +
                    (at == std::string::npos ? std::string("no refund") : file.substr(at, file.find('\r', at) - at));
         },
         "5 transactions exported. TRNS\tCHECK\t03/04/26\tChecking\tStudent, Finn\t-60.00\t\tMoney back\tN\tY\tCash"},
        // A refund is not owed: the refunded course owes nothing, on the sheet as on the statement.
        {"purchase sheet totals of the refunded course",
         [&] {
             const auto* course = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, c.course));
             const std::vector<std::string> lines =
                 CPurchaseMoney::TotalsLines(course->GetTotal(1), CPurchaseMoney::Sums(*course));
             return lines[6] + Format(" / statement %.2f", CReports(db_.get()).BalanceSheetReport(c.finn, 0));
         },
         "Payment total equals purchase total / statement 0.00"},
        // Shoes sold: 72.00 alone and 80.00 beside the group lessons.
        {"finance grid, merchandise mode",
         [&] { return Cell(new CFinanceGrid(main_.get(), db_.get(), 5), -1, "Shoes", 2); }, "  152.00"},
        {"finance grid, all purchases",
         [&] { return Cell(new CFinanceGrid(main_.get(), db_.get(), 1), -1, "Shoes", 2); }, "  152.00"},
        // The course's refund stands beside the sales, as in the payments received.
        {"finance grid, all purchases, refunds",
         [&] { return Cell(new CFinanceGrid(main_.get(), db_.get(), 1), -1, "Group class", 3); }, "   60.00"},
        {"finance grid, all purchases, contracts",
         [&] { return Cell(new CFinanceGrid(main_.get(), db_.get(), 1), -1, "Contracts", 2); }, "  240.00"},
        {"teacher grid, Bob's merchandise", [&] { return TeacherCell(4, c.bob); }, "152.00|0.00"},
        // Bob's dance sales: the group lessons and the course; the course's refund is a refund,
        // no cancellation.
        {"teacher grid, Bob's total sales", [&] { return TeacherCell(3, c.bob); }, "2|300.00|0|0.00"},
        {"teacher grid, Bob's refunds", [&] { return TeacherCell(5, c.bob); }, "0.00|60.00"},
        {"teacher grid, Bob's group lessons", [&] { return TeacherCell(7 + 1, c.bob); },
         " |5 (5)|1 (1)|0 (0)"},
        {"teacher grid, Ann's privates", [&] { return TeacherCell(7, c.ann); }, " |10 (10)|1 (1)|0 (0)"},
        {"weekly section 7, Bob",
         [&] {
             const std::vector<std::string> bob = Section7("Bob Teacher");
             return Find(bob, "Total dance sales") + " / " + Find(bob, "Merchandise sales") + " / " +
                    Find(bob, "Other sales") + " / " + Find(bob, "Group class");
         },
         "Total dance sales\t----\t2\t300.00\t0\t0.00 / Merchandise sales\t----\t2\t152.00\t0\t0.00 / "
         "Other sales\t----\t0\t0.00\t1\t60.00 / Group class\t5 (5)\t1 (1)\t0 (0)"},
        {"lessons taught",
         [&] {
             AnswerDates(D(2026, 3, 1), D(2026, 3, 8));
             CReports(db_.get()).LessonsTaughtReport();
             std::vector<std::string> lines;
             for (const std::string& l : capture_.Lines(0)) lines.push_back(l.substr(l.find(' ', 3) + 1));
             capture_.Close();
             const auto bob = std::find(lines.begin(), lines.end(), "Bob Teacher");
             return bob == lines.end() || bob + 1 == lines.end() ? std::string() : *(bob + 1);
         },
         "03/03/2026\t"},
    };
    for (const Row& row : rows) {
        const std::string shown = row.shown();
        if (row.byHand == "03/03/2026\t") {
            EXPECT_EQ(shown.rfind(row.byHand, 0), 0u) << row.what << ": " << shown;
            continue;
        }
        EXPECT_EQ(shown, row.byHand) << row.what;
    }
}


// Highlights the first line holding `part`; false when there is none.
bool Highlight(CScrollBase& view, const std::string& part)
{
    const std::vector<std::string> lines = ViewLines(view);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) {
            view.m_nHiLiteLine = static_cast<int>(i) - (view.m_bHeader ? 1 : 0);
            return true;
        }
    return false;
}

bool Enabled(CScrollBase& view, int id)
{
    ui::CmdUI cmd(id);
    view.Updaters().RunUpdateHandler(cmd);
    view.UpdateCommandState(cmd);
    return cmd.IsEnabled();
}

// A purchase without a description is told in the cancel question by its student and items.
TEST_F(StudioFiguresTest, CancelQuestionNamesStudentAndItemsWhenThePurchaseHasNoDescription)
{
    auto* sale = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, codes_.shoesSale));
    ASSERT_NE(sale, nullptr);
    sale->m_sDescription.clear();
    ui::test::Hooks& h = ui::test::GetHooks();
    h.messageBoxAnswers = {ui::IDNO};
    EXPECT_EQ(db_->AskAndCancelPurchase(sale), 2);
    ASSERT_EQ(h.messageBoxTexts.size(), 1u);
    EXPECT_EQ(h.messageBoxTexts[0], "Cancel purchase \"\"?\nFor Student, Dan: Dance shoes.\n72.00 received on it "
                                    "stays in the payments; refund it to pay it back.");
}

// A paid purchase cancelled from the purchase list: asked first, and its money stays in the
// payment list, on the statement and in the day's cash.
TEST_F(StudioFiguresTest, CancellingAPaidPurchaseKeepsItsMoneyWhereverMoneyIsShown)
{
    const std::string received = "03/03/2026\tPurchase list payment from\tStudent, Dan\t72.00\tReceived";
    ui::test::Hooks& h = ui::test::GetHooks();
    {
        CPurchaseView purchases;
        purchases.SetLineViewDatabase(db_.get());
        ASSERT_TRUE(Highlight(purchases, "\tShoes"));
        // No: nothing changes.
        h.messageBoxAnswers = {ui::IDNO};
        purchases.OnCommand(CPurchaseView::kCmdCancel, 0);
        ASSERT_EQ(h.messageBoxTexts.size(), 1u);
        EXPECT_EQ(h.messageBoxTexts[0],
                  "Cancel purchase \"Shoes\"?\n72.00 received on it stays in the payments; refund it to pay it back.");
        EXPECT_EQ(static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, codes_.shoesSale))->m_nStatus,
                  CPurchaseRecord::STATUS_ACTIVE);
        h.messageBoxAnswers = {ui::IDYES};
        purchases.OnCommand(CPurchaseView::kCmdCancel, 0);
        EXPECT_EQ(static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, codes_.shoesSale))->m_nStatus,
                  CPurchaseRecord::STATUS_CANCELLED);
    }
    Reopen();
    DatabaseOpen = 1;
    db_->SetUi(&dialogs_);
    CPaymentView payments;
    payments.SetLineViewDatabase(db_.get());
    const std::vector<std::string> lines = ViewLines(payments);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), received + "\t"), 1) << "payment view";
    // Only the money is listed: the discount went with the purchase.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Discount") != std::string::npos; }),
              0);
    // The statement: the purchase owes nothing now, the 72.00 received is the student's.
    EXPECT_DOUBLE_EQ(CReports(db_.get()).BalanceSheetReport(codes_.dan, 1), -72.0);
    const std::vector<std::string> statement = capture_.Lines(0);
    ASSERT_GE(statement.size(), 2u);
    EXPECT_EQ(statement[statement.size() - 2], "32 - ----\t03/03/2026\tPurchase: Shoes\t0.00\t----\t0.00");
    EXPECT_EQ(statement.back(), "32 - \t03/03/2026\tPayment: Paid\t----\t72.00\t-72.00");
    capture_.Close();
    EXPECT_EQ(DayBalance(1), "72.00") << "daily balance";
    EXPECT_EQ(Cell(new CFinanceGrid(main_.get(), db_.get(), 2), -1, "Shoes", 2), "   72.00") << "payments received";
}

// A refund is not owed: a 60.00 class received in full and refunded in part or in all, or
// received 70.00 with the 10.00 beyond its price paid back, owes nothing on the balance-due
// report, the payment view's open balances, the statement and the sign-in's balance due.
TEST_F(StudioFiguresTest, ARefundMakesNoDebtInAnyFigureOfWhatIsOwed)
{
    const struct {
        const char* name;
        double received;
        double refunded;
    } cases[] = {
        {"Part", 60.0, 15.0},
        {"All", 60.0, 60.0},
        {"Over", 70.0, 10.0},
    };
    std::vector<uint32_t> students;
    for (const auto& c : cases) {
        students.push_back(AddPerson('C', c.name, "Refunded"));
        Sale(students.back(), codes_.bob, c.name, D(2026, 3, 2, 10, 0),
             List(Item("Group class", 'N', 1, 60.0, codes_.groupType, kUnit)),
             List(Paid('R', D(2026, 3, 2, 10, 0), c.received, codes_.receipts),
                  Paid('F', D(2026, 3, 3, 9, 30), c.refunded, codes_.refunds)));
    }
    Reopen();
    DatabaseOpen = 1;
    db_->SetUi(&dialogs_);
    capture_.Close();
    CReports(db_.get()).BalanceDueReport();
    const std::vector<std::string> due = capture_.Lines(0);
    capture_.Close();
    ASSERT_FALSE(due.empty());
    CPaymentView payments;
    payments.SetLineViewDatabase(db_.get());
    const std::vector<std::string> lines = ViewLines(payments);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string name = std::string("Refunded, ") + cases[i].name;
        EXPECT_EQ(std::count(due.begin(), due.end(), "12 - " + name), 0) << "balance due";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    return l.find(name) != std::string::npos && l.find("Open balance") != std::string::npos;
                                }),
                  0)
            << "payment view";
        EXPECT_DOUBLE_EQ(CReports(db_.get()).BalanceSheetReport(students[i], 1), 0.0);
        EXPECT_EQ(LastColumn(), "0.00") << "statement";
        capture_.Close();
        std::string shown;
        ui::test::GetHooks().dialogScripts.push_back([&shown](ui::Dialog& d) {
            constexpr int kBalanceDue = 1391;  // the sign-in's "Balance due:" text
            shown = d.GetDlgItemText(kBalanceDue);
            ui::test::Click(d, 1000);
        });
        db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, students[i])));
        EXPECT_EQ(shown, "Balance due: 0.00") << "sign-in";
    }
}

// Refund from the payment list: of a payment, prefilled from it and never beyond what was
// received, each refund on the student's statement; of a purchase's payment, a refund on the
// purchase; a credit for the student highlighted.
TEST_F(StudioFiguresTest, RefundsFromThePaymentListStartFromThePaymentAndStayWithinIt)
{
    CPaymentRecord polish;
    polish.m_cType = 'R';
    polish.m_cReceived = 'R';
    polish.m_nPerson = codes_.dan;
    polish.m_dAmount = 30.0;
    polish.m_dDate = D(2026, 2, 27, 15, 0);
    polish.m_sText = "Shoe polish";
    polish.m_cMethod = 'A';
    polish.m_nField15 = codes_.checking;
    Save(TABLE_PAYMENT, polish);
    Reopen();
    DatabaseOpen = 1;
    db_->SetUi(&dialogs_);
    ui::test::Hooks& h = ui::test::GetHooks();
    CPaymentView view;
    view.SetLineViewDatabase(db_.get());
    const std::string paid = "02/27/2026\tNon-purchase list payment from";

    // Each refund: what the dialog offered, then the amount typed and OK (until the dialog ends).
    std::vector<std::string> offered;
    auto refund = [&](std::vector<std::string> amounts) {
        ASSERT_TRUE(Highlight(view, paid));
        ASSERT_TRUE(Enabled(view, CPaymentView::kCmdRefund));
        h.dialogScripts.push_back([&offered, &h, amounts](ui::Dialog& d) {
            offered.push_back(d.GetDlgItemText(1143) + "|" + d.GetDlgItemText(1364) + "|" + d.GetDlgItemText(1136));
            for (const std::string& amount : amounts) {
                const size_t told = h.messageBoxTexts.size();
                ui::test::SetText(d, 1136, amount);
                ui::test::Click(d, 1000);
                // Taken without a word: the dialog has ended.
                if (h.messageBoxTexts.size() == told) return;
            }
            ui::test::Click(d, ui::IDCANCEL);
        });
        view.OnCommand(CPaymentView::kCmdRefund, 0);
    };
    refund({"20.00"});
    h.messageBoxTexts.clear();
    h.messageBoxAnswers = {ui::IDOK};
    refund({"15.00", "10.00"});
    EXPECT_EQ(h.messageBoxTexts, std::vector<std::string>{"Refund greater than amount paid."});
    EXPECT_EQ(offered, (std::vector<std::string>{"Dan Student|Shoe polish|30", "Dan Student|Shoe polish|10"}));
    // Refunded in full: nothing more is offered.
    h.messageBoxTexts.clear();
    h.messageBoxAnswers = {ui::IDOK};
    ASSERT_TRUE(Highlight(view, paid));
    view.OnCommand(CPaymentView::kCmdRefund, 0);
    EXPECT_EQ(h.messageBoxTexts, std::vector<std::string>{"This payment has been refunded in full."});

    // Both refunds stand on the statement; the payment and its refunds leave the balance.
    EXPECT_DOUBLE_EQ(CReports(db_.get()).BalanceSheetReport(codes_.dan, 1), 0.0);
    std::vector<std::string> refunds;
    for (const std::string& l : capture_.Lines(0))
        if (l.find("Refund: Shoe polish") != std::string::npos) refunds.push_back(l.substr(l.find('\t') + 1));
    EXPECT_EQ(refunds, (std::vector<std::string>{"03/04/2026\tRefund: Shoe polish\t20.00\t20.00\t0.00",
                                                 "03/04/2026\tRefund: Shoe polish\t10.00\t10.00\t0.00"}));
    capture_.Close();

    // A purchase's received payment: a refund on the purchase, starting at the payment.
    ASSERT_TRUE(Highlight(view, "Student, Cara\t620.00\tReceived"));
    ASSERT_TRUE(Enabled(view, CPaymentView::kCmdRefund));
    std::string amount;
    h.dialogScripts.push_back([&amount](ui::Dialog& d) {
        amount = d.GetDlgItemText(1136);
        ui::test::Click(d, 1000);
    });
    view.OnCommand(CPaymentView::kCmdRefund, 0);
    EXPECT_EQ(amount, "620");
    const auto* bronze = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, codes_.bronze));
    ASSERT_EQ(bronze->m_Payments.size(), 2u);
    EXPECT_EQ(bronze->m_Payments[1]->m_cKind, 'F');
    EXPECT_DOUBLE_EQ(bronze->m_Payments[1]->m_dAmount, 620.0);

    // A credit for the student of the highlighted line.
    ASSERT_TRUE(Highlight(view, paid));
    uint32_t credited = NO_CODE;
    h.dialogScripts.push_back([&credited](ui::Dialog& d) {
        credited = static_cast<CDialogStudioCredit&>(d).m_pPayment->m_nPerson;
        ui::test::Click(d, ui::IDCANCEL);
    });
    view.OnCommand(CPaymentView::kCmdCredit, 0);
    EXPECT_EQ(credited, codes_.dan);
}

// The money lists' texts fit the columns of their formats (the daily balance table, the payment
// list): a cell wider than its column pushes every cell after it one column on.
TEST_F(StudioFiguresTest, MoneyListTextsFitTheirColumns)
{
    const std::vector<std::string> types = {"Non-purchase list payment from", "Purchase list payment from",
                                            "Non-purchase list refund to", "Credit due on purchase to"};
    const std::vector<std::string> statuses = {"Due, unscheduled", "Due, scheduled", "Open balance"};
    const std::vector<std::string> name = {"Studentlonger, Cara"}, amount = {"10000.00"};
    struct Case {
        uint32_t format;
        std::vector<std::vector<std::string>> columns;  // the widest texts of each column
    };
    const Case cases[] = {
        {34, {{"Check 20011"}, {"03/04/2026"}, types, name, amount, statuses}},
        {6, {{"Unscheduled"}, types, name, amount, statuses}},
    };
    ui::DC dc;
    const double perInch = dc.GetDeviceCaps(ui::LOGPIXELSX);
    for (const Case& c : cases) {
        const stFormatRecord& format = *db_->GetFormat(c.format);
        ASSERT_GE(format.aTabStops.size(), c.columns.size()) << c.format;
        const ui::Font old = dc.SelectFont(FormatFont(dc, format));
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const double left = i == 0 ? 0.0 : format.aTabStops[i - 1];
            const int room = static_cast<int>((format.aTabStops[i] - left) * perInch);
            for (const std::string& text : c.columns[i])
                EXPECT_LT(dc.GetTextExtent(text).cx, room) << c.format << ": " << text;
        }
        dc.SelectFont(old);
    }
}

// The studio worked by hand for the books: Gil's purchase of 500.00 less 10 %, paid for by Hana;
// 200.00 received on Monday 2 March (on the purchase, or as a payment of its own); on Wednesday
// 4 March 50.00 of it refunded, each way the desk offers. The refunds account books a refund as
// money out of Checking. However the refund was made, the cash that moved is 150.00: in the daily
// balance, across the accounts' activity (200.00 received, 50.00 refunded) and on Checking in
// the export (+200.00, -50.00).
struct stRefundRoad {
    const char* name;
    bool ownPayment;  // the 200.00 is a payment record, not a payment of the purchase
    std::function<void(CDatabase&)> refund;
};

void PrintTo(const stRefundRoad& road, std::ostream* out) { *out << road.name; }

class WorkedStudioTest : public StudioFiguresTest, public ::testing::WithParamInterface<stRefundRoad> {
protected:
    void Build() override
    {
        checking_ = AddCategory('A', "Checking");
        const uint32_t tuition = AddCategory('A', "Tuition");
        CCategory receipts('A');
        receipts.m_sName = "Lesson receipts";
        SetCategoryAccountParams(receipts, 11, checking_, tuition, {0, 1, 0, 0, 1});
        receipts_ = Save(TABLE_CATEGORY, receipts);
        CCategory refunds('A');
        refunds.m_sName = "Refunds";
        SetCategoryAccountParams(refunds, 8, checking_, tuition, {1, 0, 0, 0, 1});
        refunds_ = Save(TABLE_CATEGORY, refunds);
        const uint32_t lessons = AddCategory('B', "Private lesson");
        const uint32_t gil = AddPerson('C', "Gil", "Student");
        const uint32_t hana = AddPerson('C', "Hana", "Student");
        const DATE monday = D(2026, 3, 2, 10, 0);
        auto discount = Scheduled('d', monday, 10.0, 0);
        discount->m_sDescription = "Ten off";
        std::vector<std::unique_ptr<CSchedulePayment>> payments;
        payments.push_back(std::move(discount));
        if (GetParam().ownPayment) {
            CPaymentRecord paid;
            paid.m_cType = 'R';
            paid.m_cReceived = 'R';
            paid.m_nPerson = hana;
            paid.m_dAmount = 200.0;
            paid.m_dDate = monday;
            paid.m_cMethod = 'C';
            paid.m_sText = "Silver";
            paid.m_nField15 = receipts_;
            Save(TABLE_PAYMENT, paid);
            payments.push_back(Paid('S', D(2026, 3, 20), 450.0, receipts_));
        } else {
            payments.push_back(Paid('R', monday, 200.0, receipts_));
            payments.push_back(Paid('S', D(2026, 3, 20), 250.0, receipts_));
        }
        CPurchaseRecord silver;
        silver.m_nPerson = gil;
        silver.m_nPayer = hana;
        silver.m_sDescription = "Silver";
        silver.m_dDate = monday;
        silver.m_Items.push_back(Item("Silver lessons", 'N', 10, 500.0, lessons));
        for (auto& p : payments) silver.m_Payments.push_back(std::move(p));
        silver_ = Save(TABLE_PURCHASE, silver);
    }
    void SetUp() override
    {
        StudioFiguresTest::SetUp();
        db_->m_Parameters.SetUInt(param::kAccountPayments, receipts_);
        db_->m_Parameters.SetUInt(param::kAccountRefunds, refunds_);
    }
    // The last balance of the account's activity report.
    std::string AccountBalance(uint32_t account)
    {
        ui::test::GetHooks().dialogScripts.push_back([account](ui::Dialog& d) {
            auto& menu = static_cast<CDialogMenu&>(d);
            for (int i = 0; i < menu.GetShownList()->GetCount(); ++i)
                if (menu.GetShownList()->GetItemData(i) == account) menu.GetShownList()->SetCurSel(i);
            ui::test::Click(d, ui::IDOK);
        });
        CReports(db_.get()).AccountActivityReport();
        const std::string last = LastColumn();
        capture_.Close();
        return last;
    }

    uint32_t checking_ = NO_CODE, receipts_ = NO_CODE, refunds_ = NO_CODE, silver_ = NO_CODE;
};

// The refund's dialog: 50.00 typed and OK.
void RefundFifty()
{
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        ui::test::SetText(d, 1136, "50.00");
        ui::test::Click(d, 1000);
    });
}

// The Refund command of a list view on the line holding `line`.
template <class View, int kCommand>
void RefundFromView(CDatabase& db, const char* line)
{
    View view;
    view.SetLineViewDatabase(&db);
    ASSERT_TRUE(Highlight(view, line));
    RefundFifty();
    view.OnCommand(kCommand, 0);
}

const stRefundRoad kRefundRoads[] = {
    {"PurchaseSheet", false,
     [](CDatabase& db) {
         const uint32_t code = static_cast<const CPurchaseRecord*>((*db.GetItemList(TABLE_PURCHASE))[0].pItem)->m_nCode;
         ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
             auto& sheet = static_cast<CPropertySheetPurchase&>(d);
             ASSERT_TRUE(sheet.SetActivePage(1));
             RefundFifty();
             // A refund is not owed again: what was received and is due still makes up the
             // purchase, and the sheet warns of nothing.
             const size_t told = ui::test::GetHooks().messageBoxTexts.size();
             ui::test::Click(sheet.m_PagePayments, 1343);
             EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.size(), told);
             ui::test::Click(d, ui::IDOK);
         });
         db.EditTableItem(TABLE_PURCHASE, code, nullptr);
     }},
    {"PaymentViewOnThePurchasePayment", false,
     [](CDatabase& db) { RefundFromView<CPaymentView, CPaymentView::kCmdRefund>(db, "\t200.00\tReceived"); }},
    {"PurchaseView", false,
     [](CDatabase& db) { RefundFromView<CPurchaseView, CPurchaseView::kCmdRefund>(db, "\tSilver"); }},
    {"PaymentViewOnAPaymentRecord", true,
     [](CDatabase& db) {
         RefundFromView<CPaymentView, CPaymentView::kCmdRefund>(db, "Non-purchase list payment from");
     }},
};

TEST_P(WorkedStudioTest, TheBooksShowTheCashThatMovedHoweverTheRefundWasMade)
{
    GetParam().refund(*db_);
    ASSERT_TRUE(ui::test::GetHooks().dialogScripts.empty()) << "the refund's dialog was not shown";
    // The export comes later than the refund.
    FixClock(2026, 3, 4, 11, 0);
    AnswerDates(D(2026, 3, 1), D(2026, 3, 7));
    CReports(db_.get()).DailyBalanceTableReport();
    EXPECT_EQ(LastColumn(), "150.00") << "daily balance";
    capture_.Close();
    EXPECT_EQ(AccountBalance(receipts_) + " / " + AccountBalance(refunds_), "200.00 / -50.00") << "account activity";
    // Checking in the export: every transaction line on it, and their sum.
    const std::string file = ExportIif();
    std::vector<std::string> onChecking;
    double sum = 0.0;
    for (size_t at = file.find("TRNS\t"); at != std::string::npos; at = file.find("\nTRNS\t", at + 1)) {
        const size_t begin = file[at] == '\n' ? at + 1 : at;
        const std::string line = file.substr(begin, file.find('\r', begin) - begin);
        std::vector<std::string> fields;
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        if (fields.size() < 6 || fields[3] != "Checking") continue;
        onChecking.push_back(fields[1] + " " + fields[2] + " " + fields[5]);
        sum += std::stod(fields[5]);
    }
    EXPECT_EQ(onChecking, (std::vector<std::string>{"DEPOSIT 03/02/26 200.00", "CHECK 03/04/26 -50.00"}));
    EXPECT_EQ(Format("%.2f", sum), "150.00") << "export, Checking";
}

INSTANTIATE_TEST_SUITE_P(RefundRoads, WorkedStudioTest, ::testing::ValuesIn(kRefundRoads),
                         [](const ::testing::TestParamInfo<stRefundRoad>& info) { return info.param.name; });

}  // namespace

namespace {

// Two weeks from Sunday 6 December 2026, worked by hand. Shoes sold and paid for at the last
// minute of the first week (162.00) and at the first moment of the second (90.00, marked paid at
// 00:00 of its day). Ann's group salsa class held once, on Tuesday 8 December, Eva signed in to
// it on her one-class purchase; her other purchase, Eva's course, 60.00 paid back on Wednesday.
class WeekEndsTest : public StudioFiguresTest {
protected:
    void Build() override
    {
        shoes_ = AddCategory('m', "Shoes");
        group_ = AddCategory('B', "Group class");
        checking_ = AddCategory('A', "Checking");
        ann_ = codes_.ann = AddPerson('E', "Ann", "Teacher");
        const uint32_t cara = AddPerson('C', "Cara", "Student");
        const uint32_t dan = AddPerson('C', "Dan", "Student");
        const uint32_t eva = AddPerson('C', "Eva", "Student");
        Sale(cara, ann_, "Late shoes", D(2026, 12, 12, 23, 59), List(Item("Dance shoes", 'M', 1, 162.0, shoes_)),
             List(Paid('R', D(2026, 12, 12, 23, 59), 162.0, checking_)));
        Sale(dan, ann_, "Early shoes", D(2026, 12, 13), List(Item("Dance shoes", 'M', 1, 90.0, shoes_)),
             List(Paid('R', D(2026, 12, 13), 90.0, checking_)));
        CPriceListItem salsa;
        salsa.m_cKind = 's';
        salsa.m_sName = "Group salsa";
        salsa.m_nTeacher = ann_;
        salsa.m_nBasicType = group_;
        salsa.m_nDuration = 50;
        salsa.m_Dates = {D(2026, 12, 8, 19, 0)};
        Save(TABLE_PRICELIST, salsa);
        auto once = Item("Group salsa", 's', 1, 20.0, group_, 50);
        once->m_Tokens.push_back(Token('U', D(2026, 12, 8, 19, 0), ann_, NO_CODE, 's', 50));
        Sale(eva, ann_, "One class", D(2026, 12, 7, 18, 0), List(std::move(once)),
             List(Paid('R', D(2026, 12, 7, 18, 0), 20.0, checking_)));
        Sale(eva, ann_, "Course", D(2026, 11, 30, 10, 0), List(Item("Group course", 'N', 1, 60.0, group_, 50)),
             List(Paid('R', D(2026, 11, 30, 10, 0), 60.0, checking_),
                  Paid('F', D(2026, 12, 9, 9, 30), 60.0, checking_)));
    }
    // The weekly summary of the week from `sunday`, its lines.
    std::vector<std::string> Summary(DATE sunday)
    {
        AnswerDates(sunday, sunday + 7.0);
        CReports(db_.get()).WriteWeeklyReportFile(1);
        std::vector<std::string> lines;
        for (const std::string& line : capture_.Lines(capture_.frames.size() - 1))
            lines.push_back(line.substr(line.find(' ', 3) + 1));
        capture_.Close();
        return lines;
    }

    uint32_t shoes_ = NO_CODE, group_ = NO_CODE, checking_ = NO_CODE, ann_ = NO_CODE;
};

// Each week from Sunday 00:00 up to the next Sunday 00:00, in every section of its file and in
// its header: the payment of Saturday 23:59 in the first, the one of Sunday 00:00 in the second,
// as the daily balance of the week's days counts them. The file holds figures, names and
// nothing else.
TEST_F(WeekEndsTest, EachWeekRunsFromSundayToSundayInEverySectionAsTheDailyBalance)
{
    FixClock(2026, 12, 19, 10, 0);
    struct Week {
        DATE sunday;
        std::vector<std::string> lines;  // of the summary, as worked by hand
        std::string balance;
    };
    const Week weeks[] = {
        {D(2026, 12, 6),
         {"Week: 49\tStart: 12/06/2026\tEnd: 12/12/2026", "Dance items\t   20.00\t   60.00",
          "Merchandise\t  162.00\t    0.00", "Shoes\t1\t162.00\t0\t0.00", "Merchandise sales\t----\t1\t162.00\t0\t0.00"},
         "122.00"},
        {D(2026, 12, 13),
         {"Week: 50\tStart: 12/13/2026\tEnd: 12/19/2026", "Dance items\t    0.00\t    0.00",
          "Merchandise\t   90.00\t    0.00", "Shoes\t1\t90.00\t0\t0.00", "Merchandise sales\t----\t1\t90.00\t0\t0.00"},
         "90.00"},
    };
    for (const Week& week : weeks) {
        SCOPED_TRACE(FormatDateTime(week.sunday, "%m/%d/%Y"));
        const std::vector<std::string> summary = Summary(week.sunday);
        for (const std::string& line : week.lines)
            EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end()) << line;
        AnswerDates(week.sunday, week.sunday + 6.0);
        CReports(db_.get()).DailyBalanceTableReport();
        EXPECT_EQ(LastColumn(), week.balance) << "daily balance";
        capture_.Close();

        // Every field of the file a number, but the header's texts and the persons' names.
        const std::string file = dqtest::ReadBytes(folder_ + "/" + FormatDateTime(week.sunday, "%m-%d-%Y") + "_[].rpt");
        std::istringstream in(file);
        int at = 0;
        for (std::string line; std::getline(in, line); ++at) {
            if (at < 3 || line.rfind("PERSON_SUMMARY", 0) == 0) continue;
            std::istringstream fields(line.substr(0, line.find('\r')));
            for (std::string field; std::getline(fields, field, '|');) {
                if (field.find(", ") != std::string::npos) continue;  // a person's name
                EXPECT_EQ(field.find_first_not_of("-0123456789./"), std::string::npos) << line;
                EXPECT_EQ(field.find("4294967"), std::string::npos) << line;
            }
        }
    }
}

// One group class held once, one student signed in: once for its teacher in the teacher grid,
// the weekly file's teacher section and the merge, as in the lessons taught and the week's
// activity section. The course's 60.00 paid back is Ann's refund, nothing she had cancelled.
TEST_F(WeekEndsTest, AClassTaughtOnceCountsOnceForItsTeacherAndARefundIsARefund)
{
    FixClock(2026, 12, 10, 10, 0);
    EXPECT_EQ(TeacherCell(7, ann_), " |1 (5)|1 (5)|0 (0)") << "teacher grid, group class";
    EXPECT_EQ(TeacherCell(3, ann_), "1|20.00|0|0.00") << "teacher grid, total sales";
    EXPECT_EQ(TeacherCell(5, ann_), "0.00|60.00") << "teacher grid, refunds";

    FixClock(2026, 12, 19, 10, 0);
    const std::vector<std::string> summary = Summary(D(2026, 12, 6));
    for (const char* line : {"Group class\t1\t5\t1\t5\t0\t0", "Total dance sales\t----\t1\t20.00\t0\t0.00",
                             "Other sales\t----\t0\t0.00\t1\t60.00", "Group class\t1 (5)\t1 (5)\t0 (0)"})
        EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end()) << line;

    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        auto& menu = static_cast<CDialogMenu&>(d);
        for (int i = 0; i < menu.GetShownList()->GetCount(); ++i)
            if (menu.GetShownList()->GetText(i) == "12-06-2026_[].rpt") menu.GetShownList()->SetSel(i, true);
        ui::test::Click(d, ui::IDOK);
    });
    CReports(db_.get()).CompositeReport();
    const std::vector<std::string> merged = LinesWith("Teacher, Ann");
    capture_.Close();
    EXPECT_EQ(merged, std::vector<std::string>{"Teacher, Ann\t20.00\t5\t0\t0\t0.00"}) << "merge";

    AnswerDates(D(2026, 12, 6), D(2026, 12, 13));
    CReports(db_.get()).LessonsTaughtReport();
    std::vector<std::string> taught;
    for (const std::string& l : capture_.Lines(0)) taught.push_back(l.substr(l.find(' ', 3) + 1));
    capture_.Close();
    const auto ann = std::find(taught.begin(), taught.end(), "Ann Teacher");
    ASSERT_NE(ann, taught.end());
    EXPECT_EQ(taught.end() - ann, 2) << "lessons taught: one line under Ann";
    EXPECT_EQ(ann[1].rfind("12/08/2026\t", 0), 0u) << ann[1];
}

// A lesson counts for the teacher who taught it, once per class date: Chen stood in for Ann at the
// tango class of 12/09 (its lessons name him), and two students took a package's group lesson
// (kind 's', no class dates) with Ann on 12/08 at 20:00, one of them another on 12/11. Ann taught
// the salsa class and two group lessons, Chen one class, in the teacher grid, the weekly file
// and the lessons taught alike.
TEST_F(WeekEndsTest, ASubstituteAndAPackagesGroupLessonsCountForWhoTaughtThem)
{
    const uint32_t chen = AddPerson('E', "Chen", "Teacher");
    const uint32_t gil = AddPerson('C', "Gil", "Student");
    CPriceListItem tango;
    tango.m_cKind = 's';
    tango.m_sName = "Group tango";
    tango.m_nTeacher = ann_;
    tango.m_nBasicType = group_;
    tango.m_nDuration = 50;
    tango.m_Dates = {D(2026, 12, 9, 19, 0)};
    const uint32_t tangoCode = Save(TABLE_PRICELIST, tango);
    auto signIn = Item("Group tango", 's', 1, 20.0, group_, 50);
    signIn->m_Tokens.push_back(Token('U', D(2026, 12, 9, 19, 0), chen, NO_CODE, 's', 50));
    signIn->m_Tokens.back()->m_nActivity = tangoCode;
    Sale(gil, NO_CODE, "Tango", D(2026, 11, 30, 9, 0), List(std::move(signIn)), {});
    for (const bool twice : {true, false}) {
        auto package = Item("Five group lessons", 's', 5, 100.0, group_, 50);
        package->m_Tokens.push_back(Token('U', D(2026, 12, 8, 20, 0), ann_, NO_CODE, 's', 50));
        if (twice) package->m_Tokens.push_back(Token('U', D(2026, 12, 11, 20, 0), ann_, NO_CODE, 's', 50));
        while (package->m_Tokens.size() < 5) package->m_Tokens.push_back(Token('N', 0.0, ann_, NO_CODE, 's', 50));
        Sale(twice ? gil : AddPerson('C', "Hal", "Student"), NO_CODE, "Package", D(2026, 11, 30, 9, 0),
             List(std::move(package)), {});
    }
    Reopen();
    // The grid shows the week of its day. Ann enrolled Eva in the salsa class of the week (1);
    // she taught three, Chen one.
    FixClock(2026, 12, 12, 10, 0);
    EXPECT_EQ(TeacherCell(7, "Ann"), " |1 (5)|3 (15)|0 (0)") << "teacher grid, Ann";
    EXPECT_EQ(TeacherCell(7, "Chen"), " |0 (0)|1 (5)|0 (0)") << "teacher grid, Chen";
    FixClock(2026, 12, 19, 10, 0);

    const std::vector<std::string> summary = Summary(D(2026, 12, 6));
    for (const char* line : {"Group class\t1 (5)\t3 (15)\t0 (0)", "Group class\t0 (0)\t1 (5)\t0 (0)"})
        EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end()) << line;

    AnswerDates(D(2026, 12, 6), D(2026, 12, 13));
    CReports(db_.get()).LessonsTaughtReport();
    std::vector<std::string> taught;
    for (const std::string& l : capture_.Lines(0)) taught.push_back(l.substr(l.find(' ', 3) + 1));
    capture_.Close();
    auto block = [&](const std::string& name) {
        std::vector<std::string> dates;
        auto at = std::find(taught.begin(), taught.end(), name);
        if (at == taught.end()) return dates;
        for (++at; at != taught.end() && !at->empty() && at->find('\t') != std::string::npos; ++at)
            dates.push_back(at->substr(0, at->find('\t')));
        return dates;
    };
    EXPECT_EQ(block("Ann Teacher"), (std::vector<std::string>{"12/08/2026", "12/08/2026", "12/11/2026"}));
    EXPECT_EQ(block("Chen Teacher"), (std::vector<std::string>{"12/09/2026"}));
}

// The lessons taught: a class date counts from the first day's 00:00 up to, not including, the
// end date's 00:00, and not while it is still to come.
TEST_F(WeekEndsTest, LessonsTaughtCountClassDatesOfThePeriodAlreadyHeld)
{
    struct Case {
        DATE classDate;
        int nowDay, nowHour;  // the clock, in December 2026
        bool counted;
    };
    const Case cases[] = {
        {D(2026, 12, 6), 19, 10, true},          // the period's first moment
        {D(2026, 12, 13), 19, 10, false},        // the end date's 00:00
        {D(2026, 12, 12, 23, 0), 19, 10, true},  // its last evening
        {D(2026, 12, 10, 12, 0), 10, 12, true},  // noon today
        {D(2026, 12, 10, 19, 0), 10, 12, false}, // still to come
    };
    CPriceListItem item;
    item.m_cKind = 'p';
    item.m_nTeacher = ann_;
    for (const Case& c : cases) {
        FixClock(2026, 12, c.nowDay, c.nowHour, 0);
        EXPECT_EQ(IsClassDateTaught(item, c.classDate, D(2026, 12, 6), D(2026, 12, 13)), c.counted)
            << FormatDateTime(c.classDate, "%m/%d/%Y %H:%M");
    }
}

}  // namespace
