#include "records/MoneyRules.h"

#include "common/Money.h"
#include "records/PaymentRecord.h"
#include "records/PurchaseMoney.h"
#include "records/PurchaseRecord.h"

namespace {

// Sums are made in cents; half a cent either way is the same amount.
constexpr double kRulesHalfCent = 0.005;

}  // namespace

std::string CMoneyRules::PurchaseRefusal(const CPurchaseRecord& purchase)
{
    for (const auto& p : purchase.m_Payments) {
        if (p->m_dAmount <= -kRulesHalfCent) return kNegativeAmount;
        if (p->m_cKind == 'd' && p->m_nReference == 0 && p->m_dAmount > 100.0 + kRulesHalfCent) return CPurchaseMoney::kPercentRange;
    }
    const CPurchaseMoney::stSums sums = CPurchaseMoney::Sums(purchase);
    if (sums.dDiscounts >= kRulesHalfCent &&
        RoundToCents(sums.dDiscounts + sums.dCredits) > RoundToCents(purchase.GetTotal(1)) + kRulesHalfCent)
        return kDiscountsBeyondPrice;
    if (sums.dRefunds > sums.dReceived + kRulesHalfCent) return kRefundBeyondReceived;
    return "";
}

std::string CMoneyRules::PaymentRefusal(const CPaymentRecord& payment, double refundedFromIt, double refundable)
{
    if (payment.m_dAmount <= -kRulesHalfCent) return kNegativeAmount;
    if (payment.m_cType == 'q' && payment.m_dAmount > refundable + kRulesHalfCent) return kRefundBeyondReceived;
    if (payment.m_cType != 'q' && refundedFromIt >= kRulesHalfCent &&
        (payment.m_cReceived != 'R' || payment.m_dAmount < refundedFromIt - kRulesHalfCent))
        return kRefundedBeyondPayment;
    return "";
}
