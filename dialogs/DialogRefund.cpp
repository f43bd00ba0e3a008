/*
 * Edits a caller's refund payment record. OnInitDialog loads m_pPayment into the controls and
 * keeps a snapshot in m_Copy, and ValidateAndStore checks the input and writes it back into the
 * record. The base class supplies the shared rows and handles the commands not handled here. Look
 * up picks a payee from the database, and Print check hands the current input to the cheque
 * printer.
 */
#include "dialogs/DialogRefund.h"

#include <cmath>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogPaymentEdit.h"
#include "platform/ui/DataExchange.h"
#include "records/MoneyRules.h"

namespace {

constexpr int kRefundIdLookUp = 1146;
constexpr int kRefundIdFor = 1364;
constexpr int kRefundIdPrintCheck = 1150;
using Base = CPaymentRecordDialog;

const ui::DialogTemplate kRefundTemplate{304, "Refund data", 327, 122, Base::JoinRows({
    {{ui::Ctl::Label, -1, "To"}, {ui::Ctl::Edit, Base::kIdName, ""}, {ui::Ctl::Button, kRefundIdLookUp, "Look up"}},
    {{ui::Ctl::Label, -1, "Date"}},
    Base::DateRows(),
    Base::ForRows(kRefundIdFor),
    Base::AmountRows(),
    Base::MethodRows(),
    Base::AccountRows("Tax category"),
    {{ui::Ctl::Button, kRefundIdPrintCheck, "Print check"}},
    Base::EndRows(),
})};

}  // namespace

CDialogRefund::CDialogRefund(CDatabase* database, ui::Window* parent)
    : CPaymentRecordDialog(kRefundTemplate, parent, database, "CDialogRefund", kIdOk)
{
}

bool CDialogRefund::OnInitDialog()
{
    // If BeginRecord fails, initialisation ends with false and nothing is shown.
    if (!BeginRecord(m_pPayment, {{kIdAccount, &m_Account}, {kIdSecondCombo, &m_Tax}}, kIdStamps)) return false;
    CPaymentRecord& p = *m_pPayment;
    m_nPerson = p.m_nPerson;
    ShowName(p.m_sName, NO_CODE);
    ShowCommon(kRefundIdFor, p.m_sText, p.m_dAmount, p.m_sMethodText, p.m_cMethod, p.m_dDate, 1);
    ShowCategoryCode(m_Account, 'A', p.m_nField15);
    ShowCategoryCode(m_Tax, 'T', p.m_nField14);
    KeepSnapshot(p, m_Copy);
    UpdateData(false);
    // Greyed when CheckPrinterSeam yields no printer.
    EnableDlgItem(kRefundIdPrintCheck, static_cast<bool>(CDialogPaymentEdit::CheckPrinterSeam()));
    SetWindowText("Payment by studio");
    return true;
}

bool CDialogRefund::OnPaymentCommand(int id, int code)
{
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnPaymentCommand(id, code);
    switch (id) {
    case kRefundIdLookUp: LookUpPerson(); return true;
    case kRefundIdPrintCheck: PrintCheck(); return true;
    default: return CPaymentRecordDialog::OnPaymentCommand(id, code);
    }
}

void CDialogRefund::LookUpPerson()
{
    const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
    // A result of -1 (no one chosen) becomes 0xFFFFFFFF, the value the field starts with.
    m_nPerson = static_cast<uint32_t>(chosen);
    // The controls are read first, so typed fields survive the UpdateData(false) below.
    UpdateData(true);
    if (chosen != -1) {
        // A chosen person's name replaces the typed one, and the name box is locked.
        m_pDatabase->GetPersonName(m_strName, m_nPerson, 0);
        EnableDlgItem(kIdName, false);
    } else {
        // The name stays as typed, and can be typed again.
        EnableDlgItem(kIdName, true);
    }
    UpdateData(false);
}

void CDialogRefund::PrintCheck()
{
    // Does nothing without a printer, or when the input fails data exchange or the date check.
    if (!CDialogPaymentEdit::CheckPrinterSeam() || !UpdateData(true) || !m_Date.CheckInput()) return;
    DATE date = 0.0;
    if (!ReadPaymentDate(m_Date, date)) {
        GetResponse("Invalid payment date.", MB_OK);
        return;
    }
    stCheckData check;
    // floor drops the time of day, so 45000.75 becomes 45000.
    check.dDate = std::floor(date);
    check.sPayee = m_strName;
    check.dAmount = m_dAmount;
    check.sMemo = "Refund";
    CDialogPaymentEdit::CheckPrinterSeam()(*m_pDatabase, check);
}

bool CDialogRefund::ValidateAndStore()
{
    DATE date = 0.0;
    // The refunds of a payment never exceed what was received.
    const auto withinPayment = [&]() {
        const uint32_t refunded = m_pPayment->m_nField12;
        // m_nField12 names the refunded payment, and NO_CODE means no limit applies. The 0.005
        // allows half a cent: with 100.00 refundable, 100.004 passes and 100.01 is refused.
        if (refunded == NO_CODE || m_dAmount <= m_pDatabase->GetRefundableAmount(refunded, m_pPayment->m_nCode) + 0.005)
            return true;
        GetResponse(CMoneyRules::kRefundBeyondReceived, MB_OK);
        return false;
    };
    // When ReadCommon fails, the record is left unchanged.
    if (!ReadCommon(false, withinPayment, "Invalid refund date.", date)) return false;
    CPaymentRecord& p = *m_pPayment;
    p.m_nPerson = m_nPerson;
    p.m_sName = m_strName;
    p.m_sText = m_strFor;
    p.m_dAmount = m_dAmount;
    p.m_sMethodText = m_strID;
    p.m_cMethod = ReadMethod(p.m_cMethod);
    p.m_dDate = date;
    p.m_nField15 = GetSelectedCode(m_Account);
    p.m_nField14 = GetSelectedCode(m_Tax);
    return true;
}
