/*
 * Shows and changes the scheduled payments of one purchase (m_pPurchase), or, in person mode
 * (m_pPerson set), of every active purchase whose student is that person, with a totals box below
 * the list. Refill fills m_aRows with one token per payment, then ShowTotals sorts them, lists
 * them, keeps a copy of each shown payment in m_aShownPayments and its entry key in m_aRowKeys. In
 * purchase mode the buttons change m_pPurchase's payments in place. In person mode every change
 * goes through the database under the purchase's lock, checked against the copies taken when the
 * rows were shown. Credit entries draw on and give back to m_pLedger, and each change ends with a
 * Refill so that rows, copies and keys stay in step.
 */
#include "dialogs/PagePaymentSchedule.h"

#include <algorithm>
#include <cstdlib>

#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/Money.h"
#include "database/CreditLedger.h"
#include "database/Database.h"
#include "database/MoneyRequests.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"
#include "platform/ui/ListBox.h"
#include "widgets/ControlHelpers.h"
#include "records/MoneyRules.h"
#include "records/PurchaseMoney.h"
#include "widgets/Prompts.h"

namespace {

// Control ids of the list, the read-only totals box and the buttons laid out in
// kPaymentPageTemplate below.
constexpr int kPagePaymentScheduleIdList = 1114;
constexpr int kIdTotals = 1457;
constexpr int kPagePaymentScheduleIdAdd = 1012;
constexpr int kPagePaymentScheduleIdEdit = 1017;
constexpr int kPagePaymentScheduleIdDelete = 1014;
constexpr int kPagePaymentScheduleIdSplit = 1128;
constexpr int kIdEqualize = 1125;
constexpr int kPagePaymentScheduleIdMarkPaid = 1341;
constexpr int kIdRefund = 1343;
constexpr int kIdDiscount = 1080;
constexpr int kIdCredit = 1081;
// An owed amount under half a cent counts as nothing owed: with 0.004 owed, ApplyCredit refuses
// instead of taking a credit for a sum that rounds to zero cents.
constexpr double kHalfCentOwed = 0.005;

// Template 208, the same number PreTranslateMessage adds to 0x20000 for the page's help context.
const ui::DialogTemplate kPaymentPageTemplate{208, "Purchase payments", 340, 220, {
    {ui::Ctl::ListBox, kPagePaymentScheduleIdList, ""},
    {ui::Ctl::Edit, kIdTotals, "", ui::ES_MULTILINE | ui::ES_READONLY},
    {ui::Ctl::Button, kPagePaymentScheduleIdAdd, "Add payment"},
    {ui::Ctl::Button, kPagePaymentScheduleIdEdit, "Edit"},
    {ui::Ctl::Button, kPagePaymentScheduleIdDelete, "Delete"},
    {ui::Ctl::Button, kPagePaymentScheduleIdSplit, "Split"},
    {ui::Ctl::Button, kIdEqualize, "Equalize all"},
    {ui::Ctl::Button, kPagePaymentScheduleIdMarkPaid, "Mark paid"},
    {ui::Ctl::Button, kIdRefund, "Add refund"},
    {ui::Ctl::Button, kIdDiscount, "Apply discount"},
    {ui::Ctl::Button, kIdCredit, "Apply credit"},
}};

}  // namespace

CPagePaymentSchedule::CPagePaymentSchedule(CDatabase* database)
    : CRecordPage(kPaymentPageTemplate), m_pDatabase(database)
{
}

bool CPagePaymentSchedule::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    // A wide horizontal extent lets long payment lines scroll sideways instead of being cut off.
    if (ui::ListBox* list = List(kPagePaymentScheduleIdList)) list->SetHorizontalExtent(1200);
    // Equalizing works on the single purchase only; OnEqualizeAll also returns at once in person
    // mode, so this only keeps the greyed button in step.
    if (m_pPerson != nullptr) EnableDlgItem(kIdEqualize, false);
    return true;
}

bool CPagePaymentSchedule::OnSetActive()
{
    // OnEnterPage is guarded by m_bEntered, so activating the page twice in a row fills it only
    // once.
    OnEnterPage();
    return ui::PropertyPage::OnSetActive();
}

bool CPagePaymentSchedule::OnKillActive()
{
    // Clearing m_bEntered makes the next activation fill the page again, and stops TakeIn
    // refilling a page that is not shown.
    OnExitPage();
    return ui::PropertyPage::OnKillActive();
}

void CPagePaymentSchedule::OnEnterPage()
{
    if (m_bEntered) return;
    m_bEntered = true;
    Refill();
    UpdateButtons();
}

void CPagePaymentSchedule::OnExitPage()
{
    m_bEntered = false;
}

