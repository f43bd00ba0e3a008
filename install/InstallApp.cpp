#include "install/InstallApp.h"

#include "database/StudioFilePolicy.h"
#include "install/InstallDlg.h"
#include "install/InstallPaths.h"
#include "platform/ui/Application.h"

bool CInstallApp::InitInstance()
{
    // A studio's files in the target folder change only on the door's roads, as in the program.
    CStudioFilePolicy::Install();
    CInstallDlg dialog;
    dialog.SetSourceFolder(sourceFolder_.empty() ? GetInstallerFolder() : sourceFolder_);
    ui::Application* app = ui::Application::Instance();
    if (app != nullptr)
        app->SetMainWindow(&dialog);
    dialog.DoModal();
    if (app != nullptr)
        app->SetMainWindow(nullptr);
    CStudioFilePolicy::Uninstall();
    return false;
}

int RunInstaller(int argc, char** argv)
{
    ui::Application app(argc, argv);
    app.SetTitle("Install");
    CInstallApp install;
    install.InitInstance();
    return 0;
}
