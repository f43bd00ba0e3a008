/*
 * Implements the program's top-level window. Its client area holds the launcher or one of eight
 * list views, kept in m_pViews by number. Each list view is created hidden on first open and kept
 * until the frame is destroyed. Opening a view hides the others, swaps in that view's menu and
 * then hands it the database. Command handlers open a CHandlerScope, and work asked for through
 * RunWhenIdle is queued in m_aDeferred. That work runs from the posted kRunDeferred message once
 * no scope is open. A 250 ms timer polls for the end-of-session signals, and message kMainFrameMsg
 * carries the database's notices.
 */
#include "shell/MainFrame.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/Application.h"
#include "views/DatabaseView.h"
#include "views/EmployeeView.h"
#include "views/InterviewView.h"
#include "views/MaillistView.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/ScheduleView.h"
#include "views/ScrollBase.h"
#include "views/StudentView.h"
#include "views/WindowMenus.h"
#include "shell/ExitSignals.h"
#include "shell/HandlerScope.h"
#include "views/LineView.h"
#include "shell/MainMenu.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"

#include <algorithm>

namespace {

// Private message that runs the work queued in m_aDeferred; each queued call posts one.
constexpr uint32_t kRunDeferred = ui::WM_USER + 0x51;

// Turns a view's address into the unsigned number that the "%u" trace formats print.
unsigned PointerValue(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Menu resource per view number: index 0 is the launcher's 104, and for example the interviews
// view 8 gets 112.
const int kMenus[CMainFrame::kViewCount] = {104, 103, 106, 105, 108, 110, 109, 111, 112};

}  // namespace

CMainFrame::CMainFrame()
{
    // -1 marks a view that has no child id yet; CreateView gives it one.
    std::fill(std::begin(m_nViewIds), std::end(m_nViewIds), -1);
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainFrame constructor\n");
}

CMainFrame::~CMainFrame()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainFrame destructor\n");
    // Teardown first stops new deferred work from being queued to this frame and drops what is
    // queued. Only then are the owned list views deleted.
    RemoveFromWndList(this);
    CHandlerScope::SetPoster(nullptr);
    CHandlerScope::DropDeferred();
    for (ui::View* view : m_pViews) delete view;
    // Clears the global only when it still points at this frame.
    if (MainFrame == this) MainFrame = nullptr;
}

// Numbers outside 0..kViewCount-1 fall back to the launcher's menu 104.
int CMainFrame::MenuOfView(int n) { return n >= 0 && n < kViewCount ? kMenus[n] : 104; }

bool CMainFrame::CreateMainFrame()
{
    // The menus must be registered before CreateFrame and LoadMenu(104) refer to them.
    RegisterMainMenu();
    RegisterWindowMenus();
    InstallCommandTablePolicy();
    if (!CreateFrame("Dorvalquintex (no database open)", {0, 0, 800, 600})) return false;
    LoadMenu(104);
    // Runs after LoadMenu(104), so handlers are set for the command ids of that menu only.
    InstallUpdateHandlers();
    if (!m_wndView.CreateLauncher(this)) {
        GetResponse("Failed to create view window\n", MB_OK);
        return false;
    }
    if (!CreateStatusBar({0})) {
        GetResponse("Failed to create status bar\n", MB_OK);
        return false;
    }
    ui::StatusBar& bar = GetStatusBar();
    // Pane 0 takes the general text; the four kPane ids get their captions below and their widths
    // from SetStatusPanes.
    if (!bar.SetIndicators({0, kPaneUsers, kPaneRefresh, kPaneViewMode, kPaneLine, 59137, 59138, 59139})) {
        GetResponse("Failed to set status bar\n", MB_OK);
        return false;
    }
    OnMenuSelect(-1);
    bar.SetPaneText(kPaneUsers, "No. users");
    bar.SetPaneText(kPaneRefresh, "Refresh on");
    bar.SetPaneText(kPaneViewMode, "View mode");
    bar.SetPaneText(kPaneLine, "Line no.");
    SetStatusPanes();
    FrameWindow::SwitchView(&m_wndView);
    // Ctrl with the function keys and Ctrl+B, Ctrl+R reach the launcher through the frame.
    std::vector<ui::Accelerator> keys;
    // Each key becomes command 0x7E00 plus its key code, and OnCmdMsg subtracts the base again.
    // For example, Ctrl+B ('B' = 0x42) arrives as 0x7E42.
    for (int vk : {int(ui::VK_F2), int(ui::VK_F3), int(ui::VK_F4), int(ui::VK_F5), int('B'), int('R')})
        keys.push_back({vk, true, false, false, 0x7E00 + vk});
    SetAccelerators(keys);
    CenterWindow();
    // Deferred work is queued here and a kRunDeferred is posted, so it runs from the message loop
    // in OnMessage.
    CHandlerScope::SetPoster([this](std::function<void()> work) {
        m_aDeferred.push_back(std::move(work));
        PostMessage(kRunDeferred);
    });
    // Polls every 250 ms for the end-of-session signals checked in OnTimer.
    SetTimer(kSignalTimer, 250);
    // A signal ends the program also while it waits for another desk.
    ServeTimerDuringDeskWaits(kSignalTimer);
    AddToWndList(this);
    EnterModalDialogsOnWndList();
    return true;
}

