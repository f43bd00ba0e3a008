// Sign-in and the kiosk beside a second running copy (tests/driver) on 127.0.0.2; this test's
// copy, on 127.0.0.1, is the server computer and the lock manager. While the other copy holds a
// student's purchase, a use is refused and nothing changes; after its release the use is stored.
// A student the other copy adds is found by the kiosk while it is open, and a payment it takes is
// shown by an open sign-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/DialogAutoCheckIn.h"
#include "dialogs/DialogSignIn.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "tests/support/BesideCopyTest.h"

namespace {

using Words = std::vector<std::string>;
constexpr int kActivities = 1181;
constexpr int kMarkUsed = 1189;
constexpr int kPayments = 1185;
constexpr int kBalance = 1391;

class SignInCopiesTest : public BesideCopyTest {
protected:
    SignInCopiesTest() : BesideCopyTest("S") {}

    // One student with three private lessons.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        purchase_ = AddLessons(db, student_, "Private lessons", 0);
    }

    const CPurchaseRecord& Purchase() const
    {
        return *static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
    }
    // Signs the student in and marks the first lesson row used; the rows before and after.
    std::pair<Words, Words> MarkFirstUsed()
    {
        Words before, after;
        Hooks().dialogScripts.push_back([&](ui::Dialog& d) {
            ui::ListBox* list = d.List(kActivities);
            for (int i = 0; i < list->GetCount(); ++i) before.push_back(list->GetText(i));
            ui::test::SelectItem(d, kActivities, 0);
            ui::test::Click(d, kMarkUsed);
            for (int i = 0; i < list->GetCount(); ++i) after.push_back(list->GetText(i));
            ui::test::Click(d, 1000);
        });
        db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
        return {before, after};
    }

    uint32_t student_ = 0;
    uint32_t purchase_ = 0;
};

TEST_F(SignInCopiesTest, AUseOfAPurchaseHeldElsewhereIsRefusedUntilItsRelease)
{
    const Words held = Run("lockrecord " + std::to_string(TABLE_PURCHASE) + " " + std::to_string(purchase_));
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], "4294967295") << other_->Transcript();
    CPurchaseRecord before;
    before.CopyFrom(Purchase());

    dqtest::QueueAnswers({ui::IDOK});
    auto [shown, refused] = MarkFirstUsed();
    // The message names the user that holds the purchase, the desk and the purchase.
    EXPECT_EQ(Hooks().messageBoxTexts, Words{"This data item is locked by another user.\nIt is held by office at "
                                             "127.0.0.2.\nIt is the Purchase record Private lessons."});
    EXPECT_EQ(refused, shown);
    EXPECT_TRUE(Purchase().IsEqual(before));
    db_->RefreshItem(TABLE_PURCHASE, purchase_);
    EXPECT_TRUE(Purchase().IsEqual(before));  // the file too

    ASSERT_EQ(Run("unlockrecord " + held[0]), Words{"1"});
    auto [again, used] = MarkFirstUsed();
    EXPECT_EQ(Hooks().messageBoxTexts.size(), 1u);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].rfind("(2) ", 0), 0u) << used[0];
    EXPECT_EQ(Purchase().m_Items[0]->CountTokens('U'), 1u);
    db_->RefreshItem(TABLE_PURCHASE, purchase_);
    EXPECT_EQ(Purchase().m_Items[0]->CountTokens('U'), 1u);
}

// The teacher chosen for a lesson in the sign-in's Edit/Schedule is deleted at the other desk
// while the dialog is open: its OK stores nothing and says why; the lesson stays unused.
TEST_F(SignInCopiesTest, ALessonGivenATeacherDeletedMeanwhileIsNotStored)
{
    CPerson teacher('E');
    teacher.m_sLastName = "Kim";
    teacher.m_sFirstName = "Ida";
    ASSERT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &teacher, 0, 0, nullptr), 1);
    const std::string kim = std::to_string(teacher.m_nCode);
    ASSERT_EQ(RunUntil("person " + kim, Words{"Kim", "Ida"}), (Words{"Kim", "Ida"}));
    Hooks().dialogScripts.push_back([&](ui::Dialog& d) {
        ui::test::SelectItem(d, kActivities, 0);
        Hooks().dialogScripts.push_back([&](ui::Dialog& status) {
            ui::test::Click(status, 1118);  // Used
            ui::ComboBox* teachers = status.Combo(1159);
            ASSERT_NE(teachers, nullptr);
            ui::test::SelectItem(status, 1159, teachers->FindStringExact(-1, "Kim, Ida"));
            ASSERT_EQ(Run("answer 6"), Words{});
            ASSERT_EQ(Land("delete 6 " + kim), Words{"1"});
            Hooks().messageBoxTexts.clear();
            dqtest::QueueAnswers({ui::IDOK});
            ui::test::Click(status, 1000);
            // Refused, the dialog stays open with the choice made; the clerk cancels it.
            ui::test::Click(status, ui::IDCANCEL);
        });
        ui::test::Click(d, 1117);  // Edit/Schedule
        ui::test::Click(d, 1000);
    });
    db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    EXPECT_EQ(Hooks().messageBoxTexts,
              Words{"The teacher of a lesson of this purchase was deleted by another user. Nothing was stored."});
    EXPECT_EQ(Purchase().m_Items[0]->CountTokens('U'), 0u);
    db_->RefreshItem(TABLE_PURCHASE, purchase_);
    EXPECT_EQ(Purchase().m_Items[0]->CountTokens('U'), 0u);  // the file too
}

