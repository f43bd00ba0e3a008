// The change journal: what a copy changed under the database lock reaches the next holder
// through the file, whatever became of its notices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "DbTestBase.h"
#include "database/ChangeJournal.h"
#include "database/DbEngine.h"
#include "tests/support/TestFiles.h"

namespace {

using Entry = CChangeJournal::Entry;

// A journal that has taken `count` entries, entry n being (6, n).
CChangeJournal JournalOf(uint32_t count) {
    CChangeJournal j;
    for (uint32_t n = 0; n < count; ++n) j.Append({6, n});
    return j;
}

TEST(ChangeJournalTest, FollowsWhatTheRingStillHolds) {
    struct Case {
        const char* what;
        uint32_t count;
        uint32_t known;
        bool followed;
        uint32_t first;  // the first entry given (when followed)
    };
    const uint32_t slots = CChangeJournal::kSlots;
    for (const Case& c : {Case{"nothing new", 5, 5, true, 5},
                          Case{"a few new", 7, 4, true, 4},
                          Case{"a whole ring behind", slots + 9, 9, true, 9},
                          Case{"more than a ring behind", slots + 9, 8, false, 0},
                          Case{"count reset below the known one (all locks released alone)", 3, 10, false, 0}}) {
        SCOPED_TRACE(c.what);
        // Through the file's bytes, as a copy reads it.
        uint8_t raw[CChangeJournal::kLen];
        JournalOf(c.count).Pack(raw);
        CChangeJournal read;
        read.Unpack(raw, CChangeJournal::kLen);
        ASSERT_EQ(read.Count(), c.count);
        std::vector<Entry> entries;
        ASSERT_EQ(read.EntriesSince(c.known, entries), c.followed);
        if (!c.followed) continue;
        ASSERT_EQ(entries.size(), c.count - c.known);
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i], (Entry{6, c.first + static_cast<uint32_t>(i)}));
    }
    // A file that has not grown past the journal holds an empty one.
    const uint8_t shortRead[3] = {9, 9, 9};
    CChangeJournal empty;
    empty.Unpack(shortRead, 0);
    EXPECT_EQ(empty.Count(), 0u);
}

// Two copies on one file without a network: no notice passes between them, and the journal alone
// tells the next holder of the database lock what the last one changed.
class DbChangeJournalTest : public DbTestBase {
protected:
    void SetUp() override {
        DbTestBase::SetUp();
        path_ = PathOf("journal.dbs");
        locs_ = DbFixture().Add({6, 1, "one"}).Add({6, 2, "two"}).Write(path_);
        ASSERT_EQ(first_.OpenDB(path_, 0) != 0, true);
        ASSERT_EQ(second_.OpenDB(path_, 0) != 0, true);
        // The load's lock: from here on each follows the journal.
        for (CDbEngine* db : {&first_, &second_}) {
            ASSERT_TRUE(db->LockDatabase("load database"));
            ASSERT_TRUE(db->UnlockDatabase());
            db->m_aRefreshFlags.clear();
        }
    }
    void TearDown() override {
        CDbEngine::s_SkipChangeJournal = false;
        CDbEngine::s_FailChangeJournalWrite = false;
        CDbEngine::s_FailJournalMark = false;
        second_.CloseDB();
        first_.CloseDB();
        DbTestBase::TearDown();
    }
    // `db` changes under the database lock: one notice each (table 6, key).
    static void Change(CDbEngine& db, const std::vector<uint32_t>& keys) {
        ASSERT_TRUE(db.LockDatabase("save data"));
        for (uint32_t key : keys) db.SendDataModifiedNotices(6, key, LOC_NONE);
        ASSERT_TRUE(db.UnlockDatabase());
    }
    // What `db` is to refresh once it holds the database lock.
    static std::vector<std::pair<unsigned, uint32_t>> FlagsOnLock(CDbEngine& db) {
        EXPECT_TRUE(db.LockDatabase("save data"));
        std::vector<std::pair<unsigned, uint32_t>> flags;
        for (const stRefreshFlag& f : db.m_aRefreshFlags) flags.emplace_back(f.nTable, f.nKey);
        db.m_aRefreshFlags.clear();
        EXPECT_TRUE(db.UnlockDatabase());
        return flags;
    }
    using Flags = std::vector<std::pair<unsigned, uint32_t>>;

    std::string path_;
    std::vector<uint32_t> locs_;
    CDbEngine first_;
    CDbEngine second_;
};

TEST_F(DbChangeJournalTest, NextHolderRefreshesWhatTheLastChanged) {
    Change(first_, {2});
    EXPECT_EQ(FlagsOnLock(second_), (Flags{{6, 2}}));
    // Read once: the next hold has nothing more, and the copy's own changes are not its to read.
    EXPECT_EQ(FlagsOnLock(second_), Flags{});
    Change(second_, {1});
    EXPECT_EQ(FlagsOnLock(second_), Flags{});
    EXPECT_EQ(FlagsOnLock(first_), (Flags{{6, 1}}));
    // Changes of both, in the order they were made.
    Change(first_, {1, 2});
    Change(second_, {3});
    EXPECT_EQ(FlagsOnLock(first_), (Flags{{6, 3}}));
    EXPECT_EQ(FlagsOnLock(second_), (Flags{{6, 1}, {6, 2}}));
}

