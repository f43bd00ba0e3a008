// CLanServer: listening, receiving, sending, the computer list and log messages.

#include "database/LanServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

#include "archive/Crc32.h"
#include "common/Diagnostic.h"
#include "common/TextFile.h"
#include "common/QuestionBox.h"
#include "database/StudioFileDoor.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/Clock.h"
#include "platform/host/Drives.h"
#include "platform/host/File.h"
#include "platform/host/FileBeside.h"
#include "platform/host/FileActs.h"
#include "platform/host/Format.h"
#include "platform/host/HostName.h"
#include "platform/host/Path.h"
#include "platform/host/Socket.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

// What ends each line on the wire; the receiver splits a read at the newline and drops the '~'.
const char* const kLineEnd = "~\n";
constexpr int kListenBacklog = 10;
// Ports below this are reserved to the system.
constexpr uint32_t kLowestPort = 1024;
// How long InitListening waits between looks at the listening thread.
constexpr uint32_t kListenPollMs = 10;

std::vector<std::string> SplitFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return fields;
}

// The computer part of a remote name "\\computer\share\...", upper case, no backslashes.
std::string ComputerOfRemoteName(const std::string& remote) {
    size_t start = 0;
    while (start < remote.size() && host::IsSeparator(remote[start])) ++start;
    size_t end = start;
    while (end < remote.size() && !host::IsSeparator(remote[end])) ++end;
    return host::NormaliseComputerName(remote.substr(start, end - start));
}

void TraceMsg(const std::string& text) {
    DiagnosticText = text;
    WriteDiagnosticMsg();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The incoming-message list

void CLanMessageList::Append(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.insert(m_lines.end(), lines.begin(), lines.end());
    }
    m_arrived.notify_all();
}

void CLanMessageList::Append(const std::string& line) {
    Append(std::vector<std::string>{line});
}

bool CLanMessageList::TakeFirst(std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lines.empty()) return false;
    line = std::move(m_lines.front());
    m_lines.pop_front();
    return true;
}

size_t CLanMessageList::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.size();
}

void CLanMessageList::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

bool CLanMessageList::WaitForLines(uint32_t ms) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_lines.empty(); });
}

bool CLanMessageList::WaitForLinesMicroseconds(uint32_t us) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::microseconds(us), [this] { return !m_lines.empty(); });
}

// ---------------------------------------------------------------------------------------------
// Framing

std::vector<std::string> CListeningThreadMemoryBuffer::TakeReceived(const char* data, size_t length) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(data + start, '\n', length - start));
        size_t end = lf != nullptr ? static_cast<size_t>(lf - data) : length;
        if (m_bDiscarding) {
            if (lf == nullptr) return lines;
            m_bDiscarding = false;
        } else {
            m_sCarry.append(data + start, end - start);
            if (lf == nullptr) {
                if (m_sCarry.size() > kMaxCarry) {
                    ++m_nDropped;
                    if (DiagnosticLevel > 0)
                        TraceMsg(Format("**sockfcn_ReceiverThread unfinished line of %u bytes dropped at %s\n",
                                        static_cast<unsigned>(m_sCarry.size()), GetTimerText().c_str()));
                    m_sCarry.clear();
                    m_bDiscarding = true;
                }
                return lines;
            }
            std::string line;
            line.swap(m_sCarry);
            line.erase(std::remove(line.begin(), line.end(), '~'), line.end());
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(std::move(line));
        }
        start = end + 1;
        if (start >= length) return lines;
    }
}

// ---------------------------------------------------------------------------------------------
// Free functions

std::string GetThisComputerName() {
    std::string name = host::ThisComputerName();
    return name.empty() ? std::string("unknown") : name;
}

std::string GetDriveRemoteName(char driveLetter) {
    std::optional<host::DriveEntry> drive = host::Drives::Find(driveLetter);
    if (!drive) return std::string();
    return host::RemoteHostOfPath(drive->folder);
}

std::string GetServerComputerFromPath(const std::string& path) {
    if (path.size() < 2) return std::string();
    std::string set = host::ServerComputerOverride();
    if (!set.empty()) return set;
    if (host::IsSeparator(path[0]) && host::IsSeparator(path[1]) && path[0] == '\\')
        return ComputerOfRemoteName(path);
    if (path[1] == ':') {
        std::string remote = GetDriveRemoteName(path[0]);
        return remote.empty() ? GetThisComputerName() : remote;
    }
    std::string hostPath;
    if (!host::ToHostPath(path, hostPath)) return std::string();
    if (!hostPath.empty() && hostPath[0] != '/') {
        std::string here;
        if (host::CurrentFolder(here)) {
            std::string hostHere;
            if (host::ToHostPath(here, hostHere)) hostPath = hostHere + "/" + hostPath;
        }
    }
    std::string remote = host::RemoteHostOfPath(hostPath);
    return remote.empty() ? GetThisComputerName() : remote;
}

void EnumerateNetworkComputers(std::vector<std::string>& list, const std::string& ownName,
                               int scope, int /*type*/) {
    // The current network context lists nothing here; the connected disk resources are the
    // network mounts.
    if (scope != 2) return;
    bool unreadable = false;
    for (const std::string& name : host::MountedNetworkHosts(&unreadable)) {
        if (name == ownName) continue;
        if (std::find(list.begin(), list.end(), name) != list.end()) continue;
        list.push_back(name);
    }
    // The list ends at "no more items"; any other failure of the enumeration is put on the list.
    if (unreadable) list.push_back("Error - no more items");
}

