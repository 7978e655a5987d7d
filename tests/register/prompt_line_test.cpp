/*
 * Runs the register's prompt line through each question it can hold pending: the card amount,
 * number, expiry, address and zip, the acknowledged message, the client number, the payment
 * reference, the adjustment reason, the purchase cost, price and comment, the shipping order
 * range, the new selling price and the on-screen printout. PromptLineTest hangs a PromptRecorder
 * on the register as its services, so what a question hands on to the card charge or the shipping
 * export is noted as a string instead of done. Ask opens a question the way its openers do and
 * Answer types into the entry box and confirms it. PromptChargeTest swaps in the real card
 * payments with the exchange-file back-end and reads the request file they leave.
 * NewSellingPriceTest points the register at a local dispatcher stub and a manual runner, so the
 * back-office request can be run to its end.
 */
#include "register/prompt_line.h"

#include "register/total_key.h"
#include "sale/sale_save.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/dispatcher_stub.h"
#include "backoffice/online_state.h"
#include "card/card_payments.h"
#include "common/cp1252.h"
#include "common/fields.h"
#include "config/constants.h"
#include "key_fixture.h"
#include "log_events.h"
#include "platform/background_runner.h"
#include "register/keyboard.h"
#include "register/register_keys.h"
#include "register_mode_print.h"
#include "sale/sale_builder.h"
#include "sale/sale_shown.h"
#include "sale/tenders.h"
#include "sale/totals.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/screen_build.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Shorthand for a control and its index; controls that are not one of a row take index 0.
constexpr ControlId Id(Control name, int index = 0) { return ControlId{name, index}; }
// The register's third key: captioned "Quantity" when no question is pending and "Cancel" while
// one is (unless key hints keep its caption), and it cancels the pending question.
const ControlId kCancelKey = Id(Control::BReg, 3);
// Shown by the acknowledged message with a font of size 15, and hidden again once the message is
// closed.
const ControlId kGreetingLabel = Id(Control::Greeting);

using Calls = std::vector<std::string>;

// The recording services, with the answers of the subsystems the questions
// hand over to: the card charge and the shipping export.
class PromptRecorder : public RecordingKeys {
public:
    // Noted with the amount, the number and the expiry it was handed.
    void Card_Charge(Sale&, const CardRequest& request) override {
        // The amount goes in through Money::Text, which drops trailing zeros, so a charge of 12.50
        // is noted as "Card_Charge(12.5, ...)" and one of 30.00 as "Card_Charge(30, ...)".
        calls.push_back("Card_Charge(" + request.gCardAmount.Text() + ", " + request.gCardNumber + ", " +
                        request.gCardExpiry + ")");
    }
    // First and last order numbers in the order handed over, e.g. "Online_Service_UPS(1001,
    // 1010)".
    void Online_Service_UPS(const std::string& first, const std::string& last) override {
        calls.push_back("Online_Service_UPS(" + first + ", " + last + ")");
    }
};

class PromptLineTest : public KeyTest {
protected:
    // Every test starts logged in, with the online state reset so no order range is left over from
    // an earlier test.
    void SetUp() override {
        KeyTest::SetUp();
        LoggedIn();
        gOnline = OnlineState{};
        // The recorder becomes the register's services before the prompt line is set on them, so
        // an answer reaches the PromptLine under test and anything it hands on reaches the
        // recorder.
        Reg().services = &recorder;
        Reg().services.prompt = &prompt;
        // Run after the services are in place, so the keys carry the captions the tests compare
        // against.
        UI_Setup();  // the keys captioned as the cashier sees them
    }

    // A question opened the way the sale, inventory and online openers do.
    void Ask(int question, Message message) {
        // The message line is filled and the entry box emptied before the question is made
        // pending, in the same order the openers use.
        MessageLine_Show(Msg(message), 0);
        screen.SetText(kEntryBox, "");
        PromptInCIA_Show(question);
    }
    // Types the answer into the entry box and confirms it as Enter would, for the sale the
    // register holds.
    void Answer(const std::string& typed) {
        Type(typed);
        PromptInCIA_Enter(CurrentSale());
    }
    // Both flags are checked, so the number of a question that has already closed never counts as
    // pending.
    bool Pending(int question) const { return gReg.gPromptLineActive && gReg.gPromptLine == question; }
    bool Called(std::string_view call) const { return recorder.Called(call); }
    const Calls& CallsMade() const { return recorder.calls; }

    // A purchase of n fresh lines, the newest one without its figures yet.
    void PurchaseLines(int n) {
        // The count is reset and each slot cleared before it is filled again, so a note, price or
        // list price from an earlier case cannot carry into this one.
        TestSale().itemCount = 0;
        for (int i = 1; i <= n; ++i) {
            TestSale().lines[static_cast<std::size_t>(i)] = SaleLine{};
            AddLine("P" + std::to_string(i), 1, Money::FromUnits(9));
        }
    }
    // Lines are numbered from 1, so the newest one sits at the index equal to the line count.
    SaleLine& Newest() { return TestSale().lines[static_cast<std::size_t>(TestSale().itemCount)]; }
    // The descriptions on the receipt grid: set aside, then read back as the
    // purchase redrew them (`rows` from the top, the row after them empty).
    void StaleGrid() {
        // Rows 1 to 4 are marked "stale"; a row still reading "stale" afterwards shows the
        // purchase was not redrawn over it.
        for (int r = 1; r <= 4; ++r) screen.SetText(Id(Control::Rt_Description, r), "stale");
    }
    // Checks one row more than it is given: for {"Item P1"} it checks that row 1 reads "Item P1"
    // and row 2 is empty.
    void ExpectGrid(const std::vector<std::string>& rows) {
        for (std::size_t r = 0; r <= rows.size(); ++r)
            EXPECT_EQ(screen.Text(Id(Control::Rt_Description, static_cast<int>(r + 1))), r < rows.size() ? rows[r] : "")
                << "row " << r + 1;
    }

    // Stands in for the register's services and keeps the list of calls the tests compare.
    PromptRecorder recorder;
    // The prompt line under test, hung on the services in SetUp.
    PromptLine prompt;
};

// ---- opening and closing ---------------------------------------------------------------

