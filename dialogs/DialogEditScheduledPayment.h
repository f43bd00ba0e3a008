#pragma once
// One scheduled payment of a purchase (or a refund): payer, what for, amount, method, status,
// date, account, tax category and receipt number; fills in the purchase's open balance, prints a
// receipt and applies the payer's credits. Edits the caller's payment in place; Cancel puts it
// back as it was.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/PaymentRecordDialog.h"
#include "records/SchedulePayment.h"
#include "widgets/ComboMenu.h"

class CCreditLedger;
class CPerson;
class CPurchaseRecord;

struct stPaymentEditRequest;

class CDialogEditScheduledPayment : public CPaymentRecordDialog {
public:
    explicit CDialogEditScheduledPayment(CDatabase* database, ui::Window* parent = nullptr);
    ~CDialogEditScheduledPayment() override;

    // The receipt document's printer (payer, receipt number, line texts, line amounts); while it
    // is unset "Print receipt" is greyed.
    using ReceiptPrinter = std::function<void(CDatabase& database, uint32_t payer, uint32_t number,
                                              const std::vector<std::string>& texts,
                                              const std::vector<double>& amounts)>;
    static ReceiptPrinter& ReceiptPrinterSeam()
    {
        static ReceiptPrinter printer;
        return printer;
    }

    bool OnInitDialog() override;
    bool OnPaymentCommand(int id, int code) override;
    void OnCancel() override;

    // Read the controls and store them into the payment; false (after its message) on the first
    // failed check.
    bool ValidateAndStore() override;
    // Whether `entry` of the purchase is the one this dialog edits (as it stood when opened).
    bool IsOwnEntry(const CSchedulePayment& entry) const;
    void CalculateAsBalance();
    void PrintReceipt();
    void ApplyCredit();

    CSchedulePayment* m_pPayment = nullptr;
    // The payment before the command that opened the dialog changed it (Mark as paid), or null.
    const CSchedulePayment* m_pBefore = nullptr;
    CSchedulePayment m_Snapshot;
    CPerson* m_pExtraPerson = nullptr;
    CPurchaseRecord* m_pPurchase = nullptr;
    int m_nCreditAllowed = 0;
    // The caller's ledger of the credits applied; null: the dialog's own, written on OK.
    CCreditLedger* m_pLedger = nullptr;
    CComboMenu m_Payer;
    CComboMenu m_Account;
    CComboMenu m_Tax;
    std::vector<std::string> m_aReceiptTexts;
    std::vector<double> m_aReceiptAmounts;
    std::vector<std::unique_ptr<CSchedulePayment>> m_aNewCredits;
    bool m_bCreditApplied = false;
    // The request the dialog runs for: at OK, before the store, it gets copies of the credit
    // entries made so far.
    stPaymentEditRequest* m_pRequest = nullptr;

protected:
    bool HasOtherChanges() const override { return m_bCreditApplied; }
    void OnConfirmed() override;

private:
    CCreditLedger& Ledger();
    bool IsRefund() const { return m_pPayment && m_pPayment->m_cKind == 'F'; }

    std::unique_ptr<CCreditLedger> m_pOwnLedger;
};
