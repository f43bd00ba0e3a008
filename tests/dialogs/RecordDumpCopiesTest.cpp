// The raw record dump beside a second running copy (tests/driver): while the dialog shows a
// person's block, the other copy saves that person (its save takes another block and frees the
// one shown). OK then writes nothing into the block: not the bytes shown when nothing was
// changed, and not an edit made from them, which is refused with a message.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs/DialogRecordDump.h"
#include "platform/host/Format.h"
#include "records/Person.h"
#include "tests/support/BesideCopyTest.h"

namespace {

using Words = std::vector<std::string>;

constexpr int kPromptEdit = 1254;

class RecordDumpCopiesTest : public BesideCopyTest {
protected:
    RecordDumpCopiesTest() : BesideCopyTest("B") {}

    void MakeFixture(CDatabase& db) override { student_ = AddStudent(db); }

    uint32_t BlockOfStudent()
    {
        for (const stIndex& e : *db_->GetItemList(TABLE_PERSON))
            if (e.nCode == student_) return e.nFileLoc;
        return LOC_NONE;
    }
    std::string FileBytes(uint32_t at, uint32_t length) const
    {
        std::ifstream in(name_ + ".dbs", std::ios::binary);
        in.seekg(at);
        std::string bytes(length, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(length));
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    }
    // Selects byte `index` of a list and gives it a new value through the edit button's prompt.
    static void EditByte(ui::Dialog& d, int list, int button, int index, const char* value)
    {
        ui::test::SelectItem(d, list, index);
        Hooks().dialogScripts.push_front([value](ui::Dialog& prompt) {
            ui::test::SetText(prompt, kPromptEdit, value);
            ui::test::Click(prompt, ui::IDOK);
        });
        ui::test::Click(d, button);
    }

    uint32_t student_ = 0;
};

TEST_F(RecordDumpCopiesTest, ABlockTheOtherDeskSavedMeanwhileIsNeverWrittenBack)
{
    struct Case {
        const char* what;
        const char* edit;  // a new value for the first body byte, or none
        const char* theirName;
        bool told;
    };
    for (const Case& c : {Case{"OK with nothing changed", nullptr, "Anna", false},
                          Case{"OK after an edit", "65", "Beth", true}}) {
        SCOPED_TRACE(c.what);
        const uint32_t loc = BlockOfStudent();
        ASSERT_NE(loc, LOC_NONE);
        stDataHeader shown;
        ASSERT_TRUE(db_->ReadDbHeader(loc, shown, false));
        const uint32_t length = DB_HEADER_LEN + shown.nBlockLen;
        const std::string before = FileBytes(loc, length);
        Hooks().messageBoxTexts.clear();
        if (c.told) Hooks().messageBoxAnswers.push_back(ui::IDOK);
        std::string afterTheirSave;
        Script([&](ui::Dialog& d) {
            if (c.edit) EditByte(d, CDialogRecordDump::kIdDataList, CDialogRecordDump::kIdEditData, 0, c.edit);
            EXPECT_EQ(Land("editperson " + std::to_string(student_) + " " + c.theirName), Words{"1"});
            afterTheirSave = FileBytes(loc, length);
            ui::test::Click(d, ui::IDOK);
        });
        CDialogRecordDump dialog(db_.get());
        dialog.m_nBlockLocation = loc;
        dialog.DoModal();
        EXPECT_NE(afterTheirSave, before) << "the other desk's save left the block shown as it was";
        EXPECT_EQ(FileBytes(loc, length), afterTheirSave) << "the block was written over";
        const std::vector<std::string> told =
            c.told ? std::vector<std::string>{Format("The record at file location %u was changed on another computer "
                                                     "after it was shown.\nNothing was written; open it again to "
                                                     "edit it.",
                                                     loc)}
                   : std::vector<std::string>{};
        EXPECT_EQ(Hooks().messageBoxTexts, told);
        // Both desks read the other desk's save, and the list is whole.
        ASSERT_TRUE(RefreshNow());
        const auto* person = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, student_));
        ASSERT_NE(person, nullptr);
        EXPECT_EQ(person->m_sFirstName, c.theirName);
        EXPECT_EQ(Run("listtest").at(0), "1");
        EXPECT_EQ(db_->IsDatabaseLocked(1), 0) << "the database lock was left held";
    }
}

}  // namespace
