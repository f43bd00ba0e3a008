/*
 * Wraps POSIX IPv4 TCP calls for the messages between running copies. Descriptors are opened
 * close-on-exec, sends use MSG_NOSIGNAL, and TCP_NODELAY is set on each accepted or connected
 * socket. ConnectSocket, SendBytes and ReceiveBytes record in a thread-local flag whether they
 * gave up for a timeout, which LastSocketCallTimedOut reads; errno carries the cause for
 * LastSocketErrorText. The start-up flag is process-wide and only the test hook changes it.
 */
#include "platform/host/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/time.h>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

// Atomic, so it can be set and read from different threads.
std::atomic<bool> g_startupFails{false};
// Whether this thread's last send or connect gave up for its timeout.
thread_local bool t_timedOut = false;

bool ParseIPv4(const std::string& text, in_addr& out) {
    // inet_pton with AF_INET takes only dotted IPv4 text and returns 1 on success.
    return !text.empty() && inet_pton(AF_INET, text.c_str(), &out) == 1;
}

}  // namespace

bool SocketsStartup() {
    return !g_startupFails.load();
}

void SetSocketsStartupFailsForTesting(bool fails) {
    g_startupFails.store(fails);
}

Socket CreateTcpSocket() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return s < 0 ? kInvalidSocket : s;
}

bool BindAndListen(Socket s, const std::string& address, uint16_t port, int backlog) {
    if (s == kInvalidSocket) return false;
    int yes = 1;
    // Set before bind, since bind is what it has to act on.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (address.empty()) {
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (!ParseIPv4(address, sa.sin_addr)) {
        // errno is set so that LastSocketErrorText describes the bad address rather than an
        // earlier error.
        errno = EINVAL;
        return false;
    }
    if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return false;
    return listen(s, backlog) == 0;
}

Socket AcceptConnection(Socket listening, uint32_t* peerAddress) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int s = accept4(listening, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (s >= 0) {
            // A peer that is not IPv4 gives 0.
            if (peerAddress != nullptr) *peerAddress = peer.sin_family == AF_INET ? peer.sin_addr.s_addr : 0;
            int yes = 1;
            // Small messages go out at once instead of waiting to be merged with later ones.
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            return s;
        }
        // Only a signal retries; any other error, a shutdown included, ends the wait.
        if (errno == EINTR) continue;
        return kInvalidSocket;
    }
}

bool ResolveIPv4(const std::string& computer, uint32_t& addressNetworkOrder) {
    in_addr a{};
    if (ParseIPv4(computer, a)) {
        addressNetworkOrder = a.s_addr;
        return true;
    }
    // Text that is not a dotted address and is empty is refused before any lookup.
    if (computer.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(computer.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    // The first address found is taken; the list is freed after reading it.
    addressNetworkOrder = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool BindLocalAddress(Socket s, const std::string& address) {
    if (s == kInvalidSocket) return false;
    // With no bind, the system chooses the local address at connect.
    if (address.empty()) return true;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (!ParseIPv4(address, sa.sin_addr)) {
        errno = EINVAL;
        return false;
    }
    return bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool ConnectSocket(Socket s, uint32_t addressNetworkOrder, uint16_t port, uint32_t timeoutMs) {
    // Cleared first, so a timeout from an earlier call does not show through a later failure.
    t_timedOut = false;
    if (s == kInvalidSocket) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = addressNetworkOrder;
    const int flags = fcntl(s, F_GETFL);
    // Non-blocking, so connect returns at once and poll can bound the wait; the original flags
    // come back below.
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    int rc = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // A connect interrupted by a signal goes on in the background, so it is waited for like one in
    // progress.
    if (rc != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        // The deadline is on the steady clock, so changes to the wall clock do not stretch or cut
        // the wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{};
            p.fd = s;
            p.events = POLLOUT;
            // With no time left, poll is skipped and counts as a timeout: a timeoutMs of 0 fails
            // at once unless connect finished immediately.
            const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
            // A signal recomputes the time left and polls again.
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                t_timedOut = true;
                errno = ETIMEDOUT;
                return false;
            }
            if (ready < 0) return false;
            int error = 0;
            socklen_t length = sizeof error;
            // Once the socket is writable, SO_ERROR holds the result of the connect.
            if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
            if (error != 0) {
                errno = error;
                return false;
            }
            rc = 0;
            break;
        }
    }
    if (rc != 0) return false;
    // Blocking again, so later sends and receives wait under SO_SNDTIMEO and SO_RCVTIMEO.
    if (fcntl(s, F_SETFL, flags) != 0) return false;
    int yes = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return true;
}

bool SetSendTimeout(Socket s, uint32_t timeoutMs) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    // 1500 ms gives 1 second and 500000 microseconds; 0 means no timeout.
    tv.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    return s != kInvalidSocket && setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

long SendBytes(Socket s, const void* data, size_t length) {
    t_timedOut = false;
    if (s == kInvalidSocket) {
        errno = EBADF;
        return -1;
    }
    ssize_t n;
    do {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        n = send(s, data, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // A timeout with nothing sent fails with EAGAIN or EWOULDBLOCK; a timeout part way returns the
    // count so far, which is short of length.
    if ((n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) || (n >= 0 && static_cast<size_t>(n) < length))
        t_timedOut = true;
    return static_cast<long>(n);
}

bool LastSocketCallTimedOut() {
    return t_timedOut;
}

std::string AddressText(uint32_t addressNetworkOrder) {
    in_addr a{};
    a.s_addr = addressNetworkOrder;
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &a, text, sizeof text) != nullptr ? std::string(text) : std::string();
}

bool SetReceiveTimeout(Socket s, uint32_t timeoutMs) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    return s != kInvalidSocket && setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

long ReceiveBytes(Socket s, void* buffer, size_t length) {
    t_timedOut = false;
    ssize_t n;
    do {
        n = recv(s, buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    // A timeout gives -1 with the flag set; 0 still means the peer closed.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) t_timedOut = true;
    return static_cast<long>(n);
}

bool IsPeerClosed(Socket s) {
    if (s == kInvalidSocket) return true;
    pollfd p{};
    p.fd = s;
    p.events = POLLIN | POLLRDHUP;
    // Zero wait; nothing pending, or a failed poll, counts as still open.
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) return true;
    if (p.revents & POLLIN) {
        char c;
        // A peek that leaves waiting data unread; only an end of stream (0) or an error (-1)
        // counts as closed.
        return recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }
    return false;
}

void ShutdownSocket(Socket s) {
    // The descriptor stays open until CloseSocket.
    if (s != kInvalidSocket) shutdown(s, SHUT_RDWR);
}

void CloseSocket(Socket s) {
    if (s != kInvalidSocket) close(s);
}

std::string LastSocketErrorText() {
    // strerror reads errno, so this is called before any other call can change it.
    return std::strerror(errno);
}

}  // namespace host
