// A booked class lesson at the sign-in and the self check-in after today's class date moved from
// 16:00 to 17:00: moved with the class, it is offered at 17:00; kept, it stays at 16:00 marked as
// no longer in the class.

#include "tests/dialogs/CheckInFixture.h"

#include "dialogs/DialogSelfCheckinSelect.h"

namespace {

constexpr int kSignInActivities = 1181;
constexpr int kCheckInRows = 1397;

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

}  // namespace
