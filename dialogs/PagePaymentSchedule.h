#pragma once
// "Purchase payments": the scheduled payments of one purchase (purchase mode, in the purchase
// sheet) or of all of a person's active purchases (person mode), listed by date with the totals
// box, and the buttons that add, edit, delete, split, equalize and mark them paid, and apply
// discounts, refunds and credits. Every sum and amount change goes through CPurchaseMoney.

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/RecordPage.h"
#include "records/SchedulePayment.h"
#include "studio/DataToken.h"

class CCreditLedger;
class CDatabase;
class CPerson;
class CPurchaseRecord;
class CSchedulePayment;

class CPagePaymentSchedule : public CRecordPage {
public:
    explicit CPagePaymentSchedule(CDatabase* database);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnPageCommand(int id, int code) override;
    void TakeIn(uint8_t table) override;
    // F1 opens the page's help topic.
    bool PreTranslateMessage(const ui::Msg& msg) override;

    void OnEnterPage();
    void OnExitPage();
    void FillFromPurchase();
    void FillFromPerson();
    // Sorts the rows, lists them and shows the totals for `total`.
    void ShowTotals(double total);
    void CheckPaymentTotal(const CPurchaseRecord& purchase);
    // Whether a change from `before` to `after` breaks a money rule further than `before` did;
    // `refusal` then says which.
    static bool BreaksMoneyRule(const CPurchaseRecord& before, const CPurchaseRecord& after, std::string& refusal);
    void UpdateButtons();

    void AddPayment(char type);
    // Prepares a new payment of `type` for `purchase` and runs its chooser or dialog; true when
    // accepted.
    bool InitNewPayment(char type, CPurchaseRecord& purchase, CSchedulePayment& payment);
    // The chosen discount within its bounds, taken off the payments due; false when refused.
    bool SelectDiscount(CPurchaseRecord& purchase, CSchedulePayment& payment);
    bool ApplyCredit(CPurchaseRecord& purchase, CSchedulePayment& payment);
    void OnEditPayment();
    void OnMarkPaid();
    void OnDeletePayment();
    void OnSplitPayment();
    void OnEqualizeAll();

    CDatabase* m_pDatabase = nullptr;
    CPerson* m_pPerson = nullptr;          // person mode
    CPurchaseRecord* m_pPurchase = nullptr;  // purchase mode
    CPerson* m_pSheetPerson = nullptr;     // whose credits are offered
    // The credits drawn on while the sheet is open (the sheet's).
    CCreditLedger* m_pLedger = nullptr;
    bool m_bEntered = false;
    std::vector<stDataToken> m_aRows;
    // A copy of each row's payment as the list shows it: an action names its payment by it (the
    // purchase may be read again while the sheet is open).
    std::vector<CSchedulePayment> m_aShownPayments;
    // Each row's key (CDatabase::EntryKey), taken with it: a refresh keeps the selection by it.
    std::vector<std::string> m_aRowKeys;
    std::string m_strTotals;

private:
    // The selected row, or null after "No item selected".
    const stDataToken* SelectedRow(bool tell);
    CSchedulePayment* PaymentOf(const stDataToken& row) const;
    const CSchedulePayment* ShownPaymentOf(const stDataToken& row) const;
    void Refill();
};
