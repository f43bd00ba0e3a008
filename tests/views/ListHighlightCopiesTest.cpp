// A list view's highlight while the other desk (tests/driver) adds, deletes and renames records
// before it: the refill after the notice keeps the highlight on the record it was on, or clears
// it when that record is gone; Edit and Delete then act on that record or on none.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/DatabaseDialogs.h"
#include "platform/ui/FrameWindow.h"
#include "records/Person.h"
#include "records/PurchaseRecord.h"
#include "tests/support/BesideCopyTest.h"
#include "tests/views/ListViewFrame.h"
#include "views/ScheduleView.h"
#include "views/ScrollBase.h"
#include "views/StudentView.h"
#include "widgets/CommandGuards.h"

namespace {

using Words = std::vector<std::string>;

// The program's database dialogs, and the main frame's part: the shown list view is refilled
// when the database tells of a table read again.
class RefillingUi : public CDatabaseDialogs {
public:
    CScrollBase* view = nullptr;
    void TableRefreshed(uint8_t table) override
    {
        CDatabaseDialogs::TableRefreshed(table);
        if (view) view->RefillLines();
    }
};

struct stHighlightCase {
    const char* name;
    // The student highlighted, by last name.
    const char* highlighted;
    // The other desk's command; "<Name>" stands for that student's code.
    const char* command;
    const char* code;  // the student named in the command
    // The student highlighted afterwards; empty: no line is highlighted.
    const char* after;
};

void PrintTo(const stHighlightCase& c, std::ostream* os) { *os << c.name; }

const stHighlightCase kCases[] = {
    {"AddedBefore", "Gagnon", "addperson Aaron Test", "", "Gagnon"},
    {"AddedBeforeTheLast", "Zwolinski", "addperson Aaron Test", "", "Zwolinski"},
    {"DeletedBefore", "Gagnon", "delete 6 ", "Fournier", "Gagnon"},
    {"RenamedBefore", "Gagnon", "renameperson ", "Fournier", "Gagnon"},
    {"HighlightedRenamed", "Vachon", "renameperson ", "Vachon", "Vachon"},
    {"HighlightedDeleted", "Gagnon", "delete 6 ", "Gagnon", ""},
};

// A list view shown in a frame of this copy beside the other desk, refilled on the database's
// notices; the view's commands run through the command table (a database open, level 9), with the
// list views' operations put back afterwards.
class ViewBesideCopyTest : public BesideCopyTest {
protected:
    explicit ViewBesideCopyTest(std::string prefix) : BesideCopyTest(std::move(prefix)) {}

    void SetUp() override
    {
        BesideCopyTest::SetUp();
        if (HasFatalFailure()) return;
        db_->SetUi(&ui_);
        DatabaseOpen = 1;
        UserAccessLevel = 9;
        saved_ = ListViewOperations();
    }
    void TearDown() override
    {
        DatabaseOpen = 0;
        UserAccessLevel = 0;
        ListViewOperations() = saved_;
        ui_.view = nullptr;
        if (db_) db_->SetUi(&CDatabaseDialogs::Instance());
        BesideCopyTest::TearDown();
    }
    void Show(CScrollBase& view)
    {
        dqtest::ShowListView(frame_, view, db_.get());
        ui_.view = &view;
    }

    RefillingUi ui_;
    stListViewOperations saved_;
    std::unique_ptr<ui::FrameWindow> frame_;
};

class ListHighlightCopiesTest : public ViewBesideCopyTest, public ::testing::WithParamInterface<stHighlightCase> {
protected:
    ListHighlightCopiesTest() : ViewBesideCopyTest("H") {}

    void MakeFixture(CDatabase& db) override
    {
        for (const auto& [last, first] : {std::pair{"Fournier", "Wes"}, std::pair{"Gagnon", "Dana"},
                                          std::pair{"Vachon", "Al"}, std::pair{"Zwolinski", "Zed"}}) {
            CPerson p('C');
            p.m_sLastName = last;
            p.m_sFirstName = first;
            ASSERT_EQ(db.AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr), 1);
            codes_[last] = p.m_nCode;
        }
    }
    void SetUp() override
    {
        ViewBesideCopyTest::SetUp();
        if (HasFatalFailure()) return;
        ListViewOperations().editItem = [this](CDatabase&, uint8_t table, uint32_t code, const CInterview*) {
            acted_.push_back(Act("edit", table, code));
            return 2;
        };
        ListViewOperations().deleteItem = [this](CDatabase&, uint8_t table, uint32_t code) {
            acted_.push_back(Act("delete", table, code));
            return 2;
        };
    }
    std::string Act(const char* what, uint8_t table, uint32_t code)
    {
        std::string name = "?";
        for (const auto& [last, c] : codes_)
            if (c == code && table == TABLE_PERSON) name = last;
        return std::string(what) + " " + name;
    }
    static std::string HighlightedName(const CStudentView& view)
    {
        const CPerson* p = view.GetHighlightedPerson();
        return p ? p->m_sLastName : std::string();
    }

