#pragma once
// The mount a file lies on, as the system's mount table gives it: the file system type, the
// source and the options. Several computers can share a database file only where a byte-range
// lock taken at one of them reaches the others; some network mounts keep locks on the computer
// that takes them (NFS mounted "nolock" or "local_lock=all" / "local_lock=posix", CIFS mounted
// "nobrl", every FUSE, WebDAV or 9P share), and there every desk would believe it is alone.

#include <string>

namespace host {

class MountOptions {
public:
    // The mount holding the file or folder at `path` (a program path; a file not there yet is
    // looked up through its folder). An unreadable table gives a mount with no type.
    static MountOptions Of(const std::string& path);
    // The same from the text of a mount table in the form of /proc/self/mountinfo, for a path
    // whose links are resolved.
    static MountOptions FromTable(const std::string& table, const std::string& resolvedPath);
    // Test hook: the mount table Of reads in place of the system's (empty: the system's again).
    static void SetTableForTesting(const std::string& table);

    const std::string& Type() const { return type_; }
    const std::string& Source() const { return source_; }
    const std::string& MountPoint() const { return mountPoint_; }
    // The option that keeps byte-range locks on this computer, as the table writes it; empty
    // when locks reach the file server (or the mount is not a network one).
    std::string LocalLockOption() const;
    // Whether byte-range locks taken here stay on this computer: a network mount with such an
    // option, or a share mounted through a user-space or virtual-machine file system (FUSE,
    // WebDAV, 9P), which passes no locks on whatever its options.
    bool LocksStayLocal() const;
    // Whether a file's inode here is the file server's own, the same at every computer that
    // opens it: local disks and NFS. A CIFS share gives the server's file id (which a server may
    // derive from the creation time rather than the inode) or, mounted "noserverino", a number
    // made up at each computer; a user-space share makes its own.
    bool InodeIsTheServers() const;

private:
    bool HasOption(const std::string& name) const;
    std::string OptionValue(const std::string& name) const;

    std::string type_;
    std::string source_;
    std::string mountPoint_;
    std::string options_;  // the mount's and the file system's options, comma-separated
};

}  // namespace host
