/*
 * A property page listing a person's calls and visits from m_pPerson->m_Interviews, one line per
 * interview, with each line's item data holding its index in that vector. m_nLoaded marks the list
 * as filled. OnSetActive loads when it is not 1, and leaving the page, OK and Cancel reset it so
 * the next activation rebuilds the list. Add, Edit, Delete and a double click work on the vector
 * directly, through SelectedInterview or CDialogContact. Each then calls Load again so the item
 * data matches the changed vector.
 */
#include "dialogs/DialogInterviewList.h"

#include <memory>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/DialogContact.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"
#include "widgets/ControlHelpers.h"

namespace {

const ui::DialogTemplate kInterviewListTemplate{202, "Calls and interviews", 391, 218, {
    {ui::Ctl::ListBox, CDialogInterviewList::kIdList, ""},
    {ui::Ctl::Button, CDialogInterviewList::kIdAdd, "Add"},
    {ui::Ctl::Button, CDialogInterviewList::kIdEdit, "Edit"},
    {ui::Ctl::Button, CDialogInterviewList::kIdDelete, "Delete"},
}};

}  // namespace

CDialogInterviewList::CDialogInterviewList(CDatabase* database)
    : CRecordPage(kInterviewListTemplate), m_pDatabase(database)
{
}

bool CDialogInterviewList::OnSetActive()
{
    if (m_nLoaded != 1) Load();
    return ui::PropertyPage::OnSetActive();
}

bool CDialogInterviewList::OnKillActive()
{
    m_nLoaded = 0;
    return ui::PropertyPage::OnKillActive();
}

void CDialogInterviewList::OnOK()
{
    m_nLoaded = 0;
    ui::PropertyPage::OnOK();
}

void CDialogInterviewList::OnCancel()
{
    m_nLoaded = 0;
    ui::PropertyPage::OnCancel();
}

bool CDialogInterviewList::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, 0x20000u + 202u)) return true;
    return ui::PropertyPage::PreTranslateMessage(msg);
}

void CDialogInterviewList::Load()
{
    m_nLoaded = 1;
    ui::ListBox* list = List(kIdList);
    // m_nLoaded is already 1 even when the list or person is missing, so OnSetActive will not
    // retry until the page is left.
    if (list == nullptr || m_pPerson == nullptr) return;
    list->ResetContent();
    for (size_t i = 0; i < m_pPerson->m_Interviews.size(); ++i) {
        const CInterview& interview = *m_pPerson->m_Interviews[i];
        const std::string when = FormatDateTime(interview.m_dDate, "%A %B %d, %Y, %I:%M%p");
        // Kind 'P' reads as Phone and every other kind as Visit, followed by the weekday, month
        // name, day, year and 12-hour time from the format above.
        const std::string text = interview.m_cKind == 'P' ? Format("Phone %s ", when.c_str()) : Format("Visit %s ", when.c_str());
        // Storing i at the position AddString returns keeps each line tied to its vector index
        // wherever the line lands in the list.
        list->SetItemData(list->AddString(text), static_cast<intptr_t>(i));
    }
}

bool CDialogInterviewList::OnPageCommand(int id, int code)
{
    // A double click on a line edits it exactly as the Edit button does.
    if (id == kIdList && code == ui::LBN_DBLCLK) {
        OnEdit();
        return true;
    }
    // Any notification other than a click goes to the base handler, so only clicks reach the three
    // buttons.
    if (code != ui::BN_CLICKED) return ui::PropertyPage::OnCommand(id, code);
    switch (id) {
    case kIdAdd: OnAdd(); return true;
    case kIdEdit: OnEdit(); return true;
    case kIdDelete: OnDelete(); return true;
    default: return ui::PropertyPage::OnCommand(id, code);
    }
}

int CDialogInterviewList::SelectedInterview()
{
    ui::ListBox* list = List(kIdList);
    const int at = list ? list->GetCurSel() : -1;
    if (at >= 0 && m_pPerson != nullptr) {
        // The stored index is checked against the current size, so a line out of step with the
        // vector yields the message and -1 rather than an out-of-range access.
        const auto index = static_cast<size_t>(list->GetItemData(at));
        if (index < m_pPerson->m_Interviews.size()) return static_cast<int>(index);
    }
    // The same message shows when the list box is missing or m_pPerson is null.
    GetResponse("No item selected", MB_OK);
    return -1;
}

void CDialogInterviewList::OnAdd()
{
    if (m_pPerson == nullptr) return;
    // The new interview is owned here until OK. On any other result the unique_ptr frees it and
    // the person's vector is untouched.
    auto interview = std::make_unique<CInterview>();
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("CDialogInterviewList::OnAdd() person pointer %u, code %u\n",
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_pPerson)), m_pPerson->m_nCode);
    CDialogContact dialog(m_pDatabase, this);
    dialog.m_pInterview = interview.get();
    dialog.m_bNewRecord = true;
    if (dialog.DoModal() != ui::IDOK) return;
    // The interview is appended only after IDOK, so it takes the last index, and Load then shows
    // it.
    m_pPerson->m_Interviews.push_back(std::move(interview));
    Load();
}

void CDialogInterviewList::OnEdit()
{
    const int index = SelectedInterview();
    if (index < 0) return;
    CDialogContact dialog(m_pDatabase, this);
    // The contact dialog edits the stored interview in place through the raw pointer while the
    // vector keeps ownership.
    dialog.m_pInterview = m_pPerson->m_Interviews[static_cast<size_t>(index)].get();
    if (dialog.DoModal() == ui::IDOK) Load();
}

void CDialogInterviewList::OnDelete()
{
    const int index = SelectedInterview();
    if (index < 0) return;
    // Erasing shifts every later index down by one, which is why Load must rebuild all item data
    // afterwards.
    m_pPerson->m_Interviews.erase(m_pPerson->m_Interviews.begin() + index);
    Load();
}

void CDialogInterviewList::TakeIn(uint8_t)
{
    // The interviews of the sheet's own copy of the person, which no other desk changes.
}
