/*
 * Edits the studio's twelve text fields through a buffer. OnInitDialog copies the caller's public
 * strings into m_aValues, data exchange moves m_aValues to and from the edits in kIds order, and
 * OnOK copies them back only after UpdateData succeeds, so closing any other way leaves the
 * caller's strings unchanged. A refresh hold is taken on the database when the dialog opens and
 * released when its window is destroyed.
 */
#include "dialogs/DialogStudioData.h"

#include "widgets/ControlHelpers.h"

namespace {

constexpr int kStudioDataIdOk = 1000;
constexpr uint32_t kStudioDataHelpContext = 0x20000 + 149;
// Position i here must name the same field as position i of the string arrays in OnInitDialog and
// OnOK; for example, index 2 is edit 1029 (Address 1) and m_strAddress1.
constexpr int kIds[12] = {1362, 1363, 1029, 1031, 1033, 1036, 1037, 1038, 1043, 1045, 1046, 1387};

const ui::DialogTemplate kStudioDataTemplate{149, "Studio data", 300, 0, {
    {ui::Ctl::Label, -1, "Name"},
    {ui::Ctl::Edit, 1362, ""},
    {ui::Ctl::Label, -1, "Code"},
    {ui::Ctl::Edit, 1363, ""},
    {ui::Ctl::Label, -1, "Address 1"},
    {ui::Ctl::Edit, 1029, ""},
    {ui::Ctl::Label, -1, "Address 2"},
    {ui::Ctl::Edit, 1031, ""},
    {ui::Ctl::Label, -1, "City"},
    {ui::Ctl::Edit, 1033, ""},
    {ui::Ctl::Label, -1, "State"},
    {ui::Ctl::Edit, 1036, ""},
    {ui::Ctl::Label, -1, "ZIP"},
    {ui::Ctl::Edit, 1037, ""},
    {ui::Ctl::Label, -1, "Phone"},
    {ui::Ctl::Edit, 1038, ""},
    {ui::Ctl::Label, -1, "FAX"},
    {ui::Ctl::Edit, 1043, ""},
    {ui::Ctl::Label, -1, "Email"},
    {ui::Ctl::Edit, 1045, ""},
    {ui::Ctl::Label, -1, "Country"},
    {ui::Ctl::Edit, 1046, ""},
    {ui::Ctl::Label, -1, "Email for reports"},
    {ui::Ctl::Edit, 1387, ""},
    {ui::Ctl::DefButton, kStudioDataIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogStudioData::CDialogStudioData(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kStudioDataTemplate, parent), m_pDB(database)
{
}

void CDialogStudioData::DoDataExchange(ui::DataExchange& dx)
{
    for (int i = 0; i < 12; ++i) dx.Text(kIds[i], m_aValues[i]);
}

bool CDialogStudioData::OnInitDialog()
{
    std::string* caller[12] = {&m_strName,  &m_strCode, &m_strAddress1, &m_strAddress2,
                               &m_strCity,  &m_strState, &m_strZip,     &m_strPhone,
                               &m_strFax,   &m_strEmail, &m_strCountry, &m_strReportEmail};
    // The copies are made before ui::Dialog::OnInitDialog runs, so m_aValues is filled before the
    // base does its work.
    for (int i = 0; i < 12; ++i) m_aValues[i] = *caller[i];
    // Paired with the Release in OnDestroy, the hold lasts exactly as long as the window.
    m_Hold.Take(m_pDB);
    return ui::Dialog::OnInitDialog();
}

void CDialogStudioData::OnDestroy()
{
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

void CDialogStudioData::OnOK()
{
    // When the edits fail validation, the dialog stays open and no caller string changes.
    if (!UpdateData(true)) return;
    std::string* caller[12] = {&m_strName,  &m_strCode, &m_strAddress1, &m_strAddress2,
                               &m_strCity,  &m_strState, &m_strZip,     &m_strPhone,
                               &m_strFax,   &m_strEmail, &m_strCountry, &m_strReportEmail};
    // This uses the same order as OnInitDialog, so each value returns to the string it came from.
    for (int i = 0; i < 12; ++i) *caller[i] = m_aValues[i];
    EndDialog(ui::IDOK);
}

bool CDialogStudioData::OnCommand(int id, int code)
{
    if (id == kStudioDataIdOk) {
        // Any other notification from the OK control is swallowed without closing.
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

bool CDialogStudioData::PreTranslateMessage(const ui::Msg& msg)
{
    // The help key opens help context 149 and the message goes no further.
    if (HandleHelpKey(msg, kStudioDataHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
