// The launcher's backup, archive and restore commands, and the new-database command.
//
// Every backup packs a snapshot of the database file read under the database lock, so another
// desk's save is never caught half way; a new generation is complete before the older ones move,
// and its scratch files have names of their own.
// Every restore writes beside its target and renames over it, refuses while another copy has the
// target open, and asks before it overwrites a database.

#include "shell/MainView.h"

#include "common/Backup.h"
#include "widgets/CommandGuards.h"
#include "widgets/ControlHelpers.h"
#include "common/DataPaths.h"
#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "common/DisketteSet.h"
#include "common/FileCopy.h"
#include "common/ListHelpers.h"
#include "widgets/Prompts.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "database/StudioFileDoor.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Directory.h"
#include "platform/host/Drives.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "shell/MainMenu.h"
#include "shell/ProgramBackup.h"
#include "shell/ProgramState.h"
#include "shell/SettingsFile.h"
#include "widgets/HelpTopicScope.h"

#include <algorithm>
#include <cctype>
#include "platform/host/FileActs.h"
#include "platform/host/Path.h"

namespace {

const char* const kOtherUsersOnLine = "Can only restore when there is only one user on-line.";
const char* const kOverwriteCurrent = "Are you sure? This will overwrite current database.";

// The restore question over the database at `target`: what replaces it (the backup `source` and
// the moment it was written), that everything entered since at any desk goes, and the copy of
// the current file that the restore keeps (generation A of its plain copies).
std::string RestoreQuestion(const std::string& source, const std::string& target)
{
    std::string text = kOverwriteCurrent;
    time_t made = 0;
    if (host::GetFileModifiedTime(source, made))
        text += Format("\nThe backup %s was made %s.", ShownPath(source).c_str(),
                       FormatFileTime(made, "%A, %B %d, %Y at %I:%M %p").c_str());
    else
        text += Format("\nThe backup is %s.", ShownPath(source).c_str());
    text += "\nEverything entered after it, at this desk or any other, is replaced.";
    const std::string root = StripExtension(target);
    const std::string kept = root + GetBackupExtension('B', 0);
    text += Format("\nThe current file is kept as %s", ShownPath(kept).c_str());
    // Restored from that very generation: it moves up a letter to make room.
    if (host::FileExists(kept) && host::SameFile(source, kept))
        text += Format(" (the backup moves to %s)", ShownPath(root + GetBackupExtension('B', 1)).c_str());
    return text + ".";
}

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

// The root's text after its last separator.
std::string DatabaseNameOf(const std::string& root)
{
    const size_t at = root.find_last_of("\\/");
    return at == std::string::npos ? root : root.substr(at + 1);
}

// The backup kind of a file, from its extension only: 'B', 'P' or 'Z' for ".BK?", ".PK?" and
// ".ZP?" with a generation letter; 0 for anything else.
char BackupKindOf(const std::string& path)
{
    const std::string name = GetFileNamePart(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    const std::string ext = Upper(name.substr(dot + 1));
    if (ext.size() != 3 || ext[2] < 'A' || ext[2] > 'Z') return 0;
    if (ext.compare(0, 2, "BK") == 0) return 'B';
    if (ext.compare(0, 2, "PK") == 0) return 'P';
    if (ext.compare(0, 2, "ZP") == 0) return 'Z';
    return 0;
}

// The backups of a root for the restore's list: each path, and its entry "name [time, size]" with
// the time to the second, the newest marked.
void ListBackups(const std::string& root, std::vector<std::string>& paths, std::vector<std::string>& entries)
{
    struct stFound {
        std::string path;
        host::DirEntry entry;
    };
    std::vector<stFound> found;
    for (const char* pattern : {"%s.BK*", "%s.PK*", "%s.ZP*"}) {
        const std::string wanted = Format(pattern, root.c_str());
        std::vector<host::DirEntry> listed;
        if (!host::ListDirectory(wanted, listed)) continue;
        const std::string folder = GetFolderPart(wanted);
        for (const host::DirEntry& e : listed)
            if (!e.isDirectory && BackupKindOf(e.name) != 0)
                found.push_back({folder.empty() ? e.name : folder + "\\" + e.name, e});
    }
    time_t newest = 0;
    for (const stFound& f : found) newest = std::max(newest, f.entry.modified);
    for (const stFound& f : found) {
        const uint64_t size = f.entry.size;
        const std::string shownSize = size >= 1024 * 1024 ? Format("%.1f MB", static_cast<double>(size) / (1024.0 * 1024.0))
                                                           : Format("%u KB", static_cast<unsigned>((size + 1023) / 1024));
        paths.push_back(f.path);
        entries.push_back(Format("%s [%s, %s]%s", f.entry.name.c_str(),
                                 FormatFileTime(f.entry.modified, "%a, %b %d, %Y %I:%M:%S %p").c_str(),
                                 shownSize.c_str(), f.entry.modified == newest ? " newest" : ""));
    }
}

// Holds the open database's timed refresh for the life of the object.
class CLauncherRefreshHold {
public:
    explicit CLauncherRefreshHold(const char* caller) : caller_(caller), hold_(GetRefreshHold())
    {
        if (hold_) hold_->DisableRefreshOn(caller_);
    }
    ~CLauncherRefreshHold()
    {
        if (hold_) hold_->DisableRefreshOff(caller_);
    }
    CLauncherRefreshHold(const CLauncherRefreshHold&) = delete;
    CLauncherRefreshHold& operator=(const CLauncherRefreshHold&) = delete;

private:
    const char* caller_;
    IRefreshHold* hold_;
};

}  // namespace

// ---- Backup ------------------------------------------------------------------------------------

void CMainView::BackupDatabase() { BackupDatabaseWithResult(); }

int CMainView::BackupDatabaseWithResult()
{
    host::FileRoad fileRoad(door_road::kBackup);
    // Kept as typed: folder names are case-sensitive here.
    const std::string typed = PromptForString("Path for backup", 60, AppSettings().m_sBackupDrive, 0);
    if (typed.empty()) return 0;
    std::string answer = typed;
    if (!EndsWithSeparator(answer)) answer += "\\";
    CLauncherRefreshHold hold("CMainView::BackupDatabase");

    const bool driveRoot = answer.size() == 3 && std::isalpha(static_cast<unsigned char>(answer[0])) &&
                           answer[1] == ':' && answer[2] == '\\';
    if (driveRoot) answer[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    // Diskette mode only for a removable drive: a bare root of a fixed drive is a folder.
    const bool disketteMode = driveRoot && host::Drives::TypeOf(answer) == host::DriveType::Removable;

    std::string root = CurrentDatabasePath;
    if (root.empty() && m_pDB) root = m_pDB->GetDatabaseName();
    if (root.empty()) {
        GetResponse("No database is open.", MB_OK);
        return 0;
    }
    const std::string databaseFile = root + ".dbs";
    const std::string usersFile = root + ".rgs";
    const std::string name = DatabaseNameOf(root);
    // The folder asked for is made when it is missing.
    if (!disketteMode && !host::MakeFolders(answer)) {
        GetResponse(Format("Folder %s could not be made.", ShownPath(typed).c_str()), MB_OK);
        return 0;
    }
    // Another database of the same name in that folder keeps its own backups: asked before anything
    // is copied, since its newest backup has the name this one would take.
    const std::string sameName = Format("%s%s.dbs", answer.c_str(), name.c_str());
    if (!disketteMode && host::FileExists(sameName) && !host::SameFile(sameName, databaseFile)) {
        GetResponse(Format("The folder %s holds another database named %s.\nIts backups stay as they are: "
                           "nothing was written there. Please choose another folder.",
                           ShownPath(typed).c_str(), name.c_str()),
                    MB_OK);
        return 0;
    }

    // The backup changes its own studio's files only: beside the database, in the folder asked
    // for, and its copy in the program folder (a diskette is cleared on a road of its own).
    host::FileRoad ownFiles(door_road::kBackup, host::FilesStartingWith({{host::DirectoryPart(root), name + "."},
                                                                         {answer, name + "."},
                                                                         {ProgramFolder, name + ".dbm"}}));
    // The copy that is packed: kept in the program folder when the database is on another drive.
    // Every scratch file has a name of its own beside its target, so that desks backing up one
    // database at once never write into one file.
    const bool otherDrive = !ProgramFolder.empty() &&
                            std::toupper(static_cast<unsigned char>(ProgramFolder[0])) !=
                                std::toupper(static_cast<unsigned char>(root[0]));
    const std::string driveCopy = Format("%s\\%s.dbm", ProgramFolder.c_str(), name.c_str());
    const std::string copy = MakeScratchBeside(otherDrive ? driveCopy : root + ".dbm");
    const bool openHere = m_pDB && m_pDB->IsOpen();
    // A copy of the file as it lies is whole only while no other copy of the program can write it.
    if (!openHere && CStudioFileDoor::IsOpenByAnyCopy(databaseFile)) {
        if (!copy.empty()) host::DeleteFile(copy);
        GetResponse(Format("The database %s is open on another computer.\nOpen it here to back it up.",
                           ShownPath(root).c_str()),
                    MB_OK);
        return 0;
    }
    bool ok = !copy.empty();
    if (!ok) GetResponse(Format("Error in copying database file %s.", ShownPath(databaseFile).c_str()), MB_OK);
    // A copy or an archive that failed for lack of space is told once, below.
    host::FileError failure = host::FileError::None;
    if (ok) ok = openHere ? m_pDB->SnapshotDatabaseFile(copy, &failure) : CopyFileWithRetry(databaseFile, copy, 0, 0) == kCopyDone;

    const std::string zipBackup = root + GetBackupExtension('Z', 0);
    const std::string fresh = ok ? MakeScratchBeside(root + ".backup") : std::string();
    // Stored under the database's own name, so that an unpacked backup opens as a database.
    if (ok) ok = !fresh.empty() && ZipOneFileAs(copy, name + ".dbs", fresh, &failure) == 0;
    if (!copy.empty() && !(otherDrive && ok && host::ReplaceFile(copy, driveCopy))) host::DeleteFile(copy);
    if (!ok && !fresh.empty()) host::DeleteFile(fresh);
    if (failure == host::FileError::DiskFull) {
        ShowDiskFull(Format("the backup of %s could not be made.", name.c_str()),
                     "The database itself is unchanged, and the earlier backups are kept.");
        return 0;
    }

    // The new backup joins the generations, and goes out from there while this desk still has
    // its turn at them, so that it is this desk's backup that goes.
    const std::string usersTarget = Format("%s%s.rgs", answer.c_str(), name.c_str());
    const std::string zipTarget = Format("%s%s%s", answer.c_str(), name.c_str(), ".ZPA");
    bool delivered = false;
    // Whether the diskettes were written to: any set on them is then no longer whole.
    bool diskettesChanged = false;
    const auto deliver = [&](const std::string& placed) {
        if (disketteMode) {
            delivered = PrepareDiskette(answer[0]);
            diskettesChanged = delivered;
            if (delivered && host::FileExists(usersFile))
                delivered = CopyFileWithRetry(usersFile, usersTarget, 0, 0) == kCopyDone;
            if (delivered) delivered = FileCopyToFloppies(placed, zipTarget, 0, 0, 1) == 0;
            return;
        }
        // The users file follows only a backup that arrived, so the two always match; it never
        // replaces the users file of a database of the same name kept in that folder.
        delivered = host::SameFile(placed, zipTarget) || CopyFileWithRetry(placed, zipTarget, 0, 0) == kCopyDone;
        if (!delivered || !host::FileExists(usersFile) || host::SameFile(usersFile, usersTarget)) return;
        if (host::FileExists(StripExtension(usersTarget) + ".dbs"))
            GetResponse(Format("%s is the registration file of another database.\nThe backup was written; the "
                               "registration file was not copied over it.",
                               ShownPath(usersTarget).c_str()),
                        MB_OK);
        else
            delivered = CopyFileWithRetry(usersFile, usersTarget, 0, 0) == kCopyDone;
    };
    std::string kept;
    if (ok) {
        const int generations = m_pDB ? std::max(1, m_pDB->m_Parameters.GetInt(param::kPackedBackups)) : 1;
        ok = PutInNewGeneration(root, 'Z', generations, fresh, &kept, deliver);
    }
    if (!fresh.empty() && kept.empty()) host::DeleteFile(fresh);
    if (ok && disketteMode && !delivered)
        GetResponse(diskettesChanged
                        ? Format("The backup of %s to the diskettes in drive %c: was not completed.\nThe diskettes "
                                 "hold no whole backup now; any backup that was on them before is gone.\nThe backup "
                                 "on the hard disk, %s, is whole.",
                                 name.c_str(), answer[0], ShownPath(zipBackup).c_str())
                        : Format("The backup of %s was not written to the diskettes in drive %c: and they were not "
                                 "changed.\nThe backup on the hard disk, %s, is whole.",
                                 name.c_str(), answer[0], ShownPath(zipBackup).c_str()),
                    MB_OK);
    ok = ok && delivered;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainView::BackupDatabase to %s, %s\n", answer.c_str(), ok ? "done" : "failed");
    if (!ok) return 0;
    // Only a backup that is whole ends the need for one; its path is offered next time.
    if (m_pDB) m_pDB->m_bDatabaseChanged = false;
    AppSettings().m_sBackupDrive = typed;
    NoteOpenDatabase();
    GetResponse(Format("Backup of %s written to %s", name.c_str(), ShownPath(zipTarget).c_str()), MB_OK);
    return 1;
}

// ---- Archive -----------------------------------------------------------------------------------

void CMainView::CreateArchive()
{
    host::FileRoad fileRoad(door_road::kArchive);
    const std::string root = CurrentDatabasePath;
    if (root.empty() || !m_pDB || !m_pDB->IsOpen()) return;
    if (CheckDatabaseAccess(kSetupAccessLevel) == 0) return;
    const std::string usersFile = root + ".rgs";
    const std::string name = DatabaseNameOf(root);
    const std::string date = "_" + FormatDateTime(GetToday(0), "%m_%d_%Y");
    const std::string pak = Format("arc_%s%s.pak", name.c_str(), date.c_str());
    const std::string rgs = Format("arc_%s%s.rgs", name.c_str(), date.c_str());
    // A recall of today's archive may be open as a database (on any desk): its users file is
    // not replaced under it.
    const std::string rgsPath = GetPathInCurrentFolder(rgs);
    const auto recalledInUse = [&] {
        const bool inUse = CStudioFileDoor::IsOpenByAnyCopy(StripExtension(rgsPath) + ".dbs") ||
                           CStudioFileDoor::IsOpenByAnyCopy(rgsPath);
        if (inUse)
            GetResponse(Format("The archive %s is open as a database on another computer.\nNo archive was made; "
                               "close it there first.",
                               StripExtension(pak).c_str()),
                        MB_OK);
        return inUse;
    };
    if (recalledInUse()) return;
    // The archive changes today's archive files of its studio and its own copy of the database.
    host::FileRoad ownFiles(door_road::kArchive,
                            host::FilesStartingWith({{host::DirectoryPart(rgsPath), StripExtension(rgs) + "."},
                                                     {host::DirectoryPart(root), name + ".dbm"},
                                                     {host::DirectoryPart(rgsPath), "TempFile.$$$"}}));
    const std::string copy = MakeScratchBeside(root + ".dbm");
    CLauncherRefreshHold hold("CMainView::CreateArchive");
    host::FileError failure = host::FileError::None;
    bool ok = !copy.empty() && m_pDB->SnapshotDatabaseFile(copy, &failure);
    // Packed under a name of its own: copies that share the current folder may archive at once.
    const std::string packed = ok ? MakeScratchBeside("TempFile.$$$") : std::string();
    if (ok) ok = !packed.empty() && PackFile(copy, pak, packed, &failure) == 0;
    if (!packed.empty()) host::DeleteFile(packed);
    if (!copy.empty()) host::DeleteFile(copy);
    if (failure == host::FileError::DiskFull)
        ShowDiskFull(Format("the archive %s could not be made.", pak.c_str()), "The database itself is unchanged.");
    if (!ok) return;
    if (host::FileExists(usersFile)) {
        // Written beside and renamed: an archive of the same day is replaced whole or not at all.
        const std::string scratch = MakeScratchBeside(rgsPath);
        const bool placed = !scratch.empty() && CopyFileWithRetry(usersFile, scratch, 0, 0) == kCopyDone &&
                            !CStudioFileDoor::IsOpenByAnyCopy(StripExtension(rgsPath) + ".dbs") &&
                            host::ReplaceFile(scratch, rgsPath, kStudioFileMode);
        if (!scratch.empty()) host::DeleteFile(scratch);
        if (!placed) {
            GetResponse(Format("Error in copying the registration file to %s.", ShownPath(rgsPath).c_str()), MB_OK);
            return;
        }
    }
    GetResponse(Format("Archive files %s, %s created", pak.c_str(), rgs.c_str()), MB_OK);
}

void CMainView::RecallArchive()
{
    std::vector<std::string> names, dates;
    ListFilesWithDates("arc_*.pak", names, dates, 0);
    if (names.empty()) {
        GetResponse("No archive files found", MB_OK);
        return;
    }
    CDialogMenu menu(m_pDB.get(), "Restore from", 'S', 'N', 0, 0, "");
    for (size_t i = 0; i < names.size(); ++i)
        menu.AddItem(static_cast<uint32_t>(i), Format("%s [%s]", names[i].c_str(), dates[i].c_str()));
    const int chosen = menu.DoModal();
    if (chosen < 0 || chosen >= static_cast<int>(names.size())) return;
    const std::string root = GetPathInCurrentFolder(StripExtension(names[chosen]));
    const std::string target = root + ".dbs";
    // Unpacked beside the database it becomes and renamed over it, as a restore is; one that was
    // there is kept as a backup.
    RestoreBackupFileWith(names[chosen], target, 1, std::string(), ReplaceRoad::RecallArchive, 'P');
}

// ---- Restore -----------------------------------------------------------------------------------

bool CMainView::CheckRestoreTarget(const std::string& target, bool ask, const std::string& source)
{
    if (!host::FileExists(target)) return true;
    const bool ours = m_pDB && m_pDB->IsOpen() && host::SameFile(m_pDB->GetFileName(), target);
    const bool othersHaveIt = ours ? !m_pDB->IsOnlyUserOnFile() : CStudioFileDoor::IsOpenByAnyCopy(target);
    if (othersHaveIt) {
        CStudioFileDoor::ShowOpenElsewhere(target);
        return false;
    }
    if (!ask) return true;
    const std::string question = ours ? RestoreQuestion(source, target)
                                      : Format("Database file %s exists. Overwrite it?", ShownPath(target).c_str());
    return ConfirmLosingData(question);
}

void CMainView::ShowClosedState()
{
    if (m_pDB) m_pDB->SetDatabaseName("");
    OnDatabaseClose();
    UserName = "None";
    if (IsCreated()) Invalidate();
}

int CMainView::RestoreBackupFile(const std::string& source, const std::string& target, int reopen, ReplaceRoad road)
{
    return RestoreBackupFileWith(source, target, reopen, std::string(), road);
}

int CMainView::RestoreBackupFileWith(const std::string& source, const std::string& target, int reopen,
                                     const std::string& stagedUsersFile, ReplaceRoad road, char packedKind)
{
    // The restored studio's files, the users file that came with the backup, and the files of the
    // road that called it (a diskette set rebuilt).
    host::FileRoad fileRoad(
        door_road::kRestore,
        [own = CStudioFileDoor::StudioFilesOf(target),
         staged = stagedUsersFile.empty()
                      ? host::FileRoadScope()
                      : host::FilesStartingWith({{host::DirectoryPart(stagedUsersFile),
                                                  GetFileNamePart(stagedUsersFile)}})](const std::string& path) {
            return own(path) || (staged && staged(path));
        });
    const bool confirmed = m_bRestoreConfirmed;
    m_bRestoreConfirmed = false;
    const char kind = packedKind != 0 ? packedKind : BackupKindOf(source);
    if (kind == 0 || !host::FileExists(source)) {
        GetResponse("Backup file not found.", MB_OK);
        return 0;
    }
    const bool wasOpen = DatabaseOpen == 1 && m_pDB && m_pDB->IsOpen();

    // Written beside the target and renamed over it; a copy that opens it meanwhile waits, then
    // finds the restored file. One that got in since the check makes the restore stop.
    std::string kept;
    stReplaceSteps steps;
    steps.write = [&](const std::string& scratch) {
        host::FileError failure = host::FileError::None;
        bool written = false;
        switch (kind) {
        case 'B': written = CopyFileWithRetry(source, scratch, 0, 0) == kCopyDone; break;
        case 'P': written = UnpackFile(source, scratch, &failure) == 0; break;
        case 'Z': written = UnzipToFile(source, scratch, &failure) == 0; break;
        }
        if (failure == host::FileError::DiskFull)
            ShowDiskFull(Format("the backup %s could not be restored.", ShownPath(source).c_str()),
                         "The database itself is unchanged.");
        return written;
    };
    steps.generations = AppSettings().m_nTimedBackup;
    steps.kept = &kept;
    steps.ui = &m_rawDatabaseUi;
    steps.open = m_pDB.get();
    steps.confirm = [&] { return CheckRestoreTarget(target, !confirmed, source); };
    bool closed = false;
    steps.release = [&] {
        if (wasOpen) OnDatabaseClose();
        closed = wasOpen;
    };
    steps.beforeRename = [&](const std::string&) {
        if (m_fnBeforeRestoreRename) m_fnBeforeRestoreRename();
        return true;
    };
    // A users file that came with the backup goes in only beside the database it belongs to (from
    // another file system too), while the door still holds that database alone: no copy opens the
    // new database with the old users file; it holds passwords.
    if (!stagedUsersFile.empty()) {
        steps.afterRename = [&] {
            const std::string usersTarget = StripExtension(target) + ".rgs";
            if (!host::ReplaceFile(stagedUsersFile, usersTarget, kStudioFileMode))
                GetResponse(Format("Error in copying the registration file to %s.", ShownPath(usersTarget).c_str()),
                            MB_OK);
        };
    }
    const bool ok = CStudioFileDoor::ReplaceDatabase(road, target, steps);
    if (!stagedUsersFile.empty()) host::DeleteFile(stagedUsersFile);
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CMainView::RestoreBackupFile %s to %s, %s\n", source.c_str(), target.c_str(),
                              ok ? "done" : "failed");
    const std::string keptNote =
        kept.empty() ? std::string()
                     : Format("The database as it was before the restore is kept as %s.\nRestore that file to undo "
                              "this restore.",
                              ShownPath(kept).c_str());
    if (reopen != 1) {
        if (ok) GetResponse(kept.empty() ? std::string("File restored OK.") : "File restored OK.\n" + keptNote, MB_OK);
        return 0;
    }
    if (!ok) {
        // Refused before this copy let go of its database: it stays open.
        if (closed || !wasOpen) ShowClosedState();
        return 0;
    }
    OnDatabaseOpen(StripExtension(target), 0);
    const int opened = DatabaseOpen == 1 ? 1 : 0;
    if (opened == 0) ShowClosedState();
    if (!kept.empty()) GetResponse(Format("Database %s restored.\n", ShownPath(target).c_str()) + keptNote, MB_OK);
    return opened;
}

void CMainView::ChooseAndRestoreBackup(const std::string& root, const std::string& target)
{
    std::vector<std::string> names, entries;
    ListBackups(root, names, entries);
    if (names.empty()) {
        GetResponse("No backup files found", MB_OK);
        return;
    }
    CDialogMenu menu(m_pDB.get(), Format("Restore %s from:", ShownPath(root).c_str()), 'S', 'N', 0, 0, "");
    for (size_t i = 0; i < names.size(); ++i) menu.AddItem(static_cast<uint32_t>(i), entries[i]);
    const int chosen = menu.DoModal();
    if (chosen < 0 || chosen >= static_cast<int>(names.size())) return;
    // Asked once the backup is known, so that the question can name it.
    if (!ConfirmLosingData(RestoreQuestion(names[chosen], target))) return;
    m_bRestoreConfirmed = true;
    RestoreBackupFile(names[chosen], target, 1);
}

void CMainView::RestoreFromBackupFile()
{
    if (DatabaseOpen == 1 && m_pDB) {
        if (m_pDB->m_nUsersOnLine > 1) {
            GetResponse(OtherUsersOnLine(kOtherUsersOnLine), MB_OK);
            return;
        }
        ChooseAndRestoreBackup(CurrentDatabasePath, CurrentDatabasePath + ".dbs");
        return;
    }
    std::string path, title;
    if (!BrowseForFile("DORVALQUINTEX backup files", "*.zp*;*.pk*;*.bk*", path, title, 1) || path.empty())
        return;
    const std::string target = Format("%s.dbs", StripExtension(path).c_str());
    RestoreBackupFile(path, target, 1);
}

void CMainView::RestoreFromChosenFile()
{
    std::string path, title;
    if (!BrowseForFile("DORVALQUINTEX backup files", "*.zp*;*.pk*;*.bk*", path, title, 1) || path.empty())
        return;
    const std::string target = Format("%s.dbs", StripExtension(path).c_str());
    RestoreBackupFile(path, target, 0, ReplaceRoad::RestoreChosenFile);
}

void CMainView::RestoreFromDiskette()
{
    if (m_pDB && m_pDB->m_nUsersOnLine > 1) {
        GetResponse(OtherUsersOnLine(kOtherUsersOnLine), MB_OK);
        return;
    }
    const std::string drive = PromptForString("Drive for restore", 1, "A", 'U');
    if (drive.empty()) return;
    if (!HasDiskette(drive[0])) {
        GetResponse(NoDisketteText(drive[0]), MB_OK);
        return;
    }
    std::vector<std::string> names, dates;
    ListFilesWithDates(Format("%s:\\*.PKA", drive.c_str()), names, dates, 0);
    ListFilesWithDates(Format("%s:\\*.ZPA", drive.c_str()), names, dates, 0);
    if (names.empty()) {
        GetResponse("No backup (ZPA, PKA) files found.", MB_OK);
        return;
    }
    const std::string file = names[0];
    std::string target, databaseName;
    const bool open = DatabaseOpen == 1 && m_pDB && m_pDB->IsOpen();
    if (open) {
        target = CurrentDatabasePath + ".dbs";
        if (!ConfirmLosingData(RestoreQuestion(Format("%c:%s", drive[0], file.c_str()), target))) return;
        databaseName = DatabaseNameOf(CurrentDatabasePath);
    } else {
        databaseName = StripExtension(file);
        const std::string path = PromptForString("Path to new file (e.g. c:\\Dorvalquintex)", 60, "c:\\Dorvalquintex", 0);
        if (path.empty()) return;
        target = EndsWithSeparator(path) ? Format("%s%s.dbs", path.c_str(), databaseName.c_str())
                                         : Format("%s\\%s.dbs", path.c_str(), databaseName.c_str());
    }
    m_bRestoreConfirmed = open;
    RestoreDisketteBackup(file, drive[0], target, databaseName);
    m_bRestoreConfirmed = false;
}

void CMainView::RestoreDisketteBackup(const std::string& file, char drive, const std::string& target,
                                      const std::string& databaseName)
{
    // The restored studio's files, and the set rebuilt from the diskettes in the program folder.
    host::FileRoad fileRoad(door_road::kRestore,
                            [own = CStudioFileDoor::StudioFilesOf(target),
                             rebuilt = host::FilesStartingWith({{ProgramFolder, databaseName + ".restore."}})](
                                const std::string& path) { return own(path) || rebuilt(path); });
    const bool confirmed = m_bRestoreConfirmed;
    m_bRestoreConfirmed = false;
    const char kind = BackupKindOf(file);
    if (kind != 'P' && kind != 'Z') {
        GetResponse("Backup file not found.", MB_OK);
        return;
    }
    // Nothing is copied over the target's users file before the target may be restored.
    if (!CheckRestoreTarget(target, !confirmed, Format("%c:%s", drive, file.c_str()))) return;
    // The set is rebuilt under a name of its own: a backup of the same name there stays as it is.
    const std::string local =
        Format("%s\\%s.restore%s", ProgramFolder.c_str(), databaseName.c_str(), kind == 'P' ? ".PKA" : ".ZPA");
    // The users file is on the set's first diskette, in the drive now; it is staged and goes
    // beside the target once the database has been restored.
    const std::string disketteUsers = Format("%s:%s.rgs", std::string(1, drive).c_str(), databaseName.c_str());
    const std::string staged = local + ".rgs.tmp";
    bool users = false;
    if (host::FileExists(disketteUsers) &&
        GetResponse("Copy registration file from diskette?", MB_YESNO) == IDYES)
        users = CopyFileWithRetry(disketteUsers, staged, 0, 0) == kCopyDone;
    if (FileCopyFromFloppies(Format("%c:%s", drive, file.c_str()), local, 0) != 0) {
        host::DeleteFile(staged);
        host::DeleteFile(local);
        return;
    }
    m_bRestoreConfirmed = true;
    RestoreBackupFileWith(local, target, 1, users ? staged : std::string(), ReplaceRoad::RestoreFromDiskette);
    host::DeleteFile(local);
}

// ---- Users file and new database ---------------------------------------------------------------

std::string CMainView::ChooseUsersFile()
{
    std::string path, title;
    if (!BrowseForFile("Dorvalquintex registration files", "*.rgs;*.reg", path, title, 1) || path.empty())
        return std::string();
    // The users file chosen, under its old or its current name.
    host::FileRoad fileRoad(door_road::kUsersFile, CStudioFileDoor::StudioFilesOf(path));
    const std::string root = StripExtension(path);
    const std::string name = GetFileNamePart(path);
    const size_t dot = name.rfind('.');
    // An old-style users file takes the current extension, unless that would replace one.
    if (dot != std::string::npos && Upper(name.substr(dot)) == ".REG" && !host::FileExists(root + ".rgs"))
        host::RenameFile(path, root + ".rgs");
    return root;
}

void CMainView::OnNewDatabase()
{
    // Its prompts and the first user's log-on open the topic of a new studio.
    constexpr uint32_t kNewDatabaseHelpContext = 0x21003;
    CHelpTopicScope topic(kNewDatabaseHelpContext);
    const std::string answer = PromptForString("Root name (no extension)", 20, "", 0);
    if (answer.empty()) return;
    const bool hasFolder = answer.find_first_of("\\/", 1) != std::string::npos;
    const std::string root =
        hasFolder ? StripExtension(answer) : Format("%s\\%s", ProgramFolder.c_str(), StripExtension(answer).c_str());
    // A new database never replaces one that exists.
    if (host::FileExists(root + ".dbs") || host::FileExists(root + ".rgs")) {
        GetResponse(Format("A database named %s already exists.\nChoose another name, or open it with "
                           "File, Open.",
                           ShownPath(root).c_str()),
                    MB_OK);
        return;
    }
    OnDatabaseOpen(root, 1);
}

