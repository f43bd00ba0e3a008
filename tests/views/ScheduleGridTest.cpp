// The schedule grid window on the studio fixture (week of Sunday 1 to Saturday 7 March 2026,
// today Wednesday 4 March): opening over the main frame, the weeks, dragging an entry to another
// cell, clicks and the click menu, and the schedule entry changes behind them.

#include "tests/studio/StudioFixture.h"

#include <tuple>
#include <algorithm>

#include "dialogs/DialogMenu.h"
#include "platform/ui/Application.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/View.h"
#include "views/ScheduleGrid.h"
#include "dialogs/DatabaseDialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/CommandPolicy.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "widgets/DateTimeControl.h"

#include <functional>

namespace {

constexpr int kSelectList = 1394;  // the person selection's list

class ScheduleGridTest : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        BuildStudio();
        Reopen();
        main_ = std::make_unique<ui::FrameWindow>();
        ASSERT_TRUE(main_->CreateFrame("main", {0, 0, 900, 700}));
        main_->ShowWindow(true);
        ui::Application::Instance()->SetMainWindow(main_.get());
    }
    void TearDown() override
    {
        Close();
        ui::Application::Instance()->SetMainWindow(nullptr);
        main_.reset();
        StudioTest::TearDown();
    }
    // The file read back, logged on as the desk's user (level 9: money may be moved back to due).
    void Reopen()
    {
        StudioTest::Reopen();
        db_->SetUserAccessLevel(9);
    }
    CScheduleGrid& Open(int32_t mode)
    {
        grid_ = new CScheduleGrid(main_.get(), db_.get(), mode);
        grid_->MoveWindow({0, 0, 1400, 1000});
        ui::test::RecordPaint(grid_->GridView());  // lays out and sets the line height
        return *grid_;
    }
    void Close()
    {
        if (grid_ && grid_->IsCreated()) grid_->SendCommand(30055);
        grid_ = nullptr;
        ui::test::DeleteDestroyedWindows();
    }
    // A client point on line `line` of day/time cell (row, column).
    std::pair<int, int> Point(int row, int column, int line = 0) const
    {
        const int x = static_cast<int>(grid_->m_aColumnEdges[column + 1] + grid_->m_aColumnEdges[column + 2]) / 2;
        const int y = static_cast<int>(grid_->m_aRowEdges[row + 1]) + line * grid_->m_nLineHeight + 2;
        return {x - grid_->m_nHScroll, y - grid_->m_nVScroll};
    }
    // Where the grid placed the entry of that kind and record: (row, column, line in its cell).
    std::tuple<int, int, int> Place(char type, const void* record, int index1) const
    {
        std::vector<int> order;
        for (const stDataToken& e : grid_->m_aEntries) {
            int line = 0;
            for (const stDataToken& o : grid_->m_aEntries) {
                if (&o == &e) break;
                if (o.row == e.row && o.column == e.column) ++line;
            }
            if (e.type == type && e.record == record && e.index1 == index1) return {e.row, e.column, line};
        }
        ADD_FAILURE() << "no entry " << type;
        return {-1, -1, 0};
    }
    void Drag(std::pair<int, int> from, std::pair<int, int> to)
    {
        ui::test::DragAt(grid_->GridView(), from.first, from.second, to.first, to.second);
    }
    int RowOf(int hour) const
    {
        for (size_t i = 0; i < grid_->m_aTimes.size(); ++i)
            if (FormatDateTime(grid_->m_aTimes[i], "%H:%M") == Format("%02d:00", hour)) return static_cast<int>(i);
        return -1;
    }

    // Carl signed in to Tuesday's salsa class (lesson 0) and is booked for Thursday's (lesson 1),
    // and has a lesson of the class not yet booked (lesson 2). The purchase's code.
    uint32_t BookSalsa()
    {
        const auto* salsa = Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa);
        CPurchaseRecord booking;
        booking.m_nPerson = codes_.carl;
        booking.m_sDescription = "Salsa";
        auto item = Item("Group salsa", 's', 3, 36.0, codes_.groupType);
        item->m_nPriceListCode = codes_.salsa;
        item->MakeTokens(salsa->m_Dates, codes_.salsa, codes_.bob, NO_CODE);
        item->m_Tokens[0]->m_cState = 'U';
        item->m_Tokens.push_back(Token('N', 0.0, codes_.bob, NO_CODE, 's'));
        item->m_Tokens.back()->m_nActivity = codes_.salsa;
        booking.m_Items.push_back(std::move(item));
        EXPECT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &booking, 0, 0, nullptr), 1);
        return booking.m_nCode;
    }
    // The grid's entry of lesson `token` of item 0 of the purchase, as a point on its line.
    std::pair<int, int> LessonPoint(const CPurchaseRecord* purchase, int token) const
    {
        const stDataToken* lesson = nullptr;
        int line = 0;
        for (const stDataToken& e : grid_->m_aEntries)
            if (e.type == 'T' && e.record == purchase && e.index1 == 0 && e.index2 == token) lesson = &e;
        EXPECT_NE(lesson, nullptr);
        if (lesson == nullptr) return {0, 0};
        for (const stDataToken& e : grid_->m_aEntries) {
            if (&e == lesson) break;
            if (e.row == lesson->row && e.column == lesson->column) ++line;
        }
        return Point(lesson->row, lesson->column, line);
    }

    std::unique_ptr<ui::FrameWindow> main_;
    CScheduleGrid* grid_ = nullptr;  // deletes itself
};

