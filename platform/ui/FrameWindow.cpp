#include "platform/ui/FrameWindow.h"
#include "platform/ui/CommandPolicy.h"

#include "platform/ui/DCQt.h"
#include "platform/ui/Messages.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowImpl.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

namespace ui {

namespace {
const char* const kIdleMessage = "Ready";
}

// How often the entries on the bar itself follow their commands' state while the frame shows.
constexpr int kBarUpdateMs = 250;

// Sees the frame's screen window become the active window again.
class FrameActivationWatch : public QObject {
public:
    explicit FrameActivationWatch(std::function<void()> onActivate) : onActivate_(std::move(onActivate)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) onActivate_();
        return false;
    }

private:
    std::function<void()> onActivate_;
};

struct FrameWindow::Impl {
    // The receiver of every connection that calls the frame object: it goes with the object,
    // while the screen window, its bar and its menus may be deleted later (a command that closes
    // the frame runs from the menu's own signals).
    QObject alive;
    QPointer<QMenuBar> bar;
    QPointer<QTimer> barTimer;
    std::unique_ptr<FrameActivationWatch> activation;
    std::map<int, QAction*> actions;
    std::vector<QPointer<QMenu>> topMenus;
    std::vector<QPointer<QShortcut>> shortcuts;
};

FrameWindow::FrameWindow() : impl_(std::make_unique<Impl>()) {}
FrameWindow::~FrameWindow()
{
    if (QWidget* widget = GetWidget(); widget && impl_->activation) widget->removeEventFilter(impl_->activation.get());
    // The screen window may be deleted later than this object: its bar timer, which calls this
    // object, goes now.
    delete impl_->barTimer.data();
}

bool FrameWindow::CreateFrame(const std::string& title, const DCRect& rect)
{
    if (!Create(nullptr, rect, 0))
        return false;
    SetWindowText(title);
    impl_->bar = new QMenuBar(GetWidget());
    // A popup's entries are brought up to date as it opens; the entries on the bar itself are
    // seen at all times, so they follow their commands' state while the frame is on screen.
    impl_->barTimer = new QTimer(GetWidget());
    QObject::connect(impl_->barTimer, &QTimer::timeout, &impl_->alive, [this]() {
        if (QWidget* widget = GetWidget(); widget && widget->isVisible())
            UpdateBarState();
    });
    impl_->barTimer->start(kBarUpdateMs);
    // Back from a dialog, a box or another window that had the keyboard: the view takes it again
    // when nothing in the frame holds it.
    impl_->activation = std::make_unique<FrameActivationWatch>([this]() {
        QTimer::singleShot(0, &impl_->alive, [this]() { ReturnKeysFromBar(); });
    });
    GetWidget()->installEventFilter(impl_->activation.get());
    DrawMenuBar();
    Layout();
    return true;
}

bool FrameWindow::LoadMenu(int menuId)
{
    const MenuTemplate* tmpl = FindMenuTemplate(menuId);
    if (!tmpl)
        return false;
    SetMenu(Menu(*tmpl));
    return true;
}

void FrameWindow::SetMenu(const Menu& menu)
{
    menu_ = menu;
    DrawMenuBar();
}

void FrameWindow::DrawMenuBar()
{
    QMenuBar* bar = impl_->bar;
    if (!bar)
        return;
    bar->clear();
    impl_->actions.clear();
    impl_->topMenus.clear();
    // Builds the actions of items into a menu (or the bar itself).
    std::function<void(QWidget*, const std::vector<MenuItem>&)> build =
        [&](QWidget* into, const std::vector<MenuItem>& items) {
            for (const MenuItem& item : items) {
                if (item.IsSeparator()) {
                    if (auto* m = qobject_cast<QMenu*>(into))
                        m->addSeparator();
                    continue;
                }
                if (item.IsPopup()) {
                    auto* popup = new QMenu(TextToQString(item.text), into);
                    QObject::connect(popup, &QMenu::aboutToShow, &impl_->alive,
                                     [this]() { UpdateMenuState(); });
                    // A popup's own entry clears the pane while a menu is open; on the bar with
                    // every menu closed (after Escape) the program is idle again.
                    QObject::connect(popup->menuAction(), &QAction::hovered, &impl_->alive, [this]() {
                        bool open = false;
                        for (QMenu* menu : impl_->topMenus)
                            open = open || (menu && menu->isVisible());
                        OnMenuSelect(open ? 0 : -1);
                    });
                    build(popup, item.items);
                    if (auto* m = qobject_cast<QMenu*>(into)) {
                        m->addMenu(popup);
                    } else {
                        static_cast<QMenuBar*>(into)->addMenu(popup);
                        QObject::connect(popup, &QMenu::aboutToHide, &impl_->alive, [this]() {
                            OnMenuSelect(-1);
                            // Escape leaves the bar holding the keyboard: the view gets it back,
                            // so that function keys and Tab work again. The command chosen may
                            // close the frame meanwhile: the call goes with the object.
                            QTimer::singleShot(0, &impl_->alive, [this]() { ReturnKeysFromBar(); });
                        });
                        impl_->topMenus.push_back(popup);
                    }
                    continue;
                }
                // An item whose text is "-" is drawn as a separator (it keeps its id and state).
                if (item.text == "-") {
                    if (auto* m = qobject_cast<QMenu*>(into)) {
                        QAction* separator = m->addSeparator();
                        separator->setEnabled(item.enabled);
                        impl_->actions[item.id] = separator;
                        continue;
                    }
                }
                // Qt shows text after '\t' as the shortcut text, and '&' marks the mnemonic.
                auto* action = new QAction(TextToQString(item.text), into);
                action->setData(item.id);
                action->setEnabled(item.enabled);
                action->setCheckable(item.checked);
                action->setChecked(item.checked);
                const int id = item.id;
                // The menu is done before the command runs: the pane goes back to idle (an
                // entry on the bar itself closes no popup that would do it).
                QObject::connect(action, &QAction::triggered, &impl_->alive, [this, id]() {
                    OnMenuSelect(-1);
                    // The command may close the frame (its Exit): only a frame still on the
                    // screen updates its bar.
                    SendCommand(id);
                    if (IsCreated()) UpdateBarState();
                });
                QObject::connect(action, &QAction::hovered, &impl_->alive,
                                 [this, id]() { OnMenuSelect(id); });
                into->addAction(action);
                impl_->actions[id] = action;
            }
        };
    build(bar, menu_.Items());
    UpdateBarState();
    Layout();
}

