/*
 * Keeps a date, or a date and time, as a fixed-pattern text in m_strText that is edited in place
 * one character at a time, with m_nCaretLoc indexing into that text. Attach sets the mode, the
 * pattern and the first value, then subclasses the dialog's edit. Keys arrive through
 * PreTranslateMessage and KeyDown, and clicks through OnLButtonDown and Click. Every change goes
 * through the field setters or a direct character write and ends in Redraw, which copies the text
 * to the window and repaints it. The value is never cached: GetValue parses the text each time,
 * and IsValidText and CheckInput decide whether the text may leave the dialog.
 */
#include "widgets/DateTimeControl.h"

#include "widgets/ControlHelpers.h"
#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "platform/host/Format.h"
#include "platform/ui/Dialog.h"
#include "widgets/MonthCalendar.h"

#include <algorithm>

namespace {

// Separators sit at 2, 5, 10 and 13. The caret stops at 16, the 'A' or 'P', so the trailing 'M' is
// only drawn. Month 00 fails ReadParts, so this text reads back as 0.0.
const char kPatternDateTime[] = "00/00/0000-00:00AM";
// Ten characters, so the caret's last place in mode 0 is 9, the last year digit.
const char kPatternDate[] = "00/00/0000";

// Text positions of the parts.
constexpr int kMonthPos = 0;
constexpr int kDayPos = 3;
constexpr int kYearPos = 6;
constexpr int kHourPos = 11;
constexpr int kMinutePos = 14;
constexpr int kAmPmPos = 16;

// Drawing: three 20-pixel buttons, then one character every 8 pixels.
constexpr int kButtonWidth = 20;
// Equals 3 * kButtonWidth, so the text starts right after the third button.
constexpr int kTextLeft = 60;
constexpr int kCharWidth = 8;
// A disabled field: the face colour behind grey text.
constexpr ui::COLORREF kDisabledBack = 0xF0F0F0;
constexpr ui::COLORREF kDisabledText = 0x808080;

bool IsSeparator(int pos)
{
    // These are the '/', '/', '-' and ':' places of the patterns.
    return pos == 2 || pos == 5 || pos == 10 || pos == 13;
}

// The first place of the part (month, day, year, hour, minute, AM/PM) that holds `pos`.
int PartStart(int pos)
{
    // The checks run from left to right, so each part reaches up to the next part's start. For
    // example, 4 gives 3 (day) and 12 gives 11 (hour); separator 2 falls to the month.
    if (pos < kDayPos) return kMonthPos;
    if (pos < kYearPos) return kDayPos;
    if (pos < kHourPos) return kYearPos;
    if (pos < kMinutePos) return kHourPos;
    if (pos < kAmPmPos) return kMinutePos;
    return kAmPmPos;
}

bool IsLeapYear(int year)
{
    // For example, 2024 is a leap year, 1900 is not (divisible by 100) and 2000 is (divisible by
    // 400).
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days in the month; 31 for a month number that is no month.
int MonthLength(int month, int year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    // The year only matters for February: month 2 of 2024 gives 29 and of 2023 gives 28.
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// One step within lower..upper, wrapping at either end; a value outside the range wraps too.
int Wrap(int value, int delta, int lower, int upper)
{
    // For example, Wrap(12, +1, 1, 12) gives 1, Wrap(1, -1, 1, 12) gives 12, and the empty field's
    // 0 stepped up gives 1 or stepped down gives 12.
    if (delta > 0) return (value < lower || value >= upper) ? lower : value + 1;
    return (value <= lower || value > upper) ? upper : value - 1;
}

int NumberAt(const std::string& text, int pos, int width)
{
    // Returns -1 when the text is too short or any character in the span is not a digit, so "AM"
    // or "/0" never reads as a number.
    if (static_cast<int>(text.size()) < pos + width) return -1;
    int value = 0;
    for (int i = pos; i < pos + width; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsExtendedKey(int vk)
{
    // Only used to fill the diagnostic lines.
    return vk >= ui::VK_PRIOR && vk <= ui::VK_DOWN;
}

}  // namespace

CDateTime::CDateTime() = default;
CDateTime::~CDateTime() = default;

void CDateTime::ResetText()
{
    // Any mode other than 1 takes the date-only pattern. The caret is left where it is.
    m_strText = m_nMode == 1 ? kPatternDateTime : kPatternDate;
}

void CDateTime::Attach(ui::Dialog* dialog, int id, DATE value, int mode)
{
    // The mode and pattern must be set before WriteFields, because the setters replace characters
    // at fixed places in the pattern.
    m_pDialog = dialog;
    m_nId = id;
    // Any mode other than 1 becomes 0.
    m_nMode = mode == 1 ? 1 : 0;
    ResetText();
    if (value != 0.0) WriteFields(value);
    // The caret's last place is the AM/PM letter (16) or the last year digit (9).
    m_nLastLoc = m_nMode == 1 ? kAmPmPos : 9;
    // A caret left at up to 16 by an earlier mode-1 attach would otherwise point past the
    // 10-character date text.
    m_nCaretLoc = std::min(m_nCaretLoc, m_nLastLoc);
    // Subclasses only once, so a second Attach just refills the text.
    if (dialog && !IsCreated()) dialog->SubclassDlgItem(id, *this);
    Redraw();
}

void CDateTime::WriteFields(DATE value)
{
    DateFields f;
    // A value DateToFields cannot split leaves the text as it is.
    if (!DateToFields(value, f)) return;
    SetMonth(f.month);
    SetDay(f.day);
    SetYear(f.year);
    // The time parts are written only in mode 1; the date pattern has no places for them.
    if (m_nMode == 1) {
        SetHour(f.hour);
        SetMinute(f.minute);
    }
}

void CDateTime::SetValue(DATE value)
{
    // 0.0 restores the all-zero pattern rather than writing zeros through the setters.
    if (value == 0.0) ResetText();
    else WriteFields(value);
    Redraw();
}

void CDateTime::SetNow()
{
    SetValue(GetNow());
}

namespace {

// The years a typed date may have.
constexpr int kFirstTypedYear = 1900;
constexpr int kLastTypedYear = 2099;

// The parts of a pattern text, false when they form no real date (and time, in mode 1). A year
// of 0 reads as 1899; in mode 0 the time is 08:00.
bool ReadParts(const std::string& text, int mode, int& year, int& month, int& day, int& hour, int& minute)
{
    month = NumberAt(text, kMonthPos, 2);
    day = NumberAt(text, kDayPos, 2);
    year = NumberAt(text, kYearPos, 4);
    // NumberAt's -1 for non-digits makes any of the three fail here.
    if (month < 1 || month > 12 || day < 1 || year < 0) return false;
    if (year == 0) year = 1899;
    // Because year 0 reads as 1899, which is not a leap year, 02/29 with year 0000 fails.
    if (day > MonthLength(month, year)) return false;
    hour = 8;
    minute = 0;
    if (mode != 1) return true;
    hour = NumberAt(text, kHourPos, 2);
    minute = NumberAt(text, kMinutePos, 2);
    // The length check comes before text[kAmPmPos] is read.
    if (hour < 0 || minute < 0 || minute > 59 || static_cast<int>(text.size()) <= kAmPmPos) return false;
    // 12:xxAM is just after midnight; an hour past 12 is no reading of the field.
    hour = ClockHour(hour, text[kAmPmPos] == 'P' ? 'P' : 'A');
    return hour >= 0;
}

}  // namespace

DATE CDateTime::ParseText(const std::string& text, int mode)
{
    int year, month, day, hour, minute;
    // Any text ReadParts rejects gives 0.0, the same as the empty pattern.
    if (!ReadParts(text, mode, year, month, day, hour, minute)) return 0.0;
    return MakeDate(year, month, day, hour, minute);
}

bool CDateTime::IsValidText(const std::string& text, int mode)
{
    // The date part all zeros is no date, whatever the time shows.
    if (text.compare(0, 10, kPatternDate) == 0) return true;
    int year, month, day, hour, minute;
    // In mode 0 ReadParts never looks at the time.
    if (!ReadParts(text, mode, year, month, day, hour, minute)) return false;
    // A typed year far from today's (7206 for 2026) is a slip of the keys; a year of 0 stays.
    return year == 1899 || (year >= kFirstTypedYear && year <= kLastTypedYear);
}

std::string CDateTime::GetInputError() const
{
    // Returns an empty string when the text is valid. Otherwise the message quotes the raw text.
    if (IsValidText(m_strText, m_nMode)) return std::string();
    return m_nMode == 1 ? Format("%s is not a valid date and time.", m_strText.c_str())
                        : Format("%s is not a valid date.", m_strText.c_str());
}

bool CDateTime::CheckInput()
{
    const std::string error = GetInputError();
    if (error.empty()) return true;
    // Shows the message and waits for the user. The focus then returns here so the text can be
    // corrected.
    GetResponse(error, MB_OK);
    SetFocus();
    return false;
}

DATE CDateTime::GetValue() const
{
    // Parses the current text anew on each call.
    return ParseText(m_strText, m_nMode);
}

std::string CDateTime::GetDisplayText() const
{
    const DATE value = GetValue();
    // 0.0 or any other value that is not above 0.0 shows as "No date".
    if (value > 0.0) return FormatDateTime(value, "%A %B %d, %Y, %I:%M%p");
    return "No date";
}

void CDateTime::Enable(bool enable)
{
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("CDateTime::Enable %s\n", enable ? "TRUE" : "FALSE");
        WriteDiagnostic();
    }
    // Does nothing before the window exists. OnPaint reads the enabled state to grey the field.
    if (IsCreated()) EnableWindow(enable);
}

int CDateTime::ReadNumber(int pos, int width) const
{
    return NumberAt(m_strText, pos, width);
}

void CDateTime::SetYear(int year)
{
    const std::string digits = Format("0000%i", year);
    // Keeps the last four characters of the zero-padded number: 7 gives "0007", 2026 gives "2026"
    // and 12345 gives "2345".
    m_strText.replace(kYearPos, 4, digits.substr(digits.size() - 4));
}

void CDateTime::SetMonth(int month)
{
    const std::string digits = Format("00%i", month);
    // Same two-character padding as the day and minute: 3 gives "03" and 123 gives "23".
    m_strText.replace(kMonthPos, 2, digits.substr(digits.size() - 2));
}

void CDateTime::SetDay(int day)
{
    const std::string digits = Format("00%i", day);
    m_strText.replace(kDayPos, 2, digits.substr(digits.size() - 2));
}

void CDateTime::SetMinute(int minute)
{
    // In mode 0 the text has no minute places, so the setter does nothing.
    if (m_nMode != 1) return;
    const std::string digits = Format("00%i", minute);
    m_strText.replace(kMinutePos, 2, digits.substr(digits.size() - 2));
}

void CDateTime::SetHour(int hour)
{
    if (m_nMode != 1) return;
    // 0 writes "00" with 'A', 12 writes "12" with 'P' and 15 writes "03" with 'P'.
    if (hour >= 12) {
        m_strText[kAmPmPos] = 'P';
        if (hour > 12) hour -= 12;
    } else {
        m_strText[kAmPmPos] = 'A';
    }
    const std::string digits = Format("00%i", hour);
    m_strText.replace(kHourPos, 2, digits.substr(digits.size() - 2));
}

void CDateTime::MoveCursor(int direction)
{
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format(direction < 0 ? "CDateTime::MoveCursor - before, loc %i of %i\n"
                                              : "CDateTime::MoveCursor + beforeloc %i of %i\n",
                                m_nCaretLoc, m_nLastLoc);
        WriteDiagnostic();
    }
    // Clamps first, then steps over a separator in the direction of travel. From 1 going right, 2
    // is a separator, so the caret lands on 3; from 3 going left it lands on 1.
    int loc = m_nCaretLoc + (direction < 0 ? -1 : 1);
    if (loc < 0) loc = 0;
    if (loc > m_nLastLoc) loc = m_nLastLoc;
    if (IsSeparator(loc)) loc += direction < 0 ? -1 : 1;
    // Clamping again keeps the result inside 0..m_nLastLoc whatever the skip gave.
    m_nCaretLoc = std::clamp(loc, 0, m_nLastLoc);
}

void CDateTime::Step(int delta)
{
    // The part is chosen by caret range: below 2 month, below 5 day, below 10 year, below 13 hour,
    // below 16 minute, 16 AM/PM. The caret itself does not move.
    const int loc = m_nCaretLoc;
    if (loc < 2) {
        const int month = Wrap(ReadNumber(kMonthPos, 2), delta, 1, 12);
        SetMonth(month);
        // Keep the day inside the new month, so that stepping never loses the date.
        const int day = ReadNumber(kDayPos, 2);
        // A year that is not digits counts as 0, which is a leap year for MonthLength. For
        // example, 03/31/2023 stepped down becomes 02/28/2023.
        const int length = MonthLength(month, std::max(0, ReadNumber(kYearPos, 4)));
        if (day > length) SetDay(length);
    } else if (loc < 5) {
        const int length = MonthLength(ReadNumber(kMonthPos, 2), std::max(0, ReadNumber(kYearPos, 4)));
        // The day wraps at the month's own length, so 04/30 stepped up gives 04/01. With month 00,
        // MonthLength gives 31.
        SetDay(Wrap(ReadNumber(kDayPos, 2), delta, 1, length));
    } else if (loc < 10) {
        // The year is clamped, not wrapped, so 0000 stepped down stays 0000 and 9999 stepped up
        // stays 9999.
        const int year = std::clamp(std::max(0, ReadNumber(kYearPos, 4)) + delta, 0, 9999);
        SetYear(year);
        const int month = ReadNumber(kMonthPos, 2);
        const int day = ReadNumber(kDayPos, 2);
        // Only February changes length with the year: 02/29/2024 stepped up gives 02/28/2025.
        if (month == 2 && day > MonthLength(2, year)) SetDay(MonthLength(2, year));
    } else if (m_nMode == 1 && loc < 13) {
        int hour = std::max(0, ReadNumber(kHourPos, 2));
        // Converts the 12-hour text to 0..23 before wrapping. For example, "12AM" gives 0, stepped
        // down gives 23, and SetHour writes "11PM"; "11PM" stepped up writes "00AM".
        if (m_strText[kAmPmPos] == 'P' && hour < 12) hour += 12;
        else if (m_strText[kAmPmPos] != 'P' && hour == 12) hour = 0;
        SetHour(Wrap(hour, delta, 0, 23));
    } else if (m_nMode == 1 && loc < 16) {
        SetMinute(Wrap(ReadNumber(kMinutePos, 2), delta, 0, 59));
    } else if (m_nMode == 1 && loc == kAmPmPos) {
        // Any letter other than 'P' becomes 'P'.
        m_strText[kAmPmPos] = m_strText[kAmPmPos] == 'P' ? 'A' : 'P';
    }
    Redraw();
}

void CDateTime::StepUp()
{
    Step(1);
}

void CDateTime::StepDown()
{
    Step(-1);
}

bool CDateTime::KeyDown(int vk)
{
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("CDateTime::PreTranslateMessage key down %i, wParam %i, scan %i, ext %i\n",
                                static_cast<int>(ui::WM_KEYDOWN), vk, 0, IsExtendedKey(vk) ? 1 : 0);
        WriteDiagnostic();
    }
    // F1 goes on to the dialog's help, Escape to its Cancel.
    if (vk == ui::VK_F1 || vk == ui::VK_ESCAPE) return false;
    if (vk == ui::VK_UP) {
        StepUp();
    } else if (vk == ui::VK_DOWN) {
        StepDown();
    } else if (vk == ui::VK_RIGHT || vk == ui::VK_SPACE) {
        MoveCursor(1);
        Redraw();
    } else if (vk == ui::VK_LEFT || vk == ui::VK_BACK) {
        MoveCursor(-1);
        Redraw();
    } else if (vk == ui::VK_HOME || vk == ui::VK_END) {
        m_nCaretLoc = vk == ui::VK_HOME ? 0 : m_nLastLoc;
        Redraw();
    } else if (vk == ui::VK_RETURN && m_bReturnConfirms) {
        return false;
    } else if (vk == ui::VK_TAB || vk == ui::VK_RETURN) {
        // Shift reverses only Tab; Shift+Return still moves forward.
        if (m_pDialog) GotoNextDlgCtrl(*m_pDialog, vk == ui::VK_TAB && ui::IsShiftKeyHeld());
    } else if ((vk >= '0' && vk <= '9') || (vk >= ui::VK_NUMPAD0 && vk <= ui::VK_NUMPAD0 + 9)) {
        const char digit = static_cast<char>(vk >= ui::VK_NUMPAD0 ? '0' + (vk - ui::VK_NUMPAD0) : vk);
        if (IsSeparator(m_nCaretLoc)) MoveCursor(1);
        // The AM/PM letter takes no digit.
        if (m_nCaretLoc != kAmPmPos || m_nMode != 1) {
            // A digit overwrites in place with no range check, so a month of "93" can be typed;
            // only IsValidText and ParseText reject it. At the last place the caret stays put, so
            // later digits keep overwriting that place.
            m_strText[static_cast<size_t>(m_nCaretLoc)] = digit;
            MoveCursor(1);
        }
        Redraw();
    } else if (m_nMode == 1 && (vk == 'A' || vk == 'P')) {
        m_strText[kAmPmPos] = static_cast<char>(vk);
        m_nCaretLoc = kAmPmPos;
        Redraw();
    }
    return true;  // every other key is swallowed (F1 and Escape excepted, above)
}

void CDateTime::Click(int x)
{
    // The areas are x 0–19 for the calendar, 20–39 for now, 40–59 for clear, and 60 on for the
    // text.
    if (x < kButtonWidth) {
        CMonthCalendar calendar(m_pDialog);
        const DATE value = GetValue();
        // An empty field opens the calendar at the current date and time. Cancelling leaves the
        // value as it was.
        calendar.m_date = value != 0.0 ? value : GetNow();
        if (calendar.DoModal() == ui::IDOK) SetValue(calendar.m_date);
    } else if (x < 2 * kButtonWidth) {
        SetNow();
    } else if (x < 3 * kButtonWidth) {
        // Clearing asks first. SetValue(0.0) then restores the zero pattern.
        if (ConfirmLosingData("Are you sure you want to clear and set all to zero?"))
            SetValue(0.0);
    } else {
        // A click anywhere on a part goes to its first digit, so that the digits typed next
        // write that part whole and never run on into the next one.
        int loc = std::min((x - kTextLeft) / kCharWidth, m_nLastLoc);
        // For example, x = 100 gives (100 − 60) / 8 = 5, a separator, so 6, the year's start. In
        // mode 0, x = 200 gives 17, clamped to 9 and then 6.
        if (IsSeparator(loc)) ++loc;
        m_nCaretLoc = PartStart(std::min(loc, m_nLastLoc));
        Redraw();
    }
}

void CDateTime::OnSetFocus()
{
    m_bActive = true;
    // Each gain of focus puts the caret on the month.
    m_nCaretLoc = 0;
    Redraw();
}

void CDateTime::OnKillFocus()
{
    m_bActive = false;
    Redraw();
}

bool CDateTime::PreTranslateMessage(const ui::Msg& msg)
{
    // Messages for other windows pass through untouched.
    if (msg.window != this) return false;
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("CDateTime::PreTranslateMessage %i, wParam %i, scan %i, ext %i\n",
                                static_cast<int>(msg.message), static_cast<int>(msg.wParam), 0,
                                IsExtendedKey(static_cast<int>(msg.wParam)) ? 1 : 0);
        WriteDiagnostic();
    }
    switch (msg.message) {
    case ui::WM_KEYDOWN:
        return KeyDown(static_cast<int>(msg.wParam));
    case ui::WM_CHAR:
        // WM_CHAR is swallowed, so the edit's own typing never changes the text; every change
        // comes through KeyDown.
        return true;
    default:
        return false;
    }
}

