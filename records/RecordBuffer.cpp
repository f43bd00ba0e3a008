/*
 * Implements the out-of-line parts of the record cursors and the primitives built on them. Writers
 * reserve room through CRecordWriter, which fails once and keeps the first message for the user;
 * StorePackedRecord later shows that message instead of writing. Array readers check the count
 * against what is left, build a local vector and assign it only after every element reads, so a
 * failed read leaves the field unchanged. The settings-record writers pack at the start of the
 * store's buffer and give the byte count, or 0 on failure.
 */
#include "records/RecordBuffer.h"

#include <bit>
#include <cstring>

#include "common/QuestionBox.h"
#include "platform/host/Format.h"

namespace {

// The logged-on user's code, stamped into new records.
uint8_t g_stampUserCode = 0;

// Reads a count and checks that `count` elements of at least `minSize` bytes each fit.
bool GetCount(CRecordReader& r, uint32_t& count, uint32_t minSize)
{
    uint32_t n = 0;
    // CheckCount rejects a damaged count before anything is reserved or allocated for it.
    if (!GetUInt32(r, n) || !r.CheckCount(n, minSize))
        return false;
    count = n;
    return true;
}

bool PutCount(CRecordWriter& w, size_t count)
{
    // Only reachable where size_t is wider than 32 bits; the count is stored in four bytes.
    if (count > 0xFFFFFFFFu) {
        w.Fail("Too many entries to store in one record.");
        return false;
    }
    return PutUInt32(w, static_cast<uint32_t>(count));
}

uint32_t FinishAtStart(const CRecordWriter& w)
{
    // The writer started at position 0, so its position is the packed length.
    return w.IsValid() ? w.GetPosition() : 0;
}

}  // namespace

CRecordReader::CRecordReader(const uint8_t* data, uint32_t length)
    : m_pData(data), m_nLength(data ? length : 0)
{
}

CRecordReader::CRecordReader(IRecordStore& store)
    : CRecordReader(store.GetRecordBuffer(),
                    store.GetRecordLength() < RECORD_BUFFER_SIZE ? store.GetRecordLength()
                                                                 : RECORD_BUFFER_SIZE)
{
    m_bWholeRecord = true;
}

bool CRecordReader::CheckCount(uint32_t count, uint32_t minElementSize)
{
    if (m_bFailed)
        return false;
    // Done in 64 bits so that a damaged count such as 0xFFFFFFFF times 12 cannot wrap to a small
    // number and pass. The subtraction cannot underflow because Take never moves the position past
    // the length.
    uint64_t need = static_cast<uint64_t>(count) * minElementSize;
    if (need > m_nLength - m_nPosition) {
        m_bFailed = true;
        return false;
    }
    return true;
}

CRecordWriter::CRecordWriter(uint8_t* data, uint32_t capacity)
    : m_pData(data), m_nCapacity(data ? capacity : 0)
{
}

CRecordWriter::CRecordWriter(IRecordStore& store)
    : CRecordWriter(store.GetRecordBuffer(), MAX_RECORD_DATA_LENGTH)
{
}

void CRecordWriter::FailFull()
{
    if (!m_bFailed)
        Fail(Format("The record is too big to store (more than %u bytes). It was not saved.", m_nCapacity));
}

void CRecordWriter::Fail(const std::string& message)
{
    if (!m_bFailed)
        m_sError = message;
    m_bFailed = true;
}

std::string StringTooBigMessage(uint32_t length)
{
    // The limit shown is 4095, the character count; `length` includes the NUL.
    return Format("String too big, length %u; at most %u characters can be stored.\n"
                  "The record was not saved.",
                  length, MAX_STORED_STRING_LENGTH - 1);
}

// ---- writers ----

bool PutBytes(CRecordWriter& w, const uint8_t* field, uint32_t n)
{
    uint8_t* p = w.Reserve(n);
    if (!p)
        return false;
    if (n)
        std::memcpy(p, field, n);
    return true;
}

bool PutString(CRecordWriter& w, const std::string& value)
{
    if (!w.IsValid())
        return false;
    // At 4096 characters the stored length, NUL included, would exceed MAX_STORED_STRING_LENGTH;
    // 4095 characters still fit.
    if (value.size() >= MAX_STORED_STRING_LENGTH) {
        uint64_t length = static_cast<uint64_t>(value.size()) + 1;
        w.Fail(StringTooBigMessage(length > 0xFFFFFFFFu ? 0xFFFFFFFFu
                                                        : static_cast<uint32_t>(length)));
        return false;
    }
    size_t chars = value.size();
    // For "abc" this is 4, so the field takes 8 bytes: 04 00 00 00 'a' 'b' 'c' 0.
    uint32_t length = static_cast<uint32_t>(chars) + 1;
    if (!PutUInt32(w, length))
        return false;
    uint8_t* p = w.Reserve(length);
    if (!p)
        return false;
    if (chars)
        std::memcpy(p, value.data(), chars);
    p[chars] = 0;
    return true;
}

bool PutStringArray(CRecordWriter& w, const std::vector<std::string>& values)
{
    if (!PutCount(w, values.size()))
        return false;
    for (const std::string& s : values)
        if (!PutString(w, s))
            return false;
    return true;
}

bool PutUIntArray(CRecordWriter& w, const std::vector<uint32_t>& values)
{
    if (!PutCount(w, values.size()))
        return false;
    for (uint32_t v : values)
        if (!PutUInt32(w, v))
            return false;
    return true;
}

