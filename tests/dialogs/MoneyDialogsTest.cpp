// Sales on the spot with credits, the receipt counter, refunds, payments by the studio, payment
// entry, schedule entry editors, categories, default accounts and packages, each through the
// dialogs and the database file.

#include "tests/dialogs/MoneyFixture.h"

#include "database/CreditLedger.h"
#include "database/MoneyRequests.h"
#include "dialogs/DialogCategoryList.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogGetDate.h"
#include "dialogs/DialogPackageEdit.h"
#include "dialogs/DialogPackageList.h"
#include "dialogs/DialogPaymentEdit.h"
#include "dialogs/DialogPricelistStudioItem.h"
#include "dialogs/PropertySheetPerson.h"
#include "common/TextFormat.h"
#include "platform/host/File.h"
#include "records/MoneyRules.h"
#include "platform/host/Format.h"
#include "records/PurchaseItem.h"
#include "records/ScheduleToken.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "widgets/DateTimeControl.h"

namespace {

constexpr int kMenuList = 1237;  // the single-choice list of the selection menu
constexpr int kApplyCredit = 1458;
constexpr int kAmount = 1136;
constexpr int kFor = 1077;
constexpr int kReceipt = 1371;
constexpr int kOk = 1000;

// Picks the line of the selection menu whose text begins with `start`.
void PickMoneyMenuLine(ui::Dialog& d, const std::string& start)
{
    ui::ListBox* list = d.List(kMenuList);
    ASSERT_NE(list, nullptr);
    // rfind with a start position of 0 can only match at index 0, so this is a prefix test; the
    // first line that starts with `start` is selected and OK clicked. "Gift" therefore picks the
    // line "Gift ($80.00)" and stops looking.
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i).rfind(start, 0) == 0) {
            ui::test::SelectItem(d, kMenuList, i);
            ui::test::Click(d, ui::IDOK);
            return;
        }
    // When no line matches, the failure is recorded and Cancel still closes the menu, so the code
    // that opened it goes on as if the clerk had declined.
    ADD_FAILURE() << "no line " << start;
    ui::test::Click(d, ui::IDCANCEL);
}

// The purchase stored last.
const CPurchaseRecord* LastPurchase(CDatabase& db)
{
    // The last entry of the index in list order, not the highest code. A purchase inserted at an
    // earlier location would not be the one returned. An empty table gives nullptr, which callers
    // assert against.
    const auto* list = db.GetItemList(TABLE_PURCHASE);
    return list->empty() ? nullptr : static_cast<const CPurchaseRecord*>(list->back().pItem);
}

TEST_F(MoneyTest, SaleWithCreditsOfThirtyAndEightyOnFifty)
{
    // The clock is fixed so the sale's dates do not depend on when this runs.
    FixClock(2026, 3, 2, 10, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    CPriceListItem* lesson = AddItem("Private lesson", 50.0);
    const uint32_t lessonCode = lesson->m_nCode;
    const uint32_t small = AddCredit(ann->m_nCode, "Referral", 30.0)->m_nCode;
    const uint32_t large = AddCredit(ann->m_nCode, "Gift", 80.0)->m_nCode;
    // The scripts are queued in the order the dialogs open: the sale's payment dialog first, then
    // the menu its first credit click opens, then the menu of the second click. The amount runs
    // 50, 30 off is 20, then only 20 of the 80 gift is needed, so 0.
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kAmount), "50");
        ui::test::Click(d, kApplyCredit);
        EXPECT_EQ(d.GetDlgItemText(kAmount), "20");
        ui::test::Click(d, kApplyCredit);
        EXPECT_EQ(d.GetDlgItemText(kAmount), "0");
        ui::test::Click(d, kOk);
    });
    Script([](ui::Dialog& d) { PickMoneyMenuLine(d, "Referral ($30.00)"); });
    Script([](ui::Dialog& d) { PickMoneyMenuLine(d, "Gift ($80.00)"); });
    // SellItemNow returns 1 when the sale was stored; the cancelled sale in the next case gives 0.
    ASSERT_EQ(db_->SellItemNow(ann->m_nCode, NO_CODE, NO_CODE, lesson, 1, 0.0), 1);
    // Reopen makes every check below read what the file holds, not what memory still has.
    Reopen();
    const CPurchaseRecord* sale = LastPurchase(*db_);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->m_sDescription, "Private lesson");
    // Three payments are expected in this order: the cash received (0, since credits covered all
    // 50), the 30 taken from the referral, and the 20 taken from the gift.
    ASSERT_EQ(sale->m_Payments.size(), 3u);
    EXPECT_EQ(sale->m_Payments[0]->m_cKind, 'R');
    EXPECT_DOUBLE_EQ(sale->m_Payments[0]->m_dAmount, 0.0);
    EXPECT_EQ(sale->m_Payments[1]->m_cKind, 'c');
    EXPECT_DOUBLE_EQ(sale->m_Payments[1]->m_dAmount, 30.0);
    EXPECT_EQ(sale->m_Payments[1]->m_sDescription, "Referral");
    EXPECT_DOUBLE_EQ(sale->m_Payments[2]->m_dAmount, 20.0);
    ASSERT_EQ(sale->m_Items.size(), 1u);
    ASSERT_EQ(sale->m_Items[0]->m_Tokens.size(), 1u);
    EXPECT_EQ(sale->m_Items[0]->m_Tokens[0]->m_cState, 'U');
    EXPECT_EQ(sale->m_Items[0]->m_Tokens[0]->m_nActivity, lessonCode);
    // Referral 30 was used in full, so its record is gone. Gift 80 lost only the 20 still owed,
    // leaving 80 - 20 = 60.
    EXPECT_EQ(Payment(small), nullptr) << "a credit used up is deleted";
    ASSERT_NE(Payment(large), nullptr);
    EXPECT_DOUBLE_EQ(Payment(large)->m_dAmount, 60.0);
}

TEST_F(MoneyTest, CancelledSaleLeavesTheCreditsAndStoresNothing)
{
    CPerson* ann = AddStudent("Lee", "Ann");
    CPriceListItem* lesson = AddItem("Private lesson", 50.0);
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 80.0)->m_nCode;
    // The credit is applied and the sale then cancelled; the menu script below is taken by the
    // apply-credit click before Cancel.
    Script([&](ui::Dialog& d) {
        ui::test::Click(d, kApplyCredit);
        ui::test::Click(d, ui::IDCANCEL);
    });
    Script([](ui::Dialog& d) { PickMoneyMenuLine(d, "Gift"); });
    // A cancelled sale returns 0 and, after reopening, has written no purchase and left the gift
    // at its full 80.
    EXPECT_EQ(db_->SellItemNow(ann->m_nCode, NO_CODE, NO_CODE, lesson, 1, 0.0), 0);
    Reopen();
    EXPECT_TRUE(db_->GetItemList(TABLE_PURCHASE)->empty());
    ASSERT_NE(Payment(credit), nullptr);
    EXPECT_DOUBLE_EQ(Payment(credit)->m_dAmount, 80.0);
    // Released: the credit can be locked again.
    const uint32_t loc = db_->LockRecord(TABLE_PAYMENT, credit);
    EXPECT_NE(loc, LOC_NONE);
    // The lock is given back so nothing later finds the credit held.
    db_->UnlockRecord(loc);
}

TEST_F(MoneyTest, LedgerTakesBetweenZeroAndWhatIsOpen)
{
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t credit = AddCredit(ann->m_nCode, "Gift", 30.0)->m_nCode;
    CCreditLedger ledger(*db_);
    struct Case {
        double wanted, taken, left;
    } cases[] = {{-5.0, 0.0, 30.0}, {10.0, 10.0, 20.0}, {6.2499999, 6.25, 13.75}, {50.0, 13.75, 0.0}};
    for (const Case& c : cases) {
        // Starting from -1 means a Take that never writes `taken` fails the equality check.
        double taken = -1.0;
        std::string text;
        const bool ok = ledger.Take(credit, c.wanted, taken, text);
        EXPECT_EQ(ok, c.left < 30.0 || c.wanted <= 0.0 || taken >= 0.0);
        EXPECT_DOUBLE_EQ(taken, c.taken) << c.wanted;
        EXPECT_DOUBLE_EQ(ledger.Remaining(credit), c.left) << c.wanted;
    }
    // With nothing left on it, the credit is no longer among the person's offers, and a further
    // Take is refused.
    EXPECT_TRUE(ledger.CollectOffers(ann->m_nCode).empty()) << "a spent credit is not offered again";
    double taken = 0.0;
    std::string text;
    EXPECT_FALSE(ledger.Take(credit, 1.0, taken, text));
}

TEST_F(MoneyTest, RepeatSaleAsksOnTheSameDayOnly)
{
    CPerson* ann = AddStudent("Lee", "Ann");
    CPriceListItem* lesson = AddItem("Private lesson", 50.0);
    const uint32_t kim = AddTeacher("Kim", "Ida")->m_nCode;
    const uint32_t rosa = AddTeacher("Diaz", "Rosa")->m_nCode;
    // DATE counts days, so monday + 0.25 is six hours later on the same day and monday + 1.0 is
    // the next day at the same time.
    const DATE monday = MakeDate(2026, 3, 2, 10, 0);
    ASSERT_EQ(db_->SellItemNow(ann->m_nCode, kim, NO_CODE, lesson, 0, monday), 1);
    // Later the same day: asked; No adds nothing.
    Answer({IDNO});
    EXPECT_EQ(db_->SellItemNow(ann->m_nCode, kim, NO_CODE, lesson, 0, monday + 0.25), 0);
    EXPECT_EQ(Boxes().back(), "This person has already purchased\nPrivate lesson\non this date.\nIs this a different purchase?");
    EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), 1u);
    // Another day, or another teacher: not asked.
    const size_t asked = Boxes().size();
    EXPECT_EQ(db_->SellItemNow(ann->m_nCode, kim, NO_CODE, lesson, 0, monday + 1.0), 1);
    EXPECT_EQ(db_->SellItemNow(ann->m_nCode, rosa, NO_CODE, lesson, 0, monday), 1);
    EXPECT_EQ(Boxes().size(), asked);
    // Without the payment dialog the payment is due, not received.
    EXPECT_EQ(LastPurchase(*db_)->m_Payments[0]->m_cKind, 'U');
}

// A sale of one lesson (price-list item `lesson`) on 2 March 2026 with `teacher`, as the desk makes it.
CPurchaseRecord LessonSale(uint32_t person, uint32_t lesson, uint32_t teacher)
{
    // Built by hand as a stored record, not through the sale dialogs: price 50, pricing 'T', one
    // item with one 'U' token at 10:00 on 2 March 2026, with the teacher kept in m_nField8.
    CPurchaseRecord sale;
    sale.m_nStatus = CPurchaseRecord::STATUS_ACTIVE;
    sale.m_nPerson = person;
    sale.m_dPrice = 50.0;
    sale.m_cPricing = 'T';
    sale.m_sDescription = "Private lesson";
    auto item = std::make_unique<CPurchaseItem>();
    item->m_nPriceListCode = lesson;
    auto token = std::make_unique<CScheduleToken>();
    token->m_cState = 'U';
    token->m_dDate = MakeDate(2026, 3, 2, 10, 0);
    token->m_nField8 = teacher;
    item->m_Tokens.push_back(std::move(token));
    sale.m_Items.push_back(std::move(item));
    return sale;
}

