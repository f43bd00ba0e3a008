/*
 * Lists the lesson and activity tokens of a person's active purchases, or of one purchase, and
 * applies the page's buttons to them. FillRows turns each purchase item's tokens into rows: one
 * row per token, except that an item's unscheduled tokens share a single row that counts them.
 * Next to each row it keeps the entry as shown (m_aShownRows). Before an action runs, SelectedRow
 * checks that the shown token still sits in that row's place, and refills the rows instead when it
 * does not. Each action ends by calling FillRows again. Save() passes 1 in person mode and 0 in
 * purchase mode to every database token call.
 */
#include "dialogs/PageSchedulePerson.h"

#include <algorithm>
#include <map>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ScheduleWeekly.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "widgets/ControlHelpers.h"

namespace {

const ui::DialogTemplate kSchedulePageTemplate{235, "Purchased activities", 384, 217, {
    {ui::Ctl::ListBox, CPageSchedulePerson::kIdList, ""},
    {ui::Ctl::Button, CPageSchedulePerson::kIdScheduleOne, "Schedule one,\nedit status"},
    {ui::Ctl::Button, CPageSchedulePerson::kIdWeekly, "Schedule unscheduled,\nweekly"},
    {ui::Ctl::Button, CPageSchedulePerson::kIdWeeklyFromHere, "Schedule from current location,\nweekly"},
    {ui::Ctl::Button, CPageSchedulePerson::kIdMarkUsed, "Mark as\nused"},
    {ui::Ctl::Button, CPageSchedulePerson::kIdSplit, "Split in two"},
    {ui::Ctl::Button, CPageSchedulePerson::kIdUnsplit, "Unsplit"},
    {ui::Ctl::Button, CPageSchedulePerson::kIdCancel, "Cancel"},
    {ui::Ctl::Button, CPageSchedulePerson::kIdMarkUnused, "Mark as unused"},
}};

void TracePageSchedulePerson(const char* text)
{
    // Writes only when diagnostics are on, so the trace calls cost nothing otherwise.
    if (DiagnosticLevel > 0) WriteDiagnosticString(text);
}

int DayOfWeek(DATE date)
{
    DateFields f;
    // A date that cannot be split into fields gives 0, which matches no slot day from 1 to 7.
    return DateToFields(date, f) ? f.dayOfWeek : 0;
}

}  // namespace

CPageSchedulePerson::CPageSchedulePerson(CDatabase* database)
    : CRecordPage(kSchedulePageTemplate), m_pDatabase(database)
{
    TracePageSchedulePerson("CPageSchedulePerson constructor\n");
}

CPageSchedulePerson::~CPageSchedulePerson()
{
    TracePageSchedulePerson("CPageSchedulePerson destructor\n");
}

bool CPageSchedulePerson::OnInitDialog()
{
    TracePageSchedulePerson("CPageSchedulePerson::OnInitDialog()\n");
    ui::PropertyPage::OnInitDialog();
    // A wide horizontal extent lets the long token texts be scrolled sideways instead of being cut
    // off.
    if (ui::ListBox* list = List(kIdList)) list->SetHorizontalExtent(1200);
    return true;
}

bool CPageSchedulePerson::OnSetActive()
{
    TracePageSchedulePerson("CPageSchedulePerson::OnSetActive()\n");
    OnEnterPage();
    return ui::PropertyPage::OnSetActive();
}

bool CPageSchedulePerson::OnKillActive()
{
    TracePageSchedulePerson("CPageSchedulePerson::OnKillActive()\n");
    OnExitPage();
    return ui::PropertyPage::OnKillActive();
}

void CPageSchedulePerson::OnEnterPage()
{
    TracePageSchedulePerson("CPageSchedulePerson::OnEnterPage()\n");
    // The flag makes a repeated activation without an exit in between keep the list as it is;
    // OnExitPage clears it, so the next activation refills.
    if (m_bEntered) return;
    m_bEntered = true;
    FillRows();
}

void CPageSchedulePerson::OnExitPage()
{
    TracePageSchedulePerson("CPageSchedulePerson::OnExitPage()\n");
    m_bEntered = false;
}