void CPagePaymentSchedule::Refill()
{
    // Person mode wins when both a person and a purchase are set.
    if (m_pPerson != nullptr) FillFromPerson();
    else FillFromPurchase();
}

bool CPagePaymentSchedule::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, 0x20000u + 208u)) return true;
    return ui::PropertyPage::PreTranslateMessage(msg);
}

bool CPagePaymentSchedule::OnPageCommand(int id, int code)
{
    // A new selection changes which buttons apply; a double click on a line acts as Edit.
    if (id == kPagePaymentScheduleIdList && code == ui::LBN_SELCHANGE) {
        UpdateButtons();
        return true;
    }
    if (id == kPagePaymentScheduleIdList && code == ui::LBN_DBLCLK) {
        OnEditPayment();
        return true;
    }
    // Anything but a button click (other list notices included) goes to the base page.
    if (code != ui::BN_CLICKED) return ui::PropertyPage::OnCommand(id, code);
    switch (id) {
    // The button's kind becomes the new payment's kind: 'U' a payment due, 'F' a refund, 'd' a
    // discount, 'c' a credit.
    case kPagePaymentScheduleIdAdd: AddPayment('U'); return true;
    case kPagePaymentScheduleIdEdit: OnEditPayment(); return true;
    case kPagePaymentScheduleIdDelete: OnDeletePayment(); return true;
    case kPagePaymentScheduleIdSplit: OnSplitPayment(); return true;
    case kIdEqualize: OnEqualizeAll(); return true;
    case kPagePaymentScheduleIdMarkPaid: OnMarkPaid(); return true;
    case kIdRefund: AddPayment('F'); return true;
    case kIdDiscount: AddPayment('d'); return true;
    case kIdCredit: AddPayment('c'); return true;
    default: return ui::PropertyPage::OnCommand(id, code);
    }
}

void CPagePaymentSchedule::FillFromPurchase()
{
    m_aRows.clear();
    if (m_pPurchase == nullptr) return;
    for (size_t i = 0; i < m_pPurchase->m_Payments.size(); ++i) {
        CSchedulePayment& p = *m_pPurchase->m_Payments[i];
        // A 'U' payment has its stored date cleared before it is tokenised, so payments due never
        // sort or show by a date they carry.
        if (p.m_cKind == 'U') p.m_dDate = 0.0;
        // The token holds the payment's kind, date, owning purchase and its index in that
        // purchase's list; PaymentOf later resolves it back.
        m_aRows.push_back(MakeDataToken(p.m_cKind, p.m_dDate, m_pPurchase, static_cast<int32_t>(i)));
    }
    ShowTotals(m_pPurchase->GetTotal(1));
}

void CPagePaymentSchedule::FillFromPerson()
{
    m_aRows.clear();
    if (m_pPerson == nullptr) return;
    const uint32_t person = m_pPerson->m_nCode;
    double total = 0.0;
    // Only active purchases for which the person is a student count, and each adds its total once
    // to the sum shown.
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PURCHASE)) {
        CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(e.pItem);
        if (purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) continue;
        if (!purchase->IsStudentOf(person)) continue;
        total = AddMoney(total, purchase->GetTotal(1));
        for (size_t i = 0; i < purchase->m_Payments.size(); ++i) {
            CSchedulePayment& p = *purchase->m_Payments[i];
            if (p.m_cKind == 'U') p.m_dDate = 0.0;
            m_aRows.push_back(MakeDataToken(p.m_cKind, p.m_dDate, purchase, static_cast<int32_t>(i)));
        }
    }
    ShowTotals(total);
}

const CSchedulePayment* CPagePaymentSchedule::ShownPaymentOf(const stDataToken& row) const
{
    // The row's place comes from its address inside m_aRows, so the argument must be an element of
    // m_aRows (as SelectedRow returns), not a copy.
    const size_t at = static_cast<size_t>(&row - m_aRows.data());
    return at < m_aShownPayments.size() ? &m_aShownPayments[at] : nullptr;
}

CSchedulePayment* CPagePaymentSchedule::PaymentOf(const stDataToken& row) const
{
    // The index is checked against the purchase as it is now: a payment removed since the rows
    // were made gives nullptr instead of a wrong entry.
    CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(row.record);
    if (purchase == nullptr || row.index1 < 0 || static_cast<size_t>(row.index1) >= purchase->m_Payments.size())
        return nullptr;
    return purchase->m_Payments[static_cast<size_t>(row.index1)].get();
}

