// The money reports of the report generator over a studio saved through the road and read back:
// balance due, balance sheet, daily balance table, due and received lists, tax report, sale
// items and account activity, each into a real report frame; the person-balance array; the
// guard, cancelled selections and missing formats.

#include "tests/reports/MoneyReportsFixture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "reports/ReportFrame.h"
#include "reports/Reports.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogReportDates.h"
#include "platform/ui/ListBox.h"
#include "views/FrameWndReport.h"
#include "views/ReportWindows.h"
#include "views/StudentView.h"
#include "views/FrameReportView.h"
#include "platform/ui/PrinterDC.h"
#include "tests/support/TestFiles.h"

#include <unistd.h>
#include "platform/ui/FrameWindow.h"
#include "widgets/CommandGuards.h"

namespace {


// Each case feeds its (name, code) pairs through UpdateBalanceArray and then compares the whole
// list, in order, as "name code amount". For example, Twin/1, Twin/2, Twin/1 gives "Twin 1 2.00"
// then "Twin 2 1.00": the third add is summed into the first element, and the second code gets its
// own element after it.
TEST(BalanceArray, KeepsNameOrderAndOneElementPerNameAndCode)
{
    struct Case {
        std::vector<std::pair<std::string, uint32_t>> adds;
        std::vector<std::string> expected;  // "name code amount"
    };
    const Case cases[] = {
        {{{"b", 1}, {"a", 2}, {"c", 3}}, {"a 2 1.00", "b 1 1.00", "c 3 1.00"}},
        // Same name, other code: a second element after the first; same code: summed.
        {{{"Twin", 1}, {"Twin", 2}, {"Twin", 1}}, {"Twin 1 2.00", "Twin 2 1.00"}},
        // By the letters: case and accents do not count.
        {{{"adam", 1}, {"Zed", 2}}, {"adam 1 1.00", "Zed 2 1.00"}},
        {{{"Zwolinski", 1}, {"\xC1lvarez", 2}, {"Boucher", 3}, {"B\xE9langer", 4}}, {"\xC1lvarez 2 1.00", "B\xE9langer 4 1.00", "Boucher 3 1.00", "Zwolinski 1 1.00"}},
        {{{"x", NO_CODE}, {"x", NO_CODE}}, {"x 4294967295 2.00"}},
    };
    // Every case starts from an empty list, so no element carries over from one case to the next.
    for (const Case& c : cases) {
        std::vector<stPersonBalance> list;
        // Every add carries 1.0, so an element's amount counts how many adds matched its name and
        // code.
        for (const auto& [name, code] : c.adds) CReports::UpdateBalanceArray({code, name, 1.0, 'R'}, list);
        std::vector<std::string> got;
        // %u prints NO_CODE as 4294967295 in the last case; two adds with it are summed into one
        // element, like any other code.
        for (const stPersonBalance& b : list) got.push_back(Format("%s %u %.2f", b.sName.c_str(), b.nCode, b.dAmount));
        EXPECT_EQ(got, c.expected);
    }
}

// Each live CReports raises the database's refresh hold by one, and destroying it lowers the hold
// again: the two objects in the inner scope add 2, and leaving that scope brings the count back to
// the value taken before.
TEST_F(MoneyReports, RefreshHoldIsCountedPerReportObject)
{
    // The test compares against the count taken here rather than a fixed number, so any hold
    // already in place does not matter.
    const uint32_t before = db_->m_nDisableRefreshCount;
    {
        CReports a(db_.get());
        CReports b(db_.get());
        EXPECT_EQ(db_->m_nDisableRefreshCount, before + 2);
    }
    EXPECT_EQ(db_->m_nDisableRefreshCount, before);
}

// A cancelled contract ("Old") owes nothing and the 40.00 received on it stays Carl's; a converted
// one counts nowhere; the two Eve Twins keep their blocks.
TEST_F(MoneyReports, BalanceDueListsEachBlockUnderItsOwnElement)
{
    // The temporary CReports is destroyed at the end of this statement, but the frame it opened
    // stays, so frames_ holds one frame and ReportViewDisplayed is set.
    CReports(db_.get()).BalanceDueReport();
    ASSERT_EQ(frames_.size(), 1u);
    EXPECT_EQ(ReportViewDisplayed, 1);
    // Four header lines come first; then each person has a name line, item lines, a total and a
    // blank line. For Carl: 60.00 due on Shoes less the 40.00 kept from the cancelled Old gives
    // 20.00.
    const std::vector<std::string> expected = {
        "13 H \tBalance due, 03/04/2026 10:00AM",
        "12 - ",
        "13 - Name\tDescription\tAmount\tDate",
        "12 - ",
        "12 - Payer, Dana",
        "12 - \tContract: Bronze\t  455.00\tContract: 03/02/2026",
        "12 - Total\t\t  455.00",
        "12 - ",
        "12 - Student, Carl",
        "12 - \tPayment: Shoes\t   60.00\tDue: 03/05/2026",
        "12 - \tContract: Old\t  -40.00\tContract: 03/02/2026",
        "12 - Total\t\t   20.00",
        "12 - ",
        "12 - Twin, Eve",
        "12 - \tPayment: Twin due\t    9.00\tDue: 03/07/2026",
        "12 - Total\t\t    9.00",
        "12 - ",
        "12 - Twin, Eve",
        // 200.00 less 50.00 received; the 10.00 refunded is not owed.
        "12 - \tContract: Silver\t  150.00\tContract: 03/03/2026",
        "12 - Total\t\t  150.00",
        "12 - ",
        "12 - Walk In",
        "12 - \tPayment: Drop-in\t   20.00\tUnscheduled",
        "12 - \tPayment: Drop-in 2\t   15.00\tDue: 03/06/2026",
        "12 - Total\t\t   35.00",
        "12 - ",
    };
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines, expected);
    // Each block adds up to its total.
    double sum = 0.0;
    // Starting at index 4 skips the title and column-header block. Item lines start with "12 - \t"
    // and totals start with "12 - Total".
    for (size_t i = 4; i < lines.size(); ++i) {
        const std::string& t = lines[i];
        if (t.rfind("12 - \t", 0) == 0) {
            // Index 6 is just past the prefix "12 - \t", so this finds the tab after the
            // description. atof then reads the amount and stops at the next tab. For example,
            // "\tPayment: Shoes\t   60.00\tDue: ..." adds 60.00.
            const size_t a = t.find('\t', 6);
            sum += std::atof(t.substr(a + 1).c_str());
        } else if (t.rfind("12 - Total", 0) == 0) {
            // The total is the line's last tab-separated field. It must equal the sum of its
            // block's items, for example 60.00 + -40.00 = 20.00 for Carl, and the sum is reset for
            // the next block.
            EXPECT_NEAR(std::atof(t.substr(t.rfind('\t') + 1).c_str()), sum, 0.001) << t;
            sum = 0.0;
        }
    }
}

