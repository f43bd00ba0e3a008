// The door at the host layer: the studio's and the program's own files change only on the door's
// roads (the engine's copy asks too), a replace whose target is a backup generation moves no
// generation, a backup never lands on another studio's, a diskette holding a database in use is not
// cleared, fixed-name files never follow a link, new studio files from an archive are not for
// everyone, a database reached through a link is replaced in its real file, and the scratch files
// of a copy that ended are cleaned by the next replace.

#include "BackupTestSupport.h"

#include "common/Backup.h"
#include "common/DisketteSet.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "database/StudioFilePolicy.h"
#include "platform/host/File.h"
#include "platform/host/FileBeside.h"
#include "platform/host/Format.h"
#include "platform/host/FileActs.h"
#include "reports/PrintSpoolFile.h"
#include "reports/ReportsRTF.h"
#include "shell/MainView.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

bool IsSymlinkAt(const std::string& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

unsigned ModeBitsOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::set<std::string> NamesInFolder(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// The program's door at the host layer, for the steps of a test after its files are laid out.
struct DoorInstalled {
    DoorInstalled() { CStudioFilePolicy::Install(); }
    ~DoorInstalled() { CStudioFilePolicy::Uninstall(); }
};

}  // namespace

// The host layer asks the policy of every act: a file of a studio is made, emptied, renamed or
// deleted only on a road of the door, never written through a link, and other files are free.
TEST_F(BackupTest, TheHostLayerLetsOnlyTheDoorsRoadsChangeAStudioFile)
{
    const std::string root = MakeDatabase(2, 100);
    Write("db/Dorvalquintex.usr", "desk1\r\n");
    Write("db/studio.BKC", "a generation");
    Write("db/notes.txt", "notes");
    Write("prog/Dorvalquintex.htm", "help");
    Write("prog/install", "installer");
    Write("db/long.txt", "a longer text file");
    fs::create_symlink(root + ".rgs", Path("db/link.txt"));
    fs::create_symlink(Path("prog/Dorvalquintex.htm"), Path("db/help.txt"));
    DoorInstalled door;
    struct Case {
        const char* what;
        std::function<bool()> act;
        const char* file;  // the file whose bytes must stay
        bool allowed;
    };
    const auto truncate = [](const std::string& path) {
        host::File f;
        return f.Open(path, host::File::Access::ReadWrite, host::File::Disposition::CreateAlways);
    };
    const auto stream = [](const std::string& path) {
        std::FILE* f = host::OpenStream(path, "wb");
        if (f != nullptr) std::fclose(f);
        return f != nullptr;
    };
    const auto shorten = [](const std::string& path) {
        host::File f;
        return f.OpenExisting(path) && f.SetSize(10);
    };
    const std::vector<Case> cases = {
        {"database emptied", [&] { return truncate(root + ".dbs"); }, "db/studio.dbs", false},
        {"database shortened", [&] { return shorten(root + ".dbs"); }, "db/studio.dbs", false},
        {"users file made executable", [&] { return host::AddFileModeBits(root + ".rgs", 0111); },
         "db/studio.rgs", false},
        {"users file written as text", [&] { return stream(root + ".rgs"); }, "db/studio.rgs", false},
        {"users file through a link", [&] { return stream(Path("db/link.txt")); }, "db/studio.rgs", false},
        {"computer list deleted", [&] { return host::DeleteFile(Path("db/Dorvalquintex.usr")); },
         "db/Dorvalquintex.usr", false},
        {"generation renamed over", [&] { return host::ReplaceFile(Path("db/notes.txt"), Path("db/studio.BKC")); },
         "db/studio.BKC", false},
        {"database copied over", [&] { return host::CopyFile(Path("db/notes.txt"), root + ".dbs", false); },
         "db/studio.dbs", false},
        {"help written", [&] { return stream(Path("prog/Dorvalquintex.htm")); }, "prog/Dorvalquintex.htm", false},
        {"help through a link", [&] { return stream(Path("db/help.txt")); }, "prog/Dorvalquintex.htm", false},
        {"installer deleted", [&] { return host::DeleteFile(Path("prog/install")); }, "prog/install", false},
        {"program backup's zip made", [&] { return stream(Path("prog/Dorvalquintex.zip")); }, "prog/install",
         false},
        {"a text file", [&] { return stream(Path("db/other.txt")); }, "db/notes.txt", true},
        {"a text file shortened", [&] { return shorten(Path("db/long.txt")); }, "db/studio.dbs", true},
        {"a file named install away from the program", [&] { return stream(Path("db/install")); }, "db/notes.txt",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Read(c.file);
        EXPECT_EQ(c.act(), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(host::LastFileError(), host::FileError::AccessDenied);
        }
        EXPECT_EQ(Read(c.file), before);
    }
    EXPECT_TRUE(IsSymlinkAt(Path("db/link.txt")));

    // On a road of the door that names the file the same act goes ahead, except through a link.
    {
        host::FileRoad road(door_road::kUsersFile, CStudioFileDoor::StudioFilesOf(root));
        EXPECT_FALSE(stream(Path("db/link.txt")));
        EXPECT_TRUE(host::WriteFileBeside(root + ".rgs", UsersFile()));
    }
    EXPECT_EQ(Read("db/long.txt"), "a longer t");
    EXPECT_FALSE(Exists("prog/Dorvalquintex.zip"));
    EXPECT_EQ(ModeBitsOf(root + ".rgs") & 0111, 0u);
    // The engine's road shortens its studio's file as any of the door's roads does; a door's road
    // that names no files changes none.
    {
        host::FileRoad unnamed(door_road::kEngine);
        EXPECT_FALSE(shorten(Path("db/studio.BKC")));
        host::FileRoad road(door_road::kEngine, CStudioFileDoor::StudioFilesOf(root + ".dbs"));
        EXPECT_TRUE(shorten(Path("db/studio.BKC")));
    }
    EXPECT_EQ(Read("db/studio.BKC"), "a generati");
    // A road that is not the door's is none.
    host::FileRoad elsewhere("some road");
    EXPECT_FALSE(host::DeleteFile(Path("db/studio.BKC")));
    EXPECT_TRUE(Exists("db/studio.BKC"));
}

// The engine's copy of its database empties its target first: that asks the door as every act
// does. Onto another studio's database or backup it is refused and that file keeps its bytes.
TEST_F(BackupTest, TheEnginesCopyEmptiesNoFileOfAStudio)
{
    MakeDatabase(2, 100, "db/rival");
    Write("db/rival.BKA", Read("db/rival.dbs"));
    View().OnDatabaseOpen(Path("db/studio"), 1);
    ASSERT_TRUE(Db() != nullptr && Db()->IsOpen());
    CDatabase& db = *Db();
    DoorInstalled door;
    for (const char* name : {"db/rival.dbs", "db/rival.BKA"}) {
        SCOPED_TRACE(name);
        const std::string before = Read(name);
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        EXPECT_FALSE(db.MakeDBCopy(Path(name), 255));
        EXPECT_EQ(Shown(), std::vector<std::string>{"File can't be opened, possibly in use."});
        EXPECT_EQ(Read(name), before);
    }
    // Onto a file of its own it writes the copy whole.
    EXPECT_TRUE(db.MakeDBCopy(Path("db/copy.tmp"), 255));
    EXPECT_TRUE(CStudioFilePolicy::HasDatabaseHeader(Path("db/copy.tmp")));
}

// A replace whose target is itself a backup generation keeps the file it replaces past the kept
// generations and moves none of them: an unpack onto one, and the repair backup of one.
TEST_F(BackupTest, AReplaceOfABackupGenerationMovesNoGeneration)
{
    const std::string root = MakeDatabase(3, 300);
    const std::string database = Read("db/studio.dbs");
    for (char g = 'A'; g <= 'E'; ++g) Write(Format("db/studio.BK%c", g), database + "generation " + g);
    ASSERT_EQ(PackFile(root + ".dbs", Path("studio.pak"), Path("pack.tmp")), 0);
    DoorInstalled door;

    FileDialog(Path("studio.pak"));
    Prompt(Path("db/studio.BKC").c_str());
    LogOn("boss");
    Answer({ui::IDYES, ui::IDOK});
    View().UnpackCompressedFile();
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1], "File restored OK.\nThe database as it was before the restore is kept as " +
                              Path("db/studio.BKF") + ".\nRestore that file to undo this restore.");
    EXPECT_EQ(Read("db/studio.BKC"), database);
    EXPECT_EQ(Read("db/studio.BKF"), database + "generation C");
    for (char g : {'A', 'B', 'D', 'E'}) EXPECT_EQ(Read(Format("db/studio.BK%c", g)), database + "generation " + g);

    // The repair backup of a generation opened raw.
    CDatabase raw;
    ASSERT_TRUE(raw.OpenRawFile(Path("db/studio.BKB"), false));
    raw.SetDatabaseName(root);
    std::string name;
    raw.MakeRepairBackup(name, 1);
    raw.CloseRawFile();
    EXPECT_EQ(name, Path("db/studio.BKG"));
    EXPECT_EQ(WithoutOpenState(Read("db/studio.BKG")), WithoutOpenState(database + "generation B"));
    EXPECT_EQ(Read("db/studio.BKA"), database + "generation A");
    EXPECT_EQ(Read("db/studio.BKB"), database + "generation B");
    EXPECT_EQ(Read("db/studio.BKF"), database + "generation C");
}

