// CDatabase: adding, editing, saving and deleting items in the one order every change follows
// (record lock, database lock and refresh, write, index, notices, record unlock, database
// unlock); the reference checks before a delete, and the person cascade.

#include "database/Database.h"

#include "database/CreditLedger.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/Money.h"
#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "widgets/DialogWaitBox.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "records/PurchaseMoney.h"

namespace {

void Trace(const std::string& text)
{
    if (DiagnosticLevel > 0) WriteDiagnosticString(text);
}

// Writes the deleting user and time into a record's second stamp (records that carry one).
template <class R>
void StampDeleted(R& record, uint8_t user)
{
    if constexpr (requires { record.m_dStamp2Date; record.m_cStamp2User; }) {
        record.m_dStamp2Date = GetNow();
        record.m_cStamp2User = user;
    }
}

}  // namespace

int CDatabase::EditItemDialog(uint8_t table, void* item, int isNew, const stDataToken* context)
{
    if (item == nullptr) return 2;
    switch (table) {
    case TABLE_CATEGORY: return EditCategory(static_cast<CCategory*>(item), isNew, context);
    case TABLE_PERSON: return EditPerson(static_cast<CPerson*>(item), isNew, context);
    case TABLE_PACKAGE: return EditPackage(static_cast<CPackageRecord*>(item), isNew, context);
    case TABLE_PURCHASE: return EditPurchaseRecord(static_cast<CPurchaseRecord*>(item), isNew, context);
    case TABLE_PAYMENT: return EditPaymentRecord(static_cast<CPaymentRecord*>(item), isNew, context);
    case TABLE_SCHEDULE:
        return EditScheduleItem(static_cast<CScheduleRecord*>(item), isNew, context);
    case TABLE_PRICELIST:
        return EditPriceListItem(static_cast<CPriceListItem*>(item), isNew, context);
    default:
        return 2;
    }
}

int CDatabase::EditPriceListItem(CPriceListItem* item, int isNew, const stDataToken* context)
{
    if (item == nullptr) return 2;
    // A new item's kind letter is the request's type (0: merchandise).
    if (isNew == 1) item->m_cKind = context ? context->type : 0;
    return Ui().EditItemDialog(*this, TABLE_PRICELIST, item, isNew, context);
}

int CDatabase::EditScheduleItem(CScheduleRecord* item, int isNew, const stDataToken* context)
{
    if (item == nullptr) return 2;
    if (isNew == 1 && context != nullptr) {
        // The hint: the kind letter, the date the item starts at and the teacher (-1: none).
        const stDataToken& hint = *context;
        item->m_dFirstDate = hint.date;
        item->m_dLastDate = hint.date;
        item->m_cKind = hint.type == 'S' ? 'S' : 'N';
        if (hint.index1 != -1) item->m_nTeacher = static_cast<uint32_t>(hint.index1);
    }
    return Ui().EditItemDialog(*this, TABLE_SCHEDULE, item, isNew, context);
}

// ---------------------------------------------------------------------------------------------
// Add

