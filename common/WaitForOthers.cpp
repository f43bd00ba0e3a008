/*
 * Times one wait from its construction and, on a pause past kBoxDelayMs, opens the wait box once
 * through the shared opener, then pumps that box on each later pause.
 */
#include "common/WaitForOthers.h"

#include "platform/host/Clock.h"

#include <utility>

namespace {
CWaitForOthers::BoxOpener& Opener()
{
    static CWaitForOthers::BoxOpener opener;
    return opener;
}
}  // namespace

CWaitForOthers::CWaitForOthers(std::string text) : m_sText(std::move(text)), m_nStart(host::Clock::TickCount()) {}

CWaitForOthers::~CWaitForOthers() = default;

void CWaitForOthers::Pause(uint32_t ms)
{
    host::Clock::PauseForOthers(ms);
    // An opener that returns an empty function leaves m_fnPumpBox empty, so the next pause asks it
    // again.
    if (!m_fnPumpBox && Opener() && host::Clock::TickCount() - m_nStart >= kBoxDelayMs)
        m_fnPumpBox = Opener()(m_sText);
    if (m_fnPumpBox) m_fnPumpBox();
}

void CWaitForOthers::SetBoxOpener(BoxOpener opener) { Opener() = std::move(opener); }
