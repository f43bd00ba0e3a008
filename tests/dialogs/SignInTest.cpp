// The sign-in dialog on a real file: its three lists and balance, marking lessons used,
// splitting and recombining them, the payment edits on copies, and the status dialog.

#include "tests/dialogs/CheckInFixture.h"

#include "database/TeacherActivityData.h"
#include "dialogs/DialogSetStatus.h"
#include "dialogs/DialogSignIn.h"
#include "widgets/DateTimeControl.h"
#include "platform/host/Format.h"

#include <algorithm>

namespace {

// Control ids of the sign-in dialog. The tests reach its lists through d.List and its buttons and
// labels through GetDlgItem, Click and GetDlgItemText.
constexpr int kActivities = 1181;
constexpr int kPayments = 1185;
constexpr int kPayAsYouGo = 1186;
constexpr int kBalance = 1391;
constexpr int kEditSchedule = 1117;
constexpr int kMarkUsed = 1189;
constexpr int kSplit = 1191;
constexpr int kUnsplit = 1350;
constexpr int kMarkPaid = 1341;
constexpr int kShowPicture = 1354;

// A static_cast, so the caller must pass the dialog that RunSignIn opened. Any other ui::Dialog
// would give undefined behaviour.
CDialogSignIn& SignIn(ui::Dialog& d) { return static_cast<CDialogSignIn&>(d); }

class SignInTest : public CheckInTest {
protected:
    void RunSignIn(const std::function<void(ui::Dialog&)>& script)
    {
        // The script is queued before the call because the dialog runs inside db_->RunSignIn, and
        // the script is what drives it and finally clicks 1000 to close it.
        Script(script);
        db_->RunSignIn(student_);
    }
    // The stored purchase equals the one read back from the file.
    void ExpectFileEqualsMemory(uint32_t code)
    {
        // A copy of the purchase as it stands in memory; Reopen reads the file again, so the
        // comparison shows that every change made in memory also reached the file.
        CPurchaseRecord before;
        before.CopyFrom(Purchase(code));
        Reopen();
        EXPECT_TRUE(Purchase(code).IsEqual(before));
        // student_ is looked up again by its code, so later steps use the person of the reopened
        // file rather than the pointer from before Reopen.
        student_ = static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_->m_nCode));
    }
};

TEST_F(SignInTest, AStudentWithoutPurchasesHasEmptyListsAndNoBalance)
{
    RunSignIn([&](ui::Dialog& d) {
        // Only one student exists in the fixture, so the title names her and every list starts
        // empty.
        EXPECT_EQ(d.GetTemplateId(), 146);
        EXPECT_EQ(d.GetWindowText(), "Sign-in for Zelda Quill");
        for (int id : {kActivities, kPayments, kPayAsYouGo}) EXPECT_TRUE(Lines(d, id).empty());
        EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 0.00");
        // With no purchase there is nothing to show a picture for, so the button starts disabled.
        EXPECT_FALSE(d.GetDlgItem(kShowPicture)->IsWindowEnabled());
        ui::test::Click(d, 1000);
    });
}

