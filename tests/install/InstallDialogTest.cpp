/*
 * Drives the installer's dialog and application object end to end against a scratch home folder.
 * Each test builds a distribution zip, either beside the installer or split across diskette
 * folders, and queues message-box answers. It then queues a script that fills in and clicks the
 * modal dialog and runs it through `Install` or `CInstallApp`. Afterwards it checks the boxes
 * shown, the installed files with their times and modes, the desktop entry and the working
 * directory. The script has to be queued before `DoModal`, because the modal run takes it from
 * `Hooks()`.
 */
#include "InstallTestSupport.h"

#include "install/InstallApp.h"
#include "install/InstallDlg.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Process.h"
#include "platform/ui/RecordingDC.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Size of each full piece when the zip is split across diskettes; three-diskette tests write two
// pieces of this size and put the remainder on the last one.
constexpr uint32_t kDialogPiece = host::kDisketteCapacity - 5000;
// Modification time given to the zip entries; `ExpectInstalled` checks that the unzipped files
// carry it back.
constexpr time_t kMay2021 = 1620900000;
// The request for the next diskette starts with this text; its technical line follows.
const std::string kNext = "Insert next  diskette and click OK.";

std::string NextDiskette(size_t offset, size_t size, size_t total)
{
    // The offset and sizes are cast to unsigned to match the %u conversions.
    return Format("Insert next  diskette and click OK.\n[Technical info: Current offset %u, size "
                  "of last block %u, file size %u]",
                  static_cast<unsigned>(offset), static_cast<unsigned>(size),
                  static_cast<unsigned>(total));
}

// Fixture helpers for building a distribution zip, driving the dialog once, and checking the
// installed files.
class InstallDialogTest : public InstallTest {
protected:
    // The distribution: the program, its help and help contents, and a bulky data file.
    std::vector<ZipItem> Distribution(size_t dataSize = 1000)
    {
        // The program gets mode 0100755 so the installed copy must keep an owner execute bit; the
        // help and data files differ in time so each mtime check tells them apart.
        return {
            {"Dorvalquintex", "#!program", kMay2021, 0100755},
            {"Dorvalquintex.htm", "<html>help</html>", kMay2021 + 7200, 0100644},
            {"Dorvalquintex.cnt", "0 contents\r\n", kMay2021 + 7200, 0100644},
            {"Studio.dat", MakeData(dataSize, 3), kMay2021 + 86400, 0100644},
        };
    }

    // Runs the dialog: types `target` (unless null), clicks Continue and checks where it ended.
    int Install(const std::string& source, const char* target, bool endsDialog = true)
    {
        // The script is captured by value and runs when `DoModal` below shows the dialog; a null
        // target leaves the default path in the edit box.
        Hooks().dialogScripts.push_back([=](ui::Dialog& d) {
            if (target != nullptr)
                ui::test::SetText(d, CInstallDlg::kTargetPathId, target);
            ui::test::Click(d, ui::IDOK);
            // `endsDialog` is false for rejected paths, where the dialog stays open after the OK
            // click.
            EXPECT_EQ(d.HasEnded(), endsDialog);
            // A dialog left open is cancelled so `DoModal` returns and the caller sees `IDCANCEL`.
            if (!d.HasEnded()) {
                // The buttons are back for another try.
                EXPECT_TRUE(d.GetDlgItem(ui::IDOK)->IsWindowVisible());
                EXPECT_TRUE(d.GetDlgItem(ui::IDCANCEL)->IsWindowVisible());
                ui::test::Click(d, ui::IDCANCEL);
            }
        });
        CInstallDlg dialog;
        // Overrides the default source folder, which the StartsInItsOwnFolder test shows is the
        // executable's folder plus a slash.
        dialog.SetSourceFolder(source);
        return dialog.DoModal();
    }

