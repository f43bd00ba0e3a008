/*
 * Drives the launcher view of the main frame through a gtest fixture. Each case builds a fresh
 * CMainFrame, sets the DatabaseOpen and UserAccessLevel globals directly, and then works the
 * launcher by keys, commands or window messages. Opening a database is replaced by a lambda stored
 * in m_fnOpenDatabase, so no database file is read. Message boxes, file dialogs and dialogs are
 * answered from queues and scripts held in the UI test hooks, which also record what was shown.
 * The checks read back those records, the launcher's selection and typed code, the database's grid
 * pointers and refresh holds, and the frame's visibility.
 */
#include "ShellTestSupport.h"

#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "common/DataPaths.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TestHooks.h"
#include "shell/AboutDlg.h"
#include "shell/MainFrame.h"
#include "views/RoomGrid.h"
#include "views/ScheduleGrid.h"
#include "views/TeacherActivityGrid.h"
#include "views/TeacherGrid.h"
#include "shell/ProgramState.h"

#include <memory>

namespace {

// Owns the main frame for one case and publishes it through the MainFrame global. The global is
// set only after the frame is created and is cleared before the frame is destroyed.
class LauncherTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        frame_ = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame_->CreateMainFrame());
        // This line is reached only if CreateMainFrame succeeded, because a failed ASSERT returns
        // from SetUp first and leaves the global unset.
        MainFrame = frame_.get();
        // Runs the view's open handler with an empty argument before any case sends it keys or
        // commands.
        view().OnOpenView("");
    }
    void TearDown() override
    {
        // The global is cleared before reset so that nothing reaches a frame that is being
        // destroyed through a dangling pointer.
        MainFrame = nullptr;
        frame_.reset();
        ShellTest::TearDown();
    }
    // Every case reaches the launcher through the frame, so this reference is valid only while
    // frame_ holds it.
    CMainView& view() { return frame_->GetLauncher(); }
    // The hooks record message box texts in the order they are shown, so the cases compare or
    // clear the whole vector.
    std::vector<std::string>& Boxes() { return ui::test::GetHooks().messageBoxTexts; }
    // Opening succeeds with the given refresh interval (seconds) and logs a user on.
    void AllowOpen(int32_t interval, uint8_t level)
    {
        // The lambda writes the refresh interval into the open database's parameters and sets the
        // user's level, then returns 1, which the cases treat as a successful open. An interval of
        // 0 leaves no timer running, as OpeningStartsTimerAndKeepsTenRecent checks.
        view().m_fnOpenDatabase = [this, interval, level](const std::string&, int) {
            view().GetDatabase()->m_Parameters.SetInt(param::kRefreshSeconds, interval);
            UserAccessLevel = level;
            return 1;
        };
    }
    // Owned here so that TearDown can destroy the frame after clearing the MainFrame global.
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(LauncherTest, SixteenButtonsWithTheirCaptions)
{
    // Captions are indexed by button number: buttons 0 to 7 fill the first column and 8 to 15 the
    // second.
    const char* captions[] = {
        "Exit Dorvalquintex", "F2 Frequently asked questions - How do I?", "F3 Review/edit student list",
        "F4 Review/edit purchase list", "F5 Review/edit payment list",
        "F6 Review/edit schedulable items list", "F7 Review/edit interview list",
        "F8 Review/edit teacher list", "F9 Student sign-in, schedule, payment",
        "F10 New student, guest, interview, purchase", "F11 Record purchase", "F12 Record payment, credit",
        "Ctrl-F2 View daily teacher schedule", "Ctrl-F3 View weekly studio schedule",
        "Ctrl-F4 View daily room schedule", "Ctrl-F5 Mail list/labels/envelopes"};
    // The frame is shown, sized and pumped so that layout runs before any button rectangle is
    // read.
    frame_->ShowWindow(true);
    view().MoveWindow({0, 0, 800, 530});
    ui::Application::PumpMessages();
    for (int k = 0; k < 16; ++k) {
        CLauncherButton& b = view().Button(k);
        // Control IDs run from 180 to 195 in button order.
        EXPECT_EQ(b.GetDlgCtrlID(), 180 + k);
        EXPECT_EQ(b.GetWindowText(), captions[k]);
        // Column k / 8, row k % 8, centred in its cell.
        const ui::DCRect r = b.GetWindowRect();
        // With an 800 by 530 area, each of the two columns is 400 wide and each of the 8 rows is
        // (530 - 30) / 8 = 62 high after integer division. A button is therefore 376 by 49, and
        // button 9 (column 1, row 1) sits at left 400 + 12 = 412 and top 62 + 6 = 68.
        const int columnWidth = 400, rowHeight = (530 - 30) / 8;
        EXPECT_EQ(r.Width(), static_cast<int>(columnWidth * 0.94)) << k;
        EXPECT_EQ(r.Height(), static_cast<int>(rowHeight * 0.80)) << k;
        EXPECT_EQ(r.left, (k / 8) * columnWidth + (columnWidth - r.Width()) / 2) << k;
        EXPECT_EQ(r.top, (k % 8) * rowHeight + (rowHeight - r.Height()) / 2) << k;
    }
}

