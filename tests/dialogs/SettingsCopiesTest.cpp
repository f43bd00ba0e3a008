// The settings dialogs in three running copies (tests/driver) over one database, the notices of
// the second held back at the third: a field the second desk saved is kept when the third saves
// the dialog unchanged and again when it saves another field of the same record.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "database/SettingsRecords.h"
#include "tests/support/TwoCopiesTest.h"

namespace {

class SettingsCopiesTest : public TwoCopiesTest {
protected:
    SettingsCopiesTest() : TwoCopiesTest("K", 3) {}
};

std::string Param(uint32_t offset)
{
    return "param " + std::to_string(offset);
}

TEST_F(SettingsCopiesTest, EachDialogKeepsTheFieldAnotherDeskSaved)
{
    struct Query {
        std::string ask;
        Words file;
    };
    struct Row {
        const char* dialog;
        std::string saved;      // the second desk saves one field
        Query seen;             // what the first desk shows once it read that field
        std::string unchanged;  // the third desk saves its dialog as shown
        std::string other;      // the third desk saves another field
        std::vector<Query> file;
    };
    const std::string sortOne = "setparam " + std::to_string(param::kMailListSort) + " 1";
    const Row rows[] = {
        {"Configure beside the mail-list sort", sortOne, {Param(param::kMailListSort), {"1"}}, "configure - - -",
         "configure - 9 -",
         {{Param(param::kMailListSort), {"1"}}, {Param(param::kStartHour), {"9"}}}},
        {"Configure beside Configure", "configure 30 - -", {Param(param::kRefreshSeconds), {"30"}},
         "configure - - -", "configure - 11 -",
         {{Param(param::kRefreshSeconds), {"30"}}, {Param(param::kStartHour), {"11"}}}},
        {"Studio data", "studiodata Northside - -", {"studio", {"Northside", "-", "-", "-"}}, "studiodata - - -",
         "studiodata - Bergen -",
         {{"studio", {"Northside", "Bergen", "-", "-"}}}},
        {"Configure beside the studio data", "studiodata - - desk@studio",
         {"studio", {"Northside", "Bergen", "desk@studio", "-"}}, "configure - - -", "configure - - Welcome",
         {{"studio", {"Northside", "Bergen", "desk@studio", "Welcome"}}}},
        {"Text format", "formatdialog 7 12 -", {"format 7", {"120", "2"}}, "formatdialog 7 - -",
         "formatdialog 7 - clear",
         {{"format 7", {"120", "0"}}}},
        {"Page layout", "layoutdialog 0 1.25 - -", {"layout 0", {"1.25", "0.75", "0.50"}}, "layoutdialog 0 - - -",
         "layoutdialog 0 - - 0.25",
         {{"layout 0", {"1.25", "0.75", "0.25"}}}},
    };
    int holds = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        ASSERT_EQ(Copy(3).Command("holdnotices"), Words{});
        ++holds;
        ASSERT_EQ(Copy(2).Command(row.saved, 60000), Words{"1"}) << Copy(2).Transcript();
        // The first desk has read it (its refresh holds the database lock for a moment, when a
        // record lock is refused).
        ASSERT_TRUE(Notices(1, row.seen.ask, row.seen.file)) << row.seen.ask;
        EXPECT_EQ(Copy(3).Command(row.unchanged, 60000), Words{"1"}) << Copy(3).Transcript();
        EXPECT_EQ(Copy(3).Command(row.other, 60000), Words{"1"}) << Copy(3).Transcript();
        // The second desk's notices reached the third and were held there, unread, all along.
        EXPECT_TRUE(Copy(3).WaitForLine("EVENT notices held " + std::to_string(holds), 30000))
            << Copy(3).Transcript();
        ASSERT_EQ(Copy(3).Command("passnotices"), Words{});
        // The file keeps both fields, and every desk comes to show them.
        ASSERT_EQ(Copy(1).Command("reload", 60000), Words{"1"});
        for (const Query& q : row.file) {
            const Words file = Copy(1).Command(q.ask);
            EXPECT_EQ(file, q.file) << q.ask;
            for (int i = 2; i <= 3; ++i) EXPECT_TRUE(Sees(i, q.ask, file)) << q.ask << " at desk " << i;
        }
    }
}

// Default accounts and the cheque layout write only the fields the clerk changed, onto the record
// as the file holds it under its lock: a field another desk saved while the dialog was open stays.
TEST_F(SettingsCopiesTest, DefaultAccountsAndTheChequeLayoutWriteOnlyWhatTheClerkChanged)
{
    struct Row {
        const char* dialog;
        std::string open;  // the third desk's dialog, held open until released
        std::string shown;
        std::string saved;  // the second desk's save meanwhile
        std::vector<std::pair<std::string, Words>> file;
    };
    // 2.0 inches as the float's bits.
    const std::string twoInches = std::to_string(0x40000000);
    const Row rows[] = {
        {"Default accounts", "defaultaccounts 0 41", "EVENT dialog 153", "setparam 308 42",
         {{Param(param::kAccountPayments), {"41"}}, {Param(param::kAccountRefunds), {"42"}}}},
        {"Cheque layout", "chequelayout 14", "EVENT dialog 230", "setparam 4 " + twoInches,
         {{Param(param::kFontSize), {"140"}}, {Param(param::kMeasures), {twoInches}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        Copy(3).Send(row.open);
        ASSERT_TRUE(Copy(3).WaitForLine(row.shown, 30000)) << Copy(3).Transcript();
        ASSERT_EQ(Copy(2).Command(row.saved, 60000), Words{"1"}) << Copy(2).Transcript();
        ASSERT_EQ(Copy(3).Command("release"), Words{});
        const std::string word = row.open.substr(0, row.open.find(' '));
        ASSERT_EQ(Copy(3).Answer(word, 60000), Words{"1"}) << Copy(3).Transcript();
        ASSERT_EQ(Copy(1).Command("reload", 60000), Words{"1"});
        for (const auto& [ask, file] : row.file) EXPECT_EQ(Copy(1).Command(ask), file) << ask;
    }
}

}  // namespace
