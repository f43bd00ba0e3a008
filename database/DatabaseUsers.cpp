// CDatabase: the users file ("<database>.rgs"), log-on, switching users, and the user list.

#include "database/Database.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "database/LanServer.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "platform/host/Clock.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "database/StudioFileDoor.h"
#include "platform/host/FileActs.h"
#include "platform/host/Path.h"
#include "widgets/CommandGuards.h"

namespace {

// Users files are readable and writable by owner and group only.
constexpr unsigned kUsersFileMode = 0660;

// Compares byte by byte after lower-casing each byte, so "Abc" and "aBC" match. The cast to
// unsigned char keeps bytes above 127 valid arguments for tolower. A length mismatch fails at
// once.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

void CDatabase::SetCurrentUser(uint8_t code, uint8_t level)
{
    SetCurrentUserCode(code);
    SetUserAccessLevel(level);
}

// Copies the logged-on user's code into the stamp user and the current access level into the
// global UserAccessLevel; despite being const, it changes that shared state.
void CDatabase::MakeDeskUser() const
{
    SetStampUserCode(GetCurrentUserCode());
    UserAccessLevel = GetUserAccessLevel();
}

// ---------------------------------------------------------------------------------------------
// The users file

int CDatabase::LoadRegistration(const std::string& databaseName, int newSetup)
{
    const std::string fileName = databaseName + ".rgs";
    // A new setup refuses an existing file. Otherwise it runs the add-user dialog, whose save
    // creates the file. If that dialog is cancelled, no file exists, so the check below reports it
    // missing and returns 0.
    if (newSetup == 1) {
        if (host::FileExists(fileName)) {
            GetResponse(Format("Registration file %s already exists. Aborting new setup.", fileName.c_str()), MB_OK);
            return 0;
        }
        // Must be set before AddUser, because ChangeUsersFile builds the file name from
        // m_sDatabaseName.
        m_sDatabaseName = databaseName;
        m_aUsers.clear();
        AddUser(1);
    }
    if (!host::FileExists(fileName)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticString("Exit CDatabase::LoadRegistration registration file not found\n");
        GetResponse(Format("Can't find registration file %s", fileName.c_str()), MB_OK);
        // Clearing the name makes ReloadUsers return early until a later load succeeds.
        m_sDatabaseName.clear();
        return 0;
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::LoadRegistration registration file %s\n", fileName.c_str());
    host::File file;
    if (!file.OpenReadOnly(fileName)) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("Exit CDatabase::TestRegistration NOT OK\n");
        GetResponse(Format("Can't open registration file %s", fileName.c_str()), MB_OK);
        m_sDatabaseName.clear();
        return 0;
    }
    ReadUserEntries(file, m_aUsers);
    file.Close();
    m_sDatabaseName = databaseName;
    // Keeps the code, ID and password lists in step with the new m_aUsers.
    RebuildUserLists();
    return 1;
}

// Reads fixed-size blocks from offset 0 until a read comes up short, so a trailing partial block
// is ignored. Entries that fail IsAcceptable are skipped. When a code repeats, the first entry is
// kept; blocks with codes 2, 2, 5 give two users.
void CDatabase::ReadUserEntries(host::File& file, std::vector<stUserRegData>& users)
{
    users.clear();
    uint32_t loc = 0;
    uint8_t raw[USER_REG_SIZE];
    while (ReadFileBlockNoLock(file, loc, raw, USER_REG_SIZE) == USER_REG_SIZE) {
        stUserRegData entry;
        entry.Unpack(raw);
        if (entry.IsAcceptable()) {
            const bool known = std::any_of(users.begin(), users.end(),
                                           [&](const stUserRegData& u) { return u.nUserCode == entry.nUserCode; });
            if (known) {
                if (DiagnosticLevel > 0)
                    WriteDiagnosticFormat("**Not adding user %s, code %u already in list, file loc %u\n",
                                          entry.GetUserID().c_str(), entry.nUserCode, loc);
            } else {
                if (DiagnosticLevel > 0)
                    WriteDiagnosticFormat("**Adding user %s, file loc %u\n", entry.GetUserID().c_str(), loc);
                users.push_back(entry);
            }
        }
        // The offset advances for skipped blocks too, so it always matches the block just read.
        loc += USER_REG_SIZE;
    }
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("**Ending add loop, file loc %u\n", loc);
}

bool CDatabase::SaveRegistration(const std::string& databaseName, const std::vector<stUserRegData>& users)
{
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::SaveRegistration, Timer=%s\n", GetTimerText().c_str());
    const std::string fileName = databaseName + ".rgs";
    host::FileRoad fileRoad(door_road::kUsersFile,
                            host::FilesStartingWith({{host::DirectoryPart(fileName), host::FileNamePart(fileName)}}));
    // Written whole under a name of its own beside the old file, then put in its place: a failed
    // write leaves the old file as it was, and two desks saving at once never share a file.
    host::File file;
    // The unique name sits beside the real file; its path is taken at once so it can be deleted on
    // any later failure.
    const bool created = file.CreateUnique(fileName, kUsersFileMode);
    const std::string tempName = file.Path();
    bool ok = created;
    if (ok) {
        uint8_t raw[USER_REG_SIZE];
        // Block i is written at i * USER_REG_SIZE, the layout ReadUserEntries reads back; the loop
        // stops at the first short write.
        for (size_t i = 0; i < users.size() && ok; ++i) {
            if (DiagnosticLevel > 0) WriteDiagnosticFormat("**Saving user %s\n", users[i].GetUserID().c_str());
            users[i].Pack(raw);
            ok = WriteFileBlockUnflushed(file, static_cast<uint32_t>(i * USER_REG_SIZE), raw, USER_REG_SIZE) ==
                 USER_REG_SIZE;
        }
        ok = ok && file.Flush();
        // Close is evaluated before ok, so the file is closed even after a failed write or flush.
        ok = file.Close() && ok;
    }
    // Checked before the replace, since afterwards the name always exists.
    const bool existed = host::FileExists(fileName);
    // The replace is attempted only after a complete, flushed and closed write; an empty user list
    // writes an empty file.
    if (ok) ok = host::ReplaceFile(tempName, fileName);
    if (!ok) {
        // Only a file this call created is removed.
        if (created) host::DeleteFile(tempName);
        if (DiagnosticLevel > 0) WriteDiagnosticString("Exit CDatabase::SaveRegistration NOT OK\n");
        GetResponse(Format("Can't open registration file %s for save", fileName.c_str()), MB_OK);
        return false;
    }
    if (existed && DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::SaveRegistration, deleted file %s\n", fileName.c_str());
    return true;
}

CDatabase::UsersFileLock CDatabase::LockUsersFile(const std::string& fileName, host::File& file)
{
    // Busy, and any value not listed, leaves the switch and reports Busy.
    switch (LockForChange(fileName, file)) {
    case ChangeLock::Held: return UsersFileLock::Held;
    case ChangeLock::Unreadable: return UsersFileLock::Unreadable;
    case ChangeLock::Busy: break;
    }
    return UsersFileLock::Busy;
}

// Read-modify-write under the lock: `locked` holds the lock until this method returns, so it spans
// both the change and the save. A change returning false leaves the file and memory as they were.
// Without a file, the change starts from an empty list.
bool CDatabase::ChangeUsersFile(const std::function<bool(std::vector<stUserRegData>&)>& change)
{
    const std::string fileName = m_sDatabaseName + ".rgs";
    std::vector<stUserRegData> users;
    host::File locked;
    // The first user of a new setup has no file to lock yet.
    if (host::FileExists(fileName)) {
        switch (LockUsersFile(fileName, locked)) {
        case UsersFileLock::Held:
            break;
        case UsersFileLock::Unreadable:
            GetResponse(Format("Can't open registration file %s", fileName.c_str()), MB_OK);
            return false;
        case UsersFileLock::Busy:
            GetResponse(Format("The user list %s is being changed at another computer. Please try again.",
                               fileName.c_str()),
                        MB_OK);
            return false;
        }
        ReadUserEntries(locked, users);
    }
    // Memory is replaced only after a successful save, so a failed save keeps the list this desk
    // already had.
    if (!change(users)) return false;
    if (!SaveRegistration(m_sDatabaseName, users)) return false;
    m_aUsers = std::move(users);
    RebuildUserLists();
    return true;
}

void CDatabase::ReloadUsers()
{
    const std::string fileName = m_sDatabaseName + ".rgs";
    host::File file;
    // Without a name or a readable file, the list in memory stays as it is.
    if (m_sDatabaseName.empty() || !file.OpenReadOnly(fileName)) return;
    // Files are only ever replaced whole, so a reading without the lock is one version.
    std::vector<stUserRegData> users;
    ReadUserEntries(file, users);
    m_aUsers = std::move(users);
    RebuildUserLists();
}

// ---------------------------------------------------------------------------------------------
// Log-on and switching users

int CDatabase::TestRegistration(const std::string& databaseName, int newSetup)
{
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::TestRegistration, Timer=%s\n", GetTimerText().c_str());
    if (!LoadRegistration(databaseName, newSetup)) return 0;
    // Asks until a password matches, or until Cancel or a No to the retry question, both of which
    // return 0.
    for (;;) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("CDatabase::TestRegistration before password\n");
        std::string password;
        if (!Ui().AskPassword(GetFileTitle(databaseName), password)) return 0;
        // The trace is read by support staff: it says a password was typed, never what.
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::TestRegistration got password (%u characters)\n",
                                  static_cast<unsigned>(password.size()));
        // Lets queued window messages run after the dialog closes and before the list is searched.
        ui::Application::PumpMessages();
        // The first user in list order whose password matches, ignoring case, is logged on.
        for (const stUserRegData& user : m_aUsers) {
            if (!EqualIgnoringCase(user.GetPassword(), password)) continue;
            SetCurrentUser(user.nUserCode, user.nAccessLevel);
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDatabase::TestRegistration valid password, user %s\n",
                                      user.GetUserID().c_str());
            return 1;
        }
        if (GetResponse("Password not recognized. Try again?", MB_YESNO) != IDYES) return 0;
    }
}

