/*
 * Starts a driver copy of the program and talks to it through two pipes, and also prepares the
 * folders, users file and port-free database name that a multi-copy run needs. Output from the
 * child arrives in chunks: ReadLine splits them into lines, keeping an unfinished tail in partial_
 * and every whole line in lines_. Answer, HasAnswerWithin, WaitForLine and SawLine search that
 * shared history, not the pipe. consumed_ marks how far Answer has scanned, so each answer is
 * handed out once while WaitForLine and SawLine still see it. Each wait has a deadline on the
 * steady clock, and Stop or WaitForExit reap the child and close both pipes.
 */
#include "tests/support/DriverProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "database/UserRegData.h"

namespace {

// Monotonic milliseconds, so deadlines do not move when the wall clock is changed.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Splits at runs of whitespace, so an empty or blank line gives no words and no word is ever
// empty.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

}  // namespace

bool IsLanPortFree(uint16_t port, const std::vector<std::string>& addresses) {
    // Kept as the lower bound when the proc file cannot be read; only the first of its two numbers
    // (the low end of the range) is read.
    int lowestEphemeral = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> lowestEphemeral;
    // Ports below 1024 need privileges, and ports from the ephemeral low end up may be taken by
    // outgoing connections at any moment: with a range starting at 32768, port 40000 is refused at
    // once.
    if (port < 1024 || port >= lowestEphemeral) return false;
    for (const std::string& address : addresses) {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        int yes = 1;
        // SO_REUSEADDR lets a port still in TIME_WAIT from an earlier run bind, so it counts as
        // free.
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        // Free only when the address parses and both bind and listen succeed; the probe socket is
        // closed at once, so the answer holds only for this moment.
        bool free = inet_pton(AF_INET, address.c_str(), &sa.sin_addr) == 1 &&
                    bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(s, 1) == 0;
        close(s);
        if (!free) return false;
    }
    return true;
}

bool PrepareCopies(const std::string& folder, const std::string& name, const std::vector<std::string>& addresses,
                   const std::vector<std::string>& passwords) {
    for (const std::string& a : addresses) {
        const std::string work = folder + "/" + a;
        std::filesystem::create_directory(work);
        std::ofstream usr(work + "/Dorvalquintex.usr");
        for (const std::string& b : addresses) usr << b << "\r\n";
    }
    // The users file as the program writes it, entry after entry.
    std::ofstream rgs(name + ".rgs", std::ios::binary | std::ios::app);
    for (size_t i = 0; i < passwords.size(); ++i) {
        stUserRegData e;
        // Entry i gets the id "desk<i+1>", password i and user code i+1, each packed into one
        // fixed record of USER_REG_SIZE bytes.
        e.SetUserID("desk" + std::to_string(i + 1));
        e.SetPassword(passwords[i]);
        e.nUserCode = static_cast<uint8_t>(i + 1);
        e.nAccessLevel = 9;
        uint8_t raw[USER_REG_SIZE];
        e.Pack(raw);
        rgs.write(reinterpret_cast<const char*>(raw), USER_REG_SIZE);
    }
    rgs.close();
    // Only the users file is checked: the state after close is false when the open or any write
    // failed.
    return static_cast<bool>(rgs);
}

std::string LanIdentity(const std::string& server, const std::string& fileName) {
    std::string identity = server + "." + fileName;
    for (char& c : identity) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return identity;
}

std::string ChooseLanName(const std::string& prefix, const std::string& extension,
                          const std::vector<std::string>& addresses, uint16_t (*portOf)(const std::string&)) {
    std::random_device rd;
    for (int tries = 0; tries < 1000; ++tries) {
        // Example: prefix "b", pid 4242 and a draw of 731 give "b4242_731". The port comes from
        // the identity with the first address as server; after 1000 names without a free port, the
        // result is empty.
        std::string name = prefix + std::to_string(getpid()) + "_" + std::to_string(rd() % 100000);
        if (IsLanPortFree(portOf(LanIdentity(addresses.at(0), name + extension)), addresses)) return name;
    }
    return std::string();
}

std::string DriverPath() {
    return std::string(DQ_BINARY_DIR) + "/tests/driver/dq_driver";
}