// Saves the record of `code` for another person, as an edit at the desk does.
template <class Record>
void SaveWithPerson(CDatabase& db, uint8_t table, uint32_t code, uint32_t person)
{
    // The change is made on a copy and handed to SaveModifiedItem, so the database sees an edit of
    // `code` and can update whatever it keeps per person. Changing the stored record in place
    // would bypass that.
    Record copy;
    copy.CopyFrom(*static_cast<const Record*>(db.GetItem(table, code)));
    copy.m_nPerson = person;
    // SaveModifiedItem returns 1 when the edit was stored.
    EXPECT_EQ(db.SaveModifiedItem(table, code, &copy), 1);
}

// The codes of the purchases `sale` repeats: by the database's look-up and by reading every purchase.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> RepeatCodes(CDatabase& db, const CPurchaseRecord& sale)
{
    // The first list is the database's own look-up and the second a scan of the whole table in
    // list order; each expectation compares both against the same codes, so the look-up must match
    // the scan in content and in order.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> codes;
    for (const CPurchaseRecord* p : db.FindRepeatSales(sale)) codes.first.push_back(p->m_nCode);
    for (const stIndex& e : *db.GetItemList(TABLE_PURCHASE))
        if (db.IsRepeatSale(*static_cast<const CPurchaseRecord*>(e.pItem), sale)) codes.second.push_back(e.nCode);
    return codes;
}

// The repeat look-up reads only the purchaser's purchases: it follows adds (appended and inserted),
// a purchase moved to another person, deletes, and another copy's changes read on its notices.
TEST_F(MoneyTest, RepeatSalesFollowTheTableAndAnotherCopy)
{
    const uint32_t ann = AddStudent("Lee", "Ann")->m_nCode;
    const uint32_t bob = AddStudent("Ray", "Bob")->m_nCode;
    const uint32_t lesson = AddItem("Private lesson", 50.0)->m_nCode;
    const uint32_t teacher = AddTeacher("Kim", "Ida")->m_nCode;
    // LOC_NONE appends the purchase; a location of 0 inserts it at the front, which is why
    // "inserted first" expects a3 before a1 and a2. The lambda returns the code the database gave
    // the new record.
    auto store = [lesson, teacher](CDatabase& db, uint32_t person, uint32_t insertLoc = LOC_NONE) {
        CPurchaseRecord sale = LessonSale(person, lesson, teacher);
        EXPECT_EQ(db.AddTableItem(TABLE_PURCHASE, insertLoc, &sale, 0, 0, nullptr), 1);
        return db.m_nLastSavedCode;
    };
    auto setPerson = [](CDatabase& db, uint32_t code, uint32_t person) {
        SaveWithPerson<CPurchaseRecord>(db, TABLE_PURCHASE, code, person);
    };
    using Codes = std::vector<uint32_t>;
    // Asked in the order given: the person who gained a purchase first, before a look-up for the
    // one who lost it could find the change.
    auto expect = [&](const char* step, std::vector<std::pair<uint32_t, Codes>> persons) {
        for (const auto& [person, codes] : persons) {
            // A fresh sale for `person` is asked about, so every stored sale of that person on the
            // same lesson and teacher counts as a repeat.
            const auto [found, read] = RepeatCodes(*db_, LessonSale(person, lesson, teacher));
            EXPECT_EQ(found, codes) << step << ", person " << person;
            EXPECT_EQ(read, codes) << step << ", person " << person;
        }
    };

    // a1 and a2 are Ann's and b1 is Bob's, stored in that order.
    const uint32_t a1 = store(*db_, ann), b1 = store(*db_, bob), a2 = store(*db_, ann);
    expect("added", {{ann, {a1, a2}}, {bob, {b1}}});
    const uint32_t a3 = store(*db_, ann, 0);
    expect("inserted first", {{ann, {a3, a1, a2}}, {bob, {b1}}});
    // After the move, Bob has a1 and b1 in list order and Ann keeps a3 and a2; Bob is asked first,
    // as the comment above requires.
    setPerson(*db_, a1, bob);
    expect("moved to another person", {{bob, {a1, b1}}, {ann, {a3, a2}}});
    ASSERT_EQ(db_->DeleteTableItem(TABLE_PURCHASE, a3, 0), 1);
    expect("deleted", {{ann, {a2}}, {bob, {a1, b1}}});

    // Another copy on the file adds one, moves one and deletes one; this copy reads its notices.
    CDatabase other;
    // OpenCopy opens a second database on the same file; HasFatalFailure catches an ASSERT that
    // failed inside it, which would not stop this test by itself.
    OpenCopy(other);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t o1 = store(other, ann);
    setPerson(other, b1, ann);
    ASSERT_EQ(other.DeleteTableItem(TABLE_PURCHASE, a2, 0), 1);
    other.CloseDB();
    // The notices the other copy would leave are set by hand: one of the header kind, then one per
    // purchase it touched (the added o1, the moved b1, the deleted a2). DoRefresh then reads those
    // records again.
    db_->m_aRefreshFlags = {{0, LOCK_KIND_HEADER, 0xFFFFFFFF}, {0, TABLE_PURCHASE, o1}, {0, TABLE_PURCHASE, b1},
                            {0, TABLE_PURCHASE, a2}};
    ASSERT_TRUE(db_->DoRefresh(nullptr));
    // Ann now has b1, moved to her, and o1, added for her, in list order; Bob keeps only a1
    // because a2 was deleted.
    expect("another copy's changes", {{ann, {b1, o1}}, {bob, {a1}}});
    // Reading the whole table again must give the same answers as the notices did, and so must a
    // reopen from the file.
    db_->RefreshTable(TABLE_PURCHASE, 0xFFFFFFFF);
    expect("table read again", {{ann, {b1, o1}}, {bob, {a1}}});
    Reopen();
    expect("reopened", {{ann, {b1, o1}}, {bob, {a1}}});
}

// A person's payments are found without reading the table: the look-up follows adds, a payment
// moved to another person, deletes, and another copy's changes read on its notices.
TEST_F(MoneyTest, PaymentsOfAPersonFollowTheTableAndAnotherCopy)
{
    const uint32_t ann = AddStudent("Lee", "Ann")->m_nCode;
    const uint32_t bob = AddStudent("Ray", "Bob")->m_nCode;
    // A received payment of 20 per call, appended, returning the new record's code.
    auto store = [](CDatabase& db, uint32_t person) {
        CPaymentRecord payment;
        payment.m_cType = 'R';
        payment.m_cReceived = 'R';
        payment.m_dAmount = 20.0;
        payment.m_nPerson = person;
        EXPECT_EQ(db.AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 0, 0, nullptr), 1);
        return db.m_nLastSavedCode;
    };
    auto setPerson = [](CDatabase& db, uint32_t code, uint32_t person) {
        SaveWithPerson<CPaymentRecord>(db, TABLE_PAYMENT, code, person);
    };
    auto expect = [&](const char* step, std::vector<std::pair<uint32_t, std::vector<uint32_t>>> persons) {
        const std::vector<stIndex>& index = *db_->GetItemList(TABLE_PAYMENT);
        for (const auto& [person, codes] : persons) {
            std::vector<uint32_t> found, read;
            // FindPaymentsOf returns positions in the payment index, not codes, so each is turned
            // into a code through the index before comparing.
            for (size_t at : db_->FindPaymentsOf(person)) found.push_back(index[at].nCode);
            for (const stIndex& e : index)
                if (static_cast<const CPaymentRecord*>(e.pItem)->m_nPerson == person) read.push_back(e.nCode);
            EXPECT_EQ(found, codes) << step << ", person " << person;
            EXPECT_EQ(read, codes) << step << ", person " << person;
        }
    };

    const uint32_t a1 = store(*db_, ann), b1 = store(*db_, bob), a2 = store(*db_, ann);
    expect("added", {{ann, {a1, a2}}, {bob, {b1}}});
    setPerson(*db_, a1, bob);
    expect("moved to another person", {{bob, {a1, b1}}, {ann, {a2}}});
    ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, b1, 0), 1);
    expect("deleted", {{bob, {a1}}, {ann, {a2}}});

    CDatabase other;
    OpenCopy(other);
    ASSERT_FALSE(HasFatalFailure());
    // The other copy adds o1 for Bob and moves a2 from Ann to Bob; only those two codes get
    // notices.
    const uint32_t o1 = store(other, bob);
    setPerson(other, a2, bob);
    other.CloseDB();
    db_->m_aRefreshFlags = {{0, LOCK_KIND_HEADER, 0xFFFFFFFF}, {0, TABLE_PAYMENT, o1}, {0, TABLE_PAYMENT, a2}};
    ASSERT_TRUE(db_->DoRefresh(nullptr));
    // Bob then has a1, a2 and o1 in list order, and Ann has none.
    expect("another copy's changes", {{bob, {a1, a2, o1}}, {ann, {}}});
}

TEST_F(MoneyTest, ReceiptCounterOnlyRises)
{
    // Traced: with the counter at 41, 42 is offered and taken, and the counter becomes 42. With 42
    // already on file, the same offer is kept as 43. A lower 12 typed on an old payment stays 12
    // and leaves 41. A higher 50 raises the counter to 50.
    struct Case {
        const char* what;
        uint32_t counter;  // before
        uint32_t wanted, offered;
        uint32_t kept, after;
    } cases[] = {
        {"new payment takes the offer", 41, 42, 42, 42, 42},
        {"offer taken by another desk meanwhile", 42, 42, 42, 43, 43},
        {"old payment set lower keeps its number", 41, 12, 0, 12, 41},
        {"a higher number raises the counter", 41, 50, 0, 50, 50},
    };
    for (const Case& c : cases) {
        // Each case first writes its starting counter to the file, so ConfirmReceiptNumber works
        // from that value and not from the previous case.
        db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, c.counter);
        ASSERT_EQ(db_->SaveVarRecord(), 1);
        EXPECT_EQ(db_->ConfirmReceiptNumber(c.wanted, c.offered), c.kept) << c.what;
        EXPECT_EQ(db_->GetLastReceiptNumber(), c.after) << c.what;
    }
    Reopen();
    // The file keeps the counter the last case raised.
    EXPECT_EQ(db_->GetLastReceiptNumber(), 50u);
}

