// Saves and deletes of this desk beside a second running copy (tests/driver): a question or a
// dialog of this desk never holds the other desk's saves up, a delete answered on tables another
// desk has changed since is checked again, and a new person who is not saved leaves nothing
// behind for the next new person. The file is checked through the other copy afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/DataPaths.h"
#include "dialogs/PropertySheetPerson.h"
#include "dialogs/DatabaseDialogs.h"
#include "dialogs/PropertySheetPurchase.h"
#include "platform/ui/PropertyPage.h"
#include "tests/support/BesideCopyTest.h"
#include "widgets/DialogWaitBox.h"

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
            // The question's first line: the lines after it name the item.
            if (shown.rfind(text, 0) == 0 && answer.empty()) answer = Run(command, 10000);
        };
    }
    // What the other desk reads from the file now.
    Words OtherReads(const std::string& query)
    {
        EXPECT_EQ(Run("refresh"), Words{"1"});
        return Run(query);
    }
    static std::string Code(uint32_t code) { return std::to_string(code); }
    // A student of this name added here, once the other desk has read it: the code.
    uint32_t AddKnownStudent(const std::string& last)
    {
        CPerson student('C');
        student.m_sLastName = last;
        student.m_sFirstName = "Ida";
        student.m_cField33 = '0';
        EXPECT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &student, 0, 0, nullptr), 1);
        EXPECT_EQ(RunUntil("person " + Code(student.m_nCode), Words{last, "Ida"}), (Words{last, "Ida"}));
        return student.m_nCode;
    }

    // A new purchase of one private lesson for `student`, for the purchase sheet to complete.
    static void OneLessonFor(CPurchaseRecord& purchase, uint32_t student)
    {
        purchase.m_nPerson = student;
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Private lesson";
        item->m_cKind = 'p';
        purchase.m_Items.push_back(std::move(item));
    }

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
    // Only money received is refunded: the payment is received first.
    ASSERT_EQ(Land("receivepayment " + Code(payment_)), Words{"1"});
    Words refund;
    AtQuestion("Remove the payment of $50.00 received from Zelda Quill?",
               "addrefund " + Code(student_) + " " + Code(payment_) + " 20", refund);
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

