#pragma once
// CDbEngine: the open `.dbs` file of one running copy. Its file half: the file primitives, block
// transfers under byte-range locks when other copies share the file, opening and closing, the
// in-memory header array and the record store over it, and the header searches, list test and
// repair. Its lock and LAN half (lock manager, messages) lives in further DbEngine*.cpp files.
//
// Invariants: the header array is in ascending file location, which is also link order; every
// header written through WriteDbHeader is mirrored in it. While the file is open the engine
// holds a shared lock on the presence range at 2^32, so every copy can tell from the file
// whether it is alone.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "records/RecordBuffer.h"
#include "database/ChangeJournal.h"
#include "database/ChangeUndo.h"
#include "database/DataHeader.h"
#include "database/LanServer.h"
#include "database/LogicalLock.h"
#include "database/RefreshFlag.h"
#include "database/StudioIdentity.h"
#include "platform/host/File.h"

class CDialogWaitBox;
class CLanServer;
namespace host {
class DeskWait;
}
namespace ui {
class Window;
}

// A LAN message as parsed: sender, type letter, user code, kind and value (the sequence field
// is not kept).
struct stLanMessage {
    std::string sSender;
    char cType = 0;
    uint8_t nUserCode = 0;
    uint8_t nKind = 0;
    uint32_t nValue = 0xFFFFFFFF;
};

// Lock kinds besides the table codes.
constexpr uint8_t LOCK_KIND_DATABASE = 255;
constexpr uint8_t LOCK_KIND_HEADER = 254;
constexpr uint32_t LOCK_VALUE_WHOLE = 0xFFFFFFFF;
constexpr uint32_t LOCK_VALUE_SEQUENCE = 0xFFFFFFFE;

class CWriteFailureStop;

class CDbEngine : public IRecordStore {
public:
    CDbEngine();
    virtual ~CDbEngine();
    CDbEngine(const CDbEngine&) = delete;
    CDbEngine& operator=(const CDbEngine&) = delete;

    // --- File primitives; each takes any file (the users file too). ---
    // Opens for reading and writing, creating when missing (owner and group only).
    static bool OpenSharedFile(const std::string& fileName, host::File& file);
    // Bytes read when all `length` bytes were read (up to 500 attempts), else 0.
    uint32_t ReadFileBlockNoLock(host::File& file, uint32_t loc, void* buffer, uint32_t length);
    uint32_t ReadFileBlockNoTest(host::File& file, uint32_t loc, void* buffer, uint32_t length);
    uint32_t WriteFileBlockUnflushed(host::File& file, uint32_t loc, const void* buffer,
                                     uint32_t length);
    // Locks the whole file, flushes it, unlocks. The database's own file only when a write of
    // this copy is still unflushed.
    void LockAndFlush(host::File& file);
    // Flushes the database's file.
    bool FlushDbFile();
    // The file's size, or 0xFFFFFFFF.
    uint32_t GetFileSize(host::File& file);
    // 1 when the bytes at the location equal the expected ones.
    int TestFileBlockWrite(host::File& file, uint32_t loc, const void* expected, uint32_t length,
                           CDialogWaitBox* waitBox);

    // --- Byte-range locked transfers. ---
    void DoAccessFileBlock(char mode, host::File& file, uint32_t loc, void* buffer, uint32_t size,
                           bool& locked, bool& accessed, bool& unlocked, uint32_t& transferred);
    uint32_t LockedAccessFileBlock(char mode, host::File& file, uint32_t loc, void* buffer,
                                   uint32_t size, const char* caller);
    // A write or flush that failed for lack of space or by the device: the range is let go,
    // the user told why, and the transfer gives 0 (no wait for another desk).
    uint32_t ReportWriteFailure(host::File& file, uint32_t loc, uint32_t size);
    // The first n bytes of m_cBuffer, printable ones as they are, others as "[%i]".
    std::string FormatBytesForTrace(uint32_t n) const;

    // --- Blocks of the open database. ---
    uint32_t ReadDbBlock(uint32_t loc, void* buffer, uint32_t length, bool locked);
    // Reading the whole file in order (the load): between Begin and End, while this copy is the
    // only one on the file, ReadDbBlock serves the records from large reads of the file instead
    // of one transfer each. Only for a caller that holds the database lock, so that no other copy
    // writes records meanwhile, or that reads again from the file what it is about to write back;
    // any write of this copy drops what was read. Scopes nest.
    void BeginReadAhead();
    void EndReadAhead();
    // The bytes [loc, loc + length) as the read-ahead holds them, or null when it does not hold
    // them all. They stay valid while ReadAheadGeneration is unchanged and the scope lasts.
    const uint8_t* HeldReadAhead(uint32_t loc, uint32_t length) const;
    // Keeps the bytes held now (those HeldReadAhead gives until the generation changes) at their
    // address and as they are while the handle lives, past the scope too: others may read them
    // meanwhile on other threads while this copy goes on reading and writing the file.
    std::shared_ptr<const uint8_t[]> KeepHeldReadAhead() const { return m_aReadAhead.Keep(); }
    uint64_t ReadAheadGeneration() const { return m_aReadAhead.generation(); }
    class ReadAheadScope {
    public:
        explicit ReadAheadScope(CDbEngine& engine) : m_engine(engine) { m_engine.BeginReadAhead(); }
        ~ReadAheadScope() { m_engine.EndReadAhead(); }
        ReadAheadScope(const ReadAheadScope&) = delete;
        ReadAheadScope& operator=(const ReadAheadScope&) = delete;

    private:
        CDbEngine& m_engine;
    };
    uint32_t WriteDbBlock(uint32_t loc, const void* buffer, uint32_t length, bool locked,
                          const char* caller = "WriteDbBlock");
    // A batch of records written under the database lock (a bulk import): between Begin and End
    // the blocks are written without a range lock and a flush each; the caller flushes once and
    // tells the other copies of every block written (m_aWrittenLocs) before it lets the lock go.
    // Scopes nest.
    void BeginWriteBatch() { ++m_nWriteBatchDepth; }
    void EndWriteBatch()
    {
        if (m_nWriteBatchDepth > 0) --m_nWriteBatchDepth;
    }
    uint32_t SetFileCloseStatus(uint32_t status);
    // 0 failure, 1 opened and it had been closed properly, 2 opened but it had not.
    int OpenDB(const std::string& fileName, int initializeNew);
    void CloseDB();
    // Whether the file at the database's path is no longer the one open (same device and
    // inode): compaction, a rebuild or a restore put another in its place.
    bool IsFileReplaced() const;
    // The name the last OpenDB that initialized a new file over an old one gave the old file
    // ("" when there was none).
    const std::string& GetSetAsideFile() const { return m_sSetAsideFile; }
    // A name beside `fileName` that no file has: "<root>.old.dbs", "<root>.old2.dbs", ...
    static std::string UnusedNameBeside(const std::string& fileName);
    // Holds the open file alone (its presence range exclusively), so that no other copy has it
    // open or opens it until ReleaseFileAlone; false when another copy has it open.
    bool TakeFileAlone();
    void ReleaseFileAlone();
    bool IsHeldAlone() const { return m_bHeldAlone; }
    // Holds the file alone for its lifetime when `wanted`, unless it is held already (the
    // holder that took it lets it go); Held() tells whether the file is held alone.
    class AloneScope {
    public:
        AloneScope(CDbEngine& engine, bool wanted)
            : m_engine(engine), m_bTook(wanted && !engine.m_bHeldAlone && engine.TakeFileAlone()) {}
        ~AloneScope()
        {
            if (m_bTook) m_engine.ReleaseFileAlone();
        }
        AloneScope(const AloneScope&) = delete;
        AloneScope& operator=(const AloneScope&) = delete;
        bool Held() const { return m_engine.m_bHeldAlone; }

