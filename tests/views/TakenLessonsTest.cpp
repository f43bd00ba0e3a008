// A taken lesson stays in the grids where it was taught, its text marked as taken: the studio
// fixture's lesson of Monday 2 March 2026 at 10:00 (Ann, Studio A) is taken.

#include "tests/views/GridWindowFixture.h"

#include <functional>

#include "views/RoomGrid.h"
#include "views/ScheduleGrid.h"
#include "views/TeacherGrid.h"

namespace {

// Opens several kinds of grid in turn on the same fixture and checks that the taken lesson's
// 10:00AM cell starts with the expected text. A cell starting with "*" is the taken mark.
class TakenLessonsTest : public GridWindowTest<CGridFrame> {
protected:
    // Returns the first row whose column 0 equals the time, or -1 when no row does.
    int RowOf(const std::string& time) const
    {
        for (int r = 0; r < grid_->m_Cells.GetRows(); ++r)
            if (grid_->m_Cells.GetText(r, 0) == time) return r;
        return -1;
    }
};

TEST_F(TakenLessonsTest, StaysWhereItWasTaughtMarkedAsTaken)
{
    struct Case {
        const char* grid;
        std::function<CGridFrame*()> open;
        int column;
        const char* text;
    };
    // Each case builds one grid. The daily rooms and teacher grids are sent the same command twice
    // before the check, so they show the lesson's day.
    const Case cases[] = {
        {"weekly schedule", [&] { return new CScheduleGrid(main_.get(), db_.get(), -1); }, 2, "*"},
        {"weekly rooms", [&] { return new CRoomGrid(main_.get(), db_.get(), 'M'); }, 2, "Studio A:*"},
        {"daily rooms",
         [&] {
             auto* grid = new CRoomGrid(main_.get(), db_.get(), 'D');
             grid->SendCommand(30062);
             grid->SendCommand(30062);
             return grid;
         },
         1, "*"},
        {"teachers",
         [&] {
             auto* grid = new CTeacherGrid(main_.get(), db_.get());
             grid->SendCommand(30078);
             grid->SendCommand(30078);
             return grid;
         },
         1, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        grid_ = c.open();
        const int row = RowOf("10:00AM");
        // The check requires a row greater than 0, so row 0 (the header row) never counts as a
        // match.
        ASSERT_GT(row, 0);
        const std::string cell = grid_->m_Cells.GetText(row, c.column);
        // rfind with position 0 matches only at the start, so the cell must begin with the
        // expected text.
        EXPECT_EQ(cell.rfind(c.text, 0), 0u) << cell;
        // Each grid is closed and freed before the next case, so grid_ never points at a freed
        // window.
        grid_->SendCommand(30055);
        grid_ = nullptr;
        ui::test::DeleteDestroyedWindows();
    }
}

}  // namespace
