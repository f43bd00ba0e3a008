/*
 * A general pick-list dialog: the caller adds entries with AddItem before DoModal. OnInitDialog
 * sizes the window and shows whichever of four prebuilt list boxes matches the choice and order
 * modes. It then lays out the buttons and fills the list. A single choice ends with the chosen
 * identifier as the modal result, -1 on Cancel or with nothing selected, and -2 from the extra
 * button. A multiple choice writes the selected identifiers into *m_pResult and ends with IDOK or
 * IDCANCEL. m_Hold holds refresh from OnInitDialog to OnDestroy.
 */
#include "dialogs/DialogMenu.h"

#include "widgets/ControlHelpers.h"
#include "widgets/Prompts.h"
#include "platform/ui/ListBox.h"

#include <algorithm>

namespace {

constexpr int kIdSingle = 1237;
constexpr int kIdSingleSorted = 1240;
constexpr int kIdMultiple = 1239;
constexpr int kIdMultipleSorted = 1241;
constexpr int kIdExtra = 1255;
constexpr int kIdAll = 1268;
constexpr int kIdNone = 1269;
constexpr uint32_t kMenuHelpContext = 0x20000 + 229;

// Every control is placed in pixels by OnInitDialog from the entries.
const ui::DialogTemplate kMenuTemplate{229, "Dialog", 186, 95, {
    {ui::Ctl::ListBox, kIdSingle, "", 0, 0, 0, 186, 70},
    {ui::Ctl::ListBox, kIdSingleSorted, "", ui::LBS_SORT, 0, 0, 186, 70},
    {ui::Ctl::ListBox, kIdMultiple, "", ui::LBS_MULTIPLESEL, 0, 0, 186, 70},
    {ui::Ctl::ListBox, kIdMultipleSorted, "", ui::LBS_MULTIPLESEL | ui::LBS_SORT, 0, 0, 186, 70},
    {ui::Ctl::Button, kIdAll, "All", 0, 2, 76, 30, 14},
    {ui::Ctl::Button, kIdNone, "None", 0, 38, 76, 30, 14},
    {ui::Ctl::Button, kIdExtra, "New", 0, 74, 76, 30, 14},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel", 0, 110, 76, 30, 14},
    {ui::Ctl::DefButton, ui::IDOK, "OK/Select", 0, 146, 76, 30, 14},
}};

}  // namespace

CDialogMenu::CDialogMenu(CDatabase* database, const std::string& title, char choiceMode,
                         char orderMode, int selectedId, int extraButton,
                         const std::string& extraText, ui::Window* parent)
    : ui::Dialog(kMenuTemplate, parent),
      m_pDatabase(database),
      m_cChoiceMode(choiceMode),
      m_cOrderMode(orderMode),
      m_nSelectedId(selectedId),
      m_strTitle(title),
      m_nExtraButton(extraButton),
      m_strExtraText(extraText)
{
}

void CDialogMenu::AddItem(uint32_t id, const std::string& text)
{
    // Identifiers and texts are kept in parallel vectors by position. Only entries added before
    // OnInitDialog appear, since the list is filled only there.
    m_aIds.push_back(id);
    m_aTexts.push_back(text);
}

