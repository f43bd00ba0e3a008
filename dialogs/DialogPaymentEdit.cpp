#include "dialogs/DialogPaymentEdit.h"

#include <cmath>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogMenu.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kIdPayee = 1143;
constexpr int kIdPayeeLabel = 1142;
constexpr int kIdLookUpPerson = 1146;
constexpr int kPaymentEditIdFor = 1077;
constexpr int kPaymentEditIdLookUp = 1358;
constexpr int kPaymentEditIdAmount = 1136;
constexpr int kPaymentEditIdCheck = 1212;
constexpr int kPaymentEditIdCard = 1133;
constexpr int kPaymentEditIdCash = 1132;
constexpr int kPaymentEditIdID = 1134;
constexpr int kPaymentEditIdScheduled = 1210;
constexpr int kPaymentEditIdUnscheduled = 1127;
constexpr int kPaymentEditIdPaid = 1129;
constexpr int kPaymentEditIdDate = 1010;
constexpr int kPaymentEditIdSpin = 1037;
constexpr int kPaymentEditIdPrintCheck = 1150;
constexpr int kPaymentEditIdAccount = 1147;
constexpr int kPaymentEditIdTax = 1148;
constexpr int kPaymentEditIdStamps = 1054;
constexpr int kPaymentEditIdOk = 1000;
// The least amount: 0.001 itself is accepted.
constexpr uint32_t kClearItem = 0xFFFFFFFE;

