#include "platform/host/FileActs.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/host/File.h"
#include "platform/host/Path.h"

namespace host {
namespace {

std::atomic<IFileActPolicy*> gPolicy{nullptr};
std::mutex gWatchMutex;
FileActWatch gWatch;
thread_local const char* tRoad = nullptr;
thread_local bool tAsking = false;

}  // namespace

IFileActPolicy* InstallFileActPolicy(IFileActPolicy* policy) { return gPolicy.exchange(policy); }

bool MayAct(FileAct act, const std::string& path, const std::string& from) {
    if (tAsking) return true;
    IFileActPolicy* policy = gPolicy.load();
    FileActWatch watch;
    {
        std::lock_guard<std::mutex> lock(gWatchMutex);
        watch = gWatch;
    }
    if (policy == nullptr && !watch) return true;
    FileActRequest request;
    request.act = act;
    request.path = path;
    request.from = from;
    request.throughLink = act != FileAct::Delete && act != FileAct::Rename && act != FileAct::Replace && IsSymbolicLink(path);
    request.road = tRoad;
    tAsking = true;
    const bool allowed = policy == nullptr || policy->Allows(request);
    if (watch) watch(request, allowed);
    tAsking = false;
    if (!allowed) SetLastFileError(FileError::AccessDenied, EACCES);
    return allowed;
}

FileRoad::FileRoad(const char* name) : previous_(tRoad) { tRoad = name; }
FileRoad::~FileRoad() { tRoad = previous_; }
const char* FileRoad::Current() { return tRoad; }

void SetFileActWatch(FileActWatch watch) {
    std::lock_guard<std::mutex> lock(gWatchMutex);
    gWatch = std::move(watch);
}

}  // namespace host
