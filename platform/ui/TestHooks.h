#pragma once
// Test hooks of the window layer: always compiled, inert until a test sets them. They let a test
// run dialogs and message boxes without a person and without a display (Qt's offscreen platform):
//
//   ui::test::EnsureApplication();            // once per test program, in SetUp
//   ui::test::Hooks& h = ui::test::ResetHooks();
//   h.scriptMessageBoxes = true;
//   h.messageBoxAnswers = {ui::IDYES};
//   h.driveDialogs = true;
//   h.dialogScripts.push_back([](ui::Dialog& d) {
//       ui::test::SetText(d, 1005, "SECRET");
//       ui::test::Click(d, ui::IDOK);           // ends it through OnOK
//   });
//   EXPECT_EQ(dlg.DoModal(), ui::IDOK);
//   EXPECT_THAT(h.messageBoxTexts, ...);
//   EXPECT_TRUE(h.failures.empty());
//
// Whatever the hooks find wrong (a message box or dialog that no script expected, a script that
// left its dialog open, an answer the box does not offer) is appended to `failures`; a test
// fixture checks it is empty at the end.

#include "platform/ui/Messages.h"
#include "platform/ui/PageModel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class Dialog;
class Window;

namespace test {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    uint32_t style = 0;
    int answer = 0;
};

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string initialPath;
    std::string filter;
    // Whether the dialog, as shown, would have let its user delete, rename or make files
    // (recorded while inspectFileDialogs is set).
    bool offersFileChanges = false;
};

struct Hooks {
    // Message boxes: while set, no box is shown; each takes the next answer and is recorded.
    // With no answer left the box is unexpected: recorded as a failure, answered with its first
    // button.
    bool scriptMessageBoxes = false;
    // With this set, an unexpected box is closed as Escape closes it (Cancel, else No) instead.
    bool declineUnexpectedBoxes = false;
    std::deque<int> messageBoxAnswers;
    std::vector<std::string> messageBoxTexts;
    std::vector<MessageBoxRecord> messageBoxes;
    // Called with each scripted box's text while the box is open, before it takes its answer (a
    // test lands another desk's change while a question waits).
    std::function<void(const std::string& text)> onMessageBox;

    // Modal dialogs: while set, DoModal builds and initialises the dialog, then runs the next
    // script with it instead of waiting. The script sets controls, clicks, presses keys and ends
    // the dialog; nested dialogs (opened by what the script does) take the following scripts.
    // With no script left the dialog is unexpected: a failure, ended with IDCANCEL. A script that
    // leaves its dialog open is a failure too; the dialog then ends with IDCANCEL.
    bool driveDialogs = false;
    std::deque<std::function<void(Dialog&)>> dialogScripts;
    std::vector<int> dialogsRun;  // template ids, in the order DoModal ran them
    // Modal frames (top-level windows that run their own loop until closed, as the rich-text
    // viewer does): while driveDialogs is set, the loop runs the next frame script with the
    // window instead of waiting. With none left: a failure. A script that leaves the window's
    // loop running is a failure too; the loop then ends.
    std::deque<std::function<void(Window&)>> frameScripts;

    // Timers: while set, SetTimer starts no real timer; the test fires them with FireTimer.
    bool manualTimers = false;

    // File dialogs (the common open and save dialogs): while set, each takes the next answer, a
    // path, or "" for the user's Cancel. With none left: a failure and Cancel.
    bool scriptFileDialogs = false;
    std::deque<std::string> fileDialogAnswers;
    std::vector<FileDialogRequest> fileDialogRequests;
    // While set, each scripted file dialog is also built as it would be shown and looked at: one
    // that would let its user delete, rename or make a file is a failure.
    bool inspectFileDialogs = true;

    // Tones asked for through host::Beep (frequency, duration), in order.
    std::vector<std::pair<uint32_t, uint32_t>> beeps;

    // Layouts: while set, every dialog a driven DoModal or Create shows is measured
    // (LayoutFaults); what does not fit is a failure.
    bool checkLayouts = false;
    // Every fault the measuring found, also kept when a test forgets its failures.
    std::vector<std::string> layoutFaults;

    std::vector<std::string> failures;
};

// The one set of hooks.
Hooks& GetHooks();
// Puts every hook back to inert and returns them.
Hooks& ResetHooks();
// Records a failure (for hook users elsewhere in the layer, such as the common dialogs).
void AddFailure(const std::string& what);

// Makes the application object once per program on Qt's offscreen platform (sets
// QT_QPA_PLATFORM=offscreen unless already set). The object lives as long as the process and is
// never destroyed: windows that tests keep in statics may outlive every other object, and Qt's
// own statics are torn down at exit in an order no destructor of ours could follow. Test
// programs end normally (GoogleTest's own main).
void EnsureApplication();
// Deletes the windows destroyed since, as the program's message loop does once the handler
// that destroyed them has returned. For code that runs without that loop (tests, benchmarks),
// from outside any window's handler.
void DeleteDestroyedWindows();

