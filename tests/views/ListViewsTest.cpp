// The payment, purchase, schedule-item and mail-list views on the studio fixture, saved, closed
// and read back, on the fixed clock.

#include "tests/studio/StudioFixture.h"

#include "database/DatabaseUi.h"
#include "dialogs/DialogMaillist.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Font.h"
#include "platform/ui/ListBox.h"
#include "views/MaillistView.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/ScheduleView.h"
#include "widgets/CommandGuards.h"
#include "common/TextFormat.h"
#include "platform/host/Format.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "platform/ui/PageModel.h"
#include "records/PackageRecord.h"
#include "records/PriceListItem.h"
#include "records/ScheduleRecord.h"
#include "tests/views/ViewLines.h"

namespace {


// Asks the view whether command `id` is enabled, the way a menu would before it opens. A fresh
// CmdUI goes through the view's registered update handlers and then through the view's own
// UpdateCommandState, and the enable state it ends with is the answer. Tests use this to check
// greying without showing a menu.
bool Enabled(CScrollBase& view, int id)
{
    ui::CmdUI cmd(id);
    view.Updaters().RunUpdateHandler(cmd);
    view.UpdateCommandState(cmd);
    return cmd.IsEnabled();
}

// The purchase editor of a convert: OK on the copy it is shown.
class EditorOk : public IDatabaseUi {
public:
    // Every edit request is recorded by its table and answered with 1, and no dialog is shown.
    // CancelUncancelAndConvertAfterReopening checks from this that the convert asked for exactly
    // one edit, and that it was of TABLE_PURCHASE.
    int EditItemDialog(CDatabase&, uint8_t table, void*, int, const stDataToken*) override
    {
        tables.push_back(table);
        return 1;
    }
    // The tables, in the order the edit requests came.
    std::vector<uint8_t> tables;
};

// Each test starts from the studio fixture with a database open at level 9 and the default
// list-view operations. Two more records are saved on top of it: the 1995 payment and Ada's "Amber
// shoes" purchase. Everything is then read back from the file, so the views show what was saved
// rather than objects still in memory. The frame is for views that need a parent window; the
// mail-list tests create theirs in it.
class ListViewsTest : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        DatabaseOpen = 1;
        UserAccessLevel = 9;
        // The seams are set back to their defaults, so a seam that an earlier test replaced cannot
        // answer for this one.
        ListViewOperations() = DefaultListViewOperations();
        BuildStudio();
        // A payment from before the program's earliest date.
        CPaymentRecord old;
        old.m_cType = 'P';
        old.m_cReceived = 'R';
        old.m_dAmount = 12.0;
        old.m_dDate = D(1995, 12, 31, 9, 0);
        old.m_sName = "Old Supply";
        old.m_sText = "Chairs";
        oldPayment_ = Save(TABLE_PAYMENT, old);
        // A second student's purchase with two payments not yet scheduled.
        ada_ = AddPerson('C', "Ada", "Zeller");
        CPurchaseRecord shoes;
        shoes.m_nPerson = ada_;
        shoes.m_sDescription = "Amber shoes";
        shoes.m_dDate = D(2026, 3, 1, 15, 0);
        // A payment of kind 'U' with date 0 is the kind PaymentLinesAllAndDue lists as
        // "Unscheduled ... Due". Two of them give Ada's purchase two payments not yet scheduled.
        shoes.m_Payments.push_back(Scheduled('U', 0.0, 40.0));
        shoes.m_Payments.push_back(Scheduled('U', 0.0, 60.0));
        shoes_ = Save(TABLE_PURCHASE, shoes);
        // From here on, every record the tests see comes from the file. DatabaseOpen is set again
        // afterwards, so the flag holds whatever StudioTest::Reopen left in it.
        Reopen();
        DatabaseOpen = 1;
        frame_ = std::make_unique<ui::FrameWindow>();
        ASSERT_TRUE(frame_->CreateFrame("views", {0, 0, 640, 480}));
    }
    void TearDown() override
    {
        // The frame and the views in it go first, before StudioTest tears down the database they
        // showed.
        frame_.reset();
        ListViewOperations() = DefaultListViewOperations();
        DatabaseOpen = 0;
        UserAccessLevel = 0;
        StudioTest::TearDown();
    }
    // The file read back, logged on as the desk's user (level 9).
    void Reopen()
    {
        // The reopened database starts again at level 9. A test that lowers the level must
        // therefore lower it again after each Reopen or ReopenInto, as
        // DeletingMoneyNeedsTheLevelThatDeletesAStudent does.
        StudioTest::Reopen();
        db_->SetUserAccessLevel(9);
    }
    // The view's lines are cleared before the reopen, so nothing in it refers to the database
    // about to be replaced. Then the same view object is pointed at the new database. Its own
    // settings, such as a schedule filter, stay as they were.
    void ReopenInto(CScrollBase& view)
    {
        view.ClearLines();
        Reopen();
        view.SetLineViewDatabase(db_.get());
    }
    // The line of the view whose text starts with `start`, or -1.
    static int FindLine(CScrollBase& view, const std::string& part)
    {
        // The search is for `part` anywhere in a line, and the first match wins. The view's header
        // line is text 0 in ViewLines, while m_nHiLiteLine counts data lines only, so one is taken
        // off when there is a header. For example, in PaymentLinesAllAndDue "30.50" is text 8, so
        // FindLine returns 7.
        const std::vector<std::string> texts = ViewLines(view);
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return static_cast<int>(i) - (view.m_bHeader ? 1 : 0);
        return -1;
    }

    // Ada's waltz lessons: 213.00 received, 57.00 refunded, 300.00 due (and `alsoDue` when not 0).
    uint32_t SaveWaltzLessons(double alsoDue = 0.0)
    {
        CPurchaseRecord lessons;
        lessons.m_nPerson = ada_;
        lessons.m_sDescription = "Waltz lessons";
        lessons.m_dDate = D(2026, 3, 2, 10, 0);
        lessons.m_Payments.push_back(Scheduled('R', D(2026, 3, 2, 10, 0), 213.0));
        lessons.m_Payments.push_back(Scheduled('F', D(2026, 3, 3, 10, 0), 57.0));
        lessons.m_Payments.push_back(Scheduled('U', 0.0, 300.0));
        // With 0 there is no fourth payment. DeletingMoneyNeedsTheLevelThatDeletesAStudent passes
        // 19.75 to get a payment that carries no money.
        if (alsoDue != 0.0) lessons.m_Payments.push_back(Scheduled('U', 0.0, alsoDue));
        return Save(TABLE_PURCHASE, lessons);
    }

    // These stay NO_CODE until SetUp saves the records.
    uint32_t oldPayment_ = NO_CODE, ada_ = NO_CODE, shoes_ = NO_CODE;
    std::unique_ptr<ui::FrameWindow> frame_;
};

