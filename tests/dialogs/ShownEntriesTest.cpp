// Entries inside a record (a purchase's scheduled payments, a person's interviews) acted on from a
// list, a dialog or a question while the other copy (tests/driver) deletes or changes the entry,
// or deletes another one so that the entry shown moves. The action works on the entry shown, found
// again under the lock, or stops with a message and changes nothing; never on whatever now stands
// at the entry's old place. The suite is also built with AddressSanitizer (scripts/test.sh).

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/PageSchedulePerson.h"
#include "dialogs/PropertySheetPerson.h"
#include "platform/host/Format.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PropertyPage.h"
#include "records/Interview.h"
#include "records/ScheduleRecord.h"
#include "tests/support/BesideCopyTest.h"
#include "tests/views/ListViewFrame.h"
#include "views/InterviewView.h"
#include "views/PaymentView.h"
#include "views/ScheduleGrid.h"
#include "views/ScheduleView.h"

namespace {

using Words = std::vector<std::string>;

// What the other desk does meanwhile: deletes the entry shown, changes it, deletes the other
// entry of the record (the entry shown then stands at another place), or moves the entry shown.
enum class Other { DeletesShown, ChangesShown, DeletesOther, MovesShown };

struct stShownCase {
    const char* holder;
    Other other;
    // What this desk was told.
    Words messages;
    // The record's entries in the file afterwards: payments as "<kind><amount> <description>",
    // interviews as "<kind> <first comment line>".
    Words after;
};

const char* const kChanged = "This item was changed by another user. Nothing was done; please look at it again.";
// The delete question of the call (the first interview), named by its person and date.
const char* const kInterviewQuestion = "Are you sure you want to delete interview?\nQuill, Zelda: 05/08/2026";
const char* const kPersonGone = "This person was deleted by another user. Nothing was stored.";

void PrintTo(const stShownCase& c, std::ostream* os) { *os << c.holder; }

std::string CaseName(const ::testing::TestParamInfo<stShownCase>& info)
{
    std::string name = info.param.holder;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const char* other[] = {"_ShownDeleted", "_ShownChanged", "_OtherDeleted", "_ShownMoved"};
    return name + other[static_cast<int>(info.param.other)];
}

bool IsInterviewHolder(const std::string& holder) { return holder.rfind("interview", 0) == 0; }
bool IsLessonHolder(const std::string& holder)
{
    return holder.find("Mark as used") != std::string::npos || holder.find("status dialog") != std::string::npos;
}

class ShownEntriesTest : public BesideCopyTest, public ::testing::WithParamInterface<stShownCase> {
protected:
    ShownEntriesTest() : BesideCopyTest("E") {}

    // A student with a purchase of two lessons booked for May and June and two payments due,
    // May's 40.00 and June's 60.00, and two contact records, a call and a later visit.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        CPurchaseRecord purchase;
        purchase.m_nPerson = student_;
        purchase.m_sDescription = "Lessons";
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Private lesson";
        item->m_cKind = 'p';
        item->m_nCount = 2;
        for (const DATE date : {kMay, kJune}) {
            auto token = std::make_unique<CScheduleToken>();
            token->m_cKind = 'p';
            token->m_cState = 'S';
            token->m_dDate = date;
            token->m_nField8 = 0;
            item->m_Tokens.push_back(std::move(token));
        }
        purchase.m_Items.push_back(std::move(item));
        for (const auto& [date, amount] : {std::pair{kMay, 40.0}, std::pair{kJune, 60.0}}) {
            auto payment = std::make_unique<CSchedulePayment>();
            payment->m_cKind = 'S';
            payment->m_dDate = date;
            payment->m_dAmount = amount;
            payment->m_sDescription = "Lessons";
            purchase.m_Payments.push_back(std::move(payment));
        }
        ASSERT_EQ(db.AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
        purchase_ = purchase.m_nCode;
        ASSERT_EQ(db.ChangeItem(TABLE_PERSON, student_,
                                [](void* copy) {
                                    auto& p = *static_cast<CPerson*>(copy);
                                    for (const auto& [kind, date] : {std::pair{'P', kMay}, std::pair{'V', kJune}}) {
                                        auto interview = std::make_unique<CInterview>();
                                        interview->m_cKind = kind;
                                        interview->m_dDate = date;
                                        interview->m_Comments = {"first"};
                                        p.m_Interviews.push_back(std::move(interview));
                                    }
                                    return true;
                                }),
                  1);
    }

