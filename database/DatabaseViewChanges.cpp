// CDatabase: the purchase, person and mail-list changes that the list views make. Every change
// of a stored item is made on a copy under the database lock (ChangeItem), so that a refusal
// leaves memory as the file is.

#include "database/Database.h"
#include "records/PurchaseMoney.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "platform/host/Format.h"

int CDatabase::ConvertPurchase(uint32_t code)
{
    auto* shown = static_cast<CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
    if (shown == nullptr || shown->m_nStatus != CPurchaseRecord::STATUS_ACTIVE || !IsOpen()) return 2;
    if (TestRecordLockByKey(TABLE_PURCHASE, code, 2) != 0) {
        GetResponse("This data item is locked by another user." + LockHolderNote(TABLE_PURCHASE, code), MB_OK);
        return 2;
    }
    // The lock goes to the record where the file has it now: another desk's save may have moved
    // it before this copy read the save (even while a window holds the refresh).
    if (!RefreshBeforeCommand()) return 2;
    // Nobody changes or converts the old purchase while its copy is added and edited.
    const uint32_t loc = LockRecord(TABLE_PURCHASE, code);
    if (loc == LOC_NONE) return 2;
    // The copy is made of the purchase as the file holds it, now that nobody else can change it.
    RefreshItem(TABLE_PURCHASE, code);
    const auto* stored = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code));
    if (stored == nullptr || stored->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) {
        UnlockRecord(loc, TABLE_PURCHASE, code);
        GetResponse(stored == nullptr ? kDeletedElsewhere : kChangedElsewhere, MB_OK);
        return 2;
    }
    CPurchaseRecord copy;
    CopyItem(TABLE_PURCHASE, stored, &copy, 0);
    // The old contract closes with the new one's store, in the same change under the same lock:
    // a desk stopped or a write failing on the way leaves the old one in force alone, or the new
    // one with the old one closed. It closes by this user, at the OK: the reports date its close
    // by this stamp.
    const uint8_t user = GetCurrentUserCode();
    auto close = [this, code, user](uint32_t newCode) {
        const int at = FindItemIndex(TABLE_PURCHASE, code);
        const auto* old = at >= 0 ? static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, code)) : nullptr;
        if (old == nullptr || old->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) {
            m_sStoreRefusal = old == nullptr ? kDeletedElsewhere : kChangedElsewhere;
            return false;
        }
        CPurchaseRecord closed;
        CopyItem(TABLE_PURCHASE, old, &closed, 0);
        closed.m_nStatus = static_cast<int32_t>(newCode);
        closed.m_dStamp2Date = GetNow();
        closed.m_cStamp2User = user;
        const uint32_t written = SaveModifiedItemAfterLock(TABLE_PURCHASE, code, &closed, at, 1);
        return written != 0 && written != LOC_NONE;
    };
    const int result = AddTableItem(TABLE_PURCHASE, LOC_NONE, &copy, 1, LOC_NONE, nullptr, close);
    UnlockRecord(loc, TABLE_PURCHASE, code);
    return result;
}

int CDatabase::AddScheduledPayment(uint32_t code, const CSchedulePayment& payment)
{
    bool overRefund = false;
    const int result = ChangeItem(TABLE_PURCHASE, code, [&payment, &overRefund](void* item) {
        auto& purchase = *static_cast<CPurchaseRecord*>(item);
        // The refunds of a purchase never exceed what was received on it, as the file has it now.
        if (payment.m_cKind == 'F' &&
            payment.m_dAmount > purchase.GetReceived() - CPurchaseMoney::Sums(purchase).dRefunds + 0.005) {
            overRefund = true;
            return false;
        }
        auto added = std::make_unique<CSchedulePayment>();
        added->CopyFrom(payment);
        purchase.m_Payments.push_back(std::move(added));
        return true;
    });
    if (overRefund) GetResponse("Refund greater than amount paid.", MB_OK);
    return overRefund ? 2 : result;
}

int CDatabase::ClearPersonDate(uint32_t code, char kind)
{
    return ChangeItem(TABLE_PERSON, code, [kind](void* item) {
        auto& person = *static_cast<CPerson*>(item);
        if (kind == 'B') person.m_dBirthday = 0.0;
        else if (kind == 'A') person.m_dAnniversary = 0.0;
        else return false;
        return true;
    });
}

int CDatabase::SaveRecordMailList(const CMailList& mailList)
{
    if (!IsOpen()) return 0;
    if (!LockForSave("save mail list", 0, false)) return 0;
    const uint32_t loc = mailList.SaveRecord(*this);
    const int stored = loc != RECORD_WRITE_FAILED && loc != LOC_NONE ? 1 : 0;
    if (stored) NotifyDataModified(TABLE_MAILLIST, mailList.m_nCode, loc);
    ReleaseDatabaseLock();
    return stored;
}