// Payments without a date come first, then the dated ones in date order. Status and "For" come
// from the kind of record behind each line.
TEST_F(ListViewsTest, PaymentLinesAllAndDue)
{
    CPaymentView view;
    view.SetLineViewDatabase(db_.get());
    const std::vector<std::string> all = {
        "Date\tTransaction type\tName\tAmount\tStatus\tFor",
        "Unscheduled\tPurchase list payment from\tStudent, Carl\t355.00\tDue\t",
        "Unscheduled\tPurchase list payment from\tZeller, Ada\t40.00\tDue\t",
        "Unscheduled\tPurchase list payment from\tZeller, Ada\t60.00\tDue\t",
        "12/31/1995\tPayment by studio to\tOld Supply\t12.00\tPaid\t",
        "03/02/2026\tDiscount to\tStudent, Carl\t48.00\tApplied\tDiscount",
        "03/03/2026\tPayment by studio to\tFloor Wax Co\t80.00\tPaid\t",
        "03/04/2026\tPurchase list payment from\tStudent, Carl\t25.00\tReceived\t",
        "03/04/2026\tNon-purchase list payment from\tCarl Student\t30.50\tPaid\t",
        "03/06/2026\tPurchase list payment from\tStudent, Carl\t100.00\tDue\t",
    };
    EXPECT_EQ(ViewLines(view), all);
    // All is greyed while all payments are already shown.
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdAll));
    // "All" while all are shown does not rebuild: a payment gone from memory stays listed.
    // "All" while all are shown does not rebuild: a payment added in memory is not listed yet.
    auto* added = new CPaymentRecord;
    added->m_nCode = 999;
    added->m_dDate = D(2026, 3, 9, 9, 0);
    db_->AddIndex(TABLE_PAYMENT, added, 999, static_cast<uint32_t>(db_->GetItemList(TABLE_PAYMENT)->size()), 0,
                  0xFFFFFFFE, -1);
    view.OnCommand(CPaymentView::kCmdAll, 0);
    EXPECT_EQ(view.m_aLines.size(), all.size() - 1);
    // The record is taken back out of both the record pointers and the index, so the next steps
    // see only the file's payments.
    db_->DeleteItemPointer(TABLE_PAYMENT, added);
    db_->GetItemList(TABLE_PAYMENT)->pop_back();

    // Only the lines with status Due remain: the three unscheduled payments and the dated 100.00.
    view.OnCommand(CPaymentView::kCmdDue, 0);
    EXPECT_EQ(ViewLines(view), (std::vector<std::string>{
                               "Date\tTransaction type\tName\tAmount\tStatus\tFor",
                               "Unscheduled\tPurchase list payment from\tStudent, Carl\t355.00\tDue\t",
                               "Unscheduled\tPurchase list payment from\tZeller, Ada\t40.00\tDue\t",
                               "Unscheduled\tPurchase list payment from\tZeller, Ada\t60.00\tDue\t",
                               "03/06/2026\tPurchase list payment from\tStudent, Carl\t100.00\tDue\t",
                           }));
    EXPECT_TRUE(Enabled(view, CPaymentView::kCmdAll));
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdDue));
}

// The refund is asked for through the addItem seam. This seam answers 2, so no dialog opens; the
// last step shows the command greys without it.
TEST_F(ListViewsTest, RefundNeedsAReceivedPaymentAndLevelEight)
{
    ListViewOperations().addItem = [](CDatabase&, uint8_t, const stDataToken&) { return 2; };
    CPaymentView view;
    view.SetLineViewDatabase(db_.get());
    // The 30.50 line is the non-purchase payment received at the desk.
    view.m_nHiLiteLine = FindLine(view, "30.50");
    ASSERT_GE(view.m_nHiLiteLine, 0);
    UserAccessLevel = 7;
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdRefund));
    UserAccessLevel = 8;
    EXPECT_TRUE(Enabled(view, CPaymentView::kCmdRefund));
    // A payment by the studio is no received payment; nor is a scheduled payment.
    view.m_nHiLiteLine = FindLine(view, "Floor Wax Co");
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdRefund));
    view.m_nHiLiteLine = FindLine(view, "355.00");
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdRefund));
    // Without the payment editor, no refund.
    ListViewOperations().addItem = nullptr;
    view.m_nHiLiteLine = FindLine(view, "30.50");
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdRefund));
}

// Each seam call is written down as the table number it got, the request's type letter, index1,
// and the code of the record it carries (-1 without one). The expected list thus gives the order
// of the calls and what each one asked for.
TEST_F(ListViewsTest, StubSeamsGetTheirRequests)
{
    std::vector<std::string> requests;
    ListViewOperations().addItem = [&](CDatabase&, uint8_t table, const stDataToken& request) {
        // Requests that carry no record give -1 here.
        const auto* payment = static_cast<const CPaymentRecord*>(request.record);
        requests.push_back(Format("%u %c %d %d", table, request.type, request.index1,
                                  payment ? static_cast<int32_t>(payment->m_nCode) : -1));
        return 2;
    };
    CPaymentView payments;
    payments.SetLineViewDatabase(db_.get());
    for (int id : {int(CPaymentView::kCmdToStudio), int(CPaymentView::kCmdByStudio), int(CPaymentView::kCmdCredit)})
        payments.OnCommand(id, 0);
    // The refund request carries both the payer and the highlighted payment: the "q" entry has
    // Carl's code in index1 and the received payment's code.
    payments.m_nHiLiteLine = FindLine(payments, "30.50");
    payments.OnCommand(CPaymentView::kCmdRefund, 0);
    CScheduleView schedule;
    schedule.SetLineViewDatabase(db_.get());
    // The schedule view's two add commands reach the same seam with their own table number and
    // types N and S.
    schedule.OnCommand(CScheduleView::kCmdAddItem, 0);
    schedule.OnCommand(CScheduleView::kCmdAddScheduledPurchase, 0);
    EXPECT_EQ(requests, (std::vector<std::string>{
                            // The credit is for the student of the highlighted line.
                            "11 R -1 -1", "11 P -1 -1", Format("11 c %d -1", static_cast<int32_t>(codes_.carl)),
                            Format("11 q %d %d", static_cast<int32_t>(codes_.carl), static_cast<int32_t>(codes_.received)),
                            "12 N -1 -1", "12 S -1 -1"}));
}

TEST_F(ListViewsTest, ScheduledPaymentDeletes)
{
    CPaymentView view;
    view.SetLineViewDatabase(db_.get());
    // The only payment of Carl's purchase not yet scheduled stays.
    view.m_nHiLiteLine = FindLine(view, "355.00");
    // This answers the message box that refuses the delete, so the test does not wait on it.
    dqtest::QueueAnswers({ui::IDOK});
    view.OnCommand(CPaymentView::kCmdDelete, 0);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "Can not delete all payments for a purchase.");
    // Carl's purchase keeps all four of its payments.
    EXPECT_EQ(Purchase(codes_.purchase)->m_Payments.size(), 4u);
    // One of Ada's two goes, and is gone after reopening.
    view.m_nHiLiteLine = FindLine(view, "40.00");
    view.OnCommand(CPaymentView::kCmdDelete, 0);
    EXPECT_LT(FindLine(view, "40.00"), 0);
    // The delete is checked again from the file, not only in memory: Ada's purchase keeps just the
    // 60.00.
    ReopenInto(view);
    ASSERT_EQ(Purchase(shoes_)->m_Payments.size(), 1u);
    EXPECT_EQ(Purchase(shoes_)->m_Payments[0]->m_dAmount, 60.0);
    EXPECT_LT(FindLine(view, "40.00"), 0);
}

// A Delete leaves no line highlighted: a second Delete at once removes nothing, until the clerk
// picks a line again; a Delete refused keeps the highlight where it was.
TEST_F(ListViewsTest, DeleteLeavesNoLineHighlighted)
{
    CPaymentView view;
    view.SetLineViewDatabase(db_.get());
    const std::vector<std::string> before = ViewLines(view);
    view.m_nHiLiteLine = FindLine(view, "40.00");
    ASSERT_GE(view.m_nHiLiteLine, 0);
    // The Delete key takes the same path as the delete command. The 40.00 is due and carries no
    // money, so it goes without a question.
    view.HandleKey(ui::VK_DELETE, false);
    EXPECT_LT(FindLine(view, "40.00"), 0);
    EXPECT_EQ(view.m_nHiLiteLine, -1);
    // With no line highlighted, Edit and Delete both grey.
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdDelete));
    EXPECT_FALSE(Enabled(view, CPaymentView::kCmdEdit));
    const std::vector<std::string> afterOne = ViewLines(view);
    EXPECT_EQ(afterOne.size() + 1, before.size());
    // The box log is emptied so that the next check proves the second Delete and the delete
    // command showed nothing at all.
    ui::test::GetHooks().messageBoxTexts.clear();
    view.HandleKey(ui::VK_DELETE, false);
    view.OnCommand(CPaymentView::kCmdDelete, 0);
    EXPECT_EQ(ViewLines(view), afterOne);
    EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
    // Scrolling and another desk's change keep the view without a highlight; Down picks the first line.
    view.OnVScroll(ui::SB_BOTTOM, 0);
    ReopenInto(view);
    EXPECT_EQ(view.m_nHiLiteLine, -1);
    // Down from no highlight lands on the first data line.
    view.HandleKey(ui::VK_DOWN, false);
    EXPECT_EQ(view.m_nHiLiteLine, 0);
    // The last payment of a purchase is refused: the highlight stays on it.
    const int last = FindLine(view, "60.00");
    view.m_nHiLiteLine = last;
    dqtest::QueueAnswers({ui::IDOK});
    view.HandleKey(ui::VK_DELETE, false);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "Can not delete all payments for a purchase.");
    EXPECT_EQ(view.m_nHiLiteLine, last);
}