bool CPageSchedulePerson::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, 0x20000u + 235u)) return true;
    return ui::PropertyPage::PreTranslateMessage(msg);
}

bool CPageSchedulePerson::OnPageCommand(int id, int code)
{
    if (id == kIdList && code == ui::LBN_SELCHANGE) {
        UpdateButtons();
        return true;
    }
    if (code != ui::BN_CLICKED) return ui::PropertyPage::OnCommand(id, code);
    switch (id) {
    case kIdScheduleOne: OnScheduleOne(); return true;
    case kIdWeekly: DoScheduleWeekly(0); return true;
    case kIdWeeklyFromHere:
        // The index of the selected row within m_aRows is where weekly scheduling starts.
        if (const stDataToken* row = SelectedRow(true))
            DoScheduleWeekly(static_cast<int>(row - m_aRows.data()));
        return true;
    case kIdMarkUsed: OnMarkUsed(); return true;
    case kIdSplit: OnSplit(); return true;
    case kIdUnsplit: OnUnsplit(); return true;
    case kIdCancel: OnCancelToken(); return true;
    case kIdMarkUnused: OnMarkUnused(); return true;
    default: return ui::PropertyPage::OnCommand(id, code);
    }
}

void CPageSchedulePerson::FillRows()
{
    m_aRows.clear();
    std::vector<CPurchaseRecord*> purchases;
    if (m_pPerson != nullptr && m_pDatabase != nullptr) {
        purchases = m_pDatabase->GetActivePurchasesOf(m_pPerson->m_nCode);
    } else if (m_pPurchase != nullptr) {
        purchases.push_back(m_pPurchase);
    }
    for (CPurchaseRecord* p : purchases) {
        for (size_t i = 0; i < p->m_Items.size(); ++i) {
            CPurchaseItem& item = *p->m_Items[i];
            int32_t unscheduledRow = -1;
            for (size_t t = 0; t < item.m_Tokens.size(); ++t) {
                CScheduleToken& token = *item.m_Tokens[t];
                // An unscheduled token loses any stale date. Only the item's first one gets a row;
                // later ones add to that row's count. unscheduledRow is an index taken before
                // ArrangeScheduleEntries, and it is used only inside this loop.
                if (token.m_cState == 'N') {
                    token.m_dDate = 0.0;
                    if (unscheduledRow >= 0) {
                        ++m_aRows[static_cast<size_t>(unscheduledRow)].count;
                        continue;
                    }
                    unscheduledRow = static_cast<int32_t>(m_aRows.size());
                }
                m_aRows.push_back(MakeDataToken('T', token.m_dDate, p, static_cast<int32_t>(i), static_cast<int32_t>(t)));
            }
        }
    }
    // The rows are arranged before the shown entries are taken, so m_aShownRows[r] always pairs
    // with m_aRows[r].
    if (m_pDatabase != nullptr) m_pDatabase->ArrangeScheduleEntries(m_aRows);
    m_aShownRows.clear();
    if (m_pDatabase != nullptr)
        for (const stDataToken& row : m_aRows) m_aShownRows.push_back(m_pDatabase->TakeShownEntry(row));

    ui::ListBox* list = List(kIdList);
    if (list == nullptr) return;
    list->ResetContent();
    for (size_t r = 0; r < m_aRows.size(); ++r) {
        const stDataToken& row = m_aRows[r];
        const auto* p = static_cast<const CPurchaseRecord*>(row.record);
        const CPurchaseItem& item = *p->m_Items[static_cast<size_t>(row.index1)];
        std::string text = item.m_Tokens[static_cast<size_t>(row.index2)]->GetText(item, p->m_sDescription, m_pDatabase);
        // A row that stands for, say, three unscheduled tokens gets " (3 items unscheduled)" added
        // to its text.
        if (row.count > 1) text += Format(" (%u items unscheduled)", row.count);
        // Each list entry stores its row index as item data, and SelectedRow maps the selection
        // back through it.
        list->SetItemData(list->AddString(text), static_cast<intptr_t>(r));
    }
    UpdateButtons();
}

