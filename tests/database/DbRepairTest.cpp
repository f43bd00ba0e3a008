// Header searches, the list test and its repair, the method comparison, block descriptions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DbFileCheck.h"
#include "DbFixture.h"
#include "DbTestBase.h"
#include "common/Backup.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/DbEngine.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"

namespace {

class DbRepairTest : public DbTestBase {
protected:
    void SetUp() override {
        DbTestBase::SetUp();
        path_ = PathOf("repair.dbs");
    }
    // A, B, C with data of 3, 5 and 4 bytes: at 1024, 1063 and 1104.
    std::vector<uint32_t> WriteSound() {
        return DbFixture().Add({6, 1, "abc"}).Add({6, 2, "defgh"}).Add({7, 3, "ijkl"}).Write(path_);
    }
    void Open() { ASSERT_GT(db_.OpenDB(path_, 0), 0); }
    std::vector<uint32_t> Locate(char method) {
        std::vector<uint32_t> locs;
        db_.LocateHeaders(method, locs, nullptr);
        return locs;
    }
    std::vector<std::string> Test(char method, int repair, int expected) {
        std::vector<std::string> report;
        EXPECT_EQ(db_.TestAndRepairHeaders(method, repair, report), expected);
        return report;
    }
    static bool Has(const std::vector<std::string>& report, const std::string& line) {
        return std::find(report.begin(), report.end(), line) != report.end();
    }

    std::string path_;
    CDbEngine db_;
};

}  // namespace

TEST_F(DbRepairTest, EveryMethodFindsTheHeadersOfASoundFile) {
    std::vector<uint32_t> locs = WriteSound();
    Open();
    for (char method : {'F', 'B', 'D', 'a'}) EXPECT_EQ(Locate(method), locs) << method;
    std::vector<std::string> report = Test('F', 0, 1);
    EXPECT_EQ(report, (std::vector<std::string>{
                          "Test linked list structure [To repair problems use menu item 'Repair linked list' or "
                          "'Analyze and reconstruct database']",
                          "", "Number of headers found is 3.", "No problems found."}));
}

TEST_F(DbRepairTest, AnalysisShowsHowTheMethodsAgree) {
    WriteSound();
    Open();
    std::vector<std::string> report;
    db_.AnalyzeHeaderSearches(report);
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(report[0], "File\tForward\tBackward\tDelimiters");
    EXPECT_EQ(report[1], "Location\tIndex\tIndex\tIndex");
    EXPECT_EQ(report[2], "1024\t0\t0\t0\tPerson table, key 1, count 1");
    EXPECT_EQ(report[3], "1063\t1\t1\t1\tPerson table, key 2, count 2");
    EXPECT_EQ(report[4], "1104\t2\t2\t2\tMail list table, key 3, count 1");
    EXPECT_TRUE(Has(report, "Possibly usable 3, unusable 0"));
    EXPECT_TRUE(Has(report, "Person table\t\trecords 2, deleted 0"));
}

TEST_F(DbRepairTest, DelimiterScanFindsAHeaderAfterAnOddRunOfU) {
    std::vector<uint32_t> locs =
        DbFixture().Add({6, 1, std::string(33, 'U')}).Add({6, 2, "UUUUU"}).Add({6, 3, "x"}).Write(path_);
    Open();
    std::vector<uint32_t> all;
    db_.FindHeadersFromDelimiters(all, nullptr, 1);
    EXPECT_TRUE(std::find(all.begin(), all.end(), locs[1]) != all.end());
    EXPECT_EQ(Locate('D'), locs) << "candidates inside the data are dropped";
    EXPECT_EQ(Locate('B'), locs);
    Test('D', 0, 1);
}

TEST_F(DbRepairTest, PairAcrossAWindowBorderIsFoundOnce) {
    // The second header starts at 2045: its "UU" straddles the border of the second window.
    std::vector<uint32_t> locs =
        DbFixture().Add({6, 1, "abc", '+', 0, 0, 2045 - 1024 - 36}).Add({6, 2, "def"}).Write(path_);
    ASSERT_EQ(locs[1], 2045u);
    Open();
    std::vector<uint32_t> all;
    db_.FindHeadersFromDelimiters(all, nullptr, 1);
    EXPECT_EQ(all, locs);
}