// Replaces the static setup hook, so TaxReport asks nothing and uses a period from 03/03 8:00 to
// 03/06 8:00 with the given mode. Mode 1 gives the grouped listing and mode 0 the category totals,
// as GoldenLines shows. Returning true lets the report go on. The hook stays in force for later
// reports until it is replaced.
static void SetTax(int mode)
{
    CReports::s_fnTaxReportSetup = [mode](CDatabase&, stTaxReportSetup& s) {
        s.dStart = D(2026, 3, 3, 8, 0);
        s.dEnd = D(2026, 3, 6, 8, 0);
        s.nMode = mode;
        return true;
    };
}

// Each report on the fixture studio: its lines as "slot kind text".
TEST_F(MoneyReports, GoldenLines)
{
    // name labels any failure; run opens exactly one report; expected is that report's full line
    // list.
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> expected;
    };
    // Carl's running balance: Old 0.00, then 40.00 paid gives -40.00; Bronze 480.00 gives 440.00;
    // First 25.00 gives 415.00. Cash at desk is bought and paid at once (30.50 each way), so the
    // balance stays 415.00. Shoes, still due, brings it to 475.00.
    const Case cases[] = {
        {"balance sheet of Carl: the cancelled contract owing nothing with the money paid on it, a contract "
         "and its received payment, then a payment record at once and a due one",
         [&] { CReports(db_.get()).BalanceSheetReport(money_.carl, 1); }, {
            "33 H Statment for Carl Student",
            "32 - ",
            "33 - Receipt\tDate\tDescription\tAmount\tPayment\tBalance",
            "32 - ----\t03/02/2026\tPurchase: Old\t0.00\t----\t0.00",
            "32 - \t03/04/2026\tPayment: Old pay\t----\t40.00\t-40.00",
            "32 - ----\t03/02/2026\tPurchase: Bronze\t480.00\t----\t440.00",
            "32 - #101\t03/04/2026\tPayment: First\t----\t25.00\t415.00",
            "32 - #7\t03/04/2026\tPurchase: Cash at desk\t30.50\t30.50\t415.00",
            "32 - \t03/05/2026\tShoes\t60.00\t----\t475.00",
        }},
        {"balance sheet of Eve: payment and refund of her contract",
         [&] { CReports(db_.get()).BalanceSheetReport(money_.eve1, 1); }, {
            "33 H Statment for Eve Twin",
            "32 - ",
            "33 - Receipt\tDate\tDescription\tAmount\tPayment\tBalance",
            "32 - ----\t03/03/2026\tPurchase: Silver\t200.00\t----\t200.00",
            "32 - \t03/03/2026\tPayment: Deposit\t----\t50.00\t150.00",
            "32 - \t03/05/2026\tRefund: Too much\t----\t10.00\t150.00",  // a refund is not owed
            // A refund of a payment made at once: shown, and the balance stays.
            "32 - \t03/05/2026\tRefund: Shoes back\t12.00\t12.00\t150.00",
        }},
        // Only money that moved changes the balance: not a credit, nor a payment still due; the
        // money received on the cancelled contract stays.
        {"daily balance table: whole days, unscheduled items left out; the title names the last day chosen",
         [&] {
             // The dates answered run from 8:00 on 03/03 to 8:00 on 03/05, yet the title and rows
             // cover whole days. The balance runs -80, -30, 10, 28, 53, 83.50. The unused 5.00
             // credit and the 60.00 still due leave it unchanged, and the refunds of 10.00 and
             // 12.00 bring it to 73.50 and then 61.50.
             AnswerDates(D(2026, 3, 3, 8, 0), D(2026, 3, 5, 8, 0));
             CReports(db_.get()).DailyBalanceTableReport();
         },
         {
            "35 H Balance for 03/03/2026 - 03/05/2026",
            "34 - ",
            "35 - Receipt\tDate\tTransaction type\tName\tAmount\tStatus\tFor\tBalance",
            "34 - \t03/03/2026\tPayment by studio to\tFloor Wax Co\t80.00\tPaid\t\t-80.00",
            "34 - \t03/03/2026\tPurchase list payment from\tTwin, Eve\t50.00\tReceived\t\t-30.00",
            "34 - \t03/04/2026\tPurchase list payment from\tStudent, Carl\t40.00\tReceived\t\t10.00",
            "34 - \t03/04/2026\tNon-purchase list payment from\tEve Twin\t18.00\tPaid\t\t28.00",
            "34 - #101\t03/04/2026\tPurchase list payment from\tPayer, Dana\t25.00\tReceived\t101\t53.00",
            "34 - #7\t03/04/2026\tNon-purchase list payment from\tCarl Student\t30.50\tPaid\t7\t83.50",
            "34 - \t03/04/2026\tCredit due on purchase to\tCarl Student\t5.00\tUnused\t\t83.50",
            "34 - \t03/05/2026\tPurchase list refund to\tTwin, Eve\t10.00\tApplied\t\t73.50",
            "34 - \t03/05/2026\tNon-purchase list payment from\tCarl Student\t60.00\tDue, scheduled\t\t73.50",
            "34 - \t03/05/2026\tNon-purchase list refund to\tEve Twin\t12.00\tGranted\t\t61.50",
        }},
        {"due from Dana: the contract billed to her, unscheduled first",
         [&] { CReports(db_.get()).DueReceivedReport('D', money_.dana); }, {
            "19 H \tDue from: Dana Payer",
            "18 - ",
            "19 H Date\tAmount\tDescription",
            "18 - ",
            "18 - Unscheduled\t  355.00\tRest",
            "18 - 03/06/2026\t  100.00\tSecond",
        }},
        {"received from Carl: his payment record and what he paid on the cancelled contract, not the contract "
         "billed to Dana",
         [&] { CReports(db_.get()).DueReceivedReport('R', money_.carl); }, {
            "19 H \tReceived from: Carl Student",
            "18 - ",
            "19 H Date\tAmount\tDescription",
            "18 - ",
            "18 - 03/04/2026\t   40.00\tOld pay",
            "18 - 03/04/2026\t   30.50\tCash at desk",
        }},
        {"due from Carl", [&] { CReports(db_.get()).DueReceivedReport('D', money_.carl); }, {
            "19 H \tDue from: Carl Student",
            "18 - ",
            "19 H Date\tAmount\tDescription",
            "18 - ",
            "18 - 03/05/2026\t   60.00\tShoes",
        }},
        // A purchase's refund is paid out by the studio, as a refund record is.
        {"tax report, detailed: two tax categories of one name in any case are one group",
         [&] {
             // Detailed mode groups entries by category with a total each. Payment to studio is 50
             // + 40 + 18 + 25 = 133.00, and Sales tax is 30.50 + 12.00 = 42.50.
             SetTax(1);
             CReports(db_.get()).TaxReport();
         },
         {
            "17 - \tTaxable Transactions 03/03/2026 - 03/06/2026",
            "7 - ",
            "17 - Date\tAmount\tDescription",
            "7 - ",
            "17 - Advertising",
            "7 - ",
            "16 - 03/03/2026\t80.00\tPolish, Floor Wax Co",
            "16 - Total\t80.00",
            "7 - ",
            "17 - Payment by studio",
            "7 - ",
            "16 - 03/05/2026\t10.00\tRefund: Too much, Eve Twin",
            "16 - Total\t10.00",
            "7 - ",
            "17 - Payment to studio",
            "7 - ",
            "16 - 03/03/2026\t50.00\tDeposit, Eve Twin",
            "16 - 03/04/2026\t40.00\tOld pay, Carl Student",
            "16 - 03/04/2026\t18.00\tTwin class, Eve Twin",
            "16 - 03/04/2026\t25.00\tFirst, Carl Student",
            "16 - Total\t133.00",
            "7 - ",
            "17 - Sales tax",
            "7 - ",
            "16 - 03/04/2026\t30.50\tCash at desk, Carl Student",
            "16 - 03/05/2026\t12.00\tRefund: Shoes back, Eve Twin",
            "16 - Total\t42.50",
        }},
        {"tax report, totals",
         [&] {
             // Totals mode gives the same category sums as the detailed case, one line per
             // category.
             SetTax(0);
             CReports(db_.get()).TaxReport();
         },
         {
            "17 - \tTaxable Transactions 03/03/2026 - 03/06/2026",
            "7 - ",
            "17 - Category\tAmount",
            "16 - Advertising\t80.00",
            "16 - Payment by studio\t10.00",
            "16 - Payment to studio\t133.00",
            "16 - Sales tax\t42.50",
        }},
        {"sale items: cancelled and converted contracts add nothing",
         [&] {
             // A week's period that covers every contract date of the fixture studio.
             AnswerDates(D(2026, 3, 1, 8, 0), D(2026, 3, 8, 8, 0));
             CReports(db_.get()).SaleItemsReport();
         },
         {
            "3 H \tReport on price list item sales in period 03/01/2026 - 03/08/2026",
            "2 - ",
            "3 H Item name\tCount",
            // By the letters: case does not count.
            "2 - group salsa\t1",
            "2 - Ten privates\t2",
        }},
        {"account activity of Checking",
         [&] {
             // PickAccount answers the account choice with Checking. The balance runs -80.00,
             // -30.00, 10.00, 35.00, 65.50 over the withdrawal and four deposits.
             PickAccount(money_.checking);
             CReports(db_.get()).AccountActivityReport();
         },
         {
            "21 H \t\tAccount Checking",
            "20 - ",
            "21 H Date\tTransaction\tDescription\tAmount\tBalance",
            "20 - ",
            "20 - 03/03/2026\tWithdrawal\tPolish, Floor Wax Co\t80.00\t-80.00",
            "20 - 03/03/2026\tDeposit\tDeposit, Twin, Eve\t50.00\t-30.00",
            "20 - 03/04/2026\tDeposit\tOld pay, Student, Carl\t40.00\t10.00",
            "20 - 03/04/2026\tDeposit\tFirst, Payer, Dana\t25.00\t35.00",
            "20 - 03/04/2026\tDeposit\tCash at desk, Student, Carl\t30.50\t65.50",
        }},
    };
    // CloseFrames after each case matters: an open frame makes the next report refuse, as the next
    // test shows.
    for (const Case& c : cases) {
        c.run();
        ASSERT_EQ(frames_.size(), 1u) << c.name;
        EXPECT_EQ(Lines(), c.expected) << c.name;
        CloseFrames();
    }
}


