// The users file, log-on, switching users, adding, editing and deleting users, and the user
// dialogs driven headlessly.

#include "TablesFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "common/Diagnostic.h"
#include "common/FileCopy.h"
#include "common/QuestionBox.h"
#include "database/LanServer.h"
#include "platform/host/Clock.h"
#include "platform/host/File.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListBox.h"
#include "tests/support/ScriptedUi.h"

namespace {

// Builds one user record from user ID, password, user code and access level, in that order; tests
// join these to make whole users files and compare file contents byte for byte.
const auto Entry = dqtest::UserEntry;

// Replaces the file with exactly these bytes; the stream is a temporary, so it is flushed and
// closed at the end of the statement, before the code under test reads the file.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file as raw bytes; a file that does not exist gives an empty string, since
// nothing is copied from a stream that failed to open.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Control IDs of the add/edit user dialog that the scripts fill (user ID, password, access level),
// and kIdStore, the button that stores the entry and ends the dialog only when the entry is
// accepted.
constexpr int kIdUserID = 1018;
constexpr int kIdPassword = 1022;
constexpr int kIdLevel = 1025;
constexpr int kIdStore = 1000;

}  // namespace

// Works on a users file in the fixture's directory: the database name is the path "studio" there,
// and its users file is that name with ".rgs" added, the path that every message below quotes.
class UsersTest : public TablesTest {
protected:
    std::string Name() const { return PathOf("studio"); }
    std::string RgsPath() const { return Name() + ".rgs"; }
    // Overwrites the users file behind any loaded CDatabase, which is how tests change the file as
    // another desk would.
    void WriteUsers(const std::string& bytes) const { WriteFile(RgsPath(), bytes); }
    // Scripts the add/edit user dialog.
    static void ScriptAddUser(const std::string& id, const std::string& password, const std::string& level)
    {
        // The checks run when the next dialog opens; an empty level leaves the level box as the
        // dialog shows it, which the first user of a new setup relies on.
        Script([=](ui::Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 221);
            ui::test::SetText(d, kIdUserID, id);
            ui::test::SetText(d, kIdPassword, password);
            if (!level.empty()) ui::test::SetText(d, kIdLevel, level);
            ui::test::Click(d, kIdStore);
        });
    }
    // Handlers queued with Script answer dialogs in the order they open, so a test queues one per
    // expected prompt, with ExpectBoxes for any message boxes in between.
    static void ScriptPassword(const std::string& text)
    {
        Script([=](ui::Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 203);
            ui::test::SetText(d, 1005, text);
            ui::test::Click(d, ui::IDOK);
        });
    }
};

