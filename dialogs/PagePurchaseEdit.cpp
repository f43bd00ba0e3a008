/*
 * The purchase page of a sheet: it edits one purchase's people, categories, reference interview,
 * description, price, dates, pricing mode and item contents. OnInitDialog fills the combos from
 * the stored purchase, and OnEnterPage (run from OnSetActive) sets the pricing radios and the
 * contents list, once per visit as guarded by m_bEntered. OnExitPage (run from OnKillActive and
 * before printing) checks the input and writes the controls back into the purchase, adding one due
 * payment when there is none. Items come from price list menus or whole packages through
 * AddPurchaseItem, and interview rows map through their item data into two parallel vectors of
 * dates and teachers.
 */
#include "dialogs/PagePurchaseEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "common/Diagnostic.h"
#include "database/Database.h"
#include "dialogs/ComboCodes.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"
#include "records/PurchaseMoney.h"
#include "widgets/Prompts.h"

namespace {

// Control ids of the page's template; OnPageCommand, the data exchange and the combo helpers find
// their controls by these.
constexpr int kPagePurchaseEditIdStudent = 1433;
constexpr int kIdPartner = 1068;
constexpr int kIdBillTo = 1071;
constexpr int kPagePurchaseEditIdTeacher = 1021;
constexpr int kIdSupervisor = 1022;
constexpr int kIdSecondTeacher = 1069;
constexpr int kIdDepartment = 1366;
constexpr int kPagePurchaseEditIdProgram = 1015;
constexpr int kIdContract = 1365;
constexpr int kIdInterview = 1085;
constexpr int kPagePurchaseEditIdDescription = 1077;
constexpr int kPagePurchaseEditIdPrice = 1003;
constexpr int kIdPurchaseDate = 1010;
constexpr int kIdPurchaseSpin = 1037;
constexpr int kIdEffectiveDate = 1011;
constexpr int kIdEffectiveSpin = 1038;
constexpr int kIdNormal = 1418;
constexpr int kIdPackage = 1419;
constexpr int kIdContents = 1113;
constexpr int kIdAddPackage = 1079;
constexpr int kIdAddAny = 1082;
constexpr int kIdAddPrivate = 1075;
constexpr int kIdAddActivity = 1076;
constexpr int kIdAddMerchandise = 1078;
constexpr int kIdDeleteItem = 1083;
constexpr int kIdPrintContract = 1168;

// The page layout: labels that nothing addresses carry -1 as their id, and WS_GROUP on "Normal"
// starts the radio group that "Package" joins.
const ui::DialogTemplate kPurchasePageTemplate{201, "Purchase record", 360, 240, {
    {ui::Ctl::Label, -1, "Student"},
    {ui::Ctl::Label, kPagePurchaseEditIdStudent, ""},
    {ui::Ctl::Label, -1, "Partner"},
    {ui::Ctl::ComboBox, kIdPartner, ""},
    {ui::Ctl::Label, -1, "Bill to"},
    {ui::Ctl::ComboBox, kIdBillTo, ""},
    {ui::Ctl::Label, -1, "Teacher\ncredit"},
    {ui::Ctl::ComboBox, kPagePurchaseEditIdTeacher, ""},
    {ui::Ctl::Label, -1, "Supervisor"},
    {ui::Ctl::ComboBox, kIdSupervisor, ""},
    {ui::Ctl::Label, -1, "Second\nTeacher"},
    {ui::Ctl::ComboBox, kIdSecondTeacher, ""},
    {ui::Ctl::Label, -1, "Department"},
    {ui::Ctl::ComboBox, kIdDepartment, ""},
    {ui::Ctl::Label, -1, "Program"},
    {ui::Ctl::ComboBox, kPagePurchaseEditIdProgram, ""},
    {ui::Ctl::Label, -1, "Type of contract"},
    {ui::Ctl::ComboBox, kIdContract, ""},
    {ui::Ctl::Label, -1, "Reference\ninterview"},
    {ui::Ctl::ComboBox, kIdInterview, ""},
    {ui::Ctl::Label, -1, "Description"},
    {ui::Ctl::Edit, kPagePurchaseEditIdDescription, ""},
    {ui::Ctl::Label, -1, "Price"},
    {ui::Ctl::Edit, kPagePurchaseEditIdPrice, ""},
    {ui::Ctl::Label, -1, "Purchase\ndate"},
    {ui::Ctl::Edit, kIdPurchaseDate, ""},
    {ui::Ctl::Spin, kIdPurchaseSpin, ""},
    {ui::Ctl::Label, -1, "Effective\ndate"},
    {ui::Ctl::Edit, kIdEffectiveDate, ""},
    {ui::Ctl::Spin, kIdEffectiveSpin, ""},
    {ui::Ctl::Radio, kIdNormal, "Normal", ui::WS_GROUP},
    {ui::Ctl::Radio, kIdPackage, "Package"},
    {ui::Ctl::Label, -1, "Contents of purchase"},
    {ui::Ctl::ListBox, kIdContents, ""},
    {ui::Ctl::Button, kIdAddPackage, "Add package"},
    {ui::Ctl::Button, kIdAddAny, "Add price list item"},
    {ui::Ctl::Button, kIdAddPrivate, "Add private lesson"},
    {ui::Ctl::Button, kIdAddActivity, "Add studio activity"},
    {ui::Ctl::Button, kIdAddMerchandise, "Add merchandise"},
    {ui::Ctl::Button, kIdDeleteItem, "Delete item"},
    {ui::Ctl::Button, kIdPrintContract, "Print contract"},
}};

// Filters the price list menu for one button: 'P' offers kind 'p', 'G' offers kinds 's', 'T' and
// 'N', 'M' offers kind 0, and any other letter (the 'A' of "Add price list item") offers every
// kind that is not a discount.
bool MatchesKind(const CPriceListItem& item, char kind)
{
    // Discounts are applied on the payment page, never sold as items.
    if (item.m_cKind == 'D') return false;
    switch (kind) {
    case 'P': return item.m_cKind == 'p';
    case 'G': return item.m_cKind == 's' || item.m_cKind == 'T' || item.m_cKind == 'N';
    case 'M': return item.m_cKind == 0;
    default: return true;
    }
}

}  // namespace

