/*
 * Builds a throwaway desk for each backup test and takes it down again. SetUp makes a temporary
 * root with "prog" and "db" folders, moves the current folder into "prog", switches the UI to
 * scripted mode and clears the program state. It then creates a main frame whose launcher opens
 * and closes databases through the engine directly. The helpers queue dialog scripts and answers,
 * which are used in the order the code under test shows its dialogs, and they resolve file names
 * under the root. TearDown checks that every queued script was used, then undoes SetUp roughly in
 * reverse.
 */
#include "BackupTestSupport.h"

#include <ctime>
#include <utime.h>

#include "tests/database/DbFixture.h"
#include "widgets/CommandGuards.h"
#include "common/DataPaths.h"
#include "records/RecordBuffer.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "platform/host/Clock.h"
#include "platform/ui/Dialog.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"

#include "tests/support/ScriptedUi.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

void BackupTest::SetUp()
{
    ui::test::Hooks& h = dqtest::StartScriptedUi();
    h.scriptFileDialogs = true;
    h.manualTimers = true;
    host::Clock::SetInstantSleep(true);
    // An empty path means the folder could not be made, and every later step would write outside a
    // test folder.
    root_ = dqtest::MakeTempFolder("dq_backup_");
    ASSERT_FALSE(root_.empty());
    previous_ = fs::current_path();
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "db");
    fs::current_path(root_ / "prog");
    ResetProgramState();
    AppSettings().SetDefaults();
    // Path makes this the absolute root_/prog, so it does not depend on the current folder that
    // was just set.
    ProgramFolder = Path("prog");
    SetStampUserCode(1);
    drives_.clear();
    host::Drives::SetMapForTesting(drives_);

    frame_ = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame_->CreateMainFrame());
    MainFrame = frame_.get();
    View().OnOpenView("");
    // Reports 1 only when OpenDB returns a positive value; the packed-backup count is set only on
    // a successful open.
    View().m_fnOpenDatabase = [this](const std::string& path, int isNew) {
        Db()->SetDatabaseName(path);
        const int opened = Db()->OpenDB(path + ".dbs", isNew) > 0 ? 1 : 0;
        if (opened) Db()->m_Parameters.SetInt(param::kPackedBackups, 3);
        // The desk's user, as a log-on at the open makes it.
        Db()->SetCurrentUser(1, 9);
        Db()->MakeDeskUser();
        return opened;
    };
    View().m_fnCloseDatabase = [this] { Db()->CloseDB(); };
}

void BackupTest::TearDown()
{
    // Checked first, so a script left unused fails the test before the hooks that hold it are
    // reset.
    dqtest::ExpectScriptsUsed();
    if (Db() && Db()->IsOpen()) Db()->CloseDB();
    MainFrame = nullptr;
    frame_.reset();
    // Cleared only while the spy is still the installed hold, and before the spy is destroyed, so
    // no hold outlives its object.
    if (GetRefreshHold() == spy_.get()) SetRefreshHold(nullptr);
    spy_.reset();
    ui::test::ResetHooks();
    host::Drives::ClearMapForTesting();
    host::Clock::ResetTestHooks();
    ResetProgramState();
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void BackupTest::Answer(std::initializer_list<int> answers) { dqtest::QueueAnswers(answers); }

// The empty string captured for a null text is never typed; a null text means the dialog gets
// Cancel.
void BackupTest::Prompt(const char* text)
{
    std::string answer = text ? text : "";
    const bool ok = text != nullptr;
    Hooks().dialogScripts.push_back([answer, ok](ui::Dialog& d) {
        if (ok) {
            ui::test::SetText(d, 1254, answer);
            ui::test::Click(d, ui::IDOK);
        } else {
            ui::test::Click(d, ui::IDCANCEL);
        }
    });
}

void BackupTest::ChooseMenuEntry(int index)
{
    Hooks().dialogScripts.push_back([index](ui::Dialog& d) {
        ui::test::SelectItem(d, 1237, index);
        ui::test::Click(d, ui::IDOK);
    });
}

void BackupTest::ClickOk()
{
    Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
}

void BackupTest::FileDialog(const std::string& path) { Hooks().fileDialogAnswers.push_back(path); }

void BackupTest::Write(const std::string& name, const std::string& contents) const
{
    fs::create_directories((root_ / name).parent_path());
    dqtest::WriteBytes(root_ / name, contents);
}

std::string BackupTest::Read(const std::string& name) const { return dqtest::ReadBytes(root_ / name); }

bool BackupTest::Exists(const std::string& name) const { return fs::exists(root_ / name); }

// With tm_isdst at -1, mktime decides daylight saving itself; for example (2026, 3, 2, 21, 15)
// becomes tm_year 126, tm_mon 2. Access and modification times are both set to that moment.
void BackupTest::SetModifiedTime(const std::string& name, int year, int month, int day, int hour, int minute) const
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const time_t when = std::mktime(&local);
    const struct utimbuf times{when, when};
    ASSERT_EQ(::utime((root_ / name).c_str(), &times), 0) << name;
}

