#include "dialogs/PaymentRecordDialog.h"

#include <cmath>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "platform/host/Format.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kIdAmount = 1136;
constexpr int kIdID = 1134;
constexpr int kIdCheck = 1212;
constexpr int kIdCard = 1133;
constexpr int kIdCash = 1132;
constexpr int kIdScheduled = 1210;
constexpr int kIdUnscheduled = 1127;
constexpr int kIdPaid = 1129;
constexpr int kIdDate = 1010;
constexpr int kIdSpin = 1037;
constexpr int kIdOk = 1000;

}  // namespace

bool ReadPaymentDate(const CDateTime& field, DATE& date)
{
    const std::string text = field.GetText();
    bool empty = true;
    for (char c : text.substr(0, 10))
        if (c >= '1' && c <= '9') empty = false;
    if (empty) {
        date = 0.0;
        return true;
    }
    date = field.GetValue();
    // A text that forms no real day (month 13, 31 February) is refused rather than moved.
    return date != 0.0 && FormatDateTime(date, "%m/%d/%Y") == text.substr(0, 10);
}

void CPaymentRecordDialog::ShowCommon(int forId, const std::string& text, double amount, const std::string& id,
                                      char method, DATE date, int dateMode)
{
    m_nForId = forId;
    m_strFor = text;
    m_dAmount = amount;
    m_strID = id;
    m_bHasID = GetDlgItem(kIdID) != nullptr;
    if (GetDlgItem(kIdCheck) != nullptr) {
        AddRadioPair(m_MethodButtons, kIdCheck, 'C');
        AddRadioPair(m_MethodButtons, kIdCard, 'R');
        AddRadioPair(m_MethodButtons, kIdCash, 'A');
        SetRadioGroup(*this, m_MethodButtons, static_cast<uint8_t>(method));
    }
    m_bHasDate = GetDlgItem(kIdDate) != nullptr;
    m_dShownDate = date;
    m_nDateMode = dateMode;
    if (m_bHasDate) {
        m_Date.Attach(this, kIdDate, date, dateMode);
        CentreDateSpin(*this, kIdSpin);
    }
}

void CPaymentRecordDialog::ShowStatus(char status)
{
    AddRadioPair(m_StatusButtons, kIdScheduled, 'S');
    AddRadioPair(m_StatusButtons, kIdUnscheduled, 'U');
    AddRadioPair(m_StatusButtons, kIdPaid, 'R');
    SetRadioGroup(*this, m_StatusButtons, static_cast<uint8_t>(status));
}

void CPaymentRecordDialog::DoDataExchange(ui::DataExchange& dx)
{
    if (m_nForId >= 0) dx.Text(m_nForId, m_strFor);
    dx.Text(kIdAmount, m_dAmount);
    if (m_bHasID) dx.Text(kIdID, m_strID);
}

bool CPaymentRecordDialog::ReadCommon(bool anyAmount, const std::function<bool()>& more, const char* dateMessage,
                                      DATE& date)
{
    if (!UpdateData(true) || (m_bHasDate && !m_Date.CheckInput())) return false;
    if (m_strFor.empty()) {
        GetResponse("No description of payment", MB_OK);
        return false;
    }
    if (!anyAmount && !CheckAmount(m_dAmount)) return false;
    if (more && !more()) return false;
    date = 0.0;
    if (m_bHasDate && (!ReadPaymentDate(m_Date, date) || !IsDateAllowed(date, false))) {
        GetResponse(dateMessage, MB_OK);
        return false;
    }
    if (m_nDateMode == 0 && date != 0.0 && std::floor(date) == std::floor(m_dShownDate)) date = m_dShownDate;
    return true;
}

char CPaymentRecordDialog::ReadMethod(char current)
{
    uint8_t method = static_cast<uint8_t>(current);
    GetRadioGroup(*this, m_MethodButtons, method);
    return static_cast<char>(method);
}

char CPaymentRecordDialog::ReadStatus(char current)
{
    uint8_t status = static_cast<uint8_t>(current);
    GetRadioGroup(*this, m_StatusButtons, status);
    return static_cast<char>(status);
}

void CPaymentRecordDialog::OnOkButton()
{
    if (!ValidateAndStore()) return;
    if (!m_bNewRecord && m_fnUnchanged && m_fnUnchanged() && !HasOtherChanges()) {
        EndDialog(ui::IDCANCEL);
        return;
    }
    if (m_fnStamp) m_fnStamp();
    OnConfirmed();
    EndDialog(ui::IDOK);
}

bool CPaymentRecordDialog::OnCommand(int id, int code)
{
    if (id == kIdSpin && m_bHasDate) {
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, kIdSpin, m_Date);
        return true;
    }
    if (code == ui::BN_CLICKED && id == kIdOk) {
        OnOkButton();
        return true;
    }
    if (code == ui::BN_CLICKED && id == kIdPaid && m_bHasDate) {
        m_Date.SetNow();
        return true;
    }
    return CRefreshHoldDialog::OnCommand(id, code);
}

void CPaymentRecordDialog::OnCancel()
{
    if (m_fnRestore) m_fnRestore();
    EndDialog(ui::IDCANCEL);
}

bool CPaymentRecordDialog::CheckAmount(double amount)
{
    constexpr double kLeast = 0.001;
    if (amount <= -kLeast) {
        GetResponse("Negative amount payment", MB_OK);
        return false;
    }
    if (amount < kLeast) {
        GetResponse("Zero amount payment", MB_OK);
        return false;
    }
    return true;
}

void CPaymentRecordDialog::ShowCategoryCode(CComboMenu& combo, char kind, uint32_t code)
{
    m_pDatabase->FillCategoryComboBox(&combo, kind, code, 1, 0, NO_CODE);
    SelectCode(combo, code, true);
}

void CPaymentRecordDialog::ShowPersonCode(CComboMenu& combo, char kind, uint32_t code)
{
    m_pDatabase->FillPersonTypeCombo(&combo, kind, code);
    SelectCode(combo, code, true);
}

void CPaymentRecordDialog::ShowStamps(int id, uint8_t user1, double date1, uint8_t user2, double date2)
{
    SetDlgItemText(id, m_pDatabase->FormatStampLine(user1, date1, user2, date2));
}