void CMainFrame::InstallUpdateHandlers()
{
    for (int id : GetMenu().CommandIds()) {
        if (id == kCmdStatusPanes) {
            Updaters().SetUpdateHandler(id, [](ui::CmdUI& cmd) {
                // The check mark shows the expanded panes (mode 0); mode 1 collapses them.
                cmd.SetCheck(AppSettings().m_nStatusPaneMode == 0);
            });
        } else if (id == kCmdStatusBar) {
            Updaters().SetUpdateHandler(id, [this](ui::CmdUI& cmd) { cmd.SetCheck(IsStatusBarShown()); });
        } else {
            // Every other command's enabled and checked state is decided by the launcher.
            Updaters().SetUpdateHandler(id, [this](ui::CmdUI& cmd) { m_wndView.UpdateCommand(cmd); });
        }
    }
}

// ---- Views --------------------------------------------------------------------------------

void CMainFrame::CreateView(int n)
{
    // View 0 is the launcher, a member, so only list views 1-8 that already exist are created.
    if (n < 1 || n >= kViewCount || !m_pViews[n]) return;
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CMainFrame::CreateView (%i)\n", n);
    // Child id is kLauncherId plus the view number; for example, view 3 gets 59651.
    m_nViewIds[n] = n + kLauncherId;
    m_pViews[n]->CreateView(this, m_nViewIds[n]);
    // Created hidden: only SwitchView shows it.
    m_pViews[n]->ShowWindow(false);
}

void CMainFrame::SwitchView(int n)
{
    if (n < 1 || n >= kViewCount || !m_pViews[n]) return;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainFrame::SwitchView(%i), view pointer %u\n", n, PointerValue(m_pViews[n]));
    m_wndView.ShowWindow(false);
    for (int i = 1; i < kViewCount; ++i)
        if (i != n && m_pViews[i] && m_pViews[i]->IsCreated()) m_pViews[i]->ShowWindow(false);
    FrameWindow::SwitchView(m_pViews[n]);
    // The previous view is recorded before the current one changes, and ReturnToMainView does the
    // same.
    m_nPreviousView = m_nCurrentView;
    m_nCurrentView = n;
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("Exit CMainFrame::SwitchView (%i)\n", n);
}

