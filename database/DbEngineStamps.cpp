// CDbEngine: lock stamps in the file (record status '*', lock bytes) and single values.

#include "database/DbEngine.h"

#include <vector>

#include "common/Diagnostic.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"

namespace {

// How long a stamp's range is tried for clearing it; others hold it only for a transfer.
constexpr uint32_t kClearRangeWaitMs = 2000;

}  // namespace

int CDbEngine::SetRecordLock(uint32_t loc) {
    bool companion = false;
    uint32_t table = 0, key = 0;
    const bool set = RewriteHeader(loc, [&](stDataHeader& h) {
        // No stamp without its companion: one nobody holds would be cleared as a gone copy's.
        table = h.nTable;
        key = h.nKey;
        companion = HoldRecordCompanion(table, key);
        if (!companion) return false;
        h.cStatus = DB_STATUS_LOCKED;
        h.nLockOwner = GetCurrentUserCode();
        return true;
    });
    if (!set) {
        if (companion) ReleaseRecordCompanion(table, key);
        return 0;
    }
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDbEngine::LockRecord at %u by %s OK\n", loc,
                              GetUserName(GetCurrentUserCode()).c_str());
    return 1;
}

int CDbEngine::ClearRecordLock(uint32_t loc) {
    const uint8_t own = GetCurrentUserCode();
    // The stamp is cleared and its companion given up under the header's range, so that no
    // copy testing the stamp meanwhile finds it free with the companion still held.
    if (!TakeBriefRange(loc, DB_HEADER_LEN, kClearRangeWaitMs)) {
        // Held on by another copy: a read and a write under two holds could write back bytes
        // older than its write. The stamp and its companion stay, so the lock is still this
        // copy's and may be released again.
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::ClearRecordLock at %u refused: another user holds its range\n", loc);
        ShowMessage(Format("The record lock at file location %u could not be released, since another user holds "
                           "that part of the file. Please try again.",
                           loc));
        return 0;
    }
    int result = 0;
    uint8_t raw[DB_HEADER_LEN];
    if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN) {
        stDataHeader h;
        h.Unpack(raw);
        if (h.nLockOwner == own) {
            h.cStatus = DB_STATUS_USED;
            h.nLockOwner = 0;
            h.Pack(raw);
            if (WriteFileBlockUnflushed(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN && FlushDbFile()) {
                h.nCurrLoc = loc;
                PutHeaderInArray(h);
                result = 1;
            }
            ReleaseRecordCompanion(h.nTable, h.nKey);
        }
    }
    m_File.Unlock(loc, DB_HEADER_LEN);
    return result;
}

int CDbEngine::SetRecordStatus(uint32_t loc, char status, bool) {
    return RewriteHeader(loc, [&](stDataHeader& h) {
        h.cStatus = status;
        return true;
    }) ? 1 : 0;
}

uint8_t CDbEngine::ReadByteAt(uint32_t loc) {
    uint8_t value = 0;
    m_bLastByteReadFailed = ReadDbBlock(loc, &value, 1, true) != 1;
    return value;
}

uint32_t CDbEngine::WriteByteAt(uint32_t loc, uint8_t value) {
    return WriteDbBlock(loc, &value, 1, true);
}

uint32_t CDbEngine::ReadDwordAt(uint32_t loc) {
    uint8_t raw[4];
    if (ReadDbBlock(loc, raw, 4, true) != 4) return LOC_NONE;
    return raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
}

uint32_t CDbEngine::WriteDwordAt(uint32_t loc, uint32_t value) {
    uint8_t raw[4];
    for (int i = 0; i < 4; ++i) raw[i] = static_cast<uint8_t>(value >> (8 * i));
    return WriteDbBlock(loc, raw, 4, true);
}

int CDbEngine::IsRecordLocked(int mode, uint32_t loc) {
    stDataHeader h;
    if (!ReadDbHeader(loc, h, true)) return 0;
    if (h.cStatus != DB_STATUS_LOCKED) return 0;
    if (h.nLockOwner != GetCurrentUserCode() && (mode == 1 || mode == 2) && ClearStampOfGoneHolder(loc, true))
        return 0;
    switch (mode) {
    case 1: return 1;
    case 2: return h.nLockOwner != GetCurrentUserCode() ? 1 : 0;
    case 3: return h.nLockOwner == GetCurrentUserCode() ? 1 : 0;
    default: return 0;
    }
}

int CDbEngine::TestRecordLockByKey(uint32_t table, uint32_t key, int mode) {
    uint32_t loc = FindRecordLoc(table, key);
    if (loc == LOC_NONE) {
        ShowMessage(Format("Record not found for table %u, key %u", table, key));
        return 1;
    }
    return IsRecordLocked(mode, loc);
}

