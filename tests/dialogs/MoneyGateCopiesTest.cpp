// The money a purchase's entries carry, changed from the payment and schedule views beside a
// second running copy (tests/driver): a credit or discount entry is edited nowhere, deleting a
// credit entry gives the credit back as the purchase sheet does, and a refund is bounded by what
// the file holds as received when it is stored.

#include "widgets/CommandGuards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/FrameWindow.h"
#include "records/MoneyRules.h"
#include "records/PurchaseMoney.h"
#include "tests/support/BesideCopyTest.h"
#include "tests/views/ListViewFrame.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/ScheduleView.h"

namespace {

class MoneyGateCopiesTest : public BesideCopyTest {
protected:
    MoneyGateCopiesTest() : BesideCopyTest("G") {}

    // The list views' commands run only with a database open and the user's level.
    void SetUp() override
    {
        BesideCopyTest::SetUp();
        DatabaseOpen = 1;
        UserAccessLevel = 9;
    }
    void TearDown() override
    {
        DatabaseOpen = 0;
        UserAccessLevel = 0;
        BesideCopyTest::TearDown();
    }

    // A contract of 500.00 with a 10 % discount (50.00) and 20.00 applied from a credit that
    // keeps 50.00, so 430.00 is due; a received payment of 100.00 outside any contract; the
    // receipt counter at 41.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        credit_ = AddGift(db, student_);
        ASSERT_NE(credit_, NO_CODE);
        CPurchaseRecord purchase;
        purchase.m_nPerson = student_;
        purchase.m_sDescription = "Lessons";
        purchase.m_cPricing = 'P';
        purchase.m_dPrice = 500.0;
        auto entry = [&purchase](char kind, double amount, uint32_t reference, const char* text) {
            auto p = std::make_unique<CSchedulePayment>();
            p->m_cKind = kind;
            p->m_dAmount = amount;
            p->m_nReference = reference;
            p->m_sDescription = text;
            purchase.m_Payments.push_back(std::move(p));
        };
        entry('U', 430.0, NO_CODE, "Lessons");
        entry('c', 20.0, credit_, "Gift");
        entry('d', 10.0, 0, "Ten percent");
        ASSERT_EQ(db.AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
        purchase_ = purchase.m_nCode;
        CPaymentRecord paid;
        paid.m_cType = 'R';
        paid.m_cReceived = 'R';
        paid.m_nPerson = student_;
        paid.m_dAmount = 100.0;
        paid.m_sText = "Shoes";
        paid.m_dDate = GetNow();
        ASSERT_EQ(db.AddTableItem(TABLE_PAYMENT, LOC_NONE, &paid, 0, 0, nullptr), 1);
        paid_ = paid.m_nCode;
        bool confirmed = false;
        db.ConfirmReceiptNumber(41, 0, &confirmed);
        ASSERT_TRUE(confirmed);
    }

    // A credit "Gift" of 50.00 of `person`: its code.
    static uint32_t AddGift(CDatabase& db, uint32_t person)
    {
        CPaymentRecord credit;
        credit.m_cType = 'c';
        credit.m_nPerson = person;
        credit.m_dAmount = 50.0;
        credit.m_sText = "Gift";
        return db.AddTableItem(TABLE_PAYMENT, LOC_NONE, &credit, 0, 0, nullptr) == 1 ? credit.m_nCode : NO_CODE;
    }
    const CPurchaseRecord* Purchase() const
    {
        return static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
    }
    // The purchase's entries as "kind amount".
    Words Entries()
    {
        RefreshNow();
        Words entries;
        for (const auto& p : Purchase()->m_Payments) entries.push_back(Format("%c %.2f", p->m_cKind, p->m_dAmount));
        return entries;
    }
    // What the studio still owes as credits: the credit records and the credit entries.
    long long CreditCents()
    {
        RefreshNow();
        long long cents = 0;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
            if (p->m_cType == 'c') cents += CPurchaseMoney::ToCents(p->m_dAmount);
        }
        for (const auto& p : Purchase()->m_Payments)
            if (p->m_cKind == 'c') cents += CPurchaseMoney::ToCents(p->m_dAmount);
        return cents;
    }

