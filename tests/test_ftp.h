// A real FTP server for tests: pyftpdlib on 127.0.0.1 (a free port), serving
// a folder of the test, optionally misbehaving (see
// fixtures/ftp/ftp_server.py for the faults). Stopped when the object goes,
// and with the process that started it however that ends (child_guard.h).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "child_guard.h"

namespace tarvo {

class LocalFtpServer {
public:
    LocalFtpServer(const std::string& root, const std::string& user, const std::string& password,
                   const std::string& fault = "none", const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {
            "/usr/bin/python3", std::string(TARVO_FIXTURES) + "/ftp/ftp_server.py", root, user, password, fault};
        args.insert(args.end(), extra.begin(), extra.end());
        // Everything the child needs is made before the fork: between fork
        // and exec it may not allocate (another thread may hold the heap).
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        guard_.Watch(pid_);
        // "PORT n" comes within a fraction of a second.
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[64];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(out[0]);
        if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    }
    ~LocalFtpServer() { Stop(); }
    LocalFtpServer(const LocalFtpServer&) = delete;
    LocalFtpServer& operator=(const LocalFtpServer&) = delete;

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        guard_.Release();
    }
    bool Running() const { return port_ > 0; }
    pid_t Pid() const { return pid_; }
    int Port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int port_ = -1;
    ChildGuard guard_;
};

// How often each invoice number (the first 7 characters of a line) is in the
// sales files (*.TRA) of a server's folder `root`.
inline std::map<std::string, int> ServerInvoices(const std::string& root) {
    std::map<std::string, int> n;
    for (const auto& e : std::filesystem::directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (name.size() < 4 || name.substr(name.size() - 4) != ".TRA") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t p = 0; p + 7 <= bytes.size();) {
            n[bytes.substr(p, 7)]++;
            const std::size_t end = bytes.find("\r\n", p);
            if (end == std::string::npos) break;
            p = end + 2;
        }
    }
    return n;
}

}  // namespace tarvo
