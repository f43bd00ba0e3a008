/*
 * Edits the one price-list item that m_pItem points to, which must be set before the dialog runs;
 * with none it cancels at once. OnInitDialog copies the item's fields into the members, titles the
 * window and hides or relabels controls by the item's kind, and fills the combos; DoDataExchange
 * moves the members to and from the controls. OnOK checks the values, writes them back into the
 * item and stores it through StoreFromDialog, closing only when that succeeds. UpdateFlagControls
 * reads the two check boxes again and shows or hides the price and flag controls whenever either
 * is clicked. A refresh hold on the database is kept from init until destroy.
 */
#include "dialogs/DialogPricelistItem.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "platform/ui/ComboBox.h"
#include "records/PurchaseMoney.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kPricelistItemIdName = 1001;
constexpr int kPricelistItemIdPrice = 1003;
constexpr int kPricelistItemIdPackageOnly = 1004;
constexpr int kIdSelfSignIn = 1005;
constexpr int kPricelistItemIdNumberLabel = 1006;
constexpr int kPricelistItemIdPriceLabel = 1007;
constexpr int kPricelistItemIdDurationLabel = 1010;
constexpr int kPricelistItemIdDuration = 1013;
constexpr int kPricelistItemIdBallroom = 1070;
constexpr int kPricelistItemIdNumber = 1086;
constexpr int kPricelistItemIdBasicType = 1161;
constexpr int kPricelistItemIdTeacher = 1163;
constexpr int kPricelistItemIdNumberSpin = 1208;
constexpr int kIdTeacherLabel = 1414;
constexpr int kIdBallroomLabel = 1415;
constexpr int kPricelistItemIdOk = 1000;
constexpr uint32_t kPricelistItemHelpContext = 0x20000 + 215;

