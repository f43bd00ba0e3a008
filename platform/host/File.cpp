#include "platform/host/File.h"

#include "platform/host/Drives.h"
#include "platform/host/FileActs.h"
#include "platform/host/Path.h"
#include "platform/host/Text.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {
namespace {

struct LastError {
    FileError error = FileError::None;
    int err = 0;
};
thread_local LastError tLastError;

struct Injection {
    FileError error;
    int count;  // < 0: until cleared
    FileOp op;
    int skip;   // operations of the kind that pass before the first failure
};

struct Injections {
    std::mutex mutex;
    std::vector<Injection> list;
};

Injections& TheInjections() {
    static Injections inj;
    return inj;
}

// An injected error for an operation of kind `op`, consuming one use.
bool TakeInjected(FileOp op, FileError& error) {
    Injections& inj = TheInjections();
    std::lock_guard<std::mutex> lock(inj.mutex);
    for (auto it = inj.list.begin(); it != inj.list.end(); ++it) {
        if (it->op != FileOp::Any && it->op != op) continue;
        if (it->skip > 0) {
            --it->skip;
            return false;
        }
        error = it->error;
        if (it->count > 0 && --it->count == 0) inj.list.erase(it);
        return true;
    }
    return false;
}

// errno value that stands for an error class in texts.
int ErrnoOf(FileError e) {
    switch (e) {
    case FileError::Exists: return EEXIST;
    case FileError::DiskFull: return ENOSPC;
    case FileError::NotFound: return ENOENT;
    case FileError::PathNotFound: return ENOENT;
    case FileError::AccessDenied: return EACCES;
    case FileError::DeviceNotReady: return ENOMEDIUM;
    case FileError::LockViolation: return EAGAIN;
    default: return EIO;
    }
}

std::string ErrorText(FileError e, int err) {
    switch (e) {
    case FileError::None: return "No errors";
    case FileError::PathNotFound:
        if (err == 0 || err == ENOENT) return "The path was not found";
        break;
    case FileError::DeviceNotReady:
        if (err == 0) return "The device is not ready";
        break;
    case FileError::LockViolation:
        if (err == 0 || err == EAGAIN || err == EACCES)
            return "Another process has locked a portion of the file";
        break;
    default:
        break;
    }
    if (err == 0) err = ErrnoOf(e);
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* text = c != static_cast<locale_t>(0) ? strerror_l(err, c) : strerror(err);
    return Utf8ToCp1252Lossy(text ? text : "Unknown error");
}

void Record(FileError e, int err) {
    tLastError.error = e;
    tLastError.err = err;
}

// Classifies a failed path operation's errno; ENOENT with a missing folder is
// PathNotFound, as on Windows.
FileError ClassifyPathErrno(int err, const std::string& hostPath) {
    if (err == ENOENT) {
        size_t slash = hostPath.find_last_of('/');
        if (slash != std::string::npos && slash > 0) {
            struct stat st{};
            std::string parent = hostPath.substr(0, slash);
            if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FileError::PathNotFound;
        }
        return FileError::NotFound;
    }
    return ClassifyErrno(err);
}

// Resolves a program path for an operation; records the error when it cannot.
bool Resolve(const std::string& path, ResolvedPath& r) {
    r = ResolvePath(path);
    if (r.error != FileError::None) {
        Record(r.error, 0);
        return false;
    }
    if (r.hostPath.empty()) {
        if (r.driveFolder.empty()) {
            Record(FileError::NotFound, ENOENT);
            return false;
        }
        r.hostPath = r.driveFolder;
    }
    return true;
}

bool Injected(FileOp op) {
    FileError e;
    if (!TakeInjected(op, e)) return false;
    Record(e, 0);
    return true;
}

// Bytes held by the files under a folder (a simulated medium's contents).
uint64_t Usage(const std::string& folder) {
    uint64_t total = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string p = folder + "/" + e->d_name;
        struct stat st{};
        if (lstat(p.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) total += Usage(p);
        else if (S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_size);
    }
    closedir(dir);
    return total;
}

// Whether `growth` more bytes fit on a simulated medium.
bool Fits(const std::string& folder, uint64_t capacity, uint64_t growth) {
    if (capacity == 0 || growth == 0) return true;
    uint64_t used = Usage(folder);
    return used <= capacity && growth <= capacity - used;
}

std::string BaseName(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string FolderOf(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

// Repeats the read or write call `io(moved)` until `size` bytes have moved, resuming after
// interruptions; with `stopAtEnd` (reads) it also stops at the end of the file. Returns 0, or the
// errno of the call that failed; `moved` holds the bytes transferred either way.
template <class Io>
int TransferAll(size_t size, bool stopAtEnd, size_t& moved, Io io) {
    moved = 0;
    while (moved < size) {
        ssize_t n = io(moved);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0 && stopAtEnd) break;
        moved += static_cast<size_t>(n);
    }
    return 0;
}

bool WriteAll(int fd, const char* p, size_t n) {
    size_t moved;
    return TransferAll(n, false, moved, [&](size_t m) { return ::write(fd, p + m, n - m); }) == 0;
}

// Resolves `path` and reads its status; records the error when either fails.
bool StatPath(const std::string& path, struct stat& st) {
    ResolvedPath r;
    if (!Resolve(path, r)) return false;
    if (stat(r.hostPath.c_str(), &st) != 0) {
        int err = errno;
        Record(ClassifyPathErrno(err, r.hostPath), err);
        return false;
    }
    return true;
}

// Resolves `path` and runs `call` (unlink, mkdir, rmdir...) on it, recording the outcome.
template <class Call>
bool RunPathCall(FileOp op, const std::string& path, Call call) {
    if (Injected(op)) return false;
    ResolvedPath r;
    if (!Resolve(path, r)) return false;
    if (call(r.hostPath.c_str()) != 0) {
        int err = errno;
        Record(ClassifyPathErrno(err, r.hostPath), err);
        return false;
    }
    Record(FileError::None, 0);
    return true;
}

// A folder opened once for acts on one of its entries: every look at the entry and every act on it
// is made relative to this descriptor, so a folder swapped for another (or for a link) after the
// check changes nothing the act reaches.
class Folder {
public:
    Folder() = default;
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // Opens the folder of `hostPath` (a folder's own link is not followed, unless the folder's
    // name itself is one: a studio's folder may be reached through a link, and what is opened is
    // what every later step uses). Records the error when it cannot.
    bool OpenFor(const std::string& hostPath) {
        name_ = BaseName(hostPath);
        const std::string folder = FolderOf(hostPath);
        do {
            fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0 && errno == ELOOP) fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            const int err = errno;
            Record(err == ENOENT || err == ENOTDIR ? FileError::PathNotFound : ClassifyErrno(err), err);
            return false;
        }
        if (name_.empty() || name_ == "." || name_ == "..") {
            Record(FileError::AccessDenied, EISDIR);
            return false;
        }
        return true;
    }
    int fd() const { return fd_; }
    const char* name() const { return name_.c_str(); }
    const std::string& Name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

// An entry of a folder as it was when judged: its identity (a link's own) and, for a plain file
// this process may read, a descriptor of it for the policy to judge.
struct Entry {
    bool exists = false;
    struct stat st {};
    int fd = -1;
    ~Entry() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool IsLink() const { return exists && S_ISLNK(st.st_mode); }
    bool IsFolder() const { return exists && S_ISDIR(st.st_mode); }
};

// How often an act judges again an entry swapped after its check before it gives up.
constexpr int kJudgings = 8;

// Looks at `name` in `folder` without following a link. False (error recorded) when it cannot
// be looked at; a missing entry is no error (exists false).
bool LookAt(int folder, const char* name, Entry& e) {
    e.Close();
    e.exists = false;
    int fd;
    do {
        fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        if (::fstat(fd, &e.st) != 0) {
            const int err = errno;
            ::close(fd);
            Record(ClassifyErrno(err), err);
            return false;
        }
        e.exists = true;
        if (S_ISREG(e.st.st_mode)) e.fd = fd;
        else ::close(fd);
        return true;
    }
    // A link, or a file that cannot be opened for reading: its own status, judged by its name.
    if (::fstatat(folder, name, &e.st, AT_SYMLINK_NOFOLLOW) == 0) {
        e.exists = true;
        return true;
    }
    if (errno == ENOENT) return true;
    Record(ClassifyErrno(errno), errno);
    return false;
}

// Whether `name` in `folder` is still the entry `st` (device and inode, without following a link).
bool StillThere(int folder, const char* name, const struct stat& st) {
    struct stat now {};
    return ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
           now.st_ino == st.st_ino;
}

// A name beside `name` that nobody else uses, for an entry moved aside while it is checked.
std::string AsideName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%lx", static_cast<int>(::getpid()), counter.fetch_add(1),
                  static_cast<unsigned long>(::time(nullptr)));
    std::string base = name.size() > 200 ? name.substr(0, 200) : name;
    return "." + base + suffix;
}