void GetComputerList(std::vector<std::string>& list, const std::string& ownName,
                     const std::string& listFile) {
    if (host::FileExists(listFile)) {
        std::vector<std::string> lines;
        ReadLinesFromFile(listFile, lines);
        for (const std::string& line : lines) {
            std::string name = host::NormaliseComputerName(line);
            if (name.empty() || name == ownName) continue;
            if (std::find(list.begin(), list.end(), name) != list.end()) continue;
            list.push_back(name);
        }
        return;
    }
    EnumerateNetworkComputers(list, ownName, 1, 0);
    EnumerateNetworkComputers(list, ownName, 2, 1);
    std::vector<std::string> lines = list;
    lines.push_back(ownName);
    // The first list, written beside and renamed: a link under its name is replaced, never followed.
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    host::FileRoad fileRoad(door_road::kComputerList,
                            host::FilesStartingWith({{host::DirectoryPart(listFile), host::FileNamePart(listFile)}}));
    if (!host::WriteFileBeside(listFile, text))
        GetResponse(Format("Error in writing file %s", listFile.c_str()), MB_OK);
}

uint16_t GetLanPort(const std::string& identity) {
    uint32_t crc = ZipCrc32(0, identity.data(), identity.size());
    // The test is made on the port itself: a CRC of 1024 or more can still have low 16 bits
    // below 1024.
    uint32_t port = crc & 0xFFFF;
    if (port < kLowestPort) port += kLowestPort;
    return static_cast<uint16_t>(port);
}

// ---------------------------------------------------------------------------------------------
// CLanServer

CLanServer::CLanServer() = default;

CLanServer::~CLanServer() {
    Stop();
}

bool CLanServer::InitListening(ui::Window** mainWindow, uint16_t port, uint8_t userCode, CLanMessageList* messages,
                               CDialogWaitBox* waitBox) {
    m_nPort = port;
    m_bLeaving = false;
    m_nUserCode = userCode;
    m_ppMainWindow = mainWindow;
    m_pMessages = messages;
    m_sListenAddress = host::ListenAddress();
    m_bStopped = false;
    m_bStopping = false;
    m_bListenFailed = false;
    m_sListenError.clear();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CLanServer::InitListening port %u\n", m_nPort);
    if (waitBox != nullptr) waitBox->SetStepText("Initialize local area network listening function");
    // Who may connect is known before anybody can.
    LoadListedComputers();
    m_ListenThread = std::thread(&CLanServer::ServerThread, this);
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        m_aComputers.clear();
    }
    // The computers are told of this copy only once it listens, so that their answering
    // connections find it.
    for (;;) {
        if (m_bListening.load()) break;
        if (m_bListenFailed.load()) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CLanServer::InitListening port %u could not be listened on\n",
                                      m_nPort);
            return false;
        }
        if (waitBox != nullptr) {
            if (waitBox->PumpMessages() != 0) return false;
        } else {
            ui::Application::PumpMessages();
        }
        // Woken as soon as the listening thread listens or fails.
        std::unique_lock<std::mutex> lock(m_connectionMutex);
        m_listenSettled.wait_for(lock, std::chrono::milliseconds(kListenPollMs),
                                 [this] { return m_bListening.load() || m_bListenFailed.load(); });
    }
    TestComputersOnLine(waitBox);
    m_PresenceThread = std::thread(&CLanServer::PresenceThread, this);
    return true;
}

void CLanServer::ServerThread() {
    int s = host::CreateTcpSocket();
    if (s == host::kInvalidSocket || !host::BindAndListen(s, m_sListenAddress, m_nPort, kListenBacklog)) {
        m_sListenError = host::LastSocketErrorText();
        if (DiagnosticLevel > 0)
            TraceMsg(Format("**sockfcn_ServerThread cannot listen on port %u: %s\n", m_nPort,
                            m_sListenError.c_str()));
        host::CloseSocket(s);
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        m_bListenFailed = true;
        m_listenSettled.notify_all();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        if (m_bStopping.load()) {
            host::CloseSocket(s);
            return;
        }
        m_nListenSocket = s;
        m_bListening = true;
        m_listenSettled.notify_all();
    }
    while (!m_bStopping.load()) {
        uint32_t peer = 0;
        int accepted = host::AcceptConnection(s, &peer);
        if (accepted == host::kInvalidSocket) {
            // Out of descriptors, for one: wait for connections to end rather than spin.
            if (m_bStopping.load()) break;
            host::Clock::Sleep(kListenPollMs);
            continue;
        }
        TakeConnection(accepted, peer);
    }
}

