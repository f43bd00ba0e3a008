/*
 * Writes zip archives, restores items from them, and packs or unpacks single files, each writing
 * to a scratch file beside its target and moving it into place only when complete. Zip writing
 * goes through WriteZipArchive, which every Zip entry point calls. Packing and unpacking drive the
 * Implode and Explode engines through PackReadData and PackWriteData, which share one PackTransfer
 * that keeps the first read or write failure. A disk-full failure is reported once: through the
 * caller's `failure` pointer when one is given, otherwise by ShowDiskFull. Other failures are
 * shown with GetResponse.
 */
#include "common/Backup.h"

#include "archive/Pkware.h"
#include "archive/ZipApi.h"
#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/host/WaitCursor.h"

#include <memory>
#include <new>

namespace {

// The default scratch file of PackFile, in the current folder.
const char* const kPackScratchName = "TempFile.$$$";
// Implode's settings for the program's packed files.
constexpr unsigned int kPackType = kPkAscii;
constexpr unsigned int kPackDictionary = 4096;

// A zip handle closed with the close of its kind.
void CloseZipHandle(HZIP handle)
{
    if (IsUnzipHandle(handle))
        CloseUnzip(handle);
    else
        CloseZip(handle);
}

// A work area of the engine's size, or null.
std::unique_ptr<char[]> AllocateWorkArea(unsigned int size)
{
    // The nothrow form yields null instead of throwing, so callers can test the pointer and report
    // "Can't open working buffer".
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

// What a write that failed for lack of space left of `path`.
std::string KeptAfterDiskFull(const std::string& path)
{
    // The second line of a disk-full message depends only on whether `path` exists at the moment
    // of the call.
    return host::FileExists(path) ? ShownPath(path) + " is unchanged." : std::string("Nothing was written.");
}

// The archive is written under a temporary name beside it and put in place when it is complete,
// so that a failed backup never removes the one before it.
// One file of an archive: its path on disk and its name in the archive.
struct ZipMember {
    // The path read from disk.
    std::string file;
    // The name stored in the archive.
    std::string entry;
};

// A write that failed for lack of space is told once as that (by the caller when `failure` is
// given: *failure becomes DiskFull), and the archive is then never put in place.
int WriteZipArchive(const std::string& archive, const std::vector<ZipMember>& members,
                    host::FileError* failure = nullptr)
{
    // Cleared first, so a caller that passes `failure` sees None unless a disk-full write is found
    // below.
    if (failure != nullptr) *failure = host::FileError::None;
    // Returns true only for DiskFull, after recording or showing it. Any other error returns
    // false, and the caller shows its own message.
    const auto diskFull = [&](host::FileError error) {
        if (error != host::FileError::DiskFull) return false;
        if (failure != nullptr)
            *failure = error;
        else
            ShowDiskFull(Format("%s could not be made.", ShownPath(archive).c_str()), KeptAfterDiskFull(archive));
        return true;
    };
    // A name of its own: two calls on one archive never write into one file.
    const std::string temporary = MakeScratchBeside(archive + ".$$$");
    // An empty scratch name skips CreateZipFile and leaves the handle null, so both failures share
    // the branch below.
    HZIP handle = temporary.empty() ? nullptr : CreateZipFile(temporary, nullptr);
    if (handle == nullptr) {
        // The error is taken before the scratch file is deleted.
        const host::FileError error = host::LastFileError();
        if (!temporary.empty()) host::DeleteFile(temporary);
        if (!diskFull(error)) GetResponse("Error in creating ZIP file.", MB_OK);
        return 1;
    }
    int outcome = 0;
    bool full = false;
    // Every member is tried even after a failure, and each failure sets outcome 2. Once `full` is
    // true, the short-circuit skips diskFull, so later failures show no further message.
    for (const ZipMember& member : members) {
        if (ZipAddFile(handle, member.entry, member.file) != 0) {
            full = full || diskFull(GetZipLastWriteError());
            if (!full) GetResponse(Format("Error in ZIPping %s", ShownPath(member.file).c_str()), MB_OK);
            outcome = 2;
        }
    }
    const bool closed = IsUnzipHandle(handle) ? CloseUnzip(handle) == 0 : CloseZip(handle) == 0;
    if (!closed) full = full || diskFull(GetZipLastWriteError());
    const bool hadArchive = host::FileExists(archive);
    // The scratch archive is dropped if the close failed, if space ran out, or if a member failed
    // while an archive already exists. Example: three members, one fails, and there is no earlier
    // archive, so the partial archive is still put in place and 2 is returned.
    if (!closed || full || (outcome != 0 && hadArchive)) {
        host::DeleteFile(temporary);
        // After disk full, 2 is returned if a member failed, otherwise 1 (the close failed).
        if (full) return outcome != 0 ? outcome : 1;
        if (!closed) {
            GetResponse("Error in creating ZIP file.", MB_OK);
            return 1;
        }
        // Only member failures reach here, so 2 is returned and the earlier archive is left as it
        // was.
        return outcome;
    }
    if (!host::ReplaceFile(temporary, archive)) {
        host::DeleteFile(temporary);
        GetResponse("Error in creating ZIP file.", MB_OK);
        return 1;
    }
    return outcome;
}

// With bareNames 1 the entry name is the file-name part; any other value stores the path exactly
// as given.
std::vector<ZipMember> MembersOf(const std::vector<std::string>& files, int bareNames)
{
    std::vector<ZipMember> members;
    for (const std::string& file : files)
        members.push_back({file, bareNames == 1 ? GetFileNamePart(file) : file});
    return members;
}

// "Error in unZIPping <archive> (<item>)".
void ReportFailedItem(const std::string& archive, const std::string& item)
{
    GetResponse(Format("Error in unZIPping %s", Format("%s (%s)", ShownPath(archive).c_str(), item.c_str()).c_str()),
                MB_OK);
}

// A restored item's name: the last component across '/' and '\'; "" for a folder entry.
std::string RestoredItemName(const ZIP_ITEM_INFO& info)
{
    return GetFileNamePart(info.name);
}

// A plain file name: not ".", "..", nor with a drive prefix.
bool IsPlainFileName(const std::string& name)
{
    // A colon anywhere is refused, before IsSafeItemName applies its own checks.
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos)
        return false;
    return IsSafeItemName(name);
}

// The folder items are extracted under; the current folder for a path without one.
std::string ExtractionFolder(const std::string& folder)
{
    if (!folder.empty())
        return folder;
    std::string current;
    // Falls back to "." when the current folder cannot be read.
    return host::CurrentFolder(current) ? current : std::string(".");
}

}  // namespace

