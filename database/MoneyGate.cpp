/*
 * Decides whether a purchase, payment or package record may be stored by comparing the rule
 * breaches of its stored version with those of the edited one. For a payment, it first works out
 * from the payment table how much has already been refunded against it and how much a refund may
 * take back. It then hands both amounts to CMoneyRules.
 */
#include "database/MoneyGate.h"

#include "common/Money.h"
#include "database/Database.h"
#include "records/MoneyRules.h"

namespace {

// The refunds ('q' records) that point at payment `code`, refund `except` not counted.
double RefundedFrom(const CDatabase& database, uint32_t code, uint32_t except)
{
    double sum = 0.0;
    // With no payment named, the sum is zero and the table is not scanned.
    if (code == NO_CODE) return sum;
    for (const stIndex& e : *database.GetItemList(TABLE_PAYMENT)) {
        const auto* refund = static_cast<const CPaymentRecord*>(e.pItem);
        if (refund->m_cType == 'q' && refund->m_nField12 == code && refund->m_nCode != except)
            sum = AddMoney(sum, refund->m_dAmount);
    }
    return sum;
}

std::vector<CMoneyRules::stBreach> PaymentBreaches(const CDatabase& database, const CPaymentRecord& payment)
{
    double refundable = 0.0;
    // Only refunds ('q') are given a bound; any other type passes zero.
    if (payment.m_cType == 'q' && payment.m_nField12 != NO_CODE)
        refundable = database.GetRefundableAmount(payment.m_nField12, payment.m_nCode);
    // A refund that names no payment is bounded by nothing stored.
    else if (payment.m_cType == 'q') refundable = payment.m_dAmount;
    // The payment's own code serves as both target and exclusion, so the sum is the refunds
    // against this payment, not counting itself.
    return CMoneyRules::PaymentBreaches(payment, RefundedFrom(database, payment.m_nCode, payment.m_nCode), refundable);
}

}  // namespace

std::string CMoneyGate::Refusal(const CDatabase& database, uint8_t table, const void* item, const void* stored)
{
    using Breaches = std::vector<CMoneyRules::stBreach>;
    if (item == nullptr) return "";
    if (table == TABLE_PURCHASE)
        return CMoneyRules::PurchaseRefusal(*static_cast<const CPurchaseRecord*>(item),
                                            static_cast<const CPurchaseRecord*>(stored));
    if (table == TABLE_PAYMENT) {
        const auto* before = static_cast<const CPaymentRecord*>(stored);
        // A new record (stored null) starts from no breaches, so any breach it has counts as a
        // worsening.
        return CMoneyRules::Worsened(before ? PaymentBreaches(database, *before) : Breaches{},
                                     PaymentBreaches(database, *static_cast<const CPaymentRecord*>(item)));
    }
    if (table == TABLE_PACKAGE) {
        const auto* before = static_cast<const CPackageRecord*>(stored);
        return CMoneyRules::Worsened(before ? CMoneyRules::PackageBreaches(*before) : Breaches{},
                                     CMoneyRules::PackageBreaches(*static_cast<const CPackageRecord*>(item)));
    }
    // Records of any other table are never refused here.
    return "";
}