    // The other desk's change, landed here (its notice arrived; read at once unless a window
    // holds the refresh).
    void OtherDeskActs()
    {
        const bool interviews = IsInterviewHolder(GetParam().holder);
        const std::string place = GetParam().other == Other::DeletesOther ? " 1" : " 0";
        std::string command;
        if (IsLessonHolder(GetParam().holder) && GetParam().other == Other::MovesShown)
            command = "addtokens " + std::to_string(purchase_) + " 1 first";  // an item put before the lesson's
        else if (IsLessonHolder(GetParam().holder))
            command = "canceltoken " + std::to_string(purchase_) + " 0" + place;
        else if (interviews && GetParam().other == Other::ChangesShown)
            command = "setinterview " + std::to_string(student_) + " 0 fixed";
        else if (interviews && GetParam().other == Other::MovesShown)
            command = "swapinterviews " + std::to_string(student_);
        else if (interviews)
            command = "delinterview " + std::to_string(student_) + place;
        else if (GetParam().other == Other::ChangesShown)
            command = "setpayment " + std::to_string(purchase_) + place + " 45";
        else
            command = "delpayment " + std::to_string(purchase_) + place;
        ASSERT_EQ(Land(command), Words{"1"});
    }
    // The record's entries as the file holds them, read here after a refresh.
    Words After()
    {
        RefreshNow();
        Words entries;
        if (IsLessonHolder(GetParam().holder)) {
            const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
            for (const auto& item : p->m_Items) {
                if (item->m_sName != "Private lesson") continue;
                std::string states;
                for (const auto& t : item->m_Tokens) states += t->m_cState;
                entries.push_back(states);
            }
        } else if (IsInterviewHolder(GetParam().holder)) {
            const auto* p = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, student_));
            for (const auto& i : p->m_Interviews)
                entries.push_back(std::string(1, i->m_cKind) + " " + (i->m_Comments.empty() ? "" : i->m_Comments[0]));
        } else {
            const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_));
            for (const auto& pay : p->m_Payments)
                entries.push_back(Format("%c%.2f %s", pay->m_cKind, pay->m_dAmount, pay->m_sDescription.c_str()));
        }
        return entries;
    }
    void AllowMessages() { dqtest::QueueAnswers({ui::IDOK, ui::IDOK, ui::IDOK}); }
    // The scheduled payment dialog, answered OK with the description changed.
    static void PaymentDialogOk()
    {
        Script([](ui::Dialog& payment) {
            ui::test::SetText(payment, 1077, "Edited");
            ui::test::Click(payment, 1000);
        });
    }
    // Shows a list view in a frame of its own and highlights the first line `wanted` accepts.
    void ShowView(CScrollBase& view) { dqtest::ShowListView(frame_, view, db_.get()); }
    template <class View>
    void ShowAndHighlight(View& view, const std::function<bool(const stDataToken&)>& wanted)
    {
        ASSERT_NO_FATAL_FAILURE(ShowView(view));
        dqtest::HighlightFirstEntry(view, wanted);
    }
    // The status dialog, next to open: the other desk acts while it is open, and the lesson is
    // marked used on OK.
    void StatusDialogMarksUsed()
    {
        Script([this](ui::Dialog& status) {
            OtherDeskActs();
            ui::test::Click(status, 1118);
            ui::test::Click(status, 1000);
        });
    }
    static bool IsMay(const stDataToken& e) { return e.type == 'p' && std::floor(e.date) == std::floor(kMay); }
    // The other desk acts just before the action, its notice not read yet (a question holds the
    // refresh, or the notice is still on its way): a window that follows the notices still
    // shows the entry as it was, and the action's own save reads the change.
    void WhileHeld(const std::function<void()>& act)
    {
        db_->DisableRefreshOn("test");
        OtherDeskActs();
        act();
        db_->DisableRefreshOff("test");
    }

    static constexpr DATE kMay = 46150.5;   // 8 May 2026, noon
    static constexpr DATE kJune = 46181.5;  // 8 June 2026, noon
    uint32_t student_ = 0;
    uint32_t purchase_ = 0;
    std::unique_ptr<ui::FrameWindow> frame_;
};