TEST_F(SignInTest, RowsFoldUnscheduledLessonsAndOrderPayments)
{
    // Six unscheduled lessons priced 300.00 with three payments of 100.00: one scheduled twenty
    // days after Today(9), one unscheduled with no date, and one received three days ago.
    CPurchaseRecord* lessons = AddLessons("NNNNNN", {}, 300.0, {{'S', 100.0, Today(9) + 20}, {'U', 100.0, 0.0},
                                                                {'R', 100.0, DaysAgo(3)}});
    // Only the third token is split, so five lessons still fold into one "(5)" row and the split
    // one gets a row of its own.
    lessons->m_Items[0]->m_Tokens[2]->m_nSplitCount = 1;  // a split lesson has a row of its own
    db_->SaveModifiedItem(TABLE_PURCHASE, lessons->m_nCode, lessons);
    // A payment record of its own, not part of the purchase, still unreceived; it lands in the
    // pay-as-you-go list rather than the payments list.
    auto due = std::make_unique<CPaymentRecord>();
    due->m_cType = 'R';
    due->m_nPerson = student_->m_nCode;
    due->m_sText = "Workshop";
    due->m_dAmount = 35.0;
    due->m_cReceived = 'U';
    const uint32_t dueCode = Add(TABLE_PAYMENT, std::move(due))->m_nCode;

    RunSignIn([&](ui::Dialog& d) {
        // Both undated: in the order of their schedule texts.
        std::vector<std::string> rows = Lines(d, kActivities);
        // Sorted so the check does not depend on which of the two rows comes first.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::string>{"(5) Unscheduled item from purchase Private lessons",
                                                  "Unscheduled item from purchase Private lessons [Split 1 times]"}));
        const std::vector<std::string> payments = Lines(d, kPayments);
        // The received payment is not listed as due, which leaves the scheduled and the
        // unscheduled one.
        ASSERT_EQ(payments.size(), 2u);
        EXPECT_EQ(SignIn(d).m_aPayments[0].date, 0.0);  // the unscheduled one first
        EXPECT_EQ(SignIn(d).m_aPayments[1].date, Today(9) + 20);
        // Price 300 less 100 received, and the workshop still due.
        EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 235.00");
        ASSERT_EQ(Lines(d, kPayAsYouGo), std::vector<std::string>{"Workshop @ 35.00"});
        // Item data of a pay-as-you-go row is -1 minus the payment's code, so it is always
        // negative and can't be mistaken for a row index. A code of 4, for example, is stored as
        // -5.
        EXPECT_EQ(d.List(kPayAsYouGo)->GetItemData(0), -1 - static_cast<intptr_t>(dueCode));
        ui::test::Click(d, 1000);
    });
}

TEST_F(SignInTest, LessonUsedSplitAndRecombined)
{
    db_->m_Parameters.SetFloat(param::kFlashSeconds, 0.0f);
    // Three unscheduled lessons priced 150.00, with one unscheduled payment of the whole price.
    const uint32_t code = AddLessons("NNN", {}, 150.0, {{'U', 150.0, 0.0}})->m_nCode;
    const uint32_t teacher = [&] {
        auto t = std::make_unique<CPerson>('E');
        t->m_sLastName = "Mendez";
        t->m_sFirstName = "Rosa";
        return Add(TABLE_PERSON, std::move(t))->m_nCode;
    }();
    student_->m_nTeacher = teacher;
    CPurchaseRecord original;
    // The untouched purchase, kept to prove afterwards that split and unsplit left no trace.
    original.CopyFrom(Purchase(code));

    RunSignIn([&](ui::Dialog& d) {
        ASSERT_EQ(Lines(d, kActivities).size(), 1u);
        // All three unused lessons fold into one row counted "(3) ".
        EXPECT_EQ(Lines(d, kActivities)[0].rfind("(3) ", 0), 0u);
        // Split and Unsplit follow the selection: a lesson row enables them.
        EXPECT_FALSE(d.GetDlgItem(kSplit)->IsWindowEnabled());
        Pick(d, kActivities, "(3)");
        EXPECT_TRUE(d.GetDlgItem(kSplit)->IsWindowEnabled());

        // Splitting marks the first token with a split count of 1 and adds a twin token, which
        // makes four tokens in all.
        ui::test::Click(d, kSplit);
        const CScheduleToken& split = *Purchase(code).m_Items[0]->m_Tokens[0];
        EXPECT_EQ(split.m_nSplitCount, 1u);
        EXPECT_EQ(Purchase(code).m_Items[0]->m_Tokens.size(), 4u);
        // The split lesson and its twin stand apart; the two unsplit ones still fold.
        const std::vector<std::string> rows = Lines(d, kActivities);
        // Three rows: the split lesson, its twin, and the remaining two folded as "(2)".
        ASSERT_EQ(rows.size(), 3u) << rows[0];

        Pick(d, kActivities, "Unscheduled item from purchase Private lessons [Split");
        // Unsplit removes the twin and clears the split count, giving back three plain tokens.
        ui::test::Click(d, kUnsplit);
        EXPECT_EQ(Purchase(code).m_Items[0]->m_Tokens.size(), 3u);
        EXPECT_EQ(Purchase(code).m_Items[0]->m_Tokens[0]->m_nSplitCount, 0u);

        Pick(d, kActivities, "(3)");
        // After the recombine the folded row again counts three; marking one used drops it to "(2)
        // ".
        ui::test::Click(d, kMarkUsed);
        const CScheduleToken& used = *Purchase(code).m_Items[0]->m_Tokens[0];
        EXPECT_EQ(used.m_cState, 'U');
        // The use is dated Today(9), the same moment SetStatusTest expects as a stamp date.
        EXPECT_EQ(used.m_dDate, Today(9));
        EXPECT_EQ(used.m_nField8, teacher);  // the student's own teacher
        EXPECT_EQ(Lines(d, kActivities)[0].rfind("(2) ", 0), 0u);
        ui::test::Click(d, 1000);
    });
    // Split then unsplit gave the lesson back as it was: only the use changed the purchase.
    CPurchaseRecord expected;
    expected.CopyFrom(original);
    // Only the first token is taken from the stored purchase. Any other change, such as a twin
    // left behind, makes IsEqual fail.
    expected.m_Items[0]->m_Tokens[0]->CopyFrom(*Purchase(code).m_Items[0]->m_Tokens[0]);
    EXPECT_TRUE(Purchase(code).IsEqual(expected));
    ExpectFileEqualsMemory(code);
}

