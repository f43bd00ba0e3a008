/*
 * Decides, for every host-level request to make, empty, rename, replace, delete or change the mode
 * of a file, whether the act may go ahead. Allows first asks whether the target, and the source of
 * a rename or replace, is a file of a studio. That is judged by name, by whether a copy has it
 * open, or by a database header read from it, and for an open descriptor by the open file itself.
 * Only a door road whose scope owns every such file, acting without a link, is let through.
 * Install hands one static policy object to the host layer for the whole process.
 */
#include "database/StudioFilePolicy.h"

#include <cstring>

#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "platform/host/File.h"
#include "platform/host/Path.h"
#include "platform/host/Process.h"
#include "platform/host/Text.h"

// The file is opened raw in a throwaway database and its header is asked whether it belongs to
// this program; a file that cannot be opened counts as no database.
bool CStudioFilePolicy::HasDatabaseHeader(const std::string& path)
{
    CDatabase probe;
    if (!probe.OpenRawFile(path, true)) return false;
    const bool ours = probe.IsDatabaseOfThisProgram(true);
    probe.CloseRawFile();
    return ours;
}

namespace {

// Gives the word the refusal diagnostic uses; a value outside the switch falls through to "act".
const char* ActName(host::FileAct act)
{
    switch (act) {
    case host::FileAct::Create: return "create";
    case host::FileAct::Truncate: return "truncate";
    case host::FileAct::Rename: return "rename";
    case host::FileAct::Replace: return "replace";
    case host::FileAct::Delete: return "delete";
    case host::FileAct::ChangeMode: return "mode change";
    }
    return "act";
}

// A function-local static, so Install always hands the host layer the same object, and it lives
// until the process ends.
CStudioFilePolicy& ThePolicy()
{
    static CStudioFilePolicy policy;
    return policy;
}

}  // namespace

bool CStudioFilePolicy::IsBackupGenerationName(const std::string& path) { return ::IsBackupGenerationName(path); }

// The names are compared without case. A link of any name counts when the path it finally leads to
// has one of them.
bool CStudioFilePolicy::IsProgramList(const std::string& path)
{
    const auto named = [](const std::string& p) {
        const std::string name = GetFileNamePart(p);
        return host::EqualsNoCase(name, "Dorvalquintex.usr") || host::EqualsNoCase(name, "Dorvalquintex.cfg");
    };
    return named(path) || (host::IsSymbolicLink(path) && named(host::FinalPath(path)));
}

// Example: a running program "/x/Foo.exe" adds the stem "Foo", which matches "foo", "FOO.htm",
// "Foo.cnt" and "foo.zip".
bool CStudioFilePolicy::HasProgramFileName(const std::string& p)
{
    const std::string name = GetFileNamePart(p);
    // The installer's name is the one the program backup copies to its first diskette.
    if (host::EqualsNoCase(name, "install")) return true;
    const std::string running = GetFileNamePart(StripExtension(host::ExecutablePath()));
    for (const std::string& stem : {std::string("Dorvalquintex"), running}) {
        // An empty stem is skipped, else bare names such as ".htm" would match.
        if (stem.empty()) continue;
        for (const char* extension : {"", ".htm", ".cnt", ".zip"})
            if (host::EqualsNoCase(name, stem + extension)) return true;
    }
    return false;
}

// Both the name and the folder must match. Folders are compared by file identity rather than text,
// so another spelling or mount of the program folder still matches; an empty folder part means the
// current one.
bool CStudioFilePolicy::IsProgramFile(const std::string& path)
{
    const auto named = [](const std::string& p) { return HasProgramFileName(p); };
    const auto inProgramFolder = [](const std::string& p) {
        std::string folder = host::DirectoryPart(p);
        if (folder.empty()) folder = ".";
        const host::FileId id = host::IdentityOf(folder);
        return id == host::IdentityOf(ProgramFolder.empty() ? std::string(".") : ProgramFolder) ||
               id == host::IdentityOf(host::ExecutableFolder());
    };
    if (named(path) && inProgramFolder(path)) return true;
    if (!host::IsSymbolicLink(path)) return false;
    const std::string final = host::FinalPath(path);
    return named(final) && inProgramFolder(final);
}

bool CStudioFilePolicy::HasStudioFileName(const std::string& path)
{
    if (IsProgramList(path) || IsProgramFile(path)) return true;
    const std::string name = GetFileNamePart(path);
    // Only the last dot counts: "a.b.DBS" is a database name, while a name with no dot goes on to
    // the generation and archive tests.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos &&
        (host::EqualsNoCase(name.substr(dot), ".dbs") || host::EqualsNoCase(name.substr(dot), ".rgs")))
        return true;
    return IsBackupGenerationName(path) || IsDatedArchiveName(path);
}