TEST_F(MoneyTest, PaymentDialogOffersTheNextReceiptNumber)
{
    // The counter is set in memory only; the dialog offers one above it.
    db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 41);
    CSchedulePayment payment;
    payment.m_cKind = 'S';
    payment.m_dAmount = 25.0;
    payment.m_sDescription = "Lessons";
    CPurchaseRecord purchase;
    CDialogEditScheduledPayment dialog(db_.get());
    dialog.m_pPayment = &payment;
    dialog.m_pPurchase = &purchase;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kReceipt), "42");
        // The apply-credit button stays hidden here, where m_nCreditAllowed is not set as it is in
        // the negative-amount case further down.
        EXPECT_FALSE(d.GetDlgItem(kApplyCredit)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(1372)->IsWindowEnabled()) << "no receipt document yet";
        ui::test::Click(d, 1129);  // Paid
        ui::test::Click(d, kOk);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Marking a due payment paid turns its kind from 'S' into 'R' and gives it the offered receipt
    // number.
    EXPECT_EQ(payment.m_cKind, 'R');
    EXPECT_EQ(payment.m_nReference, 42u);
}

TEST_F(MoneyTest, ScheduledPaymentChecksAndCancel)
{
    FixClock(2026, 3, 2, 10, 0);
    CSchedulePayment payment;
    payment.m_cKind = 'S';
    payment.m_dAmount = 25.0;
    payment.m_sDescription = "Lessons";
    payment.m_nReference = 7;
    CPurchaseRecord purchase;
    CSchedulePayment before;
    // A copy of the payment as it was, compared after every Cancel below.
    before.CopyFrom(payment);
    struct Case {
        const char* forText;
        const char* amount;
        const char* date;  // empty: leave
        const char* message;
    } cases[] = {
        {"", "25", "", "No description of payment"},
        {"Lessons", "0", "", "Zero amount payment"},
        {"Lessons", "0.0009", "", "Zero amount payment"},
        {"Lessons", "-30", "", "Negative amount payment"},
        {"Lessons", "25", "12/31/1969-10:00AM", "Invalid payment date."},
    };
    for (const Case& c : cases) {
        CDialogEditScheduledPayment dialog(db_.get());
        dialog.m_pPayment = &payment;
        dialog.m_pPurchase = &purchase;
        // Each failed check shows one message box, answered OK by this queued reply.
        Answer({IDOK});
        Script([&](ui::Dialog& d) {
            ui::test::SetText(d, kFor, c.forText);
            ui::test::SetText(d, kAmount, c.amount);
            // Only the last case sets a date: one before 1970 is refused.
            if (*c.date) static_cast<CDialogEditScheduledPayment&>(d).m_Date.SetValue(CDateTime::ParseText(c.date, 1));
            // Enter reaches the default button: the OK checks run and the dialog stays.
            d.HandleDialogKey(ui::VK_RETURN);
            EXPECT_FALSE(d.HasEnded()) << c.message;
            EXPECT_EQ(Boxes().back(), c.message);
            ui::test::Click(d, ui::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // The dialog writes into the payment before its checks fail; Cancel must still leave it
        // equal to the copy taken above.
        EXPECT_TRUE(payment.IsEqual(before)) << "Cancel puts back what a failed check stored: " << c.message;
    }
    // OK without a change ends as Cancel and keeps the stamps.
    CDialogEditScheduledPayment dialog(db_.get());
    dialog.m_pPayment = &payment;
    dialog.m_pPurchase = &purchase;
    Script([](ui::Dialog& d) { ui::test::Click(d, kOk); });
    // OK with nothing changed returns IDCANCEL, as an untouched dialog does, and leaves the
    // payment equal to the copy.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(payment.IsEqual(before));
}

// A payment the program made for a purchase without a description is for the purchase's items:
// the dialog says so and does not ask for a description the clerk never gave.
TEST_F(MoneyTest, ScheduledPaymentWithoutADescriptionIsForThePurchaseItems)
{
    CPurchaseRecord purchase;
    auto item = std::make_unique<CPurchaseItem>();
    item->m_sName = "Ten privates";
    purchase.m_Items.push_back(std::move(item));
    CSchedulePayment payment;
    // A 'U' payment with an empty description; the dialog fills its "For" field from the first
    // item's name and stores that name on OK.
    payment.m_cKind = 'U';
    payment.m_dAmount = 250.0;
    CDialogEditScheduledPayment dialog(db_.get());
    dialog.m_pPayment = &payment;
    dialog.m_pPurchase = &purchase;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kFor), "Ten privates");
        ui::test::Click(d, kOk);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // No box was shown, so the missing description was not treated as an error.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(payment.m_sDescription, "Ten privates");
}

TEST_F(MoneyTest, RefundNeverPassesWhatWasReceived)
{
    CPurchaseRecord purchase;
    auto add = [&](char kind, double amount) {
        auto p = std::make_unique<CSchedulePayment>();
        p->m_cKind = kind;
        p->m_dAmount = amount;
        p->m_sDescription = "Lessons";
        purchase.m_Payments.push_back(std::move(p));
        return purchase.m_Payments.back().get();
    };
    // Received 100 and already refunded 60: at most 40 more may be refunded.
    add('R', 100.0);
    add('F', 60.0);
    struct Case {
        const char* amount;
        bool accepted;
    } cases[] = {{"40", true}, {"40.01", false}};
    for (const Case& c : cases) {
        CSchedulePayment refund;
        refund.m_cKind = 'F';
        refund.m_sDescription = "Refund";
        refund.m_dAmount = 1.0;
        CDialogEditScheduledPayment dialog(db_.get());
        dialog.m_pPayment = &refund;
        dialog.m_pPurchase = &purchase;
        // A box answer is queued only when the refusal message is expected.
        if (!c.accepted) Answer({IDOK});
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Refund information");
            EXPECT_EQ(d.GetDlgItemText(1367), "To");
            ui::test::SetText(d, kAmount, c.amount);
            ui::test::Click(d, kOk);
            if (!c.accepted) {
                EXPECT_EQ(Boxes().back(), "Refund greater than amount paid.");
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.amount;
    }
    // Editing the existing refund of 60 (a working copy): it is not counted twice; 100 is the
    // limit.
    CSchedulePayment copy;
    // The refund edited through a copy is recognized as the existing one, so its own 60 is not
    // counted against it and the full 100 is allowed.
    copy.CopyFrom(*purchase.m_Payments[1]);
    CDialogEditScheduledPayment dialog(db_.get());
    dialog.m_pPayment = &copy;
    dialog.m_pPurchase = &purchase;
    Script([&](ui::Dialog& d) {
        ui::test::SetText(d, kAmount, "100");
        ui::test::Click(d, kOk);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(MoneyTest, PaymentByStudioAmountsAndDates)
{
    struct Case {
        const char* amount;
        const char* date;
        const char* message;  // null: accepted
        DATE stored;
    } cases[] = {
        {"0.001", "00/00/0000", nullptr, 0.0},
        {"0.0009", "03/02/2026", "Zero amount payment", 0.0},
        {"-5", "03/02/2026", "Negative amount payment", 0.0},
        {"12.5", "12/31/1969", "Invalid payment date.", 0.0},
        {"12.5", "03/02/2026", nullptr, MakeDate(2026, 3, 2, 8, 0)},
    };
    for (const Case& c : cases) {
        CPaymentRecord payment;
        payment.m_sText = "Rent";
        payment.m_sMethodText = "101";
        CDialogPaymentEdit dialog(db_.get());
        dialog.m_pPayment = &payment;
        if (c.message) Answer({IDOK});
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Payment by studio");
            EXPECT_EQ(d.GetDlgItemText(1142), "To");
            ui::test::SetText(d, kAmount, c.amount);
            // The date is set on the dialog's control directly, not typed into a field.
            static_cast<CDialogPaymentEdit&>(d).m_Date.SetValue(CDateTime::ParseText(c.date, 0));
            ui::test::Click(d, kOk);
            if (c.message) {
                EXPECT_EQ(Boxes().back(), c.message);
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.message ? IDCANCEL : IDOK) << c.amount;
        if (!c.message) {
            EXPECT_DOUBLE_EQ(payment.m_dDate, c.stored);
        }
    }
}

TEST_F(MoneyTest, PrintCheckHandsTheDayAtEight)
{
    std::vector<stCheckData> printed;
    // The seam replaces check printing with a lambda that records what would be printed, so no
    // printer is needed.
    CDialogPaymentEdit::CheckPrinterSeam() = [&](CDatabase&, const stCheckData& c) { printed.push_back(c); };
    CPaymentRecord payment;
    payment.m_sName = "Landlord";
    payment.m_sText = "Rent";
    payment.m_dAmount = 900.0;
    payment.m_dDate = 0.0;
    CDialogPaymentEdit dialog(db_.get());
    dialog.m_pPayment = &payment;
    Script([](ui::Dialog& d) {
        ui::test::Click(d, 1150);
        ui::test::Click(d, ui::IDCANCEL);
    });
    dialog.DoModal();
    // The seam is reset before `printed` goes out of scope, so later tests do not print through a
    // lambda that holds a reference to it.
    CDialogPaymentEdit::CheckPrinterSeam() = nullptr;
    ASSERT_EQ(printed.size(), 1u);
    // The payment has no date (0.0), and the check gets 8/24 of a day: 8:00 on that day zero, the
    // same hour the studio payment stores.
    EXPECT_DOUBLE_EQ(printed[0].dDate, 8.0 / 24.0);
    EXPECT_EQ(printed[0].sPayee, "Landlord");
    EXPECT_DOUBLE_EQ(printed[0].dAmount, 900.0);
    EXPECT_EQ(printed[0].sMemo, "Rent");
}

// An interface that records which editor each request reached, and answers Cancel.
class RecordingUi : public IDatabaseUi {
public:
    // Each editor records which table and context type it was reached with and returns 2, the
    // result the entry editors pass back.
    int EditItemDialog(CDatabase&, uint8_t table, void*, int, const stDataToken* context) override
    {
        calls.push_back({table, context ? context->type : char(0)});
        return 2;
    }
    // A lesson's status ('T' of a purchase) has a dialog of its own.
    int EditTokenStatus(CDatabase&, CScheduleToken&, const std::string&, const stDataToken* where) override
    {
        calls.push_back({TABLE_PURCHASE, where ? where->type : char(0)});
        return 2;
    }
    // Without an `edit` callback this answers IDCANCEL; with one it lets the callback change the
    // request first and answers IDOK.
    int EditScheduledPayment(CDatabase&, stPaymentEditRequest& request) override
    {
        calls.push_back({TABLE_PURCHASE, 'p'});
        if (edit) edit(request);
        return edit ? IDOK : IDCANCEL;
    }
    // The title and offered items are kept for checks, and the preset `pick` is returned as the
    // chosen code; -1 is returned when nothing was set.
    int32_t SelectOne(const std::string& title, const std::vector<std::pair<uint32_t, std::string>>& items) override
    {
        titles.push_back(title);
        offered = items;
        return pick;
    }
    std::vector<std::pair<uint8_t, char>> calls;
    std::vector<std::string> titles;
    std::vector<std::pair<uint32_t, std::string>> offered;
    int32_t pick = -1;
    std::function<void(stPaymentEditRequest&)> edit;
};

TEST_F(MoneyTest, ScheduleEntryKindsReachTheirEditors)
{
    RecordingUi ui;
    db_->SetUi(&ui);
    CPerson* ann = AddStudent("Lee", "Ann");
    // Ann gets one contact record so the 'D' and 'N' entries have one to edit.
    ann->m_Interviews.push_back(std::make_unique<CInterview>());
    // Stored: the editor edits what the file holds.
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PERSON, ann->m_nCode, ann), 1);
    auto purchase = std::make_unique<CPurchaseRecord>();
    auto due = std::make_unique<CSchedulePayment>();
    due->m_cKind = 'S';
    purchase->m_Payments.push_back(std::move(due));
    auto lessons = std::make_unique<CPurchaseItem>();
    lessons->m_cKind = 'p';
    lessons->m_Tokens.push_back(std::make_unique<CScheduleToken>());
    lessons->m_Tokens[0]->m_cKind = 'p';
    purchase->m_Items.push_back(std::move(lessons));
    CPurchaseRecord* sale = Add(TABLE_PURCHASE, std::move(purchase));
    auto sched = std::make_unique<CScheduleRecord>();
    CScheduleRecord* item = Add(TABLE_SCHEDULE, std::move(sched));
    CPriceListItem* cls = AddItem("Class", 10.0, 'p');
    auto pay = std::make_unique<CPaymentRecord>();
    CPaymentRecord* payment = Add(TABLE_PAYMENT, std::move(pay));
    struct Case {
        char kind;
        void* record;
        uint8_t table;
        char context;
    } cases[] = {
        {'S', item, TABLE_SCHEDULE, 0}, {'s', item, TABLE_SCHEDULE, 0}, {'T', sale, TABLE_PURCHASE, 'T'},
        {'p', sale, TABLE_PURCHASE, 'p'}, {'$', cls, TABLE_PRICELIST, '$'}, {'P', payment, TABLE_PAYMENT, 0},
        // A person's dates: the contact record (on a copy) in the contact editor.
        {'D', ann, TABLE_PERSON, 'I'}, {'N', ann, TABLE_PERSON, 'I'},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        // The token carries only the kind and the record; each case clears the recorded calls so
        // exactly one is expected.
        stDataToken entry = MakeDataToken(c.kind, 0.0, c.record, 0, 0);
        EXPECT_EQ(db_->EditScheduleEntry(&entry), 2) << c.kind;
        ASSERT_EQ(ui.calls.size(), 1u) << c.kind;
        EXPECT_EQ(ui.calls[0].first, c.table) << c.kind;
        EXPECT_EQ(ui.calls[0].second, c.context) << c.kind;
    }
    // An unknown kind also gives 2; its calls are not checked.
    stDataToken other = MakeDataToken('Z', 0.0, ann);
    EXPECT_EQ(db_->EditScheduleEntry(&other), 2);
    db_->SetUi(nullptr);
}

TEST_F(MoneyTest, RecordPaymentOpensTheOnlyOpenPaymentAndCancelChangesNothing)
{
    RecordingUi ui;
    db_->SetUi(&ui);
    CPerson* ann = AddStudent("Lee", "Ann");
    auto make = [&](double price, double received) {
        auto p = std::make_unique<CPurchaseRecord>();
        p->m_nPerson = ann->m_nCode;
        p->m_sDescription = "Bronze";
        p->m_cPricing = 'P';
        p->m_dPrice = price;
        auto r = std::make_unique<CSchedulePayment>();
        r->m_cKind = 'R';
        r->m_dAmount = received;
        p->m_Payments.push_back(std::move(r));
        auto u = std::make_unique<CSchedulePayment>();
        u->m_cKind = 'U';
        u->m_dAmount = price - received;
        u->m_dDate = 46000.0;
        p->m_Payments.push_back(std::move(u));
        return Add(TABLE_PURCHASE, std::move(p));
    };
    // Bronze at 300 with 100 received leaves 200 due; the second Bronze at 200 is fully paid.
    CPurchaseRecord* open = make(300.0, 100.0);
    make(200.0, 200.0);  // balance 0.00: not offered
    CPurchaseRecord kept;
    kept.CopyFrom(*open);
    // SelectOne returns this purchase's code, so the open purchase is chosen from the list.
    ui.pick = static_cast<int32_t>(kept.m_nCode);
    db_->RecordPayment();
    ASSERT_EQ(ui.titles.size(), 1u) << "the one open payment is taken without asking";
    EXPECT_EQ(ui.titles[0], "Select item");
    // Four lines are offered, and the fourth names the payer and the purchase.
    ASSERT_EQ(ui.offered.size(), 4u);
    EXPECT_EQ(ui.offered[3].second, "By Ann Lee for Bronze");
    // One editor call: the chosen purchase's single open payment opened directly, and with no edit
    // callback it was cancelled.
    ASSERT_EQ(ui.calls.size(), 1u);
    const auto* inMemory = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, kept.m_nCode));
    ASSERT_NE(inMemory, nullptr);
    // After Cancel the record in memory must equal the copy taken before, and after Reopen the
    // file must too, including the due date 46000.
    EXPECT_TRUE(inMemory->IsEqual(kept)) << "Cancel leaves memory as it was";
    Reopen();
    const auto* stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, kept.m_nCode));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsEqual(kept)) << "memory and file agree after Cancel";
    EXPECT_DOUBLE_EQ(stored->m_Payments[1]->m_dDate, 46000.0);
    // OK stores the edited payment.
    db_->SetUi(&ui);
    ui.pick = static_cast<int32_t>(kept.m_nCode);
    // This time the editor marks the due payment received with reference 9 and answers OK, so both
    // changes reach the file.
    ui.edit = [](stPaymentEditRequest& r) {
        r.payment->m_cKind = 'R';
        r.payment->m_nReference = 9;
    };
    db_->RecordPayment();
    Reopen();
    stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, kept.m_nCode));
    EXPECT_EQ(stored->m_Payments[1]->m_cKind, 'R');
    EXPECT_EQ(stored->m_Payments[1]->m_nReference, 9u);
}

