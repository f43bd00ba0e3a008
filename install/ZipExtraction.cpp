#include "install/ZipExtraction.h"

#include "archive/ZipApi.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/host/Text.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kFolderAttribute = 0x10;

// Where an item goes, or "" when its name cannot be placed safely in the folder.
std::string ItemTarget(const ZIP_ITEM_INFO& info, const std::string& targetFolder)
{
    const std::string name = info.name;
    if (info.attributes & kFolderAttribute)
        return IsSafeItemName(name) ? host::JoinPath(targetFolder, name) : std::string();
    const std::string last = GetFileNamePart(name);
    if (last.empty() || last == "." || last == ".." || last.find(':') != std::string::npos)
        return std::string();
    return host::JoinPath(targetFolder, last);
}

bool HasExtension(const std::string& name, const char* extension)
{
    const size_t n = std::strlen(extension);
    return name.size() > n && host::EqualsNoCase(name.substr(name.size() - n), extension);
}

// Whether a file already in the folder is the studio's own, which no installation replaces: a
// database, its users file, a backup or packed backup, the computer list, the settings; or any
// file a running copy has open (it holds a byte range of it).
bool IsStudioFileThere(const std::string& path)
{
    if (!host::FileExists(path)) return false;
    const std::string name = GetFileNamePart(path);
    for (const char* extension : {".dbs", ".rgs", ".usr", ".cfg"})
        if (HasExtension(name, extension)) return true;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.size() - dot == 4 &&
        (host::EqualsNoCase(name.substr(dot, 3), ".BK") || host::EqualsNoCase(name.substr(dot, 3), ".ZP")))
        return true;
    host::File probe;
    // A file that cannot be tested is kept too.
    if (!probe.OpenExisting(path)) return true;
    constexpr uint64_t kEveryByte = uint64_t{1} << 62;
    if (!probe.Lock(0, kEveryByte)) return true;
    probe.Unlock(0, kEveryByte);
    return false;
}

}  // namespace

int UnzipArchive(const std::string& zipPath, const std::string& targetFolder)
{
    host::SetCurrentFolder(targetFolder);
    HZIP zip = OpenUnzipFile(zipPath);
    if (zip == nullptr) {
        GetResponse(Format("Error in unZIPping %s", zipPath.c_str()), MB_OK);
        return 1;
    }
    ZIP_ITEM_INFO info;
    int count = 0;
    if (GetUnzipItem(zip, -1, &info) == 0)
        count = info.index;
    std::vector<std::string> failed;
    std::string kept;
    for (int i = 0; i < count; ++i) {
        if (GetUnzipItem(zip, i, &info) != 0) {
            failed.push_back(Format("item %d", i + 1));
            continue;
        }
        const std::string target = ItemTarget(info, targetFolder);
        // Each item is written beside its place and renamed over it; the studio's files stay.
        if (!target.empty() && !(info.attributes & kFolderAttribute) && IsStudioFileThere(target)) {
            kept += "\n" + GetFileNamePart(target);
            continue;
        }
        if (target.empty() || UnzipItemToFile(zip, i, target) != 0)
            failed.push_back(info.name);
    }
    CloseUnzip(zip);
    if (!kept.empty())
        GetResponse(Format("The studio's own files in %s were kept as they were:%s", targetFolder.c_str(),
                           kept.c_str()),
                    MB_OK);
    if (failed.empty())
        return 0;
    std::string names;
    for (const std::string& name : failed)
        names += "\n" + name;
    GetResponse(Format("Error in unZIPping %s\nThese items were not extracted:%s",
                       zipPath.c_str(), names.c_str()),
                MB_OK);
    return 2;
}