TEST_F(SignInTest, UnsplitRefusals)
{
    // Two plain lessons, so Unsplit has nothing to recombine.
    const uint32_t code = AddLessons("NN", {}, 100.0, {})->m_nCode;
    // One answer for the single refusal box expected.
    Answer({ui::IDOK});
    RunSignIn([&](ui::Dialog& d) {
        Pick(d, kActivities, "(2)");
        ui::test::Click(d, kUnsplit);
        ui::test::Click(d, 1000);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Not a split lesson"});
    // The refusal changes nothing: still two tokens.
    EXPECT_EQ(Purchase(code).m_Items[0]->m_Tokens.size(), 2u);
}

TEST_F(SignInTest, MarkAsPaidThenCancelChangesNothing)
{
    // One lesson priced 80.00, with one payment of 80.00 scheduled a week after Today(9).
    const uint32_t code = AddLessons("N", {}, 80.0, {{'S', 80.0, Today(9) + 7}})->m_nCode;
    CPurchaseRecord before;
    before.CopyFrom(Purchase(code));
    RunSignIn([&](ui::Dialog& d) {
        Pick(d, kPayments, "");
        // The script for the payment dialog is queued before the click that opens it, and cancels
        // it.
        Script([](ui::Dialog& payment) { ui::test::Click(payment, ui::IDCANCEL); });
        ui::test::Click(d, kMarkPaid);
        // Cancelling the payment dialog leaves both the purchase and the balance unchanged.
        EXPECT_TRUE(Purchase(code).IsEqual(before));
        EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 80.00");
        // OK in the payment dialog stores it received.
        Pick(d, kPayments, "");
        Script([](ui::Dialog& payment) { ui::test::Click(payment, 1000); });
        ui::test::Click(d, kMarkPaid);
        // The payment's kind turns to 'R'; it leaves the list of dues and takes the balance to
        // 0.00.
        EXPECT_EQ(Purchase(code).m_Payments[0]->m_cKind, 'R');
        EXPECT_TRUE(Lines(d, kPayments).empty());
        EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 0.00");
        ui::test::Click(d, 1000);
    });
    ExpectFileEqualsMemory(code);
}

TEST_F(SignInTest, NoSelectionIsTold)
{
    // One OK for each of the two "No item selected" boxes.
    Answer({ui::IDOK, ui::IDOK});
    RunSignIn([&](ui::Dialog& d) {
        // No row is selected in either list, so both buttons only tell the clerk.
        ui::test::Click(d, kMarkUsed);
        ui::test::Click(d, kMarkPaid);
        ui::test::Click(d, 1000);
    });
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"No item selected", "No item selected"}));
}

TEST_F(SignInTest, LimitedItemUseIsLinkedToTheChosenActivity)
{
    CPriceListItem* salsa = AddClass("Salsa", NO_CODE, {Today(18)});
    // The item allows three uses: after one, GetUnusedCount gives 2.
    const uint32_t code = AddLimited(*salsa, 'N', 3, 0, DaysAgo(2))->m_nCode;
    RunSignIn([&](ui::Dialog& d) {
        Pick(d, kActivities, "Limited quantity item");
        Script([](ui::Dialog& menu) {
            EXPECT_EQ(menu.GetWindowText(), "Select activity");
            ui::test::PressKey(menu, ui::VK_RETURN);
        });
        ui::test::Click(d, kMarkUsed);
        ui::test::Click(d, 1000);
    });
    const CPurchaseItem& item = *Purchase(code).m_Items[0];
    // One use splits the item into two tokens: the use, and an unused token standing for the two
    // uses left.
    ASSERT_EQ(item.m_Tokens.size(), 2u);
    EXPECT_EQ(item.CountTokens('N'), 1u);  // an unused token stays for the uses left
    ASSERT_EQ(item.CountTokens('U'), 1u);
    // Token order is not fixed, so the use is found by its 'U' state.
    const CScheduleToken& use = *item.m_Tokens[item.m_Tokens[0]->m_cState == 'U' ? 0 : 1];
    EXPECT_EQ(use.m_nActivity, salsa->m_nCode);
    EXPECT_EQ(use.m_dDate, Today(18));
    EXPECT_EQ(item.GetUnusedCount(), 2u);
}

