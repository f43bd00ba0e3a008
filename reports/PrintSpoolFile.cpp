/*
 * Writes the report's page lines to the spool file and reads them back, through CPageLineArchive,
 * a buffered little-endian archive over a host file in store or load mode. Each record is a format
 * reference (u32), a kind byte and a length-prefixed string. WritePageLineFile writes every line
 * plus one end record, and puts the file in place only after all bytes were written. Format
 * pointers are never stored. A process-wide table gives each distinct pointer an index when a
 * store archive writes it, and a load archive turns indexes back into pointers from that same
 * table. So references resolve only against the table of the most recent store in this process.
 * Every failure is thrown as CArchiveException.
 */
#include "reports/PrintSpoolFile.h"

#include "common/QuestionBox.h"
#include "platform/host/FileBeside.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"

#include <algorithm>
#include <cstring>

namespace {

// The formats the current spool file refers to, by index. Written and read on the main thread,
// one print operation at a time.
std::vector<const stFormatRecord*>& SpoolFormats()
{
    // A function-local static, created on first use and shared by every archive; only a store-mode
    // constructor empties it.
    static std::vector<const stFormatRecord*> formats;
    return formats;
}

// UTF-16LE code units to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf16ToUtf8(const std::vector<uint16_t>& units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        // A high surrogate followed by a low one makes one code point; D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate without a following low one, or a low surrogate met on its own.
            c = 0xFFFD;
        }
        // Standard UTF-8 lengths: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else 4.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

bool IsSpoolMarker(const std::string& text)
{
    return text == kPageBreakText || text == kBlockStartText || text == kBlockEndText;
}

CPageLineArchive::CPageLineArchive(host::File& file, Mode mode)
    : file_(file), mode_(mode), buffer_(kBufferSize)
{
    if (mode_ == store) {
        // A fresh table per stored file, so its format indexes start at 0.
        SpoolFormats().clear();
    } else {
        const int64_t size = file_.Size();
        const int64_t at = file_.Position();
        // The unread byte count from the current position; a position at or past the end gives 0,
        // so the first read fails with endOfFile.
        remaining_ = size > at && at >= 0 ? static_cast<uint64_t>(size - at) : 0;
    }
}

CPageLineArchive::~CPageLineArchive()
{
    // A destructor must not throw, so a failure in this last flush goes unreported; only Close
    // lets the caller see it.
    if (mode_ == store && !closed_) {
        try {
            FlushBuffer();
        } catch (const CArchiveException&) {
        }
    }
}

void CPageLineArchive::Fail(CArchiveException::Cause cause) const
{
    throw CArchiveException{cause, file_.Path()};
}

void CPageLineArchive::Close()
{
    if (closed_)
        return;
    // Set before flushing, so a Close whose flush throws is not flushed a second time by the
    // destructor.
    closed_ = true;
    if (mode_ == store)
        FlushBuffer();
}

void CPageLineArchive::FlushBuffer()
{
    if (end_ == 0)
        return;
    const size_t size = end_;
    size_t done = 0;
    const bool ok = file_.Write(buffer_.data(), size, &done);
    // Emptied before the check, so the buffer counts as written even when the write failed.
    end_ = 0;
    if (!ok || done != size)
        Fail(CArchiveException::writeFault);
}

void CPageLineArchive::FillBuffer()
{
    // Never asks for more than the file still holds; with nothing left the read fails rather than
    // yielding zeros.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), remaining_));
    if (want == 0)
        Fail(CArchiveException::endOfFile);
    size_t done = 0;
    if (!file_.Read(buffer_.data(), want, &done))
        Fail(CArchiveException::readFault);
    if (done == 0)
        Fail(CArchiveException::endOfFile);
    remaining_ -= done;
    pos_ = 0;
    end_ = done;
}

void CPageLineArchive::Write(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // Data is flushed only when the buffer is full; the last partial buffer waits for Close or
        // the destructor.
        if (end_ == buffer_.size())
            FlushBuffer();
        const size_t n = std::min(size, buffer_.size() - end_);
        std::memcpy(buffer_.data() + end_, p, n);
        end_ += n;
        p += n;
        size -= n;
    }
}

void CPageLineArchive::Read(void* data, size_t size)
{
    uint8_t* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        if (pos_ == end_)
            FillBuffer();
        const size_t n = std::min(size, end_ - pos_);
        std::memcpy(p, buffer_.data() + pos_, n);
        pos_ += n;
        p += n;
        size -= n;
    }
}

