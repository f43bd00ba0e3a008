/*
 * Tests for a dialog framework built on Qt: dialogs made from templates, data exchange between
 * members and controls, validation, keyboard routing, nested dialogs, property sheets, placement,
 * message-box text and where the keyboard goes when windows close. The fixture's hooks drive each
 * modal dialog: with driveDialogs set, each DoModal takes the next script from dialogScripts, in
 * the order the dialogs open, and the script acts on the live dialog and ends it. Table-driven
 * tests call ResetHooks at the start of each case so that message texts and answers from one case
 * do not reach the next. Failures the hooks record are gathered in hooks->failures.
 */
#include "UiFixture.h"

#include "platform/ui/EditBox.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/RadioButton.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTabBar>
#include <QWidget>

#include <vector>

namespace {

// Template 301, which most dialogs here share: the labels take -1 as their id, the four edits and
// three radio buttons are bound by NumbersDialog, and 1000 is the default button.
const ui::DialogTemplate kNumbers{301, "Numbers", 0, 0, {
    {ui::Ctl::Label, -1, "Number"},
    {ui::Ctl::Edit, 1086},
    {ui::Ctl::Label, -1, "Price"},
    {ui::Ctl::Edit, 1003},
    {ui::Ctl::Label, -1, "Duration"},
    {ui::Ctl::Edit, 1013},
    {ui::Ctl::Label, -1, "Level"},
    {ui::Ctl::Edit, 1020},
    {ui::Ctl::Radio, 1212, "Check"},
    {ui::Ctl::Radio, 1133, "Credit card"},
    {ui::Ctl::Radio, 1132, "Cash"},
    {ui::Ctl::Button, 1005, "Print"},
    {ui::Ctl::DefButton, 1000, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// Binds five members to the controls of kNumbers and records every clicked command, so tests can
// check which button a key or click reached first.
class NumbersDialog : public ui::Dialog {
public:
    NumbersDialog() : ui::Dialog(kNumbers) {}

    // Each Text call ties an edit to a member of its own type, and that type picks the message a
    // bad entry gets (integer, number, positive integer). MinMax on 1020 adds the 1 to 9 range to
    // the level, so "12" fails with the range message. Radio maps each button id to a letter: with
    // method 'R', 1133 is checked when the dialog loads.
    void DoDataExchange(ui::DataExchange& dx) override
    {
        dx.Text(1086, number);
        dx.Text(1003, price);
        dx.Text(1013, duration);
        dx.Text(1020, level);
        dx.MinMax(1020, level, 1, 9);
        dx.Radio({{1212, 'C'}, {1133, 'R'}, {1132, 'A'}}, method);
    }
    // Every click is recorded before it is handled, so commands also shows clicks the base class
    // ends the dialog on, such as IDCANCEL. Clicking 1000 goes to OnOK, which the tests show runs
    // the exchange and keeps the dialog open when a value fails.
    bool OnCommand(int id, int code) override
    {
        if (code == ui::BN_CLICKED) commands.push_back(id);
        if (id == 1000 && code == ui::BN_CLICKED) {
            OnOK();
            return true;
        }
        return ui::Dialog::OnCommand(id, code);
    }
    // Returning true takes the message before the dialog handles it, but only for F5 key-downs and
    // only while swallowF5 is set.
    bool PreTranslateMessage(const ui::Msg& msg) override
    {
        return swallowF5 && msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_F5;
    }

    // These start values are what DataExchangeLoadsTheControls expects to see in the controls, for
    // example 12.5 shown as "12.5".
    int number = 5;
    double price = 12.5;
    unsigned duration = 30;
    int level = 3;
    char method = 'R';
    bool swallowF5 = false;
    std::vector<int> commands;  // clicked commands, in order
};

using DialogTest = UiTest;

// Checks that opening the dialog copies the members into the controls and puts the focus on the
// first edit.
TEST_F(DialogTest, DataExchangeLoadsTheControls)
{
    // DoModal runs the script below in place of waiting for the user, and the script ends the
    // dialog itself.
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1086), "5");
        EXPECT_EQ(d.GetDlgItemText(1003), "12.5");
        EXPECT_EQ(d.GetDlgItemText(1013), "30");
        EXPECT_EQ(d.IsDlgButtonChecked(1133), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(1212), 0);
        EXPECT_EQ(d.GetFocusId(), 1086);  // the first control that takes the focus
        d.EndDialog(ui::IDCANCEL);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    // dialogsRun lists the template id of each dialog that ran, so exactly one dialog, 301, was
    // opened.
    EXPECT_EQ(hooks->dialogsRun, std::vector<int>{301});
}

// A text that does not parse keeps the dialog open with the framework's message and the focus on
// the control; the members keep their values.
TEST_F(DialogTest, ValidationFailureKeepsTheDialogOpen)
{
    // One bad entry per case: the control, the text typed into it and the one message the
    // framework must show.
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // Each field gets at least two failures, for example "-4" in the unsigned duration is refused
    // with the positive-integer message instead of being stored, and "0" in the level falls below
    // the range.
    const Case cases[] = {
        {1086, "abc", "Please enter an integer."},
        {1086, "12x", "Please enter an integer."},
        {1003, "1.2.3", "Please enter a number."},
        {1003, "", "Please enter a number."},
        {1013, "-4", "Please enter a positive integer."},
        {1013, "four", "Please enter a positive integer."},
        {1020, "12", "Please enter an integer between 1 and 9."},
        {1020, "0", "Please enter an integer between 1 and 9."},
    };
    for (const Case& c : cases) {
        ui::test::ResetHooks();
        hooks->driveDialogs = true;
        // Message boxes are answered from messageBoxAnswers, one IDOK for the single box each case
        // expects, and their texts are gathered in messageBoxTexts.
        hooks->scriptMessageBoxes = true;
        hooks->messageBoxAnswers = {ui::IDOK};
        hooks->dialogScripts.push_back([&c](ui::Dialog& d) {
            ui::test::SetText(d, c.id, c.text);
            // The focus is moved to Print first, so a focus found back on c.id afterwards shows
            // that the failed check moved it there.
            ui::test::Focus(d, 1005);
            ui::test::Click(d, 1000);
            EXPECT_FALSE(d.HasEnded()) << c.text;
            EXPECT_EQ(d.GetFocusId(), c.id) << c.text;
            d.EndDialog(ui::IDCANCEL);
        });
        NumbersDialog dialog;
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL) << c.text;
        EXPECT_EQ(hooks->messageBoxTexts, std::vector<std::string>{c.message}) << c.text;
        // Number starts at 5 and is checked in every case, including those where its own edit held
        // bad text, so a refused OK leaves the member as it was.
        EXPECT_EQ(dialog.number, 5);
    }
}

// Every field gets a valid value and OK is clicked, so each member must hold the parsed value once
// DoModal returns.
TEST_F(DialogTest, ValidValuesAreStoredOnOK)
{
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        // The blanks around -17 are expected to be accepted, giving -17.
        ui::test::SetText(d, 1086, " -17 ");
        ui::test::SetText(d, 1003, "99.95");
        ui::test::SetText(d, 1013, "45");
        ui::test::SetText(d, 1020, "9");
        // Clicking Cash selects the radio that Radio maps to 'A'.
        ui::test::Click(d, 1132);
        ui::test::Click(d, 1000);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.number, -17);
    EXPECT_DOUBLE_EQ(dialog.price, 99.95);
    EXPECT_EQ(dialog.duration, 45u);
    EXPECT_EQ(dialog.level, 9);
    EXPECT_EQ(dialog.method, 'A');
}

