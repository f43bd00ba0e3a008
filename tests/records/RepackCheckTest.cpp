// A load keeps only records that would pack again. Where the reading shows that a record packs
// again (every field of the writer's version, no string too long), it is not packed; the length
// the reading foresees must then be the length packing gives.

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <utility>

#include "ByteBuilder.h"
#include "RecordBytes.h"
#include "RecordTestSupport.h"
#include "records/Category.h"
#include "records/MailList.h"
#include "records/PaymentRecord.h"
#include "records/Person.h"
#include "records/PriceListItem.h"
#include "records/PurchaseRecord.h"
#include "records/ScheduleRecord.h"

namespace {

using namespace records_test;

class RepackCheckTest : public RecordTest {};

struct Repack {
    bool known = false;
    int64_t foreseen = 0;
    uint32_t packed = 0;  // 0: packing failed
};

// Reads `stored` whole, then packs the record again.
template <class R>
Repack ReadThenPack(const Bytes& stored)
{
    R record;
    FakeRecordStore store;
    store.Load(stored);
    CRecordReader r(store);
    EXPECT_TRUE(record.ReadRecord(r));
    EXPECT_TRUE(r.IsComplete());
    Repack out{r.IsRepackKnown(), r.GetRepackedLength(), 0};
    std::string error;
    out.packed = record.WriteRecord(store, &error);
    return out;
}

template <class R>
uint32_t LoadRead(const Bytes& stored)
{
    R record;
    FakeRecordStore store;
    store.Load(stored);
    return ReadRecordThatRepacks(record, store);
}

Bytes CategoryNamed(const Bytes& storedName)
{
    ByteBuilder b;
    b.I32(12).U32(0x1234).U8(9).Ch('A');
    b.bytes.insert(b.bytes.end(), storedName.begin(), storedName.end());
    b.Fill(64, 0);
    return b.bytes;
}

Bytes StoredString(uint32_t length, const std::string& bytes)
{
    ByteBuilder b;
    b.U32(length);
    b.bytes.insert(b.bytes.end(), bytes.begin(), bytes.end());
    return b.bytes;
}

// A mail-list layout ending in `lines` return-address lines each stored with length 0 (read as
// empty, packed again with a terminating NUL: one byte more each).
Bytes MailListWithEmptyLines(uint32_t lines)
{
    ByteBuilder b;
    b.U32(2).U8(1).Str("Arial").I32(100).F32(1.25f);
    b.U8(1).U8(0).U8(1).U8(0).U8(7).U8(4);
    b.F32(0.3f).U8(3).U8(10).U8(5).F32(2.75f).U8(4).F32(0.6f).U8(0);
    b.U32(lines).Fill(4 * static_cast<size_t>(lines), 0);
    return b.bytes;
}

TEST_F(RepackCheckTest, EveryClassAndVersionForeseesThePackedLength)
{
    struct Case {
        std::string name;
        Bytes stored;
        bool current;  // every record and sub-record of the writer's version
        std::function<Repack(const Bytes&)> read;
    };
    std::vector<Case> cases;
    cases.push_back({"category", CategoryBytes(), true, ReadThenPack<CCategory>});
    cases.push_back({"mail list", MailListWithEmptyLines(3), true, ReadThenPack<CMailList>});
    for (int v = 0; v <= 4; ++v)
        for (int iv = 0; iv <= 3; ++iv)
            cases.push_back({"person " + std::to_string(v) + "/" + std::to_string(iv),
                             PersonBytes(v, false, iv).bytes, v == 4 && iv == 3, ReadThenPack<CPerson>});
    cases.push_back({"person written", PersonBytes(0, true, 0).bytes, true, ReadThenPack<CPerson>});
    for (int v = 0; v <= 7; ++v)
        for (int sub = 0; sub <= 3; ++sub)
            cases.push_back({"purchase " + std::to_string(v) + "/" + std::to_string(sub),
                             PurchaseBytes(v, false, sub).bytes, v == 7 && sub == 3,
                             ReadThenPack<CPurchaseRecord>});
    cases.push_back({"purchase written", PurchaseBytes(0, true, 0).bytes, true, ReadThenPack<CPurchaseRecord>});
    for (int v = 0; v <= 3; ++v) {
        cases.push_back({"price list " + std::to_string(v), PriceListBytes(v, false).bytes, v == 3,
                         ReadThenPack<CPriceListItem>});
        cases.push_back({"payment " + std::to_string(v), PaymentBytes(v, false).bytes, v == 3,
                         ReadThenPack<CPaymentRecord>});
    }
    for (int v = 0; v <= 5; ++v)
        cases.push_back({"schedule " + std::to_string(v), ScheduleBytes(v, false).bytes, v == 5,
                         ReadThenPack<CScheduleRecord>});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Repack r = c.read(c.stored);
        ASSERT_NE(r.packed, 0u);
        EXPECT_EQ(r.known, c.current);
        if (r.known) {
            EXPECT_EQ(r.foreseen, r.packed);
        }
    }
}

