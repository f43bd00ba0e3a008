/*
 * Tests the layer's windows, dialogs, message boxes and host helpers as they run under Qt.
 * Recorder keeps what a window receives, and SelfEnding is a modal dialog that closes itself from
 * a message posted by a thread or from a timer, so DoModal returns a known code. The tests cover
 * posted messages and timers reaching windows on the main thread, including inside modal loops and
 * desk waits, and manual timers fired by the test. They also cover message box buttons and
 * scripted answers, nested wait cursors, typed characters, pointer shapes and the scroll box's
 * look. Flags on the fixture's hooks switch timers to manual and script the boxes, and the hooks
 * also hold recorded beeps and failures.
 */
#include "UiFixture.h"

#include "platform/host/Beep.h"
#include "platform/host/DeskWait.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A user message whose wParam carries a number; SelfEnding ends with that number as the dialog's
// result.
constexpr uint32_t kMsgPing = ui::WM_USER + 4;

// Records the messages and timer ticks it receives, with the thread that ran them.
class Recorder : public ui::Window {
public:
    // Messages are appended in the order they are delivered. onMainThread only ever goes from true
    // to false, so a single message run off the constructing thread fails the check for good.
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        messages.push_back({message, wParam});
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        return 0;
    }
    void OnTimer(uint32_t id) override { ticks.push_back(id); }

    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    std::vector<uint32_t> ticks;
    // Taken when the Recorder is built, so the thread check is only meaningful for Recorders built
    // on the main thread.
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
};

// A modal dialog that ends itself from a posted message or a timer.
const ui::DialogTemplate kEmpty{100, "Empty", 0, 0, {{ui::Ctl::Button, ui::IDCANCEL, "Cancel"}}};

class SelfEnding : public ui::Dialog {
public:
    SelfEnding() : ui::Dialog(kEmpty) {}
    // The base setup runs first. After it, either timer 7 fires after 10 ms or a thread posts
    // kMsgPing with 41 after 20 ms; whichever runs decides the DoModal result. Timer 99 ends the
    // dialog with -1, so a message or tick that never arrives shows up as a wrong result rather
    // than a hung test.
    bool OnInitDialog() override
    {
        ui::Dialog::OnInitDialog();
        if (useTimer) {
            SetTimer(7, 10);
        } else {
            // The thread uses this, so the destructor joins it before the dialog's members go
            // away.
            poster = std::thread([this]() {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                PostMessage(kMsgPing, 41);
            });
        }
        // A guard against a loop that never ends: the dialog gives up after five seconds.
        SetTimer(99, 5000);
        return true;
    }
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        if (message == kMsgPing) {
            onMainThread = std::this_thread::get_id() == mainThread;
            EndDialog(static_cast<int>(wParam));
        }
        return 0;
    }
    // Timer 7 is killed before ending so it cannot tick again while the loop winds down. It
    // records the override cursor at that moment (arrow when there is none), which the wait cursor
    // test checks, and ends with 42.
    void OnTimer(uint32_t id) override
    {
        if (id == 7) {
            KillTimer(7);
            const QCursor* c = QApplication::overrideCursor();
            shapeWhileOpen = c ? c->shape() : Qt::ArrowCursor;
            EndDialog(42);
        } else if (id == 99) {
            EndDialog(-1);
        }
    }
    ~SelfEnding() override
    {
        if (poster.joinable()) poster.join();
    }

    bool useTimer = false;
    bool onMainThread = false;
    // Starts as a shape neither test expects, so an OnTimer that never ran shows as a mismatch.
    Qt::CursorShape shapeWhileOpen = Qt::BlankCursor;
    std::thread poster;
    std::thread::id mainThread = std::this_thread::get_id();
};

using WindowTest = UiTest;

// All 50 posts finish before any pumping, then the test pumps up to 100 times until they are in.
// Each wParam equal to its index proves the order 0 to 49 was kept.
TEST_F(WindowTest, MessagesPostedFromThreadsArriveInOrderOnTheMainThread)
{
    Recorder window;
    std::thread a([&window]() {
        for (uintptr_t i = 0; i < 50; ++i) window.PostMessage(kMsgPing, i);
    });
    a.join();
    for (int tries = 0; tries < 100 && window.messages.size() < 50; ++tries)
        ui::Application::PumpMessages();
    ASSERT_EQ(window.messages.size(), 50u);
    for (uintptr_t i = 0; i < 50; ++i) EXPECT_EQ(window.messages[i].second, i);
    EXPECT_TRUE(window.onMainThread);
}

