// Card payments through the card terminal on the store's network: a real
// HTTP server on 127.0.0.1 plays the terminal, the exchange runs on the
// background runner's worker while the Credit timer counts the wait. What
// is asserted is what the cashier sees, the sale's tenders and the terminal
// log on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backoffice/dispatcher_stub.h"
#include "card/card_fixture.h"
#include "card/card_payments.h"
#include "card/card_status.h"
#include "card/fake_terminal.h"
#include "card/terminal_exchange.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "kernel/service_stand_ins.h"
#include "platform/background_runner.h"
#include "register/keyboard.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "register/register_keys.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_net.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// The approval has auth code " AB12C ", which is trimmed to the reference "AB12C". Its last four
// digits 0005 make the masked number, and the apostrophe in the name becomes a blank in the stored
// holder.
constexpr const char* kApproval = "<ResultCode>0</ResultCode><AuthCode> AB12C </AuthCode>"
                                  "<ExtData>CardType=AMEX,AcntLast4=0005,Name=PAT O'NEIL,Tip=0.00</ExtData>";

// The fixture's register id "R&7" must appear as "&amp;" in the document and as "%26amp;" in the
// request line. Payment key 6 is the card type added in SetUp. The fixed clock gives the log
// stamps "12-09-2026 14:05:09".
class TerminalTest : public CardRegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseCards(CardBackend::Terminal);
        gSettings.gRegisterId = "R&7";
        CashOnly();
        AddPaymentType(6, "2", "Card");
        Payment_Setup();
        gReg.gLoggedOut = false;
        gReg.gBusinessDate = "20261209";
        clock.Set(LocalTime{2026, 12, 9, 14, 5, 9});
        gSaleSave = SaleSaveState{};
        Cards().Card_Load();
    }
    void TearDown() override {
        runner.RunUntilIdle(5000);
        // The three work files are closed before Data_Reset resets gData.
        for (WorkFile* f : {&gData.invoices, &gData.invoiceLines, &gData.payments}) f->Close();
        Data_Reset(gData);
        RegisterTest::TearDown();
    }

    // An ASSERT failing here returns only from this helper; the test itself goes on with the old
    // address.
    void UseTerminal(const FakeTerminal& t) {
        ASSERT_GT(t.Port(), 0);
        gSettings.gTerminalIP = "127.0.0.1:" + std::to_string(t.Port());
    }
    // Two lines, 11.00 in all.
    void Sale() {
        sale_builder::AddLine("1001", "APPLE", 2, "1.50", "1.50");
        sale_builder::AddLine("1002", "BOOK", 1, "8.00", "8.00");
        Totals_Update(CurrentSale());
    }
    // The card key of the payment page, then the amount confirmed.
    void Charge(const std::string& amount = "") {
        ASSERT_TRUE(PaymentPage_Open(CurrentSale()));
        mDept_Click(CurrentSale(), 6);
        ASSERT_EQ(Message(), "Confirm Amount of Charge");
        if (!amount.empty()) screen.SetText(kEntryBox, amount);
        BReg_Click(CurrentSale(), 4);
    }
    std::string TerminalLogText() const {
        // The log is read in binary so its "\r\n" line ends stay as they are for the searches.
        std::ifstream f(dir.Path() + "/Data/Dejavoo.LOG", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

// What a request line cannot carry is encoded, nothing else.
TEST(TerminalQueryValue, EncodesOnlyWhatTheRequestLineCannotCarry) {
    // The characters of the tags pass unchanged. Blank, "%", "#", "&", control characters and
    // bytes above 0x7F become "%" with two upper-case hex digits.
    const std::pair<std::string, std::string> cases[] = {
        {"<a>b/c=d?e</a>", "<a>b/c=d?e</a>"},
        {"a b", "a%20b"},
        {"50%", "50%25"},
        {"#1", "%231"},
        {"R&amp;7", "R%26amp;7"},
        {"x\r\ny\t\x7F", "x%0D%0Ay%09%7F"},
        {"caf\xE9", "caf%E9"},
    };
    for (const auto& [text, sent] : cases) EXPECT_EQ(card::QueryValue(text), sent) << text;
}

// The program ends while the terminal holds the charge (it took the request
// and says nothing): the register's worker stops at once instead of waiting
// out the charge's time-out (120 s and more), and nothing is recorded as
// charged: no tender, no sale saved, the request only in the terminal log, as
// after a crash; the next start tells the cashier to check the terminal, once.
TEST_F(TerminalTest, AChargeHeldByASilentTerminalEndsWithTheWorkerAndRecordsNothing) {
    // The listener takes the request and never replies. A separate ManualRunner worker is used so
    // the test can destroy it in the middle of the exchange.
    SilentListener terminal;
    ASSERT_TRUE(terminal.Bound());
    gSettings.gTerminalIP = terminal.HostPort();
    auto worker = std::make_unique<ManualRunner>();
    Reg().runner = worker.get();
    Sale();
    Charge();
    ASSERT_TRUE(gReg.gCardBusy);
    const auto sent = std::chrono::steady_clock::now();
    // The worker sends on its own thread, so the test waits up to 20 s for the request to arrive
    // before stopping the worker.
    while (terminal.Received().find("TerminalTransaction") == std::string::npos &&
           std::chrono::steady_clock::now() - sent < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(terminal.Received().find("TerminalTransaction"), std::string::npos);

    // The program's end stops the worker; the goal is under 2 s
    // (bench_quit_waits), this leaves room for a loaded machine.
    const auto stopping = std::chrono::steady_clock::now();
    // Destroying the worker is the program's end; it must return within 5 s even though the
    // request is still unanswered.
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(5));
    Reg().runner = &runner;
    // No tender is posted and gLastInvoiceRecord is still 1, although the charge went out as
    // invoice 0000002, as the log line below shows.
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_EQ(gData.gLastInvoiceRecord, 1);
    // The log holds the sent entry (">>> ") and no received one ("<<< ").
    EXPECT_NE(TerminalLogText().find(">>> "), std::string::npos);
    EXPECT_EQ(TerminalLogText().find("<<< "), std::string::npos);

    // The next start.
    class Boxes : public FormsStandIn {
    public:
        // Records each message box text so the start's warning can be counted.
        void MessageBox_Show(const std::string& text, const std::string&) override { shown.push_back(text); }
        std::vector<std::string> shown;
    } boxes;
    Reg().services.forms = &boxes;
    // Card_Load runs twice, but the warning is shown only once: the first load leaves nothing for
    // the second to report.
    Cards().Card_Load();
    Cards().Card_Load();
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Unanswered Card Charge Left by the Last Run, Check the Terminal"});
    EXPECT_NE(LogText().find("Card charge unanswered in the last run: terminal, amount 11.00, invoice 0000002"),
              std::string::npos)
        << LogText();
    // Services are restored before boxes goes out of scope.
    Reg().services = program.Set();
}

TEST_F(TerminalTest, ApprovalPaysTheSaleWithTheMaskedCardAndLogsBothWays) {
    // Echo is used so the reply carries the invoice and register id that the program checks. The
    // "not for this request" cases show what happens when they differ.
    FakeTerminal terminal([](const std::string& doc) { return FakeTerminal::Echo(doc, kApproval); });
    UseTerminal(terminal);
    Sale();
    Charge();

    // Waiting: the keys locked, the running time shown, nothing posted yet.
    EXPECT_TRUE(gReg.gCardBusy);
    EXPECT_FALSE(screen.Enabled(kEntryBox));
    EXPECT_EQ(Message(), "Swipe Card at Dejavoo & Follow Instructions 0 / 120");
    EXPECT_TRUE(timers.Running(TimerId::Credit));
    EXPECT_EQ(TestSale().paymentCount, 0);
    // One Credit tick adds 2 seconds to the count shown.
    timers.Tick(TimerId::Credit);
    EXPECT_EQ(Message(), "Swipe Card at Dejavoo & Follow Instructions 2 / 120");

    ASSERT_TRUE(runner.RunUntilIdle(5000));
    ASSERT_EQ(terminal.Documents().size(), 1u);
    // InvNum is the next invoice after record 1, zero-padded to seven digits. The "&" in the
    // register id is written as "&amp;".
    EXPECT_EQ(terminal.Documents()[0],
              "<request><PaymentType>Credit</PaymentType><TransType>Sale</TransType><Amount>11.00</Amount>"
              "<InvNum>0000002</InvNum><RefId></RefId><RegisterId>R&amp;7</RegisterId></request>");
    // The document reaches the terminal with its tags as they are; only the
    // register id's "&" is encoded, so it cannot start another field.
    EXPECT_EQ(terminal.Targets()[0],
              "/cgi.html?TerminalTransaction=<request><PaymentType>Credit</PaymentType><TransType>Sale</TransType>"
              "<Amount>11.00</Amount><InvNum>0000002</InvNum><RefId></RefId><RegisterId>R%26amp;7</RegisterId>"
              "</request>");

    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_FALSE(timers.Running(TimerId::Credit));
    EXPECT_EQ(program.card.LastStatus(), CardStatus::Approved);
    // The sale is saved under the invoice number the terminal was sent.
    EXPECT_EQ(gData.gLastInvoiceRecord, 2);
    ASSERT_EQ(TestSale().paymentCount, 1);
    const SalePayment& p = TestSale().payments[1];
    EXPECT_EQ(p.amount.Format("0.00"), "11.00");
    // The card number is twelve stars followed by AcntLast4 from ExtData.
    EXPECT_EQ(p.cardNumber, "************0005");
    // Answered: nothing is left for the next start to ask about.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Data/CardCharge.SENT"));
    EXPECT_EQ(p.cardExpiry, "");
    EXPECT_EQ(p.cardHolder, "PAT O NEIL");
    EXPECT_EQ(p.entryKind, CardEntry::Swiped);
    EXPECT_EQ(p.reference, "AB12C");
    EXPECT_TRUE(TestSale().cardInSale);
    EXPECT_TRUE(gSaleSave.gSaleFinished);

    const std::string log = TerminalLogText();
    EXPECT_EQ(log.substr(0, 24), ">>> 12-09-2026 14:05:09h") << log;
    EXPECT_NE(log.find("ttp://127.0.0.1:" + std::to_string(terminal.Port()) +
                       "/cgi.html?TerminalTransaction=<request><PaymentType>"),
              std::string::npos)
        << log;
    // The sent entry ends with the timeout line and a blank line; the received entry's stamp is
    // followed straight by the reply.
    EXPECT_NE(log.find("    TIMEOUT= 120\r\n\r\n<<< 12-09-2026 14:05:09<response><InvNum>0000002</InvNum>"),
              std::string::npos)
        << log;
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() + "/Data/Dejavoo.LOG").c_str(), &st), 0);
    // The terminal log is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TerminalTest, PartialApprovalLeavesTheRestDueAndARefundSendsReturn) {
    FakeTerminal terminal([](const std::string& doc) { return FakeTerminal::Echo(doc, kApproval); });
    UseTerminal(terminal);
    Sale();
    // Charging 4.00 of 11.00 posts one tender, leaves 7.00 due and does not finish the sale.
    Charge("4");
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(TestSale().paymentCount, 1);
    EXPECT_FALSE(gSaleSave.gSaleFinished);
    EXPECT_EQ(TestSale().balanceDue.Format("0.00"), "7.00");
    EXPECT_EQ(Message(), "Successfully Processed AB12C");

    // The amount of a refund goes out without its sign, as a return.
    gReg.gCardRequest.gCardAmount = *Money::Parse("-12.5");
    TestSale().cardInSale = false;
    Cards().Card_Charge(CurrentSale(), gReg.gCardRequest);
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    ASSERT_EQ(terminal.Documents().size(), 2u);
    EXPECT_EQ(FakeTerminal::Tag(terminal.Documents()[1], "TransType"), "Return");
    EXPECT_EQ(FakeTerminal::Tag(terminal.Documents()[1], "Amount"), "12.50");
}

