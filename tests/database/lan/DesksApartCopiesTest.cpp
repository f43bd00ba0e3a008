// Desks that lose each other and meet again: three copies of the program (tests/driver) on
// 127.0.0.1-3 over one database, the first the server and lock manager. A desk is stopped
// (SIGSTOP) past the manager's idle limit, shortened for the suite.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <algorithm>

#include <string>

#include "database/DataHeader.h"
#include "database/DbEngine.h"
#include "database/StudioIdentity.h"
#include "platform/host/File.h"
#include "platform/host/Socket.h"
#include "tests/support/TwoCopiesTest.h"

namespace {

constexpr const char* kNone = "4294967295";

class DesksApartCopiesTest : public TwoCopiesTest {
protected:
    DesksApartCopiesTest() : TwoCopiesTest("W", 3) {}
    void SetUp() override
    {
        // Long enough for a loaded machine's presence lines, short enough for a test.
        setenv("DQ_DRIVER_LAN_IDLE_MS", "2000", 1);
        TwoCopiesTest::SetUp();
        unsetenv("DQ_DRIVER_LAN_IDLE_MS");
    }
    unsigned PresenceLines(int number) { return static_cast<unsigned>(std::stoul(Copy(number).Command("presence").at(0))); }
    // Waits until `lines` more presence lines reached the copy (each runs its on-line check).
    ::testing::AssertionResult PresenceLinesPass(int number, unsigned lines)
    {
        const unsigned until = PresenceLines(number) + lines;
        for (int tries = 0; tries < 1200; ++tries) {
            if (PresenceLines(number) >= until) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionFailure() << "desk " << number << " heard no " << lines << " presence lines";
    }
    int Boxes(int number) { return std::stoi(Copy(number).Command("boxes").at(0)); }
    // The studio's files copied into a new folder of that name, under their own names: the
    // copy's database name.
    std::string CopiedStudio(const std::string& subfolder)
    {
        const std::filesystem::path copied = std::filesystem::path(folder_) / subfolder;
        std::filesystem::create_directory(copied);
        const std::string stem = std::filesystem::path(name_).filename().string();
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.is_regular_file() && entry.path().filename().string().rfind(stem, 0) == 0)
                std::filesystem::copy_file(entry.path(), copied / entry.path().filename());
        return (copied / stem).string();
    }
    // The boxes a copy showed from line `from` on whose text holds `fragment`.
    std::vector<std::string> BoxesSince(int number, size_t from, const std::string& fragment)
    {
        std::vector<std::string> found;
        const Words& lines = Copy(number).Lines();
        for (size_t at = from; at < lines.size(); ++at)
            if (lines[at].rfind("BOX ", 0) == 0 && lines[at].find(fragment) != std::string::npos)
                found.push_back(lines[at]);
        return found;
    }
    // A command refused because another desk held the database a moment (its refresh) is tried
    // again, as the clerk would.
    Words AsTheClerkWould(int number, const std::string& command)
    {
        for (int tries = 0;; ++tries) {
            const size_t before = Copy(number).Lines().size();
            Words answer = Copy(number).Command(command, 60000);
            const Words& lines = Copy(number).Lines();
            const bool busy =
                std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), [](const std::string& l) {
                    return l.rfind("BOX Access denied. database locked", 0) == 0;
                });
            if (!busy || tries == 20) return answer;
        }
    }
};