// Money that moved is removed only after a question that names it and the student; No keeps it.
TEST_F(ListViewsTest, ReceivedOrRefundedMoneyGoesOnlyAfterTheQuestion)
{
    // The saved purchase has three payments: 213.00 received, 57.00 refunded and 300.00 due.
    // ReopenInto makes the view list them from the file.
    const uint32_t code = SaveWaltzLessons();
    CPaymentView view;
    view.SetLineViewDatabase(db_.get());
    ReopenInto(view);
    const struct {
        const char* amount;
        int answer;
        const char* question;
        size_t left;
    } steps[] = {
        {"213.00", ui::IDNO, "Remove the payment of $213.00 received from Ada Zeller?", 3},
        // The refund goes first: received money stays at least what was refunded of it.
        {"57.00", ui::IDYES, "Remove the refund of $57.00 made to Ada Zeller?", 2},
        {"213.00", ui::IDYES, "Remove the payment of $213.00 received from Ada Zeller?", 1},
    };
    // The steps run in order on the same purchase. No on the 213.00 keeps 3 payments. Yes on the
    // 57.00 refund leaves 2. Yes on the 213.00 then leaves 1, the 300.00 due.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.question);
        ui::test::GetHooks().messageBoxes.clear();
        view.m_nHiLiteLine = FindLine(view, step.amount);
        ASSERT_GE(view.m_nHiLiteLine, 0);
        dqtest::QueueAnswers({step.answer});
        view.OnCommand(CPaymentView::kCmdDelete, 0);
        ASSERT_EQ(ui::test::GetHooks().messageBoxes.size(), 1u);
        EXPECT_EQ(ui::test::GetHooks().messageBoxes[0].text, step.question);
        // MB_DEFBUTTON2 makes No the default button, so Return alone keeps the payment.
        EXPECT_EQ(ui::test::GetHooks().messageBoxes[0].style, static_cast<uint32_t>(MB_YESNO | MB_DEFBUTTON2));
        EXPECT_EQ(Purchase(code)->m_Payments.size(), step.left);
    }
}

// A payment record whose money was taken is named in its question too, by its person or, with none,
// by its own name text; a due one keeps the plain question.
TEST_F(ListViewsTest, ReceivedPaymentRecordGoesOnlyAfterTheQuestionNamingIt)
{
    // Every record is dated 03/05/2026 so the plain question's date text is fixed. The saved
    // record's code is returned.
    auto record = [&](char type, char received, double amount, uint32_t person = NO_CODE, const char* name = "") {
        CPaymentRecord p;
        p.m_cType = type;
        p.m_cReceived = received;
        p.m_dAmount = amount;
        p.m_nPerson = person;
        p.m_sName = name;
        p.m_dDate = D(2026, 3, 5, 9, 0);
        return Save(TABLE_PAYMENT, p);
    };
    const struct {
        uint32_t code;
        const char* question;
        uint32_t style;
    } cases[] = {
        {record('R', 'R', 75.0, ada_), "Remove the payment of $75.00 received from Ada Zeller?", MB_YESNO | MB_DEFBUTTON2},
        {record('q', 'R', 25.0, ada_), "Remove the refund of $25.00 made to Ada Zeller?", MB_YESNO | MB_DEFBUTTON2},
        {record('R', 'S', 40.0, ada_), "Are you sure you want to delete payment?\n03/05/2026 Zeller, Ada: 40.00",
         MB_YESNO | MB_DEFBUTTON2},
        // Records with no person: the studio's own payments and payers named by text alone.
        {record('P', 'R', 70.0, NO_CODE, "Vendor 70"), "Remove the payment of $70.00 made to Vendor 70?",
         MB_YESNO | MB_DEFBUTTON2},
        {record('R', 'R', 30.0, NO_CODE, "Walk-in guest"), "Remove the payment of $30.00 received from Walk-in guest?",
         MB_YESNO | MB_DEFBUTTON2},
        {record('P', 'R', 12.5), "Remove the payment of $12.50?", MB_YESNO | MB_DEFBUTTON2},
    };
    // The records are read back so the questions are built from the file's data.
    Reopen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        ui::test::GetHooks().messageBoxes.clear();
        dqtest::QueueAnswers({ui::IDNO});
        // The database's own delete returns 2 when the question is answered No, and the record
        // stays.
        EXPECT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, c.code, 1), 2);
        ASSERT_EQ(ui::test::GetHooks().messageBoxes.size(), 1u);
        EXPECT_EQ(ui::test::GetHooks().messageBoxes[0].text, c.question);
        EXPECT_EQ(ui::test::GetHooks().messageBoxes[0].style, c.style);
        EXPECT_NE(db_->GetItem(TABLE_PAYMENT, c.code), nullptr);
    }
}

// Every question before a record is deleted has No as its default: Return alone deletes nothing.
TEST_F(ListViewsTest, EveryDeleteQuestionDefaultsToNo)
{
    // One record is made of each table that asks before a delete. Ada also gets the Tango schedule
    // item, which is the "1 schedule items" in her question. Her "1 purchases" is the Amber shoes
    // from SetUp.
    const uint32_t tango = AddCategory('B', "Tango");
    CPriceListItem price;
    price.m_sName = "Tango hour";
    const uint32_t item = Save(TABLE_PRICELIST, price);
    CPackageRecord package;
    package.m_sName = "Gold";
    const uint32_t gold = Save(TABLE_PACKAGE, package);
    CScheduleRecord lesson;
    lesson.m_nStudent = ada_;
    lesson.m_sText = "Tango";
    lesson.m_dFirstDate = D(2026, 3, 9, 18, 0);
    const uint32_t scheduled = Save(TABLE_SCHEDULE, lesson);
    const struct {
        uint8_t table;
        uint32_t code;
        std::string question;
    } cases[] = {
        {TABLE_CATEGORY, tango, "Are you sure you want to delete category Tango?"},
        {TABLE_PERSON, ada_,
         Format("Person referenced in purchase data. Are you sure you want to delete?\nZeller, Ada [Code %u]\nGoing with "
                "the person: 1 purchases (0.00 paid on them), 0 payments (0.00), 1 schedule items.",
                ada_)},
        {TABLE_PRICELIST, item, "Are you sure you want to delete price list item Tango hour?"},
        {TABLE_PACKAGE, gold, "Are you sure you want to delete package list item?\nGold"},
        {TABLE_PURCHASE, shoes_, "Are you sure you want to delete purchase item?\nAmber shoes for Zeller, Ada: price 0.00, paid 0.00"},
        {TABLE_SCHEDULE, scheduled, "Are you sure you want to delete schedule item?\nTango 03/09/2026 18:00, Zeller, Ada"},
    };
    Reopen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        ui::test::GetHooks().messageBoxes.clear();
        dqtest::QueueAnswers({ui::IDNO});
        // The result is not checked here. That the record is still there after No is what counts.
        db_->DeleteTableItem(c.table, c.code, 1);
        ASSERT_EQ(ui::test::GetHooks().messageBoxes.size(), 1u);
        EXPECT_EQ(ui::test::GetHooks().messageBoxes[0].text, c.question);
        EXPECT_EQ(ui::test::GetHooks().messageBoxes[0].style, static_cast<uint32_t>(MB_YESNO | MB_DEFBUTTON2));
        EXPECT_NE(db_->GetItem(c.table, c.code), nullptr);
    }
}

