#include "common/ListHelpers.h"

#include "platform/host/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/Backup.h"
#include "common/FileCopy.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "common/WaitForOthers.h"
#include "platform/host/Clock.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Directory.h"
#include "platform/host/Path.h"

namespace {

// Adds `value` by mode when `found` is false; gives 1 when it was found.
template <class T>
int AddByMode(bool found, const T& value, std::vector<T>& list, char mode) {
    if (found)
        return 1;
    if (mode == 'A')
        list.push_back(value);
    else if (mode == 'I')
        list.insert(list.begin(), value);
    return 0;
}

template <class T>
int IndexOf(const T& value, const std::vector<T>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return static_cast<int>(i);
    return -1;
}

bool SameToTheSecond(DATE a, DATE b) { return std::llround((a - b) * 86400.0) == 0; }

template <class T>
void SortPlain(std::vector<T>& list) {
    list_sort::HeapSort(
        list.size(), [&](size_t i, size_t j) { return list[i] < list[j]; },
        [&](size_t i, size_t j) { std::swap(list[i], list[j]); });
}

} // namespace

int AddUniqueNumber(uint32_t value, std::vector<uint32_t>& list, char mode) {
    return AddByMode(IndexOf(value, list) >= 0, value, list, mode);
}

int AddUniqueByte(uint8_t value, std::vector<uint8_t>& list, char mode) {
    return AddByMode(IndexOf(value, list) >= 0, value, list, mode);
}

int AddUniqueDate(DATE value, std::vector<DATE>& list, char mode) {
    bool found = false;
    for (DATE entry : list)
        if (SameToTheSecond(entry, value)) {
            found = true;
            break;
        }
    return AddByMode(found, value, list, mode);
}

int AddUniqueString(const std::string& value, std::vector<std::string>& list, char mode) {
    return AddByMode(IndexOf(value, list) >= 0, value, list, mode);
}

int FindNumber(uint32_t value, const std::vector<uint32_t>& list) { return IndexOf(value, list); }

int FindString(const std::string& value, const std::vector<std::string>& list) {
    return IndexOf(value, list);
}

namespace list_sort {

void SetWaitBoxTotal(IProgressReport* box, size_t total) { box->SetTotal(static_cast<int>(total)); }

void SetWaitBoxProgress(IProgressReport* box, size_t done) {
    box->SetProgress(static_cast<int>(done));
}

} // namespace list_sort

void SortNumbers(std::vector<uint32_t>& list) { SortPlain(list); }

void SortDates(std::vector<double>& list) { SortPlain(list); }

void SortStrings(std::vector<std::string>& list) { SortPlain(list); }

void SortStringsByLetters(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return host::CompareByLetters(a, b) < 0; });
}

uint32_t MakeTypedKey(uint8_t type, uint32_t number) {
    if (number >= (1u << 24))
        return 0xFFFFFFFFu;
    return (uint32_t(type) << 24) + number;
}

void SplitTypedKey(uint32_t key, uint8_t& type, uint32_t& number) {
    type = static_cast<uint8_t>(key >> 24);
    number = key & 0xFFFFFFu;
}

std::FILE* OpenTextFile(const std::string& path, const char* mode) {
    return host::OpenStream(path, mode);
}

int FileExists(const std::string& path) {
    std::vector<host::DirEntry> entries;
    return host::ListDirectory(path, entries) && !entries.empty() ? 1 : 0;
}

uint32_t GetFileSize32(const std::string& path) {
    uint64_t size = 0;
    if (!host::GetFileSize(path, size))
        return 0;
    return static_cast<uint32_t>(size);
}

int CountFileLines(const std::string& path) {
    std::FILE* file = OpenTextFile(path, "r");
    if (file == nullptr)
        return 0;
    char line[1024];
    int count = 0;
    while (std::fgets(line, sizeof line, file) != nullptr)
        ++count;
    std::fclose(file);
    return count;
}

void GetGenerationNames(const std::string& databaseName, char kind, int count,
                        std::vector<std::string>& names) {
    names.clear();
    names.emplace_back();
    for (int generation = 0; generation < count; ++generation)
        names.push_back(databaseName + GetBackupExtension(kind, generation));
}

bool RotateGenerations(const std::string& databaseName, char kind, int count) {
    std::vector<std::string> names;
    GetGenerationNames(databaseName, kind, count, names);
    for (int k = count; k >= 2; --k) {
        // A generation without a backup extension would name the database itself.
        if (GetBackupExtension(kind, k - 1).empty() || GetBackupExtension(kind, k - 2).empty())
            continue;
        const std::string& newer = names[static_cast<size_t>(k - 1)];
        const std::string& older = names[static_cast<size_t>(k)];
        if (!host::FileExists(newer)) {
            if (host::FileExists(older))
                host::DeleteFile(older);
            continue;
        }
        // Renamed over the older one in one step: the older goes only when the newer took its
        // place. A generation that could not move stays, and so does every newer one.
        if (!host::ReplaceFile(newer, older)) {
            GetResponse(Format("Backup file %s could not be renamed to %s.\nIt was kept, and no new "
                               "backup was saved over it.",
                               ShownPath(newer).c_str(), ShownPath(older).c_str()),
                        MB_OK);
            return false;
        }
    }
    return true;
}