// What the acts below return when an entry is no longer the one judged: the act was undone, and the
// caller judges again what is there now.
constexpr int kSwapped = -1;

// Moves `from` in `fromFolder` to `to` in `toFolder`, replacing nothing, and keeps the move only
// when what moved is the entry judged (`judged`): anything swapped in meanwhile goes back. 0,
// kSwapped, or the errno of the failure.
int MoveJudged(int fromFolder, const char* from, int toFolder, const char* to, const struct stat& judged) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) != 0) {
        const int err = errno;
        if (err != EINVAL && err != ENOSYS) return err;
        // The file system cannot rename without replacing: test, then rename.
        struct stat there {};
        if (::fstatat(toFolder, to, &there, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
        if (!StillThere(fromFolder, from, judged)) return kSwapped;
        return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
    }
    if (StillThere(toFolder, to, judged)) return 0;
    ::renameat2(toFolder, to, fromFolder, from, RENAME_NOREPLACE);
    return kSwapped;
}

// Puts `from` in `fromFolder` (the entry `judgedFrom`) in place of `to` in `toFolder` (the entry
// `judgedTo`) in one step for a reader of `to`: the two are exchanged, and the file that was at
// `to` is deleted only when both were the entries judged; else the exchange is undone. 0, kSwapped
// (also when `to` is gone), or the errno of the failure.
int ReplaceJudged(int fromFolder, const char* from, const struct stat& judgedFrom, int toFolder, const char* to,
                  const struct stat& judgedTo) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_EXCHANGE) != 0) {
        const int err = errno;
        if (err == ENOENT && StillThere(fromFolder, from, judgedFrom)) return kSwapped;
        if (err != EINVAL && err != ENOSYS) return err;
        // The file system cannot exchange: both checked, then renamed over.
        if (!StillThere(fromFolder, from, judgedFrom) || !StillThere(toFolder, to, judgedTo)) return kSwapped;
        return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
    }
    if (StillThere(toFolder, to, judgedFrom) && StillThere(fromFolder, from, judgedTo)) {
        ::unlinkat(fromFolder, from, 0);
        return 0;
    }
    ::renameat2(fromFolder, from, toFolder, to, RENAME_EXCHANGE);
    return kSwapped;
}