int CDatabase::AddTableItem(uint8_t table, uint32_t insertLoc, void* templ, int editFlag, uint32_t tokenInsert,
                            const stDataToken* context, const std::function<bool(uint32_t newCode)>& storeWith)
{
    const std::string name = GetTableNameText(table);
    std::vector<stIndex>* index = GetItemList(table);
    if (index == nullptr) return 2;
    uint32_t insertCode = LOC_NONE;
    if (insertLoc != LOC_NONE && insertLoc < index->size()) insertCode = (*index)[insertLoc].nCode;
    Trace(Format("CDatabase::AddTableItem %s, insert loc %u, insert code %u, token insert %u\n", name.c_str(),
                 insertLoc, insertCode, tokenInsert));
    void* item = GetNewItemPointer(table, context);
    if (item == nullptr) return 2;
    bool showDialog = true;
    int isNew = 1;
    if (templ != nullptr) {
        CopyItem(table, templ, item, 1);
        showDialog = editFlag == 1;
        // A new record copied from another (a converted purchase).
        isNew = 2;
    }
    // A new person's sheet stores purchases and payments under the code it gave the person: when
    // the person is not saved after all, they go too.
    const uint32_t unsavedPerson =
        table == TABLE_PERSON && showDialog && isNew == 1 ? static_cast<CPerson*>(item)->m_nCode : NO_CODE;
    uint32_t copiedFrom = NO_CODE;
    if (templ != nullptr) VisitTableItem(table, templ, [&copiedFrom](auto& r) { copiedFrom = r.m_nCode; });
    // Run by the dialog at its OK (`fromDialog`: a refusal or failure keeps the item with what was
    // typed, the sheet's credits and the receipt offers for its next OK) or after it closed.
    bool indexed = false;
    auto store = [&](bool fromDialog) -> eStoreOutcome {
        // Once indexed, the item is the stored record: stored again it would stand in the index
        // twice, under two codes, as one object.
        if (indexed) return STORE_DONE;
        // A record the clerk made in its editor is asked about; a copy the program makes (a
        // converted purchase, an import) books what its source booked.
        std::set<std::string> approved;
        if (showDialog && !AskBeforeStore(table, item, approved)) return STORE_REFUSED;
        if (!LockForSave("save data", table, true)) {
            Trace(Format("CDatabase::AddTableItem %s, %u ABORT\n", name.c_str(), insertCode));
            return STORE_LOCK_REFUSED;
        }
        // Tested on the tables as the lock found them: another desk may have deleted what the
        // record names, or refunded the same payment, meanwhile.
        const std::string refused = StoreRefusal(table, item, copiedFrom);
        if (!refused.empty()) {
            ReleaseDatabaseLock();
            Trace(Format("CDatabase::AddTableItem %s, %u ABORT\n", name.c_str(), insertCode));
            GetResponse(refused, MB_OK);
            return STORE_REFUSED;
        }
        uint32_t codeBefore = NO_CODE;
        VisitTableItem(table, item, [&codeBefore](auto& r) { codeBefore = r.m_nCode; });
        std::string text;
        CDialogWaitBox* box = ShowWaitBox(DescribeRecord(text, table, item, "Save"), false, 0, kWaitBoxDelayMs);
        m_nLastSavedCode = LOC_NONE;
        uint32_t newCode = LOC_NONE;
        // The sheet's credits are written first, the record only once they are; they are put
        // back when it is not. In the file they are one change, with the record written beside it.
        std::optional<CDbEngine::ChangeScope> change;
        if (m_pSheetLedger || storeWith) change.emplace(*this);
        uint32_t loc = WriteSheetCredits() ? SaveItem(table, item, &newCode) : LOC_NONE;
        bool besideRefused = false;
        if (loc != LOC_NONE && storeWith) {
            m_sStoreRefusal.clear();
            if (!storeWith(newCode)) {
                // What was written goes back with the finish below.
                besideRefused = !m_sStoreRefusal.empty();
                change->Abandon();
            }
        }
        if (loc == LOC_NONE) WriteBackSheetCredits();
        if (change && !FinishMoneyChange(*change) && loc != LOC_NONE) {
            loc = LOC_NONE;
            WriteBackSheetCredits();
        }
        if (loc != LOC_NONE) {
            AddItemToIndex(table, item, loc, insertCode);
            indexed = true;
            if (table == TABLE_PERSON) SortRecordsPerson();
            NotifyDataModified(table, newCode, loc);
            SaveTableSequence(table, 1, box);
            m_nLastSavedCode = newCode;
            if (templ != nullptr) CopyItem(table, item, templ, 0);
        } else if (fromDialog) {
            // The dialog goes on with the record as it was typed.
            VisitTableItem(table, item, [codeBefore](auto& r) { r.m_nCode = codeBefore; });
        }
        if (loc != LOC_NONE || !fromDialog) SettleSheetLedger(loc != LOC_NONE);
        ReleaseDatabaseLock();
        CloseWaitBox(box);
        if (besideRefused) TellStoreRefusal();
        if (loc != LOC_NONE || !fromDialog) SettleReceiptOffers();
        if (loc != LOC_NONE) return STORE_DONE;
        return besideRefused ? STORE_REFUSED : STORE_WRITE_FAILED;
    };
    int result = 1;
    eStoreOutcome outcome = STORE_NOT_RUN;
    if (showDialog) {
        stDialogStore step{item, [&]() {
                               outcome = store(true);
                               return outcome == STORE_DONE;
                           }};
        result = RunRecordDialog(step, [&]() { return EditItemDialog(table, item, isNew, context); });
        if (result != 1) {
            // Stored at its OK, yet ended otherwise: the record stands.
            if (outcome == STORE_DONE) return 1;
            DeleteItemPointer(table, item);
            SettleSheetLedger(false);
            SettleReceiptOffers();
            return result;
        }
    }
    if (outcome != STORE_DONE) outcome = store(false);
    if (outcome != STORE_DONE) {
        DeleteItemPointer(table, item);
        SettleSheetLedger(false);
        SettleReceiptOffers();
        if (outcome == STORE_LOCK_REFUSED) RemoveUnsavedPersonRecords(unsavedPerson);
        else if (outcome == STORE_WRITE_FAILED && !RemoveRecordsOfUnsavedPerson(unsavedPerson))
            KeepUnsavedPerson(unsavedPerson);
        result = 2;
    }
    Trace(Format("CDatabase::AddTableItem EXIT %s\n", name.c_str()));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Edit

int CDatabase::EditTableItem(uint8_t table, uint32_t code, const stDataToken* context)
{
    const std::string name = GetTableNameText(table);
    if (!IsOpen()) return 2;
    // The record lock must go to the file now at the path, with this copy's view of it current,
    // also inside a window that holds the refresh back.
    if (!RefreshBeforeCommand()) {
        if (!m_sSaveRefusal.empty()) GetResponse(m_sSaveRefusal, MB_OK);
        return 2;
    }
    const host::FileId lockedFile = GetFile().Identity();
    uint32_t loc = LockRecord(table, code);
    if (loc == LOC_NONE) return 2;
    auto unlockRecord = [&]() {
        if (GetFile().Identity() == lockedFile) UnlockRecord(loc, table, code);
        else SendUnlockNotice(table, code);
    };
    Trace(Format("CDatabase::EditTableItem %s, %u, from loc %u\n", name.c_str(), code, loc));
    // Edited on what the file holds now that nobody else can change it: an earlier save by
    // another desk is never overwritten by a stale copy.
    RefreshItem(table, code);
    void* stored = GetItem(table, code);
    if (stored == nullptr) {
        unlockRecord();
        GetResponse("Error in retrieving item to edit.", MB_OK);
        return 2;
    }
    void* copy = GetNewItemPointer(table, nullptr);
    CopyItem(table, stored, copy, 0);
    std::vector<stClassLessons> classLessons;
    // Run by the dialog at its OK (`fromDialog`: a refusal or failure keeps the copy with what was
    // typed, the record lock, the sheet's credits and the receipt offers for its next OK) or after
    // it closed (every outcome ends the edit).
    auto store = [&](bool fromDialog) -> eStoreOutcome {
        // The students booked on class dates the edit changes are asked about before the lock.
        classLessons.clear();
        if (table == TABLE_PRICELIST && stored == GetItem(table, code) &&
            !AskClassLessons(*static_cast<const CPriceListItem*>(stored), *static_cast<CPriceListItem*>(copy),
                             classLessons)) {
            if (!fromDialog) unlockRecord();
            return STORE_REFUSED;
        }
        std::set<std::string> approved;
        if (stored == GetItem(table, code) && !AskBeforeStore(table, copy, approved)) {
            if (!fromDialog) unlockRecord();
            return STORE_REFUSED;
        }
        if (!LockForSave("save edited data", table, true)) {
            if (!fromDialog) {
                SettleSheetLedger(false);
                SettleReceiptOffers();
                unlockRecord();
            }
            Trace(Format("CDatabase::EditTableItem %s, %u ABORT\n", name.c_str(), code));
            return STORE_LOCK_REFUSED;
        }
        std::string text;
        CDialogWaitBox* box = ShowWaitBox(DescribeRecord(text, table, copy, "Save"), false, 0, kWaitBoxDelayMs);
        const int at = FindItemIndex(table, code);
        bool saved = false;
        const std::string refused = at >= 0 ? StoreRefusal(table, copy) : std::string();
        if (at >= 0 && refused.empty()) {
            stIndex& entry = (*GetItemList(table))[at];
            // The stored object takes the edit only once it is written: a refused or failed write
            // leaves every window showing what the file holds.
            std::optional<CDbEngine::ChangeScope> change;
            if (m_pSheetLedger) change.emplace(*this);
            uint32_t newLoc = WriteSheetCredits() ? SaveItem(table, copy, nullptr) : LOC_NONE;
            if (newLoc == LOC_NONE) WriteBackSheetCredits();
            if (change && !FinishMoneyChange(*change) && newLoc != LOC_NONE) {
                newLoc = LOC_NONE;
                WriteBackSheetCredits();
            }
            saved = newLoc != LOC_NONE;
            Trace(Format("CDatabase::EditTableItem save %s, %u at loc %u (old loc %u)\n", name.c_str(), code, newLoc,
                         loc));
            if (newLoc != LOC_NONE) {
                CopyItem(table, copy, entry.pItem, 0);
                entry.nFileLoc = newLoc;
                NotifyDataModified(table, code, newLoc);
                if (table == TABLE_PERSON) SortRecordsPerson();
            }
        }
        // A record deleted at another desk ends the edit, also at a dialog's OK.
        const bool ends = saved || at < 0 || !fromDialog;
        if (ends) {
            SettleSheetLedger(saved);
            unlockRecord();
        }
        ReleaseDatabaseLock();
        CloseWaitBox(box);
        // Asked once no desk waits on this one's database lock.
        if (at < 0) GetResponse(kDeletedElsewhere, MB_OK);
        if (!refused.empty()) GetResponse(refused, MB_OK);
        if (ends) SettleReceiptOffers();
        if (saved) return STORE_DONE;
        if (at < 0) return STORE_GONE;
        return refused.empty() ? STORE_WRITE_FAILED : STORE_REFUSED;
    };
    eStoreOutcome outcome = STORE_NOT_RUN;
    stDialogStore step{copy, [&]() {
                           outcome = store(true);
                           return outcome == STORE_DONE || outcome == STORE_GONE;
                       }};
    const int result = RunRecordDialog(step, [&]() { return EditItemDialog(table, copy, 0, context); });
    if (outcome != STORE_DONE && outcome != STORE_GONE) {
        if (result != 1) {
            unlockRecord();
            DeleteItemPointer(table, copy);
            SettleSheetLedger(false);
            SettleReceiptOffers();
            Trace(Format("CDatabase::EditTableItem %s, %u EXIT\n", name.c_str(), code));
            return result;
        }
        outcome = store(false);
    }
    DeleteItemPointer(table, copy);
    if (outcome == STORE_DONE) MoveClassLessons(classLessons);
    Trace(Format("CDatabase::EditTableItem %s, %u EXIT\n", name.c_str(), code));
    return outcome == STORE_DONE ? 1 : 2;
}

int CDatabase::RunRecordDialog(stDialogStore& step, const std::function<int()>& run)
{
    m_aDialogStores.push_back(&step);
    const int result = run();
    m_aDialogStores.pop_back();
    return result;
}

int CDatabase::StoreFromDialog(const void* item)
{
    for (size_t at = m_aDialogStores.size(); at-- > 0;) {
        if (m_aDialogStores[at]->item != item) continue;
        // A sheet open on the record takes its road out of reach of whatever is opened from the
        // sheet: the sheet's OK alone stores it (CSheetStore::Store).
        for (const stSheetFrame& sheet : m_aSheetFrames)
            if (sheet.record == item && sheet.depth > at) return -1;
        return m_aDialogStores[at]->store() ? 1 : 0;
    }
    return -1;
}

int CDatabase::RunDialogStore(const void* item, size_t below)
{
    for (size_t at = std::min(below, m_aDialogStores.size()); at-- > 0;)
        if (m_aDialogStores[at]->item == item) return m_aDialogStores[at]->store() ? 1 : 0;
    return -1;
}

int CDatabase::RunStoringDialog(const void* item, const std::function<int()>& store,
                                const std::function<int()>& run)
{
    int stored = -1;
    stDialogStore step{item, [&]() {
                           stored = store();
                           return stored != 0;
                       }};
    const int result = RunRecordDialog(step, run);
    if (stored == 1) return 1;
    if (result != 1 || stored != -1) return 2;
    return store() == 1 ? 1 : 2;
}

int CDatabase::RunEntryDialog(uint8_t table, void* record, const void* entry, const std::function<void()>& apply,
                              const std::function<int()>& run)
{
    bool applied = false;
    stDialogStore step{entry, [&]() {
                           void* before = GetNewItemPointer(table, nullptr);
                           CopyItem(table, record, before, 0);
                           apply();
                           applied = StoreFromDialog(record) != 0;
                           if (!applied) CopyItem(table, before, record, 0);
                           DeleteItemPointer(table, before);
                           return applied;
                       }};
    const int result = RunRecordDialog(step, run);
    if (applied) return 1;
    if (result == 1) apply();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Save an item changed in memory

int CDatabase::SaveModifiedItem(uint8_t table, uint32_t code, void* item)
{
    const std::string name = GetTableNameText(table);
    Trace(Format("CDatabase::SaveModifiedItem %s, %u\n", name.c_str(), code));
    if (!IsOpen() || item == nullptr || GetItemList(table) == nullptr) return 0;
    if (TestRecordLockByKey(table, code, 2) != 0) {
        GetResponse("This data item is locked by another user." + LockHolderNote(table, code), MB_OK);
        if (DiagnosticLevel > 1) WriteDiagnosticFormat("CDatabase::SaveModifiedItem %s, %u CANCEL\n", name.c_str(), code);
        return 0;
    }
    // The caller's changes, kept apart from what the refresh may read into its object.
    void* changes = GetNewItemPointer(table, nullptr);
    CopyItem(table, item, changes, 0);
    std::set<std::string> approved;
    if (item != GetItem(table, code) && !AskBeforeStore(table, changes, approved)) {
        DeleteItemPointer(table, changes);
        return 0;
    }
    if (!LockForSave("save modified data", 0, false)) {
        if (DiagnosticLevel > 1) WriteDiagnosticFormat("CDatabase::SaveModifiedItem %s, %u ABORT\n", name.c_str(), code);
        CopyItem(table, changes, item, 0);
        DeleteItemPointer(table, changes);
        return 0;
    }
    if (HeldByAnotherUser(table, code)) {
        const std::string holder = LockHolderNote(table, code);
        ReleaseDatabaseLock();
        GetResponse("This data item is locked by another user." + holder, MB_OK);
        if (DiagnosticLevel > 1) WriteDiagnosticFormat("CDatabase::SaveModifiedItem %s, %u CANCEL\n", name.c_str(), code);
        CopyItem(table, changes, item, 0);
        DeleteItemPointer(table, changes);
        return 0;
    }
    int at = FindItemIndex(table, code);
    const std::string refused = at >= 0 ? StoreRefusal(table, changes) : std::string();
    if (!refused.empty()) {
        // Nothing stored: a caller that changed the stored object sees what the file holds again.
        if (item == GetItem(table, code)) RefreshItem(table, code);
        ReleaseDatabaseLock();
        DeleteItemPointer(table, changes);
        GetResponse(refused, MB_OK);
        SettleReceiptOffers();
        return 0;
    }
    std::string text;
    CDialogWaitBox* box = ShowWaitBox(DescribeRecord(text, table, changes, "Save"), false, 0, kWaitBoxDelayMs);
    uint32_t loc = 0;
    // The caller's object (which may be the stored one) takes the changes once they passed the gate.
    CopyItem(table, changes, item, 0);
    m_sStoreRefusal.clear();
    if (at >= 0) loc = SaveModifiedItemAfterLock(table, code, changes, at, 1);
    ReleaseDatabaseLock();
    CloseWaitBox(box);
    DeleteItemPointer(table, changes);
    if (at < 0) GetResponse(kDeletedElsewhere, MB_OK);
    TellStoreRefusal();
    SettleReceiptOffers();
    return loc != 0 && loc != LOC_NONE ? 1 : 0;
}

bool CDatabase::HeldByAnotherUser(uint8_t table, uint32_t code)
{
    return FindItemIndex(table, code) >= 0 && TestRecordLockByKey(table, code, 2) != 0;
}

// ---------------------------------------------------------------------------------------------
// Delete

int CDatabase::DeleteTableItem(uint8_t table, uint32_t code, int checkReferences,
                               const std::function<bool(const void* item)>& stillShown)
{
    const std::string name = GetTableNameText(table);
    Trace(Format("CDatabase::DeleteTableItem %s, %u\n", name.c_str(), code));
    if (!IsOpen()) return 2;
    if (TestRecordLockByKey(table, code, 2) != 0) {
        Trace(Format("CDatabase::DeleteTableItem %s, %u ABORT\n", name.c_str(), code));
        GetResponse(Format("%s locked by another user", name.c_str()) + LockHolderNote(table, code), MB_OK);
        return 2;
    }
    // The check reads what the other desks have saved up to now (its questions are asked before
    // the database lock is taken).
    if (checkReferences == 1 && (!m_aRefreshFlags.empty() || IsFileReplaced()))
        LockAndRefreshDatabase("refresh database", 0, 0, 0, 1);
    if (checkReferences == 1 && FindItemIndex(table, code) < 0) {
        GetResponse(kDeletedElsewhere, MB_OK);
        return 2;
    }
    if (checkReferences == 1 && !CanDeleteItem(table, code)) {
        Trace(Format("CDatabase::DeleteTableItem %s, %u ABORT\n", name.c_str(), code));
        return 2;
    }
    // A person's dependants are asked about now too: no desk waits on this one's lock while a
    // question is open.
    stPersonCascade cascade;
    if (table == TABLE_PERSON) AskPersonCascade(code, cascade);
    // A purchase that goes (alone or with its person) gives its credit entries back, as deleting
    // the entry does: the credits are held now, so that no desk spends them meanwhile, and
    // written under this delete's lock. A delete inside another gives them to the outer one's.
    CCreditLedger ledger(*this);
    stCreditsBack back{&ledger, table == TABLE_PERSON ? code : NO_CODE};
    stCreditsBack* const outerBack = m_pCreditsBack;
    const bool ownsBack = outerBack == nullptr && (table == TABLE_PURCHASE || table == TABLE_PERSON);
    if (ownsBack && !HoldCreditsOf(table == TABLE_PERSON ? cascade.purchases : std::vector<uint32_t>{code}, ledger))
        return 2;
    std::vector<uint32_t> dependents;
    if (table == TABLE_PERSON) dependents = {TABLE_PERSON, TABLE_PURCHASE, TABLE_PAYMENT, TABLE_SCHEDULE};
    if (!LockAndRefreshDatabaseList(Format("Deleting item code %u in %s", code, name.c_str()), table, 1,
                                    dependents.empty() ? nullptr : &dependents, 0)) {
        Trace(Format("CDatabase::DeleteTableItem %s, %u ABORT\n", name.c_str(), code));
        if (!m_sSaveRefusal.empty()) GetResponse(m_sSaveRefusal + "\nNothing was deleted.", MB_OK);
        return 2;
    }
    int at = FindItemIndex(table, code);
    if (at < 0) {
        // Gone from the tables as the lock's refresh read them: another desk deleted it first.
        ReleaseDatabaseLock();
        GetResponse(kDeleteFinishedElsewhere, MB_OK);
        return 2;
    }
    if (HeldByAnotherUser(table, code)) {
        const std::string holder = LockHolderNote(table, code);
        ReleaseDatabaseLock();
        Trace(Format("CDatabase::DeleteTableItem %s, %u ABORT\n", name.c_str(), code));
        GetResponse(Format("%s locked by another user", name.c_str()) + holder, MB_OK);
        return 2;
    }
    // The answers were given on the tables as they stood; another desk may have started using the
    // item since. Told once no desk waits on this one's lock.
    std::string refusal = checkReferences == 1 ? FindDeleteRefusal(table, code) : std::string();
    if (refusal.empty() && table == TABLE_PERSON && !PersonCascadeHolds(cascade)) refusal = kChangedElsewhere;
    if (refusal.empty() && stillShown && !stillShown((*GetItemList(table))[at].pItem)) refusal = kChangedElsewhere;
    if (!refusal.empty()) {
        ReleaseDatabaseLock();
        Trace(Format("CDatabase::DeleteTableItem %s, %u ABORT\n", name.c_str(), code));
        GetResponse(refusal, MB_OK);
        return 2;
    }
    std::string text;
    CDialogWaitBox* box =
        ShowWaitBox(DescribeRecord(text, table, (*GetItemList(table))[at].pItem, "Delete"), false, 0, kWaitBoxDelayMs);
    // What goes and the credits it gives back are one change in the file.
    // A write that fails on the way puts back what went, the credits not given back.
    std::optional<CDbEngine::ChangeScope> change;
    if (ownsBack) change.emplace(*this);
    bool deleted =
        DeleteCheckedItem(table, code, table == TABLE_PERSON ? &cascade : nullptr, ownsBack ? &back : nullptr);
    // The credits given back are written with it; one that cannot be written puts back the whole.
    if (ownsBack && deleted && !ledger.Write()) deleted = false;
    if (!deleted && change) change->Abandon();
    if (ownsBack && deleted) ledger.Commit();
    const bool finished = (!change || FinishMoneyChange(*change)) && deleted;
    SaveTableSequence(table, 1, box);
    ReleaseDatabaseLock();
    CloseWaitBox(box);
    Trace(Format("CDatabase::DeleteTableItem %s, %u EXIT\n", name.c_str(), code));
    return finished ? 1 : 2;
}

bool CDatabase::DeleteCheckedItem(uint8_t table, uint32_t code, const stPersonCascade* cascade, stCreditsBack* back)
{
    const int at = FindItemIndex(table, code);
    if (at < 0) return false;
    void* item = (*GetItemList(table))[at].pItem;
    const stPersonCascade* const outer = m_pPersonCascade;
    stCreditsBack* const outerBack = m_pCreditsBack;
    if (cascade != nullptr) m_pPersonCascade = cascade;
    if (back != nullptr) m_pCreditsBack = back;
    // The purchase as read under the lock: its credit entries are the ones that go with it.
    CPurchaseRecord going;
    if (table == TABLE_PURCHASE) CopyItem(table, item, &going, 0);
    const bool deleted = DeleteItemRecord(table, item, (*GetItemList(table))[at].nFileLoc);
    m_pCreditsBack = outerBack;
    m_pPersonCascade = outer;
    // A write that failed keeps the item, as the disk still has it (a run stops at the first).
    if (!deleted || WriteStopped()) return false;
    stCreditsBack* const givenTo = back != nullptr ? back : outerBack;
    if (table == TABLE_PURCHASE && givenTo != nullptr) GiveBackCreditsOf(going, *givenTo);
    // The cascade may have moved entries of this table; the entry is looked up again.
    const int now = FreeItem(table, code);
    if (now >= 0) GetItemList(table)->erase(GetItemList(table)->begin() + now);
    NotifyDataModified(table, code, LOC_NONE);
    return true;
}

bool CDatabase::HoldCreditsOf(const std::vector<uint32_t>& purchases, CCreditLedger& ledger)
{
    for (uint32_t c : purchases) {
        const auto* p = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, c));
        if (p == nullptr) continue;
        for (const auto& e : p->m_Payments)
            if (e->m_cKind == 'c' && e->m_nReference != NO_CODE && ledger.Hold(e->m_nReference) == 0) return false;
    }
    return true;
}