TEST_F(LauncherTest, ArrowKeysMoveTheSelection)
{
    // Each case starts from a selection, presses one arrow and expects a new row and column. Up
    // and down wrap within the 8 rows (row 0 up goes to 7, row 7 down goes to 0). Right toggles
    // between the two columns, and left from either column lands in column 0.
    struct Case {
        int startRow, startColumn, vk, row, column;
    } cases[] = {
        {0, 0, ui::VK_UP, 7, 0},    {7, 1, ui::VK_DOWN, 0, 1}, {3, 1, ui::VK_RIGHT, 3, 0},
        {3, 0, ui::VK_RIGHT, 3, 1}, {2, 0, ui::VK_LEFT, 2, 0}, {2, 1, ui::VK_LEFT, 2, 0},
    };
    for (const Case& c : cases) {
        view().SelectButton(c.startRow, c.startColumn);
        view().HandleKey(c.vk, false);
        EXPECT_EQ(view().GetSelectedRow(), c.row) << c.vk;
        EXPECT_EQ(view().GetSelectedColumn(), c.column) << c.vk;
        // The button index is column * 8 + row, so row 3 of column 1 is button 11.
        EXPECT_TRUE(view().Button(c.column * 8 + c.row).IsSelected());
    }
}

TEST_F(LauncherTest, ButtonsRefuseWithoutDatabaseOrLevel)
{
    // One OK answer is queued for each of the two refusals expected.
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    view().SelectButton(0, 0);
    // F3 is pressed while DatabaseOpen is still 0, which gives the first box.
    view().HandleKey(ui::VK_F3, false);
    DatabaseOpen = 1;
    UserAccessLevel = 5;
    // With a database open, F8 needs level 9, so level 5 gives the second box with both levels in
    // it.
    view().HandleKey(ui::VK_F8, false);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"No database is open.",
                                         "Access denied to this user.\nThis command needs access level 9; "
                                         "this user has level 5."}));
    // A refused button leaves the selection.
    EXPECT_EQ(view().GetSelectedRow(), 0);
    // An allowed one becomes selected: F7 is button 6.
    view().HandleKey(ui::VK_F7, false);
    EXPECT_EQ(view().GetSelectedColumn(), 0);
    EXPECT_EQ(view().GetSelectedRow(), 6);
}

TEST_F(LauncherTest, KeysReachTheLauncherWhileAButtonHasTheFocus)
{
    frame_->ShowWindow(true);
    view().MoveWindow({0, 0, 800, 530});
    ui::Application::PumpMessages();
    // A child button holds the focus, so the keys below must still reach the launcher through the
    // frame.
    view().Button(4).SetFocus();
    ui::Application::PumpMessages();
    ui::test::Hooks& h = ui::test::GetHooks();
    h.messageBoxAnswers = {ui::IDOK};
    // The key is pressed on the frame window rather than handed to HandleKey, so the frame's own
    // routing is what gets checked.
    ui::test::PressKey(*frame_, ui::VK_F3);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No database is open."});

    DatabaseOpen = 1;
    UserAccessLevel = 9;
    ui::test::PressKey(*frame_, ui::VK_F7);
    EXPECT_EQ(view().GetSelectedColumn(), 0);
    EXPECT_EQ(view().GetSelectedRow(), 6);
    // The frame is put back on the launcher before Ctrl+B is pressed.
    frame_->ReturnToMainView();
    // Ctrl+B asks for the backup path.
    h.driveDialogs = true;
    // The script cancels the path dialog, and dialogsRun records only that dialog's ID.
    h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    ui::test::PressCtrlKey(*frame_, 'B');
    EXPECT_EQ(h.dialogsRun, std::vector<int>{226});
}

