/*
 * Runs the launcher window: a grid of command buttons in two columns of eight, a box for a typed
 * person code, and the opening, closing and timed work of the one database object the window owns.
 * Keys, button clicks and menu commands all end in OnCommand, which hands the id to the shared
 * command table, and CheckRule sends a command's rule to MayRunCommand, so a key or button is held
 * to the same rule the menu uses to grey it. OnOpenView makes the database object and wires its
 * dialog callbacks. OnDatabaseOpen and OnDatabaseClose then keep the global open flag, user name,
 * saved settings and refresh timer in step with it, and OnCloseView frees it. Database calls go
 * through replaceable function members set in the constructor.
 */
#include "shell/MainView.h"
#include "common/DataPaths.h"

#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/LanServer.h"
#include "database/SettingsRecords.h"
#include "database/StudioFileDoor.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogPricelist.h"
#include "dialogs/DialogScheduleCell.h"
#include "platform/host/Clock.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/ui/CommonDialogs.h"
#include "reports/Reports.h"
#include "reports/ReportsRTF.h"
#include "shell/HandlerScope.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/ProgramState.h"
#include "shell/ScheduledBackup.h"
#include "shell/SettingsFile.h"
#include "views/ActivityHourGrid.h"
#include "views/AdvertisingGrid.h"
#include "views/DailyBalanceGrid.h"
#include "views/EnrollmentGrid.h"
#include "views/FinanceGrid.h"
#include "views/FrameHtml.h"
#include "views/ProgramStatisticsGrid.h"
#include "views/RoomGrid.h"
#include "views/ScheduleGrid.h"
#include "views/SpreadsheetGrid.h"
#include "views/TeacherActivityGrid.h"
#include "views/TeacherGrid.h"
#include "widgets/AppHelpers.h"
#include "widgets/CommandGuards.h"
#include "widgets/ControlHelpers.h"
#include "widgets/ExternalPrograms.h"
#include "widgets/Prompts.h"

#include <cstdlib>
#include <ctime>

namespace {

// Caption of each launcher button by number k, where button k sits at column k / 8 and row k % 8.
// The first eight fill the left column from the top, so Exit is top left and F9 (k = 8) is top
// right. The key named in each caption is the key HandleKey maps to that button.
const char* const kCaptions[CMainView::kButtonCount] = {
    "Exit Dorvalquintex",
    "F2 Frequently asked questions - How do I?",
    "F3 Review/edit student list",
    "F4 Review/edit purchase list",
    "F5 Review/edit payment list",
    "F6 Review/edit schedulable items list",
    "F7 Review/edit interview list",
    "F8 Review/edit teacher list",
    "F9 Student sign-in, schedule, payment",
    "F10 New student, guest, interview, purchase",
    "F11 Record purchase",
    "F12 Record payment, credit",
    "Ctrl-F2 View daily teacher schedule",
    "Ctrl-F3 View weekly studio schedule",
    "Ctrl-F4 View daily room schedule",
    "Ctrl-F5 Mail list/labels/envelopes",
};
// F9, whose sign-in a typed code also opens.
constexpr int kSignInButton = 8;

const char* TrueFalse(bool b) { return b ? "TRUE" : "FALSE"; }

}  // namespace

// Sets the database seams to their default calls. The seams that call m_pDB do nothing, or report
// failure, while it is null.
CMainView::CMainView()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainView constructor\n");
    // The database road; tests may put their own calls in these seams.
    m_fnOpenDatabase = [this](const std::string& path, int isNew) {
        // 0 is failure: OnDatabaseOpen counts only 1 as opened.
        if (!m_pDB) return 0;
        std::string root = path;
        // The database object takes the path without its extension. A trailing ".dbs" in any case
        // is cut, so "Studio/Main.DBS" opens "Studio/Main". A path of four characters or fewer is
        // passed unchanged.
        if (root.size() > 4) {
            std::string ext = root.substr(root.size() - 4);
            for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (ext == ".dbs") root.erase(root.size() - 4);
        }
        return m_pDB->OpenDatabase(root, isNew) ? 1 : 0;
    };
    m_fnCloseDatabase = [this] {
        if (m_pDB) m_pDB->CloseDatabase();
    };
    // This computer is lock manager only on a LAN link whose named lock manager is this computer;
    // an empty name never matches.
    m_fnIsLockManager = [this] {
        return m_pDB && m_pDB->HasLanLink() && !m_pDB->GetLockMngrName().empty() &&
               m_pDB->GetLockMngrName() == m_pDB->GetComputerName();
    };
    m_fnChooseUsersFile = [this] { return ChooseUsersFile(); };
    m_fnLockAndRefresh = [this] {
        if (m_pDB) m_pDB->RefreshOnTimer();
    };
}

CMainView::~CMainView()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainView destructor\n");
    // The raw file is closed here; the database object goes with m_pDB.
    CloseRawDatabaseFile();
}

// Null when there is no frame or the frame is not a CMainFrame.
CMainFrame* CMainView::Frame() const { return dynamic_cast<CMainFrame*>(GetFrame()); }

