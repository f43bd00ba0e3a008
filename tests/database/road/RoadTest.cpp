// One copy on the database road: open with log-on, add, save, delete with the person cascade,
// the deleted-data report, compaction, the nesting database lock and the date prompts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Backup.h"
#include "common/QuestionBox.h"
#include "records/RecordBuffer.h"
#include "database/Database.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TestFiles.h"
#include "database/UserRegData.h"
#include "dialogs/DatabaseDialogs.h"
#include "dialogs/DialogGetPurgeDates.h"
#include "platform/host/Format.h"
#include "platform/host/File.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestHooks.h"
#include "studio/ScheduleConflict.h"

namespace {

// The first line of each text.
std::vector<std::string> FirstLines(std::vector<std::string> texts)
{
    // Cuts each text at its first newline; a text with no newline stays whole, because find
    // returns npos and substr(0, npos) takes everything.
    for (std::string& t : texts) t = t.substr(0, t.find('\n'));
    return texts;
}


using dqtest::UserEntry;

// Each test gets a new temp folder holding a single-user registry for the database "studio" in it,
// and a database object that the tests open, close and replace through Open. Message-box answers
// and dialog scripts are queued in the scripted UI's hooks ahead of the call that shows them.
// TearDown resets the hooks, the clock and the folder, so nothing carries over between tests.
class RoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts the scripted UI before anything can show a box or dialog.
        dqtest::StartScriptedUi();
        folder_ = dqtest::MakeTempFolder("dq_road_");
        ASSERT_FALSE(folder_.empty());
        name_ = folder_ + "/studio";
        // The registry file has to exist before OpenDatabase is called; it holds one user, "boss",
        // whose last argument is the level (the wasted-space test rewrites it with 10 for the
        // chief).
        std::ofstream(name_ + ".rgs", std::ios::binary) << UserEntry("boss", "secret", 1, 9);
    }
    void TearDown() override
    {
        // The database object is destroyed first, so it is closed before its folder is removed.
        db_.reset();
        SetRefreshHold(nullptr);
        host::Clock::ResetTestHooks();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        ui::test::ResetHooks();
    }
    // The script fills control 1005 with the password and presses OK on the next dialog shown; it
    // waits behind any scripts already queued.
    static void ScriptPassword(const std::string& text)
    {
        ui::test::GetHooks().dialogScripts.push_back([=](ui::Dialog& d) {
            ui::test::SetText(d, 1005, text);
            ui::test::Click(d, ui::IDOK);
        });
    }
    // A fresh object opening the database with a scripted log-on.
    bool Open()
    {
        // Each call destroys the previous object, closing its file, before a new one opens the
        // same name.
        db_ = std::make_unique<CDatabase>();
        db_->m_bNetworkDisabled = true;
        db_->SetUi(&ui_);
        ScriptPassword("SECRET");
        bool ok = db_->OpenDatabase(name_, 0);
        // Failures the scripted UI recorded become test failures. They are not cleared here, so
        // each later Open reports them again unless the test clears them.
        for (auto& f : ui::test::GetHooks().failures) ADD_FAILURE() << f;
        return ok;
    }
    void Answer(std::initializer_list<int> answers)
    {
        // Each answer is used by one message box, in the order queued.
        for (int a : answers) ui::test::GetHooks().messageBoxAnswers.push_back(a);
    }
    // The texts of every message box shown since a test last cleared the list.
    const std::vector<std::string>& Boxes() { return ui::test::GetHooks().messageBoxTexts; }

    uint32_t AddPerson(const std::string& last, const std::string& first)
    {
        // Adding must return 1; AddTableItem gives the person its code in p.m_nCode, which is
        // returned.
        CPerson p('C');
        p.m_sLastName = last;
        p.m_sFirstName = first;
        EXPECT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr), 1);
        return p.m_nCode;
    }

    std::string folder_;
    std::string name_;
    std::unique_ptr<CDatabase> db_;
    // Declared before ui_, so the reference ui_ holds is bound to a member that is already
    // constructed.
    std::vector<std::string> report_;
    // The program's dialogs; a report's lines are kept for the test.
    class ReportUi : public CDatabaseDialogs {
    public:
        explicit ReportUi(std::vector<std::string>& report) : report_(report) {}
        // Each report replaces the lines of the one before, and its title is dropped.
        void ShowReport(const std::string&, const std::vector<std::string>& lines) override { report_ = lines; }

    private:
        std::vector<std::string>& report_;
    } ui_{report_};
};

