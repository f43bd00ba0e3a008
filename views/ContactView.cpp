/*
 * Lists the persons of one kind from the database's person table, one line per person, narrowed by
 * a scope (all persons, or status 'A' only) and an optional category filter. SetUpLines rebuilds
 * m_aLines, and GetLine, GetHighlightedPerson and LineKey read that vector by line index, so the
 * highlighted line leads straight to its CPerson. Commands reach the view through ContactRows,
 * whose handlers find the view with CommandTarget. The add, edit and delete handlers call the
 * database's list-view operations and pass the result to RefreshLineView. InstallUpdaters greys
 * each command whose operation is absent, or that needs a line while the list is empty.
 */
#include "views/ContactView.h"

#include "views/ScheduleGrid.h"

#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "widgets/ControlHelpers.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "widgets/AppHelpers.h"
#include "views/ViewFrame.h"
#include "reports/Email.h"

#include <algorithm>

// Starts with the header shown, the scope set to all persons, the first line at the top and
// highlighted, and no lines built yet.
CContactView::CContactView()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CContactView::CContactView\n");
    m_bLinesReady = 0;
    m_bHeader = 1;
    m_nTopLine = 0;
    m_nHiLiteLine = 0;
    m_nScopeAll = 1;
}

void CContactView::InstallUpdaters()
{
    // What each command needs besides its level (the command table's): a line, its operation.
    for (const stMenuCommand& command : CommandTable()) {
        // Rows of other windows in the shared command table are skipped; each remaining id gets
        // one handler that captures the view and that id.
        if (command.window != CommandWindow()) continue;
        const int id = command.id;
        Updaters().SetUpdateHandler(id, [this, id](ui::CmdUI& cmd) {
            const stListViewOperations& ops = ListViewOperations();
            // Commands on the highlighted person, and printing, need a line.
            if (IsLineCommand(id) && m_nMaxLines < 1) {
                cmd.Enable(false);
                return;
            }
            // Ids outside the switch stay enabled; a listed id is enabled only when its operation
            // is set.
            bool built = true;
            switch (id) {
            case kCmdAdd: built = static_cast<bool>(ops.addPerson); break;
            case kCmdEdit: built = static_cast<bool>(ops.editItem); break;
            case kCmdDelete: built = static_cast<bool>(ops.deleteItem); break;
            case kCmdFormat: built = static_cast<bool>(ops.editFormat); break;
            case 32851: built = static_cast<bool>(ops.logPayment); break;
            default: break;
            }
            cmd.Enable(built);
        });
    }
}

// True for the listed ids, among them edit, delete, print and schedule; InstallUpdaters greys
// these while the list is empty.
bool CContactView::IsLineCommand(int id)
{
    switch (id) {
    case kCmdEdit: case kCmdDelete: case kCmdPrint: case kCmdSchedule:
    case 32851: case 32852: case 32887: case 30091: case 30093: case 32858: case 32854: case 32856:
    case 32861:
        return true;
    default:
        return false;
    }
}

void CContactView::ClearLines()
{
    // Empties the list and its count; m_bLinesReady is left as it was.
    m_nMaxLines = 0;
    m_aLines.clear();
}

bool CContactView::PassesCategoryFilter(const CPerson& person) const
{
    // With no filter every person passes.
    if (m_aCategoryFilter.empty()) return true;
    for (uint32_t code : m_aCategoryFilter) {
        // Field 26 holds the person's interview source, its main category.
        if (person.m_nReferredBy == code) return true;
        // A person also passes when any code in m_Numbers equals a filter code; one match is
        // enough, so the filter keeps persons in any chosen category.
        if (std::find(person.m_Numbers.begin(), person.m_Numbers.end(), code) != person.m_Numbers.end())
            return true;
    }
    return false;
}

