/*
 * Shows every item of the price-list table and lets the user add, edit, delete and purge items
 * through the database, filling the list again after each change. Show runs the dialog modally and
 * publishes it in g_pOpenPriceList so that Open can reach it while it runs, putting the previous
 * pointer back when DoModal returns. OnInitDialog takes the refresh hold on the database before
 * the first fill and OnDestroy releases it. Each list line carries its item's code as item data,
 * which edit and delete read back to name the item to the database.
 */
#include "dialogs/DialogPricelist.h"

#include "common/DateTime.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "widgets/ControlHelpers.h"
#include "widgets/Prompts.h"

#include <vector>

namespace {

constexpr int kPricelistIdList = 1067;
constexpr int kPricelistIdEdit = 1017;
constexpr int kPricelistIdDelete = 1014;
constexpr int kIdPurge = 1435;
constexpr uint32_t kPricelistHelpContext = 0x20000 + 232;

struct AddButton {
    int id;
    char kind;
};
// Each add button with the kind handed to AddItem as the new item's type hint; the merchandise
// button 1012 gives kind 0. OnCommand scans this table before its switch.
constexpr AddButton kAddButtons[] = {{1413, 'p'}, {1414, 's'}, {1415, 'T'}, {1416, 'N'}, {1012, 0}, {1013, 'D'}};

const ui::DialogTemplate kPricelistTemplate{232, "Price list items", 0, 0, {
    {ui::Ctl::ListBox, kPricelistIdList, "", ui::LBS_SORT},
    {ui::Ctl::GroupBox, -1, "Add to price list"},
    {ui::Ctl::Button, 1413, "Activity or block of activities scheduled by student\ne.g. Private lessons, floor use"},
    {ui::Ctl::Button, 1414, "Activity or block of activities scheduled by studio\ne.g. Group classes, workshops"},
    {ui::Ctl::Button, 1415,
     "Block of unspecified studio activities for limited time period\ne.g. Any type of group classes for thirty days"},
    {ui::Ctl::Button, 1416, "Block of a set number of unspecified studio activities\ne.g. Thirty of any type of group lessons"},
    {ui::Ctl::Button, 1012, "Merchandise/Miscellaneous item"},
    {ui::Ctl::Button, 1013, "Discount item"},
    {ui::Ctl::Button, kPricelistIdEdit, "Edit"},
    {ui::Ctl::Button, kPricelistIdDelete, "Delete"},
    {ui::Ctl::Button, kIdPurge, "Purge old classes"},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

// The dialog inside Show, or null; it points at a local of Show, so it is valid only during
// DoModal.
CDialogPricelist* g_pOpenPriceList = nullptr;

}  // namespace

CDialogPricelist::CDialogPricelist(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kPricelistTemplate, parent), m_pDB(database)
{
}

void CDialogPricelist::Show(CDatabase& database, ui::Window* parent)
{
    CDialogPricelist dialog(&database, parent);
    // Kept so that a Show run from inside another one leaves the outer dialog as the open one when
    // it ends.
    CDialogPricelist* previous = g_pOpenPriceList;
    g_pOpenPriceList = &dialog;
    dialog.DoModal();
    g_pOpenPriceList = previous;
}

CDialogPricelist* CDialogPricelist::Open() { return g_pOpenPriceList; }

bool CDialogPricelist::OnInitDialog()
{
    // Held from here until OnDestroy, for the whole life of the dialog.
    m_Hold.Take(m_pDB);
    ui::Dialog::OnInitDialog();
    FillList();
    return true;
}

void CDialogPricelist::OnDestroy()
{
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

void CDialogPricelist::FillList()
{
    ui::ListBox* list = List(kPricelistIdList);
    // With no list control or no database the list is left as it is.
    if (!list || !m_pDB) return;
    // The item selected stays selected wherever another desk's change puts it.
    RefillKeepingRecord(*this, kPricelistIdList, [&] { FillLines(*list); });
}

void CDialogPricelist::FillLines(ui::ListBox& list)
{
    list.ResetContent();
    // Lines are added in the table's order, but the list box is sorted, so they show in order of
    // their text, for example "Salsa [Code 7]" for an item with no dates.
    for (const stIndex& e : *m_pDB->GetItemList(TABLE_PRICELIST)) {
        const auto* item = static_cast<const CPriceListItem*>(e.pItem);
        const std::string line =
            item->m_Dates.empty()
                ? Format("%s [Code %u]", item->m_sName.c_str(), item->m_nCode)
                : Format("%s, %s - %s [Code %u]", item->m_sName.c_str(),
                         FormatDateTime(item->m_Dates.front(), "%m/%d/%Y").c_str(),
                         FormatDateTime(item->m_Dates.back(), "%m/%d/%Y").c_str(), item->m_nCode);
        const int at = list.AddString(line);
        // The code is set on the index AddString returns, because sorting may place the line
        // anywhere.
        list.SetItemData(at, static_cast<intptr_t>(item->m_nCode));
    }
}

void CDialogPricelist::AddItem(char kind)
{
    stDataToken hint;
    hint.type = kind;
    m_pDB->AddTableItem(TABLE_PRICELIST, LOC_NONE, nullptr, 1, LOC_NONE, &hint);
    FillList();
}

void CDialogPricelist::EditItem()
{
    ui::ListBox* list = List(kPricelistIdList);
    if (!list) return;
    // A negative result leaves without editing.
    const intptr_t code = GetListSelData(*list, "No item selected");
    if (code < 0) return;
    m_pDB->EditTableItem(TABLE_PRICELIST, static_cast<uint32_t>(code), nullptr);
    FillList();
}

void CDialogPricelist::DeleteItem()
{
    ui::ListBox* list = List(kPricelistIdList);
    if (!list) return;
    const intptr_t code = GetListSelData(*list, "No item selected");
    if (code < 0) return;
    m_pDB->DeleteTableItem(TABLE_PRICELIST, static_cast<uint32_t>(code), 1);
    FillList();
}

void CDialogPricelist::PurgeOldClasses()
{
    // Items whose last date falls before this time of today count as over.
    const DATE noon = GetToday(12);
    // The codes first: each deletion may refresh and rebuild the table.
    std::vector<uint32_t> old;
    const std::vector<stIndex>& items = *m_pDB->GetItemList(TABLE_PRICELIST);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto* item = static_cast<const CPriceListItem*>(it->pItem);
        // Items with no dates are never purged.
        if (!item->m_Dates.empty() && item->m_Dates.back() < noon) old.push_back(item->m_nCode);
    }
    for (uint32_t code : old)
        if (m_pDB->GetItem(TABLE_PRICELIST, code)) m_pDB->DeleteTableItem(TABLE_PRICELIST, code, 1);
    FillList();
}

bool CDialogPricelist::OnCommand(int id, int code)
{
    // A double-click on a line edits it, as in the other lists.
    if (id == kPricelistIdList && code == ui::LBN_DBLCLK) {
        EditItem();
        return true;
    }
    // Notifications other than clicks go to the base dialog.
    if (code != ui::BN_CLICKED) return ui::Dialog::OnCommand(id, code);
    for (const AddButton& b : kAddButtons) {
        if (id == b.id) {
            AddItem(b.kind);
            return true;
        }
    }
    switch (id) {
    case kPricelistIdEdit: EditItem(); return true;
    case kPricelistIdDelete: DeleteItem(); return true;
    case kIdPurge: PurgeOldClasses(); return true;
    default: return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogPricelist::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kPricelistHelpContext)) return true;
    // Return on the list edits the chosen line.
    if (msg.message == ui::WM_KEYDOWN && msg.wParam == static_cast<uintptr_t>(ui::VK_RETURN) &&
        GetFocusId() == kPricelistIdList) {
        EditItem();
        return true;
    }
    // Other Enter presses go to MoveOnEnterKey.
    if (msg.message == ui::WM_KEYDOWN && MoveOnEnterKey(*this, msg)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