void CMainFrame::OpenView(int n, const std::function<ui::View*()>& make,
                          const std::function<void(ui::View*)>& handData, const char* trace)
{
    // Reopening the current view does nothing, so its database is not handed in again.
    if (n < 1 || n >= kViewCount || n == m_nCurrentView) return;
    if (!m_pViews[n]) {
        m_pViews[n] = make ? make() : nullptr;
        // A failed make leaves the slot empty, so the next call tries to make the view again.
        if (!m_pViews[n]) return;  // nothing to show
        CreateView(n);
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat(trace, PointerValue(m_pViews[n]));
    // The switch and menu load come before handData, which runs on every open, also for a view
    // kept from before.
    SwitchView(n);
    LoadMenu(MenuOfView(n));
    if (handData) handData(m_pViews[n]);
}

void CMainFrame::UpdateView(int n)
{
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CMainFrame::UpdateView(%u)\n", static_cast<unsigned>(n));
    // 0 means the launcher, which is only repainted.
    if (n == 0) {
        m_wndView.Invalidate();
        return;
    }
    ui::View* view = GetViewObject(n);
    if (!view) return;
    // List views rebuild their lines from the database before repainting.
    if (auto* lines = dynamic_cast<ILineView*>(view)) lines->RefillLines();
    view->Invalidate();
}

void CMainFrame::ReturnToMainView()
{
    if (m_nCurrentView == 0) return;
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainFrame::ReturnToMainView\n");
    // The view being left drops its lines before it is hidden.
    if (auto* lines = dynamic_cast<ILineView*>(GetViewObject(m_nCurrentView))) lines->ClearLines();
    for (int i = 1; i < kViewCount; ++i)
        if (m_pViews[i] && m_pViews[i]->IsCreated()) m_pViews[i]->ShowWindow(false);
    FrameWindow::SwitchView(&m_wndView);
    m_nPreviousView = m_nCurrentView;
    m_nCurrentView = 0;
    // 0xFFFFFFFF blanks the line-number pane, which has no meaning on the launcher.
    ShowLineNumber(0xFFFFFFFF);
    LoadMenu(104);
}

void CMainFrame::DatabaseView(CDatabase* database, int owns)
{
    // owns is passed on to the view's Attach.
    OpenView(1, [] { return new CDatabaseView; },
             [database, owns](ui::View* v) { static_cast<CDatabaseView*>(v)->Attach(database, owns); }, "CMainFrame::DatabaseView pointer %u\n");
}

void CMainFrame::TeacherView(CDatabase* database)
{
    OpenView(2, [] { return new CEmployeeView; },
             [database](ui::View* v) { static_cast<CScrollBase*>(v)->SetLineViewDatabase(database); }, "CMainFrame::TeacherView pointer %u\n");
}

void CMainFrame::StudentView(CDatabase* database)
{
    OpenView(3, [] { return new CStudentView; },
             [database](ui::View* v) { static_cast<CScrollBase*>(v)->SetLineViewDatabase(database); }, "CMainFrame::StudentView pointer %u\n");
}

void CMainFrame::InterviewView(CDatabase* database)
{
    OpenView(8, [] { return new CInterviewView; },
             [database](ui::View* v) { static_cast<CScrollBase*>(v)->SetLineViewDatabase(database); },
             "CMainFrame::InterviewView pointer %u\n");
}

void CMainFrame::MaillistView(CDatabase* database, char kind)
{
    // kind picks the mail list; the header gives 'C' for students and 'E' for teachers.
    OpenView(4, [] { return new CMaillistView; },
             [database, kind](ui::View* v) { static_cast<CMaillistView*>(v)->ShowMailList(database, kind); },
             "CMainFrame::MaillistView pointer %u\n");
}

void CMainFrame::PurchaseView(CDatabase* database)
{
    OpenView(5, [] { return new CPurchaseView; },
             [database](ui::View* v) { static_cast<CScrollBase*>(v)->SetLineViewDatabase(database); },
             "CMainFrame::PurchaseView pointer %u\n");
}

void CMainFrame::PaymentView(CDatabase* database)
{
    OpenView(6, [] { return new CPaymentView; },
             [database](ui::View* v) { static_cast<CScrollBase*>(v)->SetLineViewDatabase(database); },
             "CMainFrame::PaymentView pointer %u\n");
}

void CMainFrame::ScheduleView(CDatabase* database)
{
    OpenView(7, [] { return new CScheduleView; },
             [database](ui::View* v) { static_cast<CScrollBase*>(v)->SetLineViewDatabase(database); },
             "CMainFrame::ScheduleView pointer %u\n");
}

void CMainFrame::OpenListView(int n, CDatabase* database)
{
    // Numbers outside 1-8 open nothing.
    switch (n) {
    case 1: DatabaseView(database, 0); break;
    case 2: TeacherView(database); break;
    case 3: StudentView(database); break;
    // From this dispatch the mail list always opens on students.
    case 4: MaillistView(database, 'C'); break;
    case 5: PurchaseView(database); break;
    case 6: PaymentView(database); break;
    case 7: ScheduleView(database); break;
    case 8: InterviewView(database); break;
    default: break;
    }
}

// ---- Status bar ---------------------------------------------------------------------------

void CMainFrame::SetStatusPanes()
{
    const bool minimised = AppSettings().m_nStatusPaneMode == 1;
    // In mode 1 all four panes get zero width; otherwise users, refresh and view mode are 60 wide
    // and the line pane is 80.
    InitStatusBarPane(kPaneUsers, minimised ? 0 : 60);
    InitStatusBarPane(kPaneRefresh, minimised ? 0 : 60);
    InitStatusBarPane(kPaneLine, minimised ? 0 : 80);
    InitStatusBarPane(kPaneViewMode, minimised ? 0 : 60);
}

void CMainFrame::InitStatusBarPane(int paneId, int width)
{
    ui::StatusBar& bar = GetStatusBar();
    const int index = bar.CommandToIndex(paneId);
    if (DiagnosticLevel > 2)
        WriteDiagnosticFormat("CMainFrame::InitStatusBarPane ID %u, index %i, width %i\n",
                              static_cast<unsigned>(paneId), index, width);
    // A pane id that is not among the bar's indicators is left alone.
    if (index < 0) return;
    bar.SetPaneWidth(paneId, width);
    bar.SetPaneText(paneId, "");
}

void CMainFrame::ShowUserCount(uint32_t count)
{
    // 0xFFFFFFFF blanks the pane; for example, a count of 3 shows "Users 3".
    GetStatusBar().SetPaneText(kPaneUsers, count == 0xFFFFFFFF ? std::string() : Format("Users %u", count));
}

void CMainFrame::ShowRefreshState(int on)
{
    GetStatusBar().SetPaneText(kPaneRefresh, on ? "Refresh ON" : "Refresh OFF");
}

void CMainFrame::ShowLineNumber(uint32_t line)
{
    GetStatusBar().SetPaneText(kPaneLine, line == 0xFFFFFFFF ? std::string() : Format("Line %u", line));
}

void CMainFrame::SetViewModeText(const std::string& text)
{
    // With collapsed panes (mode 1) the text is dropped rather than written into a zero-width
    // pane.
    if (AppSettings().m_nStatusPaneMode != 1) GetStatusBar().SetPaneText(kPaneViewMode, text);
}

// ---- Record windows and notices ------------------------------------------------------------

void CMainFrame::AddRecordWindow(ui::Window* window)
{
    // Null and duplicate windows are ignored, so each window is listed at most once.
    if (window && std::find(m_aRecordWindows.begin(), m_aRecordWindows.end(), window) == m_aRecordWindows.end())
        m_aRecordWindows.push_back(window);
}

void CMainFrame::RemoveRecordWindow(ui::Window* window)
{
    m_aRecordWindows.erase(std::remove(m_aRecordWindows.begin(), m_aRecordWindows.end(), window),
                           m_aRecordWindows.end());
}

void CMainFrame::CloseRecordWindows()
{
    // Each window takes itself off the list when it goes.
    std::vector<ui::Window*> windows = m_aRecordWindows;
    // Iterates a copy, because OnClose removes the window from m_aRecordWindows while the loop
    // runs.
    for (ui::Window* w : windows) w->OnClose();
    // Empties the list also for any window that did not remove itself.
    m_aRecordWindows.clear();
}

void CMainFrame::CloseDatabaseOnNotice()
{
    // The list views and record windows are left before the launcher closes the database they use.
    // Finally, the frame is shown.
    ReturnToMainView();
    CloseRecordWindows();
    m_wndView.OnDatabaseClose();
    ShowWindow(true);
}

intptr_t CMainFrame::OnMainFrameMsg(uintptr_t wParam, intptr_t)
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainFrame::OnMainFrameMsg()\n");
    if (wParam == 1) {
        // Also while an exit runs: its backup may wait for a lock grant that comes as a notice.
        CDatabase* db = m_wndView.GetDatabase();
        // Notice 1 is passed to the open database; with none open it is ignored.
        if (db && db->IsOpen()) db->OnMessage();
    } else if (wParam == 2 && !m_bEnding) {
        // Never from inside a dialog's loop: wait until the outermost handler has returned.
        CHandlerScope::RunWhenIdle([this] { CloseDatabaseOnNotice(); });
    }
    // Both notices are answered with 0, as is any other wParam.
    return 0;
}

