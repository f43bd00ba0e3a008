// The week's schedule grid and the room grid: axes, headers, cells and entry placement.

#include "tests/studio/StudioFixture.h"

#include <algorithm>

namespace {

// Builds a person's week with MakeScheduleGrid and the room views with MakeScheduleGridText, then
// checks the texts, colours, axes and token list that each call fills in. Each GridTest helper
// hands a fresh Grid to one call, which fills the cell table, the day and time axes and the entry
// list together. Column, Row and RowOf read the table back, and RowOf finds rows by the time
// labels in column 0. StudioGridTest builds the shared studio and reopens it in SetUp, so each
// test starts from loaded records and edits them in memory before it builds a grid. The two
// colours below are passed in as the header and cell colours and read back to tell which cells got
// which.
constexpr uint32_t kHeader = 0x00C0C0C0;
constexpr uint32_t kCell = 0x00E0FFFF;

class GridTest : public StudioTest {
protected:
    // Holds every output of one grid call: the text table, the dates behind its columns and time
    // rows, and the entries gathered for it.
    struct Grid {
        CTextArray2D cells;
        std::vector<DATE> days, times;
        std::vector<stDataToken> list;
    };
    // Builds the week from Sunday 1 March 2026 up to end. As these tests use it, person -1 is
    // everyone, -2 is class dates only, and a person code is that person; hideTaken 1 leaves taken
    // lessons out.
    Grid Week(int32_t person, int32_t hideTaken, DATE end = D(2026, 3, 8))
    {
        Grid g;
        db_->MakeScheduleGrid(person, D(2026, 3, 1), end, g.cells, g.days, g.times, g.list, kHeader, kCell, hideTaken);
        return g;
    }
    // Mode 'M' lays out the week by day with the room name before each booking, and 'D' lays out
    // one day with a column per room; any other mode keeps the week's axes but leaves every cell
    // empty.
    Grid Rooms(char mode, DATE start, DATE end)
    {
        Grid g;
        db_->MakeScheduleGridText(mode, start, end, g.cells, g.days, g.times, g.list, kHeader, kCell);
        return g;
    }
    // Copies one column or one row of texts, so a whole axis can be compared in one EXPECT_EQ.
    static std::vector<std::string> Column(const CTextArray2D& cells, int column)
    {
        std::vector<std::string> out;
        for (int r = 0; r < cells.GetRows(); ++r) out.push_back(cells.GetText(r, column));
        return out;
    }
    static std::vector<std::string> Row(const CTextArray2D& cells, int row)
    {
        std::vector<std::string> out;
        for (int c = 0; c < cells.GetColumns(); ++c) out.push_back(cells.GetText(row, c));
        return out;
    }
    // The row of a time label, -1 when absent.
    static int RowOf(const CTextArray2D& cells, const std::string& label)
    {
        // Only column 0 is searched, so the label must match exactly, as in "10:30AM".
        for (int r = 0; r < cells.GetRows(); ++r)
            if (cells.GetText(r, 0) == label) return r;
        return -1;
    }
    // Item 0 of the studio's purchase holds the lessons: token 0 is the taken Monday 10:00 lesson,
    // and tokens 1 and 2 are the 10:30 lessons on Tuesday and Thursday. The reference lets a test
    // move a lesson in memory before it builds a grid.
    CScheduleToken& LessonToken(size_t index) const
    {
        return *Purchase(codes_.purchase)->m_Items[0]->m_Tokens[index];
    }
};

// The time column when no entry is off the hour: the corner label, fourteen hours from 08:00AM to
// 09:00PM, then the two payment rows, 17 rows in all.
const std::vector<std::string> kDefaultTimes = {"Time/day", "08:00AM", "09:00AM", "10:00AM", "11:00AM", "12:00PM",
                                                "01:00PM", "02:00PM", "03:00PM", "04:00PM", "05:00PM", "06:00PM",
                                                "07:00PM", "08:00PM", "09:00PM", "Payments due", "Payments received"};

TEST_F(GridTest, EmptyStudioWithDefaultSettings)
{
    Reopen();
    // With no records, every day column has an empty lesson cell in the cell colour and payment
    // totals of 0.00, and nothing is listed.
    Grid g = Week(-1, 1);
    // 17 rows are the header, 14 hours and 2 payment rows; 8 columns are the time column plus
    // Sunday to Saturday, because the end day 03/08 itself is not shown.
    ASSERT_EQ(g.cells.GetRows(), 17);
    ASSERT_EQ(g.cells.GetColumns(), 8);
    EXPECT_EQ(Column(g.cells, 0), kDefaultTimes);
    EXPECT_EQ(Row(g.cells, 0), (std::vector<std::string>{"Time/day", "Sun 03/01/26", "Mon 03/02/26", "Tue 03/03/26",
                                                         "Wed 03/04/26", "Thu 03/05/26", "Fri 03/06/26", "Sat 03/07/26"}));
    ASSERT_EQ(g.days.size(), 7u);
    EXPECT_EQ(g.days[0], D(2026, 3, 1));
    // g.times holds only the 14 hour rows, without the header or payment rows, and each carries
    // the 1900-01-01 date with only the hour set.
    ASSERT_EQ(g.times.size(), 14u);
    EXPECT_EQ(g.times[0], D(1900, 1, 1, 8, 0));
    for (int c = 1; c < 8; ++c) {
        EXPECT_EQ(g.cells.GetText(15, c), "0.00 Total");
        EXPECT_EQ(g.cells.GetText(16, c), "0.00 Total");
        EXPECT_EQ(g.cells.GetText(5, c), "");
        EXPECT_EQ(g.cells.GetColour(5, c), kCell);
        EXPECT_EQ(g.cells.GetColour(0, c), kHeader);
    }
    EXPECT_EQ(g.cells.GetColour(0, 0), kHeader);
    EXPECT_EQ(g.cells.GetColour(16, 0), kHeader);
    EXPECT_TRUE(g.list.empty());
    // A second call into the same table starts from empty cells.
    g.cells.SetAt(5, 3, "left over", 0);
    db_->MakeScheduleGrid(-2, D(2026, 3, 1), D(2026, 3, 8), g.cells, g.days, g.times, g.list, kHeader, kCell, 1);
    EXPECT_EQ(g.cells.GetRows(), 15);  // no payment rows for the class dates alone
    EXPECT_EQ(g.cells.GetText(5, 3), "");
}

class StudioGridTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        BuildStudio();
        Reopen();
    }
};

