// The purchase sheet in two running copies (tests/driver): the sheet's OK while the other copy
// holds what the save needs is refused and leaves memory as the file is; once released, the same
// sheet saves, and its credit is spent in both copies.

#include "tests/support/TwoCopiesTest.h"

namespace {

using Words = std::vector<std::string>;

class SheetCopiesTest : public TwoCopiesTest {
protected:
    SheetCopiesTest() : TwoCopiesTest("S") {}
};

TEST_F(SheetCopiesTest, OkRefusedWhileTheOtherCopyHoldsThenSavedAfterRelease)
{
    // A lesson sold for 20.00, two payments of 10.00 due and a credit of 5.00, each seen by the
    // second desk.
    const std::string person = Added(1, "addperson Lee Ann");
    const std::string purchase = Added(1, "addpurchase " + person + " 20");
    ASSERT_EQ(Copy(1).Command("addlesson " + purchase + " 2 10", 90000), Words{"1"});
    ASSERT_EQ(Copy(1).Command("addpayments " + purchase + " 2", 90000).at(0), "2");
    const std::string credit = Added(1, "addcredit " + person + " 5");
    ASSERT_TRUE(Sees(2, "payments " + purchase, {"2"}));
    ASSERT_TRUE(Sees(2, "credit " + credit, {"5.00"}));

    // The second desk holds the purchase: the sheet is not opened at all.
    const Words held = Copy(2).Command("lockrecord 10 " + purchase);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], "4294967295");
    EXPECT_EQ(Copy(1).Command("sheet " + purchase, 30000), Words{"2"});
    EXPECT_FALSE(Copy(1).SawLine("EVENT sheet"));
    ASSERT_EQ(Copy(2).Command("unlockrecord " + held[0]), Words{"1"});

    // The sheet is open with the credit applied; when its OK comes the second desk holds the
    // database, and the wait is given up as the person at the desk would.
    Copy(1).Send("sheet " + purchase);
    ASSERT_TRUE(Copy(1).WaitForLine("EVENT sheet 1", 60000)) << Copy(1).Transcript();
    ASSERT_EQ(Copy(2).Command("lockdb", 30000), Words{"1"});
    Copy(1).Command("release");
    ASSERT_TRUE(Copy(1).Eventually("waiting", "1", 60000)) << Copy(1).Transcript();
    // The wait shows its box once it lasts; Escape is pressed there.
    ASSERT_TRUE(Copy(1).Eventually("abort", "1", 60000)) << Copy(1).Transcript();
    EXPECT_EQ(Copy(1).Answer("sheet", 60000), Words{"2"});
    // Nothing of the sheet stayed: the purchase and the credit are as stored, and the credit is
    // free for another desk.
    EXPECT_EQ(Copy(1).Command("payments " + purchase), Words{"2"});
    EXPECT_EQ(Copy(1).Command("credit " + credit), Words{"5.00"});
    ASSERT_EQ(Copy(2).Command("unlockdb", 30000), Words{"1"});
    EXPECT_TRUE(Sees(2, "digest", Copy(1).Command("digest")));
    const Words creditLock = Copy(2).Command("lockrecord 11 " + credit);
    ASSERT_EQ(creditLock.size(), 1u);
    EXPECT_NE(creditLock[0], "4294967295") << "the credit was given back";
    ASSERT_EQ(Copy(2).Command("unlockrecord " + creditLock[0]), Words{"1"});

    // Released: the same sheet saves. The credit pays 5.00 of the first payment due and, used
    // up, goes; both desks hold the same.
    Copy(1).Send("sheet " + purchase);
    ASSERT_TRUE(Copy(1).WaitForLine("EVENT sheet 2", 60000)) << Copy(1).Transcript();
    Copy(1).Command("release");
    EXPECT_EQ(Copy(1).Answer("sheet", 60000), Words{"1"});
    EXPECT_EQ(Copy(1).Command("payments " + purchase), Words{"3"});
    EXPECT_EQ(Copy(1).Command("credit " + credit), Words{"-"});
    EXPECT_TRUE(Sees(2, "credit " + credit, {"-"}));
    EXPECT_TRUE(Sees(2, "digest", Copy(1).Command("digest")));
}

// A credit this desk took, written as a store writes it before its record and put back when the
// record's write failed, stays held: the other desk is refused it, with the reason, instead of
// spending it beside this desk; the next store writes what is left once, and the credit is free
// again after it.
TEST_F(SheetCopiesTest, ACreditPutBackAfterAFailedStoreStaysHeld)
{
    const std::string person = Added(1, "addperson Held Credit");
    const std::string credit = Added(1, "addcredit " + person + " 5");
    ASSERT_TRUE(Sees(2, "credit " + credit, {"5.00"}));
    ASSERT_EQ(Copy(1).Command("takecredit " + credit + " 2"), (Words{"1", "2.00"}));
    ASSERT_EQ(Copy(1).Command("storecredits 1"), Words{"1"});
    EXPECT_EQ(Copy(1).Command("credit " + credit), Words{"5.00"});

    const size_t before = Copy(2).Lines().size();
    EXPECT_EQ(Copy(2).Command("takecredit " + credit + " 1"), (Words{"0", "0.00"}));
    bool told = false;
    for (size_t at = before; at < Copy(2).Lines().size(); ++at)
        told |= Copy(2).Lines()[at].rfind("BOX Access denied. Record", 0) == 0;
    EXPECT_TRUE(told) << Copy(2).Transcript();

    ASSERT_EQ(Copy(1).Command("storecredits 0"), Words{"1"});
    EXPECT_EQ(Copy(1).Command("commitcredit"), Words{"1"});
    EXPECT_EQ(Copy(1).Command("credit " + credit), Words{"3.00"});
    EXPECT_TRUE(Sees(2, "credit " + credit, {"3.00"}));
    EXPECT_EQ(Copy(2).Command("takecredit " + credit + " 1"), (Words{"1", "1.00"}));
    EXPECT_EQ(Copy(2).Command("commitcredit"), Words{"1"});
    EXPECT_TRUE(Sees(1, "credit " + credit, {"2.00"}));
}

}  // namespace
