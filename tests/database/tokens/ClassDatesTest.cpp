// A studio class of six weekly dates (Mondays at 16:00 from 2 March 2026) with three students
// booked: a date deleted, a date moved to another day and hour, and the series remade, stored
// through the item's edit and through a change of the stored item, with each answer to the
// question about the booked students. Each student's lessons are read back from the file.

#include "tests/studio/StudioFixture.h"
#include "tests/support/FixedClock.h"

#include <algorithm>

namespace {

// The item's edit dialog: the dates and number the case sets, then OK.
class DatesUi : public IDatabaseUi {
public:
    std::function<void(CPriceListItem&)> edit;
    int EditItemDialog(CDatabase&, uint8_t table, void* item, int, const stDataToken*) override
    {
        if (table != TABLE_PRICELIST || !edit) return 2;
        edit(*static_cast<CPriceListItem*>(item));
        return 1;
    }
};

DATE Monday(int week, int hour = 16) { return D(2026, 3, 2, hour) + 7.0 * week; }

std::vector<DATE> Weekly(DATE first)
{
    std::vector<DATE> dates;
    for (int i = 0; i < 6; ++i) dates.push_back(first + 7.0 * i);
    return dates;
}

class ClassDatesTest : public StudioTest {
protected:
    void SetUp() override
    {
        // Each case of a table runs on a studio of its own.
        std::fill(std::begin(saved_), std::end(saved_), 0);
        StudioTest::SetUp();
        BuildStudio();
        CPriceListItem salsa;
        salsa.m_cKind = 's';
        salsa.m_sName = "Salsa series";
        salsa.m_nNumber = 6;
        salsa.m_nTeacher = codes_.ann;
        salsa.m_nBasicType = codes_.groupType;
        salsa.m_Dates = Weekly(Monday(0));
        class_ = Save(TABLE_PRICELIST, salsa);
        const char* names[3][2] = {{"Amy", "Adams"}, {"Ben", "Baker"}, {"Cleo", "Cruz"}};
        for (const auto& name : names) {
            const uint32_t person = AddPerson('S', name[0], name[1]);
            CPurchaseRecord p;
            p.m_nPerson = person;
            p.m_sDescription = "Salsa series";
            p.m_dDate = D(2026, 2, 20, 11, 0);
            auto item = Item("Salsa series", 's', 6, 120.0, codes_.groupType, 60);
            item->m_nPriceListCode = class_;
            item->MakeTokens(salsa.m_Dates, class_, codes_.ann, NO_CODE);
            p.m_Items.push_back(std::move(item));
            purchases_.push_back(Save(TABLE_PURCHASE, p));
        }
        Reopen();
        db_->SetUi(&ui_);
    }
    void TearDown() override
    {
        db_->SetUi(nullptr);
        StudioTest::TearDown();
    }

    // A student's scheduled lessons as the file holds them, in date order, and the count of
    // unscheduled ones.
    struct stLessons {
        std::vector<DATE> scheduled;
        int unscheduled = 0;
    };
    stLessons FileLessons(uint32_t purchase)
    {
        stLessons lessons;
        CPurchaseRecord stored;
        EXPECT_NE(db_->ReadRecord(TABLE_PURCHASE, purchase), 0u);
        EXPECT_NE(stored.ReadRecord(*db_), 0u);
        for (const auto& item : stored.m_Items)
            for (const auto& t : item->m_Tokens) {
                if (t->m_cState == 'S') lessons.scheduled.push_back(t->m_dDate);
                if (t->m_cState == 'N') ++lessons.unscheduled;
            }
        std::sort(lessons.scheduled.begin(), lessons.scheduled.end());
        return lessons;
    }
    const CPriceListItem& Class() const { return *Get<CPriceListItem>(TABLE_PRICELIST, class_); }