intptr_t CMainFrame::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == kMainFrameMsg) return OnMainFrameMsg(wParam, lParam);
    if (message == kRunDeferred) {
        // Inside a handler scope the queue is left intact for later.
        if (CHandlerScope::Depth() > 0) return 0;  // runs again when the scope ends
        std::vector<std::function<void()>> work;
        // Swapping out the queue means work queued while these calls run goes into a fresh vector
        // with its own posted message.
        work.swap(m_aDeferred);
        for (auto& w : work) w();
        return 0;
    }
    return FrameWindow::OnMessage(message, wParam, lParam);
}

// ---- Commands and closing ------------------------------------------------------------------

bool CMainFrame::OnCmdMsg(int id)
{
    // The scope marks a handler as running, so deferred work waits until it returns.
    CHandlerScope scope;
    // Command ids 0x7E00-0x7EFF are the Ctrl accelerators set up in CreateMainFrame.
    if (id >= 0x7E00 && id < 0x7F00) {
        // A list view takes its own Ctrl keys (Ctrl+F2 searches backwards there).
        if (auto* lines = dynamic_cast<CScrollBase*>(GetViewObject(m_nCurrentView))) {
            lines->HandleKey(id - 0x7E00, true);
            return true;
        }
        return m_wndView.HandleKey(id - 0x7E00, true);
    }
    // The launcher gets every command first, then the active list view, then the frame.
    if (m_wndView.OnCommand(id, 0)) return true;
    if (GetActiveView() && GetActiveView() != &m_wndView && GetActiveView()->OnCommand(id, 0)) return true;
    return OnCommand(id, 0);
}