    private:
        CDbEngine& m_engine;
        bool m_bTook;
    };
    // Switches to the file now at the database's path, keeping the lock and LAN state; the
    // header array is rebuilt and the file marked open (close status 0). `replacement`, when
    // given, is a handle of that file already, holding its presence range exclusively when this
    // copy holds the file alone: the hold then goes on over the new file. False (the old file
    // stays open) when it cannot be opened.
    bool ReopenFile(host::File* replacement = nullptr);

    // --- Headers. ---
    uint32_t WriteDbHeader(uint32_t loc, stDataHeader& header, bool locked);
    // Rewrites the header standing at `loc` from a fresh read under its range: `change` sets
    // only the fields the write owns, or gives false to leave the header as it is. The array
    // takes the header as written. False when no header of its own stands there, `change`
    // refused, or the write failed.
    bool RewriteHeader(uint32_t loc, const std::function<bool(stDataHeader&)>& change);
    // Reads one header; false when it could not be read whole.
    bool ReadDbHeader(uint32_t loc, stDataHeader& header, bool locked);
    char ReadHeaderStatus(uint32_t loc, uint8_t& table, uint32_t& key);
    // `onHeader`, when given, sees each header as it joins the array, in order (with its
    // location), while the file is still being read.
    uint32_t MakeFileHeaderArray(CDialogWaitBox* waitBox, std::string* message,
                                 const std::function<void(const stDataHeader&)>& onHeader = nullptr);
    int UpdateHeader(uint32_t loc, std::vector<stRefreshFlag>& refreshFlags);
    int CheckNextLocation(uint32_t fileSize, uint32_t loc, stDataHeader& header,
                          const char* caller);
    static std::string FormatHeader(const stDataHeader& header);
    // Whether `h`, read at `loc`, is a header of its own: the delimiter, its own location, and
    // (unless prevLoc is LOC_NONE) its back link. Nothing is followed to or written at a location
    // that fails it.
    static bool IsHeaderAt(const stDataHeader& h, uint32_t loc, uint32_t prevLoc);
    // Whether the list was found cut when the header array was built (a link to no header, a
    // next location out of the file, a block left behind a link or the end of the list, or a
    // first header at 1024 that is not one). Until the list is repaired new blocks go at the
    // end of the file; with the first header damaged no record is written at all.
    bool IsChainCut() const { return m_nChainCutAt != LOC_NONE; }
    bool IsFirstHeaderDamaged() const { return m_nChainCutAt == kCutBeforeFirst; }
    // Whether the file is a database of this program: the current format version, a file header
    // area as this program writes it, and a header of its own at 1024 or, when that one is
    // damaged, elsewhere in the file (a file of the header area only, or whose first 36 bytes at
    // 1024 are zero with no header anywhere, a first save cut short, holds no records yet).
    // Nothing is written into a file until it is known to be one. With `anyVersion` the version
    // word is not looked at (the command that changes it).
    bool IsDatabaseOfThisProgram(bool anyVersion = false);
    // The one test every operation that replaces the file runs first: the file is a database of
    // this program and its list is whole, from a sound first header at 1024 block after block to
    // the end of the list, each linked both ways to the block beside it, and no header of its own
    // lies behind the list's last block. `why` gets the reason when it is not.
    bool IsListWholeAndOurs(std::string* why = nullptr);
    // Every location holding a header of its own (delimiter, its own location, a valid status and
    // table) that the delimiter scan finds, ascending.
    std::vector<uint32_t> FindOwnHeaders();
    // While a scope lasts, walks only report: a next location found invalid ends the walk and is
    // traced, but nothing is written (the deleted-data report).
    class ReportOnlyScope {
    public:
        explicit ReportOnlyScope(CDbEngine& engine) : m_engine(engine) { ++m_engine.m_nReportOnlyDepth; }
        ~ReportOnlyScope() { --m_engine.m_nReportOnlyDepth; }
        ReportOnlyScope(const ReportOnlyScope&) = delete;
        ReportOnlyScope& operator=(const ReportOnlyScope&) = delete;

    private:
        CDbEngine& m_engine;
    };
    // The headers the file holds that the array does not (found once per array, while the list
    // is cut; empty otherwise).
    const std::vector<stDataHeader>& HeadersBehindCut();

    // --- Records. ---
    // Data bytes read into m_cBuffer, or 0 (also for a record whose data does not match its
    // header: a damaged record).
    uint32_t ReadRecord(uint32_t loc, bool locked, uint32_t* key = nullptr,
                        uint32_t* subkey = nullptr, uint8_t* subtable = nullptr);
    // The item's own live record (subtable 0).
    uint32_t ReadRecord(uint32_t table, uint32_t key);
    uint32_t WriteRecord(uint32_t length, uint32_t table, uint32_t key, uint32_t subtable,
                         uint32_t subkey) override;
    int DeleteRecord(uint32_t loc, int mode, bool locked);
    uint32_t GetItemLoc(uint32_t table, uint32_t key, uint32_t subtable, int includeMarkDeleted);
    // The position in the header array of the item's first block in file order that is neither
    // freed nor marked deleted (whatever else its status), or -1.
    int FindItemHeaderIndex(uint32_t table, uint32_t key, uint32_t subtable);
    uint32_t GetNextFree(uint32_t needed, stDataHeader& header);
    uint32_t GetNextKey(uint32_t table);
    // Per table, the highest key serial written (DB_KEY_MARKS_LOC): a user's next key lies above
    // the user's range start plus the mark, so a key stays used when its record is lost.
    using KeyMarks = std::array<uint32_t, DB_NUM_TABLES>;
    // The table's mark as the open file holds it now (0 in a file that never had one).
    uint32_t ReadKeyMark(uint32_t table);
    // The marks a new file of this database carries: the open file's, raised to every key its
    // headers have held while this copy read them (freed and dropped blocks included).
    KeyMarks KeyMarksToCarry();
    static void PackKeyMarks(const KeyMarks& marks, uint8_t out[DB_KEY_MARKS_LEN]);
    void GetDeletedLocsFromFile(std::vector<uint32_t>& locs, uint32_t table);
    // Of two or more live blocks of one item (a save cut before it freed the version it replaced),
    // the locations of all but the one kept: of the blocks whose data is whole, the later save by
    // its generation where an earlier release wrote one, else the last in file order.
    std::set<uint32_t> FindEarlierSaves(const std::vector<stDataHeader>& headers);
    // True when the copy was written whole; else `failure` (when given) gets the file error of the
    // write that failed.
    bool MakeDBCopy(const std::string& targetName, uint32_t excludedTable, host::FileError* failure = nullptr);

    // IRecordStore.
    uint8_t* GetRecordBuffer() override { return m_cBuffer; }
    uint32_t GetRecordLength() const override { return m_nRecordLength; }