// One printer is shared by every page and starts empty; while it tests false, the print button is
// disabled and OnPrintContract returns at once.
CPagePurchaseEdit::ContractPrinter& CPagePurchaseEdit::ContractPrinterSeam()
{
    static ContractPrinter printer;
    return printer;
}

CPagePurchaseEdit::CPagePurchaseEdit(CDatabase* database)
    : CRecordPage(kPurchasePageTemplate), m_pDatabase(database)
{
}

bool CPagePurchaseEdit::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    // Without a purchase or a database, the controls stay as the template left them.
    if (m_pPurchase == nullptr || m_pDatabase == nullptr) return true;
    CPurchaseRecord& p = *m_pPurchase;
    CDatabase& db = *m_pDatabase;
    // A new purchase of the sheet's person is for the couple: the person's partner is preselected.
    // A stored purchase keeps what it holds, so that OK without a change changes nothing.
    const bool fresh = p.m_Items.empty() && p.m_Payments.empty();
    // With no second person stored, a fresh purchase opened from a person's sheet takes
    // m_pPerson's m_nCode32; in every other case the stored code is kept.
    const uint32_t partner =
        p.m_nSecondPerson == NO_CODE && fresh && m_pPerson != nullptr ? m_pPerson->m_nCode32 : p.m_nSecondPerson;
    // Each person and category combo is filled and then set to the purchase's stored code, so an
    // unchanged page reads back the same codes in OnExitPage.
    db.FillPersonTypeCombo(Combo(kIdPartner), 'C', partner);
    SelectCode(*Combo(kIdPartner), partner, true);
    db.FillPersonTypeCombo(Combo(kIdBillTo), 'C', p.m_nPayer);
    SelectCode(*Combo(kIdBillTo), p.m_nPayer, true);
    db.FillPersonTypeCombo(Combo(kPagePurchaseEditIdTeacher), 'E', p.m_nField14);
    SelectCode(*Combo(kPagePurchaseEditIdTeacher), p.m_nField14, true);
    db.FillPersonTypeCombo(Combo(kIdSecondTeacher), 'E', p.m_nField15);
    SelectCode(*Combo(kIdSecondTeacher), p.m_nField15, true);
    db.FillPersonTypeCombo(Combo(kIdSupervisor), 'E', p.m_nField16);
    SelectCode(*Combo(kIdSupervisor), p.m_nField16, true);
    db.FillCategoryComboBox(Combo(kIdDepartment), 'D', p.m_nField13, 1, 0, NO_CODE);
    SelectCode(*Combo(kIdDepartment), p.m_nField13, true);
    db.FillCategoryComboBox(Combo(kPagePurchaseEditIdProgram), 'P', p.m_nProgram, 1, 0, NO_CODE);
    SelectCode(*Combo(kPagePurchaseEditIdProgram), p.m_nProgram, true);
    db.FillCategoryComboBox(Combo(kIdContract), 'C', p.m_nField12, 1, 0, NO_CODE);
    SelectCode(*Combo(kIdContract), p.m_nField12, true);
    // Row 0 is "<None>", and slot 0 of both vectors holds 0.0 and NO_CODE, so real interviews
    // start at index 1; OnInterviewChosen and OnExitPage rely on this with their `index > 0`
    // checks.
    if (ui::ComboBox* interview = Combo(kIdInterview)) {
        interview->ResetContent();
        m_aInterviewDates.clear();
        m_aInterviewTeachers.clear();
        interview->SetItemData(interview->AddString("<None>"), -1);
        m_aInterviewDates.push_back(0.0);
        m_aInterviewTeachers.push_back(NO_CODE);
        interview->SetCurSel(0);
        if (m_pPerson != nullptr) {
            FillInterviews(*m_pPerson);
        } else {
            // Without a sheet person, the interviews of the student, the second person and the
            // payer are all listed; a code that is not found in the person table is skipped.
            for (uint32_t code : {p.m_nPerson, p.m_nSecondPerson, p.m_nPayer})
                if (const CPerson* person = static_cast<const CPerson*>(db.GetItem(TABLE_PERSON, code)))
                    FillInterviews(*person);
        }
    }
    std::string name;
    if (m_pPerson != nullptr) name = Format("%s, %s", m_pPerson->m_sLastName.c_str(), m_pPerson->m_sFirstName.c_str());
    else if (p.m_nPerson != NO_CODE) db.GetPersonName(name, p.m_nPerson, 0);
    SetDlgItemText(kPagePurchaseEditIdStudent, name);
    m_strDescription = p.m_sDescription;
    // m_dPrice starts as GetTotal(1); the edit shows it when OnEnterPage calls UpdateData(false).
    m_dPrice = p.GetTotal(1);
    m_PurchaseDate.Attach(this, kIdPurchaseDate, p.m_dDate, 0);
    m_EffectiveDate.Attach(this, kIdEffectiveDate, p.m_dStartDate, 0);
    CentreDateSpin(*this, kIdPurchaseSpin);
    CentreDateSpin(*this, kIdEffectiveSpin);
    // The price can be typed only under package pricing ('P'); under 'T' it shows the computed
    // total.
    EnableDlgItem(kPagePurchaseEditIdPrice, p.m_cPricing == 'P');
    EnableDlgItem(kIdPrintContract, static_cast<bool>(ContractPrinterSeam()));
    return true;
}

