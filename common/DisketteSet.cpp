#include "common/DisketteSet.h"

#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "platform/host/Clock.h"
#include "platform/host/Drives.h"
#include "platform/host/File.h"
#include "platform/host/FileActs.h"
#include "platform/host/FileBeside.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"
#include "platform/host/WaitCursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t kPauseAfterPieceMs = 4000;
// Bytes of a piece read and written at a time when a set is put back together.
constexpr uint32_t kRecombineBlock = 64 * 1024;

void Trace(const std::string& line)
{
    if (DiagnosticLevel > 0)
        WriteDiagnosticString(line);
}

bool IsRemovable(char drive)
{
    return host::Drives::TypeOf(Format("%c:\\", drive)) == host::DriveType::Removable;
}

// The whole buffer, or false after "Can't allocate memory for operation.".
bool Allocate(std::vector<char>& buffer, uint64_t size)
{
    try {
        if (size > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
        buffer.resize(static_cast<size_t>(size));
        return true;
    } catch (const std::bad_alloc&) {
        GetResponse("Can't allocate memory for operation.", MB_OK);
        return false;
    }
}

// Whether the diskette in the drive carries, under `destination`, piece `piece` (one already
// written in this run, before `current`) of the set held in `data`.
bool HoldsEarlierPiece(char drive, const std::string& destination, const std::vector<char>& data,
                       uint32_t current, uint32_t& piece)
{
    uint32_t total = 0, offset = 0, size = 0;
    if (ReadRecombineInfo(GetRecombineInfoPath(drive), piece, total, offset, size) == 0)
        return false;
    if (total != data.size() || piece >= current || uint64_t{offset} + size > total)
        return false;
    host::File file;
    if (!file.OpenReadOnly(destination) || file.Size() != static_cast<int64_t>(size))
        return false;
    std::vector<char> bytes(size);
    size_t got = 0;
    if (!file.ReadAt(0, bytes.data(), size, &got) || got != size)
        return false;
    return std::memcmp(bytes.data(), data.data() + offset, size) == 0;
}

enum class PieceResult { Written, NotOpened, NotWritten, NoSpace };

// Writes one piece and its info file; on a failed write removes what was written.
PieceResult WritePiece(const std::string& destination, const std::string& infoPath,
                       const std::vector<char>& data, uint32_t piece, uint32_t offset,
                       uint32_t size)
{
    host::File out;
    if (!out.Open(destination, host::File::Access::ReadWrite,
                  host::File::Disposition::CreateAlways))
        return PieceResult::NotOpened;
    bool written = out.Write(data.data() + offset, size) && out.Flush();
    host::FileError error = written ? host::FileError::None : out.LastError();
    if (!out.Close() && written) {
        written = false;
        error = out.LastError();
    }
    if (written && WriteRecombineInfo(infoPath, piece, offset, size, static_cast<uint32_t>(data.size())) != 1) {
        written = false;
        error = host::FileError::Other;
    }
    if (written)
        return PieceResult::Written;
    host::DeleteFile(destination);
    host::DeleteFile(infoPath);
    return error == host::FileError::DiskFull ? PieceResult::NoSpace : PieceResult::NotWritten;
}

// Whether a later info line continues the set: same total, the next piece at the next offset,
// within the total.
bool ContinuesSet(uint32_t piece, uint32_t total, uint32_t offset, uint32_t size,
                  uint32_t expectedPiece, uint32_t expectedTotal, uint32_t expectedOffset)
{
    return total == expectedTotal && piece == expectedPiece && offset == expectedOffset &&
           uint64_t{offset} + size <= total;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && host::FolderExists(a) && host::FolderExists(b) &&
           host::SameFile(a, b);
}

}  // namespace

namespace {

// Whether some handle, of this copy of the program or another, holds a lock on the file: a
// database open at a desk holds one as long as it is open.
bool IsLockedByAnyone(const std::string& path)
{
    host::File probe;
    if (!probe.OpenExisting(path)) return false;
    constexpr uint64_t kEverything = uint64_t{1} << 62;
    return !probe.CanLock(0, kEverything);
}

// Whether the drive holds a file that a desk has open, or the users file of one; the user is then
// told that nothing was deleted.
bool RefuseWhileInUse(char drive, const std::vector<std::string>& names)
{
    const std::optional<host::DriveEntry> entry = host::Drives::Find(drive);
    if (entry && (SameFolder(entry->folder, ProgramFolder) || SameFolder(entry->folder, DatabaseFolder))) {
        GetResponse(Format("Drive %c: holds the program or the database. Nothing was deleted.", drive), MB_OK);
        return true;
    }
    for (const std::string& name : names) {
        const std::string path = Format("%c:%s", drive, name.c_str());
        const std::string database = StripExtension(path) + ".dbs";
        const size_t dot = name.rfind('.');
        const bool users = dot != std::string::npos && host::EqualsNoCase(name.substr(dot), ".rgs");
        if (!IsLockedByAnyone(path) && !(users && host::FileExists(database) && IsLockedByAnyone(database)))
            continue;
        GetResponse(Format("Drive %c: holds %s, a database or registration file in use at a computer.\nNothing "
                           "was deleted.",
                           drive, name.c_str()),
                    MB_OK);
        return true;
    }
    // A studio kept on the diskette is no set's piece: only the clerk deletes it, outside the program.
    for (const std::string& name : names) {
        if (IsDisketteSetPiece(Format("%c:%s", drive, name.c_str()))) continue;
        GetResponse(Format("Drive %c: holds %s, a database or registration file of a studio.\nNothing was "
                           "deleted.",
                           drive, name.c_str()),
                    MB_OK);
        return true;
    }
    return false;
}

}  // namespace

