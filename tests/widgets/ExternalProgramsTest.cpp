/*
 * Tests the helpers that launch the configured word processor or hand a document to the viewer set
 * through SetRichTextViewerOpener. It also covers splitting the command setting, guarding commands
 * by database state and access level, allowing only one report view at a time, and prompting for
 * text. Each test sets globals such as WordProcessorPath, DatabaseOpen and UserAccessLevel
 * directly, and TearDown resets them so no test affects the next. Message boxes are answered in
 * advance with Answer and read back with Shown, and prompt dialogs are scripted through Hooks().
 */
#include "tests/support/FilesTestSupport.h"

#include "widgets/CommandGuards.h"
#include "widgets/ControlHelpers.h"
#include "common/DataPaths.h"
#include "widgets/ExternalPrograms.h"
#include "widgets/Prompts.h"

#include "platform/host/Format.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"

#include <chrono>
#include <thread>

namespace {

// Id of the text item in the one-line prompt dialog.
constexpr int kPromptText = 1254;

class ProgramsTest : public FilesTest {
protected:
    // Puts back every global these tests change, including the viewer opener, before the file
    // fixture cleans up.
    void TearDown() override
    {
        WordProcessorPath.clear();
        DatabaseFolder.clear();
        DatabaseOpen = 0;
        UserAccessLevel = 0;
        ReportViewDisplayed = 0;
        SetRichTextViewerOpener(nullptr);
        FilesTest::TearDown();
    }
    // The user types `text` into the one-line prompt and presses OK (or Cancel).
    static void Prompt(const std::string& text, int button = ui::IDOK)
    {
        // The script runs when the next dialog opens: it fills the text, then presses the button.
        Hooks().dialogScripts.push_back([text, button](ui::Dialog& d) {
            ui::test::SetText(d, kPromptText, text);
            ui::test::Click(d, button);
        });
    }
};

TEST_F(ProgramsTest, WithoutWordProcessorTheOwnViewerOpens)
{
    std::vector<std::string> opened;
    SetRichTextViewerOpener(
        [&](const std::string& document, const ui::DCRect&) { opened.push_back(document); });
    // With no word processor path the document goes to the opener unchanged, and no message
    // appears.
    OpenInWordProcessor("REPORT.RTF");
    EXPECT_EQ(opened, std::vector<std::string>{"REPORT.RTF"});
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ProgramsTest, WordProcessorGetsTheDocumentAsOneArgument)
{
    // A stand-in word processor that records its arguments, one per line.
    Write("wp.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.tmp\nmv args.tmp "
                   "args.txt\n");
    // Owner rights make the script executable.
    std::filesystem::permissions(root_ / "wp.sh", std::filesystem::perms::owner_all);
    WordProcessorPath = Host("wp.sh");
    // The semicolon and spaces check that no shell splits the name: the script must receive it as
    // one argument, made into a full path under root_.
    Write("my report; rm -rf x.rtf", "{\\rtf1}");
    OpenInWordProcessor("my report; rm -rf x.rtf");
    // The program runs apart from the test, so the test polls for up to 5 seconds. The script
    // writes under a temporary name and then renames the file, so a half-written file is never
    // read.
    for (int i = 0; i < 500 && !Exists("args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Read("args.txt"), root_.string() + "/my report; rm -rf x.rtf\n");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ProgramsTest, NewDocumentStartsTheWordProcessorWithoutAFile)
{
    Write("wp.sh", "#!/bin/sh\necho \"$#\" > args.tmp\nmv args.tmp args.txt\n");
    std::filesystem::permissions(root_ / "wp.sh", std::filesystem::perms::owner_all);
    WordProcessorPath = Host("wp.sh");
    OpenInWordProcessor("");
    for (int i = 0; i < 500 && !Exists("args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // An empty document starts the program with no argument at all.
    EXPECT_EQ(Read("args.txt"), "0\n") << "no argument, not the folder";
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ProgramsTest, WhatCanBeOpened)
{
    struct Case {
        bool wordProcessor, viewer;
        const char* document;
        bool can;
    } cases[] = {
        {false, false, "", false},         {false, false, "INVOICE.RTF", false},
        {false, true, "", false},          {false, true, "INVOICE.RTF", true},
        {true, false, "", true},           {true, false, "INVOICE.RTF", true},
    };
    // A word processor opens anything, even no document; the viewer alone needs a document; with
    // neither, nothing opens.
    for (const Case& c : cases) {
        WordProcessorPath = c.wordProcessor ? "wp" : "";
        SetRichTextViewerOpener(c.viewer ? RichTextViewerOpener([](const std::string&, const ui::DCRect&) {})
                                         : RichTextViewerOpener());
        EXPECT_EQ(CanOpenInWordProcessor(c.document), c.can)
            << c.wordProcessor << c.viewer << " " << c.document;
    }
}

TEST_F(ProgramsTest, WordProcessorThatCannotStartIsReported)
{
    WordProcessorPath = Host("no-such-program");
    Answer({ui::IDOK});
    OpenInWordProcessor("REPORT.RTF");
    // A program that cannot start gives one error box.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error in calling word processor program."});
}

TEST_F(ProgramsTest, SplitCommandSetting)
{
    // A setting that names an existing file stays whole despite its space; otherwise it splits on
    // blanks, quotes group a part and repeated spaces count as one.
    Write("Word Pad/wp", "");
    EXPECT_EQ(SplitCommandSetting(Host("Word Pad/wp")),
              std::vector<std::string>{Host("Word Pad/wp")});
    EXPECT_EQ(SplitCommandSetting("libreoffice --writer"),
              (std::vector<std::string>{"libreoffice", "--writer"}));
    EXPECT_EQ(SplitCommandSetting("\"/opt/Word Pad/wp\"  -n"),
              (std::vector<std::string>{"/opt/Word Pad/wp", "-n"}));
}

TEST_F(ProgramsTest, CheckDatabaseAccess)
{
    struct Case {
        int open;
        uint8_t level;
        uint8_t required;
        int result;
        const char* message;
    };
    // Access needs an open database and a level no lower than the one required; the refusal quotes
    // both levels.
    const Case cases[] = {
        {0, 9, 1, 0, "No database is open."},
        {1, 5, 5, 1, nullptr},
        {1, 4, 5, 0, "Access denied to this user.\nThis command needs access level 5; this user has level 4."},
        {1, 10, 9, 1, nullptr},
        {1, 9, 10, 0, "Access denied to this user.\nThis command needs access level 10; this user has level 9."},
    };
    for (const Case& c : cases) {
        // Cleared each case so Shown reports only this case's box.
        Hooks().messageBoxTexts.clear();
        DatabaseOpen = c.open;
        UserAccessLevel = c.level;
        // A box is answered only where one is expected.
        if (c.message)
            Answer({ui::IDOK});
        EXPECT_EQ(CheckDatabaseAccess(c.required), c.result);
        EXPECT_EQ(Shown(), c.message ? std::vector<std::string>{c.message}
                                     : std::vector<std::string>{});
    }
}

TEST_F(ProgramsTest, OneReportViewAtATime)
{
    EXPECT_EQ(IsReportViewDisplayed(), 0);
    ReportViewDisplayed = 1;
    Answer({ui::IDOK});
    // While a view is displayed the check returns 1 and warns.
    EXPECT_EQ(IsReportViewDisplayed(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"You already have a report view displayed. "
                                                "Please exit it before doing another report."});
}

TEST_F(ProgramsTest, PromptForString)
{
    Prompt("entered");
    // OK returns the typed text; Cancel returns an empty string, not the initial text.
    EXPECT_EQ(PromptForString("Path for backup", 60, "initial", 0), "entered");
    Prompt("typed", ui::IDCANCEL);
    EXPECT_EQ(PromptForString("Path for backup", 60, "initial", 0), "");
}

TEST_F(ProgramsTest, EmptySearchKeepsTheLastSearch)
{
    // An empty search warns and a cancelled one leaves SMITH as the last search.
    ListSearchText = "SMITH";
    ui::ListBox list;
    Prompt("");
    Answer({ui::IDOK});
    PromptAndSearchList(list, 'S');
    EXPECT_EQ(Shown(), std::vector<std::string>{"No search words"});
    Prompt("jones", ui::IDCANCEL);
    PromptAndSearchList(list, 'S');
    EXPECT_EQ(ListSearchText, "SMITH");
    // The global is cleared here because TearDown does not reset it.
    ListSearchText.clear();
}

}  // namespace