// Every report while a frame is open: the guard's text and no second frame.
TEST_F(MoneyReports, SecondReportIsRefusedWhileAFrameIsOpen)
{
    // This first report opens the frame that then blocks every report below.
    CReports(db_.get()).BalanceDueReport();
    ASSERT_EQ(frames_.size(), 1u);
    // One entry per report. A refused balance sheet returns 0.0.
    const std::vector<std::function<void(CReports&)>> reports = {
        [](CReports& r) { r.BalanceDueReport(); },
        [this](CReports& r) { EXPECT_EQ(r.BalanceSheetReport(money_.carl, 1), 0.0); },
        [](CReports& r) { r.DailyBalanceTableReport(); },
        [this](CReports& r) { r.DueReceivedReport('D', money_.carl); },
        [this](CReports& r) { r.DueReceivedReport('R', money_.carl); },
        [](CReports& r) { r.TaxReport(); },
        [](CReports& r) { r.SaleItemsReport(); },
        [](CReports& r) { r.AccountActivityReport(); },
    };
    // The tax hook is set so that a refusal of the tax report can only come from the guard, not
    // from a cancelled setup.
    SetTax(1);
    for (size_t i = 0; i < reports.size(); ++i) {
        // One queued IDOK answers the message box the guard raises for this report.
        dqtest::QueueAnswers({IDOK});
        CReports r(db_.get());
        reports[i](r);
        EXPECT_EQ(frames_.size(), 1u) << i;
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), "You already have a report view displayed. Please exit it before doing another report.")
            << i;
    }
    // The silent balance is not guarded and matches the sheet's last line.
    EXPECT_DOUBLE_EQ(CReports(db_.get()).BalanceSheetReport(money_.carl, 0), 475.0);
    EXPECT_EQ(frames_.size(), 1u);
}