void CPagePaymentSchedule::ShowTotals(double total)
{
    // Sorted before listing, so the list and m_aRows share one order; each line's item data still
    // holds its row index, because rows whose payment is gone get no line.
    SortIndexedDates(m_aRows);
    CPurchaseMoney::stSums sums;
    std::vector<const CPurchaseRecord*> seen;
    ui::ListBox* list = List(kPagePaymentScheduleIdList);
    if (list) list->ResetContent();
    m_aShownPayments.clear();
    // Sized to the rows, so a row whose payment is missing keeps an empty copy and an empty key at
    // its place.
    m_aShownPayments.resize(m_aRows.size());
    m_aRowKeys.assign(m_aRows.size(), std::string());
    for (size_t r = 0; r < m_aRows.size(); ++r) {
        const CPurchaseRecord* purchase = static_cast<const CPurchaseRecord*>(m_aRows[r].record);
        const CSchedulePayment* p = PaymentOf(m_aRows[r]);
        if (p == nullptr) continue;
        m_aShownPayments[r].CopyFrom(*p);
        // A row's type is its payment's kind: keyed as the payment inside its purchase, never by
        // its place there.
        stDataToken payment = m_aRows[r];
        // The key is taken with type 'p' whatever the payment's kind, so each row is keyed the
        // same way for all kinds.
        payment.type = 'p';
        m_aRowKeys[r] = CDatabase::EntryKey(payment);
        if (list) list->SetItemData(list->AddString(p->GetText(purchase->GetPaymentText())), static_cast<intptr_t>(r));
        // A purchase with several payments is added to the sums only at its first row.
        if (std::find(seen.begin(), seen.end(), purchase) == seen.end()) {
            seen.push_back(purchase);
            CPurchaseMoney::AddSums(*purchase, sums);
        }
    }
    m_strTotals = CPurchaseMoney::TotalsText(total, sums);
    SetDlgItemText(kIdTotals, m_strTotals);
}

void CPagePaymentSchedule::CheckPaymentTotal(const CPurchaseRecord& purchase)
{
    std::string warning;
    // Only a warning: the payments stay as they are when their total does not fit the purchase.
    if (!CPurchaseMoney::CheckPaymentTotal(purchase, &warning)) GetResponse(warning, MB_OK);
}

const stDataToken* CPagePaymentSchedule::SelectedRow(bool tell)
{
    ui::ListBox* list = List(kPagePaymentScheduleIdList);
    const int at = list ? list->GetCurSel() : -1;
    if (at < 0) {
        // With tell false (as UpdateButtons calls it) a missing selection is silent.
        if (tell) GetResponse("No item selected", MB_OK);
        return nullptr;
    }
    const size_t row = static_cast<size_t>(list->GetItemData(at));
    // Item data that no longer names a row gives nullptr, without a message.
    return row < m_aRows.size() ? &m_aRows[row] : nullptr;
}

void CPagePaymentSchedule::UpdateButtons()
{
    const stDataToken* row = SelectedRow(false);
    // With no selection the buttons keep whatever state they had.
    if (row == nullptr) return;
    // Only a payment due can be marked paid or split; discount and credit entries cannot be
    // edited, only deleted.
    EnableDlgItem(kPagePaymentScheduleIdMarkPaid, row->type == 'U');
    EnableDlgItem(kPagePaymentScheduleIdSplit, row->type == 'U');
    EnableDlgItem(kPagePaymentScheduleIdEdit, row->type != 'd' && row->type != 'c');
}

