// Every launcher button either does something the user sees (a view, a box, a dialog) or is
// greyed: walked with no database, as a clerk and as the master. The walk on a studio with data,
// list views included, is StudioCommandsTest's.

#include "ShellTestSupport.h"

#include "common/DataPaths.h"
#include "database/Database.h"
#include "widgets/CommandGuards.h"
#include "platform/ui/Dialog.h"
#include "widgets/ExternalPrograms.h"
#include "platform/ui/TestHooks.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"
#include "views/ContactView.h"
#include "views/DatabaseView.h"
#include "views/MaillistView.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/ScheduleView.h"

#include <functional>
#include <memory>
#include <set>

#include <filesystem>
#include <unistd.h>

namespace {

struct stRole {
    const char* name;
    int databaseOpen;
    uint8_t level;
};
const stRole kRoles[] = {{"no database", 0, 0}, {"clerk", 1, 5}, {"master", 1, 10}};

class LauncherWalkTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ui::test::GetHooks().driveDialogs = true;
        ui::test::GetHooks().scriptFileDialogs = true;
        frame_ = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame_->CreateMainFrame());
        MainFrame = frame_.get();
        launcher().OnOpenView("");
    }
    void TearDown() override
    {
        MainFrame = nullptr;
        frame_.reset();
        ShellTest::TearDown();
    }
    CMainView& launcher() { return frame_->GetLauncher(); }

    // What the user can see of a command's work: boxes, dialogs and file dialogs shown, the view.
    struct stSeen {
        size_t boxes, dialogs, fileDialogs;
        int view;
        int grids;
        bool operator==(const stSeen&) const = default;
    };
    std::vector<ui::Window*> Grids() const
    {
        std::vector<ui::Window*> grids;
        if (const CDatabase* db = frame_->GetLauncher().GetDatabase())
            for (ui::Window* grid : {db->m_pScheduleGrid, db->m_pTeacherGrid, db->m_pRoomGrid})
                if (grid) grids.push_back(grid);
        return grids;
    }
    stSeen Seen() const
    {
        const ui::test::Hooks& h = ui::test::GetHooks();
        return {h.messageBoxes.size(), h.dialogsRun.size(), h.fileDialogRequests.size(),
                frame_->GetCurrentView(), static_cast<int>(Grids().size())};
    }
    // Closes the grid windows a button opened, as their Exit does.
    void CloseGrids()
    {
        for (ui::Window* grid : Grids()) grid->DestroyWindow();
        ui::test::DeleteDestroyedWindows();
    }
    // The walk answers nothing: each box takes its first button, each dialog is cancelled. Those
    // unscripted answers are what the walk looks for, not failures.
    static void ForgetUnscripted() { ui::test::GetHooks().failures.clear(); }

    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(LauncherWalkTest, EveryButtonWorksOrIsGreyed)
{
    // Every button is built now.
    const std::set<int> greyed;
    for (const stRole& role : kRoles) {
        for (int k = 0; k < CMainView::kButtonCount; ++k) {
            SCOPED_TRACE(std::string(role.name) + " button " + std::to_string(k));
            DatabaseOpen = role.databaseOpen;
            UserAccessLevel = role.level;
            frame_->ReturnToMainView();
            launcher().SelectButton(7, 1);
            CLauncherButton& button = launcher().Button(k);
            EXPECT_EQ(button.IsGreyed(), greyed.count(k) == 1);
            EXPECT_EQ(button.IsWindowEnabled(), !button.IsGreyed());
            const stSeen before = Seen();
            // Exit is answered Cancel; every other box takes its first button.
            if (k == 0) ui::test::GetHooks().messageBoxAnswers = {ui::IDCANCEL};
            launcher().OnCommand(CMainView::kFirstButtonId + k, ui::BN_CLICKED);
            ForgetUnscripted();
            if (button.IsGreyed()) {
                EXPECT_EQ(Seen(), before) << "a greyed button does nothing";
                EXPECT_EQ(launcher().GetSelectedRow(), 7);
                EXPECT_EQ(launcher().GetSelectedColumn(), 1);
            } else if (k != 15) {
                EXPECT_NE(Seen(), before) << "a live button shows something";
            } else {
                // The mail list needs the lock of its table in an open file; the walk's database
                // object never opens one, so the list goes back to the launcher at once.
                EXPECT_EQ(frame_->GetCurrentView(), 0);
            }
            CloseGrids();
        }
    }
    // With no database open F3 still answers.
    DatabaseOpen = 0;
    frame_->ReturnToMainView();
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    launcher().HandleKey(ui::VK_F3, false);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "No database is open.");
}

