// CReports: the studio's activities: the most recent activity of each person, the count and
// roster of studio activities, what the studio still owes, and the lessons each teacher taught.

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/DialogGetDate.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "reports/Reports.h"
#include "common/ListHelpers.h"

namespace {

// Dates before the program's earliest valid date (1 January 1996) stand for no date.
DATE EarliestValidDate()
{
    // Builds the studio's text reports by filling an stTextReport plan and handing it to
    // RunTextReport. An fnSelect callback asks the user for a date, item or period and sets the
    // title. fnCollect gathers rows into locals and returns false after telling the user there is
    // nothing to report. fnBody writes the rows with AddLine. The callbacks capture those locals
    // by reference, so each plan is run before its method returns, and the body reads what select
    // and collect left behind. The data comes from the person, purchase and price-list tables,
    // walking each purchase's items and their schedule tokens.
    static const DATE date = MakeDate(1996, 1, 1, 0, 0);
    return date;
}

}  // namespace

// Lists one line per person from the database's activity summary: the teachers' summary when kind
// is 'E', the students' for any other kind. The lines can be limited to activity before a date the
// user picks.
void CReports::MostRecentActivityReport(char kind)
{
    DATE before = 0.0;
    std::vector<std::string> lines;
    stTextReport plan;
    plan.nBodySlot = 28;
    plan.nHeadSlot = 29;
    plan.sHeading = "Name\tDate\tDescription";
    plan.fnSelect = [&] {
        CDialogGetDate dialog(m_pDB);
        dialog.m_nWithTime = 0;
        if (dialog.DoModal() != ui::IDOK) return false;
        before = dialog.m_dDate;
        // A dialog date of 0.0 means no cutoff: the title drops the date and the filter in
        // fnCollect keeps every line.
        plan.sTitle = before == 0.0 ? std::string("\tMost recent activity report")
                                    : Format("\tMost recent activity report before %s", FormatDay(before).c_str());
        return true;
    };
    plan.fnCollect = [&] {
        std::vector<stActivityLine> latest;
        if (kind == 'E')
            m_pDB->MakeTeacherActivitySummary(latest);
        else
            m_pDB->MakeStudentActivitySummary(latest);
        for (const stActivityLine& line : latest) {
            // The test is >=, so a line dated exactly at the cutoff is dropped along with
            // everything later.
            if (before != 0.0 && line.dDate >= before) continue;
            // A line of nobody (a lesson without a teacher, a deleted person) names no one.
            if (!m_pDB->GetItem(TABLE_PERSON, line.nPerson)) continue;
            std::string name;
            m_pDB->GetPersonName(name, line.nPerson, 1);
            lines.push_back(Format("%s\t%s\t%s", name.c_str(), FormatDateTime(line.dDate, "%A %B %d, %Y").c_str(),
                                   line.sText.c_str()));
        }
        if (lines.empty()) {
            GetResponse("Nothing to report.", MB_OK);
            return false;
        }
        // Each line begins with the person's name, so sorting the whole lines orders the report by
        // person.
        SortStringsByLetters(lines);
        return true;
    };
    plan.fnBody = [&] {
        for (const std::string& line : lines) AddLine(line);
    };
    RunTextReport(plan);
}

// Adds one to the gentlemen counter for each partner of gender 'M' and one to the ladies counter
// for each of gender 'F'. The partners are the purchase's person and second person. A null
// counter, a missing second person (NO_CODE) or any other gender adds nothing. Example: a couple
// of 'M' and 'F' raises each counter by 1.
void CReports::CountPartnersByGender(const CPurchaseRecord& purchase, uint32_t* gentlemen, uint32_t* ladies)
{
    for (uint32_t person : {purchase.m_nPerson, purchase.m_nSecondPerson}) {
        if (person == NO_CODE) continue;
        const char gender = m_pDB->GetPersonField5(person);
        if (gender == 'M' && gentlemen) ++*gentlemen;
        if (gender == 'F' && ladies) ++*ladies;
    }
}

