// The database road with several running copies as separate processes (tests/driver) on
// 127.0.0.1-3, one database; the first copy is on the server computer and the lock manager.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "database/DbEngine.h"
#include "database/LanServer.h"
#include "database/SettingsRecords.h"
#include "tests/support/DriverChecks.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const kAddresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
const char* const kPasswords[] = {"first", "second", "third"};
using Words = std::vector<std::string>;

class RoadMultiCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dq_road2_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const std::string file =
            ChooseLanName("R", ".dbs", {std::begin(kAddresses), std::end(kAddresses)}, GetLanPort);
        ASSERT_FALSE(file.empty()) << "no free port";
        name_ = folder_ + "/" + file;
        ASSERT_TRUE(PrepareCopies(folder_, name_, {std::begin(kAddresses), std::end(kAddresses)},
                                  {std::begin(kPasswords), std::end(kPasswords)}));
    }
    void TearDown() override {
        copies_.clear();
        std::error_code ec;
        if (!getenv("DQ_DRIVER_TRACE")) std::filesystem::remove_all(folder_, ec);
    }

    // Starts the process of copy `number` (1-3).
    void LaunchCopy(int number) {
        if (static_cast<int>(copies_.size()) < number) copies_.resize(number);
        copies_[number - 1] = std::make_unique<DriverProcess>(kAddresses[number - 1], kAddresses[0],
                                                              folder_ + "/" + kAddresses[number - 1]);
    }
    // Starts a new process for copy `number` (1-3) and opens it.
    void StartCopy(int number) {
        LaunchCopy(number);
        OpenCopy(number);
    }
    // Opens copy `number`, started by LaunchCopy, through the road, logged on as user `number`.
    void OpenCopy(int number) {
        ASSERT_TRUE(copies_[number - 1]->Started());
        if (getenv("DQ_DRIVER_TRACE")) Copy(number).Command("trace 2");
        Words opened = Copy(number).Command("opendb " + name_ + " " + kPasswords[number - 1], 30000);
        ASSERT_EQ(opened.size(), 2u) << opened[0];
        ASSERT_EQ(opened[0], "1") << "copy " << number << " did not open the database";
    }
    void StartCopies(int n) {
        // The processes start together; the copies open the database one after the other.
        for (int i = 1; i <= n; ++i) LaunchCopy(i);
        for (int i = 1; i <= n; ++i) {
            OpenCopy(i);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(AllSeeUsers(n, n));
    }
    DriverProcess& Copy(int number) { return *copies_[number - 1]; }

    bool Eventually(int number, const std::string& query, const std::string& expected, int timeoutMs = 30000) {
        return Copy(number).Eventually(query, expected, timeoutMs);
    }
    bool AllSeeUsers(int n, int users) {
        for (int i = 1; i <= n; ++i)
            if (!Eventually(i, "users", std::to_string(users))) return false;
        return true;
    }
    // The code of an item added through a copy (its command answers "<result> <code>").
    // Ann and Bob added through copy 1 and Bob deleted again, so the file holds a deleted block:
    // the codes of both.
    std::pair<std::string, std::string> AddTwoDeleteOne() {
        const std::string ann = Added(1, "addperson Smith Ann");
        const std::string bob = Added(1, "addperson Jones Bob");
        Copy(1).Command("answer 6 6 6 6 6 6");
        EXPECT_EQ(Copy(1).Command("delete 6 " + bob, 30000), Words{"1"});
        return {ann, bob};
    }
    std::string Added(int number, const std::string& command) {
        Words r = Copy(number).Command(command, 30000);
        EXPECT_EQ(r.size(), 2u);
        if (r.size() != 2u) return "";
        EXPECT_EQ(r[0], "1") << command;
        return r[1];
    }
    // Applies what the others changed (the refresh timer's call).
    // A refresh that finds another one running is skipped, as the timer's is: try again.
    void Refresh(int number) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Copy(number).Command("refresh", 30000) != Words{"1"}) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "copy " << number << " could not refresh";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // A change refused while another copy refreshes on this one's notices (holding the record a
    // moment) is tried again, as the clerk would; anything but a refusal ends the tries.
    Words UntilAccepted(int number, const std::string& command, const Words& refused) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        Words r = Copy(number).Command(command, 30000);
        while (r == refused && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            r = Copy(number).Command(command, 30000);
        }
        return r;
    }

    // Another copy's notices reach this one over the network in their own time, after that copy
    // answered: refreshes (the timer's call) until `query` answers `expected`, as a person
    // looking at the screen would see it come.
    ::testing::AssertionResult Sees(int number, const std::string& query, const Words& expected) {
        return SeesAfterRefresh(Copy(number), query, expected) << " (copy " << number << ")";
    }
    // Every copy 1..n holds what the first holds, once each has refreshed.
    void AllAgree(int n) {
        const Words digest = Copy(1).Command("digest");
        for (int i = 2; i <= n; ++i) EXPECT_TRUE(Sees(i, "digest", digest));
    }

    // After copy 2 was killed in a change: copy 1 takes the lock first and copy 2 opens again,
    // or the other way round (either puts the cut change back); `check` looks at each then.
    void CheckBothAfterTheKill(bool lockFirst, const std::function<void(int)>& check) {
        if (lockFirst) {
            Refresh(1);
            check(1);
            StartCopy(2);
            check(2);
        } else {
            StartCopy(2);
            check(2);
            Refresh(1);
            check(1);
        }
    }

    // A fresh copy opening the database alone; gives its digest and list test, then closes.
    void FreshLoad(Words& digest, Words& listTest, const std::string& answers = "") {
        DriverProcess fresh(kAddresses[2], kAddresses[2], folder_ + "/" + kAddresses[2]);
        ASSERT_TRUE(fresh.Started());
        if (!answers.empty()) fresh.Command("answer " + answers);
        ASSERT_EQ(fresh.Command("opendb " + name_ + " " + kPasswords[2], 30000).at(0), "1");
        digest = fresh.Command("digest");
        listTest = fresh.Command("listtest");
        fresh.Command("closedb");
    }

    std::string folder_;
    std::string name_;
    std::vector<std::unique_ptr<DriverProcess>> copies_;
};