// Maps button number k to its slot in m_Buttons, which is stored row by row with two slots per
// row, the order LayoutButtons walks. Example: k = 9 is column 1, row 1, so it uses slot 1 * 2 + 1
// = 3.
CLauncherButton& CMainView::Button(int k)
{
    const int column = k / 8, row = k % 8;
    return m_Buttons[row * 2 + column];
}

bool CMainView::CreateLauncher(CMainFrame* frame)
{
    // Each button's control id is kFirstButtonId + k, the id OnCommand receives and the menu table
    // resolves. Buttons start hidden at a zero rectangle until the first OnSize lays them out.
    if (!CreateView(frame, CMainFrame::kLauncherId)) return false;
    for (int k = 0; k < kButtonCount; ++k) {
        CLauncherButton& b = Button(k);
        if (!b.Create(this, {0, 0, 0, 0}, kFirstButtonId + k)) return false;
        b.SetWindowText(kCaptions[k]);
        b.SetGreyed(!IsLauncherButtonBuilt(k));
        b.ShowWindow(false);
    }
    // Button 0 (Exit) starts with the selection mark.
    Button(0).SetSelected(true);
    return true;
}

// The stamp is the program file's last-modified local time. If reading the file time or converting
// it fails, the brackets stay empty.
std::string CMainView::VersionLine()
{
    std::string stamp;
    time_t modified = 0;
    if (host::GetFileModifiedTime(host::JoinPath(ProgramFolder, "Dorvalquintex"), modified)) {
        host::LocalTime t;
        if (host::Clock::ToLocal(modified, t))
            stamp = Format("%02d/%02d/%04d %02d:%02d", t.month, t.day, t.year, t.hour, t.minute);
    }
    return Format("Dorvalquintex version 3.33 [%s]  Copyright (c) 2008 the Dorvalquintex authors. All rights reserved.",
                  stamp.c_str());
}

std::string CMainView::ShownPath(std::string path) { return ::ShownPath(std::move(path)); }

std::string CMainView::TitleText() const
{
    // The user is read from the database object when there is one, else the global UserName is
    // shown.
    if (DatabaseOpen == 1) {
        std::string user = UserName;
        if (m_pDB) user = m_pDB->GetUserName(m_pDB->GetCurrentUser());
        return Format("Dorvalquintex for studio in database: %s, user %s", ShownPath(CurrentDatabasePath).c_str(),
                      user.c_str());
    }
    return "Dorvalquintex (no database open)";
}

void CMainView::TakeCurrentUser()
{
    // The desk's user is the one logged on to its own database object, never one that another
    // object logged on to a file of its own.
    if (!m_pDB) {
        // With no database object the desk has no user and level 0.
        UserAccessLevel = 0;
        UserName = "None";
        return;
    }
    m_pDB->MakeDeskUser();
    // The name comes from the database only while the global open flag is set, so a closed
    // database shows "None" even after MakeDeskUser ran.
    UserName = DatabaseOpen == 1 ? m_pDB->GetUserName(m_pDB->GetCurrentUser()) : "None";
}

// ---- Layout and painting ------------------------------------------------------------------

void CMainView::OnSize(int cx, int cy)
{
    ui::View::OnSize(cx, cy);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainView::OnSize Timer=%s, type %u, (%u, %u)\n", GetTimerText().c_str(), 0u,
                              static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    CMainFrame* frame = Frame();
    // While the frame shows one of its other views (current view not 0), a resize goes to that
    // view's rectangle and the buttons are left as they are.
    if (frame && frame->GetCurrentView() != 0) {
        if (ui::View* view = frame->GetViewObject(frame->GetCurrentView())) view->MoveWindow(frame->GetViewRect());
        return;
    }
    LayoutButtons(cx, cy);
}

// Splits the client area into two columns and eight rows over all but the bottom 30 pixels, where
// OnPaint draws the version line and the code box. Each button fills 94% of its cell's width and
// 80% of its height, centred. Example: 800 by 630 gives cells of 400 by 75 and buttons of 376 by
// 60, at x = 12 or 412 and y = row * 75 + 7. Showing them here is what makes the buttons hidden by
// CreateLauncher visible.
void CMainView::LayoutButtons(int cx, int cy)
{
    const int columnWidth = cx / 2;
    const int rowHeight = (cy - 30) / 8;
    const int buttonWidth = static_cast<int>(columnWidth * 0.94);
    const int buttonHeight = static_cast<int>(rowHeight * 0.80);
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 8; ++row) {
            const int x = column * columnWidth + (columnWidth - buttonWidth) / 2;
            const int y = row * rowHeight + (rowHeight - buttonHeight) / 2;
            CLauncherButton& b = m_Buttons[row * 2 + column];
            b.MoveWindow({x, y, x + buttonWidth, y + buttonHeight});
            b.ShowWindow(true);
        }
    }
}

