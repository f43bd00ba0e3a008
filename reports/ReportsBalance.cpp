// CReports: balance due, a person's balance sheet, the daily balance table, and the lists of
// payments due from and received from a person.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "common/DateTime.h"
#include "common/Money.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "records/PurchaseMoney.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "reports/Reports.h"
#include "studio/PersonLookup.h"
#include "platform/host/Text.h"

namespace {


// The name a due payment is summed under: its person's, last name first, else its payer text.
std::string DuePaymentName(const CPersonLookup& persons, const CPaymentRecord& payment)
{
    // A payment without a person is summed under its own payer text, so such payments with equal
    // text share the key (text, NO_CODE) in BalanceDueReport.
    if (payment.m_nPerson == NO_CODE) return payment.m_sName;
    return persons.GetName(payment.m_nPerson, 1);
}

}  // namespace

// Sums what each person still owes. Unreceived 'R' payments and open contract balances are
// gathered per name through UpdateBalanceArray and then put in name order. Each element with a
// nonzero total is printed as its name, its detail lines, a total and a blank line.
void CReports::BalanceDueReport()
{
    // The detail lines of each (name, code) element, gathered in the same pass as the sums.
    struct stDetail {
        std::vector<std::string> aPayments;
        std::vector<std::string> aPurchases;
    };
    struct stKeyHash {
        size_t operator()(const std::pair<std::string, uint32_t>& key) const
        {
            // Mixes the code into the name's hash so one name under several codes spreads over
            // buckets; the map still compares both halves of the key for equality.
            return std::hash<std::string>()(key.first) ^ (static_cast<size_t>(key.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::vector<stPersonBalance> balances;
    // Keyed by the same (name, code) pair that each balance element carries, so the body can find
    // an element's detail lines again after sorting.
    std::unordered_map<std::pair<std::string, uint32_t>, stDetail, stKeyHash> details;

    stTextReport plan;
    plan.nBodySlot = 12;
    plan.nHeadSlot = 13;
    plan.sHeading = "Name\tDescription\tAmount\tDate";
    plan.cHeadingKind = '-';
    // Runs before fnBody and fills both balances and details, which the body then consumes.
    plan.fnCollect = [&] {
        // Equal names keep their elements in arrival order, as UpdateBalanceArray keeps them.
        std::unordered_map<std::string, std::vector<stPersonBalance>> byName;
        const CPersonLookup persons(*m_pDB->GetItemList(TABLE_PERSON));
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PAYMENT)) {
            const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(e.pItem);
            // Only payments of type 'R' count, and only while their received mark is not 'R';
            // every other payment is skipped.
            if (payment.m_cType != 'R' || payment.m_cReceived == 'R') continue;
            stPersonBalance item;
            item.nCode = payment.m_nPerson;
            item.sName = DuePaymentName(persons, payment);
            item.dAmount = payment.m_dAmount;
            item.cKind = 'R';
            // The leading tab leaves the name column empty, because the name is printed once above
            // the details; an unscheduled payment shows "Unscheduled" in place of a due date.
            details[{item.sName, item.nCode}].aPayments.push_back(
                Format("\t%s\t%s\t%s", Format("Payment: %s", payment.m_sText.c_str()).c_str(),
                       Format("%8.2f", payment.m_dAmount).c_str(),
                       payment.m_cReceived == 'U' ? "Unscheduled" : ("Due: " + FormatDay(payment.m_dDate)).c_str()));
            // Each name has its own array, so UpdateBalanceArray only ever sees elements that
            // share the name.
            UpdateBalanceArray(item, byName[item.sName]);
        }
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PURCHASE)) {
            const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(e.pItem);
            // A cancelled contract is owed nothing more, the money received on it stays the
            // student's; a converted one's balance went into the contract that replaced it.
            if (!CPurchaseMoney::CountsInBalance(purchase)) continue;
            const double balance = CPurchaseMoney::StudentOwes(purchase);
            // Balances within a tenth of a cent of zero, of either sign, are dropped; a clearly
            // negative balance, such as an overpaid contract, is still listed.
            if (std::fabs(balance) <= 0.001) continue;
            stPersonBalance item;
            // A contract is summed under its payer, who is not necessarily the student.
            item.nCode = purchase.GetPayer();
            item.sName = persons.GetName(item.nCode, 1);
            item.dAmount = balance;
            item.cKind = 'U';
            details[{item.sName, item.nCode}].aPurchases.push_back(
                Format("\t%s\t%s\t%s", Format("Contract: %s", purchase.m_sDescription.c_str()).c_str(),
                       Format("%8.2f", balance).c_str(), ("Contract: " + FormatDay(purchase.m_dDate)).c_str()));
            UpdateBalanceArray(item, byName[item.sName]);
        }
        // In name order, each name's elements as UpdateBalanceArray left them.
        std::vector<std::pair<const std::string*, std::vector<stPersonBalance>*>> names;
        names.reserve(byName.size());
        for (auto& [name, list] : byName) names.emplace_back(&name, &list);
        // Names are unique map keys, so the order has no ties; the pointers stay valid because
        // byName gains no entries after this point.
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return host::CompareByLetters(*a.first, *b.first) < 0; });
        for (auto& [name, list] : names)
            for (stPersonBalance& b : *list) balances.push_back(std::move(b));
        plan.sTitle = Format("\tBalance due, %s", FormatCurrentTime(0).c_str());
        // Each key adds its detail lines plus three: the name line, the total line and the blank
        // line. For example, a key with 2 payments and 1 contract adds 6.
        for (const auto& [key, d] : details) plan.nExpectedLines += d.aPayments.size() + d.aPurchases.size() + 3;
        return true;
    };
    plan.fnBody = [&] {
        for (const stPersonBalance& b : balances) {
            // An element whose parts cancel, such as 50.00 due and a contract balance of -50.00,
            // prints nothing at all, not even its details.
            if (std::fabs(b.dAmount) <= 0.001) continue;
            AddLine(b.sName);
            stDetail& d = details[{b.sName, b.nCode}];
            // The detail strings are moved into AddLine, so they are gone once printed.
            for (std::string& line : d.aPayments) AddLine(std::move(line));
            for (std::string& line : d.aPurchases) AddLine(std::move(line));
            AddLine(Format("Total\t\t%8.2f", b.dAmount));
            // The blank line goes to slot 12, the same slot as the body.
            AddBlankLine(12);
        }
    };
    RunTextReport(plan);
}

