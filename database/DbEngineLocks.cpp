// CDbEngine: logical record, table and database locks: the stamps in the file, the wait for
// the lock manager's permission, and the lock manager's grants and queue.

#include "database/DbEngine.h"

#include <algorithm>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/Clock.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Application.h"
#include "platform/host/DeskWait.h"

namespace {

// The handshake loop's pause; it wakes at once when a message arrives.
constexpr uint32_t kHandshakePollMs = 50;
// The first pause of a wait on another desk's hold, doubled at each look up to the handshake's.
// Nothing tells this copy when a database or table hold that it has not asked for ends (the
// holder's unlock notice goes to the manager): a hold of a millisecond or two (a save, a
// refresh) is seen ended within a fraction of it.
constexpr uint32_t kFirstHoldPauseUs = 50;
// How long a record lock waits for another desk's database lock before it is refused.
constexpr uint32_t kBriefHoldWaitMs = 5000;
// How often a record lock looks its record up again when another desk's save moves it between
// the look and the stamp.
constexpr int kRecordLookups = 5;
// Why a record lock was not taken, when no other user holds it.
constexpr const char* kRecordKeptMovingText =
    "Item %i from %s could not be locked: another user is saving it. Please try again.";
constexpr const char* kRecordStampFailedText =
    "Item %i from %s could not be locked: its place in the database file could not be read or written (%s).";
// A request still unanswered after this long is sent again. The manager neither stores nor
// queues a request twice, and a manager that has gone away is found by the failed send.
constexpr uint64_t kRequestRepeatMs = 1000;
// How long a stamp's byte range is tried, which other copies hold only for a transfer.
constexpr uint32_t kStampRangeWaitMs = 2000;
// How long a stamp's companion byte is tried, which another copy holds only while it probes
// a stamp under that stamp's range.
constexpr uint32_t kCompanionWaitMs = 50;
// A brief hold is mostly one flush: the first looks follow within microseconds, later ones
// at most a millisecond apart.
constexpr uint32_t kFirstRangePauseUs = 20;
constexpr uint32_t kLongestRangePauseUs = 1000;

bool SameLock(const stLockSpec& a, const stLockSpec& b) {
    return a.sOwner == b.sOwner && a.nKind == b.nKind && a.nValue == b.nValue;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tests

uint32_t CDbEngine::FindRecordLoc(uint32_t table, uint32_t key) {
    uint32_t loc = GetItemLoc(table, key, 0, 0);
    if (loc != LOC_NONE || !m_File.IsOpen()) return loc;
    // Every save writes the record into another block: another desk's save whose notice has not
    // been taken in yet moved it. The array is read again (the tables follow at the next refresh).
    MakeFileHeaderArray(nullptr, nullptr);
    m_aRefreshFlags.push_back({0, LOCK_KIND_DATABASE, LOC_NONE});
    return GetItemLoc(table, key, 0, 0);
}

int CDbEngine::IsAnyRecordLockedInTable(int mode, uint32_t table, uint32_t& loc) {
    host::WaitCursor wait;
    uint32_t fileSize = GetFileSize(m_File);
    uint32_t at = LOC_START_TABLES;
    while (at != LOC_NONE && at < fileSize) {
        stDataHeader h;
        // Only a header of its own is tested (and a gone holder's stamp cleared), the first one
        // included.
        if (!ReadDbHeader(at, h, false) || !IsHeaderAt(h, at, LOC_NONE)) break;
        if ((table > 254 || h.nTable == table) && h.cStatus == DB_STATUS_LOCKED &&
            (mode == 1 || h.nLockOwner != GetCurrentUserCode()) &&
            (h.nLockOwner == GetCurrentUserCode() || !ClearStampOfGoneHolder(at, true))) {
            loc = at;
            return 1;
        }
        // The chain only goes forward; anything else ends the walk.
        if (h.nNextLoc <= at) break;
        at = h.nNextLoc;
    }
    return 0;
}

int CDbEngine::IsAnyRecordLocked(int mode, uint32_t& loc) {
    return IsAnyRecordLockedInTable(mode, 255, loc);
}

// ---------------------------------------------------------------------------------------------
// Companion holds of the stamps: a stamp whose holder died is found and cleared

bool CDbEngine::TakeBriefRange(uint64_t at, uint32_t length, uint32_t waitMs) {
    const uint64_t budgetUs = static_cast<uint64_t>(waitMs) * 1000u;
    uint64_t waitedUs = 0;
    uint32_t pauseUs = kFirstRangePauseUs;
    while (!m_File.Lock(at, length)) {
        if (waitedUs >= budgetUs) return false;
        host::Clock::SleepMicroseconds(pauseUs);
        waitedUs += pauseUs;
        pauseUs = std::min(pauseUs * 2, kLongestRangePauseUs);
    }
    return true;
}

bool CDbEngine::HoldStampCompanion(uint32_t loc) {
    const uint64_t at = kStampCompanionOffset + loc;
    // LockFile refuses a range this handle holds already: give it up and take it anew.
    m_File.Unlock(at, 1);
    if (TakeBriefRange(at, 1, kCompanionWaitMs)) return true;
    // The trace keeps the lock's error for the caller.
    const host::FileError error = host::LastFileError();
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::HoldStampCompanion at %u not taken\n", loc);
    host::SetLastFileError(error);
    return false;
}

void CDbEngine::ReleaseStampCompanion(uint32_t loc) {
    m_File.Unlock(kStampCompanionOffset + loc, 1);
}

bool CDbEngine::HoldRecordCompanion(uint32_t table, uint32_t key) {
    const uint64_t at = RecordCompanionAt(table, key, GetCurrentUserCode());
    m_File.Unlock(at, 1);
    if (TakeBriefRange(at, 1, kCompanionWaitMs)) return true;
    const host::FileError error = host::LastFileError();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::HoldRecordCompanion table %u, key %u not taken\n", table, key);
    host::SetLastFileError(error);
    return false;
}

void CDbEngine::ReleaseRecordCompanion(uint32_t table, uint32_t key) {
    m_File.Unlock(RecordCompanionAt(table, key, GetCurrentUserCode()), 1);
}

bool CDbEngine::IsRecordStampLive(uint32_t table, uint32_t key, uint8_t holder) {
    if (m_File.CanLock(RecordCompanionAt(table, key, holder), 1)) return false;
    return m_File.LastError() == host::FileError::LockViolation && !IsUserAway(holder);
}

bool CDbEngine::HoldPersonEntry(uint32_t code) {
    if (!IsOpen() || code == 0xFFFFFFFF) return false;
    if (std::find(m_aHeldPersonEntries.begin(), m_aHeldPersonEntries.end(), code) != m_aHeldPersonEntries.end())
        return true;
    if (!m_File.Lock(kPersonEntryOffset + code, 1)) return false;
    m_aHeldPersonEntries.push_back(code);
    return true;
}

void CDbEngine::ReleasePersonEntry(uint32_t code) {
    const auto at = std::find(m_aHeldPersonEntries.begin(), m_aHeldPersonEntries.end(), code);
    if (at == m_aHeldPersonEntries.end()) return;
    m_aHeldPersonEntries.erase(at);
    if (IsOpen()) m_File.Unlock(kPersonEntryOffset + code, 1);
}

bool CDbEngine::IsPersonEntryHeldElsewhere(uint32_t code) {
    if (!IsOpen() || code == 0xFFFFFFFF) return false;
    // A byte this handle holds is this desk's own entry.
    if (std::find(m_aHeldPersonEntries.begin(), m_aHeldPersonEntries.end(), code) != m_aHeldPersonEntries.end())
        return false;
    if (m_File.CanLock(kPersonEntryOffset + code, 1)) return false;
    return m_File.LastError() == host::FileError::LockViolation;
}

namespace {

// A stamp's companion that could not be taken: 0 when another copy holds it (one of this user
// on another desk, or one that has just cleared its stamp and not yet given the byte up), so
// the stamp counts as taken; -1 when the lock call itself failed.
int CompanionRefused() {
    return host::LastFileError() == host::FileError::LockViolation ? 0 : -1;
}

}  // namespace

bool CDbEngine::ClearOwnLockByte(uint32_t loc) {
    const uint8_t own = GetCurrentUserCode();
    if (!TakeBriefRange(loc, 1, kStampRangeWaitMs)) {
        // The range stays taken: the guarded transfer waits for it, then the companion goes.
        uint8_t owner = ReadByteAt(loc);
        if (m_bLastByteReadFailed || owner != own) return false;
        bool written = WriteByteAt(loc, 0) == 1;
        if (written) ReleaseStampCompanion(loc);
        return written;
    }
    uint8_t value = 0;
    bool cleared = false;
    if (ReadFileBlockNoLock(m_File, loc, &value, 1) == 1 && value == own) {
        const uint8_t zero = 0;
        cleared = WriteFileBlockUnflushed(m_File, loc, &zero, 1) == 1 && FlushDbFile();
        if (cleared) ReleaseStampCompanion(loc);
    }
    m_File.Unlock(loc, 1);
    return cleared;
}

bool CDbEngine::ClearStampOfGoneHolder(uint32_t loc, bool header) {
    if (!m_File.IsOpen()) return false;
    const uint8_t own = GetCurrentUserCode();
    const uint32_t length = header ? DB_HEADER_LEN : 1;
    // The stamp's range first, then its companion: the order every holder keeps, so a holder
    // that sets or clears its stamp is never taken for a gone one.
    if (!TakeBriefRange(loc, length, kStampRangeWaitMs)) return false;
    bool cleared = false;
    uint8_t raw[DB_HEADER_LEN];
    if (ReadFileBlockNoLock(m_File, loc, raw, length) == length) {
        stDataHeader h;
        uint8_t owner = raw[0];
        bool stamped = owner != 0;
        if (header) {
            h.Unpack(raw);
            owner = h.nLockOwner;
            stamped = h.cStatus == DB_STATUS_LOCKED;
        }
        const uint64_t companion =
            header ? RecordCompanionAt(h.nTable, h.nKey, owner) : kStampCompanionOffset + loc;
        const bool gone = stamped && owner != own && m_File.Lock(companion, 1);
        // A record's stamp of a desk that is away goes back too, its companion still held by the
        // stopped process: the new holder stamps with a companion of its own, and the away desk's
        // save finds its hold lost (RecordHoldLost). Lock bytes stay: their holds are brief, and
        // a desk stopped inside one would write on when it wakes.
        const bool away = !gone && header && stamped && owner != own && IsUserAway(owner);
        if (gone || away) {
            // Nobody takes the database lock meanwhile: its byte's range is held here.
            if (!header && loc == DB_LOCK_AREA_LOC) NoteHolderGone(true);
            if (header) {
                h.cStatus = DB_STATUS_USED;
                h.nLockOwner = 0;
                h.Pack(raw);
            } else {
                raw[0] = 0;
            }
            cleared = WriteFileBlockUnflushed(m_File, loc, raw, length) == length && FlushDbFile();
            if (cleared && header) PutHeaderInArray(h);
            if (gone) m_File.Unlock(companion, 1);
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDbEngine::ClearStampOfGoneHolder lock of %s at %u left by a %s, %s\n",
                                      GetUserName(owner).c_str(), loc, gone ? "closed copy" : "desk away",
                                      cleared ? "cleared" : "NOT cleared");
        }
    }
    m_File.Unlock(loc, length);
    return cleared;
}

// ---------------------------------------------------------------------------------------------
// Stamps written in one step with their test

int CDbEngine::TestAndSetLockByte(uint32_t loc) {
    const uint8_t own = GetCurrentUserCode();
    // The stamp's range is taken even by a copy that is alone on the file: another copy may
    // open it meanwhile, and its test and set must not interleave with this one.
    if (!TakeBriefRange(loc, 1, kStampRangeWaitMs)) return -1;
    int result;
    uint8_t value = 0;
    const uint64_t companion = kStampCompanionOffset + loc;
    if (ReadFileBlockNoLock(m_File, loc, &value, 1) != 1) {
        result = -1;
    } else if (value != 0 && value != own && !m_File.Lock(companion, 1)) {
        result = 0;
    } else if ((value == 0 || value == own) && !HoldStampCompanion(loc)) {
        // Free or this user's, but the companion is held elsewhere: no stamp without it.
        result = CompanionRefused();
    } else {
        // Free, this user's own, or left by a copy that is gone (its companion is now ours).
        if (value != 0 && value != own && DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::TestAndSetLockByte lock of %s at %u left by a closed copy, taken over\n",
                                  GetUserName(value).c_str(), loc);
        // A database lock whose holder died may have died between its writes and its journal:
        // this copy and every other read the whole file.
        if (value != 0 && value != own && loc == DB_LOCK_AREA_LOC) NoteHolderGone(false);
        result = WriteFileBlockUnflushed(m_File, loc, &own, 1) == 1 && FlushDbFile() ? 1 : -1;
        if (result != 1 && value != own) m_File.Unlock(companion, 1);
    }
    m_File.Unlock(loc, 1);
    return result;
}

int CDbEngine::TestAndSetRecordLock(uint32_t loc, uint32_t table, uint32_t key) {
    const uint8_t own = GetCurrentUserCode();
    // The stamp's range is taken even by a copy that is alone on the file: another copy may
    // open it meanwhile, and its test and set must not interleave with this one.
    if (!TakeBriefRange(loc, DB_HEADER_LEN, kStampRangeWaitMs)) return -1;
    int result = -1;
    uint8_t raw[DB_HEADER_LEN];
    if (ReadFileBlockNoLock(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN) {
        stDataHeader h;
        h.Unpack(raw);
        const bool foreign = h.cStatus == DB_STATUS_LOCKED && h.nLockOwner != own;
        if (h.nTable != table || h.nKey != key || h.nSubTable != 0 ||
            (h.cStatus != DB_STATUS_USED && h.cStatus != DB_STATUS_LOCKED)) {
            // Another record's header, or one the record has left (a save moved it): the location
            // was taken from a stale header array.
            result = -2;
        } else if (foreign && IsRecordStampLive(table, key, h.nLockOwner)) {
            result = 0;
        } else if ((h.cStatus == DB_STATUS_USED || h.cStatus == DB_STATUS_LOCKED) && !HoldRecordCompanion(table, key)) {
            // Free, this user's, or left by a copy that is gone or a desk away, but this user's
            // companion is held elsewhere: no stamp without it.
            result = CompanionRefused();
        } else if (h.cStatus == DB_STATUS_USED || h.cStatus == DB_STATUS_LOCKED) {
            // Free, this user's own, or left by a copy that is gone or a desk away.
            h.cStatus = DB_STATUS_LOCKED;
            h.nLockOwner = own;
            h.Pack(raw);
            if (WriteFileBlockUnflushed(m_File, loc, raw, DB_HEADER_LEN) == DB_HEADER_LEN && FlushDbFile()) {
                PutHeaderInArray(h);
                result = 1;
            } else {
                ReleaseRecordCompanion(table, key);
            }
        }
    }
    m_File.Unlock(loc, DB_HEADER_LEN);
    if (result == 1 && DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDbEngine::LockRecord at %u by %s OK\n", loc, GetUserName(own).c_str());
    return result;
}

// ---------------------------------------------------------------------------------------------
// Waiting for permission

std::string CDbEngine::FindBlockingLock(char lockType, const std::string& purpose, uint32_t table,
                                        uint32_t value, bool testRecords,
                                        const std::vector<uint32_t>* tableList, bool consultGranted,
                                        bool* onAskedLock) {
    const char* what = purpose.c_str();
    if (onAskedLock != nullptr) *onAskedLock = false;
    auto held = [&](bool asked, std::string text) {
        if (onAskedLock != nullptr) *onAskedLock = asked;
        return text;
    };
    if (IsDatabaseLocked(2))
        return held(lockType == 'D', Format("Database locked by %s. Waiting to %s. ",
                                            GetUserName(ReadByteAt(DB_LOCK_AREA_LOC)).c_str(), what));
    std::vector<uint32_t> tables;
    if (tableList != nullptr && !tableList->empty())
        tables = *tableList;
    else if (table > 254)
        for (uint32_t t = 1; t <= DB_NUM_TABLES; ++t) tables.push_back(t);
    else if (table != 0)
        tables.push_back(table);
    if (lockType == 'T' || lockType == 'D') {
        for (uint32_t t : tables)
            if (IsTableLocked(t, 2))
                return held(lockType == 'T' && t == table,
                            Format("Table locked by %s. Waiting to %s. ",
                                   GetUserName(ReadByteAt(DB_LOCK_AREA_LOC + t)).c_str(), what));
    }
    if (lockType == 'R') {
        uint32_t loc = FindRecordLoc(table, value);
        if (loc != LOC_NONE && IsRecordLocked(2, loc))
            return held(true, Format("Record at %u locked. Waiting to %s. ", loc, what));
    }
    if (lockType == 'D' && testRecords) {
        uint32_t loc = LOC_NONE;
        if (table > 254 && (tableList == nullptr || tableList->empty())) {
            if (IsAnyRecordLocked(2, loc)) return Format("Record at %u locked. Waiting to %s. ", loc, what);
        } else {
            for (uint32_t t : tables)
                if (IsAnyRecordLockedInTable(2, t, loc))
                    return Format("Record at %u locked. Waiting to %s. ", loc, what);
        }
    }
    if (consultGranted) {
        const uint8_t kind = lockType == 'D' ? LOCK_KIND_DATABASE : static_cast<uint8_t>(table);
        const uint32_t lockValue = lockType == 'R' ? value : LOCK_VALUE_WHOLE;
        for (const stLockSpec& g : m_aGrantedLocks)
            if (g.nKind == kind && g.nValue == lockValue && g.sOwner != m_sComputerName)
                return held(true, Format("Waiting for permission to lock before %s. ", what));
    }
    return std::string();
}

bool CDbEngine::PumpLockWait(CDialogWaitBox* box) {
    bool aborted;
    if (box != nullptr) {
        aborted = box->PumpMessages() != 0;
    } else {
        // No box disables the program's windows yet: the user's input waits until the lock is
        // taken or the box is up, so that no command starts inside this wait.
        ui::Application::PumpMessagesWithoutInput();
        aborted = false;
    }
    // The window's message 0x404 waits with the rest of the program's work until the wait ends:
    // the lines (a grant, a notice, another desk's request to the manager) are taken in here.
    if (m_IncomingMessages.Size() > 0) OnMessage();
    return aborted;
}

CDbEngine::CLockWait::CLockWait(CDbEngine& engine, bool permission, uint8_t kind, uint32_t value)
    : m_Engine(engine), m_nFrame(engine.m_aLockWaits.size()), m_pDeskWait(std::make_unique<host::DeskWait>()) {
    m_Engine.m_aLockWaits.push_back({permission, kind, value, nullptr});
    m_Engine.ShowLockWaitState();
}

CDbEngine::CLockWait::~CLockWait() {
    // Frames end in the order they began: an inner wait's end never takes an outer one's state.
    m_Engine.m_aLockWaits.resize(m_nFrame);
    m_Engine.ShowLockWaitState();
}

void CDbEngine::CLockWait::SetBox(CDialogWaitBox* box) {
    if (m_nFrame < m_Engine.m_aLockWaits.size()) m_Engine.m_aLockWaits[m_nFrame].pBox = box;
    m_Engine.ShowLockWaitState();
}

void CDbEngine::ShowLockWaitState() {
    m_bWaitingForLock = !m_aLockWaits.empty();
    m_pLockWaitBox = nullptr;
    for (auto it = m_aLockWaits.rbegin(); it != m_aLockWaits.rend() && m_pLockWaitBox == nullptr; ++it)
        m_pLockWaitBox = it->pBox;
}

bool CDbEngine::IsGrantAwaited(uint8_t kind, uint32_t value) const {
    return std::any_of(m_aLockWaits.begin(), m_aLockWaits.end(), [&](const stLockWaitFrame& w) {
        return w.bPermission && w.nKind == kind && w.nValue == value;
    });
}

bool CDbEngine::HasGrant(uint8_t kind, uint32_t value) const {
    // Only a grant from the manager for this very lock counts.
    for (auto it = m_aLockResponses.rbegin(); it != m_aLockResponses.rend(); ++it)
        if (it->sOwner == m_sLockMngrName && it->nKind == kind && it->nValue == value) return true;
    return false;
}

bool CDbEngine::IsDatabaseLockRequestOK() {
    if (m_pLanServer == nullptr) return true;
    bool ok = false;
    for (auto it = m_aLockWaits.rbegin(); it != m_aLockWaits.rend(); ++it)
        if (it->bPermission) {
            ok = HasGrant(it->nKind, it->nValue);
            break;
        }
    m_aLockResponses.clear();
    return ok;
}

bool CDbEngine::WaitForLockPermission(char lockType, const std::string& purpose, uint32_t table,
                                      uint32_t value, bool quiet, bool testRecords,
                                      const std::vector<uint32_t>* tableList) {
    uint8_t kind = lockType == 'D' ? LOCK_KIND_DATABASE : static_cast<uint8_t>(table);
    uint32_t lockValue = lockType == 'R' ? value : LOCK_VALUE_WHOLE;
    const bool withManager = m_bLockMngrOnLine && m_nUsersOnLine >= 2;

    std::string description;
    if (lockType == 'D') {
        if (table == 0)
            description = "Lock database, no tests";
        else
            description = (testRecords ? "Lock database, test records in " : "Lock database, test ") +
                          GetTableName(table);
    } else if (lockType == 'T') {
        description = "Lock table " + GetTableName(table);
    } else {
        description = Format("Lock record %u in %s", value, GetTableName(table).c_str());
    }

    CLockWait wait(*this, true, kind, lockValue);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::WaitForLockPermission start: %s by %s, Timer=%s\n",
                              description.c_str(), GetUserName(GetCurrentUserCode()).c_str(),
                              GetTimerText().c_str());
    auto waitText = [&](const std::string& first) {
        std::string text = first + "Press ESC to abort wait.\n";
        if (!quiet)
            text += "If you abort, any changes you just made will not be saved and changes by others will\n"
                    "not be posted to your computer's memory. If you abort you should do a manual refresh\n"
                    "(press Ctrl-R) so that your memory resident data matches the data in the database file!";
        return text;
    };
    CDialogWaitBox* box = nullptr;
    auto finish = [&](bool result) {
        wait.SetBox(nullptr);
        if (box != nullptr) CloseWaitBox(box);
        return result;
    };

    // The permission is noted as held, so that a second grant for it is not taken for the
    // grant of a wait given up.
    auto granted = [&]() {
        if (std::none_of(m_aHeldPermissions.begin(), m_aHeldPermissions.end(),
                         [&](const stLockSpec& h) { return h.nKind == kind && h.nValue == lockValue; }))
            m_aHeldPermissions.push_back({m_sComputerName, kind, lockValue});
        return true;
    };
    // Either wait shows its box only once it has gone on long enough for the user to see it.
    const uint64_t waitStart = host::Clock::TickCount();
    auto showBoxInTime = [&](const std::string& text, bool retext) {
        if (box == nullptr && host::Clock::TickCount() - waitStart >= kWaitBoxDelayMs) {
            box = ShowWaitBox(waitText(text), true, 0);
            wait.SetBox(box);
        } else if (box != nullptr && retext) {
            box->SetStepText(waitText(text));
        }
    };
    auto giveBack = [&]() {
        if (m_bLockMngrOnLine) SendToLockManager('u', kind, lockValue);
    };

    // Locks held by another user, in the file (and, on the manager, in its grants).
    bool onAskedLock = false;
    std::string blocking =
        FindBlockingLock(lockType, purpose, table, value, testRecords, tableList, withManager, &onAskedLock);
    // Another desk's hold mostly ends within milliseconds (a save): look again soon at first,
    // then less often; a message from another desk ends the pause at once. While the hold is
    // on the very lock asked for, the request waits in the manager's queue meanwhile, and the
    // grant that the holder's release brings ends the wait. A request made while something
    // else holds (a record, a table) is given back, and none is made again in this wait: its
    // holder may need the permission to finish.
    uint32_t pauseUs = kFirstHoldPauseUs;
    bool requested = false, gaveBack = false;
    while (!blocking.empty()) {
        if (withManager && onAskedLock && !requested && !gaveBack) {
            m_aLockResponses.clear();
            RequestLockPermission(kind, lockValue);
            requested = true;
        } else if (requested && !onAskedLock) {
            giveBack();
            m_aLockResponses.clear();
            requested = false;
            gaveBack = true;
        }
        showBoxInTime(blocking, true);
        if (requested && onAskedLock && !HasGrant(kind, lockValue)) {
            // Queued at the manager behind the holder: its release brings the grant, which ends
            // this pause. The file is not read meanwhile, where the holder's writes would make
            // every look spin on the range it flushes.
            m_IncomingMessages.WaitForLines(kHandshakePollMs);
        } else {
            m_IncomingMessages.WaitForLinesMicroseconds(pauseUs);
            pauseUs = std::min(pauseUs * 2, kHandshakePollMs * 1000);
        }
        // What arrived meanwhile (an unlock notice, a grant) is taken in before the next look.
        if (PumpLockWait(box)) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticString("CDbEngine::WaitForLockPermission exit - database locked. User abort wait.\n");
            if (requested) giveBack();
            return finish(false);
        }
        blocking = FindBlockingLock(lockType, purpose, table, value, testRecords, tableList, withManager,
                                    &onAskedLock);
    }
    // Alone, or without a manager: no permission to ask for. Taken while the manager is off
    // line, the lock is announced to it once it is back (ReannounceToManager).
    if (!withManager) {
        if (m_pLanServer != nullptr && !m_bLockMngrOnLine) granted();
        return finish(true);
    }
    // Only the answer to this wait's own request counts: a grant left from an earlier wait (a
    // request repeated, a hold given back since) would let this copy in beside the holder the
    // manager chose, before that holder's notices reach it.
    if (requested && HasGrant(kind, lockValue)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticString("CDbEngine::WaitForLockPermission exit - database unlocked during wait before loop.\n");
        m_aLockResponses.clear();
        return finish(granted());
    }

    // A request made during the wait stands: the manager has it queued or its grant is on the way.
    if (!requested) {
        m_aLockResponses.clear();
        RequestLockPermission(kind, lockValue);
    }
    uint64_t lastRequest = host::Clock::TickCount();
    bool result = false;
    // A grant that came while another desk held the file (its refresh under the database lock)
    // waits for that hold to end, which no message announces to this copy: looked at again
    // soon at first, then less often, as the wait before the request.
    uint32_t heldPauseUs = kFirstHoldPauseUs;
    auto nothingHeld = [&]() {
        return FindBlockingLock(lockType, purpose, table, value, testRecords, tableList, false).empty();
    };
    for (;;) {
        // The manager mostly answers at once: its grant, taken in from the lines that woke this
        // wait, ends it without a round of the window's messages.
        if (m_IncomingMessages.Size() > 0) {
            OnMessage();
            if (m_bLockMngrOnLine && HasGrant(kind, lockValue) && nothingHeld()) {
                result = granted();
                break;
            }
        }
        showBoxInTime(Format("Waiting for permission to lock before %s. ", purpose.c_str()), false);
        if (PumpLockWait(box)) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticString("CDbEngine::WaitForLockPermission 3 - User abort wait for handshake.\n");
            // Give back the request, so that no grant is left behind for a wait given up.
            giveBack();
            break;
        }
        if (!m_bLockMngrOnLine) {
            // The manager went off line during the wait: locks go on without permission.
            result = true;
            break;
        }
        const bool grantIn = HasGrant(kind, lockValue);
        if (grantIn && nothingHeld()) {
            result = granted();
            break;
        }
        if (m_sLockMngrName != m_sComputerName && host::Clock::TickCount() - lastRequest >= kRequestRepeatMs) {
            RequestLockPermission(kind, lockValue);
            lastRequest = host::Clock::TickCount();
        }
        if (grantIn) {
            m_IncomingMessages.WaitForLinesMicroseconds(heldPauseUs);
            heldPauseUs = std::min(heldPauseUs * 2, kHandshakePollMs * 1000);
        } else {
            m_IncomingMessages.WaitForLines(kHandshakePollMs);
        }
    }
    m_aLockResponses.clear();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat(result ? "CDbEngine::WaitForLockPermission exit - Permission to lock granted at %s.\n"
                                     : "CDbEngine::WaitForLockPermission exit - Permission to lock denied at %s.\n",
                              GetTimerText().c_str());
    return finish(result);
}

