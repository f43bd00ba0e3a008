/*
 * Holds the program-wide lock as an exclusive, non-blocking flock on a file in a per-user folder.
 * Acquire makes and checks the folder, opens the file and locks it, keeping the descriptor in fd_.
 * Release, which the destructor also runs, unlocks and closes it. heldByAnother_ tells a lock held
 * elsewhere apart from a file that could not be made or locked.
 */
#include "platform/host/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::LockFolder() {
    // $XDG_RUNTIME_DIR is used only when it is absolute.
    if (const char* x = getenv("XDG_RUNTIME_DIR"); x != nullptr && x[0] == '/') return x;
    return "/tmp/dorvalquintex-" + std::to_string(static_cast<unsigned long>(getuid()));
}

bool SingleInstance::Acquire() {
    // A second Acquire while the lock is held succeeds at once.
    if (fd_ >= 0) return true;
    heldByAnother_ = false;
    std::string folder = LockFolder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // A folder under /tmp must be ours and private, or another user could hold our lock.
    struct stat st{};
    // lstat, so a link in the folder's place is refused.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    std::string path = folder + "/" + name_;
    // O_NOFOLLOW refuses a link at the file's name; O_CLOEXEC keeps programs started later from
    // holding the descriptor.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Only EWOULDBLOCK means another holder has the lock; any other error is a failure to lock
        // at all.
        heldByAnother_ = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void SingleInstance::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace host