TEST_F(RoadMultiCopyTest, EditInOneCopyIsSeenByTheOthersAfterRefresh) {
    StartCopies(3);
    const std::string code = Added(1, "addperson Smith Ann");
    EXPECT_TRUE(Sees(2, "person " + code, {"Smith", "Ann"}));
    EXPECT_TRUE(Sees(3, "person " + code, {"Smith", "Ann"}));

    EXPECT_EQ(Copy(3).Command("editperson " + code + " Anna", 30000), Words{"1"});
    EXPECT_TRUE(Sees(1, "person " + code, {"Smith", "Anna"}));
    EXPECT_TRUE(Sees(2, "person " + code, {"Smith", "Anna"}));
    AllAgree(3);
}

TEST_F(RoadMultiCopyTest, PurchaseChangesAreRefusedWhileAnotherCopyHoldsThePurchase) {
    StartCopies(2);
    const std::string person = Added(1, "addperson Held Contract");
    const std::string purchase = Added(1, "addpurchase " + person);
    ASSERT_EQ(Copy(1).Command("addpayments " + purchase + " 2", 60000).at(0), "2");
    ASSERT_TRUE(Sees(2, "payments " + purchase, Words{"2"}));
    const Words held = Copy(1).Command("lockrecord 10 " + purchase);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], "4294967295");
    // Cancel, convert and a payment's delete are refused; memory stays as the file is.
    EXPECT_EQ(Copy(2).Command("cancel " + purchase), Words{"0"});
    EXPECT_EQ(Copy(2).Command("convert " + purchase), Words{"2"});
    EXPECT_EQ(Copy(2).Command("delpayment " + purchase + " 0"), Words{"2"});
    EXPECT_EQ(Copy(2).Command("status " + purchase), Words{"-1"});
    EXPECT_EQ(Copy(2).Command("payments " + purchase), Words{"2"});
    EXPECT_EQ(Copy(2).Command("count 10"), Words{"1"});
    ASSERT_EQ(Copy(1).Command("unlockrecord " + held[0]), Words{"1"});
    // Released: the payment goes, the purchase is converted, and the first copy sees both.
    EXPECT_EQ(UntilAccepted(2, "delpayment " + purchase + " 0", Words{"2"}), Words{"1"});
    EXPECT_EQ(UntilAccepted(2, "convert " + purchase, Words{"2"}), Words{"1"});
    EXPECT_EQ(Copy(2).Command("count 10"), Words{"2"});
    EXPECT_TRUE(Sees(1, "payments " + purchase, Words{"1"}));
    EXPECT_TRUE(Sees(1, "count 10", Words{"2"}));
    EXPECT_NE(Copy(1).Command("status " + purchase), Words{"-1"});
    AllAgree(2);
}

