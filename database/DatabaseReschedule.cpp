// CDatabase: moving one schedule entry to another moment, deleting a scheduled payment and
// cancelling a lesson token. Each change is made on a copy of the record as this copy has it
// under the database lock, so that another desk's earlier save of the same record is kept.

#include "database/Database.h"

#include <algorithm>
#include <optional>

#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/CreditLedger.h"
#include "records/PurchaseMoney.h"
#include "platform/host/Format.h"
#include "studio/ScheduleOccurrences.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"

namespace {

// Whether `record` still holds the occurrence (below 1: the item itself) at `shown`; always
// when nothing was shown (0.0).
bool HoldsOccurrenceAt(const CScheduleRecord& record, int32_t occurrence, DATE shown)
{
    if (shown == 0.0) return true;
    if (occurrence < 0) return record.m_dFirstDate == shown;
    CScheduleRecord copy;
    copy.CopyFrom(record);
    for (const stOccurrence& o : GetShownOccurrences(copy))
        if (o.index == occurrence) return o.date == shown;
    return false;
}

}  // namespace

int CDatabase::ChangeItem(uint8_t table, uint32_t code, const std::function<bool(void*)>& change, CCreditLedger* credits)
{
    // A receipt number offered to the change ends with it, stored or not.
    const stReceiptOffersEnd settle{*this};
    if (!IsOpen() || GetItemList(table) == nullptr) return 0;
    if (FindItemIndex(table, code) < 0) {
        GetResponse(kDeletedElsewhere, MB_OK);
        return 0;
    }
    if (TestRecordLockByKey(table, code, 2) != 0) {
        GetResponse("This data item is locked by another user." + LockHolderNote(table, code), MB_OK);
        return 0;
    }
    // A class's students booked on dates the change moves are asked about before the lock, on a
    // trial of the change.
    std::vector<stClassLessons> classLessons;
    if (table == TABLE_PRICELIST) {
        CPriceListItem trial;
        CopyItem(table, GetItem(table, code), &trial, 0);
        if (change(&trial) &&
            !AskClassLessons(*static_cast<const CPriceListItem*>(GetItem(table, code)), trial, classLessons))
            return 0;
    }
    // The questions a stored purchase or schedule item asks are asked with the lock let go, on the
    // change as the lock found the record; the change is then made again on a fresh read, and
    // stored once every question it raises has been answered Yes.
    std::set<std::string> approved;
    int result = 0;
    int at = -1;
    for (;;) {
        if (!LockForSave("save modified data", 0, false)) return 0;
        if (HeldByAnotherUser(table, code)) {
            const std::string holder = LockHolderNote(table, code);
            ReleaseDatabaseLock();
            GetResponse("This data item is locked by another user." + holder, MB_OK);
            return 0;
        }
        // Only a refusal of this change is told below.
        m_sStoreRefusal.clear();
        at = FindItemIndex(table, code);
        void* asked = nullptr;
        if (at >= 0) {
            void* copy = GetNewItemPointer(table, nullptr);
            CopyItem(table, GetItem(table, code), copy, 0);
            // What the change takes from or gives back to the credits counts only once it is stored.
            const CCreditLedger::stAmounts amounts =
                credits != nullptr ? credits->Amounts() : CCreditLedger::stAmounts{};
            if (change(copy)) {
                if (table == TABLE_PRICELIST)
                    MatchClassNumber(*static_cast<const CPriceListItem*>(GetItem(table, code)),
                                     *static_cast<CPriceListItem*>(copy));
                if (!AskBeforeStore(table, copy, approved, false)) {
                    asked = copy;
                    copy = nullptr;
                } else {
                    // The record and the credits it moves are one change in the file: a desk
                    // killed between them leaves it to be put back whole.
                    std::optional<CDbEngine::ChangeScope> change;
                    if (credits != nullptr) change.emplace(*this);
                    // The store gate is asked by the save; a refusal is told once the lock is let go.
                    const uint32_t loc = credits == nullptr || credits->Write()
                                             ? SaveModifiedItemAfterLock(table, code, copy, at, 1)
                                             : LOC_NONE;
                    result = loc != 0 && loc != LOC_NONE ? 1 : 0;
                    if (result == 0 && credits != nullptr) credits->WriteBack();
                    // Stored: the credits are finished under the same lock (used-up ones deleted).
                    if (result == 1 && credits != nullptr) credits->Commit();
                    if (change && !FinishMoneyChange(*change)) result = 0;
                }
            }
            // Not stored (refused, or a question to ask first): the credits as they were.
            if (result == 0 && credits != nullptr) credits->Restore(amounts);
            if (copy != nullptr) DeleteItemPointer(table, copy);
        }
        if (asked == nullptr) break;
        ReleaseDatabaseLock();
        const bool yes = AskBeforeStore(table, asked, approved, true);
        DeleteItemPointer(table, asked);
        if (!yes) return 0;
    }
    ReleaseDatabaseLock();
    if (at < 0) GetResponse(kDeletedElsewhere, MB_OK);
    TellStoreRefusal();
    if (result == 1) MoveClassLessons(classLessons);
    return result;
}