TEST_F(RepackCheckTest, StringsStoredOtherwiseThanWritten)
{
    struct Case {
        const char* name;
        Bytes storedName;
    };
    const Case cases[] = {
        {"length 0", StoredString(0, "")},
        {"length 1, only the NUL", StoredString(1, std::string(1, '\0'))},
        {"length 1, no NUL", StoredString(1, "x")},
        {"text after the NUL", StoredString(7, std::string("Ab\0xyz\0", 7))},
        {"no NUL", StoredString(3, "Abc")},
        {"longest storable", StoredString(4096, std::string(4095, 'n') + '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Repack r = ReadThenPack<CCategory>(CategoryNamed(c.storedName));
        ASSERT_NE(r.packed, 0u);
        EXPECT_TRUE(r.known);
        EXPECT_EQ(r.foreseen, r.packed);
    }
}

// What the load takes is what it took when it packed every record: the same records refused.
TEST_F(RepackCheckTest, LoadRefusesWhatWouldNotPackAgain)
{
    struct Case {
        const char* name;
        // What the load takes (bytes read, 0 refused); the record read, then packed (0: failed).
        std::pair<std::function<uint32_t()>, std::function<uint32_t()>> loadAndPack;
        bool taken;
    };
    const Bytes fits = CategoryNamed(StoredString(4096, std::string(4095, 'n') + '\0'));
    const Bytes tooLong = CategoryNamed(StoredString(4097, std::string(4096, 'n') + '\0'));
    const Bytes tooLongNoNul = CategoryNamed(StoredString(4096, std::string(4096, 'n')));
    // Read within the record's limit, packed again past it.
    const Bytes grows = MailListWithEmptyLines(16000);
    const Bytes growsWithin = MailListWithEmptyLines(13000);
    const Bytes old = PaymentBytes(0, false).bytes;
    // Each record class: what the load takes, and whether packing the record read succeeds.
    auto with = [](const Bytes& b, auto* type) {
        using R = std::remove_pointer_t<decltype(type)>;
        return std::pair<std::function<uint32_t()>, std::function<uint32_t()>>(
            [b] { return LoadRead<R>(b); }, [b] { return ReadThenPack<R>(b).packed; });
    };
    const Case cases[] = {
        {"4095 characters", with(fits, (CCategory*)nullptr), true},
        {"4096 characters", with(tooLong, (CCategory*)nullptr), false},
        {"4096 characters, no NUL", with(tooLongNoNul, (CCategory*)nullptr), false},
        {"grows past the limit", with(grows, (CMailList*)nullptr), false},
        {"grows within the limit", with(growsWithin, (CMailList*)nullptr), true},
        {"older version", with(old, (CPaymentRecord*)nullptr), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.loadAndPack.first() != 0, c.taken);
        EXPECT_EQ(c.loadAndPack.second() != 0, c.taken);
    }
    EXPECT_GT(MailListWithEmptyLines(16000).size() + 16000, MAX_RECORD_DATA_LENGTH);
    EXPECT_LE(MailListWithEmptyLines(16000).size(), MAX_RECORD_DATA_LENGTH);
}

}  // namespace
