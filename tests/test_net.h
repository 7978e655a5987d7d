// Loopback network helpers for tests: a small HTTP server whose answer the
// test decides, and a port on which nothing answers.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvo {

// An HTTP server on 127.0.0.1 (any free port) answering every GET with the
// status `status()` gives at that moment.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::function<int()> status) : status_(std::move(status)) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                cacheControl_.push_back(req.get_header_value("Cache-Control"));
            }
            res.status = status_();
            res.set_content("tarvo test", "text/plain");
        });
        // The socket listens from here on; connections wait in its backlog
        // until the accept loop runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    explicit LocalHttpServer(int status) : LocalHttpServer([status] { return status; }) {}
    ~LocalHttpServer() {
        // stop() only acts on a running server; the loop may not have started.
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool Bound() const { return port_ > 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/check"; }
    // The Cache-Control header of every request so far.
    std::vector<std::string> CacheControl() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return cacheControl_;
    }

private:
    std::function<int()> status_;
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> cacheControl_;
};

// Binds the socket `fd` to a free port of `address` and listens there: the
// port, or -1 when that failed (an fd of -1 included).
inline int ListenAtFreePort(int fd, const char* address) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

// A check address on 127.0.0.1 (any free port) whose line the test switches:
// while `up()` is true every request is answered "200 OK"; otherwise the
// connection is taken and closed without a word, which is no answer at all.
class SwitchableLine {
public:
    explicit SwitchableLine(std::function<bool()> up) : up_(std::move(up)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = ListenAtFreePort(fd_, "127.0.0.1");
        if (port_ > 0) thread_ = std::thread([this] { Serve(); });
    }
    explicit SwitchableLine(bool up) : SwitchableLine([up] { return up; }) {}
    ~SwitchableLine() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    SwitchableLine(const SwitchableLine&) = delete;
    SwitchableLine& operator=(const SwitchableLine&) = delete;

    bool Bound() const { return port_ > 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/check"; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            if (up_()) {
                // The request's head, then the answer.
                char buf[2048];
                std::string head;
                pollfd q{c, POLLIN, 0};
                while (head.find("\r\n\r\n") == std::string::npos && ::poll(&q, 1, 1000) > 0) {
                    const ssize_t n = ::read(c, buf, sizeof buf);
                    if (n <= 0) break;
                    head.append(buf, static_cast<std::size_t>(n));
                }
                static const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                [[maybe_unused]] const ssize_t w = ::write(c, kAnswer, sizeof kAnswer - 1);
            }
            ::close(c);
        }
    }

    std::function<bool()> up_;
    int fd_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A peer on `address` (a loopback address, any free port) that takes every
// connection and reads what comes but never answers: a dead router, a
// firewall that drops, a server that hung. Connections stay open until it
// goes.
class SilentListener {
public:
    explicit SilentListener(const char* address = "127.0.0.1") : address_(address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = ListenAtFreePort(fd_, address);
        if (port_ > 0) thread_ = std::thread([this] { Serve(); });
    }
    ~SilentListener() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : open_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool Bound() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string HostPort() const { return address_ + ":" + std::to_string(port_); }
    std::string Url() const { return "http://" + HostPort() + "/check"; }
    // Connections taken so far.
    int Accepted() const { return accepted_; }
    // Bytes of requests received so far.
    std::string Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    void Serve() {
        std::vector<pollfd> fds;
        while (!stop_) {
            fds.assign(1, pollfd{fd_, POLLIN, 0});
            for (int c : open_) fds.push_back(pollfd{c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    open_.push_back(c);
                    ++accepted_;
                }
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buf[2048];
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.append(buf, static_cast<std::size_t>(n));
                } else {
                    // The other end went: forgotten.
                    ::close(fds[i].fd);
                    std::erase(open_, fds[i].fd);
                }
            }
        }
    }

    std::string address_;
    int fd_ = -1;
    int port_ = -1;
    std::vector<int> open_;  // the listener's thread only, then the destructor
    std::atomic<int> accepted_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// A loopback port that is bound but never listens: a connection is refused at
// once. Held for the lifetime of the object so no one else takes it.
class ClosedPort {
public:
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~ClosedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    bool Bound() const { return port_ > 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace tarvo