// Generations 0 to 25 map to letters A to Z; for example, kind 'P' with generation 2 gives ".PKC".
// An unknown kind or a generation outside that range gives "".
std::string GetBackupExtension(char kind, int generation) {
    if (generation < 0 || generation > 25)
        return std::string();
    const char letter = static_cast<char>('A' + generation);
    switch (kind) {
    case 'B': return std::string(".BK") + letter;
    case 'P': return std::string(".PK") + letter;
    case 'Z': return std::string(".ZP") + letter;
    default: return std::string();
    }
}

// Read callback of the engines. On entry, *count is the room in `buffer`; on return, it holds the
// bytes read. After any recorded failure it returns 0, so the engine sees the end of input.
unsigned int PackReadData(char* buffer, unsigned int* count, void* transfer)
{
    auto* t = static_cast<PackTransfer*>(transfer);
    size_t done = 0;
    if (t->writeFailed || t->readFailed) {
        *count = 0;
        return 0;
    }
    if (!t->input->Read(buffer, *count, &done)) {
        t->readFailed = true;
        t->errorCode = t->input->LastErrorCode();
        t->error = t->input->LastError();
        // A failed read counts as zero bytes; the error is kept in the transfer for the caller.
        done = 0;
    }
    *count = static_cast<unsigned int>(done);
    return *count;
}