// A lock names its record, never the block that holds it: a save at another desk that writes the
// record into a new block (a receipt number taken from the Parameters record, Reset all fonts)
// keeps the holder's lock, until the holder is stopped past the manager's idle limit; the lock is
// released where the record stands now.
TEST_F(DesksApartCopiesTest, ALockStaysWithItsRecordWhenAnotherDeskWritesIt)
{
    const std::string person = Added(1, "addperson Moved Lock");
    struct Row {
        const char* what;
        std::string record;  // table and key
        std::string write;   // the third desk's save that moves the record
        std::string dialog;  // the first desk's settings dialog of the record
        Words whileHeld;     // the first desk's dialog while the holder has the record
        bool stopped;        // the holder stopped past the idle limit meanwhile
    };
    const Row rows[] = {
        {"Software parameters beside a receipt", "2 1", "paidpayment " + person + " 10 100", "configure - 11 -",
         {"0"}, false},
        {"A text format beside Reset all fonts", "3 7", "resetfonts", "formatdialog 7 12 -", {"2"}, false},
        // Past the idle limit the stopped desk's hold goes back: the dialog is granted.
        {"Software parameters beside a receipt, the holder stopped", "2 1", "paidpayment " + person + " 10 200",
         "configure - 12 -", {"1"}, true},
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
        EXPECT_EQ(Copy(1).Command(row.dialog, 60000), row.whileHeld) << Copy(1).Transcript();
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
// record held in the copy keeps nobody at the studio waiting for the same record. Rows: the
// studio's server answers the copy's log-on at once, or late (a loaded machine): the copy waits
// for that answer before it takes anyone for its server.
TEST_F(DesksApartCopiesTest, ACopyOfTheFileInAnotherFolderDoesNotJoinTheStudio)
{
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "answered late" : "answered at once");
        const std::string person = Added(1, "addperson Copied File");
        ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
        for (int i : {1, 2}) ASSERT_TRUE(Notices(i, "users", {"2"}));
        const std::string copied = CopiedStudio(late ? "late" : "copy");
        // As the first desk's user, who is on line at the studio.
        const size_t before = Copy(3).Lines().size();
        if (late) {
            ASSERT_EQ(Copy(1).Command("holdlogons"), Words{});
        }
        Copy(3).Send("opendb " + copied + " first");
        if (late) {
            ASSERT_TRUE(Copy(1).WaitForLine("EVENT logons held", 60000)) << Copy(1).Transcript();
            ASSERT_EQ(Copy(1).Command("passnotices"), Words{});
        }
        const Words opened = Copy(3).Answer("opendb", 60000);
        ASSERT_EQ(opened.size(), 2u) << Copy(3).Transcript();
        EXPECT_EQ(opened[0], "1") << Copy(3).Transcript();
        // The studio's server answered for another file: it is not this file's server gone.
        for (size_t at = before; at < Copy(3).Lines().size(); ++at)
            EXPECT_EQ(Copy(3).Lines()[at].find("off-line"), std::string::npos) << Copy(3).Lines()[at];
        EXPECT_TRUE(Notices(3, "users", {"1"}));
        for (int i : {1, 2}) EXPECT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;
        // Nor is it asked about a server: the server's computer is on line, for another file.
        EXPECT_EQ(BoxesSince(3, before, "erver"), std::vector<std::string>{}) << Copy(3).Transcript();
        const Words held = Copy(3).Command("lockrecord 6 " + person);
        ASSERT_EQ(held.size(), 1u);
        ASSERT_NE(held[0], kNone) << Copy(3).Transcript();
        const Words locked = Copy(1).Command("lockrecord 6 " + person);
        ASSERT_EQ(locked.size(), 1u) << Copy(1).Transcript();
        EXPECT_NE(locked[0], kNone) << Copy(1).Transcript();
        // Desk 3 calls both studio desks at once at every presence pass, and each looks at its
        // beacon in the studio's file: neither may take the other's look for the copy's desk
        // holding the studio. Desk 1 saves meanwhile, as a clerk would.
        ASSERT_EQ(Copy(1).Command("unlockrecord " + locked[0] + " 6 " + person), Words{"1"}) << Copy(1).Transcript();
        for (int round = 0; round < 6; ++round) {
            EXPECT_EQ(AsTheClerkWould(1, "editperson " + person + " Round" + std::to_string(round)), Words{"1"});
            ASSERT_TRUE(PresenceLinesPass(1, 2));
            for (int i : {1, 2})
                EXPECT_EQ(Copy(i).Command("users"), Words{"2"}) << "desk " << i << ", round " << round;
        }
    }
}