// An edit that moves a line in the date order keeps the highlight on it: the next Edit opens
// the same payment.
TEST_F(ListViewsTest, TheHighlightFollowsAnEditedPaymentToItsNewPlace)
{
    std::vector<double> edited;
    // The seam records the amount of each payment it is given. A payment still due ('U') becomes
    // scheduled ('S') on 03/05/2026 and is saved (1). Any other kind is left alone and answered 2.
    // The second Edit reaching 40.0 proves the highlight went with the payment to its dated place.
    ListViewOperations().editScheduledPayment = [&](CDatabase&, CPurchaseRecord&, CSchedulePayment& payment, uint32_t) {
        edited.push_back(payment.m_dAmount);
        if (payment.m_cKind != 'U') return 2;
        payment.m_cKind = 'S';
        payment.m_dDate = D(2026, 3, 5, 9, 0);
        return 1;
    };
    CPaymentView view;
    view.SetLineViewDatabase(db_.get());
    // The person is part of the search so that only Ada's 40.00 line can match.
    view.m_nHiLiteLine = FindLine(view, "Zeller, Ada\t40.00");
    ASSERT_GE(view.m_nHiLiteLine, 0);
    view.OnCommand(CPaymentView::kCmdEdit, 0);
    // After the edit, the 40.00 line has moved from the unscheduled block to its date, and the
    // highlight is on it there.
    EXPECT_EQ(view.m_nHiLiteLine, FindLine(view, "03/05/2026\tPurchase list payment from\tZeller, Ada\t40.00"));
    view.OnCommand(CPaymentView::kCmdEdit, 0);
    EXPECT_EQ(edited, (std::vector<double>{40.0, 40.0}));
}

TEST_F(ListViewsTest, PurchaseLinesBySort)
{
    CPurchaseView view;
    view.SetLineViewDatabase(db_.get());
    const std::string header = "Date\tStatus\tName\tAmount\tFor";
    const std::string carl = "03/02/2026\tActive\tStudent, Carl\t  432.00\tBronze package";
    const std::string ada = "03/01/2026\tCompleted\tZeller, Ada\t    0.00\tAmber shoes";
    // 'D', date order: Ada's 03/01 purchase comes before Carl's of 03/02. By person, "Student,
    // Carl" comes before "Zeller, Ada". By item, "Amber shoes" comes before "Bronze package".
    EXPECT_EQ(view.m_cSortOrder, 'D');
    EXPECT_EQ(ViewLines(view), (std::vector<std::string>{header, ada, carl}));
    view.OnCommand(CPurchaseView::kCmdSortPerson, 0);
    EXPECT_EQ(ViewLines(view), (std::vector<std::string>{header, carl, ada}));
    view.OnCommand(CPurchaseView::kCmdSortItem, 0);
    EXPECT_EQ(ViewLines(view), (std::vector<std::string>{header, ada, carl}));
}

TEST_F(ListViewsTest, CancelUncancelAndConvertAfterReopening)
{
    EditorOk editor;
    db_->SetUi(&editor);
    ListViewOperations().editItem = [](CDatabase&, uint8_t, uint32_t, const CInterview*) { return 2; };
    CPurchaseView view;
    view.SetLineViewDatabase(db_.get());
    // The enable states of Edit, Cancel, Convert and Uncancel, in that order, one digit each with
    // 1 for enabled. For example, "1110" is a purchase in force: everything but Uncancel.
    auto states = [&] {
        std::string out;
        for (int id : {int(CPurchaseView::kCmdEdit), int(CPurchaseView::kCmdCancel), int(CPurchaseView::kCmdConvert),
                       int(CPurchaseView::kCmdUncancel)})
            out += Enabled(view, id) ? '1' : '0';
        return out;
    };
    auto highlight = [&](const std::string& part) { view.m_nHiLiteLine = FindLine(view, part); };
    highlight("Bronze package");
    EXPECT_EQ(states(), "1110");

    // Cancel asks first and says what stays received on the purchase.
    ui::test::GetHooks().messageBoxAnswers = {ui::IDYES};
    view.OnCommand(CPurchaseView::kCmdCancel, 0);
    ASSERT_FALSE(ui::test::GetHooks().messageBoxTexts.empty());
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(),
              "Cancel purchase \"Bronze package\"?\n25.00 received on it stays in the payments; refund it to pay "
              "it back.");
    ReopenInto(view);
    // The reopen gave a new database, so the editor is set on it again.
    db_->SetUi(&editor);
    EXPECT_EQ(Purchase(codes_.purchase)->m_nStatus, CPurchaseRecord::STATUS_CANCELLED);
    // The payment that was due becomes 'C' on cancel; after Uncancel it is 'U' again.
    EXPECT_EQ(Purchase(codes_.purchase)->m_Payments[2]->m_cKind, 'C');
    highlight("Bronze package");
    EXPECT_NE(FindLine(view, "Cancelled"), -1);
    EXPECT_EQ(states(), "0001");

    view.OnCommand(CPurchaseView::kCmdUncancel, 0);
    ReopenInto(view);
    db_->SetUi(&editor);
    EXPECT_EQ(Purchase(codes_.purchase)->m_nStatus, CPurchaseRecord::STATUS_ACTIVE);
    EXPECT_EQ(Purchase(codes_.purchase)->m_Payments[2]->m_cKind, 'U');

    highlight("Bronze package");
    // Convert goes through the purchase editor once; EditorOk answers OK.
    view.OnCommand(CPurchaseView::kCmdConvert, 0);
    EXPECT_EQ(editor.tables, std::vector<uint8_t>{TABLE_PURCHASE});
    ReopenInto(view);
    db_->SetUi(nullptr);
    const std::vector<stIndex>& purchases = *db_->GetItemList(TABLE_PURCHASE);
    // Ada's purchase, Carl's old one and the new one made by the convert, appended last.
    ASSERT_EQ(purchases.size(), 3u);
    const uint32_t converted = purchases.back().nCode;
    // The old purchase's status holds the code of the purchase it became.
    EXPECT_EQ(Purchase(codes_.purchase)->m_nStatus, static_cast<int32_t>(converted));
    EXPECT_EQ(Purchase(converted)->m_nStatus, CPurchaseRecord::STATUS_ACTIVE);
    EXPECT_EQ(Purchase(converted)->m_sDescription, "Bronze package");
    // The line is found by code, because the old and the new purchase both read "Bronze package".
    view.m_nHiLiteLine = 0;
    for (int i = 0; i < view.m_nMaxLines; ++i)
        if (view.m_aLines[static_cast<size_t>(i)].nCode == codes_.purchase) view.m_nHiLiteLine = i;
    EXPECT_EQ(view.GetHighlightedPurchase()->GetStatusText(), "Converted");
    EXPECT_EQ(states(), "0001");
}

// Edit of a purchase not in force is greyed in the menu; the command sent to the view and the
// right button follow the menu's rule and open nothing.
TEST_F(ListViewsTest, EditOfAPurchaseNotInForceRunsFromNoRoad)
{
    CPurchaseRecord cancelled;
    cancelled.m_nPerson = ada_;
    cancelled.m_sDescription = "Cancelled tango";
    cancelled.m_dDate = D(2026, 3, 2, 11, 0);
    cancelled.m_nStatus = CPurchaseRecord::STATUS_CANCELLED;
    cancelled.m_Payments.push_back(Scheduled('U', 0.0, 80.0));
    // A cancelled purchase is saved beside the purchases in force, so the same view shows both.
    Save(TABLE_PURCHASE, cancelled);
    int edits = 0;
    ListViewOperations().editItem = [&edits](CDatabase&, uint8_t, uint32_t, const CInterview*) {
        ++edits;
        return 2;
    };
    CPurchaseView view;
    view.SetLineViewDatabase(db_.get());
    ReopenInto(view);
    view.m_nHiLiteLine = FindLine(view, "Cancelled tango");
    ASSERT_GE(view.m_nHiLiteLine, 0);
    EXPECT_FALSE(Enabled(view, CPurchaseView::kCmdEdit));
    // The two ways an edit can start: the command sent to the view, and the right button on the
    // view.
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"command", [&] { view.OnCommand(CPurchaseView::kCmdEdit, 0); }},
        {"right button", [&] { view.OnRButtonDown(10, -100); }},
    };
    for (const auto& [name, use] : roads) {
        use();
        // The name tells which road opened the cancelled purchase, if one did.
        EXPECT_EQ(edits, 0) << name;
    }
    // In force, every road opens it.
    view.m_nHiLiteLine = FindLine(view, "Amber shoes");
    ASSERT_GE(view.m_nHiLiteLine, 0);
    EXPECT_TRUE(Enabled(view, CPurchaseView::kCmdEdit));
    // Each road opens Amber shoes once, so edits reaches 2.
    for (const auto& road : roads) road.second();
    EXPECT_EQ(edits, 2);
}