void CDatabase::GiveBackCreditsOf(const CPurchaseRecord& purchase, const stCreditsBack& back)
{
    if (back.ledger == nullptr || purchase.m_nStatus >= 0) return;
    const uint32_t payer = purchase.GetPayer();
    const bool payerStays = payer != back.nPersonGoing && GetItem(TABLE_PERSON, payer) != nullptr;
    for (const auto& e : purchase.m_Payments) {
        if (e->m_cKind != 'c' || purchase.IsCreditGivenBack(*e)) continue;
        if (payerStays) back.ledger->GiveBackEntry(e->m_nReference, e->m_dAmount, payer, e->m_sDescription);
        else back.ledger->GiveBack(e->m_nReference, e->m_dAmount);
    }
}

bool CDatabase::DeleteItemRecord(uint8_t table, void* item, uint32_t loc)
{
    if (item == nullptr) return false;
    bool whole = true;
    if (table == TABLE_PERSON) {
        const uint32_t person = static_cast<CPerson*>(item)->m_nCode;
        // Asked before the lock by the delete; a caller without it (the purge) asks here.
        stPersonCascade asked;
        const stPersonCascade* plan = m_pPersonCascade;
        if (plan == nullptr || plan->nPerson != person) {
            AskPersonCascade(person, asked);
            plan = &asked;
        }
        m_pPersonCascade = nullptr;
        whole = RemovePersonFromPurchases(person, &plan->purchases);
        for (uint32_t c : plan->payments)
            if (GetItem(TABLE_PAYMENT, c) != nullptr) whole = DeleteTableItem(TABLE_PAYMENT, c, 0) == 1 && whole;
        for (uint32_t c : plan->schedules)
            if (GetItem(TABLE_SCHEDULE, c) != nullptr) whole = DeleteTableItem(TABLE_SCHEDULE, c, 0) == 1 && whole;
        int at = FindItemIndex(TABLE_PERSON, person);
        if (at >= 0) loc = (*GetItemList(TABLE_PERSON))[at].nFileLoc;
    }
    // The block is kept marked deleted, with who deleted it and when in its second stamp.
    uint32_t keptAt = loc;
    bool stamped = false;
    VisitTableItem(table, item, [&](auto& r) {
        if constexpr (requires { r.m_dStamp2Date; }) {
            StampDeleted(r, GetCurrentUserCode());
            stamped = true;
        }
    });
    if (stamped) {
        uint32_t rewritten = SaveItem(table, item, nullptr);
        if (rewritten != LOC_NONE) keptAt = rewritten;
    }
    return keptAt != LOC_NONE && DeleteRecord(keptAt, 0, true) == 1 && whole;
}