TEST_F(StudioGridTest, LessonsPaymentsAndPlacement)
{
    // Floating-point noise of a few hundredths of a second on either side of 10:30.
    LessonToken(1).m_dDate += 3e-7;
    // 3e-7 of a day is 3e-7 × 86400 ≈ 0.026 s. Both shifted lessons must still count as 10:30, so
    // the grid adds just one row for them, which makes 15 times.
    LessonToken(2).m_dDate -= 3e-7;
    Grid g = Week(-1, 1);
    const int r1030 = RowOf(g.cells, "10:30AM");
    ASSERT_EQ(r1030, 4);  // between 10:00 and 11:00
    EXPECT_EQ(g.times.size(), 15u);
    EXPECT_EQ(g.cells.GetText(r1030, 3), "A.Teach/C.Student, Private lesson|");  // Tuesday
    EXPECT_EQ(g.cells.GetText(r1030, 5), "B.Lead/C.Student, Private lesson|");   // Thursday
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "07:00PM"), 2), "B.Lead, Tango practice|");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "08:00PM"), 7), "Studio party|");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "03:00PM"), 4), "A.Teach/C.Student, Phone|");
    // The taken lesson is hidden.
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "10:00AM"), 2), "");
    // In this grid the two payment rows are always the last two, whatever number of extra time
    // rows was added.
    const int due = g.cells.GetRows() - 2;
    const int received = g.cells.GetRows() - 1;
    // Wednesday's received cell adds Carl's 25.00 purchase payment and his 30.50 payment to the
    // studio: 25.00 + 30.50 = 55.50, each entry starred. The 80.00 the studio paid out on Tuesday
    // is not counted as received, so Tuesday stays 0.00.
    EXPECT_EQ(Row(g.cells, received),
              (std::vector<std::string>{"Payments received", "0.00 Total", "0.00 Total", "0.00 Total",
                                        "55.50 Total|*C.Student, Payment $25.00|*Payment, C.Student", "0.00 Total",
                                        "0.00 Total", "0.00 Total"}));
    // Friday's 100.00 payment is still owed, so it stands in the due row without a star.
    EXPECT_EQ(g.cells.GetText(due, 6), "100.00 Total|C.Student, Payment $100.00");
    EXPECT_EQ(g.cells.GetText(due, 2), "0.00 Total");  // a discount is no payment

    // Placement in the list: the row and column of the time and day axes.
    for (const stDataToken& e : g.list) {
        // Token 1 is Tuesday's 10:30 lesson, which sits at table row 4 and column 3. The list
        // gives 3 and 2, so list places count from the first time row and the first day column,
        // not from the headers.
        if (e.type == 'T' && e.index2 == 1) {
            EXPECT_EQ(std::make_pair(e.row, e.column), std::make_pair(3, 2));
        }
        // Payments stand in the payment rows, outside the time and day axes, so they get no place.
        if (e.type == 'p' || e.type == 'P') {
            EXPECT_EQ(std::make_pair(e.row, e.column), std::make_pair(-1, -1));
        }
    }
    // Of the studio's 22 dated and undated entries, 16 fall in this week.
    EXPECT_EQ(g.list.size(), 16u);  // the week's entries only
}

