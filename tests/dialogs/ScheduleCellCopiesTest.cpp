// The schedule grid and its cell dialog with the default hourly time rows, beside the other copy
// (tests/driver). The dialog works on the date and time of its cell whatever rows a rebuild
// makes; entries before 08:00, drawn in the 08:00 row, are moved and cancelled as stored; an
// entry given the cell's time from the right list is stored only while it is as listed; a lesson
// is found again only in the item it was listed for. Each stored record is read back from the
// file. The suite is also built with AddressSanitizer (scripts/test.sh).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogScheduleCell.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "records/PriceListItem.h"
#include "records/ScheduleRecord.h"
#include "studio/GridPlacement.h"
#include "tests/support/BesideCopyTest.h"
#include "views/ScheduleGrid.h"
#include "widgets/DialogSetDateTime.h"

namespace cell_copies {
namespace {

using Words = std::vector<std::string>;

const char* const kChanged = "This item was changed by another user. Nothing was done; please look at it again.";
constexpr uint32_t kWhite = 0xFFFFFF;

// Monday 2 March 2026; Tuesday is the day the cases use.
DATE Week() { return MakeDate(2026, 3, 2, 0, 0); }
DATE Tuesday(int hour, int minute) { return MakeDate(2026, 3, 3, hour, minute); }

Words Lines(ui::Dialog& d, int id)
{
    Words lines;
    ui::ListBox* list = d.List(id);
    for (int i = 0; list && i < list->GetCount(); ++i) lines.push_back(list->GetText(i));
    return lines;
}

// The date prompt of "Reschedule", answered with `when`.
void ScriptPrompt(DATE when)
{
    ui::test::GetHooks().dialogScripts.push_back([when](ui::Dialog& prompt) {
        static_cast<CDialogSetDateTime&>(prompt).m_DateEdit.SetValue(when);
        ui::test::Click(prompt, 1000);
    });
}

// A lesson token of kind 'p' with no teacher: scheduled at `when`, unscheduled when 0.0.
std::unique_ptr<CScheduleToken> MakeLesson(DATE when)
{
    auto token = std::make_unique<CScheduleToken>();
    token->m_cKind = 'p';
    token->m_cState = when != 0.0 ? 'S' : 'N';
    token->m_dDate = when;
    token->m_cStampUser = 1;
    token->m_dStampDate = Week();
    return token;
}

std::unique_ptr<CPurchaseItem> MakeLessonItem(const std::string& name, const std::vector<DATE>& dates)
{
    auto item = std::make_unique<CPurchaseItem>();
    item->m_sName = name;
    item->m_cKind = 'p';
    item->m_nCount = static_cast<int32_t>(dates.size());
    for (DATE when : dates) item->m_Tokens.push_back(MakeLesson(when));
    return item;
}

uint32_t AddEvent(CDatabase& db, const std::string& text, char repeat, DATE first, DATE last)
{
    CScheduleRecord event;
    event.m_sText = text;
    event.m_cRepeat = repeat;
    event.m_dFirstDate = first;
    event.m_dLastDate = last;
    EXPECT_EQ(db.AddTableItem(TABLE_SCHEDULE, LOC_NONE, &event, 0, 0, nullptr), 1);
    return event.m_nCode;
}

// The dialog on the cell of `when` in the week's grid, as the grid opens it.
class CellDialogTest : public BesideCopyTest {
protected:
    using BesideCopyTest::BesideCopyTest;

