/*
 * Registers every window menu of the library in one call: the list views first, then the grids,
 * reports and viewers.
 */
#include "views/WindowMenus.h"

#include "views/DatabaseView.h"
#include "views/EmployeeView.h"
#include "views/InterviewView.h"
#include "views/MaillistView.h"
#include "views/PaymentView.h"
#include "views/PurchaseView.h"
#include "views/ScheduleView.h"
#include "views/StudentView.h"

// The list views register through their classes' static RegisterMenu, and the other windows
// through the free functions declared in the header.
void RegisterWindowMenus()
{
    CDatabaseView::RegisterMenu();
    CEmployeeView::RegisterMenu();
    CInterviewView::RegisterMenu();
    CMaillistView::RegisterMenu();
    CPaymentView::RegisterMenu();
    CPurchaseView::RegisterMenu();
    CScheduleView::RegisterMenu();
    CStudentView::RegisterMenu();
    RegisterActivityHourGridMenu();
    RegisterAdvertisingGridMenu();
    RegisterDailyBalanceGridMenu();
    RegisterEnrollmentGridMenu();
    RegisterFinanceGridMenu();
    RegisterHtmlMenu();
    RegisterReportMenus();
    RegisterProgramStatisticsGridMenu();
    RegisterRoomGridMenu();
    RegisterViewerMenu();
    RegisterScheduleGridMenus();
    RegisterSpreadsheetGridMenu();
    RegisterTeacherActivityGridMenu();
    RegisterTeacherGridMenu();
}
