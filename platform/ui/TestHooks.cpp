/*
 * Drives the program's windows from tests in place of a user. It finds the Qt widget behind a
 * window or dialog control and sends it the events or calls a user's action would cause: typing,
 * clicks, drags, wheel turns, keys, menu choices, scroll bar moves and timers. It also checks a
 * window's layout, putting what does not fit into the one shared Hooks instance that ResetHooks
 * clears, and records a window's painting through a RecordingDC. EnsureApplication creates the
 * single Application on the offscreen platform when none exists yet. Most drivers return false
 * when the control, window or item is missing or cannot take the action.
 */
#include "platform/ui/TestHooks.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/RecordingDC.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/WindowImpl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

// Qt's own entry to the shortcut map for a key event that did not come from the window system.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace ui::test {

Hooks& GetHooks()
{
    // A function-local static, so the hooks exist from the first call on, whatever order other
    // statics are made in.
    static Hooks hooks;
    return hooks;
}

Hooks& ResetHooks()
{
    // Assigning a fresh Hooks clears the failures, the recorded faults and the flags in place, so
    // references taken earlier from GetHooks still reach the live object.
    GetHooks() = Hooks{};
    return GetHooks();
}

void AddFailure(const std::string& what) { GetHooks().failures.push_back(what); }

namespace {

// The space the text of a control needs, in its own font; empty for controls without text.
QSize TextNeed(QWidget* w, QString* text)
{
    int extra = 0;
    // Buttons need room beside their text: the style's indicator width plus its label spacing for
    // check and radio boxes, and 4 pixels for other buttons.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        *text = b->text();
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            extra = w->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                    w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        else
            extra = 4;
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        *text = l->text();
        // A wrapped label reports no width of its own, only the height its text takes at the
        // label's present content width, at least 1.
        if (l->wordWrap()) {
            return {0, std::max(1, l->heightForWidth(l->contentsRect().width()))};
        }
    } else {
        return {};
    }
    // Drops each '&' that is not followed by another. For example, "&Save" is measured as "Save"
    // and "A&&B" as "A&B".
    text->remove(QRegularExpression("&(?!&)"));
    if (text->isEmpty()) return {};
    const QFontMetrics fm(w->font());
    int width = 0;
    // Multi-line text is as wide as its widest line and one font height tall per line. For
    // example, lines of 40 and 60 pixels on a push button need 64 by two line heights.
    const QStringList lines = text->split('\n');
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    return {width + extra, fm.height() * static_cast<int>(lines.size())};
}

}  // namespace

std::vector<std::string> LayoutFaults(Window& window)
{
    std::vector<std::string> faults;
    QWidget* top = window.GetWidget();
    if (!top) return faults;
    // Checks the whole top-level window, even when given a control, after its layout has set every
    // geometry.
    top = top->window();
    if (QLayout* layout = top->layout()) layout->activate();
    const std::string name = "\"" + FromQ(top->windowTitle()) + "\" (" + std::to_string(top->width()) +
                             " x " + std::to_string(top->height()) + ")";
    // A window larger than 1024 x 768 is reported. Only a window that fits is then held to
    // TitleBarWidth, and only when it has a direct child named kTitleSpaceName.
    if (top->width() > 1024 || top->height() > 768)
        faults.push_back(name + " is " + std::to_string(top->width()) + " x " +
                         std::to_string(top->height()) + " pixels, more than a 1024 x 768 screen");
    else if (top->findChild<QWidget*>(kTitleSpaceName, Qt::FindDirectChildrenOnly) &&
             top->width() < TitleBarWidth(top))
        faults.push_back(name + " title needs " + std::to_string(TitleBarWidth(top)) + " pixels");
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Hidden controls and separate windows are skipped. So are controls inside a scroll area,
        // whose content may lie beyond its visible part.
        if (!w->isVisibleTo(top) || w->isWindow()) continue;
        bool scrolled = false;
        for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p)) scrolled = true;
        if (scrolled) continue;
        Window* control = WindowFromWidget(w);
        // Only a widget that is a Window's own widget is checked, which leaves out the inner parts
        // of composite controls and the window passed in.
        if (!control || control->GetWidget() != w || control == &window) continue;
        // The control's rectangle in the top window's coordinates, for the containment test.
        const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
        QString text;
        const std::string what = name + " control " + std::to_string(control->GetDlgCtrlID());
        const QSize need = TextNeed(w, &text);
        const std::string label = " \"" + FromQ(text) + "\"";
        if (!top->rect().contains(r))
            faults.push_back(what + label + " lies outside the window");
        if (need.isEmpty()) continue;
        if (need.width() > 0 && need.width() > w->contentsRect().width())
            faults.push_back(what + label + " needs " + std::to_string(need.width()) +
                             " pixels, has " + std::to_string(w->contentsRect().width()));
        // A wrapped label is held to its content rectangle's height; any other control is held to
        // its whole height.
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap()) {
            if (need.height() > w->contentsRect().height())
                faults.push_back(what + label + " needs " + std::to_string(need.height()) +
                                 " pixels of height, has " + std::to_string(w->contentsRect().height()));
        } else if (need.height() > w->height()) {
            faults.push_back(what + label + " needs " + std::to_string(need.height()) +
                             " pixels of height, has " + std::to_string(w->height()));
        }
    }
    return faults;
}

