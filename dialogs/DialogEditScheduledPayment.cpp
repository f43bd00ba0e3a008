/*
 * Edits one payment or refund of a purchase in place, with its rows built by
 * CPaymentRecordDialog's shared row helpers. OnInitDialog loads the payment into the controls and
 * keeps a snapshot of it. ValidateAndStore writes the controls back once the shared checks pass.
 * OnConfirmed hands the new credit entries to the request and commits the dialog's own ledger,
 * while OnCancel drops those entries and releases the ledger. CalculateAsBalance and PrintReceipt
 * walk the purchase's payments and use IsOwnEntry to leave out the purchase's copy of this
 * payment, so its old amount is not counted next to the new one; ApplyCredit takes from the
 * caller's credit ledger or from one the dialog makes on first use.
 */
#include "dialogs/DialogEditScheduledPayment.h"
#include "database/MoneyRequests.h"

#include <algorithm>
#include <cmath>

#include "common/QuestionBox.h"
#include "common/Money.h"
#include "common/TextFormat.h"
#include "database/CreditLedger.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "platform/ui/DataExchange.h"
#include "records/PurchaseMoney.h"

namespace {

constexpr int kIdPayer = 1130;
constexpr int kEditScheduledPaymentIdFor = 1077;
constexpr int kEditScheduledPaymentIdBalance = 1138;
constexpr int kIdApplyCredit = 1458;
constexpr int kIdPayerLabel = 1367;
// A tenth of kLeast (0.0001) is the leftover below which ApplyCredit sets the amount to zero;
// kHalfCent is the tolerance of the refund limit in ValidateAndStore.
constexpr double kLeast = 0.001;
constexpr double kHalfCent = 0.005;
using Base = CPaymentRecordDialog;

// The payer row's label reads "By" here; OnInitDialog changes it to "To" when the payment is a
// refund.
const ui::DialogTemplate kScheduledPaymentTemplate{236, "Payment data", 329, 162, Base::JoinRows({
    {{ui::Ctl::Label, kIdPayerLabel, "By"}, {ui::Ctl::ComboBox, kIdPayer, ""}},
    Base::ForRows(kEditScheduledPaymentIdFor),
    Base::AmountRows(),
    {{ui::Ctl::Button, kEditScheduledPaymentIdBalance, "Calculate as balance"}, {ui::Ctl::Button, kIdApplyCredit, "Apply credit"}},
    Base::MethodRows(),
    Base::StatusRows(false),
    Base::DateRows(),
    Base::ReceiptRows(),
    Base::AccountRows("Tax category"),
    Base::EndRows(),
})};

}  // namespace

CDialogEditScheduledPayment::CDialogEditScheduledPayment(CDatabase* database, ui::Window* parent)
    : CPaymentRecordDialog(kScheduledPaymentTemplate, parent, database, "CDialogEditScheduledPayment", kIdOk)
{
}

CDialogEditScheduledPayment::~CDialogEditScheduledPayment() = default;

CCreditLedger& CDialogEditScheduledPayment::Ledger()
{
    // The caller's ledger wins; otherwise one ledger is made on first use and kept, so every offer
    // and take in one run goes to the same ledger.
    if (m_pLedger) return *m_pLedger;
    if (!m_pOwnLedger) m_pOwnLedger = std::make_unique<CCreditLedger>(*m_pDatabase);
    return *m_pOwnLedger;
}