// Every person a purchase or payment names is checked under the lock: a teacher, supervisor or
// payer the other desk deleted meanwhile stops the store, whichever field names them.
TEST_F(SaveRoadCopiesTest, StoreNamingAPersonDeletedAtTheOtherDeskIsRefused)
{
    struct stCase {
        const char* role;
        uint8_t table;
        std::function<void(CPurchaseRecord&, uint32_t)> name;  // names the person in a purchase
        const char* told;
    };
    auto purchaseTold = [](const char* role) {
        return std::string("The ") + role + " of this purchase was deleted by another user. Nothing was stored.";
    };
    const stCase cases[] = {
        {"teacher", TABLE_PURCHASE, [](CPurchaseRecord& p, uint32_t c) { p.m_nField14 = c; }, "teacher"},
        {"second teacher", TABLE_PURCHASE, [](CPurchaseRecord& p, uint32_t c) { p.m_nField15 = c; }, "second teacher"},
        {"supervisor", TABLE_PURCHASE, [](CPurchaseRecord& p, uint32_t c) { p.m_nField16 = c; }, "supervisor"},
        {"payer of a payment", TABLE_PURCHASE,
         [](CPurchaseRecord& p, uint32_t c) { p.m_Payments[0]->m_nPayer = c; }, "payer of a payment"},
        {"teacher of an item", TABLE_PURCHASE,
         [](CPurchaseRecord& p, uint32_t c) { p.m_Items[0]->m_nTeacher = c; }, "teacher of an item"},
        {"teacher of a lesson", TABLE_PURCHASE,
         [](CPurchaseRecord& p, uint32_t c) { p.m_Items[0]->m_Tokens[1]->m_nField8 = c; }, "teacher of a lesson"},
        {"credited teacher", TABLE_PAYMENT, nullptr, nullptr},
    };
    int n = 0;
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.role);
        const uint32_t bob = AddKnownStudent("Bob" + std::to_string(++n));
        ASSERT_EQ(Run("answer 6"), Words{});
        ASSERT_EQ(Land("delete 6 " + Code(bob)), Words{"1"});
        Hooks().messageBoxTexts.clear();
        if (c.table == TABLE_PURCHASE) dqtest::QueueAnswers({ui::IDOK, ui::IDOK});
        else dqtest::QueueAnswers({ui::IDOK});
        if (c.table == TABLE_PURCHASE) {
            // A new purchase (the road of a convert) and a change of the stored one (the road of
            // the views) alike.
            CPurchaseRecord fresh;
            fresh.CopyFrom(*static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_)));
            c.name(fresh, bob);
            EXPECT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &fresh, 0, 0, nullptr), 2);
            EXPECT_EQ(db_->ChangeItem(TABLE_PURCHASE, purchase_,
                                      [&](void* copy) {
                                          c.name(*static_cast<CPurchaseRecord*>(copy), bob);
                                          return true;
                                      }),
                      0);
            EXPECT_EQ(Hooks().messageBoxTexts, (Words{purchaseTold(c.told), purchaseTold(c.told)}));
            EXPECT_EQ(OtherReads("count " + Code(TABLE_PURCHASE)), Words{"1"});
        } else {
            EXPECT_EQ(db_->ChangeItem(TABLE_PAYMENT, payment_,
                                      [&](void* copy) {
                                          static_cast<CPaymentRecord*>(copy)->m_nField16 = bob;
                                          return true;
                                      }),
                      0);
            EXPECT_EQ(Hooks().messageBoxTexts,
                      Words{"The credited teacher of this payment was deleted by another user. Nothing was stored."});
        }
    }
    // The stored records name none of them.
    const auto* stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
    EXPECT_EQ(stored->m_nField14, NO_CODE);
    EXPECT_EQ(stored->m_Payments[0]->m_nPayer, NO_CODE);
    EXPECT_EQ(stored->m_Items[0]->m_Tokens[1]->m_nField8, 0u);
    // A lesson with no teacher (0 or -1) or with one who exists is stored.
    const uint32_t ann = AddKnownStudent("Ann");
    EXPECT_EQ(db_->ChangeItem(TABLE_PURCHASE, purchase_,
                              [&](void* copy) {
                                  auto& tokens = static_cast<CPurchaseRecord*>(copy)->m_Items[0]->m_Tokens;
                                  tokens[0]->m_nField8 = NO_CODE;
                                  tokens[2]->m_nField8 = ann;
                                  return true;
                              }),
              1);
    EXPECT_EQ(static_cast<const CPaymentRecord*>(db_->GetItem(TABLE_PAYMENT, payment_))->m_nField16, NO_CODE);
}

// The gate's refusal at the purchase sheet's OK (the teacher chosen was deleted at the other desk
// meanwhile) keeps the sheet open with what was typed; another teacher and OK store the sale once.
TEST_F(SaveRoadCopiesTest, PurchaseSheetRefusedAtItsOkStaysOpenForAnotherChoice)
{
    CPerson teacher('E');
    teacher.m_sLastName = "Kim";
    teacher.m_sFirstName = "Ida";
    ASSERT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &teacher, 0, 0, nullptr), 1);
    const uint32_t kim = teacher.m_nCode;
    ASSERT_EQ(RunUntil("person " + Code(kim), Words{"Kim", "Ida"}), (Words{"Kim", "Ida"}));
    const Words purchases = OtherReads("count " + Code(TABLE_PURCHASE));
    CPurchaseRecord purchase;
    OneLessonFor(purchase, student_);
    int oks = 0;
    Script([&](ui::Dialog& d) {
        auto& page = static_cast<CPropertySheetPurchase&>(d).m_PageEdit;
        ui::ComboBox* teachers = page.Combo(1021);
        ASSERT_NE(teachers, nullptr);
        ui::test::SelectItem(page, 1021, teachers->FindStringExact(-1, "Kim, Ida"));
        ui::test::SetText(page, 1077, "Lessons with Kim");
        ASSERT_EQ(Run("answer 6"), Words{});
        ASSERT_EQ(Land("delete 6 " + Code(kim)), Words{"1"});
        Hooks().messageBoxTexts.clear();
        dqtest::QueueAnswers({ui::IDOK});
        ui::test::Click(d, ui::IDOK);
        ++oks;
        ASSERT_FALSE(d.HasEnded());
        EXPECT_EQ(Hooks().messageBoxTexts,
                  Words{"The teacher of this purchase was deleted by another user. Nothing was stored."});
        EXPECT_EQ(page.GetDlgItemText(1077), "Lessons with Kim");
        EXPECT_EQ(OtherReads("count " + Code(TABLE_PURCHASE)), purchases);
        ui::test::SelectItem(page, 1021, 0);  // <None>
        ui::test::Click(d, ui::IDOK);
        ++oks;
        EXPECT_TRUE(d.HasEnded());
    });
    EXPECT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 1, LOC_NONE, nullptr), 1);
    EXPECT_EQ(oks, 2);
    const auto* stored = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, db_->m_nLastSavedCode));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_sDescription, "Lessons with Kim");
    EXPECT_EQ(stored->m_nField14, NO_CODE);
    EXPECT_EQ(OtherReads("count " + Code(TABLE_PURCHASE)), Words{std::to_string(std::stoul(purchases.at(0)) + 1)});
}