TEST_P(ShownEntriesTest, ActsOnTheEntryShownOrRefuses)
{
    const std::string holder = GetParam().holder;
    if (holder == "interview view Delete") dqtest::QueueAnswers({ui::IDYES});
    AllowMessages();
    if (holder == "payment view Delete" || holder == "payment view Edit") {
        CPaymentView view;
        ShowAndHighlight(view, IsMay);
        if (holder == "payment view Edit") PaymentDialogOk();
        WhileHeld([&] {
            if (holder == "payment view Delete") view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
            else view.OnCommand(CScrollBase::kCmdEditLine, 0);
        });
        view.DestroyWindow();
    } else if (holder == "schedule view Delete") {
        CScheduleView view;
        ShowAndHighlight(view, IsMay);
        WhileHeld([&] { view.OnCommand(CScrollBase::kCmdDeleteLine, 0); });
        view.DestroyWindow();
    } else if (holder == "sign-in Edit" || holder == "sign-in Mark as paid") {
        Script([&](ui::Dialog& d) {
            ui::test::SelectItem(d, 1185, 0);
            // The dialog opens on the payment as shown; its OK meets the change under the lock.
            PaymentDialogOk();
            WhileHeld([&] { ui::test::Click(d, holder == "sign-in Edit" ? 1017 : 1341); });
            ui::test::Click(d, 1000);
        });
        db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    } else if (holder == "sign-in Mark as used" || holder == "sign-in status dialog") {
        Script([&](ui::Dialog& d) {
            ui::test::SelectItem(d, 1181, 0);
            if (holder == "sign-in status dialog") {
                StatusDialogMarksUsed();
                ui::test::Click(d, 1117);
            } else {
                WhileHeld([&] { ui::test::Click(d, 1189); });
            }
            ui::test::Click(d, 1000);
        });
        db_->RunSignIn(static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, student_)));
    } else if (holder == "person sheet Mark as used" || holder == "person sheet status dialog") {
        Script([&](ui::Dialog& d) {
            auto& sheet = static_cast<CPropertySheetPerson&>(d);
            ASSERT_TRUE(sheet.SetActivePage(3));
            ui::PropertyPage& page = *sheet.GetPage(3);
            ui::test::SelectItem(page, CPageSchedulePerson::kIdList, 0);
            if (holder == "person sheet status dialog") {
                StatusDialogMarksUsed();
                ui::test::Click(page, CPageSchedulePerson::kIdScheduleOne);
            } else {
                WhileHeld([&] { ui::test::Click(page, CPageSchedulePerson::kIdMarkUsed); });
            }
            ui::test::Click(d, ui::IDCANCEL);
        });
        db_->EditTableItem(TABLE_PERSON, student_, nullptr);
    } else if (holder == "person sheet Edit" || holder == "person sheet Split") {
        if (holder == "person sheet Split") {
            // Only a payment not yet scheduled is split: May's is made one.
            ASSERT_EQ(db_->ChangeItem(TABLE_PURCHASE, purchase_,
                                      [](void* copy) {
                                          static_cast<CPurchaseRecord*>(copy)->m_Payments[0]->m_cKind = 'U';
                                          return true;
                                      }),
                      1);
            // The other desk acts on the payment as its own screen shows it: once it has read
            // this change.
            std::string kinds;
            for (const auto& payment : static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, purchase_))->m_Payments)
                kinds += payment->m_cKind;
            ASSERT_EQ(RunUntil("paykinds " + std::to_string(purchase_), {kinds}), Words{kinds});
        }
        Script([&](ui::Dialog& d) {
            auto& sheet = static_cast<CPropertySheetPerson&>(d);
            ASSERT_TRUE(sheet.SetActivePage(4));
            ui::PropertyPage& page = *sheet.GetPage(4);
            ui::test::SelectItem(page, 1114, 0);
            if (holder == "person sheet Edit") {
                // Named by the copy shown, the payment gone or changed opens no dialog.
                if (GetParam().other == Other::DeletesOther) PaymentDialogOk();
                WhileHeld([&] { ui::test::Click(page, 1017); });
            } else {
                Script([](ui::Dialog& prompt) {
                    ui::test::SetText(prompt, 1254, "2");
                    ui::test::Click(prompt, ui::IDOK);
                });
                WhileHeld([&] { ui::test::Click(page, 1128); });
            }
            ui::test::Click(d, ui::IDCANCEL);
        });
        db_->EditTableItem(TABLE_PERSON, student_, nullptr);
    } else if (holder == "interview view Delete") {
        CInterviewView view;
        ShowView(view);
        view.m_nHiLiteLine = 0;  // the call, dated first
        // The other desk acts while the question is open; this copy reads its notice at once.
        bool acted = false;
        ui::test::GetHooks().onMessageBox = [&](const std::string& text) {
            if (!acted && text.rfind("Are you sure you want to delete interview?", 0) == 0) {
                acted = true;
                OtherDeskActs();
            }
        };
        view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
        ui::test::GetHooks().onMessageBox = nullptr;
        EXPECT_TRUE(acted);
        view.DestroyWindow();
    } else if (holder == "interview view Edit") {
        // The view's edit names the call as its line showed it; the other desk's change is read
        // before the editor re-reads the person under its record lock (as a notice taken in
        // while the lock is waited for is).
        CInterview shown;
        shown.CopyFrom(*static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, student_))->m_Interviews[0]);
        if (GetParam().other == Other::MovesShown) {
            Script([](ui::Dialog& contact) {
                ui::test::SetText(contact, 1051, "called back");
                ui::test::Click(contact, 1000);
            });
        }
        OtherDeskActs();
        ListViewOperations().editItem(*db_, TABLE_PERSON, student_, &shown);
    } else {
        FAIL() << "unknown holder " << holder;
    }
    Hooks().messageBoxAnswers.clear();
    // The sheets' warning about the purchase's totals is the money rules' business, not this test's.
    Words told;
    for (const std::string& text : Hooks().messageBoxTexts)
        if (text.rfind("Warning: total of payments", 0) != 0) told.push_back(text);
    EXPECT_EQ(told, GetParam().messages);
    EXPECT_EQ(After(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ShownEntriesTest,
    ::testing::ValuesIn(std::vector<stShownCase>{
        // May's payment is the one shown.
        {"payment view Delete", Other::DeletesShown, {kChanged}, {"S60.00 Lessons"}},
        {"payment view Delete", Other::ChangesShown, {kChanged}, {"S45.00 Lessons", "S60.00 Lessons"}},
        {"payment view Delete", Other::DeletesOther, {}, {}},
        {"payment view Edit", Other::DeletesShown, {kChanged}, {"S60.00 Lessons"}},
        {"payment view Edit", Other::ChangesShown, {kChanged}, {"S45.00 Lessons", "S60.00 Lessons"}},
        {"payment view Edit", Other::DeletesOther, {}, {"S40.00 Edited"}},
        {"schedule view Delete", Other::DeletesShown, {kChanged}, {"S60.00 Lessons"}},
        {"schedule view Delete", Other::DeletesOther, {}, {}},
        {"sign-in Edit", Other::DeletesShown, {kChanged}, {"S60.00 Lessons"}},
        {"sign-in Edit", Other::ChangesShown, {kChanged}, {"S45.00 Lessons", "S60.00 Lessons"}},
        {"sign-in Edit", Other::DeletesOther, {}, {"S40.00 Edited"}},
        {"sign-in Mark as paid", Other::DeletesShown, {kChanged}, {"S60.00 Lessons"}},
        {"sign-in Mark as paid", Other::DeletesOther, {}, {"R40.00 Edited"}},
        {"person sheet Edit", Other::DeletesShown, {kChanged}, {"S60.00 Lessons"}},
        {"person sheet Edit", Other::DeletesOther, {}, {"S40.00 Edited"}},
        {"person sheet Split", Other::ChangesShown, {kChanged}, {"U45.00 Lessons", "S60.00 Lessons"}},
        {"person sheet Split", Other::DeletesOther, {}, {"U20.00 Lessons", "U20.00 Lessons"}},
        // May's lesson is the one shown: cancelled meanwhile, it is not used.
        {"sign-in Mark as used", Other::ChangesShown, {kChanged}, {"cS"}},
        {"sign-in Mark as used", Other::DeletesOther, {}, {"Uc"}},
        {"person sheet Mark as used", Other::ChangesShown, {kChanged}, {"cS"}},
        {"person sheet Mark as used", Other::DeletesOther, {}, {"Uc"}},
        // The status dialog is open on May's lesson: cancelled meanwhile, nothing is done; moved
        // by an item put before its own, it is the one marked used.
        {"sign-in status dialog", Other::ChangesShown, {kChanged}, {"cS"}},
        {"sign-in status dialog", Other::MovesShown, {}, {"US"}},
        {"person sheet status dialog", Other::ChangesShown, {kChanged}, {"cS"}},
        {"person sheet status dialog", Other::MovesShown, {}, {"US"}},
        // The call is the contact record shown.
        {"interview view Delete", Other::DeletesShown, {kInterviewQuestion, kChanged}, {"V first"}},
        {"interview view Delete", Other::ChangesShown, {kInterviewQuestion, kChanged},
         {"P fixed", "V first"}},
        {"interview view Delete", Other::DeletesOther, {kInterviewQuestion}, {}},
        // The edit re-reads the person under its record lock: the call is found where it went.
        {"interview view Edit", Other::ChangesShown, {kChanged}, {"P fixed", "V first"}},
        {"interview view Edit", Other::MovesShown, {}, {"V first", "P called back"}},
    }),
    CaseName);

// A sale or a new purchase for a person another desk deleted meanwhile stores nothing.
class PersonGoneTest : public BesideCopyTest {
protected:
    PersonGoneTest() : BesideCopyTest("G") {}
    void MakeFixture(CDatabase& db) override { student_ = AddStudent(db); }
    uint32_t student_ = 0;
};

TEST_F(PersonGoneTest, ASaleForADeletedPersonIsRefused)
{
    CPriceListItem shoes;
    shoes.m_sName = "Shoes";
    shoes.m_dPrice = 30.0;
    db_->DisableRefreshOn("test");
    ASSERT_EQ(Run("answer 6"), Words{});
    ASSERT_EQ(Land("delete " + std::to_string(TABLE_PERSON) + " " + std::to_string(student_)), Words{"1"});
    dqtest::QueueAnswers({ui::IDOK});
    EXPECT_EQ(db_->SellItemNow(student_, NO_CODE, NO_CODE, &shoes, 0, 0.0), 0);
    db_->DisableRefreshOff("test");
    EXPECT_EQ(Hooks().messageBoxTexts, Words{kPersonGone});
    EXPECT_TRUE(db_->GetItemList(TABLE_PURCHASE)->empty());
    EXPECT_EQ(RunUntil("count " + std::to_string(TABLE_PURCHASE), Words{"0"}), Words{"0"});
}

// The records stored for a new person whose save was aborted keep a code no later person gets.
TEST_F(PersonGoneTest, ANewPersonDoesNotInheritTheRecordsOfAnAbortedOne)
{
    const uint32_t aborted = db_->GetNewPersonCode();
    CPurchaseRecord orphan;
    orphan.m_nPerson = aborted;
    orphan.m_sDescription = "Entered on the aborted sheet";
    // Stored while the person's sheet is open, before the person has a record.
    db_->m_nPersonInEntry = aborted;
    ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &orphan, 0, 0, nullptr), 1);
    db_->m_nPersonInEntry = NO_CODE;
    CPerson next('C');
    next.m_sLastName = "Next";
    ASSERT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &next, 0, 0, nullptr), 1);
    EXPECT_NE(next.m_nCode, aborted);
    EXPECT_TRUE(db_->FindPurchasesOf(next.m_nCode).empty());
    EXPECT_EQ(Run("person " + std::to_string(aborted)), Words{"-"});
}