    void ExpectInstalled(const std::string& folder, size_t dataSize = 1000)
    {
        EXPECT_EQ(Read(folder + "/Dorvalquintex"), "#!program");
        EXPECT_EQ(Read(folder + "/Dorvalquintex.htm"), "<html>help</html>");
        EXPECT_EQ(Read(folder + "/Dorvalquintex.cnt"), "0 contents\r\n");
        // Compared with == inside `EXPECT_TRUE` so that a failure reports the expression rather
        // than printing the large data string.
        EXPECT_TRUE(Read(folder + "/Studio.dat") == MakeData(dataSize, 3));
        struct stat st{};
        // ASSERT stops here if stat fails, so `st` is never read uninitialised.
        ASSERT_EQ(stat(Path(folder + "/Dorvalquintex").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, kMay2021);
        EXPECT_TRUE(st.st_mode & S_IXUSR);
        ASSERT_EQ(stat(Path(folder + "/Studio.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, kMay2021 + 86400);
    }
};

TEST_F(InstallDialogTest, InstallFromAFolderWithAShortcut)
{
    fs::create_directories(Path("dist"));
    WriteZip(Path("dist/Dorvalquintex.zip"), Distribution());
    // `IDYES` answers the desktop-shortcut question, the only box this install shows.
    Answer({ui::IDYES});
    // Two levels of the target are missing.
    EXPECT_EQ(Install(Prog("dist") + "/", (Home() + "/Apps/Studio/Dorvalquintex").c_str()),
              ui::IDOK);

    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Do you want to create a desktop shortcut icon for Dorvalquintex?"});
    ExpectInstalled("home/Apps/Studio/Dorvalquintex");
    // The zip is copied into the target and left there after unpacking.
    EXPECT_TRUE(Exists("home/Apps/Studio/Dorvalquintex/Dorvalquintex.zip"));
    // The install leaves the process's working directory set to the target folder.
    EXPECT_EQ(fs::current_path(), Path("home/Apps/Studio/Dorvalquintex"));

    const std::string folder = Home() + "/Apps/Studio/Dorvalquintex";
    // Exec is quoted and Path is the target folder, both built from the absolute home path.
    EXPECT_EQ(Read("home/Desktop/Dorvalquintex.desktop"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Dorvalquintex\n"
              "Comment=Dorvalquintex\n"
              "Exec=\"" + folder + "/Dorvalquintex\"\n"
              "Path=" + folder + "\n"
              "Terminal=false\n");
    // The desktop entry must carry an owner execute permission bit.
    EXPECT_NE(fs::status(Path("home/Desktop/Dorvalquintex.desktop")).permissions() &
                  fs::perms::owner_exec,
              fs::perms::none);
}

TEST_F(InstallDialogTest, DefaultFolderAndNoShortcutEndsWithTheCompletionMessage)
{
    fs::create_directories(Path("dist"));
    WriteZip(Path("dist/Dorvalquintex.zip"), Distribution());
    // `IDNO` declines the shortcut, then `IDOK` closes the completion message that follows.
    Answer({ui::IDNO, ui::IDOK});
    EXPECT_EQ(Install(Prog("dist"), nullptr), ui::IDOK);
    // Index 1 is the completion message, shown after the shortcut question at index 0.
    EXPECT_EQ(Shown()[1], "Installation complete. To start Dorvalquintex,\nrun program "
                          "Dorvalquintex in folder " + Home() + "/Dorvalquintex");
    ExpectInstalled("home/Dorvalquintex");
    // Declining the shortcut means no Desktop folder is created.
    EXPECT_FALSE(Exists("home/Desktop"));
}

TEST_F(InstallDialogTest, DocumentTemplatesBesideTheInstallerAreInstalledWithoutReplacingTheStudios)
{
    fs::create_directories(Path("dist"));
    WriteZip(Path("dist/Dorvalquintex.zip"), Distribution());
    // RTF templates lying beside the zip are copied along with the unpacked files.
    for (const char* name : {"Contract.rtf", "Invoice.rtf", "Receipt.rtf"})
        Write(std::string("dist/") + name, std::string("{\\rtf1 shipped ") + name + "}");
    // The studio already keeps an invoice of its own.
    fs::create_directories(Path("home/Dorvalquintex"));
    // An existing template of the same name must survive the install unchanged.
    Write("home/Dorvalquintex/Invoice.rtf", "{\\rtf1 our own invoice}");
    Answer({ui::IDNO, ui::IDOK});
    EXPECT_EQ(Install(Prog("dist"), nullptr), ui::IDOK);
    ExpectInstalled("home/Dorvalquintex");
    EXPECT_EQ(Read("home/Dorvalquintex/Contract.rtf"), "{\\rtf1 shipped Contract.rtf}");
    EXPECT_EQ(Read("home/Dorvalquintex/Receipt.rtf"), "{\\rtf1 shipped Receipt.rtf}");
    EXPECT_EQ(Read("home/Dorvalquintex/Invoice.rtf"), "{\\rtf1 our own invoice}");
}

TEST_F(InstallDialogTest, StartedFromTheTargetFolderItself)
{
    fs::create_directories(Path("home/Dorvalquintex"));
    WriteZip(Path("home/Dorvalquintex/Dorvalquintex.zip"), Distribution());
    Answer({ui::IDNO, ui::IDOK});
    // Source and target are the same folder and the zip is already in place; only the shortcut
    // question and completion box appear, so no copy error is reported.
    EXPECT_EQ(Install(Home() + "/Dorvalquintex/", nullptr), ui::IDOK);
    EXPECT_EQ(Shown().size(), 2u);
    ExpectInstalled("home/Dorvalquintex");
}

// Each typed path is rejected with exactly one message, and the dialog stays open until the script
// cancels it.
TEST_F(InstallDialogTest, BadTargetPathsKeepTheDialogOpen)
{
    const struct {
        const char* typed;
        std::string message;
    } cases[] = {
        {"", "No path name given"},
        {"Dorvalquintex", "Invalid path"},
        {"apps/Dorvalquintex", "Invalid path, should have format " + Home() + "/FolderName"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so `Shown()` holds only this case's message.
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        // No dist folder exists here, so the rejection must come before the source is looked at.
        EXPECT_EQ(Install(Prog("dist"), c.typed, false), ui::IDCANCEL) << c.typed;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.typed;
    }
}

TEST_F(InstallDialogTest, TargetThatCannotBeMadeIsReported)
{
    // A file where a folder is needed makes creating the target fail.
    Write("home/blocker", "a file where a folder should go");
    Answer({ui::IDOK});
    EXPECT_EQ(Install(Prog("dist"), (Home() + "/blocker/Dorvalquintex").c_str(), false),
              ui::IDCANCEL);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Can't create folder " + Home() +
                                                "/blocker/Dorvalquintex"});
}

TEST_F(InstallDialogTest, NoZipBesideTheInstallerEndsTheDialog)
{
    Write("dist/readme.txt", "");
    Answer({ui::IDOK});
    EXPECT_EQ(Install(Prog("dist"), nullptr), ui::IDOK);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Zip file not found."});
    // The target folder is created before the zip is looked for, so it exists even though nothing
    // is installed.
    EXPECT_TRUE(fs::is_directory(Path("home/Dorvalquintex")));
}

TEST_F(InstallDialogTest, DamagedZipEndsWithoutTheCompletionMessage)
{
    Write("dist/Dorvalquintex.zip", "PK but not really");
    Answer({ui::IDOK});
    EXPECT_EQ(Install(Prog("dist"), nullptr), ui::IDOK);
    // The message names the zip's copy inside the target, showing that the zip is copied before
    // unzipping; no shortcut or completion box follows.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error in unZIPping " + Home() +
                                                "/Dorvalquintex/Dorvalquintex.zip"});
}

TEST_F(InstallDialogTest, InstallFromThreeDiskettesRefusingAWrongOne)
{
    // A zip of three diskettes: two full pieces and the rest.
    WriteZip(Path("whole.zip"), Distribution(2 * kDialogPiece + 100000));
    const std::string zip = Read("whole.zip");
    // Ensures the subtraction below cannot wrap around below zero.
    ASSERT_GT(zip.size(), 2 * kDialogPiece);
    // Size of the third diskette's piece, which is whatever the two full pieces leave over.
    const uint32_t last = static_cast<uint32_t>(zip.size()) - 2 * kDialogPiece;
    // Diskette index, offset into the zip, and piece length for each of the three parts.
    WriteDiskette("d1", "Dorvalquintex.zip", zip, 0, 0, kDialogPiece);
    WriteDiskette("d2", "Dorvalquintex.zip", zip, 1, kDialogPiece, kDialogPiece);
    WriteDiskette("d3", "Dorvalquintex.zip", zip, 2, 2 * kDialogPiece, last);
    Write("d1/install", "the installer");
    InsertDiskette("d1");

    // The user puts in the third diskette first, then the right ones.
    ChangeDiskettesAt(kNext, {"d3", "d2", "d3"});
    // In order: OK with the wrong diskette (d3) in the drive, YES to retry, OK again with d2, OK
    // with d3, NO to the shortcut, OK to the completion box; each next-diskette prompt swaps in
    // the following folder from the list above.
    Answer({ui::IDOK, ui::IDYES, ui::IDOK, ui::IDOK, ui::IDNO, ui::IDOK});
    EXPECT_EQ(Install("A:\\", nullptr), ui::IDOK);

    // The first prompt is shown twice, once before the refused diskette and once on retry; the
    // second prompt's offset moves on by one piece.
    const std::string first = NextDiskette(0, kDialogPiece, zip.size());
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           first, "Can't read recombine information file. Try again?", first,
                           NextDiskette(kDialogPiece, kDialogPiece, zip.size()),
                           "Do you want to create a desktop shortcut icon for Dorvalquintex?",
                           "Installation complete. To start Dorvalquintex,\nrun program "
                           "Dorvalquintex in folder " + Home() + "/Dorvalquintex"}));
    // The pieces are joined back into a byte-identical zip in the target.
    EXPECT_TRUE(Read("home/Dorvalquintex/Dorvalquintex.zip") == zip);
    ExpectInstalled("home/Dorvalquintex", 2 * kDialogPiece + 100000);
}

