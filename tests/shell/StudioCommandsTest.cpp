// Every command of the program on a studio with data, as a clerk of level 10 uses it: each menu
// command, launcher button and list-view command is live, or greyed for the reason its own rule
// gives; the money and schedule commands store through the program's own wiring; the hooks the
// commands need are installed by the start-up itself.

#include "StudioWalkTest.h"

#include <gmock/gmock.h>

#include "common/DataPaths.h"
#include "dialogs/DialogSelfCheckinSelect.h"
#include "dialogs/DialogEditScheduledPayment.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogPaymentEdit.h"
#include "dialogs/DialogReceivedPayment.h"
#include "dialogs/DialogShoppingCart.h"
#include "dialogs/PagePurchaseEdit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PageModel.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/TestHooks.h"
#include "reports/Reports.h"
#include "shell/DorvalquintexApp.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/ProgramState.h"
#include "views/ContactView.h"
#include "views/DatabaseView.h"
#include "views/MaillistView.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/ScheduleGrid.h"
#include "views/ScheduleView.h"
#include "views/TeacherGrid.h"
#include "widgets/AppHelpers.h"
#include "widgets/CommandGuards.h"

#include <QApplication>
#include <QWidget>

#include <set>

namespace {

using ui::test::Click;
using ui::test::SetText;

class StudioCommandsTest : public StudioWalkTest {
protected:
    void TearDown() override
    {
        ui::test::SetPrintRecorder(nullptr);
        ListViewOperations() = DefaultListViewOperations();
        StudioWalkTest::TearDown();
    }

    // What the clerk sees of a command's work: boxes, dialogs, file dialogs, viewer windows run,
    // the view shown, the grids and top-level windows shown, and the current list's lines with
    // the highlighted one.
    struct stSeen {
        size_t boxes, dialogs, fileDialogs;
        int frames, view, grids;
        std::set<QWidget*> windows;
        int lines;
        std::string highlighted;
        bool operator==(const stSeen&) const = default;
    };
    std::vector<ui::Window*> Grids()
    {
        std::vector<ui::Window*> grids;
        if (const CDatabase* db = Launcher().GetDatabase())
            for (ui::Window* grid : {db->m_pScheduleGrid, db->m_pTeacherGrid, db->m_pRoomGrid})
                if (grid) grids.push_back(grid);
        return grids;
    }
    stSeen Seen()
    {
        const ui::test::Hooks& h = ui::test::GetHooks();
        stSeen seen{h.messageBoxes.size(), h.dialogsRun.size(), h.fileDialogRequests.size(), frames_,
                    Frame().GetCurrentView(), static_cast<int>(Grids().size()), {}, 0, {}};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) seen.windows.insert(w);
        if (auto* list = dynamic_cast<CScrollBase*>(Frame().GetViewObject(Frame().GetCurrentView()))) {
            seen.lines = list->m_nMaxLines;
            char mark = 0, status = 0;
            if (list->m_nHiLiteLine < list->m_nMaxLines) list->GetLine(list->m_nHiLiteLine, mark, status, seen.highlighted);
        }
        return seen;
    }
    // Runs a command of the frame as the walk does: the viewer windows it runs are counted.
    void Run(int id)
    {
        ui::test::Hooks& h = ui::test::GetHooks();
        h.frameScripts.clear();
        for (int i = 0; i < 4; ++i) h.frameScripts.push_back([this](ui::Window&) { ++frames_; });
        Frame().SendCommand(id);
    }
    void CloseGrids()
    {
        for (ui::Window* grid : Grids()) grid->DestroyWindow();
        ui::test::DeleteDestroyedWindows();
    }
    // The walk answers nothing: boxes are declined, dialogs and file dialogs cancelled. Those
    // unscripted answers are what the walk looks for, not failures.
    static void ForgetUnscripted()
    {
        ui::test::Hooks& h = ui::test::GetHooks();
        h.failures.clear();
        h.frameScripts.clear();
    }
    void StartWalk()
    {
        ui::test::Hooks& h = ui::test::GetHooks();
        h.declineUnexpectedBoxes = true;
        h.scriptFileDialogs = true;
        // Every dialog the walk opens is measured: it fits a 1024 x 768 screen and its texts fit.
        h.checkLayouts = true;
        ui::test::SetPrintRecorder(&pages_);
    }
    // One command of the walk: greyed exactly when `greyedBecause` names a reason; a live one is
    // run (unless `run` is false) and shows something unless it is `silent`.
    void Walk(int id, const char* greyedBecause, bool run, bool silent)
    {
        const bool enabled = Frame().QueryCommandState(id).IsEnabled();
        EXPECT_EQ(enabled, greyedBecause == nullptr) << (greyedBecause ? greyedBecause : "live");
        if (!enabled) {
            EXPECT_FALSE(Frame().SendCommand(id)) << "a greyed command does not run";
            return;
        }
        if (!run) return;
        const stSeen before = Seen();
        Run(id);
        ForgetUnscripted();
        if (!silent) {
            EXPECT_NE(Seen(), before) << "a live command shows something";
        }
        CloseGrids();
    }
    // Opens a view, then shows all its lines again with the command that does.
    void ShowAll(int command, const std::function<void()>& open)
    {
        open();
        if (Frame().QueryCommandState(command).IsEnabled()) Frame().SendCommand(command);
    }
    template <class V>
    V& View(int n)
    {
        V* view = dynamic_cast<V*>(Frame().GetViewObject(n));
        EXPECT_NE(view, nullptr) << n;
        return *view;
    }