// Counts gentlemen and ladies per studio activity (price-list kind 's') and per moment, over the
// 'U' tokens of active purchases. There is no select step.
void CReports::ActivityCountReport()
{
    std::vector<stActivityCount> rows;
    stTextReport plan;
    plan.nBodySlot = 28;
    plan.nHeadSlot = 29;
    plan.bGuard = false;
    plan.sTitle = "\tActivity count report";
    plan.sHeading = "Activity\tDate\tGentlemen\tLadies";
    plan.fnCollect = [&] {
        // Rows by activity and moment, kept in the order first met.
        std::map<std::pair<uint32_t, DATE>, size_t> rowOf;
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PURCHASE)) {
            const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(e.pItem);
            if (purchase.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
            for (const auto& item : purchase.m_Items)
                for (const auto& token : item->m_Tokens) {
                    // Only tokens in state 'U' that name an activity are counted.
                    if (token->m_cState != 'U' || token->m_nActivity == NO_CODE) continue;
                    const CPriceListItem* activity =
                        static_cast<const CPriceListItem*>(m_pDB->GetItem(TABLE_PRICELIST, token->m_nActivity));
                    if (!activity || activity->m_cKind != 's') continue;
                    // try_emplace stores rows.size() only for a new pair. Example: two tokens for
                    // activity 7 at the same moment. The first adds row 0 with added true; the
                    // second finds row 0 with added false, and both add into it.
                    auto [at, added] = rowOf.try_emplace(std::make_pair(token->m_nActivity, token->m_dDate), rows.size());
                    if (added) rows.push_back({token->m_nActivity, token->m_dDate, 0, 0});
                    stActivityCount& row = rows[at->second];
                    // Partners are added once per matching token, so a purchase with two such
                    // tokens at one moment counts its partners twice.
                    CountPartnersByGender(purchase, &row.nGentlemen, &row.nLadies);
                }
        }
        return true;
    };
    plan.fnBody = [&] {
        for (const stActivityCount& row : rows) {
            const CPriceListItem* activity =
                static_cast<const CPriceListItem*>(m_pDB->GetItem(TABLE_PRICELIST, row.nActivity));
            // An activity no longer in the price list prints with an empty name.
            AddLine(Format("%s\t%s\t%u\t%u", activity ? activity->m_sName.c_str() : "",
                           FormatDateTime(row.dDate, "%m/%d/%Y %I:%M%p").c_str(), row.nGentlemen, row.nLadies));
        }
    };
    RunTextReport(plan);
}

// Shows a menu of studio items (price-list kind 's'), then lists the purchaser names of every
// active purchase holding the chosen item.
void CReports::PurchaserRosterReport()
{
    uint32_t chosen = NO_CODE;
    stTextReport plan;
    plan.nBodySlot = 28;
    plan.nHeadSlot = 29;
    plan.fnSelect = [&] {
        CDialogMenu menu(m_pDB, "Select item", 'S', 'N', -1, 0, "");
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PRICELIST)) {
            const CPriceListItem& item = *static_cast<const CPriceListItem*>(e.pItem);
            if (item.m_cKind == 's') menu.AddItem(item.m_nCode, Format("%s [Code %u]", item.m_sName.c_str(), item.m_nCode));
        }
        const int result = menu.DoModal();
        // DoModal returns the chosen item's code; a result below 1 ends the report without output.
        if (result < 1) return false;
        chosen = static_cast<uint32_t>(result);
        const CPriceListItem* item = static_cast<const CPriceListItem*>(m_pDB->GetItem(TABLE_PRICELIST, chosen));
        if (!item) return false;
        plan.sTitle = Format("\tRoster of purchasers for %s", item->m_sName.c_str());
        return true;
    };
    plan.fnBody = [&] {
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PURCHASE)) {
            const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(e.pItem);
            if (purchase.m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
            for (const auto& item : purchase.m_Items) {
                // A purchase holding the chosen item on several lines lists its names once per
                // line.
                if (item->m_nPriceListCode != chosen) continue;
                std::string first, second;
                m_pDB->GetPersonName(first, purchase.m_nPerson, 0);
                // A couple prints as "first/second"; a single purchaser prints the name alone.
                if (purchase.m_nSecondPerson != NO_CODE) {
                    m_pDB->GetPersonName(second, purchase.m_nSecondPerson, 0);
                    AddLine(Format("%s/%s", first.c_str(), second.c_str()));
                } else {
                    AddLine(first);
                }
            }
        }
    };
    RunTextReport(plan);
}

