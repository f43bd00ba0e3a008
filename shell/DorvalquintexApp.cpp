#include "shell/DorvalquintexApp.h"

#include "database/StudioFilePolicy.h"

#include "shell/PictureDisplay.h"
#include "widgets/AppHelpers.h"
#include "views/FrameHelp.h"
#include "views/ReportWindows.h"
#include "views/ScrollBase.h"
#include "reports/Reports.h"

#include "database/LanServer.h"
#include "dialogs/DatabaseDialogs.h"
#include "dialogs/DialogPaymentEdit.h"
#include "dialogs/DialogSelfCheckinSelect.h"
#include "dialogs/PrinterChoice.h"
#include "reports/DialogPrintCheck.h"

#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/host/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/PrinterDC.h"
#include "database/StudioFileDoor.h"
#include "widgets/ProgramIcon.h"
#include "widgets/WindowList.h"
#include "shell/AboutDlg.h"
#include "widgets/AppHelpers.h"
#include "shell/ExitSignals.h"
#include "shell/MainFrame.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"

CDorvalquintexApp::CDorvalquintexApp() : m_Mutex("DorvalquintexMutex")
{
    RestartDiagnosticClock();
    BaseDate = MakeDate(1996, 1, 1, 0, 0);
    DefaultLabelFormat = stLabelFormat();
}

CDorvalquintexApp::~CDorvalquintexApp()
{
    if (m_bFilePolicyInstalled) CStudioFilePolicy::Uninstall();
}

bool CDorvalquintexApp::InitApplication()
{
    m_Mutex.Acquire();
    return true;
}

