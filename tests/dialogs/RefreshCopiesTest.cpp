// The refresh and the record lock beside a second running copy (tests/driver): what this copy
// holds stays at its address through a whole reload, a notice that comes in during a refresh is
// not lost, a record is locked where the file has it now even while a window holds the refresh
// back, and a save whose database lock cannot be written says why and keeps what was entered.
// The suite is also built with AddressSanitizer (scripts/test.sh), where a freed record would be
// reported.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/DatabaseDialogs.h"
#include "dialogs/PropertySheetPerson.h"
#include "platform/host/File.h"
#include "platform/ui/Application.h"
#include "tests/support/BesideCopyTest.h"

namespace {

using Words = std::vector<std::string>;

const char* const kLocked = "4294967295";

// The program's dialogs, and a hook that runs once inside the next refresh of a table: where a
// view repaints, pumping the messages that arrive meanwhile.
class CHookedUi : public CDatabaseDialogs {
public:
    void TableRefreshed(uint8_t table) override
    {
        CDatabaseDialogs::TableRefreshed(table);
        if (!onRefreshed) return;
        std::function<void(uint8_t)> hook = std::move(onRefreshed);
        onRefreshed = nullptr;
        hook(table);
    }
    std::function<void(uint8_t)> onRefreshed;
};

class RefreshCopiesTest : public BesideCopyTest {
protected:
    RefreshCopiesTest() : BesideCopyTest("F") {}

    // Two students: the one the rows edit, and one that a late notice is about.
    void MakeFixture(CDatabase& db) override
    {
        student_ = AddStudent(db);
        other_student_ = AddStudent(db);
    }
    void SetUp() override
    {
        BesideCopyTest::SetUp();
        if (db_) db_->SetUi(&ui_);
    }
    void TearDown() override
    {
        host::ClearInjectedFileErrors();
        BesideCopyTest::TearDown();
    }
    std::string FirstName(uint32_t code) const
    {
        const auto* person = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code));
        return person ? person->m_sFirstName : "-";
    }
    static std::string Code(uint32_t code) { return std::to_string(code); }

    CHookedUi ui_;
    uint32_t student_ = 0;
    uint32_t other_student_ = 0;
};

TEST_F(RefreshCopiesTest, FormatsStayAtTheirAddressThroughAWholeReload)
{
    // As a list view keeps its header format and its page lines keep theirs.
    const stFormatRecord* header = db_->GetFormat(4);
    ASSERT_NE(header, nullptr);
    const std::string face = header->GetFace();
    const uint32_t before = db_->GetRefreshCount();
    ASSERT_EQ(Land("notify 255 4294967295 4294967295"), Words{});
    ASSERT_TRUE(RefreshNow());
    ASSERT_NE(db_->GetRefreshCount(), before) << "the whole reload did not run";
    EXPECT_EQ(db_->GetFormat(4), header);
    EXPECT_EQ(header->GetFace(), face);
    EXPECT_EQ(db_->m_pRtfFormat, db_->GetFormat(1));
}

// A notice taken in while the refresh runs (a view repainting pumps the messages) is read too,
// not cleared with the flags the refresh started with.
TEST_F(RefreshCopiesTest, NoticeArrivingDuringARefreshIsNotLost)
{
    db_->DisableRefreshOn("test");
    ASSERT_EQ(Land("editperson " + Code(student_) + " Alma"), Words{"1"});
    // What this copy has of the other student is behind the file, as after a save of another
    // desk whose notice is still on its way.
    static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, other_student_))->m_sFirstName = "Stale";
    bool pumped = false;
    ui_.onRefreshed = [&](uint8_t) {
        const size_t before = db_->m_aRefreshFlags.size();
        ASSERT_EQ(Run("notify 6 " + Code(other_student_) + " 4294967295"), Words{});
        for (int i = 0; i < 3000 && db_->m_aRefreshFlags.size() == before; ++i) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pumped = db_->m_aRefreshFlags.size() > before;
    };
    db_->DisableRefreshOff("test");
    EXPECT_TRUE(pumped);
    RefreshNow();
    EXPECT_EQ(FirstName(student_), "Alma");
    EXPECT_EQ(FirstName(other_student_), "Zelda");
    EXPECT_TRUE(db_->m_aRefreshFlags.empty());
}

