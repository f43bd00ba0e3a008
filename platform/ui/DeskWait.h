#pragma once
// ui::DeskWait marks a wait for another desk (a lock's permission, a record's release, another
// desk's moment's hold of the file, the handshake). While one is open nothing of the program's own
// runs: the messages posted to its windows and the timers that fall due are kept, and delivered in
// the order they came once the outermost wait has ended (a timer once, however often it fell due).
// Painting goes on, and the wait's own box takes its keys. Work handed to RunAfter waits likewise.
// A window that is no part of the program (a test harness's command port) may be served meanwhile
// (Window::ServeDuringDeskWaits).

#include <functional>

namespace ui {

class DeskWait {
public:
    DeskWait();
    ~DeskWait();
    DeskWait(const DeskWait&) = delete;
    DeskWait& operator=(const DeskWait&) = delete;

    // Whether a wait is open now.
    static bool Active();
    // Runs `work` now when no wait is open, else from the message loop once the outermost wait
    // has ended, after what was kept before it.
    static void RunAfter(std::function<void()> work);
    // How many deliveries are kept now.
    static size_t Kept();
};

}  // namespace ui
