/*
 * Edits nine text fields of a person. OnInitDialog copies them from m_pPerson into m_aTexts before
 * calling the base OnInitDialog, data exchange moves m_aTexts to and from the edits, and OK copies
 * them back. CRefreshHoldDialog is the base, given the database, this dialog's name and the OK id.
 * With a person and a database, OK then stores the person, and a zero result keeps the dialog
 * open.
 */
#include "dialogs/DialogNewCustomer.h"

#include "database/Database.h"
#include "platform/ui/DataExchange.h"
#include "records/Person.h"

namespace {

constexpr int kNewCustomerIdOk = 1000;
// The order matches Field: position i pairs edit kEditIds[i] with the person member at fields[i].
constexpr int kEditIds[9] = {1023, 1024, 1029, 1031, 1033, 1036, 1037, 1038, 1045};

const ui::DialogTemplate kNewCustomerTemplate{308, "Person data", 271, 129, {
    {ui::Ctl::Label, -1, "Last name"},
    {ui::Ctl::Edit, 1023, ""},
    {ui::Ctl::Label, -1, "First name"},
    {ui::Ctl::Edit, 1024, ""},
    {ui::Ctl::Label, -1, "Address line 1"},
    {ui::Ctl::Edit, 1029, ""},
    {ui::Ctl::Label, -1, "Address line 2"},
    {ui::Ctl::Edit, 1031, ""},
    {ui::Ctl::Label, -1, "City"},
    {ui::Ctl::Edit, 1033, ""},
    {ui::Ctl::Label, -1, "State"},
    {ui::Ctl::Edit, 1036, ""},
    {ui::Ctl::Label, -1, "ZIP"},
    {ui::Ctl::Edit, 1037, ""},
    {ui::Ctl::Label, -1, "Home\nPhone"},
    {ui::Ctl::Edit, 1038, ""},
    {ui::Ctl::Label, -1, "Email"},
    {ui::Ctl::Edit, 1045, ""},
    {ui::Ctl::DefButton, kNewCustomerIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// The nine fields of the form, in the order of its edits.
std::string* Field(CPerson& p, int i)
{
    // The array is built on each call from the given person. i must be 0 to 8, which every
    // caller's loop keeps.
    std::string* fields[9] = {&p.m_sLastName, &p.m_sFirstName, &p.m_sAddress1, &p.m_sAddress2, &p.m_sCity,
                              &p.m_sState,    &p.m_sZip,       &p.m_sPhone1,   &p.m_sEmail};
    return fields[i];
}

}  // namespace

CDialogNewCustomer::CDialogNewCustomer(CDatabase* database, ui::Window* parent)
    : CRefreshHoldDialog(kNewCustomerTemplate, parent, database, "CDialogNewCustomer", kNewCustomerIdOk)
{
    // Return in any field takes the form, as in the other Person data dialogs.
    m_bReturnMovesOn = false;
}

bool CDialogNewCustomer::OnInitDialog()
{
    // Without a person the texts keep their default values, and OK later writes nothing back.
    if (m_pPerson)
        for (int i = 0; i < 9; ++i) m_aTexts[i] = *Field(*m_pPerson, i);
    return CRefreshHoldDialog::OnInitDialog();
}

void CDialogNewCustomer::DoDataExchange(ui::DataExchange& dx)
{
    for (int i = 0; i < 9; ++i) dx.Text(kEditIds[i], m_aTexts[i]);
}

bool CDialogNewCustomer::OnCommand(int id, int code)
{
    if (id == kNewCustomerIdOk && code == ui::BN_CLICKED) {
        OnOkButton();
        return true;
    }
    return CRefreshHoldDialog::OnCommand(id, code);
}

void CDialogNewCustomer::OnOkButton()
{
    // UpdateData(true) moves the edits into m_aTexts. A false result keeps the dialog open with
    // nothing written to the person.
    if (!UpdateData(true)) return;
    if (m_pPerson)
        for (int i = 0; i < 9; ++i) *Field(*m_pPerson, i) = m_aTexts[i];
    // Opened by a store road, the person is stored now: refused or not written, the dialog stays.
    if (m_pPerson && m_pDatabase && m_pDatabase->StoreFromDialog(m_pPerson) == 0) return;
    // Reached when there is no person or no database, or when the store returned nonzero.
    EndDialog(ui::IDOK);
}