// A desk away with a student's sheet open (its process frozen as by a shut lid, or its packets
// dropped as by a pulled cable): within the manager's idle limit its hold stands, the others are
// refused and its OK stores. Past the limit the others take the student in turn; the desk that
// comes back is told once that its hold went, at its OK, which writes nothing over their saves;
// its own view of the server changed twice at most, one message each; afterwards notices pass
// both ways again.
TEST_F(DesksApartCopiesTest, AnAwayDesksRecordGoesBackPastTheIdleLimit)
{
    struct Row {
        const char* what;
        bool dropped;         // its packets dropped, else its process stopped
        bool past;            // away past the idle limit
        unsigned moreLines;   // then this many presence lines more at the manager
    };
    // With the limit at 60 s: frozen 30 s, 90 s and 5 minutes; packets dropped 90 s.
    const Row rows[] = {
        {"frozen within the idle limit", false, false, 0},
        {"frozen past the idle limit", false, true, 0},
        {"frozen long past the idle limit", false, true, 16},
        {"packets dropped past the idle limit", true, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string person = Added(1, "addperson Held Student");
        ASSERT_TRUE(Sees(2, "person " + person, {"Held", "Student"}));
        Copy(2).Send("holdedit " + person + " Away Desk");
        ASSERT_TRUE(Copy(2).WaitForLine("EVENT dialog " + person, 60000)) << Copy(2).Transcript();
        const int boxes = Boxes(2);
        const size_t linesBefore = Copy(2).Lines().size();
        if (row.dropped) {
            ASSERT_EQ(Copy(2).Command("droppackets 1"), Words{});
            // The desk hears nobody either.
            ASSERT_TRUE(Notices(2, "users", {"1"}));
        } else {
            ASSERT_TRUE(Copy(2).Pause());
        }
        if (row.past) {
            for (int i : {1, 3}) ASSERT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;
            if (row.moreLines > 0) {
                ASSERT_TRUE(PresenceLinesPass(1, row.moreLines));
            }
            EXPECT_EQ(AsTheClerkWould(1, "editperson " + person + " One"), Words{"1"}) << Copy(1).Transcript();
            EXPECT_EQ(AsTheClerkWould(3, "editperson " + person + " Three"), Words{"1"}) << Copy(3).Transcript();
        } else {
            EXPECT_EQ(AsTheClerkWould(1, "editperson " + person + " One"), Words{"2"}) << Copy(1).Transcript();
            ASSERT_EQ(Copy(1).Command("users"), Words{"3"}) << "the holder was taken for away within the limit";
        }
        if (row.dropped)
            ASSERT_EQ(Copy(2).Command("droppackets 0"), Words{});
        else
            Copy(2).Resume();
        // The clerk presses OK at once.
        ASSERT_EQ(Copy(2).Command("release"), Words{});
        EXPECT_EQ(Copy(2).Answer("holdedit", 60000), Words{row.past ? "2" : "1"}) << Copy(2).Transcript();
        for (int i = 1; i <= 3; ++i) ASSERT_TRUE(Notices(i, "users", {"3"})) << "desk " << i;
        const Words stored = row.past ? Words{"Held", "Three"} : Words{"Away", "Desk"};
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Sees(i, "person " + person, stored)) << "desk " << i;

        // What the desk that was away was told, one message per change.
        auto told = [&](const std::string& text) {
            const Words& lines = Copy(2).Lines();
            return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                                 [&](const std::string& l) { return l.rfind("BOX " + text, 0) == 0; });
        };
        EXPECT_EQ(told(CDbEngine::kHoldLostText), row.past ? 1 : 0) << Copy(2).Transcript();
        EXPECT_EQ(told("Server 127.0.0.1 off-line."), row.dropped ? 1 : 0) << Copy(2).Transcript();
        EXPECT_EQ(told("Server 127.0.0.1 coming on-line."), row.dropped ? 1 : 0) << Copy(2).Transcript();
        EXPECT_EQ(Boxes(2), boxes + (row.past ? 1 : 0) + (row.dropped ? 2 : 0)) << Copy(2).Transcript();

        // The desks found each other again: a save at either end is noticed at the others.
        ASSERT_EQ(Copy(2).Command("renameperson " + person + " Back -", 60000), Words{"1"}) << Copy(2).Transcript();
        for (int i : {1, 3})
            EXPECT_TRUE(Notices(i, "person " + person, {"Back", stored[1]})) << "desk " << i;
        ASSERT_EQ(Copy(1).Command("renameperson " + person + " Again -", 60000), Words{"1"}) << Copy(1).Transcript();
        EXPECT_TRUE(Notices(2, "person " + person, {"Again", stored[1]}));
    }
}

