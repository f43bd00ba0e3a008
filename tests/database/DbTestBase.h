#pragma once
// A temporary folder per test, the application object for wait boxes, scripted message boxes
// (every box a test does not expect fails it) and user 1 logged on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/QuestionBox.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "database/DatabaseUi.h"
#include "records/RecordBuffer.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/ScriptedUi.h"

class DbTestBase : public ::testing::Test {
protected:
    // The engines a test keeps as members are built after this: they act for user 1.
    DbTestBase() { SetStampUserCode(1); }
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::test::Hooks& hooks = ui::test::ResetHooks();
        hooks.scriptMessageBoxes = true;
        char pattern[] = "/tmp/dq_dbfile_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        SetStampUserCode(1);
    }
    void TearDown() override {
        EXPECT_TRUE(ui::test::GetHooks().failures.empty())
            << "unexpected: " << (ui::test::GetHooks().failures.empty() ? "" : ui::test::GetHooks().failures[0]);
        ui::test::ResetHooks();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
    // Answers the next message boxes with these buttons.
    static void ExpectBoxes(std::initializer_list<int> answers) {
        for (int a : answers) ui::test::GetHooks().messageBoxAnswers.push_back(a);
    }
    static const std::vector<std::string>& BoxTexts() { return ui::test::GetHooks().messageBoxTexts; }
    // A user of the setup level in a users file beside the database file `path`, who logs on
    // through `db`: a rebuild replaces the file and asks for the log-on.
    void LogOnAsSetupUser(CDatabase& db, const std::string& path)
    {
        std::ofstream(StripExtension(path) + ".rgs", std::ios::binary) << dqtest::UserEntry("boss", "secret", 1, 9);
        db.SetUi(&setupUser_);
    }

    std::string folder_;

private:
    struct SetupUserUi : IDatabaseUi {
        bool AskPassword(const std::string&, std::string& password) override
        {
            password = "SECRET";
            return true;
        }
    } setupUser_;
};