// A schedule grid entry dragged to another day: the grid is rebuilt between the press and the
// drop (the other desk deleted or moved the entry grabbed, and the cell's first line is now another
// entry). The drop moves the entry grabbed, or nothing.
class GridDragTest : public BesideCopyTest, public ::testing::WithParamInterface<bool> {
protected:
    GridDragTest() : BesideCopyTest("D") {}
    // Two events of the student at the same hour today: the showcase, then the rehearsal.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        for (const char* text : {"Showcase", "Rehearsal"}) {
            CScheduleRecord event;
            event.m_nStudent = student_;
            event.m_sText = text;
            event.m_cRepeat = 'O';
            event.m_dFirstDate = kWhen;
            event.m_dLastDate = kWhen;
            EXPECT_EQ(db.AddTableItem(TABLE_SCHEDULE, LOC_NONE, &event, 0, 0, nullptr), 1);
            events_.push_back(event.m_nCode);
        }
    }
    std::pair<int, int> CellPoint(const CScheduleGrid& grid, int row, int column) const
    {
        const auto& x = grid.m_aColumnEdges;
        const auto& y = grid.m_aRowEdges;
        return {static_cast<int>(x[column + 1] + x[column + 2]) / 2 - grid.m_nHScroll,
                static_cast<int>(y[row + 1]) + 2 - grid.m_nVScroll};
    }
    // Where the event is in the file ("-" gone).
    std::string FileEvent(uint32_t code)
    {
        return Run("fileevent " + std::to_string(code) + " -1").at(0);
    }

    const DATE kWhen = GetToday(0) + 15.0 / 24;
    uint32_t student_ = 0;
    std::vector<uint32_t> events_;
};

