#include "platform/host/FileBeside.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    scratchId_ = file_.Identity();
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
        // Only the scratch file made here goes, while its name holds it: no act on any other file
        // put under that name, and none in another folder put in place of its folder.
        std::string hostPath;
        if (ToHostPath(scratch_, hostPath) && !hostPath.empty()) {
            const size_t slash = hostPath.find_last_of('/');
            const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
            const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
            const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st {};
            if (dir >= 0 && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                static_cast<uint64_t>(st.st_dev) == scratchId_.device && static_cast<uint64_t>(st.st_ino) == scratchId_.inode)
                ::unlinkat(dir, name.c_str(), 0);
            if (dir >= 0) ::close(dir);
        }
        scratch_.clear();
        scratchId_ = FileId();
    }
}

bool WriteFileBeside(const std::string& target, const std::string& bytes, unsigned modeWhenNew) {
    FileBeside out;
    return out.Open(target, modeWhenNew) && out.Out().Write(bytes.data(), bytes.size()) && out.PutInPlace();
}

}  // namespace host