TEST_F(ScheduleGridTest, OpensOverTheMainFrameMovesByWeeksAndExitRestores)
{
    CScheduleGrid& grid = Open(-1);
    EXPECT_EQ(grid.GetWindowText(), "Weekly schedule");
    EXPECT_EQ(grid.m_strTitle, "Weekly Schedule");
    EXPECT_EQ(db_->m_pScheduleGrid, &grid);
    EXPECT_FALSE(main_->IsWindowVisible());
    EXPECT_EQ(grid.m_dWeekStart, D(2026, 3, 1));
    EXPECT_EQ(grid.m_Cells.GetText(0, 1), "Sun 03/01/26");
    EXPECT_TRUE(grid.m_bLandscape == 1 && grid.m_bRepeatLabelRow == 1 && grid.m_bRepeatLabelColumn == 1);

    struct Step {
        int command;
        DATE start;
    };
    for (const Step& s : {Step{30061, D(2026, 3, 8)}, Step{30061, D(2026, 3, 15)}, Step{30062, D(2026, 3, 8)},
                          Step{32850, D(2026, 3, 1)}}) {
        grid.SendCommand(s.command);
        EXPECT_EQ(grid.m_dWeekStart, s.start) << s.command;
        EXPECT_EQ(grid.m_dWeekEnd, s.start + 7.0) << s.command;
        EXPECT_EQ(grid.m_aDays.front(), s.start) << s.command;
    }
    Close();
    EXPECT_TRUE(main_->IsWindowVisible());
    EXPECT_EQ(db_->m_pScheduleGrid, nullptr);
}

TEST_F(ScheduleGridTest, DraggedClassDateKeepsItsNewMomentAfterReopening)
{
    Open(-1);
    auto* salsa = Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa);
    const auto [row, column, line] = Place('$', salsa, 0);
    ASSERT_EQ(column, 2) << "Tuesday";
    const int target = RowOf(18);
    ASSERT_GE(target, 0);
    Drag(Point(row, column, line), Point(target, 3));
    EXPECT_EQ(grid_->m_bDragMode, 0);
    EXPECT_EQ(grid_->GridView().GetCursorShape(), ui::CursorShape::Arrow);
    // The grid shows the move at once.
    const auto [newRow, newColumn, newLine] = Place('$', Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa), 0);
    EXPECT_EQ(newRow, target);
    EXPECT_EQ(newColumn, 3);
    Close();
    Reopen();
    EXPECT_EQ(Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa)->m_Dates,
              (std::vector<DATE>{D(2026, 3, 4, 18, 0), D(2026, 3, 5, 19, 0)}));
}