// 20.00 paid of a 60.00 package and no payment due: the open 40.00 is listed and can be paid.
TEST_F(MoneyTest, TheOpenRestOfAPurchaseWithNoPaymentDueIsShownAndPaid)
{
    RecordingUi ui;
    db_->SetUi(&ui);
    CPerson* ann = AddStudent("Lee", "Ann");
    auto p = std::make_unique<CPurchaseRecord>();
    p->m_nPerson = ann->m_nCode;
    p->m_sDescription = "Package";
    p->m_cPricing = 'P';
    // A 60 package with 20 received and no payment due: 40 is open but no payment record holds it.
    p->m_dPrice = 60.0;
    auto r = std::make_unique<CSchedulePayment>();
    r->m_cKind = 'R';
    r->m_dAmount = 20.0;
    p->m_Payments.push_back(std::move(r));
    const uint32_t code = Add(TABLE_PURCHASE, std::move(p))->m_nCode;
    auto purchase = [&] { return static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code)); };

    // The payment list's line of the open rest.
    std::vector<stDataToken> rests;
    // The open rest appears as a line of its own in the payment list.
    db_->CollectOpenRests(rests);
    ASSERT_EQ(rests.size(), 1u);
    const stPaymentData line = db_->MakeAccountHistory(rests[0]);
    EXPECT_EQ(line.sDate + "|" + line.sType + "|" + line.sName + "|" + line.sAmount + "|" + line.sStatus,
              "Unscheduled|Purchase list payment from|Lee, Ann|40.00|Open balance");
    // The line's signed amount is 0: money owed is listed but has not moved.
    EXPECT_EQ(line.dSignedAmount, 0.0) << "owed money has not moved";

    // Cancel: nothing is added.
    ui.pick = static_cast<int32_t>(code);
    db_->RecordPayment();
    ASSERT_EQ(ui.calls.size(), 1u) << "the open rest is the only payment: its dialog opens at once";
    EXPECT_EQ(purchase()->m_Payments.size(), 1u);

    // OK: the payment of 40.00 is stored with the purchase.
    double offered = 0.0;
    // The payment offered is captured, expected to be the open 60 - 20 = 40, and marked received.
    ui.edit = [&offered](stPaymentEditRequest& request) {
        offered = request.payment->m_dAmount;
        request.payment->m_cKind = 'R';
    };
    db_->RecordPayment();
    EXPECT_DOUBLE_EQ(offered, 40.0);
    Reopen();
    ASSERT_EQ(purchase()->m_Payments.size(), 2u);
    EXPECT_EQ(purchase()->m_Payments[1]->m_cKind, 'R');
    // After the 40 is stored, the balance is 0 and no open rest is collected any more.
    EXPECT_NEAR(purchase()->GetBalance(), 0.0, 0.001);
    rests.clear();
    db_->CollectOpenRests(rests);
    EXPECT_TRUE(rests.empty());
}

TEST_F(MoneyTest, CategoryListByTypeAndBlock)
{
    AddCategory("Sales tax", 'T', 'I');
    AddCategory("Rent", 'T', 'E');
    AddCategory("Waltz", 'B', 'P');
    struct Case {
        char type, block;
        std::vector<std::string> lines;
        bool add;
    } cases[] = {
        {0, 0, {"Basic dance item: Waltz [Code 3]", "Tax category: Rent [Code 2]", "Tax category: Sales tax [Code 1]"}, false},
        {'T', 0, {"Rent [Code 2]", "Sales tax [Code 1]"}, true},
        {'T', 'E', {"Rent [Code 2]"}, true},
    };
    for (const Case& c : cases) {
        CDialogCategoryList dialog(db_.get());
        dialog.m_cType = c.type;
        dialog.m_cBlock = c.block;
        Script([&](ui::Dialog& d) {
            ui::ListBox* list = d.List(1009);
            std::vector<std::string> lines;
            for (int i = 0; i < list->GetCount(); ++i) lines.push_back(list->GetText(i));
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(d.GetDlgItem(1012)->IsWindowVisible(), c.add);
            ui::test::Click(d, ui::IDOK);
        });
        dialog.DoModal();
    }
    // Edit without a selection.
    CDialogCategoryList dialog(db_.get());
    dialog.m_cType = 'T';
    // The Edit click with nothing selected shows one box, answered OK.
    Answer({IDOK});
    Script([](ui::Dialog& d) {
        ui::test::Click(d, 1017);
        EXPECT_EQ(Boxes().back(), "No Category selected");
        ui::test::Click(d, ui::IDOK);
    });
    dialog.DoModal();
}

