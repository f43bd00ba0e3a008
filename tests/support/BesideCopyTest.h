#pragma once
// A fixture for the program's own dialogs and windows beside a second running copy: this test's
// copy, on 127.0.0.1, is the server computer and the lock manager, with the program's dialogs and
// the scripted answers of DialogTest; the other (tests/driver) runs on 127.0.0.2 over the same
// database. Both are signed on (users "front"/"desk" and "office"/"other", level 9). The database
// is filled first by a copy working alone (MakeFixture).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/Database.h"
#include "tests/support/DialogTestSupport.h"
#include "tests/support/DriverProcess.h"

namespace ui {
class Window;
}

class BesideCopyTest : public DialogTest {
protected:
    using Words = std::vector<std::string>;

    // `prefix` starts the database's file name, one letter per suite.
    explicit BesideCopyTest(std::string prefix);
    ~BesideCopyTest() override;
    void SetUp() override;
    void TearDown() override;
    // Fills the new database through `db`, a copy that has it open alone.
    virtual void MakeFixture(CDatabase& db) = 0;

    // A command of the other copy, answered while this copy keeps its messages (and so its lock
    // manager) running.
    Words Run(const std::string& command, int timeoutMs = 30000);
    // The other copy's command whose change this copy is to read: after the answer, this copy's
    // messages run until its notices have arrived (read at once, or left as refresh flags while a
    // dialog holds the refresh). A test inside a dialog then presses the dialog's buttons; a held
    // refresh runs where the program runs it (the timer's call, RefreshNow, or the save of the
    // button's action).
    Words Land(const std::string& command);
    // A query of the other copy asked again until it answers `expected` (the other copy reads
    // this copy's notices in its own time), or for at most 15 s; the last answer.
    Words RunUntil(const std::string& command, const Words& expected);
    // The refresh timer's call, as the main frame makes it.
    bool RefreshNow();
    // The log-on answered with this password, for the next OpenDatabase.
    static void ScriptPassword(const std::string& text);
    // A student "Zelda Quill" added through `db` (no contact wanted): the code.
    static uint32_t AddStudent(CDatabase& db);
    // A purchase of three private lessons (teacher code 0, unscheduled) with `payments` payments
    // of 50.00 due, added through `db`: the code. With a `price`, the purchase is sold at that
    // price and the payments share it.
    static uint32_t AddLessons(CDatabase& db, uint32_t student, const std::string& description, int payments,
                               double price = 0.0);

    std::string folder_;
    std::string name_;
    std::unique_ptr<CDatabase> db_;
    std::unique_ptr<DriverProcess> other_;

private:
    std::string prefix_;
    std::filesystem::path oldFolder_;
    std::unique_ptr<ui::Window> window_;
};