bool CPagePurchaseEdit::OnSetActive()
{
    // The page's controls are filled before the base class activates it.
    OnEnterPage();
    return ui::PropertyPage::OnSetActive();
}

bool CPagePurchaseEdit::OnKillActive()
{
    // A false return keeps the sheet on this page.
    return OnExitPage();
}

void CPagePurchaseEdit::OnOK()
{
    // The sheet's OK already left the active page; a page left earlier keeps what it stored.
}

void CPagePurchaseEdit::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(kPagePurchaseEditIdDescription, m_strDescription);
    dx.Text(kPagePurchaseEditIdPrice, m_dPrice);
}

void CPagePurchaseEdit::OnEnterPage()
{
    // A second activation without an exit in between does nothing, so the radios and the list are
    // not rebuilt over what is on screen.
    if (m_bEntered || m_pPurchase == nullptr) return;
    m_bEntered = true;
    m_PricingButtons.clear();
    AddRadioPair(m_PricingButtons, kIdNormal, 'T');
    AddRadioPair(m_PricingButtons, kIdPackage, 'P');
    // The radio whose letter matches m_cPricing is checked.
    SetRadioGroup(*this, m_PricingButtons, static_cast<uint8_t>(m_pPurchase->m_cPricing));
    FillContents();
    UpdateData(false);
}

