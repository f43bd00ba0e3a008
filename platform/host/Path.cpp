/*
 * Turns program paths (Windows-1252, '\' or '/', perhaps with a drive letter) into host paths and
 * back, and splits and joins program paths as text. ResolvePath converts the path to UTF-8 and
 * turns each '\' into '/'. It takes its base from the drive map, the root or the current folder,
 * then appends the components through AppendComponents. AppendComponents tries the path as written
 * first, and only then matches each missing component against its folder's entries without regard
 * to case. ToHostPath, SetCurrentFolder, FinalPath and IsSymbolicLink all go through ResolvePath.
 */
#include "platform/host/Path.h"

#include "platform/host/Drives.h"
#include "platform/host/File.h"
#include "platform/host/Text.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {
namespace {

bool PathExists(const std::string& p) {
    struct stat st{};
    // lstat, so a link whose target is gone still counts as there.
    return lstat(p.c_str(), &st) == 0;
}

bool IsFolder(const std::string& p) {
    struct stat st{};
    // stat follows links, so a link to a folder counts as a folder.
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `folder` named `component` without regard to case, when exactly one is.
bool FindNoCase(const std::string& folder, const std::string& component, std::string& found) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return false;
    std::string want;
    // Both names are compared in Windows-1252; a name on either side that cannot be converted is
    // never matched.
    bool wantOk = Utf8ToCp1252(component, want);
    int matches = 0;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string cp;
        if (!wantOk || !Utf8ToCp1252(name, cp)) continue;
        if (EqualsNoCase(cp, want)) {
            found = name;
            ++matches;
        }
    }
    closedir(dir);
    // Two entries differing only in case make the name ambiguous, so neither is used.
    return matches == 1;
}

// `base` and the components of `rest` (UTF-8, '/' separated), joined by single '/'.
std::string JoinComponents(std::string base, const std::string& rest) {
    size_t i = 0;
    // i runs up to rest.size() so the part after the last '/' is taken. Base "/home" with rest
    // "a//b/" gives "/home/a" and then "/home/a/b", and the empty parts are dropped.
    while (i <= rest.size()) {
        size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        std::string part = rest.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        base = base.empty() ? part : (base.back() == '/' ? base + part : base + "/" + part);
    }
    return base;
}

// Appends the components of `rest` (UTF-8, '/' separated) to `base`, matching each one
// that is not there as written against the folder's entries without regard to case.
std::string AppendComponents(std::string base, const std::string& rest) {
    // A path that is there as written needs no look at each folder on the way.
    std::string written = JoinComponents(base, rest);
    // When rest adds nothing, written equals base and the search below runs instead.
    if (written != base && PathExists(written)) return written;
    size_t i = 0;
    bool missing = false;  // once a component is missing, the rest cannot be there
    while (i <= rest.size()) {
        size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        std::string part = rest.substr(i, j - i);
        i = j + 1;
        if (part.empty()) {
            if (j == rest.size()) break;
            continue;
        }
        std::string next = base.empty() ? part : (base.back() == '/' ? base + part : base + "/" + part);
        // "." and ".." are kept as written; after one component is missing, the rest are appended
        // as written with no more folder reads.
        if (!missing && part != "." && part != ".." && !PathExists(next)) {
            std::string found;
            // An empty base makes FindNoCase read the current folder.
            if (FindNoCase(base, part, found))
                next = base.empty() ? found : (base.back() == '/' ? base + found : base + "/" + found);
            else
                missing = true;
        }
        base = std::move(next);
    }
    return base;
}

}  // namespace

char DriveLetterOf(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    return 0;
}

ResolvedPath ResolvePath(std::string_view programPath) {
    ResolvedPath r;
    r.error = FileError::None;
    // The drive letter and colon are ASCII, so they keep their two bytes in the UTF-8 text, and
    // substr(2) below skips them.
    std::string utf8 = Cp1252ToUtf8(programPath);
    for (char& c : utf8)
        if (c == '\\') c = '/';

    char letter = DriveLetterOf(programPath);
    if (letter != 0) {
        auto drive = Drives::Find(letter);
        if (!drive) {
            r.error = FileError::PathNotFound;
            return r;
        }
        r.driveFolder = drive->folder;
        r.capacity = drive->capacity;
        // Only a removable drive's missing folder means no medium; r still carries the folder and
        // capacity.
        if (drive->type == DriveType::Removable && !IsFolder(drive->folder)) {
            r.error = FileError::DeviceNotReady;
            return r;
        }
        std::string base = drive->folder;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        r.hostPath = AppendComponents(base, utf8.substr(2));
        return r;
    }
    if (!utf8.empty() && utf8[0] == '/') {
        r.hostPath = AppendComponents("/", utf8.substr(1));
        return r;
    }
    // A relative path starts from an empty base, which the helpers take as the current folder.
    r.hostPath = AppendComponents("", utf8);
    return r;
}