    // Shows a list view in a frame of its own and highlights the first line `wanted` accepts.
    template <class View>
    void ShowAndHighlight(View& view, const std::function<bool(const stDataToken&)>& wanted)
    {
        ASSERT_NO_FATAL_FAILURE(dqtest::ShowListView(frame_, view, db_.get()));
        dqtest::HighlightFirstEntry(view, wanted);
    }
    // A line of the purchase's entry of `kind`.
    static std::function<bool(const stDataToken&)> EntryOf(char kind)
    {
        return [kind](const stDataToken& e) {
            if (e.type != 'p' || e.record == nullptr || e.index1 < 0) return false;
            const auto& p = *static_cast<const CPurchaseRecord*>(e.record);
            return static_cast<size_t>(e.index1) < p.m_Payments.size() && p.m_Payments[static_cast<size_t>(e.index1)]->m_cKind == kind;
        };
    }

    // The other desk's record lock gone back to this desk's lock manager (in its own time).
    void WaitForLockGone(uint8_t table, uint32_t code)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (db_->TestRecordLockByKey(table, code, 2) != 0 && std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(db_->TestRecordLockByKey(table, code, 2), 0) << "the other desk still holds the record";
    }

    uint32_t student_ = 0;
    uint32_t credit_ = 0;
    uint32_t purchase_ = 0;
    uint32_t paid_ = 0;
    static const std::vector<std::string>& Boxes() { return Hooks().messageBoxTexts; }

    std::unique_ptr<ui::FrameWindow> frame_;
};

// Edit on a credit or discount entry, from either view, is refused as the sheet refuses it: no
// dialog opens, nothing changes, and the receipt counter stays where it was at both desks.
TEST_F(MoneyGateCopiesTest, CreditAndDiscountEntriesAreEditedFromNoView)
{
    const Words before = {"U 430.00", "c 20.00", "d 10.00"};
    struct stCase {
        const char* road;
        bool scheduleView;
        char kind;
    } cases[] = {
        {"payment view, credit", false, 'c'},
        {"payment view, discount", false, 'd'},
        {"schedule view, credit", true, 'c'},
        {"schedule view, discount", true, 'd'},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.road);
        Hooks().messageBoxTexts.clear();
        // Were a dialog to open: OK unchanged.
        Script([](ui::Dialog& d) { ui::test::Click(d, 1000); });
        dqtest::QueueAnswers({ui::IDOK});
        if (c.scheduleView) {
            CScheduleView view;
            ShowAndHighlight(view, EntryOf(c.kind));
            view.OnCommand(CScrollBase::kCmdEditLine, 0);
            view.DestroyWindow();
        } else {
            CPaymentView view;
            ShowAndHighlight(view, EntryOf(c.kind));
            view.OnCommand(CScrollBase::kCmdEditLine, 0);
            view.DestroyWindow();
        }
        Hooks().dialogScripts.clear();
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), CMoneyRules::kEntryNotEditable);
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(db_->GetLastReceiptNumber(), 41u);
        EXPECT_EQ(Run("lastreceipt"), Words{"41"});
    }

    // The store itself refuses a changed entry, whichever road sends it.
    struct stChange {
        const char* what;
        char kind;
        std::function<void(CSchedulePayment&)> change;
    } changes[] = {
        {"the credit raised to 300.00", 'c', [](CSchedulePayment& p) { p.m_dAmount = 300.0; }},
        {"the discount marked paid", 'd', [](CSchedulePayment& p) { p.m_cKind = 'R'; }},
    };
    for (const stChange& c : changes) {
        SCOPED_TRACE(c.what);
        Hooks().messageBoxTexts.clear();
        dqtest::QueueAnswers({ui::IDOK});
        CSchedulePayment shown;
        for (const auto& p : Purchase()->m_Payments)
            if (p->m_cKind == c.kind) shown.CopyFrom(*p);
        EXPECT_EQ(db_->ChangeShownPayment(purchase_, shown, [&c](CPurchaseRecord& p, size_t at) {
            c.change(*p.m_Payments[at]);
            return true;
        }), 0);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), Format("%s\nNothing was saved.", CMoneyRules::kEntryNotEditable));
        EXPECT_EQ(Entries(), before);
    }
}

