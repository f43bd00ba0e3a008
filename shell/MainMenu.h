#pragma once
// The launcher's main menu (resource 104); the enabling rule of each of its commands is in the
// command table of every window (widgets/CommandTable.h).

#include "widgets/CommandTable.h"

#include <cstdint>

// Registers menu 104 with the ui layer (once; again is harmless).
void RegisterMainMenu();
// The rule of a command of menu 104, or null for an id the menu does not have.
const stMenuCommand* FindMainMenuCommand(int id);
// The access level launcher button k (k = column * 8 + row) needs: that of the command doing the
// same work; 0 for the exit and help buttons.
uint8_t LauncherButtonLevel(int k);
// Whether the work of launcher button k (k = column * 8 + row) is built: the built flag of the
// menu command that does the same work, false for a button whose work is not built yet. A button
// that is not built stays greyed, as its command does in the menu.
bool IsLauncherButtonBuilt(int k);
