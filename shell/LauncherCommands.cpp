// CMainView: the rows of the launcher's window (menu 104 and the sixteen buttons), each with its
// rule and the handler it runs. The launcher's dispatch finds the row, checks its rule and calls
// the handler; no other code names these command ids.

#include "shell/MainView.h"

#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "dialogs/DialogPricelist.h"
#include "platform/ui/CommonDialogs.h"
#include "reports/Reports.h"
#include "shell/AboutDlg.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"
#include "views/ActivityHourGrid.h"
#include "views/AdvertisingGrid.h"
#include "views/DailyBalanceGrid.h"
#include "views/EnrollmentGrid.h"
#include "views/FinanceGrid.h"
#include "views/ProgramStatisticsGrid.h"
#include "views/TeacherActivityGrid.h"
#include "views/TeacherGrid.h"
#include "widgets/CommandTable.h"
#include "widgets/ControlHelpers.h"
#include "widgets/ExternalPrograms.h"

namespace {

using R = MenuRule;
// Passed as the level of the rows that replace, archive, configure or purge the whole database. It
// also gates the rebuild-style checks, so changing kSetupAccessLevel moves all of them together.
constexpr uint8_t kSetup = kSetupAccessLevel;
// Names the `whole` argument at the call sites that pass it. Rows that omit it get false from
// Row's default.
constexpr bool kWhole = true;

// An unchecked static_cast. Every row here is built with kWindowLauncher, so each handler assumes
// the window it is given is the CMainView.
CMainView& Launcher(ui::Window& window) { return static_cast<CMainView&>(window); }

// A report grid deletes itself after its window is destroyed; one without a window goes now.
void KeepIfOpen(CReportGrid* grid)
{
    // After this call the caller must not touch the pointer. A created grid now belongs to its
    // window, and an uncreated one has just been freed. Every caller passes a freshly new'd grid
    // and keeps no copy.
    if (!grid->IsCreated()) delete grid;
}

// "Configure": the software parameters with the desk's own values beside them.
void ConfigureSoftware(CDatabase& db, CDatabaseDialogs& dialogs)
{
    // Copies the settings and the word-processor path into a local struct, then points the dialogs
    // object at it only while the parameter record is saved. Afterwards it writes every field
    // back.
    CSettingsFile& settings = AppSettings();
    stConfigureAppValues values;
    values.sBackupDrive = settings.m_sBackupDrive;
    values.nTimedBackups = settings.m_nTimedBackup;
    values.nTimedBackupInterval = settings.m_nTimedBackupInterval;
    values.bShoppingCartFormat = settings.m_bShoppingCartFormat;
    values.sWordProcessor = WordProcessorPath;
    values.ReportPrinter = settings.m_PrinterDef;
    values.LabelPrinter = settings.m_LabelPrinterDef;
    // The dialogs object holds the address of a stack variable here. It is reset to null right
    // after the call so no pointer to `values` outlives this function.
    dialogs.m_pAppValues = &values;
    db.SaveParameterRecord(1);
    dialogs.m_pAppValues = nullptr;
    // The dialog changed them only on OK.
    settings.m_sBackupDrive = values.sBackupDrive;
    settings.m_nTimedBackup = values.nTimedBackups;
    settings.m_nTimedBackupInterval = values.nTimedBackupInterval;
    settings.m_bShoppingCartFormat = values.bShoppingCartFormat;
    // WordProcessorPath is a global, not a settings member, but it travels through the same struct
    // both ways.
    WordProcessorPath = values.sWordProcessor;
    settings.m_PrinterDef = values.ReportPrinter;
    settings.m_LabelPrinterDef = values.LabelPrinter;
}

// A launcher row: its id, rule, level and handler (built, on the menu unless `roads` says else).
stMenuCommand Row(int id, MenuRule rule, uint8_t level, CommandHandler handler, bool whole = false,
                  uint8_t roads = kRoadMenu)
{
    // The built flag is derived from the handler: a null handler, as in the heading rows, gives
    // false. The brace order must match the field order of stMenuCommand.
    return {kWindowLauncher, id, rule, level, handler != nullptr, whole, roads, handler};
}

// A button of the launcher and its function key (its row, id 180 + k): its action, after which it
// becomes the selected button (ButtonRan).
stMenuCommand ButtonRow(int k, uint8_t level, CommandHandler action)
{
    // Every button but Exit has its function key.
    return Row(CMainView::kFirstButtonId + k, level == 0 ? R::Always : R::Level, level, action, false,
               k == 0 ? kRoadButton : kRoadButton | kRoadKey);
}

}  // namespace