void FrameWindow::ApplyState(const CmdUI& cmd)
{
    // The menu keeps the command's own state; the bar shows it greyed too while the policy's
    // rule does not hold, which a later change of level lifts.
    menu_.EnableMenuItem(cmd.GetId(), cmd.IsEnabled());
    menu_.CheckMenuItem(cmd.GetId(), cmd.IsChecked());
    if (cmd.TextSet())
        menu_.SetMenuItemText(cmd.GetId(), cmd.Text());
    auto it = impl_->actions.find(cmd.GetId());
    if (it == impl_->actions.end())
        return;
    QAction* action = it->second;
    action->setEnabled(cmd.IsEnabled() && PolicyHolds(cmd.GetId()));
    action->setCheckable(cmd.IsChecked() || action->isCheckable());
    action->setChecked(cmd.IsChecked());
    if (cmd.TextSet())
        action->setText(TextToQString(cmd.Text()));
}

bool FrameWindow::PolicyHolds(int id) const
{
    const CommandPolicy* policy = GetCommandPolicy();
    return !policy || menu_.GetId() == 0 || (policy->Lists(menu_.GetId(), id) && policy->Holds(menu_.GetId(), id));
}

CmdUI FrameWindow::QueryCommandState(int id)
{
    CmdUI cmd = OwnCommandState(id);
    if (!PolicyHolds(id))
        cmd.Enable(false);
    return cmd;
}

CmdUI FrameWindow::OwnCommandState(int id)
{
    const MenuItem* item = menu_.Find(id);
    CmdUI cmd(id, item ? item->enabled : true, item ? item->checked : false);
    if (!(activeView_ && activeView_->Updaters().RunUpdateHandler(cmd)))
        updaters_.RunUpdateHandler(cmd);
    if (activeView_)
        activeView_->UpdateCommandState(cmd);
    return cmd;
}

void FrameWindow::UpdateMenuState()
{
    for (int id : menu_.CommandIds())
        ApplyState(OwnCommandState(id));
}

void FrameWindow::UpdateBarState()
{
    for (const MenuItem& item : menu_.Items())
        if (!item.IsPopup() && !item.IsSeparator())
            ApplyState(OwnCommandState(item.id));
}

void FrameWindow::SetAccelerators(std::vector<Accelerator> accelerators)
{
    accelerators_ = std::move(accelerators);
    for (QShortcut* s : impl_->shortcuts)
        delete s;  // null once the window is gone
    impl_->shortcuts.clear();
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    for (const Accelerator& a : accelerators_) {
        const int key = QtKeyOf(a.vk);
        if (!key)
            continue;
        int combined = key;
        if (a.ctrl)
            combined |= Qt::ControlModifier;
        if (a.shift)
            combined |= Qt::ShiftModifier;
        if (a.alt)
            combined |= Qt::AltModifier;
        auto* shortcut = new QShortcut(QKeySequence(combined), widget);
        shortcut->setContext(Qt::WindowShortcut);
        const Accelerator accel = a;
        QObject::connect(shortcut, &QShortcut::activated, &impl_->alive, [this, accel]() {
            TranslateAccelerator(accel.vk, accel.ctrl, accel.shift, accel.alt);
        });
        impl_->shortcuts.push_back(shortcut);
    }
}

