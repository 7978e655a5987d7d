#include "transfer/backoffice_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "common/line_reader.h"
#include "config/settings.h"
#include "inventory/document_helpers.h"
#include "log_events.h"
#include "office/communication.h"
#include "office/office_service.h"
#include "platform/background_runner.h"
#include "platform/files.h"
#include "print/printer_output.h"
#include "register/line_entry.h"
#include "register/special_page.h"
#include "sale/sale_service.h"
#include "screen/controls.h"
#include "test_ftp.h"
#include "test_net.h"
#include "transfer/outbox.h"
#include "transfer/sales_upload.h"
#include "transfer/transfer_service.h"
#include "transfer/upload_fixture.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace upload_fixture;

const char kUser[] = "store12";
const char kPassword[] = "s3cr:t@x";

class SessionTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        gComm = CommState{};
        // Three invoices: the first sent in an earlier session.
        WriteFile(".INV", 150,
                  {Header("0000002", '1', "C100"), Header("0000003", '0', "C100"), Header("0000004", '0', "C100")});
        WriteFile(".DTL", 90,
                  {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
                   Line("0000004", 1, "1003", "PLAIN", "1", "4", "")});
        WriteFile(".PAY", 235,
                  {Payment("0000003", 1, "1", "6", ""), Payment("0000004", 1, "4", "4", "4111111111111111")});
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
    }

    CommResult RunOn(const std::string& host, CommMode mode = CommMode::Full) {
        BackOfficeSession session(Setup(host), std::stop_token());
        return session.Run(mode, true);
    }
    SessionSetup Setup(const std::string& host) {
        SessionSetup setup;
        setup.account.hosts = {host};
        setup.account.user = kUser;
        setup.account.password = kPassword;
        setup.account.connectTimeoutMs = 2000;
        setup.account.responseTimeoutS = 3;
        setup.account.lowSpeedBytesPerSecond = 1000;
        setup.account.lowSpeedTimeS = 2;
        setup.clock = &clock;
        setup.internet.url = internet.Url();
        setup.internet.connectTimeoutMs = 1000;
        return setup;
    }
    // The register's services around `session`, as the program has them (no
    // runner: each session runs whole where it is started).
    struct Services {
        explicit Services(BackOfficeSession& session) {
            transfer.session = &session;
            Reg().services.transfer = &transfer;
            Reg().services.office = &office;
            Reg().services.sale = &sale;
            gCommSchedule = CommScheduleState{};
            gSettings.gConnectionMode = ConnectionMode::Online;
            gReg.gCashierIndex = 1;
        }
        SessionTransfer transfer;
        CashOffice office;
        RegisterSaleEngine sale;
    };
    // Every file under the program folder holding `text`.
    std::vector<std::string> FilesHolding(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
            if (!e.is_regular_file()) continue;
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(e.path().string(), bytes)) << e.path();
            if (bytes.find(text) != std::string::npos) out.push_back(e.path().lexically_relative(dir.Path()));
        }
        return out;
    }

    // The server's files: name -> bytes. The status file every full session
    // sends is left out (StatusFiles has them).
    std::map<std::string, std::string> ServerFiles() const {
        std::map<std::string, std::string> out;
        for (const auto& [name, bytes] : AllServerFiles())
            if (!name.ends_with(".STT")) out[name] = bytes;
        return out;
    }
    std::map<std::string, std::string> StatusFiles() const {
        std::map<std::string, std::string> out;
        for (const auto& [name, bytes] : AllServerFiles())
            if (name.ends_with(".STT")) out[name] = bytes;
        return out;
    }
    std::map<std::string, std::string> AllServerFiles() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(server.Path()))
            if (e.is_regular_file()) out[e.path().filename().string()] = server.Read(e.path().filename().string());
        return out;
    }
    // How often each invoice number begins a line in the server's final files.
    std::map<std::string, int> InvoicesOnServer() const {
        std::map<std::string, int> n;
        for (const auto& [name, bytes] : ServerFiles()) {
            if (name.size() < 4 || name.substr(name.size() - 4) != ".TRA") continue;
            for (std::size_t p = 0; p < bytes.size();) {
                n[bytes.substr(p, 7)]++;
                std::size_t end = bytes.find("\r\n", p);
                if (end == std::string::npos) break;
                p = end + 2;
            }
        }
        return n;
    }
    bool TemporaryLeft() const {
        for (const auto& [name, bytes] : ServerFiles())
            if (name.find(".part") != std::string::npos) return true;
        return false;
    }
    int OutboxEntries() {
        Outbox o(dir / "Files/1234567.OUT");
        EXPECT_TRUE(o.Load(nullptr));
        return o.Pending();
    }

    const std::map<std::string, int> kOnce = {{"0000003", 1}, {"0000004", 1}};
    TestDir server;
    LocalHttpServer internet{200};
};

