// Loaded with LD_PRELOAD: every system call that makes, empties or shortens, renames, deletes,
// links, writes in place (positioned writes, copies and sends into it, shared writable maps, space
// made) or changes the mode or owner of a file is written, before it runs, as a line "<pid> <act> <device>:<inode> <path>" to
// the file named by DQ_FILE_ACT_LOG (nothing while it is unset). The inode is the file the act
// changes (0:0 for a file that is not there yet), so a test can tell every act on a file whatever
// name or road reached it, the host layer's own or one around it.

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set on a thread while Note runs, so the file calls made to write the log are not logged again
// and cannot recurse.
thread_local bool tInside = false;

template <class F>
F Real(const char* name)
{
    // RTLD_NEXT finds the next definition after this library, normally the C library's. Each
    // wrapper caches it in a function-local static, looked up on its first call.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// `shown` is the name written for the file (the path when null); an empty path with `dirfd` an open
// file names that file.
void Note(const char* act, int dirfd, const char* path, bool follow, const char* shown = nullptr)
{
    // A null path logs nothing, but the real call still runs. The variable is read on every call,
    // so setting or clearing it mid-run takes effect at once.
    if (tInside || path == nullptr) return;
    const char* log = getenv("DQ_FILE_ACT_LOG");
    if (log == nullptr || *log == '\0') return;
    tInside = true;
    struct stat st {};
    // The stat comes before the act, so device:inode names the file about to change, and a failed
    // stat gives 0:0. Acts on a name (rename, unlink, link) do not follow, so a symlink is logged
    // by its own inode, not its target's. An empty path adds AT_EMPTY_PATH, which stats dirfd
    // itself.
    const bool there =
        fstatat(dirfd, path, &st, (follow ? 0 : AT_SYMLINK_NOFOLLOW) | (*path == '\0' ? AT_EMPTY_PATH : 0)) == 0;
    static auto realOpen = Real<int (*)(const char*, int, ...)>("open");
    // Goes straight to the real open so that this open is not noted. O_APPEND puts each line at
    // the end even when several processes write the log; the file is opened and closed for every
    // line.
    const int fd = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[4096];
        // Example: "4242 unlink 2049:131 /tmp/a".
        const int n = snprintf(line, sizeof line, "%d %s %llu:%llu %s\n", static_cast<int>(getpid()), act,
                               there ? static_cast<unsigned long long>(st.st_dev) : 0ULL,
                               there ? static_cast<unsigned long long>(st.st_ino) : 0ULL,
                               shown != nullptr ? shown : path);
        // snprintf gives the length it wanted, so a line too long for the buffer is cut.
        if (n > 0) (void)!write(fd, line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line);
        close(fd);
    }
    tInside = false;
}

// An act on an open file: the file its descriptor holds.
void NoteByDescriptor(const char* act, int fd)
{
    if (tInside) return;
    char path[32];
    // The descriptor's path is not known, so "<fd 7>" is written as the name, while the inode
    // comes from the descriptor.
    snprintf(path, sizeof path, "<fd %d>", fd);
    Note(act, fd, "", true, path);
}

void NoteOpen(int dirfd, const char* path, int flags)
{
    // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared and plain O_DIRECTORY
    // opens do not match. O_TRUNC is tested before O_CREAT, so O_CREAT|O_TRUNC logs "truncate". An
    // open without these flags logs nothing, and for an unnamed file the directory's inode is
    // logged.
    if ((flags & O_TMPFILE) == O_TMPFILE) Note("create-unnamed", dirfd, path, true);
    else if (flags & O_TRUNC) Note("truncate", dirfd, path, true);
    else if (flags & O_CREAT) Note("create", dirfd, path, true);
}

// A file made from a template name: written once it is made, with its name.
int NoteMade(int fd, const char* path)
{
    // Noted after the real call, because the template's characters are only filled in then; a
    // failed call logs nothing.
    if (fd >= 0) Note("create", AT_FDCWD, path, false);
    return fd;
}

void NoteFopen(const char* path, const char* mode)
{
    if (mode == nullptr) return;
    // Any 'w' in the mode truncates and any 'a' may create; "r" and "r+" log nothing.
    if (strchr(mode, 'w') != nullptr) Note("truncate", AT_FDCWD, path, true);
    else if (strchr(mode, 'a') != nullptr) Note("create", AT_FDCWD, path, true);
}

