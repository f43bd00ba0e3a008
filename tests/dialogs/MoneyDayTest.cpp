// A clerk's random day on a few purchases of one student, from a seed: payments added, marked
// paid and set back, refunded, discounted by amount and by percentage, paid with the student's
// credits, edited and deleted the way the payment and schedule views do it, and equalized; one
// purchase comes from an older file with a negative payment due. The test keeps its own model of
// the money in cents (what was sold, received, refunded, discounted and credited, and what each
// credit record holds) and its own reading of the rules; after every step the store has refused
// exactly the steps the rules refuse, and what is owed, the sign-in's balance due, the totals box,
// the open balance and the credits (records plus entries) equal the model's. DQ_MONEY_DAY_SEEDS sets how many seeds run
// (scripts/stress.sh runs many); a failure names its seed and the steps that led to it.

#include "tests/dialogs/MoneyFixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "database/CreditLedger.h"
#include "platform/host/Format.h"
#include "records/PurchaseMoney.h"

namespace {

struct stModelEntry {
    char kind;
    long long cents;   // a percentage discount: the percentage in hundredths
    bool percent = false;
    uint32_t credit = NO_CODE;  // a credit entry: the credit record it came from
    DATE date = 0.0;
    int id = 0;  // each entry's own description, so that the lists tell entries apart
};

struct stModel {
    uint32_t code = NO_CODE;
    long long price = 0;
    std::vector<stModelEntry> entries;

    // What a discount takes off: its amount, or its percentage of the price rounded to cents.
    long long Off(const stModelEntry& e) const
    {
        if (!e.percent) return e.cents;
        const long long tenThousandths = price * e.cents;
        return tenThousandths >= 0 ? (tenThousandths + 5000) / 10000 : -((-tenThousandths + 5000) / 10000);
    }
    long long Sum(char kind) const
    {
        long long s = 0;
        for (const auto& e : entries) {
            if (kind == 'd' && e.kind == 'd') s += Off(e);
            else if (e.kind == kind || (kind == 'D' && (e.kind == 'U' || e.kind == 'S'))) s += e.cents;
        }
        return s;
    }
    long long Owed() const { return price - Sum('d') - Sum('c') - Sum('R') + Sum('F'); }
    // How far each rule is broken, by the rule's name; `before` the version stored.
    std::map<std::string, long long> Breaches(const stModel* before) const
    {
        std::map<std::string, long long> b;
        auto add = [&b](const char* rule, long long extent) {
            if (extent > 0) b[rule] = extent;
        };
        long long negative = 0, percent = 0;
        for (const auto& e : entries) {
            negative += std::max(-e.cents, 0LL);
            if (e.kind == 'd' && e.percent) percent += std::max(e.cents - 10000, 0LL);
        }
        add("negative", negative);
        add("percent", percent);
        if (Sum('d') > 0) add("discounts past price", Sum('d') + Sum('c') - price);
        else add("credits past price", Sum('c') - price);
        if (Sum('d') > (before ? before->Sum('d') : 0)) add("discount past unpaid", -Owed());
        add("refunds past received", Sum('F') - Sum('R'));
        return b;
    }
    // Whether this version may replace `stored`: no rule broken further than it was.
    bool MayReplace(const stModel& stored) const
    {
        const auto was = stored.Breaches(nullptr);
        for (const auto& [rule, extent] : Breaches(&stored)) {
            const auto it = was.find(rule);
            if (it == was.end() || extent > it->second) return false;
        }
        return true;
    }
    int Unscheduled() const
    {
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const stModelEntry& e) { return e.kind == 'U'; }));
    }
};