// The manager killed while a desk waits in its queue and another holds a student's record: the
// waiting desk takes the database lock once its holder gives it back, the held record goes to the
// next desk once released, and each desk is asked about the server once: the waiting desk when its
// wait has ended.
TEST_F(DesksApartCopiesTest, AManagerKilledWithRequestsQueuedLeavesNoDeskWaiting)
{
    const std::string person = Added(1, "addperson Queued Student");
    ASSERT_TRUE(Sees(3, "person " + person, {"Queued", "Student"}));
    const Words held = Copy(2).Command("lockrecord 6 " + person);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], kNone) << Copy(2).Transcript();
    ASSERT_EQ(Copy(2).Command("lockdb"), Words{"1"}) << Copy(2).Transcript();
    Copy(3).Send("lockdb");
    bool queued = false;
    for (int tries = 0; tries < 600 && !queued; ++tries) {
        const Words granted = Copy(1).Command("granted");
        const auto at = std::find(granted.begin(), granted.end(), "queued");
        queued = at != granted.end() && at + 1 != granted.end() && at[1] == "1";
        if (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(queued) << Copy(1).Transcript();
    int boxes[4] = {};
    for (int i = 2; i <= 3; ++i) boxes[i] = Boxes(i);
    Copy(1).Kill(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(Copy(1).WaitForExit()));
    const std::string question = "BOX Server 127.0.0.1 off-line. Close database?|";
    ASSERT_TRUE(Copy(2).WaitForLine(question, 30000)) << Copy(2).Transcript();
    ASSERT_EQ(Copy(2).Command("unlockdb"), Words{"1"});
    const size_t waited = Copy(3).Lines().size();
    EXPECT_EQ(Copy(3).Answer("lockdb", 60000), Words{"1"}) << Copy(3).Transcript();
    ASSERT_TRUE(Copy(3).WaitForLine(question, 30000, waited)) << Copy(3).Transcript();
    ASSERT_EQ(Copy(3).Command("unlockdb"), Words{"1"});
    EXPECT_EQ(Copy(3).Command("lockrecord 6 " + person), Words{kNone}) << "a live desk's record taken";
    ASSERT_EQ(Copy(2).Command("unlockrecord " + held[0] + " 6 " + person), Words{"1"});
    const Words taken = Copy(3).Command("lockrecord 6 " + person);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_NE(taken[0], kNone) << Copy(3).Transcript();
    for (int i = 2; i <= 3; ++i) EXPECT_EQ(Boxes(i), boxes[i] + 1 + (i == 3 ? 1 : 0)) << Copy(i).Transcript();
}

// Another desk holds the whole file for a moment (a refresh, a save): a record asked for meanwhile
// waits for it instead of refusing the clerk; held on past the wait, it is refused with the reason.
TEST_F(DesksApartCopiesTest, ARecordWaitsForAMomentsHoldOfTheFile)
{
    const std::string person = Added(1, "addperson Brief Hold");
    ASSERT_TRUE(Sees(2, "person " + person, {"Brief", "Hold"}));
    for (const bool holdsOn : {false, true}) {
        SCOPED_TRACE(holdsOn ? "held on" : "a moment");
        ASSERT_EQ(Copy(1).Command("lockdb"), Words{"1"});
        const size_t before = Copy(2).Lines().size();
        Copy(2).Send("lockrecord 6 " + person);
        ASSERT_TRUE(Copy(2).Eventually("waiting", "1")) << Copy(2).Transcript();
        if (!holdsOn) {
            ASSERT_EQ(Copy(1).Command("unlockdb"), Words{"1"});
        }
        const Words locked = Copy(2).Answer("lockrecord", 60000);
        ASSERT_EQ(locked.size(), 1u) << Copy(2).Transcript();
        EXPECT_EQ(locked[0] == kNone, holdsOn) << Copy(2).Transcript();
        bool refused = false;
        for (size_t at = before; at < Copy(2).Lines().size(); ++at)
            refused |= Copy(2).Lines()[at].rfind("BOX Access denied. database locked by another user.", 0) == 0;
        EXPECT_EQ(refused, holdsOn) << Copy(2).Transcript();
        if (holdsOn) ASSERT_EQ(Copy(1).Command("unlockdb"), Words{"1"});
        else Copy(2).Command("unlockrecord " + locked[0] + " 6 " + person);
    }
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

// Two desks cut apart from each other (one cable, one switch port) while both still reach the
// lock manager: neither is away, so neither takes the record the other has open, and the holder's
// OK stores without being told its hold went.
TEST_F(DesksApartCopiesTest, DesksCutApartWhileBothReachTheManagerTakeNothingFromEachOther)
{
    const std::string person = Added(1, "addperson Cut Apart");
    for (int i : {2, 3}) ASSERT_TRUE(Sees(i, "person " + person, {"Cut", "Apart"})) << "desk " << i;
    Copy(3).Send("holdedit " + person + " Held There");
    ASSERT_TRUE(Copy(3).WaitForLine("EVENT dialog " + person, 60000)) << Copy(3).Transcript();
    const size_t before = Copy(3).Lines().size();
    ASSERT_EQ(Copy(2).Command("droppeers 127.0.0.3"), Words{});
    ASSERT_EQ(Copy(3).Command("droppeers 127.0.0.2"), Words{});
    // Past the idle limit each takes the other for off line; the manager hears both.
    for (int i : {2, 3}) ASSERT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;
    EXPECT_EQ(Copy(1).Command("users"), Words{"3"});
    EXPECT_EQ(AsTheClerkWould(2, "editperson " + person + " Two"), Words{"2"}) << Copy(2).Transcript();
    ASSERT_EQ(Copy(3).Command("release"), Words{});
    EXPECT_EQ(Copy(3).Answer("holdedit", 60000), Words{"1"}) << Copy(3).Transcript();
    EXPECT_EQ(BoxesSince(3, before, "hold on the record ended"), std::vector<std::string>{}) << Copy(3).Transcript();
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Sees(i, "person " + person, {"Held", "There"})) << "desk " << i;
    // Joined again, they meet again.
    ASSERT_EQ(Copy(2).Command("droppeers"), Words{});
    ASSERT_EQ(Copy(3).Command("droppeers"), Words{});
    for (int i : {2, 3}) EXPECT_TRUE(Notices(i, "users", {"3"})) << "desk " << i;
}

// The lock manager stopped past the idle limit while a desk releases a record, a table or the
// database: once the manager runs again it learns of the release, and the lock goes at once to
// the next desk that asks, the manager's own included.
TEST_F(DesksApartCopiesTest, AReleaseMadeWhileTheManagerWasAwayReachesItWhenItIsBack)
{
    const std::string person = Added(1, "addperson Released Away");
    for (int i : {2, 3}) ASSERT_TRUE(Sees(i, "person " + person, {"Released", "Away"})) << "desk " << i;
    struct Row {
        const char* what;
        std::string lock;    // the command that takes it (a record's answers its location)
        std::string unlock;  // the command that releases it, the location appended for a record
    };
    const Row rows[] = {
        {"a record", "lockrecord 6 " + person, "unlockrecord"},
        {"a table", "locktable 6", "unlocktable 6"},
        {"the database", "lockdb", "unlockdb"},
    };
    auto take = [&](int number, const Row& row) {
        const Words taken = Copy(number).Command(row.lock, 30000);
        if (taken.size() != 1u || taken[0] == kNone || taken[0] == "0" || taken[0] == "TIMEOUT") return std::string();
        return taken[0];
    };
    auto release = [&](int number, const Row& row, const std::string& taken) {
        const std::string command = row.lock.rfind("lockrecord", 0) == 0 ? "unlockrecord " + taken + " 6 " + person
                                                                         : row.unlock;
        return Copy(number).Command(command, 30000);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string held = take(2, row);
        ASSERT_FALSE(held.empty()) << Copy(2).Transcript();
        ASSERT_TRUE(Copy(1).Pause());
        ASSERT_TRUE(Notices(2, "manager", {"127.0.0.1", "0"}));
        ASSERT_EQ(release(2, row, held), Words{"1"}) << Copy(2).Transcript();
        Copy(1).Resume();
        for (int i : {2, 3}) ASSERT_TRUE(Notices(i, "manager", {"127.0.0.1", "1"})) << "desk " << i;
        ASSERT_TRUE(Notices(1, "users", {"3"}));
        for (int i : {3, 1}) {
            const std::string taken = take(i, row);
            EXPECT_FALSE(taken.empty()) << "desk " << i << "\n" << Copy(i).Transcript();
            if (!taken.empty()) {
                ASSERT_EQ(release(i, row, taken), Words{"1"}) << Copy(i).Transcript();
            }
        }
    }
}

// A desk that opens while the manager runs is told nothing about the server: the lines that answer
// its log-on are no return of a server that was never away.
TEST_F(DesksApartCopiesTest, ADeskOpeningBesideTheManagerIsToldNothingOfTheServer)
{
    for (int i : {2, 3}) EXPECT_EQ(BoxesSince(i, 0, "erver"), std::vector<std::string>{}) << Copy(i).Transcript();
    ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
    ASSERT_TRUE(Notices(1, "users", {"2"}));
    const size_t before = Copy(3).Lines().size();
    const Words opened = Copy(3).Command("opendb " + name_ + " third", 60000);
    ASSERT_FALSE(opened.empty());
    ASSERT_EQ(opened[0], "1") << Copy(3).Transcript();
    EXPECT_EQ(BoxesSince(3, before, ""), std::vector<std::string>{}) << Copy(3).Transcript();
}

// A user is at one desk at a time, and a computer the studio does not list never works beside its
// desks: a log-on as the user of a desk that is stopped (asleep, frozen) is refused, and so is a
// copy of the program folder started at a computer its computer list does not name, while the
// desks have the studio open. Neither is taken on line anywhere; once the stopped desk runs again
// it is the user's only desk.
TEST_F(DesksApartCopiesTest, AUserOrAComputerWithoutAPlaceAmongTheDesksIsRefused)
{
    struct Row {
        const char* what;
        const char* password;  // desk 3 logs on with it
        bool stopSecond;       // desk 2 (its user "second") stopped past the idle limit first
        bool unlisted;         // desk 3's computer list names the other desks only
        const char* told;
    };
    const Row rows[] = {
        {"the user of a stopped desk", "second", true, false, "BOX Duplicate user. Abort."},
        {"a computer not on its computer list", "third", false, true, "BOX This computer (127.0.0.3) is not on"},
    };
    const std::string list = folder_ + "/127.0.0.3/Dorvalquintex.usr";
    const std::string listed = [&] {
        std::ifstream in(list, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
        for (int i : {1, 2}) ASSERT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;
        if (row.stopSecond) {
            ASSERT_TRUE(Copy(2).Pause());
            ASSERT_TRUE(Notices(1, "users", {"1"}));
        }
        if (row.unlisted) std::ofstream(list, std::ios::binary | std::ios::trunc) << "127.0.0.1\r\n127.0.0.2\r\n";
        const size_t before = Copy(3).Lines().size();
        const Words opened = Copy(3).Command(std::string("opendb ") + name_ + " " + row.password, 60000);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened[0], "0") << Copy(3).Transcript();
        EXPECT_EQ(BoxesSince(3, before, "").size(), 1u) << Copy(3).Transcript();
        EXPECT_EQ(BoxesSince(3, before, "").empty() ? std::string() : BoxesSince(3, before, "")[0].substr(0, std::string(row.told).size()),
                  row.told)
            << Copy(3).Transcript();
        if (row.stopSecond) {
            Copy(2).Resume();
            for (int i : {1, 2}) EXPECT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;
        }
        if (row.unlisted) std::ofstream(list, std::ios::binary | std::ios::trunc) << listed;
        const Words again = Copy(3).Command("opendb " + name_ + " third", 60000);
        ASSERT_FALSE(again.empty());
        ASSERT_EQ(again[0], "1") << Copy(3).Transcript();
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Notices(i, "users", {"3"})) << "desk " << i;
    }
}