TEST_F(SessionTest, SendsTheUnsentInvoicesOnceUnderTheirFinalNameAndFlagsThem) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    ASSERT_EQ(ServerFiles().size(), 1u);
    EXPECT_EQ(ServerFiles().begin()->first, "12091030.TRA");
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_EQ(Flags(), "111");
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.TRA"));  // it held card numbers
    EXPECT_EQ(OutboxEntries(), 0);

    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);  // nothing new
    EXPECT_EQ(ServerFiles().size(), 1u);
}

// A session that fails leaves the invoices unflagged; the next one, on a
// sound server, sends every one of them exactly once.
TEST_F(SessionTest, AfterAFailedSessionTheNextSendsEverythingOnce) {
    struct Case {
        const char* fault;
        CommResult result;
    } cases[] = {
        {"stor-refused", CommResult::SendFailed}, {"short-store", CommResult::SendFailed},
        {"drop-upload", CommResult::SendFailed},  {"login refused", CommResult::NoLogin},
        {"host down", CommResult::NoLogin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TearDown();
        SetUp();
        fs::remove_all(server.Path());
        fs::create_directories(server.Path());
        {
            ClosedPort down;
            std::string fault = c.fault;
            LocalFtpServer bad(server.Path(), kUser, fault == "login refused" ? "other" : kPassword,
                               fault == "login refused" || fault == "host down" ? "none" : fault);
            ASSERT_TRUE(bad.Running());
            if (fault == "drop-upload")  // a file large enough to be cut
                WriteFile(".DTL", 90, std::vector<std::string>(150, Line("0000003", 1, "1003", "PLAIN", "2", "3", "")));
            EXPECT_EQ(RunOn(fault == "host down" ? "127.0.0.1:" + std::to_string(down.Port()) : bad.Host()), c.result);
            EXPECT_EQ(Flags(), "100");
            EXPECT_TRUE(InvoicesOnServer().empty());
        }
        LocalFtpServer good(server.Path(), kUser, kPassword);
        ASSERT_TRUE(good.Running());
        clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
        EXPECT_EQ(RunOn(good.Host()), CommResult::Done);
        EXPECT_EQ(InvoicesOnServer(), kOnce);
        EXPECT_FALSE(TemporaryLeft());
        EXPECT_EQ(Flags(), "111");
        EXPECT_EQ(OutboxEntries(), 0);
    }
}

// A final name already there is never replaced: the upload takes the next
// free minute's name in the same session.
TEST_F(SessionTest, AFinalNameAlreadyTakenIsNeverOverwrittenTheNextFreeMinutesNameIsTaken) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    server.Write("12091030.TRA", "sent by the other register\r\n");
    server.Write("12091031.TRA", "sent by the other register, later\r\n");
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(server.Read("12091030.TRA"), "sent by the other register\r\n");
    EXPECT_EQ(server.Read("12091031.TRA"), "sent by the other register, later\r\n");
    EXPECT_EQ(server.Read("12091032.TRA").substr(0, 7), "0000003");
    EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"sent by", 2}, {"0000003", 1}, {"0000004", 1}}));
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(Flags(), "111");
    EXPECT_EQ(OutboxEntries(), 0);
}

// A second session in the minute of the first, everything sound: the status
// file (and whatever else goes) under the next free minute's name, nothing
// of the first session replaced, the session a success.
TEST_F(SessionTest, ASecondSessionInTheSameMinuteSendsUnderTheNextFreeMinute) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    const std::string firstSales = server.Read("12091030.TRA");
    const std::string firstStatus = server.Read("12091030.STT");
    // A sale made since, in the same minute.
    WriteFile(".INV", 150,
              {Header("0000002", '1', "C100"), Header("0000003", '1', "C100"), Header("0000004", '1', "C100"),
               Header("0000005", '0', "C500")});
    WriteFile(".DTL", 90,
              {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
               Line("0000004", 1, "1003", "PLAIN", "1", "4", ""), Line("0000005", 1, "1003", "PLAIN", "1", "5", "")});

    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(server.Read("12091030.TRA"), firstSales);
    EXPECT_EQ(server.Read("12091030.STT"), firstStatus);
    EXPECT_EQ(server.Read("12091031.TRA").substr(0, 7), "0000005");
    EXPECT_EQ(StatusFiles().size(), 2u);
    EXPECT_EQ(server.Read("12091031.STT").rfind("<version>", 0), 0u);
    EXPECT_EQ(Flags(), "1111");
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(OutboxEntries(), 0);
}

