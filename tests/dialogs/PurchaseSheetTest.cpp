// The purchase sheet on a real file: contents with their tokens, the payment page's credits,
// splits and deletes, and Cancel after changes.

#include "tests/dialogs/MoneyFixture.h"

#include <functional>

#include "database/CreditLedger.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/PropertySheetPurchase.h"
#include "common/TextFormat.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PropertySheet.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/PaymentRecordDialog.h"
#include "records/MoneyRules.h"
#include "records/PurchaseMoney.h"

#include <algorithm>
#include <tuple>

namespace {

// These ids are shared by the helpers and tests below. The first is the text field of the count
// and split prompts that AnswerPrompt fills. The second is the payment page's list that PaymentRow
// scans. The third is the totals box read by TotalsLine and BalanceLine.
constexpr int kPromptText = 1254;
constexpr int kPaymentList = 1114;
constexpr int kTotals = 1457;

// Answers a menu dialog by selecting the first shown line that begins with `start` and pressing
// OK. rfind(start, 0) == 0 is a prefix test, so "Gift" also matches "Gift ($50.00)". With no match
// it records a non-fatal failure and cancels, so the dialog still ends and the queued scripts go
// on in order.
void PickMenuLine(ui::Dialog& d, const std::string& start)
{
    ui::ListBox* list = static_cast<CDialogMenu&>(d).GetShownList();
    // ASSERT_NE in a void helper returns from this helper only; the calling script keeps running.
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i).rfind(start, 0) == 0) {
            ui::test::SelectItem(d, list->GetDlgCtrlID(), i);
            ui::test::Click(d, ui::IDOK);
            return;
        }
    ADD_FAILURE() << "no line " << start;
    ui::test::Click(d, ui::IDCANCEL);
}

// Types the answer into the prompt's field and confirms it. The tests use it for the item count
// after a menu pick and for the number of parts in a split.
void AnswerPrompt(ui::Dialog& d, const std::string& text)
{
    ui::test::SetText(d, kPromptText, text);
    ui::test::Click(d, ui::IDOK);
}

// A plain downcast of the dialog a script receives; it holds only in scripts that run while a
// purchase sheet is the dialog shown.
CPropertySheetPurchase& Sheet(ui::Dialog& d)
{
    return static_cast<CPropertySheetPurchase&>(d);
}

// The row of the payment list whose text begins with `start`.
int PaymentRow(ui::Dialog& page, const std::string& start)
{
    // The `list &&` guard makes a missing list behave like one with no rows: the loop ends at
    // once, a failure is recorded and -1 comes back, which SelectItem then receives as the row.
    ui::ListBox* list = page.List(kPaymentList);
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (list->GetText(i).rfind(start, 0) == 0) return i;
    ADD_FAILURE() << "no payment " << start;
    return -1;
}

// The fixture adds a purchase builder and two ways to drive the payment page: in person mode on a
// page built here, or in purchase mode inside the purchase's own sheet. Every scripted dialog is
// queued with Script before the call that opens it, so each script runs while its dialog is modal.
class PurchaseSheetTest : public MoneyTest {
protected:
    // A stored purchase of `price` with the payments given (kind, amount, date).
    // `adjust` completes the purchase before it is first stored.
    CPurchaseRecord* AddPurchase(uint32_t person, double price, std::vector<std::tuple<char, double, DATE>> payments,
                                 const std::function<void(CPurchaseRecord&)>& adjust = {})
    {
        // Pricing 'P' with one item of kind 'N' whose amount equals the price keeps contents and
        // price in step. A purchase of 70.00 gets one "Lesson" worth 70.00, whatever payments are
        // added.
        auto p = std::make_unique<CPurchaseRecord>();
        p->m_nPerson = person;
        p->m_cPricing = 'P';
        p->m_dPrice = price;
        p->m_sDescription = "Lessons";
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Lesson";
        item->m_cKind = 'N';
        item->m_dAmount = price;
        p->m_Items.push_back(std::move(item));
        // Each tuple becomes one payment, with the person as payer. For example {'S', 40.0, April
        // 1} is a 40.00 payment scheduled for that day. The page lists 'R' rows as "received", 'F'
        // rows as "Refund ... paid" and 'c' rows as "Credit ... applied".
        for (const auto& [kind, amount, date] : payments) {
            auto pay = std::make_unique<CSchedulePayment>();
            pay->m_cKind = kind;
            pay->m_dAmount = amount;
            pay->m_dDate = date;
            pay->m_nPayer = person;
            pay->m_sDescription = "Lessons";
            p->m_Payments.push_back(std::move(pay));
        }
        // adjust runs before Add, so a change such as a credit reference is part of the first
        // stored version and needs no second save.
        if (adjust) adjust(*p);
        return Add(TABLE_PURCHASE, std::move(p));
    }
    // Reads the database's current copy. After Reopen that copy is what the file holds; the cast
    // passes through a null item unchanged.
    const CPurchaseRecord* Purchase(uint32_t code) const
    {
        return static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
    }
    // The payment page in person mode for `person` (credits through `ledger`): `act` runs there,
    // then the sheet is closed (the page stores each change at once).
    void OnPersonPage(CPerson* person, CCreditLedger* ledger, const std::function<void(CPagePaymentSchedule&)>& act)
    {
        // The page is built without a purchase sheet. Setting both person pointers to the same
        // person gives person mode, where the page lists that person's purchases and writes each
        // change at once. ledger may be null when no credit is applied.
        CPagePaymentSchedule page(db_.get());
        page.m_pPerson = person;
        page.m_pSheetPerson = person;
        page.m_pLedger = ledger;
        ui::PropertySheet sheet("Person");
        sheet.AddPage(&page);
        // The script is queued before DoModal, so it runs with the sheet shown. Cancel then ends
        // the sheet; whatever the page already wrote stays on file.
        Script([&](ui::Dialog& d) {
            act(page);
            ui::test::Click(d, ui::IDCANCEL);
        });
        sheet.DoModal();
    }
    // The purchase's sheet on its payment page: `act` runs there, then OK; the sheet's result.
    int OnPaymentPage(uint32_t code, const std::function<void(CPagePaymentSchedule&)>& act)
    {
        // Page index 1 is the payment page, since index 0 is the edit page. An ASSERT inside this
        // lambda returns from the lambda only, which skips act and the OK.
        Script([&](ui::Dialog& d) {
            ASSERT_TRUE(static_cast<CPropertySheetPurchase&>(d).SetActivePage(1));
            act(static_cast<CPropertySheetPurchase&>(d).m_PagePayments);
            ui::test::Click(d, ui::IDOK);
        });
        // Opens the purchase's sheet, which the queued script drives. The tests expect 1 after a
        // change stored with OK and 2 after Cancel or a refused change.
        return db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
    }
};

TEST_F(PurchaseSheetTest, NewPurchaseWithLessonsAndPackageIsStoredAsEntered)
{
    // A fixed clock keeps "today" and the stamp dates the same on every run; later tests compare
    // stored dates with this clock.
    FixClock(2026, 3, 2, 10, 0);
    const CPerson* ann = AddStudent("Lee", "Ann");
    CPriceListItem* lesson = AddItem("Private lesson", 40.0, 'p');
    // Two dated sessions and a count of three give three tokens: the first two take these dates
    // with state 'S', and the third has no session left, so it stays 'N' with date 0.
    lesson->m_Dates = {MakeDate(2026, 3, 5, 18, 0), MakeDate(2026, 3, 12, 18, 0)};
    ASSERT_NE(db_->SaveModifiedItem(TABLE_PRICELIST, lesson->m_nCode, lesson), 0);
    // The discount item is only in the price list; nothing in this test picks it.
    AddItem("Ten percent off", 10.0, 'D');

    // This script runs first. Inside it, the click on 1075 opens the item menu and then the count
    // prompt, which the next two queued scripts answer in that order.
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Purchase");
        // The sheet of a new purchase hides its Apply button.
        EXPECT_FALSE(d.GetDlgItem(ui::ID_APPLY_NOW)->IsWindowVisible());
        CPagePurchaseEdit& page = Sheet(d).m_PageEdit;
        EXPECT_EQ(page.GetDlgItemText(1433), "Lee, Ann");
        // Without contents the page is not left.
        EXPECT_FALSE(Sheet(d).SetActivePage(1));
        EXPECT_EQ(Boxes().back(), "Purchase has no contents");
        ui::test::Click(page, 1075);  // Add private lesson: three
        ui::test::SetText(page, 1077, "Spring lessons");
        EXPECT_TRUE(Sheet(d).SetActivePage(1));
        CPagePaymentSchedule& payments = Sheet(d).m_PagePayments;
        EXPECT_EQ(payments.List(kPaymentList)->GetCount(), 1);
        // Three lessons at 40.00 make 120.00. The first 34 characters are exactly "Total before
        // adjustments: 120.00" plus its "\r\n", so only the first totals line is compared.
        EXPECT_EQ(payments.GetDlgItemText(kTotals).substr(0, 34), "Total before adjustments: 120.00\r\n");
        ui::test::Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) { PickMenuLine(d, "Private lesson"); });
    Script([](ui::Dialog& d) {
        // The prompt opens showing a count of 1, which the test then replaces with 3.
        EXPECT_EQ(d.GetDlgItemText(kPromptText), "1");
        AnswerPrompt(d, "3");
    });
    // This reply is queued for the one message box that follows; its text is not checked.
    Answer({IDOK});
    // The data token hands Ann's code to AddTableItem, so the new sheet opens for her; a result of
    // 1 means the purchase was stored.
    const stDataToken request = MakeDataToken('R', 0.0, nullptr, static_cast<int32_t>(ann->m_nCode));
    ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, nullptr, 1, 0, &request), 1);
    const uint32_t code = db_->m_nLastSavedCode;
    // Reopen reloads the file, so the checks below see what was written rather than objects still
    // held in memory.
    Reopen();
    const CPurchaseRecord* p = Purchase(code);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_sDescription, "Spring lessons");
    // The new purchase carries stamp 1 set on creation; the Mark paid test checks that later edits
    // leave this stamp alone.
    EXPECT_EQ(p->m_cStamp1User, 1);
    ASSERT_EQ(p->m_Items.size(), 1u);
    const CPurchaseItem& item = *p->m_Items[0];
    EXPECT_EQ(item.m_nCount, 3);
    EXPECT_DOUBLE_EQ(item.m_dAmount, 120.0);
    ASSERT_EQ(item.m_Tokens.size(), 3u);
    EXPECT_EQ(item.m_Tokens[0]->m_cState, 'S');
    EXPECT_DOUBLE_EQ(item.m_Tokens[0]->m_dDate, MakeDate(2026, 3, 5, 18, 0));
    EXPECT_EQ(item.m_Tokens[1]->m_cState, 'S');
    EXPECT_DOUBLE_EQ(item.m_Tokens[1]->m_dDate, MakeDate(2026, 3, 12, 18, 0));
    EXPECT_EQ(item.m_Tokens[2]->m_cState, 'N');
    EXPECT_DOUBLE_EQ(item.m_Tokens[2]->m_dDate, 0.0);
    ASSERT_EQ(p->m_Payments.size(), 1u);
    // The whole 120.00 becomes one payment of kind 'U'.
    EXPECT_EQ(p->m_Payments[0]->m_cKind, 'U');
    EXPECT_DOUBLE_EQ(p->m_Payments[0]->m_dAmount, 120.0);
}

