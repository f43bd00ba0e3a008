// CDbEngine: the messages between running copies: formatting, parsing, routing, processing on
// the main thread, and the LAN link's start-up and on-line state.

#include "database/DbEngine.h"

#include <algorithm>
#include <cstdlib>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "widgets/WindowList.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/Beep.h"
#include "platform/host/Clock.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/HostName.h"
#include "platform/host/MountOptions.h"
#include "platform/host/Path.h"
#include "platform/host/Socket.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Application.h"
#include "platform/host/DeskWait.h"
#include "platform/ui/Window.h"

namespace {

// Every computer connected at the log-on answers it (acknowledges, or refuses as a desk of another
// file) within this time, even on a loaded machine; the wait ends as soon as all have answered, so
// only a computer that connects but is stopped costs the whole of it.
constexpr uint64_t kAcknowledgeWaitMs = 5000;

std::vector<std::string> SplitColons(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(':', start);
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return fields;
        start = at + 1;
    }
}

const char* TypeName(char type) {
    switch (type) {
    case 'L': return "MSG_REQUESTLOCK";
    case 'l': return "MSG_GRANTLOCK";
    case 'u': return "MSG_DATAUNLOCKED";
    case 'M': return "MSG_DATAMODIFIED";
    default: return "NULL_MESSAGE";
    }
}

