/*
 * Shows a schedule record from m_pRecord and writes it back on OK. InitForm must run first, since
 * it sets up the date fields, combos and copy that StoreForm, FinishOk and ViewDates use.
 * StoreForm writes type, dates, duration and student into the record, but hands teacher and room
 * back through its arguments. FinishOk stamps a record that differs from the copy and ends only
 * when the database store succeeds. The checked repeat button decides whether the end date and the
 * dates button are active.
 */
#include "dialogs/ScheduleRecordForm.h"

#include "database/Database.h"
#include "dialogs/DialogExpandDates.h"
#include "platform/host/Format.h"
#include "platform/ui/ComboBox.h"
#include "records/ScheduleRecord.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kScheduleRecordFormIdStart = 1010;
constexpr int kScheduleRecordFormIdStartSpin = 1037;
constexpr int kScheduleRecordFormIdEnd = 1011;
constexpr int kScheduleRecordFormIdEndSpin = 1039;
constexpr int kScheduleRecordFormIdDuration = 1013;
constexpr int kIdViewDates = 1436;
constexpr int kScheduleRecordFormIdTeacher = 1159;
constexpr int kScheduleRecordFormIdStudent = 1064;
constexpr int kScheduleRecordFormIdBallroom = 1070;
constexpr int kIdStatus = 1054;

struct TypeButton {
    int id;
    char letter;
};
// Each repeat radio button with its m_cRepeat letter; only 'O' counts as non-recurring.
constexpr TypeButton kTypes[] = {{1151, 'O'}, {1153, 'D'}, {1154, 'W'}, {1155, 'M'}, {1157, 'Y'}};

}  // namespace

CScheduleRecordForm::CScheduleRecordForm(const ui::DialogTemplate& tmpl, CDatabase* database, ui::Window* parent)
    : ui::Dialog(tmpl, parent), m_pDB(database)
{
}

CScheduleRecordForm::~CScheduleRecordForm() = default;

void CScheduleRecordForm::InitForm()
{
    CScheduleRecord& r = *m_pRecord;
    // A record letter that matches no entry leaves every button unchecked, and GetTypeLetter then
    // falls back to the record's letter.
    for (const TypeButton& t : kTypes) CheckDlgButton(t.id, r.m_cRepeat == t.letter ? 1 : 0);
    // The preset start replaces the record's before the field is attached, so the field shows it.
    if (m_pPresetStart) r.m_dFirstDate = *m_pPresetStart;
    m_StartDate.Attach(this, kScheduleRecordFormIdStart, r.m_dFirstDate, 1);
    m_EndDate.Attach(this, kScheduleRecordFormIdEnd, r.m_dLastDate, 0);
    for (int id : {kScheduleRecordFormIdStartSpin, kScheduleRecordFormIdEndSpin}) CentreDateSpin(*this, id);
    SetDlgItemInt(kScheduleRecordFormIdDuration, r.m_nDuration);
    m_pDB->FillPersonTypeCombo(Combo(kScheduleRecordFormIdTeacher), 'E', r.m_nTeacher);
    m_pDB->FillPersonTypeCombo(Combo(kScheduleRecordFormIdStudent), 'C', r.m_nStudent);
    m_pDB->FillCategoryComboBox(Combo(kScheduleRecordFormIdBallroom), 'R', r.m_nRoom, 1, 0, NO_CODE);
    // The copy is taken after the preset is applied, so a preset start alone is not a change at
    // OK.
    m_pCopy = std::make_unique<CScheduleRecord>();
    m_pCopy->CopyFrom(r);
    SetDlgItemText(kIdStatus, Format("Created by %s %s, updated by %s, %s",
                                     m_pDB->GetUserName(r.m_cStamp1User).c_str(),
                                     FormatDateTime(r.m_dStamp1Date, "%m/%d/%Y %H:%M").c_str(),
                                     m_pDB->GetUserName(r.m_cStamp2User).c_str(),
                                     FormatDateTime(r.m_dStamp2Date, "%m/%d/%Y %H:%M").c_str()));
    ApplyType();
}

char CScheduleRecordForm::GetTypeLetter() const
{
    for (const TypeButton& t : kTypes)
        if (IsDlgButtonChecked(t.id) == 1) return t.letter;
    // With no button checked, the record's own letter is used, or 'O' when there is no record.
    return m_pRecord ? m_pRecord->m_cRepeat : 'O';
}