// Money received or refunded goes only at the level that deletes a student: a clerk of level 5 is
// refused a received payment, a refund, a received payment record and a purchase with money on
// it, and deletes what carries no money; level 7 is asked.
TEST_F(ListViewsTest, DeletingMoneyNeedsTheLevelThatDeletesAStudent)
{
    // The purchase has four payments: received, refunded, due 300.00 and due 19.75. There is also
    // a separate received payment record of 75.00.
    const uint32_t code = SaveWaltzLessons(19.75);
    CPaymentRecord received;
    received.m_cType = 'R';
    received.m_cReceived = 'R';
    received.m_dAmount = 75.0;
    received.m_nPerson = ada_;
    received.m_dDate = D(2026, 3, 5, 9, 0);
    const uint32_t record = Save(TABLE_PAYMENT, received);
    CPaymentView payments;
    payments.SetLineViewDatabase(db_.get());
    ReopenInto(payments);
    // Both the program's level and the database's are set, since the deletes below check the level
    // on both sides.
    UserAccessLevel = 5;
    db_->SetUserAccessLevel(5);
    const std::string denied = "Access denied to this user.\nThis command needs access level 7; this user has level 5.";
    for (const char* amount : {"213.00", "57.00", "75.00"}) {
        SCOPED_TRACE(amount);
        ui::test::GetHooks().messageBoxTexts.clear();
        payments.m_nHiLiteLine = FindLine(payments, amount);
        ASSERT_GE(payments.m_nHiLiteLine, 0);
        // This answers the box that refuses access.
        dqtest::QueueAnswers({ui::IDOK});
        payments.OnCommand(CPaymentView::kCmdDelete, 0);
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, std::vector<std::string>{denied});
    }
    // None of the three with money was deleted; the purchase still has all four payments.
    EXPECT_EQ(Purchase(code)->m_Payments.size(), 4u);
    EXPECT_NE(db_->GetItem(TABLE_PAYMENT, record), nullptr);
    // A payment still due carries no money: it goes at once.
    payments.m_nHiLiteLine = FindLine(payments, "19.75");
    ASSERT_GE(payments.m_nHiLiteLine, 0);
    ui::test::GetHooks().messageBoxTexts.clear();
    payments.OnCommand(CPaymentView::kCmdDelete, 0);
    EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
    EXPECT_EQ(Purchase(code)->m_Payments.size(), 3u);

    CPurchaseView purchases;
    purchases.SetLineViewDatabase(db_.get());
    // ReopenInto sets the database back to level 9, so level 5 is set again before the purchase
    // deletes.
    ReopenInto(purchases);
    UserAccessLevel = 5;
    db_->SetUserAccessLevel(5);
    ui::test::GetHooks().messageBoxTexts.clear();
    purchases.m_nHiLiteLine = FindLine(purchases, "Waltz lessons");
    ASSERT_GE(purchases.m_nHiLiteLine, 0);
    dqtest::QueueAnswers({ui::IDOK});
    purchases.HandleKey(ui::VK_DELETE, false);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, std::vector<std::string>{denied});
    EXPECT_NE(Purchase(code), nullptr);
    ui::test::GetHooks().messageBoxTexts.clear();
    // Ada's shoes purchase has no money on it, so at level 5 it gets the plain question; No keeps
    // it.
    purchases.m_nHiLiteLine = FindLine(purchases, "Amber shoes");
    dqtest::QueueAnswers({ui::IDNO});
    purchases.HandleKey(ui::VK_DELETE, false);
    ASSERT_EQ(ui::test::GetHooks().messageBoxTexts.size(), 1u);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts[0].rfind("Are you sure you want to delete purchase item?", 0), 0u);

    // At level 7 the purchase with money gets the question instead of the refusal.
    UserAccessLevel = 7;
    db_->SetUserAccessLevel(7);
    ui::test::GetHooks().messageBoxTexts.clear();
    purchases.m_nHiLiteLine = FindLine(purchases, "Waltz lessons");
    dqtest::QueueAnswers({ui::IDNO});
    purchases.HandleKey(ui::VK_DELETE, false);
    ASSERT_EQ(ui::test::GetHooks().messageBoxTexts.size(), 1u);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts[0].rfind("Are you sure you want to delete purchase item?", 0), 0u);
    EXPECT_NE(Purchase(code), nullptr);
}

// What Carl owes at the sign-in through cancel, uncancel and convert. Worked by hand: Bronze 480.00
// less 10 % is 432.00, 25.00 received: 407.00 owed; the cash payment at the desk was paid at once.
// Cancelled, the contract owes nothing and the 25.00 received is his. Uncancel of the converted
// contract is refused, so the contract it became is not counted twice.
TEST_F(ListViewsTest, ContractsNotInForceCountOnceInTheBalance)
{
    EditorOk editor;
    db_->SetUi(&editor);
    CPurchaseView view;
    view.SetLineViewDatabase(db_.get());
    // The line is picked by Carl's purchase code, so the old purchase is chosen again even after a
    // convert adds another "Bronze package" line.
    auto highlightOld = [&] {
        for (int i = 0; i < view.m_nMaxLines; ++i)
            if (view.m_aLines[static_cast<size_t>(i)].nCode == codes_.purchase) view.m_nHiLiteLine = i;
    };
    struct stStep {
        const char* name;
        int command;
        std::vector<int> answers;
        double balance;                    // Carl's, as the sign-in shows it
        std::vector<std::string> told;     // the boxes of the step after its question
    };
    const stStep steps[] = {
        {"in force", 0, {}, 407.0, {}},
        {"cancelled: the 25.00 received is his", CPurchaseView::kCmdCancel, {ui::IDYES}, -25.0, {}},
        {"uncancelled", CPurchaseView::kCmdUncancel, {}, 407.0, {}},
        {"converted: the new contract owes it", CPurchaseView::kCmdConvert, {}, 407.0, {}},
        {"uncancel of the converted one is refused", CPurchaseView::kCmdUncancel, {ui::IDOK}, 407.0,
         {CDatabase::kConvertedNoUncancel}},
    };
    for (const stStep& step : steps) {
        SCOPED_TRACE(step.name);
        ui::test::GetHooks().messageBoxTexts.clear();
        // Each step answers its own boxes. A step without answers queues none.
        ui::test::GetHooks().messageBoxAnswers.assign(step.answers.begin(), step.answers.end());
        highlightOld();
        // Command 0 is the first step, which only checks the balance as built.
        if (step.command != 0) view.OnCommand(step.command, 0);
        // Cancel's question is the first box shown and is not part of `told`. For the cancel step,
        // the shown boxes are {question}, so the tail compared is empty. For the last step,
        // nothing is skipped, and the one box must be kConvertedNoUncancel. std::min keeps the
        // skip inside what was shown.
        const size_t questions = step.command == CPurchaseView::kCmdCancel ? 1 : 0;
        const auto& shown = ui::test::GetHooks().messageBoxTexts;
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(std::min(questions, shown.size())),
                                           shown.end()),
                  step.told);
        // The balance is checked twice, in memory and again after the file is read back. That
        // catches a status kept in memory but not saved.
        EXPECT_DOUBLE_EQ(db_->GetPersonBalance(codes_.carl), step.balance);
        ReopenInto(view);
        db_->SetUi(&editor);
        EXPECT_DOUBLE_EQ(db_->GetPersonBalance(codes_.carl), step.balance) << "as the file holds it";
    }
    // After the steps, the old purchase is neither active nor cancelled: its status holds the code
    // of the contract it became.
    EXPECT_NE(Purchase(codes_.purchase)->m_nStatus, CPurchaseRecord::STATUS_ACTIVE);
    EXPECT_NE(Purchase(codes_.purchase)->m_nStatus, CPurchaseRecord::STATUS_CANCELLED);
}