TEST_F(LauncherTest, TypedCodeIsLookedUp)
{
    DatabaseOpen = 1;
    UserAccessLevel = 5;
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    // The digits are typed while level 5 is set, which is the level a typed code needs.
    view().HandleKey('1', false);
    view().HandleKey('2', false);
    EXPECT_EQ(view().GetTypedCode(), "12");
    // Backspace drops the last character, so typing "2" after it gives "12" again.
    view().HandleKey(ui::VK_BACK, false);
    view().HandleKey('2', false);
    // Enter looks the code up. A miss shows one box and clears the typed code.
    view().HandleKey(ui::VK_RETURN, false);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Person code 12 not found."});
    EXPECT_EQ(view().GetTypedCode(), "");
}

// Space or Enter with nothing typed signs nobody in; a typed code needs the level of F9; only
// digits and letters are typed (F1 and the keypad's "*" share their key codes).
TEST_F(LauncherTest, TypedCodeNeedsACodeAndTheSignInLevel)
{
    DatabaseOpen = 1;
    UserAccessLevel = 5;
    // Space with nothing typed looks nobody up and shows no box.
    view().HandleKey(ui::VK_SPACE, false);
    EXPECT_TRUE(Boxes().empty()) << "an empty code looks nobody up";

    // F1 and the keypad's multiply key are dropped while 'A' is kept, so these five keys leave
    // three characters.
    for (const int vk : {int('1'), int(ui::VK_F1), int(ui::VK_MULTIPLY), int('A'), int('2')}) view().HandleKey(vk, false);
    EXPECT_EQ(view().GetTypedCode(), "1A2");
    // The code box shows a star per character.
    view().MoveWindow({0, 0, 800, 530});
    // The paint is recorded after the view is sized, so the star text is placed relative to the
    // 800 by 530 area: 100 from the right and 25 from the bottom gives (700, 505).
    const ui::RecordedPage page = ui::test::RecordPaint(view());
    const ui::RecordedText* stars = page.Find("***");
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->x, 800 - 100);
    EXPECT_EQ(stars->y, 530 - 25);

    // Level 1 is below the level 5 that a typed code needs, so Enter is refused and the code is
    // still cleared.
    UserAccessLevel = 1;
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    view().HandleKey(ui::VK_RETURN, false);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Access denied to this user.\nThis command needs access level 5; this user has level 1."});
    EXPECT_EQ(view().GetTypedCode(), "");
}

TEST_F(LauncherTest, MenuEnablingByLevel)
{
    // Each row pairs a command ID with the DatabaseOpen value and level to set, and with whether
    // the frame should report the command enabled.
    struct Case {
        int id;
        int databaseOpen;
        uint8_t level;
        bool enabled;
    } cases[] = {
        {32940, 0, 10, false},  // level-bound: no database, nothing
        {32940, 1, 8, false},
        {32940, 1, 9, true},
        {30002, 1, 5, true},
        {30002, 1, 4, false},
        {30003, 0, 10, false},  // reFresh: level 5 with a database
        {30003, 1, 4, false},
        {30003, 1, 5, true},
        {32894, 1, 9, false},   // level 10
        {32894, 1, 10, true},
        {32925, 1, 1, true},
        {30041, 1, 5, false},   // teacher list at level 5
        {30052, 1, 5, true},    // payments, purchases, schedule items, student mail list: level 5
        {30052, 1, 4, false},
        {30053, 1, 5, true},
        {30054, 1, 4, false},
        {30054, 1, 5, true},
        {30063, 1, 5, true},
        {30063, 0, 10, false},
        {32846, 1, 7, false},   // teacher mail list: level 8
        {32846, 1, 8, true},
        {32888, 1, 7, false},   // daily balance table at level 8
        {32888, 1, 8, true},
        {30081, 1, 8, false},   // balance due, tax, account activity, sale items at level 9
        {30081, 1, 9, true},
        {30087, 1, 8, false},
        {30087, 1, 9, true},
        {30100, 1, 9, true},
        {32910, 1, 8, false},
        {32910, 1, 9, true},
        {32884, 1, 8, false},   // weekly summary at level 9, its e-mail at 7
        {32884, 1, 9, true},
        {32885, 1, 6, false},
        {32885, 1, 7, true},
        {32885, 0, 10, false},
        {32886, 1, 8, false},   // the merge stores the page layout: the weekly summary's level
        {32886, 1, 9, true},
        {32909, 1, 8, false},   // lessons taught, teacher activity, all obligations at level 9
        {32909, 1, 9, true},
        {30102, 1, 8, false},
        {30102, 1, 9, true},
        {30084, 1, 8, false},
        {30084, 1, 9, true},
        {30089, 1, 4, false},   // student activity, count, roster, missed appointments at level 5
        {30089, 1, 5, true},
        {32899, 1, 4, false},
        {32899, 1, 5, true},
        {32943, 1, 4, false},
        {32943, 1, 5, true},
        {32908, 1, 4, false},
        {32908, 1, 5, true},
        {57665, 0, 0, true},    // Exit
        {30030, 0, 0, true},
        {57602, 0, 0, false},   // File, Close with no database open
        {57602, 1, 1, true},
        {32944, 0, 10, false},  // the category dump is of the open database
        {32944, 1, 0, true},
    };
    // The globals are set before each query because the frame reads them when it works out
    // enabling.
    for (const Case& c : cases) {
        DatabaseOpen = c.databaseOpen;
        UserAccessLevel = c.level;
        EXPECT_EQ(frame_->QueryCommandState(c.id).IsEnabled(), c.enabled)
            << c.id << " open " << c.databaseOpen << " level " << int(c.level);
    }
}