// Write callback of the engines. Once a write has failed, later data is dropped, so the first
// error stays recorded.
void PackWriteData(char* buffer, unsigned int* count, void* transfer)
{
    auto* t = static_cast<PackTransfer*>(transfer);
    if (t->writeFailed || *count == 0)
        return;
    if (!t->output->Write(buffer, *count)) {
        t->writeFailed = true;
        t->errorCode = t->output->LastErrorCode();
        t->error = t->output->LastError();
    }
}

// No failure pointer is passed, so a disk-full failure is shown here as a dialog.
int ZipOneFile(const std::string& file, const std::string& archive, int bareName)
{
    return WriteZipArchive(archive, MembersOf({file}, bareName));
}

int ZipOneFileAs(const std::string& file, const std::string& entryName, const std::string& archive,
                 host::FileError* failure)
{
    return WriteZipArchive(archive, {{file, entryName}}, failure);
}

int ZipFileList(const std::string& archive, const std::vector<std::string>& files, int bareNames)
{
    return WriteZipArchive(archive, MembersOf(files, bareNames));
}

// Two modes. With `restored` null, `target` is one file: only file items are written, each under
// the target's file name in the target's folder. With `restored` given, `target` is a folder: each
// item's last name component is checked, offered to mayReplace, confirmed before an overwrite, and
// listed on success. Returns 0, 2 when the archive could not be listed or an item could not be
// read, or 3 when an item was refused or failed.
int UnzipFiles(const std::string& archive, const std::string& target,
               std::vector<std::string>* restored, host::FileError* failure,
               const std::function<bool(const std::string& path)>& mayReplace)
{
    if (failure != nullptr) *failure = host::FileError::None;
    // An item not written for lack of space is told as such (by the caller when it asked): the
    // archive is not to blame.
    const auto toldFull = [&](const std::string& item) {
        if (GetUnzipLastWriteError() != host::FileError::DiskFull) return false;
        if (failure != nullptr)
            *failure = host::FileError::DiskFull;
        else
            ShowDiskFull(Format("%s could not be restored from %s.", ShownPath(item).c_str(), ShownPath(archive).c_str()),
                         KeptAfterDiskFull(item));
        return true;
    };
    if (FileExists(archive) == 0) {
        GetResponse(Format("ZIP file %s not found", ShownPath(archive).c_str()), MB_OK);
        return 1;
    }
    // In folder mode the target itself is the folder; in file mode it is the target's folder part.
    const std::string folder = restored != nullptr ? target : GetFolderPart(target);
    HZIP handle = OpenUnzipFile(archive, nullptr);
    if (handle == nullptr) {
        GetResponse(Format("Error in unZIPping %s", ShownPath(archive).c_str()), MB_OK);
        return 1;
    }
    const std::string base = ExtractionFolder(folder);
    SetUnzipBaseFolder(handle, base);
    ZIP_ITEM_INFO info;
    int count = 0;
    int outcome = 0;
    // Index -1 asks for the item count in info.index. If that fails, outcome becomes 2 and the
    // loop does not run, since count stays 0.
    if (GetUnzipItem(handle, -1, &info) == 0)
        count = info.index;
    else
        outcome = 2;
    bool fileRestored = false;
    for (int item = 0; item < count; ++item) {
        if (GetUnzipItem(handle, item, &info) != 0) {
            ReportFailedItem(archive, Format("item %d", item + 1));
            outcome = 2;
            continue;
        }
        // The code treats this attribute bit as marking a folder entry.
        const bool folderItem = (info.attributes & 0x10) != 0;
        if (restored == nullptr) {
            // Only a file item goes to the target: a folder there would block every later
            // restore. The target's own name under its own folder, absolute or not.
            if (folderItem)
                continue;
            if (UnzipItemToFile(handle, item, GetFileNamePart(target), kStudioFileMode) != 0) {
                if (!toldFull(target)) ReportFailedItem(archive, info.name);
                outcome = 3;
            } else {
                fileRestored = true;
            }
            continue;
        }
        const std::string name = RestoredItemName(info);
        if (name.empty() && folderItem)
            continue;  // a folder entry: nothing to restore
        if (!IsPlainFileName(name)) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("UnzipFiles refused item %s\n", info.name);
            ReportFailedItem(archive, info.name);
            outcome = 3;
            continue;
        }
        // Example: base "C:\data" and name "a.dat" give "C:\data\a.dat"; a base already ending in
        // a separator is joined directly.
        const std::string path = host::IsSeparator(base.back())
                                     ? base + name
                                     : Format("%s\\%s", base.c_str(), name.c_str());
        // A path that mayReplace declines is skipped silently and does not change the outcome.
        if (mayReplace && !mayReplace(path))
            continue;
        if (FileExists(path) == 1 &&
            !ConfirmLosingData(Format("File %s exists. Overwrite it?", ShownPath(path).c_str())))
            continue;
        // The bare name is resolved against the base folder set on the handle above.
        if (UnzipItemToFile(handle, item, name, kStudioFileMode) != 0) {
            if (!toldFull(path)) ReportFailedItem(archive, info.name);
            outcome = 3;
        } else {
            restored->push_back(path);
        }
    }
    if (restored == nullptr && outcome == 0 && !fileRestored) {
        // An archive without a file item restores nothing.
        ReportFailedItem(archive, "no file in it");
        outcome = 3;
    }
    // The handle is closed on every path that opened it; earlier returns happen before the open
    // succeeds.
    CloseZipHandle(handle);
    return outcome;
}

