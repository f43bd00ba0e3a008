/*
 * Reads and writes the journal's packed bytes and keeps its ring: Append fills the slot at count
 * modulo kSlots, and EntriesSince replays the slots between a known count and the current one.
 */
#include "database/ChangeJournal.h"

#include <cstring>

namespace {

uint32_t JournalDword(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutJournalDword(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void CChangeJournal::Unpack(const uint8_t* raw, uint32_t length) {
    uint8_t bytes[kLen] = {};
    // A short read copies only what was read; the zeroed rest unpacks as count 0 and empty
    // entries.
    std::memcpy(bytes, raw, length < kLen ? length : kLen);
    m_nCount = JournalDword(bytes);
    for (uint32_t i = 0; i < kSlots; ++i) {
        const uint8_t* e = bytes + 4 + i * kEntryLen;
        m_aRing[i].nKind = e[0];
        m_aRing[i].nValue = JournalDword(e + 1);
    }
}

void CChangeJournal::Pack(uint8_t out[kLen]) const {
    PutJournalDword(out, m_nCount);
    for (uint32_t i = 0; i < kSlots; ++i) {
        uint8_t* e = out + 4 + i * kEntryLen;
        e[0] = m_aRing[i].nKind;
        PutJournalDword(e + 1, m_aRing[i].nValue);
    }
}

void CChangeJournal::Append(const Entry& entry) {
    m_aRing[m_nCount % kSlots] = entry;
    ++m_nCount;
}

bool CChangeJournal::EntriesSince(uint32_t known, std::vector<Entry>& entries) const {
    entries.clear();
    // A count below the one known was reset (or wrapped past 2^32): nothing can be followed.
    if (m_nCount < known || m_nCount - known > kSlots) return false;
    for (uint32_t n = known; n != m_nCount; ++n) entries.push_back(m_aRing[n % kSlots]);
    return true;
}