TEST_F(PurchaseSheetTest, CreditLowersTheDuePaymentsAndIsSpentOnOk)
{
    struct stCase {
        double credit;
        std::vector<double> due;  // what is left due, earliest first
        double applied;
        double kept;  // left of the credit record; 0: deleted
    };
    // An equal share off each payment due; more than is due takes both, the rest kept.
    const stCase cases[] = {{50.0, {15.0, 5.0}, 50.0, 0.0}, {100.0, {}, 70.0, 30.0}};
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.credit);
        const CPerson* ann = AddStudent("Lee", "Ann");
        // Only codes are kept, because the records are reloaded by Reopen and objects from before
        // it are not used afterwards.
        const uint32_t credit = AddCredit(ann->m_nCode, "Gift", c.credit)->m_nCode;
        const uint32_t code = AddPurchase(ann->m_nCode, 70.0,
                                          {{'S', 40.0, MakeDate(2026, 4, 1, 0, 0)}, {'S', 30.0, MakeDate(2026, 3, 1, 0, 0)}})
                                  ->m_nCode;
        Script([&](ui::Dialog& d) {
            ASSERT_TRUE(Sheet(d).SetActivePage(1));
            // 1081 is the "Apply credit" button. The credit menu it opens is answered by the next
            // queued script.
            ui::test::Click(Sheet(d).m_PagePayments, 1081);
            ui::test::Click(d, ui::IDOK);
        });
        // The credit menu shows each credit with its amount, for example "Gift ($50.00)".
        Script([&](ui::Dialog& d) { PickMenuLine(d, Format("Gift ($%.2f)", c.credit)); });
        ASSERT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
        Reopen();
        const CPurchaseRecord* p = Purchase(code);
        ASSERT_NE(p, nullptr);
        std::vector<double> due;
        double applied = 0.0;
        // Rows still of kind 'S' are what stays due. Credit entries of kind 'c' are added up to
        // give the amount applied.
        for (const auto& pay : p->m_Payments) {
            if (pay->m_cKind == 'S') due.push_back(pay->m_dAmount);
            if (pay->m_cKind == 'c') applied += pay->m_dAmount;
        }
        EXPECT_EQ(due, c.due);
        EXPECT_DOUBLE_EQ(applied, c.applied);
        // A kept value of 0 means the credit was spent in full and its record removed.
        if (c.kept == 0.0) {
            EXPECT_EQ(Payment(credit), nullptr);
        } else {
            ASSERT_NE(Payment(credit), nullptr);
            EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, c.kept);
        }
        // The credit is free again.
        if (Payment(credit)) {
            // The lock succeeds only if nobody holds the credit, which shows the sheet let go of
            // it after OK.
            const uint32_t loc = db_->LockRecord(TABLE_PAYMENT, credit);
            EXPECT_NE(loc, LOC_NONE);
            db_->UnlockRecord(loc);
        }
    }
}

TEST_F(PurchaseSheetTest, AppliedDiscountCountsAsItsPriceListItemSays)
{
    struct stCase {
        const char* item;
        uint32_t basicType;  // the discount item's "Discount percent" (0) or "Discount amount" (1)
        uint32_t reference;  // what the discount entry keeps
        double total;
    };
    // Worked on a price of 200.00: ten percent takes 20.00 and leaves 180.00, while ten dollars
    // takes 10.00 and leaves 190.00. The discount entry's reference equals the item's basic type.
    const stCase cases[] = {
        {"Ten percent", 0, 0, 180.0},
        {"Ten dollars", 1, 1, 190.0},
    };
    // The number of a discount item stays 1 whatever its kind.
    for (const stCase& c : cases) {
        // Both items are made before the cases run, so the discount menu lists both for each case.
        CPriceListItem* item = AddItem(c.item, 10.0, 'D');
        item->m_nBasicType = c.basicType;
        ASSERT_NE(db_->SaveModifiedItem(TABLE_PRICELIST, item->m_nCode, item), 0);
    }
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.item);
        const CPerson* ann = AddStudent("Lee", "Ann");
        const uint32_t code = AddPurchase(ann->m_nCode, 200.0, {{'U', 200.0, 0.0}})->m_nCode;
        Script([&](ui::Dialog& d) {
            ASSERT_TRUE(Sheet(d).SetActivePage(1));
            // 1080 is the discount button; its menu is answered by the script queued next.
            ui::test::Click(Sheet(d).m_PagePayments, 1080);
            ui::test::Click(d, ui::IDOK);
        });
        Script([&](ui::Dialog& d) { PickMenuLine(d, c.item); });
        ASSERT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
        Reopen();
        const CPurchaseRecord* p = Purchase(code);
        ASSERT_NE(p, nullptr);
        // The original payment stays first and the discount entry 'd' is added after it.
        ASSERT_EQ(p->m_Payments.size(), 2u);
        EXPECT_EQ(p->m_Payments[1]->m_cKind, 'd');
        EXPECT_EQ(p->m_Payments[1]->m_nReference, c.reference);
        // GetTotal(0) is the price after the discount, and the lone payment due is lowered to the
        // same figure.
        EXPECT_DOUBLE_EQ(p->GetTotal(0), c.total);
        // The payment due follows the discount.
        EXPECT_DOUBLE_EQ(p->m_Payments[0]->m_dAmount, c.total);
    }
}

TEST_F(PurchaseSheetTest, OkWithNothingChangedWritesNothing)
{
    // Stored at a time of day other than the date field's 08:00.
    const CPerson* ann = AddStudent("Lee", "Ann");
    CPurchaseRecord* stored = AddPurchase(ann->m_nCode, 70.0, {{'U', 70.0, 0.0}});
    // 14:37 differs from the 08:00 the date field would give, so any rewrite through the date
    // fields would change the stored time and make IsEqual fail.
    stored->m_dDate = MakeDate(2026, 3, 2, 14, 37);
    stored->m_dStartDate = MakeDate(2026, 3, 2, 14, 37);
    ASSERT_NE(db_->SaveModifiedItem(TABLE_PURCHASE, stored->m_nCode, stored), 0);
    const uint32_t code = stored->m_nCode;
    Reopen();
    // The copy is taken after Reopen, so it matches the file exactly; CopyFrom gives a copy that
    // does not depend on the database's object.
    const CPurchaseRecord before = [&] {
        CPurchaseRecord copy;
        copy.CopyFrom(*Purchase(code));
        return copy;
    }();
    Script([&](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    // The result is not checked; only the file's content after Reopen matters here.
    db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
    Reopen();
    ASSERT_NE(Purchase(code), nullptr);
    EXPECT_TRUE(Purchase(code)->IsEqual(before)) << "stamped or re-dated by an OK that changed nothing";
}

TEST_F(PurchaseSheetTest, EnterInDescriptionOrPriceMovesOnAndStoresNothing)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'U', 100.0, 0.0}})->m_nCode;
    Reopen();
    Script([&](ui::Dialog& d) {
        CPagePurchaseEdit& page = Sheet(d).m_PageEdit;
        ui::test::Click(page, 1419);  // Package: the price can be typed
        // 1077 is the description field (filled with "Spring lessons" in the first test) and 1003
        // is the price. For each field, Enter must neither end the sheet nor leave focus on that
        // field.
        for (const int field : {1077, 1003}) {
            ASSERT_TRUE(ui::test::Focus(page, field));
            ui::test::SetText(page, field, field == 1077 ? "Half typed" : "55");
            ui::test::PressKey(d, ui::VK_RETURN);
            EXPECT_FALSE(d.HasEnded()) << "Enter in " << field << " pressed OK";
            EXPECT_NE(page.GetFocusId(), field) << "Enter in " << field << " stayed";
        }
        // Cancel throws away what was typed, so the sheet returns 2 and the stored description and
        // price stay as they were.
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 2);
    Reopen();
    ASSERT_NE(Purchase(code), nullptr);
    EXPECT_EQ(Purchase(code)->m_sDescription, "Lessons");
    EXPECT_DOUBLE_EQ(Purchase(code)->m_dPrice, 100.0);
}

TEST_F(PurchaseSheetTest, NewPurchaseOfACoupleHasThePartnerPreselectedAndRefusesACountBelowOne)
{
    FixClock(2026, 3, 2, 10, 0);
    const uint32_t bob = AddStudent("Lee", "Bob")->m_nCode;
    CPerson* ann = AddStudent("Lee", "Ann");
    // m_nCode32 links Ann to Bob; the new purchase takes Bob as its second person from this link.
    ann->m_nCode32 = bob;
    AddItem("Private lesson", 40.0, 'p');
    Script([&](ui::Dialog& d) {
        CPagePurchaseEdit& page = Sheet(d).m_PageEdit;
        // The first click's count prompt gets "-1" and is refused with this message. The second
        // click gets "2". The four scripts below answer the two menus and the two prompts in the
        // order they open.
        ui::test::Click(page, 1075);  // a count below one is refused and adds nothing
        EXPECT_EQ(Boxes().back(), "Please enter a number of items from 1 to 9999.");
        ui::test::Click(page, 1075);
        ui::test::SetText(page, 1077, "Couple lessons");
        ui::test::Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) { PickMenuLine(d, "Private lesson"); });
    Script([](ui::Dialog& d) { AnswerPrompt(d, "-1"); });
    Script([](ui::Dialog& d) { PickMenuLine(d, "Private lesson"); });
    Script([](ui::Dialog& d) { AnswerPrompt(d, "2"); });
    // One reply for a single message box; it is queued after the scripts but answers whichever box
    // comes first.
    Answer({IDOK});
    const stDataToken request = MakeDataToken('R', 0.0, nullptr, static_cast<int32_t>(ann->m_nCode));
    ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, nullptr, 1, 0, &request), 1);
    const uint32_t code = db_->m_nLastSavedCode;
    Reopen();
    ASSERT_NE(Purchase(code), nullptr);
    EXPECT_EQ(Purchase(code)->m_nSecondPerson, bob);
    ASSERT_EQ(Purchase(code)->m_Items.size(), 1u);
    EXPECT_EQ(Purchase(code)->m_Items[0]->m_nCount, 2);
}

