// Selling, converting and purging beside a second running copy (tests/driver) on 127.0.0.2; this
// test's copy, on 127.0.0.1, is the server computer and the lock manager. The other desk changes
// the purchase or the price list while this desk has not read its change yet, or holds a record
// this desk's work needs: the work uses what the file holds, or stops and says so, and the file
// afterwards holds what each desk was told.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "database/TeacherActivityData.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogGetPurgeDates.h"
#include "dialogs/DialogShoppingCart.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/PropertySheetPurchase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "tests/support/BesideCopyTest.h"

namespace {

using Words = std::vector<std::string>;
constexpr int kPriceList = 1373;
constexpr int kSelect = 1375;
constexpr int kReceipt = 1371;
constexpr int kOk = 1000;

class SaleCopiesTest : public BesideCopyTest {
protected:
    SaleCopiesTest() : BesideCopyTest("V") {}

    // Sold on 10 February 2026: a student's three private lessons with one payment due; shoes,
    // a belt and a bag in the price list.
    void MakeFixture(CDatabase& db) override
    {
        FixClock(2026, 2, 10, 12, 0);
        student_ = AddStudent(db);
        for (uint32_t& buyer : buyers_) buyer = AddStudent(db);
        purchase_ = AddLessons(db, student_, "Private lessons", 1);
        AddGoods(db, "Shoes", 40.0);
        AddGoods(db, "Belt", 5.0);
        AddGoods(db, "Bag", 20.0);
    }
    static uint32_t AddGoods(CDatabase& db, const std::string& name, double price)
    {
        CPriceListItem item;
        item.m_sName = name;
        item.m_dPrice = price;
        EXPECT_EQ(db.AddTableItem(TABLE_PRICELIST, LOC_NONE, &item, 0, 0, nullptr), 1);
        return item.m_nCode;
    }
    const CPurchaseRecord* Purchase(uint32_t code) const
    {
        return static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
    }
    // The price-list code of the goods of that name.
    uint32_t Goods(const std::string& name) const
    {
        for (const stIndex& e : *db_->GetItemList(TABLE_PRICELIST))
            if (static_cast<const CPriceListItem*>(e.pItem)->m_sName == name) return e.nCode;
        ADD_FAILURE() << "no " << name;
        return NO_CODE;
    }
    // The cart with the goods named for the student; `beforeOk` runs with the cart open.
    void Sell(const Words& goods, const std::function<void(ui::Dialog&)>& beforeOk)
    {
        Script([=, this](ui::Dialog& d) {
            for (const std::string& name : goods) {
                ui::ListBox* list = d.List(kPriceList);
                for (int i = 0; i < list->GetCount(); ++i)
                    if (list->GetText(i).rfind(name, 0) == 0) ui::test::SelectItem(d, kPriceList, i);
                ui::test::Click(d, kSelect);
            }
            static_cast<CDialogShoppingCart&>(d).m_nPerson = student_;
            beforeOk(d);
            if (!d.HasEnded()) ui::test::Click(d, kOk);
        });
    }

    // This copy's messages run until `taken` holds (a notice taken in), for at most 30 s.
    static bool PumpUntil(const std::function<bool()>& taken)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!taken() && std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return taken();
    }

    uint32_t student_ = 0;
    uint32_t buyers_[3] = {};  // students of their own for the sale's cases
    uint32_t purchase_ = 0;
};