void CheckLayout(Window& window)
{
    // Does nothing unless a test turned checkLayouts on. Each fault is kept in layoutFaults and
    // also added as a failure.
    if (!GetHooks().checkLayouts) return;
    for (const std::string& fault : LayoutFaults(window)) {
        GetHooks().layoutFaults.push_back(fault);
        AddFailure(fault);
    }
}

bool ChooseSystemMenuItem(Window& window, uint32_t command)
{
    // Only an item the window lists with this id and a nonempty text is chosen.
    for (const auto& [id, text] : window.GetSystemMenuItems()) {
        if (id != command || text.empty()) continue;
        window.OnSysCommand(command);
        return true;
    }
    return false;
}

void EnsureApplication()
{
    if (Application::Instance()) return;
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // argc and argv are static because the application keeps referring to them for its whole life.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: windows of the test program may outlive any static.
    static Application* app = new Application(argc, argv);
    app->SetTitle("Dorvalquintex");
}

void DeleteDestroyedWindows()
{
    // Runs pending deferred deletions now, as an event loop would; skipped when no application
    // exists.
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// Makes a shown top-level window the active one, so that focus changes inside it send their
// focus events; the offscreen platform activates windows only when asked.
void ActivateWindow(QWidget* top)
{
    if (!top || !top->isVisible() || top->isActiveWindow()) return;
    top->activateWindow();
    // Handles the activation events at once, leaving user input events queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QWidget* ControlWidget(Dialog& dialog, int id)
{
    Window* w = dialog.GetDlgItem(id);
    return w ? w->GetWidget() : nullptr;
}

}  // namespace

bool SetText(Dialog& dialog, int id, const std::string& text)
{
    QWidget* w = ControlWidget(dialog, id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Selecting everything first makes the insert replace the whole text.
        edit->selectAll();
        edit->insert(ToQ(text));  // as typed: case styles and the limit apply
        return true;
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        QString t = ToQ(text);
        // "\r\n" pairs become single newlines, so "a\r\nb" is stored as the two lines "a" and "b".
        multi->setPlainText(t.replace("\r\n", "\n"));
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A drop-down list without an edit field takes no typed text; SelectItem picks its items.
        if (!combo->isEditable()) return false;
        combo->lineEdit()->selectAll();
        combo->lineEdit()->insert(ToQ(text));
        return true;
    }
    return false;
}

bool TypeUtf8(Dialog& dialog, int id, const std::string& utf8)
{
    QWidget* w = ControlWidget(dialog, id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)) return false;
    // Each code point becomes its own press and release carrying that character as text, so the
    // control handles it as typed. A letter outside the BMP still arrives as one event of two
    // UTF-16 units.
    for (char32_t c : QString::fromStdString(utf8).toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(w, &release);
    }
    return true;
}

