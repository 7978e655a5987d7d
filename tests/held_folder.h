// A folder a test or benchmark makes in the temporary folder that does not
// outlive it for good. Its destructor removes it; a process killed (SIGKILL,
// an abort) runs none, so the folder is named after its process, and the
// next one made on this machine removes every such folder whose process is
// gone.
//
// Named "<prefix>-held-<pid>-<start>-XXXXXX", <start> the process's start
// in clock ticks since boot, so that a later process given the same number
// is not taken for it; only folders named so are ever removed by another
// process. The name, not a lock held open: code under test may close every
// descriptor it did not open (a restart does).
#pragma once
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

namespace tarvo {

// "<pid>-<start>" of a running process; empty when there is none (or only
// its zombie).
inline std::string ProcessStamp(long pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(f)), {});
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) return "";
    std::istringstream fields(stat.substr(name + 1));
    std::string state, field;
    fields >> state;
    for (int i = 4; i <= 22 && fields >> field; ++i) {}  // the 22nd: its start
    if (state == "Z" || state == "X" || field.empty()) return "";
    return std::to_string(pid) + "-" + field;
}

// Removes the held folders under the temporary folder whose process is
// gone, and the files named after them.
inline void RemoveAbandonedFolders() {
    const std::string temp = std::filesystem::temp_directory_path().string();
    DIR* dir = ::opendir(temp.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const std::size_t held = name.find("-held-");
        if (name.rfind("tarvo-", 0) != 0 || held == std::string::npos) continue;
        // "<pid>-<start>-XXXXXX" after "-held-": the folder, or a file made
        // beside it under its name (a server's log, a program's output).
        const std::string rest = name.substr(held + 6);
        const std::size_t dash = rest.find('-');
        const std::size_t end = dash == std::string::npos ? dash : rest.find('-', dash + 1);
        if (dash == std::string::npos || dash == 0 || end == std::string::npos || end == dash + 1 ||
            rest.size() < end + 7)
            continue;
        const std::string stamp = rest.substr(0, end);
        if (stamp.find_first_not_of("0123456789-") != std::string::npos) continue;
        if (ProcessStamp(std::stol(stamp.substr(0, dash))) == stamp) continue;
        std::error_code ec;
        std::filesystem::remove_all(temp + "/" + name, ec);
    }
    ::closedir(dir);
}

class HeldFolder {
public:
    HeldFolder() = default;  // none
    // "<temporary folder>/<prefix>-held-<pid>-<start>-XXXXXX", made; empty
    // Path() when it cannot be made. `prefix` starts with "tarvo-".
    explicit HeldFolder(const std::string& prefix) {
        // Once a process: a run makes many.
        static const bool swept = (RemoveAbandonedFolders(), true);
        (void)swept;
        const std::string stamp = ProcessStamp(::getpid());
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-held-" + stamp + "-XXXXXX")).string();
        if (!stamp.empty() && ::mkdtemp(name.data())) path_ = name;
    }
    ~HeldFolder() { Remove(); }
    HeldFolder(HeldFolder&& o) noexcept : path_(std::exchange(o.path_, std::string())) {}
    HeldFolder& operator=(HeldFolder&& o) noexcept {
        if (this != &o) {
            Remove();
            path_ = std::exchange(o.path_, std::string());
        }
        return *this;
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Left as it is, for a person to read (a failure's log), until a run
    // after this process's end removes it.
    void Keep() { path_.clear(); }

private:
    void Remove() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

    std::string path_;
};

}  // namespace tarvo
