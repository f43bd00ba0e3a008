// The viewers that open any file the clerk names (the rich-text viewer's File > Open, the web page
// view) against a studio's users file and its database, with nobody logged on to this desk: shown
// only to a user of that studio at the setup level, whatever name or link reaches them.

#include "ViewsFixture.h"

#include "database/DatabaseUi.h"
#include "database/StudioFileDoor.h"
#include "dialogs/DatabaseDialogs.h"
#include "platform/ui/HtmlView.h"
#include "tests/support/ScriptedUi.h"
#include "views/FrameHtml.h"
#include "views/RtfViewer.h"

#include <fstream>
#include <map>

namespace {

// Id of the password edit in the log-on dialog; the scripted answer types the chosen password into
// it before clicking OK.
constexpr int kPasswordEdit = 1005;
// The owner's password as written into the users file; the text of a refused viewer must never
// contain it.
const char* const kSecret = "tango9secret";

// Builds one closed studio on disk, makes its files reachable under other names, and runs every
// viewer over them.
class ReadDoorTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // The desk has no database open: the studio on disk is another's, closed.
        db_.reset();
        // With no database open and a zero access level, the desk grants nothing by itself, so a
        // file can only be shown through the log-on the viewer raises.
        DatabaseOpen = 0;
        UserAccessLevel = 0;
        // The viewers' database prompts go through the real dialogs, which the test's Script
        // answers; TearDown sets this back to none.
        SetDefaultDatabaseUi(&CDatabaseDialogs::Instance());
        CStudioFileDoor::InstallWindowDoors();
        studio_ = folder_ + "/closed";
        {
            // The database is made and closed within this block, so the .dbs file is complete and
            // closed on disk before any viewer reaches it.
            CDatabase make;
            ASSERT_NE(make.OpenDB(studio_ + ".dbs", 1), 0);
            make.SetDefaults();
            make.InitializeDatabaseFile();
        }
        // The owner is at level 9 and the clerk at level 5, the levels the refusal messages below
        // name.
        std::ofstream(studio_ + ".rgs", std::ios::binary)
            << dqtest::UserEntry("owner", kSecret, 1, 9) << dqtest::UserEntry("clerk", "waltz5", 2, 5);
        // These links give the users file and the database ordinary names, so a refusal has to
        // follow where the link leads and not the name it carries.
        std::filesystem::create_symlink(studio_ + ".rgs", folder_ + "/notes.txt");
        std::filesystem::create_symlink(studio_ + ".dbs", folder_ + "/page.htm");
        // A copy is no link: the test expects it refused with no log-on asked and with the
        // studio-file message.
        std::filesystem::copy_file(studio_ + ".rgs", folder_ + "/pw.txt");
        // The one file that must be shown with no log-on and no message box.
        std::ofstream(folder_ + "/letter.txt", std::ios::binary) << "a letter of another program";
    }
    void TearDown() override
    {
        // Clears the print-file door and the web view's file gate so later tests run without them.
        ui::PrinterDC::SetPrintFileDoor({});
        ui::HtmlView::SetFileGate(nullptr);
        SetDefaultDatabaseUi(nullptr);
        ViewsTest::TearDown();
    }

    // What the viewer shows of the file, "" when it shows nothing.
    using Viewer = std::function<std::string(const std::string& path)>;
    // Each viewer opens the path through a real window, returns the text it shows, and destroys
    // the window so the next case starts fresh.
    static std::map<std::string, Viewer> Viewers()
    {
        std::map<std::string, Viewer> viewers;
        viewers["rich-text viewer, File > Open"] = [](const std::string& path) {
            CRtfViewerFrame viewer(false);
            EXPECT_TRUE(viewer.CreateViewer(false));
            // File > Open's dialog answers with the path; the hook is cleared at once so no later
            // dialog gets the same answer.
            ui::test::SetFileDialogHook([path](const ui::FileDialog&) { return std::optional<std::string>(path); });
            viewer.OnCommand(CRtfViewerFrame::kCmdOpen, 0);
            ui::test::SetFileDialogHook(nullptr);
            // Read before DestroyWindow, while the edit still exists.
            const std::string shown = viewer.Edit().GetPlainText();
            viewer.DestroyWindow();
            return shown;
        };
        viewers["web page view"] = [](const std::string& path) {
            auto* frame = new CFrameHtml();
            std::string shown;
            // When ShowHtml fails the result stays "", the "shows nothing" a refusal expects.
            if (frame->ShowHtml(path)) shown = frame->GetHtmlView().Browser().GetPageText();
            // A frame once shown deletes itself.
            if (frame->IsCreated()) {
                frame->DestroyWindow();
                // Carries out the destroyed frame's own deletion before the next case.
                ui::test::DeleteDestroyedWindows();
            } else {
                // A frame that was never created does not delete itself, so it is deleted here.
                delete frame;
            }
            return shown;
        };
        return viewers;
    }

    // The studio's path without extension; .dbs and .rgs are added to it.
    std::string studio_;
};

