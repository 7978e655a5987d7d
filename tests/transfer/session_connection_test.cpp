// The session's FTP connection as the server sees it: one login for all the
// steps of a session (a refused lock included), the account over TLS when
// Tarvo.ini asks for it, the deadlines that end a session whose server
// trickles or goes silent, and answers that say nothing sure (a 550 to SIZE,
// an account that may not make folders) never read as what they are not.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "config/constants.h"
#include "data/comm_state.h"
#include "data/log.h"
#include "log_events.h"
#include "platform/identity_store.h"
#include "startup/startup_sequence.h"
#include "test_ftp.h"
#include "test_net.h"
#include "transfer/backoffice_session.h"
#include "transfer/outbox.h"
#include "transfer/sales_upload.h"
#include "transfer/session_window.h"
#include "transfer/upload_fixture.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace upload_fixture;

const char kUser[] = "store12";
const char kPassword[] = "s3cr:t@x";

int CountLines(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

class SessionConnectionTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        gComm = CommState{};
        gConstants.servers = ServerValues{};
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        WriteFile(".DTL", 90,
                  {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""),
                   Line("0000003", 1, "1003", "PLAIN", "2", "3", "")});
        WriteFile(".PAY", 235, {Payment("0000003", 1, "4", "4", "4111111111111111")});
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
        fs::create_directories(server.Path() + "/Files");
    }
    void TearDown() override {
        gConstants.servers = ServerValues{};
        UploadTest::TearDown();
    }

    // A test server whose log (every command, the password masked) is
    // `ServerLog`.
    std::unique_ptr<LocalFtpServer> StartServer(const std::string& fault = "none",
                                                const std::vector<std::string>& extra = {}) {
        ::setenv("FTP_LOG", serverLog.c_str(), 1);
        ::setenv("FTP_LOG_COMMANDS", "1", 1);
        auto ftp = std::make_unique<LocalFtpServer>(server.Path(), kUser, kPassword, fault, extra);
        ::unsetenv("FTP_LOG");
        ::unsetenv("FTP_LOG_COMMANDS");
        return ftp;
    }
    std::string ServerLog() const {
        std::ifstream in(serverLog);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string ProgramLogText() const { return LogText(dir.Read("Files/1234567.LOG")); }

    // The account comes from gConstants (Tarvo.ini), as in the program.
    CommResult Run(CommMode mode = CommMode::Full, long responseTimeoutS = 5) {
        gConstants.servers.gFtpUser = kUser;
        gConstants.servers.gFtpPassword = kPassword;
        SessionSetup setup;
        setup.account.connectTimeoutMs = 2000;
        setup.account.responseTimeoutS = responseTimeoutS;
        setup.clock = &clock;
        setup.internet.url = internet.Url();
        setup.internet.connectTimeoutMs = 1000;
        setup.window = &window;
        BackOfficeSession session(setup, std::stop_token());
        const CommResult result = session.Run(mode, true);
        failureReason = session.FailureReason();
        return result;
    }

    // Tarvo.ini as the IT person writes it, read as the start-up reads it.
    void UseIdentity(const std::string& lines) {
        dir.Write("Tarvo.ini", "[Tarvo]\r\n" + lines);
        IdentityStore identity(dir.Path());
        ASSERT_TRUE(identity.Load());
        StartupContext ctx{std::stop_token()};  // never stopped
        ctx.programFolder = dir.Path();
        ctx.identity = &identity;
        LoadMachineConfig(ctx);
    }

    // The server's final files (no temporary name, no folder): name -> bytes.
    std::map<std::string, std::string> FinalFiles() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(server.Path())) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && !name.ends_with(".part")) out[name] = server.Read(name);
        }
        return out;
    }
    // How often each invoice number begins a line of the final sales files.
    std::map<std::string, int> InvoicesOnServer() const {
        std::map<std::string, int> n;
        for (const auto& [name, bytes] : FinalFiles()) {
            if (!name.ends_with(".TRA")) continue;
            for (std::size_t p = 0, end; (end = bytes.find("\r\n", p)) != std::string::npos; p = end + 2)
                n[bytes.substr(p, 7)]++;
        }
        return n;
    }
    bool TemporaryOrFolderLeft() const {
        for (const auto& e : fs::directory_iterator(server.Path()))
            if (e.path().filename().string().ends_with(".part") || (e.is_directory() && e.path().filename() != "Files"))
                return true;
        return false;
    }

    TestDir server, logs;  // the log out of the server's folders
    const std::string serverLog = logs / "commands.log";
    std::string failureReason;  // the last session's, as the cashier reads it
    LocalHttpServer internet{200};
    SessionWindow window;
};