void CMainView::OnPaint(ui::DC& dc)
{
    CMainFrame* frame = Frame();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CChildView::OnPaint, bMainDatabaseOpen = %s, window pointer %u enabled = %s\n",
                              TrueFalse(DatabaseOpen == 1),
                              static_cast<unsigned>(reinterpret_cast<uintptr_t>(frame)),
                              TrueFalse(frame && frame->IsWindowEnabled()));
    const ui::DCRect client = GetClientRect();
    dc.FillSolidRect(client, 0x00F0F0F0);
    ui::Font font;
    font.face = "Times New Roman";
    font.sizeTenths = 100;
    dc.SelectFont(font);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(0);
    dc.TextOut(10, client.bottom - 35, VersionLine());

    // The frame caption is rebuilt on every paint and set only when it changed, so an open, a
    // close or a user change shows after the next repaint.
    m_sTitle = TitleText();
    if (frame && frame->GetWindowText() != m_sTitle) frame->SetWindowText(m_sTitle);

    // The code box, with one star per character of the typed code (a key repaints it).
    const ui::DCRect box{client.right - 110, client.bottom - 30, client.right - 10, client.bottom - 5};
    dc.FillSolidRect(box, 0);
    dc.FillSolidRect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 0x00FFFFFF);
    // Only stars are drawn, never the code itself.
    if (!m_sTypedCode.empty()) dc.TextOut(client.right - 100, client.bottom - 25, std::string(m_sTypedCode.size(), '*'));
}

// Moves the selection mark to button column * 8 + row and stores the pair HandleKey and Return
// use. There is no range check here; the arrow keys keep row in 0..7 and column in 0..1.
void CMainView::SelectButton(int row, int column)
{
    m_nSelectedRow = row;
    m_nSelectedColumn = column;
    for (int k = 0; k < kButtonCount; ++k) Button(k).SetSelected(k == column * 8 + row);
    Invalidate();
}

// ---- Buttons and keys ---------------------------------------------------------------------

void CMainView::RunButton(int k)
{
    // Out-of-range numbers are ignored. A run goes through OnCommand as a click, so it gets the
    // same rule check as a mouse click.
    if (k < 0 || k >= kButtonCount) return;
    OnCommand(kFirstButtonId + k, ui::BN_CLICKED);
}

void CMainView::OpenScheduleGrid(int32_t mode)
{
    if (!m_pDB) return;
    new CScheduleGrid(Frame(), m_pDB.get(), mode);  // deletes itself when closed
}

void CMainView::OpenRoomGrid(char mode)
{
    if (!m_pDB) return;
    new CRoomGrid(Frame(), m_pDB.get(), mode);  // deletes itself when closed
}

void CMainView::LookUpTypedCode()
{
    // The code is cleared before any check, so a refused level or an unknown code leaves an empty
    // box.
    const std::string code = m_sTypedCode;
    m_sTypedCode.clear();
    // Nothing typed signs nobody in; a typed code signs in as F9 does, with its access level.
    if (code.empty()) return;
    // 0 from CheckDatabaseAccess refuses. The level is F9's, so a typed code needs the same level
    // as the F9 button.
    if (CheckDatabaseAccess(LauncherButtonLevel(kSignInButton)) == 0) return;
    CPerson* person = m_pDB ? m_pDB->FindPersonByTypedCode(code) : nullptr;
    if (!person) {
        GetResponse(Format("Person code %s not found.", code.c_str()), MB_OK);
        return;
    }
    m_pDB->RunSignIn(person);
}

// F9's way in: the emptied code box is repainted first, then a person is picked from a list. A
// negative code means nobody was chosen, and nothing happens.
void CMainView::SignInStudent()
{
    m_sTypedCode.clear();
    Invalidate();
    if (!m_pDB) return;
    const int32_t code = m_pDB->SelectPerson('C', 0, 0, 0);
    if (code < 0) return;
    if (CPerson* person = static_cast<CPerson*>(m_pDB->GetItem(TABLE_PERSON, static_cast<uint32_t>(code))))
        m_pDB->RunSignIn(person);
}

void CMainView::TypeKey(int vk)
{
    // Backspace blanks the last character and then trims every trailing space, so "A1B" becomes
    // "A1". Any other key appends its key code as a character.
    if (vk == ui::VK_BACK) {
        if (!m_sTypedCode.empty()) m_sTypedCode.back() = ' ';
        while (!m_sTypedCode.empty() && m_sTypedCode.back() == ' ') m_sTypedCode.pop_back();
    } else {
        m_sTypedCode += static_cast<char>(vk);
    }
    Invalidate();
}

bool CMainView::OnKeyDown(int vk) { return HandleKey(vk, false); }

