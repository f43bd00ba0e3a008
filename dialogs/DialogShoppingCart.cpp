/*
 * Runs a counter sale. The cart is held as three parallel vectors (codes, names, prices); OnSelect
 * and OnDelete always change all three together, and ShowCart rebuilds the cart list and the total
 * from them. CollectData reads the purchaser, status, payment type, date and account, then settles
 * the receipt number through m_Receipt. Both OK and Print receipt go through CollectData. DoModal
 * ends the receipt-number offer once the modal loop returns, however the dialog closed.
 */
#include "dialogs/DialogShoppingCart.h"

#include "common/Money.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogReceivedPayment.h"
#include "platform/host/Format.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace {

// Control ids; each must match its entry in the template below.
constexpr int kShoppingCartIdLookUp = 1146;
constexpr int kShoppingCartIdAddPerson = 1406;
constexpr int kIdPurchaser = 1417;
constexpr int kShoppingCartIdPriceList = 1373;
constexpr int kIdSelect = 1375;
constexpr int kIdCart = 1374;
constexpr int kShoppingCartIdDelete = 1014;
constexpr int kShoppingCartIdScheduled = 1210;
constexpr int kShoppingCartIdUnscheduled = 1127;
constexpr int kShoppingCartIdPaid = 1129;
constexpr int kShoppingCartIdCheck = 1212;
constexpr int kShoppingCartIdCard = 1133;
constexpr int kShoppingCartIdCash = 1132;
constexpr int kShoppingCartIdAmount = 1136;
constexpr int kShoppingCartIdID = 1134;
constexpr int kShoppingCartIdReceipt = 1371;
constexpr int kShoppingCartIdDate = 1010;
constexpr int kShoppingCartIdSpin = 1037;
constexpr int kShoppingCartIdAccount = 1147;
constexpr int kShoppingCartIdPrintReceipt = 1372;
constexpr int kShoppingCartIdOk = 1000;

