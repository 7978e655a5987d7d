// The folders of the tests and benchmarks do not outlive them for good: a
// process killed with SIGKILL leaves its folder (no destructor runs), and
// the next folder made on the machine removes it, never a folder whose
// process still runs.
#include "held_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_dir.h"

namespace tarvo {
namespace {

// A process of its own that makes a held folder with a file in it, says its
// path, and waits to be killed.
struct Holder {
    pid_t pid = -1;
    std::string path;
    explicit Holder(const std::string& prefix, bool keep = false) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            HeldFolder folder(prefix);
            std::ofstream(folder.Path() + "/store.PRD") << "a big store";
            // A file beside it under its name, as a program's output is.
            std::ofstream(folder.Path() + ".out") << "what the program said";
            const std::string said = folder.Path() + "\n";
            if (keep) folder.Keep();
            (void)!::write(out[1], said.data(), said.size());
            for (;;) ::pause();
        }
        ::close(out[1]);
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0) {
            path.append(buf, static_cast<std::size_t>(n));
            if (path.back() == '\n') break;
        }
        ::close(out[0]);
        if (!path.empty()) path.pop_back();
    }
    void Kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Holder() { Kill(); }
};

TEST(HeldFolderTest, AKilledProcesssFolderGoesAtTheNextFolderMadeAndALiveOnesStays) {
    Holder killed("tarvo-bench-master"), running("tarvo-bench-master"), kept("tarvo-bench-master", true);
    ASSERT_FALSE(killed.path.empty());
    ASSERT_FALSE(running.path.empty());
    ASSERT_FALSE(kept.path.empty());
    EXPECT_EQ(std::filesystem::path(killed.path).parent_path(), std::filesystem::temp_directory_path())
        << "made in the temporary folder";
    killed.Kill();
    ASSERT_TRUE(std::filesystem::exists(killed.path + "/store.PRD")) << "no destructor ran";

    RemoveAbandonedFolders();
    EXPECT_FALSE(std::filesystem::exists(killed.path)) << "the killed run's folder stays for good";
    EXPECT_FALSE(std::filesystem::exists(killed.path + ".out")) << "the file beside it stays for good";
    EXPECT_TRUE(std::filesystem::exists(running.path + "/store.PRD")) << "a running process lost its folder";
    EXPECT_TRUE(std::filesystem::exists(running.path + ".out")) << "a running process lost its output";
    EXPECT_TRUE(std::filesystem::exists(kept.path + "/store.PRD")) << "a folder left to read went at once";

    // Ended: what it left to read goes too, at the next run.
    running.Kill();
    kept.Kill();
    RemoveAbandonedFolders();
    EXPECT_FALSE(std::filesystem::exists(running.path));
    EXPECT_FALSE(std::filesystem::exists(kept.path)) << "a folder left to read stays for good";
    EXPECT_FALSE(std::filesystem::exists(running.path + ".out"));
}

// A folder of another kind, not made held, is never touched.
TEST(HeldFolderTest, OnlyHeldFoldersAreEverRemoved) {
    TestDir dir;
    const std::string other =
        (std::filesystem::temp_directory_path() / ("tarvo-other-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(other);
    RemoveAbandonedFolders();
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(dir.Path())) << "a test's own folder went while it ran";
    std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace tarvo