bool CDbEngine::WaitForRecordRelease(uint32_t table, uint32_t key, uint32_t waitMs) {
    auto held = [&] {
        const uint32_t loc = FindRecordLoc(table, key);
        return loc != LOC_NONE && IsRecordLocked(2, loc) != 0;
    };
    if (!held()) return true;
    const uint8_t kind = static_cast<uint8_t>(table);
    // Queued behind the holder's permission: the grant its release brings ends the pause.
    const bool requested = m_bLockMngrOnLine && m_nUsersOnLine >= 2;
    if (requested) RequestLockPermission(kind, key);
    const bool free = WaitWhileHeld(held, waitMs);
    // The lock taken next asks for its own permission; a request still queued leaves the queue.
    if (requested) SendToLockManager('u', kind, key);
    return free;
}

bool CDbEngine::WaitWhileHeld(const std::function<bool()>& held, uint32_t waitMs) {
    if (!held()) return true;
    CLockWait wait(*this, false);
    const uint64_t start = host::Clock::TickCount();
    uint32_t pauseUs = kFirstHoldPauseUs;
    bool free = false;
    for (;;) {
        const uint64_t waited = host::Clock::TickCount() - start;
        if (waited >= waitMs) break;
        const uint64_t leftUs = (waitMs - waited) * 1000u;
        // A message (the grant, a notice) makes the next look come soon again.
        const bool arrived = m_IncomingMessages.WaitForLinesMicroseconds(
            static_cast<uint32_t>(std::min<uint64_t>(pauseUs, leftUs)));
        pauseUs = arrived ? kFirstHoldPauseUs : std::min(pauseUs * 2, kHandshakePollMs * 1000);
        PumpLockWait(nullptr);
        if (!IsOpen()) break;
        if (!held()) {
            free = true;
            break;
        }
    }
    return free;
}