int CDatabase::FindShownPayment(const CPurchaseRecord& purchase, const CSchedulePayment& shown)
{
    return CPurchaseMoney::FindShown(purchase, shown);
}

int CDatabase::FindShownInterview(const CPerson& person, const CInterview& shown)
{
    for (size_t i = 0; i < person.m_Interviews.size(); ++i)
        if (person.m_Interviews[i]->IsEqual(shown)) return static_cast<int>(i);
    return -1;
}

namespace {

// Changes the entry `find` locates in a copy of stored record `code` under the lock (ChangeItem);
// gone or changed meanwhile, the clerk is told and nothing is stored.
template <class Record, class Entry>
int ChangeFoundEntry(CDatabase& db, uint8_t table, uint32_t code, const Entry& shown,
                     int (*find)(const Record&, const Entry&), const std::function<bool(Record&, size_t)>& change,
                     CCreditLedger* credits = nullptr)
{
    bool changedElsewhere = false;
    const int stored = db.ChangeItem(
        table, code,
        [&](void* copy) {
            auto& record = *static_cast<Record*>(copy);
            const int at = find(record, shown);
            changedElsewhere = at < 0;
            return at >= 0 && change(record, static_cast<size_t>(at));
        },
        credits);
    if (changedElsewhere) GetResponse(CDatabase::kChangedElsewhere, MB_OK);
    return stored;
}

}  // namespace

int CDatabase::ChangeShownPayment(uint32_t code, const CSchedulePayment& shown,
                                  const std::function<bool(CPurchaseRecord&, size_t)>& change, CCreditLedger* credits)
{
    return ChangeFoundEntry(*this, TABLE_PURCHASE, code, shown, &FindShownPayment, change, credits);
}

int CDatabase::EditShownPayment(uint32_t code, const CSchedulePayment& shown, const void* edited,
                                const std::function<int()>& run,
                                const std::function<bool(CPurchaseRecord&, size_t)>& change)
{
    return RunStoringDialog(
        edited,
        [&]() {
            if (ChangeShownPayment(code, shown, change) == 1) return 1;
            const auto* purchase = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
            return purchase != nullptr && FindShownPayment(*purchase, shown) >= 0 ? 0 : 2;
        },
        run);
}

int CDatabase::ChangeShownInterview(uint32_t code, const CInterview& shown,
                                    const std::function<bool(CPerson&, size_t)>& change)
{
    return ChangeFoundEntry(*this, TABLE_PERSON, code, shown, &FindShownInterview, change);
}