TEST_F(WindowTest, MessageForADestroyedWindowIsDropped)
{
    auto window = std::make_unique<Recorder>();
    window->PostMessage(kMsgPing, 1);
    // The message is still queued when its window goes away; passing means the pump skipped it
    // without a crash.
    window.reset();
    ui::Application::PumpMessages();  // must not touch the destroyed object
    SUCCEED();
}

TEST_F(WindowTest, PostedMessageIsHandledWhileAModalDialogRuns)
{
    SelfEnding dialog;
    // Getting 41 back proves the message posted from the thread was handled inside the dialog's
    // own modal loop.
    EXPECT_EQ(dialog.DoModal(), 41);
    EXPECT_TRUE(dialog.onMainThread);
}

TEST_F(WindowTest, TimerFiresInsideAModalLoop)
{
    SelfEnding dialog;
    dialog.useTimer = true;
    EXPECT_EQ(dialog.DoModal(), 42);
}

// With manualTimers a 1 ms timer does not tick even after 5 ms and a pump. FireTimer delivers it
// once and returns true. Once the timer is killed, FireTimer and a second KillTimer both return
// false.
TEST_F(WindowTest, ManualTimersFireOnlyWhenTheTestSaysSo)
{
    hooks->manualTimers = true;
    Recorder window;
    window.SetTimer(3, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ui::Application::PumpMessages();
    EXPECT_TRUE(window.ticks.empty());
    EXPECT_TRUE(ui::test::FireTimer(window, 3));
    EXPECT_EQ(window.ticks, std::vector<uint32_t>{3});
    EXPECT_TRUE(window.KillTimer(3));
    EXPECT_FALSE(ui::test::FireTimer(window, 3));
    EXPECT_FALSE(window.KillTimer(3));
}

// The platform's box: the style's buttons in order, the result the id of the one pressed.
// Inside a wait for another desk the program's posted messages and timers are kept, whatever
// pumps meanwhile, and delivered in order once the outermost wait has ended (a timer once);
// a window marked as no part of the program, and a timer marked to end it, are served inside.
TEST_F(WindowTest, AWaitForAnotherDeskKeepsMessagesAndTimersUntilItEnds)
{
    // The harness window is served during waits and so is the program's timer 4. Timer 3 and the
    // program's messages are kept until the outer wait ends.
    hooks->manualTimers = true;
    Recorder program, harness;
    harness.ServeDuringDeskWaits(true);
    program.SetTimer(3, 1);
    program.SetTimer(4, 1);
    program.ServeTimerDuringDeskWaits(4);
    std::vector<int> order;
    {
        host::DeskWait outer;
        program.PostMessage(kMsgPing, 1);
        harness.PostMessage(kMsgPing, 2);
        // Only the harness gets its message here; message 1 for the program is kept.
        ui::Application::PumpMessages();
        {
            host::DeskWait inner;
            program.PostMessage(kMsgPing, 3);
            ui::Application::WaitForMessages(1);
            ui::test::FireTimer(program, 3);
            // Two firings of timer 3 during the wait are kept as a single tick.
            ui::test::FireTimer(program, 3);
            // Timer 4 ticks at once because it is marked to be served during waits.
            ui::test::FireTimer(program, 4);
            host::DeskWait::RunAfter([&] { order.push_back(static_cast<int>(program.messages.size())); });
        }
        // The inner wait has ended but the outer one has not, so nothing kept is released yet.
        ui::Application::PumpMessages();
        EXPECT_TRUE(program.messages.empty());
        EXPECT_EQ(program.ticks, std::vector<uint32_t>{4});
        EXPECT_EQ(harness.messages.size(), 1u);
        EXPECT_TRUE(order.empty());
        // Four things are kept: messages 1 and 3, one tick of timer 3 and the RunAfter work.
        EXPECT_EQ(host::DeskWait::Kept(), 4u);
    }
    // Kept work is released only once the outermost wait ends, so the test pumps until both
    // messages and both ticks arrive.
    for (int tries = 0; tries < 100 && (program.messages.size() < 2 || program.ticks.size() < 2); ++tries)
        ui::Application::PumpMessages();
    ASSERT_EQ(program.messages.size(), 2u);
    EXPECT_EQ(program.messages[0].second, 1u);
    EXPECT_EQ(program.messages[1].second, 3u);
    // Timer 4 came during the wait and timer 3 after it, so the order is 4 then 3.
    EXPECT_EQ(program.ticks, (std::vector<uint32_t>{4, 3}));
    // The kept work ran after the messages kept before it.
    EXPECT_EQ(order, std::vector<int>{2});
    EXPECT_EQ(host::DeskWait::Kept(), 0u);
}

TEST_F(WindowTest, MessageBoxStyleBitsGiveTheirButtonsAndResults)
{
    struct Case {
        uint32_t style;
        int buttons;
        int pressed;  // index of the button pressed
        int result;
    };
    const Case cases[] = {
        {ui::MB_OK, 1, 0, ui::IDOK},         {ui::MB_OKCANCEL, 2, 1, ui::IDCANCEL},
        {ui::MB_YESNO, 2, 0, ui::IDYES},     {ui::MB_YESNO, 2, 1, ui::IDNO},
        {ui::MB_YESNOCANCEL, 3, 2, ui::IDCANCEL}, {ui::MB_YESNOCANCEL, 3, 1, ui::IDNO},
    };
    for (const Case& c : cases) {
        int seen = -1;
        // Runs once the box's modal loop has started. It counts the buttons and clicks the one
        // whose text matches the chosen index; the Yes and No texts carry an ampersand. If no box
        // is active, seen stays -1 and the count check fails.
        QTimer::singleShot(0, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            const QList<QAbstractButton*> buttons = box->buttons();
            seen = static_cast<int>(buttons.size());
            const QStringList order = c.style == ui::MB_OK ? QStringList{"OK"}
                                    : c.style == ui::MB_OKCANCEL ? QStringList{"OK", "Cancel"}
                                    : c.style == ui::MB_YESNO ? QStringList{"&Yes", "&No"}
                                                              : QStringList{"&Yes", "&No", "Cancel"};
            for (QAbstractButton* b : buttons)
                if (b->text() == order[c.pressed]) b->click();
        });
        EXPECT_EQ(ui::MessageBox("Question?", c.style), c.result) << "style " << c.style;
        EXPECT_EQ(seen, c.buttons) << "style " << c.style;
    }
}

