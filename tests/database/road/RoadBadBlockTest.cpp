// Loading a database with a damaged record block: the "Problems found in data" question and each
// way the user may answer it, then the backup question of the repair that follows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/DatabaseDialogs.h"
#include "database/DataHeader.h"
#include "database/Database.h"
#include "records/MailList.h"
#include "records/PackageRecord.h"
#include "tests/support/DriverProcess.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TestFiles.h"
#include "database/UserRegData.h"
#include "platform/ui/Dialog.h"
#include "platform/host/Drives.h"
#include "platform/host/File.h"
#include "platform/ui/TestHooks.h"

namespace {

const char* const kProblemsTail =
    "You have the option of making just enough repairs to allow DORVALQUINTEX to continue to load the "
    "database.\r\nIf you continue, you will probably have to do further repairs to the database to make it "
    "usable\r\n(see main menu 'Miscellaneous/Integrity tests' for test and repair options) and the repairs "
    "may cause\r\nthe loss of some of your data. Your alternative is to abort loading the database and "
    "attempt to repair\r\nit without opening it (see menu item 'Miscellaneous/Diagnostic and repair "
    "functions/Analyze and repair DB')\r\nor restore from a backup file. Click on help for more "
    "information.\r\n\r\nDo you want to abort loading the database?";
const char* const kBackupQuestion =
    "You have the option of making a backup file before attempting to make the repair.\nThis is not "
    "necessary if you just restored  from a backup file, since that backup file still exists.\nDo you "
    "want to make a backup file?";

const char* const kSequenceQuestion =
    "Errors found in data sequencing, and repairs were made.\nDo you want to see full report?";

using dqtest::UserEntry;

std::string ReadAll(const std::string& path) { return dqtest::ReadBytes(path); }

class RoadBadBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dqtest::StartScriptedUi();
        SetDefaultDatabaseUi(&CDatabaseDialogs::Instance());
        folder_ = dqtest::MakeTempFolder("dq_badblock_");
        ASSERT_FALSE(folder_.empty());
        name_ = folder_ + "/studio";
        std::ofstream(name_ + ".rgs", std::ios::binary) << UserEntry("boss", "secret", 1, 9);
        MakeDamagedFixture();
    }
    void TearDown() override
    {
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        ui::test::ResetHooks();
    }
    static void ScriptPassword()
    {
        ui::test::GetHooks().dialogScripts.push_front([](ui::Dialog& d) {
            ui::test::SetText(d, 1005, "secret");
            ui::test::Click(d, ui::IDOK);
        });
    }
    // The program's own Yes/No box: Yes is its first button, No its second.
    void AnswerProblems(bool yes)
    {
        ui::test::GetHooks().dialogScripts.push_back([this, yes](ui::Dialog& d) {
            problemsTitle_ = d.GetWindowText();
            problemsShown_ = true;
            ui::test::Click(d, yes ? ui::IDOK : ui::IDCANCEL);
        });
    }
    bool Open()
    {
        db_ = std::make_unique<CDatabase>();
        db_->m_bNetworkDisabled = true;
        ScriptPassword();
        return db_->OpenDatabase(name_, 0);
    }
    // Two persons; the block of the second has its record bytes overwritten.
    void MakeDamagedFixture()
    {
        ASSERT_TRUE(Open());
        kept_ = AddPerson("Smith", "Ann");
        damaged_ = AddPerson("Jones", "Bob");
        damagedLoc_ = LocOf(damaged_);
        db_->CloseDatabase();
        db_.reset();
        ASSERT_NE(damagedLoc_, LOC_NONE);
        DamageData(damagedLoc_);
        ui::test::GetHooks().messageBoxTexts.clear();
        ui::test::GetHooks().dialogsRun.clear();
        original_ = ReadAll(name_ + ".dbs");
    }
    // Opens the database and aborts at the "Problems found in data" question; gives its text.
    std::string OpenAbortingAtTheQuestion()
    {
        std::string message;
        ui::test::GetHooks().dialogScripts.push_back([&](ui::Dialog& d) {
            message = d.GetDlgItemText(2082);
            ui::test::Click(d, ui::IDOK);
        });
        ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
        EXPECT_FALSE(Open());
        return message;
    }
    // Overwrites the record bytes of the person's block at `loc`.
    void DamageData(uint32_t loc)
    {
        std::fstream f(name_ + ".dbs", std::ios::in | std::ios::out | std::ios::binary);
        uint8_t raw[DB_HEADER_LEN];
        f.seekg(loc);
        f.read(reinterpret_cast<char*>(raw), DB_HEADER_LEN);
        stDataHeader h;
        h.Unpack(raw);
        ASSERT_EQ(h.nTable, TABLE_PERSON);
        f.seekp(loc + DB_HEADER_LEN);
        f.write(std::string(h.nDataLen, '\xFF').data(), h.nDataLen);
    }
    // Where the open database holds the person's record.
    uint32_t LocOf(uint32_t person)
    {
        for (const stIndex& e : *db_->GetItemList(TABLE_PERSON))
            if (e.nCode == person) return e.nFileLoc;
        return LOC_NONE;
    }
    uint32_t AddPerson(const std::string& last, const std::string& first)
    {
        CPerson p('C');
        p.m_sLastName = last;
        p.m_sFirstName = first;
        EXPECT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &p, 0, 0, nullptr), 1);
        return p.m_nCode;
    }
    char StatusAt(uint32_t loc)
    {
        const std::string bytes = ReadAll(name_ + ".dbs");
        stDataHeader h;
        h.Unpack(reinterpret_cast<const uint8_t*>(bytes.data()) + loc);
        return h.cStatus;
    }
    void ExpectNoFailures()
    {
        for (const std::string& f : ui::test::GetHooks().failures) ADD_FAILURE() << f;
        EXPECT_TRUE(ui::test::GetHooks().messageBoxAnswers.empty());
        EXPECT_TRUE(ui::test::GetHooks().dialogScripts.empty());
    }
    const std::vector<std::string>& Boxes() { return ui::test::GetHooks().messageBoxTexts; }
    // The closed file's list, as an engine of its own reads it: every block linked.
    void ExpectListWhole()
    {
        std::vector<std::string> report{""};
        CDbEngine check;
        ASSERT_NE(check.OpenDB(name_ + ".dbs", 0), 0);
        EXPECT_EQ(check.TestAndRepairHeaders('F', 0, report), 1) << report.back();
        check.CloseDB();
    }

    std::string folder_, name_, original_;
    std::unique_ptr<CDatabase> db_;
    uint32_t kept_ = 0, damaged_ = 0, damagedLoc_ = LOC_NONE;
    bool problemsShown_ = false;
    std::string problemsTitle_;
};