    // Stores `edit` of the class through the item's edit (road 0) or a change of the stored item
    // (road 1), answering the question with `answer` (0: no question expected).
    int Store(int road, const std::function<void(CPriceListItem&)>& edit, int answer)
    {
        if (answer != 0) dqtest::QueueAnswers({answer});
        if (road == 0) {
            ui_.edit = edit;
            return db_->EditTableItem(TABLE_PRICELIST, class_, nullptr) == 1 ? 1 : 0;
        }
        return db_->ChangeItem(TABLE_PRICELIST, class_, [&](void* copy) {
            edit(*static_cast<CPriceListItem*>(copy));
            return true;
        });
    }

    DatesUi ui_;
    uint32_t class_ = NO_CODE;
    std::vector<uint32_t> purchases_;
};

struct stCase {
    const char* name;
    std::function<void(CPriceListItem&)> edit;
    int answer;
    bool stored;
    std::vector<DATE> classDates;
    int32_t number;
    std::vector<DATE> lessons;  // every student's scheduled lessons afterwards
    int unscheduled;
    uint32_t taughtInThirdWeek;  // the teacher's class dates taught from Sunday 15 to Sunday 22 March
};

TEST_F(ClassDatesTest, BookedLessonsFollowTheClassAsTheClerkAnswers)
{
    auto deleteThird = [](CPriceListItem& p) { p.m_Dates.erase(p.m_Dates.begin() + 2); };
    auto moveThird = [](CPriceListItem& p) { p.m_Dates[2] = D(2026, 3, 18, 17); };
    auto remake = [](CPriceListItem& p) { p.m_Dates = Weekly(D(2026, 3, 3, 17)); };
    const std::vector<DATE> all = Weekly(Monday(0));
    const std::vector<DATE> withoutThird = {Monday(0), Monday(1), Monday(3), Monday(4), Monday(5)};
    const std::vector<DATE> thirdMoved = {Monday(0), Monday(1), D(2026, 3, 18, 17), Monday(3), Monday(4), Monday(5)};
    const std::vector<DATE> tuesdays = Weekly(D(2026, 3, 3, 17));
    const std::vector<stCase> cases = {
        // Deleted: the lesson is left unscheduled; the number follows the dates either way.
        {"delete, move", deleteThird, IDYES, true, withoutThird, 5, withoutThird, 1, 0},
        {"delete, keep", deleteThird, IDNO, true, withoutThird, 5, all, 0, 0},
        {"move, move", moveThird, IDYES, true, thirdMoved, 6, thirdMoved, 0, 1},
        {"move, keep", moveThird, IDNO, true, thirdMoved, 6, all, 0, 1},
        {"remake, move", remake, IDYES, true, tuesdays, 6, tuesdays, 0, 1},
        {"remake, keep", remake, IDNO, true, tuesdays, 6, all, 0, 1},
        {"move, cancel", moveThird, IDCANCEL, false, all, 6, all, 0, 1},
        // A change of no date asks nothing.
        {"price only", [](CPriceListItem& p) { p.m_dPrice = 99.0; }, 0, true, all, 6, all, 0, 1},
    };
    for (int road = 0; road < 2; ++road) {
        for (const stCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (road == 0 ? " (edit)" : " (change)"));
            TearDown();
            SetUp();
            EXPECT_EQ(Store(road, c.edit, c.answer), c.stored ? 1 : 0);
            dqtest::ExpectScriptsUsed();
            EXPECT_EQ(Class().m_Dates, c.classDates);
            EXPECT_EQ(Class().m_nNumber, c.number);
            for (uint32_t purchase : purchases_) {
                const stLessons lessons = FileLessons(purchase);
                EXPECT_EQ(lessons.scheduled, c.lessons);
                EXPECT_EQ(lessons.unscheduled, c.unscheduled);
            }
            // The teacher's figure for the week of the third date: each class date once, where
            // the class is now, however many students are booked on it.
            dqtest::FixClock(2026, 4, 1, 12, 0);
            std::vector<stTeacherActivityData> rows(1);
            rows[0].nPerson = static_cast<int32_t>(codes_.ann);
            rows[0].aActivities.resize(1);
            rows[0].aActivities[0].nCode = codes_.groupType;
            db_->TeacherActivityData('T', D(2026, 3, 15), D(2026, 3, 22), rows);
            uint32_t taught = 0;
            for (const stActivityCount& a : rows[0].aActivities) taught += a.nTaken;
            EXPECT_EQ(taught, c.taughtInThirdWeek);
        }
    }
}