// Add clicked on the category list: when its dialog closes with Return, the keyboard is back on the
// list, not on Add; Return on the list then moves on to the next control as Tab does, and opens
// nothing.
TEST_F(MoneyTest, AfterAddTheCategoryListHasTheKeyboardAgain)
{
    CDialogCategoryList dialog(db_.get());
    dialog.m_cType = 'R';
    Script([](ui::Dialog& d) {
        // Focus is put on the list first so the check below can see where it returns after Add.
        ui::test::Focus(d, 1009);
        // The click on Add opens the category dialog, which takes the second script: it types
        // "Studio A" and closes with Return.
        ASSERT_TRUE(ui::test::ClickAt(*d.GetDlgItem(1012), 5, 5));
        EXPECT_EQ(d.List(1009)->GetCount(), 1);
        EXPECT_EQ(d.GetFocusId(), 1009);
        // Return on the list moves focus on to the next control and leaves the dialog open.
        ui::test::PressKey(d, ui::VK_RETURN);
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(d.GetFocusId(), 1012);
        ui::test::Click(d, ui::IDOK);
    });
    Script([](ui::Dialog& d) {
        ui::test::Focus(d, 1019);
        ui::test::SetText(d, 1019, "Studio A");
        ui::test::PressKey(d, ui::VK_RETURN);
    });
    dialog.DoModal();
}

TEST_F(MoneyTest, AddedAccountCategoryKeepsItsCodesAndFlags)
{
    const uint32_t bank = AddCategory("Bank", 'A')->m_nCode;
    const uint32_t income = AddCategory("Income", 'A')->m_nCode;
    // Through the list's Add: the account dialog, with a transaction type but no account first.
    CDialogCategoryList dialog(db_.get());
    dialog.m_cType = 'A';
    // The list's Add opens the account dialog, which runs the second script before the list's OK
    // is clicked.
    Script([](ui::Dialog& d) {
        ui::test::Click(d, 1012);
        ui::test::Click(d, ui::IDOK);
    });
    Answer({IDOK});
    Script([&](ui::Dialog& d) {
        ui::test::SetText(d, 1019, "Lessons");
        ui::ComboBox* type = d.Combo(1446);
        // A transaction type chosen without a transaction account is refused with one message on
        // OK, and the dialog stays open.
        ui::test::SelectItem(d, 1446, type->FindStringExact(-1, "DEPOSIT"));
        ui::test::Click(d, ui::IDOK);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(),
                  "You have specified a QuickBooks transaction type but not a transaction account.\nYou must select a "
                  "transaction account if you specify a transaction type.");
        // With both accounts chosen and two boxes ticked, OK stores the category; it is checked
        // after a reopen.
        ui::test::SelectItem(d, 1455, d.Combo(1455)->FindStringExact(-1, "Bank"));
        ui::test::SelectItem(d, 1448, d.Combo(1448)->FindStringExact(-1, "Income"));
        ui::test::Click(d, 1451);
        ui::test::Click(d, 1454);
        ui::test::Click(d, ui::IDOK);
    });
    dialog.DoModal();
    Reopen();
    std::vector<CCategory*> accounts;
    db_->CollectCategoriesByType('A', accounts);
    // Bank and Income came first, so the new category is the third of type 'A'.
    ASSERT_EQ(accounts.size(), 3u);
    uint8_t type = 0;
    uint32_t transaction = 0, distribution = 0;
    std::array<int, 5> flags{};
    GetCategoryAccountParams(*accounts[2], type, transaction, distribution, flags);
    EXPECT_EQ(accounts[2]->m_sName, "Lessons");
    // The type stored for DEPOSIT is 11.
    EXPECT_EQ(type, 11);
    EXPECT_EQ(transaction, bank);
    EXPECT_EQ(distribution, income);
    EXPECT_EQ(flags, (std::array<int, 5>{0, 0, 1, 0, 1}));
}

TEST_F(MoneyTest, DefaultAccountsAreSeenAfterReopenAndDeletedOnesShowNone)
{
    const uint32_t bank = AddCategory("Bank", 'A')->m_nCode;
    // Code 99 belongs to no category, so its combo shows "<None>".
    db_->m_Parameters.SetUInt(param::kAccountRefunds, 99);  // a deleted category
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.Combo(1150)->GetLBText(d.Combo(1150)->GetCurSel()), "<None>");
        ui::test::SelectItem(d, 1445, d.Combo(1445)->FindStringExact(-1, "Bank"));
        ui::test::Click(d, 1000);
    });
    // The dialog is closed through control 1000, kOk, which stores the chosen account.
    db_->ShowDefaultAccountsDialog();
    Reopen();
    EXPECT_EQ(db_->m_Parameters.GetUInt(param::kAccountPayments), bank);
    // The deleted code is not kept: it is stored as NO_CODE.
    EXPECT_EQ(db_->m_Parameters.GetUInt(param::kAccountRefunds), NO_CODE);
}

TEST_F(MoneyTest, PackageCutCopyPasteAndMoveReachTheFile)
{
    auto pack = [&](const std::string& name) {
        auto p = std::make_unique<CPackageRecord>();
        p->m_sName = name;
        // Each package's sequence is the count before it is added, so Bronze, Silver and Gold get
        // 0, 1 and 2.
        p->m_nSequence = static_cast<int32_t>(db_->GetItemList(TABLE_PACKAGE)->size());
        return Add(TABLE_PACKAGE, std::move(p));
    };
    pack("Bronze");
    pack("Silver");
    pack("Gold");
    auto names = [&]() {
        std::vector<std::string> out;
        for (const stIndex& e : *db_->GetItemList(TABLE_PACKAGE))
            out.push_back(static_cast<const CPackageRecord*>(e.pItem)->m_sName);
        return out;
    };
    CDialogPackageList dialog(db_.get());
    // The four answers go, in order, to the empty-buffer message, the first-item message, the cut
    // question and the last-item message.
    Answer({IDOK, IDOK, IDYES, IDOK});
    // Traced: after the down move, Silver, Bronze, Gold; cutting Gold and pasting at Silver gives
    // Gold, Silver, Bronze; moving the last one down is refused.
    Script([&](ui::Dialog& d) {
        ui::test::Click(d, 1308);
        EXPECT_EQ(Boxes().back(), "Copy buffer empty");
        ui::test::SelectItem(d, 1303, 0);
        ui::test::Click(d, 1099);
        EXPECT_EQ(Boxes().back(), "Can't move first item up");
        ui::test::Click(d, 1104);  // Bronze below Silver
        ui::test::SelectItem(d, 1303, 2);
        ui::test::Click(d, 1306);  // cut Gold (asked)
        ui::test::SelectItem(d, 1303, 0);
        ui::test::Click(d, 1308);  // pasted before Silver
        ui::test::SelectItem(d, 1303, 2);
        ui::test::Click(d, 1104);
        EXPECT_EQ(Boxes().back(), "Can't move last item down");
        ui::test::Click(d, 1000);
    });
    dialog.DoModal();
    Reopen();
    // The order is read from the file after reopening, so the moves were stored, not only shown.
    EXPECT_EQ(names(), (std::vector<std::string>{"Gold", "Silver", "Bronze"}));
}

}  // namespace

namespace {

TEST_F(MoneyTest, EditPriceListOpensThePriceListFromThePackage)
{
    CPackageRecord package;
    package.m_sName = "Bronze";
    CDialogPackageEdit dialog(db_.get());
    dialog.m_pPackage = &package;
    Script([](ui::Dialog& d) {
        ui::test::Click(d, 1310);
        d.EndDialog(IDCANCEL);
    });
    Script([](ui::Dialog& d) { d.EndDialog(IDCANCEL); });
    // The count of dialogs run so far is taken first, so only the ones this DoModal starts are
    // counted.
    const size_t before = ui::test::GetHooks().dialogsRun.size();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const std::vector<int>& run = ui::test::GetHooks().dialogsRun;
    ASSERT_EQ(run.size(), before + 2);
    // Two dialogs ran, the package dialog and the one opened from it, which has the id 232.
    EXPECT_EQ(run[before + 1], 232) << "the price list runs over the package dialog";
}

TEST_F(MoneyTest, CodesMissingFromTheListsAreShownAndKept)
{
    // A person of type 'E' who is not a student pays below.
    const uint32_t teacher = Add(TABLE_PERSON, std::make_unique<CPerson>('E'))->m_nCode;
    AddCategory("Bank", 'A');
    CPaymentRecord payment;
    payment.m_sText = "Rent";
    payment.m_dAmount = 10.0;
    // Neither code names a stored category, so the dialog shows the account's code itself.
    payment.m_nField15 = 99;  // a deleted account
    payment.m_nField14 = 98;  // a deleted tax category
    CDialogPaymentEdit byStudio(db_.get());
    byStudio.m_pPayment = &payment;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.Combo(1147)->GetLBText(d.Combo(1147)->GetCurSel()), "[Code 99]");
        ui::test::SetText(d, kAmount, "11");
        ui::test::Click(d, kOk);
    });
    // Saving with a changed amount keeps both unknown codes instead of dropping them.
    EXPECT_EQ(byStudio.DoModal(), IDOK);
    EXPECT_EQ(payment.m_nField15, 99u);
    EXPECT_EQ(payment.m_nField14, 98u);

    // A payer who is not among the students (a teacher) stays the payer.
    CSchedulePayment due;
    due.m_cKind = 'S';
    due.m_sDescription = "Lessons";
    due.m_dAmount = 25.0;
    due.m_nPayer = teacher;
    due.m_nReference = 3;
    CPurchaseRecord purchase;
    CDialogEditScheduledPayment scheduled(db_.get());
    scheduled.m_pPayment = &due;
    scheduled.m_pPurchase = &purchase;
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, kAmount, "30");
        ui::test::Click(d, kOk);
    });
    EXPECT_EQ(scheduled.DoModal(), IDOK);
    // A payer outside the student list stays the payer when the amount changes from 25 to 30.
    EXPECT_EQ(due.m_nPayer, teacher);
    EXPECT_DOUBLE_EQ(due.m_dAmount, 30.0);
}

}  // namespace

