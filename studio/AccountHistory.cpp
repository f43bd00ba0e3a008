// CDatabase: the payment line of a payment record or of a purchase's scheduled payment.

#include <algorithm>
#include <cmath>

#include "common/TextFormat.h"
#include "common/Money.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "records/PurchaseMoney.h"

namespace {

// The reference as decimal text, or an empty string when it is NO_CODE, so an entry without a link
// shows a blank "For" column rather than the sentinel's digits.
std::string FormatLink(uint32_t link)
{
    return link == NO_CODE ? std::string() : Format("%u", link);
}

}  // namespace

// The signed money an entry actually moved: positive in, negative out, and 0 for an entry without
// a record, of another kind, or one that moved nothing. For example, a 'P' record of type 'P' for
// 40 gives -40 once m_cReceived is 'R', and 0 while it is still due.
double CDatabase::GetCashMovement(const stDataToken& entry)
{
    if (entry.record == nullptr) return 0.0;
    if (entry.type == 'P') {
        // Paid payments to and by the studio, and refunds granted, move money; a credit does not.
        const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
        switch (payment.m_cType) {
        case 'R': return payment.m_cReceived == 'R' ? payment.m_dAmount : 0.0;
        case 'P': return payment.m_cReceived == 'R' ? -payment.m_dAmount : 0.0;
        // A refund record counts as money out whatever its m_cReceived letter.
        case 'q': return -payment.m_dAmount;
        default: return 0.0;
        }
    }
    if (entry.type == 'p') {
        // Of a purchase's entries only what was received and refunded moved; what is due, a
        // discount and a credit applied did not.
        const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
        // An index outside the purchase's payments, including the default -1, yields 0 instead of
        // reading out of range.
        if (entry.index1 < 0 || static_cast<size_t>(entry.index1) >= purchase.m_Payments.size()) return 0.0;
        const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index1)];
        // For example, an 'F' entry of 25 gives -25 and an 'R' entry of 25 gives +25.
        return payment.m_cKind == 'R' ? payment.m_dAmount : payment.m_cKind == 'F' ? -payment.m_dAmount : 0.0;
    }
    return 0.0;
}

// The moment the payment was stamped (m_dStamp1Date), not the date it is listed under; 0.0 for no
// record, another kind, or an index out of range.
DATE CDatabase::GetTakenTime(const stDataToken& entry)
{
    if (entry.record == nullptr) return 0.0;
    if (entry.type == 'P') return static_cast<const CPaymentRecord*>(entry.record)->m_dStamp1Date;
    // The cast comes before the kind check, but the next condition short-circuits, so m_Payments
    // is read only when the kind is 'p'.
    const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
    if (entry.type != 'p' || entry.index1 < 0 || static_cast<size_t>(entry.index1) >= purchase.m_Payments.size())
        return 0.0;
    return purchase.m_Payments[static_cast<size_t>(entry.index1)]->m_dStamp1Date;
}

