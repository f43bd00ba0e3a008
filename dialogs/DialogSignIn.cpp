/*
 * Runs the student sign-in desk with three lists. The activity list shows lesson tokens of the
 * student's active purchases as rows in m_aActivities. The payment list shows their scheduled or
 * unscheduled payments as rows in m_aPayments. The pay-as-you-go list shows the student's schedule
 * records and due payment records. Each of the first two lists keeps a parallel vector of shown
 * copies, taken when the list is filled, and line item data is the row index. Button handlers
 * resolve the selected row, check that it still matches its shown copy, call a database operation,
 * then refill all lists. TakeIn, registered in the constructor, refills the lists when the
 * purchase, payment or schedule tables change while keeping each selection.
 */
#include "dialogs/DialogSignIn.h"

#include <algorithm>

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "database/MoneyRequests.h"
#include "dialogs/DialogSelfCheckinSelect.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "records/PurchaseMoney.h"
#include "widgets/ControlHelpers.h"
#include "widgets/AppHelpers.h"

namespace {

// Control ids; each must match its entry in the template below.
constexpr int kIdActivities = 1181;
constexpr int kIdPayments = 1185;
constexpr int kIdPayAsYouGo = 1186;
constexpr int kSignInIdBalance = 1391;
constexpr int kIdEditSchedule = 1117;
constexpr int kIdMarkUsed = 1189;
constexpr int kSignInIdSplit = 1191;
constexpr int kIdUnsplit = 1350;
constexpr int kIdEditPayment = 1017;
constexpr int kSignInIdMarkPaid = 1341;
constexpr int kIdRecordPayment = 1349;
constexpr int kIdEditPayAsYouGo = 1392;
constexpr int kIdShowPicture = 1354;
constexpr int kIdNameTag = 1399;
constexpr int kIdBalanceSheet = 1388;
constexpr int kSignInIdOk = 1000;

const ui::DialogTemplate kSignInTemplate{146, "Student sign-in", 420, 0, {
    {ui::Ctl::GroupBox, -1, "Purchased activities"},
    {ui::Ctl::ListBox, kIdActivities, ""},
    {ui::Ctl::Button, kIdEditSchedule, "Edit/Schedule"},
    {ui::Ctl::Button, kIdMarkUsed, "Mark as used"},
    {ui::Ctl::Button, kSignInIdSplit, "Split"},
    {ui::Ctl::Button, kIdUnsplit, "Unsplit"},
    {ui::Ctl::GroupBox, -1, "Purchase payments"},
    {ui::Ctl::ListBox, kIdPayments, ""},
    {ui::Ctl::Label, kSignInIdBalance, "Balance due:"},
    {ui::Ctl::Button, kIdEditPayment, "Edit"},
    {ui::Ctl::Button, kSignInIdMarkPaid, "Mark as paid"},
    {ui::Ctl::GroupBox, -1, "Pay-as-you-go activities"},
    {ui::Ctl::ListBox, kIdPayAsYouGo, ""},
    {ui::Ctl::Button, kIdRecordPayment, "Record payment"},
    {ui::Ctl::Button, kIdEditPayAsYouGo, "Edit"},
    {ui::Ctl::Button, kIdShowPicture, "Show picture"},
    {ui::Ctl::Button, kIdNameTag, "Name tag"},
    {ui::Ctl::Button, kIdBalanceSheet, "Balance sheet"},
    {ui::Ctl::DefButton, kSignInIdOk, "OK"},
}};

// The purchases of the student that are in force (neither converted nor cancelled).
template <class Visit>
void ForEachStudentPurchase(CDatabase& db, uint32_t student, Visit&& visit)
{
    // Only the purchases the database reports as active for the student are visited.
    for (CPurchaseRecord* purchase : db.GetActivePurchasesOf(student)) visit(*purchase);
}

}  // namespace

CDialogSignIn::CDialogSignIn(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kSignInTemplate, parent, database, "CDialogSignIn", kSignInIdOk)
{
    // Changes made elsewhere are followed through TakeIn instead of being held back while the
    // dialog is open.
    FollowInsteadOfHold([this](uint8_t table) { TakeIn(table); });
}

