// A lock that waits for another desk: two copies of the program (tests/driver) on 127.0.0.1-2 over
// one database, the first the server and lock manager. A lock taken after a wait finds its record
// again, and nothing of the program runs inside the wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/TwoCopiesTest.h"

namespace {

constexpr const char* kNone = "4294967295";

class LockWaitCopiesTest : public TwoCopiesTest {
protected:
    LockWaitCopiesTest() : TwoCopiesTest("Q") {}

    // The message boxes the copy showed from line `from` on.
    Words BoxesSince(int number, size_t from)
    {
        Words boxes;
        const Words& lines = Copy(number).Lines();
        for (size_t at = from; at < lines.size(); ++at)
            if (lines[at].rfind("BOX ", 0) == 0) boxes.push_back(lines[at]);
        return boxes;
    }
};

// Desk 1 holds the whole file and saves while desk 2's record lock waits for it: desk 2 takes the
// lock where the record is when the wait ends, whatever the save moved or reused meanwhile.
TEST_F(LockWaitCopiesTest, ARecordLockTakenAfterAWaitFindsItsRecordAgain)
{
    const std::string person = Added(1, "addperson Moved Lock");
    const std::string other = Added(1, "addperson Other Desk");
    ASSERT_TRUE(Sees(2, "person " + person, {"Moved", "Lock"}));
    ASSERT_TRUE(Sees(2, "person " + other, {"Other", "Desk"}));
    // Where the record stands before the first save: the block that save frees.
    const Words first = Copy(2).Command("lockrecord 6 " + person);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_NE(first[0], kNone) << Copy(2).Transcript();
    Copy(2).Command("unlockrecord " + first[0] + " 6 " + person);
    struct Row {
        const char* what;
        Words saves;  // desk 1's saves inside its hold
    };
    const Row rows[] = {
        // A longer name moves the record out of its block; the new person, as long as the old
        // record, takes the block it left.
        {"the record freed and its block reused", {"renameperson " + person + " - Lockkkkkkkkkk", "addperson Reuse Bloc"}},
        {"the same record", {"renameperson " + person + " - Locked"}},
        {"another record", {"renameperson " + other + " - Deskkkkkkkkkk"}},
        {"nothing", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(Copy(1).Command("holddb"), Words{"1"});
        const size_t before = Copy(2).Lines().size();
        Copy(2).Send("lockrecord 6 " + person);
        ASSERT_TRUE(Copy(2).Eventually("waiting", "1")) << Copy(2).Transcript();
        std::string added;
        for (const std::string& save : row.saves) {
            const Words saved = Copy(1).Command(save, 60000);
            ASSERT_FALSE(saved.empty()) << Copy(1).Transcript();
            EXPECT_EQ(saved[0], "1") << Copy(1).Transcript();
            if (saved.size() > 1) added = saved[1];
        }
        ASSERT_EQ(Copy(1).Command("releasedb"), Words{"0"});
        const Words locked = Copy(2).Answer("lockrecord", 60000);
        ASSERT_EQ(locked.size(), 1u) << Copy(2).Transcript();
        EXPECT_NE(locked[0], kNone) << Copy(2).Transcript();
        EXPECT_EQ(BoxesSince(2, before), Words{}) << Copy(2).Transcript();
        if (locked[0] == kNone) continue;
        // Held where the record is now: desk 1 is refused it, then takes it once desk 2 lets go.
        const size_t refusedFrom = Copy(1).Lines().size();
        EXPECT_EQ(Copy(1).Command("lockrecord 6 " + person), Words{kNone});
        EXPECT_EQ(BoxesSince(1, refusedFrom).size(), 1u) << Copy(1).Transcript();
        Copy(2).Command("unlockrecord " + locked[0] + " 6 " + person);
        if (!added.empty()) {
            // The fixture did what it says: the new person took the block the record left.
            const Words reused = Copy(1).Command("lockrecord 6 " + added);
            EXPECT_EQ(reused, first) << Copy(1).Transcript();
            if (!reused.empty() && reused[0] != kNone) Copy(1).Command("unlockrecord " + reused[0] + " 6 " + added);
        }
    }
}

// A timer of the program's own whose handler takes and gives back the database lock (as the timed
// backup does) falls due while a desk waits for another desk: at desk 2 during a record lock's wait
// for desk 1's hold of the file, at desk 1 (the manager) during its own save's wait for desk 2's.
// The handler runs after the wait, outside it, and the wait ends as it would have without it.
TEST_F(LockWaitCopiesTest, AProgramTimerDuringAWaitRunsAfterIt)
{
    const std::string person = Added(1, "addperson Timed Wait");
    ASSERT_TRUE(Sees(2, "person " + person, {"Timed", "Wait"}));
    struct Row {
        const char* what;
        int holder, waiter;
        std::string command;  // the waiter's command that waits for the holder
    };
    const Row rows[] = {
        {"a record lock's wait", 1, 2, "lockrecord 6 " + person},
        {"the manager's own save", 2, 1, "renameperson " + person + " - Saved"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(Copy(row.holder).Command("holddb"), Words{"1"});
        Copy(row.waiter).Send(row.command);
        ASSERT_TRUE(Copy(row.waiter).Eventually("waiting", "1")) << Copy(row.waiter).Transcript();
        const size_t before = Copy(row.waiter).Lines().size();
        Copy(row.waiter).Command("locktimer");
        // The timer fell due and waits for the end of the wait.
        ASSERT_TRUE(Copy(row.waiter).Eventually("kept", "1")) << Copy(row.waiter).Transcript();
        ASSERT_EQ(Copy(row.holder).Command("releasedb"), Words{"0"});
        const std::string verb = row.command.substr(0, row.command.find(' '));
        const Words done = Copy(row.waiter).Answer(verb, 60000);
        ASSERT_FALSE(done.empty()) << Copy(row.waiter).Transcript();
        EXPECT_NE(done[0], kNone) << Copy(row.waiter).Transcript();
        EXPECT_NE(done[0], "0") << Copy(row.waiter).Transcript();
        // Locked and given back, outside any wait, after the waiting command had its answer.
        ASSERT_TRUE(Copy(row.waiter).WaitForLine("EVENT timer", 60000, before)) << Copy(row.waiter).Transcript();
        const Words& lines = Copy(row.waiter).Lines();
        const auto answered = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                           [&](const std::string& l) { return l.rfind("OK " + verb, 0) == 0; });
        const auto timer = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                        [](const std::string& l) { return l.rfind("EVENT timer", 0) == 0; });
        ASSERT_NE(timer, lines.end());
        EXPECT_EQ(*timer, "EVENT timer 1 0") << Copy(row.waiter).Transcript();
        EXPECT_LT(answered, timer) << Copy(row.waiter).Transcript();
        if (verb == "lockrecord") Copy(row.waiter).Command("unlockrecord " + done[0] + " 6 " + person);
    }
    EXPECT_TRUE(Sees(2, "person " + person, {"Timed", "Saved"}));
}

}  // namespace