TEST_F(ListViewsTest, ContractRefundGoesThroughTheScheduledPaymentDialog)
{
    uint32_t payer = 0;
    // The seam checks the payment the refund prepared, a refund ('F') by method 'A' with the
    // purchase's description. It then makes it a 20.00 refund and saves it (1). `who` is whom the
    // view names as payer.
    ListViewOperations().editScheduledPayment = [&](CDatabase&, CPurchaseRecord& purchase, CSchedulePayment& payment,
                                                    uint32_t who) {
        payer = who;
        EXPECT_EQ(payment.m_cKind, 'F');
        EXPECT_EQ(payment.m_cMethod, 'A');
        EXPECT_EQ(payment.m_sDescription, purchase.m_sDescription);
        payment.m_dAmount = 20.0;
        return 1;
    };
    CPurchaseView view;
    view.SetLineViewDatabase(db_.get());
    view.m_nHiLiteLine = FindLine(view, "Bronze package");
    view.OnCommand(CPurchaseView::kCmdRefund, 0);
    EXPECT_EQ(payer, codes_.carl);
    Reopen();
    // Carl's purchase had four payments (ScheduledPaymentDeletes); the refund makes five, added at
    // the end.
    ASSERT_EQ(Purchase(codes_.purchase)->m_Payments.size(), 5u);
    EXPECT_EQ(Purchase(codes_.purchase)->m_Payments.back()->m_cKind, 'F');
    EXPECT_EQ(Purchase(codes_.purchase)->m_Payments.back()->m_dAmount, 20.0);
}

TEST_F(ListViewsTest, ScheduleLinesByFilter)
{
    CScheduleView view;
    view.SetLineViewDatabase(db_.get());
    const std::vector<std::string> all = {
        "Type\tDate\tDescription",
        "Payment $40.00\tUnscheduled\tAda Zeller Amber shoes",
        "Payment $60.00\tUnscheduled\tAda Zeller Amber shoes",
        "Private lesson\tUnscheduled\tAnn Teach/Carl Student, Ten privates, 9 left (5 items unscheduled)",
        "Payment $355.00\tUnscheduled\tCarl Student Bronze package",
        "Payment by studio $12.00\tUnscheduled\tOld Supply Chairs",
        "Private lesson\t03/02/2026\tAnn Teach/Carl Student, Ten privates, 9 left",
        // The 10 % discount, by what it takes off the 480.00.
        "Discount $48.00\t03/02/2026\tCarl Student Bronze package",
        "Weekly\t03/02/2026\tBob Lead, Tango practice",
        "Payment by studio $80.00\t03/03/2026\tFloor Wax Co Polish",
        "Private lesson\t03/03/2026\tAnn Teach/Carl Student, Ten privates, 9 left",
        "Group class\t03/03/2026\tGroup salsa",
        "Payment $25.00\t03/04/2026\tCarl Student Bronze package",
        "Payment to studio $30.50\t03/04/2026\tCarl Student Cash at desk",
        "Phone\t03/04/2026\tAnn Teach/Carl Student, Phone based on interview",
        "Deadline\t03/05/2026\tCarl Student, Lesson based on interview",
        "Private lesson\t03/05/2026\tBob Lead/Carl Student, Ten privates, 9 left",
        "Group class\t03/05/2026\tGroup salsa",
        "Mail out\t03/06/2026\tBob Lead/Carl Student, Mailout based on interview",
        "Payment $100.00\t03/06/2026\tCarl Student Bronze package",
        "No basic type\t03/06/2026\tPractice party",
        "One time\t03/07/2026\tStudio party",
        "Birthday\t03/12/2026\tCarl Student, Birthday",
    };
    EXPECT_EQ(ViewLines(view), all);
    // Each filter shows the entries of its kinds, in the order of all entries.
    struct Case {
        int command;
        std::string kinds;
        size_t count;
    };
    // The seven kind filters count 4+6+3+1+3+3+2 = 22, the same as all types (23 texts less the
    // header). So each entry of this fixture appears under exactly one filter.
    const Case cases[] = {
        {CScheduleView::kCmdPurchased, "T", 4}, {CScheduleView::kCmdPurchasePayments, "p", 6},
        {CScheduleView::kCmdOtherPayments, "P", 3}, {CScheduleView::kCmdBirthdays, "BA", 1},
        {CScheduleView::kCmdInterviews, "DMN", 3}, {CScheduleView::kCmdGroupLessons, "$", 3},
        {CScheduleView::kCmdMiscellaneous, "Ss", 2}, {CScheduleView::kCmdAllTypes, "", all.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        view.OnCommand(c.command, 0);
        std::vector<std::string> expected = {all[0]};
        // The expected lines are built from m_aAllEntries in its own order. all[i + 1] skips the
        // header.
        for (size_t i = 0; i < view.m_aAllEntries.size(); ++i)
            if (c.kinds.empty() || c.kinds.find(view.m_aAllEntries[i].entry.type) != std::string::npos)
                expected.push_back(all[i + 1]);
        EXPECT_EQ(ViewLines(view), expected);
        EXPECT_EQ(expected.size() - 1, c.count);
    }
}

TEST_F(ListViewsTest, ScheduleDeletesByKind)
{
    CScheduleView view;
    view.SetLineViewDatabase(db_.get());
    // An entry of a kind without a delete: nothing happens, nothing is rebuilt.
    view.m_nHiLiteLine = FindLine(view, "Group salsa");
    // m_aShown is compared in size only: a delete without an action leaves the shown entries as
    // they were.
    const size_t before = view.m_aShown.size();
    view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
    EXPECT_EQ(view.m_aShown.size(), before);
    // The birthday is cleared, and stays cleared after reopening.
    view.OnCommand(CScheduleView::kCmdBirthdays, 0);
    ASSERT_EQ(view.m_nMaxLines, 1);
    view.m_nHiLiteLine = 0;
    // Clearing the birthday removes the only line the birthday filter showed.
    view.OnCommand(CScheduleView::kCmdDelete, 0);
    EXPECT_EQ(view.m_nMaxLines, 0);
    ReopenInto(view);
    EXPECT_EQ(Person(codes_.carl)->m_dBirthday, 0.0);
    // The view object outlives the reopen, so its filter is still the birthday one.
    EXPECT_EQ(view.m_nFilter, 'B');
    EXPECT_EQ(view.m_nMaxLines, 0);
    // A lesson is cancelled.
    view.OnCommand(CScheduleView::kCmdPurchased, 0);
    // The Purchased filter's 03/03/2026 line is Carl's second private lesson. Its token in the
    // purchase's first item is the one checked after the reopen.
    view.m_nHiLiteLine = FindLine(view, "03/03/2026");
    view.OnCommand(CScheduleView::kCmdDelete, 0);
    Reopen();
    EXPECT_EQ(Purchase(codes_.purchase)->m_Items[0]->m_Tokens[1]->m_cState, 'c');
}

// Picks the person of a code from every selection list.
class PickPerson : public IDatabaseUi {
public:
    // The answer is the same whatever the list holds: the set code, as a signed number.
    int32_t SelectOne(const std::string&, const std::vector<std::pair<uint32_t, std::string>>&) override
    {
        return static_cast<int32_t>(code);
    }
    uint32_t code = NO_CODE;
};

// The people are chosen to test layout. Amy has every address and phone line, Kim has none, Young
// has no first name, and Eve, Gus and Ina are plain. Ina's 'I' leaves her out of the lists. Amy,
// Kim and Young are in the program category. A mail category is added so the category dialog lists
// two categories.
class MailListTest : public ListViewsTest {
protected:
    void SetUp() override
    {
        ListViewsTest::SetUp();
        CPerson amy('C');
        amy.m_sFirstName = "Amy";
        amy.m_sLastName = "Baker";
        amy.m_sAddress1 = "1 Elm St";
        amy.m_sAddress2 = "Apt 2";
        amy.m_sCity = "Springfield";
        amy.m_sState = "IL";
        amy.m_sZip = "62704";
        amy.m_sText16 = "Rear door";
        amy.m_sPhone1 = "555-1111";
        amy.m_sPhone2 = "555-2222";
        amy.m_sEmail = "amy@example.com";
        amy.m_Numbers = {codes_.program};
        amy_ = Save(TABLE_PERSON, amy);
        CPerson kim('C');
        kim.m_sFirstName = "Kim";
        kim.m_sLastName = "Lee";
        kim.m_Numbers = {codes_.program};
        Save(TABLE_PERSON, kim);
        CPerson young('C');
        young.m_sLastName = "Young";
        young.m_sAddress1 = "9 Oak Ave";
        young.m_sCity = "Dover";
        young.m_sState = "DE";
        young.m_sZip = "19901";
        young.m_Numbers = {codes_.program};
        young_ = Save(TABLE_PERSON, young);
        AddPerson('C', "Eve", "Frost");
        AddPerson('C', "Gus", "Hill");
        AddPerson('C', "Ina", "Gone", 'I');
        AddCategory('M', "Newsletter");
        Reopen();
        DatabaseOpen = 1;
    }
    void Show(CMaillistView& view, char kind = 'C')
    {
        // The view is made in the fixture's frame, and ShowMailList must leave it open (m_bClosed
        // 0) for the test to go on.
        ASSERT_TRUE(view.CreateView(frame_.get(), 59652));
        view.ShowMailList(db_.get(), kind);
        ASSERT_EQ(view.m_bClosed, 0);
    }
    // The lines with the mode's format changed first.
    std::vector<std::string> Lines(CMaillistView& view, int mode, const std::function<void(CMailList&)>& change)
    {
        // The first SetMode makes the mode current so its format can be changed. The second lays
        // the lines out again with the changed format.
        view.SetMode(mode);
        change(*view.GetFormatOf(mode));
        view.SetMode(mode);
        return ViewLines(view);
    }
    uint32_t amy_ = NO_CODE, young_ = NO_CODE;
};

TEST_F(MailListTest, LabelsFillColumnsRowsAndPages)
{
    CMaillistView view;
    Show(view);
    // Name order; the inactive student is left out. Two rows a page: the fifth label starts
    // after the page break and the top margin; a block's lines beyond the row's are dropped.
    const std::string pageBreak = CenterString("PAGE BREAK", 80, '-');
    // 2 columns, 2 rows of 2 lines and 1 top line: page one holds a top line, Amy and Eve with
    // Amy's first address line only, then Gus and Kim. The fifth label, Carl, starts after the
    // page break and a new top line, with Young beside him. Ada fills the last row alone, with one
    // tab.
    EXPECT_EQ(Lines(view, 2, [](CMailList& f) {
                  f.m_cColumns = 2;
                  f.m_cRows = 2;
                  f.m_cLinesPerRow = 2;
                  f.m_cTopLines = 1;
              }),
              (std::vector<std::string>{"", "Amy Baker\tEve Frost\t", "1 Elm St\t\t", "Gus Hill\tKim Lee\t", "\t\t", pageBreak,
                                        "", "Carl Student\tYoung\t", "\t9 Oak Ave\t", "Ada Zeller\t", "\t"}));
    // Printed, the page break stays the engine's own line.
    char mark = 'P', status = 0;
    std::string text;
    view.GetLine(5, mark, status, text);
    EXPECT_EQ(text, "^");

    // Three persons in two columns: a full row and a row with one label; an empty first name
    // leaves the last name alone.
    view.m_aCategoryFilter = {codes_.program};
    // Rows 0 gives no page break, and 3 lines a row keep Amy's Apt 2. Kim has no address, so her
    // column is empty below her name.
    EXPECT_EQ(Lines(view, 2, [](CMailList& f) {
                  f.m_cRows = 0;
                  f.m_cTopLines = 0;
                  f.m_cLinesPerRow = 3;
              }),
              (std::vector<std::string>{"Amy Baker\tKim Lee\t", "1 Elm St\t\t", "Apt 2\t\t", "Young\t", "9 Oak Ave\t",
                                        "Dover, DE 19901\t"}));
}

TEST_F(MailListTest, PhoneListDropsLinesBeyondTheRow)
{
    CMaillistView view;
    Show(view);
    const std::vector<std::string> lines = Lines(view, 1, [](CMailList& f) {
        f.m_cColumns = 1;
        f.m_cLinesPerRow = 6;
        f.m_cTopLines = 0;
    });
    // Amy's block has eight lines: the telephone and e-mail lines beyond six are dropped, and the
    // next row starts with the next person's name.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"Amy Baker\t", "1 Elm St\t", "Apt 2\t", "Springfield, IL 62704\t", "Rear door\t",
                                        "555-1111\t", "Eve Frost\t"}));
}

