#include "dialogs/DialogReceivedPayment.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kIdFrom = 1143;
constexpr int kReceivedPaymentIdLookUp = 1146;
constexpr int kReceivedPaymentIdAddPerson = 1406;
constexpr int kReceivedPaymentIdFor = 1077;
constexpr int kReceivedPaymentIdAmount = 1136;
constexpr int kReceivedPaymentIdCheck = 1212;
constexpr int kReceivedPaymentIdCard = 1133;
constexpr int kReceivedPaymentIdCash = 1132;
constexpr int kReceivedPaymentIdID = 1134;
constexpr int kReceivedPaymentIdScheduled = 1210;
constexpr int kReceivedPaymentIdUnscheduled = 1127;
constexpr int kReceivedPaymentIdPaid = 1129;
constexpr int kReceivedPaymentIdDate = 1010;
constexpr int kReceivedPaymentIdSpin = 1037;
constexpr int kReceivedPaymentIdReceipt = 1371;
constexpr int kReceivedPaymentIdPrintReceipt = 1372;
constexpr int kReceivedPaymentIdAccount = 1147;
constexpr int kReceivedPaymentIdTeacher = 1148;
constexpr int kReceivedPaymentIdStamps = 1054;
constexpr int kReceivedPaymentIdOk = 1000;

