// The repair backup of the database file, the rebuild of a damaged file from the record headers
// that a search found, the byte-for-byte snapshot that every backup packs, and the raw opening
// that the repair commands work through.
//
// Nothing here rewrites a file in place: a snapshot and a rebuild are written to a temporary file
// beside their target and renamed over it only once complete.

#include "database/Database.h"
#include "database/StudioFileDoor.h"

#include "common/Backup.h"
#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "widgets/WindowList.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include "platform/host/FileActs.h"

namespace {

// Bytes moved per step of a snapshot.
constexpr uint32_t kSnapshotChunk = 65536;


void PutDword(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A record read at one of the found headers, ready to be written again.
struct stFoundRecord {
    stDataHeader header;
    std::vector<uint8_t> data;
};

}  // namespace

// ---- Raw opening -----------------------------------------------------------------------------

bool CDatabase::OpenRawFile(const std::string& fileName, bool readOnly)
{
    if (m_bOpen) CloseRawFile();
    if (!host::FileExists(fileName)) return false;
    host::File file;
    if (!(readOnly ? file.OpenReadOnly(fileName) : file.OpenExisting(fileName))) return false;
    return OpenRawFile(std::move(file), fileName);
}

bool CDatabase::OpenRawFile(host::File&& file, const std::string& fileName)
{
    if (m_bOpen) CloseRawFile();
    if (!file.IsOpen()) return false;
    m_File = std::move(file);
    m_sFileName = fileName;
    // Other copies see this one on the file; when the shared hold cannot be had another copy is
    // closing it this moment, and the file is still usable for reading.
    m_bHoldsPresence = m_File.LockShared(kPresenceLockOffset, kPresenceLockLength);
    uint8_t raw[4] = {0, 0, 0, 0};
    if (ReadFileBlockNoLock(m_File, DB_VERSION_LOC, raw, 4) == 4)
        m_nFormatVersion = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
    m_bOpen = true;
    // A file not known to be a database of this program is only read: every write to it is
    // refused (a lock test's clearing of a stamp included).
    m_bFormatPending = false;
    m_bFormatPending = !IsDatabaseOfThisProgram(true);
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::OpenRawFile(%s)\n", fileName.c_str());
    return true;
}

void CDatabase::CloseRawFile()
{
    if (!m_File.IsOpen() && !m_bOpen) return;
    m_File.Close();
    m_bHoldsPresence = false;
    m_bHeldAlone = false;
    m_bPresenceExclusive = false;
    m_bFormatPending = false;
    m_bOpen = false;
    m_aHeaders.clear();
}

// ---- Snapshot --------------------------------------------------------------------------------

bool CDatabase::SnapshotDatabaseFile(const std::string& target, host::FileError* failure)
{
    // Its studio's files, and the copy the road that asked for it names.
    host::FileRoad fileRoad(door_road::kBackup, CStudioFileDoor::StudioFilesOf(m_sFileName));
    if (failure != nullptr) *failure = host::FileError::None;
    if (!m_bOpen || !m_File.IsOpen()) {
        GetResponse("No database file is open to back up.", MB_OK);
        return false;
    }
    // Another desk's save is never caught half way: the copy is read under the database lock
    // (unless this copy holds it already), also while this copy is alone on the file, since
    // another may open it and save while the copy is read.
    bool lockedHere = false;
    if (IsDatabaseLocked(3) == 0) {
        if (!LockDatabase("backup database")) {
            GetResponse("The database could not be locked for the backup.\nThe backup was not made.", MB_OK);
            return false;
        }
        lockedHere = true;
    }
    // A name of its own beside the target: two desks' snapshots never share a file.
    host::File out;
    const bool created = out.CreateUnique(target + ".$$$", kStudioFileMode);
    const std::string temporary = out.Path();
    bool ok = created;
    host::FileError error = created ? host::FileError::None : host::LastFileError();
    const uint32_t size = GetFileSize(m_File);
    if (size == 0xFFFFFFFF) ok = false;
    std::vector<uint8_t> buffer(kSnapshotChunk);
    for (uint32_t loc = 0; ok && loc < size; loc += kSnapshotChunk) {
        const uint32_t n = std::min(kSnapshotChunk, size - loc);
        if (ReadDbBlock(loc, buffer.data(), n, true) != n) {
            ok = false;
            break;
        }
        if (loc == 0) {
            // The copy is a closed file: close status set, no lock stamps of the desks that
            // have the database open now (the change journal behind them is kept as it is).
            if (n >= DB_CLOSE_STATUS_LOC + 4) PutDword(&buffer[DB_CLOSE_STATUS_LOC], 1);
            if (n > DB_LOCK_AREA_LOC)
                std::memset(&buffer[DB_LOCK_AREA_LOC], 0,
                            std::min<uint32_t>(CChangeJournal::kLoc - DB_LOCK_AREA_LOC, n - DB_LOCK_AREA_LOC));
        }
        ok = out.WriteAt(loc, buffer.data(), n);
        if (!ok) error = out.LastError();
    }
    if (ok && !out.Flush()) {
        ok = false;
        error = out.LastError();
    }
    if (!out.Close() && ok) {
        ok = false;
        error = out.LastError();
    }
    if (lockedHere) UnlockDatabase();
    if (ok) ok = host::ReplaceFile(temporary, target);
    if (!ok) {
        if (created) host::DeleteFile(temporary);
        if (failure != nullptr) *failure = error == host::FileError::None ? host::FileError::Other : error;
        // The scratch file is gone: the message names the database.
        if (failure == nullptr || error != host::FileError::DiskFull)
            GetResponse(Format("Error in copying database file %s.", m_sFileName.c_str()), MB_OK);
        return false;
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::SnapshotDatabaseFile %s, %u bytes\n", target.c_str(), size);
    return true;
}

// ---- Repair backup ---------------------------------------------------------------------------

std::string CDatabase::MakeRepairBackup(std::string& backupName, int reopen, host::FileError* failure)
{
    host::FileRoad fileRoad(door_road::kBackup, CStudioFileDoor::StudioFilesOf(m_sFileName));
    if (failure != nullptr) *failure = host::FileError::None;
    (void)reopen;  // the file stays open: the backup is read through this object's own handle
    backupName.clear();
    if (IsDatabaseLocked(2) != 0) return backupName;
    CDialogWaitBox* box = ShowWaitBox("Saving backup file to hard disk.", false, 0);
    // The new copy is complete before the generations move, so a failed copy costs no backup.
    const std::string fresh = MakeScratchBeside(m_sFileName + ".BK$");
    host::FileError error = host::FileError::None;
    bool ok = !fresh.empty() && SnapshotDatabaseFile(fresh, &error);
    // Every older generation stays until the new copy is in place.
    std::string kept;
    // A file that is itself a backup generation moves no generation: every one stays.
    if (ok) ok = KeepReplacedCopy(m_sFileName, ReplacedCopyGenerations(Ui().GetBackupGenerations()), fresh, &kept);
    if (!fresh.empty() && kept.empty()) host::DeleteFile(fresh);
    CloseWaitBox(box);
    if (!ok && error == host::FileError::DiskFull) {
        if (failure != nullptr) *failure = error;
        else ShowDiskFull("the backup copy of the database could not be made.",
                          "The database itself is unchanged, and the earlier backups are kept.");
    }
    if (!ok) return backupName;
    m_bDataChangedForTimer = false;
    backupName = kept;
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::MakeRepairBackup %s\n", kept.c_str());
    return backupName;
}

// ---- Rebuild from found headers --------------------------------------------------------------

int CDatabase::ReadAndRewriteDbUsingHeaderLocs(char method, int rewrite, std::vector<std::string>& report)
{
    host::FileRoad fileRoad(door_road::kReplace, CStudioFileDoor::StudioFilesOf(m_sFileName));
    if (!m_File.IsOpen()) return 0;
    if (rewrite == 1 && !IsDatabaseOfThisProgram()) {
        GetResponse(Format("%s is not a database file of this program.\nThe file was not rebuilt.", m_sFileName.c_str()),
                    MB_OK);
        return 0;
    }
    // A rebuild holds the file alone from its first read to the rename: a desk that opened it
    // and saved in between would lose its save.
    AloneScope alone(*this, rewrite == 1 && IsDatabaseLocked(2) == 0);
    if (rewrite == 1 && !alone.Held()) {
        GetResponse("The database is in use by another user." + InUseNote() + "\nThe file was not rebuilt.", MB_OK);
        return 0;
    }
    CDialogWaitBox* box = ShowWaitBox("Locating record headers.", true, 0);
    std::vector<uint32_t> locs;
    LocateHeaders(method, locs, box);
    std::vector<uint32_t> leftOut;
    AddHeadersLeftOut(locs, leftOut);
    if (rewrite == 1) {
        // Over a cut list a method reaches only part of the records: the rebuilt file takes every
        // header of its own that the delimiter scan finds as well, and keeps each record whose
        // data is whole.
        std::vector<uint32_t> own = FindOwnHeaders();
        locs.insert(locs.end(), own.begin(), own.end());
        std::sort(locs.begin(), locs.end());
        locs.erase(std::unique(locs.begin(), locs.end()), locs.end());
    }
    WaitSetMessage(box, Format("Loading data, %u records", static_cast<unsigned>(locs.size())));
    WaitSetTotal(box, static_cast<double>(locs.size() + 12));

    // One record per item: of two live blocks of one item (a save cut before it freed the old
    // one) the later save is kept, by its generation; without generations, the later block.
    std::vector<stFoundRecord> records;
    std::map<std::tuple<uint8_t, uint8_t, uint32_t, uint32_t>, size_t> byItem;
    // The live items the old file holds, read whole or not.
    std::set<std::tuple<uint8_t, uint8_t, uint32_t, uint32_t>> liveItems;
    uint32_t failures[DB_NUM_TABLES + 1] = {};
    uint32_t failed = 0;
    std::vector<uint8_t> data;
    const uint64_t fileSize = m_File.Size() > 0 ? static_cast<uint64_t>(m_File.Size()) : 0;
    for (size_t i = 0; i < locs.size(); ++i) {
        WaitSetMessage(box, Format("Please wait, loading record %i", static_cast<int>(i)));
        WaitSetProgress(box, static_cast<double>(i));
        if (WaitPump(box) || WaitCancelled(box)) {
            CloseWaitBox(box);
            return 0;
        }
        const uint32_t loc = locs[i];
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::ReadAndRewriteDbUsingHeaderLocs processing loc index %i at %u\n",
                                  static_cast<int>(i), loc);
        stDataHeader h;
        if (!ReadDbHeader(loc, h, false)) {
            ++failures[0];
            ++failed;
            continue;
        }
        // The codes of records left out (freed, deleted or damaged) stay used in the rebuilt file.
        if (IsHeaderAt(h, loc, LOC_NONE) && IsValidStatus(h.cStatus)) NoteKeySeen(h.nTable, h.nKey);
        if (h.cStatus == DB_STATUS_DELETED || h.cStatus == DB_STATUS_MARKDEL) continue;
        const bool ownHeader =
            IsHeaderAt(h, loc, LOC_NONE) && IsValidStatus(h.cStatus) && h.nTable >= 1 && h.nTable <= DB_NUM_TABLES;
        if (ownHeader) liveItems.insert(std::make_tuple(h.nTable, h.nSubTable, h.nKey, h.nSubKey));
        // Data longer than its block length is still whole when it ends before the next header
        // found (and matches its check).
        const uint64_t room = (i + 1 < locs.size() ? static_cast<uint64_t>(locs[i + 1]) : fileSize) -
                              std::min<uint64_t>(fileSize, static_cast<uint64_t>(loc) + DB_HEADER_LEN);
        bool good = ownHeader && (h.nDataLen <= h.nBlockLen || h.nDataLen <= room);
        if (good) {
            data.assign(h.nDataLen, 0);
            good = h.nDataLen == 0 ||
                   ReadFileBlockNoLock(m_File, loc + DB_HEADER_LEN, data.data(), h.nDataLen) == h.nDataLen;
            if (good) good = TestDataCheck(h, data.data(), h.nDataLen) != 0;
        }
        if (!good) {
            ++failures[h.nTable <= DB_NUM_TABLES ? h.nTable : 0];
            ++failed;
            WaitSetMessage(box, Format("Please wait, error in record %i, skip", static_cast<int>(i)));
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDatabase::ReadAndRewriteDbUsingHeaderLocs read BAD at %u\n", loc);
            continue;
        }
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::ReadAndRewriteDbUsingHeaderLocs read OK at %u\n", loc);
        const auto item = std::make_tuple(h.nTable, h.nSubTable, h.nKey, h.nSubKey);
        auto found = byItem.find(item);
        if (found != byItem.end()) {
            if (!IsLaterSave(records[found->second].header, h)) records[found->second] = {h, data};
        } else {
            byItem[item] = records.size();
            records.push_back({h, data});
        }
    }
    CloseWaitBox(box);

    const unsigned count = static_cast<unsigned>(locs.size());
    if (rewrite != 1) {
        if (failed > 0)
            report.push_back(Format("This method found %u record headers, but %u records could not be read.",
                                    count, failed));
        else
            report.push_back(Format("This method used %u record headers, all read OK.", count));
        return 1;
    }
    if (failed > 0 &&
        !ConfirmLosingData(Format("Found %u record headers, but %u records could not be read.\nDo you want to "
                                  "continue and rewrite file?",
                                  count, failed)))
        return 0;
    if (records.empty()) {
        GetResponse("No readable records were found.\nThe file was not rebuilt.", MB_OK);
        return 0;
    }
    // The rebuilt file: the old file header's version and title, closed, no lock stamps; then
    // every record read, one block each, linked in order. It is written beside the old file
    // through the door, which keeps the file replaced as a backup generation, asked for or not.
    const std::string fileName = m_sFileName;
    std::string backupName;
    stReplaceSteps steps;
    const KeyMarks keyMarks = KeyMarksToCarry();
    steps.write = [&](const std::string& scratch) {
        host::SetLastFileError(host::FileError::None);
        host::File out;
        bool ok = out.Open(scratch, host::File::Access::ReadWrite, host::File::Disposition::OpenExisting);
        uint8_t head[LOC_START_TABLES] = {};
        ReadFileBlockNoLock(m_File, 0, head, DB_NAME_LOC + DB_NAME_LEN);
        PutDword(&head[DB_VERSION_LOC], DB_FORMAT_CURRENT);
        PutDword(&head[DB_CLOSE_STATUS_LOC], 1);
        // The keys of records not found again stay used.
        PackKeyMarks(keyMarks, &head[DB_KEY_MARKS_LOC]);
        if (ok) ok = out.WriteAt(0, head, sizeof head);
        uint32_t loc = LOC_START_TABLES;
        for (size_t i = 0; ok && i < records.size(); ++i) {
            stDataHeader h = records[i].header;
            const uint32_t length = static_cast<uint32_t>(records[i].data.size());
            h.cDelimiter[0] = h.cDelimiter[1] = 'U';
            h.nPrevLoc = i == 0 ? LOC_NONE : loc - DB_HEADER_LEN - static_cast<uint32_t>(records[i - 1].data.size());
            h.nCurrLoc = loc;
            h.nNextLoc = i + 1 == records.size() ? LOC_NONE : loc + DB_HEADER_LEN + length;
            h.nBlockLen = static_cast<uint16_t>(length);
            h.nDataLen = static_cast<uint16_t>(length);
            h.cStatus = DB_STATUS_USED;
            h.nLockOwner = 0;
            SetDataCheck(h, records[i].data.data(), length);
            uint8_t raw[DB_HEADER_LEN];
            h.Pack(raw);
            ok = out.WriteAt(loc, raw, DB_HEADER_LEN) &&
                 (length == 0 || out.WriteAt(loc + DB_HEADER_LEN, records[i].data.data(), length));
            loc += DB_HEADER_LEN + length;
        }
        if (ok) ok = out.Flush();
        ok = out.Close() && ok;
        if (ok) return true;
        if (host::LastFileError() == host::FileError::DiskFull)
            ShowDiskFull(Format("the rebuilt database file %s could not be written.", ShownPath(fileName).c_str()),
                         "The file was not changed.");
        else
            GetResponse(Format("Error in writing the rebuilt database file %s.\nThe file was not changed.",
                               fileName.c_str()),
                        MB_OK);
        return false;
    };
    steps.generations = Ui().GetBackupGenerations();
    steps.kept = &backupName;
    steps.ui = &Ui();
    steps.heldBy = this;
    // Still held alone while the rebuilt file takes its place; a copy waiting to open the old one
    // then finds the new one.
    if (!CStudioFileDoor::ReplaceDatabase(ReplaceRoad::Rebuild, fileName, steps)) return 0;
    CloseRawFile();
    OpenRawFile(fileName);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::ReadAndRewriteDbUsingHeaderLocs rewrote %u records\n",
                              static_cast<unsigned>(records.size()));
    report.push_back(Format("The rebuilt file holds %u records; the old file held %u.",
                            static_cast<unsigned>(records.size()), static_cast<unsigned>(liveItems.size())));
    report.push_back(Format("NOTE: Backup made to %s before repair attempted.", backupName.c_str()));
    return 1;
}