void CDialogSignIn::TakeIn(uint8_t table)
{
    // The lists and the balance due come from the student's purchases and payment records.
    if (table != TABLE_PURCHASE && table != TABLE_PAYMENT && table != TABLE_SCHEDULE && table != 0xFF) return;
    // Each line's selection stays on its entry: the rows' keys come from the copies taken with them.
    auto keyOf = [](const std::vector<stShownEntry>& shown) {
        return [&shown](intptr_t row) {
            return static_cast<size_t>(row) < shown.size() ? CDatabase::ShownEntryKey(shown[static_cast<size_t>(row)])
                                                           : std::string();
        };
    };
    // The calls nest so that one RefillAll, innermost, refills every list, with each wrapper
    // handed its list's key function; the pay-as-you-go list goes by its record instead.
    RefillKeepingKey(*this, kIdActivities, keyOf(m_aShownActivities), [&] {
        RefillKeepingKey(*this, kIdPayments, keyOf(m_aShownPayments), [this] {
            RefillKeepingRecord(*this, kIdPayAsYouGo, [this] { RefillAll(); });
        });
    });
    EnableLessonButtons();
}

bool CDialogSignIn::OnInitDialog()
{
    CRefreshHoldDialog::OnInitDialog();
    // A wide horizontal extent lets long lesson lines scroll sideways.
    if (ui::ListBox* list = List(kIdActivities)) list->SetHorizontalExtent(1200);
    FillActivityList();
    FillPaymentList();
    FillPayAsYouGoList();
    if (m_pStudent) {
        // The picture path is taken from the student's m_sText23 field.
        m_strPictureFile = m_pStudent->m_sText23;
        SetWindowText(Format("Sign-in for %s %s", m_pStudent->m_sFirstName.c_str(), m_pStudent->m_sLastName.c_str()));
    }
    // The Show picture button is enabled only when the file named there exists.
    const bool picture = !m_strPictureFile.empty() && host::FileExists(m_strPictureFile);
    EnableDlgItem(kIdShowPicture, picture);
    const float seconds = m_pDatabase->m_Parameters.GetFloat(param::kFlashSeconds);
    // The picture flashes at opening only for a positive number of seconds and when a picture
    // window function is set.
    if (picture && seconds > 0.0f && ShowPictureWindow) ShowPictureWindow(m_strPictureFile, seconds);
    EnableLessonButtons();
    return true;
}

void CDialogSignIn::FillActivityList()
{
    m_aActivities.clear();
    m_aShownActivities.clear();
    if (ui::ListBox* list = List(kIdActivities)) list->ResetContent();
    if (!m_pStudent) return;
    CDatabase& db = *m_pDatabase;
    ForEachStudentPurchase(db, m_pStudent->m_nCode, [&](CPurchaseRecord& purchase) {
        for (size_t i = 0; i < purchase.m_Items.size(); ++i) {
            const CPurchaseItem& item = *purchase.m_Items[i];
            // An item used up or past its time is not offered.
            if (item.IsLimited() && purchase.IsItemBlocked(item, nullptr) == 1) continue;
            int folding = -1;
            for (size_t t = 0; t < item.m_Tokens.size(); ++t) {
                const CScheduleToken& token = *item.m_Tokens[t];
                // Tokens in state 'U' or 'c' are never listed.
                if (token.m_cState == 'U' || token.m_cState == 'c') continue;
                const bool unscheduled = token.m_cState == 'N';
                // Unscheduled, unsplit single lessons of one item share one row with a count.
                if (unscheduled && token.IsKindPS() && token.m_nSplitCount == 0) {
                    if (folding >= 0) {
                        ++m_aActivities[static_cast<size_t>(folding)].count;
                        continue;
                    }
                    folding = static_cast<int>(m_aActivities.size());
                }
                // An unscheduled row carries a 0.0 date; every row keeps its purchase, item index
                // and token index.
                m_aActivities.push_back(MakeDataToken('T', unscheduled ? 0.0 : token.m_dDate, &purchase,
                                                      static_cast<int32_t>(i), static_cast<int32_t>(t)));
            }
        }
    });
    // The shown copies are taken after ArrangeScheduleEntries, so copy r describes row r in its
    // final order.
    db.ArrangeScheduleEntries(m_aActivities);
    m_aShownActivities.clear();
    for (const stDataToken& row : m_aActivities) m_aShownActivities.push_back(db.TakeShownEntry(row));
    ui::ListBox* list = List(kIdActivities);
    if (!list) return;
    for (size_t r = 0; r < m_aActivities.size(); ++r) {
        const stDataToken& row = m_aActivities[r];
        const auto* purchase = static_cast<const CPurchaseRecord*>(row.record);
        const CPurchaseItem& item = *purchase->m_Items[static_cast<size_t>(row.index1)];
        std::string text = item.m_Tokens[static_cast<size_t>(row.index2)]->GetText(item, purchase->m_sDescription, &db);
        // A folded row gets its count in front, e.g. "(3) …".
        if (row.count > 1) text = Format("(%u) %s", row.count, text.c_str());
        // A lesson the database finds off its class gets the not-in-class marker appended.
        if (db.IsLessonOffClass(*item.m_Tokens[static_cast<size_t>(row.index2)])) text += CDatabase::kNotInClass;
        const int at = list->AddString(text);
        list->SetItemData(at, static_cast<intptr_t>(r));
    }
    EnableLessonButtons();
}