namespace {

class CartUi : public IDatabaseUi {
public:
    // The checkout gets the prepared cart, and `answer` decides whether it was confirmed.
    bool RunShoppingCart(CDatabase&, stShoppingCart& c) override
    {
        c = cart;
        return answer;
    }
    // The date the dialog was given is recorded and `chosen` returned in its place; `asked` starts
    // at -1 so an untouched value shows the question never came.
    bool AskDate(CDatabase&, DATE& date) override
    {
        asked = date;
        date = chosen;
        return answer;
    }
    stShoppingCart cart;
    bool answer = true;
    DATE asked = -1.0, chosen = 0.0;
};

TEST_F(MoneyTest, CartCheckoutMakesTokensAndOnePayment)
{
    CartUi ui;
    db_->SetUi(&ui);
    CPerson* ann = AddStudent("Lee", "Ann");
    CPriceListItem* classes = AddItem("Tango class", 60.0, 'p');
    // Five classes with two dates, and shoes at 40, for a total of 100.
    classes->m_nNumber = 5;
    classes->m_Dates = {MakeDate(2026, 3, 2, 19, 0), MakeDate(2026, 3, 9, 19, 0)};
    CPriceListItem* shoes = AddItem("Shoes", 40.0, 'm');
    ui.cart.nPerson = ann->m_nCode;
    ui.cart.aItems = {classes->m_nCode, shoes->m_nCode};
    ui.cart.dTotal = 100.0;
    ui.cart.cType = 'R';
    ui.cart.cMethod = 'C';
    ui.cart.sMethodText = "1001";
    ui.cart.nReceipt = 17;
    ui.cart.dDate = MakeDate(2026, 3, 1, 12, 0);
    ASSERT_EQ(db_->CheckoutShoppingCart(), 1);
    const CPurchaseRecord* sale = LastPurchase(*db_);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->m_sDescription, "Shopping cart");
    ASSERT_EQ(sale->m_Items.size(), 2u);
    std::string states;
    for (const auto& t : sale->m_Items[0]->m_Tokens) states += t->m_cState;
    // Five tokens for the five classes: the first two take the two class dates, the other three
    // have none.
    EXPECT_EQ(states, "SSNNN");
    EXPECT_DOUBLE_EQ(sale->m_Items[0]->m_Tokens[1]->m_dDate, MakeDate(2026, 3, 9, 19, 0));
    // The shoes, kind 'm', get no tokens.
    EXPECT_TRUE(sale->m_Items[1]->m_Tokens.empty());
    ASSERT_EQ(sale->m_Payments.size(), 1u);
    // The single payment carries the cart's kind, method, method text, total, receipt number and
    // date.
    const CSchedulePayment& p = *sale->m_Payments[0];
    EXPECT_EQ(p.m_cKind, 'R');
    EXPECT_EQ(p.m_cMethod, 'C');
    EXPECT_EQ(p.m_sMethodText, "1001");
    EXPECT_DOUBLE_EQ(p.m_dAmount, 100.0);
    EXPECT_EQ(p.m_nReference, 17u);
    EXPECT_DOUBLE_EQ(p.m_dDate, MakeDate(2026, 3, 1, 12, 0));
    // Cancelled or empty: nothing.
    ui.answer = false;
    // A declined cart and an empty cart both return 2 and store nothing; one purchase remains.
    EXPECT_EQ(db_->CheckoutShoppingCart(), 2);
    ui.answer = true;
    ui.cart.aItems.clear();
    EXPECT_EQ(db_->CheckoutShoppingCart(), 2);
    EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), 1u);
    db_->SetUi(nullptr);
}

// The clerk charged the cart's total: an item gone from the price list meanwhile (deleted at
// another desk) stops the checkout with a message rather than record 45 paid for 40 of goods.
TEST_F(MoneyTest, CartWithAnItemDeletedMeanwhileRecordsNothing)
{
    CartUi ui;
    db_->SetUi(&ui);
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t shoes = AddItem("Shoes", 40.0, 'm')->m_nCode;
    const uint32_t belt = AddItem("Belt", 5.0, 'm')->m_nCode;
    ui.cart.nPerson = ann->m_nCode;
    ui.cart.aItems = {shoes, belt};
    ui.cart.aNames = {"Shoes", "Belt"};
    ui.cart.dTotal = 45.0;
    // Belt is deleted after it was put in the cart, as if at another desk, so the cart's 45 no
    // longer matches the 40 of goods left.
    ASSERT_EQ(db_->DeleteTableItem(TABLE_PRICELIST, belt, 0), 1);
    Answer({IDOK});
    EXPECT_EQ(db_->CheckoutShoppingCart(), 2);
    // Exactly one message, naming the missing item; nothing is stored, as the reopened table
    // shows.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Belt was deleted by another user. Nothing was recorded."});
    Reopen();
    EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), 0u);
    db_->SetUi(nullptr);
}

TEST_F(MoneyTest, BirthdayEntryAsksOnceAndStores)
{
    CartUi ui;
    db_->SetUi(&ui);
    CPerson* ann = AddStudent("Lee", "Ann");
    const uint32_t code = ann->m_nCode;
    ann->m_dBirthday = MakeDate(1990, 5, 4, 0, 0);
    ui.chosen = MakeDate(1990, 6, 4, 0, 0);
    stDataToken entry = MakeDataToken('B', 0.0, ann);
    // The date dialog is shown the current birthday, and the chosen date is stored; the entry
    // returns 1.
    EXPECT_EQ(db_->EditScheduleEntry(&entry), 1);
    EXPECT_DOUBLE_EQ(ui.asked, MakeDate(1990, 5, 4, 0, 0));
    db_->SetUi(nullptr);
    Reopen();
    EXPECT_DOUBLE_EQ(static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code))->m_dBirthday,
                     MakeDate(1990, 6, 4, 0, 0));
}

TEST_F(MoneyTest, QuickCustomerEntryStoresTheShortForm)
{
    // A 'c' token with no record asks for the short person form.
    const stDataToken request = MakeDataToken('c', 0.0, nullptr);
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Person data");
        ui::test::SetText(d, 1023, "Lee");
        ui::test::SetText(d, 1024, "Ann");
        ui::test::SetText(d, 1038, "555-0101");
        d.HandleDialogKey(ui::VK_RETURN);
    });
    // The fifth argument 1 opens the form; Return in the script closes it through the default
    // button.
    ASSERT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, &request), 1);
    const uint32_t code = db_->m_nLastSavedCode;
    Reopen();
    const CPerson* p = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code));
    ASSERT_NE(p, nullptr);
    // The short form stores the person with type 'C'.
    EXPECT_EQ(p->m_cType, 'C');
    EXPECT_EQ(p->m_sLastName, "Lee");
    EXPECT_EQ(p->m_sFirstName, "Ann");
    EXPECT_EQ(p->m_sPhone1, "555-0101");
}

}  // namespace

