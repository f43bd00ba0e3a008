/*
 * Builds dialog windows on Qt widgets from a DialogTemplate and runs them modally or modelessly.
 * MakeControl turns each ControlTemplate into a control object and its widget, and WireControl
 * connects the widget's signals to notifications for the parent. BuildControls then either places
 * every control at its dialog-unit rectangle or lays them out automatically in label/field/spin
 * rows, with wrapped button rows below. DoModal and Create both go through BuildWindow and
 * OnInitDialog; DoModal then waits in a local event loop, or runs a test script, until EndDialog
 * sets ended_, and DestroyDialogWindow finally drops the widgets and the owned controls.
 */
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MonthCalendar.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/TextLimit.h"
#include "platform/ui/WindowImpl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QValidator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// The dialog font's base units, as Win32 takes them: the average width of the 52 letters and the
// line height. Positions in dialog units then scale with the font, so that texts fit their
// controls in whatever font the desk has.
QSize DialogBaseUnits()
{
    // The cache fills only once a QApplication exists; a call before that returns the fallback {6,
    // 13} and leaves the cache empty, so a later call still measures the real font.
    static QSize units;
    if (!units.isEmpty()) return units;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {6, 13};
    const QFontMetrics fm(QApplication::font());
    const int letters =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average width over the 52 letters, and (x + 1) / 2 rounds it to
    // the nearest pixel: an advance of 364 gives 14, then 7; 390 gives 15, then 8. The max(1, …)
    // keeps both units above zero.
    units = QSize(std::max(1, (letters / 26 + 1) / 2), std::max(1, fm.height()));
    return units;
}

// A label longer than this is a paragraph, not a field's name.
constexpr int kLongLabel = 80;

// The widest screen every dialog must fit, less room for the window frame.
constexpr int kFitWidth = 1024 - 24;

}  // namespace

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the line
// height, with integer truncation: with units 7×16, 10 DLU is 70/4 = 17 px across and 160/8 = 20
// px down.
int DluToPixelsX(int dlu) { return dlu * DialogBaseUnits().width() / 4; }
int DluToPixelsY(int dlu) { return dlu * DialogBaseUnits().height() / 8; }