bool FrameWindow::TranslateAccelerator(int vk, bool ctrl, bool shift, bool alt)
{
    for (const Accelerator& a : accelerators_)
        if (a.vk == vk && a.ctrl == ctrl && a.shift == shift && a.alt == alt)
            return SendCommand(a.command);
    return false;
}

void FrameWindow::OnMenuSelect(int id)
{
    if (!hasStatusBar_)
        return;
    statusBar_.SetMessageText(id > 0 ? menu_.GetMenuItemPrompt(id) : id == 0 ? "" : kIdleMessage);
}

bool FrameWindow::HighlightMenuItem(int id)
{
    auto it = impl_->actions.find(id);
    if (it == impl_->actions.end())
        return false;
    it->second->hover();
    return true;
}

void FrameWindow::ReturnKeysFromBar()
{
    QMenuBar* bar = impl_->bar;
    QWidget* widget = GetWidget();
    if (!bar || !widget || !widget->isVisible()) return;
    for (QMenu* menu : impl_->topMenus)
        if (menu && menu->isVisible()) return;
    // The bar kept the keyboard, the frame itself has it, or nobody has it: not when a window
    // opened by the command has.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != bar && focus != widget) return;
    if (QApplication::activeModalWidget()) return;
    if (!focus) widget->activateWindow();
    if (activeView_ && activeView_->IsCreated()) activeView_->SetFocus();
    else widget->setFocus(Qt::OtherFocusReason);
}

void FrameWindow::OnSetFocus()
{
    if (activeView_ && activeView_->IsCreated() && activeView_->IsWindowVisible()) activeView_->SetFocus();
}

void FrameWindow::CloseMenus()
{
    for (QMenu* menu : impl_->topMenus)
        if (menu && menu->isVisible())
            menu->hide();
    OnMenuSelect(-1);
}

bool FrameWindow::CreateStatusBar(const std::vector<int>& paneIds)
{
    if (!statusBar_.Create(this, paneIds))
        return false;
    hasStatusBar_ = true;
    statusBar_.SetMessageText(kIdleMessage);
    Layout();
    return true;
}

DCRect FrameWindow::GetViewRect() const
{
    DCRect r = GetClientRect();
    if (impl_->bar && !impl_->bar->actions().isEmpty())
        r.top += impl_->bar->sizeHint().height();
    if (hasStatusBar_ && statusBarShown_)
        r.bottom -= statusBar_.GetHeight();
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

void FrameWindow::SetActiveView(View* view)
{
    if (view == activeView_)
        return;
    View* old = activeView_;
    activeView_ = view;
    if (old)
        old->OnActivateView(false);
    if (view)
        view->OnActivateView(true);
}

void FrameWindow::SwitchView(View* view)
{
    if (activeView_ && activeView_ != view && activeView_->IsCreated())
        activeView_->ShowWindow(false);
    if (view) {
        view->SetFrame(this);
        if (view->IsCreated()) {
            view->MoveWindow(GetViewRect());
            view->ShowWindow(true);
            view->SetFocus();
            view->Invalidate();
        }
    }
    SetActiveView(view);
    UpdateBarState();
}

bool FrameWindow::SendCommand(int id)
{
    const CmdUI cmd = OwnCommandState(id);
    ApplyState(cmd);
    if (!cmd.IsEnabled() || !PolicyHolds(id))
        return false;
    // The rule again as it runs: the state may have changed since the menu was drawn.
    if (const CommandPolicy* policy = GetCommandPolicy(); policy && menu_.GetId() != 0 &&
        !policy->MayRun(menu_.GetId(), id))
        return false;
    return OnCmdMsg(id);
}

bool FrameWindow::OnCmdMsg(int id)
{
    if (activeView_ && activeView_->OnCommand(id, 0))
        return true;
    return OnCommand(id, 0);
}

bool FrameWindow::OnCommand(int id, int code)
{
    const CommandPolicy* policy = GetCommandPolicy();
    if (policy && menu_.GetId() != 0 && policy->Run(menu_.GetId(), id, *this)) return true;
    return Window::OnCommand(id, code);
}

void FrameWindow::OnSize(int, int) { Layout(); }

void FrameWindow::ShowStatusBar(bool show)
{
    if (show == statusBarShown_)
        return;
    statusBarShown_ = show;
    Layout();
}

void FrameWindow::Layout()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    const DCRect client = GetClientRect();
    if (impl_->bar) {
        impl_->bar->setGeometry(0, 0, client.Width(), impl_->bar->sizeHint().height());
        impl_->bar->setVisible(!impl_->bar->actions().isEmpty());
    }
    if (hasStatusBar_) {
        statusBar_.MoveWindow({0, client.bottom - statusBar_.GetHeight(), client.Width(),
                               client.bottom});
        statusBar_.ShowWindow(statusBarShown_);
    }
    if (activeView_ && activeView_->IsCreated())
        activeView_->MoveWindow(GetViewRect());
}

} // namespace ui
