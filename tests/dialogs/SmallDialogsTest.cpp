/*
 * Tests of small dialogs, each run the same way: the test fills the dialog's fields, hands Script
 * a function that acts on the shown dialog, then calls DoModal and checks both the code it
 * returned and what the dialog wrote back. Message boxes raised inside a dialog are answered ahead
 * of time with dqtest::QueueAnswers, and their texts are read back from the UI test hooks. Where a
 * key or click might fail to close the dialog, the script ends it itself with a code the test does
 * not expect, so a failure shows as a wrong result and never as a dialog left waiting for a
 * person.
 */
#include "tests/support/DialogTestSupport.h"

#include "widgets/ControlHelpers.h"
#include "widgets/DialogMyMessageBox.h"
#include "widgets/DialogPromptForString.h"
#include "dialogs/DialogAddCategory.h"
#include "dialogs/DialogAddCategoryAccount.h"
#include "dialogs/DialogReportDates.h"
#include "records/Category.h"
#include "widgets/DialogSelectOne.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListBox.h"

#include <functional>

namespace {

using SmallDialogsTest = DialogTest;

// Return in the name field of the short category dialogs presses OK, which stores the name.
TEST_F(SmallDialogsTest, ReturnInACategoryDialogPressesOK)
{
    auto typeAndReturn = [](ui::Dialog& d) {
        ui::test::Focus(d, 1019);
        ui::test::SetText(d, 1019, "Costumes");
        ui::test::PressKey(d, ui::VK_RETURN);
        // If Return did not close the dialog, ending it with -1 keeps DoModal from blocking, and
        // because -1 differs from IDOK the expectation below fails instead.
        if (!d.HasEnded()) d.EndDialog(-1);
    };
    {
        CCategory category;
        CDialogAddCategory dialog(nullptr, nullptr);
        dialog.m_pCategory = &category;
        Script(typeAndReturn);
        EXPECT_EQ(dialog.DoModal(), ui::IDOK) << "category";
        EXPECT_EQ(category.m_sName, "Costumes");
    }
    {
        CCategory category;
        category.m_cType = 'A';
        CDialogAddCategoryAccount dialog(nullptr, nullptr);
        dialog.m_pCategory = &category;
        Script(typeAndReturn);
        EXPECT_EQ(dialog.DoModal(), ui::IDOK) << "account";
        EXPECT_EQ(category.m_sName, "Costumes");
    }
}

TEST_F(SmallDialogsTest, PromptForStringGeometry)
{
    // Worked widths from the rule in the comment below: maximum 10 gives 11 x 10 = 110; 49 gives
    // 500, which reaches the cap; 60 is capped at 500; 0 gives 1 x 10 = 10.
    struct Case {
        int maximum;
        int editWidth;  // (maximum + 1) x 10, at most 500
    } cases[] = {{10, 110}, {49, 500}, {60, 500}, {0, 10}};
    for (const Case& c : cases) {
        CDialogPromptForString dialog;
        dialog.m_strPrompt = "File name";
        dialog.m_nMaxLength = c.maximum;
        Script([&](ui::Dialog& d) {
            const int w = c.editWidth;
            EXPECT_EQ(d.GetWindowText(), "File name");
            // For w = 110 the edit spans 0 to 112, OK spans 114 to 174 (60 wide), Cancel spans 178
            // to 238, and the client area is 245 wide.
            EXPECT_EQ(d.GetDlgItem(1254)->GetWindowRect(), (ui::DCRect{0, 2, w + 2, 22}));
            EXPECT_EQ(d.GetDlgItem(ui::IDOK)->GetWindowRect(), (ui::DCRect{w + 4, 2, w + 64, 22}));
            EXPECT_EQ(d.GetDlgItem(ui::IDCANCEL)->GetWindowRect(),
                      (ui::DCRect{w + 68, 2, w + 128, 22}));
            EXPECT_EQ(d.GetClientRect().Width(), w + 135);
            // The edit's text limit is checked only for a positive maximum; for 0 the limit is not
            // asserted.
            if (c.maximum > 0) {
                EXPECT_EQ(d.Edit(1254)->GetLimitText(), c.maximum);
            }
            ui::test::Click(d, ui::IDCANCEL);
        });
        // The maximum is streamed into the failure message so it shows which case broke.
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL) << c.maximum;
    }
}