stShownEntry CDatabase::TakeShownEntry(const stDataToken& entry)
{
    stShownEntry shown;
    shown.entry = entry;
    shown.entry.record = nullptr;
    if (entry.record == nullptr) return shown;
    const size_t i1 = static_cast<size_t>(entry.index1);
    const size_t i2 = static_cast<size_t>(entry.index2);
    switch (entry.type) {
    case 'S':
    case 's':
        shown.table = TABLE_SCHEDULE;
        shown.code = static_cast<const CScheduleRecord*>(entry.record)->m_nCode;
        break;
    case 'T':
    case 'p': {
        const auto& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
        shown.table = TABLE_PURCHASE;
        shown.code = purchase.m_nCode;
        if (entry.type == 'p' && entry.index1 >= 0 && i1 < purchase.m_Payments.size()) {
            shown.payment.CopyFrom(*purchase.m_Payments[i1]);
            shown.inside = true;
        } else if (entry.type == 'T' && entry.index1 >= 0 && entry.index2 >= 0) {
            shown.lesson = ShowToken(purchase, i1, i2);
            shown.inside = shown.lesson.named;
        }
        break;
    }
    case '$':
        shown.table = TABLE_PRICELIST;
        shown.code = static_cast<const CPriceListItem*>(entry.record)->m_nCode;
        break;
    case 'P':
        shown.table = TABLE_PAYMENT;
        shown.code = static_cast<const CPaymentRecord*>(entry.record)->m_nCode;
        shown.paymentRecord.CopyFrom(*static_cast<const CPaymentRecord*>(entry.record));
        shown.inside = true;
        break;
    case 'D':
    case 'M':
    case 'N':
    case 'B':
    case 'A': {
        const auto& person = *static_cast<const CPerson*>(entry.record);
        shown.table = TABLE_PERSON;
        shown.code = person.m_nCode;
        if (entry.type != 'B' && entry.type != 'A' && entry.index1 >= 0 && i1 < person.m_Interviews.size()) {
            shown.interview.CopyFrom(*person.m_Interviews[i1]);
            shown.inside = true;
        }
        break;
    }
    default:
        break;
    }
    return shown;
}

