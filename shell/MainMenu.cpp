/*
 * Builds the launcher's menu 104 as a static template and registers it under the frame's window
 * class. It also registers the launcher's command rows and rule check for the launcher window.
 * Later lookups by command id read those rows back through FindCommand. They give a launcher
 * button's level and whether its command is built.
 */
#include "shell/MainMenu.h"

#include "platform/ui/Menu.h"
#include "shell/MainView.h"
#include "shell/SettingsFile.h"

#include <vector>

using ui::Item;
using ui::Popup;
using ui::Separator;

namespace {

// The template is a function-local static, built on the first call; the returned reference stays
// valid for the program's life.
const ui::MenuTemplate& Menu104()
{
    // Items take an id, a caption and, for some, a longer description. A '&' marks the access
    // letter, and text after a tab shows the key. Ctrl+R and Ctrl+B here match the accelerators
    // that the frame sets up.
    static const ui::MenuTemplate menu = {104, {
        Popup("&File", {
            Item(57601, "&Open..."), Item(57602, "&Close"), Item(32911, "&Switch users/Lock DB"),
            Item(30003, "re&Fresh\tCtrl+R"), Separator(), Item(30000, "&Backup\tCtrl+B",
                 "Make packed database file and copy it from your hard disk to a floppy disk"),
            Popup("&Restore from", {
                Item(30001, "&Diskette", "Replace current database with one previously backed up to diskette."),
                Item(30014, "&Backup file",
                     "Replace current database with one previously backed up to file on hard disk"),
            }),
            Popup("&Archive", {Item(30090, "&Create", "Create an archive file"),
                               Item(30092, "&Recall", "Recall a previously created archive file")}),
            Item(57600, "&New", "Create new studio database"),
            Item(32942, "&Program backup", "Make backup copy of Dorvalquintex program"), Separator(), Item(57665, "E&xit"),
        }),
        Popup("&Setup", {
            Item(32862, "&Studio data"), Item(30032, "&User list"), Item(30041, "&Teacher/employee list"),
            Popup("&Categories", {
                Popup("&Basic dance activity types", {Item(32891, "Schedule by &person"),
                                                      Item(32892, "Schedule by &studio")}),
                Item(32870, "&Merchandise"), Item(32868, "&Departments"), Item(32869, "&Contract types"),
                Item(30085, "&Program types"), Item(30086, "&Interview sources"),
                Item(30082, "Mail-&list categories"),
                Popup("&Accounts", {Item(30105, "&Accounts"), Item(32929, "&Default accounts")}),
                Item(30104, "&Tax"), Item(32940, "de&Fault categories"), Item(32941, "&Show all"),
            }),
            Item(30037, "price &List"), Item(30050, "Pac&kage list"),
            Item(30069, "&Invoice/contract/receipt templates"), Item(30070, "&Ballrooms"),
            Item(30088, "C&onfigure"),
        }),
        Popup("&Database", {
            Item(30035, "&Students"), Item(30053, "&Purchases"), Item(30052, "Pa&yments"),
            Item(30054, "S&chedulable items"), Item(30068, "&Interviews"),
            Item(30076, "s&Tudent sign-in"),
        }),
        Popup("&Reports", {
            Popup("&Schedule", {Item(30080, "Daily &teacher schedule", "Show daily schedule"), Item(30058, "&Weekly studio schedule", "View weekly studio schedule"),
                                Item(32922, "Weekly &classes"),
                                Popup("&Room schedule", {Item(30071, "&Weekly", "View room schedule for week"),
                                                         Item(32897, "&Daily", "View room schedule for day")})}),
            Popup("&Financial", {
                Popup("&Daily balance", {Item(32888, "&Table"), Item(32916, "&Grid")}),
                Item(30072, "A&ll purchases"), Item(32878, "&Merchandise purchases"),
                Item(30073, "&Payments received"), Item(32875, "&Summary of payments received"),
                Item(30074, "Payments &made"),
                Item(30081, "&Balance due"), Item(30087, "&Tax report"),
                Item(30100, "&Account activity", "Report on payments made to and from accounts"),
            }),
            Popup("&Activities", {
                Item(32909, "&Lessons taught in period"), Item(30089, "&Student most recent activity"),
                Item(30102, "&Teacher most recent activity"), Item(32899, "student &Count for studio activities"),
                Item(32943, "&Roster for selected studio activity"), Item(32879, "&Breakdown by hour"),
            }),
            Popup("&Performance", {
                Item(30097, "&Teacher performance", "Show report on teacher interviews, sales, etc."),
                Item(32845, "&Supervisor performance", "Show report on supervisor interviews, sales, etc."),
                Item(32877, "&Enrollment"), Item(30101, "&Advertising"), Item(32860, "&Programs"),
                Item(32880, "&Departments"), Item(32881, "&Contract types"),
                Item(32910, "&Breakdown of sale items", "Report count of sale items for period"),
            }),
            Popup("&Obligations", {Item(30084, "&All obligations"), Item(32908, "&Missed appointments")}),
            Popup("&Weekly summary", {Item(32884, "Do weekly summary", "Overall summary of weekly activity"),
                                      Item(32885, "&Email weekly report", "Email weekly report to headquarters"),
                                      Item(32886, "&Merge weekly reports", "Merge weekly report files into combined report")}),
        }),
        Popup("&Miscellaneous", {
            Item(30063, "&Student mail list"), Item(32846, "&Teacher mail list"),
            Item(32890, "&Check-in by students"), Item(30096, "Reset &active flags"),
            Item(30099, "&Purge by recent activity"), Item(32924, "&Web page view"),
            Popup("&Export/import", {
                Item(32935, "&Student and contract import", "Import students in Dorvalquintex format"), Item(33233, "IIF files"),
                Item(32893, "&Import IIF file", "Import an Intuit IIF format file"), Item(32927, "Export &students to IIF", "Export student IIF file"),
                Item(32930, "Export &employees to IIF", "Export teacher/employee IIF file"), Item(32928, "Export &transactions to IIF", "Export transaction IIF file"),
                Item(32931, "&View IIF file", "Select and view  IIF file"),
            }),
            Popup("&Deleted data", {Item(30013, "&Report on deleted data"), Item(30008, "&Clear deleted data")}),
            Popup("&Integrity tests", {
                Item(30017, "&Database linked list"), Item(30016, "&Repair linked list"),
                Item(30007, "&Table references"), Item(30015, "&Correct table references"),
            }),
            Item(30002, "&Log diagnostic data"),
            Popup("diagnostic and &repair functions", {
                Item(32933, "Without a database open:"), Item(32841, "&View database structure"),
                Item(33228, "&Repair database linked list", "Repair database linked list by testing and updating headers"), Item(33230, "&Analyze and reconstruct",
                     "Analyze database linked list structure and reconstruct database"),
                Item(33232, "Change file &format version", "Change the file format version in a file header"), Item(33223, "Un&pack compressed file", "Unpack compressed file"),
                Item(32939, "&Unpack backup"), Item(33240, "Restore from &backup file", "Restore from a backup file"),
            }),
            Item(32944, "Dump &categories", "Write the categories to a text file"), Item(32894, "&Alphabetize student list"),
        }),
        Popup("&View", {
            Item(59393, "status &Bar"), Item(30030, "status &Panes", "Expand status panes in status bar"), Item(32925, "&Users"),
            Item(30029, "&Database"),
        }),
        Popup("&Help", {
            Item(30010, "Help topics"), Item(30009, "&Getting started"), Item(30012, "&Contents"),
            Item(30026, "&Main window"), Item(30113, "&Frequently asked questions"),
            Item(57667, "&Table of contents"), Item(32936, "-"), Item(57664, "&About Dorvalquintex..."),
        }),
    }};
    // Ids 59393 and 30030 in the View popup are the frame's kCmdStatusBar and kCmdStatusPanes,
    // whose check marks the frame's update handlers set.
    return menu;
}

}  // namespace

// Must run before the frame loads menu 104, as CreateMainFrame does by calling it first.
void RegisterMainMenu()
{
    // The menu is registered under the frame's class name "CMainFrame".
    ui::RegisterMenu(Menu104(), "CMainFrame");
    // The launcher's command rows are registered here, and FindMainMenuCommand searches them.
    SetWindowRows(kWindowLauncher, CMainView::CommandRows());
    // The launcher's rule check is registered with its rows for the same window.
    SetWindowRuleCheck(kWindowLauncher, &CMainView::CheckRule);
}

// Null when the id is not among the launcher's rows.
const stMenuCommand* FindMainMenuCommand(int id) { return FindCommand(kWindowLauncher, id); }

// k is turned into a command id by LauncherButtonId before the lookup.
uint8_t LauncherButtonLevel(int k)
{
    const stMenuCommand* c = FindMainMenuCommand(LauncherButtonId(k));
    // A button whose command is not found reports level 0.
    return c ? c->level : 0;
}

bool IsLauncherButtonBuilt(int k)
{
    const stMenuCommand* c = FindMainMenuCommand(LauncherButtonId(k));
    // False both when the command is missing and when it is not built.
    return c && c->built;
}
