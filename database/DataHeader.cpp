/*
 * Packs the 36-byte record header little-endian and provides the helpers around it: status names,
 * 24-bit key serials under a per-user top byte, and a 24-bit CRC check and save generation kept in
 * the header's spare bytes. SetDataCheck writes the check; TestDataCheck, DataCheckDisagrees,
 * SaveGeneration and IsLaterSave read it back.
 */
#include "database/DataHeader.h"

#include <zlib.h>

namespace {

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

void stDataHeader::Pack(uint8_t out[DB_HEADER_LEN]) const {
    // Offsets: 0-3 delimiter and spare, 4-15 the three locations, 16-19 block and data lengths,
    // 20-23 table, subtable and spare, 24-31 key and subkey, 32-35 user, status, lock owner and
    // spare.
    out[0] = static_cast<uint8_t>(cDelimiter[0]);
    out[1] = static_cast<uint8_t>(cDelimiter[1]);
    out[2] = cSpare1[0];
    out[3] = cSpare1[1];
    PutU32(out + 4, nCurrLoc);
    PutU32(out + 8, nNextLoc);
    PutU32(out + 12, nPrevLoc);
    PutU16(out + 16, nBlockLen);
    PutU16(out + 18, nDataLen);
    out[20] = nTable;
    out[21] = nSubTable;
    out[22] = cSpare2[0];
    out[23] = cSpare2[1];
    PutU32(out + 24, nKey);
    PutU32(out + 28, nSubKey);
    out[32] = nUser;
    out[33] = static_cast<uint8_t>(cStatus);
    out[34] = nLockOwner;
    out[35] = cSpare3;
}

void stDataHeader::Unpack(const uint8_t in[DB_HEADER_LEN]) {
    cDelimiter[0] = static_cast<char>(in[0]);
    cDelimiter[1] = static_cast<char>(in[1]);
    cSpare1[0] = in[2];
    cSpare1[1] = in[3];
    nCurrLoc = GetU32(in + 4);
    nNextLoc = GetU32(in + 8);
    nPrevLoc = GetU32(in + 12);
    nBlockLen = GetU16(in + 16);
    nDataLen = GetU16(in + 18);
    nTable = in[20];
    nSubTable = in[21];
    cSpare2[0] = in[22];
    cSpare2[1] = in[23];
    nKey = GetU32(in + 24);
    nSubKey = GetU32(in + 28);
    nUser = in[32];
    cStatus = static_cast<char>(in[33]);
    nLockOwner = in[34];
    cSpare3 = in[35];
}

bool IsValidStatus(char status) {
    return status == DB_STATUS_USED || status == DB_STATUS_LOCKED || status == DB_STATUS_MARKDEL ||
           status == DB_STATUS_DELETED;
}

const char* StatusStateName(char status) {
    switch (status) {
    case DB_STATUS_USED: return ".USED";
    case DB_STATUS_LOCKED: return ".LOCKED";
    case DB_STATUS_MARKDEL: return ".MARKDEL";
    case DB_STATUS_DELETED: return ".DELETED";
    // A zeroed status byte gets its own name; any other unknown value is .BAD.
    case 0: return ".NULL";
    default: return ".BAD";
    }
}

uint32_t MakeKey(uint32_t prefix, uint32_t serial) {
    // Serials must fit 24 bits; 0x1000000 or more gives LOC_NONE.
    if (serial >= (1u << 24)) return LOC_NONE;
    return (prefix << 24) | serial;
}

uint32_t KeyUserCode(uint32_t key) {
    // The top byte is one less than the user code: key 0x02000005 is user 3, serial 5.
    return (key >> 24) + 1;
}

uint32_t KeySerial(uint32_t key) { return key & 0xFFFFFFu; }

void PackKeyMark(uint8_t* at, uint32_t serial) { PutU32(at, KeySerial(serial)); }

uint32_t UnpackKeyMark(const uint8_t* at) { return KeySerial(GetU32(at)); }

uint64_t KeyRangeStart(uint32_t user) {
    // User 3 owns keys from 0x02000000 up to, not including, KeyRangeEnd's 0x03000000; user 0
    // starts at 0.
    return user == 0 ? 0 : static_cast<uint64_t>(user - 1) << 24;
}

uint64_t KeyRangeEnd(uint32_t user) {
    return static_cast<uint64_t>(user) << 24;
}

namespace {

uint32_t DataCheck(const uint8_t* data, uint32_t length) {
    uLong crc = crc32(0L, Z_NULL, 0);
    if (length > 0) crc = crc32(crc, data, length);
    // Only the low 24 bits are kept, to fit the three spare bytes that hold them.
    return static_cast<uint32_t>(crc) & 0xFFFFFF;
}

}  // namespace

void SetDataCheck(stDataHeader& header, const uint8_t* data, uint32_t length) {
    uint32_t check = DataCheck(data, length);
    // The mark in cSpare1 tells readers that the spare bytes carry a check.
    header.cSpare1[0] = kDataCheckMark[0];
    header.cSpare1[1] = kDataCheckMark[1];
    header.cSpare2[0] = static_cast<uint8_t>(check);
    header.cSpare2[1] = static_cast<uint8_t>(check >> 8);
    header.cSpare3 = static_cast<uint8_t>(check >> 16);
}

namespace {

bool HasTwoByteMark(const stDataHeader& header) {
    return header.cSpare1[0] == kDataCheckMark[0] && header.cSpare1[1] == kDataCheckMark[1];
}

bool StoredCheckAgrees(const stDataHeader& header, const uint8_t* data, uint32_t length) {
    uint32_t stored = header.cSpare2[0] | (header.cSpare2[1] << 8) |
                      (static_cast<uint32_t>(header.cSpare3) << 16);
    return stored == DataCheck(data, length);
}

}  // namespace

int TestDataCheck(const stDataHeader& header, const uint8_t* data, uint32_t length) {
    // Results: 1 agrees, 0 a two-byte mark with a wrong check, -1 no check; a save-marked header
    // that disagrees also gives -1.
    if (HasTwoByteMark(header)) return StoredCheckAgrees(header, data, length) ? 1 : 0;
    if (header.cSpare1[0] != kSaveMark) return -1;
    return StoredCheckAgrees(header, data, length) ? 1 : -1;
}

bool DataCheckDisagrees(const stDataHeader& header, const uint8_t* data, uint32_t length) {
    // False when the header carries no check at all.
    return (HasTwoByteMark(header) || header.cSpare1[0] == kSaveMark) && !StoredCheckAgrees(header, data, length);
}

uint8_t SaveGeneration(const stDataHeader& header) {
    // Headers without the save mark are generation 0.
    return header.cSpare1[0] == kSaveMark ? header.cSpare1[1] : 0;
}

bool IsLaterSave(const stDataHeader& a, const stDataHeader& b) {
    if (a.cSpare1[0] != kSaveMark || b.cSpare1[0] != kSaveMark) return false;
    // Generations wrap in a byte: a=2, b=250 differ by 8 modulo 256, so a is later; a difference
    // of 0 or above 127 is not.
    const uint8_t ahead = static_cast<uint8_t>(SaveGeneration(a) - SaveGeneration(b));
    return ahead >= 1 && ahead <= 127;
}
