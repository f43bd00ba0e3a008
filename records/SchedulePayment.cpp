/*
 * Reads, writes, compares and describes the scheduled-payment record. ReadRecord decodes into a
 * scratch object and moves it into this one only when the reader is still valid, so a damaged
 * record leaves the target as it was. WriteRecord always emits the current layout. The Stored
 * tuple lists the stored fields in one place, and CopyFrom and IsEqual both work on it.
 */
#include "records/SchedulePayment.h"

#include "platform/host/Format.h"

// A new payment is dated now, and both stamp pairs start with the same user and that same moment.
CSchedulePayment::CSchedulePayment()
    : m_dDate(GetNow()),
      m_cStamp1User(GetStampUserCode()),
      m_dStamp1Date(m_dDate),
      m_cStamp2User(m_cStamp1User),
      m_dStamp2Date(m_dDate)
{
}

// The date and stamps are zeroed rather than set to now, since the reader fills them.
CSchedulePayment::CSchedulePayment(RecordToRead)
    : m_dDate(0.0), m_cStamp1User(0), m_dStamp1Date(0.0), m_cStamp2User(0), m_dStamp2Date(0.0)
{
}

bool CSchedulePayment::ReadRecord(CRecordReader& r)
{
    // The scratch object lets ReadRecord assign *this only after the whole record has read
    // validly.
    CSchedulePayment p{RecordToRead{}};
    uint8_t version = 0;
    GetByte(r, version);
    if (version != CURRENT_VERSION)
        r.NoteOtherVersion();
    GetByte(r, p.m_cKind);
    GetByte(r, p.m_cMethod);
    GetString(r, p.m_sMethodText);
    GetUInt32(r, p.m_nPayer);
    // Each version gate must keep the stream order the writer uses. Field7 (version 3) sits before
    // the description, so a version-2 record goes from category straight to description.
    if (version >= 1)
        GetUInt32(r, p.m_nCategory);
    if (version >= 3)
        GetUInt32(r, p.m_nField7);
    GetString(r, p.m_sDescription);
    GetDouble(r, p.m_dAmount);
    if (version >= 2)
        GetUInt32(r, p.m_nReference);
    GetDouble(r, p.m_dDate);
    GetStamps(r, p, StampOrder::UserFirst);
    if (!r.IsValid())
        return false;
    // The object now holds the current layout, so a later write and IsEqual treat it as current.
    p.m_nVersion = CURRENT_VERSION;
    *this = std::move(p);
    return true;
}

bool CSchedulePayment::WriteRecord(CRecordWriter& w) const
{
    PutByte(w, CURRENT_VERSION);
    PutByte(w, m_cKind);
    PutByte(w, m_cMethod);
    PutString(w, m_sMethodText);
    PutUInt32(w, m_nPayer);
    PutUInt32(w, m_nCategory);
    PutUInt32(w, m_nField7);
    PutString(w, m_sDescription);
    PutDouble(w, m_dAmount);
    PutUInt32(w, m_nReference);
    PutDouble(w, m_dDate);
    PutStamps(w, *this, StampOrder::UserFirst);
    return w.IsValid();
}

void CSchedulePayment::CopyFrom(const CSchedulePayment& other)
{
    Stored(*this) = Stored(other);
}

bool CSchedulePayment::IsEqual(const CSchedulePayment& other) const
{
    return Stored(*this) == Stored(other);
}

bool CSchedulePayment::IsSameEntry(const CSchedulePayment& other) const
{
    // Amounts and dates compare exactly as doubles. For kind 'U' the date is ignored, so two
    // unscheduled entries that differ only in a sort date still match.
    return m_cKind == other.m_cKind && m_dAmount == other.m_dAmount && m_cMethod == other.m_cMethod &&
           m_sDescription == other.m_sDescription && m_nReference == other.m_nReference &&
           (m_cKind == 'U' || m_dDate == other.m_dDate);
}

std::string CSchedulePayment::GetText(const std::string& text) const
{
    std::string date = FormatDateTime(m_dDate, "%A %B %d, %Y, %I:%M%p");
    const char* d = date.c_str();
    const char* t = text.c_str();
    const char* format = nullptr;
    bool dated = true;
    switch (m_cKind) {
    case 'U': format = "Payment $%.2f due for %s"; dated = false; break;
    case 'S': format = "Payment $%.2f due %s for %s"; break;
    case 'R': format = "Payment $%.2f received %s for %s"; break;
    case 'F': format = "Refund $%.2f paid %s for %s"; break;
    case 'd': format = m_nReference == 0 ? "Discount %.2f%% granted %s for %s" : "Discount $%.2f granted %s for %s"; break;
    case 'c': format = "Credit $%.2f applied %s for %s"; break;
    default: return std::string();
    }
    // Without a text the line ends at what is known, with no dangling " for".
    std::string pattern = format;
    // Every format above contains " for %s", so rfind always finds it. For example, kind 'R' with
    // an empty text becomes "Payment $%.2f received %s".
    if (text.empty()) pattern.erase(pattern.rfind(" for %s"));
    // Kind 'U' has no date placeholder, so its pattern takes only the amount and the text.
    return dated ? Format(pattern.c_str(), m_dAmount, d, t) : Format(pattern.c_str(), m_dAmount, t);
}

const char* CSchedulePayment::AdjustmentName(char kind)
{
    switch (kind) {
    case 'd': return "Discount";
    case 'c': return "Credit";
    default: return "";
    }
}
