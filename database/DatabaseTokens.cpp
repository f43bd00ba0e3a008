// CDatabase: the schedule token service. Every change to a purchase's lesson and activity tokens
// (use, cancel, give back, schedule, status edit, split, unsplit) is made here, on the caller's
// own purchase or, when saved, on a copy of the stored purchase under the database lock.

#include "database/Database.h"

#include <algorithm>
#include <memory>

#include "common/QuestionBox.h"

namespace {

// The item the token shown belongs to in `purchase` now: the one at the place it was shown at
// while its fields are the same, else the one item with the same fields; -1 when none or several
// (a twin item's lessons are never taken for the shown item's).
int FindNamedItem(const CPurchaseRecord& purchase, const stShownToken& shown)
{
    const auto& items = purchase.m_Items;
    if (shown.itemHint < items.size() && items[shown.itemHint]->HasSameFields(shown.item))
        return static_cast<int>(shown.itemHint);
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]->HasSameFields(shown.item)) continue;
        if (found >= 0) return -1;
        found = static_cast<int>(i);
    }
    return found;
}

// Where the token shown is in `purchase` now, within the item it names: the place it was shown at
// first, else any place of that item; false when the item does not hold it unchanged. Tokens in
// `taken` were found for other tokens shown already and are passed over.
bool FindToken(const CPurchaseRecord& purchase, const stShownToken& shown, size_t& item, size_t& token,
               const std::vector<const CScheduleToken*>& taken = {})
{
    if (!shown.named) return false;
    const int named = FindNamedItem(purchase, shown);
    if (named < 0) return false;
    const auto& tokens = purchase.m_Items[static_cast<size_t>(named)]->m_Tokens;
    auto fits = [&](size_t t) {
        return tokens[t]->IsEqual(shown.token) && std::find(taken.begin(), taken.end(), tokens[t].get()) == taken.end();
    };
    size_t at = shown.tokenHint;
    if (at >= tokens.size() || !fits(at)) {
        at = 0;
        while (at < tokens.size() && !fits(at)) ++at;
        if (at == tokens.size()) return false;
    }
    item = static_cast<size_t>(named);
    token = at;
    return true;
}

bool IsTimeOrQuantity(const CPurchaseItem& item) { return item.m_cKind == 'T' || item.m_cKind == 'N'; }

// Puts `edited` in place of token `at`, keeping the item's unused tokens in step. False when a
// quantity item has no use left to take.
bool PutToken(CPurchaseItem& item, size_t at, const CScheduleToken& edited)
{
    CScheduleToken* current = item.m_Tokens[at].get();
    const char from = current->m_cState;
    const char to = edited.m_cState;
    if (!IsTimeOrQuantity(item) || from == to || (from != 'N' && to != 'N')) {
        current->CopyFrom(edited);
        if (to == 'N') current->m_dDate = 0.0;  // as an unscheduled token reads back
        return true;
    }
    if (from == 'N') {
        // One of the remaining uses is taken: it gets a token of its own.
        if (item.m_cKind == 'N' && to == 'U' && item.GetUnusedCount() == 0) return false;
        auto taken = std::make_unique<CScheduleToken>();
        taken->CopyFrom(edited);
        item.m_Tokens.push_back(std::move(taken));
        // A time pass keeps its unused token; a quantity item keeps one while uses remain.
        if (item.m_cKind == 'N') item.SetTokenState(current, to);
        return true;
    }
    // A use given back: its token goes, and the item has an unused token again.
    std::unique_ptr<CScheduleToken> removed = std::move(item.m_Tokens[at]);
    item.m_Tokens.erase(item.m_Tokens.begin() + static_cast<std::ptrdiff_t>(at));
    if (item.CountTokens('N') == 0) {
        CScheduleToken* given = removed.get();
        item.SetTokenState(given, 'N');
    }
    return true;
}

void Stamp(CScheduleToken& token, uint8_t user)
{
    token.m_cStampUser = user;
    token.m_dStampDate = GetNow();
}

// Runs `change` on the purchase: directly (save 0) or on the stored purchase under the lock (save
// 1), the caller's purchase then taking the stored result. `change` gets the purchase to change
// and gives false when the tokens it was asked about are no longer there as seen.
int ApplyTokenChange(CDatabase& db, CPurchaseRecord* purchase, int save,
                            const std::function<bool(CPurchaseRecord&, bool& gone)>& change)
{
    if (purchase == nullptr) return 0;
    bool gone = false;
    int result = 0;
    if (save != 1) {
        result = change(*purchase, gone) ? 1 : 0;
    } else {
        const uint32_t code = purchase->m_nCode;
        result = db.ChangeItem(TABLE_PURCHASE, code,
                               [&](void* copy) { return change(*static_cast<CPurchaseRecord*>(copy), gone); });
        void* stored = db.GetItem(TABLE_PURCHASE, code);
        if (result == 1 && stored != nullptr && stored != purchase) db.CopyItem(TABLE_PURCHASE, stored, purchase, 0);
    }
    if (gone) GetResponse(CDatabase::kChangedElsewhere, MB_OK);
    return result;
}

