/*
 * Stores, loads and expands schedule items. The record is read into a scratch object and moved
 * into this one only when the reader reports the record complete. The writer always emits every
 * field of the current version. The store overloads hand the record to shared store helpers, and
 * SaveRecord files it under TABLE_SCHEDULE by its code. BuildOccurrences turns the repeat rule,
 * dates and per-occurrence changes into the in-memory m_Occurrences list, which FindCode's change
 * indices refer to.
 */
#include "records/ScheduleRecord.h"

#include <cmath>

namespace {
// 1 January 100 and 31 December 9999, the range the calendar arithmetic handles.
constexpr DATE kFirstCalendarDate = -657434.0;
constexpr DATE kLastCalendarDate = 2958465.0;
}

CScheduleRecord::CScheduleRecord()
    : m_cStamp1User(GetStampUserCode()),
      m_dStamp1Date(GetNow()),
      m_cStamp2User(m_cStamp1User),
      m_dStamp2Date(m_dStamp1Date)
{
}

CScheduleRecord::CScheduleRecord(RecordToRead)
    : m_cStamp1User(0), m_dStamp1Date(0.0), m_cStamp2User(0), m_dStamp2Date(0.0)
{
}

uint32_t CScheduleRecord::ReadRecord(IRecordStore& store)
{
    return ReadRecordFromStore(*this, store);
}

bool CScheduleRecord::ReadRecord(CRecordReader& r)
{
    CScheduleRecord s{RecordToRead{}};
    uint8_t version = 0;
    // The sequence word comes before the version byte, so it is read whatever the version.
    GetUInt32(r, s.m_nSequence);
    GetByte(r, version);
    if (version != CURRENT_VERSION)
        r.NoteOtherVersion();
    GetUInt32(r, s.m_nCode);
    GetUInt32(r, s.m_nTeacher);
    GetUInt32(r, s.m_nStudent);
    GetUInt32(r, s.m_nRoom);
    GetString(r, s.m_sText);
    GetByte(r, s.m_cRepeat);
    GetDouble(r, s.m_dFirstDate);
    GetDouble(r, s.m_dLastDate);
    if (version >= 5)
        GetUInt32(r, s.m_nDuration);
    // Version 3 onward stores the kind as a byte, followed by the self-check-in flag and the price
    // list. Version 2 stores a 32-bit kind plus the price list, and version 1 stores only the
    // 32-bit kind.
    if (version >= 3) {
        GetByte(r, s.m_cKind);
        GetByte(r, s.m_cSelfCheckIn);
        GetUInt32(r, s.m_nPriceListCode);
    } else if (version >= 1) {
        // Versions 1 and 2 kept the kind in the low byte of a 32-bit value.
        uint32_t kind = 0;
        GetUInt32(r, kind);
        s.m_cKind = static_cast<char>(kind & 0xFF);
        if (version == 2)
            GetUInt32(r, s.m_nPriceListCode);
    }
    if (version >= 4)
        GetCodeValueArray(r, s.m_Changes);
    GetStamps(r, s, StampOrder::UserFirst);
    if (!r.IsComplete())
        return false;
    s.m_nVersion = CURRENT_VERSION;
    // The occurrence list is not stored, so the list built for this object is carried over rather
    // than lost to the scratch object's empty one.
    s.m_Occurrences = std::move(m_Occurrences);
    *this = std::move(s);
    return true;
}

uint32_t CScheduleRecord::WriteRecord(IRecordStore& store, std::string* error) const
{
    return WriteRecordToStore(*this, store, error);
}

bool CScheduleRecord::WriteRecord(CRecordWriter& w) const
{
    PutUInt32(w, m_nSequence);
    PutByte(w, CURRENT_VERSION);
    PutUInt32(w, m_nCode);
    PutUInt32(w, m_nTeacher);
    PutUInt32(w, m_nStudent);
    PutUInt32(w, m_nRoom);
    PutString(w, m_sText);
    PutByte(w, m_cRepeat);
    PutDouble(w, m_dFirstDate);
    PutDouble(w, m_dLastDate);
    PutUInt32(w, m_nDuration);
    PutByte(w, m_cKind);
    PutByte(w, m_cSelfCheckIn);
    PutUInt32(w, m_nPriceListCode);
    PutCodeValueArray(w, m_Changes);
    PutStamps(w, *this, StampOrder::UserFirst);
    return w.IsValid();
}

