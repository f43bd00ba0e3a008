/*
 * A small dialog edits a category's name and, for a tax category ('T'), whether it is income or
 * expense, kept in its first parameter byte. OnInitDialog loads the record into the controls and
 * DoDataExchange moves the name. OnOkButton writes both back and stores the record before closing.
 */
#include "dialogs/DialogAddCategory.h"

#include "database/Database.h"

#include "platform/ui/DataExchange.h"
#include "records/Category.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kAddCategoryIdName = 1019;
constexpr int kIdGroup = 1214;
constexpr int kIdIncome = 1216;
constexpr int kIdExpense = 1217;

const ui::DialogTemplate kAddCategoryTemplate{206, "Category", 237, 46, {
    {ui::Ctl::Label, -1, "Category name"},
    {ui::Ctl::Edit, kAddCategoryIdName, ""},
    {ui::Ctl::GroupBox, kIdGroup, "Income/expense"},
    {ui::Ctl::Radio, kIdIncome, "Income", ui::WS_GROUP},
    {ui::Ctl::Radio, kIdExpense, "Expense"},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogAddCategory::CDialogAddCategory(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kAddCategoryTemplate, parent, database, "CDialogAddCategory")
{
    m_bReturnMovesOn = false;
}

bool CDialogAddCategory::OnInitDialog()
{
    if (m_pCategory) m_strName = m_pCategory->m_sName;
    CRefreshHoldDialog::OnInitDialog();
    const bool tax = m_pCategory && m_pCategory->m_cType == 'T';
    // The income/expense group shows only for a tax category and stays hidden otherwise.
    for (int id : {kIdGroup, kIdIncome, kIdExpense}) ShowDlgItem(id, tax);
    // Any byte other than 'E' shows as Income.
    if (tax) CheckRadioButton(kIdIncome, kIdExpense, m_pCategory->m_Params[0] == 'E' ? kIdExpense : kIdIncome);
    return true;
}

void CDialogAddCategory::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kAddCategoryIdName, m_strName);
}

void CDialogAddCategory::OnOkButton()
{
    if (!UpdateData(true)) return;
    if (!RequireText(*this, kAddCategoryIdName, m_strName, "Category name not entered.")) return;
    // With no category, OK closes the dialog without storing anything.
    if (m_pCategory) {
        m_pCategory->m_sName = m_strName;
        // Only a tax category gets 'E' or 'I' written; other types keep their parameters.
        if (m_pCategory->m_cType == 'T') m_pCategory->m_Params[0] = IsDlgButtonChecked(kIdExpense) ? 'E' : 'I';
        // Opened by a store road, the category is stored now: refused or not written, the dialog stays.
        if (m_pDatabase && m_pDatabase->StoreFromDialog(m_pCategory) == 0) return;
    }
    EndDialog(ui::IDOK);
}