// Delete on a credit entry, from either view, gives its amount back to the credit record (or, the
// record used up at the other desk meanwhile, as a new credit): the credits the studio owes stay
// 70.00, and the other desk reads the credit as this one left it.
TEST_F(MoneyGateCopiesTest, DeletingACreditEntryFromAViewGivesTheCreditBack)
{
    struct stCase {
        const char* road;
        bool scheduleView;
        bool creditGone;
    } cases[] = {
        {"payment view", false, false},
        {"schedule view", true, false},
        {"payment view, the credit record deleted at the other desk", false, true},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.road);
        // Each case on the fixture as made: the entry applied again where an earlier case took it.
        if (Purchase()->m_Payments.size() < 3) {
            ASSERT_EQ(db_->ChangeItem(TABLE_PURCHASE, purchase_, [this](void* copy) {
                auto& p = *static_cast<CPurchaseRecord*>(copy);
                auto credit = std::make_unique<CSchedulePayment>();
                credit->m_cKind = 'c';
                credit->m_dAmount = 20.0;
                credit->m_sDescription = "Gift";
                credit->m_nReference = credit_;
                p.m_Payments.insert(p.m_Payments.begin() + 1, std::move(credit));
                return true;
            }), 1);
        }
        const uint32_t credit = Purchase()->m_Payments[1]->m_nReference;
        if (credit != NO_CODE) {
            ASSERT_EQ(db_->ChangeItem(TABLE_PAYMENT, credit, [](void* copy) {
                static_cast<CPaymentRecord*>(copy)->m_dAmount = 50.0;
                return true;
            }), 1);
        }
        if (c.creditGone) {
            ASSERT_EQ(Run("answer 6"), Words{});
            ASSERT_EQ(Land(Format("delete %u %u", TABLE_PAYMENT, credit)), Words{"1"});
        }
        const long long owed = CreditCents();
        if (c.scheduleView) {
            CScheduleView view;
            ShowAndHighlight(view, EntryOf('c'));
            view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
            view.DestroyWindow();
        } else {
            CPaymentView view;
            ShowAndHighlight(view, EntryOf('c'));
            view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
            view.DestroyWindow();
        }
        EXPECT_EQ(Entries(), (Words{"U 430.00", "d 10.00"}));
        EXPECT_EQ(CreditCents(), owed);
        if (!c.creditGone) {
            EXPECT_EQ(RunUntil(Format("credit %u", credit), Words{"70.00"}), Words{"70.00"});
            continue;
        }
        // The amount comes back as a new credit of the payer.
        const CPaymentRecord* renewed = nullptr;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
            if (p->m_cType == 'c') renewed = p;
        }
        ASSERT_NE(renewed, nullptr);
        EXPECT_EQ(renewed->m_nPerson, student_);
        EXPECT_DOUBLE_EQ(renewed->m_dAmount, 20.0);
    }
}

