// CDatabase: the lessons, interviews and resulting sales of one or more periods added into the
// rows of the program, department or contract-type statistics.

#include <unordered_map>
#include <utility>

#include "common/Diagnostic.h"
#include "common/Money.h"
#include "database/Database.h"
#include "database/RecordWalk.h"
#include "studio/GridPlacement.h"
#include "studio/ScheduleTrace.h"

namespace {

// The interview's category of the statistics' mode.
uint32_t InterviewCategory(const CInterview& interview, char mode)
{
    switch (mode) {
    case 'P': return interview.m_nProgram;
    case 'D': return interview.m_nField10;
    case 'C': return interview.m_nField9;
    default: return NO_CODE;
    }
}

// The purchase's category of the statistics' mode.
uint32_t PurchaseCategory(const CPurchaseRecord& purchase, char mode)
{
    switch (mode) {
    case 'P': return purchase.m_nProgram;
    case 'D': return purchase.m_nField13;
    case 'C': return purchase.m_nField12;
    default: return NO_CODE;
    }
}

// The rows of one period's statistics by code: the first row of each.
class CProgramStatisticsRows {
public:
    explicit CProgramStatisticsRows(std::vector<stProgramStatisticsData>& rows) : m_Rows(rows)
    {
        for (size_t r = 0; r < rows.size(); ++r) m_RowOf.emplace(static_cast<uint32_t>(rows[r].nCode), r);
    }
    stProgramStatisticsData* Find(uint32_t code) const
    {
        const auto it = m_RowOf.find(code);
        return it == m_RowOf.end() ? nullptr : &m_Rows[it->second];
    }

private:
    std::vector<stProgramStatisticsData>& m_Rows;
    std::unordered_map<uint32_t, size_t> m_RowOf;
};

}  // namespace

void CDatabase::ProgramStatisticsData(char mode, DATE start, DATE end, std::vector<stProgramStatisticsData>& rows)
{
    ProgramStatisticsData(mode, {{start, end, &rows, nullptr}});
}

void CDatabase::ProgramStatisticsData(char mode, const std::vector<stTallyPeriod<stProgramStatisticsData>>& periods)
{
    const bool trace = DiagnosticLevel > 0;
    std::vector<CProgramStatisticsRows> rowsOf;
    rowsOf.reserve(periods.size());
    for (const auto& period : periods) rowsOf.emplace_back(*period.list);

    // The periods' interviews, in the order of the persons, each once for every period it falls
    // in; the active sales that resulted from them are added in the walk of the purchases.
    struct Interview {
        const CPerson* person;
        const CInterview* interview;
        size_t period;
        uint32_t category;
        uint32_t sales;
        double amount;
    };
    std::vector<Interview> interviews;
    record_walk::ForEachPerson(m_aIndex[TABLE_PERSON], record_walk::PERSON_INTERVIEWS, [&](const CPerson* person) {
        for (const auto& interview : person->m_Interviews)
            for (size_t p = 0; p < periods.size(); ++p)
                if (periods[p].from <= interview->m_dDate && interview->m_dDate < periods[p].to)
                    interviews.push_back({person, interview.get(), p, InterviewCategory(*interview, mode), 0, 0.0});
    });
    // A sale resulted from an interview when its first purchaser is the interviewed person and its
    // interview date is the interview's (to the second): the interviews by person, with that time.
    std::unordered_map<uint32_t, std::vector<std::pair<int64_t, size_t>>> interviewsOf;
    for (size_t i = 0; i < interviews.size(); ++i)
        interviewsOf[interviews[i].person->m_nCode].emplace_back(RoundToSeconds(interviews[i].interview->m_dDate), i);

    // The sales, and the lessons of active purchases dated before each period's end by the
    // purchase's category, in one walk of the purchases in table order.
    std::vector<stProgramStatisticsData*> purchaseRows(periods.size());
    std::vector<uint32_t> lessons(periods.size());
    std::vector<DATE> ends;
    for (const auto& period : periods) ends.push_back(period.to);
    const std::vector<stIndex>& purchases = m_aIndex[TABLE_PURCHASE];
    record_walk::ForEachPurchase(purchases, record_walk::PURCHASE_TOKENS, [&](const CPurchaseRecord* purchase) {
        if (purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) return;
        if (const auto it = interviewsOf.find(purchase->m_nPerson); it != interviewsOf.end()) {
            const int64_t when = RoundToSeconds(purchase->m_dField17);
            double total = 0.0;
            bool totalKnown = false;
            for (const auto& [time, at] : it->second) {
                if (time != when) continue;
                if (!totalKnown) total = purchase->GetTotal(0);
                totalKnown = true;
                Interview& record = interviews[at];
                ++record.sales;
                record.amount = AddMoney(record.amount, total);
            }
        }
        const uint32_t category = PurchaseCategory(*purchase, mode);
        bool counted = false;
        for (size_t p = 0; p < periods.size(); ++p) {
            purchaseRows[p] = rowsOf[p].Find(category);
            counted = counted || purchaseRows[p] != nullptr;
            lessons[p] = 0;
        }
        if (!counted) return;
        for (const auto& item : purchase->m_Items)
            for (const auto& token : item->m_Tokens) {
                const DATE date = token->m_dDate;
                if (date == 0.0) continue;
                for (size_t p = 0; p < ends.size(); ++p) lessons[p] += static_cast<uint32_t>(date < ends[p]);
            }
        for (size_t p = 0; p < periods.size(); ++p)
            if (purchaseRows[p] != nullptr) purchaseRows[p]->nActivities += lessons[p];
    });

    for (size_t p = 0; p < periods.size(); ++p) {
        if (trace) {
            WriteDiagnosticFormat("CDatabase::ProgramStatisticsData %s - %s\n",
                                  FormatTraceDate(periods[p].from).c_str(), FormatTraceDate(periods[p].to).c_str());
            for (const Interview& record : interviews) {
                if (record.period != p) continue;
                std::string name;
                GetPersonName(name, record.person->m_nCode, 0);
                WriteDiagnosticFormat("Adding interview by %s %u with %s %u on %s, program %s, # purchases %u\n",
                                      MakeTraceName(*this, record.interview->m_nField4).c_str(),
                                      record.interview->m_nField4, name.c_str(), record.person->m_nCode,
                                      FormatTraceDate(record.interview->m_dDate).c_str(),
                                      GetCategoryName(record.category).c_str(), record.sales);
            }
        }
        for (const Interview& record : interviews) {
            if (record.period != p) continue;
            if (trace) {
                std::string name;
                GetPersonName(name, record.person->m_nCode, 0);
                WriteDiagnosticFormat(" Update interview related activities: %s %u on %s\n", name.c_str(),
                                      record.person->m_nCode, FormatTraceDate(record.interview->m_dDate).c_str());
            }
            stProgramStatisticsData* row = rowsOf[p].Find(record.category);
            if (row == nullptr) continue;
            if (record.interview->m_nField8 == 1) {
                ++row->nFirstInterviews;
                row->nFirstSales += record.sales;
                row->dFirstSalesAmount = AddMoney(row->dFirstSalesAmount, record.amount);
            } else {
                ++row->nRenewalInterviews;
                row->nRenewalSales += record.sales;
                row->dRenewalSalesAmount = AddMoney(row->dRenewalSalesAmount, record.amount);
            }
        }
    }
}
