#pragma once
// A payment received outside a contract (payment record type 'R'): from whom (typed, looked up or
// added as a new person), what for, amount, method, status, date, receipt number, account and the
// teacher credited; prints a receipt. Edits the caller's record; the caller stores it on IDOK.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/PaymentRecordDialog.h"
#include "records/PaymentRecord.h"
#include "widgets/ComboMenu.h"

class CDialogReceivedPayment : public CPaymentRecordDialog {
public:
    explicit CDialogReceivedPayment(CDatabase* database, ui::Window* parent = nullptr);

    // The receipt document (person or -1, payer text when no person is linked, line texts, line
    // amounts, receipt number); while it is unset "Print receipt" is greyed.
    using ReceiptPrinter = std::function<void(CDatabase& database, uint32_t person, const std::string& payer,
                                              const std::vector<std::string>& texts,
                                              const std::vector<double>& amounts, uint32_t number)>;
    static ReceiptPrinter& ReceiptPrinterSeam()
    {
        static ReceiptPrinter printer;
        return printer;
    }

    bool OnInitDialog() override;
    bool OnPaymentCommand(int id, int code) override;

    // Reads the controls into the record; false (after its message) on the first failed check.
    bool ValidateAndStore() override;
    void LookUpPerson();
    void AddPerson();
    void PrintReceipt();

    CPaymentRecord* m_pPayment = nullptr;
    CPaymentRecord m_Copy;
    uint32_t m_nPerson = 0xFFFFFFFF;
    CComboMenu m_Account;
    CComboMenu m_Teacher;
    std::vector<std::string> m_aReceiptTexts;
    std::vector<double> m_aReceiptAmounts;
};
