#pragma once
// host::DeskWait marks a wait for another desk (a lock's permission, a record's release, another
// desk's moment's hold of the file or of a range, the handshake). While one is open nothing of the
// program's own runs: the window layer keeps the messages posted to the program's windows and the
// timers that fall due, and delivers them in the order they came once the outermost wait has ended
// (a timer once, however often it fell due). Painting goes on, and the wait's own box takes its
// keys. Work handed to RunAfter waits likewise. A window that is no part of the program (a test
// harness's command port) may be served meanwhile (ui::Window::ServeDuringDeskWaits).

#include <cstddef>
#include <functional>

namespace host {

class DeskWait {
public:
    DeskWait();
    ~DeskWait();
    DeskWait(const DeskWait&) = delete;
    DeskWait& operator=(const DeskWait&) = delete;

    // Whether a wait is open now.
    static bool Active();
    // Runs `work` now when no wait is open, else once the outermost wait has ended, after what
    // was kept before it: from the message loop when one is installed (SetDispatcher).
    static void RunAfter(std::function<void()> work);
    // How many deliveries are kept now.
    static size_t Kept();
    // How kept work reaches the message loop when the wait ends (the window layer's queue);
    // without one it runs at the wait's end.
    static void SetDispatcher(std::function<void(std::function<void()>)> dispatch);
};

}  // namespace host