// The money received on a day counts as the cash reports count it: a refund granted outside a
// purchase comes off the day it was paid back.
TEST_F(StudioGridTest, ARefundOfAPaymentComesOffTheDaysMoneyReceived)
{
    // A payment record of type 'q', marked received, for Carl on Wednesday at 15:00 and linked to
    // codes_.received. The test expects it to take 10.00 off that day's received money.
    CPaymentRecord refund;
    refund.m_cType = 'q';
    refund.m_cReceived = 'R';
    refund.m_dAmount = 10.0;
    refund.m_dDate = D(2026, 3, 4, 15, 0);
    refund.m_nPerson = codes_.carl;
    refund.m_sName = "Carl Student";
    refund.m_nField12 = codes_.received;
    Save(TABLE_PAYMENT, refund);
    Reopen();
    // Both everyone's week and Carl's own show 55.50 - 10.00 = 45.50 on Wednesday, with the refund
    // listed last.
    for (int32_t person : {-1, static_cast<int32_t>(codes_.carl)}) {
        Grid g = Week(person, 1);
        EXPECT_EQ(g.cells.GetText(g.cells.GetRows() - 1, 4),
                  "45.50 Total|*C.Student, Payment $25.00|*Payment, C.Student|*Refund, C.Student")
            << person;
    }
    // Another person's week shows none of Carl's money.
    const Grid bob = Week(static_cast<int32_t>(codes_.bob), 1);
    EXPECT_EQ(bob.cells.GetText(bob.cells.GetRows() - 1, 4), "0.00 Total");
}

TEST_F(StudioGridTest, TwoEntriesInACellAndBarsInTexts)
{
    // Moving Thursday's lesson to Tuesday 10:30 puts two entries in one cell. Their short texts
    // are joined in list order, each one ending in a bar.
    LessonToken(2).m_dDate = D(2026, 3, 3, 10, 30);
    // A bar inside a text would read as a separator in the cell, so the grid is expected to show
    // it as a space, "Party Gala".
    Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.party)->m_sText = "Party|Gala";
    Grid g = Week(-1, 1);
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "10:30AM"), 3),
              "A.Teach/C.Student, Private lesson|B.Lead/C.Student, Private lesson|");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "08:00PM"), 7), "Party Gala|");
}

TEST_F(StudioGridTest, TakenLessonsShownOrHidden)
{
    // Moving the taken lesson off the hour shows whether hiding it also drops its time row. When
    // it is hidden, no 12:15PM row is made; when it is shown, the row exists with the starred
    // text.
    LessonToken(0).m_dDate = D(2026, 3, 2, 12, 15);
    Grid hidden = Week(-1, 1);
    EXPECT_EQ(RowOf(hidden.cells, "12:15PM"), -1);
    Grid shown = Week(-1, 0);
    const int row = RowOf(shown.cells, "12:15PM");
    ASSERT_GT(row, 0);
    EXPECT_EQ(shown.cells.GetText(row, 2), "*A.Teach/C.Student, Private lesson|");
}