// A lesson of the salsa class dragged to a moment the class has no date at asks first, naming the
// class and the day; No leaves it at the class. Dropped on another date of its class, or a
// private lesson dropped anywhere, it moves at once.
TEST_F(ScheduleGridTest, AClassLessonLeavesItsClassOnlyWhenTheClerkSaysSo)
{
    const uint32_t salsaBooking = BookSalsa();

    struct Case {
        const char* name;
        uint32_t purchase;
        int token;         // the lesson dragged
        int day, hour;     // the cell dropped on: day column (0 Sunday) and hour
        int answer;        // to the question; 0: none asked
        DATE after;        // the lesson's moment in the file afterwards
    };
    const Case cases[] = {
        {"signed-in class lesson, No", salsaBooking, 0, 1, 21, IDNO, D(2026, 3, 3, 19, 0)},
        {"signed-in class lesson, Yes", salsaBooking, 0, 1, 21, IDYES, D(2026, 3, 2, 21, 0)},
        {"booked class lesson, No", salsaBooking, 1, 3, 19, IDNO, D(2026, 3, 5, 19, 0)},
        {"to the class's other date", salsaBooking, 1, 2, 19, 0, D(2026, 3, 3, 19, 0)},
        {"private lesson", codes_.purchase, 1, 1, 21, 0, D(2026, 3, 2, 21, 0)},
    };
    const std::string question =
        "This lesson belongs to the class Group salsa, which does not meet on %s.\nMove it there anyway?";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(-1);
        const CPurchaseRecord* purchase = Purchase(c.purchase);
        ASSERT_NE(purchase, nullptr);
        const DATE before = purchase->m_Items[0]->m_Tokens[static_cast<size_t>(c.token)]->m_dDate;
        int row = -1, column = -1, line = 0;
        for (const stDataToken& e : grid_->m_aEntries) {
            if (e.type == 'T' && e.record == purchase && e.index1 == 0 && e.index2 == c.token) {
                row = e.row;
                column = e.column;
                break;
            }
        }
        ASSERT_GE(row, 0);
        for (const stDataToken& e : grid_->m_aEntries) {
            if (e.type == 'T' && e.record == purchase && e.index1 == 0 && e.index2 == c.token) break;
            if (e.row == row && e.column == column) ++line;
        }
        const int target = RowOf(c.hour);
        ASSERT_GE(target, 0);
        ui::test::GetHooks().messageBoxTexts.clear();
        if (c.answer != 0) dqtest::QueueAnswers({c.answer});
        Drag(Point(row, column, line), Point(target, c.day));
        if (c.answer != 0) {
            const DATE to = D(2026, 3, 1 + c.day, c.hour, 0);
            ASSERT_EQ(ui::test::GetHooks().messageBoxTexts.size(), 1u);
            EXPECT_EQ(ui::test::GetHooks().messageBoxTexts[0],
                      Format(question.c_str(), FormatDateTime(to, "%A %m/%d/%Y at %I:%M%p").c_str()));
        } else {
            EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
        }
        Close();
        Reopen();
        const CPurchaseRecord* stored = Purchase(c.purchase);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(FormatDateTime(stored->m_Items[0]->m_Tokens[static_cast<size_t>(c.token)]->m_dDate, "%m/%d %H:%M"),
                  FormatDateTime(c.after, "%m/%d %H:%M"))
            << "was " << FormatDateTime(before, "%m/%d %H:%M");
    }

    // The cell dialog's scheduling of the unbooked lesson asks the same, at a moment without the
    // class; at a date of the class it books it at once.
    const stShownEntry unbooked = db_->TakeShownEntry(MakeDataToken('T', 0.0, Purchase(salsaBooking), 0, 2));
    ui::test::GetHooks().messageBoxTexts.clear();
    dqtest::QueueAnswers({IDNO});
    EXPECT_EQ(db_->ScheduleShownEntry(unbooked, D(2026, 3, 2, 21, 0)), 0);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts,
              std::vector<std::string>{Format(question.c_str(), "Monday 03/02/2026 at 09:00PM")});
    EXPECT_EQ(Purchase(salsaBooking)->m_Items[0]->m_Tokens[2]->m_cState, 'N');
    EXPECT_EQ(db_->ScheduleShownEntry(unbooked, D(2026, 3, 5, 19, 0)), 1);
    EXPECT_EQ(Purchase(salsaBooking)->m_Items[0]->m_Tokens[2]->m_dDate, D(2026, 3, 5, 19, 0));
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.size(), 1u);
}

// Carl's booked salsa lesson (Thursday 19:00) moved to Monday 21:00, when the class does not meet,
// by every road that changes a lesson's day: the store asks, and No keeps the lesson at its class.
TEST_F(ScheduleGridTest, AClassLessonsDayIsAskedByEveryRoad)
{
    const uint32_t salsaBooking = BookSalsa();
    CDatabaseDialogs dialogs;
    db_->SetUi(&dialogs);
    // The status dialog given Monday 21:00 and OK; refused, it is left with Cancel.
    bool keptOpen = false;
    const auto statusDialog = [&keptOpen](ui::Dialog& d) {
        auto* date = dynamic_cast<CDateTime*>(d.GetDlgItem(1010));
        ASSERT_NE(date, nullptr);
        date->SetValue(CDateTime::ParseText("03/02/2026-09:00PM", 1));
        ui::test::Click(d, 1000);
        keptOpen = !d.HasEnded();
        if (!d.HasEnded()) ui::test::Click(d, ui::IDCANCEL);
    };
    struct Road {
        const char* name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"drag", [&] { Drag(LessonPoint(Purchase(salsaBooking), 1), Point(RowOf(21), 1)); }},
        {"status dialog",
         [&] {
             ui::test::GetHooks().dialogScripts.push_back(statusDialog);
             auto* purchase = Get<CPurchaseRecord>(TABLE_PURCHASE, salsaBooking);
             db_->EditTokenStatusOf(purchase, db_->ShowToken(*purchase, 0, 1), 1);
         }},
        {"schedule cell's lesson",
         [&] {
             ui::test::GetHooks().dialogScripts.push_back(statusDialog);
             const auto at = LessonPoint(Purchase(salsaBooking), 1);
             ui::test::DoubleClickAt(grid_->GridView(), at.first, at.second);
         }},
    };
    const std::string question = "This lesson belongs to the class Group salsa, which does not meet on Monday "
                                 "03/02/2026 at 09:00PM.\nMove it there anyway?";
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Open(-1);
        ui::test::GetHooks().messageBoxTexts.clear();
        dqtest::QueueAnswers({IDNO});
        road.run();
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, std::vector<std::string>{question});
        Close();
        Reopen();
        db_->SetUi(&dialogs);
        EXPECT_EQ(Purchase(salsaBooking)->m_Items[0]->m_Tokens[1]->m_dDate, D(2026, 3, 5, 19, 0));
    }
    EXPECT_TRUE(keptOpen) << "the dialog stays open with what was chosen";
    db_->SetUi(nullptr);
}

