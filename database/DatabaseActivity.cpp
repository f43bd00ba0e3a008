// CDatabase: the latest-activity summaries of students and teachers, and the schedule conflict
// checks run before a purchase or a schedule item is saved.

#include "database/Database.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "studio/ScheduleConflict.h"
#include "studio/ScheduleOccurrences.h"
#include "platform/host/Format.h"

namespace {

// One booked stretch of a person's or a room's time, and the lesson or schedule item booking it.
struct stScheduleEntry {
    char kind = 'P';  // 'P' a person, 'R' a room
    uint32_t code = NO_CODE;
    DATE dStart = 0.0;
    int32_t nMinutes = 0;
    const CPurchaseRecord* purchase = nullptr;
    const CPurchaseItem* item = nullptr;
    const CScheduleToken* token = nullptr;
    const CScheduleRecord* schedule = nullptr;
    // A lesson of a studio class: its price-list class (NO_CODE otherwise).
    uint32_t classCode = NO_CODE;
};

bool Booked(uint32_t code) { return code != 0 && code != NO_CODE; }

void AddPurchaseEntries(const CPurchaseRecord& p, std::vector<stScheduleEntry>& out)
{
    for (const auto& item : p.m_Items)
        for (const auto& t : item->m_Tokens) {
            if (t->m_cState != 'S') continue;
            const uint32_t classCode = t->m_cKind == 's' ? t->m_nActivity : NO_CODE;
            const auto add = [&](char kind, uint32_t code) {
                if (Booked(code))
                    out.push_back({kind, code, t->m_dDate, t->m_nLessonValue, &p, item.get(), t.get(), nullptr, classCode});
            };
            add('P', p.m_nPerson);
            add('P', p.m_nSecondPerson);
            add('P', t->m_nField8);
            add('R', t->m_nField9);
        }
}

// The item's classes as the grids show them: a repeating item's occurrences with their moves
// and removals, a one-off item's own date.
void AddScheduleEntries(const CScheduleRecord& item, std::vector<stScheduleEntry>& out)
{
    std::vector<DATE> dates;
    if (item.m_cRepeat == 'O') {
        dates.push_back(item.m_dFirstDate);
    } else {
        CScheduleRecord s;
        s.CopyFrom(item);
        for (const stOccurrence& o : GetShownOccurrences(s)) dates.push_back(o.date);
    }
    const std::pair<char, uint32_t> booked[] = {{'P', item.m_nStudent}, {'P', item.m_nTeacher}, {'R', item.m_nRoom}};
    for (const auto& [kind, code] : booked) {
        if (!Booked(code)) continue;
        for (DATE date : dates) out.push_back({kind, code, date, item.m_nDuration, nullptr, nullptr, nullptr, &item});
    }
}

bool Overlap(const stScheduleEntry& a, const stScheduleEntry& b)
{
    // Lessons of one class at its time are the class, not a double booking of its teacher or room.
    if (Booked(a.classCode) && a.classCode == b.classCode && IsSameMinute(a.dStart, b.dStart)) return false;
    return a.kind == b.kind && a.code == b.code && IsTimeInside(a.dStart, a.nMinutes, b.dStart, b.nMinutes);
}

// What a booking is, for the question: the lesson or item, whose it is, with whom, and when.
std::string DescribeBooking(CDatabase& db, const stScheduleEntry& e)
{
    const auto name = [&](uint32_t code) {
        std::string n;
        db.GetPersonName(n, code, 0);
        return n;
    };
    std::string text;
    if (e.schedule != nullptr) {
        text = e.schedule->m_sText;
        if (Booked(e.schedule->m_nStudent)) text += " for " + name(e.schedule->m_nStudent);
        if (Booked(e.schedule->m_nTeacher)) text += " with " + name(e.schedule->m_nTeacher);
    } else if (e.item != nullptr) {
        text = e.item->m_sName;
        if (Booked(e.purchase->m_nPerson)) text += " for " + name(e.purchase->m_nPerson);
        if (Booked(e.token->m_nField8)) text += " with " + name(e.token->m_nField8);
    }
    return text + FormatDateTime(e.dStart, " at %I:%M%p");
}

// Who is booked at which minute: a lesson that keeps its moment (split, joined, marked) books
// nobody anew.
std::string EntryKey(const stScheduleEntry& e)
{
    return Format("%c%u@%lld", e.kind, e.code, static_cast<long long>(std::llround(e.dStart * 1440.0)));
}

// The entries of `changed` that `stored` does not have as many times.
std::vector<size_t> NewEntries(const std::vector<stScheduleEntry>& changed, const std::vector<stScheduleEntry>& stored)
{
    std::map<std::string, int> had;
    for (const stScheduleEntry& e : stored) ++had[EntryKey(e)];
    std::vector<size_t> added;
    for (size_t i = 0; i < changed.size(); ++i) {
        int& left = had[EntryKey(changed[i])];
        if (left > 0) --left;
        else added.push_back(i);
    }
    return added;
}

// Asks the question unless it was answered Yes already; with `ask` false a question not answered
// yet counts as No.
bool AskOnce(const std::string& question, uint32_t style, std::set<std::string>* approved, bool ask = true)
{
    if (approved != nullptr && approved->count(question) != 0) return true;
    if (!ask || GetResponse(question, style) != IDYES) return false;
    if (approved != nullptr) approved->insert(question);
    return true;
}

// 1 at the first clash of a new booking the clerk does not allow, else 0. Each pair is asked
// about once.
int CheckEntries(CDatabase& db, const std::vector<stScheduleEntry>& own, const std::vector<size_t>& added,
                 const std::vector<std::vector<stScheduleEntry>>& others, std::set<std::string>* approved, bool asks)
{
    const auto ask = [&](const stScheduleEntry& a, const stScheduleEntry& b) {
        std::string name = a.kind == 'R' ? db.GetCategoryName(a.code) : std::string();
        if (a.kind == 'P') db.GetPersonName(name, a.code, 0);
        return AskOnce(ScheduleConflictQuestion(name, a.dStart, DescribeBooking(db, b)), MB_YESNO, approved, asks);
    };
    // The record's own lessons are one arrangement (a lesson split in halves, two lessons of one
    // purchase given one cell): they are tested against every other record's bookings only.
    for (const auto& list : others)
        for (size_t i : added)
            for (const stScheduleEntry& b : list)
                if (Overlap(own[i], b) && !ask(own[i], b)) return 1;
    return 0;
}

}  // namespace

