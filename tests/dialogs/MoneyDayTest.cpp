// A clerk's random day on a few purchases, from a seed: payments added, marked paid, refunded,
// discounted, credited, edited, deleted and equalized, each through the save road. After every
// step the store has refused exactly the steps that break a money rule, and every figure of what
// is owed (the totals box, the balance of the reports and statements, the open balance) equals
// what the test's own model says. DQ_MONEY_DAY_SEEDS sets how many seeds run (scripts/stress.sh
// runs many); a failure names its seed and the steps that led to it.

#include "tests/dialogs/MoneyFixture.h"

#include <cstdlib>
#include <random>
#include <sstream>

#include "platform/host/Format.h"
#include "records/PurchaseMoney.h"

namespace {

struct stModelEntry {
    char kind;
    long long cents;
    DATE date;
};

struct stModel {
    uint32_t code = NO_CODE;
    long long price = 0;
    std::vector<stModelEntry> entries;

    long long Sum(char kind) const
    {
        long long s = 0;
        for (const auto& e : entries)
            if (e.kind == kind || (kind == 'D' && (e.kind == 'U' || e.kind == 'S'))) s += e.cents;
        return s;
    }
    long long Owed() const { return price - Sum('d') - Sum('c') - Sum('R') + Sum('F'); }
    bool KeepsRules() const
    {
        for (const auto& e : entries)
            if (e.cents < 0) return false;
        return Sum('F') <= Sum('R') && (Sum('d') == 0 || Sum('d') + Sum('c') <= price);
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

class MoneyDayTest : public MoneyTest {
protected:
    // One day from `seed`; false (after the failure) when a step broke a rule or a figure.
    bool RunDay(unsigned seed)
    {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const CPerson* ann = AddStudent("Lee", Format("Day %u", seed));
        std::vector<stModel> models(3);
        for (stModel& m : models) {
            m.price = 5000 + pick(20000);
            auto p = std::make_unique<CPurchaseRecord>();
            p->m_nPerson = ann->m_nCode;
            p->m_cPricing = 'P';
            p->m_dPrice = static_cast<double>(m.price) / 100.0;
            p->m_sDescription = "Lessons";
            m.code = Add(TABLE_PURCHASE, std::move(p))->m_nCode;
        }
        std::ostringstream steps;
        for (int step = 0; step < 300; ++step) {
            stModel& m = models[static_cast<size_t>(pick(static_cast<int>(models.size())))];
            stModel next = m;
            const int op = pick(9);
            const long long amount = pick(10) == 0 ? -(1 + pick(500)) : 1 + pick(8000);
            const DATE date = 46000.0 + pick(100);
            const size_t n = next.entries.size();
            const size_t at = n ? static_cast<size_t>(pick(static_cast<int>(n))) : 0;
            bool equalize = false;
            std::string what;
            switch (op) {
            case 0: next.entries.push_back({'U', amount, 0.0}); what = "add due " + Money(amount); break;
            case 1: next.entries.push_back({'R', amount, date}); what = "receive " + Money(amount); break;
            case 2: next.entries.push_back({'F', amount, date}); what = "refund " + Money(amount); break;
            case 3: next.entries.push_back({'d', amount, date}); what = "discount " + Money(amount); break;
            case 4: next.entries.push_back({'c', amount, date}); what = "credit " + Money(amount); break;
            case 5:
                if (n == 0) continue;
                next.entries[at].cents = amount;
                what = Format("edit %zu to ", at) + Money(amount);
                break;
            case 6:
                if (n == 0) continue;
                next.entries.erase(next.entries.begin() + static_cast<std::ptrdiff_t>(at));
                what = Format("delete %zu", at);
                break;
            case 7:
                if (n == 0) continue;
                // Marked paid, or set back to due.
                next.entries[at].kind = next.entries[at].kind == 'R' ? 'U' : next.entries[at].kind == 'U' ? 'R' : next.entries[at].kind;
                what = Format("toggle paid %zu", at);
                break;
            default:
                equalize = true;
                what = "equalize";
                break;
            }
            steps << "  " << step << ": purchase " << m.code << " " << what << "\n";
            SCOPED_TRACE(Format("seed %u, steps:\n", seed) + steps.str());
            size_t dueCount = 0;
            for (const auto& e : next.entries)
                if (e.kind == 'U') ++dueCount;
            if (equalize && dueCount < 2) continue;
            const bool allowed = equalize || next.KeepsRules() || !m.KeepsRules();
            if (!allowed) Answer({IDOK});
            Hooks().messageBoxTexts.clear();
            const int stored = db_->ChangeItem(TABLE_PURCHASE, m.code, [&](void* item) {
                auto& p = *static_cast<CPurchaseRecord*>(item);
                if (equalize) return CPurchaseMoney::Equalize(p, nullptr);
                p.m_Payments.clear();
                for (const auto& e : next.entries) {
                    auto pay = std::make_unique<CSchedulePayment>();
                    pay->m_cKind = e.kind;
                    pay->m_dAmount = static_cast<double>(e.cents) / 100.0;
                    pay->m_nReference = e.kind == 'd' ? 1 : NO_CODE;
                    pay->m_dDate = e.date;
                    p.m_Payments.push_back(std::move(pay));
                }
                return true;
            });
            EXPECT_EQ(stored, allowed ? 1 : 0) << what;
            if (!allowed) {
                EXPECT_FALSE(Boxes().empty()) << "the clerk is told why";
            }
            const auto* p = static_cast<const CPurchaseRecord*>(db_->GetItem(TABLE_PURCHASE, m.code));
            if (p == nullptr) return false;
            if (equalize && stored == 1) {
                // What is owed is spread over the payments due, none below 0.
                long long due = 0;
                for (size_t i = 0; i < next.entries.size(); ++i) {
                    next.entries[i].cents = CPurchaseMoney::ToCents(p->m_Payments[i]->m_dAmount);
                    if (next.entries[i].kind == 'U') {
                        EXPECT_GE(next.entries[i].cents, 0);
                        due += next.entries[i].cents;
                    }
                }
                EXPECT_EQ(due, std::max(next.Owed(), 0LL));
            }
            if (stored == 1) m = next;
            // Every figure of what is owed is the model's.
            const long long owed = m.Owed();
            EXPECT_EQ(CPurchaseMoney::ToCents(p->GetBalance()), owed);
            const auto lines = CPurchaseMoney::TotalsLines(p->GetTotal(1), CPurchaseMoney::Sums(*p));
            EXPECT_EQ(lines[5], "Payments due: " + Money(std::max(owed, 0LL)));
            const std::string balance = owed > 0   ? "Purchase total exceeds payment total: " + Money(owed)
                                        : owed < 0 ? "Payment total exceeds purchase total: " + Money(owed)
                                                   : std::string("Payment total equals purchase total");
            EXPECT_EQ(lines[6], balance);
            EXPECT_EQ(CPurchaseMoney::ToCents(db_->GetOpenRest(*p)), std::max(owed - m.Sum('D'), 0LL));
            EXPECT_TRUE(m.KeepsRules()) << "stored: " << what;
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