// What Gina owes, worked by hand, is the same at the sign-in, on her statement, in the balance due
// and in her student report:
//   "Dropped"  cancelled, 300.00, 100.00 received, 20.00 refunded: owes nothing, 80.00 is hers -80.00
//   "Replaced" converted into "Current", 200.00, 50.00 received: counts nowhere             0.00
//   "Current"  in force, 250.00, 70.00 received                                           180.00
// Her balance: 100.00.
TEST_F(MoneyReports, EveryFigureOfWhatAStudentOwesCountsACancelledContractAlike)
{
    // Gina is a new person, so her figures do not mix with the fixture people's.
    const uint32_t gina = AddPerson('C', "Gina", "Grace");
    // Builds a contract for Gina with a single item at the given price and the given schedule,
    // saves it to the purchase table and returns its code.
    auto contract = [&](const char* name, int32_t status, double price,
                        std::vector<std::unique_ptr<CSchedulePayment>> payments) {
        CPurchaseRecord p;
        p.m_nPerson = gina;
        p.m_nStatus = status;
        p.m_sDescription = name;
        p.m_dDate = D(2026, 3, 2, 9, 0);
        p.m_Items.push_back(Item("Lessons", 'N', 1, price, NO_CODE));
        p.m_Payments = std::move(payments);
        return Save(TABLE_PURCHASE, p);
    };
    // Takes ownership of pointers released from Sched. An initializer_list cannot hold
    // unique_ptrs, because its elements are const and cannot be moved out.
    auto list = [](std::initializer_list<CSchedulePayment*> entries) {
        std::vector<std::unique_ptr<CSchedulePayment>> out;
        for (CSchedulePayment* e : entries) out.emplace_back(e);
        return out;
    };
    const DATE paid = D(2026, 3, 3, 9, 0);
    // 70.00 is received into Checking on 03/03 and 180.00 is left unscheduled. The contract's code
    // is kept for use as Replaced's status.
    const uint32_t current = contract("Current", CPurchaseRecord::STATUS_ACTIVE, 250.0,
                                      list({Sched('R', paid, 70.0, "Deposit", money_.checking).release(),
                                            Sched('U', 0.0, 180.0, "Rest").release()}));
    // 100.00 received less 20.00 refunded leaves 80.00 of hers on a cancelled contract, counted as
    // -80.00.
    contract("Dropped", CPurchaseRecord::STATUS_CANCELLED, 300.0,
             list({Sched('R', paid, 100.0, "Paid", money_.checking).release(),
                   Sched('F', D(2026, 3, 4, 9, 0), 20.0, "Back").release()}));
    // Its status holds Current's code, which marks it converted into Current, so neither its price
    // nor its 50.00 counts.
    contract("Replaced", static_cast<int32_t>(current), 200.0,
             list({Sched('R', paid, 50.0, "Moved", money_.checking).release()}));
    // Reloads the studio, so every figure below is read from what was saved.
    Reopen();
    DatabaseOpen = 1;

    struct stContract {
        const char* name;
        const char* studentLine;  // how the student report names it; nullptr: not listed
        const char* owes;         // its figure; nullptr: counted nowhere
    };
    const stContract contracts[] = {
        {"Dropped", "22 - Cancelled: Dropped ", "-80.00"},
        {"Replaced", nullptr, nullptr},
        {"Current", "22 - Current ", "180.00"},
    };
    // -80.00 + 0.00 + 180.00 = 100.00.
    const double balance = 100.0;

    // The same 100.00 is checked four ways: here, on the statement, in the balance due and in the
    // student report.
    EXPECT_DOUBLE_EQ(db_->GetPersonBalance(gina), balance) << "sign-in";
    EXPECT_DOUBLE_EQ(CReports(db_.get()).BalanceSheetReport(gina, 1), balance) << "statement";
    const std::vector<std::string> statement = Lines();
    ASSERT_FALSE(statement.empty());
    // The last field of the statement's last line is its final balance.
    EXPECT_EQ(statement.back().substr(statement.back().rfind('\t') + 1), "100.00");
    CloseFrames();

    CReports(db_.get()).BalanceDueReport();
    const std::vector<std::string> due = Lines();
    CloseFrames();
    // Gina's block starts at her name line, and its total is the first Total line after it. The
    // searches at 402 stay inside this range, so lines from other people's blocks cannot match.
    const auto name = std::find(due.begin(), due.end(), "12 - Grace, Gina");
    ASSERT_NE(name, due.end());
    const auto total = std::find_if(name, due.end(), [](const std::string& l) { return l.rfind("12 - Total", 0) == 0; });
    ASSERT_NE(total, due.end());
    EXPECT_EQ(*total, "12 - Total\t\t  100.00");

    CReports(db_.get()).StudentSummaryReport(gina);
    const std::vector<std::string> student = Lines();
    CloseFrames();

    for (const stContract& c : contracts) {
        SCOPED_TRACE(c.name);
        // The prefix of this contract's item line in the balance due. The amount field follows it.
        const std::string dueLine = std::string("12 - \tContract: ") + c.name + "\t";
        const auto at = std::find_if(name, total, [&](const std::string& l) { return l.rfind(dueLine, 0) == 0; });
        // A contract counts as listed if its name appears between spaces, or if a line starts with
        // "22 - " followed by the name.
        const auto listed = std::find_if(student.begin(), student.end(), [&](const std::string& l) {
            return l.find(std::string(" ") + c.name + " ") != std::string::npos ||
                   l.rfind(std::string("22 - ") + c.name + " ", 0) == 0;
        });
        // A contract counted nowhere must appear in neither report.
        if (!c.owes) {
            EXPECT_EQ(at, total) << "balance due";
            EXPECT_EQ(listed, student.end()) << "student report";
            continue;
        }
        ASSERT_NE(at, total) << "balance due";
        // The amount is right-aligned to 8 characters, so "180.00" is compared as "  180.00".
        EXPECT_EQ(at->substr(dueLine.size(), at->find('\t', dueLine.size()) - dueLine.size()),
                  Format("%8s", c.owes));
        ASSERT_NE(listed, student.end()) << "student report";
        EXPECT_EQ(listed->rfind(c.studentLine, 0), 0u) << *listed;
        // The first "Balance due" line after the contract's line is taken as that contract's
        // figure.
        const auto owed = std::find_if(listed, student.end(),
                                       [](const std::string& l) { return l.rfind("22 - \tBalance due\t", 0) == 0; });
        ASSERT_NE(owed, student.end());
        EXPECT_EQ(*owed, std::string("22 - \tBalance due\t") + c.owes);
    }
}

