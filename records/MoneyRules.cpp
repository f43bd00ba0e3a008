#include "records/MoneyRules.h"

#include <algorithm>
#include <string_view>

#include "common/Money.h"
#include "records/PackageRecord.h"
#include "records/PaymentRecord.h"
#include "records/PurchaseMoney.h"
#include "records/PurchaseRecord.h"
#include "records/SchedulePayment.h"

namespace {

// Sums are made in cents; half a cent either way is the same amount.
long long Cents(double amount)
{
    return CPurchaseMoney::ToCents(amount);
}

void Add(std::vector<CMoneyRules::stBreach>& breaches, const char* rule, long long extent)
{
    if (extent > 0) breaches.push_back({rule, extent});
}

bool IsFixedKind(char kind)
{
    return kind == 'c' || kind == 'd';
}

// Whether `after` holds a credit or discount entry of `before` changed (in amount, kind, text,
// credit or date). An entry is known by its first stamp: the entries the same in both are set
// aside; a credit or discount of `before` left over beside a left-over entry of `after` with its
// stamp was changed rather than removed. Entries without a stamp (old files) are not told apart.
bool ChangesFixedEntry(const CPurchaseRecord& after, const CPurchaseRecord& before)
{
    auto sameStamp = [](const CSchedulePayment& a, const CSchedulePayment& b) {
        return a.m_cStamp1User == b.m_cStamp1User && a.m_dStamp1Date == b.m_dStamp1Date;
    };
    std::vector<const CSchedulePayment*> was, is;
    for (const auto& p : before.m_Payments) was.push_back(p.get());
    for (const auto& p : after.m_Payments) is.push_back(p.get());
    // The unchanged entries first, so that a change is not paired with an entry left as it was.
    for (auto b = was.begin(); b != was.end();) {
        const auto same = std::find_if(is.begin(), is.end(), [&](const CSchedulePayment* a) {
            return sameStamp(*a, **b) && a->IsSameEntry(**b);
        });
        if (same == is.end()) {
            ++b;
            continue;
        }
        is.erase(same);
        b = was.erase(b);
    }
    // Then an entry that is no credit or discount with its kind changed (a payment due marked
    // paid, cancelled or reinstated): entries made at one OK share their stamp, and such an entry
    // is not a credit or discount changed.
    for (auto b = was.begin(); b != was.end();) {
        const auto same = IsFixedKind((*b)->m_cKind) ? is.end() : std::find_if(is.begin(), is.end(), [&](const CSchedulePayment* a) {
            return sameStamp(*a, **b) && !IsFixedKind(a->m_cKind) && a->m_dAmount == (*b)->m_dAmount &&
                   a->m_cMethod == (*b)->m_cMethod && a->m_sDescription == (*b)->m_sDescription &&
                   a->m_nReference == (*b)->m_nReference;
        });
        if (same == is.end()) {
            ++b;
            continue;
        }
        is.erase(same);
        b = was.erase(b);
    }
    for (const CSchedulePayment* b : was) {
        if (b->m_dStamp1Date == 0.0) continue;
        for (const CSchedulePayment* a : is)
            if (IsFixedKind(b->m_cKind) && sameStamp(*a, *b)) return true;
    }
    return false;
}

}  // namespace

std::vector<CMoneyRules::stBreach> CMoneyRules::PurchaseBreaches(const CPurchaseRecord& purchase,
                                                                 const CPurchaseRecord* before)
{
    std::vector<stBreach> breaches;
    long long negative = 0;
    long long percentBeyond = 0;
    for (const auto& p : purchase.m_Payments) {
        negative += std::max(-Cents(p->m_dAmount), 0LL);
        if (p->m_cKind == 'd' && p->m_nReference == 0) percentBeyond += std::max(Cents(p->m_dAmount) - 10000, 0LL);
    }
    Add(breaches, kNegativeAmount, negative);
    if (purchase.m_cPricing == 'P') Add(breaches, kNegativePrice, -Cents(purchase.m_dPrice));
    Add(breaches, CPurchaseMoney::kPercentRange, percentBeyond);
    const CPurchaseMoney::stSums sums = CPurchaseMoney::Sums(purchase);
    const long long price = Cents(purchase.GetTotal(1));
    const long long discounts = Cents(sums.dDiscounts);
    const long long credits = Cents(sums.dCredits);
    if (discounts > 0) Add(breaches, kDiscountsBeyondPrice, discounts + credits - price);
    else Add(breaches, kCreditsBeyondPrice, credits - price);
    const long long grantedBefore = before ? Cents(CPurchaseMoney::Sums(*before).dDiscounts) : 0;
    if (discounts > grantedBefore) Add(breaches, kDiscountBeyondUnpaid, -Cents(CPurchaseMoney::Owed(purchase)));
    const long long creditedBefore = before ? Cents(CPurchaseMoney::Sums(*before).dCredits) : 0;
    if (credits > creditedBefore) Add(breaches, kCreditBeyondUnpaid, -Cents(CPurchaseMoney::Owed(purchase)));
    Add(breaches, kRefundBeyondReceived, Cents(sums.dRefunds) - Cents(sums.dReceived));
    return breaches;
}

std::vector<CMoneyRules::stBreach> CMoneyRules::PaymentBreaches(const CPaymentRecord& payment, double refundedFromIt,
                                                                double refundable)
{
    std::vector<stBreach> breaches;
    Add(breaches, kNegativeAmount, -Cents(payment.m_dAmount));
    if (payment.m_cType == 'q') Add(breaches, kRefundBeyondReceived, Cents(payment.m_dAmount) - Cents(refundable));
    const long long refunded = Cents(refundedFromIt);
    if (payment.m_cType != 'q' && refunded > 0)
        Add(breaches, kRefundedBeyondPayment,
            payment.m_cReceived != 'R' ? refunded : refunded - Cents(payment.m_dAmount));
    return breaches;
}

std::vector<CMoneyRules::stBreach> CMoneyRules::PackageBreaches(const CPackageRecord& package)
{
    std::vector<stBreach> breaches;
    Add(breaches, kNegativePrice, -Cents(package.m_dPrice));
    return breaches;
}

std::string CMoneyRules::Worsened(const std::vector<stBreach>& before, const std::vector<stBreach>& after)
{
    // Credits past the price and discounts with credits past it are one rule: a discount taken
    // away from credits past the price makes nothing worse.
    auto family = [](const char* rule) {
        return std::string_view(rule) == kCreditsBeyondPrice ? std::string_view(kDiscountsBeyondPrice) : std::string_view(rule);
    };
    for (const stBreach& b : after) {
        const auto was = std::find_if(before.begin(), before.end(), [&](const stBreach& o) { return family(o.rule) == family(b.rule); });
        if (was == before.end() || b.extent > was->extent) return b.rule;
    }
    return "";
}

std::string CMoneyRules::PurchaseRefusal(const CPurchaseRecord& purchase, const CPurchaseRecord* before)
{
    if (before != nullptr && ChangesFixedEntry(purchase, *before)) return kEntryNotEditable;
    return Worsened(before ? PurchaseBreaches(*before) : std::vector<stBreach>{}, PurchaseBreaches(purchase, before));
}

std::string CMoneyRules::PaymentRefusal(const CPaymentRecord& payment, double refundedFromIt, double refundable)
{
    return Worsened({}, PaymentBreaches(payment, refundedFromIt, refundable));
}