// Deletes `name` in `folder` only when it is the entry judged: it is moved aside under a name of
// its own, checked there, and deleted; anything swapped in meanwhile goes back. 0, kSwapped or an
// errno.
int DeleteJudged(int folder, const std::string& name, const struct stat& judged) {
    const std::string aside = AsideName(name);
    const int err = MoveJudged(folder, name.c_str(), folder, aside.c_str(), judged);
    if (err == EINVAL || err == ENOSYS || err == ENAMETOOLONG) {
        // No room for a name aside: checked, then deleted by its name in the folder opened.
        if (!StillThere(folder, name.c_str(), judged)) return kSwapped;
        return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
    }
    if (err != 0) return err;
    if (::unlinkat(folder, aside.c_str(), 0) == 0) return 0;
    const int unlinkErr = errno;
    ::renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
    return unlinkErr;
}

FileId IdentityFrom(const struct stat& st) {
    FileId id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.valid = true;
    return id;
}

// Opens a file to be written, asking the file act policy about the file it opened. An existing file
// is opened without following a link and judged on its descriptor before it is emptied
// (`truncate`), so that what is emptied is what was judged; a link there is followed only to a
// file that exists, and the policy is told. A new file (`create`) is made exclusively and never
// through a link. The descriptor, or -1 with the error recorded.
int OpenToWrite(const std::string& path, const std::string& hostPath, int access, bool truncate, bool create,
                mode_t mode, bool* created) {
    if (created != nullptr) *created = false;
    auto fail = [&](int err) {
        Record(ClassifyPathErrno(err, hostPath), err);
        return -1;
    };
    for (int attempt = 0; attempt < 16; ++attempt) {
        bool throughLink = false;
        int fd = ::open(hostPath.c_str(), access | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno == ELOOP) {
            throughLink = true;
            fd = ::open(hostPath.c_str(), access | O_CLOEXEC);
            // A link to nothing: no file is made through it.
            if (fd < 0 && errno == ENOENT) {
                Record(FileError::AccessDenied, EACCES);
                return -1;
            }
        }
        if (fd >= 0) {
            struct stat st{};
            if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
                ::close(fd);
                Record(FileError::AccessDenied, EISDIR);
                return -1;
            }
            if (truncate) {
                if (!MayActOn(FileAct::Truncate, path, fd, throughLink)) {
                    ::close(fd);
                    return -1;
                }
                if (st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
                    const int err = errno;
                    ::close(fd);
                    return fail(err);
                }
            }
            return fd;
        }
        if (errno == EINTR) continue;
        if (errno != ENOENT || !create) return fail(errno);
        if (!MayAct(FileAct::Create, path)) return -1;
        fd = ::open(hostPath.c_str(), access | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd >= 0) {
            if (created != nullptr) *created = true;
            return fd;
        }
        // Made by another meanwhile: judged as a file that is there.
        if (errno != EEXIST && errno != EINTR) return fail(errno);
    }
    return fail(EAGAIN);
}

}  // namespace

int Win32ErrorCode(FileError error, int systemErrno) {
    switch (error) {
    case FileError::None: return 0;
    case FileError::Exists: return 80;
    case FileError::DiskFull: return 39;
    case FileError::NotFound: return 2;
    case FileError::PathNotFound: return 3;
    case FileError::AccessDenied: return 5;
    case FileError::DeviceNotReady: return 21;
    case FileError::LockViolation: return 33;
    case FileError::Other: break;
    }
    // Codes that cannot be taken for one of the classes above.
    switch (systemErrno) {
    case EMFILE: case ENFILE: return 4;    // too many open files
    case EBADF: return 6;                  // invalid handle
    case ENOMEM: return 8;                 // not enough memory
    case EINVAL: return 87;                // invalid parameter
    case EBUSY: case ETXTBSY: return 32;   // sharing violation
    case ENAMETOOLONG: return 206;         // name too long
    case EIO: return 1117;                 // I/O device error
    case EXDEV: return 17;                 // not same device
    case ENOTEMPTY: return 145;            // folder not empty
    default: return 31;                    // general failure
    }
}

FileError ClassifyErrno(int err) {
    switch (err) {
    case 0: return FileError::None;
    case EEXIST: return FileError::Exists;
    case ENOSPC: case EDQUOT: case EFBIG: return FileError::DiskFull;
    case ENOENT: return FileError::NotFound;
    case ENOTDIR: return FileError::PathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: return FileError::AccessDenied;
    case ENXIO: case ENODEV: case ENOMEDIUM: return FileError::DeviceNotReady;
    case EAGAIN: return FileError::LockViolation;
    default: return FileError::Other;
    }
}

FileError LastFileError() { return tLastError.error; }
int LastFileErrorCode() { return Win32ErrorCode(tLastError.error, tLastError.err); }
std::string LastFileErrorText() { return ErrorText(tLastError.error, tLastError.err); }
void SetLastFileError(FileError error, int systemErrno) { Record(error, systemErrno); }

void InjectFileError(FileError error, int count, FileOp op, int skip) {
    if (count == 0) return;
    Injections& inj = TheInjections();
    std::lock_guard<std::mutex> lock(inj.mutex);
    inj.list.push_back({error, count, op, skip});
}

void ClearInjectedFileErrors() {
    Injections& inj = TheInjections();
    std::lock_guard<std::mutex> lock(inj.mutex);
    inj.list.clear();
}

// ---- File ----

File::~File() { Close(); }

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        error_ = other.error_;
        errno_ = other.errno_;
        quotaFolder_ = std::move(other.quotaFolder_);
        quota_ = other.quota_;
        locks_ = std::move(other.locks_);
        other.fd_ = -1;
        other.locks_.clear();
    }
    return *this;
}

