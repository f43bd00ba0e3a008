// The exports' moments beside a second running copy (tests/driver) whose clock is two minutes
// slow: a person changed there after an export goes out in the next export, and a desk holding
// the Parameters record does not keep an export's moment from being stored.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/DateTime.h"
#include "database/Database.h"
#include "database/SettingsRecords.h"
#include "platform/host/Clock.h"
#include "platform/ui/Dialog.h"
#include "tests/support/BesideCopyTest.h"
#include "widgets/DialogSetDateTime.h"

namespace {

constexpr DATE kProposed = -1.0;  // the start the date dialog proposes

DATE At(int day, int hour, int minute) { return MakeDate(2026, 3, day, hour, minute); }

class ExportMomentTest : public BesideCopyTest {
protected:
    ExportMomentTest() : BesideCopyTest("X") {}
    // Two students and an employee, stored on 10 March 2026 at 9:00; a received payment of 50.00
    // from Ann on 2 March, of an account set up for export.
    void MakeFixture(CDatabase& db) override
    {
        FixClock(2026, 3, 10, 9, 0);
        ann_ = AddPerson(db, 'C', "Alpha", "Ann");
        bob_ = AddPerson(db, 'C', "Beta", "Bob");
        AddPerson(db, 'E', "Emp", "Eve");
        CCategory checking('A');
        checking.m_sName = "Checking";
        ASSERT_EQ(db.AddTableItem(TABLE_CATEGORY, LOC_NONE, &checking, 0, 0, nullptr), 1);
        CCategory fees('A');
        fees.m_sName = "Fees";
        SetCategoryAccountParams(fees, 11, checking.m_nCode, NO_CODE, {});
        ASSERT_EQ(db.AddTableItem(TABLE_CATEGORY, LOC_NONE, &fees, 0, 0, nullptr), 1);
        CPaymentRecord paid;
        paid.m_cType = 'R';
        paid.m_cReceived = 'R';
        paid.m_dDate = At(2, 9, 0);
        paid.m_dAmount = 50.0;
        paid.m_nField15 = fees.m_nCode;
        paid.m_nPerson = ann_;
        ASSERT_EQ(db.AddTableItem(TABLE_PAYMENT, LOC_NONE, &paid, 0, 0, nullptr), 1);
    }
    static uint32_t AddPerson(CDatabase& db, char type, const std::string& last, const std::string& first)
    {
        CPerson p(type);
        p.m_sLastName = last;
        p.m_sFirstName = first;
        p.m_cField33 = '0';
        EXPECT_EQ(db.AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr), 1);
        return p.m_nCode;
    }
    // The other desk's clock `seconds` behind this one's.
    void SetOtherClockBehind(int seconds)
    {
        ASSERT_EQ(Run("clock " + std::to_string(static_cast<long long>(host::Clock::Now()) - seconds)), Words{});
    }
    // A save at the other desk; refused while this desk reads its changes under the database
    // lock, it is tried again, as its clerk would.
    Words Saved(const std::string& command)
    {
        Words answer = Run(command);
        for (int tries = 0; tries < 20 && answer != Words{"1"} && other_->SawLine("BOX Access denied"); ++tries)
            answer = Run(command);
        return answer;
    }
    // Runs an export into `file`: the start typed (kProposed: as the dialog proposes it), the
    // message boxes answered with `answers`. The texts of the boxes shown.
    Words Export(const std::function<void()>& command, const std::string& file, DATE start,
                 std::initializer_list<int> answers)
    {
        Hooks().scriptFileDialogs = true;
        Hooks().fileDialogAnswers.push_back(folder_ + "/" + file);
        Script([this, start](ui::Dialog& d) {
            proposed_ = d.GetDlgItemText(2042);
            if (start != kProposed) static_cast<CDialogSetDateTime&>(d).m_DateEdit.SetValue(start);
            ui::test::Click(d, 1000);
        });
        dqtest::QueueAnswers(answers);
        Hooks().messageBoxTexts.clear();
        command();
        return Hooks().messageBoxTexts;
    }
    Words ExportStudents(const std::string& file, DATE start, std::initializer_list<int> answers)
    {
        return Export([this] { db_->ExportPersonsIIF('C'); }, file, start, answers);
    }
    // The NAME of each person line of a file written.
    Words Names(const std::string& file) const
    {
        Words names;
        std::ifstream in(folder_ + "/" + file, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("CUST\t", 0) == 0) names.push_back(line.substr(5, line.find('\t', 5) - 5));
        return names;
    }
    // The moment the file keeps at `field` of the Parameters record, read where the file has the
    // record now (the database lock reads the others' changes).
    DATE Stored(uint32_t field)
    {
        EXPECT_TRUE(RefreshNow());
        db_->ReadVarRecord();
        return db_->m_Parameters.GetDouble(field);
    }