bool CDialogEditScheduledPayment::OnInitDialog()
{
    // BeginRecord binds the three combos to their control ids; when it fails, initialisation stops
    // before any field is shown.
    if (!BeginRecord(m_pPayment, {{kIdPayer, &m_Payer}, {kIdAccount, &m_Account}, {kIdSecondCombo, &m_Tax}}, kIdStamps))
        return false;
    CSchedulePayment& p = *m_pPayment;
    ShowReceipt(p.m_nReference);
    // The payer list holds persons of type 'C'; an extra person is appended with its code as item
    // data and selected in place of the stored payer.
    m_pDatabase->FillPersonTypeCombo(&m_Payer, 'C', p.m_nPayer);
    if (m_pExtraPerson) {
        const int at = m_Payer.AddString(
            Format("%s, %s", m_pExtraPerson->m_sLastName.c_str(), m_pExtraPerson->m_sFirstName.c_str()));
        m_Payer.SetItemData(at, static_cast<intptr_t>(m_pExtraPerson->m_nCode));
        m_Payer.SetCurSel(at);
    } else {
        SelectCode(m_Payer, p.m_nPayer, true);
    }
    // Apply credit is visible only when the caller allowed credits.
    ShowDlgItem(kIdApplyCredit, m_nCreditAllowed != 0);
    if (IsRefund()) {
        // A refund keeps its kind: the status radios are locked on Paid, and ValidateAndStore does
        // not read them back for a refund.
        for (int id : {kIdScheduled, kIdUnscheduled, kIdPaid}) EnableDlgItem(id, false);
        CheckRadioButton(kIdScheduled, kIdPaid, kIdPaid);
        SetDlgItemText(kIdPayerLabel, "To");
        SetWindowText("Refund information");
    } else {
        ShowStatus(p.m_cKind);
    }
    // A payment the program made for a purchase without a description is for the purchase's items.
    const std::string forText = p.m_sDescription.empty() && m_pPurchase ? m_pPurchase->GetPaymentText() : p.m_sDescription;
    ShowCommon(kEditScheduledPaymentIdFor, forText, p.m_dAmount, p.m_sMethodText, p.m_cMethod, p.m_dDate, 1);
    ShowCategoryCode(m_Account, 'A', p.m_nCategory);
    ShowCategoryCode(m_Tax, 'T', p.m_nField7);
    EnableDlgItem(kIdPrintReceipt, static_cast<bool>(ReceiptPrinterSeam()));
    // The snapshot is the payment as it stood at opening; IsOwnEntry and the refund check match
    // the purchase's entries against it.
    KeepSnapshot(p, m_Snapshot, m_pBefore);
    UpdateData(false);
    return true;
}

bool CDialogEditScheduledPayment::ValidateAndStore()
{
    // A refund stays within what was received less the purchase's other refunds (this one, or
    // the entry it is a working copy of, is not counted).
    auto refundFits = [this]() {
        // Example: 100 received and another refund of 30 let an amount up to 70.005 pass, while
        // 70.01 is refused. Only the first entry that is this payment or equals the snapshot is
        // skipped, so an identical second refund still counts.
        if (!IsRefund() || m_pPurchase == nullptr) return true;
        double otherRefunds = 0.0;
        bool skippedOwn = false;
        for (const auto& other : m_pPurchase->m_Payments) {
            if (other->m_cKind != 'F') continue;
            if (other.get() == m_pPayment || (!skippedOwn && other->IsEqual(m_Snapshot))) {
                skippedOwn = true;
                continue;
            }
            otherRefunds = AddMoney(otherRefunds, other->m_dAmount);
        }
        if (m_dAmount > m_pPurchase->GetReceived() - otherRefunds + kHalfCent) {
            GetResponse("Refund greater than amount paid.", MB_OK);
            return false;
        }
        return true;
    };
    DATE date = 0.0;
    // ReadCommon runs the shared checks, this refund check among them, and gives the date; on
    // false this method writes nothing into the payment.
    if (!ReadCommon(m_bCreditApplied, refundFits, "Invalid payment date.", date)) return false;
    CSchedulePayment& p = *m_pPayment;
    p.m_nPayer = GetSelectedCode(m_Payer);
    p.m_sDescription = m_strFor;
    p.m_dAmount = m_dAmount;
    p.m_sMethodText = m_strID;
    if (!IsRefund()) p.m_cKind = ReadStatus(p.m_cKind);
    p.m_cMethod = ReadMethod(p.m_cMethod);
    p.m_dDate = date;
    p.m_nCategory = GetSelectedCode(m_Account);
    p.m_nField7 = GetSelectedCode(m_Tax);
    // StoreReceipt is told whether the payment is received ('R'), and its result becomes the
    // method's result.
    return StoreReceipt(p.m_cKind == 'R', p.m_nReference);
}