TEST_F(PurchaseSheetTest, CancelAfterChangesAsksAndYesLeavesTheFile)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 50.0)->m_nCode;
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'U', 100.0, 0.0}})->m_nCode;
    Script([&](ui::Dialog& d) {
        ASSERT_TRUE(Sheet(d).SetActivePage(1));
        CPagePaymentSchedule& page = Sheet(d).m_PagePayments;
        // The only payment due is not deleted.
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $100.00 due"));
        ui::test::Click(page, 1014);
        EXPECT_EQ(Boxes().back(), "Can not delete all payments for a purchase.");
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $100.00 due"));
        ui::test::Click(page, 1128);  // Split in three
        EXPECT_EQ(page.List(kPaymentList)->GetCount(), 3);
        ui::test::Click(page, 1081);  // and a credit
        // No keeps the sheet and the changes.
        ui::test::Click(d, ui::IDCANCEL);
        EXPECT_EQ(Boxes().back(), "You have made changes in data. Are you sure you want to cancel?");
        // 50 took an equal share of each third (16.66, 16.66 and 16.68).
        EXPECT_EQ(page.List(kPaymentList)->GetCount(), 4);
        EXPECT_GE(PaymentRow(page, "Credit $50.00 applied"), 0);
        EXPECT_GE(PaymentRow(page, "Payment $16.67 due"), 0);
        EXPECT_GE(PaymentRow(page, "Payment $16.66 due"), 0);
        ui::test::Click(d, ui::IDCANCEL);
    });
    // The two scripts answer the split prompt with "3" and then the credit menu, in the order the
    // clicks above open them.
    Script([](ui::Dialog& d) { AnswerPrompt(d, "3"); });
    Script([](ui::Dialog& d) { PickMenuLine(d, "Gift"); });
    // The replies go to the boxes in order: OK for the refused delete, No for the first cancel
    // question (which keeps the sheet), Yes for the second.
    Answer({IDOK, IDNO, IDYES});
    EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 2);
    // Checked before Reopen as well: after Cancel, the record in memory also has its single 100.00
    // payment again.
    ASSERT_EQ(Purchase(code)->m_Payments.size(), 1u);
    EXPECT_DOUBLE_EQ(Purchase(code)->m_Payments[0]->m_dAmount, 100.0);
    Reopen();
    ASSERT_EQ(Purchase(code)->m_Payments.size(), 1u);
    ASSERT_NE(Payment(credit), nullptr);
    EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 50.0);
    // The credit can be locked again, which shows the cancelled sheet released it.
    const uint32_t loc = db_->LockRecord(TABLE_PAYMENT, credit);
    EXPECT_NE(loc, LOC_NONE) << "the credit was given back";
    db_->UnlockRecord(loc);
}

// Money received or paid out is deleted from the schedule only when the clerk says so.
TEST_F(PurchaseSheetTest, DeletingMoneyReceivedOrRefundedAsksFirst)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    const DATE day = MakeDate(2026, 3, 1, 0, 0);
    // 60.00 received plus 40.00 scheduled make up the price of 100.00. The 10.00 refund lies
    // within what was received.
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'R', 60.0, day}, {'F', 10.0, day}, {'S', 40.0, day}})->m_nCode;
    // Money received is deleted only after the refunds it pays for (which stay within it).
    struct Case {
        const char* row;
        int answer;
        int rowsAfter;
        bool warned;  // the payment total's warning follows
        const char* question;
    } cases[] = {
        {"Payment $60.00 received", IDNO, 3, false, "Remove the payment of $60.00 received from Ann Lee?"},
        {"Refund $10.00 paid", IDNO, 3, false, "Remove the refund of $10.00 made to Ann Lee?"},
        // A refund is not owed: without it the payments still make up the price.
        {"Refund $10.00 paid", IDYES, 2, false, "Remove the refund of $10.00 made to Ann Lee?"},
        {"Payment $60.00 received", IDYES, 1, true, "Remove the payment of $60.00 received from Ann Lee?"},
    };
    Script([&](ui::Dialog& d) {
        ASSERT_TRUE(Sheet(d).SetActivePage(1));
        CPagePaymentSchedule& page = Sheet(d).m_PagePayments;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.row) + (c.answer == IDYES ? ", Yes" : ", No"));
            // Clearing makes front() this case's question rather than an earlier box.
            Hooks().messageBoxTexts.clear();
            // The first reply answers the delete question; a No leaves the row count unchanged.
            Answer({c.answer});
            if (c.warned) Answer({IDOK});
            ui::test::SelectItem(page, kPaymentList, PaymentRow(page, c.row));
            ui::test::Click(page, 1014);
            ASSERT_FALSE(Hooks().messageBoxTexts.empty());
            EXPECT_EQ(Hooks().messageBoxTexts.front(), c.question);
            EXPECT_EQ(page.List(kPaymentList)->GetCount(), c.rowsAfter);
        }
        Answer({IDYES});  // cancel the changes
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 2);
    // Cancel brings back all three payments.
    EXPECT_EQ(Purchase(code)->m_Payments.size(), 3u);
}

TEST_F(PurchaseSheetTest, DeletedCreditEntryGivesItsAmountBack)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 50.0)->m_nCode;
    const uint32_t code =
        AddPurchase(ann->m_nCode, 70.0, {{'S', 40.0, MakeDate(2026, 4, 1, 0, 0)}, {'S', 30.0, MakeDate(2026, 3, 1, 0, 0)}})->m_nCode;
    Script([&](ui::Dialog& d) {
        ASSERT_TRUE(Sheet(d).SetActivePage(1));
        CPagePaymentSchedule& page = Sheet(d).m_PagePayments;
        ui::test::Click(page, 1081);
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Credit $50.00 applied"));
        ui::test::Click(page, 1014);
        // The credit took 25.00 from each payment, leaving 15.00 and 5.00. The deleted entry does
        // not restore them, so 20.00 is left against 70.00.
        EXPECT_EQ(Boxes().back(), "Warning: total of payments (20.00) does not equal amount of purchase (70.00).");
        ui::test::Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) { PickMenuLine(d, "Gift ($50.00)"); });
    // The reply for the payment total warning.
    Answer({IDOK});
    ASSERT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
    Reopen();
    ASSERT_NE(Payment(credit), nullptr);
    // The full 50.00 is back on the credit record after OK.
    EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 50.0);
}

TEST_F(PurchaseSheetTest, PersonModeShowsEveryActivePurchaseAndStoresAtOnce)
{
    FixClock(2026, 3, 2, 10, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t first = AddPurchase(ann->m_nCode, 60.0, {{'U', 60.0, 0.0}})->m_nCode;
    // A fully received purchase is still listed; together with the first it gives 100.00 before
    // adjustments.
    AddPurchase(ann->m_nCode, 40.0, {{'R', 40.0, MakeDate(2026, 2, 1, 0, 0)}});
    CPurchaseRecord* gone = AddPurchase(ann->m_nCode, 99.0, {{'U', 99.0, 0.0}});
    // The cancelled purchase is left out, so the list shows two rows, not three.
    gone->m_nStatus = CPurchaseRecord::STATUS_CANCELLED;

    CPagePaymentSchedule page(db_.get());
    page.m_pPerson = ann;
    page.m_pSheetPerson = ann;
    ui::PropertySheet sheet("Person");
    sheet.AddPage(&page);
    Script([&](ui::Dialog& d) {
        EXPECT_FALSE(page.GetDlgItem(1125)->IsWindowEnabled()) << "no equalizing across purchases";
        EXPECT_EQ(page.List(kPaymentList)->GetCount(), 2);
        EXPECT_EQ(page.GetDlgItemText(kTotals).substr(0, 34), "Total before adjustments: 100.00\r\n");
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $60.00 due"));
        // Mark paid opens the payment dialog, which the second queued script confirms with 1000,
        // the same control the other payment-dialog scripts click.
        ui::test::Click(page, 1341);  // Mark paid
        EXPECT_GE(PaymentRow(page, "Payment $60.00 received"), 0);
        ui::test::Click(d, ui::IDCANCEL);
    });
    // Queued after the sheet's script, this one answers the payment dialog that opens inside it.
    Script([](ui::Dialog& d) { ui::test::Click(d, 1000); });
    sheet.DoModal();
    Reopen();
    ASSERT_EQ(Purchase(first)->m_Payments.size(), 1u);
    EXPECT_EQ(Purchase(first)->m_Payments[0]->m_cKind, 'R') << "stored at once";
    // The payment had no date of its own, so it is dated today: the fixed clock's day at midnight.
    EXPECT_DOUBLE_EQ(Purchase(first)->m_Payments[0]->m_dDate, MakeDate(2026, 3, 2, 0, 0));
}

TEST_F(PurchaseSheetTest, ReferenceInterviewIsChosenByItsTime)
{
    CPerson* ann = AddStudent("Lee", "Ann");
    auto visit = std::make_unique<CInterview>();
    visit->m_cKind = 'V';
    // A visit at 10:30 becomes the combo's second line, after "<None>".
    visit->m_dDate = MakeDate(2026, 3, 2, 10, 30);
    ann->m_Interviews.push_back(std::move(visit));
    ASSERT_NE(db_->SaveModifiedItem(TABLE_PERSON, ann->m_nCode, ann), 0);
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'U', 100.0, 0.0}})->m_nCode;
    Script([](ui::Dialog& d) {
        ui::Dialog& page = Sheet(d).m_PageEdit;
        ui::ComboBox* combo = page.Combo(1085);
        ASSERT_EQ(combo->GetCount(), 2);
        EXPECT_EQ(combo->GetLBText(0), "<None>");
        EXPECT_EQ(combo->GetLBText(1), "Visit Ann Lee Monday March 02, 2026, 10:30AM ");
        ui::test::SelectItem(page, 1085, 1);
        ui::test::Click(d, ui::IDOK);
    });
    ASSERT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
    // The chosen interview is stored by its time in m_dField17.
    EXPECT_DOUBLE_EQ(Purchase(code)->m_dField17, MakeDate(2026, 3, 2, 10, 30));
}

TEST_F(PurchaseSheetTest, InterviewChosenSelectsItsTeacherWhoseSecondAndDepartmentFollow)
{
    CPerson* bea = AddStudent("Bell", "Bea");
    bea->m_cType = 'E';
    const uint32_t department = AddCategory("Ballroom", 'D')->m_nCode;
    CPerson* tom = AddStudent("Teach", "Tom");
    tom->m_cType = 'E';
    // Tom's m_nCode28 points to Bea and his m_nCode29 to the department. Choosing the visit whose
    // m_nField4 is Tom stores Tom, Bea and the department in the purchase's fields 14, 15 and 13.
    tom->m_nCode28 = bea->m_nCode;
    tom->m_nCode29 = department;
    CPerson* ann = AddStudent("Lee", "Ann");
    auto visit = std::make_unique<CInterview>();
    visit->m_cKind = 'V';
    visit->m_dDate = MakeDate(2026, 3, 2, 10, 30);
    visit->m_nField4 = tom->m_nCode;
    ann->m_Interviews.push_back(std::move(visit));
    // Each save must return 1, so the sheet reads all three people as stored.
    for (CPerson* p : {bea, tom, ann}) ASSERT_EQ(db_->SaveModifiedItem(TABLE_PERSON, p->m_nCode, p), 1);
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'U', 100.0, 0.0}})->m_nCode;
    Script([&](ui::Dialog& d) {
        ui::Dialog& page = Sheet(d).m_PageEdit;
        // "<None>" chooses no teacher.
        ui::test::SelectItem(page, 1085, 0);
        // "<None>" leaves the teacher combo on an entry whose item data is -1.
        EXPECT_EQ(page.Combo(1021)->GetItemData(page.Combo(1021)->GetCurSel()), -1);
        ui::test::SelectItem(page, 1085, 1);
        ui::ComboBox* teacher = page.Combo(1021);
        EXPECT_EQ(static_cast<uint32_t>(teacher->GetItemData(teacher->GetCurSel())), tom->m_nCode);
        ui::test::Click(d, ui::IDOK);
    });
    ASSERT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
    EXPECT_EQ(Purchase(code)->m_nField14, tom->m_nCode);
    EXPECT_EQ(Purchase(code)->m_nField15, bea->m_nCode);
    EXPECT_EQ(Purchase(code)->m_nField13, department);
}