// The other desk uses a lesson; this desk, not having read it yet (a window holds its refresh),
// converts on 4 March: the new contract has the used lesson, and the old one is closed on 4 March
// by this desk's user, which is the week the activity breakdown counts it in.
TEST_F(SaleCopiesTest, ConvertCopiesThePurchaseAsTheFileHoldsItAndClosesItToday)
{
    db_->DisableRefreshOn("SaleCopiesTest");
    ASSERT_EQ(Land("usetoken " + std::to_string(purchase_) + " 0 0"), Words{"1"});
    ASSERT_EQ(Purchase(purchase_)->m_Items[0]->CountTokens('U'), 0u) << "read before the convert";
    FixClock(2026, 3, 4, 11, 0);
    // The new contract opens in the purchase sheet as a copy of the file's purchase.
    Script([](ui::Dialog& d) {
        auto& sheet = static_cast<CPropertySheetPurchase&>(d);
        EXPECT_EQ(sheet.m_PageEdit.m_pPurchase->m_Items[0]->CountTokens('U'), 1u);
        ui::test::SetText(sheet.m_PageEdit, 1077, "Converted lessons");
        ui::test::Click(d, ui::IDOK);
    });
    dqtest::QueueAnswers({ui::IDOK});  // the lessons are free, the payment due is 50.00
    EXPECT_EQ(db_->ConvertPurchase(purchase_), 1);
    db_->DisableRefreshOff("SaleCopiesTest");
    EXPECT_EQ(Hooks().messageBoxTexts,
              Words{"Warning: total of payments (50.00) does not equal amount of purchase (0.00)."});

    const CPurchaseRecord* old = Purchase(purchase_);
    ASSERT_NE(old, nullptr);
    ASSERT_GE(old->m_nStatus, 0);
    const uint32_t converted = static_cast<uint32_t>(old->m_nStatus);
    EXPECT_DOUBLE_EQ(old->m_dStamp2Date, MakeDate(2026, 3, 4, 11, 0));
    EXPECT_EQ(old->m_cStamp2User, GetStampUserCode());
    ASSERT_NE(Purchase(converted), nullptr);
    EXPECT_EQ(Purchase(converted)->m_sDescription, "Converted lessons");
    EXPECT_EQ(Purchase(converted)->m_Items[0]->CountTokens('U'), 1u);
    // The file, as the other desk reads it.
    EXPECT_EQ(RunUntil("status " + std::to_string(purchase_), Words{std::to_string(converted)}),
              Words{std::to_string(converted)});
    EXPECT_EQ(RunUntil("filetokens " + std::to_string(converted), Words{"UNN"}), Words{"UNN"});

    // The two unused lessons of the closed contract count in the week it closed, not when sold.
    const uint32_t type = old->m_Items[0]->m_nType;
    const auto cancelled = [&](DATE from, DATE to) {
        std::vector<stActivityCount> list(1);
        list[0].nCode = type;
        db_->SumItemActivity(from, to, list);
        return list[0].nCancelled;
    };
    EXPECT_EQ(cancelled(MakeDate(2026, 3, 2, 0, 0), MakeDate(2026, 3, 9, 0, 0)), 2u);
    EXPECT_EQ(cancelled(MakeDate(2026, 2, 9, 0, 0), MakeDate(2026, 2, 16, 0, 0)), 0u);
}

// The other desk deletes an item while the cart is open: whether or not this desk has read the
// delete before OK (a save made from the open cart, as "Add to database", reads it), the clerk
// is told and no sale is recorded.
TEST_F(SaleCopiesTest, CartItemDeletedAtTheOtherDeskStopsTheSale)
{
    const struct {
        const char* gone;
        bool readBeforeOk;
    } cases[] = {{"Belt", true}, {"Bag", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gone);
        Sell({"Shoes", c.gone}, [&](ui::Dialog&) {
            ASSERT_EQ(Run("answer 6 6"), Words{});
            ASSERT_EQ(Land("delete " + std::to_string(TABLE_PRICELIST) + " " + std::to_string(Goods(c.gone))),
                      Words{"1"});
            if (!c.readBeforeOk) return;
            // A change under the database lock reads it (here one that stores nothing).
            db_->ChangeItem(TABLE_PERSON, student_, [](void*) { return false; });
        });
        Hooks().messageBoxTexts.clear();
        dqtest::QueueAnswers({ui::IDOK});
        EXPECT_EQ(db_->CheckoutShoppingCart(), 2);
        EXPECT_EQ(Hooks().messageBoxTexts, Words{std::string(c.gone) + " was deleted by another user. Nothing was recorded."});
        EXPECT_EQ(Run("count " + std::to_string(TABLE_PURCHASE)), Words{"1"});
    }
}