// Every upload looked for a stale temporary name with DELE, whose 550 made
// libcurl drop the control connection: a session logged in once per upload.
// Now a whole session, a stale temporary file of a session cut short
// removed on the way, is one control connection and one login.
TEST_F(SessionConnectionTest, ASessionsStepsShareOneControlConnectionAndOneLogin) {
    struct Case {
        const char* name;
        CommMode mode;
        bool staleTemporary;
    } cases[] = {{"full session", CommMode::Full, false},
                 {"full session after one cut short", CommMode::Full, true},
                 {"all data files", CommMode::AllData, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(server.Path());
        fs::create_directories(server.Path() + "/Files");
        fs::remove(dir / "Files/1234567.OUT");
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        if (c.staleTemporary) {
            // Built, and put half-way under its temporary name.
            UploadBuild b = Sales_CreateFile(dir / "Files/1234567.TRA", false);
            ASSERT_TRUE(b.ok);
            OutboxEntry e{"TRA",  b.range.first,       b.range.last,   OutboxState::Built,
                          b.size, "12091029.TRA.part", "12091029.TRA", b.stamp};
            ASSERT_TRUE(Outbox(dir / "Files/1234567.OUT").Store(e, nullptr));
            server.Write("12091029.TRA.part", dir.Read("Files/1234567.TRA").substr(0, 50));
        }
        fs::remove(serverLog);
        auto ftp = StartServer();
        ASSERT_TRUE(ftp->Running());
        gConstants.servers.gFtpHost = ftp->Host();
        EXPECT_EQ(Run(c.mode), CommResult::Done) << ProgramLogText();
        const std::string log = ServerLog();
        EXPECT_EQ(CountLines(log, "FTP session opened"), 1) << log;
        EXPECT_EQ(CountLines(log, "logged in."), 1) << log;
        for (const auto& e : fs::directory_iterator(server.Path()))
            EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
        if (c.mode == CommMode::Full) {
            EXPECT_EQ(server.Read("12091030.TRA").substr(0, 7), "0000003");
            EXPECT_EQ(Flags(), "11");
        }
    }
}

// The commands the server received, in order ("SIZE 12091030.TRA"), read
// from its log of every command.
std::vector<std::string> CommandsIn(const std::string& log) {
    std::vector<std::string> commands;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::string::size_type p = line.find("<- ");
        if (p != std::string::npos) commands.push_back(line.substr(p + 3));
    }
    return commands;
}

// The last part of a command's argument ("12091030.TRA" of "MLST
// /12091030.TRA"; "" without one).
std::string NameIn(const std::string& command) {
    const std::string::size_type blank = command.find(' ');
    if (blank == std::string::npos) return "";
    const std::string argument = command.substr(blank + 1);
    return argument.substr(argument.rfind('/') == std::string::npos ? 0 : argument.rfind('/') + 1);
}

// A whole session against a back office whose login folder holds the 50
// files it has read, on a server that tells the facts of one name (MLST),
// one that does not know the command (as the commonest Linux daemon), one
// that answers 550 to every MLST (denied by its administrator), and one
// whose NLST lists its folder whatever name it is given. Every record
// reaches the server once; each final name is asked twice before it is
// taken (one 550 may be a refusal), as a file (no step into it): by the
// question the file just stored has shown the server answers in that
// folder (its size, as the check of the put asked it); never a listing of
// it or of the login folder, whose cost grows with the folder. MLST refused
// is asked on one name (and the login folder) at most.
TEST_F(SessionConnectionTest, EachFinalNameIsAskedTwiceByAShownQuestionWhateverTheServerRefuses) {
    struct Case {
        const char* fault;
        int mostMlst;  // of all names
    } cases[] = {{"none", 0}, {"no-mlst", 1}, {"mlst-550", 2}, {"no-mlst,nlst-folder", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(server.Path());
        fs::create_directories(server.Path() + "/Files");
        for (int i = 0; i < 50; ++i) server.Write("A" + std::to_string(1000 + i) + ".TXT", "read");
        fs::remove(dir / "Files/1234567.OUT");
        fs::remove(serverLog);
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        auto ftp = StartServer(c.fault);
        ASSERT_TRUE(ftp->Running());
        gConstants.servers.gFtpHost = ftp->Host();
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}}));
        EXPECT_EQ(Flags(), "11");
        EXPECT_FALSE(TemporaryOrFolderLeft());

        const std::vector<std::string> commands = CommandsIn(ServerLog());
        std::string all;
        for (const std::string& command : commands) all += command + "\n";
        int renames = 0, mlst = 0;
        std::string folder = "/";  // where the session stands
        for (const std::string& command : commands) {
            if (command.rfind("MLST", 0) == 0) ++mlst;
            if (command.rfind("CWD ", 0) == 0) folder = command.substr(4);
            // A listing of one name, or of the whole login folder.
            EXPECT_NE(command.rfind("NLST ", 0), 0u) << all;
            if (command == "MLSD" || command == "NLST" || command == "LIST") {
                EXPECT_EQ(folder, "Files") << all;
            }
            if (command.rfind("RNTO ", 0) != 0) continue;
            ++renames;
            const std::string name = NameIn(command);
            auto asked = [&](bool facts) {
                return std::count_if(commands.begin(), commands.end(), [&](const std::string& other) {
                    return other.rfind("RNTO ", 0) != 0 && NameIn(other) == name &&
                           (other.rfind("MLST ", 0) == 0) == facts;
                });
            };
            EXPECT_EQ(asked(false) + asked(true), 2) << name << "\n" << all;
        }
        EXPECT_GE(renames, 2) << all;  // the sales and the status file
        EXPECT_LE(mlst, c.mostMlst) << all;
    }
}

