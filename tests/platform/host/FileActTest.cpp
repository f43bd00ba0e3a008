// The acts that rename, replace, delete and copy act on the entry the policy judged, in the folder
// it was judged in: a file or a folder swapped in after the check is never what they change.

#include "platform/host/File.h"
#include "platform/host/FileActs.h"
#include "tests/platform/host/TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kGuarded[] = "GUARDED";

// Refuses every act on a file that holds the guarded bytes, judged on the descriptor given, else by
// the name.
class GuardPolicy : public host::IFileActPolicy {
public:
    bool Allows(const host::FileActRequest& r) override {
        return !Guarded(r.path, r.descriptor) && (r.from.empty() || r.fromStays || !Guarded(r.from, r.fromDescriptor));
    }

private:
    static bool Guarded(const std::string& path, int descriptor) {
        char bytes[sizeof kGuarded - 1] = {};
        if (descriptor >= 0) {
            if (::pread(descriptor, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return false;
            return std::string(bytes, sizeof bytes) == kGuarded;
        }
        return dqtest::ReadBytes(path) == kGuarded;
    }
};

class FileActTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_ / "work");
        fs::create_directory(dir_ / "studio");
        dir_.Write("work/x.txt", "plain");
        dir_.Write("work/new.txt", "new");
        dir_.Write("source.txt", "copied");
        dir_.Write("studio/x.txt", kGuarded);
        previous_ = host::InstallFileActPolicy(&policy_);
    }
    void TearDown() override {
        host::SetFileActWatch(nullptr);
        host::InstallFileActPolicy(previous_);
    }

    hosttest::TempFolder dir_;
    GuardPolicy policy_;
    host::IFileActPolicy* previous_ = nullptr;
};

// Acts × swaps made right after the policy allowed the act: the entry swapped for the guarded file,
// or the folder swapped for a link to the folder that holds it. The guarded file stays where it
// is, with its bytes; an act whose entry was swapped is refused, one whose folder was swapped is
// made in the folder judged.
TEST_F(FileActTest, AnEntryOrFolderSwappedAfterTheCheckIsNotActedOn) {
    const std::string work = dir_ / "work";
    struct Act {
        const char* what;
        std::function<bool()> run;
    };
    const std::vector<Act> acts = {
        {"delete", [&] { return host::DeleteFile(work + "/x.txt"); }},
        {"rename", [&] { return host::RenameFile(work + "/x.txt", work + "/y.txt"); }},
        {"replace", [&] { return host::ReplaceFile(work + "/new.txt", work + "/x.txt"); }},
        {"copy over", [&] { return host::CopyFile(dir_ / "source.txt", work + "/x.txt", false); }},
    };
    struct Swap {
        const char* what;
        std::function<void()> make;
        std::string guarded;  // where the guarded file is after the swap
        bool acts;            // whether the act goes ahead (on the entry judged)
    };
    const std::vector<Swap> swaps = {
        {"entry swapped for the guarded file",
         [&] {
             fs::rename(work + "/x.txt", work + "/x.away");
             fs::rename(dir_ / "studio/x.txt", work + "/x.txt");
         },
         work + "/x.txt", false},
        {"folder swapped for a link to the guarded file's folder",
         [&] {
             fs::rename(work, dir_ / "work.away");
             fs::create_directory_symlink(dir_ / "studio", work);
         },
         dir_ / "studio/x.txt", true},
    };
    for (const Act& act : acts) {
        for (const Swap& swap : swaps) {
            SCOPED_TRACE(std::string(act.what) + ", " + swap.what);
            bool swapped = false;
            host::SetFileActWatch([&](const host::FileActRequest& r, bool allowed) {
                if (swapped || !allowed ||
                    (fs::path(r.path).filename() != "x.txt" && fs::path(r.from).filename() != "x.txt"))
                    return;
                swapped = true;
                swap.make();
            });
            const bool done = act.run();
            host::SetFileActWatch(nullptr);
            EXPECT_TRUE(swapped);
            EXPECT_EQ(done, swap.acts);
            EXPECT_EQ(dqtest::ReadBytes(swap.guarded), kGuarded);
            std::vector<std::string> studio;
            for (const auto& e : fs::directory_iterator(dir_ / "studio")) studio.push_back(e.path().filename());
            if (swap.acts) {
                EXPECT_EQ(studio, std::vector<std::string>{"x.txt"}) << "nothing made beside it";
            }
            // Back as it was for the next case.
            std::error_code ec;
            if (fs::is_symlink(work)) fs::remove(work);
            if (fs::exists(dir_ / "work.away")) {
                fs::remove_all(work, ec);
                fs::rename(dir_ / "work.away", work);
            }
            for (const std::string& folder : {work, dir_ / "studio"}) {
                fs::remove_all(folder);
                fs::create_directory(folder);
            }
            dir_.Write("studio/x.txt", kGuarded);
            dir_.Write("work/x.txt", "plain");
            dir_.Write("work/new.txt", "new");
        }
    }
}

// With nothing swapped the acts go ahead, and leave nothing beside their files.
TEST_F(FileActTest, TheActsJudgedGoAheadAndLeaveNothingBeside) {
    const std::string work = dir_ / "work";
    EXPECT_TRUE(host::CopyFile(dir_ / "source.txt", work + "/x.txt", false));
    EXPECT_EQ(dir_.Read("work/x.txt"), "copied");
    EXPECT_FALSE(host::CopyFile(dir_ / "source.txt", work + "/x.txt", true));
    EXPECT_EQ(host::LastFileError(), host::FileError::Exists);
    EXPECT_TRUE(host::ReplaceFile(work + "/new.txt", work + "/x.txt"));
    EXPECT_EQ(dir_.Read("work/x.txt"), "new");
    EXPECT_TRUE(host::RenameFile(work + "/x.txt", work + "/y.txt"));
    EXPECT_TRUE(host::DeleteFile(work + "/y.txt"));
    EXPECT_FALSE(host::DeleteFile(work + "/y.txt"));
    EXPECT_EQ(host::LastFileError(), host::FileError::NotFound);
    EXPECT_TRUE(fs::is_empty(work));
    // The guarded file itself, by its name or through a link: refused, as it was.
    fs::create_symlink(dir_ / "studio", dir_ / "alias");
    EXPECT_FALSE(host::DeleteFile(dir_ / "alias/x.txt"));
    EXPECT_FALSE(host::CopyFile(dir_ / "source.txt", dir_ / "studio/x.txt", false));
    EXPECT_FALSE(host::RenameFile(dir_ / "studio/x.txt", work + "/x.txt"));
    EXPECT_EQ(host::LastFileError(), host::FileError::AccessDenied);
    EXPECT_EQ(dir_.Read("studio/x.txt"), kGuarded);
}

}  // namespace
