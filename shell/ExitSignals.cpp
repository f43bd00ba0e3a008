/*
 * The signal handler only sets an atomic flag, which callers poll. EndProcessNow flushes output
 * and then ends the process at once.
 */
#include "shell/ExitSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> g_exitRequested{0};
// The store in the handler is usable only because this atomic is lock-free.
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

extern "C" void OnExitSignal(int) { g_exitRequested.store(1); }

}  // namespace

void InstallExitSignalHandlers()
{
    std::signal(SIGTERM, OnExitSignal);
    std::signal(SIGHUP, OnExitSignal);
}

bool ExitSignalReceived() { return g_exitRequested.load() != 0; }
void ClearExitSignal() { g_exitRequested.store(0); }
void RaiseExitRequest() { g_exitRequested.store(1); }

void EndProcessNow(int code)
{
    std::fflush(nullptr);
    // _Exit runs no exit handlers or destructors, so buffered output is flushed first.
    std::_Exit(code);
}