CScheduleToken* CPageSchedulePerson::TokenOf(const stDataToken& row) const
{
    auto* p = static_cast<CPurchaseRecord*>(row.record);
    // Indexes that point outside the purchase, for example after its items changed, give null
    // rather than a token.
    if (p == nullptr || row.index1 < 0 || static_cast<size_t>(row.index1) >= p->m_Items.size()) return nullptr;
    CPurchaseItem& item = *p->m_Items[static_cast<size_t>(row.index1)];
    if (row.index2 < 0 || static_cast<size_t>(row.index2) >= item.m_Tokens.size()) return nullptr;
    return item.m_Tokens[static_cast<size_t>(row.index2)].get();
}

const stDataToken* CPageSchedulePerson::SelectedRow(bool tell)
{
    ui::ListBox* list = List(kIdList);
    const int at = list ? list->GetCurSel() : -1;
    if (at >= 0) {
        const auto r = static_cast<size_t>(list->GetItemData(at));
        if (r < m_aRows.size() && TokenOf(m_aRows[r]) != nullptr) {
            // An action goes on only on the token the row shows; else the rows are filled again.
            if (!tell || r >= m_aShownRows.size() || m_pDatabase->ConfirmShownInPlace(m_aShownRows[r], m_aRows[r]))
                return &m_aRows[r];
            FillRows();
            return nullptr;
        }
    }
    if (tell) GetResponse("No item selected", MB_OK);
    return nullptr;
}

void CPageSchedulePerson::UpdateButtons()
{
    const stDataToken* row = SelectedRow(false);
    const CScheduleToken* token = row ? TokenOf(*row) : nullptr;
    // Only private-lesson tokens ('p') enable the scheduling, split and cancel buttons. "Mark as
    // unused" is shown only for a used token that is not a lesson.
    const bool lesson = token != nullptr && token->m_cKind == 'p';
    const bool used = token != nullptr && token->m_cState == 'U';
    EnableDlgItem(kIdScheduleOne, lesson || used);
    EnableDlgItem(kIdWeekly, lesson);
    EnableDlgItem(kIdWeeklyFromHere, lesson);
    EnableDlgItem(kIdSplit, lesson);
    EnableDlgItem(kIdUnsplit, lesson);
    EnableDlgItem(kIdCancel, lesson);
    EnableDlgItem(kIdMarkUsed, token != nullptr && !used);
    SetDlgItemText(kIdCancel, token != nullptr && token->m_cState == 'c' ? "Uncancel" : "Cancel");
    ShowDlgItem(kIdMarkUnused, used && token->m_cKind != 'p');
}

void CPageSchedulePerson::OnScheduleOne()
{
    const stDataToken* row = SelectedRow(true);
    if (row == nullptr) return;
    // The status dialog on a copy of the token, put in place through the token service.
    m_pDatabase->EditTokenStatusOf(static_cast<CPurchaseRecord*>(row->record), ShownToken(*row), Save());
    FillRows();
}

std::vector<DATE> CPageSchedulePerson::WeeklyDates(DATE start, const std::vector<stDaySchedule>& slots, size_t count)
{
    std::vector<DATE> dates;
    if (slots.empty()) return dates;
    DATE day = start;
    SetDateOnly(day);
    // The start is moved forward, by at most six days, to the first slot's weekday.
    for (int step = 0; step < 7 && DayOfWeek(day) != slots[0].nDay; ++step) day += 1.0;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("Update init current time %s\n", FormatDateTime(day, "%m/%d/%Y %H:%M").c_str());
    DATE last = 0.0;
    size_t slot = 0;
    while (dates.size() < count) {
        const stDaySchedule& s = slots[slot];
        // The slot's first occurrence from the current day on that lies after the last date.
        DATE when = 0.0;
        // The day only advances when a step fails, so after a match the next slot is searched from
        // the same day. With Mon 10:00 and Wed 16:00 from a Sunday start, the dates are Mon 10:00,
        // Wed 16:00, then next Mon 10:00. A second slot on the same weekday at a later hour lands
        // on that same day, while a repeat of the identical slot needs `when > last` and so moves
        // a week on.
        for (int step = 0; step < 14; ++step, day += 1.0) {
            when = AddToDate(day, 0, s.nHour, s.nMinute, 0);
            if (DayOfWeek(day) == s.nDay && when > last) break;
        }
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("   Update current time %s\n", FormatDateTime(day, "%m/%d/%Y %H:%M").c_str());
        dates.push_back(when);
        last = when;
        // The slots are used round-robin until `count` dates are made.
        slot = (slot + 1) % slots.size();
    }
    return dates;
}