TEST_F(ScheduleGridTest, DropsOutsideTheCellsOrFromAnEmptyLineAreRefused)
{
    Open(-1);
    auto* salsa = Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa);
    const auto [row, column, line] = Place('$', salsa, 0);
    const int empty = RowOf(8);
    struct Case {
        std::pair<int, int> from, to;
        const char* message;
    };
    const std::pair<int, int> labelRow{Point(row, column).first, static_cast<int>(grid_->m_aRowEdges[0]) + 2};
    const std::pair<int, int> labelColumn{static_cast<int>(grid_->m_aColumnEdges[0]) + 2, Point(row, column).second};
    for (const Case& c : {Case{Point(row, column, line), labelRow, "Can't drop outside of grid."},
                          Case{Point(row, column, line), labelColumn, "Can't drop outside of grid."},
                          Case{Point(empty, 0), Point(empty, 1), "Selected item not found"}}) {
        dqtest::QueueAnswers({ui::IDOK});
        Drag(c.from, c.to);
        ASSERT_FALSE(ui::test::GetHooks().messageBoxTexts.empty());
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), c.message);
    }
    EXPECT_EQ(Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa)->m_Dates.front(), D(2026, 3, 3, 19, 0));
}

TEST_F(ScheduleGridTest, APressAndReleaseInOneCellOffersTheClickMenu)
{
    Open(-1);
    auto* salsa = Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa);
    const auto [row, column, line] = Place('$', salsa, 0);
    std::vector<std::string> offered;
    ui::test::GetHooks().dialogScripts.push_back([&offered](ui::Dialog& d) {
        offered = dynamic_cast<CDialogMenu&>(d).m_aTexts;
        d.EndDialog(-1);
    });
    // The mouse moves inside the cell between press and release: still a click.
    const auto at = Point(row, column, line);
    Drag(at, {at.first + 3, at.second});
    EXPECT_TRUE(offered.empty()) << "the menu waits out the double-click time";
    ui::test::FireTimer(*grid_, CScheduleGrid::kClickTimer);
    ASSERT_GE(offered.size(), 3u);
    EXPECT_EQ(offered[0], "Add schedulable non-pricelist event");
    EXPECT_EQ(offered[1], "Add schedulable pricelist event (e.g. standing lesson)");
    EXPECT_NE(offered[2].find("Take and pay for "), std::string::npos);

    // Taking and paying hands the class, the student picked and the cell's moment to the sale.
    uint32_t soldItem = 0, soldTo = 0;
    DATE soldAt = 0.0;
    db_->m_fnSellItemNow = [&](uint32_t item, uint32_t person, DATE when) {
        soldItem = item;
        soldTo = person;
        soldAt = when;
        return 1;
    };
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        dynamic_cast<CDialogMenu&>(d).GetShownList()->SetCurSel(2);
        ui::test::Click(d, ui::IDOK);
    });
    ui::test::GetHooks().dialogScripts.push_back([this](ui::Dialog& d) {
        auto* list = dynamic_cast<ui::ListBox*>(d.GetDlgItem(kSelectList));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemData(i) == codes_.carl) ui::test::DoubleClickItem(d, kSelectList, i);
    });
    ui::test::ClickAt(grid_->GridView(), at.first, at.second);
    ui::test::FireTimer(*grid_, CScheduleGrid::kClickTimer);
    EXPECT_EQ(soldItem, codes_.salsa);
    EXPECT_EQ(soldTo, codes_.carl);
    EXPECT_EQ(soldAt, D(2026, 3, 3, 19, 0));
}

