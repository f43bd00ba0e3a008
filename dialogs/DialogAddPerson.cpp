/*
 * Lets the user look for an existing person before adding a new one. At init it copies the "Last,
 * First" name and code of each type 'C' person in the person table into three parallel vectors,
 * the third holding the folded names. Each edit of the last name refills the list with the names
 * whose folded form starts with the folded typed text, and each list item carries its person code.
 * Select ends the dialog with that code; Add new ends it with kResultNew or, when an exact name
 * match is kept rather than duplicated, with the existing code. From the first show until destroy
 * the dialog holds the database refresh off under one label.
 */
#include "dialogs/DialogAddPerson.h"

#include "widgets/ControlHelpers.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"
#include "platform/ui/ListBox.h"

#include <cctype>

namespace {

// Template 301 gives no control IDOK, so the dialog ends only through the two action buttons and
// Cancel.
const ui::DialogTemplate kAddPersonTemplate{301, "Add person to or select from database", 295, 117, {
    {ui::Ctl::Label, -1, "Last name"},
    {ui::Ctl::Edit, CDialogAddPerson::kIdLastName, ""},
    {ui::Ctl::Label, -1, "First name"},
    {ui::Ctl::Edit, CDialogAddPerson::kIdFirstName, ""},
    {ui::Ctl::Label, -1, "Similar names in database"},
    {ui::Ctl::ListBox, CDialogAddPerson::kIdList, ""},
    {ui::Ctl::Button, CDialogAddPerson::kIdAddNew, "Add new person"},
    {ui::Ctl::Button, CDialogAddPerson::kIdSelect, "Select from database"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// The help context is this template's number, 301, added to 0x20000.
constexpr uint32_t kAddPersonHelpContext = 0x20000 + 301;
// The same label goes to DisableRefreshOn and DisableRefreshOff, so the two calls pair up.
const char* const kAddPersonRefreshLabel = "CDialogAddPerson";

// Names are compared by their letters, as they are sorted: case and accents folded.
std::string Folded(const std::string& text) { return host::FoldLetters(text); }

}  // namespace

CDialogAddPerson::CDialogAddPerson(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kAddPersonTemplate, parent), m_pDB(database)
{
}

void CDialogAddPerson::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kIdFirstName, m_strFirstName);
    dx.Text(kIdLastName, m_strLastName);
}

bool CDialogAddPerson::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // Cleared first, so a second init does not append the persons twice.
    m_aNames.clear();
    m_aFoldedNames.clear();
    m_aCodes.clear();
    if (m_pDB) {
        if (const std::vector<stIndex>* persons = m_pDB->GetItemList(TABLE_PERSON)) {
            for (const stIndex& e : *persons) {
                const CPerson* p = static_cast<const CPerson*>(e.pItem);
                // Skips empty entries and persons of any type but 'C', so an index i means the
                // same person in names and codes.
                if (!p || p->m_cType != 'C') continue;
                // For example, last name Smith and first name Ann give "Smith, Ann".
                m_aNames.push_back(Format("%s, %s", p->m_sLastName.c_str(), p->m_sFirstName.c_str()));
                m_aCodes.push_back(p->m_nCode);
            }
        }
    }
    // Folded in a second pass in the same order, which keeps the folded list aligned with names
    // and codes.
    for (const std::string& name : m_aNames) m_aFoldedNames.push_back(Folded(name));
    return true;
}

void CDialogAddPerson::OnLastNameChanged()
{
    ui::ListBox* list = List(kIdList);
    if (!list) return;
    list->ResetContent();
    // Reads the edits into the members so the new last name text is used.
    UpdateData(true);
    // An empty last name leaves the list empty rather than listing everyone.
    if (m_strLastName.empty()) return;
    const std::string typed = Folded(m_strLastName);
    for (size_t i = 0; i < m_aNames.size(); ++i) {
        // A prefix match on folded text: typed "smi" lists "Smith, Ann", and the item data set
        // here is the code that OnSelect returns.
        if (m_aNames[i].size() >= typed.size() && m_aFoldedNames[i].compare(0, typed.size(), typed) == 0)
            list->SetItemData(list->AddString(m_aNames[i]), static_cast<intptr_t>(m_aCodes[i]));
    }
}

