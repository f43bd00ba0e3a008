#include "database/SheetStore.h"

#include "database/Database.h"

CSheetStore::CSheetStore(CDatabase& database, const void* record)
    : m_Database(database), m_pRecord(record), m_nDepth(database.m_aDialogStores.size())
{
    database.m_aSheetFrames.push_back({record, m_nDepth});
}

CSheetStore::~CSheetStore()
{
    auto& frames = m_Database.m_aSheetFrames;
    if (!frames.empty()) frames.pop_back();
}

int CSheetStore::Store()
{
    // Dialogs opened from the sheet run above it; none may be open at the sheet's OK.
    if (m_Database.m_aDialogStores.size() != m_nDepth) return 0;
    return m_Database.RunDialogStore(m_pRecord, m_nDepth);
}
