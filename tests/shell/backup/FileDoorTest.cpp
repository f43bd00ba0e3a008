// The door acting on the file it checked: the trace opened over an earlier one, each road's own
// files, dated archives, users files reached by other names, reads that need a log-on.

#include "BackupTestSupport.h"

#include "common/Diagnostic.h"
#include "common/DisketteSet.h"
#include "common/ListHelpers.h"
#include "common/TextFile.h"
#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "widgets/CommandGuards.h"
#include "database/StudioFilePolicy.h"
#include "platform/host/File.h"
#include "platform/host/FileActs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct FileDoorInstalled {
    FileDoorInstalled() { CStudioFilePolicy::Install(); }
    ~FileDoorInstalled() { CStudioFilePolicy::Uninstall(); }
};

}  // namespace

// A trace left from an earlier day is judged by reading it while the trace is opened: the read
// writes a trace line of its own, and the opening must not hold the trace's lock meanwhile (at the
// level command and at the start of a program whose settings keep a level).
TEST_F(BackupTest, TheTraceOpensOverAnEarlierTraceWithTheFileDoorInstalled)
{
    MakeDatabase(1, 100);
    for (const char* earlier : {"an earlier day's trace\n", ""}) {
        SCOPED_TRACE(earlier);
        Write("prog/DIAGNOSE.TXT", earlier);
        FileDoorInstalled door;
        EXPECT_EXIT(
            {
                alarm(30);  // a hang ends the child, which the test then reports
                DiagnosticLevel = 2;
                OpenDiagnosticFile();
                WriteDiagnosticString("after the opening\n");
                CloseDiagnosticFile();
                std::_Exit(IsDiagnosticFileOpen() ? 2 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Clearing a diskette deletes the pieces of earlier sets only: another studio kept on it (its
// database and the users file beside it) stays whole, not in use and after the backup's question
// too; the clerk is told. A diskette of pieces alone is cleared.
TEST_F(BackupTest, ClearingADisketteDeletesOnlyTheSetsPieces)
{
    const std::string root = MakeDatabase(2, 200);
    InsertDiskette("d1", host::kDisketteCapacity);
    MakeDatabase(2, 100, "d1/other");
    Write("d1/other.BKA", "a generation of the other studio");
    const std::string database = Read("d1/other.dbs");
    const std::string users = Read("d1/other.rgs");
    FileDoorInstalled door;
    const std::string refused = "Drive A: holds other.BKA, a database or registration file of a studio.\nNothing "
                                "was deleted.";
    OpenInLauncher(root);
    Prompt("A:");
    Answer({ui::IDOK, ui::IDOK});
    View().BackupDatabase();
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown()[0], refused);
    Answer({ui::IDOK});
    EXPECT_EQ(ClearDiskette('A'), 0);
    EXPECT_EQ(Shown().back(), refused);
    EXPECT_EQ(Read("d1/other.dbs"), database);
    EXPECT_EQ(Read("d1/other.rgs"), users);
    EXPECT_TRUE(Exists("d1/other.BKA"));

    // An earlier set's pieces: a backup, a users file and the info file with no database beside.
    fs::remove_all(root_ / "d1");
    fs::create_directories(root_ / "d1");
    Write("d1/other.ZPA", "an earlier backup");
    Write("d1/other.rgs", users);
    Write("d1/RecombineInfo.dat", "0,0,5,5\r\n");
    EXPECT_EQ(ClearDiskette('A'), 1);
    EXPECT_TRUE(fs::is_empty(root_ / "d1"));
}

// A road that names its files changes those only: a backup's road takes its own studio's
// generations and no other studio's, nor a dated archive; a road nested in it without files of its
// own keeps them.
TEST_F(BackupTest, ARoadChangesOnlyTheFilesItNames)
{
    MakeDatabase(1, 100);
    MakeDatabase(1, 100, "db/rival");
    Write("db/studio.BKA", "own generation");
    Write("db/rival.BKA", "rival generation");
    Write("db/arc_studio_01_02_2026.pak", "an archive");
    FileDoorInstalled door;
    host::FileRoad backup(door_road::kBackup, host::FilesStartingWith({{Path("db"), "studio."}}));
    host::FileRoad nested(door_road::kBackup);
    EXPECT_FALSE(host::DeleteFile(Path("db/rival.BKA")));
    EXPECT_FALSE(host::DeleteFile(Path("db/rival.dbs")));
    EXPECT_FALSE(host::DeleteFile(Path("db/arc_studio_01_02_2026.pak")));
    EXPECT_FALSE(host::ReplaceFile(Path("db/studio.BKA"), Path("db/rival.BKA")));
    EXPECT_EQ(Read("db/rival.BKA"), "rival generation");
    EXPECT_TRUE(Exists("db/rival.dbs") && Exists("db/arc_studio_01_02_2026.pak"));
    EXPECT_TRUE(host::ReplaceFile(Path("db/studio.BKA"), Path("db/studio.BKB")));
    EXPECT_EQ(Read("db/studio.BKB"), "own generation");
}

// The door's roads that replace a database, make one, or restore one change that studio's files
// only: an act on another studio's database or backup, made while the road is running, is refused
// and that file keeps its bytes.
TEST_F(BackupTest, TheReplaceEngineAndRestoreRoadsChangeOnlyTheirStudiosFiles)
{
    const std::string root = MakeDatabase(2, 100);
    MakeDatabase(1, 100, "db/rival");
    Write("db/rival.BKA", "rival generation");
    fs::copy_file(Path("db/studio.dbs"), Path("db/studio.BKA"));
    const std::string rival = Read("db/rival.dbs");
    // The acts tried on the road: the other studio's backup deleted, its database replaced.
    std::vector<std::string> allowed;
    int tried = 0;
    const auto intrude = [&] {
        ++tried;
        Write("db/intruder.tmp", "not a database");
        if (host::DeleteFile(Path("db/rival.BKA"))) allowed.push_back("delete of rival.BKA");
        if (host::ReplaceFile(Path("db/intruder.tmp"), Path("db/rival.dbs"))) allowed.push_back("replace of rival.dbs");
        fs::remove(Path("db/intruder.tmp"));
    };
    struct Road {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Road> roads = {
        {"a restore, at its rename",
         [&] {
             View().m_fnBeforeRestoreRename = intrude;
             LogOn("boss");
             View().RestoreBackupFile(Path("db/studio.BKA"), root + ".dbs", 0);
             View().m_fnBeforeRestoreRename = nullptr;
         }},
        {"the engine making a new database",
         [&] {
             bool once = false;
             CDbEngine::s_FileOpHook = [&](char, uint32_t, uint32_t) {
                 if (!once) intrude();
                 once = true;
             };
             CDbEngine fresh;
             fresh.OpenDB(Path("db/fresh.dbs"), 1);
             CDbEngine::s_FileOpHook = nullptr;
             fresh.CloseDB();
         }},
    };
    FileDoorInstalled door;
    Hooks().onMessageBox = [](const std::string& text) {
        Hooks().messageBoxAnswers.push_back(text.back() == '?' ? ui::IDYES : ui::IDOK);
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        allowed.clear();
        tried = 0;
        r.run();
        EXPECT_EQ(tried, 1) << "the road was not reached";
        EXPECT_EQ(allowed, std::vector<std::string>{});
        EXPECT_EQ(Read("db/rival.BKA"), "rival generation");
        EXPECT_EQ(Read("db/rival.dbs"), rival);
    }
    Hooks().onMessageBox = nullptr;
    // The roads did their own work.
    EXPECT_TRUE(Exists("db/fresh.dbs"));
}

// A studio's dated archive is a file of the studio: a clerk's output never replaces it, under any
// letter case, and only the archive's own road changes it.
TEST_F(BackupTest, ADatedArchiveIsNoClerksOutput)
{
    MakeDatabase(1, 100);
    for (const char* name : {"db/arc_studio_12_14_2026.pak", "db/ARC_studio_01_02_2026.PAK"}) {
        SCOPED_TRACE(name);
        Write(name, "the archive");
        FileDoorInstalled door;
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        EXPECT_FALSE(CStudioFileDoor::WriteOutputLines(OutputRoad::ReportText, Path(name), {"a report"}));
        EXPECT_EQ(Shown(), std::vector<std::string>{Path(name) + " is a database or registration file of this "
                                                                 "program.\nNothing was written to it; please choose "
                                                                 "another file name."});
        EXPECT_FALSE(host::DeleteFile(Path(name)));
        EXPECT_EQ(Read(name), "the archive");
    }
}

// A studio's weekly money file is shown only to a user of that studio at the weekly summary's
// level: not through the Web page view to a clerk, nor to anyone of another studio or with no
// studio open.
TEST_F(BackupTest, TheWeeklyMoneyFileIsReadOnlyAtItsLevel)
{
    const std::string root = MakeDatabase(1, 100);
    OpenInLauncher(root);
    const stStudioStrings& studio = Db()->GetStudioStrings();
    std::string own = "12-07-2026_" + studio.sStudioCode + "[" + studio.sStudioName + "].rpt";
    for (char& c : own)
        if (c == ' ') c = '_';
    Write("prog/" + own, "Studio|100.000000\r\n");
    Write("prog/12-07-2026_ZZ[Other_studio].rpt", "Other|5.000000\r\n");
    const std::string refusal = " was not shown.\nIt is a file of a studio: only a user of that studio at access "
                                "level 9 may read it.";
    struct Case {
        const char* what;
        std::string file;
        uint8_t level;
        bool withDatabase;
        bool shown;
        std::string told;  // after the path: the refusal; else the whole text
    };
    const std::string clerk = "Access denied to this user.\nThis command needs access level 9; this user has level 1.";
    const std::vector<Case> cases = {
        {"a clerk of the studio", own, 1, true, false, clerk},
        {"the manager of the studio", own, 9, true, true, ""},
        {"another studio's file", "12-07-2026_ZZ[Other_studio].rpt", 9, true, false, refusal},
        {"no studio open", own, 9, false, false, refusal},
    };
    const uint8_t logged = Db()->GetUserAccessLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks().messageBoxTexts.clear();
        // The level of the user logged on to the database object.
        Db()->SetUserAccessLevel(c.level);
        if (!c.shown) Answer({ui::IDOK});
        EXPECT_EQ(CStudioFileDoor::LogOnToRead(Path("prog/" + c.file), nullptr, c.withDatabase ? Db() : nullptr),
                  c.shown);
        if (!c.shown) {
            ASSERT_FALSE(Shown().empty());
            EXPECT_EQ(Shown().back(), c.told == refusal ? Path("prog/" + c.file) + refusal : c.told);
        }
    }
    Db()->SetUserAccessLevel(logged);
}

// Unpacking a studio's backup to a file of the clerk's choice needs a log-on to that studio at the
// setup level: with nobody logged on to it, a clerk's password writes nothing.
TEST_F(BackupTest, UnpackingAStudiosBackupNeedsALogOnToThatStudio)
{
    const std::string root = MakeDatabase(2, 100);
    ASSERT_EQ(PackFile(root + ".dbs", Path("db/studio.PKA"), Path("pack.tmp")), 0);
    FileDialog(Path("db/studio.PKA"));
    Prompt(Path("out.bin").c_str());
    LogOn("clerk");
    Answer({ui::IDOK});
    View().UnpackCompressedFile();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Access denied to this user.\nThis command needs access level 9; "
                                                "this user has level 1."});
    EXPECT_FALSE(Exists("out.bin"));
    // The manager of that studio unpacks it.
    Hooks().messageBoxTexts.clear();
    FileDialog(Path("db/studio.PKA"));
    Prompt(Path("out.bin").c_str());
    LogOn("boss");
    View().UnpackCompressedFile();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Read("out.bin"), Read("db/studio.dbs"));
}

// The roads that write a file under a fixed or chosen name, over each file of a studio reached by
// another name: a hard link, or a link put in place of the name right after the door looked at it.
// The file of the studio keeps its bytes and the clerk is told.
TEST_F(BackupTest, NoWritingRoadReachesAStudioFileByAnotherName)
{
    const std::string root = MakeDatabase(2, 100);
    InsertDiskette("d1", host::kDisketteCapacity);
    MakeDatabase(1, 100, "d1/other");
    Write("db/arc_studio_12_14_2026.pak", "the archive");
    OpenInLauncher(root);
    struct Target {
        const char* what;
        std::string file;
        bool swapped;  // a link put in after the check, else a hard link made before
    };
    const std::vector<Target> targets = {
        {"the open database", "db/studio.dbs", false},
        {"its users file", "db/studio.rgs", false},
        {"another studio's database on the diskette", "d1/other.dbs", false},
        {"a dated archive", "db/arc_studio_12_14_2026.pak", false},
        {"a link swapped in after the check", "db/studio.dbs", true},
    };
    struct Road {
        const char* what;
        std::string name;  // the name written
        std::function<void()> write;
    };
    const std::vector<Road> roads = {
        {"a document", "prog/PRNTFILE.rtf",
         [] {
             std::FILE* out = OpenOutputFile("PRNTFILE.rtf");
             if (out != nullptr) {
                 std::fputs("{\\rtf1 a document}", out);
                 std::fclose(out);
             }
         }},
        {"the trace", "prog/DIAGNOSE.TXT",
         [] {
             DiagnosticLevel = 1;
             OpenDiagnosticFile();
             WriteDiagnosticString("a trace line\n");
             CloseDiagnosticFile();
         }},
        {"a clerk's save", "db/saved.txt",
         [this] { CStudioFileDoor::WriteOutputLines(OutputRoad::ReportText, Path("db/saved.txt"), {"a report"}); }},
    };
    FileDoorInstalled door;
    for (const Target& t : targets) {
        for (const Road& r : roads) {
            SCOPED_TRACE(std::string(t.what) + " by " + r.what);
            const std::string before = Read(t.file);
            Write(r.name, "an earlier file\n");
            if (!t.swapped) {
                fs::remove(Path(r.name));
                fs::create_hard_link(Path(t.file), Path(r.name));
            } else {
                host::SetFileActWatch([&](const host::FileActRequest& request, bool) {
                    if (GetFileNamePart(request.path) != GetFileNamePart(r.name) || fs::is_symlink(Path(r.name)))
                        return;
                    fs::rename(Path(r.name), Path(r.name + ".away"));
                    fs::create_symlink(Path(t.file), Path(r.name));
                });
            }
            Hooks().messageBoxTexts.clear();
            Hooks().declineUnexpectedBoxes = true;
            for (int i = 0; i < 3; ++i) Answer({ui::IDOK});
            r.write();
            host::SetFileActWatch(nullptr);
            Hooks().messageBoxAnswers.clear();
            Hooks().failures.clear();
            EXPECT_EQ(Read(t.file), before);
            if (!t.swapped) {
                EXPECT_FALSE(Shown().empty());
            }
            fs::remove(Path(r.name));
            fs::remove(Path(r.name + ".away"));
        }
    }
    EXPECT_TRUE(Db()->IsOpen());
}

// A name the door judges is the file's own: a link to nothing makes no file through it, and a
// separator at the end of a name hides nothing.
TEST_F(BackupTest, DanglingLinksAndTrailingSeparatorsHideNoStudioFile)
{
    const std::string root = MakeDatabase(1, 100);
    fs::create_symlink(Path("prog/Dorvalquintex.cfg"), Path("db/innocent.txt"));
    FileDoorInstalled door;
    std::FILE* made = host::OpenStream(Path("db/innocent.txt"), "wb");
    EXPECT_EQ(made, nullptr);
    if (made != nullptr) std::fclose(made);
    EXPECT_FALSE(Exists("prog/Dorvalquintex.cfg"));
    const std::string users = Read("db/studio.rgs");
    for (const std::string& name : {root + ".rgs/", root + ".rgs\\"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(host::DeleteFile(name));
        std::FILE* f = host::OpenStream(name, "wb");
        EXPECT_EQ(f, nullptr);
        if (f != nullptr) std::fclose(f);
        EXPECT_EQ(Read("db/studio.rgs"), users);
    }
}