const ui::DialogTemplate kCartTemplate{305, "Shopping cart", 340, 200, {
    {ui::Ctl::Button, kShoppingCartIdLookUp, "Look up in database"},
    {ui::Ctl::Button, kShoppingCartIdAddPerson, "Add to database"},
    {ui::Ctl::Label, kIdPurchaser, "Purchaser"},
    {ui::Ctl::ListBox, kShoppingCartIdPriceList, ""},
    {ui::Ctl::Button, kIdSelect, "Select->"},
    {ui::Ctl::ListBox, kIdCart, ""},
    {ui::Ctl::Button, kShoppingCartIdDelete, "Delete"},
    {ui::Ctl::Radio, kShoppingCartIdScheduled, "Scheduled", ui::WS_GROUP},
    {ui::Ctl::Radio, kShoppingCartIdUnscheduled, "Unscheduled"},
    {ui::Ctl::Radio, kShoppingCartIdPaid, "Paid"},
    {ui::Ctl::Radio, kShoppingCartIdCheck, "Check", ui::WS_GROUP},
    {ui::Ctl::Radio, kShoppingCartIdCard, "Credit card"},
    {ui::Ctl::Radio, kShoppingCartIdCash, "Cash"},
    {ui::Ctl::Label, -1, "Amount"},
    {ui::Ctl::Edit, kShoppingCartIdAmount, ""},
    {ui::Ctl::Label, -1, "ID"},
    {ui::Ctl::Edit, kShoppingCartIdID, ""},
    {ui::Ctl::Label, -1, "Receipt number"},
    {ui::Ctl::Edit, kShoppingCartIdReceipt, "", ui::ES_NUMBER},
    {ui::Ctl::Edit, kShoppingCartIdDate, ""},
    {ui::Ctl::Spin, kShoppingCartIdSpin, ""},
    {ui::Ctl::Label, -1, "Account"},
    {ui::Ctl::ComboBox, kShoppingCartIdAccount, ""},
    {ui::Ctl::Button, kShoppingCartIdPrintReceipt, "Print receipt"},
    {ui::Ctl::DefButton, kShoppingCartIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogShoppingCart::CDialogShoppingCart(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kCartTemplate, parent, database, "CDialogShoppingCart", kShoppingCartIdOk)
{
}

int CDialogShoppingCart::DoModal()
{
    const int result = CRefreshHoldDialog::DoModal();
    // End is called for every result, including OK, Cancel and an early return from OnInitDialog.
    m_Receipt.End();
    return result;
}

bool CDialogShoppingCart::OnInitDialog()
{
    // Without a database nothing can be filled, so the dialog cancels before touching any control.
    if (m_pDatabase == nullptr) {
        EndDialog(ui::IDCANCEL);
        return false;
    }
    SubclassDlgItem(kShoppingCartIdAccount, m_Account);
    CRefreshHoldDialog::OnInitDialog();
    AddRadioPair(m_StatusButtons, kShoppingCartIdScheduled, 'S');
    AddRadioPair(m_StatusButtons, kShoppingCartIdUnscheduled, 'U');
    AddRadioPair(m_StatusButtons, kShoppingCartIdPaid, 'R');
    // The status defaults to 'R', which checks Paid; the type defaults to 'A', which checks Cash.
    // 'R' means Paid in the status group but Credit card in the type group.
    SetRadioGroup(*this, m_StatusButtons, static_cast<uint8_t>(m_cStatus));
    AddRadioPair(m_TypeButtons, kShoppingCartIdCheck, 'C');
    AddRadioPair(m_TypeButtons, kShoppingCartIdCard, 'R');
    AddRadioPair(m_TypeButtons, kShoppingCartIdCash, 'A');
    SetRadioGroup(*this, m_TypeButtons, static_cast<uint8_t>(m_cType));
    FillPriceList();
    ShowCart();
    // The payment date starts as today.
    m_dDate = GetToday(0);
    m_Date.Attach(this, kShoppingCartIdDate, m_dDate, 1);
    CentreDateSpin(*this, kShoppingCartIdSpin);
    // The account starts as the stored default for payments; CollectData saves a different choice
    // as the new default.
    m_nAccount = m_pDatabase->GetDefaultAccount(param::kAccountPayments);
    m_pDatabase->FillCategoryComboBox(&m_Account, 'A', m_nAccount, 1, 0, NO_CODE);
    SelectCode(m_Account, m_nAccount, true);
    // The amount cannot be typed: ShowCart writes the cart total into it.
    EnableDlgItem(kShoppingCartIdAmount, false);
    // The offered receipt number goes into m_nReceipt before UpdateData(false) copies it into the
    // edit.
    m_nReceipt = m_Receipt.Show(*m_pDatabase, NO_CODE);
    UpdateData(false);
    ShowPurchaser();
    // Printing is possible only when a receipt printer function has been set.
    EnableDlgItem(kShoppingCartIdPrintReceipt, static_cast<bool>(CDialogReceivedPayment::ReceiptPrinterSeam()));
    return true;
}

void CDialogShoppingCart::DoDataExchange(ui::DataExchange& dx)
{
    // Only the ID and the receipt number are exchanged here; the radio groups, date and account
    // are read by hand in CollectData.
    dx.Text(kShoppingCartIdID, m_strID);
    dx.Text(kShoppingCartIdReceipt, m_nReceipt);
}

bool CDialogShoppingCart::OnCommand(int id, int code)
{
    // The spin is handled before the BN_CLICKED filter because its notification is UDN_DELTAPOS.
    if (id == kShoppingCartIdSpin) {
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, kShoppingCartIdSpin, m_Date);
        return true;
    }
    // A double-click on the price list adds the item, just as Select does.
    if (id == kShoppingCartIdPriceList && code == ui::LBN_DBLCLK) {
        OnSelect();
        return true;
    }
    // Every other notification from a non-button control goes to the base class.
    if (code != ui::BN_CLICKED) return CRefreshHoldDialog::OnCommand(id, code);
    switch (id) {
    case kShoppingCartIdOk: OnOkButton(); return true;
    case kShoppingCartIdLookUp: LookUpPerson(); return true;
    case kShoppingCartIdAddPerson: AddPerson(); return true;
    case kIdSelect: OnSelect(); return true;
    case kShoppingCartIdDelete: OnDelete(); return true;
    case kShoppingCartIdPrintReceipt: PrintReceipt(); return true;
    default: return CRefreshHoldDialog::OnCommand(id, code);
    }
}

void CDialogShoppingCart::FillPriceList()
{
    ui::ListBox* list = List(kShoppingCartIdPriceList);
    if (list == nullptr) return;
    list->ResetContent();
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PRICELIST)) {
        const CPriceListItem* item = static_cast<const CPriceListItem*>(e.pItem);
        // Items marked "Package only" are sold with their package, discounts only on a contract.
        if (item->m_cPackageOnly != 0 || item->m_cKind == 'D') continue;
        // Each line reads e.g. "Waltz 10 [120.00]", and its item data holds the price-list code
        // that OnSelect looks up again.
        const int at = list->AddString(Format("%s [%.2f]", item->m_sName.c_str(), item->m_dPrice));
        list->SetItemData(at, static_cast<intptr_t>(item->m_nCode));
    }
}

