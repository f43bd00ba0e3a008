// The file format, opening and closing.

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

#include "DbFixture.h"
#include "DbTestBase.h"
#include "database/DbEngine.h"
#include "platform/host/File.h"

// Distinct values in every field let each packed offset be checked: "UU" at 0, little-endian
// locations at 4, 8 and 12, 16-bit lengths at 16 and 18, table bytes at 20 and 21, key and subkey
// at 24 and 28, then user, status and lock owner at 32 to 34.
TEST(DataHeaderTest, PacksEveryFieldLittleEndianAtItsOffset) {
    stDataHeader h;
    h.nCurrLoc = 0x01020304;
    h.nNextLoc = 0x05060708;
    h.nPrevLoc = LOC_NONE;
    h.nBlockLen = 0x0A0B;
    h.nDataLen = 0x0C0D;
    h.nTable = 6;
    h.nSubTable = 2;
    h.nKey = 0x11223344;
    h.nSubKey = 0x55667788;
    h.nUser = 3;
    h.cStatus = '*';
    h.nLockOwner = 9;
    uint8_t raw[DB_HEADER_LEN];
    h.Pack(raw);
    EXPECT_EQ(raw[0], 'U');
    EXPECT_EQ(raw[1], 'U');
    // 0x01020304 at offset 4 puts its low byte 0x04 first and its high byte 0x01 at offset 7.
    EXPECT_EQ(raw[4], 0x04);
    EXPECT_EQ(raw[7], 0x01);
    EXPECT_EQ(raw[8], 0x08);
    EXPECT_EQ(raw[12], 0xFF);
    EXPECT_EQ(raw[16], 0x0B);
    EXPECT_EQ(raw[18], 0x0D);
    EXPECT_EQ(raw[20], 6);
    EXPECT_EQ(raw[21], 2);
    EXPECT_EQ(raw[24], 0x44);
    EXPECT_EQ(raw[28], 0x88);
    EXPECT_EQ(raw[32], 3);
    EXPECT_EQ(raw[33], '*');
    EXPECT_EQ(raw[34], 9);
    stDataHeader back;
    back.Unpack(raw);
    EXPECT_EQ(back.nCurrLoc, h.nCurrLoc);
    EXPECT_EQ(back.nKey, h.nKey);
    EXPECT_EQ(back.nSubKey, h.nSubKey);
    EXPECT_EQ(back.nLockOwner, 9);
    // FormatHeader prints decimal values and omits subtable, subkey, user and lock owner: key
    // 0x11223344 reads 287454020, and block length 0x0A0B reads 2571.
    EXPECT_EQ(CDbEngine::FormatHeader(back),
              "Header: Table 6, key 287454020, CurrLoc 16909060, Status *, NextLoc 84281096, "
              "PrevLoc 4294967295, BlkLen 2571, DataLen 3085");
}

// Per the cases, the prefix is the key's top byte above a 24-bit serial, and the user code is that
// byte plus one: prefix 2 with serial 0 gives 33554432, user 3. Serial 16777216 overflows the 24
// bits, giving LOC_NONE, which reads as user 256.
TEST(DataHeaderTest, KeysCarryTheCreatingUser) {
    struct Case {
        uint32_t prefix, serial, key, user;
    } cases[] = {
        {0, 1, 1, 1},
        {2, 0, 33554432, 3},
        {2, 16777215, 50331647, 3},
        {2, 16777216, LOC_NONE, 256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeKey(c.prefix, c.serial), c.key) << c.serial;
        EXPECT_EQ(KeyUserCode(c.key), c.user) << c.key;
    }
    // User 3's range runs from 2 << 24 up to 3 << 24, the end excluded.
    EXPECT_EQ(KeyRangeStart(3), 33554432u);
    EXPECT_EQ(KeyRangeEnd(3), 50331648u);
}

TEST(DataHeaderTest, StateNames) {
    EXPECT_STREQ(StatusStateName('+'), ".USED");
    EXPECT_STREQ(StatusStateName('*'), ".LOCKED");
    EXPECT_STREQ(StatusStateName('#'), ".MARKDEL");
    EXPECT_STREQ(StatusStateName('-'), ".DELETED");
    // A zero status reads as .NULL, and any unlisted character reads as .BAD.
    EXPECT_STREQ(StatusStateName(0), ".NULL");
    EXPECT_STREQ(StatusStateName('x'), ".BAD");
}

class DbOpenTest : public DbTestBase {};

// The new file is 86 bytes: the version word at 0, the close status at 4, the name from 8, zeros
// from 14 on, and no record block.
TEST_F(DbOpenTest, NewDatabaseHoldsVersionStatusAndNameOnly) {
    std::string path = PathOf("Studio.dbs");
    CDbEngine db;
    ASSERT_EQ(db.OpenDB(path, 1), 1);
    EXPECT_TRUE(db.IsNewFile());
    std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 86u);
    EXPECT_EQ(PeekU32(path, 0), 0u);
    EXPECT_EQ(PeekU32(path, 4), 0u) << "open: not closed";
    EXPECT_EQ(bytes.substr(8, 7), "Studio\0"s.substr(0, 7));
    EXPECT_EQ(bytes.substr(14), std::string(72, '\0'));
    db.CloseDB();
    EXPECT_EQ(PeekU32(path, 4), 1u) << "the last copy marks it closed";
    EXPECT_FALSE(db.IsOpen());
}

