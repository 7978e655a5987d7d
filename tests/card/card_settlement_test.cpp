// The batch close of the card terminal and the card gateway against a
// scripted settlement server on 127.0.0.1: the start with the keys locked,
// the polling on the Settlement timer with the keys free, and the report
// printed once at whichever end comes first. What is asserted is the
// printed report, the screen and the files left.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "card/card_fixture.h"
#include "card/card_payments.h"
#include "card/card_status.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "platform/background_runner.h"
#include "print/golden_file.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// SettlementServer is a scripted settlement server on 127.0.0.1. POST /tran always answers the
// fixed start text, GET /tran answers the scripted statuses, and GET /show_receipt.cgi answers a
// fixed receipt. It records every request so the test can check what the program sent and in what
// order.
class SettlementServer {
public:
    SettlementServer(std::string start, std::deque<std::string> statuses)
        : start_(std::move(start)), statuses_(std::move(statuses)) {
        // Each start is recorded as "target body" so the test can check the URL-encoded login
        // form. Every start gets the same start_ reply, however many arrive.
        server_.Post("/tran", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            starts_.push_back(req.target + " " + req.body);
            res.set_content(start_, "text/plain");
        });
        // Each poll takes the next scripted status, but the last one is never popped. A queue
        // {"a", "b"} answers a, b, b, b and so on. With an empty queue every poll gets "working".
        server_.Get("/tran", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            polls_.push_back(req.target);
            std::string reply = "working";
            if (!statuses_.empty()) {
                reply = statuses_.front();
                if (statuses_.size() > 1) statuses_.pop_front();
            }
            res.set_content(reply, "text/plain");
        });
        // The receipt fetch goes into the same list as the polls, so one comparison can check the
        // order of the scans and the receipt fetch.
        server_.Get("/show_receipt.cgi", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            polls_.push_back(req.target);
            res.set_content("BATCH 17 CLOSED", "text/plain");
        });
        // Binding to any free port keeps parallel runs apart. The port is known before the
        // listening thread starts, so Base() is usable at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The constructor waits up to 400 × 5 ms = 2 s for the listener. If the listener never
        // comes up, the constructor returns anyway and the test's requests fail.
        for (int i = 0; i < 400 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~SettlementServer() {
        // stop() must come before join(): listen_after_bind blocks until the server stops, so a
        // join alone would hang.
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Returns a copy taken under the lock, because the handlers append on the server's own thread.
    std::vector<std::string> Starts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return starts_;
    }
    std::vector<std::string> Polls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return polls_;
    }

private:
    httplib::Server server_;
    std::string start_;
    std::deque<std::string> statuses_;
    int port_ = -1;
    std::thread thread_;
    // mutable so the const accessors Starts() and Polls() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> starts_, polls_;
};

// The fixture uses the gateway backend and sets up a printer so the report can be captured. The
// gateway login and key contain a blank, "&" and "=" so their encoding shows in the start body.
class NetworkSettlementTest : public CardRegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseCards(CardBackend::Gateway);
        gSettings.gGatewayLogin = "store 1";
        gSettings.gGatewayKey = "p&ss=word";
        gSettings.gHeaderLine = {"MY STORE", "", "", "", ""};
        gReg.gLoggedOut = true;
        gReg.gDateText = "09/Dec/2026";
        clock.Set(LocalTime{2026, 12, 9, 21, 30, 0});
        gSettings.gPrinterType = PrinterType::Com1;
        print_golden::UseReadableCodes();
        Cards().Card_Load();
    }
    void TearDown() override {
        // The runner is drained first so no worker job still touches the printer, settings or data
        // while they are reset below.
        runner.RunUntilIdle(5000);
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        Data_Reset(gData);
        RegisterTest::TearDown();
    }
    // Counts the report headings by searching again from one past each match. A "printed once"
    // check fails on 0 as well as on 2.
    static int Reports(const std::string& printed) {
        int n = 0;
        for (auto at = printed.find("Settlement Report"); at != std::string::npos;
             at = printed.find("Settlement Report", at + 1))
            ++n;
        return n;
    }
    // What the report says after its heading, to the feed and cut.
    static std::string Outcome(const std::string& printed) {
        // Finds the last 40-dash rule and returns what follows it. "...----\n\nSettlement
        // Successful\n\nFC\n" gives "\n\nSettlement Successful\n\nFC\n". With no rule the whole
        // printout is returned, so a mismatch shows everything.
        const auto rule = printed.rfind(std::string(40, '-'));
        return rule == std::string::npos ? printed : printed.substr(rule + 40);
    }
};