// ---------------------------------------------------------------------------------------------
// Locking and unlocking

uint32_t CDbEngine::FindCheckedRecordLoc(uint32_t table, uint32_t key) {
    auto holds = [&](uint32_t loc) {
        stDataHeader h;
        return loc != LOC_NONE && ReadDbHeader(loc, h, true) && h.nTable == table && h.nKey == key &&
               h.nSubTable == 0 && (h.cStatus == DB_STATUS_USED || h.cStatus == DB_STATUS_LOCKED);
    };
    uint32_t loc = FindRecordLoc(table, key);
    if (loc == LOC_NONE || holds(loc)) return loc;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::FindCheckedRecordLoc table %u, key %u not at %u, array read again\n", table,
                              key, loc);
    MakeFileHeaderArray(nullptr, nullptr);
    // The tables follow at the next refresh.
    m_aRefreshFlags.push_back({0, LOCK_KIND_DATABASE, LOC_NONE});
    loc = GetItemLoc(table, key, 0, 0);
    return holds(loc) ? loc : LOC_NONE;
}

uint32_t CDbEngine::LockRecord(uint32_t table, uint32_t key) {
    if (DiagnosticLevel > 2) WriteDiagnosticFormat("CDbEngine::LockRecord, table %u, key %u\n", table, key);
    const std::string notFound =
        Format("Item %i from %s not found.", static_cast<int>(key), GetTableName(table).c_str());
    uint32_t loc = FindCheckedRecordLoc(table, key);
    if (loc == LOC_NONE) {
        ShowMessage(notFound);
        return LOC_NONE;
    }
    // Another desk holds the whole file only for a moment (a refresh, a save): the clerk is
    // refused only when it holds on.
    WaitWhileHeld([&] { return IsDatabaseLocked(2) != 0; }, kBriefHoldWaitMs);
    // The lock names the record, not its block: a save during the wait (this very record's
    // included) wrote it into another block, and the block it left may hold another record now.
    loc = FindCheckedRecordLoc(table, key);
    if (loc == LOC_NONE) {
        ShowMessage(notFound);
        return LOC_NONE;
    }
    auto denied = [&]() -> bool {
        if (IsDatabaseLocked(2)) {
            ShowMessage("Access denied. database locked by another user." + LockHolderNote(table, key));
            return true;
        }
        if (IsTableLocked(table, 2)) {
            ShowMessage(Format("Access denied. Table %s locked by another user.", GetTableName(table).c_str()) +
                        LockHolderNote(table, key));
            return true;
        }
        if (IsRecordLocked(2, loc)) {
            ShowMessage(Format("Access denied. Record %u in %s locked by another user.", loc,
                               GetTableName(table).c_str()) +
                        LockHolderNote(table, key));
            return true;
        }
        return false;
    };
    if (denied()) return LOC_NONE;
    if (!WaitForLockPermission('R', "Lock record", table, key, true, false, nullptr)) return LOC_NONE;
    // Found again after the permission's wait, and again while a save elsewhere moves it between
    // the look and the stamp.
    int stamped = -2;
    for (int look = 0; look < kRecordLookups && stamped == -2; ++look) {
        loc = FindCheckedRecordLoc(table, key);
        if (loc == LOC_NONE) break;
        stamped = TestAndSetRecordLock(loc, table, key);
    }
    if (stamped != 1) {
        // Another user stamped it between the test and the permission, deleted it meanwhile, or
        // the header could not be read or written: the lock is not taken, and the clerk is told.
        SendUnlockNotice(static_cast<uint8_t>(table), key);
        if (stamped == 0)
            ShowMessage(Format("Access denied. Record %u in %s locked by another user.", loc,
                               GetTableName(table).c_str()) +
                        LockHolderNote(table, key));
        else if (loc == LOC_NONE)
            ShowMessage(notFound);
        else if (stamped == -2)
            ShowMessage(Format(kRecordKeptMovingText, static_cast<int>(key), GetTableName(table).c_str()));
        else
            ShowMessage(Format(kRecordStampFailedText, static_cast<int>(key), GetTableName(table).c_str(),
                               host::LastFileErrorText().c_str()));
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::LockRecord table %u, key %u not locked (%i at %u)\n", table, key,
                                  stamped, loc);
        return LOC_NONE;
    }
    m_aHeldRecords.push_back({static_cast<uint8_t>(table), key, false});
    if (DiagnosticLevel > 2) WriteDiagnosticFormat("Exit LockRecord nEditLoc %u\n", loc);
    return loc;
}

