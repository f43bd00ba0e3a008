#include "widgets/CommandTable.h"

#include "widgets/CommandGuards.h"

#include "platform/ui/CommandPolicy.h"

namespace {

using R = MenuRule;

constexpr uint8_t kSetup = kSetupAccessLevel;
constexpr bool kWhole = true;
constexpr int L = kWindowLauncher;

// window, id, rule, level, built, whole database
const std::vector<stMenuCommand> kListed = {
    // The launcher's main menu.
    {L, 57601, R::Always, 0, true},  {L, 57602, R::Level, 0, true},    {L, 32911, R::Level, 1, true},
    {L, 30003, R::Level, 5, true},  {L, 30000, R::Level, 5, true},
    {L, 30001, R::Replace, kSetup, true, kWhole}, {L, 30014, R::Replace, kSetup, true, kWhole},
    {L, 30090, R::Level, kSetup, true, kWhole}, {L, 30092, R::NoOpenFile, 0, true, kWhole},
    {L, 57600, R::NoOpenFile, 0, true}, {L, 57665, R::Always, 0, true}, {L, 32942, R::Always, 0, true},
    {L, 32862, R::Level, 9, true},  {L, 30032, R::LevelSingle, 10, true}, {L, 30041, R::Level, 9, true},
    {L, 32891, R::Level, 9, true},  {L, 32892, R::Level, 9, true},   {L, 32870, R::Level, 9, true},
    {L, 32868, R::Level, 9, true},  {L, 32869, R::Level, 9, true},   {L, 30085, R::Level, 9, true},
    {L, 30086, R::Level, 9, true},  {L, 30082, R::Level, 9, true},   {L, 30105, R::Level, 9, true},
    {L, 30104, R::Level, 9, true},  {L, 32929, R::Level, 9, true},   {L, 32940, R::Level, 9, true},
    {L, 32941, R::Level, 9, true},  {L, 30037, R::Level, 9, true},   {L, 30050, R::Level, 9, true},
    {L, 30069, R::Level, 9, true},   {L, 30070, R::Level, 9, true},   {L, 30088, R::Level, kSetup, true},
    {L, 30035, R::Level, 5, true},  {L, 30053, R::Level, 5, true},   {L, 30052, R::Level, 5, true},
    {L, 30054, R::Level, 5, true},  {L, 30068, R::Level, 5, true},   {L, 30076, R::Level, 5, true},
    {L, 30080, R::Level, 5, true},  {L, 30058, R::Level, 5, true},   {L, 32922, R::Level, 5, true},
    {L, 30071, R::Level, 5, true},  {L, 32897, R::Level, 5, true},   {L, 32888, R::Level, 8, true},
    {L, 32916, R::Level, 8, true},  {L, 30072, R::Level, 9, true},   {L, 32878, R::Level, 9, true},
    {L, 30073, R::Level, 9, true},  {L, 32875, R::Level, 9, true},   {L, 30074, R::Level, 9, true},
    {L, 30081, R::Level, 9, true},  {L, 30087, R::Level, 9, true},   {L, 30100, R::Level, 9, true},
    {L, 32909, R::Level, 9, true},  {L, 30089, R::Level, 5, true},   {L, 30102, R::Level, 9, true},
    {L, 32899, R::Level, 5, true},  {L, 32943, R::Level, 5, true},   {L, 32879, R::Level, 9, true},
    {L, 30097, R::Level, 9, true},   {L, 32845, R::Level, 9, true},   {L, 32877, R::Level, 9, true},
    {L, 30101, R::Level, 7, true},  {L, 32860, R::Level, 7, true},   {L, 32880, R::Level, 9, true},
    {L, 32881, R::Level, 9, true},  {L, 32910, R::Level, 9, true},   {L, 30084, R::Level, 9, true},
    {L, 32908, R::Level, 5, true},  {L, 32884, R::Level, 9, true},   {L, 32885, R::Level, 7, true},
    {L, 32886, R::Level, 9, true}, {L, 30063, R::Level, 5, true},   {L, 32846, R::Level, 8, true},
    {L, 32890, R::Level, 5, true},
    {L, 30096, R::Level, kSetup, true, kWhole}, {L, 30099, R::Level, kSetup, true, kWhole},
    {L, 32924, R::Always, 0, true}, {L, 32935, R::LevelSingle, 9, true}, {L, 32893, R::LevelSingle, 10, true},
    {L, 32927, R::Level, 9, true},  {L, 32930, R::Level, 9, true},   {L, 32928, R::Level, 9, true},
    {L, 32931, R::Always, 0, true}, {L, 30013, R::Level, 9, true},
    {L, 30008, R::Level, kSetup, true, kWhole},
    {L, 30017, R::LevelSingle, 9, true}, {L, 30016, R::LevelSingle, kSetup, true, kWhole},
    {L, 30007, R::LevelSingle, 9, true}, {L, 30015, R::LevelSingle, kSetup, true, kWhole},
    {L, 30002, R::Level, 5, true}, {L, 32841, R::NoDatabase, 0, true},
    {L, 33228, R::NoDatabase, 0, true, kWhole}, {L, 33230, R::NoDatabase, 0, true, kWhole},
    {L, 33232, R::NoDatabase, 0, true, kWhole}, {L, 33223, R::NoDatabase, 0, true},
    {L, 32939, R::NoDatabase, 0, true}, {L, 33240, R::NoDatabase, 0, true, kWhole},
    {L, 32944, R::Always, 0, true}, {L, 32894, R::LevelSingle, 10, true}, {L, 59393, R::Always, 0, true},
    {L, 30030, R::Checked, 0, true}, {L, 32925, R::Level, 1, true},    {L, 30029, R::Level, 5, true},
    {L, 30009, R::Always, 0, true},  {L, 30012, R::Always, 0, true},   {L, 30026, R::Always, 0, true},
    {L, 30113, R::Always, 0, true},  {L, 57667, R::Always, 0, true},   {L, 57664, R::Always, 0, true},
    // Headings without a handler.
    {L, 30010, R::Always, 0, false}, {L, 32936, R::Always, 0, false}, {L, 33233, R::Always, 0, false},
    {L, 32933, R::Always, 0, false},
    // The launcher's sixteen buttons (id 180 + column * 8 + row) and their function keys.
    {L, 180, R::Always, 0, true, false, kRoadButton | kRoadKey},
    {L, 181, R::Always, 0, true, false, kRoadButton | kRoadKey},
    {L, 182, R::Level, 5, true, false, kRoadButton | kRoadKey}, {L, 183, R::Level, 5, true, false, kRoadButton | kRoadKey},
    {L, 184, R::Level, 5, true, false, kRoadButton | kRoadKey}, {L, 185, R::Level, 5, true, false, kRoadButton | kRoadKey},
    {L, 186, R::Level, 5, true, false, kRoadButton | kRoadKey}, {L, 187, R::Level, 9, true, false, kRoadButton | kRoadKey},
    {L, 188, R::Level, 5, true, false, kRoadButton | kRoadKey}, {L, 189, R::Level, 5, true, false, kRoadButton | kRoadKey},
    {L, 190, R::Level, 5, true, false, kRoadButton | kRoadKey}, {L, 191, R::Level, 5, true, false, kRoadButton | kRoadKey},
    {L, 192, R::Level, 5, true, false, kRoadButton | kRoadKey}, {L, 193, R::Level, 5, true, false, kRoadButton | kRoadKey},
    {L, 194, R::Level, 5, true, false, kRoadButton | kRoadKey}, {L, 195, R::Level, 5, true, false, kRoadButton | kRoadKey},

    // The raw database view: what writes the file's bytes needs the setup level.
    {kWindowDatabaseView, 33301, R::Always, 0, true},
    {kWindowDatabaseView, 33302, R::Level, kSetup, true},
    {kWindowDatabaseView, 33303, R::Level, kSetup, true},
    {kWindowDatabaseView, 33304, R::Level, kSetup, true},
    {kWindowDatabaseView, 33305, R::Level, kSetup, true},
    {kWindowDatabaseView, 33306, R::Level, 10, true},
    {kWindowDatabaseView, 33307, R::Level, kSetup, true},
    {kWindowDatabaseView, 33308, R::Level, kSetup, true},
    {kWindowDatabaseView, 33309, R::Always, 0, true},
    {kWindowDatabaseView, 57670, R::Always, 0, true},
    // The student view.
    {kWindowStudentView, 30036, R::Always, 0, true}, {kWindowStudentView, 30095, R::Always, 0, true},
    {kWindowStudentView, 30046, R::Always, 0, true}, {kWindowStudentView, 30049, R::Always, 0, true},
    {kWindowStudentView, 30045, R::Always, 0, true}, {kWindowStudentView, 30047, R::Always, 0, true},
    {kWindowStudentView, 30048, R::Level, 7, true},  {kWindowStudentView, 32852, R::Level, 5, true},
    {kWindowStudentView, 30057, R::Always, 0, true}, {kWindowStudentView, 32887, R::Level, 7, true},
    {kWindowStudentView, 30091, R::Level, 7, true},  {kWindowStudentView, 30093, R::Level, 7, true},
    {kWindowStudentView, 32851, R::Level, 7, true},  {kWindowStudentView, 32858, R::Level, 7, true},
    {kWindowStudentView, 32854, R::Level, 7, true},  {kWindowStudentView, 32856, R::Level, 7, true},
    {kWindowStudentView, 32861, R::Level, 7, true},  {kWindowStudentView, 32853, R::Level, 7, true},
    {kWindowStudentView, 30056, R::Level, 7, true},  {kWindowStudentView, 30066, R::Level, 7, true},
    {kWindowStudentView, 30042, R::Always, 0, true}, {kWindowStudentView, 30043, R::Always, 0, true},
    {kWindowStudentView, 57670, R::Always, 0, true},
    // The teacher view.
    {kWindowTeacherView, 30036, R::Always, 0, true}, {kWindowTeacherView, 30095, R::Always, 0, true},
    {kWindowTeacherView, 30046, R::Always, 0, true}, {kWindowTeacherView, 30049, R::Always, 0, true},
    {kWindowTeacherView, 30045, R::Always, 0, true}, {kWindowTeacherView, 30047, R::Always, 0, true},
    {kWindowTeacherView, 30048, R::Level, 7, true},  {kWindowTeacherView, 30057, R::Always, 0, true},
    {kWindowTeacherView, 32853, R::Level, 7, true},  {kWindowTeacherView, 30056, R::Level, 7, true},
    {kWindowTeacherView, 30066, R::Level, 7, true},  {kWindowTeacherView, 30042, R::Always, 0, true},
    {kWindowTeacherView, 30043, R::Always, 0, true}, {kWindowTeacherView, 57670, R::Always, 0, true},
    // The mail-list view.
    {kWindowMaillistView, 30111, R::Always, 0, true}, {kWindowMaillistView, 30107, R::Level, 5, true},
    {kWindowMaillistView, 30108, R::Level, 5, true},  {kWindowMaillistView, 30114, R::Level, 5, true},
    {kWindowMaillistView, 32847, R::Always, 0, true}, {kWindowMaillistView, 32848, R::Always, 0, true},
    {kWindowMaillistView, 30059, R::Level, 5, true},  {kWindowMaillistView, 30064, R::Level, 5, true},
    {kWindowMaillistView, 30109, R::Level, 5, true},  {kWindowMaillistView, 30110, R::Level, 5, true},
    {kWindowMaillistView, 30039, R::Level, 5, true},  {kWindowMaillistView, 30112, R::Always, 0, true},
    // The payment view.
    {kWindowPaymentView, 30036, R::Always, 0, true}, {kWindowPaymentView, 30046, R::Always, 0, true},
    {kWindowPaymentView, 30049, R::Always, 0, true}, {kWindowPaymentView, 30042, R::Always, 0, true},
    {kWindowPaymentView, 32915, R::Always, 0, true}, {kWindowPaymentView, 30045, R::Always, 0, true},
    {kWindowPaymentView, 32849, R::Always, 0, true}, {kWindowPaymentView, 32912, R::Always, 0, true},
    {kWindowPaymentView, 30047, R::Always, 0, true}, {kWindowPaymentView, 32863, R::Level, 8, true},
    {kWindowPaymentView, 30048, R::Always, 0, true}, {kWindowPaymentView, 30066, R::Level, 7, true},
    {kWindowPaymentView, 30056, R::Always, 0, true}, {kWindowPaymentView, 57670, R::Always, 0, true},
    // The purchase view.
    {kWindowPurchaseView, 30036, R::Always, 0, true}, {kWindowPurchaseView, 30046, R::Always, 0, true},
    {kWindowPurchaseView, 30049, R::Always, 0, true}, {kWindowPurchaseView, 30045, R::Always, 0, true},
    {kWindowPurchaseView, 32874, R::Always, 0, true}, {kWindowPurchaseView, 30047, R::Always, 0, true},
    {kWindowPurchaseView, 30048, R::Always, 0, true}, {kWindowPurchaseView, 32871, R::Always, 0, true},
    {kWindowPurchaseView, 32882, R::Always, 0, true}, {kWindowPurchaseView, 32872, R::Always, 0, true},
    {kWindowPurchaseView, 32864, R::Always, 0, true}, {kWindowPurchaseView, 30066, R::Level, 7, true},
    {kWindowPurchaseView, 32917, R::Always, 0, true}, {kWindowPurchaseView, 32918, R::Always, 0, true},
    {kWindowPurchaseView, 32919, R::Always, 0, true}, {kWindowPurchaseView, 30056, R::Always, 0, true},
    {kWindowPurchaseView, 57670, R::Always, 0, true},
    // The schedule-item view.
    {kWindowScheduleView, 30036, R::Always, 0, true}, {kWindowScheduleView, 30046, R::Always, 0, true},
    {kWindowScheduleView, 30049, R::Always, 0, true}, {kWindowScheduleView, 32900, R::Always, 0, true},
    {kWindowScheduleView, 32901, R::Always, 0, true}, {kWindowScheduleView, 32902, R::Always, 0, true},
    {kWindowScheduleView, 32903, R::Always, 0, true}, {kWindowScheduleView, 32904, R::Always, 0, true},
    {kWindowScheduleView, 32905, R::Always, 0, true}, {kWindowScheduleView, 32906, R::Always, 0, true},
    {kWindowScheduleView, 32907, R::Always, 0, true}, {kWindowScheduleView, 30045, R::Always, 0, true},
    {kWindowScheduleView, 32913, R::Always, 0, true}, {kWindowScheduleView, 30047, R::Always, 0, true},
    {kWindowScheduleView, 30048, R::Always, 0, true}, {kWindowScheduleView, 30066, R::Level, 7, true},
    {kWindowScheduleView, 30056, R::Always, 0, true}, {kWindowScheduleView, 57670, R::Always, 0, true},
    // The interview view.
    {kWindowInterviewView, 30036, R::Always, 0, true}, {kWindowInterviewView, 30046, R::Always, 0, true},
    {kWindowInterviewView, 30049, R::Always, 0, true}, {kWindowInterviewView, 30045, R::Always, 0, true},
    {kWindowInterviewView, 30047, R::Always, 0, true}, {kWindowInterviewView, 30048, R::Always, 0, true},
    {kWindowInterviewView, 30066, R::Level, 7, true},  {kWindowInterviewView, 30056, R::Always, 0, true},
    {kWindowInterviewView, 57670, R::Always, 0, true},
    // The user list: the users, and the list of computers that may speak to a desk, are the
    // master user's.
    {kWindowUserList, 1044, R::Level, 10, true}, {kWindowUserList, 1050, R::Level, 10, true},
    {kWindowUserList, 1056, R::Level, 10, true}, {kWindowUserList, 2061, R::Level, 10, true},
    {kWindowUserList, 2062, R::Level, 10, true},

    // The weekly schedule grid and its classes form; the drag, the click, the double click and the
    // right button are rows of their own.
    {kWindowScheduleGrid, 30055, R::Always, 0, true}, {kWindowScheduleGrid, 30061, R::Always, 0, true},
    {kWindowScheduleGrid, 30062, R::Always, 0, true}, {kWindowScheduleGrid, 32850, R::Always, 0, true},
    {kWindowScheduleGrid, 30056, R::Always, 0, true}, {kWindowScheduleGrid, 57670, R::Always, 0, true},
    {kWindowScheduleGrid, kCmdGridEntryDrag, R::Always, 0, true, false, kRoadMouse},
    {kWindowScheduleGrid, kCmdGridCellClick, R::Always, 0, true, false, kRoadMouse},
    {kWindowScheduleGrid, kCmdGridEntryOpen, R::Always, 0, true, false, kRoadMouse},
    {kWindowScheduleGrid, kCmdGridCellDialog, R::Always, 0, true, false, kRoadMouse},
    {kWindowClassesGrid, 30055, R::Always, 0, true}, {kWindowClassesGrid, 30061, R::Always, 0, true},
    {kWindowClassesGrid, 30062, R::Always, 0, true}, {kWindowClassesGrid, 32850, R::Always, 0, true},
    {kWindowClassesGrid, 30056, R::Always, 0, true}, {kWindowClassesGrid, 32923, R::Always, 0, true},
    {kWindowClassesGrid, 57670, R::Always, 0, true},
    // The room grid.
    {kWindowRoomGrid, 30055, R::Always, 0, true}, {kWindowRoomGrid, 30061, R::Always, 0, true},
    {kWindowRoomGrid, 30062, R::Always, 0, true}, {kWindowRoomGrid, 32850, R::Always, 0, true},
    {kWindowRoomGrid, 30056, R::Always, 0, true}, {kWindowRoomGrid, 57670, R::Always, 0, true},
    // The teacher grid: a click on a cell offers what to add or open there.
    {kWindowTeacherGrid, 30055, R::Always, 0, true}, {kWindowTeacherGrid, 30077, R::Always, 0, true},
    {kWindowTeacherGrid, 30078, R::Always, 0, true}, {kWindowTeacherGrid, 32850, R::Always, 0, true},
    {kWindowTeacherGrid, 30056, R::Always, 0, true}, {kWindowTeacherGrid, 57670, R::Always, 0, true},
    {kWindowTeacherGrid, kCmdGridCellClick, R::Always, 0, true, false, kRoadMouse},
    // The teacher activity grid.
    {kWindowTeacherActivityGrid, 30055, R::Always, 0, true}, {kWindowTeacherActivityGrid, 30061, R::Always, 0, true},
    {kWindowTeacherActivityGrid, 30062, R::Always, 0, true}, {kWindowTeacherActivityGrid, 32850, R::Always, 0, true},
    {kWindowTeacherActivityGrid, 30056, R::Always, 0, true},
    // The IIF file's grid: the right button edits a cell, Save writes the file.
    {kWindowIifGrid, 30055, R::Always, 0, true}, {kWindowIifGrid, 32775, R::Always, 0, true},
    {kWindowIifGrid, 32776, R::Always, 0, true}, {kWindowIifGrid, 32777, R::Always, 0, true},
    {kWindowIifGrid, 32932, R::Always, 0, true}, {kWindowIifGrid, 30056, R::Always, 0, true},
    {kWindowIifGrid, 57670, R::Always, 0, true},
    {kWindowIifGrid, kCmdGridCellDialog, R::Always, 0, true, false, kRoadMouse},
    // The report frame and its menu while lines are marked (the font items follow below).
    {kWindowReportFrame, 30005, R::Always, 0, true}, {kWindowReportFrame, 30004, R::Always, 0, true},
    {kWindowReportFrame, 30023, R::Always, 0, true}, {kWindowReportFrame, 30019, R::Always, 0, true},
    {kWindowReportFrame, 30006, R::Always, 0, true}, {kWindowReportFrame, 30025, R::Always, 0, true},
    {kWindowReportFrame, 30051, R::Always, 0, true},
    {kWindowReportMarked, 30022, R::Always, 0, true}, {kWindowReportMarked, 30024, R::Always, 0, true},
    {kWindowReportMarked, 1331, R::Always, 0, true},
    // The HTML and help windows.
    {kWindowHtml, 30055, R::Always, 0, true}, {kWindowHtml, 32773, R::Always, 0, true},
    // The rich-text viewer.
    {kWindowRichTextViewer, 900, R::Always, 0, true}, {kWindowRichTextViewer, 901, R::Always, 0, true},
    {kWindowRichTextViewer, 902, R::Always, 0, true}, {kWindowRichTextViewer, 903, R::Always, 0, true},
    {kWindowRichTextViewer, 904, R::Always, 0, true}, {kWindowRichTextViewer, 905, R::Always, 0, true},
    {kWindowRichTextViewer, 906, R::Always, 0, true}, {kWindowRichTextViewer, 907, R::Always, 0, true},
    {kWindowRichTextViewer, 908, R::Always, 0, true}, {kWindowRichTextViewer, 909, R::Always, 0, true},
    {kWindowRichTextViewer, 910, R::Always, 0, true}, {kWindowRichTextViewer, 911, R::Always, 0, true},
    {kWindowRichTextViewer, 912, R::Always, 0, true}, {kWindowRichTextViewer, 913, R::Always, 0, true},
    {kWindowRichTextViewer, 914, R::Always, 0, true}, {kWindowRichTextViewer, 915, R::Always, 0, true},
    {kWindowRichTextViewer, 916, R::Always, 0, true}, {kWindowRichTextViewer, 917, R::Always, 0, true},
    {kWindowRichTextViewer, 918, R::Always, 0, true}, {kWindowRichTextViewer, 919, R::Always, 0, true},
    {kWindowRichTextViewer, 920, R::Always, 0, true}, {kWindowRichTextViewer, 921, R::Always, 0, true},
    {kWindowRichTextViewer, 32876, R::Always, 0, true},
};

// The report grids share one menu of their own each.
constexpr int kReportGrids[] = {kWindowFinanceGrid,    kWindowAdvertisingGrid,  kWindowStatisticsGrid,
                                kWindowEnrollmentGrid, kWindowActivityHourGrid, kWindowDailyBalanceGrid};

// The list views live in the main frame: its Ctrl keys reach them, and their F4, F5, Ctrl+B and
// Ctrl+R run the launcher's commands through the frame, at the launcher's levels.
constexpr int kMainFrameViews[] = {kWindowDatabaseView,  kWindowStudentView, kWindowTeacherView,
                                   kWindowMaillistView,  kWindowPaymentView, kWindowPurchaseView,
                                   kWindowScheduleView,  kWindowInterviewView};

std::vector<stMenuCommand> BuildTable()
{
    std::vector<stMenuCommand> table = kListed;
    // The drag of a list view's header separators stores the shared column stops of its format:
    // the level that saves a format.
    for (int view : kMainFrameViews)
        table.push_back({view, kCmdHeaderColumnDrag, R::Level, 9, true, false, kRoadMouse});
    // A list view's Edit runs from Return, a double click and the right button too; its Delete
    // from the Delete key.
    for (stMenuCommand& c : table) {
        if (c.window == L || c.window == kWindowMaillistView) continue;
        if (c.id == 30047) c.roads = kRoadMenu | kRoadKey | kRoadMouse;
        if (c.id == 30048) c.roads = kRoadMenu | kRoadKey;
    }
    for (int grid : kReportGrids) {
        for (int id : {30055, 30061, 30062, 32850, 30056})
            table.push_back({grid, id, R::Always, 0, true});
        if (grid == kWindowDailyBalanceGrid) table.push_back({grid, 57670, R::Always, 0, true});
    }
    // One font item per format code the report uses.
    for (int id = 540; id <= 540 + 64; ++id) table.push_back({kWindowReportFrame, id, R::Always, 0, true});
    // A row copied from the launcher keeps its rule; one the launcher lacks never runs.
    const auto launcherRow = [](int id) {
        for (const stMenuCommand& c : kListed)
            if (c.window == L && c.id == id) return c;
        return stMenuCommand{L, id, R::Always, 0, false};
    };
    for (int window : {int(L), kMainFrameViews[0], kMainFrameViews[1], kMainFrameViews[2], kMainFrameViews[3],
                       kMainFrameViews[4], kMainFrameViews[5], kMainFrameViews[6], kMainFrameViews[7]}) {
        for (int vk : {0x71, 0x72, 0x73, 0x74, int('B'), int('R')})
            table.push_back({window, kCtrlKeyFirst + vk, R::Always, 0, true, false, kRoadKey});
        if (window == L) continue;
        // The launcher's purchase and payment lists (its buttons), backup and refresh.
        for (int id : {183, 184, 30000, 30003}) {
            stMenuCommand row = launcherRow(id);
            row.window = window;
            row.roads = kRoadKey;
            table.push_back(row);
        }
    }
    return table;
}

const std::vector<stMenuCommand> kCommands = BuildTable();
const std::vector<stMenuCommand>* g_pTable = &kCommands;

// The window layer asks the table.
class CCommandTablePolicy : public ui::CommandPolicy {
public:
    bool Lists(int menuId, int id) const override { return WindowListsCommand(menuId, id); }
    bool Holds(int menuId, int id) const override
    {
        const stMenuCommand* command = FindCommand(menuId, id);
        return command != nullptr && CommandLevelHolds(*command);
    }
    bool MayRun(int menuId, int id) const override { return CheckCommandAccess(menuId, id) == 1; }
};

}  // namespace

