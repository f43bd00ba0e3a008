// The record store: writing, reading, rewriting, moving, deleting, reusing, keys, the copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "DbFileCheck.h"
#include "DbFixture.h"
#include "DbTestBase.h"
#include "database/DbEngine.h"
#include "platform/host/File.h"

namespace {

class DbRecordTest : public DbTestBase {
protected:
    void SetUp() override {
        DbTestBase::SetUp();
        path_ = PathOf("store.dbs");
    }
    void OpenNew() {
        ASSERT_EQ(db_.OpenDB(path_, 1), 1);
        db_.MakeFileHeaderArray(nullptr, nullptr);
    }
    void OpenExisting() {
        ASSERT_GT(db_.OpenDB(path_, 0), 0);
        db_.MakeFileHeaderArray(nullptr, nullptr);
    }
    uint32_t Put(uint32_t table, uint32_t key, const std::string& data, uint32_t subtable = 0,
                 uint32_t subkey = 0) {
        std::memcpy(db_.m_cBuffer, data.data(), data.size());
        return db_.WriteRecord(static_cast<uint32_t>(data.size()), table, key, subtable, subkey);
    }
    std::string Get(uint32_t loc) {
        uint32_t n = db_.ReadRecord(loc, true);
        return std::string(reinterpret_cast<char*>(db_.m_cBuffer), n);
    }
    int ListTest() {
        std::vector<std::string> report;
        return db_.TestAndRepairHeaders('F', 0, report);
    }

    std::string path_;
    CDbEngine db_;
};

}  // namespace

TEST_F(DbRecordTest, FirstRecordsGoToTheStartAndFollowEachOther) {
    OpenNew();
    uint32_t a = Put(6, 1, "first");
    EXPECT_EQ(a, 1024u);
    stDataHeader h = PeekHeader(path_, a);
    EXPECT_EQ(h.nPrevLoc, LOC_NONE);
    EXPECT_EQ(h.nNextLoc, LOC_NONE);
    EXPECT_EQ(h.cStatus, '+');
    EXPECT_EQ(h.nUser, 1);
    EXPECT_EQ(PeekU32(path_, DB_KEY_MARKS_LOC + 4 * 5), 1u) << "table 6's key mark";
    EXPECT_EQ(ReadAll(path_).substr(DB_KEY_MARKS_LOC + 24, 1024 - 110), std::string(1024 - 110, '\0'));
    uint32_t b = Put(10, 0x02000005, "second record");
    EXPECT_EQ(b, 1024u + 36 + 5);
    EXPECT_EQ(PeekHeader(path_, a).nNextLoc, b);
    EXPECT_EQ(PeekHeader(path_, b).nPrevLoc, a);
    EXPECT_EQ(PeekHeader(path_, b).nUser, 3) << "the key's user";
    EXPECT_EQ(Get(a), "first");
    EXPECT_EQ(Get(b), "second record");
    EXPECT_EQ(db_.ReadRecord(10u, 0x02000005u), 13u);
    EXPECT_EQ(db_.ReadRecord(10u, 99u), 0u);
    EXPECT_EQ(db_.ReadRecord(LOC_NONE, true), 0u);
    EXPECT_EQ(db_.GetWrittenLocs().size(), 3u) << "two records and one relink";
    EXPECT_TRUE(db_.m_bDatabaseChanged);
    EXPECT_EQ(ListTest(), 1);
}

TEST_F(DbRecordTest, RewriteGoesBesideTheCommittedCopy) {
    OpenNew();
    uint32_t a = Put(6, 1, "0123456789");
    uint32_t b = Put(6, 2, "other");
    uint32_t shorter = Put(6, 1, "short");
    EXPECT_EQ(shorter, b + 36 + 5) << "a smaller record too goes into another block: the end";
    EXPECT_EQ(PeekHeader(path_, a).cStatus, '-') << "then the old block is freed";
    EXPECT_EQ(PeekHeader(path_, b).nNextLoc, shorter);
    EXPECT_EQ(Get(shorter), "short");
    uint32_t again = Put(6, 1, "0123456789");
    EXPECT_EQ(again, a) << "the freed block takes the next version";
    EXPECT_EQ(PeekHeader(path_, shorter).cStatus, '-');
    EXPECT_EQ(db_.GetItemLoc(6, 1, 0, 0), again);
    const stDataHeader written = PeekHeader(path_, again);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.cSpare1), 2), "CK") << "the data check's mark";
    EXPECT_EQ(Get(again), "0123456789");
    EXPECT_EQ(Get(b), "other");
    EXPECT_EQ(ListTest(), 1);
}