TEST_F(DbRepairTest, BrokenListsAreReportedAndRepaired) {
    struct Case {
        const char* name;
        char method;
        void (*breakIt)(const std::string& path, const std::vector<uint32_t>& locs);
        std::vector<std::string> expected;  // the lines after the count line
    } cases[] = {
        {"bad next link", 'D',
         [](const std::string& p, const std::vector<uint32_t>& l) { PokeU32(p, l[0] + kOffNext, 0); },
         {"1 errors found.", "Record at 1024 has invalid pointer 0 to next record at 1063.",
          " Pointer to next record set to 1063."}},
        {"bad previous link", 'F',
         [](const std::string& p, const std::vector<uint32_t>& l) { PokeU32(p, l[1] + kOffPrev, 7777); },
         {"1 errors found.", "Record at 1063 has invalid pointer 7777 to previous record at 1024.",
          " Pointer to previous record set to 1024."}},
        {"first previous link", 'F',
         [](const std::string& p, const std::vector<uint32_t>& l) { PokeU32(p, l[0] + kOffPrev, 5); },
         {"1 errors found.", "First record pointer to previous record wrong (5).",
          " First record pointer to previous record repaired (4294967295)."}},
        // The block the links pass by is linked in again, not absorbed by the block before it.
        {"lost block, forward", 'F',
         [](const std::string& p, const std::vector<uint32_t>& l) {
             PokeU32(p, l[0] + kOffNext, l[2]);
             PokeU32(p, l[2] + kOffPrev, l[0]);
         },
         {"2 errors found.", "Record at 1063 lies outside the linked list.",
          "Record at 1024 has invalid pointer 1104 to next record at 1063.", " Pointer to next record set to 1063.",
          "Record at 1104 has invalid pointer 1024 to previous record at 1063.",
          " Pointer to previous record set to 1063."}},
        {"lost block, combined", 'a',
         [](const std::string& p, const std::vector<uint32_t>& l) {
             PokeU32(p, l[0] + kOffNext, l[2]);
             PokeU32(p, l[2] + kOffPrev, l[0]);
         },
         {"2 errors found.", "Record at 1024 has invalid pointer 1104 to next record at 1063.",
          " Pointer to next record set to 1063.",
          "Record at 1104 has invalid pointer 1024 to previous record at 1063.",
          " Pointer to previous record set to 1063."}},
        // A block length too large: a record whose data fits the room stays live.
        {"overlapping block, data fits", 'F',
         [](const std::string& p, const std::vector<uint32_t>& l) { PokeByte(p, l[0] + kOffBlockLen, 60); },
         {"1 errors found.", "Record at 1024 has invalid indicated block size 60 > 3 available.",
          " Block size set to 3."}},
        {"overlapping block, data does not fit", 'F',
         [](const std::string& p, const std::vector<uint32_t>& l) { PokeU32(p, l[0] + kOffBlockLen, 10 << 16 | 60); },
         {"1 errors found.", "Record at 1024 has invalid indicated block size 60 > 3 available.",
          " Record marked as deleted status -.", " Block size set to 3."}},
        {"bad status", 'F',
         [](const std::string& p, const std::vector<uint32_t>& l) { PokeByte(p, l[1] + kOffStatus, 'x'); },
         {"1 errors found.", "Record at 1063 has invalid status x.", " Record marked as deleted status -."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.CloseDB();
        std::vector<uint32_t> locs = WriteSound();
        c.breakIt(path_, locs);
        Open();
        std::vector<std::string> tested = Test(c.method, 0, 0);
        std::vector<std::string> repaired = Test(c.method, 1, 0);
        EXPECT_EQ(repaired[0], "Test and repair linked list structure.");
        ASSERT_EQ(repaired[2], "Number of headers found is 3.");
        std::vector<std::string> after(repaired.begin() + 3, repaired.end());
        EXPECT_EQ(after, c.expected);
        // The test alone reports the same errors without the repair lines.
        EXPECT_EQ(tested[3], c.expected[0]);
        EXPECT_EQ(Test('F', 0, 1).back(), "No problems found.") << "the repaired file passes";
    }
}

TEST_F(DbRepairTest, UserCodeThatDisagreesWithTheKey) {
    std::vector<uint32_t> locs =
        DbFixture().Add({6, 0x02000001, "abc", '+', 0, 0, 0, 5}).Add({6, 2, "x", '-', 0, 0, 0, 9}).Write(path_);
    Open();
    std::vector<std::string> report = Test('F', 1, 0);
    EXPECT_TRUE(Has(report, "Record at 1024, table 6, created by user 5 but key 33554433 out of range "
                            "67108864-83886079."));
    EXPECT_TRUE(Has(report, " User code reset to 3."));
    EXPECT_EQ(report[3], "1 errors found.") << "a freed block is not checked";
    EXPECT_EQ(PeekHeader(path_, locs[0]).nUser, 3);
}

TEST_F(DbRepairTest, BackwardSearchFromAGivenStart) {
    std::vector<uint32_t> locs = WriteSound();
    Open();
    std::vector<uint32_t> found{99};
    db_.FindHeadersByBackwardLink(found, nullptr, locs[1]);
    EXPECT_EQ(found, (std::vector<uint32_t>{locs[0], locs[1]}));
}

TEST_F(DbRepairTest, BlockDescriptions) {
    std::vector<uint32_t> locs =
        DbFixture().Add({6, 1, std::string("ab\x01", 3)}).Add({13, 2, "z", '#', 4}).Write(path_);
    Open();
    EXPECT_EQ(db_.GetBlockDescription(locs[0]),
              "[1024.USED, size 3, used 3, next 1063] [Person table, key 1][User code 1]ab[1]");
    EXPECT_EQ(db_.GetBlockDescription(locs[1]),
              "[1063.MARKDEL, size 1, used 1, LAST] [Table 13/4, key 2/4][User code 1]z");
    EXPECT_EQ(db_.GetBlockDescription(5000), "Error in reading from file location 5000, table 0, key 0");
}

namespace {

struct CraftedCase {
    const char* name;
    void (*craft)(const std::string& path);
    std::string namedBy;  // the line of the list test by `method` that names the fault
    bool cut;             // the header array finds the list cut
    char method = 'F';    // the method whose test names the fault and whose repair mends it
    bool writable = true; // a record may be added before the repair
    uint32_t lostKey = 0; // the record whose header the damage took (none of its bytes can say what it was)
};

void ZeroHeader(const std::string& path, uint32_t loc) {
    for (uint32_t i = 0; i < DB_HEADER_LEN; i += 4) PokeU32(path, loc + i, 0);
}

// A at 1024 ("abc"), B at 1063 ("defgh"), C at 1104 ("ijkl"), written by the engine.
const CraftedCase kCrafted[] = {
    {"next location into another record's data", [](const std::string& p) { PokeU32(p, 1024 + kOffNext, 1073); },
     "Record at 1024 has invalid pointer 1073 to next record at 1063.", true},
    {"next location below the current one", [](const std::string& p) { PokeU32(p, 1063 + kOffNext, 1030); },
     "Record at 1063 has invalid pointer 1030 to next record at 1104.", true},
    {"block length too large, data fits", [](const std::string& p) { PokeByte(p, 1024 + kOffBlockLen, 60); },
     "Record at 1024 has invalid indicated block size 60 > 3 available.", false},
    {"block length below its data length, data fits", [](const std::string& p) { PokeByte(p, 1024 + kOffBlockLen, 2); },
     "Record at 1024 has data block larger (3) than storage block (2).", false},
    {"block cut out of the chain",
     [](const std::string& p) {
         PokeU32(p, 1024 + kOffNext, 1104);
         PokeU32(p, 1104 + kOffPrev, 1024);
     },
     "Record at 1024 has invalid pointer 1104 to next record at 1063.", true},
    // A torn first write: the list reaches nothing, and the file is written only by the repair.
    {"first header zeroed", [](const std::string& p) { ZeroHeader(p, 1024); }, "First record header at 1024 is damaged.",
     true, 'F', false, 1},
    {"middle header zeroed", [](const std::string& p) { ZeroHeader(p, 1063); },
     "Record at 1024 has invalid pointer 1063 to next record at 1104.", true, 'a', true, 2},
    {"next location into data, block length to match",
     [](const std::string& p) {
         PokeU32(p, 1024 + kOffNext, 1073);
         PokeByte(p, 1024 + kOffBlockLen, 1073 - 1024 - 36);
     },
     "Record at 1024 has invalid pointer 1073 to next record at 1063.", true, 'a'},
    {"previous location into data", [](const std::string& p) { PokeU32(p, 1104 + kOffPrev, 1070); },
     "Record at 1104 has invalid pointer 1070 to previous record at 1063.", false},
};

const struct {
    uint8_t table;
    uint32_t key;
    const char* data;
    uint32_t loc;
} kCraftedRecords[] = {{6, 1, "abc", 1024}, {6, 2, "defgh", 1063}, {7, 3, "ijkl", 1104}};

class DbCraftedFileTest : public DbRepairTest {
protected:
    void Craft(const CraftedCase& c) {
        // Closing the last case's file may mend its end of list, and say so.
        ExpectBoxes({ui::IDOK});
        db_.CloseDB();
        ui::test::GetHooks().messageBoxAnswers.clear();
        std::remove(path_.c_str());
        {
            CDbEngine maker;
            ASSERT_EQ(maker.OpenDB(path_, 1), 1);
            for (const auto& r : kCraftedRecords) {
                std::memcpy(maker.m_cBuffer, r.data, std::strlen(r.data));
                ASSERT_EQ(maker.WriteRecord(static_cast<uint32_t>(std::strlen(r.data)), r.table, r.key, 0, 0), r.loc);
            }
            maker.CloseDB();
        }
        c.craft(path_);
        Open();
    }
    std::string ReadAt(uint32_t loc) {
        uint32_t n = db_.ReadRecord(loc, false);
        return std::string(reinterpret_cast<char*>(db_.m_cBuffer), n);
    }
};

}  // namespace

TEST_F(DbCraftedFileTest, ReportOnlyWalksLeaveTheFileAsItIsAndNameTheFault) {
    for (const CraftedCase& c : kCrafted) {
        SCOPED_TRACE(c.name);
        Craft(c);
        const std::string before = ReadAll(path_);
        std::vector<std::string> named = Test(c.method, 0, 0);
        EXPECT_TRUE(Has(named, c.namedBy));
        for (char method : {'B', 'D', 'a'}) {
            std::vector<std::string> report;
            db_.TestAndRepairHeaders(method, 0, report);
        }
        std::vector<std::string> analysis;
        db_.AnalyzeHeaderSearches(analysis);
        std::vector<uint32_t> locs;
        db_.FindAllHeaders(locs, nullptr);
        for (uint32_t loc : locs) db_.GetBlockDescription(loc);
        EXPECT_TRUE(ReadAll(path_) == before) << "a walk asked to report wrote into the file";
    }
}

TEST_F(DbCraftedFileTest, LoadThenAddKeepsEveryLiveRecord) {
    for (const CraftedCase& c : kCrafted) {
        SCOPED_TRACE(c.name);
        Craft(c);
        ExpectBoxes({ui::IDOK});  // a next location out of the file is mended, and said so
        db_.MakeFileHeaderArray(nullptr, nullptr);
        ui::test::GetHooks().messageBoxAnswers.clear();
        EXPECT_EQ(db_.IsChainCut(), c.cut);
        const std::string before = ReadAll(path_);
        const uint32_t sizeBefore = static_cast<uint32_t>(before.size());
        std::memcpy(db_.m_cBuffer, "added", 5);
        if (!c.writable) {
            ExpectBoxes({ui::IDOK});
            EXPECT_EQ(db_.WriteRecord(5, 6, 9, 0, 0), LOC_NONE);
            EXPECT_EQ(BoxTexts().back(), "Could not write record to file.");
            EXPECT_TRUE(ReadAll(path_) == before) << "written behind a damaged first header";
            continue;
        }
        uint32_t added = db_.WriteRecord(5, 6, 9, 0, 0);
        ASSERT_NE(added, LOC_NONE);
        if (c.cut) {
            EXPECT_GE(added, sizeBefore) << "behind a cut list, new blocks go at the file's end";
        }
        EXPECT_EQ(ReadAt(added), "added");
        for (const auto& r : kCraftedRecords) {
            if (r.key != c.lostKey) {
                EXPECT_EQ(ReadAt(r.loc), r.data) << r.loc;
            }
        }
    }
}

TEST_F(DbCraftedFileTest, RepairKeepsEveryRecordWhoseDataIsWhole) {
    for (const CraftedCase& c : kCrafted) {
        SCOPED_TRACE(c.name);
        Craft(c);
        const ScannedRecords whole = ScanWholeRecords(path_);
        Test(c.method, 1, 0);
        EXPECT_EQ(Test('F', 0, 1).back(), "No problems found.");
        EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
        for (const auto& [item, data] : whole) EXPECT_EQ(ScanWholeRecords(path_).count(item), 1u) << std::get<2>(item);
        db_.MakeFileHeaderArray(nullptr, nullptr);
        EXPECT_FALSE(db_.IsChainCut());
        for (const auto& r : kCraftedRecords) {
            if (r.key == c.lostKey) continue;
            uint32_t n = db_.ReadRecord(r.table, r.key);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(db_.m_cBuffer), n), r.data) << r.key;
        }
    }
}

