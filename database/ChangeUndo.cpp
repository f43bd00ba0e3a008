/*
 * Packs and unpacks one undo entry in its layout's field order, and compares a record's present
 * state with the entry: against the after state by length and CRC-32 only, against the before
 * state byte for byte.
 */
#include "database/ChangeUndo.h"

#include <zlib.h>

#include <cstring>

#include "records/RecordBuffer.h"

std::vector<uint8_t> CChangeUndo::Pack() const
{
    // Sized for the fixed fields plus the before bytes; the resize at the end trims it to what the
    // writer put.
    std::vector<uint8_t> out(kFixedLen + aBefore.size());
    CRecordWriter w(out.data(), static_cast<uint32_t>(out.size()));
    PutByte(w, kLayout);
    // The 64-bit change id goes low half first, then high half.
    PutUInt32(w, static_cast<uint32_t>(nChangeId));
    PutUInt32(w, static_cast<uint32_t>(nChangeId >> 32));
    PutUInt32(w, nSequence);
    PutByte(w, nTable);
    PutUInt32(w, nKey);
    PutByte(w, static_cast<uint8_t>(bAfterPresent ? 1 : 0));
    PutUInt32(w, nAfterLength);
    PutUInt32(w, nAfterCheck);
    PutByte(w, static_cast<uint8_t>(bBeforePresent ? 1 : 0));
    PutUInt32(w, nBeforeSubkey);
    PutUInt32(w, static_cast<uint32_t>(aBefore.size()));
    if (!aBefore.empty()) PutBytes(w, aBefore.data(), static_cast<uint32_t>(aBefore.size()));
    out.resize(w.GetPosition());
    return out;
}

bool CChangeUndo::Unpack(const uint8_t* data, uint32_t length)
{
    CRecordReader r = CRecordReader::WholeRecord(data, length);
    uint8_t layout = 0, after = 0, before = 0;
    uint32_t low = 0, high = 0, beforeLength = 0;
    GetByte(r, layout);
    GetUInt32(r, low);
    GetUInt32(r, high);
    // These fields are read straight into the members, so a false result can leave them changed;
    // only the change id, the presence flags and the before bytes wait for every check.
    GetUInt32(r, nSequence);
    GetByte(r, nTable);
    GetUInt32(r, nKey);
    GetByte(r, after);
    GetUInt32(r, nAfterLength);
    GetUInt32(r, nAfterCheck);
    GetByte(r, before);
    GetUInt32(r, nBeforeSubkey);
    GetUInt32(r, beforeLength);
    // One validity check covers all the fixed reads; another layout byte or a presence byte above
    // 1 is refused.
    if (!r.IsValid() || layout != kLayout || after > 1 || before > 1) return false;
    const uint8_t* bytes = r.Take(beforeLength);
    if (bytes == nullptr && beforeLength > 0) return false;
    if (!r.IsComplete()) return false;
    nChangeId = low | (static_cast<uint64_t>(high) << 32);
    bAfterPresent = after == 1;
    bBeforePresent = before == 1;
    aBefore.assign(bytes, bytes + beforeLength);
    return true;
}

uint32_t CChangeUndo::Check(const uint8_t* data, uint32_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // A zero length keeps the initial CRC, so an empty record checks as 0.
    if (length > 0) crc = crc32(crc, data, length);
    return static_cast<uint32_t>(crc);
}

bool CChangeUndo::IsAsAfter(bool present, const uint8_t* data, uint32_t length) const
{
    if (present != bAfterPresent) return false;
    // An absent record matches whenever the entry also has it absent; length and check are
    // compared only when present.
    return !present || (length == nAfterLength && Check(data, length) == nAfterCheck);
}

bool CChangeUndo::IsAsBefore(bool present, const uint8_t* data, uint32_t length) const
{
    if (present != bBeforePresent) return false;
    return !present || (length == aBefore.size() && (length == 0 || std::memcmp(data, aBefore.data(), length) == 0));
}