// Another session on the account holds the names of 10:30 (its lock folder
// is there): this one's files go under 10:31, the other's lock is left as it
// is and none of this session's stays behind.
TEST_F(SessionTest, AMinuteAnotherSessionHoldsIsPassedOver) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    fs::create_directories(server / "upload-lock-12091030");
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(server.Read("12091031.TRA").substr(0, 7), "0000003");
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_EQ(StatusFiles().size(), 1u);
    EXPECT_EQ(StatusFiles().begin()->first, "12091031.STT");
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(server.Path()))
        if (e.is_directory()) folders.push_back(e.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"upload-lock-12091030"});
    EXPECT_EQ(Flags(), "111");
    EXPECT_NE(LogText(dir.Read("Files/1234567.LOG")).find("upload-lock-12091030 is held by another session"),
              std::string::npos);
}

// The outbox as a crash at each step leaves it, and what the next session
// makes of it: every invoice on the server once, every one flagged, the
// sale saved after the stop among them (in the same session, in a file of
// its own once the one left is finished).
TEST_F(SessionTest, AnUploadACrashLeftHalfWayIsFinishedByTheNextSession) {
    struct Case {
        const char* name;
        OutboxState state;
        bool tempOnServer, tempWhole, finalOnServer;
    } cases[] = {
        {"built, nothing put", OutboxState::Built, false, false, false},
        {"built, put cut short", OutboxState::Built, true, false, false},
        {"put, not renamed", OutboxState::Put, true, true, false},
        {"renamed, not recorded", OutboxState::Put, false, false, true},
        {"sent, not flagged", OutboxState::Sent, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        fs::remove_all(server.Path());
        fs::create_directories(server.Path());
        const std::string local = dir / "Files/1234567.TRA";
        UploadBuild b = Sales_CreateFile(local, false);
        ASSERT_TRUE(b.ok);
        const std::string bytes = dir.Read("Files/1234567.TRA");
        Outbox outbox(dir / "Files/1234567.OUT");
        OutboxEntry e{"TRA",  b.range.first,       b.range.last,   c.state,
                      b.size, "12091029.TRA.part", "12091029.TRA", b.stamp};
        ASSERT_TRUE(outbox.Store(e, nullptr));
        if (c.tempOnServer) server.Write("12091029.TRA.part", c.tempWhole ? bytes : bytes.substr(0, 100));
        if (c.finalOnServer) server.Write("12091029.TRA", bytes);
        // A sale saved after the stop.
        Data_CloseAll(gData);
        WriteFile(".INV", 150,
                  {Header("0000002", '1', "C100"), Header("0000003", '0', "C100"), Header("0000004", '0', "C100"),
                   Header("0000005", '0', "C500")});
        WriteFile(".DTL", 90,
                  {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
                   Line("0000004", 1, "1003", "PLAIN", "1", "4", ""),
                   Line("0000005", 1, "1003", "PLAIN", "1", "5", "")});
        WriteFile(".PAY", 235,
                  {Payment("0000003", 1, "1", "6", ""), Payment("0000004", 1, "4", "4", "4111111111111111"),
                   Payment("0000005", 1, "1", "5", "")});

        LocalFtpServer ftp(server.Path(), kUser, kPassword);
        ASSERT_TRUE(ftp.Running());
        EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
        EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000004", 1}, {"0000005", 1}}));
        EXPECT_FALSE(TemporaryLeft());
        EXPECT_EQ(Flags(), "1111");
        EXPECT_EQ(OutboxEntries(), 0);
        EXPECT_FALSE(fs::exists(local));
    }
}

// Two registers on one account send in the same minute while one of them is
// half-way (its file on the server under its temporary name): neither takes
// the other's file for its own, and each register's invoices are on the
// server once, under names of their own.
TEST_F(SessionTest, TwoRegistersOnOneAccountInOneMinuteEachSendTheirOwnInvoices) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    LeaveSalesUploadPut(dir, server, "12091030.TRA");
    const std::string ours = dir.Read("Files/1234567.TRA");

    // The other register, at 10:30 too.
    Data_CloseAll(gData);
    TestDir other;
    UseTerminalFolder(other.Path(), "7654321");
    WriteFile(".INV", 150, {Header("0000002", '0', "C900")});
    WriteFile(".DTL", 90, {Line("0000002", 1, "1003", "PLAIN", "5", "2", "")});
    WriteFile(".PAY", 235, {Payment("0000002", 1, "1", "10", "")});
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    Data_CloseAll(gData);

    // This register's next session, a minute later.
    UseTerminalFolder(dir.Path());
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);

    const std::string theirs = server.Read("12091030.TRA");
    EXPECT_EQ(theirs.substr(0, 7), "0000002");
    EXPECT_NE(theirs.find("C900"), std::string::npos);
    EXPECT_EQ(server.Read("12091031.TRA"), ours);
    EXPECT_EQ(ServerFiles().size(), 2u);
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(Flags(), "111");
    EXPECT_EQ(OutboxEntries(), 0);
}

