/*
 * Lists the package table and lets the clerk add, edit, delete, copy, paste and reorder packages.
 * Each action goes straight to the database, and LoadListbox then rebuilds the list. Each row's
 * data is the package code, while add, paste and move pass the row index as a table position.
 * m_nSelectAfterLoad carries the row to select across the rebuild. m_CopyBuffer, together with
 * m_nBufferFull, holds the one package that Copy or Cut saved for Paste.
 */
#include "dialogs/DialogPackageList.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kPackageListIdList = 1303;
constexpr int kPackageListIdAdd = 1304;
constexpr int kPackageListIdEdit = 1305;
constexpr int kIdCut = 1306;
constexpr int kIdCopy = 1307;
constexpr int kIdPaste = 1308;
constexpr int kIdUp = 1099;
constexpr int kIdDown = 1104;
constexpr int kPackageListIdOk = 1000;

const ui::DialogTemplate kPackageListTemplate{213, "Packages", 305, 255, {
    {ui::Ctl::Label, -1, "Currently specified packages"},
    {ui::Ctl::ListBox, kPackageListIdList, ""},
    {ui::Ctl::Button, kPackageListIdAdd, "Add new package"},
    {ui::Ctl::Button, kPackageListIdEdit, "Edit package"},
    {ui::Ctl::Button, kIdCut, "Cut/delete package"},
    {ui::Ctl::Button, kIdCopy, "Copy package"},
    {ui::Ctl::Button, kIdPaste, "Paste package"},
    {ui::Ctl::Button, kIdUp, "Move up"},
    {ui::Ctl::Button, kIdDown, "Move down"},
    {ui::Ctl::DefButton, kPackageListIdOk, "OK"},
}};

}  // namespace

CDialogPackageList::CDialogPackageList(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kPackageListTemplate, parent, database, "CDialogPackageList", kPackageListIdOk)
{
}

bool CDialogPackageList::OnInitDialog()
{
    CRefreshHoldDialog::OnInitDialog();
    // A wide horizontal extent lets long names, with their code, scroll sideways.
    if (ui::ListBox* list = List(kPackageListIdList)) list->SetHorizontalExtent(600);
    LoadListbox();
    return true;
}

void CDialogPackageList::LoadListbox()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDialogPackageList::LoadListbox\n");
    ui::ListBox* list = List(kPackageListIdList);
    if (list == nullptr || m_pDatabase == nullptr) return;
    // The scroll position is kept across the rebuild so the list does not jump back to the top.
    const int top = list->GetTopIndex();
    list->ResetContent();
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PACKAGE)) {
        const CPackageRecord* p = static_cast<const CPackageRecord*>(e.pItem);
        const int at = list->AddString(Format("%s %s", p->m_sName.c_str(),
                                              FormatErrorCode(static_cast<int>(p->m_nCode), p->m_nSequence).c_str()));
        list->SetItemData(at, static_cast<intptr_t>(p->m_nCode));
    }
    list->SetTopIndex(top);
    const int count = list->GetCount();
    // An index out of range selects the last row. Add with nothing selected sets -1, so the last
    // row comes up selected. After cutting row 4 of five rows, four rows are left, index 4 is out
    // of range, and row 3 is selected.
    if (count > 0) list->SetCurSel(m_nSelectAfterLoad < 0 || m_nSelectAfterLoad >= count ? count - 1 : m_nSelectAfterLoad);
}

bool CDialogPackageList::PreTranslateMessage(const ui::Msg& msg)
{
    ui::ListBox* list = List(kPackageListIdList);
    // A right click selects the row under the pointer and opens it for editing at once.
    if (list && msg.window == list && msg.message == ui::WM_RBUTTONDOWN) {
        SelectListItemAtPoint(msg, *list);
        Edit();
        return true;
    }
    return CRefreshHoldDialog::PreTranslateMessage(msg);
}

bool CDialogPackageList::OnCommand(int id, int code)
{
    // Every notification from the list is consumed here; only a double-click acts.
    if (id == kPackageListIdList) {
        if (code == ui::LBN_DBLCLK) Edit();
        return true;
    }
    if (code != ui::BN_CLICKED) return CRefreshHoldDialog::OnCommand(id, code);
    switch (id) {
    case kPackageListIdAdd: Add(); return true;
    case kPackageListIdEdit: Edit(); return true;
    case kIdCut: Cut(); return true;
    case kIdCopy: Copy(); return true;
    case kIdPaste: Paste(); return true;
    case kIdUp: Move(-1); return true;
    case kIdDown: Move(1); return true;
    case kPackageListIdOk: EndDialog(ui::IDOK); return true;
    default: return CRefreshHoldDialog::OnCommand(id, code);
    }
}

