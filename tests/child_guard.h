// A server or helper a test or benchmark starts ends with the process that
// started it, however that process ends: stopped at an assertion, killed, or
// aborted by a failed check (no destructor runs then). Otherwise it stays
// behind, keeps its port and the caller's pipes, and a test run waiting on
// those pipes never ends.
//
// A small watcher process (forked, it runs no code but system calls) holds
// the read end of a pipe whose only writer is the starter, and the child's
// process descriptor. The kernel closes the writer's end when the starter
// goes, however it goes; the watcher then kills the child. The watcher ends
// by itself when the child ends, and the guard ends it when it goes. Unlike
// a parent-death signal it is not tied to the thread that started the child.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tarvo {

class ChildGuard {
public:
    ChildGuard() = default;
    // `child`: a child of this process, not yet reaped.
    explicit ChildGuard(pid_t child) { Watch(child); }
    ~ChildGuard() { Release(); }
    ChildGuard(ChildGuard&& o) noexcept : watcher_(std::exchange(o.watcher_, -1)), life_(std::exchange(o.life_, -1)) {}
    ChildGuard& operator=(ChildGuard&& o) noexcept {
        if (this != &o) {
            Release();
            watcher_ = std::exchange(o.watcher_, -1);
            life_ = std::exchange(o.life_, -1);
        }
        return *this;
    }

    void Watch(pid_t child) {
        Release();
        if (child <= 0) return;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        if (pidfd < 0) return;
        int life[2];
        if (::pipe2(life, O_CLOEXEC) != 0) {
            ::close(pidfd);
            return;
        }
        const pid_t watcher = ::fork();
        if (watcher == 0) {
            // The starter may have other threads: bare system calls only, no
            // library's or sanitizer's wrapper. Every other descriptor goes
            // (the caller's pipes and the pipe's write end included), so that
            // the watcher keeps nothing open.
            const unsigned low = static_cast<unsigned>(std::min(life[0], pidfd));
            const unsigned high = static_cast<unsigned>(std::max(life[0], pidfd));
            if (low > 0) ::syscall(SYS_close_range, 0u, low - 1, 0u);
            if (high > low + 1) ::syscall(SYS_close_range, low + 1, high - 1, 0u);
            ::syscall(SYS_close_range, high + 1, ~0u, 0u);
            pollfd p[2] = {{life[0], POLLIN, 0}, {pidfd, POLLIN, 0}};
            while (::syscall(SYS_ppoll, p, 2, nullptr, nullptr, 0) < 0 && errno == EINTR) {}
            // The starter is gone (its end of the pipe closed) and the child
            // is not: end it. A descriptor never names a reused number.
            if (!(p[1].revents & POLLIN)) ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0u);
            ::_exit(0);
        }
        ::close(life[0]);
        ::close(pidfd);
        if (watcher < 0) {
            ::close(life[1]);
            return;
        }
        watcher_ = watcher;
        life_ = life[1];
    }

    // Ends the watcher; the child is left to its owner, who stops it first.
    void Release() {
        if (watcher_ > 0) {
            ::kill(watcher_, SIGKILL);
            ::waitpid(watcher_, nullptr, 0);
        }
        if (life_ >= 0) ::close(life_);
        watcher_ = -1;
        life_ = -1;
    }

private:
    pid_t watcher_ = -1;
    int life_ = -1;  // the write end; only this process holds it
};

}  // namespace tarvo
