/*
 * Asks for a report period in two date controls, filled at start from the period length and the
 * week start day. Next and Previous shift both dates by m_nPeriodDays. OK closes only when both
 * controls pass their input check, and the spin buttons step the date beside them.
 */
#include "dialogs/DialogReportDates.h"

#include "database/Database.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kReportDatesIdStart = 1012;
constexpr int kReportDatesIdEnd = 1013;
constexpr int kReportDatesIdStartSpin = 1038;
constexpr int kReportDatesIdEndSpin = 1039;
constexpr int kIdNext = 1389;
constexpr int kReportDatesIdPrevious = 1390;
constexpr int kReportDatesIdOk = 1000;
constexpr uint32_t kReportDatesHelpContext = 0x20000 + 306;

const ui::DialogTemplate kReportDatesTemplate{306, "Report dates", 0, 0, {
    {ui::Ctl::Label, -1, "Start date"},
    {ui::Ctl::Edit, kReportDatesIdStart, ""},
    {ui::Ctl::Spin, kReportDatesIdStartSpin, ""},
    {ui::Ctl::Label, -1, "End date"},
    {ui::Ctl::Edit, kReportDatesIdEnd, ""},
    {ui::Ctl::Spin, kReportDatesIdEndSpin, ""},
    {ui::Ctl::Button, kIdNext, "Next"},
    {ui::Ctl::Button, kReportDatesIdPrevious, "Previous"},
    {ui::Ctl::DefButton, kReportDatesIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

}  // namespace

CDialogReportDates::CDialogReportDates(ui::Window* parent)
    : ui::Dialog(kReportDatesTemplate, parent)
{
}

bool CDialogReportDates::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    DATE start = 0.0;
    DATE end = 0.0;
    // Without a database, the week start day keeps the value it was given.
    if (m_pDatabase != nullptr) m_nWeekStartDay = m_pDatabase->m_Parameters.GetInt(param::kStartDayOfWeek);
    // A one-day period runs from today to tomorrow. Longer periods get both bounds from
    // GetWeekStart, using the week start day.
    if (m_nPeriodDays == 1) {
        start = GetToday(0);
        end = AddToDate(start, 1, 0, 0, 0);
    } else {
        GetWeekStart(start, end, m_nWeekStartDay, m_nPeriodDays);
    }
    m_StartDate.Attach(this, kReportDatesIdStart, start, 0);
    m_EndDate.Attach(this, kReportDatesIdEnd, end, 0);
    for (int id : {kReportDatesIdStartSpin, kReportDatesIdEndSpin})
        CentreDateSpin(*this, id);
    return true;
}

void CDialogReportDates::MovePeriod(int direction)
{
    // direction is +1 or -1. With a 7-day period, Previous moves day 10 back to day 3.
    const int days = direction * m_nPeriodDays;
    for (CDateTime* control : {&m_StartDate, &m_EndDate}) {
        const DATE value = control->GetValue();
        // An empty control (0.0) stays empty.
        if (value != 0.0) control->SetValue(AddToDate(value, days, 0, 0, 0));
    }
}

void CDialogReportDates::OnOK()
{
    if (m_StartDate.CheckInput() && m_EndDate.CheckInput()) ui::Dialog::OnOK();
}

bool CDialogReportDates::OnCommand(int id, int code)
{
    switch (id) {
    case kIdNext:
        if (code == ui::BN_CLICKED) MovePeriod(1);
        // Notifications other than clicks are swallowed for these buttons.
        return true;
    case kReportDatesIdPrevious:
        if (code == ui::BN_CLICKED) MovePeriod(-1);
        return true;
    // The OK button's own id is routed to OnOK, so its date checks apply.
    case kReportDatesIdOk:
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    case kReportDatesIdStartSpin:
    case kReportDatesIdEndSpin:
        // UDN_DELTAPOS steps the date control that matches the spin that sent it.
        if (code == ui::UDN_DELTAPOS)
            StepDateBySpin(*this, id, id == kReportDatesIdStartSpin ? m_StartDate : m_EndDate);
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CDialogReportDates::PreTranslateMessage(const ui::Msg& msg)
{
    // The help key is taken before the base dialog sees the message.
    if (HandleHelpKey(msg, kReportDatesHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
