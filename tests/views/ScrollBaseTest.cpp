// The scrolling line view's base: scrolling and highlight by keys and mouse, shrinking lists,
// the phrase search, and dragging a header separator into the format record.

#include "ViewsFixture.h"

#include "platform/host/Format.h"
#include "widgets/CommandTable.h"

#include <functional>
#include <optional>
#include <set>

namespace {

// A view of plain lines in one format of its own (or the database's person format).
class CTestLines : public CScrollBase {
public:
    // The window of the test's lines: Edit and Delete need no level, the header's drag the format's.
    static constexpr int kWindow = 0x7A01;
    static void RegisterRows()
    {
        // Registers the command rows for kWindow before any lookup: Edit and Delete use
        // MenuRule::Always at level 0 and dispatch through RunOn to this class's handlers. The
        // header drag row carries its own level. The level test calls this statically before
        // copying CommandTable(), so the rows are present in the copy before any view exists.
        SetWindowRows(kWindow, {ListRow(kCmdEditLine, MenuRule::Always, 0, RunOn<CTestLines, &CTestLines::EditHighlighted>),
                                ListRow(kCmdDeleteLine, MenuRule::Always, 0, RunOn<CTestLines, &CTestLines::DeleteHighlighted>),
                                HeaderDragRow()});
    }
    CTestLines()
    {
        // The rows are registered here as well as statically. Header on. format_ points at own_, a
        // format with code -1, size 100 and stops at 1.0 and 2.5; UseFormat can later swap in a
        // database format.
        RegisterRows();
        m_bHeader = 1;
        own_.nCode = -1;
        own_.SetFace("Times New Roman");
        own_.nSize = 100;
        own_.aTabStops = {1.0, 2.5};
        // format_ must be set before any paint, because GetLine returns it for every index, the
        // header included.
        format_ = &own_;
    }
    void SetLines(int n)
    {
        lines.clear();
        for (int i = 0; i < n; ++i) lines.push_back(Format("Line %02d\tcol\tx", i));
    }
    // Lets GetLine return a database format instead of own_, so a header drag changes that record.
    // The caller keeps ownership of the record.
    void UseFormat(stFormatRecord* format) { format_ = format; }

    void SetUpLines() override
    {
        // Reports the list to the base: one line for each entry in lines. The horizontal range is
        // fixed at 500, which SB_RIGHT is expected to reach.
        m_nMaxLines = static_cast<int>(lines.size());
        m_nHorzMax = 500;
        m_bLinesReady = 1;
    }
    stFormatRecord* GetLine(int index, char& mark, char& status, std::string& text) override
    {
        // Index -1 is the header row: status 'H' and three tab-separated titles. mark is left as
        // the caller passed it.
        if (index == -1) {
            status = 'H';
            text = "Name\tPhone\tEmail";
            return format_;
        }
        status = '-';
        // A line in marked gets 'M'; any other line gets 0. Whether a highlighted mark shows as
        // 'H' or 'm' is settled after this call, as the paint test shows.
        mark = marked.count(index) ? 'M' : 0;
        // An index outside the list yields empty text. After a shrink, a stale index then reads
        // nothing instead of going past the vector.
        text = index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(index)] : "";
        return format_;
    }
    // Records the highlight at each choice. A double click and then Space therefore leave two
    // entries.
    void OnChooseLine() override { chosen.push_back(m_nHiLiteLine); }
    // Records m_nHiLiteLine at the moment Edit runs, so tests can see which line Edit acted on
    // even when it is scrolled out of view.
    void EditHighlighted() override { edited.push_back(m_nHiLiteLine); }
    // Ties this view to the rows registered under kWindow. Command dispatch and the drag's level
    // check read those rows.
    int CommandWindow() const override { return kWindow; }
    // Collects the keys the base passes on. The Ctrl test shows that Ctrl+letter does not arrive
    // here.
    void OnOtherKey(int vk) override { others.push_back(vk); }
    // Counts searches that ran to an end, including one whose restart the user declined.
    void OnFindDone() override { ++findsDone; }

    // The list's text in display order. Tests edit it directly and then refresh or repaint.
    std::vector<std::string> lines;
    // Indexes of the lines that GetLine reports with mark 'M'.
    std::set<int> marked;
    std::vector<int> chosen, edited, others;
    int findsDone = 0;

private:
    // The default format, owned by the view and filled in the constructor.
    stFormatRecord own_;
    // format_ is never null: it is own_ or whatever UseFormat was given.
    stFormatRecord* format_;
};

// One key press from a given top and highlight, with the top and highlight expected afterwards.
struct ScrollCase {
    const char* name;
    int top, hilite;
    int vk;
    bool ctrl;
    // Expected, as offsets: 'L' counts the lines in the window, 'E' the last line (49).
    int expectTop, expectHilite;
};

}  // namespace

// Adds nothing to ViewsTest. FindTest derives from it to share its fixture.
class ScrollBaseTest : public ViewsTest {};

