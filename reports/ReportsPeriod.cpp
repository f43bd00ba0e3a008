// CReports: the reports of a period or of one account: taxable transactions by tax category,
// price-list item sales, and the register of one account.

#include <cmath>
#include <unordered_map>

#include "common/DateTime.h"
#include "common/ListHelpers.h"
#include "common/Money.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "reports/Reports.h"
#include "studio/PersonLookup.h"

// The setup callback chooses the period and the mode. Mode 1 lists each transaction under its
// category heading with a category total; any other mode prints one line per category with its
// total. The locals are shared by reference between the select, collect and body lambdas, so they
// must outlive RunTextReport.
void CReports::TaxReport()
{
    stTaxReportSetup setup;
    std::vector<stTaxItem> items;
    std::vector<std::string> categories;
    std::vector<std::vector<const stTaxItem*>> byCategory;
    stTextReport plan;
    plan.nBodySlot = 16;
    plan.nHeadSlot = 17;
    plan.nBlankSlot = 7;
    plan.cTitleKind = '-';
    plan.cHeadingKind = '-';
    plan.bBlankAfterHeading = false;
    plan.fnSelect = [&] {
        // With no setup callback installed, or when the callback declines, the report is dropped
        // by returning false before any title is set.
        if (!s_fnTaxReportSetup || !s_fnTaxReportSetup(*m_pDB, setup)) return false;
        plan.sTitle = Format("\tTaxable Transactions %s - %s", FormatDay(setup.dStart).c_str(),
                             FormatDay(setup.dEnd).c_str());
        // The heading depends on the mode just chosen, so it can only be settled here, after the
        // setup callback has run.
        plan.sHeading = setup.nMode == 1 ? "Date\tAmount\tDescription" : "Category\tAmount";
        return true;
    };
    plan.sHeading = "Category\tAmount";  // replaced by the selection
    plan.fnCollect = [&] {
        // Only the period's money that moved (received, paid out, refunded) is gathered and sorted.
        std::vector<stDataToken> entries;
        m_pDB->CollectPaymentDates(entries, 0, [&setup](const stDataToken& entry) {
            // The period is half-open. With dStart on the 1st and dEnd on the 8th, entries dated
            // the 1st through the 7th pass, and one dated exactly dEnd falls in the next period.
            if (entry.date < setup.dStart || entry.date >= setup.dEnd) return false;
            // Only 'P' payment records and 'p' purchase payments qualify, and only when their cash
            // movement is non-zero.
            return (entry.type == 'P' || entry.type == 'p') && CDatabase::GetCashMovement(entry) != 0.0;
        });
        // Built once and reused to name the person of every purchase row.
        const CPersonLookup persons(*m_pDB->GetItemList(TABLE_PERSON));
        // There is at most one item per entry, so this reserve prevents reallocation while
        // filling. byCategory later keeps pointers into items, and those pointers stay valid only
        // while items is not changed.
        items.reserve(entries.size());
        for (const stDataToken& entry : entries) {
            if (entry.date < setup.dStart || entry.date >= setup.dEnd) continue;
            stTaxItem item;
            if (entry.type == 'P') {
                const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
                // The payment's own category in m_nField14 wins. Failing that, a 'P' payment whose
                // m_nField12 category has type 'I' is grouped as Advertising. Anything else falls
                // back to its direction: 'R' means money paid to the studio, and every other type
                // means money paid by it.
                if (payment.m_nField14 != NO_CODE)
                    item.sCategory = Capitalize(m_pDB->GetCategoryName(payment.m_nField14));
                else if (payment.m_nField12 != NO_CODE && payment.m_cType == 'P' &&
                         m_pDB->GetCategoryType(payment.m_nField12) == 'I')
                    item.sCategory = "Advertising";
                else
                    item.sCategory = payment.m_cType == 'R' ? "Payment to studio" : "Payment by studio";
                // Refunds of type 'q' are marked in their text so they stand out within their
                // category.
                const std::string description =
                    payment.m_cType == 'q' ? Format("Refund: %s", payment.m_sText.c_str()) : payment.m_sText;
                item.sText = Format("%s, %s", description.c_str(), payment.m_sName.c_str());
                item.dDate = payment.m_dDate;
                item.dAmount = payment.m_dAmount;
            } else if (entry.type == 'p') {
                const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
                // The entry's index1 picks which of the purchase's scheduled payments this row is.
                const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index1)];
                // A purchase's refund is paid out by the studio, as a refund record is.
                const bool refund = payment.m_cKind == 'F';
                item.sCategory = refund ? "Payment by studio" : "Payment to studio";
                const std::string description = refund ? Format("Refund: %s", payment.m_sDescription.c_str())
                                                       : payment.m_sDescription;
                // Purchase rows take the name of the purchase's person from the lookup, not a name
                // stored on the payment.
                item.sText = Format("%s, %s", description.c_str(), persons.GetName(purchase.m_nPerson).c_str());
                item.dDate = payment.m_dDate;
                item.dAmount = payment.m_dAmount;
            } else {
                continue;
            }
            // Each category name is recorded once, however many items share it.
            AddUniqueString(item.sCategory, categories, 'A');
            items.push_back(std::move(item));
        }
        // Sorting happens once all names are known, so the position map below must be built from
        // the sorted list.
        SortStringsByLetters(categories);
        // Each category's items in collection order, dealt out in one pass.
        std::unordered_map<std::string, size_t> positions;
        // Maps each category to its row in the sorted list, so dealing the items out costs one
        // hash lookup per item.
        for (size_t i = 0; i < categories.size(); ++i) positions.emplace(categories[i], i);
        byCategory.assign(categories.size(), {});
        for (const stTaxItem& item : items) {
            const auto at = positions.find(item.sCategory);
            // An item whose category is not in the map is left out of every group.
            if (at != positions.end()) byCategory[at->second].push_back(&item);
        }
        // Detailed mode prints four lines per category (two blank lines, the heading and the
        // total) plus one per item. For example, 10 items in 3 categories give 10 + 12 = 22 lines.
        // Summary mode prints one line per category.
        plan.nExpectedLines = setup.nMode == 1 ? items.size() + 4 * categories.size() : categories.size();
        return true;
    };
    plan.fnBody = [&] {
        const bool detailed = setup.nMode == 1;
        for (size_t i = 0; i < categories.size(); ++i) {
            const std::string& category = categories[i];
            if (detailed) {
                // The category heading is framed by blank lines and switched to the same slot and
                // kind as the plan's heading, then back to the body's slot for its items.
                AddBlankLine(7);
                SetLineFormat(17, '-');
                AddLine(category);
                SetLineFormat(16, '-');
                AddBlankLine(7);
            }
            double total = 0.0;
            for (const stTaxItem* item : byCategory[i]) {
                if (detailed)
                    AddLine(Format("%s\t%.2f\t%s", FormatDay(item->dDate).c_str(), item->dAmount, item->sText.c_str()));
                // Summary mode sums the same items through AddMoney without printing them, so both
                // modes show equal totals.
                total = AddMoney(total, item->dAmount);
            }
            // In detailed mode the category name already heads the block, so the closing line says
            // only Total.
            AddLine(detailed ? Format("Total\t%.2f", total) : Format("%s\t%.2f", category.c_str(), total));
        }
    };
    RunTextReport(plan);
}