namespace {

// The stored bytes of a record part, as text for a key.
template <class Part>
std::string StoredBytes(const Part& part)
{
    std::string bytes(MAX_RECORD_DATA_LENGTH, '\0');
    CRecordWriter w(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    part.WriteRecord(w);
    bytes.resize(w.GetPosition());
    return bytes;
}

}  // namespace

std::string CDatabase::ShownEntryKey(const stShownEntry& shown)
{
    std::string key = Format("%u:%u:%c:", static_cast<unsigned>(shown.table), shown.code, shown.entry.type);
    switch (shown.entry.type) {
    case 'p':
        if (shown.inside) return key + StoredBytes(shown.payment);
        break;
    case 'T':
        if (shown.inside) return key + Format("%i:", shown.entry.index1) + StoredBytes(shown.lesson.token);
        break;
    case 'D':
    case 'M':
    case 'N':
        if (shown.inside) return key + StoredBytes(shown.interview);
        break;
    case '$':
        // A class date by the date it holds: another desk's new date moves the others' places.
        return key + Format("%.17g", shown.entry.stored);
    default:
        break;
    }
    return key + Format("%i:%i", shown.entry.index1, shown.entry.index2);
}

bool CDatabase::ConfirmShownInPlace(const stShownEntry& shown, const stDataToken& entry)
{
    if (entry.record == nullptr || IsItemRetired(entry.record)) {
        GetResponse(kDeletedElsewhere, MB_OK);
        return false;
    }
    const stShownEntry now = TakeShownEntry(entry);
    bool same = now.inside == shown.inside && now.code == shown.code;
    if (same && shown.inside) {
        if (entry.type == 'T') same = now.lesson.token.IsEqual(shown.lesson.token) && now.lesson.item.HasSameFields(shown.lesson.item);
        else if (entry.type == 'p') same = now.payment.IsEqual(shown.payment);
        else if (entry.type == 'P') same = now.paymentRecord.IsEqual(shown.paymentRecord);
        else same = now.interview.IsEqual(shown.interview);
    }
    if (!same) GetResponse(kChangedElsewhere, MB_OK);
    return same;
}

int CDatabase::RescheduleEntry(const stDataToken& entry, DATE when)
{
    if (entry.record == nullptr) return 0;
    return RescheduleEntry(TakeShownEntry(entry), when);
}

int CDatabase::RescheduleEntry(const stShownEntry& shown, DATE when)
{
    const char kind = shown.entry.type;
    const bool known = kind == 'S' || kind == 's' || kind == 'T' || kind == 'p' || kind == '$' || kind == 'P' ||
                       kind == 'D' || kind == 'M' || kind == 'N';
    if (!known) {
        GetResponse("Can't reschedule this type of schedule item from this. Go to master list of scheduled items.",
                    MB_OK);
        return 0;
    }
    void* record = shown.table != 0 ? GetItem(shown.table, shown.code) : nullptr;
    if (record == nullptr) {
        if (shown.table != 0) GetResponse(kDeletedElsewhere, MB_OK);
        return 0;
    }
    const bool inside = kind == 'p' || kind == 'T' || kind == 'D' || kind == 'M' || kind == 'N';
    if (inside && !shown.inside) return 0;
    switch (kind) {
    case 'S':
    case 's':
        return RescheduleScheduleItem(static_cast<CScheduleRecord*>(record), shown.entry.index1, when, shown.entry.stored);
    case 'p': {
        if (!MayRescheduleEntry(shown.payment, when == 0.0, static_cast<const CPurchaseRecord*>(record)->GetPayer()))
            return 0;
        bool refused = false;
        const char kindShown = shown.payment.m_cKind;
        const int result = ChangeShownPayment(shown.code, shown.payment, [&](CPurchaseRecord& p, size_t at) {
            CSchedulePayment& payment = *p.m_Payments[at];
            refused = payment.m_cKind != kindShown;
            if (refused) return false;
            if (when == 0.0) payment.m_cKind = 'U';
            else payment.m_dDate = when;
            return true;
        });
        if (refused) GetResponse(kChangedElsewhere, MB_OK);
        return result;
    }
    case 'T': {
        // Through the token service: a lesson given back (0.0) keeps a time pass's or a class
        // card's unused token in step; a moved one keeps its state.
        auto* purchase = static_cast<CPurchaseRecord*>(record);
        if (when == 0.0) return MarkTokenUnused(purchase, shown.lesson, 1);
        // The store asks about a class lesson leaving its class and about conflicts.
        CScheduleToken moved;
        moved.CopyFrom(shown.lesson.token);
        moved.m_dDate = when;
        return SetTokenStatus(purchase, shown.lesson, moved, 1);
    }
    case '$': {
        // A class date is named by its date as stored when shown.
        const DATE was = shown.entry.stored;
        bool changedElsewhere = false;
        const int result = ChangeItem(TABLE_PRICELIST, shown.code, [&](void* copy) {
            auto& p = *static_cast<CPriceListItem*>(copy);
            const auto at = std::find(p.m_Dates.begin(), p.m_Dates.end(), was);
            changedElsewhere = at == p.m_Dates.end();
            if (changedElsewhere) return false;
            if (when == 0.0) p.m_Dates.erase(at);
            else *at = when;
            return true;
        });
        if (changedElsewhere) GetResponse(kChangedElsewhere, MB_OK);
        return result;
    }
    case 'P':
        return ReschedulePayment(static_cast<CPaymentRecord*>(record), when, shown.inside ? &shown.paymentRecord : nullptr);
    default:
        return ChangeShownInterview(shown.code, shown.interview, [kind, when](CPerson& p, size_t at) {
            CInterview& i = *p.m_Interviews[at];
            if (kind == 'D') {
                i.m_dField14 = when;
            } else if (kind == 'M') {
                if (when != 0.0) i.m_dField16 = when;
                else i.m_nField15 = 0;
            } else {
                if (when != 0.0) i.m_dField20 = when;
                else i.m_cField19 = 0;
            }
            return true;
        });
    }
}

bool CDatabase::MayRescheduleEntry(const CSchedulePayment& payment, bool makeDue, uint32_t payer)
{
    // The kinds the purchase sheet lets the clerk change: a payment due, or one received (whose
    // money is removed only when the clerk says so).
    if (payment.m_cKind != 'U' && payment.m_cKind != 'S' && payment.m_cKind != 'R') {
        GetResponse(kEntryNotRescheduled, MB_OK);
        return false;
    }
    return !makeDue || ConfirmRemovingMoney(payment, payer);
}

int CDatabase::ReschedulePayment(CPaymentRecord* payment, DATE when, const CPaymentRecord* shown)
{
    if (payment == nullptr) return 0;
    // A refund or a credit is never due; money received goes back to due only when the clerk says so.
    if (payment->m_cType == 'q' || payment->m_cType == 'c') {
        GetResponse(kEntryNotRescheduled, MB_OK);
        return 0;
    }
    if (when == 0.0 && payment->m_cReceived == 'R') {
        std::string name;
        if (payment->m_nPerson != NO_CODE && GetItem(TABLE_PERSON, payment->m_nPerson) != nullptr)
            GetPersonName(name, payment->m_nPerson, 0);
        if (!ConfirmRemovingMoney('P', payment->m_dAmount, name)) return 0;
    }
    bool changedElsewhere = false;
    const int result = ChangeItem(TABLE_PAYMENT, payment->m_nCode, [&](void* copy) {
        auto& p = *static_cast<CPaymentRecord*>(copy);
        changedElsewhere = shown != nullptr && !p.IsEqual(*shown);
        if (changedElsewhere) return false;
        if (when != 0.0) p.m_dDate = when;
        else p.m_cReceived = 'U';
        return true;
    });
    if (changedElsewhere) GetResponse(kChangedElsewhere, MB_OK);
    return result;
}

int CDatabase::ScheduleShownEntry(const stShownEntry& shown, DATE when)
{
    const char kind = shown.entry.type;
    if ((kind != 'T' && kind != 'p' && kind != 'P') || !shown.inside) return 0;
    void* record = GetItem(shown.table, shown.code);
    if (record == nullptr) {
        GetResponse(kDeletedElsewhere, MB_OK);
        return 0;
    }
    if (kind == 'T') {
        return ScheduleTokens(static_cast<CPurchaseRecord*>(record), {stTokenDate{shown.lesson, when}}, 1);
    }
    if (kind == 'p') {
        if (!MayRescheduleEntry(shown.payment, shown.payment.m_cKind == 'R',
                                static_cast<const CPurchaseRecord*>(record)->GetPayer()))
            return 0;
        bool refused = false;
        const char kindShown = shown.payment.m_cKind;
        const int result = ChangeShownPayment(shown.code, shown.payment, [&](CPurchaseRecord& p, size_t at) {
            CSchedulePayment& payment = *p.m_Payments[at];
            refused = payment.m_cKind != kindShown;
            if (refused) return false;
            payment.m_dDate = when;
            payment.m_cKind = 'S';
            return true;
        });
        if (refused) GetResponse(kChangedElsewhere, MB_OK);
        return result;
    }
    bool changedElsewhere = false;
    const int result = ChangeItem(TABLE_PAYMENT, shown.code, [&](void* copy) {
        auto& p = *static_cast<CPaymentRecord*>(copy);
        changedElsewhere = !p.IsEqual(shown.paymentRecord);
        if (changedElsewhere) return false;
        p.m_dDate = when;
        p.m_cReceived = 'S';
        return true;
    });
    if (changedElsewhere) GetResponse(kChangedElsewhere, MB_OK);
    return result;
}

int CDatabase::RescheduleScheduleItem(CScheduleRecord* item, int32_t occurrence, DATE when, DATE shown)
{
    if (item == nullptr) return 0;
    const uint32_t code = item->m_nCode;
    bool changedElsewhere = false;
    auto stillShown = [&changedElsewhere, occurrence, shown](const void* stored) {
        if (HoldsOccurrenceAt(*static_cast<const CScheduleRecord*>(stored), occurrence, shown)) return true;
        changedElsewhere = true;
        return false;
    };
    if (occurrence == 0 || occurrence == -1) {
        if (when == 0.0) {
            // What the cell showed is looked at as the file now holds it before the question.
            if (shown != 0.0 && LockAndRefreshDatabase("refresh database", 0, 0, 0, 0)) ReleaseDatabaseLock();
            const void* stored = GetItem(TABLE_SCHEDULE, code);
            if (stored == nullptr) {
                GetResponse(kDeletedElsewhere, MB_OK);
                return 0;
            }
            if (!stillShown(stored)) {
                GetResponse(kChangedElsewhere, MB_OK);
                return 0;
            }
            return DeleteTableItem(TABLE_SCHEDULE, code, 1, stillShown) == 1 ? 1 : 0;
        }
        const int result = ChangeItem(TABLE_SCHEDULE, code, [&](void* copy) {
            if (!stillShown(copy)) return false;
            static_cast<CScheduleRecord*>(copy)->m_dFirstDate = when;
            return true;
        });
        if (changedElsewhere) GetResponse(kChangedElsewhere, MB_OK);
        return result;
    }
    // The occurrence's own index, counted over the series before its changes.
    CScheduleRecord trial;
    trial.CopyFrom(*item);
    trial.BuildOccurrences(false);
    if (occurrence < 1 || static_cast<size_t>(occurrence) >= trial.m_Occurrences.size()) return 0;
    auto move = [occurrence, when](CScheduleRecord& r) {
        const int at = r.FindCode(occurrence);
        if (at < 0) r.m_Changes.push_back({occurrence, when});
        else r.m_Changes[static_cast<size_t>(at)].value = when;
        return true;
    };
    // The store asks about the conflicts the move makes.
    const int result = ChangeItem(TABLE_SCHEDULE, code, [&](void* copy) {
        auto& stored = *static_cast<CScheduleRecord*>(copy);
        return stillShown(&stored) && move(stored);
    });
    if (changedElsewhere) GetResponse(kChangedElsewhere, MB_OK);
    return result;
}

namespace {

int CountUnscheduled(const CPurchaseRecord& purchase)
{
    int unscheduled = 0;
    for (const auto& p : purchase.m_Payments)
        if (p->m_cKind == 'U') ++unscheduled;
    return unscheduled;
}

}  // namespace

bool CDatabase::ConfirmRemovingMoney(const CSchedulePayment& payment, uint32_t student)
{
    if (payment.m_cKind != 'R' && payment.m_cKind != 'F') return true;
    std::string name;
    GetPersonName(name, student, 0);
    return ConfirmRemovingMoney(payment.m_cKind, payment.m_dAmount, name);
}

bool CDatabase::ConfirmRemovingMoney(char kind, double amount, const std::string& name)
{
    // Money taken or paid out goes only at the level that deletes a student.
    if (CheckUserLevel(MoneyDeleteLevel(), GetUserAccessLevel()) != 1) return false;
    const char* const what = kind == 'F' ? "refund" : "payment";
    const char* const towards = kind == 'R' ? "received from" : "made to";
    const std::string question = name.empty()
                                     ? Format("Remove the %s of $%.2f?", what, amount)
                                     : Format("Remove the %s of $%.2f %s %s?", what, amount, towards, name.c_str());
    return ConfirmLosingData(question);
}

int CDatabase::DeleteScheduledPayment(uint32_t code, const CSchedulePayment& shown)
{
    const char* const kLastDue = "Can not delete all payments for a purchase.";
    const auto* purchase = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
    // The refusal is told before any lock is taken, on the purchase as this copy has it.
    if (purchase != nullptr && shown.m_cKind == 'U' && FindShownPayment(*purchase, shown) >= 0 &&
        CountUnscheduled(*purchase) < 2) {
        GetResponse(kLastDue, MB_OK);
        return 2;
    }
    if (purchase != nullptr && !ConfirmRemovingMoney(shown, purchase->GetPayer())) return 2;
    // As the purchase sheet's Delete: a credit entry's amount goes back to its credit, held first
    // so that no other desk spends it meanwhile, once the purchase no longer carries it.
    CCreditLedger ledger(*this);
    const bool credit = shown.m_cKind == 'c' && (purchase == nullptr || !purchase->IsCreditGivenBack(shown));
    if (credit && ledger.Hold(shown.m_nReference) == 0) return 2;
    bool refused = false;
    // The purchase and the credit it gives back are written as one, under one lock.
    const int stored = ChangeShownPayment(
        code, shown,
        [&](CPurchaseRecord& p, size_t at) {
            if (p.m_Payments[at]->m_cKind == 'U' && CountUnscheduled(p) < 2) {
                refused = true;
                return false;
            }
            if (credit) ledger.GiveBackEntry(shown.m_nReference, shown.m_dAmount, p.GetPayer(), shown.m_sDescription);
            p.m_Payments.erase(p.m_Payments.begin() + static_cast<std::ptrdiff_t>(at));
            return true;
        },
        credit ? &ledger : nullptr);
    if (refused) GetResponse(kLastDue, MB_OK);
    return stored == 1 ? 1 : 2;
}

int CDatabase::CancelLessonToken(const stShownEntry& shown)
{
    if (shown.entry.type != 'T' || !shown.inside) return 0;
    auto* purchase = static_cast<CPurchaseRecord*>(GetItem(TABLE_PURCHASE, shown.code));
    if (purchase == nullptr) {
        GetResponse(kDeletedElsewhere, MB_OK);
        return 0;
    }
    // The lists show no cancelled lesson: the service's cancel marks the one shown 'c' and stamps it.
    if (shown.lesson.token.m_cState == 'c') return 0;
    return CancelToken(purchase, shown.lesson, 1);
}