// The table is a function-local static, built once on the first call and returned by reference.
// The reference stays valid for the whole run. Menu rows come first and the button rows last. Each
// handler gets the launcher window and the command id, and only the button handlers use the id.
const std::vector<stMenuCommand>& CMainView::CommandRows()
{
    // The database the launcher opened, or null.
    static const auto db = [](ui::Window& w) { return Launcher(w).GetDatabase(); };
    // The frame may be null. Every handler that uses it tests the pointer first.
    static const auto frame = [](ui::Window& w) { return Launcher(w).Frame(); };
    static const std::vector<stMenuCommand> rows = {
        // File.
        Row(57601, R::Always, 0,
            [](ui::Window& w, int) {
                // Nothing is opened, and the current database stays as it is, when
                // ConfirmCloseAsLockManager returns zero.
                if (Launcher(w).ConfirmCloseAsLockManager() != 0) Launcher(w).OnDatabaseOpen("", 0);
            }),
        Row(57602, R::Level, 0, [](ui::Window& w, int) { Launcher(w).OnCloseDatabase(); }),
        Row(32911, R::Level, 1,
            [](ui::Window& w, int) {
                CMainView& v = Launcher(w);
                // Switching users needs an open database; without one the command returns before
                // touching the launcher.
                if (!v.m_pDB) return;
                v.m_pDB->SwitchUsers();
                v.TakeCurrentUser();  // the same user's level may have changed too
                // Repaints the launcher after the user, and possibly the level, has changed, so
                // its drawing reflects the new user.
                v.Invalidate();
            }),
        Row(30003, R::Level, 5,
            [](ui::Window& w, int) {
                // Like most handlers below, this quietly does nothing when no database is open,
                // whatever the row's rule let through.
                if (CDatabase* d = db(w)) d->RefreshDatabase();
            }),
        Row(30000, R::Level, 5, [](ui::Window& w, int) { Launcher(w).BackupDatabase(); }),
        Row(30001, R::Replace, kSetup, [](ui::Window& w, int) { Launcher(w).RestoreFromDiskette(); }, kWhole),
        Row(30014, R::Replace, kSetup, [](ui::Window& w, int) { Launcher(w).RestoreFromBackupFile(); }, kWhole),
        Row(30090, R::Level, kSetup, [](ui::Window& w, int) { Launcher(w).CreateArchive(); }, kWhole),
        Row(30092, R::NoOpenFile, 0, [](ui::Window& w, int) { Launcher(w).RecallArchive(); }, kWhole),
        Row(57600, R::NoOpenFile, 0, [](ui::Window& w, int) { Launcher(w).OnNewDatabase(); }),
        Row(32942, R::Always, 0, [](ui::Window& w, int) { Launcher(w).OnProgramBackup(); }),
        Row(57665, R::Always, 0,
            [](ui::Window& w, int) {
                // Runs the same OnClose as the Exit button, button 0, so both roads share one
                // close sequence.
                if (CMainFrame* f = frame(w)) f->OnClose();
            }),
        // Setup.
        Row(32862, R::Level, 9,
            [](ui::Window& w, int) {
                // Level 9, the same level as most of the Setup rows that follow.
                if (CDatabase* d = db(w)) d->SaveStudioData();
            }),
        Row(30032, R::LevelSingle, 10,
            [](ui::Window& w, int) {
                // EditUserList is reached from two rows: this one with LevelSingle at level 10,
                // and the View row further down with Level at level 1.
                if (CDatabase* d = db(w)) d->EditUserList();
            }),
        Row(30041, R::Level, 9,
            [](ui::Window& w, int) {
                // Only the frame is tested; the view receives whatever db(w) returns. Button 7
                // runs the same call at the same level 9.
                if (CMainFrame* f = frame(w)) f->TeacherView(db(w));
            }),
        Row(32891, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('B', 'P'); }),
        Row(32892, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('B', 'S'); }),
        Row(32870, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('m', 0); }),
        Row(32868, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('D', 0); }),
        Row(32869, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('C', 0); }),
        Row(30085, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('P', 0); }),
        Row(30086, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('I', 0); }),
        Row(30082, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('M', 0); }),
        Row(30105, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('A', 0); }),
        Row(30104, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('T', 0); }),
        Row(32929, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ShowDefaultAccountsDialog();
            }),
        Row(32940, R::Level, 9, [](ui::Window& w, int) { Launcher(w).DefaultCategories(); }),
        Row(32941, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories(0, 0); }),
        Row(30037, R::Level, 9,
            [](ui::Window& w, int) {
                // The price list dialog is shown through a static call on the open database rather
                // than through a database method.
                if (CDatabase* d = db(w)) CDialogPricelist::Show(*d);
            }),
        Row(30050, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ShowPackageListDialog();
            }),
        Row(30069, R::Level, 9, [](ui::Window& w, int) { Launcher(w).TemplateFiles(); }),
        Row(30070, R::Level, 9, [](ui::Window& w, int) { Launcher(w).ShowCategories('R', 0); }),
        Row(30088, R::Level, kSetup,
            [](ui::Window& w, int) {
                CMainView& v = Launcher(w);
                // Reads m_pDB directly instead of through db(w), and hands ConfigureSoftware the
                // launcher's own m_databaseUi as the dialogs object.
                if (v.m_pDB) ConfigureSoftware(*v.m_pDB, v.m_databaseUi);
            }),
        // Database.
        Row(30035, R::Level, 5,
            [](ui::Window& w, int) {
                // Buttons 2 to 6 repeat the five view calls in this Database group, adding the
                // button selection afterwards.
                if (CMainFrame* f = frame(w)) f->StudentView(db(w));
            }),
        Row(30053, R::Level, 5,
            [](ui::Window& w, int) {
                if (CMainFrame* f = frame(w)) f->PurchaseView(db(w));
            }),
        Row(30052, R::Level, 5,
            [](ui::Window& w, int) {
                if (CMainFrame* f = frame(w)) f->PaymentView(db(w));
            }),
        Row(30054, R::Level, 5,
            [](ui::Window& w, int) {
                if (CMainFrame* f = frame(w)) f->ScheduleView(db(w));
            }),
        Row(30068, R::Level, 5,
            [](ui::Window& w, int) {
                if (CMainFrame* f = frame(w)) f->InterviewView(db(w));
            }),
        Row(30076, R::Level, 5, [](ui::Window& w, int) { Launcher(w).SignInStudent(); }),
        // Reports: schedules.
        Row(30080, R::Level, 5, [](ui::Window& w, int) { Launcher(w).OpenTeacherGrid(); }),
        Row(30058, R::Level, 5, [](ui::Window& w, int) { Launcher(w).OpenScheduleGrid(-1); }),
        Row(32922, R::Level, 5, [](ui::Window& w, int) { Launcher(w).OpenScheduleGrid(-2); }),
        Row(30071, R::Level, 5, [](ui::Window& w, int) { Launcher(w).OpenRoomGrid('M'); }),
        Row(32897, R::Level, 5, [](ui::Window& w, int) { Launcher(w).OpenRoomGrid('D'); }),
        // Reports: financial.
        Row(32888, R::Level, 8,
            [](ui::Window& w, int) {
                // A CReports is built on each call and lives only for this one report.
                if (CDatabase* d = db(w)) CReports(d).DailyBalanceTableReport();
            }),
        Row(32916, R::Level, 8,
            [](ui::Window& w, int) {
                // The report grids take the launcher window as their parent, unlike the teacher
                // grids, which take the frame.
                if (CDatabase* d = db(w)) KeepIfOpen(new CDailyBalanceGrid(&w, d));
            }),
        Row(30072, R::Level, 9,
            [](ui::Window& w, int) {
                // The five finance rows differ only in the number passed as the grid's third
                // argument: 1, 5, 2, 3 and 4, in row order.
                if (CDatabase* d = db(w)) KeepIfOpen(new CFinanceGrid(&w, d, 1));
            }),
        Row(32878, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CFinanceGrid(&w, d, 5));
            }),
        Row(30073, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CFinanceGrid(&w, d, 2));
            }),
        Row(32875, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CFinanceGrid(&w, d, 3));
            }),
        Row(30074, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CFinanceGrid(&w, d, 4));
            }),
        Row(30081, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).BalanceDueReport();
            }),
        Row(30087, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).TaxReport();
            }),
        Row(30100, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).AccountActivityReport();
            }),
        // Reports: activities.
        Row(32909, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).LessonsTaughtReport();
            }),
        Row(30089, R::Level, 5,
            [](ui::Window& w, int) {
                // The same report runs with 'C' here at level 5 and with 'E' in the next row at
                // level 9. The same letter pair is passed to the mail lists and the IIF person
                // exports.
                if (CDatabase* d = db(w)) CReports(d).MostRecentActivityReport('C');
            }),
        Row(30102, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).MostRecentActivityReport('E');
            }),
        Row(32899, R::Level, 5,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).ActivityCountReport();
            }),
        Row(32943, R::Level, 5,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).PurchaserRosterReport();
            }),
        Row(32879, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CActivityHourGrid(&w, d));
            }),
        // Reports: performance.
        Row(30097, R::Level, 9, [](ui::Window& w, int) { Launcher(w).OpenTeacherActivityGrid('T'); }),
        Row(32845, R::Level, 9, [](ui::Window& w, int) { Launcher(w).OpenTeacherActivityGrid('S'); }),
        Row(32877, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CEnrollmentGrid(&w, d));
            }),
        Row(30101, R::Level, 7,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CAdvertisingGrid(&w, d));
            }),
        Row(32860, R::Level, 7,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CProgramStatisticsGrid(&w, d, 'P'));
            }),
        Row(32880, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CProgramStatisticsGrid(&w, d, 'D'));
            }),
        Row(32881, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) KeepIfOpen(new CProgramStatisticsGrid(&w, d, 'C'));
            }),
        Row(32910, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).SaleItemsReport();
            }),
        // Reports: obligations and the weekly summary.
        Row(30084, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).ObligationsReport('O');
            }),
        Row(32908, R::Level, 5,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).ObligationsReport('M');
            }),
        Row(32884, R::Level, CStudioFileDoor::kWeeklyReportLevel,
            [](ui::Window& w, int) {
                // The level of this row comes from CStudioFileDoor rather than a literal. The next
                // row, passing 0, is fixed at level 7.
                if (CDatabase* d = db(w)) CReports(d).WriteWeeklyReportFile(1);
            }),
        Row(32885, R::Level, 7,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) CReports(d).WriteWeeklyReportFile(0);
            }),
        Row(32886, R::Level, 9, [](ui::Window& w, int) { CReports(db(w)).CompositeReport(); }),
        // Miscellaneous.
        Row(30063, R::Level, 5,
            [](ui::Window& w, int) {
                if (CMainFrame* f = frame(w)) f->MaillistView(db(w), 'C');
            }),
        Row(32846, R::Level, 8,
            [](ui::Window& w, int) {
                if (CMainFrame* f = frame(w)) f->MaillistView(db(w), 'E');
            }),
        Row(32890, R::Level, 5,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ShowAutoCheckInDialog();
            }),
        Row(30096, R::Level, kSetup,
            [](ui::Window& w, int) {
                // The two purge rows differ only in the letter passed, 'A' or 'P'. Both are
                // whole-database rows at the setup level.
                if (CDatabase* d = db(w)) d->PurgePersons('A');
            },
            kWhole),
        Row(30099, R::Level, kSetup,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->PurgePersons('P');
            },
            kWhole),
        Row(32924, R::Always, 0, [](ui::Window& w, int) { Launcher(w).WebPageView(); }),
        Row(32935, R::LevelSingle, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ImportStudentsAndContracts();
            }),
        Row(32893, R::LevelSingle, 10,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ImportIIF();
            }),
        Row(32927, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ExportPersonsIIF('C');
            }),
        Row(32930, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ExportPersonsIIF('E');
            }),
        Row(32928, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->ExportTransactionsIIF();
            }),
        Row(32931, R::Always, 0, [](ui::Window& w, int) { Launcher(w).ViewIifFile(); }),
        Row(30013, R::Level, 9,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->DeletedDataReport();
            }),
        Row(30008, R::Level, kSetup, [](ui::Window& w, int) { Launcher(w).ClearDeletedData(); }, kWhole),
        Row(30017, R::LevelSingle, 9, [](ui::Window& w, int) { Launcher(w).TestLinkedList(false); }),
        Row(30016, R::LevelSingle, kSetup,
            [](ui::Window& w, int) {
                // Only the repairing pass, with true, is behind this confirmation. The checking
                // pass of row 30017, with false, runs without asking.
                if (ConfirmLosingData("This is the last resort operation to recover a trashed database.\nYou should "
                                      "do a backup to floppy before you attempt this.\nAre you sure you want to do "
                                      "this?"))
                    Launcher(w).TestLinkedList(true);
            },
            kWhole),
        Row(30007, R::LevelSingle, 9, [](ui::Window& w, int) { Launcher(w).TestTableReferences(false); }),
        Row(30015, R::LevelSingle, kSetup, [](ui::Window& w, int) { Launcher(w).TestTableReferences(true); }, kWhole),
        Row(30002, R::Level, 5, [](ui::Window& w, int) { Launcher(w).LogDiagnosticData(); }),
        Row(32841, R::NoDatabase, 0, [](ui::Window& w, int) { Launcher(w).ViewDatabaseStructure(); }),
        Row(33228, R::NoDatabase, 0, [](ui::Window& w, int) { Launcher(w).RepairLinkedList(); }, kWhole),
        Row(33230, R::NoDatabase, 0, [](ui::Window& w, int) { Launcher(w).AnalyzeAndReconstruct(); }, kWhole),
        Row(33232, R::NoDatabase, 0, [](ui::Window& w, int) { Launcher(w).ChangeFormatVersion(); }, kWhole),
        Row(33223, R::NoDatabase, 0, [](ui::Window& w, int) { Launcher(w).UnpackCompressedFile(); }),
        Row(32939, R::NoDatabase, 0, [](ui::Window& w, int) { Launcher(w).UnzipCompressedFile(); }),
        Row(33240, R::NoDatabase, 0, [](ui::Window& w, int) { Launcher(w).RestoreFromChosenFile(); }, kWhole),
        // The dump is of the open database: with none it is greyed, and says so from a key.
        Row(32944, R::Level, 0,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->DumpDatabase();
            }),
        Row(32894, R::LevelSingle, 10,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->SortRecordsPerson();
            }),
        // View.
        Row(59393, R::Always, 0,
            [](ui::Window& w, int) {
                // Flips the status bar by asking the frame for its current state. The setting is
                // therefore not stored here.
                if (CMainFrame* f = frame(w)) f->ShowStatusBar(!f->IsStatusBarShown());
            }),
        Row(30030, R::Checked, 0,
            [](ui::Window& w, int) {
                // Any value other than 1 becomes 1, and 1 becomes 0. For example, 1 gives 0, 0
                // gives 1, and 2 gives 1. SetStatusPanes comes after the write so the frame reads
                // the new mode.
                AppSettings().m_nStatusPaneMode = AppSettings().m_nStatusPaneMode == 1 ? 0 : 1;
                if (CMainFrame* f = frame(w)) f->SetStatusPanes();
            }),
        Row(32925, R::Level, 1,
            [](ui::Window& w, int) {
                if (CDatabase* d = db(w)) d->EditUserList();
            }),
        Row(30029, R::Level, 5,
            [](ui::Window& w, int) {
                // Passes the launcher's own database with 0. The structure view of a raw file
                // instead passes a released raw database with 1, and that view closes the file
                // when left.
                if (CMainFrame* f = frame(w)) f->DatabaseView(db(w), 0);
            }),
        // Help.
        Row(30009, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(30011); }),
        Row(30012, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(30012); }),
        Row(30026, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(104); }),
        Row(30113, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(30113); }),
        Row(57667, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(0); }),
        Row(57664, R::Always, 0,
            [](ui::Window& w, int) {
                // The dialog's parent is the frame, which may be null here because this row does
                // not test it.
                CAboutDlg dialog(frame(w));
                dialog.DoModal();
            }),
        // Headings without a handler.
        Row(30010, R::Always, 0, nullptr), Row(32936, R::Always, 0, nullptr), Row(33233, R::Always, 0, nullptr),
        Row(32933, R::Always, 0, nullptr),
        // The buttons, by number k = column * 8 + row.
        ButtonRow(0, 0,
               [](ui::Window& w, int) {
                   // The same road as File, Exit and the close box: the question, the lock
                   // manager's check and the backup that asks for its path.
                   if (CMainFrame* f = frame(w)) f->OnClose();
               }),
        ButtonRow(1, 0,
               [](ui::Window& w, int id) {
                   // Also empties m_sTypedCode, the only handler in this table that does, before
                   // the button is marked as run.
                   ShowHelpTopic(30113);
                   Launcher(w).m_sTypedCode.clear();
                   // ButtonRan comes after the action and runs even when the action did nothing,
                   // for example with no database open. The pressed button therefore always
                   // becomes the selected one. Button 0 closes the program and never calls it.
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(2, 5,
               [](ui::Window& w, int id) {
                   if (CMainFrame* f = frame(w)) f->StudentView(db(w));
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(3, 5,
               [](ui::Window& w, int id) {
                   if (CMainFrame* f = frame(w)) f->PurchaseView(db(w));
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(4, 5,
               [](ui::Window& w, int id) {
                   if (CMainFrame* f = frame(w)) f->PaymentView(db(w));
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(5, 5,
               [](ui::Window& w, int id) {
                   if (CMainFrame* f = frame(w)) f->ScheduleView(db(w));
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(6, 5,
               [](ui::Window& w, int id) {
                   if (CMainFrame* f = frame(w)) f->InterviewView(db(w));
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(7, 9,
               [](ui::Window& w, int id) {
                   if (CMainFrame* f = frame(w)) f->TeacherView(db(w));
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(8, 5,
               [](ui::Window& w, int id) {
                   Launcher(w).SignInStudent();
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(9, 5,
               [](ui::Window& w, int id) {
                   // Buttons 9 to 11 call database dialogs that no menu row in this table reaches.
                   if (CDatabase* d = db(w)) d->AddOrSelectStudent();
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(10, 5,
               [](ui::Window& w, int id) {
                   // Uses the flag that ConfigureSoftware writes back from its dialog. A value of
                   // 1 goes to the cart checkout; any other value, with a database open, goes to
                   // adding a purchase. With no database open neither runs.
                   if (CDatabase* d = db(w); d && AppSettings().m_bShoppingCartFormat == 1) d->CheckoutShoppingCart();
                   else if (d) d->AddPurchaseForStudent();
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(11, 5,
               [](ui::Window& w, int id) {
                   if (CDatabase* d = db(w)) d->RecordPayment();
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(12, 5,
               [](ui::Window& w, int id) {
                   // Buttons 12 to 14 repeat the menu rows for the teacher grid, schedule -1, and
                   // room 'D'.
                   Launcher(w).OpenTeacherGrid();
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(13, 5,
               [](ui::Window& w, int id) {
                   Launcher(w).OpenScheduleGrid(-1);
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(14, 5,
               [](ui::Window& w, int id) {
                   Launcher(w).OpenRoomGrid('D');
                   Launcher(w).ButtonRan(id);
               }),
        ButtonRow(15, 5,
               [](ui::Window& w, int id) {
                   // The same mail list call, with 'C', as menu row 30063.
                   if (CMainFrame* f = frame(w)) f->MaillistView(db(w), 'C');
                   Launcher(w).ButtonRan(id);
               }),
    };
    return rows;
}

void CMainView::ShowCategories(char type, char mode)
{
    // Both characters are forwarded unchanged to the category dialog. The rows pass a type with
    // mode 0, 'B' with 'P' or 'S', or 0 and 0 for the whole list. Without a database nothing is
    // shown.
    if (m_pDB) m_pDB->ShowCategoryListDialog(type, mode);
}

void CMainView::OpenTeacherGrid()
{
    // The grid's parent is the frame, and the returned pointer is not kept. Ownership rests
    // entirely on the grid deleting itself, as the trailing comment says.
    if (m_pDB) new CTeacherGrid(Frame(), m_pDB.get());  // deletes itself when closed
}

void CMainView::OpenTeacherActivityGrid(char mode)
{
    // The mode is 'T' or 'S', as passed by the two performance rows.
    if (m_pDB) new CTeacherActivityGrid(Frame(), m_pDB.get(), mode);  // deletes itself when closed
}

void CMainView::ButtonRan(int id)
{
    // k undoes the id built by ButtonRow: id = kFirstButtonId + k.
    const int k = id - kFirstButtonId;
    // Splits k by eight, matching k = column * 8 + row. For example, k = 10 gives SelectButton(2,
    // 1), that is row 2 of column 1, and k = 7 gives SelectButton(7, 0).
    SelectButton(k % 8, k / 8);
}