    // --- A change over several records (DbEngineChange.cpp; its undo entries in ChangeUndo.h). ---
    // While a scope lasts (under the database lock) every record written or deleted gets an undo
    // entry in the file, written and flushed before the record; the outermost Finish frees the
    // first entry, which commits the change, then the others. A desk killed between the records
    // leaves the first entry: the next desk that takes the database lock or opens the file puts
    // the records back as they were (UndoCutChange). Scopes nest. Save steps (s_SaveStepHook):
    // "change noted" once a record's entry is on the disk, "change written" once the record is.
    class ChangeScope {
    public:
        explicit ChangeScope(CDbEngine& engine) : m_engine(engine) { m_engine.BeginChange(); }
        ~ChangeScope()
        {
            if (!m_bFinished) m_engine.FinishChange();
        }
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;
        // False when the outermost scope could not commit: the change was not finished in the file.
        bool Finish()
        {
            m_bFinished = true;
            return m_engine.FinishChange();
        }
        // The whole change, this scope's and the ones around it, is not to be committed: the
        // outermost Finish gives false and leaves its entries, for the records to be put back.
        void Abandon() { m_engine.AbandonChange(); }

    private:
        CDbEngine& m_engine;
        bool m_bFinished = false;
    };
    void BeginChange();
    bool FinishChange();
    void AbandonChange();
    // Whether the header array holds an undo entry not freed (a change cut short, or one in
    // progress at this copy).
    bool HasCutChange();
    // Under the database lock, with the header array read: puts back every record of a change
    // cut short whose first undo entry stands, when each still holds what the change wrote or
    // what it held before (else the log is stale and only freed), then frees the entries.
    // 1 records were put back, 0 nothing to put back, -1 a write failed (the log stays).
    int UndoCutChange();

    // --- Record stamps and single values. ---
    int SetRecordLock(uint32_t loc);
    int ClearRecordLock(uint32_t loc);
    int SetRecordStatus(uint32_t loc, char status, bool locked = true);
    uint8_t ReadByteAt(uint32_t loc);
    uint32_t WriteByteAt(uint32_t loc, uint8_t value);
    uint32_t ReadDwordAt(uint32_t loc);
    uint32_t WriteDwordAt(uint32_t loc, uint32_t value);
    // Clears every '*' stamp and the lock bytes; false when the chain was broken (and repaired).
    // With headersAsRead the header array is the list as a load read it with nothing written
    // since: the stamps are found there instead of by a walk over the file.
    // Runs only while no other copy has the file open (it clears their locks too): otherwise
    // nothing is written, the result is false and `inUse`, when given, is set.
    bool UnlockAllRecords(bool headersAsRead = false, bool* inUse = nullptr);
    int IsRecordLocked(int mode, uint32_t loc);
    // The record's lock state by table and key (mode as IsRecordLocked); a record that is not
    // in the file is reported and counts as locked.
    int TestRecordLockByKey(uint32_t table, uint32_t key, int mode);
    // For a lock message: "\nIt is held by NAME at DESK." with the other user whose stamp holds
    // the database, the table or the record (table, key) now, then what the record is; "" when
    // no other user holds it.
    std::string LockHolderNote(uint32_t table, uint32_t key);
    // The same for a refusal because another user holds the table or a record in it: the
    // table's holder, else the holder of the first such record and what it is.
    std::string TableHolderNote(uint32_t table);
    // The other desks on line, joined by ", " (only those of `userCode` unless it is 0); "" when
    // none is known.
    std::string OnLineDesks(uint32_t userCode = 0) const;
    // The same names one by one.
    std::vector<std::string> OnLineDeskNames(uint32_t userCode = 0) const;
    // For an "in use" message: "\nIt is open at DESKS." when other desks are known to be on.
    std::string InUseNote() const;
    int IsDatabaseLocked(int mode);
    int IsTableLocked(uint32_t table, int mode);
    bool IsAnyTableLocked(int mode);

    // --- Header search, test and repair. ---
    // From `start` (1024 unless the first header is damaged) along the forward links.
    void FindAllHeaders(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox,
                        uint32_t start = LOC_START_TABLES);
    void FindHeadersByBackwardLink(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox,
                                   uint32_t start);
    void FindHeadersFromDelimiters(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox,
                                   int mode);
    void FindUsableHeaders(std::vector<uint32_t>& locs, CDialogWaitBox* waitBox);
    // The eight flags of a validation, in the order status, user, table, data fits, current
    // location, previous, next, block size.
    struct stHeaderChecks {
        bool bStatus = false;
        bool bUser = false;
        bool bTable = false;
        bool bDataFits = false;
        bool bCurrLoc = false;
        bool bPrev = false;
        bool bNext = false;
        bool bBlockSize = false;
    };
    int ValidateHeader(uint32_t loc, uint32_t expectedPrev, uint32_t expectedNext,
                       const stDataHeader& header, stHeaderChecks& checks);
    void AnalyzeHeaderSearches(std::vector<std::string>& report);
    int TestAndRepairHeaders(char method, int repair, std::vector<std::string>& report,
                             int* rewritten = nullptr);
    std::string GetBlockDescription(uint32_t loc);
    // Adds to the located headers (in file order) those that lie, block after block, behind a
    // listed block where its link or the end of the list passes them by; gives them in `added`.
    void AddHeadersLeftOut(std::vector<uint32_t>& locs, std::vector<uint32_t>& added);
    // Locates headers by 'F', 'B', 'D' (validated) or 'a'.
    void LocateHeaders(char method, std::vector<uint32_t>& locs, CDialogWaitBox* waitBox);
    // Whether the 36 bytes at 1024 are there and are not a header of its own, while a header of
    // its own stands elsewhere in the file (36 zero bytes with none anywhere are a first save cut
    // short: no record was committed).
    bool IsFirstHeaderBroken();
    // What stands at 1024: nothing whole (a file of the header area only), a header of its own,
    // 36 zero bytes, or other bytes.
    enum class FirstBytes { None, Header, Zero, Other };
    FirstBytes ReadFirstBytes();

    // --- Names. ---
    static std::string GetTableName(uint32_t table);
    virtual std::string GetUserName(uint32_t userCode) const;
    // What a lock message names the record (table, key) by, e.g. "\nIt is the Person record
    // Smith, Anna."; "" when the record is not known here.
    virtual std::string LockedRecordNote(uint32_t table, uint32_t key);