// For each fixture person, the silent balance (mode 0) must equal the shown one (mode 1) and the
// sheet's last balance.
TEST_F(MoneyReports, SilentBalanceIsTheSheetsLastBalance)
{
    for (uint32_t person : {money_.carl, money_.dana, money_.eve1, money_.eve2}) {
        const double silent = CReports(db_.get()).BalanceSheetReport(person, 0);
        const double shown = CReports(db_.get()).BalanceSheetReport(person, 1);
        EXPECT_DOUBLE_EQ(silent, shown);
        const std::vector<std::string> lines = Lines();
        ASSERT_GE(lines.size(), 3u);
        // More than three lines means at least one entry below the three-line title block.
        if (lines.size() > 3) EXPECT_EQ(lines.back().substr(lines.back().rfind('\t') + 1), Format("%.2f", silent));
        else EXPECT_EQ(silent, 0.0);  // no contracts and no payments: the title block only
        CloseFrames();
    }
}

// A cancelled selection and a format list without the report's slots: no frame, no flag, the
// refresh hold as before.
TEST_F(MoneyReports, CancelAndMissingFormatsOpenNothing)
{
    // Every case must leave the refresh hold at this value, including those that stop early.
    const uint32_t hold = db_->m_nDisableRefreshCount;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void(CReports&)> run;
        // A box is only queued an answer when one is expected.
        std::string box;  // the message expected, "" for none
    };
    const Case cases[] = {
        {"table, dates cancelled", [this] { Cancel(); }, [](CReports& r) { r.DailyBalanceTableReport(); }, ""},
        {"sale items, dates cancelled", [this] { Cancel(); }, [](CReports& r) { r.SaleItemsReport(); }, ""},
        {"account, no choice", [this] { Cancel(); }, [](CReports& r) { r.AccountActivityReport(); }, ""},
        {"tax, setup cancelled",
         [] { CReports::s_fnTaxReportSetup = [](CDatabase&, stTaxReportSetup&) { return false; }; },
         [](CReports& r) { r.TaxReport(); }, ""},
        {"sale items, none in the period", [this] { AnswerDates(D(2025, 1, 1, 8, 0), D(2025, 1, 8, 8, 0)); },
         [](CReports& r) { r.SaleItemsReport(); }, "None to report."},
        {"balance sheet, formats cut at 30", [this] { CutFormats(30); },
         [this](CReports& r) { EXPECT_EQ(r.BalanceSheetReport(money_.carl, 1), 0.0); },
         "The report cannot be made: format 32 is missing from the database."},
        {"table, formats cut at 30", [this] { CutFormats(30); }, [](CReports& r) { r.DailyBalanceTableReport(); },
         "The report cannot be made: format 34 is missing from the database."},
        {"balance due, formats cut at 13", [this] { CutFormats(13); }, [](CReports& r) { r.BalanceDueReport(); },
         "The report cannot be made: format 13 is missing from the database."},
        {"tax, format 7 missing", [this] { CutFormats(38, 7); }, [](CReports& r) { r.TaxReport(); },
         "The report cannot be made: format 7 is missing from the database."},
    };
    for (const Case& c : cases) {
        // Formats and the tax hook are reset each time, because an earlier case may have cut
        // formats or replaced the hook.
        db_->ClearFormat();
        db_->SetDefaultFormats();
        SetTax(1);
        c.prepare();
        const size_t boxes = Boxes().size();
        if (!c.box.empty()) dqtest::QueueAnswers({IDOK});
        {
            CReports r(db_.get());
            c.run(r);
        }
        EXPECT_TRUE(frames_.empty()) << c.name;
        EXPECT_EQ(ReportViewDisplayed, 0) << c.name;
        EXPECT_EQ(db_->m_nDisableRefreshCount, hold) << c.name;
        if (c.box.empty()) {
            EXPECT_EQ(Boxes().size(), boxes) << c.name;
        } else {
            // Each message names the slot the report lacks: 32 for the sheet, 34 for the table, 13
            // for balance due and 7 for tax, the same slots their lines show in GoldenLines.
            ASSERT_EQ(Boxes().size(), boxes + 1) << c.name;
            EXPECT_EQ(Boxes().back(), c.box) << c.name;
        }
    }
    // No account categories at all.
    db_->ClearFormat();
    db_->SetDefaultFormats();
    // Every category is retyped to 'T', so none is left for the account choice.
    for (const stIndex& e : *db_->GetItemList(TABLE_CATEGORY)) static_cast<CCategory*>(e.pItem)->m_cType = 'T';
    dqtest::QueueAnswers({IDOK});
    CReports(db_.get()).AccountActivityReport();
    EXPECT_TRUE(frames_.empty());
    EXPECT_EQ(Boxes().back(), "No categories specified");
}