void CDialogEditScheduledPayment::OnConfirmed()
{
    if (m_pRequest) {
        // The request gets fresh copies of the entries the dialog owns. The list is cleared first,
        // so confirming again does not add the same credits twice.
        m_pRequest->newCredits.clear();
        for (const auto& credit : m_aNewCredits) {
            m_pRequest->newCredits.push_back(std::make_unique<CSchedulePayment>());
            m_pRequest->newCredits.back()->CopyFrom(*credit);
        }
        m_pRequest->creditApplied = m_bCreditApplied;
    }
    // Only the dialog's own ledger is committed here; a ledger the caller passed in is left to the
    // caller.
    if (m_pOwnLedger) m_pOwnLedger->Commit();
}

void CDialogEditScheduledPayment::OnCancel()
{
    // Nor the credits applied in this run.
    m_aNewCredits.clear();
    m_bCreditApplied = false;
    // Only the dialog's own ledger is released; a ledger the caller passed in is not touched.
    if (m_pOwnLedger) m_pOwnLedger->Release();
    CPaymentRecordDialog::OnCancel();
}

bool CDialogEditScheduledPayment::OnPaymentCommand(int id, int code)
{
    // Only button clicks are handled here; every other notification goes to the base.
    if (code != ui::BN_CLICKED) return CPaymentRecordDialog::OnPaymentCommand(id, code);
    switch (id) {
    case kEditScheduledPaymentIdBalance: CalculateAsBalance(); return true;
    case kIdPrintReceipt: PrintReceipt(); return true;
    case kIdApplyCredit: ApplyCredit(); return true;
    default: return CPaymentRecordDialog::OnPaymentCommand(id, code);
    }
}

bool CDialogEditScheduledPayment::IsOwnEntry(const CSchedulePayment& entry) const
{
    // There are three matches: the very object, the payment as at opening, and the payment before
    // the opening command changed it. A purchase that still holds either earlier copy is therefore
    // recognised.
    return &entry == m_pPayment || entry.IsEqual(m_Snapshot) || (m_pBefore != nullptr && entry.IsEqual(*m_pBefore));
}

void CDialogEditScheduledPayment::CalculateAsBalance()
{
    // The fields are read first, and a failed read leaves the amount alone; without a purchase
    // there is no balance to take.
    if (!UpdateData(true) || m_pPurchase == nullptr) return;
    // What is owed without this payment's own part: a payment the purchase holds as received (or
    // refunded) is counted as not yet there.
    const double t1 = m_pPurchase->GetTotal(1);
    CPurchaseMoney::stSums sums;
    bool ownSkipped = false;
    for (const auto& other : m_pPurchase->m_Payments) {
        // Only a received or refunded entry can be this payment's own, and only the first match is
        // skipped, so scheduled entries always count.
        if (!ownSkipped && (other->m_cKind == 'R' || other->m_cKind == 'F') && IsOwnEntry(*other)) {
            ownSkipped = true;
            continue;
        }
        CPurchaseMoney::AddEntry(*other, t1, sums);
    }
    double owed = CPurchaseMoney::Owed(t1, sums);
    // A refund's balance is what was paid beyond what is owed.
    if (IsRefund()) owed = -owed;
    // Example: if Owed gives 60, a payment gets 60 and a refund 0; if it gives -20 (paid 20 too
    // much), a refund gets 20 and a payment 0.
    m_dAmount = owed > 0.0 ? owed : 0.0;
    UpdateData(false);
}