    ui::PageModel pages_;
    int frames_ = 0;
};

// ---- The walk ------------------------------------------------------------------------------

// Why a command of the launcher's menu is greyed with a database open; null: it is live.
const char* GreyedWithADatabaseOpen(int id)
{
    const stMenuCommand* command = FindMainMenuCommand(id);
    if (command == nullptr) return nullptr;
    if (command->rule == MenuRule::NoDatabase) return "only while no database is open";
    if (command->rule == MenuRule::NoOpenFile) return "not while the database file is open";
    switch (id) {
    case 30010: case 32936: case 33233: case 32933:
        return "a heading of the menu, not a command";
    default:
        return nullptr;
    }
}

TEST_F(StudioCommandsTest, EveryMenuCommandAndButtonWorksOrIsGreyedForItsReason)
{
    StartProgram();
    StartWalk();
    // Commands whose work shows nothing new: the refresh reads the file again, the status bar
    // and its check mark toggle, the categories are written to a text file, the students sorted.
    const std::set<int> silent = {30003, 30030, 59393, 32944, 32894};
    // Commands that end the session; the launcher tests run them.
    const std::set<int> notRun = {57602, 57665, 32911};
    for (int id : Frame().GetMenu().CommandIds()) {
        SCOPED_TRACE("menu command " + std::to_string(id));
        Frame().ReturnToMainView();
        Walk(id, GreyedWithADatabaseOpen(id), notRun.count(id) == 0, silent.count(id) == 1);
        ASSERT_EQ(DatabaseOpen, 1);
    }
    for (int k = 0; k < CMainView::kButtonCount; ++k) {
        SCOPED_TRACE("button " + std::to_string(k));
        Frame().ReturnToMainView();
        CLauncherButton& button = Launcher().Button(k);
        EXPECT_FALSE(button.IsGreyed());
        EXPECT_TRUE(button.IsWindowEnabled());
        const stSeen before = Seen();
        Launcher().OnCommand(CMainView::kFirstButtonId + k, ui::BN_CLICKED);
        ForgetUnscripted();
        EXPECT_NE(Seen(), before) << "a live button shows something";
        CloseGrids();
        ASSERT_EQ(DatabaseOpen, 1);
    }
    EXPECT_THAT(ui::test::GetHooks().layoutFaults, ::testing::IsEmpty());
}

