// CDbEngine: construction, file primitives, block access, opening and closing.

#include "database/DbEngine.h"
#include "database/WriteFailureStop.h"

#include <algorithm>
#include <cstring>

#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "common/WaitForOthers.h"
#include "platform/host/Clock.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "database/StudioFileDoor.h"
#include "platform/host/FileActs.h"

namespace {

// Attempts of a plain read before it gives up.
constexpr int kReadAttempts = 500;
// Unequal read-backs a write test accepts without a wait box.
constexpr uint32_t kWriteTestAttempts = 501;
// How long an open waits for a copy that is closing (which holds the presence range
// exclusively for the moment it marks the file closed).
constexpr int kPresenceTries = 200;
constexpr uint32_t kPresenceTryPauseMs = 50;

// The presence range is held alone for a moment by a copy that closes the file, and until its
// rename by a copy that replaces it.
std::string PresenceWaitText(const std::string& fileName) {
    return "Waiting for another user to finish with " + ShownPath(fileName) + ".";
}
// One stretch of a read-ahead.
constexpr uint32_t kReadAheadBytes = 1 << 20;
// A read-ahead keeps every stretch of a file up to this size, so that a second pass over it (the
// load's, after its pass over the headers) reads nothing again; a larger file is read a stretch
// at a time.
constexpr uint32_t kReadAheadHeldBytes = 256u << 20;
// How far ahead of a read from the held bytes their memory is asked for.
constexpr uint32_t kReadAheadPrefetch = 2048;
// New database files: readable and writable by owner and group only.
constexpr unsigned kNewDatabaseMode = 0660;

// The file's title: its name without folder and extension.
std::string FileTitle(const std::string& fileName) {
    std::string name = host::FileNamePart(fileName);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

std::function<void(const char*)> CDbEngine::s_SaveStepHook;
std::function<void(char, uint32_t, uint32_t)> CDbEngine::s_FileOpHook;

CDbEngine::CDbEngine() {
    m_nHeaderLen = DB_HEADER_LEN;
    m_cBuffer = new uint8_t[RECORD_BUFFER_SIZE]();
    // Acts for this desk's user (the raw file of the repair commands) until a log-on of its own.
    m_nUserCode = GetStampUserCode();
}

CDbEngine::~CDbEngine() {
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine destructor\n");
    if (m_bOpen) CloseDB();
    delete[] m_cBuffer;
    m_cBuffer = nullptr;
    if (DiagnosticLevel > 0) WriteDiagnosticString("Exit CDbEngine destructor\n");
}

// ---------------------------------------------------------------------------------------------
// File primitives

bool CDbEngine::OpenSharedFile(const std::string& fileName, host::File& file) {
    if (file.IsOpen()) file.Close();
    return file.Open(fileName, host::File::Access::ReadWrite, host::File::Disposition::OpenAlways,
                     kNewDatabaseMode);
}

uint32_t CDbEngine::ReadFileBlockNoLock(host::File& file, uint32_t loc, void* buffer,
                                        uint32_t length) {
    if (!file.IsOpen()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("ReadFileBlockNoLock ERROR: Invalid file handle %i\n",
                                  file.Handle());
        return 0;
    }
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        size_t done = 0;
        if (!file.ReadAt(loc, buffer, length, &done)) continue;
        return (length > 0 && done == length) ? length : 0;
    }
    return 0;
}

uint32_t CDbEngine::ReadFileBlockNoTest(host::File& file, uint32_t loc, void* buffer,
                                        uint32_t length) {
    if (!file.IsOpen()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("ReadFileBlockNoTest ERROR: Invalid file handle %i\n",
                                  file.Handle());
        return 0;
    }
    size_t done = 0;
    if (!file.ReadAt(loc, buffer, length, &done)) return 0;
    return static_cast<uint32_t>(done);
}

uint32_t CDbEngine::WriteFileBlockUnflushed(host::File& file, uint32_t loc, const void* buffer,
                                            uint32_t length) {
    if (!file.IsOpen()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("WriteFileBlockUnflushed ERROR: Invalid file handle %i\n",
                                  file.Handle());
        return 0;
    }
    if (&file == &m_File) {
        if (m_bFormatPending) return 0;
        m_aReadAhead.clear();
        m_bUnflushed = true;
        if (s_FileOpHook) s_FileOpHook('W', loc, length);
    }
    size_t done = 0;
    if (!file.WriteAt(loc, buffer, length, &done)) return 0;
    return static_cast<uint32_t>(done);
}

void CDbEngine::LockAndFlush(host::File& file) {
    if (!file.IsOpen()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("LockAndFlush ERROR: Invalid file handle %i\n", file.Handle());
        return;
    }
    // Every other write of this copy was flushed before its range was let go.
    if (&file == &m_File && !m_bUnflushed) return;
    uint32_t size = GetFileSize(file);
    if (size == LOC_NONE) return;
    // A file of 0 bytes has no range to lock (a length of 0 would mean "to the end").
    bool locked = size > 0 && file.Lock(0, size);
    if (&file == &m_File) FlushDbFile();
    else file.Flush();
    if (locked) file.Unlock(0, size);
}

bool CDbEngine::FlushDbFile() {
    if (s_FileOpHook) s_FileOpHook('F', 0, 0);
    if (!m_File.Flush()) return false;
    m_bUnflushed = false;
    m_aFreedUnflushed.clear();
    return true;
}

uint32_t CDbEngine::GetFileSize(host::File& file) {
    if (!file.IsOpen()) {
        if (DiagnosticLevel < 1) {
            DiagnosticLevel = 1;
            OpenDiagnosticFile();
        }
        WriteDiagnosticFormat("GetFileSize ERROR: Invalid file handle %i\n", file.Handle());
        return LOC_NONE;
    }
    int64_t size = file.Size();
    if (size < 0) {
        if (DiagnosticLevel < 1) {
            DiagnosticLevel = 1;
            OpenDiagnosticFile();
        }
        WriteDiagnosticFormat("GetFileSize handle %i last error: %i, %s\n", file.Handle(),
                              file.LastErrorCode(), file.LastErrorText().c_str());
        return LOC_NONE;
    }
    // Locations are 32 bits; a larger file is reported as the largest size that is not "none".
    if (size >= static_cast<int64_t>(LOC_NONE)) return LOC_NONE - 1;
    return static_cast<uint32_t>(size);
}

int CDbEngine::TestFileBlockWrite(host::File& file, uint32_t loc, const void* expected,
                                  uint32_t length, CDialogWaitBox* waitBox) {
    std::vector<uint8_t> readBack(length);
    uint32_t attempts = 0;
    for (;;) {
        size_t done = 0;
        if (file.ReadAt(loc, readBack.data(), length, &done) && done == length &&
            std::memcmp(readBack.data(), expected, length) == 0)
            return 1;
        ++attempts;
        if (DiagnosticLevel > 2)
            WriteDiagnosticFormat("TestFileBlockWrite after attempt %u\n", attempts);
        if (waitBox == nullptr) {
            if (attempts >= kWriteTestAttempts) return 0;
        } else if (WaitPump(waitBox)) {
            return 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Blocks of the open database

bool CDbEngine::IsOnlyUserOnFile() {
    if (m_bPresenceExclusive) return true;
    if (m_nOtherUsersOnLan > 0) return false;
    if (!m_File.IsOpen() || !m_bHoldsPresence) return true;
    // Converting our shared hold to exclusive succeeds only when no other handle holds it.
    if (!m_File.Lock(kPresenceLockOffset, kPresenceLockLength)) return false;
    m_File.LockShared(kPresenceLockOffset, kPresenceLockLength);
    return true;
}

bool CDbEngine::UseRangeLocks() {
    return !IsOnlyUserOnFile();
}

void CDbEngine::BeginReadAhead() {
    ++m_nReadAheadDepth;
}

void CDbEngine::EndReadAhead() {
    if (m_nReadAheadDepth > 0 && --m_nReadAheadDepth == 0) {
        m_aReadAhead.release();
    }
}

bool CDbEngine::ReadFromReadAhead(uint32_t loc, void* buffer, uint32_t length) {
    const uint64_t end = static_cast<uint64_t>(loc) + length;
    if (length > kReadAheadBytes) return false;
    uint64_t heldEnd = m_nReadAheadLoc + static_cast<uint64_t>(m_aReadAhead.size());
    if (loc < m_nReadAheadLoc || end > heldEnd) {
        // Checked for each stretch: a copy that opened the file since takes part in the reads.
        if (!IsOnlyUserOnFile()) {
            m_aReadAhead.clear();
            return false;
        }
        uint32_t size = GetFileSize(m_File);
        if (size == LOC_NONE || end > size) {
            m_aReadAhead.clear();
            return false;
        }
        // A read that goes on within or shortly after the held bytes adds the next stretch to them
        // (the bytes between included) while there is room; any other starts anew at its location.
        const bool extend = m_aReadAhead.size() > 0 && loc >= m_nReadAheadLoc &&
                            (loc <= heldEnd || loc - heldEnd <= kReadAheadBytes) &&
                            size - m_nReadAheadLoc <= m_aReadAhead.capacity();
        if (!extend) {
            const uint32_t rest = size - loc;
            m_aReadAhead.Prepare(rest <= kReadAheadHeldBytes ? rest : kReadAheadBytes);
            m_nReadAheadLoc = loc;
            heldEnd = loc;
        }
        const uint64_t room = m_nReadAheadLoc + static_cast<uint64_t>(m_aReadAhead.capacity()) - heldEnd;
        const auto stretch = static_cast<uint32_t>(
            std::min<uint64_t>({std::max<uint64_t>(kReadAheadBytes, end - heldEnd), size - heldEnd, room}));
        if (ReadFileBlockNoLock(m_File, static_cast<uint32_t>(heldEnd), m_aReadAhead.End(), stretch) != stretch) {
            m_aReadAhead.clear();
            return false;
        }
        m_aReadAhead.Grow(stretch);
    }
    const uint8_t* held = m_aReadAhead.data() + (loc - m_nReadAheadLoc);
    std::memcpy(buffer, held, length);
    // The walks through held bytes go forward block by block, a few hundred bytes at a time:
    // the bytes a few blocks on are asked for now.
    if (end + kReadAheadPrefetch < m_nReadAheadLoc + static_cast<uint64_t>(m_aReadAhead.size()))
        __builtin_prefetch(held + length + kReadAheadPrefetch);
    return true;
}

const uint8_t* CDbEngine::HeldReadAhead(uint32_t loc, uint32_t length) const {
    const uint64_t end = static_cast<uint64_t>(loc) + length;
    if (m_nReadAheadDepth == 0 || loc < m_nReadAheadLoc ||
        end > m_nReadAheadLoc + static_cast<uint64_t>(m_aReadAhead.size()))
        return nullptr;
    return m_aReadAhead.data() + (loc - m_nReadAheadLoc);
}

uint32_t CDbEngine::ReadDbBlock(uint32_t loc, void* buffer, uint32_t length, bool locked) {
    if (m_nReadAheadDepth > 0 && length > 0 && loc != LOC_NONE && ReadFromReadAhead(loc, buffer, length))
        return length;
    if (locked && length > 0 && UseRangeLocks())
        return LockedAccessFileBlock('R', m_File, loc, buffer, length, "ReadDbBlock");
    return ReadFileBlockNoLock(m_File, loc, buffer, length);
}

uint32_t CDbEngine::WriteDbBlock(uint32_t loc, const void* buffer, uint32_t length, bool locked,
                                 const char* caller) {
    if (m_bFormatPending) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("%s: %s is not accepted as a database yet, nothing written at %u\n", caller,
                                  m_sFileName.c_str(), loc);
        return 0;
    }
    m_aReadAhead.clear();
    if (locked && length > 0 && m_nWriteBatchDepth == 0 && UseRangeLocks())
        return LockedAccessFileBlock('W', m_File, loc, const_cast<void*>(buffer), length, caller);
    return WriteFileBlockUnflushed(m_File, loc, buffer, length);
}

uint32_t CDbEngine::SetFileCloseStatus(uint32_t status) {
    if (DiagnosticLevel > 0) WriteDiagnosticString("SetFileCloseStatus at byte 4\n");
    return WriteDwordAt(DB_CLOSE_STATUS_LOC, status);
}

int CDbEngine::OpenDB(const std::string& fileName, int initializeNew) {
    // The engine's own file, the file it sets aside and their scratch files only.
    host::FileRoad fileRoad(door_road::kEngine, CStudioFileDoor::StudioFilesOf(fileName));
    const char* name = fileName.c_str();
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::OpenDB(%s)\n", name);
    if (m_bOpen) {
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::OpenDB(%s) already open\n", name);
        if (GetResponse("Database appears to be open. Continue?", MB_YESNO) != IDYES) return 0;
        CloseDB();
    }
    m_sSetAsideFile.clear();
    ForgetChangeJournal();
    // Held until the new file stands, so no copy opens the old one in between.
    host::File oldFile;
    if (initializeNew == 1 && host::FileExists(fileName)) {
        if (!HoldFileAlone(fileName, oldFile)) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDbEngine::OpenDB() %s is open elsewhere, not initialized\n", name);
            GetResponse(Format("Database file %s is in use by another user.\nIt has not been initialized "
                               "and has not been changed.",
                               name),
                        MB_OK);
            return 0;
        }
        // The old file is renamed aside, never deleted: it may still be repaired or read.
        const std::string aside = UnusedNameBeside(fileName);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::OpenDB() renaming %s to %s to initialize new\n", name, aside.c_str());
        if (aside.empty() || !host::RenameFile(fileName, aside)) {
            GetResponse(Format("Database file %s could not be renamed to %s.\nIt has not been initialized "
                               "and has not been changed.",
                               name, aside.c_str()),
                        MB_OK);
            return 0;
        }
        m_sSetAsideFile = aside;
    }
    bool existed = host::FileExists(fileName);
    m_bNewFile = false;
    m_bFormatPending = false;
    m_bFormatAnswered = false;
    if (!OpenSharedFile(fileName, m_File)) {
        GetResponse(Format("Can't read from file %s. Error %i", name, host::LastFileErrorCode()));
        return 0;
    }
    m_sFileName = fileName;

    // Announce this copy on the presence range; a copy that is closing holds it exclusively
    // for a moment.
    m_bHoldsPresence = TakePresence(fileName);
    auto fail = [&](const std::string& message) {
        int error = host::LastFileErrorCode();
        m_File.Close();
        m_bHoldsPresence = false;
        m_bOpen = false;
        // An empty file that this call created for nothing is not left behind.
        if (!existed && initializeNew != 1) host::DeleteFile(fileName);
        GetResponse(message.find("%i") != std::string::npos ? Format(message.c_str(), name, error)
                                                            : message);
        return 0;
    };
    if (!m_bHoldsPresence) return fail("Can't read from file %s. Error %i");

    uint8_t raw[4] = {0, 0, 0, 0};
    uint32_t got = ReadFileBlockNoLock(m_File, DB_VERSION_LOC, raw, 4);
    m_nFormatVersion = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDbEngine::OpenDB(%s) test read %u\n", name, got);
    // Nothing is written into a file (close status, lock bytes, journal, records) before it is
    // known to be a database of this program.
    if (got != 0 && m_nFormatVersion != DB_FORMAT_OLD && !IsDatabaseOfThisProgram(true)) {
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::OpenDB(%s) not a database file\n", name);
        return fail(Format("%s is not a database file of this program.\nThe file was not opened and has not "
                           "been changed.",
                           name));
    }
    if (got == 0) {
        if (initializeNew != 1) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDbEngine::OpenDB(%s) error in reading first loc\n", name);
            return fail("Can't read from file %s. Error %i");
        }
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDbEngine::OpenDB(%s) test read FALSE, write data version\n", name);
        m_nFormatVersion = DB_FORMAT_CURRENT;
        if (WriteDwordAt(DB_VERSION_LOC, m_nFormatVersion) == 0) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDbEngine::OpenDB(%s) error in writing first loc\n", name);
            return fail(Format("Can't write to file %s.", name));
        }
        char title[DB_NAME_LEN] = {};
        std::string t = FileTitle(fileName);
        std::memcpy(title, t.data(), std::min<size_t>(t.size(), DB_NAME_LEN));
        if (SetFileCloseStatus(1) == 0 || WriteDbBlock(DB_NAME_LOC, title, DB_NAME_LEN, true) == 0) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDbEngine::OpenDB(%s) error in writing file name to\n", name);
            return fail(Format("Can't write to file %s.", name));
        }
        m_bNewFile = true;
    } else if (m_nFormatVersion != DB_FORMAT_CURRENT && m_nFormatVersion != DB_FORMAT_OLD) {
        m_bFormatPending = true;
    } else if (m_nFormatVersion == DB_FORMAT_OLD) {
        // The older layout is not known: refuse it rather than misread it.
        return fail(Format("Database file %s has the old file format, which this program cannot "
                           "read.\nThe file was not opened and has not been changed.",
                           name));
    }

    m_bOpen = true;
    uint8_t status[4] = {0, 0, 0, 0};
    uint32_t statusRead = ReadDbBlock(DB_CLOSE_STATUS_LOC, status, 4, true);
    uint32_t closedOK = status[0] | status[1] | status[2] | status[3];
    m_bFoundCloseStatus = statusRead == 4;
    std::copy(std::begin(status), std::end(status), std::begin(m_aFoundCloseStatus));
    int result = (statusRead != 0 && closedOK != 0) ? 1 : 2;
    if (DiagnosticLevel > 0) {
        WriteDiagnosticFormat("CDbEngine::OpenDB(%s) nClosedOK %u\n", name, closedOK != 0 ? 1u : 0u);
        WriteDiagnosticFormat("CDbEngine::OpenDB(%s) set file closed status to FALSE\n", name);
    }
    if (!m_bFormatPending) SetFileCloseStatus(0);
    char title[DB_NAME_LEN];
    ReadDbBlock(DB_NAME_LOC, title, DB_NAME_LEN, true);
    m_nUsersOnLine = 1 + m_nOtherUsersOnLan;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("OpenDB file %s, len header %u, handle %u, Timer=%s, users on line %u\n",
                              name, m_nHeaderLen, static_cast<unsigned>(m_File.Handle()),
                              GetTimerText().c_str(), m_nUsersOnLine);
    m_nDisableRefreshCount = 0;
    m_bDisableDataRefresh = false;
    m_nLockedAccessWaits = 0;
    m_nLockRequests = 0;
    m_nUnlockNotices = 0;
    // A file the LAN link started before (the first desk creates it) is named from now on.
    TellLanFileIdentity(host::FileId());
    return result;
}