// ---- The status dialog ----

class SetStatusTest : public CheckInTest {};

TEST_F(SetStatusTest, UnchangedOkCancelsAndUnscheduleStoresNoDate)
{
    // A scheduled token at 15:00 today, stamped by user 7 three days ago; the stamp shows whether
    // OK stored anything.
    CScheduleToken token;
    token.m_cKind = 'p';
    token.m_cState = 'S';
    token.m_dDate = Today(15);
    token.m_cStampUser = 7;
    token.m_dStampDate = DaysAgo(3);
    {
        CDialogSetStatus dialog(db_.get(), &token);
        Script([](ui::Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 231);
            EXPECT_EQ(d.GetDlgItemText(1311), "Tuesday March 10, 2026, 03:00PM");
            ui::test::Click(d, 1000);
        });
        // OK with nothing changed returns IDCANCEL and keeps the old stamp.
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
        EXPECT_EQ(token.m_cStampUser, 7);
        EXPECT_EQ(token.m_dStampDate, DaysAgo(3));
    }
    CDialogSetStatus dialog(db_.get(), &token);
    Script([](ui::Dialog& d) {
        // Control 1121 makes the token unscheduled: the state goes back to 'N' and the date is
        // cleared to 0.
        ui::test::Click(d, 1121);
        ui::test::Click(d, 1000);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(token.m_cState, 'N');
    EXPECT_EQ(token.m_dDate, 0.0);
    // A stored change restamps the token with user 1 at Today(9).
    EXPECT_EQ(token.m_cStampUser, 1);
    EXPECT_EQ(token.m_dStampDate, Today(9));
}

// Opened by the sign-in's road, the dialog's OK stores the lesson: a conflict the store asks about
// and the clerk refuses keeps the dialog open with what was chosen; allowed, the lesson is stored.
TEST_F(SetStatusTest, ARefusedConflictStaysOpen)
{
    // Rosa is booked with Eva at 15:00 today; Zelda's lesson is then moved onto that hour.
    auto teacher = std::make_unique<CPerson>('E');
    teacher->m_sLastName = "Mendez";
    teacher->m_sFirstName = "Rosa";
    const uint32_t rosa = Add(TABLE_PERSON, std::move(teacher))->m_nCode;
    // Rosa teaches another student at 15:00.
    auto booked = NewPurchase("Private lessons");
    booked->m_nPerson = AddStudent("Lindqvist", "Eva")->m_nCode;
    auto item = std::make_unique<CPurchaseItem>();
    item->m_cKind = 'p';
    item->m_sName = "Private lesson";
    item->m_Tokens.push_back(Token('p', 'S', Today(15), NO_CODE));
    item->m_Tokens[0]->m_nField8 = rosa;
    booked->m_Items.push_back(std::move(item));
    Add(TABLE_PURCHASE, std::move(booked));

    // Zelda's own lesson with Rosa, still unscheduled.
    CPurchaseRecord* mine = AddLessons("N");
    mine->m_Items[0]->m_Tokens[0]->m_nField8 = rosa;
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, mine->m_nCode, mine), 1);
    // The first conflict question is refused and the second allowed, one per OK click.
    Answer({ui::IDNO, ui::IDYES});
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1313), "Zelda Quill: Private lesson") << "whose lesson it is";
        // Control 1117 is clicked before the date is set on control 1010, and the date is set to
        // 15:00.
        ui::test::Click(d, 1117);
        auto* date = dynamic_cast<CDateTime*>(d.GetDlgItem(1010));
        ASSERT_NE(date, nullptr);
        date->SetValue(Today(15));
        // The refused question keeps the dialog open with its choices, so a second OK asks again
        // and, allowed, ends it.
        ui::test::Click(d, 1000);
        EXPECT_FALSE(d.HasEnded());
        ui::test::Click(d, 1000);
        EXPECT_TRUE(d.HasEnded());
    });
    // Returns 1 because the second answer let the lesson be stored.
    EXPECT_EQ(db_->EditTokenStatusOf(mine, db_->ShowToken(*mine, 0, 0), 1), 1);
    const std::string question = "Apparent conflict for Rosa Mendez at Tuesday March 10, 2026, 03:00PM.\n"
                                 "Booked then: Private lesson for Eva Lindqvist with Rosa Mendez at 03:00PM.\n"
                                 "Allow it?";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{question, question}));
    // The lesson is stored scheduled at the chosen 15:00, despite Rosa's booking.
    EXPECT_EQ(Purchase(mine->m_nCode).m_Items[0]->m_Tokens[0]->m_cState, 'S');
    EXPECT_EQ(Purchase(mine->m_nCode).m_Items[0]->m_Tokens[0]->m_dDate, Today(15));
}

