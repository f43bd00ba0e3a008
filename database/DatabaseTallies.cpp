// CDatabase: the per-category tallies that the report grids and statistics start from, the
// date-indexed payment list, and the account settings kept in a category's parameter bytes.
//
// Periods are from <= date < to. A tally code of -1 or of a category that no longer exists is
// counted as TALLY_OTHER (-2); a purchase of several items as TALLY_SEVERAL (-3).

#include "database/Database.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "common/ListHelpers.h"
#include "database/RecordWalk.h"
#include "common/Money.h"
#include "records/PurchaseMoney.h"
#include "platform/host/Format.h"

namespace {

// Adjacent periods that share a boundary never both take a date: a date equal to `to` belongs to
// the next period only.
bool InPeriod(DATE date, DATE from, DATE to)
{
    return from <= date && date < to;
}

// The purchase field that holds its contract-type category.
uint32_t ContractTypeOf(const CPurchaseRecord& purchase)
{
    return purchase.m_nField12;
}

// Where account settings stand in a category's parameter bytes.
constexpr uint32_t ACCOUNT_TYPE_AT = 0;
// The transaction account fills the four bytes from 1 to 4, so the distribution account starts
// right after it at 5.
constexpr uint32_t ACCOUNT_TRANSACTION_AT = 1;
constexpr uint32_t ACCOUNT_DISTRIBUTION_AT = 5;
// The flags follow the two four-byte accounts, one byte each, so five flags fill bytes 9 to 13 of
// the 64.
constexpr uint32_t ACCOUNT_FLAGS_AT = 9;

using record_walk::ForEachPerson;
using record_walk::ForEachPurchase;
using record_walk::ForEachRecordAt;
// The parts of each purchase that the sums below read, items and payments, handed to
// ForEachPurchase as one mask.
constexpr unsigned kPurchaseMoneyParts = record_walk::PURCHASE_ITEMS | record_walk::PURCHASE_PAYMENTS;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Adding into tallies

void AddToContractTotal(int32_t kind, uint32_t code, double amount, std::vector<stContractTotal>& list)
{
    // A code with no entry in the list adds nothing, so the list must already hold an entry for
    // every code that should count.
    const int at = FindEntryByCode(code, list);
    if (at < 0) return;
    stContractTotal& t = list[static_cast<size_t>(at)];
    // Sales (-1) and cancellations (-2) add alike; which of them an entry means is decided by the
    // list the caller passes in.
    if (kind == -1 || kind == -2) {
        t.dTotal = AddMoney(t.dTotal, amount);
        ++t.nContracts;
    } else if (kind == 'F') {
        t.dRefunds = AddMoney(t.dRefunds, amount);
    } else if (kind == 'V') {
        // A visit only counts: its amount is ignored.
        ++t.nVisits;
    }
}

// The units are weighted by the count: a count of 3 with 2 units each adds 3 to the number and 6
// to the units. Any letter but 'E', 'U' or 'C', or a code not in the list, adds nothing.
void AddToActivityTotal(char letter, uint32_t code, uint32_t units, std::vector<stActivityCount>& list,
                        uint32_t count)
{
    const int at = FindEntryByCode(code, list);
    if (at < 0) return;
    stActivityCount& t = list[static_cast<size_t>(at)];
    switch (letter) {
    case 'E':
        t.nEnrolled += count;
        t.nEnrolledUnits += units * count;
        break;
    case 'U':
        t.nTaken += count;
        t.nTakenUnits += units * count;
        break;
    case 'C':
        t.nCancelled += count;
        t.nCancelledUnits += units * count;
        break;
    default: break;
    }
}

// Gives 'U' for a taken lesson and 'C' for a cancelled one when its deciding date falls in the
// period, else 0. A token dated in one period but cancelled in an earlier one counts as cancelled
// in the earlier period.
char GetLessonActivity(const CScheduleToken& token, DATE from, DATE to)
{
    // Private lessons, studio classes and group lessons alike.
    if (token.m_cKind != 'p' && token.m_cKind != 's' && token.m_cKind != 'N') return 0;
    if (token.m_cState != 'c' && token.m_cState != 'U') return 0;
    // A cancelled token counts when it was cancelled, which its stamp records.
    const DATE date = token.m_cState == 'c' ? token.m_dStampDate : token.m_dDate;
    if (!InPeriod(date, from, to)) return 0;
    return token.m_cState == 'c' ? 'C' : 'U';
}

bool IsClassDateTaught(const CPriceListItem& item, DATE date, DATE from, DATE to)
{
    // A class still to come was not taught.
    return item.IsKindPS() && item.m_nTeacher != NO_CODE && InPeriod(date, from, to) && date <= GetToday(12);
}

// Collected in two passes: first the lesson tokens of every purchase that no class date stands
// for, then each past date in the period of every class kind. A purchase entry holds a 'T' data
// token naming the purchase, item and token positions. A class entry holds a '$' data token naming
// the price list item and its date position.
std::vector<CDatabase::stTaughtLesson> CDatabase::CollectTaughtLessons(DATE from, DATE to)
{
    std::vector<stTaughtLesson> lessons;
    // A student's lesson of a class held on class dates is the class's: its dates count, each for
    // the teacher its lessons name that day when another than the class's (a substitute). A
    // group lesson of a package (no class, or a class without dates) counts on its own.
    auto classOf = [this](const CScheduleToken& token) -> const CPriceListItem* {
        // Only a group token that names an activity, where that activity is a class kind with
        // dates, belongs to a class.
        if (token.m_cKind != 's' || token.m_nActivity == NO_CODE) return nullptr;
        const auto* item = static_cast<const CPriceListItem*>(GetItem(TABLE_PRICELIST, token.m_nActivity));
        return item != nullptr && item->IsKindPS() && !item->m_Dates.empty() ? item : nullptr;
    };
    // A lesson that names no class (written before lessons did) is a class's when its teacher
    // leads a class on that moment.
    std::set<std::pair<uint32_t, DATE>> classMoments;
    // The teacher and moment of every class date, whatever the period, to match lessons that name
    // no class.
    for (const stIndex& e : m_aIndex[TABLE_PRICELIST]) {
        const auto* item = static_cast<const CPriceListItem*>(e.pItem);
        if (item->IsKindPS() && item->m_nTeacher != NO_CODE)
            for (DATE date : item->m_Dates) classMoments.emplace(item->m_nTeacher, date);
    }
    // Class code and date mapped to the teacher who taught that date in place of the class's own.
    // emplace keeps the first one found, so a later lesson naming yet another teacher changes
    // nothing.
    std::map<std::pair<uint32_t, DATE>, uint32_t> substitutes;
    // Group lessons without a class date already counted: teacher, class, moment and activity.
    std::set<std::tuple<uint32_t, uint32_t, DATE, char>> groups;
    for (const stIndex& e : m_aIndex[TABLE_PURCHASE]) {
        auto* purchase = static_cast<CPurchaseRecord*>(e.pItem);
        for (size_t i = 0; i < purchase->m_Items.size(); ++i) {
            const CPurchaseItem& item = *purchase->m_Items[i];
            for (size_t j = 0; j < item.m_Tokens.size(); ++j) {
                const CScheduleToken& token = *item.m_Tokens[j];
                // A class lesson never counts on its own here: the class pass below counts each
                // class date once, however many students had a lesson on it.
                if (const CPriceListItem* cls = classOf(token)) {
                    const bool onClassDate =
                        std::find(cls->m_Dates.begin(), cls->m_Dates.end(), token.m_dDate) != cls->m_Dates.end();
                    // Only a taken lesson on a real class date, naming a teacher other than the
                    // class's, marks a substitute.
                    if (onClassDate && token.m_cState == 'U' && token.m_nField8 != NO_CODE &&
                        token.m_nField8 != cls->m_nTeacher)
                        substitutes.emplace(std::make_pair(cls->m_nCode, token.m_dDate), token.m_nField8);
                    continue;
                }
                // A legacy group lesson that falls on one of its teacher's class moments is
                // already counted by the class pass.
                if (token.m_cKind == 's' && token.m_nActivity == NO_CODE &&
                    classMoments.count({token.m_nField8, token.m_dDate}) != 0)
                    continue;
                const char activity = GetLessonActivity(token, from, to);
                // A lesson counts only for a named teacher.
                if (activity == 0 || token.m_nField8 == NO_CODE) continue;
                // Several students share one group lesson: it counts once per teacher, activity,
                // moment and letter. A taken and a cancelled token of the same moment still count
                // separately.
                if (token.m_cKind == 's' &&
                    !groups.emplace(token.m_nField8, token.m_nActivity, token.m_dDate, activity).second)
                    continue;
                lessons.push_back({token.m_nField8, activity, item.m_nType, GetLessonUnits(token),
                                   MakeDataToken('T', token.m_dDate, purchase, static_cast<int32_t>(i),
                                                 static_cast<int32_t>(j))});
            }
        }
    }
    // The class pass: each class date counts as taught, once, with the class's duration as its
    // units and its basic type as the type.
    for (const stIndex& e : m_aIndex[TABLE_PRICELIST]) {
        auto* item = static_cast<CPriceListItem*>(e.pItem);
        if (!item->IsKindPS()) continue;
        for (size_t k = 0; k < item->m_Dates.size(); ++k) {
            const DATE date = item->m_Dates[k];
            const auto substitute = substitutes.find({item->m_nCode, date});
            const uint32_t teacher = substitute != substitutes.end() ? substitute->second : item->m_nTeacher;
            // A substitute counts even where the class itself names no teacher. Dates after
            // GetToday(12) and dates outside the period are left out.
            if (teacher == NO_CODE || !InPeriod(date, from, to) || date > GetToday(12)) continue;
            lessons.push_back({teacher, 'U', item->m_nBasicType, static_cast<uint32_t>(item->m_nDuration),
                               MakeDataToken('$', date, item, static_cast<int32_t>(k))});
        }
    }
    return lessons;
}

uint32_t GetLessonUnits(const CScheduleToken& token)
{
    // A split lesson's value was halved when it was split: its parts add up to the lesson.
    return static_cast<uint32_t>(token.m_nLessonValue);
}

// One token adds one lesson, with its own units, under `code`.
void AddScheduledActivity(DATE from, DATE to, uint32_t code, const CScheduleToken& token,
                          std::vector<stActivityCount>& list)
{
    const char activity = GetLessonActivity(token, from, to);
    if (activity != 0) AddToActivityTotal(activity, code, GetLessonUnits(token), list, 1);
}

// In token mode 1, a 'T' entry is done only when the token it names still exists and is taken. A
// null record or a position out of range gives false. In any other case only payment entries ('p'
// or 'P') count as done, so '$' entries never do.
bool IsEntryDone(const stDataToken& entry, int tokenMode)
{
    if (tokenMode == 1 && entry.type == 'T') {
        const auto* purchase = static_cast<const CPurchaseRecord*>(entry.record);
        if (purchase == nullptr || entry.index1 < 0 ||
            static_cast<size_t>(entry.index1) >= purchase->m_Items.size())
            return false;
        const CPurchaseItem& item = *purchase->m_Items[static_cast<size_t>(entry.index1)];
        if (entry.index2 < 0 || static_cast<size_t>(entry.index2) >= item.m_Tokens.size()) return false;
        return item.m_Tokens[static_cast<size_t>(entry.index2)]->m_cState == 'U';
    }
    return entry.type == 'p' || entry.type == 'P';
}

// ---------------------------------------------------------------------------------------------
// Account settings of a category

void GetCategoryAccountParams(const CCategory& category, uint8_t& type, uint32_t& transactionAccount,
                              uint32_t& distributionAccount, std::array<int, 5>& flags)
{
    // The two accounts go through the same four-byte reader that SetCategoryAccountParams writes
    // with, so a value set reads back unchanged.
    const std::array<uint8_t, 64>& p = category.m_Params;
    type = p[ACCOUNT_TYPE_AT];
    CRecordReader transaction(p.data() + ACCOUNT_TRANSACTION_AT, 4);
    GetUInt32(transaction, transactionAccount);
    CRecordReader distribution(p.data() + ACCOUNT_DISTRIBUTION_AT, 4);
    GetUInt32(distribution, distributionAccount);
    // Each flag reads back as a byte, 0 to 255.
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = p[ACCOUNT_FLAGS_AT + i];
}

void SetCategoryAccountParams(CCategory& category, uint8_t type, uint32_t transactionAccount,
                              uint32_t distributionAccount, const std::array<int, 5>& flags)
{
    std::array<uint8_t, 64>& p = category.m_Params;
    p[ACCOUNT_TYPE_AT] = type;
    CRecordWriter transaction(p.data() + ACCOUNT_TRANSACTION_AT, 4);
    PutUInt32(transaction, transactionAccount);
    CRecordWriter distribution(p.data() + ACCOUNT_DISTRIBUTION_AT, 4);
    PutUInt32(distribution, distributionAccount);
    // Only the low byte of each flag is kept: 256 is stored as 0.
    for (size_t i = 0; i < flags.size(); ++i) p[ACCOUNT_FLAGS_AT + i] = static_cast<uint8_t>(flags[i]);
}

// ---------------------------------------------------------------------------------------------
// Preparing and summing

uint32_t CDatabase::GetTallyCode(uint32_t categoryCode) const
{
    return CheckCategoryCode(categoryCode) == NO_CODE ? TALLY_OTHER : categoryCode;
}

void CDatabase::SumSalesByCategory(int mode, DATE from, DATE to, std::vector<stCodeTotal>& list,
                                   std::vector<stCodeTotal>* second) const
{
    // A single period, with `second` passed through as given, which may be null.
    SumSalesByCategory(mode, {{from, to, &list, second}});
}

// The purchase total is spread over its items in proportion to their amounts, and each merchandise
// share is rounded to cents. For a total of 90 with a merchandise item of 60 and a lesson of 40,
// the share is 90 * 60 / 100 = 54.00. A single item takes the whole total. Several items whose
// amounts add to zero give shares of 0. Returns the sum of the merchandise shares, and fills
// `shares` (when given) in item order, with 0 for items that are not merchandise.
double CDatabase::GetMerchandiseShares(const CPurchaseRecord& purchase, std::vector<double>* shares) const
{
    if (shares) shares->assign(purchase.m_Items.size(), 0.0);
    double itemsTotal = 0.0;
    for (const auto& item : purchase.m_Items) itemsTotal += item->m_dAmount;
    const double total = purchase.GetTotal(0);
    double sum = 0.0;
    for (size_t i = 0; i < purchase.m_Items.size(); ++i) {
        const CPurchaseItem& item = *purchase.m_Items[i];
        if (GetCategoryType(item.m_nType) != 'm') continue;
        double share = purchase.m_Items.size() == 1 ? total : 0.0;
        if (purchase.m_Items.size() > 1 && itemsTotal != 0.0) share = total * item.m_dAmount / itemsTotal;
        share = static_cast<double>(CPurchaseMoney::ToCents(share)) / 100.0;
        if (shares) (*shares)[i] = share;
        sum = AddMoney(sum, share);
    }
    return sum;
}

// A purchase with no items is not merchandise only.
bool CDatabase::IsMerchandiseOnly(const CPurchaseRecord& purchase) const
{
    if (purchase.m_Items.empty()) return false;
    for (const auto& item : purchase.m_Items)
        if (GetCategoryType(item->m_nType) != 'm') return false;
    return true;
}

// `shares` must be indexed like the purchase's items, as GetMerchandiseShares fills it. A negative
// item count adds as 0.
void CDatabase::AddMerchandiseSales(const CPurchaseRecord& purchase, const std::vector<double>& shares,
                                    const std::vector<stTallyPeriod<stCodeTotal>>& periods) const
{
    for (const auto& period : periods) {
        if (!InPeriod(purchase.m_dDate, period.from, period.to)) continue;
        for (size_t i = 0; i < purchase.m_Items.size(); ++i) {
            const CPurchaseItem& item = *purchase.m_Items[i];
            if (GetCategoryType(item.m_nType) != 'm') continue;
            AddToCodeTotal(item.m_nType, static_cast<uint32_t>(std::max(item.m_nCount, 0)), shares[i], *period.list);
        }
    }
}

// Refunds go only to periods that have a second list.
void CDatabase::AddMerchandiseRefunds(const CPurchaseRecord& purchase,
                                      const std::vector<stTallyPeriod<stCodeTotal>>& periods) const
{
    // A refund belongs to a category only where the purchase is that one merchandise item.
    if (purchase.m_Items.size() != 1 || !IsMerchandiseOnly(purchase)) return;
    const uint32_t code = purchase.m_Items[0]->m_nType;
    for (const auto& payment : purchase.m_Payments) {
        if (payment->m_cKind != 'F') continue;
        for (const auto& period : periods)
            if (period.second != nullptr && InPeriod(payment->m_dDate, period.from, period.to))
                AddToCodeTotal(code, 1, payment->m_dAmount, *period.second);
    }
}

// The mode decides what counts. Mode 5 counts merchandise only, with its refunds. Mode 1 counts
// sales on the purchase date, with refunds beside them. Mode 2 counts money received ('R') and
// refunded ('F') on payment dates, then the separate payment records. Mode 4 counts only received
// 'P' payment records, under their category. Any other mode adds nothing.
void CDatabase::SumSalesByCategory(int mode, const std::vector<stTallyPeriod<stCodeTotal>>& periods) const
{
    ForEachPurchase(m_aIndex[TABLE_PURCHASE], kPurchaseMoneyParts, [&](const CPurchaseRecord* purchase) {
        // The money received and refunded on a cancelled purchase stays among the payments.
        const bool cancelled = purchase->m_nStatus == CPurchaseRecord::STATUS_CANCELLED;
        // Only active purchases count, except that mode 2 also takes cancelled ones.
        if (purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE && !(mode == 2 && cancelled)) return;
        // A purchase of one item counts under that item's category; of several under "several";
        // one without items has no category at all.
        uint32_t code = TALLY_OTHER;
        uint32_t count = 1;
        if (purchase->m_Items.size() == 1) {
            code = GetTallyCode(purchase->m_Items[0]->m_nType);
            // A single item counts its own count; several items, or none, count as one.
            count = static_cast<uint32_t>(purchase->m_Items[0]->m_nCount);
        } else if (purchase->m_Items.size() > 1) {
            code = TALLY_SEVERAL;
        }
        if (mode == 5) {
            std::vector<double> shares;
            GetMerchandiseShares(*purchase, &shares);
            AddMerchandiseSales(*purchase, shares, periods);
            AddMerchandiseRefunds(*purchase, periods);
            return;
        }
        if (mode == 1) {
            // What was paid back on the purchase stands beside its sale, under its category.
            for (const auto& payment : purchase->m_Payments) {
                if (payment->m_cKind != 'F') continue;
                for (const auto& period : periods)
                    if (period.second != nullptr && InPeriod(payment->m_dDate, period.from, period.to))
                        AddToCodeTotal(code, 1, payment->m_dAmount, *period.second);
            }
            // The merchandise of a purchase of several items counts under its own categories, as
            // merchandise sold does; the rest of the purchase under "several".
            double total = purchase->GetTotal(0);
            // Example: a total of 90 with merchandise shares of 54 leaves 36 under TALLY_SEVERAL.
            // When all items are merchandise, nothing is left to add there.
            if (code == TALLY_SEVERAL) {
                std::vector<double> shares;
                const double merchandise = GetMerchandiseShares(*purchase, &shares);
                AddMerchandiseSales(*purchase, shares, periods);
                total = AddMoney(total, -merchandise);
                if (IsMerchandiseOnly(*purchase)) return;
            }
            for (const auto& period : periods)
                if (InPeriod(purchase->m_dDate, period.from, period.to))
                    AddToCodeTotal(code, count, total, *period.list);
        }
        // Each payment falls in the periods of its own date, not of the purchase date.
        if (mode == 2) {
            for (const auto& payment : purchase->m_Payments)
                for (const auto& period : periods) {
                    if (!InPeriod(payment->m_dDate, period.from, period.to)) continue;
                    if (payment->m_cKind == 'R') AddToCodeTotal(code, 1, payment->m_dAmount, *period.list);
                    else if (payment->m_cKind == 'F' && period.second != nullptr)
                        AddToCodeTotal(code, 1, payment->m_dAmount, *period.second);
                }
        }
    });
    // The separate payment records count only in modes 2 and 4.
    if (mode != 2 && mode != 4) return;
    ForEachRecordAt<const CPaymentRecord>(m_aIndex[TABLE_PAYMENT], nullptr, [&](const CPaymentRecord* payment) {
        // A refund granted moved its money, as the cash reports count it.
        if (payment->m_cReceived != 'R' && payment->m_cType != 'q') return;
        for (const auto& period : periods) {
            if (!InPeriod(payment->m_dDate, period.from, period.to)) continue;
            if (mode == 2) {
                if (payment->m_cType == 'R') AddToCodeTotal(TALLY_OTHER, 1, payment->m_dAmount, *period.list);
                else if (payment->m_cType == 'q' && period.second != nullptr)
                    AddToCodeTotal(TALLY_OTHER, 1, payment->m_dAmount, *period.second);
            } else if (payment->m_cType == 'P') {
                AddToCodeTotal(GetTallyCode(payment->m_nField14), 1, payment->m_dAmount, *period.list);
            }
        }
    });
}

// Each contract-type category, in index order, then TALLY_OTHER last. GetTallyCode maps only
// missing categories to TALLY_OTHER, so a contract code of a category of another type finds no
// entry and is dropped.
void CDatabase::PrepareContractTypeTotals(std::vector<stContractTotal>& list) const
{
    list.clear();
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        const CCategory* c = static_cast<const CCategory*>(e.pItem);
        if (c->m_cType == 'C') list.push_back(stContractTotal{c->m_nCode});
    }
    list.push_back(stContractTotal{TALLY_OTHER});
}