// A self-signed certificate for 127.0.0.1, made for the test.
bool MakeCertificate(const TestDir& dir) {
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                          "subjectAltName=IP:127.0.0.1 -keyout '" +
                          (dir / "key.pem") + "' -out '" + (dir / "cert.pem") + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// FtpTls=1 in Tarvo.ini: the session goes over explicit TLS, the server's
// certificate checked against FtpCaFile; a server that cannot show a trusted
// certificate, or offers no TLS at all, never sees the user or the password.
TEST_F(SessionConnectionTest, OverFtpsTheUploadArrivesAndAnUntrustedServerNeverGetsTheLogin) {
    TestDir certs, otherCerts;
    ASSERT_TRUE(MakeCertificate(certs));
    ASSERT_TRUE(MakeCertificate(otherCerts));
    auto tlsServer = StartServer("tls", {certs / "cert.pem", certs / "key.pem"});
    ASSERT_TRUE(tlsServer->Running());
    fs::copy_file(certs / "cert.pem", dir / "backoffice.pem");
    UseIdentity("FtpTls=1\r\nFtpCaFile=backoffice.pem\r\n");
    EXPECT_EQ(gConstants.servers.gFtpCaFile, dir / "backoffice.pem");
    gConstants.servers.gFtpHost = tlsServer->Host();
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_EQ(server.Read("12091030.TRA").substr(0, 7), "0000003");
    EXPECT_EQ(Flags(), "11");
    EXPECT_EQ(CountLines(ServerLog(), "logged in."), 1);

    struct Case {
        const char* name;
        bool tls;
    } refused[] = {{"certificate not trusted", true}, {"no TLS offered", false}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        fs::remove(serverLog);
        auto other = c.tls ? StartServer("tls", {otherCerts / "cert.pem", otherCerts / "key.pem"}) : StartServer();
        ASSERT_TRUE(other->Running());
        gConstants.servers.gFtpHost = other->Host();
        clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        EXPECT_EQ(Run(), CommResult::NoLogin);
        const std::string log = ServerLog();
        EXPECT_NE(log.find("session opened"), std::string::npos) << "the server was not reached";
        EXPECT_EQ(log.find("USER"), std::string::npos) << log;
        EXPECT_EQ(log.find("PASS"), std::string::npos) << log;
        EXPECT_EQ(Flags(), "10");
    }
}

// A server that trickles (60 bytes a second) holds a session no longer than
// its deadlines: the step under way fails at the deadline of an operation or
// of the session, and the log says which.
TEST_F(SessionConnectionTest, ATricklingServerEndsEachTransferAtItsDeadline) {
    struct Case {
        const char* name;
        const char* transfer;
        const char* session;
        const char* said;
    } cases[] = {
        {"an operation's deadline", "2", "600", "given up at the longest an operation may take, 2 s"},
        {"the session's deadline", "600", "3", "given up at the longest a session may take, 3 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ftp = StartServer("trickle");
        ASSERT_TRUE(ftp->Running());
        UseIdentity(std::string("FtpTransferDeadline=") + c.transfer + "\r\nFtpSessionDeadline=" + c.session + "\r\n");
        gConstants.servers.gFtpHost = ftp->Host();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(), CommResult::SendFailed);
        // The sales file alone takes 10 s at 60 bytes a second, the listing
        // of the server's Files folder 4 minutes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_TRUE(window.Pictures(SessionRow::Sales).cross);
        const std::string log = ProgramLogText();
        EXPECT_NE(log.find(std::string("Send_TRA: put \"1234567-12091030.TRA.part\": ") + c.said), std::string::npos)
            << log;
        EXPECT_EQ(Flags(), "10");
    }
    // The listing alone: the downloads say why nothing came.
    auto ftp = StartServer("trickle");
    ASSERT_TRUE(ftp->Running());
    UseIdentity("FtpTransferDeadline=2\r\n");
    gConstants.servers.gFtpHost = ftp->Host();
    EXPECT_EQ(Run(CommMode::DownloadOnly), CommResult::Done);
    EXPECT_NE(ProgramLogText().find("GetUpdates: list \"Files\": given up at the longest an operation may take, 2 s"),
              std::string::npos)
        << ProgramLogText();
}

// A server folder listing more names than FtpListingCap: the first ones are
// taken, and the log says how many more wait on the server.
TEST_F(SessionConnectionTest, AListingPastTheCapIsCutAndTheLogSaysHowManyWereLeft) {
    auto ftp = StartServer("huge-list:20000");
    ASSERT_TRUE(ftp->Running());
    UseIdentity("FtpListingCap=100\r\n");
    gConstants.servers.gFtpHost = ftp->Host();
    EXPECT_EQ(Run(CommMode::DownloadOnly), CommResult::Done);
    EXPECT_NE(ProgramLogText()
                  .find("GetUpdates: the listing of \"Files\" was cut at 100 names; 19900 more left on the server"),
              std::string::npos)
        << ProgramLogText();
}

// A lock folder another register left (or another session holds): its
// minute is passed over on the same control connection, so the session
// logs in once. Not this register's: the outbox does not name it, and the
// next session leaves it where it is.
TEST_F(SessionConnectionTest, AStaleLockCostsNoSecondLogin) {
    fs::create_directories(server / "upload-lock-12091030");
    auto ftp = StartServer();
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_EQ(CountLines(ServerLog(), "logged in."), 1) << ServerLog();
    EXPECT_EQ(server.Read("12091031.TRA").substr(0, 7), "0000003");
    EXPECT_EQ(Flags(), "11");
    EXPECT_NE(ProgramLogText().find("upload-lock-12091030 is held by another session"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(server / "upload-lock-12091030"));
    EXPECT_EQ(dir.Read("Files/1234567.OUT").find("+|"), std::string::npos) << dir.Read("Files/1234567.OUT");
    clock.Set(LocalTime{2026, 12, 9, 10, 45, 0});
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_TRUE(fs::is_directory(server / "upload-lock-12091030"));
}

// The server makes the lock, and the line drops before its reply: the lock
// is this register's own, as one a stop left, and is removed, by the same
// session when it comes back to that minute or by the next one; nothing of
// the register's stays on the server, and the outbox names no lock.
TEST_F(SessionConnectionTest, ALockWhoseReplyWasLostToADroppedLineIsRemoved) {
    auto ftp = StartServer("reply-lost:MKD:1");
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    Run();
    EXPECT_NE(ServerLog().find("reply lost"), std::string::npos) << ServerLog();
    EXPECT_FALSE(fs::exists(server / "upload-lock-12091030")) << ProgramLogText();
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_FALSE(TemporaryOrFolderLeft());
    EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}}));
    EXPECT_EQ(Flags(), "11");
    EXPECT_EQ(dir.Read("Files/1234567.OUT").find("+|"), std::string::npos) << dir.Read("Files/1234567.OUT");
}