TEST_F(DbRepairTest, RepairNamesAHeaderItCouldNotWrite) {
    std::vector<uint32_t> locs = WriteSound();
    PokeU32(path_, locs[1] + kOffPrev, 7777);
    Open();
    host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
    std::vector<std::string> report;
    int rewritten = -1;
    EXPECT_EQ(db_.TestAndRepairHeaders('F', 1, report, &rewritten), 0);
    host::ClearInjectedFileErrors();
    EXPECT_EQ(std::vector<std::string>(report.begin() + 3, report.end()),
              (std::vector<std::string>{"1 errors found.",
                                        "Record at 1063 has invalid pointer 7777 to previous record at 1024.",
                                        " Header at 1063 could not be written; not repaired."}));
    EXPECT_EQ(rewritten, 0);
    EXPECT_EQ(PeekHeader(path_, locs[1]).nPrevLoc, 7777u);
}

// A rebuild on a full disk says so once, naming the full disk and what was kept, and leaves the
// records of the file as they were.
TEST_F(DbRepairTest, AFullDiskStopsTheRebuildWithOneMessage) {
    const struct {
        const char* name;
        host::FileOp op;  // the operation that finds the disk full
        int done;         // operations that find room before it
        std::string message;
    } cases[] = {
        {"no room for the rebuilt file", host::FileOp::Write, 1,
         "The disk is full: the rebuilt database file " + path_ + " could not be written.\nThe file was not changed."},
        {"no room for the backup", host::FileOp::Copy, 0,
         "The disk is full: the backup file could not be made.\nThe file was not rebuilt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DbFixture().Add({6, 1, "one"}).Add({6, 2, "two"}).Write(path_);
        const std::string before = ReadAll(path_);
        CDatabase raw;
        ASSERT_TRUE(raw.OpenRawFile(path_));
        LogOnAsSetupUser(raw, path_);
        ui::test::GetHooks().messageBoxTexts.clear();
        host::InjectFileError(host::FileError::DiskFull, 1000, c.op, c.done);
        ExpectBoxes({ui::IDOK});
        std::vector<std::string> report;
        EXPECT_EQ(raw.ReadAndRewriteDbUsingHeaderLocs('F', 1, report), 0);
        host::ClearInjectedFileErrors();
        raw.CloseRawFile();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(ReadAll(path_).substr(LOC_START_TABLES) == before.substr(LOC_START_TABLES));
    }
}

TEST_F(DbRepairTest, RebuildKeepsTheLaterOfTwoSavesOfAnItem) {
    // A save of an earlier release cut before it freed the old block: the new version went into
    // a block earlier in the file, one generation on.
    std::vector<uint32_t> locs =
        DbFixture().Add({6, 1, "one"}).Add({6, 2, "NEW"}).Add({6, 2, "old"}).Add({6, 3, "three"}).Write(path_);
    for (uint32_t at : {locs[1], locs[2]}) PokeByte(path_, at + 2, kSaveMark);
    PokeByte(path_, locs[1] + 3, 1);
    PokeByte(path_, locs[2] + 3, 0);
    CDatabase raw;
    ASSERT_TRUE(raw.OpenRawFile(path_));
    LogOnAsSetupUser(raw, path_);
    std::vector<std::string> report;
    EXPECT_EQ(raw.ReadAndRewriteDbUsingHeaderLocs('F', 1, report), 1);
    raw.CloseRawFile();
    EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
    Open();
    db_.MakeFileHeaderArray(nullptr, nullptr);
    EXPECT_EQ(db_.GetHeaderArray().size(), 3u);
    uint32_t n = db_.ReadRecord(6u, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(db_.m_cBuffer), n), "NEW");
}