int CDialogPackageList::SelectedOrSay()
{
    ui::ListBox* list = List(kPackageListIdList);
    // Returns -1 after telling the clerk when no row is selected; every caller stops on a negative
    // result.
    const int at = list ? list->GetCurSel() : -1;
    if (at < 0) GetResponse("No item selected", MB_OK);
    return at;
}

void CDialogPackageList::Add()
{
    ui::ListBox* list = List(kPackageListIdList);
    const int at = list ? list->GetCurSel() : -1;
    // With a row selected, its index is passed as the table position; with none, LOC_NONE is
    // passed. Paste makes the same call with the copy buffer instead of null.
    m_pDatabase->AddTableItem(TABLE_PACKAGE, at < 0 ? LOC_NONE : static_cast<uint32_t>(at), nullptr, 0, 0, nullptr);
    m_nSelectAfterLoad = at;
    LoadListbox();
}

void CDialogPackageList::Edit()
{
    const int at = SelectedOrSay();
    if (at < 0) return;
    m_nSelectAfterLoad = at;
    // Editing goes by the row's stored code, not by its index.
    m_pDatabase->EditTableItem(TABLE_PACKAGE, static_cast<uint32_t>(List(kPackageListIdList)->GetItemData(at)), nullptr);
    LoadListbox();
}

void CDialogPackageList::Copy()
{
    const int at = SelectedOrSay();
    if (at < 0) return;
    const auto* p = static_cast<const CPackageRecord*>(
        m_pDatabase->GetItem(TABLE_PACKAGE, static_cast<uint32_t>(List(kPackageListIdList)->GetItemData(at))));
    if (p == nullptr) return;
    m_CopyBuffer.CopyFrom(*p);
    // Copying leaves the table as it is, so the list is not reloaded.
    m_nBufferFull = 1;
}

void CDialogPackageList::Cut()
{
    const int at = SelectedOrSay();
    if (at < 0) return;
    const uint32_t code = static_cast<uint32_t>(List(kPackageListIdList)->GetItemData(at));
    // The package goes into the buffer before it is deleted, so Paste can bring it back. If it
    // cannot be found, the row's code is still deleted.
    if (const auto* p = static_cast<const CPackageRecord*>(m_pDatabase->GetItem(TABLE_PACKAGE, code))) {
        m_CopyBuffer.CopyFrom(*p);
        m_nBufferFull = 1;
    }
    m_nSelectAfterLoad = at;
    m_pDatabase->DeleteTableItem(TABLE_PACKAGE, code, 1);
    LoadListbox();
}

void CDialogPackageList::Paste()
{
    // Paste needs an earlier Copy or Cut. The buffer stays full afterwards, so the same package
    // can be pasted several times.
    if (m_nBufferFull == 0) {
        GetResponse("Copy buffer empty", MB_OK);
        return;
    }
    ui::ListBox* list = List(kPackageListIdList);
    const int at = list ? list->GetCurSel() : -1;
    m_pDatabase->AddTableItem(TABLE_PACKAGE, at < 0 ? LOC_NONE : static_cast<uint32_t>(at), &m_CopyBuffer, 0, 0,
                              nullptr);
    m_nSelectAfterLoad = at;
    LoadListbox();
}

void CDialogPackageList::Move(int step)
{
    const int at = SelectedOrSay();
    if (at < 0) return;
    const int count = List(kPackageListIdList)->GetCount();
    // The first row cannot move up and the last cannot move down; both cases are reported and
    // nothing moves.
    if (step < 0 && at == 0) {
        GetResponse("Can't move first item up", MB_OK);
        return;
    }
    if (step > 0 && at == count - 1) {
        GetResponse("Can't move last item down", MB_OK);
        return;
    }
    const uint32_t from = static_cast<uint32_t>(at);
    // For row 3 the call passes 3, 3 and 2 when moving up, and 3, 3 and 5 when moving down.
    m_pDatabase->MoveItemsInTable(TABLE_PACKAGE, from, from, step < 0 ? from - 1 : from + 2);
    // The selection follows the moved package to its new row.
    m_nSelectAfterLoad = at + step;
    LoadListbox();
}
