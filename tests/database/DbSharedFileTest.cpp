// Several processes on one file: byte-range locked transfers, presence through the file when the
// network is off, and saves cut short by SIGKILL.

#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "DbFileCheck.h"
#include "DbFixture.h"
#include "DbTestBase.h"
#include "database/Database.h"
#include "database/DbEngine.h"
#include "tests/support/ScriptedUi.h"
#include "platform/host/Clock.h"
#include "platform/ui/Window.h"
#include "widgets/WindowList.h"

namespace {

// A one-byte signal between the test and its child process.
class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(fds_), 0); }
    ~Pipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    void Send() { EXPECT_EQ(write(fds_[1], "x", 1), 1); }
    bool Wait() {
        char c;
        return read(fds_[0], &c, 1) == 1;
    }
    // False when nothing came within the time.
    bool WaitAtMost(int ms) {
        pollfd p{fds_[0], POLLIN, 0};
        return poll(&p, 1, ms) == 1 && Wait();
    }

private:
    int fds_[2] = {-1, -1};
};

// Runs `body` in a child process; its result is the child's exit code.
template <typename Body>
pid_t Fork(Body body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DbSharedFileTest : public DbTestBase {
protected:
    void SetUp() override {
        DbTestBase::SetUp();
        path_ = PathOf("shared.dbs");
    }
    // Another process's hold: the file open as a copy on it, and a range locked; 0, or the
    // exit code of the step that failed.
    int HoldRange(host::File& file, uint32_t loc, uint32_t length) {
        if (!file.OpenExisting(path_)) return 2;
        if (!file.LockShared(CDbEngine::kPresenceLockOffset, CDbEngine::kPresenceLockLength)) return 3;
        if (!file.Lock(loc, length)) return 4;
        return 0;
    }
    std::string path_;
};

}  // namespace

TEST_F(DbSharedFileTest, TransferWaitsForAnotherProcesssRangeLockThenSucceeds) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "abcdef"}).Add({6, 2, "ghijkl"}).Write(path_);
    Pipe ready, release;
    pid_t child = Fork([&] {
        host::File file;
        if (int failed = HoldRange(file, locs[0], DB_HEADER_LEN + 6)) return failed;
        ready.Send();
        release.Wait();
        host::Clock::Sleep(300);
        file.Unlock(locs[0], DB_HEADER_LEN + 6);
        release.Wait();
        return 0;
    });
    ASSERT_TRUE(ready.Wait());
    CDbEngine db;
    ASSERT_GT(db.OpenDB(path_, 0), 0);
    EXPECT_FALSE(db.IsOnlyUserOnFile());
    release.Send();
    uint64_t start = host::Clock::TickCount();
    uint8_t header[DB_HEADER_LEN];
    EXPECT_EQ(db.ReadDbBlock(locs[0], header, DB_HEADER_LEN, true), DB_HEADER_LEN);
    EXPECT_GE(host::Clock::TickCount() - start, 250u) << "it waited for the other process";
    EXPECT_EQ(db.m_nLockedAccessWaits, 1u);
    // A write through the lock is read back and checked.
    std::memcpy(db.m_cBuffer, "ZYXWVU", 6);
    EXPECT_EQ(db.WriteDbBlock(locs[0] + DB_HEADER_LEN, db.m_cBuffer, 6, true), 6u);
    EXPECT_EQ(ReadAll(path_).substr(locs[0] + DB_HEADER_LEN, 6), "ZYXWVU");
    release.Send();
    EXPECT_EQ(ExitCodeOf(child), 0);
}

// A window of the open-window list that looks, at each tick of its timer, whether a wait box has
// disabled it, and says so once through `seen`. It is the test's own, no part of the program: it
// is served also while the program waits for another desk.
class CBoxWatcher : public ui::Window {
public:
    explicit CBoxWatcher(Pipe& seen) : seen_(seen) {}
    void OnTimer(uint32_t) override {
        ++ticks;
        if (!IsWindowEnabled() && !boxSeen) {
            boxSeen = true;
            seen_.Send();
        }
    }
    int ticks = 0;
    bool boxSeen = false;

private:
    Pipe& seen_;
};

