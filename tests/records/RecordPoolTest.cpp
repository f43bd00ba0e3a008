// The record pool: slots of live objects never overlap, are aligned for their class, keep their
// contents while other slots are released and taken again, across many blocks, also once the
// pool was emptied and is cut again from its first block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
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

}  // namespace
