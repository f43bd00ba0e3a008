/*
 * Shows Win32-style message boxes with QMessageBox, or answers them from the test hooks' script.
 * ButtonsOf maps the style's type bits to button ids in display order, and EscapeAnswer picks the
 * answer for closing without a button. ShowBox either plays the script, returns the first button
 * when there is no application, or builds and runs a modal box and maps the clicked button back to
 * its id. MessageBox joins lines that were wrapped for a narrow box before showing them, but
 * records the text as given.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WindowImpl.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

std::vector<int> ButtonsOf(uint32_t style)
{
    // Any unlisted type, MB_OK included, gives OK alone.
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// The answer of closing the box without a button: Cancel when offered, else No, else OK.
int EscapeAnswer(uint32_t style)
{
    // MB_YESNO gives No; MB_ABORTRETRYIGNORE has neither Cancel nor No, so it gives Abort, its
    // first button.
    const std::vector<int> buttons = ButtonsOf(style);
    for (int b : buttons)
        if (b == IDCANCEL) return b;
    for (int b : buttons)
        if (b == IDNO) return b;
    return buttons.front();
}

const char* ButtonText(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
    }
}

// Each box takes the next scripted answer. An empty script records a failure and answers with
// either the escape answer or the first button, as declineUnexpectedBoxes says.
int Scripted(const std::string& text, const std::string& caption, uint32_t style)
{
    test::Hooks& hooks = test::GetHooks();
    if (hooks.onMessageBox) hooks.onMessageBox(text);
    int answer;
    if (hooks.messageBoxAnswers.empty()) {
        test::AddFailure("unexpected message box: \"" + text + "\"");
        answer = hooks.declineUnexpectedBoxes ? EscapeAnswer(style) : ButtonsOf(style).front();
    } else {
        answer = hooks.messageBoxAnswers.front();
        hooks.messageBoxAnswers.pop_front();
        // An answer the box does not offer is still returned; only a failure is recorded.
        if (!IsAnswerOfStyle(answer, style)) {
            test::AddFailure("scripted answer " + std::to_string(answer) +
                             " is not a button of the box \"" + text + "\"");
        }
    }
    // Both the plain text list and the full record grow, whichever way the answer was chosen.
    hooks.messageBoxTexts.push_back(text);
    hooks.messageBoxes.push_back({text, caption, style, answer});
    return answer;
}

}  // namespace

std::string JoinWrappedLines(const std::string& text)
{
    // A line this long that stops mid-sentence was broken for the width of a narrower box.
    constexpr size_t kWrappedLine = 30;
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    std::string out;
    out.reserve(plain.size());
    size_t lineStart = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != '\n') {
            out += plain[i];
            continue;
        }
        std::string line = plain.substr(lineStart, i - lineStart);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const char last = line.empty() ? 0 : line.back();
        const char next = i + 1 < plain.size() ? plain[i + 1] : 0;
        // last is 0 only for an empty line, so blank lines always stay as breaks.
        const bool midSentence = last != '.' && last != '?' && last != '!' && last != ':' && last != 0;
        // Only a next line starting with a lowercase ASCII letter counts as continuing.
        const bool goesOn = next >= 'a' && next <= 'z';
        // A line such as "Please check that the disk is in the drive and" (30 or more characters,
        // no end mark) followed by "try again." is joined with one space.
        if (line.size() >= kWrappedLine && midSentence && goesOn) {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            out += ' ';
        } else {
            out += '\n';
        }
        lineStart = i + 1;
    }
    return out;
}

bool IsAnswerOfStyle(int answer, uint32_t style)
{
    for (int b : ButtonsOf(style))
        if (b == answer) return true;
    return false;
}

namespace {

int ShowBox(const QString& body, const std::string& recorded, uint32_t style, const std::string& caption)
{
    const std::string title = caption.empty() ? AppTitle() : caption;
    // The script is checked before the QApplication test, so tests answer boxes without any
    // window.
    if (test::GetHooks().scriptMessageBoxes) return Scripted(recorded, title, style);
    if (!QApplication::instance()) return ButtonsOf(style).front();

    // Owned by the window in front, the box opens centred over it.
    QMessageBox box(DefaultOwnerWidget());
    box.setWindowTitle(ToQ(title));
    box.setText(body);
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Wide enough for the whole title in the window manager's bold title font beside its
    // buttons, which Qt's own allowance of 50 pixels does not hold.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer fills a new bottom row across every column and so sets the box's minimum
        // width.
        grid->addItem(new QSpacerItem(TitleBarWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    }
    const std::vector<int> ids = ButtonsOf(style);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int id : ids) {
        // With more than one button, the escape answer gets RejectRole; a lone OK keeps
        // AcceptRole.
        QPushButton* b = box.addButton(QString::fromLatin1(ButtonText(id)),
                                       id == EscapeAnswer(style) && ids.size() > 1
                                           ? QMessageBox::RejectRole
                                           : QMessageBox::AcceptRole);
        buttons.emplace_back(b, id);
    }
    // MB_DEFBUTTON2 makes the second button the default only when there are at least two.
    const size_t def = (style & MB_DEFBUTTON2) && ids.size() > 1 ? 1 : 0;
    box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
    box.setEscapeButton(buttons[ids.size() > 1 ? 0 : 0].first);
    // The escape button ends up being the one whose id is the escape answer.
    for (auto& [b, id] : buttons)
        if (id == EscapeAnswer(style)) box.setEscapeButton(b);
    {
        // Held only while the box runs.
        ArrowWhileAsking arrow;
        box.exec();
    }
    // Closing the box without a button leaves no match in the loop, so the escape answer is
    // returned.
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [b, id] : buttons)
        if (b == clicked) return id;
    return EscapeAnswer(style);
}

}  // namespace

int MessageBox(const std::string& text, uint32_t style, const std::string& caption,
               uint32_t help)
{
    (void)help;  // no help button: the platform's standard box shows none
    // The joined text is shown, but a scripted run records and reports the text as given.
    return ShowBox(ToQ(JoinWrappedLines(text)), text, style, caption);
}

int MessageBoxUtf8(const std::string& utf8Text, uint32_t style)
{
    // The UTF-8 text is shown as it is, with no line joining, under the program's title.
    return ShowBox(QString::fromStdString(utf8Text), FromQ(QString::fromStdString(utf8Text)), style, "");
}

}  // namespace ui