// Dump categories run with no database open (from a road that does not look at the greying)
// writes no dump of a closed database: the clerk is told there is none.
TEST_F(LauncherTest, DumpCategoriesWithNoDatabaseOpenSaysSo)
{
    DatabaseOpen = 0;
    UserAccessLevel = 10;
    // One OK answer is queued for the single box expected.
    dqtest::QueueAnswers({ui::IDOK});
    // The command is sent straight to OnCommand, which does not pass through the frame's enabling
    // query.
    view().OnCommand(32944, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No database is open."});
}

// A one-user command (the user list among them) stays enabled while others are logged on: chosen,
// it is refused with the reason, since a greyed item says nothing.
TEST_F(LauncherTest, OneUserCommandsSayWhyTheyAreRefusedWhileOthersAreOn)
{
    DatabaseOpen = 1;
    UserAccessLevel = 10;
    // With two users on-line, the commands that need a single user must refuse when they run.
    view().GetDatabase()->m_nUsersOnLine = 2;
    int commands = 0;
    // Only launcher commands that carry the LevelSingle rule are checked here.
    for (const stMenuCommand& c : CommandTable()) {
        if (c.window != kWindowLauncher || c.rule != MenuRule::LevelSingle) continue;
        ++commands;
        EXPECT_TRUE(frame_->QueryCommandState(c.id).IsEnabled()) << c.id;
        // The box record is cleared for each command so every comparison holds only that command's
        // message.
        Boxes().clear();
        ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
        frame_->SendCommand(c.id);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"There are other users on-line.\nThis command can only be used "
                                                    "when there is only one user on-line."})
            << c.id;
    }
    // This check keeps an empty filter from letting the loop pass while checking nothing.
    EXPECT_GT(commands, 0);
    // Alone, the level rule holds as for any command.
    view().GetDatabase()->m_nUsersOnLine = 1;
    UserAccessLevel = 9;
    // With one user on-line, command 30032 follows the level rule alone: it is disabled at 9 and
    // enabled at 10.
    EXPECT_FALSE(frame_->QueryCommandState(30032).IsEnabled());
    UserAccessLevel = 10;
    EXPECT_TRUE(frame_->QueryCommandState(30032).IsEnabled());
}

TEST_F(LauncherTest, OpeningStartsTimerAndKeepsTenRecent)
{
    // An interval of 0 opens the database without starting the refresh timer.
    AllowOpen(0, 9);
    view().OnDatabaseOpen("/studio/a", 0);
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(view().GetTimerId(), 0u);
    EXPECT_FALSE(view().HasTimer(1));
    EXPECT_EQ(CurrentDatabasePath, "/studio/a");
    // The folder is the path without its last component.
    EXPECT_EQ(DatabaseFolder, "/studio");

    AllowOpen(30, 9);
    // Eleven opens, db0 to db10, leave the newest first in the list. That puts db10 at the front
    // and db1 at the back, and db0 falls off as the eleventh.
    for (int i = 0; i < 11; ++i) view().OnDatabaseOpen("/studio/db" + std::to_string(i), 0);
    EXPECT_EQ(RecentDatabases.size(), 10u);
    EXPECT_EQ(RecentDatabases.front(), "/studio/db10");
    EXPECT_EQ(RecentDatabases.back(), "/studio/db1");
    // A nonzero interval of 30 starts timer 1.
    EXPECT_TRUE(view().HasTimer(1));
    EXPECT_EQ(view().GetTimerId(), 1u);

    // Closing kills the timer and clears DatabaseOpen, but it keeps the last path.
    view().OnDatabaseClose();
    EXPECT_FALSE(view().HasTimer(1));
    EXPECT_EQ(DatabaseOpen, 0);
    EXPECT_EQ(CurrentDatabasePath, "/studio/db10");  // kept for LAST
}