bool CPagePurchaseEdit::PreTranslateMessage(const ui::Msg& msg)
{
    // The help topic id is 0x20000 plus the template id 201.
    if (HandleHelpKey(msg, 0x20000u + 201u)) return true;
    // Enter handling is tried only for key-down messages; anything it does not take goes on to the
    // base class.
    if (msg.message == ui::WM_KEYDOWN && MoveOnEnterKey(*this, msg)) return true;
    return ui::PropertyPage::PreTranslateMessage(msg);
}

bool CPagePurchaseEdit::OnPageCommand(int id, int code)
{
    // A spin's delta steps the date field that belongs to it; its other notifications are
    // swallowed.
    if (id == kIdPurchaseSpin || id == kIdEffectiveSpin) {
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, id, id == kIdPurchaseSpin ? m_PurchaseDate : m_EffectiveDate);
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == kPagePurchaseEditIdTeacher) {
        OnTeacherChosen();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == kIdInterview) {
        OnInterviewChosen();
        return true;
    }
    // Anything that is not a click, including changes in the other combos, goes to the base class.
    if (code != ui::BN_CLICKED) return ui::PropertyPage::OnCommand(id, code);
    switch (id) {
    case kIdNormal: SetPricing('T'); return true;
    case kIdPackage: SetPricing('P'); return true;
    case kIdAddPackage: OnAddPackage(); return true;
    case kIdAddAny: SelectItem('A'); return true;
    case kIdAddPrivate: SelectItem('P'); return true;
    case kIdAddActivity: SelectItem('G'); return true;
    case kIdAddMerchandise: SelectItem('M'); return true;
    case kIdDeleteItem: OnDeleteItem(); return true;
    case kIdPrintContract: OnPrintContract(); return true;
    default: return ui::PropertyPage::OnCommand(id, code);
    }
}

// The typed text is read first so that it survives the switch; under 'T' the price is replaced by
// the computed total and then rewritten as formatted money, while under 'P' the typed price stays.
void CPagePurchaseEdit::SetPricing(char pricing)
{
    UpdateData(true);
    m_pPurchase->m_cPricing = pricing;
    EnableDlgItem(kPagePurchaseEditIdPrice, pricing == 'P');
    if (pricing == 'T') {
        m_dPrice = m_pPurchase->GetTotal(1);
        UpdateData(false);
        SetDlgItemText(kPagePurchaseEditIdPrice, FormatMoney(m_dPrice, 0));
    }
}

// Each row's item data is its index in m_Items, which OnDeleteItem reads back; rebuilding after
// every add or delete keeps those indices current. It also resets m_dPrice and the price text from
// GetTotal(1).
void CPagePurchaseEdit::FillContents()
{
    ui::ListBox* list = List(kIdContents);
    if (list == nullptr) return;
    list->ResetContent();
    for (size_t i = 0; i < m_pPurchase->m_Items.size(); ++i) {
        const CPurchaseItem& item = *m_pPurchase->m_Items[i];
        const int at = list->AddString(Format("%s (%u)", item.m_sName.c_str(), static_cast<unsigned>(item.m_nCount)));
        list->SetItemData(at, static_cast<intptr_t>(i));
    }
    m_dPrice = m_pPurchase->GetTotal(1);
    SetDlgItemText(kPagePurchaseEditIdPrice, FormatMoney(m_dPrice, 0));
}

void CPagePurchaseEdit::SelectItem(char kind)
{
    CDialogMenu menu(m_pDatabase, "Select item", 'S', 'S', -1, 0, "", this);
    int offered = 0;
    for (const stIndex& e : *m_pDatabase->GetItemList(TABLE_PRICELIST)) {
        const CPriceListItem* item = static_cast<const CPriceListItem*>(e.pItem);
        // Items marked package-only are never offered on their own.
        if (item->m_cPackageOnly != 0 || !MatchesKind(*item, kind)) continue;
        menu.AddItem(item->m_nCode, item->m_sName);
        ++offered;
    }
    // When the filter leaves nothing, a message replaces the menu.
    if (offered == 0) {
        GetResponse("No items of type selected have been specified", MB_OK);
        return;
    }
    // The menu returns the chosen item's code, or a negative value when cancelled; a code that is
    // no longer in the table also ends here with no change.
    const int chosen = menu.DoModal();
    const CPriceListItem* item =
        chosen < 0 ? nullptr : static_cast<const CPriceListItem*>(m_pDatabase->GetItem(TABLE_PRICELIST, static_cast<uint32_t>(chosen)));
    if (item == nullptr) return;
    int count = 0;
    // A count is asked for only when m_nNumber is under 2 and the kind is 0, 'p' or 'N'; otherwise
    // count stays 0 and AddPurchaseItem takes the item's own number and price.
    if (item->m_nNumber < 2 && (item->m_cKind == 0 || item->m_cKind == 'p' || item->m_cKind == 'N')) {
        const std::string text = PromptForString("Number of items", 10, "1", 0);
        if (text.empty()) return;  // cancelled
        char* end = nullptr;
        // The end check rejects trailing text: "12" gives 12, while "12a", "0" and "10000" are
        // refused.
        const long number = std::strtol(text.c_str(), &end, 10);
        if (*end != '\0' || number < 1 || number > 9999) {
            GetResponse("Please enter a number of items from 1 to 9999.", MB_OK);
            return;
        }
        count = static_cast<int>(number);
    }
    AddPurchaseItem(*item, count);
    FillContents();
}

