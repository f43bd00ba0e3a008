#pragma once
// FileBeside: a file written whole under a name of its own beside its target, then renamed over it.

#include <string>

#include "platform/host/File.h"

namespace host {

// A file written whole under a name of its own beside its target, then renamed over it. The
// target is never opened: a symbolic link there is replaced, not followed, and a write that
// fails leaves the old file as it was. The rename is one file act (FileActs.h) on the target,
// asked then. Destroyed without PutInPlace, it deletes its scratch file.
class FileBeside {
public:
    FileBeside() = default;
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;
    // Makes the scratch file beside `target` (refused, AccessDenied, when a folder has that name);
    // a new target gets `modeWhenNew` at PutInPlace, a file replaced keeps its own mode.
    bool Open(const std::string& target, unsigned modeWhenNew = 0644);
    File& Out() { return file_; }
    const std::string& Scratch() const { return scratch_; }
    const std::string& Target() const { return target_; }
    // Closes the scratch file and renames it over the target; false (file error set) when either
    // fails, the scratch then deleted.
    bool PutInPlace();
    // Deletes the scratch file.
    void Discard();

private:
    File file_;
    std::string target_;
    std::string scratch_;
    FileId scratchId_;  // the scratch file made here
    unsigned mode_ = 0644;
};
// The whole of `bytes` written as `target` through a FileBeside.
bool WriteFileBeside(const std::string& target, const std::string& bytes, unsigned modeWhenNew = 0644);

}  // namespace host