// A double click on a lesson opens the lesson, and no "Add" menu comes after it; below the
// entries of a cell it is a click.
TEST_F(ScheduleGridTest, ADoubleClickOnALessonOpensIt)
{
    CDatabaseDialogs dialogs;
    db_->SetUi(&dialogs);
    db_->SetUserAccessLevel(10);
    Open(-1);
    const CScheduleRecord* tango = Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango);
    const stDataToken* lesson = nullptr;
    for (const stDataToken& e : grid_->m_aEntries)
        if (e.type == 's' && e.record == tango) lesson = &e;
    ASSERT_NE(lesson, nullptr);
    const auto [row, column, line] = Place('s', tango, lesson->index1);
    std::vector<std::string> titles;
    auto record = [&titles](ui::Dialog& d) {
        titles.push_back(d.GetWindowText());
        d.EndDialog(dynamic_cast<CDialogMenu*>(&d) ? -1 : ui::IDCANCEL);
    };
    ui::test::GetHooks().dialogScripts.push_back(record);
    const auto at = Point(row, column, line);
    ui::test::DoubleClickAt(grid_->GridView(), at.first, at.second);
    EXPECT_FALSE(ui::test::FireTimer(*grid_, CScheduleGrid::kClickTimer)) << "no click left waiting";
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Schedule event");

    int below = 0;  // lines of entries in the cell
    for (const stDataToken& e : grid_->m_aEntries) below += e.row == row && e.column == column ? 1 : 0;
    const auto empty = Point(row, column, below);
    ui::test::GetHooks().dialogScripts.push_back(record);
    ui::test::DoubleClickAt(grid_->GridView(), empty.first, empty.second);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], "Add");
    db_->SetUi(nullptr);
}

TEST_F(ScheduleGridTest, TheClassScheduleIgnoresTheMouse)
{
    Open(-2);
    EXPECT_TRUE(grid_->GetMenu().HasItem(32923));
    auto* salsa = Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa);
    const auto [row, column, line] = Place('$', salsa, 0);
    const auto at = Point(row, column, line);
    ui::test::ClickAt(grid_->GridView(), at.first, at.second);
    Drag(at, Point(row, column + 1));
    ui::test::RightClickAt(grid_->GridView(), at.first, at.second);
    EXPECT_TRUE(ui::test::GetHooks().dialogsRun.empty());
    EXPECT_EQ(Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa)->m_Dates.front(), D(2026, 3, 3, 19, 0));
}

TEST_F(ScheduleGridTest, TheRightClickOpensTheCellDialogAndTheGridRebuilds)
{
    Open(-1);
    int calls = 0;
    std::pair<int, int> cell;
    db_->m_fnScheduleCellDialog = [&](std::vector<stDataToken>&, int row, int column, int32_t mode, DATE start,
                                      DATE end, CTextArray2D&, std::vector<DATE>&, std::vector<DATE>&) {
        ++calls;
        cell = {row, column};
        EXPECT_EQ(mode, -1);
        EXPECT_EQ(start, D(2026, 3, 1));
        EXPECT_EQ(end, D(2026, 3, 8));
    };
    const auto at = Point(3, 4);
    ui::test::RightClickAt(grid_->GridView(), at.first, at.second);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cell, std::make_pair(3, 4));
    // Outside the day/time cells nothing opens.
    ui::test::RightClickAt(grid_->GridView(), 1, 1);
    EXPECT_EQ(calls, 1);
}

// Every road of the grid reads its row of the command table: with a copy of the table in which
// the road's row needs one level more than the user has, the menu's Next is greyed and does
// nothing, and the drag, the click, the double click and the right button are refused with the
// level they need; nothing is moved, offered or opened.
TEST_F(ScheduleGridTest, EveryRoadOfTheGridReadsItsRow)
{
    InstallCommandTablePolicy();
    DatabaseOpen = 1;
    Open(-1);
    auto* salsa = Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa);
    const auto [row, column, line] = Place('$', salsa, 0);
    const auto at = Point(row, column, line);
    const CScheduleRecord* tango = Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango);
    const stDataToken* lesson = nullptr;
    for (const stDataToken& e : grid_->m_aEntries)
        if (e.type == 's' && e.record == tango) lesson = &e;
    ASSERT_NE(lesson, nullptr);
    const auto [lessonRow, lessonColumn, lessonLine] = Place('s', tango, lesson->index1);
    const auto lessonAt = Point(lessonRow, lessonColumn, lessonLine);
    int cellDialogs = 0;
    db_->m_fnScheduleCellDialog = [&](std::vector<stDataToken>&, int, int, int32_t, DATE, DATE, CTextArray2D&,
                                      std::vector<DATE>&, std::vector<DATE>&) { ++cellDialogs; };
    struct Road {
        int row;
        bool menu;  // greyed, without a word
        std::function<void()> use;
    };
    const Road roads[] = {
        {30061, true, [&] { grid_->SendCommand(30061); }},
        {kCmdGridEntryDrag, false, [&] { Drag(at, Point(RowOf(18), 3)); }},
        {kCmdGridCellClick, false,
         [&] {
             ui::test::ClickAt(grid_->GridView(), at.first, at.second);
             ui::test::FireTimer(*grid_, CScheduleGrid::kClickTimer);
         }},
        {kCmdGridEntryOpen, false, [&] { ui::test::DoubleClickAt(grid_->GridView(), lessonAt.first, lessonAt.second); }},
        {kCmdGridCellDialog, false, [&] { ui::test::RightClickAt(grid_->GridView(), at.first, at.second); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.row);
        std::vector<stMenuCommand> table = CommandTable();
        bool found = false;
        for (stMenuCommand& c : table) {
            if (c.window != kWindowScheduleGrid || c.id != road.row) continue;
            c.rule = MenuRule::Level;
            c.level = 9;
            found = true;
        }
        ASSERT_TRUE(found) << "the road has a row";
        CScopedCommandTable raised(table);
        UserAccessLevel = 8;
        ui::test::GetHooks().messageBoxTexts.clear();
        ui::test::GetHooks().dialogsRun.clear();
        if (!road.menu) dqtest::QueueAnswers({ui::IDOK});
        road.use();
        const std::vector<std::string> denied = {
            "Access denied to this user.\nThis command needs access level 9; this user has level 8."};
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, road.menu ? std::vector<std::string>{} : denied);
        EXPECT_TRUE(ui::test::GetHooks().dialogsRun.empty());
        EXPECT_EQ(grid_->m_dWeekStart, D(2026, 3, 1));
        EXPECT_EQ(cellDialogs, 0);
        EXPECT_EQ(Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa)->m_Dates.front(), D(2026, 3, 3, 19, 0));
    }
    // At the level the rows ask, the same roads run.
    UserAccessLevel = 9;
    grid_->SendCommand(30061);
    EXPECT_EQ(grid_->m_dWeekStart, D(2026, 3, 8));
    grid_->SendCommand(32850);
    ui::test::RightClickAt(grid_->GridView(), at.first, at.second);
    EXPECT_EQ(cellDialogs, 1);
    UserAccessLevel = 0;
    DatabaseOpen = 0;
    ui::SetCommandPolicy(nullptr);
}