void CDatabase::SumContractsByType(DATE from, DATE to, std::vector<stContractTotal>& list,
                                   std::vector<stContractTotal>& second) const
{
    // Here both lists are required.
    SumContractsByType({{from, to, &list, &second}});
}

// Every period's `second` is written without a check, so none may be null.
void CDatabase::SumContractsByType(const std::vector<stTallyPeriod<stContractTotal>>& periods) const
{
    ForEachPurchase(m_aIndex[TABLE_PURCHASE], kPurchaseMoneyParts, [&](const CPurchaseRecord* purchase) {
        const uint32_t code = GetTallyCode(ContractTypeOf(*purchase));
        const bool cancelled = purchase->m_nStatus == CPurchaseRecord::STATUS_CANCELLED;
        // A converted purchase lives on in the one it became, which counts: the contract is sold once.
        const bool converted = !cancelled && purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE;
        for (const auto& period : periods) {
            // A cancelled purchase counts twice: as a sale on its own date in `list`, and as a
            // cancellation on its cancellation date in `second`.
            if (!converted && InPeriod(purchase->m_dDate, period.from, period.to))
                AddToContractTotal(-1, code, purchase->GetTotal(0), *period.list);
            // A cancellation writes its date into the second stamp.
            if (cancelled && InPeriod(purchase->m_dStamp2Date, period.from, period.to))
                AddToContractTotal(-2, code, purchase->GetTotal(0), *period.second);
        }
        // Refunds count for every purchase, converted ones included, on the refund date in
        // `second`.
        for (const auto& payment : purchase->m_Payments) {
            if (payment->m_cKind != 'F') continue;
            for (const auto& period : periods)
                if (InPeriod(payment->m_dDate, period.from, period.to))
                    AddToContractTotal('F', code, payment->m_dAmount, *period.second);
        }
    });
    // Visit interviews add only to the visit counts of `list`.
    ForEachPerson(m_aIndex[TABLE_PERSON], record_walk::PERSON_INTERVIEWS, [&](const CPerson* person) {
        for (const auto& interview : person->m_Interviews) {
            if (interview->m_cKind != 'V') continue;
            const uint32_t code = interview->m_nField9 == NO_CODE ? TALLY_OTHER : interview->m_nField9;
            for (const auto& period : periods)
                if (InPeriod(interview->m_dDate, period.from, period.to)) AddToContractTotal('V', code, 0.0, *period.list);
        }
    });
}

