#include "shell/ScheduledBackup.h"

#include "database/Database.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/MainView.h"
#include "shell/ProgramState.h"

namespace {

// File, Backup.
constexpr int kBackupCommand = 30000;

}  // namespace

bool MayMakeClosingBackup()
{
    const stMenuCommand* backup = FindMainMenuCommand(kBackupCommand);
    return backup != nullptr && CommandLevelHolds(*backup);
}

int RunScheduledBackup(CDatabase* database, BackupReason reason)
{
    if (database == nullptr || !database->IsOpen()) return 0;
    // The backup offered at closing is the Backup command's: not below its level.
    if (reason == BackupReason::Closing && !MayMakeClosingBackup()) return 0;
    if (reason == BackupReason::Closing && MainFrame != nullptr &&
        MainFrame->GetLauncher().GetDatabase() == database)
        return MainFrame->GetLauncher().BackupDatabaseWithResult();
    // Nobody is asked: the repair backup generation on the hard disk.
    std::string name;
    database->MakeRepairBackup(name, 0);
    return name.empty() ? 0 : 1;
}
