/*
 * Keeps two lists in the same order: one Pane record (id, set width, text) and one QLabel for each
 * pane. It places the labels side by side across the bar's widget. SetIndicators rebuilds both
 * lists and then lays them out, and SetPaneText, SetPaneWidth and resizing all lead back to
 * Layout. Every lookup by id goes through CommandToIndex, a linear search, so ids must be unique,
 * which SetIndicators checks. Pane 0 fills what the other panes leave, and each other shown pane
 * is at least as wide as its text.
 */
#include "platform/ui/StatusBar.h"

#include "platform/ui/DCQt.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <set>

namespace ui {

namespace {
constexpr int kBarHeight = 22;
}

struct StatusBar::Labels {
    std::vector<QPointer<QLabel>> labels;
};

StatusBar::StatusBar() : labels_(std::make_unique<Labels>()) {}
StatusBar::~StatusBar() = default;

bool StatusBar::Create(Window* parent, const std::vector<int>& paneIds, int id)
{
    if (!Window::Create(parent, {0, 0, 100, kBarHeight}, id))
        return false;
    return SetIndicators(paneIds);
}

bool StatusBar::SetIndicators(const std::vector<int>& paneIds)
{
    // Copying the ids into a set drops repeats, so a smaller set means some id is used twice. For
    // example, {0, 5, 5} gives a set of 2 against 3 ids, and the bar keeps its old panes.
    if (std::set<int>(paneIds.begin(), paneIds.end()).size() != paneIds.size())
        return false;
    for (QLabel* label : labels_->labels)
        delete label;  // null once the window is gone
    labels_->labels.clear();
    // New panes start with width 80 and no text, so the old texts and widths are lost.
    panes_.clear();
    for (int paneId : paneIds) {
        Pane pane;
        pane.id = paneId;
        // Before the bar's widget exists, the label slot stays null so that labels stay in step
        // with panes; every later use checks for null.
        QLabel* label = nullptr;
        if (QWidget* widget = GetWidget()) {
            label = new QLabel(widget);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->show();
        }
        labels_->labels.push_back(label);
        panes_.push_back(pane);
    }
    Layout();
    return true;
}

int StatusBar::CommandToIndex(int paneId) const
{
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == paneId)
            return static_cast<int>(i);
    return -1;
}

bool StatusBar::SetPaneText(int paneId, const std::string& text)
{
    const int index = CommandToIndex(paneId);
    if (index < 0)
        return false;
    Pane& pane = panes_[index];
    pane.text = text;
    if (QLabel* label = labels_->labels[index]) {
        label->setText(TextToQString(text));
        // Pane 0 follows the others and a pane of width 0 stays hidden, so only a shown fixed pane
        // needs a new layout. That happens when its text-driven width no longer matches its label,
        // for example a pane set to 80 whose text now needs 120.
        if (index > 0 && pane.width > 0 && ShownWidth(index) != label->width())
            Layout();
    }
    return true;
}

std::string StatusBar::GetPaneText(int paneId) const
{
    const int index = CommandToIndex(paneId);
    return index < 0 ? std::string() : panes_[index].text;
}

bool StatusBar::SetPaneWidth(int paneId, int width)
{
    const int index = CommandToIndex(paneId);
    if (index < 0)
        return false;
    // Negative widths become 0, which hides the pane in Layout.
    panes_[index].width = std::max(0, width);
    Layout();
    return true;
}

int StatusBar::GetPaneWidth(int paneId) const
{
    const int index = CommandToIndex(paneId);
    return index < 0 ? -1 : panes_[index].width;
}

int StatusBar::GetHeight() const { return kBarHeight; }

void StatusBar::OnSize(int, int) { Layout(); }

int StatusBar::ShownWidth(std::size_t index) const
{
    const Pane& pane = panes_[index];
    QLabel* label = labels_->labels[index];
    // A hidden pane, or one without a label, reports its set width unchanged.
    if (pane.width <= 0 || !label)
        return pane.width;
    // A shown pane is never narrower than its text in the desk's font.
    const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 8;
    return std::max(pane.width, label->fontMetrics().horizontalAdvance(label->text()) + margins);
}

void StatusBar::Layout()
{
    QWidget* widget = GetWidget();
    if (!widget || panes_.empty())
        return;
    const int total = widget->width();
    int fixed = 0;
    // Starting at 1 skips the message pane, so fixed is what the other panes take.
    for (std::size_t i = 1; i < panes_.size(); ++i)
        fixed += ShownWidth(i);
    // The message pane takes what the others leave; its own width is its minimum.
    int x = 0;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        // For example, a 500-pixel bar whose other panes show 80 and 110 gives pane 0 310. On a
        // 150-pixel bar pane 0 keeps its own width of 80, and the row runs past the right edge.
        int w = i == 0 ? std::max(panes_[0].width, total - fixed) : ShownWidth(i);
        if (QLabel* label = labels_->labels[i]) {
            label->setGeometry(x, 0, w, kBarHeight);
            // A width of 0 hides the label instead of leaving an empty sunken frame.
            label->setVisible(w > 0);
        }
        x += w;
    }
}

} // namespace ui