// A stored text longer than the field's limit is shown whole and passes OK untouched.
TEST_F(DialogTest, TextLongerThanItsLimitPassesWhenUntouched)
{
    // Binds 1086 to a string with a limit of 5, while the stored name has 9 letters.
    class NameDialog : public ui::Dialog {
    public:
        NameDialog() : ui::Dialog(kNumbers) {}
        void DoDataExchange(ui::DataExchange& dx) override { dx.Text(1086, name, 5); }
        std::string name = "Josephine";
    };
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1086), "Josephine");
        // OnOK is called directly, without a click, so the check runs on the text exactly as
        // loaded.
        d.OnOK();
    });
    NameDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.name, "Josephine");
}

// When the member's letter matches no button, all buttons start unchecked and OK leaves the member
// unchanged rather than overwriting it.
TEST_F(DialogTest, RadioGroupMayHaveNoneChecked)
{
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        for (int id : {1212, 1133, 1132}) EXPECT_EQ(d.IsDlgButtonChecked(id), 0);
        ui::test::Click(d, 1000);
    });
    NumbersDialog dialog;
    dialog.method = 'X';  // no button has this letter
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.method, 'X');
}

TEST_F(DialogTest, EnterAndEscape)
{
    // result -1 marks cases where the key does not end the dialog and the script ends it instead.
    struct Case {
        const char* what;
        int focus;  // control with the focus
        int vk;
        int command;  // first command the dialog receives
        int result;
    };
    // Enter on Print clicks Print, which ends nothing, so DoModal returns the -1 from the script.
    const Case cases[] = {
        {"Enter in an edit clicks the default button", 1086, ui::VK_RETURN, 1000, ui::IDOK},
        {"Enter on a push button clicks it", 1005, ui::VK_RETURN, 1005, -1},
        {"Escape cancels", 1086, ui::VK_ESCAPE, ui::IDCANCEL, ui::IDCANCEL},
    };
    for (const Case& c : cases) {
        ui::test::ResetHooks();
        hooks->driveDialogs = true;
        hooks->dialogScripts.push_back([&c](ui::Dialog& d) {
            ui::test::Focus(d, c.focus);
            ui::test::PressKey(d, c.vk);
            // Ends the dialog only if the key did not, so DoModal returns in every case.
            if (!d.HasEnded()) d.EndDialog(-1);
        });
        NumbersDialog dialog;
        EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
        // ASSERT stops the case before front() is read on an empty vector.
        ASSERT_FALSE(dialog.commands.empty()) << c.what;
        EXPECT_EQ(dialog.commands.front(), c.command) << c.what;
    }
}

