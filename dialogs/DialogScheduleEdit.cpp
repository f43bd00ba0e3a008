/*
 * Edits a schedule record that carries its own free-text description, using the shared schedule
 * form. OnInitDialog takes a database refresh hold through m_Hold, and OnDestroy releases it. If
 * no record is set, OnInitDialog ends the dialog with Cancel; otherwise it loads the description
 * before the base form fills the rest. OnOK requires a description and snapshots the record. It
 * then lets StoreForm and FinishOk run, and copies the snapshot back if either fails, so a
 * rejected edit leaves the record as it was.
 */
#include "dialogs/DialogScheduleEdit.h"

#include "common/QuestionBox.h"
#include "records/ScheduleRecord.h"

namespace {

constexpr int kScheduleEditIdDescription = 1077;
constexpr int kScheduleEditIdOk = 1000;

const ui::DialogTemplate kScheduleEditTemplate{238, "Schedule event", 0, 0, {
    {ui::Ctl::GroupBox, -1, "Type"},
    {ui::Ctl::Radio, 1151, "One time", ui::WS_GROUP},
    {ui::Ctl::Radio, 1153, "Daily"},
    {ui::Ctl::Radio, 1154, "Weekly"},
    {ui::Ctl::Radio, 1155, "Monthly"},
    {ui::Ctl::Radio, 1157, "Yearly"},
    {ui::Ctl::Label, -1, "Start date, activity time"},
    {ui::Ctl::Edit, 1010, ""},
    {ui::Ctl::Spin, 1037, ""},
    {ui::Ctl::Label, -1, "End date"},
    {ui::Ctl::Edit, 1011, ""},
    {ui::Ctl::Spin, 1039, ""},
    {ui::Ctl::Label, -1, "Duration (Min.)"},
    {ui::Ctl::Edit, 1013, ""},
    {ui::Ctl::Label, -1, "Description"},
    {ui::Ctl::Edit, kScheduleEditIdDescription, ""},
    {ui::Ctl::Button, 1436, "View/edit dates"},
    {ui::Ctl::Label, -1, "Schedule for teacher"},
    {ui::Ctl::ComboBox, 1159, ""},
    {ui::Ctl::Label, -1, "Schedule for student"},
    {ui::Ctl::ComboBox, 1064, ""},
    {ui::Ctl::Label, -1, "Schedule for ballroom"},
    {ui::Ctl::ComboBox, 1070, ""},
    {ui::Ctl::Label, 1054, ""},
    {ui::Ctl::DefButton, kScheduleEditIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogScheduleEdit::CDialogScheduleEdit(CDatabase* database, ui::Window* parent)
    : CScheduleRecordForm(kScheduleEditTemplate, database, parent)
{
    m_bHideDatesButton = true;
    m_nHelpContext = 0x200EE;
}

bool CDialogScheduleEdit::OnInitDialog()
{
    // The hold is taken before the base OnInitDialog runs, so it covers the window's whole life
    // until OnDestroy releases it.
    m_Hold.Take(m_pDB);
    ui::Dialog::OnInitDialog();
    // With no record there is nothing to edit: the dialog closes with Cancel and reports that
    // initialisation failed.
    if (!m_pRecord) {
        EndDialog(ui::IDCANCEL);
        return false;
    }
    SetDlgItemText(kScheduleEditIdDescription, m_pRecord->m_sText);
    InitForm();
    return true;
}

void CDialogScheduleEdit::OnDestroy()
{
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

void CDialogScheduleEdit::OnOK()
{
    const std::string description = GetDlgItemText(kScheduleEditIdDescription);
    // An empty description stops the save before anything in the record is touched, and focus
    // moves to the description field.
    if (description.empty()) {
        GetResponse("Please enter description.", MB_OK);
        GotoDlgCtrl(kScheduleEditIdDescription);
        return;
    }
    // The record changes only once the form is whole.
    CScheduleRecord before;
    before.CopyFrom(*m_pRecord);
    uint32_t teacher = NO_CODE;
    uint32_t ballroom = NO_CODE;
    // Copying the snapshot back undoes whatever StoreForm had written into the record before it
    // failed.
    if (!StoreForm(teacher, ballroom)) {
        m_pRecord->CopyFrom(before);
        return;
    }
    m_pRecord->m_nTeacher = teacher;
    m_pRecord->m_nRoom = ballroom;
    m_pRecord->m_sText = description;
    // If FinishOk fails, the restore also drops the teacher, ballroom and description just set.
    if (!FinishOk()) m_pRecord->CopyFrom(before);
}

bool CDialogScheduleEdit::OnCommand(int id, int code)
{
    // OK is routed here so that the description check runs first; other notifications from the OK
    // button are consumed without action.
    if (id == kScheduleEditIdOk) {
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    }
    return CScheduleRecordForm::OnCommand(id, code);
}