void CDialogEditScheduledPayment::PrintReceipt()
{
    // StoreForReceipt must succeed first, and the receipt text and amount are then taken from the
    // stored payment, not from the fields.
    if (!ReceiptPrinterSeam() || !StoreForReceipt()) return;
    m_aReceiptTexts = {m_pPayment->m_sDescription};
    m_aReceiptAmounts = {m_pPayment->m_dAmount};
    // A payment on a purchase: the receipt says the purchase's price, what was paid with this
    // payment and what was left to pay then. Every entry after it (by its date, then by when it
    // was taken) is not on it, money, credits and discounts alike, also when the receipt is
    // printed again later: price = paid + left to pay as of this payment.
    if (m_pPurchase != nullptr && m_pPayment->m_cKind == 'R') {
        const CSchedulePayment& self = *m_pPayment;
        auto before = [&self](const CSchedulePayment& other) {
            // On the same date, an entry stamped no later than this payment counts as before it,
            // so a tie is included.
            return other.m_dDate < self.m_dDate || (other.m_dDate == self.m_dDate && other.m_dStamp1Date <= self.m_dStamp1Date);
        };
        const double t1 = m_pPurchase->GetTotal(1);
        CPurchaseMoney::stSums sums;
        // The sums start from this payment's own amount, and the loop adds only entries that came
        // before it.
        sums.dReceived = self.m_dAmount;
        // The purchase's own entry of this payment, as it stood, gives way to the payment now.
        bool ownSkipped = false;
        for (const auto& other : m_pPurchase->m_Payments) {
            if (!ownSkipped && IsOwnEntry(*other)) {
                ownSkipped = true;
                continue;
            }
            if (before(*other)) CPurchaseMoney::AddEntry(*other, t1, sums);
        }
        const double owed = CPurchaseMoney::Owed(t1, sums);
        // Example: a total of 100 with a 10 discount, an earlier 30 received and this payment's 20
        // give price 90 and paid 50.
        const double price = AddMoney(t1, -sums.dDiscounts);
        const double paid = AddMoney(AddMoney(sums.dReceived, sums.dCredits), -CPurchaseMoney::RefundsOwed(t1, sums));
        m_aReceiptTexts[0] += Format(" (price %s, paid %s, left to pay %s)", FormatMoney(price, 0).c_str(),
                                     FormatMoney(paid, 0).c_str(), FormatMoney(std::max(owed, 0.0), 0).c_str());
    }
    // The receipt has one line: the description, with the purchase sums when they were added, and
    // this payment's amount.
    ReceiptPrinterSeam()(*m_pDatabase, m_pPayment->m_nPayer, m_nReceipt, m_aReceiptTexts, m_aReceiptAmounts);
}

void CDialogEditScheduledPayment::ApplyCredit()
{
    if (!UpdateData(true) || m_pDatabase == nullptr) return;
    // The credit entry is kind 'c' with method 'A' and the default credits account; its payer
    // comes from the purchase, not from the combo.
    auto entry = std::make_unique<CSchedulePayment>();
    entry->m_cKind = 'c';
    entry->m_cMethod = 'A';
    if (m_pPurchase) {
        entry->m_nPayer = m_pPurchase->m_nPerson;
        entry->m_sDescription = m_pPurchase->m_sDescription;
    }
    entry->m_nCategory = m_pDatabase->GetDefaultAccount(param::kAccountCredits);
    const uint32_t payer = GetSelectedCode(m_Payer);
    // The offers are for the payer selected in the combo, which may differ from the purchase's
    // person put on the entry.
    const std::vector<CCreditLedger::stOffer> offers = Ledger().CollectOffers(payer);
    if (offers.empty()) {
        GetResponse("No credits due for this person.", MB_OK);
        return;
    }
    CDialogMenu menu(m_pDatabase, "Select credit", 'S', 'N', -1, 0, "", this);
    for (const auto& offer : offers)
        menu.AddItem(offer.nCode, Format("%s ($%.2f)", offer.sDescription.c_str(), offer.dOpen));
    // Each menu item's data is the offer's code, so a non-negative result is the chosen credit's
    // code and a negative one is a cancel.
    const int chosen = menu.DoModal();
    if (chosen < 0) return;
    double taken = 0.0;
    std::string description;
    // Take is asked for at most the amount in the field and reports what it took and the
    // description; on false nothing is added.
    if (!Ledger().Take(static_cast<uint32_t>(chosen), m_dAmount, taken, description)) return;
    entry->m_sDescription = description;
    entry->m_dAmount = taken;
    // The credit it came from, so that deleting the entry gives the amount back.
    entry->m_nReference = static_cast<uint32_t>(chosen);
    // The entry is held until OK, when OnConfirmed copies it to the request; meanwhile
    // HasOtherChanges reports the dialog as changed.
    m_aNewCredits.push_back(std::move(entry));
    m_bCreditApplied = true;
    m_dAmount = AddMoney(m_dAmount, -taken);
    // Example: 50 due and 30 taken leave 20; a float leftover under 0.0001 becomes exactly 0.
    if (std::fabs(m_dAmount) < kLeast / 10) m_dAmount = 0.0;
    UpdateData(false);
}
