#include "dialogs/DialogUserList.h"
#include "platform/host/Path.h"

#include <algorithm>

#include "widgets/ControlHelpers.h"
#include "common/FileCopy.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "database/Database.h"
#include "dialogs/DialogTextEntry.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "platform/host/HostName.h"
#include "database/LanServer.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "database/StudioFileDoor.h"
#include "platform/host/FileActs.h"

namespace {

constexpr int kIdUsers = 1035;
constexpr int kIdComputers = 2064;
constexpr int kUserListIdAdd = 1044;
constexpr int kUserListIdDelete = 1050;
constexpr int kUserListIdEdit = 1056;
constexpr int kIdResetComputers = 2061;
constexpr int kIdEditComputers = 2062;
constexpr uint32_t kUserListHelpContext = 0x20000 + 220;
// A new computer list file: everyone at the desk may read it, its owner change it.
constexpr unsigned kComputerListMode = 0644;
// The user whose record is the master user's own.
constexpr int kMasterUserCode = 10;

const ui::DialogTemplate kUserListTemplate{220, "Added user list", 0, 0, {
    {ui::Ctl::ListBox, kIdUsers, ""},
    {ui::Ctl::ListBox, kIdComputers, ""},
    {ui::Ctl::Button, kUserListIdAdd, "Add user"},
    {ui::Ctl::Button, kUserListIdDelete, "Delete user"},
    {ui::Ctl::Button, kUserListIdEdit, "Edit user"},
    {ui::Ctl::Button, kIdResetComputers, "Reset computer list"},
    {ui::Ctl::Button, kIdEditComputers, "Edit computer list"},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

}  // namespace

CDialogUserList::CDialogUserList(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kUserListTemplate, parent), m_pDatabase(database)
{
}

bool CDialogUserList::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // The users and the list of computers that may speak to a desk are the master user's: each
    // button at its level in the command table, for the user logged on to this database.
    const uint8_t level = m_pDatabase != nullptr ? m_pDatabase->GetUserAccessLevel() : 0;
    for (const stMenuCommand& command : CommandTable())
        if (command.window == kWindowUserList)
            EnableDlgItem(command.id, m_pDatabase != nullptr && command.built && level >= command.level);
    // Another desk may have changed the users since this one read them.
    if (m_pDatabase != nullptr) m_pDatabase->ReloadUsers();
    FillUserList();
    FillComputerList();
    return true;
}

void CDialogUserList::FillUserList()
{
    ui::ListBox* list = List(kIdUsers);
    if (list == nullptr) return;
    list->ResetContent();
    if (m_pDatabase) m_pDatabase->FillUserOnlineList(list);
}

void CDialogUserList::FillComputerList()
{
    ui::ListBox* list = List(kIdComputers);
    if (list == nullptr) return;
    list->ResetContent();
    if (m_pDatabase == nullptr || !m_pDatabase->HasLanLink()) {
        list->AddString("Local area network disabled.");
        return;
    }
    for (const std::string& line : m_pDatabase->GetLanComputerLines()) list->AddString(line);
}

int CDialogUserList::SelectedUserCode()
{
    ui::ListBox* list = List(kIdUsers);
    int at = list ? list->GetCurSel() : -1;
    if (at < 0) return -1;
    return static_cast<int>(list->GetItemData(at));
}

void CDialogUserList::OnResetComputerList()
{
    if (m_pDatabase == nullptr) return;
    const std::string& listFile = m_pDatabase->m_sComputerListFile;
    host::FileRoad fileRoad(door_road::kComputerList,
                            host::FilesStartingWith({{host::DirectoryPart(listFile), host::FileNamePart(listFile)}}));
    // The computers the list names now, besides this one and the desks on line: the reset keeps
    // those on line and drops the others unless the network finds them again.
    std::vector<std::string> lines;
    if (host::FileExists(m_pDatabase->m_sComputerListFile)) ReadLinesFromFile(m_pDatabase->m_sComputerListFile, lines);
    const std::string own = GetThisComputerName();
    const std::vector<std::string> onLine = m_pDatabase->OnLineDeskNames();
    std::string dropped;
    for (const std::string& line : lines) {
        const std::string name = host::NormaliseComputerName(line);
        if (name.empty() || name == own || std::find(onLine.begin(), onLine.end(), name) != onLine.end()) continue;
        dropped += name + "\n";
    }
    const std::string question =
        dropped.empty() ? std::string("Reset the computer list?\nThe list is made again from the computers the network finds.")
                        : "Resetting the computer list drops these computers from it:\n" + dropped +
                              "The list is then made again from the computers the network finds. Reset the computer list?";
    // Nothing is dropped unless the clerk chooses to.
    if (GetResponse(question, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    // Changed by one desk at a time, from the list as it is now: a list that another desk
    // changed while the question was open is not overwritten.
    const std::string& path = m_pDatabase->m_sComputerListFile;
    host::File locked;
    if (!LockComputerList(path, locked)) return;
    std::vector<std::string> now;
    if (host::FileExists(path)) ReadLinesFromFile(path, now);
    if (now != lines) {
        GetResponse(Format("The computer list %s was changed at another computer while it was being reset here.\n"
                           "Nothing was reset; please try again.",
                           path.c_str()),
                    MB_OK);
        return;
    }
    // The desks on line work on the studio's file now: the new list starts with them. With none,
    // the list is made again from the network.
    if (!onLine.empty()) {
        if (!SaveComputerList(onLine)) return;
    } else if (host::FileExists(path)) {
        host::DeleteFile(path);
    }
    locked.Close();
    // The running link reads the list again: no desk is told that this one went off line.
    if (!m_pDatabase->ReloadLanComputers()) GetResponse("Networking will be disabled.", MB_OK);
    FillComputerList();
}

bool CDialogUserList::LockComputerList(const std::string& path, host::File& locked)
{
    if (!host::FileExists(path)) return true;
    switch (LockForChange(path, locked)) {
    case ChangeLock::Held:
        return true;
    case ChangeLock::Unreadable:
        GetResponse(Format("Error in writing file %s", path.c_str()), MB_OK);
        return false;
    case ChangeLock::Busy:
        break;
    }
    GetResponse(Format("The computer list %s is being changed at another computer. Please try again.", path.c_str()),
                MB_OK);
    return false;
}

bool CDialogUserList::OnCommand(int id, int code)
{
    if (code == ui::BN_CLICKED && m_pDatabase != nullptr) {
        // A button the table lists runs only at its level, also when clicked while greyed.
        if (const stMenuCommand* command = FindCommand(kWindowUserList, id);
            command != nullptr && CheckUserLevel(command->level, m_pDatabase->GetUserAccessLevel()) != 1)
            return true;
        switch (id) {
        case kUserListIdAdd:
            m_pDatabase->AddUser(0);
            FillUserList();
            return true;
        case kUserListIdDelete: {
            int user = SelectedUserCode();
            if (user < 0) {
                GetResponse("No user selected", MB_OK);
                return true;
            }
            m_pDatabase->DeleteUser(static_cast<uint8_t>(user));
            FillUserList();
            return true;
        }
        case kUserListIdEdit: {
            int user = SelectedUserCode();
            if (user < 0) {
                GetResponse("No user selected", MB_OK);
                return true;
            }
            if (user == kMasterUserCode) {
                GetResponse("Can't edit master user.", MB_OK);
                return true;
            }
            m_pDatabase->EditUser(m_pDatabase->FindUserIndex(static_cast<uint8_t>(user)));
            FillUserList();
            return true;
        }
        case kIdResetComputers:
            OnResetComputerList();
            return true;
        case kIdEditComputers:
            OnEditComputerList();
            return true;
        default:
            break;
        }
    }
    return ui::Dialog::OnCommand(id, code);
}

bool CDialogUserList::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kUserListHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}

void CDialogUserList::OnEditComputerList()
{
    const std::string& path = m_pDatabase->m_sComputerListFile;
    host::FileRoad fileRoad(door_road::kComputerList,
                            host::FilesStartingWith({{host::DirectoryPart(path), host::FileNamePart(path)}}));
    std::vector<std::string> lines;
    if (host::FileExists(path)) ReadLinesFromFile(path, lines);
    const std::vector<std::string> before = lines;
    CDialogTextEntry entry(lines, this);
    if (entry.DoModal() != ui::IDOK) return;
    // Changed by one desk at a time, from the list as it is now: a list that another desk changed
    // while this one edited it is not overwritten.
    host::File locked;
    if (!LockComputerList(path, locked)) return;
    std::vector<std::string> now;
    if (host::FileExists(path)) ReadLinesFromFile(path, now);
    if (now != before) {
        GetResponse(Format("The computer list %s was changed at another computer while it was edited here.\n"
                           "Your changes were not saved; please edit the list again.",
                           path.c_str()),
                    MB_OK);
        return;
    }
    SaveComputerList(lines);
}

bool CDialogUserList::SaveComputerList(const std::vector<std::string>& lines)
{
    const std::string& path = m_pDatabase->m_sComputerListFile;
    // Written whole under a name of its own and put in place: a failed save keeps the old list.
    host::File file;
    const bool created = file.CreateUnique(path, kComputerListMode);
    const std::string temporary = file.Path();
    bool saved = created;
    if (saved) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        saved = file.Write(text.data(), text.size()) && file.Flush();
    }
    saved = file.Close() && saved;
    saved = saved && host::ReplaceFile(temporary, path);
    if (!saved) {
        if (created) host::DeleteFile(temporary);
        GetResponse(Format("Error in writing file %s", path.c_str()), MB_OK);
    }
    return saved;
}