bool CMainFrame::OnCommand(int, int)
{
    // The menu's commands are the rows of the launcher and of the list views, each dispatched by
    // its own window (OnCmdMsg): the frame has none of its own.
    return false;
}

void CMainFrame::OnClose()
{
    CHandlerScope scope;
    if (m_bEnding) return;  // already ending (the session's end signal)
    // Closing while a list view shows only returns to the launcher.
    if (m_nCurrentView != 0) {
        ReturnToMainView();
        return;
    }
    if (GetResponse("Exit Dorvalquintex?", MB_OKCANCEL) != IDOK) return;
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainFrame::OnClose()\n");
    // A zero from the lock-manager check cancels the exit.
    if (m_wndView.ConfirmCloseAsLockManager() == 0) return;
    // Set before the view closes, so a close notice (wParam 2) arriving now is ignored.
    m_bEnding = true;
    m_wndView.OnCloseView(true);
    EndProgram();
}

void CMainFrame::EndSessionNow()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainFrame::EndSessionNow()\n");
    m_bEnding = true;
    // Records whether the window is maximised in the settings before the process ends.
    AppSettings().m_nWindowMode = IsMaximized() ? CSettingsFile::kShowMaximized : CSettingsFile::kShowNormal;
    // The windows and dialogs open now are left as they are: none of their code runs again.
    if (CDatabase* db = m_wndView.GetDatabase(); db && db->IsOpen()) db->CloseDatabase();
    DatabaseOpen = 0;
    // Without a hook set by the application or tests, the process ends with code 0.
    if (m_fnEndProcess) m_fnEndProcess();
    else EndProcessNow(0);
}

void CMainFrame::EndProgram()
{
    // Destroyed from the message loop, never from inside the handler that asked.
    CHandlerScope::RunWhenIdle([this] {
        // The application quits and then the window is destroyed, both from the idle queue.
        if (ui::Application* app = ui::Application::Instance()) app->Quit(0);
        DestroyWindow();
    });
}

void CMainFrame::OnTimer(uint32_t id)
{
    if (id == kSignalTimer) {
        // Also while an exit the clerk chose is under way (its backup or a question).
        if (ExitSignalReceived()) {
            // The signal is cleared before ending, so a later tick does not run the end again.
            ClearExitSignal();
            EndSessionNow();
        }
        return;
    }
    FrameWindow::OnTimer(id);
}

void CMainFrame::OnDestroy()
{
    // No signal poll can run once the window is gone.
    KillTimer(kSignalTimer);
    FrameWindow::OnDestroy();
}

// The printer definition lives in the application settings, not in the frame.
stPrinterDef& CMainFrame::GetPrinterDef() { return AppSettings().m_PrinterDef; }
