// Card payments through the card gateway: a real HTTPS server on 127.0.0.1
// with a certificate the test makes plays the gateway. The card tender is
// in the sale while the answer is awaited and taken back on anything but an
// approval. What is asserted is what the cashier sees, the sale's tenders,
// the form the gateway received and the program log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "card/card_fixture.h"
#include "card/card_payments.h"
#include "card/card_status.h"
#include "card/gateway_exchange.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "platform/background_runner.h"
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
#include "test_sale.h"

namespace tarvo {
namespace {

// An HTTPS gateway on 127.0.0.1 answering POSTs to /gateway/transact.dll.
class FakeGateway {
public:
    using Reply = std::function<std::string()>;
    // Serves HTTPS with the certificate and key the test makes, so the client can only connect
    // when it trusts that certificate.
    FakeGateway(const std::string& cert, const std::string& key, Reply reply)
        : server_(cert.c_str(), key.c_str()), reply_(std::move(reply)) {
        // The handler runs on the server's thread, so each body and target is recorded under the
        // mutex that Bodies and Targets also take.
        server_.Post("/gateway/transact.dll", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bodies_.push_back(req.body);
                targets_.push_back(req.target);
            }
            // The reply is computed per request, which lets a test hand out different answers to
            // successive requests.
            res.set_content(reply_(), "text/xml");
        });
        // Any free loopback port is taken and kept, so tests never clash over a fixed port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to 400 × 5 ms = 2 s for the server to be running, so the first request does not
        // arrive before it listens.
        for (int i = 0; i < 400 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~FakeGateway() {
        // The server is stopped before its thread is joined; joining first would wait forever on a
        // listening thread.
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    // Returns a copy taken under the lock, so the caller can read it while the server keeps
    // recording.
    std::vector<std::string> Bodies() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }
    std::vector<std::string> Targets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }

private:
    httplib::SSLServer server_;
    Reply reply_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_, targets_;
};

class GatewayTest : public CardRegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseCards(CardBackend::Gateway);
        // The spaces and the key's '&' and '=' show up in the body as "store%201" and "k%26y%3D1":
        // the login is trimmed and both are percent-encoded.
        gSettings.gGatewayLogin = " store 1 ";
        gSettings.gGatewayKey = "k&y=1";
        CashOnly();
        AddPaymentType(4, "4", "Visa");
        Payment_Setup();
        gReg.gLoggedOut = false;
        gReg.gBusinessDate = "20261209";
        gSaleSave = SaleSaveState{};
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                                Quoted(Key()) + " -out " + Quoted(Cert()) + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        gConstants.servers.gCardGatewayCaFile = Cert();
        // Cards are loaded only after the back-end, login, key and payment types are set.
        Cards().Card_Load();
    }
    void TearDown() override {
        // Lets background work still pending finish before the globals it may touch are cleared.
        runner.RunUntilIdle(5000);
        // Clearing the URL and CA file keeps the next test from reaching this test's server or
        // certificate.
        gConstants.servers.gCardGatewayUrl.clear();
        gConstants.servers.gCardGatewayCaFile.clear();
        // The work files are closed before the data state is reset.
        for (WorkFile* f : {&gData.invoices, &gData.invoiceLines, &gData.payments}) f->Close();
        Data_Reset(gData);
        RegisterTest::TearDown();
    }
    // The gateway's certificate and key, in a folder of their own (removed
    // with it) and out of the program folder the tests search for card data.
    std::string Cert() const { return keys / "cert.pem"; }
    std::string Key() const { return keys / "key.pem"; }
    TestDir keys;
    void UseGateway(const FakeGateway& g) {
        gConstants.servers.gCardGatewayUrl = "https://127.0.0.1:" + std::to_string(g.Port()) + "/gateway/transact.dll";
    }
    // Two apples at 1.50 and a book at 8.00 give 11.00, the amount sent as "x_amount=11".
    void Sale() {
        sale_builder::AddLine("1001", "APPLE", 2, "1.50", "1.50");
        sale_builder::AddLine("1002", "BOOK", 1, "8.00", "8.00");
        Totals_Update(CurrentSale());
    }
    // Key 4 takes the entry box's text as the answer to the current card prompt.
    void Enter(const std::string& text) {
        screen.SetText(kEntryBox, text);
        BReg_Click(CurrentSale(), 4);
    }
    // A keyed Visa card for the amount proposed (or `amount`).
    void KeyedCharge(const std::string& amount = "") {
        ASSERT_TRUE(PaymentPage_Open(CurrentSale()));
        // Key 23 on the payment page starts keyed card entry, which first asks for the number.
        mDept_Click(CurrentSale(), 23);
        ASSERT_EQ(Message(), "Input Credit Card Number");
        Enter("4111111111111111");
        Enter("1228");
        // The address and zip prompts come only when the address check is on.
        if (gSettings.gCardAvs) {
            Enter("12B Main St");
            Enter("K1A 0B1");
        }
        ASSERT_EQ(Message(), "Confirm Amount of Charge");
        // When an amount is given it replaces the proposed one before the charge is confirmed.
        if (!amount.empty()) screen.SetText(kEntryBox, amount);
        BReg_Click(CurrentSale(), 4);
    }
};

