// The main frame opens the list views with their menus, and the launcher's command closes them.

#include "shell/HandlerScope.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "tests/views/ViewsFixture.h"
#include "views/ContactView.h"
#include "views/StudentView.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "records/Interview.h"
#include "records/PaymentRecord.h"
#include "records/PurchaseRecord.h"

#include <functional>
#include <memory>

namespace {

// Every test here runs on these four persons; the student list is expected to show three of them,
// so m_nMaxLines is 3.
class MainFrameViewsTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        AddPerson("Smith", "Ann");
        AddPerson("SMALL", "Bo", 'C', 0);
        AddPerson("Asmith", "Al");
        AddPerson("Smith", "Ann", 'E');
    }
};

TEST_F(MainFrameViewsTest, OpensTheViewsWithTheirMenus)
{
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->CreateMainFrame());
    // The views reach the frame through the global, so it is set before any view opens.
    MainFrame = frame.get();
    struct Case {
        int view;
        int menu;
        std::function<void()> open;
    };
    // Each case pairs an opener with the view number it should make current and the menu id that
    // view should show.
    const Case cases[] = {
        {3, 105, [&] { frame->StudentView(db_.get()); }},
        {2, 106, [&] { frame->TeacherView(db_.get()); }},
        {8, 112, [&] { frame->InterviewView(db_.get()); }},
        {1, 103, [&] { frame->DatabaseView(db_.get(), 0); }},
        {4, 108, [&] { frame->MaillistView(db_.get(), 'C'); }},
        {5, 110, [&] { frame->PurchaseView(db_.get()); }},
        {6, 109, [&] { frame->PaymentView(db_.get()); }},
        {7, 111, [&] { frame->ScheduleView(db_.get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        c.open();
        EXPECT_EQ(frame->GetCurrentView(), c.view);
        EXPECT_EQ(frame->GetMenu().GetId(), c.menu);
        // Returning to the launcher after each case makes every opening start from view 0.
        frame->ReturnToMainView();
        EXPECT_EQ(frame->GetCurrentView(), 0);
    }
    frame->StudentView(db_.get());
    auto* students = dynamic_cast<CStudentView*>(frame->GetViewObject(3));
    ASSERT_NE(students, nullptr);
    // Three of the fixture's persons fill the student list.
    EXPECT_EQ(students->m_nMaxLines, 3);
    EXPECT_TRUE(frame->SendCommand(CContactView::kCmdMainView));
    EXPECT_EQ(frame->GetCurrentView(), 0);
    // The view's main-view command clears the student view's lines but leaves the object in the
    // frame.
    EXPECT_EQ(students->m_nMaxLines, 0);
    frame.reset();
    MainFrame = nullptr;
}

TEST_F(MainFrameViewsTest, LauncherKeysAndCommandsOpenTheNewViews)
{
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->CreateMainFrame());
    MainFrame = frame.get();
    CMainView& launcher = frame->GetLauncher();
    struct Case {
        std::function<void()> press;
        int view;
    };
    // Three function keys and three command ids, each expected to open a list view; the launcher
    // is made current first, so every press starts there.
    const Case cases[] = {
        {[&] { launcher.HandleKey(ui::VK_F4, false); }, 5},
        {[&] { launcher.HandleKey(ui::VK_F5, false); }, 6},
        {[&] { launcher.HandleKey(ui::VK_F6, false); }, 7},
        {[&] { frame->SendCommand(30053); }, 5},
        {[&] { frame->SendCommand(30052); }, 6},
        {[&] { frame->SendCommand(30054); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        frame->ReturnToMainView();
        c.press();
        EXPECT_EQ(frame->GetCurrentView(), c.view);
    }
    // The mail lists: the launcher has no database file open here, so the list cannot lock its
    // table and goes back to the launcher at once; the view was made all the same.
    for (const std::function<void()>& press : std::vector<std::function<void()>>{
             [&] { launcher.HandleKey(ui::VK_F5, true); }, [&] { frame->SendCommand(30063); },
             [&] { frame->SendCommand(32846); }}) {
        frame->ReturnToMainView();
        press();
        // The mail list view object is kept even though the frame has already returned to view 0.
        EXPECT_NE(frame->GetViewObject(4), nullptr);
        EXPECT_EQ(frame->GetCurrentView(), 0);
    }
    frame->ReturnToMainView();
    frame.reset();
    MainFrame = nullptr;
}

TEST_F(MainFrameViewsTest, EscapeLeavesTheRawDatabaseView)
{
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->CreateMainFrame());
    MainFrame = frame.get();
    frame->ShowWindow(true);
    frame->DatabaseView(db_.get(), 0);
    ASSERT_EQ(frame->GetCurrentView(), 1);
    // Escape in the raw database view returns to the launcher and restores the launcher's menu,
    // 104.
    ui::test::PressKey(*frame, ui::VK_ESCAPE);
    EXPECT_EQ(frame->GetCurrentView(), 0);
    EXPECT_EQ(frame->GetMenu().GetId(), 104);
    frame.reset();
    MainFrame = nullptr;
}

TEST_F(MainFrameViewsTest, HighlightedCommandsShowTheirPrompts)
{
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->CreateMainFrame());
    MainFrame = frame.get();
    // Each opener is a named function, and the cases hold pointers to them so several rows can
    // share one opener.
    const std::function<void()> launcher = [&] { frame->ReturnToMainView(); };
    const std::function<void()> raw = [&] { frame->DatabaseView(db_.get(), 0); };
    const std::function<void()> teachers = [&] { frame->TeacherView(db_.get()); };
    struct Case {
        const std::function<void()>* open;
        int id;
        const char* prompt;
    };
    // Prompts per view: the launcher's items, the raw database view's items and the teacher view's
    // items, including one item whose prompt is empty.
    const Case cases[] = {
        {&launcher, 30000, "Make packed database file and copy it from your hard disk to a floppy disk"},
        {&launcher, 30001, "Replace current database with one previously backed up to diskette."},
        {&launcher, 30014, "Replace current database with one previously backed up to file on hard disk"},
        {&launcher, 30090, "Create an archive file"},
        {&launcher, 30092, "Recall a previously created archive file"},
        {&launcher, 57600, "Create new studio database"},
        {&launcher, 32942, "Make backup copy of Dorvalquintex program"},
        {&launcher, 33228, "Repair database linked list by testing and updating headers"},
        {&launcher, 33230, "Analyze database linked list structure and reconstruct database"},
        {&launcher, 33232, "Change the file format version in a file header"},
        {&launcher, 33223, "Unpack compressed file"},
        {&launcher, 33240, "Restore from a backup file"},
        {&launcher, 30030, "Expand status panes in status bar"},
        {&launcher, 57665, ""},
        {&raw, 33301, "Show details of record header"},
        {&raw, 33302, "Show raw record data and edit bytes"},
        {&raw, 33305, "Mark this record as last record"},
        {&raw, 33308, "Dump text representation to file"},
        {&raw, 57670, "Show help topic for this view"},
        {&teachers, 30047, "Edit highlighted student"},
        {&teachers, 57670, "Show help topic for this view"},
    };
    ui::StatusBar& bar = frame->GetStatusBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        (*c.open)();
        // Highlighting an item puts its prompt in pane 0; closing the menus puts "Ready" back.
        ASSERT_TRUE(frame->HighlightMenuItem(c.id));
        EXPECT_EQ(bar.GetPaneText(0), c.prompt);
        frame->CloseMenus();
        EXPECT_EQ(bar.GetPaneText(0), "Ready");
    }
    frame->ReturnToMainView();
    frame.reset();
    MainFrame = nullptr;
}