void CPagePaymentSchedule::AddPayment(char type)
{
    CPurchaseRecord* purchase = m_pPurchase;
    if (m_pPerson != nullptr) {
        // Person mode: the purchase of the person this payment is for.
        std::vector<CPurchaseRecord*> own;
        for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PURCHASE)) {
            CPurchaseRecord* p = static_cast<CPurchaseRecord*>(e.pItem);
            // Every purchase the list shows: the person as student, partner or bill-to.
            if (p->m_nStatus == CPurchaseRecord::STATUS_ACTIVE && p->IsStudentOf(m_pPerson->m_nCode)) own.push_back(p);
        }
        // This checks the whole purchase table: with purchases there but none for this person, own
        // is empty, the menu is not shown, chosen is -1 and the message below is given instead.
        if (m_pDatabase->GetItemList(TABLE_PURCHASE)->empty()) {
            GetResponse("No purchases specified", MB_OK);
            return;
        }
        if (own.size() == 1) {
            // One purchase for the person is taken without asking.
            purchase = own.front();
        } else {
            CDialogMenu menu(m_pDatabase, "Select purchase for this payment", 'S', 'N', -1, 0, "", this);
            // Each menu item carries the purchase code, which GetItem turns back into the
            // purchase; Cancel gives a negative result and no purchase.
            for (const CPurchaseRecord* p : own) menu.AddItem(p->m_nCode, p->m_sDescription);
            const int chosen = own.empty() ? -1 : menu.DoModal();
            purchase = chosen < 0 ? nullptr
                                  : static_cast<CPurchaseRecord*>(m_pDatabase->GetItem(TABLE_PURCHASE, static_cast<uint32_t>(chosen)));
        }
        if (purchase == nullptr) {
            GetResponse("No purchases specified for person.", MB_OK);
            return;
        }
    }
    if (purchase == nullptr) return;
    auto payment = std::make_unique<CSchedulePayment>();
    if (m_pPerson == nullptr) {
        if (!InitNewPayment(type, *purchase, *payment)) return;
        // Purchase mode: the new payment joins m_pPurchase at once, after InitNewPayment and its
        // dialogs accepted it.
        purchase->m_Payments.push_back(std::move(payment));
    } else {
        // Person mode: the dialogs work on a copy with no lock held; the stored purchase takes the
        // payments under its lock, unless another desk changed them meanwhile.
        const uint32_t code = purchase->m_nCode;
        CPurchaseRecord work;
        m_pDatabase->CopyItem(TABLE_PURCHASE, purchase, &work, 0);
        // A snapshot of the payments as they were when copied, for telling whether another desk
        // changed them before the store.
        std::vector<CSchedulePayment> seen(work.m_Payments.size());
        for (size_t i = 0; i < seen.size(); ++i) seen[i].CopyFrom(*work.m_Payments[i]);
        if (!InitNewPayment(type, work, *payment)) {
            // Refilled on failure too, because the selectors and dialogs may have changed rows
            // while they were open.
            Refill();
            return;
        }
        // Taken before the move below empties payment; a credit entry with a reference drew on the
        // ledger in ApplyCredit.
        const bool credit = type == 'c' && m_pLedger != nullptr && payment->m_nReference != NO_CODE;
        const uint32_t creditCode = payment->m_nReference;
        const double creditAmount = payment->m_dAmount;
        work.m_Payments.push_back(std::move(payment));
        bool changedElsewhere = false;
        const int stored = m_pDatabase->ChangeItem(TABLE_PURCHASE, code, [&](void* item) {
            CPurchaseRecord& copy = *static_cast<CPurchaseRecord*>(item);
            // Example: the copy had 3 payments and another desk added one, so the stored purchase
            // has 4, the sizes differ and nothing is written.
            changedElsewhere = copy.m_Payments.size() != seen.size();
            for (size_t i = 0; !changedElsewhere && i < seen.size(); ++i)
                changedElsewhere = !copy.m_Payments[i]->IsSameEntry(seen[i]);
            if (changedElsewhere) return false;
            // The stored payments are replaced whole by the work copy's, so discount reductions
            // and spread credits made on the copy are stored as well.
            copy.m_Payments.clear();
            for (const auto& p : work.m_Payments) {
                copy.m_Payments.push_back(std::make_unique<CSchedulePayment>());
                copy.m_Payments.back()->CopyFrom(*p);
            }
            return true;
        }, credit ? m_pLedger : nullptr);
        if (changedElsewhere) GetResponse(CDatabase::kChangedElsewhere, MB_OK);
        // A credit drawn on for a payment that was not stored goes back to its credit; one that
        // was stored was written with it, and is finished at once, so that no other sheet offers
        // it again.
        if (!stored && credit) m_pLedger->GiveBack(creditCode, creditAmount);
        if (stored && credit) m_pLedger->Commit();
        // Looked up again by code: the pointer taken before the change may not name the stored
        // purchase any more.
        purchase = static_cast<CPurchaseRecord*>(m_pDatabase->GetItem(TABLE_PURCHASE, code));
        if (!stored || purchase == nullptr) {
            Refill();
            return;
        }
    }
    Refill();
    CheckPaymentTotal(*purchase);
}

bool CPagePaymentSchedule::InitNewPayment(char type, CPurchaseRecord& purchase, CSchedulePayment& payment)
{
    payment.m_cKind = type;
    payment.m_sMethodText.clear();
    // A new entry starts with the purchase's person as payer and its description; the selectors
    // below may overwrite the description.
    payment.m_nPayer = purchase.m_nPerson;
    payment.m_sDescription = purchase.m_sDescription;
    switch (type) {
    case 'U':
        payment.m_nCategory = m_pDatabase->GetDefaultAccount(param::kAccountPayments);
        payment.m_cMethod = 'C';
        break;
    case 'F':
        payment.m_nCategory = m_pDatabase->GetDefaultAccount(param::kAccountRefunds);
        payment.m_cMethod = 'C';
        break;
    case 'd':
        payment.m_nCategory = NO_CODE;
        payment.m_cMethod = 'A';
        // Discounts and credits are made by their own selectors and never open the payment editor.
        return SelectDiscount(purchase, payment);
    case 'c':
        payment.m_nCategory = m_pDatabase->GetDefaultAccount(param::kAccountCredits);
        payment.m_cMethod = 'A';
        return ApplyCredit(purchase, payment);
    // Any other kind goes to the editor with no category or method set here.
    default:
        break;
    }
    stPaymentEditRequest request;
    request.isNew = true;
    request.payment = &payment;
    request.purchase = &purchase;
    request.extraPerson = m_pSheetPerson;
    request.ledger = m_pLedger;
    // Only a result of 1 from the editor keeps the new payment; any other leaves the purchase
    // unchanged by this call.
    if (m_pDatabase->Ui().EditScheduledPayment(*m_pDatabase, request) != 1) return false;
    // Credits the editor created go into the same purchase (the work copy in person mode), after
    // the new payment's place.
    for (auto& credit : request.newCredits) purchase.m_Payments.push_back(std::move(credit));
    return true;
}