TEST_F(StudioCommandsTest, EveryListCommandWorksOrIsGreyedForItsReason)
{
    StartProgram();
    StartWalk();
    CDatabase* db = &Db();
    struct stList {
        int view;
        std::function<void()> open;
        const char* line;  // the line highlighted
        // Why a command is greyed with that line highlighted; null: it is live.
        std::function<const char*(int id)> greyed;
        // Commands not run here: they write the file at once (DatabaseViewTest runs them).
        std::set<int> notRun;
    };
    auto none = [](int) -> const char* { return nullptr; };
    // Cancel and Uncancel run in the walk: the purchase's state decides which are live.
    const uint32_t bronze = codes_.purchase;
    auto purchaseState = [db, bronze](int id) -> const char* {
        const auto* p = static_cast<const CPurchaseRecord*>(db->GetItem(TABLE_PURCHASE, bronze));
        const bool inForce = p && p->m_nStatus == CPurchaseRecord::STATUS_ACTIVE;
        if (id == CPurchaseView::kCmdUncancel && inForce) return "the purchase is in force";
        if ((id == CPurchaseView::kCmdEdit || id == CPurchaseView::kCmdCancel || id == CPurchaseView::kCmdConvert) &&
            !inForce)
            return "the purchase is not in force";
        return nullptr;
    };
    auto paymentMode = [](int id) -> const char* {
        return id == CPaymentView::kCmdAll ? "all are shown already" : nullptr;
    };
    const stList lists[] = {
        {3, [&] { Frame().StudentView(db); }, "Student", none, {}},
        {2, [&] { Frame().TeacherView(db); }, "Teach", none, {}},
        {8, [&] { Frame().InterviewView(db); }, "", none, {}},
        {4, [&] { Frame().MaillistView(db, 'C'); }, "", none, {}},
        {5, [&] { Frame().PurchaseView(db); }, "Bronze package", purchaseState, {}},
        // The walk's own mode and filter commands are undone before the next command.
        {6, [&] { ShowAll(CPaymentView::kCmdAll, [&] { Frame().PaymentView(db); }); }, "30.50", paymentMode, {}},
        {7, [&] { ShowAll(CScheduleView::kCmdAllTypes, [&] { Frame().ScheduleView(db); }); }, "Studio party", none, {}},
        {1, [&] { Frame().DatabaseView(db, 0); }, "", none,
         {CDatabaseView::kCmdDeleteRecord, CDatabaseView::kCmdUndeleteRecord, CDatabaseView::kCmdMarkLast,
          CDatabaseView::kCmdUnlockAll}},
    };
    // Commands that work without showing anything new: scopes, modes, sorts and filters rebuild
    // the list; the repeated search finds the next line.
    const std::set<int> silent = {CContactView::kCmdAll, CContactView::kCmdActive, CMaillistView::kCmdPhoneList,
                                  CMaillistView::kCmdLabels, CMaillistView::kCmdEnvelopes,
                                  CMaillistView::kCmdSortName, CMaillistView::kCmdSortZip, CPaymentView::kCmdDue,
                                  CPurchaseView::kCmdSortDate, CPurchaseView::kCmdSortPerson,
                                  CPurchaseView::kCmdSortItem, CScheduleView::kCmdAllTypes,
                                  CScheduleView::kCmdPurchased, CScheduleView::kCmdMiscellaneous,
                                  CScheduleView::kCmdPurchasePayments, CScheduleView::kCmdOtherPayments,
                                  CScheduleView::kCmdBirthdays, CScheduleView::kCmdInterviews,
                                  CScheduleView::kCmdGroupLessons, CPaymentView::kCmdFindRepeat};
    for (const stList& list : lists) {
        auto open = [&] {
            list.open();
            ASSERT_EQ(Frame().GetCurrentView(), list.view);
            auto* view = dynamic_cast<CScrollBase*>(Frame().GetViewObject(list.view));
            if (view && *list.line) {
                ASSERT_TRUE(Highlight(*view, list.line)) << list.line;
            }
        };
        Frame().ReturnToMainView();
        open();
        for (int id : Frame().GetMenu().CommandIds()) {
            SCOPED_TRACE("view " + std::to_string(list.view) + " command " + std::to_string(id));
            open();
            Walk(id, list.greyed(id), list.notRun.count(id) == 0, silent.count(id) == 1);
        }
    }
    EXPECT_THAT(ui::test::GetHooks().layoutFaults, ::testing::IsEmpty());
}

