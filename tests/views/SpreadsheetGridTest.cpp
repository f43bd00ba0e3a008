// The spreadsheet grid on a delimited file: the separator it picks, its cells, the right-click
// cell entry, saving with each separator, help and printing.

#include "tests/views/GridWindowFixture.h"
#include "tests/views/MainFrameStandIn.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "views/SpreadsheetGrid.h"
#include "views/ViewFrame.h"
#include "platform/ui/PrinterDC.h"
#include "widgets/DialogPromptForString.h"
#include "platform/ui/CommandPolicy.h"
#include "widgets/CommandGuards.h"
#include "widgets/CommandTable.h"

namespace {

// SaveAndTheCellDialogReadTheirRows starts with the shared globals at their test values:
// DatabaseOpen 1 and UserAccessLevel 8. Those globals and the command policy are set back at its
// end, so later tests see the defaults again.
class SpreadsheetGridTest : public GridWindowTest<CSpreadsheetGrid> {
protected:
    // Writes in binary mode so the "\r\n" and "\n" endings reach the file byte for byte. The
    // temporary stream is closed at the end of the statement, so the file is complete before its
    // path is returned.
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Reads in binary mode so saved line endings compare exactly against the expected texts. A
    // file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The constructor loads the file itself. The grid is kept in grid_ so Cells, PointOf and Close
    // can reach it.
    CSpreadsheetGrid& Open(const std::string& path)
    {
        grid_ = new CSpreadsheetGrid(main_.get(), db_.get(), path);
        return *grid_;
    }
    // Copies every cell's text, row by row, so a whole grid can be compared against a Rows literal
    // in one expectation.
    std::vector<std::vector<std::string>> Cells() const
    {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < grid_->m_Cells.GetRows(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < grid_->m_Cells.GetColumns(); ++c) rows.back().push_back(grid_->m_Cells.GetText(r, c));
        }
        return rows;
    }
    // grid_ is cleared before DeleteDestroyedWindows frees the destroyed window, so the fixture
    // never keeps a pointer to a freed grid.
    void Close()
    {
        grid_->SendCommand(30055);
        grid_ = nullptr;
        ui::test::DeleteDestroyedWindows();
    }
    // The client point in the middle of grid cell (row, column), counting from 1.
    std::pair<int, int> PointOf(int row, int column) const
    {
        // The edge vectors hold one more entry than there are cells, so cell n lies between edges
        // n-1 and n. For example, column edges 0, 40, 100 put column 2 at x = (40 + 100) / 2 = 70.
        return {static_cast<int>(grid_->m_aColumnEdges[column - 1] + grid_->m_aColumnEdges[column]) / 2,
                static_cast<int>(grid_->m_aRowEdges[row - 1] + grid_->m_aRowEdges[row]) / 2};
    }
};

using Rows = std::vector<std::vector<std::string>>;

// The first line's separator decides the split. With a tab first, "b,c" stays one cell. The widest
// row sets the column count and shorter rows are padded with empty cells. A first line with no
// separator followed by a tab line gives no cells and one message box.
TEST_F(SpreadsheetGridTest, TheFirstLinePicksTheSeparatorAndShortRowsLeaveEmptyCells)
{
    struct Row {
        std::string text;
        Rows cells;
        std::vector<std::string> messages;
    };
    const Row rows[] = {
        {"a\tb,c\r\nd\te\tf\r\n", {{"a", "b,c", ""}, {"d", "e", "f"}}, {}},
        {"a;b\r\nc\r\n", {{"a", "b"}, {"c", ""}}, {}},
        {"a,b,c\r\nd,e\r\n", {{"a", "b", "c"}, {"d", "e", ""}}, {}},
        {"a|b\nc|d|e\n", {{"a", "b", ""}, {"c", "d", "e"}}, {}},
        {"!ENDTRNS\t\t\r\n", {{"!ENDTRNS", ""}}, {}},
        {"lonely\r\na\tb\r\n", {}, {"Improperly formatted records."}},
    };
    // Numbers the files so each case opens a file of its own.
    int at = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string path = WriteFile("sheet" + std::to_string(at++) + ".iif", row.text);
        // Cleared per case so each expectation sees only the message boxes of its own file.
        ui::test::GetHooks().messageBoxTexts.clear();
        // Only the malformed case shows a box, so only it queues an OK answer.
        if (!row.messages.empty()) dqtest::QueueAnswers({IDOK});
        CSpreadsheetGrid& grid = Open(path);
        EXPECT_EQ(Cells(), row.cells);
        EXPECT_EQ(ui::test::GetHooks().messageBoxTexts, row.messages);
        EXPECT_EQ(grid.GetWindowText(), "IIF File");
        EXPECT_EQ(grid.m_strTitle, path);
        // These print settings are the same for every file, whatever its contents.
        EXPECT_TRUE(grid.m_nTitleFontSize == 120 && grid.m_nCellFontSize == 90 && grid.m_bLandscape == 1 &&
                    grid.m_bRepeatLabelRow == 0 && grid.m_bRepeatLabelColumn == 0);
        Close();
    }
}