    // --- Logical locks and the lock manager (DbEngineLocks.cpp). ---
    // The record's header location, or 0xFFFFFFFF when it is not locked.
    uint32_t LockRecord(uint32_t table, uint32_t key);
    bool LockTable(uint32_t table);
    // True when the database lock byte was written. A table of 0 tests nothing beyond the
    // database byte; above 254 every table.
    bool LockDatabase(const std::string& purpose, uint32_t table = 0, bool testRecords = false,
                      const std::vector<uint32_t>* tableList = nullptr);
    // Why the last LockDatabase refused when the byte could not be written (its range held past
    // the limit, an error of the file); empty when it was taken or the wait was aborted.
    const std::string& GetLockFailure() const { return m_sLockFailure; }
    // Unlocks the record `table`/`key` locked at `loc` (its block may since hold another record).
    bool UnlockRecord(uint32_t loc, uint8_t table, uint32_t key);
    // What a save of record `key` of `table` tells the clerk when the lock this copy took on it
    // (LockRecord, not yet unlocked) is no longer its stamp in the file: another desk took it
    // while this desk was away (and may hold it still). Empty while the hold stands, once this
    // copy's own save has rewritten the record, and for a record this copy did not lock.
    std::string RecordHoldLost(uint32_t table, uint32_t key);
    static constexpr const char* kHoldLostText =
        "This computer's hold on the record ended while it was away, and the record may have changed since. "
        "Nothing was saved: open it again to see what the file holds now.";
    // Unlocks the record whose header stands at `loc` now.
    bool UnlockRecord(uint32_t loc);
    bool UnlockTable(uint32_t table);
    bool UnlockDatabase();
    // The first record header locked in the mode (1 anybody, 2 another user); 1 found.
    int IsAnyRecordLocked(int mode, uint32_t& loc);
    int IsAnyRecordLockedInTable(int mode, uint32_t table, uint32_t& loc);
    // lockType 'D', 'T' or 'R'; true when the caller may write its stamp.
    bool WaitForLockPermission(char lockType, const std::string& purpose, uint32_t table,
                               uint32_t value, bool quiet, bool testRecords,
                               const std::vector<uint32_t>* tableList);
    // Waits, the messages flowing, while another user holds the lock of record `table`/`key`,
    // at most `waitMs`; true once it is free (or not found: the lock taken next tells). The
    // manager queues this copy's request meanwhile, so the holder's release wakes the wait.
    bool WaitForRecordRelease(uint32_t table, uint32_t key, uint32_t waitMs);
    // Waits, taking in the other desks' messages, until `held` gives false (true) or the time
    // is out (false).
    bool WaitWhileHeld(const std::function<bool()>& held, uint32_t waitMs);
    bool DetermineLockMngr(const std::string& serverComputer);
    void ProcessUserLockRequest(const stLockSpec& request);
    void ProcessUserUnlockNotice(const stLockSpec& notice);
    // Drops every grant and queued request of a computer (logged off, unreachable) and grants
    // what its grants held to the next in the queue.
    void DropLocksOfComputer(const std::string& computer);
    bool IsDatabaseLockRequestOK();
    void RequestLockPermission(uint8_t kind, uint32_t value);
    void SendUnlockNotice(uint8_t kind, uint32_t value);
    // A lock message to the manager: through this copy's own queue when it is the manager.
    void SendToLockManager(char type, uint8_t kind, uint32_t value);
    // The record's header location from the item's key (the file's header array here).
    virtual uint32_t FindRecordLoc(uint32_t table, uint32_t key);
    // Writes own user code to a lock byte in one step with testing it: 1 written, 0 held by
    // another user, -1 the file could not be read or written.
    int TestAndSetLockByte(uint32_t loc);
    // The same for a record header's '*' stamp, written only when the header at `loc` is record
    // `key` of `table` (sub table 0); -2 when it is not.
    int TestAndSetRecordLock(uint32_t loc, uint32_t table, uint32_t key);
    // The location of record `key` of `table`, checked against the header the file holds there;
    // a header array gone stale (a save of another desk not yet read moved the record) is read
    // again. 0xFFFFFFFF when the file holds no such record.
    uint32_t FindCheckedRecordLoc(uint32_t table, uint32_t key);
    // The user code of another desk's live stamp on record `key` of `table` in one of the blocks
    // a save replaces; 0 when none.
    uint8_t StampToCarry(uint32_t table, uint32_t key, const std::vector<uint32_t>& superseded);
    // Takes (again) / gives up this copy's companion hold of the lock byte at `loc`. A stamp is
    // written only while its companion is held: one without would be taken for a gone copy's.
    bool HoldStampCompanion(uint32_t loc);
    void ReleaseStampCompanion(uint32_t loc);
    // The same for this user's '*' stamp on record `key` of `table`: its companion names the
    // record, never the block that holds it, so a save that moves the record keeps the lock.
    bool HoldRecordCompanion(uint32_t table, uint32_t key);
    void ReleaseRecordCompanion(uint32_t table, uint32_t key);
    // Whether the stamp of user `holder` on record `key` of `table` still holds: its companion
    // is held by another copy, and the holder's desk is not away (IsUserAway).
    bool IsRecordStampLive(uint32_t table, uint32_t key, uint8_t holder);
    // Clears the stamp of the header read at loc, and its companion when it is this copy's.
    void UnlockStampedHeader(uint32_t loc, stDataHeader& h);
    // UnlockAllRecords on a file held alone.
    bool ClearEveryLock(bool headersAsRead);
    // Zeros the lock bytes and gives up their companions.
    void ClearLockArea();
    // Clears this user's lock byte at `loc` and gives up its companion under the byte's range,
    // so that no copy testing the byte meanwhile finds it free with the companion still held.
    // False when the byte is another user's or could not be read or written.
    bool ClearOwnLockByte(uint32_t loc);
    // Clears the stamp at `loc` (a lock byte, or a record header when `header`) when it names
    // another user whose copy no longer holds its companion byte. True when it was cleared.
    bool ClearStampOfGoneHolder(uint32_t loc, bool header);
    // Takes a byte range of the file that other copies hold only briefly (for one transfer or
    // flush), trying again for about `waitMs` milliseconds. False when it stayed held; the
    // lock's error is then the thread's last file error.
    bool TakeBriefRange(uint64_t at, uint32_t length, uint32_t waitMs);