// ---- The hooks -----------------------------------------------------------------------------

// File > Close leaves no count of users on line in the status bar: no database, nobody on it.
TEST_F(StudioCommandsTest, CloseLeavesNoCountOfUsersInTheStatusBar)
{
    StartProgram();
    ui::StatusBar& bar = Frame().GetStatusBar();
    EXPECT_EQ(bar.GetPaneText(CMainFrame::kPaneUsers), "Users 1");
    Launcher().OnCloseDatabase();
    ASSERT_EQ(DatabaseOpen, 0);
    EXPECT_EQ(bar.GetPaneText(CMainFrame::kPaneUsers), "");
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, 1005, "DESK");
        ui::test::Click(d, ui::IDOK);
    });
    Launcher().OnDatabaseOpen(FilePath(), 0);
    ASSERT_EQ(DatabaseOpen, 1);
    EXPECT_EQ(bar.GetPaneText(CMainFrame::kPaneUsers), "Users 1");
    EXPECT_EQ(bar.GetPaneText(CMainFrame::kPaneRefresh), "Refresh ON");
}

TEST_F(StudioCommandsTest, TheStartInstallsEveryHookACommandNeeds)
{
    // Nothing left from another test: what is set, the start-up set.
    ListViewOperations() = stListViewOperations{};
    StartProgram();
    const stListViewOperations& ops = ListViewOperations();
    const std::pair<const char*, bool> hooks[] = {
        {"addPerson", bool(ops.addPerson)},
        {"editItem", bool(ops.editItem)},
        {"deleteItem", bool(ops.deleteItem)},
        {"saveModifiedItem", bool(ops.saveModifiedItem)},
        {"logPayment", bool(ops.logPayment)},
        {"editFormat", bool(ops.editFormat)},
        {"addItem", bool(ops.addItem)},
        {"editScheduledPayment", bool(ops.editScheduledPayment)},
        {"addPurchase", bool(ops.addPurchase)},
        {"checkoutCart", bool(ops.checkoutCart)},
        {"editScheduleEntry", bool(ops.editScheduleEntry)},
        {"editPageLayout", bool(ops.editPageLayout)},
        {"m_fnScheduleCellDialog", bool(Db().m_fnScheduleCellDialog)},
        {"m_fnShowSpreadsheet", bool(Db().m_fnShowSpreadsheet)},
        {"m_fnEditScheduleEntry", bool(Db().m_fnEditScheduleEntry)},
        {"check printer", bool(CDialogPaymentEdit::CheckPrinterSeam())},
        {"receipt printer", bool(CDialogReceivedPayment::ReceiptPrinterSeam())},
        {"scheduled receipt printer", bool(CDialogEditScheduledPayment::ReceiptPrinterSeam())},
        {"contract printer", bool(CPagePurchaseEdit::ContractPrinterSeam())},
        {"print setup", bool(CReports::s_fnPrintSetup)},
        {"tax report setup", bool(CReports::s_fnTaxReportSetup)},
        {"picture window", bool(ShowPictureWindow)},
        {"name tag printer", bool(CDialogSelfCheckinSelect::NameTagPrinter())},
    };
    for (const auto& [name, set] : hooks) EXPECT_TRUE(set) << name;
    // Seams for tests only: unset, the database does the work itself.
    EXPECT_FALSE(Db().m_fnSellItemNow);
    EXPECT_FALSE(Db().m_fnLanUserOnline);
    EXPECT_FALSE(Db().m_fnLanSendLog);
}

// ---- Money ---------------------------------------------------------------------------------

const CPaymentRecord* FindPayment(CDatabase& db, char type, const std::string& text)
{
    for (const stIndex& e : *db.GetItemList(TABLE_PAYMENT)) {
        const auto* p = static_cast<const CPaymentRecord*>(e.pItem);
        if (p->m_cType == type && p->m_sText == text) return p;
    }
    return nullptr;
}