void CDialogSignIn::FillPaymentList()
{
    m_aPayments.clear();
    if (ui::ListBox* list = List(kIdPayments)) list->ResetContent();
    if (m_pStudent) {
        ForEachStudentPurchase(*m_pDatabase, m_pStudent->m_nCode, [&](CPurchaseRecord& purchase) {
            for (size_t j = 0; j < purchase.m_Payments.size(); ++j) {
                const CSchedulePayment& payment = *purchase.m_Payments[j];
                // Only 'S' and 'U' payments are listed.
                if (payment.m_cKind != 'S' && payment.m_cKind != 'U') continue;
                // An unscheduled payment carries a 0.0 date, so it sorts ahead of dated ones.
                m_aPayments.push_back(MakeDataToken('p', payment.m_cKind == 'U' ? 0.0 : payment.m_dDate, &purchase,
                                                    static_cast<int32_t>(j)));
            }
        });
    }
    // The sort is stable, so payments with equal dates keep the order their purchases were visited
    // in.
    std::stable_sort(m_aPayments.begin(), m_aPayments.end(),
                     [](const stDataToken& a, const stDataToken& b) { return a.date < b.date; });
    // Each row's payment as the list shows it: Edit and Mark as paid name their payment by it.
    m_aShownPayments.clear();
    for (const stDataToken& row : m_aPayments) m_aShownPayments.push_back(m_pDatabase->TakeShownEntry(row));
    if (ui::ListBox* list = List(kIdPayments)) {
        for (size_t r = 0; r < m_aPayments.size(); ++r) {
            const stDataToken& row = m_aPayments[r];
            const auto* purchase = static_cast<const CPurchaseRecord*>(row.record);
            const int at = list->AddString(
                purchase->m_Payments[static_cast<size_t>(row.index1)]->GetText(purchase->GetPaymentText()));
            list->SetItemData(at, static_cast<intptr_t>(r));
        }
    }
    // The balance is the database's figure for the person, not a sum over the listed lines.
    ShowBalanceDue();
}

void CDialogSignIn::ShowBalanceDue()
{
    const double balance = m_pStudent ? m_pDatabase->GetPersonBalance(m_pStudent->m_nCode) : 0.0;
    SetDlgItemText(kSignInIdBalance, Format("Balance due: %.2f", balance));
}

void CDialogSignIn::FillPayAsYouGoList()
{
    ui::ListBox* list = List(kIdPayAsYouGo);
    if (!list) return;
    list->ResetContent();
    if (!m_pStudent) return;
    const uint32_t student = m_pStudent->m_nCode;
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_SCHEDULE)) {
        const auto* item = static_cast<const CScheduleRecord*>(e.pItem);
        // Only schedule records of kind 'S' for this student are listed.
        if (item->m_cKind != 'S' || item->m_nStudent != student) continue;
        const int at = list->AddString(item->m_sText);
        // A schedule record's item data is its code, which is never negative.
        list->SetItemData(at, static_cast<intptr_t>(item->m_nCode));
    }
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PAYMENT)) {
        const auto* payment = static_cast<const CPaymentRecord*>(e.pItem);
        if (payment->m_nPerson != student || payment->m_cType != 'R') continue;
        if (payment->m_cReceived != 'U' && payment->m_cReceived != 'S') continue;
        const int at = list->AddString(Format("%s @ %.2f", payment->m_sText.c_str(), payment->m_dAmount));
        // A payment's code is stored as -1 - code, so it is always negative and cannot clash with
        // a schedule code; e.g. code 5 gives -6, and OnEditPayAsYouGo turns it back with the same
        // formula.
        list->SetItemData(at, -1 - static_cast<intptr_t>(payment->m_nCode));
    }
}

