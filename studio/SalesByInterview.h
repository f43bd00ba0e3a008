#pragma once
// The purchases that resulted from an interview: those whose first purchaser is the interviewed
// person and whose interview date is the interview's own date (compared to the second). Built
// once for the persons asked about from the database's grouping of purchases by person, so that
// neither an interview nor the whole set reads the purchase table.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/DateTime.h"

class CDatabase;
class CPurchaseRecord;

class CSalesByInterview {
public:
    CSalesByInterview(const CDatabase& database, const std::unordered_set<uint32_t>& persons);
    // The purchases of the person from the interview of that date, active or not, in table order.
    std::vector<const CPurchaseRecord*> Find(uint32_t person, DATE interviewDate) const;

private:
    std::unordered_map<uint32_t, std::vector<const CPurchaseRecord*>> m_ByPerson;
};