TEST_F(GatewayTest, ApprovalKeepsTheTenderWithItsCodeAndTheCardNeverInTheAddress) {
    FakeGateway gateway(Cert(), Key(), [] {
        return "<Response><ResponseCode>1</ResponseCode><AuthCode> X7Y8Z9 </AuthCode></Response>";
    });
    UseGateway(gateway);
    gSettings.gCardAvs = true;
    Sale();
    KeyedCharge();

    // The tender is in while the answer is awaited; the keys are locked.
    EXPECT_EQ(TestSale().paymentCount, 1);
    EXPECT_TRUE(gReg.gCardBusy);
    EXPECT_EQ(Message(), "Credit Card Processing In Progress 0 / 120");

    ASSERT_TRUE(runner.RunUntilIdle(10000));
    ASSERT_EQ(gateway.Bodies().size(), 1u);
    // The amount goes without decimals, the address is cut to its house number "12" and the zip's
    // space is encoded.
    EXPECT_EQ(gateway.Bodies()[0],
              "x_login=store%201&x_tran_key=k%26y%3D1&x_response_format=0&x_delim_data=TRUE&x_delim_char=%7C"
              "&x_relay_response=FALSE&x_type=AUTH_CAPTURE&x_method=CC&x_cpversion=1.0&x_card_num=4111111111111111"
              "&x_exp_date=1228&x_amount=11&x_invoice_num=0000002&x_address=12&x_zip=K1A%200B1");
    EXPECT_EQ(gateway.Targets()[0], "/gateway/transact.dll");

    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_EQ(program.card.LastStatus(), CardStatus::Approved);
    ASSERT_EQ(TestSale().paymentCount, 1);
    const SalePayment& p = TestSale().payments[1];
    EXPECT_EQ(p.amount.Format("0.00"), "11.00");
    // The code is trimmed of the spaces the gateway put around it.
    EXPECT_EQ(p.reference, "X7Y8Z9");
    EXPECT_EQ(p.cardExpiry, "1228");
    EXPECT_EQ(p.entryKind, CardEntry::Keyed);
    // The card data keeps the full address and zip joined by a space, not the card number.
    EXPECT_EQ(p.cardData, "12B Main St K1A 0B1");
    EXPECT_TRUE(gSaleSave.gSaleFinished);
    const std::string log = LogText();
    // The log carries neither the full card number nor the transaction key.
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos) << log;
    EXPECT_EQ(log.find("k&y=1"), std::string::npos) << log;
}

TEST_F(GatewayTest, RefundIsACreditOfTheAmountWithoutSign) {
    // Lower-case tags are read like the mixed-case ones of the test above.
    FakeGateway gateway(Cert(), Key(), [] { return "<responsecode>1</responsecode><authcode>AB</authcode>"; });
    UseGateway(gateway);
    Sale();
    KeyedCharge("4");
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    // 4.00 of the 11.00 was charged, leaving 7.00 due.
    EXPECT_EQ(TestSale().balanceDue.Format("0.00"), "7.00");
    EXPECT_EQ(Message(), "Successfully Processed AB");

    // The flag is cleared so a second card in the same sale is not refused.
    TestSale().cardInSale = false;
    // A negative amount is sent as a CREDIT with no x_method and its sign dropped: -12.5 becomes
    // "x_amount=12.5".
    gReg.gCardRequest.gCardAmount = *Money::Parse("-12.5");
    Cards().Card_Charge(CurrentSale(), gReg.gCardRequest);
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    ASSERT_EQ(gateway.Bodies().size(), 2u);
    const std::string body = gateway.Bodies()[1];
    EXPECT_NE(body.find("&x_type=CREDIT&x_cpversion=1.0&"), std::string::npos) << body;
    EXPECT_EQ(body.find("x_method"), std::string::npos) << body;
    EXPECT_NE(body.find("&x_amount=12.5&"), std::string::npos) << body;
}