void CDialogSignIn::RefillAll()
{
    // Activities are filled first, then payments (which also update the balance), then
    // pay-as-you-go.
    FillActivityList();
    FillPaymentList();
    FillPayAsYouGoList();
}

void CDialogSignIn::EnableLessonButtons()
{
    bool lesson = false;
    if (ui::ListBox* list = List(kIdActivities)) {
        const int line = list->GetCurSel();
        if (line >= 0) {
            // The item data is checked against m_aActivities, so a stale index enables nothing.
            const size_t r = static_cast<size_t>(list->GetItemData(line));
            if (r < m_aActivities.size()) {
                const auto* purchase = static_cast<const CPurchaseRecord*>(m_aActivities[r].record);
                lesson = purchase->m_Items[static_cast<size_t>(m_aActivities[r].index1)]->m_cKind == 'p';
            }
        }
    }
    // Edit/Schedule, Split and Unsplit are enabled only when the selected row's item is of kind
    // 'p'; Mark as used stays enabled whatever is selected.
    for (int id : {kIdEditSchedule, kSignInIdSplit, kIdUnsplit}) EnableDlgItem(id, lesson);
    EnableDlgItem(kIdMarkUsed, true);
}

const stDataToken* CDialogSignIn::SelectedRow(int listId, const std::vector<stDataToken>& rows)
{
    ui::ListBox* list = List(listId);
    const int line = list ? list->GetCurSel() : -1;
    // With no line selected the index is set to rows.size(), which falls into the "No item
    // selected" message.
    const size_t r = line >= 0 ? static_cast<size_t>(list->GetItemData(line)) : rows.size();
    if (r >= rows.size()) {
        GetResponse("No item selected", MB_OK);
        return nullptr;
    }
    return &rows[r];
}

const stDataToken* CDialogSignIn::SelectedLesson()
{
    const stDataToken* row = SelectedRow(kIdActivities, m_aActivities);
    if (!row) return nullptr;
    // The lesson the row shows, still in its place; else the lists are filled again.
    const size_t at = static_cast<size_t>(row - m_aActivities.data());
    // When the lesson is no longer what the row showed, the lists are refilled and the action does
    // nothing.
    if (at < m_aShownActivities.size() && !m_pDatabase->ConfirmShownInPlace(m_aShownActivities[at], *row)) {
        RefillAll();
        return nullptr;
    }
    return row;
}

bool CDialogSignIn::SelectedPayAsYouGo(intptr_t& data)
{
    ui::ListBox* list = List(kIdPayAsYouGo);
    const int line = list ? list->GetCurSel() : -1;
    if (line < 0) {
        GetResponse("No item selected", MB_OK);
        return false;
    }
    // The raw item data is returned; its sign tells a schedule record from a payment record.
    data = list->GetItemData(line);
    return true;
}

void CDialogSignIn::OnMarkAsUsed()
{
    const stDataToken* row = SelectedLesson();
    if (!row) return;
    CDatabase& db = *m_pDatabase;
    auto* purchase = static_cast<CPurchaseRecord*>(row->record);
    // Named as shown before any question: the lists may be filled again while one is open.
    const stShownToken shown = SelectedLessonShown(*row);
    if (shown.item.IsLimited()) {
        CPurchaseItem item;
        item.CopyFrom(*purchase->m_Items[shown.itemHint]);
        uint32_t activity = NO_CODE;
        DATE date = 0.0;
        // For a limited item the desk picks an activity and a date; cancelling stops, and a 0.0
        // date is used as now.
        if (db.SelectSignInActivity(item, activity, date, 0) < 0) return;
        db.UseToken(purchase, shown, activity, NO_CODE, date == 0.0 ? GetNow() : date, 1);
    } else {
        uint32_t teacher = NO_CODE;
        // A lesson of kind 'p' with no teacher takes the student's teacher; failing that the desk
        // picks one, and cancelling stops.
        if (shown.token.m_cKind == 'p' && shown.token.m_nField8 == NO_CODE) {
            teacher = db.GetPersonTeacher(m_pStudent->m_nCode);
            if (teacher == NO_CODE) {
                const int32_t chosen = db.SelectPerson('E', 0, 0, 0);
                if (chosen < 0) return;
                teacher = static_cast<uint32_t>(chosen);
            }
        }
        db.UseToken(purchase, shown, NO_CODE, teacher, GetNow(), 1);
    }
    RefillAll();
}

