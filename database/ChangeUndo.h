#pragma once
// One entry of the undo log that a change over several records keeps in the file while it is
// written (CDbEngine::ChangeScope): what one record of the change held before the change, and
// what the change wrote last into it. Each entry is a sub-record in the payment table (table 11,
// subtable kSubtable, subkey = its number in the change, from 1) under key 0, a key no record is
// given (user 1's serial 0): every load, of this version and the earlier ones, skips sub-records
// of the item tables, and a key mark is never raised by it. The entry of a record is written and flushed before the record itself; freeing the
// first entry commits the change. While the first entry stands, the next desk to take the
// database lock puts back every record of the change that still holds what the change wrote.
// Packed byte by byte, little-endian: layout byte, change id (8), sequence (4), table (1), key
// (4), after: present (1), length (4), check (4); before: present (1), subkey (4), length (4),
// then the record's bytes as they were.

#include <cstdint>
#include <vector>

class CChangeUndo {
public:
    static constexpr uint32_t kTable = 11;
    static constexpr uint32_t kKey = 0;
    static constexpr uint8_t kSubtable = 0x55;
    static constexpr uint8_t kLayout = 1;
    // Bytes an entry takes besides the record's own.
    static constexpr uint32_t kFixedLen = 1 + 8 + 4 + 1 + 4 + 1 + 4 + 4 + 1 + 4 + 4;

    uint64_t nChangeId = 0;
    // Raised with every write of the entry: of two live versions (a rewrite cut short) the
    // higher one is the later.
    uint32_t nSequence = 0;
    uint8_t nTable = 0;
    uint32_t nKey = 0;
    bool bAfterPresent = false;
    uint32_t nAfterLength = 0;
    uint32_t nAfterCheck = 0;
    bool bBeforePresent = false;
    uint32_t nBeforeSubkey = 0;
    std::vector<uint8_t> aBefore;

    std::vector<uint8_t> Pack() const;
    // False for bytes that are no whole entry of this layout.
    bool Unpack(const uint8_t* data, uint32_t length);

    // The check the entry keeps of a record's bytes (CRC-32).
    static uint32_t Check(const uint8_t* data, uint32_t length);
    // Whether a record now present with `data` (or absent) is as the change left it / as it was.
    bool IsAsAfter(bool present, const uint8_t* data, uint32_t length) const;
    bool IsAsBefore(bool present, const uint8_t* data, uint32_t length) const;
};