TEST_F(LauncherWalkTest, TemplatePickerOffersNewOnlyWithAWordProcessor)
{
    DatabaseOpen = 1;
    UserAccessLevel = 9;
    for (const char* wordProcessor : {"", "/bin/true"}) {
        SCOPED_TRACE(wordProcessor);
        WordProcessorPath = wordProcessor;
        const bool can = *wordProcessor != 0;
        ui::test::GetHooks().dialogScripts.push_back([can](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Select invoice/contract template file");
            EXPECT_EQ(d.GetDlgItem(ui::IDOK)->IsWindowEnabled(), can) << "OK/Select on <new>";
            ui::test::Click(d, ui::IDOK);
            EXPECT_EQ(d.HasEnded(), can);
            if (!d.HasEnded()) ui::test::Click(d, ui::IDCANCEL);
        });
        EXPECT_TRUE(frame_->SendCommand(30069));
    }
    WordProcessorPath.clear();
    EXPECT_TRUE(ui::test::GetHooks().messageBoxTexts.empty());
}

}  // namespace

namespace {

TEST_F(LauncherWalkTest, SetupCommandsAndF12ReachTheirDialogs)
{
    DatabaseOpen = 1;
    UserAccessLevel = 10;
    struct stCommand {
        int id;
        int dialog;  // template of the dialog it opens
        int close;   // the button that closes it
    } commands[] = {
        {32891, 205, ui::IDOK}, {32892, 205, ui::IDOK}, {32870, 205, ui::IDOK}, {32868, 205, ui::IDOK},
        {32869, 205, ui::IDOK}, {30085, 205, ui::IDOK}, {30086, 205, ui::IDOK}, {30082, 205, ui::IDOK},
        {30105, 205, ui::IDOK}, {30104, 205, ui::IDOK}, {32941, 205, ui::IDOK}, {30070, 205, ui::IDOK},
        {32929, 153, ui::IDCANCEL}, {30050, 213, 1000},
    };
    for (const stCommand& c : commands) {
        SCOPED_TRACE(c.id);
        ui::test::GetHooks().dialogsRun.clear();
        const int close = c.close;
        ui::test::GetHooks().dialogScripts.push_back([close](ui::Dialog& d) { ui::test::Click(d, close); });
        launcher().OnCommand(c.id, 0);
        EXPECT_EQ(ui::test::GetHooks().dialogsRun, std::vector<int>{c.dialog});
    }
    // F12: the payment entry's choice of what to record.
    ui::test::GetHooks().dialogsRun.clear();
    std::string title;
    ui::test::GetHooks().dialogScripts.push_back([&title](ui::Dialog& d) {
        title = d.GetWindowText();
        ui::test::Click(d, ui::IDCANCEL);
    });
    launcher().HandleKey(ui::VK_F12, false);
    EXPECT_EQ(ui::test::GetHooks().dialogsRun.size(), 1u);
    EXPECT_EQ(title, "Select item");

    // F11 in the shopping cart format: the cart.
    AppSettings().m_bShoppingCartFormat = 1;
    ui::test::GetHooks().dialogsRun.clear();
    ui::test::GetHooks().dialogScripts.push_back([&title](ui::Dialog& d) {
        title = d.GetWindowText();
        ui::test::Click(d, ui::IDCANCEL);
    });
    launcher().HandleKey(ui::VK_F11, false);
    AppSettings().m_bShoppingCartFormat = 0;
    EXPECT_EQ(ui::test::GetHooks().dialogsRun, std::vector<int>{305});
    EXPECT_EQ(title, "Shopping cart");

    // F11 otherwise: a new purchase for a student chosen from the list (there is none yet).
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    launcher().HandleKey(ui::VK_F11, false);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "No persons specified");
}

// The weekly report commands: the summary and its e-mail ask for the week; the merge runs
// without a database and says when the folder holds no report files.
TEST_F(LauncherWalkTest, WeeklyReportCommandsReachTheirDialogs)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    DatabaseOpen = 1;
    UserAccessLevel = 9;
    for (int id : {32884, 32885}) {
        ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Report dates");
            ui::test::Click(d, ui::IDCANCEL);
        });
        EXPECT_TRUE(launcher().OnCommand(id, 0)) << id;
    }
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    EXPECT_TRUE(frame_->QueryCommandState(32886).IsEnabled());
    EXPECT_TRUE(launcher().OnCommand(32886, 0));
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, std::vector<std::string>{"No files matching *.rpt were found."});
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
    DatabaseOpen = 0;
    UserAccessLevel = 0;
    ASSERT_EQ(chdir(here), 0);
}

}  // namespace