// An account that may not make folders: the folder the downloads come from
// (Files/), there beside the lock, shows which question answers for folders
// in the login folder; the lock shown absent, the records go without it,
// once, and the log says why with the server's reply. On a server that says
// every folder is there (a step into any name succeeds; MLST not known, or
// refused), nothing shows the lock's absence, so no file goes without it:
// the log and the session's result say the lock could not be made and the
// server's own reply; the records stay unsent, nothing is left under a
// final name. Where a folder of the session's own stands beside the lock,
// the lock is shown absent and the file goes without it.
TEST_F(SessionConnectionTest, AnAccountThatMayNotMakeFoldersSendsOnlyWithTheLockShownAbsentAndSaysWhy) {
    {
        auto ftp = StartServer("mkd-refused");
        ASSERT_TRUE(ftp->Running());
        gConstants.servers.gFtpHost = ftp->Host();
        const std::size_t logFrom = ProgramLogText().size();
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}}));
        EXPECT_EQ(Flags(), "11");
        EXPECT_FALSE(TemporaryOrFolderLeft());
        const std::string log = ProgramLogText().substr(logFrom);
        EXPECT_EQ(CountLines(log, "the server will not make upload-lock-12091030: \"550 Permission denied.\""), 1)
            << log;
        EXPECT_EQ(CountLines(log, "sent without the upload lock"), 1) << log;
        EXPECT_EQ(CountLines(ServerLog(), "logged in."), 1) << ServerLog();
    }
    for (const char* fault : {"mkd-refused,cwd-any,no-mlst", "mkd-refused,cwd-any,mlst-550"}) {
        SCOPED_TRACE(fault);
        fs::remove_all(server.Path());
        fs::create_directories(server.Path() + "/Files");
        fs::remove(dir / "Files/1234567.OUT");
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        fs::remove(serverLog);
        const std::size_t logFrom = ProgramLogText().size();
        auto ftp = StartServer(fault);
        ASSERT_TRUE(ftp->Running());
        gConstants.servers.gFtpHost = ftp->Host();
        EXPECT_EQ(Run(), CommResult::SendFailed) << ProgramLogText();
        EXPECT_TRUE(FinalFiles().empty());
        EXPECT_EQ(Flags(), "10");
        const std::string log = ProgramLogText().substr(logFrom);
        EXPECT_EQ(CountLines(log, "Communication: the upload lock"), 1) << log;
        EXPECT_NE(log.find("could not be made: the server answered \"550 Permission denied.\""), std::string::npos)
            << log;
        EXPECT_EQ(log.find("sent without the upload lock"), std::string::npos) << log;
        EXPECT_NE(failureReason.find("the upload lock"), std::string::npos) << failureReason;
        EXPECT_NE(failureReason.find("could not be made: the server answered \"550 Permission denied.\""),
                  std::string::npos)
            << failureReason;
        EXPECT_EQ(CountLines(ServerLog(), "logged in."), 1) << ServerLog();
    }
    // The program log goes to the Data folder: that folder, its file just
    // stored in it, shows MLST answers for folders in the login folder, so
    // the lock is shown absent and the file goes without it, as the log
    // says once.
    fs::create_directories(server / "Data");  // the account makes none
    auto ftp = StartServer("mkd-refused");
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    const std::size_t logFrom = ProgramLogText().size();
    EXPECT_EQ(Run(CommMode::Log), CommResult::Done) << ProgramLogText();
    EXPECT_TRUE(fs::exists(server / "Data/12091030.LOG"));
    const std::string log = ProgramLogText().substr(logFrom);
    EXPECT_EQ(CountLines(log, "the server will not make upload-lock-12091030: \"550 Permission denied.\""), 1) << log;
    EXPECT_EQ(CountLines(log, "registers sharing this account need the right to make folders"), 1) << log;
}