// Each reply the terminal may give that is not an approval: nothing is
// posted, the cashier sees why, the register is free again.
TEST_F(TerminalTest, RepliesThatAreNotApprovalsPostNothing) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> reply;
        CardStatus status;
        const char* shown;
    };
    // "0000002" and "1" differ as text, so an unpadded invoice is not accepted as the same
    // request. A register id other than "R&7" is refused the same way. An empty body counts as no
    // reply, and unreadable bytes as a reply for another request.
    const Case cases[] = {
        {"decline",
         [](const std::string& d) {
             return FakeTerminal::Echo(d, "<ResultCode>1</ResultCode><Message>DECLINED</Message><RespMSG>Insufficient "
                                          "Funds</RespMSG>");
         },
         card::TerminalStatus::Declined, "Declined  DECLINED Insufficient Funds"},
        {"cancelled",
         [](const std::string& d) { return FakeTerminal::Echo(d, "<ResultCode>0</ResultCode>Request cancelled"); },
         card::TerminalStatus::Cancelled, "Failed: Cancelled"},
        {"invoice echoed without zeros",
         [](const std::string& d) {
             return "<response><InvNum>1</InvNum><RegisterId>" + FakeTerminal::Tag(d, "RegisterId") +
                    "</RegisterId><ResultCode>0</ResultCode></response>";
         },
         card::TerminalStatus::NotThisRequest, "Failed: Response Not For Sent Request"},
        {"other register",
         [](const std::string& d) {
             return "<response><InvNum>" + FakeTerminal::Tag(d, "InvNum") +
                    "</InvNum><RegisterId>R9</RegisterId><ResultCode>0</ResultCode></response>";
         },
         card::TerminalStatus::NotThisRequest, "Failed: Response Not For Sent Request"},
        {"empty body", [](const std::string&) { return std::string(); }, card::TerminalStatus::NoReply,
         "No Response from Terminal"},
        {"garbage", [](const std::string&) { return std::string("\x01\xff<<<>>>garbage"); },
         card::TerminalStatus::NotThisRequest, "Failed: Response Not For Sent Request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new terminal on a new port and a fresh 11.00 sale.
        FakeTerminal terminal(c.reply);
        UseTerminal(terminal);
        TestSale() = SaleState{};
        Sale();
        Charge();
        ASSERT_TRUE(runner.RunUntilIdle(5000));
        EXPECT_EQ(program.card.LastStatus(), c.status);
        EXPECT_EQ(Message(), c.shown);
        EXPECT_EQ(TestSale().paymentCount, 0);
        EXPECT_FALSE(TestSale().cardInSale);
        EXPECT_FALSE(gReg.gCardBusy);
        EXPECT_TRUE(screen.Enabled(kEntryBox));
    }
}