TEST_F(RoadMultiCopyTest, MailListWaitsForTheOtherCopysTable) {
    StartCopies(2);
    ASSERT_EQ(Copy(1).Command("locktable 7").at(0), "1");
    // Shown elsewhere: this copy's mail list is refused, and leaving it writes nothing.
    // The table's wait is given up, as the person at the desk would.
    Copy(2).Send("maillist C 9");
    ASSERT_TRUE(Eventually(2, "waiting", "1"));
    // The wait shows its box once it lasts; Escape is pressed there.
    ASSERT_TRUE(Copy(2).Eventually("abort", "1", 30000)) << Copy(2).Transcript();
    EXPECT_EQ(Copy(2).Answer("maillist", 60000), (Words{"1", "-1"}));
    ASSERT_EQ(Copy(1).Command("unlocktable 7").at(0), "1");
    EXPECT_EQ(Copy(1).Command("maillist C 5", 60000), (Words{"0", "0"}));
    // The label format the first copy left is the one the second reads after its refresh.
    Refresh(2);
    EXPECT_EQ(Copy(2).Command("maillist C 0", 60000), (Words{"0", "5"}));
}

TEST_F(RoadMultiCopyTest, DeletedPersonTakesItsPurchaseInEveryCopy) {
    StartCopies(2);
    const std::string person = Added(1, "addperson Smith Ann");
    const std::string other = Added(1, "addperson Jones Bob");
    const std::string purchase = Added(1, "addpurchase " + person);
    // Both are saved; a save refused while copy 2 refreshes on copy 1's notices is tried again.
    Words added = Copy(1).Command("addpayments " + purchase + " 2", 90000);
    ASSERT_EQ(added.size(), 2u) << added[0];
    EXPECT_EQ(added[0], "2");
    EXPECT_TRUE(Sees(2, "payments " + purchase, {"2"}));

    Copy(2).Command("answer 6 6 6 6 6 6 6 6");
    EXPECT_EQ(Copy(2).Command("delete 6 " + person, 30000), Words{"1"});
    EXPECT_EQ(Copy(2).Command("person " + person), Words{"-"});
    EXPECT_EQ(Copy(2).Command("payments " + purchase), Words{"-"});
    EXPECT_TRUE(Sees(1, "person " + person, {"-"}));
    EXPECT_TRUE(Sees(1, "payments " + purchase, {"-"}));
    EXPECT_EQ(Copy(1).Command("person " + other), (Words{"Jones", "Bob"}));
    AllAgree(2);
}

TEST_F(RoadMultiCopyTest, ConcurrentPaymentsOnOnePurchaseAreAllKept) {
    constexpr int kCopies = 3;
    constexpr int kEach = 6;
    StartCopies(kCopies);
    const std::string person = Added(1, "addperson Smith Ann");
    const std::string purchase = Added(1, "addpurchase " + person);
    for (int i = 2; i <= kCopies; ++i) EXPECT_TRUE(Sees(i, "payments " + purchase, {"0"}));

    // Every copy adds its payments at once; saves of the one record serialise on its lock.
    for (int i = 1; i <= kCopies; ++i) Copy(i).Send("addpayments " + purchase + " " + std::to_string(kEach));
    int retries = 0;
    for (int i = 1; i <= kCopies; ++i) {
        Words r = Copy(i).Answer("addpayments", 90000);
        ASSERT_EQ(r.size(), 2u) << "copy " << i << " " << r[0];
        EXPECT_EQ(r[0], std::to_string(kEach)) << "copy " << i;
        retries += std::stoi(r[1]);
    }
    std::cout << "refused saves tried again: " << retries << "\n";
    for (int i = 1; i <= kCopies; ++i) EXPECT_TRUE(Sees(i, "payments " + purchase, {std::to_string(kCopies * kEach)}));
    AllAgree(kCopies);
    const Words digest = Copy(1).Command("digest");
    for (int i = 1; i <= kCopies; ++i) Copy(i).Command("closedb");
    copies_.clear();

    Words fresh, listTest;
    FreshLoad(fresh, listTest);
    EXPECT_EQ(fresh, digest);
    ASSERT_FALSE(listTest.empty());
    EXPECT_EQ(listTest[0], "1");
}