TEST_F(RoadBadBlockTest, AbortLeavesTheFileAsItWas)
{
    AnswerProblems(true);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK};
    EXPECT_FALSE(Open());
    EXPECT_TRUE(problemsShown_);
    EXPECT_EQ(problemsTitle_, "Problems found in data");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Database file could not be opened.\n"});
    EXPECT_FALSE(db_->IsDatabaseOpen());
    EXPECT_TRUE(ReadAll(name_ + ".dbs") == original_);
    ExpectNoFailures();
}

TEST_F(RoadBadBlockTest, QuestionNamesTheDamage)
{
    const std::string message = OpenAbortingAtTheQuestion();
    const std::string prefix = "1 corrupted records in " + db_->GetTableName(TABLE_PERSON) + "\r\nUnable to load 1 out of ";
    EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    const std::string tail = kProblemsTail;
    ASSERT_GE(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
    ExpectNoFailures();
}

TEST_F(RoadBadBlockTest, QuestionNamesListAndReferenceProblemsOnlyWhenFound)
{
    struct Case {
        const char* name;
        bool breakList;
        bool brokenReference;
        std::string lines;  // what stands between the count of records not loaded and the tail
    } cases[] = {
        {"sound list, no broken reference", false, false, ""},
        {"broken list", true, false, "Errors in linked list format\r\n"},
        {"one broken reference", false, true, "1 problems in table references\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.reset();
        std::filesystem::remove(name_ + ".dbs");
        ASSERT_TRUE(Open());
        AddPerson("Smith", "Ann");
        const uint32_t damaged = AddPerson("Jones", "Bob");
        if (c.brokenReference) {
            // Written as a file from elsewhere holds it: the save road refuses a package naming
            // an item the file does not have.
            CPackageRecord package;
            package.m_sName = "Gold";
            package.m_Items = {4242};
            uint32_t code = NO_CODE;
            ASSERT_NE(db_->SaveItem(TABLE_PACKAGE, &package, &code), LOC_NONE);
        }
        uint32_t loc = LOC_NONE;
        for (const stIndex& e : *db_->GetItemList(TABLE_PERSON))
            if (e.nCode == damaged) loc = e.nFileLoc;
        db_->CloseDatabase();
        db_.reset();
        DamageData(loc);
        if (c.breakList) {
            // The first block claims 256 bytes more than lie before the next header.
            std::fstream f(name_ + ".dbs", std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(1024 + 17);
            char high = 0;
            f.get(high);
            f.seekp(1024 + 17);
            f.put(static_cast<char>(high + 1));
        }
        ui::test::GetHooks().messageBoxTexts.clear();
        const std::string message = OpenAbortingAtTheQuestion();
        const std::string counted = " data records. \r\n";
        const size_t from = message.find(counted);
        const size_t to = message.rfind(kProblemsTail);
        ASSERT_NE(from, std::string::npos) << message;
        ASSERT_NE(to, std::string::npos) << message;
        EXPECT_EQ(message.substr(from + counted.size(), to - from - counted.size()), c.lines);
        ExpectNoFailures();
    }
}

TEST_F(RoadBadBlockTest, FileOfAnotherFormatAbortedAtTheQuestionIsNotWritten)
{
    {
        std::fstream f(name_ + ".dbs", std::ios::in | std::ios::out | std::ios::binary);
        f.put(5);
    }
    const std::string before = ReadAll(name_ + ".dbs");
    const std::string message = OpenAbortingAtTheQuestion();
    EXPECT_EQ(message.rfind("File format version (5) is invalid.", 0), 0u) << message;
    EXPECT_TRUE(ReadAll(name_ + ".dbs") == before) << "the file was written before its format was accepted";
    ExpectNoFailures();
}

TEST_F(RoadBadBlockTest, ContinueWithoutBackupMarksTheBlockDeleted)
{
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kBackupQuestion, kSequenceQuestion}));
    EXPECT_NE(db_->GetItem(TABLE_PERSON, kept_), nullptr);
    EXPECT_EQ(db_->GetItem(TABLE_PERSON, damaged_), nullptr);
    db_->CloseDatabase();
    EXPECT_EQ(StatusAt(damagedLoc_), DB_STATUS_DELETED);
    EXPECT_FALSE(std::filesystem::exists(name_ + ".BAK"));

    // The next load finds nothing to ask about.
    ui::test::GetHooks().messageBoxTexts.clear();
    problemsShown_ = false;
    ASSERT_TRUE(Open());
    EXPECT_FALSE(problemsShown_);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(db_->GetItem(TABLE_PERSON, kept_), nullptr);
    ExpectNoFailures();
}