TEST_F(RoadTest, NewDatabaseKeepsWhatWasSavedAcrossReopening)
{
    ASSERT_TRUE(Open());
    EXPECT_TRUE(db_->IsDatabaseOpen());
    const uint32_t code = AddPerson("Smith", "Ann");
    ASSERT_NE(code, NO_CODE);
    // GetItem gives the stored object itself: it is changed in place and then saved with
    // SaveModifiedItem, which returns 1.
    CPerson* stored = static_cast<CPerson*>(db_->GetItem(TABLE_PERSON, code));
    ASSERT_NE(stored, nullptr);
    stored->m_sFirstName = "Anna";
    EXPECT_EQ(db_->SaveModifiedItem(TABLE_PERSON, code, stored), 1);
    db_->CloseDatabase();
    EXPECT_FALSE(db_->IsOpen());

    // A normal close leaves the file marked closed with every lock byte free.
    std::ifstream in(name_ + ".dbs", std::ios::binary);
    // The file header: byte 4 is the open mark, and bytes 256 to 268 are the lock bytes.
    std::vector<char> head(1024);
    in.read(head.data(), 1024);
    // 1 after a normal close; the compaction test shows the same byte at 0 while the file is open.
    EXPECT_EQ(head[4], 1);
    for (int i = 256; i < 256 + 13; ++i) EXPECT_EQ(head[i], 0) << i;

    ASSERT_TRUE(Open());
    const CPerson* again = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code));
    ASSERT_NE(again, nullptr);
    // The edit came back from the file, not from memory, because Open replaced the object.
    EXPECT_EQ(again->m_sFirstName, "Anna");
    EXPECT_EQ(db_->GetFormatCount(), 38u);
    EXPECT_TRUE(ui::test::GetHooks().failures.empty());
}

