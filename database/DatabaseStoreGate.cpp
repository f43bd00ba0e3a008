// CDatabase: the gate every store passes under the database lock, after the refresh that lock
// brings: what a record may not be stored as, whichever window, view or import sends it.

#include "database/Database.h"

#include <algorithm>
#include <string_view>

#include "common/QuestionBox.h"
#include "database/MoneyGate.h"
#include "platform/host/Format.h"
#include "records/PurchaseMoney.h"
#include "widgets/CommandTable.h"

namespace {

// One record another names: its table and code, its part in the record naming it ("bill-to
// person"), and the name the naming record keeps of it, if any.
struct stNamedRecord {
    uint8_t table;
    uint32_t code;
    const char* role;
    std::string name;
};

// Every record `item` names that must exist while it is stored.
std::vector<stNamedRecord> NamedRecords(uint8_t table, const void* item)
{
    std::vector<stNamedRecord> named;
    auto add = [&named](uint8_t t, uint32_t code, const char* role, std::string name = {}) {
        if (code != NO_CODE) named.push_back({t, code, role, std::move(name)});
    };
    switch (table) {
    case TABLE_PURCHASE: {
        const auto& p = *static_cast<const CPurchaseRecord*>(item);
        add(TABLE_PERSON, p.m_nPerson, "person");
        add(TABLE_PERSON, p.m_nSecondPerson, "partner");
        add(TABLE_PERSON, p.m_nPayer, "bill-to person");
        add(TABLE_PERSON, p.m_nField14, "teacher");
        add(TABLE_PERSON, p.m_nField15, "second teacher");
        add(TABLE_PERSON, p.m_nField16, "supervisor");
        for (const auto& i : p.m_Items) {
            add(TABLE_PRICELIST, i->m_nPriceListCode, "price list item", i->m_sName);
            add(TABLE_PERSON, i->m_nTeacher, "teacher of an item");
            // Keys start at 1: a lesson's teacher 0, like -1, names no one.
            for (const auto& t : i->m_Tokens)
                if (t->m_nField8 != 0) add(TABLE_PERSON, t->m_nField8, "teacher of a lesson");
        }
        for (const auto& s : p.m_Payments) add(TABLE_PERSON, s->m_nPayer, "payer of a payment");
        break;
    }
    case TABLE_PAYMENT: {
        const auto& p = *static_cast<const CPaymentRecord*>(item);
        add(TABLE_PERSON, p.m_nPerson, "person");
        add(TABLE_PERSON, p.m_nField16, "credited teacher");
        if (p.m_cType == 'q') add(TABLE_PAYMENT, p.m_nField12, "payment");
        break;
    }
    case TABLE_SCHEDULE: {
        const auto& s = *static_cast<const CScheduleRecord*>(item);
        add(TABLE_PERSON, s.m_nStudent, "person");
        add(TABLE_PERSON, s.m_nTeacher, "teacher");
        add(TABLE_PRICELIST, s.m_nPriceListCode, "price list item");
        break;
    }
    case TABLE_PACKAGE:
        for (uint32_t code : static_cast<const CPackageRecord*>(item)->m_Items) add(TABLE_PRICELIST, code, "price list item");
        break;
    default:
        break;
    }
    return named;
}

bool Names(const std::vector<stNamedRecord>& list, const stNamedRecord& r)
{
    return std::any_of(list.begin(), list.end(), [&r](const stNamedRecord& n) { return n.table == r.table && n.code == r.code; });
}

}  // namespace

std::string CDatabase::StoreRefusal(uint8_t table, const void* item, uint32_t copiedFrom)
{
    if (item == nullptr) return "";
    // A record this desk locked and lost while it was away is not written over what the desk
    // that took it may have saved.
    uint32_t code = NO_CODE;
    VisitTableItem(table, const_cast<void*>(item), [&code](auto& r) { code = r.m_nCode; });
    if (code != NO_CODE)
        if (std::string lost = RecordHoldLost(table, code); !lost.empty()) return lost;
    std::string refusal = ReferenceRefusal(table, item, copiedFrom);
    if (refusal.empty() && (table == TABLE_PURCHASE || table == TABLE_PAYMENT || table == TABLE_PACKAGE)) {
        void* stored = ReadStoredVersion(table, item, copiedFrom);
        refusal = CMoneyGate::Refusal(*this, table, item, stored);
        if (refusal.empty() && copiedFrom == NO_CODE) refusal = ReceivedMadeDueRefusal(table, item, stored);
        if (refusal.empty()) refusal = ReceiptNumberRefusal(table, item);
        if (stored != nullptr) DeleteItemPointer(table, stored);
        if (!refusal.empty()) refusal += "\nNothing was saved.";
    }
    return refusal;
}