TEST_F(StudioCommandsTest, PaymentViewRecordsPaymentsCreditsAndTheRefundOfAReceivedPayment)
{
    StartProgram();
    Frame().PaymentView(&Db());
    CPaymentView& view = View<CPaymentView>(6);
    const struct {
        int command;
        const char* caption;
        int textId;
        const char* text;
        const char* amount;
        char type;
    } cases[] = {
        {CPaymentView::kCmdToStudio, "Non-contract payment/purchase", 1077, "Walk-in shoes", "40.00", 'R'},
        {CPaymentView::kCmdByStudio, "Payment by studio", 1077, "Rent", "900.00", 'P'},
        {CPaymentView::kCmdCredit, "Create a credit", 1077, "Referral", "15.00", 'c'},
        {CPaymentView::kCmdRefund, "Payment by studio", 1364, "Cash back", "10.50", 'q'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The payment received at the desk.
        ASSERT_TRUE(Highlight(view, "30.50"));
        EXPECT_TRUE(Frame().QueryCommandState(c.command).IsEnabled());
        Script([&c](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), c.caption);
            SetText(d, c.textId, c.text);
            SetText(d, 1136, c.amount);
            Click(d, 1000);
        });
        EXPECT_TRUE(Frame().SendCommand(c.command));
        EXPECT_TRUE(Highlight(view, c.amount)) << "the list shows it";
    }
    ReadTheFile();
    for (const auto& c : cases) {
        const CPaymentRecord* stored = FindPayment(*db_, c.type, c.text);
        ASSERT_NE(stored, nullptr) << c.text;
        EXPECT_DOUBLE_EQ(stored->m_dAmount, std::stod(c.amount)) << c.text;
    }
    const CPaymentRecord* refund = FindPayment(*db_, 'q', "Cash back");
    EXPECT_EQ(refund->m_nField12, codes_.received) << "the refund names the payment";
    EXPECT_EQ(refund->m_nPerson, codes_.carl);
}

TEST_F(StudioCommandsTest, PurchaseViewChecksOutACartAndRefundsOnAContract)
{
    StartProgram();
    CPriceListItem shoes;
    shoes.m_sName = "Shoes";
    shoes.m_dPrice = 40.0;
    shoes.m_cKind = 0;
    ASSERT_EQ(Db().AddTableItem(TABLE_PRICELIST, LOC_NONE, &shoes, 0, 0, nullptr), 1);
    Frame().PurchaseView(&Db());
    CPurchaseView& view = View<CPurchaseView>(5);

    const uint32_t carl = codes_.carl;
    Script([carl](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Shopping cart");
        ui::ListBox* prices = d.List(1373);
        ASSERT_NE(prices, nullptr);
        for (int i = 0; i < prices->GetCount(); ++i)
            if (prices->GetText(i).rfind("Shoes", 0) == 0) {
                ui::test::SelectItem(d, 1373, i);
                Click(d, 1375);
            }
        static_cast<CDialogShoppingCart&>(d).m_nPerson = carl;
        Click(d, 1000);
    });
    EXPECT_TRUE(Frame().SendCommand(CPurchaseView::kCmdCart));
    EXPECT_TRUE(Highlight(view, "Shopping cart")) << "the list shows the sale";

    ASSERT_TRUE(Highlight(view, "Bronze package"));
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Refund information");
        SetText(d, 1136, "12");
        Click(d, 1000);
    });
    EXPECT_TRUE(Frame().SendCommand(CPurchaseView::kCmdRefund));

    ReadTheFile();
    const CPurchaseRecord* sale = nullptr;
    for (const stIndex& e : *db_->GetItemList(TABLE_PURCHASE))
        if (static_cast<const CPurchaseRecord*>(e.pItem)->m_sDescription == "Shopping cart")
            sale = static_cast<const CPurchaseRecord*>(e.pItem);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->m_nPerson, codes_.carl);
    ASSERT_EQ(sale->m_Items.size(), 1u);
    EXPECT_EQ(sale->m_Items[0]->m_sName, "Shoes");
    const auto* bronze = Get<CPurchaseRecord>(TABLE_PURCHASE, codes_.purchase);
    ASSERT_NE(bronze, nullptr);
    ASSERT_EQ(bronze->m_Payments.size(), 5u);
    EXPECT_EQ(bronze->m_Payments.back()->m_cKind, 'F');
    EXPECT_DOUBLE_EQ(bronze->m_Payments.back()->m_dAmount, 12.0);
}

