/*
 * A kiosk dialog in which a student picks today's activities to check in to, optionally printing a
 * name tag. GetActivityTokens builds m_aTokens from three kinds of row: 'T' for a token of one of
 * the student's purchase items, 's' for a self check-in schedule occurrence, and '$' for a
 * price-list item sold on the spot. OnInitDialog only lists m_aTokens, so GetActivityTokens must
 * run before it. Each list line's item data is its index into m_aTokens. GetData turns the
 * selected lines into the tag text in m_aSelected, and the preview frame paints that tag. OnMyOk
 * has sales agreed first, then uses tokens for 'T' rows and sells items for the others.
 */
#include "dialogs/DialogSelfCheckinSelect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "common/DataPaths.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "database/PrintFont.h"
#include "platform/host/Format.h"
#include "platform/host/Path.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PrinterDC.h"
#include "studio/ScheduleOccurrences.h"

namespace {

constexpr int kSelfCheckinSelectIdList = 1397;
constexpr int kIdPrint = 1400;
constexpr int kIdSignIn = 1000;
constexpr int kIdPreview = 1399;
// These indices are passed to GetFormat for the tag's name line and for its other lines.
constexpr uint32_t kNameFormat = 36;
constexpr uint32_t kTextFormat = 37;

const ui::DialogTemplate kSelfCheckinTemplate{307, "Student self check-in", 300, 0, {
    {ui::Ctl::Label, -1,
     "(1) Left click on one or more activities below to select\n(2) Left click on \"Sign in and print name tag\" "
     "activities\" to sign in\n      or  left click on \"Sign in - do not print name tag\" to skip name tag"},
    {ui::Ctl::ListBox, kSelfCheckinSelectIdList, "", ui::LBS_MULTIPLESEL},
    {ui::Ctl::Frame, kIdPreview, "", 0, -1, -1, 200, 60},
    {ui::Ctl::Button, kIdPrint, "Sign in and print name tag"},
    {ui::Ctl::DefButton, kIdSignIn, "Sign in - do not print name tag"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// One of today's dated price-list classes.
struct stOccurrenceToday {
    uint32_t nCode = NO_CODE;
    uint32_t nBasicType = NO_CODE;
    DATE dDate = 0.0;
    // Step 3 of GetActivityTokens increments this once for each same-basic-type row it adds for
    // this occurrence.
    uint32_t nUses = 0;
};

// When the database has no format at this index, the program's default print format is used, so a
// reference is always returned.
const stFormatRecord& TagFormat(CDatabase& db, uint32_t index)
{
    const stFormatRecord* format = db.GetFormat(index);
    return format ? *format : DefaultPrintFormat();
}

}  // namespace

void CDialogSelfCheckinSelect::CTagPreview::OnPaint(ui::DC& dc)
{
    dc.FillSolidRect(GetClientRect(), ui::kWhite);
    m_Owner.DrawNameTag(dc, 0, 0);
    // The first paint while the preview is visible posts MSG_SELFSIGNIN. PreTranslateMessage
    // answers it by refreshing the selection and setting m_bShown, so later paints do not post it
    // again.
    if (m_Owner.m_bShown == 0 && IsWindowVisible()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticString("CDialogSelfCheckinSelect::OnPaint() before PostMessage(MSG_SELFSIGNIN)\n");
        m_Owner.PostMessage(MSG_SELFSIGNIN, 0, 0);
    }
}

CDialogSelfCheckinSelect::CDialogSelfCheckinSelect(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kSelfCheckinTemplate, parent, database, "CDialogSelfCheckinSelect", kIdSignIn)
{
}

const CPurchaseItem* CDialogSelfCheckinSelect::RowItem(const stDataToken& row) const
{
    // Returns null for a row that is not 'T', a row with no record, or an index1 outside the
    // purchase's items.
    if (row.type != 'T' || row.record == nullptr) return nullptr;
    const auto* purchase = static_cast<const CPurchaseRecord*>(row.record);
    if (row.index1 < 0 || static_cast<size_t>(row.index1) >= purchase->m_Items.size()) return nullptr;
    return purchase->m_Items[static_cast<size_t>(row.index1)].get();
}

bool CDialogSelfCheckinSelect::IsLimitedQuantityRow(const stDataToken& row) const
{
    const CPurchaseItem* item = RowItem(row);
    // A limited-quantity row is a 'T' row whose purchase item has kind 'N'; GetData caps how many
    // such rows can be selected, and OnMyOk may charge them to another item.
    return item && item->m_cKind == 'N';
}

int CDialogSelfCheckinSelect::GetActivityTokens()
{
    // The list is cleared first, so calling this again rebuilds the rows instead of appending to
    // them.
    m_aTokens.clear();
    if (m_pStudent == nullptr || m_pDatabase == nullptr) return 0;
    CDatabase& db = *m_pDatabase;
    const uint32_t student = m_pStudent->m_nCode;
    const DATE now = GetNow();
    // The day is the whole-number part of the DATE. For example, with now at 45000.75, a date of
    // 45000.3 counts as today and 45001.0 does not. Dates of zero or below never count.
    const DATE today = std::floor(now);
    auto isToday = [today](DATE d) { return d > 0.0 && std::floor(d) == today; };
    const std::vector<CPurchaseRecord*> mine = db.GetActivePurchasesOf(student);
    auto studentPurchases = [&](auto&& visit) {
        for (CPurchaseRecord* purchase : mine) visit(*purchase);
    };

    // 1. What the student's limited items signed in to today.
    std::set<uint32_t> usedToday;
    // Collects the activities of the student's used ('U') TN-kind tokens dated today; step 2 then
    // skips those price-list items.
    studentPurchases([&](CPurchaseRecord& purchase) {
        for (const auto& item : purchase.m_Items)
            for (const auto& token : item->m_Tokens)
                if (token->IsKindTN() && token->m_cState == 'U' && isToday(token->m_dDate) &&
                    token->m_nActivity != NO_CODE)
                    usedToday.insert(token->m_nActivity);
    });

    // 2. Today's dated classes not yet signed in to.
    std::vector<stOccurrenceToday> occurrences;
    for (const stIndex& e : *db.GetItemList(TABLE_PRICELIST)) {
        const auto* item = static_cast<const CPriceListItem*>(e.pItem);
        if (usedToday.count(item->m_nCode)) continue;
        // Each date of the item that falls today adds its own occurrence, so two classes on the
        // same day give two entries.
        for (DATE d : item->m_Dates) {
            if (!isToday(d)) continue;
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("CDialogSelfCheckinSelect::GetActivityTokens() add from price list %s\n",
                                      item->m_sName.c_str());
            occurrences.push_back({item->m_nCode, item->m_nBasicType, d, 0});
        }
    }

    // 3. Lessons of the student's purchases.
    studentPurchases([&](CPurchaseRecord& purchase) {
        for (size_t i = 0; i < purchase.m_Items.size(); ++i) {
            const CPurchaseItem& item = *purchase.m_Items[i];
            for (size_t t = 0; t < item.m_Tokens.size(); ++t) {
                const CScheduleToken& token = *item.m_Tokens[t];
                auto row = [&](DATE date, uint32_t code) {
                    stDataToken r = MakeDataToken('T', date, &purchase, static_cast<int32_t>(i), static_cast<int32_t>(t));
                    r.activity = code;
                    m_aTokens.push_back(r);
                };
                // A PS-kind token is listed only when it is scheduled ('S') for today, at its own
                // time and under the item's price-list code. It never reaches the limited-item
                // checks below.
                if (token.IsKindPS()) {
                    if (token.m_cState == 'S' && isToday(token.m_dDate)) {
                        if (DiagnosticLevel > 0)
                            WriteDiagnosticFormat("GetActivityTokens() add scheduled %s\n", item.m_sName.c_str());
                        row(token.m_dDate, item.m_nPriceListCode);
                    }
                    continue;
                }
                // From here on, only tokens of limited items that are not yet used are considered.
                if (!item.IsLimited() || token.m_cState == 'U') continue;
                // An item used up or past its time is not offered.
                if (purchase.IsItemBlocked(item, nullptr) == 1) continue;
                bool own = false;
                // A row is added for each of today's occurrences of the item's own price-list
                // item. Each token that passes the checks adds its own rows.
                for (const stOccurrenceToday& o : occurrences)
                    if (o.nCode == item.m_nPriceListCode) {
                        own = true;
                        if (DiagnosticLevel > 0)
                            WriteDiagnosticFormat("GetActivityTokens() add fixed time/number purchase %u, item pricelist "
                                                  "code %u, %s\n",
                                                  purchase.m_nCode, item.m_nPriceListCode, item.m_sName.c_str());
                        row(o.dDate, o.nCode);
                    }
                // Only an item with no occurrence of its own today and with a type set falls back
                // to occurrences of the same basic type.
                if (own || item.m_nType == NO_CODE) continue;
                // The occurrences are visited from last to first.
                for (size_t k = occurrences.size(); k-- > 0;) {
                    stOccurrenceToday& o = occurrences[k];
                    if (o.nBasicType != item.m_nType) continue;
                    if (DiagnosticLevel > 0)
                        WriteDiagnosticFormat("GetActivityTokens() add same basic type from purchase %u, item pricelist "
                                              "code %u, %s\n",
                                              purchase.m_nCode, item.m_nPriceListCode, item.m_sName.c_str());
                    row(o.dDate, o.nCode);
                    ++o.nUses;
                }
            }
        }
    });

    // 4. The student's schedule items open for check-in, per occurrence falling today.
    for (const stIndex& e : *db.GetItemList(TABLE_SCHEDULE)) {
        auto* item = static_cast<CScheduleRecord*>(e.pItem);
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat(" Test Schedule record for student %u, teacher %u, %s\n", item->m_nStudent,
                                  item->m_nTeacher, item->m_sText.c_str());
        if (item->m_nStudent != student || item->m_cSelfCheckIn != 1) continue;
        if (DiagnosticLevel > 0) WriteDiagnosticString("  Found person\n");
        std::vector<stOccurrence> dates = GetShownOccurrences(*item);
        // A record with no shown occurrences is tested by its first date alone, under occurrence
        // index 0.
        if (dates.empty()) dates.push_back({0, item->m_dFirstDate});
        for (const stOccurrence& o : dates) {
            if (!isToday(o.date)) continue;
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat("  Adding schedule item to list %s\n", item->m_sText.c_str());
            // The occurrence index goes into the row together with the schedule record.
            stDataToken r = MakeDataToken('s', o.date, item, o.index);
            r.activity = item->m_nPriceListCode;
            m_aTokens.push_back(r);
        }
    }

    // 5. Items the student may sign in to on the spot: a lesson the student holds unused is
    // used first; only a student who holds none buys the item.
    for (const stIndex& e : *db.GetItemList(TABLE_PRICELIST)) {
        auto* item = static_cast<CPriceListItem*>(e.pItem);
        if (item->m_cSelfSignIn != 1) continue;
        // If the student holds an unused lesson for this item, that lesson is offered instead, or
        // is already on the list, and no '$' row is added.
        if (OfferHeldLesson(*item, mine, now)) continue;
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("  Adding pricelist item to list %s\n", item->m_sName.c_str());
        // No time of its own: the sign-in's.
        stDataToken r = MakeDataToken('$', now, item);
        r.activity = item->m_nCode;
        m_aTokens.push_back(r);
    }

    db.ArrangeScheduleEntries(m_aTokens);
    // The ordering starts a day's entries no earlier than 08:00; a row at the sign-in's own time
    // keeps that time, early or not, on the list, the name tag and what is sold or used by it.
    for (stDataToken& row : m_aTokens)
        if (row.stored == now) row.date = now;
    // The count includes rows from every step, after they have been arranged.
    return static_cast<int>(m_aTokens.size());
}

void CDialogSelfCheckinSelect::AddHeldLessonRow(const CPriceListItem& item, CPurchaseRecord& purchase, size_t at,
                                                DATE date)
{
    const CPurchaseItem& held = *purchase.m_Items[at];
    // Already offered through today's classes: that row uses it.
    for (const stDataToken& row : m_aTokens)
        if (row.type == 'T' && row.record == &purchase && row.index1 == static_cast<int32_t>(at)) return;
    // Lessons scheduled for another day are not used today.
    for (size_t t = 0; t < held.m_Tokens.size(); ++t) {
        // Only the first token in state 'N' gets a row, so an item with no such token adds
        // nothing.
        if (held.m_Tokens[t]->m_cState != 'N') continue;
        stDataToken r = MakeDataToken('T', date, &purchase, static_cast<int32_t>(at), static_cast<int32_t>(t));
        r.activity = item.m_nCode;
        m_aTokens.push_back(r);
        return;
    }
}

// Looks for the first purchase item in mine, in order, that carries this price-list code, has
// unused uses and is not blocked. It returns true once such an item is found, whether or not
// AddHeldLessonRow added a new row for it.
bool CDialogSelfCheckinSelect::OfferHeldLesson(const CPriceListItem& item, const std::vector<CPurchaseRecord*>& mine,
                                               DATE date)
{
    for (CPurchaseRecord* purchase : mine)
        for (size_t i = 0; i < purchase->m_Items.size(); ++i) {
            const CPurchaseItem& held = *purchase->m_Items[i];
            if (held.m_nPriceListCode != item.m_nCode || held.GetUnusedCount() == 0) continue;
            if (purchase->IsItemBlocked(held, nullptr) == 1) continue;
            AddHeldLessonRow(item, *purchase, i, date);
            return true;
        }
    return false;
}

bool CDialogSelfCheckinSelect::ConfirmSales()
{
    ui::ListBox* list = List(kSelfCheckinSelectIdList);
    // Without the list there is nothing to confirm, so the answer is true.
    if (!list) return true;
    for (int line = 0; line < list->GetCount(); ++line) {
        if (list->GetSel(line) <= 0) continue;
        // Item data holds the m_aTokens index set by FillList, not the line number.
        const size_t at = static_cast<size_t>(list->GetItemData(line));
        const CPriceListItem* sold = at < m_aTokens.size() ? SoldItem(m_aTokens[at]) : nullptr;
        if (!sold) continue;
        // The dialog is hidden while the question is open and shown again afterwards.
        ShowWindow(false);
        const int answer = GetResponse(Format("Signing in to %s buys it for $%.2f.\nBuy it?", sold->m_sName.c_str(),
                                              sold->m_dPrice),
                                       MB_YESNO | MB_DEFBUTTON2);  // at a kiosk nobody buys by Return alone
        ShowWindow(true);
        // Any answer other than Yes or OK deselects the line, so that item is not sold.
        if (answer != IDYES && answer != IDOK) list->SetSel(line, false);
    }
    // GetData rebuilds the tag text from what is still selected, and the result is true only if
    // something remains.
    GetData();
    m_Preview.Invalidate();
    return !m_aSelected.empty();
}

const CPriceListItem* CDialogSelfCheckinSelect::SoldItem(const stDataToken& row) const
{
    // Only '$' and 's' rows sell an item. A 'T' row uses a token the student already holds, so it
    // gives null. An 's' row whose price-list code is missing also gives null.
    if (row.type == '$') return static_cast<const CPriceListItem*>(row.record);
    if (row.type != 's') return nullptr;
    const auto* item = static_cast<const CScheduleRecord*>(row.record);
    return static_cast<const CPriceListItem*>(m_pDatabase->GetItem(TABLE_PRICELIST, item->m_nPriceListCode));
}

std::string CDialogSelfCheckinSelect::RowName(const stDataToken& row) const
{
    switch (row.type) {
    case 'T': {
        const CPurchaseItem* item = RowItem(row);
        return item ? item->m_sName : std::string();
    }
    case 's': {
        const auto* item = static_cast<const CScheduleRecord*>(row.record);
        const auto* sold = static_cast<const CPriceListItem*>(m_pDatabase->GetItem(TABLE_PRICELIST, item->m_nPriceListCode));
        // A schedule row shows its own text; only when that text is empty and its price-list item
        // exists does it show the item's name.
        return item->m_sText.empty() && sold ? sold->m_sName : item->m_sText;
    }
    case '$':
        return static_cast<const CPriceListItem*>(row.record)->m_sName;
    default:
        return std::string();
    }
}

bool CDialogSelfCheckinSelect::OnInitDialog()
{
    CRefreshHoldDialog::OnInitDialog();
    // The preview frame is subclassed after the base initialisation has created the controls, so
    // its painting goes through CTagPreview.
    SubclassDlgItem(kIdPreview, m_Preview);
    if (m_pStudent) {
        SetWindowText(Format("Check-in for %s %s", m_pStudent->m_sFirstName.c_str(), m_pStudent->m_sLastName.c_str()));
        // When the parameter byte is 1, the tag shows only the first name; for example, Ann Lee's
        // tag reads "Ann" rather than "Ann Lee".
        m_strNameLine = m_pDatabase->m_Parameters.GetByte(param::kNameTagFirstOnly) == 1
                            ? m_pStudent->m_sFirstName
                            : Format("%s %s", m_pStudent->m_sFirstName.c_str(), m_pStudent->m_sLastName.c_str());
    }
    // The tag's last line is the current date as month, day and four-digit year.
    m_strDateLine = FormatDateTime(GetNow(), "%m/%d/%Y");
    FillList();
    return true;
}

void CDialogSelfCheckinSelect::FillList()
{
    ui::ListBox* list = List(kSelfCheckinSelectIdList);
    if (!list) return;
    list->ResetContent();
    for (size_t i = 0; i < m_aTokens.size(); ++i) {
        const stDataToken& row = m_aTokens[i];
        const std::string time = FormatDateTime(row.date, "%I:%M%p");
        // A plain line reads as time and name, for example "07:30PM, Waltz".
        std::string text = Format("%s, %s", time.c_str(), RowName(row).c_str());
        if (row.type == 'T') {
            const auto* purchase = static_cast<const CPurchaseRecord*>(row.record);
            const CPurchaseItem* item = RowItem(row);
            const CScheduleToken& token = *item->m_Tokens[static_cast<size_t>(row.index2)];
            // A 'p'-kind token with a teacher set is described by time, teacher name and the
            // token's own text instead.
            if (token.m_cKind == 'p' && token.m_nField8 != NO_CODE) {
                std::string teacher;
                m_pDatabase->GetPersonName(teacher, token.m_nField8, 0);
                text = Format("%s, %s, %s", time.c_str(), teacher.c_str(),
                              token.GetText(*item, purchase->m_sDescription, m_pDatabase).c_str());
            }
            // A lesson the database reports as off class gets the database's not-in-class marker
            // appended.
            if (m_pDatabase->IsLessonOffClass(token)) text += CDatabase::kNotInClass;
        }
        if (DiagnosticLevel > 0) text += Format(" (Index %i)", static_cast<int>(i));
        const int at = list->AddString(text);
        // Every later step reads the m_aTokens index stored here, not the line's position.
        list->SetItemData(at, static_cast<intptr_t>(i));
    }
}

// Hides the dialog while the message is open, then repaints the dialog and the preview.
void CDialogSelfCheckinSelect::TellStudent(const std::string& text)
{
    ShowWindow(false);
    GetResponse(text, MB_OK);
    ShowWindow(true);
    Invalidate();
    UpdateWindow();
    m_Preview.Invalidate();
}

int CDialogSelfCheckinSelect::GetData()
{
    // The tag lines are rebuilt from scratch on every call, from the lines selected now.
    m_aSelected.clear();
    ui::ListBox* list = List(kSelfCheckinSelectIdList);
    if (!list) return 0;
    std::map<uint32_t, uint32_t> counts;
    for (int line = 0; line < list->GetCount(); ++line) {
        if (list->GetSel(line) <= 0) continue;
        const size_t at = static_cast<size_t>(list->GetItemData(line));
        if (at >= m_aTokens.size()) continue;
        const stDataToken& row = m_aTokens[at];
        if (IsLimitedQuantityRow(row)) {
            // Selected limited rows are counted per activity. For example, with 2 uses left in
            // total, the third selected line makes the count 3, exceeding 2, so that line is
            // deselected and the student is told.
            const uint32_t count = ++counts[row.activity];
            const uint32_t maximum = NumberRemainingOfFixedNumberItems(row.activity);
            if (count > maximum) {
                list->SetSel(line, false);
                if (DiagnosticLevel > 0)
                    WriteDiagnosticString("CDialogSelfCheckinSelect::GetData()Can't select. Exceeds maximum number\n");
                TellStudent(Format("You have selected %u items, which exceeds\nthe maximum number of %u for this type "
                                   "of item.\nPlease ask receptionist for assistance.",
                                   count, maximum));
                continue;
            }
        }
        // Each accepted line adds one tag line, such as "07:30PM Waltz", with the words
        // capitalised.
        m_aSelected.push_back(Format("%s %s", FormatDateTime(row.date, "%I:%M%p").c_str(),
                                     m_pDatabase->CapitalizeWords(RowName(row)).c_str()));
    }
    return static_cast<int>(m_aSelected.size());
}

// Picks the limited row for this price-list code whose item has the fewest unused uses, skipping
// items with none. With items holding 3 and 1 uses, the row of the item holding 1 is chosen; on a
// tie the earlier row wins. It returns -1 when no row qualifies.
int CDialogSelfCheckinSelect::SelectFixedNumberItemToCharge(uint32_t priceListCode) const
{
    int best = -1;
    uint32_t fewest = 0;
    for (size_t i = 0; i < m_aTokens.size(); ++i) {
        const stDataToken& row = m_aTokens[i];
        if (row.activity != priceListCode || !IsLimitedQuantityRow(row)) continue;
        const uint32_t left = RowItem(row)->GetUnusedCount();
        if (left == 0) continue;
        if (best < 0 || left < fewest) {
            best = static_cast<int>(i);
            fewest = left;
        }
    }
    return best;
}

uint32_t CDialogSelfCheckinSelect::NumberRemainingOfFixedNumberItems(uint32_t priceListCode) const
{
    // Each purchase item counts once, however many of today's classes it is offered for.
    std::set<const CPurchaseItem*> counted;
    uint32_t remaining = 0;
    for (const stDataToken& row : m_aTokens) {
        if (row.activity != priceListCode || !IsLimitedQuantityRow(row)) continue;
        const CPurchaseItem* item = RowItem(row);
        if (!counted.insert(item).second) continue;
        const uint32_t left = item->GetUnusedCount();
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("For purchase %u/%u, remaining %u\n",
                                  static_cast<const CPurchaseRecord*>(row.record)->m_nCode, row.index1, left);
        // For example, two distinct items with 2 and 3 unused uses give 5, however many rows point
        // to each.
        remaining += left;
    }
    return remaining;
}

void CDialogSelfCheckinSelect::OnMyOk()
{
    ui::ListBox* list = List(kSelfCheckinSelectIdList);
    std::vector<size_t> chosen;
    if (list)
        for (int line = 0; line < list->GetCount(); ++line)
            if (list->GetSel(line) > 0) chosen.push_back(static_cast<size_t>(list->GetItemData(line)));
    // Without the list, or with nothing selected, the student is told and nothing is used or sold.
    if (chosen.empty()) {
        TellStudent("No activities selected.");
        return;
    }
    // Nothing is sold before its price was shown and the sale agreed.
    if (!m_bSalesConfirmed) {
        if (!ConfirmSales()) {
            TellStudent("No activities selected.");
            return;
        }
        // The chosen lines are collected again because ConfirmSales may have deselected some of
        // them.
        chosen.clear();
        for (int line = 0; line < list->GetCount(); ++line)
            if (list->GetSel(line) > 0) chosen.push_back(static_cast<size_t>(list->GetItemData(line)));
    }
    // The flag is reset so that the next sign-in asks about sales again unless PrintNameTag sets
    // it.
    m_bSalesConfirmed = false;
    ShowWindow(false);
    CDatabase& db = *m_pDatabase;
    const uint32_t student = m_pStudent ? m_pStudent->m_nCode : NO_CODE;
    for (size_t at : chosen) {
        if (at >= m_aTokens.size()) continue;
        // The row is copied because charged may be replaced by another row, while the activity and
        // the date still come from the row the student chose.
        const stDataToken row = m_aTokens[at];
        if (row.type == 'T') {
            stDataToken charged = row;
            if (IsLimitedQuantityRow(row)) {
                // Counted again after every charge: the item with the fewest uses left goes first.
                const int pick = SelectFixedNumberItemToCharge(row.activity);
                if (pick >= 0) charged = m_aTokens[static_cast<size_t>(pick)];
            }
            auto* purchase = static_cast<CPurchaseRecord*>(charged.record);
            const uint32_t code = purchase->m_nCode;
            const CPurchaseItem* item = RowItem(charged);
            if (DiagnosticLevel > 0 && IsLimitedQuantityRow(charged))
                WriteDiagnosticFormat("CDialogSelfCheckinSelect::OnMyOk use fixed number purchase %u/%u with %u left\n",
                                      code, charged.index1, item->GetUnusedCount());
            // A limited item's use is taken from its unused token as the item stands now (an
            // earlier use of this sign-in may have replaced it); it is dated at the class, a
            // lesson's use at the moment of signing in.
            int32_t token = charged.index2;
            if (item->IsLimited()) {
                token = -1;
                for (size_t t = 0; t < item->m_Tokens.size() && token < 0; ++t)
                    if (item->m_Tokens[t]->m_cState == 'N') token = static_cast<int32_t>(t);
                // A limited item with no unused token left is skipped without telling the student.
                if (token < 0) continue;
            }
            // For example, a limited item chosen for a 19:30 class is used at 19:30 even if the
            // student signs in at 19:10, while a lesson is used at the moment of signing in.
            const DATE when = item->IsLimited() ? row.date : GetNow();
            db.UseToken(purchase,
                        CDatabase::ShowToken(*purchase, static_cast<size_t>(charged.index1), static_cast<size_t>(token)),
                        row.activity, NO_CODE, when, 1);
            if (DiagnosticLevel > 0 && IsLimitedQuantityRow(charged))
                WriteDiagnosticFormat(
                    "CDialogSelfCheckinSelect::OnMyOk after save fixed number purchase %u/%u has %u left\n", code,
                    charged.index1, RowItem(charged)->GetUnusedCount());
            continue;
        }
        const CPriceListItem* sold = nullptr;
        uint32_t teacher = NO_CODE;
        if (row.type == 's') {
            const auto* item = static_cast<const CScheduleRecord*>(row.record);
            sold = static_cast<const CPriceListItem*>(db.GetItem(TABLE_PRICELIST, item->m_nPriceListCode));
            teacher = item->m_nTeacher;
            if (!sold) {
                TellStudent(Format("Price list item code %u associated with scheduled event not found.",
                                   item->m_nPriceListCode));
                continue;
            }
        } else if (row.type == '$') {
            sold = static_cast<const CPriceListItem*>(row.record);
            teacher = sold->m_nTeacher;
        }
        if (!sold) continue;
        const double price = sold->m_dPrice;
        const std::string name = sold->m_sName;
        // A return value of 1 from SellItemNow adds a line such as "Payment of 15.00 due
        // for\nSalsa." to the payment notice.
        if (db.SellItemNow(student, teacher, NO_CODE, sold, 0, row.date) == 1)
            m_strPaymentNotice += Format("Payment of %.2f due for\n%s.\n", price, name.c_str());
    }
    // An index of -1 clears the selection on every line before the dialog closes with OK.
    if (list) list->SetSel(-1, false);
    EndDialog(ui::IDOK);
}

void CDialogSelfCheckinSelect::OnSelchangeSelectlist()
{
    // The tag text is rebuilt and the preview is repainted at once, so the tag follows each click.
    GetData();
    m_Preview.Invalidate();
    m_Preview.UpdateWindow();
}

void CDialogSelfCheckinSelect::DrawNameTag(ui::DC& dc, int x, int y)
{
    ui::Font nameFont;
    ui::Font textFont;
    const stFormatRecord& nameFormat = TagFormat(*m_pDatabase, kNameFormat);
    const stFormatRecord& textFormat = TagFormat(*m_pDatabase, kTextFormat);
    InitPrintFont(nameFont, dc, nameFormat.nSize, nameFormat.GetFace(), nameFormat.cCharSet, nameFormat.cBold,
                  nameFormat.cItalic, nameFormat.cUnderline, nameFormat.cStrikeOut);
    InitPrintFont(textFont, dc, textFormat.nSize, textFormat.GetFace(), textFormat.cCharSet, textFormat.cBold,
                  textFormat.cItalic, textFormat.cUnderline, textFormat.cStrikeOut);
    const ui::Font old = dc.SelectFont(nameFont);
    dc.SetBkMode(ui::TRANSPARENT);
    // The tag has a 3-unit left margin. Each line moves y down by its measured height, and the
    // name line gets 3 extra units below it.
    x += 3;
    y += dc.TabbedTextOut(x, y, m_strNameLine, {}, 0).cy + 3;
    dc.SelectFont(textFont);
    for (const std::string& line : m_aSelected) y += dc.TabbedTextOut(x, y, line, {}, 0).cy;
    dc.TabbedTextOut(x, y, m_strDateLine, {}, 0);
    // The device's previous font is put back so that the caller's device context is left as it
    // was.
    dc.SelectFont(old);
}

void CDialogSelfCheckinSelect::PrintNameTag()
{
    // GetData runs first, so the tag and the sale questions reflect the current selection.
    if (GetData() == 0) {
        TellStudent("No activities selected.");
        return;
    }
    // The sales are agreed before the tag shows them.
    if (!ConfirmSales()) {
        TellStudent("No activities selected.");
        return;
    }
    // The tag goes to the printer the clerk set up, with nothing asked in front of the student.
    if (!PrintTag()) TellStudent("The name tag could not be printed.\nPlease ask receptionist for assistance.");
    // The flag tells OnMyOk that the sales were already agreed, so the student is not asked twice.
    m_bSalesConfirmed = true;
    OnMyOk();
}

std::function<std::string()>& CDialogSelfCheckinSelect::NameTagPrinter()
{
    // One printer source is shared by every instance; while it is unset, Open receives an empty
    // printer name.
    static std::function<std::string()> printer;
    return printer;
}

bool CDialogSelfCheckinSelect::PrintTag()
{
    ui::PrinterDC dc;
    if (!dc.Open(NameTagPrinter() ? NameTagPrinter()() : std::string())) return false;
    // A tag on "PDF file" is the program's own file, replaced by every tag.
    dc.SetPrintFile(ProgramFolder.empty() ? std::string(kNameTagFile) : host::JoinPath(ProgramFolder, kNameTagFile));
    // The tag counts as printed only when the job starts and EndDoc reports success.
    if (dc.StartDoc("Label print job") <= 0) return false;
    dc.StartPage();
    DrawNameTag(dc, 0, 0);
    dc.EndPage();
    return dc.EndDoc() > 0;
}

bool CDialogSelfCheckinSelect::OnCommand(int id, int code)
{
    switch (id) {
    // Each selection change in the list rebuilds the tag and repaints it.
    case kSelfCheckinSelectIdList:
        if (code == ui::LBN_SELCHANGE) OnSelchangeSelectlist();
        return true;
    case kIdSignIn:
        if (code == ui::BN_CLICKED) OnMyOk();
        return true;
    case kIdPrint:
        if (code == ui::BN_CLICKED) PrintNameTag();
        return true;
    default:
        return CRefreshHoldDialog::OnCommand(id, code);
    }
}

bool CDialogSelfCheckinSelect::PreTranslateMessage(const ui::Msg& msg)
{
    // This message is posted by the preview's first paint and is consumed here, so it never
    // reaches the base class.
    if (msg.message == MSG_SELFSIGNIN) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticString("CDialogSelfCheckinSelect::PreTranslateMessage() before OnSelchangeSelectlist\n");
        OnSelchangeSelectlist();
        m_bShown = 1;
        return true;
    }
    return CRefreshHoldDialog::PreTranslateMessage(msg);
}
