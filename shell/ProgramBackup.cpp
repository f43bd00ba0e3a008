/*
 * Writes the program's distribution to diskettes: it checks that the installer sits in the program
 * folder, asks the user to go on and for a drive, zips the program with whichever help files
 * exist, prepares the diskette, copies the installer to it, then spreads the zip over as many
 * diskettes as needed. Refresh is held from the drive prompt until copying ends, and a wait cursor
 * covers the copying. The steps chain through one flag, so the first failure skips the rest.
 * CMainView::OnProgramBackup runs it on the running program's own path.
 */
#include "shell/ProgramBackup.h"
#include "widgets/HelpContents.h"

#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/DisketteSet.h"
#include "common/FileCopy.h"
#include "common/Backup.h"
#include "common/ListHelpers.h"
#include "widgets/Prompts.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "widgets/ControlHelpers.h"
#include "platform/host/Drives.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "shell/MainView.h"

#include <optional>
#include <vector>
#include "database/StudioFileDoor.h"
#include "platform/host/FileActs.h"
#include "platform/host/Path.h"

namespace {

// The refresh hold of the program backup; the caller names differ as the command's do.
void HoldRefresh(bool on, const char* caller)
{
    // With no refresh hold registered, holding and releasing are both skipped.
    IRefreshHold* hold = GetRefreshHold();
    if (!hold) return;
    if (on) hold->DisableRefreshOn(caller);
    else hold->DisableRefreshOff(caller);
}

}  // namespace

int RunProgramBackup(const std::string& programPath)
{
    host::FileRoad fileRoad(door_road::kProgramBackup);
    const std::string installer = Format("%s\\%s", ProgramFolder.c_str(), kInstallerFileName);
    // Without the installer no diskette set could be installed, so nothing is written and 0 is
    // returned.
    if (!host::FileExists(installer)) {
        GetResponse(Format("Missing required file %s.", ShownPath(installer).c_str()), MB_OK);
        return 0;
    }
    if (GetResponse("This operation may require more than one diskette. You should label the diskettes with "
                    "numbers\nin the order they are created (e.g. labels like Disk1, Disk2, so that they can be "
                    "used in that\norder when you are reinstalling Dorvalquintex.\nContinue?",
                    MB_YESNO) != IDYES)
        return 0;
    HoldRefresh(true, "CMainView::OnProgramBackup");
    const std::string drive = PromptForString("Drive for copy", 1, "A", 'U');
    // An empty answer is a cancel; the hold taken just above is released before returning.
    if (drive.empty()) {
        HoldRefresh(false, "CMainView::OnExchangeProgramDiskettes");
        return 0;
    }
    // Only the first character counts: an answer of "A" gives targets "A:install" and "A:<zip
    // name>".
    const char letter = drive[0];
    host::BeginWaitCursor();
    const std::string base = StripExtension(programPath);
    // The program, its help file and the help's contents file (each when the program has it).
    std::vector<std::string> files = {programPath};
    for (const std::string& help : {HelpFileOf(programPath), HelpContentsFileOf(programPath)})
        if (host::FileExists(help)) files.push_back(help);
    // The zip sits beside the program under its base name, e.g. a program "prog.exe" gives
    // "prog.zip".
    const std::string zip = Format("%s.zip", base.c_str());
    // The program backup changes its zip in the program's folder and the files of the diskettes.
    host::FileRoad ownFiles(door_road::kProgramBackup,
                            host::FilesStartingWith({{host::DirectoryPart(zip), host::FileNamePart(zip)}}));
    // Each step runs only when every one before it succeeded; ZipFileList and FileCopyToFloppies
    // report success as 0, CopyFileWithRetry as kCopyDone.
    bool ok = ZipFileList(zip, files, 1) == 0;
    if (ok) ok = PrepareDiskette(letter);
    if (ok) ok = CopyFileWithRetry(installer, Format("%c:%s", letter, kInstallerFileName), 0, 0) == kCopyDone;
    if (ok) ok = FileCopyToFloppies(zip, Format("%c:%s", letter, GetFileNamePart(zip).c_str()), 0, 0, 1) == 0;
    // Released on success and failure alike, before any message below.
    HoldRefresh(false, "CMainView::OnProgramBackup");
    host::EndWaitCursor();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainView::OnProgramBackup to %c:, %s\n", letter, ok ? "done" : "failed");
    // The failures have been told in their own words; the closing advice follows success only.
    if (!ok) return 0;
    GetResponse("Now you can take diskette(s) to another computer, insert diskette 1 (Install program),\nrun "
                "the InstallDorvalquintex program, and follow the on-screen instructions.\nBe sure to insert "
                "the diskettes in sequence.",
                MB_OK);
    return 1;
}

void CMainView::OnProgramBackup() { RunProgramBackup(GetProgramExePath()); }