// The studio's file opened through a link of another name in another folder is the studio, for
// a symbolic link and a hard link alike: its desk meets the others (on the port the file's
// identity keeps, whatever the name), is asked nothing about the server, a record held at another
// desk is held for it too, and a change saved at another desk reaches it by its notice.
TEST_F(DesksApartCopiesTest, TheStudioOpenedThroughALinkMeetsItsDesks)
{
    const std::filesystem::path linked = std::filesystem::path(folder_) / "linked";
    std::filesystem::create_directory(linked);
    struct LinkCase {
        const char* name;
        bool hard;
    };
    for (const LinkCase& link : {LinkCase{"Symbolic", false}, LinkCase{"Hard", true}}) {
        SCOPED_TRACE(link.name);
        ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
        for (int i : {1, 2}) ASSERT_TRUE(Notices(i, "users", {"2"}));
        const std::string other = (linked / link.name).string();
        for (const char* extension : {".dbs", ".rgs"}) {
            if (link.hard) std::filesystem::create_hard_link(name_ + extension, other + extension);
            else std::filesystem::create_symlink(name_ + extension, other + extension);
        }
        const size_t before = Copy(3).Lines().size();
        const Words opened = Copy(3).Command("opendb " + other + " third", 60000);
        ASSERT_FALSE(opened.empty());
        ASSERT_EQ(opened[0], "1") << Copy(3).Transcript();
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Notices(i, "users", {"3"})) << "desk " << i;
        EXPECT_EQ(BoxesSince(3, before, ""), std::vector<std::string>{}) << Copy(3).Transcript();
        const std::string person = Added(1, std::string("addperson Linked ") + link.name);
        EXPECT_TRUE(Notices(3, "person " + person, {"Linked", link.name}));
        const Words held = Copy(1).Command("lockrecord 6 " + person);
        ASSERT_EQ(held.size(), 1u);
        ASSERT_NE(held[0], kNone) << Copy(1).Transcript();
        EXPECT_EQ(Copy(3).Command("lockrecord 6 " + person, 60000), Words{kNone}) << Copy(3).Transcript();
        Copy(1).Command("unlockrecord " + held[0] + " 6 " + person);
    }
}

