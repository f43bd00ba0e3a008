/*
 * Serves as the shared base of the payment dialogs. Static *Rows builders make the control runs
 * that a template joins, and Show* calls then fill and wire only the controls that template
 * contains. ReadCommon validates the common fields in a fixed order; OnOkButton then runs
 * ValidateAndStore, skips unchanged records, stamps, and stores through the database when a record
 * is attached. A receipt number is offered by m_Receipt, offered again when the parameters table
 * changes while it is still untouched, confirmed or taken on store, and ended once DoModal
 * returns.
 */
#include "dialogs/PaymentRecordDialog.h"

#include <cmath>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "platform/host/Format.h"
#include "platform/ui/DataExchange.h"

namespace {

// The parameters record's table, which holds the receipt counter.
constexpr uint8_t kParametersTable = 2;

}  // namespace

CPaymentRecordDialog::CPaymentRecordDialog(const ui::DialogTemplate& tmpl, ui::Window* parent, CDatabase* database,
                                           std::string name, int okButton)
    : CRefreshHoldDialog(tmpl, parent, database, std::move(name), okButton)
{
    // Refresh notices are handed to TakeIn, so the receipt offer can follow changes while the
    // dialog is open.
    FollowInsteadOfHold([this](uint8_t table) { TakeIn(table); });
}