// A studio large enough that the load reads its records on several threads, one damaged block in
// the middle: the question names that record only, and after it every other person is loaded.
TEST_F(RoadBadBlockTest, OneDamagedBlockAmongManyIsTheOnlyOneReported)
{
    // The fixture's damaged block is set aside first.
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    std::vector<uint32_t> codes;
    db_->BeginWriteBatch();
    for (int i = 0; i < 1500; ++i) codes.push_back(AddPerson(Format("Person%04d", i), "Ann"));
    db_->EndWriteBatch();
    uint32_t middleLoc = LOC_NONE;
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON))
        if (e.nCode == codes[700]) middleLoc = e.nFileLoc;
    db_->CloseDatabase();
    db_.reset();
    ASSERT_NE(middleLoc, LOC_NONE);
    DamageData(middleLoc);

    const std::string message = OpenAbortingAtTheQuestion();
    const std::string prefix = "1 corrupted records in " + db_->GetTableName(TABLE_PERSON) + "\r\nUnable to load 1 out of ";
    EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;

    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    std::vector<uint32_t> loaded;
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) loaded.push_back(e.nCode);
    std::vector<uint32_t> expected = {kept_};
    for (size_t i = 0; i < codes.size(); ++i)
        if (i != 700) expected.push_back(codes[i]);
    std::sort(loaded.begin(), loaded.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loaded, expected);
    ExpectNoFailures();
}

