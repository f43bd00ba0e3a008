#include "database/StudioFileDoor.h"

#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/StudioFilePolicy.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/host/Text.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/PrinterDC.h"
#include "database/UserRegData.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "platform/host/FileActs.h"

#include <map>

namespace {

bool HasUsersFileExtension(const std::string& path)
{
    const std::string name = GetFileNamePart(path);
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && host::EqualsNoCase(name.substr(dot), ".rgs");
}

// Whether the file holds nothing but entries a users file may hold (under any name).
bool HasUsersEntries(const std::string& path)
{
    host::File file;
    return file.OpenReadOnly(path) && CStudioFilePolicy::HoldsUsersEntries(file);
}

}  // namespace

bool CStudioFilePolicy::HoldsUsersEntries(host::File& file)
{
    const int64_t length = file.Size();
    if (length <= 0) return false;
    const uint64_t size = static_cast<uint64_t>(length);
    if (size % USER_REG_SIZE != 0 || size > uint64_t{USER_REG_SIZE} * USER_CODE_LIMIT) return false;
    uint8_t raw[USER_REG_SIZE];
    for (uint64_t at = 0; at < size; at += USER_REG_SIZE) {
        size_t done = 0;
        if (!file.ReadAt(at, raw, USER_REG_SIZE, &done) || done != USER_REG_SIZE) return false;
        stUserRegData entry;
        entry.Unpack(raw);
        if (!entry.IsAcceptable()) return false;
    }
    return true;
}

namespace {

const char* RoadName(OutputRoad road)
{
    for (const stOutputRoad& r : CStudioFileDoor::OutputRoads())
        if (r.road == road) return r.name;
    return "output";
}

}  // namespace

const std::vector<stOutputRoad>& CStudioFileDoor::OutputRoads()
{
    static const std::vector<stOutputRoad> roads = {
        {OutputRoad::DatabaseDump, "database dump"},
        {OutputRoad::ReportText, "report text file"},
        {OutputRoad::SpreadsheetSave, "spreadsheet file"},
        {OutputRoad::RichTextSave, "rich-text file"},
        {OutputRoad::WeeklyClassesPage, "weekly classes page"},
        {OutputRoad::IifPersons, "IIF persons export"},
        {OutputRoad::IifTransactions, "IIF transactions export"},
        {OutputRoad::PrintFile, "print to a PDF file"},
    };
    return roads;
}

const std::vector<const char*>& CStudioFileDoor::FileRoads()
{
    using namespace door_road;
    static const std::vector<const char*> roads = {kReplace, kOutput, kBackup, kRestore, kDisketteSet,
                                                   kArchive, kNewDatabase, kEngine, kUsersFile, kComputerList,
                                                   kSettingsFile, kProgramBackup, kScratch, kInstall};
    return roads;
}

bool CStudioFileDoor::IsStudioFile(const std::string& path) { return CStudioFilePolicy::IsStudioFile(path); }

bool CStudioFileDoor::MayWriteOutput(OutputRoad road, const std::string& path, bool ask)
{
    if (IsStudioFile(path)) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CStudioFileDoor %s refused %s\n", RoadName(road), path.c_str());
        GetResponse(Format(CStudioFilePolicy::IsProgramFile(path)
                               ? "%s is a file of the program itself.\nNothing was written to it; please choose "
                                 "another file name."
                               : "%s is a database or registration file of this program.\nNothing was written to "
                                 "it; please choose another file name.",
                           ShownPath(path).c_str()),
                    MB_OK);
        return false;
    }
    if (ask && host::FileExists(path) &&
        !ConfirmLosingData(Format("File %s exists. Overwrite it?", ShownPath(path).c_str())))
        return false;
    return true;
}

std::string CStudioFileDoor::BeginOutput(OutputRoad road, const std::string& path, bool ask)
{
    if (!MayWriteOutput(road, path, ask)) return std::string();
    const std::string scratch = MakeScratchBeside(path);
    if (scratch.empty()) GetResponse(Format("Can't open output file %s", ShownPath(path).c_str()), MB_OK);
    return scratch;
}

