// The first start of a new terminal against a real back-office FTP server:
// the download-only session fetches the settings file (and the masters),
// and the register comes up on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/constants.h"
#include "data/comm_state.h"
#include "data/log.h"
#include "log_events.h"
#include "platform/program_lock.h"
#include "program_state.h"
#include "startup/startup_sequence.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"
#include "transfer/backoffice_session.h"
#include "transfer/download_fixture.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace download_fixture;

class Recording : public StartupView {
public:
    void ProgressLine(int line, const std::string& text) override { lines.emplace_back(line, text); }
    void ShowForm() override {}
    void MessageBox(const std::string& text) override { messages.push_back(text); }
    std::vector<std::pair<int, std::string>> lines;
    std::vector<std::string> messages;
};

class FirstStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        fs::create_directories(server / "Files");
        ASSERT_TRUE(ftp.Running());
        ctx.programFolder = dir.Path();
        ctx.identity = &identity;
        ctx.view = &view;
        ctx.decoder = &decoder;
        ctx.internet.connectTimeoutMs = 1000;
        ctx.internet.totalTimeoutMs = 2000;
        SessionSetup setup;
        setup.internetFrom = &ctx.internet;  // as the program wires it
        session = std::make_unique<BackOfficeSession>(setup, std::stop_token());
        ctx.comm = session.get();
    }
    void TearDown() override {
        ProgramLog().Close();
        ProgramFolder_Unlock();
    }
    void WriteIdentity(const std::string& number) {
        dir.Write("Tarvo.ini", "[Tarvo]\nTerminalNumber=" + number + "\nFtpHost=" + ftp.Host() +
                                   "\nFtpUser=store12\nFtpPassword=secret\nInternetCheckUrl=" + internet.Url() + "\n");
    }

    // The box's last line at a start on a stored number.
    std::string Another() const {
        return "To register this computer under another terminal number, delete the TerminalNumber line from " +
               (dir / "Tarvo.ini") + ".";
    }

    TestDir dir, server;
    LocalFtpServer ftp{server.Path(), "store12", "secret"};
    LocalHttpServer internet{200};
    IdentityStore identity{dir.Path()};
    Recording view;
    Decoder decoder;
    std::unique_ptr<BackOfficeSession> session;
    StartupContext ctx{std::stop_token()};  // never stopped
};

TEST_F(FirstStartTest, ANewTerminalFetchesItsFilesFromTheBackOfficeAndComesUp) {
    WriteIdentity("1234567");
    const std::string settings = "100 REG01\r\n250 0\r\n";
    const std::string products = "1          ALPHA\r\n";
    server.Write("Files/1234567.SET", settings);
    MakePackage(server / "Files/1234567.PRC", {{"export.prd", products}});
    server.Write("Files/7654321.SET", "another terminal's\r\n");  // never fetched

    EXPECT_EQ(StartupSequence(ctx), StartupOutcome::OpenRegister);

    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(dir.Read("Files/1234567.SET"), settings);
    EXPECT_EQ(dir.Read("Files/1234567.PRD"), products);
    EXPECT_EQ(FilesIn(server / "Files"),
              (std::map<std::string, std::string>{{"7654321.SET", "another terminal's\r\n"}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "Files/7654321.SET"));
    EXPECT_FALSE(TemporaryIn(dir / "Files"));
    const std::vector<std::pair<int, std::string>> expected = {{1, "Retrieving Terminal Number"},
                                                               {1, "Terminal Number: 1234567"},
                                                               {2, "Setup File Not Available"},
                                                               {3, "Initiating Communication"},
                                                               {1, "Terminal Number: 1234567"},
                                                               {2, "Setup File Available"},
                                                               {3, ""}};
    EXPECT_EQ(view.lines, expected);
}

// The number kept in Tarvo.ini is not shown to be this register's while no
// settings file came for it: nothing else of it is taken off the server
// (a number mistyped there would take another register's cashiers).
TEST_F(FirstStartTest, ABackOfficeWithoutTheSettingsFileEndsTheStartAfterOneSession) {
    WriteIdentity("1234567");
    server.Write("Files/1234567.CSH", "cashiers\r\n");
    EXPECT_EQ(StartupSequence(ctx), StartupOutcome::EndProgram);
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"Setup file is not locally available. Must be downloaded before program can "
                                        "begin.\nThe back office has no settings file 1234567.SET for this terminal, "
                                        "or it could not be fetched (the log says why).\n" +
                                        Another()}));
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.CSH"));
    EXPECT_EQ(FilesIn(server / "Files"), (std::map<std::string, std::string>{{"1234567.CSH", "cashiers\r\n"}}));
}