// A message box over a dialog takes its own Return and Escape; the dialog behind sees neither.
TEST_F(DialogTest, KeysOnAMessageBoxOverADialogStayWithTheBox)
{
    struct Case {
        const char* what;
        uint32_t style;
        int key;
        int result;
    };
    // Each style is checked with the key that should close it, and the answer that key must give.
    const Case cases[] = {
        {"Return closes an OK box", ui::MB_OK, Qt::Key_Return, ui::IDOK},
        {"Return gives the default Yes", ui::MB_YESNO, Qt::Key_Return, ui::IDYES},
        {"Escape cancels the box", ui::MB_OKCANCEL, Qt::Key_Escape, ui::IDCANCEL},
    };
    for (const Case& c : cases) {
        ui::test::ResetHooks();
        hooks->driveDialogs = true;
        int boxes = 0;     // boxes still open after the key
        int answer = 0;
        // MessageBox at the end of this script blocks in the box's own loop, so the key is sent
        // from a timer that fires inside that loop.
        hooks->dialogScripts.push_back([&](ui::Dialog& d) {
            ui::test::Focus(d, 1086);
            // A zero-delay timer runs only once events are processed, by which time the box is the
            // active modal widget.
            QTimer::singleShot(0, [&]() {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_TRUE(qobject_cast<QMessageBox*>(box)) << c.what;
                // The key goes to the box's focused button, or to the box itself when nothing in
                // it has the focus.
                QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
                QApplication::sendEvent(target, &release);
                // A box the key did not close is closed here, so that the test ends either way.
                QTimer::singleShot(0, [&]() {
                    // Each box still open is counted and closed; processEvents lets it go so that
                    // activeModalWidget moves on to the next one.
                    while (auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        ++boxes;
                        open->done(0);
                        // Without this the same box would stay the active modal widget and the
                        // loop would not end.
                        QApplication::processEvents();
                    }
                });
            });
            // Blocks until the box closes, then the dialog behind must still be open.
            answer = ui::MessageBox("Please enter an integer.", c.style);
            EXPECT_FALSE(d.HasEnded()) << c.what;
            d.EndDialog(-1);
        });
        NumbersDialog dialog;
        EXPECT_EQ(dialog.DoModal(), -1) << c.what;
        EXPECT_EQ(answer, c.result) << c.what;
        // A count of zero means the key itself closed the box.
        EXPECT_EQ(boxes, 0) << c.what;
        // No command reached the dialog, so neither Return nor Escape passed through the box to
        // the dialog behind.
        EXPECT_TRUE(dialog.commands.empty()) << c.what;
    }
}

// F5 is taken by PreTranslateMessage before it reaches any control, and the close box then arrives
// as a single IDCANCEL command.
TEST_F(DialogTest, CloseBoxGivesCancelAndPreTranslateSeesKeysFirst)
{
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        // The dialog passed to the script is the NumbersDialog made below, which this cast relies
        // on.
        auto& numbers = static_cast<NumbersDialog&>(d);
        numbers.swallowF5 = true;
        ui::test::Focus(d, 1086);
        ui::test::PressKey(d, ui::VK_F5);
        EXPECT_TRUE(numbers.commands.empty());
        // The close box must end the dialog with IDCANCEL through OnCommand, which records it.
        ui::test::CloseBox(d);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dialog.commands, std::vector<int>{ui::IDCANCEL});
}

