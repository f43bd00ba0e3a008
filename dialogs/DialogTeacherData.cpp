/*
 * Edits a person record in place and stores it from the dialog. TextField and kTeacherDataTextIds
 * pair each one-line edit with a string of the person by index. The radio pairs map sex and status
 * buttons to character codes. A supervisor choice arrives through OnMessage and can set the
 * department. The depends-on person is kept in m_nDependsOn until OK. OnOkButton checks the last
 * name and the birthday, writes every control back into the person and calls StoreFromDialog,
 * closing only when that returns non-zero.
 */
#include "dialogs/DialogTeacherData.h"

#include "common/TextFormat.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Messages.h"
#include "widgets/ControlHelpers.h"

namespace {

// The one-line edits, in the order of CDialogTeacherData::TextField.
constexpr int kTeacherDataTextIds[CDialogTeacherData::kTextCount] = {1023, 1024, 1029, 1031, 1033, 1036, 1037, 1020,
                                                          1046, 1038, 1041, 1065, 1043, 1045, 1048, 1049};

const ui::DialogTemplate kTeacherDataTemplate{234, "Person data", 386, 230, {
    {ui::Ctl::Label, -1, "Last name"},
    {ui::Ctl::Edit, 1023, ""},
    {ui::Ctl::Label, -1, "First name"},
    {ui::Ctl::Edit, 1024, ""},
    {ui::Ctl::Label, -1, "Address line 1"},
    {ui::Ctl::Edit, 1029, ""},
    {ui::Ctl::Label, -1, "Address line 2"},
    {ui::Ctl::Edit, 1031, ""},
    {ui::Ctl::Label, -1, "City"},
    {ui::Ctl::Edit, 1033, ""},
    {ui::Ctl::Label, -1, "State"},
    {ui::Ctl::Edit, 1036, ""},
    {ui::Ctl::Label, -1, "ZIP"},
    {ui::Ctl::Edit, 1037, ""},
    {ui::Ctl::Label, -1, "County"},
    {ui::Ctl::Edit, 1020, ""},
    {ui::Ctl::Label, -1, "Country"},
    {ui::Ctl::Edit, 1046, ""},
    {ui::Ctl::Label, -1, "Home\nPhone"},
    {ui::Ctl::Edit, 1038, ""},
    {ui::Ctl::Label, -1, "Work\nphone"},
    {ui::Ctl::Edit, 1041, ""},
    {ui::Ctl::Label, -1, "Cell\nphone"},
    {ui::Ctl::Edit, 1065, ""},
    {ui::Ctl::Label, -1, "FAX"},
    {ui::Ctl::Edit, 1043, ""},
    {ui::Ctl::Label, -1, "Email"},
    {ui::Ctl::Edit, 1045, ""},
    {ui::Ctl::Label, -1, "SS number"},
    {ui::Ctl::Edit, 1048, ""},
    {ui::Ctl::Label, -1, "Membership number"},
    {ui::Ctl::Edit, 1049, ""},
    {ui::Ctl::Label, -1, "Birthday"},
    {ui::Ctl::Edit, CDialogTeacherData::kIdBirthday, ""},
    {ui::Ctl::Spin, CDialogTeacherData::kIdBirthdaySpin, ""},
    {ui::Ctl::Radio, CDialogTeacherData::kIdLady, "Lady", ui::WS_GROUP},
    {ui::Ctl::Radio, CDialogTeacherData::kIdGentleman, "Gentleman"},
    {ui::Ctl::Radio, CDialogTeacherData::kIdActive, "Active", ui::WS_GROUP},
    {ui::Ctl::Radio, CDialogTeacherData::kIdDependent, "Dependent"},
    {ui::Ctl::Radio, CDialogTeacherData::kIdInactive, "Inactive"},
    {ui::Ctl::Label, CDialogTeacherData::kIdDependsOn, "On: None"},
    {ui::Ctl::Label, -1, "Supervisor"},
    {ui::Ctl::ComboBox, CDialogTeacherData::kIdSupervisor, ""},
    {ui::Ctl::Label, -1, "Department"},
    {ui::Ctl::ComboBox, CDialogTeacherData::kIdDepartment, ""},
    {ui::Ctl::Label, -1, "Program and mail list categories"},
    {ui::Ctl::ListBox, CDialogTeacherData::kIdCategories, "", ui::LBS_SORT | ui::LBS_MULTIPLESEL},
    {ui::Ctl::Label, -1, "Comments"},
    {ui::Ctl::Edit, CDialogTeacherData::kIdComments, "", ui::ES_MULTILINE | ui::ES_WANTRETURN},
    {ui::Ctl::Label, CDialogTeacherData::kIdStamps, "Status"},
    {ui::Ctl::DefButton, CDialogTeacherData::kIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogTeacherData::CDialogTeacherData(CDatabase* database, CPerson* person, ui::Window* parent)
    : CRefreshHoldDialog(kTeacherDataTemplate, parent, database, "CDialogTeacherData", kIdOk), m_pPerson(person)
{
    // Each button is paired with the character code that SetRadioGroup and GetRadioGroup exchange
    // with m_cSex or m_cStatus; Inactive is paired with 0.
    AddRadioPair(m_Sex, kIdLady, 'F');
    AddRadioPair(m_Sex, kIdGentleman, 'M');
    AddRadioPair(m_Status, kIdActive, 'A');
    AddRadioPair(m_Status, kIdDependent, 'D');
    AddRadioPair(m_Status, kIdInactive, 0);
    // Return stores the person and closes, as OK does; in the comments it starts a new line.
    m_bReturnMovesOn = false;
    m_Birthday.SetReturnConfirms(true);
}

// The caller must keep i below kTextCount, because the array is indexed unchecked. Its order
// matches kTeacherDataTextIds: index 7 gives m_sText16 for edit 1020 (County), and index 9 gives
// m_sPhone1 for 1038 (Home phone).
std::string* CDialogTeacherData::TextField(CPerson& p, int i) const
{
    std::string* fields[kTextCount] = {&p.m_sLastName, &p.m_sFirstName, &p.m_sAddress1, &p.m_sAddress2,
                                       &p.m_sCity,     &p.m_sState,     &p.m_sZip,      &p.m_sText16,
                                       &p.m_sText17,   &p.m_sPhone1,    &p.m_sPhone2,   &p.m_sText20,
                                       &p.m_sFax,      &p.m_sEmail,     &p.m_sText9,    &p.m_sText10};
    return fields[i];
}

bool CDialogTeacherData::OnInitDialog()
{
    CRefreshHoldDialog::OnInitDialog();
    // Without a person or a database, the controls stay empty, and OnOkButton later does nothing
    // when the person is null.
    if (m_pPerson == nullptr || m_pDatabase == nullptr) return true;
    CPerson& p = *m_pPerson;
    SetDlgItemText(kIdStamps, m_pDatabase->FormatStampLine(p.m_cStamp1User, p.m_dStamp1Date, p.m_cStamp2User,
                                                           p.m_dStamp2Date));
    SubclassDlgItem(kIdSupervisor, m_Supervisor);
    SubclassDlgItem(kIdDepartment, m_Department);
    // The supervisor list is filled with persons of type 'E', with the stored supervisor code
    // selected; the department list is filled with 'D' categories.
    m_pDatabase->FillPersonTypeCombo(&m_Supervisor, 'E', p.m_nCode28);
    SelectCode(m_Supervisor, p.m_nCode28, true);
    m_pDatabase->FillCategoryComboBox(&m_Department, 'D', p.m_nCode29, 1, 0, NO_CODE);
    SelectCode(m_Department, p.m_nCode29, true);
    // This goes with OnMessage, which reacts to kComboMenuMessage carrying kIdSupervisor.
    m_Supervisor.SetNotify(this, kIdSupervisor);
    if (ui::ListBox* list = List(kIdCategories)) FillPersonCategoryList(*m_pDatabase, *list, p.m_Numbers);
    SetRadioGroup(*this, m_Sex, static_cast<uint8_t>(p.m_cSex));
    SetRadioGroup(*this, m_Status, static_cast<uint8_t>(p.m_cStatus));
    m_Birthday.Attach(this, kIdBirthday, p.m_dBirthday, 0);
    CentreDateSpin(*this, kIdBirthdaySpin);
    // The depends-on person is a working copy that reaches m_nCode31 only in OnOkButton.
    m_nDependsOn = p.m_nCode31;
    ShowDependsOn();
    for (int i = 0; i < kTextCount; ++i) SetDlgItemText(kTeacherDataTextIds[i], *TextField(p, i));
    std::string comments;
    // The notes are joined with newlines for the multiline edit; OnOkButton splits the edit's
    // lines back into m_Notes.
    JoinStrings(p.m_Notes, comments, "\n");
    SetDlgItemText(kIdComments, comments);
    return true;
}

void CDialogTeacherData::ShowDependsOn()
{
    std::string text = "On: None";
    // NO_CODE shows "On: None"; any other code shows the person's name from the database.
    if (m_nDependsOn != NO_CODE) {
        std::string name;
        m_pDatabase->GetPersonName(name, m_nDependsOn, 0);
        text = Format("On:%s", name.c_str());
    }
    SetDlgItemText(kIdDependsOn, text);
}

bool CDialogTeacherData::OnCommand(int id, int code)
{
    if (id == kIdOk && code == ui::BN_CLICKED) {
        OnOkButton();
        return true;
    }
    if (id == kIdBirthdaySpin && code == ui::UDN_DELTAPOS) {
        StepDateBySpin(*this, kIdBirthdaySpin, m_Birthday);
        return true;
    }
    // Active and Inactive only redraw the label; they leave m_nDependsOn as it was, so a person
    // chosen earlier is still written to m_nCode31 on OK.
    if (code == ui::BN_CLICKED && (id == kIdActive || id == kIdInactive)) {
        ShowDependsOn();
        return true;
    }
    if (code == ui::BN_CLICKED && id == kIdDependent) {
        // A cancelled or negative selection sets NO_CODE, so the label reads "On: None".
        const int32_t chosen = m_pDatabase->SelectPerson(0, 0, 1, 0);
        m_nDependsOn = chosen < 0 ? NO_CODE : static_cast<uint32_t>(chosen);
        ShowDependsOn();
        return true;
    }
    return CRefreshHoldDialog::OnCommand(id, code);
}

intptr_t CDialogTeacherData::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == kComboMenuMessage && wParam == kIdSupervisor) {
        OnSupervisorChosen();
        return 0;
    }
    return CRefreshHoldDialog::OnMessage(message, wParam, lParam);
}

// The chosen supervisor stays chosen among the employees as they are now, and gives the
// employee his department.
void CDialogTeacherData::OnSupervisorChosen()
{
    // A return of -1 means the combo text matches no item, and nothing changes.
    const int32_t chosen = ComboBoxGetItemDataOfText(m_Supervisor);
    if (chosen == -1) return;
    const uint32_t code = static_cast<uint32_t>(chosen);
    const auto* supervisor = static_cast<const CPerson*>(m_pDatabase->GetItem(TABLE_PERSON, code));
    if (supervisor == nullptr) return;
    m_pDatabase->FillPersonTypeCombo(&m_Supervisor, 'E', code);
    // A supervisor with no department leaves the department combo as it is.
    if (supervisor->m_nCode29 == NO_CODE) return;
    m_pDatabase->FillCategoryComboBox(&m_Department, 'D', supervisor->m_nCode29, 1, 0, NO_CODE);
    SelectCode(m_Department, supervisor->m_nCode29, true);
}

void CDialogTeacherData::OnOkButton()
{
    if (m_pPerson == nullptr) return;
    // Index 0 is edit 1023, the last name; when it is empty, a message shows and the dialog stays
    // open.
    if (!RequireText(*this, kTeacherDataTextIds[0], GetDlgItemText(kTeacherDataTextIds[0]), "Teacher's name not entered.")) return;
    // A birthday that fails CheckInput keeps the dialog open before any field of the person is
    // changed.
    if (!m_Birthday.CheckInput()) return;
    CPerson& p = *m_pPerson;
    // These are seeded with the record's current values before GetRadioGroup reads the buttons
    // into them.
    uint8_t sex = static_cast<uint8_t>(p.m_cSex);
    uint8_t status = static_cast<uint8_t>(p.m_cStatus);
    GetRadioGroup(*this, m_Sex, sex);
    GetRadioGroup(*this, m_Status, status);
    p.m_cSex = static_cast<char>(sex);
    p.m_cStatus = static_cast<char>(status);
    p.m_nCode31 = m_nDependsOn;
    // Each edit's text replaces the paired string, in the same index order used when opening.
    for (int i = 0; i < kTextCount; ++i) *TextField(p, i) = GetDlgItemText(kTeacherDataTextIds[i]);
    SplitEditLines(GetDlgItemText(kIdComments), p.m_Notes);
    p.m_dBirthday = KeepStoredDate(m_Birthday.GetValue(), p.m_dBirthday, 0);
    p.m_nCode28 = GetSelectedCode(&m_Supervisor, p.m_nCode28);
    p.m_nCode29 = GetSelectedCode(&m_Department, p.m_nCode29);
    if (ui::ListBox* list = List(kIdCategories)) p.m_Numbers = GetSelectedCodes(*list, p.m_Numbers);
    // Opened by a store road, the person is stored now: refused or not written, the dialog stays.
    if (m_pDatabase && m_pDatabase->StoreFromDialog(&p) == 0) return;
    EndDialog(ui::IDOK);
}
