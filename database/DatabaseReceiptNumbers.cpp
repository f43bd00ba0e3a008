// CDatabase: the studio's receipt counter (in the Parameters record) moves with the store that
// uses a number: numbers offered by this desk's dialogs are only offered until a payment or
// purchase carrying them is written under the database lock.

#include "database/Database.h"

#include <algorithm>

#include "common/QuestionBox.h"
#include "platform/host/Format.h"

namespace {

// A receipt number field of a record and whether its money is received.
struct stReceiptField {
    uint32_t* number;
    bool received;
};

// The receipt numbers `item` carries: received payments' and the purchase's received and due
// entries'. A credit or discount entry's field holds a link, never a receipt number.
std::vector<stReceiptField> ReceiptFields(uint8_t table, void* item)
{
    std::vector<stReceiptField> fields;
    if (item == nullptr) return fields;
    if (table == TABLE_PAYMENT) {
        auto& payment = *static_cast<CPaymentRecord*>(item);
        if (payment.m_cType == 'R') fields.push_back({&payment.m_nReference, payment.m_cReceived == 'R'});
    } else if (table == TABLE_PURCHASE) {
        for (auto& entry : static_cast<CPurchaseRecord*>(item)->m_Payments) {
            const char kind = entry->m_cKind;
            if (kind == 'R' || kind == 'U' || kind == 'S') fields.push_back({&entry->m_nReference, kind == 'R'});
        }
    }
    return fields;
}

// The numbers `fields` carries that the stored version `stored` does not.
std::vector<stReceiptField> NewNumbers(uint8_t table, void* item, const void* stored)
{
    std::vector<uint32_t> before;
    for (const stReceiptField& f : ReceiptFields(table, const_cast<void*>(stored))) before.push_back(*f.number);
    std::vector<stReceiptField> fresh;
    for (const stReceiptField& f : ReceiptFields(table, item))
        if (*f.number != NO_CODE && std::find(before.begin(), before.end(), *f.number) == before.end())
            fresh.push_back(f);
    return fresh;
}

}  // namespace

uint32_t CDatabase::OfferReceiptNumber()
{
    uint32_t number = GetLastReceiptNumber() + 1;
    while (m_ReceiptOffers.count(number) != 0) ++number;
    m_ReceiptOffers.insert(number);
    return number;
}

void CDatabase::WithdrawReceiptOffer(uint32_t number)
{
    m_ReceiptOffers.erase(number);
    m_ReceiptOffersHeld.erase(number);
}

void CDatabase::HoldReceiptOffer(uint32_t number)
{
    if (m_ReceiptOffers.count(number) != 0) m_ReceiptOffersHeld.insert(number);
}

void CDatabase::ReleaseReceiptOffer(uint32_t number)
{
    m_ReceiptOffersHeld.erase(number);
}

bool CDatabase::IsReceiptOffer(uint32_t number) const
{
    return m_ReceiptOffers.count(number) != 0;
}

uint32_t CDatabase::ReadLastReceiptNumber()
{
    // What the file holds, also while a window holds the refresh back.
    if (IsOpen() && RefreshBeforeCommand()) ReadVarRecord();
    return GetLastReceiptNumber();
}

std::string CDatabase::ReceiptNumberRefusal(uint8_t table, const void* item)
{
    if (table != TABLE_PAYMENT && table != TABLE_PURCHASE) return "";
    const void* stored = nullptr;
    VisitTableItem(table, const_cast<void*>(item), [&](auto& r) {
        if (r.m_nCode != NO_CODE) stored = GetItem(table, r.m_nCode);
    });
    for (const stReceiptField& f : NewNumbers(table, const_cast<void*>(item), stored))
        if (!f.received && IsReceiptOffer(*f.number)) return kReceiptOnlyForMoneyReceived;
    return "";
}

bool CDatabase::TakeReceiptNumbers(uint8_t table, void* item, bool isNew, uint32_t& before)
{
    const void* stored = nullptr;
    if (!isNew) VisitTableItem(table, item, [&](auto& r) { stored = GetItem(table, r.m_nCode); });
    if (stored == item) return true;
    const std::vector<stReceiptField> fresh = NewNumbers(table, item, stored);
    m_aReceiptTaking.clear();
    if (fresh.empty()) return true;
    // The counter as the file holds it now: another desk's number may not be announced yet.
    ReadVarRecord();
    before = GetLastReceiptNumber();
    uint32_t counter = before;
    for (const stReceiptField& f : fresh) {
        if (*f.number > counter) {
            counter = *f.number;
        } else if (IsReceiptOffer(*f.number)) {
            // The number offered here was taken at another desk meanwhile: the next free one.
            m_aReceiptRenumbered.emplace_back(*f.number, counter + 1);
            m_aReceiptTaking.push_back(*f.number);
            *f.number = ++counter;
        }
        // A lower number typed by hand stays as typed and leaves the counter.
        m_aReceiptTaking.push_back(*f.number);
    }
    if (counter == before || WriteReceiptCounter(counter)) return true;
    m_aReceiptRenumbered.clear();
    m_aReceiptTaking.clear();
    return false;
}

void CDatabase::EndTakenReceiptOffers()
{
    // Written: the numbers the record carries are taken, also those an open dialog still shows.
    for (const uint32_t number : m_aReceiptTaking) WithdrawReceiptOffer(number);
    m_aReceiptTaking.clear();
}

void CDatabase::PutBackReceiptCounter(uint32_t before)
{
    // A renumbered record kept by its open dialog carries its new number as this desk's offer.
    for (const auto& [taken, number] : m_aReceiptRenumbered) m_ReceiptOffers.insert(number);
    m_aReceiptRenumbered.clear();
    m_aReceiptTaking.clear();
    if (before == NO_CODE || GetLastReceiptNumber() == before) return;
    // The record was not written: its numbers are free again. Should the counter not be written
    // back it stays higher, which never gives a number twice.
    WriteReceiptCounter(before);
}

void CDatabase::SettleReceiptOffers()
{
    // A road inside another's lock: the outer road settles.
    if (GetDatabaseLockDepth() != 0) return;
    // An offer an open dialog shows stays one (it may store a person meanwhile, or its store was
    // refused and the clerk tries again); the others end with the store.
    m_ReceiptOffers = m_ReceiptOffersHeld;
    const auto renumbered = std::move(m_aReceiptRenumbered);
    m_aReceiptRenumbered.clear();
    for (const auto& [taken, number] : renumbered)
        GetResponse(Format("Receipt number %u was used at another desk. This payment takes receipt number %u.", taken,
                           number),
                    MB_OK);
}
