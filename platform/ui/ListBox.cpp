/*
 * Implements ListBox over the QListWidget that the window holds. Each call fetches it anew and
 * returns LB_ERR, 0 or an empty value when there is none. Sorting follows the list's "ui.sort"
 * property, and the horizontal extent is kept in a "ui.hextent" property. Tab stops are drawn by a
 * delegate that replaces the list's own. Item data lives under Qt::UserRole. Each change made from
 * code runs while a ProgramChange guard is held.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ItemSearch.h"
#include "platform/ui/WindowImpl.h"
#include "platform/host/Text.h"

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// qobject_cast gives null when the widget is missing or is not a list; that is why every method
// tests the result.
QListWidget* List(const Window& w) { return qobject_cast<QListWidget*>(w.GetWidget()); }

// A sorted list keeps the order of names of every list of the program: by the letters.
bool LessNoCase(const QString& a, const QString& b)
{
    // Negative means a sorts before b.
    return host::CompareLetterWeights(FromQ(a), FromQ(b)) < 0;
}

// Draws a line's tab-separated columns at the list's tab stops (dialog units).
class TabStopDelegate : public QStyledItemDelegate {
public:
    // Stops are kept in dialog units and converted to pixels with DluToPixelsX only at paint time.
    TabStopDelegate(std::vector<int> stops, QObject* parent)
        : QStyledItemDelegate(parent), stops_(std::move(stops)) {}

    // Qt paints the background, selection and focus with the text removed; then each tab-separated
    // part is drawn here, in the pen colour that matches the selection state.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyledItemDelegate::paint(painter, opt, index);
        painter->save();
        painter->setPen(opt.state & QStyle::State_Selected
                            ? opt.palette.color(QPalette::HighlightedText)
                            : opt.palette.color(QPalette::Text));
        const QStringList parts = text.split('\t');
        int x = opt.rect.left() + 2;
        for (int i = 0; i < parts.size(); ++i) {
            // Each column after the first starts at the first stop beyond the pixels already used,
            // counted from the 2-pixel inset. With stops of 60 and 120 pixels and a first part 70
            // pixels wide, the second part starts at 120.
            if (i > 0) x = opt.rect.left() + 2 + StopPixels(i - 1, x - opt.rect.left() - 2);
            painter->drawText(QRect(x, opt.rect.top(), opt.rect.right() - x, opt.rect.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, parts[i]);
            x += opt.fontMetrics.horizontalAdvance(parts[i]);
        }
        painter->restore();
    }

private:
    // The first stop beyond `used` pixels; past the last given stop, every 32 units (or the
    // distance of the single stop given).
    int StopPixels(int, int used) const
    {
        int last = 0;
        for (int s : stops_) {
            last = DluToPixelsX(s);
            if (last > used) return last;
        }
        // With a single stop, the stops repeat at its distance from 0: a 50-pixel stop with 120
        // pixels used gives 0, 50, 100, 150, so 150. With several stops, they continue every 32
        // units past the last one. With none, last stays 0 and they run every 32 units. max(1,
        // ...) keeps the step positive, so the loop ends.
        const int step = DluToPixelsX(stops_.size() == 1 ? std::max(1, stops_[0]) : 32);
        int x = stops_.size() == 1 ? 0 : last;
        while (x <= used) x += step;
        return x;
    }

    std::vector<int> stops_;
};

}  // namespace

int ListBox::AddString(const std::string& text)
{
    QListWidget* l = List(*this);
    if (!l) return LB_ERR;
    const QString q = ToQ(text);
    int at = l->count();
    // A sorted list scans from the top and stops at the first item the new text sorts before;
    // equal texts therefore go after the ones already there, and the returned index is where it
    // landed.
    if (l->property("ui.sort").toBool()) {
        at = 0;
        while (at < l->count() && !LessNoCase(q, l->item(at)->text())) ++at;
    }
    ProgramChange change(*this);
    l->insertItem(at, q);
    return at;
}

int ListBox::InsertString(int index, const std::string& text)
{
    QListWidget* l = List(*this);
    // index equal to the count is allowed and appends, as does any negative index.
    if (!l || index > l->count()) return LB_ERR;
    if (index < 0) index = l->count();
    ProgramChange change(*this);
    l->insertItem(index, ToQ(text));
    return index;
}

int ListBox::DeleteString(int index)
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    ProgramChange change(*this);
    // takeItem hands the item over, and delete frees it; the count left is returned.
    delete l->takeItem(index);
    return l->count();
}

void ListBox::ResetContent()
{
    if (QListWidget* l = List(*this)) {
        ProgramChange change(*this);
        l->clear();
    }
}

int ListBox::GetCount() const
{
    QListWidget* l = List(*this);
    return l ? l->count() : 0;
}

std::string ListBox::GetText(int index) const
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return {};
    return FromQ(l->item(index)->text());
}

int ListBox::SetItemData(int index, intptr_t data)
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    // Kept as a qlonglong; a line whose data was never set reads back as 0, because an empty
    // QVariant converts to 0.
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return 0;
}

intptr_t ListBox::GetItemData(int index) const
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    return static_cast<intptr_t>(l->item(index)->data(Qt::UserRole).toLongLong());
}

int ListBox::FindString(int start, const std::string& text) const
{
    QListWidget* l = List(*this);
    if (!l) return LB_ERR;
    // false asks for a prefix match; FindStringExact passes true for a whole-text match.
    return FindItemText(l->count(), start, ToQ(text), false, [l](int i) { return l->item(i)->text(); });
}

int ListBox::FindStringExact(int start, const std::string& text) const
{
    QListWidget* l = List(*this);
    if (!l) return LB_ERR;
    return FindItemText(l->count(), start, ToQ(text), true, [l](int i) { return l->item(i)->text(); });
}

int ListBox::SelectString(int start, const std::string& text)
{
    const int i = FindString(start, text);
    if (i != LB_ERR) SetCurSel(i);
    return i;
}

int ListBox::GetCurSel() const
{
    QListWidget* l = List(*this);
    if (!l) return LB_ERR;
    // In a multiple-selection list the current (caret) row stands for the selection.
    if (IsMultipleSelection()) return l->currentRow();
    const QList<QListWidgetItem*> sel = l->selectedItems();
    // A single-selection list gives the selected row, or LB_ERR when nothing is selected.
    return sel.isEmpty() ? LB_ERR : l->row(sel.front());
}

int ListBox::SetCurSel(int index)
{
    QListWidget* l = List(*this);
    if (!l || index >= l->count()) return LB_ERR;
    ProgramChange change(*this);
    // A negative index clears both the selection and the current row, and still returns LB_ERR.
    if (index < 0) {
        l->clearSelection();
        l->setCurrentRow(-1, QItemSelectionModel::Clear);
        return LB_ERR;
    }
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    l->scrollToItem(l->item(index));
    return index;
}

int ListBox::GetSel(int index) const
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    return l->item(index)->isSelected() ? 1 : 0;
}

int ListBox::SetSel(int index, bool select)
{
    QListWidget* l = List(*this);
    if (!l || index >= l->count()) return LB_ERR;
    ProgramChange change(*this);
    if (index < 0) {
        // Index -1 selects or deselects every line.
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(select);
    } else {
        l->item(index)->setSelected(select);
    }
    return 0;
}

int ListBox::GetSelCount() const
{
    QListWidget* l = List(*this);
    // LB_ERR only when there is no list widget; otherwise the count, possibly 0.
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

std::vector<int> ListBox::GetSelItems() const
{
    std::vector<int> rows;
    QListWidget* l = List(*this);
    if (!l) return rows;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

int ListBox::GetCaretIndex() const
{
    QListWidget* l = List(*this);
    return l ? l->currentRow() : LB_ERR;
}

int ListBox::SetCaretIndex(int index)
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    ProgramChange change(*this);
    // NoUpdate moves the caret without touching the selection.
    l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    return 0;
}

int ListBox::GetTopIndex() const
{
    QListWidget* l = List(*this);
    if (!l || l->count() == 0) return 0;
    // The item under viewport point (1,1) is the first visible line; the scroll bar value is used
    // only when no item lies there.
    const QModelIndex top = l->indexAt(QPoint(1, 1));
    if (top.isValid()) return top.row();
    return l->verticalScrollBar() ? l->verticalScrollBar()->value() : 0;
}

int ListBox::SetTopIndex(int index)
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

int ListBox::ItemFromPoint(int x, int y) const
{
    QListWidget* l = List(*this);
    if (!l) return LB_ERR;
    const QRect client = l->viewport()->rect();
    // Points outside the viewport are refused before the hit test; a point below the last line
    // gives an invalid index and also LB_ERR.
    if (!client.contains(x, y)) return LB_ERR;
    const QModelIndex index = l->indexAt(QPoint(x, y));
    return index.isValid() ? index.row() : LB_ERR;
}

DCRect ListBox::GetItemRect(int index) const
{
    QListWidget* l = List(*this);
    if (!l || index < 0 || index >= l->count()) return {};
    const QRect r = l->visualItemRect(l->item(index));
    // Converts Qt's position and size into edges: QRect(0, 18, 100, 18) becomes {0, 18, 100, 36}.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void ListBox::SetTabStops(const std::vector<int>& stops)
{
    QListWidget* l = List(*this);
    if (!l) return;
    // The previous delegate is dropped and the new one is parented to the list; later calls
    // replace it in turn.
    delete l->itemDelegate();
    l->setItemDelegate(new TabStopDelegate(stops, l));
}

void ListBox::SetHorizontalExtent(int pixels)
{
    QListWidget* l = List(*this);
    if (!l) return;
    // The extent is only stored and used to choose the scroll-bar policy; it does not resize any
    // content.
    l->setProperty("ui.hextent", pixels);
    // The choice uses the viewport width at the time of the call; a later resize does not revisit
    // it.
    l->setHorizontalScrollBarPolicy(pixels > l->viewport()->width() ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAsNeeded);
}

int ListBox::GetHorizontalExtent() const
{
    QListWidget* l = List(*this);
    return l ? l->property("ui.hextent").toInt() : 0;
}

bool ListBox::IsMultipleSelection() const
{
    QListWidget* l = List(*this);
    // Any mode other than SingleSelection counts as multiple.
    return l && l->selectionMode() != QAbstractItemView::SingleSelection;
}

}  // namespace ui
