// The program ends while its first start waits for the settings file: the
// back office lists its folder, or sends the file, at a crawl. The real
// program ends at once and with exit code 0, again and again; nothing of the
// start goes on after the quit (no message, no "setup file" line in the
// log), and the next start finds no temporary copy of a cut download and
// opens the register on the file it fetches.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "demo_copy.h"
#include "log_events.h"
#include "read_text.h"
#include "real_program.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kUser[] = "store12";
const char kPassword[] = "s3cret";
const char kSetupMissing[] = "Setup file is not locally available";
// The longest the program may take to end; the goal is under 2 s
// (bench_quit_first_start measures it), this leaves room for a loaded machine.
constexpr auto kEndsWithin = std::chrono::seconds(5);
constexpr int kWaitMs = 30000;
// Quits in a row on one hold: a fault that shows one time in a few (a
// worker running on into what the program's end destroys) shows here.
constexpr int kQuits = 6;

// How the back office holds the first start's download.
struct Hold {
    const char* name;
    const char* fault;  // the test FTP server's
    bool listing;       // during the listing of its folder; else the file's RETR
};
const Hold kHolds[] = {{"Listing", "trickle", true}, {"Retr", "trickle-get:100", false}};

class QuitDuringFirstStartTest : public ::testing::TestWithParam<Hold> {
protected:
    void SetUp() override {
        ASSERT_TRUE(offline.Bound());
        ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
        // The back office has the terminal's settings file; the register not yet.
        settings = dir.Read("Files/1234567.SET");
        server.Write("Files/1234567.SET", settings);
        fs::remove(dir / "Files/1234567.SET");
    }
    // The folder's back office is `ftp`, plain FTP.
    void PointAt(const LocalFtpServer& ftp) {
        std::ofstream(dir / "Tarvo.ini", std::ios::binary | std::ios::trunc)
            << "[Tarvo]\nTerminalNumber=1234567\nFtpHost=" << ftp.Host() << "\nFtpUser=" << kUser
            << "\nFtpPassword=" << kPassword << "\nFtpTls=0\nInternetCheckUrl=" << internet.Url()
            << "\nPrintToScreen=1\n";
    }
    std::string Log() const { return LogText(ReadAll(dir / "Files/1234567.LOG")); }
    std::string Out() const { return ReadAll(dir.Path() + ".out"); }
    // The temporary copies of downloads in the program's Files folder.
    int Temporaries() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir / "Files"))
            if (e.path().filename().string().rfind(".download-", 0) == 0) ++n;
        return n;
    }
    int Listings() const {
        const std::string commands = ReadAll(commandLog);
        return Count(commands, " MLSD") + Count(commands, " NLST") + Count(commands, " LIST");
    }

    TestDir dir, server, scratch;
    ProgramOutput output{dir.Path()};
    ClosedPort offline;
    LocalHttpServer internet{200};
    std::string commandLog = scratch / "commands";
    std::string settings;  // the terminal's settings file, as the back office has it
};

TEST_P(QuitDuringFirstStartTest, TheProgramEndsAtOnceEveryTimeAndTheNextStartFindsNoTemporary) {
    const Hold& hold = GetParam();
    ::setenv("FTP_COMMAND_LOG", commandLog.c_str(), 1);
    auto ftp = std::make_unique<LocalFtpServer>(server.Path(), kUser, kPassword, hold.fault);
    ::unsetenv("FTP_COMMAND_LOG");
    ASSERT_TRUE(ftp->Running());
    PointAt(*ftp);

    for (int quit = 1; quit <= kQuits; ++quit) {
        SCOPED_TRACE("quit " + std::to_string(quit));
        const int listings = Listings();
        RealProgram program(dir.Path());
        // The start waits for the download as the hold says.
        const auto held = [&] { return hold.listing ? Listings() > listings : Temporaries() > 0; };
        ASSERT_TRUE(QTest::qWaitFor([&] { return held() || !program.Running(); }, kWaitMs) && held())
            << "the start did not wait on the back office\n"
            << Out() << Log();
        const std::size_t logged = Log().size();
        const int messages = Count(Out(), "MESSAGE:");
        const auto took = program.Terminate(kEndsWithin);
        ASSERT_TRUE(took.has_value()) << "the program still runs";
        std::printf("quit %d: the program ended %lld ms after SIGTERM\n", quit,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(*took).count()));
        EXPECT_TRUE(program.ExitedWith(0)) << "wait status " << program.ExitStatus();
        // Nothing of the start after the quit: no message, no line saying
        // the settings file could not be fetched.
        const std::string after = Log().substr(std::min(logged, Log().size()));
        EXPECT_EQ(Count(after, kSetupMissing), 0) << after;
        EXPECT_EQ(Count(Out(), "MESSAGE:"), messages) << Out();
        // The cut download's copy went with it.
        ASSERT_EQ(Temporaries(), 0);
    }

    // A download a harder stop cut short (a kill) leaves its temporary copy.
    const std::string left = dir.Write("Files/.download-Ab12Cd", "part of a settings file");
    ftp.reset();
    LocalFtpServer sound(server.Path(), kUser, kPassword);
    ASSERT_TRUE(sound.Running());
    PointAt(sound);
    RealProgram next(dir.Path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count(Log(), "Terminal 1234567 (") > 0 || !next.Running(); }, kWaitMs))
        << Out() << Log();
    ASSERT_TRUE(next.Running()) << Out() << Log();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(Temporaries(), 0);
    EXPECT_EQ(dir.Read("Files/1234567.SET"), settings);
    const auto took = next.Terminate(kEndsWithin);
    ASSERT_TRUE(took.has_value());
    EXPECT_TRUE(next.ExitedWith(0)) << "wait status " << next.ExitStatus();
}

INSTANTIATE_TEST_SUITE_P(Holds, QuitDuringFirstStartTest, ::testing::ValuesIn(kHolds),
                         [](const ::testing::TestParamInfo<Hold>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarvo
