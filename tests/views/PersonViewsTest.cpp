// The person views (students, teachers), the interview view and the add-or-select dialog over
// a small studio.

#include "ViewsFixture.h"

#include "dialogs/DatabaseDialogs.h"
#include "dialogs/DialogAddPerson.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "views/EmployeeView.h"
#include "views/InterviewView.h"
#include "views/StudentView.h"

namespace {

// Starts at -1 because GetLine(-1) gives the header line, which is why every expected list begins
// with the column titles. The mark and status letters are ignored.
std::vector<std::string> Texts(CScrollBase& view)
{
    std::vector<std::string> out;
    for (int i = -1; i < view.m_nMaxLines; ++i) {
        char mark = 0, status = 0;
        std::string text;
        view.GetLine(i, mark, status, text);
        out.push_back(text);
    }
    return out;
}

}  // namespace

class PersonViewsTest : public ViewsTest {
protected:
    // Three categories, three students and a teacher. The teacher has the same name as student
    // Ann, so student views and the picker can be shown to leave her out.
    void SetUp() override
    {
        ViewsTest::SetUp();
        program_ = AddCategory("Ballroom", 'P');
        mailing_ = AddCategory("Newsletter", 'M');
        source_ = AddCategory("Yellow pages", 'I');
        ann_ = AddPerson("Smith", "Ann");
        ann_->m_sPhone1 = "555-0101";
        ann_->m_sEmail = "ann@example.com";
        // Only Ann has the program category in her list. Bo reaches the source category through
        // m_nReferredBy, and Al has no category at all.
        ann_->m_Numbers = {program_->m_nCode};
        bo_ = AddPerson("SMALL", "Bo", 'C', 0);
        bo_->m_nReferredBy = source_->m_nCode;
        al_ = AddPerson("Asmith", "Al");
        teacher_ = AddPerson("Smith", "Ann", 'E');
    }
    CCategory *program_, *mailing_, *source_;
    CPerson *ann_, *bo_, *al_, *teacher_;
};

TEST_F(PersonViewsTest, StudentLinesFollowKindScopeAndFilter)
{
    CStudentView view;
    view.SetLineViewDatabase(db_.get());
    const std::vector<std::string> all = {
        "Name\tPhone\tEmail",
        Format("Smith, Ann [Code %u]\t555-0101\tann@example.com", ann_->m_nCode),
        Format("SMALL, Bo [Code %u]\t\t", bo_->m_nCode),
        Format("Asmith, Al [Code %u]\t\t", al_->m_nCode),
    };
    // The teacher is not listed. Bo and Al have no phone or email, so their lines end in two empty
    // tab fields.
    EXPECT_EQ(Texts(view), all);

    // Scope 0 narrows the list to two lines. Scope 1 brings back all three students, which the
    // category filter below then works on.
    view.SetScope(0);
    EXPECT_EQ(view.m_nMaxLines, 2);
    view.SetScope(1);

    // Program category only: Ann (in her list); source only: Bo (his main category).
    auto choose = [&](std::vector<int> rows) {
        Script([rows](ui::Dialog& d) {
            for (int r : rows) ui::test::ToggleItem(d, 1239, r);
            ui::test::Click(d, ui::IDOK);
        });
        view.OnCategory();
    };
    choose({0});
    EXPECT_EQ(view.m_aLines, std::vector<CPerson*>{ann_});
    choose({2});
    EXPECT_EQ(view.m_aLines, std::vector<CPerson*>{bo_});
    // Every category chosen clears the filter: persons without a category come back.
    choose({0, 1, 2});
    EXPECT_TRUE(view.m_aCategoryFilter.empty());
    EXPECT_EQ(view.m_nMaxLines, 3);
    // An empty choice is refused with a message. This OK answers it, and the lines are kept.
    Answer({ui::IDOK});
    choose({});
    EXPECT_EQ(BoxTexts().back(), "None selected");
}

TEST_F(PersonViewsTest, TeacherViewListsEmployeesOnly)
{
    CEmployeeView view;
    view.SetLineViewDatabase(db_.get());
    EXPECT_EQ(view.m_aLines, std::vector<CPerson*>{teacher_});
}