// A short message still opens wide enough for its whole title in a bold title font.
TEST_F(WindowTest, MessageBoxIsWideEnoughForItsTitle)
{
    int width = 0;
    QTimer::singleShot(0, [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        width = box->width();
        box->buttons().front()->click();
    });
    const std::string title = "Dorvalquintex - Studio of the Dance, Springfield";
    ui::MessageBox("Code 999 not recognized.", ui::MB_OK, title);
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The box must be at least the title's bold width plus 100 pixels wide.
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title)) + 100);
}

TEST_F(WindowTest, ScriptedMessageBoxesRecordTextsAndFlagTheUnexpected)
{
    hooks->scriptMessageBoxes = true;
    // Answers are used in order, one per box.
    hooks->messageBoxAnswers = {ui::IDNO, ui::IDOK};
    EXPECT_EQ(ui::MessageBox("Continue?", ui::MB_YESNO), ui::IDNO);
    EXPECT_EQ(ui::MessageBox("Done.", ui::MB_OK), ui::IDOK);
    EXPECT_EQ(hooks->messageBoxTexts, (std::vector<std::string>{"Continue?", "Done."}));
    EXPECT_EQ(hooks->messageBoxes[0].style, ui::MB_YESNO);
    EXPECT_EQ(hooks->messageBoxes[0].caption, "Dorvalquintex");

    // Unexpected: answered with the first button and reported.
    EXPECT_EQ(ui::MessageBox("Surprise", ui::MB_YESNO), ui::IDYES);
    // An answer the box does not offer is reported too.
    hooks->messageBoxAnswers = {ui::IDYES};
    // IDYES is not a button of MB_OK, so this records the second failure.
    ui::MessageBox("Only OK", ui::MB_OK);
    ASSERT_EQ(hooks->failures.size(), 2u);
    EXPECT_NE(hooks->failures[0].find("Surprise"), std::string::npos);
    // Both failures were expected, so they are cleared before the test ends.
    hooks->failures.clear();
}

}  // namespace

