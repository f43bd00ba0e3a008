#pragma once
// CMoneyRules: the rules a purchase's money and a payment record must keep whenever they are
// stored, whatever window, view or import stores them. Each check returns the rule broken, as the
// clerk is told it, or an empty text when the record may be stored.

#include <string>

class CPaymentRecord;
class CPurchaseRecord;

class CMoneyRules {
public:
    static constexpr const char* kNegativeAmount = "A payment, refund, discount or credit can not be negative.";
    static constexpr const char* kRefundBeyondReceived = "Refund greater than amount paid.";
    static constexpr const char* kDiscountsBeyondPrice =
        "The discounts exceed what credits left of the price of the purchase.";
    static constexpr const char* kRefundedBeyondPayment =
        "Refunds were paid against this payment: it can not be less than they are, nor still due.";

    // A purchase: no entry below 0; percentage discounts within 0-100; discounts within what
    // credits left of the price; refunds together within what was received.
    static std::string PurchaseRefusal(const CPurchaseRecord& purchase);
    // A payment record, with `refundedFromIt` the refunds that point at it (others than itself)
    // and, for a refund, `refundable` what is left of the payment it points at: no amount below
    // 0; a refund within what is left; a payment refunded stays received and at least its refunds.
    static std::string PaymentRefusal(const CPaymentRecord& payment, double refundedFromIt, double refundable);
};
