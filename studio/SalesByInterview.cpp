/*
 * Indexes, for each person asked about, the purchases whose m_nPerson is that person, then finds
 * among them those whose m_dField17 matches an interview date to the second.
 */
#include "studio/SalesByInterview.h"

#include "database/Database.h"
#include "records/PurchaseRecord.h"
#include "studio/GridPlacement.h"

CSalesByInterview::CSalesByInterview(const CDatabase& database, const std::unordered_set<uint32_t>& persons)
{
    const std::vector<stIndex>& purchases = *database.GetItemList(TABLE_PURCHASE);
    for (uint32_t person : persons) {
        std::vector<const CPurchaseRecord*>& own = m_ByPerson[person];
        // The positions FindPurchasesOf gives are checked again: only purchases with the person as
        // m_nPerson are kept.
        for (size_t at : database.FindPurchasesOf(person)) {
            const auto* purchase = static_cast<const CPurchaseRecord*>(purchases[at].pItem);
            if (purchase->m_nPerson == person) own.push_back(purchase);
        }
    }
}

std::vector<const CPurchaseRecord*> CSalesByInterview::Find(uint32_t person, DATE interviewDate) const
{
    std::vector<const CPurchaseRecord*> found;
    // A person not given to the constructor gets an empty list.
    const auto it = m_ByPerson.find(person);
    if (it == m_ByPerson.end()) return found;
    // Both dates are compared as whole seconds after rounding, not as raw DATE values.
    const int64_t when = RoundToSeconds(interviewDate);
    for (const CPurchaseRecord* purchase : it->second)
        if (RoundToSeconds(purchase->m_dField17) == when) found.push_back(purchase);
    return found;
}