TEST_F(RoadMultiCopyTest, ReceiptNumbersOfDesksConfirmingAtOnceAreDistinct) {
    constexpr int kCopies = 2;
    constexpr int kEach = 8;
    StartCopies(kCopies);
    for (int i = 1; i <= kCopies; ++i) Copy(i).Send("receipts " + std::to_string(kEach));
    std::set<std::string> numbers;
    for (int i = 1; i <= kCopies; ++i) {
        Words r = Copy(i).Answer("receipts", 90000);
        ASSERT_EQ(r.size(), static_cast<size_t>(kEach)) << "copy " << i;
        numbers.insert(r.begin(), r.end());
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kCopies * kEach)) << "no number given twice";
    // One run of numbers without a gap, each given once.
    std::set<int> given;
    for (const std::string& n : numbers) given.insert(std::stoi(n));
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(*given.rbegin() - *given.begin() + 1, kCopies * kEach);
    const std::string last = std::to_string(*given.rbegin());
    EXPECT_TRUE(Sees(2, "lastreceipt", {last}));
    // A lower number typed on an old payment stays on it and leaves the counter.
    EXPECT_EQ(Copy(2).Command("receipt 12 0"), Words{"12"});
    EXPECT_TRUE(Sees(1, "lastreceipt", {last}));
}

TEST_F(RoadMultiCopyTest, OneCreditAppliedByTwoDesksIsSpentOnce) {
    StartCopies(2);
    const std::string person = Added(1, "addperson Smith Ann");
    const std::string credit = Added(1, "addcredit " + person + " 80");
    EXPECT_TRUE(Sees(2, "credit " + credit, {"80.00"}));
    EXPECT_EQ(Copy(1).Command("takecredit " + credit + " 50", 30000), (Words{"1", "50.00"}));
    // The second desk meets the first one's lock: nothing is taken.
    EXPECT_EQ(Copy(2).Command("takecredit " + credit + " 50", 30000), (Words{"0", "0.00"}));
    EXPECT_EQ(Copy(1).Command("commitcredit", 30000), Words{"1"});
    EXPECT_TRUE(Sees(2, "credit " + credit, {"30.00"}));
    // Released after the commit: the second desk may now take what is left, and no more.
    EXPECT_EQ(Copy(2).Command("takecredit " + credit + " 50", 30000), (Words{"1", "30.00"}));
    EXPECT_EQ(Copy(2).Command("commitcredit", 30000), Words{"1"});
    EXPECT_TRUE(Sees(1, "credit " + credit, {"-"}));
}

TEST_F(RoadMultiCopyTest, CopyKilledInTheMiddleOfASaveHoldsNobodyUp) {
    StartCopies(2);
    const std::string ann = Added(2, "addperson Smith Ann");
    const std::string bob = Added(2, "addperson Jones Bob");
    const std::string cid = Added(1, "addperson Brown Cid");
    EXPECT_TRUE(Sees(1, "person " + bob, {"Jones", "Bob"}));
    EXPECT_TRUE(Sees(2, "person " + cid, {"Brown", "Cid"}));

    // Copy 2 dies between writing the record's data and its header, holding the database lock.
    ASSERT_EQ(Copy(2).Command("killat data written"), Words{});
    Copy(2).Send("editperson " + bob + " Rob");
    const int status = Copy(2).WaitForExit(60000);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "copy 2 was not killed in its save";
    EXPECT_FALSE(Copy(2).SawLine("OK editperson"));

    // The other copy goes on: its saves do not wait for the dead one's stamps.
    const std::string dan = Added(1, "addperson Green Dan");
    EXPECT_EQ(Copy(1).Command("editperson " + cid + " Cyd", 30000), Words{"1"});
    Copy(1).Command("closedb");
    copies_.clear();

    DriverProcess fresh(kAddresses[2], kAddresses[2], folder_ + "/" + kAddresses[2]);
    ASSERT_TRUE(fresh.Started());
    if (getenv("DQ_DRIVER_TRACE")) fresh.Command("trace 2");
    ASSERT_EQ(fresh.Command("opendb " + name_ + " " + kPasswords[2], 30000).at(0), "1");
    // The save cut short wrote beside the committed copy: the record keeps its old version, no
    // record is damaged, and the others are as they were saved.
    EXPECT_FALSE(fresh.SawLine("BOX You have the option of making a backup file before attempting to make the repair."))
        << "a record was found damaged";
    EXPECT_EQ(fresh.Command("person " + bob), (Words{"Jones", "Bob"}));
    EXPECT_EQ(fresh.Command("person " + ann), (Words{"Smith", "Ann"}));
    EXPECT_EQ(fresh.Command("person " + cid), (Words{"Brown", "Cyd"}));
    EXPECT_EQ(fresh.Command("person " + dan), (Words{"Green", "Dan"}));
    Words listTest = fresh.Command("listtest");
    ASSERT_FALSE(listTest.empty());
    EXPECT_EQ(listTest[0], "1");
}

