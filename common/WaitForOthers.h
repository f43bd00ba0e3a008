#pragma once
// CWaitForOthers: a wait on a lock that another desk holds (the backup generations', a users
// file's, a database's presence range). Nothing of the program's own runs inside it
// (host::DeskWait): each pause paints and ends the program at once on a signal
// (host::Clock::PauseForOthers), the rest waits until the wait ends; once the
// wait has lasted kBoxDelayMs the clerk sees a wait box with its text until the wait ends. The
// box comes from the opener the program installs at its start (common/ makes no windows);
// without one the wait shows none.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/host/DeskWait.h"

class CWaitForOthers {
public:
    static constexpr uint32_t kBoxDelayMs = 250;

    explicit CWaitForOthers(std::string text);
    ~CWaitForOthers();
    CWaitForOthers(const CWaitForOthers&) = delete;
    CWaitForOthers& operator=(const CWaitForOthers&) = delete;

    // One pause of the wait; opens the box once the wait has gone on long enough.
    void Pause(uint32_t ms);

    // Shows the box of a wait with the given text at once and gives what each further pause
    // calls (the box's messages pumped); the box closes when that function is destroyed.
    using BoxOpener = std::function<std::function<void()>(const std::string& text)>;
    static void SetBoxOpener(BoxOpener opener);

private:
    // Ends last, after the box closed.
    host::DeskWait m_DeskWait;
    std::string m_sText;
    uint64_t m_nStart;
    std::function<void()> m_fnPumpBox;
};
