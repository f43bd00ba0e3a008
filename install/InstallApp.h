#pragma once

#include <string>
// The installer's application: runs its one dialog, then the program ends.

class CInstallApp {
public:
    // Runs the installation dialog with the installer's own folder (or the one set) as the source
    // folder, the program's file door installed as the program installs it. Always false: nothing
    // runs after the dialog.
    bool InitInstance();
    void SetSourceFolder(const std::string& folder) { sourceFolder_ = folder; }

private:
    std::string sourceFolder_;
};

// The installer program: the application object, then the dialog. The exit code.
int RunInstaller(int argc, char** argv);