// Runs under a CHandlerScope, as OnCommand does. Left stops at column 0, Right flips between the
// two columns, and Up and Down wrap within rows 0..7. OnKeyDown always passes ctrl as false.
bool CMainView::HandleKey(int vk, bool ctrl)
{
    CHandlerScope scope;
    switch (vk) {
    case ui::VK_LEFT:
        if (m_nSelectedColumn > 0) --m_nSelectedColumn;
        SelectButton(m_nSelectedRow, m_nSelectedColumn);
        return true;
    case ui::VK_RIGHT:
        SelectButton(m_nSelectedRow, m_nSelectedColumn == 0 ? 1 : 0);
        return true;
    case ui::VK_UP:
        SelectButton(m_nSelectedRow == 0 ? 7 : m_nSelectedRow - 1, m_nSelectedColumn);
        return true;
    case ui::VK_DOWN:
        SelectButton(m_nSelectedRow == 7 ? 0 : m_nSelectedRow + 1, m_nSelectedColumn);
        return true;
    case ui::VK_RETURN:
        // A typed code takes Return before the selected button does.
        if (!m_sTypedCode.empty()) LookUpTypedCode();
        else RunButton(m_nSelectedColumn * 8 + m_nSelectedRow);
        return true;
    case ui::VK_SPACE:
        LookUpTypedCode();
        // The repaint is needed because LookUpTypedCode empties the code without repainting. With
        // no code typed, the lookup does nothing.
        Invalidate();
        return true;
    case ui::VK_BACK:
        TypeKey(vk);
        return true;
    default:
        break;
    }
    // F2..F5 run buttons 1..4, or buttons 12..15 with Ctrl, matching the captions: Ctrl-F2 is
    // button 12. The subtraction relies on F2..F5 having consecutive key codes.
    if (vk >= ui::VK_F2 && vk <= ui::VK_F5) {
        RunButton(ctrl ? 12 + (vk - ui::VK_F2) : 1 + (vk - ui::VK_F2));
        return true;
    }
    // F6..F12 run buttons 5..11 whether or not Ctrl is down; the table is indexed by the key's
    // distance from F6.
    if (vk >= ui::VK_F6 && vk <= ui::VK_F12) {
        static const int kButtonOfKey[] = {5, 6, 7, 8, 9, 10, 11};  // F6..F12 (F10 is button 9)
        RunButton(kButtonOfKey[vk - ui::VK_F6]);
        return true;
    }
    // Ctrl-B and Ctrl-R send commands 30000 and 30003 through RunCommand, like any menu command.
    if (ctrl && vk == 'B') return RunCommand(30000);
    if (ctrl && vk == 'R') return RunCommand(30003);
    // A plain B is taken but types nothing, so no typed code can hold a B.
    if (vk == 'B' && !ctrl) return true;
    // Only digits and letters make a code (the function keys and the keypad's signs share
    // their range of key codes).
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        TypeKey(vk);
        return true;
    }
    // Any other key is left to the caller.
    return false;
}

// ---- Commands -----------------------------------------------------------------------------

bool CMainView::RunCommand(int id)
{
    // The command goes through the frame when there is one; otherwise it goes straight to this
    // view's OnCommand with code 0.
    if (CMainFrame* frame = Frame()) return frame->SendCommand(id);
    return OnCommand(id, 0);
}

void CMainView::UpdateCommand(ui::CmdUI& cmd)
{
    // Ids the command table does not have are left alone. Commands that are not built are always
    // grey.
    const stMenuCommand* c = FindMainMenuCommand(cmd.GetId());
    if (!c) return;
    if (!c->built) {
        cmd.Enable(false);
        return;
    }
    // The item keeps the state it was last given: every rule sets its own, from enabled.
    cmd.Enable(true);
    switch (c->rule) {
    case MenuRule::Always:
        break;
    case MenuRule::Level:
        EnableForAccessLevel(c->level, cmd);
        break;
    case MenuRule::LevelSingle:
        // Not greyed while others are on: a greyed item cannot say why, so the command's check
        // refuses it with the desks that are on (MayRunCommand).
        EnableForAccessLevel(c->level, cmd);
        break;
    // NoDatabase looks at the global open flag and NoOpenFile at the database object's own file;
    // these are two separate states.
    case MenuRule::NoDatabase:
        cmd.Enable(DatabaseOpen != 1);
        break;
    case MenuRule::NoOpenFile:
        cmd.Enable(!(m_pDB && m_pDB->IsOpen()));
        break;
    // A Checked item is only enabled here.
    case MenuRule::Checked:
        break;
    case MenuRule::Replace:
        // Replace needs the level only when a database is open. With none, the item stays enabled
        // and the command logs on to the file itself.
        if (DatabaseOpen == 1) EnableForAccessLevel(c->level, cmd);
        break;
    }
    // Opening waits for the database road.
    if (cmd.GetId() == 57601 && !m_fnOpenDatabase) cmd.Enable(false);
}

bool CMainView::OnCommand(int id, int code)
{
    CHandlerScope scope;
    const stMenuCommand* row = FindMainMenuCommand(id);
    // Returns false for an id the table has no handler for.
    if (row == nullptr || row->handler == nullptr) return false;
    // A button's control tells more than clicks; only a click or a double click runs it.
    if ((row->roads & kRoadButton) != 0 && code != ui::BN_CLICKED && code != ui::BN_DOUBLECLICKED) return false;
    // A command runs only when the rule that enables it in the menu holds now: a key, a button or
    // a caller reaches the handler without the menu.
    return DispatchCommand(kWindowLauncher, id, *this);
}

