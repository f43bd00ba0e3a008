// Occurrences of schedule items.

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "records/ScheduleRecord.h"

namespace {

class ScheduleTest : public RecordTest {};

struct Day {
    int y, m, d;
};

// Builds one date per listed day, all at the same hour and minute, in the order given. The cases
// list their days in ascending order, so the expected lists come out sorted the same way.
std::vector<DATE> Days(std::initializer_list<Day> days, int hour, int minute)
{
    std::vector<DATE> out;
    for (const Day& day : days)
        out.push_back(MakeDate(day.y, day.m, day.d, hour, minute));
    return out;
}

// Each case sets the repeat code, first and last date and changes, then checks the rebuilt
// occurrence list within half a second. The changes work by occurrence index from 0. In "one
// removed", the weekly Mondays are Mar 2, 9, 16 and 23. The pair {1, 0.0} drops index 1, Mar 9. A
// pair with a nonzero value moves its occurrence to that date instead.
TEST_F(ScheduleTest, Occurrences)
{
    struct Case {
        const char* name;
        char repeat;
        DATE first, last;
        std::vector<stCodeValuePair> changes;
        // With this false, the changes are ignored and the plain series is built. The "changes not
        // applied" case keeps Mar 9 despite {1, 0.0}.
        bool apply;
        std::vector<DATE> expected;
    };
    const DATE mon = MakeDate(2026, 3, 2, 18, 0);  // a Monday
    // The end date's whole day counts. A last date of 17:59 or 08:00 still keeps that day's later
    // occurrence, while 23:59 the day before excludes the next one. A first date after the last
    // gives only the first. Monthly and yearly runs take their day from the first date and clamp
    // it to short months: 31 goes to Feb 28, then back to 31. In the year's-end case {3, 0.0}
    // removes index 3, the 2027 February occurrence. One time, an unknown code or a zero first
    // date give an empty list.
    const Case cases[] = {
        {"weekly, four Mondays", 'W', mon, MakeDate(2026, 3, 23, 18, 0), {}, true,
         Days({{2026, 3, 2}, {2026, 3, 9}, {2026, 3, 16}, {2026, 3, 23}}, 18, 0)},
        {"weekly, one removed", 'W', mon, MakeDate(2026, 3, 23, 18, 0), {{1, 0.0}}, true,
         Days({{2026, 3, 2}, {2026, 3, 16}, {2026, 3, 23}}, 18, 0)},
        {"weekly, changes not applied", 'W', mon, MakeDate(2026, 3, 23, 18, 0), {{1, 0.0}}, false,
         Days({{2026, 3, 2}, {2026, 3, 9}, {2026, 3, 16}, {2026, 3, 23}}, 18, 0)},
        {"weekly, one moved, others out of range", 'W', mon, MakeDate(2026, 3, 16, 18, 0),
         {{2, MakeDate(2026, 3, 17, 19, 0)}, {3, 0.0}, {-1, 0.0}}, true,
         {mon, MakeDate(2026, 3, 9, 18, 0), MakeDate(2026, 3, 17, 19, 0)}},
        {"daily, the last day counts whole", 'D', mon, MakeDate(2026, 3, 4, 17, 59), {}, true,
         Days({{2026, 3, 2}, {2026, 3, 3}, {2026, 3, 4}}, 18, 0)},
        {"weekly, an end date of 08:00 keeps its evening class", 'W', MakeDate(2026, 3, 2, 19, 0),
         MakeDate(2026, 3, 23, 8, 0), {}, true,
         Days({{2026, 3, 2}, {2026, 3, 9}, {2026, 3, 16}, {2026, 3, 23}}, 19, 0)},
        {"weekly, nothing past the end date's day", 'W', mon, MakeDate(2026, 3, 22, 23, 59), {}, true,
         Days({{2026, 3, 2}, {2026, 3, 9}, {2026, 3, 16}}, 18, 0)},
        {"daily, first after last", 'D', mon, MakeDate(2026, 3, 1, 0, 0), {}, true, {mon}},
        {"monthly from the 31st", 'M', MakeDate(2026, 1, 31, 14, 30), MakeDate(2026, 7, 31, 14, 30),
         {}, true,
         Days({{2026, 1, 31}, {2026, 2, 28}, {2026, 3, 31}, {2026, 4, 30}, {2026, 5, 31},
               {2026, 6, 30}, {2026, 7, 31}},
              14, 30)},
        {"monthly from the 30th over February of a leap year", 'M', MakeDate(2028, 1, 30, 9, 0),
         MakeDate(2028, 4, 1, 0, 0), {}, true,
         Days({{2028, 1, 30}, {2028, 2, 29}, {2028, 3, 30}}, 9, 0)},
        {"monthly over the year's end, changes kept on their index", 'M',
         MakeDate(2026, 11, 29, 10, 0), MakeDate(2027, 3, 29, 10, 0), {{3, 0.0}}, true,
         Days({{2026, 11, 29}, {2026, 12, 29}, {2027, 1, 29}, {2027, 3, 29}}, 10, 0)},
        {"yearly from 29 February", 'Y', MakeDate(2024, 2, 29, 8, 0), MakeDate(2029, 3, 1, 0, 0),
         {}, true,
         Days({{2024, 2, 29}, {2025, 2, 28}, {2026, 2, 28}, {2027, 2, 28}, {2028, 2, 29},
               {2029, 2, 28}},
              8, 0)},
        {"one time", 'O', mon, mon, {}, true, {}},
        {"unknown repeat", 'Q', mon, MakeDate(2026, 4, 1, 0, 0), {}, true, {}},
        {"no first date", 'W', 0.0, MakeDate(2026, 4, 1, 0, 0), {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScheduleRecord s;
        s.m_cRepeat = c.repeat;
        s.m_dFirstDate = c.first;
        s.m_dLastDate = c.last;
        s.m_Changes = c.changes;
        // Stale values are put in first, so each case also shows the list is rebuilt rather than
        // appended to. The empty cases must end with size 0, not 2.
        s.m_Occurrences = {1.0, 2.0};
        s.BuildOccurrences(c.apply);
        // Asserted before indexing, so a short list stops the case instead of reading past its
        // end.
        ASSERT_EQ(s.m_Occurrences.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(s.m_Occurrences[i], c.expected[i], kDateHalfSecond) << i;
    }
}

// First and last dates at the calendar's edge, at 1e300, at infinity or NaN must still end the
// loop with a bounded list. The year 9999 seems to be the end. A yearly run from 2026 then gives
// 9999 − 2026 + 1 = 7974 occurrences, and a monthly one 7974 × 12 = 95688, each inside its bounds.
// Weekly from 9999-12-01 gives Dec 1, 8, 15, 22 and 29: five.
TEST_F(ScheduleTest, LoopsEndForDatesOutsideTheCalendar)
{
    const struct {
        char repeat;
        DATE first, last;
        size_t atLeast, atMost;
    } cases[] = {
        {'M', MakeDate(2026, 1, 31, 0, 0), 1e300, 90000, 100000},
        {'Y', MakeDate(2026, 1, 31, 0, 0), std::numeric_limits<double>::infinity(), 7000, 8000},
        {'W', MakeDate(9999, 12, 1, 0, 0), 1e300, 5, 5},
        {'D', -1e300, 10.0, 1, 1},
        {'M', 1e300, 1e301, 1, 1},
        {'D', 45000.0, std::numeric_limits<double>::quiet_NaN(), 1, 1},
    };
    for (const auto& c : cases) {
        CScheduleRecord s;
        s.m_cRepeat = c.repeat;
        s.m_dFirstDate = c.first;
        s.m_dLastDate = c.last;
        // Changes are empty here, so false only keeps the run on the plain series.
        s.BuildOccurrences(false);
        EXPECT_GE(s.m_Occurrences.size(), c.atLeast) << c.repeat << " " << c.first;
        EXPECT_LE(s.m_Occurrences.size(), c.atMost) << c.repeat << " " << c.first;
    }
}

// Any repeat code outside the five known ones reads as "Unknown".
TEST_F(ScheduleTest, RepeatTextsAndFindCode)
{
    const std::pair<char, const char*> texts[] = {{'O', "One time"}, {'D', "Daily"}, {'W', "Weekly"},
                                                  {'M', "Monthly"},  {'Y', "Yearly"}, {'x', "Unknown"}};
    for (const auto& [repeat, text] : texts) {
        CScheduleRecord s;
        s.m_cRepeat = repeat;
        EXPECT_EQ(s.GetRepeatText(), text);
    }
    CScheduleRecord s;
    // Code 4 appears twice. FindCode gives the index of the first matching pair, 0, and -1 for a
    // code not present.
    s.m_Changes = {{4, 1.0}, {2, 0.0}, {4, 3.0}};
    EXPECT_EQ(s.FindCode(4), 0);
    EXPECT_EQ(s.FindCode(2), 1);
    EXPECT_EQ(s.FindCode(3), -1);
}

// CopyFrom carries the built occurrence list over. IsEqual ignores that list, so clearing it
// afterwards still compares equal.
TEST_F(ScheduleTest, ReadingKeepsTheOccurrenceListAndCopyTakesIt)
{
    CScheduleRecord s;
    s.m_cRepeat = 'W';
    s.m_dFirstDate = MakeDate(2026, 3, 2, 18, 0);
    s.m_dLastDate = MakeDate(2026, 3, 9, 18, 0);
    s.BuildOccurrences(true);
    CScheduleRecord copy;
    copy.CopyFrom(s);
    EXPECT_EQ(copy.m_Occurrences, s.m_Occurrences);
    EXPECT_TRUE(copy.IsEqual(s));
    copy.m_Occurrences.clear();
    EXPECT_TRUE(copy.IsEqual(s));  // the list is not stored
}

}  // namespace
