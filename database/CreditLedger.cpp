/*
 * Keeps the credits one entry uses: Hold locks and re-reads each credit once into m_aEntries, Take
 * and GiveBack move amounts on the held remainders, and AddNewCredit queues credits to be created.
 * Write and WriteBack store and undo those amounts around the caller's save of the record,
 * remembering in m_aWritten and m_aAdded what Write changed. Commit then writes what Write did
 * not, deletes used-up credits and unlocks; Release unlocks without writing. Amounts and Restore
 * snapshot and roll back the remainders and the count of queued credits.
 */
#include "database/CreditLedger.h"

#include <algorithm>

#include "common/Money.h"
#include "database/Database.h"
#include "common/QuestionBox.h"
#include "platform/host/Format.h"

namespace {

// Remainders under this count as used up: Write stores 0 for them and Commit deletes the credit.
constexpr double kLeftOver = 0.001;

}  // namespace

std::vector<CCreditLedger::stOffer> CCreditLedger::CollectOffers(uint32_t payer) const
{
    std::vector<stOffer> offers;
    for (const stIndex& e : *m_DB.GetItemList(TABLE_PAYMENT)) {
        const CPaymentRecord* p = static_cast<const CPaymentRecord*>(e.pItem);
        if (p->m_cType != 'c' || p->m_nPerson != payer) continue;
        double open = p->m_dAmount;
        // Remaining gives -1 for a credit not held, so only a held credit's remainder, even 0,
        // replaces the record amount.
        const double remaining = Remaining(p->m_nCode);
        if (remaining >= 0.0) open = remaining;
        if (open <= 0.0) continue;
        offers.push_back({p->m_nCode, p->m_sText, open});
    }
    return offers;
}

double CCreditLedger::Remaining(uint32_t code) const
{
    for (const stEntry& e : m_aEntries)
        if (e.nCode == code) return e.dRemaining;
    return -1.0;
}

int CCreditLedger::Hold(uint32_t code)
{
    // Already held: the credit is neither locked nor re-read again.
    if (Remaining(code) >= 0.0) return 1;
    if (!m_DB.IsOpen()) return 0;
    // The lock goes to the file now at the path, with this copy's view of it current.
    if (!m_DB.RefreshBeforeCommand()) return 0;
    // Gone before the lock is tried: -1 with no lock taken.
    if (m_DB.GetItem(TABLE_PAYMENT, code) == nullptr) return -1;
    stEntry entry;
    entry.nCode = code;
    // The file's identity is kept so Unlock can tell whether the database now open is still the
    // file that was locked.
    entry.file = m_DB.GetFile().Identity();
    entry.nLockLoc = m_DB.LockRecord(TABLE_PAYMENT, code);
    if (entry.nLockLoc == LOC_NONE) return 0;
    // Another desk may have spent it before the lock was had.
    m_DB.RefreshItem(TABLE_PAYMENT, code);
    const CPaymentRecord* credit = static_cast<const CPaymentRecord*>(m_DB.GetItem(TABLE_PAYMENT, code));
    // Re-read as gone or no longer a credit: the fresh lock is given back before -1.
    if (credit == nullptr || credit->m_cType != 'c') {
        Unlock(entry);
        return -1;
    }
    // A negative record amount holds as 0, so dRemaining is never negative and Remaining's -1
    // stays distinct.
    entry.dRemaining = std::max(credit->m_dAmount, 0.0);
    entry.dHeld = entry.dRemaining;
    m_aEntries.push_back(entry);
    return 1;
}

bool CCreditLedger::Take(uint32_t code, double wanted, double& taken, std::string& description)
{
    taken = 0.0;
    if (Hold(code) != 1) return false;
    auto found = std::find_if(m_aEntries.begin(), m_aEntries.end(), [&](const stEntry& e) { return e.nCode == code; });
    if (found == m_aEntries.end() || found->dRemaining <= 0.0) return false;
    const CPaymentRecord* credit = static_cast<const CPaymentRecord*>(m_DB.GetItem(TABLE_PAYMENT, code));
    description = credit ? credit->m_sText : std::string();
    const double want = std::max(wanted, 0.0);
    // In whole cents, as every entry stores money: what stays on the credit leaves no residue.
    taken = RoundToCents(std::min(want, found->dRemaining));
    found->dRemaining = std::max(AddMoney(found->dRemaining, -taken), 0.0);
    return true;
}

