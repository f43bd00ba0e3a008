/*
 * Gives a QComboBox the item, selection and drop-down calls of a Win32 combo box, with positions
 * as indexes and CB_ERR for failure. Each method fetches the QComboBox from the window and returns
 * CB_ERR, 0 or empty when there is none or the index is out of range. Changes the program makes
 * are wrapped in a ProgramChange held for the duration of the change. Two widget properties carry
 * shared state: "ui.sort" makes AddString keep the lines in letter order, and "ui.top" keeps the
 * wanted top line until the list is open to show it.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/ItemSearch.h"
#include "platform/ui/WindowImpl.h"
#include "platform/host/Text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace ui {

namespace {

QComboBox* Combo(const Window& w) { return qobject_cast<QComboBox*>(w.GetWidget()); }

// Scrolls an open list so that the kept top line stands at its top.
void ApplyTopIndex(QComboBox& c)
{
    // An unset property reads as 0.
    const int top = c.property("ui.top").toInt();
    if (!c.view()->isVisible() || top < 0 || top >= c.count()) return;
    c.view()->scrollTo(c.model()->index(top, c.modelColumn()), QAbstractItemView::PositionAtTop);
}

}  // namespace

int ComboBox::InsertString(int index, const std::string& text)
{
    QComboBox* c = Combo(*this);
    // An index equal to the count appends. A negative index also appends: with 3 lines, -1 becomes
    // 3.
    if (!c || index > c->count()) return CB_ERR;
    if (index < 0) index = c->count();
    ProgramChange change(*this);
    const int current = c->currentIndex();
    // Saved before inserting so that the typed text can be put back.
    const QString editText = c->isEditable() ? c->currentText() : QString();
    c->insertItem(index, ToQ(text));
    // Win32 selects nothing when lines are added; Qt would select the first and show its text.
    if (current < 0 && c->currentIndex() >= 0) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(editText);
    }
    return index;
}

int ComboBox::AddString(const std::string& text)
{
    QComboBox* c = Combo(*this);
    if (!c) return CB_ERR;
    int at = c->count();
    if (c->property("ui.sort").toBool()) {
        // After the last line that does not sort after it (the lines are kept in order).
        int low = 0;
        int high = c->count();
        while (low < high) {
            const int mid = low + (high - low) / 2;
            // Finds the first line that sorts after the new text, which assumes the lines are
            // already in order. Lines of equal weight stay ahead, so with "Able", "Baker", "Cole",
            // adding "baker" lands at index 2.
            if (host::CompareLetterWeights(text, FromQ(c->itemText(mid))) >= 0)
                low = mid + 1;
            else
                high = mid;
        }
        at = low;
    }
    return InsertString(at, text);
}

int ComboBox::DeleteString(int index)
{
    QComboBox* c = Combo(*this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    ProgramChange change(*this);
    const int current = c->currentIndex();
    c->removeItem(index);
    // Clears the selection only when the removed line was the selected one. The return value is
    // the number of lines left.
    if (current == index && !c->isEditable()) c->setCurrentIndex(-1);
    return c->count();
}

void ComboBox::ResetContent()
{
    if (QComboBox* c = Combo(*this)) {
        ProgramChange change(*this);
        c->clear();
        // Also empties the typed text, which clear() alone may leave.
        if (c->isEditable()) c->setEditText(QString());
    }
}

int ComboBox::GetCount() const
{
    QComboBox* c = Combo(*this);
    return c ? c->count() : 0;
}

std::string ComboBox::GetLBText(int index) const
{
    QComboBox* c = Combo(*this);
    if (!c || index < 0 || index >= c->count()) return {};
    return FromQ(c->itemText(index));
}

int ComboBox::SetItemData(int index, intptr_t data)
{
    QComboBox* c = Combo(*this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    c->setItemData(index, QVariant::fromValue<qlonglong>(data));
    return 0;
}

intptr_t ComboBox::GetItemData(int index) const
{
    QComboBox* c = Combo(*this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    return static_cast<intptr_t>(c->itemData(index).toLongLong());
}

int ComboBox::FindString(int start, const std::string& text) const
{
    QComboBox* c = Combo(*this);
    if (!c) return CB_ERR;
    // Searches the current lines from start. The fourth argument is false here and true in
    // FindStringExact.
    return FindItemText(c->count(), start, ToQ(text), false, [c](int i) { return c->itemText(i); });
}

int ComboBox::FindStringExact(int start, const std::string& text) const
{
    QComboBox* c = Combo(*this);
    if (!c) return CB_ERR;
    return FindItemText(c->count(), start, ToQ(text), true, [c](int i) { return c->itemText(i); });
}

int ComboBox::SelectString(int start, const std::string& text)
{
    const int i = FindString(start, text);
    // When nothing is found, the current selection is left alone.
    if (i != CB_ERR) SetCurSel(i);
    return i;
}

int ComboBox::GetCurSel() const
{
    QComboBox* c = Combo(*this);
    if (!c) return CB_ERR;
    // An editable combo whose text was typed over has no selection.
    if (c->isEditable() && c->currentIndex() >= 0 &&
        c->currentText() != c->itemText(c->currentIndex()))
        return CB_ERR;
    return c->currentIndex();
}

int ComboBox::SetCurSel(int index)
{
    QComboBox* c = Combo(*this);
    if (!c || index >= c->count()) return CB_ERR;
    ProgramChange change(*this);
    // A negative index removes the selection. That path still returns CB_ERR.
    c->setCurrentIndex(index < 0 ? -1 : index);
    if (index < 0 && c->isEditable()) c->setEditText(QString());
    return index < 0 ? CB_ERR : index;
}

void ComboBox::LimitText(int chars)
{
    QComboBox* c = Combo(*this);
    // A negative limit is passed on as 0.
    if (c && c->lineEdit()) SetLineEditRules(c->lineEdit(), 0, false, std::max(chars, 0));
}

bool ComboBox::IsEditable() const
{
    QComboBox* c = Combo(*this);
    return c && c->isEditable();
}

void ComboBox::ShowDropDown(bool show)
{
    QComboBox* c = Combo(*this);
    if (!c) return;
    if (show) {
        // Popped up only when hidden, so a list that is already open is not reopened. The kept top
        // line is applied either way.
        if (!c->view()->isVisible()) c->showPopup();
        ApplyTopIndex(*c);
    } else {
        c->hidePopup();
    }
}

bool ComboBox::GetDroppedState() const
{
    QComboBox* c = Combo(*this);
    return c && c->view()->isVisible();
}

int ComboBox::SetTopIndex(int index)
{
    QComboBox* c = Combo(*this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    // Kept so that a closed list can be scrolled to it when ShowDropDown opens it.
    c->setProperty("ui.top", index);
    ApplyTopIndex(*c);
    return 0;
}

int ComboBox::GetTopIndex() const
{
    QComboBox* c = Combo(*this);
    if (!c || c->count() == 0) return 0;
    if (c->view()->isVisible()) {
        // When the list is open, returns the row under the view's top-left corner.
        const QModelIndex top = c->view()->indexAt(QPoint(1, 1));
        if (top.isValid()) return top.row();
    }
    // When closed, returns the kept value clamped to the lines: with 5 lines, a kept 9 gives 4.
    return std::clamp(c->property("ui.top").toInt(), 0, c->count() - 1);
}

}  // namespace ui