const ui::DialogTemplate kReceivedTemplate{303, "Payment data", 327, 174, {
    {ui::Ctl::Label, -1, "From"},
    {ui::Ctl::Edit, kIdFrom, ""},
    {ui::Ctl::Button, kReceivedPaymentIdLookUp, "Look up in database"},
    {ui::Ctl::Button, kReceivedPaymentIdAddPerson, "Add to database"},
    {ui::Ctl::Label, -1, "For"},
    {ui::Ctl::Edit, kReceivedPaymentIdFor, ""},
    {ui::Ctl::Label, -1, "Amount"},
    {ui::Ctl::Edit, kReceivedPaymentIdAmount, ""},
    {ui::Ctl::Radio, kReceivedPaymentIdCheck, "Check", ui::WS_GROUP},
    {ui::Ctl::Radio, kReceivedPaymentIdCard, "Credit card"},
    {ui::Ctl::Radio, kReceivedPaymentIdCash, "Cash"},
    {ui::Ctl::Label, -1, "ID"},
    {ui::Ctl::Edit, kReceivedPaymentIdID, ""},
    {ui::Ctl::GroupBox, -1, "Status"},
    {ui::Ctl::Radio, kReceivedPaymentIdScheduled, "Scheduled", ui::WS_GROUP},
    {ui::Ctl::Radio, kReceivedPaymentIdUnscheduled, "Unscheduled"},
    {ui::Ctl::Radio, kReceivedPaymentIdPaid, "Paid"},
    {ui::Ctl::Edit, kReceivedPaymentIdDate, ""},
    {ui::Ctl::Spin, kReceivedPaymentIdSpin, ""},
    {ui::Ctl::Label, -1, "Receipt number"},
    {ui::Ctl::Edit, kReceivedPaymentIdReceipt, "", ui::ES_NUMBER},
    {ui::Ctl::Button, kReceivedPaymentIdPrintReceipt, "Print receipt"},
    {ui::Ctl::Label, -1, "Account"},
    {ui::Ctl::ComboBox, kReceivedPaymentIdAccount, ""},
    {ui::Ctl::Label, -1, "Teacher credit"},
    {ui::Ctl::ComboBox, kReceivedPaymentIdTeacher, ""},
    {ui::Ctl::Label, kReceivedPaymentIdStamps, ""},
    {ui::Ctl::DefButton, kReceivedPaymentIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogReceivedPayment::ReceiptPrinter& CDialogReceivedPayment::ReceiptPrinterSeam()
{
    static ReceiptPrinter printer;
    return printer;
}

CDialogReceivedPayment::CDialogReceivedPayment(CDatabase* database, ui::Window* parent)
    : CPaymentRecordDialog(kReceivedTemplate, parent, database, "CDialogReceivedPayment", kReceivedPaymentIdOk)
{
}

bool CDialogReceivedPayment::OnInitDialog()
{
    if (!BeginRecord(m_pPayment, {{kReceivedPaymentIdAccount, &m_Account}, {kReceivedPaymentIdTeacher, &m_Teacher}}, kReceivedPaymentIdStamps)) return false;
    CPaymentRecord& p = *m_pPayment;
    m_nPerson = p.m_nPerson;
    m_strFrom = p.m_sName;
    if (m_nPerson != NO_CODE) {
        m_pDatabase->GetPersonName(m_strFrom, m_nPerson, 0);
        EnableDlgItem(kIdFrom, false);
    }
    ShowStatus(p.m_cReceived);
    ShowCommon(kReceivedPaymentIdFor, p.m_sText, p.m_dAmount, p.m_sMethodText, p.m_cMethod, p.m_dDate, 1);
    ShowCategoryCode(m_Account, 'A', p.m_nField15);
    ShowPersonCode(m_Teacher, 'E', p.m_nField16);
    if (p.m_nReference != NO_CODE) {
        m_nReceipt = p.m_nReference;
    } else {
        m_nOffered = m_pDatabase->GetLastReceiptNumber() + 1;
        m_nReceipt = m_nOffered;
    }
    KeepSnapshot(p, m_Copy);
    UpdateData(false);
    EnableDlgItem(kReceivedPaymentIdPrintReceipt, static_cast<bool>(ReceiptPrinterSeam()));
    SetWindowText("Non-contract payment/purchase");
    return true;
}

void CDialogReceivedPayment::DoDataExchange(ui::DataExchange& dx)
{
    CPaymentRecordDialog::DoDataExchange(dx);
    dx.Text(kIdFrom, m_strFrom);
    dx.Text(kReceivedPaymentIdReceipt, m_nReceipt);
}

bool CDialogReceivedPayment::OnCommand(int id, int code)
{
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnCommand(id, code);
    switch (id) {
    case kReceivedPaymentIdLookUp: LookUpPerson(); return true;
    case kReceivedPaymentIdAddPerson: AddPerson(); return true;
    case kReceivedPaymentIdPrintReceipt: PrintReceipt(); return true;
    default: return CPaymentRecordDialog::OnCommand(id, code);
    }
}

bool CDialogReceivedPayment::ValidateAndStore()
{
    DATE date = 0.0;
    if (!ReadCommon(false, nullptr, "Invalid payment date.", date)) return false;
    CPaymentRecord& p = *m_pPayment;
    p.m_nPerson = m_nPerson;
    p.m_sName = m_strFrom;
    p.m_sText = m_strFor;
    p.m_dAmount = m_dAmount;
    p.m_sMethodText = m_strID;
    p.m_cReceived = ReadStatus(p.m_cReceived);
    p.m_cMethod = ReadMethod(p.m_cMethod);
    p.m_dDate = date;
    p.m_nField15 = GetSelectedCode(m_Account);
    p.m_nField16 = GetSelectedCode(m_Teacher);
    // The counter only rises; an offered number another desk took meanwhile moves on.
    if (m_nReceipt != m_nConfirmed) {
        const bool offered = m_Copy.m_nReference == NO_CODE;
        if (offered || m_nReceipt > m_pDatabase->GetLastReceiptNumber()) {
            bool confirmed = false;
            const uint32_t number = m_pDatabase->ConfirmReceiptNumber(m_nReceipt, offered ? m_nOffered : 0, &confirmed);
            // Unconfirmed, the number could be another desk's: the dialog stays for another try.
            if (!confirmed) return false;
            m_nReceipt = number;
            UpdateData(false);
        }
        m_nConfirmed = m_nReceipt;
    }
    p.m_nReference = m_nReceipt;
    return true;
}

void CDialogReceivedPayment::LookUpPerson()
{
    const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
    UpdateData(true);
    m_nPerson = static_cast<uint32_t>(chosen);
    if (chosen == -1) {
        m_strFrom.clear();
        EnableDlgItem(kIdFrom, true);
    } else {
        m_pDatabase->GetPersonName(m_strFrom, m_nPerson, 0);
        EnableDlgItem(kIdFrom, false);
    }
    UpdateData(false);
}

void CDialogReceivedPayment::AddPerson()
{
    // The new customer's short form.
    const stDataToken request = MakeDataToken('c', 0.0, nullptr);
    if (m_pDatabase->AddTableItem(TABLE_PERSON, LOC_NONE, nullptr, 1, 0, &request) != 1) return;
    UpdateData(true);
    // The payment is linked to the person just added, not only named after them.
    m_nPerson = m_pDatabase->m_nLastSavedCode;
    m_pDatabase->GetPersonName(m_strFrom, m_nPerson, 0);
    EnableDlgItem(kIdFrom, false);
    UpdateData(false);
}

void CDialogReceivedPayment::PrintReceipt()
{
    if (!ReceiptPrinterSeam() || !ValidateAndStore()) return;
    const CPaymentRecord& p = *m_pPayment;
    m_aReceiptTexts = {p.m_sText};
    m_aReceiptAmounts = {p.m_dAmount};
    ReceiptPrinterSeam()(*m_pDatabase, p.m_nPerson, p.m_nPerson == NO_CODE ? p.m_sName : std::string(), m_aReceiptTexts,
                         m_aReceiptAmounts, p.m_nReference);
}