int CDatabase::FreeItem(uint8_t table, uint32_t code)
{
    int at = FindItemIndex(table, code);
    if (at < 0) return -1;
    stIndex& e = (*GetItemList(table))[at];
    RetireItem(table, e.pItem);
    e.pItem = nullptr;
    return at;
}

// ---------------------------------------------------------------------------------------------
// Reference checks

bool CDatabase::CanDeleteItem(uint8_t table, uint32_t code)
{
    switch (table) {
    case TABLE_CATEGORY: return CanDeleteCategory(code);
    case TABLE_PERSON: return CanDeletePerson(code);
    case TABLE_PRICELIST: return CanDeletePriceListItem(code);
    case TABLE_PACKAGE:
        return ConfirmLosingData("Are you sure you want to delete package list item?" + DeleteNote(table, code));
    case TABLE_PURCHASE: {
        // A purchase with money received or refunded on it goes only at the level that removes
        // that money.
        const auto* purchase = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
        const auto money = [](const auto& p) { return p->m_cKind == 'R' || p->m_cKind == 'F'; };
        if (purchase != nullptr && std::any_of(purchase->m_Payments.begin(), purchase->m_Payments.end(), money) &&
            CheckUserLevel(MoneyDeleteLevel(), GetUserAccessLevel()) != 1)
            return false;
        return ConfirmLosingData("Are you sure you want to delete purchase item?" + DeleteNote(table, code));
    }
    case TABLE_PAYMENT: return CanDeletePayment(code);
    case TABLE_SCHEDULE:
        return ConfirmLosingData("Are you sure you want to delete schedule item?" + DeleteNote(table, code));
    default: return true;
    }
}

std::string CDatabase::DeleteNote(uint8_t table, uint32_t code)
{
    auto personName = [this](uint32_t person) {
        std::string name;
        if (person != NO_CODE && GetItem(TABLE_PERSON, person) != nullptr) GetPersonName(name, person, 1);
        return name;
    };
    switch (table) {
    case TABLE_PERSON: {
        const auto* person = static_cast<const CPerson*>(GetItem(TABLE_PERSON, code));
        if (person == nullptr) return {};
        const stPersonDependants goes = FindPersonDependants(code);
        uint32_t purchases = 0;
        double paidOnPurchases = 0.0;
        for (uint32_t c : goes.purchases) {
            const auto* p = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, c));
            if (p == nullptr || p->m_nPerson != code) continue;
            ++purchases;
            paidOnPurchases += p->GetReceived();
        }
        uint32_t payments = 0;
        double money = 0.0;
        for (const auto& group : goes.payments)
            for (uint32_t c : group)
                if (const auto* r = static_cast<const CPaymentRecord*>(GetItem(TABLE_PAYMENT, c))) {
                    ++payments;
                    money += r->m_dAmount;
                }
        return Format("\n%s, %s [Code %u]\nGoing with the person: %u purchases (%.2f paid on them), %u payments "
                      "(%.2f), %u schedule items.",
                      person->m_sLastName.c_str(), person->m_sFirstName.c_str(), code, purchases, paidOnPurchases,
                      payments, money, static_cast<unsigned>(goes.schedules.size()));
    }
    case TABLE_PURCHASE: {
        const auto* p = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
        if (p == nullptr) return {};
        return Format("\n%s for %s: price %.2f, paid %.2f", p->m_sDescription.c_str(), personName(p->m_nPerson).c_str(),
                      p->GetTotal(1), p->GetReceived());
    }
    case TABLE_PAYMENT: {
        const auto* r = static_cast<const CPaymentRecord*>(GetItem(TABLE_PAYMENT, code));
        if (r == nullptr) return {};
        const std::string name = r->m_nPerson != NO_CODE ? personName(r->m_nPerson) : r->m_sName;
        return Format("\n%s %s: %.2f%s%s", FormatDateTime(r->m_dDate, "%m/%d/%Y").c_str(), name.c_str(), r->m_dAmount,
                      r->m_sText.empty() ? "" : " ", r->m_sText.c_str());
    }
    case TABLE_SCHEDULE: {
        const auto* s = static_cast<const CScheduleRecord*>(GetItem(TABLE_SCHEDULE, code));
        if (s == nullptr) return {};
        std::string text = s->m_sText;
        if (s->m_dFirstDate != 0.0) text += " " + FormatDateTime(s->m_dFirstDate, "%m/%d/%Y %H:%M");
        const std::string who = personName(s->m_nStudent);
        if (!who.empty()) text += ", " + who;
        return "\n" + text;
    }
    case TABLE_PACKAGE: {
        const auto* p = static_cast<const CPackageRecord*>(GetItem(TABLE_PACKAGE, code));
        return p == nullptr ? std::string() : "\n" + p->m_sName;
    }
    default: return {};
    }
}