// With the default button disabled, Return in an edit must click nothing and leave the dialog
// open.
TEST_F(DialogTest, DisabledDefaultButtonIgnoresEnter)
{
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        d.EnableDlgItem(1000, false);
        ui::test::Focus(d, 1086);
        ui::test::PressKey(d, ui::VK_RETURN);
        EXPECT_FALSE(d.HasEnded());
        d.EndDialog(ui::IDCANCEL);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_TRUE(dialog.commands.empty());
}

// A dialog opening another: the nested one takes the next script.
class Opener : public ui::Dialog {
public:
    // Runs a NumbersDialog from inside its own OnCommand, so the inner modal loop runs while the
    // outer script is still blocked in Click.
    Opener() : ui::Dialog(kNumbers) {}
    bool OnCommand(int id, int code) override
    {
        if (id == 1005 && code == ui::BN_CLICKED) {
            NumbersDialog inner;
            innerResult = inner.DoModal();
            return true;
        }
        return ui::Dialog::OnCommand(id, code);
    }
    int innerResult = 0;
};

// Two scripts are queued: the outer dialog takes the first, the inner one the second.
TEST_F(DialogTest, NestedDialogsTakeTheNextScript)
{
    hooks->driveDialogs = true;
    std::vector<std::string> order;
    hooks->dialogScripts.push_back([&order](ui::Dialog& d) {
        order.push_back("outer");
        ui::test::Click(d, 1005);
        order.push_back("outer again");
        d.EndDialog(ui::IDOK);
    });
    hooks->dialogScripts.push_back([&order](ui::Dialog& d) {
        order.push_back("inner");
        d.EndDialog(77);
    });
    Opener outer;
    EXPECT_EQ(outer.DoModal(), ui::IDOK);
    EXPECT_EQ(outer.innerResult, 77);
    // "outer again" comes last because Click returns only once the inner dialog has ended.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer again"}));
}

// The first dialog runs with no script queued: it is reported as unexpected and cancelled. The
// second gets a script that ends nothing: it is reported as left open and cancelled too.
TEST_F(DialogTest, UnexpectedDialogsAndScriptsThatLeaveThemOpenAreReported)
{
    hooks->driveDialogs = true;
    NumbersDialog first;
    EXPECT_EQ(first.DoModal(), ui::IDCANCEL);
    hooks->dialogScripts.push_back([](ui::Dialog&) {});
    NumbersDialog second;
    EXPECT_EQ(second.DoModal(), ui::IDCANCEL);
    ASSERT_EQ(hooks->failures.size(), 2u);
    EXPECT_NE(hooks->failures[0].find("unexpected dialog 301"), std::string::npos);
    EXPECT_NE(hooks->failures[1].find("left open"), std::string::npos);
    // Both failures are expected here, so they are cleared once checked.
    hooks->failures.clear();
}

TEST_F(DialogTest, LifeHookRunsOnceAtCreationAndOnceAtDestruction)
{
    std::vector<std::pair<int, bool>> events;
    // The hook receives every dialog with true when it is created and false when it goes; the test
    // records template id and flag.
    ui::SetDialogLifeHook([&events](ui::Dialog& d, bool created) {
        events.emplace_back(d.GetTemplateId(), created);
    });
    {
        NumbersDialog modeless;
        ASSERT_TRUE(modeless.Create());
        // Hiding and showing again must not fire the hook again.
        modeless.ShowWindow(false);
        modeless.ShowWindow(true);
        modeless.ShowWindow(false);
        EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{301, true}}));
    }
    // Leaving the scope destroys the modeless dialog, which fires the hook once with false.
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{301, true}, {301, false}}));

    events.clear();
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([&events](ui::Dialog& d) {
        // Inside the script the modal dialog has been created but not yet destroyed, so only one
        // event is recorded.
        EXPECT_EQ(events.size(), 1u);
        d.EndDialog(ui::IDOK);
    });
    NumbersDialog modal;
    modal.DoModal();
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{301, true}, {301, false}}));
}

// ---- Property sheets ----------------------------------------------------------------------------

const ui::DialogTemplate kPageOne{401, "First", 0, 0, {
    {ui::Ctl::Label, -1, "Count"},
    {ui::Ctl::Edit, 1101},
}};
// Template for the second page: a single check box, which FlagPage binds to nothing.
const ui::DialogTemplate kPageTwo{402, "Second", 0, 0, {
    {ui::Ctl::CheckBox, 1201, "Flag"},
}};