// Cancel and reinstate move a 30.00 credit entry and the credit together (Ann: 10.00 left on the
// credit, 30.00 applied: 40.00). Copy 2 is killed at each step between their writes; the next
// desk to hold the lock (copy 1's refresh) or to open the file (copy 2 started again) finds the
// purchase and the credit both as before the change or both as after it, never one of them, and
// the credits and entries summing to 40.00.
TEST_F(RoadMultiCopyTest, AMoneyChangeCutByAKilledDeskIsWholeOrNotThere) {
    struct stCase {
        const char* road;
        const char* step;
        int occurrence;
        bool stored;  // killed after the change was committed
    };
    const stCase cases[] = {
        {"cancel", "change noted", 1, false},     // the credit's undo entry only
        {"cancel", "change written", 1, false},   // the credit written, the purchase not
        {"cancel", "change noted", 2, false},     // and the purchase's entry
        {"cancel", "change written", 2, false},   // both written, not committed
        {"cancel", "change finished", 1, true},   // committed
        {"uncancel", "change written", 1, false},
        {"uncancel", "change written", 2, false},
        {"uncancel", "change finished", 1, true},
    };
    StartCopies(2);
    int n = 0;
    for (const stCase& c : cases) {
        SCOPED_TRACE(std::string(c.road) + ", killed at " + c.step + " " + std::to_string(c.occurrence));
        const std::string ann = Added(1, "addperson Smith Ann" + std::to_string(n));
        const std::string credit = Added(1, "addcredit " + ann + " 10");
        const std::string purchase = Added(1, "creditpurchase " + ann + " " + credit + " 30 100");
        const bool cancelling = std::string(c.road) == "cancel";
        if (!cancelling) {
            ASSERT_EQ(Copy(1).Command("cancel " + purchase, 30000), Words{"1"});
        }
        const Words statusBefore = Copy(1).Command("status " + purchase);
        const Words creditBefore = Copy(1).Command("credit " + credit);
        ASSERT_EQ(creditBefore, Words{cancelling ? "10.00" : "40.00"});
        ASSERT_EQ(Copy(1).Command("creditsum " + ann), Words{"40.00"});
        ASSERT_TRUE(Sees(2, "status " + purchase, statusBefore));

        ASSERT_EQ(Copy(2).Command("killafter " + std::to_string(c.occurrence) + " " + c.step), Words{});
        Copy(2).Send(std::string(c.road) + " " + purchase);
        const int status = Copy(2).WaitForExit(60000);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "copy 2 was not killed in the change";

        const Words creditAfter{cancelling == c.stored ? "40.00" : "10.00"};
        auto check = [&](int number) {
            SCOPED_TRACE("copy " + std::to_string(number));
            EXPECT_EQ(Copy(number).Command("creditsum " + ann), Words{"40.00"});
            EXPECT_EQ(Copy(number).Command("credit " + credit), creditAfter);
            const Words statusNow = Copy(number).Command("status " + purchase);
            EXPECT_EQ(statusNow != statusBefore, c.stored) << "status " << statusNow.at(0);
        };
        // Half the cases the desk that takes the lock first puts it back, half the desk that opens.
        CheckBothAfterTheKill(n++ % 2 == 0, check);
        if (HasFailure()) break;
    }
    Words listTest = Copy(1).Command("listtest");
    ASSERT_FALSE(listTest.empty());
    EXPECT_EQ(listTest[0], "1");
}