TEST_P(GridDragTest, TheDropMovesTheEntryGrabbedOrNothing)
{
    const bool deleted = GetParam();
    auto* grid = new CScheduleGrid(nullptr, db_.get(), static_cast<int32_t>(student_));
    grid->MoveWindow({0, 0, 1600, 1200});
    ui::test::RecordPaint(grid->GridView());
    // The events' cell: the time row of 3pm, today's column; dropped on the next day's (or the
    // day before's, at the week's end).
    int row = -1, column = -1;
    for (const stDataToken& e : grid->m_aEntries)
        if ((e.type == 'S' || e.type == 's') && e.record != nullptr &&
            static_cast<const CScheduleRecord*>(e.record)->m_nCode == events_[0]) {
            row = e.row;
            column = e.column;
        }
    ASSERT_GE(row, 0);
    const int target = column + 1 < static_cast<int>(grid->m_aDays.size()) ? column + 1 : column - 1;
    const auto from = CellPoint(*grid, row, column);
    grid->OnGridLButtonDown(from.first, from.second);
    // The showcase, grabbed on the cell's first line, is deleted or moved away meanwhile; the
    // grid is rebuilt with the rehearsal on that line.
    ASSERT_EQ(Run("answer 6"), Words{});
    const std::string showcase = std::to_string(events_[0]);
    ASSERT_EQ(Land(deleted ? "delete " + std::to_string(TABLE_SCHEDULE) + " " + showcase
                           : "moveevent " + showcase + " -1 2"),
              Words{"1"});
    ui::test::RecordPaint(grid->GridView());
    dqtest::QueueAnswers({ui::IDOK});
    const auto to = CellPoint(*grid, row, target);
    grid->OnGridLButtonUp(to.first, to.second);
    Hooks().messageBoxAnswers.clear();
    EXPECT_EQ(Hooks().messageBoxTexts, Words{deleted ? "This item was deleted by another user. Nothing was done." : kChanged});
    // The rehearsal stays where it was.
    EXPECT_EQ(FileEvent(events_[1]), FormatDateTime(kWhen, "%Y%m%d%H%M"));
    EXPECT_EQ(FileEvent(events_[0]), deleted ? "-" : FormatDateTime(kWhen + 2.0 / 24, "%Y%m%d%H%M"));
    grid->SendCommand(30055);
    ui::test::DeleteDestroyedWindows();
}

INSTANTIATE_TEST_SUITE_P(Grabbed, GridDragTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Deleted" : "Moved"; });

}  // namespace
