// Item records decoded side by side: a job is decoded only when its block is sound and its record
// packs again as read; every other one is left as it was for the single-record road, whatever
// the number of threads.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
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

// The objects a batch makes and frees, counted.
std::atomic<int> g_made{0};
std::atomic<int> g_freed{0};

void* MakePerson(uint8_t)
{
    ++g_made;
    return new CPerson('C');
}

void FreePerson(uint8_t, void* item)
{
    ++g_freed;
    delete static_cast<CPerson*>(item);
}

struct Counted {
    Counted()
    {
        g_made = 0;
        g_freed = 0;
    }
};

// How the jobs reach the batch: all before it runs, or one by one while its helpers run (started
// before the first job, as a load starts them before it reads the headers).
enum class Feed { AllAtOnce, WhileRunning };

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
    // Enough jobs for several threads (and a last chunk that is not whole); each case many times
    // over, in turn.
    const size_t jobs = 2100;
    for (Feed feed : {Feed::AllAtOnce, Feed::WhileRunning})
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, "
                                            << (feed == Feed::AllAtOnce ? "all at once" : "added while running"));
            CRecordDecodeBatch batch;
            std::vector<std::unique_ptr<CPerson>> persons;
            if (feed == Feed::WhileRunning) {
                batch.Start(threads, nullptr);
                batch.Reserve(jobs);
            }
            for (size_t i = 0; i < jobs; ++i) {
                const Case& c = cases[i % std::size(cases)];
                persons.push_back(std::make_unique<CPerson>('C'));
                persons[i]->m_sLastName = "before";
                batch.Add(c.block.empty() ? nullptr : c.block.data(), TABLE_PERSON, persons[i].get());
            }
            if (feed == Feed::AllAtOnce) {
                batch.Run(threads);
            } else {
                batch.Close();
                // Taken from the end first: any order waits for what it needs.
                for (size_t k = jobs; k-- > 0;) batch.Take(k);
                batch.Finish();
            }
            for (size_t i = 0; i < persons.size(); ++i) {
                const Case& c = cases[i % std::size(cases)];
                SCOPED_TRACE(c.name);
                ASSERT_EQ(batch.JobAt(i).decoded, c.decoded) << i;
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
    EXPECT_FALSE(batch.JobAt(0).decoded);
    EXPECT_EQ(batch.JobAt(0).block, nullptr);
    EXPECT_EQ(person.m_sLastName, "before");
}

// The held bytes dropped while the helpers read them: every job comes back undecoded, those read
// already with a new object in place of the one read (the caller reads each from the file).
TEST(RecordDecodeBatchTest, DropWhileRunningGivesEveryJobBackUnread)
{
    Counted counted;
    const Bytes block = PersonBlock(records_test::PersonBytes(4, false, 3).bytes, Check::Set);
    const size_t jobs = 3000;
    std::vector<std::unique_ptr<CPerson>> taken;
    {
        CRecordDecodeBatch batch;
        batch.Start(4, &MakePerson, &FreePerson);
        batch.Reserve(jobs);
        for (size_t i = 0; i < jobs; ++i) batch.Add(block.data(), TABLE_PERSON);
        // Some records read before the drop (a helper that made its n-th object read the ones
        // before it).
        while (g_made < 200) std::this_thread::yield();
        batch.DropBlocks();
        batch.Close();
        for (size_t k = 0; k < jobs; ++k) {
            CRecordDecodeBatch::Job& job = batch.Take(k);
            EXPECT_FALSE(job.decoded) << k;
            EXPECT_EQ(job.block, nullptr) << k;
            ASSERT_NE(job.item, nullptr) << k;
            auto* person = static_cast<CPerson*>(job.item);
            EXPECT_TRUE(person->m_sLastName.empty()) << k << ": an object read from dropped bytes";
            taken.emplace_back(person);
            job.item = nullptr;
        }
        batch.Finish();
    }
    EXPECT_GT(g_freed.load(), 0) << "objects read before the drop are replaced";
    EXPECT_EQ(g_made - g_freed, static_cast<int>(jobs));
}

// A batch let go before every job is taken (a load cancelled or failed on the way) ends its
// helpers, also those waiting for jobs that never come, and frees the objects it made and did not
// hand over; an object given by the caller stays the caller's (here on the stack).
TEST(RecordDecodeBatchTest, BatchLetGoFreesWhatItMadeAndDidNotHandOver)
{
    const Bytes block = PersonBlock(records_test::PersonBytes(4, false, 3).bytes, Check::Set);
    struct Case {
        const char* name;
        bool close;
        size_t taken;
    };
    const Case cases[] = {
        {"still adding", false, 0},
        {"closed, none taken", true, 0},
        {"closed, some taken", true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counted counted;
        CPerson given('C');
        std::vector<std::unique_ptr<CPerson>> taken;
        {
            CRecordDecodeBatch batch;
            batch.Start(4, &MakePerson, &FreePerson);
            batch.Reserve(1000);
            batch.Add(block.data(), TABLE_PERSON, &given);
            for (size_t i = 1; i < 700; ++i) batch.Add(block.data(), TABLE_PERSON);
            if (c.close) batch.Close();
            for (size_t k = 1; k <= c.taken; ++k) {
                CRecordDecodeBatch::Job& job = batch.Take(k);
                taken.emplace_back(static_cast<CPerson*>(job.item));
                job.item = nullptr;
            }
        }
        EXPECT_EQ(g_made - g_freed, static_cast<int>(c.taken));
    }
}

TEST(RecordDecodeBatchTest, TakesNoMoreJobsThanReserved)
{
    CRecordDecodeBatch batch;
    batch.Start(2, nullptr);
    batch.Reserve(3);
    for (int i = 0; i < 3; ++i) batch.Add(nullptr, TABLE_PERSON);
    EXPECT_THROW(batch.Add(nullptr, TABLE_PERSON), std::length_error);
    batch.Close();
    EXPECT_EQ(batch.Size(), 3u);
}

}  // namespace
