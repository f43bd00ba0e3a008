// CDatabase: compaction (the file rewritten without its deleted blocks), the purge of persons
// without recent activity, and the deleted-data report.

#include "database/Database.h"
#include "database/CreditLedger.h"
#include "database/StudioFileDoor.h"
#include "database/WriteFailureStop.h"

#include <algorithm>
#include <cmath>

#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "widgets/WindowList.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/host/WaitCursor.h"

// ---------------------------------------------------------------------------------------------
// The linked list repaired on the loaded file

int CDatabase::TestAndRepairHeaders(char method, int repair, std::vector<std::string>& report, int* rewritten)
{
    if (repair != 1 || !m_bFileLoaded || !IsOpen())
        return CDbEngine::TestAndRepairHeaders(method, repair, report, rewritten);
    if (!TakeDatabaseLock("repair linked list", 0, false, nullptr)) {
        report.push_back("The database could not be locked. The linked list was not repaired.");
        if (rewritten != nullptr) *rewritten = 0;
        return 0;
    }
    int result = 0;
    {
        AloneScope alone(*this, true);
        result = CDbEngine::TestAndRepairHeaders(method, repair, report, rewritten);
        if (alone.Held() && !ReloadAll(nullptr))
            report.push_back("The database could not be loaded again after the repair, and it was closed.");
    }
    ReleaseDatabaseLock();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Compaction

int CDatabase::CompactDatabase(const std::string& databaseName)
{
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::CompactDatabase %s\n", databaseName.c_str());
    if (!IsOpen()) return 1;
    uint32_t loc = LOC_NONE;
    if (IsDatabaseLocked(2) || IsAnyTableLocked(2) || IsAnyRecordLocked(2, loc)) {
        GetResponse("Data are locked. Can not compact database.", MB_OK);
        return 1;
    }
    // As every save takes it: a file another desk replaced is followed (and loaded) first.
    if (!TakeDatabaseLock("compact database", 0, false, nullptr)) {
        if (!GetLockFailure().empty()) GetResponse(GetLockFailure() + "\nThe database was not compacted.", MB_OK);
        return 1;
    }
    // Alone on the file from the copy to the reload: a desk that had it open would go on with
    // stamps and locations of a file that is gone.
    AloneScope alone(*this, true);
    std::string why;
    std::string refused;
    if (!alone.Held())
        refused = "The database is in use by another user." + InUseNote() + "\nThe database was not compacted.";
    else if (IsDatabaseLocked(2) || IsAnyTableLocked(2) || IsAnyRecordLocked(2, loc))
        refused = "Data are locked. Can not compact database.";
    if (refused.empty()) {
        MakeFileHeaderArray(nullptr, nullptr);
        if (!IsListWholeAndOurs(&why)) why += "\nThe database was not compacted.";
        else why.clear();
    }
    if (!refused.empty() || !why.empty()) {
        ReleaseDatabaseLock();
        GetResponse(!refused.empty() ? refused : why, MB_OK);
        return 1;
    }
    // Written whole and flushed beside the database through the door, the file replaced kept as
    // a backup generation, then renamed over it in one step: until then the database is as it
    // was, and no copy ever writes into a file that is going away. The new file is held alone
    // from before the rename.
    std::string backupName;
    const std::string fileName = GetFileName();
    host::File fresh;
    stReplaceSteps steps;
    steps.write = [&](const std::string& scratch) {
        host::FileError failure = host::FileError::None;
        if (MakeDBCopy(scratch, 255, &failure)) return true;
        if (failure == host::FileError::DiskFull)
            ShowDiskFull("the database could not be compacted.", "The database itself is unchanged.");
        else
            GetResponse("Error in making copy.", MB_OK);
        return false;
    };
    steps.generations = Ui().GetBackupGenerations();
    steps.copyReplaced = [this](const std::string& copy, host::FileError* failure) {
        return SnapshotDatabaseFile(copy, failure);
    };
    steps.kept = &backupName;
    steps.ui = &Ui();
    steps.open = this;
    steps.heldBy = this;
    steps.beforeRename = [&](const std::string& scratch) {
        if (fresh.Open(scratch, host::File::Access::ReadWrite, host::File::Disposition::OpenExisting) &&
            fresh.Lock(kPresenceLockOffset, kPresenceLockLength))
            return true;
        GetResponse("Error in making copy.", MB_OK);
        return false;
    };
    if (!CStudioFileDoor::ReplaceDatabase(ReplaceRoad::Compaction, fileName, steps)) {
        fresh.Close();
        ReleaseDatabaseLock();
        return 1;
    }
    m_bDataChangedForTimer = false;
    // The old file's lock byte is let go there: a copy waiting on it finds it free, then finds
    // the new file.
    ReleaseDatabaseLock();
    m_aWrittenLocs.clear();
    bool reopened = ReopenFile(&fresh);
    if (reopened) {
        if (IsOnlyUserOnFile()) UnlockAllRecords();
        reopened = TakeDatabaseLock("load database", 0, false, nullptr);
        if (reopened) {
            CDialogWaitBox* box = ShowWaitBox("Prepare to load database.", false, 0);
            reopened = ReloadAll(box);
            CloseWaitBox(box);
            if (IsOpen()) ReleaseDatabaseLock();
            else m_nDbLockDepth = 0;
        }
    }
    if (reopened && IsOpen()) {
        m_aWrittenLocs.clear();
        SendDataModifiedNotices(LOCK_KIND_DATABASE, LOC_NONE, LOC_NONE);
        GetResponse(Format("The database as it was before the compaction is kept as %s.", ShownPath(backupName).c_str()),
                    MB_OK);
        return 1;
    }
    CloseDatabase();
    SetCurrentUser(0, 0);
    GetResponse(Format("The database could not be loaded again after the compaction and was closed.\nOpen it again "
                       "with File, Open. The database as it was before the compaction is kept as %s.",
                       ShownPath(backupName).c_str()),
                MB_OK);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Person purge

void CDatabase::PurgePersons(char mode)
{
    uint32_t loc = LOC_NONE;
    if (IsTableLocked(TABLE_PERSON, 2) || IsAnyRecordLockedInTable(2, TABLE_PERSON, loc)) {
        GetResponse("Table in use by another user." + TableHolderNote(TABLE_PERSON), MB_OK);
        return;
    }
    // Persons and what names them are changed over the whole list, alone on the file: one behind
    // a cut would keep references to a person deleted here.
    AloneScope alone(*this, true);
    std::string why;
    if (!alone.Held()) why = "The database is in use by another user." + InUseNote();
    else if (IsListWholeAndOurs(&why)) why.clear();
    if (!why.empty()) {
        GetResponse(why + "\nNo person was purged.", MB_OK);
        return;
    }
    if (GetResponse("Would you like to do a backup first?", MB_YESNO) == IDYES) Ui().BackupDatabase(*this);
    DATE initialOnly = 0.0, others = 0.0;
    if (!Ui().GetPurgeDates(*this, initialOnly, others)) return;
    // The cut-offs are days: an event at any time of a cut-off day is not before it.
    initialOnly = std::floor(initialOnly);
    others = std::floor(others);
    if (initialOnly == 0.0 || others == 0.0 || !IsDateAllowed(initialOnly, false) || !IsDateAllowed(others, false)) {
        GetResponse("Invalid date.", MB_OK);
        return;
    }
    // A deleted person also leaves the purchases, payments and schedule items that name it:
    // those tables are wanted free of other users' locks too.
    const std::vector<uint32_t> deleting = {TABLE_PERSON, TABLE_PURCHASE, TABLE_PAYMENT, TABLE_SCHEDULE};
    if (!LockAndRefreshDatabaseList("modify table", TABLE_PERSON, 1, mode == 'P' ? &deleting : nullptr, 0)) return;
    host::WaitCursor wait;
    std::vector<stActivityLine> summary;
    MakeStudentActivitySummary(summary);
    bool deleted = false;
    uint32_t done = 0;
    CPerson changed;
    // The first person that cannot be written ends the run, with one message.
    CWriteFailureStop writeStop(*this);
    for (const stActivityLine& line : summary) {
        const DATE cutOff = line.sText == "Initial entry" ? initialOnly : others;
        CPerson* person = static_cast<CPerson*>(GetItem(TABLE_PERSON, line.nPerson));
        if (person == nullptr || person->m_nField34 != 0 || !(line.dDate < cutOff)) continue;
        if (mode == 'A') {
            // Saved from a copy: the live person changes only when the write succeeded.
            changed.CopyFrom(*person);
            changed.m_cStatus = 0;
            SaveModifiedItemAfterLock(TABLE_PERSON, person->m_nCode, &changed, -1, 1);
        } else if (mode == 'P') {
            // As the Delete does after its checks: the person's purchases give their credits back
            // (never as a new credit of the person going), in one commit with the person.
            const uint32_t code = person->m_nCode;
            stPersonCascade cascade;
            AskPersonCascade(code, cascade);
            CCreditLedger ledger(*this);
            if (!HoldCreditsOf(cascade.purchases, ledger)) continue;
            stCreditsBack back{&ledger, code};
            // The person's records and the credits given back are one change in the file.
            CDbEngine::ChangeScope change(*this);
            if (!DeleteCheckedItem(TABLE_PERSON, code, &cascade, &back) || !ledger.Write()) {
                // Kept whole: what of the person went is put back.
                change.Abandon();
                FinishMoneyChange(change);
                break;
            }
            ledger.Commit();
            if (!FinishMoneyChange(change)) break;
            deleted = true;
        }
        if (writeStop.Stopped()) break;
        ++done;
    }
    if (deleted) SaveTableSequence(TABLE_PERSON, 1, nullptr);
    ReleaseDatabaseLock();
    if (writeStop.Stopped())
        writeStop.Report(mode == 'P' ? Format("The purge stopped: %u persons were deleted; nothing else was changed.", done)
                                     : Format("The reset stopped: %u persons were marked inactive; nothing else was "
                                              "changed.",
                                              done));
}

// ---------------------------------------------------------------------------------------------
// Deleted-data report

namespace {

void CountUser(uint8_t user, std::vector<stCodeTotal>& counts)
{
    for (stCodeTotal& c : counts)
        if (static_cast<uint8_t>(c.nCode) == user) {
            ++c.nCount;
            return;
        }
    counts.push_back({user, 1, 0.0});
}

const char* const kStampPattern = "%A %B %d, %Y, %I:%M%p";

}  // namespace

void CDatabase::DeletedDataReportPerson(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts)
{
    CPerson p;
    if (ReadRecord(loc, true) == 0 || p.ReadRecord(*this) == 0) {
        lines.push_back(Format("Error in reading deleted person record at file location %u", loc));
        return;
    }
    lines.push_back(Format("%s, %s deleted by %s at %s", p.m_sLastName.c_str(), p.m_sFirstName.c_str(),
                           GetUserName(p.m_cStamp2User).c_str(), FormatDateTime(p.m_dStamp2Date, kStampPattern).c_str()));
    CountUser(p.m_cStamp2User, counts);
}

void CDatabase::DeletedDataReportPurchase(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts)
{
    CPurchaseRecord p;
    if (ReadRecord(loc, true) == 0 || p.ReadRecord(*this) == 0) {
        lines.push_back(Format("Error in reading deleted purchase record at file location %u", loc));
        return;
    }
    lines.push_back(Format("%s deleted by %s at %s", p.m_sDescription.c_str(), GetUserName(p.m_cStamp2User).c_str(),
                           FormatDateTime(p.m_dStamp2Date, kStampPattern).c_str()));
    CountUser(p.m_cStamp2User, counts);
}

void CDatabase::DeletedDataReportPayment(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts)
{
    CPaymentRecord p;
    if (ReadRecord(loc, true) == 0 || p.ReadRecord(*this) == 0) {
        lines.push_back(Format("Error in reading deleted payment record at file location %u", loc));
        return;
    }
    lines.push_back(Format("%s deleted by %s at %s", p.m_sText.c_str(), GetUserName(p.m_cStamp2User).c_str(),
                           FormatDateTime(p.m_dStamp2Date, kStampPattern).c_str()));
    CountUser(p.m_cStamp2User, counts);
}

void CDatabase::DeletedDataReportSchedule(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts)
{
    CScheduleRecord s;
    if (ReadRecord(loc, true) == 0 || s.ReadRecord(*this) == 0) {
        lines.push_back(Format("Error in reading deleted schedule record at file location %u", loc));
        return;
    }
    lines.push_back(Format("%s deleted by %s at %s", s.m_sText.c_str(), GetUserName(s.m_cStamp2User).c_str(),
                           FormatDateTime(s.m_dStamp2Date, kStampPattern).c_str()));
    CountUser(s.m_cStamp2User, counts);
}

void CDatabase::DeletedCountSummary(const std::string& label, const std::vector<stCodeTotal>& counts,
                                    std::vector<std::string>& summary)
{
    std::vector<std::string> lines;
    uint32_t total = 0;
    for (const stCodeTotal& c : counts) {
        lines.push_back(Format("\t%s deleted by %s: %u", label.c_str(), GetUserName(c.nCode & 0xFF).c_str(), c.nCount));
        total += c.nCount;
    }
    SortStringsByLetters(lines);
    summary.push_back(Format("%s deleted %u", label.c_str(), total));
    summary.insert(summary.end(), lines.begin(), lines.end());
}

void CDatabase::DeletedDataReport()
{
    // The file itself, not its header read as if it were a block.
    const std::string file = Format("Database file %s, %lld bytes", GetFileName().c_str(),
                                    static_cast<long long>(GetFile().Size()));
    std::vector<std::string> lines = {"Deleted data report", "", file, ""};
    const size_t summaryAt = lines.size();
    lines.push_back("Itemized deletions:");
    CDialogWaitBox* box = ShowWaitBox("Collecting data", true, 0);
    std::vector<uint32_t> locs;
    {
        // The report reads the list as it stands; a bad link ends the walk and is left for the
        // repair.
        ReportOnlyScope reportOnly(*this);
        MakeFileHeaderArray(nullptr, nullptr);
        GetDeletedLocsFromFile(locs, 255);
    }
    std::vector<stCodeTotal> persons, purchases, payments, schedules;
    for (size_t i = 0; i < locs.size(); ++i) {
        if (box) {
            box->SetPercent(static_cast<float>(i * 100.0 / locs.size()));
            if (box->PumpMessages() != 0) break;
        }
        lines.push_back(" ");
        stDataHeader h;
        if (!ReadDbHeader(locs[i], h, true)) {
            lines.push_back(Format("Error in reading deleted record at %u, %s, key %u", locs[i],
                                   GetTableName(h.nTable).c_str(), h.nKey));
            continue;
        }
        switch (h.nTable) {
        case TABLE_PERSON: DeletedDataReportPerson(locs[i], lines, persons); break;
        case TABLE_PURCHASE: DeletedDataReportPurchase(locs[i], lines, purchases); break;
        case TABLE_PAYMENT: DeletedDataReportPayment(locs[i], lines, payments); break;
        case TABLE_SCHEDULE: DeletedDataReportSchedule(locs[i], lines, schedules); break;
        default: break;
        }
    }
    CloseWaitBox(box);
    std::vector<std::string> summary = {"Summary:"};
    DeletedCountSummary("Persons", persons, summary);
    DeletedCountSummary("Purchases", purchases, summary);
    DeletedCountSummary("Payments", payments, summary);
    DeletedCountSummary("Schedule", schedules, summary);
    summary.push_back("");
    lines.insert(lines.begin() + static_cast<long>(summaryAt), summary.begin(), summary.end());
    ShowReportLines("Deleted data report", lines);
}
