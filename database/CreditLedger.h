#pragma once
// CCreditLedger: the studio credits ('c' payments of table 11) that one sale or payment entry
// applies. A credit is locked and re-read when it is chosen, so two desks never spend one credit
// twice; what is left of it is written (or the credit deleted when nothing is left) only by
// Commit, after the purchase that carries the applied amounts was stored. Release, or the
// destructor, gives the credits back untouched.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/File.h"

class CDatabase;
class CPaymentRecord;

class CCreditLedger {
public:
    explicit CCreditLedger(CDatabase& database) : m_DB(database) {}
    ~CCreditLedger() { Release(); }
    CCreditLedger(const CCreditLedger&) = delete;
    CCreditLedger& operator=(const CCreditLedger&) = delete;

    struct stOffer {
        uint32_t nCode = 0xFFFFFFFF;
        std::string sDescription;
        double dOpen = 0.0;
    };
    // The payer's credits with something open: the remaining amount of one taken in this run,
    // else the record's amount.
    std::vector<stOffer> CollectOffers(uint32_t payer) const;
    // Locks and re-reads credit `code` (the first time), then takes from it the part of `wanted`
    // that it covers, between 0 and what is open. False when the credit could not be had (locked
    // elsewhere, gone, or nothing open); `taken` and `description` hold the result.
    bool Take(uint32_t code, double wanted, double& taken, std::string& description);
    // Puts `amount` back on credit `code` when it was taken or held in this run; false otherwise.
    bool GiveBack(uint32_t code, double amount);
    // Locks and re-reads credit `code` (the first time) so that an amount applied in an earlier
    // run can be given back to it: 1 held, 0 refused (locked elsewhere; the user was told), -1
    // when the credit is gone (used up).
    int Hold(uint32_t code);
    // An amount applied from a credit that is gone, given back as a new credit of `payer`,
    // written by Commit.
    void AddNewCredit(uint32_t payer, double amount, const std::string& description);
    // A credit record filled elsewhere (a referral credit), added as it is by Write or Commit.
    void AddNewCredit(const CPaymentRecord& record);
    // The amount of a credit entry taken off its purchase, given back: to credit `code` when it
    // is held (Hold), else as a new credit of `payer`.
    void GiveBackEntry(uint32_t code, double amount, uint32_t payer, const std::string& description)
    {
        if (!GiveBack(code, amount)) AddNewCredit(payer, amount, description);
    }
    bool HasApplied() const { return !m_aEntries.empty() || !m_aNewCredits.empty(); }
    // What is left of a credit taken in this run; -1 when it was not taken.
    double Remaining(uint32_t code) const;
    // Writes what is left of each credit (deletes those below 0.001), adds the new credits not
    // added by Write and releases them; the number of credits written, deleted or added.
    int Commit();
    // The credits and the record that takes them are stored as one, under the caller's database
    // lock: Write puts what is left on each credit taken (one used up keeps 0.00 until Commit
    // deletes it) and adds the new credits; when one cannot be written, it puts back those
    // written and gives false. The record is stored next; not stored, WriteBack puts every credit
    // back as it was and takes the new ones out again (still held for another try), stored,
    // Commit finishes.
    bool Write();
    void WriteBack();
    // What the ledger holds now, to put back when the change that takes or gives back from it is
    // not stored: amounts only (credits held meanwhile stay held, at what they held).
    struct stAmounts {
        std::vector<std::pair<uint32_t, double>> remaining;
        size_t newCredits = 0;
    };
    stAmounts Amounts() const;
    void Restore(const stAmounts& amounts);
    // Releases every credit without writing (new credits are dropped).
    void Release();

private:
    struct stEntry {
        uint32_t nCode = 0xFFFFFFFF;
        double dRemaining = 0.0;
        double dHeld = 0.0;  // what the credit held when it was held
        uint32_t nLockLoc = 0xFFFFFFFF;
        host::FileId file;
    };
    struct stNewCredit {
        uint32_t nPayer = 0xFFFFFFFF;
        double dAmount = 0.0;
        std::string sDescription;
        std::shared_ptr<const CPaymentRecord> record;  // added as it is, when set
    };
    static CPaymentRecord MakeCredit(const stNewCredit& credit);
    void Unlock(const stEntry& entry);

    CDatabase& m_DB;
    std::vector<stEntry> m_aEntries;
    std::vector<std::pair<uint32_t, double>> m_aWritten;  // credits Write changed: code, amount before
    std::vector<stNewCredit> m_aNewCredits;
    std::vector<uint32_t> m_aAdded;  // codes of the new credits Write added
};
