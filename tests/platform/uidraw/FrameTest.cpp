// Frames, menus, status bar and scroll views, headless.
#include "platform/ui/FrameWindow.h"
#include "platform/ui/RecordingDC.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace ui {
namespace {

// Command ids shared by the test menu and the handlers below. CountingView takes kPrint and kEdit,
// TestFrame takes kExpand and kPrint, and nobody takes kExit, so every outcome of SendCommand's
// routing has a case.
constexpr int kPrint = 30006;
constexpr int kExpand = 30030;
constexpr int kEdit = 30019;
constexpr int kExit = 57665;

// Loaded by FrameFixture under id 4104. Its item ids in template order are kPrint, kExit, kExpand,
// kEdit, and Menu::CommandIds is expected to return exactly that, with the separator adding none.
// Only Print carries a status-bar prompt, so Exit is the no-prompt case.
const MenuTemplate kTestMenu = {
    4104,
    {Popup("&File", {Item(kPrint, "&Print\tCtrl+P", "Print the list"), Separator(), Item(kExit, "E&xit")}),
     Popup("&View", {Item(kExpand, "&Expand status panes"), Item(kEdit, "&Edit")})}};

// Records every command it accepts, in arrival order. Returning false for any other id lets the
// frame try it next.
class CountingView : public View {
public:
    bool OnCommand(int id, int) override
    {
        if (id != kPrint && id != kEdit)
            return false;
        handled.push_back(id);
        return true;
    }
    std::vector<int> handled;
};

// Its handler overlaps the view's on kPrint, so the order in which view and frame are asked can be
// observed.
class TestFrame : public FrameWindow {
public:
    bool OnCommand(int id, int) override
    {
        if (id != kExpand && id != kPrint)
            return false;
        handled.push_back(id);
        return true;
    }
    std::vector<int> handled;
};

// Linear search over every QAction under the window's widget. It compares against the raw template
// text, ampersand and tab-accelerator suffix included; the first match wins, and it returns null
// when none matches.
QAction* ActionWithText(Window& window, const QString& text)
{
    for (QAction* a : window.GetWidget()->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

TEST(Menu, TextsAndLookup)
{
    struct Case {
        std::string text;
        std::string plain;
        std::string accel;
    };
    // Plain text drops a single ampersand, turns "&&" into "&" and stops at the tab. The
    // accelerator is whatever follows the tab, or empty when there is no tab. For "&Print\tCtrl+P"
    // that gives "Print" and "Ctrl+P".
    const Case cases[] = {
        {"&Print\tCtrl+P", "Print", "Ctrl+P"},
        {"Save && e&xit", "Save & exit", ""},
        {"Plain", "Plain", ""},
        {"&Find\tF2", "Find", "F2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuTextPlain(c.text), c.plain) << c.text;
        EXPECT_EQ(MenuTextAccelerator(c.text), c.accel) << c.text;
    }
    // RegisterMenu makes the template findable by its id. An unregistered id such as 4105 yields
    // null.
    RegisterMenu(kTestMenu);
    ASSERT_NE(FindMenuTemplate(4104), nullptr);
    EXPECT_EQ(FindMenuTemplate(4105), nullptr);
    Menu menu(*FindMenuTemplate(4104));
    EXPECT_EQ(menu.CommandIds(), (std::vector<int>{kPrint, kExit, kExpand, kEdit}));
    // Check and enable calls report whether the id exists in the menu. An unknown id returns false
    // and reads as disabled.
    EXPECT_TRUE(menu.CheckMenuItem(kExpand, true));
    EXPECT_TRUE(menu.IsChecked(kExpand));
    EXPECT_TRUE(menu.EnableMenuItem(kEdit, false));
    EXPECT_FALSE(menu.IsEnabled(kEdit));
    EXPECT_FALSE(menu.EnableMenuItem(12345, false));
    EXPECT_FALSE(menu.IsEnabled(12345));
}

TEST(FrameLifetime, NoTimerOfTheScreenWindowOutlivesTheFrameObject)
{
    // QPointer turns null if the widget is deleted. The isNull check after the scope therefore
    // proves the widget still exists, so the empty-timer check is not vacuous.
    QPointer<QWidget> screen;
    {
        TestFrame frame;
        ASSERT_TRUE(frame.CreateFrame("Studio", {0, 0, 320, 200}));
        screen = frame.GetWidget();
        // CreateFrame alone must already own at least one QTimer; otherwise the check after the
        // scope would prove nothing.
        ASSERT_FALSE(screen->findChildren<QTimer*>().empty()) << "the bar's timer";
    }
    // The screen window goes later, from the event loop; meanwhile nothing may call the frame.
    ASSERT_FALSE(screen.isNull());
    // The frame object is gone but its widget lives on. Any timer still under it could tick into
    // the destroyed frame.
    EXPECT_TRUE(screen->findChildren<QTimer*>().empty());
}

class FrameFixture : public ::testing::Test {
protected:
    // Order matters. The template must be registered before LoadMenu looks up 4104, and the frame
    // must exist before its menu, status bar and view. The ids 0, 30115 and 30116 give three
    // panes; pane 0 is the message pane that SetMessageText and HighlightMenuItem write.
    void SetUp() override
    {
        RegisterMenu(kTestMenu);
        ASSERT_TRUE(frame.CreateFrame("Studio", {0, 0, 640, 480}));
        ASSERT_TRUE(frame.LoadMenu(4104));
        ASSERT_TRUE(frame.CreateStatusBar({0, 30115, 30116}));
        ASSERT_TRUE(view.CreateView(&frame, 59649));
        frame.SwitchView(&view);
        frame.ShowWindow(true);
    }
    // Members are destroyed in reverse order, so the view goes before the frame it was created in.
    TestFrame frame;
    CountingView view;
};

TEST_F(FrameFixture, CommandsGoToTheViewFirst)
{
    EXPECT_TRUE(frame.SendCommand(kPrint));
    EXPECT_TRUE(frame.SendCommand(kExpand));
    EXPECT_TRUE(frame.SendCommand(kEdit));
    EXPECT_FALSE(frame.SendCommand(kExit)) << "nobody handles it";
    // The active view is asked first. kPrint reaches the view even though TestFrame also handles
    // it. kExpand falls through to the frame. kExit is refused by both, so SendCommand returns
    // false.
    EXPECT_EQ(view.handled, (std::vector<int>{kPrint, kEdit}));
    EXPECT_EQ(frame.handled, (std::vector<int>{kExpand}));

    // With no active view, the same kPrint now reaches the frame's handler.
    frame.SwitchView(nullptr);
    EXPECT_TRUE(frame.SendCommand(kPrint));
    EXPECT_EQ(frame.handled, (std::vector<int>{kExpand, kPrint}));
}

TEST_F(FrameFixture, MenuClicksAndAcceleratorsRouteLikeCommands)
{
    // The entry matches 'P' with only its first modifier flag set; the same key with that flag
    // clear is not translated. Translating the key and triggering the menu action both send
    // kPrint, hence two entries in view.handled.
    frame.SetAccelerators({{'P', true, false, false, kPrint}});
    EXPECT_TRUE(frame.TranslateAccelerator('P', true, false, false));
    EXPECT_FALSE(frame.TranslateAccelerator('P', false, false, false));
    QAction* print = ActionWithText(frame, "&Print\tCtrl+P");
    ASSERT_NE(print, nullptr);
    print->trigger();
    EXPECT_EQ(view.handled, (std::vector<int>{kPrint, kPrint}));
}

TEST_F(FrameFixture, UpdateHandlersEnableAndCheck)
{
    bool expanded = false;
    bool editable = true;
    // The lambdas capture the locals by reference, so flipping expanded and editable changes what
    // the next update writes.
    frame.Updaters().SetUpdateHandler(kExpand, [&](CmdUI& cmd) { cmd.SetCheck(expanded); });
    view.Updaters().SetUpdateHandler(kEdit, [&](CmdUI& cmd) { cmd.Enable(editable); });
    // The view's handler wins over the frame's for the same command.
    frame.Updaters().SetUpdateHandler(kEdit, [&](CmdUI& cmd) { cmd.Enable(true); });

    // UpdateMenuState runs each command's update handler. It writes the result both to the Menu
    // state and to the matching QAction, as the checks below show.
    frame.UpdateMenuState();
    EXPECT_FALSE(frame.GetMenu().IsChecked(kExpand));
    EXPECT_TRUE(frame.GetMenu().IsEnabled(kEdit));

    expanded = true;
    editable = false;
    frame.UpdateMenuState();
    EXPECT_TRUE(frame.GetMenu().IsChecked(kExpand));
    EXPECT_FALSE(frame.GetMenu().IsEnabled(kEdit));
    QAction* edit = ActionWithText(frame, "&Edit");
    QAction* expand = ActionWithText(frame, "&Expand status panes");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(expand, nullptr);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(expand->isChecked());

    // SendCommand evaluates the update handler itself before dispatching. A disabled command
    // returns false without reaching the view. Once editable is true again, the command runs even
    // though UpdateMenuState was not called in between.
    EXPECT_FALSE(frame.SendCommand(kEdit)) << "a disabled command does not run";
    EXPECT_TRUE(view.handled.empty());
    editable = true;
    EXPECT_TRUE(frame.SendCommand(kEdit));
    EXPECT_EQ(view.handled, (std::vector<int>{kEdit}));
}

// A "-" item becomes a QAction separator in the item's own slot. The popup therefore still holds
// exactly four actions, and the separator's text is not "-".
TEST(FrameMenu, DashItemIsDrawnAsASeparator)
{
    const MenuTemplate menu = {4106, {Popup("&Help", {Item(30010, "Help topics"), Item(30009, "&Getting started"),
                                                      Item(32936, "-"), Item(57664, "&About")})}};
    RegisterMenu(menu);
    FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame("Studio", {0, 0, 640, 480}));
    ASSERT_TRUE(frame.LoadMenu(4106));
    QMenu* help = nullptr;
    // Popups are found by their raw title, ampersand included.
    for (QMenu* m : frame.GetWidget()->findChildren<QMenu*>())
        if (m->title() == "&Help") help = m;
    ASSERT_NE(help, nullptr);
    const QList<QAction*> actions = help->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_FALSE(actions[0]->isSeparator());
    EXPECT_TRUE(actions[2]->isSeparator()) << "a \"-\" item is a separator, not a greyed dash";
    EXPECT_NE(actions[2]->text(), "-");
    // Its id keeps its state in the menu; updating it leaves the separator as it is.
    frame.Updaters().SetUpdateHandler(32936, [](CmdUI& cmd) { cmd.Enable(false); });
    frame.UpdateMenuState();
    // Menu still keeps an enabled state for the separator's id, and the update leaves its QAction
    // a separator.
    EXPECT_FALSE(frame.GetMenu().IsEnabled(32936));
    EXPECT_TRUE(help->actions()[2]->isSeparator());
}

TEST_F(FrameFixture, StatusBarPanes)
{
    // CommandToIndex is the position in the list given to CreateStatusBar, or -1 for an id not in
    // it. SetPaneText refuses such an id and GetPaneText returns empty for it. Pane 0 takes the
    // message text, and empty text is accepted.
    StatusBar& bar = frame.GetStatusBar();
    EXPECT_EQ(bar.GetPaneCount(), 3);
    EXPECT_EQ(bar.CommandToIndex(30116), 2);
    EXPECT_EQ(bar.CommandToIndex(30118), -1);
    EXPECT_TRUE(bar.SetPaneText(30115, "Users 3"));
    EXPECT_TRUE(bar.SetPaneText(30116, "Refresh ON"));
    EXPECT_FALSE(bar.SetPaneText(30118, "Line 1"));
    bar.SetMessageText("Ready");
    EXPECT_EQ(bar.GetPaneText(30115), "Users 3");
    EXPECT_EQ(bar.GetPaneText(30116), "Refresh ON");
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    EXPECT_EQ(bar.GetPaneText(30118), "");
    EXPECT_TRUE(bar.SetPaneText(30115, ""));
    EXPECT_EQ(bar.GetPaneText(30115), "");

    QStringList shown;
    // The pane text must reach an actual QLabel under the bar's widget, not only the bar's own
    // bookkeeping.
    for (QLabel* label : bar.GetWidget()->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains("Refresh ON"));

    // A pane set narrower than its text is drawn wide enough to show it whole; a pane of width 0
    // stays hidden.
    EXPECT_TRUE(bar.SetPaneWidth(30116, 30));
    EXPECT_TRUE(bar.SetPaneText(30116, "Refresh OFF"));
    for (QLabel* label : bar.GetWidget()->findChildren<QLabel*>()) {
        if (label->text() != "Refresh OFF") continue;
        // With the pane set to 30, the label's content width must still cover the text's font
        // advance while GetPaneWidth keeps reporting 30.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance("Refresh OFF"));
        EXPECT_EQ(bar.GetPaneWidth(30116), 30) << "the set width is kept";
    }

    EXPECT_TRUE(bar.SetPaneWidth(30116, 0));
    EXPECT_EQ(bar.GetPaneWidth(30116), 0);
    EXPECT_EQ(bar.GetPaneWidth(30118), -1);
    // SetIndicators refuses a list that names one id twice.
    EXPECT_FALSE(bar.SetIndicators({0, 30115, 30115})) << "an id used twice";
}

TEST_F(FrameFixture, HighlightedItemShowsItsPromptUntilTheMenuCloses)
{
    StatusBar& bar = frame.GetStatusBar();
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    // The message pane shows the highlighted item's prompt and is cleared by an item that has
    // none. An id not in the menu is refused.
    ASSERT_TRUE(frame.HighlightMenuItem(kPrint));
    EXPECT_EQ(bar.GetPaneText(0), "Print the list");
    ASSERT_TRUE(frame.HighlightMenuItem(kExit));
    EXPECT_EQ(bar.GetPaneText(0), "") << "an item without a prompt clears the pane";
    EXPECT_FALSE(frame.HighlightMenuItem(4711));

    // Opened and closed as the user does: the pane goes back to the idle message.
    QMenu* file = nullptr;
    for (QMenu* m : frame.GetWidget()->findChildren<QMenu*>())
        if (m->title() == "&File")
            file = m;
    ASSERT_NE(file, nullptr);
    // Opening File as a user would lets the frame see an open menu. Hovering the popup's own bar
    // entry while open clears the pane. Hiding the popup restores the idle "Ready", and a later
    // hover must leave it.
    file->popup(QPoint(10, 10));
    ASSERT_TRUE(frame.HighlightMenuItem(kPrint));
    EXPECT_EQ(bar.GetPaneText(0), "Print the list");
    file->menuAction()->hover();
    EXPECT_EQ(bar.GetPaneText(0), "") << "a popup's own entry while a menu is open";
    file->hide();
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    file->menuAction()->hover();
    EXPECT_EQ(bar.GetPaneText(0), "Ready") << "the bar's entry after Escape closed the menu";

    ASSERT_TRUE(frame.HighlightMenuItem(kPrint));
    // CloseMenus restores the idle text, just as closing the popup does.
    frame.CloseMenus();
    EXPECT_EQ(bar.GetPaneText(0), "Ready");

    // A chosen command ends the menu even where no popup closes (an entry on the bar itself).
    ASSERT_TRUE(frame.HighlightMenuItem(kPrint));
    QAction* print = nullptr;
    // Matches by prefix, and the last matching action wins.
    for (QAction* a : frame.GetWidget()->findChildren<QAction*>())
        if (a->text().startsWith("&Print"))
            print = a;
    ASSERT_NE(print, nullptr);
    // Triggering the command restores "Ready" even though no popup was opened.
    print->trigger();
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
}

TEST_F(FrameFixture, SwitchingViewsShowsOneAtATime)
{
    CountingView other;
    ASSERT_TRUE(other.CreateView(&frame, 59650));
    EXPECT_TRUE(view.IsWindowVisible());
    EXPECT_FALSE(other.IsWindowVisible());
    // SwitchView hides the previous view, shows the new one and sizes it to GetViewRect. That rect
    // starts below the menu bar and ends at the client bottom less the status bar's height.
    frame.SwitchView(&other);
    EXPECT_EQ(frame.GetActiveView(), &other);
    EXPECT_FALSE(view.IsWindowVisible());
    EXPECT_TRUE(other.IsWindowVisible());
    EXPECT_EQ(other.GetWindowRect(), frame.GetViewRect());
    const DCRect client = frame.GetClientRect();
    EXPECT_EQ(frame.GetViewRect().bottom, client.bottom - frame.GetStatusBar().GetHeight());
    EXPECT_GT(frame.GetViewRect().top, 0) << "below the menu bar";
}

// A document of 1000 x 2000 pixels with a text at (100, 500).
class DocumentView : public ScrollView {
public:
    // Draws in document coordinates; OnPaint shifts everything by the scroll position.
    void OnDraw(DC& dc) override
    {
        dc.TextOut(100, 500, "Row 1");
        dc.MoveTo(0, 0);
        dc.LineTo(1000, 0);
    }
};

TEST_F(FrameFixture, ScrollingOffsetsWhatOnDrawDraws)
{
    DocumentView doc;
    ASSERT_TRUE(doc.CreateView(&frame, 59651));
    frame.SwitchView(&doc);
    // With only the total given, page and line sizes here come out as a tenth and a hundredth of
    // it: 1000 x 2000 gives 100 x 200 and 10 x 20.
    doc.SetScrollSizes({1000, 2000});
    EXPECT_EQ(doc.GetPageSize(), (DCSize{100, 200}));
    EXPECT_EQ(doc.GetLineSize(), (DCSize{10, 20}));
    EXPECT_TRUE(doc.IsScrollBarVisible(SB_VERT));
    EXPECT_TRUE(doc.IsScrollBarVisible(SB_HORZ));
    const DCRect client = doc.GetViewClientRect();
    // The furthest vertical position: the total height less the visible height of the view's
    // client area.
    const int maxY = 2000 - client.Height();

    struct Step {
        ScrollBarId bar;
        int code;
        int thumb;
        DCPoint expected;
    };
    // Each step starts from the previous one. LINEDOWN adds 20, PAGEDOWN adds 200 (20 to 220),
    // LINEUP returns to 200, and PAGERIGHT moves x by 100. THUMBTRACK jumps to its value, clamped
    // to maxY for 99999. BOTTOM and TOP go to the ends, and a line step past an end stays put.
    const Step steps[] = {
        {SB_VERT, SB_LINEDOWN, 0, {0, 20}},
        {SB_VERT, SB_PAGEDOWN, 0, {0, 220}},
        {SB_VERT, SB_LINEUP, 0, {0, 200}},
        {SB_HORZ, SB_PAGERIGHT, 0, {100, 200}},
        {SB_VERT, SB_THUMBTRACK, 350, {100, 350}},
        {SB_VERT, SB_BOTTOM, 0, {100, maxY}},
        {SB_VERT, SB_LINEDOWN, 0, {100, maxY}},
        {SB_VERT, SB_THUMBTRACK, 99999, {100, maxY}},
        {SB_VERT, SB_TOP, 0, {100, 0}},
        {SB_VERT, SB_LINEUP, 0, {100, 0}},
        {SB_VERT, SB_THUMBTRACK, 480, {100, 480}},
    };
    for (const Step& s : steps) {
        doc.Scroll(s.bar, s.code, s.thumb);
        EXPECT_EQ(doc.GetScrollPosition(), s.expected) << "code " << s.code;
        // The vertical bar's position must match the scroll position's y after every step.
        EXPECT_EQ(doc.GetScrollPos(SB_VERT), s.expected.y);
    }

    // After the last step the position is (100, 480). The text at (100, 500) is recorded at (0,
    // 20), and the line at y 0 is recorded at -480. OnPaint must then put the viewport origin back
    // to (0, 0).
    RecordingDC dc(640, 480, 96);
    doc.OnPaint(dc);
    const RecordedPage& page = dc.CurrentPage();
    ASSERT_NE(page.Find("Row 1"), nullptr);
    EXPECT_EQ(page.Find("Row 1")->x, 0);
    EXPECT_EQ(page.Find("Row 1")->y, 20);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines[0].y1, -480);
    EXPECT_EQ(dc.GetViewportOrg(), (DCPoint{0, 0})) << "the origin is restored";
}

class FillingView : public View {
public:
    // Fills far beyond any client area, so anything left unpainted shows the view's clipping. The
    // pixel checks expect this colour value to come out as QColor(255, 0, 0).
    void OnDraw(DC& dc) override { dc.FillSolidRect({0, 0, 5000, 5000}, 0x000000FF); }
};

TEST_F(FrameFixture, ViewPaintsNeitherUnderTheBarsNorIntoTheirCorner)
{
    // Shadows the fixture's view, which stays created but is hidden once this one is switched in.
    FillingView view;
    ASSERT_TRUE(view.CreateView(&frame, 59653));
    frame.SwitchView(&view);
    view.MoveWindow({0, 0, 300, 200});
    const DCRect client = view.GetClientRect();
    struct Case {
        bool vert, horz;
    } cases[] = {{true, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        view.ShowScrollBar(SB_VERT, c.vert);
        view.ShowScrollBar(SB_HORZ, c.horz);
        const DCRect inner = view.GetViewClientRect();
        QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
        // Prefilled blue, so any pixel the view does not paint keeps that colour. In every case
        // the last pixel of the inner rect must be painted.
        image.fill(QColor(0, 0, 255));
        {
            QPainter painter(&image);
            DC dc(&painter);
            view.OnPaint(dc);
        }
        EXPECT_EQ(image.pixelColor(inner.right - 1, inner.bottom - 1), QColor(255, 0, 0));
        const QColor corner = image.pixelColor(client.right - 1, client.bottom - 1);
        // With both bars, the corner between them gets the face colour, and a pixel just right of
        // the inner area, under the vertical bar, stays blue. With only the vertical bar, the
        // bottom-right pixel lies under it and stays blue. With no bars, the fill reaches the
        // corner.
        if (c.vert && c.horz) {
            EXPECT_EQ(corner, QColor(240, 240, 240)) << "the corner between the bars is the face colour";
            EXPECT_EQ(image.pixelColor(inner.right + 1, 5), QColor(0, 0, 255)) << "left to the bar";
        } else if (c.vert) {
            EXPECT_EQ(corner, QColor(0, 0, 255)) << "under the bar: not painted";
        } else {
            EXPECT_EQ(corner, QColor(255, 0, 0)) << "no bars: the whole client";
        }
    }
}

TEST_F(FrameFixture, SmallDocumentNeedsNoBars)
{
    DocumentView doc;
    ASSERT_TRUE(doc.CreateView(&frame, 59652));
    frame.SwitchView(&doc);
    // Page and line sizes are given explicitly here. The 100 x 100 document fits, so no bar
    // appears and a page step has no range to move in.
    doc.SetScrollSizes({100, 100}, {50, 50}, {5, 5});
    EXPECT_FALSE(doc.IsScrollBarVisible(SB_VERT));
    EXPECT_FALSE(doc.IsScrollBarVisible(SB_HORZ));
    doc.Scroll(SB_VERT, SB_PAGEDOWN);
    EXPECT_EQ(doc.GetScrollPosition(), (DCPoint{0, 0}));
}

} // namespace
} // namespace ui
