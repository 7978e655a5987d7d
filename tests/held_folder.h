// A folder a test or benchmark makes in the temporary folder that does not
// outlive it for good. Its destructor removes it; a process killed (SIGKILL,
// an abort) runs none, so the folder is also held, by a lock on the folder
// itself that the kernel drops however its process ends, and the next one
// made on this machine removes every such folder no process holds.
//
// Named "<prefix>-held-XXXXXX", so that only folders made this way are ever
// removed by another process.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace tarvo {

// Removes the held folders under the temporary folder whose holder is gone.
inline void RemoveAbandonedFolders() {
    const std::string temp = std::filesystem::temp_directory_path().string();
    DIR* dir = ::opendir(temp.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        constexpr std::size_t kTail = 6 + 6;  // "-held-" and mkdtemp's six characters
        if (name.rfind("tarvo-", 0) != 0 || name.size() < 6 + kTail ||
            name.compare(name.size() - kTail, 6, "-held-") != 0)
            continue;
        const std::string path = temp + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Held while the process that made it lives; free, it is abandoned
        // (its maker waits for the lock, then sees it gone and makes another).
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

class HeldFolder {
public:
    HeldFolder() = default;  // none
    // "<temporary folder>/<prefix>-held-XXXXXX", made and held; empty Path()
    // when it cannot be made. `prefix` starts with "tarvo-".
    explicit HeldFolder(const std::string& prefix) {
        // Once a process: a run makes many.
        static const bool swept = (RemoveAbandonedFolders(), true);
        (void)swept;
        for (int attempt = 0; attempt < 10 && path_.empty(); ++attempt) {
            std::string name = (std::filesystem::temp_directory_path() / (prefix + "-held-XXXXXX")).string();
            if (!::mkdtemp(name.data())) return;
            const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;  // removed by another's sweep before it was held
            // Another's sweep may hold it for a moment, and remove it: held,
            // it must still be the folder of that name.
            struct stat held, named;
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(name.c_str(), &named) == 0 &&
                held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
                path_ = name;
                lock_ = fd;
            } else {
                ::close(fd);
            }
        }
    }
    ~HeldFolder() { Remove(); }
    HeldFolder(HeldFolder&& o) noexcept : path_(std::move(o.path_)), lock_(std::exchange(o.lock_, -1)) {
        o.path_.clear();
    }
    HeldFolder& operator=(HeldFolder&& o) noexcept {
        if (this != &o) {
            Remove();
            path_ = std::move(o.path_);
            o.path_.clear();
            lock_ = std::exchange(o.lock_, -1);
        }
        return *this;
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Left as it is, for a person to read (a failure's log), until a later
    // run removes it.
    void Keep() {
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
        path_.clear();
    }

private:
    void Remove() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
        if (lock_ >= 0) ::close(lock_);
        path_.clear();
        lock_ = -1;
    }

    std::string path_;
    int lock_ = -1;
};

}  // namespace tarvo
