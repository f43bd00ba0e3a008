/*
 * Edits a studio credit held in the caller's payment record: it shows the person the record names,
 * the text, the amount, the account and the tax category, and it can pick another person from the
 * database. OnInitDialog passes the record and the two combo menus to BeginRecord, fills the
 * controls and then snapshots the record into m_Copy. OnPaymentCommand takes the look-up click and
 * passes everything else to the base, and ValidateAndStore writes the edited fields back only
 * after ReadCommon succeeds.
 */
#include "dialogs/DialogStudioCredit.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kStudioCreditIdTo = 1143;
constexpr int kStudioCreditIdLookUp = 1146;
constexpr int kStudioCreditIdFor = 1077;
constexpr int kStudioCreditIdAmount = 1136;
constexpr int kStudioCreditIdAccount = 1147;
constexpr int kStudioCreditIdTax = 1148;
constexpr int kStudioCreditIdStamps = 1054;
constexpr int kStudioCreditIdOk = 1000;

const ui::DialogTemplate kCreditTemplate{311, "Create a credit", 300, 120, {
    {ui::Ctl::Label, -1, "To"},
    {ui::Ctl::Label, kStudioCreditIdTo, ""},
    {ui::Ctl::Button, kStudioCreditIdLookUp, "Look up in database"},
    {ui::Ctl::Label, -1, "For"},
    {ui::Ctl::Edit, kStudioCreditIdFor, ""},
    {ui::Ctl::Label, -1, "Amount"},
    {ui::Ctl::Edit, kStudioCreditIdAmount, ""},
    {ui::Ctl::Label, -1, "Account"},
    {ui::Ctl::ComboBox, kStudioCreditIdAccount, ""},
    {ui::Ctl::Label, -1, "Tax category"},
    {ui::Ctl::ComboBox, kStudioCreditIdTax, ""},
    {ui::Ctl::Label, kStudioCreditIdStamps, ""},
    {ui::Ctl::DefButton, kStudioCreditIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogStudioCredit::CDialogStudioCredit(CDatabase* database, CPaymentRecord* payment, ui::Window* parent)
    : CPaymentRecordDialog(kCreditTemplate, parent, database, "CDialogStudioCredit", kStudioCreditIdOk), m_pPayment(payment)
{
}

bool CDialogStudioCredit::OnInitDialog()
{
    // When BeginRecord refuses, the method returns before it reads the record or sets any control.
    if (!BeginRecord(m_pPayment, {{kStudioCreditIdAccount, &m_Account}, {kStudioCreditIdTax, &m_Tax}}, kStudioCreditIdStamps)) return false;
    CPaymentRecord& p = *m_pPayment;
    std::string name;
    // A record whose person is NO_CODE leaves the name empty, so the To label shows blank.
    if (p.m_nPerson != NO_CODE) m_pDatabase->GetPersonName(name, p.m_nPerson, 0);
    SetDlgItemText(kStudioCreditIdTo, name);
    ShowCommon(kStudioCreditIdFor, p.m_sText, p.m_dAmount, std::string(), 'A', 0.0, 0);
    ShowCategoryCode(m_Account, 'A', p.m_nField15);
    ShowCategoryCode(m_Tax, 'T', p.m_nField14);
    // The snapshot is taken after the controls are filled, so m_Copy holds the record as it stood
    // on opening.
    KeepSnapshot(p, m_Copy);
    UpdateData(false);
    return true;
}

bool CDialogStudioCredit::OnPaymentCommand(int id, int code)
{
    // Only clicks are handled here; every other notification, and every button but the look-up,
    // goes to the base.
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnPaymentCommand(id, code);
    switch (id) {
    case kStudioCreditIdLookUp: LookUpPerson(); return true;
    default: return CPaymentRecordDialog::OnPaymentCommand(id, code);
    }
}

void CDialogStudioCredit::LookUpPerson()
{
    // A return of -1 means no person was chosen, and the record keeps its person and label.
    const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
    if (chosen == -1) return;
    // The new person goes straight into the caller's record here, not at ValidateAndStore.
    m_pPayment->m_nPerson = static_cast<uint32_t>(chosen);
    std::string name;
    m_pDatabase->GetPersonName(name, m_pPayment->m_nPerson, 0);
    SetDlgItemText(kStudioCreditIdTo, name);
}

bool CDialogStudioCredit::ValidateAndStore()
{
    DATE date = 0.0;
    // A failing ReadCommon leaves the record untouched; the date it fills is not used.
    if (!ReadCommon(false, nullptr, nullptr, date)) return false;
    CPaymentRecord& p = *m_pPayment;
    p.m_sText = m_strFor;
    p.m_dAmount = m_dAmount;
    // The account goes to m_nField15 and the tax category to m_nField14, the fields
    // ShowCategoryCode read them from.
    p.m_nField15 = GetSelectedCode(m_Account);
    p.m_nField14 = GetSelectedCode(m_Tax);
    return true;
}
