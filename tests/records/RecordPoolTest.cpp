// The record pool: slots of live objects never overlap, are aligned for their class, keep their
// contents while other slots are released and taken again, across many blocks, also once the
// pool was emptied and is cut again from its first block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "records/PurchaseItem.h"
#include "records/RecordPool.h"

namespace {

TEST(RecordPoolTest, LiveSlotsStayApartAndKeepTheirContents)
{
    struct Case {
        size_t size, align;
    };
    for (const Case c : {Case{1, 1}, Case{20, 4}, Case{40, 8}, Case{200, 16}, Case{70000, 8}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", align " << c.align);
        CRecordPool pool(c.size, c.align);
        // A second round after every slot was released: slots are cut from the blocks again.
        for (int round = 0; round < 2; ++round) {
            // Several blocks' worth, except for the oversized class.
            const size_t count = c.size > 1000 ? 4 : 3 * 65536 / c.size + 7;
            std::vector<uint8_t*> slots;
            for (size_t i = 0; i < count; ++i) {
                auto* p = static_cast<uint8_t*>(pool.Allocate());
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.align, 0u);
                std::memset(p, static_cast<int>(i & 0xFF), c.size);
                slots.push_back(p);
            }
            // Every second slot released and taken again with other contents.
            for (size_t i = 0; i < count; i += 2) pool.Release(slots[i]);
            for (size_t i = 0; i < count; i += 2) {
                slots[i] = static_cast<uint8_t*>(pool.Allocate());
                std::memset(slots[i], 0xEE, c.size);
            }
            for (size_t i = 1; i < count; i += 2)
                ASSERT_TRUE(std::all_of(slots[i], slots[i] + c.size, [&](uint8_t b) { return b == (i & 0xFF); }))
                    << "slot " << i;
            std::vector<uint8_t*> sorted = slots;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 1; i < sorted.size(); ++i)
                ASSERT_GE(static_cast<size_t>(sorted[i] - sorted[i - 1]), c.size);
            for (uint8_t* p : slots) pool.Release(p);
        }
    }
}

// Record classes take their pool through new and delete; lists of them behave as before.
TEST(RecordPoolTest, RecordListsThroughThePool)
{
    std::vector<std::unique_ptr<CPurchaseItem>> items;
    for (int i = 0; i < 5000; ++i) {
        items.push_back(std::make_unique<CPurchaseItem>());
        items.back()->m_sName = "item " + std::to_string(i) + " with a name longer than fifteen";
        items.back()->MakeTokens({}, NO_CODE, NO_CODE, NO_CODE);
    }
    items.erase(items.begin(), items.begin() + 2500);
    for (int i = 0; i < 2500; ++i) items.push_back(std::make_unique<CPurchaseItem>());
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(items[i]->m_sName, "item " + std::to_string(i + 2500) + " with a name longer than fifteen");
}

// Threads that take their slots through caches get slots apart from each other's; what the caches
// did not hand out goes back, so that a pool emptied of objects is cut from its first block again.
TEST(RecordPoolTest, ThreadCachesTakeSlotsApartAndGiveBackWhatTheyDidNotHandOut)
{
    constexpr size_t kSize = 40;
    constexpr int kThreads = 4;
    constexpr int kEach = 3001;  // not a whole number of the caches' batches
    CRecordPool pool(kSize, 8);
    std::vector<std::vector<uint8_t*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&pool, &made, t] {
            CRecordPool::ThreadCache cache;
            CRecordPool::ThreadCache nested;  // an inner one changes nothing
            for (int i = 0; i < kEach; ++i) {
                auto* p = static_cast<uint8_t*>(pool.Allocate());
                std::memset(p, t + 1, kSize);
                made[t].push_back(p);
            }
        });
    for (std::thread& t : threads) t.join();
    std::vector<uint8_t*> all;
    for (int t = 0; t < kThreads; ++t) {
        for (uint8_t* p : made[t])
            ASSERT_TRUE(std::all_of(p, p + kSize, [t](uint8_t b) { return b == t + 1; })) << "thread " << t;
        all.insert(all.end(), made[t].begin(), made[t].end());
    }
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i) ASSERT_GE(static_cast<size_t>(all[i] - all[i - 1]), kSize);
    // The first block's first slot was the first slot of the thread that cut it first. Those
    // released first: a free list would give back the one released last.
    std::vector<void*> firsts;
    for (int t = 0; t < kThreads; ++t) firsts.push_back(made[t].front());
    for (void* p : firsts) pool.Release(p);
    for (uint8_t* p : all)
        if (std::find(firsts.begin(), firsts.end(), p) == firsts.end()) pool.Release(p);
    void* next = pool.Allocate();
#ifndef __SANITIZE_ADDRESS__
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), next), firsts.end());
#endif
    pool.Release(next);
}

}  // namespace
