/*
 * Adds or edits a user's name, password and access level. At init it fills the controls from the
 * entry m_pEntry points to, if any, and picks the level. Store reads the controls back, checks the
 * level range and asks the database about duplicates, then writes into the entry and ends with
 * IDOK. With m_nFixedLevel 1 the level is always 10 and its controls are disabled.
 */
#include "dialogs/DialogAddUser.h"

#include <cctype>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/SpinButton.h"

namespace {

constexpr int kIdUserID = 1018;
constexpr int kAddUserIdPassword = 1022;
constexpr int kIdLevel = 1025;
constexpr int kAddUserIdSpin = 1030;
constexpr int kIdStore = 1000;
// Longest user name the edit accepts.
constexpr int kUserIDMax = 27;

const ui::DialogTemplate kAddUserTemplate{221, "Add/edit user", 186, 52, {
    {ui::Ctl::Label, -1, "User name"},
    {ui::Ctl::Edit, kIdUserID, ""},
    {ui::Ctl::Label, -1, "Password"},
    {ui::Ctl::Edit, kAddUserIdPassword, "", ui::ES_PASSWORD | ui::ES_UPPERCASE},
    {ui::Ctl::Label, -1, "Access level"},
    {ui::Ctl::Edit, kIdLevel, ""},
    {ui::Ctl::Spin, kAddUserIdSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::DefButton, kIdStore, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

std::string Upper(std::string text)
{
    // Casting to unsigned char keeps toupper defined for chars with negative values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

CDialogAddUser::CDialogAddUser(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kAddUserTemplate, parent), m_pDatabase(database)
{
}

bool CDialogAddUser::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // The spinner's range matches the 1 - 9 check in Store.
    if (ui::SpinButton* spin = Spin(kAddUserIdSpin)) spin->SetRange(1, 9);
    if (ui::EditBox* edit = Edit(kIdUserID)) edit->SetLimitText(kUserIDMax);
    if (ui::EditBox* edit = Edit(kAddUserIdPassword)) edit->SetLimitText(USER_PASSWORD_MAX);
    if (m_pEntry != nullptr) {
        m_strUserID = m_pEntry->GetUserID();
        m_strPassword = m_pEntry->GetPassword();
    }
    // A fixed level of 1 sets level 10, which is outside the spinner's range, so the level
    // controls are turned off.
    if (m_nFixedLevel == 1) {
        m_nAccessLevel = 10;
        EnableDlgItem(kIdLevel, false);
        EnableDlgItem(kAddUserIdSpin, false);
    } else if (m_pEntry != nullptr && m_pEntry->nAccessLevel < USER_LEVEL_NONE) {
        m_nAccessLevel = m_pEntry->nAccessLevel;
        m_nNewUser = 0;
    } else {
        m_nAccessLevel = 1;
        m_nNewUser = 1;
    }
    SetDlgItemText(kIdUserID, m_strUserID);
    SetDlgItemText(kAddUserIdPassword, m_strPassword);
    SetDlgItemInt(kIdLevel, static_cast<int>(m_nAccessLevel));
    return true;
}

// Only button 1000 stores; Enter presses it as the default button.
void CDialogAddUser::OnOK() {}

bool CDialogAddUser::OnCommand(int id, int code)
{
    if (id == kIdStore && code == ui::BN_CLICKED) {
        Store();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void CDialogAddUser::Store()
{
    m_strUserID = GetDlgItemText(kIdUserID);
    // The password is kept in upper case, as the uppercase edit shows it.
    m_strPassword = Upper(GetDlgItemText(kAddUserIdPassword));
    bool ok = false;
    // ok turns false when the level text is not a number.
    int level = GetDlgItemInt(kIdLevel, &ok);
    if (m_nFixedLevel == 1) {
        level = 10;
        ok = true;
    }
    // For example, 0 or 12 is refused unless the level is fixed, in which case 10 always passes; a
    // refused level leaves the dialog open.
    if (!ok || level <= 0 || (level > 9 && m_nFixedLevel != 1)) {
        GetResponse("Access level must be in range 1 - 9.", MB_OK);
        return;
    }
    m_nAccessLevel = static_cast<unsigned>(level);
    // A new user with no entry is checked under user code 0.
    const uint8_t code = m_pEntry ? m_pEntry->nUserCode : 0;
    // Only a result of 1 from the duplicate check lets the store go on; any other result leaves
    // the dialog open.
    if (m_pDatabase != nullptr && m_pDatabase->CheckDuplicateUser(code, m_strUserID, m_strPassword) != 1) return;
    if (m_pEntry != nullptr) {
        m_pEntry->SetUserID(m_strUserID);
        m_pEntry->SetPassword(m_strPassword);
        m_pEntry->nAccessLevel = static_cast<uint8_t>(m_nAccessLevel);
    }
    EndDialog(ui::IDOK);
}
