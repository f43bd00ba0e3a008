/*
 * Fills in the payment form for a payment made by the studio. OnInitDialog loads m_pPayment
 * through the shared payment-dialog base, keeps a snapshot in m_Copy and relabels the form.
 * ValidateAndStore, called by the base, writes the form back into the payment. m_nLookedUpItem
 * holds the chosen category code or NO_CODE. While it is set, the "For" text is that category's
 * name and its edit is disabled.
 */
#include "dialogs/DialogPaymentEdit.h"

#include <cmath>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogMenu.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kIdNameLabel = 1142;
constexpr int kIdLookUpPerson = 1146;
constexpr int kPaymentEditIdFor = 1077;
constexpr int kPaymentEditIdLookUp = 1358;
constexpr int kPaymentEditIdPrintCheck = 1150;
constexpr uint32_t kClearItem = 0xFFFFFFFE;
using Base = CPaymentRecordDialog;

const ui::DialogTemplate kPaymentEditTemplate{237, "Payment data", 327, 174, Base::JoinRows({
    {{ui::Ctl::Label, kIdNameLabel, "From"},
     {ui::Ctl::Edit, Base::kIdName, ""},
     {ui::Ctl::Button, kIdLookUpPerson, "Look up in database"}},
    Base::ForRows(kPaymentEditIdFor),
    {{ui::Ctl::Button, kPaymentEditIdLookUp, "Look up"}},
    Base::AmountRows(),
    Base::MethodRows(),
    Base::StatusRows(true),
    Base::DateRows(),
    {{ui::Ctl::Button, kPaymentEditIdPrintCheck, "Print check", ui::WS_HIDDEN},
     {ui::Ctl::Label, 1174, "Account"},
     {ui::Ctl::ComboBox, Base::kIdAccount, ""},
     {ui::Ctl::Label, 1175, "Tax category"},
     {ui::Ctl::ComboBox, Base::kIdSecondCombo, ""}},
    Base::EndRows(),
})};

}  // namespace

CDialogPaymentEdit::CDialogPaymentEdit(CDatabase* database, ui::Window* parent)
    : CPaymentRecordDialog(kPaymentEditTemplate, parent, database, "CDialogPaymentEdit", kIdOk)
{
}

bool CDialogPaymentEdit::OnInitDialog()
{
    // When the base cannot begin the record, the dialog stops here.
    if (!BeginRecord(m_pPayment, {{kIdAccount, &m_Account}, {kIdSecondCombo, &m_Tax}}, kIdStamps)) return false;
    CPaymentRecord& p = *m_pPayment;
    ShowName(p.m_sName, p.m_nPerson);
    ShowStatus(p.m_cReceived);
    ShowCommon(kPaymentEditIdFor, p.m_sText, p.m_dAmount, p.m_sMethodText, p.m_cMethod, p.m_dDate, 0);
    m_nLookedUpItem = p.m_nField12;
    // If no category has the stored code any more, the typed text stays and the edit remains
    // enabled.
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
    SetDlgItemText(kIdNameLabel, "To");
    ShowDlgItem(kPaymentEditIdPrintCheck, true);
    // The Print check button is always shown but is enabled only while a printer function is set.
    EnableDlgItem(kPaymentEditIdPrintCheck, static_cast<bool>(CheckPrinterSeam()));
    return true;
}

bool CDialogPaymentEdit::OnPaymentCommand(int id, int code)
{
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnPaymentCommand(id, code);
    switch (id) {
    case kIdLookUpPerson: LookUpPerson(); return true;
    case kPaymentEditIdLookUp: LookUpItem(); return true;
    case kPaymentEditIdPrintCheck: PrintCheck(); return true;
    default: return CPaymentRecordDialog::OnPaymentCommand(id, code);
    }
}

void CDialogPaymentEdit::LookUpPerson()
{
    const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
    m_pPayment->m_nPerson = static_cast<uint32_t>(chosen);
    if (chosen == -1) return;
    // The form is read first, so that redisplaying it with the looked-up name keeps whatever else
    // was typed.
    UpdateData(true);
    m_pDatabase->GetPersonName(m_strName, static_cast<uint32_t>(chosen), 0);
    EnableDlgItem(kIdName, false);
    UpdateData(false);
}

void CDialogPaymentEdit::LookUpItem()
{
    if (!UpdateData(true)) return;
    CDialogMenu menu(m_pDatabase, "Select item", 'S', 'S', -1, 0, "", this);
    std::vector<CCategory*> sources;
    m_pDatabase->CollectCategoriesByType('I', sources);
    for (const CCategory* c : sources) menu.AddItem(c->m_nCode, c->m_sName);
    // The clear entry is offered only while an item is already chosen.
    if (m_nLookedUpItem != NO_CODE) menu.AddItem(kClearItem, "<Clear selected item in description>");
    const int chosen = menu.DoModal();
    // kClearItem read as a signed int is -2, so this branch is the clear entry. Any other negative
    // result changes nothing.
    if (chosen == -2) {
        m_strFor.clear();
        m_nLookedUpItem = NO_CODE;
        // Clearing selects a "<None>" tax row, adding one with data -1 when the combo lacks it,
        // and enables the tax combo again.
        if (m_Tax.FindStringExact(-1, "<None>") < 0) m_Tax.SetItemData(m_Tax.AddString("<None>"), -1);
        m_Tax.SetCurSel(m_Tax.FindStringExact(-1, "<None>"));
        EnableDlgItem(kIdSecondCombo, true);
    } else if (chosen >= 0) {
        m_nLookedUpItem = static_cast<uint32_t>(chosen);
        m_strFor = m_pDatabase->GetCategoryName(m_nLookedUpItem);
    }
    // The "For" edit can be edited only while no category is chosen.
    EnableDlgItem(kPaymentEditIdFor, m_nLookedUpItem == NO_CODE);
    UpdateData(false);
}

void CDialogPaymentEdit::PrintCheck()
{
    // A printer function, a readable form and a valid date are all needed before anything is
    // printed.
    if (!CheckPrinterSeam() || !UpdateData(true) || !m_Date.CheckInput()) return;
    if (m_strName.empty()) {
        GetResponse("To whom payment is made is not specified", MB_OK);
        return;
    }
    DATE date = 0.0;
    if (!ReadPaymentDate(m_Date, date)) {
        GetResponse("Invalid payment date.", MB_OK);
        return;
    }
    stCheckData check;
    // The cheque is dated 08:00 on the payment's day. For example, a date of 45000.7 becomes 45000
    // + 8/24, about 45000.333.
    check.dDate = std::floor(date) + 8.0 / 24.0;
    check.sPayee = m_strName;
    check.dAmount = m_dAmount;
    check.sMemo = m_strFor;
    CheckPrinterSeam()(*m_pDatabase, check);
}

bool CDialogPaymentEdit::ValidateAndStore()
{
    DATE date = 0.0;
    // If the date or another common field is refused, nothing is written to the payment.
    if (!ReadCommon(false, nullptr, "Invalid payment date.", date)) return false;
    CPaymentRecord& p = *m_pPayment;
    p.m_sName = m_strName;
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