// Convert writes the new purchase and the old one's close as one change. Ann's purchase of
// 100.00 carries a credit entry of 30.00, and 10.00 is left on her credit: 40.00. Copy 2 converts
// it (its editor answering OK) and is killed at the n-th step of its writes, n = 1, 2, ... until a
// convert ends whole; each time the next desk to hold the lock (copy 1's refresh) or to open the
// file (copy 2 started again) finds one purchase of Ann's in force, at 100.00, the old one or the
// new one with the old one closed into it, and her credits summing to 40.00. (A kill between a
// new block's header and its link leaves that block outside the linked list: the list test is
// not this test's.)
TEST_F(RoadMultiCopyTest, AConvertCutByAKilledDeskLeavesOnePurchaseInForce) {
    StartCopies(2);
    // In force: one purchase, 100.00, credits 40.00, no closed purchase linked to none.
    const Words whole{"1", "100.00", "40.00", "0"};
    bool converted = false;
    for (int n = 1; !converted && n <= 60; ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        const std::string ann = Added(1, "addperson Smith Ann" + std::to_string(n));
        const std::string credit = Added(1, "addcredit " + ann + " 10");
        const std::string purchase = Added(1, "creditpurchase " + ann + " " + credit + " 30 100");
        ASSERT_EQ(Copy(1).Command("inforce " + ann), whole);
        ASSERT_TRUE(Sees(2, "inforce " + ann, whole));

        ASSERT_EQ(Copy(2).Command("killafter " + std::to_string(n) + " any"), Words{});
        Copy(2).Send("convert " + purchase);
        const Words answer = Copy(2).Answer("convert", 60000);
        converted = answer == Words{"1"};
        if (!converted) {
            const int status = Copy(2).WaitForExit(60000);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "copy 2 was not killed in the convert: " << answer.at(0);
        }
        auto check = [&](int number) {
            SCOPED_TRACE("copy " + std::to_string(number));
            EXPECT_EQ(Copy(number).Command("inforce " + ann), whole);
            const Words status = Copy(number).Command("status " + purchase);
            ASSERT_EQ(status.size(), 1u);
            if (status[0] != "-1") {
                EXPECT_EQ(Copy(number).Command("status " + status[0]), Words{"-1"}) << "closed into " << status[0];
            }
            if (converted) {
                EXPECT_NE(status[0], "-1") << "converted, yet the old purchase is in force";
            }
        };
        if (converted) {
            check(2);
            ASSERT_TRUE(Sees(1, "status " + purchase, Copy(2).Command("status " + purchase)));
            check(1);
        } else {
            // Half the cases the desk that takes the lock first puts it back, half the desk that opens.
            CheckBothAfterTheKill(n % 2 == 1, check);
        }
        if (HasFailure()) break;
    }
    EXPECT_TRUE(converted) << "no convert ended within the steps tried";
}

// The only copy dies in a save, its stamps left in the file: the next copy to open clears them
// (it is alone), and the record is open to a change again.
TEST_F(RoadMultiCopyTest, StampsOfALoneCopyKilledInASaveAreClearedByTheNextOpen) {
    StartCopies(1);
    const std::string ann = Added(1, "addperson Smith Ann");
    ASSERT_EQ(Copy(1).Command("killat data written"), Words{});
    Copy(1).Send("editperson " + ann + " Anne");
    const int status = Copy(1).WaitForExit(60000);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not killed in its save";
    copies_.clear();

    DriverProcess fresh(kAddresses[2], kAddresses[2], folder_ + "/" + kAddresses[2]);
    ASSERT_TRUE(fresh.Started());
    ASSERT_EQ(fresh.Command("opendb " + name_ + " " + kPasswords[2], 30000).at(0), "1");
    EXPECT_EQ(fresh.Command("person " + ann), (Words{"Smith", "Ann"}));
    EXPECT_EQ(fresh.Command("editperson " + ann + " Anna", 30000), Words{"1"}) << "a stamp was left";
    EXPECT_EQ(fresh.Command("person " + ann), (Words{"Smith", "Anna"}));
    fresh.Command("closedb");
}

// Compaction holds the file alone: while another copy has it open (a dialog up, a record held
// for editing) it is refused, and that copy's later save and its edit stamp stay.
TEST_F(RoadMultiCopyTest, CompactionIsRefusedWhileAnotherCopyHasTheFileOpen) {
    StartCopies(2);
    const auto [ann, bob] = AddTwoDeleteOne();
    EXPECT_TRUE(Sees(2, "person " + bob, {"-"}));
    // The refusal names the desk that has the file open.
    const std::string refused =
        "BOX The database is in use by another user.|It is open at 127.0.0.2.|The database was not compacted.";
    auto toldInUse = [&] { return std::count(Copy(1).Lines().begin(), Copy(1).Lines().end(), refused); };

    // Copy 2 opens a new person's dialog; meanwhile copy 1 tries to compact the file.
    Copy(2).Send("holdperson Green Dan");
    ASSERT_TRUE(Copy(2).WaitForLine("EVENT dialog 1", 30000));
    Copy(1).Command("answer 1");
    EXPECT_EQ(Copy(1).Command("compact", 30000), Words{"1"});
    EXPECT_EQ(toldInUse(), 1);
    EXPECT_EQ(Copy(2).Command("release"), Words{});
    Words held = Copy(2).Answer("holdperson", 30000);
    ASSERT_EQ(held.size(), 2u) << held[0];
    EXPECT_EQ(held[0], "1");
    EXPECT_TRUE(Sees(1, "person " + held[1], {"Green", "Dan"}));

    // Copy 2 holds Ann for editing: the compaction is refused again and the stamp stays.
    const Words stamp = Copy(2).Command("lockrecord 6 " + ann);
    ASSERT_EQ(stamp.size(), 1u);
    ASSERT_NE(stamp[0], "4294967295");
    Copy(1).Command("answer 1");
    EXPECT_EQ(Copy(1).Command("compact", 30000), Words{"1"});
    EXPECT_GE(toldInUse(), 1);
    const std::string during = dqtest::ReadBytes(name_ + ".dbs");
    ASSERT_GT(during.size(), std::stoul(stamp[0]) + 34);
    EXPECT_EQ(during[std::stoul(stamp[0]) + 33], '*') << "the edit stamp was lost";
    EXPECT_EQ(during[std::stoul(stamp[0]) + 34], 2);
    EXPECT_EQ(Copy(2).Command("unlockrecord " + stamp[0]), Words{"1"});
    for (int i = 1; i <= 2; ++i) Copy(i).Command("closedb");
    copies_.clear();

    Words digest, listTest;
    FreshLoad(digest, listTest);
    ASSERT_FALSE(listTest.empty());
    EXPECT_EQ(listTest[0], "1");
    DriverProcess fresh(kAddresses[2], kAddresses[2], folder_ + "/" + kAddresses[2]);
    ASSERT_EQ(fresh.Command("opendb " + name_ + " " + kPasswords[2], 30000).at(0), "1");
    EXPECT_EQ(fresh.Command("person " + held[1]), (Words{"Green", "Dan"}));
    EXPECT_EQ(fresh.Command("person " + ann), (Words{"Smith", "Ann"}));
    EXPECT_EQ(fresh.Command("count 6"), Words{"2"});
}