TEST_F(SpreadsheetGridTest, EachColumnTakesItsWidestLineAndEachRowItsTallestCell)
{
    // Repeated texts, cells of several lines ("|"), an empty cell and a lone "|".
    CSpreadsheetGrid& grid =
        Open(WriteFile("a.iif", "Ann|Lee\tx\tWide wide wide\r\nAnn|Lee|Street\tAnn\r\n\t|\tx\r\nAnn\tAnn|Lee\tx\r\n"));
    // DrawGrid fills m_aColumnWidths and m_aRowHeights, which the loop below rebuilds
    // independently.
    grid.DrawGrid();
    ui::DC dc;
    const int margin = 2;
    std::vector<unsigned> widths(static_cast<size_t>(grid.m_Cells.GetColumns()), 0);
    std::vector<unsigned> heights(static_cast<size_t>(grid.m_Cells.GetRows()), 0);
    for (int r = 0; r < grid.m_Cells.GetRows(); ++r) {
        for (int c = 0; c < grid.m_Cells.GetColumns(); ++c) {
            std::vector<std::string> lines;
            // A "|" splits a cell into lines. std::getline yields nothing for an empty cell, so
            // the next line adds one empty line to give it one line's height.
            std::stringstream text(grid.m_Cells.GetText(r, c));
            for (std::string line; std::getline(text, line, '|');) lines.push_back(line);
            if (lines.empty()) lines.emplace_back();
            unsigned width = 0, height = 0;
            for (const std::string& line : lines) {
                const ui::DCSize extent = grid.MeasureGridText(dc, line, grid.m_nCellFontSize);
                width = std::max(width, static_cast<unsigned>(extent.cx));
                height += static_cast<unsigned>(extent.cy);
            }
            // The grid's rule is rebuilt here: a column is its widest line plus 4 * 2 = 8, and a
            // row is its summed line heights plus 8, each taken as the maximum over the other
            // cells.
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], width + 4 * margin);
            heights[static_cast<size_t>(r)] = std::max(heights[static_cast<size_t>(r)], height + 4 * margin);
        }
    }
    EXPECT_EQ(grid.m_aColumnWidths, widths);
    EXPECT_EQ(grid.m_aRowHeights, heights);
    // The second row holds "Ann|Lee|Street" (three lines), while the first row's tallest cell
    // holds two lines.
    EXPECT_GT(heights[1], heights[0]) << "three lines stand taller than two";
}

TEST_F(SpreadsheetGridTest, TheGridHoldsTheRefreshAndHidesTheMainWindowWhileItIsUp)
{
    // The count is read before opening, so the test does not assume it starts at zero.
    const uint32_t before = db_->m_nDisableRefreshCount;
    Open(WriteFile("a.iif", "a\tb\r\n"));
    EXPECT_EQ(db_->m_nDisableRefreshCount, before + 1);
    EXPECT_FALSE(main_->IsWindowVisible());
    Close();
    EXPECT_EQ(db_->m_nDisableRefreshCount, before);
    EXPECT_TRUE(main_->IsWindowVisible());
}

