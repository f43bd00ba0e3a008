/*
 * Asks for one user's password, with m_strUserName in the title, which the caller sets before
 * showing the dialog. The typed text is left in m_strPassword for the caller to check.
 */
#include "dialogs/DialogPassword.h"

#include "widgets/ControlHelpers.h"
#include "database/UserRegData.h"
#include "platform/host/Format.h"

namespace {

constexpr int kPasswordIdPassword = 1005;
constexpr uint32_t kPasswordHelpContext = 0x20000 + 203;

const ui::DialogTemplate kPasswordTemplate{203, "Password", 258, 20, {
    {ui::Ctl::Label, -1, "Password"},
    {ui::Ctl::Edit, kPasswordIdPassword, "", ui::ES_PASSWORD | ui::ES_UPPERCASE},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogPassword::CDialogPassword(ui::Window* parent) : ui::Dialog(kPasswordTemplate, parent) {}

bool CDialogPassword::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    SetWindowText(Format("Password for %s", m_strUserName.c_str()));
    GotoDlgCtrl(kPasswordIdPassword);
    // Returns false because focus has already been moved to the password edit. Returning true
    // would let the dialog choose the focus itself.
    return false;
}

void CDialogPassword::DoDataExchange(ui::DataExchange& dx)
{
    // As long as a stored password can be, so that every registered user can log on.
    dx.Text(kPasswordIdPassword, m_strPassword, USER_PASSWORD_MAX);
}

bool CDialogPassword::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kPasswordHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
