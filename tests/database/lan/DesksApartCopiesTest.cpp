// Desks that lose each other and meet again: three copies of the program (tests/driver) on
// 127.0.0.1-3 over one database, the first the server and lock manager. A desk is stopped
// (SIGSTOP) past the manager's idle limit, shortened for the suite.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <string>

#include "tests/support/TwoCopiesTest.h"

namespace {

constexpr const char* kNone = "4294967295";

class DesksApartCopiesTest : public TwoCopiesTest {
protected:
    DesksApartCopiesTest() : TwoCopiesTest("W", 3) {}
    void SetUp() override
    {
        // Long enough for a loaded machine's presence lines, short enough for a test.
        setenv("DQ_DRIVER_LAN_IDLE_MS", "4000", 1);
        TwoCopiesTest::SetUp();
        unsetenv("DQ_DRIVER_LAN_IDLE_MS");
    }
};

// A lock names its record, never the block that holds it: a save at another desk that writes the
// record into a new block (a receipt number taken from the Parameters record, Reset all fonts)
// keeps the holder's lock, also while the holder is stopped past the manager's idle limit; the
// lock is released where the record stands now.
TEST_F(DesksApartCopiesTest, ALockStaysWithItsRecordWhenAnotherDeskWritesIt)
{
    const std::string person = Added(1, "addperson Moved Lock");
    struct Row {
        const char* what;
        std::string record;  // table and key
        std::string write;   // the third desk's save that moves the record
        std::string dialog;  // the first desk's settings dialog of the record
        Words refused;
        bool stopped;        // the holder stopped past the idle limit meanwhile
    };
    const Row rows[] = {
        {"Software parameters beside a receipt", "2 1", "paidpayment " + person + " 10 100", "configure - 11 -",
         {"0"}, false},
        {"A text format beside Reset all fonts", "3 7", "resetfonts", "formatdialog 7 12 -", {"2"}, false},
        {"Software parameters beside a receipt, the holder stopped", "2 1", "paidpayment " + person + " 10 200",
         "configure - 12 -", {"0"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A lock refused while another desk reads its notices under the database lock is tried
        // again, as the clerk would.
        Words locked = Copy(2).Command("lockrecord " + row.record);
        for (int tries = 0; tries < 20 && locked == Words{kNone} && Copy(2).SawLine("BOX Access denied. database locked");
             ++tries)
            locked = Copy(2).Command("lockrecord " + row.record);
        ASSERT_EQ(locked.size(), 1u);
        ASSERT_NE(locked[0], kNone) << Copy(2).Transcript();
        if (row.stopped) {
            ASSERT_TRUE(Copy(2).Pause());
            ASSERT_TRUE(Notices(1, "users", {"2"}));
        }
        ASSERT_EQ(Copy(3).Command(row.write, 60000), Words{"1"}) << Copy(3).Transcript();
        EXPECT_EQ(Copy(1).Command(row.dialog, 60000), row.refused) << Copy(1).Transcript();
        if (row.stopped) Copy(2).Resume();
        // Released where the record was locked: the stamp that moved with it goes too.
        Copy(2).Command("unlockrecord " + locked[0] + " " + row.record);
        // Taken now; a refusal while the other desk catches up under the database lock (it
        // was away) is tried again, as the clerk would.
        Words taken = Copy(1).Command(row.dialog, 60000);
        for (int tries = 0; tries < 20 && taken != Words{"1"} && Copy(1).SawLine("BOX Access denied. database locked");
             ++tries)
            taken = Copy(1).Command(row.dialog, 60000);
        EXPECT_EQ(taken, Words{"1"}) << Copy(1).Transcript();
    }
}

// A desk that only reads catches up on a change whose notice never came: its refresh timer
// compares the file's journal count with the one it followed last.
TEST_F(DesksApartCopiesTest, ADeskThatOnlyReadsCatchesUpWithoutTheNotice)
{
    const std::string person = Added(1, "addperson Smith Bobby");
    ASSERT_TRUE(Sees(3, "person " + person, {"Smith", "Bobby"}));
    ASSERT_EQ(Copy(3).Command("holdnotices"), Words{});
    ASSERT_EQ(Copy(2).Command("renameperson " + person + " Jones -", 60000), Words{"1"}) << Copy(2).Transcript();
    ASSERT_TRUE(Copy(3).WaitForLine("EVENT notices held 1", 30000)) << Copy(3).Transcript();
    EXPECT_EQ(Copy(3).Command("tick", 60000), Words{"1"});
    EXPECT_EQ(Copy(3).Command("person " + person), (Words{"Jones", "Bobby"}));
    ASSERT_EQ(Copy(3).Command("passnotices"), Words{});
}

// The lock manager gone: each desk is asked once, with its tone, whatever log and presence lines
// follow (each of them runs the on-line check again).
TEST_F(DesksApartCopiesTest, AManagerGoneIsAskedAboutOnceAtEachDesk)
{
    int boxes[4] = {};
    for (int i = 2; i <= 3; ++i) boxes[i] = std::stoi(Copy(i).Command("boxes").at(0));
    Copy(1).Kill(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(Copy(1).WaitForExit()));
    for (int i = 2; i <= 3; ++i) {
        ASSERT_TRUE(Copy(i).WaitForLine("BOX Server 127.0.0.1 off-line. Close database?|", 30000))
            << Copy(i).Transcript();
        EXPECT_TRUE(Copy(i).SawLine("BEEP 1000 1000"));
    }
    for (int i = 2; i <= 3; ++i) {
        // Three more presence lines from the other desk run the check again.
        const unsigned seen = static_cast<unsigned>(std::stoul(Copy(i).Command("presence").at(0)));
        unsigned now = seen;
        for (int tries = 0; tries < 600 && now < seen + 3; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = static_cast<unsigned>(std::stoul(Copy(i).Command("presence").at(0)));
        }
        ASSERT_GE(now, seen + 3) << Copy(i).Transcript();
        EXPECT_EQ(Copy(i).Command("boxes"), Words{std::to_string(boxes[i] + 1)}) << Copy(i).Transcript();
    }
}

// A desk stopped past the idle limit (asleep, off the network) is off line at the others; once it
// runs again the desks find each other by themselves, notices pass both ways again, and the desk
// that was away is not asked whether the server went off line.
TEST_F(DesksApartCopiesTest, ADeskAwayPastTheIdleLimitMeetsTheOthersAgain)
{
    const std::string person = Added(1, "addperson Smith Bobby");
    ASSERT_TRUE(Sees(2, "person " + person, {"Smith", "Bobby"}));
    const Words boxes = Copy(2).Command("boxes");
    ASSERT_TRUE(Copy(2).Pause());
    for (int i : {1, 3}) ASSERT_TRUE(Notices(i, "users", {"2"}));
    Copy(2).Resume();
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Notices(i, "users", {"3"})) << "desk " << i;
    ASSERT_EQ(Copy(1).Command("renameperson " + person + " Jones -", 60000), Words{"1"}) << Copy(1).Transcript();
    EXPECT_TRUE(Notices(2, "person " + person, {"Jones", "Bobby"}));
    ASSERT_EQ(Copy(2).Command("renameperson " + person + " - Robert", 60000), Words{"1"}) << Copy(2).Transcript();
    for (int i : {1, 3}) EXPECT_TRUE(Notices(i, "person " + person, {"Jones", "Robert"})) << "desk " << i;
    EXPECT_EQ(Copy(2).Command("boxes"), boxes) << Copy(2).Transcript();
}

// A copy of the studio's file opened from another folder (same name, so the same port) is not one
// of the studio's desks: logged on there as a user on line at the studio, no "Duplicate user"; a
// record held in the copy keeps nobody at the studio waiting for the same record.
TEST_F(DesksApartCopiesTest, ACopyOfTheFileInAnotherFolderDoesNotJoinTheStudio)
{
    const std::string person = Added(1, "addperson Copied File");
    ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
    for (int i : {1, 2}) ASSERT_TRUE(Notices(i, "users", {"2"}));
    const std::filesystem::path copied = std::filesystem::path(folder_) / "copy";
    std::filesystem::create_directory(copied);
    const std::string stem = std::filesystem::path(name_).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(stem, 0) == 0)
            std::filesystem::copy_file(entry.path(), copied / entry.path().filename());
    // As the first desk's user, who is on line at the studio.
    const size_t before = Copy(3).Lines().size();
    const Words opened = Copy(3).Command("opendb " + (copied / stem).string() + " first", 60000);
    ASSERT_EQ(opened.size(), 2u) << Copy(3).Transcript();
    EXPECT_EQ(opened[0], "1") << Copy(3).Transcript();
    // The studio's server answered for another file: it is not this file's server gone.
    for (size_t at = before; at < Copy(3).Lines().size(); ++at)
        EXPECT_EQ(Copy(3).Lines()[at].find("off-line"), std::string::npos) << Copy(3).Lines()[at];
    EXPECT_TRUE(Notices(3, "users", {"1"}));
    for (int i : {1, 2}) EXPECT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;
    const Words held = Copy(3).Command("lockrecord 6 " + person);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], kNone) << Copy(3).Transcript();
    const Words locked = Copy(1).Command("lockrecord 6 " + person);
    ASSERT_EQ(locked.size(), 1u) << Copy(1).Transcript();
    EXPECT_NE(locked[0], kNone) << Copy(1).Transcript();
}