// A diskette whose folder holds a database that a desk has open is not cleared: not by a backup,
// and not by a program backup; the clerk is told.
TEST_F(BackupTest, ADisketteHoldingADatabaseInUseIsNotCleared)
{
    const std::string root = MakeDatabase(2, 200);
    InsertDiskette("d1", host::kDisketteCapacity);
    MakeDatabase(2, 100, "d1/other");
    const std::string database = Read("d1/other.dbs");
    const std::string users = Read("d1/other.rgs");
    CDatabase desk;
    ASSERT_TRUE(desk.OpenRawFile(Path("d1/other.dbs"), false));
    DoorInstalled door;
    const std::string refused = "Drive A: holds other.dbs, a database or registration file in use at a "
                                "computer.\nNothing was deleted.";
    OpenInLauncher(root);
    Prompt("A:");
    Answer({ui::IDOK, ui::IDOK});
    View().BackupDatabase();
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown()[0], refused);
    Answer({ui::IDOK, ui::IDOK});
    EXPECT_FALSE(PrepareDiskette('A'));
    EXPECT_EQ(ClearDiskette('A'), 0);
    EXPECT_EQ(Shown().back(), refused);
    EXPECT_EQ(Read("d1/other.dbs"), database);
    EXPECT_EQ(Read("d1/other.rgs"), users);
    desk.CloseRawFile();
}

