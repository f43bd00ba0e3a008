/*
 * Lists the categories of type m_cType, or of every type with the type name in front when m_cType
 * is 0. With a nonzero m_cBlock, only categories whose first parameter equals it are listed. Add,
 * Edit and Delete call the database's table operations on the chosen category and then refill the
 * list. The base CRefreshHoldDialog gets the database and the label "CDialogCategoryList".
 */
#include "dialogs/DialogCategoryList.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"

namespace {

constexpr int kCategoryListIdList = 1009;
constexpr int kCategoryListIdAdd = 1012;
constexpr int kCategoryListIdEdit = 1017;
constexpr int kCategoryListIdDelete = 1014;

const ui::DialogTemplate kCategoryListTemplate{205, "Category list", 266, 226, {
    {ui::Ctl::ListBox, kCategoryListIdList, "", ui::LBS_SORT},
    {ui::Ctl::Button, kCategoryListIdAdd, "Add"},
    {ui::Ctl::Button, kCategoryListIdEdit, "Edit"},
    {ui::Ctl::Button, kCategoryListIdDelete, "Delete"},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel", ui::WS_HIDDEN},
}};

}  // namespace

CDialogCategoryList::CDialogCategoryList(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kCategoryListTemplate, parent, database, "CDialogCategoryList")
{
}

bool CDialogCategoryList::OnInitDialog()
{
    CRefreshHoldDialog::OnInitDialog();
    // Add is shown only when a type is set, since a new category takes its type from m_cType.
    ShowDlgItem(kCategoryListIdAdd, m_cType != 0);
    FillList();
    return true;
}

void CDialogCategoryList::FillList()
{
    ui::ListBox* list = List(kCategoryListIdList);
    if (list == nullptr || m_pDatabase == nullptr) return;
    list->ResetContent();
    std::vector<CCategory*> categories;
    m_pDatabase->CollectCategoriesByType(m_cType, categories);
    for (const CCategory* c : categories) {
        // A block of 0 lists categories of every block.
        if (m_cBlock != 0 && c->m_Params[0] != static_cast<uint8_t>(m_cBlock)) continue;
        const std::string prefix = m_cType == 0 ? m_pDatabase->GetCategoryTypeName(c) + ": " : std::string();
        // The list sorts its strings, so the code goes in as item data at the index AddString
        // returns; for example, "Beginner [Code 12]".
        const int at = list->AddString(Format("%s%s [Code %u]", prefix.c_str(), c->m_sName.c_str(), c->m_nCode));
        list->SetItemData(at, static_cast<intptr_t>(c->m_nCode));
    }
}

bool CDialogCategoryList::OnCommand(int id, int code)
{
    // Only clicks on the three buttons are handled here; OK and other notices go to the base.
    if (code != ui::BN_CLICKED || (id != kCategoryListIdAdd && id != kCategoryListIdEdit && id != kCategoryListIdDelete))
        return CRefreshHoldDialog::OnCommand(id, code);
    if (m_pDatabase == nullptr) return true;
    if (id == kCategoryListIdAdd) {
        // The new category gets this dialog's type and block through the token.
        const stDataToken request = MakeDataToken(m_cType, 0.0, nullptr, static_cast<uint8_t>(m_cBlock));
        m_pDatabase->AddTableItem(TABLE_CATEGORY, LOC_NONE, nullptr, 1, 0, &request);
        FillList();
        return true;
    }
    ui::ListBox* list = List(kCategoryListIdList);
    // A missing list counts as no selection.
    const int selected = list ? list->GetCurSel() : -1;
    if (selected < 0) {
        GetResponse("No Category selected", MB_OK);
        return true;
    }
    // The item data is the category code set in FillList.
    const uint32_t category = static_cast<uint32_t>(list->GetItemData(selected));
    if (id == kCategoryListIdEdit) m_pDatabase->EditTableItem(TABLE_CATEGORY, category, nullptr);
    else m_pDatabase->DeleteTableItem(TABLE_CATEGORY, category, 1);
    FillList();
    return true;
}