TEST_F(PromptLineTest, APendingQuestionLocksEveryKeyButTheAnswerAndCancel) {
    // Language 1 captions the third key "Quantity" and language 2 "Quantite"; both must lock and
    // free the keys the same way.
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        gSettings.gLanguage = static_cast<std::int16_t>(language);
        // Set up again so the captions follow the language just chosen.
        UI_Setup();
        // Text typed before the question must be gone once it is asked, as the empty entry checked
        // below shows.
        Type("typed before");
        ClientNumber_Prompt(CurrentSale());

        EXPECT_TRUE(Pending(7));
        // All 24 soft keys are locked while the client number is asked.
        for (int k = 1; k <= 24; ++k) EXPECT_FALSE(screen.Enabled(SoftKeyId(k))) << k;
        for (int k = 1; k <= 8; ++k) EXPECT_FALSE(screen.Enabled(Id(Control::BOp, k))) << "BOp " << k;
        for (int k = 1; k <= 6; ++k) EXPECT_FALSE(screen.Enabled(Id(Control::BSys, k))) << "BSys " << k;
        for (int k = 1; k <= 8; ++k) EXPECT_FALSE(screen.Enabled(Id(Control::BDep, k))) << "BDep " << k;
        EXPECT_FALSE(screen.Enabled(Id(Control::mTotalRegister)));
        EXPECT_FALSE(screen.Enabled(Id(Control::BPayment)));
        EXPECT_FALSE(screen.Enabled(Id(Control::BReg, 1)));
        // The answer is typed and erased, then confirmed or cancelled.
        for (int k = 1; k <= 12; ++k) EXPECT_TRUE(screen.Enabled(Id(Control::mNumeric, k))) << k;
        // The register keys 2 and 4 stay free; key 4 confirms the answer, as the key test below
        // shows.
        EXPECT_TRUE(screen.Enabled(Id(Control::BReg, 2)));
        EXPECT_TRUE(screen.Enabled(Id(Control::BReg, 4)));
        EXPECT_EQ(screen.Caption(kCancelKey), "Cancel");
        EXPECT_TRUE(screen.Enabled(kCancelKey));
        EXPECT_EQ(Entry(), "");
        EXPECT_EQ(screen.Focus(), kEntryBox);

        // The third register key closes the question with no answer and gives the keys back.
        BReg_Click(CurrentSale(), 3);
        EXPECT_FALSE(gReg.gPromptLineActive);
        // The cancel caption is swapped back to the caption of the current language.
        EXPECT_EQ(screen.Caption(kCancelKey), language == 1 ? "Quantity" : "Quantite");
        // A soft key without a caption may stay locked, so only captioned soft keys must be free
        // again.
        EXPECT_TRUE(screen.Enabled(SoftKeyId(1)) || screen.Caption(SoftKeyId(1)).empty());
        EXPECT_TRUE(screen.Enabled(Id(Control::BOp, 3)));
        EXPECT_TRUE(screen.Enabled(Id(Control::BSys, 1)));
        EXPECT_TRUE(screen.Enabled(Id(Control::BPayment)));
    }
}

// With key hints on, the third key's caption holds "Quantity" with its hint; the question leaves
// that caption unchanged, yet the key still cancels it.
TEST_F(PromptLineTest, WithKeyHintsTheThirdKeyKeepsItsCaptionAndStillCancels) {
    gSettings.gKeyboardHints = 1;
    UI_Setup();
    const std::string caption = screen.Caption(kCancelKey);
    ASSERT_NE(caption.find("Quantity"), std::string::npos);

    Ask(13, Message::InputStartingOrderNumber);
    EXPECT_EQ(screen.Caption(kCancelKey), caption);
    BReg_Click(CurrentSale(), 3);
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(screen.Caption(kCancelKey), caption);
}

TEST_F(PromptLineTest, TheKeysAnswerAndCancelThePendingQuestion) {
    struct Case {
        const char* name;
        void (*press)();
        const char* typed;
        bool answered;
    };
    // Enter from the keyboard and register key 4 answer the question; Escape and register key 3
    // cancel it.
    const Case cases[] = {
        {"Enter key", [] { Form_KeyDown(KeyCode::Enter, 0); }, "1001", true},
        {"register Enter", [] { BReg_Click(CurrentSale(), 4); }, "1001", true},
        {"Esc key", [] { Form_KeyDown(KeyCode::Escape, 0); }, "1001", false},
        {"register Cancel", [] { BReg_Click(CurrentSale(), 3); }, "1001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case, so a start number left by an answered case cannot make a cancelled case
        // look answered.
        recorder.calls.clear();
        gOnline.gOrderRangeStart.clear();
        Ask(13, Message::InputStartingOrderNumber);
        Type(c.typed);
        c.press();
        // Answered, the last order number is asked next.
        EXPECT_EQ(Pending(14), c.answered);
        EXPECT_EQ(MessageLine(), c.answered ? "Input Ending Order Number" : "");
        EXPECT_EQ(gOnline.gOrderRangeStart, c.answered ? "1001" : "");
        // Closes question 14, which the answered cases leave pending, so each case starts with no
        // question open.
        PromptInCIA_Cancel(CurrentSale());
    }
}

TEST_F(PromptLineTest, QuestionTextsInBothLanguages) {
    struct Case {
        const char* name;
        void (*open)();
        int question;
        const char* english;
        // The message line holds CP1252 text, so it is turned into UTF-8 before it is compared
        // with these strings.
        const char* french;  // UTF-8
    };
    const Case cases[] = {
        {"amount", [] { Credit_Card_PromptAmount(CurrentSale().State()); }, 1, "Confirm Amount of Charge",
         "Confirmez Montant à Charger"},
        {"card number", [] { Credit_Card_PromptCardNumber(); }, 2, "Input Credit Card Number",
         "Entrez Numéro de Carte de Crédit"},
        {"expiry", [] { Credit_Card_PromptCardExpiry(); }, 3, "Input Card Expiry Date MMYY",
         "Entrez Date d'Expiration de Carte MMAA"},
        {"address", [] { Credit_Card_PromptAddress(); }, 4, "Input Card Holder Street Address",
         "Entrez Adresse du Détenteur de Carte"},
        {"zip", [] { Credit_Card_PromptZip(); }, 5, "Input Card Holder Zip Code",
         "Entrez Code Postal du Détenteur de Carte"},
        {"client", [] { ClientNumber_Prompt(CurrentSale()); }, 7, "Input Client Number & Select Enter",
         "Entrez Numéro de Client & Appuyez Entrez"},
    };
    for (const Case& c : cases) {
        for (int language : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(language));
            gSettings.gLanguage = static_cast<std::int16_t>(language);
            // Each opener must make its own question pending and show the "Cancel" caption; it is
            // cancelled again so the next opener starts with none pending.
            c.open();
            EXPECT_TRUE(Pending(c.question));
            EXPECT_EQ(Cp1252ToUtf8(MessageLine()), language == 1 ? c.english : c.french);
            EXPECT_EQ(screen.Caption(kCancelKey), "Cancel");
            PromptInCIA_Cancel(CurrentSale());
        }
    }
}

// ---- the card questions ----------------------------------------------------------------

TEST_F(PromptLineTest, AmountIsProposedConfirmedAndCharged) {
    // A balance of 1250 cents is proposed as "12.5", with the caret after its four characters.
    TestSale().balanceDue = Money::FromCents(1250);
    gReg.gCardRequest.gCardNumber = "4111111111111111";
    gReg.gCardRequest.gCardExpiry = "2605";
    Credit_Card_PromptAmount(CurrentSale().State());
    EXPECT_TRUE(Pending(1));
    EXPECT_EQ(Entry(), "12.5");
    EXPECT_EQ(screen.State(kEntryBox).selStart, 4);
    // The box is locked while the amount is proposed, and freed again once the charge goes out.
    EXPECT_FALSE(screen.Enabled(kEntryBox));

    // Enter leaves the proposed amount in the box (the key-up keeps it).
    Form_KeyDown(KeyCode::Enter, 0);
    // The key-up that follows Enter must leave the proposed amount in the box.
    Form_KeyUp(KeyCode::Enter, 0);
    EXPECT_EQ(CallsMade(), Calls{"Card_Charge(12.5, 4111111111111111, 2605)"});
    // The confirmed amount is kept as money: "12.5" becomes 1250 cents.
    EXPECT_EQ(gReg.gCardRequest.gCardAmount, Money::FromCents(1250));
    EXPECT_TRUE(screen.Enabled(kEntryBox));
}