bool CDialogMenu::OnInitDialog()
{
    m_Hold.Take(m_pDatabase);
    SetWindowText(m_strTitle);

    size_t longest = m_strTitle.size();
    for (const std::string& text : m_aTexts) longest = std::max(longest, text.size());
    // The cap at 1000 keeps the int conversion and 10 * chars within range; the width stops
    // growing at 500 + 135 anyway.
    const int chars = static_cast<int>(std::min<size_t>(longest, 1000));
    // Example: a longest text of 30 characters gives min(500, 310) + 135 = 445 wide. 12 entries
    // give 16 * 12 + 70 = 262 high, and any count above 17 stops at 342, leaving the list to
    // scroll.
    const int width = std::max(400, std::min(500, 10 * chars + 10) + 135);
    const int count = static_cast<int>(m_aIds.size());
    const int height = 16 * std::min(count, 17) + 70;
    MoveWindow(ui::DCRect{0, 0, width, height});
    CenterWindow();

    // Sorting and multiple selection are styles fixed at creation. That is why all four variants
    // exist in the template and only the matching one is shown.
    const int listId = IsMultiple() ? (m_cOrderMode == 'S' ? kIdMultipleSorted : kIdMultiple)
                                    : (m_cOrderMode == 'S' ? kIdSingleSorted : kIdSingle);
    for (int id : {kIdSingle, kIdSingleSorted, kIdMultiple, kIdMultipleSorted})
        ShowDlgItem(id, id == listId);
    m_pList = List(listId);

    const ui::DCRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (m_pList) m_pList->MoveWindow(ui::DCRect{0, 0, w, h - 30});
    // Five buttons share the width, each a fifth of it minus 8. Example: a 400-pixel client gives
    // 72-wide buttons starting at x 4, 84, 164, 244 and 324.
    const int buttonWidth = w / 5 - 8;
    int x = 4;
    for (int id : {kIdAll, kIdNone, kIdExtra, static_cast<int>(ui::IDCANCEL),
                   static_cast<int>(ui::IDOK)}) {
        if (Window* button = GetDlgItem(id))
            button->MoveWindow(ui::DCRect{x, h - 27, x + buttonWidth, h - 27 + 24});
        // x advances even for a missing or later hidden button, so every button keeps its slot.
        x += buttonWidth + 8;
    }
    ShowDlgItem(kIdAll, IsMultiple());
    ShowDlgItem(kIdNone, IsMultiple());
    // The extra button shows the caller's text when m_nExtraButton is 1. Otherwise it is labelled
    // Help when a help context is set, or hidden.
    if (m_nExtraButton == 1) {
        SetDlgItemText(kIdExtra, m_strExtraText);
    } else if (m_nHelpContext != -1) {
        SetDlgItemText(kIdExtra, "Help");
    } else {
        ShowDlgItem(kIdExtra, false);
    }

    if (m_pList) {
        int preselect = -1;
        for (size_t i = 0; i < m_aIds.size(); ++i) {
            // With a sorted list AddString returns the sorted position, so the identifier is
            // stored there rather than at i.
            const int index = m_pList->AddString(m_aTexts[i]);
            m_pList->SetItemData(index, static_cast<intptr_t>(m_aIds[i]));
        }
        if (!IsMultiple()) {
            // The preselection is searched by item data after all lines are added, because sorting
            // can move them. With no matching identifier, the first line is selected.
            for (int i = 0; i < m_pList->GetCount(); ++i) {
                if (static_cast<int>(m_pList->GetItemData(i)) == m_nSelectedId) {
                    preselect = i;
                    break;
                }
            }
            if (m_pList->GetCount() > 0) m_pList->SetCurSel(preselect >= 0 ? preselect : 0);
        }
    }
    // UpdateOkButton runs after the preselection, so OK starts greyed if that entry cannot be
    // chosen.
    UpdateOkButton();
    ui::Dialog::OnInitDialog();
    return true;
}

