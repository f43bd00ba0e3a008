#include "dialogs/DialogRefund.h"

#include <cmath>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogPaymentEdit.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kRefundIdTo = 1143;
constexpr int kRefundIdLookUp = 1146;
constexpr int kRefundIdDate = 1010;
constexpr int kRefundIdSpin = 1037;
constexpr int kRefundIdFor = 1364;
constexpr int kRefundIdAmount = 1136;
constexpr int kRefundIdCheck = 1212;
constexpr int kRefundIdCard = 1133;
constexpr int kRefundIdCash = 1132;
constexpr int kRefundIdID = 1134;
constexpr int kRefundIdAccount = 1147;
constexpr int kRefundIdTax = 1148;
constexpr int kRefundIdPrintCheck = 1150;
constexpr int kRefundIdStamps = 1054;
constexpr int kRefundIdOk = 1000;

const ui::DialogTemplate kRefundTemplate{304, "Refund data", 327, 122, {
    {ui::Ctl::Label, -1, "To"},
    {ui::Ctl::Edit, kRefundIdTo, ""},
    {ui::Ctl::Button, kRefundIdLookUp, "Look up"},
    {ui::Ctl::Label, -1, "Date"},
    {ui::Ctl::Edit, kRefundIdDate, ""},
    {ui::Ctl::Spin, kRefundIdSpin, ""},
    {ui::Ctl::Label, -1, "For"},
    {ui::Ctl::Edit, kRefundIdFor, ""},
    {ui::Ctl::Label, -1, "Amount"},
    {ui::Ctl::Edit, kRefundIdAmount, ""},
    {ui::Ctl::Radio, kRefundIdCheck, "Check", ui::WS_GROUP},
    {ui::Ctl::Radio, kRefundIdCard, "Credit card"},
    {ui::Ctl::Radio, kRefundIdCash, "Cash"},
    {ui::Ctl::Label, -1, "ID"},
    {ui::Ctl::Edit, kRefundIdID, ""},
    {ui::Ctl::Label, -1, "Account"},
    {ui::Ctl::ComboBox, kRefundIdAccount, ""},
    {ui::Ctl::Label, -1, "Tax category"},
    {ui::Ctl::ComboBox, kRefundIdTax, ""},
    {ui::Ctl::Button, kRefundIdPrintCheck, "Print check"},
    {ui::Ctl::Label, kRefundIdStamps, ""},
    {ui::Ctl::DefButton, kRefundIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogRefund::CDialogRefund(CDatabase* database, ui::Window* parent)
    : CPaymentRecordDialog(kRefundTemplate, parent, database, "CDialogRefund", kRefundIdOk)
{
}

bool CDialogRefund::OnInitDialog()
{
    if (!BeginRecord(m_pPayment, {{kRefundIdAccount, &m_Account}, {kRefundIdTax, &m_Tax}}, kRefundIdStamps)) return false;
    CPaymentRecord& p = *m_pPayment;
    m_nPerson = p.m_nPerson;
    m_strTo = p.m_sName;
    AddRadioPair(m_MethodButtons, kRefundIdCheck, 'C');
    AddRadioPair(m_MethodButtons, kRefundIdCard, 'R');
    AddRadioPair(m_MethodButtons, kRefundIdCash, 'A');
    SetRadioGroup(*this, m_MethodButtons, static_cast<uint8_t>(p.m_cMethod));
    m_strDescription = p.m_sText;
    m_dAmount = p.m_dAmount;
    m_strID = p.m_sMethodText;
    m_Date.Attach(this, kRefundIdDate, p.m_dDate, 1);
    CentreDateSpin(*this, kRefundIdSpin);
    ShowCategoryCode(m_Account, 'A', p.m_nField15);
    ShowCategoryCode(m_Tax, 'T', p.m_nField14);
    KeepSnapshot(p, m_Copy);
    UpdateData(false);
    EnableDlgItem(kRefundIdPrintCheck, static_cast<bool>(CDialogPaymentEdit::CheckPrinterSeam()));
    SetWindowText("Payment by studio");
    return true;
}

void CDialogRefund::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kRefundIdTo, m_strTo);
    dx.Text(kRefundIdFor, m_strDescription);
    dx.Text(kRefundIdAmount, m_dAmount);
    dx.Text(kRefundIdID, m_strID);
}

bool CDialogRefund::OnCommand(int id, int code)
{
    if (id == kRefundIdSpin) {
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, kRefundIdSpin, m_Date);
        return true;
    }
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnCommand(id, code);
    switch (id) {
    case kRefundIdOk: OnOkButton(); return true;
    case kRefundIdLookUp: LookUpPerson(); return true;
    case kRefundIdPrintCheck: PrintCheck(); return true;
    default: return CPaymentRecordDialog::OnCommand(id, code);
    }
}

void CDialogRefund::LookUpPerson()
{
    const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
    m_nPerson = static_cast<uint32_t>(chosen);
    UpdateData(true);
    if (chosen != -1) {
        m_pDatabase->GetPersonName(m_strTo, m_nPerson, 0);
        EnableDlgItem(kRefundIdTo, false);
    } else {
        // The name stays as typed, and can be typed again.
        EnableDlgItem(kRefundIdTo, true);
    }
    UpdateData(false);
}

void CDialogRefund::PrintCheck()
{
    if (!CDialogPaymentEdit::CheckPrinterSeam() || !UpdateData(true) || !m_Date.CheckInput()) return;
    DATE date = 0.0;
    if (!ReadPaymentDate(m_Date, date)) {
        GetResponse("Invalid payment date.", MB_OK);
        return;
    }
    stCheckData check;
    check.dDate = std::floor(date);
    check.sPayee = m_strTo;
    check.dAmount = m_dAmount;
    check.sMemo = "Refund";
    CDialogPaymentEdit::CheckPrinterSeam()(*m_pDatabase, check);
}

void CDialogRefund::OnOkButton()
{
    if (!UpdateData(true) || !m_Date.CheckInput()) return;
    if (m_strDescription.empty()) {
        GetResponse("No description of payment", MB_OK);
        return;
    }
    if (!CheckAmount(m_dAmount)) return;
    // The refunds of a payment never exceed what was received.
    if (m_pDatabase->IsRefundBeyondPayment(*m_pPayment, m_dAmount)) {
        GetResponse("Refund greater than amount paid.", MB_OK);
        return;
    }
    CPaymentRecord& p = *m_pPayment;
    p.m_nPerson = m_nPerson;
    p.m_sName = m_strTo;
    p.m_sText = m_strDescription;
    p.m_dAmount = m_dAmount;
    p.m_sMethodText = m_strID;
    uint8_t method = static_cast<uint8_t>(p.m_cMethod);
    GetRadioGroup(*this, m_MethodButtons, method);
    p.m_cMethod = static_cast<char>(method);
    DATE date = 0.0;
    if (!ReadPaymentDate(m_Date, date) || !IsDateAllowed(date, false)) {
        GetResponse("Invalid refund date.", MB_OK);
        return;
    }
    p.m_dDate = date;
    p.m_nField15 = GetSelectedCode(m_Account);
    p.m_nField14 = GetSelectedCode(m_Tax);
    if (!p.IsEqual(m_Copy)) {
        p.m_cStamp2User = GetStampUserCode();
        p.m_dStamp2Date = GetNow();
    }
    EndDialog(ui::IDOK);
}