// A server that refuses every MKD yet says any folder is there (a step into
// any name succeeds) and gives no other answer for folders (no MLST, or MLST
// denied): nothing was shown to hold the locks, the server
// refused to make each, and the log says so with its reply, never that
// another session holds one. Nothing goes without a lock, even where the
// outbox names that minute's lock as a stop left it: the server's word
// that a folder is there does not make the lock held, and the lock stays
// named (never shown absent).
TEST_F(SessionConnectionTest, ALockTheServerRefusedToMakeIsNeitherCalledNorTakenForHeld) {
    for (const char* fault : {"mkd-refused,cwd-any,no-mlst", "mkd-refused,cwd-any,mlst-550"})
        for (const bool named : {false, true}) {
            SCOPED_TRACE(fault);
            SCOPED_TRACE(named ? "the lock named by a stop" : "no lock named");
            fs::remove(dir / "Files/1234567.OUT");
            if (named) dir.Write("Files/1234567.OUT", "+|upload-lock-12091030\r\n");
            const std::size_t logFrom = ProgramLogText().size();
            auto ftp = StartServer(fault);
            ASSERT_TRUE(ftp->Running());
            gConstants.servers.gFtpHost = ftp->Host();
            EXPECT_EQ(Run(), CommResult::SendFailed) << ProgramLogText();
            EXPECT_TRUE(FinalFiles().empty());
            EXPECT_EQ(Flags(), "10");
            const std::string log = ProgramLogText().substr(logFrom);
            EXPECT_EQ(log.find("held by another session"), std::string::npos) << log;
            EXPECT_EQ(CountLines(log, "the server refused to make upload-lock-1209"), FinalNames::kMinutesTried) << log;
            EXPECT_EQ(CountLines(log, "the server refused to make upload-lock-12091030: \"550 Permission denied.\""), 1)
                << log;
            EXPECT_EQ(dir.Read("Files/1234567.OUT").find("+|upload-lock-12091030\r\n") != std::string::npos, named);
        }
}