// A refresh that reloads the tables leaves the grid's entries pointing at freed records: the grid
// builds again before it paints or acts, and the database tells it to rebuild.
TEST_F(ScheduleGridTest, AfterARefreshTheGridRebuildsBeforeItUsesItsEntries)
{
    Open(-1);
    ASSERT_TRUE(db_->RefreshDatabase());
    ui::test::RecordPaint(grid_->GridView());
    auto* salsa = Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa);
    const auto [row, column, line] = Place('$', salsa, 0);
    EXPECT_EQ(column, 2);
    ui::Application::PumpMessages();  // the grid-update message
    Place('$', Get<CPriceListItem>(TABLE_PRICELIST, codes_.salsa), 0);
}

// The changes behind a drop, on the records the grid hands over.
TEST_F(ScheduleGridTest, RescheduleEntriesByKind)
{
    auto* received = Get<CPaymentRecord>(TABLE_PAYMENT, codes_.received);
    const DATE before = received->m_dDate;
    stDataToken payment;
    payment.type = 'P';
    payment.record = received;
    EXPECT_EQ(db_->RescheduleEntry(payment, D(2026, 3, 6, 10, 0)), 1);
    EXPECT_EQ(Get<CPaymentRecord>(TABLE_PAYMENT, codes_.received)->m_dDate, D(2026, 3, 6, 10, 0));
    // Money received goes back to due only when the clerk says so.
    dqtest::QueueAnswers({ui::IDNO});
    EXPECT_EQ(db_->RescheduleEntry(payment, 0.0), 0);
    EXPECT_EQ(Get<CPaymentRecord>(TABLE_PAYMENT, codes_.received)->m_cReceived, 'R');
    dqtest::QueueAnswers({ui::IDYES});
    EXPECT_EQ(db_->RescheduleEntry(payment, 0.0), 1);
    EXPECT_EQ(Get<CPaymentRecord>(TABLE_PAYMENT, codes_.received)->m_cReceived, 'U');
    EXPECT_EQ(Get<CPaymentRecord>(TABLE_PAYMENT, codes_.received)->m_dDate, D(2026, 3, 6, 10, 0)) << before;
    ui::test::GetHooks().messageBoxTexts.clear();

    // Occurrence indexes count the series before its changes: 2 March to 30 March is five.
    auto* tango = Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango);
    struct Case {
        int32_t index;
        int result;
    };
    for (const Case& c : {Case{5, 0}, Case{9, 0}, Case{4, 1}}) {
        EXPECT_EQ(db_->RescheduleScheduleItem(Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango), c.index,
                                              D(2026, 3, 31, 19, 0)),
                  c.result)
            << c.index;
    }
    tango = Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango);
    EXPECT_EQ(tango->m_Changes.back(), (stCodeValuePair{4, D(2026, 3, 31, 19, 0)}));
    // Onto the studio party, which names nobody: no one's time is taken twice, no question.
    EXPECT_EQ(db_->RescheduleScheduleItem(tango, 3, D(2026, 3, 7, 20, 0)), 1);
    EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());

    stDataToken birthday;
    birthday.type = 'B';
    birthday.record = Person(codes_.carl);
    dqtest::QueueAnswers({ui::IDOK});
    EXPECT_EQ(db_->RescheduleEntry(birthday, D(2026, 3, 6)), 0);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(),
              "Can't reschedule this type of schedule item from this. Go to master list of scheduled items.");

    Reopen();
    tango = Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango);
    EXPECT_EQ(tango->m_Changes[static_cast<size_t>(tango->FindCode(4))], (stCodeValuePair{4, D(2026, 3, 31, 19, 0)}));
    EXPECT_EQ(tango->m_Changes.back(), (stCodeValuePair{3, D(2026, 3, 7, 20, 0)}));
}