void CDialogAddPerson::OnSelect()
{
    ui::ListBox* list = List(kIdList);
    if (!list) return;
    const int selected = list->GetCurSel();
    // Nothing is picked: the user is told and the dialog stays open.
    if (selected < 0) {
        GetResponse("No item selected");
        return;
    }
    const intptr_t code = list->GetItemData(selected);
    // Item data of 0, -1 or all ones is not taken as a person, and the dialog stays open without a
    // message.
    if (code == 0 || code == -1 || static_cast<uint32_t>(code) == 0xFFFFFFFFu) return;
    // The dialog's result is the person code.
    EndDialog(static_cast<int>(code));
}

void CDialogAddPerson::OnAddNew()
{
    UpdateData(true);
    // Stops when RequireText reports the last name missing, using the given message.
    if (!RequireText(*this, kIdLastName, m_strLastName, "Student's name not entered.")) return;
    // Built in the same "Last, First" form as the stored names, so whole names are compared.
    const std::string wanted = Folded(Format("%s, %s", m_strLastName.c_str(), m_strFirstName.c_str()));
    for (size_t i = 0; i < m_aFoldedNames.size(); ++i) {
        if (m_aFoldedNames[i] != wanted) continue;
        // A match whose code is all ones ends the search, and a new person is added without
        // asking.
        if (m_aCodes[i] == 0xFFFFFFFFu) break;
        const int answer = GetResponse(Format("Person %s %s is already in database. Do you want to add a new person "
                                              "with the same name?",
                                              m_strFirstName.c_str(), m_strLastName.c_str()),
                                       MB_YESNO);
        // Only the first matching name is asked about: Yes adds a new person, No returns the
        // existing person's code.
        EndDialog(answer == IDYES ? kResultNew : static_cast<int>(m_aCodes[i]));
        return;
    }
    // With no exact match, a new person is added with the typed names.
    EndDialog(kResultNew);
}

// Enter without a focused push button lands here: it must not end the dialog with 1.
void CDialogAddPerson::OnOK() {}

void CDialogAddPerson::OnCancel() { EndDialog(kResultCancel); }

bool CDialogAddPerson::OnCommand(int id, int code)
{
    switch (id) {
    case kIdLastName:
        // Only a text change refills the list and counts as handled; other edit notices are
        // returned as unhandled.
        if (code == ui::EN_CHANGE) OnLastNameChanged();
        return code == ui::EN_CHANGE;
    case kIdList:
        // A double-click selects just like the Select button; other list notices are left
        // unhandled.
        if (code == ui::LBN_DBLCLK) {
            OnSelect();
            return true;
        }
        return false;
    case kIdSelect:
        // Every notice from the two action buttons counts as handled, but only a click acts.
        if (code == ui::BN_CLICKED) OnSelect();
        return true;
    case kIdAddNew:
        if (code == ui::BN_CLICKED) OnAddNew();
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

void CDialogAddPerson::OnShowWindow(bool show)
{
    ui::Dialog::OnShowWindow(show);
    // The flag makes the hold be taken once, however often the window is shown.
    if (show && !m_bRefreshHeld && m_pDB) {
        m_pDB->DisableRefreshOn(kAddPersonRefreshLabel);
        m_bRefreshHeld = true;
    }
}

void CDialogAddPerson::OnDestroy()
{
    ui::Dialog::OnDestroy();
    // Releases only a hold this dialog took, so On and Off stay balanced.
    if (m_bRefreshHeld && m_pDB) {
        m_pDB->DisableRefreshOff(kAddPersonRefreshLabel);
        m_bRefreshHeld = false;
    }
}

bool CDialogAddPerson::PreTranslateMessage(const ui::Msg& msg)
{
    // F1 opens the dialog's help topic and is consumed.
    if (msg.message == ui::WM_KEYDOWN && msg.wParam == static_cast<uintptr_t>(ui::VK_F1)) {
        ShowHelpTopic(kAddPersonHelpContext);
        return true;
    }
    return ui::Dialog::PreTranslateMessage(msg);
}