// Mode 'O' lists what the studio still owes and mode 'M' lists missed appointments. Any mode other
// than 'M' takes the obligations path, only with an empty title.
void CReports::ObligationsReport(char mode)
{
    std::vector<stDataToken> entries;
    stTextReport plan;
    plan.nBodySlot = 14;
    plan.nHeadSlot = 15;
    plan.nBlankSlot = 7;
    plan.bBlankAfterTitle = false;
    plan.sTitle = mode == 'O' ? "\tCurrent Studio Obligations" : mode == 'M' ? "\tMissed appointments" : "";
    plan.sHeading = "Item\tDate\tDescription";
    plan.cHeadingKind = '-';
    plan.fnCollect = [&] {
        const DATE now = GetNow();
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PURCHASE)) {
            CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(e.pItem);
            if (purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
            for (size_t i = 0; i < purchase->m_Items.size(); ++i) {
                const CPurchaseItem& item = *purchase->m_Items[i];
                // merged and hasMerged are reset for each item, so unscheduled units merge only
                // within one item.
                size_t merged = 0;
                bool hasMerged = false;
                for (size_t j = 0; j < item.m_Tokens.size(); ++j) {
                    const CScheduleToken& token = *item.m_Tokens[j];
                    if (DiagnosticLevel > 0)
                        WriteDiagnosticFormat(" Test ScheduleToken for purchasers %u/%u, teacher %u, %s\n",
                                              purchase->m_nPerson, purchase->m_nSecondPerson, token.m_nField8,
                                              token.GetText(item, purchase->m_sDescription, m_pDB).c_str());
                    // Used tokens ('U') are neither owed nor missed.
                    if (token.m_cState == 'U') continue;
                    // TN tokens of an item the purchase reports as blocked are left out.
                    if (token.IsKindTN() && purchase->IsItemBlocked(item, nullptr)) continue;
                    // The entry of an unscheduled unit is undated; the token keeps its own date.
                    stDataToken entry = MakeDataToken('T', token.m_cState == 'N' ? 0.0 : token.m_dDate, purchase,
                                                      static_cast<int32_t>(i), static_cast<int32_t>(j));
                    // A count of 0 prints the line without the "(n)" prefix.
                    entry.count = 0;  // no count
                    if (mode == 'M') {
                        // A missed appointment is a PS token still in state 'S' whose date is
                        // already past; these entries are never merged.
                        if (token.IsKindPS() && token.m_cState == 'S' && token.m_dDate < now) entries.push_back(entry);
                        continue;
                    }
                    // Within one item, the first unscheduled PS token becomes an entry with count
                    // 1 and later ones only raise that count. Example: three such tokens print as
                    // one "(3)" line.
                    if (token.IsKindPS() && token.m_cState == 'N') {
                        if (hasMerged) {
                            // merged is an index rather than a pointer because later push_back
                            // calls may move the vector's storage.
                            ++entries[merged].count;
                            continue;
                        }
                        entry.count = 1;
                        merged = entries.size();
                        hasMerged = true;
                    }
                    entries.push_back(entry);
                }
            }
        }
        m_pDB->ArrangeScheduleEntries(entries);
        return true;
    };
    plan.fnBody = [&] {
        for (const stDataToken& entry : entries) {
            // Unscheduled entries carry date 0.0, which falls before the earliest valid date, so
            // they print "Unscheduled".
            const std::string date = entry.date < EarliestValidDate() ? std::string("Unscheduled") : FormatDay(entry.date);
            std::string item, shortText, description;
            m_pDB->MakeScheduleText(&entry, item, shortText, description, 1);
            if (entry.count > 0)
                AddLine(Format("(%i) %s\t%s\t%s", static_cast<int>(entry.count), item.c_str(), date.c_str(),
                               description.c_str()));
            else
                AddLine(Format("%s\t%s\t%s", item.c_str(), date.c_str(), description.c_str()));
        }
    };
    RunTextReport(plan);
}

// Lists, under each teacher (person type 'E'), the dated lessons taught in a period the user
// chooses.
void CReports::LessonsTaughtReport()
{
    DATE start = 0.0, end = 0.0;
    std::vector<stDataToken> entries;
    stTextReport plan;
    plan.nBodySlot = 28;
    plan.nHeadSlot = 29;
    plan.fnSelect = [&] {
        if (!AskReportDates(start, end)) return false;
        plan.sTitle = Format("\tReport on lessons for teachers in period %s - %s", FormatDay(start).c_str(),
                             FormatDay(end).c_str());
        return true;
    };
    // The lessons taught, by the rule every figure of teachers' lessons uses; each entry keeps
    // the teacher it counts for through the ordering.
    using Key = std::tuple<char, const void*, int32_t, int32_t>;
    // An entry is identified by its type, record and two indexes. This value-based key still
    // matches after ArrangeScheduleEntries has reordered the vector.
    auto keyOf = [](const stDataToken& entry) { return Key{entry.type, entry.record, entry.index1, entry.index2}; };
    std::map<Key, uint32_t> teacherOf;
    plan.fnCollect = [&] {
        for (const CDatabase::stTaughtLesson& lesson : m_pDB->CollectTaughtLessons(start, end)) {
            // Only lessons whose cActivity is 'U' are reported.
            if (lesson.cActivity != 'U') continue;
            // If two lessons give the same key, the later teacher overwrites the earlier one.
            teacherOf[keyOf(lesson.entry)] = lesson.nTeacher;
            entries.push_back(lesson.entry);
        }
        m_pDB->ArrangeScheduleEntries(entries);
        return true;
    };
    plan.fnBody = [&] {
        // The entries of each teacher, in report order.
        std::map<uint32_t, std::vector<const stDataToken*>> byTeacher;
        // Every entry's key was stored in fnCollect, so operator[] finds a teacher here. The
        // pointers stay valid because entries does not change during the body.
        for (const stDataToken& entry : entries) byTeacher[teacherOf[keyOf(entry)]].push_back(&entry);
        // Every teacher gets a heading, with "None" when no lessons fall to that teacher. Lessons
        // credited to a person who is not of type 'E' print nowhere.
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PERSON)) {
            const CPerson& person = *static_cast<const CPerson*>(e.pItem);
            if (person.m_cType != 'E') continue;
            AddBlankLine(28);
            SetLineFormat(29, 'H');
            AddLine(Format("%s %s", person.m_sFirstName.c_str(), person.m_sLastName.c_str()));
            SetLineFormat(28, '-');
            auto found = byTeacher.find(person.m_nCode);
            if (found == byTeacher.end()) {
                AddLine("None");
                continue;
            }
            for (const stDataToken* entry : found->second) {
                std::string kind, shortText, description;
                m_pDB->MakeScheduleText(entry, kind, shortText, description, 0);
                AddLine(Format("%s\t%s", FormatDay(entry->date).c_str(), description.c_str()));
            }
        }
    };
    RunTextReport(plan);
}