bool CDbEngine::LockTable(uint32_t table) {
    for (;;) {
        if (!WaitForLockPermission('T', "Lock table", table, LOCK_VALUE_WHOLE, false, false, nullptr))
            return false;
        int stamped = TestAndSetLockByte(DB_LOCK_AREA_LOC + table);
        if (stamped == 1) return true;
        SendUnlockNotice(static_cast<uint8_t>(table), LOCK_VALUE_WHOLE);
        if (stamped < 0) return false;
        // Taken by another user meanwhile: wait again.
    }
}

bool CDbEngine::LockDatabase(const std::string& purpose, uint32_t table, bool testRecords,
                             const std::vector<uint32_t>* tableList) {
    m_sLockFailure.clear();
    for (;;) {
        if (!WaitForLockPermission('D', purpose, table, LOCK_VALUE_WHOLE, false, testRecords, tableList))
            return false;
        int stamped = TestAndSetLockByte(DB_LOCK_AREA_LOC);
        if (stamped == 1) {
            m_bHoldsDatabaseLock = true;
            m_bJournalMarked = false;
            ReadChangeJournal();
            return true;
        }
        if (stamped < 0)
            m_sLockFailure = host::LastFileError() == host::FileError::LockViolation
                                 ? std::string("The database lock could not be taken: another computer keeps the lock's "
                                               "place in the database file busy.")
                                 : Format("The database lock could not be written to the database file (%s).",
                                          host::LastFileErrorText().c_str());
        SendUnlockNotice(LOCK_KIND_DATABASE, LOCK_VALUE_WHOLE);
        if (stamped < 0) {
            if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::LockDatabase %s\n", m_sLockFailure.c_str());
            return false;
        }
    }
}