void CLanServer::TakeConnection(int accepted, uint32_t peerAddress) {
    if (DropsPeer(peerAddress)) {
        host::CloseSocket(accepted);
        return;
    }
    if (!IsListedAddress(peerAddress)) {
        if (DiagnosticLevel > 0)
            TraceMsg(Format("**sockfcn_ServerThread refused %s: not a computer of the list, at %s\n",
                            host::AddressText(peerAddress).c_str(), GetTimerText().c_str()));
        host::CloseSocket(accepted);
        return;
    }
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    const auto fromPeerOpen = [&](const std::unique_ptr<Connection>& c) {
        return c->nPeerAddress == peerAddress && !c->bClosing;
    };
    size_t fromPeer = static_cast<size_t>(std::count_if(m_aConnections.begin(), m_aConnections.end(), fromPeerOpen));
    // A computer that went away without closing its connections (power or network lost) comes
    // back on a new one: at its cap its oldest connection gives way. Its receiver ends and
    // removes it.
    if (!m_bStopping.load() && fromPeer >= kMaxConnectionsPerComputer) {
        const auto oldest = std::find_if(m_aConnections.begin(), m_aConnections.end(), fromPeerOpen);
        if (DiagnosticLevel > 0)
            TraceMsg(Format("**sockfcn_ServerThread %s at its cap of %u connections: its oldest closed, at %s\n",
                            host::AddressText(peerAddress).c_str(), static_cast<unsigned>(fromPeer),
                            GetTimerText().c_str()));
        (*oldest)->bClosing = true;
        host::ShutdownSocket((*oldest)->nSocket);
        --fromPeer;
    }
    if (m_bStopping.load() || fromPeer >= kMaxConnectionsPerComputer || m_aConnections.size() >= kMaxConnections) {
        if (DiagnosticLevel > 0 && !m_bStopping.load())
            TraceMsg(Format("**sockfcn_ServerThread refused %s: %u connections from it, %u in all, at %s\n",
                            host::AddressText(peerAddress).c_str(), static_cast<unsigned>(fromPeer),
                            static_cast<unsigned>(m_aConnections.size()), GetTimerText().c_str()));
        host::CloseSocket(accepted);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->nSocket = accepted;
    // A computer that vanished without closing leaves its connection silent.
    host::SetReceiveTimeout(accepted, s_IdleLimitMs.load());
    connection->nPeerAddress = peerAddress;
    Connection* raw = connection.get();
    m_aConnections.push_back(std::move(connection));
    try {
        std::thread(&CLanServer::ReceiverThread, this, raw).detach();
    } catch (const std::system_error& e) {
        // No thread to be had: this connection is refused, the desk goes on.
        if (DiagnosticLevel > 0)
            TraceMsg(Format("**sockfcn_ServerThread no receiver for %s (%s), connection closed\n",
                            host::AddressText(peerAddress).c_str(), e.what()));
        m_aConnections.pop_back();
        host::CloseSocket(accepted);
        return;
    }
    if (DiagnosticLevel > 0)
        TraceMsg(Format("**sockfcn_ServerThread new client thread %u at %s\n",
                        static_cast<unsigned>(m_aConnections.size()), GetTimerText().c_str()));
}

std::function<void(const std::vector<std::string>&)> CLanServer::s_ReceiveHook;
std::atomic<uint32_t> CLanServer::s_IdleLimitMs{60000};
std::atomic<bool> CLanServer::s_DropPackets{false};

namespace {
std::mutex g_droppedMutex;
std::vector<uint32_t> g_droppedPeers;  // addresses, g_droppedMutex
std::atomic<bool> g_anyDroppedPeer{false};
}  // namespace

void CLanServer::SetDroppedPeers(const std::vector<std::string>& computers) {
    std::vector<uint32_t> addresses;
    for (const std::string& c : computers) {
        uint32_t address = 0;
        if (host::ResolveIPv4(c, address)) addresses.push_back(address);
    }
    std::lock_guard<std::mutex> lock(g_droppedMutex);
    g_droppedPeers = addresses;
    g_anyDroppedPeer = !addresses.empty();
}

bool CLanServer::DropsPeer(uint32_t address) {
    if (s_DropPackets.load()) return true;
    if (!g_anyDroppedPeer.load()) return false;
    std::lock_guard<std::mutex> lock(g_droppedMutex);
    return std::find(g_droppedPeers.begin(), g_droppedPeers.end(), address) != g_droppedPeers.end();
}

bool CLanServer::DropsPeer(const std::string& computer) {
    if (s_DropPackets.load()) return true;
    if (!g_anyDroppedPeer.load()) return false;
    uint32_t address = 0;
    return host::ResolveIPv4(computer, address) && DropsPeer(address);
}

void CLanServer::ReceiverThread(Connection* connection) {
    CListeningThreadMemoryBuffer& buffer = connection->buffer;
    bool idle = false;
    uint64_t lastHeard = host::Clock::TickCount();
    for (;;) {
        long n = host::ReceiveBytes(connection->nSocket, buffer.m_cBuffer,
                                    CListeningThreadMemoryBuffer::kReceiveSize);
        buffer.m_nReceived = n;
        if (DropsPeer(connection->nPeerAddress) && !m_bStopping.load()) {
            // Nothing arrives, not even the close: only the silence counts.
            if (host::Clock::TickCount() - lastHeard >= s_IdleLimitMs.load()) {
                idle = true;
                break;
            }
            if (n <= 0) host::Clock::Sleep(50);
            continue;
        }
        if (n > 0) lastHeard = host::Clock::TickCount();
        if (n <= 0) {
            idle = n < 0 && host::LastSocketCallTimedOut();
            break;
        }
        buffer.m_cBuffer[n] = 0;
        if (DiagnosticLevel > 0) {
            std::string shown(buffer.m_cBuffer, static_cast<size_t>(n));
            std::replace(shown.begin(), shown.end(), '\n', '|');
            TraceMsg(Format("**sockfcn_ReceiverThread(%i) %s at %s\n", static_cast<int>(n),
                            shown.c_str(), GetTimerText().c_str()));
        }
        std::vector<std::string> lines = buffer.TakeReceived(buffer.m_cBuffer, static_cast<size_t>(n));
        // A line speaks only for the computer whose connection it came on.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const std::string& line) {
                                       const std::string sender = line.substr(0, line.find(':'));
                                       if (IsListedAt(sender, connection->nPeerAddress)) return false;
                                       if (DiagnosticLevel > 0)
                                           TraceMsg(Format("**sockfcn_ReceiverThread line of %s from %s dropped: %s\n",
                                                           sender.c_str(),
                                                           host::AddressText(connection->nPeerAddress).c_str(),
                                                           line.c_str()));
                                       return true;
                                   }),
                    lines.end());
        if (lines.empty()) continue;
        if (s_ReceiveHook) s_ReceiveHook(lines);
        for (const std::string& line : lines)
            if (line.find("LOG_") != std::string::npos) LogOnOrOff(line);
        // A desk of another file (a copy of this one) asks and tells nothing here: its lock
        // requests and notices are about its own file.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const std::string& line) {
                                       return line.find("LOG_") == std::string::npos &&
                                              ServesOtherFile(line.substr(0, line.find(':')));
                                   }),
                    lines.end());
        if (lines.empty()) continue;
        if (m_pMessages != nullptr) m_pMessages->Append(lines);
        PostToMainWindow();
    }
    if (idle && !m_bStopping.load()) TimeOutIdleConnection(connection);
    else if (!m_bStopping.load()) CheckConnections();
    // The descriptor goes back at once; Stop waits for this removal, so nothing of the server is
    // touched after it.
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    host::CloseSocket(connection->nSocket);
    m_aConnections.remove_if([&](const std::unique_ptr<Connection>& c) { return c.get() == connection; });
    m_connectionEnded.notify_all();
}