TEST_F(TerminalTest, TerminalNotReachedIsAnErrorAndNothingReceivedIsLogged) {
    // The port belonged to a terminal already destroyed, so nothing listens on it.
    int port = 0;
    {
        FakeTerminal gone([](const std::string&) { return std::string(); });
        port = gone.Port();
    }
    gSettings.gTerminalIP = "127.0.0.1:" + std::to_string(port);
    Sale();
    Charge();
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(program.card.LastStatus(), CardStatus::NotReached);
    EXPECT_EQ(Message(), "Unknown Credit Card Related Error");
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(gReg.gCardBusy);
    // Nothing was received, so the terminal log has no "<<<" entry.
    EXPECT_EQ(TerminalLogText().find("<<<"), std::string::npos);
    EXPECT_NE(LogText().find("Card terminal not reached"), std::string::npos);
}

TEST_F(TerminalTest, WaitEndedByTheTicksIgnoresTheLateApprovalButSaysToCheckTheTerminal) {
    // The reply comes 400 ms late. With a limit of 3 seconds, two ticks count 4 seconds and end
    // the wait first.
    FakeTerminal terminal([](const std::string& doc) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return FakeTerminal::Echo(doc, kApproval);
    });
    UseTerminal(terminal);
    gSettings.gCardTimeout = "3";
    Sale();
    Charge();
    timers.Tick(TimerId::Credit);
    timers.Tick(TimerId::Credit);
    EXPECT_EQ(program.card.LastStatus(), CardStatus::TimedOut);
    // The terminal may have charged the customer all the same.
    EXPECT_EQ(Message(), "Error: Credit Operation Timed Out - Check the Terminal Before Charging Again");
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_FALSE(timers.Running(TimerId::Credit));
    EXPECT_NE(LogText().find("check the terminal before charging again"), std::string::npos) << LogText();

    // The late approval posts no tender and leaves the status at TimedOut; only the message and
    // the logs change.
    ASSERT_TRUE(runner.RunUntilIdle(5000));  // the approval arrives after the wait
    EXPECT_EQ(program.card.LastStatus(), CardStatus::TimedOut);
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_EQ(Message(), "Terminal Approved 11.00 After the Wait Ended - Check the Terminal Before Charging Again");
    EXPECT_NE(LogText().find("Card terminal approved 11.00 after its wait ended: check the terminal before charging "
                             "again"),
              std::string::npos)
        << LogText();
    EXPECT_NE(TerminalLogText().find("<<< "), std::string::npos);
}

