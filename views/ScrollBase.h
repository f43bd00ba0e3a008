#pragma once
// CScrollBase: the base of every text-line list view. A derived view says how many lines it has
// (SetUpLines sets m_nMaxLines) and hands out one line at a time (GetLine, index -1 for the
// header); the base fetches only the lines that fit, draws them with the fonts and tab stops of
// each line's format record, keeps a highlighted line, scrolls by lines and by pixels, lets a
// user of level 9 drag the header's column separators, searches for up to five phrases and
// prints every line through the spool file. Keys, clicks and double-clicks become calls of the
// virtual hooks below.
//
// Line indexes are signed: the top and highlighted lines are kept within 0 .. m_nMaxLines - 1
// however the list shrinks, and searches run off either end without wrapping.

#include "platform/ui/View.h"
#include "reports/PageLinePrint.h"
#include "views/LineView.h"
#include "widgets/CommandTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDatabase;
class CPurchaseRecord;
class CInterview;
class CSchedulePayment;
struct stDataToken;
struct stFormatRecord;

// The database operations that run the editing dialogs, as the list views call them. The program
// fills them in where the database provides them; a command whose operation is unset stays
// disabled. Each returns 1 when something changed (the view then rebuilds its lines), 2 when
// nothing was done.
struct stListViewOperations {
    // Adds a person: kind 'E' a new employee, any other kind the add-or-select of a student.
    std::function<int(CDatabase& db, char kind)> addPerson;
    // Edits the item of the table; for a person, `interview` (when not null) names the contact
    // record shown, which the editor finds again in the person as the file holds it.
    std::function<int(CDatabase& db, uint8_t table, uint32_t code, const CInterview* interview)> editItem;
    // Deletes the item of the table (the views' delete, final flag 1).
    std::function<int(CDatabase& db, uint8_t table, uint32_t code)> deleteItem;
    // Deletes the contact record shown from the person (found again under the lock).
    std::function<int(CDatabase& db, uint32_t person, const CInterview& shown)> deleteInterview;
    // Saves an item changed in memory (its record lock and notices included).
    std::function<int(CDatabase& db, uint8_t table, uint32_t code)> saveModifiedItem;
    // Records a payment received from the person.
    std::function<int(CDatabase& db, uint32_t personCode)> logPayment;
    // Edits format record `index` under the title ("Format %s" dialog), saved for level 9.
    std::function<int(CDatabase& db, uint32_t index, const std::string& title)> editFormat;
    // Adds an item of the table through its editor; `request` is the new-record request as the
    // editors take it (the request letter in `type`, the person in `index1`).
    std::function<int(CDatabase& db, uint8_t table, const stDataToken& request)> addItem;
    // The scheduled-payment dialog on `payment` of `purchase`, paid for by `payer`; 1 on OK.
    std::function<int(CDatabase& db, CPurchaseRecord& purchase, CSchedulePayment& payment, uint32_t payer)>
        editScheduledPayment;
    // A purchase for a chosen student; the shopping cart's purchase.
    std::function<int(CDatabase& db)> addPurchase;
    std::function<int(CDatabase& db)> checkoutCart;
    // The editor of one schedule entry.
    std::function<int(CDatabase& db, const stDataToken& entry)> editScheduleEntry;
    // Edits page layout `index` under the title (the report view's page layout).
    std::function<int(CDatabase& db, uint32_t index, const std::string& title)> editPageLayout;
};
stListViewOperations& ListViewOperations();
// The operations the database offers by itself (what ListViewOperations starts with).
stListViewOperations DefaultListViewOperations();

class CScrollBase : public ui::View, public ILineView {
public:
    CScrollBase();
    ~CScrollBase() override;

