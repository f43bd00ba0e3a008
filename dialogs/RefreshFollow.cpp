/*
 * Open follows share one static list. TellOpen passes each refresh to them, and a follow inside a
 * command queues the table, each only once, for the outermost Command's end.
 */
#include "dialogs/RefreshFollow.h"

#include <algorithm>

namespace {

std::vector<CRefreshFollow*>& OpenFollows()
{
    static std::vector<CRefreshFollow*> open;
    return open;
}

}  // namespace

void CRefreshFollow::Open()
{
    // Open and Close each act once, so the list never holds a follow twice.
    if (m_bOpen) return;
    m_bOpen = true;
    OpenFollows().push_back(this);
}

void CRefreshFollow::Close()
{
    if (!m_bOpen) return;
    m_bOpen = false;
    // Tables queued before Close are dropped, not taken in later.
    m_aMissed.clear();
    auto& open = OpenFollows();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void CRefreshFollow::TellOpen(uint8_t table)
{
    // Taking a refresh in may open or close a window: the list is walked as it was, skipping
    // those closed meanwhile.
    const std::vector<CRefreshFollow*> open = OpenFollows();
    for (CRefreshFollow* follow : open)
        if (std::find(OpenFollows().begin(), OpenFollows().end(), follow) != OpenFollows().end()) follow->Tell(table);
}

void CRefreshFollow::Tell(uint8_t table)
{
    if (m_nCommandDepth == 0) {
        m_fnTakeIn(table);
        return;
    }
    if (std::find(m_aMissed.begin(), m_aMissed.end(), table) == m_aMissed.end()) m_aMissed.push_back(table);
}

CRefreshFollow::Command::~Command()
{
    // Only the outermost scope's end replays the queue, and only while the follow is still open.
    if (--m_Follow.m_nCommandDepth > 0 || m_Follow.m_aMissed.empty() || !m_Follow.m_bOpen) return;
    // Taken into a local and cleared, so the loop walks a list that takeIn cannot change under it.
    const std::vector<uint8_t> missed = std::move(m_Follow.m_aMissed);
    m_Follow.m_aMissed.clear();
    for (uint8_t table : missed) m_Follow.m_fnTakeIn(table);
}