// A card paid on the card terminal proposes the balance of the sale being
// paid, whichever sale the register holds.
TEST_F(PromptLineTest, TheCardAmountProposedIsTheBalanceOfTheSalePaid) {
    // The card is paid on the card terminal, and payment type 3 is given a card type so that
    // pressing it starts the card questions.
    gSettings.gCardEnabled = true;
    gSettings.gCardBackend = CardBackend::Terminal;
    gSettings.PaymentTypes[3].CardType = "2";
    AddLine("A", 1, Money::FromCents(750));
    // The sale paid is taken while it holds only line A, 7.50; the register's own sale then goes
    // on to 12.50.
    const std::shared_ptr<Sale> paid = SaleWith(TestSale());
    AddLine("B", 1, Money::FromCents(500));  // the register's sale goes on to 12.50
    // Both payment pages are opened, the paid sale's last, before its card key is pressed.
    ASSERT_TRUE(PaymentPage_Open(CurrentSale()));
    ASSERT_TRUE(PaymentPage_Open(*paid));
    Payment_Process(*paid, 3);
    EXPECT_TRUE(Pending(1));
    EXPECT_EQ(Entry(), "7.5");
    EXPECT_EQ(Cp1252ToUtf8(MessageLine()), "Confirm Amount of Charge");
    // Proposing the card amount leaves the register's own balance as it was.
    EXPECT_EQ(TestSale().balanceDue, Money::FromCents(1250));
}

TEST_F(PromptLineTest, AmountAnswers) {
    struct Case {
        const char* entry;
        const char* charged;  // nullptr: no charge
        const char* message;
        bool askedAgain;
    };
    // A negative amount is charged as typed; zero or nothing ends the whole card dialogue; a
    // malformed amount, or a card track typed where the amount goes, asks the amount again.
    const Case cases[] = {
        {"-7.25", "-7.25", "Confirm Amount of Charge", false},  // a refund passes unchanged
        {"0", nullptr, "Invalid Entry, Operation Cancelled", false},
        {"", nullptr, "Invalid Entry, Operation Cancelled", false},
        {"1,234.50", nullptr, "Invalid Entry", true},
        {"1.2.3", nullptr, "Invalid Entry", true},
        {"12abc", nullptr, "Invalid Entry", true},
        {";4111111111111111=2605", nullptr, "Confirm Amount of Charge", true},  // a second track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        recorder.calls.clear();
        TestSale().balanceDue = Money::FromCents(1250);
        gReg.gCardRequest.gCardNumber = "4111111111111111";
        gReg.gCardRequest.gCardExpiry = "2605";
        Credit_Card_PromptAmount(CurrentSale().State());
        // The box is locked while the amount is proposed, so the answer is written straight into
        // it.
        screen.SetText(kEntryBox, c.entry);
        PromptInCIA_Enter(CurrentSale());
        if (c.charged)
            EXPECT_EQ(CallsMade(), Calls{std::string("Card_Charge(") + c.charged + ", 4111111111111111, 2605)"});
        else
            EXPECT_TRUE(CallsMade().empty());
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(Pending(1), c.askedAgain);
        // Asked again, the proposal of 12.50 is restored and the box locked once more.
        if (c.askedAgain) {
            EXPECT_EQ(Entry(), "12.5");
            EXPECT_FALSE(screen.Enabled(kEntryBox));
            PromptInCIA_Cancel(CurrentSale());
        } else if (!c.charged) {
            EXPECT_EQ(Entry(), "");
            EXPECT_EQ(gReg.gCardRequest.gCardNumber, "");
        }
    }
}

TEST_F(PromptLineTest, WithoutCardPaymentsTheChargeIsRefusedAndLogged) {
    // Without card payments the charge cannot go out: the answer is refused and the failure
    // written to the log.
    Reg().services.card = nullptr;
    TestSale().balanceDue = Money::FromCents(1250);
    Credit_Card_PromptAmount(CurrentSale().State());
    PromptInCIA_Enter(CurrentSale());
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    // The log sits beside the register's files, named by the files path with ".LOG" added; LogText
    // turns its bytes into readable text.
    std::ifstream log(gConstants.paths.gFilesPath + ".LOG", std::ios::binary);
    std::stringstream bytes;
    bytes << log.rdbuf();
    const std::string text = LogText(bytes.str());
    EXPECT_NE(text.find("Card_Charge"), std::string::npos) << text;
}

TEST_F(PromptLineTest, KeyedCardChainsNumberExpiryAddressZipAndAmount) {
    struct Case {
        CardBackend backend;
        bool avs;
        const char* expiryKept;
    };
    // Under the exchange-file back-end, the expiry typed as MMYY "0526" is kept as "2605", year
    // first; the gateway and terminal back-ends keep it as typed.
    const Case cases[] = {{CardBackend::ExchangeFiles, true, "2605"},
                          {CardBackend::Gateway, true, "0526"},
                          {CardBackend::ExchangeFiles, false, "2605"},
                          {CardBackend::Terminal, false, "0526"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.backend)) + "/" + std::to_string(c.avs));
        gSettings.gCardBackend = c.backend;
        gSettings.gCardAvs = c.avs;
        gReg.gCardRequest = CardRequest{};
        recorder.calls.clear();
        TestSale().balanceDue = Money::FromUnits(30);

        Credit_Card_PromptCardNumber();
        EXPECT_TRUE(Pending(2));
        Answer("4111111111111111");
        EXPECT_TRUE(Called("Card_TypeFind(4111111111111111)"));
        EXPECT_EQ(gReg.gCardRequest.gCardNumber, "4111111111111111");
        EXPECT_TRUE(Pending(3));
        EXPECT_EQ(MessageLine(), "Input Card Expiry Date MMYY");
        Answer("0526");
        EXPECT_EQ(gReg.gCardRequest.gCardExpiry, c.expiryKept);
        // With address checks on, the street address and zip are asked after the expiry; an empty
        // answer to either is refused and the same question stays pending.
        if (c.avs) {
            ASSERT_TRUE(Pending(4));
            Answer("");
            EXPECT_EQ(MessageLine(), "Invalid Entry, Input Card Holder Street Address");
            EXPECT_TRUE(Pending(4));
            Answer("1 Main Street");
            ASSERT_TRUE(Pending(5));
            EXPECT_EQ(MessageLine(), "Input Card Holder Zip Code");
            Answer("");
            EXPECT_EQ(MessageLine(), "Invalid Entry, Input Card Holder Zip Code");
            EXPECT_TRUE(Pending(5));
            Answer("H0H 0H0");
            EXPECT_EQ(gReg.gCardRequest.gCardAddress, "1 Main Street");
            EXPECT_EQ(gReg.gCardRequest.gCardZip, "H0H 0H0");
        }
        // Every chain ends at the amount, proposed from the balance of 30 and marked as a keyed
        // card.
        EXPECT_TRUE(Pending(1));
        EXPECT_EQ(MessageLine(), "Confirm Amount of Charge");
        EXPECT_EQ(Entry(), "30");
        EXPECT_EQ(gReg.gCardRequest.gCardEntry, CardEntry::Keyed);
        PromptInCIA_Enter(CurrentSale());
        EXPECT_TRUE(Called(std::string("Card_Charge(30, 4111111111111111, ") + c.expiryKept + ")"));
    }
}

