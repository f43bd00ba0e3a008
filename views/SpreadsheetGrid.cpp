/*
 * Shows a delimited text file as a grid of text cells, lets the user correct single cells and
 * saves the grid again with a separator chosen from the menu. The constructor registers the menu
 * and command rows, holds off the database's refresh when there is a database, creates the frame,
 * loads the file into m_Cells and sets the sheet's layout. The refresh is released by whichever
 * comes first of OnDestroy and the destructor, and only once. LoadFile reads every line before it
 * sizes the cells, so the widest row sets the column count. A right click edits one cell through a
 * prompt, then redraws.
 */
#include "views/SpreadsheetGrid.h"
#include "widgets/CommandTable.h"
#include "views/WindowMenus.h"

#include <algorithm>

#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "database/Database.h"
#include "database/StudioFileDoor.h"
#include "platform/host/Format.h"
#include "platform/ui/Menu.h"
#include "studio/IifReader.h"
#include "studio/IifWriter.h"
#include "views/GridCommands.h"
#include "widgets/ControlHelpers.h"
#include "widgets/DialogPromptForString.h"

using ui::Item;
using ui::Popup;
using namespace grid_commands;

namespace {

constexpr int kMenuSheet = 131;
constexpr int kCmdSaveTab = 32775;
constexpr int kCmdSaveSemicolon = 32776;
constexpr int kCmdSavePipe = 32777;
constexpr int kCmdSaveComma = 32932;
constexpr uint32_t kSpreadsheetGridHelpTopic = 804;
// The most characters the cell prompt accepts.
constexpr int kCellTextLength = 60;

}  // namespace

