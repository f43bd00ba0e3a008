#pragma once
// CStudioFileDoor: the one way out for a file the clerk names (a dump, a saved report, an export).
// Such a file is never a database or users file of this program: not one by its extension, not
// one by its contents, and not one that a copy of the program holds open under another name. An
// existing file is replaced only after a question, and always through a file written beside it
// and renamed, so that a write that fails leaves the old file whole.
//
// Every command that writes a file the clerk names goes through WriteOutput with its own road;
// OutputRoads() is the program's list of them.
//
// A database file replaced whole (a restore, an unpack onto a database, a compaction, a rebuild,
// the load's rewrite) goes through ReplaceDatabase: the log-on it needs asked, refused while any
// other copy has it open, held alone up to its rename, written beside, and the file it replaces
// kept as a backup generation.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/DisketteSet.h"
#include "platform/host/File.h"
#include "platform/host/FileActs.h"

class CDatabase;
class CDbEngine;
class IDatabaseUi;

enum class OutputRoad {
    DatabaseDump,       // the raw database view's dump of its block descriptions
    ReportText,         // a report window's lines saved as a text file
    SpreadsheetSave,    // the spreadsheet grid saved with a separator
    RichTextSave,       // the rich-text viewer's Save and Save As
    WeeklyClassesPage,  // the weekly classes web page
    IifPersons,         // the persons' IIF export
    IifTransactions,    // the transactions' IIF export
    PrintFile,          // a print on the "PDF file" printer
};

// The commands that replace a database file whole through ReplaceDatabase.
enum class ReplaceRoad {
    RestoreFromBackup,    // File, Restore from: a backup of the open database, or one chosen
    RestoreChosenFile,    // a chosen backup restored without opening it
    RecallArchive,        // an archive recalled as a database of its own
    UnpackOntoDatabase,   // "Unpack compressed file" naming a database file
    RestoreFromDiskette,  // a backup set read back from diskettes
    Compaction,           // the open database rewritten without its deleted blocks
    Rebuild,              // a file rebuilt from the record headers found in it
    LoadRewrite,          // the load's rewrite of a damaged or old-format file from memory
};

// Who answers for a replace: a user of the file replaced at the setup level (logged on to it, or
// the user of this copy's open database when it is that file), or the load that is opening the
// file, whose user logged on to it and whose rewrite keeps every whole record.
enum class ReplaceLogOn { SetupUser, Load };

struct stReplaceRoad {
    ReplaceRoad road;
    const char* name;
    ReplaceLogOn logOn;
    const char* done;     // what the replace does to the file, for its refusals: "restored"
    const char* nothing;  // the last line of a refusal: what was left as it was
};

// What a replace needs besides its road and target.
struct stReplaceSteps {
    // Writes the new file into `scratch`, beside the target; tells its own failures.
    std::function<bool(const std::string& scratch)> write;
    int generations = 0;         // backup generations kept of the file replaced
    // Copies the file replaced into `copy` for its backup generation (by default read by its
    // name); `failure` says why it failed.
    std::function<bool(const std::string& copy, host::FileError* failure)> copyReplaced;
    std::string* kept = nullptr; // the name the file replaced is kept under, else ""
    // The log-on's questions; the database this copy has open (it may be the target).
    IDatabaseUi* ui = nullptr;
    const CDatabase* open = nullptr;
    // After the log-on: a question (false ends the replace), then this copy's own use of the
    // target given up.
    std::function<bool()> confirm;
    std::function<void()> release;
    // The engine that has the target open and holds it alone (compaction, rebuild, the load's
    // rewrite): its hold stands for the door's own, and the replace is refused without it.
    const CDbEngine* heldBy = nullptr;
    // Last before the rename, with the new file's name; false ends the replace.
    std::function<bool(const std::string& scratch)> beforeRename;
    // After the rename, the new file held alone: the files that go with it (its users file).
    std::function<void()> afterRename;
};

// The door's own roads for the files of a studio: the only roads on which a file of a studio may
// be made, emptied, renamed or deleted (CStudioFilePolicy). A command takes its road for the time
// it changes such files with host::FileRoad.
namespace door_road {
inline constexpr const char* kReplace = "replace a database";
inline constexpr const char* kOutput = "the clerk's output file";
inline constexpr const char* kBackup = "backup and its generations";
inline constexpr const char* kRestore = "restore from a backup";
inline constexpr const char* kDisketteSet = kDisketteSetRoad;
inline constexpr const char* kArchive = "archive";
inline constexpr const char* kNewDatabase = "new database";
inline constexpr const char* kEngine = "the database engine's own file";
inline constexpr const char* kUsersFile = "users file";
inline constexpr const char* kComputerList = "computer list";
inline constexpr const char* kSettingsFile = "settings file";
inline constexpr const char* kProgramBackup = "program backup";
inline constexpr const char* kScratch = "scratch files of dead copies";
inline constexpr const char* kInstall = "the installer's program files";
}  // namespace door_road

struct stOutputRoad {
    OutputRoad road;
    const char* name;
};

