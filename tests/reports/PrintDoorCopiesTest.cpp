// Printing on "PDF file" beside a second running copy (tests/driver) that has the studio open: the
// file the clerk names is never written over. A studio file is refused with its bytes unchanged,
// whatever name or link reaches it; another file is replaced only after the question, through a
// file written beside it; a print that ends unfinished leaves the named file as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/StudioFileDoor.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/PrinterDC.h"
#include "reports/PageLinePrint.h"
#include "reports/PrintSpoolFile.h"
#include "tests/support/BesideCopyTest.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

const char* const kRefusal = " is a database or registration file of this program.\nNothing was written to it;";

ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class PrintDoorCopiesTest : public BesideCopyTest {
protected:
    PrintDoorCopiesTest() : BesideCopyTest("P") {}

    void MakeFixture(CDatabase& db) override { student_ = AddStudent(db); }

    void SetUp() override
    {
        BesideCopyTest::SetUp();
        if (HasFatalFailure()) return;
        CStudioFileDoor::InstallWindowDoors();
        ui::test::SetPrintRecorder(nullptr);
        format_ = stFormatRecord();
        format_.SetFace("Times New Roman");
        format_.nSize = 110;
        format_.fSpacing = 1.0f;
    }
    void TearDown() override
    {
        ui::PrinterDC::SetPrintFileDoor({});
        ui::HtmlView::SetFileGate(nullptr);
        ui::test::ClearCommonDialogHooks();
        BesideCopyTest::TearDown();
    }

    // Prints a one-line report on "PDF file", the clerk naming `target` in the save dialog.
    void PrintNaming(const std::string& target, bool wholeSpool = true)
    {
        ASSERT_TRUE(WritePageLineFile({{&format_, '-', "Balance of the studio"}}));
        if (!wholeSpool) {
            // The spool cut short: the print stops after it has started.
            const std::string bytes = dqtest::ReadBytes(kSpoolFileName);
            std::ofstream(kSpoolFileName, std::ios::binary) << bytes.substr(0, bytes.size() - 4);
        }
        ui::test::SetFileDialogHook([target](const ui::FileDialog& d) -> std::optional<std::string> {
            EXPECT_FALSE(d.IsOpen());
            EXPECT_FALSE(d.ConfirmsOverwrite()) << "the door asks its own question";
            return target;
        });
        stPageLayout layout;
        layout.fLeftMargin = 1.0f;
        layout.fTopMargin = 1.0f;
        layout.fBottomMargin = 1.0f;
        stPrinterDef printer;
        printer.nCopies = 1;
        printer.sDevice = ui::PrinterDC::kPdfPrinter;
        PrintPageLineFile(printer, layout, 0);
    }

    // Every name in the folder, the second copy's folder and the spool file left out.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name != "other" && name != kSpoolFileName) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    stFormatRecord format_;
    uint32_t student_ = 0;
};

TEST_F(PrintDoorCopiesTest, APdfNeverLandsOnAStudioFileOrAFileTheClerkKeeps)
{
    fs::create_symlink(name_ + ".dbs", folder_ + "/report.pdf");
    fs::create_symlink(name_ + ".rgs", folder_ + "/users.pdf");
    std::ofstream(folder_ + "/letter.pdf", std::ios::binary) << "a file the clerk keeps";
    const std::vector<std::string> before = Names();
    struct Target {
        const char* what;
        std::string path;
        bool studioFile;  // else the clerk says No to the question
    };
    const std::vector<Target> targets = {
        {"the database both copies have open", name_ + ".dbs", true},
        {"its users file", name_ + ".rgs", true},
        {"a link to the database", folder_ + "/report.pdf", true},
        {"a link to the users file", folder_ + "/users.pdf", true},
        {"another file, not replaced", folder_ + "/letter.pdf", false},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.what);
        const std::string bytes = dqtest::ReadBytes(target.path);
        const ino_t inode = InodeOf(target.path);
        Hooks().messageBoxTexts.clear();
        Hooks().messageBoxAnswers.push_back(target.studioFile ? ui::IDOK : ui::IDNO);
        PrintNaming(target.path);
        EXPECT_EQ(dqtest::ReadBytes(target.path), bytes);
        EXPECT_EQ(InodeOf(target.path), inode);
        ASSERT_EQ(Hooks().messageBoxTexts.size(), 1u);
        const std::string& told = Hooks().messageBoxTexts[0];
        if (target.studioFile)
            EXPECT_EQ(told, target.path + kRefusal + " please choose another file name.");
        else
            EXPECT_EQ(told, "File " + target.path + " exists. Overwrite it?");
    }
    EXPECT_EQ(Names(), before) << "nothing left beside the targets";
    // The other copy still reads its database.
    EXPECT_EQ(Run("person " + std::to_string(student_)), (Words{"Quill", "Zelda"}));
}

TEST_F(PrintDoorCopiesTest, AFileReplacedAfterYesGetsThePdfThroughAFileBeside)
{
    const std::string letter = folder_ + "/letter.pdf";
    std::ofstream(letter, std::ios::binary) << "a file the clerk gives up";
    const ino_t inode = InodeOf(letter);
    const std::vector<std::string> before = Names();
    Hooks().messageBoxAnswers.push_back(ui::IDYES);
    PrintNaming(letter);
    EXPECT_EQ(dqtest::ReadBytes(letter).rfind("%PDF", 0), 0u);
    EXPECT_NE(InodeOf(letter), inode) << "renamed into place, not written over";
    EXPECT_EQ(Names(), before);

    // A new name: no question.
    Hooks().messageBoxTexts.clear();
    PrintNaming(folder_ + "/new.pdf");
    EXPECT_EQ(dqtest::ReadBytes(folder_ + "/new.pdf").rfind("%PDF", 0), 0u);
    EXPECT_TRUE(Hooks().messageBoxTexts.empty());
}

TEST_F(PrintDoorCopiesTest, APrintStoppedAfterNamingAFileLeavesThatFileAsItWas)
{
    const std::string letter = folder_ + "/letter.pdf";
    std::ofstream(letter, std::ios::binary) << "a file the clerk gave up, but nothing was printed";
    const std::string bytes = dqtest::ReadBytes(letter);
    const std::vector<std::string> before = Names();
    Hooks().messageBoxAnswers = {ui::IDYES, ui::IDOK};
    PrintNaming(letter, false);
    ASSERT_EQ(Hooks().messageBoxTexts.size(), 2u);
    EXPECT_EQ(Hooks().messageBoxTexts[1],
              std::string("The print file ") + kSpoolFileName + " is damaged or incomplete; printing was stopped.");
    EXPECT_EQ(dqtest::ReadBytes(letter), bytes);
    EXPECT_EQ(Names(), before);
}

}  // namespace