TEST_F(SmallDialogsTest, PromptForStringCaseRule)
{
    struct Case {
        char mode;
        const char* initial;
        const char* typed;
        const char* expected;
    } cases[] = {
        {'U', "abc", "Smith.txt", "SMITH.TXT"},
        {'L', "ABC", "Smith.TXT", "smith.txt"},
        {'N', "Abc", "Smith.txt", "Smith.txt"},
    };
    for (const Case& c : cases) {
        CDialogPromptForString dialog;
        dialog.m_strPrompt = "Name";
        dialog.m_nMaxLength = 20;
        dialog.m_strText = c.initial;
        dialog.m_cCase = c.mode;
        Script([&](ui::Dialog& d) {
            std::string initial = c.initial;
            // The case rule is already applied to the initial text when the dialog opens: 'U'
            // shows "abc" as "ABC", 'L' shows "ABC" as "abc", and 'N' leaves "Abc" as it was
            // given.
            if (c.mode == 'U') initial = "ABC";
            if (c.mode == 'L') initial = "abc";
            EXPECT_EQ(d.GetDlgItemText(1254), initial);
            ui::test::SetText(d, 1254, c.typed);
            EXPECT_EQ(d.GetDlgItemText(1254), c.expected);
            // Typed one key at a time, through the edit itself.
            ui::test::SetText(d, 1254, "");
            ui::test::Focus(d, 1254);
            for (int vk : {'Q', 'R'}) ui::test::PressKey(d, vk);
            // The key codes 'Q' and 'R' are capital letters, so 'U' and 'N' both show "QR"; only
            // 'L' lowers them to "qr".
            EXPECT_EQ(d.GetDlgItemText(1254), c.mode == 'L' ? "qr" : "QR");
            // The typed text is set again before OK so that m_strText comes back as the case's
            // expected value, not as the keys typed above.
            ui::test::SetText(d, 1254, c.typed);
            ui::test::Click(d, ui::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
        EXPECT_EQ(dialog.m_strText, c.expected);
    }
    // Cancel leaves the caller's text as it was given.
    CDialogPromptForString dialog;
    dialog.m_strPrompt = "Name";
    dialog.m_nMaxLength = 20;
    dialog.m_strText = "abc";
    dialog.m_cCase = 'U';
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1254), "ABC");
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    // Although the shown text was uppercased, Cancel returns the caller's own "abc" untouched; the
    // case rule reaches m_strText only through OK.
    EXPECT_EQ(dialog.m_strText, "abc");
}

TEST_F(SmallDialogsTest, PromptForStringCancelKeepsTheText)
{
    CDialogPromptForString dialog;
    dialog.m_strPrompt = "Name";
    dialog.m_nMaxLength = 20;
    dialog.m_strText = "before";
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, 1254, "after");
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dialog.m_strText, "before");
}

TEST_F(SmallDialogsTest, ReportDatesWeekAndStepping)
{
    // With the clock fixed on Wednesday 15 May and Monday as the first day, the week opens on
    // Monday 13 May and ends on Monday 20 May, seven days on. Control 1389 steps forward one week
    // (20 to 27); two clicks of 1390 step back to 6 through 13.
    FixClock(2024, 5, 15, 10, 30);  // a Wednesday
    CDialogReportDates dialog;
    dialog.m_nWeekStartDay = 2;     // Monday
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Report dates");
        EXPECT_EQ(dialog.m_StartDate.GetText(), "05/13/2024");
        EXPECT_EQ(dialog.m_EndDate.GetText(), "05/20/2024");
        ui::test::Click(d, 1389);
        EXPECT_EQ(dialog.m_StartDate.GetText(), "05/20/2024");
        EXPECT_EQ(dialog.m_EndDate.GetText(), "05/27/2024");
        ui::test::Click(d, 1390);
        ui::test::Click(d, 1390);
        EXPECT_EQ(dialog.m_StartDate.GetText(), "05/06/2024");
        EXPECT_EQ(dialog.m_EndDate.GetText(), "05/13/2024");
        ui::test::Click(d, 1000);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    // Both stored values carry 8:00, not the fixed clock's 10:30, so the dialog does not keep the
    // current time of day.
    EXPECT_EQ(dialog.m_StartDate.GetValue(), MakeDate(2024, 5, 6, 8, 0));
    EXPECT_EQ(dialog.m_EndDate.GetValue(), MakeDate(2024, 5, 13, 8, 0));
}