// With show other than 1, only the database's balance for the person is returned, under a wait
// cursor, and no report is built. With 1, the statement is printed, and the running balance of the
// listed entries is returned, or 0.0 if RunTextReport fails.
double CReports::BalanceSheetReport(uint32_t person, int show)
{
    // Without a database both modes return 0.0.
    if (!m_pDB) return 0.0;
    std::vector<stDataToken> entries;
    std::vector<std::string> lines;
    double balance = 0.0;
    auto collect = [&] {
        m_pDB->CollectBalanceEntries(person, entries);
        for (const stDataToken& entry : entries) {
            std::string receipt, date, description, amount, paid;
            // A purchase ('U') fills only the Amount column, with its balance change; the receipt
            // and payment columns show dashes.
            if (entry.type == 'U') {
                const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
                const double total = CDatabase::GetBalanceChange(entry);
                receipt = "----";
                date = FormatDay(purchase.m_dDate);
                description = Format("Purchase: %s", purchase.m_sDescription.c_str());
                amount = FormatMoney(total, 0);
                paid = "----";
            } else if (entry.type == 'p') {
                const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
                const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index2)];
                // When the adjustment name is empty, the receipt column shows the payment
                // reference and method instead.
                receipt = *CSchedulePayment::AdjustmentName(payment.m_cKind) != 0
                              ? std::string(CSchedulePayment::AdjustmentName(payment.m_cKind))
                              : FormatPaymentRef(payment.m_nReference, payment.m_cMethod, payment.m_sMethodText);
                date = FormatDay(payment.m_dDate);
                description = Format(payment.m_cKind == 'F' ? "Refund: %s" : "Payment: %s",
                                     payment.m_sDescription.c_str());
                paid = FormatMoney(payment.m_dAmount, 0);
                amount = "----";
            } else {
                const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
                amount = FormatMoney(payment.m_dAmount, 0);
                // A refund of a payment made at once is paid back at once, as the payment was paid.
                const bool refund = payment.m_cType == 'q';
                // A refund (type 'q') is always shown as received, whatever its received mark
                // holds.
                switch (refund ? 'R' : payment.m_cReceived) {
                case 'R':
                    receipt = FormatPaymentRef(payment.m_nReference, payment.m_cMethod, payment.m_sMethodText);
                    date = FormatDay(payment.m_dDate);
                    description = Format(refund ? "Refund: %s" : "Purchase: %s", payment.m_sText.c_str());
                    paid = amount;
                    break;
                case 'S':
                case 'U':
                    // Scheduled and unscheduled payments fill only the Amount column, so the sheet
                    // shows them as still owed.
                    date = payment.m_cReceived == 'U' ? std::string("Unscheduled") : FormatDay(payment.m_dDate);
                    description = payment.m_sText;
                    paid = "----";
                    break;
                // This continue applies to the for loop, so an entry in any other state adds
                // neither a line nor anything to the balance.
                default: continue;
                }
            }
            // The last column is the running total after this entry: entries of +100 and then -40
            // show 100.00 and then 60.00.
            balance = AddMoney(balance, CDatabase::GetBalanceChange(entry));
            lines.push_back(Format("%s\t%s\t%s\t%s\t%s\t%s", receipt.c_str(), date.c_str(), description.c_str(),
                                   amount.c_str(), paid.c_str(), FormatMoney(balance, 0).c_str()));
        }
        return true;
    };
    if (show != 1) {
        host::WaitCursor wait;
        return m_pDB->GetPersonBalance(person);
    }
    stTextReport plan;
    plan.nBodySlot = 32;
    plan.nHeadSlot = 33;
    plan.sHeading = "Receipt\tDate\tDescription\tAmount\tPayment\tBalance";
    plan.cHeadingKind = '-';
    plan.bBlankAfterHeading = false;
    // The person's name is read inside fnCollect so that the title is set before the report prints
    // it.
    plan.fnCollect = [&] {
        std::string name;
        m_pDB->GetPersonName(name, person, 0);
        plan.sTitle = Format("Statment for %s", name.c_str());
        return collect();
    };
    plan.fnBody = [&] {
        for (const std::string& line : lines) AddLine(line);
    };
    // balance holds the sum that collect built through fnCollect.
    return RunTextReport(plan) ? balance : 0.0;
}