// Page over kPageOne that counts its calls and refuses to be left or accepted while count is not
// positive.
class CountPage : public ui::PropertyPage {
public:
    CountPage() : ui::PropertyPage(kPageOne) {}
    bool OnInitDialog() override
    {
        ++inits;
        return ui::PropertyPage::OnInitDialog();
    }
    void DoDataExchange(ui::DataExchange& dx) override { dx.Text(1101, count); }
    // The base class is asked first; the tests show count already holds the edit's text by the
    // time it is checked here, so typing "3" lets the page be left.
    bool OnKillActive() override
    {
        ++kills;
        if (!ui::PropertyPage::OnKillActive()) return false;
        return count > 0;  // refuses to be left while the count is not positive
    }
    // Overrides OnOK without calling the base, so oks counts how many times the sheet asked this
    // page to accept.
    void OnOK() override { ++oks; }

    // Starts at 0, so a new page refuses to be left until a positive count is entered.
    int count = 0;
    int inits = 0;
    int kills = 0;
    int oks = 0;
};

// Page that only counts OnInitDialog, to show when the sheet creates it.
class FlagPage : public ui::PropertyPage {
public:
    FlagPage() : ui::PropertyPage(kPageTwo) {}
    bool OnInitDialog() override
    {
        ++inits;
        return ui::PropertyPage::OnInitDialog();
    }
    int inits = 0;
};

// A button pressed with the mouse does not keep Return: the next Return fires the default button.
TEST_F(DialogTest, ReturnAfterAClickFiresTheDefaultButton)
{
    // The mouse click on Print moves the focus to it, yet the Return after it must fire OK, so
    // commands is 1005 then 1000.
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        ui::test::Focus(d, 1086);
        // ClickAt presses 5 pixels in from the button's top-left corner and fails if the click
        // could not be delivered.
        ASSERT_TRUE(ui::test::ClickAt(*d.GetDlgItem(1005), 5, 5));
        ui::test::PressKey(d, ui::VK_RETURN);
        if (!d.HasEnded()) d.EndDialog(-1);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.commands, (std::vector<int>{1005, 1000}));
}

