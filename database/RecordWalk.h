#pragma once
// Walks over a table's records in index order that ask for each record's memory a few records
// ahead of the visit. The records stand scattered over the heap, not in index order, and a visit
// reads little of each: without the requests every link of a record's chain (the record, its
// lists, their objects) waits on memory in turn.

#include <cstddef>
#include <vector>

#include "database/Index.h"
#include "records/Interview.h"
#include "records/Person.h"
#include "records/PurchaseItem.h"
#include "records/PurchaseRecord.h"
#include "records/SchedulePayment.h"
#include "records/ScheduleToken.h"

namespace record_walk {

// Asks for the memory of one object of type Record.
template <class Record>
void PrefetchRecord(const void* record)
{
    const char* bytes = static_cast<const char*>(record);
    for (size_t at = 0; at < sizeof(Record); at += 64) __builtin_prefetch(bytes + at);
}

// Ask for the lines of the fields the walks read of a part, not for the whole object: a
// scheduled payment's kind, amount and date, an interview's kind, date and codes (its first 56
// bytes), a token's kind, state and date.
inline void PrefetchPart(const CSchedulePayment* payment)
{
    __builtin_prefetch(&payment->m_cKind);
    __builtin_prefetch(&payment->m_dAmount);
    __builtin_prefetch(&payment->m_dDate);
}
inline void PrefetchPart(const CInterview* interview)
{
    __builtin_prefetch(&interview->m_cKind);
    __builtin_prefetch(&interview->m_nField10);
}
inline void PrefetchPart(const CScheduleToken* token)
{
    __builtin_prefetch(&token->m_cKind);
    __builtin_prefetch(&token->m_dDate);
}

// Each record of `index` at `positions`, in their order; every record when `positions` is null.
template <class Record, class Visit>
void ForEachRecordAt(const std::vector<stIndex>& index, const std::vector<size_t>* positions, Visit&& visit)
{
    constexpr size_t kAhead = 8;
    const size_t count = positions == nullptr ? index.size() : positions->size();
    auto recordAt = [&](size_t i) { return index[positions == nullptr ? i : (*positions)[i]].pItem; };
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) PrefetchRecord<Record>(recordAt(i + kAhead));
        visit(static_cast<Record*>(recordAt(i)));
    }
}

// What of a person a walk reads besides the first bytes of the record (its type, status and
// code): its interviews.
enum PersonParts : unsigned {
    PERSON_HEAD = 0,
    PERSON_INTERVIEWS = 1,
};

// Each person of the index in its order, with the first bytes of the record and, when `parts`
// names them, its list of interviews and the interviews asked for ahead of the visit, in steps.
template <class Visit>
void ForEachPerson(const std::vector<stIndex>& index, unsigned parts, Visit&& visit)
{
    const bool interviews = (parts & PERSON_INTERVIEWS) != 0;
    constexpr size_t kRecordAhead = 16;
    constexpr size_t kListAhead = 8;
    constexpr size_t kInterviewsAhead = 4;
    const size_t count = index.size();
    auto personAt = [&](size_t i) { return static_cast<const CPerson*>(index[i].pItem); };
    for (size_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count) {
            const CPerson* ahead = personAt(i + kRecordAhead);
            __builtin_prefetch(&ahead->m_nCode);  // with the type and status beside it
            if (interviews) __builtin_prefetch(&ahead->m_Interviews);
        }
        if (interviews && i + kListAhead < count) __builtin_prefetch(personAt(i + kListAhead)->m_Interviews.data());
        if (interviews && i + kInterviewsAhead < count)
            for (const auto& interview : personAt(i + kInterviewsAhead)->m_Interviews) PrefetchPart(interview.get());
        visit(personAt(i));
    }
}

// What of a purchase a walk reads besides the record: its items, its scheduled payments, the
// tokens of its items.
enum PurchaseParts : unsigned {
    PURCHASE_ITEMS = 1,
    PURCHASE_PAYMENTS = 2,
    PURCHASE_TOKENS = 4,
};

// Each purchase of the index in its order, the parts named in `parts` asked for ahead of the
// visit in steps (the record, its lists, their objects, the token lists, the tokens), so that
// the chain of reads of one purchase does not wait on memory at every link.
template <class Visit>
void ForEachPurchase(const std::vector<stIndex>& index, unsigned parts, Visit&& visit)
{
    constexpr size_t kRecordAhead = 24;
    constexpr size_t kListsAhead = 16;
    constexpr size_t kPartsAhead = 8;
    constexpr size_t kTokenListsAhead = 4;
    constexpr size_t kTokensAhead = 2;
    const bool items = (parts & (PURCHASE_ITEMS | PURCHASE_TOKENS)) != 0;
    const bool payments = (parts & PURCHASE_PAYMENTS) != 0;
    const bool tokens = (parts & PURCHASE_TOKENS) != 0;
    const size_t count = index.size();
    auto purchaseAt = [&](size_t i) { return static_cast<const CPurchaseRecord*>(index[i].pItem); };
    for (size_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count) PrefetchRecord<CPurchaseRecord>(purchaseAt(i + kRecordAhead));
        if (i + kListsAhead < count) {
            const CPurchaseRecord* ahead = purchaseAt(i + kListsAhead);
            if (items) __builtin_prefetch(ahead->m_Items.data());
            if (payments) __builtin_prefetch(ahead->m_Payments.data());
        }
        if (i + kPartsAhead < count) {
            const CPurchaseRecord* ahead = purchaseAt(i + kPartsAhead);
            if (items)
                for (const auto& item : ahead->m_Items) PrefetchRecord<CPurchaseItem>(item.get());
            if (payments)
                for (const auto& payment : ahead->m_Payments) PrefetchPart(payment.get());
        }
        if (tokens && i + kTokenListsAhead < count)
            for (const auto& item : purchaseAt(i + kTokenListsAhead)->m_Items) {
                const auto* list = item->m_Tokens.data();
                for (size_t at = 0; at < item->m_Tokens.size(); at += 8) __builtin_prefetch(list + at);
            }
        if (tokens && i + kTokensAhead < count)
            for (const auto& item : purchaseAt(i + kTokensAhead)->m_Items)
                for (const auto& token : item->m_Tokens) PrefetchPart(token.get());
        visit(purchaseAt(i));
    }
}

}  // namespace record_walk
