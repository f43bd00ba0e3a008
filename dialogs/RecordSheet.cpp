/*
 * Pages follow refreshes from the end of the base initialisation until just before destruction.
 * The modal loop runs with a CSheetStore live for StoreRecord.
 */
#include "dialogs/RecordSheet.h"

void CRecordSheet::AddRecordPage(CRecordPage* page)
{
    m_aRecordPages.push_back(page);
    AddPage(page);
}

bool CRecordSheet::OnInitDialog()
{
    const bool result = ui::PropertySheet::OnInitDialog();
    Follow(true);
    return result;
}

void CRecordSheet::OnDestroy()
{
    Follow(false);
    ui::PropertySheet::OnDestroy();
}

void CRecordSheet::Follow(bool on)
{
    for (CRecordPage* page : m_aRecordPages) page->FollowRefresh(on);
}

int CRecordSheet::DoModalOn(CDatabase& database, const void* record)
{
    CSheetStore store(database, record);
    m_pStore = &store;
    const int result = ui::PropertySheet::DoModal();
    // The store lives in this frame, so the pointer is cleared before it goes out of scope.
    m_pStore = nullptr;
    return result;
}
