// The card data of every back-end: the swipe, the brand, the request and
// answer lines and the exchange folder of special option I.
#include <gtest/gtest.h>

#include <string>

#include "card/card_data.h"
#include "card/card_status.h"
#include "common/money.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "program_state.h"

namespace tarvo::card {
namespace {

class CardDataTest : public ::testing::Test {
protected:
    // Each test starts from reset program state, freshly initialized settings and filled text
    // tables, so values one test sets do not carry into the next.
    void SetUp() override {
        ResetProgramState();
        Setup_Initialize(gSettings);
        FillTextTables(gConstants.tables);
    }
};

TEST_F(CardDataTest, SwipeSplitsNumberNameAndExpiry) {
    // The apostrophe in the name comes back as a space, and for the exchange-files back-end the
    // expiry is the four digits after the second caret, here "2605".
    SwipeFields f = ParseSwipe("%B4111111111111111^O'NEIL/ANN^2605101?", CardBackend::ExchangeFiles);
    EXPECT_EQ(f.number, "4111111111111111");
    EXPECT_EQ(f.name, "O NEIL/ANN");
    EXPECT_EQ(f.expiry, "2605");
    // For the gateway back-end the same four digits come back with their two halves swapped,
    // "2605" becoming "0526".
    EXPECT_EQ(ParseSwipe("%B4111111111111111^O'NEIL/ANN^2605101?", CardBackend::Gateway).expiry, "0526");
    // A track without both carets, or an empty one, gives all three fields empty rather than a
    // partial split.
    for (const char* track : {"%B4111111111111111", "%B4111^NAME", ""}) {
        f = ParseSwipe(track, CardBackend::ExchangeFiles);
        EXPECT_TRUE(f.number.empty() && f.name.empty() && f.expiry.empty()) << track;
    }
}

// The expected types come from the number's leading digits and also depend on its length, since
// "4111" starts like the Visa case but gives 0.
TEST_F(CardDataTest, BrandFollowsThePrefixTable) {
    const struct {
        const char* number;
        int type;
    } cases[] = {{"4111111111111111", 4},
                 {"5500000000000004", 5},
                 {"371449635398431", 6},
                 {"341111111111111", 6},
                 {"36000000000008", 7},
                 {"38000000000006", 7},
                 {"30001111111111", 7},
                 {"3530111333300000", 11},
                 {"30831111111111", 11},
                 {"6011000990139424", 9},
                 {"1234567890", 0},
                 {"4111", 0},
                 {"", 0}};
    // Streaming the number names the failing row, because all rows share this one assertion.
    for (const auto& c : cases) EXPECT_EQ(CardType_Find(c.number), c.type) << c.number;
}

TEST_F(CardDataTest, RequestLines) {
    RequestFields swiped;
    // The name is longer than 32 characters, and the expected line keeps only the first 32.
    swiped.cashier = "A Cashier Whose Name Is Longer Than Thirty-Two";
    swiped.number = "4111111111111111";
    swiped.expiry = "2605";
    // With a track, the request's fifth field is the expiry followed by the track without its
    // leading '%', as the expected line shows.
    swiped.track = "%B4111111111111111^DOE/JOHN^2605101?";
    swiped.amount = *Money::Parse("7");
    EXPECT_EQ(RequestLine(swiped), "\"C1\",\"A Cashier Whose Name Is Longer T\",\"\",\"4111111111111111\","
                                   "\"2605B4111111111111111^DOE/JOHN^2605101?\",\"7.00\"\r\n");
    RequestFields refund;
    refund.refund = true;
    refund.cashier = "Ann";
    refund.number = "5500000000000004";
    refund.expiry = "2705";
    // A refund is written as "C3" with the amount's sign dropped and two decimals: -12.5 becomes
    // "12.50".
    refund.amount = *Money::Parse("-12.5");
    EXPECT_EQ(RequestLine(refund), "\"C3\",\"Ann\",\"\",\"5500000000000004\",\"2705\",\"12.50\"\r\n");
    // With the address on, two more fields follow: the address cut to 32 characters and the zip
    // cut to 9, so 12 digits become "123456789".
    refund.withAddress = true;
    refund.address = std::string(40, 'a');
    refund.zip = "123456789012";
    EXPECT_EQ(RequestLine(refund), "\"C3\",\"Ann\",\"\",\"5500000000000004\",\"2705\",\"12.50\",\"" +
                                       std::string(32, 'a') + "\",\"123456789\"\r\n");
    EXPECT_EQ(SettlementLine(), "\"ST\"\r\n");
    EXPECT_EQ(SimulatedAnswer(10, 15), "\"Y101510\"\r\n");
}

TEST_F(CardDataTest, AnswerLines) {
    // The quotes are stripped into the text, and the letter after the first seven characters is
    // the address-check result.
    Answer a = Answer_Parse("\"Y123456Z\"");
    EXPECT_EQ(a.letter, 'Y');
    EXPECT_TRUE(a.Approved());
    EXPECT_EQ(a.text, "Y123456Z");
    EXPECT_EQ(a.avs, 'Z');
    EXPECT_EQ(AvsMessage(a.avs), "(Zip Matches Address Does Not)");
    a = Answer_Parse("\"Y101510\"");  // seven characters: no address letter
    EXPECT_EQ(a.avs, 0);
    // Without a closing quote the line is not read at all: no approval, empty text and no address
    // letter.
    a = Answer_Parse("\"NDECLINED");  // no closing quote
    EXPECT_FALSE(a.Approved());
    EXPECT_EQ(a.text, "");
    EXPECT_EQ(a.avs, 0);
    // A letter with no message of its own gives an empty string.
    EXPECT_EQ(AvsMessage('Q'), "");
}

// The same status gives different messages by back-end; a number with no name falls back to the
// generic error, and the unknown back-end gives an empty message.
TEST_F(CardDataTest, StatusMessagesByBackend) {
    EXPECT_EQ(StatusMessage(card::FileStatus::RequestNotWritten, CardBackend::ExchangeFiles),
              "Can Not Open Temporary Request File");
    EXPECT_EQ(StatusMessage(CardStatus::TimedOut, CardBackend::Gateway), "Error: Credit Operation Timed Out");
    EXPECT_EQ(StatusMessage(CardStatus::SecondCard, CardBackend::ExchangeFiles), "Multiple Credit Cards Not Allowed");
    EXPECT_EQ(StatusMessage(CardStatus{42}, CardBackend::ExchangeFiles), "Unknown Credit Card Related Error");
    EXPECT_EQ(StatusMessage(card::FileStatus::RequestNotWritten, CardBackend::Unknown), "");
}

// Each back-end's own statuses, and the shared ones, show the cashier the
// message that back-end has for them: one number, different messages.
TEST_F(CardDataTest, EveryNamedStatusShowsItsBackEndsMessage) {
    using card::FileStatus, card::GatewayStatus, card::TerminalStatus;
    const CardBackend files = CardBackend::ExchangeFiles, terminal = CardBackend::Terminal,
                      gateway = CardBackend::Gateway;
    // Statuses shared by all back-ends, such as Approved and NoPaymentType, get a message only on
    // some back-ends and the generic error on others.
    const struct {
        CardStatus status;
        CardBackend backend;
        const char* shown;
    } cases[] = {
        {FileStatus::RequestNotWritten, files, "Can Not Open Temporary Request File"},
        {FileStatus::RequestNotRenamed, files, "Can Not Rename Temporary Request File"},
        {FileStatus::AnswerNotOpened, files, "Error: Can Not Open Response File"},
        {FileStatus::AnswerEmpty, files, "Error: Response File Is Empty"},
        {FileStatus::Refused, files, "Settlement Failed"},
        {TerminalStatus::Declined, terminal, "Declined "},
        {TerminalStatus::NoReply, terminal, "No Response from Terminal"},
        {TerminalStatus::NotThisRequest, terminal, "Failed: Response Not For Sent Request"},
        {TerminalStatus::Cancelled, terminal, "Failed: Cancelled"},
        {GatewayStatus::Declined, gateway, "Declined "},
        {GatewayStatus::EmptyReply, gateway, "Failed: Response Not For Sent Request"},
        {GatewayStatus::Failed, gateway, "Unknown Credit Card Related Error"},
        {CardStatus::Approved, files, "Unknown Credit Card Related Error"},
        {CardStatus::Approved, terminal, "Successfully Processed "},
        {CardStatus::NoCardNumber, files, "Error: Unable to Decode Card Information"},
        {CardStatus::NoCardNumber, terminal, "Failed: Invalid Credit Card Number"},
        {CardStatus::UnknownCardType, terminal, "Error: Unable to Identify Credit Card"},
        {CardStatus::NoPaymentType, files, "Card Not Configured as Valid Form of Payment"},
        {CardStatus::NoPaymentType, gateway, "Unknown Credit Card Related Error"},
        {CardStatus::SettlementTimedOut, terminal, "Settlement Timed Out"},
        {CardStatus::NotReached, terminal, "Unknown Credit Card Related Error"},
    };
    for (const auto& c : cases) {
        // The trace names the status number and the back-end number, so a failure shows which row
        // broke.
        SCOPED_TRACE(std::to_string(CardStatus_Number(c.status)) + " on back-end " +
                     std::to_string(static_cast<int>(c.backend)));
        EXPECT_EQ(StatusMessage(c.status, c.backend), c.shown);
    }
}

TEST_F(CardDataTest, ExchangeFolderOfSpecialOptionI) {
    const struct {
        const char* given;
        const char* path;
    } cases[] = {{"C:\\ICVerify", "/reg/ICVerify"}, {"d:\\Shared\\Cards\\", "/reg/Shared/Cards"},
                 {"ICVerify", "/reg/ICVerify"},     {"/mnt/cards", "/mnt/cards"},
                 {"\\Cards", "/reg/Cards"},         {"", "/reg/ICVerify"}};
    for (const auto& c : cases) EXPECT_EQ(ExchangeFolder_Resolve("/reg", c.given), c.path) << c.given;
}

TEST_F(CardDataTest, MaskedLeavesTheLastFour) {
    EXPECT_EQ(Masked("4111111111111111"), "XXXXXXXXXXXX1111");
    // With fewer than five digits there is nothing to keep: all three are masked.
    EXPECT_EQ(Masked("123"), "XXX");
}

}  // namespace
}  // namespace tarvo::card
