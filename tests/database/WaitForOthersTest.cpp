// Waits on a lock another desk holds: no sleep, and the wait box only once the wait has lasted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "DbTestBase.h"
#include "common/FileCopy.h"
#include "common/TextFormat.h"
#include "common/ListHelpers.h"
#include "common/WaitForOthers.h"
#include "database/DbEngine.h"
#include "platform/host/Clock.h"
#include "platform/host/File.h"
#include "widgets/WindowList.h"

namespace {

// Whether a shown window carries the text.
bool BoxShown(const std::string& text)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text().toStdString() == text) return true;
    }
    return false;
}

// What each pause of the wait saw, and the other desk's hold it ends once the wait is long.
struct PauseLog {
    struct Look {
        uint64_t waited;
        bool shown;
    };
    std::string text;
    uint64_t start = 0;
    uint64_t releaseAfter = 0;
    host::File* hold = nullptr;
    std::vector<Look> looks;
};
PauseLog* g_log = nullptr;

void LoggedPause(uint32_t ms)
{
    PauseLog& log = *g_log;
    const uint64_t waited = host::Clock::TickCount() - log.start;
    log.looks.push_back({waited, BoxShown(log.text)});
    if (waited >= log.releaseAfter && log.hold != nullptr) log.hold->Close();
    host::Clock::Sleep(ms);
}

class WaitForOthersTest : public DbTestBase {
protected:
    void SetUp() override
    {
        DbTestBase::SetUp();
        InstallWaitForOthersBox();
        host::Clock::SetInstantSleep(true);
        host::Clock::SetPauseHandler(&LoggedPause);
        g_log = &log_;
        path_ = PathOf("studio.dbs");
        DbFixture().Add({6, 1, "Ann"}).Write(path_);
    }
    void TearDown() override
    {
        host::Clock::SetPauseHandler(nullptr);
        host::Clock::ResetTestHooks();
        CWaitForOthers::SetBoxOpener(nullptr);
        g_log = nullptr;
        DbTestBase::TearDown();
    }
    PauseLog log_;
    std::string path_;
};

// Each wait: what comes before the other desk's hold, the hold on the database file (`users`
// true: on the users file), the waiting step (true when it got its turn), and the box's text.
struct WaitCase {
    const char* name;
    std::function<void()> before;
    bool users;
    uint64_t offset;
    std::function<bool()> wait;
    const char* text;  // "%s": the file waited for
};

TEST_F(WaitForOthersTest, TheBoxShowsOnlyOnceTheWaitHasLastedAndGoesWithIt)
{
    const std::string users = PathOf("studio.usr");
    const std::string backup = PathOf("studio.new");
    CDbEngine opened;
    const WaitCase cases[] = {
        {"backup generations", [&] { WriteAll(backup, "backup"); }, false, uint64_t{1} << 34,
         [&] { return PutInNewGeneration(PathOf("studio"), 'Z', 3, backup); },
         "Waiting for another user to finish with the backups of %s."},
        {"users file", nullptr, true, uint64_t{1} << 32,
         [&] {
             host::File file;
             return LockForChange(users, file) == ChangeLock::Held;
         },
         "Waiting for another user to finish changing %s."},
        {"presence at opening", nullptr, false, CDbEngine::kPresenceLockOffset,
         [&] {
             CDbEngine db;
             const bool open = db.OpenDB(path_, 0) > 0;
             db.CloseDB();
             return open;
         },
         "Waiting for another user to finish with %s."},
        // Open before the hold; the file at its name is then replaced, as a restore replaces it.
        {"presence of a replaced file",
         [&] {
             ASSERT_GT(opened.OpenDB(path_, 0), 0);
             std::filesystem::copy_file(path_, PathOf("fresh.dbs"));
             std::filesystem::rename(PathOf("fresh.dbs"), path_);
         },
         false, CDbEngine::kPresenceLockOffset,
         [&] {
             const bool reopened = opened.ReopenFile();
             opened.CloseDB();
             return reopened;
         },
         "Waiting for another user to finish with %s."},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(users, "USER|1|Ann\r\n");
        if (c.before) c.before();
        host::File hold;
        ASSERT_TRUE(hold.OpenExisting(c.users ? users : path_));
        ASSERT_TRUE(hold.Lock(c.offset, 1));
        std::string text = c.text;
        text.replace(text.find("%s"), 2, ShownPath(c.users ? users : path_));
        log_ = PauseLog{text, host::Clock::TickCount(), 600, &hold, {}};

        EXPECT_TRUE(c.wait()) << "the turn came once the other desk let go";
        EXPECT_FALSE(BoxShown(text)) << "the box went with the wait";
        ASSERT_FALSE(log_.looks.empty());
        bool seen = false;
        for (const PauseLog::Look& look : log_.looks) {
            if (look.shown) {
                EXPECT_GE(look.waited, CWaitForOthers::kBoxDelayMs) << "shown too soon";
            }
            seen = seen || look.shown;
        }
        EXPECT_TRUE(seen) << "no box in a wait of " << log_.looks.back().waited << " ms";
    }
}

// A wait that ends within the delay shows nothing.
TEST_F(WaitForOthersTest, AShortWaitShowsNoBox)
{
    const std::string users = PathOf("studio.usr");
    WriteAll(users, "USER|1|Ann\r\n");
    host::File hold;
    ASSERT_TRUE(hold.OpenExisting(users));
    ASSERT_TRUE(hold.Lock(uint64_t{1} << 32, 1));
    const std::string text = "Waiting for another user to finish changing " + ShownPath(users) + ".";
    log_ = PauseLog{text, host::Clock::TickCount(), CWaitForOthers::kBoxDelayMs / 2, &hold, {}};
    host::File file;
    EXPECT_EQ(LockForChange(users, file), ChangeLock::Held);
    ASSERT_GT(log_.looks.size(), 1u);
    for (const PauseLog::Look& look : log_.looks) EXPECT_FALSE(look.shown) << "after " << look.waited << " ms";
    EXPECT_FALSE(BoxShown(text));
}

}  // namespace