bool CDbEngine::TakePresence(const std::string& fileName) {
    CWaitForOthers wait(PresenceWaitText(fileName));
    for (int i = 0; i < kPresenceTries; ++i) {
        if (!m_File.LockShared(kPresenceLockOffset, kPresenceLockLength)) {
            wait.Pause(kPresenceTryPauseMs);
            continue;
        }
        // A copy that replaces the file (a restore) holds the range until its rename: the
        // file held may then be the one that went away.
        const host::FileId atPath = host::IdentityOf(fileName);
        if (!atPath.valid || atPath == m_File.Identity()) return true;
        if (!OpenSharedFile(fileName, m_File)) return false;
    }
    return false;
}

std::string CDbEngine::UnusedNameBeside(const std::string& fileName) {
    std::string root = fileName;
    const size_t dot = root.find_last_of('.');
    const size_t slash = root.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) root.resize(dot);
    for (int n = 1; n < 100; ++n) {
        std::string name = root + (n == 1 ? std::string(".old") : Format(".old%i", n)) + ".dbs";
        if (!host::FileExists(name)) return name;
    }
    return std::string();
}

bool CDbEngine::TakeFileAlone() {
    if (m_bHeldAlone) return true;
    if (m_nOtherUsersOnLan > 0 || !m_File.IsOpen()) return false;
    if (!m_File.Lock(kPresenceLockOffset, kPresenceLockLength)) return false;
    m_bHeldAlone = true;
    m_bPresenceExclusive = true;
    return true;
}

