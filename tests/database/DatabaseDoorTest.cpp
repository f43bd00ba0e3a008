// The database alone, without the program's dialogs: every question it puts goes through a
// scripted IDatabaseUi. This suite links the database library and what lies below it only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/DatabaseUi.h"
#include "database/StudioFileDoor.h"
#include "platform/host/MountOptions.h"
#include "platform/ui/TestHooks.h"
#include "records/Person.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TestFiles.h"

namespace {

// Answers the log-on with the next scripted password and counts what it was asked.
class ScriptedDoor : public IDatabaseUi {
public:
    std::vector<std::string> passwords;
    std::vector<std::string> asked;
    std::vector<uint8_t> refreshed;

    bool AskPassword(const std::string& databaseTitle, std::string& password) override
    {
        asked.push_back(databaseTitle);
        if (passwords.empty()) return false;
        password = passwords.front();
        passwords.erase(passwords.begin());
        return true;
    }
    void TableRefreshed(uint8_t table) override { refreshed.push_back(table); }
};

class DatabaseDoorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dqtest::StartScriptedUi();
        folder_ = dqtest::MakeTempFolder("dq_door_");
        ASSERT_FALSE(folder_.empty());
        name_ = folder_ + "/studio";
        std::ofstream(name_ + ".rgs", std::ios::binary) << dqtest::UserEntry("boss", "secret", 1, 9);
    }
    void TearDown() override
    {
        db_.reset();
        SetRefreshHold(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        ui::test::ResetHooks();
    }
    bool Open(const std::string& password)
    {
        db_ = std::make_unique<CDatabase>();
        db_->m_bNetworkDisabled = true;
        db_->SetUi(&door_);
        door_.passwords = {password};
        return db_->OpenDatabase(name_, 0);
    }

    std::string folder_;
    std::string name_;
    ScriptedDoor door_;
    std::unique_ptr<CDatabase> db_;
};

TEST_F(DatabaseDoorTest, LogsOnThroughTheDoorAndKeepsAPersonAcrossReopening)
{
    ASSERT_TRUE(Open("SECRET"));
    EXPECT_EQ(door_.asked, std::vector<std::string>{"studio"});
    CPerson person('C');
    person.m_sLastName = "Smith";
    person.m_sFirstName = "Ann";
    ASSERT_EQ(db_->AddTableItem(TABLE_PERSON, LOC_NONE, &person, 0, 0, nullptr), 1);
    const uint32_t code = person.m_nCode;
    db_->CloseDatabase();

    ASSERT_TRUE(Open("secret"));  // the password is matched without regard to case
    const CPerson* again = static_cast<const CPerson*>(db_->GetItem(TABLE_PERSON, code));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_sLastName, "Smith");
    EXPECT_EQ(again->m_sFirstName, "Ann");
    EXPECT_TRUE(ui::test::GetHooks().failures.empty());
}

TEST_F(DatabaseDoorTest, CancelledLogOnOpensNothing)
{
    db_ = std::make_unique<CDatabase>();
    db_->m_bNetworkDisabled = true;
    db_->SetUi(&door_);  // no password scripted: the door answers Cancel
    EXPECT_FALSE(db_->OpenDatabase(name_, 0));
    EXPECT_FALSE(db_->IsDatabaseOpen());
    EXPECT_EQ(door_.asked.size(), 1u);
}

TEST_F(DatabaseDoorTest, WithoutAnyDoorNothingIsAskedAndNothingOpens)
{
    db_ = std::make_unique<CDatabase>();
    db_->m_bNetworkDisabled = true;
    EXPECT_FALSE(db_->OpenDatabase(name_, 0));
    EXPECT_EQ(ui::test::GetHooks().dialogsRun, std::vector<int>{});
}

// A database on a network mount whose locks stay on this computer is refused with the reason,
// before anything is written; a mount whose locks reach the server opens.
TEST_F(DatabaseDoorTest, MountWhoseLocksStayLocalIsRefused)
{
    struct Case {
        const char* type;
        const char* source;
        const char* options;
        const char* refusedFor;  // the option named in the refusal; nullptr: opens
    };
    const Case cases[] = {
        {"nfs", "files:/studio", "rw,vers=3,nolock", " with \"nolock\""},
        {"nfs4", "files:/studio", "rw,local_lock=all", " with \"local_lock=all\""},
        {"cifs", "//files/studio", "rw,nobrl", " with \"nobrl\""},
        {"fuse.sshfs", "desk@files:/studio", "rw,user_id=1000,group_id=1000", ""},
        {"fuse.gvfsd-fuse", "gvfsd-fuse", "rw,user_id=1000", ""},
        {"9p", "studio", "rw,trans=virtio", ""},
        {"nfs4", "files:/studio", "rw,local_lock=flock", nullptr},
        {"cifs", "//files/studio", "rw,vers=3.1.1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.options);
        host::MountOptions::SetTableForTesting("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 22 0:50 / " + folder_ +
                                               " rw - " + c.type + " " + c.source + " " + c.options + "\n");
        ui::test::Hooks& hooks = ui::test::GetHooks();
        hooks.messageBoxTexts.clear();
        if (c.refusedFor != nullptr) hooks.messageBoxAnswers.push_back(1);
        const bool opened = Open("secret");
        host::MountOptions::SetTableForTesting("");
        if (c.refusedFor == nullptr) {
            EXPECT_TRUE(opened);
            db_->CloseDatabase();
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_FALSE(db_->IsDatabaseOpen());
        EXPECT_FALSE(std::filesystem::exists(name_ + ".dbs"));
        EXPECT_EQ(hooks.messageBoxTexts,
                  std::vector<std::string>{"The database " + name_ + ".dbs lies on a network drive whose file locks "
                                           "stay on this computer (" + c.type + " mount of " + c.source + c.refusedFor +
                                           ").\nDesks sharing it could change the same records at "
                                           "once, so it cannot be opened there.\nMount the drive with file locking, "
                                           "or move the database to a drive that has it."});
    }
}

}  // namespace

// What goes with a replaced database (a restore's users file) is put in place after the rename
// while the target is still held alone, so no copy opens the new database without it; a replace
// that failed puts nothing in place.
TEST_F(DatabaseDoorTest, TheFilesThatGoWithAReplacedDatabaseGoInWhileItIsHeld)
{
    const std::string target = folder_ + "/restored.dbs";
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written" : "the write failed");
        std::vector<std::string> seen;
        stReplaceSteps steps;
        steps.write = [&](const std::string& scratch) {
            std::ofstream(scratch, std::ios::binary) << "new database";
            return written;
        };
        steps.afterRename = [&] {
            seen.push_back(dqtest::ReadBytes(target));
            seen.push_back(CStudioFileDoor::IsOpenByAnyCopy(target) ? "held" : "free");
        };
        EXPECT_EQ(CStudioFileDoor::ReplaceDatabase(ReplaceRoad::RestoreFromDiskette, target, steps), written);
        if (written) {
            EXPECT_EQ(seen, (std::vector<std::string>{"new database", "held"}));
            EXPECT_FALSE(CStudioFileDoor::IsOpenByAnyCopy(target)) << "the hold outlived the replace";
        } else {
            EXPECT_TRUE(seen.empty());
        }
        std::filesystem::remove(target);
    }
}