TEST_F(InstallDialogTest, GivingUpOnTheNextDisketteInstallsNothing)
{
    WriteZip(Path("whole.zip"), Distribution(kDialogPiece + 1000));
    const std::string zip = Read("whole.zip");
    WriteDiskette("d1", "Dorvalquintex.zip", zip, 0, 0, kDialogPiece);
    InsertDiskette("d1");
    // The second answer declines the retry, so the installation stops without joining the pieces.
    Answer({ui::IDOK, ui::IDNO});  // the same diskette is still in the drive
    EXPECT_EQ(Install("A:\\", nullptr), ui::IDOK);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           NextDiskette(0, kDialogPiece, zip.size()),
                           "Can't read recombine information file. Try again?"}));
    // After giving up, no partial zip is left in the target.
    EXPECT_FALSE(Exists("home/Dorvalquintex/Dorvalquintex.zip"));
}

// The app's `InitInstance` opens the dialog with its defaults; the script only inspects the dialog
// and then cancels it.
TEST_F(InstallDialogTest, StartsInItsOwnFolderWithTheDefaultTarget)
{
    Hooks().dialogScripts.push_back([](ui::Dialog& d) {
        EXPECT_EQ(d.GetTemplateId(), CInstallDlg::IDD);
        EXPECT_EQ(d.GetWindowText(), "Dorvalquintex installation program");
        auto& dialog = dynamic_cast<CInstallDlg&>(d);
        // The default source folder is the executable's folder with a trailing slash.
        EXPECT_EQ(dialog.GetSourceFolder(), host::ExecutableFolder() + "/");
        EXPECT_EQ(d.GetDlgItemText(CInstallDlg::kTargetPathId),
                  std::string(std::getenv("HOME")) + "/Dorvalquintex");
        EXPECT_FALSE(d.GetDlgItem(CInstallDlg::kStatusId)->IsWindowVisible());
        ui::test::Click(d, ui::IDCANCEL);
    });
    CInstallApp app;
    // `InitInstance` returns false once the dialog has closed.
    EXPECT_FALSE(app.InitInstance());
    // `dialogsRun` records the template id of each dialog run, and here only one dialog ran.
    EXPECT_EQ(Hooks().dialogsRun, std::vector<int>{CInstallDlg::IDD});
    EXPECT_TRUE(Shown().empty());
}