void CDbEngine::ReleaseFileAlone() {
    if (!m_bHeldAlone) return;
    m_bHeldAlone = false;
    m_bPresenceExclusive = false;
    if (!m_File.IsOpen()) return;
    // What was written alone is on the disk before another copy may open the file.
    if (m_bUnflushed) FlushDbFile();
    if (m_bHoldsPresence) m_File.LockShared(kPresenceLockOffset, kPresenceLockLength);
    else m_File.Unlock(kPresenceLockOffset, kPresenceLockLength);
}

bool CDbEngine::HoldFileAlone(const std::string& fileName, host::File& held) {
    if (m_nOtherUsersOnLan > 0) return false;
    // A file this copy cannot open is no other copy's database either.
    if (!held.Open(fileName, host::File::Access::ReadWrite, host::File::Disposition::OpenExisting)) return true;
    return held.Lock(kPresenceLockOffset, kPresenceLockLength);
}

void CDbEngine::CloseDB() {
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDbEngine::CloseDB()\n");
    if (!m_bOpen) return;
    m_nUsersOnLine = 1 + m_nOtherUsersOnLan;
    // The last copy holds the presence range exclusively from its test to the close, so no
    // copy can open the file between the test and the closed-cleanly mark.
    if (!m_bFormatPending && m_nOtherUsersOnLan == 0 && m_bHoldsPresence &&
        m_File.Lock(kPresenceLockOffset, kPresenceLockLength)) {
        m_bPresenceExclusive = true;
        if (m_bTrialOpen) {
            // A load that did not take the file into use leaves it as it found it.
            if (m_bHoldsDatabaseLock) UnlockDatabase();
            if (m_bFoundCloseStatus) WriteDbBlock(DB_CLOSE_STATUS_LOC, m_aFoundCloseStatus, 4, true);
        } else {
            UnlockAllRecords();
            SetFileCloseStatus(1);
        }
    } else if (m_bTrialOpen && m_bHoldsDatabaseLock) {
        UnlockDatabase();
    }
    m_bTrialOpen = false;
    m_File.Close();
    // The seat and the away marks went with the handle.
    m_nSeatedUser = 0;
    m_aAwayMarks.clear();
    m_aReadAhead.clear();
    m_bUnflushed = false;
    m_bHoldsDatabaseLock = false;
    m_aFreedUnflushed.clear();
    m_bHoldsPresence = false;
    m_bFormatPending = false;
    m_bFormatAnswered = false;
    m_bPresenceExclusive = false;
    m_bHeldAlone = false;
    m_aGrantedLocks.clear();
    m_aLockRequestQueue.clear();
    m_aLockResponses.clear();
    m_aHeldRecords.clear();
    m_aHeaders.clear();
    InvalidateHeaderIndex();
    m_KeysSeen.clear();
    m_aKeyMarks = {};
    m_nChainCutAt = LOC_NONE;
    m_bChainCutTold = false;
    m_aWrittenLocs.clear();
    m_nDisableRefreshCount = 0;
    m_bDisableDataRefresh = true;
    m_bOpen = false;
    if (DiagnosticLevel > 0) WriteDiagnosticString("Exit CDbEngine::CloseDB()\n");
}