TEST_F(DbSharedFileTest, AWaitThatLastsShowsItsBoxAndClosesItWhenTheRangeIsFree) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "abcdef"}).Write(path_);
    Pipe ready, boxShown, done;
    pid_t child = Fork([&] {
        host::File file;
        if (int failed = HoldRange(file, locs[0], DB_HEADER_LEN + 6)) return failed;
        ready.Send();
        // The range is held until the other process's wait shows its box (or for long enough
        // that a box that never comes fails the test rather than stopping it).
        const bool shown = boxShown.WaitAtMost(60000);
        file.Unlock(locs[0], DB_HEADER_LEN + 6);
        done.Wait();
        return shown ? 0 : 5;
    });
    ASSERT_TRUE(ready.Wait());
    CDbEngine db;
    ASSERT_GT(db.OpenDB(path_, 0), 0);
    CBoxWatcher watcher(boxShown);
    ASSERT_TRUE(watcher.Create(nullptr, ui::DCRect{0, 0, 10, 10}));
    watcher.ServeDuringDeskWaits(true);
    AddToWndList(&watcher);
    watcher.SetTimer(1, 5);
    uint8_t header[DB_HEADER_LEN];
    EXPECT_EQ(db.ReadDbBlock(locs[0], header, DB_HEADER_LEN, true), DB_HEADER_LEN);
    watcher.KillTimer(1);
    EXPECT_TRUE(watcher.boxSeen) << "the wait box appeared while the range was held";
    EXPECT_GT(watcher.ticks, 0) << "the wait went on delivering what it may";
    EXPECT_TRUE(watcher.IsWindowEnabled()) << "the box is closed and the windows enabled again";
    EXPECT_EQ(db.m_nLockedAccessWaits, 1u);
    EXPECT_EQ(db.m_nAccessWaitDepth, 0);
    RemoveFromWndList(&watcher);
    watcher.DestroyWindow();
    done.Send();
    EXPECT_EQ(ExitCodeOf(child), 0);
}

TEST_F(DbSharedFileTest, CopiesWithoutNetworkSeeEachOtherThroughTheFile) {
    std::vector<uint32_t> locs = DbFixture().Add({6, 1, "abc"}).Add({6, 2, "def"}).Write(path_);
    Pipe childOpen, parentOpen, parentClosed, childChecked;
    pid_t child = Fork([&] {
        SetStampUserCode(2);
        CDbEngine db;
        if (db.OpenDB(path_, 0) != 1) return 2;
        if (db.SetRecordLock(locs[1]) != 1) return 3;
        if (db.WriteByteAt(DB_LOCK_AREA_LOC, 2) != 1) return 4;
        childOpen.Send();
        parentOpen.Wait();
        int seen = db.IsOnlyUserOnFile() ? 5 : 0;
        childChecked.Send();
        parentClosed.Wait();
        db.CloseDB();
        return seen;
    });
    ASSERT_TRUE(childOpen.Wait());
    {
        CDbEngine db;
        EXPECT_EQ(db.OpenDB(path_, 0), 2) << "the other copy has it open";
        EXPECT_EQ(db.m_nOtherUsersOnLan, 0u) << "no network";
        EXPECT_FALSE(db.IsOnlyUserOnFile());
        parentOpen.Send();
        ASSERT_TRUE(childChecked.Wait());
        db.CloseDB();
    }
    EXPECT_EQ(PeekU32(path_, DB_CLOSE_STATUS_LOC), 0u) << "not the last copy";
    EXPECT_EQ(PeekHeader(path_, locs[1]).cStatus, '*') << "the other desk's stamp stays";
    EXPECT_EQ(static_cast<uint8_t>(ReadAll(path_)[DB_LOCK_AREA_LOC]), 2);
    parentClosed.Send();
    EXPECT_EQ(ExitCodeOf(child), 0);
    EXPECT_EQ(PeekU32(path_, DB_CLOSE_STATUS_LOC), 1u) << "the last copy closes it cleanly";
    EXPECT_EQ(PeekHeader(path_, locs[1]).cStatus, '+');
    EXPECT_EQ(ReadAll(path_)[DB_LOCK_AREA_LOC], 0);
}

