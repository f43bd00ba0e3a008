// CDatabase: applying the refresh flags that other copies' data-modified notices left, under the
// database lock; re-reading one item, one table, one sequence or everything; the refresh
// suspension that dialogs and message boxes hold.

#include "database/Database.h"

#include "platform/ui/Window.h"

#include <algorithm>

#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "widgets/DialogWaitBox.h"
#include "database/LanServer.h"
#include "platform/host/Format.h"

namespace {

void TraceBoth(const std::string& text)
{
    if (DiagnosticLevel <= 0) return;
    WriteDiagnosticString(text);
    DiagnosticText = text;
    WriteDiagnosticMsg();
}

constexpr uint32_t kKeyWhole = 0xFFFFFFFF;
constexpr uint32_t kKeySequence = 0xFFFFFFFE;
// Refreshes run again for notices that arrived during one, under the same lock.
constexpr int kLateNoticeRounds = 4;

bool SameRefreshFlag(const stRefreshFlag& a, const stRefreshFlag& b)
{
    return a.nUser == b.nUser && a.nTable == b.nTable && a.nKey == b.nKey;
}

bool IsItemTable(uint32_t table)
{
    return table == TABLE_CATEGORY || table == TABLE_PERSON || (table >= TABLE_PRICELIST && table <= TABLE_SCHEDULE);
}

}  // namespace

bool CDatabase::LockAndRefreshDatabase(const std::string& purpose, uint32_t table, int testRecords, int,
                                       int refreshOnly)
{
    return LockAndRefreshDatabaseList(purpose, table, testRecords, nullptr, refreshOnly);
}

bool CDatabase::LockAndRefreshDatabaseList(const std::string& purpose, uint32_t table, int testRecords,
                                           const std::vector<uint32_t>* tableList, int refreshOnly)
{
    // An inner level: the lock is held and the outermost level refreshed already.
    if (m_nDbLockDepth > 0) {
        if (refreshOnly != 1) ++m_nDbLockDepth;
        return true;
    }
    m_bLockAndRefresh = true;
    m_sSaveRefusal.clear();
    auto skip = [&](const char* line) {
        TraceBoth(Format(line, GetTimerText().c_str()));
        m_bLockAndRefresh = false;
        m_bRefreshPending = true;
        return false;
    };
    if (refreshOnly == 1 && m_bDisableDataRefresh)
        return skip("CDatabase::LockAndRefreshDatabase skip because m_bDisableDataRefresh == TRUE, Timer=%s\n");
    if (m_bIsRefreshInProcess)
        return skip("CDatabase::LockAndRefreshDatabase skip because m_bIsRefreshInProcess == TRUE, Timer=%s\n");
    if (m_bWaitingForLock)
        return skip("CDatabase::LockAndRefreshDatabase skip because m_bWaitingForLock == TRUE, Timer=%s\n");
    if (m_nAccessWaitDepth > 0)
        return skip("CDatabase::LockAndRefreshDatabase skip because a block transfer is waiting, Timer=%s\n");

    if (!TakeDatabaseLock(purpose, table, testRecords != 0, tableList)) {
        m_bLockAndRefresh = false;
        m_bRefreshPending = true;
        m_sSaveRefusal = GetLockFailure();
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::LockAndRefreshDatabase:%s FAILED TO LOCK\n", purpose.c_str());
        return false;
    }
    // A change another desk was killed in is put back before anything is read or written.
    auto putBack = [&]() {
        if (PutBackCutChange()) return true;
        m_bLockAndRefresh = false;
        m_bRefreshPending = true;
        ReleaseDatabaseLock();
        m_sSaveRefusal = kRefreshFailed;
        return false;
    };
    if (m_aRefreshFlags.empty()) {
        m_bLockAndRefresh = false;
        m_bRefreshPending = false;
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::LockAndRefreshDatabase:%s NONE TO REFRESH\n", purpose.c_str());
        if (!putBack()) return false;
        m_bLockRefreshed = true;
        if (refreshOnly == 1) ReleaseAfterRefresh();
        return true;
    }
    CDialogWaitBox* box = ShowWaitBox("Waiting to refresh database.", true, 0, kWaitBoxDelayMs);
    // A failed refresh is not tried again here: a whole reload that failed has told the user
    // once, and the flags wait for the next call. Notices that came in during a refresh are read
    // too, while the lock keeps the others from saving anything new.
    bool done = DoRefresh(box);
    for (int round = 0; done && !m_aRefreshFlags.empty() && round < kLateNoticeRounds; ++round) {
        if (box && box->PumpMessages() != 0) break;
        done = DoRefresh(box);
    }
    CloseWaitBox(box);
    m_bLockAndRefresh = false;
    if (!done) {
        // Writing now would overwrite what the others changed and this copy has not read.
        m_bRefreshPending = true;
        ReleaseDatabaseLock();
        m_sSaveRefusal = GetLockFailure().empty() ? kRefreshFailed : GetLockFailure();
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::LockAndRefreshDatabase:%s refresh not completed\n", purpose.c_str());
        return false;
    }
    if (!putBack()) return false;
    m_bLockRefreshed = true;
    if (refreshOnly == 1) ReleaseAfterRefresh();
    return true;
}