void CDbEngine::AcceptFormat(uint32_t version) {
    m_bFormatAnswered = true;
    m_nAnsweredFormat = version;
    if (!m_bFormatPending) return;
    m_bFormatPending = false;
    SetFileCloseStatus(0);
}

bool CDbEngine::IsFileReplaced() const {
    if (!m_bOpen) return false;
    host::FileId atPath = host::IdentityOf(m_sFileName);
    return atPath.valid && !(atPath == m_File.Identity());
}

bool CDbEngine::ReopenFile(host::File* replacement) {
    if (!m_bOpen) return false;
    host::File fresh;
    // A hold alone goes on only over a handle that holds the new file's presence range already.
    const bool alone = m_bHeldAlone && replacement != nullptr;
    if (replacement != nullptr) fresh = std::move(*replacement);
    else if (!fresh.Open(m_sFileName, host::File::Access::ReadWrite, host::File::Disposition::OpenExisting))
        return false;
    bool presence = alone;
    CWaitForOthers wait(PresenceWaitText(m_sFileName));
    for (int i = 0; i < kPresenceTries && !presence; ++i) {
        presence = fresh.LockShared(kPresenceLockOffset, kPresenceLockLength);
        if (!presence) wait.Pause(kPresenceTryPauseMs);
    }
    if (!presence) return false;
    uint8_t raw[4] = {0, 0, 0, 0};
    if (ReadFileBlockNoLock(fresh, DB_VERSION_LOC, raw, 4) != 4) return false;
    m_nFormatVersion = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::ReopenFile(%s)\n", m_sFileName.c_str());
    m_File = std::move(fresh);
    KeepPlaceOnNewHandle();
    m_aReadAhead.clear();
    m_bUnflushed = false;
    m_bHoldsPresence = true;
    m_bPresenceExclusive = alone;
    m_bHeldAlone = alone;
    m_aWrittenLocs.clear();
    // The file this copy now has open is marked open, as every open marks it: a copy that dies
    // from here on leaves it marked not closed properly.
    // A file put at the path that is not a database of this program is not written at all.
    m_bFormatPending = false;
    if (m_nFormatVersion == DB_FORMAT_CURRENT && IsDatabaseOfThisProgram()) SetFileCloseStatus(0);
    else m_bFormatPending = true;
    ForgetChangeJournal();
    // A file put in place is another file: the desks that open it from now on know it so.
    TellLanFileIdentity(host::FileId());
    MakeFileHeaderArray(nullptr, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void CDbEngine::SetDataChangedFlags() {
    if (!m_bDatabaseChanged) {
        m_bDatabaseChanged = true;
        OnChangedSinceBackup();
    }
    m_bDataChangedForTimer = true;
}

void CDbEngine::SaveStep(const char* step) {
    if (s_SaveStepHook) s_SaveStepHook(step);
}

void CDbEngine::ShowMessage(const std::string& text) {
    GetResponse(text, MB_OK);
}

void CDbEngine::ShowWriteFailure(const std::string& text) {
    if (m_pWriteStop == nullptr) {
        // A full disk is named as the reason: the clerk can make room and save again.
        const host::FileError last = host::LastFileError();
        const host::FileError cause = last != host::FileError::None ? last : LastGuardedWriteFailure();
        if (cause == host::FileError::DiskFull && text == kRecordNotWritten) {
            ShowDiskFull(Format("the record could not be written to %s.", ShownPath(m_sFileName).c_str()),
                         "Nothing was saved.");
            return;
        }
        ShowMessage(text);
        return;
    }
    // Why the write failed: the thread's last error, else (a guarded transfer releases its range
    // after the failure) that transfer's own.
    const host::FileError last = host::LastFileError();
    m_pWriteStop->Hold(text, last != host::FileError::None ? last : LastGuardedWriteFailure());
}

bool CDbEngine::WriteStopped() const { return m_pWriteStop != nullptr && m_pWriteStop->Stopped(); }

std::string CDbEngine::GetTableName(uint32_t table) {
    static const char* const kNames[] = {
        "Database",         "Configuration table", "Parameters table", "Font table",
        "Page layout table", "Category table",     "Person table",     "Mail list table",
        "Pricelist table",  "Package table",       "Purchase table",   "Payment table",
        "Schedule table"};
    if (table >= 1 && table <= DB_NUM_TABLES) return kNames[table];
    if (table > 254) return "All tables";
    if (table == 0) return "No tables";
    return Format("Bad table index %i", static_cast<int>(table));
}
