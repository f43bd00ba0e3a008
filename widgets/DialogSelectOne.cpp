/*
 * Runs a modal pick-one list dialog. Lines go in through AddItem before DoModal, and OnInitDialog
 * copies them into the list box and highlights the preselected data. Each change in the find box
 * calls FindTyped, which moves the highlight by prefix first and then by the lookup. A miss sets
 * m_bFindMissed, which blocks OK until a search succeeds or a line is picked by hand. OnOK stores
 * the highlighted line's item data in m_nSelectedData.
 */
#include "widgets/DialogSelectOne.h"

#include "widgets/ControlHelpers.h"
#include "common/QuestionBox.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"
#include "platform/ui/ListBox.h"

namespace {

constexpr int kIdFind = 1393;
constexpr int kIdList = 1394;
constexpr int kIdSelect = 1000;
// The help context HandleHelpKey uses for this dialog.
constexpr uint32_t kHelpContext = 0x20000 + 150;

const ui::DialogTemplate kSelectOneTemplate{150, "Dialog", 0, 0, {
    {ui::Ctl::Label, -1, "Find"},
    {ui::Ctl::Edit, kIdFind, ""},
    {ui::Ctl::ListBox, kIdList, ""},
    {ui::Ctl::DefButton, kIdSelect, "OK/Select"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogSelectOne::CDialogSelectOne(const std::string& title, int32_t preselected,
                                   ui::Window* parent)
    : ui::Dialog(kSelectOneTemplate, parent),
      m_strTitle(title),
      m_nPreselected(preselected)
{
}

void CDialogSelectOne::AddItem(uint32_t data, const std::string& text)
{
    m_aItemData.push_back(data);
    m_aTexts.push_back(text);
}

void CDialogSelectOne::SetLookup(std::function<int64_t(const std::string&)> lookup, std::string notFound)
{
    m_lookup = std::move(lookup);
    m_strNotFound = std::move(notFound);
}

bool CDialogSelectOne::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // Reset on each opening, so a cancelled dialog reports -1.
    m_nSelectedData = -1;
    ui::ListBox* list = List(kIdList);
    if (!list) return true;
    int select = -1;
    for (size_t i = 0; i < m_aTexts.size(); ++i) {
        // The list box may sort, so the returned index, not i, carries the item data and the
        // preselection.
        const int index = list->AddString(m_aTexts[i]);
        list->SetItemData(index, static_cast<intptr_t>(m_aItemData[i]));
        // The first line whose data equals m_nPreselected wins.
        if (select < 0 && static_cast<int32_t>(m_aItemData[i]) == m_nPreselected) select = index;
    }
    // When no line matches, the first line is highlighted.
    if (list->GetCount() > 0) list->SetCurSel(select >= 0 ? select : 0);
    return true;
}

// The first line beginning with what is typed, by its letters (case and accents folded, as the
// list is sorted); else the line of the code or membership number typed. The highlight moves to
// it, so OK takes the line the clerk sees.
void CDialogSelectOne::FindTyped()
{
    ui::ListBox* list = List(kIdList);
    if (!list) return;
    const std::string find = GetDlgItemText(kIdFind);
    m_bFindMissed = false;
    // Emptying the find box clears the miss and leaves the highlight where it is.
    if (find.empty()) return;
    for (int i = 0; i < list->GetCount(); ++i) {
        if (host::StartsWithByLetters(list->GetText(i), find)) {
            list->SetCurSel(i);
            return;
        }
    }
    // A missing lookup, or one returning a negative value, skips this second search.
    const int64_t data = m_lookup ? m_lookup(find) : -1;
    for (int i = 0; data >= 0 && i < list->GetCount(); ++i)
        if (static_cast<uint32_t>(list->GetItemData(i)) == static_cast<uint32_t>(data)) {
            list->SetCurSel(i);
            return;
        }
    m_bFindMissed = true;
}

void CDialogSelectOne::OnOK()
{
    // What is typed matches no line: say so rather than take a line the find did not reach.
    if (m_bFindMissed) {
        // m_strNotFound is used as a format with the typed text as its one argument.
        GetResponse(Format(m_strNotFound.c_str(), GetDlgItemText(kIdFind).c_str()), MB_OK);
        GotoDlgCtrl(kIdFind);
        return;
    }
    ui::ListBox* list = List(kIdList);
    const int index = list ? list->GetCurSel() : -1;
    // With no highlighted line the result is -1.
    m_nSelectedData = index >= 0 ? static_cast<int32_t>(list->GetItemData(index)) : -1;
    EndDialog(ui::IDOK);
}

bool CDialogSelectOne::OnCommand(int id, int code)
{
    if (id == kIdFind && code == ui::EN_CHANGE) {
        FindTyped();
        return true;
    }
    // Picking a line by hand clears the miss, so OK then takes that line.
    if (id == kIdList && code == ui::LBN_SELCHANGE) m_bFindMissed = false;
    // A double click on a line acts like the Select button.
    if ((id == kIdSelect && code == ui::BN_CLICKED) || (id == kIdList && code == ui::LBN_DBLCLK)) {
        OnOK();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

bool CDialogSelectOne::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
