/*
 * Asks for a start date and an optional time for each weekday, and on OK turns them into
 * m_dStartDate and a list of day schedules. Days run 1 (Sunday) to 7 (Saturday) in edit order, and
 * blank edits are skipped. Times are read loosely: the first run of digits before a colon is the
 * hour and the one after it is the minute, and an A or P anywhere marks morning or afternoon. The
 * spin is kept at the middle of its range, so each press reads as one step.
 */
#include "dialogs/ScheduleWeekly.h"

#include <cctype>
#include <cmath>

#include "common/DateTime.h"
#include "common/QuestionBox.h"
#include "platform/host/Format.h"
#include "platform/ui/SpinButton.h"
#include "widgets/ControlHelpers.h"

namespace {

constexpr int kScheduleWeeklyIdDate = 1010;
constexpr int kScheduleWeeklyIdSpin = 1037;
constexpr int kScheduleWeeklyIdOk = 1000;
// The help context is 0x20000 plus the template number, 210.
constexpr uint32_t kScheduleWeeklyHelpContext = 0x20000 + 210;
// The time edits, Sunday to Saturday.
constexpr int kDayEdits[7] = {1190, 1192, 1194, 1195, 1196, 1198, 1199};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

const ui::DialogTemplate kScheduleWeeklyTemplate{210, "Schedule weekly", 220, 190, {
    {ui::Ctl::GroupBox, -1, "Start date"},
    {ui::Ctl::Edit, kScheduleWeeklyIdDate, ""},
    {ui::Ctl::Spin, kScheduleWeeklyIdSpin, ""},
    {ui::Ctl::Label, -1, "Day"},
    {ui::Ctl::Label, -1, "Time (leave blank if not scheduled)"},
    {ui::Ctl::Label, -1, "Sunday"},
    {ui::Ctl::Edit, 1190, ""},
    {ui::Ctl::Label, -1, "Monday"},
    {ui::Ctl::Edit, 1192, ""},
    {ui::Ctl::Label, -1, "Tuesday"},
    {ui::Ctl::Edit, 1194, ""},
    {ui::Ctl::Label, -1, "Wednesday"},
    {ui::Ctl::Edit, 1195, ""},
    {ui::Ctl::Label, -1, "Thursday"},
    {ui::Ctl::Edit, 1196, ""},
    {ui::Ctl::Label, -1, "Friday"},
    {ui::Ctl::Edit, 1198, ""},
    {ui::Ctl::Label, -1, "Saturday"},
    {ui::Ctl::Edit, 1199, ""},
    {ui::Ctl::DefButton, kScheduleWeeklyIdOk, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// The number that starts at the first digit of `text`; -1 when it has no digit.
int32_t NumberFromFirstDigit(const std::string& text)
{
    // Skips everything before the first digit, so "at 7" reads 7.
    size_t at = 0;
    while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == text.size()) return -1;
    int32_t value = 0;
    // Digits are read only while the value is below 10000, so "123456" gives 12345.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 10000; ++at)
        value = value * 10 + (text[at] - '0');
    return value;
}

}  // namespace

CScheduleWeekly::CScheduleWeekly(ui::Window* parent) : ui::Dialog(kScheduleWeeklyTemplate, parent) {}

bool CScheduleWeekly::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    m_Date.Attach(this, kScheduleWeeklyIdDate, GetToday(0), 0);
    if (ui::SpinButton* spin = Spin(kScheduleWeeklyIdSpin)) {
        // With the range 0 to 100 and the position parked at 50, any move reads as above or below
        // the middle.
        spin->SetRange(0, 100);
        spin->SetPos(50);
    }
    return true;
}

bool CScheduleWeekly::ParseDayTime(const std::string& text, int32_t& hour, int32_t& minute)
{
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Any P means afternoon; A counts only without a P, so "PAM" is afternoon.
    const bool afternoon = upper.find('P') != std::string::npos;
    const bool morning = !afternoon && upper.find('A') != std::string::npos;
    const size_t colon = upper.find(':');
    // Minutes are read only with exactly one colon. "7:30:15" has two, so the minute is 0 and the
    // hour still comes from "7". Without a colon, substr(0, npos) is the whole text, so "7pm"
    // gives hour 7.
    const bool twoParts = colon != std::string::npos && upper.find(':', colon + 1) == std::string::npos;
    minute = twoParts ? NumberFromFirstDigit(upper.substr(colon + 1)) : 0;
    // A minute part with no digit, as in "7:pm", counts as 0.
    if (minute < 0) minute = 0;
    // 12pm is noon and 12am midnight, as in the date fields.
    hour = ClockHour(NumberFromFirstDigit(upper.substr(0, colon)), afternoon ? 'P' : morning ? 'A' : 0);
    // A minute over 59 fails, so "8:75" is refused.
    return hour >= 0 && minute <= 59;
}

void CScheduleWeekly::OnOK()
{
    if (!m_Date.CheckInput()) return;
    m_dStartDate = std::floor(m_Date.GetValue());  // the date shown, without a time
    std::vector<stDaySchedule> days;
    // Day 1 reads kDayEdits[0], so nDay 1 is Sunday and 7 is Saturday.
    for (int day = 1; day <= 7; ++day) {
        const std::string text = GetDlgItemText(kDayEdits[day - 1]);
        if (text.empty()) continue;
        stDaySchedule d;
        d.nDay = day;
        // The first bad time stops the OK, names its day and focuses its edit. m_dStartDate is
        // already set, but m_aDays keeps its previous contents.
        if (!ParseDayTime(text, d.nHour, d.nMinute)) {
            GetResponse(Format("Invalid time for %s.", kDayNames[day - 1]), MB_OK);
            if (ui::Window* edit = GetDlgItem(kDayEdits[day - 1])) edit->SetFocus();
            return;
        }
        days.push_back(d);
    }
    m_aDays = std::move(days);
    if (UpdateData(true)) EndDialog(ui::IDOK);
}

bool CScheduleWeekly::OnCommand(int id, int code)
{
    switch (id) {
    case kScheduleWeeklyIdOk:
        // OK has id 1000 rather than IDOK, so its click is routed to OnOK here.
        if (code == ui::BN_CLICKED) OnOK();
        return true;
    case kScheduleWeeklyIdSpin:
        if (code == ui::UDN_DELTAPOS) {
            if (ui::SpinButton* spin = Spin(id)) {
                const int pos = spin->GetPos();
                // A position above 50 calls StepUp and one below calls StepDown; resetting to 50
                // readies the next press.
                if (pos > 50) m_Date.StepUp();
                else if (pos < 50) m_Date.StepDown();
                spin->SetPos(50);
            }
        }
        return true;
    default:
        return ui::Dialog::OnCommand(id, code);
    }
}

bool CScheduleWeekly::PreTranslateMessage(const ui::Msg& msg)
{
    if (HandleHelpKey(msg, kScheduleWeeklyHelpContext)) return true;
    return ui::Dialog::PreTranslateMessage(msg);
}