void CLanServer::TimeOutIdleConnection(const Connection* connection) {
    {
        // A computer that logged on again speaks on its newer connection.
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        for (const auto& c : m_aConnections)
            if (c.get() != connection && !c->bClosing && c->nPeerAddress == connection->nPeerAddress) return;
    }
    std::vector<std::string> lost;
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        for (stNetworkName& e : m_aComputers) {
            if (e.nStatus != 1 || !IsListedAt(e.sName, connection->nPeerAddress)) continue;
            CloseEntry(e);
            lost.push_back(Format("%s:%i:%s", e.sName.c_str(), static_cast<int>(e.nUserCode), "LOG_OFF"));
            if (DiagnosticLevel > 0)
                TraceMsg(Format("**CLanServer::TimeOutIdleConnection %s silent for %u ms, off line at %s\n",
                                e.sName.c_str(), s_IdleLimitMs.load(), GetTimerText().c_str()));
        }
        RecountOnLine();
    }
    if (lost.empty()) return;
    if (m_pMessages != nullptr) m_pMessages->Append(lost);
    PostToMainWindow();
}

void CLanServer::PresenceThread() {
    std::unique_lock<std::mutex> lock(m_connectionMutex);
    for (;;) {
        const uint32_t pauseMs = std::max<uint32_t>(s_IdleLimitMs.load() / 4, 1);
        if (m_presenceWake.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return m_bStopping.load(); }))
            return;
        lock.unlock();
        CloseSilencedSockets(false);
        SendToAll(Format("%s:%i:%s", m_sOwnName.c_str(), static_cast<int>(m_nUserCode.load()), "LOG_ON_ACKNOWLEDGE"));
        CallOffLineComputers();
        lock.lock();
    }
}

void CLanServer::CallOffLineComputers() {
    std::vector<std::string> away;
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        for (const stNetworkName& e : m_aComputers)
            if (e.nStatus != 1) away.push_back(e.sName);
    }
    // A computer that is stopped or asleep may leave a connect waiting: the calls never hold up
    // this copy's presence past the next one.
    const uint32_t timeoutMs = std::min(kConnectTimeoutMs, std::max<uint32_t>(s_IdleLimitMs.load() / 4, 1));
    for (const std::string& name : away) {
        if (m_bStopping.load()) return;
        // A log-on on a connection of its own: a copy that is there connects back and answers,
        // which brings it on line here (LogOnOrOff); one that is stopped or gone says nothing and
        // stays off line. The connection is not kept.
        stNetworkName call;
        call.sName = name;
        if (ConnectToHost(call, timeoutMs) != 1) continue;
        std::string wire;
        {
            std::lock_guard<std::recursive_mutex> lock(m_listMutex);
            if (!m_bLeaving.load()) wire = LogLines("LOG_ON") + kLineEnd;
        }
        if (!wire.empty()) host::SendBytes(call.nSocket, wire.data(), wire.size());
        host::CloseSocket(call.nSocket);
    }
}