// The charge the card questions end in, made by the real card payments
// with the exchange-file back-end: what it leaves is the request file for
// the card program (none answers here), the card tender and the wait shown.
class PromptChargeTest : public PromptLineTest {
protected:
    // The program folder is the test folder, so the exchange folder "ICVerify" and its request
    // file lie under it.
    void SetUp() override {
        PromptLineTest::SetUp();
        Reg().programFolder = dir.Path();
        Reg().services.card = &cards;
        gSettings.gCardEnabled = true;
        gSettings.gCardBackend = CardBackend::ExchangeFiles;
        // The time-out shows in the wait message as "0 / 120".
        gSettings.gCardTimeout = "120";
        gSettings.gCardExchangeFolder = "ICVerify";
        // All payment types are cleared, so type 4, set up as Visa, is the only card tender;
        // Payment_Setup then takes in the new list.
        for (PaymentType& t : gSettings.PaymentTypes) t = PaymentType{};
        PaymentType& visa = gSettings.PaymentTypes[4];
        visa.Number = "4";
        visa.CardType = "4";
        visa.Name1 = "Visa";
        Payment_Setup();
        // The cashier's name is written into the request file, as the expected file lines show.
        AddCashier("77", "00000007", "Ann O'Hara", 1);
        gReg.gCashierIndex = 1;
        // Loaded after the settings above, so the card payments work with the exchange-file
        // back-end.
        cards.Card_Load();
    }
    // One line at the given price, totals worked out, and the payment page opened, so a balance is
    // shown before any card is keyed.
    void SaleOf(const char* price) {
        sale_builder::AddLine("1001", "APPLE", 1, price, price);
        Totals_Update(CurrentSale());
        ASSERT_TRUE(PaymentPage_Open(CurrentSale()));  // the balance shown, as before any card
    }
    // Reads the whole request file; when the file is gone the stream fails and the result is
    // empty.
    std::string RequestFile() const {
        std::ifstream f(dir.Path() + "/ICVerify/Request/icver001.REQ", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    CardPayments cards;
};

TEST_F(PromptChargeTest, TheConfirmedAmountGoesIntoTheCardRequest) {
    struct Case {
        const char* typed;  // nullptr: the proposed amount confirmed
        const char* request;
        const char* tender;
        bool approved;  // else the card program never answers
    };
    // The proposed 12.50 is never answered and times out; a typed 10 is answered and approved.
    const Case cases[] = {
        {nullptr, "\"C1\",\"Ann O'Hara\",\"\",\"4111111111111111\",\"2605\",\"12.50\"\r\n", "12.50", false},
        {"10", "\"C1\",\"Ann O'Hara\",\"\",\"4111111111111111\",\"2605\",\"10.00\"\r\n", "10.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "proposed");
        SaleOf("12.50");
        gReg.gCardRequest.gCardNumber = "4111111111111111";
        gReg.gCardRequest.gCardExpiry = "2605";
        gReg.gCardRequest.gCardEntry = CardEntry::Keyed;
        // The card type must be found first, since the amount question comes after the number is
        // known.
        ASSERT_EQ(Cards().Card_TypeFind("4111111111111111"), CardStatus::Approved);
        Credit_Card_PromptAmount(CurrentSale().State());
        EXPECT_EQ(Entry(), "12.5");
        if (c.typed) screen.SetText(kEntryBox, c.typed);
        PromptInCIA_Enter(CurrentSale());

        EXPECT_EQ(RequestFile(), c.request);
        EXPECT_EQ(MessageLine(), "Credit Card Processing In Progress 0 / 120");
        EXPECT_TRUE(gReg.gCardBusy);
        // The card tender is put into the sale as soon as the request goes out, before any answer
        // comes.
        ASSERT_EQ(TestSale().paymentCount, 1);
        EXPECT_EQ(TestSale().payments[1].amount.Format("0.00"), c.tender);
        if (c.approved) {
            // What the register holds meanwhile does not change the card charged.
            gReg.gCardRequest = CardRequest{};
            // The answer file is written beside the request file, with the same name and an .ANS
            // extension; the credit timer's next tick reads it.
            std::ofstream(dir.Path() + "/ICVerify/Request/icver001.ANS", std::ios::binary) << "\"Y123451\"\r\n";
            timers.Tick(TimerId::Credit);
            EXPECT_EQ(MessageLine().substr(0, 16), "Approved Y123451") << MessageLine();
            ASSERT_EQ(TestSale().paymentCount, 1);
            EXPECT_EQ(TestSale().payments[1].cardNumber, "4111111111111111");
            EXPECT_EQ(TestSale().payments[1].cardExpiry, "2605");
            EXPECT_EQ(TestSale().payments[1].entryKind, CardEntry::Keyed);
            // 12.50 due less the 10.00 approved leaves 2.50.
            EXPECT_EQ(TestSale().balanceDue.Format("0.00"), "2.50");
        } else {
            // Sixty ticks with no answer end in the time-out, and the waiting tender is taken out
            // again.
            for (int k = 0; k < 60; ++k) timers.Tick(TimerId::Credit);
            EXPECT_EQ(MessageLine(), "Error: Credit Operation Timed Out");
            EXPECT_EQ(TestSale().paymentCount, 0);
        }
        EXPECT_FALSE(gReg.gCardBusy);
        // In both outcomes the request file is removed once the wait ends.
        EXPECT_EQ(RequestFile(), "");
        TestSale() = SaleState{};
    }
}

// With address checks on, the request carries the street address and zip after the amount; the
// expiry typed as "0526" goes out as "2605".
TEST_F(PromptChargeTest, AKeyedCardIsRequestedWithWhatTheQuestionsGot) {
    struct Case {
        bool avs;
        const char* request;
    };
    const Case cases[] = {
        {false, "\"C1\",\"Ann O'Hara\",\"\",\"4111111111111111\",\"2605\",\"30.00\"\r\n"},
        {true, "\"C1\",\"Ann O'Hara\",\"\",\"4111111111111111\",\"2605\",\"30.00\",\"1 Main Street\",\"H0H 0H0\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avs);
        gSettings.gCardAvs = c.avs;
        gReg.gCardRequest = CardRequest{};
        SaleOf("30.00");
        Credit_Card_PromptCardNumber();
        Answer("4111111111111111");
        Answer("0526");
        if (c.avs) {
            Answer("1 Main Street");
            Answer("H0H 0H0");
        }
        ASSERT_TRUE(Pending(1));
        EXPECT_EQ(Entry(), "30");
        PromptInCIA_Enter(CurrentSale());

        EXPECT_EQ(RequestFile(), c.request);
        EXPECT_EQ(MessageLine(), "Credit Card Processing In Progress 0 / 120");
        ASSERT_EQ(TestSale().paymentCount, 1);
        EXPECT_EQ(TestSale().payments[1].amount.Format("0.00"), "30.00");
        for (int k = 0; k < 60; ++k) timers.Tick(TimerId::Credit);
        EXPECT_EQ(TestSale().paymentCount, 0);
        TestSale() = SaleState{};
    }
}

TEST_F(PromptLineTest, CardNumberRefusals) {
    // Nothing typed ends the card dialogue.
    Credit_Card_PromptCardNumber();
    Answer("");
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(MessageLine(), "Invalid Entry, Operation Cancelled");
    EXPECT_FALSE(recorder.CalledAny("Card_TypeFind"));

    // A card of no known type is shown and asked again.
    recorder.cardTypeStatus = CardStatus::UnknownCardType;
    Credit_Card_PromptCardNumber();
    // The unknown number is looked up and its response shown, but not kept; the number question
    // stays pending with an empty box.
    Answer("1234567");
    EXPECT_TRUE(Pending(2));
    EXPECT_EQ(gReg.gCardRequest.gCardNumber, "");
    EXPECT_TRUE(Called("Card_TypeFind(1234567)"));
    EXPECT_TRUE(Called("Credit_Card_Display_Response(7)"));
    EXPECT_EQ(Entry(), "");
}

TEST_F(PromptLineTest, ExpiryMustBeFourDigitsWithAMonth) {
    struct Case {
        const char* entry;
        bool accepted;
    };
    // Four digits with a month from 01 to 12 are taken; a month of 00 or 13, another length or a
    // non-digit is refused and the expiry asked again.
    const Case cases[] = {
        {"1299", true}, {"0126", true},   {"0000", false}, {"1300", false}, {"0012", false},
        {"123", false}, {"12345", false}, {"ab12", false}, {"12ab", false}, {"1a99", false},
    };
    // The gateway back-end keeps the expiry as typed, so an accepted entry can be compared as it
    // is.
    gSettings.gCardBackend = CardBackend::Gateway;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Credit_Card_PromptCardExpiry();
        Answer(c.entry);
        if (c.accepted) {
            EXPECT_EQ(gReg.gCardRequest.gCardExpiry, c.entry);
            EXPECT_TRUE(Pending(1));
        } else {
            EXPECT_EQ(gReg.gCardRequest.gCardExpiry, "");
            EXPECT_EQ(MessageLine(), "Invalid Entry, Input Card Expiry Date MMYY");
            EXPECT_TRUE(Pending(3));
            EXPECT_EQ(Entry(), "");
        }
        // Closes whatever question the case left pending before the next case opens the expiry
        // question again.
        PromptInCIA_Cancel(CurrentSale());
    }
    // Nothing typed ends the card dialogue.
    Credit_Card_PromptCardExpiry();
    Answer("");
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(MessageLine(), "Invalid Entry, Operation Cancelled");
}

// Cancel drops only the typed address; the number and expiry already given stay for a later
// attempt, and nothing is charged.
TEST_F(PromptLineTest, CancellingACardQuestionKeepsTheCardFields) {
    gReg.gCardRequest.gCardNumber = "4111111111111111";
    gReg.gCardRequest.gCardExpiry = "2605";
    Credit_Card_PromptAddress();
    Type("1 Main");
    PromptInCIA_Cancel(CurrentSale());
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(MessageLine(), "");
    EXPECT_EQ(gReg.gCardRequest.gCardNumber, "4111111111111111");
    EXPECT_EQ(gReg.gCardRequest.gCardExpiry, "2605");
    EXPECT_TRUE(CallsMade().empty());
}

// ---- the message and the client ---------------------------------------------------------

TEST_F(PromptLineTest, MessageIsAcknowledgedByEnterOrCancelAlike) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Enter");
        // The message already on the line is kept, and the instruction to continue is added after
        // it.
        screen.SetText(kMessageLine, "Approved 123456");
        MessageWithEnterToEnd_Show();
        EXPECT_TRUE(Pending(6));
        EXPECT_EQ(MessageLine(), "Approved 123456 Press Enter or Cancel to Continue");
        EXPECT_TRUE(screen.Visible(kGreetingLabel));
        EXPECT_EQ(screen.State(kGreetingLabel).font.size, 15);

        if (cancel)
            BReg_Click(CurrentSale(), 3);
        else
            BReg_Click(CurrentSale(), 4);
        EXPECT_FALSE(gReg.gPromptLineActive);
        EXPECT_EQ(MessageLine(), "");
        EXPECT_FALSE(screen.Visible(kGreetingLabel));
        // Closing the message puts the totals panel in the receipt area, hides and locks both
        // scroll keys and gives the third key back its "Quantity" caption.
        EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Totals);  // the totals panel
        for (Control key : {Control::Rt_Up, Control::RT_Down}) {
            EXPECT_FALSE(screen.Visible(Id(key)));
            EXPECT_FALSE(screen.Enabled(Id(key)));
        }
        EXPECT_EQ(screen.Caption(kCancelKey), "Quantity");
    }
}

