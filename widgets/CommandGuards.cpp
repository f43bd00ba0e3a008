/*
 * Defines the program-wide flags and the guard checks, which tell the user why a command is
 * refused.
 */
#include "widgets/CommandGuards.h"

#include "common/QuestionBox.h"
#include "platform/host/Format.h"

int DatabaseOpen = 0;
uint8_t UserAccessLevel = 0;
int ReportViewDisplayed = 0;

int CheckDatabaseAccess(uint8_t required)
{
    if (DatabaseOpen == 0) {
        GetResponse("No database is open.", MB_OK);
        return 0;
    }
    // With a database open, the result is the level check against the current user's level.
    return CheckUserLevel(required, UserAccessLevel);
}

int CheckUserLevel(uint8_t required, uint8_t level)
{
    // Equal levels pass: a user at level 5 meets a required level of 5.
    if (level >= required) return 1;
    GetResponse(Format("Access denied to this user.\nThis command needs access level %u; this user has level %u.",
                       static_cast<unsigned>(required), static_cast<unsigned>(level)),
                MB_OK);
    return 0;
}

int IsReportViewDisplayed()
{
    if (ReportViewDisplayed == 1) {
        GetResponse("You already have a report view displayed. Please exit it before doing "
                    "another report.", MB_OK);
        return 1;
    }
    return 0;
}