bool CDbEngine::UnlockRecord(uint32_t loc, uint8_t table, uint32_t key) {
    if (DiagnosticLevel > 2) WriteDiagnosticFormat("CDbEngine::UnlockRecord, nEditLoc %u\n", loc);
    // The notice names the record locked, not what its block holds now: a save that moved the
    // record may have handed its old block to another record since.
    SendUnlockNotice(table, key);
    stDataHeader h;
    if (!ReadDbHeader(loc, h, true)) return false;
    if (h.cStatus == DB_STATUS_DELETED && h.nTable == table && h.nKey == key) {
        // A save moved the record with this copy's stamp: the stamp is cleared where the record
        // stands now.
        const uint32_t now = GetItemLoc(table, key, 0, 0);
        stDataHeader at;
        if (now != LOC_NONE && now != loc && ReadDbHeader(now, at, true) && at.nTable == table && at.nKey == key &&
            at.cStatus == DB_STATUS_LOCKED && at.nLockOwner == GetCurrentUserCode())
            return ClearRecordLock(now) == 1;
    }
    if (h.cStatus != DB_STATUS_LOCKED || h.nLockOwner != GetCurrentUserCode() || h.nTable != table ||
        h.nKey != key) {
        // A save took the stamp away (this copy's own), moved the record with its stamp into
        // another block (another desk's), or another desk took the record while this one was
        // away: this user's companion, which names the record, goes, under the header's range
        // (see ClearRecordLock). A stamp moved elsewhere is then one without its companion,
        // which the next desk to test it clears.
        bool ranged = m_File.Lock(loc, DB_HEADER_LEN);
        ReleaseRecordCompanion(table, key);
        if (ranged) m_File.Unlock(loc, DB_HEADER_LEN);
        // Released when a save replaced the block; a stamp cleared in place was not this copy's
        // to clear.
        return h.cStatus == DB_STATUS_DELETED && h.nTable == table && h.nKey == key;
    }
    return ClearRecordLock(loc) == 1;
}

