#include "dialogs/RecordPage.h"

#include <string>

#include "platform/ui/ListBox.h"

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

void CRecordPage::RefillKeepingSelection(int listId, const std::function<void()>& refill)
{
    ui::ListBox* list = List(listId);
    const int at = list ? list->GetCurSel() : -1;
    const std::string selected = at >= 0 ? list->GetText(at) : std::string();
    refill();
    if (list == nullptr || at < 0) return;
    list->SetCurSel(-1);
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == selected) {
            list->SetCurSel(i);
            break;
        }
}