// Files emptied while an upload was on its way: the invoices that now stand
// under its numbers are not flagged by it, they go up on their own.
TEST_F(SessionTest, AnUploadWhoseInvoicesWereEmptiedMeanwhileFlagsNothing) {
    UploadBuild b = Sales_CreateFile(dir / "Files/1234567.TRA", false);
    ASSERT_TRUE(b.ok);
    Outbox outbox(dir / "Files/1234567.OUT");
    ASSERT_TRUE(outbox.Store({"TRA", b.range.first, b.range.last, OutboxState::Sent, b.size, "12091029.TRA.part",
                              "12091029.TRA", b.stamp},
                             nullptr));
    Data_CloseAll(gData);
    // The daily files emptied, then three sales of the new day.
    WriteFile(".INV", 150,
              {Header("0000002", '0', "C200"), Header("0000003", '0', "C200"), Header("0000004", '0', "C200")});
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(ServerFiles().size(), 1u);
    const std::string sent = server.Read("12091030.TRA");
    EXPECT_EQ(sent.substr(0, 7), "0000002");
    EXPECT_NE(sent.find("C200"), std::string::npos);
    EXPECT_EQ(Flags(), "111");  // by their own upload
    EXPECT_EQ(OutboxEntries(), 0);
}

TEST_F(SessionTest, WithoutTheInternetNothingIsTriedOnTheServer) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    ClosedPort down;  // the check address refuses: no answer at all
    ASSERT_TRUE(down.Bound());
    SessionSetup setup;
    setup.account.hosts = {ftp.Host()};
    setup.account.user = kUser;
    setup.account.password = kPassword;
    setup.clock = &clock;
    setup.internet.url = down.Url();
    BackOfficeSession session(setup, std::stop_token());
    EXPECT_EQ(session.Run(CommMode::Full, true), CommResult::NoInternet);
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_EQ(Flags(), "100");
}

// Any answer from the check address means the line is up: a server error or
// "not found" there still sends, and the log names the status.
TEST_F(SessionTest, AServerErrorOrNotFoundFromTheCheckAddressStillMeansOnline) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    for (int status : {500, 404}) {
        clock.Set(LocalTime{2026, 12, 9, 10, status == 500 ? 31 : 32, 0});  // a minute of its own
        LocalHttpServer check(status);
        SessionSetup setup;
        setup.account.hosts = {ftp.Host()};
        setup.account.user = kUser;
        setup.account.password = kPassword;
        setup.clock = &clock;
        setup.internet.url = check.Url();
        BackOfficeSession session(setup, std::stop_token());
        EXPECT_EQ(session.Run(CommMode::Full, true), CommResult::Done) << status;
        EXPECT_TRUE(gComm.gInternetAvailable) << status;
        EXPECT_NE(LogText(dir.Read("Files/1234567.LOG"))
                      .find("the Internet check address answered HTTP " + std::to_string(status) + "; the line is up"),
                  std::string::npos)
            << status;
    }
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_EQ(Flags(), "111");
}