TEST_F(LauncherTest, FileOpenPicksTheUsersFileAndOpensItsDatabase)
{
    // The files are written empty because only their names and extensions matter to the open
    // command.
    folder_.WriteFile("studio.rgs", "");
    folder_.WriteFile("old.reg", "");
    std::vector<std::string> opened;
    view().m_fnOpenDatabase = [&](const std::string& path, int) {
        opened.push_back(path);
        UserAccessLevel = 9;
        return 1;
    };
    ui::test::Hooks& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    // One answer is used for each file dialog shown. The empty answer cancels, then studio.rgs is
    // picked, then old.reg.
    h.fileDialogAnswers = {"", folder_.FilePath("studio.rgs"), folder_.FilePath("old.reg")};
    DatabaseOpen = 0;
    EXPECT_TRUE(frame_->QueryCommandState(57601).IsEnabled());
    // Cancel opens nothing.
    EXPECT_TRUE(frame_->SendCommand(57601));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(DatabaseOpen, 0);
    // The chosen users file names the database by its root.
    EXPECT_TRUE(frame_->SendCommand(57601));
    // The opener receives the picked path with its extension stripped.
    EXPECT_EQ(opened, std::vector<std::string>{folder_.FilePath("studio")});
    EXPECT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(CurrentDatabasePath, folder_.FilePath("studio"));
    // Two requests are recorded by this point: the cancelled one and the studio.rgs pick.
    ASSERT_EQ(h.fileDialogRequests.size(), 2u);
    EXPECT_NE(h.fileDialogRequests[1].filter.find("*.rgs"), std::string::npos);
    // An old-style users file takes the current extension.
    EXPECT_TRUE(frame_->SendCommand(57601));
    EXPECT_EQ(opened.back(), folder_.FilePath("old"));
    // Picking an old .reg file renames it to .rgs before the database is opened by its root.
    EXPECT_TRUE(folder_.Exists("old.rgs"));
    EXPECT_FALSE(folder_.Exists("old.reg"));
}

