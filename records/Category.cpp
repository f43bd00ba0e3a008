/*
 * Reads, writes, saves, copies and compares category records and formats their dump line. The
 * store-level overloads pass the record to shared helpers, while the reader and writer overloads
 * here must keep one field order. CopyFrom and IsEqual share the Stored tie.
 */
#include "records/Category.h"

#include <tuple>

#include "platform/host/Format.h"

CCategory::CCategory(char type) : m_cType(type)
{
}

uint32_t CCategory::ReadRecord(IRecordStore& store)
{
    return ReadRecordFromStore(*this, store);
}

bool CCategory::ReadRecord(CRecordReader& r)
{
    // Reading goes into a copy, so a record cut short leaves this object as it was. The type given
    // here is overwritten by the stored type byte.
    CCategory c(m_cType);
    GetUInt32(r, c.m_nSequence);
    GetUInt32(r, c.m_nCode);
    GetByte(r, c.m_cField3);
    GetByte(r, c.m_cType);
    GetString(r, c.m_sName);
    GetBytes(r, c.m_Params.data(), static_cast<uint32_t>(c.m_Params.size()));
    if (!r.IsComplete())
        return false;
    *this = std::move(c);
    return true;
}

uint32_t CCategory::WriteRecord(IRecordStore& store, std::string* error) const
{
    return WriteRecordToStore(*this, store, error);
}

bool CCategory::WriteRecord(CRecordWriter& w) const
{
    PutUInt32(w, m_nSequence);
    PutUInt32(w, m_nCode);
    PutByte(w, m_cField3);
    PutByte(w, m_cType);
    PutString(w, m_sName);
    PutBytes(w, m_Params.data(), static_cast<uint32_t>(m_Params.size()));
    return w.IsValid();
}

uint32_t CCategory::SaveRecord(IRecordStore& store) const
{
    return SaveRecordToStore(*this, store, TABLE_CATEGORY, m_nCode);
}

void CCategory::CopyFrom(const CCategory& other)
{
    Stored(*this) = Stored(other);
}

bool CCategory::IsEqual(const CCategory& other) const
{
    return Stored(*this) == Stored(other);
}

std::string CCategory::GetDumpLine() const
{
    // The dump is text: a first parameter byte that is no letter is written as its number.
    const uint8_t param = m_Params[0];
    // Printable ASCII and bytes from 0xA0 up show as themselves and all others as numbers: 0x41
    // gives "A", 5 gives "#5".
    const std::string paramText =
        (param >= 0x20 && param < 0x7F) || param >= 0xA0 ? std::string(1, static_cast<char>(param)) : Format("#%u", param);
    const std::string type = m_cType >= 0x20 ? std::string(1, m_cType) : Format("#%u", static_cast<uint8_t>(m_cType));
    return Format("Category:%s, code:%u, type:%s, param0:%s \n", m_sName.c_str(), m_nCode, type.c_str(),
                  paramText.c_str());
}