// The log and the command file go up whole, under their upload names, the
// log into the server's Data folder.
TEST_F(SessionTest, TheLogAndTheCommandFileGoUpAsTheyAre) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    dir.Write("Files/1234567.CMD", "1\r\n");
    EXPECT_EQ(RunOn(ftp.Host(), CommMode::CommandFile), CommResult::Done);
    EXPECT_EQ(server.Read("12091030.CMD"), "1\r\n");
    ProgramLog().Write(1, " a line of the log");
    EXPECT_EQ(RunOn(ftp.Host(), CommMode::Log), CommResult::Done);
    const std::string log = LogText(server.Read("Data/12091030.LOG"));
    EXPECT_NE(log.find(" a line of the log"), std::string::npos);
    EXPECT_EQ(Flags(), "100");  // no sales in these modes
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(OutboxEntries(), 0);
}

// A hidden full session started through the transfer service, as the
// register starts it (no runner here: it runs whole, at once); how it ended.
CommResult StartOn(SessionTransfer& transfer) {
    std::optional<CommResult> result;
    transfer.Session_Start(CommMode::Full, true, [&result](const CommOutcome& o) { result = o.result; });
    return result.value_or(CommResult::NotRun);
}

// Through the transfer service, as the register runs it; while the upload
// waits in the outbox its invoices still count as unsent when the daily
// files are about to be emptied.
TEST_F(SessionTest, TheTransferServiceRunsTheSessionAndPendingUploadsCountAsUnsent) {
    {
        LocalFtpServer refusing(server.Path(), kUser, kPassword, "stor-refused");
        ASSERT_TRUE(refusing.Running());
        SessionSetup setup;
        setup.account.hosts = {refusing.Host()};
        setup.account.user = kUser;
        setup.account.password = kPassword;
        setup.clock = &clock;
        setup.internet.url = internet.Url();
        BackOfficeSession session(setup, std::stop_token());
        SessionTransfer transfer;
        transfer.session = &session;
        EXPECT_EQ(StartOn(transfer), CommResult::SendFailed);
    }
    EXPECT_EQ(OutboxEntries(), 1);
    EXPECT_EQ(Files_UnsentDaily(), 2);

    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    SessionSetup setup;
    setup.account.hosts = {ftp.Host()};
    setup.account.user = kUser;
    setup.account.password = kPassword;
    setup.clock = &clock;
    setup.internet.url = internet.Url();
    BackOfficeSession session(setup, std::stop_token());
    SessionTransfer transfer;
    transfer.session = &session;
    EXPECT_EQ(StartOn(transfer), CommResult::Done);
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_EQ(Files_UnsentDaily(), 0);
}

// On the background runner: nothing is built before the worker has logged
// in (the sales upload holds card numbers); nothing is on the server and
// nothing is flagged until the worker's steps are done and their
// completion has run.
TEST_F(SessionTest, OnTheRunnerTheNetworkStepsWaitOnTheWorkerAndTheMarkingOnTheCompletion) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    ManualRunner runner;
    SessionSetup setup;
    setup.account.hosts = {ftp.Host()};
    setup.account.user = kUser;
    setup.account.password = kPassword;
    setup.clock = &clock;
    setup.internet.url = internet.Url();
    setup.runner = &runner;
    BackOfficeSession session(setup, std::stop_token());
    std::vector<CommResult> results;
    session.Start(CommMode::Full, true, [&](const CommOutcome& o) { results.push_back(o.result); });
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(OutboxEntries(), 0);
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.TRA"));
    EXPECT_EQ(Flags(), "100");

    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(results, (std::vector<CommResult>{CommResult::Done}));
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(Flags(), "111");
    EXPECT_EQ(OutboxEntries(), 0);
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.TRA"));
}

// The Special page's Communicate as the program runs it: the keys are locked
// while the session waits on the worker, nothing is flagged before the
// completion, and what reads the result runs once the session has ended.
TEST_F(SessionTest, CommunicateLocksTheKeysUntilTheSessionOnTheRunnerHasEnded) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    ManualRunner runner;
    SessionSetup setup;
    setup.account.hosts = {ftp.Host()};
    setup.account.user = kUser;
    setup.account.password = kPassword;
    setup.clock = &clock;
    setup.internet.url = internet.Url();
    setup.runner = &runner;
    BackOfficeSession session(setup, std::stop_token());
    SessionTransfer transfer;
    transfer.session = &session;
    CashOffice office;
    RegisterSaleEngine sale;
    Reg().services.transfer = &transfer;
    Reg().services.office = &office;
    Reg().services.sale = &sale;
    gCommSchedule = CommScheduleState{};
    gSettings.gConnectionMode = ConnectionMode::Online;  // always online: no dial-up around the session
    gReg.gCashierIndex = 1;
    screen.SetEnabled(kPaymentKey, true);
    std::vector<CommResult> results;
    Communicate(CurrentSale(), {CommMode::Full, true},
                [&](const CommOutcome& done) { results.push_back(done.result); });
    EXPECT_FALSE(screen.Enabled(kPaymentKey));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Flags(), "100");

    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(results, (std::vector<CommResult>{CommResult::Done}));
    EXPECT_TRUE(screen.Enabled(kPaymentKey));
    EXPECT_FALSE(gCommSchedule.inSession);
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_EQ(Flags(), "111");
}

