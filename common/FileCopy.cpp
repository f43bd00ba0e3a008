#include "common/FileCopy.h"

#include <algorithm>

#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "common/WaitForOthers.h"
#include "platform/host/Clock.h"
#include "platform/host/Directory.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/host/WaitCursor.h"

namespace {

constexpr uint32_t kPauseAfterCopyMs = 4000;

// Win32 error codes the copy distinguishes.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorNotReady = 21;
constexpr int kErrorDiskFull = 39;
constexpr int kErrorFileExists = 80;

// What to do after a failed copy: -1 to try again, else the outcome to give up with.
int AskAfterFailure(int error, const std::string& source, const std::string& destination)
{
    const std::string shownSource = ShownPath(source);
    const std::string shownDestination = ShownPath(destination);
    const char* src = shownSource.c_str();
    const char* dst = shownDestination.c_str();
    switch (error) {
    case kErrorFileExists:
        return ConfirmLosingData(Format("File %s exists.\n Overwrite?", dst))
                   ? -1 : kCopyNotOverwritten;
    case kErrorDiskFull:
        return GetResponse("Disk is full.\nChange it and try again?", MB_YESNO) == IDYES
                   ? -1 : kCopyGaveUp;
    case kErrorFileNotFound:
        GetResponse(Format("File not found in copying %s to %s.", src, dst), MB_OK);
        return kCopyFailed;
    case kErrorPathNotFound:
        GetResponse(Format("Path not found in copying %s to %s.", src, dst), MB_OK);
        return kCopyFailed;
    case kErrorAccessDenied:
        return GetResponse(Format("Access denied iin copying %s to %s.\nTry again?", src, dst),
                           MB_YESNO) == IDYES ? -1 : kCopyGaveUp;
    case kErrorNotReady:
        return GetResponse(Format("Device not ready in copying %s to %s.\nTry again?", src, dst),
                           MB_YESNO) == IDYES ? -1 : kCopyGaveUp;
    default:
        return GetResponse(Format("Error %i in copying %s to %s.\nTry again?", error, src, dst),
                           MB_YESNO) == IDYES ? -1 : kCopyFailed;
    }
}

}  // namespace

int CopyFileWithRetry(const std::string& source, const std::string& destination, int ask,
                      int pause)
{
    if (FileExists(source) == 0) {
        GetResponse(Format("File %s does not exist.", ShownPath(source).c_str()), MB_OK);
        return kCopyFailed;
    }
    if (host::SameFile(source, destination)) {
        // Deleting the destination first would delete the only copy.
        GetResponse(Format("File %s cannot be copied onto itself.", ShownPath(source).c_str()), MB_OK);
        return kCopyFailed;
    }
    if (ask == 1 && FileExists(destination) == 1 &&
        !ConfirmLosingData(Format("File %s exists.\n Overwrite?", ShownPath(destination).c_str())))
        return kCopyNotOverwritten;

    host::WaitCursor wait;

    // The host's copy writes a temporary file beside the destination and renames it in place, so
    // the old destination is kept until the new one is whole (it is never deleted beforehand).
    int outcome = kCopyDone;
    for (;;) {
        if (host::CopyFile(source, destination, false))
            break;
        const int error = host::LastFileErrorCode();
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CopyFileWithRetry %s to %s, error %i\n", source.c_str(),
                                  destination.c_str(), error);
        outcome = AskAfterFailure(error, source, destination);
        if (outcome >= 0)
            break;
        outcome = kCopyDone;
    }
    if (pause == 1 && outcome == kCopyDone)
        host::Clock::Sleep(kPauseAfterCopyMs);
    return outcome;
}

void ShowDiskFull(const std::string& what, const std::string& kept)
{
    GetResponse("The disk is full: " + what + "\n" + kept, MB_OK);
}

std::string MakeScratchBeside(const std::string& target)
{
    host::File file;
    if (!file.CreateUnique(target, kStudioFileMode)) return std::string();
    file.Close();
    return file.Path();
}

void RemoveStaleScratch(const std::string& prefix)
{
    const std::string folder = host::DirectoryPart(prefix);
    const std::string name = host::FileNamePart(prefix);
    if (name.empty()) return;
    // A copy that host::CopyFile was writing has a dot before the name.
    for (const std::string& pattern : {name + ".*", "." + name + ".*"}) {
        std::vector<host::DirEntry> entries;
        if (!host::ListDirectory(host::JoinPath(folder, pattern), entries)) continue;
        for (const host::DirEntry& e : entries) {
            if (e.isDirectory) continue;
            const std::string stale = host::JoinPath(folder, e.name);
            if (DiagnosticLevel > 0) WriteDiagnosticFormat("RemoveStaleScratch %s\n", stale.c_str());
            host::DeleteFile(stale);
        }
    }
}

ChangeLock LockForChange(const std::string& path, host::File& file)
{
    // The lock lies past every entry, so that readers, who take none, are never refused.
    constexpr uint64_t kLockOffset = uint64_t{1} << 32;
    constexpr int kAttempts = 120;
    uint32_t pause = 1;
    CWaitForOthers wait("Waiting for another user to finish changing " + ShownPath(path) + ".");
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!file.IsOpen() && !file.OpenExisting(path)) return ChangeLock::Unreadable;
        if (file.Lock(kLockOffset, 1)) {
            // A desk that saved meanwhile put a new file in place: the lock must be on that one.
            if (host::IdentityOf(path) == file.Identity()) return ChangeLock::Held;
            file.Close();
            continue;
        }
        wait.Pause(pause);
        pause = std::min<uint32_t>(pause * 2, 50);
    }
    file.Close();
    return ChangeLock::Busy;
}
