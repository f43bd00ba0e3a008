/*
 * Finds the folder for the program's data files from the two globals the application sets, builds
 * paths in it or in the current folder, and lists files with their last-write times. Each file
 * time goes through LocalDateOf into the day-count date that FormatDateTime prints. A time the
 * clock cannot convert becomes 0.0: FormatFileTime turns that into "", while GetFileDateText and
 * ListFilesWithDates pass it on and show "Invalid date/time".
 */
#include "common/DataPaths.h"

#include "common/DateTime.h"
#include "platform/host/Clock.h"
#include "platform/host/Directory.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"

std::string DatabaseFolder;
std::string ProgramFolder;

namespace {

// A file time as a local day-count date; 0.0 when the clock cannot convert it.
DATE LocalDateOf(time_t when)
{
    host::LocalTime t;
    if (!host::Clock::ToLocal(when, t))
        return 0.0;
    DATE date = 0.0;
    // A leap second (60) is read as 59, since FieldsToDate refuses seconds above 59 and the whole
    // time would otherwise become 0.0.
    if (!FieldsToDate(t.year, t.month, t.day, t.hour, t.minute, t.second > 59 ? 59 : t.second,
                      date))
        return 0.0;
    return date;
}

}  // namespace

const std::string& DataFolder() { return !DatabaseFolder.empty() ? DatabaseFolder : ProgramFolder; }

std::string BuildDataFilePath(const std::string& name, const std::string& extension)
{
    std::string ext = extension;
    // ".bak" and "bak" give the same result: with folder C:\Data and name X both make
    // C:\Data\X.bak.
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    const std::string& folder = DataFolder();
    if (!folder.empty()) {
        if (ext.empty())
            return Format("%s\\%s", folder.c_str(), name.c_str());
        return Format("%s\\%s.%s", folder.c_str(), name.c_str(), ext.c_str());
    }
    if (ext.empty())
        return name;
    return Format("%s.%s", name.c_str(), ext.c_str());
}

std::string GetPathInCurrentFolder(const std::string& name)
{
    std::string folder;
    if (!host::CurrentFolder(folder))
        return name;
    return Format("%s\\%s", folder.c_str(), name.c_str());
}

std::string GetFolderPart(const std::string& path)
{
    // Quotes are dropped wherever they stand, not only at the ends, before the last '\' or '/' is
    // looked for.
    std::string clean;
    clean.reserve(path.size());
    for (char c : path)
        if (c != '"')
            clean += c;
    const size_t slash = clean.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : clean.substr(0, slash);
}

std::string GetFileDateText(const std::string& path)
{
    std::vector<host::DirEntry> entries;
    // A pattern that matches several entries gives the time of the first one listed.
    if (!host::ListDirectory(path, entries) || entries.empty())
        return std::string();
    return FormatDateTime(LocalDateOf(entries.front().modified), "%m/%d/%Y %H:%M");
}

std::string FormatFileTime(time_t when, const std::string& pattern)
{
    const DATE date = LocalDateOf(when);
    return date == 0.0 ? std::string() : FormatDateTime(date, pattern);
}

void ListFilesWithDates(const std::string& pattern, std::vector<std::string>& names,
                        std::vector<std::string>& dates, int prefix)
{
    std::vector<host::DirEntry> entries;
    if (!host::ListDirectory(pattern, entries) || entries.empty())
        return;
    std::string lead;
    if (prefix == 1) {
        lead = GetFolderPart(pattern);
        if (!lead.empty())
            lead += '\\';
    }
    for (const host::DirEntry& entry : entries) {
        names.push_back(Format("%s%s", lead.c_str(), entry.name.c_str()));
        dates.push_back(FormatDateTime(LocalDateOf(entry.modified), "%a, %b %d, %Y %I:%M %p"));
    }
}
