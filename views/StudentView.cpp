/*
 * The student list: a contact view of kind 'C' whose menu adds sign-in, the logging of a payment
 * and the reports on the highlighted student. The constructor registers the menu and the command
 * table rows, which are ContactRows followed by the student's own rows, each made through ListRow
 * with its level. The M and F keys set the sex of a highlighted person who has none and save it
 * through the database operations. Around each dialog the lines are kept, and RefreshLineView
 * afterwards rebuilds them or only repaints.
 */
#include "views/StudentView.h"

#include "database/Database.h"
#include "platform/ui/Menu.h"
#include "reports/Reports.h"
#include "widgets/CommandTable.h"

using ui::Item;
using ui::Popup;
using ui::Separator;

void CStudentView::RegisterMenu()
{
    static const ui::MenuTemplate menu = {kMenuId, {
        Item(kCmdMainView, "&Main view"),
        Popup("&Find", {Item(kCmdFindFirst, "&First F2"), Item(kCmdFindRepeat, "&Repeat F3")}),
        Popup("&Student", {
            Item(kCmdCategory, "&Category"), Separator(), Item(kCmdAdd, "&Add"), Item(kCmdEdit, "&Edit"),
            Item(kCmdDelete, "&Delete"), Separator(), Item(kCmdSignIn, "si&Gn-in"),
            Item(kCmdSchedule, "&Schedule"),
        }),
        Popup("&Payments", {
            Item(kCmdBalanceSheet, "&Balance sheet"), Item(kCmdDue, "&Due"), Item(kCmdReceived, "&Received"),
            Item(kCmdLogPayment, "&Log"), Item(kCmdInvoice, "&Invoice"),
        }),
        Popup("&Reports", {
            Item(kCmdSummary, "&Summary"), Item(kCmdActivities, "&Activities"), Item(kCmdHistory, "&History"),
            Item(kCmdEmail, "emai&L"),
        }),
        Popup("&List", {
            Item(kCmdPrint, "&Print"), Item(kCmdFormat, "&Format"), Separator(), Item(kCmdAll, "&All"),
            Item(kCmdActive, "ac&Tive"),
        }),
        Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(menu, "CStudentView");
    SetWindowRows(kMenuId, CommandRows());
}

CStudentView::CStudentView()
{
    m_cKind = 'C';
    RegisterMenu();
    InstallUpdaters();
}

void CStudentView::OnLogPayment()
{
    CPerson* person = GetHighlightedPerson();
    const stListViewOperations& ops = ListViewOperations();
    // Nothing happens without a highlighted person and a database, or when the logPayment
    // operation is unset.
    if (!person || !m_pDB || !ops.logPayment) return;
    m_bKeepLines = 1;
    // The operation returns 1 when a payment was logged, which rebuilds the lines; 2 only clears
    // the keep flag and repaints.
    RefreshLineView(ops.logPayment(*m_pDB, person->m_nCode));
}

void CStudentView::OnOtherKey(int vk)
{
    CPerson* person = GetHighlightedPerson();
    const stListViewOperations& ops = ListViewOperations();
    // Only a person with no sex recorded takes M or F here; once one is set, these keys pass on to
    // CContactView like any other key.
    if (person && person->m_cSex == 0 && (vk == 'M' || vk == 'F') && m_pDB && ops.saveModifiedItem) {
        // A change of the person, held to the level of the view's Edit.
        if (CheckCommandAccess(CommandWindow(), kCmdEdit) != 1) return;
        person->m_cSex = static_cast<char>(vk);
        // The letter is set in memory before the save, because saveModifiedItem saves what memory
        // holds; a result other than 1 puts it back to 0 so that an unsaved value is not shown.
        if (ops.saveModifiedItem(*m_pDB, TABLE_PERSON, person->m_nCode) != 1) person->m_cSex = 0;
        Invalidate();
        return;
    }
    CContactView::OnOtherKey(vk);
}

std::vector<stMenuCommand> CStudentView::CommandRows()
{
    using R = MenuRule;
    using V = CStudentView;
    // The contact view's rows come first and the student's rows are appended after them.
    std::vector<stMenuCommand> rows = ContactRows();
    // The student's own commands: sign-in, the money reports and the log of a payment.
    rows.push_back(ListRow(kCmdSignIn, R::Level, 5, [](ui::Window& w, int) {
        V* v = CommandTarget<V>(w);
        CPerson* person = v != nullptr ? v->GetHighlightedPerson() : nullptr;
        if (!person || !v->m_pDB) return;
        // The list keeps its lines while the dialog runs; the refresh after it rebuilds them.
        v->m_bKeepLines = 1;
        v->m_pDB->RunSignIn(person);
        // The lines are always rebuilt after sign-in, since RunSignIn gives no result that says
        // whether anything changed.
        v->RefreshLineView(1);
    }));
    rows.push_back(ListRow(kCmdLogPayment, R::Level, 7, RunOn<CStudentView, &CStudentView::OnLogPayment>));
    // The reports on the highlighted student.
    rows.push_back(ListRow(kCmdBalanceSheet, R::Level, 7, [](ui::Window& w, int) {
        // Each report row does nothing when StudentOf yields no person.
        if (CPerson* p = StudentOf(w)) CReports(DatabaseOf(w)).BalanceSheetReport(p->m_nCode, 1);
    }));
    rows.push_back(ListRow(kCmdDue, R::Level, 7, [](ui::Window& w, int) {
        // 'D' runs the due report and 'R' (below) the received report, both through
        // DueReceivedReport.
        if (CPerson* p = StudentOf(w)) CReports(DatabaseOf(w)).DueReceivedReport('D', p->m_nCode);
    }));
    rows.push_back(ListRow(kCmdReceived, R::Level, 7, [](ui::Window& w, int) {
        if (CPerson* p = StudentOf(w)) CReports(DatabaseOf(w)).DueReceivedReport('R', p->m_nCode);
    }));
    rows.push_back(ListRow(kCmdInvoice, R::Level, 7, [](ui::Window& w, int) {
        if (CPerson* p = StudentOf(w)) CReports(DatabaseOf(w)).InvoiceReport(p->m_nCode);
    }));
    rows.push_back(ListRow(kCmdSummary, R::Level, 7, [](ui::Window& w, int) {
        if (CPerson* p = StudentOf(w)) CReports(DatabaseOf(w)).StudentSummaryReport(p->m_nCode);
    }));
    rows.push_back(ListRow(kCmdActivities, R::Level, 7, [](ui::Window& w, int) {
        if (CPerson* p = StudentOf(w)) CReports(DatabaseOf(w)).StudentActivityReport(p->m_nCode);
    }));
    rows.push_back(ListRow(kCmdHistory, R::Level, 7, [](ui::Window& w, int) {
        if (CPerson* p = StudentOf(w)) CReports(DatabaseOf(w)).StudentHistoryReport(p->m_nCode);
    }));
    return rows;
}
