/*
 * Copies installation files, asking the user what to do when a copy fails, and rebuilds a file
 * split across a diskette set when the source drive carries recombine information.
 * InstallCopyFileWithRetry loops until the copy succeeds or the user gives up. CopyOrRecombineFile
 * chooses between that loop and RecombineDisketteSet. InstallDocumentTemplates copies the shipped
 * templates without asking anything.
 */
#include "install/InstallCopy.h"

#include "common/DisketteSet.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"

int InstallCopyFileWithRetry(const std::string& source, const std::string& target,
                             int failIfExists)
{
    // Once the user agrees to overwrite, this flag stays off for every later retry.
    bool refuseExisting = failIfExists != 0;
    for (;;) {
        if (host::CopyFile(source, target, refuseExisting))
            return 0;
        std::string question;
        // The failure kind picks the question. An existing target asks about overwriting and
        // retries at once with no second question; disk full and other errors ask whether to try
        // again.
        switch (host::LastFileError()) {
        case host::FileError::Exists:
            if (!ConfirmLosingData(Format("File %s exists.\n Overwrite?", target.c_str())))
                return 1;
            refuseExisting = false;
            continue;
        case host::FileError::DiskFull:
            question = Format("Disk is full in copying %s to %s.\nTry again?", source.c_str(),
                              target.c_str());
            break;
        default:
            question = Format("Error in copying %s to %s.\nTry again?", source.c_str(),
                              target.c_str());
            break;
        }
        // Any answer other than Yes gives up with 1.
        if (GetResponse(question, MB_YESNO) != IDYES)
            return 1;
    }
}

int CopyOrRecombineFile(const std::string& source, const std::string& target, int failIfExists)
{
    const char drive = host::DriveLetterOf(source);
    // A source with no drive letter, or a drive without the recombine file, gets an ordinary copy.
    if (drive == 0 || FileExists(GetRecombineInfoPath(drive)) == 0)
        return InstallCopyFileWithRetry(source, target, failIfExists);
    const auto insertPrompt = [](uint32_t offset, uint32_t size, uint32_t total) {
        return Format("Insert next  diskette and click OK.\n[Technical info: Current offset %u, "
                      "size of last block %u, file size %u]",
                      offset, size, total);
    };
    // Any nonzero result from the recombination is folded to 1.
    return RecombineDisketteSet(source, target, insertPrompt) == 0 ? 0 : 1;
}

int InstallDocumentTemplates(const std::string& sourceFolder, const std::string& targetFolder)
{
    int copied = 0;
    for (const char* name : {"Contract.rtf", "Invoice.rtf", "Receipt.rtf"}) {
        const std::string source = host::JoinPath(sourceFolder, name);
        const std::string target = host::JoinPath(targetFolder, name);
        // A template missing from the source, or already present in the target, is skipped. The
        // copy refuses to overwrite; a failed copy is neither counted nor reported.
        if (!host::FileExists(source) || host::FileExists(target)) continue;
        if (host::CopyFile(source, target, true)) ++copied;
    }
    return copied;
}
