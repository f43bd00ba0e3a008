// The system-call watch itself: run with it loaded, every kind of call that changes a file is
// written, by this process and by the programs it starts.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the whole log as bytes, so a line that is cut short still reaches the checks below.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(FileActWatchTest, EveryCallThatChangesAFileIsWritten)
{
    // The variable is only the sign that the watch was loaded; without it, none of the calls below
    // would be written.
    ASSERT_NE(std::getenv("DQ_FILE_ACT_WATCH"), nullptr) << "runs with the watch loaded (LD_PRELOAD)";
    char folderName[] = "/tmp/dq_watch_XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const fs::path folder = folderName;
    const fs::path log = folder / "acts.log";
    ::setenv("DQ_FILE_ACT_LOG", log.c_str(), 1);
    const auto file = [&](const char* name) { return (folder / name).string(); };
    std::ofstream(file("data")) << "some bytes to copy";

    // mkstemp fills in the six Xs in place, so the name must live in a writable buffer; the file
    // is made, then removed, for a create and an unlink.
    std::string made = file("made.XXXXXX");
    const int m = ::mkstemp(made.data());
    ASSERT_GE(m, 0);
    ::close(m);
    ::remove(made.c_str());
    fs::create_directory(file("folder"));
    ::rmdir(file("folder").c_str());
    ::link(file("data").c_str(), file("hard").c_str());
    // O_TMPFILE makes a file with no name in the folder; the linkat with AT_EMPTY_PATH below then
    // gives it the name "named".
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    ASSERT_GE(unnamed, 0);
    ::linkat(unnamed, "", AT_FDCWD, file("named").c_str(), AT_EMPTY_PATH);
    ::close(unnamed);
    ::symlink(file("data").c_str(), file("link").c_str());
    const int in = ::open(file("data").c_str(), O_RDONLY);
    const int out = ::open(file("hard").c_str(), O_RDWR);
    ASSERT_TRUE(in >= 0 && out >= 0);
    ::copy_file_range(in, nullptr, out, nullptr, 4, 0);
    ::sendfile(out, in, nullptr, 4);
    ASSERT_EQ(::pwrite(out, "x", 1, 0), 1);
    ::fallocate(out, 0, 0, 64);
    void* map = ::mmap(nullptr, 64, PROT_READ | PROT_WRITE, MAP_SHARED, out, 0);
    ASSERT_NE(map, MAP_FAILED);
    ::munmap(map, 64);
    ::fchown(out, static_cast<uid_t>(-1), static_cast<gid_t>(-1));
    ::chown(file("data").c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(-1));
    ::close(in);
    ::close(out);
    // A program started here: its acts are written too, under its own number.
    const std::string child = "rm " + file("named") + " && echo x > " + file("shell");
    ASSERT_EQ(std::system(child.c_str()), 0);
    ::unsetenv("DQ_FILE_ACT_LOG");

    const std::string acts = ReadAll(log);
    const std::string self = " " + std::to_string(::getpid()) + " ";
    // Each kind is searched with a space on both sides, so only a whole word matches.
    for (const char* act : {" create ", " unlink ", " rmdir ", " link-from ", " link-to ", " create-unnamed ",
                            " symlink ", " write-in-place ", " chown "})
        EXPECT_NE(acts.find(act), std::string::npos) << act << " missing from:\n" << acts;
    std::istringstream lines(acts);
    bool childSeen = false;
    // A line that starts with another process's number and names "named" can only come from the
    // shell's rm.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(std::to_string(::getpid()) + " ", 0) != 0 && line.find(file("named")) != std::string::npos)
            childSeen = true;
    EXPECT_TRUE(childSeen) << acts;
    fs::remove_all(folder);
}