bool CDatabase::CanDeleteCategory(uint32_t code)
{
    const std::string refusal = FindDeleteRefusal(TABLE_CATEGORY, code);
    if (!refusal.empty()) {
        GetResponse(refusal, MB_OK);
        return false;
    }
    const CCategory* category = static_cast<const CCategory*>(GetItem(TABLE_CATEGORY, code));
    if (category == nullptr) return true;
    return ConfirmLosingData(Format("Are you sure you want to delete %s %s?", category->m_cType == 'A' ? "account" : "category",
                                    category->m_sName.c_str()));
}

bool CDatabase::CanDeletePerson(uint32_t code)
{
    // Every question names the person and what goes with the person.
    const std::string note = DeleteNote(TABLE_PERSON, code);
    if (!FindPurchasesOf(code).empty() &&
        !ConfirmLosingData("Person referenced in purchase data. Are you sure you want to delete?" + note))
        return false;
    if (!FindPaymentsOf(code).empty() &&
        !ConfirmLosingData("Person referenced in payment data. Are you sure you want to delete?" + note))
        return false;
    for (const stIndex& e : *GetItemList(TABLE_SCHEDULE)) {
        const CScheduleRecord* s = static_cast<const CScheduleRecord*>(e.pItem);
        if (s->m_nTeacher == code || s->m_nStudent == code) {
            if (!ConfirmLosingData("Person referenced in schedule data. Are you sure you want to delete?" + note))
                return false;
            break;
        }
    }
    return ConfirmLosingData("Are you sure you want to delete person and associated data?" + note);
}

bool CDatabase::CanDeletePriceListItem(uint32_t code)
{
    const CPriceListItem* item = static_cast<const CPriceListItem*>(GetItem(TABLE_PRICELIST, code));
    if (item == nullptr) return false;
    const std::string refusal = FindDeleteRefusal(TABLE_PRICELIST, code);
    if (!refusal.empty()) {
        GetResponse(refusal, MB_OK);
        return false;
    }
    std::string description = item->m_sName;
    if (!item->m_Dates.empty())
        description = Format("%s, %s - %s", item->m_sName.c_str(),
                             FormatDateTime(item->m_Dates.front(), "%m/%d/%Y").c_str(),
                             FormatDateTime(item->m_Dates.back(), "%m/%d/%Y").c_str());
    // Purchases keep what was sold; the clerk hears that they use the item.
    uint32_t purchases = 0;
    for (const stIndex& e : m_aIndex[TABLE_PURCHASE]) {
        const auto& items = static_cast<const CPurchaseRecord*>(e.pItem)->m_Items;
        if (std::any_of(items.begin(), items.end(), [code](const auto& i) { return i->m_nPriceListCode == code; }))
            ++purchases;
    }
    const std::string used =
        purchases == 0 ? std::string()
                       : Format("%u %s this item; %s what was sold.\n", purchases,
                                purchases == 1 ? "purchase uses" : "purchases use", purchases == 1 ? "it keeps" : "they keep");
    return ConfirmLosingData(used + Format("Are you sure you want to delete price list item %s?", description.c_str()));
}

bool CDatabase::CanDeletePayment(uint32_t code)
{
    const std::string refusal = FindDeleteRefusal(TABLE_PAYMENT, code);
    if (!refusal.empty()) {
        GetResponse(refusal, MB_OK);
        return false;
    }
    // A payment or refund record whose money was taken is named in its question, No the default.
    const auto* record = static_cast<const CPaymentRecord*>(GetItem(TABLE_PAYMENT, code));
    if (record != nullptr && record->m_cReceived == 'R' && record->m_cType != 'c') {
        // A record with no person names its payer or payee by its own name text.
        std::string name = record->m_sName;
        if (record->m_nPerson != NO_CODE) GetPersonName(name, record->m_nPerson, 0);
        const char kind = record->m_cType == 'q' ? 'F' : record->m_cType == 'P' ? 'P' : 'R';
        return ConfirmRemovingMoney(kind, record->m_dAmount, name);
    }
    return ConfirmLosingData("Are you sure you want to delete payment?" + DeleteNote(TABLE_PAYMENT, code));
}

std::string CDatabase::FindDeleteRefusal(uint8_t table, uint32_t code) const
{
    auto list = [this](uint8_t t) -> const std::vector<stIndex>& { return m_aIndex[t]; };
    switch (table) {
    case TABLE_CATEGORY: {
        bool used = false;
        for (const stIndex& e : list(TABLE_PRICELIST))
            used = used || static_cast<const CPriceListItem*>(e.pItem)->m_nBasicType == code;
        for (const stIndex& e : list(TABLE_PACKAGE))
            used = used || static_cast<const CPackageRecord*>(e.pItem)->m_nProgram == code;
        for (const stIndex& e : list(TABLE_PERSON)) {
            const CPerson* p = static_cast<const CPerson*>(e.pItem);
            used = used || p->m_nReferredBy == code || p->m_nCode29 == code || p->HasNumber(code);
            for (const auto& i : p->m_Interviews) used = used || i->m_nProgram == code;
        }
        for (const stIndex& e : list(TABLE_PAYMENT)) {
            const CPaymentRecord* p = static_cast<const CPaymentRecord*>(e.pItem);
            used = used || p->m_nField14 == code || p->m_nField15 == code;
        }
        for (const stIndex& e : list(TABLE_PURCHASE)) {
            const CPurchaseRecord* purchase = static_cast<const CPurchaseRecord*>(e.pItem);
            for (const auto& item : purchase->m_Items) {
                used = used || item->m_nType == code;
                for (const auto& t : item->m_Tokens) used = used || t->m_nActivity == code;
            }
            // The account of a scheduled payment.
            for (const auto& p : purchase->m_Payments) used = used || p->m_nCategory == code;
        }
        return used ? "Category is referenced in database. Can not delete" : "";
    }
    case TABLE_PRICELIST:
        for (const stIndex& e : list(TABLE_PACKAGE)) {
            const auto& items = static_cast<const CPackageRecord*>(e.pItem)->m_Items;
            if (std::find(items.begin(), items.end(), code) != items.end())
                return "Item is referenced in package. Can not delete.";
        }
        for (const stIndex& e : list(TABLE_SCHEDULE))
            if (static_cast<const CScheduleRecord*>(e.pItem)->m_nPriceListCode == code)
                return "Item is referenced in scheduled purchase. Can not delete.";
        return "";
    case TABLE_PAYMENT: {
        const int at = FindItemIndex(TABLE_PAYMENT, code);
        const CPaymentRecord* payment = at < 0 ? nullptr : static_cast<const CPaymentRecord*>(list(TABLE_PAYMENT)[at].pItem);
        if (payment == nullptr || payment->m_cType == 'q') return "";
        for (const stIndex& e : list(TABLE_PAYMENT)) {
            const CPaymentRecord* refund = static_cast<const CPaymentRecord*>(e.pItem);
            if (refund->m_cType == 'q' && refund->m_nField12 == code)
                return Format("This payment is attached to a refund (%s). Can not delete.",
                              FormatDateTime(refund->m_dDate, "%m/%d/%y").c_str());
        }
        return "";
    }
    default:
        return "";
    }
}