    // --- Messages between running copies (DbEngineMessages.cpp). ---
    std::string FormatLanMessage(char type, uint8_t kind, uint32_t value);
    static stLanMessage ParseLanMessage(const std::string& text);
    static std::string DescribeLanMessage(const std::string& text);
    int SendAnotherUserMessage(const std::string& computer, char type, uint8_t kind, uint32_t value);
    void SendThisUserMessage(char type, uint8_t kind, uint32_t value);
    void SendOnLineUsersMessage(char type, uint8_t kind, uint32_t value);
    // Messages of one type to every desk on line, all of them in one send to each.
    void SendOnLineUsersMessages(const std::vector<stLockSpec>& messages, char type);
    void SendDataModifiedNotices(uint32_t table, uint32_t key, uint32_t loc);
    // The notices of the block headers written since the last notices, noted in the change
    // journal; empties m_aWrittenLocs.
    std::vector<stLockSpec> TakeWrittenBlockNotices();
    // The notices of every block header written since the last notices (m_aWrittenLocs), which
    // it empties; with `setChangedFlags` also the application's change flags.
    void SendWrittenBlockNotices(bool setChangedFlags);
    // Processes the incoming-message list; the main window runs it for its message 0x404 with
    // first parameter 1.
    void OnMessage();
    // Starts the LAN link for the database at `path`; false to abort opening it. Before the file
    // is opened its studio identity is read from it (CStudioIdentity::ReadFromFile): the link
    // listens on the identity's port, else on the port made from the file's name.
    bool InitializeLan(const std::string& path);
    // The studio the open file is (its Parameters record's identity); not valid until it is known.
    const CStudioIdentity& GetStudioIdentity() const { return m_StudioIdentity; }
    // Takes the file's identity (read at a load or refresh of its Parameters record) and names its
    // number in the LAN link's file lines. One that is not valid changes nothing.
    void SetStudioIdentity(const CStudioIdentity& identity);
    // The port the desks of the database at `path` meet on: the link's while it runs, else the
    // studio identity's, else the one made from the file's name (server and final name), as
    // earlier versions make it.
    uint16_t LanPortOf(const std::string& path) const;
    // Gives the LAN link the identity of the open file (else of `path`, the file about to be
    // opened), when it is known.
    void TellLanFileIdentity(const host::FileId& path);
    bool IsDuplicateUser();
    // Runs for every log line (a desk logging on or off, a presence line): the manager's state
    // changes here, and the clerk is told only when it changes.
    void UpdateOnLineState();
    // The manager found off line: asked once per change of its state (see m_bLockMngrOnLine).
    void OnServerOffLine();
    void AskServerOffLine();
    // Runs `work` now, or once the waits for other desks in progress have ended (CLockWait).
    void AfterWaits(std::function<void()> work);
    // The manager back on line after it was off line here: it is told what this copy released
    // meanwhile and, again, every permission this copy holds (a manager that restarted lost them).
    void ReannounceToManager();
    // Users on line = other computers on line + 1.
    virtual uint32_t UpdateUserCount();
    // Logs off and ends the LAN link (the database is closing).
    void StopLanServer();
    // The computer list read again into the running LAN link (CLanServer::ReloadComputers);
    // false when no link runs.
    bool ReloadLanComputerList();
    // Sends "%s:%i:%s" with own name, user code and the keyword to every computer on line.
    void SendLogMessage(const std::string& keyword);
    // Whether a computer on line has the user logged on, and which.
    bool IsUserOnLan(uint8_t userCode, std::string& computer) const;
    // Whether the user's desk is away: the lock manager's word, never this desk's own list (two
    // desks cut apart from each other may both reach the manager and the file). On the manager:
    // the user's desk was on line here and is off line now (silent past the idle limit, or
    // gone), and no desk on line has that user. Elsewhere: the manager holds the user's away
    // mark in the file (KeepAwayMarks).
    bool IsUserAway(uint8_t userCode);
    // On the manager: holds the away mark of every user IsUserAway names, and gives up the others.
    void KeepAwayMarks();
    // Gives up every away mark this copy holds.
    void ReleaseAwayMarks();
    // This desk's place on the file it has just opened: false, after telling the user why, when
    // this computer is not on its computer list while other copies have the file open, or when
    // the user's seat is held at another desk (logged on there, also while that desk is stopped
    // or away).
    bool TakeDeskPlace(uint8_t userCode, const std::string& computerListFile = "Dorvalquintex.usr");
    // Moves this desk's seat to another user (a switch of users); false, the seat unchanged,
    // when that user's seat is held at another desk.
    bool MoveUserSeat(uint8_t userCode);
    // Whether another desk holds the user's seat on the open file.
    bool IsUserSeatedElsewhere(uint8_t userCode);
    // A new handle in place of the open file (compaction, a rewrite): the seat is taken on it and
    // the LAN link's beacon moves to the file now at the path.
    void KeepPlaceOnNewHandle();
    // Whether the computer list file names this computer (a missing file is made with it).
    bool IsOnComputerList(const std::string& computerListFile) const;
    // The computer list as lines "%s on-line" / "%s off-line".
    std::vector<std::string> GetLanComputerLines() const;
    // --- The change journal (DbEngineJournal.cpp, its layout in ChangeJournal.h). ---
    // Notes a change of this copy for the journal: every data-modified notice passes here, with
    // or without a LAN link.
    void NoteJournalChange(uint8_t kind, uint32_t value);
    // Writes the changes noted into the file's journal while this copy holds the database lock;
    // the caller flushes. False when changes were noted and could not be written (they wait for
    // the next hold).
    bool WriteChangeJournal();
    // Before the first record a hold of the database lock writes or deletes, the journal gets a
    // whole-reload entry that the release's journal replaces by the changes themselves: a release
    // whose journal cannot be written leaves that entry, and the next holder reads the whole
    // file before it writes, whether or not the notices reach it. False when the entry cannot be
    // written: then nothing is written either.
    bool MarkJournalBeforeWrite();
    // Every other desk is told to read the whole file again (a data-modified notice of the whole
    // database), and the journal carries the same once it is written.
    void AskWholeReload();
    // Run as the database lock is taken: what the others changed since this copy last read the
    // journal becomes refresh flags, or a whole refresh when the journal cannot be followed.
    void ReadChangeJournal();
    // Whether the file's journal counts other changes than the count this copy followed last
    // (a change whose notice has not come, or never will).
    bool JournalMovedOn();
    // The holder of the database lock died (its stamp is being cleared or taken over): every
    // copy reads the whole file at its next hold. `now` writes that into the journal at once
    // (the caller holds the byte's range and flushes); otherwise this copy, taking the lock
    // over, refreshes at once and journals it with its release.
    void NoteHolderGone(bool now);
    // A file opened or put in place: the journal is followed from the next lock's load on.
    void ForgetChangeJournal();
    // Test hook: the holder of the database lock reads no journal, as if none were kept.
    static bool s_SkipChangeJournal;
    // Test hook: the journal's write at the release fails, as on a disk that refuses it.
    static bool s_FailChangeJournalWrite;
    // Test hook: the journal's whole-reload entry before the first write fails as well.
    static bool s_FailJournalMark;
    // Applies the refresh flags under the database lock; the tables side does the work.
    virtual bool LockAndRefreshDatabase(const std::string& purpose, uint32_t table, int testRecords,
                                        int quiet, int refreshOnly);
    // The window that receives message 0x404 (the main frame; a hidden window headless).
    void SetMessageWindow(ui::Window* window) { m_pMessageWindow = window; }
    ui::Window* GetMessageWindow() const { return m_pMessageWindow; }
    const std::string& GetComputerName() const { return m_sComputerName; }
    const std::string& GetLockMngrName() const { return m_sLockMngrName; }
    bool IsLockMngrOnLine() const { return m_bLockMngrOnLine; }
    const std::string& GetServerComputer() const { return m_sServerComputer; }
    CLanMessageList& GetIncomingMessages() { return m_IncomingMessages; }

    // --- State. ---
    bool IsOpen() const { return m_bOpen; }
    // A file whose format version is not the current one is not yet known to be a database of
    // this program: OpenDB writes nothing into it, and every write to it is refused, until the
    // load accepts it with the version to read it by (for this load only).
    bool IsFormatPending() const { return m_bFormatPending; }
    bool IsFormatAnswered() const { return m_bFormatAnswered; }
    uint32_t GetAnsweredFormat() const { return m_nAnsweredFormat; }
    void AcceptFormat(uint32_t version);
    bool IsNewFile() const { return m_bNewFile; }
    // While a load decides whether to take the file into use: a close meanwhile gives back this
    // copy's database lock and puts back the close status the open found, and writes nothing
    // else (no lock byte cleared, no closed-cleanly mark).
    void SetTrialOpen(bool trial) { m_bTrialOpen = trial; }
    uint32_t GetFormatVersion() const { return m_nFormatVersion; }
    const std::string& GetFileName() const { return m_sFileName; }
    host::File& GetFile() { return m_File; }
    const std::vector<stDataHeader>& GetHeaderArray() const { return m_aHeaders; }
    std::vector<uint32_t>& GetWrittenLocs() { return m_aWrittenLocs; }
    // True when no other copy has the file open: the network counts none and nobody else
    // holds the presence range. Only then may a copy skip byte-range locks, clear other
    // desks' lock bytes, or mark the file closed cleanly.
    bool IsOnlyUserOnFile();
    // The code and access level of the user logged on to this object: its lock bytes, stamps and
    // notices carry that code. Each object has its own: it starts as the desk's (the user of the
    // database the desk opened) and changes only by this object's own log-on or switch.
    uint8_t GetCurrentUserCode() const { return m_nUserCode; }
    void SetCurrentUserCode(uint8_t code) { m_nUserCode = code; }
    uint8_t GetUserAccessLevel() const { return m_nUserAccessLevel; }
    void SetUserAccessLevel(uint8_t level) { m_nUserAccessLevel = level; }
    // The two data-changed flags: set by every write of a record.
    bool m_bDatabaseChanged = false;
    bool m_bDataChangedForTimer = false;
    // Seconds spent in MakeFileHeaderArray (0), GetNextFree (1) and WriteRecord (2).
    double m_dTiming[3] = {0, 0, 0};

