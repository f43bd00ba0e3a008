/*
 * Computes the money figures of a purchase from its scheduled payments, and rewrites their
 * amounts. Sums passes every payment once through AddEntry, which adds each amount to the sum for
 * its kind. Owed, RefundsOwed, StudentOwes and the totals text all build on those sums together
 * with the purchase's T1, so changing how one kind is summed changes every figure. The editing
 * calls (Split, Equalize, ReduceDue, SpreadCredit, StoreReceived) work in whole cents and append
 * or erase entries of the payment list, so indices taken before such a call may not hold after it.
 */
#include "records/PurchaseMoney.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/Money.h"
#include "platform/host/Format.h"
#include "records/PurchaseRecord.h"

namespace {

// Half a cent. A balance closer than this to zero reads as settled, and a discount may exceed what
// is unpaid by less than this.
constexpr double kHalfCent = 0.005;

// Unscheduled ('U') and scheduled ('S') payments are the ones still to be paid. Received, refund,
// credit and discount entries are not.
bool IsDue(const CSchedulePayment& p)
{
    return p.m_cKind == 'U' || p.m_cKind == 'S';
}

// Indices of the payments due, by date (an unscheduled one counts as undated), ties in order.
std::vector<size_t> DueByDate(const CPurchaseRecord& purchase)
{
    std::vector<size_t> due;
    for (size_t i = 0; i < purchase.m_Payments.size(); ++i)
        if (IsDue(*purchase.m_Payments[i])) due.push_back(i);
    // An unscheduled payment sorts as date 0, so it comes before every dated one. stable_sort
    // keeps list order among equal dates.
    auto dateOf = [&](size_t i) {
        const CSchedulePayment& p = *purchase.m_Payments[i];
        return p.m_cKind == 'U' ? 0.0 : p.m_dDate;
    };
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) { return dateOf(a) < dateOf(b); });
    return due;
}

}  // namespace

void CPurchaseMoney::MarkReceived(CSchedulePayment& payment, double today)
{
    // Only a payment with no date of its own takes today. A scheduled one keeps its scheduled date
    // as the date received.
    if (payment.m_cKind == 'U' || payment.m_dDate == 0.0) payment.m_dDate = today;
    payment.m_cKind = 'R';
}

void CPurchaseMoney::StoreReceived(CPurchaseRecord& purchase, size_t at, const CSchedulePayment& due,
                                   const CSchedulePayment& received)
{
    // An index past the end changes nothing.
    if (at >= purchase.m_Payments.size()) return;
    purchase.m_Payments[at]->CopyFrom(received);
    // `due` is read after the slot has been overwritten by `received`, so it must be an object of
    // its own, not the stored payment itself.
    const bool wasDue = due.m_cKind == 'U' || due.m_cKind == 'S';
    const long long rest = ToCents(due.m_dAmount) - ToCents(received.m_dAmount);
    // A rest is kept only when a payment due was received in part. For example, 80.00 due and
    // 50.00 received appends a new 30.00 payment with the due one's kind and date. Receiving
    // nothing, all of it or more appends nothing.
    if (!wasDue || received.m_cKind != 'R' || ToCents(received.m_dAmount) <= 0 || rest <= 0) return;
    auto left = std::make_unique<CSchedulePayment>();
    left->CopyFrom(due);
    left->m_dAmount = static_cast<double>(rest) / 100.0;
    purchase.m_Payments.push_back(std::move(left));
}

long long CPurchaseMoney::ToCents(double amount)
{
    return std::llround(amount * 100.0);
}