void TraceMsg(const std::string& text) {
    DiagnosticText = text;
    WriteDiagnosticMsg();
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Texts

std::string CDbEngine::FormatLanMessage(char type, uint8_t kind, uint32_t value) {
    if (m_pLanServer == nullptr) return std::string();
    ++m_nMessageSequence;
    return Format("%s:%c:%i:%i:%i:%u", m_sComputerName.c_str(), type,
                  static_cast<int>(GetCurrentUserCode()), static_cast<int>(kind),
                  static_cast<int>(value), m_nMessageSequence);
}

stLanMessage CDbEngine::ParseLanMessage(const std::string& text) {
    stLanMessage m;
    std::vector<std::string> f = SplitColons(text);
    if (f.size() < 6) return m;
    m.sSender = f[0];
    m.cType = f[1].empty() ? 0 : f[1][0];
    m.nUserCode = static_cast<uint8_t>(std::strtol(f[2].c_str(), nullptr, 10));
    m.nKind = static_cast<uint8_t>(std::strtol(f[3].c_str(), nullptr, 10));
    // Written signed: values above 2147483647 come back negative and keep their 32 bits.
    m.nValue = static_cast<uint32_t>(std::strtoll(f[4].c_str(), nullptr, 10));
    return m;
}

std::string CDbEngine::DescribeLanMessage(const std::string& text) {
    std::vector<std::string> f = SplitColons(text);
    if (f.size() < 6) return text;
    stLanMessage m = ParseLanMessage(text);
    unsigned sequence = static_cast<unsigned>(std::strtoul(f[5].c_str(), nullptr, 10));
    std::string target;
    int kind = m.nKind;
    if (m.nKind == LOCK_KIND_HEADER)
        target = Format("header file location %u", m.nValue);
    else if (m.nKind == LOCK_KIND_DATABASE && m.nValue == LOCK_VALUE_WHOLE)
        target = "database";
    else if (m.nValue == LOCK_VALUE_WHOLE)
        target = Format("table %i", kind);
    else if (m.nValue == LOCK_VALUE_SEQUENCE)
        target = Format("table %i resequence", kind);
    else
        target = Format("table %i, key %u", kind, m.nValue);
    return Format("%s %s %s", Format("[%s#%u]", m.sSender.c_str(), sequence).c_str(),
                  Format("%s:%s", m.sSender.c_str(), TypeName(m.cType)).c_str(), target.c_str());
}

// ---------------------------------------------------------------------------------------------
// Sending

int CDbEngine::SendAnotherUserMessage(const std::string& computer, char type, uint8_t kind,
                                      uint32_t value) {
    if (m_pLanServer == nullptr) return 0;
    std::string text = FormatLanMessage(type, kind, value);
    if (DiagnosticLevel > 0)
        TraceMsg(Format("CDbEngine::SendAnotherUserMessage to user %s, %s, at %s\n", computer.c_str(),
                        DescribeLanMessage(text).c_str(), GetTimerText().c_str()));
    if (m_pLanServer->SendToComputer(computer, text) == 1) return 1;
    if (DiagnosticLevel > 0)
        TraceMsg(Format("CDbEngine::SendAnotherUserMessage failed for user %s\n", computer.c_str()));
    RecountLanUsers();
    if (!m_sLockMngrName.empty() && computer == m_sLockMngrName) {
        OnServerOffLine();
    } else if (m_sLockMngrName == m_sComputerName) {
        // This copy is the manager: what the unreachable copy held or asked for goes to others.
        DropLocksOfComputer(computer);
    }
    return 0;
}

void CDbEngine::SendThisUserMessage(char type, uint8_t kind, uint32_t value) {
    std::string text = FormatLanMessage(type, kind, value);
    if (DiagnosticLevel > 0)
        TraceMsg(Format("CDbEngine::SendThisUserMessage %s, at %s\n", DescribeLanMessage(text).c_str(),
                        GetTimerText().c_str()));
    m_IncomingMessages.Append(text);
    if (m_pMessageWindow != nullptr)
        ui::PostMessage(m_pMessageWindow, WM_MAINFRAME_MSG, MAINFRAME_MSG_LAN, 0);
}

void CDbEngine::SendOnLineUsersMessage(char type, uint8_t kind, uint32_t value) {
    SendOnLineUsersMessages({{m_sComputerName, kind, value}}, type);
}

void CDbEngine::SendOnLineUsersMessages(const std::vector<stLockSpec>& messages, char type) {
    if (m_pLanServer == nullptr || messages.empty()) return;
    std::vector<std::string> lines;
    for (const stLockSpec& m : messages) {
        lines.push_back(FormatLanMessage(type, m.nKind, m.nValue));
        if (DiagnosticLevel > 0)
            TraceMsg(Format("CDbEngine::SendOnLineUsersMessage %s, at %s\n", DescribeLanMessage(lines.back()).c_str(),
                            GetTimerText().c_str()));
    }
    // In order, in one send to each desk: one wake-up there for the whole change.
    m_pLanServer->SendToAll(lines);
}

std::vector<stLockSpec> CDbEngine::TakeWrittenBlockNotices() {
    std::vector<stLockSpec> notices;
    for (uint32_t written : m_aWrittenLocs) {
        NoteJournalChange(LOCK_KIND_HEADER, written);
        notices.push_back({m_sComputerName, LOCK_KIND_HEADER, written});
    }
    m_aWrittenLocs.clear();
    return notices;
}

void CDbEngine::SendDataModifiedNotices(uint32_t table, uint32_t key, uint32_t loc) {
    host::WaitCursor wait;
    const bool ownLocWritten = std::find(m_aWrittenLocs.begin(), m_aWrittenLocs.end(), loc) != m_aWrittenLocs.end();
    std::vector<stLockSpec> notices = TakeWrittenBlockNotices();
    if (!ownLocWritten) {
        NoteJournalChange(static_cast<uint8_t>(table), key);
        notices.push_back({m_sComputerName, static_cast<uint8_t>(table), key});
    }
    SendOnLineUsersMessages(notices, 'M');
    SetDataChangedFlags();
}

void CDbEngine::SendWrittenBlockNotices(bool setChangedFlags) {
    SendOnLineUsersMessages(TakeWrittenBlockNotices(), 'M');
    if (setChangedFlags) SetDataChangedFlags();
}

void CDbEngine::SendLogMessage(const std::string& keyword) {
    if (m_pLanServer == nullptr) return;
    m_pLanServer->SetUserCode(GetCurrentUserCode());
    m_pLanServer->SendToAll(Format("%s:%i:%s", m_sComputerName.c_str(),
                                   static_cast<int>(GetCurrentUserCode()), keyword.c_str()));
}

// ---------------------------------------------------------------------------------------------
// Processing

void CDbEngine::OnMessage() {
    if (DiagnosticLevel > 0)
        TraceMsg(Format("CDbEngine::OnMessage total number = %i, at %s\n",
                        static_cast<int>(m_IncomingMessages.Size()), GetTimerText().c_str()));
    std::string line;
    while (m_IncomingMessages.TakeFirst(line)) {
        if (DiagnosticLevel > 0)
            TraceMsg(Format("CDbEngine::OnMessage %s\n", DescribeLanMessage(line).c_str()));
        stLanMessage m = ParseLanMessage(line);
        stLockSpec spec{m.sSender, m.nKind, m.nValue};
        switch (m.cType) {
        case 'M':
            m_aRefreshFlags.push_back({m.nUserCode, m.nKind, m.nValue});
            break;
        case 'L':
            ProcessUserLockRequest(spec);
            break;
        case 'u':
            ProcessUserUnlockNotice(spec);
            break;
        case 'l': {
            bool awaited = IsGrantAwaited(m.nKind, m.nValue);
            bool held = std::any_of(m_aHeldPermissions.begin(), m_aHeldPermissions.end(),
                                    [&](const stLockSpec& h) { return h.nKind == m.nKind && h.nValue == m.nValue; });
            if (awaited) {
                m_aLockResponses.push_back(spec);
            } else if (!held && m.sSender == m_sLockMngrName) {
                // The grant of a wait that was given up: hand it back at once.
                if (DiagnosticLevel > 0)
                    TraceMsg(Format("CDbEngine::OnMessage grant not awaited, returned: %s\n", line.c_str()));
                SendToLockManager('u', m.nKind, m.nValue);
            }
            break;
        }
        default:
            if (line.find("LOG_") != std::string::npos) {
                UpdateOnLineState();
            } else if (line.find("AUTO_TEST") != std::string::npos) {
                if (m_pMessageWindow != nullptr)
                    ui::PostMessage(m_pMessageWindow, WM_MAINFRAME_MSG, MAINFRAME_MSG_AUTO_TEST, 0);
            }
            break;
        }
    }
    // Inside a wait for another desk the refresh waits: the window's message 0x404, kept until the
    // wait ends, brings it.
    if (!m_aRefreshFlags.empty() && !m_bIsRefreshInProcess && !host::DeskWait::Active())
        LockAndRefreshDatabase("refresh database", 0, 0, 0, 1);
}

bool CDbEngine::LockAndRefreshDatabase(const std::string&, uint32_t, int, int, int) {
    // The tables side applies the flags; the engine alone has nothing in memory to refresh.
    return false;
}

// ---------------------------------------------------------------------------------------------
// LAN link

bool CDbEngine::InitializeLan(const std::string& path) {
    // The studio the file is, read from the file itself before it is opened: every name and every
    // mount of one file gives the same port. A file without one yet (made by an earlier version)
    // gets one at its load, with the port its name gives now.
    if (!m_File.IsOpen()) m_StudioIdentity = CStudioIdentity::ReadFromFile(path);
    m_sServerComputer = GetServerComputerFromPath(path);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::InitializeLan %s, server %s\n", path.c_str(),
                              m_sServerComputer.c_str());
    if (m_sServerComputer.empty()) return false;
    // Desks share a file only through its byte-range locks: a mount that keeps them on this
    // computer would let every desk believe it is alone.
    const host::MountOptions mount = host::MountOptions::Of(path);
    if (mount.LocksStayLocal()) {
        // The option that keeps them, when one does; a user-space share keeps them by its type.
        const std::string localLocks = mount.LocalLockOption();
        const std::string how = localLocks.empty() ? std::string() : Format(" with \"%s\"", localLocks.c_str());
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::InitializeLan %s mount %s%s: locks stay local\n",
                                  mount.Type().c_str(), mount.Source().c_str(), how.c_str());
        GetResponse(Format("The database %s lies on a network drive whose file locks stay on this computer "
                           "(%s mount of %s%s).\nDesks sharing it could change the same records at "
                           "once, so it cannot be opened there.\nMount the drive with file locking, or move "
                           "the database to a drive that has it.",
                           path.c_str(), mount.Type().c_str(), mount.Source().c_str(), how.c_str()),
                    MB_OK);
        return false;
    }
    if (m_pLanServer != nullptr) StopLanServer();
    m_sLockMngrName.clear();
    m_bLockMngrOnLine = false;
    m_bLockMngrDetermined = false;
    if (!host::SocketsStartup() || m_bNetworkDisabled) {
        m_sComputerName = GetThisComputerName();
        m_sLockMngrName.clear();
        m_bLockMngrOnLine = false;
        return true;
    }
    CDialogWaitBox* box = ShowWaitBox("Initialize local area network.", true, 0);
    const uint16_t port = LanPortOf(path);
    m_pLanServer = new CLanServer();
    if (mount.InodeIsTheServers()) TellLanFileIdentity(host::IdentityOf(path));
    m_pLanServer->SetFileBeacon(path);
    m_pLanServer->SetStudioNumber(m_StudioIdentity.NumberText());
    if (!m_pLanServer->InitListening(&m_pMessageWindow, port, GetCurrentUserCode(), &m_IncomingMessages, box)) {
        const bool failed = m_pLanServer->ListenFailed();
        const std::string address = m_pLanServer->GetListenAddress();
        const std::string reason = m_pLanServer->GetListenError();
        const uint16_t port = m_pLanServer->GetPort();
        delete m_pLanServer;
        m_pLanServer = nullptr;
        CloseWaitBox(box);
        // An abort was the user's own; a port that cannot be listened on is said.
        if (failed)
            GetResponse(Format("The local area network could not be started: port %u at %s cannot be "
                               "listened on (%s).\nAnother copy of the program on this computer may be "
                               "using that address.",
                               static_cast<unsigned>(port), address.empty() ? "every address" : address.c_str(),
                               reason.c_str()),
                        MB_OK);
        return false;
    }
    m_sComputerName = m_pLanServer->GetOwnName();
    // Log-on acknowledgements arrive meanwhile: a wait for the other desks, in which nothing of
    // the program runs; the lines are taken in here.
    {
        CLockWait handshake(*this, false);
        uint64_t until = host::Clock::TickCount() + kAcknowledgeWaitMs;
        for (uint64_t now = host::Clock::TickCount(); now < until; now = host::Clock::TickCount()) {
            box->PumpMessages();
            if (m_IncomingMessages.Size() > 0) OnMessage();
            // Each acknowledgement is taken in as it arrives.
            if (m_pLanServer->AllOnLineAnswered() && m_IncomingMessages.Size() == 0) break;
            m_IncomingMessages.WaitForLines(static_cast<uint32_t>(std::min<uint64_t>(until - now, 10)));
        }
    }
    box->SetStepText("Test for duplicate user");
    if (IsDuplicateUser()) {
        const std::string desk = OnLineDesks(GetCurrentUserCode());
        CloseWaitBox(box);
        StopLanServer();
        GetResponse("Duplicate user. Abort." +
                        (desk.empty() ? std::string()
                                      : Format("\n%s is already logged on at %s.",
                                               GetUserName(GetCurrentUserCode()).c_str(), desk.c_str())),
                    MB_OK);
        return false;
    }
    box->SetStepText("Determine server computer");
    RecountLanUsers();
    UpdateUserCount();
    if (!DetermineLockMngr(m_sServerComputer)) {
        CloseWaitBox(box);
        // The server's computer answers for another file of this name (the studio's, this being
        // a copy of it): no server is away, and with no other copy on this file the desk works
        // on it alone, as a desk does beside no network.
        if (m_pLanServer->ServesOtherFile(m_sServerComputer)) {
            host::File probe;
            if (HoldFileAlone(path, probe)) {
                if (DiagnosticLevel > 0)
                    WriteDiagnosticFormat("CDbEngine::InitializeLan %s serves another file, %s alone here\n",
                                          m_sServerComputer.c_str(), path.c_str());
                return true;
            }
        }
        std::string question = Format(
            "READ THIS CAREFULLY\nThe local area network server is not on line (does not have the "
            "database open).\nYou should abort unless you are sure that:\n(1) the computer %s is "
            "turned on and connected to the network, and\n(2) no other users are accessing the "
            "database.\nDo you want to abort?",
            m_sServerComputer.c_str());
        if (GetResponse(question, MB_YESNO) == IDYES) {
            StopLanServer();
            return false;
        }
        return true;
    }
    CloseWaitBox(box);
    return true;
}