// A whole purchase that goes takes no credit with it: deleted from the purchase view or with its
// person, the 20.00 of its credit entry goes back to the credit record (50.00 becomes 70.00), or
// as a new credit of the payer when the other desk deleted the record; not to a person who goes
// too. A credit the other desk holds stops the delete with nothing lost.
TEST_F(MoneyGateCopiesTest, DeletingAPurchaseGivesItsCreditsBack)
{
    enum { kView, kPerson };
    struct stCase {
        const char* road;
        int by;
        bool billParent;   // the purchase billed to (and its credit from) another person
        bool creditGone;   // the other desk deleted the credit record first
        bool creditHeld;   // the other desk holds the credit in a sale of its own
        bool keepPayments; // the person delete: the clerk keeps the person's payments
        bool deleted;
        const char* credits;  // the payer's credit records afterwards
    } cases[] = {
        {"purchase view", kView, false, false, false, false, true, "70.00"},
        {"purchase view, credit record deleted", kView, false, true, false, false, true, "20.00"},
        {"purchase view, credit held at the other desk", kView, false, false, true, false, false, "50.00"},
        {"person delete, payments kept", kPerson, false, false, false, true, true, "70.00"},
        {"person delete, billed to a parent", kPerson, true, false, false, false, true, "70.00"},
        {"person delete, billed to a parent, credit record deleted", kPerson, true, true, false, false, true, "20.00"},
        {"person delete, credit record deleted: nobody to give it to", kPerson, false, true, false, false, true, ""},
        {"person delete, payments deleted too", kPerson, false, false, false, false, true, ""},
    };
    int n = 0;
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.road);
        const uint32_t student = AddStudent(*db_);
        const uint32_t payer = c.billParent ? AddStudent(*db_) : student;
        const uint32_t credit = AddGift(*db_, payer);
        ASSERT_NE(credit, NO_CODE);
        CPurchaseRecord purchase;
        purchase.m_nPerson = student;
        purchase.m_nPayer = c.billParent ? payer : NO_CODE;
        purchase.m_sDescription = Format("Going %d", ++n);
        purchase.m_cPricing = 'P';
        purchase.m_dPrice = 500.0;
        for (char kind : {'U', 'c'}) {
            auto entry = std::make_unique<CSchedulePayment>();
            entry->m_cKind = kind;
            entry->m_dAmount = kind == 'c' ? 20.0 : 480.0;
            entry->m_nReference = kind == 'c' ? credit : NO_CODE;
            entry->m_sDescription = "Gift";
            purchase.m_Payments.push_back(std::move(entry));
        }
        ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
        if (c.creditGone) {
            ASSERT_EQ(Run("answer 6"), Words{});
            ASSERT_EQ(Land(Format("delete %u %u", TABLE_PAYMENT, credit)), Words{"1"});
        }
        if (c.creditHeld) {
            ASSERT_EQ(RunUntil(Format("credit %u", credit), Words{"50.00"}), Words{"50.00"});
            ASSERT_EQ(Run(Format("takecredit %u 5", credit)), (Words{"1", "5.00"}));
        }
        // Questions answered Yes (the payments' as the case says), other boxes OK.
        Hooks().messageBoxTexts.clear();
        Hooks().onMessageBox = [&c](const std::string& text) {
            const bool payment = text.rfind("Are you sure you want to delete payment?", 0) == 0;
            Hooks().messageBoxAnswers.push_back(text.find('?') == std::string::npos ? ui::IDOK
                                                : payment && c.keepPayments    ? ui::IDNO
                                                                               : ui::IDYES);
        };
        if (c.by == kView) {
            CPurchaseView view;
            view.SetLineViewDatabase(db_.get());
            for (int line = 0; line < view.m_nMaxLines; ++line) {
                view.m_nHiLiteLine = line;
                if (view.GetHighlightedPurchase() && view.GetHighlightedPurchase()->m_nCode == purchase.m_nCode) break;
            }
            ASSERT_NE(view.GetHighlightedPurchase(), nullptr);
            ASSERT_EQ(view.GetHighlightedPurchase()->m_nCode, purchase.m_nCode);
            view.OnCommand(CPurchaseView::kCmdDelete, 0);
        } else {
            EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, student, 1), 1);
        }
        Hooks().onMessageBox = nullptr;
        RefreshNow();
        EXPECT_EQ(db_->GetItem(TABLE_PURCHASE, purchase.m_nCode) == nullptr, c.deleted);
        if (c.creditHeld) {
            EXPECT_NE(std::find_if(Boxes().begin(), Boxes().end(),
                                   [](const std::string& t) { return t.find("locked by another user") != std::string::npos; }),
                      Boxes().end());
        }
        // The payer's credit records, as this desk and the other read them.
        std::string credits;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
            if (p->m_cType == 'c' && p->m_nPerson == payer) credits += Format("%s%.2f", credits.empty() ? "" : " ", p->m_dAmount);
        }
        EXPECT_EQ(credits, c.credits);
        if (!c.creditGone && c.credits[0] != '\0') {
            EXPECT_EQ(RunUntil(Format("credit %u", credit), Words{c.credits}), Words{c.credits});
        }
        if (c.creditHeld) {
            ASSERT_EQ(Run("commitcredit"), Words{"1"});
        }
    }
}

