#include "PromptsFixture.h"

#include "common/QuestionBox.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

#include <QApplication>

#include <vector>

namespace {

using WindowListTest = PromptsTest;

TEST_F(WindowListTest, RemoveFromWndList)
{
    struct Case {
        const char* what;
        std::vector<int> list;  // indexes into the windows below
        int remove;
        std::vector<int> after;
        bool message;
    };
    const Case cases[] = {
        {"top window", {0, 1, 2}, 2, {0, 1}, false},
        {"window below the top", {0, 1, 2}, 1, {0, 2}, true},
        {"empty list", {}, 0, {}, true},
        {"window not listed", {0, 1}, 2, {0, 1}, true},
    };
    ui::Window windows[3];
    for (const Case& c : cases) {
        ui::test::ResetHooks().scriptMessageBoxes = true;
        WndList().clear();
        for (int i : c.list) AddToWndList(&windows[i]);
        if (c.message) hooks->messageBoxAnswers = {IDOK};
        RemoveFromWndList(&windows[c.remove]);
        std::vector<ui::Window*> expected;
        for (int i : c.after) expected.push_back(&windows[i]);
        EXPECT_EQ(WndList(), expected) << c.what;
        EXPECT_EQ(hooks->messageBoxTexts,
                  c.message ? std::vector<std::string>{"Error in window sequence."}
                            : std::vector<std::string>{})
            << c.what;
    }
}

TEST_F(WindowListTest, EnableWndListEnablesAndDisablesEveryWindow)
{
    ui::Window windows[3];
    for (ui::Window& w : windows) {
        ASSERT_TRUE(w.Create(nullptr, {0, 0, 50, 50}));
        AddToWndList(&w);
    }
    EnableWndList(false);
    for (ui::Window& w : windows) EXPECT_FALSE(w.IsWindowEnabled());
    EnableWndList(true);
    for (ui::Window& w : windows) EXPECT_TRUE(w.IsWindowEnabled());
}

TEST_F(WindowListTest, WaitBoxTakesInputAloneUntilClosed)
{
    ui::Window frame;
    ASSERT_TRUE(frame.Create(nullptr, {0, 0, 50, 50}));
    AddToWndList(&frame);
    CDialogWaitBox* box = ShowWaitBox("Loading", true, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(frame.IsWindowEnabled());
    EXPECT_TRUE(box->IsWindowEnabled());
    EXPECT_EQ(WndList(), std::vector<ui::Window*>{&frame});  // never listed itself
    CloseWaitBox(box);
    EXPECT_TRUE(frame.IsWindowEnabled());

    EnableWndList(false);
    CloseWaitBox(nullptr);  // no box: still enables the windows
    EXPECT_TRUE(frame.IsWindowEnabled());
}

// A box of work that may end within milliseconds opens only at a report made once its time has
// passed; until then it disables nothing, and its reports' texts are shown when it opens.
TEST_F(WindowListTest, ALateWaitBoxOpensAtItsFirstReportOnceItsTimeHasPassed)
{
    ui::Window frame;
    ASSERT_TRUE(frame.Create(nullptr, {0, 0, 50, 50}));
    AddToWndList(&frame);
    host::Clock::SetFixedTicks(1000);
    CDialogWaitBox* box = ShowWaitBox("Save Person record", true, 0, 250);
    ASSERT_NE(box, nullptr);
    box->SetMessage("Please wait");
    box->SetStepText("Writing");
    box->SetTotal(4);
    EXPECT_EQ(box->SetProgress(1), 0);
    EXPECT_EQ(box->PumpMessages(), 0);

    host::Clock::AdvanceTicks(249);
    box->SetStepText("Still writing");
    EXPECT_FALSE(box->IsCreated());
    EXPECT_TRUE(frame.IsWindowEnabled());

    host::Clock::AdvanceTicks(1);
    EXPECT_EQ(box->SetProgress(2), 0);
    ASSERT_TRUE(box->IsCreated());
    EXPECT_FALSE(frame.IsWindowEnabled());
    EXPECT_EQ(box->GetWindowText(), "Please wait");
    EXPECT_EQ(box->GetDlgItemText(CDialogWaitBox::kMessageId), "Still writing");
    EXPECT_TRUE(box->GetDlgItem(CDialogWaitBox::kAbortId)->IsWindowVisible());
    EXPECT_EQ(box->m_strPercent, "50.0");

    CloseWaitBox(box);
    EXPECT_TRUE(frame.IsWindowEnabled());
    host::Clock::ClearFixedTicks();
}

// A late box that never opened leaves the windows as the box around it disabled them.
TEST_F(WindowListTest, ALateWaitBoxThatNeverOpenedLeavesTheOuterBoxInCharge)
{
    ui::Window frame;
    ASSERT_TRUE(frame.Create(nullptr, {0, 0, 50, 50}));
    AddToWndList(&frame);
    CDialogWaitBox* outer = ShowWaitBox("Importing", true, 0);
    CDialogWaitBox* inner = ShowWaitBox("Save Person record", false, 0, 250);
    EXPECT_FALSE(inner->IsCreated());
    CloseWaitBox(inner);
    EXPECT_FALSE(frame.IsWindowEnabled());
    EXPECT_TRUE(outer->IsWindowEnabled());
    CloseWaitBox(outer);
    EXPECT_TRUE(frame.IsWindowEnabled());
}

const ui::DialogTemplate kTwoFields{300, "Price", 0, 0, {
    {ui::Ctl::Label, -1, "Name"},
    {ui::Ctl::Edit, 1001},
    {ui::Ctl::Label, -1, "Price"},
    {ui::Ctl::Edit, 1002},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

// A modal dialog is on the list while it runs, so a wait box opened from it disables it too, and
// the control that had the keyboard has it again when the box closes.
TEST_F(WindowListTest, ModalDialogIsListedAndKeepsItsFocusOverAWaitBox)
{
    ui::Window frame;
    ASSERT_TRUE(frame.Create(nullptr, {0, 0, 50, 50}));
    AddToWndList(&frame);
    EnterModalDialogsOnWndList();
    hooks->driveDialogs = true;
    ui::Dialog dialog(kTwoFields);
    hooks->dialogScripts.push_back([&](ui::Dialog& d) {
        EXPECT_EQ(WndList(), (std::vector<ui::Window*>{&frame, &d}));
        ui::test::Focus(d, 1002);
        CDialogWaitBox* box = ShowWaitBox("Waiting for a lock", true, 0);
        EXPECT_FALSE(d.IsWindowEnabled());
        CloseWaitBox(box);
        QApplication::setActiveWindow(d.GetWidget());
        EXPECT_TRUE(d.IsWindowEnabled());
        EXPECT_EQ(d.GetFocusId(), 1002);
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(WndList(), std::vector<ui::Window*>{&frame});
    EXPECT_TRUE(hooks->messageBoxTexts.empty());  // no "Error in window sequence."
    ui::SetModalDialogHook(nullptr);
}

// The keyboard is back on the dialog's control once the box is gone, without the clerk or the
// test activating anything: a box opened at once, a late box that opened, a late box that never
// did.
TEST_F(WindowListTest, TheControlThatHadTheKeyboardHasItAfterAWaitBoxInsideADialog)
{
    ui::Window frame;
    ASSERT_TRUE(frame.Create(nullptr, {0, 0, 50, 50}));
    AddToWndList(&frame);
    EnterModalDialogsOnWndList();
    hooks->driveDialogs = true;
    struct Case {
        const char* what;
        uint32_t lateMs;
        bool opens;
    };
    const Case cases[] = {{"at once", 0, true}, {"late, opened", 250, true}, {"late, never opened", 250, false}};
    host::Clock::SetFixedTicks(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Dialog dialog(kTwoFields);
        hooks->dialogScripts.push_back([&](ui::Dialog& d) {
            d.GetWidget()->activateWindow();
            QApplication::setActiveWindow(d.GetWidget());
            ui::test::Focus(d, 1002);
            CDialogWaitBox* box = ShowWaitBox("Save Person record", true, 0, c.lateMs);
            if (c.opens) host::Clock::AdvanceTicks(c.lateMs);
            box->SetStepText("Writing");
            EXPECT_EQ(box->PumpMessages(), 0);
            EXPECT_EQ(box->IsCreated(), c.opens);
            CloseWaitBox(box);
            ui::Application::PumpMessages();
            EXPECT_TRUE(d.IsWindowEnabled());
            QWidget* edit = d.GetDlgItem(1002)->GetWidget();
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(QApplication::activeWindow(), d.GetWidget());
            d.EndDialog(ui::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    }
    host::Clock::ClearFixedTicks();
    EXPECT_TRUE(hooks->messageBoxTexts.empty());
    ui::SetModalDialogHook(nullptr);
}

// A window of its own beside the frame (a grid, a report) that opened a wait box keeps the
// keyboard when the box closes: the frame below it is enabled again, not brought over it.
TEST_F(WindowListTest, AWindowBesideTheFrameKeepsTheKeyboardAfterItsWaitBox)
{
    ui::Window frame;
    ASSERT_TRUE(frame.Create(nullptr, {0, 0, 50, 50}));
    AddToWndList(&frame);
    frame.GetWidget()->show();
    ui::Window grid;
    ASSERT_TRUE(grid.Create(nullptr, {60, 0, 110, 50}));
    grid.GetWidget()->show();
    QApplication::setActiveWindow(grid.GetWidget());
    grid.SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), grid.GetWidget());
    CDialogWaitBox* box = ShowWaitBox("Save Schedule record", false, 0);
    EXPECT_EQ(box->PumpMessages(), 0);
    CloseWaitBox(box);
    ui::Application::PumpMessages();
    ui::Application::PumpMessages();
    EXPECT_TRUE(frame.IsWindowEnabled());
    EXPECT_EQ(QApplication::activeWindow(), grid.GetWidget());
    EXPECT_EQ(QApplication::focusWidget(), grid.GetWidget());
}

}  // namespace