// Until the list is repaired, a new key passes every key a block behind the cut holds: after
// the repair links them in, no two items share a key.
TEST_F(DbCraftedFileTest, NewKeysWhileTheListIsCutPassTheKeysBehindTheCut) {
    for (const CraftedCase& c : kCrafted) {
        if (!c.cut) continue;
        SCOPED_TRACE(c.name);
        Craft(c);
        ExpectBoxes({ui::IDOK});  // a next location out of the file is mended, and said so
        db_.MakeFileHeaderArray(nullptr, nullptr);
        ui::test::GetHooks().messageBoxAnswers.clear();
        ASSERT_TRUE(db_.IsChainCut());
        for (uint8_t table : {6, 7}) {
            const uint32_t key = db_.GetNextKey(table);
            for (const auto& r : kCraftedRecords) {
                if (r.table == table && r.key != c.lostKey) {
                    EXPECT_GT(key, r.key) << "table " << int(table);
                }
            }
        }
    }
}

// Compaction copies what the list reaches: over a cut list it is refused and the file stays as
// it was.
TEST_F(DbCraftedFileTest, CompactionRefusesACutList) {
    const std::string refused = "The linked list of records is broken: repair the linked list first (see menu item "
                                "'Miscellaneous/Diagnostic and repair functions/Analyze and repair DB').\nThe "
                                "database was not compacted.";
    for (const CraftedCase& c : kCrafted) {
        if (!c.cut) continue;
        SCOPED_TRACE(c.name);
        Craft(c);
        ExpectBoxes({ui::IDOK});  // closing may mend the end of the list, and say so
        db_.CloseDB();
        ui::test::GetHooks().messageBoxAnswers.clear();
        CDatabase database;
        database.m_bNetworkDisabled = true;
        ASSERT_GT(database.OpenDB(path_, 0), 0);
        ExpectBoxes({ui::IDOK});  // a next location out of the file is mended, and said so
        database.MakeFileHeaderArray(nullptr, nullptr);
        ui::test::GetHooks().messageBoxAnswers.clear();
        ui::test::GetHooks().messageBoxTexts.clear();
        const std::string before = ReadAll(path_);
        ExpectBoxes({ui::IDOK});
        EXPECT_EQ(database.CompactDatabase(StripExtension(path_)), 1);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{refused});
        EXPECT_TRUE(ReadAll(path_) == before) << "the file was changed";
        ExpectBoxes({ui::IDOK});  // closing may mend the end of the list, and say so
        database.CloseDB();
        ui::test::GetHooks().messageBoxAnswers.clear();
    }
}