void CPageSchedulePerson::DoScheduleWeekly(int startRow)
{
    CScheduleWeekly dialog(this);
    if (dialog.DoModal() != ui::IDOK || dialog.m_aDays.empty()) return;
    const stDaySchedule& first = dialog.m_aDays[0];
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CPageSchedulePerson::DoScheduleWeekly, token nStartLoc %i, DOW %i, HR %i, init DT %s\n",
                              startRow, first.nDay, first.nHour,
                              FormatDateTime(dialog.m_dStartDate, "%m/%d/%Y %H:%M").c_str());

    // Every unscheduled token each row stands for, in row order.
    struct Wanted {
        CPurchaseRecord* purchase;
        stShownToken shown;
    };
    std::vector<Wanted> wanted;
    // Rows before startRow are skipped. Only unscheduled P/S-kind tokens qualify.
    for (size_t r = static_cast<size_t>(std::max(startRow, 0)); r < m_aRows.size(); ++r) {
        const CScheduleToken* token = TokenOf(m_aRows[r]);
        if (token == nullptr || !token->IsKindPS() || token->m_cState != 'N') continue;
        auto* purchase = static_cast<CPurchaseRecord*>(m_aRows[r].record);
        const auto item = static_cast<size_t>(m_aRows[r].index1);
        const auto& tokens = purchase->m_Items[item]->m_Tokens;
        // A row of unscheduled tokens points at its item's first unscheduled token, so walking on
        // from index2 collects every token that the row's count stands for.
        for (size_t t = static_cast<size_t>(m_aRows[r].index2); t < tokens.size(); ++t)
            if (tokens[t]->m_cState == 'N') wanted.push_back({purchase, CDatabase::ShowToken(*purchase, item, t)});
    }
    const std::vector<DATE> dates = WeeklyDates(dialog.m_dStartDate, dialog.m_aDays, wanted.size());

    // One change per purchase, its tokens dated in row order.
    std::map<CPurchaseRecord*, std::vector<CDatabase::stTokenDate>> byPurchase;
    std::vector<CPurchaseRecord*> order;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("Found unscheduled token at %i, schedule at %s\n",
                                  static_cast<int>(wanted[i].shown.tokenHint),
                                  FormatDateTime(dates[i], "%m/%d/%Y %H:%M").c_str());
        auto& list = byPurchase[wanted[i].purchase];
        // The map groups the tokens by purchase pointer. `order` keeps the purchases in the order
        // first met, so the stores follow row order rather than pointer order.
        if (list.empty()) order.push_back(wanted[i].purchase);
        list.push_back({std::move(wanted[i].shown), dates[i]});
    }
    for (CPurchaseRecord* purchase : order) m_pDatabase->ScheduleTokens(purchase, byPurchase[purchase], Save());
    FillRows();
}

