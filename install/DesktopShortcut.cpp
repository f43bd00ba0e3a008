/*
 * Finds the user's desktop folder and writes a launcher desktop entry there for the installed
 * program. The desktop folder comes from the XDG_DESKTOP_DIR line of the user-dirs file under
 * XDG_CONFIG_HOME (or ~/.config), then from the XDG_DESKTOP_DIR variable, then from ~/Desktop.
 * BuildDesktopEntry turns the program paths into host paths and escapes them for the entry's keys.
 * CreateDesktopShortcut writes the entry to a uniquely named file beside the target, then replaces
 * the target with it.
 */
#include "install/DesktopShortcut.h"

#include "install/InstallPaths.h"
#include "platform/host/File.h"
#include "platform/host/Path.h"

#include <cstdlib>

namespace {

// Permission bits for the entry file: read, write and execute for the owner, read and execute for
// group and others.
constexpr unsigned kLauncherMode = 0755;
// Upper bound on how much of user-dirs.dirs is read; any text after this many bytes is never seen.
constexpr size_t kUserDirsLimit = 65536;

// A host path (UTF-8) from the environment, as a program path; "" when unset or not absolute.
std::string EnvironmentFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    std::string folder;
    // Only absolute values that FromHostPath can convert are accepted; anything else gives the
    // empty string, which callers treat as unset.
    if (value == nullptr || value[0] != '/' || !host::FromHostPath(value, folder))
        return std::string();
    return folder;
}

// The value of XDG_DESKTOP_DIR in the user-dirs file: "$HOME/..." or an absolute path.
std::string DesktopFromUserDirs(const std::string& home)
{
    std::string config = EnvironmentFolder("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    host::File file;
    if (!file.OpenReadOnly(config + "/user-dirs.dirs"))
        return std::string();
    // The buffer is filled with zeros up to the limit, read once from offset 0, then cut to the
    // byte count actually read.
    std::string text(kUserDirsLimit, '\0');
    size_t got = 0;
    if (!file.ReadAt(0, text.data(), text.size(), &got))
        return std::string();
    text.resize(got);

    // Walks the text line by line; start jumps past each newline, and the last line may lack one.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Leading blanks are skipped; blank lines and lines whose first visible character is # are
        // treated as comments.
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line.erase(0, first);
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // Trailing CR, spaces and tabs are trimmed, so a file with CRLF endings still ends in the
        // closing quote.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        // The value must be double-quoted; an unquoted value ends the search with no result
        // instead of going on to later lines.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return std::string();
        value = value.substr(1, value.size() - 2);
        // $HOME is expanded only as the whole value or when a slash follows: "$HOME/Desk" with
        // home /home/a becomes /home/a/Desk, while "$HOMEX" stays as it is and is then rejected as
        // not absolute.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = home + value.substr(5);
        if (value.empty() || value[0] != '/')
            return std::string();
        std::string folder;
        return host::FromHostPath(value, folder) ? folder : std::string();
    }
    return std::string();
}

// A string value of a desktop entry.
std::string EscapeString(const std::string& text)
{
    // Backslashes are doubled, and newline, tab and CR become two-character escapes, so each value
    // stays on its one line of the entry.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// One quoted argument of an Exec= value, before the string escapes.
std::string QuoteArgument(const std::string& argument)
{
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Sources are tried in order: user-dirs file, XDG_DESKTOP_DIR variable, then home/Desktop. The
// result is empty only when no home folder is known.
std::string GetDesktopFolder()
{
    const std::string home = GetHomeFolder();
    if (home.empty())
        return std::string();
    std::string desktop = DesktopFromUserDirs(home);
    if (desktop.empty())
        desktop = EnvironmentFolder("XDG_DESKTOP_DIR");
    if (desktop.empty())
        desktop = home + "/Desktop";
    return desktop;
}

// Fails when the folder has no absolute host path or the program path cannot be converted. Name
// and Comment are the file-name part of the host program path; Path loses trailing slashes, except
// a lone /.
bool BuildDesktopEntry(const std::string& folder, const std::string& programName,
                       std::string& contents)
{
    std::string hostFolder, hostProgram;
    if (!host::ToHostPath(folder, hostFolder) || hostFolder.empty() || hostFolder[0] != '/' ||
        !host::ToHostPath(host::JoinPath(folder, programName), hostProgram))
        return false;
    const std::string hostName = host::FileNamePart(hostProgram);
    while (hostFolder.size() > 1 && hostFolder.back() == '/')
        hostFolder.pop_back();
    contents = "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=" + EscapeString(hostName) + "\n"
               "Comment=" + EscapeString(hostName) + "\n"
               "Exec=" + EscapeString(QuoteArgument(hostProgram)) + "\n"
               "Path=" + EscapeString(hostFolder) + "\n"
               "Terminal=false\n";
    return true;
}

bool CreateDesktopShortcut(const std::string& folder, const std::string& programName,
                           std::string* written)
{
    std::string contents;
    const std::string desktop = GetDesktopFolder();
    if (desktop.empty() || !BuildDesktopEntry(folder, programName, contents))
        return false;
    // The entry file is named after the program name plus .desktop, not after the host file name.
    const std::string path = host::JoinPath(desktop, programName + ".desktop");
    // The intended path is reported before anything is written, so a caller can name it in a
    // failure message.
    if (written != nullptr)
        *written = path;
    if (!EnsureFolderPath(desktop, ""))
        return false;
    // Written beside the launcher and put in place whole, so a desktop never shows half of it.
    host::File out;
    // CreateUnique picks a fresh name starting from the target plus .$$$ and gives it the launcher
    // mode; Path() returns the name actually used.
    if (!out.CreateUnique(path + ".$$$", kLauncherMode)) return false;
    const std::string temporary = out.Path();
    bool ok = out.Write(contents.data(), contents.size()) && out.Flush();
    // Close runs even after a failed write so the handle is released; a failed close also fails
    // the whole write.
    ok = out.Close() && ok;
    ok = ok && host::ReplaceFile(temporary, path);
    // On any failure the temporary file is removed.
    if (!ok)
        host::DeleteFile(temporary);
    return ok;
}
