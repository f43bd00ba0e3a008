/*
 * Asks for the period of a report and whether to show details. OnInitDialog attaches the two date
 * controls to their edits, with the first of January of the current year and of the next as
 * defaults. Each spin button steps its own date through StepDateBySpin. OK closes only when both
 * dates pass CheckInput, and the check box reaches m_bShowDetails through data exchange.
 */
#include "dialogs/DialogTaxReportSetup.h"

#include "widgets/ControlHelpers.h"

namespace {

constexpr int kTaxReportSetupIdStart = 1012;
constexpr int kTaxReportSetupIdEnd = 1013;
constexpr int kTaxReportSetupIdStartSpin = 1038;
constexpr int kTaxReportSetupIdEndSpin = 1039;
constexpr int kIdShowDetails = 1361;
constexpr int kTaxReportSetupIdOk = 1000;
constexpr uint32_t kTaxReportSetupHelpContext = 0x20000 + 148;

const ui::DialogTemplate kTaxReportTemplate{148, "Tax report dates", 200, 0, {
    {ui::Ctl::Label, -1, "Start date"},
    {ui::Ctl::Edit, kTaxReportSetupIdStart, ""},
    {ui::Ctl::Spin, kTaxReportSetupIdStartSpin, ""},
    {ui::Ctl::Label, -1, "End date"},
    {ui::Ctl::Edit, kTaxReportSetupIdEnd, ""},
    {ui::Ctl::Spin, kTaxReportSetupIdEndSpin, ""},
    {ui::Ctl::CheckBox, kIdShowDetails, "Show details"},
    {ui::Ctl::DefButton, kTaxReportSetupIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogTaxReportSetup::CDialogTaxReportSetup(ui::Window* parent) : ui::Dialog(kTaxReportTemplate, parent) {}

void CDialogTaxReportSetup::DoDataExchange(ui::DataExchange& dx)
{
    dx.Check(kIdShowDetails, m_bShowDetails);
}

bool CDialogTaxReportSetup::OnInitDialog()
{
    // The base runs first, and the controls are attached after it; the method always returns true.
    ui::Dialog::OnInitDialog();
    DateFields today{};
    DateToFields(GetToday(0), today);
    // If today falls in year Y, the start is 1 January of Y and the end is 1 January of Y+1, built
    // by passing year + 1 to MakeDate.
    m_StartDate.Attach(this, kTaxReportSetupIdStart, MakeDate(today.year, 1, 1, 0, 0), 0);
    m_EndDate.Attach(this, kTaxReportSetupIdEnd, MakeDate(today.year + 1, 1, 1, 0, 0), 0);
    for (int id : {kTaxReportSetupIdStartSpin, kTaxReportSetupIdEndSpin}) CentreDateSpin(*this, id);
    return true;
}

void CDialogTaxReportSetup::OnOK()
{
    // The && stops at the first failure, so a bad start date leaves the end unchecked and the
    // dialog open.
    if (m_StartDate.CheckInput() && m_EndDate.CheckInput()) ui::Dialog::OnOK();
}

bool CDialogTaxReportSetup::OnCommand(int id, int code)
{
    switch (id) {
    case kTaxReportSetupIdOk:
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    case kTaxReportSetupIdStartSpin:
    case kTaxReportSetupIdEndSpin:
        // The spin's id picks the date it steps: the start spin moves m_StartDate, and the end
        // spin moves m_EndDate.
        if (code == ui::UDN_DELTAPOS) StepDateBySpin(*this, id, id == kTaxReportSetupIdStartSpin ? m_StartDate : m_EndDate);
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogTaxReportSetup::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kTaxReportSetupHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