TEST_F(NetworkSettlementTest, ProgressThenTheEndWithItsReceiptPrintsSuccessOnce) {
    // The first poll gets a status still in progress and the second gets the end naming a receipt.
    // The expected receipt request further on shows that the name's trailing blanks are dropped.
    SettlementServer server("Settlement processing, please wait", {"   1@#@#45xxxxClosing batch", "0@#@#R000017  "});
    gSettings.gGatewayUrl = server.Base();
    PrinterCapture cap;
    Cards().Card_Settlement(TestSale());
    // The runner has not run yet, so the start is still out: the keys are locked and the count is
    // against the start's 120-second wait.
    EXPECT_TRUE(gReg.gCardBusy);
    EXPECT_EQ(Message(), "Credit Card Processing In Progress 0 / 120");

    ASSERT_TRUE(runner.RunUntilIdle(5000));
    // The server works on: the keys are free, the polling counts.
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_TRUE(timers.Running(TimerId::Settlement));
    EXPECT_EQ(timers.Interval(TimerId::Settlement), 10000);
    EXPECT_EQ(Message(), "0 / 300");
    ASSERT_EQ(server.Starts().size(), 1u);
    // The blank in the login becomes %20, and the key's "&" and "=" become %26 and %3D, so they
    // cannot split the form's fields.
    EXPECT_EQ(server.Starts()[0], "/tran type=settle&username=store%201&password=p%26ss%3Dword");

    // Each tick sends one poll, and the count grows by the 10-second interval: 0 / 300 becomes 10
    // / 300.
    timers.Tick(TimerId::Settlement);
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(Message(), "% 45Closing batch10 / 300");
    // Nothing is printed while the server reports progress; only an end prints.
    EXPECT_TRUE(cap.bytes.empty());

    // The second poll gets the end marker. The program then fetches the receipt, stops the timer
    // and prints the report.
    timers.Tick(TimerId::Settlement);
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(server.Polls(), (std::vector<std::string>{"/tran?type=settle_scan.cgi", "/tran?type=settle_scan.cgi",
                                                        "/show_receipt.cgi?filename=R000017"}));
    EXPECT_FALSE(timers.Running(TimerId::Settlement));
    EXPECT_EQ(program.card.LastStatus(), CardStatus::Approved);
    const std::string printed = golden_file::PrintoutText(cap.bytes);
    EXPECT_EQ(Reports(printed), 1) << printed;
    EXPECT_EQ(Outcome(printed), "\n\nSettlement Successful\n\nFC\n") << printed;

    // The start reply's copy is the user's own; the password is nowhere.
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() + "/Data/Settlement.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The password appears in neither its plain nor its URL-encoded form.
    EXPECT_EQ(LogText().find("p&ss=word"), std::string::npos);
    EXPECT_EQ(LogText().find("p%26ss"), std::string::npos);
}

// Every other end: the report says why, once; the register is free; the
// polling has stopped.
TEST_F(NetworkSettlementTest, EachEndPrintsItsReportOnce) {
    // serverGone makes the start meet a closed port. ticks is the most polls the case gives before
    // the checks.
    struct Case {
        const char* name;
        const char* start;
        std::deque<std::string> statuses;
        bool serverGone;
        int ticks;
        CardStatus status;
        const char* outcome;
    };
    // In "never finishes", 30 ticks × 10 s reach the 300-second limit. In the cases with 0 ticks
    // the end is decided by the start alone.
    const Case cases[] = {
        {"start refused by the server",
         "Login failed",
         {},
         false,
         0,
         card::SettlementStatus::NotStarted,
         "Settlement Failed\nError Detected: Settlement Process Does Not Start\nResponse Follows: \nLogin failed\n"},
        {"server not reached",
         "",
         {},
         true,
         0,
         CardStatus::NotReached,
         "Settlement Failed\nError Number  7 Detected At Initial Settlement\n"},
        {"acknowledged error",
         "Settlement processing",
         {"2@#@#"},
         false,
         1,
         card::SettlementStatus::Failed,
         "Settlement Failed\nError Detected: Settlement Acknowledged Error\nResponse Follows: \n2@#@#\n"},
        {"finished without a receipt",
         "Settlement processing",
         {"0@#@#       "},
         false,
         1,
         CardStatus::Approved,
         "Settlement Successful\n\n"},
        {"never finishes",
         "Settlement processing",
         {"no marker yet"},
         false,
         30,
         CardStatus::SettlementTimedOut,
         "Settlement Timed Out 300 Seconds\n"},
    };
    // Each case gets its own capture and its own server, so a report from one case cannot count in
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterCapture cap;
        {
            std::string base;
            std::unique_ptr<SettlementServer> server;
            if (c.serverGone) {
                // The server is built and destroyed inside this block. Its port is left with
                // nothing listening, so the start cannot connect.
                SettlementServer gone(c.start, c.statuses);
                base = gone.Base();
            } else {
                server = std::make_unique<SettlementServer>(c.start, c.statuses);
                base = server->Base();
            }
            gSettings.gGatewayUrl = base;
            Cards().Card_Settlement(TestSale());
            ASSERT_TRUE(runner.RunUntilIdle(5000));
            // The loop stops as soon as the timer stops, so no tick reaches a settlement that has
            // already ended.
            for (int k = 0; k < c.ticks && timers.Running(TimerId::Settlement); ++k) {
                timers.Tick(TimerId::Settlement);
                ASSERT_TRUE(runner.RunUntilIdle(5000));
            }
        }
        // The server is gone by here; only the state the program keeps is checked.
        EXPECT_EQ(program.card.LastStatus(), c.status);
        EXPECT_FALSE(gReg.gCardBusy);
        EXPECT_FALSE(timers.Running(TimerId::Settlement));
        const std::string printed = golden_file::PrintoutText(cap.bytes);
        EXPECT_EQ(Reports(printed), 1) << printed;
        EXPECT_EQ(Outcome(printed), std::string("\n\n") + c.outcome + "FC\n") << printed;
        PrinterCapture_End();
    }
}