uint32_t CScheduleRecord::SaveRecord(IRecordStore& store) const
{
    // The record's code is the key it is saved under in the schedule table.
    return SaveRecordToStore(*this, store, TABLE_SCHEDULE, m_nCode);
}

void CScheduleRecord::CopyFrom(const CScheduleRecord& other)
{
    // Stored leaves out the occurrence list, so it is copied separately after the stored fields.
    Stored(*this) = Stored(other);
    m_Occurrences = other.m_Occurrences;
}

bool CScheduleRecord::IsEqual(const CScheduleRecord& other) const
{
    // The occurrence list is not compared, so two records with different built lists can still be
    // equal.
    return Stored(*this) == Stored(other);
}

std::string CScheduleRecord::GetRepeatText() const
{
    switch (m_cRepeat) {
    case 'O': return "One time";
    case 'D': return "Daily";
    case 'W': return "Weekly";
    case 'M': return "Monthly";
    case 'Y': return "Yearly";
    }
    return "Unknown";
}

void CScheduleRecord::BuildOccurrences(bool applyChanges)
{
    m_Occurrences.clear();
    if (m_dFirstDate == 0.0)
        return;
    // Each occurrence is computed from the first date, so steps never drift and a loop that
    // cannot move forward (a date outside the calendar) stops.
    // The last date counts with its whole day, whatever time of day it carries.
    const DATE last = std::floor(m_dLastDate > kLastCalendarDate ? kLastCalendarDate : m_dLastDate) + 1.0;
    // For example, a last date of 45000.75 gives last = 45001.0, so an occurrence at 45000.5 is
    // kept. A first date outside the calendar range adds only itself, because the loop never runs.
    bool repeats = m_dFirstDate >= kFirstCalendarDate && m_dFirstDate <= kLastCalendarDate;
    if (m_cRepeat == 'D' || m_cRepeat == 'W') {
        // Weekly from 45000.4 to the same last gives 45000.4 alone, since the next step, 45007.4,
        // is not below last.
        int step = m_cRepeat == 'D' ? 1 : 7;
        m_Occurrences.push_back(m_dFirstDate);
        for (int n = 1; repeats; ++n) {
            DATE d = AddToDate(m_dFirstDate, n * step, 0, 0, 0);
            if (!(d < last))
                break;
            m_Occurrences.push_back(d);
        }
    } else if (m_cRepeat == 'M' || m_cRepeat == 'Y') {
        m_Occurrences.push_back(m_dFirstDate);
        DATE previous = m_dFirstDate;
        for (int n = 1; repeats; ++n) {
            DATE d = m_cRepeat == 'M' ? AddToDateFields(m_dFirstDate, 0, n, 0, 0, 0)
                                      : AddToDateFields(m_dFirstDate, n, 0, 0, 0, 0);
            // d > previous stops the loop once AddToDateFields no longer moves forward. The !(d <
            // last) form also stops on a NaN date.
            if (!(d > previous) || !(d < last))
                break;
            m_Occurrences.push_back(d);
            previous = d;
        }
    }
    if (applyChanges) {
        // A change whose index is negative or past the built list is ignored. Changes apply before
        // removal, so indices refer to the list as built.
        for (const stCodeValuePair& change : m_Changes)
            if (change.code >= 0 && static_cast<size_t>(change.code) < m_Occurrences.size())
                m_Occurrences[change.code] = change.value;
    }
    // Walking backwards means each erase shifts only elements already checked, so no 0.0 entry is
    // skipped.
    for (size_t i = m_Occurrences.size(); i-- > 0;)
        if (m_Occurrences[i] == 0.0)
            m_Occurrences.erase(m_Occurrences.begin() + static_cast<std::ptrdiff_t>(i));
}

int CScheduleRecord::FindCode(int32_t code) const
{
    // A linear scan, so with duplicate codes the lowest index wins.
    for (size_t i = 0; i < m_Changes.size(); ++i)
        if (m_Changes[i].code == code)
            return static_cast<int>(i);
    return -1;
}