bool ToHostPath(std::string_view programPath, std::string& out) {
    ResolvedPath r = ResolvePath(programPath);
    if (r.error == FileError::PathNotFound) {
        out.clear();
        return false;
    }
    // A removable drive with no medium returns with an empty hostPath, and its folder stands in;
    // here only PathNotFound fails.
    out = r.hostPath.empty() && !r.driveFolder.empty() ? r.driveFolder : r.hostPath;
    return true;
}

bool FromHostPath(std::string_view hostPath, std::string& out) {
    return Utf8ToCp1252(hostPath, out);
}

std::string DirectoryPart(std::string_view path) {
    size_t pos = path.find_last_of("\\/");
    // With no separator, "C:b.txt" keeps "C:", and a bare name gives "".
    if (pos == std::string_view::npos) return DriveLetterOf(path) ? std::string(path.substr(0, 2)) : std::string();
    // The separator just after "C:" is the root's and is dropped: "C:\b.txt" gives "C:".
    if (pos == 2 && DriveLetterOf(path)) return std::string(path.substr(0, 2));
    return std::string(path.substr(0, pos));
}

std::string FileNamePart(std::string_view path) {
    size_t pos = path.find_last_of("\\/");
    if (pos == std::string_view::npos) return std::string(path.substr(DriveLetterOf(path) ? 2 : 0));
    return std::string(path.substr(pos + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (name.empty()) return std::string(folder);
    std::string out(folder);
    // A bare "C:" counts as ending, so "C:" + "x" gives "C:x".
    bool folderEnds = IsSeparator(out.back()) || (out.size() == 2 && DriveLetterOf(out));
    size_t skip = 0;
    while (skip < name.size() && IsSeparator(name[skip])) ++skip;
    if (!folderEnds) {
        // The separator added follows the folder's style: '/' only when the folder has '/' and no
        // '\'.
        bool slashStyle = out.find('/') != std::string::npos && out.find('\\') == std::string::npos;
        out += slashStyle ? '/' : '\\';
    }
    out.append(name.substr(skip));
    return out;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    std::string folder;
    if (home == nullptr || home[0] != '/' || !FromHostPath(home, folder)) return std::string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool CurrentFolder(std::string& out) {
    std::vector<char> buf(4096);
    // A current folder longer than the 4096-byte buffer makes getcwd fail, and its errno is
    // recorded.
    if (getcwd(buf.data(), buf.size()) == nullptr) {
        SetLastFileError(ClassifyErrno(errno), errno);
        return false;
    }
    if (!FromHostPath(buf.data(), out)) {
        SetLastFileError(FileError::PathNotFound, 0);
        return false;
    }
    return true;
}

bool SetCurrentFolder(std::string_view programPath) {
    ResolvedPath r = ResolvePath(programPath);
    // Unlike ToHostPath, a removable drive with no medium fails here too.
    if (r.error != FileError::None) {
        SetLastFileError(r.error, 0);
        return false;
    }
    std::string target = r.hostPath.empty() ? r.driveFolder : r.hostPath;
    if (chdir(target.c_str()) != 0) {
        SetLastFileError(ClassifyErrno(errno), errno);
        return false;
    }
    return true;
}

}  // namespace host

namespace host {

std::string FinalPath(std::string_view programPath) {
    std::string hostPath;
    if (!ToHostPath(programPath, hostPath) || hostPath.empty()) return std::string(programPath);
    char buffer[PATH_MAX];
    // realpath needs the file to exist; when it does not, the path as given comes back.
    if (::realpath(hostPath.c_str(), buffer) == nullptr) return std::string(programPath);
    std::string out;
    return FromHostPath(buffer, out) ? out : std::string(programPath);
}

bool IsSymbolicLink(std::string_view programPath) {
    std::string hostPath;
    struct stat st{};
    // lstat looks at the last component itself rather than at what a link points to.
    return ToHostPath(programPath, hostPath) && !hostPath.empty() && ::lstat(hostPath.c_str(), &st) == 0 &&
           S_ISLNK(st.st_mode);
}

}  // namespace host