// Each interview-source category, in index order, then TALLY_OTHER last.
void CDatabase::PrepareInterviewSourceTotals(std::vector<stSourceTotal>& list) const
{
    list.clear();
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        const CCategory* c = static_cast<const CCategory*>(e.pItem);
        if (c->m_cType == 'I') list.push_back(stSourceTotal{c->m_nCode});
    }
    list.push_back(stSourceTotal{TALLY_OTHER});
}

void CDatabase::SumInterviewSources(DATE from, DATE to, std::vector<stSourceTotal>& list) const
{
    // The entry of a code, appended when the list has none yet.
    auto entryOf = [&list](uint32_t code) -> stSourceTotal& {
        const int at = FindEntryByCode(code, list);
        if (at >= 0) return list[static_cast<size_t>(at)];
        list.push_back(stSourceTotal{code});
        return list.back();
    };
    // Only NO_CODE becomes TALLY_OTHER: the code of a deleted category keeps an entry of its own.
    auto orOther = [](uint32_t code) { return code == NO_CODE ? TALLY_OTHER : code; };

    for (const stIndex& e : m_aIndex[TABLE_PERSON]) {
        const CPerson* person = static_cast<const CPerson*>(e.pItem);
        // Students added are the persons the student view lists; employees are no students.
        if (person->m_cType == 'C' && InPeriod(person->m_dStamp1Date, from, to))
            ++entryOf(orOther(person->m_nReferredBy)).nNewPersons;
        // A phone interview ('P') counts as a phone interview; any other kind counts as a visit
        // only when its field 8 is 1.
        for (const auto& interview : person->m_Interviews) {
            if (!InPeriod(interview->m_dDate, from, to)) continue;
            stSourceTotal& t = entryOf(orOther(interview->m_nDueTo));
            if (interview->m_cKind == 'P') ++t.nPhoneInterviews;
            else if (interview->m_nField8 == 1) ++t.nVisits;
        }
    }
    // Only received 'P' payments whose category is of interview-source type add money to that
    // source.
    for (const stIndex& e : m_aIndex[TABLE_PAYMENT]) {
        const CPaymentRecord* payment = static_cast<const CPaymentRecord*>(e.pItem);
        if (payment->m_cType != 'P' || payment->m_cReceived != 'R') continue;
        if (GetCategoryType(payment->m_nField12) != 'I' || !InPeriod(payment->m_dDate, from, to)) continue;
        double& amount = entryOf(payment->m_nField12).dAmount;
        amount = AddMoney(amount, payment->m_dAmount);
    }
}