const std::vector<stMenuCommand>& CommandTable() { return *g_pTable; }

CScopedCommandTable::CScopedCommandTable(std::vector<stMenuCommand> table)
    : table_(std::move(table)), previous_(g_pTable)
{
    g_pTable = &table_;
}

CScopedCommandTable::~CScopedCommandTable() { g_pTable = previous_; }

const stMenuCommand* FindCommand(int window, int id)
{
    for (const stMenuCommand& c : *g_pTable)
        if (c.window == window && c.id == id) return &c;
    return nullptr;
}

bool WindowListsCommand(int window, int id) { return FindCommand(window, id) != nullptr; }

bool CommandLevelHolds(const stMenuCommand& command)
{
    if (!command.built) return false;
    switch (command.rule) {
    case MenuRule::Level:
    case MenuRule::LevelSingle:
        return DatabaseOpen != 0 && UserAccessLevel >= command.level;
    case MenuRule::Replace:
        return DatabaseOpen != 1 || UserAccessLevel >= command.level;
    default:
        return true;
    }
}

int CheckCommandAccess(int window, int id)
{
    const stMenuCommand* command = FindCommand(window, id);
    if (command == nullptr || !command->built) return 0;
    switch (command->rule) {
    case MenuRule::Level:
    case MenuRule::LevelSingle:
        return CheckDatabaseAccess(command->level);
    case MenuRule::Replace:
        return DatabaseOpen != 1 || CheckDatabaseAccess(command->level) == 1 ? 1 : 0;
    default:
        return 1;
    }
}

uint8_t MoneyDeleteLevel()
{
    const stMenuCommand* deleteStudent = FindCommand(kWindowStudentView, 30048);
    return deleteStudent != nullptr ? deleteStudent->level : kSetupAccessLevel;
}

void InstallCommandTablePolicy()
{
    static const CCommandTablePolicy policy;
    ui::SetCommandPolicy(&policy);
}