// A child dialog opened by a clicked button hands the keyboard back to the control that had it when
// it closes, whether Return or Escape closed it: the next Return fires the default button, never
// the button that opened the child.
TEST_F(DialogTest, AfterAChildDialogReturnFiresTheDefaultButton)
{
    // Template for the child dialog, with its own default OK and a Cancel.
    static const ui::DialogTemplate kChild{302, "Name", 0, 0, {
        {ui::Ctl::Label, -1, "Name"},
        {ui::Ctl::Edit, 1019},
        {ui::Ctl::DefButton, ui::IDOK, "OK"},
        {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
    }};
    // Records 1005 itself because it returns before NumbersDialog::OnCommand, which would
    // otherwise do it.
    class OpeningDialog : public NumbersDialog {
    public:
        bool OnCommand(int id, int code) override
        {
            if (id == 1005 && code == ui::BN_CLICKED) {
                commands.push_back(id);
                // The child is owned by this dialog, so the focus it gives back on closing belongs
                // to this dialog's controls.
                ui::Dialog child(kChild, this);
                child.DoModal();
                return true;
            }
            return NumbersDialog::OnCommand(id, code);
        }
    };
    // Runs once with Return closing the child and once with Escape; the hooks are not reset
    // between runs, as both scripts of the first run are used up.
    for (int closingKey : {ui::VK_RETURN, ui::VK_ESCAPE}) {
        SCOPED_TRACE(closingKey);
        hooks->driveDialogs = true;
        int focusAfter = -1;
        hooks->dialogScripts.push_back([&focusAfter](ui::Dialog& d) {
            ui::test::Focus(d, 1086);
            ASSERT_TRUE(ui::test::ClickAt(*d.GetDlgItem(1005), 5, 5));
            // Read once the child has closed, since Click returns only then; 1086 had the focus
            // before the click.
            focusAfter = d.GetFocusId();
            ui::test::PressKey(d, ui::VK_RETURN);
            if (!d.HasEnded()) d.EndDialog(-1);
        });
        // Script for the child: Return fires its default OK and Escape cancels it, so either key
        // closes it.
        hooks->dialogScripts.push_back([closingKey](ui::Dialog& d) {
            ui::test::Focus(d, 1019);
            ui::test::PressKey(d, closingKey);
        });
        OpeningDialog dialog;
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
        EXPECT_EQ(focusAfter, 1086);
        EXPECT_EQ(dialog.commands, (std::vector<int>{1005, 1000}));
    }
}

// A caption set after the dialog was built (a dialog that names the kind of record it edits) is
// shown whole: the dialog widens to it.
TEST_F(DialogTest, ADialogIsAsWideAsItsCaption)
{
    hooks->driveDialogs = true;
    // A one-letter caption and a long one, the latter far wider than the controls.
    for (const char* caption : {"N", "Price list item or block of items scheduled for person"}) {
        SCOPED_TRACE(caption);
        std::vector<std::string> faults;
        int width = 0, titleWidth = 0;
        hooks->dialogScripts.push_back([&](ui::Dialog& d) {
            d.SetWindowText(caption);
            // LayoutFaults is read after the caption is set, so any overlap or clipping it finds
            // comes from the widened layout.
            faults = ui::test::LayoutFaults(d);
            QWidget* w = d.GetWidget();
            QFont bold = w->font();
            bold.setBold(true);
            width = w->width();
            // Measured in bold, as a title may be drawn bold, so the check holds for either font.
            titleWidth = QFontMetrics(bold).horizontalAdvance(w->windowTitle());
            ui::test::Click(d, ui::IDCANCEL);
        });
        NumbersDialog dialog;
        dialog.DoModal();
        EXPECT_TRUE(faults.empty()) << faults.front();
        // The title, and the title bar's icon and buttons beside it.
        EXPECT_GE(width, titleWidth + 100);
    }
}

// Alt with a letter no control is named by is a system key: it types nothing into
// the edit that has the keyboard.
TEST_F(DialogTest, AltWithALetterTypesNothingIntoAnEdit)
{
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        ui::test::Focus(d, 1086);
        // The template has no control named by Q, so Alt+Q must leave the "5" in the edit.
        ui::test::PressAltKey(d, 'Q');
        EXPECT_EQ(d.GetDlgItemText(1086), "5");
        ui::test::PressKey(d, '7');
        // Typing 7 replaces all of "5" because the text in the edit is selected.
        EXPECT_EQ(d.GetDlgItemText(1086), "7") << "a plain key still types, over the selected text";
        ui::test::Click(d, ui::IDCANCEL);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

// Ctrl+Tab steps to the next page of a sheet and round to the first, from a control on a page.
TEST_F(DialogTest, CtrlTabChangesThePageOfASheet)
{
    // Both counts are 1, so neither page refuses to be left.
    CountPage one, two;
    one.count = 1;
    two.count = 1;
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([&](ui::Dialog& d) {
        auto& sheet = static_cast<ui::PropertySheet&>(d);
        ui::test::Focus(*sheet.GetPage(0), 1101);
        // Sent to the page, from the control that has the focus, and moves to the second page.
        ui::test::PressCtrlKey(*sheet.GetPage(0), ui::VK_TAB);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // Sent to the sheet itself from the last page, and wraps to the first.
        ui::test::PressCtrlKey(d, ui::VK_TAB);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        ui::test::Click(d, ui::IDCANCEL);
    });
    ui::PropertySheet sheet("Person data");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    EXPECT_EQ(sheet.DoModal(), ui::IDCANCEL);
}

TEST_F(DialogTest, PropertySheetPageRefusesToBeLeft)
{
    CountPage one;
    FlagPage two;
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([&](ui::Dialog& d) {
        auto& sheet = static_cast<ui::PropertySheet&>(d);
        EXPECT_EQ(one.inits, 1);
        // FlagPage's window is created only the first time its tab is shown.
        EXPECT_EQ(two.inits, 0);  // not made until first shown
        EXPECT_FALSE(two.IsPageCreated());

        // The user clicks the second tab: the first page refuses.
        auto* tabs = d.GetWidget()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        // Acts as a tab click; the first page still has count 0, so the sheet stays on it and puts
        // the tab bar back.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(two.inits, 0);

        // OK is refused the same way.
        ui::test::Click(d, ui::IDOK);
        EXPECT_FALSE(d.HasEnded());

        // Once "3" is typed the page allows itself to be left, and FlagPage is created on its
        // first showing.
        ui::test::SetText(*sheet.GetPage(0), 1101, "3");
        tabs->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(two.inits, 1);
        // Switching back and forth does not create the second page again.
        EXPECT_TRUE(sheet.SetActivePage(0));
        EXPECT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(two.inits, 1);  // made once
        ui::test::Click(d, ui::IDOK);
    });
    ui::PropertySheet sheet("Person data");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    EXPECT_EQ(sheet.DoModal(), ui::IDOK);
    EXPECT_EQ(one.count, 3);
    // OK reached the first page once, the second click only; the refused click does not count.
    EXPECT_EQ(one.oks, 1);
    EXPECT_FALSE(one.IsPageCreated());  // the pages' windows went with the sheet's
}

TEST_F(DialogTest, PropertySheetEscapeCancels)
{
    CountPage one;
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        auto& sheet = static_cast<ui::PropertySheet&>(d);
        ui::test::Focus(*sheet.GetPage(0), 1101);
        // Escape is sent to the sheet while the focus is in the page's edit, and the sheet must
        // still cancel without calling the page's OnOK.
        ui::test::PressKey(d, ui::VK_ESCAPE);
    });
    ui::PropertySheet sheet("Person data");
    sheet.AddPage(&one);
    EXPECT_EQ(sheet.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(one.oks, 0);
}

}  // namespace