CDatabase::stPersonDependants CDatabase::FindPersonDependants(uint32_t person) const
{
    stPersonDependants found;
    for (size_t at : FindPurchasesOf(person)) found.purchases.push_back(m_aIndex[TABLE_PURCHASE][at].nCode);
    const std::vector<stIndex>& payments = m_aIndex[TABLE_PAYMENT];
    auto refundsOf = [&](uint32_t payment) {
        std::vector<uint32_t> codes;
        for (const stIndex& e : payments) {
            const auto* r = static_cast<const CPaymentRecord*>(e.pItem);
            if (r->m_cType == 'q' && r->m_nField12 == payment) codes.push_back(e.nCode);
        }
        return codes;
    };
    std::vector<uint32_t> grouped;
    const std::vector<size_t> own = FindPaymentsOf(person);
    for (size_t at : own) {
        const auto* p = static_cast<const CPaymentRecord*>(payments[at].pItem);
        if (p->m_cType == 'q') continue;
        std::vector<uint32_t> group = refundsOf(payments[at].nCode);
        grouped.insert(grouped.end(), group.begin(), group.end());
        group.push_back(payments[at].nCode);
        found.payments.push_back(std::move(group));
    }
    // A refund of the person's whose payment is not the person's goes on its own.
    for (size_t at : own) {
        const auto* p = static_cast<const CPaymentRecord*>(payments[at].pItem);
        if (p->m_cType == 'q' && std::find(grouped.begin(), grouped.end(), payments[at].nCode) == grouped.end())
            found.payments.push_back({payments[at].nCode});
    }
    for (const stIndex& e : m_aIndex[TABLE_SCHEDULE]) {
        const CScheduleRecord* s = static_cast<const CScheduleRecord*>(e.pItem);
        if (s->m_nTeacher == person || s->m_nStudent == person) found.schedules.push_back(e.nCode);
    }
    return found;
}

void CDatabase::AskPersonCascade(uint32_t person, stPersonCascade& plan)
{
    plan.nPerson = person;
    plan.seen = FindPersonDependants(person);
    for (uint32_t c : plan.seen.purchases) {
        const auto* p = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, c));
        if (p != nullptr && p->m_nPerson == person &&
            ConfirmLosingData("Are you sure you want to delete purchase item?" + DeleteNote(TABLE_PURCHASE, c)))
            plan.purchases.push_back(c);
    }
    // A payment and the refunds of it are one question: they go or stay together (the question
    // names the payment, the last of its group).
    for (const std::vector<uint32_t>& group : plan.seen.payments)
        if (ConfirmLosingData("Are you sure you want to delete payment?" +
                              (group.empty() ? std::string() : DeleteNote(TABLE_PAYMENT, group.back()))))
            plan.payments.insert(plan.payments.end(), group.begin(), group.end());
    for (uint32_t c : plan.seen.schedules)
        if (ConfirmLosingData("Are you sure you want to delete schedule item?" + DeleteNote(TABLE_SCHEDULE, c)))
            plan.schedules.push_back(c);
}

bool CDatabase::PersonCascadeHolds(const stPersonCascade& plan) const
{
    const stPersonDependants now = FindPersonDependants(plan.nPerson);
    auto within = [](const std::vector<uint32_t>& codes, const std::vector<uint32_t>& seen) {
        for (uint32_t c : codes)
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) return false;
        return true;
    };
    std::vector<uint32_t> seenPayments;
    for (const auto& group : plan.seen.payments) seenPayments.insert(seenPayments.end(), group.begin(), group.end());
    for (const auto& group : now.payments) {
        if (!within(group, seenPayments)) return false;
        // A payment kept with its refunds stays whole: none of them may have been confirmed apart.
        const bool confirmed = within(group, plan.payments);
        bool any = false;
        for (uint32_t c : group) any = any || std::find(plan.payments.begin(), plan.payments.end(), c) != plan.payments.end();
        if (any && !confirmed) return false;
    }
    return within(now.purchases, plan.seen.purchases) && within(now.schedules, plan.seen.schedules);
}

uint32_t CDatabase::GetNewPersonCode()
{
    uint32_t code = GetNextKey(TABLE_PERSON);
    // The records of a new person whose save was aborted stay under a code no person gets.
    for (int tries = 0; code != NO_CODE && tries < 1000; ++tries, ++code) {
        const stPersonDependants named = FindPersonDependants(code);
        if (named.purchases.empty() && named.payments.empty() && named.schedules.empty()) break;
    }
    return code;
}

std::string CDatabase::UnsavedPersonQuestion(uint32_t person) const
{
    if (person == NO_CODE) return "";
    const stPersonDependants made = FindPersonDependants(person);
    int purchases = 0, records = 0;
    double received = 0.0, refunded = 0.0, credited = 0.0;
    std::vector<uint32_t> receipts;
    auto receipt = [&receipts](uint32_t number) {
        if (number != NO_CODE && number != 0 && std::find(receipts.begin(), receipts.end(), number) == receipts.end())
            receipts.push_back(number);
    };
    for (uint32_t code : made.purchases) {
        const auto* p = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
        // A purchase of another student only forgets the person.
        if (p == nullptr || p->m_nPerson != person) continue;
        ++purchases;
        for (const auto& e : p->m_Payments) {
            if (e->m_cKind == 'R') {
                received = AddMoney(received, e->m_dAmount);
                receipt(e->m_nReference);
            } else if (e->m_cKind == 'F') {
                refunded = AddMoney(refunded, e->m_dAmount);
            } else if (e->m_cKind == 'c' && !p->IsCreditGivenBack(*e)) {
                credited = AddMoney(credited, e->m_dAmount);
            }
        }
    }
    for (const auto& group : made.payments)
        for (uint32_t code : group) {
            const auto* r = static_cast<const CPaymentRecord*>(GetItem(TABLE_PAYMENT, code));
            if (r == nullptr) continue;
            ++records;
            if (r->m_cType == 'q') {
                refunded = AddMoney(refunded, r->m_dAmount);
            } else if (r->m_cType != 'c' && r->m_cReceived == 'R') {
                received = AddMoney(received, r->m_dAmount);
                if (r->m_cType == 'R') receipt(r->m_nReference);
            }
        }
    const size_t schedules = made.schedules.size();
    if (purchases == 0 && records == 0 && schedules == 0) return "";
    std::string question = "Cancel deletes what was stored for this new person:";
    if (purchases > 0) question += Format("\n%d purchase%s", purchases, purchases == 1 ? "" : "s");
    if (received >= 0.005) {
        question += Format("\n%.2f received", received);
        std::string numbers;
        for (uint32_t n : receipts) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
        if (!receipts.empty())
            question += Format(", receipt number%s %s given", receipts.size() == 1 ? "" : "s", numbers.c_str());
    }
    if (refunded >= 0.005) question += Format("\n%.2f refunded", refunded);
    if (credited >= 0.005) question += Format("\n%.2f of credit applied, which goes back to the credits", credited);
    if (records > 0) question += Format("\n%d payment record%s", records, records == 1 ? "" : "s");
    if (schedules > 0) question += Format("\n%zu schedule item%s", schedules, schedules == 1 ? "" : "s");
    return question + "\nAre you sure you want to cancel?";
}

void CDatabase::RemoveUnsavedPersonRecords(uint32_t person)
{
    if (RemoveRecordsOfUnsavedPerson(person)) return;
    KeepUnsavedPerson(person);
    GetResponse("The person was not saved. The purchases and payments entered for the person are removed as "
                "soon as the database is free.",
                MB_OK);
}

