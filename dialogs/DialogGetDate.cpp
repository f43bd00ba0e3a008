/*
 * Asks for one date, optionally with the time, in a date edit that a spin button steps up or down.
 * OnInitDialog suspends database refresh and OnDestroy resumes it, and m_bHoldsRefresh makes sure
 * each suspension is undone only once. At OK the checked value goes to m_dDate. When m_pDate is
 * set, the value also goes into *m_pDate, which the database may then store; a refused store puts
 * the old value back and keeps the dialog open.
 */
#include "dialogs/DialogGetDate.h"

#include "widgets/ControlHelpers.h"
#include "database/Database.h"
#include "platform/ui/SpinButton.h"

namespace {

constexpr int kGetDateIdDate = 1010;
constexpr int kGetDateIdSpin = 1037;
constexpr int kGetDateIdOk = 1000;
constexpr uint32_t kGetDateHelpContext = 0x20000 + 211;

const ui::DialogTemplate kGetDateTemplate{211, "Get date", 293, 29, {
    {ui::Ctl::Edit, kGetDateIdDate, ""},
    {ui::Ctl::Spin, kGetDateIdSpin, ""},
    {ui::Ctl::DefButton, kGetDateIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogGetDate::CDialogGetDate(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kGetDateTemplate, parent), m_pDatabase(database)
{
}

bool CDialogGetDate::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    if (m_pDatabase && !m_bHoldsRefresh) {
        m_pDatabase->DisableRefreshOn("CDialogGetDate");
        m_bHoldsRefresh = true;
    }
    // A zero m_dDate starts the edit at GetToday(0). The last argument is 1 only when m_nWithTime
    // is exactly 1; any other value passes 0.
    m_Date.Attach(this, kGetDateIdDate, m_dDate == 0.0 ? GetToday(0) : m_dDate, m_nWithTime == 1 ? 1 : 0);
    if (ui::SpinButton* spin = Spin(kGetDateIdSpin)) {
        // The spin rests at 50 within 0..100, so any press moves it to 49 or 51. OnCommand then
        // reads which side it moved to and puts it back at 50.
        spin->SetRange(0, 100);
        spin->SetPos(50);
    }
    return true;
}

bool CDialogGetDate::OnCommand(int id, int code)
{
    switch (id) {
    case kGetDateIdOk:
        if (code == ui::BN_CLICKED && m_Date.CheckInput()) {
            m_dDate = m_Date.GetValue();
            if (m_pDate != nullptr) {
                // Refused or not written, the dialog stays open with the date as typed.
                const DATE before = *m_pDate;
                *m_pDate = m_dDate;
                // A zero result from StoreFromDialog restores the caller's previous value, so a
                // failed store leaves *m_pDate unchanged. With no database the new value stays and
                // the dialog ends.
                if (m_pDatabase != nullptr && m_pDatabase->StoreFromDialog(m_pDate) == 0) {
                    *m_pDate = before;
                    return true;
                }
            }
            EndDialog(ui::IDOK);
        }
        return true;
    case kGetDateIdSpin:
        if (code == ui::UDN_DELTAPOS) {
            if (ui::SpinButton* spin = Spin(id)) {
                const int pos = spin->GetPos();
                // Example: pressing up gives 51 and one StepUp, 49 gives one StepDown, and 50
                // changes nothing. Re-centring afterwards lets the next press register in either
                // direction.
                if (pos > 50) m_Date.StepUp();
                else if (pos < 50) m_Date.StepDown();
                spin->SetPos(50);
            }
        }
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogGetDate::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kGetDateHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}

void CDialogGetDate::OnDestroy()
{
    if (m_bHoldsRefresh) {
        // The flag is cleared before the call so a second OnDestroy cannot release twice. It only
        // becomes true when OnInitDialog had a database, so m_pDatabase is non-null here.
        m_bHoldsRefresh = false;
        m_pDatabase->DisableRefreshOff("CDialogGetDate");
    }
    ui::Dialog::OnDestroy();
}