// Of the six entries only ann and bob load: code 0, code 127, level 11 and a second entry with
// code 2 are dropped, and the filler bytes after them add no user.
TEST_F(UsersTest, LoadingAcceptsOnlySoundEntries)
{
    WriteUsers(Entry("ann", "A1", 1, 9) + Entry("bob", "B2", 2, 10) + Entry("zero", "Z", 0, 1) +
               Entry("big", "G", 127, 1) + Entry("lvl", "L", 3, 11) + Entry("dup", "D", 2, 1) +
               std::string(32, 'x') + std::string(32, '\0') + std::string("\x05\x01", 2) + std::string(40, 'T'));
    // With 0 the file must already exist and is read; rejected entries do not make the load fail.
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    ASSERT_EQ(db_->m_aUsers.size(), 2u);
    EXPECT_EQ(db_->m_aUsers[0].GetUserID(), "ann");
    EXPECT_EQ(db_->m_aUsers[1].nAccessLevel, 10);
    EXPECT_EQ(db_->m_aUserIDs, (std::vector<std::string>{"ann", "bob"}));
    // IDs and codes are kept in lists parallel to m_aUsers, in file order.
    EXPECT_EQ(db_->m_aUserCodes, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(db_->GetUserName(2), "bob");
    // A code with no entry still gets a name: "User code" followed by the number.
    EXPECT_EQ(db_->GetUserName(9), "User code 9");
}

TEST_F(UsersTest, MissingFileEndsTheLogOn)
{
    // The name is set first so that the test can see the failed log-on clear it.
    db_->SetDatabaseName(Name());
    ExpectBoxes({IDOK});
    // With no users file the log-on shows one box, returns 0 and leaves the database unnamed.
    EXPECT_EQ(db_->TestRegistration(Name(), 0), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Can't find registration file " + RgsPath()}));
    EXPECT_EQ(db_->GetDatabaseName(), "");
}

TEST_F(UsersTest, LogOnIgnoresCaseAndRetries)
{
    // No user ID is asked for: the password alone picks the user, so "OTHER" logs on bob with code
    // 2 and level 4.
    WriteUsers(Entry("ann", "secret", 1, 9) + Entry("bob", "OTHER", 2, 4));
    ScriptPassword("WRONG");
    // Yes to "Try again?" brings the prompt back, and the next queued handler answers it.
    ExpectBoxes({IDYES});
    ScriptPassword("OTHER");
    EXPECT_EQ(db_->TestRegistration(Name(), 0), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Password not recognized. Try again?"}));
    EXPECT_EQ(db_->GetCurrentUser(), 2);
    EXPECT_EQ(db_->GetUserAccessLevel(), 4);

    // The stored "secret" matches the typed "SECRET", so passwords are compared without regard to
    // case.
    ScriptPassword("SECRET");  // stored in small letters
    EXPECT_EQ(db_->TestRegistration(Name(), 0), 1);
    EXPECT_EQ(db_->GetCurrentUser(), 1);

    // Cancel at the prompt ends the log-on with 0.
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    EXPECT_EQ(db_->TestRegistration(Name(), 0), 0);
}

// The trace says a password was typed, never which: the wrong guess and the right one alike.
TEST_F(UsersTest, LogOnTraceHoldsNoPassword)
{
    WriteUsers(Entry("ann", "SECRET", 1, 9));
    // The trace file is opened in the current directory, so the test moves there and moves back
    // after reading it.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(PathOf(""));
    DiagnosticLevel = 2;
    OpenDiagnosticFile();
    ScriptPassword("GUESSED");
    ExpectBoxes({IDYES});
    ScriptPassword("secret");
    EXPECT_EQ(db_->TestRegistration(Name(), 0), 1);
    CloseDiagnosticFile();
    const std::string trace = ReadFile("DIAGNOSE.TXT");
    std::filesystem::current_path(before);
    // Only the length is traced: "GUESSED" has 7 letters, so this line comes from the refused
    // first try.
    EXPECT_NE(trace.find("CDatabase::TestRegistration got password (7 characters)"), std::string::npos);
    EXPECT_NE(trace.find("CDatabase::TestRegistration valid password, user ann"), std::string::npos);
    // Neither typed text nor the stored form of the password may appear anywhere in the trace.
    for (const char* typed : {"GUESSED", "secret", "SECRET"}) EXPECT_EQ(trace.find(typed), std::string::npos) << typed;
}

TEST_F(UsersTest, PasswordPromptTakesAWholeStoredPassword)
{
    // A password of the full USER_TEXT_MAX length must get through the prompt's edit box whole and
    // still match.
    const std::string longest(USER_TEXT_MAX, 'Q');
    WriteUsers(Entry("ann", longest, 1, 9));
    Script([&](ui::Dialog& d) {
        // The prompt's title names the database by the last part of its path.
        EXPECT_EQ(d.GetWindowText(), "Password for studio");
        ui::test::SetText(d, 1005, longest);
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_EQ(db_->TestRegistration(Name(), 0), 1);
}

TEST_F(UsersTest, NewSetupAddsTheFirstUserAsMaster)
{
    // A second argument of 1 means a new setup: with no users file the add-user dialog opens
    // first, then the log-on prompt.
    ScriptAddUser("boss", "top", "");
    ScriptPassword("TOP");
    EXPECT_EQ(db_->TestRegistration(Name(), 1), 1);
    ASSERT_EQ(db_->m_aUsers.size(), 1u);
    // The first user gets code 1 and level 10 although no level was typed, and the password "top"
    // is stored as "TOP".
    EXPECT_EQ(db_->m_aUsers[0].nUserCode, 1);
    EXPECT_EQ(db_->m_aUsers[0].nAccessLevel, 10);
    EXPECT_EQ(db_->m_aUsers[0].GetPassword(), "TOP");
    EXPECT_EQ(ReadFile(RgsPath()), Entry("boss", "TOP", 1, 10));

    // A second new setup on the same name is refused.
    ExpectBoxes({IDOK});
    // A new setup never overwrites an existing users file.
    EXPECT_EQ(db_->LoadRegistration(Name(), 1), 0);
    EXPECT_EQ(BoxTexts().back(), "Registration file " + RgsPath() + " already exists. Aborting new setup.");
}

TEST_F(UsersTest, CancelledNewSetupWritesNoFile)
{
    // Cancelling the first user's dialog leaves no users file, so the setup ends like a log-on
    // with a missing file.
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    ExpectBoxes({IDOK});
    EXPECT_EQ(db_->LoadRegistration(Name(), 1), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Can't find registration file " + RgsPath()}));
    EXPECT_FALSE(std::filesystem::exists(RgsPath()));
}

TEST_F(UsersTest, AddEditDeleteRewriteTheFile)
{
    // bob's password stored in small letters, as an older file may hold it.
    WriteUsers(Entry("ann", "A1", 1, 10) + Entry("bob", "b2", 2, 4));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    // Makes ann the current user, whom DeleteUser(1) below must refuse to delete.
    db_->SetCurrentUserCode(1);

    // Level out of range, then a duplicate ID, a password differing only in case, then accepted.
    Script([](ui::Dialog& d) {
        // A new user's level box starts at 1.
        EXPECT_EQ(d.GetDlgItemText(kIdLevel), "1");
        ui::test::SetText(d, kIdUserID, "bob");
        ui::test::SetText(d, kIdPassword, "c3");
        // Levels 12 and 0 are both refused, so level 10 cannot be given to an added user.
        ui::test::SetText(d, kIdLevel, "12");
        ui::test::Click(d, kIdStore);
        ui::test::SetText(d, kIdLevel, "0");
        ui::test::Click(d, kIdStore);
        ui::test::SetText(d, kIdLevel, "5");
        ui::test::Click(d, kIdStore);
        ui::test::SetText(d, kIdUserID, "cid");
        // "b2" is refused as a duplicate of bob's stored "b2": passwords are compared in capitals,
        // as the box text "B2" shows.
        ui::test::SetText(d, kIdPassword, "b2");
        ui::test::Click(d, kIdStore);
        ui::test::SetText(d, kIdPassword, "c3");
        ui::test::Focus(d, kIdPassword);
        // Enter in the password box acts as the store button, and the entry is accepted.
        ui::test::PressKey(d, ui::VK_RETURN);  // Enter presses OK
        EXPECT_TRUE(d.HasEnded()) << "add";
    });
    // One OK for each refusal: two level boxes, then the duplicate ID, then the duplicate
    // password.
    ExpectBoxes({IDOK, IDOK, IDOK, IDOK});
    EXPECT_EQ(db_->AddUser(0), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Access level must be in range 1 - 9.",
                                                    "Access level must be in range 1 - 9.",
                                                    "Duplicate user ID: bob", "Duplicate user password: B2"}));
    // Existing entries are written back unchanged, bob's small-letter password included; cid gets
    // the next code, 3, and a password in capitals.
    EXPECT_EQ(ReadFile(RgsPath()), Entry("ann", "A1", 1, 10) + Entry("bob", "b2", 2, 4) + Entry("cid", "C3", 3, 5));
    EXPECT_EQ(db_->m_aUserIDs.back(), "cid");

    // The master user keeps level 10 while its ID changes.
    Script([](ui::Dialog& d) {
        // The master user's level box is disabled, so renaming cannot change level 10.
        EXPECT_FALSE(d.GetDlgItem(kIdLevel)->IsWindowEnabled());
        ui::test::SetText(d, kIdUserID, "anne");
        ui::test::Click(d, kIdStore);
    });
    // EditUser takes a position in m_aUsers, not a user code.
    db_->EditUser(0);
    EXPECT_EQ(db_->m_aUsers[0].GetUserID(), "anne");
    EXPECT_EQ(db_->m_aUsers[0].nAccessLevel, 10);

    // Cancel (Escape, the close box) leaves the entry unchanged.
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, kIdUserID, "changed");
        // The close box cancels like Escape, so the typed ID is thrown away.
        ui::test::CloseBox(d);  // as Escape
    });
    db_->EditUser(1);
    EXPECT_EQ(db_->m_aUsers[1].GetUserID(), "bob");

    ExpectBoxes({IDOK});
    // DeleteUser takes a user code; code 1 is the current user and is refused with a box.
    db_->DeleteUser(1);
    EXPECT_EQ(BoxTexts().back(), "Can not delete current user.");
    // Code 2 is bob at position 1; the file loses his entry and keeps the rest in order.
    db_->DeleteUser(2);
    EXPECT_EQ(ReadFile(RgsPath()), Entry("anne", "A1", 1, 10) + Entry("cid", "C3", 3, 5));
}

TEST_F(UsersTest, AddingStopsBeforeCode127)
{
    // With code 126 in use the add is refused with the limit box alone; 127 is also a code that
    // loading rejects.
    WriteUsers(Entry("ann", "A", 1, 9) + Entry("zed", "Z", 126, 9));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    ExpectBoxes({IDOK});
    EXPECT_EQ(db_->AddUser(0), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Number of users exceeds maximum."}));
}

// A save that cannot be written is reported; the file and the list in memory stay as they were.
TEST_F(UsersTest, FailedSaveKeepsTheFileAndTheList)
{
    // The file every case starts from, and must still hold after its failed save.
    const std::string before = Entry("ann", "A", 1, 10) + Entry("bob", "B", 2, 4);
    struct Case {
        const char* name;
        std::function<void(CDatabase&)> change;
    };
    const Case cases[] = {
        {"add", [](CDatabase& d) {
             ScriptAddUser("cid", "C3", "5");
             EXPECT_EQ(d.AddUser(0), 0);
         }},
        {"edit", [](CDatabase& d) {
             Script([](ui::Dialog& dlg) {
                 ui::test::SetText(dlg, kIdUserID, "robert");
                 ui::test::Click(dlg, kIdStore);
             });
             d.EditUser(1);
         }},
        {"delete", [](CDatabase& d) { d.DeleteUser(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUsers(before);
        ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
        // Box texts collected by earlier cases are cleared so each case sees only its own.
        ui::test::GetHooks().messageBoxTexts.clear();
        ExpectBoxes({IDOK});
        // Writes are made to fail as on a full disk, and the fault is cleared as soon as the
        // change returns, so the checks below can read files.
        host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
        c.change(*db_);
        host::ClearInjectedFileErrors();
        // The same single box appears for add, edit and delete.
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Can't open registration file " + RgsPath() + " for save"}));
        EXPECT_EQ(ReadFile(RgsPath()), before);
        EXPECT_EQ(db_->m_aUserIDs, (std::vector<std::string>{"ann", "bob"}));
        // The directory must hold only the users file: the failed save leaves no temporary file
        // behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("")), {}), 1) << "a temporary file left";
    }
}

// Two desks read the users file at their log-on; each change is made on the file as the other
// desk left it, so neither undoes the other's.
TEST_F(UsersTest, ChangesAtTwoDesksKeepEachOther)
{
    using Change = std::function<void(CDatabase&)>;
    // Each helper wraps one desk's change; every add must succeed even though the other desk
    // changed the file after this desk loaded it.
    auto add = [](const char* id, const char* password) {
        return Change([=](CDatabase& d) {
            ScriptAddUser(id, password, "5");
            EXPECT_EQ(d.AddUser(0), 1);
        });
    };
    auto remove = [](uint8_t code) { return Change([=](CDatabase& d) { d.DeleteUser(code); }); };
    auto rename = [](uint8_t code, const char* id) {
        return Change([=](CDatabase& d) {
            Script([=](ui::Dialog& dlg) {
                ui::test::SetText(dlg, kIdUserID, id);
                ui::test::Click(dlg, kIdStore);
            });
            // EditUser wants a position, so the code is looked up in this desk's own list first.
            d.EditUser(d.FindUserIndex(code));
        });
    };
    const std::string start =
        Entry("boss", "M", 1, 10) + Entry("carol", "C", 2, 5) + Entry("dave", "D", 3, 5) + Entry("eric", "E", 4, 5);
    struct Case {
        const char* name;
        Change a;
        Change b;
        std::string expected;
    };
    // In the first case A adds ann as code 5, one past the highest code 4; B, loaded before that,
    // still gets 6, so the new code follows the file as it is when saved.
    const Case cases[] = {
        {"A adds ANN, B adds BOB", add("ann", "AP"), add("bob", "BP"),
         start + Entry("ann", "AP", 5, 5) + Entry("bob", "BP", 6, 5)},
        {"A deletes CAROL, B edits DAVE", remove(2), rename(3, "david"),
         Entry("boss", "M", 1, 10) + Entry("david", "D", 3, 5) + Entry("eric", "E", 4, 5)},
        {"A adds ANN, B deletes ERIC", add("ann", "AP"), remove(4),
         Entry("boss", "M", 1, 10) + Entry("carol", "C", 2, 5) + Entry("dave", "D", 3, 5) + Entry("ann", "AP", 5, 5)},
        {"A edits CAROL, B adds BOB", rename(2, "caroline"), add("bob", "BP"),
         Entry("boss", "M", 1, 10) + Entry("caroline", "C", 2, 5) + Entry("dave", "D", 3, 5) +
             Entry("eric", "E", 4, 5) + Entry("bob", "BP", 5, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUsers(start);
        // Two CDatabase objects on one users file act as two desks; each reads the file at its own
        // LoadRegistration.
        CDatabase a;
        CDatabase b;
        ASSERT_EQ(a.LoadRegistration(Name(), 0), 1);
        ASSERT_EQ(b.LoadRegistration(Name(), 0), 1);
        c.a(a);
        c.b(b);
        EXPECT_EQ(ReadFile(RgsPath()), c.expected);
        // Each desk's memory is the file it wrote.
        EXPECT_EQ(b.m_aUsers.size() * USER_REG_SIZE, c.expected.size());
    }
}

// A desk's change lands while another desk's add-user dialog is open: the new user takes the next
// code of the file as it is at OK, and a name taken meanwhile is refused.
TEST_F(UsersTest, ChangeWhileTheDialogIsOpenAtAnotherDesk)
{
    const std::string start = Entry("boss", "M", 1, 10);
    struct Case {
        const char* bobAtA;  // what desk A stores while B's dialog is open
        int result;
        std::vector<std::string> boxes;
        std::string expected;
    };
    // With "ann" at A, B's bob takes code 3 because A took 2 while B's dialog was open; with
    // "bob", B's store is refused and AddUser returns 0.
    const Case cases[] = {
        {"ann", 1, {}, start + Entry("ann", "AP", 2, 5) + Entry("bob", "BP", 3, 5)},
        {"bob", 0, {"Duplicate user ID: bob"}, start + Entry("bob", "AP", 2, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bobAtA);
        WriteUsers(start);
        ui::test::GetHooks().messageBoxTexts.clear();
        CDatabase a;
        CDatabase b;
        ASSERT_EQ(a.LoadRegistration(Name(), 0), 1);
        ASSERT_EQ(b.LoadRegistration(Name(), 0), 1);
        const std::string atA = c.bobAtA;
        // B's dialog is filled in, then desk A adds its user from inside this handler, before B
        // presses store.
        Script([&](ui::Dialog& d) {
            ui::test::SetText(d, kIdUserID, "bob");
            ui::test::SetText(d, kIdPassword, "BP");
            ui::test::SetText(d, kIdLevel, "5");
            ScriptAddUser(atA, "AP", "5");
            EXPECT_EQ(a.AddUser(0), 1);
            ui::test::Click(d, kIdStore);
        });
        // One OK is queued for each box the case expects, and none for the first case.
        for (size_t i = 0; i < c.boxes.size(); ++i) ExpectBoxes({IDOK});
        EXPECT_EQ(b.AddUser(0), c.result);
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(ReadFile(RgsPath()), c.expected);
    }
}

// A desk that cannot get the users file's lock (another desk is saving) changes nothing.
TEST_F(UsersTest, UsersFileHeldElsewhereIsReported)
{
    const std::string before = Entry("ann", "A", 1, 10) + Entry("bob", "B", 2, 4);
    WriteUsers(before);
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    // A second handle on the users file holds the lock that a save needs, so this desk's save
    // cannot get it.
    host::File other;
    ASSERT_TRUE(other.OpenExisting(RgsPath()));
    // Locks one byte at offset 1 << 32, that is 4294967296; the save cannot get its lock while
    // this is held.
    ASSERT_TRUE(other.Lock(uint64_t{1} << 32, 1));
    // Sleeps between retries return at once, so the test does not wait out the retries; this is
    // turned off again straight after.
    host::Clock::SetInstantSleep(true);
    ExpectBoxes({IDOK});
    db_->DeleteUser(2);
    host::Clock::SetInstantSleep(false);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The user list " + RgsPath() +
                                                    " is being changed at another computer. Please try again."}));
    EXPECT_EQ(ReadFile(RgsPath()), before);
    // Bob is still in memory at position 1.
    EXPECT_EQ(db_->FindUserIndex(2), 1);
}

TEST_F(UsersTest, SwitchingUsers)
{
    WriteUsers(Entry("ann", "A1", 1, 9) + Entry("bob", "B2", 2, 4) + Entry("cid", "C3", 3, 2));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    // Makes code 1 current with level 9, without a prompt.
    db_->SetCurrentUser(1, 9);
    std::vector<std::string> sent;
    // The LAN hooks are replaced: sent keywords are recorded, and only code 3 is reported as
    // logged on elsewhere, at DESK2.
    db_->m_fnLanSendLog = [&](const std::string& keyword) { sent.push_back(keyword); };
    db_->m_fnLanUserOnline = [](uint8_t code, std::string& computer) {
        computer = "DESK2";
        return code == 3;
    };
    auto typeAndOk = [](const std::string& text) {
        return [=](ui::Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), 313);
            ui::test::SetText(d, 1467, text);
            ui::test::Click(d, ui::IDOK);
        };
    };

    // A wrong password is refused and the box stays; so is the password of a user logged on
    // at another desk, whose work would otherwise go on here under this desk's user. Only the
    // current user's own password then ends the prompt.
    Script([&](ui::Dialog& d) {
        ui::test::SetText(d, 1467, "NOPE");
        ui::test::Click(d, ui::IDOK);
        EXPECT_FALSE(d.HasEnded());
        // A refused password empties the field and keeps the prompt up.
        EXPECT_EQ(d.GetDlgItemText(1467), "");
        ui::test::SetText(d, 1467, "C3");
        ui::test::Click(d, ui::IDOK);
        EXPECT_FALSE(d.HasEnded()) << "the password of a user logged on elsewhere";
        EXPECT_EQ(d.GetDlgItemText(1467), "");
        ui::test::SetText(d, 1467, "A1");
        ui::test::Click(d, ui::IDOK);
    });
    // One OK each for the invalid-password box and the duplicate-user box.
    ExpectBoxes({IDOK, IDOK});
    // The prompt ended with the current user's own password, so no switch happens and 0 is
    // returned.
    EXPECT_EQ(db_->SwitchUsers(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid password.",
                                                    "Duplicate user.\ncid is already logged on at DESK2."}));
    EXPECT_EQ(db_->GetCurrentUser(), 1);

    // The current user's own password changes nothing.
    Script(typeAndOk("A1"));
    // Typing one's own password again also returns 0.
    EXPECT_EQ(db_->SwitchUsers(), 0);

    // The prompt locks the desk: Escape and the close box leave it up; only a registered
    // password ends it.
    Script([](ui::Dialog& d) {
        ui::test::Focus(d, 1467);
        ui::test::PressKey(d, ui::VK_ESCAPE);
        EXPECT_FALSE(d.HasEnded()) << "Escape";
        ui::test::CloseBox(d);
        EXPECT_FALSE(d.HasEnded()) << "close box";
        ui::test::SetText(d, 1467, "A1");
        ui::test::Click(d, ui::IDOK);
    });
    EXPECT_EQ(db_->SwitchUsers(), 0);
    EXPECT_EQ(db_->GetCurrentUser(), 1);
    // No log keyword is sent while the user has not changed.
    EXPECT_TRUE(sent.empty());

    Script(typeAndOk("B2"));
    // A different user's password switches users: 1 is returned, the code and level become bob's,
    // and one switch keyword is sent.
    EXPECT_EQ(db_->SwitchUsers(), 1);
    EXPECT_EQ(db_->GetCurrentUser(), 2);
    EXPECT_EQ(db_->GetUserAccessLevel(), 4);
    EXPECT_EQ(sent, (std::vector<std::string>{"LOG_ON_SWITCH_USER"}));
}

// A level changed in the users file by another desk counts from the next switch on, for a new
// user and for the one who stays.
TEST_F(UsersTest, SwitchingUsersReadsTheLevelsAfresh)
{
    WriteUsers(Entry("ann", "A1", 1, 9) + Entry("bob", "B2", 2, 1));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    // Bob is current at level 1 as loaded; the file then gives him level 5 without any reload.
    db_->SetCurrentUser(2, 1);
    WriteUsers(Entry("ann", "A1", 1, 9) + Entry("bob", "B2", 2, 5));
    auto typeAndOk = [](const std::string& text) {
        return [=](ui::Dialog& d) {
            ui::test::SetText(d, 1467, text);
            ui::test::Click(d, ui::IDOK);
        };
    };
    Script(typeAndOk("B2"));
    // Bob's own password keeps him and returns 0, yet his level is read again from the file.
    EXPECT_EQ(db_->SwitchUsers(), 0);
    EXPECT_EQ(db_->GetUserAccessLevel(), 5) << "the user who stays";

    WriteUsers(Entry("ann", "A1", 1, 7) + Entry("bob", "B2", 2, 5));
    Script(typeAndOk("A1"));
    // Ann's level comes from the file as it is now, 7, not the 9 loaded at first.
    EXPECT_EQ(db_->SwitchUsers(), 1);
    EXPECT_EQ(db_->GetCurrentUser(), 1);
    EXPECT_EQ(db_->GetUserAccessLevel(), 7) << "a new user";
}

TEST_F(UsersTest, PasswordBoxesShowDots)
{
    WriteUsers(Entry("ann", "A1", 1, 10));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    // Ann is made current; EditUser(0) below opens her entry.
    db_->SetCurrentUserCode(1);
    // True when the control is an edit box in password mode, so typed text shows as dots.
    auto dots = [](ui::Dialog& d, int id) {
        auto* edit = d.Edit(id);
        return edit != nullptr && edit->IsPasswordMode();
    };
    struct Case {
        int templateId, passwordId;
        std::function<void()> run;
    } cases[] = {
        {203, 1005, [this] { db_->TestRegistration(Name(), 0); }},
        {313, 1467, [this] { db_->SwitchUsers(); }},
        {221, kIdPassword, [this] { db_->EditUser(0); }},
    };
    for (const Case& c : cases) {
        Script([&](ui::Dialog& d) {
            EXPECT_EQ(d.GetTemplateId(), c.templateId);
            EXPECT_TRUE(dots(d, c.passwordId)) << c.templateId;
            // The edit dialog is cancelled so that ann's entry stays as it is; its user ID box
            // must show plain text.
            if (c.templateId == 221) {
                EXPECT_FALSE(dots(d, kIdUserID));
                ui::test::Click(d, ui::IDCANCEL);
            } else {
                ui::test::SetText(d, c.passwordId, "A1");
                ui::test::Click(d, ui::IDOK);
            }
        });
        // Each call opens its dialog, which the handler just queued answers.
        c.run();
    }
}

TEST_F(UsersTest, UserListDialog)
{
    WriteUsers(Entry("ann", "A1", 1, 10) + Entry("bob", "B2", 2, 4) + Entry("boss", "M", 10, 9));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    // This computer's name for this test only: the tests after it use the machine's own.
    const char* before = getenv("DORVALQUINTEX_COMPUTERNAME");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    struct Restore {
        // Refers to kept, which is declared earlier and so outlives restore.
        const std::optional<std::string>& value;
        ~Restore() {
            if (value) setenv("DORVALQUINTEX_COMPUTERNAME", value->c_str(), 1);
            else unsetenv("DORVALQUINTEX_COMPUTERNAME");
        }
    } restore{kept};
    setenv("DORVALQUINTEX_COMPUTERNAME", "FRONTDESK", 1);

    // Below level 10 the user buttons are disabled.
    db_->SetCurrentUser(2, 4);
    Script([](ui::Dialog& d) {
        EXPECT_FALSE(d.GetDlgItem(1044)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(1050)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(1056)->IsWindowEnabled());
        ui::test::Click(d, ui::IDOK);
    });
    db_->EditUserList();

    db_->SetCurrentUser(1, 10);
    // One OK for each refusal: nothing selected, then the master user.
    ExpectBoxes({IDOK, IDOK});
    Script([&](ui::Dialog& d) {
        ui::ListBox* users = d.List(1035);
        ASSERT_NE(users, nullptr);
        ASSERT_EQ(users->GetCount(), 3);
        // The current user shows on-line at this computer's name, taken from the variable set
        // above; other users show off-line.
        EXPECT_EQ(users->GetText(0), "1: ann On-line on FRONTDESK");
        EXPECT_EQ(users->GetText(1), "2: bob Off-line");
        // Each line carries its user code as item data, so the third line holds 10.
        EXPECT_EQ(users->GetItemData(2), 10);
        ui::ListBox* computers = d.List(2064);
        ASSERT_EQ(computers->GetCount(), 1);
        // With the LAN off, the computers list holds one explanatory line.
        EXPECT_EQ(computers->GetText(0), "Local area network disabled.");
        // Nothing selected, then the master user's own line.
        ui::test::Click(d, 1056);
        ui::test::SelectItem(d, 1035, 2);
        ui::test::Click(d, 1056);
        // Deleting bob refills the list.
        ui::test::SelectItem(d, 1035, 1);
        // Deleting from the dialog refills the list at once, and the user is gone from memory, as
        // FindUserIndex shows below.
        ui::test::Click(d, 1050);
        EXPECT_EQ(users->GetCount(), 2);
        ui::test::Click(d, ui::IDOK);
    });
    db_->EditUserList();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No user selected", "Can't edit master user."}));
    EXPECT_EQ(db_->FindUserIndex(2), -1);
}

TEST_F(UsersTest, EditComputerListCreatesAndRewritesTheFile)
{
    WriteUsers(Entry("ann", "A1", 1, 10));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    db_->SetCurrentUser(1, 10);
    // The computer list file is placed in the test directory.
    db_->m_sComputerListFile = PathOf("Dorvalquintex.usr");

    // No file yet: the editor starts empty, and OK creates the file.
    Script([](ui::Dialog& d) { ui::test::Click(d, 2062); ui::test::Click(d, ui::IDOK); });
    Script([](ui::Dialog& d) {
        // With no file the editor starts empty.
        EXPECT_EQ(d.GetDlgItemText(1292), "");
        ui::test::SetText(d, 1292, "FRONTDESK\r\nOFFICE");
        ui::test::Click(d, ui::IDOK);
    });
    db_->EditUserList();
    std::ifstream created(PathOf("Dorvalquintex.usr"), std::ios::binary);
    std::stringstream text;
    text << created.rdbuf();
    // Each line is written with CR LF, and one is added after the last line.
    EXPECT_EQ(text.str(), "FRONTDESK\r\nOFFICE\r\n");

    // The lines come back into the editor; Cancel leaves the file as it was.
    Script([](ui::Dialog& d) { ui::test::Click(d, 2062); ui::test::Click(d, ui::IDOK); });
    Script([](ui::Dialog& d) {
        // The editor shows the file's text as it stands.
        EXPECT_EQ(d.GetDlgItemText(1292), "FRONTDESK\r\nOFFICE\r\n");
        ui::test::SetText(d, 1292, "");
        // Cancel writes nothing, even though the text was emptied.
        ui::test::Click(d, ui::IDCANCEL);
    });
    db_->EditUserList();
    std::ifstream kept(PathOf("Dorvalquintex.usr"), std::ios::binary);
    std::stringstream again;
    again << kept.rdbuf();
    EXPECT_EQ(again.str(), "FRONTDESK\r\nOFFICE\r\n");
}

// The computer list is saved from the list as it is now: a list another desk changed while it
// was edited here is kept and the clerk told; one another desk is writing is not touched.
TEST_F(UsersTest, ComputerListChangedElsewhereWhileEditedIsKept)
{
    WriteUsers(Entry("ann", "A1", 1, 10));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    db_->SetCurrentUser(1, 10);
    db_->m_sComputerListFile = PathOf("Dorvalquintex.usr");
    const std::string path = db_->m_sComputerListFile;
    // Waits on a desk that holds the list return at once; this is turned off after the cases.
    host::Clock::SetInstantSleep(true);  // the wait for a desk that keeps the list
    struct Case {
        const char* name;
        std::function<void()> elsewhere;  // what another desk does while the editor is open
        std::string kept;
        std::string said;
    };
    // Declared outside the cases so that a lock taken in a lambda stays held until Close, after
    // the dialog.
    host::File held;
    const Case cases[] = {
        {"changed", [&] { WriteFile(path, "FRONTDESK\r\nSTUDIO3\r\n"); }, "FRONTDESK\r\nSTUDIO3\r\n",
         "The computer list " + path + " was changed at another computer while it was edited here.\nYour changes "
         "were not saved; please edit the list again."},
        {"being written", [&] { ASSERT_EQ(LockForChange(path, held), ChangeLock::Held); },
         "FRONTDESK\r\nOFFICE\r\n",
         "The computer list " + path + " is being changed at another computer. Please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, "FRONTDESK\r\nOFFICE\r\n");
        Script([](ui::Dialog& d) { ui::test::Click(d, 2062); ui::test::Click(d, ui::IDOK); });
        Script([&](ui::Dialog& d) {
            ui::test::SetText(d, 1292, "FRONTDESK\r\nOFFICE\r\nSTUDIO2");
            // The other desk acts while the editor is open: after the text was typed and before
            // OK.
            c.elsewhere();
            ui::test::Click(d, ui::IDOK);
        });
        ExpectBoxes({IDOK});
        db_->EditUserList();
        // Releases any lock so that the file can be read and the next case starts free.
        held.Close();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.said});
        EXPECT_EQ(ReadFile(path), c.kept);
        // This case's box texts are cleared for the next case.
        ui::test::GetHooks().messageBoxTexts.clear();
    }
    host::Clock::SetInstantSleep(false);
}

// A computer list that cannot be written is reported, and the list before it stays whole.
TEST_F(UsersTest, ComputerListThatCannotBeSavedIsKept)
{
    WriteUsers(Entry("ann", "A1", 1, 10));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    db_->SetCurrentUser(1, 10);
    db_->m_sComputerListFile = PathOf("Dorvalquintex.usr");
    WriteFile(db_->m_sComputerListFile, "FRONTDESK\r\nOFFICE\r\n");
    Script([](ui::Dialog& d) { ui::test::Click(d, 2062); ui::test::Click(d, ui::IDOK); });
    Script([](ui::Dialog& d) {
        ui::test::SetText(d, 1292, "STUDIO2");
        // The fault is set inside the editor, after the list was read, so only the save fails.
        host::InjectFileError(host::FileError::DiskFull, 1, host::FileOp::Write);
        ui::test::Click(d, ui::IDOK);
    });
    ExpectBoxes({IDOK});
    db_->EditUserList();
    host::ClearInjectedFileErrors();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error in writing file " + db_->m_sComputerListFile}));
    EXPECT_EQ(ReadFile(db_->m_sComputerListFile), "FRONTDESK\r\nOFFICE\r\n");
    // Two entries, the users file and the computer list, so no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("")), {}), 2) << "a temporary file left";
}

// The computer list decides which computers may speak to a desk: below the master user's level
// both of its buttons are greyed and refused, and the list stays as it was.
TEST_F(UsersTest, ComputerListNeedsTheMasterUsersLevel)
{
    WriteUsers(Entry("ann", "A1", 1, 10) + Entry("bob", "B2", 2, 1));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    db_->SetCurrentUser(2, 1);
    db_->m_sComputerListFile = PathOf("Dorvalquintex.usr");
    WriteFile(db_->m_sComputerListFile, "FRONTDESK\r\nOFFICE\r\n");
    Script([](ui::Dialog& d) {
        for (int id : {1044, 1050, 1056, 2061, 2062}) {
            // Click returns false for a disabled control.
            EXPECT_FALSE(ui::test::Click(d, id)) << id << " is greyed";
        }
        // Reached without the button (a key, a caller), the dialog still refuses.
        for (int id : {2061, 2062}) d.OnCommand(id, ui::BN_CLICKED);
        ui::test::Click(d, ui::IDOK);
    });
    ExpectBoxes({IDOK, IDOK});
    db_->EditUserList();
    // The message names the level needed and the current user's level.
    const std::string denied = "Access denied to this user.\nThis command needs access level 10; this user has level 1.";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{denied, denied}));
    EXPECT_EQ(ReadFile(db_->m_sComputerListFile), "FRONTDESK\r\nOFFICE\r\n");
}

