// Fuzz target for damaged database files: the input is the file behind a file header area of
// zeros. The file is opened read-only and every walk that only reports runs over it: the header
// searches, the list test without repair, the comparison of the methods, the block
// descriptions. None may write: the file must end as it began (a write to the read-only handle
// would fail, and is caught by the comparison as well).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/DbEngine.h"
#include "platform/host/File.h"
#include "platform/ui/TestHooks.h"

namespace {

class ReadOnlyEngine : public CDbEngine {
public:
    bool OpenReadOnly(const std::string& path)
    {
        return m_File.Open(path, host::File::Access::ReadOnly, host::File::Disposition::OpenExisting);
    }
};

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string& FilePath()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/dq_dbfile_fuzz_XXXXXX";
        const char* folder = mkdtemp(pattern);
        return std::string(folder ? folder : "/tmp") + "/fuzz.dbs";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui::test::EnsureApplication();
        return true;
    }();
    (void)ready;
    ui::test::ResetHooks().scriptMessageBoxes = true;
    std::string bytes(LOC_START_TABLES, '\0');
    bytes.append(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ReadOnlyEngine db;
    if (!db.OpenReadOnly(FilePath())) return 0;
    std::vector<uint32_t> locs;
    db.FindAllHeaders(locs, nullptr);
    for (uint32_t loc : locs) (void)db.GetBlockDescription(loc);
    std::vector<uint32_t> found;
    db.FindHeadersByBackwardLink(found, nullptr, LOC_NONE);
    db.FindHeadersFromDelimiters(found, nullptr, 0);
    std::vector<uint32_t> leftOut;
    db.AddHeadersLeftOut(found, leftOut);
    std::vector<std::string> report;
    for (char method : {'F', 'B', 'D', 'a'}) db.TestAndRepairHeaders(method, 0, report);
    db.AnalyzeHeaderSearches(report);
    if (ReadWhole(FilePath()) != bytes) __builtin_trap();
    return 0;
}
