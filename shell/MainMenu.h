#pragma once
// The launcher's main menu (resource 104); the enabling rule of each of its commands is in the
// command table of every window (widgets/CommandTable.h).

#include "widgets/CommandTable.h"

#include <cstdint>

// Registers menu 104 with the ui layer (once; again is harmless).
void RegisterMainMenu();
// The rule of a command of menu 104, or null for an id the menu does not have.
const stMenuCommand* FindMainMenuCommand(int id);
// Launcher button k (k = column * 8 + row): its id, which is its row of the launcher's window.
inline int LauncherButtonId(int k) { return 180 + k; }
// The access level launcher button k needs: its row's; 0 for the exit and help buttons.
uint8_t LauncherButtonLevel(int k);
// Whether the work of launcher button k is built: its row's built flag. A button that is not built
// stays greyed.
bool IsLauncherButtonBuilt(int k);