TEST_F(RoadTest, DeletingAPersonTakesPaymentsAndScheduleItemsAndIsReported)
{
    ASSERT_TRUE(Open());
    const uint32_t person = AddPerson("Smith", "Ann");
    const uint32_t other = AddPerson("Jones", "Bob");
    CPaymentRecord pay;
    pay.m_nPerson = person;
    pay.m_sText = "Lesson fee";
    // The payment points at Ann, and the schedule item has her as student and Bob as teacher, so
    // the cascade has to take both items while Bob stays.
    ASSERT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &pay, 0, 0, nullptr), 1);
    CScheduleRecord lesson;
    lesson.m_nStudent = person;
    lesson.m_nTeacher = other;
    lesson.m_sText = "Waltz";
    ASSERT_EQ(db_->AddTableItem(TABLE_SCHEDULE, LOC_NONE, &lesson, 0, 0, nullptr), 1);

    // Payment and schedule references, the final question, then one question per dependant.
    Answer({ui::IDYES, ui::IDYES, ui::IDYES, ui::IDYES, ui::IDYES});
    // All five queued yeses are used: two reference questions, the final question, then one
    // question each for the payment and the schedule item.
    EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, person, 1), 1);
    EXPECT_EQ(db_->GetItem(TABLE_PERSON, person), nullptr);
    EXPECT_NE(db_->GetItem(TABLE_PERSON, other), nullptr);
    EXPECT_TRUE(db_->GetItemList(TABLE_PAYMENT)->empty());
    EXPECT_TRUE(db_->GetItemList(TABLE_SCHEDULE)->empty());
    // Each question's first line (the lines after it name the item).
    EXPECT_EQ(FirstLines(Boxes()), (std::vector<std::string>{
                           "Person referenced in payment data. Are you sure you want to delete?",
                           "Person referenced in schedule data. Are you sure you want to delete?",
                           "Are you sure you want to delete person and associated data?",
                           "Are you sure you want to delete payment?",
                           "Are you sure you want to delete schedule item?"}));

    // The report reaches the test through ReportUi::ShowReport, which fills report_.
    db_->DeletedDataReport();
    auto has = [&](const std::string& text) {
        for (const std::string& l : report_)
            if (l == text) return true;
        return false;
    };
    auto startsWith = [&](const std::string& prefix) {
        for (const std::string& l : report_)
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    };
    ASSERT_FALSE(report_.empty());
    EXPECT_EQ(report_[0], "Deleted data report");
    // The third line names the file; its header is not described as a block.
    ASSERT_GE(report_.size(), 3u);
    // rfind with position 0 checks for a prefix: it returns 0 only when the line starts with the
    // text.
    EXPECT_EQ(report_[2].rfind("Database file " + name_ + ".dbs, ", 0), 0u) << report_[2];
    EXPECT_EQ(report_[2].find("[0]"), std::string::npos);
    EXPECT_TRUE(has("Persons deleted 1"));
    // The tab-indented line breaks the count down by the user who deleted.
    EXPECT_TRUE(has("\tPersons deleted by boss: 1"));
    EXPECT_TRUE(has("Payments deleted 1"));
    EXPECT_TRUE(has("Schedule deleted 1"));
    // Tables with no deletions are still listed, with 0.
    EXPECT_TRUE(has("Purchases deleted 0"));
    EXPECT_TRUE(startsWith("Smith, Ann deleted by boss at "));
    EXPECT_TRUE(startsWith("Lesson fee deleted by boss at "));

    // Compaction drops the kept blocks and the data stays; the file it replaced is kept as a
    // backup generation, and named. A second compaction moves that copy a generation on.
    const std::string beforeCompaction = dqtest::ReadBytes(name_ + ".dbs");
    const std::string keptText = "The database as it was before the compaction is kept as " + name_ + ".BKA.";
    Answer({IDOK});
    // Cleared so that Boxes holds only the message from the compaction.
    ui::test::GetHooks().messageBoxTexts.clear();
    EXPECT_EQ(db_->CompactDatabase(name_), 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{keptText});
    // A backup counts as the pre-compaction file when its size matches and its bytes from
    // LOC_START_TABLES on are the same; the header bytes before that point are not compared.
    const auto sameData = [&](const std::string& kept) {
        return kept.size() == beforeCompaction.size() &&
               kept.substr(LOC_START_TABLES) == beforeCompaction.substr(LOC_START_TABLES);
    };
    EXPECT_TRUE(sameData(dqtest::ReadBytes(name_ + GetBackupExtension('B', 0))))
        << "the file compaction replaced is not kept";
    const std::string compacted = dqtest::ReadBytes(name_ + ".dbs");
    Answer({IDOK});
    // Second compaction: generation 1 must now hold the original file and generation 0 the first
    // compacted one.
    EXPECT_EQ(db_->CompactDatabase(name_), 1);
    EXPECT_TRUE(sameData(dqtest::ReadBytes(name_ + GetBackupExtension('B', 1))))
        << "the next compaction dropped the copy the first one kept";
    EXPECT_EQ(dqtest::ReadBytes(name_ + GetBackupExtension('B', 0)).substr(LOC_START_TABLES),
              compacted.substr(LOC_START_TABLES));
    std::vector<uint32_t> deleted;
    // With no deleted blocks left after compaction, the list comes back empty.
    db_->GetDeletedLocsFromFile(deleted, 255);
    EXPECT_TRUE(deleted.empty());
    EXPECT_NE(db_->GetItem(TABLE_PERSON, other), nullptr);
    db_->CloseDatabase();
    ASSERT_TRUE(Open());
    EXPECT_NE(db_->GetItem(TABLE_PERSON, other), nullptr);
    // Only Bob is left: the compactions kept live data and did not bring back the deleted Ann.
    EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), 1u);
}