TEST_F(PromptLineTest, ClientNumberQuestion) {
    // A client record of 208 characters, holding code "77" from offset 11 and name "Corner Shop"
    // from offset 19.
    std::string rec(208, ' ');
    rec.replace(11, 2, "77");
    rec.replace(19, 11, "Corner Shop");
    ASSERT_TRUE(gData.clients.Open(gConstants.paths.gDataPath + ".CLI", 210, true));
    ASSERT_TRUE(gData.clients.Write(1, rec));
    // The count covers record 1, so the lookup can reach it.
    gData.gClientCount = 1;

    struct Case {
        const char* entry;
        bool cancel;
        Calls calls;
        const char* message;
    };
    // A known number attaches the client and names it; an unknown one says "Not Found"; nothing
    // typed, or Cancel, ends the question silently with no client.
    const Case cases[] = {
        {"77", false, {}, "Client Corner Shop"},  // the client attached
        {"78", false, {}, "Not Found"},
        {"", false, {}, ""},
        {"77", true, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.cancel ? " cancelled" : ""));
        recorder.calls.clear();
        ClientNumber_Prompt(CurrentSale());
        // While the number is asked the prompt state is ClientNumber and the mode box reads "Mode:
        // Client Entry"; any answer or Cancel puts back "Mode: Sales" and no prompt state.
        EXPECT_EQ(gReg.gPromptState, PromptState::ClientNumber);
        EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Client Entry");
        EXPECT_TRUE(CallsMade().empty());
        recorder.calls.clear();
        Type(c.entry);
        if (c.cancel)
            PromptInCIA_Cancel(CurrentSale());
        else
            PromptInCIA_Enter(CurrentSale());
        EXPECT_EQ(CallsMade(), c.calls);
        EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(gReg.gPromptState, PromptState::None);
        EXPECT_FALSE(gReg.gPromptLineActive);
        // The entry box is checked only for the answers other than "77".
        if (std::string(c.entry) != "77") {
            EXPECT_EQ(Entry(), "");
        }
        EXPECT_EQ(TestSale().clientName, std::string(c.entry) == "77" && !c.cancel ? "Corner Shop" : "");
        // Cleared so a client attached by one case is not seen by the next.
        TestSale().clientName.clear();
    }
}