bool PrepareDiskette(char drive)
{
    const std::optional<host::DriveEntry> entry = host::Drives::Find(drive);
    if (!entry || entry->type != host::DriveType::Removable) {
        GetResponse(Format("Drive %c: is not a removable drive. Nothing was deleted.", drive), MB_OK);
        return false;
    }
    while (!HasDiskette(drive))
        if (GetResponse(NoDisketteText(drive) + "\nTry again?", MB_YESNO) != IDYES) return false;
    std::vector<std::string> names, dates;
    ListFilesWithDates(Format("%c:\\*.*", drive), names, dates, 0);
    if (names.empty())
        return true;
    if (RefuseWhileInUse(drive, names))
        return false;
    std::string list;
    for (const std::string& n : names)
        list += n + "\n";
    if (!ConfirmLosingData(Format("The diskette in drive %c: holds these files:\n%sDelete them to make room "
                                  "for the backup?",
                                  drive, list.c_str())))
        return false;
    return ClearDiskette(drive) == 1;
}

bool HasDiskette(char drive)
{
    const std::optional<host::DriveEntry> entry = host::Drives::Find(drive);
    return entry && !entry->folder.empty() && host::FolderExists(entry->folder);
}

std::string NoDisketteText(char drive)
{
    const std::optional<host::DriveEntry> entry = host::Drives::Find(drive);
    const std::string folder = entry && !entry->folder.empty() ? entry->folder : std::string("(none)");
    return Format("No diskette in drive %c:\nDrive %c: is the folder %s.", drive, drive, folder.c_str());
}

std::string GetRecombineInfoPath(char drive)
{
    return Format("%c:RecombineInfo.dat", drive);
}

int WriteRecombineInfo(const std::string& path, uint32_t piece, uint32_t offset, uint32_t size,
                       uint32_t total)
{
    std::string line = Format("%u,%u,%u,%u\n", piece, offset, size, total);
    line.pop_back();  // the file is written in binary: the line ends in CR LF
    // Written beside and renamed: a link under the file's name is replaced, never followed.
    const bool written = host::WriteFileBeside(path, line + "\r\n");
    Trace(Format("FileCopyToFloppies save %s in %s\n", line.c_str(), path.c_str()));
    return written ? 1 : 0;
}

int ReadRecombineInfo(const std::string& path, uint32_t& piece, uint32_t& total, uint32_t& offset,
                      uint32_t& size)
{
    std::FILE* file = OpenTextFile(path, "rb");
    if (file == nullptr)
        return 0;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read)
        return 0;
    std::vector<std::string> fields;
    if (SplitString(line, ",", fields, 0, 1) != 4)
        return 0;
    uint32_t values[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Digits, then only the line end: anything else is not this file's line.
        const std::string& field = fields[static_cast<size_t>(i)];
        size_t end = field.find_first_not_of("0123456789");
        if (end == 0 || field.empty() || field.find_first_not_of(" \t\r\n", end == std::string::npos ? field.size()
                                                                                   : end)
                            != std::string::npos)
            return 0;
        const unsigned long long value = std::strtoull(field.c_str(), nullptr, 10);
        if (value > std::numeric_limits<uint32_t>::max())
            return 0;
        values[i] = static_cast<uint32_t>(value);
    }
    piece = values[0];
    offset = values[1];
    size = values[2];
    total = values[3];
    return 1;
}

uint64_t GetDisketteFreeSpace(char drive, uint64_t* total)
{
    const std::string root = Format("%c:\\", drive);
    const host::DriveType type = host::Drives::TypeOf(root);
    if (type != host::DriveType::Removable && type != host::DriveType::CdRom) {
        GetResponse("Not removable drive.", MB_OK);
        return 0;
    }
    host::WaitCursor wait;
    uint64_t freeBytes = 0, totalBytes = 0;
    if (!host::Drives::FreeSpace(root, freeBytes, &totalBytes))
        return 0;  // no medium in the drive: no room either
    if (type == host::DriveType::Removable && totalBytes > host::kDisketteCapacity &&
        GetResponse("Possible problem with drive, since available space greater than normal "
                    "floppy.\n Continue?", MB_YESNO) != IDYES)
        return 0;
    if (total != nullptr)
        *total = totalBytes;
    return freeBytes;
}