void CCreditLedger::AddNewCredit(const CPaymentRecord& record)
{
    auto copy = std::make_shared<CPaymentRecord>();
    copy->CopyFrom(record);
    m_aNewCredits.push_back({record.m_nPerson, record.m_dAmount, record.m_sText, std::move(copy)});
}

void CCreditLedger::AddNewCredit(uint32_t payer, double amount, const std::string& description)
{
    // Zero or negative amounts are dropped.
    if (amount <= 0.0) return;
    // An amount for the same payer and description joins an earlier queued one: 5.00 then 3.00
    // make one credit of 8.00; record copies are never merged.
    for (stNewCredit& c : m_aNewCredits)
        if (!c.record && c.nPayer == payer && c.sDescription == description) {
            c.dAmount = AddMoney(c.dAmount, amount);
            return;
        }
    m_aNewCredits.push_back({payer, amount, description, nullptr});
}

bool CCreditLedger::GiveBack(uint32_t code, double amount)
{
    for (stEntry& e : m_aEntries)
        if (e.nCode == code) {
            // A negative amount adds nothing.
            e.dRemaining = AddMoney(e.dRemaining, std::max(amount, 0.0));
            return true;
        }
    return false;
}

CPaymentRecord CCreditLedger::MakeCredit(const stNewCredit& c)
{
    CPaymentRecord credit;
    if (c.record) {
        credit.CopyFrom(*c.record);
        return credit;
    }
    credit.m_cType = 'c';
    credit.m_nPerson = c.nPayer;
    credit.m_dAmount = c.dAmount;
    credit.m_sText = c.sDescription;
    credit.m_dDate = GetNow();
    return credit;
}

bool CCreditLedger::Write()
{
    m_aWritten.clear();
    m_aAdded.clear();
    for (const stEntry& e : m_aEntries) {
        const auto* live = static_cast<const CPaymentRecord*>(m_DB.GetItem(TABLE_PAYMENT, e.nCode));
        // 0.0004 left is written as 0, keeping the used-up credit at 0.00 until Commit deletes it.
        const double left = e.dRemaining >= kLeftOver ? e.dRemaining : 0.0;
        // Credits that are gone or already hold the amount are not written, and so are not listed
        // for WriteBack.
        if (live == nullptr || live->m_dAmount == left) continue;
        const double before = live->m_dAmount;
        CPaymentRecord copy;
        copy.CopyFrom(*live);
        copy.m_dAmount = left;
        if (m_DB.SaveModifiedItem(TABLE_PAYMENT, e.nCode, &copy) != 1) {
            WriteBack();
            return false;
        }
        // The amount before is kept for WriteBack.
        m_aWritten.emplace_back(e.nCode, before);
    }
    for (const stNewCredit& c : m_aNewCredits) {
        CPaymentRecord credit = MakeCredit(c);
        if (m_DB.AddTableItem(TABLE_PAYMENT, LOC_NONE, &credit, 0, 0, nullptr) != 1) {
            WriteBack();
            return false;
        }
        m_aAdded.push_back(credit.m_nCode);
    }
    return true;
}

void CCreditLedger::WriteBack()
{
    // Taken out and emptied first, so a second WriteBack or a Commit finds nothing of this try.
    const auto added = std::move(m_aAdded);
    m_aAdded.clear();
    for (const uint32_t code : added)
        if (m_DB.GetItem(TABLE_PAYMENT, code) != nullptr && m_DB.DeleteTableItem(TABLE_PAYMENT, code, 0) != 1)
            GetResponse(Format("A credit added for a change that was not stored could not be taken out again (code %u). "
                               "Correct it by hand.",
                               code),
                        MB_OK);
    const auto written = std::move(m_aWritten);
    m_aWritten.clear();
    // Put back in the reverse order of writing.
    for (auto at = written.rbegin(); at != written.rend(); ++at) {
        const auto* live = static_cast<const CPaymentRecord*>(m_DB.GetItem(TABLE_PAYMENT, at->first));
        if (live == nullptr) continue;
        CPaymentRecord copy;
        copy.CopyFrom(*live);
        copy.m_dAmount = at->second;
        if (m_DB.SaveModifiedItem(TABLE_PAYMENT, at->first, &copy) != 1)
            GetResponse(Format("Credit %s could not be given back its %.2f: it holds %.2f. Correct it by hand.",
                               live->m_sText.c_str(), at->second, live->m_dAmount),
                        MB_OK);
    }
}