// The 16 bytes of the studio identity in the live Parameters record of the file at `path`
// (offset 576 of the record's data), found along the block list; empty when there is none.
std::vector<uint8_t> StudioBytes(const std::string& path, bool clear = false)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    uint32_t loc = 1024;
    for (;;) {
        uint8_t packed[DB_HEADER_LEN];
        file.seekg(loc);
        if (!file.read(reinterpret_cast<char*>(packed), DB_HEADER_LEN)) return {};
        stDataHeader h;
        h.Unpack(packed);
        if (h.nTable == 2 && h.nKey == 1 && h.nSubTable == 0 && (h.cStatus == '+' || h.cStatus == '*')) {
            std::vector<uint8_t> data(h.nDataLen);
            file.read(reinterpret_cast<char*>(data.data()), h.nDataLen);
            const std::vector<uint8_t> bytes(data.begin() + 576, data.begin() + 592);
            if (clear) {
                // As a file of an earlier version holds them, its data check made again.
                std::fill(data.begin() + 576, data.begin() + 592, 0);
                SetDataCheck(h, data.data(), h.nDataLen);
                h.Pack(packed);
                file.seekp(loc);
                file.write(reinterpret_cast<const char*>(packed), DB_HEADER_LEN);
                file.write(reinterpret_cast<const char*>(data.data()), h.nDataLen);
            }
            return bytes;
        }
        if (h.nNextLoc == 0xFFFFFFFF || h.nNextLoc <= loc) return {};
        loc = h.nNextLoc;
    }
}