bool CDbEngine::UnlockRecord(uint32_t loc) {
    stDataHeader h;
    if (!ReadDbHeader(loc, h, true)) return false;
    return UnlockRecord(loc, h.nTable, h.nKey);
}

bool CDbEngine::UnlockTable(uint32_t table) {
    if (!ClearOwnLockByte(DB_LOCK_AREA_LOC + table)) return false;
    SendUnlockNotice(static_cast<uint8_t>(table), LOCK_VALUE_WHOLE);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::UnlockTable() %s by %s\n", GetTableName(table).c_str(),
                              GetUserName(GetCurrentUserCode()).c_str());
    return true;
}

bool CDbEngine::UnlockDatabase() {
    // Flushed with the cleared byte: the next holder finds the journal and the free byte together,
    // and every write the holder left unflushed (the blocks its saves freed) is on the disk. A
    // journal that cannot be written tells the next holder nothing: every desk is asked for a
    // whole reload before the byte is cleared.
    if (!WriteChangeJournal()) AskWholeReload();
    m_bJournalMarked = false;
    m_bHoldsDatabaseLock = false;
    if (!ClearOwnLockByte(DB_LOCK_AREA_LOC)) return false;
    // A byte cleared without a flush of its own (a lone copy's write) takes none with it.
    if (m_bUnflushed && !FlushDbFile()) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine::UnlockDatabase flush failed\n");
    }
    SendUnlockNotice(LOCK_KIND_DATABASE, LOCK_VALUE_WHOLE);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::UnlockDatabase(), Timer=%s\n", GetTimerText().c_str());
    return true;
}