TEST_F(DbRecordTest, SmallestFreeBlockThatFitsIsReusedWhole) {
    DbFixture()
        .Add({6, 1, "aaaa", '-', 0, 0, 40})
        .Add({6, 2, "bbbbbbbbbbbbbbbbbbbb", '-'})
        .Add({6, 3, "c", '+'})
        .Add({6, 4, "dddddddddddddddddddd", '-'})
        .Add({6, 5, "e", '+'})
        .Write(path_);
    OpenExisting();
    std::vector<uint32_t> locs;
    for (const stDataHeader& h : db_.GetHeaderArray()) locs.push_back(h.nCurrLoc);
    uint32_t loc = Put(7, 9, "0123456789");
    EXPECT_EQ(loc, locs[1]) << "of two equal blocks the first";
    stDataHeader h = PeekHeader(path_, loc);
    EXPECT_EQ(h.nBlockLen, 20);
    EXPECT_EQ(h.nDataLen, 10);
    EXPECT_EQ(h.nNextLoc, locs[2]) << "links kept";
    EXPECT_EQ(Put(7, 10, std::string(30, 'x')), locs[0]) << "the 40-byte block";
    EXPECT_EQ(PeekHeader(path_, locs[0]).nBlockLen, 40);
    EXPECT_EQ(ListTest(), 1);
}

TEST_F(DbRecordTest, FindingIgnoresFreeBlocksAndTheSubkey) {
    DbFixture()
        .Add({6, 1, "gone", '-'})
        .Add({6, 2, "kept", '#'})
        .Add({6, 3, "sub", '+', 4, 77})
        .Add({6, 3, "own", '*'})
        .Write(path_);
    OpenExisting();
    const auto& a = db_.GetHeaderArray();
    EXPECT_EQ(db_.GetItemLoc(6, 1, 0, 1), LOC_NONE);
    EXPECT_EQ(db_.GetItemLoc(6, 2, 0, 0), LOC_NONE);
    EXPECT_EQ(db_.GetItemLoc(6, 2, 0, 1), a[1].nCurrLoc);
    EXPECT_EQ(db_.GetItemLoc(6, 3, 4, 0), a[2].nCurrLoc);
    EXPECT_EQ(db_.GetItemLoc(6, 3, 0, 0), a[3].nCurrLoc);
    std::vector<uint32_t> deleted;
    db_.GetDeletedLocsFromFile(deleted, 6);
    EXPECT_EQ(deleted, std::vector<uint32_t>{a[1].nCurrLoc});
}

TEST_F(DbRecordTest, DeleteFreesAndMarkDeleteKeeps) {
    OpenNew();
    uint32_t a = Put(6, 1, "one");
    uint32_t b = Put(6, 2, "two");
    db_.GetWrittenLocs().clear();
    EXPECT_EQ(db_.DeleteRecord(a, 1, true), 1);
    EXPECT_EQ(db_.DeleteRecord(b, 0, true), 1);
    EXPECT_EQ(PeekHeader(path_, a).cStatus, '-');
    EXPECT_EQ(PeekHeader(path_, b).cStatus, '#');
    EXPECT_EQ(Get(b), "two") << "the data stays";
    EXPECT_EQ(db_.GetWrittenLocs(), (std::vector<uint32_t>{a, b}));
    EXPECT_EQ(db_.GetItemLoc(6, 2, 0, 1), b);
    EXPECT_EQ(Put(6, 3, "new"), a) << "only the freed block is reused";
}

TEST_F(DbRecordTest, NextKeyPerUser) {
    DbFixture()
        .Add({6, 5, "a"})
        .Add({6, 6, "b", '-'})
        .Add({6, 0x02000010, "d"})
        .Add({5, 20, "e"})
        .Write(path_);
    OpenExisting();
    EXPECT_EQ(db_.GetNextKey(6), 7u) << "a freed key is never given again";
    EXPECT_EQ(db_.GetNextKey(7), 1u) << "user 1's first key";
    db_.SetCurrentUserCode(3);
    EXPECT_EQ(db_.GetNextKey(6), 0x02000011u);
    EXPECT_EQ(db_.GetNextKey(5), 0x02000001u);
    db_.SetCurrentUserCode(1);
    db_.CloseDB();
    DbFixture().Add({6, 7, "c", '#'}).Write(path_);
    OpenExisting();
    EXPECT_EQ(db_.GetNextKey(6), 8u) << "a marked-deleted key is never given again";
}

