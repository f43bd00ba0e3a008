#pragma once
// The change journal in the file header area: the count of changes every copy has journaled
// since the file was made, and a ring of the last of them (each the kind and value of one
// data-modified notice). A copy writes what it changed just before it lets the database lock
// go; the next holder reads it as soon as it holds the lock, so it reads every change made
// before it writes, whether or not the notices of that change have reached it yet.
// Packed byte by byte, little-endian: the count (4 bytes), then the ring's entries (kind 1 byte,
// value 4 bytes), entry n of the count at slot n modulo the ring's size.

#include <cstdint>
#include <vector>

#include "database/DataHeader.h"

class CChangeJournal {
public:
    // Bytes 269 to 1022 of the file header area, behind the table lock bytes (releasing every
    // lock zeroes those and keeps the journal). A file that has not grown past them reads as
    // zeros: an empty journal.
    static constexpr uint32_t kLoc = DB_LOCK_AREA_LOC + 1 + DB_NUM_TABLES;
    static constexpr uint32_t kSlots = 150;
    static constexpr uint32_t kEntryLen = 5;
    static constexpr uint32_t kLen = 4 + kSlots * kEntryLen;

    struct Entry {
        uint8_t nKind = 0;
        uint32_t nValue = 0;
        bool operator==(const Entry& other) const { return nKind == other.nKind && nValue == other.nValue; }
    };

    // `length` bytes as read at kLoc (fewer than kLen: the rest counts as zeros).
    void Unpack(const uint8_t* raw, uint32_t length);
    void Pack(uint8_t out[kLen]) const;

    uint32_t Count() const { return m_nCount; }
    void Append(const Entry& entry);
    // Takes the last entry back (its slot is left as it is, past the count).
    void DropLast() { if (m_nCount > 0) --m_nCount; }
    // The entries journaled after the first `known` ones, in order; false when the ring no
    // longer holds them all, or `known` is not a count this journal has passed.
    bool EntriesSince(uint32_t known, std::vector<Entry>& entries) const;

private:
    uint32_t m_nCount = 0;
    Entry m_aRing[kSlots];
};

static_assert(CChangeJournal::kLoc + CChangeJournal::kLen <= DB_LOCK_AREA_LOC + DB_LOCK_AREA_LEN,
              "the journal lies in the lock area");
