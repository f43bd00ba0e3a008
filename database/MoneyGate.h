#pragma once
// CMoneyGate: the money rules (CMoneyRules) applied to a record about to be stored, on the tables
// as the database lock found them. A record whose stored version already broke the same rule may
// still be stored (a file written before the rule is mended, never made worse by a refusal).

#include <cstdint>
#include <string>

class CDatabase;

class CMoneyGate {
public:
    // The rule a purchase or payment record `item` of `table` breaks, as the clerk is told it;
    // empty when it may be stored (and for every other table).
    static std::string Refusal(const CDatabase& database, uint8_t table, const void* item);
};