// The student view's commands on the highlighted person, enabled from level 7.
TEST_F(MoneyReports, StudentViewCommandsReportOnTheHighlightedPerson)
{
    ui::FrameWindow frame;
    CStudentView view;
    // The view is shown with Dana highlighted. Every command below reports on her.
    ASSERT_TRUE(ShowStudentView(frame, view, money_.dana));
    auto enabled = [&](int id) { return IsEnabled(view, id); };
    const struct {
        int id;
        std::string title;
    } cases[] = {
        {CStudentView::kCmdBalanceSheet, "33 H Statment for Dana Payer"},
        {CStudentView::kCmdDue, "19 H \tDue from: Dana Payer"},
        {CStudentView::kCmdReceived, "19 H \tReceived from: Dana Payer"},
    };
    for (const auto& c : cases) {
        // Level 6 is one below the level where these commands are enabled.
        UserAccessLevel = 6;
        EXPECT_FALSE(enabled(c.id)) << c.id;
        UserAccessLevel = 7;
        EXPECT_TRUE(enabled(c.id)) << c.id;
        // OnCommand opens the report for the highlighted person. Its first line names Dana.
        view.OnCommand(c.id, 0);
        ASSERT_EQ(frames_.size(), 1u) << c.id;
        EXPECT_EQ(Lines().front(), c.title);
        CloseFrames();
    }
}


