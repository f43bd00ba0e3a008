/*
 * Tests CDateTime, a fixed-pattern date or date-and-time field. Early tests use a detached
 * control, so keys, clicks and steps act on the text model alone; later ones attach it to a host
 * dialog, so keys, focus and painting go through the dialog. Mode 0 gives the ten-character
 * MM/DD/YYYY pattern and mode 1 appends -HH:MMAM, and a value of 0.0 means no date and shows as
 * all zeros. A Script call queues work for the next dialog that opens, and message-box answers are
 * set in Hooks() before the boxes that use them appear. CMonthCalendar, the dialog behind the Cal.
 * button, is also tested on its own.
 */
#include "tests/support/DialogTestSupport.h"

#include "common/DateTime.h"
#include "widgets/DateTimeControl.h"
#include "widgets/MonthCalendar.h"
#include "platform/ui/MonthCalendar.h"
#include "platform/ui/RecordingDC.h"

namespace {

using DateTimeControlTest = DialogTest;

// A control that is not on screen: the text model alone.
void Detached(CDateTime& control, DATE value, int mode)
{
    // A null dialog and id 0 leave the control off screen; mode 0 is date only and mode 1 is date
    // and time, as the patterns below show.
    control.Attach(nullptr, 0, value, mode);
}

void PutCursor(CDateTime& control, int loc)
{
    // Characters are drawn 8 pixels apart from x 60, after the three buttons, so place 11 (the
    // first hour digit) is clicked at x 148.
    control.Click(60 + 8 * loc);
}

void Type(CDateTime& control, const std::string& keys)
{
    // The cast to unsigned char keeps a byte above 127 from becoming a negative key code.
    for (char c : keys) control.KeyDown(static_cast<unsigned char>(c));
}

TEST_F(DateTimeControlTest, PatternsAndCursorLimits)
{
    CDateTime date;
    Detached(date, 0.0, 0);
    EXPECT_EQ(date.GetText(), "00/00/0000");
    // Twenty steps overshoot on purpose: the caret stops at 9, the last year digit, and at 0 going
    // back.
    for (int i = 0; i < 20; ++i) date.KeyDown(ui::VK_RIGHT);
    EXPECT_EQ(date.GetCaretLoc(), 9);
    for (int i = 0; i < 20; ++i) date.KeyDown(ui::VK_LEFT);
    EXPECT_EQ(date.GetCaretLoc(), 0);

    CDateTime dateTime;
    Detached(dateTime, 0.0, 1);
    EXPECT_EQ(dateTime.GetText(), "00/00/0000-00:00AM");
    // Space only advances the caret and writes nothing, so it stops on 16, the AM/PM letter, never
    // on the fixed M at 17, and the value stays 0.0.
    for (int i = 0; i < 30; ++i) dateTime.KeyDown(ui::VK_SPACE);
    EXPECT_EQ(dateTime.GetCaretLoc(), 16);
    EXPECT_EQ(dateTime.GetValue(), 0.0);
    EXPECT_EQ(dateTime.GetDisplayText(), "No date");
}

TEST_F(DateTimeControlTest, CursorSkipsSeparators)
{
    CDateTime control;
    Detached(control, 0.0, 1);
    PutCursor(control, 2);  // a click on the separator lands after it
    EXPECT_EQ(control.GetCaretLoc(), 3);
    // Left from 3 skips the slash at 2 and lands on 1.
    control.KeyDown(ui::VK_LEFT);
    EXPECT_EQ(control.GetCaretLoc(), 1);
    // From the first hour digit, two steps right pass 12 and the colon at 13 and reach 14, the
    // first minute digit.
    PutCursor(control, 11);
    control.KeyDown(ui::VK_RIGHT);
    control.KeyDown(ui::VK_RIGHT);
    EXPECT_EQ(control.GetCaretLoc(), 14);
    // A click past the last character clamps to 16, the last editable place.
    control.Click(1000);
    EXPECT_EQ(control.GetCaretLoc(), 16);
}

TEST_F(DateTimeControlTest, TypingDigitsAndLetters)
{
    CDateTime control;
    Detached(control, 0.0, 1);
    // The twelve digits fill places 0,1,3,4,6-9,11,12,14,15 and hop each separator, then P lands
    // on the letter at 16.
    Type(control, "031520240930P");
    EXPECT_EQ(control.GetText(), "03/15/2024-09:30PM");
    // 09:30 with PM reads back as 21:30.
    EXPECT_EQ(control.GetValue(), MakeDate(2024, 3, 15, 21, 30));
    EXPECT_EQ(control.GetDisplayText(), "Friday March 15, 2024, 09:30PM");

    // A digit never replaces the AM/PM letter; "A" goes there from anywhere.
    control.KeyDown('5');
    EXPECT_EQ(control.GetText(), "03/15/2024-09:30PM");
    // From place 0, A jumps the caret to the letter at 16 and turns 21:30 into 09:30.
    PutCursor(control, 0);
    control.KeyDown('A');
    EXPECT_EQ(control.GetCaretLoc(), 16);
    EXPECT_EQ(control.GetValue(), MakeDate(2024, 3, 15, 9, 30));

    // Keypad digits type too.
    PutCursor(control, 11);
    // VK_NUMPAD0 plus n is keypad digit n; two ones from the first hour place give hour 11, and
    // the AM set above stays.
    control.KeyDown(ui::VK_NUMPAD0 + 1);
    control.KeyDown(ui::VK_NUMPAD0 + 1);
    EXPECT_EQ(control.GetText(), "03/15/2024-11:30AM");
}

TEST_F(DateTimeControlTest, LettersIgnoredInDateMode)
{
    CDateTime control;
    Detached(control, MakeDate(2024, 3, 15, 0, 0), 0);
    // In date mode a letter neither writes nor moves the caret.
    control.KeyDown('P');
    control.KeyDown('A');
    EXPECT_EQ(control.GetText(), "03/15/2024");
    EXPECT_EQ(control.GetCaretLoc(), 0);
    // Date-only values read back at 08:00.
    EXPECT_EQ(control.GetValue(), MakeDate(2024, 3, 15, 8, 0));
}

TEST_F(DateTimeControlTest, ImpossibleTypedDatesGiveNoDate)
{
    struct Case {
        const char* keys;
        int mode;
    } cases[] = {
        {"02312024", 0}, {"00002024", 0}, {"13012024", 0}, {"02292023", 0},
        {"02291900", 0}, {"043120240800", 1}, {"010120242500", 1}, {"010120240975", 1},
    };
    // Each case types into a fresh empty control: 31 February, zero month and day, month 13, 29
    // February in 2023 and in 1900, 31 April, hour 25 and minute 75. Each must read as no date and
    // leave a non-empty error text.
    for (const Case& c : cases) {
        CDateTime control;
        Detached(control, 0.0, c.mode);
        Type(control, c.keys);
        EXPECT_EQ(control.GetValue(), 0.0) << c.keys << " -> " << control.GetText();
        EXPECT_EQ(control.GetDisplayText(), "No date") << c.keys;
        EXPECT_FALSE(CDateTime::IsValidText(control.GetText(), c.mode)) << c.keys;
        EXPECT_NE(control.GetInputError(), "") << c.keys;
    }
    // A year outside 1900-2099 is refused as typed (a slip of the keys), a year of 0 is not.
    for (const char* text : {"03/02/7206", "03/02/1776", "03/02/2100-07:00PM"})
        EXPECT_FALSE(CDateTime::IsValidText(text, text[10] ? 1 : 0)) << text;
    // text[10] is the dash of a date-and-time text and the terminating null of a date text, so it
    // picks mode 1 or 0.
    for (const char* text : {"03/02/1900", "03/02/2099", "03/02/0000", "03/02/2026-07:00PM"})
        EXPECT_TRUE(CDateTime::IsValidText(text, text[10] ? 1 : 0)) << text;
    // The empty pattern is no date, and no error.
    for (const char* text : {"00/00/0000", "00/00/0000-00:00AM", "00/00/0000-09:30PM"})
        EXPECT_TRUE(CDateTime::IsValidText(text, text[10] ? 1 : 0)) << text;
    // 2000 is a leap year by the 400-year rule, so 29 February is taken and read at 08:00 like any
    // date-only value.
    CDateTime leap;
    Detached(leap, 0.0, 0);
    Type(leap, "02292000");
    EXPECT_EQ(leap.GetValue(), MakeDate(2000, 2, 29, 8, 0));
}

TEST_F(DateTimeControlTest, StepsWrapByPart)
{
    struct Case {
        DATE start;
        int loc;
        int delta;
        const char* expected;
    } cases[] = {
        {MakeDate(2024, 1, 31, 9, 5), 3, +1, "01/01/2024-09:05AM"},   // day past the month
        {MakeDate(2024, 3, 1, 9, 5), 4, -1, "03/31/2024-09:05AM"},
        {MakeDate(2008, 2, 28, 9, 5), 3, +1, "02/29/2008-09:05AM"},   // leap year
        {MakeDate(2009, 2, 28, 9, 5), 3, +1, "02/01/2009-09:05AM"},
        {MakeDate(1900, 2, 28, 9, 5), 3, +1, "02/01/1900-09:05AM"},   // century, not leap
        {MakeDate(2000, 2, 28, 9, 5), 3, +1, "02/29/2000-09:05AM"},   // 400th year, leap
        {MakeDate(2024, 12, 5, 9, 5), 0, +1, "01/05/2024-09:05AM"},   // month wraps
        {MakeDate(2024, 1, 5, 9, 5), 1, -1, "12/05/2024-09:05AM"},
        {MakeDate(2024, 1, 31, 9, 5), 0, +1, "02/29/2024-09:05AM"},   // day kept in month
        {MakeDate(2024, 2, 29, 9, 5), 9, +1, "02/28/2025-09:05AM"},
        {MakeDate(2024, 1, 5, 11, 5), 11, +1, "01/05/2024-12:05PM"},  // noon
        {MakeDate(2024, 1, 5, 23, 5), 12, +1, "01/05/2024-00:05AM"},  // midnight
        {MakeDate(2024, 1, 5, 0, 5), 11, -1, "01/05/2024-11:05PM"},
        {MakeDate(2024, 1, 5, 13, 5), 11, -1, "01/05/2024-12:05PM"},
        {MakeDate(2024, 1, 5, 9, 59), 14, +1, "01/05/2024-09:00AM"},
        {MakeDate(2024, 1, 5, 9, 0), 15, -1, "01/05/2024-09:59AM"},
        {MakeDate(2024, 1, 5, 9, 0), 16, +1, "01/05/2024-09:00PM"},
    };
    // Each case starts from a fresh mode-1 control with the caret on the given place. Each part
    // wraps within its own range and never carries: day 31 goes to 01 in the same January, and
    // month 12 to 01 in the same year. A month or year step clips the day to the new month: 31
    // January up gives 29 February 2024, and 29 February 2024 up a year gives 28 February 2025.
    for (const Case& c : cases) {
        CDateTime control;
        Detached(control, c.start, 1);
        PutCursor(control, c.loc);
        // Hours step on the 24-hour clock and the letter follows: 11 up gives 12PM, 23 up gives
        // 00AM rather than 12AM, 0 down gives 11PM. Minutes wrap without touching the hour, and Up
        // on the letter turns AM to PM.
        control.KeyDown(c.delta > 0 ? ui::VK_UP : ui::VK_DOWN);
        // The start is printed in 24-hour form so a failing case is easy to spot.
        EXPECT_EQ(control.GetText(), c.expected) << FormatDateTime(c.start, "%m/%d/%Y %H:%M")
                                                 << " at " << c.loc;
    }
}

TEST_F(DateTimeControlTest, StepsFromTheEmptyPattern)
{
    CDateTime control;
    Detached(control, 0.0, 1);
    control.StepDown();  // month 00 goes to 12, never to a negative number
    EXPECT_EQ(control.GetText(), "12/00/0000-00:00AM");
    // The year 0000 stepped down stays 0000, and StepDown, like VK_DOWN, acts on the part under
    // the caret.
    PutCursor(control, 6);
    control.StepDown();
    EXPECT_EQ(control.GetText(), "12/00/0000-00:00AM");
}

TEST_F(DateTimeControlTest, SetValueKeepsTheTwelveHourForm)
{
    CDateTime control;
    Detached(control, MakeDate(2024, 6, 1, 22, 15), 1);
    // 22:15 shows as 10:15PM.
    EXPECT_EQ(control.GetText(), "06/01/2024-10:15PM");
    control.SetValue(MakeDate(2024, 6, 2, 7, 45));  // the letter follows the hour
    EXPECT_EQ(control.GetText(), "06/02/2024-07:45AM");
    EXPECT_EQ(control.GetValue(), MakeDate(2024, 6, 2, 7, 45));
    control.SetValue(MakeDate(2024, 6, 2, 12, 0));
    // Noon shows as 12 with PM and reads back as 12:00.
    EXPECT_EQ(control.GetText(), "06/02/2024-12:00PM");
    EXPECT_EQ(control.GetValue(), MakeDate(2024, 6, 2, 12, 0));
    control.SetValue(0.0);
    // 0.0 restores the empty pattern, with the letter back at AM.
    EXPECT_EQ(control.GetText(), "00/00/0000-00:00AM");
    // "12" typed with AM is just after midnight.
    EXPECT_EQ(CDateTime::ParseText("06/02/2024-12:10AM", 1), MakeDate(2024, 6, 2, 0, 10));
    // An hour past 12 is no reading of a 12-hour field.
    EXPECT_EQ(CDateTime::ParseText("06/02/2024-13:10PM", 1), 0.0);
    // 12 with PM is noon itself, not hour 24.
    EXPECT_EQ(CDateTime::ParseText("06/02/2024-12:10PM", 1), MakeDate(2024, 6, 2, 12, 10));
}

TEST_F(DateTimeControlTest, ButtonsNowAndClear)
{
    // The fixed clock gives Cur. a known now.
    FixClock(2024, 5, 15, 10, 30);
    CDateTime control;
    Detached(control, MakeDate(2020, 1, 2, 3, 4), 1);
    // x 25 lies in the Cur. button, drawn from x 20 to 40.
    control.Click(25);  // "Cur."
    EXPECT_EQ(control.GetText(), "05/15/2024-10:30AM");

    // The two confirmation boxes take the answers in order: No keeps the text, Yes clears it.
    Hooks().messageBoxAnswers = {ui::IDNO, ui::IDYES};
    control.Click(45);  // "Clr.", answered No
    EXPECT_EQ(control.GetText(), "05/15/2024-10:30AM");
    control.Click(45);
    EXPECT_EQ(control.GetText(), "00/00/0000-00:00AM");
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 2u);
    EXPECT_EQ(Hooks().messageBoxTexts[0], "Are you sure you want to clear and set all to zero?");
}

