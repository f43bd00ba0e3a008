#pragma once
// CMoneyRules: the rules a purchase's money and a payment record must keep whenever they are
// stored, whatever window, view or import stores them. Each check returns the rule broken, as the
// clerk is told it, or an empty text when the record may be stored. A record stored before may
// already break a rule (files written by earlier programs): it may be stored again as long as no
// rule is broken further than it was.

#include <string>
#include <vector>

class CPackageRecord;
class CPaymentRecord;
class CPurchaseRecord;

class CMoneyRules {
public:
    static constexpr const char* kNegativeAmount = "A payment, refund, discount or credit can not be negative.";
    static constexpr const char* kRefundBeyondReceived = "Refund greater than amount paid.";
    static constexpr const char* kDiscountsBeyondPrice =
        "The discounts exceed what credits left of the price of the purchase.";
    static constexpr const char* kCreditsBeyondPrice = "The credits exceed the price of the purchase.";
    static constexpr const char* kDiscountBeyondUnpaid = "The discounts exceed what is still unpaid of the purchase.";
    static constexpr const char* kCreditBeyondUnpaid = "The credits exceed what is still unpaid of the purchase.";
    static constexpr const char* kNegativePrice = "A price can not be negative.";
    static constexpr const char* kRefundedBeyondPayment =
        "Refunds were paid against this payment: it can not be less than they are, nor still due.";
    static constexpr const char* kEntryNotEditable =
        "A credit or discount can not be changed. Delete it and apply it again.";

    // One rule a record breaks, and how far (in cents, or hundredths of a percent).
    struct stBreach {
        const char* rule;
        long long extent;
    };

    // A purchase: no entry below 0 and no negative contract price; percentage discounts within
    // 0-100; credits, and discounts with them, within the price; a discount or credit granted or
    // raised (more than in `before`, or any on a new purchase) within what is still unpaid;
    // refunds together within what was received.
    static std::vector<stBreach> PurchaseBreaches(const CPurchaseRecord& purchase, const CPurchaseRecord* before = nullptr);
    // A payment record, with `refundedFromIt` the refunds that point at it (others than itself)
    // and, for a refund, `refundable` what is left of the payment it points at: no amount below
    // 0; a refund within what is left; a payment refunded stays received and at least its refunds.
    static std::vector<stBreach> PaymentBreaches(const CPaymentRecord& payment, double refundedFromIt, double refundable);
    // A package: no negative price.
    static std::vector<stBreach> PackageBreaches(const CPackageRecord& package);
    // The first rule of `after` broken further than in `before` (the stored version; empty for
    // a new record); empty when none.
    static std::string Worsened(const std::vector<stBreach>& before, const std::vector<stBreach>& after);

    // The rule `purchase` breaks further than `before` did (nullptr: every rule it breaks).
    static std::string PurchaseRefusal(const CPurchaseRecord& purchase, const CPurchaseRecord* before = nullptr);
    static std::string PaymentRefusal(const CPaymentRecord& payment, double refundedFromIt, double refundable);
};
