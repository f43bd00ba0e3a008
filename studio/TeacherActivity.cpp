// CDatabase: one period's figures of the teachers or supervisors added into their rows:
// interviews and resulting sales, total sales and cancellations, payments and refunds taken,
// guests, and lessons enrolled, taken and cancelled per activity type.

#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/Diagnostic.h"
#include "common/Money.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/RecordWalk.h"
#include "studio/PersonLookup.h"
#include "studio/SalesByInterview.h"
#include "studio/ScheduleTrace.h"

namespace {

// A credited person counts only when set: neither -1 nor 0.
bool IsSet(uint32_t code)
{
    return code != NO_CODE && code != 0;
}

// The amount shared by two in whole cents: the first share, the second taking the odd cent.
std::pair<double, double> ShareInTwo(double amount)
{
    const long long cents = std::llround(amount * 100.0);
    const long long first = cents / 2;
    return {static_cast<double>(first) / 100.0, static_cast<double>(cents - first) / 100.0};
}

}  // namespace

void CDatabase::TeacherActivityData(char mode, DATE start, DATE end, std::vector<stTeacherActivityData>& rows)
{
    const bool trace = DiagnosticLevel > 0;
    if (trace)
        WriteDiagnosticFormat("CDatabase::TeacherActivityData %s - %s\n", FormatTraceDate(start).c_str(),
                              FormatTraceDate(end).c_str());
    auto inPeriod = [&](DATE date) { return start <= date && date < end; };
    const bool bySupervisor = mode == 'S';

    // The first row of each person, and of those the rows of employees, who alone are credited
    // with interviews, sales, payments and lessons.
    std::unordered_map<uint32_t, stTeacherActivityData*> rowOf;
    for (stTeacherActivityData& row : rows) rowOf.emplace(static_cast<uint32_t>(row.nPerson), &row);
    auto findRow = [&](uint32_t code) -> stTeacherActivityData* {
        const auto it = rowOf.find(code);
        return it == rowOf.end() ? nullptr : it->second;
    };
    // One walk of the person table gathers the employees, the period's interviews and its guests.
    std::unordered_map<uint32_t, stTeacherActivityData*> employeeRow;
    std::vector<std::pair<const CPerson*, const CInterview*>> interviews;
    std::unordered_set<uint32_t> interviewed;
    std::vector<const CPerson*> guests;
    record_walk::ForEachPerson(m_aIndex[TABLE_PERSON], record_walk::PERSON_INTERVIEWS, [&](const CPerson* person) {
        if (person->m_cType == 'E') {
            if (trace)
                WriteDiagnosticFormat("Process teacher %s %u\n", MakeTraceName(*this, person->m_nCode).c_str(),
                                      person->m_nCode);
            if (stTeacherActivityData* row = findRow(person->m_nCode)) employeeRow.emplace(person->m_nCode, row);
        }
        for (const auto& interview : person->m_Interviews) {
            if (!inPeriod(interview->m_dDate)) continue;
            interviews.emplace_back(person, interview.get());
            interviewed.insert(person->m_nCode);
        }
        // A guest of the period by the date of visit (the date the person page shows for a guest;
        // the record's creation when none was given).
        if (person->m_cStatus == 'G' &&
            inPeriod(person->m_dBirthday != 0.0 ? person->m_dBirthday : person->m_dStamp1Date))
            guests.push_back(person);
    });
    auto creditedRow = [&](uint32_t code) -> stTeacherActivityData* {
        const auto it = employeeRow.find(code);
        return it == employeeRow.end() ? nullptr : it->second;
    };

    // Interviews of the period with the sales that resulted from them.
    const CSalesByInterview sales(*this, interviewed);
    for (const auto& [person, interview] : interviews) {
        uint32_t teacher = interview->m_nField4;
        uint32_t supervisor = interview->m_nField5;
        uint32_t count = 0, closed = 0;
        double value = 0.0, closedValue = 0.0;
        for (const CPurchaseRecord* purchase : sales.Find(person->m_nCode, interview->m_dDate)) {
            const double total = purchase->GetTotal(0);
            ++count;
            value = AddMoney(value, total);
            if (purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) {
                ++closed;
                closedValue = AddMoney(closedValue, total);
            }
            if (IsSet(purchase->m_nField14)) teacher = purchase->m_nField14;
            if (IsSet(purchase->m_nField16)) supervisor = purchase->m_nField16;
        }
        if (trace)
            WriteDiagnosticFormat("Adding interview by %s %u with %s %u on %s\n", MakeTraceName(*this, teacher).c_str(),
                                  teacher, MakeTraceName(*this, person->m_nCode).c_str(), person->m_nCode,
                                  FormatTraceDate(interview->m_dDate).c_str());
        stTeacherActivityData* row = creditedRow(bySupervisor ? supervisor : teacher);
        if (row == nullptr) continue;
        if (interview->m_nField8 == 1) {
            ++row->nFirstInterviews;
            row->nFirstSales += count;
            row->dFirstSalesValue += value;
            row->nFirstCancellations += closed;
            row->dFirstCancellationsValue += closedValue;
        } else {
            ++row->nLaterInterviews;
            row->nLaterSales += count;
            row->dLaterSalesValue += value;
            row->nLaterCancellations += closed;
            row->dLaterCancellationsValue += closedValue;
        }
    }

    // Guests of the period: to the person credited with them.
    std::unique_ptr<CPersonLookup> persons;
    for (const CPerson* guest : guests) {
        uint32_t credited = bySupervisor ? guest->m_nCode28 : guest->m_nTeacher;
        if (!IsSet(credited) && IsSet(guest->m_nCode30)) {
            if (!persons) persons = std::make_unique<CPersonLookup>(m_aIndex[TABLE_PERSON]);
            const CPerson* referrer = persons->Find(guest->m_nCode30);
            uint32_t teacher = NO_CODE;
            if (referrer != nullptr) teacher = referrer->m_cType == 'E' ? referrer->m_nCode : referrer->m_nTeacher;
            credited = teacher;
            if (bySupervisor) {
                const CPerson* t = IsSet(teacher) ? persons->Find(teacher) : nullptr;
                credited = t != nullptr ? t->m_nCode28 : NO_CODE;
            }
        }
        if (!IsSet(credited)) continue;
        if (stTeacherActivityData* row = findRow(credited)) ++row->nGuests;
    }

    // Sales of the period (a closed one in the period it closed), and enrolments.
    const std::vector<stIndex>& purchases = m_aIndex[TABLE_PURCHASE];
    record_walk::ForEachPurchase(purchases, record_walk::PURCHASE_TOKENS, [&](const CPurchaseRecord* purchase) {
        const bool active = purchase->m_nStatus == CPurchaseRecord::STATUS_ACTIVE;
        // The persons credited with the purchase and each one's share of an amount: in mode 'S'
        // its supervisor; else its teachers, two sharing in whole cents.
        auto forCredited = [&](double amount, const std::function<void(stTeacherActivityData&, double)>& add) {
            auto give = [&](uint32_t code, double share) {
                if (stTeacherActivityData* row = creditedRow(code)) add(*row, share);
            };
            if (bySupervisor) {
                if (IsSet(purchase->m_nField16)) give(purchase->m_nField16, amount);
            } else if (IsSet(purchase->m_nField14) && IsSet(purchase->m_nField15)) {
                const auto [first, second] = ShareInTwo(amount);
                give(purchase->m_nField14, first);
                give(purchase->m_nField15, second);
            } else if (IsSet(purchase->m_nField14)) {
                give(purchase->m_nField14, amount);
            } else if (IsSet(purchase->m_nField15)) {
                give(purchase->m_nField15, amount);
            }
        };
        // A sale's merchandise counts as merchandise sold (count, value; a closed sale's as
        // merchandise refunded), the rest as a dance sale.
        const bool merchandiseOnly = IsMerchandiseOnly(*purchase);
        if (inPeriod(active ? purchase->m_dDate : purchase->m_dStamp2Date)) {
            const double merchandise = GetMerchandiseShares(*purchase);
            const bool hasMerchandise = merchandiseOnly || merchandise != 0.0;
            const double dance = AddMoney(purchase->GetTotal(0), -merchandise);
            forCredited(merchandise, [&](stTeacherActivityData& row, double share) {
                if (!hasMerchandise) return;
                row.dMoney[0] += 1.0;
                row.dMoney[1] = AddMoney(row.dMoney[1], share);
                if (!active) {
                    row.dMoney[2] += 1.0;
                    row.dMoney[3] = AddMoney(row.dMoney[3], share);
                }
            });
            forCredited(dance, [&](stTeacherActivityData& row, double share) {
                if (merchandiseOnly) return;
                ++row.nTotalSales;
                row.dTotalSalesValue = AddMoney(row.dTotalSalesValue, share);
                if (!active) {
                    ++row.nTotalCancellations;
                    row.dTotalCancellationsValue = AddMoney(row.dTotalCancellationsValue, share);
                }
            });
        }
        // Refunds paid on the sale in the period: merchandise refunds for a sale of merchandise
        // only, else refunds. A refund cancels nothing: the sale stays a sale.
        for (const auto& payment : purchase->m_Payments) {
            if (payment->m_cKind != 'F' || !inPeriod(payment->m_dDate)) continue;
            forCredited(payment->m_dAmount, [&](stTeacherActivityData& row, double share) {
                if (merchandiseOnly) {
                    row.dMoney[2] += 1.0;
                    row.dMoney[3] = AddMoney(row.dMoney[3], share);
                } else {
                    ++row.nRefunds;
                    row.dRefundsAmount = AddMoney(row.dRefundsAmount, share);
                }
            });
        }
        if (inPeriod(purchase->m_dDate)) {
            const uint32_t enroller = bySupervisor ? purchase->m_nField16 : purchase->m_nField14;
            if (stTeacherActivityData* row = IsSet(enroller) ? creditedRow(enroller) : nullptr) {
                for (const auto& item : purchase->m_Items) {
                    if (item->m_cKind != 'p' && item->m_cKind != 's' && item->m_cKind != 'N') continue;
                    const uint32_t units = static_cast<uint32_t>(item->m_nLessonValue);
                    if (trace)
                        WriteDiagnosticFormat(" Update enrollment activities: %s, %u units\n", item->m_sName.c_str(), units);
                    AddToActivityTotal('E', item->m_nType, units, row->aActivities, static_cast<uint32_t>(item->m_nCount));
                }
            }
        }
    });

    // Payments and refunds taken in the period.
    const std::vector<stIndex>& payments = m_aIndex[TABLE_PAYMENT];
    record_walk::ForEachRecordAt<const CPaymentRecord>(payments, nullptr, [&](const CPaymentRecord* payment) {
        if (payment->m_cReceived != 'R' || !inPeriod(payment->m_dDate)) return;
        stTeacherActivityData* row = creditedRow(payment->m_nField16);
        if (row == nullptr) return;
        if (payment->m_cType == 'R') {
            ++row->nPayments;
            row->dPaymentsAmount = AddMoney(row->dPaymentsAmount, payment->m_dAmount);
        } else if (payment->m_cType == 'q') {
            ++row->nRefunds;
            row->dRefundsAmount = AddMoney(row->dRefundsAmount, payment->m_dAmount);
        }
    });

    // Lessons taught or cancelled in the period (a cancelled one when it was cancelled), by the
    // rule every figure of teachers' lessons uses.
    for (const stTaughtLesson& lesson : CollectTaughtLessons(start, end)) {
        stTeacherActivityData* row = creditedRow(lesson.nTeacher);
        if (row == nullptr) continue;
        if (trace && lesson.entry.type == 'T') {
            const auto* purchase = static_cast<const CPurchaseRecord*>(lesson.entry.record);
            const CPurchaseItem& item = *purchase->m_Items[static_cast<size_t>(lesson.entry.index1)];
            const CScheduleToken& token = *item.m_Tokens[static_cast<size_t>(lesson.entry.index2)];
            WriteDiagnosticFormat(" Test activities for teacher %u: %s, schedulable %s, duration %u\n", lesson.nTeacher,
                                  item.m_sName.c_str(), FormatBool(token.m_cKind == 'p' ? 1 : 0).c_str(),
                                  static_cast<uint32_t>(token.m_nLessonValue));
            WriteDiagnosticFormat(" Update total person scheduled activities: %s\n", item.m_sName.c_str());
        } else if (trace) {
            const auto* item = static_cast<const CPriceListItem*>(lesson.entry.record);
            WriteDiagnosticFormat(item->m_cKind == 's' ? " Update total studio scheduled activities: %s\n"
                                                       : " Update total activities: %s\n",
                                  item->m_sName.c_str());
        }
        AddToActivityTotal(lesson.cActivity, lesson.nType, lesson.nUnits, row->aActivities, 1);
    }
}