bool CStudioFileDoor::PutOutputInPlace(const std::string& scratch, const std::string& path, bool written)
{
    // Looked at again at the rename: a database opened under this name meanwhile stays as it is.
    if (written && (!host::FileExists(path) || !IsStudioFile(path)) && host::ReplaceFile(scratch, path)) return true;
    host::DeleteFile(scratch);
    if (written) GetResponse(Format("Error in writing file %s", ShownPath(path).c_str()), MB_OK);
    return false;
}

namespace {

// The scratch files of prints to "PDF file", open from their making until the document is put in
// them: the print system is handed no name, and what is renamed into place is the file written.
std::map<std::string, host::File>& PrintScratches()
{
    static std::map<std::string, host::File> open;
    return open;
}

std::string BeginPrintFile(const std::string& path, bool ask)
{
    if (!CStudioFileDoor::MayWriteOutput(OutputRoad::PrintFile, path, ask)) return std::string();
    host::File file;
    if (!file.CreateUnique(path, kStudioFileMode)) {
        GetResponse(Format("Can't open output file %s", ShownPath(path).c_str()), MB_OK);
        return std::string();
    }
    const std::string scratch = file.Path();
    PrintScratches()[scratch] = std::move(file);
    return scratch;
}

bool FinishPrintFile(const std::string& scratch, const std::string& path, const std::string* document)
{
    host::File file;
    if (auto kept = PrintScratches().find(scratch); kept != PrintScratches().end()) {
        file = std::move(kept->second);
        PrintScratches().erase(kept);
    }
    bool written = document != nullptr && file.IsOpen() && file.WriteAt(0, document->data(), document->size()) &&
                   file.SetSize(document->size()) && file.Flush();
    // The name still holds the file written, not a link or another file put there meanwhile.
    written = written && file.Identity() == host::IdentityOfName(scratch);
    file.Close();
    return CStudioFileDoor::PutOutputInPlace(scratch, path, written);
}

}  // namespace

namespace {

std::function<const CDatabase*()>& DeskDatabaseGetter()
{
    static std::function<const CDatabase*()> getter;
    return getter;
}

}  // namespace

void CStudioFileDoor::InstallWindowDoors(std::function<const CDatabase*()> openDatabase)
{
    DeskDatabaseGetter() = std::move(openDatabase);
    ui::PrinterDC::SetPrintFileDoor({BeginPrintFile, FinishPrintFile});
    ui::HtmlView::SetFileGate([](const std::string& path) { return LogOnToRead(path, nullptr, DeskDatabase()); });
}

const CDatabase* CStudioFileDoor::DeskDatabase()
{
    return DeskDatabaseGetter() ? DeskDatabaseGetter()() : nullptr;
}

host::FileRoadScope CStudioFileDoor::StudioFilesOf(const std::string& path)
{
    // A name with no extension is the root itself.
    const std::string name = GetFileNamePart(path);
    const std::string root = name.find('.') == std::string::npos ? name : GetFileNamePart(StripExtension(path));
    return host::FileRoad::AndCurrent(host::FilesStartingWith({{host::DirectoryPart(path), root + "."}}));
}

bool CStudioFileDoor::IsWeeklyReportFileName(const std::string& path)
{
    const std::string name = GetFileNamePart(path);
    const size_t open = name.find('[');
    return name.size() > 4 && host::EqualsNoCase(name.substr(name.size() - 4), ".rpt") && open != std::string::npos &&
           name.find('_') < open && name.find(']', open) == name.size() - 5;
}

namespace {

void ShowNotShown(const std::string& path, unsigned level)
{
    GetResponse(Format("%s was not shown.\nIt is a file of a studio: only a user of that studio at access level %u "
                       "may read it.",
                       ShownPath(path).c_str(), level),
                MB_OK);
}


}  // namespace

