// CDatabase: the gate every store passes under the database lock, after the refresh it brings:
// a record that breaks a rule of stored data is not stored, and the clerk is told which rule.

#include "database/Database.h"

#include "common/QuestionBox.h"
#include "database/MoneyGate.h"

std::string CDatabase::StoreRefusal(uint8_t table, const void* item)
{
    return CMoneyGate::Refusal(*this, table, item);
}

bool CDatabase::TellStoreRefusal()
{
    if (m_sStoreRefusal.empty()) return false;
    const std::string refusal = m_sStoreRefusal + "\nNothing was saved.";
    m_sStoreRefusal.clear();
    GetResponse(refusal, MB_OK);
    return true;
}