bool IsDisketteSetPiece(const std::string& path)
{
    const std::string name = GetFileNamePart(path);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (host::EqualsNoCase(extension, ".dbs")) return false;
    // A users file or backup beside its database belongs to that studio; one alone goes with a set.
    const bool studioKept = host::EqualsNoCase(extension, ".rgs") || IsBackupGenerationName(path);
    return !(studioKept && host::FileExists(StripExtension(path) + ".dbs"));
}

int ClearDiskette(char drive)
{
    host::FileRoad road(kDisketteSetRoad, IsDisketteSetPiece);
    if (!IsRemovable(drive)) {
        GetResponse("Not removable drive.", MB_OK);
        return 0;
    }
    std::vector<std::string> names, dates;
    ListFilesWithDates(Format("%c:*.*", drive), names, dates, 0);
    if (RefuseWhileInUse(drive, names))
        return 0;
    int result = 1;
    for (const std::string& name : names)
        if (!host::DeleteFile(Format("%c:%s", drive, name.c_str())))
            result = 0;
    return result;
}

int FileCopyToFloppies(const std::string& source, const std::string& destination, int ask,
                       int emptyFirst, int emptyFurther)
{
    if (ask == 1 && FileExists(destination) == 1 &&
        !ConfirmLosingData(Format("File %s exists.\n Overwrite?", ShownPath(destination).c_str())))
        return 1;
    uint64_t size = 0;
    if (!host::GetFileSize(source, size))
        size = 0;
    const char drive = destination.empty() ? '\0' : destination[0];
    const std::string infoPath = GetRecombineInfoPath(drive);
    if (emptyFirst == 1)
        ClearDiskette(drive);

    if (size < GetDisketteFreeSpace(drive, nullptr)) {
        const int result = CopyFileWithRetry(source, destination, 0, 1);
        // An info file left from an earlier set would make the restore treat this whole file
        // as a piece of that set.
        if (result == 0 && host::FileExists(infoPath))
            host::DeleteFile(infoPath);
        return result;
    }

    std::vector<char> data;
    if (!Allocate(data, size))
        return 1;
    {
        host::File in;
        size_t got = 0;
        if (!in.OpenReadOnly(source) || !in.ReadAt(0, data.data(), data.size(), &got) ||
            got != data.size())
            return 1;
    }
    const uint32_t total = static_cast<uint32_t>(data.size());
    uint32_t piece = 0;
    uint32_t offset = 0;
    for (;;) {
        Trace(Format("FileCopyToFloppies %s to %s, offset %u, size %u\n", source.c_str(),
                     destination.c_str(), offset, total));
        if (!HasDiskette(drive)) {
            if (GetResponse(NoDisketteText(drive) + "\nTry again?", MB_YESNO) == IDYES)
                continue;
            return 1;
        }
        if (offset > 0) {
            uint32_t held = 0;
            if (HoldsEarlierPiece(drive, destination, data, piece, held)) {
                if (GetResponse(Format("This diskette holds part %u of the file being copied.\n"
                                       "Insert next diskette",
                                       held + 1),
                                MB_OKCANCEL) != IDOK)
                    return 1;
                continue;
            }
            // A later diskette is emptied only when the user agrees, as the first one is;
            // refused, the piece goes beside its files when there is room.
            if (emptyFurther == 1)
                PrepareDiskette(drive);
        }
        const uint64_t freeBytes = GetDisketteFreeSpace(drive, nullptr);
        int64_t amount = static_cast<int64_t>(freeBytes) - kDisketteReserve;
        if (amount < 0) {
            Trace(Format("FileCopyToFloppies Insufficient space on floppy %u\n",
                         static_cast<uint32_t>(freeBytes)));
            if (GetResponse("Insufficient space on floppy. Try again?", MB_YESNO) == IDYES)
                continue;
            return 1;
        }
        Trace(Format("FileCopyToFloppies  offset %u, nAmountToSave %u\n", offset,
                     static_cast<uint32_t>(amount)));
        if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(amount) > total) {
            amount = total - offset;
            Trace(Format("FileCopyToFloppies reset nAmountToSave %u\n",
                         static_cast<uint32_t>(amount)));
        }
        const PieceResult written = WritePiece(destination, infoPath, data, piece, offset,
                                               static_cast<uint32_t>(amount));
        if (written != PieceResult::Written) {
            // A diskette that filled up while the piece was written says so, as one found too full.
            if (GetResponse(written == PieceResult::NotOpened ? "Can't open output file on floppy. Try again?"
                            : written == PieceResult::NoSpace ? "Insufficient space on floppy. Try again?"
                                                              : "Can't write output file on floppy. Try again?",
                            MB_YESNO) == IDYES)
                continue;
            return 1;
        }
        host::Clock::Sleep(kPauseAfterPieceMs);
        offset += static_cast<uint32_t>(amount);
        Trace(Format("FileCopyToFloppies after write reset nOffset %u\n", offset));
        if (offset >= total) {
            Trace("FileCopyToFloppies done\n");
            return 0;
        }
        ++piece;
        Trace("FileCopyToFloppies go to next\n");
        GetResponse("Insert next diskette", MB_OK);
    }
}

