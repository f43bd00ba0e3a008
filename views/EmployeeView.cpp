/*
 * Makes the person list an employee view: it registers menu kMenuId, with the person commands
 * under Teacher and List, and gives that window the shared ContactRows.
 */
#include "views/EmployeeView.h"

#include "platform/ui/Menu.h"
#include "widgets/CommandTable.h"

using ui::Item;
using ui::Popup;
using ui::Separator;

void CEmployeeView::RegisterMenu()
{
    static const ui::MenuTemplate menu = {kMenuId, {
        Item(kCmdMainView, "&Main view"),
        Popup("&Find", {Item(kCmdFindFirst, "&First F2"), Item(kCmdFindRepeat, "&Repeat F3")}),
        Popup("&Teacher", {
            Item(kCmdCategory, "&Category"), Separator(), Item(kCmdAdd, "&Add"), Item(kCmdEdit, "&Edit", "Edit highlighted student"),
            Item(kCmdDelete, "&Delete"), Item(kCmdSchedule, "&Schedule"),
        }),
        Popup("&List", {
            Item(kCmdPrint, "&Print"), Item(kCmdFormat, "&Format"), Item(kCmdEmail, "emai&L"), Separator(),
            Item(kCmdAll, "&All"), Item(kCmdActive, "ac&Tive"),
        }),
        Item(kCmdHelp, "&Help", "Show help topic for this view"),
    }};
    ui::RegisterMenu(menu, "CEmployeeView");
    SetWindowRows(kMenuId, ContactRows());
}

CEmployeeView::CEmployeeView()
{
    // The kind is set first, so lines built later hold only 'E' persons; InstallUpdaters then
    // reads the command table for this view's window.
    m_cKind = 'E';
    RegisterMenu();
    InstallUpdaters();
}