bool CStudioFileDoor::LogOnToReadBackup(const std::string& path, IDatabaseUi* ui, const CDatabase* open)
{
    const std::string root = StripExtension(host::FinalPath(path));
    if (open != nullptr && open->IsOpen() && host::SameFile(open->GetFileName(), root + ".dbs"))
        return CheckUserLevel(kSetupAccessLevel, UserAccessLevel) == 1;
    CDatabase logOn;
    if (ui != nullptr) logOn.SetUi(ui);
    if (!host::FileExists(root + ".rgs") || logOn.TestRegistration(root, 0) != 1) {
        ShowNotShown(path, kSetupAccessLevel);
        return false;
    }
    return CheckUserLevel(kSetupAccessLevel, logOn.GetUserAccessLevel()) == 1;
}

bool CStudioFileDoor::LogOnToRead(const std::string& path, IDatabaseUi* ui, const CDatabase* open)
{
    // The file itself, whatever name or link reached it: its studio is named by where it lies.
    const std::string real = host::FinalPath(path);
    if (!host::FileExists(real)) return true;
    // A weekly report file holds a studio's money: only for a user of that studio (the one whose
    // code and name it bears) logged on at the level of the weekly summary.
    if (IsWeeklyReportFileName(real)) {
        const unsigned level = kWeeklyReportLevel;
        bool ofOpenStudio = false;
        if (open != nullptr && open->IsOpen()) {
            // The end of the name the weekly report gives the open studio's file.
            const stStudioStrings& studio = open->GetStudioStrings();
            std::string own = Format("_%s[%s].rpt", studio.sStudioCode.c_str(), studio.sStudioName.c_str());
            for (char& c : own) {
                if (c == ' ' || c == '\r' || c == '\n') c = '_';
                else if (c == '/' || c == '\\') c = '-';
            }
            const std::string name = GetFileNamePart(real);
            ofOpenStudio = name.size() > own.size() && host::EqualsNoCase(name.substr(name.size() - own.size()), own);
        }
        if (!ofOpenStudio) {
            ShowNotShown(path, level);
            return false;
        }
        return CheckUserLevel(static_cast<uint8_t>(level), open->GetUserAccessLevel()) == 1;
    }
    if (!HasUsersFileExtension(real) && !HasUsersEntries(real) && !CStudioFilePolicy::HasDatabaseHeader(real))
        return true;
    const std::string root = StripExtension(real);
    if (open != nullptr && open->IsOpen() &&
        (host::SameFile(open->GetFileName(), real) || host::SameFile(open->GetDatabaseName() + ".rgs", real)))
        return CheckUserLevel(kSetupAccessLevel, open->GetUserAccessLevel()) == 1;
    // A log-on of its own: the user it finds is this object's alone, never the desk's.
    CDatabase logOn;
    if (ui != nullptr) logOn.SetUi(ui);
    // A users file away from its studio has nobody to log on to it.
    if (!host::FileExists(root + ".rgs") || logOn.TestRegistration(root, 0) != 1) {
        GetResponse(Format("%s was not shown.\nIt is a file of a studio: only a user of that studio at access level %u "
                           "may read it.",
                           ShownPath(path).c_str(), static_cast<unsigned>(kSetupAccessLevel)),
                    MB_OK);
        return false;
    }
    return CheckUserLevel(kSetupAccessLevel, logOn.GetUserAccessLevel()) == 1;
}

bool CStudioFileDoor::WriteOutput(OutputRoad road, const std::string& path,
                                  const std::function<bool(std::FILE*)>& write, bool ask)
{
    const std::string scratch = BeginOutput(road, path, ask);
    if (scratch.empty()) return false;
    std::FILE* file = OpenTextFile(scratch, "wb");
    if (file == nullptr) {
        host::DeleteFile(scratch);
        GetResponse(Format("Can't open output file %s", ShownPath(path).c_str()), MB_OK);
        return false;
    }
    bool written = write(file) && std::ferror(file) == 0;
    written = std::fclose(file) == 0 && written;
    return PutOutputInPlace(scratch, path, written);
}

bool CStudioFileDoor::WriteOutputBytes(OutputRoad road, const std::string& path, const std::string& bytes,
                                       bool ask)
{
    return WriteOutput(
        road, path, [&](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); },
        ask);
}