// The system menu, icons and painting are checked while the dialog runs modally.
TEST_F(InstallDialogTest, SystemMenuAboutOpensTheAboutBoxAndTheIconIsSet)
{
    Hooks().dialogScripts.push_back([](ui::Dialog& d) {
        auto& dialog = dynamic_cast<CInstallDlg&>(d);
        using Items = std::vector<std::pair<uint32_t, std::string>>;
        // A separator entry (0, empty text) precedes the About command.
        EXPECT_EQ(dialog.GetSystemMenuItems(), (Items{{0, ""}, {0x10, "&About Install..."}}));
        EXPECT_FALSE(dialog.GetIcon(true).IsNull());
        // The small icon and the drag icon carry the same letters.
        EXPECT_EQ(dialog.GetIcon(false).Letters(), dialog.OnQueryDragIcon().Letters());
        // Queued from inside the outer script, so it becomes the script for the about box opened
        // by the next call.
        Hooks().dialogScripts.push_back([](ui::Dialog& about) {
            EXPECT_EQ(about.GetWindowText(), "About Install");
            ui::test::Click(about, ui::IDOK);
        });
        EXPECT_TRUE(ui::test::ChooseSystemMenuItem(dialog, CInstallDlg::kAboutCommand));
        EXPECT_FALSE(dialog.OnSysCommand(0xF060));

        // Minimised, the dialog draws its icon in the middle of its client area.
        ui::RecordingDC shown;
        dialog.OnPaint(shown);
        // While the dialog is not minimised, painting draws no icon.
        EXPECT_TRUE(shown.Model().pages.back().icons.empty());
        dialog.GetWidget()->showMinimized();
        ASSERT_TRUE(dialog.IsIconic());
        {
            ui::RecordingDC iconic;
            dialog.OnPaint(iconic);
            const ui::DCRect client = dialog.GetClientRect();
            ASSERT_EQ(iconic.Model().pages.back().icons.size(), 1u);
            // The icon is centred in the client area; for example, a client width of 200 gives x =
            // (200 − 31) / 2 = 84 with integer division.
            EXPECT_EQ(iconic.Model().pages.back().icons[0].x, (client.Width() - 31) / 2);
            EXPECT_EQ(iconic.Model().pages.back().icons[0].y, (client.Height() - 31) / 2);
        }
        // The window is restored before cancelling, so the dialog closes from its normal state.
        dialog.GetWidget()->showNormal();
        ui::test::Click(d, ui::IDCANCEL);
    });
    CInstallDlg dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    // The second entry is the about box's template, run from inside the main dialog.
    EXPECT_EQ(Hooks().dialogsRun, (std::vector<int>{CInstallDlg::IDD, 100}));
}

}  // namespace