bool CDorvalquintexApp::InitInstance()
{
    OsKind = GetOsKind();
    if (OsKind == 0) {
        GetResponse("The operating system on your computer is not compatible with Dorvalquintex.", MB_OK);
        return false;
    }
    if (!m_Mutex.IsHeld()) {
        if (m_Mutex.IsHeldByAnother())
            GetResponse("Dorvalquintex is already running!", MB_OK);
        else
            GetResponse(Format("Dorvalquintex cannot start: its lock file in %s cannot be made or locked.",
                               host::SingleInstance::LockFolder().c_str()),
                        MB_OK);
        return false;
    }
    ProgramFolder = m_sProgramFolder.empty() ? host::ExecutableFolder() : m_sProgramFolder;
    // The files the program writes to the current folder land beside the program.
    if (!ProgramFolder.empty()) host::SetCurrentFolder(ProgramFolder);
    if (ui::Application* app = ui::Application::Instance()) {
        app->SetTitle("Dorvalquintex");
        app->SetIcon(ProgramIcon());
    }
    SetDefaultDatabaseUi(&CDatabaseDialogs::Instance());
    // From here on a file of a studio is changed only on the door's roads.
    CStudioFilePolicy::Install();
    m_bFilePolicyInstalled = true;
    // A wait on another desk's lock shows the wait box once it lasts.
    InstallWaitForOthersBox();
    // The list views' commands: the database's editors and the dialogs they open.
    ListViewOperations() = DefaultListViewOperations();
    InstallReportWindows();
    // Help topics (the Help commands, F1) in the program's own HTML window.
    InstallHelpWindow();
    CReports::s_fnPrintSetup = [] { return &AppSettings().m_PrinterDef; };
    // A report printed to a PDF file is offered a place among the studio's files.
    ui::PrinterDC::SetPrintFileFolder([] { return DataFolder(); });
    // A PDF file is written beside the name given and put in place through the door; a web page
    // view shows a studio's files only after the log-on.
    CStudioFileDoor::InstallWindowDoors([] {
        return MainFrame != nullptr ? static_cast<const CDatabase*>(MainFrame->GetLauncher().GetDatabase()) : nullptr;
    });
    // Name tags go to the label printer the clerk set up in Configure.
    CDialogSelfCheckinSelect::NameTagPrinter() = [] { return AppSettings().m_LabelPrinterDef.sDevice; };
    // "Print receipt" and "Print contract" of the payment dialogs and the purchase sheet.
    CReports::InstallDocumentPrinters();
    // "Print check" of the payment dialogs opens the cheque dialog.
    CDialogPaymentEdit::CheckPrinterSeam() = [](CDatabase& database, const stCheckData& check) {
        CDialogPrintCheck dialog(&database, &check);
        dialog.DoModal();
    };
    // A person's picture in a window of its own (the window deletes itself).
    ShowPictureWindow = [](const std::string& path, double seconds) {
        auto* display = new CPictureDisplay();
        if (!display->CreateDisplayWindow(path)) {
            delete display;
            return;
        }
        display->ShowPicture(path, seconds);
    };

    m_pMainFrame = std::make_unique<CMainFrame>();
    MainFrame = m_pMainFrame.get();
    if (!m_pMainFrame->CreateMainFrame()) {
        GetResponse("Error in creating main window!", MB_OK);
        MainFrame = nullptr;
        m_pMainFrame.reset();
        return false;
    }
    if (ui::Application* app = ui::Application::Instance()) app->SetMainWindow(m_pMainFrame.get());

    CSettingsFile& settings = AppSettings();
    settings.m_fnStatusPanesChanged = [this] {
        if (m_pMainFrame) m_pMainFrame->SetStatusPanes();
    };
    const std::string last = settings.LoadConfig(ProgramFolder);
    m_bConfigRead = true;
    // The program's own default printer; the system's default is never changed.
    SetDefaultPrinter(settings.m_PrinterDef.sDevice);
    if (DiagnosticLevel > 0 && !IsDiagnosticFileOpen()) OpenDiagnosticFile();

    // The network needs no start-up here; the LAN side reports its own failures.
    SocketsFailed = false;

    if (settings.m_nWindowMode == CSettingsFile::kShowMaximized) m_pMainFrame->ShowMaximized();
    else m_pMainFrame->ShowWindow(true);
    m_pMainFrame->UpdateWindow();
    // The end of the session: what ExitInstance does, then the process ends where it stands.
    m_pMainFrame->m_fnEndProcess = [this] {
        m_Mutex.Release();
        if (m_bConfigRead) AppSettings().SaveConfig(ProgramFolder, CurrentDatabasePath);
        if (DiagnosticLevel > 0) WriteDiagnosticString("CDorvalquintexApp ended by the session\n");
        CloseDiagnosticFile();
        EndProcessNow(0);
    };
    InstallExitSignalHandlers();
    // A run that ended without its exit (killed, crashed) left its database marked open here.
    // Only this computer's run counts: another desk sharing the program's folder may be running.
    const bool ownRun = settings.m_sOpenComputer.empty() || settings.m_sOpenComputer == GetThisComputerName();
    const std::string leftOpen =
        settings.m_bOpenDatabaseChanged && ownRun ? settings.m_sOpenDatabase : std::string();
    settings.m_sOpenDatabase.clear();
    settings.m_bOpenDatabaseChanged = 0;
    settings.m_sOpenComputer.clear();
    m_pMainFrame->GetLauncher().OnOpenView(last);
    // An open that failed or was cancelled keeps the last database for the next start.
    if (CurrentDatabasePath.empty()) CurrentDatabasePath = last;
    if (!leftOpen.empty()) m_pMainFrame->GetLauncher().OfferBackupLeftByUncleanEnd(leftOpen);
    return true;
}

int CDorvalquintexApp::ExitInstance()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CDorvalquintexApp::ExitInstance()\n");
    m_Mutex.Release();
    if (m_bConfigRead) {
        AppSettings().SaveConfig(ProgramFolder, CurrentDatabasePath);
        AppSettings().m_fnStatusPanesChanged = nullptr;
        m_bConfigRead = false;
    }
    CloseDiagnosticFile();
    if (m_pMainFrame && m_pMainFrame->IsCreated()) m_pMainFrame->DestroyWindow();
    MainFrame = nullptr;
    m_pMainFrame.reset();
    return 0;
}

int CDorvalquintexApp::Run()
{
    InitApplication();
    int code = 0;
    if (InitInstance()) {
        if (ui::Application* app = ui::Application::Instance()) code = app->Run();
    }
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

void CDorvalquintexApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainFrame.get());
    dlg.DoModal();
}