// Decides whether a command row may run for a window. A launcher window, or the main frame through
// its launcher, uses MayRunCommand. Any other window falls back to the access check by window and
// id, where only 1 allows.
bool CMainView::CheckRule(ui::Window& window, const stMenuCommand& row)
{
    if (CMainView* launcher = CommandTarget<CMainView>(window)) return launcher->MayRunCommand(row);
    if (auto* frame = dynamic_cast<CMainFrame*>(&window)) return frame->GetLauncher().MayRunCommand(row);
    return CheckCommandAccess(row.window, row.id) == 1;
}

std::string CMainView::OtherUsersOnLine(const std::string& then) const
{
    return "There are other users on-line." + (m_pDB ? m_pDB->InUseNote() : std::string()) + "\n" + then;
}

// Unlike UpdateCommand, this may show a message. A LevelSingle command with more than one user on
// line is refused with a message box, and so is a NoDatabase or NoOpenFile command while its
// database is open. Level passes only on 1, while LevelSingle refuses only on 0. An unknown rule
// is refused.
bool CMainView::MayRunCommand(const stMenuCommand& c)
{
    if (!c.built) return false;
    switch (c.rule) {
    case MenuRule::Always:
    case MenuRule::Checked:
        return true;
    case MenuRule::Level:
        return CheckDatabaseAccess(c.level) == 1;
    case MenuRule::LevelSingle:
        if (CheckDatabaseAccess(c.level) == 0) return false;
        // The count includes this desk, so 2 means one other user.
        if (m_pDB && m_pDB->m_nUsersOnLine > 1) {
            GetResponse(OtherUsersOnLine("This command can only be used when there is only one user on-line."),
                        MB_OK);
            return false;
        }
        return true;
    case MenuRule::NoDatabase:
    case MenuRule::NoOpenFile:
        if (c.rule == MenuRule::NoDatabase ? DatabaseOpen == 1 : m_pDB && m_pDB->IsOpen()) {
            GetResponse("Please close database before these operations.", MB_OK);
            return false;
        }
        return true;
    case MenuRule::Replace:
        // Without a database the command logs on to the file it is about to replace.
        return DatabaseOpen != 1 || CheckDatabaseAccess(c.level) == 1;
    }
    return false;
}

bool CMainView::LogOnToReplace(const std::string& databaseFile)
{
    return CStudioFileDoor::LogOnToReplace(databaseFile, &m_rawDatabaseUi, m_pDB.get());
}

void CMainView::ViewIifFile()
{
    std::string path, title;
    if (!BrowseForFile("IIF files", "*.iif", path, title, 1) || path.empty()) return;
    // m_pDB may be null here; cancelling or an empty path opens nothing.
    new CSpreadsheetGrid(Frame(), m_pDB.get(), path);  // deletes itself when closed
}

void CMainView::LogDiagnosticData()
{
    const std::string answer = PromptForString("Diagnostic level", 10, Format("%i", DiagnosticLevel), 0);
    // The answer goes through atoi, so text that is not a number sets level 0 and closes the file.
    // Any level above 0 opens the file and restarts its clock.
    DiagnosticLevel = std::atoi(answer.c_str());
    if (DiagnosticLevel > 0) {
        OpenDiagnosticFile();
        RestartDiagnosticClock();
        WriteDiagnosticFormat("Diagnostic file open, level %i, Timer=%s\n", DiagnosticLevel,
                              FormatCurrentTime('S').c_str());
    } else {
        CloseDiagnosticFile();
    }
}

void CMainView::TemplateFiles()
{
    std::vector<std::string> names = CReports::ListTemplateFiles();
    // Entry 0 is "<new>" and entry i > 0 is the file names[i], so menu ids equal indexes. The
    // empty name passed for entry 0 stands for "<new>".
    names.insert(names.begin(), "<new>");
    CDialogMenu menu(m_pDB.get(), "Select invoice/contract template file", 'S', 'N', 0, 0, "");
    for (size_t i = 0; i < names.size(); ++i) menu.AddItem(static_cast<uint32_t>(i), names[i]);
    // "<new>" needs the word processor; a file also opens in the own viewer when that is there.
    menu.m_fnCanChoose = [&names](uint32_t id) {
        // names is captured by reference, so this check must not be called after the function
        // returns.
        return id < names.size() && CanOpenInWordProcessor(id == 0 ? std::string() : names[id]);
    };
    const int selected = menu.DoModal();  // the entry's number, -1 for Cancel
    // A cancel (-1) or an out-of-range entry opens nothing.
    if (selected < 0 || selected >= static_cast<int>(names.size())) return;
    OpenInWordProcessor(selected == 0 ? std::string() : names[selected]);
}