int CDatabase::SwitchUsers()
{
    // The users file as it is now: a user or a level changed at another desk counts from this
    // switch on, for the user who stays logged on too.
    ReloadUsers();
    // The logged-on user's level is refreshed from the reloaded list; a user no longer in it keeps
    // the old level.
    if (const int index = FindUserIndex(GetCurrentUser()); index >= 0)
        SetUserAccessLevel(m_aUsers[index].nAccessLevel);
    // Only a real change of user counts; Escape changes nothing and reports no switch.
    const bool switched = Ui().SwitchUser(*this);
    // Runs whether or not the user switched, so the stamp user and global level always follow the
    // level just refreshed.
    MakeDeskUser();
    if (!switched) return 0;
    // The seat in the file goes with the user; the dialog refused users seated elsewhere.
    if (IsOpen() && !MoveUserSeat(GetCurrentUserCode()) && DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::SwitchUsers, seat of user %u held elsewhere\n",
                              static_cast<unsigned>(GetCurrentUserCode()));
    // An installed send callback is used in place of SendLogMessage; with neither the callback nor
    // a link, nothing is sent.
    if (m_fnLanSendLog || HasLanLink()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::SwitchUsers, send %s at Timer=%s\n", "LOG_ON_SWITCH_USER",
                                  GetTimerText().c_str());
        if (m_fnLanSendLog)
            m_fnLanSendLog("LOG_ON_SWITCH_USER");
        else
            SendLogMessage("LOG_ON_SWITCH_USER");
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Maintaining the list

void CDatabase::EditUserList()
{
    Ui().EditUserList(*this);
}

// Every change below is made under the users file's lock on a fresh reading of it, so that a
// change made at another desk since this one read the file is kept; memory takes the file's new
// contents only once it is in place.

int CDatabase::AddUser(int firstUser)
{
    // The dialog checks for duplicates against the list as it stands now.
    if (firstUser != 1) ReloadUsers();
    // A first check on the list in memory saves the dialog when the list is already full; it is
    // repeated on the fresh file below.
    if (!HasRoomForUser(m_aUsers)) return 0;
    stUserRegData entry;
    // The code shown in the dialog comes from memory. Inside the change it is taken again from the
    // locked file: memory highest 4 shows 5, but if another desk has since added 5, the entry gets
    // 6.
    entry.nUserCode = GetNextUserCode();
    entry.nAccessLevel = USER_LEVEL_NONE;
    // A first user's dialog is opened with fixedLevel 1.
    if (!Ui().EditUserEntry(*this, entry, firstUser == 1 ? 1 : 0)) return 0;
    const bool added = ChangeUsersFile([&](std::vector<stUserRegData>& users) {
        if (!HasRoomForUser(users)) return false;
        if (!CheckDuplicateUserIn(users, 0, entry.GetUserID(), entry.GetPassword())) return false;
        entry.nUserCode = NextUserCodeOf(users);
        users.push_back(entry);
        return true;
    });
    return added ? 1 : 0;
}

void CDatabase::EditUser(int position)
{
    if (position < 0 || static_cast<size_t>(position) >= m_aUsers.size()) return;
    // The code is taken before the reload, because reloading can reorder or shorten m_aUsers and
    // make `position` point elsewhere.
    const uint8_t code = m_aUsers[position].nUserCode;
    ReloadUsers();
    const int at = FindUserIndex(code);
    if (at < 0) {
        GetResponse(Format("User code %u has been deleted at another computer.", static_cast<unsigned>(code)), MB_OK);
        return;
    }
    stUserRegData entry = m_aUsers[at];
    // An entry whose level is 10 is edited with fixedLevel 1.
    if (!Ui().EditUserEntry(*this, entry, entry.nAccessLevel == 10 ? 1 : 0)) return;
    ChangeUsersFile([&](std::vector<stUserRegData>& users) {
        auto it = std::find_if(users.begin(), users.end(),
                               [&](const stUserRegData& u) { return u.nUserCode == code; });
        if (it == users.end()) {
            GetResponse(Format("User %s has been deleted at another computer.", entry.GetUserID().c_str()), MB_OK);
            return false;
        }
        // The entry's own code is passed so it is not compared against itself.
        if (!CheckDuplicateUserIn(users, code, entry.GetUserID(), entry.GetPassword())) return false;
        *it = entry;
        return true;
    });
}

void CDatabase::DeleteUser(uint8_t userCode)
{
    // The logged-on user can never be removed from here.
    if (userCode == GetCurrentUserCode()) {
        GetResponse("Can not delete current user.", MB_OK);
        return;
    }
    ChangeUsersFile([&](std::vector<stUserRegData>& users) {
        // Removes every entry carrying the code; an unknown code still saves the file unchanged.
        users.erase(std::remove_if(users.begin(), users.end(),
                                   [&](const stUserRegData& u) { return u.nUserCode == userCode; }),
                    users.end());
        return true;
    });
}

bool CDatabase::HasRoomForUser(const std::vector<stUserRegData>& users)
{
    // Both the count and the next code must stay below USER_CODE_LIMIT; since NextUserCodeOf stops
    // at 255, the code test is what catches a list whose highest code is at the cap.
    if (users.size() < USER_CODE_LIMIT && NextUserCodeOf(users) < USER_CODE_LIMIT) return true;
    GetResponse("Number of users exceeds maximum.", MB_OK);
    return false;
}

int CDatabase::CheckDuplicateUser(uint8_t userCode, const std::string& userID, const std::string& password)
{
    return CheckDuplicateUserIn(m_aUsers, userCode, userID, password);
}

// The ID compare is exact, while the password compare ignores case. The first conflict shows its
// message and returns 0. Entries carrying `userCode` are skipped; AddUser passes 0, so only an
// entry with code 0 is left out.
int CDatabase::CheckDuplicateUserIn(const std::vector<stUserRegData>& users, uint8_t userCode,
                                    const std::string& userID, const std::string& password)
{
    for (const stUserRegData& user : users) {
        if (user.nUserCode == userCode) continue;
        if (user.GetUserID() == userID) {
            GetResponse(Format("Duplicate user ID: %s", userID.c_str()), MB_OK);
            return 0;
        }
        // The log-on ignores case, so passwords differing only in case would be one password.
        if (EqualIgnoringCase(user.GetPassword(), password)) {
            GetResponse(Format("Duplicate user password: %s", password.c_str()), MB_OK);
            return 0;
        }
    }
    return 1;
}

bool CDatabase::GetUserOnlineState(uint8_t userCode, std::string* computer)
{
    // The logged-on user is always reported on line, at this computer's label.
    if (userCode == GetCurrentUserCode()) {
        if (computer) *computer = GetThisComputerLabel();
        return true;
    }
    std::string where;
    // An installed LAN callback takes the place of IsUserOnLan.
    const bool online = m_fnLanUserOnline ? m_fnLanUserOnline(userCode, where) : IsUserOnLan(userCode, where);
    if (online) {
        if (computer) *computer = where;
        return true;
    }
    // Logged on at a desk that is stopped, asleep or cut off: its seat in the file is held still.
    if (IsUserSeatedElsewhere(userCode)) {
        // The label defaults to "another computer"; if several server list entries carry the code,
        // the last one's name wins.
        if (computer) {
            *computer = "another computer";
            if (m_pLanServer != nullptr)
                for (const stNetworkName& e : m_pLanServer->GetComputerList())
                    if (e.nUserCode == userCode) *computer = e.sName;
        }
        return true;
    }
    return false;
}

void CDatabase::FillUserOnlineList(ui::ListBox* list)
{
    // The list is not cleared first; each line's item data is the user's code, as in "3: clerk
    // Off-line".
    if (list == nullptr) return;
    for (const stUserRegData& user : m_aUsers) {
        std::string computer;
        std::string line = GetUserOnlineState(user.nUserCode, &computer)
                               ? Format("%i: %s On-line on %s", user.nUserCode, user.GetUserID().c_str(), computer.c_str())
                               : Format("%i: %s Off-line", user.nUserCode, user.GetUserID().c_str());
        int at = list->AddString(line);
        list->SetItemData(at, user.nUserCode);
    }
}

void CDatabase::StopLan()
{
    StopLanServer();
}

bool CDatabase::RestartLan()
{
    // A closed database has no file to start the LAN on.
    if (!IsOpen()) return false;
    return InitializeLan(GetFileName()) && HasLanLink();
}

bool CDatabase::ReloadLanComputers()
{
    // A link that runs keeps running: a restart would tell every desk that this one went off
    // line and came back (at the manager, that the server did).
    return ReloadLanComputerList() || RestartLan();
}

std::string CDatabase::GetThisComputerLabel() const
{
    // A configured computer name wins; otherwise the host's own name is used.
    return GetComputerName().empty() ? GetThisComputerName() : GetComputerName();
}

// ---------------------------------------------------------------------------------------------
// Lookups over the user list

std::string CDatabase::GetUserName(uint32_t userCode) const
{
    for (const stUserRegData& user : m_aUsers)
        if (user.nUserCode == userCode) return user.GetUserID();
    // Codes not in the users list fall back to the engine's name.
    return CDbEngine::GetUserName(userCode);
}

uint32_t CDatabase::UserCodeOfKey(uint32_t key) const
{
    // LOC_NONE means the current user; otherwise the type part of the key plus one is returned, so
    // type 2 gives user 3 and the number part is unused.
    if (key == LOC_NONE) return GetCurrentUserCode();
    uint8_t type = 0;
    uint32_t number = 0;
    SplitTypedKey(key, type, number);
    return static_cast<uint32_t>(type) + 1;
}

void CDatabase::RebuildUserLists()
{
    m_aUserCodes.clear();
    m_aUserIDs.clear();
    m_aUserPasswords.clear();
    for (const stUserRegData& user : m_aUsers) {
        m_aUserCodes.push_back(user.nUserCode);
        m_aUserIDs.push_back(user.GetUserID());
        m_aUserPasswords.push_back(user.GetPassword());
    }
}

uint8_t CDatabase::GetNextUserCode() const
{
    return NextUserCodeOf(m_aUsers);
}

// One above the highest code present, capped at 255: codes {1, 4, 2} give 5, and an empty list
// gives 1.
uint8_t CDatabase::NextUserCodeOf(const std::vector<stUserRegData>& users)
{
    uint32_t highest = 0;
    for (const stUserRegData& user : users) highest = std::max<uint32_t>(highest, user.nUserCode);
    return static_cast<uint8_t>(std::min<uint32_t>(highest + 1, 255));
}

// An index into m_aUsers, or -1 when the code is absent; any reload can make an earlier index
// stale.
int CDatabase::FindUserIndex(uint8_t userCode) const
{
    for (size_t i = 0; i < m_aUsers.size(); ++i)
        if (m_aUsers[i].nUserCode == userCode) return static_cast<int>(i);
    return -1;
}
