// The computer list beside a second running copy (tests/driver) on 127.0.0.2, which is on line:
// resetting the list never proposes to drop a desk on line, keeps it on the list, and asks with
// No as its default.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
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
};

TEST_F(ComputerListCopiesTest, ResetKeepsTheDesksOnLineAndAsksWithNoAsItsDefault)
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
    ASSERT_TRUE(onLine());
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

}  // namespace