// The request waits a few seconds longer than setting 141, so a reply that
// comes just after the wait ended is still received and logged.
TEST_F(TerminalTest, ReplyJustAfterTheTimeOutIsStillReceivedAndLogged) {
    // The reply comes after 1500 ms. The wait ends at the first tick, but the request waits longer
    // than the 1-second setting, so the runner is given 8 s to receive it.
    FakeTerminal terminal([](const std::string& doc) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return FakeTerminal::Echo(doc, kApproval);
    });
    UseTerminal(terminal);
    gSettings.gCardTimeout = "1";
    Sale();
    Charge();
    timers.Tick(TimerId::Credit);  // 2 seconds counted: the wait is over
    EXPECT_EQ(program.card.LastStatus(), CardStatus::TimedOut);
    EXPECT_EQ(TestSale().paymentCount, 0);
    ASSERT_TRUE(runner.RunUntilIdle(8000));
    EXPECT_NE(TerminalLogText().find("<<< 12-09-2026 14:05:09<response>"), std::string::npos) << TerminalLogText();
    EXPECT_EQ(Message(), "Terminal Approved 11.00 After the Wait Ended - Check the Terminal Before Charging Again");
    EXPECT_EQ(TestSale().paymentCount, 0);
    // A tick after the end changes nothing.
    timers.Tick(TimerId::Credit);  // a tick after the end changes nothing
    EXPECT_EQ(program.card.LastStatus(), CardStatus::TimedOut);
}