// Every list view the frame opens, its window a few lines high over twenty records of each kind:
// the wheel, the bar's arrows, the page keys and the scroll box move the window and never the
// highlight; the highlighted line shows the same record afterwards and Edit acts on that record.
TEST_F(MainFrameViewsTest, ScrollingKeepsTheHighlightedRecordInEveryListView)
{
    // Twenty records of each kind: a student with one interview, a teacher, a purchase with one
    // item holding one scheduled token, and a payment, with dates a day apart. The student pointer
    // AddItem returns gives the purchase and payment their person code.
    for (int i = 0; i < 20; ++i) {
        auto person = std::make_unique<CPerson>('C');
        person->m_sLastName = Format("Student%02d", i);
        person->m_sFirstName = "Sam";
        person->m_cStatus = 'A';
        person->m_nSequence = sequence_++;
        auto interview = std::make_unique<CInterview>();
        interview->m_cKind = 'V';
        interview->m_dDate = MakeDate(2026, 3, 1 + i, 10, 0);
        person->m_Interviews.push_back(std::move(interview));
        const CPerson* student = AddItem(TABLE_PERSON, std::move(person));
        AddPerson(Format("Teacher%02d", i), "Tess", 'E');
        auto purchase = std::make_unique<CPurchaseRecord>();
        purchase->m_nPerson = student->m_nCode;
        purchase->m_sDescription = Format("Lessons %02d", i);
        purchase->m_dDate = MakeDate(2026, 2, 1 + i, 0, 0);
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = "Private lesson";
        item->m_cKind = 'p';
        item->m_nCount = 1;
        auto token = std::make_unique<CScheduleToken>();
        token->m_cKind = 'p';
        token->m_cState = 'S';
        token->m_dDate = MakeDate(2026, 3, 1 + i, 15, 0);
        item->m_Tokens.push_back(std::move(token));
        purchase->m_Items.push_back(std::move(item));
        purchase->m_nSequence = i;
        AddItem(TABLE_PURCHASE, std::move(purchase));
        auto payment = std::make_unique<CPaymentRecord>();
        payment->m_cType = 'R';
        payment->m_cReceived = 'R';
        payment->m_dAmount = 10.0 + i;
        payment->m_dDate = MakeDate(2026, 3, 1 + i, 12, 0);
        payment->m_nPerson = student->m_nCode;
        payment->m_nSequence = i;
        AddItem(TABLE_PAYMENT, std::move(payment));
    }
    // What Edit acts on, as its operation is handed it.
    std::string edited;
    // The edit operations are replaced by recorders that describe the record they were handed.
    // Each returns 2, the value the dialog-backed operation in the next test returns for a sheet
    // not ended with OK.
    ListViewOperations().editItem = [&](CDatabase&, uint8_t table, uint32_t code, const CInterview* interview) {
        edited = Format("table %u code %u%s", table, code, interview ? " contact" : "");
        return 2;
    };
    ListViewOperations().editScheduleEntry = [&](CDatabase&, const stDataToken& entry) {
        // The record pointer and both indexes are printed, so two edits give the same text only
        // when they reach the same entry.
        edited = Format("entry %c %p %d/%d", entry.type, entry.record, entry.index1, entry.index2);
        return 2;
    };
    ListViewOperations().editScheduledPayment = [&](CDatabase&, CPurchaseRecord& purchase, CSchedulePayment& payment,
                                                     uint32_t) {
        edited = Format("scheduled payment of %u %.2f", purchase.m_nCode, payment.m_dAmount);
        return 2;
    };

    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->CreateMainFrame());
    MainFrame = frame.get();
    frame->ShowWindow(true);
    int opened = 0;
    // View 0 is the launcher, so the walk covers every other view number up to kViewCount.
    for (int n = 1; n < CMainFrame::kViewCount; ++n) {
        SCOPED_TRACE(n);
        frame->OpenListView(n, db_.get());
        ASSERT_EQ(frame->GetCurrentView(), n) << "every view of the frame opens";
        auto* view = dynamic_cast<CScrollBase*>(frame->GetViewObject(n));
        ASSERT_NE(view, nullptr);
        ++opened;
        // A 100-pixel window fits only a few lines; OnSize recomputes m_nLinesFit, and the
        // assertion needs more than two windows plus three lines so every step below has room to
        // move.
        view->MoveWindow({0, 0, 400, 100});
        view->OnSize(400, 100);
        Paint(*view);
        ASSERT_GT(view->m_nMaxLines, 2 * view->m_nLinesFit + 3) << "a list longer than two windows";
        view->m_nTopLine = 0;
        view->m_nHiLiteLine = 1;
        Paint(*view);
        const std::string key = view->LineKey(1);
        char mark = 0, status = 0;
        std::string text;
        view->GetLine(1, mark, status, text);
        edited.clear();
        // Edit before any scrolling gives the reference result the final Edit must match.
        view->RunCommand(CScrollBase::kCmdEditLine);
        const std::string editedBefore = edited;

        struct Step {
            const char* name;
            std::function<bool()> scroll;
        };
        // Each step must move the top line: wheel down, two arrow clicks, Page Down, Page Up back
        // from it, then the scroll box dragged to the end.
        const Step steps[] = {
            {"wheel", [&] { return ui::test::WheelAt(*view, 50, 60, -1); }},
            {"arrow", [&] { return ui::test::ClickScrollArrow(*view, true, true); }},
            {"arrow again", [&] { return ui::test::ClickScrollArrow(*view, true, true); }},
            {"Page Down", [&] { ui::test::PressKey(*view, ui::VK_NEXT); return true; }},
            {"Page Up", [&] { ui::test::PressKey(*view, ui::VK_PRIOR); return true; }},
            {"scroll box", [&] { return ui::test::DragScrollBox(*view, true, view->m_nMaxLines); }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const int top = view->m_nTopLine;
            ASSERT_TRUE(step.scroll());
            Paint(*view);
            EXPECT_NE(view->m_nTopLine, top) << "the window moved";
            EXPECT_EQ(view->m_nHiLiteLine, 1);
            EXPECT_EQ(view->LineKey(1), key);
            std::string now;
            view->GetLine(1, mark, status, now);
            EXPECT_EQ(now, text);
        }
        edited.clear();
        view->RunCommand(CScrollBase::kCmdEditLine);
        EXPECT_EQ(edited, editedBefore) << "Edit acts on the record chosen";
        frame->ReturnToMainView();
    }
    // Every view of the frame passed through the walk, none skipped.
    EXPECT_EQ(opened, CMainFrame::kViewCount - 1);
    frame.reset();
    MainFrame = nullptr;
}