bool File::Fail(FileError error, int err) {
    error_ = error;
    errno_ = err;
    Record(error, err);
    return false;
}

bool File::Fail(int err) { return Fail(ClassifyErrno(err), err); }

bool File::Succeed() {
    error_ = FileError::None;
    errno_ = 0;
    return true;
}

bool File::FailInjected(FileOp op) {
    FileError e;
    if (!TakeInjected(op, e)) return false;
    Fail(e, 0);
    return true;
}

bool File::Open(const std::string& path, Access access, Disposition disposition, unsigned mode) {
    Close();
    path_ = path;
    if (FailInjected(FileOp::Open)) return false;
    ResolvedPath r;
    if (!Resolve(path, r)) return Fail(tLastError.error, tLastError.err);

    const int accessFlags = access == Access::ReadOnly ? O_RDONLY : O_RDWR;
    bool created = false;
    int fd = -1;
    if (disposition == Disposition::OpenExisting) {
        do {
            fd = ::open(r.hostPath.c_str(), accessFlags | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            int err = errno;
            return Fail(ClassifyPathErrno(err, r.hostPath), err);
        }
    } else if (disposition == Disposition::CreateNew) {
        if (!MayAct(FileAct::Create, path)) return Fail(FileError::AccessDenied, EACCES);
        do {
            fd = ::open(r.hostPath.c_str(), accessFlags | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW,
                        static_cast<mode_t>(mode));
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            int err = errno;
            return Fail(ClassifyPathErrno(err, r.hostPath), err);
        }
        created = true;
    } else {
        fd = OpenToWrite(path, r.hostPath, accessFlags, disposition == Disposition::CreateAlways, true,
                         static_cast<mode_t>(mode), &created);
        if (fd < 0) return Fail(tLastError.error, tLastError.err);
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(FileError::AccessDenied, EISDIR);
    }
    // A mode closed to others is the caller's whole answer (a studio's files are shared by the
    // group): the umask would take the group's write away.
    if (created && (mode & 07) == 0 && (st.st_mode & 0777) != (mode & 0777) &&
        ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(ClassifyPathErrno(err, r.hostPath), err);
    }
    fd_ = fd;
    quotaFolder_ = r.capacity > 0 ? r.driveFolder : std::string();
    quota_ = r.capacity;
    return Succeed();
}

bool File::OpenSameFileAs(int descriptor, Access access, const std::string& path) {
    Close();
    path_ = path;
    // The descriptor's own entry: the file it has open, whatever its names hold now.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    int fd;
    do {
        fd = ::open(self.c_str(), (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(errno);
    fd_ = fd;
    return Succeed();
}

uint64_t File::LinkCount() const {
    struct stat st{};
    return fd_ >= 0 && fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_nlink) : 0;
}

bool File::CreateUnique(const std::string& prefix, unsigned mode) {
    Close();
    path_ = prefix;
    if (FailInjected(FileOp::Open)) return false;
    ResolvedPath r;
    if (!Resolve(prefix, r)) return Fail(tLastError.error, tLastError.err);
    static constexpr char kSuffix[] = ".XXXXXX";
    std::string name = r.hostPath + kSuffix;
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        return Fail(ClassifyPathErrno(err, r.hostPath), err);
    }
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(name.c_str());
        return Fail(err);
    }
    path_ = prefix + name.substr(name.size() - (sizeof kSuffix - 1));
    fd_ = fd;
    quotaFolder_ = r.capacity > 0 ? r.driveFolder : std::string();
    quota_ = r.capacity;
    return Succeed();
}

bool File::Close() {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    fd_ = -1;
    locks_.clear();
    if (r != 0 && errno != EINTR) return Fail(errno);
    return Succeed();
}

bool File::CheckGrowth(uint64_t newEnd) {
    if (quota_ == 0) return true;
    int64_t size = Size();
    if (size < 0) return false;
    uint64_t growth = newEnd > static_cast<uint64_t>(size) ? newEnd - static_cast<uint64_t>(size) : 0;
    if (Fits(quotaFolder_, quota_, growth)) return true;
    Fail(FileError::DiskFull, ENOSPC);
    return false;
}

bool File::Read(void* buffer, size_t size, size_t* done) {
    if (done) *done = 0;
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Read)) return false;
    char* p = static_cast<char*>(buffer);
    size_t total = 0;
    int err = TransferAll(size, true, total, [&](size_t t) { return ::read(fd_, p + t, size - t); });
    if (done) *done = total;
    return err != 0 ? Fail(err) : Succeed();
}

bool File::Write(const void* buffer, size_t size, size_t* done) {
    if (done) *done = 0;
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Write)) return false;
    int64_t pos = Position();
    if (pos < 0) return false;
    if (!CheckGrowth(static_cast<uint64_t>(pos) + size)) return false;
    const char* p = static_cast<const char*>(buffer);
    size_t total = 0;
    int err = TransferAll(size, false, total, [&](size_t t) { return ::write(fd_, p + t, size - t); });
    if (done) *done = total;
    return err != 0 ? Fail(err) : Succeed();
}

int64_t File::Seek(int64_t offset, Origin origin) {
    if (fd_ < 0) {
        Fail(FileError::Other, EBADF);
        return -1;
    }
    int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) {
        Fail(errno);
        return -1;
    }
    Succeed();
    return static_cast<int64_t>(r);
}

