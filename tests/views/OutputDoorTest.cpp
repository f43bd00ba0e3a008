// Every command that writes a file the clerk names, against files it must never write: the open
// database, its users file, another desk's open database, and a file of another program that the
// clerk chooses not to replace. The commands are the door's own list of output roads.

#include "ViewsFixture.h"

#include "common/DataPaths.h"
#include "database/StudioFileDoor.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/PrinterDC.h"
#include "reports/PageLinePrint.h"
#include "reports/PrintSpoolFile.h"
#include "reports/WeeklyClassesPage.h"
#include "views/DatabaseView.h"
#include "views/FrameWndReport.h"
#include "views/RtfViewer.h"
#include "views/SpreadsheetGrid.h"

#include <map>
#include <sys/stat.h>

namespace {

// Id of the text box in the name prompt; the drivers type the clerk's file name into it before
// pressing OK.
constexpr int kPromptEdit = 1254;
// Fragment every refusal must contain. The dump test checks the whole message: the path, then this
// text, then " please choose another file name."
const char* const kRefusal = " is a database or registration file of this program.\nNothing was written to it;";

// Compares a target by its whole byte content before and after a command, so any write, truncation
// or append shows up as a difference.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Gives 0 when stat fails. A file that is renamed into place gets a new inode, so an equal inode
// together with equal content shows the very same file was left alone. A hard link shares its
// inode with the file it names.
ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class OutputDoorTest : public ViewsTest {
protected:
    // Builds three targets beside the open database: a users file with known text, a second
    // database initialised in desk2, and a text file standing for another program's file.
    void SetUp() override
    {
        ViewsTest::SetUp();
        AddPerson("Able", "Ann");
        std::ofstream(UsersPath(), std::ios::binary) << "users of the studio";
        std::filesystem::create_directory(folder_ + "/desk2");
        other_ = std::make_unique<CDatabase>();
        // ASSERT stops the set-up if the second database cannot be opened, since the "another
        // desk" target would then mean nothing.
        ASSERT_NE(other_->OpenDB(folder_ + "/desk2/other.dbs", 1), 0);
        other_->SetDefaults();
        other_->InitializeDatabaseFile();
        // The other desk's database under a name that says nothing of what it is.
        std::filesystem::create_hard_link(folder_ + "/desk2/other.dbs", folder_ + "/other desk");
        // Known text, so that any write through a command shows up as changed content.
        std::ofstream(folder_ + "/letter.txt", std::ios::binary) << "a letter of another program";
    }
    // The second database is closed and file-dialog scripting is switched off before the base
    // tear-down, so answers set by the drivers do not reach the next test.
    void TearDown() override
    {
        other_.reset();
        ui::test::GetHooks().scriptFileDialogs = false;
        ViewsTest::TearDown();
    }
    std::string UsersPath() const { return folder_ + "/studio.rgs"; }

    // Runs the road's command with the clerk naming `target`; false when the road cannot name
    // that file at all.
    using Driver = std::function<bool(const std::string& target)>;
    // Each driver queues the scripted answers the command will meet, then runs the command. The
    // caller's queued message-box answer covers the refusal or overwrite question that follows.
    std::map<OutputRoad, Driver> Drivers()
    {
        // The next file dialog returns `path` as if the clerk had picked it.
        auto answerFileDialog = [](const std::string& path) {
            ui::test::Hooks& hooks = ui::test::GetHooks();
            hooks.scriptFileDialogs = true;
            hooks.fileDialogAnswers = {path};
        };
        // The next dialog gets `text` in its prompt box and is closed with OK.
        auto answerPrompt = [](const std::string& text) {
            Script([text](ui::Dialog& d) {
                ui::test::SetText(d, kPromptEdit, text);
                ui::test::Click(d, ui::IDOK);
            });
        };
        std::map<OutputRoad, Driver> drivers;
        drivers[OutputRoad::DatabaseDump] = [this, answerPrompt](const std::string& target) {
            CDatabaseView view;
            view.Attach(db_.get(), 0);
            answerPrompt(target);
            view.OnCommand(CDatabaseView::kCmdDump, 0);
            return true;
        };
        drivers[OutputRoad::ReportText] = [answerFileDialog](const std::string& target) {
            CFrameWndReport report;
            answerFileDialog(target);
            report.SaveTextFile();
            return true;
        };
        // Writes a two-line IIF source in the data folder first. This is why "sheet.iif" appears
        // in the final listing of the folder.
        drivers[OutputRoad::SpreadsheetSave] = [this, answerFileDialog](const std::string& target) {
            const std::string source = folder_ + "/sheet.iif";
            std::ofstream(source, std::ios::binary) << "!CUST\tNAME\r\nCUST\tZelda Quill\r\n";
            auto* grid = new CSpreadsheetGrid(frame_.get(), db_.get(), source);
            answerFileDialog(target);
            grid->SaveFile(',');
            grid->SendCommand(30055);
            // The grid was made with new and is not deleted here. Windows already destroyed are
            // reclaimed through the test hook.
            ui::test::DeleteDestroyedWindows();
            return true;
        };
        // This road takes the path directly, so no dialog is scripted.
        drivers[OutputRoad::RichTextSave] = [](const std::string& target) {
            CRtfViewerFrame viewer(false);
            viewer.SaveFile(target);
            return true;
        };
        drivers[OutputRoad::WeeklyClassesPage] = [this](const std::string& target) {
            // The page is always "<name>.htm" in the data folder: the target is reached under
            // that name as another name of the same file.
            if (target == UsersPath()) return false;
            const std::string saved = DatabaseFolder;
            // The page is written under the data folder, so the folder is pointed at the test
            // folder for this call and restored after it.
            DatabaseFolder = folder_;
            const std::string link = folder_ + "/linked.htm";
            // "linked.htm" becomes a second name for the target. Typing "linked" in the prompt
            // makes the page's own name land on the target's inode.
            std::filesystem::create_hard_link(target, link);
            Script([](ui::Dialog& d) {
                ui::test::SetText(d, kPromptEdit, "linked");
                ui::test::Click(d, ui::IDOK);
            });
            CTextArray2D grid;
            SaveWeeklyClassesPage("Classes", grid);
            // The extra name is removed so that the final listing of the folder sees only the
            // targets.
            std::filesystem::remove(link);
            DatabaseFolder = saved;
            return true;
        };
        drivers[OutputRoad::IifPersons] = [this, answerFileDialog](const std::string& target) {
            answerFileDialog(target);
            db_->ExportPersonsIIF('C');
            return true;
        };
        drivers[OutputRoad::IifTransactions] = [this, answerFileDialog](const std::string& target) {
            answerFileDialog(target);
            db_->ExportTransactionsIIF();
            return true;
        };
        drivers[OutputRoad::PrintFile] = [answerFileDialog](const std::string& target) {
            // A one-line page-line file is written first, so printing has something to send to the
            // file the clerk names.
            CStudioFileDoor::InstallWindowDoors();
            stFormatRecord format;
            format.SetFace("Times New Roman");
            format.nSize = 100;
            EXPECT_TRUE(WritePageLineFile({{&format, '-', "Balance of the studio"}}));
            answerFileDialog(target);
            // Refused or not replaced, the save dialog comes back: the clerk cancels it.
            ui::test::GetHooks().fileDialogAnswers.push_back("");
            stPrinterDef printer;
            printer.nCopies = 1;
            printer.sDevice = ui::PrinterDC::kPdfPrinter;
            PrintPageLineFile(printer, stPageLayout(), 0);
            // The spool file is removed and the print door, HTML gate and default printer are
            // reset, so later drivers and tests start from the same state.
            std::filesystem::remove(kSpoolFileName);
            ui::PrinterDC::SetPrintFileDoor({});
            ui::HtmlView::SetFileGate(nullptr);
            ui::PrinterDC::SetDefaultPrinter("");
            return true;
        };
        return drivers;
    }

    // Kept open for the whole test, so the "other desk" target is a database that is genuinely
    // open at the time.
    std::unique_ptr<CDatabase> other_;
};

TEST_F(OutputDoorTest, NoOutputCommandWritesOverAStudioFileOrAFileTheClerkKeeps)
{
    struct Target {
        const char* what;
        std::string path;
        bool studioFile;
    };
    // studioFile decides the expected message: a refusal for the first three, and an overwrite
    // question for the letter.
    const std::vector<Target> targets = {
        {"the open database", DbPath(), true},
        {"its users file", UsersPath(), true},
        {"another desk's open database", folder_ + "/other desk", true},
        {"a file of another program, not replaced", folder_ + "/letter.txt", false},
    };
    std::map<OutputRoad, Driver> drivers = Drivers();
    // The roads come from the door's own list. A road with no driver is a failure rather than a
    // silent skip, so a new output road cannot go untested.
    for (const stOutputRoad& road : CStudioFileDoor::OutputRoads()) {
        SCOPED_TRACE(road.name);
        auto driver = drivers.find(road.road);
        if (driver == drivers.end()) {
            ADD_FAILURE() << "no test driver for the output road " << road.name;
            continue;
        }
        for (const Target& target : targets) {
            SCOPED_TRACE(target.what);
            const std::string before = ReadAll(target.path);
            const ino_t inode = InodeOf(target.path);
            ui::test::GetHooks().messageBoxTexts.clear();
            // The clerk says No to a question and OK to a message.
            Answer({target.studioFile ? ui::IDOK : ui::IDNO});
            if (!driver->second(target.path)) {
                // Nothing was run, so the queued answer is dropped to keep it from answering a box
                // for the next target.
                ui::test::GetHooks().messageBoxAnswers.clear();
                continue;
            }
            EXPECT_EQ(ReadAll(target.path), before);
            // Catches a command that replaced the file by renaming a new one over it, which would
            // leave the content check alone unable to tell.
            EXPECT_EQ(InodeOf(target.path), inode);
            // Exactly one box: the refusal or the question, with no second message after it.
            ASSERT_EQ(BoxTexts().size(), 1u);
            if (target.studioFile)
                EXPECT_NE(BoxTexts()[0].find(kRefusal), std::string::npos) << BoxTexts()[0];
            else
                EXPECT_TRUE(BoxTexts()[0].rfind("File ", 0) == 0 &&
                            BoxTexts()[0].find(" exists. Overwrite it?") != std::string::npos)
                    << BoxTexts()[0];
        }
    }
    // Nothing was left beside the targets.
    std::vector<std::string> left;
    // Any file written beside a target and left behind would show up here. The expected names are
    // exactly the fixture's files plus the spreadsheet source.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"desk2", "letter.txt", "other desk", "sheet.iif", "studio.dbs",
                                              "studio.rgs"}));
}