TEST_F(ScrollBaseTest, KeysMoveTopAndHighlightWithinTheList)
{
    CTestLines view;
    view.SetLines(50);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // L is the number of lines the window holds after Show. The expected values are written in
    // terms of L. With L of 20, for example, Down at highlight 19 gives top 1 and highlight 20,
    // and Ctrl+End gives top 30 and highlight 49.
    const int L = view.m_nLinesInWindow;
    // The lower bound keeps top 5 with highlight 7 inside the window. The upper bound makes sure
    // 50 lines overflow the window.
    ASSERT_GT(L, 3);
    ASSERT_LT(L, 40);
    const ScrollCase cases[] = {
        {"down", 0, 0, ui::VK_DOWN, false, 0, 1},
        {"up at line 0", 0, 0, ui::VK_UP, false, 0, 0},
        {"down at window bottom scrolls", 0, L - 1, ui::VK_DOWN, false, 1, L},
        {"up at top line scrolls", 5, 5, ui::VK_UP, false, 4, 4},
        {"up inside the window", 5, 7, ui::VK_UP, false, 5, 6},
        // The page keys scroll the window; the highlight stays on its line.
        {"page down", 0, 0, ui::VK_NEXT, false, L - 1, 0},
        {"page up near the top clamps", 2, 3, ui::VK_PRIOR, false, 0, 3},
        {"ctrl end", 0, 0, ui::VK_END, true, 50 - L, 49},
        {"ctrl home", 10, 12, ui::VK_HOME, true, 0, 0},
        {"down at the last line", 50 - L, 49, ui::VK_DOWN, false, 50 - L, 49},
    };
    // All cases share one view, so each case sets its own starting top and highlight.
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.m_nTopLine = c.top;
        view.m_nHiLiteLine = c.hilite;
        // Paint rebuilds the view's page lines for the top that was just set by hand, before the
        // key acts on it.
        Paint(view);
        view.HandleKey(c.vk, c.ctrl);
        EXPECT_EQ(view.m_nTopLine, c.expectTop);
        EXPECT_EQ(view.m_nHiLiteLine, c.expectHilite);
    }
}

TEST_F(ScrollBaseTest, HorizontalKeysStayWithinZeroAndTheMaximum)
{
    CTestLines view;
    view.SetLines(5);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // Left at offset 0 stays at 0 and Right steps by 5. SB_RIGHT jumps to the 500 set in
    // SetUpLines, and Right there stays put. Home without Ctrl returns the offset to 0.
    view.HandleKey(ui::VK_LEFT, false);
    EXPECT_EQ(view.m_nHorzOffset, 0);
    view.HandleKey(ui::VK_RIGHT, false);
    EXPECT_EQ(view.m_nHorzOffset, 5);
    view.OnHScroll(ui::SB_RIGHT, 0);
    EXPECT_EQ(view.m_nHorzOffset, 500);
    view.HandleKey(ui::VK_RIGHT, false);
    EXPECT_EQ(view.m_nHorzOffset, 500);
    view.HandleKey(ui::VK_HOME, false);
    EXPECT_EQ(view.m_nHorzOffset, 0);
}

TEST_F(ScrollBaseTest, FewerLinesThanFitShowOnlyTheHorizontalBar)
{
    CTestLines view;
    view.SetLines(3);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // Three lines fit, so the vertical bar is hidden. The horizontal bar still shows because the
    // horizontal range is 500.
    EXPECT_EQ(view.m_nLinesInWindow, 3);
    EXPECT_FALSE(view.IsScrollBarVisible(ui::SB_VERT));
    EXPECT_TRUE(view.IsScrollBarVisible(ui::SB_HORZ));
    view.m_nHiLiteLine = 2;
    Paint(view);
    // At highlight 2, the last line, Page Down and Down move neither the top nor the highlight.
    view.HandleKey(ui::VK_NEXT, false);
    view.HandleKey(ui::VK_DOWN, false);
    EXPECT_EQ(view.m_nTopLine, 0);
    EXPECT_EQ(view.m_nHiLiteLine, 2);
}

// The lines shown must fit above the horizontal bar, below the header: the last line of a long
// list, reached with Ctrl+End, is wholly visible and Down there moves nothing.
TEST_F(ScrollBaseTest, CtrlEndShowsTheLastLineAboveTheScrollBar)
{
    CTestLines view;
    view.SetLines(50);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // Three window heights leave different amounts of space below the last whole line, so the fit
    // is checked more than once.
    for (const int height : {300, 211, 120}) {
        SCOPED_TRACE(height);
        view.m_nTopLine = view.m_nHiLiteLine = 0;
        // MoveWindow and then OnSize, so the base recomputes m_nLinesInWindow for the new height.
        view.MoveWindow({0, 0, 400, height});
        view.OnSize(400, height);
        Paint(view);
        ASSERT_TRUE(view.IsScrollBarVisible(ui::SB_HORZ));
        // bottom is the client area's lower edge. It must lie above the horizontal bar.
        const int bottom = view.GetViewClientRect().bottom;
        ASSERT_LT(bottom, height) << "the bar takes room";
        view.HandleKey(ui::VK_END, true);
        const ui::RecordedPage page = Paint(view);
        const ui::RecordedText* last = page.Find("Line 49");
        ASSERT_NE(last, nullptr);
        ASSERT_FALSE(view.m_aPageLines.empty());
        const stPageLineRecord& shown = view.m_aPageLines.back();
        EXPECT_EQ(shown.nIndex, 49);
        EXPECT_EQ(shown.cMark, 'H');
        EXPECT_LE(last->y + shown.nHeight, bottom);
        EXPECT_EQ(view.m_bEndReached, 1);
        view.HandleKey(ui::VK_DOWN, false);
        view.HandleKey(ui::VK_NEXT, false);
        Paint(view);
        EXPECT_EQ(view.m_aPageLines.back().nIndex, 49);
        EXPECT_EQ(view.m_nHiLiteLine, 49);
    }
}