// Record i gets id i+1 in table 6 and noise seeded with i+7, so 3 records give ids 1 to 3 with
// seeds 7 to 9. The returned root has no extension.
std::string BackupTest::MakeDatabase(int records, size_t size, const std::string& name)
{
    DbFixture fixture;
    for (int i = 0; i < records; ++i)
        fixture.Add({6, static_cast<uint32_t>(i + 1), NoiseData(size, static_cast<uint32_t>(i + 7))});
    fixture.Write(Path(name + ".dbs"));
    Write(name + ".rgs", UsersFile());
    return Path(name);
}

std::string BackupTest::UsersFile()
{
    return dqtest::UserEntry("boss", "boss", 1, 9) + dqtest::UserEntry("clerk", "clerk", 2, 1);
}

void BackupTest::LogOn(const std::string& password)
{
    Hooks().dialogScripts.push_back([password](ui::Dialog& d) {
        ui::test::SetText(d, 1005, password);
        ui::test::Click(d, ui::IDOK);
    });
}

void BackupTest::OpenInLauncher(const std::string& root)
{
    View().OnDatabaseOpen(root, 0);
    ASSERT_EQ(DatabaseOpen, 1);
}

CMainView& BackupTest::View() { return frame_->GetLauncher(); }
// Gives null once frame_ is reset, which TearDown's open check relies on.
CDatabase* BackupTest::Db() { return frame_ ? frame_->GetLauncher().GetDatabase() : nullptr; }

void BackupTest::InsertDiskette(const std::string& folder, uint64_t capacity)
{
    fs::create_directories(root_ / folder);
    dqtest::PutDrive(drives_, 'A', (root_ / folder).string(), host::DriveType::Removable, capacity);
}

void BackupTest::MapFixedDrive(const std::string& folder)
{
    fs::create_directories(root_ / folder);
    dqtest::PutDrive(drives_, 'C', (root_ / folder).string(), host::DriveType::Fixed, 0);
}

void BackupTest::MapDrive(char letter, const std::string& folder, uint64_t capacity)
{
    fs::create_directories(root_ / folder);
    dqtest::PutDrive(drives_, letter, (root_ / folder).string(), host::DriveType::Fixed, capacity);
}

// If no 'A' drive is mapped, the capacity stays 0; with several, the last one wins.
void BackupTest::ChangeDiskettesAt(const std::string& text, std::deque<std::string> folders)
{
    // Each diskette put in keeps the capacity of the one in the drive now.
    uint64_t capacity = 0;
    for (const host::DriveEntry& e : drives_)
        if (e.letter == 'A') capacity = e.capacity;
    spy_ = std::make_unique<dqtest::DiskChangeSpy>(
        text, std::move(folders),
        [this, capacity](const std::string& folder) { InsertDiskette(folder, capacity); });
    // Replaces any spy installed earlier; the new spy takes over as the refresh hold.
    SetRefreshHold(spy_.get());
}

void BackupTest::StartDisketteBackup(uint64_t capacity)
{
    InsertDiskette("d1", capacity);
    ChangeDiskettesAt("Insert next diskette", {"d2", "d3"});
    Prompt("A:");
}

void BackupTest::StartDisketteRestore(uint64_t capacity)
{
    InsertDiskette("d1", capacity);
    ChangeDiskettesAt("Insert next  diskette.", {"d2", "d3"});
    Prompt("A");
}

std::string NoiseData(size_t size, uint32_t seed) { return dqtest::NoiseBytes(size, seed); }

// Files under 1024 bytes come back unchanged. Otherwise bytes 4 to 7 and 256 to 1022 are zeroed,
// and byte 1023 is kept.
std::string WithoutOpenState(std::string bytes)
{
    if (bytes.size() >= 1024) {
        for (size_t i = 4; i < 8; ++i) bytes[i] = 0;
        for (size_t i = 256; i < 1023; ++i) bytes[i] = 0;
    }
    return bytes;
}