TEST_F(StudioGridTest, EntryAtTheEndBeyondTheWeek)
{
    // The party moves to Sunday 8 March 08:00, which is also the end. It stays in the list, but
    // Sunday the 8th has no column in the 7-day grid, so it gets no place and no message box is
    // raised.
    Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.party)->m_dFirstDate = D(2026, 3, 8, 8, 0);
    Grid g = Week(-1, 1, D(2026, 3, 8, 8, 0));
    const auto party = std::find_if(g.list.begin(), g.list.end(), [](const stDataToken& e) { return e.type == 'S'; });
    ASSERT_NE(party, g.list.end());
    EXPECT_EQ(std::make_pair(party->row, party->column), std::make_pair(-1, -1));
    EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
}

// An entry before 08:00 stands at 08:00 of its day, and the period is tested on that time.
TEST_F(StudioGridTest, EarlyEntriesStandAtEight)
{
    // A 07:00 class date on Tuesday with a start of 07:30. At its own time it would fall before
    // the start, but moved to 08:00 it falls inside, so it is shown in the 08:00AM row.
    Get<CPriceListItem>(TABLE_PRICELIST, codes_.practice)->m_Dates.push_back(D(2026, 3, 3, 7, 0));
    Grid g;
    db_->MakeScheduleGrid(-2, D(2026, 3, 3, 7, 30), D(2026, 3, 10), g.cells, g.days, g.times, g.list, kHeader, kCell, 1);
    EXPECT_EQ(g.cells.GetText(0, 1), "Tue 03/03/26");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "08:00AM"), 1), "Practice party|");
    // Moved to 07:00 on the 10th with an end of 07:30. At 08:00 it falls past the end, so it is
    // left out of the list.
    Get<CPriceListItem>(TABLE_PRICELIST, codes_.practice)->m_Dates.back() = D(2026, 3, 10, 7, 0);
    db_->MakeScheduleGrid(-2, D(2026, 3, 3), D(2026, 3, 10, 7, 30), g.cells, g.days, g.times, g.list, kHeader, kCell, 1);
    EXPECT_TRUE(std::none_of(g.list.begin(), g.list.end(), [](const stDataToken& e) { return e.date >= D(2026, 3, 10); }));
}

TEST_F(StudioGridTest, ClassDatesOnlyAndAStudentsWeek)
{
    // -2 gives only the three class dates, all on the hour, and no payments. That leaves 15 rows:
    // the header plus 14 hours.
    Grid classes = Week(-2, 1);
    EXPECT_EQ(classes.cells.GetRows(), 15);
    EXPECT_EQ(classes.cells.GetText(RowOf(classes.cells, "07:00PM"), 3), "Group salsa|");
    EXPECT_EQ(classes.list.size(), 3u);
    // Carl's week has 18 rows: the header, 14 hours, 10:30AM for his lessons and the 2 payment
    // rows. The group salsa is not his, so its Tuesday 19:00 cell is empty.
    Grid carl = Week(static_cast<int32_t>(codes_.carl), 1);
    EXPECT_EQ(carl.cells.GetRows(), 18);
    EXPECT_EQ(carl.cells.GetText(RowOf(carl.cells, "07:00PM"), 3), "");
    EXPECT_EQ(carl.cells.GetText(carl.cells.GetRows() - 1, 4),
              "55.50 Total|*C.Student, Payment $25.00|*Payment, C.Student");
}

TEST_F(StudioGridTest, RoomWeek)
{
    LessonToken(2).m_dDate = D(2026, 3, 3, 10, 30);  // Bob's lesson in room B beside Ann's in room A
    // The same week as rooms, where each booking's text starts with its room name.
    Grid g = Rooms('M', D(2026, 3, 1), D(2026, 3, 8));
    ASSERT_EQ(g.cells.GetColumns(), 8);
    EXPECT_EQ(g.cells.GetText(0, 0), "Time/day");
    EXPECT_EQ(g.cells.GetText(0, 3), "Tue 03/03/26");
    EXPECT_EQ(g.cells.GetRows(), 16);  // 14 default times and 10:30, no payment rows
    // Both 10:30 bookings share Tuesday's cell, each marked with its own room.
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "10:30AM"), 3),
              "Studio A:A.Teach/C.Student, Private lesson|Studio B:B.Lead/C.Student, Private lesson|");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "07:00PM"), 2), "Studio A:B.Lead, Tango practice|");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "07:00PM"), 3), "Studio B:Group salsa|");
    // A taken lesson stays where it was taught, marked; lessons without a room and class dates of
    // type 'p' are not bookings.
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "10:00AM"), 2), "Studio A:*A.Teach/C.Student, Private lesson|");
    // Friday's 20:00 practice party gets no cell in the room week.
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "08:00PM"), 6), "");
    // Six bookings are listed for the week.
    EXPECT_EQ(g.list.size(), 6u);
    // Another mode lays out the week with empty cells.
    Grid other = Rooms('X', D(2026, 3, 1), D(2026, 3, 8));
    EXPECT_EQ(other.cells.GetText(0, 3), "Tue 03/03/26");
    EXPECT_EQ(other.cells.GetRows(), 16);
    for (int r = 1; r < other.cells.GetRows(); ++r)
        for (int c = 1; c < 8; ++c) EXPECT_EQ(other.cells.GetText(r, c), "") << r << "," << c;
}