// A studio file of an earlier version (no identity in its Parameters record) gains one at its
// first open, saved at once, and keeps it: at its next open, through a save of the record and
// through a compaction. Opened in another folder under the studio's name it is not the studio:
// its desk stays alone, the studio's desks count two.
TEST_F(DesksApartCopiesTest, AFileWithoutAStudioIdentityGainsOneAtItsFirstOpenAndKeepsIt)
{
    const std::vector<uint8_t> none(16, 0);
    const std::vector<uint8_t> live = StudioBytes(name_ + ".dbs");
    ASSERT_EQ(live.size(), 16u);
    EXPECT_NE(live, none) << "a new file has its identity from the start";
    ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
    for (int i : {1, 2}) ASSERT_TRUE(Notices(i, "users", {"2"}));
    const std::string copied = CopiedStudio("earlier");
    ASSERT_EQ(StudioBytes(copied + ".dbs", true), live);
    ASSERT_EQ(StudioBytes(copied + ".dbs"), none);

    ASSERT_EQ(Copy(3).Command("opendb " + copied + " third", 60000), (Words{"1", "1"})) << Copy(3).Transcript();
    const std::vector<uint8_t> gained = StudioBytes(copied + ".dbs");
    EXPECT_NE(gained, none);
    EXPECT_NE(gained, live);
    EXPECT_TRUE(Notices(3, "users", {"1"}));
    for (int i : {1, 2}) EXPECT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;

    ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
    ASSERT_EQ(Copy(3).Command("opendb " + copied + " third", 60000), (Words{"1", "1"})) << Copy(3).Transcript();
    EXPECT_EQ(StudioBytes(copied + ".dbs"), gained);
    ASSERT_EQ(Copy(3).Command("setparam 252 2", 60000), Words{"1"}) << Copy(3).Transcript();
    EXPECT_EQ(StudioBytes(copied + ".dbs"), gained);
    // A new file in its place, the records copied into it.
    const host::FileId before = host::IdentityOf(copied + ".dbs");
    ASSERT_EQ(Copy(3).Command("compact", 120000), Words{"1"}) << Copy(3).Transcript();
    ASSERT_FALSE(host::IdentityOf(copied + ".dbs") == before) << Copy(3).Transcript();
    EXPECT_EQ(StudioBytes(copied + ".dbs"), gained);
    EXPECT_EQ(StudioBytes(name_ + ".dbs"), live);
}