// The student is signed in with a lesson selected when the other desk takes the payment due: on
// its notice the sign-in lists no payment due and a balance of 0.00, the lesson still selected.
TEST_F(SignInCopiesTest, AnOpenSignInShowsThePaymentTheOtherDeskTook)
{
    const uint32_t sold = AddLessons(*db_, student_, "Ten group classes", 1, 150.0);
    ASSERT_EQ(RunUntil("payments " + std::to_string(sold), Words{"1"}), Words{"1"});
    Hooks().dialogScripts.push_back([&](ui::Dialog& d) {
        ui::ListBox* due = d.List(kPayments);
        ASSERT_EQ(due->GetCount(), 1);
        EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 150.00");
        ui::test::SelectItem(d, kActivities, 1);
        const std::string lesson = d.List(kActivities)->GetText(1);

        EXPECT_EQ(Land("recordpayment " + std::to_string(sold)), Words{"1"});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (due->GetCount() != 0 && std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(due->GetCount(), 0) << "the payment taken is still listed as due";
        EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 0.00");
        ASSERT_EQ(d.List(kActivities)->GetCurSel(), 1);
        EXPECT_EQ(d.List(kActivities)->GetText(1), lesson);
        ui::test::Click(d, 1000);
    });
    db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    EXPECT_EQ(Hooks().messageBoxTexts, Words{});
    EXPECT_EQ(Run("received " + std::to_string(sold)), Words{"1"});
}

TEST_F(SignInCopiesTest, TheKioskFindsAStudentTheOtherCopyAdded)
{
    db_->m_aUserPasswords = {"desk"};
    const Words added = Run("addperson Lindqvist Eva");
    ASSERT_EQ(added.size(), 2u);
    ASSERT_EQ(added[0], "1");
    dqtest::QueueAnswers({ui::IDOK});
    Hooks().dialogScripts.push_back([&](ui::Dialog& d) {
        ui::test::SetText(d, 1396, added[1]);
        ui::test::Focus(d, 1396);
        ui::test::PressKey(d, ui::VK_RETURN);
        ui::test::SetText(d, 1396, "DESK");
        ui::test::PressKey(d, ui::VK_RETURN);
    });
    CDialogAutoCheckIn kiosk(db_.get());
    EXPECT_EQ(kiosk.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(Hooks().messageBoxTexts,
              Words{"Nothing scheduled today for Eva Lindqvist.\nPlease check with receptionist."});
}

// A sign-in's selected line while the other desk changes the student's purchases: the lines are
// filled again on its notice, and the selection stays on the lesson or payment it was on (found by
// its purchase and what it is, not by its line or its text), or is cleared when that is gone or
// changed. Two purchases of one description make lines that read alike. (A payment can be
// deleted only while another stays on its purchase.)
struct stSignInRefillCase {
    const char* name;
    int list;           // kActivities or kPayments
    char selected;      // 'A' or 'B': the purchase whose line is selected
    const char* command;  // the other desk's; "#A" / "#B" stand for the purchases' codes
    char after;         // the purchase of the line selected afterwards; 0: none
};

void PrintTo(const stSignInRefillCase& c, std::ostream* os) { *os << c.name; }

const stSignInRefillCase kRefillCases[] = {
    {"LessonOfTheSelectedLineUsed", kActivities, 'A', "usetoken #A 0 0", 'A'},
    {"LessonOfTheLineBeforeUsed", kActivities, 'B', "usetoken #A 0 0", 'B'},
    {"SelectedLessonsPurchaseRenamed", kActivities, 'A', "retitle #A Boots", 'A'},
    {"PaymentBeforeDeleted", kPayments, 'B', "delpayment #A 0", 'B'},
    {"SelectedPaymentDeleted", kPayments, 'A', "delpayment #A 0", 0},
    {"SelectedPaymentChanged", kPayments, 'A', "setpayment #A 0 40", 0},
    {"SelectedPaymentsPurchaseRenamed", kPayments, 'A', "retitle #A Boots", 'A'},
};

class SignInRefillCopiesTest : public BesideCopyTest, public ::testing::WithParamInterface<stSignInRefillCase> {
protected:
    SignInRefillCopiesTest() : BesideCopyTest("K") {}

    // One student with two purchases alike: three private lessons and payments of 50.00 and
    // 30.00 due.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        for (char name : {'A', 'B'}) {
            purchases_[name] = AddLessons(db, student_, "Private lessons", 2);
            auto* p = static_cast<CPurchaseRecord*>(db.GetItem(TABLE_PURCHASE, purchases_[name]));
            p->m_Payments[1]->m_dAmount = 30.0;
            ASSERT_EQ(db.SaveModifiedItem(TABLE_PURCHASE, p->m_nCode, p), 1);
        }
    }
    // The purchase behind line `line` of the list, 0 for none.
    char PurchaseOf(CDialogSignIn& d, int listId, int line) const
    {
        if (line < 0) return 0;
        const auto& rows = listId == kActivities ? d.m_aActivities : d.m_aPayments;
        const auto r = static_cast<size_t>(d.List(listId)->GetItemData(line));
        if (r >= rows.size()) return '?';
        const uint32_t code = static_cast<const CPurchaseRecord*>(rows[r].record)->m_nCode;
        for (const auto& [name, c] : purchases_)
            if (c == code) return name;
        return '?';
    }
    static Words Lines(ui::ListBox& list)
    {
        Words lines;
        for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetText(i));
        return lines;
    }
    int UnscheduledLessons(char purchase)
    {
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchases_.at(purchase)));
        return static_cast<int>(p->m_Items[0]->CountTokens('N'));
    }

    uint32_t student_ = 0;
    std::map<char, uint32_t> purchases_;
};