// A settings file the register does not read under its name (sent in lower
// case) is taken, and nothing else with it: the box that says no settings
// file is there names what was taken off the back office, and where it is
// now, as the log does.
TEST_F(FirstStartTest, WhatWasTakenWithoutAReadableSettingsFileIsNamed) {
    WriteIdentity("1234567");
    server.Write("Files/1234567.set", "100 REG01\r\n");
    server.Write("Files/1234567.CSH", "cashiers\r\n");
    EXPECT_EQ(StartupSequence(ctx), StartupOutcome::EndProgram);
    ASSERT_EQ(view.messages.size(), 1u);
    const std::string& box = view.messages[0];
    const std::string taken = "\nTaken from the back office into " + dir.Path() +
                              "/Files although no settings file came: 1234567.set. They are terminal "
                              "1234567's: put them back on the back office if that number is not this register's.\n";
    EXPECT_NE(box.find(taken), std::string::npos) << box;
    const std::string log = LogText(dir.Read("Files/1234567.LOG"));
    EXPECT_NE(log.find("GetUpdates: taken from the back office into Files/: \"1234567.set\""), std::string::npos)
        << log;
    EXPECT_EQ(FilesIn(server / "Files"), (std::map<std::string, std::string>{{"1234567.CSH", "cashiers\r\n"}}));
}

