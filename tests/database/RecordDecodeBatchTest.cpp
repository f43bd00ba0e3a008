// Item records decoded side by side: a job is decoded only when its block is sound and its record
// packs again as read; every other one is left as it was for the single-record road, whatever
// the number of threads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/DataHeader.h"
#include "database/RecordDecodeBatch.h"
#include "records/Person.h"
#include "tests/records/RecordBytes.h"

namespace {

using records_test::Bytes;

enum class Check { Set, Wrong, None };

// A person's block: header and data, with its data check as `check` says.
Bytes PersonBlock(const Bytes& data, Check check)
{
    stDataHeader h;
    h.nTable = TABLE_PERSON;
    h.nKey = 77;
    h.nDataLen = static_cast<uint16_t>(data.size());
    h.nBlockLen = h.nDataLen;
    h.cStatus = DB_STATUS_USED;
    if (check != Check::None) SetDataCheck(h, data.data(), static_cast<uint32_t>(data.size()));
    if (check == Check::Wrong) h.cSpare3 ^= 0x5A;
    Bytes block(DB_HEADER_LEN);
    h.Pack(block.data());
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

TEST(RecordDecodeBatchTest, DecodesOnlySoundRecordsThatPackAgain)
{
    const Bytes current = records_test::PersonBytes(4, false, 3).bytes;
    Bytes longer = current;
    longer.push_back(0);
    struct Case {
        const char* name;
        Bytes block;  // empty: no block held
        bool decoded;
    };
    const Case cases[] = {
        {"current version, checked", PersonBlock(current, Check::Set), true},
        {"file of an earlier release: no check", PersonBlock(current, Check::None), true},
        {"check does not match", PersonBlock(current, Check::Wrong), false},
        {"older version: packs otherwise", PersonBlock(records_test::PersonBytes(0, false, 0).bytes, Check::Set), false},
        {"a byte past its fields", PersonBlock(longer, Check::Set), false},
        {"no data", PersonBlock({}, Check::Set), false},
        {"not held", {}, false},
    };
    // Enough jobs for several threads; each case many times over, in turn.
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        CRecordDecodeBatch batch;
        std::vector<std::unique_ptr<CPerson>> persons;
        for (size_t i = 0; i < 2100; ++i) {
            const Case& c = cases[i % std::size(cases)];
            persons.push_back(std::make_unique<CPerson>('C'));
            persons[i]->m_sLastName = "before";
            batch.Add(c.block.empty() ? nullptr : c.block.data(), TABLE_PERSON, persons[i].get());
        }
        batch.Run(threads);
        for (size_t i = 0; i < persons.size(); ++i) {
            const Case& c = cases[i % std::size(cases)];
            SCOPED_TRACE(c.name);
            ASSERT_EQ(batch.Jobs()[i].decoded, c.decoded) << i;
            if (c.decoded) {
                EXPECT_EQ(persons[i]->m_sLastName, "Smith");
                EXPECT_EQ(persons[i]->m_sFirstName, "Ann");
                EXPECT_EQ(persons[i]->m_Interviews.size(), 2u);
            } else if (c.block.empty() || std::string(c.name) == "check does not match") {
                EXPECT_EQ(persons[i]->m_sLastName, "before") << "a record not read is left as it was";
            }
        }
    }
}

TEST(RecordDecodeBatchTest, DroppedBlocksAreLeftToTheCaller)
{
    const Bytes block = PersonBlock(records_test::PersonBytes(4, false, 3).bytes, Check::Set);
    CPerson person('C');
    person.m_sLastName = "before";
    CRecordDecodeBatch batch;
    batch.Add(block.data(), TABLE_PERSON, &person);
    batch.DropBlocks();
    batch.Run(2);
    EXPECT_FALSE(batch.Jobs()[0].decoded);
    EXPECT_EQ(person.m_sLastName, "before");
}

}  // namespace