// Appends one row per interview, whose data is the index that its date and teacher get in the
// parallel vectors.
void CPagePurchaseEdit::FillInterviews(const CPerson& person)
{
    ui::ComboBox* combo = Combo(kIdInterview);
    if (combo == nullptr) return;
    const std::string name = Format("%s %s", person.m_sFirstName.c_str(), person.m_sLastName.c_str());
    for (const auto& interview : person.m_Interviews) {
        const std::string when = FormatDateTime(interview->m_dDate, "%A %B %d, %Y, %I:%M%p");
        const std::string text = interview->m_cKind == 'P' ? Format("Phone %s %s ", name.c_str(), when.c_str())
                                                           : Format("Visit %s %s ", name.c_str(), when.c_str());
        const int at = combo->AddString(text);
        combo->SetItemData(at, static_cast<intptr_t>(m_aInterviewDates.size()));
        m_aInterviewDates.push_back(interview->m_dDate);
        m_aInterviewTeachers.push_back(interview->m_nField4);
        // The row whose date matches the stored interview date is selected. Both dates are in days
        // and are compared as rounded seconds (0.5 days is 43200), so sub-second differences don't
        // matter, and a stored 0.0 leaves "<None>".
        if (m_pPurchase->m_dField17 != 0.0 && std::llround(interview->m_dDate * 86400.0) == std::llround(m_pPurchase->m_dField17 * 86400.0))
            combo->SetCurSel(at);
    }
}

// A chosen teacher refills the second teacher and department combos; choosing no teacher leaves
// them as they are.
void CPagePurchaseEdit::OnTeacherChosen()
{
    const uint32_t teacher = GetSelectedCode(*Combo(kPagePurchaseEditIdTeacher));
    if (teacher != NO_CODE) m_pDatabase->FillEmployeeAndDepartmentCombos(teacher, Combo(kIdSecondTeacher), Combo(kIdDepartment));
}

void CPagePurchaseEdit::OnInterviewChosen()
{
    ui::ComboBox* combo = Combo(kIdInterview);
    const int at = combo ? combo->GetCurSel() : -1;
    const intptr_t index = at < 0 ? -1 : combo->GetItemData(at);
    // "<None>", no selection and a stale index all leave the teacher unchanged.
    if (index <= 0 || static_cast<size_t>(index) >= m_aInterviewTeachers.size()) return;
    const uint32_t teacher = m_aInterviewTeachers[static_cast<size_t>(index)];
    if (teacher == NO_CODE) return;
    SelectCode(*Combo(kPagePurchaseEditIdTeacher), teacher, true);
    OnTeacherChosen();
}

// The fallback teacher is the sheet person's, else the stored student's, else NO_CODE.
uint32_t CPagePurchaseEdit::DefaultTeacher() const
{
    if (m_pPerson != nullptr) return m_pPerson->m_nTeacher;
    const CPerson* student = static_cast<const CPerson*>(m_pDatabase->GetItem(TABLE_PERSON, m_pPurchase->m_nPerson));
    return student ? student->m_nTeacher : NO_CODE;
}

