// The computer list beside a second running copy (tests/driver) on 127.0.0.2, which is on line:
// resetting the list never proposes to drop a desk on line, keeps it on the list, and asks with
// No as its default.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/QuestionBox.h"
#include "platform/ui/Application.h"
#include "tests/support/BesideCopyTest.h"

namespace {

class ComputerListCopiesTest : public BesideCopyTest {
protected:
    ComputerListCopiesTest() : BesideCopyTest("L") {}
    void MakeFixture(CDatabase&) override {}
    // Until the other desk is on line here; false when it is not within 30 s.
    bool OtherDeskOnLine()
    {
        auto onLine = [&] {
            const std::vector<std::string> names = db_->OnLineDeskNames();
            return std::find(names.begin(), names.end(), "127.0.0.2") != names.end();
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!onLine() && std::chrono::steady_clock::now() < until) {
            ui::Application::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return onLine();
    }
    std::string ListFile()
    {
        std::ifstream file(db_->m_sComputerListFile);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Resets the computer list in the user list dialog; `whileAsked` runs while the question is open.
    void Reset(std::initializer_list<int> answers, std::function<void()> whileAsked = nullptr)
    {
        Hooks().messageBoxes.clear();
        Hooks().onMessageBox = [whileAsked, asked = false](const std::string&) mutable {
            if (!asked && whileAsked) whileAsked();
            asked = true;
        };
        Script([](ui::Dialog& d) {
            EXPECT_TRUE(ui::test::Click(d, 2061));
            ui::test::Click(d, ui::IDOK);
        });
        for (int answer : answers) Hooks().messageBoxAnswers.push_back(answer);
        db_->EditUserList();
        Hooks().onMessageBox = nullptr;
    }
};

TEST_F(ComputerListCopiesTest, ResetKeepsTheDesksOnLineAndAsksWithNoAsItsDefault)
{
    ASSERT_TRUE(OtherDeskOnLine());
    std::ofstream(db_->m_sComputerListFile, std::ios::trunc) << "127.0.0.1\r\n127.0.0.2\r\nOFFICE\r\n";
    // The master user's level, which the computer list's buttons need.
    db_->SetCurrentUser(1, 10);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        Hooks().messageBoxes.clear();
        Script([](ui::Dialog& d) {
            EXPECT_TRUE(ui::test::Click(d, 2061));
            ui::test::Click(d, ui::IDOK);
        });
        Hooks().messageBoxAnswers.push_back(answer);
        db_->EditUserList();
        ASSERT_FALSE(Hooks().messageBoxes.empty());
        EXPECT_EQ(Hooks().messageBoxes[0].text,
                  "Resetting the computer list drops these computers from it:\nOFFICE\nThe list is then made again "
                  "from the computers the network finds. Reset the computer list?");
        EXPECT_EQ(Hooks().messageBoxes[0].style, static_cast<uint32_t>(MB_YESNO | MB_DEFBUTTON2));
    }
    std::ifstream file(db_->m_sComputerListFile);
    std::stringstream kept;
    kept << file.rdbuf();
    EXPECT_NE(kept.str().find("127.0.0.2"), std::string::npos) << kept.str();
    EXPECT_EQ(kept.str().find("OFFICE"), std::string::npos) << kept.str();
    EXPECT_EQ(RunUntil("users", {"2"}), Words{"2"});
}

// The reset writes from the list as it is when the clerk says Yes, read under the list's lock: a
// list another desk changed while the question was open is kept. A reset goes on with the link
// running: the other desk is never told that this one, its server, went off line or came back.
TEST_F(ComputerListCopiesTest, ResetReadsTheListUnderItsLockAndKeepsTheOtherDeskOnLine)
{
    ASSERT_TRUE(OtherDeskOnLine());
    std::ofstream(db_->m_sComputerListFile, std::ios::trunc) << "127.0.0.1\r\n127.0.0.2\r\n";
    db_->SetCurrentUser(1, 10);
    // What the other desk said before the reset (its log-on's messages) lies before this answer.
    ASSERT_EQ(Run("ping"), Words{});
    const size_t before = other_->Lines().size();

    Reset({IDYES, IDOK}, [&] { std::ofstream(db_->m_sComputerListFile, std::ios::app) << "STUDIO2\r\n"; });
    ASSERT_EQ(Hooks().messageBoxes.size(), 2u);
    EXPECT_EQ(Hooks().messageBoxes[1].text,
              "The computer list " + db_->m_sComputerListFile +
                  " was changed at another computer while it was being reset here.\nNothing was reset; please try "
                  "again.");
    EXPECT_NE(ListFile().find("STUDIO2"), std::string::npos) << ListFile();

    Reset({IDYES});
    EXPECT_EQ(Hooks().messageBoxes.size(), 1u);
    EXPECT_EQ(ListFile().find("STUDIO2"), std::string::npos) << ListFile();
    EXPECT_NE(ListFile().find("127.0.0.2"), std::string::npos) << ListFile();
    // A change made after the reset reaches the other desk, behind anything the reset told it.
    const uint32_t student = AddStudent(*db_);
    EXPECT_EQ(RunUntil("person " + std::to_string(student), {"Quill", "Zelda"}), (Words{"Quill", "Zelda"}));
    EXPECT_EQ(RunUntil("users", {"2"}), Words{"2"});
    for (size_t at = before; at < other_->Lines().size(); ++at)
        EXPECT_EQ(other_->Lines()[at].rfind("BOX Server", 0), std::string::npos) << other_->Lines()[at];
}

}  // namespace
