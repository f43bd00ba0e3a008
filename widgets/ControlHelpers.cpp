/*
 * Implements the helpers the dialogs and views share: radio groups mapped to a byte value, spin
 * buddies and a centred date spin, list selection from mouse messages, find-next, the font list,
 * Enter as Tab with focus moving in template order, the file, date and message prompts, help
 * lookup, and refilling a list while keeping its selection. Most act on a ui::Dialog through its
 * template's control list and typed accessors (Spin, List, Radio), and return quietly when a
 * control is absent. FindNextInList reads the global ListSearchText. The help viewer lives in a
 * function-local static that SetHelpViewer replaces and ShowHelpTopic tries before the desktop
 * opener.
 */
#include "widgets/ControlHelpers.h"

#include "widgets/HelpContents.h"
#include "widgets/HelpTopicScope.h"

#include "widgets/DateTimeControl.h"
#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "widgets/DialogMyMessageBox.h"
#include "widgets/DialogSetDateTime.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/host/Process.h"
#include "platform/host/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Font.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpinButton.h"

#include <algorithm>
#include <cctype>

// Shared search text. When it is empty, FindNextInList never finds a line and reports "Not found".
std::string ListSearchText;

namespace {

// The client point of a mouse message (Win32 packing: x low word, y high word, signed).
void PointOfMessage(const ui::Msg& msg, int& x, int& y)
{
    // The casts to int16_t keep the sign: a low word of 0xFFFE gives x = -2, not 65534, so points
    // left of or above the client area stay negative.
    x = static_cast<int16_t>(msg.lParam & 0xFFFF);
    y = static_cast<int16_t>((msg.lParam >> 16) & 0xFFFF);
}

// Index in the template of control `id`, -1 when absent.
int TemplateIndexOf(const ui::DialogTemplate& tmpl, int id)
{
    // A linear scan in template order. With duplicate ids the first one wins.
    for (size_t i = 0; i < tmpl.controls.size(); ++i) {
        if (tmpl.controls[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

// Labels, group boxes, frames, spins and progress bars never get the focus from GotoNextDlgCtrl.
bool TakesFocus(ui::Ctl kind)
{
    return kind != ui::Ctl::Label && kind != ui::Ctl::GroupBox && kind != ui::Ctl::Frame &&
           kind != ui::Ctl::Spin && kind != ui::Ctl::Progress;
}

// Clears the other radio buttons of the template group that holds `id`.
void ClearRadioGroupBut(ui::Dialog& dialog, int id)
{
    const auto& controls = dialog.GetTemplate().controls;
    const int at = TemplateIndexOf(dialog.GetTemplate(), id);
    if (at < 0) return;
    // Walks back to the group's first button. It stops at a non-radio predecessor or at a button
    // marked WS_GROUP. Example: [Label, A (WS_GROUP), B, C] with id C at index 3 steps back to 2,
    // then 1, and stops at A, so first = 1.
    int first = at;
    while (first > 0 && controls[first - 1].kind == ui::Ctl::Radio &&
           !(controls[first].style & ui::WS_GROUP))
        --first;
    // The forward scan ends at the first non-radio control or the next WS_GROUP button, so only
    // this group is touched. Button `id` keeps the check the caller gave it.
    for (size_t i = static_cast<size_t>(first); i < controls.size(); ++i) {
        if (controls[i].kind != ui::Ctl::Radio) break;
        if (static_cast<int>(i) != first && (controls[i].style & ui::WS_GROUP)) break;
        if (controls[i].id == id) continue;
        if (ui::RadioButton* other = dialog.Radio(controls[i].id)) other->SetCheck(0);
    }
}

}  // namespace

void AddRadioPair(RadioGroup& group, uint32_t id, uint8_t value)
{
    group.push_back(RadioPair{id, value});
}

void SetRadioGroup(ui::Dialog& dialog, const RadioGroup& group, uint8_t value)
{
    // Every pair is compared, so when several pairs share `value`, all of them get checked.
    for (const RadioPair& pair : group)
        dialog.CheckDlgButton(static_cast<int>(pair.id), pair.value == value ? 1 : 0);
}

void GetRadioGroup(ui::Dialog& dialog, const RadioGroup& group, uint8_t& value)
{
    // There is no break: with more than one checked button, the last in group order sets `value`.
    for (const RadioPair& pair : group) {
        if (dialog.IsDlgButtonChecked(static_cast<int>(pair.id)) == 1) value = pair.value;
    }
}

void AttachSpin(ui::Dialog& dialog, int editId, int spinId, uint32_t lower, int16_t upper)
{
    ui::SpinButton* spin = dialog.Spin(spinId);
    if (!spin) return;
    spin->SetBuddy(dialog.GetDlgItem(editId));
    // All ones leaves the spin's current range as it is. Any other lower bound is cast to int.
    if (lower != 0xFFFFFFFFu) spin->SetRange(static_cast<int>(lower), upper);
}

void CentreDateSpin(ui::Dialog& dialog, int spinId)
{
    if (ui::SpinButton* spin = dialog.Spin(spinId)) {
        // The centre, 50, leaves room to move both ways, so the spin never sticks at an end.
        spin->SetRange(0, 100);
        spin->SetPos(50);
    }
}

void StepDateBySpin(ui::Dialog& dialog, int spinId, CDateTime& control)
{
    ui::SpinButton* spin = dialog.Spin(spinId);
    if (!spin) return;
    // Position 51 steps up, 49 steps down, and 50 does nothing. Resetting to 50 lets the next
    // click step again.
    const int pos = spin->GetPos();
    if (pos > 50) control.StepUp();
    else if (pos < 50) control.StepDown();
    spin->SetPos(50);
}

int ListItemFromPoint(const ui::ListBox& list, int x, int y)
{
    return list.ItemFromPoint(x, y);
}

void SelectListItemAtPoint(const ui::Msg& msg, ui::ListBox& list)
{
    int x = 0;
    int y = 0;
    PointOfMessage(msg, x, y);
    const int index = ListItemFromPoint(list, x, y);
    // -1, a point on no line, leaves the selection unchanged.
    if (index >= 0) list.SetCurSel(index);
}

void SelectListItemAtPointMulti(const ui::Msg& msg, ui::ListBox& list)
{
    int x = 0;
    int y = 0;
    PointOfMessage(msg, x, y);
    const int index = ListItemFromPoint(list, x, y);
    if (index >= 0) list.SetSel(index, true);
    MakeListSelectionContiguous(list);
}

void MakeListSelectionContiguous(ui::ListBox& list)
{
    const std::vector<int> selected = list.GetSelItems();
    if (selected.empty()) return;
    const auto [low, high] = std::minmax_element(selected.begin(), selected.end());
    // Example: selected {5, 2, 9} selects every line from 2 to 9. Lines already selected are set
    // again.
    for (int i = *low; i <= *high; ++i) list.SetSel(i, true);
}

void FindNextInList(ui::ListBox& list, char mode)
{
    const int current = mode == 'S' ? list.GetCurSel() : list.GetCaretIndex();
    const int count = list.GetCount();
    int hit = -1;
    if (!ListSearchText.empty()) {
        for (int i = current < 0 ? 0 : current + 1; i < count; ++i) {
            // By the letters, as names are sorted: case and accents folded.
            if (host::FindByLetters(list.GetText(i), ListSearchText) != std::string::npos) {
                hit = i;
                break;
            }
        }
    }
    if (hit < 0) {
        GetResponse(Format("Not found:%s", ListSearchText.c_str()), MB_OK);
        return;
    }
    list.SetFocus();
    if (mode == 'S') {
        list.SetCurSel(hit);
    } else {
        // The hit is added to the existing selection and never takes it away.
        if (list.GetSel(hit) <= 0) list.SetSel(hit, true);
        list.SetTopIndex(hit);
        // The next search starts after this hit.
        list.SetCaretIndex(hit);
    }
}

void FillFontList(ui::Window& window, ui::ListBox& list, const std::string& current)
{
    (void)window;  // every window of the program is on the one screen
    // Families are appended to whatever the list already holds. The match below is exact and
    // case-sensitive, and the first equal line is taken.
    for (const std::string& family : ui::GetFontFamilies()) list.AddString(family);
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetText(i) == current) {
            list.SetCurSel(i);
            return;
        }
    }
    GetResponse(Format("Currently selected font %s is not available on this computer.\n"
                       "Another font will be substituted.",
                       current.c_str()),
                MB_OK);
}

void TranslateEnterKey(ui::Dialog& dialog, ui::Msg& msg)
{
    // Only Enter key-downs are changed; every other message passes untouched.
    if (msg.message != ui::WM_KEYDOWN || msg.wParam != static_cast<uintptr_t>(ui::VK_RETURN))
        return;
    const int focusId = dialog.GetFocusId();
    ui::Window* focus = focusId ? dialog.GetDlgItem(focusId) : nullptr;
    bool keepEnter = false;
    if (auto* check = dynamic_cast<ui::CheckBox*>(focus)) {
        // A check box or radio button still has its key turned into Tab below, so the focus moves
        // on after the toggle.
        check->SetCheck(check->GetCheck() ? 0 : 1);
    } else if (auto* radio = dynamic_cast<ui::RadioButton*>(focus)) {
        if (!radio->GetCheck()) {
            radio->SetCheck(1);
            // The other buttons are cleared by template order, the same grouping rule as
            // ClearRadioGroupBut.
            ClearRadioGroupBut(dialog, focusId);
        }
    } else if (dynamic_cast<ui::Button*>(focus)) {
        keepEnter = true;
    } else if (auto* edit = dynamic_cast<ui::EditBox*>(focus)) {
        keepEnter = edit->IsMultiLine();
    }
    // With no focused control (focusId 0), focus is null and Enter becomes Tab.
    if (!keepEnter) msg.wParam = ui::VK_TAB;
}

bool MoveOnEnterKey(ui::Dialog& dialog, const ui::Msg& msg)
{
    if (msg.message != ui::WM_KEYDOWN || msg.wParam != static_cast<uintptr_t>(ui::VK_RETURN))
        return false;
    // Translates a copy, because msg is const; the caller's message keeps its Enter.
    ui::Msg translated = msg;
    TranslateEnterKey(dialog, translated);
    if (translated.wParam != static_cast<uintptr_t>(ui::VK_TAB)) return false;
    GotoNextDlgCtrl(dialog);
    return true;
}

void GotoNextDlgCtrl(ui::Dialog& dialog, bool previous)
{
    const auto& controls = dialog.GetTemplate().controls;
    const int n = static_cast<int>(controls.size());
    if (n == 0) return;
    // A focus missing from the template gives at = -1. Going forward then starts at 0; going back
    // starts at n-2, and n-1 is tried last.
    const int at = TemplateIndexOf(dialog.GetTemplate(), dialog.GetFocusId());
    const int direction = previous ? -1 : 1;
    // Example: n = 4, at = 3, forward tries 0, 1, 2, 3. The focused control comes last, and when
    // nothing qualifies the focus stays where it is.
    for (int step = 1; step <= n; ++step) {
        const ui::ControlTemplate& c = controls[static_cast<size_t>(((at + direction * step) % n + n) % n)];
        // Controls with ids 0 or below are never focus targets.
        if (c.id <= 0 || !TakesFocus(c.kind)) continue;
        ui::Window* w = dialog.GetDlgItem(c.id);
        if (!w || !w->IsWindowVisible() || !w->IsWindowEnabled()) continue;
        dialog.GotoDlgCtrl(c.id);
        return;
    }
}

bool BrowseForFile(const std::string& description, const std::string& pattern, std::string& path,
                   std::string& title, int mustExist)
{
    // "Text files" and "*.txt" give "Text files (*.txt)|*.txt||".
    const std::string filter =
        Format("%s (%s)|%s||", description.c_str(), pattern.c_str(), pattern.c_str());
    std::string folder;
    const bool haveFolder = host::CurrentFolder(folder);
    // The layer's open dialog always asks for an existing file; a new name is the save dialog's.
    ui::FileDialog dialog(mustExist == 1, "", path, filter);
    const int result = dialog.DoModal();
    // The saved folder is restored whether the dialog was accepted or cancelled. It is skipped
    // only when reading it failed.
    if (haveFolder) host::SetCurrentFolder(folder);
    if (result != ui::IDOK) return false;
    path = dialog.GetPathName();
    title = GetFileTitle(path);
    return true;
}

DATE PromptForDateTime(DATE date, const std::string& caption, int withTime)
{
    // A cleared date and a cancel both return 0.0. AskDateTime tells them apart.
    return AskDateTime(date, caption, withTime) ? date : 0.0;
}

bool AskDateTime(DATE& date, const std::string& caption, int withTime)
{
    CDialogSetDateTime dialog(nullptr, withTime);
    dialog.m_date = date;
    dialog.m_strCaption = caption;
    // Only IDCANCEL refuses; any other result takes the dialog's date.
    if (dialog.DoModal() == ui::IDCANCEL) return false;
    date = dialog.m_date;
    return true;
}

int ShowMyMessageBox(const std::string& title, const std::string& message, int yesNo,
                     int helpContext)
{
    CDialogMyMessageBox box(nullptr);
    box.m_strTitle = title;
    box.m_strMessage = message;
    box.m_nYesNo = yesNo;
    box.m_nHelpContext = helpContext;
    // F1 in the box opens the topic its Help button names.
    if (helpContext > 0) {
        CHelpTopicScope topic(static_cast<uint32_t>(helpContext));
        return box.DoModal();
    }
    return box.DoModal();
}

namespace {
HelpViewer& InstalledHelpViewer()
{
    // Empty until SetHelpViewer is called, which is why ShowHelpTopic tests it before calling.
    static HelpViewer viewer;
    return viewer;
}
}  // namespace

void SetHelpViewer(HelpViewer viewer) { InstalledHelpViewer() = std::move(viewer); }

void ShowHelpTopic(uint32_t context)
{
    context = CHelpTopicScope::Resolve(context);
    // The help lies beside the program, in its folder.
    const std::string exe = GetProgramExePath();
    // A set ProgramFolder replaces the folder of the executable but keeps its file name: folder F
    // and exe ".../prog.exe" give "F\prog.exe".
    const std::string program = ProgramFolder.empty() ? exe : ProgramFolder + "\\" + GetFileNamePart(exe);
    const std::string helpFile = HelpFileOf(program);
    if (host::FileExists(helpFile)) {
        CHelpContents contents;
        contents.Load(HelpContentsFileOf(program));
        const std::string topic = contents.FindTopic(context);
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("ShowHelpTopic %u: %s\n", context, topic.c_str());
        // The installed viewer is tried first, then the desktop opener. When both fail, the code
        // falls through to the no-help message even though the file exists.
        if (InstalledHelpViewer() && InstalledHelpViewer()(helpFile, topic)) return;
        if (host::OpenWithDesktop(helpFile)) return;
    }
    GetResponse("No help file is installed with Dorvalquintex.", MB_OK);
}

std::string GetProgramExePath()
{
    return host::ExecutablePath();
}

bool HandleHelpKey(const ui::Msg& msg, uint32_t context)
{
    if (msg.message != ui::WM_KEYDOWN || msg.wParam != static_cast<uintptr_t>(ui::VK_F1))
        return false;
    ShowHelpTopic(context);
    return true;
}

bool RequireText(ui::Dialog& dialog, int id, const std::string& text, const std::string& message)
{
    // Only space, tab, CR and LF count as blanks, so an empty text fails too.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) return true;
    GetResponse(message, MB_OK);
    dialog.GotoDlgCtrl(id);
    return false;
}

void RefillKeepingKey(ui::Dialog& dialog, int listId, const std::function<std::string(intptr_t)>& keyOf,
                      const std::function<void()>& refill)
{
    ui::ListBox* list = dialog.List(listId);
    // Without the list, refill still runs but nothing is selected again.
    const int at = list ? list->GetCurSel() : -1;
    std::string selected;
    int rank = 0;
    // Rank counts the earlier lines with the same key. Keys [a, b, a, a] with index 3 selected
    // give rank 2, so the third "a" line is taken after the refill.
    if (at >= 0) {
        selected = keyOf(list->GetItemData(at));
        for (int i = 0; i < at; ++i)
            if (keyOf(list->GetItemData(i)) == selected) ++rank;
    }
    refill();
    if (list == nullptr || at < 0) return;
    // Cleared first, so a vanished key, or fewer lines with that key, leaves nothing selected.
    list->SetCurSel(-1);
    for (int i = 0; i < list->GetCount(); ++i)
        if (keyOf(list->GetItemData(i)) == selected && rank-- == 0) {
            list->SetCurSel(i);
            break;
        }
}

void RefillKeepingRecord(ui::Dialog& dialog, int listId, const std::function<void()>& refill)
{
    // Item data compared as decimal text, so lines with equal record codes have equal keys.
    RefillKeepingKey(dialog, listId, [](intptr_t code) { return std::to_string(code); }, refill);
}