int SeedCount()
{
    const char* text = std::getenv("DQ_MONEY_DAY_SEEDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 3;
}

std::string Money(long long cents)
{
    return Format("%.2f", static_cast<double>(cents) / 100.0);
}

double Dollars(long long cents)
{
    return static_cast<double>(cents) / 100.0;
}

class MoneyDayTest : public MoneyTest {
protected:
    static bool IsCreditOf(const stIndex& e, uint32_t person)
    {
        const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
        return p->m_cType == 'c' && p->m_nPerson == person;
    }
    std::unique_ptr<CSchedulePayment> MakeEntry(const stModelEntry& e) const
    {
        auto pay = std::make_unique<CSchedulePayment>();
        pay->m_cKind = e.kind;
        pay->m_dAmount = Dollars(e.cents);
        pay->m_nReference = e.kind == 'd' ? (e.percent ? 0 : 1) : e.kind == 'c' ? e.credit : NO_CODE;
        pay->m_dDate = e.date;
        pay->m_sDescription = Format("Lessons %d", e.id);
        return pay;
    }
    // The entry at `at` as the lists show it, to find it again in the stored purchase.
    CSchedulePayment Shown(const stModel& m, size_t at) const
    {
        const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
        CSchedulePayment shown;
        if (p != nullptr && at < p->m_Payments.size()) shown.CopyFrom(*p->m_Payments[at]);
        return shown;
    }

    // One day from `seed`; false (after the failure) when a step broke a rule or a figure.
    bool RunDay(unsigned seed)
    {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const uint32_t student = AddStudent("Lee", Format("Day %u", seed))->m_nCode;
        std::map<uint32_t, long long> credits;  // the student's credit records
        auto addCredit = [&](long long cents) { credits[AddCredit(student, "Gift", Dollars(cents))->m_nCode] = cents; };
        addCredit(2000 + pick(20000));
        std::vector<stModel> models(3);
        for (size_t i = 0; i < models.size(); ++i) {
            stModel& m = models[i];
            m.price = 5000 + pick(20000);
            auto p = std::make_unique<CPurchaseRecord>();
            p->m_nPerson = student;
            p->m_cPricing = 'P';
            p->m_dPrice = Dollars(m.price);
            p->m_sDescription = "Lessons";
            // The first from an older file: 100.00 received and a payment due of -5.00.
            if (i == 0) m.entries = {{'R', 10000, false, NO_CODE, 46000.0}, {'U', -500}};
            else m.entries = {{'U', m.price}};
            for (auto& e : m.entries) {
                e.id = 1000 + static_cast<int>(i) * 10 + static_cast<int>(p->m_Payments.size());
                p->m_Payments.push_back(MakeEntry(e));
            }
            m.code = Add(TABLE_PURCHASE, std::move(p))->m_nCode;
        }
        int lastId = 0;
        std::ostringstream steps;
        for (int step = 0; step < 300; ++step) {
            stModel& m = models[static_cast<size_t>(pick(static_cast<int>(models.size())))];
            stModel next = m;
            std::map<uint32_t, long long> nextCredits = credits;
            const int op = pick(11);
            const long long amount = pick(10) == 0 ? -(1 + pick(500)) : 1 + pick(8000);
            const DATE date = 46000.0 + pick(100);
            const size_t n = next.entries.size();
            const size_t at = n ? static_cast<size_t>(pick(static_cast<int>(n))) : 0;
            // How the step is stored: a change of the purchase (as a sheet's OK stores it), a
            // view's edit or delete of one entry, or a credit taken through the ledger.
            enum { kChange, kEdit, kDelete, kCredit, kEqualize } road = kChange;
            bool refusedAnyway = false;  // refused whatever the money rules say
            std::string what;
            switch (op) {
            case 0: next.entries.push_back({'U', amount}); what = "add due " + Money(amount); break;
            case 1: next.entries.push_back({'R', amount, false, NO_CODE, date}); what = "receive " + Money(amount); break;
            case 2: next.entries.push_back({'F', amount, false, NO_CODE, date}); what = "refund " + Money(amount); break;
            case 3: next.entries.push_back({'d', amount, false, NO_CODE, date}); what = "discount " + Money(amount); break;
            case 4: {
                const long long percent = (1 + pick(120)) * 100;
                next.entries.push_back({'d', percent, true, NO_CODE, date});
                what = Format("discount %lld %%", percent / 100);
                break;
            }
            case 5: {
                // A credit record of the student's, as much of it as wanted.
                if (credits.empty()) continue;
                auto it = credits.begin();
                std::advance(it, pick(static_cast<int>(credits.size())));
                const long long taken = std::min(std::max(amount, 0LL), it->second);
                if (taken <= 0) continue;
                next.entries.push_back({'c', taken, false, it->first, date});
                nextCredits[it->first] -= taken;
                if (nextCredits[it->first] == 0) nextCredits.erase(it->first);
                road = kCredit;
                what = Format("credit %s from %u", Money(taken).c_str(), it->first);
                break;
            }
            case 6:
                if (n == 0) continue;
                road = kEdit;
                // A credit or discount is never edited, whatever the amount; an edit that changes
                // nothing stores nothing new.
                refusedAnyway = (next.entries[at].kind == 'c' || next.entries[at].kind == 'd') && next.entries[at].cents != amount;
                next.entries[at].cents = amount;
                what = Format("edit %zu to ", at) + Money(amount);
                break;
            case 7:
                if (n == 0) continue;
                road = kDelete;
                refusedAnyway = next.entries[at].kind == 'U' && next.Unscheduled() < 2;
                if (next.entries[at].kind == 'c') {
                    // The credit goes back to its record, or comes back as a new one.
                    const uint32_t from = next.entries[at].credit;
                    if (credits.count(from)) nextCredits[from] += next.entries[at].cents;
                    else nextCredits[NO_CODE] += next.entries[at].cents;
                }
                next.entries.erase(next.entries.begin() + static_cast<std::ptrdiff_t>(at));
                what = Format("delete %zu", at);
                break;
            case 8:
                if (n == 0 || (next.entries[at].kind != 'U' && next.entries[at].kind != 'R')) continue;
                road = kEdit;
                // Marked paid, or set back to due.
                next.entries[at].kind = next.entries[at].kind == 'R' ? 'U' : 'R';
                next.entries[at].date = next.entries[at].kind == 'R' ? date : 0.0;
                what = Format("toggle paid %zu", at);
                break;
            case 9:
                road = kEqualize;
                what = "equalize";
                break;
            default:
                addCredit(100 + pick(10000));
                continue;
            }
            if (next.entries.size() > n) next.entries.back().id = ++lastId;
            steps << "  " << step << ": purchase " << m.code << " " << what << "\n";
            SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
            if (road == kEqualize && m.Unscheduled() < 2) continue;
            const bool allowed = !refusedAnyway && (road == kEqualize || next.MayReplace(m));
            Hooks().messageBoxTexts.clear();
            // A view asks before it deletes money received or paid back.
            if (road == kDelete && (m.entries[at].kind == 'R' || m.entries[at].kind == 'F')) Answer({IDYES});
            if (!allowed) Answer({IDOK});
            int stored = 0;
            if (road == kEdit) {
                const stModelEntry e = next.entries[at];
                stored = db_->ChangeShownPayment(m.code, Shown(m, at), [&](CPurchaseRecord& p, size_t i) {
                    CSchedulePayment& pay = *p.m_Payments[i];
                    pay.m_dAmount = Dollars(e.cents);
                    pay.m_cKind = e.kind;
                    pay.m_dDate = e.date;
                    return true;
                });
            } else if (road == kDelete) {
                stored = db_->DeleteScheduledPayment(m.code, Shown(m, at)) == 1 ? 1 : 0;
            } else if (road == kCredit) {
                CCreditLedger ledger(*db_);
                double taken = 0.0;
                std::string text;
                const stModelEntry& e = next.entries.back();
                EXPECT_TRUE(ledger.Take(e.credit, Dollars(e.cents), taken, text));
                EXPECT_EQ(CPurchaseMoney::ToCents(taken), e.cents);
                stored = db_->ChangeItem(TABLE_PURCHASE, m.code, [&](void* item) {
                    static_cast<CPurchaseRecord*>(item)->m_Payments.push_back(MakeEntry(e));
                    return true;
                });
                if (stored == 1) ledger.Commit();
                else ledger.Release();
            } else {
                stored = db_->ChangeItem(TABLE_PURCHASE, m.code, [&](void* item) {
                    auto& p = *static_cast<CPurchaseRecord*>(item);
                    if (road == kEqualize) return CPurchaseMoney::Equalize(p, nullptr);
                    p.m_Payments.push_back(MakeEntry(next.entries.back()));
                    return true;
                });
            }
            EXPECT_EQ(stored, allowed ? 1 : 0) << what;
            if (!allowed) {
                EXPECT_FALSE(Boxes().empty()) << "the clerk is told why";
            }
            const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
            if (p == nullptr) return false;
            if (road == kEqualize && stored == 1) {
                // What is owed is spread over the payments due, none below 0.
                long long due = 0;
                for (size_t i = 0; i < next.entries.size(); ++i) {
                    if (next.entries[i].kind != 'U') continue;
                    next.entries[i].cents = CPurchaseMoney::ToCents(p->m_Payments[i]->m_dAmount);
                    EXPECT_GE(next.entries[i].cents, 0);
                    due += next.entries[i].cents;
                }
                EXPECT_EQ(due, std::max(next.Owed(), 0LL));
            }
            if (stored == 1) {
                m = next;
                credits = nextCredits;
                // A credit that came back as a new record: its code, as the file gave it.
                if (credits.count(NO_CODE)) {
                    const long long back = credits[NO_CODE];
                    credits.erase(NO_CODE);
                    uint32_t code = NO_CODE;
                    for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
                        if (IsCreditOf(e, student) && !credits.count(e.nCode)) code = e.nCode;
                    EXPECT_NE(code, NO_CODE) << "the credit came back";
                    credits[code] = back;
                }
            }
            // Every figure of what is owed is the model's.
            const long long owed = m.Owed();
            EXPECT_EQ(CPurchaseMoney::ToCents(p->GetBalance()), owed);
            const auto lines = CPurchaseMoney::TotalsLines(p->GetTotal(1), CPurchaseMoney::Sums(*p));
            EXPECT_EQ(lines[1], "Credits: " + Money(m.Sum('c')));
            EXPECT_EQ(lines[2], "Discounts: " + Money(m.Sum('d')));
            EXPECT_EQ(lines[5], "Payments due: " + Money(std::max(owed, 0LL)));
            const std::string balance = owed > 0   ? "Purchase total exceeds payment total: " + Money(owed)
                                        : owed < 0 ? "Payment total exceeds purchase total: " + Money(owed)
                                                   : std::string("Payment total equals purchase total");
            EXPECT_EQ(lines[6], balance);
            EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetOpenRest(*p)), std::max(owed - m.Sum('D'), 0LL));
            // The sign-in's balance due: what the student owes on every purchase.
            long long owedInAll = 0;
            for (const stModel& each : models) owedInAll += each.Owed();
            EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetPersonBalance(student)), owedInAll) << "the balance due";
            // The credits: each record as the model has it, and none lost or made on the way.
            for (const auto& [code, cents] : credits) {
                const CPaymentRecord* record = Payment(code);
                EXPECT_TRUE(record != nullptr && CPurchaseMoney::ToCents(record->m_dAmount) == cents)
                    << "credit " << code << " holds " << Money(cents);
            }
            size_t records = 0;
            for (const stIndex& e : *db_->GetItemList(TABLE_PAYMENT))
                if (IsCreditOf(e, student)) ++records;
            EXPECT_EQ(records, credits.size());
            if (HasFailure()) return false;
        }
        return true;
    }
};

TEST_F(MoneyDayTest, RandomDayKeepsTheMoneyRulesAndFigures)
{
    const int seeds = SeedCount();
    for (int s = 0; s < seeds; ++s) {
        const unsigned seed = 1000u + static_cast<unsigned>(s);
        if (!RunDay(seed)) {
            ADD_FAILURE() << "money day failed at seed " << seed;
            return;
        }
    }
}

}  // namespace