mode_t ModeArg(int flags, va_list args)
{
    // The mode argument is read only when the flags say it was passed, since reading an absent
    // variadic argument is undefined; otherwise 0 is passed on.
    return ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArg(flags, args);
    va_end(args);
    // Noted before the real open, so a truncated file is logged by the inode it has before the
    // call.
    NoteOpen(AT_FDCWD, path, flags);
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArg(flags, args);
    va_end(args);
    NoteOpen(AT_FDCWD, path, flags);
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArg(flags, args);
    va_end(args);
    NoteOpen(dirfd, path, flags);
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArg(flags, args);
    va_end(args);
    NoteOpen(dirfd, path, flags);
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
    return real(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    Note("truncate", AT_FDCWD, path, true);
    static auto real = Real<int (*)(const char*, mode_t)>("creat");
    return real(path, mode);
}

int creat64(const char* path, mode_t mode)
{
    Note("truncate", AT_FDCWD, path, true);
    static auto real = Real<int (*)(const char*, mode_t)>("creat64");
    return real(path, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    NoteFopen(path, mode);
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    NoteFopen(path, mode);
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

int rename(const char* from, const char* to)
{
    // Neither name is followed: "rename-from" is the file moved, and "rename-over" is the file
    // replaced, or 0:0 when none is there yet.
    Note("rename-from", AT_FDCWD, from, false);
    Note("rename-over", AT_FDCWD, to, false);
    static auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    Note("rename-from", fromDir, from, false);
    Note("rename-over", toDir, to, false);
    static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    Note("rename-from", fromDir, from, false);
    Note("rename-over", toDir, to, false);
    static auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    Note("unlink", AT_FDCWD, path, false);
    static auto real = Real<int (*)(const char*)>("unlink");
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    Note("unlink", dirfd, path, false);
    static auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    return real(dirfd, path, flags);
}

int truncate(const char* path, off_t length)
{
    Note("truncate", AT_FDCWD, path, true);
    static auto real = Real<int (*)(const char*, off_t)>("truncate");
    return real(path, length);
}

// Shortening an open file; growing one loses nothing and is not written.
int ftruncate(int fd, off_t length)
{
    struct stat st {};
    // A failed fstat or a length that is equal or larger logs nothing; growing loses no data.
    if (fstat(fd, &st) == 0 && length < st.st_size) NoteByDescriptor("truncate", fd);
    static auto real = Real<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    struct stat64 st {};
    if (fstat64(fd, &st) == 0 && length < st.st_size) NoteByDescriptor("truncate", fd);
    static auto real = Real<int (*)(int, off64_t)>("ftruncate64");
    return real(fd, length);
}

int fchmod(int fd, mode_t mode)
{
    NoteByDescriptor("chmod", fd);
    static auto real = Real<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

int chmod(const char* path, mode_t mode)
{
    Note("chmod", AT_FDCWD, path, true);
    static auto real = Real<int (*)(const char*, mode_t)>("chmod");
    return real(path, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags)
{
    // Follows the link unless AT_SYMLINK_NOFOLLOW is given, as fchmodat does itself.
    Note("chmod", dirfd, path, (flags & AT_SYMLINK_NOFOLLOW) == 0);
    static auto real = Real<int (*)(int, const char*, mode_t, int)>("fchmodat");
    return real(dirfd, path, mode, flags);
}

int mkstemp(char* tmpl)
{
    static auto real = Real<int (*)(char*)>("mkstemp");
    return NoteMade(real(tmpl), tmpl);
}

int mkstemp64(char* tmpl)
{
    static auto real = Real<int (*)(char*)>("mkstemp64");
    return NoteMade(real(tmpl), tmpl);
}

int mkostemp(char* tmpl, int flags)
{
    static auto real = Real<int (*)(char*, int)>("mkostemp");
    return NoteMade(real(tmpl, flags), tmpl);
}

int mkostemp64(char* tmpl, int flags)
{
    static auto real = Real<int (*)(char*, int)>("mkostemp64");
    return NoteMade(real(tmpl, flags), tmpl);
}

int mkstemps(char* tmpl, int suffix)
{
    static auto real = Real<int (*)(char*, int)>("mkstemps");
    return NoteMade(real(tmpl, suffix), tmpl);
}

int mkostemps(char* tmpl, int suffix, int flags)
{
    static auto real = Real<int (*)(char*, int, int)>("mkostemps");
    return NoteMade(real(tmpl, suffix, flags), tmpl);
}

int remove(const char* path)
{
    // Logged as "unlink" even when remove takes away a directory.
    Note("unlink", AT_FDCWD, path, false);
    static auto real = Real<int (*)(const char*)>("remove");
    return real(path);
}

int rmdir(const char* path)
{
    Note("rmdir", AT_FDCWD, path, false);
    static auto real = Real<int (*)(const char*)>("rmdir");
    return real(path);
}

int link(const char* from, const char* to)
{
    Note("link-from", AT_FDCWD, from, false);
    Note("link-to", AT_FDCWD, to, false);
    static auto real = Real<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

// Also the naming of a file made unnamed (O_TMPFILE): an empty `from` with AT_EMPTY_PATH.
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    // The source is followed only with AT_SYMLINK_FOLLOW, as linkat does; an empty `from` gets
    // AT_EMPTY_PATH in Note, so the unnamed file's inode is logged.
    Note("link-from", fromDir, from, (flags & AT_SYMLINK_FOLLOW) != 0);
    Note("link-to", toDir, to, false);
    static auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

int symlink(const char* target, const char* path)
{
    // Only the new link's path is noted, which is 0:0 before it exists; the target is not touched.
    Note("symlink", AT_FDCWD, path, false);
    static auto real = Real<int (*)(const char*, const char*)>("symlink");
    return real(target, path);
}

int symlinkat(const char* target, int dirfd, const char* path)
{
    Note("symlink", dirfd, path, false);
    static auto real = Real<int (*)(const char*, int, const char*)>("symlinkat");
    return real(target, dirfd, path);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    // Every positioned write is noted, whatever its size, zero included.
    NoteByDescriptor("write-in-place", fd);
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    NoteByDescriptor("write-in-place", fd);
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return real(fd, buffer, size, offset);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t size, unsigned int flags)
{
    // Only the destination descriptor is noted; the source is only read.
    NoteByDescriptor("write-in-place", out);
    static auto real = Real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    return real(in, inOffset, out, outOffset, size, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t size)
{
    // The destination may be a socket and is noted anyway, with the socket's inode.
    NoteByDescriptor("write-in-place", out);
    static auto real = Real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return real(out, in, offset, size);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t size)
{
    NoteByDescriptor("write-in-place", out);
    static auto real = Real<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    return real(out, in, offset, size);
}

// A shared map that may be written writes the file.
void* mmap(void* address, size_t size, int protection, int flags, int fd, off_t offset)
{
    // Private or read-only maps cannot change the file, and anonymous maps (descriptor -1) have
    // none, so only writable shared maps of a descriptor are noted.
    if (fd >= 0 && (protection & PROT_WRITE) && (flags & MAP_SHARED)) NoteByDescriptor("write-in-place", fd);
    static auto real = Real<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
    return real(address, size, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t size, int protection, int flags, int fd, off64_t offset)
{
    if (fd >= 0 && (protection & PROT_WRITE) && (flags & MAP_SHARED)) NoteByDescriptor("write-in-place", fd);
    static auto real = Real<void* (*)(void*, size_t, int, int, int, off64_t)>("mmap64");
    return real(address, size, protection, flags, fd, offset);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    // Every mode is noted, including those that free space instead of making it.
    NoteByDescriptor("write-in-place", fd);
    static auto real = Real<int (*)(int, int, off_t, off_t)>("fallocate");
    return real(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length)
{
    NoteByDescriptor("write-in-place", fd);
    static auto real = Real<int (*)(int, int, off64_t, off64_t)>("fallocate64");
    return real(fd, mode, offset, length);
}

int chown(const char* path, uid_t owner, gid_t group)
{
    // chown follows the link and lchown does not; fchownat follows unless AT_SYMLINK_NOFOLLOW is
    // given.
    Note("chown", AT_FDCWD, path, true);
    static auto real = Real<int (*)(const char*, uid_t, gid_t)>("chown");
    return real(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group)
{
    Note("chown", AT_FDCWD, path, false);
    static auto real = Real<int (*)(const char*, uid_t, gid_t)>("lchown");
    return real(path, owner, group);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    NoteByDescriptor("chown", fd);
    static auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
    return real(fd, owner, group);
}

int fchownat(int dirfd, const char* path, uid_t owner, gid_t group, int flags)
{
    Note("chown", dirfd, path, (flags & AT_SYMLINK_NOFOLLOW) == 0);
    static auto real = Real<int (*)(int, const char*, uid_t, gid_t, int)>("fchownat");
    return real(dirfd, path, owner, group, flags);
}

}  // extern "C"
