/*
 * Lists every schedule item as tab-separated lines of type, date and description, with filters by
 * kind and menu commands to add, edit and delete. SetUpLines loads all items once into
 * m_aAllEntries, with each item's kind at the same index in m_aKinds. ApplyFilter then builds
 * m_aShown as indexes into those arrays, and m_aShown alone sets the line count. GetLine, the
 * highlighted line and LineKey map a line through m_aShown and resolve the stored view entry back
 * into a live token, so SetUpLines must run before lines are drawn. After an add, edit or delete,
 * m_bKeepLines is set before the list view is refreshed.
 */
#include "views/ScheduleView.h"

#include "common/DateTime.h"
#include "common/Diagnostic.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/Menu.h"
#include "views/ViewFrame.h"
#include "widgets/AppHelpers.h"
#include "widgets/ControlHelpers.h"

using ui::Item;
using ui::Popup;

namespace {

// Dates before the program's earliest date (1 January 1996) count as not scheduled.
const DATE kEarliestDate = MakeDate(1996, 1, 1, 0, 0);

}  // namespace

void CScheduleView::RegisterMenu()
{
    static const ui::MenuTemplate menu = {kMenuId, {
        Item(kCmdMainView, "&Main view"),
        Popup("&Find", {Item(kCmdFindFirst, "&First F2"), Item(kCmdFindRepeat, "&Repeat F3")}),
        Popup("&View", {
            Item(kCmdAllTypes, "&All types"), Item(kCmdPurchased, "p&Urchased activities"),
            Item(kCmdPurchasePayments, "&Payments for purchases"), Item(kCmdOtherPayments, "&Other payments"),
            Item(kCmdBirthdays, "&Birthdays"), Item(kCmdInterviews, "&Interview data"),
            Item(kCmdGroupLessons, "&Group lessons, etc."), Item(kCmdMiscellaneous, "&Miscellaneous"),
        }),
        Popup("&Add", {Item(kCmdAddItem, "&Schedule item, non-purchase"),
                       Item(kCmdAddScheduledPurchase, "&Scheduled purchase (e.g. standing lesson)")}),
        Item(kCmdEdit, "&Edit"), Item(kCmdDelete, "&Delete"), Item(kCmdFormat, "Format"), Item(kCmdPrint, "&Print"),
        Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(menu, "CScheduleView");
    SetWindowRows(kMenuId, CommandRows());
}

CScheduleView::CScheduleView()
{
    // Starts with filter 0, which shows every kind, with a header line and the highlight on the
    // first line.
    if (DiagnosticLevel > 0) WriteDiagnosticString("CScheduleView::CScheduleView\n");
    RegisterMenu();
    m_bLinesReady = 0;
    m_bHeader = 1;
    m_nTopLine = 0;
    m_nHiLiteLine = 0;
    m_nFilter = 0;
    InstallUpdaters();
}

void CScheduleView::InstallUpdaters()
{
    // Each command id from kCmdAllTypes through kCmdGroupLessons is shown checked when its filter
    // letter equals the current one. All types maps to filter 0.
    for (int id = kCmdAllTypes; id <= kCmdGroupLessons; ++id)
        Updaters().SetUpdateHandler(id, [this, id](ui::CmdUI& cmd) { cmd.SetCheck(FilterOfCommand(id) == m_nFilter); });
    for (int id : {int(kCmdAddItem), int(kCmdAddScheduledPurchase)})
        Updaters().SetUpdateHandler(id, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().addItem)); });
    Updaters().SetUpdateHandler(kCmdEdit, [this](ui::CmdUI& cmd) {
        stDataToken entry;
        // Edit is enabled only when the highlighted line still resolves to an entry and an edit
        // operation is installed.
        cmd.Enable(GetHighlightedEntry(entry) && static_cast<bool>(ListViewOperations().editScheduleEntry));
    });
    for (int id : {int(kCmdDelete), int(kCmdPrint)})
        Updaters().SetUpdateHandler(id, [this](ui::CmdUI& cmd) { cmd.Enable(m_nMaxLines > 0); });
    Updaters().SetUpdateHandler(kCmdFormat, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().editFormat)); });
}

// All types and any unknown id fall to the default of 0, which means no filter.
int CScheduleView::FilterOfCommand(int id)
{
    switch (id) {
    case kCmdPurchased: return 'A';
    case kCmdPurchasePayments: return 'P';
    case kCmdOtherPayments: return 'O';
    case kCmdBirthdays: return 'B';
    case kCmdInterviews: return 'I';
    case kCmdGroupLessons: return 'G';
    case kCmdMiscellaneous: return 'M';
    default: return 0;
    }
}

