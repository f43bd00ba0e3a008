// CDatabase: the table reference test (packages to price-list items) and the teacher activity
// records.

#include "database/Database.h"

#include <optional>
#include <unordered_set>

#include "common/DateTime.h"
#include "common/Money.h"
#include "common/QuestionBox.h"
#include "records/PurchaseMoney.h"
#include "database/RecordWalk.h"
#include "database/WriteFailureStop.h"
#include "widgets/WindowList.h"
#include "platform/host/Format.h"

// Returns 1 when no problem is found and 0 otherwise, so a run that repaired everything it found
// still returns 0. Unknown price-list codes are removed from packages only when repair is 1. When
// countOnly is 1, the person-reference test is skipped and the report shrinks to one count line.
int CDatabase::TestTableReferences(std::vector<std::string>& report, int repair, int countOnly)
{
    // A repair stops at the first record that cannot be written, with one message.
    std::optional<CWriteFailureStop> writeStop;
    // The stop is set up only for a repair, so a run that only tests has nothing to stop.
    if (repair == 1) writeStop.emplace(*this);
    CDialogWaitBox* box = ShowWaitBox("Testing database", false, 0);
    if (repair == 1)
        report.push_back("\t\tTable reference test and repair report");
    else
        report.push_back("Table reference test report [To repair problems use menu item 'Correct table references']");
    report.push_back("");
    uint32_t problems = 0, repaired = 0;
    std::vector<stIndex>& packages = m_aIndex[TABLE_PACKAGE];
    // Once a write has failed, no further package is visited.
    for (size_t position = 0; position < packages.size() && !WriteStopped(); ++position) {
        CPackageRecord* package = static_cast<CPackageRecord*>(packages[position].pItem);
        // Backwards, so that removing a code keeps the places of those not yet visited.
        for (size_t i = package->m_Items.size(); i-- > 0;) {
            const uint32_t code = package->m_Items[i];
            // A code whose price-list item is found is left alone; only codes with no index entry
            // count as problems.
            if (FindItemIndex(TABLE_PRICELIST, code) >= 0) continue;
            ++problems;
            if (repair != 1) {
                report.push_back(Format("Package %s references unknown price list item %u", package->m_sName.c_str(), code));
                continue;
            }
            report.push_back(
                Format("Package %s references unknown price list item %u. Remove it.", package->m_sName.c_str(), code));
            package->m_Items.erase(package->m_Items.begin() + static_cast<std::ptrdiff_t>(i));
            // Each removal is saved at once, with the package's position in the index, so a
            // failure loses at most this one code.
            SaveModifiedItemAfterLock(TABLE_PACKAGE, package->m_nCode, package, static_cast<int>(position), 0);
            if (WriteStopped()) {
                // Kept in memory as the file still holds it.
                package->m_Items.insert(package->m_Items.begin() + static_cast<std::ptrdiff_t>(i), code);
                break;
            }
            // Counted only after the save went through; the restored code at the write stop is not
            // counted.
            ++repaired;
        }
    }
    // Records naming no person (a new person never saved, a file written elsewhere): counted by the
    // menu's test, not by the load, which asks only about damage that stops the database loading.
    if (countOnly != 1 && !WriteStopped()) problems += TestPersonReferences(report, repair, repaired);
    CloseWaitBox(box);
    if (writeStop && writeStop->Stopped()) {
        report.push_back("The repair stopped: a record could not be written.");
        writeStop->Report(Format("The repair stopped: %u problems in table references were corrected; nothing else "
                                 "was changed.",
                                 repaired));
    }
    // The count covers problems found, repaired or not. For example, two codes removed give
    // problems 2 and repaired 2, and the result is still 0.
    if (problems == 0) {
        report.push_back("No problems found.");
        return 1;
    }
    if (countOnly == 1) {
        // The detailed lines are dropped, leaving a single line such as "3 problems in table
        // references".
        report.clear();
        report.push_back(Format("%u problems in table references", problems));
    }
    return 0;
}

