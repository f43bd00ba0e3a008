// CDatabase: a studio class whose dates change takes its students along. The stored dates are
// compared with the new ones, the students booked on each date that moved or went are named and
// asked about, and once the class is stored their lessons move through the token service.

#include "database/Database.h"

#include <algorithm>

#include "common/QuestionBox.h"
#include "platform/host/Format.h"

namespace {

const char* const kClassDatePattern = "%A %B %d, %Y, %I:%M%p";

}  // namespace

std::vector<CDatabase::stClassDateMove> CDatabase::CompareClassDates(std::vector<DATE> stored,
                                                                     std::vector<DATE> edited)
{
    std::sort(stored.begin(), stored.end());
    std::sort(edited.begin(), edited.end());
    std::vector<DATE> went, came;
    std::set_difference(stored.begin(), stored.end(), edited.begin(), edited.end(), std::back_inserter(went));
    std::set_difference(edited.begin(), edited.end(), stored.begin(), stored.end(), std::back_inserter(came));
    std::vector<stClassDateMove> moves;
    for (size_t i = 0; i < went.size(); ++i) moves.push_back({went[i], i < came.size() ? came[i] : 0.0});
    return moves;
}

std::vector<CDatabase::stClassLessons> CDatabase::FindClassLessons(uint32_t code,
                                                                   const std::vector<stClassDateMove>& moves)
{
    std::vector<stClassLessons> found;
    const std::vector<stIndex>* purchases = GetItemList(TABLE_PURCHASE);
    // An empty move list means no date went, so no purchase needs scanning.
    if (purchases == nullptr || moves.empty()) return found;
    for (const stIndex& entry : *purchases) {
        const auto* purchase = static_cast<const CPurchaseRecord*>(entry.pItem);
        // Retired purchases keep their lessons where they are.
        if (purchase == nullptr || IsItemRetired(purchase)) continue;
        stClassLessons lessons;
        lessons.purchase = purchase->m_nCode;
        lessons.person = purchase->m_nPerson;
        for (size_t i = 0; i < purchase->m_Items.size(); ++i) {
            const auto& tokens = purchase->m_Items[i]->m_Tokens;
            for (size_t t = 0; t < tokens.size(); ++t) {
                const CScheduleToken& token = *tokens[t];
                // Only scheduled lessons of this class count; used or unscheduled lessons stay on
                // the dates they have.
                if (token.m_cKind != 's' || token.m_cState != 'S' || token.m_nActivity != code) continue;
                const auto move = std::find_if(moves.begin(), moves.end(),
                                               [&](const stClassDateMove& m) { return m.was == token.m_dDate; });
                // Each lesson found carries the new date of its move, 0.0 for a deleted date.
                if (move != moves.end()) lessons.moves.push_back({ShowToken(*purchase, i, t), move->now});
            }
        }
        // A purchase appears once, with all of its lessons that move, and only if it has at least
        // one.
        if (!lessons.moves.empty()) found.push_back(std::move(lessons));
    }
    return found;
}

void CDatabase::MatchClassNumber(const CPriceListItem& stored, CPriceListItem& edited)
{
    const auto count = static_cast<int32_t>(stored.m_Dates.size());
    // The count follows the dates only when dates were removed and both counts still equal the
    // stored date count: 10 dates with number 10, edited to 8 dates, gives number 8. A count the
    // clerk changed, or added dates, leave it as it is.
    if (edited.m_cKind == 's' && edited.m_Dates.size() < stored.m_Dates.size() && stored.m_nNumber == count &&
        edited.m_nNumber == count)
        edited.m_nNumber = static_cast<int32_t>(edited.m_Dates.size());
}