// Count 0 takes the item's own number and price; otherwise the amount is count times the list
// price, for example 3 × 25.00 = 75.00.
void CPagePurchaseEdit::AddPurchaseItem(const CPriceListItem& from, int count)
{
    auto item = std::make_unique<CPurchaseItem>();
    item->m_nPriceListCode = from.m_nCode;
    item->m_sName = from.m_sName;
    item->m_nType = from.m_nBasicType;
    item->m_cKind = from.m_cKind;
    item->m_nCount = count == 0 ? from.m_nNumber : count;
    item->m_dAmount = count == 0 ? from.m_dPrice : count * from.m_dPrice;
    // The teacher is the item's own, else the one selected on the page, else DefaultTeacher.
    uint32_t teacher = from.m_nTeacher;
    if (teacher == NO_CODE) teacher = GetSelectedCode(*Combo(kPagePurchaseEditIdTeacher));
    if (teacher == NO_CODE) teacher = DefaultTeacher();
    item->m_nTeacher = teacher;
    item->m_nLessonValue = from.m_nDuration;
    item->MakeTokens(from.m_Dates, from.m_nCode, teacher, from.m_nBallroom);
    // m_Items owns the item and m_aAddedItems only points at it; OnDeleteItem removes the pointer
    // before it erases the owner.
    m_aAddedItems.push_back(item.get());
    m_pPurchase->m_Items.push_back(std::move(item));
    // Under package pricing, the typed price (read first) grows by one list price, even when the
    // count multiplied the item's amount.
    if (m_pPurchase->m_cPricing == 'P') {
        UpdateData(true);
        m_dPrice += from.m_dPrice;
        m_pPurchase->m_dPrice = m_dPrice;
        UpdateData(false);
    }
}

void CPagePurchaseEdit::OnAddPackage()
{
    const auto* packages = m_pDatabase->GetItemList(TABLE_PACKAGE);
    if (packages->empty()) {
        GetResponse("No packages specified", MB_OK);
        return;
    }
    CDialogMenu menu(m_pDatabase, "Select package", 'S', 'S', -1, 0, "", this);
    for (const stIndex& e : *packages) {
        const CPackageRecord* p = static_cast<const CPackageRecord*>(e.pItem);
        menu.AddItem(p->m_nCode, p->m_sName);
    }
    const int chosen = menu.DoModal();
    const CPackageRecord* package =
        chosen < 0 ? nullptr : static_cast<const CPackageRecord*>(m_pDatabase->GetItem(TABLE_PACKAGE, static_cast<uint32_t>(chosen)));
    if (package == nullptr) return;
    // Only an empty purchase takes the package's description, price and program; otherwise the
    // package price is only added on.
    const bool wasEmpty = m_pPurchase->m_Items.empty();
    UpdateData(true);
    // The price is taken before the items are added, because AddPurchaseItem also adds each item's
    // price when pricing is already 'P'. Starting from `before` discards those additions: a typed
    // 100 plus an 80 package gives 180 whatever the items cost.
    const double before = m_dPrice;
    for (uint32_t code : package->m_Items)
        if (const CPriceListItem* item = static_cast<const CPriceListItem*>(m_pDatabase->GetItem(TABLE_PRICELIST, code)))
            AddPurchaseItem(*item, 0);
    // Adding a package always switches the purchase to package pricing.
    m_pPurchase->m_cPricing = 'P';
    SetRadioGroup(*this, m_PricingButtons, 'P');
    EnableDlgItem(kPagePurchaseEditIdPrice, true);
    if (wasEmpty) {
        m_strDescription = package->m_sName;
        m_dPrice = package->m_dPrice;
        if (package->m_nProgram != NO_CODE) {
            SelectCode(*Combo(kPagePurchaseEditIdProgram), package->m_nProgram, true);
            m_pPurchase->m_nProgram = package->m_nProgram;
        }
    } else {
        m_dPrice = before + package->m_dPrice;
    }
    m_pPurchase->m_dPrice = m_dPrice;
    FillContents();
    UpdateData(false);
}

void CPagePurchaseEdit::OnDeleteItem()
{
    ui::ListBox* list = List(kIdContents);
    const int at = list ? list->GetCurSel() : -1;
    if (at < 0) {
        GetResponse("No item selected", MB_OK);
        return;
    }
    // The row's data is the item index set by FillContents; an index past the end is ignored.
    const size_t index = static_cast<size_t>(list->GetItemData(at));
    if (index >= m_pPurchase->m_Items.size()) return;
    CPurchaseItem* item = m_pPurchase->m_Items[index].get();
    m_aAddedItems.erase(std::remove(m_aAddedItems.begin(), m_aAddedItems.end(), item), m_aAddedItems.end());
    m_pPurchase->m_Items.erase(m_pPurchase->m_Items.begin() + static_cast<std::ptrdiff_t>(index));
    FillContents();
}