int64_t File::Position() const {
    if (fd_ < 0) return -1;
    return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

bool File::ReadAt(uint64_t offset, void* buffer, size_t size, size_t* done) {
    if (done) *done = 0;
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Read)) return false;
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return Fail(FileError::Other, EINVAL);
    char* p = static_cast<char*>(buffer);
    size_t total = 0;
    int err = TransferAll(size, true, total, [&](size_t t) { return ::pread(fd_, p + t, size - t, static_cast<off_t>(offset + t)); });
    if (done) *done = total;
    return err != 0 ? Fail(err) : Succeed();
}

bool File::WriteAt(uint64_t offset, const void* buffer, size_t size, size_t* done) {
    if (done) *done = 0;
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Write)) return false;
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return Fail(FileError::Other, EINVAL);
    if (!CheckGrowth(offset + size)) return false;
    const char* p = static_cast<const char*>(buffer);
    size_t total = 0;
    int err = TransferAll(size, false, total, [&](size_t t) { return ::pwrite(fd_, p + t, size - t, static_cast<off_t>(offset + t)); });
    if (done) *done = total;
    return err != 0 ? Fail(err) : Succeed();
}

bool File::Flush() {
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Flush)) return false;
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) return Fail(errno);
    return Succeed();
}

bool File::StartFlush() {
    if (fd_ < 0) return false;
    return ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
}

int64_t File::Size() const {
    if (fd_ < 0) return -1;
    FileError e;
    if (TakeInjected(FileOp::Size, e)) {
        Record(e, 0);
        return -1;
    }
    struct stat st{};
    if (fstat(fd_, &st) != 0) {
        Record(ClassifyErrno(errno), errno);
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

bool File::SetSize(uint64_t size) {
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Write)) return false;
    if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return Fail(FileError::Other, EINVAL);
    if (!CheckGrowth(size)) return false;
    struct stat st{};
    if (fstat(fd_, &st) != 0) return Fail(errno);
    if (size < static_cast<uint64_t>(st.st_size) && !MayActOn(FileAct::Truncate, path_, fd_, false))
        return Fail(FileError::AccessDenied, EACCES);
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Fail(errno);
    return Succeed();
}

bool File::SetModifiedTime(time_t modified) {
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
    if (::futimens(fd_, times) != 0) return Fail(errno);
    return Succeed();
}

bool File::SetEndOfFile() {
    int64_t pos = Position();
    if (pos < 0) return Fail(fd_ < 0 ? EBADF : errno);
    return SetSize(static_cast<uint64_t>(pos));
}

bool File::RangeCall(int command, short type, uint64_t offset, uint64_t length, struct flock& fl) {
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > kMax || length > kMax - offset) return Fail(FileError::Other, EINVAL);
    fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;
    while (::fcntl(fd_, command, &fl) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return Fail(FileError::LockViolation, EAGAIN);
        return Fail(errno);
    }
    return Succeed();
}

bool File::SetLock(short type, uint64_t offset, uint64_t length) {
    struct flock fl{};
    return RangeCall(F_OFD_SETLK, type, offset, length, fl);
}

bool File::OverlapsHeld(uint64_t offset, uint64_t length) const {
    for (const HeldRange& h : locks_)
        if (length > 0 && h.length > 0 && offset < h.offset + h.length && h.offset < offset + length) return true;
    return false;
}

bool File::LockRange(bool shared, uint64_t offset, uint64_t length) {
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Lock)) return false;
    for (HeldRange& h : locks_) {
        if (h.offset == offset && h.length == length && h.shared != shared) {
            // Conversion in place; the description's lock changes kind in one step.
            if (length > 0 && !SetLock(shared ? F_RDLCK : F_WRLCK, offset, length)) return false;
            h.shared = shared;
            return Succeed();
        }
    }
    // As LockFile: a range overlapping one this handle already holds is refused too.
    if (OverlapsHeld(offset, length)) return Fail(FileError::LockViolation, EAGAIN);
    if (length > 0 && !SetLock(shared ? F_RDLCK : F_WRLCK, offset, length)) return false;
    locks_.push_back({offset, length, shared});
    return Succeed();
}

bool File::Lock(uint64_t offset, uint64_t length) { return LockRange(false, offset, length); }

bool File::CanLock(uint64_t offset, uint64_t length) {
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    if (FailInjected(FileOp::Lock)) return false;
    if (OverlapsHeld(offset, length)) return Fail(FileError::LockViolation, EAGAIN);
    if (length == 0) return Succeed();
    struct flock fl{};
    if (!RangeCall(F_OFD_GETLK, F_WRLCK, offset, length, fl)) return false;
    if (fl.l_type == F_UNLCK) return Succeed();
    return Fail(FileError::LockViolation, EAGAIN);
}

bool File::LockShared(uint64_t offset, uint64_t length) { return LockRange(true, offset, length); }

bool File::Unlock(uint64_t offset, uint64_t length) {
    if (fd_ < 0) return Fail(FileError::Other, EBADF);
    for (auto it = locks_.begin(); it != locks_.end(); ++it) {
        if (it->offset != offset || it->length != length) continue;
        if (length > 0 && !SetLock(F_UNLCK, offset, length)) return false;
        locks_.erase(it);
        return Succeed();
    }
    // Not locked by this handle (ERROR_NOT_LOCKED).
    return Fail(FileError::Other, ENOLCK);
}

FileId File::Identity() const {
    struct stat st{};
    if (fd_ >= 0 && fstat(fd_, &st) == 0) return IdentityFrom(st);
    return FileId();
}

std::string File::LastErrorText() const { return ErrorText(error_, errno_); }

// ---- free functions ----

