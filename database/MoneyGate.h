#pragma once
// CMoneyGate: the money rules (CMoneyRules) applied to a record about to be stored, on the tables
// as the database lock found them. A record whose stored version already broke a rule may still
// be stored as long as no rule is broken further than it was (a file written before the rule is
// mended, never made worse by a store).

#include <cstdint>
#include <string>

class CDatabase;

class CMoneyGate {
public:
    // The rule a purchase, payment or package record `item` of `table` breaks, as the clerk is
    // told it, compared with `stored`, the version the file holds (null for a new record); empty
    // when it may be stored (and for every other table).
    static std::string Refusal(const CDatabase& database, uint8_t table, const void* item, const void* stored);
};