// The start reply comes 400 ms late, while the card time-out is only 2 seconds.
TEST_F(NetworkSettlementTest, StartNotAnsweredWithinTheCardTimeOutEndsTheWaitOnce) {
    httplib::Server silent;
    silent.Post("/tran", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        res.set_content("Settlement processing", "text/plain");
    });
    const int port = silent.bind_to_any_port("127.0.0.1");
    std::thread t([&] { silent.listen_after_bind(); });
    for (int i = 0; i < 400 && !silent.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gSettings.gGatewayUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
    gSettings.gCardTimeout = "2";
    PrinterCapture cap;
    Cards().Card_Settlement(TestSale());
    // One Credit tick counts 2 seconds, which reaches the 2-second limit set above, so the wait
    // ends before the delayed reply.
    timers.Tick(TimerId::Credit);
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_EQ(program.card.LastStatus(), CardStatus::SettlementTimedOut);
    // The late start reply starts no polling and prints no second report.
    ASSERT_TRUE(runner.RunUntilIdle(5000));  // the late start reply changes nothing
    EXPECT_FALSE(timers.Running(TimerId::Settlement));
    const std::string printed = golden_file::PrintoutText(cap.bytes);
    EXPECT_EQ(Reports(printed), 1) << printed;
    EXPECT_EQ(Outcome(printed), "\n\nSettlement Timed Out 2 Seconds\nFC\n") << printed;
    // Stopped before join, for the same reason as in ~SettlementServer.
    silent.stop();
    t.join();
}

// The settlement server is given 300 seconds and 1 more for each card
// payment of the day (the card program 3 more each): a card swiped, a card
// keyed and a cash sale give 302 (written, as the card program's limit is,
// with a blank in front).
TEST_F(NetworkSettlementTest, PollingLimitGrowsByOneSecondForEachCardOfTheDay) {
    UseTerminalFolder(dir.Path());
    // The digit is both the entry kind and the choice of tender. "0" is the cash sale tendered
    // with type "1"; the others are cards tendered with type "4". The two cards give 300 + 2 =
    // 302.
    const char* kinds[] = {"1", "2", "0"};
    for (const char* kind : kinds) {
        TestSale() = SaleState{};
        gSaleSave = SaleSaveState{};
        sale_builder::AddLine("1001", "APPLE", 1, "1.00", "1.00");
        sale_builder::Totals("1", "0", "1");
        sale_builder::AddTender(std::string(kind) == "0" ? "1" : "4", "1");
        // Converts the digit character to its CardEntry value; '1' gives 1.
        TestSale().payments[1].entryKind = static_cast<CardEntry>(kind[0] - '0');
        if (kind[0] != '0') TestSale().payments[1].cardNumber = "4111111111111111";
        // Each sale is saved so that it counts among the day's payments when the settlement
        // starts.
        ASSERT_TRUE(Sale_Save(CurrentSale())) << Message();
    }
    // The sale is emptied so the settlement starts from a fresh sale after the three saves.
    TestSale() = SaleState{};
    SettlementServer server("Settlement processing", {"no marker yet"});
    gSettings.gGatewayUrl = server.Base();
    PrinterCapture cap;
    Cards().Card_Settlement(TestSale());
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(Message(), "0 / 302");
    // 40 ticks × 10 s = 400 s leaves room past the 302-second limit. The loop stops once the timer
    // stops.
    for (int k = 0; k < 40 && timers.Running(TimerId::Settlement); ++k) {
        timers.Tick(TimerId::Settlement);
        ASSERT_TRUE(runner.RunUntilIdle(5000));
    }
    EXPECT_EQ(program.card.LastStatus(), CardStatus::SettlementTimedOut);
    // The limit is written with a blank in front, which makes two blanks after "Out".
    EXPECT_EQ(Outcome(golden_file::PrintoutText(cap.bytes)), "\n\nSettlement Timed Out  302 Seconds\nFC\n");
}

}  // namespace
}  // namespace tarvo