TEST_F(PurchaseSheetTest, PackageOnlyItemsAreNotOfferedOnTheirOwn)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    AddItem("Private lesson", 40.0, 'p');
    CPriceListItem* packaged = AddItem("Packaged lesson", 30.0, 'p');
    packaged->m_cPackageOnly = 1;
    // The only merchandise item is package-only, so the merchandise button has nothing to offer.
    AddItem("Shoes", 60.0, 0)->m_cPackageOnly = 1;
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'U', 100.0, 0.0}})->m_nCode;
    std::vector<std::vector<std::string>> offered;
    // Records the lines shown by each menu and cancels it, so nothing is added and each menu's
    // offer can be compared afterwards.
    auto lines = [&offered](ui::Dialog& d) {
        ui::ListBox* list = static_cast<CDialogMenu&>(d).GetShownList();
        offered.emplace_back();
        for (int i = 0; list && i < list->GetCount(); ++i) offered.back().push_back(list->GetText(i));
        ui::test::Click(d, ui::IDCANCEL);
    };
    Script([&](ui::Dialog& d) {
        ui::Dialog& page = Sheet(d).m_PageEdit;
        ui::test::Click(page, 1075);  // Add private lesson
        ui::test::Click(page, 1082);  // Add price list item
        ui::test::Click(page, 1078);  // Add merchandise: nothing left to offer
        EXPECT_EQ(Boxes().back(), "No items of type selected have been specified");
        ui::test::Click(d, ui::IDCANCEL);
    });
    // Two recorders are queued, one for the menu of each of the first two buttons.
    Script(lines);
    Script(lines);
    // One reply for the "No items" message shown by the third button.
    Answer({IDOK});
    EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 2);
    const std::vector<std::string> one{"Private lesson"};
    // Both menus offer only the lesson that is not package-only.
    EXPECT_EQ(offered, (std::vector<std::vector<std::string>>{one, one}));
}

// Return on the "Select item" list adds the highlighted item, as OK/Select does.
TEST_F(PurchaseSheetTest, ReturnInSelectItemAddsTheHighlightedItem)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    AddItem("Group lesson", 20.0, 'p');
    AddItem("Private lesson", 40.0, 'p');
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'U', 100.0, 0.0}})->m_nCode;
    std::string added;
    // The contents are read after the add. During Click(1075) the menu script and the count prompt
    // script below run first.
    Script([&](ui::Dialog& d) {
        ui::Dialog& page = Sheet(d).m_PageEdit;
        ui::test::Click(page, 1075);  // Add private lesson
        ui::ListBox* contents = page.List(1113);
        for (int i = 0; contents && i < contents->GetCount(); ++i) added += contents->GetText(i) + ";";
        ui::test::Click(d, ui::IDCANCEL);
    });
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Select item");
        ui::ListBox* list = static_cast<CDialogMenu&>(d).GetShownList();
        ASSERT_NE(list, nullptr);
        ui::test::Focus(d, list->GetDlgCtrlID());
        // One step down from the first line lands on "Private lesson", with "Group lesson" listed
        // above it.
        ui::test::PressKey(*list, ui::VK_DOWN);
        EXPECT_EQ(list->GetText(list->GetCurSel()), "Private lesson");
        ui::test::PressKey(d, ui::VK_RETURN);
        EXPECT_TRUE(d.HasEnded());
        // Cancels if Enter did not end the menu, so the test cannot hang on an open dialog.
        if (!d.HasEnded()) ui::test::Click(d, ui::IDCANCEL);
    });
    Script([](ui::Dialog& d) { AnswerPrompt(d, "1"); });
    // Yes answers the cancel question raised by the added item.
    Answer({IDYES});
    db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
    // AddPurchase's "Lesson" is followed by the lesson just added, each with a count of 1.
    EXPECT_EQ(added, "Lesson (1);Private lesson (1);");
}

TEST_F(PurchaseSheetTest, StoredCreditEntryDeletedGoesBackToItsCreditOnce)
{
    struct stCase {
        const char* name;
        bool creditKept;  // the credit record still holds 20.00; else it was used up and is gone
        int button;       // how the sheet ends
    };
    // Worked with a credit of 20.00 and an entry of 15.00. Kept with OK gives 35.00 on the record.
    // Used up with OK gives a new credit of 15.00. With Cancel the record keeps 20.00 and the
    // entry stays.
    const stCase cases[] = {{"kept", true, ui::IDOK}, {"used up", false, ui::IDOK}, {"cancelled", true, ui::IDCANCEL}};
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t ann = AddStudent("Lee", c.name)->m_nCode;
        CPaymentRecord* gift = AddCredit(ann, "Gift", 20.0);
        const uint32_t credit = gift->m_nCode;
        const uint32_t code = AddPurchase(ann, 70.0, {{'S', 55.0, MakeDate(2026, 4, 1, 0, 0)}, {'c', 15.0, 0.0}},
                                          [credit](CPurchaseRecord& p) {
                                              // The entry names the credit it came from before its
                                              // first store, which is how a delete can find its
                                              // way back.
                                              p.m_Payments[1]->m_nReference = credit;
                                              p.m_Payments[1]->m_sDescription = "Gift";
                                          })
                                  ->m_nCode;
        if (!c.creditKept) {
            // Deleting the credit record stands for one already used up.
            ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, credit, 0), 1);
        }
        // The number of payment records before the sheet opens, so the test can see whether a new
        // credit appears.
        const size_t paymentsBefore = db_->GetItemList(TABLE_PAYMENT)->size();
        const int button = c.button;
        Script([button](ui::Dialog& d) {
            ASSERT_TRUE(Sheet(d).SetActivePage(1));
            CPagePaymentSchedule& page = Sheet(d).m_PagePayments;
            ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Credit $15.00 applied"));
            ui::test::Click(page, 1014);
            // Only the 55.00 payment due is left on the page.
            EXPECT_EQ(page.List(kPaymentList)->GetCount(), 1);
            ui::test::Click(d, button);
        });
        // After OK, one reply answers the payment total warning (55.00 against 70.00). After
        // Cancel, that reply is followed by Yes to the cancel question.
        if (button == ui::IDOK) Answer({IDOK});
        else Answer({IDOK, IDYES});
        EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), button == ui::IDOK ? 1 : 2);
        Reopen();
        EXPECT_EQ(Purchase(code)->m_Payments.size(), button == ui::IDOK ? 1u : 2u);
        if (c.creditKept) {
            ASSERT_NE(Payment(credit), nullptr);
            EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, button == ui::IDOK ? 35.0 : 20.0);
            EXPECT_EQ(db_->GetItemList(TABLE_PAYMENT)->size(), paymentsBefore);
        } else {
            // A new credit of the payer carries the amount.
            ASSERT_EQ(db_->GetItemList(TABLE_PAYMENT)->size(), paymentsBefore + 1);
            // The newest record is last in the list.
            const CPaymentRecord* added = static_cast<const CPaymentRecord*>(db_->GetItemList(TABLE_PAYMENT)->back().pItem);
            EXPECT_EQ(added->m_cType, 'c');
            EXPECT_EQ(added->m_nPerson, ann);
            EXPECT_DOUBLE_EQ(added->m_dAmount, 15.0);
            EXPECT_EQ(added->m_sText, "Gift");
        }
        // Once: the stored purchase no longer carries the entry, nothing more can go back.
        if (button == ui::IDOK) {
            // After OK no credit entry is left on the purchase, so a second delete has nothing to
            // return.
            for (const auto& pay : Purchase(code)->m_Payments) EXPECT_NE(pay->m_cKind, 'c');
        }
        if (Payment(credit)) {
            const uint32_t loc = db_->LockRecord(TABLE_PAYMENT, credit);
            EXPECT_NE(loc, LOC_NONE) << "the credit is free again";
            db_->UnlockRecord(loc);
        }
    }
}

TEST_F(PurchaseSheetTest, PersonModeGivesADeletedCreditEntryBackAtOnce)
{
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 20.0)->m_nCode;
    const uint32_t code = AddPurchase(ann->m_nCode, 70.0, {{'S', 55.0, MakeDate(2026, 4, 1, 0, 0)}, {'c', 15.0, 0.0}},
                                      [credit](CPurchaseRecord& p) { p.m_Payments[1]->m_nReference = credit; })
                              ->m_nCode;

    CCreditLedger ledger(*db_);
    CPagePaymentSchedule page(db_.get());
    page.m_pPerson = ann;
    page.m_pSheetPerson = ann;
    page.m_pLedger = &ledger;
    ui::PropertySheet sheet("Person");
    sheet.AddPage(&page);
    Script([&](ui::Dialog& d) {
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Credit $15.00 applied"));
        ui::test::Click(page, 1014);
        // Stored with the purchase at once, before the sheet ends.
        EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 35.0);
        ui::test::Click(d, ui::IDCANCEL);
    });
    // The reply for the payment total warning of 55.00 against 70.00.
    Answer({IDOK});
    sheet.DoModal();
    ledger.Release();
    Reopen();
    ASSERT_EQ(Purchase(code)->m_Payments.size(), 1u);
    EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 35.0);
}

TEST_F(PurchaseSheetTest, PurchaseForAStudentChosenFromTheList)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    AddItem("Private lesson", 40.0, 'p');
    // Nothing chosen: nothing added.
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Select student");
        ui::test::Click(d, ui::IDCANCEL);
    });
    // Cancelling the student list returns 2 and adds no purchase.
    EXPECT_EQ(db_->AddPurchaseForStudent(), 2);
    EXPECT_TRUE(db_->GetItemList(TABLE_PURCHASE)->empty());
    // Ann (after "<New>"): her new purchase, with one lesson, is stored.
    Script([](ui::Dialog& d) {
        // "<New>" heads the list, so Ann is row 1.
        ui::ListBox* list = d.List(1394);
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetText(0), "<New>");
        ui::test::SelectItem(d, 1394, 1);
        // Confirms the student list with 1000; the purchase sheet for Ann opens next.
        ui::test::Click(d, 1000);
    });
    Script([](ui::Dialog& d) {
        EXPECT_EQ(Sheet(d).m_PageEdit.GetDlgItemText(1433), "Lee, Ann");
        ui::test::Click(Sheet(d).m_PageEdit, 1075);
        ui::test::Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) { PickMenuLine(d, "Private lesson"); });
    Script([](ui::Dialog& d) { AnswerPrompt(d, "1"); });
    // A stored new purchase returns 1.
    EXPECT_EQ(db_->AddPurchaseForStudent(), 1);
    Reopen();
    ASSERT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), 1u);
    const CPurchaseRecord* p = static_cast<const CPurchaseRecord*>(db_->GetItemList(TABLE_PURCHASE)->front().pItem);
    EXPECT_EQ(p->m_nPerson, ann->m_nCode);
    ASSERT_EQ(p->m_Items.size(), 1u);
    EXPECT_EQ(p->m_Items[0]->m_sName, "Private lesson");
}

}  // namespace

