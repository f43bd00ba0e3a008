#pragma once
// "Schedule for date/time cell": one day-and-time cell of a schedule grid. On the left the
// entries the grid shows in the cell, on the right the grid person's entries without a date.
// Entries are edited, cancelled, rescheduled or given the cell's date and time, each saved at
// once; "Add new item" adds a schedule item at the cell's date and time and closes. Nothing of
// the grid's is owned here; after each change the grid's tables are rebuilt.

#include "database/Database.h"
#include "dialogs/RefreshHold.h"
#include "platform/ui/Dialog.h"
#include "records/TextArray2D.h"
#include "studio/DataToken.h"

#include <cstdint>
#include <vector>

class CDatabase;

class CDialogScheduleCell : public ui::Dialog {
public:
    CDialogScheduleCell(CDatabase* database, std::vector<stDataToken>& entries, CTextArray2D& cells,
                        std::vector<DATE>& days, std::vector<DATE>& times, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnDestroy() override;
    bool OnCommand(int id, int code) override;
    bool PreTranslateMessage(const ui::Msg& msg) override;

    void FillLists();

    // Runs the dialog on cell (row, column) of a grid of `person` (-1 everyone) over the days
    // from `start` to `end`, with the grid's tables.
    static int Show(CDatabase& database, std::vector<stDataToken>& entries, int row, int column, int32_t person,
                    DATE start, DATE end, CTextArray2D& cells, std::vector<DATE>& days, std::vector<DATE>& times,
                    ui::Window* parent = nullptr);

    // The cell the grid opened the dialog on (row and column of its axes at that moment). The
    // dialog keeps the cell's date and time: every rebuild makes new axes, in which the cell is
    // found again by that moment (-1 while its time has no row).
    int m_nRow = 0;
    int m_nColumn = 0;
    int32_t m_nPerson = -1;
    DATE m_dStart = 0.0;
    DATE m_dEnd = 0.0;
    // The person's entries as gathered for the right list.
    std::vector<stDataToken> m_aItems;
    // The lines of the right and left lists as shown (their item data indexes these): named by
    // copies taken when the lists were filled, found again when acted on.
    std::vector<stShownEntry> m_aItemsShown;
    std::vector<stShownEntry> m_aCellShown;
    // The cell's date and time.
    DATE GetCellMoment() const { return m_dCell; }

private:
    DATE GetCellDateTime() const;
    // Finds the cell's row and column again in the axes as they are now.
    void PlaceCell();
    void RebuildGrid();
    // The left list's selected line as shown; null after "No item selected".
    const stShownEntry* GetSelectedEntry();
    void EditEntry();
    void CancelEntry();
    void RescheduleEntry();
    void ScheduleForCell();
    void AddNewItem();

    CDatabase* m_pDB;
    std::vector<stDataToken>& m_aEntries;
    CTextArray2D& m_Cells;
    std::vector<DATE>& m_aDays;
    std::vector<DATE>& m_aTimes;
    DATE m_dCell = 0.0;
    CRefreshHold m_Hold{"CDialogScheduleCell"};
};