// Compaction writes its copy under a name of its own beside the database: a TEMP.DBS there (here
// another studio's only copy) is left as it is, a second database in the folder compacted after it
// keeps its own records, no scratch file is left behind, and the file left open is marked open
// until it is closed.
TEST_F(RoadTest, CompactionUsesAScratchNameOfItsOwnAndLeavesTheFileMarkedOpen)
{
    const std::string other = folder_ + "/other";
    std::ofstream(other + ".rgs", std::ios::binary) << UserEntry("boss", "secret", 1, 9);
    // A file under a likely scratch name, whose content must survive both compactions.
    const std::string temp = folder_ + "/TEMP.DBS";
    const std::string otherStudio = "another studio's only copy";
    std::ofstream(temp, std::ios::binary) << otherStudio;

    ASSERT_TRUE(Open());
    const uint32_t ann = AddPerson("Smith", "Ann");
    auto second = std::make_unique<CDatabase>();
    second->m_bNetworkDisabled = true;
    second->SetUi(&ui_);
    ScriptPassword("SECRET");
    ASSERT_TRUE(second->OpenDatabase(other, 0));
    CPerson bob('C');
    bob.m_sLastName = "Jones";
    bob.m_sFirstName = "Bob";
    ASSERT_EQ(second->AddTableItem(TABLE_PERSON, LOC_NONE, &bob, 0, 0, nullptr), 1);

    // One OK for each compaction's "kept as" message.
    Answer({IDOK, IDOK});
    EXPECT_EQ(db_->CompactDatabase(name_), 1);
    EXPECT_EQ(second->CompactDatabase(other), 1);
    EXPECT_EQ(dqtest::ReadBytes(temp), otherStudio) << "a file of the scratch name was overwritten";
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        const std::string file = entry.path().filename().string();
        // A scratch copy named after the database plus a suffix would contain ".dbs."; no such
        // file may remain.
        EXPECT_EQ(file.find(".dbs."), std::string::npos) << file << " was left behind";
    }
    EXPECT_NE(db_->GetItem(TABLE_PERSON, ann), nullptr);
    EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), 1u);
    EXPECT_NE(second->GetItem(TABLE_PERSON, bob.m_nCode), nullptr);
    EXPECT_EQ(second->GetItemList(TABLE_PERSON)->size(), 1u);
    for (const std::string& file : {name_ + ".dbs", other + ".dbs"}) {
        const std::string bytes = dqtest::ReadBytes(file);
        ASSERT_GE(bytes.size(), 8u);
        // Byte 4 is 0 while the file is open, and the compactions must not set it to the closed
        // value.
        EXPECT_EQ(bytes[4], 0) << file << ": the file compaction left open is marked closed";
    }
    second->CloseDatabase();
    db_->CloseDatabase();
    // Closing sets the mark to 1.
    EXPECT_EQ(dqtest::ReadBytes(name_ + ".dbs")[4], 1);
}

// The deleted-data report reads the list as it stands: a next location out of the file ends its
// walk, and nothing is written.
TEST_F(RoadTest, DeletedDataReportWritesNothing)
{
    ASSERT_TRUE(Open());
    AddPerson("Smith", "Ann");
    AddPerson("Jones", "Bob");
    const std::vector<stDataHeader> headers = db_->GetHeaderArray();
    ASSERT_GE(headers.size(), 3u);
    // The second-to-last block, so its next-location field points at a block that exists and can
    // be redirected.
    const uint32_t loc = headers[headers.size() - 2].nCurrLoc;
    const std::string file = name_ + ".dbs";
    std::string bytes = dqtest::ReadBytes(file);
    const std::string sound = bytes;
    // A location 5000 bytes past the file's end.
    const uint32_t past = static_cast<uint32_t>(bytes.size()) + 5000;
    // Bytes 8 to 11 of the block header hold its next location, least significant byte first; the
    // copy in memory is patched so that it predicts the file's contents.
    for (int i = 0; i < 4; ++i) bytes[loc + 8 + i] = static_cast<char>(past >> (8 * i));
    {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(loc + 8);
        out.write(bytes.data() + loc + 8, 4);
    }
    db_->DeletedDataReport();
    // The file must match the patched bytes exactly, so the report wrote nothing while walking up
    // to the bad link.
    EXPECT_TRUE(dqtest::ReadBytes(file) == bytes) << "the report wrote into the file";
    EXPECT_TRUE(ui::test::GetHooks().failures.empty());
    {
        // Writes back the four original bytes before the fixture closes the database.
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(loc + 8);
        out.write(sound.data() + loc + 8, 4);
    }
}