const ui::DialogTemplate kPricelistItemTemplate{215, "Price list item or block of items", 0, 0, {
    {ui::Ctl::Label, -1, "Name"},
    {ui::Ctl::Edit, kPricelistItemIdName, ""},
    {ui::Ctl::CheckBox, kPricelistItemIdPackageOnly, "Package only"},
    {ui::Ctl::Label, kPricelistItemIdPriceLabel, "Price"},
    {ui::Ctl::Edit, kPricelistItemIdPrice, ""},
    {ui::Ctl::Label, kPricelistItemIdNumberLabel, "Number"},
    {ui::Ctl::Edit, kPricelistItemIdNumber, ""},
    {ui::Ctl::Spin, kPricelistItemIdNumberSpin, "", ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT},
    {ui::Ctl::Label, -1, "Basic type"},
    {ui::Ctl::ComboBox, kPricelistItemIdBasicType, "", ui::CBS_DROPDOWN | ui::CBS_SORT},
    {ui::Ctl::Label, kIdTeacherLabel, "Teacher"},
    {ui::Ctl::ComboBox, kPricelistItemIdTeacher, "", ui::CBS_SORT},
    {ui::Ctl::Label, kIdBallroomLabel, "Ballroom"},
    {ui::Ctl::ComboBox, kPricelistItemIdBallroom, "", ui::CBS_DROPDOWN | ui::CBS_SORT},
    {ui::Ctl::Label, kPricelistItemIdDurationLabel, "Duration (Min.)"},
    {ui::Ctl::Edit, kPricelistItemIdDuration, ""},
    {ui::Ctl::CheckBox, kIdSelfSignIn, "Allow student self-sign-in"},
    {ui::Ctl::DefButton, kPricelistItemIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogPricelistItem::CDialogPricelistItem(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kPricelistItemTemplate, parent), m_pDB(database)
{
}

void CDialogPricelistItem::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kPricelistItemIdNumber, m_nNumber);
    dx.Text(kPricelistItemIdName, m_strName);
    dx.Check(kPricelistItemIdPackageOnly, m_bPackageOnly);
    dx.Text(kPricelistItemIdPrice, m_dPrice);
    dx.Text(kPricelistItemIdDuration, m_nDuration);
    dx.Check(kIdSelfSignIn, m_bSelfSignIn);
}

bool CDialogPricelistItem::OnInitDialog()
{
    m_Hold.Take(m_pDB);
    ui::Dialog::OnInitDialog();
    // The dialog ends with Cancel before any control is filled.
    if (!m_pItem) {
        EndDialog(ui::IDCANCEL);
        return false;
    }
    CPriceListItem& item = *m_pItem;
    // Kept for UpdateFlagControls and OnOK, which branch on it; kinds 's' and 0 keep the
    // template's title.
    m_cKind = item.m_cKind;
    switch (m_cKind) {
    case 'p': SetWindowText("Price list item or block of items scheduled for person"); break;
    case 'T': SetWindowText("Price list item or block of items for limited time"); break;
    case 'N': SetWindowText("Price list item or block of limited number of items"); break;
    case 'D': SetWindowText("Discount item"); break;
    default: break;
    }
    // The number spin runs from 1 to 1000.
    AttachSpin(*this, kPricelistItemIdNumber, kPricelistItemIdNumberSpin, 1, 1000);
    m_strName = item.m_sName;
    m_nNumber = item.m_nNumber;
    m_nDuration = static_cast<unsigned>(item.m_nDuration);
    // The flags are turned into 0 or 1 for the check boxes.
    m_bPackageOnly = item.m_cPackageOnly != 0 ? 1 : 0;
    m_bSelfSignIn = item.m_cSelfSignIn != 0 ? 1 : 0;
    // A discount never carries either flag: both are hidden and zeroed, so OnOK writes 0 for them.
    if (m_cKind == 'D') {
        ShowDlgItem(kPricelistItemIdPackageOnly, false);
        ShowDlgItem(kIdSelfSignIn, false);
        m_bPackageOnly = 0;
        m_bSelfSignIn = 0;
    }
    m_dPrice = item.m_dPrice;
    ui::ComboBox* basic = Combo(kPricelistItemIdBasicType);
    switch (m_cKind) {
    // The basic-type combo is filled by kind: kind 0 with 'm' categories, a discount with '$' and
    // 0 in place of 1, kind 'p' with 'B' and 'P', and every other kind ('s', 'T', 'N') with 'B'
    // and 'S'.
    case 0: m_pDB->FillCategoryComboBox(basic, 'm', item.m_nBasicType, 1, 0, NO_CODE); break;
    case 'D': m_pDB->FillCategoryComboBox(basic, '$', item.m_nBasicType, 0, 0, NO_CODE); break;
    case 'p': m_pDB->FillCategoryComboBox(basic, 'B', item.m_nBasicType, 1, 'P', NO_CODE); break;
    default: m_pDB->FillCategoryComboBox(basic, 'B', item.m_nBasicType, 1, 'S', NO_CODE); break;
    }
    if (m_cKind == 'T') SetDlgItemText(kPricelistItemIdNumberLabel, "Number\nof days");
    if (m_cKind == 'N') SetDlgItemText(kPricelistItemIdNumberLabel, "Number of\nactivities");
    if (m_cKind == 'D') {
        SetDlgItemText(kPricelistItemIdPriceLabel, "Amount");
        for (int id : {kPricelistItemIdNumberLabel, kPricelistItemIdNumber, kPricelistItemIdNumberSpin}) ShowDlgItem(id, false);
    }
    // Teacher, ballroom and duration belong only to kind 'p'; every other kind hides them and
    // their labels.
    if (m_cKind == 'p') {
        m_pDB->FillPersonTypeCombo(Combo(kPricelistItemIdTeacher), 'E', item.m_nTeacher);
        m_pDB->FillCategoryComboBox(Combo(kPricelistItemIdBallroom), 'R', item.m_nBallroom, 1, 0, NO_CODE);
    } else {
        for (int id : {kPricelistItemIdTeacher, kPricelistItemIdBallroom, kIdTeacherLabel, kIdBallroomLabel, kPricelistItemIdDuration, kPricelistItemIdDurationLabel})
            ShowDlgItem(id, false);
    }
    // The members go into the controls first, so that UpdateFlagControls reads the check boxes as
    // loaded and sets the visibility to match.
    UpdateData(false);
    UpdateFlagControls();
    return true;
}

void CDialogPricelistItem::OnDestroy()
{
    m_Hold.Release();
    ui::Dialog::OnDestroy();
}

void CDialogPricelistItem::UpdateFlagControls()
{
    // Both flags are read from the boxes, not from the members, since a click changes the box
    // before any data exchange.
    m_bPackageOnly = IsDlgButtonChecked(kPricelistItemIdPackageOnly) == 1 ? 1 : 0;
    m_bSelfSignIn = IsDlgButtonChecked(kIdSelfSignIn) == 1 ? 1 : 0;
    // A discount keeps the layout set in OnInitDialog.
    if (m_cKind == 'D') return;
    // Package only hides the price; for kind 'p' self sign-in and package only hide each other, so
    // with package only checked the price, its label and self sign-in are all hidden. Hiding a box
    // does not clear it.
    ShowDlgItem(kPricelistItemIdPrice, m_bPackageOnly == 0);
    ShowDlgItem(kPricelistItemIdPriceLabel, m_bPackageOnly == 0);
    ShowDlgItem(kIdSelfSignIn, m_cKind == 'p' && m_bPackageOnly == 0);
    if (m_cKind == 'p') ShowDlgItem(kPricelistItemIdPackageOnly, m_bSelfSignIn == 0);
}

void CDialogPricelistItem::OnOK()
{
    // Input that does not convert keeps the dialog open.
    if (!UpdateData(true)) return;
    // The typed or chosen basic type, with the item's own as fallback; NO_CODE means none is
    // chosen.
    const uint32_t basicType = GetTypedCode(Combo(kPricelistItemIdBasicType), m_pItem->m_nBasicType);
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
        GotoDlgCtrl(kPricelistItemIdPrice);
        return;
    }
    if (basicType == NO_CODE) {
        GetResponse("Basic type not selected", MB_OK);
        return;
    }
    // A discount's basic type 0 is a percentage.
    if (m_cKind == 'D' && basicType == 0 && m_dPrice > 100.0) {
        GetResponse(CPurchaseMoney::kPercentRange, MB_OK);
        GotoDlgCtrl(kPricelistItemIdPrice);
        return;
    }
    // Starts as the item's ballroom; for kind 'p' GetTypedBallroom may replace it or refuse, which
    // keeps the dialog open.
    uint32_t ballroom = m_pItem->m_nBallroom;
    if (m_cKind == 'p' && !GetTypedBallroom(*this, kPricelistItemIdBallroom, ballroom)) return;
    // Every check above returns before any field of the item is written.
    CPriceListItem& item = *m_pItem;
    item.m_sName = m_strName;
    item.m_nNumber = m_nNumber;
    item.m_nDuration = static_cast<int32_t>(m_nDuration);
    item.m_cPackageOnly = static_cast<uint8_t>(m_bPackageOnly);
    item.m_cSelfSignIn = static_cast<uint8_t>(m_bSelfSignIn);
    item.m_dPrice = m_dPrice;
    item.m_nBasicType = basicType;
    if (m_cKind == 'p') {
        // With no teacher chosen the item's teacher stays.
        item.m_nTeacher = GetSelectedCode(Combo(kPricelistItemIdTeacher), item.m_nTeacher);
        item.m_nBallroom = ballroom;
    }
    // Opened by a store road, the item is stored now: refused or not written (or the question
    // about the students booked on changed class dates cancelled), the dialog stays open.
    if (m_pDB->StoreFromDialog(m_pItem) == 0) return;
    EndDialog(ui::IDOK);
}

bool CDialogPricelistItem::OnCommand(int id, int code)
{
    switch (id) {
    case kPricelistItemIdOk:
        // The OK button has its own id, so only its clicks run OnOK.
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    case kPricelistItemIdPackageOnly:
    case kIdSelfSignIn:
        // Each click on either flag redoes the visibility.
        if (code == ui::BN_CLICKED) UpdateFlagControls();
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogPricelistItem::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kPricelistItemHelpContext)) return true;
    if (msg.message == ui::WM_KEYDOWN && MoveOnEnterKey(*this, msg)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
