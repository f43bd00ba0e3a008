// Releasing every lock of the file (the raw view's command) beside another running copy: two
// copies of the program (tests/driver) over one database.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TwoCopiesTest.h"

namespace {

class UnlockAllCopiesTest : public TwoCopiesTest {
protected:
    UnlockAllCopiesTest() : TwoCopiesTest("K") {}
};

// While the second copy holds the database lock and a record lock, the first clears nothing and
// says the file is in use; the second lets both go as its own. Once the second has closed the
// file, the first releases every lock.
TEST_F(UnlockAllCopiesTest, ClearsNoLockWhileAnotherCopyHasTheFileOpen) {
    const std::string person = Added(1, "addperson Held Lock");
    ASSERT_TRUE(Sees(2, "person " + person, Words{"Held", "Lock"}));
    const Words record = Copy(2).Command("lockrecord 6 " + person);
    ASSERT_EQ(record.size(), 1u);
    ASSERT_NE(record[0], "4294967295");
    ASSERT_EQ(Copy(2).Command("lockdb"), Words{"1"});

    EXPECT_EQ(Copy(1).Command("unlockall"), (Words{"0", "1"}));

    EXPECT_EQ(Copy(2).Command("unlockdb"), Words{"1"}) << "the database lock byte was cleared under its holder";
    EXPECT_EQ(Copy(2).Command("unlockrecord " + record[0]), Words{"1"}) << "the record stamp was cleared under its holder";
    ASSERT_EQ(Copy(2).Command("lockrecord 6 " + person), record);
    ASSERT_EQ(Copy(2).Command("close"), Words{});
    ASSERT_TRUE(Copy(1).Eventually("users", "1"));
    EXPECT_EQ(Copy(1).Command("unlockall"), (Words{"1", "0"}));
}

}  // namespace
