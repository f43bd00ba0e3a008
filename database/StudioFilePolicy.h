#pragma once
// CStudioFilePolicy: the door at the host layer. Every act that makes, empties, renames or
// deletes a file asks it (host/FileActs.h); an act on a file of a studio is let through only on
// one of the door's own roads (CStudioFileDoor::FileRoads), and a file of a studio is never
// written through a symbolic link. The program installs it at its start.
//
// A file of a studio: a database (by its extension, by a database header at its start, or
// because some copy of the program has it open), a users file, a dated archive, a backup or backup generation of
// any studio, the computer list and the settings file, and the program's own files in its folder
// (the program, its installer, its help and the program backup's zip).

#include <string>

#include "platform/host/File.h"
#include "platform/host/FileActs.h"

class CStudioFilePolicy : public host::IFileActPolicy {
public:
    bool Allows(const host::FileActRequest& request) override;

    // Whether the file at `path` (followed through a link, and by the link's own name) is a file
    // of a studio.
    static bool IsStudioFile(const std::string& path);
    // By its name alone.
    static bool HasStudioFileName(const std::string& path);
    // Whether the file starts as a database of this program (its header), whatever its name.
    static bool HasDatabaseHeader(const std::string& path);
    // Whether the file the descriptor has open, known by `path` (reached through a link when
    // `throughLink`), is a file of a studio: judged on that file, never on what the name holds now.
    // A file with another name besides is one: that name may be any studio's.
    static bool IsStudioFileOpen(const std::string& path, int descriptor, bool throughLink);
    // Whether the open file holds nothing but entries a users file may hold.
    static bool HoldsUsersEntries(host::File& file);
    // Whether the name (or the name a link there leads to) is the computer list or the settings
    // file, which no restore or unpack makes or replaces.
    static bool IsProgramList(const std::string& path);
    // Whether the name is a backup generation ("x.BKC", "x.ZPA", "x.PKB").
    static bool IsBackupGenerationName(const std::string& path);
    // Whether the name (or the name a link there leads to) is one of the program's own files in
    // the program's folder: the program, the installer ("install"), the help and its contents
    // file, the program backup's zip; by the program's name or the running program's.
    static bool IsProgramFile(const std::string& path);
    // Whether the name is one of the program's own files' names (wherever it lies).
    static bool HasProgramFileName(const std::string& path);
    // Whether the road is one of the door's own.
    static bool IsDoorRoad(const char* road);

    // The one policy of the program, installed (or taken away) for the whole process.
    static void Install();
    static void Uninstall();
};
