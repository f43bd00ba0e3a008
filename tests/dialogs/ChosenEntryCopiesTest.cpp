// The entry or record the clerk chose, beside a second running copy that deletes it first: a
// sheet page's selection follows the entry, never its place, and a delete says why it did nothing.

#include <gtest/gtest.h>

#include "database/Database.h"
#include "dialogs/PagePaymentSchedule.h"
#include "dialogs/PropertySheetPerson.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/BesideCopyTest.h"

namespace {

constexpr int kPaymentList = 1114;
constexpr int kSplit = 1128;

class ChosenEntryTest : public BesideCopyTest {
protected:
    ChosenEntryTest() : BesideCopyTest("C") {}
    // A student with a purchase whose payments due are a 100.00 deposit and the 60.00 rest, and a
// student with no records of his own.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        CPurchaseRecord purchase;
        purchase.m_nPerson = student_;
        purchase.m_sDescription = "Lessons";
        purchase.m_cPricing = 'P';
        purchase.m_dPrice = 160.0;
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Private lesson";
        item->m_cKind = 'N';
        item->m_dAmount = 160.0;
        purchase.m_Items.push_back(std::move(item));
        for (const auto& [text, amount] : {std::pair{"Deposit", 100.0}, std::pair{"Rest", 60.0}}) {
            auto payment = std::make_unique<CSchedulePayment>();
            payment->m_cKind = 'U';
            payment->m_dAmount = amount;
            payment->m_sDescription = text;
            purchase.m_Payments.push_back(std::move(payment));
        }
        ASSERT_EQ(db.AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
        purchase_ = purchase.m_nCode;
        CPerson omar('C');
        omar.m_sLastName = "Haddad";
        omar.m_sFirstName = "Omar";
        omar.m_cField33 = '0';
        ASSERT_EQ(db.AddTableItem(TABLE_PERSON, LOC_NONE, &omar, 0, 0, nullptr), 1);
        omar_ = omar.m_nCode;
    }
    // The purchase's payments as this copy reads them after a refresh.
    Words Payments()
    {
        RefreshNow();
        Words entries;
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
        for (const auto& pay : p->m_Payments)
            entries.push_back(Format("%c%.2f %s", pay->m_cKind, pay->m_dAmount, pay->m_sDescription.c_str()));
        return entries;
    }
    uint32_t student_ = 0;
    uint32_t purchase_ = 0;
    uint32_t omar_ = 0;
};

// The Deposit chosen on the person sheet's payment page, the other desk deletes it and its change
// arrives: no row is selected, and Split says so and splits nothing (the Rest stays whole).
TEST_F(ChosenEntryTest, APaymentDeletedElsewhereLeavesNothingSelected)
{
    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<CPropertySheetPerson&>(d);
        ASSERT_TRUE(sheet.SetActivePage(4));
        ui::PropertyPage& page = *sheet.GetPage(4);
        ui::ListBox* list = page.List(kPaymentList);
        ASSERT_NE(list, nullptr);
        int deposit = -1;
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetText(i).find("$100.00") != std::string::npos) deposit = i;
        ASSERT_GE(deposit, 0);
        ui::test::SelectItem(page, kPaymentList, deposit);
        // The Deposit is the first payment of the purchase: the Rest takes its place.
        ASSERT_EQ(Land("delpayment " + std::to_string(purchase_) + " 0"), Words{"1"});
        RefreshNow();
        EXPECT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->GetCurSel(), -1) << list->GetText(std::max(list->GetCurSel(), 0));
        dqtest::QueueAnswers({ui::IDOK});
        // No number is asked for (an unscripted dialog fails the test).
        ui::test::Click(page, kSplit);
        EXPECT_EQ(Hooks().messageBoxTexts, Words{"No item selected"});
        ui::test::Click(d, ui::IDCANCEL);
    });
    db_->EditTableItem(TABLE_PERSON, student_, nullptr);
    EXPECT_EQ(Payments(), Words{"U60.00 Rest"});
}

// The delete question open here, the other desk deletes the person first; Yes: the clerk is told
// why nothing was deleted, and nothing else is touched.
TEST_F(ChosenEntryTest, ADeleteFinishedElsewhereSaysWhy)
{
    ASSERT_EQ(Run("answer 6"), Words{});
    bool acted = false;
    Hooks().onMessageBox = [&](const std::string& text) {
        if (!acted && text.find("Are you sure you want to delete") != std::string::npos) {
            acted = true;
            EXPECT_EQ(Land(Format("delete %d %u", TABLE_PERSON, omar_)), Words{"1"});
        }
    };
    dqtest::QueueAnswers({ui::IDYES, ui::IDOK});
    const size_t purchases = db_->GetItemList(TABLE_PURCHASE)->size();
    const size_t persons = db_->GetItemList(TABLE_PERSON)->size();
    EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, omar_, 1), 2);
    Hooks().onMessageBox = nullptr;
    EXPECT_TRUE(acted);
    EXPECT_EQ(Hooks().messageBoxTexts,
              (Words{"Are you sure you want to delete person and associated data?\nHaddad, Omar [Code " +
                         std::to_string(omar_) +
                         "]\nGoing with the person: 0 purchases (0.00 paid on them), 0 payments (0.00), 0 schedule "
                         "items.",
                     "Error in deleting item.\nIt was deleted by another user meanwhile."}));
    RefreshNow();
    EXPECT_EQ(db_->GetItem(TABLE_PERSON, omar_), nullptr);
    EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), persons - 1);
    EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), purchases);
    EXPECT_NE(db_->GetItem(TABLE_PERSON, student_), nullptr);
}

}  // namespace