// The name is tried first, since it needs no file. A path that does not exist is otherwise no
// studio file; a link's target name is checked before the costlier open-copy and header tests.
bool CStudioFilePolicy::IsStudioFile(const std::string& path)
{
    if (HasStudioFileName(path)) return true;
    if (!host::FileExists(path)) return false;
    if (host::IsSymbolicLink(path) && HasStudioFileName(host::FinalPath(path))) return true;
    return CStudioFileDoor::IsOpenByAnyCopy(path) || HasDatabaseHeader(path);
}

// Every doubt answers true: a file that cannot be reopened, one with a second hard link, one whose
// presence range cannot be locked, or one whose header cannot be read.
bool CStudioFilePolicy::IsStudioFileOpen(const std::string& path, int descriptor, bool throughLink)
{
    if (HasStudioFileName(path)) return true;
    if (throughLink && HasStudioFileName(host::FinalPath(path))) return true;
    host::File probe;
    // The presence test takes nothing, so a handle for reading serves it too.
    const bool writable = probe.OpenSameFileAs(descriptor, host::File::Access::ReadWrite, path);
    if (!writable && !probe.OpenSameFileAs(descriptor, host::File::Access::ReadOnly, path)) return true;
    if (probe.LinkCount() > 1) return true;
    if (!probe.CanLock(CDbEngine::kPresenceLockOffset, CDbEngine::kPresenceLockLength)) return true;
    if (HoldsUsersEntries(probe)) return true;
    CDatabase header;
    // The probe's handle is moved in, so the header is read from the very file the descriptor has
    // open, not whatever the name now holds.
    if (!header.OpenRawFile(std::move(probe), path)) return true;
    const bool ours = header.IsDatabaseOfThisProgram(true);
    header.CloseRawFile();
    return ours;
}

// Pointer equality catches the door_road constants themselves; strcmp also accepts an equal text
// from elsewhere. A null road is never a door road.
bool CStudioFilePolicy::IsDoorRoad(const char* road)
{
    if (road == nullptr) return false;
    for (const char* r : CStudioFileDoor::FileRoads())
        if (r == road || std::strcmp(r, road) == 0) return true;
    return false;
}

bool CStudioFilePolicy::Allows(const host::FileActRequest& request)
{
    const bool door = IsDoorRoad(request.road);
    // A link that is renamed, replaced or deleted is itself the file changed: only its own name
    // counts. A file written or whose mode is changed through a link is the file the link names.
    const bool followsLink = request.act == host::FileAct::Create || request.act == host::FileAct::Truncate ||
                             request.act == host::FileAct::ChangeMode;
    const auto studioFile = [&](const std::string& path) {
        if (!followsLink && host::IsSymbolicLink(path))
            return HasStudioFileName(path);
        return IsStudioFile(path);
    };
    // A file of a studio is never written through a link, not even by the door; on a road that
    // names its files, only those.
    const bool studioPath = request.descriptor >= 0
                                ? IsStudioFileOpen(request.path, request.descriptor, request.throughLink)
                                : studioFile(request.path);
    // The source only counts for a rename or replace. With fromStays it is judged by its path
    // instead of its descriptor, and the scope need not own it.
    const bool studioFrom = !request.from.empty() &&
                            (request.fromDescriptor >= 0 && !request.fromStays
                                 ? IsStudioFileOpen(request.from, request.fromDescriptor, false)
                                 : studioFile(request.from));
    // When neither the target nor the source is a studio file, any road, or none, may act.
    if (!studioPath && !studioFrom) return true;
    // A road that names no files changes no file of a studio.
    const bool named = host::FileRoad::HasScope() && (!studioPath || host::FileRoad::Owns(request.path)) &&
                       (!studioFrom || request.fromStays || host::FileRoad::Owns(request.from));
    // Example: renaming "a.dbs" on kReplace with a scope owning it passes; the same act with no
    // scope, or through a link, is refused and logged when diagnostics are on.
    if (door && named && !request.throughLink) return true;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CStudioFilePolicy refused %s of %s%s%s (%s)\n", ActName(request.act),
                              request.path.c_str(), request.from.empty() ? "" : " from ", request.from.c_str(),
                              request.road != nullptr ? request.road : "no road");
    return false;
}

// Uninstall passes null, leaving the host layer with no policy.
void CStudioFilePolicy::Install() { host::InstallFileActPolicy(&ThePolicy()); }

void CStudioFilePolicy::Uninstall() { host::InstallFileActPolicy(nullptr); }
