#pragma once
// The rule a frame's dispatch asks before a command runs. The program installs one policy; the
// layer knows only the menu each frame has loaded and the command's id. With a policy installed,
// a frame with a menu greys every command whose rule does not hold now and runs none that its
// menu's window does not list, from the menu, a key or code that sends it (FrameWindow::SendCommand).

namespace ui {

class Window;

class CommandPolicy {
public:
    virtual ~CommandPolicy() = default;
    // Whether the window of the menu has the command at all.
    virtual bool Lists(int menuId, int id) const = 0;
    // Whether its rule holds now, for its enabling; asks nothing.
    virtual bool Holds(int menuId, int id) const = 0;
    // The rule checked again as the command is about to run; false after telling the user why.
    virtual bool MayRun(int menuId, int id) const = 0;
    // The dispatch: the command's rule checked now and, when it holds, its handler run on
    // `target`. True when the window has a handler for the id (run or refused).
    virtual bool Run(int menuId, int id, Window& target) const = 0;
};

// Installs the policy (null: none; every command runs as its window's handlers decide).
void SetCommandPolicy(const CommandPolicy* policy);
const CommandPolicy* GetCommandPolicy();

} // namespace ui
