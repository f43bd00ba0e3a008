/*
 * Works out and checks the installer's folders: its own location, the home and default target
 * folders, the target folder the user typed, folder creation and the search for the zip.
 * ToDriveFolder maps a host folder onto the drive whose folder is its longest matching prefix,
 * giving a drive-letter path with backslashes. CheckTargetPath trims and expands typed text and
 * returns either a normalised folder or a message.
 */
#include "install/InstallPaths.h"

#include "common/DataPaths.h"
#include "platform/host/Drives.h"
#include "platform/host/File.h"
#include "platform/host/Path.h"
#include "platform/host/Process.h"

#include <cstdlib>
#include <vector>

namespace {

// Text that is entirely blank gives the empty string.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A lone / is kept, so the root stays a valid path.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// True for a drive letter, colon and separator such as C:\x; a bare C: does not count.
bool IsDrivePath(const std::string& path)
{
    return path.size() >= 3 && host::DriveLetterOf(path) != 0 && host::IsSeparator(path[2]);
}


}  // namespace

std::string GetInstallerExePath()
{
    return host::ExecutablePath();
}

std::string GetInstallerFolder()
{
    return ToDriveFolder(host::DirectoryPart(GetInstallerExePath()));
}

std::string ToDriveFolder(const std::string& folder)
{
    std::string unchanged = folder;
    // The fallback always ends with a separator: a backslash when the folder has a drive letter or
    // no forward slash, otherwise /.
    if (unchanged.empty() || !host::IsSeparator(unchanged.back()))
        unchanged += host::DriveLetterOf(folder) != 0 || folder.find('/') == std::string::npos
                         ? '\\'
                         : '/';
    std::string hostFolder;
    // A folder that already has a drive letter, or that has no host path, is returned unchanged.
    if (host::DriveLetterOf(folder) != 0 || !host::ToHostPath(folder, hostFolder))
        return unchanged;
    hostFolder = WithoutTrailingSlash(hostFolder);

    const host::DriveEntry* best = nullptr;
    std::string bestFolder;
    const std::vector<host::DriveEntry> drives = host::Drives::All();
    for (const host::DriveEntry& drive : drives) {
        const std::string driveFolder = WithoutTrailingSlash(drive.folder);
        // Only a longer drive folder can replace the current best, so the longest match wins and,
        // of equal lengths, the first one found is kept.
        if (driveFolder.empty() || driveFolder.size() <= bestFolder.size())
            continue;
        // A match must end on a path boundary: with drive folder /mnt/d, /mnt/d/x matches but
        // /mnt/dx does not; a drive at / matches every absolute folder.
        if (hostFolder == driveFolder ||
            (hostFolder.compare(0, driveFolder.size(), driveFolder) == 0 &&
             (driveFolder == "/" || hostFolder[driveFolder.size()] == '/'))) {
            best = &drive;
            bestFolder = driveFolder;
        }
    }
    if (best == nullptr)
        return unchanged;

    std::string rest = hostFolder.substr(bestFolder.size());
    while (!rest.empty() && rest.front() == '/')
        rest.erase(rest.begin());
    std::string programRest;
    if (!host::FromHostPath(rest, programRest))
        return unchanged;
    for (char& c : programRest)
        if (c == '/')
            c = '\\';
    std::string result = std::string(1, best->letter) + ":\\" + programRest;
    if (!programRest.empty())
        result += '\\';
    return result;
}

std::string GetHomeFolder()
{
    return host::HomeFolder();
}

std::string GetDefaultTargetFolder()
{
    const std::string home = GetHomeFolder();
    // Empty when the home folder is unknown; otherwise home joined with the program name.
    return home.empty() ? std::string() : host::JoinPath(home, kProgramName);
}

bool CheckTargetPath(const std::string& typed, std::string& folder, std::string& message)
{
    std::string path = Trim(typed);
    if (path.empty()) {
        message = "No path name given";
        return false;
    }
    // A lone ~ or a leading ~/ is replaced by the home folder when one is known; forms like ~user
    // stay as typed.
    if (path == "~" || path.compare(0, 2, "~/") == 0) {
        const std::string home = GetHomeFolder();
        if (!home.empty())
            path = home + path.substr(1);
    }
    // Text with no slash or backslash anywhere is refused.
    if (path.find_first_of("\\/") == std::string::npos) {
        message = "Invalid path";
        return false;
    }
    // Only absolute host paths and drive paths pass; the message suggests a folder under home, or
    // under /home/user when home is unknown.
    if (path[0] != '/' && !IsDrivePath(path)) {
        const std::string home = GetHomeFolder();
        message = "Invalid path, should have format " +
                  host::JoinPath(home.empty() ? "/home/user" : home, "FolderName");
        return false;
    }
    // Trailing separators are trimmed, except from / or a drive root such as C:\; /opt/app//
    // becomes /opt/app.
    while (path.size() > 1 && host::IsSeparator(path.back()) &&
           !(path.size() == 3 && IsDrivePath(path)))
        path.pop_back();
    folder = path;
    message.clear();
    return true;
}

bool EnsureFolderPath(const std::string& root, const std::string& relative)
{
    // The root is created first, then the relative part below it when one is given.
    if (!host::MakeFolders(root))
        return false;
    return relative.empty() || host::MakeFolders(host::JoinPath(root, relative));
}

int FindZipFile(const std::string& folder, std::string& name)
{
    std::vector<std::string> names, dates;
    // Takes the first listed name containing .zip anywhere; returns 1 with name set, or 0 when
    // none matches.
    ListFilesWithDates(host::JoinPath(folder, "*.*"), names, dates, 0);
    for (const std::string& entry : names) {
        if (entry.find(".zip") != std::string::npos) {
            name = entry;
            return 1;
        }
    }
    return 0;
}