bool CStudioFileDoor::WriteOutputLines(OutputRoad road, const std::string& path, const std::vector<std::string>& lines)
{
    return WriteOutput(road, path, [&](std::FILE* file) {
        for (const std::string& line : lines) WriteTextLine(line, file);
        return true;
    });
}

bool CStudioFileDoor::IsOpenByAnyCopy(const std::string& path)
{
    host::File probe;
    if (!probe.OpenExisting(path)) return false;
    return !probe.CanLock(CDbEngine::kPresenceLockOffset, CDbEngine::kPresenceLockLength);
}

void CStudioFileDoor::ShowOpenElsewhere(const std::string& target, ReplaceRoad road)
{
    GetResponse(Format("The database %s is open on another computer.\nIt can only be %s when no "
                       "other copy of the program has it open.",
                       ShownPath(target).c_str(), ReplaceRoadOf(road).done),
                MB_OK);
}

namespace {

// Opens the database file and holds its presence range exclusively: true when no copy of the
// program has it open. A file that is not there needs no hold.
bool HoldAlone(const std::string& path, host::File& hold)
{
    if (!host::FileExists(path)) return true;
    if (!hold.OpenExisting(path)) return false;
    if (hold.Lock(CDbEngine::kPresenceLockOffset, CDbEngine::kPresenceLockLength)) return true;
    hold.Close();
    return false;
}

// Keeps the database file about to be replaced as the newest plain-copy backup generation of its
// root; gives the name it is kept under, "" when it could not be kept (the clerk told why).
std::string KeepReplaced(const std::string& target, const stReplaceSteps& steps, const stReplaceRoad& road)
{
    // The new copy is complete before the generations move, so a failed copy costs no backup. Its
    // name is the target's own: only a holder of the target alone makes it (RemoveStaleScratch).
    const std::string fresh = MakeScratchBeside(target + ".BK$");
    host::FileError failure = host::FileError::None;
    bool copied = false;
    if (!fresh.empty() && steps.copyReplaced) {
        copied = steps.copyReplaced(fresh, &failure);
    } else if (!fresh.empty()) {
        host::SetLastFileError(host::FileError::None);
        copied = host::CopyFile(target, fresh, false);
        if (!copied) failure = host::LastFileError();
    }
    std::string kept;
    // A generation that cannot be renamed keeps the copy under another name, which is named too.
    // A target that is itself a backup generation moves no generation: every one stays.
    if (copied) KeepReplacedCopy(target, ReplacedCopyGenerations(steps.generations), fresh, &kept);
    if (!fresh.empty() && kept.empty()) host::DeleteFile(fresh);
    if (kept.empty() && failure == host::FileError::DiskFull)
        ShowDiskFull("the backup file could not be made.", road.nothing);
    else if (kept.empty())
        GetResponse(Format("The database %s could not be kept as a backup.\n%s", ShownPath(target).c_str(), road.nothing),
                    MB_OK);
    return kept;
}

}  // namespace

const std::vector<stReplaceRoad>& CStudioFileDoor::ReplaceRoads()
{
    using L = ReplaceLogOn;
    static const std::vector<stReplaceRoad> roads = {
        {ReplaceRoad::RestoreFromBackup, "restore from a backup", L::SetupUser, "restored", "Nothing was restored."},
        {ReplaceRoad::RestoreChosenFile, "restore a chosen file", L::SetupUser, "restored", "Nothing was restored."},
        {ReplaceRoad::RecallArchive, "recall an archive", L::SetupUser, "restored", "Nothing was restored."},
        {ReplaceRoad::UnpackOntoDatabase, "unpack onto a database", L::SetupUser, "restored", "Nothing was restored."},
        {ReplaceRoad::RestoreFromDiskette, "restore from diskettes", L::SetupUser, "restored", "Nothing was restored."},
        {ReplaceRoad::Compaction, "compact the database", L::SetupUser, "compacted", "The database was not compacted."},
        {ReplaceRoad::Rebuild, "rebuild from found headers", L::SetupUser, "rebuilt", "The file was not rebuilt."},
        {ReplaceRoad::LoadRewrite, "the load's rewrite", L::Load, "rewritten", "It was left as it was."},
    };
    return roads;
}

