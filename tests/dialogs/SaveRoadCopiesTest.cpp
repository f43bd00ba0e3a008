// Saves and deletes of this desk beside a second running copy (tests/driver): a question or a
// dialog of this desk never holds the other desk's saves up, a delete answered on tables another
// desk has changed since is checked again, and a new person who is not saved leaves nothing
// behind for the next new person. The file is checked through the other copy afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/PropertySheetPerson.h"
#include "platform/ui/PropertyPage.h"
#include "tests/support/BesideCopyTest.h"

namespace {

using Words = std::vector<std::string>;

const char* const kPaymentQuestion = "Are you sure you want to delete payment?";

class SaveRoadCopiesTest : public BesideCopyTest {
protected:
    SaveRoadCopiesTest() : BesideCopyTest("S") {}

    // A student with a purchase of lessons (one payment due) and a payment of 50.00 received.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        purchase_ = AddLessons(db, student_, "Private lessons", 1);
        CPaymentRecord payment;
        payment.m_cType = 'R';
        payment.m_cReceived = 'S';
        payment.m_nPerson = student_;
        payment.m_dAmount = 50.0;
        payment.m_sText = "Lesson fee";
        payment.m_dDate = GetNow();
        ASSERT_EQ(db.AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 0, 0, nullptr), 1);
        payment_ = payment.m_nCode;
    }
    // Runs `command` at the other desk when this desk shows the box `text` (once); its answer.
    void AtQuestion(const std::string& text, const std::string& command, Words& answer)
    {
        Hooks().onMessageBox = [this, text, command, &answer](const std::string& shown) {
            // Bounded well below a lock wait's patience: a desk held up shows as a time-out.
            if (shown == text && answer.empty()) answer = Run(command, 10000);
        };
    }
    // What the other desk reads from the file now.
    Words OtherReads(const std::string& query)
    {
        EXPECT_EQ(Run("refresh"), Words{"1"});
        return Run(query);
    }
    static std::string Code(uint32_t code) { return std::to_string(code); }

    uint32_t student_ = 0;
    uint32_t purchase_ = 0;
    uint32_t payment_ = 0;
};

TEST_F(SaveRoadCopiesTest, PersonDeleteQuestionsLeaveTheOtherDeskFreeToSave)
{
    Words added;
    AtQuestion(kPaymentQuestion, "addperson Desk Other", added);
    // Purchase and payment references, the final question, then the purchase and the payment.
    dqtest::QueueAnswers({ui::IDYES, ui::IDYES, ui::IDYES, ui::IDYES, ui::IDYES});
    EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, student_, 1), 1);
    Hooks().onMessageBox = nullptr;
    ASSERT_EQ(added.size(), 2u) << "the other desk could not save while the question was open";
    EXPECT_EQ(added[0], "1");
    EXPECT_EQ(OtherReads("person " + added[1]), (Words{"Desk", "Other"}));
    EXPECT_EQ(OtherReads("person " + Code(student_)), Words{"-"});
    EXPECT_EQ(OtherReads("credit " + Code(payment_)), Words{"-"});
    EXPECT_EQ(OtherReads("status " + Code(purchase_)), Words{"-"});
}

TEST_F(SaveRoadCopiesTest, DeleteOfAPaymentRefundedMeanwhileIsRefused)
{
    Words refund;
    AtQuestion(kPaymentQuestion, "addrefund " + Code(student_) + " " + Code(payment_) + " 20", refund);
    dqtest::QueueAnswers({ui::IDYES, ui::IDOK});
    EXPECT_EQ(db_->DeleteTableItem(TABLE_PAYMENT, payment_, 1), 2);
    Hooks().onMessageBox = nullptr;
    ASSERT_EQ(refund.size(), 2u);
    ASSERT_EQ(refund[0], "1");
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 2u);
    const std::string refusal = "This payment is attached to a refund (";
    EXPECT_EQ(Hooks().messageBoxTexts[1].rfind(refusal, 0), 0u) << Hooks().messageBoxTexts[1];
    // The payment and its refund are both in the file.
    EXPECT_EQ(OtherReads("credit " + Code(payment_)), Words{"50.00"});
    EXPECT_EQ(OtherReads("credit " + refund[1]), Words{"20.00"});
    EXPECT_NE(db_->GetItem(TABLE_PAYMENT, payment_), nullptr);
}

TEST_F(SaveRoadCopiesTest, PaymentDialogOfThePersonSheetLeavesTheOtherDeskFreeToSave)
{
    Words added;
    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<CPropertySheetPerson&>(d);
        ASSERT_TRUE(sheet.SetActivePage(4));
        // The scheduled-payment dialog: the other desk saves while it is open.
        Script([&](ui::Dialog& payment) {
            added = Run("addperson Desk Other", 10000);
            ui::test::Click(payment, ui::IDCANCEL);
        });
        ui::test::Click(sheet.m_PagePayments, 1012);
        ui::test::Click(d, ui::IDCANCEL);
    });
    dqtest::QueueAnswers({ui::IDYES, ui::IDYES});
    db_->EditTableItem(TABLE_PERSON, student_, nullptr);
    Hooks().messageBoxAnswers.clear();
    ASSERT_EQ(added.size(), 2u) << "the other desk could not save while the dialog was open";
    EXPECT_EQ(added[0], "1");
    EXPECT_EQ(OtherReads("person " + added[1]), (Words{"Desk", "Other"}));
    EXPECT_EQ(OtherReads("payments " + Code(purchase_)), Words{"1"});
}

// The sheet of a new person stores purchases and payments under the code it gave the person;
// when the person is not saved, they go, and the next new person (given the same code) starts
// with nothing.
TEST_F(SaveRoadCopiesTest, NewPersonNotSavedLeavesNothingForTheNextNewPerson)
{
    const Words purchasesBefore = OtherReads("count " + Code(TABLE_PURCHASE));
    const Words paymentsBefore = OtherReads("count " + Code(TABLE_PAYMENT));
    uint32_t given = NO_CODE;
    Script([&](ui::Dialog& d) {
        auto& sheet = static_cast<CPropertySheetPerson&>(d);
        given = sheet.m_pPerson->m_nCode;
        // What the sheet's pages store at once: a purchase and a credit of the new person.
        AddLessons(*db_, given, "Group class", 1);
        CPaymentRecord credit;
        credit.m_cType = 'c';
        credit.m_nPerson = given;
        credit.m_dAmount = 15.0;
        credit.m_sText = "Credit";
        EXPECT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &credit, 0, 0, nullptr), 1);
        ui::test::Click(d, ui::IDCANCEL);
    });
    // A question on Cancel ("delete the purchase?") is answered No.
    dqtest::QueueAnswers({ui::IDNO, ui::IDNO, ui::IDNO});
    EXPECT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, nullptr), 2);
    Hooks().messageBoxAnswers.clear();
    ASSERT_NE(given, NO_CODE);
    EXPECT_TRUE(db_->FindPurchasesOf(given).empty());
    EXPECT_TRUE(db_->FindPaymentsOf(given).empty());
    EXPECT_EQ(OtherReads("count " + Code(TABLE_PURCHASE)), purchasesBefore);
    EXPECT_EQ(OtherReads("count " + Code(TABLE_PAYMENT)), paymentsBefore);

    const uint32_t next = AddStudent(*db_);
    EXPECT_EQ(next, given) << "the code is given again";
    EXPECT_TRUE(db_->FindPurchasesOf(next).empty());
    EXPECT_TRUE(db_->FindPaymentsOf(next).empty());
}

}  // namespace