void KeepLatestActivity(const stActivityLine& line, std::vector<stActivityLine>& summary)
{
    for (stActivityLine& s : summary)
        if (s.nPerson == line.nPerson) {
            if (s.dDate < line.dDate) {
                s.sText = line.sText;
                s.dDate = line.dDate;
            }
            return;
        }
    summary.push_back(line);
}

void KeepLatestActivity(const stActivityLine& line, std::vector<stActivityLine>& summary,
                        std::unordered_map<uint32_t, size_t>& places)
{
    auto [at, added] = places.try_emplace(line.nPerson, summary.size());
    if (added) {
        summary.push_back(line);
        return;
    }
    stActivityLine& s = summary[at->second];
    if (s.dDate < line.dDate) {
        s.sText = line.sText;
        s.dDate = line.dDate;
    }
}

void CDatabase::MakeStudentActivitySummary(std::vector<stActivityLine>& summary)
{
    // Each person's place in the summary: a long summary is not searched per line.
    std::unordered_map<uint32_t, size_t> places;
    for (size_t i = 0; i < summary.size(); ++i) places.try_emplace(summary[i].nPerson, i);
    auto keep = [&](const stActivityLine& line) { KeepLatestActivity(line, summary, places); };
    for (const stIndex& e : *GetItemList(TABLE_PURCHASE)) {
        const CPurchaseRecord* p = static_cast<const CPurchaseRecord*>(e.pItem);
        if (p->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
        keep({p->m_nPerson, Format("Purchase: %s", p->m_sDescription.c_str()), p->m_dDate});
        for (const auto& sp : p->m_Payments)
            if (sp->m_cKind == 'R')
                keep({p->m_nPerson, Format("Payment on: %s", p->m_sDescription.c_str()), sp->m_dDate});
        for (const auto& item : p->m_Items)
            for (const auto& t : item->m_Tokens) {
                if (t->m_cState != 'U') continue;
                keep({p->m_nPerson, item->m_sName, t->m_dDate});
                if (p->m_nSecondPerson != NO_CODE)
                    keep({p->m_nSecondPerson, item->m_sName, t->m_dDate});
            }
    }
    for (const stIndex& e : *GetItemList(TABLE_PAYMENT)) {
        const CPaymentRecord* p = static_cast<const CPaymentRecord*>(e.pItem);
        if (p->m_cType == 'R' && p->m_cReceived == 'R' && p->m_nPerson != NO_CODE)
            keep({p->m_nPerson, "Payment received", p->m_dDate});
    }
    for (const stIndex& e : *GetItemList(TABLE_PERSON)) {
        const CPerson* p = static_cast<const CPerson*>(e.pItem);
        if (p->m_cType != 'C') continue;
        keep({p->m_nCode, "Initial entry", p->m_dStamp1Date});
        for (const auto& i : p->m_Interviews) keep({p->m_nCode, "Interview", i->m_dDate});
    }
}

void CDatabase::MakeTeacherActivitySummary(std::vector<stActivityLine>& summary)
{
    std::unordered_map<uint32_t, size_t> places;
    for (size_t i = 0; i < summary.size(); ++i) places.try_emplace(summary[i].nPerson, i);
    auto keep = [&](const stActivityLine& line) { KeepLatestActivity(line, summary, places); };
    for (const stIndex& e : *GetItemList(TABLE_PURCHASE)) {
        const CPurchaseRecord* p = static_cast<const CPurchaseRecord*>(e.pItem);
        if (p->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
        for (const auto& item : p->m_Items)
            for (const auto& t : item->m_Tokens)
                if (t->m_cState == 'U') keep({t->m_nField8, item->m_sName, t->m_dDate});
    }
    for (const stIndex& e : *GetItemList(TABLE_PERSON))
        for (const auto& i : static_cast<const CPerson*>(e.pItem)->m_Interviews)
            for (uint32_t teacher : {i->m_nField4, i->m_nField5})
                if (teacher != NO_CODE) keep({teacher, "Interview", i->m_dDate});
}

int CDatabase::CheckPurchaseScheduleConflicts(const CPurchaseRecord& purchase, std::set<std::string>* approved,
                                              bool asks)
{
    if (purchase.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) return 0;
    std::vector<stScheduleEntry> own, before;
    AddPurchaseEntries(purchase, own);
    const auto* stored = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, purchase.m_nCode));
    if (stored != nullptr && stored != &purchase && stored->m_nStatus == CPurchaseRecord::STATUS_ACTIVE)
        AddPurchaseEntries(*stored, before);
    const std::vector<size_t> added = NewEntries(own, before);
    if (added.empty()) return 0;
    std::vector<std::vector<stScheduleEntry>> others;
    for (const stIndex& e : *GetItemList(TABLE_PURCHASE)) {
        const CPurchaseRecord* p = static_cast<const CPurchaseRecord*>(e.pItem);
        if (p->m_nCode == purchase.m_nCode || p->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
        others.emplace_back();
        AddPurchaseEntries(*p, others.back());
    }
    for (const stIndex& e : *GetItemList(TABLE_SCHEDULE)) {
        others.emplace_back();
        AddScheduleEntries(*static_cast<const CScheduleRecord*>(e.pItem), others.back());
    }
    return CheckEntries(*this, own, added, others, approved, asks);
}

int CDatabase::CheckScheduleItemConflicts(const CScheduleRecord& item, std::set<std::string>* approved, bool asks)
{
    std::vector<stScheduleEntry> own, before;
    AddScheduleEntries(item, own);
    const auto* stored = static_cast<const CScheduleRecord*>(GetItem(TABLE_SCHEDULE, item.m_nCode));
    if (stored != nullptr && stored != &item) AddScheduleEntries(*stored, before);
    const std::vector<size_t> added = NewEntries(own, before);
    if (added.empty()) return 0;
    std::vector<std::vector<stScheduleEntry>> others;
    for (const stIndex& e : *GetItemList(TABLE_PURCHASE)) {
        const CPurchaseRecord* p = static_cast<const CPurchaseRecord*>(e.pItem);
        if (p->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
        others.emplace_back();
        AddPurchaseEntries(*p, others.back());
    }
    for (const stIndex& e : *GetItemList(TABLE_SCHEDULE)) {
        const CScheduleRecord* s = static_cast<const CScheduleRecord*>(e.pItem);
        if (s->m_nCode == item.m_nCode) continue;
        others.emplace_back();
        AddScheduleEntries(*s, others.back());
    }
    return CheckEntries(*this, own, added, others, approved, asks);
}

bool CDatabase::AskBeforeStore(uint8_t table, const void* changed, std::set<std::string>& approved, bool asks)
{
    if (changed == nullptr) return true;
    if (table == TABLE_SCHEDULE)
        return CheckScheduleItemConflicts(*static_cast<const CScheduleRecord*>(changed), &approved, asks) == 0;
    if (table != TABLE_PURCHASE) return true;
    const auto& purchase = *static_cast<const CPurchaseRecord*>(changed);
    // A lesson of a class at a moment the class does not meet, which the stored purchase does not
    // have a lesson of that class at already.
    // A used lesson is asked about only when it was used already and moved: using a lesson of a
    // class (a sign-in) takes the moment it happens.
    std::multiset<std::pair<uint32_t, long long>> had;
    const auto moment = [](DATE d) { return std::llround(d * 1440.0); };
    const auto* stored = static_cast<const CPurchaseRecord*>(GetItem(TABLE_PURCHASE, purchase.m_nCode));
    if (stored == &purchase) stored = nullptr;
    if (stored != nullptr)
        for (const auto& item : stored->m_Items)
            for (const auto& t : item->m_Tokens)
                if (t->m_dDate != 0.0) had.insert({t->m_nActivity, moment(t->m_dDate)});
    const auto wasUsed = [&](size_t item, size_t token) {
        return stored != nullptr && item < stored->m_Items.size() && token < stored->m_Items[item]->m_Tokens.size() &&
               stored->m_Items[item]->m_Tokens[token]->m_cState == 'U';
    };
    for (size_t i = 0; i < purchase.m_Items.size(); ++i)
        for (size_t k = 0; k < purchase.m_Items[i]->m_Tokens.size(); ++k) {
            const auto& t = purchase.m_Items[i]->m_Tokens[k];
            if (t->m_dDate == 0.0 || (t->m_cState != 'S' && t->m_cState != 'U')) continue;
            if (t->m_cState == 'U' && !wasUsed(i, k)) continue;
            const auto at = had.find({t->m_nActivity, moment(t->m_dDate)});
            if (at != had.end()) {
                had.erase(at);
                continue;
            }
            const CPriceListItem* lessonClass = ClassOfLesson(*t);
            if (lessonClass == nullptr) continue;
            const auto& dates = lessonClass->m_Dates;
            if (std::find(dates.begin(), dates.end(), t->m_dDate) != dates.end()) continue;
            if (!AskOnce(Format(kClassLessonOffClass, lessonClass->m_sName.c_str(),
                                FormatDateTime(t->m_dDate, "%A %m/%d/%Y at %I:%M%p").c_str()),
                         MB_YESNO | MB_DEFBUTTON2, &approved, asks))
                return false;
        }
    return CheckPurchaseScheduleConflicts(purchase, &approved, asks) == 0;
}

// ---------------------------------------------------------------------------------------------
// Sign-in

int CDatabase::SelectSignInActivity(const CPurchaseItem& item, uint32_t& priceListCode, DATE& date, int onlyOwn)
{
    // What the purchase item has signed in to already: price-list code and date.
    std::vector<std::pair<uint32_t, DATE>> used;
    for (const auto& t : item.m_Tokens)
        if (t->m_cState == 'U' && t->m_nActivity != NO_CODE && (t->IsKindTN() || item.m_cKind == 's'))
            used.push_back({t->m_nActivity, t->m_dDate});
    auto isUsed = [&](uint32_t code, DATE when) {
        for (const auto& [c, d] : used)
            if (c == code && IsSameMinute(d, when)) return true;
        return false;
    };

    // Open for sign-in: on today's date and not yet over.
    const DATE now = GetNow();
    std::vector<std::pair<uint32_t, DATE>> choices;
    std::vector<std::pair<uint32_t, std::string>> lines;
    for (const stIndex& e : *GetItemList(TABLE_PRICELIST)) {
        const CPriceListItem* p = static_cast<const CPriceListItem*>(e.pItem);
        if (onlyOwn == 1 && p->m_nCode != item.m_nPriceListCode) continue;
        for (DATE d : p->m_Dates) {
            if (!IsSameDay(d, now) || d + std::max(p->m_nDuration, 0) / 1440.0 <= now) continue;
            if (isUsed(p->m_nCode, d)) continue;
            lines.push_back({static_cast<uint32_t>(lines.size()),
                             Format("%s %s", p->m_sName.c_str(), FormatDateTime(d, "%A %B %d, %Y, %I:%M%p").c_str())});
            choices.push_back({p->m_nCode, d});
        }
    }
    if (lines.empty()) {
        GetResponse("No activities scheduled for today remaining for sign-in.", MB_OK);
        return -1;
    }
    const int32_t chosen = Ui().SelectOne("Select activity", lines);
    if (chosen < 0 || static_cast<size_t>(chosen) >= choices.size()) return -1;
    priceListCode = choices[static_cast<size_t>(chosen)].first;
    date = choices[static_cast<size_t>(chosen)].second;
    return chosen;
}
