// Test main for the windows on a real X server without a window manager, as
// on a till's bare X session: a private Xvfb is started on a free display
// before the application connects to it, and ended after the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_guard.h"

extern char** environ;

namespace {

// Starts Xvfb on the first free display it finds; its number, or -1.
int StartXvfb(pid_t& pid) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number.empty() ? -1 : std::atoi(number.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    pid_t xvfb = -1;
    const int display = StartXvfb(xvfb);
    if (display < 0) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    // The X server ends with the test program, however that ends.
    tarvo::ChildGuard guard(xvfb);
    const std::string name = ":" + std::to_string(display);
    ::setenv("DISPLAY", name.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Message boxes are recorded and printed, never waited on.
    ::setenv("TARVO_NONINTERACTIVE", "1", 1);
    int rc = 1;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
    return rc;
}
