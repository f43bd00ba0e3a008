/*
 * Finds the mount a path lies on and judges from its type and options whether byte-range locks and
 * inodes are shared with other computers. Of turns a program path into a host path and resolves
 * its links. It then hands FromTable the text of /proc/self/mountinfo, or a table a test has set,
 * which is guarded by a mutex. FromTable keeps the matching mount with the longest mount point.
 * LocalLockOption, LocksStayLocal and InodeIsTheServers only read the stored type and
 * comma-separated options, each later one building on the one before.
 */
#include "platform/host/MountOptions.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/host/Path.h"

namespace host {

namespace {

// Shared by SetTableForTesting and Of; while it is empty, Of reads the system's table.
std::mutex g_testTableMutex;
std::string g_testTable;

// Undoes the octal escapes of the mount table ("\040" for a blank).
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Three octal digits after a backslash make one byte: "\040" gives 0*64 + 4*8 + 0 = 32, a
        // blank; a backslash without three octal digits after it is kept as it is.
        const bool octal = s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' &&
                           s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7';
        if (octal) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool Contains(const std::string& path, const std::string& mountPoint) {
    // The root holds every absolute path; any other point holds itself and what follows it after a
    // '/', so "/mnt/a" does not hold "/mnt/ab/x".
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    return path == mountPoint ||
           (path.compare(0, mountPoint.size(), mountPoint) == 0 && path.size() > mountPoint.size() &&
            path[mountPoint.size()] == '/');
}

// The path with its links resolved; a file not there yet through its folder.
std::string ResolveLinks(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) != nullptr) return buffer;
    // realpath fails for a file not made yet, so its folder is resolved instead and the last name
    // is appended to it.
    const size_t slash = path.find_last_of('/');
    // A bare name is taken as lying in the current folder.
    if (slash == std::string::npos) return ResolveLinks("./" + path);
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    // When the folder cannot be resolved either, the path is used as given.
    if (realpath(folder.c_str(), buffer) == nullptr) return path;
    std::string resolved = buffer;
    // A folder resolving to "/" already ends in a separator, so none is added.
    if (resolved != "/") resolved += '/';
    return resolved + path.substr(slash + 1);
}

bool IsNfs(const std::string& type) {
    return type == "nfs" || type == "nfs4";
}

bool IsCifs(const std::string& type) {
    return type == "cifs" || type == "smb3";
}

}  // namespace

MountOptions MountOptions::Of(const std::string& path) {
    std::string hostPath;
    // A drive letter that is not in the drive map gives a mount with no type.
    if (!ToHostPath(path, hostPath)) return MountOptions();
    std::string table;
    {
        std::lock_guard<std::mutex> lock(g_testTableMutex);
        table = g_testTable;
    }
    // An unreadable file leaves the text empty, and FromTable then finds no mount.
    if (table.empty()) {
        std::ifstream in("/proc/self/mountinfo");
        std::stringstream text;
        text << in.rdbuf();
        table = text.str();
    }
    return FromTable(table, ResolveLinks(hostPath));
}

MountOptions MountOptions::FromTable(const std::string& table, const std::string& resolvedPath) {
    MountOptions best;
    std::istringstream lines(table);
    std::string line;
    // A later mount on the same point hides an earlier one: the longest point, the last one.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string f; fields >> f;) parts.push_back(f);
        // Fields 0 to 5 are fixed: parts[4] is the mount point and parts[5] the mount's options.
        // Optional fields follow up to a lone "-", after which come the type, the source and the
        // file system's options.
        size_t dash = 6;
        while (dash < parts.size() && parts[dash] != "-") ++dash;
        // A line with no type and source after the dash is skipped.
        if (dash + 2 >= parts.size()) continue;
        const std::string mountPoint = Unescape(parts[4]);
        // Because only a shorter point is refused, an equal-length point on a later line replaces
        // the earlier one.
        if (!Contains(resolvedPath, mountPoint) || mountPoint.size() < best.mountPoint_.size()) continue;
        best.mountPoint_ = mountPoint;
        best.type_ = parts[dash + 1];
        best.source_ = Unescape(parts[dash + 2]);
        best.options_ = parts[5];
        // The file system's options follow the mount's, so HasOption and OptionValue see both
        // sets.
        if (dash + 3 < parts.size()) best.options_ += "," + parts[dash + 3];
    }
    return best;
}

void MountOptions::SetTableForTesting(const std::string& table) {
    std::lock_guard<std::mutex> lock(g_testTableMutex);
    g_testTable = table;
}

std::string MountOptions::LocalLockOption() const {
    if (IsNfs(type_)) {
        if (HasOption("nolock")) return "nolock";
        // "flock" keeps only whole-file locks local; byte ranges still reach the server.
        const std::string local = OptionValue("local_lock");
        // Any other local_lock value, or none at all, leaves byte-range locks going to the server.
        if (local == "all" || local == "posix") return "local_lock=" + local;
    }
    if (IsCifs(type_) && HasOption("nobrl")) return "nobrl";
    return std::string();
}

bool MountOptions::LocksStayLocal() const {
    if (!LocalLockOption().empty()) return true;
    // "fuseblk" is a local disk; "fuse-overlayfs" layers local folders (a container's root).
    const bool fuse = type_ == "fuse" || (type_.compare(0, 5, "fuse.") == 0 && type_ != "fuse.fuse-overlayfs");
    return fuse || type_ == "davfs" || type_ == "9p";
}

bool MountOptions::InodeIsTheServers() const {
    // Any type that is neither CIFS nor keeping locks local counts, such as a local disk or NFS
    // without local locks.
    return !IsCifs(type_) && !LocksStayLocal();
}

bool MountOptions::HasOption(const std::string& name) const {
    std::istringstream options(options_);
    for (std::string option; std::getline(options, option, ',');)
        if (option == name) return true;
    return false;
}

std::string MountOptions::OptionValue(const std::string& name) const {
    std::istringstream options(options_);
    std::string value;
    for (std::string option; std::getline(options, option, ',');)
        if (option.compare(0, name.size() + 1, name + "=") == 0) value = option.substr(name.size() + 1);
    return value;
}

}  // namespace host