// Builds one display line for a payment record ('P'), a purchase's scheduled payment ('p') or a
// purchase's open rest ('o'). Any other entry, or one without a record, comes back as a default
// line with no date or amount text.
stPaymentData CDatabase::MakeAccountHistory(stDataToken entry)
{
    stPaymentData line;
    if (entry.type == 'P' && entry.record != nullptr) {
        const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
        line.dDate = payment.m_dDate;
        line.nPerson = static_cast<int32_t>(payment.m_nPerson);
        // A linked person's name comes from the person table; an unlinked payment shows the name
        // stored on it.
        if (payment.m_nPerson != NO_CODE)
            GetPersonName(line.sName, payment.m_nPerson, 0);
        else
            line.sName = payment.m_sName;
        line.sDescription = payment.m_sText;
        line.sFor = FormatLink(payment.m_nReference);
        line.sReceipt = FormatPaymentRef(payment.m_nReference, payment.m_cMethod, payment.m_sMethodText);
        line.dAmount = payment.m_dAmount;
        // Only 'R' counts positive here, so an unpaid payment still carries a signed amount while
        // its dCash (set below) is 0.
        line.dSignedAmount = payment.m_cType == 'R' ? payment.m_dAmount : -payment.m_dAmount;
        switch (payment.m_cType) {
        case 'P':
        case 'R':
            line.sType = payment.m_cType == 'P' ? "Payment by studio to" : "Non-purchase list payment from";
            // An unknown received letter leaves the status empty.
            line.sStatus = payment.m_cReceived == 'R'   ? "Paid"
                           : payment.m_cReceived == 'U' ? "Due, unscheduled"
                           : payment.m_cReceived == 'S' ? "Due, scheduled"
                                                        : "";
            break;
        case 'q':
            line.sType = "Non-purchase list refund to";
            line.sStatus = "Granted";
            break;
        case 'c':
            line.sType = "Credit due on purchase to";
            line.sStatus = "Unused";
            break;
        // Other types leave sType and sStatus empty but keep the amounts.
        default: break;
        }
    } else if (entry.type == 'p' && entry.record != nullptr) {
        const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
        // An out-of-range index returns early, so the line gets no date text, amount text or cash.
        if (entry.index1 < 0 || static_cast<size_t>(entry.index1) >= purchase.m_Payments.size()) return line;
        const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index1)];
        line.dDate = payment.m_dDate;
        // A scheduled payment that names no payer is the purchase's payer's.
        const uint32_t payer = payment.m_nPayer != NO_CODE ? payment.m_nPayer : purchase.GetPayer();
        line.nPerson = static_cast<int32_t>(payer);
        if (payer != NO_CODE) GetPersonName(line.sName, payer, 1);
        line.sDescription = payment.m_sDescription;
        // A discount's and a credit's reference word is a flag, not a receipt number: they show
        // by their kind.
        if (*CSchedulePayment::AdjustmentName(payment.m_cKind) != 0) {
            line.sFor = CSchedulePayment::AdjustmentName(payment.m_cKind);
        } else {
            line.sFor = FormatLink(payment.m_nReference);
            line.sReceipt = FormatPaymentRef(payment.m_nReference, payment.m_cMethod, payment.m_sMethodText);
        }
        line.dAmount = payment.m_dAmount;
        // Due and received entries ('U', 'S', 'R') keep the positive sign.
        double sign = 1.0;
        switch (payment.m_cKind) {
        case 'U':
        case 'S':
        case 'R':
            line.sType = "Purchase list payment from";
            line.sStatus = payment.m_cKind == 'R' ? "Received" : "Due";
            break;
        case 'F':
            line.sType = "Purchase list refund to";
            line.sStatus = "Applied";
            sign = -1.0;
            break;
        case 'd':
            line.sType = "Discount to";
            line.sStatus = "Applied";
            sign = -1.0;
            // A discount's shown amount is worked out from the payment and the purchase total, not
            // taken from m_dAmount; the sign is applied below.
            line.dAmount = CPurchaseMoney::DiscountAmount(payment, purchase.GetTotal(1));
            break;
        case 'c':
            line.sType = "Credit to";
            line.sStatus = "Applied";
            sign = -1.0;
            break;
        // An unknown kind shows its amount but signs it to 0.
        default: sign = 0.0; break;
        }
        // For example, an 'F' refund of 30 gives dSignedAmount -30.
        line.dSignedAmount = sign * line.dAmount;
    } else if (entry.type == 'o' && entry.record != nullptr) {
        // The open rest of a purchase: owed, but in no payment yet; not a movement of money.
        const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
        const uint32_t payer = purchase.GetPayer();
        line.nPerson = static_cast<int32_t>(payer);
        if (payer != NO_CODE) GetPersonName(line.sName, payer, 1);
        line.sDescription = purchase.m_sDescription;
        line.sType = "Purchase list payment from";
        line.sStatus = "Open balance";
        // The open rest has no date, so dDate stays 0 and shows as "Unscheduled"; dSignedAmount
        // keeps its default.
        line.dAmount = GetOpenRest(purchase);
    } else {
        return line;
    }
    // For an 'o' entry this is 0, since GetCashMovement handles only 'P' and 'p'.
    line.dCash = GetCashMovement(entry);
    line.sDate = line.dDate == 0.0 ? std::string("Unscheduled") : FormatDateTime(line.dDate, "%m/%d/%Y");
    // Two decimals, e.g. 12.5 becomes "12.50".
    line.sAmount = Format("%.2f", line.dAmount);
    return line;
}