    // Test hook: called with the step name at each step of WriteRecord ("block chosen",
    // "data written", "header written", "linked", "old block freed").
    static std::function<void(const char*)> s_SaveStepHook;
    // Test hook: called for every write ('W', location, length) and flush ('F', 0, 0) of the
    // database's own file, in the order they happen.
    static std::function<void(char, uint32_t, uint32_t)> s_FileOpHook;

    // The lock manager holds one byte exclusively at this offset plus a user code while that
    // user's desk is away (off line at the manager): the manager's word, read by every desk from
    // the file. It goes with the manager's process: a manager gone leaves nobody away.
    static constexpr uint64_t kAwayMarkOffset = 1ull << 36;
    // A user is at one desk at a time: the desk that has the database open holds one byte
    // exclusively at this offset plus its user's code, also while it is stopped, asleep or cut
    // off; the kernel lets it go when that copy ends.
    static constexpr uint64_t kUserSeatOffset = kAwayMarkOffset + 256;
    // The presence range every copy holds shared while the file is open.
    static constexpr uint64_t kPresenceLockOffset = 1ull << 32;
    static constexpr uint64_t kPresenceLockLength = 1;
    // Beside each lock byte the copy that set it holds one byte exclusively at this offset plus
    // the byte's location (a record's '*' stamp has its companion by record, below). The kernel drops that
    // hold when the process dies, so a stamp of another user whose companion byte is free
    // was left by a copy that is gone, and may be cleared. The file's bytes do not change.
    static constexpr uint64_t kStampCompanionOffset = kPresenceLockOffset + 1;
    // While a new person is entered at a desk (its sheet open, its records stored under a code
    // with no person record yet), that copy holds one byte exclusively at this offset plus the
    // code: the records are its entry, not what an aborted entry left.
    static constexpr uint64_t kPersonEntryOffset = (1ull << 33) + 1;
    // The companion of a record's '*' stamp: this offset plus the holder's user code shifted by
    // 40 bits, the table shifted by 32 bits and the key (past every person entry). Each holder
    // has its own: a stamp taken over from a desk that is away is backed by the new holder's
    // companion, whatever the away desk's process still holds.
    static constexpr uint64_t kRecordCompanionOffset = 1ull << 40;
    static constexpr uint64_t RecordCompanionAt(uint32_t table, uint32_t key, uint8_t holder) {
        return kRecordCompanionOffset + (static_cast<uint64_t>(holder) << 40) +
               (static_cast<uint64_t>(table & 0xFF) << 32) + key;
    }
    // A record's write that failed; on a full disk the clerk is told so and where instead.
    static constexpr const char* kRecordNotWritten = "Could not write record to file.";
    bool HoldPersonEntry(uint32_t code);
    void ReleasePersonEntry(uint32_t code);
    // Whether another copy (or another handle of this one) is entering a new person under `code`.
    bool IsPersonEntryHeldElsewhere(uint32_t code);
    // A wait, or a record's save, shows its box only once it has lasted this long: a few
    // milliseconds of work flash no box.
    static constexpr uint32_t kWaitBoxDelayMs = 250;

protected:
    // Chooses the block as GetNextFree does; a new block at the end is not linked yet: its
    // predecessor's location is given back in `linkFrom` (LOC_NONE when nothing to link).
    // The item's own blocks are never chosen: they are given back in `superseded` (still live),
    // to be freed once the new version is committed.
    uint32_t ChooseBlock(uint32_t needed, stDataHeader& header, uint32_t& linkFrom,
                         std::vector<uint32_t>& superseded);
    // ChooseBlock's outcomes: a block of the item itself is noted as superseded; the record goes
    // into the free block at `index` or a new block at `next` behind `last`.
    void SupersedeOwnBlock(const stDataHeader& e, uint32_t needed, std::vector<uint32_t>& superseded);
    uint32_t TakeFreeBlock(const stDataHeader& last, size_t index, stDataHeader& header);
    uint32_t NewBlockBehind(const stDataHeader& last, uint64_t next, uint32_t needed, stDataHeader& header,
                            uint32_t& linkFrom);
    // ChooseBlock checked against the file: another desk's write whose notice has not arrived
    // yet is taken into the header array (and the refresh flags) and the choice made again.
    uint32_t ChooseCurrentBlock(uint32_t needed, stDataHeader& header, uint32_t& linkFrom,
                                std::vector<uint32_t>& superseded);
    // True when the file still holds at `loc` what the choice took from the header array.
    bool IsChoiceCurrent(uint32_t loc, const stDataHeader& chosen, uint32_t linkFrom);
    // Reads the headers the file holds from `loc` on to the end of the chain into the array.
    void CatchUpFrom(uint32_t loc);
    // Whether a header lies right behind the block of `h` (at `loc`) that its link or the end of
    // the list leaves out.
    bool HasHeaderBehind(const stDataHeader& h, uint32_t loc, uint32_t fileSize);
    void NoteChainCut(uint32_t loc);
    // Links the block written at `loc` behind the header at `linkFrom`.
    bool LinkNewBlock(uint32_t linkFrom, uint32_t loc);
    // The next location the block to link from holds in the file while it ends the list.
    uint32_t ExpectedNextOfLinkFrom(uint32_t linkFrom) const;
    bool UseRangeLocks();
    void SetDataChangedFlags();
    // Called when m_bDatabaseChanged turns on: the first change since the open or the last backup.
    virtual void OnChangedSinceBackup() {}
    static void SaveStep(const char* step);
    void ShowMessage(const std::string& text);
    // A write that failed: shown, or held by the long operation in progress.
    void ShowWriteFailure(const std::string& text);
    // Why the last guarded write on this thread failed (None when it did not).
    static host::FileError LastGuardedWriteFailure();
    // Wait-box helpers; each does nothing without a box.
    static void WaitSetMessage(CDialogWaitBox* box, const std::string& text);
    static void WaitSetTotal(CDialogWaitBox* box, double total);
    static void WaitSetProgress(CDialogWaitBox* box, double done);
    // Processes pending messages; true when the user cancelled.
    static bool WaitPump(CDialogWaitBox* box);
    // Processes pending messages but the user's input, which waits.
    static void WaitPumpWithoutInput();
    static bool WaitCancelled(CDialogWaitBox* box);
    // Ends the program's message loop (exit code 0).
    static void PostQuit();
    // Gives the processor away for `us` microseconds between tries of a wait loop.
    static void PauseBetweenTries(uint32_t us);
    int FindHeaderIndex(uint32_t loc) const;
    // Replaces or inserts the header in the array by its location; gives the text of the trace.
    void PutHeaderInArray(const stDataHeader& header);