TEST_F(PersonViewsTest, EditAndDeleteGoThroughTheDatabaseOperations)
{
    std::vector<uint32_t> edited;
    // The stubs stand in for the database operations: edit records the code it was given, and
    // delete marks the person 'X' so the student list no longer takes them.
    ListViewOperations().editItem = [&](CDatabase&, uint8_t table, uint32_t code, const CInterview*) {
        EXPECT_EQ(table, TABLE_PERSON);
        edited.push_back(code);
        return 2;
    };
    ListViewOperations().deleteItem = [&](CDatabase& db, uint8_t, uint32_t code) {
        auto* list = db.GetItemList(TABLE_PERSON);
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].nCode == code) static_cast<CPerson*>((*list)[i].pItem)->m_cType = 'X';
        return 1;
    };
    CStudentView view;
    view.SetLineViewDatabase(db_.get());
    Show(view);
    view.m_nHiLiteLine = 1;
    view.OnCommand(CContactView::kCmdEdit, 0);
    EXPECT_EQ(edited, std::vector<uint32_t>{bo_->m_nCode});
    // The view keeps its lines only while the edit runs and lets go of them afterwards.
    EXPECT_EQ(view.m_bKeepLines, 0);
    view.HandleKey(ui::VK_DELETE, false);
    // The delete stub reported success, so the list drops from three students to two.
    EXPECT_EQ(view.m_nMaxLines, 2);
    // With nothing shown, the commands on the highlighted line do nothing.
    view.ClearLines();
    // With no lines, the highlighted line points at nothing, so the edit stub is not called again.
    view.OnCommand(CScrollBase::kCmdEditLine, 0);
    EXPECT_EQ(edited.size(), 1u);
}

// In the teacher list a double-click on a line and Return edit the highlighted line.
TEST_F(PersonViewsTest, DoubleClickAndReturnEditTheTeacher)
{
    std::vector<uint32_t> edited;
    ListViewOperations().editItem = [&](CDatabase&, uint8_t, uint32_t code, const CInterview*) {
        edited.push_back(code);
        return 2;
    };
    CEmployeeView view;
    view.SetLineViewDatabase(db_.get());
    Show(view);
    view.m_nHiLiteLine = 0;
    view.HandleKey(ui::VK_RETURN, false);
    view.OnLButtonDblClk(5, 5);
    // Return and the double-click each edit the highlighted teacher once, giving two calls with
    // the same code.
    EXPECT_EQ(edited, (std::vector<uint32_t>{teacher_->m_nCode, teacher_->m_nCode}));
}

TEST_F(PersonViewsTest, SexKeysSetAnUnsetLetterOnly)
{
    int saves = 0;
    ListViewOperations().saveModifiedItem = [&](CDatabase&, uint8_t, uint32_t) { return ++saves, 1; };
    CStudentView view;
    view.SetLineViewDatabase(db_.get());
    Show(view);
    ann_->m_cSex = 0;
    view.HandleKey('M', false);
    EXPECT_EQ(ann_->m_cSex, 'M');
    // Ann already has 'M', so 'F' changes nothing and causes no second save.
    view.HandleKey('F', false);
    EXPECT_EQ(ann_->m_cSex, 'M');
    EXPECT_EQ(saves, 1);
}

TEST_F(PersonViewsTest, CommandsWithoutTheirOperationOrLevelAreGreyed)
{
    CStudentView view;
    view.SetLineViewDatabase(db_.get());
    // A command counts as enabled only if both the update handler and the view's own state check
    // leave it enabled.
    auto enabled = [&](int id) {
        ui::CmdUI cmd(id);
        view.Updaters().RunUpdateHandler(cmd);
        view.UpdateCommandState(cmd);
        return cmd.IsEnabled();
    };
    EXPECT_TRUE(enabled(CContactView::kCmdCategory));
    // No edit operation is set in this test, so Edit is greyed, while Delete becomes available
    // once its operation is set.
    EXPECT_FALSE(enabled(CContactView::kCmdEdit));
    EXPECT_TRUE(enabled(CStudentView::kCmdSignIn));
    EXPECT_TRUE(enabled(CContactView::kCmdPrint));
    ListViewOperations().deleteItem = [](CDatabase&, uint8_t, uint32_t) { return 2; };
    EXPECT_TRUE(enabled(CContactView::kCmdDelete));
    // At access level 6, Delete and Print are greyed but Sign-in is not. At level 4 Sign-in is
    // greyed as well.
    UserAccessLevel = 6;
    EXPECT_FALSE(enabled(CContactView::kCmdDelete));
    EXPECT_FALSE(enabled(CContactView::kCmdPrint));
    EXPECT_TRUE(enabled(CStudentView::kCmdSignIn));
    UserAccessLevel = 4;
    EXPECT_FALSE(enabled(CStudentView::kCmdSignIn));
}