const ui::DialogTemplate kPaymentEditTemplate{237, "Payment data", 327, 174, {
    {ui::Ctl::Label, kIdPayeeLabel, "From"},
    {ui::Ctl::Edit, kIdPayee, ""},
    {ui::Ctl::Button, kIdLookUpPerson, "Look up in database"},
    {ui::Ctl::Label, -1, "For"},
    {ui::Ctl::Edit, kPaymentEditIdFor, ""},
    {ui::Ctl::Button, kPaymentEditIdLookUp, "Look up"},
    {ui::Ctl::Label, -1, "Amount"},
    {ui::Ctl::Edit, kPaymentEditIdAmount, ""},
    {ui::Ctl::Radio, kPaymentEditIdCheck, "Check", ui::WS_GROUP},
    {ui::Ctl::Radio, kPaymentEditIdCard, "Credit card"},
    {ui::Ctl::Radio, kPaymentEditIdCash, "Cash"},
    {ui::Ctl::Label, -1, "ID"},
    {ui::Ctl::Edit, kPaymentEditIdID, ""},
    {ui::Ctl::GroupBox, -1, "Status"},
    {ui::Ctl::Radio, kPaymentEditIdScheduled, "Scheduled", ui::WS_GROUP},
    {ui::Ctl::Radio, kPaymentEditIdUnscheduled, "Unscheduled"},
    {ui::Ctl::Radio, kPaymentEditIdPaid, "Paid"},
    {ui::Ctl::Edit, kPaymentEditIdDate, ""},
    {ui::Ctl::Spin, kPaymentEditIdSpin, ""},
    {ui::Ctl::Button, kPaymentEditIdPrintCheck, "Print check", ui::WS_HIDDEN},
    {ui::Ctl::Label, 1174, "Account"},
    {ui::Ctl::ComboBox, kPaymentEditIdAccount, ""},
    {ui::Ctl::Label, 1175, "Tax category"},
    {ui::Ctl::ComboBox, kPaymentEditIdTax, ""},
    {ui::Ctl::Label, kPaymentEditIdStamps, ""},
    {ui::Ctl::DefButton, kPaymentEditIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogPaymentEdit::CheckPrinter& CDialogPaymentEdit::CheckPrinterSeam()
{
    static CheckPrinter printer;
    return printer;
}

CDialogPaymentEdit::CDialogPaymentEdit(CDatabase* database, ui::Window* parent)
    : CPaymentRecordDialog(kPaymentEditTemplate, parent, database, "CDialogPaymentEdit", kPaymentEditIdOk)
{
}

bool CDialogPaymentEdit::OnInitDialog()
{
    if (!BeginRecord(m_pPayment, {{kPaymentEditIdAccount, &m_Account}, {kPaymentEditIdTax, &m_Tax}}, kPaymentEditIdStamps)) return false;
    CPaymentRecord& p = *m_pPayment;
    m_strPayee = p.m_sName;
    if (p.m_nPerson != NO_CODE) {
        m_pDatabase->GetPersonName(m_strPayee, p.m_nPerson, 0);
        EnableDlgItem(kIdPayee, false);
    }
    ShowStatus(p.m_cReceived);
    ShowCommon(kPaymentEditIdFor, p.m_sText, p.m_dAmount, p.m_sMethodText, p.m_cMethod, p.m_dDate, 0);
    m_nLookedUpItem = p.m_nField12;
    if (m_nLookedUpItem != NO_CODE) {
        if (const CCategory* c = static_cast<const CCategory*>(m_pDatabase->GetItem(TABLE_CATEGORY, m_nLookedUpItem))) {
            m_strFor = c->m_sName;
            EnableDlgItem(kPaymentEditIdFor, false);
        }
    }
    ShowCategoryCode(m_Account, 'A', p.m_nField15);
    ShowCategoryCode(m_Tax, 'T', p.m_nField14);
    KeepSnapshot(p, m_Copy);
    UpdateData(false);
    SetWindowText("Payment by studio");
    SetDlgItemText(kIdPayeeLabel, "To");
    ShowDlgItem(kPaymentEditIdPrintCheck, true);
    EnableDlgItem(kPaymentEditIdPrintCheck, static_cast<bool>(CheckPrinterSeam()));
    return true;
}

void CDialogPaymentEdit::DoDataExchange(ui::DataExchange& dx)
{
    CPaymentRecordDialog::DoDataExchange(dx);
    dx.Text(kIdPayee, m_strPayee);
}

bool CDialogPaymentEdit::OnCommand(int id, int code)
{
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnCommand(id, code);
    switch (id) {
    case kIdLookUpPerson: LookUpPerson(); return true;
    case kPaymentEditIdLookUp: LookUpItem(); return true;
    case kPaymentEditIdPrintCheck: PrintCheck(); return true;
    default: return CPaymentRecordDialog::OnCommand(id, code);
    }
}

void CDialogPaymentEdit::LookUpPerson()
{
    const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
    m_pPayment->m_nPerson = static_cast<uint32_t>(chosen);
    if (chosen == -1) return;
    UpdateData(true);
    m_pDatabase->GetPersonName(m_strPayee, static_cast<uint32_t>(chosen), 0);
    EnableDlgItem(kIdPayee, false);
    UpdateData(false);
}

void CDialogPaymentEdit::LookUpItem()
{
    if (!UpdateData(true)) return;
    CDialogMenu menu(m_pDatabase, "Select item", 'S', 'S', -1, 0, "", this);
    std::vector<CCategory*> sources;
    m_pDatabase->CollectCategoriesByType('I', sources);
    for (const CCategory* c : sources) menu.AddItem(c->m_nCode, c->m_sName);
    if (m_nLookedUpItem != NO_CODE) menu.AddItem(kClearItem, "<Clear selected item in description>");
    const int chosen = menu.DoModal();
    if (chosen == -2) {
        m_strFor.clear();
        m_nLookedUpItem = NO_CODE;
        if (m_Tax.FindStringExact(-1, "<None>") < 0) m_Tax.SetItemData(m_Tax.AddString("<None>"), -1);
        m_Tax.SetCurSel(m_Tax.FindStringExact(-1, "<None>"));
        EnableDlgItem(kPaymentEditIdTax, true);
    } else if (chosen >= 0) {
        m_nLookedUpItem = static_cast<uint32_t>(chosen);
        m_strFor = m_pDatabase->GetCategoryName(m_nLookedUpItem);
    }
    EnableDlgItem(kPaymentEditIdFor, m_nLookedUpItem == NO_CODE);
    UpdateData(false);
}

void CDialogPaymentEdit::PrintCheck()
{
    if (!CheckPrinterSeam() || !UpdateData(true) || !m_Date.CheckInput()) return;
    if (m_strPayee.empty()) {
        GetResponse("To whom payment is made is not specified", MB_OK);
        return;
    }
    DATE date = 0.0;
    if (!ReadPaymentDate(m_Date, date)) {
        GetResponse("Invalid payment date.", MB_OK);
        return;
    }
    stCheckData check;
    check.dDate = std::floor(date) + 8.0 / 24.0;
    check.sPayee = m_strPayee;
    check.dAmount = m_dAmount;
    check.sMemo = m_strFor;
    CheckPrinterSeam()(*m_pDatabase, check);
}

bool CDialogPaymentEdit::ValidateAndStore()
{
    DATE date = 0.0;
    if (!ReadCommon(false, nullptr, "Invalid payment date.", date)) return false;
    CPaymentRecord& p = *m_pPayment;
    p.m_sName = m_strPayee;
    p.m_sText = m_strFor;
    p.m_nField12 = m_nLookedUpItem;
    p.m_dAmount = m_dAmount;
    p.m_sMethodText = m_strID;
    p.m_cReceived = ReadStatus(p.m_cReceived);
    p.m_cMethod = ReadMethod(p.m_cMethod);
    p.m_dDate = date;
    p.m_nField15 = GetSelectedCode(m_Account);
    p.m_nField14 = GetSelectedCode(m_Tax);
    return true;
}