bool CDatabase::PutBackCutChange()
{
    if (!HasCutChange()) return true;
    const int undone = UndoCutChange();
    // An entry the array still held live may have been freed by its desk long since: nothing written.
    if (!GetWrittenLocs().empty()) SendWrittenBlockNotices(true);
    if (undone < 0) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("CDatabase::PutBackCutChange failed\n");
        return false;
    }
    if (undone == 0) return true;
    // Every desk reads the records put back; this one at once, under the lock it holds.
    AskWholeReload();
    const bool ok = ReloadAll(nullptr);
    if (ok) m_aRefreshFlags.clear();
    return ok;
}

bool CDatabase::FinishMoneyChange(CDbEngine::ChangeScope& scope)
{
    if (scope.Finish()) return true;
    PutBackCutChange();
    return false;
}

void CDatabase::ReleaseAfterRefresh()
{
    // The release removes what a new person never saved left behind.
    ReleaseDatabaseLock();
}

bool CDatabase::DoRefresh(CDialogWaitBox* waitBox)
{
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::DoRefresh number of items to refresh %i at %s\n",
                              static_cast<int>(m_aRefreshFlags.size()), GetTimerText().c_str());
    m_bIsRefreshInProcess = true;
    m_bRefreshPending = false;
    if (waitBox) waitBox->SetStepText("Refreshing database due to changes by another user.");

    // The flags are applied from a copy and removed only at the end; a notice taken in meanwhile
    // (a wait box, a lock wait or a report pumps messages) stays behind them for the next refresh.
    const std::vector<stRefreshFlag> taken = m_aRefreshFlags;
    std::vector<stRefreshFlag> flags = taken;
    bool whole = false, rebuild = false;
    std::vector<uint8_t> tables, sequences;
    std::vector<uint32_t> headerLocs;
    for (size_t i = flags.size(); i-- > 0;) {
        stRefreshFlag f = flags[i];
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CDatabase::DoRefresh flag %u (table %u, key %u)\n", static_cast<unsigned>(i),
                                  static_cast<unsigned>(f.nTable), f.nKey);
        if (f.nTable == LOCK_KIND_DATABASE) {
            whole = true;
            break;
        }
        if (f.nTable == LOCK_KIND_HEADER) {
            if (f.nKey == kKeyWhole) rebuild = true;
            else headerLocs.push_back(f.nKey);
            flags.erase(flags.begin() + static_cast<long>(i));
        } else if (f.nKey == kKeyWhole) {
            if (std::find(tables.begin(), tables.end(), f.nTable) == tables.end()) tables.push_back(f.nTable);
            rebuild = true;
            flags.erase(flags.begin() + static_cast<long>(i));
        } else if (f.nKey == kKeySequence) {
            if (std::find(sequences.begin(), sequences.end(), f.nTable) == sequences.end())
                sequences.push_back(f.nTable);
            flags.erase(flags.begin() + static_cast<long>(i));
        }
    }
    if (whole || rebuild) {
        MakeFileHeaderArray(nullptr, nullptr);
    } else {
        std::sort(headerLocs.begin(), headerLocs.end());
        headerLocs.erase(std::unique(headerLocs.begin(), headerLocs.end()), headerLocs.end());
        for (uint32_t loc : headerLocs)
            if (UpdateHeader(loc, flags) == 0) {
                whole = true;
                break;
            }
    }
    bool result = true;
    if (whole) {
        // Not read: the flags wait for the next refresh.
        result = RefreshDatabase();
    } else {
        for (uint8_t t : tables) RefreshTable(t, kKeyWhole);
        for (const stRefreshFlag& f : flags)
            if (std::find(tables.begin(), tables.end(), f.nTable) == tables.end()) RefreshTable(f.nTable, f.nKey);
        for (uint8_t t : sequences) RefreshTable(t, kKeySequence);
    }
    if (result) {
        // The flags this refresh started from lead the array still, unless a reload emptied it.
        size_t applied = 0;
        while (applied < taken.size() && applied < m_aRefreshFlags.size() &&
               SameRefreshFlag(m_aRefreshFlags[applied], taken[applied]))
            ++applied;
        m_aRefreshFlags.erase(m_aRefreshFlags.begin(), m_aRefreshFlags.begin() + static_cast<long>(applied));
    }
    if (!m_aRefreshFlags.empty()) m_bRefreshPending = true;
    m_bIsRefreshInProcess = false;
    return result;
}

