/*
 * Runs a dialog for one cell of a schedule grid, working on the grid's own tables passed by
 * reference. OnInitDialog turns the opening row and column into a moment, m_dCell, and fills both
 * lists. The left list holds the entries in the cell, and the right list holds the person's items
 * of the kinds FillLists accepts; each line is backed by a stShownEntry copy. Each action saves
 * through the database, then RebuildGrid remakes the grid tables, finds the cell again by m_dCell
 * and refills the lists. A refresh hold is taken when the dialog initialises and released when it
 * is destroyed.
 */
#include "dialogs/DialogScheduleCell.h"

#include "common/DateTime.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "studio/GridPlacement.h"
#include "widgets/ControlHelpers.h"
#include "widgets/Prompts.h"

namespace {

constexpr int kScheduleCellIdAdd = 1425;
constexpr int kScheduleCellIdEdit = 1017;
constexpr int kIdCancelDelete = 1014;
constexpr int kIdReschedule = 1439;
constexpr int kIdCellList = 1210;
constexpr int kIdScheduleHere = 1117;
constexpr int kScheduleCellIdUnscheduled = 1338;
constexpr uint32_t kScheduleCellHelpContext = 0x20000 + 145;
constexpr uint32_t kWhite = 0xFFFFFF;

const ui::DialogTemplate kScheduleCellTemplate{145, "Schedule for date/time cell", 0, 0, {
    {ui::Ctl::Button, kScheduleCellIdAdd, "Add new item"},
    {ui::Ctl::Button, kScheduleCellIdEdit, "Edit"},
    {ui::Ctl::Button, kIdCancelDelete, "Cancel/Delete"},
    {ui::Ctl::Button, kIdReschedule, "Reschedule"},
    {ui::Ctl::GroupBox, -1, "Items now scheduled for current date/time"},
    {ui::Ctl::ListBox, kIdCellList, ""},
    {ui::Ctl::Button, kIdScheduleHere, "Schedule item for current date/time"},
    {ui::Ctl::GroupBox, -1, "Unscheduled items"},
    {ui::Ctl::ListBox, kScheduleCellIdUnscheduled, ""},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

}  // namespace

CDialogScheduleCell::CDialogScheduleCell(CDatabase* database, std::vector<stDataToken>& entries, CTextArray2D& cells,
                                         std::vector<DATE>& days, std::vector<DATE>& times, ui::Window* parent)
    : ui::Dialog(kScheduleCellTemplate, parent), m_pDB(database), m_aEntries(entries), m_Cells(cells),
      m_aDays(days), m_aTimes(times)
{
}

int CDialogScheduleCell::Show(CDatabase& database, std::vector<stDataToken>& entries, int row, int column,
                              int32_t person, DATE start, DATE end, CTextArray2D& cells, std::vector<DATE>& days,
                              std::vector<DATE>& times, ui::Window* parent)
{
    // Row, column, person and range are set before DoModal, because OnInitDialog reads them.
    CDialogScheduleCell dialog(&database, entries, cells, days, times, parent);
    dialog.m_nRow = row;
    dialog.m_nColumn = column;
    dialog.m_nPerson = person;
    dialog.m_dStart = start;
    dialog.m_dEnd = end;
    return dialog.DoModal();
}

DATE CDialogScheduleCell::GetCellDateTime() const
{
    DateFields day{};
    DateFields time{};
    // The column indexes the day axis and the row indexes the time axis. If either is out of range
    // or fails to convert, the result is 0.0, the no-cell value the other methods test.
    const bool haveDay = m_nColumn >= 0 && static_cast<size_t>(m_nColumn) < m_aDays.size() &&
                         DateToFields(m_aDays[static_cast<size_t>(m_nColumn)], day);
    const bool haveTime = m_nRow >= 0 && static_cast<size_t>(m_nRow) < m_aTimes.size() &&
                          DateToFields(m_aTimes[static_cast<size_t>(m_nRow)], time);
    if (!haveDay || !haveTime) return 0.0;
    // Takes the date from the day entry and the hour and minute from the time entry.
    return MakeDate(day.year, day.month, day.day, time.hour, time.minute);
}

bool CDialogScheduleCell::OnInitDialog()
{
    // Taken before the base init and released in OnDestroy.
    m_Hold.Take(m_pDB);
    ui::Dialog::OnInitDialog();
    for (int id : {kScheduleCellIdUnscheduled, kIdCellList})
        if (ui::ListBox* list = List(id)) list->SetHorizontalExtent(1200);
    // Disabled until a line is selected in the matching list.
    for (int id : {kScheduleCellIdEdit, kIdCancelDelete, kIdReschedule, kIdScheduleHere}) EnableDlgItem(id, false);
    m_dCell = GetCellDateTime();
    // Row and column are found again from the moment, so both are -1 when it is 0.0.
    PlaceCell();
    SetWindowText(Format("Scheduled items for %s", FormatDateTime(m_dCell, "%A %B %d, %Y, %I:%M%p").c_str()));
    FillLists();
    return true;
}

void CDialogScheduleCell::OnDestroy()
{
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

void CDialogScheduleCell::PlaceCell()
{
    // With no cell moment, both become -1 and the left list stays empty.
    m_nRow = m_dCell != 0.0 ? CGridAxisIndex(m_aTimes).Find(GetGridTime(m_dCell)) : -1;
    m_nColumn = m_dCell != 0.0 ? CGridAxisIndex(m_aDays).Find(GetGridDay(m_dCell)) : -1;
}

void CDialogScheduleCell::FillLists()
{
    ui::ListBox* cellList = List(kIdCellList);
    ui::ListBox* unscheduled = List(kScheduleCellIdUnscheduled);
    if (!cellList || !unscheduled || !m_pDB) return;
    cellList->ResetContent();
    unscheduled->ResetContent();
    std::string kind, shortText, longText;
    m_aCellShown.clear();
    for (const stDataToken& e : m_aEntries) {
        // Only entries placed in exactly this cell are listed; with a row or column of -1, nothing
        // matches.
        if (m_nRow < 0 || m_nColumn < 0 || e.row != m_nRow || e.column != m_nColumn) continue;
        m_pDB->MakeScheduleText(&e, kind, shortText, longText, 1);
        const int at = cellList->AddString(Format("%s (%s)", longText.c_str(), kind.c_str()));
        // The item data is the index into m_aCellShown, pushed right after, so the list and the
        // vector stay in step.
        cellList->SetItemData(at, static_cast<intptr_t>(m_aCellShown.size()));
        m_aCellShown.push_back(m_pDB->TakeShownEntry(e));
    }
    // Gathered again on each fill, so the right list follows changes saved since the last fill.
    m_pDB->GetAllScheduleItems(m_nPerson, m_aItems, 0, 0.0, 0.0, 0);
    m_aItemsShown.clear();
    for (const stDataToken& e : m_aItems) {
        const char* format = nullptr;
        // Only three kinds reach the right list: lesson tokens of a purchase item with kind 'p'
        // and state 'N', purchase payments of kind 'U', and payments whose received mark is 'U'.
        // Indexes outside their vectors are skipped.
        if (e.type == 'T') {
            const auto* purchase = static_cast<const CPurchaseRecord*>(e.record);
            if (!purchase || e.index1 < 0 || static_cast<size_t>(e.index1) >= purchase->m_Items.size()) continue;
            const CPurchaseItem& item = *purchase->m_Items[static_cast<size_t>(e.index1)];
            if (e.index2 < 0 || static_cast<size_t>(e.index2) >= item.m_Tokens.size()) continue;
            const CScheduleToken& lesson = *item.m_Tokens[static_cast<size_t>(e.index2)];
            if (lesson.m_cKind == 'p' && lesson.m_cState == 'N') format = "%s associated with purchase %s";
        } else if (e.type == 'p') {
            const auto* purchase = static_cast<const CPurchaseRecord*>(e.record);
            if (!purchase || e.index1 < 0 || static_cast<size_t>(e.index1) >= purchase->m_Payments.size()) continue;
            if (purchase->m_Payments[static_cast<size_t>(e.index1)]->m_cKind == 'U')
                format = "%s associated with purchase %s";
        } else if (e.type == 'P') {
            const auto* payment = static_cast<const CPaymentRecord*>(e.record);
            if (payment && payment->m_cReceived == 'U') format = "%s for %s";
        }
        if (!format) continue;
        m_pDB->MakeScheduleText(&e, kind, shortText, longText, 1);
        const int at = unscheduled->AddString(Format(format, shortText.c_str(), longText.c_str()));
        unscheduled->SetItemData(at, static_cast<intptr_t>(m_aItemsShown.size()));
        m_aItemsShown.push_back(m_pDB->TakeShownEntry(e));
    }
}

void CDialogScheduleCell::RebuildGrid()
{
    // Rebuilt into the caller's tables, so the grid sees the change. The axes may differ
    // afterwards, which is why PlaceCell runs next.
    m_pDB->MakeScheduleGrid(m_nPerson, m_dStart, m_dEnd, m_Cells, m_aDays, m_aTimes, m_aEntries, kWhite, kWhite, 0);
    PlaceCell();
    FillLists();
}

const stShownEntry* CDialogScheduleCell::GetSelectedEntry()
{
    ui::ListBox* list = List(kIdCellList);
    if (!list) return nullptr;
    const intptr_t index = GetListSelData(*list, "No item selected");
    // An index outside m_aCellShown also gives null.
    if (index < 0 || static_cast<size_t>(index) >= m_aCellShown.size()) return nullptr;
    return &m_aCellShown[static_cast<size_t>(index)];
}

void CDialogScheduleCell::EditEntry()
{
    const stShownEntry* shown = GetSelectedEntry();
    // Nothing happens when no editor callback is set.
    if (!shown || !m_pDB->m_fnEditScheduleEntry) return;
    // The record as this copy has it now, still holding what the line showed at its place.
    stDataToken entry = shown->entry;
    // The record is fetched again by table and code. The edit goes ahead only while
    // ConfirmShownInPlace finds it as the line showed it.
    entry.record = shown->table != 0 ? m_pDB->GetItem(shown->table, shown->code) : nullptr;
    if (!m_pDB->ConfirmShownInPlace(*shown, entry)) return;
    // Rebuilt whatever the result: the editor may have refreshed the tables the entries point into.
    m_pDB->m_fnEditScheduleEntry(entry);
    RebuildGrid();
}

void CDialogScheduleCell::CancelEntry()
{
    const stShownEntry* shown = GetSelectedEntry();
    if (!shown) return;
    // Passes a date of 0.0, the value this dialog uses for no date.
    m_pDB->RescheduleEntry(*shown, 0.0);
    RebuildGrid();
}

void CDialogScheduleCell::RescheduleEntry()
{
    const stShownEntry* selected = GetSelectedEntry();
    if (!selected) return;
    // A copy: the lists may be filled again while the question is open.
    const stShownEntry shown = *selected;
    // The prompt starts at the cell's moment, and a result of 0.0 leaves the entry unchanged.
    const DATE when = PromptForDateTime(m_dCell, "", 1);
    if (when == 0.0) return;
    m_pDB->RescheduleEntry(shown, when);
    RebuildGrid();
}

void CDialogScheduleCell::ScheduleForCell()
{
    ui::ListBox* list = List(kScheduleCellIdUnscheduled);
    if (!list) return;
    const intptr_t index = GetListSelData(*list, "No item selected");
    if (index < 0 || static_cast<size_t>(index) >= m_aItemsShown.size()) return;
    // Named as the list showed it; stored only while it is still so.
    if (m_dCell != 0.0) m_pDB->ScheduleShownEntry(m_aItemsShown[static_cast<size_t>(index)], m_dCell);
    RebuildGrid();
}

void CDialogScheduleCell::AddNewItem()
{
    stDataToken hint;
    hint.type = 'N';
    hint.date = m_dCell;
    hint.index1 = -1;
    m_pDB->AddTableItem(TABLE_SCHEDULE, 0xFFFFFFFFu, nullptr, 1, 0xFFFFFFFFu, &hint);
    // The dialog closes with IDOK after the add, whatever its outcome.
    EndDialog(ui::IDOK);
}

bool CDialogScheduleCell::OnCommand(int id, int code)
{
    switch (id) {
    case kIdCellList:
        // Any selection change enables the three cell-entry buttons; the selected line is checked
        // again when one of them is clicked.
        if (code == ui::LBN_SELCHANGE)
            for (int button : {kScheduleCellIdEdit, kIdReschedule, kIdCancelDelete}) EnableDlgItem(button, true);
        return true;
    case kScheduleCellIdUnscheduled:
        if (code == ui::LBN_SELCHANGE) {
            ui::ListBox* list = List(kScheduleCellIdUnscheduled);
            // Schedule here is enabled only while a line in the right list is selected.
            EnableDlgItem(kIdScheduleHere, list && list->GetCurSel() != -1);
        }
        return true;
    default:
        break;
    }
    // Non-click notifications go to the base dialog; clicks are dispatched below.
    if (code != ui::BN_CLICKED) return ui::Dialog::OnCommand(id, code);
    switch (id) {
    case kScheduleCellIdAdd: AddNewItem(); return true;
    case kScheduleCellIdEdit: EditEntry(); return true;
    case kIdCancelDelete: CancelEntry(); return true;
    case kIdReschedule: RescheduleEntry(); return true;
    case kIdScheduleHere: ScheduleForCell(); return true;
    default: return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogScheduleCell::PreTranslateMessage(const ui::Msg& msg)
{
    // The help key is handled before the base dialog sees the message.
    if (HandleHelpKey(msg, kScheduleCellHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