// The raw view's dump typed with the database's own name, as a clerk did: the file stays whole
// and opens again.
TEST_F(OutputDoorTest, DumpOverTheOpenDatabaseLeavesItWhole)
{
    const std::string before = ReadAll(DbPath());
    CDatabaseView view;
    view.Attach(db_.get(), 0);
    Answer({ui::IDOK});
    Script([&](ui::Dialog& d) {
        ui::test::SetText(d, kPromptEdit, DbPath());
        ui::test::Click(d, ui::IDOK);
    });
    view.OnCommand(CDatabaseView::kCmdDump, 0);
    EXPECT_EQ(ReadAll(DbPath()), before);
    ASSERT_EQ(BoxTexts().size(), 1u);
    // The whole message is checked: the typed path, then the refusal, then the request for another
    // name.
    EXPECT_EQ(BoxTexts()[0], DbPath() + kRefusal + " please choose another file name.");
}

// A file the clerk agrees to replace gets the new text through a file written beside it; a
// name held by a file of this program is refused whatever its extension; a new name is made.
TEST_F(OutputDoorTest, ReplacedOnlyAfterTheQuestionAndThroughAFileBeside)
{
    const std::string letter = folder_ + "/letter.txt";
    const ino_t inode = InodeOf(letter);
    // Yes to the overwrite question, so the replacement goes ahead.
    Answer({ui::IDYES});
    EXPECT_TRUE(CStudioFileDoor::WriteOutputBytes(OutputRoad::ReportText, letter, "new text"));
    EXPECT_EQ(ReadAll(letter), "new text");
    // A changed inode shows the new text was written to another file and renamed over the letter.
    EXPECT_NE(InodeOf(letter), inode) << "renamed into place, not written over";

    EXPECT_TRUE(CStudioFileDoor::WriteOutputBytes(OutputRoad::ReportText, folder_ + "/new.txt", "fresh"));
    EXPECT_EQ(ReadAll(folder_ + "/new.txt"), "fresh");
    // Still one box, the question about the letter: a name that does not exist yet is written
    // without asking.
    EXPECT_EQ(BoxTexts().size(), 1u) << "a new file asks nothing";

    struct Case {
        const char* what;
        std::string path;
        bool studioFile;
    };
    std::filesystem::copy_file(DbPath(), folder_ + "/copy of studio.bak");
    // An existing file counts as the program's own whatever its name, as the .bak copy shows. A
    // missing name counts as one by its extension in any letter case, as NEW.RGS and new.Dbs show.
    // A missing .txt name does not.
    for (const Case& c : {Case{"a closed database copy under another name", folder_ + "/copy of studio.bak", true},
                          Case{"a users file name that is not there", folder_ + "/NEW.RGS", true},
                          Case{"a database name that is not there", folder_ + "/new.Dbs", true},
                          Case{"a text file", letter, false}, Case{"no file yet", folder_ + "/none.txt", false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CStudioFileDoor::IsStudioFile(c.path), c.studioFile);
    }
}