void CMainView::DefaultCategories()
{
    if (GetResponse("This will create some basic sales items (private lessons, group lessons, studio parties, "
                    "floor use),\nsome sources of new business (newspaper ad, yellow pages, telemarketing, "
                    "student referral), and a\nnumber of tax categories. They will be appended to any "
                    "categories you have already created. You\ncan edit or delete these after they are "
                    "appended. Do you want to continue?",
                    MB_YESNO) != IDYES)
        return;
    // Without a database object a yes does nothing.
    if (m_pDB) m_pDB->MakeBasicCategories();
}

void CMainView::ClearDeletedData()
{
    if (!m_pDB) return;
    // On a LAN only the lock manager's computer may compact; the message names that computer.
    if (m_pDB->HasLanLink() && !(m_fnIsLockManager && m_fnIsLockManager())) {
        GetResponse(Format("Only the user on computer %s should perform this operation.",
                           m_pDB->GetLockMngrName().c_str()),
                    MB_OK);
        return;
    }
    if (!ConfirmLosingData("Are you sure you want to permanently delete items marked for deletion?"))
        return;
    // Only a result of 0 goes on to close the desk.
    if (m_pDB->CompactDatabase(CurrentDatabasePath) != 0) return;
    // The compacted file could not be loaded again and the database is closed: the desk ends as
    // File > Close ends it (no user, no level, no refresh timer, no record window).
    OnDatabaseClose();
}

void CMainView::TestLinkedList(bool repair)
{
    if (!m_pDB || !m_pDB->IsOpen()) return;
    std::vector<std::string> report;
    // The repair flag goes to the database as 1 or 0, and the report lines are handed to a
    // CReportsRTF built from them.
    m_pDB->TestAndRepairHeaders('F', repair ? 1 : 0, report);
    CReportsRTF rtf(m_pDB.get(), 1, report);
}

void CMainView::WebPageView()
{
    ui::FileDialog dialog(true, "HTM", "", "Web pages (*.HTM)|*.HTM||");
    // Cancel or an empty path stops before any window is made.
    if (dialog.DoModal() != ui::IDOK || dialog.GetPathName().empty()) return;
    auto* frame = new CFrameHtml();
    // The frame is deleted here only when showing failed and no window was created for it.
    if (!frame->ShowHtml(dialog.GetPathName()) && !frame->IsCreated()) delete frame;
}

void CMainView::TestTableReferences(bool repair)
{
    if (!m_pDB || !m_pDB->IsOpen()) return;
    std::vector<std::string> report;
    // Works as TestLinkedList does, for the references between tables.
    m_pDB->TestTableReferences(report, repair ? 1 : 0, 0);
    CReportsRTF rtf(m_pDB.get(), 1, report);
}

// ---- Database -----------------------------------------------------------------------------

void CMainView::OnOpenView(const std::string& path)
{
    // Each call makes a new database object and destroys any earlier one. The callbacks below are
    // stored in that object, so the pointers they capture cannot outlive it.
    m_pDB = std::make_unique<CDatabase>();
    WriteMemoryTraceAlloc(m_pDB.get(), "m_pDB in CMainView::OnOpenView()");
    m_pDB->SetStudioStrings(&StudioStrings);
    if (CMainFrame* frame = Frame()) m_pDB->SetMessageWindow(frame);
    m_pDB->SetUi(&m_databaseUi);
    m_pDB->m_fnScheduleCellDialog = [db = m_pDB.get(), this](std::vector<stDataToken>& entries, int row, int column,
                                                             int32_t mode, DATE start, DATE end, CTextArray2D& cells,
                                                             std::vector<DATE>& days, std::vector<DATE>& times) {
        // Frame() is looked up at each call, not when the callback is made.
        CDialogScheduleCell::Show(*db, entries, row, column, mode, start, end, cells, days, times, Frame());
    };
    // "Edit" of the schedule cell dialog and the teacher grid's "Edit: %s" entries.
    m_pDB->m_fnEditScheduleEntry = [db = m_pDB.get()](const stDataToken& entry) {
        return db->EditScheduleEntry(&entry);
    };
    m_pDB->m_fnShowSpreadsheet = [this](const std::string& file) {
        if (m_pDB) new CSpreadsheetGrid(Frame(), m_pDB.get(), file);  // deletes itself when closed
    };
    // F11 is live in the shopping cart format, which the settings read by now may have set.
    Button(10).SetGreyed(!IsLauncherButtonBuilt(10));
    // With a path the database opens at once, as an existing database (not new). With no path the
    // launcher stays without a database until a command opens one.
    if (!path.empty()) OnDatabaseOpen(path, 0);
}