// The master user's Reset first names the computers it drops (not this one); No keeps the list.
TEST_F(UsersTest, ResetComputerListAsksFirstNamingTheComputersItDrops)
{
    WriteUsers(Entry("ann", "A1", 1, 10));
    ASSERT_EQ(db_->LoadRegistration(Name(), 0), 1);
    db_->SetCurrentUser(1, 10);
    db_->m_sComputerListFile = PathOf("Dorvalquintex.usr");
    // The list holds this computer's own name between two others, one of them in small letters.
    const std::string list = "frontdesk\r\n" + GetThisComputerName() + "\r\nOFFICE\r\n";
    WriteFile(db_->m_sComputerListFile, list);
    Script([](ui::Dialog& d) {
        EXPECT_TRUE(ui::test::Click(d, 2061));
        ui::test::Click(d, ui::IDOK);
    });
    ExpectBoxes({IDNO});
    db_->EditUserList();
    // The question names only the other computers, in capitals, and leaves this one out.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Resetting the computer list drops these computers from it:\nFRONTDESK\nOFFICE\nThe list "
                              "is then made again from the computers the network finds. Reset the computer list?"}));
    // No keeps the list: the file is unchanged byte for byte.
    EXPECT_EQ(ReadFile(db_->m_sComputerListFile), list);
}