void CLanServer::CheckConnections() {
    std::vector<std::string> lost;
    // The end of the connection from a computer and of the one to it arrive together, but not
    // necessarily in that order: look a few times.
    for (int look = 0; look < 3 && lost.empty() && !m_bStopping.load(); ++look) {
        if (look > 0) host::Clock::Sleep(50);
        std::vector<std::string> closed;
        {
            std::lock_guard<std::recursive_mutex> lock(m_listMutex);
            for (const stNetworkName& e : m_aComputers)
                if (e.nStatus == 1 && host::IsPeerClosed(e.nSocket)) closed.push_back(e.sName);
        }
        for (const std::string& name : closed) {
            // A computer that closed its end may have done so while this copy was away (stopped,
            // asleep, off the network): where it still listens it is there, and stays on line on
            // a new connection with a log-on of this copy, which it answers by connecting back.
            stNetworkName fresh;
            fresh.sName = name;
            if (!m_bStopping.load()) ConnectToHost(fresh);
            std::lock_guard<std::recursive_mutex> lock(m_listMutex);
            for (stNetworkName& e : m_aComputers) {
                if (e.sName != name || e.nStatus != 1 || !host::IsPeerClosed(e.nSocket)) continue;
                if (fresh.nStatus == 1 && !m_bLeaving.load()) {
                    host::CloseSocket(e.nSocket);
                    e.nSocket = fresh.nSocket;
                    fresh.nSocket = host::kInvalidSocket;
                    DoSend(e, LogLines("LOG_ON"), -1);
                    if (DiagnosticLevel > 0)
                        TraceMsg(Format("**CLanServer::CheckConnections %s there again at %s\n", name.c_str(),
                                        GetTimerText().c_str()));
                } else {
                    CloseEntry(e);
                    lost.push_back(Format("%s:%i:%s", e.sName.c_str(), static_cast<int>(e.nUserCode), "LOG_OFF"));
                    if (DiagnosticLevel > 0)
                        TraceMsg(Format("**CLanServer::CheckConnections %s closed its connection at %s\n",
                                        e.sName.c_str(), GetTimerText().c_str()));
                }
            }
            if (fresh.nSocket != host::kInvalidSocket) host::CloseSocket(fresh.nSocket);
            RecountOnLine();
        }
    }
    if (lost.empty()) return;
    if (m_pMessages != nullptr) m_pMessages->Append(lost);
    PostToMainWindow();
}

void CLanServer::PostToMainWindow() {
    if (m_ppMainWindow != nullptr && *m_ppMainWindow != nullptr)
        ui::PostMessage(*m_ppMainWindow, WM_MAINFRAME_MSG, MAINFRAME_MSG_LAN, 0);
}

void CLanServer::RecountOnLine() {
    m_nComputersOnLine = 0;
    for (const stNetworkName& e : m_aComputers)
        if (e.nStatus == 1) ++m_nComputersOnLine;
}

void CLanServer::CloseSilencedSockets(bool always) {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    for (auto it = m_aSilencedSockets.begin(); it != m_aSilencedSockets.end();) {
        if (!always && DropsPeer(it->second)) {
            ++it;
            continue;
        }
        host::CloseSocket(it->first);
        it = m_aSilencedSockets.erase(it);
    }
}

void CLanServer::CloseEntry(stNetworkName& entry) {
    // With its packets dropped the close would not reach the other end either: the socket is
    // closed once they pass again.
    if (entry.nSocket != host::kInvalidSocket && DropsPeer(entry.sName) && !m_bStopping.load() && !m_bStopped)
        m_aSilencedSockets.emplace_back(entry.nSocket, entry.sName);
    else if (entry.nSocket != host::kInvalidSocket)
        host::CloseSocket(entry.nSocket);
    entry.nSocket = host::kInvalidSocket;
    entry.nStatus = 0;
}

uint32_t CLanServer::ConnectToHost(stNetworkName& entry, uint32_t timeoutMs) {
    entry.nStatus = 0;
    entry.nSocket = host::kInvalidSocket;
    if (DropsPeer(entry.sName) || m_bLeaving.load()) return 0;
    uint32_t address = 0;
    int s = host::CreateTcpSocket();
    if (s == host::kInvalidSocket) return 0;
    // The connection leaves from the address this copy listens on, which is the one the other
    // copies know it by.
    if (!host::ResolveIPv4(entry.sName, address) || !host::BindLocalAddress(s, m_sListenAddress) ||
        !host::ConnectSocket(s, address, m_nPort, timeoutMs) || !host::SetSendTimeout(s, kSendTimeoutMs)) {
        if (DiagnosticLevel > 0)
            TraceMsg(Format("**CLanServer::ConnectToHost %s not connected at %s\n", entry.sName.c_str(),
                            GetTimerText().c_str()));
        host::CloseSocket(s);
        return 0;
    }
    entry.nSocket = s;
    entry.nStatus = 1;
    return 1;
}