namespace {

// The list of new persons never saved whose records wait for the database lock, one
// "<database>|<code>" line each, in the program's folder: the next start removes them too.
std::string UnsavedPersonsPath()
{
    return ProgramFolder.empty() ? std::string() : host::JoinPath(ProgramFolder, "UnsavedPersons.txt");
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    host::File file;
    if (path.empty() || !file.OpenReadOnly(path)) return lines;
    std::string text(static_cast<size_t>(std::max<int64_t>(file.Size(), 0)), '\0');
    size_t done = 0;
    if (!file.Read(text.data(), text.size(), &done)) return lines;
    text.resize(done);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Written under a name of its own, then put in place: a cut write leaves the old list.
void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    if (path.empty()) return;
    if (lines.empty()) {
        if (host::FileExists(path)) host::DeleteFile(path);
        return;
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    host::File file;
    if (!file.CreateUnique(path, 0644)) return;
    const std::string scratch = file.Path();
    bool ok = file.Write(text.data(), text.size()) && file.Flush();
    ok = file.Close() && ok;
    if (!ok || !host::ReplaceFile(scratch, path)) host::DeleteFile(scratch);
}

}  // namespace

void CDatabase::KeepUnsavedPerson(uint32_t person)
{
    if (person == NO_CODE) return;
    if (std::find(m_aUnsavedPersons.begin(), m_aUnsavedPersons.end(), person) == m_aUnsavedPersons.end())
        m_aUnsavedPersons.push_back(person);
    WriteUnsavedPersons();
}

void CDatabase::WriteUnsavedPersons()
{
    const std::string path = UnsavedPersonsPath();
    const std::string prefix = GetDatabaseName() + "|";
    // Other databases' lines stay as they are.
    std::vector<std::string> lines;
    for (const std::string& line : ReadLines(path))
        if (line.rfind(prefix, 0) != 0) lines.push_back(line);
    for (uint32_t code : m_aUnsavedPersons) lines.push_back(prefix + std::to_string(code));
    WriteLines(path, lines);
}

void CDatabase::ReadUnsavedPersons()
{
    const std::string prefix = GetDatabaseName() + "|";
    for (const std::string& line : ReadLines(UnsavedPersonsPath())) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string digits = line.substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const uint32_t code = static_cast<uint32_t>(std::stoul(digits));
        if (std::find(m_aUnsavedPersons.begin(), m_aUnsavedPersons.end(), code) == m_aUnsavedPersons.end())
            m_aUnsavedPersons.push_back(code);
    }
}

void CDatabase::RemoveKeptUnsavedRecords()
{
    if (m_aUnsavedPersons.empty() || m_bRemovingUnsaved || !IsOpen()) return;
    m_bRemovingUnsaved = true;
    std::vector<uint32_t> left;
    for (uint32_t code : m_aUnsavedPersons) {
        // A code that has become a person's (or is one being entered here) names its records now.
        if (GetItem(TABLE_PERSON, code) != nullptr) continue;
        if (code == m_nPersonInEntry || !RemoveRecordsOfUnsavedPerson(code)) left.push_back(code);
    }
    const bool changed = left != m_aUnsavedPersons;
    m_aUnsavedPersons = std::move(left);
    if (changed) WriteUnsavedPersons();
    m_bRemovingUnsaved = false;
}

bool CDatabase::RemoveRecordsOfUnsavedPerson(uint32_t person)
{
    if (person == NO_CODE || !IsOpen()) return true;
    {
        const stPersonDependants made = FindPersonDependants(person);
        if (made.purchases.empty() && made.payments.empty() && made.schedules.empty()) return true;
    }
    if (!LockAndRefreshDatabase("save data", TABLE_PURCHASE, 0, 0, 0)) return false;
    const stPersonDependants made = FindPersonDependants(person);
    // Everything goes as one change (the purchases with the credits they give back, a payment
    // with its refunds): a write that fails on the way puts back what went, and the person's
    // records wait for the next try.
    bool whole = false;
    {
        CDbEngine::ChangeScope change(*this);
        RemovePersonFromPurchases(person, &made.purchases);
        for (const auto& group : made.payments)
            for (uint32_t c : group) DeleteTableItem(TABLE_PAYMENT, c, 0);
        for (uint32_t c : made.schedules) DeleteTableItem(TABLE_SCHEDULE, c, 0);
        const stPersonDependants left = FindPersonDependants(person);
        bool named = false;
        for (const stIndex& e : m_aIndex[TABLE_PURCHASE]) {
            const auto* p = static_cast<const CPurchaseRecord*>(e.pItem);
            named = named || p->m_nSecondPerson == person || p->m_nPayer == person || p->HasEntryPaidBy(person);
        }
        whole = left.purchases.empty() && left.payments.empty() && left.schedules.empty() && !named;
        if (!whole) change.Abandon();
        whole = FinishMoneyChange(change) && whole;
    }
    ReleaseDatabaseLock();
    return whole;
}

// ---------------------------------------------------------------------------------------------
// The person cascade

bool CDatabase::RemovePersonFromPurchases(uint32_t personCode, const std::vector<uint32_t>* confirmed)
{
    bool whole = true;
    // The codes first: deletes and saves move the index.
    std::vector<uint32_t> codes;
    for (size_t at : FindPurchasesOf(personCode)) codes.push_back(m_aIndex[TABLE_PURCHASE][at].nCode);
    // A payment entry names its payer too, who may be none of the purchase's persons.
    for (const stIndex& e : m_aIndex[TABLE_PURCHASE])
        if (static_cast<const CPurchaseRecord*>(e.pItem)->HasEntryPaidBy(personCode) &&
            std::find(codes.begin(), codes.end(), e.nCode) == codes.end())
            codes.push_back(e.nCode);
    for (uint32_t c : codes) {
        const CPurchaseRecord* p = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, c));
        if (p == nullptr) continue;
        if (p->m_nPerson == personCode) {
            if (confirmed == nullptr) DeleteTableItem(TABLE_PURCHASE, c, 1);
            else if (std::find(confirmed->begin(), confirmed->end(), c) != confirmed->end())
                whole = DeleteTableItem(TABLE_PURCHASE, c, 0) == 1 && whole;
        } else {
            // A reference left (the purchase held elsewhere) is the reference check's to clear.
            // Stored on what the file holds under the lock, not on this copy's object.
            ChangeItem(TABLE_PURCHASE, c, [personCode](void* copy) {
                CPurchaseRecord& r = *static_cast<CPurchaseRecord*>(copy);
                // Partner and bill-to may be the same person: both go.
                if (r.m_nSecondPerson == personCode) r.m_nSecondPerson = NO_CODE;
                if (r.m_nPayer == personCode) r.m_nPayer = NO_CODE;
                for (auto& entry : r.m_Payments)
                    if (entry->m_nPayer == personCode) entry->m_nPayer = NO_CODE;
                return true;
            });
        }
    }
    return whole;
}

namespace {

void MarkPurchaseCancelled(CPurchaseRecord& purchase, DATE now, uint8_t user)
{
    purchase.m_nStatus = CPurchaseRecord::STATUS_CANCELLED;
    purchase.m_dStamp2Date = now;
    purchase.m_cStamp2User = user;
    for (auto& p : purchase.m_Payments)
        if (p->m_cKind == 'U' || p->m_cKind == 'S') {
            p->m_cKind = 'C';
            p->m_dStamp2Date = now;
            p->m_cStamp2User = user;
        } else if (p->m_cKind == 'c') {
            // Given back to its credit by the cancel (IsCreditGivenBack).
            p->m_dStamp2Date = now;
            p->m_cStamp2User = user;
        }
    for (auto& item : purchase.m_Items)
        for (auto& t : item->m_Tokens)
            if (t->m_cState == 'S' || t->m_cState == 'N') {
                t->m_cState = 'c';
                t->m_dStampDate = now;
                t->m_cStampUser = user;
            }
}

void MarkPurchaseReinstated(CPurchaseRecord& purchase, DATE now, uint8_t user)
{
    purchase.m_nStatus = CPurchaseRecord::STATUS_ACTIVE;
    purchase.m_dStamp2Date = now;
    purchase.m_cStamp2User = user;
    for (auto& p : purchase.m_Payments)
        if (p->m_cKind == 'C') p->m_cKind = 'U';
    for (auto& item : purchase.m_Items)
        for (auto& t : item->m_Tokens)
            if (t->m_cState == 'c') t->m_cState = 'N';
}

}  // namespace

int CDatabase::CancelPurchase(CPurchaseRecord* purchase)
{
    if (purchase == nullptr) return 0;
    const uint32_t code = purchase->m_nCode;
    const DATE now = GetNow();
    const uint8_t user = GetCurrentUserCode();
    // The credits the purchase took go back to them, as its delete gives them back: held first,
    // so that no desk spends them meanwhile, and written once the purchase is stored cancelled.
    CCreditLedger ledger(*this);
    if (!HoldCreditsOf({code}, ledger)) return 0;
    stCreditsBack back{&ledger, NO_CODE};
    // The purchase and the credits it gives back are written as one, under one lock.
    const int result = ChangeItem(
        TABLE_PURCHASE, code,
        [this, now, user, &back](void* copy) {
            auto& p = *static_cast<CPurchaseRecord*>(copy);
            if (p.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) return false;
            CPurchaseRecord applied;
            applied.CopyFrom(p);
            MarkPurchaseCancelled(p, now, user);
            GiveBackCreditsOf(applied, back);
            return true;
        },
        &ledger);
    void* stored = GetItem(TABLE_PURCHASE, code);
    if (result == 1 && stored != nullptr && stored != purchase) CopyItem(TABLE_PURCHASE, stored, purchase, 0);
    return result;
}

