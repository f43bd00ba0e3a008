#pragma once
// CLanServer: carries text messages between the running copies that share one database. Every
// copy listens on the port derived from the database's identity and keeps one outgoing
// connection to each other computer on line. A message on the wire is its text, "~" and a line
// feed. A listening thread accepts connections and starts one receiver thread per connection;
// receivers append the complete lines to the engine's incoming-message list and post the main
// window's message 0x404 (first parameter 1), so the main thread processes them.
//
// Only the computers of the list are heard: a connection is accepted only from an address of a
// listed computer, and a line is taken only when its sender (the text before its first ":") is
// a listed computer at that address. Connections are capped per computer (a new one from a
// computer at its cap closes that computer's oldest) and in total, and every connect, send and
// idle connection has a timeout, so neither a flood nor a computer that stops answering or
// vanishes can stop a desk.
//
// Threads: the computer list is guarded by one mutex (receivers change it on log messages while
// the main thread sends on it); the incoming-message list guards itself. A receiver closes its
// connection and removes it the moment it ends. Stop shuts every socket down and waits until
// every receiver has removed itself, and joins the listening thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "database/NetworkName.h"
#include "platform/host/File.h"

namespace ui {
class Window;
}
class CDialogWaitBox;

// The main frame's own window message and its first parameters.
constexpr uint32_t WM_MAINFRAME_MSG = 0x404;
constexpr uintptr_t MAINFRAME_MSG_LAN = 1;
constexpr uintptr_t MAINFRAME_MSG_CLOSE_DATABASE = 2;
constexpr uintptr_t MAINFRAME_MSG_AUTO_TEST = 3;

// The engine's incoming-message list: lines in arrival order, appended by the receiver threads
// and by messages a copy sends itself, taken from the front by the main thread.
class CLanMessageList {
public:
    void Append(const std::vector<std::string>& lines);
    void Append(const std::string& line);
    // Takes the first line; false when the list is empty.
    bool TakeFirst(std::string& line);
    size_t Size() const;
    void Clear();
    // Waits until the list holds a line or `ms` milliseconds have passed; true when it holds one.
    bool WaitForLines(uint32_t ms) const;
    // The same with the time in microseconds.
    bool WaitForLinesMicroseconds(uint32_t us) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::deque<std::string> m_lines;
};

// One accepted connection's receive state: the framing of the byte stream into lines.
class CListeningThreadMemoryBuffer {
public:
    // Bytes of one receive.
    static constexpr size_t kReceiveSize = 1024;
    // Longest unfinished line carried between receives; a longer one is dropped.
    static constexpr size_t kMaxCarry = 16 * 1024;

    // Takes the bytes of one receive and gives the complete lines they finish, in order, each
    // without its "~" characters. A line is complete at its line feed; the text after the last
    // line feed is carried to the next receive. Empty lines are dropped.
    std::vector<std::string> TakeReceived(const char* data, size_t length);
    const std::string& GetCarry() const { return m_sCarry; }
    // Lines dropped for being too long.
    uint32_t GetDroppedLines() const { return m_nDropped; }

    char m_cBuffer[kReceiveSize + 1] = {};
    long m_nReceived = 0;

private:
    std::string m_sCarry;
    bool m_bDiscarding = false;  // inside an over-long line, until its line feed
    uint32_t m_nDropped = 0;
};

class CLanServer {
public:
    // A connect to a computer that does not answer gives up after this; so does a send to one
    // that stopped reading, which then counts as off line.
    static constexpr uint32_t kConnectTimeoutMs = 3000;
    static constexpr uint32_t kSendTimeoutMs = 3000;
    // A connection from another computer that carries nothing for this long has lost its
    // computer (switched off, off the network, asleep, stopped): that computer counts as off
    // line, and the lock manager gives what it held to the next in its queue. Every copy says it
    // is there on each of its connections four times within it ("LOG_ON_ACKNOWLEDGE", which
    // changes nothing at the receiver), so an idle desk is never taken for gone. Tests shorten
    // it before the link starts.
    static std::atomic<uint32_t> s_IdleLimitMs;
    // Connections kept at once: from one computer (its own connection, and a new one while it
    // logs on again), and from all.
    static constexpr size_t kMaxConnectionsPerComputer = 4;
    static constexpr size_t kMaxConnections = 128;
    // Test hook, inert unless set (before the link starts): sees the lines of one receipt on the
    // receiving thread before they are handed on; a test holds one connection's lines back with it.
    static std::function<void(const std::vector<std::string>& lines)> s_ReceiveHook;
    // Test hook, inert unless set: the network drops every packet of this copy, as a pulled
    // cable does. Sends seem to succeed and arrive nowhere, connects do not answer, and nothing
    // received (lines or a close) is seen: a connection counts as silent from the last bytes
    // taken. Cleared, what the peers sent meanwhile stays lost and the copy meets them again.
    static std::atomic<bool> s_DropPackets;
    // Test hook, inert unless set: the same for the packets between this copy and the computers
    // named only (a cable cut between two switches), every other computer still heard.
    static void SetDroppedPeers(const std::vector<std::string>& computers);
    // Whether the packets to and from that computer (or address) are dropped now.
    static bool DropsPeer(const std::string& computer);
    static bool DropsPeer(uint32_t address);