void CDbEngine::ForgetHeldPermission(uint8_t kind, uint32_t value) {
    m_aHeldPermissions.erase(std::remove_if(m_aHeldPermissions.begin(), m_aHeldPermissions.end(),
                                            [&](const stLockSpec& h) { return h.nKind == kind && h.nValue == value; }),
                             m_aHeldPermissions.end());
}

void CDbEngine::SendToLockManager(char type, uint8_t kind, uint32_t value) {
    if (m_sLockMngrName == m_sComputerName)
        SendThisUserMessage(type, kind, value);
    else
        SendAnotherUserMessage(m_sLockMngrName, type, kind, value);
}

void CDbEngine::RequestLockPermission(uint8_t kind, uint32_t value) {
    ++m_nLockRequests;
    SendToLockManager('L', kind, value);
}

std::string CDbEngine::RecordHoldLost(uint32_t table, uint32_t key) {
    const auto held = std::find_if(m_aHeldRecords.begin(), m_aHeldRecords.end(),
                                   [&](const stHeldRecord& r) { return r.nTable == table && r.nKey == key; });
    if (held == m_aHeldRecords.end() || held->bRewritten) return std::string();
    // Read where the file holds the record now (the caller's refresh under the database lock
    // followed any save that moved it); a record gone meanwhile is the road's own case.
    const uint32_t loc = FindRecordLoc(table, key);
    stDataHeader h;
    if (loc == LOC_NONE || !ReadDbHeader(loc, h, true) || h.nTable != table || h.nKey != key) return std::string();
    if (h.cStatus == DB_STATUS_LOCKED && h.nLockOwner == GetCurrentUserCode()) return std::string();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::RecordHoldLost table %u, key %u: the stamp at %u is no longer ours\n", table,
                              key, loc);
    return kHoldLostText + LockHolderNote(table, key);
}

