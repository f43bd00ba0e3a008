#pragma once
// CScheduleGrid: the studio's week as a grid, a column per day and a row per time, built by the
// database's schedule grid. Mode -1 shows everyone, -2 the classes (no editing, and a web page),
// a person's code that person. An entry is dragged to another cell to move it; a click on a cell
// offers to add an entry or to take and pay for one; a right click opens the cell's dialog.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/DateTime.h"
#include "studio/DataToken.h"
#include "views/StudioGrid.h"
#include "widgets/CommandTable.h"

class CDatabase;
struct stShownEntry;

class CScheduleGrid : public CStudioGrid {
public:
    // Made with new: hides the main window, registers with the database and shows the week that
    // holds today.
    CScheduleGrid(ui::Window* parent, CDatabase* database, int32_t mode);
    ~CScheduleGrid() override;

    // The rows of the schedule grid's and the classes form's windows, with their handlers.
    static std::vector<stMenuCommand> CommandRows();
    void OnGridLButtonDown(int x, int y) override;
    void OnGridLButtonUp(int x, int y) override;
    void OnGridRButtonDown(int x, int y) override;
    // A double click on an entry (a lesson, a class) opens it; elsewhere in the day/time cells it
    // is a click.
    void OnGridLButtonDblClk(int x, int y) override;
    // A click waits out the double-click time before its menu opens, on this timer.
    static constexpr uint32_t kClickTimer = 0x5C1;
    void OnTimer(uint32_t id) override;

    int32_t m_nMode;
    std::vector<DATE> m_aDays;
    std::vector<DATE> m_aTimes;
    std::vector<stDataToken> m_aEntries;
    DATE m_dWeekStart = 0.0;
    DATE m_dWeekEnd = 0.0;
    int32_t m_nDragStartColumn = -1;
    int32_t m_nDragStartRow = -1;
    int32_t m_nDragStartLine = 0;

private:
    // The entry grabbed at the press, as it was shown (null when the press hit none): the grid
    // may be rebuilt before the drop.
    std::unique_ptr<stShownEntry> m_pDragEntry;
    // The entry of the cell at `line` in array order, or null.
    const stDataToken* EntryAt(int row, int column, int line) const;
    // The cells, days, times and entries of the week shown.
    void FillGrid() override;
    // Sets the week to the one that holds today.
    void CurrentWeek();
    // The moment of day column `column` at time row `row` (both from 0 over the day/time cells).
    DATE CellMoment(int row, int column) const;
    bool IsDayTimeCell(int row, int column) const;
    void Drop(int row, int column);
    void ClickCell(int row, int column);
    // The cell of a click whose menu waits for the double-click time (-1: none).
    int m_nClickRow = -1;
    int m_nClickColumn = -1;
};
