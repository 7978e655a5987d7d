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

// One loop serves every transfer, each with its own wait between turns:
// on a peer that took the connection and never answers (nothing for libcurl
// to time), a transfer given a deadline is dropped at it, late by at most
// its cap, and the quit ends one without a deadline at once.
TEST(CurlTransfer, ASilentPeerEndsAtTheDeadlineWithinThePollCapOrAtTheStop) {
    Curl_GlobalInit();
    SilentListener silent;
    ASSERT_TRUE(silent.Bound());
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    struct Case {
        int pollCapMs;
        milliseconds deadline;
    } cases[] = {{5, milliseconds(300)}, {50, milliseconds(300)}, {200, milliseconds(500)}};
    for (const Case& c : cases) {
        CURL* easy = curl_easy_init();
        ASSERT_NE(easy, nullptr);
        curl_easy_setopt(easy, CURLOPT_URL, silent.Url().c_str());
        std::stop_source never;
        const auto start = Clock::now();
        const CurlOutcome out = Curl_Run(easy, never.get_token(), nullptr, c.pollCapMs, start + c.deadline);
        const auto took = Clock::now() - start;
        curl_easy_cleanup(easy);
        EXPECT_TRUE(out.pastDeadline) << c.pollCapMs;
        EXPECT_GE(took, c.deadline) << c.pollCapMs;
        // A loaded machine's delay on top of the cap, far below libcurl's own second.
        EXPECT_LT(took, c.deadline + milliseconds(c.pollCapMs) + milliseconds(400)) << c.pollCapMs;
    }

    CURL* easy = curl_easy_init();
    ASSERT_NE(easy, nullptr);
    curl_easy_setopt(easy, CURLOPT_URL, silent.Url().c_str());
    std::stop_source quitting;
    const auto accepted = silent.Accepted();
    std::thread quit([&] {
        for (int i = 0; i < 2000 && silent.Accepted() == accepted; ++i) std::this_thread::sleep_for(milliseconds(5));
        quitting.request_stop();
    });
    const auto start = Clock::now();
    const CurlOutcome out = Curl_Run(easy, quitting.get_token(), nullptr, 1000, Clock::time_point::max());
    const auto took = Clock::now() - start;
    quit.join();
    curl_easy_cleanup(easy);
    EXPECT_EQ(out.rc, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_FALSE(out.pastDeadline);
    EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tarvo