double CPurchaseMoney::DiscountAmount(const CSchedulePayment& discount, double t1)
{
    // A non-zero reference marks a fixed amount, taken as it stands whatever t1 is.
    if (discount.m_nReference != 0) return discount.m_dAmount;
    // In whole cents and ten-thousandths of a percent: 10 % of 12.25 is 1.23, which the product
    // in doubles (1.2249999...) would round down.
    constexpr long long kWhole = 1000000;  // 100 % in ten-thousandths of a percent, per cent
    // Cents times the percentage in ten-thousandths: 1225 * 100000 = 122500000. Adding half of
    // kWhole and dividing gives 123 cents.
    const long long product = ToCents(t1) * std::llround(discount.m_dAmount * 10000.0);
    // Negative products also round half away from zero: the magnitude is rounded and then the sign
    // is restored.
    const long long cents = product >= 0 ? (product + kWhole / 2) / kWhole : -((-product + kWhole / 2) / kWhole);
    return static_cast<double>(cents) / 100.0;
}

void CPurchaseMoney::AddEntry(const CSchedulePayment& p, double t1, stSums& sums)
{
    // Kinds not listed here fall into no sum.
    switch (p.m_cKind) {
    case 'R': sums.dReceived = AddMoney(sums.dReceived, p.m_dAmount); break;
    case 'U':
    case 'S': sums.dDue = AddMoney(sums.dDue, p.m_dAmount); break;
    case 'F': sums.dRefunds = AddMoney(sums.dRefunds, p.m_dAmount); break;
    case 'c': sums.dCredits = AddMoney(sums.dCredits, p.m_dAmount); break;
    // A discount's share depends on t1, so the same entry sums differently on purchases of
    // different prices.
    case 'd': sums.dDiscounts = AddMoney(sums.dDiscounts, DiscountAmount(p, t1)); break;
    default: break;
    }
}

void CPurchaseMoney::AddSums(const CPurchaseRecord& purchase, stSums& sums)
{
    // T1 is taken once, so every percentage discount of the purchase uses the same base.
    const double t1 = purchase.GetTotal(1);
    for (const auto& p : purchase.m_Payments) AddEntry(*p, t1, sums);
}

CPurchaseMoney::stSums CPurchaseMoney::Sums(const CPurchaseRecord& purchase)
{
    stSums sums;
    AddSums(purchase, sums);
    return sums;
}

double CPurchaseMoney::RefundsOwed(double total, const stSums& s)
{
    // Overpaid is what was received beyond the price after credits and discounts. Example: price
    // 100.00, 120.00 received and a 30.00 refund give 20.00 overpaid. Only 20.00 of the refund
    // counts again, and Owed is 100 - 120 + 20 = 0.00.
    const long long overpaid = ToCents(s.dReceived) - ToCents(total - s.dCredits - s.dDiscounts);
    // The upper bound is never below 0, as clamp needs. With no overpayment, nothing of the
    // refunds counts.
    return static_cast<double>(std::clamp(ToCents(s.dRefunds), 0LL, std::max(overpaid, 0LL))) / 100.0;
}

double CPurchaseMoney::Owed(double total, const stSums& s)
{
    // A refund gives back money for what the student no longer takes: it is not owed again.
    // Only the part of it that returned money paid beyond the price brings the balance back up.
    return RoundToCents(total - s.dCredits - s.dDiscounts - s.dReceived + RefundsOwed(total, s));
}

double CPurchaseMoney::RefundOwed(const CPurchaseRecord& purchase, size_t at)
{
    // An index past the end, or an entry that is not a refund, adds nothing.
    if (at >= purchase.m_Payments.size() || purchase.m_Payments[at]->m_cKind != 'F') return 0.0;
    // On a cancelled purchase each refund counts in full, matching the refunds - received of
    // StudentOwes.
    if (purchase.m_nStatus == CPurchaseRecord::STATUS_CANCELLED) return purchase.m_Payments[at]->m_dAmount;
    if (purchase.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) return 0.0;
    // The refunds in the purchase's order take the overpaid part until it is used up.
    long long left = ToCents(RefundsOwed(purchase.GetTotal(1), Sums(purchase)));
    // Earlier refunds use up the overpaid part first. With 20.00 overpaid, refunds of 15.00 then
    // 10.00 count 15.00 and then 5.00.
    for (size_t i = 0; i < at; ++i)
        if (purchase.m_Payments[i]->m_cKind == 'F') left -= std::max(ToCents(purchase.m_Payments[i]->m_dAmount), 0LL);
    return static_cast<double>(std::clamp(ToCents(purchase.m_Payments[at]->m_dAmount), 0LL, std::max(left, 0LL))) /
           100.0;
}