// The other desk deletes the cart's student while the cart is open: the sale under the lock finds
// no such person, stores nothing and says so.
TEST_F(SaleCopiesTest, CartForAStudentTheOtherDeskDeletedStoresNothing)
{
    Words purchases;
    Sell({"Shoes"}, [&](ui::Dialog&) {
        ASSERT_EQ(Run("answer 6 6"), Words{});  // the delete's questions
        ASSERT_EQ(Land("delete " + std::to_string(TABLE_PERSON) + " " + std::to_string(student_)), Words{"1"});
        purchases = Run("count " + std::to_string(TABLE_PURCHASE));
    });
    Hooks().messageBoxTexts.clear();
    dqtest::QueueAnswers({ui::IDOK});
    EXPECT_EQ(db_->CheckoutShoppingCart(), 2);
    EXPECT_EQ(Hooks().messageBoxTexts, Words{CDatabase::kPersonDeletedElsewhere});
    EXPECT_EQ(db_->GetItem(TABLE_PERSON, student_), nullptr);
    EXPECT_EQ(Run("count " + std::to_string(TABLE_PURCHASE)), purchases);
}

// The other desk raises the price of the shoes from 40.00 to 45.00 while the cart shows 40.00:
// the sale is stored at the price the cart showed and charged, purchase and payment alike, with
// nothing left open; the price list keeps the new price for the next sale.
TEST_F(SaleCopiesTest, CartSellsAtThePriceItShowedWhenAnotherDeskChangesIt)
{
    const uint32_t shoes = Goods("Shoes");
    for (const bool readBeforeOk : {true, false}) {
        SCOPED_TRACE(readBeforeOk ? "read before OK" : "read by the sale");
        Sell({"Shoes", "Belt"}, [&](ui::Dialog&) {
            ASSERT_EQ(Land("setprice " + std::to_string(shoes) + (readBeforeOk ? " 45" : " 46")), Words{"1"});
            if (readBeforeOk) db_->ChangeItem(TABLE_PERSON, student_, [](void*) { return false; });
        });
        ASSERT_EQ(db_->CheckoutShoppingCart(), 1);
        const CPurchaseRecord* sale = static_cast<const CPurchaseRecord*>(
            db_->GetItem(TABLE_PURCHASE, db_->m_nLastSavedCode));
        ASSERT_NE(sale, nullptr);
        struct {
            double total, paid, open, shoes;
        } const expected{45.0, 45.0, 0.0, 40.0};  // shoes 40.00 + belt 5.00, as the cart showed
        ASSERT_EQ(sale->m_Items.size(), 2u);
        EXPECT_DOUBLE_EQ(sale->m_Items[0]->m_dAmount, expected.shoes);
        EXPECT_DOUBLE_EQ(sale->GetTotal(0), expected.total);
        EXPECT_DOUBLE_EQ(sale->GetReceived(), expected.paid);
        EXPECT_DOUBLE_EQ(sale->GetBalance(), expected.open);
        // Reset for the next case: the price the cart will show again.
        ASSERT_EQ(Land("setprice " + std::to_string(shoes) + " 40"), Words{"1"});
        db_->ChangeItem(TABLE_PERSON, student_, [](void*) { return false; });
    }
    EXPECT_EQ(Run("count " + std::to_string(TABLE_PURCHASE)), Words{"3"});
}