void CDbEngine::SendUnlockNotice(uint8_t kind, uint32_t value) {
    ForgetHeldPermission(kind, value);
    m_aHeldRecords.erase(std::remove_if(m_aHeldRecords.begin(), m_aHeldRecords.end(),
                                        [&](const stHeldRecord& r) { return r.nTable == kind && r.nKey == value; }),
                         m_aHeldRecords.end());
    if (!m_bLockMngrOnLine) {
        // The manager may still list this copy's grant: it is told once it is back.
        if (m_pLanServer != nullptr && m_bLockMngrDetermined && m_sLockMngrName != m_sComputerName &&
            std::none_of(m_aUnsentReleases.begin(), m_aUnsentReleases.end(),
                         [&](const stLockSpec& r) { return r.nKind == kind && r.nValue == value; }))
            m_aUnsentReleases.push_back({m_sComputerName, kind, value});
        return;
    }
    ++m_nUnlockNotices;
    // Sent at once: the manager may grant the lock to another copy before this copy's
    // data-modified notices reach it, and that copy reads the change journal as it takes the
    // database lock (ReadChangeJournal), before it writes anything.
    SendToLockManager('u', kind, value);
}

// ---------------------------------------------------------------------------------------------
// The lock manager

bool CDbEngine::DetermineLockMngr(const std::string& serverComputer) {
    m_sLockMngrName.clear();
    bool onLine = false;
    std::string own = m_sComputerName.empty() ? GetThisComputerName() : m_sComputerName;
    if (serverComputer == own) {
        m_sLockMngrName = serverComputer;
        onLine = true;
    } else if (m_pLanServer != nullptr) {
        for (const stNetworkName& e : m_pLanServer->GetComputerList()) {
            if (e.sName != serverComputer) continue;
            m_sLockMngrName = serverComputer;
            onLine = e.nStatus == 1;
            break;
        }
    }
    m_bLockMngrOnLine = onLine;
    m_bLockMngrDetermined = true;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::DetermineLockMngr exit, LockMngr %s on-line = %s------------\n",
                              m_sLockMngrName.c_str(), onLine ? "TRUE" : "FALSE");
    return onLine;
}

void CDbEngine::ProcessUserLockRequest(const stLockSpec& request) {
    auto held = std::find_if(m_aGrantedLocks.begin(), m_aGrantedLocks.end(), [&](const stLockSpec& g) {
        return g.nKind == request.nKind && g.nValue == request.nValue;
    });
    if (held != m_aGrantedLocks.end() && held->sOwner != request.sOwner) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat(
                "CDbEngine::ProcessUserLockRequest denied to %s, %s has it. Put request in lock request queue.\n",
                request.sOwner.c_str(), held->sOwner.c_str());
        if (std::none_of(m_aLockRequestQueue.begin(), m_aLockRequestQueue.end(),
                         [&](const stLockSpec& q) { return SameLock(q, request); }))
            m_aLockRequestQueue.push_back(request);
        return;
    }
    if (held == m_aGrantedLocks.end()) {
        m_aGrantedLocks.push_back(request);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("Lock granted to %s and stored, %u, %u\n", request.sOwner.c_str(),
                                  static_cast<unsigned>(request.nKind), request.nValue);
    } else if (DiagnosticLevel > 0) {
        WriteDiagnosticFormat("Lock re-granted to %s, not stored, %u, %u\n", request.sOwner.c_str(),
                              static_cast<unsigned>(request.nKind), request.nValue);
    }
    if (m_pLanServer != nullptr && request.sOwner != m_sComputerName)
        SendAnotherUserMessage(request.sOwner, 'l', request.nKind, request.nValue);
    else
        SendThisUserMessage('l', request.nKind, request.nValue);
}

void CDbEngine::ResubmitFirstQueued(uint8_t kind, uint32_t value) {
    auto next = std::find_if(m_aLockRequestQueue.begin(), m_aLockRequestQueue.end(),
                             [&](const stLockSpec& q) { return q.nKind == kind && q.nValue == value; });
    if (next == m_aLockRequestQueue.end()) return;
    stLockSpec request = *next;
    m_aLockRequestQueue.erase(next);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::ProcessUserUnlockNotice resubmit lock request %s, %u, %u\n",
                              request.sOwner.c_str(), static_cast<unsigned>(request.nKind), request.nValue);
    ProcessUserLockRequest(request);
}

void CDbEngine::ProcessUserUnlockNotice(const stLockSpec& notice) {
    // A request given up while queued leaves the queue.
    size_t queued = m_aLockRequestQueue.size();
    m_aLockRequestQueue.erase(std::remove_if(m_aLockRequestQueue.begin(), m_aLockRequestQueue.end(),
                                             [&](const stLockSpec& q) { return SameLock(q, notice); }),
                              m_aLockRequestQueue.end());
    auto granted = std::find_if(m_aGrantedLocks.begin(), m_aGrantedLocks.end(),
                                [&](const stLockSpec& g) { return SameLock(g, notice); });
    if (granted == m_aGrantedLocks.end()) {
        if (DiagnosticLevel > 0 && queued == m_aLockRequestQueue.size())
            WriteDiagnosticFormat(
                "CDbEngine::ProcessUserUnlockNotice skipped.  - %s, %u, %u not in list of granted locks\n",
                notice.sOwner.c_str(), static_cast<unsigned>(notice.nKind), notice.nValue);
        return;
    }
    m_aGrantedLocks.erase(granted);
    ResubmitFirstQueued(notice.nKind, notice.nValue);
}

void CDbEngine::DropLocksOfComputer(const std::string& computer) {
    if (computer.empty() || computer == m_sComputerName) return;
    std::vector<stLockSpec> released;
    for (auto it = m_aGrantedLocks.begin(); it != m_aGrantedLocks.end();) {
        if (it->sOwner == computer) {
            released.push_back(*it);
            it = m_aGrantedLocks.erase(it);
        } else {
            ++it;
        }
    }
    m_aLockRequestQueue.erase(std::remove_if(m_aLockRequestQueue.begin(), m_aLockRequestQueue.end(),
                                             [&](const stLockSpec& q) { return q.sOwner == computer; }),
                              m_aLockRequestQueue.end());
    if (DiagnosticLevel > 0 && !released.empty())
        WriteDiagnosticFormat("CDbEngine::DropLocksOfComputer %s, %u grants released\n", computer.c_str(),
                              static_cast<unsigned>(released.size()));
    for (const stLockSpec& r : released) ResubmitFirstQueued(r.nKind, r.nValue);
}
