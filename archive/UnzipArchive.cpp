/*
 * Reads a zip archive through a minizip handle and extracts its items into files. Open records the
 * item count and sets the base folder. GetItem moves minizip's forward-only cursor with GoTo,
 * decodes the name, attributes and times, and keeps the last item's information and Unix mode in a
 * one-item cache. ExtractTo calls GetItem first, so cachedMode_ belongs to the item it writes; it
 * then streams the data into a scratch file and renames that file over the target. The name checks
 * decide which target paths a caller may reach.
 */
#include "archive/UnzipArchive.h"

#include <minizip/unzip.h>

#include <cstring>
#include <vector>

#include "archive/ZipFormat.h"
#include "archive/ZipWriter.h"
#include "platform/host/File.h"
#include "platform/host/Path.h"
#include "platform/host/Text.h"

namespace {

constexpr unsigned kChunk = 16384;
// General-purpose flag bit that marks the stored name as UTF-8.
constexpr unsigned long kFlagUtf8Name = 0x800;

unzFile Zip(void* p) { return static_cast<unzFile>(p); }

bool IsAbsoluteName(const std::string& name)
{
    // True for a leading separator or a drive prefix: "C:x" has ':' at index 1, so it counts even
    // without a separator after it.
    return (!name.empty() && host::IsSeparator(name[0])) || (name.size() >= 2 && name[1] == ':');
}

bool ClimbsOut(const std::string& name)
{
    size_t start = 0;
    // Runs one past the end so the last segment is tested too, with each separator closing a
    // segment. For "a/../b" the segments are "a", ".." and "b", and the second returns true. "..."
    // and "..a" fail the length test and pass.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || host::IsSeparator(name[i])) {
            if (name.compare(start, i - start, "..") == 0 && i - start == 2)
                return true;
            start = i + 1;
        }
    }
    return false;
}


// The "UT" extended-timestamp field of an extra field: the times it holds.
void ReadExtendedTimes(const uint8_t* extra, size_t size, ZIP_ITEM_INFO* info)
{
    size_t pos = 0;
    // Walks the blocks of the extra field, each a 2-byte id and a 2-byte length (little-endian)
    // followed by that many data bytes. A block running past size stops the walk.
    while (pos + 4 <= size) {
        const unsigned id = extra[pos] | (extra[pos + 1] << 8);
        const size_t len = extra[pos + 2] | (extra[pos + 3] << 8);
        const uint8_t* d = extra + pos + 4;
        if (pos + 4 + len > size)
            return;
        // Only the first "UT" block is read. Its flag bits 1, 2 and 4 announce the modified,
        // accessed and created times, in that order, each a signed 32-bit Unix time. A time whose
        // 4 bytes do not fit the block is skipped. The local form (length 13, flags 7) yields all
        // three times, while the central form (length 5, flags 7) yields only the modified time
        // and leaves the others untouched.
        if (id == 0x5455 && len >= 1) {
            const unsigned flags = d[0];
            size_t at = 1;
            auto next = [&](uint64_t* out) {
                if (at + 4 > len)
                    return;
                const int32_t t = static_cast<int32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
                                                       (static_cast<uint32_t>(d[at + 3]) << 24));
                *out = UnixToFileTime(t);
                at += 4;
            };
            if (flags & 1)
                next(&info->writeTime);
            if (flags & 2)
                next(&info->accessTime);
            if (flags & 4)
                next(&info->creationTime);
            return;
        }
        pos += 4 + len;
    }
}

}  // namespace

bool IsSafeItemName(const std::string& name)
{
    // Empty names, absolute names, drive-prefixed names and names with a ".." segment are refused.
    return !name.empty() && !IsAbsoluteName(name) && !ClimbsOut(name);
}

CUnzipArchive::CUnzipArchive() = default;

CUnzipArchive::~CUnzipArchive()
{
    Close();
}

int CUnzipArchive::Open(const std::string& path)
{
    // An open reader must be closed first; Open never replaces a handle.
    if (zip_ != nullptr)
        return kZipErrOpened;
    std::string hostPath;
    if (path.empty() || !host::ToHostPath(path, hostPath))
        return kZipErrOpen;
    unzFile z = unzOpen64(hostPath.c_str());
    if (z == nullptr)
        return kZipErrOpen;
    unz_global_info64 gi;
    // Counts above 0x7FFFFFFF are refused so that count_ fits an int.
    if (unzGetGlobalInfo64(z, &gi) != UNZ_OK || gi.number_entry > 0x7FFFFFFF) {
        unzClose(z);
        return kZipErrOpen;
    }
    zip_ = z;
    count_ = static_cast<int>(gi.number_entry);
    // No cursor position and no cached item yet, so the first GetItem starts from the first entry.
    current_ = -1;
    cachedIndex_ = -1;
    std::string cwd;
    host::CurrentFolder(cwd);
    SetBaseFolder(cwd);
    return kZipOk;
}