// A pay-as-you-go sale follows the cart's rule: the other desk raises the price of the shoes
// while the payment dialog shows 40.00 (this desk reads it before OK, or only at the sale), and
// the sale is stored at the 40.00 shown, purchase and payment alike; shoes or a student the other
// desk deleted meanwhile are not sold to, and the clerk is told.
TEST_F(SaleCopiesTest, SaleNowSellsAtThePriceItShowedAndNotWhatTheOtherDeskDeleted)
{
    const uint32_t shoes = Goods("Shoes");
    const uint32_t belt = Goods("Belt");
    const struct {
        const char* name;
        std::string change;  // the other desk's work while the payment dialog is open
        bool readBeforeOk;
        int result;
        double total;  // the stored sale's total and what it received; 0: nothing stored
        std::string told = "";
        int buyer = -1;  // the sale's student: one of buyers_, else student_
        bool beforeOpen = false;  // the change is landed and read before the sale starts
    } cases[] = {
        {"price raised, read before OK", "setprice " + std::to_string(shoes) + " 45", true, 1, 40.0},
        {"price raised, read by the sale", "setprice " + std::to_string(shoes) + " 46", false, 1, 40.0},
        {"student deleted before the sale", "delete " + std::to_string(TABLE_PERSON) + " " + std::to_string(buyers_[0]),
         true, 2, 0.0, CDatabase::kPersonDeletedElsewhere, 0, true},
        {"student deleted, read by the sale", "delete " + std::to_string(TABLE_PERSON) + " " + std::to_string(buyers_[1]),
         false, 2, 0.0, CDatabase::kPersonDeletedElsewhere, 1},
        {"student deleted, read before OK", "delete " + std::to_string(TABLE_PERSON) + " " + std::to_string(student_),
         true, 2, 0.0, CDatabase::kPersonDeletedElsewhere},
        {"item deleted", "delete " + std::to_string(TABLE_PRICELIST) + " " + std::to_string(shoes), false, 2, 0.0,
         "Shoes was deleted by another user. Nothing was recorded.", 2},
    };
    int purchases = 1;
    int day = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixClock(2026, 2, ++day, 12, 0);  // a day each, so that no sale is a repeat of the last
        auto change = [&] {
            // The delete's questions (a student with no purchase is asked one).
            const bool freshStudent = c.buyer >= 0 && c.change.rfind("delete " + std::to_string(TABLE_PERSON) + " ", 0) == 0;
            if (c.result != 1) {
                ASSERT_EQ(Run(freshStudent ? "answer 6" : "answer 6 6"), Words{});
            }
            ASSERT_EQ(Land(c.change), Words{"1"});
            // A change under the database lock reads it (here one that stores nothing).
            if (c.readBeforeOk) db_->ChangeItem(TABLE_PRICELIST, belt, [](void*) { return false; });
        };
        if (c.beforeOpen) change();
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1136), "40");
            if (!c.beforeOpen) change();
            ui::test::Click(d, kOk);
            if (c.result == 1) return;
            // Refused: the payment dialog stays open with what was typed until the clerk gives up.
            EXPECT_FALSE(d.HasEnded());
            ui::test::Click(d, ui::IDCANCEL);
        });
        Hooks().messageBoxTexts.clear();
        if (c.result != 1) dqtest::QueueAnswers({ui::IDOK});
        EXPECT_EQ(db_->SellItemNow(shoes, c.buyer < 0 ? student_ : buyers_[c.buyer], 0.0), c.result);
        if (c.result == 1) {
            ++purchases;
            EXPECT_TRUE(Hooks().messageBoxTexts.empty());
            const CPurchaseRecord* sale = Purchase(db_->m_nLastSavedCode);
            ASSERT_NE(sale, nullptr);
            ASSERT_EQ(sale->m_Items.size(), 1u);
            EXPECT_DOUBLE_EQ(sale->m_Items[0]->m_dAmount, c.total);
            EXPECT_DOUBLE_EQ(sale->GetTotal(0), c.total);
            EXPECT_DOUBLE_EQ(sale->GetReceived(), c.total);
            EXPECT_DOUBLE_EQ(sale->GetBalance(), 0.0);
        } else {
            EXPECT_EQ(Hooks().messageBoxTexts, Words{c.told});
        }
        // This desk's list holds its own sale at once; the other desk's, once it has read the
        // sale's notice.
        const Words count{std::to_string(purchases)};
        EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), static_cast<size_t>(purchases));
        EXPECT_EQ(RunUntil("count " + std::to_string(TABLE_PURCHASE), count), count);
        if (c.result == 1) {
            ASSERT_EQ(Land("setprice " + std::to_string(shoes) + " 40"), Words{"1"});
            db_->ChangeItem(TABLE_PERSON, student_, [](void*) { return false; });
        }
    }
}