// What does not fit in a shown top-level window, one line each: the window larger than a
// 1024 x 768 screen, a control that lies outside it, a button's, check box's, radio button's or
// label's text wider or taller than its control in the window's font. Controls in a scrolled area
// and hidden controls are not counted.
std::vector<std::string> LayoutFaults(Window& window);
// Records the window's LayoutFaults as failures while checkLayouts is set (the layer calls it
// when a dialog is shown).
void CheckLayout(Window& window);

// Chooses the command in the window's system menu, as the user does; false when it has no such
// item.
bool ChooseSystemMenuItem(Window& window, uint32_t command);

// Actions as the user would take them, on a created dialog's control `id`; each sends the
// notification the user's action sends. False when there is no such control.
bool SetText(Dialog& dialog, int id, const std::string& text);  // types the text (EN_CHANGE)
// Types UTF-8 text into an edit (or an editable combo box) key by key at its caret, as the
// keyboard does: letters Windows-1252 cannot hold can be typed this way.
bool TypeUtf8(Dialog& dialog, int id, const std::string& utf8);
bool Click(Dialog& dialog, int id);            // button, check box, radio (BN_CLICKED)
bool SelectItem(Dialog& dialog, int id, int index);  // list or combo box (LBN/CBN_SELCHANGE)
bool ToggleItem(Dialog& dialog, int id, int index);  // multiple-selection list box line
bool DoubleClickItem(Dialog& dialog, int id, int index);  // list box (LBN_DBLCLK)
bool SpinStep(Dialog& dialog, int id, int delta);
// Gives control `id` the keyboard focus, activating its window first so that the focus messages
// (OnSetFocus, OnKillFocus) arrive as they do on a desk.
bool Focus(Dialog& dialog, int id);
// A left click at a client point of the window (a list box: of its list area), with MK_SHIFT and
// MK_CONTROL held as `keys` says, through the whole path: PreTranslateMessage, the window's
// handlers, then the control's own behaviour. False when the window has no screen window.
bool ClickAt(Window& window, int x, int y, uintptr_t keys = 0);
// A left-button drag: press at (x1, y1), move to (x2, y2) with the button held, release there.
bool DragAt(Window& window, int x1, int y1, int x2, int y2);
// A left double click at a client point: press, release, double-click press, release.
bool DoubleClickAt(Window& window, int x, int y);
// A right click (press and release of the right button) at a client point.
bool RightClickAt(Window& window, int x, int y);
// Runs the window's paint message now with a recording DC of its client size at screen resolution
// (96 pixels per inch) and gives what its OnPaint drew; an empty page when it draws natively.
RecordedPage RecordPaint(Window& window);
// A key press and release to the window with the focus inside `window` (the window itself when
// none), as from the keyboard: passes PreTranslateMessage (WM_KEYDOWN, WM_CHAR, WM_KEYUP), the
// window's handlers and the dialog key handling.
void PressKey(Window& window, int vk);
// The same with Ctrl held; as from the keyboard, the window's accelerators see it first.
void PressCtrlKey(Window& window, int vk);
// The same with Alt held: PreTranslateMessage sees WM_SYSKEYDOWN (and no WM_CHAR).
void PressAltKey(Window& window, int vk);
// The same with Shift held (Shift+Tab arrives as the back-tab key, as from the keyboard).
void PressShiftKey(Window& window, int vk);
// The close box of a top-level window.
void CloseBox(Window& window);
// Chooses the command from the frame's menu bar as the user does with the mouse or Alt and the
// letters: the menu holding it opens, closes again, then the command runs. False when no item
// of the bar has the id or it is disabled.
bool ChooseMenuItem(Window& frame, int id);
// Turns the mouse wheel over a client point of the window by `notches` (positive: away from the
// user, upwards), as from the mouse.
bool WheelAt(Window& window, int x, int y, int notches);
// A view's scroll bar as it stands on the screen.
struct ScrollBarState {
    bool visible = false;
    int minimum = 0, maximum = 0, value = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // in the window's client pixels
};
ScrollBarState GetScrollBarState(Window& window, bool vertical);
// Drags the scroll box of the window's bar to `value` with the mouse and lets it go.
bool DragScrollBox(Window& window, bool vertical, int value);
// Clicks the arrow of the window's bar with the mouse (forward: the down or right arrow).
bool ClickScrollArrow(Window& window, bool vertical, bool forward);
// Runs the timer's handler now; false when the window has no such timer.
bool FireTimer(Window& window, uint32_t id);

}  // namespace test
}  // namespace ui