    void RunCellDialog(DATE when, std::function<void(ui::Dialog&)> script)
    {
        db_->MakeScheduleGrid(-1, Week(), Week() + 7, cells_, days_, times_, entries_, kWhite, kWhite, 1);
        const int row = CGridAxisIndex(times_).Find(GetGridTime(when));
        const int column = CGridAxisIndex(days_).Find(GetGridDay(when));
        ASSERT_GE(row, 0);
        ASSERT_GE(column, 0);
        Script(std::move(script));
        CDialogScheduleCell::Show(*db_, entries_, row, column, -1, Week(), Week() + 7, cells_, days_, times_);
    }
    // The dates of the purchase's scheduled lessons as the file holds them, in token order.
    Words FileDates(uint32_t purchase) { return Run("filedates " + std::to_string(purchase)); }
    static Words Dates(const std::vector<DATE>& dates)
    {
        Words words;
        for (DATE d : dates) words.push_back(Format("%.6f", d));
        return words;
    }

    CTextArray2D cells_;
    std::vector<DATE> days_;
    std::vector<DATE> times_;
    std::vector<stDataToken> entries_;
};

// ---- The cell's time after a rebuild ------------------------------------------------------------

struct stCellCase {
    const char* name;
    std::vector<int> lessons;  // Tuesday's scheduled lessons, as minutes of the day
    int cell;                  // the cell's time, as minutes of the day
    bool reschedule;           // the first lesson moved to 09:15 (else cancelled)
    size_t linesAfter;         // the cell's lines after that
    std::vector<DATE> stored;  // the scheduled lessons in the file at the end
};

void PrintTo(const stCellCase& c, std::ostream* os) { *os << c.name; }

class CellMomentTest : public CellDialogTest, public ::testing::WithParamInterface<stCellCase> {
protected:
    CellMomentTest() : CellDialogTest("M") {}
    // Events at 10:00 and 11:00 beside the cell; a purchase with the case's lessons and two
    // unscheduled ones.
    void MakeFixture(CDatabase& db) override
    {
        const uint32_t student = AddStudent(db);
        AddEvent(db, "Warm-up", 'O', Tuesday(10, 0), Tuesday(10, 0));
        AddEvent(db, "Showcase", 'O', Tuesday(11, 0), Tuesday(11, 0));
        std::vector<DATE> dates;
        for (int minutes : GetParam().lessons) dates.push_back(Tuesday(minutes / 60, minutes % 60));
        dates.push_back(0.0);
        dates.push_back(0.0);
        CPurchaseRecord purchase;
        purchase.m_nPerson = student;
        purchase.m_sDescription = "Lessons";
        purchase.m_Items.push_back(MakeLessonItem("Private lesson", dates));
        ASSERT_EQ(db.AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
        purchase_ = purchase.m_nCode;
    }
    uint32_t purchase_ = 0;
};

TEST_P(CellMomentTest, TheDialogKeepsItsCellsTime)
{
    const stCellCase& c = GetParam();
    const DATE cell = Tuesday(c.cell / 60, c.cell % 60);
    const std::string caption = "Scheduled items for " + FormatDateTime(cell, "%A %B %d, %Y, %I:%M%p");
    auto onlyLessons = [](const Words& lines) {
        for (const std::string& line : lines)
            if (line.find("Warm-up") != std::string::npos || line.find("Showcase") != std::string::npos) return false;
        return true;
    };
    RunCellDialog(cell, [&](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), caption);
        ASSERT_EQ(Lines(d, 1210).size(), c.lessons.size());
        ui::test::SelectItem(d, 1210, 0);
        if (c.reschedule) {
            ScriptPrompt(Tuesday(9, 15));
            ui::test::Click(d, 1439);
        } else {
            ui::test::Click(d, 1014);
        }
        EXPECT_EQ(Lines(d, 1210).size(), c.linesAfter) << ::testing::PrintToString(Lines(d, 1210));
        EXPECT_TRUE(onlyLessons(Lines(d, 1210)));
        // An unscheduled lesson given the cell's date and time.
        ASSERT_EQ(Lines(d, 1338).size(), 1u);
        ui::test::SelectItem(d, 1338, 0);
        ui::test::Click(d, 1117);
        EXPECT_EQ(Lines(d, 1210).size(), c.linesAfter + 1);
        EXPECT_TRUE(onlyLessons(Lines(d, 1210)));
        EXPECT_EQ(d.GetWindowText(), caption);
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_EQ(Hooks().messageBoxTexts, Words{});
    EXPECT_EQ(FileDates(purchase_), Dates(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellMomentTest,
    ::testing::ValuesIn(std::vector<stCellCase>{
        // The week's only 10:30 lesson cancelled: its row goes, the 11:00 row takes its place.
        {"OnlyLessonCancelled", {630}, 630, false, 0, {Tuesday(10, 30)}},
        // The last row, off the hourly slots: it goes, and the cell's index is past the rows.
        {"LastOffSlotRowCancelled", {1290}, 1290, false, 0, {Tuesday(21, 30)}},
        // One of two moved to 09:15: a row comes before the cell's, the 10:00 row takes its index.
        {"OneOfTwoMovedEarlier", {630, 630}, 630, true, 1, {Tuesday(9, 15), Tuesday(10, 30), Tuesday(10, 30)}},
    }),
    [](const ::testing::TestParamInfo<stCellCase>& info) { return std::string(info.param.name); });

// ---- Entries before 08:00 -----------------------------------------------------------------------

enum class EarlyKind { OneTime, Occurrence, ClassDate, DateOnly };

struct stEarlyCase {
    EarlyKind kind;
    bool drop;  // dragged to 10:00 the same day (else Cancel/Delete in the cell dialog)
};

void PrintTo(const stEarlyCase& c, std::ostream* os) { *os << static_cast<int>(c.kind) << (c.drop ? " dropped" : " cancelled"); }

std::string EarlyCaseName(const ::testing::TestParamInfo<stEarlyCase>& info)
{
    static const char* const kinds[] = {"OneTime", "Occurrence", "ClassDate", "DateOnly"};
    return std::string(kinds[static_cast<int>(info.param.kind)]) + (info.param.drop ? "Dropped" : "Cancelled");
}

class EarlyEntryTest : public BesideCopyTest, public ::testing::WithParamInterface<stEarlyCase> {
protected:
    EarlyEntryTest() : BesideCopyTest("Y") {}
    void MakeFixture(CDatabase& db) override
    {
        const DATE seven = Today() + 7.0 / 24;
        switch (GetParam().kind) {
        case EarlyKind::OneTime: code_ = AddEvent(db, "Early class", 'O', seven, seven); break;
        case EarlyKind::DateOnly: code_ = AddEvent(db, "Open day", 'O', Today(), Today()); break;
        case EarlyKind::Occurrence: code_ = AddEvent(db, "Early series", 'D', seven - 1.0, seven + 1.0); break;
        case EarlyKind::ClassDate: {
            CPriceListItem item;
            item.m_sName = "Morning class";
            item.m_cKind = 's';
            item.m_Dates = {seven};
            ASSERT_EQ(db.AddTableItem(TABLE_PRICELIST, LOC_NONE, &item, 0, 0, nullptr), 1);
            code_ = item.m_nCode;
            break;
        }
        }
    }
    static DATE Today() { return GetToday(0); }
    std::pair<int, int> CellPoint(const CScheduleGrid& grid, int row, int column) const
    {
        const auto& x = grid.m_aColumnEdges;
        const auto& y = grid.m_aRowEdges;
        return {static_cast<int>(x[column + 1] + x[column + 2]) / 2 - grid.m_nHScroll,
                static_cast<int>(y[row + 1]) + 2 - grid.m_nVScroll};
    }
    // The entry's date in the file (%Y%m%d%H%M; "-" gone, "none" no such occurrence); a class
    // date list as its dates joined. The other desk finds the event through its own headers:
    // with `expected`, it is asked again until it has read this desk's notice.
    std::string Stored(const std::string& expected = "")
    {
        if (GetParam().kind != EarlyKind::ClassDate) {
            const std::string query =
                "fileevent " + std::to_string(code_) + (GetParam().kind == EarlyKind::Occurrence ? " 1" : " -1");
            return (expected.empty() ? Run(query) : RunUntil(query, {expected})).at(0);
        }
        CPriceListItem stored;
        if (db_->ReadRecord(TABLE_PRICELIST, code_) == 0 || stored.ReadRecord(*db_) == 0) return "-";
        std::string dates;
        for (DATE d : stored.m_Dates) dates += (dates.empty() ? "" : " ") + FormatDateTime(d, "%Y%m%d%H%M");
        return dates.empty() ? "none" : dates;
    }
    uint32_t code_ = 0;
};

TEST_P(EarlyEntryTest, IsMovedOrCancelledAsStored)
{
    const stEarlyCase& c = GetParam();
    const std::string before = Stored();
    ASSERT_NE(before, "-");
    ASSERT_NE(before, "none");
    db_->m_fnScheduleCellDialog = [this](std::vector<stDataToken>& entries, int row, int column, int32_t mode,
                                         DATE start, DATE end, CTextArray2D& cells, std::vector<DATE>& days,
                                         std::vector<DATE>& times) {
        CDialogScheduleCell::Show(*db_, entries, row, column, mode, start, end, cells, days, times);
    };
    auto* grid = new CScheduleGrid(nullptr, db_.get(), -1);
    grid->MoveWindow({0, 0, 1600, 1200});
    ui::test::RecordPaint(grid->GridView());
    // Drawn in today's 08:00 row.
    const int eight = CGridAxisIndex(grid->m_aTimes).Find(GetGridTime(Today() + 8.0 / 24));
    const int ten = CGridAxisIndex(grid->m_aTimes).Find(GetGridTime(Today() + 10.0 / 24));
    const int today = CGridAxisIndex(grid->m_aDays).Find(Today());
    ASSERT_GE(eight, 0);
    ASSERT_GE(ten, 0);
    ASSERT_GE(today, 0);
    int shown = 0;
    for (const stDataToken& e : grid->m_aEntries) shown += e.row == eight && e.column == today;
    ASSERT_EQ(shown, 1);
    dqtest::QueueAnswers({ui::IDYES, ui::IDOK});
    const auto from = CellPoint(*grid, eight, today);
    if (c.drop) {
        grid->OnGridLButtonDown(from.first, from.second);
        const auto to = CellPoint(*grid, ten, today);
        grid->OnGridLButtonUp(to.first, to.second);
    } else {
        Script([](ui::Dialog& d) {
            ASSERT_EQ(Lines(d, 1210).size(), 1u);
            ui::test::SelectItem(d, 1210, 0);
            ui::test::Click(d, 1014);
            EXPECT_TRUE(Lines(d, 1210).empty());
            ui::test::Click(d, ui::IDOK);
        });
        grid->OnGridRButtonDown(from.first, from.second);
    }
    Hooks().messageBoxAnswers.clear();
    for (const std::string& text : Hooks().messageBoxTexts) EXPECT_NE(text, kChanged);
    std::string expected = FormatDateTime(Today() + 10.0 / 24, "%Y%m%d%H%M");
    if (!c.drop) expected = c.kind == EarlyKind::OneTime || c.kind == EarlyKind::DateOnly ? "-" : "none";
    EXPECT_EQ(Stored(expected), expected);
    grid->SendCommand(30055);
    ui::test::DeleteDestroyedWindows();
}

INSTANTIATE_TEST_SUITE_P(
    Early, EarlyEntryTest,
    ::testing::ValuesIn(std::vector<stEarlyCase>{
        {EarlyKind::OneTime, true},
        {EarlyKind::OneTime, false},
        {EarlyKind::Occurrence, true},
        {EarlyKind::Occurrence, false},
        {EarlyKind::ClassDate, true},
        {EarlyKind::ClassDate, false},
        {EarlyKind::DateOnly, true},
        {EarlyKind::DateOnly, false},
    }),
    EarlyCaseName);

// ---- "Schedule item for current date/time" on an entry the other desk changed ----------------------

struct stScheduleHereCase {
    char kind;            // the right list's line: 'P' payment record, 'p' scheduled payment, 'T' lesson
    const char* other;    // the other desk's command (%p purchase, %r payment record), "" none
    bool refused;
};

void PrintTo(const stScheduleHereCase& c, std::ostream* os) { *os << c.kind << " " << c.other; }

class ScheduleHereTest : public CellDialogTest, public ::testing::WithParamInterface<stScheduleHereCase> {
protected:
    ScheduleHereTest() : CellDialogTest("H") {}
    // A purchase with one unscheduled lesson and one payment not yet scheduled, and a payment
    // record to the studio not yet scheduled.
    void MakeFixture(CDatabase& db) override
    {
        const uint32_t student = AddStudent(db);
        CPurchaseRecord purchase;
        purchase.m_nPerson = student;
        purchase.m_sDescription = "Lessons";
        purchase.m_Items.push_back(MakeLessonItem("Private lesson", {0.0}));
        auto due = std::make_unique<CSchedulePayment>();
        due->m_cKind = 'U';
        due->m_dAmount = 50.0;
        purchase.m_Payments.push_back(std::move(due));
        ASSERT_EQ(db.AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
        purchase_ = purchase.m_nCode;
        CPaymentRecord payment;
        payment.m_cType = 'R';
        payment.m_cReceived = 'U';
        payment.m_nPerson = student;
        payment.m_dAmount = 25.0;
        payment.m_sText = "Deposit";
        ASSERT_EQ(db.AddTableItem(TABLE_PAYMENT, LOC_NONE, &payment, 0, 0, nullptr), 1);
        payment_ = payment.m_nCode;
    }
    std::string Command() const
    {
        std::string command = GetParam().other;
        for (auto [mark, code] : {std::pair{std::string("%p"), purchase_}, std::pair{std::string("%r"), payment_}})
            for (size_t at = command.find(mark); at != std::string::npos; at = command.find(mark))
                command.replace(at, 2, std::to_string(code));
        return command;
    }
    static bool IsLine(char kind, const std::string& line)
    {
        if (kind == 'P') return line.rfind("Payment, ", 0) == 0;
        if (kind == 'p') return line.find("Payment $") != std::string::npos;
        return line.find("Payment") == std::string::npos;
    }
    uint32_t purchase_ = 0;
    uint32_t payment_ = 0;
};

TEST_P(ScheduleHereTest, StoresOnlyTheEntryAsListed)
{
    const stScheduleHereCase& c = GetParam();
    const DATE cell = Tuesday(14, 0);
    RunCellDialog(cell, [&](ui::Dialog& d) {
        const Words lines = Lines(d, 1338);
        ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
        int at = -1;
        for (size_t i = 0; i < lines.size(); ++i)
            if (IsLine(c.kind, lines[i])) at = static_cast<int>(i);
        ASSERT_GE(at, 0);
        if (*c.other) {
            ASSERT_EQ(Land(Command()), Words{"1"});
        }
        ui::test::SelectItem(d, 1338, at);
        dqtest::QueueAnswers({ui::IDOK});
        ui::test::Click(d, 1117);
        ui::test::Click(d, ui::IDOK);
    });
    Hooks().messageBoxAnswers.clear();
    EXPECT_EQ(Hooks().messageBoxTexts, c.refused ? Words{kChanged} : Words{});
    // The records as the file holds them.
    CPaymentRecord payment;
    ASSERT_NE(db_->ReadRecord(TABLE_PAYMENT, payment_), 0u);
    ASSERT_NE(payment.ReadRecord(*db_), 0);
    CPurchaseRecord purchase;
    ASSERT_NE(db_->ReadRecord(TABLE_PURCHASE, purchase_), 0u);
    ASSERT_NE(purchase.ReadRecord(*db_), 0);
    const CScheduleToken& lesson = *purchase.m_Items[0]->m_Tokens[0];
    const CSchedulePayment& due = *purchase.m_Payments[0];
    switch (c.kind) {
    case 'P':
        EXPECT_EQ(payment.m_cReceived, c.refused ? 'R' : 'S');
        EXPECT_EQ(payment.m_dDate == cell, !c.refused);
        break;
    case 'p':
        EXPECT_EQ(due.m_cKind, c.refused ? 'U' : 'S');
        EXPECT_EQ(due.m_dAmount, c.refused ? 45.0 : 50.0);
        EXPECT_EQ(due.m_dDate == cell, !c.refused);
        break;
    default:
        EXPECT_EQ(lesson.m_cState, c.refused ? 'U' : 'S');
        EXPECT_EQ(lesson.m_dDate == cell, !c.refused);
        break;
    }
    // Nothing else was given the cell's time.
    if (c.kind != 'P') {
        EXPECT_EQ(payment.m_cReceived, 'U');
    }
    if (c.kind != 'p') {
        EXPECT_EQ(due.m_cKind, 'U');
    }
    if (c.kind != 'T') {
        EXPECT_EQ(lesson.m_cState, 'N');
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ScheduleHereTest,
    ::testing::ValuesIn(std::vector<stScheduleHereCase>{
        {'P', "", false},
        {'P', "receivepayment %r", true},
        {'p', "", false},
        {'p', "setpayment %p 0 45", true},
        {'T', "", false},
        {'T', "usetoken %p 0 0", true},
    }),
    [](const ::testing::TestParamInfo<stScheduleHereCase>& info) {
        std::string name = info.param.kind == 'P' ? "PaymentRecord" : info.param.kind == 'p' ? "ScheduledPayment" : "Lesson";
        return name + (*info.param.other ? "ChangedMeanwhile" : "AsListed");
    });

// ---- Twin lessons in two items of one purchase ----------------------------------------------------

class TwinLessonsTest : public CellDialogTest, public ::testing::WithParamInterface<bool> {
protected:
    TwinLessonsTest() : CellDialogTest("W") {}
    // Two items of one purchase, each with one lesson on Tuesday at 10:00 alike in every field;
    // the items themselves alike too when the parameter says so.
    void MakeFixture(CDatabase& db) override
    {
        CPurchaseRecord purchase;
        purchase.m_nPerson = AddStudent(db);
        purchase.m_sDescription = "Lessons";
        purchase.m_Items.push_back(MakeLessonItem("Private lesson", {Tuesday(10, 0)}));
        purchase.m_Items.push_back(MakeLessonItem(GetParam() ? "Private lesson" : "Coaching", {Tuesday(10, 0)}));
        ASSERT_EQ(db.AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
        purchase_ = purchase.m_nCode;
    }
    uint32_t purchase_ = 0;
};

TEST_P(TwinLessonsTest, ALessonIsFoundOnlyInItsOwnItem)
{
    RunCellDialog(Tuesday(10, 0), [&](ui::Dialog& d) {
        ASSERT_EQ(Lines(d, 1210).size(), 2u);
        // The other desk moves the first item's lesson to 12:00; this desk reschedules the line
        // it showed for that lesson.
        ASSERT_EQ(Land("movetoken " + std::to_string(purchase_) + " 0 0 2"), Words{"1"});
        ui::test::SelectItem(d, 1210, 0);
        ScriptPrompt(Tuesday(15, 0));
        dqtest::QueueAnswers({ui::IDOK});
        ui::test::Click(d, 1439);
        ui::test::Click(d, ui::IDOK);
    });
    Hooks().messageBoxAnswers.clear();
    EXPECT_EQ(Hooks().messageBoxTexts, Words{kChanged});
    EXPECT_EQ(FileDates(purchase_), Dates({Tuesday(12, 0), Tuesday(10, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Items, TwinLessonsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ItemsAlike" : "ItemsNamedApart";
                         });

}  // namespace
}  // namespace cell_copies