    CLanServer();
    ~CLanServer();
    CLanServer(const CLanServer&) = delete;
    CLanServer& operator=(const CLanServer&) = delete;

    // The identity of the database file this copy has open (its inode, the same at every desk of
    // the share); set before InitListening. Every log-on says it first ("LOG_ON_FILE"), and a
    // computer that names another file (a copy of the studio's file opened elsewhere, whose name
    // gives the same port) is not taken on line, and is told so with a log-off. Empty: not told,
    // and every computer is taken as before.
    void SetFileIdentity(const std::string& identity);
    // The file itself tells its desks from those of a copy of it, on any mount: this copy holds
    // one byte of the file at `path` exclusively (its beacon, kBeaconOffset plus a number of its
    // own) while the link runs, and its log-ons name the number after the identity
    // ("LOG_ON_FILE:<identity>:<beacon>"). A computer whose beacon is not held in this copy's
    // file has another file open, whatever its identity says. False when the file cannot be
    // opened (not there yet): the identity alone is said.
    bool SetFileBeacon(const std::string& path);
    static constexpr uint64_t kBeaconOffset = 1ull << 37;
    // The number of the studio identity of the file (CStudioIdentity), named behind the beacon
    // ("LOG_ON_FILE:<identity>:<beacon>:<studio>"): where a beacon cannot be tested, a computer
    // naming another studio has another file. Empty: not named.
    void SetStudioNumber(const std::string& number);
    // Whether `computer` said it has another file open than this copy's.
    bool ServesOtherFile(const std::string& computer) const;
    // Every computer connected at the log-on has answered it (acknowledged, or refused as a desk
    // of another file): nothing more is coming for the log-on's wait.
    bool AllOnLineAnswered() const;
    // Starts listening on `port`, builds the computer list and logs on to each
    // computer. True once the listening socket is up; false when the user aborted or the port
    // could not be listened on.
    bool InitListening(ui::Window** mainWindow, uint16_t port, uint8_t userCode, CLanMessageList* messages,
                       CDialogWaitBox* waitBox);
    // Opens the entry's outgoing connection (status 1) or leaves it unconnected (status 0,
    // socket -1), giving up after `timeoutMs`. Returns the status.
    uint32_t ConnectToHost(stNetworkName& entry, uint32_t timeoutMs = kConnectTimeoutMs);
    // Sends text + "~\n" on the entry's socket: 1 sent, 0 not. A failed send to an entry of the
    // list (index >= 0) marks it unconnected and closes its socket; so does a send that timed out
    // (the computer stopped reading), whatever the index.
    int DoSend(stNetworkName& entry, const std::string& text, int index);
    int SendToComputer(const std::string& computer, const std::string& text);
    void SendToAll(const std::string& text);
    // The lines in order, each ended as DoSend ends one, in one send to each computer on line.
    void SendToAll(const std::vector<std::string>& lines);
    // Applies a received "%s:%i:%s" log message to the computer list.
    void LogOnOrOff(const std::string& text);
    void TestComputersOnLine(CDialogWaitBox* waitBox);
    // Reads the computer list again (made afresh from the network when its file is gone) while
    // the link runs: the computers on line keep their connections, new ones are logged on to.
    void ReloadComputers();
    // Logs off, ends every thread and closes every socket. Safe to call more than once.
    void Stop();

    // A copy of the computer list, taken in one step.
    std::vector<stNetworkName> GetComputerList() const;
    uint32_t GetComputersOnLine() const;
    const std::string& GetOwnName() const { return m_sOwnName; }
    uint16_t GetPort() const { return m_nPort; }
    uint8_t GetUserCode() const { return m_nUserCode; }
    void SetUserCode(uint8_t code) { m_nUserCode = code; }
    bool IsListening() const { return m_bListening.load(); }
    // After InitListening gave false: true when the port could not be listened on (not an
    // abort), with the system's reason.
    bool ListenFailed() const { return m_bListenFailed.load(); }
    const std::string& GetListenError() const { return m_sListenError; }
    // The address listened on; empty for every local address.
    const std::string& GetListenAddress() const { return m_sListenAddress; }

    // The computer list file (relative: in the current folder, which is the program's folder).
    std::string m_sComputerListFile = "Dorvalquintex.usr";

private:
    struct Connection {
        int nSocket = -1;
        uint32_t nPeerAddress = 0;
        bool bClosing = false;  // shut down to make room; its receiver is ending (m_connectionMutex)
        CListeningThreadMemoryBuffer buffer;
    };
    // A computer of the list file and its address (network byte order; 0 when it has none).
    struct ListedComputer {
        std::string sName;
        uint32_t nAddress = 0;
    };