bool CDatabase::LockForSave(const std::string& purpose, uint32_t table, bool keepsInput)
{
    for (;;) {
        if (LockAndRefreshDatabase(purpose, table, 0, 0, 0)) return true;
        // Refused without a reason: the user aborted the wait, whose box said what that costs.
        if (m_sSaveRefusal.empty()) return false;
        if (!keepsInput) {
            GetResponse(m_sSaveRefusal + "\nNothing was saved.", MB_OK);
            return false;
        }
        if (GetResponse(m_sSaveRefusal + "\nNothing was saved yet; what you entered is kept. Try to save it again?",
                        MB_YESNO) != IDYES)
            return false;
    }
}

bool CDatabase::RefreshBeforeCommand()
{
    if (!IsFileReplaced() && m_aRefreshFlags.empty()) return true;
    if (!LockAndRefreshDatabase("refresh database", 0, 0, 0, 0)) return false;
    ReleaseDatabaseLock();
    return true;
}

bool CDatabase::RefreshOnTimer()
{
    if (!m_bRefreshPending && m_aRefreshFlags.empty() && !JournalMovedOn()) return true;
    return LockAndRefreshDatabase("refresh database", 0, 0, 0, 1);
}

bool CDatabase::RefreshDatabase()
{
    if (DiagnosticLevel > 1) WriteDiagnosticString("CDatabase::RefreshDatabase()\n");
    if (!TakeDatabaseLock("refresh entire database", 0xFF, true, nullptr)) return false;
    CDialogWaitBox* box = ShowWaitBox("Refreshing database.", false, 0);
    bool ok = ReloadAll(box);
    // Read under the lock, the file holds every change that a pending flag (a notice, the change
    // journal) names: nothing is left to apply.
    if (ok) m_aRefreshFlags.clear();
    if (IsOpen()) ReleaseDatabaseLock();
    else m_nDbLockDepth = 0;
    CloseWaitBox(box);
    if (!ok && !IsOpen()) {
        GetResponse("Refreshing the database from the file failed, and the database was closed.\nOpen it again "
                    "with File, Open.",
                    MB_OK);
        return false;
    }
    // Told once: the next refreshes try again without asking until one succeeds.
    if (!ok && !m_bReloadFailureTold)
        GetResponse("Refreshing the database from the file failed. The changes made by other users are not "
                    "shown.\nClose the database and open it again.",
                    MB_OK);
    m_bReloadFailureTold = !ok;
    return ok;
}

bool CDatabase::ReloadAll(CDialogWaitBox* waitBox)
{
    std::unordered_map<uint32_t, void*> kept[DB_NUM_TABLES + 1];
    for (uint8_t t = 1; t <= DB_NUM_TABLES; ++t) kept[t] = DetachObjects(t);
    // The formats too stay at their address: the defaults and then the file's values are
    // written into them.
    std::vector<std::unique_ptr<stFormatRecord>> formats = std::move(m_aFormats);
    m_aFormats.clear();
    ClearDatabase();
    m_aFormats = std::move(formats);
    SetDefaultFormats();
    SetDefaultPageLayouts();
    bool ok = LoadDatabaseFile(waitBox, nullptr);
    for (uint8_t t = 1; t <= DB_NUM_TABLES; ++t) AdoptObjects(t, kept[t]);
    TellTableRefreshed(0xFF);
    // A failed load closed the file under the open database: the desk ends it as its close
    // command does, once the command in progress has returned.
    if (!ok && !IsOpen() && m_bDatabaseOpen && GetMessageWindow() != nullptr)
        ui::PostMessage(GetMessageWindow(), WM_MAINFRAME_MSG, MAINFRAME_MSG_CLOSE_DATABASE, 0);
    return ok;
}

void CDatabase::TellTableRefreshed(uint8_t table)
{
    ++m_nRefreshCount;
    Ui().TableRefreshed(table);
    // Any item table may change what a grid shows (a lesson moved, a payment made).
    for (ui::Window* grid : {m_pScheduleGrid, m_pTeacherGrid, m_pRoomGrid})
        if (grid) {
            grid->PostMessage(ui::WM_USER + 5, 0, 0);
            break;
        }
}

