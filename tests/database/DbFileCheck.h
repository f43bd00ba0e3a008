#pragma once
// A check of a `.dbs` file that shares no code with the engine: it reads the bytes itself and
// names every way the file departs from the layout (file header, block headers, links both
// ways, block lengths, data checks). Bytes behind the last linked block are allowed: a save cut
// before it linked its new block leaves them, and the next new block goes over them.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The problems found, one line each; empty for a sound file.
std::vector<std::string> CheckDbsFile(const std::string& path);

// The live records a scan of the bytes for "UU" finds whole (a header naming its own location,
// a valid status and table, its data inside the file and matching its check when marked), by
// (table, subtable, key), with their data. Shares no code with the engine either.
using ScannedRecords = std::map<std::tuple<uint8_t, uint8_t, uint32_t>, std::string>;
ScannedRecords ScanWholeRecords(const std::string& path);