const stReplaceRoad& CStudioFileDoor::ReplaceRoadOf(ReplaceRoad road)
{
    for (const stReplaceRoad& r : ReplaceRoads())
        if (r.road == road) return r;
    return ReplaceRoads().front();
}

bool CStudioFileDoor::LogOnToReplace(const std::string& target, IDatabaseUi* ui, const CDatabase* open)
{
    // The open database's user logged on to it when it was opened.
    if (open != nullptr && open->IsOpen() && host::SameFile(open->GetFileName(), target))
        return CheckUserLevel(kSetupAccessLevel, open->GetUserAccessLevel()) == 1;
    if (!host::FileExists(target)) return true;
    CDatabase logOn;
    if (ui != nullptr) logOn.SetUi(ui);
    if (logOn.TestRegistration(StripExtension(target), 0) != 1) return false;
    return CheckUserLevel(kSetupAccessLevel, logOn.GetUserAccessLevel()) == 1;
}

bool CStudioFileDoor::ReplaceDatabase(ReplaceRoad road, const std::string& named, const stReplaceSteps& steps)
{
    // A database reached through a symbolic link is replaced in the file the link names: desks that
    // open it by that name find the new file, and the link stays.
    const std::string target = host::IsSymbolicLink(named) ? host::FinalPath(named) : named;
    // Only the files of the studio replaced (and of the road that asked for the replace).
    host::FileRoad fileRoad(door_road::kReplace, StudioFilesOf(target));
    const stReplaceRoad& r = ReplaceRoadOf(road);
    if (steps.kept != nullptr) steps.kept->clear();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CStudioFileDoor::ReplaceDatabase %s: %s\n", r.name, target.c_str());
    if (r.logOn == ReplaceLogOn::SetupUser && !LogOnToReplace(target, steps.ui, steps.open)) return false;
    if (steps.confirm && !steps.confirm()) return false;
    if (steps.release) steps.release();
    host::File hold;
    // An engine's hold stands only for the file it has open.
    const bool alone = steps.heldBy != nullptr ? steps.heldBy->IsHeldAlone() &&
                                                     host::SameFile(steps.heldBy->GetFileName(), target)
                                               : HoldAlone(target, hold);
    if (!alone) {
        ShowOpenElsewhere(target, road);
        return false;
    }
    // Held alone: every scratch file of a replace of this target still there is one that a copy
    // ended before it could remove.
    {
        host::FileRoad cleaning(door_road::kScratch);
        RemoveStaleScratch(target + ".new");
        RemoveStaleScratch(target + ".BK$");
        RemoveStaleScratch(StripExtension(target) + ".BK$");
    }
    // A new database file is for its owner and group only.
    const std::string scratch = MakeScratchBeside(target + ".new");
    const std::string failed =
        Format("Error in writing database file %s.\n%s", ShownPath(target).c_str(), r.nothing);
    if (scratch.empty()) {
        GetResponse(failed, MB_OK);
        return false;
    }
    bool ok = steps.write(scratch);
    // The database replaced stays as a backup: a wrong choice of backup can be undone.
    std::string keptAs;
    if (ok && host::FileExists(target)) ok = !(keptAs = KeepReplaced(target, steps, r)).empty();
    if (ok && steps.beforeRename) ok = steps.beforeRename(scratch);
    // The hold on the file replaced ends with the rename; the new file is held from before it until
    // what goes with it is in place, so a copy that finds it there waits for that too.
    host::File newHold;
    if (ok && steps.afterRename && !HoldAlone(scratch, newHold)) {
        GetResponse(failed, MB_OK);
        ok = false;
    }
    if (ok && !host::ReplaceFile(scratch, target, kStudioFileMode)) {
        GetResponse(failed, MB_OK);
        ok = false;
    }
    if (ok && steps.afterRename) steps.afterRename();
    host::DeleteFile(scratch);
    newHold.Close();
    hold.Close();
    // A copy kept before a failed rename is named too: it is there.
    if (steps.kept != nullptr) *steps.kept = keptAs;
    return ok;
}