// A server that answers MLST for the login folder and for no name in it, or
// for folders and for no file: a final name another register took is
// passed over for the next minute's, never renamed over, and a lock left
// there is passed over, never taken for absent.
TEST_F(SessionConnectionTest, ATakenFinalNameOnAServerAnsweringMlstForSomeNamesIsPassedOver) {
    for (const char* fault : {"mlst-login-only", "mlst-folders-only"}) {
        SCOPED_TRACE(fault);
        fs::remove_all(server.Path());
        fs::create_directories(server.Path() + "/Files");
        fs::create_directories(server / "upload-lock-12091031");
        server.Write("12091030.TRA", "the other register's\r\n");
        fs::remove(dir / "Files/1234567.OUT");
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        auto ftp = StartServer(fault);
        ASSERT_TRUE(ftp->Running());
        gConstants.servers.gFtpHost = ftp->Host();
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        EXPECT_EQ(server.Read("12091030.TRA"), "the other register's\r\n");
        EXPECT_FALSE(fs::exists(server / "12091031.TRA"));
        EXPECT_EQ(server.Read("12091032.TRA").substr(0, 7), "0000003");
        EXPECT_EQ(Flags(), "11");
        EXPECT_EQ(ProgramLogText().find("sent without the upload lock"), std::string::npos);
        // The name found taken is kept so, the one renamed onto as given.
        const std::string out = dir.Read("Files/1234567.OUT");
        EXPECT_NE(out.find("-|12091030.TRA|202612091030\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("*|12091032.TRA|202612091032\r\n"), std::string::npos) << out;
    }
}

// Another register's files stand under the final names of this minute, and
// the server refuses one question once (a permission or disk error: "550
// Permission denied.", as it answers a name that is not there), at each
// SIZE of the session in turn, or each MLST of one without SIZE: the other
// register's files are never replaced, and the records reach the server
// once, under later names, by the next sound session at the latest.
TEST_F(SessionConnectionTest, AFinalNameRefusedOnceIsNeverTakenForFree) {
    struct Case {
        const char* server;
        const char* refused;
    } cases[] = {{"none", "SIZE"}, {"no-size", "MLST"}};
    for (const Case& c : cases)
        for (int n = 1; n <= 12; ++n) {
            SCOPED_TRACE(std::string(c.server) + ", " + c.refused + " no. " + std::to_string(n) + " refused");
            fs::remove_all(server.Path());
            fs::create_directories(server.Path() + "/Files");
            server.Write("12091030.TRA", "0000900 the other register's sales\r\n");
            server.Write("12091030.STT", "the other register's status\r\n");
            fs::remove(dir / "Files/1234567.OUT");
            clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
            WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
            auto ftp = StartServer(std::string(c.server) + ",deny:" + c.refused + ":" + std::to_string(n));
            ASSERT_TRUE(ftp->Running());
            gConstants.servers.gFtpHost = ftp->Host();
            Run();
            EXPECT_EQ(server.Read("12091030.TRA"), "0000900 the other register's sales\r\n");
            EXPECT_EQ(server.Read("12091030.STT"), "the other register's status\r\n");
            if (Flags() == "11") {
                EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000900", 1}}));
            }
            clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
            EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
            EXPECT_EQ(server.Read("12091030.TRA"), "0000900 the other register's sales\r\n");
            EXPECT_EQ(server.Read("12091030.STT"), "the other register's status\r\n");
            EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000900", 1}}));
            EXPECT_EQ(Flags(), "11");
            EXPECT_FALSE(TemporaryOrFolderLeft());
        }
}

// A session that finishes uploads a stop left put (their temporary names
// answer SIZE with the very size recorded) asks each final name by its
// size, on a server without MLST: never a listing of the name, whose cost
// grows with the folder on some servers.
TEST_F(SessionConnectionTest, FinishingLeftoversAsksNoListingOfAName) {
    for (int i = 0; i < 50; ++i) server.Write("A" + std::to_string(1000 + i) + ".TXT", "read");
    LeaveSalesUploadPut(dir, server, "12091029.TRA");
    auto ftp = StartServer("no-mlst");
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}}));
    EXPECT_EQ(Flags(), "11");
    EXPECT_FALSE(TemporaryOrFolderLeft());
    std::string all;
    for (const std::string& command : CommandsIn(ServerLog())) all += command + "\n";
    EXPECT_EQ(all.find("NLST "), std::string::npos) << all;
}

// A leftover whose temporary name is gone, on a server none of whose
// answers has yet shown it is not there: the outbox's final name counts as
// the rename made before a stop unless the register found that name taken:
// a file of the same size there is then another register's, left as it
// is, and no rename of this one was made: its records go up again, once,
// under a name of their own.
class GoneLeftoverTest : public SessionConnectionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GoneLeftoverTest, IsSentOnlyUnderAFinalNameGivenAndNotFoundTaken) {
    const bool ours = GetParam();
    LeaveSalesUploadPut(dir, server, "12091029.TRA");
    const std::string put = dir.Read("Files/1234567.TRA");
    for (const auto& e : fs::directory_iterator(server.Path()))
        if (e.path().filename().string().ends_with(".part")) fs::remove(e.path());
    // The name given before the rename, as the register does.
    Outbox outbox(dir / "Files/1234567.OUT");
    ASSERT_TRUE(outbox.Load(nullptr));
    ASSERT_TRUE(outbox.Give("12091029.TRA", "202612091029", nullptr, nullptr));
    std::string there = put;
    if (!ours) {
        ASSERT_TRUE(outbox.MarkTaken("12091029.TRA", nullptr));
        there.replace(0, 7, "0000099");
    }
    server.Write("12091029.TRA", there);
    auto ftp = StartServer("none");
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    if (ours) {
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}}));
        EXPECT_EQ(Flags(), "11");
    } else {
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        EXPECT_EQ(server.Read("12091029.TRA"), there);
        EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000099", 1}}));
        EXPECT_EQ(Flags(), "11");
        EXPECT_FALSE(TemporaryOrFolderLeft());
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, GoneLeftoverTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "GivenName" : "NameFoundTaken";
                         });