// A terminal that approved but answered with a server error may have
// charged the customer: nothing is posted, and the cashier is told to look.
TEST_F(TerminalTest, ServerErrorCarryingAnApprovalSaysToCheckTheTerminal) {
    FakeTerminal terminal([](const std::string& doc) { return FakeTerminal::Echo(doc, kApproval); });
    // An approval body with status 500 is not posted. The status is NotReached, but because the
    // body approves, the cashier is told to check the terminal. The reply is still logged.
    terminal.SetStatus(500);
    UseTerminal(terminal);
    Sale();
    Charge();
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(program.card.LastStatus(), CardStatus::NotReached);
    EXPECT_EQ(Message(), "Unknown Credit Card Related Error - Check the Terminal Before Charging Again");
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_NE(LogText().find("Card terminal approved with HTTP status 500: check the terminal before charging again"),
              std::string::npos)
        << LogText();
    EXPECT_NE(TerminalLogText().find("<<< "), std::string::npos) << TerminalLogText();

    // A server error without an approval is only an error.
    FakeTerminal failing([](const std::string&) { return std::string("Internal Server Error"); });
    failing.SetStatus(500);
    UseTerminal(failing);
    TestSale() = SaleState{};
    Sale();
    Charge();
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(Message(), "Unknown Credit Card Related Error");
}

TEST_F(TerminalTest, AddressThatIsNoIpv4AddressIsRefusedBeforeSending) {
    // Refused addresses are: empty, a path, a host name, port 0, an octet above 255 and only three
    // octets. Each is refused before any work is queued or the keys are locked.
    for (const char* address : {"", "10.0.0.1/x", "terminal.local", "10.0.0.1:0", "10.0.0.256", "1.2.3"}) {
        SCOPED_TRACE(address);
        gSettings.gTerminalIP = address;
        TestSale() = SaleState{};
        Sale();
        Charge();
        EXPECT_EQ(program.card.LastStatus(), CardStatus::NotReached);
        EXPECT_FALSE(gReg.gCardBusy);
        EXPECT_EQ(runner.Pending(), 0);
    }
    EXPECT_NE(LogText().find("is not an IPv4 address"), std::string::npos);
}

