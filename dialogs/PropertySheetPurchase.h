#pragma once
// "Purchase": the sheet of one purchase, its record page and its payment page, without Apply.
// OK reports 1 only when the purchase is new or differs from the copy taken at the start (and
// stamps it); Cancel after changes asks first (No stays in the sheet) and puts the purchase back.
// The pages follow the other desks' changes while it is open. Opened by the database's add or edit
// road, OK stores the purchase before the sheet closes: refused or not written, the sheet stays
// open with what was typed. The credits the payment page drew on are written with the stored
// purchase, kept while the sheet is open, and given back on Cancel. Cancel after a receipt was
// printed for money the sheet holds and the file does not names the receipt first.

#include <memory>
#include <vector>

#include "dialogs/PagePaymentSchedule.h"
#include "dialogs/PagePurchaseEdit.h"
#include "dialogs/PageSchedulePerson.h"
#include "dialogs/RecordSheet.h"

class CCreditLedger;
class CDatabase;
class CPerson;
class CPurchaseRecord;

class CPropertySheetPurchase : public CRecordSheet {
public:
    CPropertySheetPurchase(const std::string& caption, ui::Window* parent, int firstPage, CDatabase* database,
                           CPurchaseRecord* purchase, CPerson* person);
    ~CPropertySheetPurchase() override;

    int DoModal() override;
    bool OnInitDialog() override;
    void OnCancel() override;

protected:
    bool OnConfirm() override;

public:

    CDatabase* m_pDatabase = nullptr;
    CPurchaseRecord* m_pPurchase = nullptr;
    // The purchase is new (added, or converted from another): OK stores it even untouched.
    bool m_bNewRecord = false;
    CPerson* m_pPerson = nullptr;
    std::unique_ptr<CPurchaseRecord> m_pReference;
    std::shared_ptr<CCreditLedger> m_pLedger;
    CPagePurchaseEdit m_PageEdit;
    CPagePaymentSchedule m_PagePayments;
    CPageSchedulePerson m_PageSchedule;  // purchase mode: the one purchase, no saves

private:
    // The receipts printed while the sheet was open for money the purchase holds and the file
    // does not (the stored purchase carries no entry with the number).
    std::vector<uint32_t> PrintedUnstoredReceipts() const;
    size_t m_nPrintedBefore = 0;
};