// The installer runs with the program's file door: into a folder that holds a studio it installs
// the program, and the studio's database, users file, backups, database copy and archives keep
// their bytes even when the zip carries files of those names; the clerk is told.
TEST_F(InstallDialogTest, AStudioInTheTargetFolderKeepsItsFiles)
{
    // Names of the studio's own files; the zip below carries entries with the same names but
    // different bytes.
    const std::vector<std::string> studio = {"studio.rgs", "studio.PKA", "studio.ZPB", "arc_studio_12_14_2026.pak"};
    std::vector<ZipItem> items = Distribution();
    fs::create_directories(Path("home/Dorvalquintex"));
    for (const std::string& name : studio) {
        Write("home/Dorvalquintex/" + name, "the studio's " + name);
        // Zip entries that collide with the studio's files, carrying other contents.
        items.push_back({name, "from the zip", kMay2021, 0100644});
    }
    fs::create_directories(Path("dist"));
    WriteZip(Path("dist/Dorvalquintex.zip"), items);
    // The script accepts the default target without typing anything.
    Hooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    Hooks().declineUnexpectedBoxes = true;
    // Eight OK answers are queued for the boxes the install shows; the check below only requires
    // that at least one box appeared.
    for (int i = 0; i < 8; ++i) Answer({ui::IDOK});
    CInstallApp app;
    // The source folder is set on the app, which passes it to the dialog it runs.
    app.SetSourceFolder(Prog("dist"));
    EXPECT_FALSE(app.InitInstance());
    // Each studio file keeps its own bytes, whatever the zip held under the same name.
    for (const std::string& name : studio) EXPECT_EQ(Read("home/Dorvalquintex/" + name), "the studio's " + name);
    EXPECT_FALSE(Shown().empty());
    // Answers left unused are dropped.
    Hooks().messageBoxAnswers.clear();
    // The door goes with the installer.
    EXPECT_TRUE(host::DeleteFile(Prog("home/Dorvalquintex/studio.PKA")));
}