void CDbEngine::SetStudioIdentity(const CStudioIdentity& identity) {
    if (!identity.IsValid() || identity == m_StudioIdentity) return;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::SetStudioIdentity %s, port %u\n", identity.NumberText().c_str(),
                              static_cast<unsigned>(identity.Port()));
    m_StudioIdentity = identity;
    if (m_pLanServer != nullptr) m_pLanServer->SetStudioNumber(identity.NumberText());
}

uint16_t CDbEngine::LanPortOf(const std::string& path) const {
    if (m_pLanServer != nullptr && m_pLanServer->GetPort() != 0) return m_pLanServer->GetPort();
    if (m_StudioIdentity.IsValid()) return m_StudioIdentity.Port();
    // The file's own name (links followed), as earlier versions make the port of a file.
    const std::string server = m_sServerComputer.empty() ? GetServerComputerFromPath(path) : m_sServerComputer;
    return GetLanPort(UpperCase(Format("%s.%s", server.c_str(), host::FileNamePart(host::FinalPath(path)).c_str())));
}

void CDbEngine::TellLanFileIdentity(const host::FileId& path) {
    if (m_pLanServer == nullptr) return;
    // Desks of one studio know each other by its file, never its name: a copy of it opened from
    // another folder has the same name, and so the same port. The inode is the file's at every
    // desk of the share where it is the file server's own; elsewhere (a CIFS share) the desks
    // could not agree on it, and every computer is taken as before.
    const host::FileId file = m_File.IsOpen() ? m_File.Identity() : path;
    // The first desk's file did not exist when its link started: its beacon is taken now.
    if (m_File.IsOpen()) m_pLanServer->SetFileBeacon(m_sFileName);
    if (m_File.IsOpen() && !host::MountOptions::Of(m_File.Path()).InodeIsTheServers()) return;
    if (file.valid) m_pLanServer->SetFileIdentity(Format("%llu", static_cast<unsigned long long>(file.inode)));
}