double CPurchaseMoney::Owed(const CPurchaseRecord& purchase)
{
    return Owed(purchase.GetTotal(1), Sums(purchase));
}

double CPurchaseMoney::StudentOwes(const CPurchaseRecord& purchase)
{
    if (purchase.m_nStatus == CPurchaseRecord::STATUS_ACTIVE) return Owed(purchase);
    // Purchases neither active nor cancelled count nothing.
    if (purchase.m_nStatus != CPurchaseRecord::STATUS_CANCELLED) return 0.0;
    const stSums s = Sums(purchase);
    // A negative result is money the student has on the purchase: 50.00 received and 20.00
    // refunded gives -30.00.
    return RoundToCents(s.dRefunds - s.dReceived);
}

double CPurchaseMoney::Charged(const CPurchaseRecord& purchase)
{
    return purchase.m_nStatus == CPurchaseRecord::STATUS_ACTIVE ? purchase.GetTotal(0) : 0.0;
}

bool CPurchaseMoney::CountsInBalance(const CPurchaseRecord& purchase)
{
    if (purchase.m_nStatus == CPurchaseRecord::STATUS_ACTIVE) return true;
    if (purchase.m_nStatus != CPurchaseRecord::STATUS_CANCELLED) return false;
    // A cancelled purchase with only due, credit or discount entries counts nothing, since no
    // money moved on it.
    for (const auto& p : purchase.m_Payments)
        if (p->m_cKind == 'R' || p->m_cKind == 'F') return true;
    return false;
}

std::vector<std::string> CPurchaseMoney::TotalsLines(double total, const stSums& s)
{
    const double owed = Owed(total, s);
    std::vector<std::string> lines;
    lines.push_back(Format("Total before adjustments: %.2f", total));
    lines.push_back(Format("Credits: %.2f", s.dCredits));
    lines.push_back(Format("Discounts: %.2f", s.dDiscounts));
    lines.push_back(Format("Total after adjustments: %.2f", RoundToCents(total - s.dCredits - s.dDiscounts)));
    lines.push_back(Format("Payments/credits made: %.2f", RoundToCents(s.dCredits + s.dReceived)));
    // An overpayment shows as 0 due here; the line below states the negative balance.
    lines.push_back(Format("Payments due: %.2f", owed > 0.0 ? owed : 0.0));
    // Within half a cent either way the totals read as equal, so rounding noise never shows as a
    // difference.
    if (owed >= kHalfCent) lines.push_back(Format("Purchase total exceeds payment total: %.2f", owed));
    else if (owed <= -kHalfCent) lines.push_back(Format("Payment total exceeds purchase total: %.2f", owed));
    else lines.push_back("Payment total equals purchase total");
    lines.push_back(Format("Refunds: %.2f", s.dRefunds));
    return lines;
}

