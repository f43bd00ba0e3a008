#include "platform/host/DeskWait.h"

#include <utility>
#include <vector>

namespace host {

namespace {

// The window thread's own: waits open and close there, and so does the kept work.
int g_depth = 0;

std::vector<std::function<void()>>& KeptWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

std::function<void(std::function<void()>)>& Dispatcher()
{
    static std::function<void(std::function<void()>)> dispatch;
    return dispatch;
}

}  // namespace

DeskWait::DeskWait() { ++g_depth; }

DeskWait::~DeskWait()
{
    if (--g_depth > 0) return;
    std::vector<std::function<void()>> work;
    work.swap(KeptWork());
    // Each from the message loop, in order: what a delivery starts runs outside every wait, and a
    // wait opened meanwhile keeps the rest again.
    for (auto& w : work) {
        if (Dispatcher())
            Dispatcher()([w = std::move(w)] { DeskWait::RunAfter(w); });
        else
            w();
    }
}

bool DeskWait::Active() { return g_depth > 0; }

void DeskWait::RunAfter(std::function<void()> work)
{
    if (g_depth == 0) {
        work();
        return;
    }
    KeptWork().push_back(std::move(work));
}

size_t DeskWait::Kept() { return KeptWork().size(); }

void DeskWait::SetDispatcher(std::function<void(std::function<void()>)> dispatch) { Dispatcher() = std::move(dispatch); }

}  // namespace host