// The computer list, the settings file and the program's own files in its folder (the help, the
// installer) are no files a clerk's save, an unpack or an unzip may write. The computer list and the
// settings file are made by no unzip anywhere; files named as the program's are the clerk's
// elsewhere.
TEST_F(BackupTest, TheProgramsListsAndOwnFilesAreNeitherSavedOverNorUnpacked)
{
    MakeDatabase(2, 100);
    struct Case {
        const char* name;
        const char* saveRefused;    // the text after the name
        const char* unpackRefused;  // the same
        bool unzippedElsewhere;     // an unzip into another folder makes it
    };
    const char* kStudioFile = " is a database or registration file of this program.\nNothing was written to it; "
                              "please choose another file name.";
    const char* kList = " is the computer list or the settings file of this program.\nNothing was unpacked over it.";
    const char* kProgram = " is a file of the program itself.\nNothing was unpacked over it.";
    const std::vector<Case> cases = {
        {"Dorvalquintex.usr", kStudioFile, kList, false},
        {"Dorvalquintex.cfg", kStudioFile, kList, false},
        {"Dorvalquintex.htm",
         " is a file of the program itself.\nNothing was written to it; please choose another file name.", kProgram,
         true},
        {"install", " is a file of the program itself.\nNothing was written to it; please choose another file name.",
         kProgram, true},
    };
    std::vector<std::string> sources;
    for (const Case& c : cases) {
        Write(std::string("prog/") + c.name, std::string("the program's ") + c.name);
        Write(std::string("src/") + c.name, std::string("another ") + c.name);
        sources.push_back(Path(std::string("src/") + c.name));
    }
    Write("src/notes.txt", "notes");
    sources.push_back(Path("src/notes.txt"));
    ASSERT_EQ(PackFile(Path("src/notes.txt"), Path("notes.pak"), Path("pack.tmp")), 0);
    ASSERT_EQ(ZipFileList(Path("program.zip"), sources, 1), 0);
    fs::create_directories(root_ / "fresh");
    DoorInstalled door;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("prog/") + c.name;
        Hooks().messageBoxTexts.clear();
        Answer({ui::IDOK});
        EXPECT_FALSE(CStudioFileDoor::WriteOutputLines(OutputRoad::SpreadsheetSave, Path(name), {"stranger"}));
        EXPECT_EQ(Shown(), std::vector<std::string>{Path(name) + c.saveRefused});
        Hooks().messageBoxTexts.clear();
        FileDialog(Path("notes.pak"));
        Prompt(Path(name).c_str());
        Answer({ui::IDOK});
        View().UnpackCompressedFile();
        EXPECT_EQ(Shown(), std::vector<std::string>{Path(name) + c.unpackRefused});
    }
    for (const char* folder : {"prog", "fresh"}) {
        SCOPED_TRACE(folder);
        Hooks().messageBoxTexts.clear();
        FileDialog(Path("program.zip"));
        Prompt(Path(folder).c_str());
        std::vector<std::string> expected;
        std::string unpacked = "Unpacked files:\n";
        for (const Case& c : cases) {
            const std::string name = Path(folder) + "/" + c.name;
            if (std::string(folder) == "fresh" && c.unzippedElsewhere) unpacked += name + "\n";
            else expected.push_back(name + c.unpackRefused);
        }
        expected.push_back(unpacked + Path(folder) + "/notes.txt\n");
        for (size_t i = 0; i < expected.size(); ++i) Answer({ui::IDOK});
        View().UnzipCompressedFile();
        EXPECT_EQ(Shown(), expected);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Read(std::string("prog/") + c.name), std::string("the program's ") + c.name);
        EXPECT_EQ(Exists(std::string("fresh/") + c.name), c.unzippedElsewhere) << c.name;
    }
}