TEST_F(DbChangeJournalTest, ChangesPastTheRingRefreshTheWholeFile) {
    std::vector<uint32_t> many;
    for (uint32_t k = 0; k <= CChangeJournal::kSlots; ++k) many.push_back(1000 + k);
    Change(first_, many);
    EXPECT_EQ(FlagsOnLock(second_), (Flags{{LOCK_KIND_DATABASE, LOC_NONE}}));
    // Followed again from there.
    Change(first_, {2});
    EXPECT_EQ(FlagsOnLock(second_), (Flags{{6, 2}}));
}

// Releasing every lock (a copy opening the file alone, the raw view's command) runs only alone on
// the file: beside another copy it clears nothing; alone it clears the lock bytes beside the
// journal and keeps the journal, which a copy opening later follows on.
TEST_F(DbChangeJournalTest, ReleasingEveryLockKeepsTheJournal) {
    Change(first_, {2});
    const std::string before = dqtest::ReadBytes(path_);
    bool inUse = false;
    EXPECT_FALSE(first_.UnlockAllRecords(false, &inUse));
    EXPECT_TRUE(inUse);
    EXPECT_TRUE(dqtest::ReadBytes(path_) == before) << "the locks were released beside another copy";
    EXPECT_EQ(FlagsOnLock(second_), (Flags{{6, 2}}));
    second_.CloseDB();
    const std::string journal = dqtest::ReadBytes(path_).substr(CChangeJournal::kLoc, CChangeJournal::kLen);
    ASSERT_TRUE(first_.UnlockAllRecords(false, &inUse));
    EXPECT_FALSE(inUse);
    EXPECT_TRUE(dqtest::ReadBytes(path_).substr(CChangeJournal::kLoc, CChangeJournal::kLen) == journal);
}

// A release whose journal cannot be written asks every desk for a whole reload (a notice here
// without a network), and the journal carries the same once it is written.
TEST_F(DbChangeJournalTest, AJournalNotWrittenAsksForTheWholeFile) {
    CDbEngine::s_FailChangeJournalWrite = true;
    Change(first_, {2});
    CDbEngine::s_FailChangeJournalWrite = false;
    EXPECT_EQ(FlagsOnLock(second_), Flags{});
    Change(first_, {1});
    EXPECT_EQ(FlagsOnLock(second_), (Flags{{6, 2}, {LOCK_KIND_DATABASE, LOC_NONE}, {6, 1}}));
}

// Before the first record a hold writes, the journal asks for the whole file; the release's
// journal puts the changes in its place. A release whose journal cannot be written so leaves the
// next holder reading the whole file, its notices lost or not; where not even that entry can be
// written, nothing is written at all.
TEST_F(DbChangeJournalTest, ARecordIsWrittenOnlyWhereTheJournalTellsTheNextHolder) {
    auto save = [](CDbEngine& db, uint32_t key) {
        EXPECT_TRUE(db.LockDatabase("save data"));
        std::memcpy(db.m_cBuffer, "saved", 5);
        const uint32_t loc = db.WriteRecord(5, 6, key, 0, 0);
        if (loc != LOC_NONE) db.SendDataModifiedNotices(6, key, loc);
        EXPECT_TRUE(db.UnlockDatabase());
        return loc;
    };
    const std::pair<unsigned, uint32_t> whole{LOCK_KIND_DATABASE, LOC_NONE};
    first_.MakeFileHeaderArray(nullptr, nullptr);
    ASSERT_NE(save(first_, 1), LOC_NONE);
    // The blocks the save wrote, and nothing more.
    const Flags written = FlagsOnLock(second_);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(std::count(written.begin(), written.end(), whole), 0) << "the entry before the write stayed";

    CDbEngine::s_FailChangeJournalWrite = true;
    ASSERT_NE(save(first_, 2), LOC_NONE);
    CDbEngine::s_FailChangeJournalWrite = false;
    EXPECT_EQ(FlagsOnLock(second_), Flags{whole});

    CDbEngine::s_FailJournalMark = true;
    const std::string before = dqtest::ReadBytes(path_);
    ExpectBoxes({ui::IDOK});
    EXPECT_EQ(save(first_, 3), LOC_NONE);
    CDbEngine::s_FailJournalMark = false;
    EXPECT_EQ(BoxTexts().back(), "Could not write record to file.");
    EXPECT_TRUE(dqtest::ReadBytes(path_).substr(LOC_START_TABLES) == before.substr(LOC_START_TABLES))
        << "a record written that no journal tells of";
}

TEST_F(DbChangeJournalTest, AChangeAlreadyNoticedIsNotAskedForTwice) {
    Change(first_, {1, 2});
    second_.m_aRefreshFlags.push_back({1, 6, 2});
    EXPECT_EQ(FlagsOnLock(second_), (Flags{{6, 2}, {6, 1}}));
}

}  // namespace