// Everything that is not an approval: the card tender goes, the cashier
// sees why, the register is free.
TEST_F(GatewayTest, AnythingButAnApprovalTakesTheTenderBack) {
    struct Case {
        const char* name;
        const char* reply;
        CardStatus status;
        const char* shown;
        const char* detail;
    };
    const Case cases[] = {
        {"decline",
         "<responsecode>2</responsecode><errortext>This transaction has been declined.</errortext>"
         "<errorcode>27</errorcode><avsresultcode>N</avsresultcode>",
         card::GatewayStatus::Declined, "Declined ",
         "Declined / This transaction has been declined. / Error Code: 27 / AVS Code: N"},
        {"empty", "", card::GatewayStatus::EmptyReply, "Failed: Response Not For Sent Request", ""},
        {"garbage", "\x01\x02 no tags at all", card::GatewayStatus::Failed, "Unknown Credit Card Related Error", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = c.reply;
        // Each case gets its own server, gone at the end of the iteration, and its own empty sale.
        FakeGateway gateway(Cert(), Key(), [reply] { return reply; });
        UseGateway(gateway);
        TestSale() = SaleState{};
        Sale();
        KeyedCharge();
        ASSERT_TRUE(runner.RunUntilIdle(10000));
        EXPECT_EQ(program.card.LastStatus(), c.status);
        EXPECT_EQ(TestSale().paymentCount, 0);
        EXPECT_FALSE(TestSale().cardInSale);
        EXPECT_FALSE(gReg.gCardBusy);
        // Only the start is compared, since a decline's message may go on after "Declined ".
        EXPECT_EQ(Message().substr(0, std::string(c.shown).size()), c.shown);
        // Only the decline has a detail; it is looked for in the greeting caption.
        if (*c.detail) {
            EXPECT_NE(screen.Caption(kGreeting).find(c.detail), std::string::npos) << screen.Caption(kGreeting);
        }
    }
}

// A keyed card's address and zip are that card's: a card swiped after it in
// the same sale is sent without them.
TEST_F(GatewayTest, CardSwipedAfterAKeyedCardIsSentWithoutItsAddress) {
    gSettings.gCardAvs = true;
    std::vector<std::string> replies = {"<responsecode>2</responsecode><errortext>Declined</errortext>",
                                        "<responsecode>1</responsecode><authcode>AB12</authcode>"};
    std::mutex m;
    // Hands out the decline first and then repeats the approval, removing the front only while
    // more than one reply is left; the mutex guards the list against the server thread.
    FakeGateway gateway(Cert(), Key(), [&] {
        std::lock_guard<std::mutex> lock(m);
        const std::string r = replies.front();
        if (replies.size() > 1) replies.erase(replies.begin());
        return r;
    });
    UseGateway(gateway);
    Sale();
    KeyedCharge();
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    ASSERT_EQ(program.card.LastStatus(), card::GatewayStatus::Declined);
    // The decline must be acknowledged before the register takes the next card.
    BReg_Click(CurrentSale(), 4);  // the decline acknowledged

    screen.SetText(kEntryBox, "%B4111111111111111^DOE/JOHN^2812101?");
    // A swiped track in the entry box goes straight to the amount prompt, with no prompts for
    // number, expiry or address.
    BarCode_Change(CurrentSale());
    ASSERT_EQ(Message(), "Confirm Amount of Charge");
    BReg_Click(CurrentSale(), 4);
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(program.card.LastStatus(), CardStatus::Approved);
    const std::vector<std::string> bodies = gateway.Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[0].find("&x_address=12&x_zip=K1A%200B1"), std::string::npos) << bodies[0];
    EXPECT_EQ(bodies[1].find("x_address"), std::string::npos) << bodies[1];
    EXPECT_EQ(bodies[1].find("x_zip"), std::string::npos) << bodies[1];
}

TEST_F(GatewayTest, UntrustedCertificateOrNoGatewayIsAnErrorShownAndLogged) {
    {
        FakeGateway gateway(Cert(), Key(), [] { return "<responsecode>1</responsecode>"; });
        UseGateway(gateway);
        // Without the CA file the client refuses the server's certificate, so the handler never
        // runs and the log names the certificate.
        gConstants.servers.gCardGatewayCaFile.clear();  // the system's store does not know the test's certificate
        Sale();
        KeyedCharge();
        ASSERT_TRUE(runner.RunUntilIdle(10000));
        EXPECT_TRUE(gateway.Bodies().empty());
        EXPECT_EQ(program.card.LastStatus(), card::GatewayStatus::Failed);
        EXPECT_EQ(TestSale().paymentCount, 0);
        // 33 characters is the length of "Unknown Credit Card Related Error", the message's start.
        EXPECT_EQ(Message().substr(0, 33), "Unknown Credit Card Related Error");
        EXPECT_NE(LogText().find("certificate"), std::string::npos) << LogText();
    }
    // Connection refused: the gateway above is gone.
    gConstants.servers.gCardGatewayCaFile = Cert();
    TestSale() = SaleState{};
    Sale();
    KeyedCharge();
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(program.card.LastStatus(), card::GatewayStatus::Failed);
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(gReg.gCardBusy);
}

