/*
 * Chooses the default account category for four settings: payments to the studio, payments by the
 * studio, credits and refunds. Index i ties together a combo id, a settings key, a combo, its
 * shown code and its dangling flag. OnInitDialog shows each current default. OK writes only the
 * settings the clerk changed or that name a deleted category, then closes with IDOK.
 */
#include "dialogs/DialogDefaultAccounts.h"

#include "database/Database.h"
#include "dialogs/ComboCodes.h"

namespace {

constexpr int kDefaultAccountsIdOk = 1000;
// kComboIds and kSettings must keep the same order, because index i pairs combo i with setting i.
constexpr int kComboIds[4] = {1445, 1148, 1149, 1150};
constexpr uint32_t kSettings[4] = {param::kAccountPayments, param::kAccountPaymentsByStudio, param::kAccountCredits,
                                   param::kAccountRefunds};

const ui::DialogTemplate kDefaultAccountsTemplate{153, "Default Accounts", 194, 106, {
    {ui::Ctl::Label, -1, "For payments to studio"},
    {ui::Ctl::ComboBox, 1445, ""},
    {ui::Ctl::Label, -1, "For payments by studio"},
    {ui::Ctl::ComboBox, 1148, ""},
    {ui::Ctl::Label, -1, "For credits to students"},
    {ui::Ctl::ComboBox, 1149, ""},
    {ui::Ctl::Label, -1, "For refunds to students"},
    {ui::Ctl::ComboBox, 1150, ""},
    {ui::Ctl::DefButton, kDefaultAccountsIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogDefaultAccounts::CDialogDefaultAccounts(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kDefaultAccountsTemplate, parent, database, "CDialogDefaultAccounts", kDefaultAccountsIdOk)
{
}

bool CDialogDefaultAccounts::OnInitDialog()
{
    for (int i = 0; i < 4; ++i) SubclassDlgItem(kComboIds[i], m_Combos[i]);
    CRefreshHoldDialog::OnInitDialog();
    if (m_pDatabase == nullptr) return true;
    for (int i = 0; i < 4; ++i) {
        // A deleted category shows "<None>".
        const uint32_t code = m_pDatabase->GetDefaultAccount(kSettings[i]);
        m_pDatabase->FillCategoryComboBox(&m_Combos[i], 'A', code, 1, 0, NO_CODE);
        SelectCode(m_Combos[i], code, false);
        // This is the code shown at load, which OK compares against to see what the clerk changed.
        m_aShown[i] = GetSelectedCode(m_Combos[i]);
        // A deleted category, shown "<None>", is stored as none at OK, as if the clerk chose it.
        const uint32_t stored = m_pDatabase->m_Parameters.GetUInt(kSettings[i]);
        m_bDangling[i] = stored != 0 && stored != NO_CODE && stored != m_aShown[i];
    }
    return true;
}

bool CDialogDefaultAccounts::OnCommand(int id, int code)
{
    if (id == kDefaultAccountsIdOk && code == ui::BN_CLICKED) {
        OnOkButton();
        return true;
    }
    return CRefreshHoldDialog::OnCommand(id, code);
}

void CDialogDefaultAccounts::OnOkButton()
{
    if (m_pDatabase == nullptr) return;
    uint32_t chosen[4];
    for (int i = 0; i < 4; ++i) chosen[i] = GetSelectedCode(m_Combos[i]);
    // Only the accounts the clerk changed go onto the Parameters record as the other desks left
    // it: an account chosen at another desk meanwhile stays.
    bool write[4];
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        // For example, if setting 1 shows category 7 and the clerk leaves it, nothing is written
        // for it. If the clerk picks 9, then 9 is written. If the stored category was deleted, the
        // setting is written even when the clerk left the combo alone.
        write[i] = chosen[i] != m_aShown[i] || m_bDangling[i];
        changed = changed || write[i];
    }
    if (changed)
        m_pDatabase->SaveParameterFields([&](stParameters& p) {
            for (int i = 0; i < 4; ++i)
                if (write[i]) p.SetUInt(kSettings[i], chosen[i]);
            return true;
        });
    // The dialog ends with IDOK even when nothing was written.
    EndDialog(ui::IDOK);
}