// ---- Schedule ------------------------------------------------------------------------------

// The status dialog of a lesson, answered "Used".
void MarkUsed(ui::Dialog& d)
{
    EXPECT_EQ(d.GetWindowText(), "Set schedule item status");
    Click(d, 1118);
    Click(d, 1000);
}

TEST_F(StudioCommandsTest, ScheduleEntriesAreEditedFromTheViewTheCellDialogAndTheTeacherGrid)
{
    StartProgram();
    // The schedule view: the party's own dialog.
    Frame().ScheduleView(&Db());
    ASSERT_TRUE(Highlight(View<CScheduleView>(7), "Studio party"));
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Schedule event");
        SetText(d, 1077, "Spring party");
        Click(d, 1000);
    });
    EXPECT_TRUE(Frame().SendCommand(CScheduleView::kCmdEdit));
    Frame().ReturnToMainView();

    // The weekly schedule: a right click on Ann's Tuesday lesson, Edit in the cell dialog.
    Launcher().OnCommand(30058, 0);
    auto* week = dynamic_cast<CScheduleGrid*>(Db().m_pScheduleGrid);
    ASSERT_NE(week, nullptr);
    ui::test::RecordPaint(week->GridView());
    const stDataToken* lesson = nullptr;
    for (const stDataToken& e : week->m_aEntries)
        if (e.type == 'T' && e.record == Db().GetItem(TABLE_PURCHASE, codes_.purchase) && e.index2 == 1) lesson = &e;
    ASSERT_NE(lesson, nullptr);
    const int x = static_cast<int>(week->m_aColumnEdges[lesson->column + 1] + week->m_aColumnEdges[lesson->column + 2]) / 2 -
                  week->m_nHScroll;
    const int y = static_cast<int>(week->m_aRowEdges[lesson->row + 1]) + 2 - week->m_nVScroll;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Scheduled items for Tuesday March 03, 2026, 10:30AM");
        ui::test::SelectItem(d, 1210, 0);
        Click(d, 1017);
        Click(d, ui::IDOK);
    });
    Script(MarkUsed);
    ui::test::RightClickAt(week->GridView(), x, y);
    week->DestroyWindow();
    ui::test::DeleteDestroyedWindows();

    // The teacher grid on Thursday: Bob's lesson at 10:30, chosen from the cell's menu.
    Launcher().OnCommand(30080, 0);
    auto* day = dynamic_cast<CTeacherGrid*>(Db().m_pTeacherGrid);
    ASSERT_NE(day, nullptr);
    day->SendCommand(30077);
    ui::test::RecordPaint(day->GridView());
    int column = -1, row = -1;
    for (size_t t = 0; t < day->m_aTeachers.size(); ++t)
        if (day->m_aTeachers[t].pPerson->m_nCode == codes_.bob) column = static_cast<int>(t);
    for (size_t i = 0; i < day->m_aTimes.size(); ++i)
        if (day->m_aTimes[i] == D(2026, 3, 5, 10, 30)) row = static_cast<int>(i);
    ASSERT_GE(column, 0);
    ASSERT_GE(row, 0);
    Script([](ui::Dialog& d) {
        auto& menu = dynamic_cast<CDialogMenu&>(d);
        ASSERT_EQ(menu.m_aTexts.size(), 3u);
        EXPECT_EQ(menu.m_aTexts[2].rfind("Edit: ", 0), 0u);
        menu.GetShownList()->SetCurSel(2);
        Click(d, ui::IDOK);
    });
    Script(MarkUsed);
    ui::test::ClickAt(day->GridView(),
                      static_cast<int>(day->m_aColumnEdges[column + 1] + day->m_aColumnEdges[column + 2]) / 2,
                      static_cast<int>(day->m_aRowEdges[row + 1]) + 3);
    day->DestroyWindow();
    ui::test::DeleteDestroyedWindows();

    ReadTheFile();
    EXPECT_EQ(Get<CScheduleRecord>(TABLE_SCHEDULE, codes_.party)->m_sText, "Spring party");
    const auto* purchase = Get<CPurchaseRecord>(TABLE_PURCHASE, codes_.purchase);
    EXPECT_EQ(purchase->m_Items[0]->m_Tokens[1]->m_cState, 'U') << "Ann's Tuesday lesson";
    EXPECT_EQ(purchase->m_Items[0]->m_Tokens[2]->m_cState, 'U') << "Bob's Thursday lesson";
}