TEST_F(ClassDatesTest, TheQuestionNamesEachChangedDateAndItsStudents)
{
    // The second student's third lesson was moved by hand, off the class (the clerk said so): only
    // two are booked on that date.
    {
        dqtest::QueueAnswers({IDYES});
        auto* p = Get<CPurchaseRecord>(TABLE_PURCHASE, purchases_[1]);
        CScheduleToken moved;
        moved.CopyFrom(*p->m_Items[0]->m_Tokens[2]);
        moved.m_dDate = D(2026, 3, 17, 12);
        ASSERT_EQ(db_->SetTokenStatus(p, CDatabase::ShowToken(*p, 0, 2), moved, 1), 1);
    }
    ASSERT_EQ(Store(1, [](CPriceListItem& p) {
        p.m_Dates[2] = D(2026, 3, 18, 17);
        p.m_Dates.pop_back();
    }, IDYES), 1);
    const auto& texts = ui::test::GetHooks().messageBoxTexts;
    ASSERT_FALSE(texts.empty());
    const std::string asked = texts.back();
    EXPECT_NE(asked.find("Monday March 16, 2026, 04:00PM moved to Wednesday March 18, 2026, 05:00PM: "
                         "Amy Adams; Cleo Cruz\n"),
              std::string::npos)
        << asked;
    EXPECT_NE(asked.find("Monday April 06, 2026, 04:00PM deleted: Amy Adams; Ben Baker; Cleo Cruz"),
              std::string::npos)
        << asked;
    EXPECT_EQ(FileLessons(purchases_[1]).scheduled,
              (std::vector<DATE>{Monday(0), Monday(1), D(2026, 3, 17, 12), Monday(3), Monday(4)}));
    EXPECT_EQ(FileLessons(purchases_[0]).scheduled,
              (std::vector<DATE>{Monday(0), Monday(1), D(2026, 3, 18, 17), Monday(3), Monday(4)}));
}

// Amy's week from Sunday 15 March: the cell of a day (1: Sunday) at a time.
TEST_F(ClassDatesTest, TheGridMarksALessonKeptWhereTheClassNoLongerIs)
{
    auto cellOf = [&](int day, const std::string& time) {
        CTextArray2D cells;
        std::vector<DATE> days, times;
        std::vector<stDataToken> list;
        const auto amy = static_cast<int32_t>(Get<CPurchaseRecord>(TABLE_PURCHASE, purchases_[0])->m_nPerson);
        db_->MakeScheduleGrid(amy, D(2026, 3, 15), D(2026, 3, 22), cells, days, times, list, 0xC0C0C0, 0xE0FFFF, 1);
        for (int r = 0; r < cells.GetRows(); ++r)
            if (cells.GetText(r, 0) == time) return cells.GetText(r, day);
        return std::string("no row");
    };
    auto moveThird = [](CPriceListItem& p) { p.m_Dates[2] = D(2026, 3, 18, 17); };
    const std::string before = cellOf(2, "04:00PM");
    EXPECT_NE(before.find("A.Adams"), std::string::npos) << before;
    EXPECT_EQ(before.find("not in the class"), std::string::npos) << before;

    ASSERT_EQ(Store(1, moveThird, IDNO), 1);
    const std::string kept = cellOf(2, "04:00PM");
    EXPECT_NE(kept.find("A.Adams, Group class (not in the class)|"), std::string::npos) << kept;
    EXPECT_EQ(cellOf(4, "05:00PM").find("A.Adams"), std::string::npos);

    TearDown();
    SetUp();
    ASSERT_EQ(Store(1, moveThird, IDYES), 1);
    EXPECT_EQ(cellOf(2, "04:00PM").find("A.Adams"), std::string::npos);
    const std::string moved = cellOf(4, "05:00PM");
    EXPECT_NE(moved.find("A.Adams"), std::string::npos) << moved;
    EXPECT_EQ(moved.find("not in the class"), std::string::npos) << moved;
}

}  // namespace