DriverProcess::DriverProcess(const std::string& address, const std::string& server,
                             const std::string& folder) {
    int toChild[2], fromChild[2];
    // Close-on-exec on all four ends, so only stdin and stdout reach the driver: dup2 clears that
    // flag on descriptors 0 and 1. If a pipe fails, pid_ stays -1 and Started() is false.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) return;
    std::string program = DriverPath();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // _exit after fork skips the parent's exit handlers and stdio buffers; 126 (chdir failed)
        // and 127 (exec failed) show in the status that WaitForExit gives.
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("DORVALQUINTEX_COMPUTERNAME", address.c_str(), 1);
        setenv("DORVALQUINTEX_ADDRESS", address.c_str(), 1);
        setenv("DORVALQUINTEX_SERVER", server.c_str(), 1);
        // The offscreen platform lets the driver run without a display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop the child's ends: while it holds the write end of fromChild, reading
    // would never see end of file after the child exits.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
}

DriverProcess::~DriverProcess() {
    Stop();
}

// Does nothing once the pipe is closed. SIGPIPE is ignored for the whole test process, so writing
// to a dead child fails quietly; the result is ignored.
void DriverProcess::Send(const std::string& command) {
    if (in_ < 0) return;
    std::string line = command + "\n";
    // A copy that died closes the pipe: no SIGPIPE for the test.
    signal(SIGPIPE, SIG_IGN);
    (void)!write(in_, line.data(), line.size());
}

