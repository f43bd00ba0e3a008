#pragma once
// CHandlerScope marks the running of a command, key or timer handler of the program's windows.
// While any scope is open, or any modal dialog, message box or modal window runs (some roads open
// theirs with no scope: a list view's keys and mouse), the program may be inside a modal loop:
// work that would free records under it (closing the database on notice) waits until the
// outermost scope has ended and no dialog is open.

#include <functional>

class CHandlerScope {
public:
    CHandlerScope();
    ~CHandlerScope();
    CHandlerScope(const CHandlerScope&) = delete;
    CHandlerScope& operator=(const CHandlerScope&) = delete;

    // Number of scopes open now.
    static int Depth();
    // Runs `work` now when no scope and no modal dialog is open, else once the outermost scope
    // has ended and the last dialog closed (in the order deferred). Deferred work runs from the
    // message loop, after the handler has returned, or when the program is idle again.
    static void RunWhenIdle(std::function<void()> work);
    // Hands deferred work to the message loop (`post` queues a call for later).
    static void SetPoster(std::function<void(std::function<void()>)> post);
    // Forgets the work still deferred: the window it was deferred for is going away.
    static void DropDeferred();
};