    std::map<std::string, uint32_t> codes_;
    Words acted_;
};

TEST_P(ListHighlightCopiesTest, HighlightStaysOnItsRecordOrClears)
{
    const stHighlightCase& c = GetParam();
    CStudentView view;
    Show(view);
    for (int line = 0; line < view.m_nMaxLines; ++line)
        if (view.m_aLines[static_cast<size_t>(line)]->m_sLastName == c.highlighted) view.m_nHiLiteLine = line;
    ASSERT_EQ(HighlightedName(view), c.highlighted);
    const int linesBefore = view.m_nMaxLines;

    std::string command = c.command;
    if (*c.code) command += std::to_string(codes_.at(c.code));
    if (command.rfind("renameperson", 0) == 0) command += std::string(" A") + c.code + " Renamed";
    if (command.rfind("delete", 0) == 0) Run("answer 6 6 6 6");
    const Words answer = Land(command);
    ASSERT_FALSE(answer.empty());
    ASSERT_EQ(answer[0], "1") << other_->Transcript();
    RefreshNow();

    // The refill happened: the list has the other desk's change.
    const int expectedLines = linesBefore + (command.rfind("addperson", 0) == 0 ? 1 : 0) -
                              (command.rfind("delete", 0) == 0 ? 1 : 0);
    ASSERT_EQ(view.m_nMaxLines, expectedLines);
    const std::string after = c.after;
    const std::string shown = HighlightedName(view);
    if (after.empty()) {
        EXPECT_EQ(view.m_nHiLiteLine, -1);
    } else {
        ASSERT_NE(view.GetHighlightedPerson(), nullptr);
        EXPECT_EQ(view.GetHighlightedPerson()->m_nCode, codes_.at(after));
    }

    view.OnCommand(CScrollBase::kCmdEditLine, 0);
    view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
    const Words expected = after.empty() ? Words{} : Words{"edit " + after, "delete " + after};
    EXPECT_EQ(acted_, expected);
    ui_.view = nullptr;
    view.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Refills, ListHighlightCopiesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<stHighlightCase>& info) { return std::string(info.param.name); });

// The clerk chose Gagnon and wheeled the list on until Gagnon left the window; the other desk then
// adds a student before her. The highlight is still Gagnon's, the window still shows what it
// showed, and Edit and Delete act on Gagnon.
class ScrolledHighlightCopiesTest : public ListHighlightCopiesTest {};

TEST_F(ScrolledHighlightCopiesTest, ScrollingAndTheOtherDesksAddLeaveTheHighlightOnItsRecord)
{
    CStudentView view;
    Show(view);
    view.MoveWindow({0, 0, 400, 60});
    view.OnSize(400, 60);
    ui::test::RecordPaint(view);
    ASSERT_LT(view.m_nLinesFit, 3);
    for (int line = 0; line < view.m_nMaxLines; ++line)
        if (view.m_aLines[static_cast<size_t>(line)]->m_sLastName == "Gagnon") view.m_nHiLiteLine = line;
    ui::test::RecordPaint(view);
    ASSERT_TRUE(ui::test::WheelAt(view, 50, 30, -1));
    ui::test::RecordPaint(view);
    ASSERT_GT(view.m_nTopLine, view.m_nHiLiteLine) << "Gagnon out of the window";
    ASSERT_EQ(HighlightedName(view), "Gagnon");
    const std::string top = view.m_aLines[static_cast<size_t>(view.m_nTopLine)]->m_sLastName;

    const Words answer = Land("addperson Aaron Test");
    ASSERT_FALSE(answer.empty());
    ASSERT_EQ(answer[0], "1") << other_->Transcript();
    RefreshNow();
    ASSERT_EQ(view.m_nMaxLines, 5);
    EXPECT_EQ(HighlightedName(view), "Gagnon");
    EXPECT_EQ(view.m_aLines[static_cast<size_t>(view.m_nTopLine)]->m_sLastName, top);

    view.OnCommand(CScrollBase::kCmdEditLine, 0);
    view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
    EXPECT_EQ(acted_, (Words{"edit Gagnon", "delete Gagnon"}));
    ui_.view = nullptr;
    view.DestroyWindow();
}