void CScheduleRecordForm::ApplyType()
{
    const bool recurring = GetTypeLetter() != 'O';
    m_EndDate.Enable(recurring);
    // The dates button is hidden for a one-time item only when m_bHideDatesButton is set;
    // otherwise it stays shown.
    if (m_bHideDatesButton) ShowDlgItem(kIdViewDates, recurring);
}

uint32_t CScheduleRecordForm::GetComboCode(int id, uint32_t kept) const
{
    ui::ComboBox* combo = Combo(id);
    const int selected = combo ? combo->GetCurSel() : -1;
    // No selection, or no combo, keeps the existing code, so an empty combo never clears the
    // field.
    if (selected < 0) return kept;
    return static_cast<uint32_t>(combo->GetItemData(selected));
}

void CScheduleRecordForm::SelectComboCode(int id, uint32_t code)
{
    ui::ComboBox* combo = Combo(id);
    if (!combo) return;
    // A code missing from the list leaves the selection as it was.
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (static_cast<uint32_t>(combo->GetItemData(i)) == code) {
            combo->SetCurSel(i);
            return;
        }
    }
}

bool CScheduleRecordForm::StoreForm(uint32_t& teacher, uint32_t& ballroom)
{
    // Both dates and the duration are checked before anything is written, so a failed check leaves
    // the record untouched.
    if (!m_StartDate.CheckInput() || !m_EndDate.CheckInput()) return false;
    bool ok = false;
    const int duration = GetDlgItemInt(kScheduleRecordFormIdDuration, &ok);
    if (!ok) {
        GetResponse("Please enter an integer.", MB_OK);
        GotoDlgCtrl(kScheduleRecordFormIdDuration);
        return false;
    }
    CScheduleRecord& r = *m_pRecord;
    r.m_cRepeat = GetTypeLetter();
    r.m_dFirstDate = m_StartDate.GetValue();
    r.m_dLastDate = m_EndDate.GetValue();
    r.m_nDuration = duration;
    // Teacher and room go back through the arguments rather than into the record.
    r.m_nStudent = GetComboCode(kScheduleRecordFormIdStudent, r.m_nStudent);
    teacher = GetComboCode(kScheduleRecordFormIdTeacher, r.m_nTeacher);
    ballroom = GetComboCode(kScheduleRecordFormIdBallroom, r.m_nRoom);
    return true;
}

bool CScheduleRecordForm::FinishOk()
{
    // The conflicts the item makes are asked about by its store.
    if (m_pCopy && !m_pRecord->IsEqual(*m_pCopy)) {
        // Only a changed record gets the updated-by stamp; an unchanged one is stored with its old
        // stamp.
        m_pRecord->m_cStamp2User = m_pDB->GetCurrentUser();
        m_pRecord->m_dStamp2Date = GetNow();
    }
    // Opened by a store road, the item is stored now: refused or not written, the dialog stays.
    if (m_pDB->StoreFromDialog(m_pRecord) == 0) return false;
    EndDialog(ui::IDOK);
    return true;
}

void CScheduleRecordForm::ViewDates()
{
    // The on-screen type and dates are written into the record itself, so the expansion shows
    // them; they stay in the record afterwards.
    m_pRecord->m_cRepeat = GetTypeLetter();
    m_pRecord->m_dFirstDate = m_StartDate.GetValue();
    m_pRecord->m_dLastDate = m_EndDate.GetValue();
    CDialogExpandDates dialog(this);
    dialog.m_pRecord = m_pRecord;
    dialog.DoModal();
}

bool CScheduleRecordForm::OnCommand(int id, int code)
{
    for (const TypeButton& t : kTypes) {
        if (id == t.id && code == ui::BN_CLICKED) {
            ApplyType();
            return true;
        }
    }
    switch (id) {
    case kIdViewDates:
        if (code == ui::BN_CLICKED) ViewDates();
        return true;
    case kScheduleRecordFormIdStartSpin:
    case kScheduleRecordFormIdEndSpin:
        // The spin steps the date field that belongs to it: the start spin the start date, the end
        // spin the end date.
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, id, id == kScheduleRecordFormIdStartSpin ? m_StartDate : m_EndDate);
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CScheduleRecordForm::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, m_nHelpContext)) return true;
    // Return moves on like Tab whenever MoveOnEnterKey takes the key.
    if (msg.message == ui::WM_KEYDOWN && MoveOnEnterKey(*this, msg)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