// Connection mode "1" with the Internet down: Communicate checks and dials
// on the runner's worker. The dial command waits for the test's go, so a
// dial on the window's thread would hang Communicate; the line comes up
// only when the command has run ("line-up"), unless the dial is to fail.
class DialUpCommunicateTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        Reg().programFolder = dir.Path();
        Reg().runner = &runner;
        dir.Write("Files/Dial.Set", "Shop Line\nshop12\nsecret\n");
        check.url = line.Url();
        check.connectTimeoutMs = 1000;
        check.totalTimeoutMs = 2000;
        transfer.internet = &check;
        transfer.dial = &dial;
        setup.account.hosts = {ftp.Host()};
        setup.account.user = kUser;
        setup.account.password = kPassword;
        setup.clock = &clock;
        setup.internet.url = internet.Url();
        setup.runner = &runner;
        session = std::make_unique<BackOfficeSession>(setup, std::stop_token());
        transfer.session = session.get();
        Reg().services.transfer = &transfer;
        Reg().services.office = &office;
        Reg().services.sale = &sale;
        gCommSchedule = CommScheduleState{};
        gSettings.gConnectionMode = ConnectionMode::DialUp;
        gReg.gCashierIndex = 1;
        screen.SetEnabled(kPaymentKey, true);
    }
    void Dial(bool bringsTheLineUp) {
        dir.Write("dial.sh", "while [ ! -e " + Quoted(dir / "go") + " ]; do sleep 0.01; done\n" + "echo \"$*\" >> " +
                                 Quoted(dir / "runs") + "\n" +
                                 (bringsTheLineUp ? "[ \"$1\" = up ] && touch " + Quoted(dir / "line-up") + "\n" : ""));
    }
    std::vector<std::string> Runs() const { return SplitLines(dir.Read("runs")); }

    LocalFtpServer ftp{server.Path(), kUser, kPassword};
    SwitchableLine line{[this] { return fs::exists(dir / "line-up"); }};
    InternetCheckConfig check;
    DialCommands dial{"/bin/sh " + Quoted(dir / "dial.sh") + " up {entry} {user} {password}",
                      "/bin/sh " + Quoted(dir / "dial.sh") + " down {entry}", 5000};
    ManualRunner runner;
    SessionSetup setup;
    std::unique_ptr<BackOfficeSession> session;
    SessionTransfer transfer;
    CashOffice office;
    RegisterSaleEngine sale;
};

TEST_F(DialUpCommunicateTest, TheCheckAndTheDialRunOnTheWorkerThenTheSessionThenTheHangUp) {
    ASSERT_TRUE(ftp.Running());
    Dial(true);
    std::vector<CommResult> results;
    Communicate(CurrentSale(), {CommMode::Full, true},
                [&](const CommOutcome& done) { results.push_back(done.result); });
    // Nothing is changed until the completions run; the keys stay locked.
    EXPECT_FALSE(screen.Enabled(kPaymentKey));
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(gComm.gInternetAvailable);
    EXPECT_TRUE(gComm.gDialEntry.empty());
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.TRA"));
    EXPECT_EQ(Flags(), "100");

    dir.Write("go", "");
    ASSERT_TRUE(runner.RunUntilIdle(20000));
    EXPECT_EQ(results, (std::vector<CommResult>{CommResult::Done}));
    EXPECT_TRUE(screen.Enabled(kPaymentKey));
    EXPECT_FALSE(gCommSchedule.inSession);
    EXPECT_TRUE(gComm.gInternetAvailable);
    EXPECT_EQ(gComm.gDialEntry, "Shop Line");
    EXPECT_EQ(Runs(), (std::vector<std::string>{"up Shop Line shop12 secret", "down Shop Line"}));
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_EQ(Flags(), "111");
}