// A person who is both the partner and the bill-to person of a contract leaves it in both places:
// the contract bills its student again.
TEST_F(SaveRoadCopiesTest, DeletedPartnerAndBillToLeaveTheContractBillingItsStudent)
{
    const uint32_t dana = AddKnownStudent("Dana");
    ASSERT_EQ(db_->ChangeItem(TABLE_PURCHASE, purchase_,
                              [&](void* copy) {
                                  auto& p = *static_cast<CPurchaseRecord*>(copy);
                                  p.m_nSecondPerson = dana;
                                  p.m_nPayer = dana;
                                  return true;
                              }),
              1);
    // The purchase reference, then the final question.
    dqtest::QueueAnswers({ui::IDYES, ui::IDYES});
    ASSERT_EQ(db_->DeleteTableItem(TABLE_PERSON, dana, 1), 1);
    EXPECT_EQ(OtherReads("person " + Code(dana)), Words{"-"});
    db_->CloseDatabase();
    CDatabase reread;
    reread.SetUi(&CDatabaseDialogs::Instance());
    reread.m_bNetworkDisabled = true;
    ScriptPassword("desk");
    ASSERT_TRUE(reread.OpenDatabase(name_, 0));
    const auto* p = static_cast<const CPurchaseRecord*>(reread.GetItem(TABLE_PURCHASE, purchase_));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_nSecondPerson, NO_CODE);
    EXPECT_EQ(p->m_nPayer, NO_CODE);
    EXPECT_EQ(p->GetPayer(), student_);
    reread.CloseDatabase();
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
    // The Cancel's question names what goes and is answered Yes; any later question No.
    Hooks().messageBoxTexts.clear();
    dqtest::QueueAnswers({ui::IDYES, ui::IDNO, ui::IDNO});
    EXPECT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, nullptr), 2);
    Hooks().messageBoxAnswers.clear();
    ASSERT_FALSE(Hooks().messageBoxTexts.empty());
    EXPECT_EQ(Hooks().messageBoxTexts.front().rfind("Cancel deletes what was stored for this new person:\n1 purchase", 0), 0u)
        << Hooks().messageBoxTexts.front();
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

// Between Start and Stop, runs the action on every lock wait of this desk once its box is up
// (a posted message looked at again until then): what the clerk, or another desk, does while
// this desk waits.
class DuringLockWait : public ui::Window {
public:
    static constexpr uint32_t kLook = ui::WM_USER + 77;
    explicit DuringLockWait(CDatabase& db) : db_(db)
    {
        Create(nullptr, ui::DCRect{0, 0, 10, 10});
        // The test's own hand, no part of the program: it acts also inside the program's wait.
        ServeDuringDeskWaits(true);
    }
    ~DuringLockWait() override { DestroyWindow(); }
    void Start(std::function<void(CDialogWaitBox&)> action)
    {
        action_ = std::move(action);
        PostMessage(kLook);
    }
    void Stop() { action_ = nullptr; }
    int waits = 0;

    // The clerk gives the wait up.
    static void Abort(CDialogWaitBox& box)
    {
        ui::test::GetHooks().messageBoxAnswers.push_front(ui::IDYES);
        ui::test::Click(box, CDialogWaitBox::kAbortId);
    }

protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message != kLook) return ui::Window::OnMessage(message, wParam, lParam);
        if (!action_) return 0;
        CDialogWaitBox* box = db_.m_pLockWaitBox;
        // A box gone is forgotten: the next wait's box may take its address.
        if (box == nullptr) last_ = nullptr;
        if (box != nullptr && box->IsCreated() && box != last_) {
            last_ = box;
            ++waits;
            const auto action = action_;
            action(*box);
        }
        PostMessage(kLook);
        return 0;
    }

