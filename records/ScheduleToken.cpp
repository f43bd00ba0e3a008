/*
 * Handles reading, writing, comparing and describing one token of a purchase item. ReadRecord
 * fills a scratch token, checks the reader, clears the date of an unused token, and only then
 * replaces this one. GetText chooses its wording first by kind, with 'p' and 's' forming their own
 * family, and then by state. It takes the item word from the item's type category when one can be
 * looked up.
 */
#include "records/ScheduleToken.h"

#include "records/PurchaseItem.h"
#include "platform/host/Format.h"

// A new token is stamped with the current user and moment.
CScheduleToken::CScheduleToken() : m_cStampUser(GetStampUserCode()), m_dStampDate(GetNow())
{
}

CScheduleToken::CScheduleToken(RecordToRead)
    : m_cStampUser(0), m_dStampDate(0.0)
{
}

bool CScheduleToken::ReadRecord(CRecordReader& r)
{
    // Reading into a scratch token leaves this one untouched when the reader turns out invalid.
    CScheduleToken t{RecordToRead{}};
    uint8_t version = 0;
    GetByte(r, version);
    if (version != CURRENT_VERSION)
        r.NoteOtherVersion();
    GetByte(r, t.m_cKind);
    GetByte(r, t.m_cState);
    GetDouble(r, t.m_dDate);
    GetUInt32(r, t.m_nLessonValue);
    if (version >= 1)
        GetUInt32(r, t.m_nSplitCount);
    if (version >= 2)
        GetUInt32(r, t.m_nActivity);
    GetUInt32(r, t.m_nField8);
    GetUInt32(r, t.m_nField9);
    GetByte(r, t.m_cStampUser);
    GetDouble(r, t.m_dStampDate);
    if (!r.IsValid())
        return false;
    // A token not yet used has no meaningful date, so whatever date was stored is dropped.
    if (t.m_cState == 'N')
        t.m_dDate = 0.0;
    t.m_nVersion = CURRENT_VERSION;
    *this = std::move(t);
    return true;
}

bool CScheduleToken::WriteRecord(CRecordWriter& w) const
{
    PutByte(w, CURRENT_VERSION);
    PutByte(w, m_cKind);
    PutByte(w, m_cState);
    PutDouble(w, m_dDate);
    PutUInt32(w, m_nLessonValue);
    PutUInt32(w, m_nSplitCount);
    PutUInt32(w, m_nActivity);
    PutUInt32(w, m_nField8);
    PutUInt32(w, m_nField9);
    PutByte(w, m_cStampUser);
    PutDouble(w, m_dStampDate);
    return w.IsValid();
}

void CScheduleToken::CopyFrom(const CScheduleToken& other)
{
    Stored(*this) = Stored(other);
}

bool CScheduleToken::IsEqual(const CScheduleToken& other) const
{
    return Stored(*this) == Stored(other);
}

std::string CScheduleToken::GetText(const CPurchaseItem& item, const std::string& purchaseText,
                                    const ICategoryNames* categories) const
{
    std::string itemWord = "item";
    // NO_CODE means the item has no type, so no lookup is tried and the word stays "item".
    if (categories && item.m_nType != NO_CODE) {
        std::string name;
        if (categories->LookupCategoryName(item.m_nType, name))
            itemWord = name;
    }
    // A cancelled token shows when it was stamped, and the other states show the token's own date.
    std::string date = FormatDateTime(m_cState == 'c' ? m_dStampDate : m_dDate, "%m/%d/%Y, %I:%M%p");
    const char* word = itemWord.c_str();
    const char* text = purchaseText.c_str();

    if (IsKindPS()) {
        // For example, a split count of 3 appends " [Split 3 times]". A count of 0 appends
        // nothing.
        std::string split = m_nSplitCount > 0 ? Format(" [Split %u times]", m_nSplitCount) : "";
        switch (m_cState) {
        case 'N': return Format("Unscheduled %s from purchase %s%s", word, text, split.c_str());
        case 'S':
            return Format("%s Scheduled %s from purchase %s%s", date.c_str(), word, text,
                          split.c_str());
        case 'U':
            return Format("%s Used %s from purchase %s%s", date.c_str(), word, text, split.c_str());
        case 'c':
            return Format("Cancelled %s, %s from purchase %s%s", date.c_str(), word, text,
                          split.c_str());
        }
        return "Unrecognized item";
    }

    // Only the two templates that differ by kind are chosen here. Kinds 'D' and 'C' say "Applied"
    // instead of "Used", and 'T' reads as limited time.
    const char* unscheduled = "Unscheduled %s from purchase %s";
    const char* used = "%s Used %s from purchase %s";
    switch (m_cKind) {
    case 'T': unscheduled = "Limited time (unlimited usage) %s from purchase %s"; break;
    case 'D':
    case 'C': used = "%s Applied %s from purchase %s"; break;
    }
    switch (m_cState) {
    case 'N':
        // An unused token of kind 'N' also reports how many of the item's tokens remain unused.
        if (m_cKind == 'N')
            return Format("Limited quantity item %s from purchase %s, %u remaining", word, text,
                          item.GetUnusedCount());
        return Format(unscheduled, word, text);
    case 'S': return Format("%s Scheduled %s from purchase %s", date.c_str(), word, text);
    case 'U': return Format(used, date.c_str(), word, text);
    }
    // States outside N, S and U, 'c' included, have no line for kinds other than 'p' and 's'.
    return "Unrecognized item";
}