void CDbEngine::StopLanServer() {
    if (m_pLanServer != nullptr) {
        m_pLanServer->Stop();
        delete m_pLanServer;
        m_pLanServer = nullptr;
    }
    ReleaseAwayMarks();
    m_nOtherUsersOnLan = 0;
    m_nUsersOnLine = 1;
    m_bLockMngrOnLine = false;
    m_bLockMngrDetermined = false;
    m_sLockMngrName.clear();
    m_aHeldPermissions.clear();
    m_aUnsentReleases.clear();
}

bool CDbEngine::ReloadLanComputerList() {
    if (m_pLanServer == nullptr) return false;
    m_pLanServer->ReloadComputers();
    RecountLanUsers();
    UpdateUserCount();
    return true;
}

bool CDbEngine::IsDuplicateUser() {
    if (m_pLanServer == nullptr) return false;
    bool duplicate = false;
    for (const stNetworkName& e : m_pLanServer->GetComputerList()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat(e.nStatus == 1 ? "CDbEngine::IsDuplicateUser, user %s, number %i, on-line\n"
                                                 : "CDbEngine::IsDuplicateUser, user %s, number %i, off-line\n",
                                  e.sName.c_str(), static_cast<int>(e.nUserCode));
        if (e.nStatus == 1 && e.nUserCode == GetCurrentUserCode()) duplicate = true;
    }
    return duplicate;
}