// A chief (level 10) opening a file whose storage is mostly deleted data kept for merging is
// advised to clear it, with the figure worked from the file's blocks.
TEST_F(RoadTest, WastedSpaceAdviceIsShownToTheChief)
{
    // The registry is rewritten with level 10 before Open, so the log-on is the chief's.
    std::ofstream(name_ + ".rgs", std::ios::binary) << UserEntry("boss", "secret", 1, 10);
    ASSERT_TRUE(Open());
    AddPerson("Smith", "Ann");
    // 20000 bytes of filler in the engine buffer make one big record.
    std::memset(db_->m_cBuffer, 'x', 20000);
    // Written straight to the file as a person-table record; the code must not be LOC_NONE.
    const uint32_t big = db_->WriteRecord(20000, TABLE_PERSON, 0x00FFFF00, 0, 0);
    ASSERT_NE(big, LOC_NONE);
    // Deleted with the last argument true, so its block stays in the file as deleted data; the
    // advice counts such blocks as wasted.
    ASSERT_EQ(db_->DeleteRecord(big, 0, true), 1);
    AddPerson("Jones", "Bob");  // the last block's storage is not counted
    db_->CloseDatabase();

    // Storage of every block but the last: wasted ('-', '#', never written) and slack of the rest.
    const std::string bytes = dqtest::ReadBytes(name_ + ".dbs");
    double total = 0, waste = 0;
    // Walks the block chain from LOC_START_TABLES and stops at the first block with no next; that
    // last block is never added to either sum.
    for (uint32_t at = LOC_START_TABLES;;) {
        stDataHeader h;
        h.Unpack(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
        if (h.nNextLoc == LOC_NONE) break;
        total += h.nBlockLen;
        const bool wasted = h.cStatus == DB_STATUS_DELETED || h.cStatus == DB_STATUS_MARKDEL || h.cStatus == 0;
        // A deleted, marked-deleted or never-written block counts as wasted in full; any other
        // block counts only its slack. For example, a 100-byte block holding 60 bytes of data adds
        // 100 to the total and 40 to the waste.
        waste += wasted ? h.nBlockLen : h.nBlockLen - h.nDataLen;
        at = h.nNextLoc;
    }
    const double percent = waste * 100.0 / total;
    // The 20000-byte deleted record keeps the figure well above 20 percent.
    ASSERT_GT(percent, 20.0);

    std::string title, message;
    db_ = std::make_unique<CDatabase>();
    db_->m_bNetworkDisabled = true;
    db_->SetUi(&ui_);
    ScriptPassword("SECRET");
    // The second dialog after the password is the advice; its title and the text of control 2082
    // are captured before OK is pressed.
    ui::test::GetHooks().dialogScripts.push_back([&](ui::Dialog& d) {
        title = d.GetWindowText();
        message = d.GetDlgItemText(2082);
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_TRUE(db_->OpenDatabase(name_, 0));
    EXPECT_EQ(title, "Action item");
    message.erase(std::remove(message.begin(), message.end(), '\r'), message.end());  // the box shows CR LF
    // The figure is printed with two decimals, from the same percentage worked out above.
    EXPECT_EQ(message, Format("Percentage of wasted space due to deleted\ndata maintained for merge operations is "
                              "%.2f percent.\nIf you are not planning to merge data from another\ndatabase you "
                              "should clear the deleted data buffers.\n(Go to menu Miscellaneous/Deleted "
                              "data/Clear deleted data)",
                              percent));
    for (auto& f : ui::test::GetHooks().failures) ADD_FAILURE() << f;
}

// A refunded payment and its refund are one question in the person cascade: both go, or both
// stay, so the receipts never count a payment without its refund.
TEST_F(RoadTest, PersonCascadeKeepsAPaymentAndItsRefundTogether)
{
    // The first round refuses the payment question and the second accepts it; the file is removed
    // each time, so every round starts with a new database.
    for (int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer == ui::IDYES ? "deleted" : "kept");
        std::filesystem::remove(name_ + ".dbs");
        ui::test::GetHooks().messageBoxTexts.clear();
        ASSERT_TRUE(Open());
        const uint32_t person = AddPerson("Smith", "Ann");
        CPaymentRecord pay;
        pay.m_cType = 'R';
        pay.m_nPerson = person;
        pay.m_dAmount = 50.0;
        ASSERT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &pay, 0, 0, nullptr), 1);
        CPaymentRecord refund;
        // The refund points at its payment through m_nField12, which is how the cascade pairs the
        // two.
        refund.m_cType = 'q';
        refund.m_nPerson = person;
        refund.m_nField12 = pay.m_nCode;
        refund.m_dAmount = 20.0;
        ASSERT_EQ(db_->AddTableItem(TABLE_PAYMENT, LOC_NONE, &refund, 0, 0, nullptr), 1);

        // Three answers, and only one payment question is asked, though the person has two
        // payments: the pair is put as one question.
        Answer({ui::IDYES, ui::IDYES, answer});
        EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, person, 1), 1);
        EXPECT_EQ(FirstLines(Boxes()), (std::vector<std::string>{
                               "Person referenced in payment data. Are you sure you want to delete?",
                               "Are you sure you want to delete person and associated data?",
                               "Are you sure you want to delete payment?"}));
        for (const std::string& f : ui::test::GetHooks().failures) ADD_FAILURE() << f;
        ui::test::GetHooks().failures.clear();
        db_->CloseDatabase();
        ASSERT_TRUE(Open());
        // Either both payments remain after reopening, or neither does.
        const size_t left = answer == ui::IDYES ? 0u : 2u;
        EXPECT_EQ(db_->GetItemList(TABLE_PAYMENT)->size(), left);
        EXPECT_EQ(db_->GetItem(TABLE_PAYMENT, pay.m_nCode) != nullptr, left != 0);
        EXPECT_EQ(db_->GetItem(TABLE_PAYMENT, refund.m_nCode) != nullptr, left != 0);
        db_->CloseDatabase();
    }
}