int CDbEngine::IsDatabaseLocked(int mode) {
    uint8_t owner = ReadByteAt(DB_LOCK_AREA_LOC);
    if (m_bLastByteReadFailed) return 1;
    if (owner != 0 && owner != GetCurrentUserCode() && (mode == 1 || mode == 2) &&
        ClearStampOfGoneHolder(DB_LOCK_AREA_LOC, false))
        owner = 0;
    switch (mode) {
    case 1: return owner != 0 ? 1 : 0;
    case 2: return owner != 0 && owner != GetCurrentUserCode() ? 1 : 0;
    case 3: return owner != 0 && owner == GetCurrentUserCode() ? 1 : 0;
    default: return 0;
    }
}

bool CDbEngine::IsAnyTableLocked(int mode) {
    for (uint32_t t = 1; t <= DB_NUM_TABLES; ++t)
        if (IsTableLocked(t, mode)) return true;
    return false;
}

int CDbEngine::IsTableLocked(uint32_t table, int mode) {
    host::WaitCursor wait;
    uint8_t owner = 0;
    if (ReadDbBlock(DB_LOCK_AREA_LOC + table, &owner, 1, false) != 1) return 1;
    if (owner != 0 && owner != GetCurrentUserCode() && (mode == 1 || mode == 2) &&
        ClearStampOfGoneHolder(DB_LOCK_AREA_LOC + table, false))
        owner = 0;
    switch (mode) {
    case 1: return owner != 0 ? 1 : 0;
    case 2: return owner != 0 && owner != GetCurrentUserCode() ? 1 : 0;
    default: return 0;
    }
}

void CDbEngine::UnlockStampedHeader(uint32_t loc, stDataHeader& h) {
    if (DiagnosticLevel > 2) WriteDiagnosticFormat("Unlocking %u, next %u\n", loc, h.nNextLoc);
    const bool own = h.nLockOwner == GetCurrentUserCode();
    RewriteHeader(loc, [&](stDataHeader& fresh) {
        if (fresh.cStatus != DB_STATUS_LOCKED || fresh.nLockOwner != h.nLockOwner) return false;
        fresh.cStatus = DB_STATUS_USED;
        fresh.nLockOwner = 0;
        h = fresh;
        return true;
    });
    // After the stamp is gone: a stamp is never left without its companion.
    if (own) ReleaseRecordCompanion(h.nTable, h.nKey);
}

void CDbEngine::ClearLockArea() {
    // The change journal behind the lock bytes stays as it is: the copies that follow it count on.
    std::vector<uint8_t> zeros(DB_LOCK_AREA_LEN, 0);
    ReadFileBlockNoTest(m_File, CChangeJournal::kLoc, &zeros[CChangeJournal::kLoc - DB_LOCK_AREA_LOC],
                        CChangeJournal::kLen);
    WriteDbBlock(DB_LOCK_AREA_LOC, zeros.data(), DB_LOCK_AREA_LEN, true);
    // This copy's database lock too, if it held it: later saves flush what they free at once.
    m_bHoldsDatabaseLock = false;
    for (uint32_t t = 0; t <= DB_NUM_TABLES; ++t) ReleaseStampCompanion(DB_LOCK_AREA_LOC + t);
}

bool CDbEngine::UnlockAllRecords(bool headersAsRead, bool* inUse) {
    if (inUse != nullptr) *inUse = false;
    // Every copy's stamps and lock bytes are cleared: only while no other copy has the file open,
    // held alone throughout so that none opens it meanwhile.
    if (m_bPresenceExclusive) return ClearEveryLock(headersAsRead);
    AloneScope alone(*this, true);
    if (!alone.Held()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::UnlockAllRecords %s is open at another copy, nothing cleared\n",
                                  m_sFileName.c_str());
        if (inUse != nullptr) *inUse = true;
        return false;
    }
    return ClearEveryLock(headersAsRead);
}