// Both desks refund one payment of 30.00: this desk's refund dialog offers the 30.00 left, the
// other desk refunds 25.00 meanwhile. Read while the dialog is open, the notice makes its OK
// refuse; not read yet (another window holds the refresh), the save under the lock at its OK
// finds 5.00 left. Either way nothing is stored and the dialog stays open.
TEST_F(SaleCopiesTest, ARefundBeyondWhatTheOtherDeskLeftIsRefused)
{
    const struct {
        bool read;
        Words told;
    } cases[] = {
        {true, {"Refund greater than amount paid."}},
        {false, {"Refund greater than amount paid.\nNothing was saved."}},
    };
    int records = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read ? "notice read" : "notice not read");
        CPaymentRecord paid;
        paid.m_cType = 'R';
        paid.m_cReceived = 'R';
        paid.m_nPerson = student_;
        paid.m_dAmount = 30.0;
        paid.m_sText = "Shoe polish";
        paid.m_dDate = GetNow();
        ASSERT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &paid, 0, 0, nullptr), 1);
        const uint32_t code = paid.m_nCode;
        records += 2;
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1136), "30");
            if (!c.read) db_->DisableRefreshOn("SaleCopiesTest");
            const Words added = Land("addrefund " + std::to_string(student_) + " " + std::to_string(code) + " 25");
            ASSERT_FALSE(added.empty());
            EXPECT_EQ(added[0], "1");
            dqtest::QueueAnswers({ui::IDOK});
            ui::test::Click(d, kOk);
            // Refused by the dialog or by the store at its OK: open either way.
            EXPECT_FALSE(d.HasEnded());
            ui::test::Click(d, ui::IDCANCEL);
        });
        Hooks().messageBoxTexts.clear();
        const stDataToken request = MakeDataToken('q', 0.0, db_->GetItem(TABLE_PAYMENT, code),
                                                  static_cast<int32_t>(student_), -1);
        EXPECT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, nullptr, 1, 0, &request), 2);
        if (!c.read) db_->DisableRefreshOff("SaleCopiesTest");
        EXPECT_EQ(Hooks().messageBoxTexts, c.told);
        EXPECT_DOUBLE_EQ(db_->GetRefundableAmount(code, NO_CODE), 5.0);
        EXPECT_EQ(Run("count " + std::to_string(TABLE_PAYMENT)), Words{std::to_string(records)});
    }
}

// The cart's receipt number is taken from the counter by the sale's store, under the database
// lock: the other desk's open settings (holding the Parameters record) do not stop the cart's
// OK, which writes nothing, and no other desk can issue the number again.
TEST_F(SaleCopiesTest, CartReceiptNumberIsTakenOnlyWithItsSave)
{
    const Words held = Run("lockrecord 2 1");
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], "4294967295") << other_->Transcript();
    std::string offered;
    Sell({"Shoes", "Belt"}, [&](ui::Dialog& d) {
        offered = d.GetDlgItemText(kReceipt);
        ui::test::Click(d, kOk);
        EXPECT_EQ(Run("lastreceipt"), Words{std::to_string(std::stoul(offered) - 1)}) << "taken before the sale";
        EXPECT_EQ(Run("unlockrecord " + held[0]), Words{"1"});
    });
    ASSERT_EQ(db_->CheckoutShoppingCart(), 1);
    EXPECT_EQ(Hooks().messageBoxTexts, Words{});
    const CPurchaseRecord* sale = nullptr;
    for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE))
        if (e.nCode != purchase_) sale = static_cast<const CPurchaseRecord*>(e.pItem);
    ASSERT_NE(sale, nullptr);
    ASSERT_EQ(sale->m_Payments.size(), 1u);
    EXPECT_EQ(std::to_string(sale->m_Payments[0]->m_nReference), offered);
    EXPECT_DOUBLE_EQ(sale->m_Payments[0]->m_dAmount, 45.0);
    EXPECT_EQ(Run("refresh"), Words{"1"});
    EXPECT_EQ(Run("lastreceipt"), Words{offered});
}