TEST_F(DbRecordTest, NextKeyFailsWhenTheUsersRangeIsUsedUp) {
    DbFixture().Add({6, 0x00FFFFFF, "last"}).Write(path_);
    OpenExisting();
    ExpectBoxes({IDOK});
    EXPECT_EQ(db_.GetNextKey(6), LOC_NONE);
    EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(DbRecordTest, CompactedCopyHoldsLiveRecordsOnly) {
    DbFixture()
        .Add({6, 1, "live one", '+', 0, 0, 30})
        .Add({6, 2, "freed", '-'})
        .Add({7, 3, "other table"})
        .Add({6, 4, "locked", '*'})
        .Add({6, 5, "kept for merge", '#'})
        .Add({6, 6, "freed at end", '-'})
        .Write(path_);
    OpenExisting();
    std::string target = PathOf("TEMP.DBS");
    WriteAll(target, std::string(5000, 'U'));  // an old, longer scratch file
    ASSERT_TRUE(db_.MakeDBCopy(target, 7));
    std::string bytes = ReadAll(target);
    ASSERT_EQ(bytes.size(), 1024u + 36 + 8 + 36 + 6);
    EXPECT_EQ(PeekU32(target, 0), 0u);
    EXPECT_EQ(PeekU32(target, 4), 1u);
    const size_t marksEnd = DB_KEY_MARKS_LOC + DB_KEY_MARKS_LEN;
    EXPECT_EQ(bytes.substr(8, DB_KEY_MARKS_LOC - 8), std::string(DB_KEY_MARKS_LOC - 8, '\0'));
    EXPECT_EQ(bytes.substr(marksEnd, 1024 - marksEnd), std::string(1024 - marksEnd, '\0'));
    // The keys of the blocks left out stay used: the marks carry them.
    EXPECT_EQ(PeekU32(target, DB_KEY_MARKS_LOC + 4 * 5), 6u);
    EXPECT_EQ(PeekU32(target, DB_KEY_MARKS_LOC + 4 * 6), 3u);
    stDataHeader first = PeekHeader(target, 1024);
    stDataHeader second = PeekHeader(target, 1024 + 44);
    EXPECT_EQ(first.nBlockLen, 8);
    EXPECT_EQ(first.nPrevLoc, LOC_NONE);
    EXPECT_EQ(first.nNextLoc, 1024u + 44);
    EXPECT_EQ(second.cStatus, '*');
    EXPECT_EQ(second.nPrevLoc, 1024u);
    EXPECT_EQ(second.nNextLoc, LOC_NONE) << "even though deleted blocks followed it";
    CDbEngine copy;
    ASSERT_EQ(copy.OpenDB(target, 0), 1);
    std::vector<std::string> report;
    EXPECT_EQ(copy.TestAndRepairHeaders('F', 0, report), 1);
    EXPECT_EQ(copy.ReadRecord(1024 + 44, false), 6u);
}

// Bytes 2-3, 22-23 and 35 may hold anything in a file of an earlier program: only the two-byte
// mark proves a check; a 'V' in byte 2 is taken for one only when the check agrees.
TEST_F(DbRecordTest, RecordWhoseDataDisagreesWithItsHeaderIsDamaged) {
    const struct {
        const char* name;
        uint8_t mark[2];
        bool tornData;
    } cases[] = {
        {"two-byte mark, torn data", {'C', 'K'}, true},
        {"two-byte mark, sound data", {'C', 'K'}, false},
        {"unmarked header whose byte 2 is 'V', sound data", {'V', 0x3C}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db_.CloseDB();
        std::filesystem::remove(path_);
        std::vector<uint32_t> locs = DbFixture().Add({6, 1, "intact"}).Add({6, 2, "sound"}).Write(path_);
        PokeByte(path_, locs[1] + 2, c.mark[0]);
        PokeByte(path_, locs[1] + 3, c.mark[1]);
        if (c.mark[0] == 'V') {
            // Whatever an earlier program left in the bytes a check would use.
            for (uint32_t at : {22u, 23u, 35u}) PokeByte(path_, locs[1] + at, static_cast<uint8_t>(0xA0 + at));
        }
        if (c.tornData) PokeByte(path_, locs[1] + 36 + 1, 'X');
        OpenExisting();
        EXPECT_EQ(db_.ReadRecord(locs[0], true), 6u);
        const uint32_t expected = c.tornData ? 0u : 5u;
        EXPECT_EQ(db_.ReadRecord(locs[1], true), expected);
        EXPECT_EQ(db_.GetRecordLength(), expected);
        if (c.tornData) continue;
        EXPECT_EQ(Get(locs[1]), "sound");
        EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{}) << "sound data is no fault";
    }
}

TEST_F(DbRecordTest, HeaderArrayAndStatisticsMessage) {
    DbFixture()
        .Add({6, 1, "x", '#', 0, 0, 100})
        .Add({6, 2, "y", '+', 0, 0, 20})
        .Add({6, 3, "z"})
        .Write(path_);
    ASSERT_GT(db_.OpenDB(path_, 0), 0);
    std::string message = "not cleared";
    EXPECT_EQ(db_.MakeFileHeaderArray(nullptr, &message), 1024u + 3 * 36 + 121);
    EXPECT_EQ(db_.GetHeaderArray().size(), 3u);
    EXPECT_EQ(message, "");
    db_.SetUserAccessLevel(10);
    db_.MakeFileHeaderArray(nullptr, &message);
    EXPECT_EQ(message.rfind("Percentage of wasted space due to deleted\ndata maintained for merge operations "
                            "is 99.17 percent.",
                            0),
              0u);
}

TEST_F(DbRecordTest, NextLinkOutOfTheFileIsRepairedOnce) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "a"}).Add({6, 2, "b"}).Write(path_);
    PokeU32(path_, locs[0] + kOffNext, 900000);
    ASSERT_GT(db_.OpenDB(path_, 0), 0);
    ExpectBoxes({IDOK});
    db_.MakeFileHeaderArray(nullptr, nullptr);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0],
              "Invalid end of file marker found (predicted next location 900000 past end of file size 1098) "
              "and repaired at 1024 in CDbEngine::MakeFileHeaderArray.");
    EXPECT_EQ(PeekHeader(path_, locs[0]).nNextLoc, LOC_NONE);
}

TEST_F(DbRecordTest, StaleFileSizeNeverCutsTheChain) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "a"}).Add({6, 2, "b"}).Write(path_);
    OpenExisting();
    stDataHeader h = PeekHeader(path_, locs[0]);
    // As if the size was taken before another copy appended the second block.
    EXPECT_EQ(db_.CheckNextLocation(locs[1] - 1, locs[0], h, "test"), 0);
    EXPECT_EQ(PeekHeader(path_, locs[0]).nNextLoc, locs[1]);
    ExpectBoxes({IDOK});
    h.nNextLoc = locs[0];
    PokeU32(path_, locs[0] + kOffNext, locs[0]);
    EXPECT_EQ(db_.CheckNextLocation(2000, locs[0], h, "test"), 1);
    EXPECT_EQ(BoxTexts().back(),
              "Invalid end of file marker found (predicted next location 1024 less than current location "
              "1024) and repaired at 1024 in test.");
}

TEST_F(DbRecordTest, StampsAndUnlockAll) {
    // Both roads: the walk over the file, and the header array a load just made.
    for (bool headersAsRead : {false, true}) {
        SCOPED_TRACE(headersAsRead ? "headers as read" : "walk");
        std::vector<uint32_t> locs =
            DbFixture().Add({6, 1, "a"}).Add({6, 2, "b", '*'}).Add({6, 3, "c"}).Write(path_);
        PokeByte(path_, locs[1] + 34, 4);
        PokeByte(path_, 256, 4);
        PokeByte(path_, 256 + 6, 4);
        // User 4 is alive: its copy holds the companion range of each of its stamps.
        host::File other;
        ASSERT_TRUE(other.OpenExisting(path_));
        ASSERT_TRUE(other.Lock(CDbEngine::RecordCompanionAt(6, 2, 4), 1));
        for (uint32_t loc : {256u, 256u + 6})
            ASSERT_TRUE(other.Lock(CDbEngine::kStampCompanionOffset + loc, 1));
        OpenExisting();
        EXPECT_EQ(db_.IsRecordLocked(2, locs[1]), 1);
        EXPECT_EQ(db_.IsDatabaseLocked(2), 1);
        EXPECT_EQ(db_.IsTableLocked(6, 2), 1);
        EXPECT_EQ(db_.SetRecordLock(locs[0]), 1);
        EXPECT_EQ(db_.IsRecordLocked(3, locs[0]), 1);
        EXPECT_EQ(db_.ClearRecordLock(locs[1]), 0) << "another user's lock";
        other.Close();
        EXPECT_EQ(db_.ClearRecordLock(locs[0]), 1);
        EXPECT_TRUE(db_.UnlockAllRecords(headersAsRead));
        EXPECT_EQ(PeekHeader(path_, locs[1]).cStatus, '+');
        EXPECT_EQ(PeekHeader(path_, locs[1]).nLockOwner, 0);
        EXPECT_EQ(db_.IsDatabaseLocked(1), 0);
        EXPECT_EQ(db_.IsTableLocked(6, 1), 0);
        db_.CloseDB();
    }
}

TEST_F(DbRecordTest, StampsOfACopyThatIsGoneAreCleared) {
    // Stamps of user 4 with nobody holding their companion ranges: the copy that set them died.
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "a"}).Add({6, 2, "b", '*'}).Write(path_);
    PokeByte(path_, locs[1] + 34, 4);
    PokeByte(path_, 256, 4);
    PokeByte(path_, 256 + 6, 4);
    OpenExisting();
    EXPECT_EQ(db_.IsRecordLocked(2, locs[1]), 0);
    EXPECT_EQ(db_.IsDatabaseLocked(2), 0);
    EXPECT_EQ(db_.IsTableLocked(6, 2), 0);
    EXPECT_EQ(db_.SetRecordLock(locs[1]), 1);
}

