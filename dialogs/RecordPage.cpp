/*
 * Each page command runs inside a follow Command scope, so refreshes wait until it ends.
 */
#include "dialogs/RecordPage.h"

bool CRecordPage::OnCommand(int id, int code)
{
    const CRefreshFollow::Command command(m_Follow);
    return OnPageCommand(id, code);
}

void CRecordPage::FollowRefresh(bool on)
{
    if (on) m_Follow.Open();
    else m_Follow.Close();
}