int CPaymentRecordDialog::DoModal()
{
    const int result = CRefreshHoldDialog::DoModal();
    // Ends the receipt offer after the dialog closes, whether it closed with OK or Cancel.
    m_Receipt.End();
    return result;
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::ForRows(int forId)
{
    return {{ui::Ctl::Label, -1, "For"}, {ui::Ctl::Edit, forId, ""}};
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::AmountRows()
{
    return {{ui::Ctl::Label, -1, "Amount"}, {ui::Ctl::Edit, kIdAmount, ""}};
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::MethodRows()
{
    return {{ui::Ctl::Radio, kIdCheck, "Check", ui::WS_GROUP},
            {ui::Ctl::Radio, kIdCard, "Credit card"},
            {ui::Ctl::Radio, kIdCash, "Cash"},
            {ui::Ctl::Label, -1, "ID"},
            {ui::Ctl::Edit, kIdID, ""}};
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::StatusRows(bool boxed)
{
    Rows rows;
    if (boxed) rows.push_back({ui::Ctl::GroupBox, -1, "Status"});
    rows.push_back({ui::Ctl::Radio, kIdScheduled, "Scheduled", ui::WS_GROUP});
    rows.push_back({ui::Ctl::Radio, kIdUnscheduled, "Unscheduled"});
    rows.push_back({ui::Ctl::Radio, kIdPaid, "Paid"});
    return rows;
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::DateRows()
{
    return {{ui::Ctl::Edit, kIdDate, ""}, {ui::Ctl::Spin, kIdSpin, ""}};
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::ReceiptRows()
{
    return {{ui::Ctl::Label, -1, "Receipt number"},
            {ui::Ctl::Edit, kIdReceipt, "", ui::ES_NUMBER},
            {ui::Ctl::Button, kIdPrintReceipt, "Print receipt"}};
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::AccountRows(const char* label)
{
    return {{ui::Ctl::Label, -1, "Account"},
            {ui::Ctl::ComboBox, kIdAccount, ""},
            {ui::Ctl::Label, -1, label},
            {ui::Ctl::ComboBox, kIdSecondCombo, ""}};
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::EndRows()
{
    return {{ui::Ctl::Label, kIdStamps, ""}, {ui::Ctl::DefButton, kIdOk, "OK"}, {ui::Ctl::Button, ui::IDCANCEL, "Cancel"}};
}

CPaymentRecordDialog::Rows CPaymentRecordDialog::JoinRows(std::initializer_list<Rows> runs)
{
    Rows rows;
    // The runs are concatenated in the order given, so the controls follow the order of the
    // arguments.
    for (const Rows& run : runs) rows.insert(rows.end(), run.begin(), run.end());
    return rows;
}

bool ReadPaymentDate(const CDateTime& field, DATE& date)
{
    const std::string text = field.GetText();
    bool empty = true;
    // If the first ten characters hold no digit from 1 to 9 (blank, zeros or separators only),
    // there is no date: 0 is returned and accepted.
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
    // The method radios are wired only when the template has them. The codes are 'C' check, 'R'
    // card and 'A' cash.
    if (GetDlgItem(kIdCheck) != nullptr) {
        AddRadioPair(m_MethodButtons, kIdCheck, 'C');
        AddRadioPair(m_MethodButtons, kIdCard, 'R');
        AddRadioPair(m_MethodButtons, kIdCash, 'A');
        SetRadioGroup(*this, m_MethodButtons, static_cast<uint8_t>(method));
    }
    m_bHasDate = GetDlgItem(kIdDate) != nullptr;
    // The shown date is kept so that ReadCommon can give back its time of day when only the day is
    // typed.
    m_dShownDate = date;
    m_nDateMode = dateMode;
    if (m_bHasDate) {
        m_Date.Attach(this, kIdDate, date, dateMode);
        CentreDateSpin(*this, kIdSpin);
    }
}

void CPaymentRecordDialog::ShowName(const std::string& typed, uint32_t person)
{
    m_bHasName = true;
    m_strName = typed;
    // With a known person, the database's name replaces the typed one and the field is locked.
    if (person == NO_CODE) return;
    m_pDatabase->GetPersonName(m_strName, person, 0);
    EnableDlgItem(kIdName, false);
}

void CPaymentRecordDialog::ShowReceipt(uint32_t reference)
{
    m_bHasReceipt = true;
    m_nReceipt = m_Receipt.Show(*m_pDatabase, reference);
}

void CPaymentRecordDialog::TakeIn(uint8_t table)
{
    if (!m_bHasReceipt || (table != kParametersTable && table != 0xFF)) return;
    // A number the clerk has edited, or one already confirmed, is left alone. Only an untouched
    // offer is replaced after the parameters change.
    if (GetDlgItemText(kIdReceipt) != std::to_string(m_nReceipt) || !m_Receipt.OnlyOffered(m_nReceipt)) return;
    m_nReceipt = m_Receipt.Show(*m_pDatabase, NO_CODE);
    SetDlgItemText(kIdReceipt, std::to_string(m_nReceipt));
}

bool CPaymentRecordDialog::ConfirmReceipt()
{
    const uint32_t shown = m_nReceipt;
    const bool confirmed =
        m_bPrinting ? m_Receipt.Take(*m_pDatabase, m_nReceipt) : m_Receipt.Confirm(*m_pDatabase, m_nReceipt);
    if (m_nReceipt != shown) UpdateData(false);
    return confirmed;
}

bool CPaymentRecordDialog::StoreReceipt(bool received, uint32_t& reference)
{
    // Money not received, with no printing, keeps a still-offered number unused and leaves
    // `reference` as it was.
    if (!received && !m_bPrinting && m_Receipt.OnlyOffered(m_nReceipt)) return true;
    if (!ConfirmReceipt()) return false;
    reference = m_nReceipt;
    return true;
}

bool CPaymentRecordDialog::StoreForReceipt()
{
    // The flag makes StoreReceipt take the number even for unreceived money; it is reset whatever
    // the result.
    m_bPrinting = true;
    const bool stored = ValidateAndStore();
    m_bPrinting = false;
    return stored;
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
    if (m_bHasName) dx.Text(kIdName, m_strName);
    // Only fields the template has take part in the exchange.
    if (m_nForId >= 0) dx.Text(m_nForId, m_strFor);
    dx.Text(kIdAmount, m_dAmount);
    if (m_bHasID) dx.Text(kIdID, m_strID);
    if (m_bHasReceipt) dx.Text(kIdReceipt, m_nReceipt);
}

bool CPaymentRecordDialog::ReadCommon(bool zeroAllowed, const std::function<bool()>& more, const char* dateMessage,
                                      DATE& date)
{
    if (!UpdateData(true) || (m_bHasDate && !m_Date.CheckInput())) return false;
    if (m_strFor.empty()) {
        GetResponse("No description of payment", MB_OK);
        return false;
    }
    // With zero allowed, only amounts at or below -0.001 are refused. Otherwise CheckAmount also
    // refuses zero.
    if (zeroAllowed && m_dAmount <= -0.001) {
        GetResponse("Negative amount payment", MB_OK);
        return false;
    }
    if (!zeroAllowed && !CheckAmount(m_dAmount)) return false;
    // The derived dialog's own checks run after the common ones and before the date.
    if (more && !more()) return false;
    date = 0.0;
    if (m_bHasDate && (!ReadPaymentDate(m_Date, date) || !IsDateAllowed(date, false))) {
        GetResponse(dateMessage, MB_OK);
        return false;
    }
    // When date mode is 0 and the typed day matches the shown one, the shown value with its time
    // is kept. For example, a shown 45000.75 read back as 45000.0 stays 45000.75.
    if (m_nDateMode == 0 && date != 0.0 && std::floor(date) == std::floor(m_dShownDate)) date = m_dShownDate;
    return true;
}

char CPaymentRecordDialog::ReadMethod(char current)
{
    uint8_t method = static_cast<uint8_t>(current);
    // The current code is the starting value handed to GetRadioGroup.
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
    // An existing record that is unchanged closes as Cancel, so nothing is stamped or stored.
    if (!m_bNewRecord && m_fnUnchanged && m_fnUnchanged() && !HasOtherChanges()) {
        EndDialog(ui::IDCANCEL);
        return;
    }
    if (m_fnStamp) m_fnStamp();
    OnConfirmed();
    // Opened by a store road, the record is stored now: refused or not written, the dialog stays
    // open with what was typed and its receipt number.
    if (m_pRecord != nullptr && m_pDatabase->StoreFromDialog(m_pRecord) == 0) {
        // A store that fails takes back the stamp, and the dialog stays open.
        if (m_fnUnstamp) m_fnUnstamp();
        return;
    }
    EndDialog(ui::IDOK);
}

bool CPaymentRecordDialog::OnCommand(int id, int code)
{
    // The follow command object lives until the handling returns.
    const CRefreshFollow::Command command(*Follow());
    return OnPaymentCommand(id, code);
}

bool CPaymentRecordDialog::OnPaymentCommand(int id, int code)
{
    if (id == kIdSpin && m_bHasDate) {
        // Spin notices other than UDN_DELTAPOS are consumed without effect.
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, kIdSpin, m_Date);
        return true;
    }
    if (code == ui::BN_CLICKED && id == kIdOk) {
        OnOkButton();
        return true;
    }
    if (code == ui::BN_CLICKED && id == kIdPaid && m_bHasDate) {
        // Choosing "Paid" sets the date field to now.
        m_Date.SetNow();
        return true;
    }
    return CRefreshHoldDialog::OnCommand(id, code);
}

void CPaymentRecordDialog::OnCancel()
{
    // A receipt printed here for money this Cancel drops: the clerk says so first.
    if (m_bHasReceipt && m_Receipt.PrintedAnew() != 0 &&
        !ConfirmLosingData(CReceiptNumberOffer::CancelQuestion({m_Receipt.PrintedAnew()})))
        return;
    // The restore hook runs before the dialog closes as Cancel.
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
    // Amounts strictly between -0.001 and 0.001 count as zero. For example, 0.0005 is refused as
    // "Zero amount payment", while 0.001 is accepted.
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

uint8_t CPaymentRecordDialog::StampUser() const { return m_pDatabase->GetCurrentUser(); }

void CPaymentRecordDialog::ShowStamps(int id, uint8_t user1, double date1, uint8_t user2, double date2)
{
    // The stamp line is formatted by the database from both user and date pairs.
    SetDlgItemText(id, m_pDatabase->FormatStampLine(user1, date1, user2, date2));
}