// The filter letter and the item kind differ. For example, filter 'A' keeps kind 'T', 'O' keeps
// 'P' and 'P' keeps 'p'. An unknown filter keeps nothing.
bool CScheduleView::FilterKeeps(int filter, char kind)
{
    switch (filter) {
    case 0: return true;
    case 'A': return kind == 'T';
    case 'P': return kind == 'p';
    case 'O': return kind == 'P';
    case 'B': return kind == 'B' || kind == 'A';
    case 'I': return kind == 'D' || kind == 'M' || kind == 'N';
    case 'G': return kind == '$';
    case 'M': return kind == 'S' || kind == 's';
    default: return false;
    }
}

void CScheduleView::ClearLines()
{
    m_nMaxLines = 0;
    m_aAllEntries.clear();
    m_aKinds.clear();
    m_aShown.clear();
}

void CScheduleView::SetUpLines()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CScheduleView::SetUpLines\n");
    m_aAllEntries.clear();
    m_aKinds.clear();
    if (m_pDB) {
        std::vector<stDataToken> entries;
        // Every item is read once. Filtering later never asks the database again.
        m_pDB->GetAllScheduleItems(-1, entries, 0, 0.0, 0.0, 0);
        m_aAllEntries.reserve(entries.size());
        m_aKinds.reserve(entries.size());
        for (const stDataToken& e : entries) {
            m_aAllEntries.push_back(MakeViewEntry(e));
            // The kind is kept at the same index as its view entry, and FilterKeeps tests it.
            m_aKinds.push_back(e.type);
        }
    }
    // Runs even without a database, leaving an empty list marked ready.
    ApplyFilter(m_nFilter);
    m_nHorzMax = 500;
    m_bLinesReady = 1;
}

void CScheduleView::ApplyFilter(int filter)
{
    m_nFilter = filter;
    m_aShown.clear();
    const size_t count = m_aKinds.size();
    if (filter == 0) {
        // Filter 0 shows every index in order.
        m_aShown.resize(count);
        for (size_t i = 0; i < count; ++i) m_aShown[i] = static_cast<uint32_t>(i);
    } else {
        for (size_t i = 0; i < count; ++i)
            if (FilterKeeps(filter, m_aKinds[i])) m_aShown.push_back(static_cast<uint32_t>(i));
    }
    m_nMaxLines = static_cast<int>(m_aShown.size());
    // The scroll and highlight positions are clamped to the new count before the view repaints.
    ClampLines();
    Invalidate();
}

bool CScheduleView::GetHighlightedEntry(stDataToken& entry) const
{
    if (!m_pDB || m_nHiLiteLine < 0 || m_nHiLiteLine >= static_cast<int>(m_aShown.size())) return false;
    // Fails when the stored entry no longer resolves, for example when the item has gone.
    return ResolveViewEntry(*m_pDB, m_aAllEntries[m_aShown[static_cast<size_t>(m_nHiLiteLine)]], entry);
}

stFormatRecord* CScheduleView::GetLine(int index, char& mark, char& status, std::string& text)
{
    stFormatRecord* format = m_pDB ? m_pDB->GetFormat(kFormatIndex) : nullptr;
    // Index -1 asks for the header line, and its columns match the tab-separated data lines.
    if (index == -1) {
        status = 'H';
        text = "Type\tDate\tDescription";
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CScheduleView::GetLine header of %u lines\n", static_cast<unsigned>(m_nMaxLines));
        return format;
    }
    status = '-';
    mark = 0;
    text.clear();
    stDataToken entry;
    if (!m_pDB || index < 0 || index >= static_cast<int>(m_aShown.size()) ||
        !ResolveViewEntry(*m_pDB, m_aAllEntries[m_aShown[static_cast<size_t>(index)]], entry))
        return format;
    // Dates before kEarliestDate, including a date of 0.0, show as "Unscheduled".
    const std::string date = entry.date >= kEarliestDate ? FormatDateTime(entry.date, "%m/%d/%Y") : "Unscheduled";
    std::string kindText, shortText, longText;
    m_pDB->MakeScheduleText(&entry, kindText, shortText, longText, 1);
    text = Format("%s\t%s\t%s", kindText.c_str(), date.c_str(), longText.c_str());
    return format;
}

void CScheduleView::EditHighlighted()
{
    stDataToken entry;
    const stListViewOperations& ops = ListViewOperations();
    if (!GetHighlightedEntry(entry) || !ops.editScheduleEntry) return;
    m_bKeepLines = 1;
    RefreshLineView(ops.editScheduleEntry(*m_pDB, entry));
}

