/*
 * Edits one lesson token in place. OnInitDialog loads the token's state, teacher, room and date
 * into the radio group, the two combos and the date control. OnCommand keeps the date in line with
 * the chosen state and refreshes the date-in-words label. OnOkButton writes the controls back into
 * the token, compares it with the snapshot the constructor took, and passes a changed token to the
 * database to store. The snapshot is taken only once, at construction, so the token must still be
 * in its pre-edit state when the dialog is built.
 */
#include "dialogs/DialogSetStatus.h"

#include "database/Database.h"
#include "platform/host/Clock.h"
#include "platform/ui/ComboBox.h"

namespace {

// Control ids; each must match its entry in the template below, and OnCommand dispatches on them.
constexpr int kIdSchedule = 1117;
constexpr int kIdUsed = 1118;
constexpr int kIdUnschedule = 1121;
constexpr int kSetStatusIdTeacher = 1159;
constexpr int kIdRoom = 1173;
constexpr int kSetStatusIdDate = 1010;
constexpr int kSetStatusIdSpin = 1037;
constexpr int kIdWords = 1311;
constexpr int kSetStatusIdOk = 1000;
constexpr int kIdWhose = 1313;

const ui::DialogTemplate kSetStatusTemplate{231, "Set date and time", 220, 0, {
    {ui::Ctl::Label, kIdWhose, ""},
    {ui::Ctl::Radio, kIdSchedule, "Schedule", ui::WS_GROUP},
    {ui::Ctl::Radio, kIdUsed, "Used"},
    {ui::Ctl::Radio, kIdUnschedule, "Unschedule"},
    {ui::Ctl::Label, -1, "Teacher"},
    {ui::Ctl::ComboBox, kSetStatusIdTeacher, ""},
    {ui::Ctl::Label, -1, "Room"},
    {ui::Ctl::ComboBox, kIdRoom, ""},
    {ui::Ctl::Label, -1, "Date"},
    {ui::Ctl::Edit, kSetStatusIdDate, ""},
    {ui::Ctl::Spin, kSetStatusIdSpin, ""},
    {ui::Ctl::Label, kIdWords, ""},
    {ui::Ctl::DefButton, kSetStatusIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// The code behind the combo's selection; -1 for none.
uint32_t SelectedCode(const ui::ComboBox& combo)
{
    // GetCurSel is negative when nothing is picked, and that case gives NO_CODE rather than
    // reading item data at a negative line.
    const int at = combo.GetCurSel();
    return at < 0 ? NO_CODE : static_cast<uint32_t>(combo.GetItemData(at));
}

}  // namespace

CDialogSetStatus::CDialogSetStatus(CDatabase* database, CScheduleToken* token, ui::Window* parent)
    : CRefreshHoldDialog(kSetStatusTemplate, parent, database, "CDialogSetStatus", kSetStatusIdOk), m_pToken(token)
{
    // This is the snapshot OK compares against, so it has to be taken before any control can
    // change the token.
    if (token) m_Original.CopyFrom(*token);
    // Each radio button is paired with the state character the token stores, so SetRadioGroup and
    // GetRadioGroup convert between the button and m_cState.
    AddRadioPair(m_Status, kIdSchedule, 'S');
    AddRadioPair(m_Status, kIdUsed, 'U');
    AddRadioPair(m_Status, kIdUnschedule, 'N');
}

void CDialogSetStatus::SetPurchase(const CPurchaseRecord* purchase, int32_t item, int32_t token)
{
    // These are only stored here; WhoseLesson reads the purchase and the item position when the
    // label is filled.
    m_pPurchase = purchase;
    m_nItem = item;
    m_nTokenIndex = token;
}

bool CDialogSetStatus::OnInitDialog()
{
    CRefreshHoldDialog::OnInitDialog();
    if (!m_strCaption.empty()) SetWindowText(m_strCaption);
    SubclassDlgItem(kSetStatusIdTeacher, m_Teacher);
    SubclassDlgItem(kIdRoom, m_Room);
    // The checked button comes from the token's current state character.
    SetRadioGroup(*this, m_Status, static_cast<uint8_t>(m_pToken->m_cState));
    m_pDatabase->FillPersonTypeCombo(&m_Teacher, 'E', m_pToken->m_nField8);
    m_pDatabase->FillCategoryComboBox(&m_Room, 'R', m_pToken->m_nField9, 1, -1, NO_CODE);
    m_Date.Attach(this, kSetStatusIdDate, m_pToken->m_dDate, 1);
    CentreDateSpin(*this, kSetStatusIdSpin);
    ShowDateInWords();
    SetDlgItemText(kIdWhose, WhoseLesson());
    return true;
}

std::string CDialogSetStatus::WhoseLesson() const
{
    // With no purchase, or an item index outside the purchase's items, the label is left empty.
    if (!m_pPurchase || m_nItem < 0 || static_cast<size_t>(m_nItem) >= m_pPurchase->m_Items.size()) return {};
    std::string name;
    m_pDatabase->GetPersonName(name, m_pPurchase->m_nPerson, 0);
    // A shared purchase names both people, e.g. "Ann and Bob: Waltz 10".
    if (m_pPurchase->m_nSecondPerson != NO_CODE) {
        std::string second;
        m_pDatabase->GetPersonName(second, m_pPurchase->m_nSecondPerson, 0);
        name += " and " + second;
    }
    return name + ": " + m_pPurchase->m_Items[static_cast<size_t>(m_nItem)]->m_sName;
}

void CDialogSetStatus::ShowDateInWords()
{
    // The label is looked up first, so a call made when it is absent does nothing.
    if (GetDlgItem(kIdWords)) SetDlgItemText(kIdWords, m_Date.GetDisplayText());
}

bool CDialogSetStatus::OnCommand(int id, int code)
{
    switch (id) {
    case kIdSchedule:
    case kIdUsed:
        // Only an empty (0.0) date is set to now, so switching between Schedule and Used keeps a
        // date already chosen.
        if (code == ui::BN_CLICKED && m_Date.GetValue() == 0.0) m_Date.SetNow();
        ShowDateInWords();
        return true;
    case kIdUnschedule:
        // Unscheduling clears the date to 0.0.
        if (code == ui::BN_CLICKED) m_Date.SetValue(0.0);
        ShowDateInWords();
        return true;
    case kSetStatusIdSpin:
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, kSetStatusIdSpin, m_Date);
        ShowDateInWords();
        return true;
    case kSetStatusIdOk:
        if (code == ui::BN_CLICKED) OnOkButton();
        return true;
    default:
        return CRefreshHoldDialog::OnCommand(id, code);
    }
}

bool CDialogSetStatus::PreTranslateMessage(const ui::Msg& msg)
{
    // This runs on every message, so typing in the date edit shows up in the words label at once.
    ShowDateInWords();
    return CRefreshHoldDialog::PreTranslateMessage(msg);
}

void CDialogSetStatus::OnOkButton()
{
    // An unreadable or invalid date keeps the dialog open with nothing written.
    if (!UpdateData(true) || !m_Date.CheckInput()) return;
    // Starts from the token's current state, which GetRadioGroup then overwrites with the checked
    // button's character.
    uint8_t state = static_cast<uint8_t>(m_pToken->m_cState);
    GetRadioGroup(*this, m_Status, state);
    m_pToken->m_cState = static_cast<char>(state);
    m_pToken->m_nField8 = SelectedCode(m_Teacher);
    m_pToken->m_nField9 = SelectedCode(m_Room);
    m_pToken->m_dDate = m_Date.GetValue();
    // The comparison is made before the stamp fields are touched, so an unchanged token is neither
    // stamped nor stored, and the dialog ends as cancelled.
    if (m_pToken->IsEqual(m_Original)) {
        EndDialog(ui::IDCANCEL);
        return;
    }
    // A conflict, or a class lesson leaving its class, is asked about by the store of the purchase.
    const uint8_t stampUser = m_pToken->m_cStampUser;
    // The old stamp is kept so that a failed store can put it back.
    const DATE stampDate = m_pToken->m_dStampDate;
    m_pToken->m_cStampUser = m_pDatabase->GetCurrentUser();
    m_pToken->m_dStampDate = GetNow();
    // Opened by a store road, the lesson is stored now: refused or not written, the dialog stays
    // open with what was chosen.
    if (m_pDatabase->StoreFromDialog(m_pToken) == 0) {
        // The stamp is restored, but the chosen state, teacher, room and date stay in the token
        // while the dialog remains open.
        m_pToken->m_cStampUser = stampUser;
        m_pToken->m_dStampDate = stampDate;
        return;
    }
    // IDOK is returned only after the store has succeeded.
    EndDialog(ui::IDOK);
}