// Returns the number of findings, including those the clerk chose to keep. Only repairs that were
// applied are added to repaired.
uint32_t CDatabase::TestPersonReferences(std::vector<std::string>& report, int repair, uint32_t& repaired)
{
    // A new person being entered (here or at another desk) has its records before its own.
    auto unknown = [this](uint32_t code) {
        // A person counts as unknown only when the code is set, has no record, and is not a person
        // still being entered here or held in entry at another desk.
        return code != NO_CODE && GetItem(TABLE_PERSON, code) == nullptr && code != m_nPersonInEntry &&
               !IsPersonEntryHeldElsewhere(code);
    };
    // Found first, changed after: the repairs move the tables' entries.
    struct stFinding {
        // Together with code, this names the record that is later deleted or changed.
        uint8_t table;
        uint32_t code;
        std::string text;
        bool remove;  // else the person fields naming nobody are cleared
        std::string question;  // asked before a removal that takes money with it
    };
    std::vector<stFinding> found;
    for (const stIndex& e : m_aIndex[TABLE_PURCHASE]) {
        const auto* p = static_cast<const CPurchaseRecord*>(e.pItem);
        // A purchase whose own person is missing is offered for removal, and its question shows
        // the total, received and refunded sums.
        if (unknown(p->m_nPerson)) {
            const CPurchaseMoney::stSums sums = CPurchaseMoney::Sums(*p);
            found.push_back({TABLE_PURCHASE, e.nCode,
                             Format("Purchase %s (code %u) names unknown person %u", p->m_sDescription.c_str(), e.nCode, p->m_nPerson),
                             true,
                             Format("Remove purchase %s (code %u) of unknown person %u, sold for %.2f with %.2f received "
                                    "and %.2f refunded?",
                                    p->m_sDescription.c_str(), e.nCode, p->m_nPerson, p->GetTotal(1), sums.dReceived,
                                    sums.dRefunds)});
        }
        else if (unknown(p->m_nSecondPerson) || unknown(p->m_nPayer))
            found.push_back({TABLE_PURCHASE, e.nCode,
                             Format("Purchase %s (code %u) names unknown partner or bill-to person %u",
                                    p->m_sDescription.c_str(), e.nCode,
                                    unknown(p->m_nSecondPerson) ? p->m_nSecondPerson : p->m_nPayer),
                             false, {}});
        else
            for (const auto& entry : p->m_Payments)
                if (unknown(entry->m_nPayer)) {
                    // One finding per purchase is enough, because the clearing below clears every
                    // payment entry's unknown payer.
                    found.push_back({TABLE_PURCHASE, e.nCode,
                                     Format("Purchase %s (code %u) names unknown payer %u of a payment",
                                            p->m_sDescription.c_str(), e.nCode, entry->m_nPayer),
                                     false, {}});
                    break;
                }
    }
    for (const stIndex& e : m_aIndex[TABLE_PAYMENT]) {
        const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
        // A payment with an unknown person is offered for removal, asking first because money goes
        // with it.
        if (unknown(p->m_nPerson))
            found.push_back({TABLE_PAYMENT, e.nCode,
                             Format("Payment %s of %s (code %u) names unknown person %u", Format("%.2f", p->m_dAmount).c_str(),
                                    FormatDateTime(p->m_dDate, "%m/%d/%Y").c_str(), e.nCode, p->m_nPerson),
                             true,
                             Format("Remove payment %.2f of %s (code %u) of unknown person %u?", p->m_dAmount,
                                    FormatDateTime(p->m_dDate, "%m/%d/%Y").c_str(), e.nCode, p->m_nPerson)});
    }
    for (const stIndex& e : m_aIndex[TABLE_SCHEDULE]) {
        const auto* s = static_cast<const CScheduleRecord*>(e.pItem);
        // A schedule item is removed without a question: its finding carries an empty question.
        if (unknown(s->m_nStudent) || unknown(s->m_nTeacher))
            found.push_back({TABLE_SCHEDULE, e.nCode,
                             Format("Schedule item %s (code %u) names unknown person %u", s->m_sText.c_str(), e.nCode,
                                    unknown(s->m_nStudent) ? s->m_nStudent : s->m_nTeacher),
                             true, {}});
    }
    for (const stFinding& f : found) {
        if (repair != 1) {
            report.push_back(f.text);
            continue;
        }
        // Money goes only when the clerk says so, and stays reported otherwise.
        if (f.remove && !f.question.empty() && !ConfirmLosingData(f.question)) {
            report.push_back(f.text + ". Kept.");
            continue;
        }
        report.push_back(f.text + (f.remove ? ". Remove it." : ". Clear it."));
        if (f.remove) {
            DeleteTableItem(f.table, f.code, 0);
        } else {
            // The partner, bill-to and every entry payer are checked again against the person
            // table, so all such fields naming nobody are cleared in this one change.
            ChangeItem(TABLE_PURCHASE, f.code, [this](void* copy) {
                auto& p = *static_cast<CPurchaseRecord*>(copy);
                if (p.m_nSecondPerson != NO_CODE && GetItem(TABLE_PERSON, p.m_nSecondPerson) == nullptr)
                    p.m_nSecondPerson = NO_CODE;
                if (p.m_nPayer != NO_CODE && GetItem(TABLE_PERSON, p.m_nPayer) == nullptr) p.m_nPayer = NO_CODE;
                for (auto& entry : p.m_Payments)
                    if (entry->m_nPayer != NO_CODE && GetItem(TABLE_PERSON, entry->m_nPayer) == nullptr)
                        entry->m_nPayer = NO_CODE;
                return true;
            });
        }
        // A failed write ends the repairs, and this finding is not counted as repaired.
        if (WriteStopped()) break;
        ++repaired;
    }
    // The count is taken from the findings list, not from the repairs.
    return static_cast<uint32_t>(found.size());
}