void CMainView::OnDatabaseOpen(const std::string& suppliedPath, int isNew)
{
    std::string path = suppliedPath;
    if (DiagnosticLevel > 0) {
        if (path.empty()) WriteDiagnosticString("CMainView::OnDatabaseOpen entry, no supplied name\n");
        else WriteDiagnosticFormat("CMainView::OnDatabaseOpen entry, supplied name %s\n", path.c_str());
    }
    // Without a path the user chooses a file. A cancel returns before any open database is
    // touched.
    if (path.empty()) {
        if (m_fnChooseUsersFile) path = m_fnChooseUsersFile();
        if (path.empty()) return;
    }
    // Any open database is closed before the new one is tried, so a failed open leaves none open.
    if (DatabaseOpen == 1) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("CMainView::OnDatabaseOpen close previous database\n");
        OnDatabaseClose();
    }
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainView::OnDatabaseOpen try to open %s, Timer=%s\n", path.c_str(),
                              GetTimerText().c_str());
    // Only 1 counts as opened; a missing seam counts as failure.
    const int opened = m_fnOpenDatabase ? m_fnOpenDatabase(path, isNew) : 0;
    if (opened == 1) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CMainView::OnDatabaseOpen %s opened OK, Timer=%s\n", path.c_str(),
                                  GetTimerText().c_str());
        DatabaseOpen = 1;
        if (m_pDB) UserName = m_pDB->GetUserName(m_pDB->GetCurrentUser());
        CurrentDatabasePath = path;
        DatabaseFolder = GetFolderPart(path);
        AddUniqueString(path, RecentDatabases, 'I');
        // Keeps the recent list at 10 entries at most by dropping the last one after the add.
        if (RecentDatabases.size() > 10) RecentDatabases.pop_back();
        NoteOpenDatabase();
        // The timed backup's interval counts from this open.
        m_nLastTimedBackup = host::Clock::TickCount();
        // A refresh interval of 0 or less sets no timer. Otherwise seconds become milliseconds: 30
        // gives 30000.
        const int32_t interval = m_pDB ? m_pDB->m_Parameters.GetInt(param::kRefreshSeconds) : 0;
        if (interval > 0) {
            m_nTimerId = kRefreshTimer;
            SetTimer(kRefreshTimer, static_cast<uint32_t>(interval) * 1000u);
            // A timer that did not take is reported and m_nTimerId goes back to 0, so
            // OnDatabaseClose has nothing to kill.
            if (!HasTimer(kRefreshTimer)) {
                GetResponse("Error in setting timer for refresh.", MB_OK);
                m_nTimerId = 0;
            }
        }
    }
    Invalidate();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainView::OnDatabaseOpen return %s\n", TrueFalse(opened == 1));
}

void CMainView::NoteOpenDatabase()
{
    // Records in the settings which database is open, whether it was changed, and on which
    // computer. The file is written only when the path or the changed flag differs from what it
    // holds, so repeated calls write nothing.
    CSettingsFile& settings = AppSettings();
    const std::string open = DatabaseOpen == 1 ? CurrentDatabasePath : std::string();
    const int32_t changed = !open.empty() && m_pDB && m_pDB->m_bDatabaseChanged ? 1 : 0;
    if (open == settings.m_sOpenDatabase && changed == settings.m_bOpenDatabaseChanged) return;
    settings.m_sOpenDatabase = open;
    settings.m_bOpenDatabaseChanged = changed;
    settings.m_sOpenComputer = open.empty() ? std::string() : GetThisComputerName();
    // A file that cannot be written now is told at the exit's save.
    settings.WriteConfig(ProgramFolder, CurrentDatabasePath, false);
}

void CMainView::OfferBackupLeftByUncleanEnd(const std::string& path)
{
    // Acts only while the database at path is the one open, and only when a database object
    // exists.
    if (DatabaseOpen != 1 || CurrentDatabasePath != path || !m_pDB) return;
    // Offered only to a user who may make it.
    if (!MayMakeClosingBackup()) return;
    if (GetResponse(Format("Dorvalquintex was not ended properly while %s was open, and the database was changed "
                           "after its last backup.\nMake the backup now?",
                           ShownPath(path).c_str()),
                    MB_YESNO) != IDYES)
        return;
    RunScheduledBackup(m_pDB.get(), BackupReason::Closing);
}

void CMainView::OnDatabaseClose()
{
    // Ends the desk's session in a fixed order: record windows, the database, the global flag, the
    // status bar, the user, the saved settings, then the timer. It may run with no database open,
    // because each step checks what it needs.
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainView::OnDatabaseClose, database open=%s\n", TrueFalse(m_pDB && m_pDB->IsOpen()));
    // Windows that read the database's records go first.
    if (CMainFrame* frame = Frame()) frame->CloseRecordWindows();
    // A database whose file a failed reload closed is closed all the same (its link, its flags).
    if (m_pDB && (m_pDB->IsOpen() || m_pDB->IsDatabaseOpen())) {
        if (m_fnCloseDatabase) m_fnCloseDatabase();
        else m_pDB->CloseDB();
    }
    DatabaseOpen = 0;
    // No database, nobody on it: the count of users on line goes from the status bar.
    if (CMainFrame* frame = Frame()) frame->ShowUserCount(0xFFFFFFFF);
    if (m_pDB) m_pDB->SetCurrentUser(0, 0);
    TakeCurrentUser();
    NoteOpenDatabase();
    // Only a created window holds a timer or can repaint.
    if (m_nTimerId == kRefreshTimer && IsCreated()) {
        KillTimer(kRefreshTimer);
        m_nTimerId = 0;
    }
    if (IsCreated()) Invalidate();
}