// Lists every cash movement between two chosen days, with a running balance that starts at zero on
// the first day shown.
void CReports::DailyBalanceTableReport()
{
    DATE start = 0.0, end = 0.0;
    std::vector<stDataToken> entries;
    stTextReport plan;
    plan.nBodySlot = 34;
    plan.nHeadSlot = 35;
    plan.sHeading = "Receipt\tDate\tTransaction type\tName\tAmount\tStatus\tFor\tBalance";
    plan.cHeadingKind = '-';
    plan.bBlankAfterHeading = false;
    plan.fnSelect = [&] {
        if (!AskReportDates(start, end)) return false;
        // The whole days: [start day 00:00, the day after the end day 00:00).
        start = std::floor(start);
        end = std::floor(end) + 1.0;
        // The title names the last day shown, not the midnight that ends it.
        plan.sTitle = Format("Balance for %s - %s", FormatDay(start).c_str(), FormatDay(end - 1.0).c_str());
        return true;
    };
    plan.fnCollect = [&] {
        // All payment dates are collected; the date range is applied in the body, so
        // nExpectedLines can be larger than the number of lines printed.
        m_pDB->CollectPaymentDates(entries, 0);
        plan.nExpectedLines = entries.size();
        return true;
    };
    plan.fnBody = [&] {
        // The balance is not carried over from before the start day; it sums only the cash of the
        // rows shown.
        double balance = 0.0;
        for (const stDataToken& entry : entries) {
            const stPaymentData row = m_pDB->MakeAccountHistory(entry);
            // Half-open range: a row at exactly `end` (midnight after the last day) falls outside.
            if (row.dDate < start || row.dDate >= end) continue;
            balance = AddMoney(balance, row.dCash);
            AddLine(Format("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s", row.sReceipt.c_str(), row.sDate.c_str(),
                           row.sType.c_str(), row.sName.c_str(), row.sAmount.c_str(), row.sStatus.c_str(),
                           row.sFor.c_str(), FormatMoney(balance, 0).c_str()));
        }
    };
    RunTextReport(plan);
}