// A right-click prompts with the cell's current text. Cancel leaves the cell as it was, and OK
// writes the new text with a white colour.
TEST_F(SpreadsheetGridTest, ARightClickOnACellAsksForItsText)
{
    CSpreadsheetGrid& grid = Open(WriteFile("a.iif", "a\tb\r\nc\td\r\n"));
    ui::test::Hooks& h = ui::test::GetHooks();
    std::string caption, initial;
    h.dialogScripts.push_back([&](ui::Dialog& d) {
        caption = d.GetWindowText();
        auto& prompt = static_cast<CDialogPromptForString&>(d);
        EXPECT_EQ(prompt.m_nMaxLength, 60);
        initial = prompt.m_strText;
        ui::test::Click(d, ui::IDCANCEL);
    });
    // Grid positions count from 1, so point (2, 1) is m_Cells row 1, column 0, which holds "c".
    auto [x, y] = PointOf(2, 1);
    grid.OnGridRButtonDown(x, y);
    EXPECT_EQ(caption, "Enter text for cell row 2, column 1");
    EXPECT_EQ(initial, "c");
    EXPECT_EQ(Cells(), (Rows{{"a", "b"}, {"c", "d"}})) << "cancelled: nothing changes";
    h.dialogScripts.push_back([](ui::Dialog& d) {
        auto& prompt = static_cast<CDialogPromptForString&>(d);
        prompt.m_strText = "new";
        prompt.EndDialog(ui::IDOK);
    });
    // Point (1, 2) is m_Cells (0, 1), whose "b" becomes "new".
    std::tie(x, y) = PointOf(1, 2);
    grid.OnGridRButtonDown(x, y);
    EXPECT_EQ(Cells(), (Rows{{"a", "new"}, {"c", "d"}}));
    EXPECT_EQ(grid.m_Cells.GetColour(0, 1), CTextArray2D::WHITE);
    // Outside the cells: nothing is asked.
    grid.OnGridRButtonDown(1, 1);
    // Five pixels past the last column edge, on a row that does exist.
    grid.OnGridRButtonDown(static_cast<int>(grid.m_aColumnEdges.back()) + 5, y);
    EXPECT_TRUE(h.failures.empty());
}

TEST_F(SpreadsheetGridTest, SavingWritesEveryRowWithTheChosenSeparator)
{
    const std::string source = WriteFile("a.iif", "a\tb\tc\r\nd\r\n");
    CSpreadsheetGrid& grid = Open(source);
    ui::test::Hooks& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    struct Row {
        int command;
        std::string text;
    };
    // Each command saves with a different separator. The short row "d" is padded with empty fields
    // to the three columns, so it is written as "d\t\t" or "d;;".
    for (const Row& row : {Row{32775, "a\tb\tc\r\nd\t\t\r\n"}, Row{32776, "a;b;c\r\nd;;\r\n"},
                           Row{32777, "a|b|c\r\nd||\r\n"}, Row{32932, "a,b,c\r\nd,,\r\n"}}) {
        const std::string target = folder_ + "/saved" + std::to_string(row.command) + ".txt";
        h.fileDialogAnswers.push_back(target);
        grid.SendCommand(row.command);
        EXPECT_EQ(Read(target), row.text) << row.command;
    }
    // The file dialog opens on the source file's path.
    EXPECT_EQ(h.fileDialogRequests.back().initialPath, source);
    // An empty answer stands for a cancelled file dialog.
    h.fileDialogAnswers.push_back("");
    grid.SendCommand(32775);  // cancelled
    Close();
    // One column: no separators at all.
    CSpreadsheetGrid& single = Open(WriteFile("b.iif", "a\tb\r\n"));
    // Resized by hand to one column, the save writes no separator at all, so the empty second row
    // becomes a bare "\r\n".
    single.m_Cells.SetSize(2, 1);
    single.m_Cells.SetAt(0, 0, "a", CTextArray2D::WHITE);
    single.m_Cells.SetAt(1, 0, "", CTextArray2D::WHITE);
    const std::string target = folder_ + "/single.txt";
    h.fileDialogAnswers.push_back(target);
    single.SendCommand(32776);
    EXPECT_EQ(Read(target), "a\r\n\r\n");
}