TEST_P(SignInRefillCopiesTest, SelectionStaysOnItsEntryOrClears)
{
    const stSignInRefillCase& c = GetParam();
    std::string command = c.command;
    for (const auto& [name, code] : purchases_) {
        const std::string mark = std::string("#") + name;
        if (const size_t at = command.find(mark); at != std::string::npos) command.replace(at, 2, std::to_string(code));
    }
    Hooks().dialogScripts.push_back([&](ui::Dialog& dialog) {
        auto& d = dynamic_cast<CDialogSignIn&>(dialog);
        ui::ListBox& list = *d.List(c.list);
        for (int i = list.GetCount() - 1; i >= 0; --i)
            if (PurchaseOf(d, c.list, i) == c.selected) ui::test::SelectItem(d, c.list, i);
        ASSERT_EQ(PurchaseOf(d, c.list, list.GetCurSel()), c.selected);
        const Words before = Lines(list);
        // Another line reads as the selected one.
        ASSERT_EQ(std::count(before.begin(), before.end(), before[static_cast<size_t>(list.GetCurSel())]), 2);

        const Words answer = Land(command);
        ASSERT_FALSE(answer.empty());
        ASSERT_EQ(answer.back(), "1") << other_->Transcript();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Lines(list) == before && std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(Lines(list), before) << "the change was not shown";
        EXPECT_EQ(PurchaseOf(d, c.list, list.GetCurSel()), c.after);

        // Mark as used acts on the lesson of the line selected.
        if (c.list == kActivities) {
            ASSERT_NE(c.after, 0);
            const int a = UnscheduledLessons('A'), b = UnscheduledLessons('B');
            ui::test::Click(d, kMarkUsed);
            EXPECT_EQ(UnscheduledLessons('A'), a - (c.after == 'A' ? 1 : 0));
            EXPECT_EQ(UnscheduledLessons('B'), b - (c.after == 'B' ? 1 : 0));
        }
        ui::test::Click(d, 1000);
    });
    db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    EXPECT_EQ(Hooks().messageBoxTexts, Words{});
}

INSTANTIATE_TEST_SUITE_P(Refills, SignInRefillCopiesTest, ::testing::ValuesIn(kRefillCases),
                         [](const ::testing::TestParamInfo<stSignInRefillCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
