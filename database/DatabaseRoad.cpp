// CDatabase: opening a database (log-on, LAN link, file), loading every block into the tables,
// the repair that rewrites the file from memory, closing, and the database lock as the tables
// take it (nesting, with the check that the file at the path is still the one open).

#include "database/Database.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

#include "common/Backup.h"
#include "database/RecordDecodeBatch.h"
#include "database/StudioFileDoor.h"
#include "database/WriteFailureStop.h"
#include "widgets/CommandGuards.h"
#include "widgets/ControlHelpers.h"
#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/ListHelpers.h"
#include "common/TextFormat.h"
#include "widgets/Prompts.h"
#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"

namespace {

// The program's own box shows "Yes" and "No" on its OK and Cancel buttons.
bool MyBoxSaidYes(int result) { return result == IDOK || result == IDYES; }

constexpr uint32_t kFontCount = 38;
constexpr uint32_t kPageLayoutCount = 6;
const char* const kProgramVersion = "3.33";
// Tables whose index is sorted and sequence-tested after a load, in this order.
const uint8_t kSortedTables[] = {5, 6, 8, 9, 10, 11, 12};
// The file's bytes per item record at the least, as the decode helpers are counted before the
// headers are read.
constexpr uint32_t kShortestItemBlock = 128;
// The most item records the load gives its decode batch (the rest are read one by one).
constexpr size_t kMostBatchJobs = size_t{1} << 22;

void Trace(const std::string& text)
{
    if (DiagnosticLevel > 0) WriteDiagnosticString(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Open and close

bool CDatabase::OpenDatabase(const std::string& name, int newSetup)
{
    Trace(Format("CDatabase::OpenDatabase %s\n", name.c_str()));
    m_bDisableDataRefresh = true;
    if (name.empty()) {
        Trace("CDatabase::OpenDatabase, no file name, return FALSE\n");
        return false;
    }
    if (!TestRegistration(name, newSetup)) {
        Trace("CDatabase::OpenDatabase, registration problem, return FALSE\n");
        return false;
    }
    // The database the desk opens: its user is the desk's from now on.
    MakeDeskUser();
    if (!InitializeLan(name + ".dbs")) {
        StopLan();
        return false;
    }
    UpdateUserCount();
    m_bOpenRefusedTold = false;
    if (!OpenDatabaseFile(name)) {
        if (!m_bOpenRefusedTold) GetResponse("Database file could not be opened.\n", MB_OK);
        Trace("CDatabase::OpenDatabase, data file problem, return FALSE\n");
        SetDatabaseName("");
        m_bFileLoaded = false;
        StopLan();
        // A refused lock leaves the file open (the next open asks about it); anything else
        // that failed has already closed it.
        m_bDisableDataRefresh = true;
        return false;
    }
    m_bDatabaseOpen = true;
    m_bDisableDataRefresh = false;
    SetRefreshHold(this);
    Ui().ShowUsers(m_nUsersOnLine, true);
    // What new persons never saved left behind when this desk last had the database open.
    ReadUnsavedPersons();
    if (!m_aUnsavedPersons.empty()) LockAndRefreshDatabase("refresh database", 0, 0, 0, 1);
    Trace("CDatabase::OpenDatabase, return TRUE\n");
    return true;
}

bool CDatabase::OpenDatabaseFile(const std::string& name)
{
    Trace(Format("CDatabase::OpenDatabaseFile %s, Timer=%s\n", name.c_str(), GetTimerText().c_str()));
    const std::string fileName = name + ".dbs";
    const bool isNew = !host::FileExists(fileName);
    m_bHeadersAsLoaded = false;
    CDialogWaitBox* box = ShowWaitBox("Prepare to load database.", false, 5, kWaitBoxDelayMs);
    if (box) box->SetStepText("Initialize database");
    SetDefaults();
    if (box) box->SetStepText("Open database file");
    if (OpenDB(fileName, isNew ? 1 : 0) == 0) {
        CloseWaitBox(box);
        Trace("CDatabase::OpenDatabaseFile OpenDB FAILED\n");
        return false;
    }
    // One user at one desk, and no computer the studio does not list beside its desks: told
    // here, before anything is read or written.
    if (!TakeDeskPlace(GetCurrentUserCode(), m_sComputerListFile)) {
        CloseWaitBox(box);
        CloseDB();
        m_bOpenRefusedTold = true;
        Trace("CDatabase::OpenDatabaseFile no place for this desk\n");
        return false;
    }
    bool loaded = true;
    std::string report;
    if (isNew) {
        MakeFileHeaderArray(nullptr, nullptr);
        Trace("Initializing new database file, save defaults\n");
        if (box) box->SetStepText("Initialize new database");
        InitializeDatabaseFile();
        LockAndFlush(GetFile());
    } else if (IsFormatPending() && !AskAndAcceptFormat()) {
        // Not known as a database of this program, and the user did not go on: nothing of the
        // file was written.
        loaded = false;
        CloseDB();
    } else {
        Trace("CDatabase::OpenDatabaseFile before call to LockDatabase\n");
        if (!TakeDatabaseLock("load database", 0, false, nullptr)) {
            CloseWaitBox(box);
            Trace("CDatabase::OpenDatabaseFile LockDatabase FAILED\n");
            return false;
        }
        Trace("CDatabase::OpenDatabaseFile before call to LoadDatabaseFile\n");
        SetTrialOpen(true);
        loaded = LoadDatabaseFile(box, &report);
        SetTrialOpen(false);
        // A money change a desk was killed in is put back before this desk shows anything; not
        // put back now, the next hold of the lock tries again.
        if (loaded && HasCutChange()) {
            PutBackCutChange();
            m_bHeadersAsLoaded = false;
        }
        ReleaseDatabaseLock();
    }
    CloseWaitBox(box);

    if (!loaded && GetUserAccessLevel() == 10) {
        std::string question = Format(
            "Error in loading data from database file %s.\nYou can initialize a new one. If an old "
            "version exists but has been corrupted,\nthis will overwrite it and then you can try to "
            "restore from a backup file.\nDo you want to initialize a new database?",
            fileName.c_str());
        if (!ConfirmLosingData(question)) return false;
        ClearDatabase();
        SetDefaults();
        if (OpenDB(fileName, 1) == 0) return false;
        MakeFileHeaderArray(nullptr, nullptr);
        InitializeDatabaseFile();
        LockAndFlush(GetFile());
        loaded = true;
        if (!GetSetAsideFile().empty())
            GetResponse(Format("The old database file was renamed to %s.", GetSetAsideFile().c_str()), MB_OK);
    }
    if (!IsOpen()) return false;

    if (m_nUsersOnLine < 2 && IsOnlyUserOnFile()) {
        m_nUsersOnLine = 1;
        const bool headersAsLoaded = m_bHeadersAsLoaded;
        m_bHeadersAsLoaded = false;
        // A copy that opened the file since the test keeps its locks: nothing was cleared.
        bool inUse = false;
        if (!UnlockAllRecords(headersAsLoaded, &inUse) && !inUse) {
            CloseDB();
            GetResponse("Error in unlocking all records. Run test and repair.", MB_OK);
            m_bFileLoaded = false;
            m_nUsersOnLine = 0;
            return false;
        }
    }
    // The studio the file is: kept from the file, or made at the first open of a file without one.
    if (loaded) KeepStudioIdentity();
    m_bFileLoaded = true;
    SetDatabaseName(name);
    if (!report.empty()) ShowMyMessageBox("Action item", report, 0, 802);
    Trace(Format("Exit CDatabase::OpenDatabase %s\n", name.c_str()));
    return loaded;
}

void CDatabase::CloseDatabase()
{
    Trace(Format("CDatabase::CloseDatabase for user %u\n", static_cast<unsigned>(GetCurrentUserCode())));
    if (GetRefreshHold() == this) SetRefreshHold(nullptr);
    // A lock still held (a close from inside an operation) is given back first.
    if (m_nDbLockDepth > 0) {
        m_nDbLockDepth = 1;
        ReleaseDatabaseLock();
    }
    CloseDatabaseFile();
    StopLan();
    m_bDatabaseOpen = false;
    m_bFileLoaded = false;
    SetDatabaseName("");
    m_aRefreshFlags.clear();
    DatabaseOpen = 0;
}

uint32_t CDatabase::UpdateUserCount()
{
    uint32_t users = CDbEngine::UpdateUserCount();
    Ui().ShowUsers(users, !m_bDisableDataRefresh);
    return users;
}

void CDatabase::ShowReportLines(const std::string& title, const std::vector<std::string>& lines)
{
    m_aLastReport = lines;
    Ui().ShowReport(title, lines);
}

// ---------------------------------------------------------------------------------------------
// Loading

std::function<bool()> CDatabase::s_LoadFailsHook;

bool CDatabase::LoadDatabaseFile(CDialogWaitBox* waitBox, std::string* report)
{
    Trace("CDatabase::LoadDatabaseFile\n");
    std::string errorText;
    bool ok = false;
    try {
        ok = !(s_LoadFailsHook && s_LoadFailsHook()) && ReadDatabaseIntoMemory(waitBox, errorText, report);
        if (!ok) {
            Trace("CDatabase::LoadDatabaseFile, ReadDatabaseIntoMemory failed in call, close DB\n");
            CloseDB();
        }
    } catch (...) {
        Trace("CDatabase::LoadDatabaseFile, ReadDatabaseIntoMemory failed in call, close DB\n");
        CloseDB();
        GetResponse(errorText, MB_OK);
        ok = false;
    }
    return ok;
}

bool CDatabase::ReadDataItemIntoMemory(const stDataHeader& header, int repack)
{
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDatabase::ReadDataItemIntoMemory %s, %u, file loc %u, sub table %u\n",
                              GetTableNameText(header.nTable).c_str(), header.nKey, header.nCurrLoc,
                              static_cast<unsigned>(header.nSubTable));
    try {
        switch (header.nTable) {
        case 1: return ReadConfigurationRecord(header) != 0;
        case 2: return ValidateSettings(header) != 0;
        case 3:
            if (RefreshFormatRecord(header) == 0) return false;
            ++m_nFontsRead;
            return true;
        case 4:
            if (RefreshPageLayoutRecord(header) == 0) return false;
            ++m_nPageLayoutsRead;
            return true;
        case TABLE_MAILLIST:
            // Mail-list formats stay in the file; the mail-list view reads the one it shows.
            return true;
        default:
            return LoadTableRecordFromBuffer(header, 0xFFFFFFFE, repack) != 0;
        }
    } catch (...) {
        return false;
    }
}

bool CDatabase::AskFormatVersion(uint32_t found, uint32_t& version)
{
    std::string text = Format(
        "File format version (%i) is invalid. Please read the help topic to decide whether to abort "
        "or continue to try to load file. If you elect to continue, you will next be prompted for a "
        "file format number to try. This number is not written permanently to the database file. "
        "The help topic explains how to write the number permanently to the file.\r\n\r\nDo you "
        "want to abort?",
        static_cast<int>(found));
    if (MyBoxSaidYes(ShowMyMessageBox("Invalid file format number found", text, 1, 800))) return false;
    std::string answer = PromptForString("Format version", 10, "0", 0);
    if (answer.empty()) return false;
    version = static_cast<uint32_t>(std::strtoul(answer.c_str(), nullptr, 10));
    return true;
}

bool CDatabase::AskAndAcceptFormat()
{
    uint32_t version = GetFormatVersion();
    if (!AskFormatVersion(version, version)) return false;
    AcceptFormat(version);
    return true;
}

bool CDatabase::ReadDatabaseIntoMemory(CDialogWaitBox* waitBox, std::string& errorText, std::string* report)
{
    Trace(Format("CDatabase::ReadDatabaseIntoMemory(), Timer=%s\n", GetTimerText().c_str()));
    const uint32_t fileVersion = GetFormatVersion();
    uint32_t version = fileVersion;
    if (version != 0) {
        if (IsFormatAnswered()) {
            version = GetAnsweredFormat();
        } else {
            if (!AskFormatVersion(fileVersion, version)) return false;
            AcceptFormat(version);
        }
    }

    m_bHeadersAsLoaded = false;
    m_bRepairRewrote = false;
    m_aLoadMessages.clear();
    m_nFontsRead = 0;
    m_nPageLayoutsRead = 0;
    // The file is read in order under the database lock (the caller's): through a read-ahead.
    std::optional<ReadAheadScope> readAhead(std::in_place, *this);
    // The item records are made and read side by side, from the bytes the read-ahead holds: each
    // goes to the helpers as soon as its header is found (the helpers start before), and into
    // its index in file order once the walk below has come to it. A trace of every record reads
    // each in place.
    bool useBatch = DiagnosticLevel <= 1;
    // The bytes the item records are read from, kept for the helpers until they are done, and
    // the generation they belong to.
    std::shared_ptr<const uint8_t[]> heldBytes;
    bool heldKept = false;
    uint64_t heldGeneration = 0;
    CRecordDecodeBatch batch;
    // The location of each job's record, in the order they were given.
    std::vector<uint32_t> jobLocs;
    // Once the held bytes were dropped (a write of this copy, another copy on the file), none is
    // given out: the batch leaves every record to the single-record road.
    bool dropped = false;
    // The record's block as the read-ahead holds it (the header as read from the held bytes):
    // null when it does not hold it whole, with `partly` set when it holds the header so far.
    auto heldBlock = [&](const stDataHeader& h, bool* partly) -> const uint8_t* {
        if (!dropped && ReadAheadGeneration() != heldGeneration) {
            dropped = true;
            batch.DropBlocks();
        }
        if (dropped) return nullptr;
        const uint8_t* whole = HeldReadAhead(h.nCurrLoc, DB_HEADER_LEN + h.nDataLen);
        if (whole == nullptr && HeldReadAhead(h.nCurrLoc, DB_HEADER_LEN) != nullptr) *partly = true;
        return whole;
    };
    auto isBatchRecord = [](const stDataHeader& h) {
        return h.cStatus != DB_STATUS_DELETED && h.cStatus != DB_STATUS_MARKDEL && h.nSubTable == 0 &&
               IsIndexedTable(h.nTable);
    };
    // Records found whose data the read-ahead does not hold yet (a block across the end of what
    // was read so far): given once it does, in order.
    std::vector<stDataHeader> waiting;
    size_t waitingFrom = 0;
    auto giveWaiting = [&](bool all) {
        for (; waitingFrom < waiting.size(); ++waitingFrom) {
            if (batch.Full()) return;
            const stDataHeader& h = waiting[waitingFrom];
            bool partly = false;
            const uint8_t* block = heldBlock(h, &partly);
            if (partly && !all) return;
            batch.Add(block, h.nTable);
            jobLocs.push_back(h.nCurrLoc);
        }
        waiting.clear();
        waitingFrom = 0;
    };
    std::function<void(const stDataHeader&)> onHeader;
    if (useBatch) {
        const uint32_t size = GetFileSize(GetFile());
        try {
            if (size == LOC_NONE) throw std::length_error("no file size");
            // No more records than headers fit in the file.
            batch.Reserve(std::min<size_t>(size / DB_HEADER_LEN + 1, kMostBatchJobs));
            batch.Start(CRecordDecodeBatch::ThreadsFor(size / kShortestItemBlock), &CDatabase::NewLoadedItem,
                        &CDatabase::DeleteLoadedItem);
        } catch (...) {
            useBatch = false;
        }
    }
    // Set when no more jobs can be given (no memory for them): the records from there on have none.
    bool givingStopped = false;
    if (useBatch) {
        onHeader = [&](const stDataHeader& h) {
            if (!heldKept) {
                heldKept = true;
                heldGeneration = ReadAheadGeneration();
                heldBytes = KeepHeldReadAhead();
            }
            if (givingStopped || !isBatchRecord(h) || batch.Full()) return;
            try {
                if (waitingFrom == waiting.size()) {
                    bool partly = false;
                    const uint8_t* block = heldBlock(h, &partly);
                    if (!partly) {
                        batch.Add(block, h.nTable);
                        jobLocs.push_back(h.nCurrLoc);
                        return;
                    }
                }
                waiting.push_back(h);
                giveWaiting(false);
            } catch (...) {
                givingStopped = true;
            }
        };
    }
    try {
        MakeFileHeaderArray(waitBox, report, onHeader);
    } catch (...) {
        errorText = "Can't load record headers";
        return false;
    }
    if (!givingStopped) {
        try {
            giveWaiting(true);
        } catch (...) {
        }
    }
    batch.Close();
    // Behind a damaged first header the list reaches no record: loading would go on as if the
    // file were empty and write its settings over the records. Only the repair writes it.
    if (IsFirstHeaderDamaged()) {
        GetResponse(Format("The first record header in %s is damaged. The database was not loaded and has not "
                           "been changed.\nRepair the linked list first (see menu item 'Miscellaneous/Diagnostic "
                           "and repair functions/Analyze and repair DB').",
                           GetFileName().c_str()),
                    MB_OK);
        errorText = "Database corrupted.";
        return false;
    }
    const std::vector<stDataHeader> headers = GetHeaderArray();
    const uint32_t count = static_cast<uint32_t>(headers.size());
    // A save cut before it freed the version it replaced leaves two live blocks of one item, font
    // or page layout: the later save is loaded, and the other freed as the save would have.
    const std::set<uint32_t> earlierSaves = FindEarlierSaves(headers);
    if (waitBox) {
        waitBox->SetStepText(Format("Loading data, %u records", count));
        waitBox->SetTotal(static_cast<int>(count + 12));
    }
    uint32_t failedPerTable[DB_NUM_TABLES + 1] = {};
    std::vector<uint32_t> failedLocs;
    uint32_t failed = 0;
    const uint32_t fileSize = GetFileSize(GetFile());
    // The text the caller shows should this record's load throw, made only then.
    auto recordError = [&](uint32_t i, const stDataHeader& h) {
        return Format("Error loading record %u, %s, key %u, file location %u", i, GetTableName(h.nTable).c_str(),
                      h.nKey, h.nCurrLoc);
    };
    auto noteFailure = [&](uint32_t i, const stDataHeader& h) {
        errorText = recordError(i, h);
        if (h.nTable >= 1 && h.nTable <= DB_NUM_TABLES) ++failedPerTable[h.nTable];
        ++failed;
        failedLocs.push_back(h.nCurrLoc);
        if (DiagnosticLevel > 0) WriteDiagnosticFormat(" %s, Timer=%s\n", errorText.c_str(), GetTimerText().c_str());
        if (waitBox) waitBox->SetMessage(Format("Please wait, error in record %i, skip", static_cast<int>(i)));
    };
    // Each item record the walk comes to, with its job; a record without one (the batch was full,
    // or found otherwise than the walk finds it) is made here and read on the single-record road.
    constexpr size_t kNoJob = SIZE_MAX;
    std::vector<std::pair<uint32_t, size_t>> batchRecords;
    batchRecords.reserve(jobLocs.size());
    size_t nextJob = 0;
    CProgressPace pace;
    for (uint32_t i = 0; i < count; ++i) {
        stDataHeader h = headers[i];
        try {
            if (waitBox) {
                if (DiagnosticLevel > 1) waitBox->SetMessage(Format("Please wait, loading record %i", static_cast<int>(i)));
                if (pace.Due(i + 1, count)) waitBox->SetProgress(static_cast<int>(i + 1));
                if (waitBox->m_bCancelled) return false;
            }
            if (earlierSaves.count(h.nCurrLoc) != 0) {
                // Its job, if any, is left to the batch, which frees what it made.
                if (nextJob < jobLocs.size() && jobLocs[nextJob] == h.nCurrLoc) ++nextJob;
            } else if (h.cStatus != DB_STATUS_DELETED && h.cStatus != DB_STATUS_MARKDEL) {
                if (useBatch && h.nSubTable == 0 && IsIndexedTable(h.nTable)) {
                    if (nextJob < jobLocs.size() && jobLocs[nextJob] == h.nCurrLoc) {
                        batchRecords.emplace_back(i, nextJob++);
                    } else {
                        // The jobs no longer follow the walk: none of the rest is used.
                        nextJob = jobLocs.size();
                        batchRecords.emplace_back(i, kNoJob);
                    }
                } else if (!ReadDataItemIntoMemory(h, 1)) {
                    noteFailure(i, h);
                }
            }
            if (h.nNextLoc == LOC_NONE) break;
            if (CheckNextLocation(fileSize, h.nCurrLoc, h, "CDatabase::ReadDatabaseIntoMemory") != 0) break;
        } catch (...) {
            errorText = recordError(i, h);
            throw;
        }
    }
    if (ReadAheadGeneration() != heldGeneration) batch.DropBlocks();
    for (const auto& [i, k] : batchRecords) {
        const stDataHeader& h = headers[i];
        void* item = nullptr;
        bool read = false;
        uint32_t code = 0, sequence = 0;
        if (k != kNoJob) {
            CRecordDecodeBatch::Job& job = batch.Take(k);
            // The object is this road's from here on.
            item = job.item;
            job.item = nullptr;
            read = job.decoded;
            code = job.code;
            sequence = job.sequence;
        } else {
            try {
                item = NewLoadedItem(h.nTable);
            } catch (...) {
                item = nullptr;
            }
        }
        if (item == nullptr) {
            noteFailure(i, h);
            continue;
        }
        TraceNewItem(h.nTable, item);
        // A record decoded by the batch brings its code and sequence (its object is not touched
        // here); any other is read now.
        const bool decoded = read;
        if (!read) {
            try {
                read = ReadBufferFromFileIntoMemory(h, item, 1) != 0;
            } catch (...) {
                read = false;
            }
        }
        if (read) {
            try {
                if (decoded)
                    AddIndex(h.nTable, item, code, sequence, h.nCurrLoc, 0xFFFFFFFE, -1);
                else
                    AddItemToIndex(h.nTable, item, h.nCurrLoc, 0xFFFFFFFE);
            } catch (...) {
                noteFailure(i, h);
            }
        } else {
            DeleteItemPointer(h.nTable, item);
            noteFailure(i, h);
        }
    }
    batch.Finish();
    heldBytes.reset();
    readAhead.reset();
    if (IsChainCut() && !m_bChainCutTold) {
        m_bChainCutTold = true;
        GetResponse(Format("The linked list of records in %s is broken. New records are saved at the end of the "
                           "file until it is repaired (see menu item 'Miscellaneous/Diagnostic and repair "
                           "functions/Analyze and repair DB').",
                           GetFileName().c_str()),
                    MB_OK);
    }

    std::string backupName;
    if (!(version == 0 && failed == 0 && m_nFontsRead == kFontCount && m_nPageLayoutsRead == kPageLayoutCount)) {
        std::string problems;
        for (uint32_t t = 1; t <= DB_NUM_TABLES; ++t)
            if (failedPerTable[t] > 0)
                problems += Format("%u corrupted records in %s\r\n", failedPerTable[t], GetTableName(t).c_str());
        if (failed > 0) problems += Format("Unable to load %u out of %u data records. \r\n", failed, count);
        if (m_nFontsRead != kFontCount)
            problems += Format("Wrong number of fonts (%i) for program version %s\r\n",
                               static_cast<int>(m_nFontsRead), kProgramVersion);
        if (m_nPageLayoutsRead != kPageLayoutCount)
            problems += Format("Wrong number of page layouts (%i) for program version %s\r\n",
                               static_cast<int>(m_nPageLayoutsRead), kProgramVersion);
        std::vector<std::string> headerReport;
        // Both tests give 1 when they found nothing; the reference test counts only.
        if (TestAndRepairHeaders('F', 0, headerReport) == 0) problems += "Errors in linked list format\r\n";
        std::vector<std::string> referenceReport;
        if (TestTableReferences(referenceReport, 0, 1) == 0 && !referenceReport.empty())
            problems += referenceReport.front() + "\r\n";
        // Only real damage (or a wrong version) asks; a short settings table is simply renewed.
        if (version != 0 || failed > 0 || !problems.empty()) {
            std::string text = Format(
                "%sYou have the option of making just enough repairs to allow DORVALQUINTEX to continue to load "
                "the database.\r\nIf you continue, you will probably have to do further repairs to the database "
                "to make it usable\r\n(see main menu 'Miscellaneous/Integrity tests' for test and repair "
                "options) and the repairs may cause\r\nthe loss of some of your data. Your alternative is to "
                "abort loading the database and attempt to repair\r\nit without opening it (see menu item "
                "'Miscellaneous/Diagnostic and repair functions/Analyze and repair DB')\r\nor restore from a "
                "backup file. Click on help for more information.\r\n\r\nDo you want to abort loading the "
                "database?",
                problems.c_str());
            if (MyBoxSaidYes(ShowMyMessageBox("Problems found in data", text, 1, 801))) {
                errorText = "Database corrupted.";
                return false;
            }
            m_bRepairRewrote = false;
            backupName = RepairDatabase(1, 0);
            if (!m_bRepairRewrote) {
                if (fileVersion != 0) WriteDwordAt(DB_VERSION_LOC, 0);
                // The rewritten file holds none of the failed blocks; only the original file
                // gets them marked.
                for (uint32_t loc : failedLocs) SetRecordStatus(loc, DB_STATUS_DELETED);
                LockAndFlush(GetFile());
            }
            if (fileVersion != 0 && backupName.empty() && !m_bRepairRewrote) backupName = RepairDatabase(1, 0);
        }
    }

    // Freed only once the load goes on, by a copy alone on the file: with others on it, two live
    // blocks may be a save in progress, which frees its old block itself.
    if (!earlierSaves.empty() && !m_bRepairRewrote && IsOnlyUserOnFile()) {
        for (uint32_t loc : earlierSaves)
            if (SetRecordStatus(loc, DB_STATUS_DELETED) == 1) GetWrittenLocs().push_back(loc);
    }

    if (m_nFontsRead != kFontCount) {
        m_aLoadMessages.push_back(Format("Wrong number (%i) of fonts in loading database. Saved (%i) default fonts.",
                                         static_cast<int>(m_nFontsRead), static_cast<int>(kFontCount)));
        ResetFormats();
    }
    if (m_nPageLayoutsRead != kPageLayoutCount) {
        m_aLoadMessages.push_back(Format(
            "Wrong number (%i) of page layouts in loading database. Saved (%i) default page layouts.",
            static_cast<int>(m_nPageLayoutsRead), static_cast<int>(kPageLayoutCount)));
        ResetPageLayouts();
    }

    if (waitBox) waitBox->SetStepText("Sort tables");
    for (uint8_t t : kSortedTables) {
        if (waitBox) waitBox->SetProgress(static_cast<int>(count + t));
        errorText = Format("Error sorting %s", GetTableName(t).c_str());
        std::vector<stIndex>* index = GetItemList(t);
        // A table read in display order (sequences rising in file order) is sorted already.
        const auto notRising = [](const stIndex& a, const stIndex& b) { return a.nSequence >= b.nSequence; };
        if (index && std::adjacent_find(index->begin(), index->end(), notRising) != index->end())
            SortBySecondWord(*index, &stIndex::nSequence, waitBox);
    }

    UpdateUserCount();
    bool sequenceErrors = false, duplicates = false;
    if (m_nUsersOnLine < 2 && IsOnlyUserOnFile()) {
        for (uint8_t t : kSortedTables) {
            errorText = Format("Error testing %s", GetTableName(t).c_str());
            int r = TestTableSequence(t, nullptr, 1);
            if (r == 1 || r == 3) sequenceErrors = true;
            if (r == 2 || r == 3) duplicates = true;
        }
    }
    if (!m_aLoadMessages.empty() || sequenceErrors || duplicates) {
        std::string question = "Errors found ";
        if (!m_aLoadMessages.empty()) question += "in loading data, ";
        if (sequenceErrors) question += "in data sequencing, ";
        if (duplicates) question += "duplicate keys in data tables, ";
        question += "and repairs were made.\nDo you want to see full report?";
        if (GetResponse(question, MB_YESNO) == IDYES) {
            std::vector<std::string> lines = m_aLoadMessages;
            lines.insert(lines.end(), m_aTestReport.begin(), m_aTestReport.end());
            ShowReportLines("Load report", lines);
        }
    }
    errorText.clear();
    // Nothing was found to mend: the header array is the file's list as read.
    m_bHeadersAsLoaded = backupName.empty() && m_aLoadMessages.empty() && !sequenceErrors && !duplicates &&
                         version == 0 && failed == 0 && m_nFontsRead == kFontCount &&
                         m_nPageLayoutsRead == kPageLayoutCount;
    if (!backupName.empty())
        GetResponse(Format("A backup of the original file was made to file %s.\nNow you should run integrity "
                           "tests. Then you should examine your database closely to see\nwhether all of the "
                           "data (e.g. lists of studios and persons, dance entries, etc.) look\ncorrect to you. "
                           "If not, you should restore from the backup file just made",
                           backupName.c_str()),
                    MB_OK);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Repair: the whole file rewritten from memory

std::string CDatabase::RepairDatabase(int askBackup, int)
{
    m_bRepairRewrote = false;
    if (!IsOpen() || IsDatabaseLocked(2)) return std::string();
    // The file is rewritten from memory: only from a whole list, held alone throughout.
    AloneScope alone(*this, true);
    std::string why;
    if (!alone.Held() || !IsListWholeAndOurs(&why)) {
        Trace(Format("CDatabase::RepairDatabase not rewritten: %s\n",
                     alone.Held() ? why.c_str() : "the database is in use by another user"));
        return std::string();
    }
    // The file replaced is kept as a backup generation; the clerk may decline the rewrite with it.
    if (askBackup == 1 &&
        GetResponse("You have the option of making a backup file before attempting to make the repair.\n"
                    "This is not necessary if you just restored  from a backup file, since that backup "
                    "file still exists.\nDo you want to make a backup file?",
                    MB_YESNO) != IDYES)
        return std::string();
    const std::string fileName = GetFileName();
    std::string root = GetDatabaseName();
    if (root.empty()) root = StripExtension(fileName);
    CDialogWaitBox* box = nullptr;
    box = ShowWaitBox("Rewriting database in current program format.", false, 9);
    // The new file is written whole beside the old one through the engine, then put in its
    // place in one step by the door; until then the old file stays open and as it was.
    // Records the tables do not hold (mail lists, data kept deleted for merging) are copied from
    // the old file; of two saves of one mail list, the later.
    const std::set<uint32_t> earlierSaves = FindEarlierSaves(m_aHeaders);
    // The keys of the records left out (and of every freed block) stay used in the new file.
    uint8_t keyMarks[DB_KEY_MARKS_LEN];
    PackKeyMarks(KeyMarksToCarry(), keyMarks);
    host::File old = std::move(m_File);
    std::vector<stDataHeader> oldHeaders = m_aHeaders;
    // Codes of records that the new file will not hold (a damaged one dropped) are not given again.
    for (const stDataHeader& h : oldHeaders)
        if (IsValidStatus(h.cStatus)) NoteKeySeen(h.nTable, h.nKey);
    uint32_t notCopied = 0;
    std::vector<uint32_t> oldLocs;
    for (uint8_t t2 : kSortedTables)
        for (const stIndex& e : *GetItemList(t2)) oldLocs.push_back(e.nFileLoc);
    // The first record that cannot be written ends the rewrite, with one message.
    CWriteFailureStop writeStop(*this);
    host::SetLastFileError(host::FileError::None);
    m_aHeaders.clear();
    InvalidateHeaderIndex();
    m_aWrittenLocs.clear();
    std::string backupName;
    bool written = false;
    stReplaceSteps steps;
    steps.write = [&](const std::string& tempName) {
        bool ok = m_File.Open(tempName, host::File::Access::ReadWrite, host::File::Disposition::CreateAlways, 0660);
        if (ok) {
            uint8_t head[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            char title[DB_NAME_LEN] = {};
            std::string t = host::FileNamePart(root);
            std::memcpy(title, t.data(), std::min<size_t>(t.size(), DB_NAME_LEN));
            uint8_t lockByte = GetCurrentUserCode();
            ok = WriteFileBlockUnflushed(m_File, 0, head, 8) == 8 &&
                 WriteFileBlockUnflushed(m_File, DB_NAME_LOC, title, DB_NAME_LEN) == DB_NAME_LEN &&
                 WriteFileBlockUnflushed(m_File, DB_KEY_MARKS_LOC, keyMarks, DB_KEY_MARKS_LEN) == DB_KEY_MARKS_LEN &&
                 // This copy keeps the database lock in the new file as it held it in the old, its
                 // companion held there first: a stamp without it is taken for a gone copy's.
                 (m_nDbLockDepth == 0 || (HoldStampCompanion(DB_LOCK_AREA_LOC) &&
                                          WriteFileBlockUnflushed(m_File, DB_LOCK_AREA_LOC, &lockByte, 1) == 1));
            std::vector<uint8_t> zeros(LOC_START_TABLES - DB_LOCK_AREA_LOC - 1, 0);
            ok = ok && WriteFileBlockUnflushed(m_File, DB_LOCK_AREA_LOC + 1, zeros.data(),
                                               static_cast<uint32_t>(zeros.size())) == zeros.size();
        }
        if (ok) {
            if (box) box->SetStepText("Rewrite header and format data");
            ok = SaveConfigurationTable() != 0 && SaveVarRecord() != 0;
            for (uint32_t i = 0; ok && i < GetFormatCount(); ++i)
                if (const stFormatRecord* f = GetFormat(i)) ok = WriteFormatRecord(*f) != 0;
            for (const stPageLayout& layout : m_aPageLayouts)
                if (ok) ok = SavePageLayoutTable(layout) != 0;
            for (uint8_t t2 : kSortedTables) {
                if (!ok) break;
                if (box) box->SetStepText(Format("Rewrite %s", GetTableName(t2).c_str()));
                for (stIndex& e : *GetItemList(t2)) {
                    uint32_t loc = SaveItem(t2, e.pItem, nullptr);
                    if (loc == LOC_NONE) {
                        ok = false;
                        break;
                    }
                    e.nFileLoc = loc;
                }
            }
            for (const stDataHeader& h : oldHeaders) {
                if (!ok) break;
                const bool live = h.cStatus == DB_STATUS_USED || h.cStatus == DB_STATUS_LOCKED;
                if (!(h.cStatus == DB_STATUS_MARKDEL || (live && h.nTable == TABLE_MAILLIST)) ||
                    earlierSaves.count(h.nCurrLoc) != 0 || h.nSubTable != 0)
                    continue;
                // Only whole data is copied: a damaged record stays in the backup alone.
                if (h.nDataLen == 0 ||
                    ReadFileBlockNoLock(old, h.nCurrLoc + DB_HEADER_LEN, m_cBuffer, h.nDataLen) != h.nDataLen ||
                    DataCheckDisagrees(h, m_cBuffer, h.nDataLen)) {
                    ++notCopied;
                    continue;
                }
                const uint32_t loc = WriteRecord(h.nDataLen, h.nTable, h.nKey, 0, h.nSubKey);
                ok = loc != LOC_NONE && (h.cStatus != DB_STATUS_MARKDEL || SetRecordStatus(loc, DB_STATUS_MARKDEL) == 1);
            }
            ok = ok && FlushDbFile();
        }
        written = ok;
        return ok;
    };
    steps.generations = Ui().GetBackupGenerations();
    // Kept as the old file reads through this copy's handle, which the rewrite has moved aside.
    steps.copyReplaced = [&](const std::string& copy, host::FileError* failure) {
        std::swap(m_File, old);
        const bool copied = SnapshotDatabaseFile(copy, failure);
        std::swap(m_File, old);
        return copied;
    };
    steps.kept = &backupName;
    steps.heldBy = this;
    bool ok = CStudioFileDoor::ReplaceDatabase(ReplaceRoad::LoadRewrite, fileName, steps);
    m_aWrittenLocs.clear();
    // The writes above may have left this handle holding the presence range (the test of
    // being alone); it is taken again as the shared presence of an open copy.
    if (ok) {
        m_File.Unlock(kPresenceLockOffset, kPresenceLockLength);
        ok = m_File.LockShared(kPresenceLockOffset, kPresenceLockLength);
    }
    if (!ok) {
        const host::FileError failure = host::LastFileError();
        m_File.Close();
        m_File = std::move(old);
        m_aHeaders = oldHeaders;
        InvalidateHeaderIndex();
        size_t i = 0;
        for (uint8_t t2 : kSortedTables)
            for (stIndex& e : *GetItemList(t2)) e.nFileLoc = oldLocs[i++];
        CloseWaitBox(box);
        const std::string shown = ShownPath(fileName);
        // A refusal or a failure after the write the door told itself.
        if (written) return backupName;
        if (writeStop.Stopped())
            writeStop.Report(Format("The database %s was not rewritten; it was left as it was.", shown.c_str()));
        else if (failure == host::FileError::DiskFull)
            ShowDiskFull(Format("the database %s could not be rewritten.", shown.c_str()), "It was left as it was.");
        else
            GetResponse(Format("Error in rewriting database %s. It was left as it was.", fileName.c_str()), MB_OK);
        return backupName;
    }
    // Copies waiting on the old file's lock byte find it free, then the new file.
    if (m_nDbLockDepth > 0) {
        uint8_t zero = 0;
        WriteFileBlockUnflushed(old, DB_LOCK_AREA_LOC, &zero, 1);
        old.Flush();
    }
    old.Close();
    KeepPlaceOnNewHandle();
    MakeFileHeaderArray(nullptr, nullptr);
    CloseWaitBox(box);
    m_bRepairRewrote = true;
    if (notCopied > 0)
        GetResponse(Format("%u damaged records that were not loaded (mail lists or deleted data) were left out "
                           "of the rewritten database.\nThe backup file %s still holds them.",
                           notCopied, backupName.c_str()),
                    MB_OK);
    SendDataModifiedNotices(LOCK_KIND_DATABASE, LOC_NONE, LOC_NONE);
    return backupName;
}

// ---------------------------------------------------------------------------------------------
// The database lock as the tables take it

bool CDatabase::ReopenIfReplaced()
{
    if (!IsOpen()) return false;
    host::FileId open = GetFile().Identity();
    host::FileId atPath = host::IdentityOf(GetFileName());
    if (!atPath.valid || open == atPath) return false;
    Trace(Format("CDatabase::ReopenIfReplaced %s was replaced, reopen\n", GetFileName().c_str()));
    return ReopenFile();
}

bool CDatabase::TakeDatabaseLock(const std::string& purpose, uint32_t table, bool testRecords,
                                 const std::vector<uint32_t>* tableList)
{
    if (!IsOpen()) return false;
    if (m_nDbLockDepth > 0) {
        ++m_nDbLockDepth;
        return true;
    }
    bool reopened = false;
    for (;;) {
        reopened = ReopenIfReplaced() || reopened;
        if (!LockDatabase(purpose, table, testRecords, tableList)) return false;
        if (!IsFileReplaced()) break;
        // Taken on a file that was replaced during the wait: given back there, taken anew.
        UnlockDatabase();
    }
    m_nDbLockDepth = 1;
    m_bLockRefreshed = false;
    if (reopened) {
        // Every location in memory belongs to the old file.
        const bool reloaded = ReloadAll(nullptr);
        m_aRefreshFlags.clear();
        // The new file could not be loaded and is closed: nothing is held, nothing may be written.
        if (!reloaded && !IsOpen()) {
            m_nDbLockDepth = 0;
            return false;
        }
    }
    return true;
}

void CDatabase::ReleaseDatabaseLock()
{
    if (m_nDbLockDepth == 0) return;
    // What a new person never saved left behind goes at this desk's next lock on fresh tables,
    // whatever it was taken for.
    if (m_nDbLockDepth == 1 && m_bLockRefreshed) RemoveKeptUnsavedRecords();
    if (--m_nDbLockDepth > 0) return;
    m_bLockRefreshed = false;
    if (IsOpen()) {
        // The cleared byte's flush takes every write made under the lock to the disk with it;
        // a byte that could not be cleared leaves them to the flush here.
        const bool released = UnlockDatabase();
        LockAndFlush(GetFile());
        // The manager hears of the release even when the byte could not be cleared.
        if (!released) SendUnlockNotice(LOCK_KIND_DATABASE, LOCK_VALUE_WHOLE);
    }
}

bool CDatabase::LockDatabaseFor(const std::string& purpose, uint8_t table)
{
    return TakeDatabaseLock(purpose, table, true, nullptr);
}

void CDatabase::UnlockDatabaseAfter()
{
    ReleaseDatabaseLock();
}