bool CDbEngine::ClearEveryLock(bool headersAsRead) {
    host::WaitCursor wait;
    // The header array as a load just read it holds every block of an unbroken list: only the
    // blocks it found stamped are read again, and unstamped when they still are.
    if (headersAsRead && !IsChainCut() && !m_aHeaders.empty() && m_aHeaders.back().nNextLoc == LOC_NONE) {
        std::vector<uint32_t> stamped;
        for (const stDataHeader& h : m_aHeaders)
            if (h.cStatus == DB_STATUS_LOCKED) stamped.push_back(h.nCurrLoc);
        for (uint32_t loc : stamped) {
            stDataHeader h;
            if (ReadDbHeader(loc, h, true) && IsHeaderAt(h, loc, LOC_NONE) && h.cStatus == DB_STATUS_LOCKED)
                UnlockStampedHeader(loc, h);
        }
        ClearLockArea();
        return true;
    }
    bool chainOK = true;
    uint32_t fileSize = GetFileSize(m_File);
    uint32_t loc = LOC_START_TABLES;
    // The walk reads ahead; a header about to be written is read again from the file first.
    ReadAheadScope readAhead(*this);
    for (;;) {
        stDataHeader h;
        if (!ReadDbHeader(loc, h, true)) break;
        // A link to no header of its own ends the walk: nothing is written there (the load
        // reports the cut list).
        if (!IsHeaderAt(h, loc, LOC_NONE)) break;
        bool linkOK = h.nNextLoc == LOC_NONE || (h.nNextLoc > loc && h.nNextLoc <= fileSize);
        if (h.cStatus == DB_STATUS_LOCKED || !linkOK) {
            m_aReadAhead.clear();
            if (!ReadDbHeader(loc, h, true)) break;
        }
        if (h.cStatus == DB_STATUS_LOCKED) UnlockStampedHeader(loc, h);
        if (h.nNextLoc == LOC_NONE) break;
        if (!(h.nNextLoc > loc && h.nNextLoc <= fileSize)) {
            // Look again before cutting: another copy may have grown the file meanwhile.
            uint32_t freshSize = GetFileSize(m_File);
            if (freshSize != LOC_NONE && h.nNextLoc > loc && h.nNextLoc <= freshSize) {
                fileSize = freshSize;
            } else {
                const uint32_t wrongNext = h.nNextLoc;
                RewriteHeader(loc, [&](stDataHeader& fresh) {
                    if (fresh.nNextLoc != wrongNext) return false;
                    fresh.nNextLoc = LOC_NONE;
                    return true;
                });
                if (DiagnosticLevel > 0)
                    WriteDiagnosticFormat("CDbEngine::UnlockAllRecords ERROR. Force file terminator at %u\n", loc);
                ShowMessage("Invalid end of file marker found and repaired.");
                chainOK = false;
                break;
            }
        }
        loc = h.nNextLoc;
    }
    ClearLockArea();
    return chainOK;
}

std::string CDbEngine::LockHolderNote(uint32_t table, uint32_t key) {
    uint32_t owner = ReadByteAt(DB_LOCK_AREA_LOC);
    if (m_bLastByteReadFailed) owner = 0;
    uint8_t tableOwner = 0;
    if ((owner == 0 || owner == GetCurrentUserCode()) && table <= DB_NUM_TABLES &&
        ReadDbBlock(DB_LOCK_AREA_LOC + table, &tableOwner, 1, false) == 1)
        owner = tableOwner;
    if (owner == 0 || owner == GetCurrentUserCode()) {
        const uint32_t loc = FindRecordLoc(table, key);
        stDataHeader h;
        owner = loc != LOC_NONE && ReadDbHeader(loc, h, true) && h.cStatus == DB_STATUS_LOCKED ? h.nLockOwner : 0;
    }
    if (owner == 0 || owner == GetCurrentUserCode()) return std::string();
    const std::string desk = OnLineDesks(owner);
    const std::string holder = desk.empty() ? GetUserName(owner) : GetUserName(owner) + " at " + desk;
    return Format("\nIt is held by %s.", holder.c_str()) + LockedRecordNote(table, key);
}

std::string CDbEngine::TableHolderNote(uint32_t table) {
    if (IsTableLocked(table, 2)) return LockHolderNote(table, LOC_NONE);
    uint32_t loc = LOC_NONE;
    stDataHeader h;
    if (IsAnyRecordLockedInTable(2, table, loc) == 1 && ReadDbHeader(loc, h, true)) return LockHolderNote(table, h.nKey);
    return std::string();
}

std::vector<std::string> CDbEngine::OnLineDeskNames(uint32_t userCode) const {
    std::vector<std::string> names;
    if (m_pLanServer == nullptr) return names;
    for (const stNetworkName& e : m_pLanServer->GetComputerList())
        if (e.nStatus == 1 && (userCode == 0 || e.nUserCode == userCode)) names.push_back(e.sName);
    return names;
}

std::string CDbEngine::OnLineDesks(uint32_t userCode) const {
    std::string desks;
    for (const std::string& name : OnLineDeskNames(userCode)) {
        if (!desks.empty()) desks += ", ";
        desks += name;
    }
    return desks;
}

std::string CDbEngine::InUseNote() const {
    const std::string desks = OnLineDesks();
    return desks.empty() ? std::string() : Format("\nIt is open at %s.", desks.c_str());
}

std::string CDbEngine::GetUserName(uint32_t userCode) const {
    return Format("User code %u", userCode);
}

std::string CDbEngine::LockedRecordNote(uint32_t, uint32_t) {
    return std::string();
}
