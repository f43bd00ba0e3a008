#include "dialogs/PropertySheetPurchase.h"

#include "common/QuestionBox.h"
#include "database/CreditLedger.h"
#include "database/Database.h"
#include "dialogs/ReceiptNumberOffer.h"
#include "platform/host/Format.h"

#include <algorithm>

#include <tuple>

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

std::vector<uint32_t> CPropertySheetPurchase::PrintedUnstoredReceipts() const
{
    std::vector<uint32_t> numbers;
    if (m_pPurchase == nullptr || m_pDatabase == nullptr) return numbers;
    const std::vector<uint32_t>& printed = m_pDatabase->PrintedReceipts();
    auto carries = [](const CPurchaseRecord& p, uint32_t number) {
        return std::any_of(p.m_Payments.begin(), p.m_Payments.end(),
                           [number](const auto& e) { return e->m_cKind == 'R' && e->m_nReference == number; });
    };
    for (size_t at = std::min(m_nPrintedBefore, printed.size()); at < printed.size(); ++at) {
        const uint32_t number = printed[at];
        if (carries(*m_pPurchase, number) && !carries(*m_pReference, number) &&
            std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    }
    return numbers;
}

void CPropertySheetPurchase::OnCancel()
{
    // A receipt printed for money that goes with the sheet: the clerk is told which before it goes.
    const std::vector<uint32_t> printed = PrintedUnstoredReceipts();
    if (!printed.empty()) {
        const std::string question = CReceiptNumberOffer::CancelQuestion(printed);
        if (!ConfirmLosingData(question)) return;
        CRecordSheet::OnCancel();
        return;
    }
    if (m_pPurchase && m_pDatabase && !m_pPurchase->IsEqual(*m_pReference) &&
        !ConfirmLosingData("You have made changes in data. Are you sure you want to cancel?"))
        return;
    CRecordSheet::OnCancel();
}

bool CPropertySheetPurchase::OnConfirm()
{
    if (m_pPurchase == nullptr || m_pDatabase == nullptr) return true;
    // Unchanged: closes as Cancel, nothing stored.
    CPurchaseRecord& p = *m_pPurchase;
    if (!m_bNewRecord && p.IsEqual(*m_pReference)) return true;
    // Created by whoever made it; a closed purchase keeps the date it closed in the second stamp.
    const auto stamps = std::make_tuple(p.m_cStamp1User, p.m_dStamp1Date, p.m_cStamp2User, p.m_dStamp2Date);
    const uint8_t user = m_pDatabase->GetCurrentUser();
    const DATE now = GetNow();
    if (m_bNewRecord) {
        p.m_cStamp1User = user;
        p.m_dStamp1Date = now;
    }
    if (m_bNewRecord || p.m_nStatus == CPurchaseRecord::STATUS_ACTIVE) {
        p.m_cStamp2User = user;
        p.m_dStamp2Date = now;
    }
    // The database writes the credits once the purchase is stored, under the same lock.
    m_pDatabase->m_pSheetLedger = m_pLedger;
    if (StoreRecord() == 0) {
        // Refused or not written (the clerk was told why): the sheet stays open as it was, its
        // credits still held.
        m_pDatabase->m_pSheetLedger.reset();
        std::tie(p.m_cStamp1User, p.m_dStamp1Date, p.m_cStamp2User, p.m_dStamp2Date) = stamps;
        return false;
    }
    m_pLedger.reset();
    return true;
}

int CPropertySheetPurchase::DoModal()
{
    if (m_pPurchase == nullptr || m_pDatabase == nullptr) return IDCANCEL;
    m_nPrintedBefore = m_pDatabase->PrintedReceipts().size();
    int result = DoModalOn(*m_pDatabase, m_pPurchase);
    if (result == IDOK && !m_bNewRecord && m_pPurchase->IsEqual(*m_pReference)) result = IDCANCEL;
    if (result != IDOK) {
        // Everything the sheet added or changed goes; the credits are given back.
        m_pPurchase->CopyFrom(*m_pReference);
        m_PageEdit.m_aAddedItems.clear();
        if (m_pLedger) m_pLedger->Release();
        return IDCANCEL;
    }
    return IDOK;
}
