/*
 * Asks for two cut-off dates, one for persons with no activities and one for persons having
 * activities, each in an edit with its own spin button. Database refresh is suspended at init and
 * resumed at destroy, guarded by m_bHoldsRefresh so the release happens once. OK succeeds only
 * when both edits pass CheckInput. It then copies both values into m_dNoActivities and
 * m_dWithActivities before ending with IDOK, and the caller reads those members after DoModal.
 */
#include "dialogs/DialogGetPurgeDates.h"

#include "widgets/ControlHelpers.h"
#include "database/Database.h"

namespace {

constexpr int kIdNoActivities = 1012;
constexpr int kIdWithActivities = 1013;
constexpr int kIdNoActivitiesSpin = 1038;
constexpr int kIdWithActivitiesSpin = 1039;
constexpr int kGetPurgeDatesIdOk = 1000;
constexpr uint32_t kGetPurgeDatesHelpContext = 0x20000 + 310;

const ui::DialogTemplate kPurgeDatesTemplate{310, "Threshold dates", 268, 63, {
    {ui::Ctl::Label, -1, "Cut-off date for persons with no activities"},
    {ui::Ctl::Edit, kIdNoActivities, ""},
    {ui::Ctl::Spin, kIdNoActivitiesSpin, ""},
    {ui::Ctl::Label, -1, "Cut-off date for persons having activities"},
    {ui::Ctl::Edit, kIdWithActivities, ""},
    {ui::Ctl::Spin, kIdWithActivitiesSpin, ""},
    {ui::Ctl::DefButton, kGetPurgeDatesIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogGetPurgeDates::CDialogGetPurgeDates(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kPurgeDatesTemplate, parent), m_pDatabase(database)
{
}

bool CDialogGetPurgeDates::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    if (m_pDatabase && !m_bHoldsRefresh) {
        m_pDatabase->DisableRefreshOn("CDialogGetPurgeDates");
        m_bHoldsRefresh = true;
    }
    // Both edits start from 0.0 with the last argument 0; no today's date is substituted here.
    m_NoActivities.Attach(this, kIdNoActivities, 0.0, 0);
    m_WithActivities.Attach(this, kIdWithActivities, 0.0, 0);
    // Each spin is prepared by the shared helper. StepDateBySpin in OnCommand later steps the date
    // edit paired with that spin.
    for (int id : {kIdNoActivitiesSpin, kIdWithActivitiesSpin})
        CentreDateSpin(*this, id);
    return true;
}

bool CDialogGetPurgeDates::OnCommand(int id, int code)
{
    switch (id) {
    case kGetPurgeDatesIdOk:
        // The && chain stops at the first edit that fails CheckInput, so the second edit is not
        // checked. In that case nothing is copied and the dialog stays open.
        if (code == ui::BN_CLICKED && m_NoActivities.CheckInput() && m_WithActivities.CheckInput()) {
            // Read while the controls still exist; the caller reads the members afterwards.
            m_dNoActivities = m_NoActivities.GetValue();
            m_dWithActivities = m_WithActivities.GetValue();
            EndDialog(ui::IDOK);
        }
        return true;
    case kIdNoActivitiesSpin:
    case kIdWithActivitiesSpin:
        if (code == ui::UDN_DELTAPOS)
            StepDateBySpin(*this, id, id == kIdNoActivitiesSpin ? m_NoActivities : m_WithActivities);
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogGetPurgeDates::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kGetPurgeDatesHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}

void CDialogGetPurgeDates::OnDestroy()
{
    if (m_bHoldsRefresh) {
        // m_bHoldsRefresh is only set after a database was present, so the pointer is non-null
        // here, and clearing the flag first prevents a second release.
        m_bHoldsRefresh = false;
        m_pDatabase->DisableRefreshOff("CDialogGetPurgeDates");
    }
    ui::Dialog::OnDestroy();
}