// The receipt number a payment dialog offers is the number stored, and no desk issues it again.
// The other desk takes the number offered while the dialog is open: on its notice the dialog
// offers the next free one, unless the clerk typed a number, which stays; a notice not read yet
// (another window holds the refresh) makes OK show the next free number, say so and stay open, and
// the next OK stores the number then shown.
TEST_F(SaleCopiesTest, ReceiptNumberTakenAtTheOtherDeskIsShownBeforeItIsStored)
{
    const struct {
        const char* name;
        bool read;
        int typed;   // above the number offered, or 0: not typed over
        int stored;  // above the number offered
        bool told;
    } cases[] = {
        {"offer taken in", true, 0, 1, false},
        {"number typed", true, 5, 5, false},
        {"notice not read", false, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSchedulePayment payment;
        payment.m_cKind = 'S';
        payment.m_dAmount = 150.0;
        payment.m_sDescription = "Lessons";
        CPurchaseRecord purchase;
        CDialogEditScheduledPayment dialog(db_.get());
        dialog.m_pPayment = &payment;
        dialog.m_pPurchase = &purchase;
        const uint32_t offered = db_->GetLastReceiptNumber() + 1;
        const std::string shown = std::to_string(offered + static_cast<uint32_t>(c.typed));
        Words taken;
        Hooks().messageBoxTexts.clear();
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(kReceipt), std::to_string(offered));
            if (c.typed != 0) ui::test::SetText(d, kReceipt, shown);
            if (!c.read) db_->DisableRefreshOn("SaleCopiesTest");
            taken = Land("receipts 1");
            if (c.read) {
                EXPECT_TRUE(PumpUntil([&] { return db_->GetLastReceiptNumber() == offered; }));
            }
            EXPECT_EQ(d.GetDlgItemText(kReceipt), c.read && c.typed == 0 ? std::to_string(offered + 1) : shown);
            ui::test::Click(d, 1129);  // Paid
            if (c.told) dqtest::QueueAnswers({ui::IDOK});
            ui::test::Click(d, kOk);
            if (c.told) {
                EXPECT_FALSE(d.HasEnded()) << "a number other than the one shown was stored";
                EXPECT_EQ(d.GetDlgItemText(kReceipt), std::to_string(offered + 1));
                ui::test::Click(d, kOk);
            }
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
        if (!c.read) db_->DisableRefreshOff("SaleCopiesTest");
        EXPECT_EQ(taken, Words{std::to_string(offered)});
        EXPECT_EQ(Hooks().messageBoxTexts,
                  c.told ? Words{"Receipt number " + std::to_string(offered) + " was used at another desk. This "
                                 "payment takes receipt number " + std::to_string(offered + 1) + "."}
                         : Words{});
        EXPECT_EQ(payment.m_cKind, 'R');
        EXPECT_EQ(payment.m_nReference, offered + static_cast<uint32_t>(c.stored));
        // The dialog alone writes no counter: only the other desk's number is taken.
        EXPECT_EQ(Run("lastreceipt"), Words{std::to_string(offered)});
        db_->SettleReceiptOffers();  // the store road's end
        db_->ReadLastReceiptNumber();
    }
}

// A payment dialog's receipt number stays its offer while the dialog is open, whatever this desk
// stores meanwhile: the first OK is refused (the payer is unknown), the clerk adds the payer ("Add
// to database"), and the other desk takes the number shown. The next OK stores the next free
// number and says so, with the other desk's notice read or not.
TEST_F(SaleCopiesTest, ReceiptNumberOfferedOutlivesTheStoresMadeWhileItsDialogIsOpen)
{
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "notice read" : "notice not read");
        CPaymentRecord payment;
        payment.m_cType = 'R';
        payment.m_cReceived = 'R';
        payment.m_nPerson = 999999;
        payment.m_sText = "Shoes";
        payment.m_dAmount = 40.0;
        const uint32_t offered = db_->GetLastReceiptNumber() + 1;
        Hooks().messageBoxTexts.clear();
        Words taken;
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(kReceipt), std::to_string(offered));
            dqtest::QueueAnswers({ui::IDOK});
            ui::test::Click(d, kOk);
            ASSERT_FALSE(d.HasEnded()) << "stored for a payer that does not exist";
            ui::test::Click(d, 1406);  // Add to database
            if (!read) db_->DisableRefreshOn("SaleCopiesTest");
            taken = Land("receipts 1");
            if (read) {
                EXPECT_TRUE(PumpUntil([&] { return db_->GetLastReceiptNumber() == offered; }));
            }
            EXPECT_EQ(d.GetDlgItemText(kReceipt), std::to_string(offered));
            dqtest::QueueAnswers({ui::IDOK});
            ui::test::Click(d, kOk);
            EXPECT_TRUE(d.HasEnded());
        });
        Script([](ui::Dialog& d) {  // the new customer's short form
            ui::test::SetText(d, 1023, "Lee");
            ui::test::SetText(d, 1024, "Ann");
            d.HandleDialogKey(ui::VK_RETURN);
        });
        EXPECT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 1, LOC_NONE, nullptr), 1);
        if (!read) db_->DisableRefreshOff("SaleCopiesTest");
        EXPECT_EQ(taken, Words{std::to_string(offered)});
        EXPECT_EQ(payment.m_nReference, offered + 1);
        ASSERT_FALSE(Hooks().messageBoxTexts.empty());
        EXPECT_EQ(Hooks().messageBoxTexts.back(),
                  "Receipt number " + std::to_string(offered) + " was used at another desk. This payment takes "
                  "receipt number " + std::to_string(offered + 1) + ".");
        EXPECT_EQ(Run("refresh"), Words{"1"});
        EXPECT_EQ(Run("lastreceipt"), Words{std::to_string(offered + 1)});
    }
}