bool PutDoubleArray(CRecordWriter& w, const std::vector<double>& values)
{
    if (!PutCount(w, values.size()))
        return false;
    for (double v : values)
        if (!PutDouble(w, v))
            return false;
    return true;
}

bool PutCodeValueArray(CRecordWriter& w, const std::vector<stCodeValuePair>& values)
{
    if (!PutCount(w, values.size()))
        return false;
    for (const stCodeValuePair& v : values) {
        // Its result can be ignored because a failed writer stays failed, so the following
        // PutDouble also fails and returns false.
        PutUInt32(w, v.code);
        if (!PutDouble(w, v.value))
            return false;
    }
    return true;
}

// ---- readers ----

bool GetStringArray(CRecordReader& r, std::vector<std::string>& field)
{
    uint32_t n = 0;
    // Each string takes at least its 4-byte length field.
    if (!GetCount(r, n, 4))
        return false;
    std::vector<std::string> values;
    values.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        std::string s;
        // Returning early drops the partial vector, so `field` keeps its old contents.
        if (!GetString(r, s))
            return false;
        values.push_back(std::move(s));
    }
    field = std::move(values);
    return true;
}

bool GetUIntArray(CRecordReader& r, std::vector<uint32_t>& field)
{
    uint32_t n = 0;
    if (!GetCount(r, n, 4))
        return false;
    std::vector<uint32_t> values(n);
    for (uint32_t i = 0; i < n; ++i)
        GetUInt32(r, values[i]);
    if (!r.IsValid())
        return false;
    field = std::move(values);
    return true;
}

bool GetDoubleArray(CRecordReader& r, std::vector<double>& field)
{
    uint32_t n = 0;
    if (!GetCount(r, n, 8))
        return false;
    std::vector<double> values(n);
    for (uint32_t i = 0; i < n; ++i)
        GetDouble(r, values[i]);
    if (!r.IsValid())
        return false;
    field = std::move(values);
    return true;
}

bool GetCodeValueArray(CRecordReader& r, std::vector<stCodeValuePair>& field)
{
    uint32_t n = 0;
    // 12 bytes per pair: a 4-byte code plus an 8-byte value.
    if (!GetCount(r, n, 12))
        return false;
    std::vector<stCodeValuePair> values(n);
    for (uint32_t i = 0; i < n; ++i) {
        GetUInt32(r, values[i].code);
        GetDouble(r, values[i].value);
    }
    if (!r.IsValid())
        return false;
    field = std::move(values);
    return true;
}

// ---- settings records ----

uint32_t PutBlock1024(IRecordStore& store, const uint8_t* field)
{
    CRecordWriter w(store);
    // The result is dropped here; FinishAtStart reads the failure from the writer.
    PutBytes(w, field, SETTINGS_BLOCK_SIZE);
    return FinishAtStart(w);
}

bool GetBlock1024(CRecordReader& r, uint8_t* field)
{
    return GetBytes(r, field, SETTINGS_BLOCK_SIZE);
}

uint32_t PutBlock84(IRecordStore& store, const uint8_t* field)
{
    CRecordWriter w(store);
    PutBytes(w, field, FONT_RECORD_BLOCK_SIZE);
    return FinishAtStart(w);
}

bool GetBlock84(CRecordReader& r, uint8_t* field)
{
    return GetBytes(r, field, FONT_RECORD_BLOCK_SIZE);
}

uint32_t PutStringList(IRecordStore& store, const std::vector<std::string>& list)
{
    CRecordWriter w(store);
    PutStringArray(w, list);
    return FinishAtStart(w);
}

bool GetStringList(CRecordReader& r, std::vector<std::string>& list)
{
    return GetStringArray(r, list);
}

uint32_t PutFormatRecord(IRecordStore& store, const uint8_t* block, const std::vector<double>& values)
{
    CRecordWriter w(store);
    PutBytes(w, block, FORMAT_RECORD_BLOCK_SIZE);
    PutDoubleArray(w, values);
    return FinishAtStart(w);
}

bool GetFormatRecord(CRecordReader& r, uint8_t* block, std::vector<double>& values)
{
    // Read into a local block so that `block` stays unchanged when the array after it is damaged.
    uint8_t tmp[FORMAT_RECORD_BLOCK_SIZE];
    std::vector<double> array;
    if (!GetBytes(r, tmp, FORMAT_RECORD_BLOCK_SIZE) || !GetDoubleArray(r, array))
        return false;
    std::memcpy(block, tmp, FORMAT_RECORD_BLOCK_SIZE);
    values = std::move(array);
    return true;
}

uint8_t GetStampUserCode()
{
    return g_stampUserCode;
}

void SetStampUserCode(uint8_t code)
{
    g_stampUserCode = code;
}

uint32_t StorePackedRecord(IRecordStore& store, const CRecordWriter& w, uint32_t table, uint32_t key)
{
    if (!w.IsValid()) {
        // The first failure's message is shown, for example the too-big-string text.
        GetResponse(w.GetError(), MB_OK, 0);
        return RECORD_WRITE_FAILED;
    }
    // The packed bytes already sit at the start of the store's buffer; the subtable and subkey are
    // always 0 here.
    return store.WriteRecord(w.GetPosition(), table, key, 0, 0);
}