// The first occurrence (index 0 or -1) moved to 0 is the whole series: deleted only when the
// question of the deletion is answered Yes.
TEST_F(ScheduleGridTest, MovingTheFirstOccurrenceToNoDateDeletesTheSeriesAfterTheQuestion)
{
    struct Case {
        int32_t index;
        int answer;
        int result;
    };
    for (const Case& c : {Case{0, ui::IDNO, 0}, Case{-1, ui::IDNO, 0}, Case{0, ui::IDYES, 1}}) {
        auto* tango = Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango);
        ASSERT_NE(tango, nullptr) << c.index;
        dqtest::QueueAnswers({c.answer});
        EXPECT_EQ(db_->RescheduleScheduleItem(tango, c.index, 0.0), c.result) << c.index;
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(),
                  "Are you sure you want to delete schedule item?\nTango practice 03/02/2026 19:00");
    }
    EXPECT_EQ(Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango), nullptr);
    Reopen();
    EXPECT_EQ(Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.tango), nullptr);
    EXPECT_NE(Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.party), nullptr);
}

// The schedule's lesson changes keep a class card's unused token in step: it stands for the uses
// left, so a lesson given back takes its place in it and a lesson scheduled takes one out of it.
TEST_F(ScheduleGridTest, ScheduleLessonChangesKeepAClassCardInStep)
{
    CPurchaseRecord card;
    card.m_nPerson = codes_.carl;
    card.m_sDescription = "Class card";
    auto item = Item("Ten classes", 'N', 3, 90.0, NO_CODE);
    item->m_Tokens.push_back(Token('S', D(2026, 3, 4, 10, 0), NO_CODE, NO_CODE, 'N'));
    item->m_Tokens.push_back(Token('N', 0.0, NO_CODE, NO_CODE, 'N'));
    card.m_Items.push_back(std::move(item));
    ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &card, 0, 0, nullptr), 1);
    auto states = [&] {
        std::string s;
        for (const auto& t : Purchase(card.m_nCode)->m_Items[0]->m_Tokens) s += t->m_cState;
        return s;
    };
    // Cancel/Delete of the scheduled class in a cell.
    const stDataToken scheduled = MakeDataToken('T', D(2026, 3, 4, 10, 0), Purchase(card.m_nCode), 0, 0);
    EXPECT_EQ(db_->RescheduleEntry(scheduled, 0.0), 1);
    EXPECT_EQ(states(), "N");
    // The unused token given a cell's date and time.
    const stDataToken unused = MakeDataToken('T', 0.0, Purchase(card.m_nCode), 0, 0);
    EXPECT_EQ(db_->ScheduleShownEntry(db_->TakeShownEntry(unused), D(2026, 3, 5, 18, 0)), 1);
    Reopen();
    EXPECT_EQ(states(), "SN");
    EXPECT_EQ(Purchase(card.m_nCode)->m_Items[0]->m_Tokens[0]->m_dDate, D(2026, 3, 5, 18, 0));
}