// ---- The raw view without a database -------------------------------------------------------

TEST_F(StudioCommandsTest, ViewDatabaseStructureShowsAChosenFileWithoutWritingIt)
{
    StartProgram(false);
    const std::string before = dqtest::ReadBytes(FilePath());
    ui::test::Hooks& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    EXPECT_TRUE(Frame().QueryCommandState(32841).IsEnabled());

    h.fileDialogAnswers = {""};
    EXPECT_TRUE(Frame().SendCommand(32841));
    EXPECT_EQ(Frame().GetCurrentView(), 0) << "cancelled";

    // Every record of the studio, with nobody logged on here: a log-on to it first.
    const auto logOn = [&h](const char* password) {
        h.dialogScripts.push_back([password](ui::Dialog& d) {
            ui::test::SetText(d, 1005, password);
            ui::test::Click(d, ui::IDOK);
        });
    };
    h.fileDialogAnswers = {FilePath()};
    logOn("nobody");
    h.messageBoxAnswers = {ui::IDNO, ui::IDOK};
    EXPECT_TRUE(Frame().SendCommand(32841));
    EXPECT_EQ(Frame().GetCurrentView(), 0) << "no user of the studio";
    ASSERT_EQ(h.messageBoxTexts.size(), 2u);
    EXPECT_EQ(h.messageBoxTexts[0], "Password not recognized. Try again?");
    h.messageBoxTexts.clear();

    h.fileDialogAnswers = {FilePath()};
    logOn("desk");
    EXPECT_TRUE(Frame().SendCommand(32841));
    ASSERT_EQ(Frame().GetCurrentView(), 1);
    CDatabaseView& view = View<CDatabaseView>(1);
    ASSERT_NE(view.GetDatabase(), nullptr);
    EXPECT_GT(view.m_nMaxLines, 10);
    // Without a database no user is signed on: the commands that change blocks are greyed.
    for (int id : {CDatabaseView::kCmdEditRecord, CDatabaseView::kCmdDeleteRecord, CDatabaseView::kCmdMarkLast,
                   CDatabaseView::kCmdUnlockAll})
        EXPECT_FALSE(Frame().QueryCommandState(id).IsEnabled()) << id;
    h.messageBoxAnswers = {ui::IDOK};
    EXPECT_TRUE(Frame().SendCommand(CDatabaseView::kCmdShowHeader));
    EXPECT_EQ(h.messageBoxTexts.size(), 1u) << "the block's header";

    EXPECT_TRUE(Frame().SendCommand(CDatabaseView::kCmdExit));
    EXPECT_EQ(Frame().GetCurrentView(), 0);
    EXPECT_EQ(view.GetDatabase(), nullptr) << "the file is closed when the view is left";
    EXPECT_EQ(dqtest::ReadBytes(FilePath()), before);

    // Shown again and left with the program's exit: still nothing written.
    h.fileDialogAnswers = {FilePath()};
    logOn("desk");
    EXPECT_TRUE(Frame().SendCommand(32841));
    EXPECT_EQ(Frame().GetCurrentView(), 1);
    app_->ExitInstance();
    app_.reset();
    EXPECT_EQ(dqtest::ReadBytes(FilePath()), before);
}

}  // namespace
