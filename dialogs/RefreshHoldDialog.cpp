/*
 * At init a dialog either opens its refresh follow or takes its named hold, and it undoes both at
 * destroy. F1 goes to the help topic, Return moves on where allowed, and Enter's OK goes through
 * OnOkButton.
 */
#include "dialogs/RefreshHoldDialog.h"

#include "database/Database.h"
#include "widgets/ControlHelpers.h"

CRefreshHoldDialog::CRefreshHoldDialog(const ui::DialogTemplate& tmpl, ui::Window* parent, CDatabase* database,
                                       std::string holdName, int okButton)
    : ui::Dialog(tmpl, parent), m_pDatabase(database), m_Hold(std::move(holdName)), m_nOkButton(okButton)
{
}

void CRefreshHoldDialog::FollowInsteadOfHold(std::function<void(uint8_t table)> takeIn)
{
    m_pFollow = std::make_unique<CRefreshFollow>(std::move(takeIn));
}

bool CRefreshHoldDialog::OnInitDialog()
{
    // Following is chosen only if FollowInsteadOfHold ran before this, from the constructor;
    // otherwise the hold is taken.
    if (m_pFollow) m_pFollow->Open();
    else m_Hold.Take(m_pDatabase);
    return ui::Dialog::OnInitDialog();
}

void CRefreshHoldDialog::OnDestroy()
{
    if (m_pFollow) m_pFollow->Close();
    // Released either way; a hold never taken does nothing.
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

bool CRefreshHoldDialog::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, 0x20000u + static_cast<uint32_t>(GetTemplateId()))) return true;
    if (msg.message == ui::WM_KEYDOWN && m_bReturnMovesOn && MoveOnEnterKey(*this, msg)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}

void CRefreshHoldDialog::OnOK()
{
    OnOkButton();
}