// Only basic-item categories, with no TALLY_OTHER entry, so activity under any other code is
// dropped.
void CDatabase::PrepareBasicItemTotals(std::vector<stActivityCount>& list) const
{
    list.clear();
    for (const stIndex& e : m_aIndex[TABLE_CATEGORY]) {
        const CCategory* c = static_cast<const CCategory*>(e.pItem);
        if (c->m_cType != 'B') continue;
        stActivityCount entry;
        entry.nCode = c->m_nCode;
        list.push_back(entry);
    }
}

void CDatabase::SumItemActivity(DATE from, DATE to, std::vector<stActivityCount>& list) const
{
    // The activity sums use only the first list of each period, so `second` is left null.
    SumItemActivity({{from, to, &list, nullptr}});
}

// Enrolments count on the purchase date for lesson items. An active purchase counts all its tokens
// by their own dates. A purchase that is no longer active (cancelled or converted) counts its
// unused lessons as cancelled on its closing date. Its taken tokens count only when both the
// closing date and the token's date fall in that period. Its cancelled tokens are not counted.
void CDatabase::SumItemActivity(const std::vector<stTallyPeriod<stActivityCount>>& periods) const
{
    for (const stIndex& e : m_aIndex[TABLE_PURCHASE]) {
        const CPurchaseRecord* purchase = static_cast<const CPurchaseRecord*>(e.pItem);
        const bool active = purchase->m_nStatus == CPurchaseRecord::STATUS_ACTIVE;
        for (const auto& item : purchase->m_Items) {
            const uint32_t code = item->m_nType;
            const bool lessons = item->m_cKind == 'p' || item->m_cKind == 's' || item->m_cKind == 'N';
            // The value of one use, weighted by the count or unused count where those apply.
            const uint32_t units = static_cast<uint32_t>(item->m_nLessonValue);
            if (lessons)
                for (const auto& period : periods)
                    if (InPeriod(purchase->m_dDate, period.from, period.to))
                        AddToActivityTotal('E', code, units, *period.list, static_cast<uint32_t>(item->m_nCount));
            // Here the tokens of items that are not lessons count too, as GetLessonActivity
            // decides by the token's own kind.
            if (active) {
                for (const auto& token : item->m_Tokens)
                    for (const auto& period : periods)
                        AddScheduledActivity(period.from, period.to, code, *token, *period.list);
                continue;
            }
            if (!lessons) continue;
            // A purchase closed in the period: its lessons left count as cancelled then.
            for (const auto& period : periods) {
                if (!InPeriod(purchase->m_dStamp2Date, period.from, period.to)) continue;
                const uint32_t unused = item->GetUnusedCount();
                if (unused > 0) AddToActivityTotal('C', code, units, *period.list, unused);
                for (const auto& token : item->m_Tokens)
                    if (token->m_cState == 'U') AddScheduledActivity(period.from, period.to, code, *token, *period.list);
            }
        }
    }
}