// A list longer than its window, as the student list of 45: Page Down, End and Ctrl+End each
// show the last line with its names (its first columns); End and Ctrl+End highlight it, Page Down
// leaves the highlight on the line the clerk chose; the scroll box stands at the bottom end of a
// bar drawn along the view's right edge.
TEST_F(ScrollBaseTest, FortyFiveLinesReachTheirEndByEveryKey)
{
    CTestLines view;
    view.SetLines(45);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // Fewer than 30 lines fit, so the 45 lines overflow the window and the vertical bar shows.
    ASSERT_LT(view.m_nLinesFit, 30);
    struct KeyCase {
        const char* name;
        int vk;
        bool ctrl;
        int presses;
        int hilite;
    };
    const KeyCase cases[] = {{"Page Down", ui::VK_NEXT, false, 10, 0}, {"End", ui::VK_END, false, 1, 44},
                             {"Ctrl+End", ui::VK_END, true, 1, 44}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.m_nTopLine = view.m_nHiLiteLine = 0;
        // Only the End cases start scrolled 120 pixels sideways; they must bring the offset back
        // to 0. Page Down starts at 0.
        view.m_nHorzOffset = c.vk == ui::VK_END ? 120 : 0;  // scrolled sideways first
        Paint(view);
        ui::test::ScrollBarState bar = ui::test::GetScrollBarState(view, true);
        ASSERT_TRUE(bar.visible);
        EXPECT_EQ(bar.value, bar.minimum) << "the box at the top end with the first line on top";
        for (int i = 0; i < c.presses; ++i) {
            // PressKey and PressCtrlKey go through the key path, unlike the direct HandleKey calls
            // in the other tests.
            if (c.ctrl) ui::test::PressCtrlKey(view, c.vk);
            else ui::test::PressKey(view, c.vk);
            Paint(view);
        }
        EXPECT_EQ(view.m_nHiLiteLine, c.hilite);
        ASSERT_FALSE(view.m_aPageLines.empty());
        EXPECT_EQ(view.m_aPageLines.back().nIndex, 44);
        // 'H' appears only when the highlighted line is also the last one shown, which is not the
        // case after Page Down.
        EXPECT_EQ(view.m_aPageLines.back().cMark, c.hilite == 44 ? 'H' : 0);
        EXPECT_EQ(view.m_nHorzOffset, 0) << "the names in view";
        EXPECT_NE(Paint(view).Find("Line 44"), nullptr);
        bar = ui::test::GetScrollBarState(view, true);
        EXPECT_EQ(bar.value, bar.maximum) << "the box at the bottom end";
        // At the end, the bar's value equals m_nTopLine, and that value is the bar's maximum.
        EXPECT_EQ(bar.value, view.m_nTopLine);
        EXPECT_EQ(bar.right, view.GetClientRect().right) << "the bar along the right edge";
        EXPECT_GT(bar.left, view.GetClientRect().right / 2);
    }
}