TEST_F(DbSharedFileTest, SaveKilledAtEachStepLeavesTheOldOrTheNewVersion) {
    // Key 2 holds "two"; the save writes a record of the same, a shorter and a longer length.
    // Until the old block is freed the old version is the one found; after it, the new one. The
    // same for a settings record (table 2) as for any other, and under the database lock beside
    // another copy, where the freeing waits for the flush that clears the lock's byte.
    const char* const steps[] = {"block chosen", "data written", "header written", "linked", "old block freed"};
    for (bool underLock : {false, true}) {
        for (uint8_t table : {6, 2}) {
            for (std::string record : {"NEW", "tw", "a longer record"}) {
                for (std::string step : steps) {
                    SCOPED_TRACE(step + " / " + record + " / table " + std::to_string(table) +
                                 (underLock ? " / under the database lock" : ""));
                    std::vector<uint32_t> locs =
                        DbFixture().Add({table, 1, "one"}).Add({table, 2, "two"}).Add({table, 3, "three"}).Write(path_);
                    pid_t child = Fork([&] {
                        CDbEngine db, other;
                        if (db.OpenDB(path_, 0) != 1) return 2;
                        db.MakeFileHeaderArray(nullptr, nullptr);
                        // Beside another copy: the freeing waits for the release's flush.
                        if (underLock && (other.OpenDB(path_, 0) == 0 || db.IsOnlyUserOnFile() ||
                                          !db.LockDatabase("save data")))
                            return 4;
                        CDbEngine::s_SaveStepHook = [&](const char* s) {
                            if (step == s) raise(SIGKILL);
                        };
                        std::memcpy(db.m_cBuffer, record.data(), record.size());
                        db.WriteRecord(static_cast<uint32_t>(record.size()), table, 2, 0, 0);
                        return 3;
                    });
                    EXPECT_EQ(ExitCodeOf(child), 1000 + SIGKILL) << "killed at the step";
                    EXPECT_EQ(CheckDbsFile(path_), std::vector<std::string>{});
                    CDbEngine db;
                    ASSERT_EQ(db.OpenDB(path_, 0), 2) << "not closed cleanly";
                    // A new block written whole but not linked yet lies behind the end of the list: the
                    // list test names it (the repair links it in); the list itself is sound.
                    std::vector<std::string> report;
                    EXPECT_EQ(db.TestAndRepairHeaders('F', 0, report), step == "header written" ? 0 : 1)
                        << report.back();
                    db.MakeFileHeaderArray(nullptr, nullptr);
                    auto read = [&](uint32_t key) {
                        uint32_t n = db.ReadRecord(table, key);
                        return std::string(reinterpret_cast<char*>(db.m_cBuffer), n);
                    };
                    EXPECT_EQ(read(1), "one");
                    EXPECT_EQ(read(3), "three");
                    EXPECT_EQ(read(2), step == "old block freed" ? record : "two");
                    db.CloseDB();
                }
            }
        }
    }
}