// One token changed by `edit` on a copy of it, then put back through PutToken.
int EditOneToken(CDatabase& db, CPurchaseRecord* purchase, const stShownToken& shown, int save,
                 const std::function<bool(CScheduleToken& copy)>& edit)
{
    return ApplyTokenChange(db, purchase, save, [&](CPurchaseRecord& p, bool& gone) {
        size_t item = 0, at = 0;
        if (!FindToken(p, shown, item, at)) {
            gone = true;
            return false;
        }
        CPurchaseItem& owner = *p.m_Items[item];
        CScheduleToken copy;
        copy.CopyFrom(*owner.m_Tokens[at]);
        if (!edit(copy)) return false;
        return PutToken(owner, at, copy);
    });
}

}  // namespace

bool CDatabase::FindShownToken(const CPurchaseRecord& purchase, const stShownToken& shown, size_t& item,
                               size_t& token)
{
    return FindToken(purchase, shown, item, token);
}

stShownToken CDatabase::ShowToken(const CPurchaseRecord& purchase, size_t item, size_t token)
{
    stShownToken shown;
    shown.itemHint = item;
    shown.tokenHint = token;
    if (item < purchase.m_Items.size() && token < purchase.m_Items[item]->m_Tokens.size()) {
        shown.item.CopyFieldsFrom(*purchase.m_Items[item]);
        shown.token.CopyFrom(*purchase.m_Items[item]->m_Tokens[token]);
        shown.named = true;
    }
    return shown;
}

int CDatabase::UseToken(CPurchaseRecord* purchase, const stShownToken& shown, uint32_t activity, uint32_t teacher,
                        DATE date, int save)
{
    return EditOneToken(*this, purchase, shown, save, [&](CScheduleToken& t) {
        if (t.m_cState == 'U') return false;
        // A class lesson is taken at the class, whenever the student signed in.
        const bool atClass = IsLessonOnClassDate(t);
        t.m_cState = 'U';
        if (activity != NO_CODE) t.m_nActivity = activity;
        if (teacher != NO_CODE) t.m_nField8 = teacher;
        if (date != 0.0 && !atClass) t.m_dDate = date;
        Stamp(t, GetCurrentUserCode());
        return true;
    });
}

int CDatabase::CancelToken(CPurchaseRecord* purchase, const stShownToken& shown, int save)
{
    return EditOneToken(*this, purchase, shown, save, [this](CScheduleToken& t) {
        t.m_cState = t.m_cState == 'c' ? 'N' : 'c';
        Stamp(t, GetCurrentUserCode());
        return true;
    });
}

int CDatabase::MarkTokenUnused(CPurchaseRecord* purchase, const stShownToken& shown, int save)
{
    return EditOneToken(*this, purchase, shown, save, [this](CScheduleToken& t) {
        if (t.m_cState == 'N') return false;
        t.m_cState = 'N';
        t.m_dDate = 0.0;
        Stamp(t, GetCurrentUserCode());
        return true;
    });
}

int CDatabase::SetTokenStatus(CPurchaseRecord* purchase, const stShownToken& shown, const CScheduleToken& edited,
                              int save)
{
    return EditOneToken(*this, purchase, shown, save, [&](CScheduleToken& t) {
        if (t.IsEqual(edited)) return false;
        t.CopyFrom(edited);
        return true;
    });
}

int CDatabase::ScheduleTokens(CPurchaseRecord* purchase, const std::vector<stTokenDate>& dates, int save)
{
    if (purchase == nullptr || dates.empty()) return 0;
    return ApplyTokenChange(*this, purchase, save, [&](CPurchaseRecord& p, bool& gone) {
        // Found first, changed after: a time or quantity item's tokens move as they change. Each
        // token is found for one token shown at most. One not found is gone, unless a token
        // alike was found for another: alike unused tokens are one as another, and the one
        // missing was taken meanwhile, so its date is left out.
        std::vector<const CScheduleToken*> found(dates.size(), nullptr);
        std::vector<size_t> items(dates.size(), 0);
        for (size_t i = 0; i < dates.size(); ++i) {
            size_t at = 0;
            if (FindToken(p, dates[i].shown, items[i], at, found)) found[i] = p.m_Items[items[i]]->m_Tokens[at].get();
        }
        for (size_t i = 0; i < dates.size(); ++i) {
            if (found[i] != nullptr) continue;
            const stShownToken& missing = dates[i].shown;
            bool alikeFound = false;
            for (size_t j = 0; j < dates.size(); ++j)
                alikeFound = alikeFound || (found[j] != nullptr && dates[j].shown.item.HasSameFields(missing.item) &&
                                            dates[j].shown.token.IsEqual(missing.token));
            if (!alikeFound) {
                gone = true;
                return false;
            }
        }
        bool changed = false;
        for (size_t i = 0; i < dates.size(); ++i) {
            if (found[i] == nullptr) continue;
            CPurchaseItem& owner = *p.m_Items[items[i]];
            const auto it = std::find_if(owner.m_Tokens.begin(), owner.m_Tokens.end(),
                                         [&](const auto& t) { return t.get() == found[i]; });
            if (it == owner.m_Tokens.end()) continue;
            CScheduleToken copy;
            copy.CopyFrom(**it);
            copy.m_cState = dates[i].date == 0.0 ? 'N' : 'S';
            copy.m_dDate = dates[i].date;
            Stamp(copy, GetCurrentUserCode());
            changed = PutToken(owner, static_cast<size_t>(it - owner.m_Tokens.begin()), copy) || changed;
        }
        return changed;
    });
}