int CLanServer::DoSend(stNetworkName& entry, const std::string& text, int index) {
    if (entry.nStatus == 1 && DropsPeer(entry.sName)) return 1;
    std::string wire = text + kLineEnd;
    // A peer that has gone away is found before the send, which would otherwise still succeed.
    const bool live = entry.nStatus == 1 && !host::IsPeerClosed(entry.nSocket);
    const long sent = live ? host::SendBytes(entry.nSocket, wire.data(), wire.size()) : -1;
    const bool stalled = live && host::LastSocketCallTimedOut();
    if (DiagnosticLevel > 0)
        TraceMsg(Format("**CLanServer::DoSend(%i) %s:%s at %s\n", static_cast<int>(sent),
                        entry.sName.c_str(), text.c_str(), GetTimerText().c_str()));
    if (sent == static_cast<long>(wire.size())) return 1;
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    // A send that gave up part way has broken the connection's framing, and a computer that
    // stopped reading would hold up every later send: it counts as off line, with or without an
    // index.
    const bool listed = stalled ? std::any_of(m_aComputers.begin(), m_aComputers.end(),
                                              [&](const stNetworkName& e) { return &e == &entry; })
                                : index >= 0 && static_cast<size_t>(index) < m_aComputers.size() &&
                                      &m_aComputers[index] == &entry;
    if (listed) {
        CloseEntry(entry);
        RecountOnLine();
    }
    return 0;
}

int CLanServer::SendToComputer(const std::string& computer, const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    for (size_t i = 0; i < m_aComputers.size(); ++i) {
        stNetworkName& e = m_aComputers[i];
        if (e.sName != computer || e.nStatus != 1) continue;
        // The computer closed its end while this copy was away (stopped, asleep): where it still
        // listens the message goes on a new connection, after a log-on that brings this copy on
        // line there again, instead of counting it off line.
        if (host::IsPeerClosed(e.nSocket) && !m_bStopping.load() && !m_bLeaving.load()) {
            stNetworkName fresh;
            fresh.sName = e.sName;
            if (ConnectToHost(fresh) == 1) {
                host::CloseSocket(e.nSocket);
                e.nSocket = fresh.nSocket;
                DoSend(e, LogLines("LOG_ON"), -1);
                if (DiagnosticLevel > 0)
                    TraceMsg(Format("**CLanServer::SendToComputer %s there again at %s\n", e.sName.c_str(),
                                    GetTimerText().c_str()));
            }
        }
        return DoSend(e, text, static_cast<int>(i));
    }
    return 0;
}

void CLanServer::SendToAll(const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    for (stNetworkName& e : m_aComputers)
        if (e.nStatus == 1) DoSend(e, text, -1);
}

void CLanServer::SendToAll(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) text += kLineEnd + lines[i];
    SendToAll(text);
}

void CLanServer::LogOnOrOff(const std::string& text) {
    std::vector<std::string> fields = SplitFields(text, ':');
    if (fields.size() < 3) return;
    const std::string& sender = fields[0];
    uint8_t code = static_cast<uint8_t>(std::strtoul(fields[1].c_str(), nullptr, 10));
    const std::string& keyword = fields[2];
    // A copy that is logging off takes nobody on line.
    if (m_bLeaving.load()) return;
    if (keyword == "LOG_ON_FILE") {
        // The file's inode (where it is the server's), the sender's beacon, and the studio
        // identity's number, each where the sender has one.
        NamedFile named;
        named.sIdentity = fields.size() > 3 ? fields[3] : std::string();
        named.sStudio = fields.size() > 5 ? fields[5] : std::string();
        named.sBeacon = fields.size() > 4 ? fields[4] : std::string();
        // The engine takes the line in next, with the list as it is now.
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        JudgeNamedFile(sender, named);
        return;
    }
    bool otherFile;
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        otherFile = HasOtherFile(sender);
    }
    if (otherFile && keyword == "LOG_ON") {
        // A desk of another file is never taken on line here; its log-on is answered so that it
        // does not take this copy for on line either.
        RefuseOtherFile(sender);
        return;
    }
    // Its acknowledgement brings nothing on line and names no user here.
    if (otherFile && keyword == "LOG_ON_ACKNOWLEDGE") return;
    if (keyword == "LOG_ON") {
        // Connect outside the list's lock: a connect may take time.
        stNetworkName fresh;
        fresh.sName = sender;
        {
            std::lock_guard<std::recursive_mutex> lock(m_listMutex);
            bool known = std::any_of(m_aComputers.begin(), m_aComputers.end(),
                                     [&](const stNetworkName& e) { return e.sName == sender; });
            if (!known) return;
        }
        ConnectToHost(fresh);
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        bool used = false;
        for (stNetworkName& e : m_aComputers) {
            if (e.sName != sender) continue;
            CloseEntry(e);
            e.nUserCode = code;
            e.bAnswered = true;
            if (!used) {
                e.nStatus = fresh.nStatus;
                e.nSocket = fresh.nSocket;
                used = true;
                if (e.nStatus == 1) DoSend(e, LogLines("LOG_ON_ACKNOWLEDGE"), -1);
            }
        }
        if (!used) host::CloseSocket(fresh.nSocket);
        RecountOnLine();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    for (stNetworkName& e : m_aComputers) {
        if (e.sName != sender) continue;
        if (keyword == "LOG_OFF") {
            CloseEntry(e);
            e.nUserCode = code;
        } else if (keyword == "LOG_ON_ACKNOWLEDGE") {
            e.nUserCode = code;
            e.bAnswered = true;
            // Heard again after it was taken for off line (this copy called it, or it was away):
            // it is there, and on line again on a connection of this copy's.
            if (e.nStatus != 1) {
                stNetworkName fresh;
                fresh.sName = sender;
                if (ConnectToHost(fresh) == 1) {
                    e.nSocket = fresh.nSocket;
                    e.nStatus = 1;
                    if (DiagnosticLevel > 0)
                        TraceMsg(Format("**CLanServer::LogOnOrOff %s on line again at %s\n", sender.c_str(),
                                        GetTimerText().c_str()));
                }
            }
            if (DiagnosticLevel > 0)
                TraceMsg(Format("**CLanServer::LogOnOrOff Acknowledge user %i at %s\n", code,
                                GetTimerText().c_str()));
        } else if (keyword == "LOG_ON_SWITCH_USER") {
            e.nUserCode = code;
            if (DiagnosticLevel > 0)
                TraceMsg(Format("**CLanServer::LogOnOrOff switch user %i at %s\n", code,
                                GetTimerText().c_str()));
        }
    }
    RecountOnLine();
}

