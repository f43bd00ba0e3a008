/*
 * Drives the ui dialog controls, which are built on Qt widgets, through a modeless dialog made
 * from kControls. Each test checks what a control shows and which notifications reach the dialog's
 * OnCommand. ControlsDialog records every (id, code) pair it receives, and WithDialog clears that
 * record after Create, so only a test's own steps count. User actions go through ui::test helpers
 * or events sent straight to the widgets, while program changes go through the control classes.
 * The tests cover text limits, refusal of letters Windows-1252 cannot hold (with message boxes
 * scripted through ui::test::Hooks), sorting and item data, radio groups, the spin button's range
 * and buddy, and the rich edit box.
 */
#include "UiFixture.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MonthCalendar.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/SpinButton.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

// Dialog template 500: each row gives a control kind, its id, its text and its style bits. Tests
// address controls by these ids, and the -1 labels are never addressed. Radio 23 carries WS_GROUP,
// so it stands in a group apart from 21 and 22. Spin 51 directly follows edit 50, which
// UDS_AUTOBUDDY makes its buddy.
const ui::DialogTemplate kControls{500, "Controls", 0, 0, {
    {ui::Ctl::Label, -1, "Name"},
    {ui::Ctl::Edit, 10, "", ui::ES_UPPERCASE},
    {ui::Ctl::Edit, 11, "", ui::ES_MULTILINE | ui::ES_WANTRETURN},
    {ui::Ctl::CheckBox, 20, "Flag"},
    {ui::Ctl::Radio, 21, "A"},
    {ui::Ctl::Radio, 22, "B"},
    {ui::Ctl::Radio, 23, "C", ui::WS_GROUP},
    {ui::Ctl::ListBox, 30, "", ui::LBS_SORT},
    {ui::Ctl::ListBox, 31, "", ui::LBS_MULTIPLESEL},
    {ui::Ctl::ComboBox, 40},
    {ui::Ctl::ComboBox, 41, "", ui::CBS_DROPDOWN},
    {ui::Ctl::ComboBox, 42, "", ui::CBS_SORT},
    {ui::Ctl::Label, -1, "Level"},
    {ui::Ctl::Edit, 50},
    {ui::Ctl::Spin, 51, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::MonthCalendar, 60},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

// One notification as OnCommand received it; the defaulted == lets whole sequences be compared
// with EXPECT_EQ.
struct Notification {
    int id;
    int code;
    bool operator==(const Notification&) const = default;
};

class ControlsDialog : public ui::Dialog {
public:
    ControlsDialog() : ui::Dialog(kControls) {}
    // Records first and then passes on, so the base handling still runs and seen keeps arrival
    // order.
    bool OnCommand(int id, int code) override
    {
        seen.push_back({id, code});
        return ui::Dialog::OnCommand(id, code);
    }
    std::vector<Notification> seen;
};

// Runs `body` inside a created modeless dialog.
template <class F>
void WithDialog(F body)
{
    ControlsDialog d;
    ASSERT_TRUE(d.Create());
    // Clearing after Create leaves in seen only what body causes.
    d.seen.clear();
    body(d);
}

using ControlsTest = UiTest;

// The wheel over a drop-down changes its value only when it has the keyboard; otherwise it
// scrolls whatever holds it.
TEST_F(ControlsTest, WheelChangesADropDownOnlyWithTheFocus)
{
    WithDialog([](ControlsDialog& d) {
        ui::ComboBox* combo = d.Combo(40);
        ASSERT_NE(combo, nullptr);
        for (const char* s : {"Salsa", "Tango", "Waltz"}) combo->AddString(s);
        combo->SetCurSel(1);
        auto wheel = [&]() {
            QWidget* w = combo->GetWidget();
            const QPointF at(5, 5);
            // One notch down (angle delta -120) at a point inside the combo, sent straight to its
            // widget as a real wheel event would arrive.
            QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &event);
        };
        // With edit 10 holding the focus the notch must leave item 1 selected; once the combo has
        // the focus, the same notch steps it to item 2.
        ui::test::Focus(d, 10);
        wheel();
        EXPECT_EQ(combo->GetCurSel(), 1) << "scrolled past without the focus";
        ui::test::Focus(d, 40);
        wheel();
        EXPECT_EQ(combo->GetCurSel(), 2) << "with the focus";
    });
}

TEST_F(ControlsTest, ProgramChangesSendNoClickOrSelectionNotifications)
{
    WithDialog([](ControlsDialog& d) {
        d.List(30)->AddString("b");
        d.List(30)->AddString("a");
        d.List(30)->SetCurSel(1);
        d.List(31)->AddString("x");
        d.List(31)->SetSel(0, true);
        d.Combo(40)->AddString("one");
        d.Combo(40)->SetCurSel(0);
        d.Check(20)->SetCheck(1);
        // Checks 22 within the range 21 to 22 without any BN_CLICKED.
        d.CheckRadioButton(21, 22, 22);
        d.Spin(51)->SetRange(1, 9);
        d.Spin(51)->SetPos(4);  // its buddy's EN_CHANGE only
        d.Calendar(60)->SetCurSel({2024, 2, 29});
        // Selections, checks, the range and the calendar date set from code send nothing, so one
        // entry is all the record may hold.
        EXPECT_EQ(d.seen, (std::vector<Notification>{{50, ui::EN_CHANGE}}));
    });
}

TEST_F(ControlsTest, UserActionsSendTheirNotifications)
{
    WithDialog([](ControlsDialog& d) {
        d.List(30)->AddString("a");
        d.Combo(40)->AddString("one");
        d.Spin(51)->SetRange(1, 9);
        ui::test::SelectItem(d, 30, 0);
        ui::test::DoubleClickItem(d, 30, 0);
        ui::test::SelectItem(d, 40, 0);
        ui::test::Click(d, 20);
        ui::test::Click(d, 22);
        ui::test::SetText(d, 41, "typed");
        ui::test::SpinStep(d, 51, +1);
        // Order counts: the double click follows its selection change, and a spin step reports its
        // buddy's EN_CHANGE before the spin's own UDN_DELTAPOS.
        const std::vector<Notification> expected{
            {30, ui::LBN_SELCHANGE}, {30, ui::LBN_DBLCLK},  {40, ui::CBN_SELCHANGE},
            {20, ui::BN_CLICKED},    {22, ui::BN_CLICKED},  {41, ui::CBN_EDITCHANGE},
            {50, ui::EN_CHANGE},     {51, ui::UDN_DELTAPOS},
        };
        EXPECT_EQ(d.seen, expected);
    });
}

TEST_F(ControlsTest, EditChangeFollowsTheProgramsOwnText)
{
    WithDialog([](ControlsDialog& d) {
        // Text set by the program does send EN_CHANGE, unlike selections set by the program.
        d.SetDlgItemText(10, "abc");
        EXPECT_EQ(d.seen, (std::vector<Notification>{{10, ui::EN_CHANGE}}));
        EXPECT_EQ(d.GetDlgItemText(10), "ABC");  // upper-case style applies to set text
        ui::test::SetText(d, 10, "d\xe9" "f");  // and to typed text, Windows-1252 kept
        EXPECT_EQ(d.GetDlgItemText(10), "D\xc9" "F");
    });
}

TEST_F(ControlsTest, MultiLineEditUsesCrLfAndItsLimit)
{
    WithDialog([](ControlsDialog& d) {
        // Lines go in and come back separated by CR LF, and the box counts two of them.
        d.SetDlgItemText(11, "one\r\ntwo");
        EXPECT_EQ(d.GetDlgItemText(11), "one\r\ntwo");
        EXPECT_EQ(d.Edit(11)->GetLineCount(), 2);
        d.Edit(11)->SetLimitText(5);
        // SetText acts as the user typing, so the limit of 5 applies and only abcde stays.
        ui::test::SetText(d, 11, "abcdefgh");
        EXPECT_EQ(d.GetDlgItemText(11), "abcde");
    });
}

// Every control that takes a text limit: the limit stops what the user adds past it, and never
// shortens text the program gave the box, before or after the limit was set.
struct LimitedControl {
    const char* name;
    // Gives the text as the program does, sets the limit, and hands back the control's text widget.
    std::function<QWidget*(ControlsDialog&, ui::RichEdit&, const std::string& given, int limit)> make;
};

// Reads the text of whichever Qt widget a control wraps: a one-line edit, a plain-text multi-line
// edit or a rich text edit. Any other widget gives an empty string.
std::string TextOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText().toStdString();
    if (auto* r = qobject_cast<QTextEdit*>(w)) return r->toPlainText().toStdString();
    return {};
}

