// How a desk judges another desk's file line ("<name>:<code>:LOG_ON_FILE:<inode>:<beacon>:<studio>",
// shorter from earlier versions): the beacon held in this desk's file is the same file by any
// name, a beacon free in it is another file (a copy, whatever it names); without a beacon to test,
// another inode or another studio is another file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/LanServer.h"
#include "platform/host/File.h"

namespace {

constexpr const char* kInode = "4242";
constexpr const char* kStudio = "00000000000abcde";
constexpr unsigned kHeldBeacon = 77;  // held in the file by "another desk" (another descriptor)
constexpr unsigned kFreeBeacon = 78;

struct LineCase {
    const char* name;
    bool withBeacon;  // this desk holds a beacon in the file (it can test others')
    std::string fields;  // after "LOG_ON_FILE"
    bool other;
};

TEST(LanFileLineTest, TheBeaconDecidesThenTheInodeAndTheStudio)
{
    const std::string folder = std::filesystem::temp_directory_path() / ("dq_file_line_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/S.dbs";
    host::File made;
    ASSERT_TRUE(made.OpenOrCreate(path));
    host::File otherDesk;
    ASSERT_TRUE(otherDesk.OpenExisting(path));
    ASSERT_TRUE(otherDesk.Lock(CLanServer::kBeaconOffset + kHeldBeacon, 1));
    const std::string held = std::to_string(kHeldBeacon);
    const std::string free = std::to_string(kFreeBeacon);
    const std::vector<LineCase> cases = {
        {"beacon held here, other inode and studio", true, ":9:" + held + ":00000000000fffff", false},
        {"beacon free here, same inode and studio (a copy)", true, std::string(":") + kInode + ":" + free + ":" + kStudio, true},
        {"beacon of an h102b desk, held", true, std::string(":") + kInode + ":" + held, false},
        {"inode only (earlier version), the same", true, std::string(":") + kInode, false},
        {"inode only (earlier version), another", true, ":9", true},
        {"no beacon to test here, same inode and studio", false, std::string(":") + kInode + ":" + free + ":" + kStudio, false},
        {"no beacon to test here, another studio", false, std::string(":") + kInode + ":" + free + ":00000000000fffff", true},
        {"no beacon to test here, the same studio at another inode", false, ":9:" + free + ":" + kStudio, true},
        {"nothing named", true, "", false},
    };
    for (const LineCase& c : cases) {
        CLanServer server;  // never started: the judgement needs only the file and the lines
        server.SetFileIdentity(kInode);
        server.SetStudioNumber(kStudio);
        if (c.withBeacon) {
            ASSERT_TRUE(server.SetFileBeacon(path));
        }
        server.LogOnOrOff("DESK2:2:LOG_ON_FILE" + c.fields);
        EXPECT_EQ(server.ServesOtherFile("DESK2"), c.other) << c.name;
    }
    otherDesk.Close();
    made.Close();
    std::filesystem::remove_all(folder);
}

}  // namespace
