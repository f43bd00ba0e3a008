/*
 * Keeps Win32-style scroll bar state for a view in Bars and mirrors it on two QScrollBar children
 * that CreateView makes and PlaceBars lays along the right and bottom edges. The stored values are
 * what counts: setters work before creation and touch a widget only when one exists. A user's
 * action on a bar reaches OnVScroll or OnHScroll as an SB_ code, after which the bar is put back
 * at the stored position.
 */
#include "platform/ui/View.h"

#include "platform/ui/DC.h"
#include "platform/ui/FrameWindow.h"

#include <QObject>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace ui {

namespace {

// A drag of the thumb arrives as SB_THUMBTRACK; any action not listed, such as no action, as
// SB_ENDSCROLL.
int CodeOfAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

// The colour of a window's face (the corner between two scroll bars).
constexpr COLORREF kFaceColour = 0x00F0F0F0;

} // namespace

struct View::Bars {
    struct Bar {
        QScrollBar* widget = nullptr;
        bool visible = false;
        int min = 0;
        int max = 0;
        int pos = 0;
        int page = 0;
    };
    // Indexed directly by ScrollBarId, so SB_HORZ stays 0 and SB_VERT 1.
    Bar bar[2];  // SB_HORZ, SB_VERT
    // In wheel delta units, 120 to a notch.
    int wheelRest = 0;  // part of a notch not yet scrolled (fine-grained wheels)
};

View::View() : bars_(std::make_unique<Bars>()) {}
View::~View() = default;

bool View::CreateView(FrameWindow* frame, int id)
{
    frame_ = frame;
    // With no frame the view starts at 100 by 100; it is then hidden, since Create shows any child
    // that has a parent widget.
    if (!Create(frame, frame ? frame->GetViewRect() : DCRect{0, 0, 100, 100}, id))
        return false;
    ShowWindow(false);
    for (int b = 0; b < 2; ++b) {
        auto* bar = new QScrollBar(b == SB_VERT ? Qt::Vertical : Qt::Horizontal, GetWidget());
        bar->hide();
        bars_->bar[b].widget = bar;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, b, bar](int action) {
            const int code = CodeOfAction(action);
            const int pos = bar->sliderPosition();
            if (b == SB_VERT)
                OnVScroll(code, pos);
            else
                OnHScroll(code, pos);
            // The view decides where the bar stands, as with Win32 scroll bars.
            bar->setSliderPosition(bars_->bar[b].pos);
        });
    }
    PlaceBars();
    return true;
}

void View::OnDraw(DC&) {}
void View::OnUpdate() { Invalidate(); }
void View::OnActivateView(bool) {}

void View::OnPaint(DC& dc)
{
    BeginViewPaint(dc);
    OnDraw(dc);
    EndViewPaint(dc);
}

void View::BeginViewPaint(DC& dc)
{
    const bool vert = bars_->bar[SB_VERT].visible, horz = bars_->bar[SB_HORZ].visible;
    if (!vert && !horz) return;
    const DCRect client = GetClientRect();
    const DCRect inner = GetViewClientRect();
    // The corner lies right of the horizontal bar and below the vertical one, where PlaceBars puts
    // neither.
    if (vert && horz) dc.FillSolidRect({inner.right, inner.bottom, client.right, client.bottom}, kFaceColour);
    dc.SetClipRect(inner);
}

void View::EndViewPaint(DC& dc)
{
    if (bars_->bar[SB_VERT].visible || bars_->bar[SB_HORZ].visible) dc.ClearClip();
}

void View::OnSize(int, int) { PlaceBars(); }

bool View::OnMouseWheel(int delta)
{
    // With the vertical bar hidden the wheel is not taken and goes on to the next handler.
    if (!bars_->bar[SB_VERT].visible) return false;
    constexpr int kNotch = 120, kLinesPerNotch = 3;
    bars_->wheelRest += delta;
    // Truncates toward zero and keeps the rest: a wheel sending 30 per event scrolls nothing at
    // first, then one line at 60, leaving 20; one notch of 120 gives three SB_LINEUP.
    const int lines = bars_->wheelRest * kLinesPerNotch / kNotch;
    bars_->wheelRest -= lines * kNotch / kLinesPerNotch;
    for (int i = 0; i < std::abs(lines); ++i) OnVScroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return true;
}

void View::OnVScroll(int, int) {}
void View::OnHScroll(int, int) {}

void View::ShowScrollBar(ScrollBarId bar, bool show)
{
    if (bars_->bar[bar].visible == show)
        return;
    bars_->bar[bar].visible = show;
    PlaceBars();
}

bool View::IsScrollBarVisible(ScrollBarId bar) const { return bars_->bar[bar].visible; }

void View::SetScrollRange(ScrollBarId bar, int minPos, int maxPos)
{
    Bars::Bar& b = bars_->bar[bar];
    b.min = minPos;
    // A maximum below the minimum collapses to it (0, -5 gives 0..0), and the position is pulled
    // into the new range.
    b.max = std::max(minPos, maxPos);
    b.pos = std::clamp(b.pos, b.min, b.max);
    if (b.widget) {
        b.widget->setRange(b.min, b.max);
        b.widget->setSliderPosition(b.pos);
    }
}

void View::GetScrollRange(ScrollBarId bar, int& minPos, int& maxPos) const
{
    minPos = bars_->bar[bar].min;
    maxPos = bars_->bar[bar].max;
}

int View::SetScrollPos(ScrollBarId bar, int pos)
{
    Bars::Bar& b = bars_->bar[bar];
    const int old = b.pos;
    // Returns the position before the call; with range 0..10 a request of 15 stores 10.
    b.pos = std::clamp(pos, b.min, b.max);
    if (b.widget)
        b.widget->setSliderPosition(b.pos);
    return old;
}

int View::GetScrollPos(ScrollBarId bar) const { return bars_->bar[bar].pos; }

void View::SetScrollPage(ScrollBarId bar, int page)
{
    Bars::Bar& b = bars_->bar[bar];
    // A page of 0 is stored but leaves the widget's page step as it was.
    b.page = std::max(0, page);
    if (b.widget && b.page > 0)
        b.widget->setPageStep(b.page);
}

DCRect View::GetViewClientRect() const
{
    DCRect r = GetClientRect();
    if (bars_->bar[SB_VERT].visible && bars_->bar[SB_VERT].widget)
        r.right -= bars_->bar[SB_VERT].widget->sizeHint().width();
    if (bars_->bar[SB_HORZ].visible && bars_->bar[SB_HORZ].widget)
        r.bottom -= bars_->bar[SB_HORZ].widget->sizeHint().height();
    // Keeps the rect from inverting when the window is smaller than its bars.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

void View::PlaceBars()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    const DCRect inner = GetViewClientRect();
    QScrollBar* v = bars_->bar[SB_VERT].widget;
    QScrollBar* h = bars_->bar[SB_HORZ].widget;
    if (v) {
        // Each bar stops where the other begins, leaving the corner free; geometry is set even
        // while hidden so a bar is in place when shown.
        v->setGeometry(inner.right, 0, v->sizeHint().width(), inner.bottom);
        v->setVisible(bars_->bar[SB_VERT].visible);
    }
    if (h) {
        h->setGeometry(0, inner.bottom, inner.right, h->sizeHint().height());
        h->setVisible(bars_->bar[SB_HORZ].visible);
    }
}

} // namespace ui