// ---- the payment reference --------------------------------------------------------------

TEST_F(PromptLineTest, PaymentReferenceIsCleanedIntoTheLastTender) {
    // A sale paid in full, its Total key not yet offered.
    AddLine("A", 1, Money::FromUnits(5));
    // Paid in full with two tenders, so the reference goes to tender 2 and tender 1 keeps none.
    TestSale().total = TestSale().paid = Money::FromUnits(5);
    TestSale().paymentCount = 2;
    // The Total key is locked first, so finding it enabled afterwards shows the reference answer
    // checks that the tenders cover the total.
    screen.SetEnabled(kSaleTotalKey, false);
    Ask(8, Message::EnterPaymentReferenceInformation);
    EXPECT_EQ(MessageLine(), "Enter Payment Reference Information");
    // Commas, ampersands and quotes each become a space and trailing spaces go: "Chq 12,345 & 'B'"
    // is kept as "Chq 12 345    B".
    Answer("Chq 12,345 & 'B'");
    EXPECT_EQ(TestSale().payments[2].reference, "Chq 12 345    B");
    EXPECT_EQ(TestSale().payments[1].reference, "");
    EXPECT_TRUE(CallsMade().empty());
    EXPECT_TRUE(screen.Enabled(kSaleTotalKey));  // the tenders cover the total
    EXPECT_EQ(MessageLine(), "");
    EXPECT_EQ(Entry(), "");

    // A reference holds 20 characters.
    Ask(8, Message::EnterPaymentReferenceInformation);
    // A 24-character answer keeps only its first 20 characters.
    Answer("123456789012345678901234");
    EXPECT_EQ(TestSale().payments[2].reference, "12345678901234567890");
}

TEST_F(PromptLineTest, NoPaymentReferenceRemovesTheTender) {
    // Row 7 of the tender grid shows the sale's one tender; the test checks that it is there
    // before the reference is asked.
    const ControlId tenderRow{Control::Tr_Amount, 7};
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "empty Enter");
        recorder.calls.clear();
        // A tender of $5.00 on the payment page, its reference asked.
        AddLine("A", 1, Money::FromUnits(5));
        TestSale().total = Money::FromUnits(5);
        TestSale().paymentCount = 1;
        TestSale().payments[1].amount = Money::FromUnits(5);
        Summary_Show(TestSale());
        Payment_Display(CurrentSale());
        ASSERT_EQ(screen.Text(tenderRow), "$5.00");
        Ask(8, Message::EnterPaymentReferenceInformation);
        if (cancel)
            PromptInCIA_Cancel(CurrentSale());
        else
            Answer("   ");
        EXPECT_TRUE(CallsMade().empty());
        // The tender is gone from the sale and its row; the balance is due again.
        EXPECT_EQ(TestSale().paymentCount, 0);
        EXPECT_EQ(screen.Text(tenderRow), "");
        // Row 11 then shows the $5.00 due again.
        EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 11}), "$5.00");
        EXPECT_EQ(MessageLine(), cancel ? "" : "Invalid Entry");
        EXPECT_EQ(TestSale().payments[1].reference, "");
        EXPECT_FALSE(gReg.gPromptLineActive);
    }
}

// ---- adjustment, purchase and shipping export ----------------------------------------------