// Counts, for each name, how many item entries of active purchases in the chosen period carry it,
// and lists the names with their counts in sorted order.
void CReports::SaleItemsReport()
{
    DATE first = 0.0, last = 0.0;
    std::vector<std::string> rows;
    stTextReport plan;
    plan.nBodySlot = 2;
    plan.nHeadSlot = 3;
    plan.sHeading = "Item name\tCount";
    plan.bBlankAfterHeading = false;
    plan.fnSelect = [&] {
        // AskReportDates fills first and last; declining it drops the report.
        if (!AskReportDates(first, last)) return false;
        plan.sTitle = Format("\tReport on price list item sales in period %s - %s", FormatDay(first).c_str(),
                             FormatDay(last).c_str());
        return true;
    };
    plan.fnCollect = [&] {
        std::vector<std::string> names;
        std::vector<uint32_t> counts;
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PURCHASE)) {
            const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(e.pItem);
            if (purchase.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
            // The same half-open range applies here: a purchase dated exactly on last is left out.
            if (purchase.m_dDate < first || purchase.m_dDate >= last) continue;
            for (const auto& item : purchase.m_Items) {
                // names and counts are parallel vectors kept in step, so the index found in one
                // addresses the same item in the other.
                const int at = FindString(item->m_sName, names);
                if (at < 0) {
                    names.push_back(item->m_sName);
                    counts.push_back(1);
                } else {
                    ++counts[static_cast<size_t>(at)];
                }
            }
        }
        // An empty period shows a message and returns false instead of building rows.
        if (names.empty()) {
            GetResponse("None to report.", MB_OK);
            return false;
        }
        for (size_t i = 0; i < names.size(); ++i) rows.push_back(Format("%s\t%u", names[i].c_str(), counts[i]));
        // Rows are sorted as whole strings, which orders them by item name because the name comes
        // first: Bow with 3 sorts before Rosin with 12.
        SortStringsByLetters(rows);
        return true;
    };
    plan.fnBody = [&] {
        for (const std::string& row : rows) AddLine(row);
    };
    RunTextReport(plan);
}

