/*
 * Edits one package record in a modal dialog: its name, price, program category and the price-list
 * items it bundles. OnInitDialog loads the caller's m_pPackage into the form and keeps a snapshot
 * in m_Copy. StoreForm writes the form back into the package, and both OK and Cancel compare the
 * package with that snapshot to tell whether anything changed. The item list allows several
 * selections, and each row's data is a price-list code. The list is rebuilt from the package's
 * stored codes each time the price list is edited.
 */
#include "dialogs/DialogPackageEdit.h"

#include <algorithm>

#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogPricelist.h"
#include "platform/host/Format.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kPackageEditIdName = 1243;
constexpr int kIdItems = 1309;
constexpr int kPackageEditIdProgram = 1015;
constexpr int kPackageEditIdPrice = 1003;
constexpr int kPackageEditIdPriceList = 1310;
constexpr int kPackageEditIdOk = 1000;

const ui::DialogTemplate kPackageEditTemplate{214, "Specify package data", 273, 237, {
    {ui::Ctl::Label, -1, "Package name"},
    {ui::Ctl::Edit, kPackageEditIdName, ""},
    {ui::Ctl::Label, -1, "Select price list items"},
    {ui::Ctl::ListBox, kIdItems, "", ui::LBS_MULTIPLESEL},
    {ui::Ctl::Label, -1, "Program"},
    {ui::Ctl::ComboBox, kPackageEditIdProgram, ""},
    {ui::Ctl::Label, -1, "Price"},
    {ui::Ctl::Edit, kPackageEditIdPrice, ""},
    {ui::Ctl::Button, kPackageEditIdPriceList, "Edit price list"},
    {ui::Ctl::DefButton, kPackageEditIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogPackageEdit::CDialogPackageEdit(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kPackageEditTemplate, parent, database, "CDialogPackageEdit", kPackageEditIdOk)
{
}

bool CDialogPackageEdit::OnInitDialog()
{
    // The caller must set both the package and the database before the dialog opens; without
    // either one it closes at once as cancelled.
    if (m_pPackage == nullptr || m_pDatabase == nullptr) {
        EndDialog(ui::IDCANCEL);
        return false;
    }
    SubclassDlgItem(kPackageEditIdProgram, m_Program);
    m_strName = m_pPackage->m_sName;
    m_dPrice = m_pPackage->m_dPrice;
    CRefreshHoldDialog::OnInitDialog();
    m_pDatabase->FillCategoryComboBox(&m_Program, 'P', m_pPackage->m_nProgram, 1, 0, NO_CODE);
    SelectCode(m_Program, m_pPackage->m_nProgram, true);
    FillItemList();
    // The snapshot is taken from the untouched package after the form is filled, so OK or Cancel
    // with nothing altered compares equal.
    m_Copy.CopyFrom(*m_pPackage);
    return true;
}

void CDialogPackageEdit::FillItemList()
{
    ui::ListBox* list = List(kIdItems);
    if (list == nullptr) return;
    list->ResetContent();
    const auto& codes = m_pPackage->m_Items;
    // Rows follow the database's price-list order. Each row's data is the item code, which
    // StoreForm reads back.
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PRICELIST)) {
        const CPriceListItem* item = static_cast<const CPriceListItem*>(e.pItem);
        const int at = list->AddString(Format("%s %s", item->m_sName.c_str(),
                                              FormatErrorCode(static_cast<int>(item->m_nCode), item->m_nSequence).c_str()));
        list->SetItemData(at, static_cast<intptr_t>(item->m_nCode));
        // A row starts selected when its code is among the package's stored items.
        if (std::find(codes.begin(), codes.end(), item->m_nCode) != codes.end()) list->SetSel(at, true);
    }
}

void CDialogPackageEdit::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kPackageEditIdName, m_strName);
    dx.Text(kPackageEditIdPrice, m_dPrice);
}

bool CDialogPackageEdit::PreTranslateMessage(const ui::Msg& msg)
{
    ui::ListBox* list = List(kIdItems);
    // A left click with Shift held on the item list goes to the shared helper instead of the
    // list's own handling.
    if (list && msg.window == list && msg.message == ui::WM_LBUTTONDOWN && (msg.wParam & ui::MK_SHIFT)) {
        SelectListItemAtPointMulti(msg, *list);
        return true;
    }
    return CRefreshHoldDialog::PreTranslateMessage(msg);
}

bool CDialogPackageEdit::OnCommand(int id, int code)
{
    if (code == ui::BN_CLICKED && id == kPackageEditIdOk) {
        OnOkButton();
        return true;
    }
    if (code == ui::BN_CLICKED && id == kPackageEditIdPriceList) {
        CDialogPricelist::Show(*m_pDatabase, this);
        // What was chosen since the last store is not kept.
        FillItemList();
        return true;
    }
    return CRefreshHoldDialog::OnCommand(id, code);
}

bool CDialogPackageEdit::StoreForm()
{
    // When the exchange fails, for example on a price that is not a number, the package is left
    // unchanged.
    if (!UpdateData(true)) return false;
    m_pPackage->m_sName = m_strName;
    m_pPackage->m_nProgram = GetSelectedCode(m_Program);
    m_pPackage->m_dPrice = m_dPrice;
    // Items are rebuilt from the selected rows in list order, so the stored order follows the
    // price list and not the order of clicking.
    m_pPackage->m_Items.clear();
    if (ui::ListBox* list = List(kIdItems))
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetSel(i) > 0) m_pPackage->m_Items.push_back(static_cast<uint32_t>(list->GetItemData(i)));
    return true;
}

void CDialogPackageEdit::OnOkButton()
{
    ui::ListBox* list = List(kIdItems);
    // A package with no price-list item is refused before anything is written.
    if (list == nullptr || list->GetSelCount() == 0) {
        GetResponse("No pricelist items selected.", MB_OK);
        return;
    }
    if (!StoreForm()) return;
    // With nothing changed the dialog closes as cancelled, so the caller stores nothing.
    if (m_pPackage->IsEqual(m_Copy)) {
        EndDialog(ui::IDCANCEL);
        return;
    }
    // Opened by a store road, the package is stored now: refused or not written, the dialog stays.
    if (m_pDatabase && m_pDatabase->StoreFromDialog(m_pPackage) == 0) return;
    EndDialog(ui::IDOK);
}

void CDialogPackageEdit::OnCancel()
{
    // Changes are found by storing the form into the package and comparing it with the snapshot.
    // When the form cannot be read, the dialog closes without asking.
    if (m_pPackage == nullptr || !StoreForm()) {
        ui::Dialog::OnCancel();
        return;
    }
    if (!m_pPackage->IsEqual(m_Copy) &&
        !ConfirmLosingData("You have altered some data. Are you sure you want to cancel?"))
        return;
    ui::Dialog::OnCancel();
}
