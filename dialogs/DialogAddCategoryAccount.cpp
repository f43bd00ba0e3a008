/*
 * A dialog edits an account category ('A'): its name, a transaction type, two account codes chosen
 * in combos, and five flags. OnInitDialog unpacks these with GetCategoryAccountParams and fills
 * the combos from the database. OnOkButton packs the choices back with SetCategoryAccountParams,
 * checks that a type comes with a transaction account, and stores the record.
 */
#include "dialogs/DialogAddCategoryAccount.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "platform/ui/DataExchange.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kAddCategoryAccountIdName = 1019;
constexpr int kIdType = 1446;
constexpr int kIdTransaction = 1455;
constexpr int kIdDistribution = 1448;
// The five flags in the order of the parameter bytes 9-13.
constexpr int kFlagIds[5] = {1450, 1452, 1451, 1453, 1454};

const ui::DialogTemplate kAccountTemplate{316, "Category", 382, 137, {
    {ui::Ctl::Label, -1, "Category name"},
    {ui::Ctl::Edit, kAddCategoryAccountIdName, ""},
    {ui::Ctl::GroupBox, -1, "QuickBooks Import Parameters"},
    {ui::Ctl::Label, -1, "Transaction\nType"},
    {ui::Ctl::ComboBox, kIdType, ""},
    {ui::Ctl::Label, -1, "Transaction\nAccount"},
    {ui::Ctl::ComboBox, kIdTransaction, ""},
    {ui::Ctl::CheckBox, 1450, "Deduction"},
    {ui::Ctl::CheckBox, 1451, "Mark as cleared"},
    {ui::Ctl::Label, -1, "Distribution\nAccount"},
    {ui::Ctl::ComboBox, kIdDistribution, ""},
    {ui::Ctl::CheckBox, 1452, "Deduction"},
    {ui::Ctl::CheckBox, 1453, "Mark as cleared"},
    {ui::Ctl::CheckBox, 1454, "Last name first to create reference customer or vendor name "},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogAddCategoryAccount::CDialogAddCategoryAccount(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kAccountTemplate, parent, database, "CDialogAddCategoryAccount")
{
    m_bReturnMovesOn = false;
}

bool CDialogAddCategoryAccount::OnInitDialog()
{
    uint8_t type = 0;
    // Without a category, the combos start on type 0 and no account.
    uint32_t transaction = NO_CODE, distribution = NO_CODE;
    if (m_pCategory) {
        m_strName = m_pCategory->m_sName;
        GetCategoryAccountParams(*m_pCategory, type, transaction, distribution, m_aFlags);
    }
    // The combos are attached before the base OnInitDialog and filled after it.
    SubclassDlgItem(kIdType, m_TypeCombo);
    SubclassDlgItem(kIdTransaction, m_TransactionCombo);
    SubclassDlgItem(kIdDistribution, m_DistributionCombo);
    CRefreshHoldDialog::OnInitDialog();
    if (m_pDatabase) {
        m_pDatabase->FillTransactionTypeCombo(&m_TypeCombo, type);
        m_pDatabase->FillCategoryComboBox(&m_TransactionCombo, 'A', transaction, 1, 0, NO_CODE);
        m_pDatabase->FillCategoryComboBox(&m_DistributionCombo, 'A', distribution, 1, 0, NO_CODE);
        // Keeping missing codes shows an account code the list lacks as a "[Code n]" entry, so OK
        // writes it back unchanged.
        SelectCode(m_TransactionCombo, transaction, true);
        SelectCode(m_DistributionCombo, distribution, true);
    }
    return true;
}

void CDialogAddCategoryAccount::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kAddCategoryAccountIdName, m_strName);
    // Flag i pairs with control kFlagIds[i], so the check boxes map to the parameter bytes in that
    // array's order, not the template's.
    for (int i = 0; i < 5; ++i) dx.Check(kFlagIds[i], m_aFlags[static_cast<size_t>(i)]);
}

void CDialogAddCategoryAccount::OnOkButton()
{
    // Without a category, OK does nothing and the dialog stays open.
    if (!UpdateData(true) || m_pCategory == nullptr) return;
    if (!RequireText(*this, kAddCategoryAccountIdName, m_strName, "Category name not entered.")) return;
    m_pCategory->m_sName = m_strName;
    const uint32_t typeCode = GetSelectedCode(m_TypeCombo);
    // No selected type reads as NO_CODE and becomes type 0; any other code is cut to one byte.
    const uint8_t type = typeCode == NO_CODE ? 0 : static_cast<uint8_t>(typeCode);
    const uint32_t transaction = GetSelectedCode(m_TransactionCombo);
    // The values go into the category before the check below, so after a refusal the category
    // already holds them.
    SetCategoryAccountParams(*m_pCategory, type, transaction, GetSelectedCode(m_DistributionCombo), m_aFlags);
    // Example: type 3 with no transaction account is refused, while type 0 with no account passes.
    if (type != 0 && transaction == NO_CODE) {
        GetResponse("You have specified a QuickBooks transaction type but not a transaction account.\nYou must select "
                    "a transaction account if you specify a transaction type.",
                    MB_OK);
        return;
    }
    // Opened by a store road, the category is stored now: refused or not written, the dialog stays.
    if (m_pDatabase && m_pDatabase->StoreFromDialog(m_pCategory) == 0) return;
    EndDialog(ui::IDOK);
}