TEST_F(GatewayTest, TimeOutTakesTheTenderBackAndTheLateApprovalIsOnlyLogged) {
    FakeGateway gateway(Cert(), Key(), [] {
        // The answer is held back 400 ms, while the test ticks the timer by hand before the
        // background work runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return std::string("<responsecode>1</responsecode><authcode>LATE1</authcode>");
    });
    UseGateway(gateway);
    gSettings.gCardTimeout = "3";
    Sale();
    KeyedCharge();
    EXPECT_EQ(TestSale().paymentCount, 1);
    // With a time-out of "3", two ticks of the credit timer end the wait, as the next lines
    // assert.
    timers.Tick(TimerId::Credit);
    timers.Tick(TimerId::Credit);
    EXPECT_EQ(program.card.LastStatus(), CardStatus::TimedOut);
    EXPECT_EQ(Message(), "Error: Credit Operation Timed Out");
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(gReg.gCardBusy);

    // The late approval is then handled, but it neither changes the status nor puts the tender
    // back; it is only logged.
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(program.card.LastStatus(), CardStatus::TimedOut);
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(TestSale().cardInSale);
    EXPECT_NE(LogText().find("Card gateway answered after its wait ended"), std::string::npos) << LogText();
}

TEST_F(GatewayTest, GatewayTestShowsWhatTheGatewaySaid) {
    const std::pair<std::string, std::string> cases[] = {
        {"<ResponseCode>1</ResponseCode>", "Successful "},
        {"<responsecode>2</responsecode><errorcode>27</errorcode><errortext>Bad address</errortext>",
         "Declined (27) Bad address"},
        {"<responsecode>4</responsecode><errortext>Held for review</errortext>", "Undetermined Held for review"},
        {"no tags", "Invalid response received to test"},
        {"", "ERROR: Received empty message in response to test. Payment gateway is not responding."},
    };
    for (const auto& [reply, shown] : cases) {
        SCOPED_TRACE(reply);
        // The reply is copied into the handler, which runs on the server thread.
        FakeGateway gateway(Cert(), Key(), [r = reply] { return r; });
        UseGateway(gateway);
        Cards().Gateway_Test();
        // While the test is awaited the register is busy, and afterwards the message shows how the
        // gateway answered or that it did not.
        EXPECT_EQ(Message(), "Request In Progress, Please Wait ... ");
        EXPECT_TRUE(gReg.gCardBusy);
        ASSERT_TRUE(runner.RunUntilIdle(10000));
        EXPECT_EQ(Message(), shown);
        EXPECT_FALSE(gReg.gCardBusy);
        ASSERT_EQ(gateway.Bodies().size(), 1u);
        EXPECT_NE(gateway.Bodies()[0].find("&x_test=TRUE&"), std::string::npos);
    }
}

TEST(GatewayExchange, ReadsTagsInAnyCaseAndKeepsCodesWhole) {
    EXPECT_EQ(card::Tag_Value("<ResponseCode>1</RESPONSECODE>", "responsecode"), "1");
    // A closing tag before the opening one gives an empty value.
    EXPECT_EQ(card::Tag_Value("</authcode><authcode>", "authcode"), "");
    EXPECT_EQ(card::Address_HouseNumber("12B Main St"), "12");
    // An address without leading digits is kept whole as its house number.
    EXPECT_EQ(card::Address_HouseNumber("Main St"), "Main St");
    EXPECT_EQ(card::Gateway_ParseReply("<responsecode>1</responsecode><authcode>ABCDEF</authcode>").authCode, "ABCDEF");
    EXPECT_EQ(card::Gateway_ParseReply("<responsecode>1</responsecode><authcode>A1B2</authcode>").authCode, "A1B2");
    card::GatewayCharge c;
    c.number = "4111";
    c.avs = true;
    c.address = "Main\nSt";
    c.amount = *Money::Parse("10");
    const std::string f = card::GatewayFields(c);
    // The newline in the address is percent-encoded as "%0A".
    EXPECT_NE(f.find("&x_amount=10&x_address=Main%0ASt"), std::string::npos) << f;
    c.avs = false;
    // With the address check off, no address field is sent.
    EXPECT_EQ(card::GatewayFields(c).find("x_address"), std::string::npos);
}

}  // namespace
}  // namespace tarvo