// A server that does not know SIZE (502) and has no MLST, or refuses SIZE
// with 550 for every file (its administrator denies the command) yet gives a
// file's size in its facts (MLST) or, with no MLST, in the listing of the
// name: each file's size is read from the first question that gives it, and
// every record reaches the server once under its final name, in this session
// and the next one of the same minute. Where NLST of a name lists the whole
// folder too, the long listing of the name (LIST name), shown by the
// register's own file, tells whether a final name is free.
TEST_F(SessionConnectionTest, AServerWithoutOrRefusingSizeGetsEveryRecordOnceUnderItsFinalName) {
    for (const char* fault : {"no-size,no-mlst", "size-refused", "size-refused,no-mlst", "no-size,no-mlst,nlst-folder",
                              "size-refused,no-mlst,nlst-folder"}) {
        SCOPED_TRACE(fault);
        fs::remove_all(server.Path());
        fs::create_directories(server.Path() + "/Files");
        fs::remove(dir / "Files/1234567.OUT");
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        WriteFile(".DTL", 90,
                  {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""),
                   Line("0000003", 1, "1003", "PLAIN", "2", "3", "")});
        auto ftp = StartServer(fault);
        ASSERT_TRUE(ftp->Running());
        gConstants.servers.gFtpHost = ftp->Host();
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        EXPECT_EQ(server.Read("12091030.TRA").substr(0, 7), "0000003");
        EXPECT_TRUE(fs::exists(server / "12091030.STT"));
        EXPECT_EQ(Flags(), "11");
        EXPECT_FALSE(TemporaryOrFolderLeft());

        WriteFile(".INV", 150,
                  {Header("0000002", '1', "C100"), Header("0000003", '1', "C100"), Header("0000004", '0', "C400")});
        WriteFile(".DTL", 90,
                  {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
                   Line("0000004", 1, "1003", "PLAIN", "1", "4", "")});
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000004", 1}}));
        EXPECT_EQ(Flags(), "111");
        EXPECT_FALSE(TemporaryOrFolderLeft());
    }
}

// A drop box: a folder where nothing can be listed nor its names' facts
// asked. Two sessions sending the program log in one minute keep both
// files, the second under the next minute's name.
TEST_F(SessionConnectionTest, TwoSessionsInOneMinuteKeepBothFilesInADropBox) {
    fs::create_directories(server / "Data");
    auto ftp = StartServer("drop-box:Data");
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    ProgramLog().Write(1, " a line written before the first session");
    EXPECT_EQ(Run(CommMode::Log), CommResult::Done) << ProgramLogText();
    const std::string first = server.Read("Data/12091030.LOG");
    EXPECT_FALSE(first.empty());
    ProgramLog().Write(1, " a line written between the two sessions");
    EXPECT_EQ(Run(CommMode::Log), CommResult::Done) << ProgramLogText();
    EXPECT_EQ(server.Read("Data/12091030.LOG"), first);
    EXPECT_NE(LogText(server.Read("Data/12091031.LOG")).find("a line written between the two sessions"),
              std::string::npos);
}

// A final name the register gave a file is never given again, even once
// the back office has taken that file away: a second session in the minute
// sends under the next minute's name.
TEST_F(SessionConnectionTest, AFinalNameGivenOnceIsNeverGivenAgain) {
    auto ftp = StartServer();
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_EQ(server.Read("12091030.TRA").substr(0, 7), "0000003");
    // The back office reads the files and takes them away.
    for (const auto& [name, bytes] : FinalFiles()) fs::remove(server / name);

    WriteFile(".INV", 150,
              {Header("0000002", '1', "C100"), Header("0000003", '1', "C100"), Header("0000004", '0', "C400")});
    WriteFile(".DTL", 90,
              {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
               Line("0000004", 1, "1003", "PLAIN", "1", "4", "")});
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_FALSE(fs::exists(server / "12091030.TRA"));
    EXPECT_FALSE(fs::exists(server / "12091030.STT"));
    EXPECT_EQ(server.Read("12091031.TRA").substr(0, 7), "0000004");
    EXPECT_TRUE(fs::exists(server / "12091031.STT"));
    EXPECT_EQ(Flags(), "111");
}

