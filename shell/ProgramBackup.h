#pragma once
// The program backup to diskettes: the installer on the first diskette, and a distribution zip of
// the program and its help files split over as many diskettes as it takes, with the recombination
// file that the installer reads.

#include <string>

// The installer's file name in the program folder and on the first diskette.
constexpr const char* kInstallerFileName = "install";

// The program backup of the program at `programPath` (its folder's installer, the program and its
// help files). 1 when the diskettes were written, 0 when the user stopped or a step failed.
int RunProgramBackup(const std::string& programPath);