// A lock byte is never stamped while another copy still holds its companion (user 1 has cleared
// its byte and has not given the companion up yet): once that copy gives it up, the stamp would
// look left by a copy that is gone and be cleared under its holder. A record's stamp has a
// companion per holder: user 1's leftover one neither stops user 2 nor backs its stamp.
TEST_F(DbRecordTest, StampWaitsUntilTheLastHolderGivesUpItsCompanion) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "a"}).Write(path_);
    OpenExisting();
    CDbEngine second, third;
    second.SetCurrentUserCode(2);
    third.SetCurrentUserCode(3);
    ASSERT_GT(second.OpenDB(path_, 0), 0);
    ASSERT_GT(third.OpenDB(path_, 0), 0);
    struct Case {
        const char* name;
        uint32_t loc;
        bool header;
    };
    for (const Case& c : {Case{"record header", locs[0], true}, Case{"database lock byte", 256, false}}) {
        SCOPED_TRACE(c.name);
        auto stamp = [&](CDbEngine& copy) {
            return c.header ? copy.TestAndSetRecordLock(c.loc, 6, 1) : copy.TestAndSetLockByte(c.loc);
        };
        auto clear = [&](CDbEngine& copy) {
            return c.header ? copy.ClearRecordLock(c.loc) == 1 : copy.ClearOwnLockByte(c.loc);
        };
        auto lockedForUser3 = [&] { return c.header ? third.IsRecordLocked(2, c.loc) : third.IsDatabaseLocked(2); };
        ASSERT_EQ(stamp(db_), 1);
        if (c.header)
            ASSERT_EQ(db_.SetRecordStatus(c.loc, '+'), 1);
        else
            ASSERT_EQ(db_.WriteByteAt(c.loc, 0), 1u);

        if (!c.header) {
            EXPECT_EQ(stamp(second), 0) << "stamped without its companion";
            db_.ReleaseStampCompanion(c.loc);
        }
        ASSERT_EQ(stamp(second), 1);
        if (c.header) db_.ReleaseRecordCompanion(6, 1);
        EXPECT_EQ(lockedForUser3(), 1) << "a live copy's stamp taken for a gone one's";

        // Cleared by its holder, the stamp goes with its companion: the next one takes both.
        EXPECT_TRUE(clear(second));
        EXPECT_EQ(lockedForUser3(), 0);
        EXPECT_EQ(stamp(db_), 1);
        EXPECT_TRUE(clear(db_));
    }
}