TEST_F(DateTimeControlTest, CalendarButtonKeepsTheTime)
{
    CDateTime control;
    Detached(control, MakeDate(2008, 3, 5, 14, 30), 1);
    Script([](ui::Dialog& d) {
        // Template 133 is the dialog Cal. opens, and 1041 is its calendar, as the CMonthCalendar
        // tests also use.
        ASSERT_EQ(d.GetTemplateId(), 133);
        ui::MonthCalendar* calendar = d.Calendar(1041);
        ASSERT_NE(calendar, nullptr);
        // The calendar opens on the control's current day.
        EXPECT_EQ(calendar->GetCurSel(), (ui::CalendarDay{2008, 3, 5}));
        calendar->SetCurSel(ui::CalendarDay{2008, 3, 20});
        ui::test::Click(d, ui::IDOK);
    });
    // x 5 lies in Cal.; OK replaces the day while 14:30 stays.
    control.Click(5);
    EXPECT_EQ(control.GetText(), "03/20/2008-02:30PM");

    Script([](ui::Dialog& d) {
        d.Calendar(1041)->SetCurSel(ui::CalendarDay{2008, 4, 1});
        ui::test::Click(d, ui::IDCANCEL);
    });
    // Cancel leaves the earlier day although the calendar selection moved.
    control.Click(5);
    EXPECT_EQ(control.GetText(), "03/20/2008-02:30PM");
}

