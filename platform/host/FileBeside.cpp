#include "platform/host/FileBeside.h"

#include <unistd.h>

#include <cerrno>

#include "platform/host/Path.h"

namespace host {

FileBeside::~FileBeside() { Discard(); }

bool FileBeside::Open(const std::string& target, unsigned modeWhenNew) {
    Discard();
    target_ = target;
    mode_ = modeWhenNew;
    // A folder under the name can never be replaced: told before anything is written.
    if (FolderExists(target)) {
        SetLastFileError(FileError::AccessDenied, EISDIR);
        return false;
    }
    if (!file_.CreateUnique(target, 0600)) return false;
    scratch_ = file_.Path();
    return true;
}

bool FileBeside::PutInPlace() {
    if (scratch_.empty()) return false;
    bool ok = file_.Flush();
    ok = file_.Close() && ok;
    if (ok && ReplaceFile(scratch_, target_, static_cast<int>(mode_))) {
        scratch_.clear();
        return true;
    }
    const FileError error = LastFileError();
    Discard();
    SetLastFileError(error == FileError::None ? FileError::Other : error);
    return false;
}

void FileBeside::Discard() {
    file_.Close();
    if (!scratch_.empty()) {
        // Only the scratch file made here goes: no act on any other name.
        std::string hostPath;
        if (ToHostPath(scratch_, hostPath) && !hostPath.empty()) ::unlink(hostPath.c_str());
        scratch_.clear();
    }
}

bool WriteFileBeside(const std::string& target, const std::string& bytes, unsigned modeWhenNew) {
    FileBeside out;
    return out.Open(target, modeWhenNew) && out.Out().Write(bytes.data(), bytes.size()) && out.PutInPlace();
}

}  // namespace host