stShownToken CDialogSignIn::SelectedLessonShown(const stDataToken& row) const
{
    return CDatabase::ShowToken(*static_cast<const CPurchaseRecord*>(row.record), static_cast<size_t>(row.index1),
                                static_cast<size_t>(row.index2));
}

void CDialogSignIn::OnSplit()
{
    const stDataToken* row = SelectedLesson();
    if (!row) return;
    auto* purchase = static_cast<CPurchaseRecord*>(row->record);
    const stShownToken shown = SelectedLessonShown(*row);
    // Limited items are never split or unsplit.
    if (shown.item.IsLimited()) return;
    m_pDatabase->SplitToken(purchase, shown, 1);
    RefillAll();
}

void CDialogSignIn::OnUnsplit()
{
    const stDataToken* row = SelectedLesson();
    if (!row) return;
    auto* purchase = static_cast<CPurchaseRecord*>(row->record);
    const stShownToken shown = SelectedLessonShown(*row);
    if (shown.item.IsLimited()) return;
    if (shown.token.m_nSplitCount < 1) {
        GetResponse("Not a split lesson", MB_OK);
        return;
    }
    // Without another split part to join, the desk is told so and nothing changes.
    if (m_pDatabase->GetUnsplitPartners(*purchase, static_cast<uint32_t>(row->index1), static_cast<uint32_t>(row->index2))
            .empty()) {
        GetResponse("No other split heats found for combine", MB_OK);
        return;
    }
    // One partner is taken without asking; of several the desk picks one.
    m_pDatabase->UnsplitToken(purchase, shown, 1);
    RefillAll();
}

void CDialogSignIn::OnEditSchedule()
{
    const stDataToken* row = SelectedLesson();
    if (!row) return;
    // The lists are refilled afterwards whatever the edit's outcome.
    m_pDatabase->EditTokenStatusOf(static_cast<CPurchaseRecord*>(row->record), SelectedLessonShown(*row), 1);
    RefillAll();
}

void CDialogSignIn::OnEditPayment(bool markPaid)
{
    const stDataToken* row = SelectedRow(kIdPayments, m_aPayments);
    if (!row) return;
    // The payment is named by a copy as the row shows it; the dialog edits a copy of the purchase,
    // so Cancel leaves the purchase as it is.
    const size_t at = static_cast<size_t>(row - m_aPayments.data());
    // Nothing happens without a shown copy, or when the copy is not marked inside.
    if (at >= m_aShownPayments.size() || !m_aShownPayments[at].inside) return;
    const stShownEntry& shown = m_aShownPayments[at];
    // A payment that this copy has read as gone or changed since the list was filled (a report or
    // command read another desk's change) is not edited: the clerk is told why.
    const auto* purchase = static_cast<const CPurchaseRecord*>(m_pDatabase->GetItem(TABLE_PURCHASE, shown.code));
    // The payment is found again in the purchase's current state; -1 means it was not found.
    const int index = purchase ? CDatabase::FindShownPayment(*purchase, shown.payment) : -1;
    if (index < 0) {
        // A missing purchase is reported as deleted, a missing payment as changed, and the lists
        // are refilled.
        GetResponse(purchase ? CDatabase::kChangedElsewhere : CDatabase::kDeletedElsewhere, MB_OK);
        RefillAll();
        return;
    }
    // Editing works on a copy of the purchase, so the stored purchase changes only through the
    // store callback below.
    CPurchaseRecord copy;
    copy.CopyFrom(*purchase);
    CSchedulePayment& payment = *copy.m_Payments[static_cast<size_t>(index)];
    CSchedulePayment before;
    before.CopyFrom(payment);
    // Mark as paid marks the copy received today before the edit dialog opens, so the dialog
    // already shows it paid.
    if (markPaid) CPurchaseMoney::MarkReceived(payment, GetToday(0));
    stPaymentEditRequest request;
    request.payment = &payment;
    request.before = &before;
    request.purchase = &copy;
    // Written over the payment shown, found again under the lock, at the dialog's OK; gone or
    // changed at another desk meanwhile, the clerk is told and nothing is stored.
    m_pDatabase->EditShownPayment(
        shown.code, shown.payment, &payment,
        [&]() { return m_pDatabase->Ui().EditScheduledPayment(*m_pDatabase, request) == ui::IDOK ? 1 : 2; },
        [&](CPurchaseRecord& p, size_t at) {
            // The store callback writes the received state from the before and after copies into
            // the purchase found under the lock.
            CPurchaseMoney::StoreReceived(p, at, before, payment);
            return true;
        });
    RefillAll();
}