// A lesson moved to 15:00 with Rosa in studio A is asked about only when Rosa, studio A or the
// student is booked at that time: never for a booking at another time that day or on another day.
TEST_F(SetStatusTest, AConflictIsAskedOnlyForABookingAtTheSameTime)
{
    // Adds an employee and returns the code it was given.
    const auto employee = [&](const char* last, const char* first) {
        auto p = std::make_unique<CPerson>('E');
        p->m_sLastName = last;
        p->m_sFirstName = first;
        return Add(TABLE_PERSON, std::move(p))->m_nCode;
    };
    const uint32_t rosa = employee("Mendez", "Rosa");
    const uint32_t ivan = employee("Petrov", "Ivan");
    const uint32_t studioA = AddCategory("Studio A", 'R')->m_nCode;
    const uint32_t studioB = AddCategory("Studio B", 'R')->m_nCode;
    const uint32_t eva = AddStudent("Lindqvist", "Eva")->m_nCode;
    const uint32_t zelda = student_->m_nCode;
    // Each booking shares exactly one thing with the moved lesson (Rosa, studio A, or Zelda), and
    // the question names that one.
    struct Who {
        const char* name;
        uint32_t student, teacher, room;
        const char* asked;  // the name the question is for
        const char* booked;
    } whos[] = {
        {"same teacher", eva, rosa, studioB, "Rosa Mendez", "Private lesson for Eva Lindqvist with Rosa Mendez"},
        {"another teacher", eva, ivan, studioA, "Studio A", "Private lesson for Eva Lindqvist with Ivan Petrov"},
        {"same student", zelda, ivan, studioB, "Zelda Quill", "Private lesson for Zelda Quill with Ivan Petrov"},
    };
    // Only the same time of the same day counts as a conflict.
    struct When {
        const char* name;
        DATE at;
        bool asked;
    } whens[] = {{"same time", Today(15), true}, {"other time that day", Today(11), false},
                 {"another day", Today(15) + 2, false}};
    // Three bookings times three times give nine cases, each run against a fresh pair of
    // purchases.
    for (const Who& who : whos)
        for (const When& when : whens) {
            SCOPED_TRACE(Format("%s, %s", who.name, when.name));
            auto other = NewPurchase("Private lessons");
            other->m_nPerson = who.student;
            auto item = std::make_unique<CPurchaseItem>();
            item->m_cKind = 'p';
            item->m_sName = "Private lesson";
            item->m_Tokens.push_back(Token('p', 'S', when.at, NO_CODE));
            item->m_Tokens[0]->m_nField8 = who.teacher;
            item->m_Tokens[0]->m_nField9 = who.room;
            other->m_Items.push_back(std::move(item));
            const uint32_t otherCode = Add(TABLE_PURCHASE, std::move(other))->m_nCode;
            // Zelda's lesson starts scheduled at 10:00 today; a refused move leaves it there.
            CPurchaseRecord* mine = AddLessons("S", {Today(10)});
            const stShownToken shown = db_->ShowToken(*mine, 0, 0);
            CScheduleToken moved;
            // A copy of the shown token, moved to 15:00 with Rosa in studio A, is what
            // SetTokenStatus is asked to store.
            moved.CopyFrom(shown.token);
            moved.m_dDate = Today(15);
            moved.m_nField8 = rosa;
            moved.m_nField9 = studioA;
            // Cleared so that Boxes holds only this case's question.
            ui::test::GetHooks().messageBoxTexts.clear();
            // An answer is queued only when a question is expected. An unexpected box would then
            // find no answer queued.
            if (when.asked) Answer({ui::IDNO});
            // Returns 0 when the clerk refuses the conflict and 1 when the move is stored.
            EXPECT_EQ(db_->SetTokenStatus(mine, shown, moved, 1), when.asked ? 0 : 1);
            if (when.asked) {
                EXPECT_EQ(Boxes(), std::vector<std::string>{Format(
                                       "Apparent conflict for %s at Tuesday March 10, 2026, 03:00PM.\n"
                                       "Booked then: %s at 03:00PM.\nAllow it?",
                                       who.asked, who.booked)});
            } else {
                EXPECT_TRUE(Boxes().empty());
            }
            EXPECT_EQ(Purchase(mine->m_nCode).m_Items[0]->m_Tokens[0]->m_dDate, when.asked ? Today(10) : Today(15));
            // Out of the next case's way: a cancelled purchase books nobody.
            for (uint32_t code : {otherCode, mine->m_nCode})
                static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code))->m_nStatus =
                    CPurchaseRecord::STATUS_CANCELLED;
        }
}