void CContactView::SetUpLines()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CContactView::SetUpLines\n");
    // Rebuilt from scratch on each call, so persons removed from the table leave no lines behind.
    m_aLines.clear();
    if (m_pDB) {
        if (const std::vector<stIndex>* persons = m_pDB->GetItemList(TABLE_PERSON)) {
            for (const stIndex& e : *persons) {
                CPerson* p = static_cast<CPerson*>(e.pItem);
                // Null entries and persons of another kind are skipped; with scope 1 every status
                // is kept, with any other scope only 'A'.
                if (!p || p->m_cType != m_cKind) continue;
                if (m_nScopeAll != 1 && p->m_cStatus != 'A') continue;
                m_aLines.push_back(p);
            }
        }
    }
    // Walks backwards, so erasing entry i leaves the indices still to visit unchanged.
    for (size_t i = m_aLines.size(); i-- > 0;)
        if (!PassesCategoryFilter(*m_aLines[i])) m_aLines.erase(m_aLines.begin() + static_cast<long>(i));
    // The count is taken after filtering, and ClampLines runs last so it sees the new count.
    m_nMaxLines = static_cast<int>(m_aLines.size());
    m_nHorzMax = 500;
    m_bLinesReady = 1;
    ClampLines();
}

stFormatRecord* CContactView::GetLine(int index, char& mark, char& status, std::string& text)
{
    stFormatRecord* format = m_pDB ? m_pDB->GetFormat(kFormatIndex) : nullptr;
    // Index -1 asks for the header: status 'H' and tab-separated column titles; mark is left
    // untouched here.
    if (index == -1) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CContactView::GetLine header of %u lines\n", static_cast<unsigned>(m_nMaxLines));
        status = 'H';
        text = "Name\tPhone\tEmail";
        return format;
    }
    status = '-';
    mark = 0;
    // An index outside the list gives empty text and status '-', and still returns the format
    // record.
    if (index < 0 || index >= static_cast<int>(m_aLines.size())) {
        text.clear();
        return format;
    }
    const CPerson& p = *m_aLines[static_cast<size_t>(index)];
    // The sequence number is shown only with diagnostics on: code 12 with sequence 3 gives "[Code
    // 12]" normally and "[Code 12, seq 3]" when diagnosing.
    const std::string tag = DiagnosticLevel > 0 ? Format("[Code %i, seq %i]", static_cast<int>(p.m_nCode), p.m_nSequence)
                                                : Format("[Code %i]", static_cast<int>(p.m_nCode));
    // The columns match the header, separated by tabs: "last, first [Code n]", then phone 1, then
    // e-mail.
    text = Format("%s, %s %s\t%s\t%s", p.m_sLastName.c_str(), p.m_sFirstName.c_str(), tag.c_str(),
                  p.m_sPhone1.c_str(), p.m_sEmail.c_str());
    return format;
}

CPerson* CContactView::GetHighlightedPerson() const
{
    // Null whenever the highlight is outside m_aLines, which covers an empty list.
    if (m_nHiLiteLine < 0 || m_nHiLiteLine >= static_cast<int>(m_aLines.size())) return nullptr;
    return m_aLines[static_cast<size_t>(m_nHiLiteLine)];
}

void CContactView::OnLButtonDblClk(int x, int y)
{
    CScrollBase::OnLButtonDblClk(x, y);
    // Only with at least one line; the edit is run by its command id, as the menu runs it.
    if (m_nMaxLines > 0) RunCommand(kCmdEdit);
}

void CContactView::OnOtherKey(int vk)
{
    // Return on a non-empty list edits; any other key, and Return on an empty list, goes to the
    // base handler.
    if (vk == ui::VK_RETURN && m_nMaxLines > 0) RunCommand(kCmdEdit);
    else CScrollBase::OnOtherKey(vk);
}

void CContactView::EditHighlighted()
{
    CPerson* person = GetHighlightedPerson();
    const stListViewOperations& ops = ListViewOperations();
    // Does nothing without a highlighted person, a database or an edit operation.
    if (!person || !m_pDB || !ops.editItem) return;
    m_bKeepLines = 1;
    // The operation gets the person's code, not the line index, and its result decides the
    // refresh.
    RefreshLineView(ops.editItem(*m_pDB, TABLE_PERSON, person->m_nCode, nullptr));
}

