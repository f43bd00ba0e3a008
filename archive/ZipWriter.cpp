/*
 * Builds a zip archive in one pass over a seekable file. For each file, AddEntry writes a
 * provisional local header and then streams the data, either stored or through the deflate
 * callbacks. Those callbacks lead to ReadSource and WriteArchive, so the CRC, the source size and
 * the archive offset are counted as bytes pass. The header is then rewritten with the final values
 * and an Entry is recorded. A failed entry is cut off with Undo, leaving the archive ending after
 * the last good entry. Close writes the central directory from the recorded entries and the end
 * record, then flushes and closes the file.
 */
#include "archive/ZipWriter.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "archive/Crc32.h"
#include "archive/Deflate.h"
#include "archive/ZipFormat.h"
#include "platform/host/Path.h"
#include "platform/host/Text.h"

namespace {

constexpr uint16_t kVersionMadeBy = 0x0B17;
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kFlagDescriptor = 8;
constexpr uint16_t kFlagUtf8Name = 0x800;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kLocalExtraSize = 17;   // "UT", size 13: flags 7, modified, accessed, created
constexpr size_t kCentralExtraSize = 9;  // "UT", size 5: flags 7, modified
constexpr uint64_t kZipLimit = 0xFFFFFFFFull;  // offsets and sizes are 32 bits without Zip64
constexpr unsigned kCopyBlock = 16384;

// Little-endian, as every zip field. Put32 writes the low half first, so 0x04034b50 becomes the
// bytes 50 4b 03 04.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Saturates to the signed 32-bit range of the UT field: a time past INT32_MAX becomes INT32_MAX,
// and one below INT32_MIN becomes INT32_MIN.
int32_t ClampUnix32(int64_t t)
{
    if (t < INT32_MIN)
        return INT32_MIN;
    if (t > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(t);
}

unsigned DeflateRead(stDeflateState* s, uint8_t* buffer, unsigned size)
{
    // param is the writer set in AddEntry; the CRC and the byte count advance inside ReadSource.
    return static_cast<CZipWriter*>(s->param)->ReadSource(buffer, size);
}

unsigned DeflateWrite(void* param, const uint8_t* buffer, unsigned* size)
{
    // On success the whole buffer is written, *size is cleared and the count is returned. On
    // failure 0 is returned and *size is left as it was.
    const unsigned n = *size;
    if (!static_cast<CZipWriter*>(param)->WriteArchive(buffer, n))
        return 0;
    *size = 0;
    return n;
}

// The fields that the local and the central header share, in the same order: the version needed
// to extract through the name's length.
template <class Entry>
void PutEntryFields(std::vector<uint8_t>& h, const Entry& e)
{
    Put16(h, kVersionNeeded);
    Put16(h, e.flags);
    Put16(h, e.method);
    Put16(h, e.dosTime);
    Put16(h, e.dosDate);
    Put32(h, e.crc);
    // Sizes are cut to 32 bits; AddEntry keeps them below kZipLimit before a header becomes final.
    Put32(h, static_cast<uint32_t>(e.compressedSize));
    Put32(h, static_cast<uint32_t>(e.size));
    Put16(h, static_cast<uint32_t>(e.name.size()));
}

}  // namespace

bool ZipNameIsStored(const std::string& name)
{
    // Already-compressed formats are matched by suffix without regard to case, so "BACKUP.ZIP" or
    // "x.TGZ" is stored, not deflated.
    static const char* const kPacked[] = {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    for (const char* ext : kPacked) {
        const size_t n = std::strlen(ext);
        if (name.size() >= n && host::EqualsNoCase(std::string_view(name).substr(name.size() - n), ext))
            return true;
    }
    return false;
}

CZipWriter::CZipWriter() = default;

CZipWriter::~CZipWriter() = default;

int CZipWriter::Create(const std::string& path)
{
    // Opened for reading and writing; an existing archive is replaced.
    if (!file_.Open(path, host::File::Access::ReadWrite, host::File::Disposition::CreateAlways))
        return kZipErrOpen;
    // One block shared by the stored copy loop and the compressor's bit output.
    buffer_.resize(kCopyBlock);
    return kZipOk;
}

unsigned CZipWriter::ReadSource(uint8_t* buffer, unsigned size)
{
    size_t done = 0;
    // A read failure is remembered in sourceError_ and looks like end of input (0) to both the
    // copy loop and the compressor. AddEntry checks the flag afterwards.
    if (!source_.Read(buffer, size, &done)) {
        sourceError_ = true;
        return 0;
    }
    sourceRead_ += done;
    // The CRC and the count cover exactly the bytes read, so they describe the data even if the
    // file's size changed after Size was taken.
    sourceCrc_ = ZipCrc32(sourceCrc_, buffer, done);
    return static_cast<unsigned>(done);
}

bool CZipWriter::WriteArchive(const uint8_t* data, size_t size)
{
    // An empty write succeeds without touching the file.
    if (size == 0)
        return true;
    // A write that would end past 0xFFFFFFFF is refused without recording a file error; for
    // example, offset_ 0xFFFFFF00 plus 0x200 bytes is refused.
    if (offset_ + size > kZipLimit)
        return false;  // no Zip64
    size_t done = 0;
    if (!file_.Write(data, size, &done) || done != size)
        return NoteWriteFailure();
    // offset_ moves only by bytes fully written.
    offset_ += size;
    return true;
}

bool CZipWriter::NoteWriteFailure()
{
    // Only the first error is kept. A failure the file reports as None is recorded as Other, so
    // WriteError does not show None after a failed write.
    if (writeError_ == host::FileError::None) {
        writeError_ = file_.LastError();
        if (writeError_ == host::FileError::None) writeError_ = host::FileError::Other;
    }
    return false;
}

std::vector<uint8_t> CZipWriter::LocalHeader(const Entry& e) const
{
    // 30 fixed bytes, then the name, then the 17-byte UT block. For a 7-byte name the header is 54
    // bytes, the length AddEntry writes.
    std::vector<uint8_t> h;
    Put32(h, 0x04034b50);
    PutEntryFields(h, e);
    Put16(h, kLocalExtraSize);
    h.insert(h.end(), e.name.begin(), e.name.end());
    h.push_back('U');
    h.push_back('T');
    Put16(h, 13);
    // Flags 7: the modified, accessed and created times follow, in that order.
    h.push_back(7);
    Put32(h, static_cast<uint32_t>(e.modified));
    Put32(h, static_cast<uint32_t>(e.accessed));
    Put32(h, static_cast<uint32_t>(e.created));
    return h;
}

// Takes back a failed entry: the archive ends where it began.
void CZipWriter::Undo(uint64_t offset)
{
    // The file is truncated, not just rewound, so an aborted entry's bytes are not left in the
    // finished archive. offset_ is reset so the next entry begins there.
    file_.Seek(static_cast<int64_t>(offset));
    file_.SetEndOfFile();
    offset_ = offset;
}

int CZipWriter::AddFile(const std::string& name, const std::string& diskPath)
{
    // A writer that lost its compressor refuses every further file; this is checked before
    // closed_.
    if (failed_)
        return kZipErrFailed;
    if (closed_)
        return kZipErrClosed;
    if (name.empty())
        return kZipErrArgs;
    if (!file_.IsOpen()) {
        failed_ = true;
        return kZipErrFailed;
    }

    Entry e;
    std::string plain = name;
    // Backslashes become the zip separator, so "dir\a.txt" is stored as dir/a.txt.
    for (char& c : plain)
        if (c == '\\')
            c = '/';
    // A name beyond ASCII is stored in UTF-8 and flagged so, as every reader expects.
    e.name = host::Cp1252ToUtf8(plain);
    // The UTF-8 flag is set only when the conversion changed the bytes.
    e.utf8Name = e.name != plain;
    // The name-length field is 16 bits.
    if (e.name.size() > 0xFFFF)
        return kZipErrArgs;

    if (!source_.OpenReadOnly(diskPath))
        return kZipErrOpen;
    const int result = AddEntry(e, diskPath);
    // The source is closed whatever AddEntry returns.
    source_.Close();
    return result;
}

int CZipWriter::AddEntry(Entry& e, const std::string& diskPath)
{
    // Attributes and times of the source.
    std::string hostPath;
    if (!host::ToHostPath(diskPath, hostPath))
        return kZipErrOpen;
    std::error_code ec;
    // Permissions and modification time come from std::filesystem on the host path.
    const auto status = std::filesystem::status(hostPath, ec);
    const auto written = std::filesystem::last_write_time(hostPath, ec);
    if (ec)
        return kZipErrOpen;
    // The file_clock time is converted to system time and truncated to whole Unix seconds.
    const int64_t modified = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::file_clock::to_sys(written).time_since_epoch()).count();
    const auto perms = status.permissions();
    uint32_t attributes = kAttrArchive;
    // Read-only when the owner cannot write; the archive bit is set on every entry. The owner's
    // execute bit is passed to ZipExternalAttributes.
    if ((perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
        attributes |= kAttrReadOnly;
    const bool ownerExec = (perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
    e.externalAttributes = ZipExternalAttributes(attributes, ownerExec);
    ZipDosDateTime(modified, &e.dosDate, &e.dosTime);
    // The host keeps no creation time and the program reads none but the last write.
    e.modified = e.accessed = e.created = ClampUnix32(modified);

    const int64_t size = source_.Size();
    if (size < 0)
        return kZipErrOpen;
    const bool stored = ZipNameIsStored(e.name);
    e.method = stored ? kMethodStored : kMethodDeflated;
    // The descriptor flag marks the first header as provisional; it is cleared before the rewrite.
    e.flags = static_cast<uint16_t>(kFlagDescriptor | (e.utf8Name ? kFlagUtf8Name : 0));
    e.size = static_cast<uint64_t>(size);
    // Provisional values: for stored data the size is the file size taken above, for deflated data
    // it is 0 until the output is counted. The CRC is 0 either way.
    e.compressedSize = stored ? e.size : 0;
    e.headerOffset = offset_;
    // A source of 4 GiB or more is refused before any byte is written, so nothing needs undoing.
    if (e.size >= kZipLimit) {
        return kZipErrWrite;  // no Zip64
    }

    // A header that fails to write is truncated away.
    if (!WriteArchive(LocalHeader(e).data(), kLocalHeaderSize + e.name.size() + kLocalExtraSize)) {
        Undo(e.headerOffset);
        return kZipErrWrite;
    }
    const uint64_t dataStart = offset_;

    // Reset per entry, because ReadSource accumulates into them.
    sourceRead_ = 0;
    sourceCrc_ = 0;
    sourceError_ = false;
    bool ok = true;
    if (stored) {
        for (;;) {
            // Zero means end of file or a read error; sourceError_ tells them apart below.
            const unsigned n = ReadSource(buffer_.data(), kCopyBlock);
            if (n == 0)
                break;
            if (!WriteArchive(buffer_.data(), n)) {
                ok = false;
                break;
            }
        }
    } else {
        // The compressor state is created once and reused for later entries.
        if (!deflate_)
            deflate_.reset(CreateDeflateState());
        if (!deflate_) {
            failed_ = true;  // no memory for the compressor
            Undo(e.headerOffset);
            return kZipErrWrite;
        }
        stDeflateState* s = deflate_.get();
        // The callbacks reach this writer through param.
        s->param = this;
        s->read = DeflateRead;
        s->write = DeflateWrite;
        s->error = nullptr;
        s->window_size = 0;
        uint16_t internalAttributes = 0;
        InitBitOutput(s, buffer_.data(), kDeflateOutBufSize, 1);
        ct_init(s, &internalAttributes);
        SetPackLevel(s, kDeflateZipLevel, &e.flags);
        const uint64_t compressed = Deflate(s);
        // Deflate's count must equal what the archive grew by. A difference means a WriteArchive
        // call was refused.
        if (s->error != nullptr || compressed != offset_ - dataStart)
            ok = false;
    }
    if (sourceError_)
        ok = false;  // an unreadable source gives no entry rather than a short one
    e.crc = sourceCrc_;
    // The final values come from what was actually read and written, not from the earlier Size.
    e.size = sourceRead_;
    e.compressedSize = offset_ - dataStart;
    if (e.size >= kZipLimit || e.compressedSize >= kZipLimit)
        ok = false;
    if (!ok) {
        Undo(e.headerOffset);
        // An unreadable source gives kZipErrOpen; anything else gives kZipErrWrite.
        return sourceError_ ? kZipErrOpen : kZipErrWrite;
    }

    // The archive can seek: the header is rewritten with the final values, no descriptor.
    e.flags = static_cast<uint16_t>(e.flags & ~kFlagDescriptor);
    const std::vector<uint8_t> header = LocalHeader(e);
    // Only the 30 fixed bytes are rewritten, because the name and the extra field were already
    // final.
    if (!file_.WriteAt(e.headerOffset, header.data(), kLocalHeaderSize)) {
        NoteWriteFailure();
        Undo(e.headerOffset);
        return kZipErrWrite;
    }
    // Only complete entries are recorded, and Close lists exactly these.
    entries_.push_back(e);
    return kZipOk;
}

int CZipWriter::Close()
{
    if (closed_)
        return kZipErrClosed;
    // Set first, so a second Close returns kZipErrClosed even if this one fails.
    closed_ = true;
    if (!file_.IsOpen())
        return kZipErrWrite;
    int result = kZipOk;
    const uint64_t centralStart = offset_;
    // Each central record holds the signature, the version made by, the shared fields, and a
    // 9-byte UT block with the modified time only. It then holds zero comment, disk and
    // internal-attribute fields, the external attributes and the local header's offset.
    for (const Entry& e : entries_) {
        std::vector<uint8_t> h;
        Put32(h, 0x02014b50);
        Put16(h, kVersionMadeBy);
        PutEntryFields(h, e);
        Put16(h, kCentralExtraSize);
        Put16(h, 0);  // comment
        Put16(h, 0);  // disk
        Put16(h, 0);  // internal attributes
        Put32(h, e.externalAttributes);
        Put32(h, static_cast<uint32_t>(e.headerOffset));
        h.insert(h.end(), e.name.begin(), e.name.end());
        h.push_back('U');
        h.push_back('T');
        Put16(h, 5);
        h.push_back(7);
        Put32(h, static_cast<uint32_t>(e.modified));
        if (!WriteArchive(h.data(), h.size())) {
            result = kZipErrWrite;
            break;
        }
    }
    // The end record gives disk numbers 0, the entry count twice, the directory's size and start
    // offset, and no comment.
    if (result == kZipOk) {
        std::vector<uint8_t> end;
        Put32(end, 0x06054b50);
        Put16(end, 0);
        Put16(end, 0);
        Put16(end, static_cast<uint32_t>(entries_.size()));
        Put16(end, static_cast<uint32_t>(entries_.size()));
        Put32(end, static_cast<uint32_t>(offset_ - centralStart));
        Put32(end, static_cast<uint32_t>(centralStart));
        Put16(end, 0);
        // The entry counts are 16-bit fields.
        if (entries_.size() > 0xFFFF || !WriteArchive(end.data(), end.size()))
            result = kZipErrWrite;
    }
    // The list is dropped whatever the outcome; the writer accepts nothing after this Close.
    entries_.clear();
    // On the medium before the caller renames it over a good archive.
    if (result == kZipOk && !file_.Flush()) {
        NoteWriteFailure();
        result = kZipErrWrite;
    }
    // The file is closed even after a failure, and a close error replaces a success.
    if (!file_.Close()) {
        NoteWriteFailure();
        result = kZipErrWrite;
    }
    return result;
}