// Called by each constructor: the template is a function static built once, but RegisterMenu and
// SetWindowRows run on every call, and the menu and the command rows share kMenuSheet.
void RegisterSpreadsheetGridMenu()
{
    static const ui::MenuTemplate sheet = {kMenuSheet, {
        Item(kCmdExit, "e&Xit"),
        Popup("&Save", {Item(kCmdSaveTab, "&Tab delimited"), Item(kCmdSaveSemicolon, "&Semicolon delimited"),
                        Item(kCmdSavePipe, "&Pipe symbol delimited"), Item(kCmdSaveComma, "&Comma delimited")}),
        Item(kCmdPrint, "&Print"),
        Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(sheet, "CSpreadsheetGrid");
    SetWindowRows(kMenuSheet, CSpreadsheetGrid::CommandRows());
}

CSpreadsheetGrid::CSpreadsheetGrid(ui::Window* parent, CDatabase* database, const std::string& path)
    : m_pDB(database), m_pParent(parent), m_strFileName(path)
{
    RegisterSpreadsheetGridMenu();
    // The hold is taken only with a database, and m_bRefreshHeld records it so that ReleaseRefresh
    // turns it off exactly once.
    if (m_pDB) {
        m_pDB->DisableRefreshOn("");
        m_bRefreshHeld = true;
    }
    CreateGridFrame("IIF File", kMenuSheet, parent);
    // The cells load after the frame exists; ResetLayout then redraws only because IsCreated now
    // holds.
    LoadFile();
    ResetLayout();
}

CSpreadsheetGrid::~CSpreadsheetGrid() { ReleaseRefresh(); }

void CSpreadsheetGrid::ReleaseRefresh()
{
    // Both OnDestroy and the destructor call this; clearing the flag makes the second call do
    // nothing.
    if (m_bRefreshHeld && m_pDB) m_pDB->DisableRefreshOff("");
    m_bRefreshHeld = false;
}

void CSpreadsheetGrid::OnDestroy()
{
    // The database may go before the grid object does.
    ReleaseRefresh();
    m_pDB = nullptr;
    CGridFrame::OnDestroy();
}

void CSpreadsheetGrid::LoadFile()
{
    // Emptying the cells first means every early return below leaves an empty grid.
    m_Cells.SetSize(0, 0);
    // A failed log-on returns without a message; only an open failure and a first line with no
    // usable separator are reported.
    if (!CStudioFileDoor::LogOnToRead(m_strFileName, nullptr, m_pDB)) return;
    CIifReader reader;
    if (!reader.Open(m_strFileName)) {
        GetResponse(reader.OpenError(m_strFileName), MB_OK);
        return;
    }
    std::string line;
    if (!reader.ReadRawLine(line)) return;
    // The separator is chosen from tab, semicolon, comma and pipe by looking at the first line
    // only; an empty result means none fitted.
    const std::string separator = CIifReader::ChooseSeparator(line, "\t;,|", 2);
    if (separator.empty()) {
        GetResponse("Improperly formatted records.", MB_OK);
        return;
    }
    // The lines are kept until the widest row is known; then each field goes straight to its cell.
    std::vector<std::string> lines;
    size_t columns = 0;
    // A do-while, because the first line was already read for the separator check and must be
    // counted and kept like the rest. Rows of 3, 5 and 4 fields give 5 columns; shorter rows get
    // no SetAt for their later cells.
    do {
        columns = std::max(columns, CIifReader::CountFields(line, separator[0]));
        lines.push_back(std::move(line));
    } while (reader.ReadRawLine(line));
    m_Cells.SetSize(static_cast<int>(lines.size()), static_cast<int>(columns));
    for (size_t r = 0; r < lines.size(); ++r)
        CIifReader::ForEachField(lines[r], separator[0], [&](size_t c, std::string_view field) {
            m_Cells.SetAt(static_cast<int>(r), static_cast<int>(c), std::string(field), CTextArray2D::WHITE);
        });
}

void CSpreadsheetGrid::SaveFile(char separator)
{
    std::string path = m_strFileName, title;
    // The browse starts from the loaded file's name; a cancel or an empty path writes nothing.
    if (!BrowseForFile("All files", "*.*", path, title, 0) || path.empty()) return;
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(m_Cells.GetRows()));
    for (int r = 0; r < m_Cells.GetRows(); ++r) {
        std::string line;
        for (int c = 0; c < m_Cells.GetColumns(); ++c) {
            // Separators go only between cells, so every row is written with all the grid's
            // columns: 5 columns give 4 separators even for a row the file had short.
            if (c > 0) line += separator;
            line += m_Cells.GetText(r, c);
        }
        lines.push_back(line);
    }
    CStudioFileDoor::WriteOutputLines(OutputRoad::SpreadsheetSave, path, lines);
}

void CSpreadsheetGrid::ResetLayout()
{
    m_nTitleFontSize = 120;
    m_nCellFontSize = 90;
    m_bRepeatLabelRow = 0;
    m_bRepeatLabelColumn = 0;
    m_bLandscape = 1;
    m_strTitle = m_strFileName;
    if (!IsCreated()) return;
    Invalidate();
    UpdateWindow();
    DrawGrid();
}

void CSpreadsheetGrid::OnHelp() { CallHelp(kSpreadsheetGridHelpTopic); }

// Every row runs at level 0 under the Always rule. The cell-dialog row has no handler: it only
// lets OnGridRButtonDown test, through RoadRuns, whether the right button may edit.
std::vector<stMenuCommand> CSpreadsheetGrid::CommandRows()
{
    using R = MenuRule;
    using G = CSpreadsheetGrid;
    return {
        {0, kCmdExit, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) g->DestroyWindow();
         }},
        {0, kCmdSaveTab, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->SaveFile('\t');
             }
         }},
        {0, kCmdSaveSemicolon, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->SaveFile(';');
             }
         }},
        {0, kCmdSavePipe, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->SaveFile('|');
             }
         }},
        {0, kCmdSaveComma, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->SaveFile(',');
             }
         }},
        {0, kCmdPrint, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::PrintGrid>},
        {0, kCmdHelp, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::OnHelp>},
        // The right button edits a cell.
        {0, kCmdGridCellDialog, R::Always, 0, true, false, kRoadMouse, nullptr},
    };
}

void CSpreadsheetGrid::OnGridRButtonDown(int x, int y)
{
    // CellFromPoint fills m_nHitRow and m_nHitColumn, which are read next.
    CellFromPoint(0, x, y);
    // Grid row and column r, c (from 1) show cell (r - 1, c - 1); a point off the cells asks nothing.
    const int row = m_nHitRow;
    const int column = m_nHitColumn;
    // Row 0 and column 0 are the grid's labels, so a click on them or past the last cell edits
    // nothing.
    if (row < 1 || column < 1 || row > m_Cells.GetRows() || column > m_Cells.GetColumns()) return;
    if (!RoadRuns(kCmdGridCellDialog)) return;
    CDialogPromptForString dialog(this);
    dialog.m_strPrompt = Format("Enter text for cell row %i, column %i", row, column);
    dialog.m_nMaxLength = kCellTextLength;
    dialog.m_strText = m_Cells.GetText(row - 1, column - 1);
    dialog.m_cCase = 0;
    // Cancel leaves the cell as it was. After OK, ResetLayout also resets the fonts, title and
    // print settings before the redraw.
    if (dialog.DoModal() != ui::IDOK) return;
    m_Cells.SetAt(row - 1, column - 1, dialog.m_strText, CTextArray2D::WHITE);
    ResetLayout();
}