// Replaces `count` characters at `at` with `text`, as the user's own edit.
void UserEdit(QWidget* w, int at, int count, const QString& text)
{
    // One-line edit: select the range, then delete it or insert over it, as keys would.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setSelection(at, count);
        if (text.isEmpty()) e->del();
        else e->insert(text);
        return;
    }
    // Multi-line and rich edits: select from at to at + count with the widget's cursor, then
    // insert over the selection.
    auto edit = [&](auto* box) {
        QTextCursor c = box->textCursor();
        c.setPosition(at);
        c.setPosition(at + count, QTextCursor::KeepAnchor);
        box->setTextCursor(c);
        box->insertPlainText(text);
        // With empty text, the selected range is removed through the cursor as well.
        if (text.isEmpty()) box->textCursor().removeSelectedText();
    };
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) edit(m);
    else if (auto* r = qobject_cast<QTextEdit*>(w)) edit(r);
}

TEST_F(ControlsTest, TextLimitHoldsTypingAndNeverCutsGivenText)
{
    // An edit box given its text before or after its limit.
    auto edit = [](int id, bool limitFirst) {
        // Makes a maker for edit id that calls SetLimitText either before or after SetDlgItemText,
        // so both orders are checked.
        return [id, limitFirst](ControlsDialog& d, ui::RichEdit&, const std::string& given, int limit) {
            if (limitFirst) d.Edit(id)->SetLimitText(limit);
            d.SetDlgItemText(id, given);
            if (!limitFirst) d.Edit(id)->SetLimitText(limit);
            return d.Edit(id)->GetWidget();
        };
    };
    const LimitedControl controls[] = {
        {"one-line edit, limit set after the text", edit(50, false)},
        {"one-line edit, limit set before the text", edit(50, true)},
        {"upper-case edit", edit(10, false)},
        {"multi-line edit", edit(11, false)},
        {"multi-line edit, limit set before the text", edit(11, true)},
        {"drop-down combo",
         [](ControlsDialog& d, ui::RichEdit&, const std::string& given, int limit) {
             d.SetDlgItemText(41, given);
             d.Combo(41)->LimitText(limit);
             // The drop-down combo's text lives in its QComboBox's line edit, so that widget is
             // the one edited and read.
             return static_cast<QWidget*>(qobject_cast<QComboBox*>(d.Combo(41)->GetWidget())->lineEdit());
         }},
        {"rich edit",
         [](ControlsDialog& d, ui::RichEdit& rich, const std::string& given, int limit) {
             // Created as child 70 of the dialog; its limit is set before the document goes in.
             EXPECT_TRUE(rich.Create(&d, ui::DCRect{0, 0, 200, 100}, 70));
             ui::RtfDocument doc;
             doc.paragraphs.push_back({});
             doc.paragraphs.back().runs.push_back({given});
             rich.SetLimitText(limit);
             rich.SetDocument(doc);
             return rich.GetWidget();
         }},
    };
    for (const LimitedControl& control : controls) {
        SCOPED_TRACE(control.name);
        WithDialog([&](ControlsDialog& d) {
            ui::RichEdit rich;
            // Eight given letters against a limit of 5, so each box starts already over its limit.
            QWidget* w = control.make(d, rich, "ABCDEFGH", 5);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(TextOf(w), "ABCDEFGH");  // given text stays whole
            UserEdit(w, 8, 0, "X");
            EXPECT_EQ(TextOf(w), "ABCDEFGH");  // a box past its limit takes nothing more
            UserEdit(w, 0, 1, "");
            EXPECT_EQ(TextOf(w), "BCDEFGH");   // but takes deletions, kept past the limit
            // Worked through: X after 8 letters is refused, and deleting A leaves 7, still over.
            // Clearing all 7 and typing AB gives 2, so WXYZ inserted after A has room for 3: W, X
            // and Y go in, Z is dropped, and the text is AWXYB.
            UserEdit(w, 0, 7, "");
            UserEdit(w, 0, 0, "AB");
            UserEdit(w, 1, 0, "WXYZ");
            EXPECT_EQ(TextOf(w), "AWXYB");     // what is put in stops at the limit
        });
    }
}