TEST_F(DialUpCommunicateTest, AFailedDialShowsItsMessageHangsUpAndTheRegisterGoesOn) {
    ASSERT_TRUE(ftp.Running());
    Dial(false);
    std::vector<CommResult> results;
    Communicate(CurrentSale(), {CommMode::Full, true},
                [&](const CommOutcome& done) { results.push_back(done.result); });
    EXPECT_FALSE(screen.Enabled(kPaymentKey));
    EXPECT_TRUE(results.empty());

    dir.Write("go", "");
    ASSERT_TRUE(runner.RunUntilIdle(20000));
    EXPECT_EQ(results, (std::vector<CommResult>{CommResult::NoInternet}));
    EXPECT_EQ(screen.Text(kMessageLine), "Unable to Dial Out to Internet");
    EXPECT_TRUE(screen.Enabled(kPaymentKey));
    EXPECT_FALSE(gCommSchedule.inSession);
    EXPECT_FALSE(gComm.gInternetAvailable);
    // Four tries, then the half-up line is taken down.
    EXPECT_EQ(Runs(),
              (std::vector<std::string>{"up Shop Line shop12 secret", "up Shop Line shop12 secret",
                                        "up Shop Line shop12 secret", "up Shop Line shop12 secret", "down Shop Line"}));
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_EQ(Flags(), "100");
}

// An upload an outage stopped before it was on the server is built again
// at the next session (the sales one was deleted with the failed session),
// with the invoices saved since: each invoice once, in one file.
TEST_F(SessionTest, AfterAnOutageTheUploadIsBuiltAgainWithTheNewerInvoices) {
    {
        LocalFtpServer refusing(server.Path(), kUser, kPassword, "stor-refused");
        ASSERT_TRUE(refusing.Running());
        EXPECT_EQ(RunOn(refusing.Host()), CommResult::SendFailed);
    }
    ASSERT_EQ(OutboxEntries(), 1);
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.TRA"));
    WriteFile(".INV", 150,
              {Header("0000002", '1', "C100"), Header("0000003", '0', "C100"), Header("0000004", '0', "C100"),
               Header("0000005", '0', "C100")});
    WriteFile(".DTL", 90,
              {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
               Line("0000004", 1, "1003", "PLAIN", "1", "4", ""), Line("0000005", 1, "1003", "PLAIN", "1", "2", "")});
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(ServerFiles().size(), 1u);
    EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000004", 1}, {"0000005", 1}}));
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(Flags(), "1111");
    EXPECT_EQ(OutboxEntries(), 0);
}

// An upload the line dropped after its put (whole on the server under its
// temporary name) goes first, as it is; the invoices saved since follow in
// a file of their own in the same session, each invoice once.
TEST_F(SessionTest, AnUploadPutBeforeAnOutageGoesFirstTheNewerInvoicesFollow) {
    LeaveSalesUploadPut(dir, server, "12091029.TRA");
    fs::remove(dir / "Files/1234567.TRA");  // a failed session deletes it
    WriteFile(".INV", 150,
              {Header("0000002", '1', "C100"), Header("0000003", '0', "C100"), Header("0000004", '0', "C100"),
               Header("0000005", '0', "C100")});
    WriteFile(".DTL", 90,
              {Line("0000002", 1, "1003", "PLAIN", "1", "1", ""), Line("0000003", 1, "1003", "PLAIN", "2", "3", ""),
               Line("0000004", 1, "1003", "PLAIN", "1", "4", ""), Line("0000005", 1, "1003", "PLAIN", "1", "2", "")});
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(ServerFiles().size(), 2u);
    // The minute's name taken by the first, the second has the next one.
    EXPECT_EQ(server.Read("12091030.TRA").substr(0, 7), "0000003");
    EXPECT_EQ(server.Read("12091031.TRA").substr(0, 7), "0000005");
    EXPECT_EQ(InvoicesOnServer(), (std::map<std::string, int>{{"0000003", 1}, {"0000004", 1}, {"0000005", 1}}));
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_EQ(Flags(), "1111");
    EXPECT_EQ(OutboxEntries(), 0);
    // The session after finds nothing left to send.
    clock.Set(LocalTime{2026, 12, 9, 10, 32, 0});
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(ServerFiles().size(), 2u);
}