// Save and the right button read their rows: with a copy of the table in which a row needs one
// level more than the user has, Save is greyed and writes nothing, and the right button asks
// nothing and changes no cell.
TEST_F(SpreadsheetGridTest, SaveAndTheCellDialogReadTheirRows)
{
    // With the policy installed, the command table's rules decide. Level 8 is one below the 9 that
    // raised() demands.
    InstallCommandTablePolicy();
    DatabaseOpen = 1;
    UserAccessLevel = 8;
    const std::string source = WriteFile("a.iif", "a\tb\r\nc\td\r\n");
    CSpreadsheetGrid& grid = Open(source);
    ui::test::Hooks& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    // Copies the table and, for this window's entry with the given id only, sets a Level rule
    // needing 9.
    const auto raised = [](int id) {
        std::vector<stMenuCommand> table = CommandTable();
        for (stMenuCommand& c : table)
            if (c.window == kWindowIifGrid && c.id == id) {
                c.rule = MenuRule::Level;
                c.level = 9;
            }
        return table;
    };
    {
        // The scoped table puts the normal table back at the end of the block.
        CScopedCommandTable table(raised(32775));
        // An answer is queued even though no dialog may ask. It is cleared afterwards so it cannot
        // feed the later save.
        h.fileDialogAnswers.push_back(source);
        EXPECT_FALSE(grid.QueryCommandState(32775).IsEnabled());
        EXPECT_FALSE(grid.SendCommand(32775));
        EXPECT_EQ(Read(source), "a\tb\r\nc\td\r\n");
        EXPECT_TRUE(h.fileDialogRequests.empty());
        h.fileDialogAnswers.clear();
    }
    {
        CScopedCommandTable table(raised(kCmdGridCellDialog));
        // OK answers the access-denied message box.
        dqtest::QueueAnswers({ui::IDOK});
        auto [x, y] = PointOf(1, 2);
        grid.OnGridRButtonDown(x, y);
        EXPECT_TRUE(h.dialogsRun.empty());
        EXPECT_EQ(h.messageBoxTexts, std::vector<std::string>{"Access denied to this user.\nThis command needs "
                                                              "access level 9; this user has level 8."});
        EXPECT_EQ(Cells(), (Rows{{"a", "b"}, {"c", "d"}}));
    }
    // With both scoped tables gone, command 32776 saves again, this time with semicolons.
    const std::string target = folder_ + "/saved.txt";
    h.fileDialogAnswers.push_back(target);
    EXPECT_TRUE(grid.SendCommand(32776));
    EXPECT_EQ(Read(target), "a;b\r\nc;d\r\n");
    UserAccessLevel = 0;
    DatabaseOpen = 0;
    ui::SetCommandPolicy(nullptr);
}

// Prints through a frame whose printer device is named "PDF file". It then checks that the written
// PDF exists and that its extracted text holds cell texts from both rows.
TEST_F(SpreadsheetGridTest, PrintedToAPdfFileTheCellsCanBeRead)
{
    // A main frame whose printer settings name "PDF file".
    MainFrameStandIn frame;
    frame.printer.sDevice = "PDF file";
    ASSERT_TRUE(frame.CreateFrame("main", {0, 0, 900, 700}));
    frame.ShowWindow(true);
    grid_ = new CSpreadsheetGrid(&frame, db_.get(), WriteFile("a.iif", "!CUST\tNAME\r\nCUST\tZelda Quill\r\n"));
    const std::string pdf = folder_ + "/sheet.pdf";
    ui::test::Hooks& h = ui::test::GetHooks();
    h.scriptFileDialogs = true;
    h.fileDialogAnswers.push_back(pdf);
    // Accepts the print dialog with OK.
    h.dialogScripts.push_back([](ui::Dialog& d) { ui::test::Click(d, ui::IDOK); });
    ui::test::SetPrintRecorder(nullptr);
    grid_->SendCommand(30056);
    Close();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = pdf + ".txt";
    // Needs pdftotext on the path. The assertion fails on any non-zero exit status.
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
    const std::string content = Read(text);
    EXPECT_NE(content.find("Zelda Quill"), std::string::npos) << content;
    EXPECT_NE(content.find("!CUST"), std::string::npos) << content;
}

}  // namespace