void CContactView::DeleteHighlighted()
{
    CPerson* person = GetHighlightedPerson();
    const stListViewOperations& ops = ListViewOperations();
    if (!person || !m_pDB || !ops.deleteItem) return;
    m_bKeepLines = 1;
    // Same path as editing, with the delete operation.
    RefreshLineView(ops.deleteItem(*m_pDB, TABLE_PERSON, person->m_nCode));
}

void CContactView::OnAdd()
{
    const stListViewOperations& ops = ListViewOperations();
    if (!m_pDB || !ops.addPerson) return;
    m_bKeepLines = 1;
    // An employee view ('E') adds an employee; any other kind adds a 'C' person.
    RefreshLineView(ops.addPerson(*m_pDB, m_cKind == 'E' ? 'E' : 'C'));
}

void CContactView::OnCategory()
{
    if (!m_pDB) return;
    std::vector<CCategory*> categories;
    // Categories of types 'P', 'M' and 'I' are gathered into one list for the menu.
    for (char type : {'P', 'M', 'I'}) m_pDB->CollectCategoriesByType(type, categories);
    if (categories.empty()) {
        GetResponse("No categories specified");
        return;
    }
    // A multiple-choice menu ('M') of every gathered category, keyed by category code; the choices
    // come back in chosen.
    CDialogMenu menu(m_pDB, "Select one or more categories", 'M', 'N', 0, 0, "");
    for (const CCategory* c : categories) menu.AddItem(c->m_nCode, c->m_sName);
    std::vector<uint32_t> chosen;
    menu.m_pResult = &chosen;
    menu.DoModal();
    // When nothing is chosen the current filter is kept.
    if (chosen.empty()) {
        GetResponse("None selected");
        return;
    }
    m_aCategoryFilter.clear();
    // Choosing every category clears the filter instead of storing it: with 5 categories, picking
    // all 5 means no filter, and picking 2 keeps those 2 codes.
    if (chosen.size() < categories.size()) m_aCategoryFilter = chosen;
    RefillLines();
    Invalidate();
}

void CContactView::OnFormat() { EditFormat(kFormatIndex, kFormatTitle); }

void CContactView::SetScope(int all)
{
    // 1 keeps every person and any other value only status 'A'; the lines are rebuilt and redrawn
    // at once.
    m_nScopeAll = all;
    RefillLines();
    Invalidate();
}

CPerson* CContactView::StudentOf(ui::Window& window)
{
    // Null when the window's command target is not a contact view, or when the view has no
    // database.
    CContactView* view = CommandTarget<CContactView>(window);
    return view != nullptr && view->m_pDB != nullptr ? view->GetHighlightedPerson() : nullptr;
}

CDatabase* CContactView::DatabaseOf(ui::Window& window)
{
    CContactView* view = CommandTarget<CContactView>(window);
    return view != nullptr ? view->m_pDB : nullptr;
}