void CMainView::OnCloseDatabase()
{
    // 0 means the user chose to keep the database open.
    if (ConfirmCloseAsLockManager() == 0) return;
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainView::OnCloseDatabase()\n");
    // A changed database gets its closing backup before the close.
    if (m_pDB && m_pDB->m_bDatabaseChanged) RunScheduledBackup(m_pDB.get(), BackupReason::Closing);
    OnDatabaseClose();
}

void CMainView::OnCloseView(bool ask)
{
    // The window mode is saved, and an open database is backed up if changed and then closed. ask
    // picks the backup reason: Closing when true, SessionEnd when false. The database object is
    // then freed, so the next OnOpenView starts a fresh one.
    if (DiagnosticLevel > 0) WriteDiagnosticString("CMainView::OnCloseView()\n");
    if (CMainFrame* frame = Frame())
        AppSettings().m_nWindowMode = frame->IsMaximized() ? CSettingsFile::kShowMaximized : CSettingsFile::kShowNormal;
    if (DatabaseOpen == 1) {
        if (m_pDB && m_pDB->m_bDatabaseChanged)
            RunScheduledBackup(m_pDB.get(), ask ? BackupReason::Closing : BackupReason::SessionEnd);
        OnDatabaseClose();
    }
    // Record windows are closed here even when no database was open.
    if (CMainFrame* frame = Frame()) frame->CloseRecordWindows();
    if (m_pDB) {
        WriteMemoryTraceFree(m_pDB.get());
        m_pDB.reset();
    }
}

int CMainView::ConfirmCloseAsLockManager()
{
    // Returns 1 to go on closing and 0 to keep the database open. Only a lock manager on a LAN
    // link is asked, and only when others are on line.
    if (!m_pDB || !m_pDB->IsOpen() || !m_pDB->HasLanLink()) return 1;
    if (!(m_fnIsLockManager && m_fnIsLockManager())) return 1;
    // The user count includes this desk: 3 on line means 2 others. A count of 0 gives 0 others
    // rather than an unsigned wrap.
    const uint32_t others = m_pDB->m_nUsersOnLine > 0 ? m_pDB->m_nUsersOnLine - 1 : 0;
    if (others == 0) return 1;
    const int answer = GetResponse(
        Format("This computer is acting as lock manager to coordinate operations of the %i other\nusers "
               "apparently using the database. The operation you have selected will close the\ndatabase so "
               "that the other users may not be able to operate correctly. You should\nnot close the "
               "database unless you are sure that the other users are not still\nusing the database. Would "
               "you like to abort closing the database?",
               static_cast<int>(others)),
        MB_YESNO);
    // Yes answers "abort closing?", so yes returns 0.
    return answer == IDYES ? 0 : 1;
}

void CMainView::CloseRawDatabaseFile()
{
    // After a close the pointer is null, so a second call does nothing.
    if (!m_pRawDatabaseFile) return;
    m_pRawDatabaseFile->Close();
    delete m_pRawDatabaseFile;
    m_pRawDatabaseFile = nullptr;
}

// ---- Refresh timer ------------------------------------------------------------------------

void CMainView::RunTimedBackup()
{
    const CSettingsFile& s = AppSettings();
    // Runs a backup from the timer once data has changed and more than the set minutes have passed
    // since the last try. m_pDB must be set; OnTimer checks it first.
    const uint64_t seconds = (host::Clock::TickCount() - m_nLastTimedBackup) / 1000;
    if (s.m_nTimedBackup <= 0 || s.m_nTimedBackupInterval <= 0 || !m_pDB->m_bDataChangedForTimer) return;
    // The interval is in minutes: 15 needs more than 900 seconds since m_nLastTimedBackup.
    if (seconds <= static_cast<uint64_t>(s.m_nTimedBackupInterval) * 60) return;
    const bool lockManager = m_fnIsLockManager && m_fnIsLockManager();
    // Only the lock manager, or the only user on line, backs up; other desks on a shared database
    // skip it.
    if (!lockManager && m_pDB->m_nUsersOnLine != 1) return;
    // The changed flag is cleared only by a backup that returned 1. The clock restarts either way,
    // so after a failed backup the next try waits a full interval.
    if (RunScheduledBackup(m_pDB.get(), BackupReason::Timed) == 1) m_pDB->m_bDataChangedForTimer = false;
    m_nLastTimedBackup = host::Clock::TickCount();
}

void CMainView::OnTimer(uint32_t)
{
    CHandlerScope scope;
    // On each tick with a database open, the timed backup is tried first. The refresh then runs
    // unless its flag turns it off or its disable count is nonzero.
    if (DatabaseOpen != 1 || !m_pDB) return;
    RunTimedBackup();
    if (!m_pDB->m_bDisableDataRefresh && m_pDB->m_nDisableRefreshCount == 0 && m_fnLockAndRefresh) {
        if (DiagnosticLevel > 0) WriteDiagnosticString("CMainView::OnTimer call m_pDB->LockAndRefreshDatabase\n");
        m_fnLockAndRefresh();
    }
}