// The wheel, the bar's arrows and page areas, the page keys and the scroll box move the window
// over the list and never the highlight: it stays on the line the clerk chose, out of view or
// not, and Edit acts on that line. The arrow keys move the highlight and bring it back into view.
TEST_F(ScrollBaseTest, ScrollingNeverMovesTheHighlight)
{
    CTestLines view;
    view.SetLines(45);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    const int lastTop = 45 - view.m_nLinesFit;
    // The expected page step is one line less than the number that fits, for example 19.
    const int page = view.m_nLinesFit - 1;
    ASSERT_GT(page, 3);
    struct Step {
        const char* name;
        std::function<bool()> scroll;
        int top;  // the top line afterwards
    };
    // The steps run in order, each starting from the previous step's top. One wheel notch down
    // moves 3 lines, from 0 to 3. Two notches up move 6 lines. The scroll box drags set the top
    // directly. The bar's page area moves one page from 0.
    const Step steps[] = {
        {"wheel down a notch", [&] { return ui::test::WheelAt(view, 50, 100, -1); }, 3},
        {"arrow down", [&] { return ui::test::ClickScrollArrow(view, true, true); }, 4},
        {"arrow down again", [&] { return ui::test::ClickScrollArrow(view, true, true); }, 5},
        {"arrow up", [&] { return ui::test::ClickScrollArrow(view, true, false); }, 4},
        {"Page Down", [&] { ui::test::PressKey(view, ui::VK_NEXT); return true; }, 4 + page},
        {"Page Up", [&] { ui::test::PressKey(view, ui::VK_PRIOR); return true; }, 4},
        {"wheel to the end", [&] { return ui::test::WheelAt(view, 50, 100, -40); }, lastTop},
        {"wheel up two notches", [&] { return ui::test::WheelAt(view, 50, 100, 2); }, lastTop - 6},
        {"scroll box", [&] { return ui::test::DragScrollBox(view, true, 10); }, 10},
        {"scroll box to the top", [&] { return ui::test::DragScrollBox(view, true, 0); }, 0},
        {"bar's page area", [&] { view.OnVScroll(ui::SB_PAGEDOWN, 0); return true; }, page},
        {"bar's bottom", [&] { view.OnVScroll(ui::SB_BOTTOM, 0); return true; }, lastTop},
    };
    view.m_nHiLiteLine = 2;
    Paint(view);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Each helper reports whether it handled the input. A false result stops the test here.
        ASSERT_TRUE(s.scroll());
        Paint(view);
        EXPECT_EQ(view.m_nTopLine, s.top);
        // The bar's value must follow the top at every step.
        EXPECT_EQ(ui::test::GetScrollBarState(view, true).value, s.top);
        EXPECT_EQ(view.m_nHiLiteLine, 2) << "the line the clerk chose";
        const bool shown = s.top <= 2;
        EXPECT_EQ(Paint(view).Find("Line 02") != nullptr, shown);
    }
    view.edited.clear();
    ASSERT_TRUE(view.RunCommand(CScrollBase::kCmdEditLine));
    EXPECT_EQ(view.edited, std::vector<int>{2}) << "Edit acts on the line chosen, out of view";

    // Down moves the highlight from where it stands and brings it into the window.
    ui::test::PressKey(view, ui::VK_DOWN);
    Paint(view);
    EXPECT_EQ(view.m_nHiLiteLine, 3);
    EXPECT_LE(view.m_nTopLine, 3);
    EXPECT_NE(Paint(view).Find("Line 03"), nullptr);

    // A list that fits leaves the wheel to the window around it.
    CTestLines shortList;
    shortList.SetLines(3);
    shortList.SetLineViewDatabase(db_.get());
    // The short list gets its own window in frame_, sized 400 by 300, so all three lines fit.
    shortList.CreateView(frame_.get(), 59650);
    shortList.MoveWindow({0, 0, 400, 300});
    shortList.OnSize(400, 300);
    Paint(shortList);
    // OnMouseWheel returns false when there is nothing to scroll, leaving the wheel to the
    // surrounding window. The top stays at 0.
    EXPECT_FALSE(shortList.OnMouseWheel(-120));
    EXPECT_EQ(shortList.m_nTopLine, 0);
}

// Lines that name their records (here by their text) as the last SetUpLines listed them.
class CKeyedLines : public CTestLines {
public:
    // Snapshots lines at each SetUpLines into shown. LineKey then reports the keys the base last
    // listed, even after a test has edited lines before refreshing.
    void SetUpLines() override
    {
        CTestLines::SetUpLines();
        shown = lines;
    }
    std::string LineKey(int index) const override
    {
        // The line's text is its key. An index out of range gives an empty key.
        return index >= 0 && index < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(index)] : "";
    }
    std::vector<std::string> shown;
};

// A refill keeps the highlight on its record; scrolled away from it, the window stays on the
// records it showed rather than jumping back to the highlight.
TEST_F(ScrollBaseTest, ARefillKeepsTheWindowWhereTheClerkScrolledIt)
{
    CKeyedLines view;
    view.SetLines(45);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    view.m_nHiLiteLine = 2;
    Paint(view);
    ASSERT_TRUE(ui::test::DragScrollBox(view, true, 20));
    Paint(view);
    const std::string top = view.lines[20];
    // Inserting at the front moves every record down by one line.
    view.lines.insert(view.lines.begin(), "Aaron, Test");  // added at the other desk
    view.RefreshLineView(1);
    Paint(view);
    EXPECT_EQ(view.m_nHiLiteLine, 3) << "the highlighted record, one line further down";
    EXPECT_EQ(view.m_nTopLine, 21);
    EXPECT_EQ(view.lines[static_cast<size_t>(view.m_nTopLine)], top);

    // In the window, the highlighted record keeps its place in it.
    ASSERT_TRUE(ui::test::DragScrollBox(view, true, 0));
    Paint(view);
    view.lines.insert(view.lines.begin(), "Aardvark, Al");
    view.RefreshLineView(1);
    Paint(view);
    EXPECT_EQ(view.m_nHiLiteLine, 4);
    EXPECT_EQ(view.m_nHiLiteLine - view.m_nTopLine, 3);
}