int UnzipToFile(const std::string& archive, const std::string& target, host::FileError* failure)
{
    return UnzipFiles(archive, target, nullptr, failure);
}

// Returns 1 for a problem with the source or the work area and 2 for one with the scratch output.
// After success, the result of copying onto `destination` is added.
int PackFile(const std::string& source, const std::string& destination,
             const std::string& temporary, host::FileError* failure)
{
    if (failure != nullptr) *failure = host::FileError::None;
    // Without a temporary given, one of its own in the current folder.
    const std::string scratch = temporary.empty() ? MakeScratchBeside(kPackScratchName) : temporary;
    if (scratch.empty()) {
        GetResponse(Format("Error %i in opening output packed file: %s", host::LastFileErrorCode(), kPackScratchName),
                    MB_OK);
        return 2;
    }
    std::unique_ptr<char[]> work = AllocateWorkArea(kImplodeWorkSize);
    if (!work) {
        GetResponse("Can't open working buffer", MB_OK);
        return 1;
    }
    host::WaitCursor wait;
    host::DeleteFile(scratch);
    int outcome = 0;
    host::File input, output;
    if (!input.OpenReadOnly(source)) {
        GetResponse(Format("Error %i in opening input file to pack: %s", input.LastErrorCode(),
                           ShownPath(source).c_str()), MB_OK);
        outcome = 1;
    } else if (!output.Open(scratch, host::File::Access::ReadWrite,
                            host::File::Disposition::CreateAlways)) {
        GetResponse(Format("Error %i in opening output packed file: %s", output.LastErrorCode(),
                           ShownPath(scratch).c_str()), MB_OK);
        outcome = 2;
    } else {
        PackTransfer transfer;
        transfer.input = &input;
        transfer.output = &output;
        unsigned int type = kPackType;
        unsigned int dictionary = kPackDictionary;
        // The engine's own result; a failure recorded in the transfer overrides it below.
        outcome = static_cast<int>(
            Implode(PackReadData, PackWriteData, work.get(), &transfer, &type, &dictionary));
        const bool closed = output.Close();
        // A failure at close counts as the write error when no write had failed, so disk full
        // found at close is also reported.
        if (!closed && !transfer.writeFailed) {
            transfer.errorCode = output.LastErrorCode();
            transfer.error = output.LastError();
        }
        // A disk-full failure returns 2 at once, deleting the partial scratch file and skipping
        // the general "Error in packing" message.
        if (!transfer.readFailed && transfer.error == host::FileError::DiskFull) {
            // Told once (by the caller when it asked); the partly written file goes.
            if (failure != nullptr)
                *failure = transfer.error;
            else
                ShowDiskFull(Format("%s could not be packed.", ShownPath(source).c_str()),
                             destination.empty() ? std::string("Nothing was written.") : KeptAfterDiskFull(destination));
            input.Close();
            host::DeleteFile(scratch);
            return 2;
        }
        if (transfer.readFailed) {
            GetResponse(Format("Error %i in reading input file to pack: %s", transfer.errorCode,
                               ShownPath(source).c_str()), MB_OK);
            outcome = 1;
        } else if (transfer.writeFailed || !closed) {
            GetResponse(Format("Error %i in writing output packed file: %s", transfer.errorCode,
                               ShownPath(scratch).c_str()), MB_OK);
            outcome = 2;
        }
    }
    work.reset();
    input.Close();
    output.Close();
    // The general message follows any specific one shown above.
    if (outcome != 0) {
        GetResponse(Format("Error %d in packing file %s into %s", outcome,
                           ShownPath(source).c_str(), ShownPath(scratch).c_str()), MB_OK);
    } else if (!destination.empty()) {
        // Only a complete packed file goes over the destination.
        outcome += CopyFileWithRetry(scratch, destination, 0, 0);
    }
    // Only a scratch file made here is removed; a temporary named by the caller is left in place.
    if (temporary.empty())
        host::DeleteFile(scratch);
    return outcome;
}

