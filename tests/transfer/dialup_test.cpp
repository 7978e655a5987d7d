/*
 * Tests the dial-up layer: reading the three-line Dial.Set, RasDialConnect running the configured
 * dial command up to four times with an Internet check after each run, and RasDialHangUp running
 * the hang-up command. RasDialConnect returns 1 once a check answers and 3 when it gives up or
 * cannot run. The fixtures write shell scripts that record their arguments, standard input and
 * password files, so each test reads back exactly what ran. Failure notes go to the log, or to a
 * collector when one is given, and the tests check that the password never appears in them. The
 * last test brings up a real local web server as "the Internet", which the dial command starts and
 * the hang-up stops.
 */
#include "transfer/dialup.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

#include "common/line_reader.h"
#include "data/log.h"
#include "log_events.h"
#include "platform/internet.h"
#include "test_dir.h"

namespace tarvo {
namespace {

// Result 2 means missing, empty or fewer than three lines, and 1 means a usable file; a final line
// end is optional, bare LF is accepted, extra lines are ignored and blanks inside a line are kept.
TEST(ReadDialSettings, NeedsThreeWholeLines) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        int result;
    } cases[] = {
        {"missing", std::nullopt, 2},
        {"empty", "", 2},
        {"one line", "ISP\r\n", 2},
        {"two lines", "ISP\r\nuser\r\n", 2},
        {"three lines", "Home Dial Up\r\nshop 12\r\n p w \r\n", 1},
        {"no final line end", "Home Dial Up\r\nshop 12\r\n p w ", 1},
        {"extra lines ignored", "Home Dial Up\nshop 12\n p w \nmore\n", 1},
    };
    for (const auto& c : cases) {
        TestDir dir;
        if (c.content) dir.Write("Files/Dial.Set", *c.content);
        // Pre-filled, so a failed read can be seen to leave every field as it was.
        DialValues v{"old entry", "old user", "old password"};
        std::string why;
        EXPECT_EQ(ReadDialSettings(dir.Path(), v, &why), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(v.entry, "Home Dial Up") << c.name;
            EXPECT_EQ(v.user, "shop 12") << c.name;
            EXPECT_EQ(v.password, " p w ") << c.name;
        } else {
            EXPECT_EQ(v.entry, "old entry") << c.name;  // nothing changed
            EXPECT_EQ(v.password, "old password") << c.name;
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
}

// Lookup ignores case: DIAL.SET is found although the reader is asked for Dial.Set.
TEST(ReadDialSettings, FileNameCaseDoesNotMatter) {
    TestDir dir;
    dir.Write("Files/DIAL.SET", "ISP\nuser\npassword\n");
    DialValues v;
    EXPECT_EQ(ReadDialSettings(dir.Path(), v), 1);
    EXPECT_EQ(v.entry, "ISP");
}

// A dial command that notes its arguments, one line per run.
class DialTest : public ::testing::Test {
protected:
    // Each run appends its argument count and first three arguments, so a blank that split an
    // argument would show in the count.
    void SetUp() override {
        dir.Write("dial.sh", "echo \"$#|$1|$2|$3\" >> " + Quoted(dir / "runs") + "\n");
        ASSERT_TRUE(Log_Open(dir / "test.LOG"));
    }
    void TearDown() override { ProgramLog().Close(); }
    std::vector<std::string> Runs() const { return SplitLines(dir.Read("runs")); }

    TestDir dir;
    // Each placeholder becomes one whole argument; the hang-up uses the same script, with "down"
    // first.
    DialCommands cmd{"/bin/sh " + Quoted(dir / "dial.sh") + " {entry} {user} {password}",
                     "/bin/sh " + Quoted(dir / "dial.sh") + " down {entry}", 5000};
    DialValues values{"Home Dial Up", "shop 12", "p w"};
};

// Every run is followed by exactly one check: with answersAfter 3 there are three runs, three
// checks and result 1, and with 0 there are four of each and result 3.
TEST_F(DialTest, DialsUntilTheInternetAnswersAtMostFourTimes) {
    for (int answersAfter : {1, 2, 3, 4, 0}) {  // 0: never
        std::filesystem::remove(dir / "runs");
        int checks = 0;
        int result = RasDialConnect(
            cmd, values, [&] { return ++checks == answersAfter; }, std::stop_token());
        // A check that never answers stops at four runs.
        int expectedRuns = answersAfter == 0 ? 4 : answersAfter;
        EXPECT_EQ(result, answersAfter == 0 ? 3 : 1) << answersAfter;
        EXPECT_EQ(checks, expectedRuns) << answersAfter;
        EXPECT_EQ(Runs().size(), static_cast<std::size_t>(expectedRuns)) << answersAfter;
    }
}

// The hang-up has no user or password in its template, so its third field is empty and the line
// ends in "|".
TEST_F(DialTest, ValuesWithBlanksReachTheCommandAsSingleArguments) {
    ASSERT_EQ(RasDialConnect(
                  cmd, values, [] { return true; }, std::stop_token()),
              1);
    RasDialHangUp(cmd, values, std::stop_token());
    EXPECT_EQ(Runs(), (std::vector<std::string>{"3|Home Dial Up|shop 12|p w", "2|down|Home Dial Up|"}));
}

// A dialler under a folder with a blank in its name, named in double quotes
// as the README says: it runs, with its values, and one that is not there
// is named whole in the log.
TEST_F(DialTest, AProgramUnderAFolderWithABlankRunsWhenItsNameIsQuoted) {
    // Write returns the full path of the file it made, here under a folder whose name has a blank.
    const std::string program =
        dir.Write("Store Tools/dial.sh", "#!/bin/sh\necho \"$#|$1|$2\" >> " + Quoted(dir / "Store Tools/runs") + "\n");
    // Made executable because this command runs the script directly rather than through /bin/sh.
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    // The program's quoted path stays one word, and the literal "at home" in double quotes reaches
    // it as one argument.
    const DialCommands quoted{Quoted(program) + " {entry} \"at home\"", Quoted(program) + " down", 5000};
    ASSERT_EQ(RasDialConnect(
                  quoted, values, [] { return true; }, std::stop_token()),
              1);
    RasDialHangUp(quoted, values, std::stop_token());
    // The hang-up passes only "down", so its second field is empty.
    EXPECT_EQ(SplitLines(dir.Read("Store Tools/runs")),
              (std::vector<std::string>{"2|Home Dial Up|at home", "1|down|"}));

    // A quoted program that does not exist cannot start, and the log names its whole path, blank
    // included.
    const DialCommands missing{Quoted(dir / "Store Tools/none.sh") + " {entry}", "", 1000};
    EXPECT_EQ(RasDialConnect(
                  missing, values, [] { return false; }, std::stop_token()),
              3);
    EXPECT_TRUE(LogSays(dir.Read("test.LOG"),
                        "Dial-up: the dial command cannot be started: " + (dir / "Store Tools/none.sh")))
        << dir.Read("test.LOG");
}

// An empty dial command gives 3 at once, before any check.
TEST_F(DialTest, NoDialCommandMeansNotAvailable) {
    int checks = 0;
    EXPECT_EQ(RasDialConnect(
                  DialCommands{}, values, [&] { return ++checks > 0; }, std::stop_token()),
              3);
    EXPECT_EQ(checks, 0);
    EXPECT_NE(LogText(dir.Read("test.LOG")).find("Dial-up not available: no dial command is configured"),
              std::string::npos);
    // With no hang-up command configured, nothing runs, so "runs" is never created.
    RasDialHangUp(DialCommands{}, values, std::stop_token());  // nothing configured: nothing runs
    EXPECT_FALSE(std::filesystem::exists(dir / "runs"));
}

// A command that cannot start still counts as a run, so all four checks follow.
TEST_F(DialTest, ACommandThatCannotStartIsLoggedAndStillCheckedFourTimes) {
    int checks = 0;
    DialCommands missing{"tarvo-no-such-dialer {entry}", "", 1000};
    EXPECT_EQ(RasDialConnect(
                  missing, values,
                  [&] {
                      ++checks;
                      return false;
                  },
                  std::stop_token()),
              3);
    EXPECT_EQ(checks, 4);
    EXPECT_NE(LogText(dir.Read("test.LOG")).find("the dial command cannot be started: tarvo-no-such-dialer"),
              std::string::npos);
}

// A command that runs and fails (as a network manager's does for a
// connection it cannot bring up) is told by its exit status and the first
// line of its message, in the log and in what a box says; a password the
// command repeats is never shown.
TEST_F(DialTest, ADialCommandThatFailsIsToldByItsStatusAndMessage) {
    // Each row is a failing script and the note expected for each run: the first non-blank line of
    // standard error, trimmed, with terminal sequences dropped and UTF-8 turned into windows-1252.
    const struct {
        const char* name;
        std::string script;
        std::string logged;  // the note of each run
    } cases[] = {
        {"its message", "echo 'modem busy: no carrier' >&2\necho 'retry later' >&2\nexit 3\n",
         "Dial-up: the dial command ended with exit status 3: \"modem busy: no carrier\""},
        {"blank lines and blanks before it", "printf '\\n  \\n  no line\\t\\r\\n' >&2\nexit 1\n",
         "Dial-up: the dial command ended with exit status 1: \"no line\""},
        {"no message", "exit 10\n", "Dial-up: the dial command ended with exit status 10 and wrote no message"},
        {"the password repeated", "read pw\necho \"login failed for $2 with $pw\" >&2\nexit 4\n",
         "Dial-up: the dial command ended with exit status 4: \"login failed for shop 12 with ********\""},
        {"ended by a signal", "kill -9 $$\n", "Dial-up: the dial command ended by a signal and wrote no message"},
        // A terminal's sequences (colour, a window title, a character set)
        // go whole; a message in UTF-8 becomes the core's windows-1252.
        {"coloured, in French",
         "printf '\\033]0;dialer\\007\\033(B\\033[1;31m\\303\\211chec\\033[0m: ligne occup\\303\\251e\\n' >&2\nexit "
         "3\n",
         "Dial-up: the dial command ended with exit status 3: \"\xC9"
         "chec: ligne occup\xE9"
         "e\""},
        {"nothing but sequences on the first line", "printf '\\033[2K\\033[0m\\nno carrier\\n' >&2\nexit 3\n",
         "Dial-up: the dial command ended with exit status 3: \"no carrier\""},
    };
    // The check never answers, so each row gives four failing runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("fail.sh", c.script);
        // Removing and reopening the log gives each row an empty log, so LogSays cannot match a
        // note left by an earlier row.
        std::filesystem::remove(dir / "test.LOG");
        ProgramLog().Close();
        ASSERT_TRUE(Log_Open(dir / "test.LOG"));
        // {user} fills $2, which the "password repeated" row echoes; its password comes from
        // standard input.
        DialCommands failing{"/bin/sh " + Quoted(dir / "fail.sh") + " {entry} {user}", "", 5000};
        std::vector<std::string> notes;
        int checks = 0;
        EXPECT_EQ(RasDialConnect(
                      failing, values,
                      [&] {
                          ++checks;
                          return false;
                      },
                      std::stop_token(), [&](const std::string& n) { notes.push_back(n); }),
                  3);
        EXPECT_EQ(checks, 4);
        // With a collector each run's note goes to it, so four runs give four equal notes.
        EXPECT_EQ(notes, std::vector<std::string>(4, c.logged));
        // Dial_Failure keeps the wording after "the dial command ended" in the last note, e.g.
        // "exit 10" gives "...its last failing run ended with exit status 10 and wrote no
        // message".
        EXPECT_EQ(Dial_Failure(notes),
                  "the dial command (DialCommand in Tarvo.ini) ran four times and the Internet check still had no "
                  "answer; its last failing run ended" +
                      c.logged.substr(std::string("Dial-up: the dial command ended").size()));
        // Without a collector the notes reach the log.
        RasDialConnect(
            failing, values, [] { return false; }, std::stop_token());
        // Without a collector the same note reaches the log.
        EXPECT_TRUE(LogSays(dir.Read("test.LOG"), c.logged)) << dir.Read("test.LOG");
        // With the password masked in the note, the log never holds it.
        EXPECT_EQ(LogText(dir.Read("test.LOG")).find("p w"), std::string::npos);
    }
}

// With a 200 ms limit, "sleep 30" is cut off well within three seconds; because the check answers,
// the run still ends in 1.
TEST_F(DialTest, ADialCommandThatHangsIsCutOff) {
    DialCommands slow{"sleep 30", "", 200};
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RasDialConnect(
                  slow, values, [] { return true; }, std::stop_token()),
              1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_NE(LogText(dir.Read("test.LOG")).find("the dial command did not end in time"), std::string::npos);
}

// The program ends while the dial command runs (a modem that never
// connects): the command is ended at once, not after its minute, and no
// other run or check follows.
TEST_F(DialTest, TheProgramsEndEndsARunningDialCommand) {
    // exec makes sleep take the shell's process id, so the recorded pid is the process that must
    // be ended.
    dir.Write("slow.sh", "echo $$ > " + Quoted(dir / "pid") + "\nexec sleep 60\n");
    std::stop_source quitting;
    DialCommands slow{"/bin/sh " + Quoted(dir / "slow.sh"), "", 60000};
    // Waits up to 2000 × 5 ms = 10 s for the pid file, then 100 ms more so the command is surely
    // running, then asks the program to stop.
    std::thread quit([&] {
        for (int i = 0; i < 2000 && !std::filesystem::exists(dir / "pid"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        quitting.request_stop();
    });
    int checks = 0;
    const auto start = std::chrono::steady_clock::now();
    // A stop while the command runs gives 3, and no check is made after it.
    EXPECT_EQ(RasDialConnect(
                  slow, values, [&] { return ++checks > 0; }, quitting.get_token()),
              3);
    const auto took = std::chrono::steady_clock::now() - start;
    quit.join();
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(checks, 0);
    // The command's process is gone, not left running.
    const std::string pid = SplitLines(dir.Read("pid")).at(0);
    // A process that was killed and reaped has no /proc entry, so its absence shows nothing is
    // left running.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + pid)) << pid;
    EXPECT_NE(LogText(dir.Read("test.LOG")).find("the dial command was ended: the program is ending"),
              std::string::npos);
}

// A dial command that keeps what it was given: its arguments, what its
// standard input held, and the password file it was named (contents and
// mode), one run a block.
class PasswordTest : public ::testing::Test {
protected:
    // Per run, the script records its arguments, the first line of standard input, and for each
    // tarvo-dial-pw argument that file's contents and octal mode; it also lists the file's path in
    // "files".
    void SetUp() override {
        dir.Write("dial.sh", "out=" + Quoted(dir / "runs") +
                                 "\n"
                                 "printf 'argv:%s\\n' \"$*\" >> \"$out\"\n"
                                 "IFS= read -r line; printf 'stdin:%s\\n' \"$line\" >> \"$out\"\n"
                                 "for a in \"$@\"; do case $a in */tarvo-dial-pw.*)\n"
                                 "  printf 'file:%s\\n' \"$(cat \"$a\")\" >> \"$out\"\n"
                                 "  printf 'mode:%s\\n' \"$(stat -c %a \"$a\")\" >> \"$out\"\n"
                                 "  printf '%s\\n' \"$a\" >> " +
                                 Quoted(dir / "files") + ";; esac; done\n");
        std::filesystem::create_directories(dir / "Files");
        ASSERT_TRUE(Log_Open(dir / "test.LOG"));
    }
    void TearDown() override { ProgramLog().Close(); }
    // The dial and hang-up commands take the same arguments, and password files are made in Files.
    DialCommands Commands(const std::string& arguments) const {
        DialCommands c{"/bin/sh " + Quoted(dir / "dial.sh") + " " + arguments,
                       "/bin/sh " + Quoted(dir / "dial.sh") + " down " + arguments, 5000};
        c.passwordFolder = dir / "Files";
        return c;
    }
    // The password files the command was named: none of them is left.
    void ExpectNoPasswordFileLeft() {
        for (const std::string& f : SplitLines(dir.Read("files"))) EXPECT_FALSE(std::filesystem::exists(f)) << f;
        for (const auto& e : std::filesystem::directory_iterator(dir / "Files"))
            ADD_FAILURE() << "left in the folder: " << e.path();
    }

    TestDir dir;
    DialValues values{"Home Dial Up", "shop 12", "s3cr:t p@ss"};
};

TEST_F(PasswordTest, ThePasswordReachesTheCommandByFileAndInputNeverByItsArguments) {
    const DialCommands cmd = Commands("{entry} {user} {passwordfile}");
    ASSERT_EQ(RasDialConnect(
                  cmd, values, [] { return true; }, std::stop_token()),
              1);
    RasDialHangUp(cmd, values, std::stop_token());
    // Four record lines per run: arguments, input, file contents and mode; the dial run starts at
    // 0 and the hang-up at 4.
    const std::vector<std::string> runs = SplitLines(dir.Read("runs"));
    ASSERT_EQ(runs.size(), 8u) << dir.Read("runs");
    for (int run : {0, 4}) {
        EXPECT_EQ(runs[run].find("s3cr:t"), std::string::npos) << runs[run];
        EXPECT_NE(runs[run].find("Home Dial Up shop 12 " + dir / "Files/tarvo-dial-pw."), std::string::npos)
            << runs[run];
        EXPECT_EQ(runs[run + 1], "stdin:s3cr:t p@ss");
        EXPECT_EQ(runs[run + 2], "file:s3cr:t p@ss");
        EXPECT_EQ(runs[run + 3], "mode:600");
    }
    ExpectNoPasswordFileLeft();
    const std::string log = LogText(dir.Read("test.LOG"));
    EXPECT_EQ(log.find("s3cr:t"), std::string::npos) << log;
    // With the password passed by file, no warning about the command line is logged.
    EXPECT_EQ(log.find("command line"), std::string::npos) << log;  // nothing to warn of
}

// No argument names a password file, so only the arguments and standard-input lines are recorded.
TEST_F(PasswordTest, OnlyStandardInputWhenTheCommandNamesNoPassword) {
    ASSERT_EQ(RasDialConnect(
                  Commands("{entry}"), values, [] { return true; }, std::stop_token()),
              1);
    EXPECT_EQ(dir.Read("runs"), "argv:Home Dial Up\nstdin:s3cr:t p@ss\n");
    ExpectNoPasswordFileLeft();
}

// The check answers on its second call, so the dial runs twice but logs its warning once; the
// hang-up warns separately.
TEST_F(PasswordTest, ThePasswordOnTheCommandLineStillWorksButIsWarnedOfAndNeverLogged) {
    const DialCommands cmd = Commands("{entry} {password}");
    int checks = 0;
    EXPECT_EQ(RasDialConnect(
                  cmd, values, [&] { return ++checks == 2; }, std::stop_token()),
              1);
    RasDialHangUp(cmd, values, std::stop_token());
    EXPECT_NE(dir.Read("runs").find("argv:Home Dial Up s3cr:t p@ss\n"), std::string::npos);
    const std::string log = LogText(dir.Read("test.LOG"));
    EXPECT_EQ(log.find("s3cr:t"), std::string::npos) << log;
    const std::string dialWarning = "the dial command puts the password on the command line";
    const std::string hangUpWarning = "the hang-up command puts the password on the command line";
    ASSERT_NE(log.find(dialWarning), std::string::npos) << log;
    EXPECT_EQ(log.find(dialWarning, log.find(dialWarning) + 1), std::string::npos) << "once per dial-up: " << log;
    EXPECT_NE(log.find(hangUpWarning), std::string::npos) << log;
    EXPECT_NE(log.find("{passwordfile} or the command's standard input instead"), std::string::npos) << log;
}

// If the password file cannot be made, nothing runs and no check is made, so the result is 3.
TEST_F(PasswordTest, WithoutRoomForThePasswordFileNothingIsRun) {
    DialCommands cmd = Commands("{entry} {passwordfile}");
    cmd.passwordFolder = dir / "no such folder";
    int checks = 0;
    EXPECT_EQ(RasDialConnect(
                  cmd, values, [&] { return ++checks > 0; }, std::stop_token()),
              3);
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "runs"));
    const std::string log = LogText(dir.Read("test.LOG"));
    EXPECT_NE(log.find("the dial command is not run: the password file cannot be made in " + dir / "no such folder"),
              std::string::npos)
        << log;
}

// The stale file is backdated two hours and is removed; the fresh one and files with other names
// stay.
TEST_F(PasswordTest, APasswordFileACrashLeftIsRemovedWhenItIsAnHourOld) {
    namespace fs = std::filesystem;
    const std::string stale = dir.Write("Files/tarvo-dial-pw.stale1", "old secret\n");
    const std::string fresh = dir.Write("Files/tarvo-dial-pw.fresh1", "being used\n");
    const std::string other = dir.Write("Files/1234567.SET", "kept");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
    ASSERT_EQ(RasDialConnect(
                  Commands("{entry} {passwordfile}"), values, [] { return true; }, std::stop_token()),
              1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));  // another dial-up may be using it
    EXPECT_EQ(dir.Read("Files/1234567.SET"), "kept");
}