// Sums the amounts of the entries whose category is of `type`. With `contracts` equal to 1, the
// TALLY_SEVERAL entry is added as well. TALLY_OTHER is never added. A sum of 12.5 is written as "
// 12.50", eight characters wide.
void CDatabase::SumCategoryTotalsByType(std::string& text, const std::vector<stCodeTotal>& list, char type,
                                        int contracts) const
{
    double sum = 0.0;
    for (const stCodeTotal& t : list)
        if ((contracts == 1 && t.nCode == TALLY_SEVERAL) || (t.nCode != TALLY_SEVERAL && t.nCode != TALLY_OTHER &&
                                                             GetCategoryType(t.nCode) == type))
            sum = AddMoney(sum, t.dAmount);
    text = Format("%8.2f", sum);
}

// ---------------------------------------------------------------------------------------------
// Payments by date

namespace {

// The records a gathering of payment dates reads: payments and purchases, each at the positions
// given (all when null).
struct stPaymentSources {
    // The struct holds references, so it must not outlive the indexes it names.
    const std::vector<stIndex>& payments;
    const std::vector<size_t>* paymentPositions;
    const std::vector<stIndex>& purchases;
    const std::vector<size_t>* purchasePositions;
};

// The 'P' entries of the payments and the 'p' entries of the scheduled payments of the active
// purchases, handed to `visit` in that order (the order that breaks ties of date and kind).
template <class Visit>
void VisitPaymentDates(bool dueOnly, const stPaymentSources& from, Visit&& visit)
{
    // The walk writes to the records it visits: an unscheduled payment's date is set to 0 in the
    // record itself.
    ForEachRecordAt<CPaymentRecord>(from.payments, from.paymentPositions, [&](CPaymentRecord* payment) {
        // When only dues are wanted, only 'R' records not yet received pass.
        if (dueOnly && (payment->m_cType != 'R' || payment->m_cReceived == 'R')) return;
        // An unscheduled payment has no date: it sorts first.
        if (payment->m_cReceived == 'U') payment->m_dDate = 0.0;
        stDataToken entry;
        entry.type = 'P';
        entry.date = payment->m_dDate;
        entry.record = payment;
        visit(entry);
    });
    ForEachRecordAt<CPurchaseRecord>(from.purchases, from.purchasePositions, [&](CPurchaseRecord* purchase) {
        // Money received on a cancelled purchase, and refunded, stays among the movements (a
        // converted purchase's money went over to the purchase it became).
        const bool cancelled = purchase->m_nStatus == CPurchaseRecord::STATUS_CANCELLED;
        // Active purchases pass, and cancelled ones too unless only dues are wanted.
        if (purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE && !(cancelled && !dueOnly)) return;
        for (const auto& payment : purchase->m_Payments) record_walk::PrefetchPart(payment.get());
        for (size_t i = 0; i < purchase->m_Payments.size(); ++i) {
            CSchedulePayment& payment = *purchase->m_Payments[i];
            // Dues are the unscheduled ('U') and scheduled ('S') payments.
            if (dueOnly && payment.m_cKind != 'U' && payment.m_cKind != 'S') continue;
            // Of a cancelled purchase only money received and refunded counts.
            if (cancelled && payment.m_cKind != 'R' && payment.m_cKind != 'F') continue;
            if (payment.m_cKind == 'U') payment.m_dDate = 0.0;
            stDataToken entry;
            entry.type = 'p';
            entry.date = payment.m_dDate;
            entry.record = purchase;
            // The payment's position within the purchase, so the entry can name it.
            entry.index1 = static_cast<int32_t>(i);
            visit(entry);
        }
    });
}

// The entries `keep` accepts (all without it), appended and sorted by date; stable: entries of
// one date and kind keep the order they were gathered in.
void GatherPaymentDates(std::vector<stDataToken>& list, bool dueOnly, const stPaymentSources& from,
                        const std::function<bool(const stDataToken&)>& keep)
{
    // Entries are appended after any already in `list`, and the sort below orders them all
    // together.
    VisitPaymentDates(dueOnly, from, [&](const stDataToken& entry) {
        if (!keep || keep(entry)) list.push_back(entry);
    });
    // On equal dates 'P' (80) sorts before 'p' (112), so payment records come before a purchase's
    // payments.
    std::stable_sort(list.begin(), list.end(), [](const stDataToken& a, const stDataToken& b) {
        if (a.date != b.date) return a.date < b.date;
        return static_cast<signed char>(a.type) < static_cast<signed char>(b.type);
    });
}

}  // namespace