void CLanServer::JudgeNamedFile(const std::string& sender, NamedFile named) {
    // Its beacon is tested now, while the sender holds it: once it is gone (ended, killed) the
    // byte is free in every file. The test takes nothing: the other desks test the same byte at
    // the same moment.
    if (!named.sBeacon.empty() && m_BeaconFile.IsOpen()) {
        const uint64_t beacon = kBeaconOffset + std::strtoul(named.sBeacon.c_str(), nullptr, 10);
        if (m_BeaconFile.CanLock(beacon, 1)) {
            named.nVerdict = 1;
        } else if (m_BeaconFile.LastError() == host::FileError::LockViolation) {
            named.nVerdict = 0;
        }
    }
    auto at = std::find_if(m_aNamedFiles.begin(), m_aNamedFiles.end(),
                           [&](const std::pair<std::string, NamedFile>& n) { return n.first == sender; });
    if (at == m_aNamedFiles.end()) m_aNamedFiles.emplace_back(sender, named);
    else at->second = named;
    if (!HasOtherFile(sender)) return;
    if (DiagnosticLevel > 0)
        TraceMsg(Format("**CLanServer::LogOnOrOff %s has another file open (%s, studio %s, here %s, %s)\n",
                        sender.c_str(), named.sIdentity.c_str(), named.sStudio.c_str(), m_sFileIdentity.c_str(),
                        m_sStudioNumber.c_str()));
    // A computer of another file is not on line here, whatever brought it on line before (it had
    // this file open, and has a copy open now).
    for (stNetworkName& e : m_aComputers)
        if (e.sName == sender && e.nStatus == 1) CloseEntry(e);
    RecountOnLine();
}

void CLanServer::SetFileIdentity(const std::string& identity) {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    m_sFileIdentity = identity;
}

bool CLanServer::SetFileBeacon(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    // Held already in the file at the path; a file put in its place (compaction, a restore) gets
    // the beacon anew, for the desks that log on from now on.
    if (m_BeaconFile.IsOpen() && m_BeaconFile.Identity() == host::IdentityOf(path)) return true;
    host::File file;
    if (!file.Open(path, host::File::Access::ReadWrite, host::File::Disposition::OpenExisting)) return false;
    // A number no other copy holds in this file.
    std::random_device random;
    for (int tries = 0; tries < 16; ++tries) {
        const uint32_t beacon = static_cast<uint32_t>(random());
        if (beacon == 0 || !file.Lock(kBeaconOffset + beacon, 1)) continue;
        m_BeaconFile = std::move(file);
        m_nBeacon = beacon;
        return true;
    }
    return false;
}

std::string CLanServer::LogLines(const char* keyword) const {
    const int code = static_cast<int>(m_nUserCode.load());
    const std::string line = Format("%s:%i:%s", m_sOwnName.c_str(), code, keyword);
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    if (m_sFileIdentity.empty() && !m_BeaconFile.IsOpen()) return line;
    std::string file = Format("%s:%i:LOG_ON_FILE:%s", m_sOwnName.c_str(), code, m_sFileIdentity.c_str());
    // Fields that earlier versions do not read come last: the studio's number only behind a
    // beacon, which those versions read as the fifth.
    if (m_BeaconFile.IsOpen()) {
        file += Format(":%u", m_nBeacon);
        if (!m_sStudioNumber.empty()) file += ":" + m_sStudioNumber;
    }
    return file + kLineEnd + line;
}

void CLanServer::SetStudioNumber(const std::string& number) {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    m_sStudioNumber = number;
}

bool CLanServer::ServesOtherFile(const std::string& computer) const {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    return HasOtherFile(computer);
}

bool CLanServer::AllOnLineAnswered() const {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    return std::all_of(m_aComputers.begin(), m_aComputers.end(),
                       [](const stNetworkName& e) { return e.nStatus != 1 || e.bAnswered; });
}

bool CLanServer::HasOtherFile(const std::string& computer) const {
    for (const auto& [name, named] : m_aNamedFiles) {
        if (name != computer) continue;
        // Its beacon held in this copy's file, or not: the same file by whatever name or mount,
        // or another (a copy of it, whose studio identity is the same).
        if (named.nVerdict >= 0) return named.nVerdict == 1;
        // Untold: another inode (where both sides name one) is another file, and another studio
        // identity another studio; a copy of the file has the same identity, and only its inode,
        // where known, tells it.
        const bool otherInode =
            !m_sFileIdentity.empty() && !named.sIdentity.empty() && named.sIdentity != m_sFileIdentity;
        const bool otherStudio = !m_sStudioNumber.empty() && !named.sStudio.empty() && named.sStudio != m_sStudioNumber;
        return otherInode || otherStudio;
    }
    return false;
}