void CDialogSignIn::OnEditPayAsYouGo()
{
    intptr_t data = 0;
    if (!SelectedPayAsYouGo(data)) return;
    int result = 2;
    // A non-negative value opens the schedule record; a negative one opens the payment record with
    // code -1 - data.
    if (data >= 0) result = m_pDatabase->EditTableItem(TABLE_SCHEDULE, static_cast<uint32_t>(data), nullptr);
    else result = m_pDatabase->EditTableItem(TABLE_PAYMENT, static_cast<uint32_t>(-1 - data), nullptr);
    // The pay-as-you-go list is refilled only after a saved edit (1), but the payment list and
    // balance are refilled every time.
    if (result == 1) FillPayAsYouGoList();
    FillPaymentList();
}

void CDialogSignIn::OnRecordPayment()
{
    intptr_t data = 0;
    if (!SelectedPayAsYouGo(data)) return;
    // A payment record has nothing left to sell, so Record payment opens it for editing instead.
    if (data < 0) {
        OnEditPayAsYouGo();
        return;
    }
    CDatabase& db = *m_pDatabase;
    const auto* event = static_cast<const CScheduleRecord*>(db.GetItem(TABLE_SCHEDULE, static_cast<uint32_t>(data)));
    if (!event) return;
    // The price-list item named by the event is looked up, and the desk is told when it is
    // missing.
    const auto* item = static_cast<const CPriceListItem*>(db.GetItem(TABLE_PRICELIST, event->m_nPriceListCode));
    if (!item) {
        GetResponse(Format("Price list item code %u associated with scheduled event not found.", event->m_nPriceListCode),
                    MB_OK);
        return;
    }
    // One unit is sold now to the student, with the event's teacher and code.
    db.SellItemNow(m_pStudent->m_nCode, event->m_nTeacher, event->m_nCode, item, 1, GetNow());
    RefillAll();
}

void CDialogSignIn::OnShowPicture()
{
    // Zero seconds is passed when the picture is shown on request.
    if (ShowPictureWindow) ShowPictureWindow(m_strPictureFile, 0.0);
}

void CDialogSignIn::OnNameTag()
{
    CDialogSelfCheckinSelect dialog(m_pDatabase, this);
    dialog.m_pStudent = m_pStudent;
    dialog.GetActivityTokens();
    dialog.DoModal();
    // The lists are refilled because the name-tag dialog may have used lessons or made charges.
    RefillAll();
}

void CDialogSignIn::OnBalanceSheet()
{
    if (m_pStudent) m_pDatabase->Ui().ShowBalanceSheet(*m_pDatabase, m_pStudent->m_nCode);
}

bool CDialogSignIn::OnCommand(int id, int code)
{
    // The command object lives for the whole handler, so every action below runs inside it.
    const CRefreshFollow::Command command(*Follow());
    if (id == kIdActivities) {
        // A selection change updates the lesson buttons; all other notifications from this list
        // are swallowed.
        if (code == ui::LBN_SELCHANGE) EnableLessonButtons();
        return true;
    }
    // Non-click notifications from other controls go to the base class.
    if (code != ui::BN_CLICKED) return CRefreshHoldDialog::OnCommand(id, code);
    switch (id) {
    case kIdMarkUsed: OnMarkAsUsed(); return true;
    case kSignInIdSplit: OnSplit(); return true;
    case kIdUnsplit: OnUnsplit(); return true;
    case kIdEditSchedule: OnEditSchedule(); return true;
    case kIdEditPayment: OnEditPayment(false); return true;
    case kSignInIdMarkPaid: OnEditPayment(true); return true;
    case kIdEditPayAsYouGo: OnEditPayAsYouGo(); return true;
    case kIdRecordPayment: OnRecordPayment(); return true;
    case kIdShowPicture: OnShowPicture(); return true;
    case kIdNameTag: OnNameTag(); return true;
    case kIdBalanceSheet: OnBalanceSheet(); return true;
    // OK closes the dialog directly; every action has already been stored by its own handler.
    case kSignInIdOk: EndDialog(ui::IDOK); return true;
    default: return CRefreshHoldDialog::OnCommand(id, code);
    }
}