void CDatabase::CollectPaymentDates(std::vector<stDataToken>& list, uint32_t filter,
                                    const std::function<bool(const stDataToken&)>& keep)
{
    // Any other filter gathers nothing and leaves `list` as it was.
    if (filter != 0 && filter != PAYMENTS_DUE) return;
    // Room for at least one entry per payment record.
    list.reserve(list.size() + m_aIndex[TABLE_PAYMENT].size());
    GatherPaymentDates(list, filter == PAYMENTS_DUE,
                       {m_aIndex[TABLE_PAYMENT], nullptr, m_aIndex[TABLE_PURCHASE], nullptr}, keep);
}

void CDatabase::ForEachPaymentDate(uint32_t filter, const std::function<void(const stDataToken&)>& visit)
{
    if (filter != 0 && filter != PAYMENTS_DUE) return;
    // Entries reach `visit` unsorted, in the order they are gathered.
    VisitPaymentDates(filter == PAYMENTS_DUE, {m_aIndex[TABLE_PAYMENT], nullptr, m_aIndex[TABLE_PURCHASE], nullptr},
                      visit);
}

void CDatabase::CollectPersonPaymentDates(std::vector<stDataToken>& list, uint32_t person,
                                          const std::function<bool(const stDataToken&)>& keep)
{
    // Only the person's payment records and purchases are read, and every payment of them counts,
    // not just dues.
    const std::vector<size_t> payments = FindPaymentsOf(person);
    const std::vector<size_t> purchases = FindPurchasesOf(person);
    GatherPaymentDates(list, false, {m_aIndex[TABLE_PAYMENT], &payments, m_aIndex[TABLE_PURCHASE], &purchases},
                       keep);
}