void CDateTime::OnLButtonDown(int x, int)
{
    // The click gives the control the focus (cursor to 0), then places the cursor.
    SetFocus();
    Click(x);
}

void CDateTime::OnLButtonDblClk(int x, int y)
{
    // A double click is handled as another single press.
    OnLButtonDown(x, y);
}

void CDateTime::Redraw()
{
    // Before the window exists, the text lives only in m_strText. Attach calls Redraw again after
    // subclassing.
    if (!IsCreated()) return;
    // The edit keeps the text too, for whoever reads the control's window text.
    if (GetWindowText() != m_strText) SetWindowText(m_strText);
    Invalidate();
}

void CDateTime::OnPaint(ui::DC& dc)
{
    const ui::DCRect client = GetClientRect();
    // A disabled field is drawn greyed, as the platform's own edits are.
    const bool enabled = IsWindowEnabled();
    // Draws the three button labels at x 0, 20 and 40, then each character at 60 + 8·i, matching
    // Click's hit test.
    dc.FillSolidRect(client, enabled ? ui::kWhite : kDisabledBack);
    dc.SetBkMode(ui::TRANSPARENT);
    ui::Font small{"Times New Roman", 80};
    dc.SelectFont(small);
    const struct {
        const char* text;
        ui::COLORREF colour;
    } labels[] = {{"Cal.", 0x0000FF}, {"Cur.", 0x00FF00}, {"Clr.", 0xFF0000}};
    for (int i = 0; i < 3; ++i) {
        dc.SetTextColor(enabled ? labels[i].colour : kDisabledText);
        dc.TextOut(i * kButtonWidth, 0, labels[i].text);
    }
    dc.SetTextColor(enabled ? ui::kBlack : kDisabledText);
    for (size_t i = 0; i < m_strText.size(); ++i) {
        ui::Font font{"Times New Roman", 120};
        // The caret's character is bold and underlined only while the control has the focus.
        if (m_bActive && static_cast<int>(i) == m_nCaretLoc) {
            font.bold = true;
            font.underline = true;
        }
        dc.SelectFont(font);
        dc.TextOut(kTextLeft + kCharWidth * static_cast<int>(i), 0, m_strText.substr(i, 1));
    }
    if (DiagnosticLevel > 0) {
        DiagnosticText = Format("CDateTime::OnPaint, point.x %i, m_nCaretLoc %i\n",
                                kTextLeft + kCharWidth * m_nCaretLoc, m_nCaretLoc);
        WriteDiagnostic();
    }
    m_bPainted = true;
}