uint8_t CPageLineArchive::ReadByte()
{
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

void CPageLineArchive::WriteU16(uint16_t value)
{
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Write(b, 2);
}

uint16_t CPageLineArchive::ReadU16()
{
    uint8_t b[2];
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void CPageLineArchive::WriteU32(uint32_t value)
{
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(value >> (8 * i));
    Write(b, 4);
}

uint32_t CPageLineArchive::ReadU32()
{
    uint8_t b[4];
    Read(b, 4);
    uint32_t v = 0;
    // Builds from the highest byte down, so b[0] ends up lowest: bytes 01 02 00 00 give 0x0201.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

void CPageLineArchive::WriteU64(uint64_t value)
{
    WriteU32(static_cast<uint32_t>(value));
    WriteU32(static_cast<uint32_t>(value >> 32));
}

uint64_t CPageLineArchive::ReadU64()
{
    // The low half is read in its own statement because the order of the operands of | is
    // unspecified.
    const uint64_t low = ReadU32();
    return low | (static_cast<uint64_t>(ReadU32()) << 32);
}

void CPageLineArchive::WriteString(const std::string& text)
{
    const uint64_t n = text.size();
    // After a first byte of 0xFF the reader takes 0xFFFE as the wide-string marker and 0xFFFF as
    // "a longer length follows", so lengths 0xFFFE and 0xFFFF use the 32-bit form. A 300-byte text
    // is written as FF 2C 01 followed by its bytes.
    if (n < 0xFF) {
        WriteByte(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteU16(static_cast<uint16_t>(n));
    } else if (n < 0xFFFFFFFFull) {
        WriteByte(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<uint32_t>(n));
    } else {
        WriteByte(0xFF);
        WriteU16(0xFFFF);
        WriteU32(0xFFFFFFFFu);
        WriteU64(n);
    }
    Write(text.data(), text.size());
}

uint64_t CPageLineArchive::ReadLength(bool& wide)
{
    const uint8_t b = ReadByte();
    if (b < 0xFF)
        return b;
    const uint16_t w = ReadU16();
    // The wide marker: the text is UTF-16 and its length follows, encoded again; one marker per
    // string is accepted.
    if (w == 0xFFFE) {
        if (wide)  // a second wide marker: not a string this archive wrote
            Fail(CArchiveException::badReference);
        wide = true;
        return ReadLength(wide);
    }
    if (w < 0xFFFF)
        return w;
    const uint32_t d = ReadU32();
    if (d < 0xFFFFFFFFu)
        return d;
    return ReadU64();
}

std::string CPageLineArchive::ReadString()
{
    bool wide = false;
    const uint64_t count = ReadLength(wide);
    const uint64_t bytes = wide ? count * 2 : count;
    // A length beyond what the file still holds is a cut record; never allocate for it.
    if (count > (uint64_t{1} << 62) || bytes > remaining_ + (end_ - pos_))
        Fail(CArchiveException::endOfFile);
    if (!wide) {
        std::string text(static_cast<size_t>(count), '\0');
        Read(text.data(), text.size());
        return text;
    }
    std::vector<uint16_t> units(static_cast<size_t>(count));
    for (uint16_t& u : units)
        u = ReadU16();
    // UTF-16 text comes back as code page 1252 by way of UTF-8; characters outside it are lost.
    return host::Utf8ToCp1252Lossy(Utf16ToUtf8(units));
}

uint32_t CPageLineArchive::ReferenceOf(const stFormatRecord* format)
{
    // Null is stored as kNoFormat and never enters the table.
    if (!format)
        return kNoFormat;
    std::vector<const stFormatRecord*>& formats = SpoolFormats();
    // The same pointer written again gets its first index, so each distinct format appears once.
    const auto it = std::find(formats.begin(), formats.end(), format);
    if (it != formats.end())
        return static_cast<uint32_t>(it - formats.begin());
    formats.push_back(format);
    return static_cast<uint32_t>(formats.size() - 1);
}

const stFormatRecord* CPageLineArchive::FormatOf(uint32_t reference) const
{
    if (reference == kNoFormat)
        return nullptr;
    const std::vector<const stFormatRecord*>& formats = SpoolFormats();
    // An index the table does not hold fails with badReference.
    if (reference >= formats.size())
        Fail(CArchiveException::badReference);
    return formats[reference];
}

CPageLineArchive& WritePageLineRecord(CPageLineArchive& ar, const stFmtString& line)
{
    ar.WriteU32(ar.ReferenceOf(line.pFormat));
    ar.WriteByte(static_cast<uint8_t>(line.cKind));
    ar.WriteString(line.strText);
    return ar;
}

CPageLineArchive& ReadPageLineRecord(CPageLineArchive& ar, stFmtString& line)
{
    // Every field goes into a local first, so `line` changes only after the whole record was read
    // and resolved; a failure leaves it as it was.
    const uint32_t reference = ar.ReadU32();
    const char kind = static_cast<char>(ar.ReadByte());
    std::string text = ar.ReadString();
    line.pFormat = ar.FormatOf(reference);
    line.cKind = kind;
    line.strText = std::move(text);
    return ar;
}

bool WritePageLineFile(const std::vector<stFmtString>& lines)
{
    // Written beside and renamed: a link under the spool file's name is replaced, never followed.
    host::FileBeside beside;
    if (!beside.Open(kSpoolFileName)) {
        GetResponse(Format("Cannot create the print file %s: %s", kSpoolFileName,
                           host::LastFileErrorText().c_str()));
        return false;
    }
    try {
        CPageLineArchive ar(beside.Out(), CPageLineArchive::store);
        // The end record takes the last line's format and kind; with no lines it keeps the
        // default-constructed values.
        stFmtString end;
        for (const stFmtString& line : lines) {
            WritePageLineRecord(ar, line);
            end = line;
        }
        end.strText = kSpoolEndText;
        WritePageLineRecord(ar, end);
        // Closed inside the try, so a failing final flush is caught here; closed_ then keeps the
        // destructor from flushing again.
        ar.Close();
    } catch (const CArchiveException&) {
        // The error text is taken before Discard.
        const std::string reason = beside.Out().LastErrorText();
        beside.Discard();
        GetResponse(Format("Cannot write the print file %s: %s", kSpoolFileName,
                           reason.c_str()));
        return false;
    }
    // Reached only when every record was written; the file takes the spool file's name only now.
    if (!beside.PutInPlace()) {
        GetResponse(Format("Cannot write the print file %s: %s", kSpoolFileName,
                           host::LastFileErrorText().c_str()));
        return false;
    }
    return true;
}
