// A booked class lesson at the sign-in and the self check-in after today's class date moved from
// 16:00 to 17:00: moved with the class, it is offered at 17:00; kept, it stays at 16:00 marked as
// no longer in the class. A student signing in before the class takes the lesson at the class.

#include "tests/dialogs/CheckInFixture.h"

#include "dialogs/DialogSelfCheckinSelect.h"
#include "records/TextArray2D.h"

#include <functional>

namespace {

constexpr int kSignInActivities = 1181;
constexpr int kCheckInRows = 1397;
constexpr int kSignInMarkUsed = 1189;

class ClassCheckInTest : public CheckInTest {
protected:
    void SetUp() override
    {
        CheckInTest::SetUp();
        CPriceListItem* salsa = AddClass("Salsa series", AddType("Latin")->m_nCode, {Today(16), Today(16) + 7});
        salsa->m_nNumber = 2;
        class_ = salsa->m_nCode;
        auto p = NewPurchase("Salsa series");
        auto item = std::make_unique<CPurchaseItem>();
        item->m_nPriceListCode = class_;
        item->m_sName = "Salsa series";
        item->m_cKind = 's';
        item->m_nCount = 2;
        item->m_nType = salsa->m_nBasicType;
        item->MakeTokens(salsa->m_Dates, class_, NO_CODE, NO_CODE);
        p->m_Items.push_back(std::move(item));
        Add(TABLE_PURCHASE, std::move(p));
    }
    std::vector<std::string> SignInLines()
    {
        std::vector<std::string> lines;
        Script([&](ui::Dialog& d) {
            lines = Lines(d, kSignInActivities);
            ui::test::Click(d, 1000);
        });
        db_->RunSignIn(student_);
        return lines;
    }
    std::vector<std::string> CheckInLines()
    {
        std::vector<std::string> lines;
        CDialogSelfCheckinSelect dialog(db_.get());
        dialog.m_pStudent = student_;
        if (dialog.GetActivityTokens() > 0) {
            Script([&](ui::Dialog& d) {
                lines = Lines(d, kCheckInRows);
                ui::test::Click(d, ui::IDCANCEL);
            });
            dialog.DoModal();
        }
        return lines;
    }
    uint32_t class_ = NO_CODE;
};

TEST_F(ClassCheckInTest, ALessonIsOfferedWhereTheClassIsOrMarked)
{
    struct stCase {
        int answer;
        std::vector<std::string> signIn;
        std::vector<std::string> checkIn;
    };
    const std::vector<stCase> cases = {
        {IDYES,
         {"03/10/2026, 05:00PM Scheduled Latin from purchase Salsa series",
          "03/17/2026, 04:00PM Scheduled Latin from purchase Salsa series"},
         {"05:00PM, Salsa series"}},
        {IDNO,
         {"03/10/2026, 04:00PM Scheduled Latin from purchase Salsa series (not in the class)",
          "03/17/2026, 04:00PM Scheduled Latin from purchase Salsa series"},
         {"04:00PM, Salsa series (not in the class)"}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.answer);
        TearDown();
        SetUp();
        dqtest::QueueAnswers({c.answer});
        ASSERT_EQ(db_->ChangeItem(TABLE_PRICELIST, class_, [&](void* copy) {
            static_cast<CPriceListItem*>(copy)->m_Dates[0] = Today(17);
            return true;
        }), 1);
        EXPECT_EQ(SignInLines(), c.signIn);
        EXPECT_EQ(CheckInLines(), c.checkIn);
    }
}

// Twenty minutes before today's 4:00 PM class the student signs in, at the desk (Mark as used) or
// at the kiosk: the lesson is taken at 4:00 PM, the class's moment, not at 3:40 PM; the week's
// grid shows her in the class's cell (its roster) and has no row of her own at 3:40 PM.
TEST_F(ClassCheckInTest, ASignInBeforeTheClassTakesTheLessonAtTheClass)
{
    struct stRoad {
        const char* name;
        std::function<void()> signIn;
    };
    const stRoad roads[] = {
        {"sign-in, Mark as used",
         [&] {
             Script([&](ui::Dialog& d) {
                 Pick(d, kSignInActivities, "03/10/2026, 04:00PM Scheduled Latin");
                 ui::test::Click(d, kSignInMarkUsed);
                 ui::test::Click(d, 1000);
             });
             db_->RunSignIn(student_);
         }},
        {"self check-in",
         [&] {
             CDialogSelfCheckinSelect dialog(db_.get());
             dialog.m_pStudent = student_;
             ASSERT_EQ(dialog.GetActivityTokens(), 1);
             Script([&](ui::Dialog& d) {
                 ASSERT_EQ(Lines(d, kCheckInRows), std::vector<std::string>{"04:00PM, Salsa series"});
                 ui::test::ToggleItem(d, kCheckInRows, 0);
                 ui::test::Click(d, 1000);
             });
             dialog.DoModal();
         }},
    };
    for (const stRoad& road : roads) {
        SCOPED_TRACE(road.name);
        TearDown();
        SetUp();
        FixClock(2026, 3, 10, 15, 40);
        road.signIn();
        Reopen();
        const CPurchaseRecord* purchase = nullptr;
        for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE))
            if (static_cast<const CPurchaseRecord*>(e.pItem)->m_sDescription == "Salsa series")
                purchase = static_cast<const CPurchaseRecord*>(e.pItem);
        ASSERT_NE(purchase, nullptr);
        const CScheduleToken& taken = *purchase->m_Items[0]->m_Tokens[0];
        EXPECT_EQ(taken.m_cState, 'U');
        EXPECT_EQ(FormatDateTime(taken.m_dDate, "%m/%d/%Y %I:%M%p"), "03/10/2026 04:00PM");
        EXPECT_EQ(purchase->m_Items[0]->m_Tokens[1]->m_cState, 'S') << "next week's lesson untouched";

        CTextArray2D cells;
        std::vector<DATE> days, times;
        std::vector<stDataToken> entries;
        db_->MakeScheduleGrid(-1, MakeDate(2026, 3, 8, 0, 0), MakeDate(2026, 3, 15, 0, 0), cells, days, times, entries, 0xC0C0C0,
                              0xE0FFFF, 0);  // as the weekly grid shows it, taken lessons too
        int classRow = -1, ownRow = -1;
        for (int r = 0; r < cells.GetRows(); ++r) {
            if (cells.GetText(r, 0) == "04:00PM") classRow = r;
            if (cells.GetText(r, 0) == "03:40PM") ownRow = r;
        }
        EXPECT_EQ(ownRow, -1) << "no row of her own";
        ASSERT_GE(classRow, 0);
        const std::string cell = cells.GetText(classRow, 3);  // Tuesday
        EXPECT_NE(cell.find("Salsa series"), std::string::npos) << cell;
        EXPECT_NE(cell.find("Quill"), std::string::npos) << "in the class's roster: " << cell;
    }
}

}  // namespace
