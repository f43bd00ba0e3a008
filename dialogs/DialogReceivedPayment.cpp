/*
 * Edits a payment received outside a contract, built on the shared payment-record dialog base.
 * OnInitDialog binds the account and teacher combos, shows the record's fields and keeps a copy in
 * m_Copy before transferring to the controls, and ValidateAndStore later reads the controls back
 * into the record. The payer is either free text or a person linked through m_nPerson. Looking up
 * or adding a person fills in the name and disables its edit, while choosing no one clears the
 * name and enables the edit again. Receipts print through ReceiptPrinterSeam.
 */
#include "dialogs/DialogReceivedPayment.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kReceivedPaymentIdLookUp = 1146;
constexpr int kReceivedPaymentIdAddPerson = 1406;
constexpr int kReceivedPaymentIdFor = 1077;
using Base = CPaymentRecordDialog;

const ui::DialogTemplate kReceivedTemplate{303, "Payment data", 327, 174, Base::JoinRows({
    {{ui::Ctl::Label, -1, "From"},
     {ui::Ctl::Edit, Base::kIdName, ""},
     {ui::Ctl::Button, kReceivedPaymentIdLookUp, "Look up in database"},
     {ui::Ctl::Button, kReceivedPaymentIdAddPerson, "Add to database"}},
    Base::ForRows(kReceivedPaymentIdFor),
    Base::AmountRows(),
    Base::MethodRows(),
    Base::StatusRows(true),
    Base::DateRows(),
    Base::ReceiptRows(),
    Base::AccountRows("Teacher credit"),
    Base::EndRows(),
})};

}  // namespace

CDialogReceivedPayment::CDialogReceivedPayment(CDatabase* database, ui::Window* parent)
    : CPaymentRecordDialog(kReceivedTemplate, parent, database, "CDialogReceivedPayment", kIdOk)
{
}

bool CDialogReceivedPayment::OnInitDialog()
{
    // If BeginRecord returns false, init ends there; the combos are bound before the Show calls
    // fill them.
    if (!BeginRecord(m_pPayment, {{kIdAccount, &m_Account}, {kIdSecondCombo, &m_Teacher}}, kIdStamps)) return false;
    CPaymentRecord& p = *m_pPayment;
    m_nPerson = p.m_nPerson;
    ShowName(p.m_sName, m_nPerson);
    ShowStatus(p.m_cReceived);
    ShowCommon(kReceivedPaymentIdFor, p.m_sText, p.m_dAmount, p.m_sMethodText, p.m_cMethod, p.m_dDate, 1);
    ShowCategoryCode(m_Account, 'A', p.m_nField15);
    ShowPersonCode(m_Teacher, 'E', p.m_nField16);
    ShowReceipt(p.m_nReference);
    KeepSnapshot(p, m_Copy);
    UpdateData(false);
    // The receipt button is enabled only while a printer function is installed in the seam.
    EnableDlgItem(kIdPrintReceipt, static_cast<bool>(ReceiptPrinterSeam()));
    SetWindowText("Non-contract payment/purchase");
    return true;
}

bool CDialogReceivedPayment::OnPaymentCommand(int id, int code)
{
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnPaymentCommand(id, code);
    switch (id) {
    case kReceivedPaymentIdLookUp: LookUpPerson(); return true;
    case kReceivedPaymentIdAddPerson: AddPerson(); return true;
    case kIdPrintReceipt: PrintReceipt(); return true;
    default: return CPaymentRecordDialog::OnPaymentCommand(id, code);
    }
}

bool CDialogReceivedPayment::ValidateAndStore()
{
    DATE date = 0.0;
    if (!ReadCommon(false, nullptr, "Invalid payment date.", date)) return false;
    CPaymentRecord& p = *m_pPayment;
    p.m_nPerson = m_nPerson;
    p.m_sName = m_strName;
    p.m_sText = m_strFor;
    p.m_dAmount = m_dAmount;
    p.m_sMethodText = m_strID;
    p.m_cReceived = ReadStatus(p.m_cReceived);
    p.m_cMethod = ReadMethod(p.m_cMethod);
    p.m_dDate = date;
    p.m_nField15 = GetSelectedCode(m_Account);
    p.m_nField16 = GetSelectedCode(m_Teacher);
    // Its result is ValidateAndStore's result, so this last step can still refuse after the fields
    // above have been written into the record.
    return StoreReceipt(p.m_cReceived == 'R', p.m_nReference);
}

void CDialogReceivedPayment::LookUpPerson()
{
    const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
    // Reads the controls first, so other typed fields survive the UpdateData(false) at the end.
    UpdateData(true);
    m_nPerson = static_cast<uint32_t>(chosen);
    // A result of -1 unlinks the payer: m_nPerson becomes 0xFFFFFFFF, the cast of -1, and the name
    // edit opens for typing.
    if (chosen == -1) {
        m_strName.clear();
        EnableDlgItem(kIdName, true);
    } else {
        m_pDatabase->GetPersonName(m_strName, m_nPerson, 0);
        EnableDlgItem(kIdName, false);
    }
    UpdateData(false);
}

void CDialogReceivedPayment::AddPerson()
{
    // The new customer's short form.
    const stDataToken request = MakeDataToken('c', 0.0, nullptr);
    // Any result other than 1 means no one was added, and the payer stays as it was.
    if (m_pDatabase->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, &request) != 1) return;
    UpdateData(true);
    // The payment is linked to the person just added, not only named after them.
    m_nPerson = m_pDatabase->m_nLastSavedCode;
    m_pDatabase->GetPersonName(m_strName, m_nPerson, 0);
    EnableDlgItem(kIdName, false);
    UpdateData(false);
}

void CDialogReceivedPayment::PrintReceipt()
{
    // Prints only when a printer is installed and StoreForReceipt succeeds; the receipt lines then
    // come from the record.
    if (!ReceiptPrinterSeam() || !StoreForReceipt()) return;
    const CPaymentRecord& p = *m_pPayment;
    m_aReceiptTexts = {p.m_sText};
    m_aReceiptAmounts = {p.m_dAmount};
    // The payer text is passed only when no person is linked; otherwise an empty string is passed.
    ReceiptPrinterSeam()(*m_pDatabase, p.m_nPerson, p.m_nPerson == NO_CODE ? p.m_sName : std::string(), m_aReceiptTexts,
                         m_aReceiptAmounts, p.m_nReference);
}
