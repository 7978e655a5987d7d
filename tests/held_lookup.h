// A name server that takes every question and never answers, so that a
// lookup of a name through it waits the resolver's whole time (30 s): a DNS
// server gone slow or unreachable, as an offline store often has it. It is a
// UDP socket of the test on port 53 of a loopback address; the program meets
// it through a resolv.conf naming it, which stands at /etc/resolv.conf in a
// mount namespace of the program's own (or of the test's thread, for a
// register run in the test), so nothing else on the machine changes and no
// question leaves the loopback.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace tarvo {

// A name only the held name server is asked about.
inline constexpr const char* kHeldName = "backoffice.held-lookup.test";

class HeldLookup {
public:
    explicit HeldLookup(const std::string& folder) : conf_(folder + "/resolv.conf") {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // An address of its own for each test process: tests run at once
        // never share a name server.
        for (int i = 0; fd_ >= 0 && i < 500 && address_.empty(); ++i) {
            const int n = static_cast<int>(::getpid()) + i * 7919;
            const std::string a = "127.53." + std::to_string(n / 250 % 250 + 1) + "." + std::to_string(n % 250 + 1);
            sockaddr_in s{};
            s.sin_family = AF_INET;
            s.sin_port = htons(53);
            ::inet_pton(AF_INET, a.c_str(), &s.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&s), sizeof s) == 0) address_ = a;
        }
        // One try of the longest wait the resolver allows.
        std::ofstream(conf_, std::ios::trunc) << "nameserver " << address_ << "\noptions timeout:30 attempts:1\n";
    }
    ~HeldLookup() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldLookup(const HeldLookup&) = delete;
    HeldLookup& operator=(const HeldLookup&) = delete;

    bool Bound() const { return !address_.empty(); }
    const std::string& Address() const { return address_; }
    // A question has come and waits unanswered.
    bool Asked() const {
        int n = 0;
        return ::ioctl(fd_, FIONREAD, &n) == 0 && n > 0;
    }
    // The calling thread, and the threads it starts from here on, see the
    // held name server's resolv.conf (a mount namespace of their own);
    // false when that cannot be made, and then no name may be looked up
    // (the machine's own name server is no loopback address). Only system
    // calls: it runs in a child between fork and exec too.
    bool Enter() const noexcept {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        // The bind mount must not reach the machine's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        // A name server of an earlier test of this process, whose file is
        // gone, is taken off first (nothing to take off otherwise).
        ::umount2("/etc/resolv.conf", MNT_DETACH);
        return ::mount(conf_.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    }
    // Whether this machine lets a test make a mount namespace (root, or
    // CAP_SYS_ADMIN); tried in a child, which leaves the test as it was.
    bool Possible() const {
        if (!Bound()) return false;
        const pid_t pid = ::fork();
        // The child ends by the system call itself: a sanitizer's end of
        // process would report the parent's threads it copied (a thread
        // ended and not yet joined) and change the exit code.
        if (pid == 0) ::syscall(SYS_exit_group, Enter() ? 0 : 1);
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::string conf_;
    std::string address_;
    int fd_ = -1;
};

}  // namespace tarvo