bool DriverProcess::ReadLine(std::string& line, int timeoutMs) {
    int64_t until = NowMs() + timeoutMs;
    for (;;) {
        // A whole line already buffered is returned before the pipe is read again; each returned
        // line is also recorded in lines_.
        size_t lf = partial_.find('\n');
        if (lf != std::string::npos) {
            line = partial_.substr(0, lf);
            partial_.erase(0, lf + 1);
            lines_.push_back(line);
            return true;
        }
        int64_t left = until - NowMs();
        if (left <= 0 || out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        // On a poll time-out or error the loop goes back and checks the deadline.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(out_, buffer, sizeof buffer);
        // End of file or a read error closes out_ for good, so later reads fail at once; an
        // unfinished tail without a newline stays in partial_.
        if (n <= 0) {
            close(out_);
            out_ = -1;
            return false;
        }
        partial_.append(buffer, static_cast<size_t>(n));
    }
}

std::vector<std::string> DriverProcess::Answer(const std::string& word, int timeoutMs) {
    int64_t until = NowMs() + timeoutMs;
    for (;;) {
        // Every line scanned passes consumed_, matching or not, so Answer never looks at it again.
        // For word "count", "OK count 3" gives {"3"} and "ERR count x" gives {"ERR"}; the extra
        // increment is needed because return skips the loop's own.
        for (; consumed_ < lines_.size(); ++consumed_) {
            std::vector<std::string> w = Words(lines_[consumed_]);
            if (w.size() >= 2 && (w[0] == "OK" || w[0] == "ERR") && w[1] == word) {
                ++consumed_;
                if (w[0] == "ERR") return {"ERR"};
                return std::vector<std::string>(w.begin() + 2, w.end());
            }
        }
        std::string line;
        int64_t left = until - NowMs();
        // Reads one more line and scans again; "TIMEOUT" once the deadline passes or the pipe has
        // closed.
        if (left <= 0 || !ReadLine(line, static_cast<int>(left))) {
            if (NowMs() >= until || out_ < 0) return {"TIMEOUT"};
        }
    }
}

std::vector<std::string> DriverProcess::Command(const std::string& command, int timeoutMs) {
    Send(command);
    std::vector<std::string> w = Words(command);
    // The answer word is the command's first word: "balance 12" waits for "OK balance …". An empty
    // command waits for an empty word, which no line holds, so it ends in "TIMEOUT".
    return Answer(w.empty() ? "" : w[0], timeoutMs);
}

bool DriverProcess::Eventually(const std::string& query, const std::string& expected, int timeoutMs) {
    int64_t until = NowMs() + timeoutMs;
    while (NowMs() < until) {
        // Each query may wait up to Command's own 30 s, apart from timeoutMs; only the first
        // result word is compared, so "TIMEOUT" or "ERR" just leads to another try.
        std::vector<std::string> r = Command(query);
        if (!r.empty() && r[0] == expected) return true;
        usleep(50 * 1000);
    }
    return false;
}

bool DriverProcess::HasAnswerWithin(const std::string& word, int timeoutMs) {
    int64_t until = NowMs() + timeoutMs;
    for (;;) {
        // Scans from consumed_ without moving it, so the answer stays for Answer; only an "OK"
        // line counts.
        for (size_t i = consumed_; i < lines_.size(); ++i) {
            std::vector<std::string> w = Words(lines_[i]);
            if (w.size() >= 2 && w[0] == "OK" && w[1] == word) return true;
        }
        std::string line;
        int64_t left = until - NowMs();
        if (left <= 0) return false;
        // A read time-out loops back to the deadline check; a closed pipe with no match ends the
        // wait.
        if (!ReadLine(line, static_cast<int>(left)) && out_ < 0) return false;
    }
}

bool DriverProcess::SawLine(const std::string& prefix) const {
    // Searches every line read so far, consumed or not, and never reads the pipe.
    for (const std::string& l : lines_)
        if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

std::string DriverProcess::Transcript(size_t lines) const {
    std::string text;
    for (size_t i = lines_.size() > lines ? lines_.size() - lines : 0; i < lines_.size(); ++i)
        text += "\n  " + lines_[i];
    return text;
}

bool DriverProcess::WaitForLine(const std::string& prefix, int timeoutMs, size_t from) {
    // `from` skips older lines: passing Lines().size() taken before a send sees only lines that
    // come after it.
    auto saw = [&] {
        for (size_t at = from; at < lines_.size(); ++at)
            if (lines_[at].compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    };
    int64_t until = NowMs() + timeoutMs;
    for (;;) {
        if (saw()) return true;
        std::string line;
        int64_t left = until - NowMs();
        if (left <= 0) return false;
        // Once the pipe is closed, lines already buffered are checked one last time.
        if (!ReadLine(line, static_cast<int>(left)) && out_ < 0) return saw();
    }
}

void DriverProcess::Kill(int sig) {
    // pid_ is kept, so a later Stop or WaitForExit still reaps the child.
    if (pid_ > 0) kill(pid_, sig);
}

bool DriverProcess::Pause(int timeoutMs) {
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return false;
    int64_t until = NowMs() + timeoutMs;
    for (;;) {
        int status = 0;
        // WUNTRACED reports a stop; WNOHANG lets the loop check every 2 ms until the deadline. Any
        // other result, such as an exit or an error, gives false.
        pid_t done = waitpid(pid_, &status, WUNTRACED | WNOHANG);
        if (done == pid_ && WIFSTOPPED(status)) return true;
        if (done != 0 || NowMs() >= until) return false;
        usleep(2000);
    }
}

void DriverProcess::Resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

int DriverProcess::WaitForExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    int64_t until = NowMs() + timeoutMs;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (done < 0 || NowMs() >= until) return -1;
        // Its last lines, and the end of the pipe when it is gone.
        std::string line;
        // Keeps draining output while waiting, so a child blocked writing to a full pipe can
        // finish.
        if (out_ < 0 || !ReadLine(line, 20)) usleep(5000);
    }
    pid_ = -1;
    Close();
    return status;
}

void DriverProcess::Close() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    // Reset to -1, so a second Close does nothing.
    in_ = out_ = -1;
}

void DriverProcess::Stop() {
    // Without a child it only closes the pipes, which is also what it does after WaitForExit has
    // reaped one.
    if (pid_ <= 0) {
        Close();
        return;
    }
    Send("quit");
    int status = 0;
    int64_t until = NowMs() + 5000;
    // The child gets 5 s to obey "quit" while its output is drained; after that comes SIGKILL and
    // a blocking wait, so no child is left behind unreaped.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (NowMs() > until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::string line;
        if (!ReadLine(line, 50)) usleep(10000);
    }
    pid_ = -1;
    Close();
}