// Ctrl counts only when it comes with the key: a Ctrl press whose release went to a dialog
// leaves Home horizontal.
TEST_F(ScrollBaseTest, CtrlReleasedElsewhereDoesNotStick)
{
    CTestLines view;
    view.SetLines(50);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    view.m_nTopLine = 10;
    view.m_nHiLiteLine = 12;
    Paint(view);
    // A Ctrl press with no release seen by the view. The view must not treat later keys as Ctrl
    // keys.
    view.OnKeyDown(ui::VK_CONTROL);  // its release reaches another window
    view.m_nHorzOffset = 40;
    // Plain Home only returns the horizontal offset from 40 to 0. Top 10 and highlight 12 stay
    // where they are.
    ui::test::PressKey(view, ui::VK_HOME);
    EXPECT_EQ(view.m_nHorzOffset, 0);
    EXPECT_EQ(view.m_nTopLine, 10);
    EXPECT_EQ(view.m_nHiLiteLine, 12);
    ui::test::PressCtrlKey(view, ui::VK_HOME);
    EXPECT_EQ(view.m_nTopLine, 0);
    EXPECT_EQ(view.m_nHiLiteLine, 0);
}

TEST_F(ScrollBaseTest, EmptyListShowsNoScrollBar)
{
    CTestLines view;
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // An empty list shows neither bar.
    EXPECT_FALSE(view.IsScrollBarVisible(ui::SB_VERT));
    EXPECT_FALSE(view.IsScrollBarVisible(ui::SB_HORZ));
    // Two lines bring the horizontal bar back. Emptying the list again hides it.
    view.SetLines(2);
    view.RefreshLineView(1);
    Paint(view);
    EXPECT_TRUE(view.IsScrollBarVisible(ui::SB_HORZ));
    view.SetLines(0);
    view.RefreshLineView(1);
    Paint(view);
    EXPECT_FALSE(view.IsScrollBarVisible(ui::SB_HORZ)) << "emptied again";
}

TEST_F(ScrollBaseTest, HeaderTextStandsClearInsideItsBand)
{
    CTestLines view;
    view.SetLines(2);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    const ui::RecordedPage page = Paint(view);
    const ui::RecordedText* header = page.Find("Name");
    const ui::RecordedText* first = page.Find("Line 00");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->y, view.m_nHeaderHeight);
    EXPECT_GT(header->y, 0) << "room above the header's text";
    // The text's own height (that of a line) fits with room below it too.
    ASSERT_GE(view.m_aPageLines.size(), 2u);
    EXPECT_GT(view.m_nHeaderHeight, header->y + view.m_aPageLines[1].nHeight);
}

TEST_F(ScrollBaseTest, PaintColoursTheHighlightAndMarkedLines)
{
    CTestLines view;
    view.SetLines(5);
    view.marked = {1, 2};
    view.SetLineViewDatabase(db_.get());
    Show(view);
    view.m_nHiLiteLine = 2;
    const ui::RecordedPage page = Paint(view);
    // A text not found yields 0xFFFFFFFF, which matches none of the expected colours, so a missing
    // text fails the check.
    auto colourOf = [&](const std::string& text) {
        const ui::RecordedText* t = page.Find(text);
        return t ? t->colour : 0xFFFFFFFFu;
    };
    EXPECT_EQ(colourOf("Name"), 0x000080u);     // header RGB(128,0,0)
    EXPECT_EQ(colourOf("Line 00"), 0x000000u);  // plain
    // Six entries: the header and five lines, so entry i + 1 is line i.
    ASSERT_EQ(view.m_aPageLines.size(), 6u);
    EXPECT_EQ(view.m_aPageLines[1].cMark, 0);
    EXPECT_EQ(view.m_aPageLines[2].cMark, 'M');
    EXPECT_EQ(view.m_aPageLines[3].cMark, 'm');
    view.m_nHiLiteLine = 4;
    Paint(view);
    EXPECT_EQ(view.m_aPageLines[5].cMark, 'H');
    EXPECT_EQ(Paint(view).Find("Line 04")->colour, 0xFFFFFFu);  // white on black
}

TEST_F(ScrollBaseTest, ShrinkingTheListKeepsTopAndHighlightInside)
{
    CTestLines view;
    view.SetLines(50);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    view.m_nTopLine = 30;
    view.m_nHiLiteLine = 40;
    // With top 30 and highlight 40, the list shrinks to 10 lines. After the refresh, both values
    // must be at most 9.
    view.SetLines(10);
    view.RefreshLineView(1);
    Paint(view);
    EXPECT_LE(view.m_nHiLiteLine, 9);
    EXPECT_LE(view.m_nTopLine, 9);
    // An empty list puts both values at 0. Down and Page Down then find nothing to move to.
    view.SetLines(0);
    view.RefreshLineView(1);
    Paint(view);
    EXPECT_EQ(view.m_nHiLiteLine, 0);
    EXPECT_EQ(view.m_nTopLine, 0);
    view.HandleKey(ui::VK_DOWN, false);
    view.HandleKey(ui::VK_NEXT, false);
    EXPECT_EQ(view.m_nHiLiteLine, 0);
}

