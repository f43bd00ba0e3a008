// A list view's highlight while the other desk (tests/driver) adds, deletes and renames records
// before it: the refill after the notice keeps the highlight on the record it was on, or clears
// it when that record is gone; Edit and Delete then act on that record or on none.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/DatabaseDialogs.h"
#include "platform/ui/FrameWindow.h"
#include "records/Person.h"
#include "tests/support/BesideCopyTest.h"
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

class ListHighlightCopiesTest : public BesideCopyTest, public ::testing::WithParamInterface<stHighlightCase> {
protected:
    ListHighlightCopiesTest() : BesideCopyTest("H") {}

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
        BesideCopyTest::SetUp();
        if (HasFatalFailure()) return;
        db_->SetUi(&ui_);
        // The view's Edit and Delete run through the command table: a database open, the level.
        DatabaseOpen = 1;
        UserAccessLevel = 9;
        saved_ = ListViewOperations();
        ListViewOperations().editItem = [this](CDatabase&, uint8_t table, uint32_t code, const CInterview*) {
            acted_.push_back(Act("edit", table, code));
            return 2;
        };
        ListViewOperations().deleteItem = [this](CDatabase&, uint8_t table, uint32_t code) {
            acted_.push_back(Act("delete", table, code));
            return 2;
        };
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
    std::string Act(const char* what, uint8_t table, uint32_t code)
    {
        std::string name = "?";
        for (const auto& [last, c] : codes_)
            if (c == code && table == TABLE_PERSON) name = last;
        return std::string(what) + " " + name;
    }
    void Show(CStudentView& view)
    {
        frame_ = std::make_unique<ui::FrameWindow>();
        ASSERT_TRUE(frame_->CreateFrame("students", {0, 0, 640, 480}));
        view.SetLineViewDatabase(db_.get());
        ASSERT_TRUE(view.CreateView(frame_.get(), 59649));
        frame_->SwitchView(&view);
        view.MoveWindow({0, 0, 400, 300});
        view.OnSize(400, 300);
        ui_.view = &view;
    }
    static std::string HighlightedName(const CStudentView& view)
    {
        const CPerson* p = view.GetHighlightedPerson();
        return p ? p->m_sLastName : std::string();
    }

    RefillingUi ui_;
    stListViewOperations saved_;
    std::map<std::string, uint32_t> codes_;
    Words acted_;
    std::unique_ptr<ui::FrameWindow> frame_;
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

}  // namespace