TEST_F(MailListTest, ZipOrderCategoryAndPersonChoice)
{
    CMaillistView view;
    Show(view);
    // One column, so each person's lines follow one another.
    Lines(view, 1, [](CMailList& f) { f.m_cColumns = 1; });
    auto lineOf = [&](const std::string& name) { return FindLine(view, name); };
    // In name order Baker comes before Young. By zip, Young's 19901 comes before Amy's 62704.
    EXPECT_LT(lineOf("Amy Baker"), lineOf("Young"));
    view.OnCommand(CMaillistView::kCmdSortZip, 0);
    EXPECT_EQ(view.m_nSortOrder, 1);
    EXPECT_GT(lineOf("Amy Baker"), lineOf("Young"));

    // Program category: only Amy (her further categories hold it).
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        // The first category of list 1239 is ticked before OK.
        ui::test::ToggleItem(d, 1239, 0);
        ui::test::Click(d, ui::IDOK);
    });
    view.OnCommand(CMaillistView::kCmdCategory, 0);
    EXPECT_GE(lineOf("Amy Baker"), 0);
    EXPECT_GE(lineOf("Young"), 0);
    EXPECT_LT(lineOf("Eve Frost"), 0);

    // The person list's answer is Young's code, so the student choice shows only her. The UI is
    // taken off again so no later call reaches PickPerson.
    PickPerson pick;
    pick.code = young_;
    db_->SetUi(&pick);
    view.OnCommand(CMaillistView::kCmdStudent, 0);
    db_->SetUi(nullptr);
    EXPECT_LT(lineOf("Amy Baker"), 0);
    EXPECT_GE(lineOf("Young"), 0);
}

// Choosing every category (here both) lists the persons of those categories, not everybody.
TEST_F(MailListTest, EveryCategoryChosenListsOnlyThePersonsInThem)
{
    CMaillistView view;
    Show(view);
    Lines(view, 1, [](CMailList& f) { f.m_cColumns = 1; });
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        // Both categories of the list are ticked. Eve and Gus are in neither, so they are left
        // out.
        ui::test::ToggleItem(d, 1239, 0);
        ui::test::ToggleItem(d, 1239, 1);
        ui::test::Click(d, ui::IDOK);
    });
    view.OnCommand(CMaillistView::kCmdCategory, 0);
    EXPECT_GE(FindLine(view, "Amy Baker"), 0);
    EXPECT_GE(FindLine(view, "Kim Lee"), 0);
    EXPECT_LT(FindLine(view, "Eve Frost"), 0);
    EXPECT_LT(FindLine(view, "Gus Hill"), 0);
}

TEST_F(MailListTest, EnvelopesWithReturnAddressAndPageBreaks)
{
    CMaillistView view;
    Show(view);
    // Only Young gets an envelope. She has a full address and no first name, so her name line
    // reads "Young".
    view.m_nChosenPerson = young_;
    const std::vector<std::string> lines = Lines(view, 3, [](CMailList& f) {
        f.m_cTopLines = 1;
        f.m_cBlankLines = 1;
        f.m_cReturnAddress = 1;
        f.m_ReturnAddressLines = {"Studio", "2 Main St"};
    });
    // Top line, the two return lines, one blank line, then Young's three lines indented by a tab.
    // The envelope ends with a page break, so each one has a page of its own.
    EXPECT_EQ(lines, (std::vector<std::string>{"", "Studio", "2 Main St", "", "\tYoung", "\t9 Oak Ave", "\tDover, DE 19901",
                                               CenterString("PAGE BREAK", 80, '-')}));
}

