// The list of dates: occurrences by their own index with their changes; change, delete and
// restore on the caller's record.

#include "tests/support/DialogTestSupport.h"

#include "common/DateTime.h"
#include "dialogs/DialogExpandDates.h"
#include "platform/ui/ListBox.h"
#include "records/ScheduleRecord.h"

namespace {

using ExpandDatesTest = DialogTest;

// Tests the dates dialog on a weekly schedule of three Mondays, 2 to 16 March at 19:00. Each line
// shows an occurrence by its own index with any change the record holds for it. Delete, change and
// restore edit the caller's `m_Changes`, which the test reads after `DoModal` returns.
constexpr int kList = 1402;

// The list box's lines, top to bottom; scripts snapshot them after each action.
std::vector<std::string> Lines(ui::Dialog& d)
{
    auto* list = dynamic_cast<ui::ListBox*>(d.GetDlgItem(kList));
    std::vector<std::string> out;
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i));
    return out;
}

TEST_F(ExpandDatesTest, DeleteChangeAndRestoreOneOccurrence)
{
    CScheduleRecord record;
    record.m_cRepeat = 'W';
    record.m_dFirstDate = MakeDate(2026, 3, 2, 19, 0);
    record.m_dLastDate = MakeDate(2026, 3, 16, 19, 0);
    // Index 2 is the third Monday, 16 March, moved to Tuesday 17 March at 20:00.
    record.m_Changes.push_back({2, MakeDate(2026, 3, 17, 20, 0)});
    CDialogExpandDates dialog;
    dialog.m_pRecord = &record;
    std::vector<std::vector<std::string>> seen;
    // The OK for the one message box, the one raised by the click with nothing selected.
    dqtest::QueueAnswers({ui::IDOK});
    Script([&seen](ui::Dialog& d) {
        seen.push_back(Lines(d));
        ui::test::Click(d, 1404);  // nothing selected
        ui::test::SelectItem(d, kList, 1);
        ui::test::Click(d, 1404);
        seen.push_back(Lines(d));
        // Changing it replaces the deletion; a cancelled prompt changes nothing.
        ui::test::SelectItem(d, kList, 1);
        // push_front makes this prompt script the next one run, ahead of the dialog's own queue.
        ui::test::GetHooks().dialogScripts.push_front([](ui::Dialog& p) { ui::test::Click(p, ui::IDCANCEL); });
        ui::test::Click(d, 1438);
        seen.push_back(Lines(d));
        ui::test::SelectItem(d, kList, 1);
        // Accepting the prompt as it opens gives a change to the same date and time as the
        // occurrence.
        ui::test::GetHooks().dialogScripts.push_front([](ui::Dialog& p) { ui::test::Click(p, 1000); });
        ui::test::Click(d, 1438);
        seen.push_back(Lines(d));
        ui::test::SelectItem(d, kList, 2);
        ui::test::Click(d, 1440);
        seen.push_back(Lines(d));
        ui::test::Click(d, ui::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(Hooks().messageBoxTexts, std::vector<std::string>{"No item selected"});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{
                           "Monday March 02, 2026, 07:00PM", "Monday March 09, 2026, 07:00PM",
                           "Monday March 16, 2026, 07:00PM -> Tuesday March 17, 2026, 08:00PM"}));
    EXPECT_EQ(seen[1][1], "Monday March 09, 2026, 07:00PM deleted");
    EXPECT_EQ(seen[2][1], "Monday March 09, 2026, 07:00PM deleted");
    // The change keeps the unchanged date, 9 March 19:00, rather than the deletion.
    EXPECT_EQ(seen[3][1], "Monday March 09, 2026, 07:00PM -> Monday March 09, 2026, 07:00PM");
    EXPECT_EQ(seen[4][2], "Monday March 16, 2026, 07:00PM");
    // Restoring index 2 dropped its change, so only index 1's change, to its own date, is left.
    EXPECT_EQ(record.m_Changes, (std::vector<stCodeValuePair>{{1, MakeDate(2026, 3, 9, 19, 0)}}));
}

// After each action the line acted on stays selected: the next action needs no new choice.
TEST_F(ExpandDatesTest, TheLineActedOnStaysSelected)
{
    CScheduleRecord record;
    record.m_cRepeat = 'W';
    record.m_dFirstDate = MakeDate(2026, 3, 2, 19, 0);
    record.m_dLastDate = MakeDate(2026, 3, 16, 19, 0);
    CDialogExpandDates dialog;
    dialog.m_pRecord = &record;
    Script([](ui::Dialog& d) {
        auto* list = dynamic_cast<ui::ListBox*>(d.GetDlgItem(kList));
        ui::test::SelectItem(d, kList, 2);
        ui::test::Click(d, 1404);
        EXPECT_EQ(list->GetCurSel(), 2);
        ui::test::Click(d, 1440);  // restores the same line, chosen once
        EXPECT_EQ(list->GetCurSel(), 2);
        ui::test::Click(d, ui::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_TRUE(Hooks().messageBoxTexts.empty());
    // Deleting and then restoring the same line leaves the record with no changes.
    EXPECT_TRUE(record.m_Changes.empty());
}

}  // namespace