bool CPagePaymentSchedule::SelectDiscount(CPurchaseRecord& purchase, CSchedulePayment& payment)
{
    CDialogMenu menu(m_pDatabase, "Select discount", 'S', 'S', -1, 0, "", this);
    int count = 0;
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PRICELIST)) {
        const CPriceListItem* item = static_cast<const CPriceListItem*>(e.pItem);
        // Only price list items of kind 'D' are offered as discounts.
        if (item->m_cKind != 'D') continue;
        menu.AddItem(item->m_nCode, item->m_sName);
        ++count;
    }
    // With no discounts at all the menu is never shown.
    if (count == 0) {
        GetResponse("No discounts been specified.", MB_OK);
        return false;
    }
    const int chosen = menu.DoModal();
    const CPriceListItem* item =
        chosen < 0 ? nullptr : static_cast<const CPriceListItem*>(m_pDatabase->GetItem(TABLE_PRICELIST, static_cast<uint32_t>(chosen)));
    if (item == nullptr) return false;
    // A discount item's basic type says how it counts: 1 an amount, else a percentage (as its
    // dialog shows it).
    payment.m_nReference = item->m_nBasicType == 1 ? 1 : 0;
    payment.m_dAmount = item->m_dPrice;
    payment.m_sDescription = item->m_sName;
    std::string refusal;
    // CheckDiscount may refuse the discount for this purchase; its text is shown and no entry is
    // added.
    if (!CPurchaseMoney::CheckDiscount(purchase, payment, &refusal)) {
        GetResponse(refusal, MB_OK);
        return false;
    }
    // What the student still owes falls by the discount: the one payment due, or the one the
    // clerk picks first.
    std::vector<size_t> due;
    for (size_t i = 0; i < purchase.m_Payments.size(); ++i)
        if (purchase.m_Payments[i]->m_cKind == 'U' || purchase.m_Payments[i]->m_cKind == 'S') due.push_back(i);
    // With nothing owed the discount entry is still added, and no payment is reduced.
    if (due.empty()) return true;
    size_t first = due.front();
    if (due.size() > 1) {
        CDialogMenu reduce(m_pDatabase, "Select payment to reduce", 'S', 'N', -1, 0, "", this);
        // Menu items here carry the payment's index in the purchase, not a record code, so the
        // result is used as an index.
        for (size_t i : due) reduce.AddItem(static_cast<uint32_t>(i), purchase.m_Payments[i]->GetText(purchase.m_sDescription));
        const int picked = reduce.DoModal();
        // Cancelling this second menu drops the whole discount.
        if (picked < 0) return false;
        first = static_cast<size_t>(picked);
    }
    // The amount comes from the discount entry and the purchase total, as a fixed amount or a
    // percentage by m_nReference.
    CPurchaseMoney::ReduceDue(purchase, first, CPurchaseMoney::DiscountAmount(payment, purchase.GetTotal(1)));
    return true;
}