TEST_F(PersonViewsTest, SignInOpensTheDialogForTheHighlightedStudentKeepingTheLines)
{
    // The database gets the real dialogs, so the sign-in dialog is driven by script rather than
    // stubbed.
    db_->SetUi(&CDatabaseDialogs::Instance());
    CStudentView view;
    view.SetLineViewDatabase(db_.get());
    Show(view);
    view.m_nHiLiteLine = 1;
    ui::test::Hooks& h = ui::test::GetHooks();
    h.driveDialogs = true;
    h.dialogScripts.push_back([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 146);
        EXPECT_EQ(d.GetWindowText(), "Sign-in for Bo SMALL");
        // The view holds its lines while the dialog is open and releases them after, as checked
        // below.
        EXPECT_EQ(view.m_bKeepLines, 1);
        ui::test::Click(d, 1000);
    });
    view.OnCommand(CStudentView::kCmdSignIn, 0);
    EXPECT_EQ(h.dialogsRun, std::vector<int>{146});
    EXPECT_EQ(view.m_bKeepLines, 0);
}

// ---- Interviews ----------------------------------------------------------------------------

class InterviewViewTest : public PersonViewsTest {
protected:
    CInterview* AddInterview(CPerson* person, DATE date, char kind, uint32_t teacher)
    {
        // The person owns the interview through the vector. The raw pointer returned stays valid
        // while the interview remains in that vector.
        auto interview = std::make_unique<CInterview>();
        interview->m_dDate = date;
        interview->m_cKind = kind;
        // The teacher's code goes here: with teacher_ the Teacher column shows "Smith, Ann", and
        // with NO_CODE it stays empty.
        interview->m_nField4 = teacher;
        CInterview* raw = interview.get();
        person->m_Interviews.push_back(std::move(interview));
        return raw;
    }
};

TEST_F(InterviewViewTest, LinesInDateOrderWithUndatedFirst)
{
    const DATE day = 39000.5;  // 10/10/2006 12:00PM
    AddInterview(ann_, day + 1, 'P', teacher_->m_nCode);
    AddInterview(al_, 0.0, 'V', NO_CODE);
    AddInterview(bo_, day, 'V', NO_CODE);
    CInterviewView view;
    view.SetLineViewDatabase(db_.get());
    // Al's interview has a date of 0.0 and comes first as "Undated". The others follow by date,
    // and the kinds 'V' and 'P' show as Visit and Phone.
    EXPECT_EQ(Texts(view), (std::vector<std::string>{
                               "Date\tTeacher\tStudent\tType",
                               "Undated\t\tAsmith, Al\tVisit",
                               "10/10/2006 12:00PM\t\tSMALL, Bo\tVisit",
                               "10/11/2006 12:00PM\tSmith, Ann\tSmith, Ann\tPhone",
                           }));
}

TEST_F(InterviewViewTest, EmptyDatabaseShowsOnlyTheHeader)
{
    CInterviewView view;
    view.SetLineViewDatabase(db_.get());
    // The persons are there but none has an interview, so only the header line is left.
    EXPECT_EQ(Texts(view), std::vector<std::string>{"Date\tTeacher\tStudent\tType"});
}