TEST_F(StudioGridTest, RoomWeekKeepsChangedOccurrences)
{
    // The weekly tango practice's occurrence of Tuesday the 17th is stored as changed to 20:00,
    // and the room week shows it at the new time.
    Grid moved = Rooms('M', D(2026, 3, 15), D(2026, 3, 22));
    const int row = RowOf(moved.cells, "08:00PM");
    EXPECT_EQ(moved.cells.GetText(row, 3), "Studio A:B.Lead, Tango practice|");  // Tuesday 17th
    ASSERT_EQ(moved.list.size(), 1u);
    EXPECT_EQ(moved.list[0].index1, 2);  // the occurrence's own index, the key of its change
    // Table row and column 3 become row - 1 and column 2 in the list, the same one-off shift as
    // the week grid.
    EXPECT_EQ(std::make_pair(moved.list[0].row, moved.list[0].column), std::make_pair(row - 1, 2));
    // The week of the 9th holds only the removed occurrence, so nothing is listed.
    Grid removed = Rooms('M', D(2026, 3, 8), D(2026, 3, 15));
    EXPECT_TRUE(removed.list.empty());
    Grid later = Rooms('M', D(2026, 3, 22), D(2026, 3, 29));
    ASSERT_EQ(later.list.size(), 1u);
    // The 23rd keeps index 3, because the removed occurrence still takes index 1.
    EXPECT_EQ(later.list[0].index1, 3);
}

TEST_F(StudioGridTest, RoomEntryOnAnEighthDayLandsInNoCell)
{
    // Adds a salsa date on Sunday the 8th at 19:00, exactly at the end. The day axis then counts 8
    // days, and the entry stays listed but gets no place.
    Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa)->m_Dates.push_back(D(2026, 3, 8, 19, 0));
    Grid g = Rooms('M', D(2026, 3, 1), D(2026, 3, 8, 19, 0));
    EXPECT_EQ(g.days.size(), 8u);
    const auto last = std::find_if(g.list.begin(), g.list.end(),
                                   [](const stDataToken& e) { return e.type == '$' && e.index1 == 2; });
    ASSERT_NE(last, g.list.end());
    EXPECT_EQ(std::make_pair(last->row, last->column), std::make_pair(-1, -1));
    EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
}

TEST_F(StudioGridTest, RoomDay)
{
    // In day mode the columns are rooms, so texts carry no room prefix and no bar.
    Grid g = Rooms('D', D(2026, 3, 3), D(2026, 3, 4));
    EXPECT_EQ(Row(g.cells, 0), (std::vector<std::string>{"Time/room", "Studio A", "Studio B"}));
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "10:30AM"), 1), "A.Teach/C.Student, Private lesson");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "07:00PM"), 2), "Group salsa");
    // Two bookings of one room at one time: the later in list order stands.
    CScheduleToken& bob = LessonToken(2);
    bob.m_dDate = D(2026, 3, 3, 10, 30);
    bob.m_nField9 = codes_.roomA;
    g = Rooms('D', D(2026, 3, 3), D(2026, 3, 4));
    // Room B's cell is now empty, because Bob's lesson moved to room A.
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "10:30AM"), 1), "B.Lead/C.Student, Private lesson");
    EXPECT_EQ(g.cells.GetText(RowOf(g.cells, "10:30AM"), 2), "");
}

}  // namespace