// Lists every money movement on one chosen account, with a running balance.
void CReports::AccountActivityReport()
{
    uint32_t account = NO_CODE;
    std::vector<stDataToken> entries;
    stTextReport plan;
    plan.nBodySlot = 20;
    plan.nHeadSlot = 21;
    plan.sHeading = "Date\tTransaction\tDescription\tAmount\tBalance";
    plan.fnSelect = [&] {
        std::vector<CCategory*> accounts;
        // Only categories of type 'A' are offered as accounts. With none, the user is told and the
        // report is dropped.
        m_pDB->CollectCategoriesByType('A', accounts);
        if (accounts.empty()) {
            GetResponse("No categories specified", MB_OK);
            return false;
        }
        CDialogMenu menu(m_pDB, "Select account", 'S', 'N', -1, 0, "");
        for (const CCategory* category : accounts) menu.AddItem(category->m_nCode, category->m_sName);
        // A negative result means no choice was made. Otherwise the value is taken as the
        // account's category code, since each menu item was added with its m_nCode.
        const int chosen = menu.DoModal();
        if (chosen < 0) return false;
        account = static_cast<uint32_t>(chosen);
        plan.sTitle = Format("\t\tAccount %s", m_pDB->GetCategoryName(account).c_str());
        return true;
    };
    plan.fnCollect = [&] {
        // Only the money that moved on the account (received, paid out, refunded) is gathered.
        m_pDB->CollectPaymentDates(entries, 0, [&account](const stDataToken& entry) {
            if (entry.type == 'P') {
                const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
                // Payment records belong to an account through m_nField15, while purchase payments
                // use their own m_nCategory.
                if (payment.m_nField15 != account) return false;
                // A received payment of another direction is listed and moves nothing.
                return payment.m_cReceived == 'R' || CDatabase::GetCashMovement(entry) != 0.0;
            }
            if (entry.type != 'p') return false;
            const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
            const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index1)];
            // Purchase payments need a non-zero cash movement, with no received-status exception.
            return payment.m_nCategory == account && CDatabase::GetCashMovement(entry) != 0.0;
        });
        plan.nExpectedLines = entries.size();
        return true;
    };
    plan.fnBody = [&] {
        const CPersonLookup persons(*m_pDB->GetItemList(TABLE_PERSON));
        double balance = 0.0;
        for (const stDataToken& entry : entries) {
            std::string transaction, name;
            const std::string* text = nullptr;
            double amount = 0.0;
            DATE date = 0.0;
            // The signed cash movement drives both the Transaction label and the balance, while
            // the Amount column shows the record's amount as stored.
            const double cash = CDatabase::GetCashMovement(entry);
            if (entry.type == 'P') {
                const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry.record);
                // A payment tied to a person shows that person's name; otherwise the name typed on
                // the payment is used.
                if (payment.m_nPerson != NO_CODE)
                    name = persons.GetName(payment.m_nPerson, 1);
                else
                    name = payment.m_sName;
                amount = payment.m_dAmount;
                text = &payment.m_sText;
                date = payment.m_dDate;
            } else if (entry.type == 'p') {
                const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry.record);
                const CSchedulePayment& payment = *purchase.m_Payments[static_cast<size_t>(entry.index1)];
                // Purchase rows are named after the payer returned by GetPayer.
                name = persons.GetName(purchase.GetPayer(), 1);
                amount = payment.m_dAmount;
                text = &payment.m_sDescription;
                date = payment.m_dDate;
            } else {
                // Skipping here ensures text is non-null before it is dereferenced below.
                continue;
            }
            // Money in is a deposit, money out (paid or refunded) a withdrawal; anything else is
            // listed with an empty Transaction cell and moves nothing.
            if (cash > 0.0) transaction = "Deposit";
            else if (cash < 0.0) transaction = "Withdrawal";
            // The balance is the running sum of cash movements in entry order: movements of 100
            // and then -30 give balances of 100.00 and 70.00.
            balance = AddMoney(balance, cash);
            AddLine(Format("%s\t%s\t%s\t%.2f\t%.2f", FormatDay(date).c_str(), transaction.c_str(),
                           Format("%s, %s", text->c_str(), name.c_str()).c_str(), amount, balance));
        }
    };
    RunTextReport(plan);
}