private:
    CDatabase& db_;
    std::function<void(CDialogWaitBox&)> action_;
    const CDialogWaitBox* last_ = nullptr;
};

// A purchase, a payment or an imported contract for a student the other desk deletes: before its
// dialog opens (not yet read here), while it is open (read by the save's own refresh), read here
// before OK, or (the import, which reads the file before it looks a name up) while the store
// waits for the lock. Whenever the delete lands, nothing is stored for her and the clerk is told.
TEST_F(SaveRoadCopiesTest, NothingIsStoredForAStudentTheOtherDeskDeleted)
{
    enum class When { BeforeOpen, WhileOpen, ReadBeforeOk, WhileWaiting };
    enum class Road { PurchaseSheet, PaymentDialog, Import };
    const struct {
        const char* name;
        Road road;
        When when;
    } cases[] = {
        {"purchase sheet, deleted before it opens", Road::PurchaseSheet, When::BeforeOpen},
        {"purchase sheet, deleted while open", Road::PurchaseSheet, When::WhileOpen},
        {"purchase sheet, deleted and read before OK", Road::PurchaseSheet, When::ReadBeforeOk},
        {"payment, deleted before it opens", Road::PaymentDialog, When::BeforeOpen},
        {"payment, deleted while open", Road::PaymentDialog, When::WhileOpen},
        {"payment, deleted and read before OK", Road::PaymentDialog, When::ReadBeforeOk},
        {"import, deleted while its store waits for the lock", Road::Import, When::WhileWaiting},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string last = "Gone" + std::to_string(++n);
        const uint32_t student = AddKnownStudent(last);
        const Words purchases = OtherReads("count " + Code(TABLE_PURCHASE));
        const Words payments = OtherReads("count " + Code(TABLE_PAYMENT));
        auto deleteThere = [&] {
            ASSERT_EQ(Run("answer 6"), Words{});  // the delete's question
            // Inside this desk's lock wait, its messages run in the wait itself.
            const std::string command = "delete " + Code(TABLE_PERSON) + " " + Code(student);
            ASSERT_EQ(c.when == When::WhileWaiting ? Run(command) : Land(command), Words{"1"});
            // A save under the database lock reads it here (one that stores nothing).
            if (c.when == When::ReadBeforeOk)
                db_->ChangeItem(TABLE_PURCHASE, purchase_, [](void*) { return false; });
        };
        if (c.when == When::BeforeOpen) {
            db_->DisableRefreshOn("SaveRoadCopiesTest");
            deleteThere();
        }
        auto inDialog = [&](ui::Dialog& d) {
            if (c.when != When::BeforeOpen) deleteThere();
            ui::test::Click(d, ui::IDOK);
        };
        Hooks().messageBoxTexts.clear();
        int result = 0;
        std::string told;
        if (c.road == Road::PurchaseSheet) {
            // A new purchase of one lesson for her, in the purchase sheet.
            CPurchaseRecord purchase;
            OneLessonFor(purchase, student);
            told = CDatabase::kPersonDeletedElsewhere;
            const std::string dropIt = "You have made changes in data. Are you sure you want to cancel?";
            Script([&](ui::Dialog& d) {
                auto& page = static_cast<CPropertySheetPurchase&>(d).m_PageEdit;
                ui::test::SetText(page, 1077, "Lessons for " + last);
                inDialog(d);
                // Refused at its OK, the sheet stays open with what was typed until the clerk
                // gives the sale up.
                ASSERT_FALSE(d.HasEnded());
                ASSERT_FALSE(Hooks().messageBoxTexts.empty());
                EXPECT_EQ(Hooks().messageBoxTexts.back(), told);
                EXPECT_EQ(page.GetDlgItemText(1077), "Lessons for " + last);
                dqtest::QueueAnswers({ui::IDYES});
                ui::test::Click(d, ui::IDCANCEL);
                EXPECT_TRUE(d.HasEnded());
            });
            dqtest::QueueAnswers({ui::IDOK});
            result = db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 1, LOC_NONE, nullptr);
            ASSERT_FALSE(Hooks().messageBoxTexts.empty());
            EXPECT_EQ(Hooks().messageBoxTexts.back(), dropIt);
            Hooks().messageBoxTexts.pop_back();
        } else if (c.road == Road::PaymentDialog) {
            // A payment she makes, in the payment dialog.
            CPaymentRecord payment;
            payment.m_cType = 'R';
            payment.m_nPerson = student;
            payment.m_sText = "Lesson fee";
            payment.m_dDate = GetNow();
            told = CDatabase::kPersonDeletedElsewhere;
            Script([&](ui::Dialog& d) {
                ui::test::SetText(d, 1136, "30");
                if (c.when != When::BeforeOpen) deleteThere();
                ui::test::Click(d, 1000);
                // Refused at its OK, the dialog stays open with what was typed.
                ASSERT_FALSE(d.HasEnded());
                ASSERT_FALSE(Hooks().messageBoxTexts.empty());
                EXPECT_EQ(Hooks().messageBoxTexts.back(), told);
                EXPECT_EQ(d.GetDlgItemText(1136), "30");
                ui::test::Click(d, ui::IDCANCEL);
            });
            dqtest::QueueAnswers({ui::IDOK});
            result = db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 1, 0, nullptr);
        } else {
            const std::string path = folder_ + "/" + last + ".txt";
            std::ofstream(path, std::ios::binary) << "PERSON_RECORD_START\r\n"
                                                     "Ida\t" + last + "\t3/4/2026\t\t\t\t\t\t\t\t\tA\r\n"
                                                     "CONTRACT_RECORD_START\r\n"
                                                     "Lessons\t3/4/2026\t80\r\n"
                                                     "CONTRACT_RECORD_END\r\n"
                                                     "PERSON_RECORD_END\r\n";
            Hooks().scriptFileDialogs = true;
            Hooks().fileDialogAnswers.push_back(path);
            // The other desk holds the lock; it deletes her and lets go while this desk waits.
            ASSERT_EQ(Run("holddb"), Words{"1"});
            DuringLockWait during(*db_);
            during.Start([&](CDialogWaitBox&) {
                during.Stop();
                deleteThere();
                EXPECT_EQ(Run("releasedb"), Words{"0"});
            });
            dqtest::QueueAnswers({ui::IDOK, ui::IDOK});
            db_->ImportStudentsAndContracts();
            during.Stop();
            EXPECT_EQ(during.waits, 1);
            result = 2;
            told = "The import stopped at line 3: " + std::string(CDatabase::kPersonDeletedElsewhere);
        }
        if (c.when == When::BeforeOpen) db_->DisableRefreshOff("SaveRoadCopiesTest");
        Hooks().messageBoxAnswers.clear();
        EXPECT_EQ(result, 2);
        ASSERT_FALSE(Hooks().messageBoxTexts.empty());
        EXPECT_EQ(Hooks().messageBoxTexts.back(), told);
        EXPECT_EQ(db_->GetItem(TABLE_PERSON, student), nullptr);
        EXPECT_TRUE(db_->FindPurchasesOf(student).empty());
        EXPECT_TRUE(db_->FindPaymentsOf(student).empty());
        EXPECT_EQ(OtherReads("count " + Code(TABLE_PURCHASE)), purchases);
        EXPECT_EQ(OtherReads("count " + Code(TABLE_PAYMENT)), payments);
    }
}