TEST_F(ScrollBaseTest, MouseHighlightsChoosesAndEdits)
{
    CTestLines view;
    view.SetLines(3);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    const int header = view.m_nHeaderHeight;
    const int line = view.m_aPageLines[1].nHeight;
    ASSERT_GT(header, 0);
    view.OnLButtonDown(10, header + 2 * line + 1);
    view.OnLButtonUp(10, header + 2 * line + 1);
    EXPECT_EQ(view.m_nHiLiteLine, 2);
    // A click on the header band does not move the highlight, and neither does a click below the
    // last line.
    view.OnLButtonDown(10, 1);  // on the header
    EXPECT_EQ(view.m_nHiLiteLine, 2);
    view.OnLButtonDown(10, header + 20 * line);  // below the last line
    EXPECT_EQ(view.m_nHiLiteLine, 2);
    view.OnRButtonDown(10, header + 1);
    EXPECT_EQ(view.m_nHiLiteLine, 0);
    EXPECT_EQ(view.edited, std::vector<int>{0});
    view.OnLButtonDblClk(10, header + 1);
    view.HandleKey(ui::VK_SPACE, false);
    EXPECT_EQ(view.chosen, (std::vector<int>{0, 0}));
}

TEST_F(ScrollBaseTest, OtherKeysGoToTheViewUnlessCtrlIsHeld)
{
    CTestLines view;
    view.SetLines(3);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    // 'M' and '1' are passed on to the view. Ctrl+X is held back.
    view.HandleKey('M', false);
    view.HandleKey('X', true);
    view.HandleKey('1', false);
    EXPECT_EQ(view.others, (std::vector<int>{'M', '1'}));
    // With the key lock on, Down shows a message box, answered OK, and the highlight stays at 0.
    view.m_bKeyLock = 1;
    Answer({ui::IDOK});
    view.HandleKey(ui::VK_DOWN, false);
    EXPECT_EQ(BoxTexts().back(), "Dorvalquintex has detected an error for this key.\nPlease use mouse to select button.");
    EXPECT_EQ(view.m_nHiLiteLine, 0);
}

// ---- Find ----------------------------------------------------------------------------------

namespace {

void FindScript(std::vector<std::pair<std::string, bool>> phrases)
{
    // Queues one script for the next dialog. Phrase i goes to the i-th edit id. When its flag is
    // true, the i-th box id is clicked. The script then presses OK. There are five ids of each
    // kind.
    ui::test::GetHooks().dialogScripts.push_back([phrases](ui::Dialog& d) {
        const int ids[5] = {1236, 1246, 1247, 1258, 1262};
        const int nots[5] = {1170, 1213, 1218, 1219, 1220};
        for (size_t i = 0; i < phrases.size(); ++i) {
            ui::test::SetText(d, ids[i], phrases[i].first);
            if (phrases[i].second) ui::test::Click(d, nots[i]);
        }
        ui::test::Click(d, ui::IDOK);
    });
}

}  // namespace

class FindTest : public ScrollBaseTest {
protected:
    void SetUp() override
    {
        ScrollBaseTest::SetUp();
        view_.lines = {"Smith, Bo\t1", "Jones, Ann\t2", "Smith, Ann\t3", "Brown, Al\t4", "smith, Cy\t5", "Green, Ed\t6"};
        view_.SetLineViewDatabase(db_.get());
        Show(view_);
    }
    CTestLines view_;
};

TEST_F(FindTest, PhrasesWithNotFindForwardAndRepeat)
{
    FindScript({{"smith", false}, {"bo", true}});
    view_.HandleKey(ui::VK_F2, false);
    EXPECT_EQ(view_.m_nHiLiteLine, 2);
    // Phrases are stored in upper case, and each phrase's not flag is stored at its own index.
    EXPECT_EQ(view_.m_aFindPhrases[0], "SMITH");
    EXPECT_EQ(view_.m_aFindNot[1], 1);
    view_.HandleKey(ui::VK_F3, false);
    EXPECT_EQ(view_.m_nHiLiteLine, 4);
    Answer({ui::IDNO});
    view_.HandleKey(ui::VK_F3, false);
    EXPECT_EQ(BoxTexts().back(), "Not found. Restart at beginning?");
    EXPECT_EQ(view_.m_nHiLiteLine, 4);
    Answer({ui::IDYES});
    view_.HandleKey(ui::VK_F3, false);
    EXPECT_EQ(view_.m_nHiLiteLine, 2);
    // Four searches were made, the declined restart included, and each one ended once.
    EXPECT_EQ(view_.findsDone, 4);
}

TEST_F(FindTest, BackwardSearchRepeatsUpwardAndStopsAtTheFirstLine)
{
    view_.m_nHiLiteLine = 5;
    FindScript({{"smith", false}});
    view_.HandleKey(ui::VK_F2, true);
    EXPECT_EQ(view_.m_nHiLiteLine, 4);
    view_.HandleKey(ui::VK_F3, false);
    EXPECT_EQ(view_.m_nHiLiteLine, 2);
    view_.HandleKey(ui::VK_F3, false);
    EXPECT_EQ(view_.m_nHiLiteLine, 0);
    // From the first line backwards nothing is left; a restart begins at the last line.
    Answer({ui::IDYES});
    view_.HandleKey(ui::VK_F3, false);
    EXPECT_EQ(view_.m_nHiLiteLine, 4);
}