// Marking a lesson used books nothing new: the student's weekly class at the times of the
// purchase's other lessons asks nothing.
TEST_F(SetStatusTest, MarkingALessonUsedAsksAboutNothing)
{
    // A weekly class for Zelda at 15:00, running four weeks on from today.
    auto weekly = std::make_unique<CScheduleRecord>();
    weekly->m_sText = "Tuesday class";
    weekly->m_cRepeat = 'W';
    weekly->m_dFirstDate = Today(15);
    weekly->m_dLastDate = Today(15) + 28;
    weekly->m_nStudent = student_->m_nCode;
    weekly->m_nDuration = 60;
    Add(TABLE_SCHEDULE, std::move(weekly));
    // The three lessons fall on the class's first three dates and times.
    CPurchaseRecord* mine = AddLessons("SSS", {Today(15), Today(15) + 7, Today(15) + 14});
    const stShownToken shown = db_->ShowToken(*mine, 0, 0);
    CScheduleToken used;
    used.CopyFrom(shown.token);
    // Only the state changes, so the use books no new time and asks nothing.
    used.m_cState = 'U';
    EXPECT_EQ(db_->SetTokenStatus(mine, shown, used, 1), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Purchase(mine->m_nCode).m_Items[0]->m_Tokens[0]->m_cState, 'U');
}

}  // namespace

namespace {

// The balance sign-in tells: a refund is not owed again, and what is paid off shows 0.00.
TEST_F(SignInTest, BalanceOwesNoRefundAndPaidOffShowsZero)
{
    // Each case is a price, its payments as kind, amount and date, and the balance text expected.
    struct stCase {
        const char* name;
        double price;
        std::vector<std::tuple<char, double, DATE>> payments;
        const char* balance;
    };
    // Eleven payments of 83.33 make 916.63, and the last of 83.37 brings the total to 1000.00. The
    // balance must read 0.00 even if the floating-point sum is not exactly 1000.
    std::vector<std::tuple<char, double, DATE>> twelfths(11, {'R', 83.33, 0.0});
    twelfths.push_back({'R', 83.37, 0.0});
    // 200.00 less 100.00 paid gives 100.00; the 30.00 refund does not add to what is owed.
    const stCase cases[] = {
        {"200.00 contract, 100.00 paid, 30.00 refunded", 200.0, {{'R', 100.0, 0.0}, {'F', 30.0, 0.0}},
         "Balance due: 100.00"},
        {"1000.00 paid as 11 x 83.33 + 83.37", 1000.0, twelfths, "Balance due: 0.00"},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds another purchase for the same student, so the previous one has to stop
        // counting.
        CPurchaseRecord* p = AddLessons("N", {}, c.price, c.payments);
        RunSignIn([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(kBalance), c.balance);
            ui::test::Click(d, 1000);
        });
        // Converted: out of the next case (a cancelled one keeps the money paid on it).
        p->m_nStatus = 0;
    }
}