// The repair and the rebuild hold the file alone from start to end: no copy opens it meanwhile,
// and while a copy has it open they change nothing.
TEST_F(DbRepairTest, RepairAndRebuildHoldTheFileAlone) {
    auto openedElsewhere = [&] {
        host::File other;
        return other.OpenExisting(path_) &&
               other.LockShared(CDbEngine::kPresenceLockOffset, CDbEngine::kPresenceLockLength);
    };
    {
        std::vector<uint32_t> locs = WriteSound();
        PokeU32(path_, locs[1] + kOffPrev, 7777);
        CDatabase raw;
        ASSERT_TRUE(raw.OpenRawFile(path_));
        bool openedDuringRepair = false;
        CDbEngine::s_FileOpHook = [&](char op, uint32_t, uint32_t) {
            if (op == 'W') openedDuringRepair |= openedElsewhere();
        };
        std::vector<std::string> report;
        EXPECT_EQ(raw.TestAndRepairHeaders('F', 1, report), 0);
        CDbEngine::s_FileOpHook = nullptr;
        EXPECT_FALSE(openedDuringRepair);
        EXPECT_EQ(PeekHeader(path_, locs[1]).nPrevLoc, locs[0]);
        EXPECT_TRUE(openedElsewhere()) << "the hold ends with the repair";
        raw.CloseRawFile();
    }
    {
        std::vector<uint32_t> locs =
            DbFixture().Add({6, 1, "one"}).Add({6, 2, "torn"}).Add({6, 3, "three"}).Write(path_);
        PokeByte(path_, locs[1] + 2, 'C');
        PokeByte(path_, locs[1] + 3, 'K');
        PokeByte(path_, locs[1] + 36, 'X');
        CDatabase raw;
        ASSERT_TRUE(raw.OpenRawFile(path_));
        LogOnAsSetupUser(raw, path_);
        bool openedDuringRebuild = true;
        ui::test::GetHooks().onMessageBox = [&](const std::string&) { openedDuringRebuild = openedElsewhere(); };
        ExpectBoxes({ui::IDYES});
        std::vector<std::string> report;
        EXPECT_EQ(raw.ReadAndRewriteDbUsingHeaderLocs('F', 1, report), 1);
        ui::test::GetHooks().onMessageBox = nullptr;
        EXPECT_FALSE(openedDuringRebuild) << "opened while the rebuild asked about the record it could not read";
        raw.CloseRawFile();
        EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
    }
    {
        std::vector<uint32_t> locs = WriteSound();
        PokeU32(path_, locs[1] + kOffPrev, 7777);
        const std::string before = ReadAll(path_);
        host::File other;
        ASSERT_TRUE(other.OpenExisting(path_));
        ASSERT_TRUE(other.LockShared(CDbEngine::kPresenceLockOffset, CDbEngine::kPresenceLockLength));
        CDatabase raw;
        ASSERT_TRUE(raw.OpenRawFile(path_));
        LogOnAsSetupUser(raw, path_);
        std::vector<std::string> report;
        EXPECT_EQ(raw.TestAndRepairHeaders('F', 1, report), 0);
        EXPECT_EQ(report.back(), "The database is in use by another user. The linked list was not repaired.");
        ExpectBoxes({ui::IDOK});
        EXPECT_EQ(raw.ReadAndRewriteDbUsingHeaderLocs('F', 1, report), 0);
        EXPECT_EQ(BoxTexts().back(), "The database is in use by another user.\nThe file was not rebuilt.");
        EXPECT_TRUE(ReadAll(path_) == before);
        raw.CloseRawFile();
    }
}