TEST_F(LauncherTest, TitleAndAboutShowTheLoggedOnUser)
{
    CDatabase* db = view().GetDatabase();
    // The user is added to the database's list so that SetCurrentUser(3, 9) in the opener can find
    // "ann" by code 3.
    stUserRegData ann;
    ann.SetUserID("ann");
    ann.nUserCode = 3;
    ann.nAccessLevel = 9;
    db->m_aUsers.push_back(ann);
    view().m_fnOpenDatabase = [db](const std::string&, int) {
        db->SetCurrentUser(3, 9);
        UserAccessLevel = 9;
        return 1;
    };
    // The path is given with backslashes, and the title shows it with forward slashes.
    view().OnDatabaseOpen("\\studio\\spring", 0);
    EXPECT_EQ(view().TitleText(), "Dorvalquintex for studio in database: /studio/spring, user ann");
    ui::test::Hooks& h = ui::test::GetHooks();
    h.driveDialogs = true;
    std::string user, access;
    // The About fields are read inside the script while the dialog is running, and then OK ends
    // it.
    h.dialogScripts.push_back([&](ui::Dialog& d) {
        user = d.GetDlgItemText(CAboutDlg::kIdUser);
        access = d.GetDlgItemText(CAboutDlg::kIdAccess);
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_TRUE(frame_->SendCommand(57664));
    EXPECT_EQ(user, "User: ann");
    EXPECT_EQ(access, "Access level: 9");
    // After closing, the title shows no path and no user.
    view().OnDatabaseClose();
    EXPECT_EQ(view().TitleText(), "Dorvalquintex (no database open)");
}

TEST_F(LauncherTest, TimerRefreshesOnlyWhileOpenAndNotHeld)
{
    int refreshes = 0;
    // Refreshes are counted instead of run, so the test can tell when a timer tick leads to one.
    view().m_fnLockAndRefresh = [&] { ++refreshes; };
    AllowOpen(10, 5);
    // A tick with nothing open must not refresh.
    view().OnTimer(1);
    EXPECT_EQ(refreshes, 0);  // nothing open
    view().OnDatabaseOpen("/studio/x", 0);
    CDatabase* db = view().GetDatabase();
    // The disable flag is cleared explicitly so that only the hold count below decides whether a
    // refresh happens.
    db->m_bDisableDataRefresh = false;
    // FireTimer fails the ASSERT if the 10-second open did not leave timer 1 running.
    ASSERT_TRUE(ui::test::FireTimer(view(), 1));
    EXPECT_EQ(refreshes, 1);
    // A single hold is enough to suppress the refresh.
    db->m_nDisableRefreshCount = 1;
    view().OnTimer(1);
    EXPECT_EQ(refreshes, 1);
}

// Both schedule commands open the weekly grid over the main frame at level 5; Exit shows the
// frame again and a close notice closes the grid before the database.
TEST_F(LauncherTest, TheScheduleCommandsOpenTheWeeklyGrid)
{
    AllowOpen(0, 5);
    view().OnDatabaseOpen("/studio/x", 0);
    frame_->ShowWindow(true);
    CDatabase* db = view().GetDatabase();
    struct Case {
        int command;
        int32_t mode;
        bool webPage;
    };
    // Command 30058 opens the grid in mode -1. Command 32922 opens it in mode -2 and adds menu
    // item 32923.
    for (const Case& c : {Case{30058, -1, false}, Case{32922, -2, true}}) {
        SCOPED_TRACE(c.command);
        // At level 4 the command is refused and no grid pointer is set.
        UserAccessLevel = 4;
        EXPECT_FALSE(frame_->SendCommand(c.command));
        EXPECT_EQ(db->m_pScheduleGrid, nullptr);
        UserAccessLevel = 5;
        ASSERT_TRUE(frame_->SendCommand(c.command));
        auto* grid = dynamic_cast<CScheduleGrid*>(db->m_pScheduleGrid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->m_nMode, c.mode);
        EXPECT_EQ(grid->GetMenu().HasItem(32923), c.webPage);
        EXPECT_FALSE(frame_->IsWindowVisible());
        // Command 30055 ends the grid. DeleteDestroyedWindows then frees the destroyed window, so
        // the pointer and the frame's visibility reflect the close.
        grid->SendCommand(30055);
        ui::test::DeleteDestroyedWindows();
        EXPECT_TRUE(frame_->IsWindowVisible());
        EXPECT_EQ(db->m_pScheduleGrid, nullptr);
    }
    ASSERT_TRUE(frame_->SendCommand(30058));
    auto* grid = dynamic_cast<CScheduleGrid*>(db->m_pScheduleGrid);
    ASSERT_NE(grid, nullptr);
    // Messages are pumped after the send so that any work it queues has run before the grid's
    // state is read.
    frame_->SendMessage(0x404, 2, 0);
    ui::Application::PumpMessages();
    EXPECT_FALSE(grid->IsCreated());
    EXPECT_TRUE(frame_->IsWindowVisible());
    ui::test::DeleteDestroyedWindows();
}

TEST_F(LauncherTest, TheRoomAndTeacherCommandsOpenTheirGrids)
{
    AllowOpen(0, 5);
    view().OnDatabaseOpen("/studio/x", 0);
    frame_->ShowWindow(true);
    CDatabase* db = view().GetDatabase();
    // Command 32897 opens the room grid in mode 'D' and 30071 opens it in mode 'M'. Both hide the
    // frame until the grid ends.
    for (const auto& [command, mode] : {std::pair{32897, 'D'}, std::pair{30071, 'M'}}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(frame_->SendCommand(command));
        auto* grid = dynamic_cast<CRoomGrid*>(db->m_pRoomGrid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->m_cMode, mode);
        EXPECT_FALSE(frame_->IsWindowVisible());
        grid->SendCommand(30055);
        ui::test::DeleteDestroyedWindows();
        EXPECT_TRUE(frame_->IsWindowVisible());
        EXPECT_EQ(db->m_pRoomGrid, nullptr);
    }
    // The daily teacher schedule.
    ASSERT_TRUE(frame_->SendCommand(30080));
    auto* teachers = dynamic_cast<CTeacherGrid*>(db->m_pTeacherGrid);
    ASSERT_NE(teachers, nullptr);
    EXPECT_FALSE(frame_->IsWindowVisible());
    // The teacher grid ends by the same command 30055, which shows the frame again and clears
    // m_pTeacherGrid.
    teachers->SendCommand(30055);
    ui::test::DeleteDestroyedWindows();
    EXPECT_TRUE(frame_->IsWindowVisible());
    EXPECT_EQ(db->m_pTeacherGrid, nullptr);
}

// The performance commands open the activity grid of teachers or supervisors at level 9; it
// holds off the refresh until its window goes.
TEST_F(LauncherTest, ThePerformanceCommandsOpenTheActivityGrid)
{
    AllowOpen(0, 9);
    view().OnDatabaseOpen("/studio/x", 0);
    frame_->ShowWindow(true);
    CDatabase* db = view().GetDatabase();
    for (const auto& [command, mode] : {std::pair{30097, 'T'}, std::pair{32845, 'S'}}) {
        SCOPED_TRACE(command);
        // The baseline hold count is taken for each command, so the check below measures only this
        // grid's hold.
        const uint32_t holds = db->m_nDisableRefreshCount;
        UserAccessLevel = 8;
        // At level 8 the command is refused and no record window is created.
        EXPECT_FALSE(frame_->SendCommand(command));
        EXPECT_TRUE(frame_->GetRecordWindows().empty());
        UserAccessLevel = 9;
        ASSERT_TRUE(frame_->SendCommand(command));
        ASSERT_EQ(frame_->GetRecordWindows().size(), 1u);
        auto* grid = dynamic_cast<CTeacherActivityGrid*>(frame_->GetRecordWindows().front());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->m_cMode, mode);
        // While the grid is open it holds off the refresh by exactly one hold, and closing it
        // below gives that hold back.
        EXPECT_EQ(db->m_nDisableRefreshCount, holds + 1);
        EXPECT_FALSE(frame_->IsWindowVisible());
        grid->SendCommand(30055);
        ui::test::DeleteDestroyedWindows();
        EXPECT_TRUE(frame_->IsWindowVisible());
        EXPECT_EQ(db->m_nDisableRefreshCount, holds);
    }
    // A close notice closes the grid, and its hold, before the database.
    ASSERT_TRUE(frame_->SendCommand(30097));
    ASSERT_EQ(frame_->GetRecordWindows().size(), 1u);
    ui::Window* grid = frame_->GetRecordWindows().front();
    // The same close notice as in the schedule test. It must end the activity grid, and so its
    // hold, with no record window left.
    frame_->SendMessage(0x404, 2, 0);
    ui::Application::PumpMessages();
    EXPECT_FALSE(grid->IsCreated());
    EXPECT_TRUE(frame_->GetRecordWindows().empty());
    EXPECT_TRUE(frame_->IsWindowVisible());
    ui::test::DeleteDestroyedWindows();
}

}  // namespace