namespace {

// The byte of the database file whose lock gives a desk its turn at the generations: past every
// range the database itself locks.
constexpr uint64_t kGenerationLockOffset = uint64_t{1} << 34;

// Waits a few seconds for the generations' lock; false when another desk keeps it. A database
// file this desk cannot open for writing (missing, or read only) gives no lock: the generations
// are then changed without one.
bool LockGenerations(const std::string& databaseFile, host::File& file)
{
    if (!file.OpenExisting(databaseFile)) return true;
    uint32_t pause = 1;
    CWaitForOthers wait("Waiting for another user to finish with the backups of " + ShownPath(databaseFile) + ".");
    for (int attempt = 0; attempt < 120; ++attempt) {
        if (file.Lock(kGenerationLockOffset, 1)) return true;
        wait.Pause(pause);
        pause = std::min<uint32_t>(pause * 2, 50);
    }
    file.Close();
    return false;
}

}  // namespace

bool IsBackupGenerationName(const std::string& path)
{
    const std::string name = GetFileNamePart(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) return false;
    std::string kind = name.substr(dot + 1);
    for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return (kind.rfind("BK", 0) == 0 || kind.rfind("PK", 0) == 0 || kind.rfind("ZP", 0) == 0) && kind[2] >= 'A' &&
           kind[2] <= 'Z';
}

bool IsDatedArchiveName(const std::string& path)
{
    const std::string name = GetFileNamePart(path);
    return name.size() > 8 && host::EqualsNoCase(name.substr(0, 4), "arc_") &&
           host::EqualsNoCase(name.substr(name.size() - 4), ".pak");
}

bool KeepReplacedCopy(const std::string& target, int count, const std::string& fresh, std::string* keptAs)
{
    const std::string root = StripExtension(target);
    if (!IsBackupGenerationName(target)) return PutInNewGeneration(root, 'B', count, fresh, keptAs);
    if (keptAs != nullptr) keptAs->clear();
    host::File turn;
    if (!LockGenerations(root + ".dbs", turn)) {
        GetResponse(Format("The backups of %s are being changed at another computer.\nThe new backup was not "
                           "saved; please try again.",
                           ShownPath(root).c_str()),
                    MB_OK);
        return false;
    }
    for (int generation = std::max(1, std::min(count, 26)); generation < 26; ++generation) {
        const std::string name = root + GetBackupExtension('B', generation);
        if (host::FileExists(name)) continue;
        if (!host::RenameFile(fresh, name)) return false;
        if (keptAs != nullptr) *keptAs = name;
        return true;
    }
    return false;
}

int ReplacedCopyGenerations(int configured) { return std::clamp(configured, kFewestReplacedCopies, 26); }

bool PutInNewGeneration(const std::string& databaseName, char kind, int count, const std::string& fresh,
                        std::string* keptAs, const std::function<void(const std::string&)>& whilePlaced)
{
    if (keptAs != nullptr) keptAs->clear();
    if (GetBackupExtension(kind, 0).empty()) return false;
    count = std::max(1, std::min(count, 26));
    host::File turn;
    if (!LockGenerations(databaseName + ".dbs", turn)) {
        GetResponse(Format("The backups of %s are being changed at another computer.\nThe new backup was not "
                           "saved; please try again.",
                           ShownPath(databaseName).c_str()),
                    MB_OK);
        return false;
    }
    std::vector<std::string> names;
    GetGenerationNames(databaseName, kind, count, names);
    // Every step made, to be undone in reverse: {from, to}.
    std::vector<std::pair<std::string, std::string>> moved;
    std::string failedFrom, failedTo;
    // The oldest is only set aside: it goes once the new one is in place.
    std::string setAside;
    if (count > 1 && host::FileExists(names[count])) {
        setAside = MakeScratchBeside(names[count]);
        if (!setAside.empty() && host::ReplaceFile(names[count], setAside)) {
            moved.emplace_back(names[count], setAside);
        } else {
            failedFrom = names[count];
            failedTo = setAside.empty() ? names[count] : setAside;
            if (!setAside.empty()) host::DeleteFile(setAside);
            setAside.clear();
        }
    }
    for (int k = count - 1; failedFrom.empty() && k >= 1; --k) {
        if (!host::FileExists(names[k])) continue;
        if (host::RenameFile(names[k], names[k + 1])) {
            moved.emplace_back(names[k], names[k + 1]);
        } else {
            failedFrom = names[k];
            failedTo = names[k + 1];
        }
    }
    if (failedFrom.empty() && !host::ReplaceFile(fresh, names[1])) {
        failedFrom = fresh;
        failedTo = names[1];
    }
    if (failedFrom.empty()) {
        if (!setAside.empty()) host::DeleteFile(setAside);
        if (keptAs != nullptr) *keptAs = names[1];
        if (whilePlaced) whilePlaced(names[1]);
        return true;
    }
    for (auto step = moved.rbegin(); step != moved.rend(); ++step) host::RenameFile(step->second, step->first);
    std::string kept = fresh;
    for (int generation = count; generation < 26; ++generation) {
        const std::string name = databaseName + GetBackupExtension(kind, generation);
        if (host::FileExists(name)) continue;
        if (host::RenameFile(fresh, name)) kept = name;
        break;
    }
    if (keptAs != nullptr) *keptAs = kept;
    GetResponse(Format("Backup file %s could not be renamed to %s.\nEvery earlier backup was kept, and the new "
                       "backup was saved as %s.",
                       ShownPath(failedFrom).c_str(), ShownPath(failedTo).c_str(), ShownPath(kept).c_str()),
                MB_OK);
    return false;
}
