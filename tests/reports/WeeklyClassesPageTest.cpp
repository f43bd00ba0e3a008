/*
 * Tests that the weekly classes grid is saved as an HTML table under a file name the user types,
 * and that the written page is offered for viewing. Each test points DatabaseFolder at a fresh
 * "data" folder, queues the prompt script and message-box answers the save will meet, runs the
 * save, then reads the page back and searches it for exact markup.
 */
#include "tests/support/FilesTestSupport.h"

#include "common/DataPaths.h"
#include "platform/host/Format.h"
#include "platform/ui/Dialog.h"
#include "records/TextArray2D.h"
#include "reports/WeeklyClassesPage.h"

namespace {

constexpr int kPromptText = 1254;

class WeeklyClassesPageTest : public FilesTest {
protected:
    void TearDown() override
    {
        // The database folder and the page viewer are process-wide, so clearing them keeps one
        // test's folder and captured lambda from reaching the next test.
        DatabaseFolder.clear();
        SetHtmlPageViewer(nullptr);
        FilesTest::TearDown();
    }
    // The user types `text` into the one-line prompt and presses OK (or Cancel).
    static void Prompt(const std::string& text, int button = ui::IDOK)
    {
        // Scripts are consumed in queue order as dialogs open, so this must be called before the
        // save that shows the prompt.
        Hooks().dialogScripts.push_back([text, button](ui::Dialog& d) {
            ui::test::SetText(d, kPromptText, text);
            ui::test::Click(d, button);
        });
    }
};

TEST_F(WeeklyClassesPageTest, WritesTheGridAsATableAndOffersToShowIt)
{
    DatabaseFolder = Prog("data");
    std::filesystem::create_directories(root_ / "data");
    CTextArray2D grid;
    grid.SetSize(2, 2);
    grid.SetAt(0, 0, "Monday", CTextArray2D::WHITE);
    grid.SetAt(0, 1, "Waltz 7pm|Tango 8pm|", CTextArray2D::WHITE);
    grid.SetAt(1, 0, "Tuesday", CTextArray2D::WHITE);
    grid.SetAt(1, 1, "", CTextArray2D::WHITE);

    std::vector<std::string> viewed;
    SetHtmlPageViewer([&](const std::string& path) { viewed.push_back(path); });
    // The typed "Classes.old" comes out as Classes.htm in the path and message below, so the typed
    // extension is replaced by .htm.
    Prompt("Classes.old");
    // Yes on the "View it?" box is followed by the viewer receiving the page's full path.
    Answer({ui::IDYES});
    SaveWeeklyClassesPage("Week of March 4", grid);
    const std::string path = Prog("data") + "\\Classes.htm";
    EXPECT_EQ(Shown(), std::vector<std::string>{Format("File %s/Classes.htm created. View it?",
                                                       Prog("data").c_str())});
    EXPECT_EQ(viewed, std::vector<std::string>{path});
    const std::string page = Read("data/Classes.htm");
    EXPECT_NE(page.find("<TITLE>WEB_PAGE</TITLE>"), std::string::npos);
    // Bars split a cell into lines joined by <br>, the trailing bar adds no empty line, an empty
    // cell becomes &nbsp;, and each tag line ends in CR LF.
    EXPECT_NE(page.find("<P><font size=4><strong><em>Week of March 4</em></strong></font></P>"
                        "\r\n<TABLE border=\"2\" cellspacing=\"1\">\r\n<TR>\r\n<TD>Monday</TD>"
                        "\r\n<TD>Waltz 7pm<br>Tango 8pm</TD>\r\n</TR>\r\n<TR>\r\n"
                        "<TD>Tuesday</TD>\r\n<TD>&nbsp;</TD>\r\n</TR>\r\n</TABLE>\r\n</BODY>"),
              std::string::npos)
        << page;

    // A cancelled prompt writes nothing.
    Prompt("Other", ui::IDCANCEL);
    // Cancel on the prompt ends the save before any file is written.
    SaveWeeklyClassesPage("Week", grid);
    EXPECT_FALSE(Exists("data/Other.htm"));
}

// Class names and the title are escaped: markup, "&" and accented letters come out as text in
// any browser, and the page stays plain ASCII.
TEST_F(WeeklyClassesPageTest, NamesAreEscapedAndThePageIsAscii)
{
    DatabaseFolder = Prog("data");
    std::filesystem::create_directories(root_ / "data");
    CTextArray2D grid;
    grid.SetSize(1, 2);
    grid.SetAt(0, 0, "Salsa <Adv>|Rock & Roll", CTextArray2D::WHITE);
    grid.SetAt(0, 1, "Jos\xE9<b>|", CTextArray2D::WHITE);
    Prompt("Escaped");
    Answer({ui::IDNO});
    SaveWeeklyClassesPage("Caf\xE9 & Co", grid);
    const std::string page = Read("data/Escaped.htm");
    EXPECT_NE(page.find("<em>Caf&#233; &amp; Co</em>"), std::string::npos) << page;
    EXPECT_NE(page.find("<TD>Salsa &lt;Adv&gt;<br>Rock &amp; Roll</TD>"), std::string::npos) << page;
    EXPECT_NE(page.find("<TD>Jos&#233;&lt;b&gt;</TD>"), std::string::npos) << page;
    // Every byte must be below 128, so no raw byte from the title or the cells reaches the page.
    for (const char c : page) EXPECT_LT(static_cast<unsigned char>(c), 128u);
}

}  // namespace