// A payment still due, OK untouched: nothing changes and no receipt number is spent; a number is
// given to money received and to a number the clerk typed. The dialog alone never moves the
// counter: the store that writes the number does.
TEST_F(MoneyTest, ReceiptNumberGoesToMoneyReceivedOrTypedOnly)
{
    struct Case {
        const char* what;
        char kind;
        const char* typed;  // null: leave the number offered
        bool paid;          // click "Paid"
        int result;
        uint32_t reference, counter;
    } cases[] = {
        {"due, untouched", 'S', nullptr, false, IDCANCEL, NO_CODE, 41},
        {"unscheduled, untouched", 'U', nullptr, false, IDCANCEL, NO_CODE, 41},
        {"due, number typed", 'S', "45", false, IDOK, 45, 41},
        {"marked paid", 'S', nullptr, true, IDOK, 42, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db_->m_Parameters.SetUInt(param::kNextInvoiceNumber, 41);
        ASSERT_EQ(db_->SaveVarRecord(), 1);
        CSchedulePayment payment;
        payment.m_cKind = c.kind;
        payment.m_dAmount = 25.0;
        payment.m_sDescription = "Lessons";
        CPurchaseRecord purchase;
        // The untouched cases run the dialog twice: OK untouched returns IDCANCEL both times, and
        // the second run is offered no new number.
        for (int run = 0; run < 2 && c.result == IDCANCEL; ++run) {
            CDialogEditScheduledPayment dialog(db_.get());
            dialog.m_pPayment = &payment;
            dialog.m_pPurchase = &purchase;
            Script([](ui::Dialog& d) { ui::test::Click(d, kOk); });
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
        if (c.result == IDOK) {
            CDialogEditScheduledPayment dialog(db_.get());
            dialog.m_pPayment = &payment;
            dialog.m_pPurchase = &purchase;
            Script([&c](ui::Dialog& d) {
                if (c.typed) ui::test::SetText(d, kReceipt, c.typed);
                if (c.paid) ui::test::Click(d, 1129);
                ui::test::Click(d, kOk);
            });
            EXPECT_EQ(dialog.DoModal(), IDOK);
        }
        EXPECT_EQ(payment.m_nReference, c.reference);
        // The dialog alone never writes the counter, so it reads 41 after every case.
        EXPECT_EQ(db_->GetLastReceiptNumber(), c.counter);
    }
}

// Once a credit was applied the amount may be 0, never below.
TEST_F(MoneyTest, AmountAfterACreditIsNeverNegative)
{
    CPerson* ann = AddStudent("Lee", "Ann");
    AddCredit(ann->m_nCode, "Gift", 30.0);
    CPurchaseRecord purchase;
    purchase.m_nPerson = ann->m_nCode;
    purchase.m_sDescription = "Lessons";
    CSchedulePayment payment;
    payment.m_cKind = 'R';
    payment.m_dAmount = 50.0;
    payment.m_nPayer = ann->m_nCode;
    payment.m_sDescription = "Lessons";
    CDialogEditScheduledPayment dialog(db_.get());
    dialog.m_pPayment = &payment;
    dialog.m_pPurchase = &purchase;
    // Credit is allowed here, which shows the apply-credit button.
    dialog.m_nCreditAllowed = 1;
    Script([](ui::Dialog& d) {
        // The click opens the menu, which takes the second script and picks the 30 gift: 50 - 30 =
        // 20.
        ui::test::Click(d, kApplyCredit);
        EXPECT_EQ(d.GetDlgItemText(kAmount), "20");
        Answer({IDOK});
        // Once a credit was applied, -5 is still refused with one message, but 0 is accepted and
        // closes the dialog.
        ui::test::SetText(d, kAmount, "-5");
        ui::test::Click(d, kOk);
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(Boxes().back(), "Negative amount payment");
        ui::test::SetText(d, kAmount, "0");
        ui::test::Click(d, kOk);
        EXPECT_TRUE(d.HasEnded()) << "0 is accepted once a credit was applied";
    });
    Script([](ui::Dialog& d) { PickMoneyMenuLine(d, "Gift ($30.00)"); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(payment.m_dAmount, 0.0);
    // The applied credit is kept in m_aNewCredits with its full 30.
    ASSERT_EQ(dialog.m_aNewCredits.size(), 1u);
    EXPECT_DOUBLE_EQ(dialog.m_aNewCredits[0]->m_dAmount, 30.0);
}

// A received payment record that refunds point at keeps at least their amount and stays received,
// whichever dialog or store changes it; the store refuses and keeps the file as it was.
TEST_F(MoneyTest, RefundedPaymentRecordKeepsItsRefunds)
{
    CPerson* ann = AddStudent("Lee", "Ann");
    auto paid = std::make_unique<CPaymentRecord>();
    paid->m_cType = 'R';
    paid->m_nPerson = ann->m_nCode;
    paid->m_sText = "Lessons";
    paid->m_dAmount = 50.0;
    const uint32_t code = Add(TABLE_PAYMENT, std::move(paid))->m_nCode;
    auto refund = std::make_unique<CPaymentRecord>();
    refund->m_cType = 'q';
    // The refund points at the paid record through m_nField12, so that record must keep at least
    // 20.
    refund->m_nField12 = code;
    refund->m_sText = "Refund";
    refund->m_dAmount = 20.0;
    Add(TABLE_PAYMENT, std::move(refund));
    struct Case {
        const char* what;
        const char* amount;
        int status;  // the status button clicked, 0 none
        int result;
        double stored;
    } cases[] = {
        {"down to the refund", "20", 0, 1, 20.0},
        {"below the refund", "19.99", 0, 2, 20.0},
        {"set back to unscheduled", "50", 1127, 2, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box texts are cleared so each case checks only its own message.
        Hooks().messageBoxTexts.clear();
        Script([&c](ui::Dialog& d) {
            ui::test::SetText(d, kAmount, c.amount);
            if (c.status) ui::test::Click(d, c.status);
            ui::test::Click(d, kOk);
            // An accepted edit closes the dialog, so nothing more is done inside it.
            if (c.result == 1) return;
            // Refused: the dialog stays open with what was typed until the clerk gives it up.
            ASSERT_FALSE(d.HasEnded());
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), std::string(CMoneyRules::kRefundedBeyondPayment) + "\nNothing was saved.");
            ui::test::Click(d, ui::IDCANCEL);
        });
        // The refusal message needs a queued OK; EditTableItem then returns 2, after 1 for an
        // accepted edit.
        if (c.result == 2) Answer({IDOK});
        EXPECT_EQ(db_->EditTableItem(TABLE_PAYMENT, code, nullptr), c.result);
        Reopen();
        // The stored amount stays 20 from the first case on, and the record stays received.
        EXPECT_DOUBLE_EQ(Payment(code)->m_dAmount, c.stored);
        EXPECT_EQ(Payment(code)->m_cReceived, 'R');
    }
}

namespace {

// A package's price is never stored below zero; one an older file holds below zero may be
// stored again, never lower.
TEST_F(MoneyTest, APackagePriceIsNeverStoredBelowZero)
{
    auto package = std::make_unique<CPackageRecord>();
    package->m_sName = "Old bronze";
    package->m_dPrice = -5.0;
    // The package is added with -5 already set, standing for an older file's price below zero.
    const uint32_t old = Add(TABLE_PACKAGE, std::move(package))->m_nCode;
    struct stCase {
        const char* what;
        uint32_t code;  // NO_CODE: a new package
        double price;
        bool stored;
    } cases[] = {
        {"a new package at -0.01", NO_CODE, -0.01, false},
        {"a new package at 0.00", NO_CODE, 0.0, true},
        {"the old package as it was", old, -5.0, true},
        {"the old package lower", old, -10.0, false},
        {"the old package mended", old, 120.0, true},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks().messageBoxTexts.clear();
        if (!c.stored) Answer({IDOK});
        int result = 0;
        if (c.code == NO_CODE) {
            CPackageRecord added;
            added.m_sName = "Silver";
            added.m_dPrice = c.price;
            result = db_->AddTableItem(TABLE_PACKAGE, LOC_NONE, &added, 0, 0, nullptr);
        } else {
            // ChangeItem runs the lambda on a copy of the stored package and stores that copy;
            // returning true lets it go on.
            result = db_->ChangeItem(TABLE_PACKAGE, c.code, [&c](void* copy) {
                static_cast<CPackageRecord*>(copy)->m_dPrice = c.price;
                return true;
            });
        }
        // A refused add returns 2 and a refused change returns 0; both show the same message.
        EXPECT_EQ(result, c.stored ? 1 : (c.code == NO_CODE ? 2 : 0));
        if (!c.stored) {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), std::string(CMoneyRules::kNegativePrice) + "\nNothing was saved.");
        }
    }
}

// Every record dialog of the add road stores at its OK: on a full disk it stays open with what
// was typed and says why; the next OK, with room again, stores the record once.
TEST_F(MoneyTest, RecordDialogsStayOpenOnAFullDiskUntilStored)
{
    FixClock(2026, 3, 2, 10, 0);
    const CPerson* ann = AddStudent("Lee", "Ann");
    CPaymentRecord payment;
    payment.m_cType = 'R';
    payment.m_nPerson = ann->m_nCode;
    payment.m_sText = "Shoes";
    CPaymentRecord credit;
    credit.m_cType = 'c';
    credit.m_nPerson = ann->m_nCode;
    credit.m_sText = "Gift";
    const stDataToken quickEntry = MakeDataToken('c', 0.0, nullptr);
    const stDataToken event = MakeDataToken('N', MakeDate(2026, 3, 9, 18, 0), nullptr, -1);
    const stDataToken category = MakeDataToken('S', 0.0, nullptr);
    // Most dialogs are typed into directly; the person sheet's fields are on its data page, which
    // `form` returns.
    auto self = [](ui::Dialog& d) -> ui::Dialog& { return d; };
    struct stRoad {
        const char* name;
        uint8_t table;
        std::function<int()> add;
        std::function<ui::Dialog&(ui::Dialog&)> form;  // where the record is typed
        int field;
        const char* typed;
        int ok;
        std::function<std::string(const void*)> stored;  // the typed field as stored
        const char* expected;
    };
    const stRoad roads[] = {
        {"received payment", TABLE_PAYMENT,
         [&] { return db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 1, LOC_NONE, nullptr); }, self, kAmount,
         "25", kOk, [](const void* r) { return Format("%.2f", static_cast<const CPaymentRecord*>(r)->m_dAmount); },
         "25.00"},
        {"studio credit", TABLE_PAYMENT,
         [&] { return db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &credit, 1, LOC_NONE, nullptr); }, self, kAmount,
         "40", kOk, [](const void* r) { return Format("%.2f", static_cast<const CPaymentRecord*>(r)->m_dAmount); },
         "40.00"},
        {"quick customer entry", TABLE_PERSON,
         [&] { return db_->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, &quickEntry); }, self, 1023, "Quick",
         kOk, [](const void* r) { return static_cast<const CPerson*>(r)->m_sLastName; }, "Quick"},
        {"person sheet", TABLE_PERSON, [&] { return db_->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, nullptr); },
         [](ui::Dialog& d) -> ui::Dialog& { return static_cast<CPropertySheetPerson&>(d).m_PageData; }, 1023, "Sheet",
         ui::IDOK, [](const void* r) { return static_cast<const CPerson*>(r)->m_sLastName; }, "Sheet"},
        {"schedule event", TABLE_SCHEDULE,
         [&] { return db_->AddTableItem(TABLE_SCHEDULE, LOC_NONE, nullptr, 1, LOC_NONE, &event); }, self, kFor,
         "Recital", kOk, [](const void* r) { return static_cast<const CScheduleRecord*>(r)->m_sText; }, "Recital"},
        {"category", TABLE_CATEGORY,
         [&] { return db_->AddTableItem(TABLE_CATEGORY, LOC_NONE, nullptr, 1, LOC_NONE, &category); }, self, 1019,
         "Tango", ui::IDOK, [](const void* r) { return static_cast<const CCategory*>(r)->m_sName; }, "Tango"},
    };
    // The one message expected on the failed OK, naming the shown file path.
    const std::string diskFull =
        "The disk is full: the record could not be written to " + ShownPath(DbPath()) + ".\nNothing was saved.";
    for (const stRoad& road : roads) {
        SCOPED_TRACE(road.name);
        // The table's size before the road, so the failed OK can be shown to add nothing and the
        // good one to add one.
        const size_t before = db_->GetItemList(road.table)->size();
        int oks = 0;
        Script([&](ui::Dialog& d) {
            ui::Dialog& form = road.form(d);
            ui::test::SetText(form, road.field, road.typed);
            // Person records also need a first name, and the sheet also needs an e-mail, before OK
            // can go on to store.
            if (road.table == TABLE_PERSON) ui::test::SetText(form, 1024, "Ida");
            if (&form != &d) ui::test::SetText(form, 1045, "ida@example.com");  // the sheet's e-mail
            // The field's text as shown, which must still be there after the failed OK.
            const std::string shown = form.GetDlgItemText(road.field);
            Hooks().messageBoxTexts.clear();
            // The database lock's byte is written first; every write of the record after it fails.
            host::InjectFileError(host::FileError::DiskFull, -1, host::FileOp::Write, 1);
            Answer({IDOK});
            ui::test::Click(d, road.ok);
            // The injected errors are cleared at once, so the second OK writes normally.
            host::ClearInjectedFileErrors();
            ++oks;
            // ASSERT stops the script if the dialog closed, and `oks` then stays 1, which the
            // check after the road reports.
            ASSERT_FALSE(d.HasEnded());
            EXPECT_EQ(Boxes(), std::vector<std::string>{diskFull});
            EXPECT_EQ(form.GetDlgItemText(road.field), shown);
            EXPECT_EQ(db_->GetItemList(road.table)->size(), before);
            ui::test::Click(d, road.ok);
            ++oks;
            EXPECT_TRUE(d.HasEnded());
        });
        // The add returns 1 only once the second OK has stored the record.
        EXPECT_EQ(road.add(), 1);
        EXPECT_EQ(oks, 2);
        const uint32_t code = db_->m_nLastSavedCode;
        Reopen();
        // After reopening, exactly one record was added, and its field reads as typed.
        ASSERT_EQ(db_->GetItemList(road.table)->size(), before + 1);
        const void* stored = db_->GetItem(road.table, code);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(road.stored(stored), road.expected);
    }
}

