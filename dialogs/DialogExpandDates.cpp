/*
 * Lists a schedule record's occurrences and lets the clerk move, delete or restore single dates.
 * Every edit goes into the record's m_Changes, keyed by occurrence index, with the new date as
 * value or 0.0 for a deleted date. The occurrences themselves are rebuilt unchanged, and the list
 * is refilled after each edit. m_pRecord must be set before the dialog runs, or the buttons do
 * nothing.
 */
#include "dialogs/DialogExpandDates.h"

#include "common/DateTime.h"
#include "common/QuestionBox.h"
#include "platform/ui/ListBox.h"
#include "records/ScheduleRecord.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kExpandDatesIdList = 1402;
constexpr int kIdChange = 1438;
constexpr int kExpandDatesIdDelete = 1404;
constexpr int kIdRestore = 1440;
constexpr uint32_t kExpandDatesHelpContext = 0x20000 + 152;
constexpr const char* kDateFormat = "%A %B %d, %Y, %I:%M%p";

const ui::DialogTemplate kExpandDatesTemplate{152, "List of dates", 346, 229, {
    {ui::Ctl::ListBox, kExpandDatesIdList, ""},
    {ui::Ctl::Button, kIdChange, "Change date"},
    {ui::Ctl::Button, kExpandDatesIdDelete, "Delete date"},
    {ui::Ctl::Button, kIdRestore, "Restore date"},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogExpandDates::CDialogExpandDates(ui::Window* parent) : ui::Dialog(kExpandDatesTemplate, parent) {}

bool CDialogExpandDates::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // The list pointer is taken after the base initialisation has created the controls; when it is
    // null, FillList and SelectedIndex do nothing.
    m_pList = dynamic_cast<ui::ListBox*>(GetDlgItem(kExpandDatesIdList));
    FillList();
    return true;
}

void CDialogExpandDates::FillList()
{
    if (!m_pList || !m_pRecord) return;
    m_pList->ResetContent();
    // The occurrences before their changes: a line's item data is the occurrence's own index.
    m_pRecord->BuildOccurrences(false);
    for (size_t i = 0; i < m_pRecord->m_Occurrences.size(); ++i) {
        std::string line = FormatDateTime(m_pRecord->m_Occurrences[i], kDateFormat);
        // FindCode gives the occurrence's position in m_Changes, or a negative value when that
        // date has no change.
        const int change = m_pRecord->FindCode(static_cast<int32_t>(i));
        if (change >= 0) {
            const double date = m_pRecord->m_Changes[static_cast<size_t>(change)].value;
            // Example: a change of 0.0 shows as "... deleted"; any other value shows the original
            // date, then an arrow and the new date.
            line += date == 0.0 ? " deleted" : " -> " + FormatDateTime(date, kDateFormat);
        }
        const int at = m_pList->AddString(line);
        m_pList->SetItemData(at, static_cast<intptr_t>(i));
    }
}

int CDialogExpandDates::SelectedIndex()
{
    const int line = m_pList ? m_pList->GetCurSel() : -1;
    if (line < 0) {
        GetResponse("No item selected", MB_OK);
        return -1;
    }
    // The item data, not the line number, is returned, because commands work on occurrence
    // indexes.
    return static_cast<int>(m_pList->GetItemData(line));
}

void CDialogExpandDates::SetChange(int index, double date)
{
    const int change = m_pRecord->FindCode(index);
    // An existing change is overwritten rather than added again, so each index has at most one
    // entry.
    if (change >= 0) m_pRecord->m_Changes[static_cast<size_t>(change)].value = date;
    else m_pRecord->m_Changes.push_back({index, date});
}

bool CDialogExpandDates::OnCommand(int id, int code)
{
    if ((id == kIdChange || id == kExpandDatesIdDelete || id == kIdRestore) && code == ui::BN_CLICKED && m_pRecord) {
        const int index = SelectedIndex();
        if (index < 0) return true;
        if (id == kIdChange) {
            // The prompt starts from the date as scheduled, not as changed; 0.0 coming back means
            // it was cancelled and nothing changes.
            const double date = PromptForDateTime(m_pRecord->m_Occurrences[static_cast<size_t>(index)], "");
            if (date == 0.0) return true;
            SetChange(index, date);
        } else if (id == kExpandDatesIdDelete) {
            SetChange(index, 0.0);
        } else {
            const int change = m_pRecord->FindCode(index);
            // Restore drops the change; a date without one is left as it is.
            if (change >= 0) m_pRecord->m_Changes.erase(m_pRecord->m_Changes.begin() + change);
        }
        // The list is filled afresh; the line acted on stays selected and in view.
        const int top = m_pList->GetTopIndex();
        FillList();
        m_pList->SetTopIndex(top);
        for (int line = 0; line < m_pList->GetCount(); ++line)
            if (static_cast<int>(m_pList->GetItemData(line)) == index) m_pList->SetCurSel(line);
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

bool CDialogExpandDates::PreTranslateMessage(const ui::Msg& msg)
{
    // The help key opens this dialog's topic before normal message handling.
    if (HandleHelpKey(msg, kExpandDatesHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