TEST_F(RoadBadBlockTest, ContinueWithBackupRewritesAndKeepsTheOriginal)
{
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDYES, ui::IDNO, ui::IDOK};
    ASSERT_TRUE(Open());
    // The backup question, the repairs made (the rewrite leaves a gap where the damaged record
    // stood), then where the backup went.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0], kBackupQuestion);
    EXPECT_EQ(Boxes()[1], "Errors found in data sequencing, and repairs were made.\nDo you want to see full report?");
    const std::string backupPrefix = "A backup of the original file was made to file ";
    ASSERT_EQ(Boxes()[2].compare(0, backupPrefix.size(), backupPrefix), 0) << Boxes()[2];
    const std::string rest = Boxes()[2].substr(backupPrefix.size());
    const std::string backup = rest.substr(0, rest.find(".\nNow you should run integrity tests."));
    EXPECT_EQ(Boxes()[2].substr(backupPrefix.size() + backup.size()),
              ".\nNow you should run integrity tests. Then you should examine your database closely to see\n"
              "whether all of the data (e.g. lists of studios and persons, dance entries, etc.) look\ncorrect "
              "to you. If not, you should restore from the backup file just made");
    // The backup is the file as it was before the repair, damage included.
    EXPECT_TRUE(ReadAll(backup) == original_);
    EXPECT_NE(db_->GetItem(TABLE_PERSON, kept_), nullptr);
    db_->CloseDatabase();

    ui::test::GetHooks().messageBoxTexts.clear();
    problemsShown_ = false;
    ASSERT_TRUE(Open());
    EXPECT_FALSE(problemsShown_);
    EXPECT_TRUE(Boxes().empty());
    const CPerson* p = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, kept_));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_sFirstName, "Ann");
    EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), 1u);
    ExpectNoFailures();
}

// The repair that rewrites a damaged file on load, on a disk without room for the rewritten copy:
// one message that names the full disk and says the file was left as it was, no scratch file and
// no kept copy beside it, and the load goes on over the original file.
TEST_F(RoadBadBlockTest, AFullDiskStopsTheRepairRewriteWithOneMessage)
{
    // Persons enough that the rewrite fails among the records.
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    db_->BeginWriteBatch();
    uint32_t other = 0;
    for (int i = 0; i < 300; ++i) other = AddPerson(Format("Person%04d", i), "Ann");
    db_->EndWriteBatch();
    const uint32_t keptLoc = LocOf(kept_);
    db_->CloseDatabase();
    db_.reset();
    ASSERT_NE(keptLoc, LOC_NONE);
    DamageData(keptLoc);
    original_ = ReadAll(name_ + ".dbs");
    uint64_t used = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) used += e.file_size();
    std::vector<host::DriveEntry> drives;
    dqtest::PutDrive(drives, 'D', folder_, host::DriveType::Fixed, used + original_.size() / 2);
    name_ = "D:\\studio";
    ui::test::GetHooks().messageBoxTexts.clear();

    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDYES, ui::IDOK};
    const bool opened = Open();
    drives.clear();
    host::Drives::SetMapForTesting(drives);
    ASSERT_TRUE(opened);
    // The backup question and the one message: the file replaced is kept only once the new one
    // is written, so nothing was kept.
    ASSERT_EQ(Boxes().size(), 2u) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Boxes()[0], kBackupQuestion);
    EXPECT_EQ(Boxes()[1], "The disk is full: a record could not be written to the database.\nThe database "
                          "D:/studio.dbs was not rewritten; it was left as it was.");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
        const std::string file = e.path().filename().string();
        if (file != "studio.dbs" && file != "studio.rgs" && file != "studio.BKA") left.push_back(file);
    }
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/studio.BKA")) << "a copy kept of a file not replaced";
    EXPECT_NE(db_->GetItem(TABLE_PERSON, other), nullptr);
    EXPECT_EQ(db_->GetItem(TABLE_PERSON, kept_), nullptr);
    ExpectNoFailures();
}