// Escape is Cancel with the caret in either date field, as anywhere else in a dialog.
TEST_F(SmallDialogsTest, ReportDatesEscapeInADateFieldCancels)
{
    for (const int field : {1012, 1013}) {
        SCOPED_TRACE(field);
        CDialogReportDates dialog;
        bool ended = false;
        Script([&](ui::Dialog& d) {
            ui::test::Focus(d, field);
            ui::test::PressKey(d, ui::VK_ESCAPE);
            ended = d.HasEnded();
            // Ending with IDOK when Escape failed makes the IDCANCEL expectation fail, and `ended`
            // records whether Escape itself closed the dialog.
            if (!ended) d.EndDialog(ui::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
        EXPECT_TRUE(ended);
    }
}

TEST_F(SmallDialogsTest, ReportDatesOneDayAndSpin)
{
    FixClock(2024, 12, 31, 10, 30);
    CDialogReportDates dialog;
    // A one-day period puts the end one day after the start, here crossing the year: 12/31/2024 to
    // 01/01/2025. Control 1389 then steps both dates by one day.
    dialog.m_nPeriodDays = 1;
    Script([&](ui::Dialog& d) {
        EXPECT_EQ(dialog.m_StartDate.GetText(), "12/31/2024");
        EXPECT_EQ(dialog.m_EndDate.GetText(), "01/01/2025");
        ui::test::Click(d, 1389);
        EXPECT_EQ(dialog.m_StartDate.GetText(), "01/01/2025");
        // The spin steps the part under the caret: the month at first.
        ui::test::SpinStep(d, 1039, +1);
        EXPECT_EQ(dialog.m_EndDate.GetText(), "02/02/2025");
        ui::test::SpinStep(d, 1039, -1);
        ui::test::SpinStep(d, 1039, -1);
        // Spinning the month moves the end date 02/02 to 01/02 and then to 12/02 with the year
        // left at 2025: the month wraps without carrying into the year.
        EXPECT_EQ(dialog.m_EndDate.GetText(), "12/02/2025");
        ui::test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

TEST_F(SmallDialogsTest, SelectOneFindBoxAndResult)
{
    // Item data 77 matches no line, so the first line is selected.
    CDialogSelectOne dialog("Choose a teacher", 77);
    dialog.AddItem(10, "Adams, Ann");
    dialog.AddItem(2, "Baker, Bob");
    dialog.AddItem(30, "Barnes, Bea");
    dialog.AddItem(40, "Bar");
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Choose a teacher");
        ui::ListBox* list = d.List(1394);
        EXPECT_EQ(list->GetCurSel(), 0);  // no item data 77: the first line
        ui::test::SetText(d, 1393, "bar");
        EXPECT_EQ(list->GetCurSel(), 2);  // "Bar" itself comes later
        ui::test::SetText(d, 1393, "bak");
        EXPECT_EQ(list->GetCurSel(), 1);
        ui::test::SetText(d, 1393, "");
        EXPECT_EQ(list->GetCurSel(), 1);
        ui::test::SetText(d, 1393, "zz");
        EXPECT_EQ(list->GetCurSel(), 1);
        // Text that begins no line picks nothing: the user is told and the dialog stays.
        ui::test::Click(d, 1000);
        EXPECT_FALSE(d.HasEnded());
        ui::test::SetText(d, 1393, "");
        ui::test::Click(d, 1000);
    });
    // Item data 2 is the chosen line's, not Cancel.
    dqtest::QueueAnswers({ui::IDOK});
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, std::vector<std::string>{"Nothing in the list begins with \"zz\"."});
    // Data 2 belongs to "Baker, Bob", the line still selected when the second OK closed the
    // dialog.
    EXPECT_EQ(dialog.GetSelectedData(), 2);
}

// The find box finds a name by its letters, as the list is sorted: case and accents folded.
TEST_F(SmallDialogsTest, SelectOneFindsNamesWithoutTheirAccents)
{
    const struct {
        const char* typed;
        int line;
    } cases[] = {
        {"Alv", 0}, {"cote", 1}, {"C\xD4T\xC9", 1}, {"M\xDCL", 2}, {"mul", 2}, {"lev", 3}, {"Zola", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDialogSelectOne dialog("Select student", 40);
        dialog.AddItem(10, "\xC1lvarez, Ana");
        dialog.AddItem(20, "C\xF4t\xE9, Marc");
        dialog.AddItem(30, "M\xFCller, Jo");
        dialog.AddItem(40, "L\xE9vesque, Paul");
        const std::string typed = c.typed;
        const int line = c.line;
        Script([typed, line](ui::Dialog& d) {
            ui::test::SetText(d, 1393, typed);
            EXPECT_EQ(d.List(1394)->GetCurSel(), line);
            ui::test::Click(d, 1000);
            if (!d.HasEnded()) d.EndDialog(ui::IDCANCEL);
        });
        const bool found = std::string(c.typed) != "Zola";
        // Only the case that finds nothing queues an answer, for the box that its OK raises.
        if (!found) dqtest::QueueAnswers({ui::IDOK});
        EXPECT_EQ(dialog.DoModal(), found ? ui::IDOK : ui::IDCANCEL);
        if (found) EXPECT_EQ(dialog.GetSelectedData(), (line + 1) * 10);
        else EXPECT_EQ(ui::test::GetHooks().messageBoxTexts.back(), "Nothing in the list begins with \"Zola\".");
    }
}

// Return picks the highlighted line, whether the focus is on the list or in the find box.
TEST_F(SmallDialogsTest, SelectOneReturnPicksTheHighlightedLine)
{
    struct Case {
        const char* what;
        int focus;
        std::function<void(ui::Dialog&)> highlight;
        int32_t expected;
    } cases[] = {
        {"list, moved with the mouse", 1394, [](ui::Dialog& d) { ui::test::SelectItem(d, 1394, 2); }, 40},
        {"list, moved with the keys", 1394, [](ui::Dialog& d) { ui::test::PressKey(d, ui::VK_DOWN); }, 30},
        {"find box", 1393, [](ui::Dialog& d) { ui::test::SetText(d, 1393, "fo"); }, 40},
    };
    for (const Case& c : cases) {
        CDialogSelectOne dialog("Select item", 10);
        dialog.AddItem(10, "one");
        dialog.AddItem(30, "three");
        dialog.AddItem(40, "four");
        Script([&c](ui::Dialog& d) {
            ui::test::Focus(d, c.focus);
            c.highlight(d);
            ui::test::PressKey(d, ui::VK_RETURN);
            EXPECT_TRUE(d.HasEnded()) << c.what;
            if (!d.HasEnded()) d.EndDialog(ui::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDOK) << c.what;
        EXPECT_EQ(dialog.GetSelectedData(), c.expected) << c.what;
    }
}

TEST_F(SmallDialogsTest, SelectOnePreselectDoubleClickAndCancel)
{
    CDialogSelectOne dialog("Pick", 30);
    dialog.AddItem(10, "one");
    dialog.AddItem(30, "three");
    dialog.AddItem(40, "four");
    Script([](ui::Dialog& d) {
        EXPECT_EQ(d.List(1394)->GetCurSel(), 1);
        ui::test::DoubleClickItem(d, 1394, 2);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.GetSelectedData(), 40);

    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    // Cancelling a second run of the same dialog gives -1, so the earlier pick of 40 is not kept.
    EXPECT_EQ(dialog.GetSelectedData(), -1);

    CDialogSelectOne empty("Pick", 1);
    Script([](ui::Dialog& d) { ui::test::Click(d, 1000); });
    EXPECT_EQ(empty.DoModal(), ui::IDOK);
    // A dialog with no items closed with OK also reports -1.
    EXPECT_EQ(empty.GetSelectedData(), -1);
}

TEST_F(SmallDialogsTest, MyMessageBoxOkAndYesNo)
{
    Script([](ui::Dialog& d) {
        // With third argument 0 the box shows only OK; Cancel and control 2081 are hidden, and the
        // text keeps its line break.
        EXPECT_EQ(d.GetTemplateId(), 315);
        EXPECT_EQ(d.GetWindowText(), "Notice");
        EXPECT_EQ(d.GetDlgItemText(2082), "Line one\r\nLine two");
        EXPECT_EQ(d.GetDlgItem(2082)->GetTextColor(), ui::RGB(100, 0, 0));  // dark red
        EXPECT_NE(d.GetDlgItem(ui::IDOK)->GetTextColor(), ui::RGB(100, 0, 0));
        EXPECT_FALSE(d.GetDlgItem(ui::IDCANCEL)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(2081)->IsWindowVisible());
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_EQ(ShowMyMessageBox("Notice", "Line one\r\nLine two", 0, 0), ui::IDOK);

    for (int answer : {ui::IDOK, ui::IDCANCEL}) {
        Script([answer](ui::Dialog& d) {
            // With third argument 1 the buttons read Yes and No, and 2081 is shown; the button
            // clicked comes back unchanged, IDOK for Yes and IDCANCEL for No.
            EXPECT_EQ(d.GetDlgItemText(ui::IDOK), "Yes");
            EXPECT_EQ(d.GetDlgItemText(ui::IDCANCEL), "No");
            EXPECT_TRUE(d.GetDlgItem(ui::IDCANCEL)->IsWindowVisible());
            EXPECT_TRUE(d.GetDlgItem(2081)->IsWindowVisible());
            ui::test::Click(d, answer);
        });
        EXPECT_EQ(ShowMyMessageBox("Question", "Go on?", 1, 123), answer);
    }
}

}  // namespace