// A second copy whose header array missed the first copy's writes (their notices not arrived):
// its write must land beside them, never on them.
TEST_F(DbRecordTest, WriteFromAStaleHeaderArrayLeavesTheOtherCopysRecords) {
    struct Case {
        const char* name;
        bool freeBlock;  // the file starts with one free block both copies know of
    };
    for (const Case& c : {Case{"append", false}, Case{"reused free block", true}, Case{"first record", false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path_);
        bool empty = std::string(c.name) == "first record";
        if (empty) {
            ASSERT_EQ(db_.OpenDB(path_, 1), 1);
        } else {
            DbFixture fixture;
            fixture.Add({6, 1, "kept"});
            if (c.freeBlock) fixture.Add({6, 2, "free", '-', 0, 0, 10});
            fixture.Write(path_);
            ASSERT_GT(db_.OpenDB(path_, 0), 0);
        }
        db_.MakeFileHeaderArray(nullptr, nullptr);
        CDbEngine other;
        ASSERT_GT(other.OpenDB(path_, 0), 0);
        other.MakeFileHeaderArray(nullptr, nullptr);

        uint32_t mine = Put(6, 10, "mine");
        std::memcpy(other.m_cBuffer, "theirs", 6);
        uint32_t theirs = other.WriteRecord(6, 6, 11, 0, 0);
        ASSERT_NE(theirs, LOC_NONE);
        EXPECT_NE(theirs, mine);
        other.CloseDB();

        db_.MakeFileHeaderArray(nullptr, nullptr);
        EXPECT_EQ(ListTest(), 1);
        EXPECT_EQ(Get(db_.GetItemLoc(6, 10, 0, 0)), "mine");
        EXPECT_EQ(Get(db_.GetItemLoc(6, 11, 0, 0)), "theirs");
        if (!empty) {
            EXPECT_EQ(Get(db_.GetItemLoc(6, 1, 0, 0)), "kept");
        }
        bool flagged = false;
        for (const stRefreshFlag& f : other.m_aRefreshFlags) flagged |= f.nTable == 6 && f.nKey == 10;
        EXPECT_TRUE(flagged) << "the other copy refreshes the record it found";
        db_.CloseDB();
    }
}

// Each copy's header array is built before the other's write; the write that follows must keep
// what the other wrote into the headers it touches (a stamp, a record, a link).
TEST_F(DbRecordTest, HeaderWrittenOverAnotherCopysFreshHeaderKeepsItsFields) {
    const struct {
        const char* name;
        bool freeLast;       // the file ends with a free block of 10 bytes
        std::string theirs;  // the other copy's record (key 5); empty: it stamps the last one
        std::string mine;    // then this copy's (key 6), then one more (key 7)
    } cases[] = {
        {"a stamp on the last record survives a block linked behind it", false, "", "three"},
        {"a record saved into the free last block survives a block linked behind it", true, "theirs",
         "a record longer than ten"},
        {"a block linked behind the free last block survives its take-over", true, "a record longer than ten",
         "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db_.CloseDB();
        std::filesystem::remove(path_);
        DbFixture fixture;
        fixture.Add({6, 1, "one"}).Add({6, 2, "two"});
        if (c.freeLast) fixture.Add({6, 3, "free", '-', 0, 0, 10});
        std::vector<uint32_t> locs = fixture.Write(path_);
        OpenExisting();
        CDbEngine other;
        other.SetCurrentUserCode(2);
        ASSERT_GT(other.OpenDB(path_, 0), 0);
        other.MakeFileHeaderArray(nullptr, nullptr);

        if (c.theirs.empty()) {
            ASSERT_EQ(other.SetRecordLock(locs[1]), 1);
        } else {
            std::memcpy(other.m_cBuffer, c.theirs.data(), c.theirs.size());
            ASSERT_NE(other.WriteRecord(static_cast<uint32_t>(c.theirs.size()), 6, 5, 0, 0), LOC_NONE);
        }
        ASSERT_NE(Put(6, 6, c.mine), LOC_NONE);
        ASSERT_NE(Put(6, 7, "and one more record"), LOC_NONE);

        if (c.theirs.empty()) {
            stDataHeader stamped = PeekHeader(path_, locs[1]);
            EXPECT_EQ(stamped.cStatus, DB_STATUS_LOCKED);
            EXPECT_EQ(stamped.nLockOwner, 2);
            EXPECT_EQ(db_.IsRecordLocked(2, locs[1]), 1) << "the record open for edit elsewhere stays locked";
        }
        other.CloseDB();
        EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
        db_.MakeFileHeaderArray(nullptr, nullptr);
        EXPECT_EQ(ListTest(), 1);
        EXPECT_EQ(Get(db_.GetItemLoc(6, 1, 0, 0)), "one");
        EXPECT_EQ(Get(db_.GetItemLoc(6, 2, 0, 0)), "two");
        if (!c.theirs.empty()) {
            EXPECT_EQ(Get(db_.GetItemLoc(6, 5, 0, 0)), c.theirs);
        }
        EXPECT_EQ(Get(db_.GetItemLoc(6, 6, 0, 0)), c.mine);
        EXPECT_EQ(Get(db_.GetItemLoc(6, 7, 0, 0)), "and one more record");
    }
}

// A lone copy's save: the header that commits the new version reaches the disk before the write
// that frees the old one.
TEST_F(DbRecordTest, CommittingHeaderIsFlushedBeforeTheOldBlockIsFreed) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "one"}).Add({6, 2, "two"}).Add({6, 3, "three"}).Write(path_);
    OpenExisting();
    ASSERT_TRUE(db_.IsOnlyUserOnFile());
    std::vector<std::string> ops;
    CDbEngine::s_FileOpHook = [&](char op, uint32_t loc, uint32_t length) {
        ops.push_back(op == 'F' ? "flush" : "write " + std::to_string(loc) + "+" + std::to_string(length));
    };
    const uint32_t moved = Put(6, 2, "a longer record");
    CDbEngine::s_FileOpHook = nullptr;
    ASSERT_NE(moved, LOC_NONE);
    auto at = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) - ops.begin(); };
    const auto committed = at("write " + std::to_string(moved) + "+36");
    const auto freed = at("write " + std::to_string(locs[1]) + "+36");
    ASSERT_LT(committed, static_cast<long>(ops.size()));
    ASSERT_LT(freed, static_cast<long>(ops.size()));
    EXPECT_LT(committed, freed);
    EXPECT_NE(std::find(ops.begin() + committed, ops.begin() + freed, "flush"), ops.begin() + freed)
        << "no flush between the committing header and the freeing write";
    EXPECT_EQ(PeekHeader(path_, locs[1]).cStatus, DB_STATUS_DELETED);
}

