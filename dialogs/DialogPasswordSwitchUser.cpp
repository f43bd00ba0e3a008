#include "dialogs/DialogPasswordSwitchUser.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/EditBox.h"

namespace {

constexpr int kPasswordSwitchUserIdPassword = 1467;

const ui::DialogTemplate kSwitchUserTemplate{313, "Password", 126, 18, {
    {ui::Ctl::Edit, kPasswordSwitchUserIdPassword, "", ui::ES_PASSWORD | ui::ES_UPPERCASE},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

}  // namespace

CDialogPasswordSwitchUser::CDialogPasswordSwitchUser(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kSwitchUserTemplate, parent), m_pDatabase(database)
{
}

bool CDialogPasswordSwitchUser::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    if (ui::EditBox* edit = Edit(kPasswordSwitchUserIdPassword)) edit->SetLimitText(USER_PASSWORD_MAX);
    m_bSwitched = false;
    GotoDlgCtrl(kPasswordSwitchUserIdPassword);
    return false;
}

void CDialogPasswordSwitchUser::OnOK()
{
    m_strPassword = GetDlgItemText(kPasswordSwitchUserIdPassword);
    int result = 0;
    std::string seatedElsewhere;
    if (m_pDatabase != nullptr) {
        // The users as the file holds them now: another desk may have changed a password.
        m_pDatabase->ReloadUsers();
        // Every user is compared in list order; with several matches the last one decides.
        for (const stUserRegData& user : m_pDatabase->m_aUsers) {
            if (user.GetPassword() != m_strPassword) continue;
            std::string desk;
            if (user.nUserCode == m_pDatabase->GetCurrentUser()) {
                result = ui::IDOK;
                m_bSwitched = false;
            } else if (m_pDatabase->GetUserOnlineState(user.nUserCode, &desk)) {
                // Logged on at another desk (also one that is stopped or cut off): this desk
                // stays locked, as for a wrong password.
                seatedElsewhere = Format("Duplicate user.\n%s is already logged on at %s.",
                                         user.GetUserID().c_str(), desk.c_str());
            } else {
                m_pDatabase->SetCurrentUser(user.nUserCode, user.nAccessLevel);
                result = ui::IDCANCEL;
                m_bSwitched = true;
            }
        }
    }
    if (result != 0) {
        EndDialog(result);
        return;
    }
    GetResponse(seatedElsewhere.empty() ? std::string("Invalid password.") : seatedElsewhere, MB_OK);
    SetDlgItemText(kPasswordSwitchUserIdPassword, "");
    GotoDlgCtrl(kPasswordSwitchUserIdPassword);
}
