#pragma once
// The open-window list (main frame, then every modal dialog, newest last) and the wait box that
// disables them during a long operation.

#include <cstdint>
#include <string>
#include <vector>

namespace ui { class Window; }
class CDialogWaitBox;

std::vector<ui::Window*>& WndList();

void AddToWndList(ui::Window* window);
void RemoveFromWndList(ui::Window* window);
void EnableWndList(bool enable);
// From now on every modal dialog is on the list while it runs (entered after its
// initialisation, removed when it ends), so that a wait box disables and restores it too.
void EnterModalDialogsOnWndList();

// Opens the modeless "Please wait" box; `steps` above 0 selects the multi-step display. With
// `showAfterMs`, the box opens only at its first report (a step text, a progress, a pump) once
// that long has passed: work of a few milliseconds flashes no box and disables no window.
CDialogWaitBox* ShowWaitBox(const std::string& message, bool abortAllowed, int32_t steps,
                            uint32_t showAfterMs = 0);
// Destroys the box (may be null) and enables the listed windows again, unless the box never
// opened and so disabled nothing.
void CloseWaitBox(CDialogWaitBox* box);
// Makes the "Please wait" box the box of every wait on another desk's lock (CWaitForOthers).
void InstallWaitForOthersBox();
