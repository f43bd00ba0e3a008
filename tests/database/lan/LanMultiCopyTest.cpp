// Several running copies as separate processes on 127.0.0.1-3, one database, the first copy
// on the server computer (127.0.0.1) and so the lock manager.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/LanServer.h"
#include "tests/support/DriverProcess.h"

namespace {

const char* const kAddresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
constexpr uint32_t kNone = 0xFFFFFFFF;


// ---- Raw clients: the test process speaking on the wire at a loopback address of its own ----

sockaddr_in At(const char* address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// A TCP socket bound to `from`, connecting to `to`; non-blocking when `wait` is false (the
// connect then goes on in the background). -1 on failure.
int RawConnect(const char* from, const char* to, uint16_t port, bool wait = true) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (s < 0) return -1;
    sockaddr_in local = At(from, 0);
    sockaddr_in remote = At(to, port);
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)) {
        close(s);
        return -1;
    }
    return s;
}

int RawListen(const char* address, uint16_t port, int backlog) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a = At(address, port);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, backlog) != 0) {
        close(s);
        return -1;
    }
    return s;
}

bool SendLines(int s, const std::vector<std::string>& lines) {
    std::string wire;
    for (const std::string& line : lines) wire += line + "~\n";
    return send(s, wire.data(), wire.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(wire.size());
}

// Whether the peer has closed the connection (or refused it).
bool ClosedByPeer(int s, int timeoutMs) {
    pollfd p{s, POLLRDHUP, 0};
    return poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Accepts the connection a copy opens to the listening socket and reads from it until `line`
// arrives; false when it does not within the time.
bool AcceptAndReadLine(int listening, const std::string& line, int timeoutMs) {
    pollfd p{listening, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    int s = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) return false;
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (seen.find(line) == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd q{s, POLLIN, 0};
        if (poll(&q, 1, 100) <= 0) continue;
        char buffer[512];
        ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    close(s);
    return seen.find(line) != std::string::npos;
}

// Room for the test's own connections (its copies keep the limit they started with).
void RaiseOpenFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

class LanMultiCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dq_lan_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const std::string file =
            ChooseLanName("S", ".DBS", {std::begin(kAddresses), std::end(kAddresses)}, GetLanPort);
        ASSERT_FALSE(file.empty()) << "no free port";
        database_ = folder_ + "/" + file + ".DBS";
        for (const char* a : kAddresses) {
            std::string work = folder_ + "/" + a;
            std::filesystem::create_directory(work);
            std::ofstream usr(work + "/Dorvalquintex.usr");
            for (const char* b : kAddresses) usr << b << "\r\n";
        }
        DriverProcess creator(kAddresses[0], kAddresses[0], folder_);
        ASSERT_TRUE(creator.Started());
        ASSERT_EQ(creator.Command("create " + database_ + " 5"), std::vector<std::string>{"5"});
    }
    void TearDown() override {
        copies_.clear();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Starts copies 1..n in order, each logged on as user code = its number.
    void StartCopies(int n) {
        // The processes start together; the copies open the database one after the other.
        const size_t first = copies_.size();
        for (int i = 0; i < n; ++i)
            copies_.push_back(std::make_unique<DriverProcess>(kAddresses[i], kAddresses[0],
                                                              folder_ + "/" + kAddresses[i]));
        for (int i = 0; i < n; ++i) {
            DriverProcess& copy = *copies_[first + static_cast<size_t>(i)];
            ASSERT_TRUE(copy.Started());
            std::vector<std::string> opened = copy.Command(
                "open " + database_ + " " + std::to_string(i + 1));
            ASSERT_EQ(opened.size(), 3u) << opened[0];
            ASSERT_EQ(opened[1], "1") << "LAN start-up of copy " << i + 1;
        }
    }
    DriverProcess& Copy(int number) { return *copies_[number - 1]; }
    uint16_t Port() const { return GetLanPort("127.0.0.1." + database_.substr(folder_.size() + 1)); }

    bool Eventually(int number, const std::string& query, const std::string& expected, int timeoutMs = 30000) {
        return Copy(number).Eventually(query, expected, timeoutMs);
    }
    // Asks the manager (copy 1) until its grants and queue are `expected`; false when they are not
    // within the bound for a hang.
    bool ManagerShows(const std::vector<std::string>& expected) {
        for (int tries = 0; tries < 1500; ++tries) {
            if (Copy(1).Command("granted") == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool AllSeeUsers(int n, int users) {
        for (int i = 1; i <= n; ++i)
            if (!Eventually(i, "users", std::to_string(users))) return false;
        return true;
    }

    std::string folder_;
    std::string database_;
    std::vector<std::unique_ptr<DriverProcess>> copies_;
};

TEST_F(LanMultiCopyTest, LogOnCountUsersAndExchangeNotices) {
    StartCopies(3);
    ASSERT_TRUE(AllSeeUsers(3, 3));
    EXPECT_EQ(Copy(1).Command("manager"), (std::vector<std::string>{"127.0.0.1", "1"}));
    EXPECT_EQ(Copy(3).Command("manager"), (std::vector<std::string>{"127.0.0.1", "1"}));

    // A save of copy 2 that touched no other header: one notice for the item.
    ASSERT_EQ(Copy(2).Command("notify 6 3 2048").size(), 0u);
    EXPECT_TRUE(Eventually(1, "flags", "1"));
    EXPECT_TRUE(Eventually(3, "flags", "1"));
    EXPECT_EQ(Copy(1).Command("flags"), (std::vector<std::string>{"1", "2:6:3"}));
    EXPECT_EQ(Copy(2).Command("flags"), std::vector<std::string>{"0"});

    // A save that wrote three headers, its own among them: one notice per header, in the order
    // written, and none for the item; they travel together and arrive as lines of their own.
    ASSERT_EQ(Copy(2).Command("notify 6 4 4096 8192 4096 12288").size(), 0u);
    EXPECT_TRUE(Eventually(3, "flags", "4"));
    EXPECT_EQ(Copy(3).Command("flags"),
              (std::vector<std::string>{"4", "2:6:3", "2:254:8192", "2:254:4096", "2:254:12288"}));

    // A copy that closes logs off: the others count two users.
    EXPECT_EQ(Copy(3).Command("close").size(), 0u);
    EXPECT_TRUE(Eventually(1, "users", "2"));
    EXPECT_TRUE(Eventually(2, "users", "2"));
}

// Two copies on one address: the second cannot listen on the database's port, and says so
// instead of failing without a word.
TEST_F(LanMultiCopyTest, SecondCopyOnTheSameAddressSaysWhyItHasNoLink) {
    StartCopies(1);
    DriverProcess second(kAddresses[0], kAddresses[0], folder_ + "/" + kAddresses[1]);
    ASSERT_TRUE(second.Started());
    std::vector<std::string> opened = second.Command("open " + database_ + " 2");
    ASSERT_EQ(opened.size(), 3u) << opened[0];
    EXPECT_EQ(opened[1], "0");
    const uint16_t port = GetLanPort("127.0.0.1." + database_.substr(folder_.size() + 1));
    EXPECT_TRUE(second.WaitForLine("BOX The local area network could not be started: port " + std::to_string(port) +
                                       " at 127.0.0.1 cannot be listened on (",
                                   30000))
        << second.Transcript();
    EXPECT_EQ(Copy(1).Command("users"), std::vector<std::string>{"1"});
}

// A user already on at one desk who logs on at another is refused, told at which desk.
TEST_F(LanMultiCopyTest, DuplicateUserIsToldTheDeskWhereTheUserIsOn) {
    StartCopies(2);
    ASSERT_TRUE(AllSeeUsers(2, 2));
    DriverProcess third(kAddresses[2], kAddresses[0], folder_ + "/" + kAddresses[2]);
    ASSERT_TRUE(third.Started());
    std::vector<std::string> opened = third.Command("open " + database_ + " 2");
    ASSERT_EQ(opened.size(), 3u) << opened[0];
    EXPECT_EQ(opened[1], "0");
    EXPECT_TRUE(third.WaitForLine("BOX Duplicate user. Abort.|User code 2 is already logged on at 127.0.0.2.", 30000))
        << third.Transcript();
}

TEST_F(LanMultiCopyTest, LockedRecordIsRefusedUntilReleased) {
    StartCopies(3);
    ASSERT_TRUE(AllSeeUsers(3, 3));
    std::vector<std::string> first = Copy(2).Command("lockrecord 6 3");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_NE(first[0], std::to_string(kNone));
    const std::string loc = first[0];

    EXPECT_EQ(Copy(3).Command("lockrecord 6 3"), std::vector<std::string>{std::to_string(kNone)});
    // The refusal names the user holding the record, that user's desk and the record.
    EXPECT_TRUE(Copy(3).SawLine("BOX Access denied. Record " + loc +
                                " in Person table locked by another user.|It is held by User code 2 at 127.0.0.2."))
        << Copy(3).Transcript();
    // Another record is free meanwhile.
    EXPECT_NE(Copy(3).Command("lockrecord 6 4"), std::vector<std::string>{std::to_string(kNone)});

    EXPECT_EQ(Copy(2).Command("unlockrecord " + loc), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(3).Command("lockrecord 6 3"), std::vector<std::string>{loc});
}

TEST_F(LanMultiCopyTest, DatabaseLockPassesFromCopyToCopy) {
    StartCopies(3);
    ASSERT_TRUE(AllSeeUsers(3, 3));
    ASSERT_EQ(Copy(1).Command("lockdb"), std::vector<std::string>{"1"});
    Copy(2).Send("lockdb");
    Copy(3).Send("lockdb");
    ASSERT_TRUE(Copy(2).WaitForLine("EVENT waitbox 1", 30000));
    ASSERT_TRUE(Copy(3).WaitForLine("EVENT waitbox 1", 30000));
    EXPECT_FALSE(Copy(2).HasAnswerWithin("lockdb", 300));
    EXPECT_FALSE(Copy(3).HasAnswerWithin("lockdb", 10));

    ASSERT_EQ(Copy(1).Command("unlockdb"), std::vector<std::string>{"1"});
    // Exactly one of the two waiting copies gets it; the other keeps waiting.
    int first = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (first == 0 && std::chrono::steady_clock::now() < until) {
        if (Copy(2).HasAnswerWithin("lockdb", 25)) first = 2;
        else if (Copy(3).HasAnswerWithin("lockdb", 25)) first = 3;
    }
    ASSERT_NE(first, 0) << "nobody got the database lock";
    const int second = first == 2 ? 3 : 2;
    EXPECT_EQ(Copy(first).Answer("lockdb"), std::vector<std::string>{"1"});
    EXPECT_FALSE(Copy(second).HasAnswerWithin("lockdb", 500));

    ASSERT_EQ(Copy(first).Command("unlockdb"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(second).Answer("lockdb"), std::vector<std::string>{"1"});
    ASSERT_EQ(Copy(second).Command("unlockdb"), std::vector<std::string>{"1"});
    EXPECT_TRUE(Eventually(1, "granted", "0"));
}

// A copy waiting for another's database lock asks the manager at once, so that the release
// itself hands it the lock: the manager queues the request while the holder works.
TEST_F(LanMultiCopyTest, WaiterForTheDatabaseLockIsQueuedUntilTheHolderLetsGo) {
    StartCopies(3);
    ASSERT_TRUE(AllSeeUsers(3, 3));
    ASSERT_EQ(Copy(2).Command("lockdb"), std::vector<std::string>{"1"});
    Copy(3).Send("lockdb");
    const std::vector<std::string> held = {"1", "127.0.0.2:255:4294967295", "queued", "1",
                                           "127.0.0.3:255:4294967295"};
    EXPECT_TRUE(ManagerShows(held)) << "the waiting copy's request is not queued at the manager";
    EXPECT_FALSE(Copy(3).HasAnswerWithin("lockdb", 200));

    ASSERT_EQ(Copy(2).Command("unlockdb"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(3).Answer("lockdb"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(1).Command("granted"),
              (std::vector<std::string>{"1", "127.0.0.3:255:4294967295", "queued", "0"}));
    ASSERT_EQ(Copy(3).Command("unlockdb"), std::vector<std::string>{"1"});
    EXPECT_TRUE(Eventually(1, "granted", "0"));
}

// A holder whose machine vanished (stopped here: it neither reads nor closes) is off line at the
// manager within the idle limit, and the request queued behind it is granted; while it was there,
// idle but alive, it kept its grant.
TEST_F(LanMultiCopyTest, VanishedHolderIsOffLineWithinTheIdleLimitAndTheNextIsGranted) {
    const int idleMs = 1500;
    setenv("DQ_DRIVER_LAN_IDLE_MS", std::to_string(idleMs).c_str(), 1);
    StartCopies(3);
    unsetenv("DQ_DRIVER_LAN_IDLE_MS");
    ASSERT_TRUE(AllSeeUsers(3, 3));
    ASSERT_EQ(Copy(2).Command("lockdb"), std::vector<std::string>{"1"});
    Copy(3).Send("lockdb");
    const std::vector<std::string> held = {"1", "127.0.0.2:255:4294967295", "queued", "1",
                                           "127.0.0.3:255:4294967295"};
    ASSERT_TRUE(ManagerShows(held)) << "the waiting copy's request is not queued at the manager";
    // Idle but there: twice the limit passes and the holder keeps its grant.
    EXPECT_FALSE(Copy(3).HasAnswerWithin("lockdb", 2 * idleMs));
    EXPECT_EQ(Copy(1).Command("granted"), held);

    ASSERT_TRUE(Copy(2).Pause());
    EXPECT_TRUE(ManagerShows({"1", "127.0.0.3:255:4294967295", "queued", "0"})) << Copy(1).Transcript();
    EXPECT_TRUE(Eventually(1, "users", "2"));
    // Gone for good, its lock in the file goes with it and the next desk takes it.
    Copy(2).Kill(SIGKILL);
    Copy(2).Resume();
    Copy(2).WaitForExit();
    EXPECT_EQ(Copy(3).Answer("lockdb", 60000), std::vector<std::string>{"1"}) << Copy(3).Transcript();
}

TEST_F(LanMultiCopyTest, AbortedWaitLeavesNoGrantBehind) {
    StartCopies(3);
    ASSERT_TRUE(AllSeeUsers(3, 3));
    // The manager stops answering for a moment: copy 2's request waits for its grant.
    ASSERT_TRUE(Copy(1).Pause());
    Copy(2).Send("lockdb");
    ASSERT_TRUE(Copy(2).WaitForLine("EVENT waitbox 1", 30000)) << Copy(2).Transcript();
    EXPECT_EQ(Copy(2).Command("abort"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(2).Answer("lockdb"), std::vector<std::string>{"0"});
    Copy(1).Resume();

    // The late grant gives copy 2 nothing, and the manager keeps nothing for it.
    EXPECT_TRUE(Eventually(1, "granted", "0"));
    EXPECT_EQ(Copy(3).Command("lockdb"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(2).Command("waiting"), std::vector<std::string>{"0"});
    ASSERT_EQ(Copy(3).Command("unlockdb"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(2).Command("lockdb"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(2).Command("unlockdb"), std::vector<std::string>{"1"});
}

TEST_F(LanMultiCopyTest, KilledManagerMakesTheOthersAskAndNothingHangs) {
    StartCopies(3);
    ASSERT_TRUE(AllSeeUsers(3, 3));
    Copy(1).Kill(SIGKILL);
    const int status = Copy(1).WaitForExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the manager did not end";
    // Traffic to the manager finds it gone whether or not the closed connection was seen.
    std::vector<std::string> locked = Copy(2).Command("lockdb");
    EXPECT_EQ(locked, std::vector<std::string>{"1"});
    EXPECT_TRUE(Copy(2).WaitForLine("BOX Server 127.0.0.1 off-line. Close database?|", 30000));
    EXPECT_TRUE(Copy(3).WaitForLine("BOX Server 127.0.0.1 off-line. Close database?|", 30000));
    EXPECT_TRUE(Copy(2).SawLine("BEEP 1000 1000")) << "the question comes with its warning tone";
    EXPECT_EQ(Copy(2).Command("manager"), (std::vector<std::string>{"127.0.0.1", "0"}));
    EXPECT_EQ(Copy(2).Command("unlockdb"), std::vector<std::string>{"1"});
    EXPECT_TRUE(Eventually(3, "users", "2"));
    // Locks go on without permission, and still exclude each other through the file.
    EXPECT_EQ(Copy(3).Command("lockdb"), std::vector<std::string>{"1"});
    EXPECT_EQ(Copy(3).Command("unlockdb"), std::vector<std::string>{"1"});
}


// A stranger's lines change nothing: a computer off the list is not heard at all, and a listed
// computer is heard only in its own name. The forged log-offs would otherwise drop the desk's
// lock permission at the manager and make the desk ask to close its database.
TEST_F(LanMultiCopyTest, OnlyListedComputersAreHeardAndOnlyInTheirOwnName) {
    StartCopies(2);
    ASSERT_TRUE(AllSeeUsers(2, 2));
    const std::vector<std::string> locked = Copy(2).Command("lockrecord 6 3");
    ASSERT_EQ(locked.size(), 1u);
    ASSERT_NE(locked[0], std::to_string(kNone));
    ASSERT_TRUE(Eventually(1, "granted", "1"));
    const uint16_t port = Port();

    // 127.0.0.9 is on nobody's list: its connections are closed without a line read.
    struct Forgery {
        const char* to;
        std::vector<std::string> lines;
    };
    const Forgery strangers[] = {
        {"127.0.0.1", {"127.0.0.2:2:LOG_OFF", "127.0.0.2:u:2:6:3:50"}},
        {"127.0.0.2", {"127.0.0.1:1:LOG_OFF"}},
    };
    for (const Forgery& f : strangers) {
        int s = RawConnect("127.0.0.9", f.to, port);
        ASSERT_GE(s, 0) << f.to;
        SendLines(s, f.lines);
        EXPECT_TRUE(ClosedByPeer(s, 30000)) << "a stranger's connection to " << f.to << " stays open";
        close(s);
    }

    // 127.0.0.3 is listed (no copy runs there): its lines in another's name are dropped, its own
    // log-on is taken, and the answer to it shows that everything before it was read.
    const int listening = RawListen("127.0.0.3", port, 4);
    ASSERT_GE(listening, 0);
    const Forgery listed[] = {
        {"127.0.0.1", {"127.0.0.2:2:LOG_OFF", "127.0.0.2:u:2:6:3:51", "127.0.0.3:3:LOG_ON"}},
        {"127.0.0.2", {"127.0.0.1:1:LOG_OFF", "127.0.0.3:3:LOG_ON"}},
    };
    std::vector<int> open;
    for (const Forgery& f : listed) {
        int s = RawConnect("127.0.0.3", f.to, port);
        ASSERT_GE(s, 0) << f.to;
        open.push_back(s);
        ASSERT_TRUE(SendLines(s, f.lines));
        const std::string answer = std::string(std::string(f.to) == "127.0.0.1" ? "127.0.0.1:1" : "127.0.0.2:2") +
                                   ":LOG_ON_ACKNOWLEDGE";
        EXPECT_TRUE(AcceptAndReadLine(listening, answer, 30000)) << f.to;
    }
    EXPECT_TRUE(Eventually(1, "users", "3"));
    EXPECT_TRUE(Eventually(2, "users", "3"));

    // The desk keeps its permission and its stamp; the manager's own try is still refused.
    EXPECT_EQ(Copy(1).Command("granted")[0], "1");
    EXPECT_EQ(Copy(1).Command("lockrecord 6 3"), std::vector<std::string>{std::to_string(kNone)});
    EXPECT_EQ(Copy(2).Command("manager"), (std::vector<std::string>{"127.0.0.1", "1"}));
    for (int copy : {1, 2}) {
        const auto& lines = Copy(copy).Lines();
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("off-line. Close database?") != std::string::npos; }))
            << Copy(copy).Transcript();
        EXPECT_FALSE(Copy(copy).SawLine("EVENT frame 2"));
    }
    for (int s : open) close(s);
    close(listening);
}

// A listed computer that lost its power or network as often as its cap allows left that many
// silent connections behind: its next one is still heard, and its oldest gives way.
TEST_F(LanMultiCopyTest, ComputerAtItsCapIsHeardOnItsNextConnection) {
    StartCopies(1);
    const uint16_t port = Port();
    const int listening = RawListen("127.0.0.3", port, 4);
    ASSERT_GE(listening, 0);
    std::vector<int> silent;
    for (size_t i = 0; i < CLanServer::kMaxConnectionsPerComputer; ++i) {
        const int s = RawConnect("127.0.0.3", "127.0.0.1", port);
        ASSERT_GE(s, 0) << i;
        silent.push_back(s);
    }
    const int fresh = RawConnect("127.0.0.3", "127.0.0.1", port);
    ASSERT_GE(fresh, 0);
    ASSERT_TRUE(SendLines(fresh, {"127.0.0.3:3:LOG_ON"}));
    EXPECT_TRUE(AcceptAndReadLine(listening, "127.0.0.1:1:LOG_ON_ACKNOWLEDGE", 30000));
    EXPECT_TRUE(ClosedByPeer(silent[0], 30000)) << "the oldest connection stays open";
    for (size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(ClosedByPeer(silent[i], 0)) << i;
    EXPECT_FALSE(ClosedByPeer(fresh, 0));
    for (int s : silent) close(s);
    close(fresh);
    close(listening);
}

// A flood of connections from a listed computer and from a stranger: the desks keep at most
// their cap from the one, none from the other, and go on saving and opening files.
TEST_F(LanMultiCopyTest, FloodOfConnectionsLeavesTheDesksWorking) {
    StartCopies(2);
    ASSERT_TRUE(AllSeeUsers(2, 2));
    RaiseOpenFileLimit();
    const uint16_t port = Port();
    constexpr int kFlood = 1500;
    constexpr int kBatch = 10;
    struct Flood {
        const char* from;
        const char* to;
        size_t kept;  // at most
    };
    const Flood floods[] = {
        {"127.0.0.3", "127.0.0.2", CLanServer::kMaxConnectionsPerComputer},
        {"127.0.0.9", "127.0.0.1", 0},
    };
    std::vector<int> all;
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.from);
        // In batches of the listening queue's size, so that no attempt waits on a full queue.
        std::vector<pollfd> polls;
        size_t open = 0;
        for (int i = 0; i < kFlood && open <= f.kept; i += kBatch) {
            for (int j = 0; j < kBatch; ++j) {
                int s = RawConnect(f.from, f.to, port, false);
                ASSERT_GE(s, 0) << "connection " << i + j << ": " << std::strerror(errno);
                all.push_back(s);
                polls.push_back({s, POLLRDHUP, 0});
            }
            // Wait until the desk has closed all but the ones it keeps.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            do {
                poll(polls.data(), polls.size(), 20);
                open = static_cast<size_t>(std::count_if(polls.begin(), polls.end(), [](const pollfd& p) {
                    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
                }));
            } while (open > f.kept && std::chrono::steady_clock::now() < until);
        }
        EXPECT_LE(open, f.kept);
        EXPECT_EQ(polls.size(), static_cast<size_t>(kFlood));
    }

    // Both desks work: a record stamp written and released, a file opened, both still on line.
    const std::vector<std::string> locked = Copy(2).Command("lockrecord 6 3");
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_NE(locked[0], std::to_string(kNone));
    EXPECT_EQ(Copy(1).Command("lockrecord 6 3"), std::vector<std::string>{std::to_string(kNone)});
    EXPECT_EQ(Copy(2).Command("unlockrecord " + locked[0]), std::vector<std::string>{"1"});
    EXPECT_NE(Copy(1).Command("lockrecord 6 4"), std::vector<std::string>{std::to_string(kNone)});
    for (int copy : {1, 2}) {
        EXPECT_EQ(Copy(copy).Command("trace 1").size(), 0u);
        EXPECT_TRUE(std::filesystem::exists(folder_ + "/" + kAddresses[copy - 1] + "/DIAGNOSE.TXT")) << copy;
        EXPECT_FALSE(Copy(copy).SawLine("BOX Cannot open diagnostic file"));
    }
    for (int s : all) close(s);
    EXPECT_TRUE(AllSeeUsers(2, 2));
}

// A listed computer that is switched off (its address takes the connection attempt and never
// answers) holds up a start by the connect timeout, not by the system's two minutes.
TEST_F(LanMultiCopyTest, SilentComputerDelaysTheStartByTheTimeoutOnly) {
    const uint16_t port = Port();
    // A listening socket that never accepts, its queue filled: further attempts go unanswered.
    const int silent = RawListen("127.0.0.3", port, 0);
    ASSERT_GE(silent, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) fillers.push_back(RawConnect("127.0.0.9", "127.0.0.3", port, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int probe = RawConnect("127.0.0.9", "127.0.0.3", port, false);
    pollfd p{probe, POLLOUT, 0};
    if (poll(&p, 1, 1000) != 0) {
        for (int s : fillers) close(s);
        close(probe);
        close(silent);
        GTEST_SKIP() << "this system answers a full queue at once";
    }

    const auto start = std::chrono::steady_clock::now();
    StartCopies(1);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The bound leaves room for a loaded machine; the system's own wait is over two minutes.
    EXPECT_LT(took.count(), static_cast<long>(CLanServer::kConnectTimeoutMs) + 20000);
    EXPECT_EQ(Copy(1).Command("users"), std::vector<std::string>{"1"});
    for (int s : fillers) close(s);
    close(probe);
    close(silent);
}

}  // namespace
