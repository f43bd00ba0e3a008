#pragma once
// CPurchaseMoney: every sum a purchase's scheduled payments make and every change of their
// amounts. T1 is a purchase's amount before discounts (GetTotal(1)), T0 after discounts and
// credits (GetTotal(0)). Amounts that are divided are divided in cents, the remainder going to
// the last part, so the parts always add up to the whole.

#include <cstddef>
#include <string>
#include <vector>

class CPurchaseRecord;
class CSchedulePayment;

class CPurchaseMoney {
public:
    // The sums of scheduled payments by kind: received 'R', due 'U' and 'S', refunds 'F',
    // credits 'c', discounts 'd' (a percentage taken of its purchase's T1).
    struct stSums {
        double dReceived = 0.0;
        double dDue = 0.0;
        double dRefunds = 0.0;
        double dCredits = 0.0;
        double dDiscounts = 0.0;
    };

    // What a discount entry takes off a purchase of `t1`: its amount when fixed, else that
    // percentage of t1 rounded to cents (as GetTotal takes it).
    static double DiscountAmount(const CSchedulePayment& discount, double t1);
    // One entry of a purchase of `t1` added to `sums`.
    static void AddEntry(const CSchedulePayment& entry, double t1, stSums& sums);
    // The payments of one purchase added to `sums`.
    static void AddSums(const CPurchaseRecord& purchase, stSums& sums);
    static stSums Sums(const CPurchaseRecord& purchase);
    // What the student still owes: the price after discounts and credits, less what was
    // received; a refund is not owed again (`total` is T1, or the sum of T1 over the purchases
    // whose payments `sums` holds). Every figure that shows what is owed comes from here.
    // Of an overpaid purchase, a refund returns money paid beyond the price: that much (never
    // more than was overpaid) counts again.
    static double Owed(double total, const stSums& sums);
    static double Owed(const CPurchaseRecord& purchase);
    // What the refunds of `sums` bring back into what is owed: the part of them that returned
    // money paid beyond the price after discounts and credits.
    static double RefundsOwed(double total, const stSums& sums);
    // What the refund at `at` adds to what the student owes, as StudentOwes counts it: on a
    // purchase in force its share of RefundsOwed (the refunds in order), on a cancelled one its
    // whole amount; 0 for any other entry.
    static double RefundOwed(const CPurchaseRecord& purchase, size_t at);
    // What a purchase counts in its student's balance, the one rule of every figure that shows
    // what a student owes: in force, what is owed (Owed); cancelled, nothing more is owed but the
    // money received on it less refunds stays the student's, -(received - refunded); converted,
    // nothing (the contract it became owes it).
    static double StudentOwes(const CPurchaseRecord& purchase);
    // What a purchase charges before its payments, as StudentOwes counts it: T0 in force, nothing
    // once cancelled or converted.
    static double Charged(const CPurchaseRecord& purchase);
    // Whether a purchase counts in its student's balance: in force, or cancelled with money
    // received or refunded on it.
    static bool CountsInBalance(const CPurchaseRecord& purchase);
    // The eight lines of the totals box for `total` (as Owed), without line ends: "Payments due"
    // is what is owed (never below 0), and the balance line compares the price with what was paid.
    static std::vector<std::string> TotalsLines(double total, const stSums& sums);
    // The lines joined with CR LF (none after the last).
    static std::string TotalsText(double total, const stSums& sums);

    // Whether the payments still due make up what is owed (within a tenth of a cent), that is,
    // what was received (less RefundsOwed) plus what is due is T0; otherwise `warning` holds the
    // warning to show.
    static bool CheckPaymentTotal(const CPurchaseRecord& purchase, std::string* warning);

    // Where the payment shown is in the purchase now: the same one unchanged first, else one
    // that IsSameEntry; -1 when none.
    static int FindShown(const CPurchaseRecord& purchase, const CSchedulePayment& shown);
    // Divides the payment shown (FindShown) into `parts` (at least 2) in cents: the payment keeps
    // the first part and parts - 1 copies are appended, the last carrying the remainder. False
    // when nothing was divided.
    static bool Split(CPurchaseRecord& purchase, const CSchedulePayment& shown, int parts);
    // Spreads what is owed (none when nothing is) over the payments still due, in cents in date
    // order with the remainder on the last; no other entry changes. False (and `message` set)
    // with fewer than two payments due.
    static bool Equalize(CPurchaseRecord& purchase, std::string* message);
    // The sum and number of the payments still due.
    static double DueTotal(const CPurchaseRecord& purchase, size_t* count = nullptr);
    // Takes up to `available` (at most what is due) off the purchase's payments due in equal
    // shares, in cents with the remainder on the last; where a share would take a payment below
    // 0, earliest first instead. A payment brought to 0 is removed. The amount taken.
    static double SpreadCredit(CPurchaseRecord& purchase, double available);

    // Marks a payment due as received: a payment without a date of its own (unscheduled, or
    // dated 0) is received on `today`.
    static void MarkReceived(CSchedulePayment& payment, double today);
    // Puts `received` (the payment due `due`, marked received) in the place of payment `at`; when
    // less than `due` was received, the rest stays due as a payment of its own, appended.
    static void StoreReceived(CPurchaseRecord& purchase, size_t at, const CSchedulePayment& due,
                              const CSchedulePayment& received);

    static constexpr const char* kPercentRange = "A percentage discount must lie between 0 and 100.";
    // Whether `discount` may be granted on `purchase`: a percentage within 0-100, and no more than
    // what is still unpaid (Owed); otherwise `message` says why.
    static bool CheckDiscount(const CPurchaseRecord& purchase, const CSchedulePayment& discount, std::string* message);
    // Takes `amount` off the payments due, payment `first` first and then the others by date,
    // none below 0; a payment brought to 0 is removed. The amount taken.
    static double ReduceDue(CPurchaseRecord& purchase, size_t first, double amount);

    // Cents of an amount, rounded half away from zero.
    static long long ToCents(double amount);
};