using MonthCalendarTest = DialogTest;

TEST_F(MonthCalendarTest, OkTakesTheDayAtThePreviousTime)
{
    CMonthCalendar dialog;
    // Twenty seconds past 14:30 are added to show that OK keeps only hours and minutes.
    dialog.m_date = MakeDate(2008, 3, 5, 14, 30) + 20 * kDateOneSecond;
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Select date");
        d.Calendar(1041)->SetCurSel(ui::CalendarDay{2008, 3, 20});
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    // The seconds are gone: the result is exactly 14:30 on the new day.
    EXPECT_EQ(dialog.m_date, MakeDate(2008, 3, 20, 14, 30));
}

TEST_F(MonthCalendarTest, CancelLeavesTheDateExactly)
{
    CMonthCalendar dialog;
    const DATE given = MakeDate(2008, 3, 5, 14, 30) + 20 * kDateOneSecond;
    dialog.m_date = given;
    Script([](ui::Dialog& d) {
        d.Calendar(1041)->SetCurSel(ui::CalendarDay{2008, 3, 20});
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    // On Cancel m_date is untouched, seconds included.
    EXPECT_EQ(dialog.m_date, given);
}

// The control on a dialog: keys arrive through the dialog's message path.
const ui::DialogTemplate kHostTemplate{9001, "Host", 0, 0, {
    {ui::Ctl::Edit, 1012, ""},
    {ui::Ctl::Edit, 1013, ""},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
}};

TEST_F(DateTimeControlTest, KeysThroughTheDialog)
{
    ui::Dialog host(kHostTemplate);
    CDateTime control;
    Script([&](ui::Dialog& d) {
        // Attach binds the control to item 1012, so the dialog hands it out as that item and its
        // window text is the pattern.
        control.Attach(&d, 1012, MakeDate(2024, 1, 31, 0, 0), 0);
        EXPECT_EQ(d.GetDlgItem(1012), &control);
        EXPECT_EQ(control.GetWindowText(), "01/31/2024");
        ui::test::Focus(d, 1012);
        // Two rights reach place 3, the day, and Up wraps 31 to 01.
        ui::test::PressKey(d, ui::VK_RIGHT);
        ui::test::PressKey(d, ui::VK_RIGHT);
        ui::test::PressKey(d, ui::VK_UP);
        EXPECT_EQ(control.GetText(), "01/01/2024");
        // The digits then write the day from its first place.
        ui::test::PressKey(d, '0');
        ui::test::PressKey(d, '2');
        EXPECT_EQ(control.GetText(), "01/02/2024");
        ui::test::PressKey(d, 'X');  // swallowed
        ui::test::PressKey(d, ui::VK_RETURN);  // moves on like Tab, does not end the dialog
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(d.GetFocusId(), 1013);
        // Shift+Tab goes back: from the first control round to the last.
        ui::test::Focus(d, 1012);
        ui::test::PressShiftKey(d, ui::VK_TAB);
        EXPECT_EQ(d.GetFocusId(), ui::IDOK);
        ui::test::Focus(d, 1012);
        ui::test::PressKey(d, ui::VK_TAB);
        EXPECT_EQ(d.GetFocusId(), 1013);
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(host.DoModal(), ui::IDOK);
    // The value outlives the dialog and reads at 08:00 in date mode.
    EXPECT_EQ(control.GetValue(), MakeDate(2024, 1, 2, 8, 0));
}

TEST_F(DateTimeControlTest, CheckInputRefusesAnImpossibleDateAndKeepsTheField)
{
    ui::Dialog host(kHostTemplate);
    CDateTime date;
    CDateTime time;
    // One OK answer for each of the two refusals that follow.
    Hooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    Script([&](ui::Dialog& d) {
        date.Attach(&d, 1012, 0.0, 0);
        time.Attach(&d, 1013, MakeDate(2026, 3, 2, 19, 0), 1);
        EXPECT_TRUE(date.CheckInput());  // no date is no error
        ui::test::Focus(d, 1012);
        // 02/31/2026 is typed through the dialog's key path.
        for (char c : std::string("02312026")) ui::test::PressKey(d, c);
        ui::test::Focus(d, 1013);
        // CheckInput refuses, keeps the typed text rather than clearing it, and moves the focus
        // back to 1012 from 1013.
        EXPECT_FALSE(date.CheckInput());
        EXPECT_EQ(date.GetText(), "02/31/2026");
        EXPECT_EQ(d.GetFocusId(), 1012);
        // x 148 is place 11; typing 13 there gives an hour that a 12-hour field cannot hold.
        time.Click(60 + 8 * 11);
        for (char c : std::string("13")) time.KeyDown(c);
        EXPECT_FALSE(time.CheckInput());
        // Mended, it is taken.
        date.SetValue(MakeDate(2026, 2, 28, 8, 0));
        // Once the value is valid, the same check passes with no further box.
        EXPECT_TRUE(date.CheckInput());
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(host.DoModal(), ui::IDOK);
    // Each message quotes the text as typed, and mode 1 uses the date-and-time wording.
    EXPECT_EQ(Hooks().messageBoxTexts, (std::vector<std::string>{"02/31/2026 is not a valid date.",
                                                                 "03/02/2026-13:00PM is not a valid date and time."}));
}

// What the control draws: the three buttons, then the text one character every 8 pixels.
void ExpectDrawn(const ui::RecordedPage& page, const std::string& text, int boldAt)
{
    // Buttons are drawn at x 0, 20 and 40 in red, green and blue, 8-point Times New Roman; the
    // field text is 12-point black.
    const struct {
        const char* text;
        int x;
        ui::COLORREF colour;
    } buttons[] = {{"Cal.", 0, ui::RGB(255, 0, 0)},
                   {"Cur.", 20, ui::RGB(0, 255, 0)},
                   {"Clr.", 40, ui::RGB(0, 0, 255)}};
    // Exactly three labels and then one text run per character, in that order.
    ASSERT_EQ(page.texts.size(), 3 + text.size());
    for (size_t i = 0; i < 3; ++i) {
        const ui::RecordedText& t = page.texts[i];
        EXPECT_EQ(t.text, buttons[i].text);
        EXPECT_EQ(t.x, buttons[i].x);
        EXPECT_EQ(t.colour, buttons[i].colour) << t.text;
        EXPECT_EQ(t.font.face, "Times New Roman");
        EXPECT_EQ(t.font.sizeTenths, 80);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const ui::RecordedText& t = page.texts[3 + i];
        EXPECT_EQ(t.text, text.substr(i, 1));
        EXPECT_EQ(t.x, 60 + 8 * static_cast<int>(i));
        EXPECT_EQ(t.colour, ui::kBlack);
        EXPECT_EQ(t.font.sizeTenths, 120);
        // A boldAt of -1 matches no place, for a control without the focus.
        const bool atCursor = static_cast<int>(i) == boldAt;
        EXPECT_EQ(t.font.bold, atCursor) << i;
        EXPECT_EQ(t.font.underline, atCursor) << i;
    }
}

TEST_F(DateTimeControlTest, DrawsItsButtonsAndTakesClicksOnTheDrawnCharacters)
{
    ui::Dialog host(kHostTemplate);
    CDateTime control;
    Script([&](ui::Dialog& d) {
        control.Attach(&d, 1012, MakeDate(2024, 3, 15, 21, 30), 1);
        ui::test::Focus(d, 1013);
        // With the focus elsewhere, no place is highlighted.
        ExpectDrawn(ui::test::RecordPaint(control), "03/15/2024-09:30PM", -1);

        // A click on the separator at 2 takes the focus and lands on the day.
        ASSERT_TRUE(ui::test::ClickAt(control, 60 + 8 * 2 + 3, 6));
        // The click also moved the dialog's focus to the control.
        EXPECT_EQ(d.GetFocusId(), 1012);
        EXPECT_TRUE(control.IsActive());
        EXPECT_EQ(control.GetCaretLoc(), 3);
        // The caret place is drawn bold and underlined.
        ExpectDrawn(ui::test::RecordPaint(control), "03/15/2024-09:30PM", 3);

        // The +7 offset is still inside the 8-pixel cell of place 14.
        ASSERT_TRUE(ui::test::ClickAt(control, 60 + 8 * 14 + 7, 6));
        EXPECT_EQ(control.GetCaretLoc(), 14);
        ui::test::PressKey(d, ui::VK_UP);
        EXPECT_EQ(control.GetText(), "03/15/2024-09:31PM");

        // Losing the focus ends the highlight.
        ui::test::Focus(d, 1013);
        EXPECT_FALSE(control.IsActive());
        ExpectDrawn(ui::test::RecordPaint(control), "03/15/2024-09:31PM", -1);
        ui::test::Focus(d, 1012);
        EXPECT_TRUE(control.IsActive());
        // Regaining the focus through the dialog puts the caret back at 0, not at 14.
        EXPECT_EQ(control.GetCaretLoc(), 0);
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(host.DoModal(), ui::IDOK);
}

// A press anywhere on a part, then its digits, writes that part whole (the second digit of the day
// clicked and "05" typed once gave 12/10/5026); Home and End go to the first and last place.
TEST_F(DateTimeControlTest, APressOnAPartThenItsDigitsWritesThePart)
{
    const struct {
        int place;  // the character pressed on
        const char* keys;
        const char* expected;
    } cases[] = {
        {0, "05", "05/10/2026-09:00AM"},  {1, "05", "05/10/2026-09:00AM"},
        {3, "05", "12/05/2026-09:00AM"},  {4, "05", "12/05/2026-09:00AM"},
        {5, "2027", "12/10/2027-09:00AM"},  // the separator: the part after it
        {7, "2027", "12/10/2027-09:00AM"},  {9, "1999", "12/10/1999-09:00AM"},
        {12, "11", "12/10/2026-11:00AM"}, {15, "45", "12/10/2026-09:45AM"},
        {17, "P", "12/10/2026-09:00PM"},  // the "M": the AM/PM letter
    };
    // Each case uses a fresh dialog and control at 12/10/2026 09:00 with the focus elsewhere. The
    // click both focuses the control and picks the part, and typing writes that part from its
    // first place whichever digit was hit.
    for (const auto& c : cases) {
        ui::Dialog host(kHostTemplate);
        CDateTime control;
        Script([&](ui::Dialog& d) {
            control.Attach(&d, 1012, MakeDate(2026, 12, 10, 9, 0), 1);
            ui::test::Focus(d, 1013);
            // The +5 offset keeps the click inside the cell of the chosen place.
            ASSERT_TRUE(ui::test::ClickAt(control, 60 + 8 * c.place + 5, 6));
            for (const char* k = c.keys; *k; ++k) ui::test::PressKey(d, *k);
            d.EndDialog(ui::IDOK);
        });
        EXPECT_EQ(host.DoModal(), ui::IDOK);
        EXPECT_EQ(control.GetText(), c.expected) << "pressed on " << c.place << ", typed " << c.keys;
    }

    ui::Dialog host(kHostTemplate);
    CDateTime control;
    Script([&](ui::Dialog& d) {
        control.Attach(&d, 1012, MakeDate(2026, 12, 10, 9, 0), 0);
        ui::test::Focus(d, 1012);
        // In date mode End goes to 9 and Home to 0, and digits then rewrite the month.
        ui::test::PressKey(d, ui::VK_END);
        EXPECT_EQ(control.GetCaretLoc(), 9);
        ui::test::PressKey(d, ui::VK_HOME);
        EXPECT_EQ(control.GetCaretLoc(), 0);
        ui::test::PressKey(d, '0');
        ui::test::PressKey(d, '1');
        EXPECT_EQ(control.GetText(), "01/10/2026");
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(host.DoModal(), ui::IDOK);
}

// A disabled field is drawn greyed: no white ground, no coloured buttons, grey text.
TEST_F(DateTimeControlTest, ADisabledFieldIsDrawnGreyed)
{
    ui::Dialog host(kHostTemplate);
    CDateTime control;
    Script([&](ui::Dialog& d) {
        control.Attach(&d, 1012, MakeDate(2024, 3, 15, 0, 0), 0);
        // Disabled, the field must lose its white ground and draw every text run grey.
        control.Enable(false);
        const ui::RecordedPage page = ui::test::RecordPaint(control);
        ASSERT_FALSE(page.rects.empty());
        // The first recorded rectangle is the field's ground.
        EXPECT_NE(page.rects[0].brush.colour, ui::kWhite);
        ASSERT_FALSE(page.texts.empty());
        for (const ui::RecordedText& t : page.texts) EXPECT_EQ(t.colour, ui::RGB(128, 128, 128)) << t.text;
        control.Enable(true);
        // Enabled again, it draws exactly as a normal unfocused field.
        ExpectDrawn(ui::test::RecordPaint(control), "03/15/2024", -1);
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(host.DoModal(), ui::IDOK);
}

TEST_F(DateTimeControlTest, ClicksOnTheDrawnButtons)
{
    FixClock(2024, 5, 15, 10, 30);
    ui::Dialog host(kHostTemplate);
    CDateTime control;
    Script([&](ui::Dialog& d) {
        control.Attach(&d, 1012, MakeDate(2020, 1, 2, 3, 4), 1);
        // x 30 falls in Cur. (20 to 40), 50 in Clr. (40 to 60) and 10 in Cal. (0 to 20).
        ASSERT_TRUE(ui::test::ClickAt(control, 30, 4));  // "Cur."
        EXPECT_EQ(control.GetText(), "05/15/2024-10:30AM");
        // The window text follows the model after a button press.
        EXPECT_EQ(control.GetWindowText(), "05/15/2024-10:30AM");
        Hooks().messageBoxAnswers = {ui::IDYES};
        ASSERT_TRUE(ui::test::ClickAt(control, 50, 4));  // "Clr."
        EXPECT_EQ(control.GetText(), "00/00/0000-00:00AM");
        // This nested script runs for the calendar dialog that the Cal. click opens.
        Script([](ui::Dialog& calendar) {
            EXPECT_EQ(calendar.GetTemplateId(), 133);
            calendar.Calendar(1041)->SetCurSel(ui::CalendarDay{2024, 7, 4});
            ui::test::Click(calendar, ui::IDOK);
        });
        ASSERT_TRUE(ui::test::ClickAt(control, 10, 4));  // "Cal."
        // Although the clear left 00:00, the result carries 10:30, the fixed clock's time, with
        // the chosen day.
        EXPECT_EQ(control.GetText(), "07/04/2024-10:30AM");
        d.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(host.DoModal(), ui::IDOK);
}

}  // namespace