void CPagePurchaseEdit::OnPrintContract()
{
    if (!ContractPrinterSeam()) return;
    const CPerson* person = m_pPerson;
    if (person == nullptr) person = static_cast<const CPerson*>(m_pDatabase->GetItem(TABLE_PERSON, m_pPurchase->m_nPerson));
    if (person == nullptr) {
        GetResponse("No person identified with this purchase", MB_OK);
        return;
    }
    // The contract shows the page as it stands.
    if (!OnExitPage()) return;
    m_bEntered = true;
    ContractPrinterSeam()(*m_pDatabase, *person, *m_pPurchase);
}

bool CPagePurchaseEdit::OnExitPage()
{
    if (m_pPurchase == nullptr) return true;
    // m_bEntered is cleared so that the next activation refills the page; the empty-contents
    // refusal below sets it back.
    m_bEntered = false;
    // The data exchange and both dates must pass, in that order, before anything is written into
    // the purchase.
    if (!UpdateData(true) || !m_PurchaseDate.CheckInput() || !m_EffectiveDate.CheckInput()) return false;
    CPurchaseRecord& p = *m_pPurchase;
    if (p.m_Items.empty()) {
        GetResponse("Purchase has no contents", MB_OK);
        m_bEntered = true;
        return false;
    }
    p.m_nSecondPerson = GetSelectedCode(*Combo(kIdPartner));
    p.m_nPayer = GetSelectedCode(*Combo(kIdBillTo));
    p.m_nField14 = GetSelectedCode(*Combo(kPagePurchaseEditIdTeacher));
    p.m_nField15 = GetSelectedCode(*Combo(kIdSecondTeacher));
    p.m_nField16 = GetSelectedCode(*Combo(kIdSupervisor));
    p.m_nField13 = GetSelectedCode(*Combo(kIdDepartment));
    if (ui::ComboBox* interview = Combo(kIdInterview)) {
        const int at = interview->GetCurSel();
        const intptr_t index = at < 0 ? -1 : interview->GetItemData(at);
        // Only a real interview row replaces the stored date; "<None>" leaves m_dField17 as it
        // was.
        if (index > 0 && static_cast<size_t>(index) < m_aInterviewDates.size()) p.m_dField17 = m_aInterviewDates[static_cast<size_t>(index)];
    }
    p.m_sDescription = m_strDescription;
    // The typed price is stored only under package pricing.
    if (p.m_cPricing == 'P') p.m_dPrice = m_dPrice;
    p.m_nProgram = GetSelectedCode(*Combo(kPagePurchaseEditIdProgram));
    p.m_nField12 = GetSelectedCode(*Combo(kIdContract));
    // A purchase without payments gets one: kind 'U', method 'A', paid by the student, for the
    // whole GetTotal(1), booked to the default payments account. With payments already there, a
    // mismatch with the total only shows a warning, and the exit still succeeds.
    if (p.m_Payments.empty()) {
        auto payment = std::make_unique<CSchedulePayment>();
        payment->m_cKind = 'U';
        payment->m_cMethod = 'A';
        payment->m_nPayer = p.m_nPerson;
        payment->m_sDescription = p.m_sDescription;
        payment->m_dAmount = p.GetTotal(1);
        payment->m_nCategory = m_pDatabase->GetDefaultAccount(param::kAccountPayments);
        p.m_Payments.push_back(std::move(payment));
    } else {
        std::string warning;
        if (!CPurchaseMoney::CheckPaymentTotal(p, &warning)) GetResponse(warning, MB_OK);
    }
    // A date left as it was keeps its stored time of day: OK with nothing changed changes nothing.
    p.m_dDate = KeepStoredDate(m_PurchaseDate.GetValue(), p.m_dDate, 0);
    p.m_dStartDate = KeepStoredDate(m_EffectiveDate.GetValue(), p.m_dStartDate, 0);
    // The person code is logged only when diagnostics are on.
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CPagePurchaseEdit::OnExitPage(), person code %u\n", p.m_nPerson);
    return true;
}

void CPagePurchaseEdit::TakeIn(uint8_t)
{
    // The sheet's own copy of a purchase this desk holds locked (or has not stored yet): no other
    // desk changes it, and what the clerk typed stays as typed.
}