// An edit whose write fails leaves the stored person as the file holds it: no window shows a
// change that was never saved.
TEST_F(RoadTest, EditWhoseWriteFailsLeavesMemoryAsTheFile)
{
    class FailingEditUi : public CDatabaseDialogs {
    public:
        // Stands in for the edit dialog: it changes the item it is given, arms the fault, and
        // returns 1 as though the edit were accepted.
        int EditItemDialog(CDatabase&, uint8_t, void* item, int, const stDataToken*) override
        {
            static_cast<CPerson*>(item)->m_sFirstName = "Unsaved";
            // The disk fills once the save has chosen its block.
            CDbEngine::s_SaveStepHook = [](const char* step) {
                if (std::string(step) == "block chosen")
                    host::InjectFileError(host::FileError::DiskFull, -1, host::FileOp::Write);
            };
            return 1;
        }
    } failing;
    ASSERT_TRUE(Open());
    const uint32_t code = AddPerson("Smith", "Ann");
    db_->SetUi(&failing);
    // OKs for however many error boxes the failed save shows.
    for (int i = 0; i < 50; ++i) ui::test::GetHooks().messageBoxAnswers.push_back(ui::IDOK);
    db_->EditTableItem(TABLE_PERSON, code, nullptr);
    // The hook and the injected errors are cleared before the close and reopen, which must write
    // to the file.
    CDbEngine::s_SaveStepHook = nullptr;
    host::ClearInjectedFileErrors();
    ui::test::GetHooks().messageBoxAnswers.clear();
    ui::test::GetHooks().failures.clear();
    const CPerson* shown = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code));
    ASSERT_NE(shown, nullptr);
    // The stored person still has the old name, so the failed edit left no trace in memory.
    EXPECT_EQ(shown->m_sFirstName, "Ann");
    db_->SetUi(&ui_);
    db_->CloseDatabase();
    ASSERT_TRUE(Open());
    const CPerson* stored = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_sFirstName, "Ann");
}