// A server that logs in and then answers nothing: the first step waits its
// reply time, the steps left are not begun (no new login, no second wait),
// and the log says why.
TEST_F(SessionConnectionTest, AServerSilentAfterTheLoginEndsTheSessionsFtpWorkAtOnce) {
    auto ftp = StartServer("silent-after-login");
    ASSERT_TRUE(ftp->Running());
    gConstants.servers.gFtpHost = ftp->Host();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(CommMode::Full, 3), CommResult::SendFailed);
    // One wait of 3 s; each step waited as long (and logged in again) before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5500));
    EXPECT_EQ(CountLines(ServerLog(), "logged in."), 1) << ServerLog();
    const std::string log = ProgramLogText();
    EXPECT_EQ(CountLines(log, "Communication: the server stopped answering; the steps after were not begun"), 1) << log;
    EXPECT_NE(log.find("GetUpdates: list \"Files\": not begun: the server stopped answering"), std::string::npos)
        << log;
    EXPECT_TRUE(window.Pictures(SessionRow::Sales).cross);
    EXPECT_EQ(Flags(), "10");
}

// A 550 to SIZE of a file that is there, at each SIZE of a session that
// finishes an upload a crash left put but not renamed and of a second
// session in the same minute: no invoice is flagged sent that is not in a
// final file, no final file is replaced, a session that could not tell
// logs the server's words, and a later sound session sends every invoice
// once.
TEST_F(SessionConnectionTest, ASizeRefusedForAFileThatIsThereNeitherFlagsNorReplaces) {
    int swept = 0;
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE("SIZE of a file there no. " + std::to_string(n) + " refused");
        fs::remove_all(server.Path());
        fs::create_directories(server.Path() + "/Files");
        fs::remove(dir / "Files/1234567.OUT");
        fs::remove(serverLog);
        std::size_t logFrom = ProgramLogText().size();
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
        WriteFile(".INV", 150, {Header("0000002", '1', "C100"), Header("0000003", '0', "C100")});
        WriteFile(".DTL", 90,
                  {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""),
                   Line("0000003", 1, "1003", "PLAIN", "2", "3", "")});
        LeaveSalesUploadPut(dir, server, "12091030.TRA");

        auto ftp = StartServer("size-550:" + std::to_string(n));
        ASSERT_TRUE(ftp->Running());
        gConstants.servers.gFtpHost = ftp->Host();
        std::map<std::string, std::string> seen;  // the final files so far
        const char* numbers[] = {"0000002", "0000003", "0000004"};
        auto check = [&](const char* session, CommResult result) {
            SCOPED_TRACE(session);
            const auto files = FinalFiles();
            for (const auto& [name, bytes] : seen) {
                auto now = files.find(name);
                EXPECT_TRUE(now != files.end() && now->second == bytes) << name << " replaced or gone";
            }
            seen = files;
            const std::string flags = Flags();
            const auto invoices = InvoicesOnServer();
            for (std::size_t i = 1; i < flags.size(); ++i) {
                if (flags[i] == '1') {
                    EXPECT_EQ(invoices.count(numbers[i]), 1u) << numbers[i] << " flagged, not sent";
                }
            }
            const std::string log = ProgramLogText().substr(logFrom);
            if (result != CommResult::Done) {
                EXPECT_NE(log.find("\"550 Could not get file size.\""), std::string::npos) << log;
            }
            logFrom = ProgramLogText().size();
        };
        check("finishing the upload a crash left", Run());
        // A sale made since, in the same minute.
        const std::string flags = Flags();
        WriteFile(".INV", 150,
                  {Header("0000002", '1', "C100"), Header("0000003", flags[1], "C100"),
                   Header("0000004", '0', "C400")});
        WriteFile(".DTL", 90,
                  {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
                   Line("0000004", 1, "1003", "PLAIN", "1", "4", "")});
        check("a second session in the minute", Run());
        // Past the last SIZE of the two sessions: every one was swept.
        if (ServerLog().find("SIZE refused") == std::string::npos) break;
        ++swept;
        // A sound session later (the one refusal is spent).
        clock.Set(LocalTime{2026, 12, 9, 10, 32, 0});
        const CommResult later = Run();
        EXPECT_EQ(later, CommResult::Done) << ProgramLogText().substr(logFrom);
        check("a later session", later);
        EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000004", 1}}));
        EXPECT_EQ(Flags(), "111");
        EXPECT_FALSE(TemporaryOrFolderLeft());
    }
    // The put checked, in both sessions, for the sales and the status file
    // (the rename's look at a final name asks its facts).
    EXPECT_GE(swept, 4);
}

}  // namespace
}  // namespace tarvo