// A list view's keys and mouse open the record's dialog with no command handler around it: the
// notice that closes the database (another desk's "Close database?" answered Yes) waits until the
// dialog has ended, also across a timer's handler inside its loop, and closes it when idle.
TEST_F(MainFrameViewsTest, ACloseNoticeWaitsForTheDialogAListViewOpened)
{
    static const ui::DialogTemplate kSheet{9002, "Person data", 0, 0, {}};
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->CreateMainFrame());
    MainFrame = frame.get();
    frame->ShowWindow(true);
    int sheets = 0;
    // The edit opens a modal sheet and returns 1 when it ends with OK, 2 otherwise.
    ListViewOperations().editItem = [&](CDatabase&, uint8_t, uint32_t, const CInterview*) {
        ui::Dialog sheet(kSheet);
        ++sheets;
        return sheet.DoModal() == ui::IDOK ? 1 : 2;
    };
    struct Road {
        const char* name;
        std::function<void(CScrollBase&)> open;
    };
    const Road roads[] = {
        {"Enter", [](CScrollBase& view) { ui::test::PressKey(view, ui::VK_RETURN); }},
        {"double click",
         [](CScrollBase& view) { ui::test::DoubleClickAt(view, 20, view.m_nHeaderHeight + view.m_nLineHeight / 2); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Set again on each pass because the notice delivered by the previous pass cleared them.
        DatabaseOpen = 1;
        UserAccessLevel = 9;
        frame->StudentView(db_.get());
        auto* view = dynamic_cast<CScrollBase*>(frame->GetViewObject(3));
        ASSERT_NE(view, nullptr);
        view->MoveWindow({0, 0, 400, 200});
        view->OnSize(400, 200);
        Paint(*view);
        int openInside = -1, viewInside = -1;
        // Runs inside the sheet's modal loop. It sends the close notice, opens and closes a scope
        // as a timer's handler would, pumps, records the flag and the current view while the sheet
        // is still up, then ends the sheet with OK.
        ui::test::GetHooks().dialogScripts.push_back([&](ui::Dialog& sheet) {
            frame->SendMessage(CMainFrame::kMainFrameMsg, 2);
            { CHandlerScope timer; }
            ui::Application::PumpMessages();
            openInside = DatabaseOpen;
            viewInside = frame->GetCurrentView();
            sheet.EndDialog(ui::IDOK);
        });
        const int before = sheets;
        road.open(*view);
        ASSERT_EQ(sheets, before + 1) << "the road opened the dialog";
        // The notice had not applied while the sheet was open: the database was still open and
        // view 3 still current.
        EXPECT_EQ(openInside, 1) << "closed under the open dialog";
        EXPECT_EQ(viewInside, 3) << "the view left under its own handler";
        ui::Application::PumpMessages();
        // After the sheet ends, pumping and idle handlers apply the held notice: database closed,
        // launcher current.
        ui::Application::RunIdleHandlers();
        EXPECT_EQ(DatabaseOpen, 0);
        EXPECT_EQ(frame->GetCurrentView(), 0);
    }
    // A notice still waiting when the frame goes is dropped with it.
    DatabaseOpen = 1;
    // The notice is sent inside a sheet run directly; the frame is then destroyed before any pump,
    // so the flag staying 1 shows the notice went with the frame.
    ui::test::GetHooks().dialogScripts.push_back([&](ui::Dialog& sheet) {
        frame->SendMessage(CMainFrame::kMainFrameMsg, 2);
        sheet.EndDialog(ui::IDCANCEL);
    });
    ui::Dialog sheet(kSheet);
    sheet.DoModal();
    frame.reset();
    MainFrame = nullptr;
    ui::Application::PumpMessages();
    ui::Application::RunIdleHandlers();
    EXPECT_EQ(DatabaseOpen, 1);
}

}  // namespace
