/*
 * Edits one price-list item that the studio schedules, together with its list of pre-scheduled
 * dates. OnInitDialog copies the record behind m_pItem into the member fields and fills the
 * teacher, basic-type and ballroom combos from the database. DoDataExchange then moves those
 * fields to and from the controls. The date buttons change m_pItem->m_Dates at once, and
 * FillDateList redraws the list after every change. OnOK checks the form, writes the fields into
 * the record and asks the database to store it, closing only when that succeeds. m_Hold is taken
 * on init and released on destroy.
 */
#include "dialogs/DialogPricelistStudioItem.h"

#include "common/DateTime.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogGetDate.h"
#include "platform/host/Format.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "widgets/ControlHelpers.h"
#include "widgets/Prompts.h"

#include <algorithm>

namespace {

constexpr int kPricelistStudioItemIdName = 1001;
constexpr int kPricelistStudioItemIdPrice = 1003;
constexpr int kPricelistStudioItemIdPackageOnly = 1004;
constexpr int kPricelistStudioItemIdNumberLabel = 1006;
constexpr int kPricelistStudioItemIdPriceLabel = 1007;
constexpr int kPricelistStudioItemIdDurationLabel = 1010;
constexpr int kPricelistStudioItemIdDuration = 1013;
constexpr int kPricelistStudioItemIdBallroom = 1070;
constexpr int kPricelistStudioItemIdNumber = 1086;
constexpr int kPricelistStudioItemIdBasicType = 1161;
constexpr int kPricelistStudioItemIdTeacher = 1163;
constexpr int kPricelistStudioItemIdNumberSpin = 1208;
constexpr int kIdDates = 1402;
constexpr int kIdAddDate = 1403;
constexpr int kIdEditDate = 1017;
constexpr int kIdDeleteDate = 1404;
constexpr int kIdDeleteAll = 1405;
constexpr int kIdWeekly = 1019;
constexpr int kIdDaily = 1018;
constexpr int kPricelistStudioItemIdOk = 1000;
// Upper bound for Number, shared by the spin range and ReadNumber's check so that a spun value and
// a typed value meet the same limit.
constexpr int kMaxNumber = 1000;
// Help context passed to HandleHelpKey in PreTranslateMessage.
constexpr uint32_t kPricelistStudioItemHelpContext = 0x20000 + 309;

// The spin directly follows the Number edit, which UDS_AUTOBUDDY takes as its buddy, with
// UDS_SETBUDDYINT writing the value into it.
const ui::DialogTemplate kStudioItemTemplate{309, "Price list item or block of items schedulable by studio", 0, 0, {
    {ui::Ctl::Label, -1, "Name"},
    {ui::Ctl::Edit, kPricelistStudioItemIdName, ""},
    {ui::Ctl::CheckBox, kPricelistStudioItemIdPackageOnly, "Package only"},
    {ui::Ctl::Label, kPricelistStudioItemIdPriceLabel, "Price"},
    {ui::Ctl::Edit, kPricelistStudioItemIdPrice, ""},
    {ui::Ctl::Label, kPricelistStudioItemIdNumberLabel, "Number"},
    {ui::Ctl::Edit, kPricelistStudioItemIdNumber, ""},
    {ui::Ctl::Spin, kPricelistStudioItemIdNumberSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Basic type"},
    {ui::Ctl::ComboBox, kPricelistStudioItemIdBasicType, "", ui::CBS_DROPDOWN | ui::CBS_SORT},
    {ui::Ctl::Label, -1, "Teacher"},
    {ui::Ctl::ComboBox, kPricelistStudioItemIdTeacher, "", ui::CBS_SORT},
    {ui::Ctl::Label, -1, "Ballroom"},
    {ui::Ctl::ComboBox, kPricelistStudioItemIdBallroom, "", ui::CBS_DROPDOWN | ui::CBS_SORT},
    {ui::Ctl::Label, kPricelistStudioItemIdDurationLabel, "Duration (Min.)"},
    {ui::Ctl::Edit, kPricelistStudioItemIdDuration, ""},
    {ui::Ctl::GroupBox, -1, "Pre-schedule dates"},
    {ui::Ctl::ListBox, kIdDates, ""},
    {ui::Ctl::Button, kIdAddDate, "Add"},
    {ui::Ctl::Button, kIdEditDate, "Edit"},
    {ui::Ctl::Button, kIdDeleteDate, "Delete"},
    {ui::Ctl::Button, kIdDeleteAll, "Delete all"},
    {ui::Ctl::Button, kIdWeekly, "Make weekly"},
    {ui::Ctl::Button, kIdDaily, "Make daily"},
    {ui::Ctl::DefButton, kPricelistStudioItemIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogPricelistStudioItem::CDialogPricelistStudioItem(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kStudioItemTemplate, parent), m_pDB(database)
{
}

void CDialogPricelistStudioItem::DoDataExchange(ui::DataExchange& dx)
{
    // Only number, name, package-only flag, price and duration pass through here. Teacher, basic
    // type and ballroom are read from their combos in OnOK, and the dates live in the record
    // itself.
    dx.Text(kPricelistStudioItemIdNumber, m_nNumber);
    dx.Text(kPricelistStudioItemIdName, m_strName);
    dx.Check(kPricelistStudioItemIdPackageOnly, m_bPackageOnly);
    dx.Text(kPricelistStudioItemIdPrice, m_dPrice);
    dx.Text(kPricelistStudioItemIdDuration, m_nDuration);
}

bool CDialogPricelistStudioItem::OnInitDialog()
{
    // Paired with Release in OnDestroy.
    m_Hold.Take(m_pDB);
    ui::Dialog::OnInitDialog();
    // Without a record there is nothing to edit, so the dialog closes as cancelled.
    if (!m_pItem) {
        EndDialog(ui::IDCANCEL);
        return false;
    }
    CPriceListItem& item = *m_pItem;
    m_strName = item.m_sName;
    m_nNumber = item.m_nNumber;
    m_nDuration = static_cast<unsigned>(item.m_nDuration);
    // Any nonzero stored flag shows as checked; for example, a stored 2 becomes 1.
    m_bPackageOnly = item.m_cPackageOnly != 0 ? 1 : 0;
    m_dPrice = item.m_dPrice;
    // The spin range of 1 to kMaxNumber matches ReadNumber's upper limit.
    AttachSpin(*this, kPricelistStudioItemIdNumber, kPricelistStudioItemIdNumberSpin, 1, kMaxNumber);
    // Each combo is preselected with the record's current code.
    m_pDB->FillPersonTypeCombo(Combo(kPricelistStudioItemIdTeacher), 'E', item.m_nTeacher);
    m_pDB->FillCategoryComboBox(Combo(kPricelistStudioItemIdBasicType), 'B', item.m_nBasicType, 1, 'S', NO_CODE);
    m_pDB->FillCategoryComboBox(Combo(kPricelistStudioItemIdBallroom), 'R', item.m_nBallroom, 1, 0, NO_CODE);
    FillDateList();
    // UpdatePriceControls reads the check box itself, so it must run after this transfer has set
    // it.
    UpdateData(false);
    UpdatePriceControls();
    return true;
}

void CDialogPricelistStudioItem::OnDestroy()
{
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

void CDialogPricelistStudioItem::UpdatePriceControls()
{
    // Reads the check box directly rather than through UpdateData, so each click updates the form
    // without validating the other fields. The price and its label hide while the box is checked.
    m_bPackageOnly = IsDlgButtonChecked(kPricelistStudioItemIdPackageOnly) == 1 ? 1 : 0;
    ShowDlgItem(kPricelistStudioItemIdPrice, m_bPackageOnly == 0);
    ShowDlgItem(kPricelistStudioItemIdPriceLabel, m_bPackageOnly == 0);
}

void CDialogPricelistStudioItem::FillDateList()
{
    ui::ListBox* list = List(kIdDates);
    if (!list || !m_pItem) return;
    list->ResetContent();
    // Sorting the record's own vector keeps the dates in time order. Each row's item data is its
    // index in the sorted vector, which EditDate, DeleteDate and MakeDateSeries use to reach the
    // date.
    std::sort(m_pItem->m_Dates.begin(), m_pItem->m_Dates.end());
    for (size_t i = 0; i < m_pItem->m_Dates.size(); ++i) {
        const int at = list->AddString(FormatDateTime(m_pItem->m_Dates[i], "%A %B %d, %Y, %I:%M%p"));
        list->SetItemData(at, static_cast<intptr_t>(i));
    }
}

bool CDialogPricelistStudioItem::ReadNumber(int& number)
{
    bool ok = false;
    // ok reports whether the text parsed as an integer.
    number = GetDlgItemInt(kPricelistStudioItemIdNumber, &ok);
    if (!ok) {
        GetResponse("Please enter an integer.", MB_OK);
        return false;
    }
    // Only the upper limit is checked here. AddDate and MakeDateSeries compare small values
    // themselves; for example, Number 0 makes AddDate refuse, because any date count is at least
    // 0.
    if (number > kMaxNumber) {
        GetResponse("Please enter an integer between 1 and 1000.", MB_OK);
        return false;
    }
    return true;
}

void CDialogPricelistStudioItem::AddDate()
{
    int number = 0;
    if (!ReadNumber(number)) return;
    // Uses the typed Number rather than m_nNumber, which only updates on OK. With Number 3 and
    // three dates already listed, a fourth date is refused.
    if (static_cast<int>(m_pItem->m_Dates.size()) >= number) {
        GetResponse("Can't specify more dates than number of items.", MB_OK);
        return;
    }
    CDialogGetDate dialog(m_pDB);
    // Asks for the time of day as well as the date.
    dialog.m_nWithTime = 1;
    if (dialog.DoModal() == ui::IDCANCEL) return;
    // The new date is appended, and FillDateList then sorts it into place.
    m_pItem->m_Dates.push_back(dialog.m_dDate);
    FillDateList();
}

void CDialogPricelistStudioItem::EditDate()
{
    ui::ListBox* list = List(kIdDates);
    if (!list) return;
    const intptr_t index = GetListSelData(*list, "No item selected");
    // Bounds the stored index before it touches the vector.
    if (index < 0 || static_cast<size_t>(index) >= m_pItem->m_Dates.size()) return;
    CDialogGetDate dialog(m_pDB);
    dialog.m_nWithTime = 1;
    // The date dialog opens on the stored date; Cancel leaves that date unchanged.
    dialog.m_dDate = m_pItem->m_Dates[static_cast<size_t>(index)];
    if (dialog.DoModal() == ui::IDCANCEL) return;
    m_pItem->m_Dates[static_cast<size_t>(index)] = dialog.m_dDate;
    FillDateList();
}

void CDialogPricelistStudioItem::DeleteDate()
{
    ui::ListBox* list = List(kIdDates);
    if (!list) return;
    const intptr_t index = GetListSelData(*list, "No item selected");
    if (index < 0 || static_cast<size_t>(index) >= m_pItem->m_Dates.size()) return;
    // Erasing shifts the later dates down, so the list is refilled to renumber the row indices.
    m_pItem->m_Dates.erase(m_pItem->m_Dates.begin() + index);
    FillDateList();
}

void CDialogPricelistStudioItem::MakeDateSeries(int days)
{
    // The series starts from an existing date, so at least one date is needed.
    if (m_pItem->m_Dates.empty()) {
        GetResponse("Start date not specified. You must specify at least one date to use as start date.", MB_OK);
        return;
    }
    int number = 0;
    if (!ReadNumber(number)) return;
    // A series of one date would only drop the others.
    if (number < 2) {
        GetResponse(Format("Number is %d, so there is no series to make. Set Number to how many dates the class "
                           "has, then press \"%s\" again.",
                           number, days == 7 ? "Make weekly" : "Make daily"),
                    MB_OK);
        GotoDlgCtrl(kPricelistStudioItemIdNumber);
        return;
    }
    ui::ListBox* list = List(kIdDates);
    // The start is the selected date if there is one, otherwise the first date, which is the
    // earliest because the vector is kept sorted.
    const int selected = list ? list->GetCurSel() : -1;
    DATE date = selected >= 0 && static_cast<size_t>(list->GetItemData(selected)) < m_pItem->m_Dates.size()
                    ? m_pItem->m_Dates[static_cast<size_t>(list->GetItemData(selected))]
                    : m_pItem->m_Dates.front();
    // Clearing first makes the series replace every existing date, including any that fall before
    // or after the start. For example, weekly with Number 3, starting from a Monday at 10:00,
    // gives that Monday and the next two Mondays, all at 10:00.
    m_pItem->m_Dates.clear();
    for (int i = 0; i < number; ++i) {
        m_pItem->m_Dates.push_back(date);
        date = AddToDate(date, days, 0, 0, 0);
    }
    FillDateList();
}

void CDialogPricelistStudioItem::OnOK()
{
    // UpdateData reports its own conversion errors. After it, the checks run in this order: name,
    // number, price, basic type, ballroom. Each one stops at the first failure and leaves the
    // dialog open.
    if (!UpdateData(true)) return;
    // NO_CODE back from the basic-type combo means no type was chosen, which is refused below.
    const uint32_t basicType = GetTypedCode(Combo(kPricelistStudioItemIdBasicType), m_pItem->m_nBasicType);
    if (m_strName.empty()) {
        GetResponse("Item name not provided", MB_OK);
        return;
    }
    if (m_nNumber < 1) {
        GetResponse("Number not provided", MB_OK);
        return;
    }
    if (m_dPrice < 0.0) {
        GetResponse("Price can not be negative", MB_OK);
        GotoDlgCtrl(kPricelistStudioItemIdPrice);
        return;
    }
    if (basicType == NO_CODE) {
        GetResponse("Basic type not selected", MB_OK);
        return;
    }
    // Starts from the stored ballroom; if GetTypedBallroom returns false, the dialog stays open.
    uint32_t ballroom = m_pItem->m_nBallroom;
    if (!GetTypedBallroom(*this, kPricelistStudioItemIdBallroom, ballroom)) return;
    // The record is written only after every check has passed, so a refused OK leaves these fields
    // as they were. The dates are the exception, since they already changed.
    CPriceListItem& item = *m_pItem;
    item.m_sName = m_strName;
    item.m_nNumber = m_nNumber;
    item.m_nDuration = static_cast<int32_t>(m_nDuration);
    item.m_cPackageOnly = static_cast<uint8_t>(m_bPackageOnly);
    item.m_dPrice = m_dPrice;
    item.m_nTeacher = GetSelectedCode(Combo(kPricelistStudioItemIdTeacher), item.m_nTeacher);
    item.m_nBasicType = basicType;
    item.m_nBallroom = ballroom;
    // Opened by a store road, the item is stored now: refused or not written (or the question
    // about the students booked on changed class dates cancelled), the dialog stays open.
    if (m_pDB->StoreFromDialog(m_pItem) == 0) return;
    EndDialog(ui::IDOK);
}

bool CDialogPricelistStudioItem::OnCommand(int id, int code)
{
    // Handled before the BN_CLICKED filter, so every notification from this box is consumed here,
    // and only a click updates the price controls.
    if (id == kPricelistStudioItemIdPackageOnly) {
        if (code == ui::BN_CLICKED) UpdatePriceControls();
        return true;
    }
    if (code != ui::BN_CLICKED) return ui::Dialog::OnCommand(id, code);
    switch (id) {
    // The OK button has its own ID, so it is dispatched here to OnOK.
    case kPricelistStudioItemIdOk: OnOK(); return true;
    case kIdAddDate: AddDate(); return true;
    case kIdEditDate: EditDate(); return true;
    case kIdDeleteDate: DeleteDate(); return true;
    // Empties the record's dates at once, without asking.
    case kIdDeleteAll:
        m_pItem->m_Dates.clear();
        FillDateList();
        return true;
    case kIdWeekly: MakeDateSeries(7); return true;
    case kIdDaily: MakeDateSeries(1); return true;
    default: return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogPricelistStudioItem::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kPricelistStudioItemHelpContext)) return true;
    // Enter key presses go to MoveOnEnterKey first; when it handles one, the message goes no
    // further.
    if (msg.message == ui::WM_KEYDOWN && MoveOnEnterKey(*this, msg)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
