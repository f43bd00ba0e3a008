// Purchase computations: totals, balance, status texts, blocked items, the texts of scheduled
// payments and tokens, and keeping an item's unused tokens in step.

#include <gtest/gtest.h>

#include <cmath>

#include "RecordTestSupport.h"
#include "records/PurchaseRecord.h"

namespace {

// Test base for purchase records; the static helpers below build purchases, items, tokens and
// payments in memory, so each test sets only the fields its checks depend on.
class PurchaseTest : public RecordTest {
protected:
    // Appends a new item that the purchase owns and returns a reference to it. The reference stays
    // valid after later pushes because the vector holds unique_ptrs and growth moves only the
    // pointers. Kind 'p' and a count of 1 are the defaults.
    static CPurchaseItem& AddItem(CPurchaseRecord& p, double amount, char kind = 'p', int count = 1)
    {
        auto item = std::make_unique<CPurchaseItem>();
        item->m_dAmount = amount;
        item->m_cKind = kind;
        item->m_nCount = count;
        p.m_Items.push_back(std::move(item));
        return *p.m_Items.back();
    }
    // The token takes the item's kind, so item and token agree on the kind unless a test changes
    // one of them afterwards.
    static CScheduleToken& AddToken(CPurchaseItem& item, char state, int32_t lessonValue = 50)
    {
        auto t = std::make_unique<CScheduleToken>();
        t->m_cKind = item.m_cKind;
        t->m_cState = state;
        t->m_nLessonValue = lessonValue;
        item.m_Tokens.push_back(std::move(t));
        return *item.m_Tokens.back();
    }
    // The reference defaults to NO_CODE. For a discount, reference 0 marks a percent and any other
    // value an amount, as the TotalsAndBalance cases show.
    static void AddPayment(CPurchaseRecord& p, char kind, double amount, uint32_t reference = NO_CODE)
    {
        auto pay = std::make_unique<CSchedulePayment>();
        pay->m_cKind = kind;
        pay->m_dAmount = amount;
        pay->m_nReference = reference;
        p.m_Payments.push_back(std::move(pay));
    }
};

// GetTotal(1) is the whole before discounts and credits, and GetTotal(0) is after them. Pricing
// 'T' sums the items and 'P' uses m_dPrice. Only 'R' payments count as received, whatever their
// reference. 'S' and 'U' payments are only due, and an 'F' refund neither reduces received nor
// raises the balance.
TEST_F(PurchaseTest, TotalsAndBalance)
{
    struct Payment {
        char kind;
        double amount;
        uint32_t reference;
    };
    struct Case {
        const char* name;
        char pricing;
        double price;
        std::vector<double> items;
        std::vector<Payment> payments;
        double whole, total, received, balance;
    };
    // Worked example, "everything": whole 1000. A 5% discount takes 50, the amount discount 20 and
    // the credit 30, so the total is 900. Received is 400, leaving a balance of 500. The 1.0 item
    // is ignored under 'P' pricing.
    const Case cases[] = {
        {"no items", 'T', 500.0, {}, {}, 0.0, 0.0, 0.0, 0.0},
        {"sum of items", 'T', 500.0, {100.0, 50.0}, {}, 150.0, 150.0, 0.0, 150.0},
        {"fixed price", 'P', 500.0, {100.0, 50.0}, {}, 500.0, 500.0, 0.0, 500.0},
        {"percent discount", 'T', 0.0, {200.0}, {{'d', 10.0, 0}}, 200.0, 180.0, 0.0, 180.0},
        {"amount discount", 'T', 0.0, {200.0}, {{'d', 10.0, 1}}, 200.0, 190.0, 0.0, 190.0},
        {"discount without reference", 'T', 0.0, {200.0}, {{'d', 10.0, NO_CODE}}, 200.0, 190.0, 0.0, 190.0},
        {"credit", 'P', 300.0, {}, {{'c', 25.0, NO_CODE}}, 300.0, 275.0, 0.0, 275.0},
        {"received and due", 'T', 0.0, {100.0, 100.0},
         {{'R', 50.0, NO_CODE}, {'S', 70.0, NO_CODE}, {'U', 1.0, NO_CODE}, {'R', 25.5, 4}},
         200.0, 200.0, 75.5, 124.5},
        {"refund is not owed again", 'P', 200.0, {}, {{'R', 100.0, NO_CODE}, {'F', 30.0, NO_CODE}},
         200.0, 200.0, 100.0, 100.0},
        {"percent discount in cents", 'P', 333.33, {}, {{'d', 10.0, 0}}, 333.33, 300.0, 0.0, 300.0},
        {"paid in twelfths leaves 0.00", 'P', 1000.0, {},
         {{'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE},
          {'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE},
          {'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE}, {'R', 83.33, NO_CODE}, {'R', 83.37, NO_CODE}},
         1000.0, 1000.0, 1000.0, 0.0},
        {"everything", 'P', 1000.0, {1.0},
         {{'d', 5.0, 0}, {'d', 20.0, 2}, {'c', 30.0, NO_CODE}, {'R', 400.0, NO_CODE}},
         1000.0, 900.0, 400.0, 500.0},
    };
    // Each case builds a fresh purchase, so payments and items never carry over from one case to
    // the next.
    for (const Case& c : cases) {
        // Puts the case name on any failure message inside this loop.
        SCOPED_TRACE(c.name);
        CPurchaseRecord p;
        p.m_cPricing = c.pricing;
        p.m_dPrice = c.price;
        for (double amount : c.items)
            AddItem(p, amount);
        for (const Payment& pay : c.payments)
            AddPayment(p, pay.kind, pay.amount, pay.reference);
        // EXPECT_DOUBLE_EQ allows only a few ULPs. The "percent discount in cents" case therefore
        // needs the total rounded to cents: 333.33 × 0.9 = 299.997 must come back as exactly
        // 300.0.
        EXPECT_DOUBLE_EQ(p.GetTotal(1), c.whole);
        EXPECT_DOUBLE_EQ(p.GetTotal(0), c.total);
        EXPECT_DOUBLE_EQ(p.GetReceived(), c.received);
        // In the "paid in twelfths" case, eleven 83.33 payments plus 83.37 sum to 1000 only up to
        // floating-point error. The expected 0.0 therefore requires the balance to be rounded.
        EXPECT_DOUBLE_EQ(p.GetBalance(), c.balance);
        // A balance that rounds to zero must not come out as -0.0 or as a tiny negative value.
        EXPECT_FALSE(std::signbit(p.GetBalance()));
    }
}

// Statuses -2 and 1005 decide the text regardless of tokens and balance. Under -1, any 'N'
// (unused) or 'S' (scheduled) token gives "Active". Otherwise the text is "Completed" only when
// the balance is within half a tenth of a cent of zero in either direction.
TEST_F(PurchaseTest, StatusText)
{
    struct Case {
        const char* name;
        int32_t status;
        std::string tokenStates;
        double balance;
        const char* text;
    };
    const Case cases[] = {
        {"cancelled", -2, "UU", 0.0, "Cancelled"},
        {"converted", 1005, "UU", 0.0, "Converted"},
        {"unused token", -1, "UN", 0.0, "Active"},
        {"scheduled token", -1, "SU", 0.0, "Active"},
        {"all used and paid", -1, "UU", 0.0, "Completed"},
        {"no tokens and paid", -1, "", 0.0, "Completed"},
        {"within a tenth of a cent", -1, "UU", 0.0005, "Completed"},
        {"overpaid by a tenth of a cent", -1, "U", -0.0005, "Completed"},
        {"a cent left", -1, "UU", 0.01, "Active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPurchaseRecord p;
        p.m_nStatus = c.status;
        CPurchaseItem& item = AddItem(p, 100.0);
        for (char state : c.tokenStates)
            AddToken(item, state);
        // The payment is 100.0 minus the case's balance. For example, "a cent left" pays 99.99
        // against the single 100.0 item, leaving 0.01, which counts as unpaid.
        AddPayment(p, 'R', 100.0 - c.balance);
        EXPECT_EQ(p.GetStatusText(), c.text);
    }
}

// GetPayer falls back to m_nPerson until m_nPayer is set, after which m_nPayer wins.
TEST_F(PurchaseTest, PayerIsThePersonWhenNoneIsSet)
{
    CPurchaseRecord p;
    p.m_nPerson = 12;
    EXPECT_EQ(p.GetPayer(), 12u);
    p.m_nPayer = 34;
    EXPECT_EQ(p.GetPayer(), 34u);
}

// A limited-quantity 'N' item is blocked once its used tokens reach its count. The reason text is
// written through the optional string pointer, and a null pointer is accepted.
TEST_F(PurchaseTest, BlockedItems)
{
    CPurchaseRecord p;
    std::string why;

    CPurchaseItem& quantity = AddItem(p, 0.0, 'N', 2);
    AddToken(quantity, 'U');
    EXPECT_EQ(p.IsItemBlocked(quantity, &why), 0);
    AddToken(quantity, 'U');
    EXPECT_EQ(quantity.GetUnusedCount(), 0u);
    EXPECT_EQ(p.IsItemBlocked(quantity, &why), 1);
    EXPECT_EQ(why, "All items used.");
    AddToken(quantity, 'U');
    // A third used token on a count of 2 must not wrap the unsigned unused count; it stays at 0.
    EXPECT_EQ(quantity.GetUnusedCount(), 0u);  // never below 0
    EXPECT_EQ(p.IsItemBlocked(quantity, nullptr), 1);

    p.m_dStartDate = MakeDate(2026, 10, 1, 0, 0);  // 70 days before the fixed today
    CPurchaseItem& time = AddItem(p, 0.0, 'T', 30);
    // Cleared so that a reason left over from the quantity checks cannot satisfy the comparison
    // below.
    why.clear();
    // A 'T' item runs m_nCount days from the purchase start date. October 1 plus 30 days ends
    // October 31, which is before the fixed today of December 10, so the item is blocked.
    EXPECT_EQ(p.IsItemBlocked(time, &why), 1);
    EXPECT_EQ(why, "Past date for using this item. Starting Thursday October 01, 2026 for 30 days "
                   "ending Saturday October 31, 2026.");
    // 90 days from October 1 ends December 30, after the fixed today, so the item is usable again.
    time.m_nCount = 90;
    EXPECT_EQ(p.IsItemBlocked(time, &why), 0);

    // A count of 0 does not block a 'p' item; the count limit shown above applies to the 'N' kind.
    CPurchaseItem& lesson = AddItem(p, 0.0, 'p', 0);
    EXPECT_EQ(p.IsItemBlocked(lesson, &why), 0);
}

TEST_F(PurchaseTest, ScheduledPaymentTexts)
{
    struct Case {
        char kind;
        uint32_t reference;
        const char* text;
    };
    const Case cases[] = {
        {'U', NO_CODE, "Payment $12.50 due for Waltz"},
        {'S', NO_CODE, "Payment $12.50 due Thursday March 05, 2026, 02:30PM for Waltz"},
        {'R', 7, "Payment $12.50 received Thursday March 05, 2026, 02:30PM for Waltz"},
        {'F', NO_CODE, "Refund $12.50 paid Thursday March 05, 2026, 02:30PM for Waltz"},
        {'d', 0, "Discount 12.50% granted Thursday March 05, 2026, 02:30PM for Waltz"},
        {'d', 1, "Discount $12.50 granted Thursday March 05, 2026, 02:30PM for Waltz"},
        {'c', NO_CODE, "Credit $12.50 applied Thursday March 05, 2026, 02:30PM for Waltz"},
    };
    for (const Case& c : cases) {
        CSchedulePayment pay;
        pay.m_cKind = c.kind;
        pay.m_nReference = c.reference;
        pay.m_dAmount = 12.5;
        pay.m_dDate = MakeDate(2026, 3, 5, 14, 30);
        EXPECT_EQ(pay.GetText("Waltz"), c.text);
        // Without a text the line ends at what is known, with no dangling " for".
        const std::string text = c.text;
        // " for Waltz" is 10 characters. The expected text without a name is each full text with
        // those 10 characters cut from the end.
        EXPECT_EQ(pay.GetText(""), text.substr(0, text.size() - std::string(" for Waltz").size()));
    }
}

// A purchase's payments are for its description, else for its items.
TEST_F(PurchaseTest, PaymentTextOfAPurchase)
{
    CPurchaseRecord p;
    EXPECT_EQ(p.GetPaymentText(), "");
    // The empty name is skipped, and the other names are joined with ", ".
    for (const char* name : {"Ten privates", "", "Shoes"}) {
        auto item = std::make_unique<CPurchaseItem>();
        item->m_sName = name;
        p.m_Items.push_back(std::move(item));
    }
    EXPECT_EQ(p.GetPaymentText(), "Ten privates, Shoes");
    // A description, once set, replaces the list of item names.
    p.m_sDescription = "Bronze";
    EXPECT_EQ(p.GetPaymentText(), "Bronze");
}

// Resolves only category 21, to "Rumba". Every other code makes the lookup fail, which drives the
// "item" and "Untyped" fallbacks.
class FakeCategories : public ICategoryNames {
public:
    bool LookupCategoryName(uint32_t code, std::string& name) const override
    {
        if (code != 21)
            return false;
        name = "Rumba";
        return true;
    }
};

// Split counts appear only on the 'p' kind, even for 1 and even though the 'T' case carries a
// split of 3. A cancelled token shows its stamp date, not its scheduled date. A used 'C' token
// reads "Applied". Cancelled 'T' and 'm' tokens, and the unknown state 'X', give "Unrecognized
// item".
TEST_F(PurchaseTest, TokenTexts)
{
    struct Case {
        char kind;
        char state;
        uint32_t split;
        const char* text;
    };
    const Case cases[] = {
        {'p', 'N', 0, "Unscheduled Rumba from purchase #12"},
        {'s', 'S', 0, "03/05/2026, 02:30PM Scheduled Rumba from purchase #12"},
        {'p', 'U', 2, "03/05/2026, 02:30PM Used Rumba from purchase #12 [Split 2 times]"},
        {'p', 'c', 1, "Cancelled 04/06/2026, 09:05AM, Rumba from purchase #12 [Split 1 times]"},
        {'T', 'N', 0, "Limited time (unlimited usage) Rumba from purchase #12"},
        {'T', 'S', 0, "03/05/2026, 02:30PM Scheduled Rumba from purchase #12"},
        {'T', 'U', 3, "03/05/2026, 02:30PM Used Rumba from purchase #12"},
        {'N', 'N', 0, "Limited quantity item Rumba from purchase #12, 3 remaining"},
        {'N', 'U', 0, "03/05/2026, 02:30PM Used Rumba from purchase #12"},
        {'D', 'N', 0, "Unscheduled Rumba from purchase #12"},
        {'C', 'U', 0, "03/05/2026, 02:30PM Applied Rumba from purchase #12"},
        {'D', 'S', 0, "03/05/2026, 02:30PM Scheduled Rumba from purchase #12"},
        {'m', 'U', 0, "03/05/2026, 02:30PM Used Rumba from purchase #12"},
        {'T', 'c', 0, "Unrecognized item"},
        {'m', 'c', 0, "Unrecognized item"},
        {'p', 'X', 0, "Unrecognized item"},
    };
    FakeCategories categories;
    for (const Case& c : cases) {
        CPurchaseItem item;
        item.m_cKind = c.kind;
        item.m_nType = 21;
        item.m_nCount = 4;
        CScheduleToken used;
        used.m_cState = 'U';
        // With a count of 4, one used token leaves 3 remaining, which the 'N' unused text reports.
        // The token under test is never added to the item, so it does not change that count.
        item.m_Tokens.push_back(std::make_unique<CScheduleToken>(std::move(used)));
        CScheduleToken t;
        t.m_cKind = c.kind;
        t.m_cState = c.state;
        t.m_nSplitCount = c.split;
        t.m_dDate = MakeDate(2026, 3, 5, 14, 30);
        t.m_dStampDate = MakeDate(2026, 4, 6, 9, 5);
        // Adds the kind and state characters to the failure message, because the cases carry no
        // names.
        EXPECT_EQ(t.GetText(item, "#12", &categories), c.text) << c.kind << c.state;
    }

    // Without the database, or with a type it does not know, the item word is "item".
    CPurchaseItem item;
    CScheduleToken t;
    t.m_cKind = 'p';
    EXPECT_EQ(t.GetText(item, "#1", nullptr), "Unscheduled item from purchase #1");
    item.m_nType = 22;
    EXPECT_EQ(t.GetText(item, "#1", &categories), "Unscheduled item from purchase #1");
    // GetTypeName gives "Untyped" when the lookup fails, when there is no category source, and for
    // NO_CODE.
    EXPECT_EQ(item.GetTypeName(&categories), "Untyped");
    item.m_nType = 21;
    EXPECT_EQ(item.GetTypeName(&categories), "Rumba");
    EXPECT_EQ(item.GetTypeName(nullptr), "Untyped");
    item.m_nType = NO_CODE;
    EXPECT_EQ(item.GetTypeName(&categories), "Untyped");
}

// IsKindPS is true only for 'p' and 's', and IsKindTN only for 'T' and 'N'. 'D' and the zero kind
// match neither.
TEST_F(PurchaseTest, TokenKinds)
{
    const struct {
        char kind;
        bool ps, tn;
    } cases[] = {{'p', true, false}, {'s', true, false}, {'T', false, true}, {'N', false, true},
                 {'D', false, false}, {0, false, false}};
    for (const auto& c : cases) {
        CScheduleToken t;
        t.m_cKind = c.kind;
        EXPECT_EQ(t.IsKindPS(), c.ps) << c.kind;
        EXPECT_EQ(t.IsKindTN(), c.tn) << c.kind;
    }
}

// SetTokenState takes the token pointer by reference. It returns true and sets the pointer to null
// only when it removes that token from the item.
TEST_F(PurchaseTest, TokenStateOfALimitedQuantityItem)
{
    CPurchaseItem item;
    item.m_cKind = 'N';
    item.m_nCount = 2;
    // Creates the first unused token in place and keeps its address, which stays valid because the
    // item holds it through a unique_ptr.
    CScheduleToken* unused = &[&]() -> CScheduleToken& {
        auto& t = *item.m_Tokens.emplace_back(std::make_unique<CScheduleToken>());
        t.m_cKind = 'N';
        t.m_nLessonValue = 30;
        t.m_nField8 = 602;
        return t;
    }();

    // First use: the caller records the use, the unused token goes, a new one stands for the
    // use that is left.
    auto use = [&](CScheduleToken*& token) {
        auto used = std::make_unique<CScheduleToken>();
        used->CopyFrom(*token);
        used->m_cState = 'U';
        item.m_Tokens.push_back(std::move(used));
        return item.SetTokenState(token, 'U');
    };
    EXPECT_TRUE(use(unused));
    EXPECT_EQ(unused, nullptr);
    ASSERT_EQ(item.m_Tokens.size(), 2u);
    EXPECT_EQ(item.CountTokens('U'), 1u);
    ASSERT_EQ(item.CountTokens('N'), 1u);
    // The replacement token is appended at the end. It copies the lesson value and m_nField8 from
    // the removed token, clears the date and stamps kUser.
    CScheduleToken* next = item.m_Tokens.back().get();
    EXPECT_EQ(next->m_cState, 'N');
    EXPECT_EQ(next->m_cKind, 'N');
    EXPECT_EQ(next->m_dDate, 0.0);
    EXPECT_EQ(next->m_nLessonValue, 30);
    EXPECT_EQ(next->m_nField8, 602u);
    EXPECT_EQ(next->m_cStampUser, kUser);

    // Last use: as many used tokens as the count, so no new unused one.
    EXPECT_TRUE(use(next));
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(item.CountTokens('U'), 2u);
    EXPECT_EQ(item.CountTokens('N'), 0u);

    // Back to unused while the count is used up: nothing happens.
    CScheduleToken* used = item.m_Tokens[0].get();
    // 2 used out of a count of 2: no token is added, the given token stays, and the call returns
    // false.
    EXPECT_FALSE(item.SetTokenState(used, 'N'));
    EXPECT_EQ(item.m_Tokens.size(), 2u);

    // With a use left again, back to unused adds an unused token; the given token stays.
    item.m_nCount = 3;
    // 2 used out of 3 leaves a use, so an unused token is added. The result is false because the
    // given token was not removed.
    EXPECT_FALSE(item.SetTokenState(used, 'N'));
    EXPECT_EQ(used, item.m_Tokens[0].get());
    EXPECT_EQ(item.CountTokens('N'), 1u);
    EXPECT_EQ(item.m_Tokens.size(), 3u);
}

// Unlike the 'N' kind, a 'p' item removes an unused token when it leaves the unused state and adds
// no replacement.
TEST_F(PurchaseTest, TokenStateOfOtherItemsAndStrangers)
{
    CPurchaseItem item;
    item.m_cKind = 'p';
    item.m_nCount = 2;
    for (int i = 0; i < 2; ++i) {
        auto t = std::make_unique<CScheduleToken>();
        t->m_cKind = 'p';
        item.m_Tokens.push_back(std::move(t));
    }
    // The first token keeps its default state, which SetTokenState treats as unused, since it is
    // removed below.
    item.m_Tokens[1]->m_cState = 'S';

    // Scheduling an unused lesson removes it; nothing takes its place.
    CScheduleToken* first = item.m_Tokens[0].get();
    EXPECT_TRUE(item.SetTokenState(first, 'S'));
    EXPECT_EQ(first, nullptr);
    ASSERT_EQ(item.m_Tokens.size(), 1u);

    // A token that is not unused is not removed, whatever the new state.
    CScheduleToken* scheduled = item.m_Tokens[0].get();
    EXPECT_FALSE(item.SetTokenState(scheduled, 'U'));
    EXPECT_EQ(scheduled, item.m_Tokens[0].get());

    // An unused token set to unused again: nothing.
    scheduled->m_cState = 'N';
    EXPECT_FALSE(item.SetTokenState(scheduled, 'N'));
    EXPECT_EQ(item.m_Tokens.size(), 1u);

    // A token the item does not own is never removed or destroyed.
    CScheduleToken stranger;
    CScheduleToken* p = &stranger;
    // The pointer is passed by reference, so the check below confirms that it was left unchanged.
    EXPECT_FALSE(item.SetTokenState(p, 'U'));
    EXPECT_EQ(p, &stranger);
    EXPECT_EQ(item.m_Tokens.size(), 1u);

    CScheduleToken* none = nullptr;
    // A null token is rejected with false.
    EXPECT_FALSE(item.SetTokenState(none, 'U'));
}

}  // namespace