// Builds one row for each active employee. Each row holds a count entry for every category of type
// 'B', in the category index's order. When kind is 'S', only employees named as a supervisor by
// some active employee get a row.
void CDatabase::BuildTeacherActivityRecords(std::vector<stTeacherActivityData>& list, char kind)
{
    list.clear();
    // The supervisors: the codes active employees name as theirs (IsEmployeeLinked, in one pass).
    std::unordered_set<uint32_t> supervisors;
    // The set is filled only for kind 'S'; otherwise it stays empty and is never consulted.
    if (kind == 'S')
        for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
            const CPerson* p = static_cast<const CPerson*>(e.pItem);
            // A person is a supervisor when its code appears in an active employee's m_nCode28
            // field.
            if (p->m_cType == 'E' && p->m_cStatus == 'A') supervisors.insert(p->m_nCode28);
        }
    record_walk::ForEachPerson(m_aIndex[TABLE_PERSON], record_walk::PERSON_HEAD, [&](const CPerson* p) {
        if (p->m_cType != 'E' || p->m_cStatus != 'A') return;
        // Active employees whose code no active employee names are left out.
        if (kind == 'S' && supervisors.count(p->m_nCode) == 0) return;
        stTeacherActivityData row;
        row.nPerson = static_cast<int32_t>(p->m_nCode);
        for (const stIndex& c : m_aIndex[TABLE_CATEGORY]) {
            const CCategory* category = static_cast<const CCategory*>(c.pItem);
            if (category->m_cType != 'B') continue;
            stActivityCount count;
            count.nCode = category->m_nCode;
            // Only the category code is set here; the counts keep the values a new stActivityCount
            // starts with.
            row.aActivities.push_back(count);
        }
        list.push_back(std::move(row));
    });
}

// Adds the purchase to the first row whose person is teacherCode; with no such row, nothing
// changes.
void CDatabase::AddPurchaseToTeacher(uint32_t teacherCode, const CPurchaseRecord& purchase, double divisor,
                                     std::vector<stTeacherActivityData>& list)
{
    for (stTeacherActivityData& row : list) {
        if (static_cast<uint32_t>(row.nPerson) != teacherCode) continue;
        // The purchase's total is divided among divisor teachers. For example, a total of 300 with
        // divisor 2 adds 150 to this teacher.
        const double share = purchase.GetTotal(0) / divisor;
        ++row.nTotalSales;
        row.dTotalSalesValue = AddMoney(row.dTotalSalesValue, share);
        // A purchase that is not active counts both as a sale and as a cancellation, with the same
        // share.
        if (purchase.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) {
            ++row.nTotalCancellations;
            row.dTotalCancellationsValue = AddMoney(row.dTotalCancellationsValue, share);
        }
        return;
    }
}

// Releases each row's activity vector memory; the rows themselves and their totals stay in the
// list.
void CDatabase::FreeTeacherActivityItems(std::vector<stTeacherActivityData>& list)
{
    for (stTeacherActivityData& row : list) {
        row.aActivities.clear();
        row.aActivities.shrink_to_fit();
    }
}