// Desk 1 has a student's payments open in the person sheet, a first name typed on its first page
// and the payment due of one purchase selected; desk 2 takes the payment due of the other. On the
// notice the page lists it as received, with the figures the file holds and the same row still
// selected, and the sheet's OK stores the name typed.
TEST_F(SaleCopiesTest, OpenPaymentsPageTakesInThePaymentTheOtherDeskTook)
{
    const uint32_t student = buyers_[0];
    const std::string code = std::to_string(AddLessons(*db_, student, "Ten group classes", 1, 150.0));
    AddLessons(*db_, student, "Private lessons", 1);
    ASSERT_EQ(RunUntil("payments " + code, Words{"1"}), Words{"1"});

    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<CPropertySheetPerson&>(d);
        ui::test::SetText(sheet.m_PageData, CDialogPersonData::kIdFirstName, "Zoe");
        ASSERT_TRUE(sheet.SetActivePage(4));
        CPagePaymentSchedule& page = sheet.m_PagePayments;
        ui::ListBox* list = page.List(1114);
        ASSERT_EQ(list->GetCount(), 2);
        auto line = [&](const std::string& part) {
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetText(i).find(part) != std::string::npos) return i;
            return -1;
        };
        EXPECT_NE(page.m_strTotals.find("Payments/credits made: 0.00"), std::string::npos) << page.m_strTotals;
        ASSERT_GE(line("for Private lessons"), 0);
        ui::test::SelectItem(page, 1114, line("for Private lessons"));

        EXPECT_EQ(Land("recordpayment " + code), Words{"1"});
        EXPECT_TRUE(PumpUntil([&] { return line("received") >= 0; })) << "the page still shows the payment due";
        EXPECT_EQ(list->GetCount(), 2);
        EXPECT_EQ(line("received"), line("for Ten group classes"));
        EXPECT_EQ(list->GetCurSel(), line("for Private lessons"));
        EXPECT_NE(page.m_strTotals.find("Payments/credits made: 150.00"), std::string::npos) << page.m_strTotals;
        EXPECT_NE(page.m_strTotals.find("Payment total equals purchase total"), std::string::npos) << page.m_strTotals;
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_EQ(db_->EditTableItem(TABLE_PERSON, student, nullptr), 1);
    EXPECT_EQ(Hooks().messageBoxTexts, Words{});
    EXPECT_EQ(Run("received " + code), Words{"1"});
    EXPECT_EQ(RunUntil("person " + std::to_string(student), Words{"Quill", "Zoe"}), (Words{"Quill", "Zoe"}));
}

// Desk 1 has the purchase sheet open, a description typed on its first page; desk 2 takes the
// next receipt number. Add payment then offers the number after it, and the sheet's OK stores the
// description typed.
TEST_F(SaleCopiesTest, OpenPurchaseSheetOffersTheReceiptNumberAfterTheOneTheOtherDeskTook)
{
    Words taken;
    std::string offered;
    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<CPropertySheetPurchase&>(d);
        ui::test::SetText(sheet.m_PageEdit, 1077, "Private lessons, spring");
        ASSERT_TRUE(sheet.SetActivePage(1));
        const uint32_t last = db_->GetLastReceiptNumber();
        taken = Land("receipts 1");
        ASSERT_EQ(taken, Words{std::to_string(last + 1)});
        EXPECT_TRUE(PumpUntil([&] { return db_->GetLastReceiptNumber() == last + 1; }))
            << "the counter was not read while the sheet is open";
        Script([&](ui::Dialog& payment) {
            offered = payment.GetDlgItemText(kReceipt);
            ui::test::Click(payment, ui::IDCANCEL);
        });
        ui::test::Click(sheet.m_PagePayments, 1012);
        ui::test::Click(d, ui::IDOK);
    });
    dqtest::QueueAnswers({ui::IDOK});  // the payment of 50.00 is more than the purchase
    EXPECT_EQ(db_->EditTableItem(TABLE_PURCHASE, purchase_, nullptr), 1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(offered, std::to_string(std::stoul(taken[0]) + 1));
    EXPECT_EQ(Hooks().messageBoxTexts,
              Words{"Warning: total of payments (50.00) does not equal amount of purchase (0.00)."});
    EXPECT_EQ(Purchase(purchase_)->m_sDescription, "Private lessons, spring");
}