TEST_F(InterviewViewTest, DeleteRemovesExactlyTheHighlightedInterview)
{
    const DATE day = 39000.5;
    CInterview* first = AddInterview(ann_, day, 'P', NO_CODE);
    CInterview* second = AddInterview(ann_, day, 'V', NO_CODE);
    (void)first;
    int saves = 0;
    // The stub removes the first of Ann's interviews that IsEqual to the shown one. The two share
    // a date and differ only in kind, so the test shows the comparison tells them apart.
    ListViewOperations().deleteInterview = [&](CDatabase&, uint32_t code, const CInterview& shown) {
        EXPECT_EQ(code, ann_->m_nCode);
        for (size_t i = 0; i < ann_->m_Interviews.size(); ++i)
            if (ann_->m_Interviews[i]->IsEqual(shown)) {
                ann_->m_Interviews.erase(ann_->m_Interviews.begin() + static_cast<std::ptrdiff_t>(i));
                return ++saves, 1;
            }
        return 2;
    };
    CInterviewView view;
    view.SetLineViewDatabase(db_.get());
    ASSERT_EQ(view.m_nMaxLines, 2);
    const CInterview* highlighted = view.m_aLines[1].pPerson->m_Interviews[static_cast<size_t>(view.m_aLines[1].nIndex)].get();
    view.m_nHiLiteLine = 1;
    // Asked first, as every list does; No keeps it.
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDYES};
    // The first answer, No, keeps both interviews. The second command gets Yes.
    view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(ann_->m_Interviews.size(), 2u);
    view.OnCommand(CScrollBase::kCmdDeleteLine, 0);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts,
              std::vector<std::string>(2, "Are you sure you want to delete interview?\nSmith, Ann: 10/10/2006"));
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(ann_->m_Interviews.size(), 1u);
    // The interview left is not the one that was highlighted, so the other one on the same day
    // survived.
    EXPECT_NE(ann_->m_Interviews[0].get(), highlighted);
    EXPECT_EQ(view.m_nMaxLines, 1);
    (void)second;
}

// Every command the view handles can be reached from its menu.
TEST_F(InterviewViewTest, TheMenuOffersEveryCommandOfTheView)
{
    CInterviewView view;
    const ui::MenuTemplate* tmpl = ui::FindMenuTemplate(CInterviewView::kMenuId);
    ASSERT_NE(tmpl, nullptr);
    const ui::Menu menu(*tmpl);
    // Every command id of the view must have an item in the menu built from its template.
    for (const int id : {CInterviewView::kCmdMainView, CInterviewView::kCmdAdd, CInterviewView::kCmdEdit,
                         CInterviewView::kCmdDelete, CInterviewView::kCmdFindFirst, CInterviewView::kCmdFindRepeat,
                         CInterviewView::kCmdFormat, CInterviewView::kCmdPrint, CInterviewView::kCmdHelp})
        EXPECT_TRUE(menu.HasItem(id)) << id;
}

// ---- Add or select a person ------------------------------------------------------------------

namespace {

std::vector<std::string> ListTexts(ui::Dialog& d)
{
    std::vector<std::string> out;
    ui::ListBox* list = d.List(CDialogAddPerson::kIdList);
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i));
    return out;
}

}  // namespace

TEST_F(PersonViewsTest, TypedPrefixListsStudentsOnly)
{
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "sm");
        // The prefix is matched without regard to case and at the start of the last name only, so
        // "Asmith" is left out. The teacher named Smith, Ann is not listed.
        EXPECT_EQ(ListTexts(d), (std::vector<std::string>{"Smith, Ann", "SMALL, Bo"}));
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "smallest person");
        EXPECT_TRUE(ListTexts(d).empty());
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "");
        EXPECT_TRUE(ListTexts(d).empty());
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "SMA");
        // "SMA" leaves only Bo on the list, so row 0 is Bo and Select ends the dialog with his
        // code.
        ui::test::SelectItem(d, CDialogAddPerson::kIdList, 0);
        ui::test::Click(d, CDialogAddPerson::kIdSelect);
    });
    CDialogAddPerson dialog(db_.get());
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(bo_->m_nCode));
}

TEST_F(PersonViewsTest, DuplicateNameAsksAndAnswersGiveCodeOrNew)
{
    struct Case {
        int answer;
        int expected;
    };
    // No to the duplicate question gives the existing student's code, and Yes gives kResultNew.
    const Case cases[] = {{ui::IDNO, static_cast<int>(ann_->m_nCode)}, {ui::IDYES, CDialogAddPerson::kResultNew}};
    for (const Case& c : cases) {
        Answer({c.answer});
        Script([](ui::Dialog& d) {
            ui::test::SetText(d, CDialogAddPerson::kIdLastName, "smith");
            ui::test::SetText(d, CDialogAddPerson::kIdFirstName, "ANN");
            ui::test::Click(d, CDialogAddPerson::kIdAddNew);
        });
        CDialogAddPerson dialog(db_.get());
        EXPECT_EQ(dialog.DoModal(), c.expected);
    }
    // Names are compared without regard to case. The question repeats them as typed, first name
    // first.
    EXPECT_EQ(BoxTexts().back(),
              "Person ANN smith is already in database. Do you want to add a new person with the same name?");
}

