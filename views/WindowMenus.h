#pragma once
// The menus of the windows of this library. Each window registers its own before it loads it;
// RegisterWindowMenus registers them all at once, as the program does when it starts, so that
// the registry lists every menu a window of the program can load.

void RegisterActivityHourGridMenu();
void RegisterAdvertisingGridMenu();
void RegisterDailyBalanceGridMenu();
void RegisterEnrollmentGridMenu();
void RegisterFinanceGridMenu();
void RegisterHtmlMenu();
void RegisterReportMenus();
void RegisterProgramStatisticsGridMenu();
void RegisterRoomGridMenu();
void RegisterViewerMenu();
void RegisterScheduleGridMenus();
void RegisterSpreadsheetGridMenu();
void RegisterTeacherActivityGridMenu();
void RegisterTeacherGridMenu();

// Every menu above and the list views' menus.
void RegisterWindowMenus();
