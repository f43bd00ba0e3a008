#include "shell/HandlerScope.h"

#include "platform/ui/Application.h"

#include <utility>
#include <vector>

namespace {
int g_depth = 0;
std::vector<std::function<void()>>& Deferred()
{
    static std::vector<std::function<void()>> work;
    return work;
}
std::function<void(std::function<void()>)>& Poster()
{
    static std::function<void(std::function<void()>)> post;
    return post;
}

// A dialog opened by a road that opens no scope (a list view's key or mouse, a grid's click) runs
// its loop with no scope open: its dialog counts as much as a scope.
bool Busy() { return g_depth > 0 || ui::Application::InModalWindow(); }

void Flush()
{
    std::vector<std::function<void()>> work;
    work.swap(Deferred());
    for (auto& w : work) w();
}

// Work deferred while only a dialog was open runs when the program is idle again.
void FlushWhenIdle()
{
    static bool added = false;
    if (added) return;
    added = true;
    ui::Application::AddIdleHandler([] {
        if (!Busy() && !Deferred().empty()) Flush();
    });
}
}  // namespace

CHandlerScope::CHandlerScope() { ++g_depth; }

CHandlerScope::~CHandlerScope()
{
    if (--g_depth > 0 || Deferred().empty()) return;
    if (Poster())
        Poster()([] {
            if (!Busy()) Flush();
        });
    else if (!Busy())
        Flush();
}

int CHandlerScope::Depth() { return g_depth; }

void CHandlerScope::RunWhenIdle(std::function<void()> work)
{
    if (!Busy()) {
        work();
        return;
    }
    Deferred().push_back(std::move(work));
    FlushWhenIdle();
}

void CHandlerScope::SetPoster(std::function<void(std::function<void()>)> post) { Poster() = std::move(post); }

void CHandlerScope::DropDeferred() { Deferred().clear(); }
