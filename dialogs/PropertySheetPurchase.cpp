#include "dialogs/PropertySheetPurchase.h"

#include "common/QuestionBox.h"
#include "database/CreditLedger.h"
#include "database/Database.h"

CPropertySheetPurchase::CPropertySheetPurchase(const std::string& caption, ui::Window* parent, int firstPage,
                                               CDatabase* database, CPurchaseRecord* purchase, CPerson* person)
    : CRecordSheet(caption, parent, firstPage),
      m_pDatabase(database),
      m_pPurchase(purchase),
      m_pPerson(person),
      m_PageEdit(database),
      m_PagePayments(database),
      m_PageSchedule(database)
{
    m_pReference = std::make_unique<CPurchaseRecord>();
    if (purchase) m_pReference->CopyFrom(*purchase);
    if (database) m_pLedger = std::make_shared<CCreditLedger>(*database);
    m_PageEdit.m_pPurchase = purchase;
    m_PageEdit.m_pPerson = person;
    m_PagePayments.m_pPurchase = purchase;
    m_PagePayments.m_pSheetPerson = person;
    m_PagePayments.m_pLedger = m_pLedger.get();
    m_PageSchedule.m_pPurchase = purchase;
    AddRecordPage(&m_PageEdit);
    AddRecordPage(&m_PagePayments);
    AddRecordPage(&m_PageSchedule);
}

CPropertySheetPurchase::~CPropertySheetPurchase()
{
    // A ledger not handed to the database gives its credits back.
    if (m_pLedger) m_pLedger->Release();
}

bool CPropertySheetPurchase::OnInitDialog()
{
    CRecordSheet::OnInitDialog();
    ShowDlgItem(ui::ID_APPLY_NOW, false);
    return true;
}

void CPropertySheetPurchase::OnCancel()
{
    if (m_pPurchase && m_pDatabase && !m_pPurchase->IsEqual(*m_pReference) &&
        !ConfirmLosingData("You have made changes in data. Are you sure you want to cancel?"))
        return;
    CRecordSheet::OnCancel();
}

int CPropertySheetPurchase::DoModal()
{
    if (m_pPurchase == nullptr || m_pDatabase == nullptr) return IDCANCEL;
    int result = CRecordSheet::DoModal();
    if (result == IDOK && !m_bNewRecord && m_pPurchase->IsEqual(*m_pReference)) result = IDCANCEL;
    if (result != IDOK) {
        // Everything the sheet added or changed goes; the credits are given back.
        m_pPurchase->CopyFrom(*m_pReference);
        m_PageEdit.m_aAddedItems.clear();
        m_pLedger->Release();
        return IDCANCEL;
    }
    // Created by whoever made it; a closed purchase keeps the date it closed in the second stamp.
    const uint8_t user = GetStampUserCode();
    const DATE now = GetNow();
    if (m_bNewRecord) {
        m_pPurchase->m_cStamp1User = user;
        m_pPurchase->m_dStamp1Date = now;
    }
    if (m_bNewRecord || m_pPurchase->m_nStatus == CPurchaseRecord::STATUS_ACTIVE) {
        m_pPurchase->m_cStamp2User = user;
        m_pPurchase->m_dStamp2Date = now;
    }
    // The database writes the credits once the purchase is stored.
    m_pDatabase->m_pSheetLedger = m_pLedger;
    m_pLedger.reset();
    return IDOK;
}