void CLanServer::RefuseOtherFile(const std::string& computer) {
    stNetworkName call;
    call.sName = computer;
    if (m_bStopping.load() || ConnectToHost(call) != 1) return;
    const std::string wire = LogLines("LOG_OFF") + kLineEnd;
    host::SendBytes(call.nSocket, wire.data(), wire.size());
    host::CloseSocket(call.nSocket);
}

void CLanServer::TestComputersOnLine(CDialogWaitBox* waitBox) {
    if (!m_bListLoaded) LoadListedComputers();
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    m_nComputersOnLine = 0;
    for (const ListedComputer& listed : m_aListed) {
        const std::string& name = listed.sName;
        if (waitBox != nullptr) waitBox->SetStepText(Format("Test for computer %s on-line", name.c_str()));
        stNetworkName entry;
        entry.sName = name;
        ConnectToHost(entry);
        m_aComputers.push_back(entry);
        stNetworkName& added = m_aComputers.back();
        if (added.nStatus == 1) DoSend(added, LogLines("LOG_ON"), static_cast<int>(m_aComputers.size() - 1));
    }
    RecountOnLine();
}

void CLanServer::ReloadComputers() {
    LoadListedComputers();
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    // The desks on line stay as they are, connections and all: nothing goes off line and comes
    // back at any desk. A computer no longer listed and not on line goes; a newly listed one is
    // tested and logged on to, as at the start.
    std::vector<stNetworkName> kept;
    for (stNetworkName& e : m_aComputers) {
        const bool listed = std::any_of(m_aListed.begin(), m_aListed.end(),
                                        [&](const ListedComputer& c) { return c.sName == e.sName; });
        if (listed || e.nStatus == 1) kept.push_back(e);
        else CloseEntry(e);
    }
    m_aComputers = std::move(kept);
    for (const ListedComputer& listed : m_aListed) {
        if (std::any_of(m_aComputers.begin(), m_aComputers.end(),
                        [&](const stNetworkName& e) { return e.sName == listed.sName; }))
            continue;
        stNetworkName entry;
        entry.sName = listed.sName;
        ConnectToHost(entry);
        m_aComputers.push_back(entry);
        stNetworkName& added = m_aComputers.back();
        if (added.nStatus == 1) DoSend(added, LogLines("LOG_ON"), static_cast<int>(m_aComputers.size() - 1));
    }
    RecountOnLine();
}

void CLanServer::Stop() {
    if (m_bStopped) return;
    m_bStopped = true;
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        // From here on this copy logs on nowhere: a log-on without its beacon, which the lines
        // below no longer name, would be judged by the inode and the studio alone, which a copy
        // of the file shares.
        m_bLeaving = true;
        m_BeaconFile.Close();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        std::string logOff = Format("%s:%i:%s", m_sOwnName.c_str(), static_cast<int>(m_nUserCode.load()), "LOG_OFF");
        for (stNetworkName& e : m_aComputers) {
            if (e.nStatus == 1) DoSend(e, logOff, -1);
            CloseEntry(e);
        }
        m_nComputersOnLine = 0;
    }
    CloseSilencedSockets(true);
    int listening;
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        m_bStopping = true;
        listening = m_nListenSocket.exchange(host::kInvalidSocket);
    }
    m_presenceWake.notify_all();
    if (m_PresenceThread.joinable()) m_PresenceThread.join();
    host::ShutdownSocket(listening);
    if (m_ListenThread.joinable()) m_ListenThread.join();
    host::CloseSocket(listening);
    {
        std::unique_lock<std::mutex> lock(m_connectionMutex);
        for (auto& c : m_aConnections) host::ShutdownSocket(c->nSocket);
        m_connectionEnded.wait(lock, [this] { return m_aConnections.empty(); });
    }
    m_bListening = false;
}

void CLanServer::LoadListedComputers() {
    m_sOwnName = GetThisComputerName();
    std::vector<std::string> names;
    ::GetComputerList(names, m_sOwnName, m_sComputerListFile);
    m_aListed.clear();
    for (const std::string& name : names) {
        ListedComputer listed;
        listed.sName = name;
        if (!host::ResolveIPv4(name, listed.nAddress)) listed.nAddress = 0;
        m_aListed.push_back(listed);
    }
    m_bListLoaded = true;
}

bool CLanServer::IsListedAt(const std::string& name, uint32_t address) const {
    return address != 0 && std::any_of(m_aListed.begin(), m_aListed.end(), [&](const ListedComputer& c) {
               return c.nAddress == address && c.sName == name;
           });
}

bool CLanServer::IsListedAddress(uint32_t address) const {
    return address != 0 && std::any_of(m_aListed.begin(), m_aListed.end(),
                                       [&](const ListedComputer& c) { return c.nAddress == address; });
}

std::vector<stNetworkName> CLanServer::GetComputerList() const {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    return m_aComputers;
}

uint32_t CLanServer::GetComputersOnLine() const {
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    return m_nComputersOnLine;
}