// A desk that had the studio open and has a copy of it open now is on line at no desk of the
// studio, whatever a file line without its beacon said meanwhile (a log-on sent while its link
// was ending, once): its next file line, whose beacon the studio's file does not hold, takes it
// off line again where that line had brought it on.
TEST_F(DesksApartCopiesTest, ADeskOnACopyBroughtOnLineByALineWithoutItsBeaconGoesOffLineAgain)
{
    ASSERT_EQ(Copy(3).Command("closedb", 60000), Words{});
    for (int i : {1, 2}) ASSERT_TRUE(Notices(i, "users", {"2"}));
    const std::string copied = CopiedStudio("copy");
    ASSERT_EQ(Copy(3).Command("opendb " + copied + " third", 60000), (Words{"1", "1"})) << Copy(3).Transcript();
    for (int i : {1, 2}) ASSERT_TRUE(Notices(i, "users", {"2"})) << "desk " << i;
    // Desk 3 stopped, its computer logs on to desk 1 naming no beacon: desk 1 connects back to the
    // stopped desk's link (the system takes the connection) and counts it.
    ASSERT_TRUE(Copy(3).Pause());
    const uint16_t port = CStudioIdentity::ReadFromFile(name_ + ".dbs").Port();
    uint32_t address = 0;
    const host::Socket s = host::CreateTcpSocket();
    ASSERT_TRUE(host::ResolveIPv4("127.0.0.1", address));
    ASSERT_TRUE(host::BindLocalAddress(s, "127.0.0.3"));
    ASSERT_TRUE(host::ConnectSocket(s, address, port, 5000));
    const std::string lines = "127.0.0.3:3:LOG_ON_FILE:~\n127.0.0.3:3:LOG_ON~\n";
    EXPECT_EQ(host::SendBytes(s, lines.data(), lines.size()), static_cast<long>(lines.size()));
    host::CloseSocket(s);
    EXPECT_TRUE(Notices(1, "users", {"3"}));
    Copy(3).Resume();
    EXPECT_TRUE(Notices(1, "users", {"2"}));
    EXPECT_TRUE(Notices(3, "users", {"1"}));
}

}  // namespace