// A copy alone on the file compacts it, and is killed: the new file it left was marked open, so
// the next open finds it not closed properly.
TEST_F(RoadMultiCopyTest, CopyKilledAfterCompactionLeavesTheFileMarkedOpen) {
    StartCopies(1);
    AddTwoDeleteOne();
    const std::string before = dqtest::ReadBytes(name_ + ".dbs");
    EXPECT_EQ(Copy(1).Command("compact", 30000), Words{"1"});
    const std::string after = dqtest::ReadBytes(name_ + ".dbs");
    EXPECT_LT(after.size(), before.size()) << "not compacted";
    ASSERT_GE(after.size(), 8u);
    EXPECT_EQ(after[4], 0) << "the file compaction left open is marked closed";
    Copy(1).Kill(SIGKILL);
    const int status = Copy(1).WaitForExit(60000);
    ASSERT_TRUE(WIFSIGNALED(status));
    copies_.clear();
    CDbEngine engine;
    engine.m_bNetworkDisabled = true;
    EXPECT_EQ(engine.OpenDB(name_ + ".dbs", 0), 2);
    engine.CloseDB();
}

// A save whose record was free when it asked for the database lock, and was opened for edit at
// another desk while it waited: the save tests the record again once it holds the lock, and
// stores nothing.
TEST_F(RoadMultiCopyTest, RecordLockedDuringTheWaitForTheDatabaseLockStopsTheSave) {
    StartCopies(2);
    const std::string person = Added(1, "addperson Waited Upon");
    const std::string purchase = Added(1, "addpurchase " + person);
    ASSERT_TRUE(Sees(2, "status " + purchase, Words{"-1"}));
    struct Row {
        const char* save;
        Words refused;
    };
    for (const Row& row : {Row{"cancel ", {"0"}}, Row{"retitle ", {"0"}}}) {
        SCOPED_TRACE(row.save);
        const std::string command = row.save + purchase + (row.save[0] == 'r' ? " Renamed" : "");
        const std::string word = command.substr(0, command.find(' '));
        auto told = [&] {
            const auto& lines = Copy(1).Lines();
            // The refusal names the holder, its desk and the record.
            const std::string refused = "BOX This data item is locked by another user.|It is held by desk2 at "
                                        "127.0.0.2.|It is the Purchase record ";
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(refused, 0) == 0; });
        };
        const auto toldBefore = told();
        ASSERT_EQ(Copy(2).Command("holddb"), Words{"1"});
        Copy(1).Send(command);
        ASSERT_TRUE(Eventually(1, "waiting", "1"));
        const Words held = Copy(2).Command("lockrecord 10 " + purchase);
        ASSERT_EQ(held.size(), 1u);
        ASSERT_NE(held[0], "4294967295");
        ASSERT_EQ(Copy(2).Command("releasedb"), Words{"0"});
        EXPECT_EQ(Copy(1).Answer(word), row.refused);
        EXPECT_EQ(told(), toldBefore + 1) << Copy(1).Transcript();
        ASSERT_EQ(Copy(2).Command("unlockrecord " + held[0]), Words{"1"});
        // The file holds the purchase as it was.
        EXPECT_TRUE(Sees(2, "status " + purchase, Words{"-1"}));
        EXPECT_TRUE(Sees(2, "title " + purchase, Words{"Lessons"}));
    }
}