void CDbEngine::RecountLanUsers() {
    m_nOtherUsersOnLan = m_pLanServer != nullptr ? m_pLanServer->GetComputersOnLine() : 0;
}

uint32_t CDbEngine::UpdateUserCount() {
    m_nUsersOnLine = m_pLanServer != nullptr ? 1 + m_nOtherUsersOnLan : 1;
    return m_nUsersOnLine;
}

void CDbEngine::UpdateOnLineState() {
    if (m_pLanServer == nullptr) return;
    ++m_nPresenceChecks;
    RecountLanUsers();
    bool isManager = !m_sLockMngrName.empty() && m_sLockMngrName == m_sComputerName;
    if (isManager) KeepAwayMarks();
    for (const stNetworkName& e : m_pLanServer->GetComputerList()) {
        if (e.nStatus == 1) {
            // Before the link has asked who the manager is (the lines that answer its log-on),
            // the server's presence has not changed: it was never known.
            if (m_bLockMngrDetermined && e.sName == m_sServerComputer && !m_bLockMngrOnLine && !isManager) {
                // On line before the clerk is told: the lines that arrive while the box is open
                // find nothing changed.
                m_sLockMngrName = e.sName;
                m_bLockMngrOnLine = true;
                ReannounceToManager();
                const std::string told = Format("Server %s coming on-line.\n", e.sName.c_str());
                AfterWaits([told] { GetResponse(told, MB_OK); });
            }
        } else {
            if (isManager) DropLocksOfComputer(e.sName);
            if (m_bLockMngrDetermined && !m_sLockMngrName.empty() && e.sName == m_sLockMngrName) {
                // A server that answered for another file of this name was never this file's:
                // this copy works alone, and nothing went off line.
                if (m_pLanServer->ServesOtherFile(e.sName)) m_bLockMngrOnLine = false;
                else OnServerOffLine();
            }
        }
    }
    UpdateUserCount();
}

