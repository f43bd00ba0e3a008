#include "dialogs/PropertySheetPerson.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/CreditLedger.h"
#include "database/Database.h"
#include "platform/host/Format.h"

#include <tuple>
#include <utility>

namespace {

void TracePropertySheetPerson(const std::string& text)
{
    if (DiagnosticLevel > 0) WriteDiagnosticString(text);
}

}  // namespace

CPropertySheetPerson::CPropertySheetPerson(const std::string& caption, ui::Window* parent, int firstPage,
                                           CDatabase* database, CPerson* person, int addressFocus)
    : CRecordSheet(caption, parent, firstPage),
      m_pDatabase(database),
      m_pPerson(person),
      m_PageData(database),
      m_PageInterviews(database),
      m_PagePurchases(database),
      m_PageSchedule(database),
      m_PagePayments(database)
{
    if (person != nullptr)
        TracePropertySheetPerson(Format("CPropertySheetPerson::CPropertySheetPerson pointer %u, code %u\n",
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(person)), person->m_nCode));
    else
        TracePropertySheetPerson("CPropertySheetPerson::CPropertySheetPerson pointer NULL\n");
    SetNoApply(true);
    m_pRefPerson = std::make_unique<CPerson>();
    WriteMemoryTraceAlloc(m_pRefPerson.get(), "m_pRefPerson in CPropertySheetPerson constructor");
    if (person) m_pRefPerson->CopyFrom(*person);
    if (database) m_pLedger = std::make_shared<CCreditLedger>(*database);
    m_PageData.m_pPerson = person;
    m_PageData.m_nAddressFocus = addressFocus;
    m_PageInterviews.m_pPerson = person;
    m_PagePurchases.m_pPerson = person;
    m_PageSchedule.m_pPerson = person;
    m_PagePayments.m_pPerson = person;
    m_PagePayments.m_pSheetPerson = person;
    m_PagePayments.m_pLedger = m_pLedger.get();
    AddRecordPage(&m_PageData);
    AddRecordPage(&m_PageInterviews);
    AddRecordPage(&m_PagePurchases);
    AddRecordPage(&m_PageSchedule);
    AddRecordPage(&m_PagePayments);
    TracePropertySheetPerson("CPropertySheetPerson::CPropertySheetPerson pointer EXIT\n");
}

CPropertySheetPerson::~CPropertySheetPerson()
{
    WriteMemoryTraceFree(m_pRefPerson.get());
    // A sheet that never ran gives its ledger's credits back.
    if (m_pLedger) m_pLedger->Release();
}

bool CPropertySheetPerson::OnInitDialog()
{
    return CRecordSheet::OnInitDialog();
}

void CPropertySheetPerson::OnCancel()
{
    // A new person's Cancel deletes what was stored under its code while the sheet was open: the
    // question names it, and No keeps the sheet open.
    if (m_bNewPerson && m_pPerson && m_pDatabase) {
        const std::string question = m_pDatabase->UnsavedPersonQuestion(m_pPerson->m_nCode);
        if (!question.empty()) {
            if (!ConfirmLosingData(question)) return;
            CRecordSheet::OnCancel();
            return;
        }
    }
    if (m_pPerson && !m_pPerson->IsEqual(*m_pRefPerson) &&
        !ConfirmLosingData("You have made changes in data. Are you sure you want to cancel?"))
        return;
    CRecordSheet::OnCancel();
}

bool CPropertySheetPerson::OnConfirm()
{
    if (m_pPerson == nullptr || m_pDatabase == nullptr) return true;
    // A new person is added on OK even when nothing was typed beyond what it came with.
    if (!m_bNewPerson && m_pPerson->IsEqual(*m_pRefPerson)) return true;
    const auto stamp = std::make_pair(m_pPerson->m_cStamp2User, m_pPerson->m_dStamp2Date);
    m_pPerson->m_cStamp2User = m_pDatabase->GetCurrentUser();
    m_pPerson->m_dStamp2Date = GetNow();
    // The referral credit of the last Yes is written with the person, under the same lock.
    if (m_PageData.m_pReferralCredit) {
        auto referral = std::make_shared<CCreditLedger>(*m_pDatabase);
        referral->AddNewCredit(*m_PageData.m_pReferralCredit);
        m_pDatabase->m_pSheetLedger = std::move(referral);
    }
    // Opened by a store road, the person is stored now: refused or not written, the sheet stays
    // open with what was typed.
    const int stored = StoreRecord();
    // Not stored now (or by no road waiting): no later store takes the credit by mistake.
    if (stored != 1) m_pDatabase->m_pSheetLedger.reset();
    if (stored == 0) {
        std::tie(m_pPerson->m_cStamp2User, m_pPerson->m_dStamp2Date) = stamp;
        return false;
    }
    m_bReferralHanded = stored == 1 && m_PageData.m_pReferralCredit != nullptr;
    return true;
}

int CPropertySheetPerson::DoModal()
{
    if (m_pPerson == nullptr || m_pDatabase == nullptr) return ui::IDCANCEL;
    TracePropertySheetPerson("CPropertySheetPerson::DoModal before CPropertySheet::DoModal()\n");
    // What is opened from the sheet is given the person as the sheet shows it.
    struct stShown {
        std::vector<CPerson*>& persons;
        ~stShown() { persons.pop_back(); }
    } shown{m_pDatabase->m_aSheetPersons};
    shown.persons.push_back(m_pPerson);
    const int result = DoModalOn(*m_pDatabase, m_pPerson);
    TracePropertySheetPerson("CPropertySheetPerson::DoModal after CPropertySheet::DoModal()\n");
    // The payment page stores each purchase change at once, so the credits it drew on are
    // written whatever the sheet's end.
    m_pLedger->Commit();
    m_pLedger.reset();
    if (result != ui::IDOK) {
        m_pPerson->CopyFrom(*m_pRefPerson);
        return ui::IDCANCEL;
    }
    // The referral credit of the last Yes, now that the sheet is accepted (unless the person's
    // store took it).
    if (m_PageData.m_pReferralCredit && !m_bReferralHanded)
        m_pDatabase->AddTableItem(TABLE_PAYMENT, LOC_NONE, m_PageData.m_pReferralCredit.get(), 0, LOC_NONE, nullptr);
    // Stamped at OK (OnConfirm).
    if (!m_bNewPerson && m_pPerson->IsEqual(*m_pRefPerson)) return ui::IDCANCEL;
    return ui::IDOK;
}