TEST_F(ControlsTest, TypedKeysStopAtTheLimit)
{
    WithDialog([](ControlsDialog& d) {
        d.Edit(50)->SetLimitText(3);
        ASSERT_TRUE(ui::test::Focus(d, 50));
        // Each press goes to the focused edit 50; with a limit of 3 the fourth key, D, is dropped.
        for (int vk : {'A', 'B', 'C', 'D'}) ui::test::PressKey(d, vk);
        EXPECT_EQ(d.GetDlgItemText(50), "ABC");
        d.Combo(41)->LimitText(3);
        d.Combo(41)->AddString("Foxtrot");
        // Choosing the 7-letter Foxtrot from the list puts it whole into the edit part, despite
        // the limit of 3.
        ASSERT_TRUE(ui::test::SelectItem(d, 41, 0));
        EXPECT_EQ(d.GetDlgItemText(41), "Foxtrot");  // a chosen item is not cut either
    });
}

// A letter Windows-1252 cannot hold is never taken, wherever it is typed: the rest of what is
// typed stays, and a box names the letter; letters Windows-1252 holds (Ø) are taken.
TEST_F(ControlsTest, LettersTheFilesCannotHoldAreRefusedAndNamed)
{
    // typed is UTF-8 sent as keys; kept is the control's text afterwards, in Windows-1252 bytes.
    // Each case refuses the same letter, so the message names U+0141. In id 10 the upper-case
    // style turns the rest to UKASIEWICZ, and Ø is kept as its single Windows-1252 byte.
    const struct {
        int id;
        const char* typed;
        const char* kept;
    } cases[] = {
        {50, "\xC5\x81ukasiewicz-\xC3\x98rsted", "ukasiewicz-\xD8rsted"},
        {10, "\xC5\x81ukasiewicz", "UKASIEWICZ"},
        {11, "\xC5\x81\xC3\xB3" "dz ok", "\xF3" "dz ok"},
        {41, "\xC5\x81ukasz", "ukasz"},
        // Two refused in a row, then a key: the key is kept.
        {50, "a\xC5\x81\xC5\x81" "b", "ab"},
        {11, "a\xC5\x81\xC5\x81" "b", "ab"},
        {41, "a\xC5\x81\xC5\x81" "b", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Fresh hooks for each case, so messageBoxTexts holds only this case's boxes; the boxes
        // are answered from the queued answers.
        ui::test::Hooks& h = ui::test::ResetHooks();
        h.scriptMessageBoxes = true;
        h.messageBoxAnswers = {ui::IDOK, ui::IDOK};
        WithDialog([&](ControlsDialog& d) {
            ASSERT_TRUE(ui::test::TypeUtf8(d, c.id, c.typed));
            // Pumping lets queued events run before the text is read.
            ui::Application::PumpMessages();
            // A refused letter is dropped, never stored as a question mark.
            EXPECT_EQ(d.GetDlgItemText(c.id).find('?'), std::string::npos);
            EXPECT_EQ(d.GetDlgItemText(c.id), c.kept);
        });
        ASSERT_FALSE(h.messageBoxTexts.empty());
        // Only the first box is checked; it names the letter by its code point and shows the
        // letter itself as a question mark.
        EXPECT_EQ(h.messageBoxTexts.front(),
                  "The letter \"?\" (U+" + std::string("0141") +
                      ") cannot be stored in the studio's files, so it was not taken. Type another letter in its place.");
    }
}

// A refused letter typed over a selection takes nothing out: the selection stays, and the next
// key replaces it.
TEST_F(ControlsTest, ARefusedLetterOverASelectionKeepsIt)
{
    for (int id : {50, 11, 41}) {
        SCOPED_TRACE(id);
        ui::test::Hooks& h = ui::test::ResetHooks();
        h.scriptMessageBoxes = true;
        h.messageBoxAnswers = {ui::IDOK};
        WithDialog([&](ControlsDialog& d) {
            ASSERT_TRUE(ui::test::TypeUtf8(d, id, "abc"));
            QWidget* w = d.GetDlgItem(id)->GetWidget();
            // In the combo, the selection covers bc in its line edit; in the edits, SetSel(1, 3)
            // selects the same two letters.
            if (auto* combo = qobject_cast<QComboBox*>(w)) combo->lineEdit()->setSelection(1, 2);
            else d.Edit(id)->SetSel(1, 3);
            ASSERT_TRUE(ui::test::TypeUtf8(d, id, "\xC5\x81"));
            ui::Application::PumpMessages();
            EXPECT_EQ(d.GetDlgItemText(id), "abc");
            ASSERT_TRUE(ui::test::TypeUtf8(d, id, "x"));
            // The x replaces the selection the refused letter left in place, giving ax.
            EXPECT_EQ(d.GetDlgItemText(id), "ax");
        });
        // One box for each id: the refused letter was named once.
        EXPECT_EQ(h.messageBoxTexts.size(), 1u);
    }
}

// A document put into the rich text box is one change: the caret is told once, not after each
// run (opening a long report took minutes), and undo does not take the document apart.
TEST_F(ControlsTest, RichEditTakesADocumentAsOneChange)
{
    WithDialog([&](ControlsDialog& d) {
        ui::RichEdit rich;
        ASSERT_TRUE(rich.Create(&d, ui::DCRect{0, 0, 200, 100}, 70));
        ui::RtfDocument doc;
        // 100 paragraphs of a plain run and a bold run make 200 runs, yet the caret callback may
        // fire at most twice for the whole document.
        for (int i = 0; i < 100; ++i) {
            ui::RtfRun bold{" paid"};
            bold.bold = true;
            doc.paragraphs.push_back({});
            doc.paragraphs.back().runs = {{"Line " + std::to_string(i)}, bold};
        }
        int told = 0;
        rich.SetSelectionChanged([&] { ++told; });
        rich.SetDocument(doc);
        EXPECT_LE(told, 2);
        const std::string text = rich.GetPlainText();
        // The first 19 characters span paragraph 0 (11 characters), its newline, and the 7 that
        // begin paragraph 1.
        EXPECT_EQ(text.substr(0, 19), "Line 0 paid\nLine 1 ");
        // Undo changes nothing, and the box is not marked modified by SetDocument.
        rich.Undo();
        EXPECT_EQ(rich.GetPlainText(), text);
        EXPECT_FALSE(rich.IsModified());
    });
}

// The rich text box takes no letter Windows-1252 cannot hold, typed or pasted as plain or rich
// text: the rest is kept, the first refused letter named, and a refused key over a selection
// leaves it.
TEST_F(ControlsTest, RichEditRefusesLettersTheFilesCannotHold)
{
    ui::test::Hooks& h = ui::test::ResetHooks();
    h.scriptMessageBoxes = true;
    h.messageBoxAnswers = {ui::IDOK, ui::IDOK, ui::IDOK, ui::IDOK, ui::IDOK, ui::IDOK};
    WithDialog([&](ControlsDialog& d) {
        ui::RichEdit rich;
        ASSERT_TRUE(rich.Create(&d, ui::DCRect{0, 0, 200, 100}, 70));
        // Sends each code point as its own KeyPress, with the character as the event text, as
        // typing would.
        auto type = [&](const QString& keys) {
            for (char32_t c : keys.toUcs4()) {
                const QString one = QString::fromUcs4(&c, 1);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
                QApplication::sendEvent(rich.GetWidget(), &press);
            }
        };
        // a, two refused letters, then bc: the text is abc, and each refused letter shows its own
        // box.
        type(QString::fromUtf8("a\xC5\x81\xC5\x81" "bc"));
        EXPECT_EQ(rich.GetPlainText(), "abc");
        rich.SetSel(1, 2);
        type(QString::fromUtf8("\xC5\x81"));
        EXPECT_EQ(rich.GetPlainText(), "abc");
        type("x");
        EXPECT_EQ(rich.GetPlainText(), "axc");

        // Puts the bytes under one MIME format on the clipboard and pastes, so the RTF and plain
        // pastes go through the same call.
        auto paste = [&](const char* format, const QByteArray& bytes) {
            auto* data = new QMimeData;
            data->setData(format, bytes);
            QApplication::clipboard()->setMimeData(data);
            rich.Paste();
        };
        rich.SetSel(3, 3);
        paste("text/rtf", "{\\rtf1 -\\u321?ukasz}");
        EXPECT_EQ(rich.GetPlainText(), "axc-ukasz");
        // The plain paste holds two refused letters around d, and only d is kept.
        paste("text/plain", QByteArray("\xC5\x81" "d\xC5\x82"));
        EXPECT_EQ(rich.GetPlainText(), "axc-ukaszd");
        // The document model is checked as well as the shown text.
        EXPECT_EQ(rich.GetDocument().PlainText().find('?'), std::string::npos);
    });
    // Pumping here lets any box still queued run before the recorded texts are compared.
    ui::Application::PumpMessages();
    const std::string named = "The letter \"?\" (U+0141) cannot be stored in the studio's files, so it was not "
                              "taken. Type another letter in its place.";
    // Five boxes: two for the typed letters, one over the selection and one per paste, each naming
    // U+0141; a paste names only its first refused letter.
    EXPECT_EQ(h.messageBoxTexts, std::vector<std::string>(5, named));
}

TEST_F(ControlsTest, RadioClickClearsOnlyItsOwnGroup)
{
    WithDialog([](ControlsDialog& d) {
        // 23 is in its own group, so it stays checked while clicking 22 clears 21.
        d.CheckDlgButton(23, 1);
        ui::test::Click(d, 21);
        ui::test::Click(d, 22);
        EXPECT_EQ(d.IsDlgButtonChecked(21), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(22), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(23), 1);  // another group
        ui::test::Click(d, 22);                  // clicking a checked radio keeps it checked
        EXPECT_EQ(d.IsDlgButtonChecked(22), 1);
    });
}

TEST_F(ControlsTest, ListBoxSortsFindsAndKeepsItemData)
{
    WithDialog([](ControlsDialog& d) {
        ui::ListBox& l = *d.List(30);
        for (const char* s : {"Waltz", "foxtrot", "Tango", "cha-cha"}) {
            // On sorted list 30, AddString returns the index where the string landed, so the data
            // reaches the right item.
            const int at = l.AddString(s);
            l.SetItemData(at, s[0]);
        }
        // Sorting ignores case: cha-cha, foxtrot, Tango, Waltz.
        EXPECT_EQ(l.GetText(0), "cha-cha");
        EXPECT_EQ(l.GetText(1), "foxtrot");
        EXPECT_EQ(l.GetText(3), "Waltz");
        EXPECT_EQ(l.GetItemData(2), 'T');
        // FindString matches a prefix and FindStringExact the whole text, both without case; -1
        // searches from the start.
        EXPECT_EQ(l.FindString(-1, "TAN"), 2);
        EXPECT_EQ(l.FindStringExact(-1, "tan"), ui::LB_ERR);
        EXPECT_EQ(l.FindStringExact(-1, "WALTZ"), 3);
        EXPECT_EQ(l.GetCurSel(), ui::LB_ERR);
        EXPECT_EQ(l.SelectString(-1, "fox"), 1);
        EXPECT_EQ(l.GetCurSel(), 1);
        // DeleteString returns how many items remain (3 of 4); out-of-range indexes give LB_ERR.
        EXPECT_EQ(l.DeleteString(0), 3);
        EXPECT_EQ(l.GetItemData(9), ui::LB_ERR);
        EXPECT_EQ(l.SetCurSel(7), ui::LB_ERR);
    });
}

TEST_F(ControlsTest, MultipleSelectionListBox)
{
    WithDialog([](ControlsDialog& d) {
        ui::ListBox& l = *d.List(31);
        for (const char* s : {"a", "b", "c", "d"}) l.AddString(s);
        // SetSel with one argument selects; ToggleItem, acting as the user, clears item 1 and
        // leaves 3; SetSel(-1, true) selects every item.
        l.SetSel(1);
        l.SetSel(3);
        EXPECT_EQ(l.GetSelCount(), 2);
        ui::test::ToggleItem(d, 31, 1);
        EXPECT_EQ(l.GetSelItems(), std::vector<int>{3});
        l.SetSel(-1, true);
        EXPECT_EQ(l.GetSelCount(), 4);
    });
}

TEST_F(ControlsTest, ComboBoxStartsWithoutSelection)
{
    WithDialog([](ControlsDialog& d) {
        ui::ComboBox& c = *d.Combo(40);
        c.AddString("<None>");
        c.SetItemData(0, -1);
        c.AddString("Cash");
        c.SetItemData(1, 17);
        // A new combo has no selection; SelectString picks the first item that starts with ca,
        // which is Cash at index 1.
        EXPECT_EQ(c.GetCurSel(), ui::CB_ERR);
        EXPECT_EQ(c.SelectString(-1, "ca"), 1);
        EXPECT_EQ(c.GetItemData(c.GetCurSel()), 17);
        EXPECT_EQ(c.GetItemData(0), -1);
        c.SetCurSel(-1);
        EXPECT_EQ(c.GetCurSel(), ui::CB_ERR);

        ui::ComboBox& e = *d.Combo(41);
        e.AddString("Alpha");
        // Text in the drop-down combo need not match an item, and text that matches none leaves no
        // selection.
        d.SetDlgItemText(41, "Free text");
        EXPECT_EQ(e.GetWindowText(), "Free text");
        EXPECT_EQ(e.GetCurSel(), ui::CB_ERR);
    });
}

// A name of hundreds of letters neither widens the field nor opens a list across the screen: the
// list keeps to sixty characters (or the field's width) and cuts the name short.
TEST_F(ControlsTest, LongEntryKeepsTheDropDownListNarrow)
{
    WithDialog([](ControlsDialog& d) {
        ui::ComboBox& c = *d.Combo(40);
        auto* box = qobject_cast<QComboBox*>(c.GetWidget());
        ASSERT_NE(box, nullptr);
        c.AddString("Adams, Bo");
        // The field's preferred width, measured with a short entry, must not grow when a
        // 305-letter entry is added.
        const int fieldBefore = box->sizeHint().width();
        std::string longName(300, 'W');
        longName.append(", Ann");
        c.AddString(longName);
        EXPECT_EQ(box->sizeHint().width(), fieldBefore);
        c.ShowDropDown(true);
        ASSERT_TRUE(c.GetDroppedState());
        QWidget* popup = box->view()->window();
        // The popup may be as wide as the field or as sixty average characters, whichever is
        // larger, and must stay narrower than the 300 Ws drawn in full; names are cut at the
        // right.
        const int widest = std::max(box->width(), box->fontMetrics().averageCharWidth() * 60);
        EXPECT_LE(popup->width(), widest);
        EXPECT_LT(popup->width(), box->fontMetrics().horizontalAdvance(QString(300, 'W')));
        EXPECT_EQ(box->view()->textElideMode(), Qt::ElideRight);
        c.ShowDropDown(false);
    });
}

// A sorted combo places each line by its letters (case and accents do not count); a line equal to
// others goes after them.
TEST_F(ControlsTest, SortedComboBoxPlacesEachLineInOrder)
{
    struct stCase {
        std::vector<const char*> added;
        std::vector<std::string> shown;
    };
    // In the fourth case, Smith, Ann, smith, ann and SMITH, ANN have the same letters and stay in
    // the order they were added.
    const std::vector<stCase> cases = {
        {{"Waltz", "foxtrot", "Tango", "cha-cha"}, {"cha-cha", "foxtrot", "Tango", "Waltz"}},
        {{"d", "c", "b", "a"}, {"a", "b", "c", "d"}},
        {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {{"Smith, Ann", "smith, ann", "SMITH, ANN", "Adams, Bo"}, {"Adams, Bo", "Smith, Ann", "smith, ann", "SMITH, ANN"}},
        // By the letters: an accented name stands with its plain letter.
        {{"Zwolinski, Al", "\xC1lvarez, Bo", "Boucher, Cy", "B\xE9langer, Di", "Lukasiewicz, Ed", "L\xE9vesque, Flo"},
         {"\xC1lvarez, Bo", "B\xE9langer, Di", "Boucher, Cy", "L\xE9vesque, Flo", "Lukasiewicz, Ed", "Zwolinski, Al"}},
    };
    WithDialog([&cases](ControlsDialog& d) {
        ui::ComboBox& c = *d.Combo(42);
        for (const stCase& k : cases) {
            c.ResetContent();
            // Each item's data is its index in added, so after sorting it leads back to the string
            // that was put in.
            for (size_t i = 0; i < k.added.size(); ++i) c.SetItemData(c.AddString(k.added[i]), static_cast<intptr_t>(i));
            std::vector<std::string> shown;
            for (int i = 0; i < c.GetCount(); ++i) shown.push_back(c.GetLBText(i));
            EXPECT_EQ(shown, k.shown) << k.added[0];
            // Item data travels with its line.
            for (int i = 0; i < c.GetCount(); ++i) EXPECT_EQ(k.added[static_cast<size_t>(c.GetItemData(i))], shown[static_cast<size_t>(i)]);
        }
    });
}

TEST_F(ControlsTest, SpinStaysInItsRangeAndDrivesItsBuddy)
{
    WithDialog([](ControlsDialog& d) {
        ui::SpinButton& s = *d.Spin(51);
        // UDS_AUTOBUDDY took edit 50, the control just before the spin, as the buddy.
        EXPECT_EQ(s.GetBuddy(), d.GetDlgItem(50));
        s.SetRange(1, 9);
        s.SetPos(9);
        EXPECT_EQ(d.GetDlgItemText(50), "9");
        // Positions are held to 1 to 9: a step up from 9, a step down from 1 and SetPos(12) all
        // stay at the ends.
        ui::test::SpinStep(d, 51, +1);
        EXPECT_EQ(s.GetPos(), 9);
        d.SetDlgItemText(50, "0");  // typed below the range: read back clamped
        EXPECT_EQ(s.GetPos(), 1);
        ui::test::SpinStep(d, 51, -1);
        EXPECT_EQ(s.GetPos(), 1);
        s.SetPos(12);
        EXPECT_EQ(s.GetPos(), 9);
    });
}

}  // namespace

