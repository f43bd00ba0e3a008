#include "dialogs/RecordPage.h"

#include <algorithm>
#include <string>

#include "platform/ui/ListBox.h"

bool CRecordPage::OnCommand(int id, int code)
{
    ++m_nCommandDepth;
    const bool handled = OnPageCommand(id, code);
    --m_nCommandDepth;
    if (m_nCommandDepth == 0 && !m_aMissed.empty()) {
        const std::vector<uint8_t> missed = std::move(m_aMissed);
        m_aMissed.clear();
        for (uint8_t table : missed) TakeIn(table);
    }
    return handled;
}

void CRecordPage::Refreshed(uint8_t table)
{
    if (m_nCommandDepth == 0) {
        TakeIn(table);
        return;
    }
    if (std::find(m_aMissed.begin(), m_aMissed.end(), table) == m_aMissed.end()) m_aMissed.push_back(table);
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