// OpenDB gives 1 when the close status word is 1, and 2 when it is 0, as for a file that was never
// closed.
TEST_F(DbOpenTest, CloseStatusTellsWhetherTheFileWasClosedProperly) {
    std::string path = PathOf("a.dbs");
    DbFixture().Add({6, 1, "abc"}).Write(path, 1);
    {
        CDbEngine db;
        EXPECT_EQ(db.OpenDB(path, 0), 1);
        EXPECT_FALSE(db.IsNewFile());
    }  // the destructor closes
    EXPECT_EQ(PeekU32(path, 4), 1u);
    // The fixture's second argument is the close status it writes.
    DbFixture().Add({6, 1, "abc"}).Write(path, 0);
    CDbEngine db;
    EXPECT_EQ(db.OpenDB(path, 0), 2);
}

// Mode 1 overwrites an existing file with the empty 86-byte layout.
TEST_F(DbOpenTest, InitializeNewReplacesAnExistingFile) {
    std::string path = PathOf("b.dbs");
    DbFixture().Add({6, 1, "old record"}).Write(path, 0);
    CDbEngine db;
    EXPECT_EQ(db.OpenDB(path, 1), 1);
    EXPECT_TRUE(db.IsNewFile());
    EXPECT_EQ(ReadAll(path).size(), 86u);
}

TEST_F(DbOpenTest, OldFormatIsRefusedAndLeftUntouched) {
    std::string path = PathOf("old.dbs");
    DbFixture().Add({6, 1, "abc"}).Write(path, 1, DB_FORMAT_OLD);
    std::string before = ReadAll(path);
    // ExpectBoxes queues the answers that the message boxes get, in turn.
    ExpectBoxes({IDOK});
    CDbEngine db;
    EXPECT_EQ(db.OpenDB(path, 0), 0);
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("old file format"), std::string::npos);
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(DbOpenTest, UnreadableFileGivesZeroWithTheSystemError) {
    std::string path = PathOf("missing.dbs");
    ExpectBoxes({IDOK});
    CDbEngine db;
    EXPECT_EQ(db.OpenDB(path, 0), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    // rfind at position 0 checks only the prefix; the system's error follows it.
    EXPECT_EQ(BoxTexts()[0].rfind("Can't read from file " + path + ". Error ", 0), 0u);
    EXPECT_FALSE(host::FileExists(path)) << "no empty file is left behind";
}

TEST_F(DbOpenTest, OpeningTwiceAsks) {
    std::string path = PathOf("c.dbs");
    CDbEngine db;
    ASSERT_EQ(db.OpenDB(path, 1), 1);
    ExpectBoxes({IDNO});
    // Answering No makes the second OpenDB return 0 and keeps the first file open.
    EXPECT_EQ(db.OpenDB(path, 0), 0);
    EXPECT_EQ(BoxTexts().back(), "Database appears to be open. Continue?");
    EXPECT_TRUE(db.IsOpen());
}

TEST_F(DbOpenTest, FilePrimitives) {
    std::string path = PathOf("d.dbs");
    DbFixture().Add({6, 1, "abc"}).Write(path);
    CDbEngine db;
    ASSERT_EQ(db.OpenDB(path, 0), 1);
    uint8_t buf[64];
    uint32_t size = db.GetFileSize(db.GetFile());
    // The size is the 1024-byte file header, one 36-byte record header and the 3 data bytes.
    EXPECT_EQ(size, 1024u + 36 + 3);
    EXPECT_EQ(db.ReadFileBlockNoLock(db.GetFile(), size - 10, buf, 20), 0u) << "runs past the end";
    // The unchecked read returns the 10 bytes up to the end instead of failing.
    EXPECT_EQ(db.ReadFileBlockNoTest(db.GetFile(), size - 10, buf, 20), 10u);
    EXPECT_EQ(db.ReadFileBlockNoLock(db.GetFile(), 1024, buf, 36), 36u);
    host::File closed;
    // A host::File that was never opened makes reads, writes and locked access all return 0.
    EXPECT_EQ(db.ReadFileBlockNoLock(closed, 0, buf, 4), 0u);
    EXPECT_EQ(db.WriteFileBlockUnflushed(closed, 0, buf, 4), 0u);
    EXPECT_EQ(db.LockedAccessFileBlock('R', closed, 0, buf, 4, "test"), 0u);
    // TestFileBlockWrite compares the buffer with the file at that place: 1 when they are equal, 0
    // once one bit is flipped.
    EXPECT_EQ(db.TestFileBlockWrite(db.GetFile(), 1024, buf, 36, nullptr), 1);
    buf[0] ^= 1;
    EXPECT_EQ(db.TestFileBlockWrite(db.GetFile(), 1024, buf, 36, nullptr), 0);
}

TEST_F(DbOpenTest, LockedTransferOfAFreeRange) {
    std::string path = PathOf("e.dbs");
    DbFixture().Add({6, 1, "abcdef"}).Write(path);
    CDbEngine db;
    ASSERT_EQ(db.OpenDB(path, 0), 1);
    uint8_t data[6] = {'z', 'y', 'x', 'w', 'v', 'u'};
    // 1060 is 1024 plus the 36-byte header, the record's first data byte.
    EXPECT_EQ(db.LockedAccessFileBlock('W', db.GetFile(), 1060, data, 6, "test"), 6u);
    uint8_t back[6] = {};
    EXPECT_EQ(db.LockedAccessFileBlock('R', db.GetFile(), 1060, back, 6, "test"), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 6), "zyxwvu");
    // 1064 plus 6 ends at 1070, past the file's end at 1066.
    EXPECT_EQ(db.LockedAccessFileBlock('R', db.GetFile(), 1064, back, 6, "test"), 0u) << "short read";
}