// A rebuild by forward or backward links over any crafted file keeps every record that a scan of
// the bytes finds whole, leaves a sound file, keeps the file it replaced as a backup generation,
// and says how many records the new file holds against the old.
TEST_F(DbCraftedFileTest, RebuildKeepsEveryRecordTheScanFindsWhole) {
    for (const CraftedCase& c : kCrafted) {
        for (char method : {'F', 'B'}) {
            SCOPED_TRACE(std::string(c.name) + ", " + method);
            Craft(c);
            ExpectBoxes({ui::IDOK});
            db_.CloseDB();
            ui::test::GetHooks().messageBoxAnswers.clear();
            const std::string before = ReadAll(path_);
            const ScannedRecords whole = ScanWholeRecords(path_);
            const std::string backup = StripExtension(path_) + GetBackupExtension('B', 0);
            std::remove(backup.c_str());
            CDatabase raw;
            ASSERT_TRUE(raw.OpenRawFile(path_));
            LogOnAsSetupUser(raw, path_);
            // Headers the method reached but could not read are asked about: go on.
            ui::test::GetHooks().onMessageBox = [](const std::string&) {
                ui::test::GetHooks().messageBoxAnswers.push_back(ui::IDYES);
            };
            std::vector<std::string> report;
            EXPECT_EQ(raw.ReadAndRewriteDbUsingHeaderLocs(method, 1, report), 1);
            ui::test::GetHooks().onMessageBox = nullptr;
            raw.CloseRawFile();
            EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
            const ScannedRecords after = ScanWholeRecords(path_);
            for (const auto& [item, data] : whole) {
                auto kept = after.find(item);
                EXPECT_TRUE(kept != after.end() && kept->second == data)
                    << "the rebuilt file lost or changed record " << std::get<2>(item);
            }
            const unsigned live = c.lostKey == 0 ? 3 : 2;
            EXPECT_TRUE(Has(report, Format("The rebuilt file holds %u records; the old file held %u.",
                                           static_cast<unsigned>(after.size()), live)))
                << ::testing::PrintToString(report);
            EXPECT_TRUE(ReadAll(backup).substr(LOC_START_TABLES) == before.substr(LOC_START_TABLES))
                << "the file replaced is not kept";
            EXPECT_TRUE(Has(report, Format("NOTE: Backup made to %s before repair attempted.", backup.c_str())));
        }
    }
}