bool CPagePaymentSchedule::ApplyCredit(CPurchaseRecord& purchase, CSchedulePayment& payment)
{
    // What the totals box shows as "Payments due": what is owed, whatever payments due list it.
    const double owed = CPurchaseMoney::Owed(purchase);
    if (owed < kHalfCentOwed) {
        GetResponse("No payments due to apply credit.", MB_OK);
        return false;
    }
    if (m_pLedger == nullptr) return false;
    // Credits are looked for under the sheet's person when there is one, else under the purchase's
    // payer.
    const uint32_t owner = m_pSheetPerson ? m_pSheetPerson->m_nCode : purchase.GetPayer();
    const std::vector<CCreditLedger::stOffer> offers = m_pLedger->CollectOffers(owner);
    if (offers.empty()) {
        GetResponse("No credits due for this person.", MB_OK);
        return false;
    }
    CDialogMenu menu(m_pDatabase, "Select credit", 'S', 'N', -1, 0, "", this);
    for (const auto& offer : offers)
        menu.AddItem(offer.nCode, Format("%s ($%.2f)", offer.sDescription.c_str(), offer.dOpen));
    const int chosen = menu.DoModal();
    if (chosen < 0) return false;
    double taken = 0.0;
    std::string description;
    // At most what is owed is taken: a credit of 50.00 open on 30.00 owed gives taken = 30.00 and
    // leaves the rest in the ledger.
    if (!m_pLedger->Take(static_cast<uint32_t>(chosen), owed, taken, description)) return false;
    payment.m_sDescription = description;
    // The payments due fall by the credit as far as they go; the credit is all that was taken.
    CPurchaseMoney::SpreadCredit(purchase, taken);
    payment.m_dAmount = RoundToCents(taken);
    // The credit code is kept on the entry, so that AddPayment knows it drew on the ledger and a
    // later delete can give it back.
    payment.m_nReference = static_cast<uint32_t>(chosen);
    return true;
}

void CPagePaymentSchedule::OnEditPayment()
{
    const stDataToken* row = SelectedRow(true);
    if (row == nullptr) return;
    // Discount and credit entries cannot be edited, also by a double click, matching the greyed
    // Edit button.
    if (row->type == 'd' || row->type == 'c') return;
    CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(row->record);
    if (m_pPerson != nullptr) {
        // Named by a copy as shown: the editor finds it again in the purchase as the file holds it.
        const CSchedulePayment* selected = ShownPaymentOf(*row);
        if (selected == nullptr) return;
        CSchedulePayment shown;
        shown.CopyFrom(*selected);
        // The request token points at a local copy, which lives until EditTableItem returns.
        const stDataToken request = MakeDataToken('p', 0.0, &shown);
        const uint32_t code = purchase->m_nCode;
        const int edited = m_pDatabase->EditTableItem(TABLE_PURCHASE, code, &request);
        // Refilled whatever the result, since the stored purchase may have changed; the total is
        // checked only when the edit was stored and the purchase still exists.
        Refill();
        const auto* stored = static_cast<const CPurchaseRecord*>(m_pDatabase->GetItem(TABLE_PURCHASE, code));
        if (edited == 1 && stored) CheckPaymentTotal(*stored);
        return;
    }
    stPaymentEditRequest request;
    request.payment = PaymentOf(*row);
    request.purchase = purchase;
    request.extraPerson = m_pSheetPerson;
    request.ledger = m_pLedger;
    if (request.payment == nullptr) return;
    CPurchaseRecord before;
    // A full copy before editing, so that every refusal below can put the purchase back as it was.
    before.CopyFrom(*purchase);
    if (m_pDatabase->Ui().EditScheduledPayment(*m_pDatabase, request) != 1) return;
    // Money received made due again needs the level that removes money (the store asks it too).
    const bool madeDue = request.payment->m_cKind == 'U' || request.payment->m_cKind == 'S';
    // Places are matched by address, so the edited payment must stay at its index while the editor
    // runs. Only a change from received ('R') to owed needs the level; with the level lacking, the
    // credits the editor made go back and the purchase is restored.
    for (size_t at = 0; madeDue && at < before.m_Payments.size(); ++at)
        if (purchase->m_Payments[at].get() == request.payment && before.m_Payments[at]->m_cKind == 'R' &&
            CheckUserLevel(MoneyDeleteLevel(), m_pDatabase->GetUserAccessLevel()) != 1) {
            for (const auto& credit : request.newCredits)
                if (m_pLedger && credit) m_pLedger->GiveBack(credit->m_nReference, credit->m_dAmount);
            purchase->CopyFrom(before);
            Refill();
            return;
        }
    for (size_t at = 0; at < before.m_Payments.size(); ++at)
        if (purchase->m_Payments[at].get() == request.payment) {
            CSchedulePayment received;
            received.CopyFrom(*request.payment);
            // StoreReceived gets the old and the edited payment, to record the change of what was
            // received.
            CPurchaseMoney::StoreReceived(*purchase, at, *before.m_Payments[at], received);
            break;
        }
    for (auto& credit : request.newCredits) purchase->m_Payments.push_back(std::move(credit));
    std::string refusal;
    // The rule is checked on the purchase as it would be stored, new credits included, against the
    // purchase before the edit.
    if (BreaksMoneyRule(before, *purchase, refusal)) {
        // Put back as it was, with the credits this run applied.
        for (size_t i = before.m_Payments.size(); m_pLedger && i < purchase->m_Payments.size(); ++i)
            if (purchase->m_Payments[i]->m_cKind == 'c')
                m_pLedger->GiveBack(purchase->m_Payments[i]->m_nReference, purchase->m_Payments[i]->m_dAmount);
        purchase->CopyFrom(before);
        Refill();
        GetResponse(refusal, MB_OK);
        return;
    }
    Refill();
    CheckPaymentTotal(*purchase);
}