std::string CDatabase::ReceivedMadeDueRefusal(uint8_t table, const void* item, const void* stored)
{
    if (stored == nullptr) return "";
    bool madeDue = false;
    if (table == TABLE_PURCHASE) {
        const CPurchaseMoney::stSums before = CPurchaseMoney::Sums(*static_cast<const CPurchaseRecord*>(stored));
        const CPurchaseMoney::stSums after = CPurchaseMoney::Sums(*static_cast<const CPurchaseRecord*>(item));
        madeDue = after.dReceived < before.dReceived - 0.005 && after.dDue > before.dDue + 0.005;
    } else if (table == TABLE_PAYMENT) {
        const auto& before = *static_cast<const CPaymentRecord*>(stored);
        const auto& after = *static_cast<const CPaymentRecord*>(item);
        madeDue = before.m_cType != 'c' && before.m_cType != 'q' && before.m_cReceived == 'R' && after.m_cReceived != 'R';
    }
    // Money received made due again is money taken off the books: the level that removes money.
    const uint8_t needed = MoneyDeleteLevel();
    const uint8_t level = GetUserAccessLevel();
    if (!madeDue || level >= needed) return "";
    return Format("Money received can be made due again only at access level %u; this user has level %u.",
                  static_cast<unsigned>(needed), static_cast<unsigned>(level));
}

void* CDatabase::ReadStoredVersion(uint8_t table, const void* item, uint32_t copiedFrom)
{
    uint32_t code = copiedFrom;
    if (code == NO_CODE) VisitTableItem(table, const_cast<void*>(item), [&code](auto& r) { code = r.m_nCode; });
    if (code == NO_CODE) return nullptr;
    const int headerAt = FindItemHeaderIndex(table, code, 0);
    if (headerAt < 0) return nullptr;
    const stDataHeader header = GetHeaderArray()[static_cast<size_t>(headerAt)];
    void* stored = GetNewItemPointer(table, nullptr);
    if (ReadBufferFromFileIntoMemory(header, stored, 0)) return stored;
    DeleteItemPointer(table, stored);
    return nullptr;
}

bool CDatabase::TellStoreRefusal()
{
    if (m_sStoreRefusal.empty()) return false;
    const std::string refusal = m_sStoreRefusal;
    m_sStoreRefusal.clear();
    GetResponse(refusal, MB_OK);
    return true;
}

std::string CDatabase::ReferenceRefusal(uint8_t table, const void* item, uint32_t copiedFrom)
{
    const std::vector<stNamedRecord> named = NamedRecords(table, item);
    if (named.empty()) return "";
    // What the file holds under the record's code (or the one it was copied from) may name
    // already: a reference the studio kept on purpose (a purchase keeps a price-list item deleted
    // since, a payment the person whose delete the clerk let it outlive) is kept, never added.
    std::vector<stNamedRecord> before;
    if (void* stored = ReadStoredVersion(table, item, copiedFrom)) {
        before = NamedRecords(table, stored);
        DeleteItemPointer(table, stored);
    }
    for (const stNamedRecord& r : named) {
        if (Names(before, r) || GetItem(r.table, r.code) != nullptr) continue;
        // The new person whose sheet is open here has no record yet.
        if (r.table == TABLE_PERSON && r.code == m_nPersonInEntry) continue;
        if (std::string_view(r.role) == "person") return kPersonDeletedElsewhere;
        if (!r.name.empty()) return Format("%s was deleted by another user. Nothing was recorded.", r.name.c_str());
        return Format("The %s of this %s was deleted by another user. Nothing was stored.", r.role,
                      table == TABLE_PURCHASE   ? "purchase"
                      : table == TABLE_PAYMENT  ? "payment"
                      : table == TABLE_SCHEDULE ? "schedule item"
                                                : "package");
    }
    return "";
}
