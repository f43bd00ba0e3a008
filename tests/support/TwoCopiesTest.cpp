/*
 * Starts and drives the fixture's copies of the program. SetUp makes a fresh temporary folder,
 * picks a database name with a free port, prepares each copy's files, starts one driver process
 * per address, opens the database in each copy in turn, and waits until every copy counts all
 * users. Tests address a copy by its 1-based number and either ask after refreshes (Sees) or poll
 * until the answer arrives (Notices). TearDown stops the processes before it removes the folder.
 */
#include "tests/support/TwoCopiesTest.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "database/LanServer.h"
#include "tests/support/DriverChecks.h"

namespace {

const char* const kAddresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
const char* const kPasswords[] = {"first", "second", "third"};

}  // namespace

void TwoCopiesTest::SetUp()
{
    const std::string pattern = "/tmp/dq_" + prefix_ + "_copies_XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    // mkdtemp replaces the XXXXXX in place, so it needs the writable, nul-terminated buffer built
    // above rather than the const string.
    ASSERT_NE(mkdtemp(path.data()), nullptr);
    folder_ = path.data();
    // Only the first count_ addresses and passwords are used: 2 by default, 3 for a suite that
    // asks for a third desk.
    const std::vector<std::string> addresses(std::begin(kAddresses), std::begin(kAddresses) + count_);
    const std::string file = ChooseLanName(prefix_, ".dbs", addresses, GetLanPort);
    ASSERT_FALSE(file.empty()) << "no free port";
    name_ = folder_ + "/" + file;
    ASSERT_TRUE(PrepareCopies(folder_, name_, addresses, {std::begin(kPasswords), std::begin(kPasswords) + count_}));
    // The processes start together; the copies open the database one after the other.
    for (int i = 0; i < count_; ++i) {
        // Each copy gets its own address, the first copy's address as the server, and its own
        // subfolder named after its address.
        copies_.push_back(std::make_unique<DriverProcess>(kAddresses[i], kAddresses[0], folder_ + "/" + kAddresses[i]));
        ASSERT_TRUE(copies_.back()->Started());
    }
    for (int i = 0; i < count_; ++i) {
        // The answer must be exactly two words, the first "1"; copies open one at a time, in
        // order, each with the long wait.
        const Words opened = copies_[static_cast<size_t>(i)]->Command("opendb " + name_ + " " + kPasswords[i], 30000);
        ASSERT_EQ(opened.size(), 2u) << opened[0];
        ASSERT_EQ(opened[0], "1") << "copy " << i + 1 << " did not open the database";
    }
    // Setup ends only once every copy reports count_ users, so each test starts with the copies
    // seeing each other.
    for (auto& copy : copies_) ASSERT_TRUE(copy->Eventually("users", std::to_string(count_)));
}

void TwoCopiesTest::TearDown()
{
    // Processes are destroyed first so that nothing still uses the folder; remove_all takes an
    // error code, so a failed removal does not throw.
    copies_.clear();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

::testing::AssertionResult TwoCopiesTest::AskUntil(int number, const std::string& query, const Words& expected)
{
    // Polls every 50 ms for up to 30 seconds; on timeout the failure shows the last answer's words
    // and the copy's transcript.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Words seen;
    for (;;) {
        seen = Copy(number).Command(query);
        if (seen == expected) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string text;
    for (const std::string& w : seen) text += " " + w;
    return ::testing::AssertionFailure() << "copy " << number << " " << query << ":" << text << "\n"
                                         << Copy(number).Transcript();
}

::testing::AssertionResult TwoCopiesTest::Sees(int number, const std::string& query, const Words& expected)
{
    return SeesAfterRefresh(Copy(number), query, expected) << " (copy " << number << ")";
}

::testing::AssertionResult TwoCopiesTest::Notices(int number, const std::string& query, const Words& expected)
{
    return AskUntil(number, query, expected);
}

std::string TwoCopiesTest::Added(int number, const std::string& command)
{
    // On a malformed answer the expectations record the failure and "" is returned, so the test
    // goes on rather than stopping.
    const Words r = Copy(number).Command(command, 30000);
    EXPECT_EQ(r.size(), 2u) << command;
    if (r.size() != 2u) return "";
    EXPECT_EQ(r[0], "1") << command;
    return r[1];
}