// Prints one person's payments, as due (mode 'D', states 'U' or 'S') or as received (mode 'R',
// state 'R'). Any other mode gives an empty title and no lines.
void CReports::DueReceivedReport(char mode, uint32_t person)
{
    std::vector<stDataToken> entries;
    stTextReport plan;
    plan.nBodySlot = 18;
    plan.nHeadSlot = 19;
    plan.sHeading = "Date\tAmount\tDescription";
    plan.fnCollect = [&] {
        std::string name;
        m_pDB->GetPersonName(name, person, 0);
        plan.sTitle = mode == 'D'   ? Format("\tDue from: %s", name.c_str())
                      : mode == 'R' ? Format("\tReceived from: %s", name.c_str())
                                    : std::string();
        // Only the person's entries are gathered and sorted.
        m_pDB->CollectPersonPaymentDates(entries, person, [person](const stDataToken& entry) {
            // Payment records count when they are the person's and of type 'R'; scheduled payments
            // count when the person pays the purchase they belong to. Entries of any other type
            // are dropped.
            if (entry.type == 'P') {
                const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
                return payment.m_nPerson == person && payment.m_cType == 'R';
            }
            return entry.type == 'p' && static_cast<const CPurchaseRecord*>(entry.record)->GetPayer() == person;
        });
        return true;
    };
    auto wanted = [mode](char state) {
        // Scheduled payments are tested by their kind letter, and payment records by their
        // received mark, against the same letters.
        return mode == 'D' ? (state == 'U' || state == 'S') : mode == 'R' && state == 'R';
    };
    plan.fnBody = [&] {
        for (const stDataToken& entry : entries) {
            char state = 0;
            DATE date = 0.0;
            double amount = 0.0;
            const std::string* description = nullptr;
            if (entry.type == 'P') {
                const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
                // The body applies the collection filter again, so it prints nothing else even if
                // the entries came from elsewhere.
                if (payment.m_cType != 'R' || payment.m_nPerson != person) continue;
                state = payment.m_cReceived;
                date = payment.m_dDate;
                amount = payment.m_dAmount;
                description = &payment.m_sText;
            } else if (entry.type == 'p') {
                const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
                if (purchase.GetPayer() != person) continue;
                const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index1)];
                state = payment.m_cKind;
                date = payment.m_dDate;
                amount = payment.m_dAmount;
                description = &payment.m_sDescription;
            } else {
                continue;
            }
            if (!wanted(state)) continue;
            // An unscheduled entry shows "Unscheduled" in the date column, since it has no due
            // date.
            AddLine(Format("%s\t%s\t%s", state == 'U' ? "Unscheduled" : FormatDay(date).c_str(),
                           Format("%8.2f", amount).c_str(), description->c_str()));
        }
    };
    RunTextReport(plan);
}