TEST_F(ReadDoorTest, AStudiosUsersFileAndRecordsAreShownOnlyAfterALogOnAtTheSetupLevel)
{
    // NotAsked scripts no dialog, for the cases where no log-on should appear.
    enum class LogOn { Cancelled, LowerLevel, SetupLevel, NotAsked };
    struct Case {
        const char* what;
        std::string file;
        LogOn logOn;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"its users file, log-on cancelled", studio_ + ".rgs", LogOn::Cancelled, false},
        {"its users file, a level-5 clerk", studio_ + ".rgs", LogOn::LowerLevel, false},
        {"its users file, the level-9 owner", studio_ + ".rgs", LogOn::SetupLevel, true},
        {"a link to the users file, log-on cancelled", folder_ + "/notes.txt", LogOn::Cancelled, false},
        {"a link to the users file, the owner", folder_ + "/notes.txt", LogOn::SetupLevel, true},
        {"the database by a link, a level-5 clerk", folder_ + "/page.htm", LogOn::LowerLevel, false},
        {"a copy of a users file under another name", folder_ + "/pw.txt", LogOn::NotAsked, false},
        {"a file of another program", folder_ + "/letter.txt", LogOn::NotAsked, true},
    };
    // Every viewer runs every case, so each must keep the same rule.
    for (auto& [name, view] : Viewers()) {
        SCOPED_TRACE(name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Cleared for each case so BoxTexts holds only this case's boxes.
            ui::test::GetHooks().messageBoxTexts.clear();
            // The log-on dialog is either cancelled or given the owner's or the clerk's password
            // and confirmed.
            if (c.logOn != LogOn::NotAsked)
                Script([&c](ui::Dialog& d) {
                    if (c.logOn == LogOn::Cancelled) {
                        ui::test::Click(d, ui::IDCANCEL);
                        return;
                    }
                    ui::test::SetText(d, kPasswordEdit, c.logOn == LogOn::SetupLevel ? kSecret : "waltz5");
                    ui::test::Click(d, ui::IDOK);
                });
            const bool refused = !c.shown;
            // A refusal shows exactly one message box, dismissed here with OK.
            if (refused) Answer({ui::IDOK});
            const std::string shown = view(c.file);
            if (c.shown) {
                EXPECT_FALSE(shown.empty());
                // The streamed BoxTexts()[0] is evaluated only when the expectation fails, that
                // is, only when there is a box to index.
                EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
                continue;
            }
            // A refused file leaks neither password and shows nothing at all.
            EXPECT_EQ(shown.find(kSecret), std::string::npos) << shown;
            EXPECT_EQ(shown.find("waltz5"), std::string::npos) << shown;
            EXPECT_TRUE(shown.empty()) << shown;
            ASSERT_EQ(BoxTexts().size(), 1u);
            // Only the clerk's log-on gets the level message; a cancelled log-on and the unasked
            // copy get the studio-file message, which names the path as it was given, so a link
            // appears under its own name.
            if (c.logOn == LogOn::LowerLevel)
                EXPECT_EQ(BoxTexts()[0],
                          "Access denied to this user.\nThis command needs access level 9; this user has level 5.");
            else
                EXPECT_EQ(BoxTexts()[0], c.file +
                                             " was not shown.\nIt is a file of a studio: only a user of that studio "
                                             "at access level 9 may read it.");
        }
    }
}

}  // namespace