// Moving records of a table another desk holds a record of is refused, naming the holder, the
// desk and the record; the order is left as it was.
TEST_F(SaleCopiesTest, AMoveInATableHeldElsewhereNamesTheHolder)
{
    const Words held = Run("lockrecord 6 " + std::to_string(student_));
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], "4294967295") << other_->Transcript();
    std::vector<uint32_t> before;
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) before.push_back(e.nCode);
    ASSERT_GE(before.size(), 2u);
    dqtest::QueueAnswers({ui::IDOK});
    db_->MoveItemsInTable(TABLE_PERSON, 0, 0, static_cast<uint32_t>(before.size()));
    EXPECT_EQ(Hooks().messageBoxTexts,
              Words{"Data to move locked by another user.\nIt is held by office at 127.0.0.2.\nIt is the Person "
                    "record Quill, Zelda."});
    std::vector<uint32_t> after;
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) after.push_back(e.nCode);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Run("unlockrecord " + held[0]), Words{"1"});
}

// The purge needs the person table to itself: a student the other desk holds, or the table it
// holds, refuses it before any question, and nobody is changed.
TEST_F(SaleCopiesTest, PurgeIsRefusedWhileTheOtherDeskHoldsAPersonOrTheTable)
{
    for (const std::string hold : {"lockrecord", "locktable"}) {
        SCOPED_TRACE(hold);
        const Words held = Run(hold == "lockrecord" ? "lockrecord 6 " + std::to_string(student_) : "locktable 6");
        ASSERT_EQ(held.size(), 1u);
        if (hold == "lockrecord") {
            ASSERT_NE(held[0], "4294967295") << other_->Transcript();
        } else {
            ASSERT_EQ(held[0], "1") << other_->Transcript();
        }
        Hooks().messageBoxTexts.clear();
        dqtest::QueueAnswers({ui::IDOK});
        db_->PurgePersons('P');
        // The refusal names who holds the table, at which desk, and the record held.
        const std::string record = hold == "lockrecord" ? "\nIt is the Person record Quill, Zelda." : "";
        EXPECT_EQ(Hooks().messageBoxTexts,
                  Words{"Table in use by another user.\nIt is held by office at 127.0.0.2." + record});
        EXPECT_EQ(Run(hold == "lockrecord" ? "unlockrecord " + held[0] : "unlocktable 6"), Words{"1"});
    }
    EXPECT_EQ(Run("person " + std::to_string(student_)), (Words{"Quill", "Zelda"}));

    // Free, but the other desk still has the file open: the purge wants it alone.
    Hooks().messageBoxTexts.clear();
    dqtest::QueueAnswers({ui::IDOK});
    db_->PurgePersons('A');
    EXPECT_EQ(Hooks().messageBoxTexts, 
              Words{"The database is in use by another user.\nIt is open at 127.0.0.2.\nNo person was purged."});
    other_->Stop();
    other_.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (db_->m_nOtherUsersOnLan > 0 && std::chrono::steady_clock::now() < until) {
        ui::Application::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(db_->m_nOtherUsersOnLan, 0u) << "the other desk's log-off did not arrive";

    // Alone: the student, entered in February, goes with a cut-off in March.
    FixClock(2026, 4, 1, 9, 0);
    Hooks().messageBoxTexts.clear();
    dqtest::QueueAnswers({ui::IDNO});
    Script([](ui::Dialog& d) {
        auto& prompt = static_cast<CDialogGetPurgeDates&>(d);
        prompt.m_NoActivities.SetValue(MakeDate(2026, 3, 1, 0, 0));
        prompt.m_WithActivities.SetValue(MakeDate(2026, 3, 1, 0, 0));
        ui::test::Click(d, 1000);
    });
    db_->PurgePersons('A');
    EXPECT_EQ(Hooks().messageBoxTexts, Words{"Would you like to do a backup first?"});
    EXPECT_EQ(static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, student_))->m_cStatus, 0);
}

}  // namespace
