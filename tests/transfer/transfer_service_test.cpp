#include "transfer/transfer_service.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "common/line_reader.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "log_events.h"
#include "program_state.h"
#include "test_dir.h"
#include "test_net.h"

namespace tarvo {
namespace {

// The transfer on a program folder of its own, its Internet check aimed at
// a loopback address and its dial commands noting their arguments.
class SessionTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        Reg() = RegisterContext{};
        Reg().programFolder = dir.Path();
        ASSERT_TRUE(Log_Open(dir / "test.LOG"));
        dir.Write("dial.sh", "echo \"$*\" >> " + Quoted(dir / "runs") + "\n");
        internet.connectTimeoutMs = 5000;  // loopback answers or refuses at once
        internet.totalTimeoutMs = 5000;
        transfer.internet = &internet;
        transfer.dial = &dial;
    }
    void TearDown() override {
        ProgramLog().Close();
        Reg() = RegisterContext{};
    }
    std::vector<std::string> Runs() const { return SplitLines(dir.Read("runs")); }

    TestDir dir;
    InternetCheckConfig internet;
    DialCommands dial{"/bin/sh " + Quoted(dir / "dial.sh") + " up {entry} {user} {password}",
                      "/bin/sh " + Quoted(dir / "dial.sh") + " down {entry}", 5000};
    SessionTransfer transfer;
};

// The connection before a session as the register starts it (no runner
// here: each step at once, on this thread): the check, then the dial-up with
// the entry of the dial settings file until the Internet answers.
TEST_F(SessionTransferTest, DialsTheEntryOfTheDialSettingsUntilTheInternetAnswers) {
    ClosedPort offline;
    internet.url = offline.Url();
    std::vector<ConnectResult> results;
    const auto connect = [this, &results] {
        transfer.Connect_Start([&results](ConnectResult result) { results.push_back(result); });
    };

    connect();  // no Files/Dial.Set yet
    ASSERT_EQ(results, std::vector<ConnectResult>{ConnectResult::NoDialSettings});
    EXPECT_FALSE(gComm.gInternetAvailable);
    EXPECT_NE(LogText(dir.Read("test.LOG")).find("Dial-up: Dial.Set not found"), std::string::npos);
    EXPECT_TRUE(gComm.gDialEntry.empty());
    EXPECT_TRUE(Runs().empty());

    // Still offline: four tries, then failure.
    dir.Write("Files/Dial.Set", "Shop Line\nshop12\nsecret\n");
    connect();
    ASSERT_EQ(results.back(), ConnectResult::DialFailed);
    EXPECT_EQ(gComm.gDialEntry, "Shop Line");
    EXPECT_EQ(gComm.gDialUser, "shop12");
    EXPECT_EQ(gComm.gDialPassword, "secret");
    EXPECT_FALSE(gComm.gInternetAvailable);
    EXPECT_EQ(Runs().size(), 4u);

    // The line comes up with the first dial.
    std::filesystem::remove(dir / "runs");
    SwitchableLine line([this] { return std::filesystem::exists(dir / "runs"); });
    ASSERT_TRUE(line.Bound());
    internet.url = line.Url();
    connect();
    ASSERT_EQ(results.back(), ConnectResult::Dialled);
    EXPECT_TRUE(gComm.gInternetAvailable);
    bool hungUp = false;
    transfer.HangUp_Start([&hungUp] { hungUp = true; });
    EXPECT_TRUE(hungUp);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"up Shop Line shop12 secret", "down Shop Line"}));
}

// The connection tests outside a session: a server error from the check
// address still means the line is up, and the log names the status; no
// answer means down, and the log says so.
TEST_F(SessionTransferTest, AnyAnswerOfTheCheckAddressIsOnlineAndAnUnusualOneIsLogged) {
    LocalHttpServer failing(500);
    internet.url = failing.Url();
    std::vector<bool> started;
    transfer.InternetCheck_Start([&started](bool online) { started.push_back(online); });
    transfer.InternetCheck_Start([&started](bool online) { started.push_back(online); });
    EXPECT_EQ(started, (std::vector<bool>{true, true}));
    EXPECT_TRUE(gComm.gInternetAvailable);
    const std::string line = "Internet check: the Internet check address answered HTTP 500; the line is up";
    std::string log = LogText(dir.Read("test.LOG"));
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(log.find(line), log.rfind(line));  // once for each check

    ClosedPort offline;
    internet.url = offline.Url();
    transfer.InternetCheck_Start([&started](bool online) { started.push_back(online); });
    EXPECT_EQ(started, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(gComm.gInternetAvailable);
    log = LogText(dir.Read("test.LOG"));
    EXPECT_NE(log.find("Internet check: the Internet check had no answer from " + offline.Url()), std::string::npos)
        << log;
}

}  // namespace
}  // namespace tarvo
