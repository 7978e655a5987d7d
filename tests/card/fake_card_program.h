// The fake card-authorisation program (tests/tools/fake_card.py) run as a
// process of its own on a test's exchange folder, answering by its mode.
#pragma once
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_guard.h"

// Declared so the spawned script inherits the test process's own environment.
extern char** environ;

namespace tarvo {

// Starts the card script as a child process and holds its stdout pipe; Ready is true only when the
// script's first line is exactly READY within the wait; the destructor ends and reaps the child.
class FakeCardProgram {
public:
    FakeCardProgram(const std::string& exchangeFolder, const std::string& mode, const std::string& seenLog) {
        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 onto fd 1 passes the
        // write end on, because dup2 does not copy the close-on-exec flag. If the pipe fails, the
        // object stays with no child and Ready false.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::string python = "/usr/bin/python3";
        std::string script = std::string(TARVO_SOURCE_DIR) + "/tests/tools/fake_card.py";
        char* argv[] = {python.data(),
                        script.data(),
                        const_cast<char*>(exchangeFolder.c_str()),
                        const_cast<char*>(mode.c_str()),
                        const_cast<char*>(seenLog.c_str()),
                        nullptr};
        if (posix_spawn(&pid_, python.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        guard_.Watch(pid_);
        ::close(out[1]);
        // The parent's copy of the write end is already closed, so a child that exits makes read
        // return end-of-file and ReadLine return "" at once.
        output_ = out[0];
        // The 10000 ms is waited for each byte, not for the whole line.
        ready_ = ReadLine(10000) == "READY";
    }
    ~FakeCardProgram() {
        // SIGTERM, then a blocking waitpid, so no zombie is left behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status;
            ::waitpid(pid_, &status, 0);
        }
        guard_.Release();
        if (output_ >= 0) ::close(output_);
    }
    FakeCardProgram(const FakeCardProgram&) = delete;
    FakeCardProgram& operator=(const FakeCardProgram&) = delete;

    bool Ready() const { return ready_; }

private:
    // Reads one byte at a time so nothing past the newline is taken from the pipe. Returns "" on
    // timeout, poll error or end-of-file, dropping any partial line; the newline is not included.
    std::string ReadLine(int timeoutMs) {
        std::string line;
        for (;;) {
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return "";
            char c;
            if (::read(output_, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }
    pid_t pid_ = -1;
    int output_ = -1;
    bool ready_ = false;
    ChildGuard guard_;
};

}  // namespace tarvo