void CPagePaymentSchedule::OnMarkPaid()
{
    const stDataToken* row = SelectedRow(true);
    if (row == nullptr) return;
    CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(row->record);
    CSchedulePayment* payment = PaymentOf(*row);
    const CSchedulePayment* shown = ShownPaymentOf(*row);
    if (payment == nullptr || shown == nullptr) return;
    const uint32_t code = purchase->m_nCode;
    // The dialog works on a copy: Cancel leaves the payment due.
    CSchedulePayment seen;
    seen.CopyFrom(*shown);
    CSchedulePayment copy;
    copy.CopyFrom(*shown);
    // The copy is marked received today, so the editor opens on it as paid while the stored
    // payment stays due until OK.
    CPurchaseMoney::MarkReceived(copy, GetToday(0));
    stPaymentEditRequest request;
    request.payment = &copy;
    request.before = &seen;
    request.purchase = purchase;
    request.extraPerson = m_pSheetPerson;
    request.ledger = m_pLedger;
    // The editor's OK becomes 1 and anything else 2, the form EditShownPayment takes as the
    // dialog's result.
    auto run = [&]() { return m_pDatabase->Ui().EditScheduledPayment(*m_pDatabase, request) == 1 ? 1 : 2; };
    if (m_pPerson != nullptr) {
        // Only the payment shown is marked, at the dialog's OK: another desk may have changed the list.
        m_pDatabase->EditShownPayment(code, seen, &copy, run, [&](CPurchaseRecord& stored, size_t at) {
            CPurchaseMoney::StoreReceived(stored, at, seen, copy);
            return true;
        });
    } else {
        if (run() != 1) return;
        // Found by address, since the payment's index may differ from the row's after sorting.
        const auto at = std::find_if(purchase->m_Payments.begin(), purchase->m_Payments.end(),
                                     [payment](const auto& p) { return p.get() == payment; });
        CPurchaseMoney::StoreReceived(*purchase, static_cast<size_t>(at - purchase->m_Payments.begin()), seen, copy);
        for (auto& credit : request.newCredits) purchase->m_Payments.push_back(std::move(credit));
    }
    Refill();
}

void CPagePaymentSchedule::OnDeletePayment()
{
    const stDataToken* row = SelectedRow(true);
    if (row == nullptr) return;
    CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(row->record);
    const CSchedulePayment* selected = ShownPaymentOf(*row);
    if (selected == nullptr || PaymentOf(*row) == nullptr) return;
    // A credit entry's amount goes back to its credit once the purchase no longer carries it. The
    // credit is held first, so that no other desk spends it meanwhile; a credit used up since is
    // given back as a new credit of its owner.
    // An entry that names no credit (or a credit gone since) comes back as a new credit.
    const bool credit = selected->m_cKind == 'c' && m_pLedger != nullptr && !purchase->IsCreditGivenBack(*selected);
    // Copied out before any change: selected points into m_aShownPayments, which the next Refill
    // replaces.
    const uint32_t creditCode = selected->m_nReference;
    const double amount = selected->m_dAmount;
    const std::string description = selected->m_sDescription;
    const uint32_t owner = m_pSheetPerson ? m_pSheetPerson->m_nCode : purchase->GetPayer();
    CSchedulePayment seen;
    seen.CopyFrom(*selected);
    const uint32_t code = purchase->m_nCode;
    // The clerk may cancel here, before any credit is held.
    if (!m_pDatabase->ConfirmRemovingMoney(seen, owner)) return;
    // A hold result of 0 ends the delete with nothing changed.
    if (credit && m_pLedger->Hold(creditCode) == 0) return;
    // What stopped the delete, told once no lock is held.
    std::string refusal;
    auto remove = [&](CPurchaseRecord& p) {
        // The stored purchase must still carry the payment shown (another desk may have changed
        // or taken it out meanwhile).
        const int found = CDatabase::FindShownPayment(p, seen);
        if (found < 0) {
            refusal = CDatabase::kChangedElsewhere;
            return false;
        }
        const size_t index = static_cast<size_t>(found);
        if (p.m_Payments[index]->m_cKind == 'U') {
            int undated = 0;
            for (const auto& pay : p.m_Payments)
                if (pay->m_cKind == 'U') ++undated;
            // Counts the 'U' payments: with one 'U' and two 'R' entries the count is 1 and the
            // last payment due cannot be deleted.
            if (undated < 2) {
                refusal = "Can not delete all payments for a purchase.";
                return false;
            }
        }
        CPurchaseRecord after;
        // The rule is tested on a copy, so a refusal leaves p untouched.
        after.CopyFrom(p);
        after.m_Payments.erase(after.m_Payments.begin() + static_cast<std::ptrdiff_t>(index));
        if (BreaksMoneyRule(p, after, refusal)) return false;
        p.m_Payments.erase(p.m_Payments.begin() + static_cast<std::ptrdiff_t>(index));
        // Given back inside the change, so it happens only when the entry really leaves the
        // purchase.
        if (credit) m_pLedger->GiveBackEntry(creditCode, amount, owner, description);
        return true;
    };
    if (m_pPerson != nullptr) {
        // The purchase and the credit it gives back are written as one, under one lock.
        const int stored = m_pDatabase->ChangeItem(
            TABLE_PURCHASE, code, [&](void* item) { return remove(*static_cast<CPurchaseRecord*>(item)); },
            credit ? m_pLedger : nullptr);
        // Shown after ChangeItem returns, so that no message box waits while the lock is held.
        if (!refusal.empty()) GetResponse(refusal, MB_OK);
        if (!stored) {
            Refill();
            return;
        }
        // Looked up again by code for the total check, since the stored purchase may be new.
        purchase = static_cast<CPurchaseRecord*>(m_pDatabase->GetItem(TABLE_PURCHASE, code));
    } else if (!remove(*purchase)) {
        if (!refusal.empty()) GetResponse(refusal, MB_OK);
        return;
    }
    Refill();
    if (purchase) CheckPaymentTotal(*purchase);
}