// The sheet's third page lists the purchase's own lessons; its changes stay in the sheet until OK.
TEST_F(PurchaseSheetTest, ActivitiesPageChangesThePurchaseOnlyWithOk)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    CPurchaseRecord* stored = AddPurchase(ann->m_nCode, 80.0, {{'U', 80.0, 0.0}});
    // One dated session in state 'S'. The item's kind is set to 'p' so that the activities page
    // lists the token.
    auto token = std::make_unique<CScheduleToken>();
    token->m_cKind = 'p';
    token->m_cState = 'S';
    token->m_dDate = MakeDate(2026, 3, 5, 18, 0);
    stored->m_Items[0]->m_cKind = 'p';
    stored->m_Items[0]->m_Tokens.push_back(std::move(token));
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, stored->m_nCode, stored), 1);
    const uint32_t code = stored->m_nCode;
    // Cancel runs first and must leave the token in state 'S'. OK then stores it in state 'c'.
    for (const int button : {ui::IDCANCEL, ui::IDOK}) {
        Script([&](ui::Dialog& d) {
            ASSERT_EQ(Sheet(d).GetPageCount(), 3);
            ASSERT_TRUE(Sheet(d).SetActivePage(2));
            CPageSchedulePerson& page = Sheet(d).m_PageSchedule;
            EXPECT_EQ(page.GetTitle(), "Purchased activities");
            ASSERT_EQ(page.List(CPageSchedulePerson::kIdList)->GetCount(), 1);
            ui::test::SelectItem(page, CPageSchedulePerson::kIdList, 0);
            // Cancels the selected activity on the page only; the record in memory is checked
            // next.
            ui::test::Click(page, CPageSchedulePerson::kIdCancel);
            // Not stored while the sheet is open.
            EXPECT_EQ(Purchase(code)->m_Items[0]->m_Tokens[0]->m_cState, 'S');
            ui::test::Click(d, button);
        });
        // Yes answers the cancel question that the page's change raises.
        if (button == ui::IDCANCEL) Answer({IDYES});
        db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
        Reopen();
        EXPECT_EQ(Purchase(code)->m_Items[0]->m_Tokens[0]->m_cState, button == ui::IDOK ? 'c' : 'S');
    }
}

namespace {

// The totals box's line that begins with `start`.
std::string TotalsLine(ui::Dialog& page, const std::string& start)
{
    // Splits the text at each "\r\n". The last line has no break: find gives npos, and min turns
    // that into the text's end. A missing line returns "no line" plus the prefix, so the EXPECT_EQ
    // that follows fails and shows what was looked for.
    const std::string text = page.GetDlgItemText(kTotals);
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.rfind(start, 0) == 0) return line;
        at = end + 2;
    }
    return "no line " + start;
}

// The totals box's balance line (the seventh).
std::string BalanceLine(ui::Dialog& page)
{
    const std::string text = page.GetDlgItemText(kTotals);
    size_t at = 0;
    // Steps past six line breaks to reach the start of the seventh line, then cuts that line at
    // its own break.
    for (int line = 0; line < 6 && at != std::string::npos; ++line) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
}

// "Mark paid", then OK in the payment dialog with nothing touched, on a payment that has its
// receipt number: stored received, dated today when it had no date of its own; in purchase mode
// with the sheet's OK, in person mode at once. The sheet's stamp is the updater's, not the maker's.
TEST_F(PurchaseSheetTest, MarkPaidThenOkUntouchedStoresTheReceivedPayment)
{
    FixClock(2026, 3, 2, 10, 0);
    struct stCase {
        const char* name;
        bool personMode;
        char kind;
        DATE date;
        DATE received;  // the date stored with the payment
        const char* due;  // the totals line after
    };
    const DATE sale = MakeDate(2026, 1, 31, 0, 0);
    const DATE today = MakeDate(2026, 3, 2, 0, 0);
    const stCase cases[] = {
        {"undated, purchase mode", false, 'U', sale, today, "Payments due: 0.00"},
        {"no date, purchase mode", false, 'U', 0.0, today, "Payments due: 0.00"},
        {"undated, person mode", true, 'U', sale, today, "Payments due: 0.00"},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPerson* ann = AddStudent("Lee", c.name);
        CPurchaseRecord* stored = AddPurchase(ann->m_nCode, 80.0, {{c.kind, 80.0, c.date}});
        // Receipt number 7 must survive Mark paid unchanged.
        stored->m_Payments[0]->m_nReference = 7;
        // The maker's stamp is set to user 3 at the sale date. After the edit it must still be
        // there, with stamp 2 showing the updater and the fixed clock.
        stored->m_cStamp1User = 3;
        stored->m_dStamp1Date = sale;
        ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, stored->m_nCode, stored), 1);
        const uint32_t code = stored->m_nCode;
        // Works in either mode: it queues the payment dialog's script before clicking 1341 (Mark
        // paid), so the dialog is confirmed untouched.
        auto markPaid = [&](CPagePaymentSchedule& page) {
            ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $80.00 due"));
            Script([](ui::Dialog& payment) { ui::test::Click(payment, 1000); });
            ui::test::Click(page, 1341);
            EXPECT_GE(PaymentRow(page, "Payment $80.00 received"), 0);
            EXPECT_EQ(TotalsLine(page, "Payments due"), c.due);
            // "Pay" also matches "Payments due", but that line comes first only if the box lists
            // it first; "Payments/credits made" is the line expected.
            EXPECT_EQ(TotalsLine(page, "Pay"), "Payments/credits made: 80.00");
        };
        if (c.personMode) {
            OnPersonPage(ann, nullptr, markPaid);
        } else {
            ASSERT_EQ(OnPaymentPage(code, markPaid), 1);
        }
        Reopen();
        const CPurchaseRecord* p = Purchase(code);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->m_Payments.size(), 1u);
        EXPECT_EQ(p->m_Payments[0]->m_cKind, 'R');
        // Whether the payment was dated at the sale or not at all, it is stored with today's date,
        // 2 March at midnight.
        EXPECT_DOUBLE_EQ(p->m_Payments[0]->m_dDate, c.received);
        EXPECT_EQ(p->m_Payments[0]->m_nReference, 7u);
        // The payment's own second stamp shows the user who marked it paid.
        EXPECT_EQ(p->m_Payments[0]->m_cStamp2User, 1);
        EXPECT_DOUBLE_EQ(p->GetBalance(), 0.0);
        EXPECT_EQ(p->m_cStamp1User, 3) << "the maker's stamp stays";
        EXPECT_DOUBLE_EQ(p->m_dStamp1Date, sale);
        // Person mode writes through the page and not through the sheet's OK, so the purchase's
        // update stamp is checked only in purchase mode.
        if (!c.personMode) {
            EXPECT_EQ(p->m_cStamp2User, 1);
            EXPECT_DOUBLE_EQ(p->m_dStamp2Date, MakeDate(2026, 3, 2, 10, 0));
        }
    }
}

// "Mark paid" on a person's page stores the payment at the payment dialog's OK: on a full disk the
// dialog stays open, the page and the file keep the payment due; the next OK stores it once.
TEST_F(PurchaseSheetTest, MarkPaidOnAPersonPageStaysOpenOnAFullDiskUntilStored)
{
    FixClock(2026, 3, 2, 10, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t code = AddPurchase(ann->m_nCode, 80.0, {{'U', 80.0, MakeDate(2026, 1, 31, 0, 0)}})->m_nCode;
    const std::string diskFull =
        "The disk is full: the record could not be written to " + ShownPath(DbPath()) + ".\nNothing was saved.";
    int oks = 0;
    OnPersonPage(ann, nullptr, [&](CPagePaymentSchedule& page) {
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $80.00 due"));
        Script([&](ui::Dialog& payment) {
            Hooks().messageBoxTexts.clear();
            // Disk-full write errors are injected for the first OK only.
            host::InjectFileError(host::FileError::DiskFull, -1, host::FileOp::Write, 1);
            // The reply for the disk-full message.
            Answer({IDOK});
            ui::test::Click(payment, 1000);
            // Cleared at once, so the second OK can write.
            host::ClearInjectedFileErrors();
            ++oks;
            ASSERT_FALSE(payment.HasEnded());
            EXPECT_EQ(Boxes(), std::vector<std::string>{diskFull});
            // The failed OK changed nothing on file; the payment is still 'U'.
            EXPECT_EQ(Purchase(code)->m_Payments[0]->m_cKind, 'U');
            ui::test::Click(payment, 1000);
            ++oks;
            EXPECT_TRUE(payment.HasEnded());
        });
        ui::test::Click(page, 1341);
        // Both OKs happened within the single Mark paid click.
        EXPECT_EQ(oks, 2);
        EXPECT_GE(PaymentRow(page, "Payment $80.00 received"), 0);
    });
    Reopen();
    const CPurchaseRecord* p = Purchase(code);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_Payments.size(), 1u);
    EXPECT_EQ(p->m_Payments[0]->m_cKind, 'R');
    EXPECT_DOUBLE_EQ(p->GetBalance(), 0.0);
}

