/*
 * Checks a saved database file from outside the engine and lists what is wrong with it.
 * CheckDbsFile follows the chain of blocks from byte 1024, where each 36-byte header must name its
 * own position, link back to the block before, and link on to the byte where its own block ends.
 * ScanWholeRecords ignores the links and tries every byte as a possible header, keeping each live
 * record whose check matches. Both read the whole file into memory and share the little-endian
 * readers and the check below.
 */
#include "DbFileCheck.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

namespace {

constexpr uint32_t kNoBlock = 0xFFFFFFFF;
constexpr uint32_t kFirstBlock = 1024;
constexpr uint32_t kHeaderBytes = 36;

// Little-endian: the bytes 00 04 00 00 read as 1024.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// A header without the two-byte mark carries no check and passes. A marked one stores the low 24
// bits of the data's CRC-32 split across header bytes 22, 23 and 35. For example, a CRC of
// 0x12345678 is stored as 0x78, 0x56 and then 0x34.
bool DataMatchesCheck(const std::string& b, uint32_t loc, uint16_t dataLen) {
    if (b[loc + 2] != 'C' || b[loc + 3] != 'K') return true;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(b.data() + loc + kHeaderBytes), dataLen);
    const uint32_t stored = static_cast<uint8_t>(b[loc + 22]) | (static_cast<uint8_t>(b[loc + 23]) << 8) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(b[loc + 35])) << 16);
    return (crc & 0xFFFFFF) == stored;
}

std::string At(uint32_t loc) {
    return "block at " + std::to_string(loc) + ": ";
}

}  // namespace

std::vector<std::string> CheckDbsFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> problems;
    if (b.size() < 8) return {"file shorter than its header"};
    if (U32(b, 0) != 0) problems.push_back("format version " + std::to_string(U32(b, 0)));
    // A file that ends at or before the first block has no blocks to walk, so only the version is
    // checked.
    if (b.size() <= kFirstBlock) return problems;

    uint32_t loc = kFirstBlock, prev = kNoBlock;
    std::set<uint32_t> seen;
    while (loc != kNoBlock) {
        // A repeated location means the links form a cycle, so the walk stops instead of looping
        // forever.
        if (!seen.insert(loc).second) {
            problems.push_back(At(loc) + "reached twice");
            break;
        }
        // The sum is done in 64 bits so that a location near 0xFFFFFFFF cannot wrap around and
        // slip past the size test.
        if (static_cast<uint64_t>(loc) + kHeaderBytes > b.size()) {
            problems.push_back(At(loc) + "header past the end of the file");
            break;
        }
        if (b[loc] != 'U' || b[loc + 1] != 'U') problems.push_back(At(loc) + "no delimiter");
        const uint32_t curr = U32(b, loc + 4), next = U32(b, loc + 8), back = U32(b, loc + 12);
        const uint16_t blockLen = U16(b, loc + 16), dataLen = U16(b, loc + 18);
        const uint8_t table = static_cast<uint8_t>(b[loc + 20]);
        const char status = b[loc + 33];
        if (curr != loc) problems.push_back(At(loc) + "names itself " + std::to_string(curr));
        if (back != prev) problems.push_back(At(loc) + "links back to " + std::to_string(back));
        if (std::string("+-#*").find(status) == std::string::npos || status == 0)
            problems.push_back(At(loc) + "status " + std::to_string(static_cast<uint8_t>(status)));
        if (table < 1 || table > 12) problems.push_back(At(loc) + "table " + std::to_string(table));
        if (dataLen > blockLen) problems.push_back(At(loc) + "data longer than its block");
        const uint64_t end = static_cast<uint64_t>(loc) + kHeaderBytes + blockLen;
        // Checking the data or following the link needs the whole block inside the file, so the
        // walk ends here.
        if (end > b.size()) {
            problems.push_back(At(loc) + "block past the end of the file");
            break;
        }
        const bool live = status == '+' || status == '*';
        // 'V' in byte 2 may be any byte of an unmarked header: only the two-byte mark proves damage.
        const bool marked = b[loc + 2] == 'C' && b[loc + 3] == 'K';
        if (live && marked && dataLen <= blockLen && !DataMatchesCheck(b, loc, dataLen))
            problems.push_back(At(loc) + "data does not match its check");
        // Blocks lie end to end: a block at 1024 with blockLen 100 must link on to 1160 (1024 + 36
        // + 100).
        if (next != kNoBlock && next != end) {
            problems.push_back(At(loc) + "links on to " + std::to_string(next) + ", its block ends at " +
                               std::to_string(end));
            break;
        }
        prev = loc;
        loc = next;
    }
    return problems;
}

ScannedRecords ScanWholeRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ScannedRecords records;
    // Every byte offset is tried, so records are still found after a broken link or in a region no
    // chain reaches.
    for (uint64_t loc = kFirstBlock; loc + kHeaderBytes <= b.size(); ++loc) {
        if (b[loc] != 'U' || b[loc + 1] != 'U' || U32(b, loc + 4) != loc) continue;
        const char status = b[loc + 33];
        const uint8_t table = static_cast<uint8_t>(b[loc + 20]);
        const uint16_t blockLen = U16(b, loc + 16), dataLen = U16(b, loc + 18);
        if ((status != '+' && status != '*') || table < 1 || table > 12 || dataLen > blockLen ||
            loc + kHeaderBytes + dataLen > b.size() || !DataMatchesCheck(b, static_cast<uint32_t>(loc), dataLen))
            continue;
        // The key is the table, header byte 21 and the value at byte 24. A later copy found under
        // the same key replaces the earlier one.
        records[{table, static_cast<uint8_t>(b[loc + 21]), U32(b, loc + 24)}] = b.substr(loc + kHeaderBytes, dataLen);
    }
    return records;
}