// A one-field save of the Parameters record that meets another desk's hold on the record waits,
// the copy's messages going on meanwhile, and saves once the hold ends; a hold that outlasts the
// wait refuses the save with the lock's message and changes nothing.
TEST_F(RoadMultiCopyTest, ParameterFieldSaveWaitsForAnotherDesksHoldWithTheMessagesFlowing) {
    StartCopies(2);
    const std::string startHour = std::to_string(param::kStartHour);
    auto holdParameters = [&] {
        const Words held = Copy(2).Command("lockrecord 2 1", 30000);
        EXPECT_EQ(held.size(), 1u);
        EXPECT_NE(held.at(0), "4294967295") << Copy(2).Transcript();
        return held.at(0);
    };
    // The release ends the wait, not the time.
    ASSERT_EQ(Copy(1).Command("holdwait 600000"), Words{});
    std::string held = holdParameters();
    Copy(1).Send("setparam " + startHour + " 11");
    ASSERT_TRUE(Eventually(1, "waiting", "1")) << Copy(1).Transcript();
    ASSERT_EQ(Copy(2).Command("unlockrecord " + held), Words{"1"});
    EXPECT_EQ(Copy(1).Answer("setparam"), Words{"1"}) << Copy(1).Transcript();
    const Words saved = Copy(1).Command("settings");
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[1], "11");
    EXPECT_TRUE(Sees(2, "settings", saved));
    EXPECT_EQ(Copy(1).Command("waiting"), Words{"0"});

    ASSERT_EQ(Copy(1).Command("holdwait 100"), Words{});
    held = holdParameters();
    const size_t from = Copy(1).Lines().size();
    EXPECT_EQ(Copy(1).Command("setparam " + startHour + " 12", 30000), Words{"0"});
    const auto& lines = Copy(1).Lines();
    const auto told = std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), [](const std::string& l) {
        return l.rfind("BOX ", 0) == 0 && l.find("locked by another user") != std::string::npos;
    });
    EXPECT_EQ(told, 1) << Copy(1).Transcript();
    EXPECT_EQ(Copy(1).Command("settings"), saved);
    ASSERT_EQ(Copy(2).Command("unlockrecord " + held), Words{"1"});
    EXPECT_TRUE(Sees(2, "settings", saved));
}

}  // namespace

// A person deleted at one desk and compacted out of the file by another: when the first desk starts
// again its next new person gets a new code, and no code either desk gives, before or after, is
// one given before.
TEST_F(RoadMultiCopyTest, ACodeWhoseRecordIsGoneIsNotGivenAgainAfterARestart) {
    StartCopies(2);
    std::vector<std::string> given;
    const auto add = [&](int number, const std::string& last) {
        const std::string code = Added(number, "addperson " + last + " Pat");
        EXPECT_EQ(std::count(given.begin(), given.end(), code), 0) << "copy " << number << " gave " << code << " again";
        given.push_back(code);
        return code;
    };
    add(2, "First");
    add(1, "Second");
    add(2, "Third");
    const std::string last = add(2, "Fourth");
    add(1, "Fifth");
    Copy(2).Command("answer 6 6 6 6 6 6");
    ASSERT_EQ(Copy(2).Command("delete 6 " + last, 30000), Words{"1"});
    ASSERT_EQ(Copy(2).Command("closedb", 30000), Words{});
    // Copy 1, the lock manager, has taken in copy 2's log-off and given back its grants: it is
    // alone on the file by its own account too.
    ASSERT_TRUE(Eventually(1, "users", "1"));
    ASSERT_TRUE(Eventually(1, "granted", "0"));
    // Alone on the file, copy 1 compacts it: nothing of the deleted person is left in it.
    ASSERT_EQ(Copy(1).Command("compact", 30000), Words{"1"});
    ASSERT_EQ(dqtest::ReadBytes(name_ + ".dbs").find("Fourth"), std::string::npos) << "not compacted";
    add(1, "Sixth");
    // Copy 2 starts again: all it knows is the file.
    StartCopy(2);
    ASSERT_TRUE(AllSeeUsers(2, 2));
    for (int i = 0; i < 3; ++i) {
        add(2, "Again" + std::to_string(i));
        add(1, "Meanwhile" + std::to_string(i));
    }
}