// The balance-due report printed from its frame to "PDF file", read back as text.
TEST_F(MoneyReports, BalanceDuePrintsToAPdfFile)
{
    // The PDF is read back as text, so the test cannot run without a text extractor.
    if (!HasPdfToText()) GTEST_SKIP();
    const std::string text = PrintedText([&] { CReports(db_.get()).BalanceDueReport(); }, "due");
    // Only parts of the text are looked for, since the extracted text's layout is not compared.
    for (const char* part : {"Balance due, 03/04/2026 10:00AM", "Payer, Dana", "Contract: Bronze", "455.00",
                             "Walk In", "Payment: Drop-in 2", "35.00"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}


// The edge cases, each a change to the fixture studio in memory and the lines it gives.
TEST_F(MoneyReports, EdgeCases)
{
    // Finds a payment by its text and throws with that text if none matches, so a misnamed case
    // fails plainly instead of editing another record.
    auto payment = [this](const std::string& text) -> CPaymentRecord& {
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
            if (static_cast<CPaymentRecord*>(e.pItem)->m_sText == text) return *static_cast<CPaymentRecord*>(e.pItem);
        throw std::runtime_error(text);
    };
    // The same lookup for purchases, by description.
    auto purchase = [this](const std::string& text) -> CPurchaseRecord& {
        for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE))
            if (static_cast<CPurchaseRecord*>(e.pItem)->m_sDescription == text)
                return *static_cast<CPurchaseRecord*>(e.pItem);
        throw std::runtime_error(text);
    };
    auto table = [this] {
        AnswerDates(D(2026, 3, 3, 8, 0), D(2026, 3, 5, 8, 0));
        CReports(db_.get()).DailyBalanceTableReport();
    };
    auto tax = [this] {
        SetTax(1);
        CReports(db_.get()).TaxReport();
    };
    auto account = [this] {
        PickAccount(money_.checking);
        CReports(db_.get()).AccountActivityReport();
    };
    auto due = [this] { CReports(db_.get()).BalanceDueReport(); };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> run;
        std::vector<std::string> present;
        std::vector<std::string> absent;  // parts no line holds
    };
    // With Silver billed to Carl at 20.00: 20 - 50 + 10 = -20, plus the -40 kept from Old, plus
    // the 60 due, gives 0. So Carl has no block even though none of his lines is zero.
    const Case cases[] = {
        {"balance due: a sum that cancels out gives no block, though its lines are not zero",
         [&] {
             // 20 - 50 received + 10 refunded = -20, and the 40.00 kept from the cancelled "Old",
             // against 60 due
             purchase("Silver").m_nPayer = money_.carl;
             purchase("Silver").m_Items[0]->m_dAmount = 20.0;
         },
         due, {"12 - Payer, Dana"}, {"Student, Carl", "Contract: Silver"}},
        {"balance due: an overpaid contract counts and is listed",
         [&] { purchase("Silver").m_Items[0]->m_dAmount = 20.0; }, due,
         {"12 - \tContract: Silver\t  -20.00\tContract: 03/03/2026", "12 - Total\t\t  -20.00"}, {}},
        {"daily table: the start day's midnight is in, the day after the end at midnight is out",
         [&] {
             // Midnight on 03/03 is at the start of the first day and is listed. 03/06 at midnight
             // is past 03/05, the last day chosen, and is left out.
             payment("Polish").m_dDate = D(2026, 3, 3);
             payment("Shoes back").m_dDate = D(2026, 3, 6);
         },
         table, {"34 - \t03/03/2026\tPayment by studio to\tFloor Wax Co\t80.00\tPaid\t\t-80.00"},
         {"\t03/06/2026\t"}},
        {"tax: an entry at the start is in, one at the end is out",
         [&] {
             // The tax period includes its start at 8:00 on 03/03 but not its end at 8:00 on
             // 03/06.
             payment("Polish").m_dDate = D(2026, 3, 3, 8, 0);
             payment("Shoes back").m_dDate = D(2026, 3, 6, 8, 0);
         },
         tax, {"16 - 03/03/2026\t80.00\tPolish, Floor Wax Co"}, {"Refund: Shoes back"}},
        {"account: a refund of the account is a withdrawal; a due payment is left out",
         [&] {
             // Charged to Checking, the 12.00 refund becomes a withdrawal and takes 65.50 down to
             // 53.50. Shoes is still due, so it stays out.
             payment("Shoes back").m_nField15 = money_.checking;
             payment("Shoes").m_nField15 = money_.checking;
         },
         account, {"20 - 03/05/2026\tWithdrawal\tShoes back, Twin, Eve\t12.00\t53.50"}, {"Shoes, Student, Carl"}},
    };
    for (const Case& c : cases) {
        // Reopening before each case throws away the previous case's changes in memory.
        Reopen();
        DatabaseOpen = 1;
        c.change();
        c.run();
        ASSERT_EQ(frames_.size(), 1u) << c.name;
        const std::vector<std::string> lines = Lines();
        for (const std::string& line : c.present)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << c.name << ": " << line;
        for (const std::string& part : c.absent)
            for (const std::string& line : lines) EXPECT_EQ(line.find(part), std::string::npos) << c.name << ": " << line;
        CloseFrames();
    }
    // An empty studio: the title block only.
    db_->ClearTable(TABLE_PAYMENT);
    db_->ClearTable(TABLE_PURCHASE);
    due();
    EXPECT_EQ(Lines().size(), 4u);
}

}  // namespace