TEST_F(FindTest, NothingFoundAsksOnceAndAfterYesSaysSo)
{
    struct Case {
        std::vector<std::string> lines;
        int highlight;
    } cases[] = {
        {{}, 0},                        // an empty list
        {{"Smith\t1", "Jones\t2"}, 1},  // no line matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        // Each case replaces the list and sets the database again before searching.
        view_.lines = c.lines;
        view_.SetLineViewDatabase(db_.get());
        view_.m_nHiLiteLine = c.highlight;
        ui::test::GetHooks().messageBoxTexts.clear();
        FindScript({{"nobody", false}, {"smith", true}});
        Answer({ui::IDYES, ui::IDOK});
        ui::test::PressKey(view_, ui::VK_F2);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Not found. Restart at beginning?", "Not found:NOBODY, not SMITH"}));
        EXPECT_EQ(view_.m_nHiLiteLine, c.highlight);
    }
}

// A phrase finds a line by its letters, as names are sorted: accents and case folded both ways.
TEST_F(FindTest, PhrasesFindNamesWithoutTheirAccents)
{
    view_.lines = {"Smith, Bo\t1", "L\xE9vesque, Paul\t2", "C\xF4t\xE9, Marc\t3", "\xC1lvarez, Ana\t4", "M\xFCller, Jo\t5"};
    view_.SetLineViewDatabase(db_.get());
    const struct {
        const char* phrase;
        int line;
    } cases[] = {{"lev", 1}, {"Cote", 2}, {"alv", 3}, {"M\xDCL", 4}, {"mul", 4}, {"L\xC9V", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        view_.m_nHiLiteLine = 0;
        FindScript({{c.phrase, false}});
        view_.HandleKey(ui::VK_F2, false);
        EXPECT_EQ(view_.m_nHiLiteLine, c.line);
    }
}

TEST_F(FindTest, OnlyNotPhrasesOrCancelSearchNothing)
{
    // A search made only of not phrases has nothing to look for. It shows a message and moves
    // nothing.
    FindScript({{"smith", true}});
    Answer({ui::IDOK});
    view_.HandleKey(ui::VK_F2, false);
    EXPECT_EQ(BoxTexts().back(), "No words/phrases to search for");
    EXPECT_EQ(view_.m_nHiLiteLine, 0);
    // Cancel runs no search. Neither attempt counts as a finished find, so findsDone stays 0.
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });
    view_.HandleKey(ui::VK_F2, false);
    EXPECT_EQ(view_.m_nHiLiteLine, 0);
    EXPECT_EQ(view_.findsDone, 0);
}

// ---- Column separators ---------------------------------------------------------------------

TEST_F(ScrollBaseTest, DraggedSeparatorIsSavedInTheFormatRecord)
{
    CTestLines view;
    view.SetLines(5);
    // Format 4 from the database, with at least two stops, so there are two header separators to
    // place in pixels.
    stFormatRecord* format = db_->GetFormat(4);
    ASSERT_NE(format, nullptr);
    ASSERT_GE(format->aTabStops.size(), 2u);
    view.UseFormat(format);
    view.SetLineViewDatabase(db_.get());
    Show(view);
    ASSERT_EQ(view.m_aHeaderTabs.size(), format->aTabStops.size());
    const int first = view.m_aHeaderTabs[0];
    const int second = view.m_aHeaderTabs[1];

    // Three pixels from the first separator the cursor becomes the sizing shape. Halfway between
    // the first two separators it is the arrow again.
    view.OnMouseMove(first + 3, 2);
    EXPECT_TRUE(view.IsSizeCursor());
    EXPECT_EQ(view.GetCursorShape(), ui::CursorShape::SizeWE);
    view.OnMouseMove((first + second) / 2, 2);
    EXPECT_EQ(view.GetCursorShape(), ui::CursorShape::Arrow) << "between separators";
    view.OnMouseMove(first + 3, 2);
    view.OnLButtonDown(first + 3, 2);
    // Within 5 pixels of the neighbour: ignored.
    view.OnMouseMove(second - 4, 2);
    EXPECT_EQ(view.m_aHeaderTabs[0], first);
    view.OnMouseMove(first + 30, 2);
    view.OnLButtonUp(first + 30, 2);
    // Released at first + 30, the separator moves. m_bLayoutChanged stays 0.
    EXPECT_EQ(view.m_aHeaderTabs[0], first + 30);
    EXPECT_EQ(view.m_bLayoutChanged, 0);

    // A second connection reads the file itself. The steps are: open, file headers, defaults, then
    // the format table.
    CDatabase reread;
    ASSERT_NE(reread.OpenDB(DbPath(), 0), 0);
    reread.MakeFileHeaderArray(nullptr, nullptr);
    reread.SetDefaults();
    reread.ReadFormatRecordTable();
    ASSERT_NE(reread.GetFormat(4), nullptr);
    // The stop is stored as pixels divided by m_dPixelsPerInch. For example, 150 pixels at 100
    // pixels per inch is stored as 1.5.
    EXPECT_NEAR(reread.GetFormat(4)->aTabStops[0], (first + 30) / view.m_dPixelsPerInch, 1e-6);
    reread.CloseDB();
}