// A free loopback port, found by binding and letting go.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// The dial command brings "the Internet" up: a web server on the check's
// address; the hang-up command takes it down again.
TEST(DialUpLine, TheDialCommandBringsTheCheckAddressUpAndTheHangUpTakesItDown) {
    TestDir dir;
    ASSERT_TRUE(Log_Open(dir / "test.LOG"));
    const int port = FreePort();
    ASSERT_GT(port, 0);
    // The server writes its pid to a .tmp file and renames it, so the pid file appears only once
    // complete.
    dir.Write("server.py", "import http.server, os, sys\n"
                           "class H(http.server.BaseHTTPRequestHandler):\n"
                           "    def do_GET(self):\n"
                           "        self.send_response(200); self.end_headers(); self.wfile.write(b'up')\n"
                           "    def log_message(self, *a): pass\n"
                           "s = http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), H)\n"
                           "open(sys.argv[2] + '.tmp', 'w').write(str(os.getpid()))\n"
                           "os.rename(sys.argv[2] + '.tmp', sys.argv[2])\n"
                           "s.serve_forever()\n");
    const std::string pidFile = dir / "line.pid";
    // Starts the server in the background, then waits up to 200 × 0.05 s = 10 s for a non-empty
    // pid file, so the check runs only after the server is listening.
    dir.Write("up.sh", "echo \"$1\" >> " + Quoted(dir / "dialled") + "\n/usr/bin/python3 " + Quoted(dir / "server.py") +
                           " " + std::to_string(port) + " " + Quoted(pidFile) +
                           " </dev/null >/dev/null 2>&1 &\n"
                           "i=0; while [ ! -s " +
                           Quoted(pidFile) + " ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n");
    // Kills the server, removes its pid file, and waits up to 5 s while /proc shows a state other
    // than zombie.
    dir.Write("down.sh", "pid=$(cat " + Quoted(pidFile) + ") && kill $pid && rm " + Quoted(pidFile) +
                             "\n"
                             "i=0; while grep -qs '^State:[^Z]*$' /proc/$pid/status && [ $i -lt 100 ]; do\n"
                             "  sleep 0.05; i=$((i+1)); done\n");
    dir.Write("Files/Dial.Set", "Shop Line\r\nshop12\r\nsecret\r\n");
    const DialCommands cmd{"/bin/sh " + Quoted(dir / "up.sh") + " {entry}", "/bin/sh " + Quoted(dir / "down.sh"),
                           10000};
    InternetCheckConfig check;
    check.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    check.connectTimeoutMs = 1000;
    check.totalTimeoutMs = 2000;

    EXPECT_FALSE(Internet_Check(check, std::stop_token()));
    DialValues v;
    ASSERT_EQ(ReadDialSettings(dir.Path(), v), 1);
    // The check callback asks the real server, so one dial run is enough to get result 1.
    EXPECT_EQ(RasDialConnect(
                  cmd, v, [&] { return Internet_Check(check, std::stop_token()); }, std::stop_token()),
              1);
    EXPECT_EQ(dir.Read("dialled"), "Shop Line\n");  // connected at the first try
    EXPECT_TRUE(Internet_Check(check, std::stop_token()));
    RasDialHangUp(cmd, v, std::stop_token());
    EXPECT_FALSE(Internet_Check(check, std::stop_token()));
    EXPECT_FALSE(std::filesystem::exists(pidFile));

    // Whatever failed above, the server does not outlive the test.
    std::string pid = dir.Read("line.pid");
    if (!pid.empty()) ::kill(std::stoi(pid), SIGKILL);
    ProgramLog().Close();
}

}  // namespace
}  // namespace tarvo
