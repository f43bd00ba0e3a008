// The run command's program folder: outside the build folder, filled as the installer fills it,
// and left with the studio's files when the build folder is removed and built again.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kScript = std::string(DQ_FIXTURES_DIR) + "/../../scripts/install-program.sh";

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dq_progfolder_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        home_ = root_ / "home";
        build_ = root_ / "build";
        fs::create_directories(home_);
        Build("program 1");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A build folder as the build leaves it: the program and the shipped templates.
    void Build(const std::string& program, const std::string& help = "<html>help 1</html>")
    {
        Write(build_ / "app" / "Dorvalquintex", program);
        Write(build_ / "app" / "Dorvalquintex.htm", help);
        Write(build_ / "app" / "Dorvalquintex.cnt", "0 contents\n");
        fs::permissions(build_ / "app" / "Dorvalquintex", fs::perms::owner_all);
        Write(build_ / "app" / "Receipt.rtf", "{\\rtf1 shipped receipt}");
        Write(build_ / "app" / "Contract.rtf", "{\\rtf1 shipped contract}");
    }
    // Runs the script as the run command does; its exit status, and what it printed in `out`.
    int Run(std::string& out, const std::string& folder = "")
    {
        const std::string command = "HOME='" + home_.string() + "' DQ_PROGRAM_DIR= bash '" + kScript + "' '" +
                                    build_.string() + "'" + (folder.empty() ? "" : " '" + folder + "'") +
                                    " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        out.clear();
        char buf[512];
        while (fgets(buf, sizeof buf, pipe)) out += buf;
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path root_, home_, build_;
};

TEST_F(ProgramFolder, LiesInTheHomeFolderAndKeepsTheStudioFilesAcrossACleanBuild)
{
    std::string out;
    ASSERT_EQ(Run(out), 0) << out;
    const fs::path folder = home_ / "Dorvalquintex";
    EXPECT_EQ(out, folder.string() + "\n");
    EXPECT_EQ(Read(folder / "Dorvalquintex"), "program 1");
    EXPECT_TRUE((fs::status(folder / "Dorvalquintex").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(Read(folder / "Receipt.rtf"), "{\\rtf1 shipped receipt}");
    EXPECT_EQ(Read(folder / "Dorvalquintex.htm"), "<html>help 1</html>");
    EXPECT_EQ(Read(folder / "Dorvalquintex.cnt"), "0 contents\n");

    // The studio works: its database and settings, and a receipt template of its own.
    Write(folder / "STUDIO.DQD", "the studio's records");
    Write(folder / "Dorvalquintex.cfg", "LAST|STUDIO.DQD\n");
    Write(folder / "Receipt.rtf", "{\\rtf1 our receipt}");

    // Nothing changed: the program is not written again.
    struct stat before {};
    ASSERT_EQ(stat((folder / "Dorvalquintex").c_str(), &before), 0);
    ASSERT_EQ(Run(out), 0) << out;
    struct stat after {};
    ASSERT_EQ(stat((folder / "Dorvalquintex").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A clean build: the build folder goes and comes back with a new program.
    fs::remove_all(build_);
    Build("program 2", "<html>help 2</html>");
    ASSERT_EQ(Run(out), 0) << out;
    EXPECT_EQ(Read(folder / "Dorvalquintex"), "program 2");
    EXPECT_EQ(Read(folder / "Dorvalquintex.htm"), "<html>help 2</html>") << "the help is the program's";
    EXPECT_EQ(Read(folder / "STUDIO.DQD"), "the studio's records");
    EXPECT_EQ(Read(folder / "Dorvalquintex.cfg"), "LAST|STUDIO.DQD\n");
    EXPECT_EQ(Read(folder / "Receipt.rtf"), "{\\rtf1 our receipt}") << "a studio's template is kept";
    EXPECT_EQ(Read(folder / "Contract.rtf"), "{\\rtf1 shipped contract}");
}

TEST_F(ProgramFolder, RefusesAFolderInsideTheBuildFolderAndAMissingProgram)
{
    std::string out;
    EXPECT_NE(Run(out, (build_ / "app").string()), 0);
    EXPECT_NE(out.find("inside the build folder"), std::string::npos) << out;
    EXPECT_EQ(Read(build_ / "app" / "Dorvalquintex"), "program 1");

    fs::remove(build_ / "app" / "Dorvalquintex");
    EXPECT_NE(Run(out), 0);
    EXPECT_NE(out.find("has not been built"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(home_ / "Dorvalquintex" / "Dorvalquintex"));
}

}  // namespace
