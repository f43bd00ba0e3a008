/*
 * Applies an edit control's settings to whichever Qt widget backs it, a QLineEdit or a
 * QPlainTextEdit found by cast; when neither backs it, each member does nothing or returns zero or
 * false. For single-line edits, case, digits-only and the text limit are kept as widget properties
 * and enforced together by one EditValidator. Each setter therefore reads the other two rules back
 * from the properties and reinstalls the validator through SetLineEditRules. Multi-line edits only
 * record case and limit as properties.
 */
#include "platform/ui/EditBox.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/TextLimit.h"
#include "platform/ui/WindowImpl.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>

namespace ui {

namespace {

QLineEdit* Line(const Window& w) { return qobject_cast<QLineEdit*>(w.GetWidget()); }
QPlainTextEdit* Multi(const Window& w) { return qobject_cast<QPlainTextEdit*>(w.GetWidget()); }

// Upper or lower case as typed (ES_UPPERCASE, ES_LOWERCASE), digits only with ES_NUMBER, and
// the text limit, which holds what the user puts in but never what the program set.
class EditValidator : public QValidator {
public:
    // last_ starts as the edit's current text, so the first change is compared with what the edit
    // held when the rules were set.
    EditValidator(QLineEdit* edit, int caseStyle, bool digits, int limit)
        : QValidator(edit), edit_(edit), case_(caseStyle), digits_(digits), limit_(limit),
          last_(edit->text())
    {
    }
    // Qt offers each proposed text here, and Invalid keeps the previous text. The steps run in
    // order: unstorable letters are taken out, then case is folded, digits are checked and the
    // limit is cut, and last_ moves only on acceptance.
    State validate(QString& input, int& pos) const override
    {
        // The program's text holds Windows-1252 only: a letter outside it is never taken.
        const bool onlyRefused = AddsOnlyUnstorable(last_, input);
        if (const char32_t refused = TakeOutUnstorable(input, &pos)) {
            TellUnstorable(refused);
            // When the change brought nothing but refused letters, or nothing remains after
            // removing them, the whole change is refused; otherwise the rest goes on without them.
            if (onlyRefused || input == last_) return Invalid;
        }
        if (case_ == 1) input = input.toUpper();
        else if (case_ == 2) input = input.toLower();
        // A single non-digit anywhere refuses the whole change, pasted text included.
        if (digits_) {
            for (QChar c : input)
                if (!c.isDigit()) return Invalid;
        }
        // setText clears the undo history first: a change that can be undone is the user's.
        if (edit_->isUndoAvailable()) {
            if (const auto cut = ExcessOverLimit(last_, input, limit_)) {
                input.remove(cut->position, cut->count);
                // The caret is pulled back by the cut. For example, a cut at 5 of 3 characters
                // moves pos 9 to 6 and pos 7 to 5.
                if (pos > cut->position) pos = std::max(cut->position, pos - cut->count);
                if (input == last_) return Invalid;
            }
        }
        last_ = input;
        return Acceptable;
    }

private:
    QLineEdit* edit_;
    int case_;
    bool digits_;
    int limit_;
    // It is mutable because validate is const.
    mutable QString last_;  // the text as last accepted
};

}  // namespace

void SetLineEditRules(QLineEdit* edit, int caseStyle, bool digitsOnly, int limit)
{
    edit->setProperty("ui.case", caseStyle);
    edit->setProperty("ui.number", digitsOnly);
    edit->setProperty("ui.limit", limit);
    const QValidator* old = edit->validator();
    edit->setValidator(new EditValidator(edit, caseStyle, digitsOnly, limit));
    // dynamic_cast gives null for a validator of another class, which is then left in place;
    // deleting null does nothing.
    delete dynamic_cast<const EditValidator*>(old);
}

void EditBox::SetCaseStyle(uint32_t style)
{
    // With both bits set, upper case wins; 1 and 2 are the codes EditValidator reads.
    const int caseStyle = (style & ES_UPPERCASE) ? 1 : (style & ES_LOWERCASE) ? 2 : 0;
    if (auto* e = Line(*this))
        SetLineEditRules(e, caseStyle, e->property("ui.number").toBool(),
                         e->property("ui.limit").toInt());
    else if (auto* m = Multi(*this)) m->setProperty("ui.case", caseStyle);
}

uint32_t EditBox::GetCaseStyle() const
{
    QWidget* w = GetWidget();
    const int caseStyle = w ? w->property("ui.case").toInt() : 0;
    if (caseStyle == 1) return ES_UPPERCASE;
    return caseStyle == 2 ? ES_LOWERCASE : 0u;
}

void EditBox::SetLimitText(int chars)
{
    if (auto* e = Line(*this))
        SetLineEditRules(e, e->property("ui.case").toInt(), e->property("ui.number").toBool(),
                         std::max(chars, 0));
    else if (auto* m = Multi(*this)) m->setProperty("ui.limit", std::max(chars, 0));
}

int EditBox::GetLimitText() const
{
    if (auto* e = Line(*this)) {
        const int limit = e->property("ui.limit").toInt();
        // With no limit of its own stored, the line edit's maxLength is reported.
        return limit > 0 ? limit : e->maxLength();
    }
    if (auto* m = Multi(*this)) return m->property("ui.limit").toInt();
    return 0;
}

void EditBox::SetReadOnly(bool readOnly)
{
    if (auto* e = Line(*this)) e->setReadOnly(readOnly);
    else if (auto* m = Multi(*this)) m->setReadOnly(readOnly);
}

bool EditBox::IsReadOnly() const
{
    if (auto* e = Line(*this)) return e->isReadOnly();
    if (auto* m = Multi(*this)) return m->isReadOnly();
    return false;
}

void EditBox::SetPasswordMode(bool password)
{
    if (auto* e = Line(*this)) e->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

bool EditBox::IsPasswordMode() const
{
    auto* e = Line(*this);
    return e && e->echoMode() == QLineEdit::Password;
}

void EditBox::SetSel(int start, int end)
{
    if (auto* e = Line(*this)) {
        const int len = static_cast<int>(e->text().size());
        // An out-of-range end means the text's end, so SetSel(0, -1) selects all; a negative start
        // only clears the selection.
        if (end < 0 || end > len) end = len;
        if (start < 0) {
            e->deselect();
            return;
        }
        e->setSelection(start, end - start);
    } else if (auto* m = Multi(*this)) {
        QTextCursor c = m->textCursor();
        const int len = static_cast<int>(m->toPlainText().size());
        if (end < 0 || end > len) end = len;
        // Unlike the single-line branch, a negative start here is clamped to 0 and selects from
        // the beginning.
        c.setPosition(std::min(std::max(start, 0), len));
        c.setPosition(end, QTextCursor::KeepAnchor);
        m->setTextCursor(c);
    }
}

void EditBox::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* e = Line(*this)) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            // With no selection, both ends report the caret position.
            start = end = e->cursorPosition();
        }
    } else if (auto* m = Multi(*this)) {
        start = m->textCursor().selectionStart();
        end = m->textCursor().selectionEnd();
    }
}

void EditBox::ReplaceSel(const std::string& text)
{
    if (auto* e = Line(*this)) e->insert(ToQ(text));
    else if (auto* m = Multi(*this)) {
        QString t = ToQ(text);
        // CRLF pairs become single newlines, so one line break is not inserted as two.
        m->insertPlainText(t.replace("\r\n", "\n"));
    }
}

int EditBox::GetLineCount() const
{
    // Each text block is one line.
    if (auto* m = Multi(*this)) return m->document()->blockCount();
    return Line(*this) ? 1 : 0;
}

bool EditBox::IsMultiLine() const { return Multi(*this) != nullptr; }

}  // namespace ui