// A save under the database lock with another copy on the file: the header that commits it is
// flushed before the freeing write, which reaches the disk in the one flush that clears the
// lock's byte (four flushes in all: data, header, the link to the new block at the end, release).
TEST_F(DbRecordTest, UnderTheDatabaseLockTheFreeingGoesWithTheReleaseFlush) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "one"}).Add({6, 2, "two"}).Add({6, 3, "three"}).Write(path_);
    OpenExisting();
    CDbEngine other;
    ASSERT_GT(other.OpenDB(path_, 0), 0);
    ASSERT_FALSE(db_.IsOnlyUserOnFile());
    ASSERT_TRUE(db_.LockDatabase("save data"));
    std::vector<std::string> ops;
    CDbEngine::s_FileOpHook = [&](char op, uint32_t loc, uint32_t length) {
        ops.push_back(op == 'F' ? "flush" : "write " + std::to_string(loc) + "+" + std::to_string(length));
    };
    const uint32_t moved = Put(6, 2, "a longer record");
    const bool released = db_.UnlockDatabase();
    CDbEngine::s_FileOpHook = nullptr;
    ASSERT_NE(moved, LOC_NONE);
    ASSERT_TRUE(released);
    auto at = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) - ops.begin(); };
    const auto committed = at("write " + std::to_string(moved) + "+36");
    const auto freed = at("write " + std::to_string(locs[1]) + "+36");
    const auto cleared = at("write " + std::to_string(DB_LOCK_AREA_LOC) + "+1");
    ASSERT_LT(cleared, static_cast<long>(ops.size()));
    ASSERT_LT(committed, freed);
    ASSERT_LT(freed, cleared);
    EXPECT_NE(std::find(ops.begin() + committed, ops.begin() + freed, "flush"), ops.begin() + freed)
        << "no flush between the committing header and the freeing write";
    EXPECT_EQ(std::find(ops.begin() + freed, ops.begin() + cleared, "flush"), ops.begin() + cleared)
        << "the freeing write flushed on its own";
    EXPECT_EQ(ops.back(), "flush") << "the cleared byte and the freed block left unflushed";
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "flush"), 4) << ::testing::PrintToString(ops);
    EXPECT_EQ(PeekHeader(path_, locs[1]).cStatus, DB_STATUS_DELETED);
    other.MakeFileHeaderArray(nullptr, nullptr);
    EXPECT_EQ(other.ReadRecord(6u, 2u), std::string("a longer record").size());
    other.CloseDB();
}

// Taken again under the same hold, a block whose freeing has not been flushed yet is flushed
// first: the header of the version it held never reaches the disk over the new bytes.
TEST_F(DbRecordTest, ABlockFreedUnderTheDatabaseLockIsTakenAgainOnlyOnceTheFreeingIsFlushed) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "one"}).Add({6, 2, "two"}).Add({6, 3, "three"}).Write(path_);
    OpenExisting();
    CDbEngine other;
    ASSERT_GT(other.OpenDB(path_, 0), 0);
    ASSERT_TRUE(db_.LockDatabase("save data"));
    std::vector<std::string> ops;
    CDbEngine::s_FileOpHook = [&](char op, uint32_t loc, uint32_t length) {
        ops.push_back(op == 'F' ? "flush" : "write " + std::to_string(loc) + "+" + std::to_string(length));
    };
    ASSERT_NE(Put(6, 2, "a longer record"), LOC_NONE);
    const uint32_t reused = Put(6, 4, "xy");
    const bool released = db_.UnlockDatabase();
    CDbEngine::s_FileOpHook = nullptr;
    ASSERT_TRUE(released);
    ASSERT_EQ(reused, locs[1]) << "the block freed a moment before fits the new record";
    auto at = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) - ops.begin(); };
    const auto freed = at("write " + std::to_string(locs[1]) + "+36");
    const auto data = at("write " + std::to_string(locs[1] + 36) + "+2");
    ASSERT_LT(freed, data);
    ASSERT_LT(data, static_cast<long>(ops.size()));
    EXPECT_NE(std::find(ops.begin() + freed, ops.begin() + data, "flush"), ops.begin() + data)
        << ::testing::PrintToString(ops);
    EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
    other.MakeFileHeaderArray(nullptr, nullptr);
    for (const auto& [key, text] : {std::pair<uint32_t, std::string>{2, "a longer record"}, {4, "xy"}, {3, "three"}}) {
        const uint32_t n = other.ReadRecord(6u, key);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(other.m_cBuffer), n), text);
    }
    other.CloseDB();
}

// Bytes of a read-ahead that someone keeps stay where they are and as they were while the copy
// writes, reads other stretches and ends the read-ahead; what is read meanwhile is the file's.
TEST_F(DbRecordTest, KeptReadAheadBytesOutlastWritesAndTheScope) {
    const std::string longer(300, 'x');
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "first"}).Add({6, 2, longer}).Write(path_);
    OpenExisting();
    std::shared_ptr<const uint8_t[]> kept;
    const uint8_t* held = nullptr;
    std::vector<uint8_t> before;
    {
        CDbEngine::ReadAheadScope scope(db_);
        // Held from the first record on: the second lies inside.
        ASSERT_EQ(Get(locs[0]), "first");
        const uint64_t generation = db_.ReadAheadGeneration();
        held = db_.HeldReadAhead(locs[1], DB_HEADER_LEN + 300);
        ASSERT_NE(held, nullptr);
        before.assign(held, held + DB_HEADER_LEN + 300);
        kept = db_.KeepHeldReadAhead();
        ASSERT_NE(kept, nullptr);
        // A write of the same bytes, in place.
        uint8_t header[DB_HEADER_LEN];
        std::memcpy(header, held, DB_HEADER_LEN);
        ASSERT_EQ(db_.WriteDbBlock(locs[1], header, DB_HEADER_LEN, true), DB_HEADER_LEN);
        EXPECT_NE(db_.ReadAheadGeneration(), generation) << "a write drops what was held";
        EXPECT_EQ(db_.HeldReadAhead(locs[1], DB_HEADER_LEN), nullptr);
        // The next stretch, from the second record on, would fit in the storage held before:
        // it goes elsewhere.
        EXPECT_EQ(Get(locs[1]), longer);
        EXPECT_EQ(std::vector<uint8_t>(held, held + before.size()), before);
    }
    // Past the scope too (AddressSanitizer sees a read of freed storage).
    EXPECT_EQ(std::vector<uint8_t>(held, held + before.size()), before);
}