void CDatabase::RefreshTable(uint8_t table, uint32_t key)
{
    if (DiagnosticLevel > 1) WriteDiagnosticFormat("CDatabase::RefreshTable(%u, %u)\n", static_cast<unsigned>(table), key);
    m_aLoadMessages.clear();
    switch (table) {
    case 1: ReadConfigurationTable(); break;
    case 2: ReadVarRecord(); break;
    case 3:
        if (key == kKeyWhole) ReadFormatRecordTable();
        else ReadFormatRecord(key);
        break;
    case 4:
        if (key == kKeyWhole) ReadPageLayoutTable();
        else ReadPageLayoutRecord(key);
        break;
    default:
        if (!IsItemTable(table)) return;
        if (key == kKeyWhole) {
            std::unordered_map<uint32_t, void*> kept = DetachObjects(table);
            ClearTable(table);
            ReadTable(table, nullptr);
            AdoptObjects(table, kept);
        } else if (key == kKeySequence) {
            ReadTableSequence(table, nullptr);
        } else {
            RefreshItem(table, key);
        }
        break;
    }
    TellTableRefreshed(table);
    if (!m_aLoadMessages.empty()) ShowReportLines("Refresh report", m_aLoadMessages);
}

void CDatabase::ReadTableSequence(uint8_t table, CDialogWaitBox* waitBox)
{
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDatabase::ReadTableSequence %s\n", GetTableNameText(table).c_str());
    if (!IsItemTable(table)) return;
    std::vector<uint32_t> locs;
    for (const stDataHeader& h : GetHeaderArray())
        if (h.nTable == table && h.nSubTable == 0 && h.cStatus != DB_STATUS_DELETED && h.cStatus != DB_STATUS_MARKDEL)
            locs.push_back(h.nCurrLoc);
    if (waitBox) waitBox->SetTotal(static_cast<int>(locs.size()));
    std::vector<stIndex>& index = m_aIndex[table];
    for (size_t i = 0; i < locs.size(); ++i) {
        if (waitBox) waitBox->SetProgress(static_cast<int>(i + 1));
        stDataHeader h;
        if (!ReadDbHeader(locs[i], h, true) || h.nDataLen < 4) continue;
        int at = FindItemIndex(table, h.nKey);
        if (at < 0) continue;
        uint8_t raw[4];
        if (ReadDbBlock(locs[i] + DB_HEADER_LEN, raw, 4, true) != 4) continue;
        uint32_t sequence = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
        index[at].nSequence = sequence;
        VisitTableItem(table, index[at].pItem, [&](auto& r) { r.m_nSequence = static_cast<int32_t>(sequence); });
    }
    if (!index.empty()) SortBySecondWord(index, &stIndex::nSequence, waitBox);
    if (!IsSequenceContiguous(index, &stIndex::nSequence)) LockAndSaveSequence(table);
}

bool CDatabase::ReadConfigurationTable()
{
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDatabase::ReadConfigurationTable, Timer=%s\n", GetTimerText().c_str());
    for (const stDataHeader& h : GetHeaderArray())
        if (h.nTable == 1 && h.nKey == 1 && h.nSubTable == 0 && h.cStatus != DB_STATUS_DELETED &&
            h.cStatus != DB_STATUS_MARKDEL)
            return ReadConfigurationRecord(h) != 0;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Refresh suspension

void CDatabase::DisableRefreshOn(const std::string& caller)
{
    ++m_nDisableRefreshCount;
    m_bDisableDataRefresh = true;
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("CDatabase::DisableRefreshOn %s, Timer=%s, count %u\n", caller.c_str(),
                                GetTimerText().c_str(), m_nDisableRefreshCount);
        WriteDiagnosticMsg();
    }
    Ui().ShowUsers(m_nUsersOnLine, false);
}

void CDatabase::DisableRefreshOff(const std::string& caller)
{
    if (m_nDisableRefreshCount > 0) --m_nDisableRefreshCount;
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("CDatabase::DisableRefreshOff %s, Timer=%s, count %u\n", caller.c_str(),
                                GetTimerText().c_str(), m_nDisableRefreshCount);
        WriteDiagnosticMsg();
    }
    if (m_nDisableRefreshCount > 0 || !m_bDatabaseOpen) return;
    m_bDisableDataRefresh = false;
    Ui().ShowUsers(m_nUsersOnLine, true);
    if (m_bRefreshPending || !m_aRefreshFlags.empty())
        LockAndRefreshDatabase("refresh database", 0, 0, 0, 1);
}
