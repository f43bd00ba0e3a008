#pragma once
// The checks the launcher's commands pass before they run. Each tells the user why it refuses;
// the caller then stops without a further message.

#include <cstdint>

// Program-wide state the guards read; the application and the log-on keep them.
extern int DatabaseOpen;           // 1 while a database is open
extern uint8_t UserAccessLevel;    // the level of the desk's database's user, 1 to 9 (or 10);
                                   // set by that database alone
extern int ReportViewDisplayed;    // 1 while a report view is open

// 1 when a database is open and the user's level is at least `required`; else 0 after "No
// database is open." or "Access denied to this user." with the level needed and the user's.
int CheckDatabaseAccess(uint8_t required);
// 1 when `level` (a user's, of the open database or of a log-on to another file) is at least
// `required`; else 0 after "Access denied to this user." with both levels.
int CheckUserLevel(uint8_t required, uint8_t level);
// 1 after telling the user that a report view is already open; 0 when none is.
int IsReportViewDisplayed();