void CDialogShoppingCart::ShowCart()
{
    ui::ListBox* list = List(kIdCart);
    if (list == nullptr) return;
    list->ResetContent();
    // The total is rebuilt from zero with AddMoney on every call; e.g. 12.50 and 7.25 give 19.75
    // in the amount field.
    m_dTotal = 0.0;
    for (size_t i = 0; i < m_aCodes.size(); ++i) {
        const int at = list->AddString(Format("%s [%.2f]", m_aNames[i].c_str(), m_aPrices[i]));
        // The item data is the row's index into the three vectors, which OnDelete uses; it stays
        // valid because the list is rebuilt after every change.
        list->SetItemData(at, static_cast<intptr_t>(i));
        m_dTotal = AddMoney(m_dTotal, m_aPrices[i]);
    }
    SetDlgItemText(kShoppingCartIdAmount, FormatMoney(m_dTotal, 0));
}

void CDialogShoppingCart::OnSelect()
{
    ui::ListBox* list = List(kShoppingCartIdPriceList);
    const int at = list ? list->GetCurSel() : -1;
    if (at < 0) {
        GetResponse("No item selected", MB_OK);
        return;
    }
    // The item is fetched again by code, so the cart takes its current name and price; an item no
    // longer found adds nothing.
    const uint32_t code = static_cast<uint32_t>(list->GetItemData(at));
    const CPriceListItem* item = static_cast<const CPriceListItem*>(m_pDatabase->GetItem(TABLE_PRICELIST, code));
    if (item == nullptr) return;
    // All three vectors grow together, which keeps the same index pointing at one item in each.
    m_aCodes.push_back(code);
    m_aNames.push_back(item->m_sName);
    m_aPrices.push_back(item->m_dPrice);
    ShowCart();
}

void CDialogShoppingCart::OnDelete()
{
    ui::ListBox* list = List(kIdCart);
    const int at = list ? list->GetCurSel() : -1;
    if (at < 0) {
        GetResponse("No item selected", MB_OK);
        return;
    }
    // The index comes from the line's item data, and an index past the vectors is ignored.
    const size_t index = static_cast<size_t>(list->GetItemData(at));
    if (index >= m_aCodes.size()) return;
    // The same index is erased from all three vectors so they stay in step.
    m_aCodes.erase(m_aCodes.begin() + static_cast<std::ptrdiff_t>(index));
    m_aNames.erase(m_aNames.begin() + static_cast<std::ptrdiff_t>(index));
    m_aPrices.erase(m_aPrices.begin() + static_cast<std::ptrdiff_t>(index));
    ShowCart();
}

void CDialogShoppingCart::ShowPurchaser()
{
    // The word "Purchaser" stays as a placeholder until a person is set.
    std::string name = "Purchaser";
    if (m_nPerson != NO_CODE) m_pDatabase->GetPersonName(name, m_nPerson, 0);
    SetDlgItemText(kIdPurchaser, name);
}

