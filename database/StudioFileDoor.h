#pragma once
// CStudioFileDoor: the one way out for a file the clerk names (a dump, a saved report, an export).
// Such a file is never a database or users file of this program: not one by its extension, not
// one by its contents, and not one that a copy of the program holds open under another name. An
// existing file is replaced only after a question, and always through a file written beside it
// and renamed, so that a write that fails leaves the old file whole.
//
// Every command that writes a file the clerk names goes through WriteOutput with its own road;
// OutputRoads() is the program's list of them.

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

struct stOutputRoad {
    OutputRoad road;
    const char* name;
};

class CStudioFileDoor {
public:
    static const std::vector<stOutputRoad>& OutputRoads();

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
};
