#include "database/MoneyGate.h"

#include "common/Money.h"
#include "database/Database.h"
#include "records/MoneyRules.h"

namespace {

// The refunds ('q' records) that point at payment `code`, refund `except` not counted.
double RefundedFrom(const CDatabase& database, uint32_t code, uint32_t except)
{
    double sum = 0.0;
    if (code == NO_CODE) return sum;
    for (const stIndex& e : *database.GetItemList(TABLE_PAYMENT)) {
        const auto* refund = static_cast<const CPaymentRecord*>(e.pItem);
        if (refund->m_cType == 'q' && refund->m_nField12 == code && refund->m_nCode != except)
            sum = AddMoney(sum, refund->m_dAmount);
    }
    return sum;
}

std::string PaymentRefusal(const CDatabase& database, const CPaymentRecord& payment)
{
    double refundable = 0.0;
    if (payment.m_cType == 'q' && payment.m_nField12 != NO_CODE)
        refundable = database.GetRefundableAmount(payment.m_nField12, payment.m_nCode);
    // A refund that names no payment is bounded by nothing stored.
    else if (payment.m_cType == 'q') refundable = payment.m_dAmount;
    return CMoneyRules::PaymentRefusal(payment, RefundedFrom(database, payment.m_nCode, payment.m_nCode), refundable);
}

}  // namespace

std::string CMoneyGate::Refusal(const CDatabase& database, uint8_t table, const void* item)
{
    if (item == nullptr) return "";
    if (table == TABLE_PURCHASE) {
        const auto& purchase = *static_cast<const CPurchaseRecord*>(item);
        std::string refusal = CMoneyRules::PurchaseRefusal(purchase);
        if (refusal.empty() || purchase.m_nCode == NO_CODE) return refusal;
        const auto* stored = static_cast<const CPurchaseRecord*>(database.GetItem(TABLE_PURCHASE, purchase.m_nCode));
        if (stored != nullptr && stored != &purchase && CMoneyRules::PurchaseRefusal(*stored) == refusal) return "";
        return refusal;
    }
    if (table == TABLE_PAYMENT) {
        const auto& payment = *static_cast<const CPaymentRecord*>(item);
        std::string refusal = PaymentRefusal(database, payment);
        if (refusal.empty() || payment.m_nCode == NO_CODE) return refusal;
        const auto* stored = static_cast<const CPaymentRecord*>(database.GetItem(TABLE_PAYMENT, payment.m_nCode));
        if (stored != nullptr && stored != &payment && PaymentRefusal(database, *stored) == refusal) return "";
        return refusal;
    }
    return "";
}