namespace {

Qt::CursorShape OverrideShape()
{
    // With no override cursor set, the arrow counts as the shape.
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

// The wait cursor keeps a depth. The first begin sets the override and the last end removes it,
// and an end at depth 0 is ignored. While a modal dialog is up the shape is the arrow, and it is
// restored afterwards. A begin or end made on another thread shows only after the main thread
// pumps.
TEST_F(WindowTest, WaitCursorShowsFromFirstBeginToLastEndAlsoFromAThread)
{
    ASSERT_EQ(host::WaitCursorDepth(), 0);
    {
        host::WaitCursor outer;
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        {
            host::WaitCursor inner;
            EXPECT_EQ(host::WaitCursorDepth(), 2);
        }
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor) << "an inner end keeps it";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    host::EndWaitCursor();
    EXPECT_EQ(host::WaitCursorDepth(), 0) << "an end without a begin does nothing";

    {
        host::WaitCursor waiting;
        SelfEnding dialog;
        dialog.useTimer = true;
        EXPECT_EQ(dialog.DoModal(), 42);
        EXPECT_EQ(dialog.shapeWhileOpen, Qt::ArrowCursor) << "a dialog asks under the arrow";
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor) << "and the wait cursor comes back";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    std::thread([] { host::BeginWaitCursor(); }).join();
    ui::Application::PumpMessages();
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    std::thread([] { host::EndWaitCursor(); }).join();
    ui::Application::PumpMessages();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, BeepsAreRecordedAndWindowsTakeTheirPointerShape)
{
    host::Beep(1000, 1000);
    EXPECT_EQ(hooks->beeps, (std::vector<std::pair<uint32_t, uint32_t>>{{1000, 1000}}));

    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 100, 100}, 0));
    EXPECT_EQ(w.GetCursorShape(), ui::CursorShape::Arrow);
    // SizeWE appears on the widget as Qt's SizeHorCursor.
    w.SetCursorShape(ui::CursorShape::SizeWE);
    EXPECT_EQ(w.GetCursorShape(), ui::CursorShape::SizeWE);
    EXPECT_EQ(w.GetWidget()->cursor().shape(), Qt::SizeHorCursor);
    w.SetCursorShape(ui::CursorShape::Arrow);
    EXPECT_EQ(w.GetCursorShape(), ui::CursorShape::Arrow);
}

// A key's letter reaches the window as its Windows-1252 character; a letter Windows-1252 cannot
// hold reaches it as none, never as '?'.
TEST_F(WindowTest, KeysTypeTheirWindows1252Character)
{
    struct Typist : ui::Window {
        bool OnChar(unsigned char ch) override
        {
            chars.push_back(ch);
            return true;
        }
        std::vector<unsigned char> chars;
    } w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 100, 100}, 0));
    // Five keys are sent but four characters are expected: the third has no Windows-1252 form and
    // gives no OnChar, while a typed '?' still arrives as '?'.
    for (const char* typed : {"a", "\xC3\xA9", "\xC5\x81", "\xE2\x82\xAC", "?"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(typed));
        QApplication::sendEvent(w.GetWidget(), &press);
    }
    EXPECT_EQ(w.chars, (std::vector<unsigned char>{'a', 0xE9, 0x80, '?'}));
}

}  // namespace

namespace {

// The scroll box is drawn so that it stands out from its track: a clerk tells at a glance
// where in the list the window is.
TEST_F(WindowTest, ScrollBoxStandsOutFromItsTrack)
{
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setPageStep(20);
    // With range 0 to 100, a page of 20 and value 0, the box sits at the top and the track below
    // it is empty.
    bar.setValue(0);
    bar.resize(16, 300);
    const QImage image = bar.grab().toImage();
    // Rows are given on a 300-high scale and mapped to the grabbed image, which can be taller at a
    // higher pixel ratio; on a 600-high image, row 40 reads pixel 80. Only the middle column is
    // sampled.
    auto lightness = [&](int y) { return QColor(image.pixel(image.width() / 2, y * image.height() / 300)).lightness(); };
    // The box near the top (past the arrow), the track near the bottom.
    EXPECT_GT(std::abs(lightness(40) - lightness(250)), 60) << lightness(40) << " " << lightness(250);
}

}  // namespace