    // The lookup index over the header array: live, locked and mark-deleted blocks by table,
    // key and subtable; free blocks by size; the count of links that do not lead to the next
    // entry. Kept in step by the array's own writers; any other change of the array's size
    // makes it rebuild on its next use.
    void InvalidateHeaderIndex();
    // Replaces the entry at `index` (same location) keeping the lookup index in step.
    void SetHeaderAt(size_t index, const stDataHeader& header);
    // Inserts at `index` (the array's size appends) keeping the lookup index in step.
    void InsertHeaderAt(size_t index, const stDataHeader& header);
    // A block appended behind the last one whose header or link could not be written is no part
    // of the file's list: it leaves the array, so that nothing is written into it as a free block.
    void ForgetAppendedBlock(uint32_t loc);
    // True when the lookup index serves the searches: every link of the array leads to the next
    // entry and the file reaches the last one, so a walk would neither stop early nor repair.
    bool HeaderIndexServes(uint32_t fileSize);
    void RebuildHeaderIndex();
    // Adds or removes the entry at `index` in the key and free-block maps.
    void IndexHeaderEntry(size_t index, bool add);
    // 1 when the link of the entry at `index` does not lead to the entry after it.
    size_t LinkBrokenAt(size_t index) const;

    // The undo log of the change in progress: an entry per record, where each stands now.
    bool NoteChangeUndo(uint32_t table, uint32_t key, bool afterPresent, uint32_t length);
    bool WriteUndoEntry(size_t index);
    // A write of a record noted again in the change (its second write) that failed: its entry
    // says again what the record holds, the version noted before, so that a put back knows it.
    void UnnoteChangeUndo();
    struct stNotedBefore {
        bool bArmed = false;
        size_t nIndex = 0;
        bool bAfterPresent = false;
        uint32_t nAfterLength = 0;
        uint32_t nAfterCheck = 0;
    } m_NotedBefore;
    int m_nChangeDepth = 0;
    bool m_bWritingUndo = false;
    bool m_bChangeUnprotected = false;
    bool m_bChangeAbandoned = false;
    uint64_t m_nChangeId = 0;
    uint32_t m_nUndoSequence = 0;
    std::vector<CChangeUndo> m_aUndo;
    std::vector<uint32_t> m_aUndoLocs;

public:
    // Record buffer, 65536 bytes, zeroed at construction.
    uint8_t* m_cBuffer = nullptr;
    uint32_t m_nHeaderLen = DB_HEADER_LEN;

    // Users on line: 1 + other copies the LAN link counts.
    uint32_t m_nUsersOnLine = 1;
    // Other copies the network reports on line; set by the LAN side.
    uint32_t m_nOtherUsersOnLan = 0;
    CLanServer* m_pLanServer = nullptr;

    // Lock state (lock manager side).
    std::vector<stLockSpec> m_aGrantedLocks;
    std::vector<stLockSpec> m_aLockRequestQueue;
    std::vector<stLockSpec> m_aLockResponses;
    // Whether a wait for another desk is in progress, and the box of the innermost one that shows
    // a box (null otherwise): the waits' own state (CLockWait), shown here for the callers.
    bool m_bWaitingForLock = false;
    CDialogWaitBox* m_pLockWaitBox = nullptr;

    // A wait for another desk (a lock's permission, a record's release, another desk's moment's
    // hold, a guarded transfer's range): one frame of the engine's waits, open for its scope. While
    // any is open nothing of the program's own runs (host::DeskWait): posted messages, timers and
    // questions wait until it ends. Each wait keeps its own lock and box in its frame whatever
    // runs beside it; the engine's shown state is derived from the frames open.
    class CLockWait {
    public:
        // `permission`: the wait takes the manager's grant for (kind, value).
        CLockWait(CDbEngine& engine, bool permission, uint8_t kind = 0, uint32_t value = 0);
        ~CLockWait();
        CLockWait(const CLockWait&) = delete;
        CLockWait& operator=(const CLockWait&) = delete;
        void SetBox(CDialogWaitBox* box);

    private:
        CDbEngine& m_Engine;
        size_t m_nFrame;
        std::unique_ptr<host::DeskWait> m_pDeskWait;
    };
    // Whether the manager's grant for (kind, value) is what a wait in progress waits for.
    bool IsGrantAwaited(uint8_t kind, uint32_t value) const;
    // Refresh flags from data-modified notices, applied by LockAndRefreshDatabase.
    std::vector<stRefreshFlag> m_aRefreshFlags;
    bool m_bIsRefreshInProcess = false;
    // Guarded block transfers waiting for a range another copy holds; messages pumped meanwhile
    // start no refresh (it would read and lock the file in the middle of that transfer).
    int m_nAccessWaitDepth = 0;
    // Set when Windows-style network start-up is to be skipped (no LAN link at all).
    bool m_bNetworkDisabled = false;
    // Refresh suspension (count of DisableRefreshOn without its Off).
    uint32_t m_nDisableRefreshCount = 0;
    bool m_bDisableDataRefresh = true;
    // Per-open counters of the locking side.
    uint32_t m_nLockedAccessWaits = 0;
    uint32_t m_nLockRequests = 0;
    uint32_t m_nUnlockNotices = 0;
    uint32_t m_nPresenceChecks = 0;
    // The long operation that stops at its first failed write (null when none runs).
    CWriteFailureStop* m_pWriteStop = nullptr;
    // Whether a write failed since that operation began.
    bool WriteStopped() const;

protected:
    host::File m_File;
    // The new persons' codes this copy holds (HoldPersonEntry).
    std::vector<uint32_t> m_aHeldPersonEntries;
    // The records this copy locked (LockRecord) and has not unlocked; `rewritten` once its own
    // save wrote the record into a new block, which takes the stamp off.
    struct stHeldRecord {
        uint8_t nTable;
        uint32_t nKey;
        bool bRewritten;
    };
    std::vector<stHeldRecord> m_aHeldRecords;
    std::string m_sFileName;
    bool m_bOpen = false;
    bool m_bNewFile = false;
    bool m_bHoldsPresence = false;
    bool m_bFormatPending = false;
    bool m_bTrialOpen = false;
    // The close status as the open read it (absent when it could not be read).
    uint8_t m_aFoundCloseStatus[4] = {0, 0, 0, 0};
    bool m_bFoundCloseStatus = false;
    // The block after which the list was found cut (LOC_NONE: not cut; kCutBeforeFirst: the
    // first header itself is damaged).
    uint32_t m_nChainCutAt = LOC_NONE;
    static constexpr uint32_t kCutBeforeFirst = 0;
    int m_nReportOnlyDepth = 0;
public:
    // Set once the user has been told of the cut in this open.
    bool m_bChainCutTold = false;
protected:
    bool m_bFormatAnswered = false;
    uint32_t m_nAnsweredFormat = DB_FORMAT_CURRENT;
    // Whether the last ReadByteAt failed (the lock tests count that as locked).
    bool m_bLastByteReadFailed = false;
    // Set while a closing copy holds the presence range exclusively (it is alone).
    bool m_bPresenceExclusive = false;
    // Set between TakeFileAlone and ReleaseFileAlone.
    bool m_bHeldAlone = false;
    std::vector<stDataHeader> m_aBehindCut;
    bool m_bBehindCutKnown = false;
    std::string m_sSetAsideFile;
    // A write to the database's file has not been flushed yet.
    bool m_bUnflushed = false;
    int m_nWriteBatchDepth = 0;
    // Between LockDatabase's stamp and UnlockDatabase: the database lock's byte is this copy's.
    bool m_bHoldsDatabaseLock = false;
    // Blocks freed under that lock whose freeing waits for the next flush.
    std::vector<uint32_t> m_aFreedUnflushed;
    // What BeginReadAhead's scope has read: the bytes from m_nReadAheadLoc on.
    int m_nReadAheadDepth = 0;
    uint32_t m_nReadAheadLoc = 0;
    // Its storage lasts the scope and is not cleared before each stretch is read into it. Bytes
    // once held stay at their address until the held bytes are dropped (clear), which changes the
    // generation; storage that someone keeps (Keep) is never read into again nor freed before
    // the last keeper lets it go: the next stretch goes into new storage.
    class ReadAheadBytes {
    public:
        void clear()
        {
            m_nSize = 0;
            ++m_nGeneration;
        }
        void release()
        {
            clear();
            m_pStore.reset();
            m_nCapacity = 0;
        }
        size_t size() const { return m_nSize; }
        size_t capacity() const { return m_nCapacity; }
        uint64_t generation() const { return m_nGeneration; }
        const uint8_t* data() const { return m_pStore.get(); }
        std::shared_ptr<const uint8_t[]> Keep() const { return m_pStore; }
        // Drops what is held and gives room for n bytes, their contents undefined until read.
        uint8_t* Prepare(uint32_t n)
        {
            clear();
            if (!m_pStore || n > m_nCapacity || m_pStore.use_count() > 1) {
                m_pStore.reset();
                m_nCapacity = 0;
                m_pStore.reset(new uint8_t[n]);
                m_nCapacity = n;
            }
            return m_pStore.get();
        }
        // The room after the held bytes; Grow(n) then holds n more of it.
        uint8_t* End() { return m_pStore.get() + m_nSize; }
        void Grow(uint32_t n) { m_nSize += n; }

