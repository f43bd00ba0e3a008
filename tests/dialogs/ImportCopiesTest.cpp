// A student file imported beside a second running copy (tests/driver) on 127.0.0.2: the import
// stores its records in batches, each under one database lock; the other copy hears of every
// record, reads them all, and may save again once the import is done.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/BesideCopyTest.h"

namespace {

using Words = std::vector<std::string>;

class ImportCopiesTest : public BesideCopyTest {
protected:
    ImportCopiesTest() : BesideCopyTest("I") {}

    void MakeFixture(CDatabase& db) override { student_ = AddStudent(db); }

    // The other copy's refresh (the timer's call) until it counts `persons` persons.
    bool OtherCounts(size_t persons)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const Words expected{std::to_string(persons)};
        while (std::chrono::steady_clock::now() < until) {
            Run("refresh");
            if (Run("count " + std::to_string(TABLE_PERSON)) == expected) return true;
        }
        return false;
    }

    uint32_t student_ = 0;
};

TEST_F(ImportCopiesTest, TheOtherCopySeesEveryPersonOfABatchedImport)
{
    // Seven persons in batches of three: two whole batches and one that the end of the file closes.
    db_->m_nImportBatchRecords = 3;
    const std::string path = folder_ + "/students.txt";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 7; ++i)
            out << "Ann" << i << "\tBatch\t3/4/2026\t\t\t\t\t\t\t\t\tA\r\n";
    }
    Hooks().scriptFileDialogs = true;
    Hooks().fileDialogAnswers.push_back(path);
    dqtest::QueueAnswers({ui::IDOK, ui::IDOK});
    db_->ImportStudentsAndContracts();
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 2u) << "what the file must hold, then the outcome";
    EXPECT_EQ(Hooks().messageBoxTexts.back(), "7 students added, 0 already on file.");
    ASSERT_EQ(db_->GetItemList(TABLE_PERSON)->size(), 8u);
    EXPECT_EQ(db_->GetDatabaseLockDepth(), 0u) << "every batch let its lock go";

    ASSERT_TRUE(OtherCounts(8)) << other_->Transcript();
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) {
        const auto* p = static_cast<const CPerson*>(e.pItem);
        EXPECT_EQ(Run("person " + std::to_string(e.nCode)), (Words{p->m_sLastName, p->m_sFirstName}));
    }
    // The database lock is free again: the other copy saves, and adds a person of its own beside
    // the imported ones, none of which it may take the place of.
    EXPECT_EQ(Run("editperson " + std::to_string(student_) + " Zed"), Words{"1"});
    const Words added = Land("addperson Comer Late");
    ASSERT_EQ(added.size(), 2u) << other_->Transcript();
    ASSERT_EQ(added[0], "1");
    ASSERT_TRUE(RefreshNow());
    ASSERT_EQ(db_->GetItemList(TABLE_PERSON)->size(), 9u);
    for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) {
        SCOPED_TRACE(e.nCode);
        ASSERT_GT(db_->ReadRecord(TABLE_PERSON, e.nCode), 0u);
        CPerson stored;
        ASSERT_GT(stored.ReadRecord(*db_), 0u);
        EXPECT_TRUE(stored.IsEqual(*static_cast<const CPerson*>(e.pItem)));
    }
}

}  // namespace