// The dialogs of an entry inside a stored record (a scheduled payment, a lesson, a contact record),
// the quick sale's payment and a price-list item store at their OK too: on a full disk they stay
// open with what was typed, the record in memory as the file holds it; the next OK stores once.
TEST_F(MoneyTest, EntryDialogsStayOpenOnAFullDiskUntilStored)
{
    FixClock(2026, 3, 2, 10, 0);
    CPerson* ann = AddStudent("Lee", "Ann");
    ann->m_Interviews.push_back(std::make_unique<CInterview>());
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PERSON, ann->m_nCode, ann), 1);
    const uint32_t annCode = ann->m_nCode;
    CPriceListItem* item = AddItem("Private lesson", 50.0);
    item->m_nBasicType = AddCategory("Lessons", 'B', 'S')->m_nCode;
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PRICELIST, item->m_nCode, item), 1);
    const uint32_t lesson = item->m_nCode;
    // A lesson sold for 80.00 with 50.00 scheduled: 30.00 open.
    auto addSale = [&]() {
        // The sale starts from LessonSale, raised to 80 with the token set to 'N' and 50 due on 20
        // March: 80 - 50 = 30 open.
        auto sale = std::make_unique<CPurchaseRecord>(LessonSale(annCode, lesson, NO_CODE));
        sale->m_dPrice = 80.0;
        sale->m_Items[0]->m_dAmount = 80.0;
        sale->m_Items[0]->m_Tokens[0]->m_cState = 'N';
        auto due = std::make_unique<CSchedulePayment>();
        due->m_cKind = 'S';
        due->m_dAmount = 50.0;
        due->m_nPayer = annCode;
        due->m_dDate = MakeDate(2026, 3, 20, 0, 0);
        sale->m_Payments.push_back(std::move(due));
        const uint32_t added = Add(TABLE_PURCHASE, std::move(sale))->m_nCode;
        // Reopening makes memory match the file, so each road starts from a stored record.
        Reopen();  // as the file holds it
        return added;
    };
    auto purchase = [this](uint32_t code) { return static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code)); };
    auto amounts = [](const CPurchaseRecord& p) {
        std::string text;
        // Each payment as its kind and amount, for instance "S50.00 ", so a whole purchase reads
        // as one string.
        for (const auto& payment : p.m_Payments) text += Format("%c%.2f ", payment->m_cKind, payment->m_dAmount);
        return text;
    };
    auto entry = [&](char kind, void* record) {
        stDataToken token = MakeDataToken(kind, 0.0, record, 0, 0);
        return db_->EditScheduleEntry(&token);
    };
    // Each road writes the code of its record here, so `stored` reads the same record its `run`
    // edited.
    uint32_t code = NO_CODE;  // the road's record
    struct stRoad {
        const char* name;
        std::function<int()> run;
        std::function<void(ui::Dialog&)> type;
        std::function<std::string()> stored;  // the record as this desk holds it
        const char* before;
        const char* expected;
    };
    const stRoad roads[] = {
        {"scheduled payment from the schedule", [&] { return entry('p', purchase(code = addSale())); },
         [](ui::Dialog& d) { ui::test::SetText(d, kAmount, "35"); }, [&] { return amounts(*purchase(code)); },
         "S50.00 ", "S35.00 "},
        {"payment shown in a list or the sign-in",
         [&] {
             code = addSale();
             CSchedulePayment shown;
             // A payment shown elsewhere is edited through copies: the shown payment, a copy of
             // the purchase and a working payment. EditShownPayment stores through the callback,
             // which copies the working payment into the stored purchase's entry.
             shown.CopyFrom(*purchase(code)->m_Payments[0]);
             CPurchaseRecord copy;
             copy.CopyFrom(*purchase(code));
             CSchedulePayment payment;
             payment.CopyFrom(shown);
             stPaymentEditRequest request;
             request.payment = &payment;
             request.purchase = &copy;
             return db_->EditShownPayment(
                 code, shown, &payment, [&] { return db_->Ui().EditScheduledPayment(*db_, request) == IDOK ? 1 : 2; },
                 [&payment](CPurchaseRecord& p, size_t at) {
                     p.m_Payments[at]->CopyFrom(payment);
                     return true;
                 });
         },
         [](ui::Dialog& d) { ui::test::SetText(d, kAmount, "35"); }, [&] { return amounts(*purchase(code)); },
         "S50.00 ", "S35.00 "},
        {"open rest payment", [&] {
             code = addSale();
             // Paying the open 30 adds a second scheduled payment; 25 is typed, so "S50.00 S25.00
             // ".
             return db_->PayOpenRest(code);
         },
         [](ui::Dialog& d) { ui::test::SetText(d, kAmount, "25"); }, [&] { return amounts(*purchase(code)); },
         "S50.00 ", "S50.00 S25.00 "},
        {"lesson status", [&] { return entry('T', purchase(code = addSale())); },
         [](ui::Dialog& d) { ui::test::Click(d, 1118); },
         [&] { return std::string(1, purchase(code)->m_Items[0]->m_Tokens[0]->m_cState); }, "N", "U"},
        {"lesson status from the sign-in or a person's page",
         [&] {
             CPurchaseRecord* live = purchase(code = addSale());
             // ShowToken picks the token by item 0, token 0, and clicking 1118 changes its state
             // from 'N' to 'U'.
             return db_->EditTokenStatusOf(live, CDatabase::ShowToken(*live, 0, 0), 1);
         },
         [](ui::Dialog& d) { ui::test::Click(d, 1118); },
         [&] { return std::string(1, purchase(code)->m_Items[0]->m_Tokens[0]->m_cState); }, "N", "U"},
        {"contact record", [&] { return entry('D', db_->GetItem(TABLE_PERSON, code = annCode)); },
         [](ui::Dialog& d) { ui::test::SetText(d, 1051, "Called back"); },
         [&] {
             const auto& comments = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code))->m_Interviews[0]->m_Comments;
             return comments.empty() ? std::string() : comments[0];
         },
         "", "Called back"},
        {"birthday", [&] { return entry('B', db_->GetItem(TABLE_PERSON, code = annCode)); },
         [](ui::Dialog& d) { static_cast<CDialogGetDate&>(d).m_Date.SetValue(MakeDate(2001, 5, 4, 0, 0)); },
         [&] {
             return FormatDateTime(static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code))->m_dBirthday, "%Y-%m-%d");
         },
         "Invalid date/time", "2001-05-04"},  // no birthday yet
        {"price-list item", [&] { return db_->EditTableItem(TABLE_PRICELIST, code = lesson, nullptr); },
         [](ui::Dialog& d) { ui::test::SetText(d, 1001, "Coaching"); },
         [&] { return static_cast<const CPriceListItem*>(db_->GetItem(TABLE_PRICELIST, code))->m_sName; },
         "Private lesson", "Coaching"},
        {"quick sale's payment",
         [&] {
             const auto* item = static_cast<const CPriceListItem*>(db_->GetItem(TABLE_PRICELIST, lesson));
             return db_->SellItemNow(annCode, NO_CODE, NO_CODE, item, 1, 0.0);
         },
         [](ui::Dialog& d) { ui::test::SetText(d, kAmount, "45"); },
         [&] {
             // The sales, and what was received for them.
             std::string text = Format("%zu sales", db_->GetItemList(TABLE_PURCHASE)->size());
             for (const stIndex& at : *db_->GetItemList(TABLE_PURCHASE))
                 for (const auto& payment : static_cast<const CPurchaseRecord*>(at.pItem)->m_Payments)
                     if (payment->m_cKind == 'R') text += Format(", R%.2f", payment->m_dAmount);
             return text;
         },
         "5 sales", "6 sales, R45.00"},
    };
    const std::string diskFull =
        "The disk is full: the record could not be written to " + ShownPath(DbPath()) + ".\nNothing was saved.";
    for (const stRoad& road : roads) {
        SCOPED_TRACE(road.name);
        int oks = 0;
        std::string before;
        Script([&](ui::Dialog& d) {
            // The record is read before anything is typed, and must read the same after the failed
            // OK.
            before = road.stored();
            road.type(d);
            Hooks().messageBoxTexts.clear();
            // The database lock's byte is written first; every write of the record after it fails.
            host::InjectFileError(host::FileError::DiskFull, -1, host::FileOp::Write, 1);
            Answer({IDOK});
            ui::test::Click(d, kOk);
            host::ClearInjectedFileErrors();
            ++oks;
            ASSERT_FALSE(d.HasEnded());
            EXPECT_EQ(Boxes(), std::vector<std::string>{diskFull});
            // The failed OK leaves memory as the file holds it, not only the file.
            EXPECT_EQ(road.stored(), before) << "nothing is stored or changed in memory";
            ui::test::Click(d, kOk);
            ++oks;
            EXPECT_TRUE(d.HasEnded());
        });
        Hooks().messageBoxTexts.clear();
        // On a failure the messages shown are printed, to tell which dialog refused.
        EXPECT_EQ(road.run(), 1) << ::testing::PrintToString(Boxes());
        EXPECT_EQ(oks, 2);
        // `before` proves each road started from its expected record.
        EXPECT_EQ(before, road.before);
        const std::string afterOk = road.stored();
        Reopen();
        // After reopening, the file reads as memory did right after the good OK.
        EXPECT_EQ(road.stored(), afterOk) << "as stored";
        EXPECT_EQ(afterOk, road.expected);
    }
}

// The class dialog stores at its OK, after the question about the students booked on the dates
// it changes: Yes or No is an answer and the dialog closes with the class stored (the lesson moved
// or kept); Cancel stores nothing and the dialog stays open with the dates as changed.
TEST_F(MoneyTest, ClassDialogClosesOnAnAnswerAboutBookedStudentsAndStaysOpenOnCancel)
{
    const DATE first = MakeDate(2026, 3, 2, 16, 0);
    const DATE second = MakeDate(2026, 3, 9, 16, 0);
    const DATE moved = MakeDate(2026, 3, 11, 17, 0);
    CPriceListItem* salsa = AddItem("Salsa", 20.0, 's');
    salsa->m_nNumber = 2;
    salsa->m_nBasicType = AddCategory("Classes", 'B', 'S')->m_nCode;
    salsa->m_Dates = {first, second};
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PRICELIST, salsa->m_nCode, salsa), 1);
    const uint32_t code = salsa->m_nCode;
    const uint32_t ann = AddStudent("Lee", "Ann")->m_nCode;
    struct stCase {
        int answer;
        bool ended;
        // Traced: No keeps the booked lesson on the second date but moves the class; Cancel stores
        // nothing and keeps both; Yes moves both to 11 March at 17:00.
        DATE classDate;   // the class's second date as stored
        DATE lessonDate;  // the booked lesson's as stored
    } cases[] = {
        {IDNO, true, moved, second},
        {IDCANCEL, false, second, second},
        {IDYES, true, moved, moved},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.answer);
        auto sale = std::make_unique<CPurchaseRecord>(LessonSale(ann, code, NO_CODE));
        CScheduleToken& booked = *sale->m_Items[0]->m_Tokens[0];
        // The booked lesson is tied to the class by its kind 's' and the class's code, on the date
        // that is about to change.
        booked.m_cKind = 's';
        booked.m_cState = 'S';
        booked.m_nActivity = code;
        booked.m_dDate = second;
        const uint32_t purchase = Add(TABLE_PURCHASE, std::move(sale))->m_nCode;
        // The reopen stores the new sale so the class dialog sees the booking.
        Reopen();
        Script([&](ui::Dialog& d) {
            // The second date is changed directly on the item the dialog edits, before OK asks
            // about booked students.
            static_cast<CDialogPricelistStudioItem&>(d).m_pItem->m_Dates[1] = moved;
            Hooks().messageBoxTexts.clear();
            Answer({c.answer});
            ui::test::Click(d, kOk);
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes()[0].rfind("Students are booked on class dates that changed:", 0), 0u);
            EXPECT_EQ(d.HasEnded(), c.ended);
            // After Cancel the dialog is still open and must be closed here, so EditTableItem
            // returns 2 instead of 1.
            if (!d.HasEnded()) ui::test::Click(d, ui::IDCANCEL);
        });
        EXPECT_EQ(db_->EditTableItem(TABLE_PRICELIST, code, nullptr), c.ended ? 1 : 2);
        Reopen();
        const auto* stored = static_cast<const CPriceListItem*>(db_->GetItem(TABLE_PRICELIST, code));
        ASSERT_EQ(stored->m_Dates.size(), 2u);
        EXPECT_EQ(stored->m_Dates[1], c.classDate);
        const auto* lessons = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase));
        EXPECT_EQ(lessons->m_Items[0]->m_Tokens[0]->m_dDate, c.lessonDate);
        // The next case starts from the class as it was.
        auto* back = static_cast<CPriceListItem*>(db_->GetItem(TABLE_PRICELIST, code));
        back->m_Dates = {first, second};
        ASSERT_EQ(db_->SaveModifiedItem(TABLE_PRICELIST, code, back), 1);
    }
}

}  // namespace