// After a failed load the chief may initialise a new database over the file, but never while
// another running copy has the file open: that would wipe the studio's data under every desk.
TEST_F(RoadBadBlockTest, NewDatabaseReplacesTheFileOnlyWhenNoOtherCopyHasItOpen)
{
    const std::string file = name_ + ".dbs";
    std::ofstream(name_ + ".rgs", std::ios::binary) << UserEntry("boss", "secret", 1, 10);
    const std::string inUse = "Database file " + file +
                              " is in use by another user.\nIt has not been initialized and has not been changed.";
    struct Case {
        const char* name;
        bool otherCopy;
    } cases[] = {{"another copy has the file open", true}, {"this copy alone", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.reset();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << original_;
        std::unique_ptr<DriverProcess> other;
        if (c.otherCopy) {
            std::filesystem::create_directory(folder_ + "/other");
            other = std::make_unique<DriverProcess>("127.0.0.2", "127.0.0.2", folder_ + "/other");
            ASSERT_TRUE(other->Started());
            ASSERT_EQ(other->Command("open " + file + " 2").at(0), "1") << other->Transcript();
        }
        // As the other copy left it (its open marks the file in use).
        const std::string before = ReadAll(file);
        ui::test::GetHooks().messageBoxTexts.clear();
        const std::string question = "Error in loading data from database file " + file +
                                     ".\nYou can initialize a new one. If an old version exists but has been "
                                     "corrupted,\nthis will overwrite it and then you can try to restore from a "
                                     "backup file.\nDo you want to initialize a new database?";
        AnswerProblems(true);
        if (c.otherCopy) {
            ui::test::GetHooks().messageBoxAnswers = {ui::IDYES, ui::IDOK, ui::IDOK};
            EXPECT_FALSE(Open());
            EXPECT_EQ(Boxes(), (std::vector<std::string>{question, inUse, "Database file could not be opened.\n"}));
            // Every record as it was (the lock area between says only who held the load's lock).
            const std::string after = ReadAll(file);
            EXPECT_TRUE(after.size() == before.size() && after.substr(LOC_START_TABLES) == before.substr(LOC_START_TABLES) &&
                        after.substr(0, DB_LOCK_AREA_LOC) == before.substr(0, DB_LOCK_AREA_LOC))
                << "the file another copy has open was replaced";
            other->Command("close");
        } else {
            // The old file is renamed aside, not deleted, and the user told where it went.
            const std::string aside = name_ + ".old.dbs";
            std::filesystem::remove(aside);
            ui::test::GetHooks().messageBoxAnswers = {ui::IDYES, ui::IDOK};
            EXPECT_TRUE(Open());
            EXPECT_EQ(Boxes(), (std::vector<std::string>{question, "The old database file was renamed to " + aside + "."}));
            EXPECT_EQ(db_->GetItem(TABLE_PERSON, kept_), nullptr) << "the new database holds the old persons";
            EXPECT_TRUE(ReadAll(aside) == before) << "the old file is kept as it was";
            db_->CloseDatabase();
        }
        ExpectNoFailures();
    }
}

// Files a load must not take into use: nothing is written into them, not even the close status.
TEST_F(RoadBadBlockTest, AFileNotTakenIntoUseIsLeftByteForByte)
{
    const std::string file = name_ + ".dbs";
    std::string foreign(900, '\0');
    for (size_t i = 4; i < foreign.size(); ++i) foreign[i] = static_cast<char>('A' + i % 26);
    std::string crashed = original_;
    crashed[DB_CLOSE_STATUS_LOC] = 0;
    struct Case {
        const char* name;
        std::string bytes;
        bool asksProblems;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a file of another program whose first four bytes are zero", foreign, false,
         {file + " is not a database file of this program.\nThe file was not opened and has not been changed.",
          "Database file could not be opened.\n"}},
        {"a damaged database left open by a crash, its load aborted", crashed, true,
         {"Database file could not be opened.\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.reset();
        dqtest::WriteBytes(file, c.bytes);
        ui::test::GetHooks().messageBoxTexts.clear();
        problemsShown_ = false;
        if (c.asksProblems) AnswerProblems(true);
        ui::test::GetHooks().messageBoxAnswers = std::deque<int>(c.boxes.size(), ui::IDOK);
        EXPECT_FALSE(Open());
        EXPECT_EQ(problemsShown_, c.asksProblems);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_TRUE(ReadAll(file) == c.bytes) << "the file was written";
        ExpectNoFailures();
    }
}

// The rewrite after "Problems found in data" writes the tables from memory: what they do not hold
// (a mail-list format, a person kept deleted for merging) is copied whole from the old file.
TEST_F(RoadBadBlockTest, TheLoadsRewriteKeepsTheRecordsNotHeldInMemory)
{
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    CMailList labels;
    labels.m_nCode = CMailList::MAIL_LABELS;
    labels.m_sFontName = "Arial";
    labels.m_cColumns = 3;
    ASSERT_EQ(db_->SaveRecordMailList(labels), 1);
    const uint32_t gone = AddPerson("Brown", "Cid");
    ASSERT_EQ(db_->DeleteTableItem(TABLE_PERSON, gone, 0), 1);
    const uint32_t damaged = AddPerson("Green", "Dan");
    const uint32_t damagedLoc = LocOf(damaged);
    db_->CloseDatabase();
    db_.reset();
    DamageData(damagedLoc);
    ui::test::GetHooks().messageBoxTexts.clear();

    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDYES, ui::IDNO, ui::IDOK};
    ASSERT_TRUE(Open());
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].rfind("A backup of the original file was made to file ", 0), 0u) << Boxes()[2];
    CMailList read;
    ASSERT_EQ(db_->ReadMailList(read, CMailList::MAIL_LABELS), 1);
    EXPECT_EQ(read.m_sFontName, "Arial");
    EXPECT_EQ(read.m_cColumns, 3);
    EXPECT_NE(db_->GetItemLoc(TABLE_PERSON, gone, 0, 1), LOC_NONE) << "the person kept deleted was dropped";
    EXPECT_EQ(db_->GetItemLoc(TABLE_PERSON, damaged, 0, 1), LOC_NONE);
    db_->CloseDatabase();
    ExpectListWhole();
    ExpectNoFailures();
}