// What the cashier reads after the Special page's Communicate: the reason
// the session failed, and nothing after a second session in one minute.
TEST_F(SessionTest, TheCashierReadsWhyASessionFailed) {
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"no Internet", "Internet Connection Is Not Available"},
        {"login refused", "Unable to Connect to QZ Server"},
        {"upload refused", "Sending to the Server Failed - See Log"},
        {"second session of the minute", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        LocalFtpServer ftp(server.Path(), kUser, name == "login refused" ? "other" : kPassword,
                           name == "upload refused" ? "stor-refused" : "none");
        ASSERT_TRUE(ftp.Running());
        ClosedPort down;
        SessionSetup setup = Setup(ftp.Host());
        if (name == "no Internet") setup.internet.url = down.Url();
        BackOfficeSession session(setup, std::stop_token());
        Services wired(session);
        if (name == "second session of the minute") {
            Special_Process(CurrentSale(), 1);
            EXPECT_EQ(Flags(), "111");
        }
        screen.SetText(kMessageLine, "");
        Special_Process(CurrentSale(), 1);
        EXPECT_EQ(screen.Text(kMessageLine), c.message);
        EXPECT_EQ(gComm.gCommResult, name == "no Internet"      ? CommResult::NoInternet
                                     : name == "login refused"  ? CommResult::NoLogin
                                     : name == "upload refused" ? CommResult::SendFailed
                                                                : CommResult::Done);
    }
}

// Two count starts in one minute: each command file reaches the server,
// the second under the next minute's name, and each count slip is printed.
TEST_F(SessionTest, TwoCountStartsInOneMinuteBothSucceed) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    BackOfficeSession session(Setup(ftp.Host()), std::stop_token());
    Services wired(session);
    gSettings.gPrinterType = PrinterType::Com1;
    for (const char* name : {"12091030.CMD", "12091031.CMD"}) {
        SCOPED_TRACE(name);
        PrinterCapture cap;
        screen.SetText(kMessageLine, "");
        CommandFile_Create(CurrentSale(), 1);
        EXPECT_EQ(gComm.gCommResult, CommResult::Done);
        EXPECT_EQ(screen.Text(kMessageLine), "Communication Completed");
        EXPECT_NE(cap.bytes.find("Physical Inventory Count Started"), std::string::npos);
        EXPECT_EQ(server.Read(name), "1\r\n");
        Printer_Abandon();
    }
    gSettings.gPrinterType = PrinterType::Off;
    EXPECT_FALSE(TemporaryLeft());
}

// A card sale and a session that does not reach the end: the card number is
// nowhere under the program folder but, encoded, in the payment file.
TEST_F(SessionTest, AFailedSessionLeavesNoCardNumberOnTheRegister) {
    const std::string card = "4111111111111111";
    for (const char* fault : {"no Internet", "login refused", "upload refused"}) {
        SCOPED_TRACE(fault);
        const std::string name = fault;
        LocalFtpServer ftp(server.Path(), kUser, name == "login refused" ? "other" : kPassword,
                           name == "upload refused" ? "stor-refused" : "none");
        ASSERT_TRUE(ftp.Running());
        ClosedPort down;
        SessionSetup setup = Setup(ftp.Host());
        if (name == "no Internet") setup.internet.url = down.Url();
        BackOfficeSession session(setup, std::stop_token());
        EXPECT_NE(session.Run(CommMode::Full, true), CommResult::Done);
        EXPECT_EQ(FilesHolding(card), std::vector<std::string>{});
        EXPECT_EQ(FilesHolding(Encoded(card, 25)), std::vector<std::string>{"Data/1234567.PAY"});
        EXPECT_EQ(Flags(), "100");
    }
    // The next sound session still sends every card sale once.
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(InvoicesOnServer(), kOnce);
    EXPECT_NE(ServerFiles().begin()->second.find(card), std::string::npos);
    EXPECT_EQ(Flags(), "111");
    EXPECT_EQ(FilesHolding(card), std::vector<std::string>{});
}

TEST_F(SessionTest, ADamagedOutboxSendsNothing) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    dir.Write("Files/1234567.OUT", "TRA|3|4|Pu");
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::SendFailed);
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_EQ(Flags(), "100");
    EXPECT_EQ(dir.Read("Files/1234567.OUT"), "TRA|3|4|Pu");
}

}  // namespace
}  // namespace tarvo