// While a window holds the refresh back, another desk's save moves the record to another block;
// this copy's header array still names the old one.
TEST_F(RefreshCopiesTest, EditInsideAWindowHoldingTheRefreshLocksTheRecordWhereItIsNow)
{
    db_->DisableRefreshOn("test");
    ASSERT_EQ(Land("editperson " + Code(student_) + " Alma"), Words{"1"});
    bool shown = false;
    Script([&](ui::Dialog& d) {
        shown = true;
        // The dialog shows the record as the other desk left it, and this desk's stamp is on it.
        EXPECT_EQ(static_cast<CPropertySheetPerson&>(d).m_pPerson->m_sFirstName, "Alma");
        EXPECT_EQ(Run("lockrecord 6 " + Code(student_)), Words{kLocked});
        ui::test::Click(d, ui::IDCANCEL);
    });
    dqtest::QueueAnswers({ui::IDOK, ui::IDOK});
    db_->EditTableItem(TABLE_PERSON, student_, nullptr);
    Hooks().messageBoxAnswers.clear();
    EXPECT_TRUE(shown) << "the dialog was not shown";
    EXPECT_EQ(Hooks().messageBoxTexts, Words{});
    db_->DisableRefreshOff("test");
    // Nothing stays stamped: the other desk has the record at once.
    const Words held = Run("lockrecord 6 " + Code(student_));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(held[0], kLocked);
    EXPECT_EQ(Run("unlockrecord " + held[0]), Words{"1"});
}

TEST_F(RefreshCopiesTest, LockOnAStaleLocationIsTakenWhereTheFileHasTheRecord)
{
    db_->DisableRefreshOn("test");
    ASSERT_EQ(Land("editperson " + Code(student_) + " Alma"), Words{"1"});
    dqtest::QueueAnswers({ui::IDOK, ui::IDOK});
    const uint32_t loc = db_->LockRecord(TABLE_PERSON, student_);
    Hooks().messageBoxAnswers.clear();
    ASSERT_NE(loc, LOC_NONE) << (Hooks().messageBoxTexts.empty() ? "" : Hooks().messageBoxTexts[0]);
    stDataHeader header;
    ASSERT_TRUE(db_->ReadDbHeader(loc, header, true));
    EXPECT_EQ(header.nTable, TABLE_PERSON);
    EXPECT_EQ(header.nKey, student_);
    EXPECT_EQ(Run("lockrecord 6 " + Code(student_)), Words{kLocked});
    EXPECT_TRUE(db_->UnlockRecord(loc, TABLE_PERSON, student_));
    db_->DisableRefreshOff("test");
    EXPECT_EQ(FirstName(student_), "Alma");
}

// The database lock's byte cannot be written once (an error of the file): the clerk is told why
// and asked whether to try again; what was entered is saved on Yes and nothing on No.
TEST_F(RefreshCopiesTest, SaveWhoseDatabaseLockCannotBeWrittenSaysWhyAndKeepsTheInput)
{
    struct Row {
        int answer;
        int result;
    };
    for (const Row& row : {Row{ui::IDYES, 1}, Row{ui::IDNO, 2}}) {
        SCOPED_TRACE(row.answer == ui::IDYES ? "try again" : "give up");
        Hooks().messageBoxTexts.clear();
        CCategory category('P');
        category.m_sName = row.answer == ui::IDYES ? "Tango" : "Waltz";
        const Words countBefore = Run("count 5");
        host::InjectFileError(host::FileError::Other, 1, host::FileOp::Write);
        dqtest::QueueAnswers({row.answer});
        EXPECT_EQ(db_->AddTableItem(TABLE_CATEGORY, LOC_NONE, &category, 0, 0, nullptr), row.result);
        host::ClearInjectedFileErrors();
        Hooks().messageBoxAnswers.clear();
        ASSERT_EQ(Hooks().messageBoxTexts.size(), 1u);
        EXPECT_EQ(Hooks().messageBoxTexts[0].rfind("The database lock could not be written to the database file (", 0),
                  0u)
            << Hooks().messageBoxTexts[0];
        EXPECT_NE(Hooks().messageBoxTexts[0].find("what you entered is kept. Try to save it again?"), std::string::npos);
        ASSERT_EQ(countBefore.size(), 1u);
        const int added = row.result == 1 ? 1 : 0;
        EXPECT_EQ(RunUntil("count 5", {std::to_string(std::stoi(countBefore[0]) + added)}),
                  Words{std::to_string(std::stoi(countBefore[0]) + added)});
        EXPECT_EQ(db_->GetDatabaseLockDepth(), 0u);
    }
}

}  // namespace