    void ServerThread();
    // Keeps an accepted connection and starts its receiver, or refuses it (closed at once).
    void TakeConnection(int accepted, uint32_t peerAddress);
    void ReceiverThread(Connection* connection);
    // Sends this copy's presence on every connection four times within the idle limit, until Stop;
    // and calls the computers off line, so that desks that lost each other meet again.
    void PresenceThread();
    // A log-on sent to each computer of the list that is off line here, where it listens.
    void CallOffLineComputers();
    // The computer at `peerAddress` whose connection carried nothing within the idle limit is
    // off line (its entry closed, a log-off line to the engine), unless a newer connection of
    // its is open.
    void TimeOutIdleConnection(const Connection* connection);
    void PostToMainWindow();
    // A computer whose connection closed without its log-off (it ended or crashed) counts as
    // logged off: its entry is closed and a log-off line goes to the engine; one that still
    // listens is connected to again and stays on line.
    void CheckConnections();
    // Reads the list file and resolves each name, before anything is accepted.
    void LoadListedComputers();
    // Whether `name` is a listed computer at `address`.
    bool IsListedAt(const std::string& name, uint32_t address) const;
    bool IsListedAddress(uint32_t address) const;
    void RecountOnLine();  // caller holds m_listMutex
    // This copy's `keyword` log line, after the line that names its file when it has one (one
    // text for DoSend or a send of its own).
    std::string LogLines(const char* keyword) const;
    // What a computer's last file line named, and what its beacon said: 1 another file, 0 this
    // one, -1 untold.
    struct NamedFile {
        std::string sIdentity;
        std::string sBeacon;
        std::string sStudio;
        int nVerdict = -1;
    };
    // Keeps what the file line of `sender` named, its beacon tested now; a computer of another
    // file is taken off line (caller holds m_listMutex).
    void JudgeNamedFile(const std::string& sender, NamedFile named);
    // Whether `computer` named another file than this copy's (caller holds m_listMutex).
    bool HasOtherFile(const std::string& computer) const;
    // Tells a computer of another file, on a connection of its own, that this copy is not on
    // line for it: the file line and a log-off.
    void RefuseOtherFile(const std::string& computer);
    void CloseEntry(stNetworkName& entry);  // caller holds m_listMutex
    // Closes the sockets CloseEntry kept while packets were dropped, once they pass again (or
    // `always`, at Stop).
    void CloseSilencedSockets(bool always);

    uint16_t m_nPort = 0;
    std::atomic<uint8_t> m_nUserCode{255};
    std::string m_sOwnName;
    std::string m_sListenAddress;
    std::string m_sListenError;  // written before m_bListenFailed is set
    ui::Window** m_ppMainWindow = nullptr;
    CLanMessageList* m_pMessages = nullptr;

    std::thread m_ListenThread;
    std::thread m_PresenceThread;
    std::condition_variable m_presenceWake;  // with m_connectionMutex: Stop ends the presence
    std::atomic<int> m_nListenSocket{-1};
    std::atomic<bool> m_bListening{false};
    std::atomic<bool> m_bListenFailed{false};
    std::atomic<bool> m_bStopping{false};
    bool m_bStopped = false;
    // Set by Stop before the beacon goes (under m_listMutex): no log-on leaves this copy after.
    std::atomic<bool> m_bLeaving{false};

    std::mutex m_connectionMutex;
    std::condition_variable m_connectionEnded;
    // Told when the listening thread listens or cannot (m_bListening, m_bListenFailed).
    std::condition_variable m_listenSettled;
    std::list<std::unique_ptr<Connection>> m_aConnections;
    // Set before the listening thread starts, unchanged until Stop: read by every thread.
    std::vector<ListedComputer> m_aListed;
    bool m_bListLoaded = false;

    mutable std::recursive_mutex m_listMutex;
    std::vector<stNetworkName> m_aComputers;
    std::string m_sFileIdentity;  // m_listMutex
    // The file the beacon is held in, and the beacon (m_listMutex).
    mutable host::File m_BeaconFile;
    uint32_t m_nBeacon = 0;
    std::string m_sStudioNumber;  // m_listMutex
    // The file each computer named last (m_listMutex).
    std::vector<std::pair<std::string, NamedFile>> m_aNamedFiles;
    uint32_t m_nComputersOnLine = 0;
    // Sockets and their computers (m_listMutex); see CloseEntry.
    std::vector<std::pair<int, std::string>> m_aSilencedSockets;
};

// This computer's name (at most 15 characters, upper case), "unknown" when the system cannot
// tell.
std::string GetThisComputerName();
// The computer that holds the database folder: a network mount names its host, a local path
// names this computer; DORVALQUINTEX_SERVER overrides both. Empty for a path under 2 characters.
std::string GetServerComputerFromPath(const std::string& path);
// The remote computer of a drive letter's folder, empty when the drive is local or not mapped.
std::string GetDriveRemoteName(char driveLetter);
// The computers found on the network; scope 1 the current network context, 2 the connected
// disk resources (network mounts). Skips the own name and names already listed.
void EnumerateNetworkComputers(std::vector<std::string>& list, const std::string& ownName,
                               int scope, int type);
// The computers to contact: the list file's lines, else the network, written to the file.
void GetComputerList(std::vector<std::string>& list, const std::string& ownName,
                     const std::string& listFile = "Dorvalquintex.usr");
// The TCP port of a database identity ("%s.%s" of server computer and file name).
uint16_t GetLanPort(const std::string& identity);