    // ---- Hooks of the derived views; the base's are empty. ----
    void ClearLines() override {}
    void SetUpLines() override {}
    virtual void OnCtrl1() {}
    virtual void OnCtrl2() {}
    virtual void OnCtrlI() {}
    virtual void OnCtrlE() {}
    virtual void OnCtrlL() {}
    virtual void OnCtrlQ() {}
    // F4 and F5 open the purchase and the payment list, as at the launcher (its buttons 3 and 4).
    virtual void OnF4();
    virtual void OnCtrlF5() {}
    virtual void OnF5();
    virtual void OnF6() {}
    virtual void OnF7() {}
    virtual void OnCtrlF7() {}
    virtual void OnF8() {}
    virtual void OnF9() {}
    virtual void OnF10() {}
    virtual void OnF11() {}
    virtual void OnTab() {}
    virtual void OnEscape() {}
    virtual void OnChooseLine() {}
    // Line `index` (-1 the header): its format record, status character ('H' header, '-' data)
    // and text. `mark` comes in as the caller's purpose (0 display, 'V' search, 'P' print) and
    // goes out as 0 or 'M' (marked).
    virtual stFormatRecord* GetLine(int index, char& mark, char& status, std::string& text);
    virtual void OnOtherKey(int vk) { (void)vk; }
    virtual void OnFindDone() {}
    // The record line `index` shows, as the view names it (its table and code, and the entry
    // within the record); empty when the line shows no record. The highlight follows this key.
    virtual std::string LineKey(int index) const { (void)index; return {}; }

    // Rebuilds the lines (SetUpLines) with the highlight kept on the record it was on: found
    // again by its key at its new line, or cleared when the record is no longer listed; the window
    // keeps the highlight where it stood in it, or, scrolled away from it, its top record. Every
    // rebuild of the base and the frame comes here; views whose lines name no record keep the
    // line numbers within the list.
    void RefillLines() override;

    // The ids of every view's Edit and Delete commands, which the right button and the Delete key
    // run.
    enum : int { kCmdEditLine = 30047, kCmdDeleteLine = 30048, kCmdFormatLine = 30066 };

    // The window whose commands the command table lists for this view (its menu resource).
    virtual int CommandWindow() const = 0;
    // Every command reaches the view here: a command of the view's window runs only when the
    // table's rule holds now (else the user is told why) and the view's own rule for the menu
    // item enables it, through the table's dispatch to its row's handler; an id the window does
    // not list is not the view's.
    bool OnCommand(int id, int code) final;
    // Runs a command of the view's window as its menu does, for a key or the mouse; a command the
    // view's window does not list does nothing. True when it was the view's.
    bool RunCommand(int id);
    // Greys the commands whose rule in the table does not hold now.
    void UpdateCommandState(ui::CmdUI& cmd) override;

    // Rebuilds the lines when `rebuild` is 1, clears the keep-lines flag and repaints.
    void RefreshLineView(int rebuild);
    // RefreshLineView after a Delete; when a line went (`result` 1) no line stays highlighted,
    // so the next Delete or Edit acts only on a line the clerk chose.
    void RefreshAfterDelete(int result);
    // Stores the database and builds the lines.
    void SetLineViewDatabase(CDatabase* database);
    CDatabase* GetDatabase() const { return m_pDB; }
    // The horizontal maximum and whether the view has a header line.
    void SetView(int horizontalMaximum, int header);

    // A key, with Ctrl held or not (the frame's accelerators bring Ctrl keys here too).
    void HandleKey(int vk, bool ctrl);
    // The find command: forward ('F') or backward ('B'); FindNext repeats the last search.
    void Find(char direction);
    void FindNext();
    // Brings the highlighted line into the window.
    void ShowHighlight();
    // Writes every line to the spool file and prints it with the database's page layout
    // `layout`; nothing for an empty view.
    void PrintLines(uint32_t layout = 0);

    // The line under a y position, or -1 (above the lines, below the last, empty view).
    int LineFromPoint(int y) const;
    // Whether the pointer shows the west-east size arrow (over a header separator, level 9).
    bool IsSizeCursor() const { return GetCursorShape() == ui::CursorShape::SizeWE; }