bool CPagePaymentSchedule::BreaksMoneyRule(const CPurchaseRecord& before, const CPurchaseRecord& after,
                                           std::string& refusal)
{
    // An empty text means no money rule is broken; refusal is set only when one is.
    const std::string broken = CMoneyRules::PurchaseRefusal(after, &before);
    if (broken.empty()) return false;
    refusal = broken;
    return true;
}

void CPagePaymentSchedule::OnSplitPayment()
{
    const stDataToken* row = SelectedRow(true);
    if (row == nullptr) return;
    CPurchaseRecord* purchase = static_cast<CPurchaseRecord*>(row->record);
    const CSchedulePayment* selected = ShownPaymentOf(*row);
    if (selected == nullptr || PaymentOf(*row) == nullptr) return;
    // Named by a copy as shown, taken before the question: the rows may be filled again while it
    // is open.
    CSchedulePayment shown;
    shown.CopyFrom(*selected);
    const uint32_t code = purchase->m_nCode;
    // Non-numbers read as 0: "3" gives three equal payments, while "", "1" or "x" leave the
    // payment whole.
    const int parts = std::atoi(PromptForString("Number of equal payments to split into", 10, "", 0).c_str());
    if (parts < 2) return;
    if (m_pPerson != nullptr) {
        // The stored purchase is changed only when it still holds a payment matching shown; the
        // index given to the change is not used.
        m_pDatabase->ChangeShownPayment(code, shown, [parts, &shown](CPurchaseRecord& p, size_t) {
            return CPurchaseMoney::Split(p, shown, parts);
        });
        purchase = static_cast<CPurchaseRecord*>(m_pDatabase->GetItem(TABLE_PURCHASE, code));
    } else {
        // In purchase mode a refused split ends here with no refill.
        if (!CPurchaseMoney::Split(*purchase, shown, parts)) return;
    }
    Refill();
    if (purchase) CheckPaymentTotal(*purchase);
}

void CPagePaymentSchedule::OnEqualizeAll()
{
    // Only in purchase mode with a purchase set; Equalize's message says why it refused.
    if (m_pPerson != nullptr || m_pPurchase == nullptr) return;
    std::string message;
    if (!CPurchaseMoney::Equalize(*m_pPurchase, &message)) {
        GetResponse(message, MB_OK);
        return;
    }
    Refill();
}

void CPagePaymentSchedule::TakeIn(uint8_t table)
{
    // The rows name payments of stored purchases by place (person mode): a refresh of the
    // purchases lists them again, and with them the totals, as the file now has them.
    if (!m_bEntered || (table != TABLE_PURCHASE && table != 0xFF)) return;
    RefillKeepingKey(
        *this, kPagePaymentScheduleIdList,
        [this](intptr_t row) {
            // Maps a line's item data (its row index) to that row's entry key, empty when the row
            // is gone, so the refill can find the same payment again by its key instead of its
            // place.
            return static_cast<size_t>(row) < m_aRowKeys.size() ? m_aRowKeys[static_cast<size_t>(row)] : std::string();
        },
        [this] { Refill(); });
    // The selection may have moved to another kind of payment after the refill.
    UpdateButtons();
}