TEST_F(MailListTest, FormatsAndSortOrderKeptAfterReopening)
{
    {
        CMaillistView view;
        Show(view);
        view.SetMode(2);
        view.GetFormatOf(2)->m_cRows = 7;
        // The zip order and the labels' 7 rows are changed in this view. The scope ends with its
        // lines cleared, before the file is read again.
        view.OnCommand(CMaillistView::kCmdSortZip, 0);
        view.ClearLines();
    }
    Reopen();
    CMaillistView view;
    Show(view);
    // The reopened view takes its sort order and the labels' rows from the file.
    EXPECT_EQ(view.m_nSortOrder, 1);
    view.SetMode(2);
    EXPECT_EQ(view.GetFormatOf(2)->m_cRows, 7);
    // The other layouts kept their defaults.
    view.SetMode(3);
    EXPECT_EQ(view.GetFormatOf(3)->m_cRows, 0);
    view.ClearLines();
}

TEST_F(MailListTest, FormatDialogByKind)
{
    CMailList labels(2);
    // A size of 95 is shown as "9" and written back as 90: the dialog keeps whole units of ten,
    // and the rest is dropped.
    labels.m_nFontSize = 95;
    ASSERT_FALSE(ui::GetFontFamilies().empty());
    labels.m_sFontName = ui::GetFontFamilies().front();
    CDialogMaillist dialog(db_.get(), frame_.get());
    dialog.m_pMailList = &labels;
    dialog.m_cKind = 2;
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Mail labels");
        EXPECT_EQ(d.GetDlgItemText(CDialogMaillist::kIdFontSize), "9");
        EXPECT_FALSE(d.GetDlgItem(CDialogMaillist::kIdReturnAddress)->IsWindowVisible());
        // Out of its spin's range: refused, the dialog stays.
        ui::test::SetText(d, CDialogMaillist::kIdColumns, "5");
        ui::test::Click(d, CDialogMaillist::kIdOk);
        EXPECT_FALSE(d.HasEnded());
        ui::test::SetText(d, CDialogMaillist::kIdColumns, "3");
        ui::test::Click(d, CDialogMaillist::kIdOk);
        EXPECT_TRUE(d.HasEnded());
    });
    dqtest::QueueAnswers({ui::IDOK});
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "Please enter an integer between 1 and 4.");
    EXPECT_EQ(labels.m_nFontSize, 90);
    EXPECT_EQ(labels.m_cColumns, 3);

    // Envelopes without return lines take the studio's address; "Drop down lines" is the blank
    // lines before the recipient, and the labels' lines per row stay.
    stStudioStrings& studio = db_->GetStudioStrings();
    studio.sStudioName = "Dance Hall";
    studio.sAddress1 = "5 Step Rd";
    studio.sCity = "Reno";
    studio.sState = "NV";
    studio.sZip = "89501";
    CMailList envelopes(3);
    envelopes.m_cLinesPerRow = 6;
    envelopes.m_sFontName = "No Such Face";
    dqtest::QueueAnswers({ui::IDOK});
    CDialogMaillist second(db_.get(), frame_.get());
    second.m_pMailList = &envelopes;
    second.m_cKind = 3;
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Envelopes");
        EXPECT_FALSE(d.GetDlgItem(CDialogMaillist::kIdColumns)->IsWindowVisible());
        EXPECT_EQ(d.GetDlgItemText(CDialogMaillist::kIdLinesPerRowLabel), "Drop down lines");
        EXPECT_EQ(d.GetDlgItemText(CDialogMaillist::kIdColumnSpaceLabel), "Add. marg. (in.)");
        // On envelopes this field is "Drop down lines". It sets m_cBlankLines to 4, and
        // m_cLinesPerRow keeps its 6.
        ui::test::SetText(d, CDialogMaillist::kIdLinesPerRow, "4");
        ui::test::Click(d, CDialogMaillist::kIdOk);
    });
    EXPECT_EQ(second.DoModal(), ui::IDOK);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(),
              "Currently selected font No Such Face is not available on this computer.\nAnother font will be substituted.");
    EXPECT_EQ(envelopes.m_ReturnAddressLines, (std::vector<std::string>{"Dance Hall", "5 Step Rd", "Reno, NV 89501"}));
    EXPECT_EQ(envelopes.m_cBlankLines, 4);
    EXPECT_EQ(envelopes.m_cLinesPerRow, 6);
}

}  // namespace

namespace {

TEST_F(MailListTest, LabelsPrintWithTheirPageBreaks)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The print runs from the test's folder, and the old working folder is restored afterwards.
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    ui::PageModel model;
    // Printed pages go to `model` rather than to a printer, so the test can look for text on each
    // page.
    ui::test::SetPrintRecorder(&model);
    host::Clock::SetInstantSleep(true);
    {
        CMaillistView view;
        Show(view);
        Lines(view, 2, [](CMailList& f) {
            f.m_cColumns = 2;
            f.m_cRows = 2;
            f.m_cLinesPerRow = 2;
            f.m_cTopLines = 1;
        });
        // The print setup: one copy.
        ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
            ui::test::SetText(d, 1230, "1");
            ui::test::Click(d, ui::IDOK);
        });
        // The labels print with the same layout as LabelsFillColumnsRowsAndPages: four labels,
        // ending with Kim, on page one.
        view.OnCommand(CMaillistView::kCmdPrint, 0);
        view.ClearLines();
    }
    ui::test::SetPrintRecorder(nullptr);
    EXPECT_EQ(chdir(cwd), 0);
    // Four labels on the first page, the fifth on the second.
    ASSERT_EQ(model.pages.size(), 2u) << (ui::test::GetHooks().messageBoxTexts.empty() ? "" : ui::test::GetHooks().messageBoxTexts.back());
    EXPECT_NE(model.pages[0].Find("Kim Lee"), nullptr);
    EXPECT_EQ(model.pages[0].Find("Carl Student"), nullptr);
    EXPECT_NE(model.pages[1].Find("Carl Student"), nullptr);
}

// The same labels on "PDF file", read back with pdftotext: the page break falls where the
// recorder saw it.
TEST_F(MailListTest, LabelsPrintedToAPdfFileKeepTheirPages)
{
    // With no pdftotext, nothing can read the file back, so the test is skipped rather than
    // failed.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const std::string target = folder_ + "/labels.pdf";
    // The save-file dialog is answered with the target path, with no dialog shown.
    ui::test::SetFileDialogHook([&](const ui::FileDialog&) -> std::optional<std::string> { return target; });
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    host::Clock::SetInstantSleep(true);
    {
        CMaillistView view;
        Show(view);
        Lines(view, 2, [](CMailList& f) {
            f.m_cColumns = 2;
            f.m_cRows = 2;
            f.m_cLinesPerRow = 2;
            f.m_cTopLines = 1;
        });
        ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
            ui::test::SetText(d, 1230, "1");
            ui::ListBox* printers = d.List(1228);
            ASSERT_NE(printers, nullptr);
            // The "PDF file" entry is chosen from the printer list if it is there.
            for (int i = 0; i < printers->GetCount(); ++i)
                if (printers->GetText(i) == "PDF file") ui::test::SelectItem(d, 1228, i);
            ui::test::Click(d, ui::IDOK);
        });
        view.OnCommand(CMaillistView::kCmdPrint, 0);
        view.ClearLines();
    }
    ui::test::SetFileDialogHook(nullptr);
    EXPECT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(std::filesystem::exists(target));
    const std::string text = target + ".txt";
    // -layout keeps the lines as placed on the page. pdftotext puts a form feed between pages,
    // which is the page break searched for below.
    ASSERT_EQ(std::system(("pdftotext -layout '" + target + "' '" + text + "'").c_str()), 0);
    std::ifstream in(text, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string pages = all.str();
    const size_t pageBreak = pages.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << pages;
    const size_t kim = pages.find("Kim Lee");
    const size_t carl = pages.find("Carl Student");
    ASSERT_NE(kim, std::string::npos) << pages;
    ASSERT_NE(carl, std::string::npos) << pages;
    // Kim, the fourth label, must come before the first form feed, and Carl, the fifth, after it.
    EXPECT_LT(kim, pageBreak);
    EXPECT_GT(carl, pageBreak);
}

}  // namespace