    // ---- ui::View ----
    void OnDraw(ui::DC& dc) override;
    void OnUpdate() override;
    void OnSize(int cx, int cy) override;
    void OnVScroll(int code, int pos) override;
    void OnHScroll(int code, int pos) override;
    bool OnKeyDown(int vk) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    // ---- State (read by the derived views and the report views) ----
    int m_nMaxLines = 0;
    int m_nLineHeight = 0;
    int m_nLinesInWindow = 0;
    // The lines the window has room for: the lines drawn, and below the last line of the list
    // as many more as its empty space holds.
    int m_nLinesFit = 0;
    int m_nTopLine = 0;
    int m_nHiLiteLine = 0;  // -1: no line highlighted
    int m_nWindowHeight = 0;
    int m_nWindowWidth = 0;
    int m_nHorzOffset = 0;
    int m_nHorzMax = 0;
    int m_bLinesReady = 0;
    int m_bKeepLines = 0;
    int m_bHeader = 0;
    int m_bEndReached = 0;
    int m_bSeparatorsDrawn = 0;
    int m_bLayoutChanged = 0;
    int m_bKeyLock = 0;
    // Set by a view that rebuilt its lines: the next paint fetches them afresh and clears it.
    int m_bRedraw = 0;
    // The marked range of the report views: first and last marked line (-1 none) and count.
    int m_nFirstMarked = -1;
    int m_nLastMarked = -1;
    int m_nMarkedCount = 0;
    char m_cFindDirection = 'F';
    std::vector<int> m_aHeaderTabs;       // pixels
    std::vector<double> m_aColumnStops;   // inches, the header's
    stFormatRecord* m_pHeaderFormat = nullptr;
    int m_nHeaderHeight = 0;
    double m_dPixelsPerInch = 96.0;
    int m_nDragSeparator = -1;
    bool m_bDragging = false;
    std::vector<stPageLineRecord> m_aPageLines;
    std::array<std::string, 5> m_aFindPhrases;
    std::array<int, 5> m_aFindNot{};
    char m_cFindMode = 0;

protected:
    // A row of a list view's window: Edit (kCmdEditLine) runs from Return, a double click and the
    // right button too, Delete from the Delete key.
    static stMenuCommand ListRow(int id, MenuRule rule, uint8_t level, CommandHandler handler);
    // The row of the header's column drag, at the level that stores a format.
    static stMenuCommand HeaderDragRow();
    // The rows every list view has alike, at no level: back to the main view, Find, Find again
    // and Print of the shown lines.
    static stMenuCommand MainViewRow(int id);
    static stMenuCommand FindFirstRow(int id);
    static stMenuCommand FindRepeatRow(int id);
    static stMenuCommand PrintRow(int id);
    // The Format row of view class V: its format (V::kFormatIndex) in the format dialog, titled
    // V::kFormatTitle, at the level that edits a format.
    template <class V>
    static stMenuCommand FormatRow(int id)
    {
        return ListRow(id, MenuRule::Level, 7, [](ui::Window& w, int) {
            if (V* v = CommandTarget<V>(w)) v->EditFormat(V::kFormatIndex, V::kFormatTitle);
        });
    }
    // The view's format in the format dialog; the lines are drawn again.
    void EditFormat(uint32_t index, const char* title);
    // The views' Edit and Delete commands on the highlighted line; reached only through their rows.
    virtual void DeleteHighlighted() {}
    virtual void EditHighlighted() {}
    // The sizing arrows while the pointer is over a header separator that may be dragged.
    void ShowSizeCursor(bool on);
    // Whether the header's separators may be dragged now: the rule of the window's drag row
    // (the setup level in a view without one).
    bool ColumnDragHolds() const;
    // Saves the header's format after a separator was dragged (stored formats only).
    virtual void SaveHeaderFormat();
    // The line index of the first match from `start` in the direction, or -1.
    int SearchLines(int start, char direction);
    // The phrases searched for, as a message names them.
    std::string FindPhrasesShown() const;
    void RunSearch(int start);
    void ClampLines();
    // The line whose LineKey is `key`, or -1 (also for an empty key).
    int FindLineKey(const std::string& key) const;
    // The lines a window of the list holds (at least 1), and the top line that shows the last.
    int LinesPerPage() const;
    int LastTopLine() const;
    // A key's move of the highlight (SB_LINEUP, SB_LINEDOWN, SB_TOP, SB_BOTTOM), the window
    // following it.
    void MoveHighlight(int code);
    // Stores the top line (kept within the list) and the highlight and repaints; with
    // `showHighlight` the window first moves as little as brings the highlight into it.
    void SetTopAndHighlight(int top, int hilite, bool showHighlight);
    // Fetches the header and the lines from the top line that fit in the area the scroll bars
    // leave, header included, into the page-line records; sets m_nLinesInWindow.
    void FetchScreenLines(ui::DC& dc);
    void UpdateScrollBars();

    CDatabase* m_pDB = nullptr;

private:
    bool m_bVertBarShown = false;
    bool m_bHorzBarShown = false;
};