// A file that is not a database of this program is never written by the repair or the rebuild,
// also when it holds a "UU" here and there.
TEST_F(DbRepairTest, RepairAndRebuildLeaveAFileOfAnotherProgramAlone) {
    std::string bytes(3000, 'x');
    bytes.replace(0, 8, std::string(8, '\0'));
    bytes.replace(1500, 2, "UU");
    bytes[2100] = 'U';
    WriteAll(path_, bytes);
    CDatabase raw;
    ASSERT_TRUE(raw.OpenRawFile(path_));
    LogOnAsSetupUser(raw, path_);
    std::vector<std::string> report;
    EXPECT_EQ(raw.TestAndRepairHeaders('F', 1, report), 0);
    EXPECT_EQ(report.back(), path_ + " is not a database file of this program. The linked list was not repaired.");
    ExpectBoxes({ui::IDOK});
    EXPECT_EQ(raw.ReadAndRewriteDbUsingHeaderLocs('a', 1, report), 0);
    EXPECT_EQ(BoxTexts().back(), path_ + " is not a database file of this program.\nThe file was not rebuilt.");
    raw.CloseRawFile();
    const std::string after = ReadAll(path_);
    ASSERT_EQ(after.size(), bytes.size());
    for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], bytes[i]) << "written at " << i;
}

// The first save of a new file cut after its data: 36 zero bytes at 1024 and no header anywhere
// is an empty list, not a damaged one; the next save goes to 1024.
TEST_F(DbRepairTest, FirstSaveCutShortLeavesAnEmptyList) {
    DbFixture().Add({6, 1, "abc"}).Write(path_);
    ZeroHeader(path_, LOC_START_TABLES);
    Open();
    db_.MakeFileHeaderArray(nullptr, nullptr);
    EXPECT_FALSE(db_.IsChainCut());
    EXPECT_TRUE(db_.IsListWholeAndOurs());
    std::memcpy(db_.m_cBuffer, "new", 3);
    EXPECT_EQ(db_.WriteRecord(3, 6, 2, 0, 0), LOC_START_TABLES);
    db_.CloseDB();
    EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
}