// "Mark paid" of part of a payment due: what was not received stays due as a payment of its own,
// in both modes and through Edit with the status set to paid. Worked by hand: 500.00 due, 100.00
// received, 400.00 still due; the totals box and the file agree, and no warning follows.
TEST_F(PurchaseSheetTest, MarkPaidOfPartLeavesTheRestDue)
{
    FixClock(2026, 3, 2, 10, 0);
    struct stCase {
        const char* name;
        bool personMode;
        const char* paid;        // the amount typed in the payment dialog
        int button;              // Mark paid, or Edit with "Paid" chosen
        const char* rest;        // the row of the rest, or "" when nothing is left due
        const char* due;         // the totals line after
        size_t payments;         // stored afterwards
    };
    // Worked: 500.00 due with 100.00 received leaves 400.00 due; 499.99 received leaves 0.01; the
    // full 500.00 leaves nothing due and one payment.
    const stCase cases[] = {
        {"part, purchase mode", false, "100", 1341, "Payment $400.00 due", "Payments due: 400.00", 2},
        {"part, person mode", true, "100", 1341, "Payment $400.00 due", "Payments due: 400.00", 2},
        {"cents, purchase mode", false, "499.99", 1341, "Payment $0.01 due", "Payments due: 0.01", 2},
        {"part by Edit, purchase mode", false, "100", 1017, "Payment $400.00 due", "Payments due: 400.00", 2},
        {"part by Edit, person mode", true, "100", 1017, "Payment $400.00 due", "Payments due: 400.00", 2},
        {"whole, purchase mode", false, "500", 1341, "", "Payments due: 0.00", 1},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPerson* ann = AddStudent("Part", c.name);
        const uint32_t code = AddPurchase(ann->m_nCode, 500.0, {{'U', 500.0, 0.0}})->m_nCode;
        auto markPaid = [&](CPagePaymentSchedule& page) {
            ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $500.00 due"));
            Script([&](ui::Dialog& payment) {
                // The Edit road sets the status to Paid before the amount is typed.
                if (c.button == 1017) ui::test::Click(payment, CPaymentRecordDialog::kIdPaid);
                ui::test::SetText(payment, CPaymentRecordDialog::kIdAmount, c.paid);
                ui::test::Click(payment, 1000);
            });
            ui::test::Click(page, c.button);
            // "100" becomes "100.00" through the inner Format and is then placed into the row
            // text.
            EXPECT_GE(PaymentRow(page, Format("Payment $%s received", Format("%.2f", std::stod(c.paid)).c_str())), 0);
            if (*c.rest) {
                EXPECT_GE(PaymentRow(page, c.rest), 0);
            }
            EXPECT_EQ(TotalsLine(page, "Payments due"), c.due);
        };
        if (c.personMode) {
            OnPersonPage(ann, nullptr, markPaid);
        } else {
            ASSERT_EQ(OnPaymentPage(code, markPaid), 1);
        }
        EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "no warning that the payments miss the purchase";
        Reopen();
        const CPurchaseRecord* p = Purchase(code);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->m_Payments.size(), c.payments);
        EXPECT_EQ(p->m_Payments[0]->m_cKind, 'R');
        EXPECT_DOUBLE_EQ(p->m_Payments[0]->m_dAmount, std::stod(c.paid));
        if (c.payments == 2) {
            EXPECT_EQ(p->m_Payments[1]->m_cKind, 'U');
            // Compared in cents: 50000 - 49999 = 1 for the cents case.
            EXPECT_EQ(CPurchaseMoney::ToCents(p->m_Payments[1]->m_dAmount), 50000 - CPurchaseMoney::ToCents(std::stod(c.paid)));
        }
        std::string warning;
        // The received and remaining payments together still make up the 500.00.
        EXPECT_TRUE(CPurchaseMoney::CheckPaymentTotal(*p, &warning)) << warning;
        // Cleared so the next case's empty-box check starts clean.
        ui::test::GetHooks().messageBoxTexts.clear();
    }
}

// The sheet's store on a full disk: the clerk is told that the disk is full and where, and the
// sheet stays open with what was typed, its credit held and its receipt number still offered;
// OK once the disk has room stores the sale once, spends the credit and takes the number.
TEST_F(PurchaseSheetTest, StoreOnAFullDiskKeepsTheSheetOpenUntilItIsStored)
{
    FixClock(2026, 3, 2, 10, 0);
    // The stored next number is 41, so receipt 42 is the one offered, and the last number read
    // stays 41 until the sale is stored.
    db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 41);
    ASSERT_EQ(db_->SaveVarRecord(), 1);
    CPerson* ann = AddStudent("Full", "Disk");
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 30.0)->m_nCode;
    const uint32_t code = AddPurchase(ann->m_nCode, 80.0, {{'U', 80.0, 0.0}})->m_nCode;
    const size_t purchases = db_->GetItemList(TABLE_PURCHASE)->size();
    const std::string diskFull =
        "The disk is full: the record could not be written to " + ShownPath(DbPath()) + ".\nNothing was saved.";
    auto lines = [](ui::Dialog& page) {
        std::vector<std::string> shown;
        for (int i = 0; i < page.List(kPaymentList)->GetCount(); ++i) shown.push_back(page.List(kPaymentList)->GetText(i));
        return shown;
    };
    Script([&](ui::Dialog& d) {
        ASSERT_TRUE(Sheet(d).SetActivePage(1));
        CPagePaymentSchedule& page = Sheet(d).m_PagePayments;
        // 30.00 of the credit on 80.00 leaves 50.00 due.
        ui::test::Click(page, 1081);  // Apply credit: 30.00 of the gift
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $50.00 due"));
        ui::test::Click(page, 1341);  // Mark paid, receipt 42 offered
        // Snapshots of the list and the totals before OK, compared after the failed store.
        const std::vector<std::string> typed = lines(page);
        const std::string totals = page.GetDlgItemText(kTotals);
        // The database lock's byte is written first; every write of the record after it fails.
        host::InjectFileError(host::FileError::DiskFull, -1, host::FileOp::Write, 1);
        Answer({ui::IDOK});
        ui::test::Click(d, ui::IDOK);
        host::ClearInjectedFileErrors();
        ASSERT_FALSE(d.HasEnded());
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), diskFull);
        EXPECT_EQ(lines(page), typed);
        EXPECT_EQ(page.GetDlgItemText(kTotals), totals);
        // Nothing written, nothing given back: the credit is still held here, the number offered.
        EXPECT_DOUBLE_EQ(Sheet(d).m_pLedger->Remaining(credit), 0.0);
        EXPECT_TRUE(db_->IsReceiptOffer(42));
        EXPECT_EQ(db_->ReadLastReceiptNumber(), 41u);
        ASSERT_NE(Payment(credit), nullptr);
        EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 30.0);
        // The second OK runs without injected errors and stores the sale.
        ui::test::Click(d, ui::IDOK);
        EXPECT_TRUE(d.HasEnded());
    });
    // Queued after the sheet's script, these answer the credit menu and the payment dialog that
    // open inside it, in that order.
    Script([](ui::Dialog& d) { PickMenuLine(d, "Gift ($30.00)"); });
    Script([](ui::Dialog& payment) { ui::test::Click(payment, 1000); });
    EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
    Reopen();
    EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), purchases);
    const CPurchaseRecord* p = Purchase(code);
    ASSERT_NE(p, nullptr);
    std::vector<std::tuple<char, double, uint32_t>> entries;
    for (const auto& pay : p->m_Payments)
        entries.emplace_back(pay->m_cKind, pay->m_dAmount, pay->m_cKind == 'R' ? pay->m_nReference : 0u);
    // Sorted because the stored order of the entries is not what is checked.
    std::sort(entries.begin(), entries.end());
    // The received 50.00 carries receipt 42; the credit entry is 30.00.
    EXPECT_EQ(entries, (std::vector<std::tuple<char, double, uint32_t>>{{'R', 50.0, 42u}, {'c', 30.0, 0u}}));
    EXPECT_EQ(Payment(credit), nullptr);  // used up
    EXPECT_EQ(db_->ReadLastReceiptNumber(), 42u);
}

// A discount's bounds, and the payments due following it: one payment due is reduced at once;
// of several the clerk picks the one reduced first. Worked by hand on 500.00 at 15 %: 425.00 due,
// equalized 212.50 + 212.50, then 212.50 due once the first is paid.
TEST_F(PurchaseSheetTest, DiscountWithinBoundsIsTakenOffWhatIsDue)
{
    FixClock(2026, 3, 2, 10, 0);
    struct stItem {
        const char* name;
        uint32_t basicType;  // 0 a percentage, 1 an amount
        double value;
    };
    // Percentages have basic type 0 and amounts type 1.
    const stItem items[] = {{"Fifteen percent", 0, 15.0}, {"Ten percent", 0, 10.0}, {"Too much", 0, 150.0},
                            {"Six hundred off", 1, 600.0}, {"Three hundred off", 1, 300.0}};
    for (const stItem& i : items) {
        CPriceListItem* item = AddItem(i.name, i.value, 'D');
        item->m_nBasicType = i.basicType;
        ASSERT_NE(db_->SaveModifiedItem(TABLE_PRICELIST, item->m_nCode, item), 0);
    }
    struct stCase {
        const char* item;
        std::vector<std::tuple<char, double, DATE>> payments;
        const char* refusal;  // null: granted
        std::vector<std::string> due;  // the payments due stored, as listed
    };
    // Worked on 500.00: ten percent leaves 450.00 due. 150 % is outside 0 to 100. 600.00 is more
    // than the 500.00 unpaid. With 250.00 received, 300.00 is more than the 250.00 still unpaid.
    const stCase cases[] = {
        {"Ten percent", {{'U', 500.0, 0.0}}, nullptr, {"Payment $450.00 due"}},
        {"Too much", {{'U', 500.0, 0.0}}, "A percentage discount must lie between 0 and 100.", {"Payment $500.00 due"}},
        {"Six hundred off", {{'U', 500.0, 0.0}}, "The discount (600.00) exceeds what is still unpaid (500.00).",
         {"Payment $500.00 due"}},
        // Half received: a discount beyond the rest would leave the studio owing.
        {"Three hundred off", {{'R', 250.0, 46000.0}, {'U', 250.0, 0.0}},
         "The discount (300.00) exceeds what is still unpaid (250.00).", {"Payment $250.00 due"}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.item);
        const CPerson* ann = AddStudent("Lee", c.item);
        const uint32_t code = AddPurchase(ann->m_nCode, 500.0, c.payments)->m_nCode;
        Hooks().messageBoxTexts.clear();
        const int result = OnPaymentPage(code, [&](CPagePaymentSchedule& page) {
            Script([&](ui::Dialog& menu) { PickMenuLine(menu, c.item); });
            // The reply for the refusal is queued before the click that shows it.
            if (c.refusal) Answer({IDOK});
            ui::test::Click(page, 1080);
            if (c.refusal) {
                ASSERT_FALSE(Boxes().empty());
                EXPECT_EQ(Boxes().back(), c.refusal);
            } else {
                EXPECT_TRUE(Boxes().empty()) << Boxes().front();
            }
        });
        // A granted discount ends with result 1; after a refused one the sheet's OK returns 2.
        EXPECT_EQ(result, c.refusal ? 2 : 1);
        std::vector<std::string> due;
        for (const auto& p : Purchase(code)->m_Payments)
            if (p->m_cKind == 'U' || p->m_cKind == 'S') due.push_back(Format("Payment $%.2f due", p->m_dAmount));
        EXPECT_EQ(due, c.due);
    }

    const CPerson* bea = AddStudent("Roe", "Bea");
    const uint32_t code =
        AddPurchase(bea->m_nCode, 500.0, {{'U', 250.0, 0.0}, {'U', 250.0, 0.0}})->m_nCode;
    // Worked: 15 % of 500.00 is 75.00, taken from the chosen 250.00, which leaves 175.00 and
    // 425.00 in all. Equalize makes 212.50 + 212.50. Once the first is paid, 212.50 stays due and
    // the balance shows the same figure.
    const int result = OnPaymentPage(code, [](CPagePaymentSchedule& page) {
        Script([](ui::Dialog& menu) { PickMenuLine(menu, "Fifteen percent"); });
        Script([](ui::Dialog& menu) {
            EXPECT_EQ(menu.GetWindowText(), "Select payment to reduce");
            PickMenuLine(menu, "Payment $250.00 due");
        });
        ui::test::Click(page, 1080);
        EXPECT_GE(PaymentRow(page, "Payment $175.00 due"), 0);
        EXPECT_EQ(TotalsLine(page, "Payments due"), "Payments due: 425.00");
        EXPECT_EQ(TotalsLine(page, "Pay"), "Payments/credits made: 0.00");
        ui::test::Click(page, 1125);  // Equalize all
        EXPECT_EQ(TotalsLine(page, "Payments due"), "Payments due: 425.00");
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $212.50 due"));
        // The payment dialog opened by Mark paid is confirmed untouched.
        Script([](ui::Dialog& payment) { ui::test::Click(payment, 1000); });
        ui::test::Click(page, 1341);
        EXPECT_EQ(TotalsLine(page, "Payments due"), "Payments due: 212.50");
        EXPECT_EQ(BalanceLine(page), "Purchase total exceeds payment total: 212.50");
    });
    ASSERT_EQ(result, 1);
    Reopen();
    const CPurchaseRecord* p = Purchase(code);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->GetTotal(0), 425.0);
    EXPECT_DOUBLE_EQ(p->GetReceived(), 212.5);
    std::string warning;
    EXPECT_TRUE(CPurchaseMoney::CheckPaymentTotal(*p, &warning)) << warning;
}

