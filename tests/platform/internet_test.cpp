#include "platform/internet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "test_net.h"

namespace tarvo {
namespace {

InternetCheckConfig Loopback(const std::string& url) {
    InternetCheckConfig c;
    c.url = url;
    // Every server here answers or refuses at once: the limits only bound a
    // loaded machine's delays.
    c.connectTimeoutMs = 5000;
    c.totalTimeoutMs = 5000;
    return c;
}

// Any answer from the address means the line is up, a server error or "not
// found" too; an answer other than success or redirection is worth a log line
// naming its status.
TEST(InternetCheck, AnyAnswerMeansOnlineAndAnUnusualOneSaysItsStatus) {
    struct Case {
        int status;
        const char* note;
    } cases[] = {
        {200, ""},
        {204, ""},
        {302, ""},
        {404, "the Internet check address answered HTTP 404; the line is up"},
        {499, "the Internet check address answered HTTP 499; the line is up"},
        {500, "the Internet check address answered HTTP 500; the line is up"},
        {503, "the Internet check address answered HTTP 503; the line is up"},
    };
    for (const auto& c : cases) {
        LocalHttpServer server(c.status);
        ASSERT_TRUE(server.Bound());
        const InternetAnswer a = Internet_Ask(Loopback(server.Url()), std::stop_token());
        EXPECT_TRUE(a.online) << c.status;
        EXPECT_TRUE(Internet_Check(Loopback(server.Url()), std::stop_token())) << c.status;
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.note, c.note);
    }
}

TEST(InternetCheck, AsksForAFreshLoad) {
    LocalHttpServer server(200);
    ASSERT_TRUE(Internet_Check(Loopback(server.Url()), std::stop_token()));
    ASSERT_TRUE(Internet_Check(Loopback(server.Url()), std::stop_token()));
    EXPECT_EQ(server.CacheControl(), (std::vector<std::string>{"no-cache", "no-cache"}));
}

TEST(InternetCheck, NothingListeningMeansOffline) {
    ClosedPort port;
    ASSERT_TRUE(port.Bound());
    const InternetAnswer refused = Internet_Ask(Loopback(port.Url()), std::stop_token());
    EXPECT_FALSE(refused.online);
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.note.find("no answer from " + port.Url()), std::string::npos) << refused.note;
    EXPECT_FALSE(Internet_Check(Loopback(port.Url()), std::stop_token()));
    EXPECT_FALSE(Internet_Check(Loopback("not a url"), std::stop_token()));
}

// A server that takes the connection but never answers: the time-out says
// the line is down.
TEST(InternetCheck, NoAnswerWithinTheTimeOutMeansOffline) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);  // connections wait in the backlog, unanswered
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    InternetCheckConfig c = Loopback("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
    c.totalTimeoutMs = 300;
    const InternetAnswer silent = Internet_Ask(c, std::stop_token());
    ::close(fd);
    EXPECT_FALSE(silent.online);
    EXPECT_EQ(silent.status, 0);
    EXPECT_NE(silent.note.find("no answer"), std::string::npos) << silent.note;
}

// The program ends while the check waits on an address that took the
// connection and never answers (a dead router, a firewall that drops): the
// check gives up at once rather than after its time-outs.
TEST(InternetCheck, TheStopEndsAWaitOnASilentAddress) {
    SilentListener silent;
    ASSERT_TRUE(silent.Bound());
    std::stop_source quitting;
    InternetCheckConfig c;  // the program's 5 s and 10 s
    c.url = silent.Url();
    std::thread quit([&] {
        for (int i = 0; i < 2000 && silent.Received().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        quitting.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const InternetAnswer answer = Internet_Ask(c, quitting.get_token());
    const auto took = std::chrono::steady_clock::now() - start;
    quit.join();
    EXPECT_FALSE(answer.online);
    EXPECT_FALSE(silent.Received().empty());
    EXPECT_LT(took, std::chrono::seconds(5));
    // Raised before the check: nothing is asked.
    SilentListener second;
    c.url = second.Url();
    EXPECT_FALSE(Internet_Ask(c, quitting.get_token()).online);
    EXPECT_EQ(second.Accepted(), 0);
}

}  // namespace
}  // namespace tarvo
