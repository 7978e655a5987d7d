// Two registers on one back-office FTP account, each a program of its own
// (the crash child on a program folder of its own), sending in the same
// minute to a server that answers RNFR late: a rename that replaced the
// other register's file would lose records that register flags sent.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/data_state.h"
#include "data/transaction_files.h"
#include "register/register_fixture.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"

extern char** environ;

namespace tarvo {
namespace {

namespace fs = std::filesystem;

struct Register {
    explicit Register(const char* number) : terminal(number) {}
    const char* terminal;
    TestDir folder;
    pid_t pid = -1;
    std::string outPath;
};

// Starts the crash child's `scenario` for `reg`, with `extra` in its
// environment; its output goes to a file of the register's folder.
void Start(Register& reg, const std::string& scenario, const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0 && std::string(*e).rfind("TARVO_", 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string("TARVO_TERMINAL=") + reg.terminal);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string child = TARVO_CRASH_CHILD;
    std::vector<std::string> args = {child, scenario, reg.folder.Path()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    reg.outPath = reg.folder / (scenario + ".out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, reg.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&reg.pid, child.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) reg.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

// The child's exit code (-1 when it did not start, 128 + signal when killed).
int Wait(Register& reg) {
    if (reg.pid <= 0) return -1;
    int status = 0;
    ::waitpid(reg.pid, &status, 0);
    reg.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The CR LF lines of every final file of `extension` on the server.
std::vector<std::string> ServerLines(const TestDir& root, const std::string& extension) {
    std::vector<std::string> lines;
    for (const auto& e : fs::directory_iterator(root.Path())) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || !name.ends_with("." + extension)) continue;
        const std::string bytes = root.Read(name);
        for (std::size_t p = 0, end; (end = bytes.find("\r\n", p)) != std::string::npos; p = end + 2)
            lines.push_back(bytes.substr(p, end - p));
    }
    return lines;
}

// How many final files of `extension` the server holds.
int ServerFiles(const TestDir& root, const std::string& extension) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(root.Path()))
        if (e.is_regular_file() && e.path().filename().string().ends_with("." + extension)) ++n;
    return n;
}

// The sent flags of a register's invoices and journal records, read from
// its files.
std::string Flags(const Register& reg) {
    Data_CloseAll(gData);
    UseTerminalFolder(reg.folder.Path(), reg.terminal);
    std::string flags;
    Open_FileInvoice();
    for (std::int64_t r = 2; r <= gData.gLastInvoiceRecord; ++r) flags += gData.invoices.Read(r).substr(8, 1);
    flags += "/";
    Open_FileActivity();
    for (std::int64_t r = 2; r <= gData.gLastActivityRecord; ++r) flags += gData.activity.Read(r).substr(13, 1);
    Data_CloseAll(gData);
    return flags;
}

// Two sales, a new client and a new product, then the drawer's opening
// amount (a journal record), on each register.
void Prepare(Register (&registers)[2]) {
    for (Register& reg : registers) {
        fs::create_directories(reg.folder / "Files");
        fs::create_directories(reg.folder / "Data");
        for (const char* scenario : {"prepare", "opening"}) {
            Start(reg, scenario, {});
            ASSERT_EQ(Wait(reg), 0) << reg.folder.Read(std::string(scenario) + ".out");
        }
    }
}

// Each invoice of each register (told apart by its client) on the server.
std::map<std::string, int> InvoicesOnServer(const TestDir& root) {
    std::map<std::string, int> invoices;
    for (const std::string& line : ServerLines(root, "TRA")) invoices[line.substr(0, 7) + " " + line.substr(45, 8)]++;
    return invoices;
}

const std::map<std::string, int> kEachInvoiceOnce = {
    {"0000002 T1234567", 1}, {"0000003 T1234567", 1}, {"0000002 T7654321", 1}, {"0000003 T7654321", 1}};

// Both registers' sessions against `server` at the same time, both at 10:30
// by their clocks.
void RunBoth(Register (&registers)[2], const LocalFtpServer& server) {
    LocalHttpServer internet(200);
    const std::vector<std::string> env = {"TARVO_FTP_HOST=" + server.Host(), "TARVO_INTERNET_URL=" + internet.Url()};
    for (Register& reg : registers) Start(reg, "session", env);
    for (Register& reg : registers) EXPECT_EQ(Wait(reg), 0) << reg.folder.Read("session.out");
}

// Every invoice of both registers on the server once; each register's
// journal, new client and new product in a file of its own (the two
// registers' records read alike): two files of each kind, between them
// every journal record once; every record flagged sent.
void ExpectEveryRecordOnceAndFlagged(const TestDir& root, const Register (&registers)[2]) {
    EXPECT_EQ(InvoicesOnServer(root), kEachInvoiceOnce);
    std::size_t journalRecords = 0;
    for (const Register& reg : registers) {
        const std::string flags = Flags(reg);
        EXPECT_EQ(flags, "11/" + std::string(flags.size() - 3, '1')) << reg.terminal;
        journalRecords += flags.size() - 3;
    }
    for (const char* kind : {"TRA", "ACC", "NWC", "NWP", "STT"}) EXPECT_EQ(ServerFiles(root, kind), 2) << kind;
    EXPECT_EQ(ServerLines(root, "ACC").size(), journalRecords);
}

TEST(SharedAccountTest, TwoRegistersInOneMinuteWithALateRenameEachHaveEveryRecordOnTheServerOnce) {
    for (const char* delay : {"0.05", "0.2", "1.5"}) {
        SCOPED_TRACE(std::string("RNFR answered ") + delay + " s late");
        Register registers[2] = {Register("1234567"), Register("7654321")};
        ASSERT_NO_FATAL_FAILURE(Prepare(registers));
        TestDir root, logs;  // the log out of the server's folders
        const std::string serverLog = logs / "server.log";
        ::setenv("FTP_LOG", serverLog.c_str(), 1);
        LocalFtpServer server(root.Path(), "store12", "secret", std::string("rnfr-delay:") + delay);
        ::unsetenv("FTP_LOG");
        ASSERT_TRUE(server.Running());
        RunBoth(registers, server);

        ExpectEveryRecordOnceAndFlagged(root, registers);
        EXPECT_EQ(ServerLines(root, "NWC").size(), 2u);
        EXPECT_EQ(ServerLines(root, "NWP").size(), 2u);
        std::map<std::string, int> status;
        for (const std::string& line : ServerLines(root, "STT"))
            if (line.rfind("<terminal>", 0) == 0) status[line]++;
        EXPECT_EQ(status, (std::map<std::string, int>{{"<terminal>1234567</terminal>", 1},
                                                      {"<terminal>7654321</terminal>", 1}}));
        // One login a register: a lock the other holds is passed over on the
        // same connection.
        std::ifstream in(serverLog);
        const std::string log{std::istreambuf_iterator<char>(in), {}};
        int logins = 0;
        for (auto p = log.find("logged in."); p != std::string::npos; p = log.find("logged in.", p + 1)) ++logins;
        EXPECT_EQ(logins, 2) << log;
        // No temporary name and no lock left behind.
        for (const auto& e : fs::directory_iterator(root.Path())) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
            EXPECT_FALSE(e.is_directory()) << name;
        }
    }
}

// Two registers sending in the same minute, whose lock a register that
// stopped mid-session left, to a back office that archives what it read in
// the login folder of a server misbehaving as `fault` says: neither sends
// under that minute's names nor without a lock, and every record of both
// reaches the server once.
void ExpectUnderLocksOnly(const char* fault) {
    SCOPED_TRACE(fault);
    Register registers[2] = {Register("1234567"), Register("7654321")};
    ASSERT_NO_FATAL_FAILURE(Prepare(registers));
    TestDir root;
    // 30 files read before, listed ahead of the lock: it is past the cut.
    for (int i = 0; i < 30; ++i) root.Write("A" + std::to_string(1000 + i) + ".TXT", "read");
    const std::string stale = "upload-lock-12091030";
    fs::create_directories(root / stale);
    LocalFtpServer server(root.Path(), "store12", "secret", fault);
    ASSERT_TRUE(server.Running());
    RunBoth(registers, server);

    ExpectEveryRecordOnceAndFlagged(root, registers);
    for (const Register& reg : registers) {
        const std::string log = reg.folder.Read(std::string("Files/") + reg.terminal + ".LOG");
        EXPECT_EQ(log.find("sent without the upload lock"), std::string::npos) << log;
        EXPECT_NE(log.find(stale + " is held by another session"), std::string::npos) << log;
    }
    // Nothing under the names of the minute the left lock holds; that
    // lock stays (it is not this session's to remove), no other is left.
    for (const auto& e : fs::directory_iterator(root.Path())) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("12091030."), std::string::npos) << name;
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        EXPECT_EQ(e.is_directory(), name == stale) << name;
    }
}

