#pragma once
// The program's help files as they stand in the source tree, and a file read whole.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dqtest {

inline std::filesystem::path SourceDir()
{
    return std::filesystem::path(DQ_FIXTURES_DIR).parent_path().parent_path();
}
inline std::filesystem::path HelpFile() { return SourceDir() / "app" / "help" / "Dorvalquintex.htm"; }
inline std::filesystem::path HelpContentsFile() { return SourceDir() / "app" / "help" / "Dorvalquintex.cnt"; }

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace dqtest