void CScheduleView::DeleteHighlighted()
{
    stDataToken entry;
    if (!GetHighlightedEntry(entry)) return;
    const stListViewOperations& ops = ListViewOperations();
    // The view entry is copied before any action, because the action can change the lists it came
    // from.
    const stViewEntry kept = m_aAllEntries[m_aShown[static_cast<size_t>(m_nHiLiteLine)]];
    m_bKeepLines = 1;
    // Stays 2 for a kind that no case handles, or when the needed operation is missing.
    // RefreshAfterDelete receives that value.
    int result = 2;
    switch (entry.type) {
    case 'S':
        if (ops.deleteItem) result = ops.deleteItem(*m_pDB, TABLE_SCHEDULE, kept.nCode);
        break;
    case 's':
        // A repeating schedule item ('s') is opened for editing rather than deleted outright.
        if (ops.editItem) result = ops.editItem(*m_pDB, TABLE_SCHEDULE, kept.nCode, nullptr);
        break;
    case 'T':
        m_pDB->CancelLessonToken(m_pDB->TakeShownEntry(entry));
        result = 1;
        break;
    case 'p': {
        const stShownEntry shown = m_pDB->TakeShownEntry(entry);
        // A payment is deleted only when the shown entry lies inside its item.
        if (shown.inside) result = m_pDB->DeleteScheduledPayment(shown.code, shown.payment);
        break;
    }
    case 'P':
        if (ops.deleteItem) result = ops.deleteItem(*m_pDB, TABLE_PAYMENT, kept.nCode);
        break;
    case 'D':
    case 'M':
    case 'N': {
        if (ops.editItem) {
            const stShownEntry shown = m_pDB->TakeShownEntry(entry);
            // An interview kind edits the person together with the shown interview.
            if (shown.inside) result = ops.editItem(*m_pDB, TABLE_PERSON, kept.nCode, &shown.interview);
        }
        break;
    }
    case 'B':
    case 'A':
        // A birthday or anniversary kind clears only that date on the person.
        m_pDB->ClearPersonDate(kept.nCode, entry.type);
        result = 1;
        break;
    default:
        break;
    }
    RefreshAfterDelete(result);
}

void CScheduleView::AddScheduleItem(char kind)
{
    const stListViewOperations& ops = ListViewOperations();
    if (!m_pDB || !ops.addItem) return;
    m_bKeepLines = 1;
    // A non-purchase item starts dated now. A scheduled purchase ('S') starts at 0.0 and lists as
    // "Unscheduled" until it gets a date.
    const double when = kind == 'N' ? GetNow() : 0.0;
    RefreshLineView(ops.addItem(*m_pDB, TABLE_SCHEDULE, MakeDataToken(kind, when, nullptr)));
}

std::vector<stMenuCommand> CScheduleView::CommandRows()
{
    using R = MenuRule;
    using V = CScheduleView;
    std::vector<stMenuCommand> rows = {
        MainViewRow(kCmdMainView),
        FindFirstRow(kCmdFindFirst),
        FindRepeatRow(kCmdFindRepeat),
        ListRow(kCmdAddItem, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->AddScheduleItem('N');
                }),
        ListRow(kCmdAddScheduledPurchase, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->AddScheduleItem('S');
                }),
        ListRow(kCmdEdit, R::Always, 0, RunOn<V, &V::EditHighlighted>),
        ListRow(kCmdDelete, R::Always, 0, RunOn<V, &V::DeleteHighlighted>),
        FormatRow<V>(kCmdFormat),
        PrintRow(kCmdPrint),
        ListRow(kCmdHelp, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(0x20000 + kMenuId); }),
        HeaderDragRow(),
    };
    // The filters: which kinds of item the list shows.
    for (int id = kCmdAllTypes; id <= kCmdGroupLessons; ++id)
        rows.push_back(ListRow(id, R::Always, 0, [](ui::Window& w, int filter) {
            // The handler's int argument is taken as the command id and mapped to its filter
            // letter.
            if (V* v = CommandTarget<V>(w)) v->ApplyFilter(FilterOfCommand(filter));
        }));
    return rows;
}

std::string CScheduleView::LineKey(int index) const
{
    // An index outside the shown lines gives an empty key.
    if (index < 0 || index >= static_cast<int>(m_aShown.size())) return {};
    return ViewEntryKey(m_aAllEntries[m_aShown[static_cast<size_t>(index)]]);
}