bool FileExists(const std::string& path) {
    struct stat st{};
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

std::FILE* OpenPrivateStream(const std::string& path) {
    ResolvedPath r;
    if (!Resolve(path, r)) return nullptr;
    // Emptied and closed to others before anything is written: both on the file judged.
    int fd = OpenToWrite(path, r.hostPath, O_WRONLY, true, true, 0600, nullptr);
    if (fd < 0) return nullptr;
    if (::fchmod(fd, 0600) != 0) {
        Record(ClassifyErrno(errno), errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "w");
    if (stream == nullptr) {
        Record(ClassifyErrno(errno), errno);
        ::close(fd);
        return nullptr;
    }
    Record(FileError::None, 0);
    return stream;
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    ResolvedPath r;
    if (!Resolve(path, r)) return nullptr;
    const std::string m = mode;
    std::FILE* stream = nullptr;
    if (m.find_first_of("wa+") == std::string::npos) {
        stream = std::fopen(r.hostPath.c_str(), mode);
        if (stream == nullptr) Record(ClassifyPathErrno(errno, r.hostPath), errno);
        else Record(FileError::None, 0);
        return stream;
    }
    // A stream that writes: opened and judged as File::Open does, then given to the stream.
    const bool truncate = m.find('w') != std::string::npos;
    const bool create = m.find_first_of("wa") != std::string::npos;
    const int access = m.find('+') != std::string::npos ? O_RDWR : (truncate || m.find('a') != std::string::npos ? O_WRONLY : O_RDONLY);
    const int fd = OpenToWrite(path, r.hostPath, access | (m.find('a') != std::string::npos ? O_APPEND : 0), truncate,
                               create, 0666, nullptr);
    if (fd < 0) return nullptr;
    stream = ::fdopen(fd, mode);
    if (stream == nullptr) {
        Record(ClassifyErrno(errno), errno);
        ::close(fd);
        return nullptr;
    }
    Record(FileError::None, 0);
    return stream;
}

bool FolderExists(const std::string& path) {
    struct stat st{};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) {
    if (Injected(FileOp::Delete)) return false;
    ResolvedPath r;
    if (!Resolve(path, r)) return false;
    Folder folder;
    if (!folder.OpenFor(r.hostPath)) return false;
    for (int judging = 0; judging < kJudgings; ++judging) {
        Entry entry;
        if (!LookAt(folder.fd(), folder.name(), entry)) return false;
        if (!entry.exists) {
            Record(ClassifyPathErrno(ENOENT, r.hostPath), ENOENT);
            return false;
        }
        if (entry.IsFolder()) {
            Record(FileError::AccessDenied, EISDIR);
            return false;
        }
        if (!MayActOnEntries(FileAct::Delete, path, entry.fd, std::string(), -1)) return false;
        entry.Close();
        const int err = DeleteJudged(folder.fd(), folder.Name(), entry.st);
        if (err == kSwapped) continue;
        if (err != 0) {
            Record(err == ENOENT ? FileError::NotFound : ClassifyErrno(err), err);
            return false;
        }
        Record(FileError::None, 0);
        return true;
    }
    Record(FileError::AccessDenied, EAGAIN);
    return false;
}

bool RenameFile(const std::string& from, const std::string& to) {
    if (Injected(FileOp::Rename)) return false;
    ResolvedPath a, b;
    if (!Resolve(from, a) || !Resolve(to, b)) return false;
    Folder fromFolder, toFolder;
    if (!fromFolder.OpenFor(a.hostPath) || !toFolder.OpenFor(b.hostPath)) return false;
    for (int judging = 0; judging < kJudgings; ++judging) {
        Entry source, target;
        if (!LookAt(fromFolder.fd(), fromFolder.name(), source)) return false;
        if (!source.exists) {
            Record(ClassifyPathErrno(ENOENT, a.hostPath), ENOENT);
            return false;
        }
        if (!LookAt(toFolder.fd(), toFolder.name(), target)) return false;
        if (target.exists) {
            Record(FileError::Exists, EEXIST);
            return false;
        }
        if (!MayActOnEntries(FileAct::Rename, to, -1, from, source.fd)) return false;
        source.Close();
        if (b.capacity > 0 && b.driveFolder != a.driveFolder &&
            !Fits(b.driveFolder, b.capacity, static_cast<uint64_t>(source.st.st_size))) {
            Record(FileError::DiskFull, ENOSPC);
            return false;
        }
        int err = MoveJudged(fromFolder.fd(), fromFolder.name(), toFolder.fd(), toFolder.name(), source.st);
        if (err == EXDEV && !S_ISDIR(source.st.st_mode)) {
            // Another file system: copy, then remove the original (the file judged), as MoveFile does.
            if (!CopyFile(from, to, true)) return false;
            err = DeleteJudged(fromFolder.fd(), fromFolder.Name(), source.st);
            if (err != 0) {
                ::unlinkat(toFolder.fd(), toFolder.name(), 0);
                Record(err == kSwapped ? FileError::AccessDenied : ClassifyErrno(err), err == kSwapped ? EACCES : err);
                return false;
            }
        }
        if (err == kSwapped) continue;
        if (err != 0) {
            Record(err == ENOENT ? ClassifyPathErrno(err, a.hostPath) : ClassifyErrno(err), err);
            return false;
        }
        Record(FileError::None, 0);
        return true;
    }
    Record(FileError::AccessDenied, EAGAIN);
    return false;
}

bool ReplaceFile(const std::string& from, const std::string& to, int modeWhenNew) {
    if (Injected(FileOp::Rename)) return false;
    ResolvedPath a, b;
    if (!Resolve(from, a) || !Resolve(to, b)) return false;
    Folder fromFolder, toFolder;
    if (!fromFolder.OpenFor(a.hostPath) || !toFolder.OpenFor(b.hostPath)) return false;
    for (int judging = 0; judging < kJudgings; ++judging) {
        Entry source, target;
        if (!LookAt(fromFolder.fd(), fromFolder.name(), source)) return false;
        if (!source.exists) {
            Record(ClassifyPathErrno(ENOENT, a.hostPath), ENOENT);
            return false;
        }
        // What goes in place is a file written beside: never a link put under its name.
        if (source.IsLink() || source.IsFolder()) {
            Record(FileError::AccessDenied, source.IsLink() ? ELOOP : EISDIR);
            return false;
        }
        if (!LookAt(toFolder.fd(), toFolder.name(), target)) return false;
        if (target.IsFolder()) {
            Record(FileError::AccessDenied, EISDIR);
            return false;
        }
        if (!MayActOnEntries(FileAct::Replace, to, target.fd, from, source.fd)) return false;
        // The mode (and group) the new file takes, set on the file judged.
        struct stat old {};
        const bool hadTarget = target.exists && ::fstatat(toFolder.fd(), toFolder.name(), &old, 0) == 0;
        const int modeFd = source.fd >= 0 ? source.fd
                                          : ::openat(fromFolder.fd(), fromFolder.name(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        int err = 0;
        if (modeFd < 0) {
            err = errno;
        } else if (hadTarget) {
            // The group first: changing it may clear set-id bits that the mode then restores.
            if (::fchown(modeFd, static_cast<uid_t>(-1), old.st_gid) != 0) {
                // Not a member of that group: the file keeps the default group.
            }
            if (::fchmod(modeFd, old.st_mode & 07777) != 0) err = errno;
        } else if (modeWhenNew >= 0 && ::fchmod(modeFd, static_cast<mode_t>(modeWhenNew) & 07777) != 0) {
            err = errno;
        }
        if (modeFd >= 0 && modeFd != source.fd) ::close(modeFd);
        source.Close();
        target.Close();
        if (err != 0) {
            Record(ClassifyPathErrno(err, a.hostPath), err);
            return false;
        }
        err = target.exists ? ReplaceJudged(fromFolder.fd(), fromFolder.name(), source.st, toFolder.fd(),
                                            toFolder.name(), target.st)
                            : MoveJudged(fromFolder.fd(), fromFolder.name(), toFolder.fd(), toFolder.name(), source.st);
        if (err == EXDEV) {
            // Another file system: copied beside `to` and renamed over it (still one step for a
            // reader of `to`), then the original goes.
            if (!CopyFile(from, to, false)) return false;
            DeleteJudged(fromFolder.fd(), fromFolder.Name(), source.st);
            Record(FileError::None, 0);
            return true;
        }
        // Something made or swapped in under either name since the check: judged again.
        if (err == kSwapped || (err == EEXIST && !target.exists)) continue;
        if (err != 0) {
            Record(ClassifyPathErrno(err, b.hostPath), err);
            return false;
        }
        Record(FileError::None, 0);
        return true;
    }
    Record(FileError::AccessDenied, EAGAIN);
    return false;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (Injected(FileOp::Copy)) return false;
    ResolvedPath a, b;
    if (!Resolve(from, a) || !Resolve(to, b)) return false;
    Folder toFolder;
    if (!toFolder.OpenFor(b.hostPath)) return false;
    int in = ::open(a.hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        int err = errno;
        Record(ClassifyPathErrno(err, a.hostPath), err);
        return false;
    }
    struct stat src{};
    if (fstat(in, &src) != 0 || S_ISDIR(src.st_mode)) {
        ::close(in);
        Record(FileError::AccessDenied, EISDIR);
        return false;
    }
    // The copy is written beside its target, in the folder opened above, once; then the target
    // judged is replaced by it (judged again when another was made or swapped in meanwhile).
    std::string temp;
    bool made = false;
    struct stat written {};
    for (int judging = 0; judging < kJudgings; ++judging) {
        Entry target;
        if (!LookAt(toFolder.fd(), toFolder.name(), target)) break;
        // The file read is no act: only its target is asked about.
        if (!MayActOnEntries(target.exists ? FileAct::Replace : FileAct::Create, to, target.fd, from, -1, true))
            break;
        target.Close();
        uint64_t replaced = 0;
        struct stat dst{};
        if (target.exists) {
            const bool followed = ::fstatat(toFolder.fd(), toFolder.name(), &dst, 0) == 0;
            if (followed && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
                Record(FileError::AccessDenied, EBUSY);
                break;
            }
            if (failIfExists) {
                Record(FileError::Exists, EEXIST);
                break;
            }
            if (followed && (S_ISDIR(dst.st_mode) || ::faccessat(toFolder.fd(), toFolder.name(), W_OK, 0) != 0)) {
                Record(FileError::AccessDenied, EACCES);
                break;
            }
            if (followed) replaced = static_cast<uint64_t>(dst.st_size);
        }
        if (!made) {
            made = true;
            uint64_t size = static_cast<uint64_t>(src.st_size);
            if (b.capacity > 0) {
                uint64_t used = Usage(b.driveFolder);
                uint64_t avail = used - std::min(used, replaced) >= b.capacity ? 0 : b.capacity - (used - std::min(used, replaced));
                if (size > avail) {
                    Record(FileError::DiskFull, ENOSPC);
                    break;
                }
            }
            int out = -1;
            for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
                temp = AsideName(toFolder.Name());
                do {
                    out = ::openat(toFolder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                } while (out < 0 && errno == EINTR);
                if (out < 0 && errno != EEXIST) break;
            }
            if (out < 0) {
                temp.clear();
                Record(ClassifyPathErrno(errno, b.hostPath), errno);
                break;
            }
            int err = 0;
            std::vector<char> buf(1 << 16);
            for (;;) {
                ssize_t n = ::read(in, buf.data(), buf.size());
                if (n < 0) {
                    if (errno == EINTR) continue;
                    err = errno;
                    break;
                }
                if (n == 0) break;
                if (!WriteAll(out, buf.data(), static_cast<size_t>(n))) {
                    err = errno;
                    break;
                }
            }
            // The copy keeps the source's mode and last-write time, as a copy on Windows does.
            if (err == 0 && ::fchmod(out, src.st_mode & 0777) != 0) err = errno;
            timespec times[2] = {src.st_atim, src.st_mtim};
            if (err == 0) ::futimens(out, times);
            if (err == 0 && ::fdatasync(out) != 0 && errno != EINVAL) err = errno;
            if (err == 0 && ::fstat(out, &written) != 0) err = errno;
            if (::close(out) != 0 && err == 0) err = errno;
            if (err != 0) {
                ::unlinkat(toFolder.fd(), temp.c_str(), 0);
                temp.clear();
                Record(ClassifyErrno(err), err);
                break;
            }
        }
        // Only the target judged is replaced; one made or swapped in since is judged again.
        const int err = target.exists
                            ? ReplaceJudged(toFolder.fd(), temp.c_str(), written, toFolder.fd(), toFolder.name(), target.st)
                            : MoveJudged(toFolder.fd(), temp.c_str(), toFolder.fd(), toFolder.name(), written);
        if (err == kSwapped || (err == EEXIST && !target.exists && !failIfExists)) continue;
        if (err != 0) {
            Record(err == EEXIST ? FileError::Exists : ClassifyErrno(err), err);
            break;
        }
        temp.clear();
        ::close(in);
        Record(FileError::None, 0);
        return true;
    }
    // Refused or failed: the error is recorded; the copy made goes.
    const FileError error = LastFileError();
    const int code = tLastError.err;
    ::close(in);
    if (!temp.empty()) ::unlinkat(toFolder.fd(), temp.c_str(), 0);
    Record(error == FileError::None ? FileError::AccessDenied : error, error == FileError::None ? EAGAIN : code);
    return false;
}

bool GetFileSize(const std::string& path, uint64_t& size) {
    size = 0;
    if (Injected(FileOp::Size)) return false;
    struct stat st{};
    if (!StatPath(path, st)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool GetFileModifiedTime(const std::string& path, time_t& modified) {
    modified = 0;
    struct stat st{};
    if (!StatPath(path, st)) return false;
    modified = st.st_mtime;
    return true;
}

bool AddFileModeBits(const std::string& path, unsigned bits) {
    ResolvedPath r;
    if (!Resolve(path, r)) return false;
    bool throughLink = false;
    int fd = ::open(r.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ELOOP) {
        throughLink = true;
        fd = ::open(r.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        int err = errno;
        Record(ClassifyPathErrno(err, r.hostPath), err);
        return false;
    }
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0;
    int err = errno;
    if (ok && !MayActOn(FileAct::ChangeMode, path, fd, throughLink)) {
        ::close(fd);
        return false;
    }
    if (ok) {
        ok = ::fchmod(fd, (st.st_mode | bits) & 07777) == 0;
        err = errno;
    }
    ::close(fd);
    if (!ok) {
        Record(ClassifyPathErrno(err, r.hostPath), err);
        return false;
    }
    Record(FileError::None, 0);
    return true;
}

bool MakeDirectory(const std::string& path) {
    return RunPathCall(FileOp::MakeDir, path, [](const char* p) { return ::mkdir(p, 0777); });
}

bool MakeFolders(const std::string& path) {
    if (path.empty() || FolderExists(path)) return true;
    std::string trimmed = path;
    while (trimmed.size() > 1 && IsSeparator(trimmed.back())) trimmed.pop_back();
    if (trimmed.size() == 2 && DriveLetterOf(trimmed) != 0) return FolderExists(trimmed + "\\");
    if (FolderExists(trimmed)) return true;
    const std::string parent = DirectoryPart(trimmed);
    if (!parent.empty() && parent != trimmed && !MakeFolders(parent)) return false;
    return MakeDirectory(trimmed) || FolderExists(trimmed);
}

bool RemoveDirectory(const std::string& path) {
    if (Injected(FileOp::Delete)) return false;
    ResolvedPath r;
    if (!Resolve(path, r)) return false;
    std::string hostPath = r.hostPath;
    while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.pop_back();
    Folder folder;
    if (!folder.OpenFor(hostPath)) return false;
    if (::unlinkat(folder.fd(), folder.name(), AT_REMOVEDIR) != 0) {
        const int err = errno;
        Record(ClassifyPathErrno(err, hostPath), err);
        return false;
    }
    Record(FileError::None, 0);
    return true;
}

FileId IdentityOf(const std::string& path) {
    struct stat st{};
    if (!StatPath(path, st)) return FileId();
    return IdentityFrom(st);
}

FileId IdentityOfName(const std::string& path) {
    ResolvedPath r;
    if (!Resolve(path, r)) return FileId();
    struct stat st{};
    if (::lstat(r.hostPath.c_str(), &st) != 0) {
        Record(ClassifyPathErrno(errno, r.hostPath), errno);
        return FileId();
    }
    return IdentityFrom(st);
}

bool SameFile(const std::string& a, const std::string& b) {
    FileId x = IdentityOf(a);
    FileId y = IdentityOf(b);
    return x == y;
}

}  // namespace host
