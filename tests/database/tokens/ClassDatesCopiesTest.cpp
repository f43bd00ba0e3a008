// A studio class's dates changed at one desk while another desk holds one booked student's
// purchase: the lessons of the other students move with the class, the held purchase is named
// and keeps its lessons, and both desks and the file agree.

#include "tests/support/TwoCopiesTest.h"

#include <cstdio>

namespace {

class ClassDatesCopiesTest : public TwoCopiesTest {
protected:
    ClassDatesCopiesTest() : TwoCopiesTest("C") {}
};

// Monday 2 March 2026 at 16:00 and the weeks after it.
std::string Week(int week, double hour = 16.0)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", 46083.0 + 7.0 * week + hour / 24.0);
    return text;
}

TEST_F(ClassDatesCopiesTest, AHeldPurchaseIsNamedAndTheOthersMove)
{
    const std::string series = Added(1, "addseries Salsa " + Week(0) + " 6");
    std::vector<std::string> purchases;
    for (const char* name : {"Adams Amy", "Baker Ben", "Cruz Cleo"}) {
        const std::string person = Added(1, std::string("addperson ") + name);
        purchases.push_back(Added(1, "bookseries " + person + " " + series));
    }
    const Words booked = {Week(0), Week(1), Week(2), Week(3), Week(4), Week(5)};
    // The other desk has read every booking before it holds one: no notice of the first desk's is
    // left for it to read (under the database lock) while the first desk changes the dates.
    for (const std::string& purchase : purchases) ASSERT_TRUE(Sees(2, "tokens " + purchase, {"SSSSSS"}));
    const Words held = Copy(2).Command("lockrecord 10 " + purchases[1]);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], "4294967295");

    // The third date moves to Wednesday at 17:00; asked, the clerk moves the lessons.
    const std::string wednesday = Week(2, 2 * 24.0 + 17.0);
    ASSERT_EQ(Copy(1).Command("answer 6"), Words{});
    ASSERT_EQ(Copy(1).Command("classdate " + series + " 2 " + wednesday, 30000), Words{"1"});
    EXPECT_TRUE(Copy(1).SawLine("BOX Students are booked on class dates that changed:"));
    EXPECT_TRUE(Copy(1).SawLine("BOX These students' lessons were not moved with the class: their purchase is "
                                "open at another desk."));
    const Words moved = {Week(0), Week(1), wednesday, Week(3), Week(4), Week(5)};
    EXPECT_EQ(Copy(1).Command("filedates " + purchases[0]), moved);
    EXPECT_EQ(Copy(1).Command("filedates " + purchases[1]), booked);
    EXPECT_EQ(Copy(1).Command("filedates " + purchases[2]), moved);
    // The other desk reads the change when its notices arrive, in their own time: asked again
    // (with its refresh) until it shows what the first desk shows.
    EXPECT_TRUE(Sees(2, "digest", Copy(1).Command("digest")));
}

}  // namespace