namespace {

// The period a report asks for starts on the studio's first day of the week.
TEST_F(MoneyReports, ReportDatesStartOnTheStudiosFirstDayOfTheWeek)
{
    // Wednesday 03/11/2026. Sunday-first gives 03/08, Monday-first 03/09 and Saturday-first 03/07,
    // each ending a week later.
    FixClock(2026, 3, 11, 10, 0);  // a Wednesday
    struct stCase {
        int firstDay;  // 1 Sunday .. 7 Saturday
        const char* start;
        const char* end;
    };
    const stCase cases[] = {{1, "03/08/2026", "03/15/2026"}, {2, "03/09/2026", "03/16/2026"}, {7, "03/07/2026", "03/14/2026"}};
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.firstDay);
        db_->m_Parameters.SetInt(param::kStartDayOfWeek, c.firstDay);
        // The script checks the dialog's default dates and then cancels, so no frame opens. It
        // captures c by reference, which holds only while it runs inside this iteration's report
        // call.
        ui::test::GetHooks().dialogScripts.push_back([&](ui::Dialog& d) {
            auto& dates = static_cast<CDialogReportDates&>(d);
            EXPECT_EQ(dates.m_StartDate.GetText(), c.start);
            EXPECT_EQ(dates.m_EndDate.GetText(), c.end);
            ui::test::Click(d, ui::IDCANCEL);
        });
        CReports(db_.get()).DailyBalanceTableReport();
    }
}

}  // namespace
