/*
 * Pairs DisableRefreshOn and DisableRefreshOff on one database under the hold's name.
 */
#include "dialogs/RefreshHold.h"

#include "database/Database.h"

void CRefreshHold::Take(CDatabase* database)
{
    if (m_pHeldOn != nullptr || database == nullptr) return;
    m_pHeldOn = database;
    database->DisableRefreshOn(m_sName);
}

void CRefreshHold::Release()
{
    // Cleared before the call, so a second Release does nothing.
    CDatabase* database = m_pHeldOn;
    m_pHeldOn = nullptr;
    if (database != nullptr) database->DisableRefreshOff(m_sName);
}