TEST_F(RoadTest, RefusedDeleteChangesNothing)
{
    ASSERT_TRUE(Open());
    const uint32_t person = AddPerson("Smith", "Ann");
    Answer({ui::IDNO});
    // A refused delete returns 2 instead of 1, and nothing is deleted or marked.
    EXPECT_EQ(db_->DeleteTableItem(TABLE_PERSON, person, 1), 2);
    EXPECT_NE(db_->GetItem(TABLE_PERSON, person), nullptr);
    std::vector<uint32_t> deleted;
    db_->GetDeletedLocsFromFile(deleted, 255);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(RoadTest, DatabaseLockNests)
{
    ASSERT_TRUE(Open());
    // Taking the lock a second time while already holding it succeeds and deepens the count.
    ASSERT_TRUE(db_->LockDatabaseFor("outer", 0));
    ASSERT_TRUE(db_->LockDatabaseFor("inner", 0));
    EXPECT_EQ(db_->GetDatabaseLockDepth(), 2u);
    db_->UnlockDatabaseAfter();
    // One unlock leaves the database locked at depth 1; only the second unlock frees it.
    EXPECT_EQ(db_->IsDatabaseLocked(3), 1);
    db_->UnlockDatabaseAfter();
    EXPECT_EQ(db_->IsDatabaseLocked(1), 0);
}

TEST_F(RoadTest, ConflictQuestionNamesPersonAndTime)
{
    ASSERT_TRUE(Open());
    const uint32_t person = AddPerson("Smith", "Ann");
    Answer({ui::IDYES, ui::IDNO});
    const DATE when = MakeDate(2026, 3, 3, 14, 5);
    // The first question is answered yes, which allows the conflict, and the second no, which
    // refuses it; both show the same text.
    EXPECT_TRUE(ConfirmScheduleConflict(db_.get(), static_cast<int32_t>(person), when));
    EXPECT_FALSE(ConfirmScheduleConflict(db_.get(), static_cast<int32_t>(person), when));
    // 14:05 is shown in twelve-hour form as 02:05PM, with the person's first name first.
    EXPECT_EQ(Boxes().back(), "Apparent conflict for Ann Smith at Tuesday March 03, 2026, 02:05PM.\nAllow it?");
}

// A weekly class whose first meeting was moved or cancelled is checked at the dates the grids
// show: the real second meeting conflicts, the old first date does not.
TEST_F(RoadTest, ConflictCheckUsesTheClassesAsMovedOrRemoved)
{
    ASSERT_TRUE(Open());
    const uint32_t teacher = AddPerson("Lee", "Kim");
    const DATE first = MakeDate(2026, 3, 2, 10, 0);  // a Monday
    const DATE second = MakeDate(2026, 3, 9, 10, 0);
    const DATE movedTo = MakeDate(2026, 3, 3, 11, 0);
    // Each case books a one-off class of the same teacher, then checks a weekly class on Mondays
    // from the 2nd to the 23rd whose first meeting is removed or moved.
    const struct {
        const char* name;
        double firstBecomes;  // 0.0: removed
        DATE booked;          // a one-off class of the same teacher
        size_t questions;
    } cases[] = {
        {"first removed, second booked", 0.0, second, 1},
        {"first removed, old first booked", 0.0, first, 0},
        {"first moved, new date booked", movedTo, movedTo, 1},
        {"first moved, old first booked", movedTo, first, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScheduleRecord other;
        other.m_nTeacher = teacher;
        other.m_cRepeat = 'O';
        other.m_dFirstDate = other.m_dLastDate = c.booked;
        ASSERT_EQ(db_->AddTableItem(TABLE_SCHEDULE, LOC_NONE, &other, 0, 0, nullptr), 1);

        CScheduleRecord weekly;
        weekly.m_nTeacher = teacher;
        weekly.m_cRepeat = 'W';
        weekly.m_dFirstDate = first;
        weekly.m_dLastDate = MakeDate(2026, 3, 23, 23, 0);
        // Change 0 is the first meeting, which moves to the date given or is removed when the date
        // is 0.0.
        weekly.m_Changes = {{0, c.firstBecomes}};
        const size_t before = Boxes().size();
        // When a question is expected it is answered no, so the check returns 1; with no conflict
        // it asks nothing and returns 0.
        if (c.questions > 0) Answer({ui::IDNO});
        EXPECT_EQ(db_->CheckScheduleItemConflicts(weekly), c.questions > 0 ? 1 : 0);
        EXPECT_EQ(Boxes().size() - before, c.questions);
        // The one-off class is deleted so the next case starts clean; the weekly class was only
        // checked, never added.
        ASSERT_EQ(db_->DeleteTableItem(TABLE_SCHEDULE, other.m_nCode, 0), 1);
    }
}

TEST_F(RoadTest, PurgeDatesAreKeptWhenOkIsPressed)
{
    CDialogGetPurgeDates dialog(nullptr);
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) {
        auto& prompt = static_cast<CDialogGetPurgeDates&>(d);
        prompt.m_NoActivities.SetValue(MakeDate(2020, 3, 1, 0, 0));
        prompt.m_WithActivities.SetValue(MakeDate(2021, 4, 2, 0, 0));
        // Clicking control 1000 ends the prompt with IDOK.
        ui::test::Click(d, 1000);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    // Only the whole-day part is compared, through floor.
    EXPECT_DOUBLE_EQ(std::floor(dialog.m_dNoActivities), MakeDate(2020, 3, 1, 0, 0));
    EXPECT_DOUBLE_EQ(std::floor(dialog.m_dWithActivities), MakeDate(2021, 4, 2, 0, 0));

    CDialogGetPurgeDates empty(nullptr);
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, 1000); });
    EXPECT_EQ(empty.DoModal(), ui::IDOK);
    // With no dates entered, both stay 0.0.
    EXPECT_EQ(empty.m_dNoActivities, 0.0);
    EXPECT_EQ(empty.m_dWithActivities, 0.0);
}

