/*
 * Every file act from the File.h functions passes through one gate, Ask. Ask trims trailing
 * separators from the names, stamps the calling thread's road, asks the installed policy, and
 * reports the request and its answer to the watch. The policy pointer is atomic and the watch is
 * copied under a mutex, so another thread can swap either while acts are being asked. Per-thread
 * state holds three things: the current road name, the innermost road that has a scope, and a flag
 * that lets acts made by the policy or the watch go through without being asked again. FileRoad
 * objects chain through their saved previous and outer values, so they must be destroyed on the
 * same thread, in reverse order of construction.
 */
#include "platform/host/FileActs.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/host/File.h"
#include "platform/host/Path.h"
#include "platform/host/Text.h"

namespace host {
namespace {

std::atomic<IFileActPolicy*> gPolicy{nullptr};
std::mutex gWatchMutex;
FileActWatch gWatch;
// The name pointer is kept as given and not copied, so the string must outlive every road that
// names it.
thread_local const char* tRoad = nullptr;
thread_local FileRoad* tScoped = nullptr;  // the innermost road that names its files
// Set while the policy and the watch run, so any act they make returns allowed at once instead of
// asking again.
thread_local bool tAsking = false;

}  // namespace

IFileActPolicy* InstallFileActPolicy(IFileActPolicy* policy) { return gPolicy.exchange(policy); }

namespace {

// A name as the policy judges it: trailing separators do not hide the name they end.
std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && IsSeparator(path.back()) && path[path.size() - 2] != ':') path.pop_back();
    return path;
}

bool Ask(FileActRequest& request)
{
    if (tAsking) return true;
    IFileActPolicy* policy = gPolicy.load();
    FileActWatch watch;
    {
        std::lock_guard<std::mutex> lock(gWatchMutex);
        // The watch is copied under the lock, so SetFileActWatch can replace it while this call
        // runs its own copy.
        watch = gWatch;
    }
    // With neither a policy nor a watch, the request is left untouched and no file error is set.
    if (policy == nullptr && !watch) return true;
    // For example, "a/b/" is judged as "a/b", while "C:/" and "/" stay whole: a separator right
    // after ':' or standing alone is kept.
    request.path = WithoutTrailingSeparators(request.path);
    if (!request.from.empty()) request.from = WithoutTrailingSeparators(request.from);
    request.road = tRoad;
    tAsking = true;
    const bool allowed = policy == nullptr || policy->Allows(request);
    // The watch sees refused acts too, along with the answer.
    if (watch) watch(request, allowed);
    tAsking = false;
    if (!allowed) SetLastFileError(FileError::AccessDenied, EACCES);
    return allowed;
}

}  // namespace

bool MayAct(FileAct act, const std::string& path, const std::string& from, bool fromStays) {
    // Returns before the symbolic-link lookup when the policy itself is acting.
    if (tAsking) return true;
    FileActRequest request;
    request.act = act;
    request.path = path;
    request.from = from;
    request.fromStays = fromStays;
    // Delete, Rename and Replace act on the name itself, so only the other acts mark a link at
    // `path` as followed.
    request.throughLink = act != FileAct::Delete && act != FileAct::Rename && act != FileAct::Replace && IsSymbolicLink(path);
    return Ask(request);
}

bool MayActOn(FileAct act, const std::string& path, int descriptor, bool throughLink) {
    FileActRequest request;
    request.act = act;
    request.path = path;
    request.descriptor = descriptor;
    request.throughLink = throughLink;
    return Ask(request);
}

bool MayActOnEntries(FileAct act, const std::string& path, int descriptor, const std::string& from,
                     int fromDescriptor, bool fromStays) {
    FileActRequest request;
    request.act = act;
    request.path = path;
    request.descriptor = descriptor;
    request.from = from;
    request.fromDescriptor = fromDescriptor;
    request.fromStays = fromStays;
    return Ask(request);
}

// A road with no scope leaves tScoped on the outer road, which is how it keeps the files of the
// road it is nested in.
FileRoad::FileRoad(const char* name, FileRoadScope scope)
    : previous_(tRoad), outer_(tScoped), scope_(std::move(scope))
{
    tRoad = name;
    if (scope_) tScoped = this;
}

// Restores the thread's state to what it was before this road, which holds only if inner roads
// have already ended.
FileRoad::~FileRoad()
{
    tRoad = previous_;
    tScoped = outer_;
}

const char* FileRoad::Current() { return tRoad; }

bool FileRoad::HasScope() { return tScoped != nullptr; }

bool FileRoad::Owns(const std::string& path) { return tScoped != nullptr && tScoped->scope_(path); }

FileRoadScope FileRoad::AndCurrent(FileRoadScope own)
{
    FileRoadScope current = tScoped != nullptr ? tScoped->scope_ : nullptr;
    if (!current) return own;
    // The lambda holds copies of both scopes, so it stays valid after the current road ends. A
    // path matches if either scope names it.
    return [own = std::move(own), current = std::move(current)](const std::string& path) {
        return (own && own(path)) || current(path);
    };
}

FileRoadScope FilesStartingWith(const std::vector<std::pair<std::string, std::string>>& folderAndPrefix)
{
    // Folders are looked up at each act: a drive's folder may change while the road lasts.
    return [folderAndPrefix](const std::string& path) {
        const std::string folder = DirectoryPart(path);
        const std::string name = FileNamePart(path);
        // A bare name is looked up in ".", and each named folder's identity is computed again on
        // every call.
        const FileId id = IdentityOf(folder.empty() ? std::string(".") : folder);
        // An empty prefix never matches, and the prefix is compared without regard to letter case.
        for (const auto& [named, prefix] : folderAndPrefix)
            if (!prefix.empty() && name.size() >= prefix.size() &&
                EqualsNoCase(name.substr(0, prefix.size()), prefix) &&
                id == IdentityOf(named.empty() ? std::string(".") : named))
                return true;
        return false;
    };
}

void SetFileActWatch(FileActWatch watch) {
    std::lock_guard<std::mutex> lock(gWatchMutex);
    gWatch = std::move(watch);
}

}  // namespace host