void CDialogShoppingCart::LookUpPerson()
{
    // The lookup's result replaces the purchaser in every case, and the label is then refreshed.
    m_nPerson = static_cast<uint32_t>(m_pDatabase->SelectPerson(0, 0, 1, 0));
    ShowPurchaser();
}

void CDialogShoppingCart::AddPerson()
{
    // The new customer's short form.
    const stDataToken request = MakeDataToken('c', 0.0, nullptr);
    // Only a successful add (1) takes the new person's code from m_nLastSavedCode.
    if (m_pDatabase->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, &request) != 1) return;
    m_nPerson = m_pDatabase->m_nLastSavedCode;
    ShowPurchaser();
}

bool CDialogShoppingCart::CollectData(bool printing)
{
    // Controls are read before any check, so every message below refers to what is on screen.
    if (!UpdateData(true) || !m_Date.CheckInput()) return false;
    if (m_nPerson == NO_CODE) {
        GetResponse("No purchaser name", MB_OK);
        return false;
    }
    uint8_t status = static_cast<uint8_t>(m_cStatus);
    GetRadioGroup(*this, m_StatusButtons, status);
    m_cStatus = static_cast<char>(status);
    uint8_t type = static_cast<uint8_t>(m_cType);
    GetRadioGroup(*this, m_TypeButtons, type);
    m_cType = static_cast<char>(type);
    DATE date = 0.0;
    // Both a date that cannot be read and a date that is not allowed give the same message.
    if (!ReadPaymentDate(m_Date, date) || !IsDateAllowed(date, false)) {
        GetResponse("Invalid payment date.", MB_OK);
        return false;
    }
    m_dDate = date;
    m_nAccount = GetSelectedCode(m_Account);
    // The parameters are written only when the chosen account differs from the stored default.
    if (m_nAccount != m_pDatabase->GetDefaultAccount(param::kAccountPayments)) {
        const uint32_t account = m_nAccount;
        m_pDatabase->SaveParameterFields([account](stParameters& p) {
            p.SetUInt(param::kAccountPayments, account);
            return true;
        });
    }
    // A scheduled or unscheduled sale is still due rather than paid.
    const bool due = m_cStatus == 'U' || m_cStatus == 'S';
    // A due sale on OK, whose number was only offered and not typed, returns without taking the
    // number, so ReceiptGiven reports none.
    if (due && !printing && m_Receipt.OnlyOffered(m_nReceipt)) return true;
    // The number shown is remembered: when Take or Confirm hands out a different one, the edit is
    // updated to match.
    const uint32_t shown = m_nReceipt;
    const bool confirmed =
        printing ? m_Receipt.Take(*m_pDatabase, m_nReceipt) : m_Receipt.Confirm(*m_pDatabase, m_nReceipt);
    if (m_nReceipt != shown) UpdateData(false);
    return confirmed;
}

void CDialogShoppingCart::OnOkButton()
{
    // OK closes the dialog only when every check in CollectData passes.
    if (!CollectData()) return;
    EndDialog(ui::IDOK);
}

void CDialogShoppingCart::OnCancel()
{
    // A receipt printed for the sale this Cancel drops: the clerk says so first.
    if (m_Receipt.PrintedAnew() != 0 && !ConfirmLosingData(CReceiptNumberOffer::CancelQuestion({m_Receipt.PrintedAnew()})))
        return;
    CRefreshHoldDialog::OnCancel();
}

void CDialogShoppingCart::PrintReceipt()
{
    // Nothing is printed without a printer function, or when CollectData rejects the input.
    if (!CDialogReceivedPayment::ReceiptPrinterSeam() || !CollectData(true)) return;
    // The receipt lists the cart's names and prices under the purchaser, with the receipt number
    // CollectData settled.
    CDialogReceivedPayment::ReceiptPrinterSeam()(*m_pDatabase, m_nPerson, std::string(), m_aNames, m_aPrices,
                                                 m_nReceipt);
}
