/*
 * Builds a tabbed sheet on the Dialog base: the template gives the three buttons, BuildWindow adds
 * a QTabBar and a QStackedWidget, and ShowPage makes each page's widget on its first visit. Tab
 * clicks and SetActivePage both pass through the active page's OnKillActive, and ShowPage moves
 * the tab bar with its signals blocked so the change does not come back as a click. tabs_ and
 * stack_ are null before BuildWindow and after OnDestroy; AddPage and ShowPage check for that.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/PropertyPage.h"
#include "platform/ui/WindowImpl.h"

#include <QApplication>
#include <QBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>

namespace ui {

namespace {

const DialogTemplate& SheetTemplate()
{
    // Apply starts disabled and is disabled again after an Apply every made page accepted.
    static const DialogTemplate tmpl{0, "", 0, 0, {
        {Ctl::DefButton, IDOK, "OK"},
        {Ctl::Button, IDCANCEL, "Cancel"},
        {Ctl::Button, ID_APPLY_NOW, "&Apply", WS_DISABLED},
    }};
    return tmpl;
}

}  // namespace

PropertySheet::PropertySheet(const std::string& caption, Window* parent, int startPage)
    : Dialog(SheetTemplate(), parent), caption_(caption), startPage_(startPage)
{
}

PropertySheet::~PropertySheet() = default;

void PropertySheet::AddPage(PropertyPage* page)
{
    if (!page) return;
    page->sheet_ = this;
    WindowAccess::SetParent(*page, this);
    pages_.push_back(page);
    // A page added after BuildWindow gets its tab here; before it, BuildWindow makes all the tabs.
    if (auto* tabs = static_cast<QTabBar*>(tabs_)) tabs->addTab(ToQ(page->GetTitle()));
}

PropertyPage* PropertySheet::GetPage(int index) const
{
    // An index out of range, including the -1 of no active page, gives null.
    return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(active_); }

void PropertySheet::SetTitle(const std::string& caption)
{
    caption_ = caption;
    if (IsCreated()) SetWindowText(caption);
}

bool PropertySheet::BuildWindow(Window* parent)
{
    if (!Dialog::BuildWindow(parent)) return false;
    if (noApply_) ShowDlgItem(ID_APPLY_NOW, false);
    QWidget* host = GetWidget();
    host->setWindowTitle(ToQ(caption_));
    auto* tabs = new QTabBar(host);
    auto* stack = new QStackedWidget(host);
    tabs_ = tabs;
    stack_ = stack;
    for (PropertyPage* page : pages_) tabs->addTab(ToQ(page->GetTitle()));
    // The tab bar and page area go above the template's controls only when its layout is a box
    // layout; otherwise they are made but not placed.
    if (auto* box = qobject_cast<QBoxLayout*>(host->layout())) {
        box->insertWidget(0, tabs);
        box->insertWidget(1, stack, 1);
    }
    // A change the current page refuses puts the tab bar back on the active page, its signals
    // blocked so this handler does not run again.
    QObject::connect(tabs, &QTabBar::currentChanged, WindowAccess::Get(*this), [this](int index) {
        if (index == active_) return;
        if (!SetActivePage(index)) {
            QSignalBlocker block(static_cast<QTabBar*>(tabs_));
            static_cast<QTabBar*>(tabs_)->setCurrentIndex(active_);
        }
    });
    return true;
}

bool PropertySheet::OnInitDialog()
{
    Dialog::OnInitDialog();
    // No page active yet, so no OnKillActive runs; a start page out of range falls back to page 0.
    active_ = -1;
    const int first = startPage_ >= 0 && startPage_ < GetPageCount() ? startPage_ : 0;
    if (!pages_.empty()) ShowPage(first);
    return true;
}

bool PropertySheet::ShowPage(int index)
{
    PropertyPage* page = GetPage(index);
    auto* stack = static_cast<QStackedWidget*>(stack_);
    if (!page || !stack) return false;
    // First visit: the page's widget is made, attached and filled, made current, and only then the
    // page's OnInitDialog runs.
    if (!page->created_) {
        auto* widget = new QWidget(stack);
        WindowAccess::Attach(*page, widget, this, false);
        page->BuildControls(widget);
        stack->addWidget(widget);
        page->created_ = true;
        page->modal_ = false;
        page->ended_ = false;
        stack->setCurrentWidget(widget);
        page->OnInitDialog();
    }
    stack->setCurrentWidget(page->GetWidget());
    active_ = index;
    if (auto* tabs = static_cast<QTabBar*>(tabs_)) {
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(index);
    }
    // Runs on every visit, after OnInitDialog on the first.
    page->OnSetActive();
    return true;
}

bool PropertySheet::SetActivePage(int index)
{
    if (!GetPage(index)) return false;
    if (index == active_) return true;
    // Staying on the same page skipped OnKillActive above.
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return false;
    return ShowPage(index);
}

void PropertySheet::EnableApply(bool enable) { EnableDlgItem(ID_APPLY_NOW, enable); }

void PropertySheet::Apply()
{
    // Then OnApply of each made page in order; the first false stops there and leaves Apply
    // enabled.
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return;
    for (PropertyPage* page : pages_)
        if (page->created_ && !page->OnApply()) return;
    EnableApply(false);
}

void PropertySheet::OnOK()
{
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return;
    // Their OnOK results are not checked: once the active page lets go, every made page's OnOK
    // runs.
    for (PropertyPage* page : pages_)
        if (page->created_) page->OnOK();
    if (!OnConfirm()) {
        if (PropertyPage* current = GetActivePage()) current->OnSetActive();
        return;
    }
    EndDialog(IDOK);
}

void PropertySheet::OnCancel()
{
    for (PropertyPage* page : pages_)
        if (page->created_) page->OnCancel();
    EndDialog(IDCANCEL);
}

bool PropertySheet::OnCommand(int id, int code)
{
    if (id == ID_APPLY_NOW && code == BN_CLICKED) {
        Apply();
        return true;
    }
    return Dialog::OnCommand(id, code);
}

void PropertySheet::OnDestroy()
{
    // The pages' windows go with the sheet's, before it.
    for (PropertyPage* page : pages_) page->DestroyDialogWindow();
    // No active page or widgets are left for AddPage and ShowPage until the next BuildWindow.
    active_ = -1;
    tabs_ = nullptr;
    stack_ = nullptr;
}

}  // namespace ui