// The purge judges each student by the latest of purchases, payments, lessons and contacts: the
// first date for a student with nothing but the initial entry, the second for all others. 'A'
// clears the found students' active flags and keeps them; 'P' deletes them and nobody else.
TEST_F(RoadTest, PurgeClearsOrDeletesTheStudentsWithoutRecentActivity)
{
    ASSERT_TRUE(Open());
    // Entered on the 10th of the month given, in 2025.
    struct stStudent {
        const char* name;
        int enteredMonth;
        DATE interview;  // 0: none
        DATE purchase;   // 0: none
        int32_t field34;
        bool inactive;
    };
    // Cut-offs: a student with nothing but the entry is found when entered before May 1, and any
    // other student when the latest activity is before March 1.
    const DATE initialOnly = MakeDate(2025, 5, 1, 0, 0);
    const DATE others = MakeDate(2025, 3, 1, 0, 0);
    // EnteredInApril (10 April) falls before May 1, while EnteredInJune does not. ContactedEarly
    // (5 February) falls before March 1, while ContactedInApril does not.
    // ContactedOnTheCutOffDate, at 07:00 on March 1, is kept, so the cut-off day itself counts as
    // recent. Marked34 has only a January entry but is kept, because m_nField34 is 1.
    const stStudent students[] = {
        {"Entered", 1, 0.0, 0.0, 0, true},
        {"EnteredInApril", 4, 0.0, 0.0, 0, true},
        {"EnteredInJune", 6, 0.0, 0.0, 0, false},
        {"ContactedEarly", 1, MakeDate(2025, 2, 5, 10, 0), 0.0, 0, true},
        {"ContactedInApril", 1, MakeDate(2025, 4, 1, 10, 0), 0.0, 0, false},
        {"ContactedOnTheCutOffDate", 1, others + 7.0 / 24.0, 0.0, 0, false},
        {"Bought", 1, 0.0, MakeDate(2025, 6, 15, 12, 0), 0, false},
        {"Marked34", 1, 0.0, 0.0, 1, false},
    };
    const auto enter = [&](char mode) {
        std::map<std::string, uint32_t> codes;
        for (const stStudent& s : students) {
            // The clock sets each student's entry to 09:00 on the 10th of the month given.
            dqtest::FixClock(2025, s.enteredMonth, 10, 9, 0);
            CPerson p('C');
            p.m_sLastName = s.name;
            p.m_nField34 = s.field34;
            if (s.interview != 0.0) {
                auto contact = std::make_unique<CInterview>();
                contact->m_dDate = s.interview;
                p.m_Interviews.push_back(std::move(contact));
            }
            EXPECT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr), 1);
            codes[s.name] = p.m_nCode;
            if (s.purchase != 0.0) {
                CPurchaseRecord bought;
                bought.m_nPerson = p.m_nCode;
                bought.m_dDate = s.purchase;
                // The mode is put in the description, so the purchases of the two rounds differ;
                // the 'A' round's people stay in the file during the 'P' round.
                bought.m_sDescription = Format("Shoes %c", mode);
                EXPECT_EQ(db_->AddTableItem(TABLE_PURCHASE, LOC_NONE, &bought, 0, 0, nullptr), 1);
            }
        }
        return codes;
    };
    for (const char mode : {'A', 'P'}) {
        SCOPED_TRACE(mode);
        const auto codes = enter(mode);
        // The purge runs as of July 1, after every date used above.
        dqtest::FixClock(2025, 7, 1, 9, 0);
        Answer({ui::IDNO});  // no backup first
        ui::test::GetHooks().dialogScripts.push_back([=](ui::Dialog& d) {
            auto& prompt = static_cast<CDialogGetPurgeDates&>(d);
            prompt.m_NoActivities.SetValue(initialOnly);
            prompt.m_WithActivities.SetValue(others);
            ui::test::Click(d, 1000);
        });
        // The purge first asks about a backup (answered no), then shows the date prompt, filled by
        // the queued script.
        db_->PurgePersons(mode);
        EXPECT_EQ(Boxes().back(), "Would you like to do a backup first?");
        // Reopening reads the students back from the file, not from memory.
        ASSERT_TRUE(Open());  // what the file holds
        for (const stStudent& s : students) {
            SCOPED_TRACE(s.name);
            const auto* p = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, codes.at(s.name)));
            if (mode == 'P') {
                EXPECT_EQ(p == nullptr, s.inactive);
                continue;
            }
            ASSERT_NE(p, nullptr);
            // A found student keeps its record with status 0; all the others stay 'A'.
            EXPECT_EQ(p->m_cStatus, s.inactive ? 0 : 'A');
        }
    }
}

}  // namespace