class CStudioFileDoor {
public:
    // The level that writes the weekly summary (its launcher command carries it) and reads a
    // weekly report file: the file holds what the summary shows.
    static constexpr uint8_t kWeeklyReportLevel = 9;
    static const std::vector<stOutputRoad>& OutputRoads();
    static const std::vector<stReplaceRoad>& ReplaceRoads();
    // The door's roads for files of a studio (door_road).
    static const std::vector<const char*>& FileRoads();

    // Whether the file is a file of a studio (CStudioFilePolicy): a database or users file by its
    // extension, by a database header at its start, or because some copy holds it open; a backup
    // generation; the computer list or the settings file.
    static bool IsStudioFile(const std::string& path);

    // Whether the clerk may have the named file written: not a file of this program (the clerk
    // is told), and, when it exists, the clerk agreed to replace it (`ask` false: a window saving
    // the file it shows asks nothing).
    static bool MayWriteOutput(OutputRoad road, const std::string& path, bool ask = true);

    // Writes the named file through `write` into a file beside it, then renames it into place;
    // false (the clerk told) when refused, cancelled or failed, the named file then unchanged.
    static bool WriteOutput(OutputRoad road, const std::string& path, const std::function<bool(std::FILE*)>& write,
                            bool ask = true);
    // The same with the file's whole contents, or its lines each ended by CR LF.
    static bool WriteOutputBytes(OutputRoad road, const std::string& path, const std::string& bytes,
                                 bool ask = true);
    static bool WriteOutputLines(OutputRoad road, const std::string& path, const std::vector<std::string>& lines);

    // The file written beside its target for WriteOutput; for a writer that makes the file
    // itself (by name). Empty when refused or cancelled. PutOutputInPlace renames it over the
    // target, or deletes it when `written` is false; false (the clerk told) when not in place.
    static std::string BeginOutput(OutputRoad road, const std::string& path, bool ask = true);
    static bool PutOutputInPlace(const std::string& scratch, const std::string& path, bool written);

    // Installs the door in the window layer: the "PDF file" printer writes through it (the
    // PrintFile road: the file named is asked about, written beside and renamed, never written
    // over), and a web page view shows a file only when LogOnToRead lets it, judged with the
    // database that `openDatabase` gives at that moment (the desk's own; none: no database).
    static void InstallWindowDoors(std::function<const CDatabase*()> openDatabase = nullptr);
    // The database this desk has open, as InstallWindowDoors was given it (null: none), for a
    // window that reads a file without a database of its own (the rich-text viewer).
    static const CDatabase* DeskDatabase();

    // Whether the file may be shown or read raw at this desk: a users file (by its extension or
    // its entries) or a database (by its header, its backup copies too), reached by any name or
    // link, only to a user of that studio at the setup level: this copy's user when `open` is
    // that studio's database, else one who logs on to it through `ui`. False (the clerk told)
    // otherwise; any other file, or one that is not there, needs no log-on.
    static bool LogOnToRead(const std::string& path, IDatabaseUi* ui = nullptr, const CDatabase* open = nullptr);
    // The files of the studio whose database (or root name) is `path`, for a road that changes
    // them: "<root>." and what follows, in its folder (its database, users file, backups, the
    // database set aside and the scratch files beside them), and the files that the road it is
    // called on names.
    static host::FileRoadScope StudioFilesOf(const std::string& path);
    // Whether the file is a studio's weekly report file ("<date>_<code>[<name>].rpt").
    static bool IsWeeklyReportFileName(const std::string& path);
    // The log-on to read a studio's backup or archive `path` (its studio the users file beside it):
    // a user of that studio at the setup level, this copy's user when `open` is that studio's
    // database. False (the clerk told) otherwise.
    static bool LogOnToReadBackup(const std::string& path, IDatabaseUi* ui, const CDatabase* open);

    // Whether some copy of the program (this one included) has the file open.
    static bool IsOpenByAnyCopy(const std::string& path);
    // Tells the clerk that the database cannot be replaced while another copy has it open.
    static void ShowOpenElsewhere(const std::string& target, ReplaceRoad road = ReplaceRoad::RestoreFromBackup);

    static const stReplaceRoad& ReplaceRoadOf(ReplaceRoad road);

    // The log-on for a change of the existing database file `target`: the user of `open` when it
    // is that file, else a user of the file logged on through `ui`; true at the setup level.
    // A file that is not there replaces nothing and needs none.
    static bool LogOnToReplace(const std::string& target, IDatabaseUi* ui, const CDatabase* open);

    // Replaces the database file `target` (or makes it) with what `steps.write` puts into a
    // scratch file beside it. The road's log-on is asked first. Refused (the clerk told) while
    // any other copy has the target open; from the refusal test to the rename the target is held
    // alone, so a copy that opens it meanwhile waits and then finds the new file. The file
    // replaced is kept as the newest of `steps.generations` plain-copy backups. False when
    // refused or failed (the clerk told): the target is then unchanged.
    // A target that is a symbolic link is replaced in the file it names. Scratch files of earlier
    // replaces of the target that a copy left when it ended are removed.
    static bool ReplaceDatabase(ReplaceRoad road, const std::string& target, const stReplaceSteps& steps);
};