    private:
        std::shared_ptr<uint8_t[]> m_pStore;
        uint32_t m_nCapacity = 0;
        uint32_t m_nSize = 0;
        uint64_t m_nGeneration = 0;
    };
    ReadAheadBytes m_aReadAhead;
    // Copies the block out of the read-ahead bytes, reading the next stretch of the file when it
    // lies past them; false when it cannot (not alone, or the read failed).
    bool ReadFromReadAhead(uint32_t loc, void* buffer, uint32_t length);
    uint32_t m_nFormatVersion = DB_FORMAT_CURRENT;
    uint32_t m_nRecordLength = 0;
    uint8_t m_nUserCode = 0;
    uint8_t m_nUserAccessLevel = 0;
    std::vector<stDataHeader> m_aHeaders;
    std::vector<uint32_t> m_aWrittenLocs;
    // The lookup index over m_aHeaders (see HeaderIndexServes).
    bool m_bHeaderIndexValid = false;
    size_t m_nIndexedHeaders = 0;
    size_t m_nBrokenLinks = 0;
    // (table << 40 | key << 8 | subtable) -> locations, ascending, of blocks not freed.
    std::map<uint64_t, std::vector<uint32_t>> m_HeaderKeys;
    // (block length, location) of freed blocks.
    std::set<std::pair<uint32_t, uint32_t>> m_FreeBlocks;
    // (table << 32 | key) of every key a header of the open file has held while this copy
    // indexed it, freed blocks and records dropped by a rewrite included: never handed out
    // again, also once no block holds it any more.
    std::set<uint64_t> m_KeysSeen;
    void NoteKeySeen(uint32_t table, uint32_t key);
    // The file's key marks as this copy last read or wrote them (they only grow).
    KeyMarks m_aKeyMarks{};
    // Raises the table's mark in the file to the key's serial, under the marks' range.
    void RaiseKeyMark(uint32_t table, uint32_t key);

    // LAN and lock state.
    std::string m_sComputerName;
    std::string m_sLockFailure;
    std::string m_sLockMngrName;
    bool m_bLockMngrOnLine = false;
    // Set once DetermineLockMngr has run for the LAN link: until then a line from the server is
    // no change of its presence.
    bool m_bLockMngrDetermined = false;
    // Releases made while the manager was off line, told to it when it is back.
    std::vector<stLockSpec> m_aUnsentReleases;
    // The away marks this copy holds as the manager (user codes).
    std::vector<uint8_t> m_aAwayMarks;
    // The user whose seat this copy holds (0: none).
    uint8_t m_nSeatedUser = 0;
    std::string m_sServerComputer;
    CStudioIdentity m_StudioIdentity;
    uint32_t m_nMessageSequence = 0;
    ui::Window* m_pMessageWindow = nullptr;
    CLanMessageList m_IncomingMessages;
    // The waits in progress, innermost last (CLockWait).
    struct stLockWaitFrame {
        bool bPermission;
        uint8_t nKind;
        uint32_t nValue;
        CDialogWaitBox* pBox;
    };
    std::vector<stLockWaitFrame> m_aLockWaits;
    void ShowLockWaitState();
    // Alive while the engine is: work left for after a wait holds it weakly.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
    // Permissions this copy holds from the manager, and ones whose wait it gave up.
    std::vector<stLockSpec> m_aHeldPermissions;
    // Changes of this copy not yet in the file's journal, and the journal's count as this copy
    // last followed it (unknown until the load's lock, and again after the file was replaced).
    std::vector<CChangeJournal::Entry> m_aJournalChanges;
    uint32_t m_nJournalKnown = 0;
    bool m_bJournalKnown = false;
    // This hold's whole-reload entry is in the file's journal, and the count it left there.
    bool m_bJournalMarked = false;
    uint32_t m_nJournalMarkCount = 0;

private:
    // Takes the presence range shared on the open file, waiting while a copy holds it
    // exclusively; a file replaced at its path meanwhile is opened afresh. False when the
    // range stayed held.
    bool TakePresence(const std::string& fileName);
    // Opens the file at the path into `held` and holds its presence range exclusively: false when
    // another copy has it open (or another user is on line), so it may not be replaced.
    bool HoldFileAlone(const std::string& fileName, host::File& held);
    // Pumps messages (through the box when there is one) and processes lines that no window
    // will deliver; true when the user aborted.
    bool PumpLockWait(CDialogWaitBox* box);
    // First lock held by another user for the wait, as the wait box's text ("" when none);
    // `onAskedLock` tells whether that hold is on the lock the wait asks for.
    std::string FindBlockingLock(char lockType, const std::string& purpose, uint32_t table,
                                 uint32_t value, bool testRecords,
                                 const std::vector<uint32_t>* tableList, bool consultGranted,
                                 bool* onAskedLock = nullptr);
    void RecountLanUsers();
    bool HasGrant(uint8_t kind, uint32_t value) const;
    void ForgetHeldPermission(uint8_t kind, uint32_t value);
    // Grants the first queued request for the lock, if any (the manager's side).
    void ResubmitFirstQueued(uint8_t kind, uint32_t value);
};