// A record dropped by the load (marked deleted, or left out of the rewritten file): its code is
// never given to a new person, in this session or the next, also when the next starts before
// any new person was saved.
TEST_F(RoadBadBlockTest, ADroppedRecordsCodeIsNotGivenAgain)
{
    struct Case {
        const char* name;
        std::deque<int> answers;
    } cases[] = {
        {"block marked deleted", {ui::IDNO, ui::IDNO}},
        {"file rewritten", {ui::IDYES, ui::IDNO, ui::IDOK}},
    };
    for (const Case& c : cases)
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(restart ? "the program started again before the new person" : "in the same session");
        db_.reset();
        dqtest::WriteBytes(name_ + ".dbs", original_);
        AnswerProblems(false);
        ui::test::GetHooks().messageBoxAnswers = c.answers;
        ASSERT_TRUE(Open());
        ASSERT_EQ(db_->GetItem(TABLE_PERSON, damaged_), nullptr);
        if (restart) {
            // Nothing of this session is left but the file.
            db_->CloseDatabase();
            db_.reset();
            ui::test::GetHooks().messageBoxTexts.clear();
            ASSERT_TRUE(Open());
        }
        const uint32_t fresh = AddPerson("New", "Eve");
        EXPECT_GT(fresh, damaged_);
        db_->CloseDatabase();
        ui::test::GetHooks().messageBoxTexts.clear();
        ASSERT_TRUE(Open());
        EXPECT_GT(AddPerson("Newer", "Fay"), fresh);
        db_->CloseDatabase();
        ExpectNoFailures();
    }
}

// The rewrite made while this copy holds the database lock keeps it in the new file with its
// companion held: another copy never takes it over as a gone holder's.
TEST_F(RoadBadBlockTest, TheRewriteHoldsTheDatabaseLocksCompanionInTheNewFile)
{
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    ASSERT_TRUE(db_->LockDatabaseFor("rewrite", 0));
    ASSERT_FALSE(db_->RepairDatabase(0, 0).empty());
    const std::string bytes = ReadAll(name_ + ".dbs");
    EXPECT_EQ(static_cast<uint8_t>(bytes[DB_LOCK_AREA_LOC]), db_->GetCurrentUserCode());
    host::File other;
    ASSERT_TRUE(other.Open(name_ + ".dbs", host::File::Access::ReadWrite, host::File::Disposition::OpenExisting));
    EXPECT_FALSE(other.Lock(CDbEngine::kStampCompanionOffset + DB_LOCK_AREA_LOC, 1))
        << "the stamp in the new file has no companion held";
    other.Close();
    db_->UnlockDatabaseAfter();
    EXPECT_EQ(ReadAll(name_ + ".dbs")[DB_LOCK_AREA_LOC], '\0');
    ExpectNoFailures();
}