// A cancelled purchase gave its 20.00 of credit back (the credit holds 70.00). Reinstated while
// the other desk holds that credit, nothing is stored and the lock is told: the purchase stays
// cancelled, the credit keeps its 70.00 and nothing is said to be owed. Once the other desk lets
// go, the reinstate takes the 20.00 again.
TEST_F(MoneyGateCopiesTest, AReinstateStopsWhileACreditIsHeldAtTheOtherDesk)
{
    auto* purchase = const_cast<CPurchaseRecord*>(Purchase());
    ASSERT_EQ(db_->CancelPurchase(purchase), 1);
    ASSERT_EQ(RunUntil(Format("credit %u", credit_), Words{"70.00"}), Words{"70.00"});
    ASSERT_EQ(Run(Format("takecredit %u 0", credit_)), (Words{"1", "0.00"}));
    Hooks().messageBoxTexts.clear();
    Hooks().onMessageBox = [](const std::string&) { Hooks().messageBoxAnswers.push_back(ui::IDOK); };
    EXPECT_EQ(db_->ReinstatePurchase(purchase), 0);
    Hooks().onMessageBox = nullptr;
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes().empty() ? std::string::npos : Boxes().front().find("locked by another user"), std::string::npos);
    EXPECT_EQ(Purchase()->m_nStatus, CPurchaseRecord::STATUS_CANCELLED);
    EXPECT_EQ(Entries(), (Words{"C 430.00", "c 20.00", "d 10.00"}));
    EXPECT_EQ(RunUntil(Format("credit %u", credit_), Words{"70.00"}), Words{"70.00"});
    ASSERT_EQ(Run("commitcredit"), Words{"1"});
    WaitForLockGone(TABLE_PAYMENT, credit_);
    Hooks().messageBoxTexts.clear();
    EXPECT_EQ(db_->ReinstatePurchase(purchase), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Purchase()->m_nStatus, CPurchaseRecord::STATUS_ACTIVE);
    EXPECT_EQ(Entries(), (Words{"U 430.00", "d 10.00", "c 20.00"}));
    EXPECT_EQ(RunUntil(Format("credit %u", credit_), Words{"50.00"}), Words{"50.00"});
}

// A refund is bounded by what was received as the file holds it: the other desk sets the payment
// back to unscheduled while the refund dialog is open here, or just before a refund is stored
// while this desk holds its notice (the store reads it under the lock).
TEST_F(MoneyGateCopiesTest, ARefundIsBoundedByWhatIsReceivedWhenStored)
{
    auto refunds = [this] {
        RefreshNow();
        size_t n = 0;
        for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT)) {
            const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
            if (p->m_cType == 'q' && p->m_nField12 == paid_) ++n;
        }
        return n;
    };
    // Refund from the payment view: the payment still received, then set back meanwhile.
    for (const bool setBack : {false, true}) {
        SCOPED_TRACE(setBack ? "set back to unscheduled meanwhile" : "still received");
        Hooks().messageBoxTexts.clear();
        CPaymentView view;
        ShowAndHighlight(view, [this](const stDataToken& e) {
            return e.type == 'P' && static_cast<const CPaymentRecord*>(e.record)->m_nCode == paid_;
        });
        Script([&](ui::Dialog& d) {
            ui::test::SetText(d, 1136, "100");
            if (setBack) {
                ASSERT_EQ(Land(Format("setreceived %u U", paid_)), Words{"1"});
                dqtest::QueueAnswers({ui::IDOK});
            }
            ui::test::Click(d, 1000);
            // Refused by the dialog (it follows the other desk) or by the store: nothing stored.
            if (!d.HasEnded()) ui::test::Click(d, ui::IDCANCEL);
        });
        view.OnCommand(CPaymentView::kCmdRefund, 0);
        view.DestroyWindow();
        EXPECT_EQ(refunds(), setBack ? 0u : 1u);
        if (setBack) {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back().rfind(CMoneyRules::kRefundBeyondReceived, 0), 0u) << Boxes().back();
        } else {
            // Taken back for the next case.
            for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
                if (static_cast<const CPaymentRecord*>(e.pItem)->m_cType == 'q') {
                    ASSERT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, e.nCode, 0), 1);
                    break;
                }
        }
    }
    // Received again at the other desk; this desk stores a refund of it while that desk's
    // notice of setting it back is held here: the store's own refresh reads it.
    ASSERT_EQ(Land(Format("setreceived %u R", paid_)), Words{"1"});
    RefreshNow();
    db_->DisableRefreshOn("test");
    ASSERT_EQ(Land(Format("setreceived %u U", paid_)), Words{"1"});
    ASSERT_DOUBLE_EQ(db_->GetRefundableAmount(paid_, NO_CODE), 100.0) << "the notice is held";
    CPaymentRecord refund;
    refund.m_cType = 'q';
    refund.m_nPerson = student_;
    refund.m_nField12 = paid_;
    refund.m_dAmount = 100.0;
    refund.m_sText = "Refund";
    Hooks().messageBoxTexts.clear();
    dqtest::QueueAnswers({ui::IDOK});
    EXPECT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &refund, 0, 0, nullptr), 2);
    db_->DisableRefreshOff("test");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), Format("%s\nNothing was saved.", CMoneyRules::kRefundBeyondReceived));
    EXPECT_EQ(refunds(), 0u);
}

}  // namespace