bool Click(Dialog& dialog, int id)
{
    auto* b = qobject_cast<QAbstractButton*>(ControlWidget(dialog, id));
    // A disabled button fails, as it would for a user; click() emits the signals of a real press
    // and release.
    if (!b || !b->isEnabled()) return false;
    b->click();
    return true;
}

bool SelectItem(Dialog& dialog, int id, int index)
{
    QWidget* w = ControlWidget(dialog, id);
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        // For a list, -1 clears the selection, and any index past the last item fails.
        if (index < -1 || index >= list->count()) return false;
        if (index < 0) list->clearSelection();
        else list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (index < 0 || index >= combo->count()) return false;
        combo->setCurrentIndex(index);
        // setCurrentIndex alone emits only currentIndexChanged, and not even that when the index
        // is unchanged, so activated is emitted as a user's choice would emit it.
        emit combo->activated(index);
        return true;
    }
    return false;
}

bool ToggleItem(Dialog& dialog, int id, int index)
{
    auto* list = qobject_cast<QListWidget*>(ControlWidget(dialog, id));
    if (!list || index < 0 || index >= list->count()) return false;
    // Toggle flips the item's selection and leaves the rest as they are.
    list->setCurrentRow(index, QItemSelectionModel::Toggle);
    return true;
}

bool DoubleClickItem(Dialog& dialog, int id, int index)
{
    auto* list = qobject_cast<QListWidget*>(ControlWidget(dialog, id));
    if (!list || index < 0 || index >= list->count()) return false;
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    // The row is selected first, as the first click of a double click does, so the signal's
    // handlers see it as current.
    emit list->itemDoubleClicked(list->item(index));
    return true;
}

bool SpinStep(Dialog& dialog, int id, int delta)
{
    SpinButton* spin = dialog.Spin(id);
    if (!spin) return false;
    spin->Step(delta);
    return true;
}

bool Focus(Dialog& dialog, int id)
{
    Window* w = dialog.GetDlgItem(id);
    if (!w || !w->GetWidget()) return false;
    // The window is activated first so that the focus change sends its focus events on the
    // offscreen platform.
    ActivateWindow(w->GetWidget()->window());
    w->SetFocus();
    return true;
}

namespace {

// The widget and point that take a mouse event at a client point of the window.
QWidget* MouseTarget(Window& window, QPoint& p)
{
    QWidget* w = window.GetWidget();
    if (!w) return nullptr;
    // A scroll area's viewport takes its mouse events, and the point is passed on unchanged.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
    // Otherwise the innermost child under the point takes the event, with the point mapped into
    // it. For example, (50, 30) over a child placed at (40, 20) becomes (10, 10).
    if (QWidget* child = w->childAt(p)) {
        p = child->mapFrom(w, p);
        return child;
    }
    return w;
}

// Sends one mouse event; false when the target went away with an earlier one.
bool SendMouse(const QPointer<QWidget>& target, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = {})
{
    if (!target) return false;
    const QPointF local(p);
    if (type == QEvent::MouseButtonPress) {
        // As a real press does: the keyboard goes to the innermost control under the pointer
        // that takes the focus by a click, if any.
        for (QWidget* w = target.data(); w; w = w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
            // The search stops at the window, so the focus never moves into another window.
            if (w->isWindow()) break;
        }
    }
    // The global position is derived from the same point, so handlers that read either one see the
    // same place.
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, modifiers);
    QApplication::sendEvent(target.data(), &event);
    return true;
}

}  // namespace