void CDbEngine::OnServerOffLine() {
    // One question per change of the manager's state: a presence line, a failed send or another
    // desk's log-off that finds it off line again asks nothing, also while the question is open.
    if (!m_bLockMngrOnLine) return;
    m_bLockMngrOnLine = false;
    // A wait in progress goes on without permission at once; the question waits until it ends,
    // and is asked only when the manager is still away then.
    const std::string name = m_sLockMngrName;
    AfterWaits([this, name] {
        if (!m_bLockMngrOnLine && m_sLockMngrName == name) AskServerOffLine();
    });
}

void CDbEngine::AfterWaits(std::function<void()> work) {
    if (!host::DeskWait::Active()) {
        work();
        return;
    }
    std::weak_ptr<int> alive = m_pAlive;
    host::DeskWait::RunAfter([alive, work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

void CDbEngine::AskServerOffLine() {
    host::Beep(1000, 1000);
    int answer = GetResponse(Format("Server %s off-line. Close database?\n", m_sLockMngrName.c_str()), MB_YESNO);
    // Back on line while the question was open: the answer no longer stands.
    if (answer == IDYES && !m_bLockMngrOnLine) {
        if (m_pMessageWindow != nullptr)
            ui::PostMessage(m_pMessageWindow, WM_MAINFRAME_MSG, MAINFRAME_MSG_CLOSE_DATABASE, 0);
    } else {
        RecountLanUsers();
        UpdateUserCount();
    }
}

bool CDbEngine::IsUserOnLan(uint8_t userCode, std::string& computer) const {
    if (m_pLanServer == nullptr) return false;
    for (const stNetworkName& e : m_pLanServer->GetComputerList()) {
        if (e.nStatus == 1 && e.nUserCode == userCode) {
            computer = e.sName;
            return true;
        }
    }
    return false;
}

void CDbEngine::ReannounceToManager() {
    // Copies: a send that fails asks about the server, whose box runs messages meanwhile.
    const std::vector<stLockSpec> released = std::move(m_aUnsentReleases);
    m_aUnsentReleases.clear();
    const std::vector<stLockSpec> held = m_aHeldPermissions;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::ReannounceToManager %u released, %u held\n",
                              static_cast<unsigned>(released.size()), static_cast<unsigned>(held.size()));
    for (const stLockSpec& r : released) SendToLockManager('u', r.nKind, r.nValue);
    for (const stLockSpec& h : held) SendToLockManager('L', h.nKind, h.nValue);
}

void CDbEngine::KeepAwayMarks() {
    std::vector<uint8_t> away;
    if (m_pLanServer != nullptr && m_File.IsOpen()) {
        for (const stNetworkName& e : m_pLanServer->GetComputerList())
            if (std::find(away.begin(), away.end(), e.nUserCode) == away.end() && IsUserAway(e.nUserCode))
                away.push_back(e.nUserCode);
    }
    for (uint8_t code : m_aAwayMarks)
        if (std::find(away.begin(), away.end(), code) == away.end()) m_File.Unlock(kAwayMarkOffset + code, 1);
    m_aAwayMarks.clear();
    for (uint8_t code : away) {
        // Taken afresh: a handle put in place since (a compaction) holds none of the earlier marks,
        // and LockFile refuses a range this handle holds already.
        m_File.Unlock(kAwayMarkOffset + code, 1);
        if (m_File.Lock(kAwayMarkOffset + code, 1)) m_aAwayMarks.push_back(code);
        else if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::KeepAwayMarks mark of user %u not taken\n", static_cast<unsigned>(code));
    }
}

void CDbEngine::ReleaseAwayMarks() {
    if (m_File.IsOpen())
        for (uint8_t code : m_aAwayMarks) m_File.Unlock(kAwayMarkOffset + code, 1);
    m_aAwayMarks.clear();
}

bool CDbEngine::IsOnComputerList(const std::string& computerListFile) const {
    if (!host::FileExists(computerListFile)) return true;
    const std::string own = m_sComputerName.empty() ? GetThisComputerName() : m_sComputerName;
    std::vector<std::string> lines;
    ReadLinesFromFile(computerListFile, lines);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return host::NormaliseComputerName(line) == own; });
}