int CDatabase::AskAndCancelPurchase(CPurchaseRecord* purchase)
{
    if (purchase == nullptr) return 0;
    // Money received on the purchase stays with its payments: the clerk is told before.
    const double kept = purchase->GetReceived() - CPurchaseMoney::Sums(*purchase).dRefunds;
    std::string question = Format("Cancel purchase \"%s\"?", purchase->m_sDescription.c_str());
    if (purchase->m_sDescription.empty()) {
        // Without a description the purchase is told by its student and its items.
        std::string person, items;
        if (purchase->m_nPerson != NO_CODE && GetItem(TABLE_PERSON, purchase->m_nPerson) != nullptr)
            GetPersonName(person, purchase->m_nPerson, 1);
        for (const auto& item : purchase->m_Items)
            if (!item->m_sName.empty()) items += (items.empty() ? "" : ", ") + item->m_sName;
        question += Format("\nFor %s: %s.", person.empty() ? "no student" : person.c_str(),
                           items.empty() ? "no items" : items.c_str());
    }
    if (kept >= 0.005)
        question += Format("\n%.2f received on it stays in the payments; refund it to pay it back.", kept);
    const double credits = CPurchaseMoney::Sums(*purchase).dCredits;
    if (credits >= 0.005) question += Format("\n%.2f of credit applied to it goes back to the credits.", credits);
    if (!ConfirmLosingData(question)) return 2;
    return CancelPurchase(purchase);
}

int CDatabase::ReinstatePurchase(CPurchaseRecord* purchase)
{
    if (purchase == nullptr) return 0;
    const uint32_t code = purchase->m_nCode;
    const DATE now = GetNow();
    const uint8_t user = GetCurrentUserCode();
    std::string refusal;
    // The credits the cancel gave back are taken again: from the credit each came from, then
    // from the payer's other credits; what none holds any more stays owed, and the clerk is told.
    // A credit held at another desk stops the reinstate (its lock was told): what it holds is
    // not owed.
    CCreditLedger ledger(*this);
    bool heldElsewhere = false;
    std::vector<CSchedulePayment> givenBack;   // as this copy shows them
    std::vector<CSchedulePayment> retaken;     // what takes their place
    double applied = 0.0, taken = 0.0;
    if (const auto* shown = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code))) {
        for (const auto& e : shown->m_Payments) {
            if (!shown->IsCreditGivenBack(*e)) continue;
            givenBack.emplace_back().CopyFrom(*e);
            applied = AddMoney(applied, e->m_dAmount);
            double want = e->m_dAmount;
            auto takeFrom = [&](uint32_t credit) {
                double got = 0.0;
                std::string description;
                if (want < 0.005 || heldElsewhere) return;
                if (ledger.Hold(credit) == 0) {
                    heldElsewhere = true;
                    return;
                }
                if (!ledger.Take(credit, want, got, description)) return;
                // In cents: what the ledger holds may carry a residue of its sums.
                got = RoundToCents(got);
                if (got < 0.005) return;
                CSchedulePayment& piece = retaken.emplace_back();
                piece.CopyFrom(*e);
                // Other than the whole entry from its own credit, it is a new entry: a stamp of
                // its own, which no entry of the purchase has.
                if (credit != e->m_nReference || got < e->m_dAmount - 0.005) {
                    piece.m_dAmount = got;
                    piece.m_nReference = credit;
                    if (credit != e->m_nReference) piece.m_sDescription = description;
                    piece.m_cStamp1User = user;
                    piece.m_dStamp1Date = now;
                    auto taken = [&](DATE stamp) {
                        for (const auto& other : shown->m_Payments)
                            if (other->m_cStamp1User == user && other->m_dStamp1Date == stamp) return true;
                        for (size_t k = 0; k + 1 < retaken.size(); ++k)
                            if (retaken[k].m_cStamp1User == user && retaken[k].m_dStamp1Date == stamp) return true;
                        return false;
                    };
                    while (taken(piece.m_dStamp1Date)) piece.m_dStamp1Date += kDateOneSecond;
                }
                piece.m_dStamp2Date = now;
                piece.m_cStamp2User = user;
                want = AddMoney(want, -got);
                taken = AddMoney(taken, got);
            };
            if (e->m_nReference != NO_CODE) takeFrom(e->m_nReference);
            for (const CCreditLedger::stOffer& offer : ledger.CollectOffers(shown->GetPayer())) takeFrom(offer.nCode);
        }
    }
    if (heldElsewhere) {
        ledger.Release();
        return 0;
    }
    const int result = ChangeItem(TABLE_PURCHASE, code, [&](void* copy) {
        auto& p = *static_cast<CPurchaseRecord*>(copy);
        // A converted purchase lives on in the one it became: in force again, both would be owed.
        if (p.m_nStatus != CPurchaseRecord::STATUS_CANCELLED) {
            if (p.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) refusal = kConvertedNoUncancel;
            return false;
        }
        // The credits given back must be the ones taken again above.
        std::vector<const CSchedulePayment*> stored;
        for (const auto& e : p.m_Payments)
            if (p.IsCreditGivenBack(*e)) stored.push_back(e.get());
        bool same = stored.size() == givenBack.size();
        for (size_t i = 0; same && i < stored.size(); ++i) same = stored[i]->IsSameEntry(givenBack[i]);
        if (!same) {
            refusal = kChangedElsewhere;
            return false;
        }
        std::erase_if(p.m_Payments, [&p](const auto& e) { return p.IsCreditGivenBack(*e); });
        for (const CSchedulePayment& piece : retaken) p.m_Payments.emplace_back(std::make_unique<CSchedulePayment>())->CopyFrom(piece);
        MarkPurchaseReinstated(p, now, user);
        // What no credit holds any more is owed again: a payment due lists it.
        const double owed = AddMoney(applied, -taken);
        if (owed >= 0.005) {
            auto& due = *p.m_Payments.emplace_back(std::make_unique<CSchedulePayment>());
            due.m_cKind = 'U';
            due.m_cMethod = 'A';
            due.m_nPayer = p.m_nPerson;
            due.m_sDescription = p.m_sDescription;
            due.m_dAmount = RoundToCents(owed);
            due.m_nCategory = GetDefaultAccount(param::kAccountPayments);
            due.m_cStamp1User = user;
            due.m_dStamp1Date = now;
            // A stamp of its own, which no other entry of the purchase has.
            auto stampTaken = [&p, &due]() {
                for (const auto& other : p.m_Payments)
                    if (other.get() != &due && other->m_cStamp1User == due.m_cStamp1User &&
                        other->m_dStamp1Date == due.m_dStamp1Date)
                        return true;
                return false;
            };
            while (stampTaken()) due.m_dStamp1Date += kDateOneSecond;
        }
        return true;
    }, &ledger);
    if (result != 1) ledger.Release();
    if (!refusal.empty()) GetResponse(refusal, MB_OK);
    if (result == 1 && taken < applied - 0.005)
        GetResponse(Format("Of %.2f of credit applied to the purchase only %.2f could be taken again; the rest is owed.",
                           applied, taken),
                    MB_OK);
    void* stored = GetItem(TABLE_PURCHASE, code);
    if (result == 1 && stored != nullptr && stored != purchase) CopyItem(TABLE_PURCHASE, stored, purchase, 0);
    return result;
}

bool CDatabase::WriteSheetCredits()
{
    if (!m_pSheetLedger) return true;
    // The stores of the credits themselves (a new credit is added) are no sheet's.
    std::shared_ptr<CCreditLedger> ledger = std::move(m_pSheetLedger);
    const bool written = ledger->Write();
    m_pSheetLedger = std::move(ledger);
    return written;
}

void CDatabase::WriteBackSheetCredits()
{
    if (!m_pSheetLedger) return;
    std::shared_ptr<CCreditLedger> ledger = std::move(m_pSheetLedger);
    ledger->WriteBack();
    m_pSheetLedger = std::move(ledger);
}

void CDatabase::SettleSheetLedger(bool stored)
{
    std::shared_ptr<CCreditLedger> ledger = std::move(m_pSheetLedger);
    m_pSheetLedger.reset();
    if (!ledger) return;
    if (stored) ledger->Commit();
    else ledger->Release();
}