// "Mark as paid", then OK with nothing touched, on a payment that has its receipt number: stored
// received, and the balance with it. A payment without a date of its own (unscheduled, though
// dated with the day of sale) is received today; a scheduled one keeps its day.
TEST_F(SignInTest, MarkAsPaidThenOkUntouchedStoresItReceived)
{
    struct stCase {
        const char* name;
        char kind;
        DATE date;
        DATE received;
    };
    // An unscheduled payment is received today whatever date it had; a scheduled one keeps its own
    // date.
    const stCase cases[] = {
        {"unscheduled, dated the day of sale", 'U', DaysAgo(30), DaysAgo(0)},
        {"unscheduled, no date", 'U', 0.0, DaysAgo(0)},
        {"scheduled", 'S', Today(9) + 7, Today(9) + 7},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPurchaseRecord* p = AddLessons("N", {}, 80.0, {{c.kind, 80.0, c.date}});
        p->m_Payments[0]->m_nReference = 7;
        ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, p->m_nCode, p), 1);
        const uint32_t code = p->m_nCode;
        RunSignIn([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 80.00");
            Pick(d, kPayments, "Payment $80.00");
            Script([](ui::Dialog& payment) { ui::test::Click(payment, 1000); });
            ui::test::Click(d, kMarkPaid);
            EXPECT_TRUE(Lines(d, kPayments).empty());
            EXPECT_EQ(d.GetDlgItemText(kBalance), "Balance due: 0.00");
            ui::test::Click(d, 1000);
        });
        const CSchedulePayment& paid = *Purchase(code).m_Payments[0];
        EXPECT_EQ(paid.m_cKind, 'R');
        // Dates are doubles, so they are compared with EXPECT_DOUBLE_EQ.
        EXPECT_DOUBLE_EQ(paid.m_dDate, c.received);
        EXPECT_EQ(paid.m_nReference, 7u);
        ExpectFileEqualsMemory(code);
        // Converted: out of the next case (a cancelled one keeps the money paid on it).
        auto* stored = static_cast<CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, code));
        stored->m_nStatus = 0;
    }
}

// A 50-unit lesson split into three parts (25, then 13 + 12) and used counts its 50 units once.
TEST_F(SignInTest, ALessonSplitTwiceCountsItsWholeValueWhenUsed)
{
    const uint32_t type = AddType("Waltz")->m_nCode;
    // One lesson with a value of 50 units, of type Waltz, and already paid in full.
    CPurchaseRecord* p = AddLessons("N", {}, 60.0, {{'R', 60.0, DaysAgo(10)}});
    p->m_Items[0]->m_nType = type;
    p->m_Items[0]->m_Tokens[0]->m_nLessonValue = 50;
    ASSERT_EQ(db_->SaveModifiedItem(TABLE_PURCHASE, p->m_nCode, p), 1);
    const uint32_t code = p->m_nCode;
    // A teacher for the student, so each use has one to take.
    student_->m_nTeacher = [&] {
        auto t = std::make_unique<CPerson>('E');
        t->m_sLastName = "Mendez";
        return Add(TABLE_PERSON, std::move(t))->m_nCode;
    }();
    RunSignIn([&](ui::Dialog& d) {
        // The first split halves 50 into 25 + 25. The second splits one of those halves into 13 +
        // 12.
        Pick(d, kActivities, "Unscheduled");
        ui::test::Click(d, kSplit);
        Pick(d, kActivities, "Unscheduled");
        ui::test::Click(d, kSplit);
        std::vector<int32_t> values;
        for (const auto& t : Purchase(code).m_Items[0]->m_Tokens) values.push_back(t->m_nLessonValue);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, (std::vector<int32_t>{12, 13, 25}));
        // Each use folds one part away, so three uses empty the list.
        for (int used = 0; used < 3; ++used) {
            Pick(d, kActivities, "Unscheduled");
            ui::test::Click(d, kMarkUsed);
        }
        EXPECT_TRUE(Lines(d, kActivities).empty());
        ui::test::Click(d, 1000);
    });
    std::vector<stActivityCount> list;
    db_->PrepareBasicItemTotals(list);
    // Totals from DaysAgo(0) to DaysAgo(-1) take in today's three uses.
    db_->SumItemActivity(DaysAgo(0), DaysAgo(-1), list);
    const auto row = std::find_if(list.begin(), list.end(), [&](const stActivityCount& t) { return t.nCode == type; });
    ASSERT_NE(row, list.end());
    // Three parts counted as three uses, yet their units add up to 25 + 13 + 12 = 50, the lesson's
    // value counted once.
    EXPECT_EQ(row->nTaken, 3u);
    EXPECT_EQ(row->nTakenUnits, 50u);
}

}  // namespace