void CPageSchedulePerson::OnMarkUsed()
{
    const stDataToken* row = SelectedRow(true);
    if (row == nullptr) return;
    auto* purchase = static_cast<CPurchaseRecord*>(row->record);
    // Named as shown before any question: the rows may be filled again while one is open.
    const stShownToken shown = ShownToken(*row);
    const CScheduleToken& token = shown.token;
    uint32_t activity = NO_CODE;
    uint32_t teacher = NO_CODE;
    DATE date = 0.0;
    // A T/N-kind token is used for a sign-in activity that is chosen on a copy of its item. A
    // result below zero means nothing was chosen, and nothing changes.
    if (token.IsKindTN()) {
        // The activity it is used for, with that activity's teacher and time.
        uint32_t code = NO_CODE;
        CPurchaseItem item;
        item.CopyFrom(*purchase->m_Items[shown.itemHint]);
        if (m_pDatabase->SelectSignInActivity(item, code, date, 0) < 0) return;
        activity = code;
        if (const auto* entry = static_cast<const CPriceListItem*>(m_pDatabase->GetItem(TABLE_PRICELIST, code)))
            teacher = entry->m_nTeacher;
        // When the activity selection gives no time, the token is used now.
        if (date == 0.0) date = GetNow();
    } else {
        // For a lesson whose m_nField8 is NO_CODE, the teacher comes from the student: the page's
        // person in person mode, otherwise the purchase's person. If the student has none, a
        // person of kind 'E' must be picked, and cancelling that stops the action.
        if (token.m_cKind == 'p' && token.m_nField8 == NO_CODE) {
            const uint32_t student = m_pPerson ? m_pPerson->m_nCode : purchase->m_nPerson;
            teacher = m_pDatabase->GetPersonTeacher(student);
            if (teacher == NO_CODE) {
                const int32_t chosen = m_pDatabase->SelectPerson('E', 0, 0, 0);
                if (chosen < 0) return;
                teacher = static_cast<uint32_t>(chosen);
            }
        }
        // A lesson taken unscheduled is dated with the day it was used.
        if (token.m_cState != 'S') date = GetToday(0);
    }
    // The purchase and the shown token were taken before any dialog, so a refill while a dialog
    // was open leaves them usable even though `row` may no longer be.
    m_pDatabase->UseToken(purchase, shown, activity, teacher, date, Save());
    FillRows();
}

stShownToken CPageSchedulePerson::ShownToken(const stDataToken& row) const
{
    // The selected row's token, named as the list showed it, so the database can find it or
    // refuse.
    return CDatabase::ShowToken(*static_cast<const CPurchaseRecord*>(row.record), static_cast<size_t>(row.index1),
                                static_cast<size_t>(row.index2));
}

void CPageSchedulePerson::ChangeSelected(
    int (CDatabase::*change)(CPurchaseRecord* purchase, const stShownToken& shown, int save))
{
    const stDataToken* row = SelectedRow(true);
    if (row == nullptr) return;
    (m_pDatabase->*change)(static_cast<CPurchaseRecord*>(row->record), ShownToken(*row), Save());
    // Also after a refusal: the rows then show what another desk changed.
    FillRows();
}

void CPageSchedulePerson::OnSplit() { ChangeSelected(&CDatabase::SplitToken); }
void CPageSchedulePerson::OnUnsplit() { ChangeSelected(&CDatabase::UnsplitToken); }
void CPageSchedulePerson::OnCancelToken() { ChangeSelected(&CDatabase::CancelToken); }
void CPageSchedulePerson::OnMarkUnused() { ChangeSelected(&CDatabase::MarkTokenUnused); }

void CPageSchedulePerson::TakeIn(uint8_t table)
{
    // Person mode lists the tokens of stored purchases, and each token's text names its lesson
    // and teacher; purchase mode lists the sheet's own copy, which no refresh changes.
    if (!m_bEntered || m_pPerson == nullptr) return;
    // Only changes to purchases, persons or the schedule, or the 0xFF notice, cause a refill.
    if (table != TABLE_PURCHASE && table != TABLE_PERSON && table != TABLE_SCHEDULE && table != 0xFF) return;
    RefillKeepingKey(
        *this, kIdList,
        [this](intptr_t row) {
            // Maps a list entry's item data, which is a row index, to that row's shown-entry key,
            // giving an empty key past the end.
            return static_cast<size_t>(row) < m_aShownRows.size()
                       ? CDatabase::ShownEntryKey(m_aShownRows[static_cast<size_t>(row)])
                       : std::string();
        },
        [this] { FillRows(); });
    UpdateButtons();
}