void CDialogMenu::OnDestroy()
{
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

int CDialogMenu::SelectedIdentifier() const
{
    if (!m_pList) return -1;
    const int index = m_pList->GetCurSel();
    return index >= 0 ? static_cast<int>(m_pList->GetItemData(index)) : -1;
}

bool CDialogMenu::SelectedCanBeChosen() const
{
    if (IsMultiple() || !m_fnCanChoose) return true;
    const int id = SelectedIdentifier();
    // With nothing selected (-1) the entry counts as choosable, so OK stays enabled and would end
    // the dialog with -1.
    return id < 0 || m_fnCanChoose(static_cast<uint32_t>(id));
}

void CDialogMenu::UpdateOkButton()
{
    EnableDlgItem(ui::IDOK, SelectedCanBeChosen());
}

void CDialogMenu::OnOK()
{
    // A double click calls OnOK directly, bypassing the greyed button, so the check is repeated
    // here.
    if (!SelectedCanBeChosen()) return;
    if (!IsMultiple()) {
        m_nSelectedId = SelectedIdentifier();
        // The identifier itself becomes the modal result, so callers tell it apart from -1 and -2.
        EndDialog(m_nSelectedId);
        return;
    }
    // Without m_pResult the selection is discarded but the dialog still returns IDOK.
    if (m_pResult) {
        m_pResult->clear();
        if (m_pList) {
            for (int i = 0; i < m_pList->GetCount(); ++i) {
                if (m_pList->GetSel(i) > 0)
                    m_pResult->push_back(static_cast<uint32_t>(m_pList->GetItemData(i)));
            }
        }
    }
    EndDialog(ui::IDOK);
}

void CDialogMenu::OnCancel()
{
    if (!IsMultiple()) {
        EndDialog(-1);
        return;
    }
    // Clearing on Cancel leaves no earlier identifiers in the caller's array.
    if (m_pResult) m_pResult->clear();
    EndDialog(ui::IDCANCEL);
}

bool CDialogMenu::OnCommand(int id, int code)
{
    switch (id) {
    case kIdAll:
        if (code == ui::BN_CLICKED && m_pList) m_pList->SetSel(-1, true);
        return true;
    case kIdNone:
        if (code == ui::BN_CLICKED && m_pList) m_pList->SetSel(-1, false);
        return true;
    case kIdExtra:
        if (code != ui::BN_CLICKED) return true;
        // A help context takes precedence: the button shows help even when m_nExtraButton is 1 and
        // it carries extraText.
        if (m_nHelpContext != -1) {
            ShowHelpTopic(static_cast<uint32_t>(m_nHelpContext));
        } else {
            // The current selection is recorded before ending with -2, so the caller knows which
            // entry the extra action applies to.
            m_nSelectedId = SelectedIdentifier();
            EndDialog(-2);
        }
        return true;
    // Only the single-choice lists react here: a selection change re-checks OK and a double click
    // acts as OK. Notifications from the multiple-choice lists fall to the base handler.
    case kIdSingle:
    case kIdSingleSorted:
        if (code == ui::LBN_SELCHANGE) UpdateOkButton();
        if (code == ui::LBN_DBLCLK) OnOK();
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogMenu::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kMenuHelpContext)) return true;
    // Return on the list presses OK/Select; elsewhere it moves on as in the other dialogs.
    const bool onList = m_pList != nullptr && GetFocusId() == m_pList->GetDlgCtrlID();
    if (msg.message == ui::WM_KEYDOWN && !onList && MoveOnEnterKey(*this, msg)) return true;
    // F2 and F3 act on key up wherever focus is, and the key is consumed. The kind 'M' or 'S'
    // tells the helpers the selection mode.
    if (msg.message == ui::WM_KEYUP && m_pList) {
        const char kind = IsMultiple() ? 'M' : 'S';
        if (msg.wParam == static_cast<uintptr_t>(ui::VK_F2)) {
            PromptAndSearchList(*m_pList, kind);
            return true;
        }
        if (msg.wParam == static_cast<uintptr_t>(ui::VK_F3)) {
            FindNextInList(*m_pList, kind);
            return true;
        }
    }
    // A shift-click on the multiple-choice list is handled by SelectListItemAtPointMulti and never
    // reaches the list box itself.
    if (IsMultiple() && m_pList && msg.window == m_pList && msg.message == ui::WM_LBUTTONDOWN &&
        (msg.wParam & ui::MK_SHIFT)) {
        SelectListItemAtPointMulti(msg, *m_pList);
        return true;
    }
    return ui::Dialog::PreTranslateMessage(msg);
}