TEST_F(PersonViewsTest, EnterNeverEndsThePickerAndSelectNeedsALine)
{
    // Two OKs answer the two messages this script raises, in the order checked at the end.
    Answer({ui::IDOK, ui::IDOK});
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "Newman");
        d.HandleDialogKey(ui::VK_RETURN);
        EXPECT_FALSE(d.HasEnded());
        // Nothing is selected in the list, so Select shows "No item selected" and the dialog stays
        // open.
        ui::test::Click(d, CDialogAddPerson::kIdSelect);
        EXPECT_FALSE(d.HasEnded());
        // An empty last name: the add button says what is missing and adds nothing.
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "");
        ui::test::Click(d, CDialogAddPerson::kIdAddNew);
        EXPECT_FALSE(d.HasEnded());
        ui::test::Click(d, ui::IDCANCEL);
    });
    CDialogAddPerson dialog(db_.get());
    EXPECT_EQ(dialog.DoModal(), CDialogAddPerson::kResultCancel);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No item selected", "Student's name not entered."}));
}

TEST_F(PersonViewsTest, NewNameEndsWithNew)
{
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, CDialogAddPerson::kIdLastName, "Newman");
        ui::test::SetText(d, CDialogAddPerson::kIdFirstName, "Ned");
        ui::test::Click(d, CDialogAddPerson::kIdAddNew);
    });
    CDialogAddPerson dialog(db_.get());
    EXPECT_EQ(dialog.DoModal(), CDialogAddPerson::kResultNew);
    // The typed names stay in the dialog's members after it ends, ready for the caller to make the
    // new person from.
    EXPECT_EQ(dialog.m_strLastName, "Newman");
    EXPECT_EQ(dialog.m_strFirstName, "Ned");
}


TEST_F(PersonViewsTest, DefaultOperationsDeleteAndSaveThroughTheDatabase)
{
    // The real operations replace the stubs, so the save and the delete reach the database file.
    ListViewOperations() = DefaultListViewOperations();
    CStudentView view;
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // Bo has no sex letter yet: M is saved to the file.
    view.m_nHiLiteLine = 1;
    bo_->m_cSex = 0;
    const uint32_t bo = bo_->m_nCode;
    view.HandleKey('M', false);
    EXPECT_EQ(bo_->m_cSex, 'M');
    // Ann is deleted from the table (and kept as deleted data in the file).
    view.m_nHiLiteLine = 0;
    const uint32_t ann = ann_->m_nCode;
    Answer({ui::IDYES});
    view.HandleKey(ui::VK_DELETE, false);
    // The delete question names the person and counts what goes with them, all zero for Ann here.
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(),
              Format("Are you sure you want to delete person and associated data?\nSmith, Ann [Code %u]\nGoing with "
                     "the person: 0 purchases (0.00 paid on them), 0 payments (0.00), 0 schedule items.",
                     ann));
    EXPECT_EQ(db_->GetItem(TABLE_PERSON, ann), nullptr);

    // What reaches the file: a fresh read of the person table.
    CDatabase again;
    again.SetUserAccessLevel(10);
    // The first database is released before the file is opened again, so only one database object
    // has it open when the table is read back.
    db_.reset();
    ASSERT_NE(again.OpenDB(DbPath(), 0), 0);
    again.MakeFileHeaderArray(nullptr, nullptr);
    again.SetDefaults();
    // ReadTable gives 1 when the person table was read. Ann is then absent from the file and Bo's
    // 'M' is present.
    ASSERT_EQ(again.ReadTable(TABLE_PERSON, nullptr), 1);
    EXPECT_EQ(again.GetItem(TABLE_PERSON, ann), nullptr);
    const auto* read = static_cast<const CPerson*>(again.GetItem(TABLE_PERSON, bo));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_cSex, 'M');
}