std::vector<stMenuCommand> CContactView::ContactRows()
{
    using R = MenuRule;
    using V = CContactView;
    // Add, edit, category and schedule need no level; delete takes kMoneyDeleteLevel; e-mail,
    // print and format take level 7.
    std::vector<stMenuCommand> rows = {
        MainViewRow(kCmdMainView),
        ListRow(kCmdCategory, R::Always, 0, RunOn<V, &V::OnCategory>),
        FindFirstRow(kCmdFindFirst),
        FindRepeatRow(kCmdFindRepeat),
        ListRow(kCmdAdd, R::Always, 0, RunOn<V, &V::OnAdd>),
        ListRow(kCmdEdit, R::Always, 0, RunOn<V, &V::EditHighlighted>),
        // Deleting a person deletes the money on its purchases: the level that deletes money.
        ListRow(kCmdDelete, R::Level, kMoneyDeleteLevel, RunOn<V, &V::DeleteHighlighted>),
        ListRow(kCmdSchedule, R::Always, 0,
                [](ui::Window& w, int) {
                    // The schedule grid opens on the highlighted person's code, with the view's
                    // parent as its parent; nothing opens without a view, a person or a database.
                    V* v = CommandTarget<V>(w);
                    if (v == nullptr) return;
                    if (CPerson* person = v->GetHighlightedPerson(); person && v->m_pDB)
                        new CScheduleGrid(v->GetParent(), v->m_pDB, static_cast<int32_t>(person->m_nCode));  // deletes itself
                }),
        ListRow(kCmdEmail, R::Level, 7, RunOn<V, &V::OnEmail>),
        ListRow(kCmdPrint, R::Level, 7, RunOn<V, &V::OnPrint>),
        ListRow(kCmdFormat, R::Level, 7, RunOn<V, &V::OnFormat>),
        ListRow(kCmdAll, R::Always, 0,
                [](ui::Window& w, int) {
                    // All sets scope 1 and Active sets scope 0; each rebuilds the lines through
                    // SetScope.
                    if (V* v = CommandTarget<V>(w)) v->SetScope(1);
                }),
        ListRow(kCmdActive, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->SetScope(0);
                }),
        ListRow(kCmdHelp, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) ShowHelpTopic(v->HelpContext());
                }),
        HeaderDragRow(),
    };
    return rows;
}

void CContactView::OnEmail()
{
    if (!m_pDB) return;
    std::vector<uint32_t> chosen;
    {
        // Only persons on the current lines who have an e-mail address are offered; the menu is
        // scoped so it is gone before the next dialog opens.
        CDialogMenu menu(m_pDB, "Select one or persons", 'M', 'N', 0, 0, "", GetParent());
        for (const CPerson* p : m_aLines)
            if (p && !p->m_sEmail.empty())
                menu.AddItem(static_cast<uint32_t>(p->m_nCode),
                             Format("%s, %s", p->m_sLastName.c_str(), p->m_sFirstName.c_str()));
        menu.m_pResult = &chosen;
        // A cancelled menu (-1) or an empty choice ends without mail.
        if (menu.DoModal() == -1 || chosen.empty()) return;
    }
    std::vector<std::string> names, addresses;
    // Chosen codes are looked up again in the person table; a code no longer found is skipped,
    // which keeps names and addresses paired by index.
    for (uint32_t code : chosen) {
        const CPerson* p = static_cast<const CPerson*>(m_pDB->GetItem(TABLE_PERSON, code));
        if (!p) continue;
        names.push_back(Format("%s %s", p->m_sFirstName.c_str(), p->m_sLastName.c_str()));
        addresses.push_back(p->m_sEmail);
    }
    CDialogMenu type(m_pDB, "Select type", 'S', 'N', 0, 0, "", GetParent());
    type.AddItem(1, "Address list as primary recipient");
    type.AddItem(2, "Address list as copy recipient");
    type.AddItem(3, "Address list as blind copy recipient");
    // The answer 1, 2 or 3 goes to CEmail as the recipient kind (primary, copy, blind copy); any
    // other answer, such as a cancel, sends nothing.
    const int kind = type.DoModal();
    if (kind < 1 || kind > 3) return;
    CEmail mail("", "", kind, names, addresses, {});
    // Send and Unload run only when Load returns 0.
    if (mail.Load() == 0) {
        mail.Send();
        mail.Unload();
    }
}

std::string CContactView::LineKey(int index) const
{
    // The key is the person's code in unsigned decimal, e.g. "12"; an index outside the list or a
    // null entry gives an empty key.
    if (index < 0 || index >= static_cast<int>(m_aLines.size()) || !m_aLines[static_cast<size_t>(index)]) return {};
    return Format("%u", m_aLines[static_cast<size_t>(index)]->m_nCode);
}
