#pragma once
// A check of a `.dbs` file that shares no code with the engine: it reads the bytes itself and
// names every way the file departs from the layout (file header, block headers, links both
// ways, block lengths, data checks). Bytes behind the last linked block are allowed: a save cut
// before it linked its new block leaves them, and the next new block goes over them.

#include <string>
#include <vector>

// The problems found, one line each; empty for a sound file.
std::vector<std::string> CheckDbsFile(const std::string& path);
