// CDatabase: the moment a payment's money was taken, kept in the payment's first stamp when it
// is written.

#include <algorithm>
#include <vector>

#include "common/DateTime.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "records/PaymentRecord.h"
#include "records/PurchaseRecord.h"
#include "records/SchedulePayment.h"

namespace {

bool IsTaken(const CPaymentRecord& payment)
{
    return payment.m_cType != 'c' && payment.m_cReceived == 'R';
}

bool IsTaken(const CSchedulePayment& payment)
{
    return payment.m_cKind == 'R' || payment.m_cKind == 'F';
}

bool SameStamp(const CSchedulePayment& a, const CSchedulePayment& b)
{
    return a.m_cStamp1User == b.m_cStamp1User && a.m_dStamp1Date == b.m_dStamp1Date;
}

// The paid payments of `purchase` among `stored`.
void AddTaken(const CPurchaseRecord& purchase, std::vector<const CSchedulePayment*>& stored)
{
    for (const auto& payment : purchase.m_Payments)
        if (IsTaken(*payment)) stored.push_back(payment.get());
}

}  // namespace

void CDatabase::StampTakenPayments(uint8_t table, void* item, bool isNew)
{
    if (item == nullptr || (table != TABLE_PAYMENT && table != TABLE_PURCHASE)) return;
    // After the last transaction export, whatever this desk's clock says (the Parameters record
    // is read under the database lock, after the others' changes): the next export takes it.
    const DATE lastExport = m_Parameters.GetDouble(param::kTransactionExportMoment);
    const DATE now = std::max(GetNow(), lastExport + kDateOneSecond);
    const uint8_t user = GetCurrentUserCode();
    if (table == TABLE_PAYMENT) {
        auto& payment = *static_cast<CPaymentRecord*>(item);
        const auto* stored = isNew ? nullptr : static_cast<const CPaymentRecord*>(GetItem(TABLE_PAYMENT, payment.m_nCode));
        // The stored object itself (a rewrite of the file) keeps what it has.
        if (stored == &payment || !IsTaken(payment) || (stored != nullptr && IsTaken(*stored))) return;
        payment.m_cStamp1User = user;
        payment.m_dStamp1Date = now;
        return;
    }
    auto& purchase = *static_cast<CPurchaseRecord*>(item);
    const auto* stored = isNew ? nullptr : static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, purchase.m_nCode));
    if (stored == &purchase) return;
    // The paid payments as stored, each standing for one paid payment of the purchase written:
    // of those with its stamp, first the one it is still the same as, then any. A new purchase
    // made as a copy of another of the person's (a conversion) brings the money taken there.
    std::vector<const CSchedulePayment*> before;
    if (stored != nullptr) {
        AddTaken(*stored, before);
    } else {
        for (const stIndex& e : m_aIndex[TABLE_PURCHASE]) {
            const auto* other = static_cast<const CPurchaseRecord*>(e.pItem);
            if (other->m_nPerson == purchase.m_nPerson) AddTaken(*other, before);
        }
    }
    std::vector<CSchedulePayment*> unmatched;
    for (auto& payment : purchase.m_Payments) {
        if (!IsTaken(*payment)) continue;
        auto same = std::find_if(before.begin(), before.end(), [&](const CSchedulePayment* b) {
            return SameStamp(*b, *payment) && b->IsSameEntry(*payment);
        });
        if (same != before.end()) before.erase(same);
        else unmatched.push_back(payment.get());
    }
    for (CSchedulePayment* payment : unmatched) {
        auto any = std::find_if(before.begin(), before.end(),
                                [&](const CSchedulePayment* b) { return SameStamp(*b, *payment); });
        if (any != before.end()) {
            before.erase(any);
            continue;
        }
        payment->m_cStamp1User = user;
        payment->m_dStamp1Date = now;
    }
}