int CUnzipArchive::SetBaseFolder(const std::string& folder)
{
    // Keeps at most 259 characters and ends the folder with a separator, so base_ + name forms a
    // path: C:\data becomes C:\data\.
    base_ = folder.substr(0, 259);
    if (base_.empty() || !host::IsSeparator(base_.back()))
        base_ += '\\';
    return kZipOk;
}

int CUnzipArchive::GoTo(int index)
{
    // minizip steps only forward, so an unknown position or a lower index restarts at the first
    // entry. Going from 5 to 3 is a rewind and three steps; going from 3 to 5 is two steps.
    if (current_ < 0 || index < current_) {
        if (unzGoToFirstFile(Zip(zip_)) != UNZ_OK)
            return kZipErrOpen;
        current_ = 0;
    }
    while (current_ < index) {
        if (unzGoToNextFile(Zip(zip_)) != UNZ_OK) {
            // The position is unknown after a failed step; -1 forces the next call to restart.
            current_ = -1;
            return kZipErrOpen;
        }
        ++current_;
    }
    return kZipOk;
}

int CUnzipArchive::GetItem(int index, ZIP_ITEM_INFO* info)
{
    if (info == nullptr || zip_ == nullptr)
        return kZipErrArgs;
    // Cleared first so that a failed call leaves no stale name or size in the caller's record.
    info->index = 0;
    info->name[0] = 0;
    info->uncompressedSize = 0;
    // Index -1 asks for the count, given in info->index; every other field is zeroed.
    if (index == -1) {
        *info = ZIP_ITEM_INFO();
        info->index = count_;
        return kZipOk;
    }
    if (index < -1 || index >= count_)
        return kZipErrArgs;
    // Repeated calls for one item, such as GetItem followed by ExtractTo, skip the cursor move and
    // the header read.
    if (index == cachedIndex_) {
        *info = cached_;
        return kZipOk;
    }
    if (const int r = GoTo(index); r != kZipOk)
        return r;
    unz_file_info64 fi;
    char name[260];
    // The extra-field length is a 16-bit value, so 0x10000 bytes hold any extra field.
    std::vector<uint8_t> extra(0x10000);
    if (unzGetCurrentFileInfo64(Zip(zip_), &fi, name, sizeof name, extra.data(),
                                static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
        return kZipErrOpen;
    ZIP_ITEM_INFO item;
    item.index = index;
    // A name flagged UTF-8 is read as such; others are taken byte for byte.
    std::string stored(name, strnlen(name, sizeof name));
    if (fi.flag & kFlagUtf8Name)
        stored = host::Utf8ToCp1252Lossy(stored);
    // Copies at most 259 bytes, keeping the zero terminator of the value-initialised item.
    std::memcpy(item.name, stored.data(), std::min(stored.size(), sizeof item.name - 1));
    const uint32_t ext = static_cast<uint32_t>(fi.external_fa);
    // The high 16 bits carry a Unix mode; for a directory the type bits are 0x4000, for a regular
    // file 0x8000.
    const uint32_t mode = ext >> 16;
    // The item counts as a folder by the DOS directory bit, by a Unix directory mode, or by a
    // trailing slash or backslash. The trailing-character test applies only when the whole name
    // fitted the buffer.
    const bool folder = (ext & kAttrDirectory) || (mode & 0xF000) == 0x4000 ||
                        (fi.size_filename > 0 && fi.size_filename < sizeof name &&
                         (name[fi.size_filename - 1] == '/' || name[fi.size_filename - 1] == '\\'));
    // Of the stored DOS bits, only archive, hidden, read-only and system pass through.
    item.attributes = (folder ? kAttrDirectory : kAttrNormal) |
                      (ext & (kAttrArchive | kAttrHidden | kAttrReadOnly | kAttrSystem));
    // minizip packs the DOS date in the high 16 bits and the DOS time in the low 16.
    const uint16_t dosDate = static_cast<uint16_t>(fi.dosDate >> 16);
    const uint16_t dosTime = static_cast<uint16_t>(fi.dosDate & 0xFFFF);
    item.writeTime = UnixToFileTime(ZipDosToUnix(dosDate, dosTime));
    // A "UT" field, when present, overrides the write time taken from the DOS date and time.
    ReadExtendedTimes(extra.data(), std::min<size_t>(fi.size_file_extra, extra.size()), &item);
    // Without extended times, the access and creation times fall back to the write time.
    if (item.accessTime == 0)
        item.accessTime = item.writeTime;
    if (item.creationTime == 0)
        item.creationTime = item.writeTime;
    item.compressedSize = static_cast<int32_t>(fi.compressed_size);
    item.uncompressedSize = static_cast<int32_t>(fi.uncompressed_size);
    // Information and mode are cached together, so cachedMode_ matches cachedIndex_.
    cached_ = item;
    cachedMode_ = mode;
    cachedIndex_ = index;
    *info = item;
    return kZipOk;
}

int CUnzipArchive::ExtractItem(int index, const std::string& fileName, int modeWhenNew)
{
    // Reset so that a failure before any write reports None.
    writeError_ = host::FileError::None;
    if (zip_ == nullptr || index < 0 || index >= count_ || fileName.empty())
        return kZipErrArgs;
    if (IsAbsoluteName(fileName))
        return ExtractTo(index, fileName, modeWhenNew);
    if (ClimbsOut(fileName))
        return kZipErrArgs;
    return ExtractTo(index, base_ + fileName, modeWhenNew);
}

int CUnzipArchive::ExtractItemUnder(int index, const std::string& folder)
{
    ZIP_ITEM_INFO info;
    if (const int r = GetItem(index, &info); r != kZipOk)
        return r;
    // Checks the stored name, not the joined path, so "a/../../x" is refused before JoinPath sees
    // it.
    if (!IsSafeItemName(info.name))
        return kZipErrArgs;
    // -1 gives a file made new the default mode.
    return ExtractTo(index, host::JoinPath(folder, info.name), -1);
}

int CUnzipArchive::ExtractTo(int index, const std::string& path, int modeWhenNew)
{
    writeError_ = host::FileError::None;
    ZIP_ITEM_INFO info;
    if (const int r = GetItem(index, &info); r != kZipOk)
        return r;
    const std::string folder = host::DirectoryPart(path);
    // A folder item only creates the folder at path; no data is read.
    if (info.attributes & kAttrDirectory)
        return host::MakeFolders(path) ? kZipOk : kZipErrOpen;
    // A file target's parent folders are created before its scratch file.
    if (!host::MakeFolders(folder))
        return kZipErrOpen;
    // GetItem may have answered from the cache, so the cursor is moved here before the item is
    // opened.
    if (const int r = GoTo(index); r != kZipOk)
        return r;
    if (unzOpenCurrentFile(Zip(zip_)) != UNZ_OK)
        return kZipErrOpen;

    // Written whole beside its place and renamed over it: a damaged item never leaves a
    // truncated file where a good one was.
    // A name of its own beside the target: two restores into one folder never share it.
    host::File out;
    // A caller-given mode starts the scratch file at 0600, otherwise 0644. A failure here closes
    // the opened item before returning.
    if (!out.CreateUnique(path + ".$$$", modeWhenNew >= 0 ? 0600 : 0644)) {
        unzCloseCurrentFile(Zip(zip_));
        return kZipErrOpen;
    }
    std::vector<uint8_t> buf(kChunk);
    int result = kZipOk;
    for (;;) {
        // Each read yields up to kChunk decompressed bytes, 0 at the end of the item, and a
        // negative value on a read or decompression error.
        const int n = unzReadCurrentFile(Zip(zip_), buf.data(), kChunk);
        if (n < 0) {
            result = kZipErrWrite;
            break;
        }
        if (n == 0)
            break;
        size_t done = 0;
        // A short write counts as a failure, and the file's error is kept for WriteError.
        if (!out.Write(buf.data(), static_cast<size_t>(n), &done) || done != static_cast<size_t>(n)) {
            writeError_ = out.LastError();
            result = kZipErrWrite;
            break;
        }
    }
    // A damaged item (bad CRC, short data) fails even when its bytes were written.
    if (unzCloseCurrentFile(Zip(zip_)) != UNZ_OK && result == kZipOk)
        result = kZipErrWrite;
    // Flushed only after a good read, so the bytes are on the medium before the rename.
    if (result == kZipOk && !out.Flush()) {
        writeError_ = out.LastError();
        result = kZipErrWrite;
    }
    // The item's own time, kept through the rename.
    if (result == kZipOk) out.SetModifiedTime(static_cast<time_t>(FileTimeToUnix(info.writeTime)));
    // Closed in every case; a close failure only overrides a success.
    if (!out.Close() && result == kZipOk) {
        writeError_ = out.LastError();
        result = kZipErrWrite;
    }
    const std::string scratch = out.Path();
    // Only a complete, flushed file replaces the target, and the mode is passed on for a target
    // made new.
    if (result == kZipOk && !host::ReplaceFile(scratch, path, modeWhenNew))
        result = kZipErrOpen;
    // A program stored with its owner's execute bit can run once restored.
    if (result == kZipOk && (cachedMode_ & 0xF000) == 0x8000 && (cachedMode_ & 0x0040))
        host::AddFileModeBits(path, 0100);
    // On any failure the scratch file is removed and the target stays as it was.
    if (result != kZipOk)
        host::DeleteFile(scratch);
    return result;
}

int CUnzipArchive::Close()
{
    if (zip_ != nullptr) {
        // Closes an item still open before closing the archive itself.
        unzCloseCurrentFile(Zip(zip_));
        unzClose(Zip(zip_));
        zip_ = nullptr;
    }
    // Reset whether or not an archive was open, so GetItem and extraction refuse until the next
    // Open.
    count_ = 0;
    current_ = -1;
    cachedIndex_ = -1;
    return kZipOk;
}
