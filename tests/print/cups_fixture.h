// The private print server of the print tests: a cupsd of the suite's own,
// listening on 127.0.0.1, with a raw queue whose device is a TCP listener of
// the test, so a job's bytes can be read back as the printer gets them. The
// suite is skipped when cupsd cannot be started here.
#pragma once
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_guard.h"
#include "held_folder.h"

extern char** environ;

namespace tarvo {
namespace cups_fixture {

inline int FreeTcpListener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A print server that accepts every connection on 127.0.0.1 and never says
// a word; the connections stay open until it is destroyed.
class SilentServer {
public:
    SilentServer() {
        listener_ = FreeTcpListener(port_);
        if (listener_ < 0 || ::pipe(stop_) != 0) return;
        thread_ = std::thread([this] {
            std::vector<int> held;
            for (;;) {
                pollfd p[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (::poll(p, 2, -1) < 0 || p[1].revents != 0) break;
                const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) held.push_back(c);
            }
            for (int c : held) ::close(c);
        });
    }
    ~SilentServer() {
        if (thread_.joinable()) {
            (void)!::write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {stop_[0], stop_[1], listener_})
            if (fd >= 0) ::close(fd);
    }
    bool Ready() const { return thread_.joinable(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1, port_ = 0;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

inline bool CanConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace cups_fixture

// A private print server for the suite: a raw queue RAWQ (the default) whose
// device is a TCP listener of the test, and a queue REJQ that refuses jobs.
// `Base` is the suite's own fixture; its SetUp runs first.
template <class Base>
class CupsSpoolerTest : public Base {
protected:
    static void SetUpTestSuite() {
        skip_.clear();
        if (::access("/usr/sbin/cupsd", X_OK) != 0) {
            skip_ = "cupsd is not installed (/usr/sbin/cupsd)";
            return;
        }
        // In the temporary folder, held (held_folder.h): a run killed
        // before its tear-down leaves it to the next one to remove.
        folder_ = HeldFolder("tarvo-cupsd");
        if (folder_.Path().empty()) {
            skip_ = "no temporary folder for cupsd";
            return;
        }
        root_ = folder_.Path();
        // The queue's backend runs as an unprivileged user and must reach the spool folder.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_read |
                                                std::filesystem::perms::others_exec);
        for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "run"})
            std::filesystem::create_directories(root_ + "/" + sub);
        int serverPort = 0;
        const int probe = cups_fixture::FreeTcpListener(serverPort);
        if (probe >= 0) ::close(probe);
        sink_ = cups_fixture::FreeTcpListener(sinkPort_);
        if (probe < 0 || sink_ < 0) {
            skip_ = "no free TCP port on 127.0.0.1";
            return;
        }
        std::ofstream(root_ + "/etc/cups-files.conf")
            << "ServerRoot " << root_ << "/etc\nRequestRoot " << root_ << "/spool\nTempDir " << root_
            << "/spool/tmp\nCacheDir " << root_ << "/cache\nStateDir " << root_ << "/state\nAccessLog " << root_
            << "/log/access_log\nErrorLog " << root_ << "/log/error_log\nPageLog " << root_
            << "/log/page_log\nSystemGroup root\n";
        std::ofstream(root_ + "/etc/cupsd.conf")
            << "LogLevel warn\nListen 127.0.0.1:" << serverPort
            << "\n"
            // A local socket's path has room for 107 bytes: the tests reach
            // the server on its port, a long temporary folder leaves it out.
            << (root_.size() + 14 < 108 ? "Listen " + root_ + "/run/cups.sock\n" : std::string())
            << "Browsing No\nWebInterface No\nDefaultAuthType None\nIdleExitTimeout 0\n"
               "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
               "<Location /admin>\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::vector<std::string> args = {
            "cupsd", "-f", "-c", root_ + "/etc/cupsd.conf", "-s", root_ + "/etc/cups-files.conf"};
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string out = root_ + "/log/cupsd.out";
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (posix_spawn(&cupsd_, "/usr/sbin/cupsd", &fa, nullptr, argv.data(), environ) != 0) cupsd_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        guard_.Watch(cupsd_);
        if (cupsd_ <= 0) {
            skip_ = "cupsd could not be started";
            return;
        }
        bool up = false;
        for (int i = 0; i < 1000 && !up; ++i) {
            up = cups_fixture::CanConnect(serverPort);
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(cupsd_, nullptr, WNOHANG) == cupsd_) {
                cupsd_ = -1;
                break;
            }
        }
        if (!up) {
            skip_ = "cupsd did not start listening (see " + out + ")";
            return;
        }
        server_ = "127.0.0.1:" + std::to_string(serverPort);
        ::setenv("CUPS_SERVER", server_.c_str(), 1);
        const std::string uri = "socket://127.0.0.1:" + std::to_string(sinkPort_);
        const std::string cmds = "lpadmin -p RAWQ -E -v " + uri + " && lpadmin -d RAWQ && lpadmin -p REJQ -E -v " +
                                 uri + " && cupsreject REJQ";
        if (std::system(cmds.c_str()) != 0) skip_ = "lpadmin could not set up the queues";
    }
    static void TearDownTestSuite() {
        if (cupsd_ > 0) {
            ::kill(cupsd_, SIGTERM);
            ::waitpid(cupsd_, nullptr, 0);
            cupsd_ = -1;
        }
        guard_.Release();
        if (sink_ >= 0) ::close(sink_);
        sink_ = -1;
        ::unsetenv("CUPS_SERVER");
        folder_ = HeldFolder();
        root_.clear();
    }
    void SetUp() override {
        Base::SetUp();
        if (!skip_.empty()) GTEST_SKIP() << "private print server unavailable: " << skip_;
        cupsSetServer(server_.c_str());
    }
    // The bytes of the next job the queue's device receives.
    static std::string ReceiveJob() {
        pollfd p{sink_, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) return "(no job arrived)";
        const int c = ::accept4(sink_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return "(accept failed)";
        std::string got;
        char buf[4096];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 60000) <= 0) break;
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        ::close(c);
        return got;
    }

    static inline std::string skip_, root_, server_;
    static inline pid_t cupsd_ = -1;
    static inline ChildGuard guard_;   // cupsd ends with the test program
    static inline HeldFolder folder_;  // root_
    static inline int sink_ = -1, sinkPort_ = 0;
};

}  // namespace tarvo