// A credit applied on the person sheet's payment page is written with the purchase, so a purchase
// sheet opened meanwhile (from the sheet's purchases) offers only what is left of it: 50.00 spent
// as 30.00 + 20.00, never 80.00.
TEST_F(PurchaseSheetTest, CreditAppliedInPersonModeIsWrittenAtOnce)
{
    FixClock(2026, 3, 2, 10, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 50.0)->m_nCode;
    CPurchaseRecord* first = AddPurchase(ann->m_nCode, 30.0, {{'U', 30.0, 0.0}});
    first->m_sDescription = "Shoes";
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, first->m_nCode, first), 1);
    const uint32_t one = first->m_nCode;
    const uint32_t two = AddPurchase(ann->m_nCode, 80.0, {{'U', 80.0, 0.0}})->m_nCode;

    CCreditLedger ledger(*db_);
    OnPersonPage(ann, &ledger, [&](CPagePaymentSchedule& page) {
        // In person mode the first menu chooses the purchase, and the credit menu follows.
        Script([](ui::Dialog& menu) { PickMenuLine(menu, "Shoes"); });
        Script([](ui::Dialog& menu) { PickMenuLine(menu, "Gift ($50.00)"); });
        // 30.00 of the 50.00 goes on "Shoes", leaving 20.00 on the record.
        ui::test::Click(page, 1081);
        // Written now: another copy reading the file sees what is left.
        ASSERT_NE(Payment(credit), nullptr);
        EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 20.0);
        // A second database opened on the file shows that the write has already happened.
        CDatabase other;
        OpenCopy(other);
        const auto* seen = static_cast<const CPaymentRecord*>(other.GetItem(TABLE_PAYMENT, credit));
        ASSERT_NE(seen, nullptr);
        EXPECT_DOUBLE_EQ(seen->m_dAmount, 20.0);
        other.CloseDB();
        // The purchases page opens the other purchase's sheet.
        Script([](ui::Dialog& nested) {
            ASSERT_TRUE(Sheet(nested).SetActivePage(1));
            Script([](ui::Dialog& menu) { PickMenuLine(menu, "Gift ($20.00)"); });
            ui::test::Click(Sheet(nested).m_PagePayments, 1081);
            ui::test::Click(nested, ui::IDOK);
        });
        EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, two, nullptr), 1);
    });
    // Commit comes after the person sheet has ended.
    ledger.Commit();
    Reopen();
    EXPECT_EQ(Payment(credit), nullptr) << "used up";
    struct stExpect {
        uint32_t code;
        double credited;
        double due;
    };
    // Worked: the first purchase has 30.00 credited and nothing due; the second has 20.00 credited
    // and 80.00 - 20.00 = 60.00 due.
    for (const stExpect& e : {stExpect{one, 30.0, 0.0}, stExpect{two, 20.0, 60.0}}) {
        double credited = 0.0, due = 0.0;
        for (const auto& p : Purchase(e.code)->m_Payments) {
            if (p->m_cKind == 'c') credited += p->m_dAmount;
            if (p->m_cKind == 'U') due += p->m_dAmount;
        }
        EXPECT_DOUBLE_EQ(credited, e.credited) << e.code;
        EXPECT_DOUBLE_EQ(due, e.due) << e.code;
    }
}

// Person mode: "Add payment" offers every purchase the list shows (the partner's and the bill-to
// person's too), and an edit is followed by the payment total check.
TEST_F(PurchaseSheetTest, PersonModeAddsToEveryPurchaseShownAndChecksAnEdit)
{
    FixClock(2026, 3, 2, 10, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    const CPerson* bob = AddStudent("Lee", "Bob");
    CPurchaseRecord* own = AddPurchase(ann->m_nCode, 60.0, {{'U', 60.0, 0.0}});
    own->m_sDescription = "Own";
    CPurchaseRecord* partner = AddPurchase(bob->m_nCode, 40.0, {{'U', 40.0, 0.0}});
    partner->m_sDescription = "Partner";
    // Bob's purchase names Ann as second person, so it appears on Ann's page.
    partner->m_nSecondPerson = ann->m_nCode;
    for (CPurchaseRecord* p : {own, partner}) ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, p->m_nCode, p), 1);
    const uint32_t partnerCode = partner->m_nCode;

    std::vector<std::string> offered;
    OnPersonPage(ann, nullptr, [&](CPagePaymentSchedule& page) {
        // Records every purchase offered and picks Bob's.
        Script([&](ui::Dialog& menu) {
            ui::ListBox* list = static_cast<CDialogMenu&>(menu).GetShownList();
            for (int i = 0; list && i < list->GetCount(); ++i) offered.push_back(list->GetText(i));
            PickMenuLine(menu, "Partner");
        });
        Script([](ui::Dialog& payment) {
            ui::test::SetText(payment, 1136, "10");
            ui::test::Click(payment, 1000);
        });
        Answer({IDOK});
        // Worked: 40.00 plus the new 10.00 is 50.00 against a price of 40.00, so the payment total
        // warning follows.
        ui::test::Click(page, 1012);
        EXPECT_EQ(Boxes().back(), "Warning: total of payments (50.00) does not equal amount of purchase (40.00).");
        // The check follows an edit too.
        Hooks().messageBoxTexts.clear();
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $10.00 due"));
        Script([](ui::Dialog& payment) {
            ui::test::SetText(payment, 1136, "5");
            ui::test::Click(payment, 1000);
        });
        Answer({IDOK});
        // The edit to 5.00 gives 45.00 against 40.00, and the warning comes again.
        ui::test::Click(page, 1017);
        ASSERT_FALSE(Boxes().empty()) << "no check after the edit";
        EXPECT_EQ(Boxes().back(), "Warning: total of payments (45.00) does not equal amount of purchase (40.00).");
    });
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"Own", "Partner"}));
    // Bob's purchase now has its 40.00 and the added payment.
    EXPECT_EQ(Purchase(partnerCode)->m_Payments.size(), 2u);
}

// Convert with nothing typed in the new purchase's sheet converts it.
TEST_F(PurchaseSheetTest, ConvertWithTheSheetUntouchedConverts)
{
    FixClock(2026, 3, 2, 10, 0);
    const CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t code = AddPurchase(ann->m_nCode, 60.0, {{'U', 60.0, 0.0}})->m_nCode;
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    // The converted purchase is no longer active, and the sheet's OK adds a second purchase.
    EXPECT_EQ(db_->ConvertPurchase(code), 1);
    Reopen();
    ASSERT_NE(Purchase(code), nullptr);
    EXPECT_NE(Purchase(code)->m_nStatus, CPurchaseRecord::STATUS_ACTIVE);
    EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), 2u);
}

// F1 on each page of the purchase sheet opens help (here: the desk is told there is none).
TEST_F(PurchaseSheetTest, F1OnEveryPageOpensHelp)
{
    const CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t code = AddPurchase(ann->m_nCode, 60.0, {{'U', 60.0, 0.0}})->m_nCode;
    Script([](ui::Dialog& d) {
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(Sheet(d).SetActivePage(page));
            Hooks().messageBoxTexts.clear();
            Answer({IDOK});
            // F1 goes to the active page. The one queued reply answers the message, and exactly
            // one box must appear on each page.
            ui::test::PressKey(*Sheet(d).GetActivePage(), ui::VK_F1);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes().back(), "No help file is installed with Dorvalquintex.");
        }
        ui::test::Click(d, ui::IDCANCEL);
    });
    db_->EditTableItem(TABLE_PURCHASE, code, nullptr);
}

}  // namespace

// What the student owes, one figure wherever it shows: the totals box, "Calculate as balance" on a
// new payment, the open balance and the balance of the reports.
TEST_F(PurchaseSheetTest, WhatIsOwedIsOneFigureEverywhere)
{
    const DATE day = MakeDate(2026, 3, 1, 0, 0);
    struct stCase {
        const char* name;
        double price;
        std::vector<std::tuple<char, double, DATE>> payments;
        const char* due;
        const char* balance;
        double owed;
        bool warned;  // leaving the purchase page warns that no payment due covers what is owed
    };
    // Worked: 100.00 paid with 30.00 refunded owes 0.00, since the refund is not owed again. 40.00
    // received on 100.00 owes 60.00.
    const stCase cases[] = {
        // A refund is not owed again.
        {"paid, then 30.00 refunded", 100.0, {{'R', 100.0, day}, {'F', 30.0, day}}, "Payments due: 0.00",
         "Payment total equals purchase total", 0.0, false},
        {"overpaid by 20.00, then 20.00 refunded", 100.0, {{'R', 120.0, day}, {'F', 20.0, day}}, "Payments due: 0.00",
         "Payment total equals purchase total", 0.0, false},
        {"nothing paid", 100.0, {{'U', 100.0, 0.0}}, "Payments due: 100.00", "Purchase total exceeds payment total: 100.00",
         100.0, false},
        {"paid in part", 100.0, {{'R', 40.0, day}, {'U', 60.0, 0.0}}, "Payments due: 60.00",
         "Purchase total exceeds payment total: 60.00", 60.0, false},
        {"paid in full", 100.0, {{'R', 100.0, day}}, "Payments due: 0.00", "Payment total equals purchase total", 0.0, false},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CPerson* ann = AddStudent("Lee", c.name);
        const uint32_t code = AddPurchase(ann->m_nCode, c.price, c.payments)->m_nCode;
        EXPECT_DOUBLE_EQ(Purchase(code)->GetBalance(), c.owed);
        double calculated = -1.0;
        // No case here expects the warning, so no reply is queued.
        if (c.warned) Answer({IDOK});
        OnPaymentPage(code, [&](CPagePaymentSchedule& page) {
            EXPECT_EQ(TotalsLine(page, "Payments due"), c.due);
            EXPECT_EQ(BalanceLine(page), c.balance);
            Script([&](ui::Dialog& d) {
                ui::test::Click(d, 1138);  // Calculate as balance
                calculated = static_cast<CDialogEditScheduledPayment&>(d).m_dAmount;
                ui::test::Click(d, ui::IDCANCEL);
            });
            // The add button opens the new payment dialog that the script above handles.
            ui::test::Click(page, 1012);
        });
        EXPECT_DOUBLE_EQ(calculated, c.owed);
    }
    // With no payment due, the open balance offered is the same figure.
    const CPerson* bea = AddStudent("Roe", "Bea");
    const uint32_t refunded = AddPurchase(bea->m_nCode, 100.0, {{'R', 70.0, day}, {'F', 30.0, day}})->m_nCode;
    // Worked: 100.00 less the 70.00 received is 30.00; the refund does not change it.
    EXPECT_DOUBLE_EQ(db_->GetOpenRest(*Purchase(refunded)), 30.0);
}