// Returns 5 if no work area is available, 6 for an input problem, and 7 for an output problem,
// including a failed move into place.
int UnpackFile(const std::string& packed, const std::string& output, host::FileError* failure)
{
    if (failure != nullptr) *failure = host::FileError::None;
    bool toldFull = false;
    std::unique_ptr<char[]> work = AllocateWorkArea(kExplodeWorkSize);
    if (!work) {
        GetResponse("Can't open working buffer", MB_OK);
        return 5;
    }
    host::WaitCursor wait;
    // The output is built beside its place and put there only when complete.
    int outcome = 0;
    host::File in, out;
    if (!in.OpenReadOnly(packed)) {
        GetResponse("Can't open file to unpack", MB_OK);
        outcome = 6;
    } else if (!out.CreateUnique(output + ".$$$", kStudioFileMode)) {
        GetResponse("Can't open output file", MB_OK);
        outcome = 7;
    } else {
        const std::string scratch = out.Path();
        PackTransfer transfer;
        transfer.input = &in;
        transfer.output = &out;
        outcome = static_cast<int>(Explode(PackReadData, PackWriteData, work.get(), &transfer));
        // Both Flush and Close are attempted, and `closed` is true only if both succeed.
        bool closed = out.Flush();
        closed = out.Close() && closed;
        if (!closed && !transfer.writeFailed) {
            transfer.errorCode = out.LastErrorCode();
            transfer.error = out.LastError();
        }
        // A read failure during Explode is reported with the same message as a failed open, under
        // code 6.
        if (transfer.readFailed) {
            GetResponse("Can't open file to unpack", MB_OK);
            outcome = 6;
        } else if (transfer.writeFailed || !closed) {
            toldFull = transfer.error == host::FileError::DiskFull;
            if (toldFull && failure != nullptr)
                *failure = transfer.error;
            else if (toldFull)
                ShowDiskFull(Format("%s could not be unpacked into %s.", ShownPath(packed).c_str(),
                                    ShownPath(output).c_str()),
                             KeptAfterDiskFull(output));
            else
                GetResponse(Format("Error %i in writing output file: %s", transfer.errorCode,
                                   ShownPath(output).c_str()), MB_OK);
            outcome = 7;
        } else if (outcome == 0 && !host::ReplaceFile(scratch, output)) {
            GetResponse("Can't open output file", MB_OK);
            outcome = 7;
        }
        // On any failure the scratch output is deleted, so `output` is never half written.
        if (outcome != 0)
            host::DeleteFile(scratch);
    }
    work.reset();
    in.Close();
    out.Close();
    // After a disk-full failure has been reported, the general message is not shown as well.
    if (outcome != 0 && !toldFull)
        GetResponse(Format("Error %d in unpacking file %s into %s", outcome,
                           ShownPath(packed).c_str(), ShownPath(output).c_str()), MB_OK);
    return outcome;
}