CCreditLedger::stAmounts CCreditLedger::Amounts() const
{
    stAmounts amounts;
    for (const stEntry& e : m_aEntries) amounts.remaining.emplace_back(e.nCode, e.dRemaining);
    amounts.newCredits = m_aNewCredits.size();
    return amounts;
}

void CCreditLedger::Restore(const stAmounts& amounts)
{
    for (stEntry& e : m_aEntries) {
        // Each held credit first returns to what it held when locked, so one held after the
        // snapshot ends at its full amount, still locked.
        e.dRemaining = e.dHeld;
        for (const auto& [code, remaining] : amounts.remaining)
            if (code == e.nCode) e.dRemaining = remaining;
    }
    // Only drops credits queued since the snapshot; it never adds any.
    if (m_aNewCredits.size() > amounts.newCredits) m_aNewCredits.resize(amounts.newCredits);
}

int CCreditLedger::Commit()
{
    m_aWritten.clear();
    // Each credit Write added counts as done.
    int done = static_cast<int>(m_aAdded.size());
    // Added by Write already, with the record that gave them back.
    if (!m_aAdded.empty()) m_aNewCredits.clear();
    m_aAdded.clear();
    const std::vector<stNewCredit> added = std::move(m_aNewCredits);
    m_aNewCredits.clear();
    for (const stNewCredit& c : added) {
        CPaymentRecord credit = MakeCredit(c);
        done += m_DB.AddTableItem(TABLE_PAYMENT, LOC_NONE, &credit, 0, 0, nullptr) == 1 ? 1 : 0;
    }
    const std::vector<stEntry> entries = std::move(m_aEntries);
    m_aEntries.clear();
    for (const stEntry& e : entries) {
        const CPaymentRecord* live = static_cast<const CPaymentRecord*>(m_DB.GetItem(TABLE_PAYMENT, e.nCode));
        if (live != nullptr) {
            // At or above the threshold the remainder is written unless Write already put it;
            // below it, the credit is deleted.
            if (e.dRemaining >= kLeftOver) {
                // Written already (Write).
                if (live->m_dAmount == e.dRemaining) {
                    ++done;
                    Unlock(e);
                    continue;
                }
                CPaymentRecord copy;
                copy.CopyFrom(*live);
                copy.m_dAmount = e.dRemaining;
                done += m_DB.SaveModifiedItem(TABLE_PAYMENT, e.nCode, &copy) == 1 ? 1 : 0;
            } else {
                done += m_DB.DeleteTableItem(TABLE_PAYMENT, e.nCode, 0) == 1 ? 1 : 0;
            }
        }
        // Every entry is unlocked, including those whose record has gone.
        Unlock(e);
    }
    return done;
}

void CCreditLedger::Release()
{
    m_aWritten.clear();
    m_aAdded.clear();
    for (const stEntry& e : m_aEntries) Unlock(e);
    m_aEntries.clear();
    m_aNewCredits.clear();
}

void CCreditLedger::Unlock(const stEntry& entry)
{
    if (entry.nLockLoc == LOC_NONE || !m_DB.IsOpen()) return;
    // Same file: the record lock is released directly; another file now at the path: only a notice
    // is sent.
    if (m_DB.GetFile().Identity() == entry.file) m_DB.UnlockRecord(entry.nLockLoc, TABLE_PAYMENT, entry.nCode);
    else m_DB.SendUnlockNotice(TABLE_PAYMENT, entry.nCode);
}