// Files the program writes under a fixed name are written beside and renamed: a link under that
// name is replaced, and the file it pointed to keeps its bytes.
TEST_F(BackupTest, FixedNameFilesNeverFollowALink)
{
    const std::string root = MakeDatabase(2, 100);
    fs::create_directories(root_ / "elsewhere");
    MakeDatabase(1, 100, "elsewhere/other");
    const std::string victim = Read("elsewhere/other.rgs");
    OpenInLauncher(root);
    DoorInstalled door;
    struct Case {
        const char* what;
        std::string link;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"the category dump", Path("db/Dorvalquintex.dmp"),
         [&] {
             Answer({ui::IDOK});
             Db()->DumpDatabase();
         }},
        {"the rich-text report", Path("prog/REPORT.RTF"),
         [&] { EXPECT_TRUE(CReportsRTF(Db(), 0, {}).WriteReportFile({"a line"})); }},
        {"the print spool file", Path("prog/") + kSpoolFileName, [&] { EXPECT_TRUE(WritePageLineFile({})); }},
        {"the diskette set's piece file", Path("prog/RecombineInfo.dat"),
         [&] { EXPECT_EQ(WriteRecombineInfo(Path("prog/RecombineInfo.dat"), 1, 0, 10, 20), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(Path("elsewhere/other.rgs"), c.link);
        c.write();
        EXPECT_EQ(Read("elsewhere/other.rgs"), victim);
        EXPECT_FALSE(IsSymlinkAt(c.link));
        EXPECT_TRUE(fs::is_regular_file(c.link));
    }
}

// A database and users file that an unpack makes new are for the studio's owner and group only.
TEST_F(BackupTest, StudioFilesUnpackedNewAreNotForEveryone)
{
    MakeDatabase(2, 100);
    ASSERT_EQ(ZipFileList(Path("studio.zip"), {Path("db/studio.dbs"), Path("db/studio.rgs")}, 1), 0);
    fs::create_directories(root_ / "fresh");
    DoorInstalled door;
    FileDialog(Path("studio.zip"));
    Prompt(Path("fresh").c_str());
    Answer({ui::IDOK});
    View().UnzipCompressedFile();
    ASSERT_TRUE(Exists("fresh/studio.dbs") && Exists("fresh/studio.rgs")) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_EQ(ModeBitsOf(Path("fresh/studio.dbs")) & 0007, 0u);
    EXPECT_EQ(ModeBitsOf(Path("fresh/studio.rgs")) & 0007, 0u);
    EXPECT_EQ(Read("fresh/studio.rgs"), Read("db/studio.rgs"));
}

// A database reached through a symbolic link is restored into the file the link names, so that a
// desk opening it by that name finds the restore; the link stays.
TEST_F(BackupTest, ARestoreThroughALinkReplacesTheRealFile)
{
    const std::string root = MakeDatabase(3, 200);
    const std::string database = Read("db/studio.dbs");
    ASSERT_EQ(PackFile(root + ".dbs", Path("studio.pak"), Path("pack.tmp")), 0);
    Write("db/studio.dbs", database + "a student added since");
    fs::create_directories(root_ / "desk");
    fs::create_symlink(root + ".dbs", Path("desk/studio.dbs"));
    fs::create_symlink(root + ".rgs", Path("desk/studio.rgs"));
    DoorInstalled door;
    FileDialog(Path("studio.pak"));
    Prompt(Path("desk/studio.dbs").c_str());
    LogOn("boss");
    Answer({ui::IDYES, ui::IDOK});
    View().UnpackCompressedFile();
    EXPECT_TRUE(IsSymlinkAt(Path("desk/studio.dbs")));
    EXPECT_EQ(Read("db/studio.dbs"), database);
    EXPECT_EQ(Read("db/studio.BKA"), database + "a student added since");
}

// A restore killed at any of its file acts leaves, once the next restore has run, only whole files
// under their own names: the scratch files of the killed copy are cleaned by the next replace.
TEST_F(BackupTest, ARestoreKilledAtAnyStepLeavesOnlyWholeFilesAfterTheNextOne)
{
    const std::string root = MakeDatabase(3, 200);
    const std::string database = Read("db/studio.dbs");
    ASSERT_EQ(PackFile(root + ".dbs", Path("studio.pak"), Path("pack.tmp")), 0);
    const std::string changed = database + "a student added since";
    DoorInstalled door;
    // The door's replace as a restore makes it (the log-on left out: the load's road needs none).
    const auto restore = [&] {
        stReplaceSteps steps;
        steps.write = [&](const std::string& scratch) { return UnpackFile(Path("studio.pak"), scratch) == 0; };
        steps.generations = 3;
        return CStudioFileDoor::ReplaceDatabase(ReplaceRoad::LoadRewrite, root + ".dbs", steps);
    };
    bool finished = false;
    int killed = 0;
    for (int step = 0; !finished && step < 60; ++step) {
        SCOPED_TRACE(Format("killed at file act %i", step));
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root_ / "db"))
            if (e.path().filename() != "studio.rgs") fs::remove(e.path(), ec);
        Write("db/studio.dbs", changed);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int acts = 0;
            host::SetFileActWatch([&acts, step](const host::FileActRequest&, bool) {
                if (acts++ == step) ::raise(SIGKILL);
            });
            ::_exit(restore() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        finished = WIFEXITED(status);
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ++killed;
        // The database is the old file or the restored one, whole.
        const std::string now = Read("db/studio.dbs");
        EXPECT_TRUE(now == changed || now == database);
        EXPECT_TRUE(restore());
        EXPECT_EQ(Read("db/studio.dbs"), database);
        std::set<std::string> names = NamesInFolder(Path("db"));
        names.erase("studio.dbs");
        names.erase("studio.rgs");
        for (char g = 'A'; g <= 'C'; ++g) names.erase(Format("studio.BK%c", g));
        EXPECT_TRUE(names.empty()) << "left: " << *names.begin();
    }
    EXPECT_TRUE(finished) << "the restore was never let finish";
    // Its scratch files, the copy kept, the generations and the rename: several acts to be killed at.
    EXPECT_GE(killed, 4);
}