// A discount stays within what earlier discounts and credits left of the price.
TEST_F(PurchaseSheetTest, DiscountAfterACreditStaysWithinWhatIsLeft)
{
    CPriceListItem* fifty = AddItem("Fifty off", 50.0, 'D');
    fifty->m_nBasicType = 1;
    ASSERT_NE(db_->SaveModifiedItem(TABLE_PRICELIST, fifty->m_nCode, fifty), 0);
    CPriceListItem* twenty = AddItem("Twenty off", 20.0, 'D');
    twenty->m_nBasicType = 1;
    ASSERT_NE(db_->SaveModifiedItem(TABLE_PRICELIST, twenty->m_nCode, twenty), 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 80.0)->m_nCode;
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'U', 100.0, 0.0}})->m_nCode;
    Script([&](ui::Dialog& d) {
        ASSERT_TRUE(Sheet(d).SetActivePage(1));
        CPagePaymentSchedule& page = Sheet(d).m_PagePayments;
        Script([](ui::Dialog& menu) { PickMenuLine(menu, "Gift ($80.00)"); });
        // 80.00 of credit on 100.00 leaves 20.00.
        ui::test::Click(page, 1081);
        Hooks().messageBoxTexts.clear();
        Script([](ui::Dialog& menu) { PickMenuLine(menu, "Fifty off"); });
        Answer({IDOK});
        ui::test::Click(page, 1080);
        ASSERT_FALSE(Boxes().empty());
        // 50.00 is more than the 20.00 left and is refused, leaving the total at 20.00.
        EXPECT_EQ(Boxes().back(), "The discount (50.00) exceeds what is still unpaid (20.00).");
        EXPECT_EQ(TotalsLine(page, "Total after"), "Total after adjustments: 20.00");
        Script([](ui::Dialog& menu) { PickMenuLine(menu, "Twenty off"); });
        ui::test::Click(page, 1080);
        // Twenty off takes the last 20.00, so the total and the amount due are both 0.00.
        EXPECT_EQ(TotalsLine(page, "Total after"), "Total after adjustments: 0.00");
        EXPECT_EQ(TotalsLine(page, "Payments due"), "Payments due: 0.00");
        ui::test::Click(d, ui::IDOK);
    });
    ASSERT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
    Reopen();
    EXPECT_DOUBLE_EQ(Purchase(code)->GetTotal(0), 0.0);
    EXPECT_EQ(Payment(credit), nullptr) << "the credit is spent on the purchase";
}

// Refunds never end above what was received, whichever road lowers what was received: an edit, a
// status set back to unscheduled, a delete on the page, or a store from elsewhere.
TEST_F(PurchaseSheetTest, RefundsStayWithinWhatWasReceivedOnEveryRoad)
{
    const DATE day = MakeDate(2026, 3, 1, 0, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    // 60.00 received and a 40.00 refund. Each road below would bring received under the refund:
    // 30.00 by an edit, and none after the status change or the delete.
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'R', 60.0, day}, {'F', 40.0, day}, {'U', 40.0, 0.0}})->m_nCode;
    struct stCase {
        const char* name;
        std::function<void(ui::Dialog&)> payment;  // the payment dialog's part, null for a delete
    };
    const stCase cases[] = {
        {"received edited down", [](ui::Dialog& d) {
             ui::test::SetText(d, 1136, "30");
             ui::test::Click(d, 1000);
         }},
        {"received set back to unscheduled", [](ui::Dialog& d) {
             ui::test::Click(d, 1127);
             ui::test::Click(d, 1000);
         }},
        {"received deleted", nullptr},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnPaymentPage(code, [&](CPagePaymentSchedule& page) {
            Hooks().messageBoxTexts.clear();
            ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Payment $60.00 received"));
            if (c.payment) {
                Script(c.payment);
                Answer({IDOK});
                ui::test::Click(page, 1017);
            } else {
                // Yes to the delete question, then OK to the refusal.
                Answer({IDYES, IDOK});
                ui::test::Click(page, 1014);
            }
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), CMoneyRules::kRefundBeyondReceived);
            // Each refusal keeps the received row and the 40.00 due.
            EXPECT_GE(PaymentRow(page, "Payment $60.00 received"), 0);
            EXPECT_EQ(TotalsLine(page, "Payments due"), "Payments due: 40.00");
        });
        EXPECT_DOUBLE_EQ(Purchase(code)->GetReceived(), 60.0);
    }
    // A store that does not pass the page (another window, an import) is refused the same.
    Hooks().messageBoxTexts.clear();
    Answer({IDOK});
    // ChangeItem stores without the page. The same rule refuses it with a result of 0 and "Nothing
    // was saved." added to the message.
    EXPECT_EQ(db_->ChangeItem(TABLE_PURCHASE, code, [](void* item) {
        static_cast<CPurchaseRecord*>(item)->m_Payments[0]->m_dAmount = 30.0;
        return true;
    }), 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), std::string(CMoneyRules::kRefundBeyondReceived) + "\nNothing was saved.");
    Reopen();
    EXPECT_DOUBLE_EQ(Purchase(code)->GetReceived(), 60.0);
}

// "Equalize all" spreads what is owed over the payments due and never sets one below 0.
TEST_F(PurchaseSheetTest, EqualizeNeverSetsANegativePaymentDue)
{
    const DATE day = MakeDate(2026, 3, 1, 0, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    // 120.00 received on 100.00 leaves -20.00 owed, and the two dues of 10.00 each are to be
    // equalized.
    const uint32_t code = AddPurchase(ann->m_nCode, 100.0, {{'R', 120.0, day}, {'U', 10.0, 0.0}, {'U', 10.0, 0.0}})->m_nCode;
    Answer({IDOK});  // the payment check's warning
    EXPECT_EQ(OnPaymentPage(code, [](CPagePaymentSchedule& page) {
        ui::test::Click(page, 1125);
        // Equalizing sets both dues to 0.00 rather than -10.00, and the balance line shows the
        // -20.00.
        EXPECT_EQ(TotalsLine(page, "Payments due"), "Payments due: 0.00");
        EXPECT_EQ(BalanceLine(page), "Payment total exceeds purchase total: -20.00");
    }), 1);
    for (const auto& p : Purchase(code)->m_Payments) EXPECT_GE(p->m_dAmount, 0.0);
}

// The credit entry a quick sale's "Apply credit" made names its credit: deleted on the sheet, the
// amount goes back to the credit.
TEST_F(PurchaseSheetTest, DeletedCreditEntryOfAQuickSaleGivesTheCreditBack)
{
    FixClock(2026, 3, 2, 10, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    CPriceListItem* lesson = AddItem("Private lesson", 50.0);
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 80.0)->m_nCode;
    Script([](ui::Dialog& d) {
        // Answers the dialog that SellItemNow opens; the credit menu queued next takes the gift.
        ui::test::Click(d, 1458);
        ui::test::Click(d, 1000);
    });
    Script([](ui::Dialog& d) { PickMenuLine(d, "Gift ($80.00)"); });
    ASSERT_EQ(db_->SellItemNow(ann->m_nCode, NO_CODE, NO_CODE, lesson, 1, 0.0), 1);
    // The sale used 50.00 of 80.00, leaving 30.00.
    ASSERT_DOUBLE_EQ(Payment(credit)->m_dAmount, 30.0);
    const uint32_t code = db_->GetItemList(TABLE_PURCHASE)->back().nCode;
    Script([](ui::Dialog& d) {
        ASSERT_TRUE(Sheet(d).SetActivePage(1));
        CPagePaymentSchedule& page = Sheet(d).m_PagePayments;
        ui::test::SelectItem(page, kPaymentList, PaymentRow(page, "Credit $50.00 applied"));
        ui::test::Click(page, 1014);
        ui::test::Click(d, ui::IDOK);
    });
    // After the delete nothing covers the 50.00, so this reply answers the warning.
    Answer({IDOK});  // the payment total's warning: nothing covers the 50.00 owed again
    ASSERT_EQ(db_->EditTableItem(TABLE_PURCHASE, code, nullptr), 1);
    Reopen();
    ASSERT_NE(Payment(credit), nullptr);
    // The full 80.00 is back on the credit.
    EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 80.0);
}

// "Apply credit" offers what the totals box shows as "Payments due", also when no payment due
// lists it (an older file's purchase, or one whose payments were marked paid in part): the credit
// takes what is owed, no more, and nothing when nothing is owed.
TEST_F(PurchaseSheetTest, ApplyCreditAgreesWithPaymentsDue)
{
    struct stCase {
        const char* name;
        std::vector<std::tuple<char, double, DATE>> payments;  // of a purchase of 500.00
        const char* refusal;  // null: applied
        const char* credit;   // the credit entry applied
        const char* due;      // the totals box after
        double left;          // on the credit record of 80.00
        int boxes;            // the messages shown
    };
    // Worked on 500.00. With 150.00 received, 350.00 is owed, all 80.00 is taken and 270.00 stays
    // due. With 450.00 received, 50.00 is taken and 30.00 stays on the credit. With 500.00
    // received, the credit is refused.
    const stCase cases[] = {
        {"350.00 owed, no payment due listed", {{'R', 150.0, 46000.0}}, nullptr, "Credit $80.00", "Payments due: 270.00", 0.0, 2},
        {"50.00 owed, no payment due listed", {{'R', 450.0, 46000.0}}, nullptr, "Credit $50.00", "Payments due: 0.00", 30.0, 1},
        {"nothing owed", {{'R', 500.0, 46000.0}}, "No payments due to apply credit.", nullptr, "Payments due: 0.00", 80.0, 1},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t ann = AddStudent("Lee", c.name)->m_nCode;
        const uint32_t credit = AddCredit(ann, "Gift", 80.0)->m_nCode;
        const uint32_t code = AddPurchase(ann, 500.0, c.payments)->m_nCode;
        Hooks().messageBoxTexts.clear();
        // The payment check warns where the payments do not make up the purchase (on entering
        // the page, and after the add); "Apply credit" may refuse.
        for (int i = 0; i < c.boxes; ++i) Answer({IDOK});
        OnPaymentPage(code, [&](CPagePaymentSchedule& page) {
            if (!c.refusal) Script([](ui::Dialog& menu) { PickMenuLine(menu, "Gift ($80.00)"); });
            ui::test::Click(page, 1081);
            if (c.refusal) {
                ASSERT_FALSE(Boxes().empty());
                EXPECT_EQ(Boxes().back(), c.refusal);
            } else {
                EXPECT_GE(PaymentRow(page, c.credit), 0);
            }
            EXPECT_EQ(TotalsLine(page, "Payments due"), c.due);
        });
        Reopen();
        // A left of 0 means the credit was used up and its record removed.
        if (c.left > 0.0) {
            ASSERT_NE(Payment(credit), nullptr);
            EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, c.left);
        } else {
            EXPECT_EQ(Payment(credit), nullptr) << "used up";
        }
    }
}