// A cell's Cancel/Delete or drop changes only what the purchase sheet lets the clerk change: a
// refund, credit or discount never becomes a payment due, money received only when the clerk
// says so.
TEST_F(ScheduleGridTest, TheScheduleChangesOnlyPaymentsTheSheetMayChange)
{
    CPurchaseRecord bought;
    bought.m_nPerson = codes_.carl;
    bought.m_cPricing = 'P';
    bought.m_dPrice = 100.0;
    bought.m_sDescription = "Lessons";
    const std::vector<std::tuple<char, double, uint32_t>> entries = {
        {'R', 60.0, NO_CODE}, {'F', 10.0, NO_CODE}, {'c', 20.0, NO_CODE}, {'d', 10.0, 1}, {'S', 20.0, NO_CODE}};
    for (const auto& [kind, amount, reference] : entries) {
        auto pay = std::make_unique<CSchedulePayment>();
        pay->m_cKind = kind;
        pay->m_dAmount = amount;
        pay->m_nReference = reference;
        pay->m_dDate = D(2026, 3, 4, 12, 0);
        bought.m_Payments.push_back(std::move(pay));
    }
    ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &bought, 0, 0, nullptr), 1);
    const uint32_t code = bought.m_nCode;
    struct stCase {
        int index;
        DATE when;  // 0: Cancel/Delete in the cell
        int answer; // 0: no question
        int result;
        char after;
    };
    const stCase cases[] = {
        {1, 0.0, ui::IDOK, 0, 'F'},  {1, D(2026, 3, 6, 9, 0), ui::IDOK, 0, 'F'}, {2, 0.0, ui::IDOK, 0, 'c'},
        {3, 0.0, ui::IDOK, 0, 'd'},  {0, 0.0, ui::IDNO, 0, 'R'},                 {4, 0.0, 0, 1, 'U'},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.index);
        if (c.answer != 0) dqtest::QueueAnswers({c.answer});
        const stDataToken entry = MakeDataToken('p', D(2026, 3, 4, 12, 0), Purchase(code), c.index);
        EXPECT_EQ(db_->RescheduleEntry(entry, c.when), c.result);
        if (c.answer == ui::IDOK) {
            EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), CDatabase::kEntryNotRescheduled);
        }
        Reopen();
        EXPECT_EQ(Purchase(code)->m_Payments[static_cast<size_t>(c.index)]->m_cKind, c.after);
    }
    // A refund is not given a cell's time either.
    dqtest::QueueAnswers({ui::IDOK});
    EXPECT_EQ(db_->ScheduleShownEntry(db_->TakeShownEntry(MakeDataToken('p', 0.0, Purchase(code), 1)), D(2026, 3, 5, 18, 0)),
              0);
    Reopen();
    EXPECT_EQ(Purchase(code)->m_Payments[1]->m_cKind, 'F');
}

// A cancelled lesson carries the desk's stamp and the moment, and is stored; indexes that name
// no token change nothing.
TEST_F(ScheduleGridTest, CancelLessonTokenStampsAndStoresTheToken)
{
    db_->SetCurrentUserCode(7);
    FixClock(2026, 3, 4, 11, 15);
    struct Case {
        uint32_t item, token;
        int result;
    };
    for (const Case& c : {Case{0, 8, 0}, Case{1, 0, 0}, Case{0, 1, 1}}) {
        const stDataToken entry = MakeDataToken('T', 0.0, Purchase(codes_.purchase), static_cast<int32_t>(c.item),
                                                static_cast<int32_t>(c.token));
        EXPECT_EQ(db_->CancelLessonToken(db_->TakeShownEntry(entry)), c.result) << c.item << "/" << c.token;
    }
    EXPECT_EQ(db_->CancelLessonToken(db_->TakeShownEntry(MakeDataToken('T', 0.0, nullptr, 0, 0))), 0);
    Reopen();
    const auto& tokens = Purchase(codes_.purchase)->m_Items[0]->m_Tokens;
    EXPECT_EQ(tokens[1]->m_cState, 'c');
    EXPECT_EQ(tokens[1]->m_cStampUser, 7);
    EXPECT_EQ(tokens[1]->m_dStampDate, D(2026, 3, 4, 11, 15));
    EXPECT_EQ(tokens[2]->m_cState, 'S') << "the others as they were";
    EXPECT_EQ(tokens[0]->m_cState, 'U');
}

TEST_F(ScheduleGridTest, AScheduledPaymentIsDeletedUnlessItIsTheLastUnscheduledOne)
{
    CPurchaseRecord purchase;
    double amount = 10.0;
    for (char kind : {'U', 'S', 'U'}) {
        auto p = std::make_unique<CSchedulePayment>();
        p->m_cKind = kind;
        p->m_dAmount = amount;
        amount += 10.0;
        purchase.m_Payments.push_back(std::move(p));
    }
    ASSERT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
    const uint32_t code = purchase.m_nCode;
    auto shown = [&](double dollars) {
        CSchedulePayment p;
        for (const auto& each : Purchase(code)->m_Payments)
            if (each->m_dAmount == dollars) p.CopyFrom(*each);
        return p;
    };
    const CSchedulePayment first = shown(10.0);
    EXPECT_EQ(db_->DeleteScheduledPayment(code, shown(20.0)), 1);
    EXPECT_EQ(db_->DeleteScheduledPayment(code, first), 1);
    dqtest::QueueAnswers({ui::IDOK, ui::IDOK});
    EXPECT_EQ(db_->DeleteScheduledPayment(code, shown(30.0)), 2);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "Can not delete all payments for a purchase.");
    ASSERT_EQ(Purchase(code)->m_Payments.size(), 1u);
    // A payment no longer there is named, not a position: nothing else goes in its place.
    EXPECT_EQ(db_->DeleteScheduledPayment(code, first), 2);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(),
              "This item was changed by another user. Nothing was done; please look at it again.");
    EXPECT_EQ(Purchase(code)->m_Payments.size(), 1u);
}

}  // namespace