// A font save killed after its new version was committed and before the old one was freed
// leaves two live blocks of one font: the next load takes the later one and keeps every other
// font as the user set it, without a question.
TEST_F(DbSharedFileTest, FontSaveKilledBeforeTheOldBlockIsFreedLoadsTheLaterSave) {
    dqtest::StartScriptedUi();
    const std::string root = PathOf("studio");
    const std::string file = root + ".dbs";
    const struct {
        const char* step;
        bool freeBlock;  // a free block takes the new version (else it goes at the end)
    } cases[] = {{"header written", true}, {"linked", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        std::remove(file.c_str());
        {
            CDatabase maker;
            ASSERT_EQ(maker.OpenDB(file, 1), 1);
            maker.MakeFileHeaderArray(nullptr, nullptr);
            maker.SetDefaults();
            maker.InitializeDatabaseFile();
            maker.GetFormat(5)->SetFace("Users own face");
            ASSERT_EQ(maker.WriteFormatRecord(*maker.GetFormat(5)), 1);
            if (c.freeBlock) {
                std::memset(maker.m_cBuffer, 'x', 2000);
                maker.DeleteRecord(maker.WriteRecord(2000, 6, 99, 0, 0), 1, true);
            }
            maker.CloseDB();
        }
        pid_t child = Fork([&] {
            CDatabase db;
            if (db.OpenDB(file, 0) == 0) return 2;
            db.MakeFileHeaderArray(nullptr, nullptr);
            db.SetDefaults();
            db.GetFormat(7)->SetFace("Saved at the cut");
            // Longer than any font's block freed before: only the free block made above takes it.
            db.GetFormat(7)->aTabStops = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
            CDbEngine::s_SaveStepHook = [&](const char* s) {
                if (std::string(c.step) == s) raise(SIGKILL);
            };
            db.WriteFormatRecord(*db.GetFormat(7));
            return 3;
        });
        ASSERT_EQ(ExitCodeOf(child), 1000 + SIGKILL) << "killed at the step";

        CDatabase db;
        db.m_bNetworkDisabled = true;
        ASSERT_TRUE(db.OpenDatabaseFile(root));
        EXPECT_EQ(db.m_nFontsRead, FORMAT_COUNT);
        EXPECT_TRUE(db.m_aLoadMessages.empty());
        EXPECT_EQ(db.GetFormat(5)->GetFace(), "Users own face");
        EXPECT_EQ(db.GetFormat(7)->GetFace(), "Saved at the cut") << "the later save";
        db.CloseDB();
        EXPECT_EQ(CheckDbsFile(file), std::vector<std::string>{});
        std::vector<std::string> report;
        CDbEngine check;
        ASSERT_EQ(check.OpenDB(file, 0), 1);
        EXPECT_EQ(check.TestAndRepairHeaders('F', 0, report), 1) << report.back();
        check.MakeFileHeaderArray(nullptr, nullptr);
        int live = 0;
        for (const stDataHeader& h : check.GetHeaderArray())
            live += h.nTable == 3 && h.nKey == 7 && (h.cStatus == DB_STATUS_USED || h.cStatus == DB_STATUS_LOCKED);
        EXPECT_EQ(live, 1) << "the earlier save is freed";
        check.CloseDB();
        for (const std::string& f : ui::test::GetHooks().failures) ADD_FAILURE() << f;
        ui::test::GetHooks().failures.clear();
    }
}

// Whether another desk holds a person's entry or a user's seat is looked at, never taken: two
// desks looking at one byte together never see each other's look as a hold (which would refuse a
// new person's code or a user who is nowhere), and a byte held elsewhere is always seen.
TEST_F(DbSharedFileTest, DesksLookingAtOneByteTogetherNeverSeeEachOthersLookAsAHold) {
    DbFixture().Add({6, 1, "abc"}).Write(path_);
    constexpr int kLooks = 40000;
    constexpr uint32_t kFreeEntry = 7, kHeldEntry = 8;
    constexpr uint8_t kFreeSeat = 5;
    // Each look that saw a hold where there is none, counted.
    auto look = [&](CDbEngine& db) {
        int seen = 0;
        for (int i = 0; i < kLooks; ++i) {
            if (db.IsPersonEntryHeldElsewhere(kFreeEntry)) ++seen;
            if (db.IsUserSeatedElsewhere(kFreeSeat)) ++seen;
        }
        return seen;
    };
    Pipe childOpen, go, childDone;
    pid_t child = Fork([&] {
        CDbEngine db;
        if (db.OpenDB(path_, 0) != 1) return 2;
        if (!db.HoldPersonEntry(kHeldEntry)) return 3;
        childOpen.Send();
        go.Wait();
        const int seen = look(db);
        childDone.Send();
        go.Wait();
        db.CloseDB();
        return seen == 0 ? 0 : 10;
    });
    ASSERT_TRUE(childOpen.Wait());
    CDbEngine db;
    ASSERT_NE(db.OpenDB(path_, 0), 0);
    go.Send();
    EXPECT_EQ(look(db), 0) << "a look of the other desk taken for a hold";
    ASSERT_TRUE(childDone.Wait());
    EXPECT_TRUE(db.IsPersonEntryHeldElsewhere(kHeldEntry)) << "the other desk's entry";
    EXPECT_FALSE(db.IsPersonEntryHeldElsewhere(kFreeEntry));
    go.Send();
    EXPECT_EQ(ExitCodeOf(child), 0) << "the other desk took a look of this one for a hold";
    EXPECT_FALSE(db.IsPersonEntryHeldElsewhere(kHeldEntry)) << "the other desk has ended";
    db.CloseDB();
}