// The one test every replacing operation runs: a sound file passes; each crafted case fails it.
TEST_F(DbCraftedFileTest, OnlyASoundFileCountsAsWhole) {
    Craft({"sound", [](const std::string&) {}, "", false});
    EXPECT_TRUE(db_.IsListWholeAndOurs());
    for (const CraftedCase& c : kCrafted) {
        if (!c.cut) continue;
        SCOPED_TRACE(c.name);
        Craft(c);
        std::string why;
        EXPECT_FALSE(db_.IsListWholeAndOurs(&why));
        EXPECT_EQ(why.rfind("The linked list of records is broken", 0), 0u) << why;
    }
}

// A next location out of the file is mended only from a fresh read of the header under one hold:
// when the header cannot be read again, or another copy holds its range, nothing is written and
// the user is told.
TEST_F(DbRepairTest, EndOfListIsMendedOnlyFromAFreshReadUnderOneHold) {
    std::vector<uint32_t> locs = WriteSound();
    PokeU32(path_, locs[1] + kOffNext, 999999);
    Open();
    const std::string before = ReadAll(path_);
    {
        // The array's copy claims a status the file does not hold; a failed fresh read must not
        // write it.
        stDataHeader stale = PeekHeader(path_, locs[1]);
        stale.cStatus = DB_STATUS_MARKDEL;
        host::InjectFileError(host::FileError::Other, 1000, host::FileOp::Read);
        ExpectBoxes({ui::IDOK});
        EXPECT_EQ(db_.CheckNextLocation(static_cast<uint32_t>(before.size()), locs[1], stale, "test"), 1);
        host::ClearInjectedFileErrors();
        EXPECT_EQ(BoxTexts().back(), Format("Invalid end of file marker found at %u in test. It was not repaired, "
                                            "since it could not be read again.",
                                            locs[1]));
        EXPECT_TRUE(ReadAll(path_) == before);
    }
    {
        // Another copy has the file open and holds the header's range.
        host::File other;
        ASSERT_TRUE(other.OpenExisting(path_));
        ASSERT_TRUE(other.LockShared(CDbEngine::kPresenceLockOffset, CDbEngine::kPresenceLockLength));
        ASSERT_TRUE(other.Lock(locs[1], DB_HEADER_LEN));
        stDataHeader h = PeekHeader(path_, locs[1]);
        ExpectBoxes({ui::IDOK});
        EXPECT_EQ(db_.CheckNextLocation(static_cast<uint32_t>(before.size()), locs[1], h, "test"), 1);
        EXPECT_EQ(BoxTexts().back(), Format("Invalid end of file marker found at %u in test. It was not repaired, "
                                            "since another user holds that part of the file.",
                                            locs[1]));
        EXPECT_TRUE(ReadAll(path_) == before);
        // The record status and the record lock are refused the same way.
        EXPECT_EQ(db_.SetRecordStatus(locs[1], DB_STATUS_DELETED), 0);
        ExpectBoxes({ui::IDOK});
        EXPECT_EQ(db_.ClearRecordLock(locs[1]), 0);
        EXPECT_EQ(BoxTexts().back(), Format("The record lock at file location %u could not be released, since another "
                                            "user holds that part of the file. Please try again.",
                                            locs[1]));
        EXPECT_TRUE(ReadAll(path_) == before);
    }
    stDataHeader fresh = PeekHeader(path_, locs[1]);
    ExpectBoxes({ui::IDOK});
    EXPECT_EQ(db_.CheckNextLocation(static_cast<uint32_t>(before.size()), locs[1], fresh, "test"), 1);
    EXPECT_EQ(PeekHeader(path_, locs[1]).nNextLoc, LOC_NONE) << "mended once it could be";
}

// A copy that follows a file another desk put in place of its own marks the new file open, as
// every open does: a crash from then on is noticed by the next open.
TEST_F(DbRepairTest, FollowingAReplacedFileMarksItOpen) {
    WriteSound();
    Open();
    EXPECT_EQ(PeekU32(path_, DB_CLOSE_STATUS_LOC), 0u);
    const std::string replacement = PathOf("replacement.dbs");
    DbFixture().Add({6, 1, "abc"}).Write(replacement, 1);
    ASSERT_EQ(std::rename(replacement.c_str(), path_.c_str()), 0);
    ASSERT_TRUE(db_.IsFileReplaced());
    ASSERT_TRUE(db_.ReopenFile());
    EXPECT_EQ(PeekU32(path_, DB_CLOSE_STATUS_LOC), 0u) << "the file followed is marked closed";
    EXPECT_EQ(db_.GetHeaderArray().size(), 1u);
    db_.CloseDB();
    EXPECT_EQ(PeekU32(path_, DB_CLOSE_STATUS_LOC), 1u);
}
