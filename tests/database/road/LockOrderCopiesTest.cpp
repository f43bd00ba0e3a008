// The order in which the next holder of the database lock reads a change: three copies of the
// program (tests/driver) on 127.0.0.1-3 over one database, the first the lock manager. The
// second saves and lets the lock go; the third, waiting for the lock, is granted it while the
// second's data-modified notices are held back on their way into it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/TwoCopiesTest.h"

namespace {

class LockOrderCopiesTest : public TwoCopiesTest {
protected:
    LockOrderCopiesTest() : TwoCopiesTest("O", 3) {}
};

// The third copy cancels a purchase whose first lesson the second copy has just used: the cancel
// is made on the purchase with that lesson used, never over it. Without the read of the change
// journal (the fault put in on purpose) the lesson used is lost: the held notices truly came
// after the grant.
TEST_F(LockOrderCopiesTest, NextHolderReadsTheChangeBeforeItsNoticesArrive) {
    struct Row {
        const char* what;
        bool skipJournal;
        Words stored;
    };
    int holds = 0;
    for (const Row& row : {Row{"journal read", false, {"Uc"}}, Row{"journal skipped on purpose", true, {"cc"}}}) {
        SCOPED_TRACE(row.what);
        ++holds;
        const std::string person = Added(1, "addperson Late Notice");
        const std::string purchase = Added(1, "addpurchase " + person);
        ASSERT_EQ(Copy(1).Command("addtokens " + purchase + " 2"), Words{"1"});
        for (int i = 2; i <= 3; ++i) ASSERT_TRUE(Sees(i, "tokens " + purchase, Words{"NN"}));
        ASSERT_EQ(Copy(3).Command("holdnotices"), Words{});
        ASSERT_EQ(Copy(3).Command(row.skipJournal ? "skipjournal 1" : "skipjournal 0"), Words{});
        // The third copy waits for the lock the second holds; the second uses a lesson and lets go.
        ASSERT_EQ(Copy(2).Command("holddb"), Words{"1"});
        Copy(3).Send("cancel " + purchase);
        ASSERT_TRUE(Copy(3).Eventually("waiting", "1"));
        ASSERT_EQ(Copy(2).Command("usetoken " + purchase + " 0 0"), Words{"1"});
        ASSERT_EQ(Copy(2).Command("releasedb"), Words{"0"});
        EXPECT_EQ(Copy(3).Answer("cancel"), Words{"1"});
        // The second copy's notices reached the third and were held there, unread, all along.
        EXPECT_TRUE(Copy(3).WaitForLine("EVENT notices held " + std::to_string(holds), 30000))
            << Copy(3).Transcript();
        ASSERT_EQ(Copy(3).Command("passnotices"), Words{});
        ASSERT_EQ(Copy(3).Command("skipjournal 0"), Words{});
        EXPECT_EQ(Copy(1).Command("filetokens " + purchase), row.stored);
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Sees(i, "tokens " + purchase, row.stored));
    }
}

// A release whose change journal cannot be written asks every other desk for a whole reload:
// the next holder cannot learn of the change from the journal.
TEST_F(LockOrderCopiesTest, AJournalNotWrittenAsksEveryDeskForAWholeReload) {
    // The open price list holds the third desk's refresh: what it is asked to read stays in view.
    Copy(3).Send("pricelist");
    ASSERT_TRUE(Copy(3).WaitForLine("EVENT dialog 232", 30000)) << Copy(3).Transcript();
    ASSERT_EQ(Copy(2).Command("failjournal 2"), Words{});
    ASSERT_EQ(Copy(2).Command("setparam 260 10", 60000), Words{"1"}) << Copy(2).Transcript();
    ASSERT_EQ(Copy(2).Command("failjournal 0"), Words{});
    bool asked = false;
    for (int tries = 0; tries < 600 && !asked; ++tries) {
        const Words flags = Copy(3).Command("flags");
        asked = std::any_of(flags.begin(), flags.end(), [](const std::string& f) {
            return f.size() > 15 && f.compare(f.size() - 15, 15, ":255:4294967295") == 0;
        });
        if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(asked) << Copy(3).Transcript();
    EXPECT_EQ(Copy(3).Command("release"), Words{});
    EXPECT_EQ(Copy(3).Answer("pricelist"), Words{"0"});
    EXPECT_TRUE(Notices(3, "param 260", {"10"}));
}

// A release whose journal could not be written leaves its change to no late notice: the journal
// already asked for the whole file before the record was written, so the next desk to save reads
// the change first, its notices held back; where even that cannot be written, the save is refused.
TEST_F(LockOrderCopiesTest, AChangeWhoseJournalWasNotWrittenIsReadBeforeTheNextSave) {
    struct Row {
        const char* what;
        const char* fail;
        Words renamed;  // the second desk's save
        Words stored;
    };
    for (const Row& row : {Row{"the release's journal not written", "failjournal 2", {"1"}, {"Jones", "Robert"}},
                           Row{"no journal written at all", "failjournal 1", {"0"}, {"Smith", "Robert"}}}) {
        SCOPED_TRACE(row.what);
        const std::string person = Added(1, "addperson Smith Bobby");
        for (int i = 2; i <= 3; ++i) ASSERT_TRUE(Sees(i, "person " + person, {"Smith", "Bobby"}));
        ASSERT_EQ(Copy(3).Command("holdnotices"), Words{});
        ASSERT_EQ(Copy(2).Command(row.fail), Words{});
        EXPECT_EQ(Copy(2).Command("renameperson " + person + " Jones -", 60000), row.renamed) << Copy(2).Transcript();
        ASSERT_EQ(Copy(2).Command("failjournal 0"), Words{});
        EXPECT_EQ(Copy(3).Command("renameperson " + person + " - Robert", 60000), Words{"1"}) << Copy(3).Transcript();
        ASSERT_EQ(Copy(3).Command("passnotices"), Words{});
        ASSERT_EQ(Copy(1).Command("reload", 60000), Words{"1"});
        EXPECT_EQ(Copy(1).Command("person " + person), row.stored);
    }
}

}  // namespace