namespace {

// F9, 30076 and a typed code sign a student in; 32890 opens the kiosk.
TEST_F(LauncherTest, SignInCommandsReachTheirDialogs)
{
    AllowOpen(0, 5);
    view().OnDatabaseOpen("/studio/x", 0);
    CDatabase* db = view().GetDatabase();
    ASSERT_NE(db, nullptr);
    // The student is given code 7 so that typing '7' finds her directly.
    auto* student = new CPerson('C');
    student->m_nCode = 7;
    student->m_sLastName = "Quill";
    student->m_sFirstName = "Zelda";
    db->AddIndex(TABLE_PERSON, student, 7, 0, 0, 0xFFFFFFFE, -1);
    // The desk's own user closes the kiosk it opened.
    stUserRegData front;
    front.SetUserID("Front");
    front.SetPassword("Front");
    front.nUserCode = 1;
    front.nAccessLevel = 10;
    db->m_aUsers = {front};
    // The user lists are rebuilt after m_aUsers is replaced, so that lookups see the "Front" user.
    db->RebuildUserLists();
    ui::test::Hooks& h = ui::test::GetHooks();
    h.driveDialogs = true;
    auto signIn = [&] {
        h.dialogScripts.push_back([](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Sign-in for Zelda Quill");
            ui::test::Click(d, 1000);
        });
    };
    // F9 and command 30076 each run a picker and then a sign-in dialog, so pickStudent queues both
    // scripts. A typed code queues only the sign-in script.
    auto pickStudent = [&] {
        h.dialogScripts.push_back([](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Select student");
            ui::test::PressKey(d, ui::VK_RETURN);
        });
        signIn();
    };

    pickStudent();
    view().HandleKey(ui::VK_F9, false);
    pickStudent();
    ASSERT_TRUE(frame_->SendCommand(30076));
    signIn();
    view().HandleKey('7', false);
    view().HandleKey(ui::VK_RETURN, false);
    // Dialogs 150 and 146 alternate for the two picker paths, and the typed code adds only 146.
    EXPECT_EQ(h.dialogsRun, (std::vector<int>{150, 146, 150, 146, 146}));

    h.dialogScripts.push_back([](ui::Dialog& d) {
        // The user ID is typed in capitals, although it is stored as "Front".
        ui::test::SetText(d, 1396, "FRONT");
        ui::test::Focus(d, 1396);
        ui::test::PressKey(d, ui::VK_RETURN);
    });
    ASSERT_TRUE(frame_->SendCommand(32890));
    EXPECT_EQ(h.dialogsRun.back(), 151);
    // No script recorded a failed expectation inside a dialog.
    EXPECT_TRUE(h.failures.empty());
}

// "Select student" takes a person code or membership number typed into its find box, as the
// kiosk does; typed text that finds nobody is told and signs nobody in.
TEST_F(LauncherTest, SelectStudentFindsATypedCodeOrMembershipNumber)
{
    AllowOpen(0, 5);
    view().OnDatabaseOpen("/studio/x", 0);
    CDatabase* db = view().GetDatabase();
    ASSERT_NE(db, nullptr);
    // Adds a person of the given type with a membership number in m_sText10. Type 'C' rows count
    // as students here and the 'E' row does not.
    auto add = [&](uint32_t code, const char* first, const char* last, const char* membership, char type) {
        auto* p = new CPerson(type);
        p->m_nCode = code;
        p->m_sFirstName = first;
        p->m_sLastName = last;
        p->m_sText10 = membership;
        db->AddIndex(TABLE_PERSON, p, code, 0, 0, 0xFFFFFFFE, -1);
    };
    add(1, "Abe", "Able", "", 'C');
    add(3, "Cleo", "Third", "", 'C');
    add(5, "Mia", "Member", "m7777", 'C');
    add(6, "Tom", "Teach", "", 'E');
    ui::test::Hooks& h = ui::test::GetHooks();
    h.driveDialogs = true;
    struct Row {
        const char* typed;
        const char* signedIn;     // "" when nobody is
        const char* highlighted;  // the line highlighted once it is typed ("": the last, as before)
    };
    // Each starts with the last line highlighted.
    const Row rows[] = {
        {"3", "Sign-in for Cleo Third", "Third, Cleo"},
        {"M7777", "Sign-in for Mia Member", "Member, Mia"},
        {"thi", "Sign-in for Cleo Third", "Third, Cleo"},  // the beginning of a name, as before
        {"7777", "", ""},
        {"6", "", ""},  // a teacher is no student
        {"zz", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // The run, box and answer records are reset for each row so that every comparison sees
        // only that row's dialogs.
        h.dialogsRun.clear();
        h.messageBoxTexts.clear();
        h.messageBoxAnswers = {ui::IDOK};
        const std::string typed = row.typed;
        const bool found = *row.signedIn != 0;
        const std::string shown = row.highlighted;
        h.dialogScripts.push_back([typed, found, shown](ui::Dialog& d) {
            ui::ListBox* list = d.List(1394);
            // The last line is highlighted first, so a miss can be seen as a highlight that did
            // not move.
            ui::test::SelectItem(d, 1394, list->GetCount() - 1);
            ui::test::SetText(d, 1393, typed);
            // The highlight shows the line OK will take; a miss leaves it where it was.
            if (shown.empty())
                EXPECT_EQ(list->GetCurSel(), list->GetCount() - 1);
            else
                EXPECT_EQ(list->GetText(list->GetCurSel()), shown);
            ui::test::PressKey(d, ui::VK_RETURN);
            // On a miss, Enter shows a box and the picker stays open, so Cancel ends it.
            if (!found) ui::test::Click(d, ui::IDCANCEL);
        });
        if (found) {
            const std::string caption = row.signedIn;
            h.dialogScripts.push_back([caption](ui::Dialog& d) {
                EXPECT_EQ(d.GetWindowText(), caption);
                ui::test::Click(d, 1000);
            });
        }
        view().HandleKey(ui::VK_F9, false);
        if (found) {
            EXPECT_EQ(h.dialogsRun, (std::vector<int>{150, 146}));
            EXPECT_TRUE(h.messageBoxTexts.empty());
        } else {
            EXPECT_EQ(h.dialogsRun, std::vector<int>{150}) << "no sign-in opens";
            EXPECT_EQ(h.messageBoxTexts,
                      std::vector<std::string>{"No name, code or membership number matches \"" + typed + "\"."});
        }
        // Scripts left unused after a miss are dropped so they cannot answer the next row's
        // dialogs.
        h.dialogScripts.clear();
    }
    EXPECT_TRUE(h.failures.empty());
}

TEST_F(LauncherTest, F10AddsOrSelectsAStudent)
{
    AllowOpen(0, 5);
    view().OnDatabaseOpen("/studio/x", 0);
    ui::test::Hooks& h = ui::test::GetHooks();
    h.driveDialogs = true;
    // The script cancels the dialog at once. Only the ID of the dialog that F10 opens is checked.
    h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    view().HandleKey(ui::VK_F10, false);
    EXPECT_EQ(h.dialogsRun, std::vector<int>{301}) << "the add-or-select dialog";
}

}  // namespace