// A server that lists a folder's first names only (as some cap their
// listings): a listing there never says a lock is absent, whether the
// server tells of one name (MLST) or only lets a session step into a folder
// and list a single name.
TEST(SharedAccountTest, TwoRegistersOnAServerThatCutsItsListingsSendUnderLocksOnly) {
    for (const char* fault : {"list-cap:10,rnfr-delay:0.2", "list-cap:10,no-mlst,rnfr-delay:0.2"})
        ExpectUnderLocksOnly(fault);
}

// A server whose administrator denies MLST answers 550 to every name, the
// lock left there included: that 550 is no "not there", and the refused MKD
// of a lock that is there never sends a file without the lock. Also where
// the server's NLST lists its folder whatever name it is given.
TEST(SharedAccountTest, TwoRegistersOnAServerThatRefusesMlstSendUnderLocksOnly) {
    for (const char* fault : {"mlst-550,rnfr-delay:0.2", "mlst-550,list-cap:10,nlst-folder,rnfr-delay:0.2"})
        ExpectUnderLocksOnly(fault);
}

// A server that answers MLST for the login folder and for no name in it
// (its administrator denies the command inside), or for folders and for no
// file: its 550 says nothing of a lock or a final name, so a lock left
// there is passed over, the race for the next minute's lock is never read
// as an account that may not make folders, and no file is renamed over
// another register's.
TEST(SharedAccountTest, TwoRegistersOnAServerAnsweringMlstForSomeNamesOnlySendUnderLocksOnly) {
    for (const char* fault : {"mlst-login-only,rnfr-delay:0.2", "mlst-folders-only,rnfr-delay:0.2"})
        ExpectUnderLocksOnly(fault);
}

}  // namespace
}  // namespace tarvo