// The schedule view's lines of a purchase's payments while the other desk deletes or changes one:
// the highlight stays on the payment it was on (not on the place it had in the purchase), or is
// cleared when that payment is gone; Edit acts on it.
struct stPaymentHighlightCase {
    const char* name;
    double highlighted;   // the amount of the payment highlighted
    const char* command;  // the other desk's, on the purchase ("#" stands for its code)
    double after;         // the amount of the payment highlighted afterwards; 0: none
};

void PrintTo(const stPaymentHighlightCase& c, std::ostream* os) { *os << c.name; }

const stPaymentHighlightCase kPaymentCases[] = {
    {"HighlightedPaymentDeleted", 40.0, "delpayment # 0", 0.0},
    {"PaymentBeforeDeleted", 60.0, "delpayment # 0", 60.0},
    {"PaymentBeforeChanged", 60.0, "setpayment # 0 45", 60.0},
    {"HighlightedPaymentChanged", 40.0, "setpayment # 0 45", 0.0},
};

class PaymentHighlightCopiesTest : public ViewBesideCopyTest,
                                   public ::testing::WithParamInterface<stPaymentHighlightCase> {
protected:
    PaymentHighlightCopiesTest() : ViewBesideCopyTest("J") {}

    // A student's purchase with payments of 40.00 and 60.00 due, not scheduled yet.
    void MakeFixture(CDatabase& db) override
    {
        purchase_ = AddLessons(db, AddStudent(db), "Shoes", 2);
        auto* p = static_cast<CPurchaseRecord*>(db.GetItem(TABLE_PURCHASE, purchase_));
        p->m_Payments[0]->m_dAmount = 40.0;
        p->m_Payments[1]->m_dAmount = 60.0;
        ASSERT_EQ(db.SaveModifiedItem(TABLE_PURCHASE, purchase_, p), 1);
    }
    void SetUp() override
    {
        ViewBesideCopyTest::SetUp();
        if (HasFatalFailure()) return;
        ListViewOperations().editScheduleEntry = [this](CDatabase&, const stDataToken& entry) {
            edited_.push_back(AmountOf(entry));
            return 2;
        };
    }
    // The amount of a purchase payment entry; 0 for any other entry.
    static double AmountOf(const stDataToken& entry)
    {
        const auto* p = static_cast<const CPurchaseRecord*>(entry.record);
        if (entry.type != 'p' || p == nullptr || entry.index1 < 0 ||
            static_cast<size_t>(entry.index1) >= p->m_Payments.size())
            return 0.0;
        return p->m_Payments[static_cast<size_t>(entry.index1)]->m_dAmount;
    }
    static double Highlighted(const CScheduleView& view)
    {
        stDataToken entry;
        return view.GetHighlightedEntry(entry) ? AmountOf(entry) : 0.0;
    }

    uint32_t purchase_ = 0;
    std::vector<double> edited_;
};

TEST_P(PaymentHighlightCopiesTest, HighlightStaysOnItsPaymentOrClears)
{
    const stPaymentHighlightCase& c = GetParam();
    CScheduleView view;
    Show(view);
    view.OnCommand(CScheduleView::kCmdPurchasePayments, 0);
    ASSERT_EQ(view.m_nMaxLines, 2);
    for (int line = 0; line < view.m_nMaxLines; ++line) {
        view.m_nHiLiteLine = line;
        if (Highlighted(view) == c.highlighted) break;
    }
    ASSERT_EQ(Highlighted(view), c.highlighted);

    std::string command = c.command;
    command.replace(command.find('#'), 1, std::to_string(purchase_));
    const Words answer = Land(command);
    ASSERT_FALSE(answer.empty());
    ASSERT_EQ(answer.back(), "1") << other_->Transcript();
    RefreshNow();

    // The refill happened: the list has the other desk's change.
    std::vector<double> amounts;
    for (int line = 0; line < view.m_nMaxLines; ++line) {
        stDataToken entry;
        ASSERT_TRUE(ResolveViewEntry(*db_, view.m_aAllEntries[view.m_aShown[static_cast<size_t>(line)]], entry));
        amounts.push_back(AmountOf(entry));
    }
    ASSERT_EQ(amounts.size(), command.rfind("delpayment", 0) == 0 ? 1u : 2u);
    if (c.after == 0.0) {
        EXPECT_EQ(view.m_nHiLiteLine, -1);
    } else {
        EXPECT_EQ(Highlighted(view), c.after);
    }

    view.OnCommand(CScheduleView::kCmdEdit, 0);
    EXPECT_EQ(edited_, c.after == 0.0 ? std::vector<double>{} : std::vector<double>{c.after});
    ui_.view = nullptr;
    view.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Refills, PaymentHighlightCopiesTest, ::testing::ValuesIn(kPaymentCases),
                         [](const ::testing::TestParamInfo<stPaymentHighlightCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
