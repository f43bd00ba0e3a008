// Money of one purchase: the totals box, the payment check, splitting, equalizing and spreading a
// credit, all in whole cents.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "RecordTestSupport.h"
#include "records/MoneyRules.h"
#include "records/PaymentRecord.h"
#include "records/PurchaseMoney.h"
#include "records/PurchaseRecord.h"

namespace {

// One schedule entry. As the cases use them, the kinds are 'R' received, 'U' due, 'S' scheduled,
// 'd' discount, 'c' credit, 'F' refund and 'C' on a cancelled purchase. A date of 0 leaves the
// entry undated.
struct stEntry {
    char kind;
    double amount;
    uint32_t reference = NO_CODE;  // a discount's 0 makes it a percentage
    DATE date = 0.0;
};

std::unique_ptr<CPurchaseRecord> MakePurchase(double price, const std::vector<stEntry>& entries)
{
    auto p = std::make_unique<CPurchaseRecord>();
    // Every purchase here has pricing letter 'P'. Entries are appended in the given order, and
    // index-based calls such as ReduceDue and Split, as well as the Amounts checks, rely on that
    // order.
    p->m_cPricing = 'P';
    p->m_dPrice = price;
    for (const stEntry& e : entries) {
        auto pay = std::make_unique<CSchedulePayment>();
        pay->m_cKind = e.kind;
        pay->m_dAmount = e.amount;
        pay->m_nReference = e.reference;
        pay->m_dDate = e.date;
        p->m_Payments.push_back(std::move(pay));
    }
    return p;
}

// Every entry's amount in stored order, whatever its kind.
std::vector<double> Amounts(const CPurchaseRecord& p)
{
    std::vector<double> a;
    for (const auto& pay : p.m_Payments) a.push_back(pay->m_dAmount);
    return a;
}

class PurchaseMoneyTest : public RecordTest {};

TEST_F(PurchaseMoneyTest, TotalsBoxLines)
{
    struct stCase {
        const char* name;
        double price;
        std::vector<stEntry> entries;
        std::vector<std::string> lines;
    };
    // "Total after adjustments" is the price less credits and discounts. "Payments/credits made"
    // adds received money and credits. "Payments due" is what is still owed and is repeated on the
    // balance line; a refund never adds to it. In the first case, 10 % of 200 is 20.00, and 180.00
    // less 50.00 received leaves 130.00 due.
    const stCase cases[] = {
        // What is owed: the price after discounts and credits, less what was received (a refund
        // is not owed again); the payments due and the balance line both show it.
        {"percent discount", 200.0, {{'d', 10.0, 0}, {'R', 50.0}, {'U', 130.0}},
         {"Total before adjustments: 200.00", "Credits: 0.00", "Discounts: 20.00", "Total after adjustments: 180.00",
          "Payments/credits made: 50.00", "Payments due: 130.00", "Purchase total exceeds payment total: 130.00",
          "Refunds: 0.00"}},
        {"equalized after a percent discount", 500.0, {{'d', 15.0, 0}, {'S', 141.66}, {'S', 141.66}, {'S', 141.68}},
         {"Total before adjustments: 500.00", "Credits: 0.00", "Discounts: 75.00", "Total after adjustments: 425.00",
          "Payments/credits made: 0.00", "Payments due: 425.00", "Purchase total exceeds payment total: 425.00",
          "Refunds: 0.00"}},
        {"first of three paid", 500.0, {{'d', 15.0, 0}, {'R', 141.66}, {'S', 141.66}, {'S', 141.68}},
         {"Total before adjustments: 500.00", "Credits: 0.00", "Discounts: 75.00", "Total after adjustments: 425.00",
          "Payments/credits made: 141.66", "Payments due: 283.34", "Purchase total exceeds payment total: 283.34",
          "Refunds: 0.00"}},
        // A discount stored before it lowered the payments due: what is owed, not the rows.
        {"discount with the payment due not lowered", 250.0, {{'d', 15.0, 0}, {'U', 250.0}},
         {"Total before adjustments: 250.00", "Credits: 0.00", "Discounts: 37.50", "Total after adjustments: 212.50",
          "Payments/credits made: 0.00", "Payments due: 212.50", "Purchase total exceeds payment total: 212.50",
          "Refunds: 0.00"}},
        {"scheduled payments short of the price", 300.0, {{'R', 100.0}, {'S', 150.0}},
         {"Total before adjustments: 300.00", "Credits: 0.00", "Discounts: 0.00", "Total after adjustments: 300.00",
          "Payments/credits made: 100.00", "Payments due: 200.00", "Purchase total exceeds payment total: 200.00",
          "Refunds: 0.00"}},
        // A refund is not owed again.
        {"refund on a paid purchase", 100.0, {{'R', 100.0}, {'F', 60.0}},
         {"Total before adjustments: 100.00", "Credits: 0.00", "Discounts: 0.00", "Total after adjustments: 100.00",
          "Payments/credits made: 100.00", "Payments due: 0.00", "Payment total equals purchase total",
          "Refunds: 60.00"}},
        {"amount discount and credit", 100.0, {{'d', 15.0, 1}, {'c', 25.0}, {'R', 60.0}, {'F', 5.0}},
         {"Total before adjustments: 100.00", "Credits: 25.00", "Discounts: 15.00", "Total after adjustments: 60.00",
          "Payments/credits made: 85.00", "Payments due: 0.00", "Payment total equals purchase total",
          "Refunds: 5.00"}},
        // Money paid beyond the price and paid back: nothing is owed either way, and a refund past
        // the excess is not owed.
        {"overpayment refunded", 90.0, {{'R', 100.0}, {'F', 10.0}},
         {"Total before adjustments: 90.00", "Credits: 0.00", "Discounts: 0.00", "Total after adjustments: 90.00",
          "Payments/credits made: 100.00", "Payments due: 0.00", "Payment total equals purchase total",
          "Refunds: 10.00"}},
        {"more refunded than was overpaid", 90.0, {{'R', 100.0}, {'F', 4.0}, {'F', 11.0}},
         {"Total before adjustments: 90.00", "Credits: 0.00", "Discounts: 0.00", "Total after adjustments: 90.00",
          "Payments/credits made: 100.00", "Payments due: 0.00", "Payment total equals purchase total",
          "Refunds: 15.00"}},
        // Money is summed in the cents each payment shows: three thirds show 33.33 each.
        {"thirds in cents", 100.0, {{'R', 100.0 / 3}, {'R', 100.0 / 3}, {'R', 100.0 / 3}},
         {"Total before adjustments: 100.00", "Credits: 0.00", "Discounts: 0.00", "Total after adjustments: 100.00",
          "Payments/credits made: 99.99", "Payments due: 0.01", "Purchase total exceeds payment total: 0.01",
          "Refunds: 0.00"}},
        {"twelfths in cents leave nothing", 1000.0,
         {{'R', 83.33}, {'R', 83.33}, {'R', 83.33}, {'R', 83.33}, {'R', 83.33}, {'R', 83.33}, {'R', 83.33},
          {'R', 83.33}, {'R', 83.33}, {'R', 83.33}, {'R', 83.33}, {'R', 83.37}},
         {"Total before adjustments: 1000.00", "Credits: 0.00", "Discounts: 0.00", "Total after adjustments: 1000.00",
          "Payments/credits made: 1000.00", "Payments due: 0.00", "Payment total equals purchase total",
          "Refunds: 0.00"}},
        // Overpaid: nothing is due, the balance line shows the excess.
        {"overpaid", 90.0, {{'R', 100.0}},
         {"Total before adjustments: 90.00", "Credits: 0.00", "Discounts: 0.00", "Total after adjustments: 90.00",
          "Payments/credits made: 100.00", "Payments due: 0.00", "Payment total exceeds purchase total: -10.00",
          "Refunds: 0.00"}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = MakePurchase(c.price, c.entries);
        // Sums gathers the entry totals by kind, and TotalsLines sets them against the purchase
        // total in eight lines. The balance line reads "exceeds" in either direction or "equals";
        // an overpayment shows as a negative excess, as in -10.00.
        EXPECT_EQ(CPurchaseMoney::TotalsLines(p->GetTotal(1), CPurchaseMoney::Sums(*p)), c.lines);
    }
    auto p = MakePurchase(90.0, {{'R', 100.0}});
    // TotalsText joins the same lines with "\r\n" and adds no trailing break. The first 34
    // characters are the 31-character first line, the break and the "C" of "Credits"; the last 15
    // are a break plus "Refunds: 0.00".
    const std::string text = CPurchaseMoney::TotalsText(90.0, CPurchaseMoney::Sums(*p));
    EXPECT_EQ(text.substr(0, 34), "Total before adjustments: 90.00\r\nC");
    EXPECT_EQ(text.substr(text.size() - 15), "\r\nRefunds: 0.00");
}

TEST_F(PurchaseMoneyTest, PaymentCheckCountsReceivedAndDue)
{
    struct stCase {
        std::vector<stEntry> entries;
        bool ok;
        const char* warning;
    };
    // The price is 100.00, and the received and due entries must add up to it after discounts. A
    // refund counts only as far as it returns money paid beyond the price. So 120.00 received with
    // 20.00 refunded counts 100.00, with 5.00 refunded counts 115.00, and 100.00 received with
    // 30.00 refunded stays 100.00.
    const stCase cases[] = {
        // An unpaid contract whose payments are scheduled is in order.
        {{{'U', 60.0}, {'S', 40.0}}, true, ""},
        {{{'R', 30.0}, {'U', 70.0}}, true, ""},
        {{{'d', 10.0, 0}, {'R', 90.0}}, true, ""},
        {{{'R', 30.0}, {'U', 60.0}}, false, "Warning: total of payments (90.00) does not equal amount of purchase (100.00)."},
        {{{'R', 120.0}}, false, "Warning: total of payments (120.00) does not equal amount of purchase (100.00)."},
        // A refund is not owed again: what was received still makes up the price.
        {{{'R', 100.0}, {'F', 30.0}}, true, ""},
        {{{'R', 100.0}, {'F', 30.0}, {'U', 30.0}}, false, "Warning: total of payments (130.00) does not equal amount of purchase (100.00)."},
        // Money paid beyond the price and paid back no longer counts.
        {{{'R', 120.0}, {'F', 20.0}}, true, ""},
        {{{'R', 120.0}, {'F', 5.0}}, false, "Warning: total of payments (115.00) does not equal amount of purchase (100.00)."},
    };
    for (const stCase& c : cases) {
        auto p = MakePurchase(100.0, c.entries);
        std::string warning;
        EXPECT_EQ(CPurchaseMoney::CheckPaymentTotal(*p, &warning), c.ok);
        // The warning stays empty when the check passes; otherwise it names both totals with two
        // decimals.
        EXPECT_EQ(warning, c.warning);
    }
}

TEST_F(PurchaseMoneyTest, DiscountBoundsAndTheDuePaymentsItReduces)
{
    struct stCase {
        const char* name;
        std::vector<stEntry> entries;  // of a purchase of 500.00
        stEntry discount;
        size_t first;  // the payment reduced first
        bool allowed;
        std::vector<double> after;  // the amounts once the discount is taken off what is due
    };
    // CheckDiscount refuses a percentage outside 0 to 100, and any amount beyond what the price
    // less earlier discounts and credits leaves. After 20 % of 500.00, 400.00 is left, so 400.01
    // fails; a 480.00 credit leaves 20.00. ReduceDue starts at index first, then takes the
    // earliest dated, dropping any payment brought to 0. So 80.00 from index 1 empties the 50.00
    // and takes 30.00 off the 350.00.
    const stCase cases[] = {
        {"150 % refused", {{'U', 500.0}}, {'d', 150.0, 0}, 0, false, {}},
        {"a negative percentage refused", {{'U', 500.0}}, {'d', -5.0, 0}, 0, false, {}},
        {"100 % takes everything due", {{'U', 500.0}}, {'d', 100.0, 0}, 0, true, {}},
        {"10 % with one payment", {{'U', 500.0}}, {'d', 10.0, 0}, 0, true, {450.0}},
        {"an amount over the price refused", {{'U', 500.0}}, {'d', 500.01, 1}, 0, false, {}},
        {"an amount over what earlier discounts left refused", {{'d', 20.0, 0}, {'U', 400.0}}, {'d', 400.01, 1}, 1, false, {}},
        {"an amount over what credits left refused", {{'c', 480.0}, {'U', 20.0}}, {'d', 50.0, 1}, 1, false, {}},
        {"within what credits left", {{'c', 480.0}, {'U', 20.0}}, {'d', 20.0, 1}, 1, true, {480.0}},
        {"the chosen payment first", {{'S', 250.0, NO_CODE, 2.0}, {'S', 250.0, NO_CODE, 1.0}}, {'d', 75.0, 1}, 0, true,
         {175.0, 250.0}},
        {"past the chosen one, the earliest next", {{'R', 100.0}, {'S', 50.0, NO_CODE, 2.0}, {'S', 350.0, NO_CODE, 1.0}},
         {'d', 80.0, 1}, 1, true, {100.0, 320.0}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = MakePurchase(500.0, c.entries);
        auto discount = MakePurchase(0.0, {c.discount});
        std::string message;
        EXPECT_EQ(CPurchaseMoney::CheckDiscount(*p, *discount->m_Payments[0], &message), c.allowed);
        if (!c.allowed) {
            EXPECT_FALSE(message.empty());
            continue;
        }
        // DiscountAmount turns a percentage into money on the 500.00 price and passes a plain
        // amount through. ReduceDue must report the full amount as taken in each allowed case.
        const double amount = CPurchaseMoney::DiscountAmount(*discount->m_Payments[0], 500.0);
        EXPECT_DOUBLE_EQ(CPurchaseMoney::ReduceDue(*p, c.first, amount), amount);
        std::vector<double> after;
        // Discount entries are left out, so only the payments the reduction changed are compared.
        for (const auto& pay : p->m_Payments)
            if (pay->m_cKind != 'd') after.push_back(pay->m_dAmount);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(PurchaseMoneyTest, APercentageDiscountIsRoundedHalfUpToTheCent)
{
    struct stCase {
        double price;
        double percent;
        double off;  // worked by hand: price x percent, half a cent up
    };
    // Half a cent rounds up even though products such as 1.45 × 10 % are not exact in binary. So
    // 0.145 gives 0.15, 1.225 gives 1.23 and 0.615 gives 0.62. 0.01 × 49 % is under half a cent
    // and gives 0.
    const stCase cases[] = {
        {1.45, 10.0, 0.15}, {1.16, 12.5, 0.15}, {2.90, 5.0, 0.15}, {4.10, 15.0, 0.62},
        {12.25, 10.0, 1.23}, {500.0, 10.0, 50.0}, {99.99, 100.0, 99.99}, {0.01, 49.0, 0.0},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " % of " << c.price);
        auto discount = MakePurchase(0.0, {{'d', c.percent, 0}});
        // Both sides go through ToCents, so the comparison is in whole cents rather than doubles.
        EXPECT_EQ(CPurchaseMoney::ToCents(CPurchaseMoney::DiscountAmount(*discount->m_Payments[0], c.price)),
                  CPurchaseMoney::ToCents(c.off));
        auto p = MakePurchase(c.price, {{'d', c.percent, 0}});
        // The same rounding shows in GetBalance of a purchase holding only that discount: the
        // price less the rounded discount.
        EXPECT_EQ(CPurchaseMoney::ToCents(p->GetBalance()), CPurchaseMoney::ToCents(c.price - c.off));
    }
}

TEST_F(PurchaseMoneyTest, StoredPurchaseKeepsTheMoneyRules)
{
    struct stCase {
        const char* name;
        std::vector<stEntry> entries;  // of a purchase of 100.00
        std::string refusal;
    };
    // PurchaseRefusal returns empty when every rule holds, otherwise the text of the broken one.
    // Refunds may not pass what was received. No amount may be negative, and credits may not pass
    // the price. Discounts may not pass what the price less credits leaves: an 80.00 credit leaves
    // 20.00. A credit or discount may not pass what is unpaid: 60.00 received leaves 40.00.
    const stCase cases[] = {
        {"paid, refunded in part", {{'R', 100.0}, {'F', 60.0}}, ""},
        {"refunded all that was received", {{'R', 30.0}, {'R', 30.0}, {'F', 60.0}}, ""},
        {"received edited below the refund", {{'R', 30.0}, {'F', 60.0}}, CMoneyRules::kRefundBeyondReceived},
        {"received set back to due", {{'U', 100.0}, {'F', 60.0}}, CMoneyRules::kRefundBeyondReceived},
        {"a negative payment", {{'c', 80.0}, {'R', -5.0}}, CMoneyRules::kNegativeAmount},
        {"a negative payment due", {{'R', 120.0}, {'U', -10.0}, {'U', -10.0}}, CMoneyRules::kNegativeAmount},
        {"a discount past what a credit left", {{'c', 80.0}, {'d', 50.0, 1}}, CMoneyRules::kDiscountsBeyondPrice},
        {"a discount past the price", {{'d', 100.01, 1}}, CMoneyRules::kDiscountsBeyondPrice},
        {"credits alone past the price", {{'c', 120.0}}, CMoneyRules::kCreditsBeyondPrice},
        {"credits up to the price", {{'c', 100.0}}, ""},
        {"a credit on a purchase paid in full", {{'R', 100.0}, {'c', 60.0}}, CMoneyRules::kCreditBeyondUnpaid},
        {"a credit up to what is still unpaid", {{'R', 40.0}, {'c', 60.0}}, ""},
        {"a discount past what is still unpaid", {{'R', 60.0}, {'d', 50.0, 1}}, CMoneyRules::kDiscountBeyondUnpaid},
        {"a discount up to what is still unpaid", {{'R', 60.0}, {'d', 40.0, 1}}, ""},
        {"a discount up to what a credit left", {{'c', 80.0}, {'d', 20.0, 1}}, ""},
        {"a percentage over 100", {{'d', 101.0, 0}}, CPurchaseMoney::kPercentRange},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMoneyRules::PurchaseRefusal(*MakePurchase(100.0, c.entries)), c.refusal);
    }
}

// A purchase stored before that breaks a rule (a -5.00 due from an older file) may be stored
// again, but no rule may be broken further than it was, the one it broke included.
TEST_F(PurchaseMoneyTest, AnOldRecordIsStoredAgainOnlyNoWorse)
{
    struct stCase {
        const char* name;
        std::vector<stEntry> before;  // of a purchase of 100.00
        std::vector<stEntry> after;
        std::string refusal;
    };
    const std::vector<stEntry> legacy = {{'R', 100.0}, {'U', -5.0}};
    const stCase cases[] = {
        {"stored again as it was", legacy, legacy, ""},
        {"the broken due mended in part", legacy, {{'R', 100.0}, {'U', -3.0}}, ""},
        {"the broken due deleted", legacy, {{'R', 100.0}}, ""},
        {"the broken due made -5000.00", legacy, {{'R', 100.0}, {'U', -5000.0}}, CMoneyRules::kNegativeAmount},
        {"a second negative entry", legacy, {{'R', 100.0}, {'U', -5.0}, {'S', -0.01}}, CMoneyRules::kNegativeAmount},
        {"a refund of 500.00 on 100.00 received", legacy, {{'R', 100.0}, {'U', -5.0}, {'F', 500.0}},
         CMoneyRules::kRefundBeyondReceived},
        {"a discount of 900.00 on a price of 100", legacy, {{'R', 100.0}, {'U', -5.0}, {'d', 900.0, 1}},
         CMoneyRules::kDiscountsBeyondPrice},
        {"a credit of 500.00 on a price of 100", legacy, {{'U', -5.0}, {'c', 500.0}}, CMoneyRules::kCreditsBeyondPrice},
        // An overpaid purchase with a discount: more money may come in, the discount may not grow.
        {"received beside an old discount", {{'R', 100.0}, {'d', 10.0, 1}}, {{'R', 100.0}, {'R', 20.0}, {'d', 10.0, 1}}, ""},
        {"a discount added to the old one", {{'R', 100.0}, {'d', 10.0, 1}}, {{'R', 100.0}, {'d', 10.0, 1}, {'d', 5.0, 1}},
         CMoneyRules::kDiscountBeyondUnpaid},
        {"a credit added on a purchase paid in full", {{'R', 100.0}}, {{'R', 100.0}, {'c', 60.0}},
         CMoneyRules::kCreditBeyondUnpaid},
        {"an old credit past the price, its discount deleted", {{'c', 120.0}, {'d', 10.0, 1}}, {{'c', 120.0}}, ""},
        {"an old credit past the price raised", {{'c', 120.0}, {'d', 10.0, 1}}, {{'c', 120.0}, {'d', 10.0, 1}, {'c', 5.0}},
         CMoneyRules::kDiscountsBeyondPrice},
        {"a refund past received beside a legacy one", {{'R', 50.0}, {'F', 60.0}}, {{'R', 50.0}, {'F', 60.0}, {'F', 1.0}},
         CMoneyRules::kRefundBeyondReceived},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMoneyRules::PurchaseRefusal(*MakePurchase(100.0, c.after), MakePurchase(100.0, c.before).get()),
                  c.refusal);
    }
    // A negative contract price, old or new.
    auto below = MakePurchase(-10.0, {});
    EXPECT_EQ(CMoneyRules::PurchaseRefusal(*below), CMoneyRules::kNegativePrice);
    EXPECT_EQ(CMoneyRules::PurchaseRefusal(*below, below.get()), "");
    EXPECT_EQ(CMoneyRules::PurchaseRefusal(*MakePurchase(-20.0, {}), below.get()), CMoneyRules::kNegativePrice);
}

// A credit or discount entry is removed and applied again, never changed: an entry is known by
// its first stamp, so a change is told from a removal beside a new entry.
TEST_F(PurchaseMoneyTest, CreditAndDiscountEntriesAreNeverChanged)
{
    // Gives every entry the same user and a stamp date of 46000 plus its index, so each entry has
    // a stamp of its own to be matched by.
    auto stamped = [](std::vector<stEntry> entries) {
        auto p = MakePurchase(500.0, entries);
        for (size_t i = 0; i < p->m_Payments.size(); ++i) {
            p->m_Payments[i]->m_cStamp1User = 1;
            p->m_Payments[i]->m_dStamp1Date = 46000.0 + static_cast<double>(i);
        }
        return p;
    };
    // Changing a stamped credit or discount in amount, reference or kind is refused. Deleting one,
    // editing the due payment, or adding a credit with a new stamp is accepted.
    const std::vector<stEntry> before = {{'U', 370.0}, {'c', 30.0, 7}, {'d', 10.0, 0}};
    struct stCase {
        const char* name;
        std::function<void(CPurchaseRecord&)> change;
        std::string refusal;
    };
    const stCase cases[] = {
        {"the credit raised to 300.00", [](CPurchaseRecord& p) { p.m_Payments[1]->m_dAmount = 300.0; },
         CMoneyRules::kEntryNotEditable},
        {"the credit moved to another credit record", [](CPurchaseRecord& p) { p.m_Payments[1]->m_nReference = 8; },
         CMoneyRules::kEntryNotEditable},
        {"the 10 % discount marked paid", [](CPurchaseRecord& p) { p.m_Payments[2]->m_cKind = 'R'; },
         CMoneyRules::kEntryNotEditable},
        {"the credit deleted", [](CPurchaseRecord& p) { p.m_Payments.erase(p.m_Payments.begin() + 1); }, ""},
        {"the payment due edited", [](CPurchaseRecord& p) { p.m_Payments[0]->m_dAmount = 300.0; }, ""},
        {"another credit applied", [](CPurchaseRecord& p) {
             auto credit = std::make_unique<CSchedulePayment>();
             credit->m_cKind = 'c';
             credit->m_dAmount = 20.0;
             credit->m_nReference = 9;
             credit->m_cStamp1User = 1;
             // A stamp date no stored entry has, so the credit reads as an addition and not as a
             // change.
             credit->m_dStamp1Date = 46010.0;
             p.m_Payments.push_back(std::move(credit));
         }, ""},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two separate copies: was plays the stored record and now the edited one.
        auto was = stamped(before);
        auto now = stamped(before);
        c.change(*now);
        EXPECT_EQ(CMoneyRules::PurchaseRefusal(*now, was.get()), c.refusal);
    }
    // Entries made at one OK share their stamp. A cancelled purchase reinstated: its payment due
    // is due again and the credit it gave back, used up elsewhere meanwhile, is not taken again.
    auto oneMoment = [](std::vector<stEntry> entries) {
        // Every entry shares one stamp here, so the stamp alone cannot single out the credit or
        // discount. Turning 'C' back into 'U' and dropping the credit is accepted. Turning the
        // credit into a due payment, or raising the discount, is still refused.
        auto p = MakePurchase(500.0, entries);
        for (auto& e : p->m_Payments) {
            e->m_cStamp1User = 1;
            e->m_dStamp1Date = 46000.0;
        }
        return p;
    };
    const std::vector<stEntry> cancelled = {{'C', 370.0}, {'c', 30.0, 7}, {'d', 10.0, 0}};
    const stCase atOneMoment[] = {
        {"reinstated without the credit", [](CPurchaseRecord& p) {
             p.m_Payments[0]->m_cKind = 'U';
             p.m_Payments.erase(p.m_Payments.begin() + 1);
         }, ""},
        {"the credit made a payment due", [](CPurchaseRecord& p) {
             p.m_Payments[0]->m_cKind = 'U';
             p.m_Payments[1]->m_cKind = 'U';
         }, CMoneyRules::kEntryNotEditable},
        {"the discount raised", [](CPurchaseRecord& p) {
             p.m_Payments[0]->m_cKind = 'U';
             p.m_Payments[2]->m_dAmount = 20.0;
         }, CMoneyRules::kEntryNotEditable},
    };
    for (const stCase& c : atOneMoment) {
        SCOPED_TRACE(c.name);
        auto was = oneMoment(cancelled);
        auto now = oneMoment(cancelled);
        c.change(*now);
        EXPECT_EQ(CMoneyRules::PurchaseRefusal(*now, was.get()), c.refusal);
    }
}

TEST_F(PurchaseMoneyTest, StoredPaymentRecordKeepsItsRefunds)
{
    struct stCase {
        const char* name;
        char type;
        char received;
        double amount;
        double refundedFromIt;
        double refundable;
        std::string refusal;
    };
    // PaymentRefusal checks a payment record against what was refunded from it and, for a 'q'
    // record, against what is still refundable. A received payment may fall to its refunds but not
    // below: 19.99 against 20.00 fails. A refunded one may not be set back to 'U'. A 'q' record
    // may take 30.00 of 30.00 refundable but not 30.01, and a negative amount fails.
    const stCase cases[] = {
        {"a payment with no refund", 'R', 'R', 50.0, 0.0, 0.0, ""},
        {"a payment down to its refunds", 'R', 'R', 20.0, 20.0, 0.0, ""},
        {"a payment below its refunds", 'R', 'R', 19.99, 20.0, 0.0, CMoneyRules::kRefundedBeyondPayment},
        {"a refunded payment set back to due", 'R', 'U', 50.0, 20.0, 0.0, CMoneyRules::kRefundedBeyondPayment},
        {"a refund of what is left", 'q', 'R', 30.0, 0.0, 30.0, ""},
        {"a refund beyond what is left", 'q', 'R', 30.01, 0.0, 30.0, CMoneyRules::kRefundBeyondReceived},
        {"a negative credit", 'c', 'R', -1.0, 0.0, 0.0, CMoneyRules::kNegativeAmount},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPaymentRecord payment;
        payment.m_cType = c.type;
        payment.m_cReceived = c.received;
        payment.m_dAmount = c.amount;
        EXPECT_EQ(CMoneyRules::PaymentRefusal(payment, c.refundedFromIt, c.refundable), c.refusal);
    }
}

TEST_F(PurchaseMoneyTest, SplitInCentsRemainderLast)
{
    struct stCase {
        double amount;
        int parts;
        std::vector<double> result;
    };
    // Parts are whole cents with the remainder on the last. 100.00 in three is 33.33, 33.33 and
    // 33.34, and 0.05 in four is three 0.01 and one 0.02. Split returns true exactly when parts is
    // at least 2; otherwise the payment stays as it was.
    const stCase cases[] = {
        {100.0, 3, {33.33, 33.33, 33.34}},
        {10.0, 2, {5.0, 5.0}},
        {0.05, 4, {0.01, 0.01, 0.01, 0.02}},
        {50.0, 1, {50.0}},
        {50.0, 0, {50.0}},
    };
    for (const stCase& c : cases) {
        auto p = MakePurchase(100.0, {{'U', c.amount}});
        CSchedulePayment shown;
        // Split receives a separate copy of the entry and must find the entry it stands for among
        // the purchase's current payments.
        shown.CopyFrom(*p->m_Payments[0]);
        EXPECT_EQ(CPurchaseMoney::Split(*p, shown, c.parts), c.parts >= 2);
        EXPECT_EQ(Amounts(*p), c.result);
        // Every part keeps the 'U' kind of the payment it came from.
        for (const auto& pay : p->m_Payments) EXPECT_EQ(pay->m_cKind, 'U');
    }
    // The payment shown is split wherever it stands now; one no longer there is not split.
    auto p = MakePurchase(100.0, {{'U', 30.0}, {'U', 70.0}});
    CSchedulePayment shown;
    shown.CopyFrom(*p->m_Payments[1]);
    // Erasing the first entry moves the 70.00 to index 0, and Split still finds it. After the
    // split no entry matches the copy any longer, so the second call returns false and changes
    // nothing.
    p->m_Payments.erase(p->m_Payments.begin());
    EXPECT_TRUE(CPurchaseMoney::Split(*p, shown, 2));
    EXPECT_EQ(Amounts(*p), (std::vector<double>{35.0, 35.0}));
    EXPECT_FALSE(CPurchaseMoney::Split(*p, shown, 2));
    EXPECT_EQ(Amounts(*p), (std::vector<double>{35.0, 35.0}));
}

TEST_F(PurchaseMoneyTest, EqualizeTouchesOnlyDuePayments)
{
    auto p = MakePurchase(100.0, {{'U', 90.0}, {'S', 5.0, NO_CODE, 45000.0}, {'S', 5.0, NO_CODE, 44000.0}});
    ASSERT_TRUE(CPurchaseMoney::Equalize(*p, nullptr));
    // In date order: the undated one first, the latest carries the remainder.
    EXPECT_EQ(Amounts(*p), (std::vector<double>{33.33, 33.34, 33.33}));

    auto paid = MakePurchase(100.0, {{'R', 40.0}, {'d', 10.0, 1}, {'F', 3.0}, {'U', 10.0}, {'U', 20.0}});
    ASSERT_TRUE(CPurchaseMoney::Equalize(*paid, nullptr));
    // What is owed: 100 - 10 - 40 (the refund is not owed again).
    EXPECT_EQ(Amounts(*paid), (std::vector<double>{40.0, 10.0, 3.0, 25.0, 25.0}));

    // Paid beyond the price, nothing is owed: the payments due are 0, never below.
    auto overpaid = MakePurchase(100.0, {{'R', 120.0}, {'U', 10.0}, {'S', 10.0, NO_CODE, 45000.0}});
    ASSERT_TRUE(CPurchaseMoney::Equalize(*overpaid, nullptr));
    // 120.00 received on a price of 100.00 leaves nothing owed, so both due entries become 0.00.
    EXPECT_EQ(Amounts(*overpaid), (std::vector<double>{120.0, 0.0, 0.0}));

    auto single = MakePurchase(100.0, {{'R', 50.0}, {'U', 50.0}, {'F', 1.0}});
    std::string message;
    // With only one due payment Equalize fails, sets the message and changes no amount.
    EXPECT_FALSE(CPurchaseMoney::Equalize(*single, &message));
    EXPECT_EQ(message, "Can't equalize fewer than two payments");
    EXPECT_EQ(Amounts(*single), (std::vector<double>{50.0, 50.0, 1.0}));
}

TEST_F(PurchaseMoneyTest, CreditSpreadEquallyOverDuePayments)
{
    struct stCase {
        double credit;
        double taken;
        std::vector<double> left;  // in date order
    };
    // Two scheduled payments: 30.00 dated 45000 and 40.00 dated 45010. The credit is shared evenly
    // in cents, with the odd cent on the later payment, and a payment brought to 0 is removed. No
    // more than the 70.00 due is taken. Where an even share would pass the earlier payment, that
    // one is used up first: 66.00 takes 30.00, then 36.00 of 40.00, leaving 4.00.
    const stCase cases[] = {
        {50.0, 50.0, {5.0, 15.0}},       // 25.00 off each
        {0.05, 0.05, {29.98, 39.97}},    // odd cent on the last
        {60.0, 60.0, {10.0}},            // the earlier brought to 0 and removed
        {100.0, 70.0, {}},               // no more than is due
        {66.0, 66.0, {4.0}},             // 33.00 each would take 30.00 below 0: earliest first
        {0.0, 0.0, {30.0, 40.0}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.credit);
        auto p = MakePurchase(70.0, {{'S', 40.0, NO_CODE, 45010.0}, {'S', 30.0, NO_CODE, 45000.0}});
        // SpreadCredit returns what it took, which can be less than the credit.
        EXPECT_DOUBLE_EQ(CPurchaseMoney::SpreadCredit(*p, c.credit), c.taken);
        std::vector<std::pair<DATE, double>> left;
        for (const auto& pay : p->m_Payments) left.emplace_back(pay->m_dDate, pay->m_dAmount);
        // Sorting by date makes the check independent of stored order.
        std::sort(left.begin(), left.end());
        std::vector<double> amounts;
        for (const auto& [date, amount] : left) amounts.push_back(amount);
        EXPECT_EQ(amounts, c.left);
    }
    // Other entries are never touched; nothing due, nothing taken.
    auto done = MakePurchase(70.0, {{'R', 70.0}});
    // A purchase holding only received money has nothing due, so no credit is taken and its entry
    // is unchanged.
    EXPECT_EQ(CPurchaseMoney::SpreadCredit(*done, 50.0), 0.0);
    EXPECT_EQ(Amounts(*done), (std::vector<double>{70.0}));
}

}  // namespace

namespace {

TEST_F(PurchaseMoneyTest, ItemTokensByKind)
{
    const std::vector<DATE> dates = {45000.75, 45007.75};
    struct stCase {
        char kind;
        int count;
        std::string states;  // one letter per token
        uint32_t activity;   // the price-list link of the tokens
    };
    // With two dates, 'p' with count 3 gets three tokens: 'S' while a date is left, then 'N'. 's'
    // with count 1 gets one 'S'. 'T' with count 30 and 'N' with count 10 each get a single 'N',
    // and kind 0 gets none. Only 'p' and 's' tokens take 8 as their activity link.
    const stCase cases[] = {
        {'p', 3, "SSN", 8}, {'s', 1, "S", 8}, {'T', 30, "N", NO_CODE}, {'N', 10, "N", NO_CODE}, {0, 2, "", NO_CODE},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.kind);
        CPurchaseItem item;
        item.m_cKind = c.kind;
        item.m_nCount = c.count;
        item.m_nLessonValue = 45;
        // The third and fourth arguments reach every token as m_nField8 and m_nField9, next to its
        // kind and lesson value.
        item.MakeTokens(dates, 8, 21, 4);
        std::string states;
        for (size_t i = 0; i < item.m_Tokens.size(); ++i) {
            const CScheduleToken& t = *item.m_Tokens[i];
            states += t.m_cState;
            EXPECT_EQ(t.m_cKind, c.kind);
            EXPECT_EQ(t.m_nLessonValue, 45);
            EXPECT_EQ(t.m_nActivity, c.activity);
            EXPECT_EQ(t.m_nField8, 21u);
            EXPECT_EQ(t.m_nField9, 4u);
            // Only 'S' tokens carry a date, the one at their own index; every other token keeps 0.
            EXPECT_EQ(t.m_dDate, t.m_cState == 'S' ? dates[i] : 0.0);
        }
        EXPECT_EQ(states, c.states);
    }
}

}  // namespace