TEST_F(TerminalTest, TerminalTestAsksForItsPageWithTheKeysLocked) {
    {
        FakeTerminal terminal([](const std::string&) { return std::string(); });
        UseTerminal(terminal);
        // The test locks the keys until the terminal's page is answered or the request fails. The
        // second call below uses the same address, now closed.
        Cards().Terminal_Test();
        EXPECT_EQ(Message(), "Testing Terminal at " + gSettings.gTerminalIP);
        EXPECT_TRUE(gReg.gCardBusy);
        ASSERT_TRUE(runner.RunUntilIdle(10000));
        EXPECT_EQ(Message(), "Test Successful " + gSettings.gTerminalIP);
        EXPECT_FALSE(gReg.gCardBusy);
    }
    // The terminal above is gone.
    Cards().Terminal_Test();
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(Message(), "ERROR: No Reponse From Terminal " + gSettings.gTerminalIP);
    EXPECT_FALSE(gReg.gCardBusy);
}

// The window's input boxes answered from a list.
class Answers : public WindowControlsOnly {
public:
    std::vector<std::string> answers;
    std::string InputBox(const std::string&) override {
        if (answers.empty()) return "";
        const std::string a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

std::string SettingsText() {
    // The settings file is gFilesPath followed by ".SET".
    std::ifstream f(gConstants.paths.gFilesPath + ".SET", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(TerminalTest, SearchFindsTheTerminalsAndSavesTheLaterAddress) {
    FakeTerminal first([](const std::string&) { return std::string(); }, "127.0.0.7");
    FakeTerminal second([](const std::string&) { return std::string(); }, "127.0.0.12", first.Port());
    ASSERT_EQ(second.Port(), first.Port());
    gSettings.gTerminalIP = "10.0.0.1:" + std::to_string(first.Port());
    std::ofstream(gConstants.paths.gFilesPath + ".SET") << "136 10.0.0.1\r\n";
    Answers answers;
    answers.answers = {"1"};
    screen.SetListener(&answers);
    program.card.SetOwnAddressSource([] { return std::string("127.0.0.5"); });

    Cards().Terminal_Find();
    EXPECT_EQ(screen.InputBoxes().back(), "What Would You Like to Do?  0=Exit  1=Quick  2=Complete  3=IE");
    EXPECT_EQ(Message(), "Searching from 1 to 15");
    EXPECT_TRUE(gReg.gCardBusy);
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_EQ(screen.MessageBoxes(),
              (std::vector<std::string>{"Terminal Found At 127.0.0.7", "Terminal Found At 127.0.0.12"}));
    const std::string saved = "127.0.0.12:" + std::to_string(first.Port());
    EXPECT_EQ(gSettings.gTerminalIP, saved);
    // The old line stays and the found address is appended as a new "136" line with its port; of
    // the two terminals found, the later one is saved.
    EXPECT_EQ(SettingsText(), "136 10.0.0.1\r\n136 " + saved + "\r\n");
    EXPECT_EQ(Message(), "Terminal IP Successfully Saved");
    screen.SetListener(&windowControls);
}

TEST_F(TerminalTest, SearchShowsEachHostAndEscStopsItSavingNothing) {
    FakeTerminal first([](const std::string&) { return std::string(); }, "127.0.0.7");
    FakeTerminal second([](const std::string&) { return std::string(); }, "127.0.0.12", first.Port());
    ASSERT_EQ(second.Port(), first.Port());
    // Each page answer is held back 700 ms so the Escape arrives while the first page is still
    // pending.
    first.SetPageDelay(700);
    second.SetPageDelay(700);
    gSettings.gTerminalIP = "10.0.0.1:" + std::to_string(first.Port());
    std::ofstream(gConstants.paths.gFilesPath + ".SET") << "136 10.0.0.1\r\n";
    Answers answers;
    answers.answers = {"1"};
    screen.SetListener(&answers);
    program.card.SetOwnAddressSource([] { return std::string("127.0.0.5"); });

    Cards().Terminal_Find();
    EXPECT_TRUE(timers.Running(TimerId::Credit));
    // Every host was probed once the first terminal is asked for its page.
    for (int i = 0; i < 500 && first.PageRequests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(first.PageRequests(), 1);
    timers.Tick(TimerId::Credit);
    // "==> 15" is the last host of the range, shown on the tick.
    EXPECT_EQ(Message(), "Searching from 1 to 15 ==> 15");

    // F2 is ignored while the search runs; only Escape stops it.
    Form_KeyDown(KeyCode::F2, 0);  // other keys stay locked
    EXPECT_TRUE(gReg.gCardBusy);
    Form_KeyDown(KeyCode::Escape, 0);
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_FALSE(timers.Running(TimerId::Credit));
    // The second terminal got no page request, so the search ended before reaching it.
    EXPECT_EQ(second.PageRequests(), 0);  // the scan ended before the later host
    EXPECT_TRUE(screen.MessageBoxes().empty());
    EXPECT_EQ(Message(), "Terminal Not Found");
    EXPECT_EQ(gSettings.gTerminalIP, "10.0.0.1:" + std::to_string(first.Port()));
    EXPECT_EQ(SettingsText(), "136 10.0.0.1\r\n");
    screen.SetListener(&windowControls);
}

TEST_F(TerminalTest, SearchWithNothingAnsweringOrExitSavesNothing) {
    Answers answers;
    screen.SetListener(&answers);
    program.card.SetOwnAddressSource([] { return std::string("127.0.0.250"); });
    ClosedPort nobody;  // a port of the test's own on which nothing answers
    ASSERT_TRUE(nobody.Bound());
    const std::string address = "127.0.0.1:" + std::to_string(nobody.Port());
    gSettings.gTerminalIP = address;
    // "0" exits with nothing queued; the "1" after it runs a search that finds nothing.
    answers.answers = {"0"};
    Cards().Terminal_Find();
    EXPECT_EQ(runner.Pending(), 0);
    answers.answers = {"1"};
    Cards().Terminal_Find();
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(screen.MessageBoxes(), (std::vector<std::string>{"Terminal Not Found"}));
    EXPECT_EQ(gSettings.gTerminalIP, address);
    EXPECT_FALSE(gReg.gCardBusy);
    screen.SetListener(&windowControls);
}

TEST_F(TerminalTest, TypedAddressIsSavedAsANewLastLineOrRefused) {
    std::ofstream(gConstants.paths.gFilesPath + ".SET") << "136 10.0.0.1\r\n";
    Answers answers;
    screen.SetListener(&answers);
    // The three answers feed the three calls below in order: a valid address, an invalid one, and
    // nothing.
    answers.answers = {"192.168.1.50", "192.168.1.x", ""};
    Cards().TerminalIP_Input();
    EXPECT_EQ(screen.InputBoxes().back(), "Input Terminal's IP Address: (Or Enter to abort)");
    EXPECT_EQ(gSettings.gTerminalIP, "192.168.1.50");
    EXPECT_EQ(Message(), "Terminal IP Successfully Saved");
    Cards().TerminalIP_Input();  // refused where it is typed
    Cards().TerminalIP_Input();  // nothing typed: nothing done
    EXPECT_EQ(gSettings.gTerminalIP, "192.168.1.50");
    // Only the valid address added a line.
    EXPECT_EQ(SettingsText(), "136 10.0.0.1\r\n136 192.168.1.50\r\n");
    EXPECT_NE(LogText().find("\"192.168.1.x\" is not an IPv4 address"), std::string::npos);
    screen.SetListener(&windowControls);
}

TEST_F(TerminalTest, TypedAddressIsMailedWithTheNetworkDetailsToTheSupportDesk) {
    DispatcherStub office;
    ASSERT_TRUE(office.Bound());
    office.UseAsSlot(1);
    gConstants.servers.gServerSlot = 1;
    gConstants.servers.gSupportMail = "support@example.com";
    gSettings.gRegisterId = "7";
    gSettings.gTerminalDescription = "Front desk";
    gSettings.gConnectionMode = ConnectionMode::Interval;
    program.card.SetOwnAddressSource([] { return std::string("127.0.0.5"); });
    char host[256] = {};
    // The buffer size minus one keeps room for the terminating zero.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // Each address is sent with these pipe-separated details, and the address follows the last
    // label.
    const std::string details = "|Terminal: 7|Description: Front desk|IP Address: 127.0.0.5|Network Name: " +
                                std::string(host) + "|Dejavoo Terminal Is At: ";
    const std::string addressed =
        "<to>support@example.com</to><from>support@example.com</from><sender>support@example.com</sender><cc></cc>";
    Answers answers;
    screen.SetListener(&answers);

    office.SetReply(TaskCode::Email, "<result>sent</result>");
    answers.answers = {"192.168.1.50"};
    Cards().TerminalIP_Input();
    EXPECT_TRUE(gReg.gCardBusy);
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_FALSE(gReg.gCardBusy);
    ASSERT_EQ(office.Calls().size(), 1u);
    EXPECT_EQ(office.LastCall().Task(), 90);
    EXPECT_EQ(office.LastCall().Param("data"),
              "<subject>IP Information 7 Front desk</subject><body>" + details + "192.168.1.50</body>" + addressed);
    EXPECT_TRUE(screen.MessageBoxes().empty());

    // The text grows for the run: a second address adds its lines; an empty
    // answer is reported.
    office.SetReply(TaskCode::Email, "");
    answers.answers = {"192.168.1.51"};
    Cards().TerminalIP_Input();
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    ASSERT_EQ(office.Calls().size(), 2u);
    EXPECT_EQ(office.LastCall().Param("data"), "<subject>IP Information 7 Front desk</subject><body>" + details +
                                                   "192.168.1.50" + details + "192.168.1.51</body>" + addressed);
    EXPECT_EQ(screen.MessageBoxes(),
              (std::vector<std::string>{"Unable to send email. Empty message received from server."}));
    EXPECT_FALSE(gReg.gCardBusy);

    // On dial-up nothing is sent; the address is still saved.
    gSettings.gConnectionMode = ConnectionMode::DialUp;
    answers.answers = {"192.168.1.52"};
    Cards().TerminalIP_Input();
    EXPECT_EQ(runner.Pending(), 0);
    EXPECT_EQ(office.Calls().size(), 2u);
    EXPECT_EQ(gSettings.gTerminalIP, "192.168.1.52");
    screen.SetListener(&windowControls);
}

TEST(TerminalExchange, ReadsTheReplyAndBuildsTheRequest) {
    std::string host;
    int port = 0;
    // With no port the default 8443 is used; ":9000" overrides it.
    EXPECT_TRUE(card::TerminalAddress_Parse("192.168.1.20", host, port));
    EXPECT_EQ(host, "192.168.1.20");
    EXPECT_EQ(port, 8443);
    EXPECT_TRUE(card::TerminalAddress_Parse("127.0.0.1:9000", host, port));
    EXPECT_EQ(port, 9000);

    // The last ExtData item keeps its last character.
    EXPECT_EQ(card::ExtDataItem("AcntLast4=1234,Name=ANN LEE", "Name"), "ANN LEE");
    EXPECT_EQ(card::ExtDataItem("Name=ANN LEE", "AcntLast4"), "");
    // An empty last4 gives twelve stars and four blanks.
    EXPECT_EQ(card::TerminalCardNumber(""), "************    ");

    const std::string reply = "<InvNum>0000124</InvNum><RegisterId>R1</RegisterId><ResultCode>0</ResultCode>"
                              "<AuthCode>A1B2C3</AuthCode><ExtData>Name=PAT O'NEIL</ExtData>";
    // The reply's invoice and register id match those given, so it is approved. The apostrophe
    // becomes a blank, and with no AcntLast4 the last4 is empty.
    const card::TerminalResult r = card::TerminalReply_Evaluate(reply, "0000124", "R1");
    EXPECT_EQ(r.status, CardStatus::Approved);
    EXPECT_EQ(r.authCode, "A1B2C3");
    EXPECT_EQ(r.name, "PAT O NEIL");
    EXPECT_EQ(r.last4, "");

    // An amount of 0 is written 0.00, and a large amount gets two decimals and no grouping. A
    // negative amount becomes a Return for its positive value.
    for (const auto& [amount, sent] : {std::pair{"0", "<TransType>Sale</TransType><Amount>0.00</Amount>"},
                                       std::pair{"1234567.5", "<TransType>Sale</TransType><Amount>1234567.50</Amount>"},
                                       std::pair{"-12.5", "<TransType>Return</TransType><Amount>12.50</Amount>"}}) {
        const std::string doc = card::TerminalDocument(*Money::Parse(amount), "0000124", "R1");
        EXPECT_NE(doc.find(sent), std::string::npos) << doc;
    }
}

}  // namespace
}  // namespace tarvo