bool ClickAt(Window& window, int x, int y, uintptr_t keys)
{
    QPoint p(x, y);
    // The QPointer turns null if a handler destroys the target, and SendMouse checks it before
    // each later event.
    QPointer<QWidget> target = MouseTarget(window, p);
    if (!target) return false;
    Qt::KeyboardModifiers modifiers;
    // MK_SHIFT and MK_CONTROL in keys become Qt modifiers on both the press and the release.
    if (keys & MK_SHIFT) modifiers |= Qt::ShiftModifier;
    if (keys & MK_CONTROL) modifiers |= Qt::ControlModifier;
    SendMouse(target, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    SendMouse(target, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    return true;
}

bool DragAt(Window& window, int x1, int y1, int x2, int y2)
{
    QPoint from(x1, y1);
    QPointer<QWidget> target = MouseTarget(window, from);
    if (!target) return false;
    // The end point moves by the same offset from the start point, so after the start was mapped
    // into the target both are in the target's coordinates.
    const QPoint to = from + QPoint(x2 - x1, y2 - y1);
    SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The move names no button of its own but holds the left one, as during a real drag.
    SendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool DoubleClickAt(Window& window, int x, int y)
{
    QPoint p(x, y);
    QPointer<QWidget> target = MouseTarget(window, p);
    if (!target) return false;
    SendMouse(target, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    // Press, release, double-click and release is the order Qt receives for a double click; each
    // step is left out once the target is gone.
    if (target) SendMouse(target, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    if (target) SendMouse(target, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    if (target) SendMouse(target, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool RightClickAt(Window& window, int x, int y)
{
    QPoint p(x, y);
    QPointer<QWidget> target = MouseTarget(window, p);
    if (!target) return false;
    SendMouse(target, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    SendMouse(target, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    return true;
}

RecordedPage RecordPaint(Window& window)
{
    QWidget* w = window.GetWidget();
    if (!w) return {};
    // A 96-dpi recorder the size of the widget, at least 1 x 1, is set as the window's paint
    // recorder for one synchronous paint event.
    RecordingDC dc(std::max(1, w->width()), std::max(1, w->height()), 96);
    SetPaintRecorder(&window, &dc);
    QPaintEvent paint(w->rect());
    QApplication::sendEvent(w, &paint);
    // The recorder is unset before dc goes out of scope.
    SetPaintRecorder(nullptr, nullptr);
    // When defaultCalled is set for the window after the paint, an empty page comes back instead
    // of the recording.
    if (WindowAccess::Get(window)->defaultCalled) return {};
    return dc.CurrentPage();
}

namespace {

void SendKey(Window& window, int vk, Qt::KeyboardModifiers mods)
{
    QWidget* top = window.GetWidget();
    if (!top) return;
    QWidget* target = top->focusWidget();
    // Keys go to the focus widget when it is the window or lies inside it; otherwise they go to
    // the window itself.
    if (!target || !(target == top || top->isAncestorOf(target))) target = top;
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    // Shift+Tab comes from the keyboard as its own key.
    const int key = vk == VK_TAB && (mods & Qt::ShiftModifier) ? int(Qt::Key_Backtab) : QtKeyOf(vk);
    QString text;
    // Text as a keyboard gives it: Return, Escape and Space their characters, Ctrl with a letter
    // its control character (Ctrl+A 1, Ctrl+Z 26), and a digit or letter its upper-case character.
    // Other keys carry no text.
    if (vk == VK_RETURN) text = "\r";
    else if (vk == VK_ESCAPE) text = QString(QChar(27));
    else if (vk == VK_SPACE) text = " ";
    else if (ctrl && vk >= 'A' && vk <= 'Z') text = QString(QChar(vk - 'A' + 1));
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) text = QString(QChar(vk));
    // The shortcut map first, as for a key from the keyboard.
    if (ctrl && qt_sendShortcutOverrideEvent(target, 0, key, mods, text)) return;
    // Without Ctrl, or when no shortcut took the key, the press and release go to the target.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

}  // namespace

void PressKey(Window& window, int vk) { SendKey(window, vk, Qt::NoModifier); }

void PressCtrlKey(Window& window, int vk) { SendKey(window, vk, Qt::ControlModifier); }

void PressAltKey(Window& window, int vk) { SendKey(window, vk, Qt::AltModifier); }

void PressShiftKey(Window& window, int vk) { SendKey(window, vk, Qt::ShiftModifier); }

void CloseBox(Window& window)
{
    // Closes the top-level window as its close box would, so the window's close handling can still
    // refuse.
    if (QWidget* w = window.GetWidget()) w->window()->close();
}

bool ChooseMenuItem(Window& frame, int id)
{
    QWidget* w = frame.GetWidget();
    if (!w) return false;
    for (QAction* action : w->findChildren<QAction*>()) {
        // Only a command item whose data holds this id matches; submenu entries, separators and
        // items without data are passed over.
        if (action->menu() || action->isSeparator() || !action->data().isValid() || action->data().toInt() != id)
            continue;
        // A disabled item fails, as a user could not choose it.
        if (!action->isEnabled()) return false;
        // The chain of menus down to the item: the outermost hangs on the bar.
        std::vector<QPointer<QMenu>> chain;
        for (QObject* o = action->parent(); o; o = o->parent()) {
            auto* menu = qobject_cast<QMenu*>(o);
            if (!menu) break;
            // Inserting at the front leaves the outermost menu first.
            chain.insert(chain.begin(), menu);
        }
        // Each menu pops up from the outermost in, so every level's aboutToShow handlers run
        // before the choice.
        for (QMenu* menu : chain) menu->popup(QPoint(0, 0));
        // As the menu does it: every open menu closes, then the item's command runs.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (*it) (*it)->hide();
        // The action could be deleted while the menus close, so the QPointer guards the trigger.
        QPointer<QAction> guard(action);
        if (guard) guard->trigger();
        return true;
    }
    return false;
}

bool WheelAt(Window& window, int x, int y, int notches)
{
    QPoint p(x, y);
    QPointer<QWidget> target = MouseTarget(window, p);
    if (!target) return false;
    const QPointF local(p);
    // One notch is 120 units of angle delta, the standard wheel step; positive notches turn the
    // wheel away from the user.
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target.data(), &event);
    return true;
}

namespace {

QScrollBar* ViewScrollBar(Window& window, bool vertical)
{
    QWidget* w = window.GetWidget();
    if (!w) return nullptr;
    // Looks only at the window's direct child scroll bars, not those of controls inside it, and
    // takes the first with the orientation.
    for (QScrollBar* bar : w->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if ((bar->orientation() == Qt::Vertical) == vertical) return bar;
    return nullptr;
}

}  // namespace

ScrollBarState GetScrollBarState(Window& window, bool vertical)
{
    ScrollBarState state;
    QScrollBar* bar = ViewScrollBar(window, vertical);
    if (!bar) return state;
    // isHidden reports whether the bar itself was hidden, whatever its parents' state.
    state.visible = !bar->isHidden();
    state.minimum = bar->minimum();
    state.maximum = bar->maximum();
    state.value = bar->value();
    const QRect r = bar->geometry();
    state.left = r.left();
    state.top = r.top();
    // right and bottom lie one past the last pixel. For example, a bar at x 380 and 16 wide gives
    // left 380 and right 396.
    state.right = r.left() + r.width();
    state.bottom = r.top() + r.height();
    return state;
}

bool DragScrollBox(Window& window, bool vertical, int value)
{
    QPointer<QScrollBar> bar = ViewScrollBar(window, vertical);
    if (!bar || bar->isHidden()) return false;
    // Pressing, moving and releasing the slider makes the bar emit the signals of a user's drag,
    // not only a value change; each step first checks that the bar still exists.
    bar->setSliderDown(true);
    if (bar) bar->setSliderPosition(value);
    if (bar) bar->setSliderDown(false);
    return true;
}

bool ClickScrollArrow(Window& window, bool vertical, bool forward)
{
    QPointer<QScrollBar> bar = ViewScrollBar(window, vertical);
    if (!bar || bar->isHidden()) return false;
    // Where the style draws the arrow, as the bar itself finds it.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    if (option.orientation == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    const QStyle::SubControl arrow = forward ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine;
    // An empty rectangle means the style draws no such arrow, and the click fails.
    const QRect area = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
    if (area.isEmpty()) return false;
    // A press and release at the arrow's center let the bar's own mouse handling step it by its
    // single step.
    const QPointF at(area.center());
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar.data(), &press);
    // A handler run by the press may delete the bar; the release is then left out.
    if (!bar) return true;
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar.data(), &release);
    return true;
}

bool FireTimer(Window& window, uint32_t id)
{
    // Only a timer the window has set can fire, and RunTimer runs it now instead of waiting for
    // its interval.
    if (!window.HasTimer(id)) return false;
    window.RunTimer(id);
    return true;
}

}  // namespace ui::test