bool CDatabase::AskClassLessons(const CPriceListItem& stored, CPriceListItem& edited,
                                std::vector<stClassLessons>& lessons)
{
    // Cleared first, so a No or a class with no booked students leaves nothing to move.
    lessons.clear();
    MatchClassNumber(stored, edited);
    const std::vector<stClassDateMove> moves = CompareClassDates(stored.m_Dates, edited.m_Dates);
    std::vector<stClassLessons> found = FindClassLessons(stored.m_nCode, moves);
    if (found.empty()) return true;
    std::string text = "Students are booked on class dates that changed:\n";
    // The question lists each changed date with the students booked on it; dates nobody is booked
    // on are left out.
    for (const stClassDateMove& move : moves) {
        std::string names;
        for (const stClassLessons& booked : found) {
            const bool onDate = std::any_of(booked.moves.begin(), booked.moves.end(),
                                            [&](const stTokenDate& d) { return d.shown.token.m_dDate == move.was; });
            if (!onDate) continue;
            std::string name;
            GetPersonName(name, booked.person, 0);
            names += (names.empty() ? "" : "; ") + name;
        }
        if (names.empty()) continue;
        text += "\n" + FormatDateTime(move.was, kClassDatePattern) + " ";
        // CompareClassDates marks a date with no partner as 0.0.
        text += move.now == 0.0 ? std::string("deleted") : "moved to " + FormatDateTime(move.now, kClassDatePattern);
        text += ": " + names;
    }
    text += "\n\nMove their lessons with the class? Lessons on a deleted date are left unscheduled, to be "
            "booked again.\nYes: move them. No: keep them where they are.";
    const int answer = GetResponse(text, MB_YESNOCANCEL);
    // Only Cancel stops the store; No still stores the class but keeps the lessons in place.
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) lessons = std::move(found);
    return true;
}

// Runs with the list AskClassLessons filled; purchases held at another desk are skipped and named
// together in one message at the end.
void CDatabase::MoveClassLessons(const std::vector<stClassLessons>& lessons)
{
    std::string held;
    for (const stClassLessons& booked : lessons) {
        auto* purchase = static_cast<CPurchaseRecord*>(GetItem(TABLE_PURCHASE, booked.purchase));
        // A purchase gone since the question is skipped without a note.
        if (purchase == nullptr) continue;
        if (HeldByAnotherUser(TABLE_PURCHASE, booked.purchase)) {
            std::string name;
            GetPersonName(name, booked.person, 0);
            held += Format("\n%s (purchase %u)", name.c_str(), booked.purchase) + LockHolderNote(TABLE_PURCHASE, booked.purchase);
            continue;
        }
        ScheduleTokens(purchase, booked.moves, 1);
    }
    if (!held.empty())
        GetResponse("These students' lessons were not moved with the class: their purchase is open at another "
                    "desk." + held, MB_OK);
}

const CPriceListItem* CDatabase::ClassOfLesson(const CScheduleToken& token)
{
    if (token.m_nActivity == NO_CODE) return nullptr;
    const auto* item = static_cast<const CPriceListItem*>(GetItem(TABLE_PRICELIST, token.m_nActivity));
    // A price-list item counts as a class only with kind 's' and at least one date.
    return item != nullptr && item->m_cKind == 's' && !item->m_Dates.empty() ? item : nullptr;
}

bool CDatabase::IsLessonOnClassDate(const CScheduleToken& token)
{
    // Unscheduled lessons and lessons without a date are never on a class date.
    if (token.m_cState != 'S' || token.m_dDate == 0.0) return false;
    const CPriceListItem* item = ClassOfLesson(token);
    return item != nullptr && std::find(item->m_Dates.begin(), item->m_Dates.end(), token.m_dDate) != item->m_Dates.end();
}

bool CDatabase::IsLessonOffClass(const CScheduleToken& token)
{
    // Unlike IsLessonOnClassDate, the lesson itself must be of kind 's'; a class with no dates
    // makes no lesson off it.
    if (token.m_cKind != 's' || token.m_cState != 'S' || token.m_nActivity == NO_CODE) return false;
    const auto* item = static_cast<const CPriceListItem*>(GetItem(TABLE_PRICELIST, token.m_nActivity));
    if (item == nullptr || item->m_cKind != 's' || item->m_Dates.empty()) return false;
    return std::find(item->m_Dates.begin(), item->m_Dates.end(), token.m_dDate) == item->m_Dates.end();
}
