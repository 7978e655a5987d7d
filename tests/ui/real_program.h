// The real built program, `tarvo --home DIR`, offscreen and unattended, in a
// process of its own: how it ends (the time and the exit status) is read as
// a shell or a shutdown would read it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_guard.h"

extern char** environ;

namespace tarvo {

class RealProgram {
public:
    using Clock = std::chrono::steady_clock;

    // Its standard output and error are appended to `home` + ".out" (a
    // ProgramOutput removes it with the test).
    explicit RealProgram(const std::string& home, const std::string& binary = TARVO_BINARY)
        : RealProgram(home, nullptr, binary) {}
    // The same with the environment variables `settings` ("NAME=value") in
    // place of the test's and those above: in a window on an X server
    // ("QT_QPA_PLATFORM=xcb", "DISPLAY=:n").
    RealProgram(const std::string& home, const std::vector<std::string>& settings)
        : RealProgram(home, nullptr, TARVO_BINARY, settings) {}
    // The same, `inChild` run first in the new process (system calls only):
    // when it returns false the program is not started (exit status 126).
    RealProgram(const std::string& home, const std::function<bool()>& inChild, const std::string& binary = TARVO_BINARY,
                const std::vector<std::string>& settings = {}) {
        // Everything the child needs is made before the fork.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
        env.emplace_back("TARVO_NONINTERACTIVE=1");
        for (const std::string& setting : settings) {
            const std::string name = setting.substr(0, setting.find('=') + 1);
            std::erase_if(env, [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
            env.push_back(setting);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = binary, homeOption = "--home", folder = home, out = home + ".out";
        char* argv[] = {program.data(), homeOption.data(), folder.data(), nullptr};
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            if (inChild && !inChild()) ::_exit(126);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        if (fd >= 0) ::close(fd);
        guard_.Watch(pid_);
    }
    ~RealProgram() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    RealProgram(const RealProgram&) = delete;
    RealProgram& operator=(const RealProgram&) = delete;

    bool Running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    // SIGTERM, as a shutdown sends it; how long the program took to end,
    // or nothing when it still runs after `limit`.
    std::optional<Clock::duration> Terminate(Clock::duration limit) {
        Signal();
        return Ended(limit);
    }
    // SIGTERM, and nothing waited for.
    void Signal() {
        signalled_ = Clock::now();
        ::kill(pid_, SIGTERM);
    }
    // How long after Signal the program ended, waiting until `limit` after
    // it; nothing when it still runs then.
    std::optional<Clock::duration> Ended(Clock::duration limit) {
        const auto sent = signalled_;
        while (Clock::now() - sent < limit) {
            if (!Running()) return Clock::now() - sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }
    pid_t Pid() const { return pid_; }
    // The wait status once it has ended.
    int ExitStatus() const { return status_; }
    bool ExitedWith(int code) const { return WIFEXITED(status_) && WEXITSTATUS(status_) == code; }

private:
    pid_t pid_ = -1;
    ChildGuard guard_;
    int status_ = 0;
    Clock::time_point signalled_{};
};

// The output file of the programs run on a folder, removed when the test
// ends: nothing a test makes stays in the temporary folder.
class ProgramOutput {
public:
    explicit ProgramOutput(std::string home) : path_(std::move(home) + ".out") {}
    ~ProgramOutput() { ::unlink(path_.c_str()); }
    ProgramOutput(const ProgramOutput&) = delete;
    ProgramOutput& operator=(const ProgramOutput&) = delete;

private:
    std::string path_;
};

}  // namespace tarvo