bool CDbEngine::IsUserSeatedElsewhere(uint8_t userCode) {
    if (!m_File.IsOpen() || userCode == 0 || userCode == m_nSeatedUser) return false;
    if (m_File.CanLock(kUserSeatOffset + userCode, 1)) return false;
    return m_File.LastError() == host::FileError::LockViolation;
}

void CDbEngine::KeepPlaceOnNewHandle() {
    // The new handle holds no seat yet: the user's goes over with it (the file is held alone).
    if (m_nSeatedUser != 0 && !m_File.Lock(kUserSeatOffset + m_nSeatedUser, 1)) m_nSeatedUser = 0;
    if (m_pLanServer != nullptr && m_File.IsOpen()) m_pLanServer->SetFileBeacon(m_sFileName);
}

bool CDbEngine::MoveUserSeat(uint8_t userCode) {
    if (!m_File.IsOpen()) return false;
    if (userCode == m_nSeatedUser) return true;
    if (userCode != 0 && !m_File.Lock(kUserSeatOffset + userCode, 1)) return false;
    if (m_nSeatedUser != 0) m_File.Unlock(kUserSeatOffset + m_nSeatedUser, 1);
    m_nSeatedUser = userCode;
    return true;
}

bool CDbEngine::TakeDeskPlace(uint8_t userCode, const std::string& computerListFile) {
    m_nSeatedUser = 0;
    // Only a desk of the studio's network has a place among the desks.
    if (m_pLanServer == nullptr) return true;
    // A computer the studio does not list (a copy of the program folder started elsewhere, its
    // settings naming the live studio) never reaches the desks: it may not work beside them.
    if (m_File.IsOpen() && !IsOnComputerList(computerListFile) && !IsOnlyUserOnFile()) {
        const std::string own = m_sComputerName.empty() ? GetThisComputerName() : m_sComputerName;
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::TakeDeskPlace %s not on %s, file open elsewhere\n", own.c_str(),
                                  computerListFile.c_str());
        GetResponse(Format("This computer (%s) is not on the computer list %s, and the database %s is open at "
                           "other computers.\nIt cannot be opened here until this computer is added to the list.",
                           own.c_str(), computerListFile.c_str(), m_sFileName.c_str()),
                    MB_OK);
        return false;
    }
    if (MoveUserSeat(userCode)) return true;
    std::string desk = OnLineDesks(userCode);
    if (desk.empty() && m_pLanServer != nullptr)
        for (const stNetworkName& e : m_pLanServer->GetComputerList())
            if (e.nUserCode == userCode) desk = e.sName;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::TakeDeskPlace user %u is at another desk\n", static_cast<unsigned>(userCode));
    GetResponse("Duplicate user. Abort." +
                    (desk.empty() ? std::string()
                                  : Format("\n%s is already logged on at %s.", GetUserName(userCode).c_str(), desk.c_str())),
                MB_OK);
    return false;
}

bool CDbEngine::IsUserAway(uint8_t userCode) {
    // 255: a computer whose user was never heard of.
    if (m_pLanServer == nullptr || userCode == 0 || userCode == 255 || userCode == GetCurrentUserCode()) return false;
    const bool isManager = !m_sLockMngrName.empty() && m_sLockMngrName == m_sComputerName;
    if (!isManager) {
        // The manager's mark, whatever this desk hears itself.
        if (!m_File.IsOpen()) return false;
        if (m_File.CanLock(kAwayMarkOffset + userCode, 1)) return false;
        return m_File.LastError() == host::FileError::LockViolation;
    }
    bool away = false;
    for (const stNetworkName& e : m_pLanServer->GetComputerList()) {
        if (e.nUserCode != userCode) continue;
        if (e.nStatus == 1) return false;
        away = true;
    }
    return away;
}

std::vector<std::string> CDbEngine::GetLanComputerLines() const {
    std::vector<std::string> lines;
    if (m_pLanServer == nullptr) return lines;
    for (const stNetworkName& e : m_pLanServer->GetComputerList())
        lines.push_back(Format(e.nStatus == 1 ? "%s on-line" : "%s off-line", e.sName.c_str()));
    return lines;
}
