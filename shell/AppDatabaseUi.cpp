/*
 * Answers the database's interface calls through the launcher view and its main frame. Each method
 * checks the launcher, and the frame where one is used, for null. With none it does nothing or
 * passes a null database.
 */
#include "shell/AppDatabaseUi.h"
#include "reports/Reports.h"
#include "reports/ReportsRTF.h"

#include "shell/MainFrame.h"
#include "shell/MainView.h"
#include "shell/SettingsFile.h"

ui::Window* CAppDatabaseUi::DialogParent() { return m_pLauncher ? m_pLauncher->Frame() : nullptr; }

// The database argument is ignored; the launcher backs up the database it holds.
void CAppDatabaseUi::BackupDatabase(CDatabase&)
{
    if (m_pLauncher) m_pLauncher->BackupDatabase();
}

void CAppDatabaseUi::ShowUsers(uint32_t users, bool refreshOn)
{
    CMainFrame* frame = m_pLauncher ? m_pLauncher->Frame() : nullptr;
    if (!frame) return;
    frame->ShowUserCount(users);
    frame->ShowRefreshState(refreshOn ? 1 : 0);
}

void CAppDatabaseUi::TableRefreshed(uint8_t table)
{
    // The base handling runs first, then the frame's current view is redrawn.
    CDatabaseDialogs::TableRefreshed(table);
    if (CMainFrame* frame = m_pLauncher ? m_pLauncher->Frame() : nullptr)
        frame->UpdateView(frame->GetCurrentView());
}

void CAppDatabaseUi::ChangedSinceBackup(CDatabase& database)
{
    // Only the launcher's own database is noted; any other database changes nothing here.
    if (m_pLauncher && m_pLauncher->GetDatabase() == &database) m_pLauncher->NoteOpenDatabase();
}

int CAppDatabaseUi::GetBackupGenerations() { return static_cast<int>(AppSettings().m_nTimedBackup); }

void CAppDatabaseUi::ShowBalanceSheet(CDatabase& database, uint32_t person)
{
    CReports(&database).BalanceSheetReport(person, 1);
}

void CAppDatabaseUi::ShowReport(const std::string&, const std::vector<std::string>& lines)
{
    // Building the report object is the whole call; the title is unused and the database may be
    // null.
    CReportsRTF report(m_pLauncher ? m_pLauncher->GetDatabase() : nullptr, 1, lines);
}