// The lock manager frozen and back, at a desk whose clerk leaves each box open a while: the
// question comes once, the return is told once however many presence lines pass while its box
// is open, and a Yes to the question given after the manager came back closes nothing.
TEST_F(DesksApartCopiesTest, AManagerBackIsToldOnceAndTheOldQuestionClosesNothing)
{
    const std::string question = "off-line. Close database?";
    const std::string back = "coming on-line.";
    ASSERT_EQ(Copy(2).Command("pumpbox 6 online " + question), Words{});
    ASSERT_EQ(Copy(2).Command("pumpbox 1 presence " + back), Words{});
    ASSERT_TRUE(Copy(1).Pause());
    ASSERT_TRUE(Copy(2).WaitForLine("EVENT pumping " + question, 60000)) << Copy(2).Transcript();
    Copy(1).Resume();
    ASSERT_TRUE(Copy(2).WaitForLine("EVENT pumped " + question, 150000)) << Copy(2).Transcript();
    ASSERT_TRUE(Copy(2).SawLine("EVENT pumped " + back)) << Copy(2).Transcript();
    EXPECT_EQ(Copy(2).Command("manager"), (Words{"127.0.0.1", "1"}));
    int asked = 0, told = 0;
    const std::vector<std::string>& lines = Copy(2).Lines();
    auto from = std::find(lines.begin(), lines.end(), "EVENT pumping " + question);
    for (const std::string& line : std::vector<std::string>(from, lines.end())) {
        asked += line.rfind("BOX Server 127.0.0.1 " + question, 0) == 0;
        told += line.rfind("BOX Server 127.0.0.1 " + back, 0) == 0;
    }
    EXPECT_EQ(asked, 1) << Copy(2).Transcript(60);
    EXPECT_EQ(told, 1) << Copy(2).Transcript(60);
    EXPECT_FALSE(Copy(2).SawLine("EVENT frame 2")) << "the database was closed";
}

}  // namespace