namespace {

TEST_F(DialogTest, DialogWithoutOwnerOpensCentredOverTheMainWindow)
{
    // Available screen area, which leaves out task bars; both cases place the frame relative to
    // it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ui::FrameWindow frame;
    struct Case {
        ui::DCRect rect;
        // The first frame lies fully on the screen; the second starts 500 pixels left of it.
        bool inside;  // the frame lies on the screen, so the dialog is centred over it
    } cases[] = {
        {{screen.left() + 40, screen.top() + 30, screen.left() + 640, screen.top() + 480}, true},
        {{screen.left() - 500, screen.top() + 10, screen.left() + 100, screen.top() + 460}, false},
    };
    ASSERT_TRUE(frame.CreateFrame("Studio", cases[0].rect));
    // An ownerless dialog is expected to take the main window as its parent widget.
    ui::Application::Instance()->SetMainWindow(&frame);
    for (const Case& c : cases) {
        frame.MoveWindow(c.rect);
        frame.ShowWindow(true);
        frame.GetWidget()->activateWindow();
        ui::Application::PumpMessages();
        NumbersDialog dialog;
        // Created without an owner, so the parent must come from the main window set above.
        ASSERT_TRUE(dialog.Create(nullptr));
        QWidget* widget = dialog.GetWidget();
        ASSERT_EQ(widget->parentWidget(), frame.GetWidget()) << "the main window owns it";
        dialog.CenterWindow();
        const QRect d = widget->frameGeometry();
        const QRect f = frame.GetWidget()->frameGeometry();
        if (c.inside) {
            // A tolerance of one pixel allows for halving an odd size when centring.
            EXPECT_LE(std::abs(d.center().x() - f.center().x()), 1);
            EXPECT_LE(std::abs(d.center().y() - f.center().y()), 1);
        } else {
            // With the frame partly off the screen, the dialog only has to keep its top-left
            // corner on the screen.
            EXPECT_GE(d.left(), screen.left()) << "kept on the screen";
            EXPECT_GE(d.top(), screen.top());
        }
        dialog.DestroyWindow();
    }
    // The frame goes out of scope at the end of this test, so it stops being the main window here.
    ui::Application::Instance()->SetMainWindow(nullptr);
}

}  // namespace

namespace {

// JoinWrappedLines is expected to turn a line break in the middle of a paragraph into a blank,
// whether written as \n or \r\n, and to keep breaks after a full sentence, in short lines, before
// a capital, at a blank line and after a colon.
TEST(MessageBoxText, BreaksInsideAParagraphBecomeBlanks)
{
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        // Broken mid-sentence for a narrow box: one paragraph.
        {"This computer is acting as lock manager to coordinate operations of the 2 other\nusers "
         "apparently using the database. The operation you have selected will close the\r\ndatabase.",
         "This computer is acting as lock manager to coordinate operations of the 2 other users "
         "apparently using the database. The operation you have selected will close the database."},
        {"floor use),\nsome sources of new business (newspaper ad, yellow pages), and a\nnumber of tax "
         "categories.",
         "floor use),\nsome sources of new business (newspaper ad, yellow pages), and a number of tax "
         "categories."},
        // Sentences on lines of their own, short lines, capitals and blank lines stay as written.
        {"This is the last resort operation to recover a trashed database.\nYou should do a backup.",
         "This is the last resort operation to recover a trashed database.\nYou should do a backup."},
        {"Name\nphone", "Name\nphone"},
        {"Files copied to the backup folder of the studio\nDorvalquintex.dbs",
         "Files copied to the backup folder of the studio\nDorvalquintex.dbs"},
        {"A paragraph that ends without a stop here\n\nnext paragraph", "A paragraph that ends without a stop here\n\nnext paragraph"},
        {"Line ends with a colon so a list follows:\nfirst item", "Line ends with a colon so a list follows:\nfirst item"},
        {"", ""},
    };
    // The input is streamed with a failure, so the case that broke is easy to find.
    for (const Case& c : cases) EXPECT_EQ(ui::JoinWrappedLines(c.text), c.shown) << c.text;
}

}  // namespace

