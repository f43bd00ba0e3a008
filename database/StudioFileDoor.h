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
// A database file replaced whole (a restore, an unpack onto a database) goes through
// ReplaceDatabase: refused while any copy has it open, held alone up to its rename, written
// beside, and the file it replaces kept as a backup generation.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

enum class OutputRoad {
    DatabaseDump,       // the raw database view's dump of its block descriptions
    ReportText,         // a report window's lines saved as a text file
    SpreadsheetSave,    // the spreadsheet grid saved with a separator
    RichTextSave,       // the rich-text viewer's Save and Save As
    WeeklyClassesPage,  // the weekly classes web page
    IifPersons,         // the persons' IIF export
    IifTransactions,    // the transactions' IIF export
};

// The commands that replace a database file whole through ReplaceDatabase.
enum class ReplaceRoad {
    RestoreFromBackup,    // File, Restore from: a backup of the open database, or one chosen
    RestoreChosenFile,    // a chosen backup restored without opening it
    RecallArchive,        // an archive recalled as a database of its own
    UnpackOntoDatabase,   // "Unpack compressed file" naming a database file
    RestoreFromDiskette,  // a backup set read back from diskettes
};

struct stReplaceRoad {
    ReplaceRoad road;
    const char* name;
};

struct stOutputRoad {
    OutputRoad road;
    const char* name;
};

class CStudioFileDoor {
public:
    static const std::vector<stOutputRoad>& OutputRoads();
    static const std::vector<stReplaceRoad>& ReplaceRoads();

    // Whether the file is a database or users file of this program: by its extension, by a
    // database header at its start, or because some copy holds it open.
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

    // Whether some copy of the program (this one included) has the file open.
    static bool IsOpenByAnyCopy(const std::string& path);
    // Tells the clerk that the database cannot be replaced while another copy has it open.
    static void ShowOpenElsewhere(const std::string& target);

    // Replaces the database file `target` (or makes it) with what `write` puts into a scratch
    // file beside it. Refused (the clerk told) while any copy has the target open; from the
    // refusal test to the rename the target is held alone, so a copy that opens it meanwhile
    // waits and then finds the new file. The file replaced is kept as the newest of
    // `generations` plain-copy backups, its name in `kept` (else ""); `beforeRename` runs last
    // before the rename. False when refused or failed (the clerk told, `write` tells its own
    // failures): the target is then unchanged.
    static bool ReplaceDatabase(ReplaceRoad road, const std::string& target, int generations,
                                const std::function<bool(const std::string& scratch)>& write, std::string* kept,
                                const std::function<void()>& beforeRename = {});
};