std::string CPurchaseMoney::TotalsText(double total, const stSums& sums)
{
    std::string text;
    for (const std::string& line : TotalsLines(total, sums)) {
        // CR LF goes before each line but the first, so the text ends without one.
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

bool CPurchaseMoney::CheckPaymentTotal(const CPurchaseRecord& purchase, std::string* warning)
{
    const stSums s = Sums(purchase);
    // What was received (less only what a refund paid back of an overpayment) and what is still
    // due: together the price when the payments due make up what is owed.
    const double paid = RoundToCents(s.dReceived - RefundsOwed(purchase.GetTotal(1), s) + s.dDue);
    const double amount = purchase.GetTotal(0);
    // Example: T0 90.00 with 40.00 received and 50.00 due sums to 90.00 and passes. The tenth of a
    // cent absorbs the rounding of summed doubles.
    if (std::fabs(paid - amount) <= 0.001) return true;
    if (warning)
        *warning = Format("Warning: total of payments (%.2f) does not equal amount of purchase (%.2f).", paid, amount);
    return false;
}

int CPurchaseMoney::FindShown(const CPurchaseRecord& purchase, const CSchedulePayment& shown)
{
    int same = -1;
    for (size_t i = 0; i < purchase.m_Payments.size(); ++i) {
        // An exact match returns at once, even after an earlier IsSameEntry hit. Otherwise the
        // first IsSameEntry match is kept.
        if (purchase.m_Payments[i]->IsEqual(shown)) return static_cast<int>(i);
        if (same < 0 && purchase.m_Payments[i]->IsSameEntry(shown)) same = static_cast<int>(i);
    }
    return same;
}

bool CPurchaseMoney::Split(CPurchaseRecord& purchase, const CSchedulePayment& shown, int parts)
{
    const int at = FindShown(purchase, shown);
    if (parts < 2 || at < 0) return false;
    CSchedulePayment& original = *purchase.m_Payments[static_cast<size_t>(at)];
    const long long cents = ToCents(original.m_dAmount);
    // 100.00 in 3 parts gives 3333 cents each, and the last 10000 - 6666 = 3334.
    const long long part = cents / parts;
    const long long last = cents - part * (parts - 1);
    original.m_dAmount = static_cast<double>(part) / 100.0;
    for (int i = 1; i < parts; ++i) {
        auto copy = std::make_unique<CSchedulePayment>();
        // Copies start from the already reduced original, so they share all its other fields. Each
        // is appended at the end of the list, not placed beside the original.
        copy->CopyFrom(original);
        copy->m_dAmount = static_cast<double>(i == parts - 1 ? last : part) / 100.0;
        purchase.m_Payments.push_back(std::move(copy));
    }
    return true;
}

double CPurchaseMoney::DueTotal(const CPurchaseRecord& purchase, size_t* count)
{
    double sum = 0.0;
    size_t n = 0;
    for (const auto& p : purchase.m_Payments)
        if (IsDue(*p)) {
            sum = AddMoney(sum, p->m_dAmount);
            ++n;
        }
    // count is optional; null skips it.
    if (count) *count = n;
    return sum;
}

bool CPurchaseMoney::Equalize(CPurchaseRecord& purchase, std::string* message)
{
    const std::vector<size_t> due = DueByDate(purchase);
    // Checked before any amount changes, so a refusal leaves the purchase as it was.
    if (due.size() < 2) {
        if (message) *message = "Can't equalize fewer than two payments";
        return false;
    }
    // Nothing owed (paid in full or more) leaves every payment due at 0, never below.
    const long long cents = std::max(ToCents(Owed(purchase)), 0LL);
    const long long n = static_cast<long long>(due.size());
    const long long part = cents / n;
    // Owed 100.01 over 3 payments gives 3333, 3333 and, on the last by date, 3335 cents.
    const long long last = cents - part * (n - 1);
    // Owed was taken from the amounts before this loop. The new amounts replace the due payments'
    // amounts rather than adding to them.
    for (size_t i = 0; i < due.size(); ++i)
        purchase.m_Payments[due[i]]->m_dAmount = static_cast<double>(i + 1 == due.size() ? last : part) / 100.0;
    return true;
}

bool CPurchaseMoney::CheckDiscount(const CPurchaseRecord& purchase, const CSchedulePayment& discount,
                                   std::string* message)
{
    // The range check applies to percentage entries only. Fixed amounts are checked only against
    // what is unpaid.
    if (discount.m_nReference == 0 && (discount.m_dAmount < 0.0 || discount.m_dAmount > 100.0)) {
        if (message) *message = kPercentRange;
        return false;
    }
    const double t1 = purchase.GetTotal(1);
    // What is still unpaid: the price less discounts and credits, less what was received.
    const double left = std::max(Owed(purchase), 0.0);
    const double amount = DiscountAmount(discount, t1);
    // A negative amount is refused. An amount up to half a cent over what is left passes, so a
    // discount rounded to match the balance is not rejected.
    if (amount < 0.0 || amount > left + kHalfCent) {
        if (message) *message = Format("The discount (%.2f) exceeds what is still unpaid (%.2f).", amount, left);
        return false;
    }
    return true;
}

double CPurchaseMoney::ReduceDue(CPurchaseRecord& purchase, size_t first, double amount)
{
    std::vector<size_t> due = DueByDate(purchase);
    const auto at = std::find(due.begin(), due.end(), first);
    // Rotating the range up to `first` moves it to the front and shifts the earlier ones back in
    // date order. A `first` that is not due leaves plain date order.
    if (at != due.end()) std::rotate(due.begin(), at, at + 1);
    // A negative amount takes nothing.
    const long long whole = std::max(ToCents(amount), 0LL);
    long long left = whole;
    std::vector<size_t> emptied;
    for (size_t i : due) {
        if (left == 0) break;
        CSchedulePayment& p = *purchase.m_Payments[i];
        const long long owed = std::max(ToCents(p.m_dAmount), 0LL);
        const long long take = std::min(owed, left);
        p.m_dAmount = static_cast<double>(owed - take) / 100.0;
        left -= take;
        // A payment at or below 0, reached while some amount remains, takes 0 and so is also
        // removed.
        if (owed == take) emptied.push_back(i);
    }
    // Erasing from the highest index down keeps the lower indices still to be erased valid.
    std::sort(emptied.rbegin(), emptied.rend());
    for (size_t i : emptied) purchase.m_Payments.erase(purchase.m_Payments.begin() + static_cast<std::ptrdiff_t>(i));
    // Less than `amount` comes back when the payments due held less.
    return static_cast<double>(whole - left) / 100.0;
}

double CPurchaseMoney::SpreadCredit(CPurchaseRecord& purchase, double available)
{
    const std::vector<size_t> due = DueByDate(purchase);
    std::vector<long long> owed;
    long long owedTotal = 0;
    for (size_t i : due) {
        owed.push_back(std::max(ToCents(purchase.m_Payments[i]->m_dAmount), 0LL));
        owedTotal += owed.back();
    }
    // The credit is capped at what is due: 50.00 available against 30.00 due takes 30.00.
    const long long credit = std::min(ToCents(available), owedTotal);
    // Nothing available, or nothing due, changes nothing.
    if (credit <= 0) return 0.0;
    // Equal shares, the odd cents on the last; where a share would take a payment below zero,
    // earliest first instead.
    const long long n = static_cast<long long>(due.size());
    std::vector<long long> take(due.size(), credit / n);
    take.back() = credit - credit / n * (n - 1);
    bool equal = true;
    for (size_t k = 0; k < due.size(); ++k)
        if (take[k] > owed[k]) equal = false;
    // Example: owed 5.00 and 30.00 with a 20.00 credit. Equal 10.00 shares would overdraw the
    // first, so the first takes 5.00 and the second 15.00.
    if (!equal) {
        long long left = credit;
        for (size_t k = 0; k < due.size(); ++k) {
            take[k] = std::min(owed[k], left);
            left -= take[k];
        }
    }
    std::vector<size_t> emptied;
    for (size_t k = 0; k < due.size(); ++k) {
        // A payment with nothing taken keeps its amount and is never removed, even at 0.
        if (take[k] == 0) continue;
        purchase.m_Payments[due[k]]->m_dAmount = static_cast<double>(owed[k] - take[k]) / 100.0;
        if (owed[k] == take[k]) emptied.push_back(due[k]);
    }
    std::sort(emptied.rbegin(), emptied.rend());
    for (size_t i : emptied) purchase.m_Payments.erase(purchase.m_Payments.begin() + static_cast<std::ptrdiff_t>(i));
    // The whole capped credit is always placed, so it is the amount returned.
    return static_cast<double>(credit) / 100.0;
}