// The header's separators store the column stops every desk shares: the drag is for the level
// that saves a format (9), read from the window's drag row, and the store refuses below it
// whatever road reaches it.
TEST_F(ScrollBaseTest, TheHeaderDragStoresTheColumnStopsOnlyAtTheFormatLevel)
{
    // Registers the rows first so the copied table holds them. In the copy, the drag row for
    // kWindow is raised to level 10.
    CTestLines::RegisterRows();
    std::vector<stMenuCommand> raised = CommandTable();
    for (stMenuCommand& c : raised)
        if (c.window == CTestLines::kWindow && c.id == kCmdHeaderColumnDrag) c.level = 10;
    // Reads the first stop of format 4 through a fresh connection, and returns -1 when that format
    // is missing.
    const auto storedFirstStop = [&] {
        CDatabase reread;
        EXPECT_NE(reread.OpenDB(DbPath(), 0), 0);
        reread.MakeFileHeaderArray(nullptr, nullptr);
        reread.SetDefaults();
        reread.ReadFormatRecordTable();
        const double stop = reread.GetFormat(4) ? reread.GetFormat(4)->aTabStops.at(0) : -1.0;
        reread.CloseDB();
        return stop;
    };
    struct Case {
        const std::vector<stMenuCommand>* table;  // null: the program's
        uint8_t level;
        bool drags;
    } cases[] = {{nullptr, 7, false}, {nullptr, 8, false}, {nullptr, 9, true}, {&raised, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("level %u, %s table", c.level, c.table ? "raised" : "program's"));
        // The optional installs the raised table only for the raised case and only for that
        // iteration. The program's cases install nothing.
        std::optional<CScopedCommandTable> scoped;
        if (c.table) scoped.emplace(*c.table);
        // Both the global level and the database's level are set for the case.
        UserAccessLevel = c.level;
        db_->SetUserAccessLevel(c.level);
        ui::test::GetHooks().messageBoxTexts.clear();
        const double before = storedFirstStop();
        CTestLines view;
        view.SetLines(5);
        view.UseFormat(db_->GetFormat(4));
        view.SetLineViewDatabase(db_.get());
        Show(view);
        const int first = view.m_aHeaderTabs.at(0);
        view.OnMouseMove(first, 2);
        EXPECT_EQ(view.IsSizeCursor(), c.drags);
        view.OnLButtonDown(first, 2);
        view.OnMouseMove(first + 40, 2);
        view.OnLButtonUp(first + 40, 2);
        EXPECT_EQ(view.m_aHeaderTabs[0], c.drags ? first + 40 : first);
        if (c.drags) EXPECT_NEAR(storedFirstStop(), (first + 40) / view.m_dPixelsPerInch, 1e-6);
        else EXPECT_EQ(storedFirstStop(), before);
        // A refused drag is silent; no message box appears in any case.
        EXPECT_TRUE(BoxTexts().empty());
    }
    // The store itself refuses a level below 9.
    db_->SetUserAccessLevel(8);
    const double before = storedFirstStop();
    ui::test::GetHooks().messageBoxTexts.clear();
    Answer({ui::IDOK});
    // Calling the store directly at level 8 returns false, leaves the file's stop unchanged and
    // shows one access message.
    EXPECT_FALSE(db_->SaveFormatTabStops(4, {before + 1.0, before + 2.0}));
    EXPECT_EQ(storedFirstStop(), before);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Access denied for access level less than 9"});
}

// ---- Printing ------------------------------------------------------------------------------

#include "reports/PrintSpoolFile.h"

#include <unistd.h>

TEST_F(ScrollBaseTest, PrintWritesHeaderAndEveryLineToTheSpoolFile)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The spool file is expected in the current directory, so the test moves into folder_ and
    // returns to the earlier directory at the end.
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    CTestLines view;
    view.SetLineViewDatabase(db_.get());
    // An empty view writes no spool file.
    view.PrintLines();  // an empty view prints nothing
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/PRNTFILE.PRN"));

    view.SetLines(3);
    view.RefreshLineView(1);
    // The print setup dialog is cancelled, and the spool file is still expected to be written.
    Script([](ui::Dialog& d) { ui::test::Click(d, ui::IDCANCEL); });  // the print setup
    view.PrintLines();
    std::vector<std::string> texts;
    {
        host::File file;
        ASSERT_TRUE(file.OpenReadOnly(folder_ + "/PRNTFILE.PRN"));
        CPageLineArchive ar(file, CPageLineArchive::load);
        // Records are read until the end marker text. Each entry is the record's kind character
        // followed by its text.
        for (;;) {
            stFmtString line;
            ReadPageLineRecord(ar, line);
            std::string entry;
            entry += line.cKind;
            entry.append(line.strText);
            texts.push_back(entry);
            if (line.strText == kSpoolEndText) break;
        }
    }
    // The header is written first with kind 'H', then each line with kind '-', then the end
    // marker.
    EXPECT_EQ(texts, (std::vector<std::string>{"HName\tPhone\tEmail", "-Line 00\tcol\tx", "-Line 01\tcol\tx",
                                               "-Line 02\tcol\tx", "-<@~END_OF_FILE~@>"}));
    ASSERT_EQ(chdir(previous), 0);
}