TEST_F(PromptLineTest, AdjustmentReasonIsOneDigit) {
    struct Case {
        const char* entry;
        bool starts;  // the adjustment begins; else it is called off
    };
    // Only one digit from 1 to 9 starts the adjustment; zero, two digits, a letter or nothing ends
    // it.
    const Case cases[] = {
        {"1", true}, {"9", true}, {"0", false}, {"10", false}, {"a", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Reset each case, since an accepted reason leaves the register in adjustment mode.
        TestSale().mode = RegisterMode::Sales;
        Ask(9, Message::SelectReasonForStockAdjustment);
        Answer(c.entry);
        if (c.starts) {
            EXPECT_EQ(TestSale().mode, RegisterMode::Adjustment);
            EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Adjustment");
            EXPECT_EQ(TestSale().adjustmentReason, c.entry);
            EXPECT_EQ(MessageLine(), "");
        } else {
            EXPECT_EQ(TestSale().mode, RegisterMode::Sales);  // the register's home mode
            EXPECT_EQ(TestSale().adjustmentReason, "");
            EXPECT_EQ(MessageLine(), "Stock Adjustment Terminated");
        }
        EXPECT_FALSE(gReg.gPromptLineActive);
    }
}

TEST_F(PromptLineTest, CancelOfTheFirstOrderNumberLeavesTheModeAsItWas) {
    TestSale().mode = RegisterMode::Adjustment;
    // A client-number prompt state and a visible greeting are left in place, so their clearing by
    // Cancel can be seen.
    gReg.gPromptState = PromptState::ClientNumber;
    screen.Show(kGreetingLabel, true);
    // The question number, not the message shown, decides how the answer is handled: this is
    // question 13 with another question's text.
    Ask(13, Message::SelectReasonForStockAdjustment);
    Type("3");
    PromptInCIA_Cancel(CurrentSale());
    EXPECT_TRUE(CallsMade().empty());
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Adjustment");
    EXPECT_EQ(TestSale().mode, RegisterMode::Adjustment);
    EXPECT_EQ(gReg.gPromptState, PromptState::None);
    EXPECT_FALSE(screen.Visible(kGreetingLabel));
    // Cancel brings back the receipt grid in the receipt area, not the totals panel.
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
    EXPECT_TRUE(screen.Visible(Id(Control::Rt_Description, 1)));
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(MessageLine(), "");
}

// Cancel on a document's question is its empty answer, whatever was typed:
// the adjustment ends, a purchase line without a cost goes (its retail price
// is never kept as its cost), a line without price or comment is finished.
TEST_F(PromptLineTest, CancelOfADocumentQuestionIsItsEmptyAnswer) {
    struct Case {
        int question;
        int linesLeft;
        std::vector<std::string> grid;  // the purchase redrawn; empty when it is not
        int asked;                      // the question asked next, 0 none
        const char* message;
    } cases[] = {
        {9, 0, {}, 0, "Stock Adjustment Terminated"},  // the adjustment ends: a new, empty sale
        {10, 1, {"Item P1"}, 0, ""},
        {11, 2, {}, 12, "Input Product Comment"},  // the comment is asked next
        {12, 2, {"Item P1", "Item P2"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // Two purchase lines, the newest carrying an old note, so question 12 can be seen to drop
        // it.
        PurchaseLines(2);
        Newest().note = "old";
        Newest().hasNote = true;
        StaleGrid();
        Ask(c.question, Message::InputProductPurchaseCost);
        // The typed "3" must be ignored by every question, since Cancel counts as an empty answer.
        Type("3");
        PromptInCIA_Cancel(CurrentSale());
        EXPECT_EQ(TestSale().itemCount, c.linesLeft);
        EXPECT_EQ(TestSale().adjustmentReason, "");
        EXPECT_EQ(gReg.gPromptLineActive, c.asked != 0);
        if (c.asked) {
            EXPECT_EQ(gReg.gPromptLine, c.asked);
        }
        if (!c.grid.empty()) ExpectGrid(c.grid);
        EXPECT_EQ(MessageLine(), c.message);
        if (c.question == 11) {
            EXPECT_EQ(Newest().listPrice, Money());
        }
        if (c.question == 12) {
            EXPECT_FALSE(Newest().hasNote);
        }
    }
}

TEST_F(PromptLineTest, PurchaseCostThenPriceOrCommentByTheOptions) {
    struct Case {
        bool askPrice, askComment;
        int asked;  // the question asked next; 0: the line goes into the purchase
        const char* message;
        bool listPriceCleared;
    };
    // The cost is always kept as the unit price; the preset list price of 5 stays only when the
    // retail price is asked next, and is cleared otherwise.
    const Case cases[] = {
        {true, true, 11, "Input Product Retail Price", false},
        {false, true, 12, "Input Product Comment", true},
        {false, false, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        recorder.calls.clear();
        PurchaseLines(1);
        Newest().listPrice = Money::FromUnits(5);
        gSettings.gAskPurchasePrice = c.askPrice;
        gSettings.gAskPurchaseComment = c.askComment;
        StaleGrid();
        Ask(10, Message::InputProductPurchaseCost);
        // "2.50" becomes a unit price of 250 cents.
        Answer("2.50");
        EXPECT_EQ(Newest().unitPrice, Money::FromCents(250));
        EXPECT_EQ(Newest().listPrice, c.listPriceCleared ? Money() : Money::FromUnits(5));
        if (c.asked) {
            EXPECT_TRUE(Pending(c.asked));
        } else {
            EXPECT_FALSE(gReg.gPromptLineActive);
            ExpectGrid({"Item P1"});
        }
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(Entry(), "");
    }
}

TEST_F(PromptLineTest, NoPurchaseCostDropsTheNewLine) {
    // With two lines the first is left and redrawn; with one, the purchase is left empty.
    for (int lines : {2, 1}) {
        SCOPED_TRACE(lines);
        PurchaseLines(lines);
        StaleGrid();
        Ask(10, Message::InputProductPurchaseCost);
        Answer("");
        EXPECT_EQ(TestSale().itemCount, lines - 1);
        // The dropped slot is reset to an empty line, not merely left past the line count.
        EXPECT_EQ(TestSale().lines[static_cast<std::size_t>(lines)], SaleLine{});
        // The purchase is shown again without it.
        ExpectGrid(lines > 1 ? std::vector<std::string>{"Item P1"} : std::vector<std::string>{});
        EXPECT_FALSE(gReg.gPromptLineActive);
    }
}

TEST_F(PromptLineTest, MoneyAnswersMustBePlainNumbers) {
    struct Case {
        int question;
        Message message;
    };
    const Case questions[] = {{10, Message::InputProductPurchaseCost},
                              {11, Message::InputProductRetailPrice},
                              {15, Message::InputNewSellingPrice}};
    for (const Case& q : questions) {
        // A thousands comma, two points, letters, a currency sign or a space after the minus are
        // all refused.
        for (const char* entry : {"1,234.50", "1.2.3", "12abc", "$5", "- 5"}) {
            SCOPED_TRACE(std::to_string(q.question) + " " + entry);
            recorder.calls.clear();
            PurchaseLines(1);
            // A product is set so that question 15 has something it could send.
            TestSale().onlineProduct = "00000042";
            Ask(q.question, q.message);
            Answer(entry);
            EXPECT_EQ(MessageLine(), "Invalid Entry");
            EXPECT_TRUE(Pending(q.question));
            EXPECT_EQ(Entry(), "");
            // A refused answer leaves the price of 9 from PurchaseLines untouched and keeps the
            // same question pending.
            EXPECT_EQ(Newest().unitPrice, Money::FromUnits(9));
            EXPECT_TRUE(CallsMade().empty());
            PromptInCIA_Cancel(CurrentSale());
        }
    }
}

TEST_F(PromptLineTest, PurchasePriceSetsListOrUnitPrice) {
    struct Case {
        bool askCost, askComment;
        const char* entry;
        Money list, unit;
        bool commentAsked;  // else the line goes into the purchase
    };
    const Money nine = Money::FromUnits(9);
    // When a cost is asked too, the retail price goes to the list price and the unit price keeps
    // the cost; otherwise it becomes the unit price. An empty answer clears the list price, and
    // clears the unit price only when no cost is asked.
    const Case cases[] = {
        {true, true, "4.75", Money::FromCents(475), nine, true},
        {false, false, "4.75", Money(), Money::FromCents(475), false},
        {true, false, "", Money(), nine, false},
        {false, false, "", Money(), Money(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.askCost ? " after a cost" : ""));
        PurchaseLines(1);
        gSettings.gAskPurchaseCost = c.askCost;
        gSettings.gAskPurchaseComment = c.askComment;
        StaleGrid();
        Ask(11, Message::InputProductRetailPrice);
        Answer(c.entry);
        EXPECT_EQ(Newest().listPrice, c.list);
        EXPECT_EQ(Newest().unitPrice, c.unit);
        if (c.commentAsked) {
            EXPECT_TRUE(Pending(12));
            EXPECT_EQ(MessageLine(), "Input Product Comment");
        } else {
            EXPECT_FALSE(gReg.gPromptLineActive);
            ExpectGrid({"Item P1"});
        }
    }
}

TEST_F(PromptLineTest, PurchaseCommentIsTheNewLinesNote) {
    PurchaseLines(1);
    StaleGrid();
    Ask(12, Message::InputProductComment);
    // Punctuation becomes spaces as in a payment reference, and the comment is cut so that only
    // "Red  large    new  in" remains.
    Answer("Red, large & 'new' in the back");
    EXPECT_TRUE(Newest().hasNote);
    EXPECT_EQ(Newest().note, "Red  large    new  in");
    // The line goes into the purchase, its note under it.
    EXPECT_FALSE(gReg.gPromptLineActive);
    // The note is shown in the row under its line.
    ExpectGrid({"Item P1", "Red  large    new  in"});

    // An empty comment clears the note and leaves only the line in the grid.
    Ask(12, Message::InputProductComment);
    Answer("");
    EXPECT_FALSE(Newest().hasNote);
    EXPECT_EQ(Newest().note, "");
    ExpectGrid({"Item P1"});
}

TEST_F(PromptLineTest, OrderNumbersOfTheShippingExport) {
    // An empty start number is refused and asked again; a given one is kept and the end number
    // asked next.
    Ask(13, Message::InputStartingOrderNumber);
    Answer("");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_TRUE(Pending(13));
    Answer("1001");
    EXPECT_EQ(gOnline.gOrderRangeStart, "1001");
    EXPECT_TRUE(Pending(14));  // the last order number asked next
    EXPECT_EQ(MessageLine(), "Input Ending Order Number");
    EXPECT_TRUE(CallsMade().empty());

    recorder.calls.clear();
    Ask(14, Message::InputEndingOrderNumber);
    Answer("");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_TRUE(Pending(14));
    // Once the end number is given, both numbers are handed to the shipping export.
    Answer("1010");
    EXPECT_EQ(gOnline.gOrderRangeEnd, "1010");
    EXPECT_EQ(CallsMade(), Calls{"Online_Service_UPS(1001, 1010)"});
}

// ---- the new selling price ----------------------------------------------------------------

// The back office the price change asks, on this machine, and the runner the
// request waits on.
class NewSellingPriceTest : public PromptLineTest {
protected:
    void SetUp() override {
        PromptLineTest::SetUp();
        // The stub must be listening on this machine; it is used as server slot 1, the slot the
        // register is pointed at.
        ASSERT_TRUE(server.Bound());
        server.UseAsSlot(1);
        gConstants.servers.gServerSlot = 1;
        // The site id is written into the statement sent to the back office.
        gSettings.gSiteId = "12";
        // The server does not take the price: no product file is touched.
        server.SetHandler([](const DispatcherCall&) { return DispatcherAnswer{200, "<result>refused</result>"}; });
        // Requests queue on the manual runner until a test runs them.
        Reg().runner = &runner;
    }
    void TearDown() override {
        // The runner is drained before it is detached, so no request is left waiting once the test
        // ends.
        runner.RunUntilIdle(5000);
        Reg().runner = nullptr;
        PromptLineTest::TearDown();
    }
    DispatcherStub server;
    ManualRunner runner;
};

TEST_F(NewSellingPriceTest, FromZeroToAThousand) {
    struct Case {
        const char* entry;
        const char* sent;  // the price the back office is asked to set; nullptr: refused
    };
    // Prices from 0 to 1000 are sent as typed, with surrounding spaces removed; anything above
    // 1000, below 0, empty or with a comma is refused.
    const Case cases[] = {
        {"0", "0"},           {"1000", "1000"},   {"12.99", "12.99"}, {" 5 ", "5"},
        {"1000.01", nullptr}, {"-0.01", nullptr}, {"", nullptr},      {"1,000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        recorder.calls.clear();
        // The count of calls before the answer, so exactly one new call can be checked.
        const std::size_t asked = server.Calls().size();
        TestSale().onlineProduct = "00000042";
        Ask(15, Message::InputNewSellingPrice);
        Answer(c.entry);
        if (c.sent) {
            EXPECT_FALSE(gReg.gPromptLineActive);
            EXPECT_TRUE(screen.Visible(Id(Control::Lbl_Phys_Code)));  // back to the price-change panel
            EXPECT_EQ(Entry(), "");
            EXPECT_EQ(MessageLine(), "Request In Progress, Please Wait ... ");
            // Runs the queued request, which the stub answers.
            ASSERT_TRUE(runner.RunUntilIdle(20000));
            ASSERT_EQ(server.Calls().size(), asked + 1);
            EXPECT_EQ(server.LastCall().Param("Data"), "Update tbl_prd_detail set price1= " + std::string(c.sent) +
                                                           " where product_id= 00000042 and site_id= 12");
        } else {
            EXPECT_EQ(MessageLine(), "Invalid Entry");
            EXPECT_TRUE(Pending(15));
            PromptInCIA_Cancel(CurrentSale());
            // Running the queue shows that a refused answer queued nothing.
            runner.RunUntilIdle(100);
            EXPECT_EQ(server.Calls().size(), asked);
        }
        EXPECT_TRUE(CallsMade().empty());
    }
}

TEST_F(NewSellingPriceTest, WithoutAProductOnlyReturnsToThePriceChange) {
    // With no product the answer only takes the register back to the price-change panel, with
    // nothing sent.
    TestSale().onlineProduct.clear();
    Ask(15, Message::InputNewSellingPrice);
    Answer("5");
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_TRUE(screen.Visible(Id(Control::Lbl_Phys_Code)));
    runner.RunUntilIdle(100);
    EXPECT_TRUE(server.Calls().empty());  // nothing asked of the back office

    // Cancel also returns to it.
    screen.Show(Id(Control::Lbl_Phys_Code), false);
    Ask(15, Message::InputNewSellingPrice);
    PromptInCIA_Cancel(CurrentSale());
    EXPECT_TRUE(screen.Visible(Id(Control::Lbl_Phys_Code)));
}

// ---- the on-screen printout ---------------------------------------------------------------

TEST_F(PromptLineTest, PrintoutClosesByEnterOrCancel) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Enter");
        gPrint.gPrintToScreen = true;
        // The printout question 16 is asked while print-to-screen is on.
        Printout_Show();
        EXPECT_TRUE(Pending(16));
        EXPECT_EQ(MessageLine(), "Touch or Click Enter Button to Continue");
        if (cancel)
            PromptInCIA_Cancel(CurrentSale());
        else
            PromptInCIA_Enter(CurrentSale());
        EXPECT_FALSE(gReg.gPromptLineActive);
        EXPECT_EQ(MessageLine(), "");
        EXPECT_FALSE(screen.Visible(Id(Control::Txt_Printer)));
        EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
        EXPECT_TRUE(screen.Enabled(Id(Control::BSys, 1)));
        // Enter keeps the next printouts on the screen; Cancel turns print-to-screen off.
        EXPECT_EQ(gPrint.gPrintToScreen, !cancel);
    }
}

// The end-of-sale pause that ends under a receipt on the screen waits for the
// cashier to close it: the receipt stays readable, then the next sale starts.
TEST_F(PromptLineTest, AReceiptOnTheScreenHoldsTheNextSaleUntilItIsClosed) {
    // Connected once, so the end-sale timer's tick reaches the register.
    EndSaleTimer_Connect();
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Enter");
        recorder.calls.clear();
        TestSale() = SaleState{};
        AddLine("A", 1, Money::FromUnits(2));  // the sale just saved, still on the receipt
        Printout_Show();
        timers.Start(TimerId::EndSale, 2000);
        // The end-of-sale pause ends while the printout is still open: the timer stops, but the
        // saved sale stays on the receipt until the printout is closed.
        ASSERT_TRUE(timers.Tick(TimerId::EndSale));
        EXPECT_FALSE(timers.Running(TimerId::EndSale));
        EXPECT_TRUE(screen.Visible(Id(Control::Txt_Printer)));
        EXPECT_EQ(TestSale().itemCount, 1);  // the next sale waits
        if (cancel)
            PromptInCIA_Cancel(CurrentSale());
        else
            PromptInCIA_Enter(CurrentSale());
        // Closing the printout then starts the next, empty sale.
        EXPECT_EQ(TestSale().itemCount, 0);  // the next, empty sale
        EXPECT_EQ(TestSale().lines[1].key, "");
        // Closing a receipt shown outside a sale's end starts nothing.
        AddLine("B", 1, Money::FromUnits(2));
        // A printout shown with no end-of-sale pause behind it starts nothing when closed, so line
        // "B" stays in the sale.
        Printout_Show();
        PromptInCIA_Enter(CurrentSale());
        EXPECT_EQ(LineKeys(), (std::vector<std::string>{"B"}));
    }
}

}  // namespace
}  // namespace tarvo