// Reads served from a read-ahead see this copy's own writes made meanwhile.
TEST_F(DbRecordTest, ReadAheadFollowsTheCopysOwnWrites) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "first"}).Add({6, 2, "second"}).Write(path_);
    OpenExisting();
    CDbEngine::ReadAheadScope scope(db_);
    EXPECT_EQ(Get(locs[1]), "second");
    uint32_t rewritten = Put(6, 2, "SECOND");
    EXPECT_EQ(Get(rewritten), "SECOND");
    uint32_t added = Put(6, 3, "third");
    EXPECT_EQ(Get(added), "third") << "a block past the stretch read before";
    EXPECT_EQ(Get(locs[0]), "first");
}

// A change over two records (Ann's record rewritten, Bob's added) cut short at each step, as a
// desk killed there leaves it; the next engine on the file puts back what the change wrote, or
// finds it committed. A record another road changed since is not put back over: the log is only
// freed then.
TEST_F(DbRecordTest, AChangeCutShortIsPutBackWholeByTheNextEngine) {
    struct Cut {};
    const struct {
        const char* name;
        const char* step;  // null: not cut
        int occurrence;
        bool changedSince;
        const char* ann;   // as the next engine leaves them
        const char* bob;   // "" absent
    } cases[] = {
        {"cut after the first entry", "change noted", 1, false, "Ann", ""},
        {"cut after Ann's record", "change written", 1, false, "Ann", ""},
        {"cut after Bob's entry", "change noted", 2, false, "Ann", ""},
        {"cut after both records", "change written", 2, false, "Ann", ""},
        {"committed", nullptr, 0, false, "Anne", "Bob"},
        {"cut, Ann changed since", "change written", 2, true, "Annie", "Bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path_);
        {
            CDbEngine cut;
            ASSERT_EQ(cut.OpenDB(path_, 1), 1);
            cut.MakeFileHeaderArray(nullptr, nullptr);
            auto put = [&cut](uint32_t key, const std::string& data) {
                std::memcpy(cut.m_cBuffer, data.data(), data.size());
                return cut.WriteRecord(static_cast<uint32_t>(data.size()), 6, key, 0, 0);
            };
            ASSERT_NE(put(1, "Ann"), LOC_NONE);
            int left = c.occurrence;
            CDbEngine::s_SaveStepHook = [&](const char* s) {
                if (c.step != nullptr && std::strcmp(s, c.step) == 0 && --left == 0) throw Cut{};
            };
            bool wasCut = false;
            cut.BeginChange();
            try {
                put(1, "Anne");
                put(2, "Bob");
                EXPECT_TRUE(cut.FinishChange());
            } catch (const Cut&) {
                // The engine goes as a desk killed there: its change never finished.
                wasCut = true;
            }
            CDbEngine::s_SaveStepHook = nullptr;
            EXPECT_EQ(wasCut, c.step != nullptr);
        }
        if (c.changedSince) {
            // A desk that does not look at the log (an earlier version) writes Ann's record first.
            CDbEngine other;
            ASSERT_GT(other.OpenDB(path_, 0), 0);
            other.MakeFileHeaderArray(nullptr, nullptr);
            const std::string annie = "Annie";
            std::memcpy(other.m_cBuffer, annie.data(), annie.size());
            ASSERT_NE(other.WriteRecord(static_cast<uint32_t>(annie.size()), 6, 1, 0, 0), LOC_NONE);
            other.CloseDB();
        }
        CDbEngine next;
        ASSERT_GT(next.OpenDB(path_, 0), 0);
        next.MakeFileHeaderArray(nullptr, nullptr);
        EXPECT_EQ(next.HasCutChange(), c.step != nullptr);
        next.UndoCutChange();
        EXPECT_FALSE(next.HasCutChange()) << "the log is freed";
        auto text = [&next](uint32_t key) {
            const uint32_t n = next.ReadRecord(6, key);
            return std::string(reinterpret_cast<char*>(next.m_cBuffer), n);
        };
        EXPECT_EQ(text(1), c.ann);
        EXPECT_EQ(text(2), c.bob);
        std::vector<std::string> report;
        EXPECT_EQ(next.TestAndRepairHeaders('F', 0, report), 1);
        next.CloseDB();
    }
}
