/*
 * Runs the installer's main dialog: the user types a target folder, and Continue checks it,
 * creates it, brings the distribution zip into it, extracts it, adds the document templates and
 * offers a desktop shortcut. While this runs, the buttons are hidden and the status label shown;
 * every early exit shows the buttons again. For the length of OnOK, a file road admits only
 * program-named files directly inside the target folder. The system menu gains an About entry.
 */
#include "install/InstallDlg.h"

#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "install/DesktopShortcut.h"
#include "database/StudioFileDoor.h"
#include "database/StudioFilePolicy.h"
#include "install/InstallAboutDlg.h"
#include "platform/host/FileActs.h"
#include "platform/host/Path.h"
#include "install/InstallCopy.h"
#include "install/InstallPaths.h"
#include "install/ZipExtraction.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "widgets/ProgramIcon.h"

namespace {

// Dialog layout; the status label starts hidden and takes the buttons' place while installing.
const ui::DialogTemplate kInstallTemplate{CInstallDlg::IDD, "Dorvalquintex installation program",
                                          0, 0, {
    {ui::Ctl::Label, -1,
     "In the box below, type  the full path to the directory in which you want Dorvalquintex to "
     "be installed. The default path is ~/Dorvalquintex. You should click on the Continue button "
     "to accept the default unless you have some compelling reason not to."},
    {ui::Ctl::Edit, CInstallDlg::kTargetPathId, ""},
    {ui::Ctl::Label, CInstallDlg::kStatusId, " Status", ui::WS_HIDDEN},
    {ui::Ctl::DefButton, ui::IDOK, "Continue installation"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel installation"},
}};

}  // namespace

// The path box starts with the default target: home plus the program name, or empty when no home
// folder is known.
CInstallDlg::CInstallDlg(ui::Window* parent)
    : ui::Dialog(kInstallTemplate, parent), targetPath_(GetDefaultTargetFolder()), icon_(InstallerIcon())
{
}

bool CInstallDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // The empty item adds a separator before the About entry.
    AppendSystemMenuItem(0, "");
    AppendSystemMenuItem(kAboutCommand, "&About Install...");
    SetIcon(icon_, true);
    SetIcon(icon_, false);
    ShowDlgItem(kStatusId, false);
    return true;
}

void CInstallDlg::OnPaint(ui::DC& dc)
{
    if (!IsIconic()) {
        ui::Dialog::OnPaint(dc);
        return;
    }
    const ui::DCRect client = GetClientRect();
    // When minimised, the icon is centred in the client area; the +1 rounds an odd leftover up, so
    // a width of 37 with a 32-pixel icon gives x = 3.
    dc.DrawIcon((client.Width() - ui::Icon::kSize + 1) / 2, (client.Height() - ui::Icon::kSize + 1) / 2,
                icon_);
}

void CInstallDlg::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kTargetPathId, targetPath_);
}

bool CInstallDlg::OnSysCommand(uint32_t id)
{
    // The low four bits of the command are masked off before the comparison; any other command
    // returns false and is left to default handling.
    if ((id & 0xFFF0) != kAboutCommand)
        return false;
    CInstallAboutDlg about(this);
    about.DoModal();
    return true;
}

void CInstallDlg::ShowButtons(bool show)
{
    ShowDlgItem(ui::IDCANCEL, show);
    ShowDlgItem(ui::IDOK, show);
    ShowDlgItem(kStatusId, !show);
}

void CInstallDlg::OnOK()
{
    ShowButtons(false);
    // Reads the edit box into targetPath_; if that fails, the buttons come back and nothing else
    // happens.
    if (!UpdateData(true)) {
        ShowButtons(true);
        return;
    }
    std::string folder, message;
    if (!CheckTargetPath(targetPath_, folder, message)) {
        GetResponse(message, MB_OK);
        ShowButtons(true);
        return;
    }
    // The normalised folder replaces the typed text, so later joins use the trimmed path with ~
    // expanded.
    targetPath_ = folder;
    // Creates the folder and any missing parents, then makes it the current folder; if either step
    // fails, the attempt ends with the buttons shown again.
    if (!EnsureFolderPath(folder, "") || !host::SetCurrentFolder(folder)) {
        GetResponse(Format("Can't create folder %s", folder.c_str()), MB_OK);
        ShowButtons(true);
        return;
    }

    // The installer writes the program's own files in the target folder, and no file of a studio.
    const host::FileId into = host::IdentityOf(folder);
    // The road lives until OnOK returns. A path passes only if its directory part (the current
    // folder when it has none) is the same file as the target and its name is a program file name.
    host::FileRoad road(door_road::kInstall, [into](const std::string& path) {
        const std::string in = host::DirectoryPart(path);
        return host::IdentityOf(in.empty() ? std::string(".") : in) == into && CStudioFilePolicy::HasProgramFileName(path);
    });
    std::string zipName;
    // With no zip in the source folder, the user is told and the dialog still closes.
    if (FindZipFile(sourceFolder_, zipName) == 0) {
        GetResponse("Zip file not found.", MB_OK);
        EndDialog(ui::IDOK);
        return;
    }
    // Only full success goes on to the templates and the shortcut; copy or extraction errors were
    // already shown, and the dialog just closes.
    if (InstallFromZip(sourceFolder_, zipName) == 0) {
        InstallDocumentTemplates(sourceFolder_, folder);
        if (GetResponse("Do you want to create a desktop shortcut icon for Dorvalquintex?", MB_YESNO) == IDYES) {
            std::string launcher;
            // launcher receives the path even when creation fails, so the message can name it.
            if (!CreateDesktopShortcut(folder, kProgramName, &launcher))
                GetResponse(Format("Can't create the desktop shortcut %s", launcher.c_str()),
                            MB_OK);
        } else {
            GetResponse(Format("Installation complete. To start %s,\nrun program %s in folder %s",
                               kProgramName, kProgramName, folder.c_str()),
                        MB_OK);
        }
    }
    EndDialog(ui::IDOK);
}

int CInstallDlg::InstallFromZip(const std::string& sourceFolder, const std::string& zipName)
{
    // A zip name with a drive letter or a leading separator is used as it is; any other name is
    // taken relative to the source folder.
    const bool placed = host::DriveLetterOf(zipName) != 0 ||
                        (!zipName.empty() && host::IsSeparator(zipName[0]));
    const std::string source = placed ? zipName : host::JoinPath(sourceFolder, zipName);
    const std::string target = host::JoinPath(targetPath_, GetFileNamePart(zipName));
    // Started from the installation folder itself: the zip is already in place.
    if (!host::SameFile(source, target)) {
        // A failed or cancelled copy returns 1 here; otherwise extraction reads the zip from its
        // copy in the target folder.
        const int copied = CopyOrRecombineFile(source, target, 0);
        if (copied > 0)
            return copied;
    }
    return UnzipArchive(target, targetPath_);
}
