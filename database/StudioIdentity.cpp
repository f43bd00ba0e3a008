/*
 * Keeps a studio's identity, a nonzero 64-bit number plus a listen port, as a 16-byte checked
 * field inside a Parameters block. Made creates one, PutIntoParameters stores it with its mark and
 * CRC, and FromParameters gives it back only when the mark, the CRC and IsValid all agree.
 * ReadFromFile finds the identity in a database file without opening it as a database: it walks
 * the block list from LOC_START_TABLES and returns the first live Parameters record holding a
 * valid identity.
 */
#include "database/StudioIdentity.h"

#include <algorithm>
#include <random>
#include <vector>

#include "archive/Crc32.h"
#include "database/DataHeader.h"
#include "database/DbEngine.h"
#include "database/SettingsRecords.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "records/RecordBuffer.h"

namespace {

// IsValid rejects lower ports: 80 gives an invalid identity, while 1024 is accepted.
constexpr uint16_t kLowestListenPort = 1024;
constexpr uint8_t kMark[2] = {'S', 'I'};
constexpr uint32_t kCheckedBytes = 12;
constexpr uint8_t kParametersTable = 2;
// The file is read in windows of this size along the block list.
constexpr uint32_t kWindow = 256 * 1024;

// The low word comes first, matching the order PutIntoParameters writes.
uint64_t GetU64(const uint8_t* p)
{
    return settings_bytes::GetU32(p) | (static_cast<uint64_t>(settings_bytes::GetU32(p + 4)) << 32);
}

}  // namespace

bool CStudioIdentity::IsValid() const
{
    return m_nNumber != 0 && m_nPort >= kLowestListenPort;
}

// Example: number 0x1A gives "000000000000001a".
std::string CStudioIdentity::NumberText() const
{
    return IsValid() ? Format("%016llx", static_cast<unsigned long long>(m_nNumber)) : std::string();
}

uint64_t (*CStudioIdentity::s_NumberHook)() = nullptr;

// A hook that gives 0 falls back to the random source. The loop redraws because 0 is no valid
// number; each draw joins two 32-bit values into the high and low words.
CStudioIdentity CStudioIdentity::Made(uint16_t port)
{
    if (s_NumberHook != nullptr && s_NumberHook() != 0) return CStudioIdentity(s_NumberHook(), port);
    std::random_device random;
    uint64_t number = 0;
    while (number == 0) number = (static_cast<uint64_t>(random()) << 32) | random();
    return CStudioIdentity(number, port);
}

// Bytes 10 and 11 must hold the mark, and the stored CRC must match the first 12 bytes; even then
// an invalid number or port yields the default.
CStudioIdentity CStudioIdentity::FromParameters(const uint8_t* block)
{
    const uint8_t* at = block + param::kStudioIdentity;
    if (at[10] != kMark[0] || at[11] != kMark[1] ||
        settings_bytes::GetU32(at + kCheckedBytes) != ZipCrc32(0, at, kCheckedBytes))
        return CStudioIdentity();
    // Example: bytes 0x39 and 0x30 at offsets 8 and 9 give port 0x3039, which is 12345.
    const CStudioIdentity identity(GetU64(at), static_cast<uint16_t>(at[8] | (at[9] << 8)));
    return identity.IsValid() ? identity : CStudioIdentity();
}

void CStudioIdentity::PutIntoParameters(uint8_t* block) const
{
    uint8_t* at = block + param::kStudioIdentity;
    settings_bytes::PutU32(at, static_cast<uint32_t>(m_nNumber));
    settings_bytes::PutU32(at + 4, static_cast<uint32_t>(m_nNumber >> 32));
    at[8] = static_cast<uint8_t>(m_nPort);
    at[9] = static_cast<uint8_t>(m_nPort >> 8);
    at[10] = kMark[0];
    at[11] = kMark[1];
    // The CRC is taken last, over the 12 bytes already written, so FromParameters reads back
    // exactly what was stored.
    settings_bytes::PutU32(at + kCheckedBytes, ZipCrc32(0, at, kCheckedBytes));
}

CStudioIdentity CStudioIdentity::ReadFromFile(const std::string& path)
{
    host::File file;
    if (!file.OpenReadOnly(path)) return CStudioIdentity();
    std::vector<uint8_t> window;
    uint64_t windowAt = 0;
    // The bytes [loc, loc + length) of the file, or null when the file does not hold them all.
    const auto bytes = [&](uint64_t loc, uint32_t length) -> const uint8_t* {
        if (loc < windowAt || loc + length > windowAt + window.size()) {
            window.assign(std::max(kWindow, length), 0);
            size_t done = 0;
            if (!file.ReadAt(loc, window.data(), window.size(), &done)) done = 0;
            window.resize(done);
            windowAt = loc;
            if (length > done) return nullptr;
        }
        return window.data() + (loc - windowAt);
    };
    uint32_t loc = LOC_START_TABLES;
    uint32_t prev = LOC_NONE;
    for (;;) {
        const uint8_t* packed = bytes(loc, DB_HEADER_LEN);
        if (packed == nullptr) break;
        stDataHeader h;
        h.Unpack(packed);
        // A header that does not check out at loc, given the block before it, ends the walk as a
        // cut list.
        if (!CDbEngine::IsHeaderAt(h, loc, prev)) break;
        if (h.nTable == kParametersTable && h.nKey == 1 && h.nSubTable == 0 &&
            (h.cStatus == DB_STATUS_USED || h.cStatus == DB_STATUS_LOCKED) && h.nDataLen >= SETTINGS_BLOCK_SIZE) {
            const uint8_t* data = bytes(static_cast<uint64_t>(loc) + DB_HEADER_LEN, h.nDataLen);
            // A record another desk is writing now does not agree with its check: it is passed by,
            // as is a damaged one; the identity stands in every save of the record alike.
            if (data != nullptr && !DataCheckDisagrees(h, data, h.nDataLen)) {
                CRecordReader reader(data, h.nDataLen);
                uint8_t block[SETTINGS_BLOCK_SIZE];
                if (GetBlock1024(reader, block)) {
                    const CStudioIdentity identity = FromParameters(block);
                    if (identity.IsValid()) return identity;
                }
            }
        }
        // The next block must lie beyond this one, so a looping or backward link ends the walk and
        // it always finishes.
        if (h.nNextLoc == LOC_NONE || h.nNextLoc <= loc) break;
        prev = loc;
        loc = h.nNextLoc;
    }
    return CStudioIdentity();
}
