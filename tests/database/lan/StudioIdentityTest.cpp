// The studio identity in the Parameters block: written into its own 16 bytes only, read back
// whole, and bytes that are no identity (zeros, what a file may hold there by chance, a damaged
// one) read as none, so that such a file is given one rather than a wrong port.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/SettingsRecords.h"
#include "database/StudioIdentity.h"

namespace {

using Block = std::array<uint8_t, param::kSize>;

Block Filled(uint8_t value)
{
    Block block;
    block.fill(value);
    return block;
}

TEST(StudioIdentityTest, KeptInItsOwnBytesAndReadBackWhole)
{
    const CStudioIdentity made = CStudioIdentity::Made(27369);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made.NumberText().size(), 16u);
    EXPECT_FALSE(CStudioIdentity::Made(27369) == made) << "each studio a number of its own";
    for (uint8_t around : {uint8_t{0}, uint8_t{0x5A}}) {
        Block block = Filled(around);
        made.PutIntoParameters(block.data());
        EXPECT_EQ(CStudioIdentity::FromParameters(block.data()), made);
        for (uint32_t at = 0; at < param::kSize; ++at) {
            if (at < param::kStudioIdentity || at >= param::kStudioIdentity + param::kStudioIdentityLen) {
                ASSERT_EQ(block[at], around) << "byte " << at;
            }
        }
    }
}

TEST(StudioIdentityTest, BytesThatAreNoIdentityReadAsNone)
{
    struct NoneCase {
        const char* name;
        std::function<void(Block&)> make;
    };
    const std::vector<NoneCase> cases = {
        {"zeros (a file of an earlier version)", [](Block&) {}},
        {"bytes left there by chance", [](Block& b) { b.fill(0xAB); }},
        {"a byte of the number changed",
         [](Block& b) {
             CStudioIdentity::Made(27369).PutIntoParameters(b.data());
             b[param::kStudioIdentity + 3] ^= 0x10;
         }},
        {"a port no desk listens on", [](Block& b) { CStudioIdentity(12345, 80).PutIntoParameters(b.data()); }},
    };
    for (const NoneCase& c : cases) {
        Block block = Filled(0);
        c.make(block);
        EXPECT_FALSE(CStudioIdentity::FromParameters(block.data()).IsValid()) << c.name;
    }
    EXPECT_FALSE(CStudioIdentity::ReadFromFile("/nonexistent/dq_no_such.dbs").IsValid());
}

}  // namespace