    uint32_t ann_ = 0;
    uint32_t bob_ = 0;
    std::string proposed_;
};

std::string Exported(int count)
{
    return std::to_string(count) + " persons exported.\nWould you like to view IIF file?";
}

// This desk exports at 10:00; the other desk, whose clock says 9:58:30, changes Bob on his
// sheet after that: the next export, from the moment proposed, takes Bob and nothing else.
TEST_F(ExportMomentTest, AChangeSavedAfterAnExportAtADeskTwoMinutesSlowGoesOutInTheNext)
{
    FixClock(2026, 3, 10, 10, 0);
    SetOtherClockBehind(120);
    ASSERT_EQ(Saved("personsheet " + std::to_string(ann_) + " Anna"), Words{"1"}) << other_->Transcript();

    EXPECT_EQ(ExportStudents("first.iif", At(1, 0, 0), {IDNO}), Words{Exported(2)});
    EXPECT_EQ(Names("first.iif"), (Words{"Anna Alpha", "Bob Beta"}));

    SetOtherClockBehind(90);
    ASSERT_EQ(Saved("personsheet " + std::to_string(bob_) + " Bobby"), Words{"1"}) << other_->Transcript();

    FixClock(2026, 3, 10, 10, 5);
    EXPECT_EQ(ExportStudents("second.iif", kProposed, {IDNO}), Words{Exported(1)});
    EXPECT_EQ(proposed_, "03/10/2026-10:00AM");
    EXPECT_EQ(Names("second.iif"), Words{"Bobby Beta"});

    // Nothing changed since: nothing goes out again.
    FixClock(2026, 3, 10, 10, 6);
    EXPECT_EQ(ExportStudents("third.iif", kProposed, {IDOK}), Words{"No persons exported."});
    EXPECT_EQ(proposed_, "03/10/2026-10:05AM");
}

// The other desk holds the Parameters record (its Software parameters open) while this desk
// exports: the export's moment is stored all the same, the holder's save afterwards keeps it,
// and the next export repeats nothing.
TEST_F(ExportMomentTest, AnExportsMomentIsStoredWhileAnotherDeskHoldsTheSettings)
{
    FixClock(2026, 3, 10, 10, 0);
    struct Row {
        const char* what;
        std::function<void()> command;
        uint32_t field;
        DATE moment;
        std::string exported;
        std::string again;  // the next export from the start proposed
    };
    const Row rows[] = {
        {"students", [this] { db_->ExportPersonsIIF('C'); }, param::kLastExportTime2, At(10, 10, 0), Exported(2),
         "No persons exported."},
        {"employees", [this] { db_->ExportPersonsIIF('E'); }, param::kLastExportTime1, At(10, 10, 0), Exported(1),
         "No persons exported."},
        {"transactions", [this] { db_->ExportTransactionsIIF(); }, param::kLastExportTime3, At(2, 9, 0),
         "1 transactions exported.\nWould you like to view IIF file?", "No transactions exported."},
    };
    int hour = 11;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Refused while that desk reads this one's changes under the database lock: tried
        // again, as its clerk would.
        Words held = Run("lockrecord 2 1");
        for (int tries = 0; tries < 20 && held == Words{"4294967295"} && other_->SawLine("BOX Access denied"); ++tries)
            held = Run("lockrecord 2 1");
        ASSERT_EQ(held.size(), 1u);
        ASSERT_NE(held[0], "4294967295") << other_->Transcript();
        const std::string file = std::string(row.what) + ".iif";
        EXPECT_EQ(Export(row.command, file, At(1, 0, 0), {IDNO}), Words{row.exported});
        EXPECT_EQ(Stored(row.field), row.moment);
        EXPECT_NE(db_->TestRecordLockByKey(2, 1, 2), 0) << "the other desk keeps its hold";
        ASSERT_EQ(Run("unlockrecord " + held[0] + " 2 1"), Words{"1"});
        // The holder's own save carries only its field.
        ASSERT_EQ(Saved("configure - " + std::to_string(hour) + " -"), Words{"1"}) << other_->Transcript();
        EXPECT_EQ(Stored(row.field), row.moment);
        EXPECT_EQ(db_->m_Parameters.GetInt(param::kStartHour), hour);
        ++hour;
        EXPECT_EQ(Export(row.command, "again-" + file, kProposed, {IDOK}), Words{row.again});
    }
}

}  // namespace