int CDatabase::SplitToken(CPurchaseRecord* purchase, const stShownToken& shown, int save)
{
    if (shown.named && shown.token.m_cKind != 'p') return 0;
    return ApplyTokenChange(*this, purchase, save, [&](CPurchaseRecord& p, bool& gone) {
        size_t item = 0, at = 0;
        if (!FindToken(p, shown, item, at)) {
            gone = true;
            return false;
        }
        CPurchaseItem& owner = *p.m_Items[item];
        CScheduleToken& t = *owner.m_Tokens[at];
        const int32_t half = t.m_nLessonValue / 2;
        ++t.m_nSplitCount;
        t.m_nActivity = NO_CODE;
        t.m_nLessonValue -= half;
        Stamp(t, GetCurrentUserCode());
        auto added = std::make_unique<CScheduleToken>();
        added->m_cKind = 'p';
        added->m_cState = 'N';
        added->m_dDate = 0.0;
        added->m_nLessonValue = half;
        added->m_nSplitCount = t.m_nSplitCount;
        added->m_nField8 = owner.m_nTeacher;
        Stamp(*added, GetCurrentUserCode());
        owner.m_Tokens.push_back(std::move(added));
        return true;
    });
}

std::vector<uint32_t> CDatabase::GetUnsplitPartners(const CPurchaseRecord& purchase, uint32_t item,
                                                    uint32_t token) const
{
    std::vector<uint32_t> partners;
    if (item >= purchase.m_Items.size()) return partners;
    const auto& tokens = purchase.m_Items[item]->m_Tokens;
    if (token >= tokens.size() || tokens[token]->m_nSplitCount == 0) return partners;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CScheduleToken& t = *tokens[i];
        if (i != token && t.m_cKind == 'p' && t.m_cState == 'N' && t.m_nSplitCount == tokens[token]->m_nSplitCount)
            partners.push_back(static_cast<uint32_t>(i));
    }
    return partners;
}

int CDatabase::UnsplitToken(CPurchaseRecord* purchase, const stShownToken& shown, int save)
{
    if (purchase == nullptr) return 0;
    size_t item = 0, token = 0;
    if (!FindToken(*purchase, shown, item, token)) {
        GetResponse(kChangedElsewhere, MB_OK);
        return 0;
    }
    if (shown.token.m_nSplitCount == 0) {
        GetResponse("Not a split lesson", MB_OK);
        return 0;
    }
    // The partners are named by copies before the choice is asked: the purchase may be read
    // again while the list is open.
    const std::vector<uint32_t> partners = GetUnsplitPartners(*purchase, static_cast<uint32_t>(item),
                                                              static_cast<uint32_t>(token));
    if (partners.empty()) {
        GetResponse("No other split heats from same package found for combine", MB_OK);
        return 0;
    }
    std::vector<stShownToken> offered;
    std::vector<std::pair<uint32_t, std::string>> lines;
    {
        const CPurchaseItem& owner = *purchase->m_Items[item];
        for (uint32_t i : partners) {
            lines.push_back({i, owner.m_Tokens[i]->GetText(owner, purchase->m_sDescription, this)});
            offered.push_back(ShowToken(*purchase, item, i));
        }
    }
    size_t pick = 0;
    if (offered.size() > 1) {
        const int32_t chosen = Ui().SelectOne("Select lesson to recombine with", lines);
        const auto at = std::find(partners.begin(), partners.end(), static_cast<uint32_t>(chosen));
        if (chosen < 0 || at == partners.end()) return 0;
        pick = static_cast<size_t>(at - partners.begin());
    }
    const stShownToken& partner = offered[pick];
    return ApplyTokenChange(*this, purchase, save, [&](CPurchaseRecord& p, bool& gone) {
        size_t keptItem = 0, kept = 0, joinedItem = 0, joined = 0;
        bool found = FindToken(p, shown, keptItem, kept);
        found = found && FindToken(p, partner, joinedItem, joined, {p.m_Items[keptItem]->m_Tokens[kept].get()});
        if (!found || joinedItem != keptItem) {
            gone = true;
            return false;
        }
        auto& tokens = p.m_Items[keptItem]->m_Tokens;
        CScheduleToken& t = *tokens[kept];
        t.m_nLessonValue += tokens[joined]->m_nLessonValue;
        --t.m_nSplitCount;
        Stamp(t, GetCurrentUserCode());
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(joined));
        return true;
    });
}
