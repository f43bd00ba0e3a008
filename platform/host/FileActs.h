#pragma once
// The acts by which the program changes what a name holds: a file made, emptied or shortened,
// renamed or renamed over, deleted, or its mode changed. Every one of them is made by the functions of File.h, and each asks the
// policy the program installed at its start (none installed: every act goes ahead). An act the
// policy refuses fails with AccessDenied and touches nothing.
//
// The host layer knows nothing of what the files are: the policy decides, from the names, from
// what the files hold, and from the road the calling thread is on (FileRoad).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

enum class FileAct {
    Create,    // a file made where none was
    Truncate,  // an existing file opened to be written from empty, or shortened
    Rename,    // `from` renamed to `path`, which is not there
    Replace,   // `from` renamed over `path`, or a copy put in its place
    Delete,    // `path` removed
    ChangeMode,  // the mode of `path` changed
};

struct FileActRequest {
    FileAct act = FileAct::Create;
    std::string path;      // the name changed (program path as given)
    std::string from;      // Rename and Replace: the name that goes (or, for a copy, is read)
    bool fromStays = false;  // a copy: `from` is only read
    bool throughLink = false;  // `path` is a symbolic link that the act would follow (Create, Truncate, ChangeMode)
    const char* road = nullptr;  // the calling thread's road (FileRoad), or nullptr
    // Truncate and ChangeMode: the file the act changes, already opened (without following a link
    // unless throughLink); the act is made on this descriptor, so the policy judges this file
    // (File::OpenSameFileAs), not whatever the name holds. Replace and Delete: the file at `path`,
    // opened relative to its folder without following a link; the act is made relative to that
    // folder only while the name still holds this file. -1: none (a link, a folder, a file this
    // process may not read, or nothing there: judged by its name).
    int descriptor = -1;
    // Rename and Replace: the file `from` names, opened relative to its folder without following a
    // link (-1: a link, a folder, or a file this process may not read, judged by its name).
    int fromDescriptor = -1;
};

class IFileActPolicy {
public:
    virtual ~IFileActPolicy() = default;
    // Whether the act may go ahead. Runs on the acting thread; it may read files, and acts it
    // makes itself are not asked again.
    virtual bool Allows(const FileActRequest& request) = 0;
};

// Installs the policy every act asks (nullptr: none); the previous one is given back.
IFileActPolicy* InstallFileActPolicy(IFileActPolicy* policy);

// Whether the act may go ahead: asks the policy (and tells the watch). Sets the thread's last
// file error (AccessDenied) when refused. For the functions of File.h.
bool MayAct(FileAct act, const std::string& path, const std::string& from = std::string(), bool fromStays = false);
// The same for an act on the file open on `descriptor` (reached through a link when `throughLink`).
bool MayActOn(FileAct act, const std::string& path, int descriptor, bool throughLink);
// The same for an act on folder entries opened to be judged: `descriptor` the file at `path` (Replace,
// Delete; -1 none), `fromDescriptor` the file at `from` (Rename, Replace; -1 none).
bool MayActOnEntries(FileAct act, const std::string& path, int descriptor, const std::string& from,
                     int fromDescriptor, bool fromStays = false);

// The files a road's command may change, by program path.
using FileRoadScope = std::function<bool(const std::string& path)>;

// Names the road that the calling thread's acts belong to while it lives, and the files its
// command may change. Roads nest: the innermost one is current; a road that names no files keeps
// the files of the road it is nested in.
class FileRoad {
public:
    explicit FileRoad(const char* name, FileRoadScope scope = nullptr);
    ~FileRoad();
    FileRoad(const FileRoad&) = delete;
    FileRoad& operator=(const FileRoad&) = delete;
    static const char* Current();
    // Whether the current road names its files.
    static bool HasScope();
    // Whether `path` is one of the files the current road names (false when it names none).
    static bool Owns(const std::string& path);
    // The files `own` names and those the current road names (for a road nested in it that also
    // changes the files of the road that called it).
    static FileRoadScope AndCurrent(FileRoadScope own);

private:
    const char* previous_;
    FileRoad* outer_;
    FileRoadScope scope_;
};

// A road's files by name: those in `folder` whose name starts with `prefix` (letter case aside),
// for each pair given. A folder is matched by its identity, whatever name reaches it.
FileRoadScope FilesStartingWith(const std::vector<std::pair<std::string, std::string>>& folderAndPrefix);

// Test hook: every act asked, with the policy's answer (empty: none).
using FileActWatch = std::function<void(const FileActRequest& request, bool allowed)>;
void SetFileActWatch(FileActWatch watch);

}  // namespace host