// A start whose download brought no settings file says why on the box's
// second line, as the log has it, so the store's IT person knows what to
// change in Tarvo.ini: the login refused, a server that wants TLS (the
// demo's back office, the line FtpTls=1 missing), a certificate not
// trusted, a server without TLS, no answer at all.
TEST_F(FirstStartTest, TheBoxSaysWhyTheFirstDownloadBroughtNoSettingsFile) {
    const std::string source = TARVO_SOURCE_DIR;
    LocalFtpServer tlsOnly{server.Path(),
                           "store12",
                           "secret",
                           "tls",
                           {source + "/demo/backoffice-ca.pem", source + "/scripts/fake-backoffice-key.pem"}};
    ASSERT_TRUE(tlsOnly.Running());
    fs::copy_file(source + "/demo/backoffice-ca.pem", dir / "backoffice-ca.pem");
    ClosedPort closed;
    ASSERT_TRUE(closed.Bound());
    const std::string text = "Setup file is not locally available. Must be downloaded before program can begin.";
    struct Case {
        const char* name;
        std::string host, password, lines, why;
    } cases[] = {
        {"login refused", ftp.Host(), "not-the-password", "",
         "The back office's FTP server refused the login (FtpUser and FtpPassword in Tarvo.ini)."},
        {"the server wants TLS", tlsOnly.Host(), "secret", "",
         "The back office's FTP server wants TLS: add FtpTls=1 to Tarvo.ini (and FtpCaFile when its certificate is "
         "the store's own)."},
        {"certificate not trusted", tlsOnly.Host(), "secret", "FtpTls=1\n",
         "The certificate of the back office's FTP server is not trusted (FtpCaFile in Tarvo.ini)."},
        {"no TLS offered", ftp.Host(), "secret", "FtpTls=1\nFtpCaFile=backoffice-ca.pem\n",
         "The back office's FTP server offers no TLS (FtpTls=1 in Tarvo.ini)."},
        {"no answer", "127.0.0.1:" + std::to_string(closed.Port()), "secret", "",
         "The back office's FTP server did not answer (FtpHost in Tarvo.ini)."},
        {"CA file not there", tlsOnly.Host(), "secret", "FtpTls=1\nFtpCaFile=backoffice-ca.pen\n",
         "The CA file " + (dir / "backoffice-ca.pen") +
             " (FtpCaFile in Tarvo.ini) cannot be read: No such file or directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.messages.clear();
        fs::remove(dir / "Files/1234567.LOG");
        dir.Write("Tarvo.ini", "[Tarvo]\nTerminalNumber=1234567\nFtpHost=" + c.host +
                                   "\nFtpUser=store12\nFtpPassword=" + c.password + "\n" + c.lines +
                                   "InternetCheckUrl=" + internet.Url() + "\n");
        EXPECT_EQ(StartupSequence(ctx), StartupOutcome::EndProgram);
        EXPECT_EQ(view.messages, std::vector<std::string>{text + "\n" + c.why + "\n" + Another()});
        const std::string raw = dir.Read("Files/1234567.LOG");
        const std::string log = LogText(raw);
        EXPECT_NE(log.find(text), std::string::npos) << log;
        EXPECT_TRUE(LogSays(raw, c.why)) << log;
        // The server's acceptance of a command is no reason for a failure.
        EXPECT_EQ(log.find("(server reply 2"), std::string::npos) << log;
        ProgramLog().Close();
        ProgramFolder_Unlock();
    }
}

// A register with no back-office host in Tarvo.ini (a fresh folder, the
// first start) tries neither the Internet nor a dial-up that is not set up:
// it says what to configure and where, logs it and ends. Through the start
// and through the terminal-number form alike.
TEST_F(FirstStartTest, WithoutABackOfficeHostTheStartSaysWhatToConfigure) {
    // The way out by hand names every file a register needs to open and be
    // logged in to, and where they go.
    const std::string said =
        "No back office is configured for this register. Add its FTP server to " + dir.Path() +
        "/Tarvo.ini (FtpHost=, FtpUser=, FtpPassword=, and InternetCheckUrl=), or copy this terminal's files from the "
        "back office into " +
        dir.Path() +
        "/Files: 1234567.SET (the settings), 1234567.CSH (the cashiers) and 1234567.PRD (the products) at least, and "
        "the managers (.MAN), clients (.CLI), salespeople (.SAL), categories (.CTG), vendors (.VND), kits (.KTM, "
        ".KTD), aliases (.PAX) and label (.LBL) it has for this terminal; then start the register again.";
    dir.Write("Tarvo.ini", "[Tarvo]\nTerminalNumber=1234567\nInternetCheckUrl=" + internet.Url() + "\n");
    EXPECT_EQ(StartupSequence(ctx), StartupOutcome::EndProgram);
    EXPECT_EQ(view.messages, std::vector<std::string>{said});
    EXPECT_NE(LogText(dir.Read("Files/1234567.LOG"))
                  .find("Communicate_First: no back-office host (FtpHost) in Tarvo.ini, nothing to fetch the settings "
                        "from"),
              std::string::npos);
    EXPECT_TRUE(internet.CacheControl().empty()) << "the Internet was not even asked";
    ProgramLog().Close();
    ProgramFolder_Unlock();

    fs::remove(dir / "Tarvo.ini");
    view.messages.clear();
    ASSERT_EQ(StartupSequence(ctx), StartupOutcome::ShowTerminalForm);
    EXPECT_EQ(TerminalForm_Register(ctx, "1234567"), TerminalFormResult::EndProgram);
    EXPECT_EQ(view.messages, std::vector<std::string>{said});
    ProgramLog().Close();
    ProgramFolder_Unlock();

    // The box's second way out: the settings file put in place by hand. The
    // number is kept and the register starts from it, no back office asked.
    dir.Write("Files/1234567.SET", "100 REG01\r\n");
    for (bool withIdentity : {false, true}) {
        SCOPED_TRACE(withIdentity ? "Tarvo.ini without a back office" : "no Tarvo.ini");
        fs::remove(dir / "Tarvo.ini");
        const std::string before = withIdentity ? "[Tarvo]\nInternetCheckUrl=" + internet.Url() + "\n" : "[Tarvo]\n";
        if (withIdentity) dir.Write("Tarvo.ini", before);
        view.messages.clear();
        ASSERT_EQ(StartupSequence(ctx), StartupOutcome::ShowTerminalForm);
        EXPECT_EQ(TerminalForm_Register(ctx, "1234567"), TerminalFormResult::Restart);
        EXPECT_TRUE(view.messages.empty()) << view.messages[0];
        EXPECT_EQ(dir.Read("Tarvo.ini"), before + "TerminalNumber=1234567\n");
        ProgramLog().Close();
        ProgramFolder_Unlock();
        EXPECT_EQ(StartupSequence(ctx), StartupOutcome::OpenRegister);
        EXPECT_TRUE(view.messages.empty());
        ProgramLog().Close();
        ProgramFolder_Unlock();
    }
    EXPECT_TRUE(internet.CacheControl().empty()) << "the Internet was not asked";
}

// "Correct it ... and Register again": the form's next try reads Tarvo.ini
// as it stands then (the password corrected, lines added while the form
// waited), and keeping the number adds its line to that file, nothing else.
TEST_F(FirstStartTest, RegisterAgainReadsTheCorrectedTarvoIniAndKeepsEveryLineOfIt) {
    const std::string head = "; written by the store's IT person\n[Tarvo]\nFtpHost=" + ftp.Host() +
                             "\nFtpUser=store12\nInternetCheckUrl=" + internet.Url() + "\n";
    dir.Write("Tarvo.ini", head + "FtpPassword=secrex\n");
    server.Write("Files/1234567.SET", "100 REG01\r\n");
    ASSERT_EQ(StartupSequence(ctx), StartupOutcome::ShowTerminalForm);
    EXPECT_EQ(TerminalForm_Register(ctx, "1234567"), TerminalFormResult::StayOpen);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find("refused the login (FtpUser and FtpPassword in Tarvo.ini)"), std::string::npos)
        << view.messages[0];
    EXPECT_EQ(dir.Read("Tarvo.ini"), head + "FtpPassword=secrex\n");

    const std::string corrected = head + "FtpPassword=secret\nDepositAgency1=First Bank\nWebKey18Label=Our Shop\n"
                                         "WebKey18Host=shop.example\n";
    dir.Write("Tarvo.ini", corrected);
    view.messages.clear();
    EXPECT_EQ(TerminalForm_Register(ctx, "1234567"), TerminalFormResult::Restart);
    EXPECT_TRUE(view.messages.empty()) << view.messages[0];
    EXPECT_EQ(dir.Read("Files/1234567.SET"), "100 REG01\r\n");
    EXPECT_EQ(dir.Read("Tarvo.ini"), corrected + "TerminalNumber=1234567\n");
}

// The terminal-number form: the number stored, the terminal's files
// fetched, then the restart.
TEST_F(FirstStartTest, ANumberRegisteredOnTheFormFetchesItsSettingsAndRestarts) {
    WriteIdentity("");
    server.Write("Files/7654321.SET", "100 REG07\r\n");
    ASSERT_EQ(StartupSequence(ctx), StartupOutcome::ShowTerminalForm);
    EXPECT_EQ(TerminalForm_Register(ctx, "7654321"), TerminalFormResult::Restart);
    EXPECT_EQ(dir.Read("Files/7654321.SET"), "100 REG07\r\n");
    EXPECT_TRUE(FilesIn(server / "Files").empty());
    IdentityStore stored(dir.Path());
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.TerminalNumber(), "7654321");
}

}  // namespace
}  // namespace tarvo