// Covers a file that is not a database at all, and a database whose version word differs.
TEST_F(DbOpenTest, FileOfAnotherFormatIsNotWrittenUntilTheLoadAcceptsIt) {
    // Refused at once, whatever its first four bytes: its header area is not a database's.
    for (const std::string& first : {std::string("Quar"), std::string(4, '\0')}) {
        SCOPED_TRACE(first[0] == 0 ? "first bytes zero" : "text");
        std::string path = PathOf("notes.dbs");
        std::string bytes = "Quarterly notes of the studio, not a database.\r\n";
        bytes.resize(3000, 'x');
        bytes.replace(0, 4, first);
        WriteAll(path, bytes);
        CDbEngine db;
        // Both rounds share one test base, so the first round's box texts are cleared before
        // counting.
        ui::test::GetHooks().messageBoxTexts.clear();
        ExpectBoxes({ui::IDOK});
        EXPECT_EQ(db.OpenDB(path, 0), 0);
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], path + " is not a database file of this program.\nThe file was not opened and has "
                                        "not been changed.");
        EXPECT_TRUE(ReadAll(path) == bytes) << "opening wrote into it";
    }
    // A database of this program but for its version word: asked about, written only once accepted.
    std::string path = PathOf("other.dbs");
    DbFixture().Add({6, 1, "abcdef"}).Write(path);
    std::string bytes = ReadAll(path);
    // Only the version word now differs from a sound database of this program.
    bytes[0] = 5;
    WriteAll(path, bytes);
    {
        CDbEngine db;
        ASSERT_NE(db.OpenDB(path, 0), 0);
        EXPECT_TRUE(db.IsFormatPending());
        // While the format is pending, closing also leaves every byte unchanged, as the check
        // after the block shows.
        EXPECT_EQ(db.WriteByteAt(DB_LOCK_AREA_LOC, 1), 0u) << "writes are refused";
        db.CloseDB();
    }
    EXPECT_TRUE(ReadAll(path) == bytes) << "opening and closing wrote into it";
    CDbEngine db;
    ASSERT_NE(db.OpenDB(path, 0), 0);
    // AcceptFormat with 0 ends the pending state, and GetAnsweredFormat then reports that answer.
    db.AcceptFormat(0);
    EXPECT_FALSE(db.IsFormatPending());
    EXPECT_EQ(db.GetAnsweredFormat(), 0u);
    EXPECT_EQ(PeekU32(path, DB_CLOSE_STATUS_LOC), 0u) << "accepted: now marked open";
    EXPECT_EQ(PeekU32(path, 0), 5u) << "the version word stays";
}

TEST_F(DbOpenTest, WriteRefusedForLackOfSpaceSaysSoAndDoesNotWait) {
    std::string path = PathOf("f.dbs");
    DbFixture().Add({6, 1, "abcdef"}).Write(path);
    CDbEngine db;
    ASSERT_EQ(db.OpenDB(path, 0), 1);
    uint8_t data[6] = {'z', 'y', 'x', 'w', 'v', 'u'};
    ExpectBoxes({ui::IDOK});
    // One injected disk-full error on the next write fails the transfer at once, with a message
    // naming offset 1060.
    host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
    EXPECT_EQ(db.LockedAccessFileBlock('W', db.GetFile(), 1060, data, 6, "test"), 0u);
    host::ClearInjectedFileErrors();
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back().rfind("Record at 1060 could not be written to the database file: ", 0), 0u)
        << BoxTexts().back();
    EXPECT_EQ(db.m_nLockedAccessWaits, 0u) << "no wait for another desk";
    EXPECT_EQ(ReadAll(path).substr(1060, 6), "abcdef");
    EXPECT_EQ(db.LockedAccessFileBlock('W', db.GetFile(), 1060, data, 6, "test"), 6u) << "the range was let go";
}
