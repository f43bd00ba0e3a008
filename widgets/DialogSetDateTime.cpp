/*
 * Runs a modal dialog that edits m_date through a CDateTime attached to one edit, a spin button
 * that steps the part under that control's caret, and a label showing the value in words. The
 * value goes in through m_date before DoModal and comes back in m_date only on a valid OK. A
 * refresh hold, taken in OnInitDialog, stays on until OnDestroy releases it under the same name.
 */
#include "widgets/DialogSetDateTime.h"

#include "widgets/ControlHelpers.h"
#include "platform/ui/SpinButton.h"

namespace {

constexpr int kIdWords = 1311;
constexpr int kIdDate = 2042;
constexpr int kIdSpin = 2043;
constexpr int kIdOk = 1000;
constexpr uint32_t kHelpContext = 0x20000 + 297;
// The spin rests in the middle of its range, so that it never stops at an end.
constexpr int kSpinRest = 50;

const ui::DialogTemplate kSetDateTimeTemplate{297, "Set date and time", 180, 0, {
    {ui::Ctl::Edit, kIdDate, ""},
    {ui::Ctl::Spin, kIdSpin, ""},
    {ui::Ctl::Label, kIdWords, ""},
    {ui::Ctl::DefButton, kIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogSetDateTime::CDialogSetDateTime(ui::Window* parent, int withTime)
    : ui::Dialog(kSetDateTimeTemplate, parent), m_nWithTime(withTime)
{
}

bool CDialogSetDateTime::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // The hold is taken only once and only when GetRefreshHold gives one; OnDestroy switches it
    // off and forgets it.
    if (!m_pHold && (m_pHold = GetRefreshHold()) != nullptr) m_pHold->DisableRefreshOn("CDialogSetDateTime");
    SetWindowText(m_strCaption.empty() ? "Specify date/time" : m_strCaption);
    // A nonzero m_nWithTime gives mode 1, date and time.
    m_DateEdit.Attach(this, kIdDate, m_date, m_nWithTime ? 1 : 0);
    if (ui::SpinButton* spin = Spin(kIdSpin)) {
        spin->SetRange(0, 2 * kSpinRest);
        spin->SetPos(kSpinRest);
    }
    ShowDateInWords();
    return true;
}

void CDialogSetDateTime::OnDestroy()
{
    if (m_pHold) {
        m_pHold->DisableRefreshOff("CDialogSetDateTime");
        m_pHold = nullptr;
    }
    ui::Dialog::OnDestroy();
}

void CDialogSetDateTime::ShowDateInWords()
{
    if (GetDlgItem(kIdWords)) SetDlgItemText(kIdWords, m_DateEdit.GetDisplayText());
}

void CDialogSetDateTime::OnOK()
{
    // An invalid text keeps the dialog open and m_date unchanged.
    if (!m_DateEdit.CheckInput()) return;
    m_date = m_DateEdit.GetValue();
    EndDialog(ui::IDOK);
}

bool CDialogSetDateTime::OnCommand(int id, int code)
{
    switch (id) {
    case kIdOk:
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    case kIdSpin:
        if (code == ui::UDN_DELTAPOS) {
            if (ui::SpinButton* spin = Spin(kIdSpin)) {
                const int pos = spin->GetPos();
                // Only the side of the rest position matters, not the distance.
                if (pos > kSpinRest) m_DateEdit.StepUp();
                else if (pos < kSpinRest) m_DateEdit.StepDown();
                // Returning to the rest position lets the next click be judged from the middle
                // again.
                spin->SetPos(kSpinRest);
            }
            ShowDateInWords();
        }
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogSetDateTime::PreTranslateMessage(const ui::Msg& msg)
{
    // Refreshing on every message shows keyboard edits in the field at once.
    ShowDateInWords();
    if (HandleHelpKey(msg, kHelpContext)) return true;
    if (MoveOnEnterKey(*this, msg)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
