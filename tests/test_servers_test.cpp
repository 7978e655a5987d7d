// The tests' own servers end with the process that started them, however it
// ends: a test stopped by a kill, or one aborted by a failed check (no
// destructor runs), leaves no server behind on its port holding the test
// run's pipes open.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "test_dir.h"

extern char** environ;

namespace tarvo {
namespace {

// Whether something accepts a connection on 127.0.0.1:`port`.
bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// The first line the process writes on `fd` within 10 s.
std::string FirstLine(int fd) {
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c[64];
        const ssize_t n = ::read(fd, c, sizeof c);
        if (n <= 0) break;
        line.append(c, static_cast<std::size_t>(n));
    }
    return line;
}

TEST(TestServers, TheFtpServerEndsWithTheProcessThatStartedItHoweverThatEnds) {
    const struct {
        const char* name;
        const char* input;  // what the starter is told; none: it is killed
    } cases[] = {{"killed", nullptr}, {"aborted", "abort\n"}, {"ended without its destructors", "exit\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        int in[2], out[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::string program = TARVO_SERVER_STARTER;
        std::string root = dir.Path();
        char* argv[] = {program.data(), root.data(), nullptr};
        pid_t starter = -1;
        ASSERT_EQ(posix_spawn(&starter, program.c_str(), &fa, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        int port = -1, server = -1;
        const std::string line = FirstLine(out[0]);
        ::close(out[0]);
        std::sscanf(line.c_str(), "PORT %d PID %d", &port, &server);
        if (port <= 0 || server <= 0) {
            ::kill(starter, SIGKILL);
            ::waitpid(starter, nullptr, 0);
            ::close(in[1]);
            FAIL() << "the starter wrote: " << line;
        }
        EXPECT_TRUE(Answers(port));

        if (c.input)
            ASSERT_GT(::write(in[1], c.input, std::char_traits<char>::length(c.input)), 0);
        else
            ::kill(starter, SIGKILL);
        ::waitpid(starter, nullptr, 0);
        ::close(in[1]);

        bool gone = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(gone = !Answers(port)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(gone) << "the server on port " << port << " outlived its starter";
        if (!gone) ::kill(server, SIGKILL);  // not left behind by this test either
    }
}

}  // namespace
}  // namespace tarvo