namespace {

// Function-local statics are built on first use, so a hook can be set before any dialog exists;
// each stays empty until set, and callers test it before calling.
DialogLifeHook& LifeHook()
{
    static DialogLifeHook hook;
    return hook;
}

ModalDialogHook& ModalHook()
{
    static ModalDialogHook hook;
    return hook;
}

// The widest a drop-down's open list grows, in average characters, unless the field itself is
// wider: a longer entry (a name of hundreds of letters) is cut short with "..." in the list.
constexpr int kComboListChars = 60;

// A drop-down the wheel changes only while it has the keyboard: a dialog scrolled past it
// keeps its value. Its open list is never wider than kComboListChars.
class FocusWheelComboBox : public QComboBox {
public:
    // Eliding at the right and turning off the horizontal scroll bar make an over-long entry end
    // in "..." at the list's width, instead of making the list scroll sideways.
    explicit FocusWheelComboBox(QWidget* parent) : QComboBox(parent)
    {
        view()->setTextElideMode(Qt::ElideRight);
        view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    void showPopup() override
    {
        // Qt sizes and places the popup first; the code below only narrows it afterwards. It does
        // so only when the popup is a separate window and wider than the limit.
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        const int widest = std::max(width(), fontMetrics().averageCharWidth() * kComboListChars);
        if (popup && popup != window() && popup->width() > widest) {
            // Under the field's left edge, kept on the screen.
            int left = mapToGlobal(QPoint(0, 0)).x();
            // right() + 1 - widest is the leftmost position that keeps the popup's right edge on
            // the available screen area.
            if (QScreen* at = screen()) left = std::min(left, at->availableGeometry().right() + 1 - widest);
            popup->setGeometry(left, popup->y(), widest, popup->height());
        }
    }

protected:
    // An ignored wheel event goes on to the parent widget, so the scroll area or dialog under the
    // pointer scrolls instead of the value changing.
    void wheelEvent(QWheelEvent* event) override
    {
        if (hasFocus()) QComboBox::wheelEvent(event);
        else event->ignore();
    }
};

// An up-down control made of two tool buttons. WireControl finds them by the object names "up" and
// "down". The range and position are kept as dynamic properties, starting at 0..100 and 0. The
// buttons take no focus, so the keyboard stays on the buddy field. Horizontally, down (left arrow)
// comes before up (right arrow).
QWidget* MakeSpinWidget(QWidget* host, bool horizontal)
{
    auto* w = new QWidget(host);
    auto* box = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(w))
                           : static_cast<QBoxLayout*>(new QVBoxLayout(w));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* up = new QToolButton(w);
    auto* down = new QToolButton(w);
    up->setObjectName("up");
    down->setObjectName("down");
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    up->setFocusPolicy(Qt::NoFocus);
    down->setFocusPolicy(Qt::NoFocus);
    if (horizontal) {
        box->addWidget(down);
        box->addWidget(up);
    } else {
        box->addWidget(up);
        box->addWidget(down);
    }
    w->setProperty("ui.lo", 0);
    w->setProperty("ui.hi", 100);
    w->setProperty("ui.pos", 0);
    w->setFixedWidth(18);
    return w;
}

// Makes the control object and its widget; wires the user's actions to notifications.
std::unique_ptr<Window> MakeControl(const ControlTemplate& c, QWidget* host)
{
    // A null template text becomes an empty string.
    const QString text = ToQ(c.text ? c.text : "");
    std::unique_ptr<Window> control;
    QWidget* widget = nullptr;
    switch (c.kind) {
    case Ctl::Label: {
        control = std::make_unique<Label>();
        auto* l = new QLabel(text, host);
        l->setTextFormat(Qt::PlainText);
        // Only placed labels (x >= 0) wrap here; BuildControls turns wrapping on for laid-out
        // labels when they sit on a row of their own.
        l->setWordWrap(c.x >= 0);
        if (c.style & SS_CENTER) l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // This test runs after the center test, so a label with both styles ends up right-aligned.
        if (c.style & SS_RIGHT) l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        if (c.style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = l;
        break;
    }
    case Ctl::Edit: {
        control = std::make_unique<EditBox>();
        // 1 means upper case and 2 lower case; if both styles are set, upper case wins.
        const int caseStyle = (c.style & ES_UPPERCASE) ? 1 : (c.style & ES_LOWERCASE) ? 2 : 0;
        if (c.style & ES_MULTILINE) {
            auto* e = new QPlainTextEdit(host);
            e->setPlainText(text);
            e->setReadOnly(c.style & ES_READONLY);
            e->setTabChangesFocus(true);
            // A QPlainTextEdit has no built-in setting for these styles, so they are kept as
            // properties on the widget. A single-line edit gets its rules directly from
            // SetLineEditRules.
            e->setProperty("ui.wantreturn", (c.style & ES_WANTRETURN) != 0);
            e->setProperty("ui.case", caseStyle);
            widget = e;
        } else {
            auto* e = new QLineEdit(text, host);
            e->setReadOnly(c.style & ES_READONLY);
            if (c.style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
            if (c.style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
            SetLineEditRules(e, caseStyle, (c.style & ES_NUMBER) != 0, 0);
            widget = e;
        }
        break;
    }
    case Ctl::Button:
    case Ctl::DefButton: {
        control = std::make_unique<Button>();
        auto* b = new QPushButton(text, host);
        // With auto-default off, Qt does not make whichever button has focus the default; only a
        // DefButton is ever default.
        b->setAutoDefault(false);
        b->setDefault(c.kind == Ctl::DefButton);
        // A click leaves the keyboard where it was: Return then fires the default button, not
        // the one last pressed; a button reached by Tab still takes Return. So do check boxes
        // and radio buttons, which Return would otherwise toggle again.
        b->setFocusPolicy(Qt::TabFocus);
        widget = b;
        break;
    }
    case Ctl::CheckBox: {
        control = std::make_unique<CheckBox>();
        widget = new QCheckBox(text, host);
        widget->setFocusPolicy(Qt::TabFocus);
        break;
    }
    case Ctl::Radio: {
        control = std::make_unique<RadioButton>();
        auto* r = new QRadioButton(text, host);
        // Qt's own exclusivity would span every radio button under the same parent. Turning it off
        // leaves grouping to the "ui.group" property, which the click handler in WireControl
        // enforces.
        r->setAutoExclusive(false);
        r->setFocusPolicy(Qt::TabFocus);
        widget = r;
        break;
    }
    case Ctl::GroupBox: {
        control = std::make_unique<Window>();
        widget = new QGroupBox(text, host);
        break;
    }
    case Ctl::ListBox: {
        control = std::make_unique<ListBox>();
        auto* l = new QListWidget(host);
        // The multiple-selection style is tested before the extended one, so it wins when both are
        // set.
        l->setSelectionMode(c.style & LBS_MULTIPLESEL   ? QAbstractItemView::MultiSelection
                            : c.style & LBS_EXTENDEDSEL ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
        l->setProperty("ui.sort", (c.style & LBS_SORT) != 0);
        l->setProperty("ui.tabs", (c.style & LBS_USETABSTOPS) != 0);
        widget = l;
        break;
    }
    case Ctl::ComboBox: {
        control = std::make_unique<ComboBox>();
        auto* cb = new FocusWheelComboBox(host);
        cb->setFocusPolicy(Qt::StrongFocus);
        // Only a style with the CBS_DROPDOWN bits gets a typed-in field; without them the combo
        // box is a pick-only list.
        cb->setEditable(c.style & CBS_DROPDOWN);
        cb->setInsertPolicy(QComboBox::NoInsert);
        // Long entries show in the open list; the field keeps a width the dialog can hold.
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Reserves room for 16 characters whatever the entries are, so adding a long entry does
        // not widen the dialog.
        cb->setMinimumContentsLength(16);
        cb->setProperty("ui.sort", (c.style & CBS_SORT) != 0);
        if (cb->isEditable()) cb->setEditText(text);
        widget = cb;
        break;
    }
    case Ctl::Spin: {
        control = std::make_unique<SpinButton>();
        widget = MakeSpinWidget(host, c.style & UDS_HORZ);
        widget->setProperty("ui.buddyint", (c.style & UDS_SETBUDDYINT) != 0);
        break;
    }
    case Ctl::Progress: {
        control = std::make_unique<ProgressBar>();
        auto* p = new QProgressBar(host);
        p->setRange(0, 100);
        p->setValue(0);
        widget = p;
        break;
    }
    case Ctl::MonthCalendar: {
        control = std::make_unique<MonthCalendar>();
        widget = new QCalendarWidget(host);
        break;
    }
    case Ctl::Frame: {
        control = std::make_unique<Window>();
        auto* f = new QFrame(host);
        f->setFrameStyle(QFrame::Box | QFrame::Plain);
        widget = f;
        break;
    }
    }
    // The frame flag passed to Attach is true only for Ctl::Frame controls.
    control->SetDlgCtrlID(c.id);
    WindowAccess::Attach(*control, widget, nullptr, c.kind == Ctl::Frame);
    // The disabled and hidden styles are applied after Attach, onto the widget that now belongs to
    // the control.
    if (c.style & WS_DISABLED) widget->setEnabled(false);
    if (c.style & WS_HIDDEN) widget->setVisible(false);
    // These kinds never take the keyboard, so the first-focus search in DoModal passes over them.
    if (c.kind == Ctl::Label || c.kind == Ctl::GroupBox || c.kind == Ctl::Progress ||
        c.kind == Ctl::Frame)
        widget->setFocusPolicy(Qt::NoFocus);
    return control;
}

// Wires the control's user actions to the notifications its parent receives. The context object
// is the control's inside, so that a control handed to another object (subclassing) notifies as
// the new one and nothing fires after it is gone.
void WireControl(Window& control, Ctl kind)
{
    Window::Impl* impl = WindowAccess::Get(control);
    QWidget* w = impl->widget;
    // Both lambdas read impl->owner when the signal fires, not when it is wired. After
    // SubclassDlgItem, the notification therefore comes from the new object.
    auto notify = [impl](int code) { NotifyParent(*impl->owner, code); };
    auto notifyAlways = [impl](int code) { NotifyParentAlways(*impl->owner, code); };
    switch (kind) {
    case Ctl::Edit:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // QLineEdit::textChanged also fires when the program sets the text, so EN_CHANGE
            // follows both typing and SetWindowText.
            QObject::connect(e, &QLineEdit::textChanged, impl,
                             [notifyAlways](const QString&) { notifyAlways(EN_CHANGE); });
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            // "ui.text" holds the text as last accepted, to tell what the user added.
            m->setProperty("ui.text", m->toPlainText());
            // Order of steps: first remove letters that cannot be stored, then trim whatever goes
            // past "ui.limit", then record the accepted text and send EN_CHANGE. If either step
            // brings the text back to what was last accepted, the handler returns early and no
            // change is reported.
            QObject::connect(m, &QPlainTextEdit::textChanged, impl, [m, notifyAlways]() {
                const QString before = m->property("ui.text").toString();
                // A letter Windows-1252 cannot hold is never taken.
                QTextCursor kept;
                // The edits below would fire textChanged again and re-enter this handler; the
                // blocker suppresses that until the unstorable letters are gone.
                QSignalBlocker hold(m);
                const char32_t refused = TakeOutUnstorable(*m->document(), before, kept);
                hold.unblock();
                if (refused) {
                    // The cursor saved during the removal is put back, so the caret does not jump
                    // after a refused letter.
                    if (!kept.isNull()) m->setTextCursor(kept);
                    TellUnstorable(refused);
                    if (m->toPlainText() == before) return;
                }
                // ExcessOverLimit yields the range of newly added text that overflows the limit.
                // That range is deleted with signals blocked, for the same reason as above.
                if (const auto cut = ExcessOverLimit(before, m->toPlainText(),
                                                     m->property("ui.limit").toInt())) {
                    QSignalBlocker block(m);
                    QTextCursor c(m->document());
                    c.setPosition(cut->position);
                    c.setPosition(cut->position + cut->count, QTextCursor::KeepAnchor);
                    c.removeSelectedText();
                    if (m->toPlainText() == before) return;
                }
                m->setProperty("ui.text", m->toPlainText());
                notifyAlways(EN_CHANGE);
            });
        }
        break;
    case Ctl::Button:
    case Ctl::DefButton:
    case Ctl::CheckBox:
        // QAbstractButton::clicked fires on a user click or a click() call, but not on setChecked,
        // so checking a box from code sends no BN_CLICKED.
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, impl,
                         [notify]() { notify(BN_CLICKED); });
        break;
    case Ctl::Radio:
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, impl,
                         [impl, notify]() {
                             // An automatic radio button: checks itself, clears its group.
                             auto* self = static_cast<QRadioButton*>(impl->widget.data());
                             self->setChecked(true);
                             const QVariant group = self->property("ui.group");
                             // Only sibling radio buttons under the same parent that carry the
                             // same group number are cleared. Buttons in other groups, or under
                             // other parents, keep their state.
                             for (QRadioButton* other :
                                  self->parentWidget()->findChildren<QRadioButton*>(
                                      QString(), Qt::FindDirectChildrenOnly)) {
                                 if (other != self && other->property("ui.group") == group)
                                     other->setChecked(false);
                             }
                             // The notification is sent after the group has been updated, so the
                             // handler reads the final checked states.
                             notify(BN_CLICKED);
                         });
        break;
    case Ctl::ListBox: {
        auto* l = static_cast<QListWidget*>(w);
        // itemSelectionChanged also fires for selections made from code, so LBN_SELCHANGE follows
        // those too.
        QObject::connect(l, &QListWidget::itemSelectionChanged, impl,
                         [notify]() { notify(LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, impl,
                         [notify](QListWidgetItem*) { notify(LBN_DBLCLK); });
        break;
    }
    case Ctl::ComboBox: {
        auto* cb = static_cast<QComboBox*>(w);
        // activated fires only when the user picks an entry, not on setCurrentIndex, so a
        // selection made from code sends no CBN_SELCHANGE.
        QObject::connect(cb, &QComboBox::activated, impl, [notify](int) { notify(CBN_SELCHANGE); });
        // Only an editable combo box has a line edit. Its field gets no case or number rule, and
        // textEdited reports only the user's own typing.
        if (cb->lineEdit()) SetLineEditRules(cb->lineEdit(), 0, false, 0);
        if (cb->lineEdit())
            QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, impl,
                             [notify](const QString&) { notify(CBN_EDITCHANGE); });
        break;
    }
    case Ctl::Spin: {
        auto* up = w->findChild<QToolButton*>("up");
        auto* down = w->findChild<QToolButton*>("down");
        // The owner is cast to SpinButton when clicked, so an object that takes over this control
        // through SubclassDlgItem must itself be a SpinButton.
        QObject::connect(up, &QToolButton::clicked, impl, [impl]() {
            static_cast<SpinButton*>(impl->owner)->Step(+1);
        });
        QObject::connect(down, &QToolButton::clicked, impl, [impl]() {
            static_cast<SpinButton*>(impl->owner)->Step(-1);
        });
        break;
    }
    case Ctl::MonthCalendar:
        QObject::connect(static_cast<QCalendarWidget*>(w), &QCalendarWidget::clicked, impl,
                         [notify](QDate) { notify(MCN_SELCHANGE); });
        break;
    default:
        break;
    }
}

// These are the kinds a preceding label pairs with on one row in the automatic layout. Progress is
// among them even though it takes no focus.
bool IsField(Ctl kind)
{
    return kind == Ctl::Edit || kind == Ctl::ComboBox || kind == Ctl::ListBox ||
           kind == Ctl::MonthCalendar || kind == Ctl::Progress;
}

}  // namespace

void SetDialogLifeHook(DialogLifeHook hook) { LifeHook() = std::move(hook); }
void SetModalDialogHook(ModalDialogHook hook) { ModalHook() = std::move(hook); }

namespace {
HelpRequestHandler& HelpHandler()
{
    static HelpRequestHandler handler;
    return handler;
}
}  // namespace

void SetHelpRequestHandler(HelpRequestHandler handler) { HelpHandler() = std::move(handler); }

void RequestHelp(uint32_t context)
{
    // With no handler set, a help request is dropped.
    if (HelpHandler()) HelpHandler()(context);
}

// The template is copied, and if several DefButtons exist, the last one's id becomes the default
// id. No window exists until DoModal or Create builds one.
Dialog::Dialog(const DialogTemplate& tmpl, Window* parent) : tmpl_(tmpl)
{
    WindowAccess::SetParent(*this, parent);
    SetDlgCtrlID(tmpl.id);
    for (const ControlTemplate& c : tmpl_.controls)
        if (c.kind == Ctl::DefButton) defId_ = c.id;
}

// Tears down the window only if it is still built; DestroyDialogWindow returns at once otherwise.
Dialog::~Dialog() { DestroyDialogWindow(); }

void Dialog::BuildControls(QWidget* host)
{
    // Absolute placement is used only when the template has controls and every one of them has x
    // >= 0; one unplaced control, or an empty template, sends everything through the automatic
    // layout.
    bool allPlaced = !tmpl_.controls.empty();
    for (const ControlTemplate& c : tmpl_.controls)
        if (c.x < 0) allPlaced = false;

    std::vector<std::pair<const ControlTemplate*, Window*>> made;
    int group = 0;
    Ctl previous = Ctl::Label;
    bool first = true;
    for (const ControlTemplate& c : tmpl_.controls) {
        std::unique_ptr<Window> control = MakeControl(c, host);
        WindowAccess::SetParent(*control, this);
        if (c.kind == Ctl::Radio) {
            // A new group starts at the first control, at a radio button after any other kind, or
            // at WS_GROUP. For example, Radio, Radio, Label, Radio gets groups 1, 1, 2, and a
            // WS_GROUP radio directly after a radio starts group 3.
            if (first || previous != Ctl::Radio || (c.style & WS_GROUP)) ++group;
            control->GetWidget()->setProperty("ui.group", group);
        }
        previous = c.kind;
        first = false;
        // The auto-buddy is the control just before this one in template order; an up-down control
        // listed first gets none.
        if (c.kind == Ctl::Spin && (c.style & UDS_AUTOBUDDY) && !made.empty()) {
            static_cast<SpinButton*>(control.get())->SetBuddy(made.back().second);
        }
        WireControl(*control, c.kind);
        // With duplicate ids, only the first control is found by GetDlgItem, and id -1 is never
        // registered. Every control is still kept alive in owned_.
        if (c.id != -1 && !controls_.count(c.id)) controls_[c.id] = control.get();
        made.emplace_back(&c, control.get());
        owned_.push_back(std::move(control));
    }

    // Each rectangle is converted from DLU to pixels; the host is resized only if the template
    // gives both a width and a height.
    if (allPlaced) {
        for (auto& [c, w] : made)
            w->GetWidget()->setGeometry(DluToPixelsX(c->x), DluToPixelsY(c->y),
                                        DluToPixelsX(c->cx), DluToPixelsY(c->cy));
        if (tmpl_.cx > 0 && tmpl_.cy > 0)
            host->resize(DluToPixelsX(tmpl_.cx), DluToPixelsY(tmpl_.cy));
        return;
    }

    // Laid out from order and kind: rows of [label | field | spin], buttons in one row below.
    auto* outer = new QVBoxLayout(host);
    auto* fields = new QWidget(host);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget*> buttons;
    outer->addWidget(fields);
    outer->addStretch(1);
    int row = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        const ControlTemplate& c = *made[i].first;
        QWidget* w = made[i].second->GetWidget();
        // Past the end this returns Frame, which is neither a field nor an up-down control, so the
        // last control pairs with nothing.
        auto nextKind = [&](size_t k) { return k < made.size() ? made[k].first->kind : Ctl::Frame; };
        // The field at `k` in the field column; an up-down control after it sits against it.
        auto addField = [&](size_t& k) {
            QWidget* field = made[k].second->GetWidget();
            // When an up-down control follows, k is advanced past it, and the caller's loop
            // variable with it, so the control is not laid out a second time.
            if (nextKind(k + 1) != Ctl::Spin) {
                grid->addWidget(field, row, 1);
                return;
            }
            ++k;
            auto* pair = new QWidget(fields);
            auto* box = new QHBoxLayout(pair);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            box->addWidget(field, 1);
            box->addWidget(made[k].second->GetWidget());
            grid->addWidget(pair, row, 1);
        };
        switch (c.kind) {
        case Ctl::Button:
        case Ctl::DefButton:
            buttons.push_back(w);
            break;
        case Ctl::Label:
            // A label over 80 characters followed by a field takes a full row of its own. Here i
            // is not advanced, so the next pass puts the field alone in column 1 on the following
            // row.
            if (i + 1 < made.size() && IsField(nextKind(i + 1)) &&
                static_cast<QLabel*>(w)->text().size() > kLongLabel) {
                // A paragraph over its field: wrapped on a row of its own, the field below it.
                static_cast<QLabel*>(w)->setWordWrap(true);
                grid->addWidget(w, row++, 0, 1, 3);
            } else if (i + 1 < made.size() && IsField(nextKind(i + 1))) {
                grid->addWidget(w, row, 0);
                ++i;
                addField(i);
                ++row;
            } else {
                // A line of its own wraps rather than widen the dialog past the screen.
                static_cast<QLabel*>(w)->setWordWrap(true);
                grid->addWidget(w, row++, 0, 1, 3);
            }
            break;
        case Ctl::Spin:
            // An up-down control that did not follow a field sits alone in column 2.
            grid->addWidget(w, row++, 2);
            break;
        default:
            if (IsField(c.kind)) {
                addField(i);
                ++row;
            } else {
                // A frame is at least 20 px tall, or its template height if that is greater.
                if (c.kind == Ctl::Frame) w->setMinimumHeight(std::max(20, DluToPixelsY(c.cy)));
                grid->addWidget(w, row++, 0, 1, 3);
            }
            break;
        }
    }
    // Column 1 takes all extra width, so fields widen with the dialog while labels keep their
    // natural width.
    grid->setColumnStretch(1, 1);

    // Push buttons in rows at the bottom, right-aligned, each row as wide as the dialog may be
    // on this screen.
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 1024×768 is assumed. On a 1366-pixel-wide screen, fitWidth is min(1000,
    // 1342) = 1000; on an 800-pixel-wide one it is 776.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const int fitWidth = std::min(kFitWidth, available.width() - 24);
    const int rowWidth = fitWidth - 2 * outer->contentsMargins().left();
    // The template's width as the layout's least width, never as a fixed minimum of the window:
    // that would stop the layout from widening the window to what its rows need.
    if (tmpl_.cx > 0)
        outer->addItem(new QSpacerItem(std::min(fitWidth, DluToPixelsX(tmpl_.cx)), 0, QSizePolicy::Minimum,
                                       QSizePolicy::Minimum));
    // Wide enough for the whole caption in the title bar, also when the caption changes.
    auto* titleSpace = new QWidget(host);
    titleSpace->setObjectName(kTitleSpaceName);
    titleSpace->setFixedHeight(0);
    outer->addWidget(titleSpace);
    FitTitle(host);
    const int spacing = std::max(0, outer->spacing());
    QHBoxLayout* buttonRow = nullptr;
    int used = 0;
    // Greedy wrapping, where used includes one spacing per button. With rowWidth 500, spacing 6
    // and three 200-pixel buttons, the first two fit (used 206, then 412); the third would reach
    // 618, so it opens a new row. Each row starts with a stretch, which pushes its buttons to the
    // right.
    for (QWidget* b : buttons) {
        const int width = b->sizeHint().width();
        if (!buttonRow || used + spacing + width > rowWidth) {
            buttonRow = new QHBoxLayout;
            buttonRow->addStretch(1);
            outer->addLayout(buttonRow);
            used = 0;
        }
        buttonRow->addWidget(b);
        used += width + spacing;
    }

    // Fields taller than the screen scroll, so that the buttons below them stay reachable.
    const int screenHeight = std::min(available.height(), 768);
    const int limit = std::max(300, screenHeight - 220 - 40 * std::max<int>(0, outer->count() - 3));
    if (limit > 0 && fields->sizeHint().height() > limit) {
        auto* scroll = new QScrollArea(host);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // replaceWidget keeps the scroll area in the fields' place in the column, and setWidget
        // then moves the fields inside it. The minimum width adds the vertical bar's width, so the
        // fields never need the horizontal bar, which is turned off.
        outer->replaceWidget(fields, scroll);
        scroll->setWidget(fields);
        scroll->setMinimumHeight(limit);
        scroll->setMinimumWidth(fields->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    }
}

bool Dialog::BuildWindow(Window* parent)
{
    // Without an application object, no window is built; DoModal then returns IDCANCEL and Create
    // returns false.
    if (!QApplication::instance()) return false;
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    // A dialog without an owner belongs to the window in front, so it opens over it.
    if (!parentWidget) parentWidget = DefaultOwnerWidget();
    // The owner is reduced to its top-level window, and Qt::Dialog makes this a separate window
    // over that owner rather than a child inside it.
    if (parentWidget) parentWidget = parentWidget->window();
    auto* widget = new QWidget(parentWidget, Qt::Dialog);
    widget->setWindowTitle(ToQ(tmpl_.caption));
    // The dialog object is attached to its widget before the controls are built into it.
    WindowAccess::Attach(*this, widget, parent, false);
    BuildControls(widget);
    return true;
}

void Dialog::DestroyDialogWindow()
{
    // Exiting a running loop here makes DoModal return even if the window is destroyed from inside
    // it. The life hook is told last, after the window and every owned control are gone.
    if (!created_) return;
    if (loop_) static_cast<QEventLoop*>(loop_)->exit(0);
    DestroyWindow();
    controls_.clear();
    owned_.clear();
    created_ = false;
    if (LifeHook()) LifeHook()(*this, false);
}

// The modal dialogs now running, innermost last: DoModal pushes its dialog before waiting and
// erases it before destroying the window.
std::vector<Dialog*>& RunningModalDialogs()
{
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

int Dialog::DoModal()
{
    // A dialog whose window already exists cannot be run again; this returns IDCANCEL and leaves
    // that window alone.
    if (created_) return IDCANCEL;
    modal_ = true;
    ended_ = false;
    // A dialog closed without EndDialog reports IDCANCEL.
    result_ = IDCANCEL;
    if (!BuildWindow(GetParent())) {
        modal_ = false;
        return IDCANCEL;
    }
    created_ = true;
    if (LifeHook()) LifeHook()(*this, true);
    QWidget* widget = GetWidget();
    widget->setWindowModality(Qt::ApplicationModal);
    // Initial focus is chosen only if OnInitDialog returned true and did not end the dialog. It
    // goes to the first control in template order that is enabled, not explicitly hidden and
    // reachable by Tab.
    if (OnInitDialog() && !ended_) {
        for (const ControlTemplate& c : tmpl_.controls) {
            Window* w = GetDlgItem(c.id);
            QWidget* cw = w ? w->GetWidget() : nullptr;
            if (cw && cw->isEnabled() && !cw->isHidden() && (cw->focusPolicy() & Qt::TabFocus)) {
                w->SetFocus();
                break;
            }
        }
    }
    test::Hooks& hooks = test::GetHooks();
    // The hook is copied once, and skipped if OnInitDialog already ended the dialog. The same copy
    // gets both the opening and the closing call, even if the hook is replaced in between.
    const ModalDialogHook modalHook = ended_ ? nullptr : ModalHook();
    if (modalHook) modalHook(*this, true);
    RunningModalDialogs().push_back(this);
    if (!ended_) {
        // Test mode runs no event loop: it records the id, shows the window, checks the layout and
        // runs the next queued script. A missing script, or a script that leaves the dialog open,
        // is recorded as a failure and the dialog is cancelled.
        if (hooks.driveDialogs) {
            hooks.dialogsRun.push_back(tmpl_.id);
            widget->show();
            test::CheckLayout(*this);
            if (hooks.dialogScripts.empty()) {
                test::AddFailure("unexpected dialog " + std::to_string(tmpl_.id) + " \"" +
                                 GetWindowText() + "\"");
                EndDialog(IDCANCEL);
            } else {
                auto script = std::move(hooks.dialogScripts.front());
                hooks.dialogScripts.pop_front();
                script(*this);
                if (!ended_) {
                    test::AddFailure("dialog " + std::to_string(tmpl_.id) +
                                     " left open by its script");
                    EndDialog(IDCANCEL);
                }
            }
        } else {
            CenterWindow();
            widget->show();
            widget->activateWindow();
            QEventLoop loop;
            loop_ = &loop;
            ArrowWhileAsking arrow;
            // loop_ is set only after show and activate, so an EndDialog during those calls could
            // not exit the loop; ended_ is tested again to avoid waiting forever.
            if (!ended_) loop.exec(QEventLoop::DialogExec);
            // Cleared before the QEventLoop leaves scope, so no later EndDialog exits a loop that
            // no longer exists.
            loop_ = nullptr;
        }
    }
    std::erase(RunningModalDialogs(), this);
    if (modalHook) modalHook(*this, false);
    DestroyDialogWindow();
    modal_ = false;
    return result_;
}

bool Dialog::Create(Window* parent)
{
    // A second Create on a built dialog returns true without running OnInitDialog again.
    if (created_) return true;
    modal_ = false;
    ended_ = false;
    if (!BuildWindow(parent)) return false;
    created_ = true;
    if (LifeHook()) LifeHook()(*this, true);
    OnInitDialog();
    // A dialog ended in OnInitDialog is not shown, but its window stays built until
    // DestroyDialogWindow.
    if (!ended_) {
        GetWidget()->show();
        test::CheckLayout(*this);
    }
    return true;
}

void Dialog::EndDialog(int result)
{
    // Only hides the window and exits a running loop; a modeless dialog keeps its window and
    // controls. ended_ covers a call made before the loop has started.
    result_ = result;
    ended_ = true;
    if (QWidget* w = GetWidget()) w->hide();
    if (loop_) static_cast<QEventLoop*>(loop_)->exit(0);
}

bool Dialog::OnInitDialog()
{
    // Fills the controls from the data. Returning true lets DoModal choose the first focus.
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK()
{
    // If validation fails, the dialog stays open; UpdateData has already shown the message and
    // moved the focus.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

bool Dialog::OnCommand(int id, int code)
{
    // Only clicks on IDOK and IDCANCEL are handled here; anything else returns false so that an
    // override or caller can take it.
    if (code != BN_CLICKED) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

// Closing the window goes through OnCommand as a Cancel click, so an override of OnCommand or
// OnCancel sees it too.
void Dialog::OnClose() { OnCommand(IDCANCEL, BN_CLICKED); }

bool Dialog::UpdateData(bool save)
{
    try {
        DataExchange dx(*this, save);
        DoDataExchange(dx);
        return true;
    } catch (const DataExchangeError& e) {
        MessageBox(e.message, MB_OK | MB_ICONEXCLAMATION);
        if (Window* w = GetDlgItem(e.id)) w->SetFocus();
        return false;
    }
}

Window* Dialog::GetDlgItem(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Each typed getter returns null when the id is not registered or the control is of another type.
EditBox* Dialog::Edit(int id) const { return dynamic_cast<EditBox*>(GetDlgItem(id)); }
Label* Dialog::Static(int id) const { return dynamic_cast<Label*>(GetDlgItem(id)); }
Button* Dialog::PushButton(int id) const { return dynamic_cast<Button*>(GetDlgItem(id)); }
CheckBox* Dialog::Check(int id) const { return dynamic_cast<CheckBox*>(GetDlgItem(id)); }
RadioButton* Dialog::Radio(int id) const { return dynamic_cast<RadioButton*>(GetDlgItem(id)); }
ListBox* Dialog::List(int id) const { return dynamic_cast<ListBox*>(GetDlgItem(id)); }
ComboBox* Dialog::Combo(int id) const { return dynamic_cast<ComboBox*>(GetDlgItem(id)); }
SpinButton* Dialog::Spin(int id) const { return dynamic_cast<SpinButton*>(GetDlgItem(id)); }
ProgressBar* Dialog::Progress(int id) const { return dynamic_cast<ProgressBar*>(GetDlgItem(id)); }
MonthCalendar* Dialog::Calendar(int id) const
{
    return dynamic_cast<MonthCalendar*>(GetDlgItem(id));
}

bool Dialog::SubclassDlgItem(int id, Window& control)
{
    Window* old = GetDlgItem(id);
    // Returns true if the object already owns the item, and false if no control has that id.
    if (!old || old == &control) return old != nullptr;
    WindowAccess::Transfer(*old, control);
    // From here on, GetDlgItem returns the new object. The old object stays in owned_ and is freed
    // with the window.
    controls_[id] = &control;
    // The template's object has given its window away; it is dropped with the dialog's window.
    return true;
}

void Dialog::SetDlgItemText(int id, const std::string& text)
{
    if (Window* w = GetDlgItem(id)) w->SetWindowText(text);
}

std::string Dialog::GetDlgItemText(int id) const
{
    Window* w = GetDlgItem(id);
    return w ? w->GetWindowText() : std::string();
}

void Dialog::SetDlgItemInt(int id, int value) { SetDlgItemText(id, std::to_string(value)); }

int Dialog::GetDlgItemInt(int id, bool* ok) const
{
    const std::string text = GetDlgItemText(id);
    char* end = nullptr;
    // Decimal only. strtol skips leading whitespace, and the loop below allows trailing spaces. So
    // " 42 " gives 42, while "", "x" and "42x" give 0 with ok set to false.
    const long v = std::strtol(text.c_str(), &end, 10);
    bool good = !text.empty() && end && end != text.c_str();
    while (good && *end == ' ') ++end;
    good = good && *end == '\0';
    if (ok) *ok = good;
    return good ? static_cast<int>(v) : 0;
}

void Dialog::CheckDlgButton(int id, int check)
{
    Window* w = GetDlgItem(id);
    // Works only on check boxes and radio buttons; other radio buttons in the group are left as
    // they are.
    if (auto* c = dynamic_cast<CheckBox*>(w)) c->SetCheck(check);
    else if (auto* r = dynamic_cast<RadioButton*>(w)) r->SetCheck(check);
}

int Dialog::IsDlgButtonChecked(int id) const
{
    Window* w = GetDlgItem(id);
    if (auto* c = dynamic_cast<CheckBox*>(w)) return c->GetCheck();
    if (auto* r = dynamic_cast<RadioButton*>(w)) return r->GetCheck();
    return 0;
}

void Dialog::CheckRadioButton(int first, int last, int id)
{
    // Every radio button with a registered id in the inclusive range [first, last] is set; an id
    // outside the range clears all of them.
    for (auto& [cid, w] : controls_) {
        if (cid < first || cid > last) continue;
        if (auto* r = dynamic_cast<RadioButton*>(w)) r->SetCheck(cid == id ? 1 : 0);
    }
}

void Dialog::EnableDlgItem(int id, bool enable)
{
    if (Window* w = GetDlgItem(id)) w->EnableWindow(enable);
}

void Dialog::ShowDlgItem(int id, bool show)
{
    if (Window* w = GetDlgItem(id)) w->ShowWindow(show);
}

void Dialog::GotoDlgCtrl(int id)
{
    if (Window* w = GetDlgItem(id)) w->SetFocus();
}

int Dialog::GetFocusId() const
{
    QWidget* widget = GetWidget();
    if (!widget) return 0;
    // 0 when there is no window, no focused widget that maps to a control, or when focus is on the
    // dialog itself.
    Window* w = WindowFromWidget(widget->focusWidget());
    return w && w != this ? w->GetDlgCtrlID() : 0;
}

void Dialog::SetDefID(int id)
{
    // The old default button is cleared first. The new id is stored even if it names no push
    // button, in which case no button shows as default.
    if (auto* old = PushButton(defId_)) old->SetDefault(false);
    defId_ = id;
    if (auto* b = PushButton(id)) b->SetDefault(true);
}

bool Dialog::HandleDialogKey(int vk)
{
    QWidget* widget = GetWidget();
    if (!widget) return false;
    if (vk == VK_RETURN) {
        // Return clicks the focused enabled button through its own parent's OnCommand, which may
        // be a page rather than this dialog. Otherwise it goes to the default id; if that control
        // is disabled, the key is used up and nothing happens.
        Window* focus = WindowFromWidget(widget->focusWidget());
        if (auto* b = dynamic_cast<Button*>(focus); b && b->IsWindowEnabled()) {
            if (Window* parent = b->GetParent()) parent->OnCommand(b->GetDlgCtrlID(), BN_CLICKED);
            return true;
        }
        Window* def = GetDlgItem(defId_);
        if (def && !def->IsWindowEnabled()) return true;
        OnCommand(defId_, BN_CLICKED);
        return true;
    }
    if (vk == VK_F1) {
        // On a property sheet's own buttons, the help of the page shown: the sheet has none.
        if (auto* sheet = dynamic_cast<PropertySheet*>(this)) {
            if (PropertyPage* page = sheet->GetActivePage()) return page->HandleDialogKey(vk);
        }
        // The help context is kResourceHelpBase plus the template id.
        RequestHelp(kResourceHelpBase + static_cast<uint32_t>(GetTemplateId()));
        return true;
    }
    if (vk == VK_ESCAPE) {
        Window* cancel = GetDlgItem(IDCANCEL);
        // As with Return, a disabled Cancel button uses up the key. Without any IDCANCEL control,
        // OnCommand still receives the cancel click; any other key returns false.
        if (cancel && !cancel->IsWindowEnabled()) return true;
        OnCommand(IDCANCEL, BN_CLICKED);
        return true;
    }
    return false;
}

}  // namespace ui