// The sheet of a new person is cancelled while the other desk holds the database lock and the
// clerk gives up the wait: what was stored for the person stays only until the lock is free
// again, when this desk's next refresh removes it; and when this desk closes first, its next
// opening of the database does.
TEST_F(SaveRoadCopiesTest, RecordsOfANewPersonNotSavedGoOnceTheLockIsFree)
{
    const std::string savedProgramFolder = ProgramFolder;
    ProgramFolder = folder_;
    const Words purchasesBefore = OtherReads("count " + Code(TABLE_PURCHASE));
    DuringLockWait aborter(*db_);
    std::vector<uint32_t> given;
    auto cancelNewPerson = [&] {
        Script([&](ui::Dialog& d) {
            const uint32_t code = static_cast<CPropertySheetPerson&>(d).m_pPerson->m_nCode;
            given.push_back(code);
            AddLessons(*db_, code, "Group class", 1);
            ASSERT_EQ(Run("holddb"), Words{"1"});
            aborter.Start(&DuringLockWait::Abort);
            ui::test::Click(d, ui::IDCANCEL);
        });
        Hooks().messageBoxTexts.clear();
        // Yes to the Cancel's question naming the purchase stored for the person, then OK.
        dqtest::QueueAnswers({ui::IDYES, ui::IDOK});
        EXPECT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, nullptr), 2);
        aborter.Stop();
        Hooks().messageBoxAnswers.clear();
        EXPECT_GE(aborter.waits, 1);
        aborter.waits = 0;
        const std::string told = "The person was not saved. The purchases and payments entered for the person are "
                                 "removed as soon as the database is free.";
        EXPECT_EQ(std::count(Hooks().messageBoxTexts.begin(), Hooks().messageBoxTexts.end(), told), 1);
        EXPECT_EQ(db_->FindPurchasesOf(given.back()).size(), 1u) << "kept while the lock is held";
    };
    // Freed: this desk's next lock of any kind removes them, with nothing from the other desk to
    // read, or with something.
    const struct {
        const char* road;
        const char* otherFirst;  // what the other desk saves after it lets the lock go, if anything
        std::function<bool()> lock;
    } roads[] = {
        {"the refresh timer", "addperson After Free", [&] { return RefreshNow(); }},
        {"a save of its own", nullptr,
         [&] {
             return db_->ChangeItem(TABLE_PAYMENT, payment_, [](void* copy) {
                 static_cast<CPaymentRecord*>(copy)->m_sText = "Lesson fee, paid";
                 return true;
             }) == 1;
         }},
        {"a new record of its own, after the other desk's", "addperson Before Add",
         [&] { return AddStudent(*db_) != NO_CODE; }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        cancelNewPerson();
        EXPECT_EQ(db_->m_aUnsavedPersons, std::vector<uint32_t>{given.back()});
        ASSERT_EQ(Run("releasedb"), Words{"0"});
        if (road.otherFirst) {
            EXPECT_EQ(Land(road.otherFirst).at(0), "1");
        }
        ASSERT_TRUE(road.lock());
        EXPECT_TRUE(db_->FindPurchasesOf(given.back()).empty());
        EXPECT_TRUE(db_->m_aUnsavedPersons.empty());
        EXPECT_EQ(OtherReads("count " + Code(TABLE_PURCHASE)), purchasesBefore);
    }

    // Once more, and this desk closes before the lock is free: the next opening removes them.
    cancelNewPerson();
    ASSERT_EQ(given.size(), std::size(roads) + 1);
    ASSERT_EQ(Run("releasedb"), Words{"0"});
    Run("closedb");
    db_->CloseDatabase();
    {
        CDatabase next;
        next.SetUi(&CDatabaseDialogs::Instance());
        next.m_bNetworkDisabled = true;
        ScriptPassword("desk");
        ASSERT_TRUE(next.OpenDatabase(name_, 0));
        EXPECT_TRUE(next.FindPurchasesOf(given.back()).empty());
        EXPECT_TRUE(next.m_aUnsavedPersons.empty());
        EXPECT_EQ(std::to_string(next.GetItemList(TABLE_PURCHASE)->size()), purchasesBefore.at(0));
        next.CloseDatabase();
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/UnsavedPersons.txt"));
    ProgramFolder = savedProgramFolder;
}

// Records naming a person the file does not have (left by a new person never saved, or written
// elsewhere): the integrity test lists them; its repair removes them only when the clerk answers a
// question naming the money, or clears a purchase's bill-to person. Records stored under the code of
// a new person the other desk is entering are that desk's, and neither listed nor touched. The
// load's count of problems leaves them out: they do not stop a load.
TEST_F(SaveRoadCopiesTest, IntegrityTestListsAndRemovesRecordsNamingNoPerson)
{
    constexpr uint32_t kNobody = 4000;
    constexpr uint32_t kEntered = 4001;  // a new person the other desk is entering
    auto orphanPurchase = [&](uint32_t person, const std::string& text, double received) {
        CPurchaseRecord p;
        p.m_nPerson = person;
        p.m_sDescription = text;
        p.m_cPricing = 'P';
        p.m_dPrice = 300.0;
        auto pay = std::make_unique<CSchedulePayment>();
        pay->m_cKind = received > 0.0 ? 'R' : 'U';
        pay->m_dAmount = received > 0.0 ? received : 300.0;
        pay->m_sDescription = text;
        p.m_Payments.push_back(std::move(pay));
        EXPECT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &p, 0, 0, nullptr), 1);
        return p.m_nCode;
    };
    // Stored as a new person's sheet stores them, before the person has a record.
    db_->m_nPersonInEntry = kNobody;
    const uint32_t orphan = AddLessons(*db_, kNobody, "Orphan lessons", 1);
    const uint32_t kept = orphanPurchase(kNobody, "Paid lessons", 100.0);
    db_->m_nPersonInEntry = kEntered;
    const uint32_t entered = orphanPurchase(kEntered, "Entered lessons", 0.0);
    db_->m_nPersonInEntry = kNobody;
    CPurchaseRecord billed;
    billed.m_nPerson = student_;
    billed.m_nPayer = kNobody;
    billed.m_sDescription = "Billed lessons";
    ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &billed, 0, 0, nullptr), 1);
    db_->m_nPersonInEntry = NO_CODE;
    ASSERT_EQ(Run("holdentry " + Code(kEntered)), Words{"1"});
    CPaymentRecord payment;
    payment.m_cType = 'R';
    payment.m_nPerson = kNobody;
    payment.m_dAmount = 20.0;
    payment.m_dDate = MakeDate(2026, 3, 4, 0, 0);
    db_->m_nPersonInEntry = kNobody;
    ASSERT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 0, 0, nullptr), 1);
    db_->m_nPersonInEntry = NO_CODE;
    const std::string findings[] = {
        "Purchase Orphan lessons (code " + Code(orphan) + ") names unknown person 4000",
        "Purchase Paid lessons (code " + Code(kept) + ") names unknown person 4000",
        "Purchase Billed lessons (code " + Code(billed.m_nCode) + ") names unknown partner or bill-to person 4000",
        "Payment 20.00 of 03/04/2026 (code " + Code(payment.m_nCode) + ") names unknown person 4000",
    };

    std::vector<std::string> report;
    EXPECT_EQ(db_->TestTableReferences(report, 0, 1), 1) << "the load counts only what stops it";
    report.clear();
    EXPECT_EQ(db_->TestTableReferences(report, 0, 0), 0);
    EXPECT_EQ(report, (Words{"Table reference test report [To repair problems use menu item 'Correct table references']",
                             "", findings[0], findings[1], findings[2], findings[3]}));
    EXPECT_EQ(Hooks().messageBoxTexts, Words{}) << "the test only reports";
    // Yes for the orphan lessons (nothing received) and the payment, No for the
    // purchase with 100.00 received.
    report.clear();
    dqtest::QueueAnswers({ui::IDYES, ui::IDNO, ui::IDYES});
    EXPECT_EQ(db_->TestTableReferences(report, 1, 0), 0);
    EXPECT_EQ(report, (Words{"\t\tTable reference test and repair report", "", findings[0] + ". Remove it.",
                             findings[1] + ". Kept.", findings[2] + ". Clear it.", findings[3] + ". Remove it."}));
    EXPECT_EQ(Hooks().messageBoxTexts,
              (Words{"Remove purchase Orphan lessons (code " + Code(orphan) +
                         ") of unknown person 4000, sold for 0.00 with 0.00 received and 0.00 refunded?",
                     "Remove purchase Paid lessons (code " + Code(kept) +
                         ") of unknown person 4000, sold for 300.00 with 100.00 received and 0.00 refunded?",
                     "Remove payment 20.00 of 03/04/2026 (code " + Code(payment.m_nCode) + ") of unknown person 4000?"}));
    EXPECT_EQ(db_->GetItem(TABLE_PURCHASE, orphan), nullptr);
    EXPECT_NE(db_->GetItem(TABLE_PURCHASE, kept), nullptr);
    EXPECT_NE(db_->GetItem(TABLE_PURCHASE, entered), nullptr);
    EXPECT_EQ(db_->GetItem(TABLE_PAYMENT, payment.m_nCode), nullptr);
    ASSERT_NE(db_->GetItem(TABLE_PURCHASE, billed.m_nCode), nullptr);
    EXPECT_EQ(static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, billed.m_nCode))->m_nPayer, NO_CODE);
    EXPECT_EQ(OtherReads("count " + Code(TABLE_PURCHASE)), Words{"4"});
    EXPECT_EQ(OtherReads("count " + Code(TABLE_PAYMENT)), Words{"1"});
    // Once the other desk's entry ends without the person, its purchase is listed too.
    ASSERT_EQ(Run("dropentry " + Code(kEntered)), Words{});
    report.clear();
    EXPECT_EQ(db_->TestTableReferences(report, 0, 0), 0);
    EXPECT_EQ(report, (Words{"Table reference test report [To repair problems use menu item 'Correct table references']",
                             "", findings[1],
                             "Purchase Entered lessons (code " + Code(entered) + ") names unknown person 4001"}));
}

}  // namespace