namespace {

// The keyboard goes back to the control that had it when a window opened over it goes.
TEST_F(DialogTest, KeyboardReturnsToTheControlThatHadItWhenAWindowOverItGoes)
{
    ui::FrameWindow frame;
    // A frame holding one child window, view, with id 1, which takes the keyboard before each
    // window opens over it.
    ASSERT_TRUE(frame.CreateFrame("Studio", {0, 0, 400, 300}));
    ui::Window view;
    ASSERT_TRUE(view.Create(&frame, {0, 30, 400, 250}, 1));
    frame.ShowWindow(true);
    // Makes the frame the active window and view the focus widget, and stops the test if the focus
    // did not land there.
    auto takeKeyboard = [&]() {
        frame.GetWidget()->activateWindow();
        QApplication::setActiveWindow(frame.GetWidget());
        view.SetFocus();
        ui::Application::PumpMessages();
        ASSERT_EQ(QApplication::focusWidget(), view.GetWidget());
    };

    // A modal dialog closed with OK.
    takeKeyboard();
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        ui::test::Focus(d, 1086);
        ui::test::Click(d, 1000);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    // Events are pumped after DoModal so that the focus moves back to view before it is checked.
    ui::Application::PumpMessages();
    EXPECT_EQ(QApplication::focusWidget(), view.GetWidget()) << "after a modal dialog";
    EXPECT_TRUE(view.HasFocus());

    // Another frame (a schedule window) opened and closed.
    takeKeyboard();
    {
        // A second frame whose grid takes the keyboard, then is destroyed while it still has it.
        ui::FrameWindow schedule;
        ASSERT_TRUE(schedule.CreateFrame("Daily teacher schedule", {20, 20, 300, 200}));
        ui::Window grid;
        ASSERT_TRUE(grid.Create(&schedule, {0, 30, 300, 150}, 1));
        schedule.ShowWindow(true);
        schedule.GetWidget()->activateWindow();
        QApplication::setActiveWindow(schedule.GetWidget());
        grid.SetFocus();
        ui::Application::PumpMessages();
        schedule.DestroyWindow();
    }
    // After the second frame goes, the keyboard must come back to view in the first frame.
    ui::Application::PumpMessages();
    EXPECT_EQ(QApplication::focusWidget(), view.GetWidget()) << "after another frame closed";
    frame.DestroyWindow();
}

}  // namespace

namespace {

// A window opened from a modal dialog (an editor, a preview) comes in front of it and takes the
// keyboard, where it would otherwise sit behind it, blocked.
TEST_F(DialogTest, WindowOpenedFromAModalDialogComesInFront)
{
    // A frame window created inside a modal dialog's script must become the active modal widget in
    // front of the dialog.
    hooks->driveDialogs = true;
    hooks->dialogScripts.push_back([](ui::Dialog& d) {
        QApplication::setActiveWindow(d.GetWidget());
        // Before the editor opens, the dialog is the active modal widget.
        ASSERT_EQ(QApplication::activeModalWidget(), d.GetWidget());
        ui::FrameWindow editor;
        ASSERT_TRUE(editor.CreateFrame("Contract", {0, 0, 300, 200}));
        editor.ShowWindow(true);
        // Once shown, the editor is the active modal widget in place of the dialog.
        EXPECT_EQ(QApplication::activeModalWidget(), editor.GetWidget()) << "the editor takes input";
        EXPECT_FALSE(QApplication::activeModalWidget() == d.GetWidget());
        editor.DestroyWindow();
        ui::Application::PumpMessages();
        // Destroying the editor and pumping events gives the dialog back the role of active modal
        // widget.
        EXPECT_EQ(QApplication::activeModalWidget(), d.GetWidget()) << "the dialog again once it closes";
        d.EndDialog(ui::IDOK);
    });
    NumbersDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
}

}  // namespace