// The same with a second running copy opening the rewritten file while this desk still holds the
// database lock: it waits for the lock instead of taking it over as from a closed copy, and opens
// once the lock is given back.
TEST_F(RoadBadBlockTest, ACopyOpeningTheRewrittenFileWaitsForTheLockItsRewriterHolds)
{
    std::ofstream(name_ + ".rgs", std::ios::binary | std::ios::app) << UserEntry("desk", "other", 2, 9);
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    ASSERT_TRUE(db_->LockDatabaseFor("rewrite", 0));
    ASSERT_FALSE(db_->RepairDatabase(0, 0).empty());
    const uint8_t own = db_->GetCurrentUserCode();
    ASSERT_EQ(static_cast<uint8_t>(ReadAll(name_ + ".dbs")[DB_LOCK_AREA_LOC]), own);

    std::filesystem::create_directory(folder_ + "/other");
    DriverProcess other("127.0.0.2", "127.0.0.2", folder_ + "/other");
    ASSERT_TRUE(other.Started());
    other.Send("opendb " + name_ + " other");
    // Its wait box shows, or it answers at once having taken the lock.
    bool answered = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!other.SawLine("EVENT waitbox 1") && !answered && std::chrono::steady_clock::now() < until)
        answered = other.HasAnswerWithin("opendb", 100);
    ASSERT_FALSE(answered) << "the other copy opened without waiting for the lock: " << other.Transcript();
    ASSERT_TRUE(other.SawLine("EVENT waitbox 1")) << other.Transcript();
    EXPECT_EQ(static_cast<uint8_t>(ReadAll(name_ + ".dbs")[DB_LOCK_AREA_LOC]), own) << "the lock was taken over";

    db_->UnlockDatabaseAfter();
    EXPECT_EQ(other.Answer("opendb"), (std::vector<std::string>{"1", "1"})) << other.Transcript();
    other.Command("close");
    ExpectNoFailures();
}

// A repair of the linked list on the loaded file loads the database again: the next save keeps
// the mended blocks in the list and every person behind the cut is in the tables.
TEST_F(RoadBadBlockTest, ARepairOnTheOpenFileLoadsItAgainBeforeTheNextSave)
{
    AnswerProblems(false);
    ui::test::GetHooks().messageBoxAnswers = {ui::IDNO, ui::IDNO};
    ASSERT_TRUE(Open());
    const uint32_t third = AddPerson("White", "Gus");
    const uint32_t fourth = AddPerson("Black", "Hal");
    const uint32_t keptLoc = LocOf(kept_);
    db_->CloseDatabase();
    db_.reset();
    {
        // The list ends at the first person: the two behind it are cut off.
        std::fstream f(name_ + ".dbs", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(keptLoc + 8);
        f.write("\xFF\xFF\xFF\xFF", 4);
    }
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK, ui::IDOK, ui::IDOK, ui::IDOK};
    ui::test::GetHooks().dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    ASSERT_TRUE(Open());
    ui::test::GetHooks().dialogScripts.clear();
    ui::test::GetHooks().messageBoxAnswers.clear();
    ASSERT_EQ(db_->GetItem(TABLE_PERSON, third), nullptr);
    std::vector<std::string> report;
    db_->TestAndRepairHeaders('F', 1, report);
    EXPECT_NE(db_->GetItem(TABLE_PERSON, third), nullptr);
    EXPECT_NE(db_->GetItem(TABLE_PERSON, fourth), nullptr);
    const uint32_t fifth = AddPerson("Gray", "Ivy");
    db_->CloseDatabase();
    ExpectListWhole();
    ui::test::GetHooks().messageBoxTexts.clear();
    ASSERT_TRUE(Open());
    for (uint32_t code : {kept_, third, fourth, fifth}) EXPECT_NE(db_->GetItem(TABLE_PERSON, code), nullptr) << code;
}

}  // namespace