int FileCopyFromFloppies(const std::string& source, const std::string& destination, int ask)
{
    const char drive = source.empty() ? '\0' : source[0];
    if (FileExists(GetRecombineInfoPath(drive)) == 0)
        return CopyFileWithRetry(source, destination, ask, 0);
    return RecombineDisketteSet(source, destination);
}

int RecombineDisketteSet(const std::string& source, const std::string& destination,
                         const InsertPromptFn& insertPrompt)
{
    const char drive = source.empty() ? '\0' : source[0];
    const std::string infoPath = GetRecombineInfoPath(drive);
    uint32_t piece = 0, total = 0, offset = 0, size = 0;
    if (ReadRecombineInfo(infoPath, piece, total, offset, size) == 0 ||
        !ContinuesSet(piece, total, offset, size, 0, total, 0)) {
        GetResponse("Can't read recombine information file.", MB_OK);
        return 1;
    }
    // The pieces go one by one into a file beside the destination, which takes its place once
    // the last piece is in: memory holds one block, whatever total an info line names.
    host::File out;
    std::string scratch;
    bool opened = false;
    std::vector<char> block(kRecombineBlock);
    for (;;) {
        Trace(Format("FileCopyFromFloppies %s to %s\n", source.c_str(), destination.c_str()));
        host::File in;
        // A piece must be exactly as long as its info says, and read whole.
        const bool readable = in.OpenReadOnly(source) && in.Size() == static_cast<int64_t>(size);
        if (readable && !opened) {
            opened = out.CreateUnique(destination + ".$$$", kStudioFileMode);
            scratch = out.Path();
            if (!opened) {
                GetResponse(Format("Can't write file %s", ShownPath(destination).c_str()), MB_OK);
                return 1;
            }
        }
        uint32_t done = 0;
        bool written = true;
        while (readable && written && done < size) {
            const uint32_t want = std::min<uint32_t>(size - done, kRecombineBlock);
            size_t got = 0;
            if (!in.ReadAt(done, block.data(), want, &got) || got != want)
                break;
            written = out.WriteAt(uint64_t{offset} + done, block.data(), want);
            done += want;
        }
        if (!written) {
            out.Close();
            host::DeleteFile(scratch);
            GetResponse(Format("Can't write file %s", ShownPath(destination).c_str()), MB_OK);
            return 1;
        }
        if (!readable || done != size) {
            if (GetResponse("Can't open input file on floppy. Try again?", MB_YESNO) == IDYES)
                continue;
            if (opened) {
                out.Close();
                host::DeleteFile(scratch);
            }
            return 1;
        }
        in.Close();
        const uint32_t covered = offset + size;
        if (covered >= total)
            break;
        const uint32_t expected = piece + 1;
        for (;;) {
            GetResponse(insertPrompt ? insertPrompt(offset, size, total)
                                     : std::string("Insert next  diskette."),
                        MB_OK);
            uint32_t nextPiece = 0, nextTotal = 0, nextOffset = 0, nextSize = 0;
            // A diskette of another set, out of order, or reaching past the end is refused.
            if (ReadRecombineInfo(infoPath, nextPiece, nextTotal, nextOffset, nextSize) == 1 &&
                ContinuesSet(nextPiece, nextTotal, nextOffset, nextSize, expected, total,
                             covered)) {
                piece = nextPiece;
                offset = nextOffset;
                size = nextSize;
                break;
            }
            if (GetResponse("Can't read recombine information file. Try again?", MB_YESNO) !=
                IDYES) {
                out.Close();
                host::DeleteFile(scratch);
                return 1;
            }
        }
    }
    // On the medium before it replaces the destination.
    bool placed = out.Flush();
    placed = out.Close() && placed;
    placed = placed && host::ReplaceFile(scratch, destination);
    if (!placed) {
        host::DeleteFile(scratch);
        GetResponse(Format("Can't write file %s", ShownPath(destination).c_str()), MB_OK);
        return 1;
    }
    return 0;
}
