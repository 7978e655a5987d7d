// Card payments through the real exchange-file back-end: a sale's card
// tender charged and the batch closed against the fake card program (a
// process of its own watching the test's exchange folder), the wait driven
// by the Credit timer's ticks. What is asserted is what the cashier sees and
// what is left on disk.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "card/card_payments.h"
#include "card/card_status.h"
#include "card/fake_card_program.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "kernel/service_stand_ins.h"
#include "log_events.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "register/keyboard.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "register/register_keys.h"
#include "sale/sale.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// Magnetic-stripe track used by every swipe here; the tests search the disk, log and receipt for
// its number and its trailing data to prove neither is kept unmasked.
constexpr const char* kTrack = "%B4111111111111111^DOE/JOHN^2605101987654?";
constexpr const char* kTrackSecret = "101987654";  // the track's own data, after the expiry

// Keeps each message box text in order, so a test can compare exactly which boxes Card_Load raised
// and how many.
class RecordingForms : public FormsStandIn {
public:
    void MessageBox_Show(const std::string& text, const std::string&) override { boxes.push_back(text); }
    std::vector<std::string> boxes;
};

// Each test runs the register against a private program folder. The card program, when a test
// starts one, watches the exchange folder under that program folder.
class CardTest : public RegisterTest {
protected:
    // Order matters: program.Set() replaces the whole services block, so the recording forms are
    // put in after it. Card_Load comes last because it reads the exchange folder with the settings
    // already in place.
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path());
        Reg().programFolder = dir.Path();
        Reg().services = program.Set();
        Reg().services.forms = &forms;
        gTerminalNumber = "1234567";
        gSettings.gCardEnabled = true;
        // The exchange-file back end writes requests as files and reads the answers from the same
        // folder.
        gSettings.gCardBackend = CardBackend::ExchangeFiles;
        // Seconds to wait for a charge. At the Credit timer's 2000 ms per tick this is 60 ticks,
        // which is why the time-out tests tick 60 times.
        gSettings.gCardTimeout = "120";
        // As special option I names it on a register moved from Windows.
        gSettings.gCardExchangeFolder = "C:\\ICVerify";
        // Clears every payment type so that only cash (1), Visa (4) and MasterCard (5) exist.
        // Payment_Setup then builds its tables from these three.
        for (PaymentType& t : gSettings.PaymentTypes) t = PaymentType{};
        PaymentType& cash = gSettings.PaymentTypes[1];
        cash.Number = "1";
        cash.CardType = "1";
        cash.Name1 = "Cash";
        PaymentType& visa = gSettings.PaymentTypes[4];
        visa.Number = "4";
        visa.CardType = "4";
        visa.Name1 = "Visa";
        PaymentType& master = gSettings.PaymentTypes[5];
        master.Number = "5";
        master.CardType = "5";
        master.Name1 = "MasterCard";
        Payment_Setup();
        // The cashier whose name the request carries in its second field.
        gData.CashierTable.push_back(CashierRow{"00000007", "77", "Ann O'Hara", 1});
        gData.gCashierCount = 1;
        gReg.gCashierIndex = 1;
        gReg.gLoggedOut = false;
        // The batch-close report is dated with this business date's text (see
        // BatchCloseShowsTheTotalsOfTheSaleItIsHanded).
        gReg.gBusinessDate = "20261209";
        gReg.gDateText = "09/Dec/2026";
        // Starts with no finished sale, so gSaleFinished in a test can only come from that test's
        // own card.
        gSaleSave = SaleSaveState{};
        Cards().Card_Load();
    }
    void TearDown() override {
        // Ends any capture and turns the printer off before the work files are closed and the data
        // reset, so the next test starts with nothing open.
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        for (WorkFile* f : {&gData.invoices, &gData.invoiceLines, &gData.payments}) f->Close();
        Data_Reset(gData);
        RegisterTest::TearDown();
    }

    // Receipts and reports go to a printer whose codes read as text.
    void PrintReadably() {
        gSettings.gPrinterType = PrinterType::Com1;
        print_golden::UseReadableCodes();
    }
    // The exchange folder the card code uses: the configured Windows folder's last name, placed
    // under the program folder.
    std::string Exchange() const { return dir.Path() + "/ICVerify"; }
    // Every exchange file shares the base name icver001 in Request. The extension picks the
    // request (.REQ), its temporary (.TMP), the answer (.ANS), the lock (.LCK) or the held file
    // (.HLD).
    std::string FileOf(const char* ext) const { return Exchange() + "/Request/icver001" + ext; }
    // What the card program saw, out of the program folder searched for card data.
    std::string Seen() const { return seen / "seen.log"; }
    // Gives an empty string until the card program has written its log, because the stream fails
    // to open and reads nothing.
    std::string SeenText() const {
        std::ifstream f(Seen(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // Two lines, 11.00 in all.
    void Sale() {
        sale_builder::AddLine("1001", "APPLE", 2, "1.50", "1.50");
        sale_builder::AddLine("1002", "BOOK", 1, "8.00", "8.00");
        // Works out the balance due. Without it, the swipe would have no amount to propose.
        Totals_Update(CurrentSale());
    }
    // Replaces the box's text with the whole track, then runs the same handler a scanned code
    // runs.
    void Swipe(const std::string& track = kTrack) {
        screen.SetText(kEntryBox, track);
        BarCode_Change(CurrentSale());
    }
    void Enter(const std::string& text) {
        screen.SetText(kEntryBox, text);
        // BReg key 4 acts as Enter, and key 3 as Cancel (see the cancel case below).
        BReg_Click(CurrentSale(), 4);
    }
    // A card reader types its track after whatever the entry box holds.
    void TypedSwipe() {
        // Appends rather than replaces. If an earlier ending left text in the box, the track would
        // follow it and the swipe would not be read as a card.
        screen.SetTextFromView(kEntryBox, screen.Text(kEntryBox) + kTrack);
        BarCode_Change(CurrentSale());
    }
    // Accepts the amount the swipe proposed, which is left in the entry box.
    void ConfirmAmount() { BReg_Click(CurrentSale(), 4); }
    // The fake program's answer is there (or the time is up).
    bool AnswerArrives(int ms = 5000) {
        // Polls every 10 ms for up to ms milliseconds. lstat also succeeds when the answer's path
        // is a directory, which the "directory" failure mode relies on.
        for (int waited = 0; waited < ms; waited += 10) {
            struct stat st;
            if (::lstat(FileOf(".ANS").c_str(), &st) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The fake program has read the request.
    bool RequestSeen(int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 10) {
            // The card program writes its log only after reading the request. Waiting for that
            // lets a test be sure the request was taken before it lets the wait run out.
            if (!SeenText().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string Message() const { return screen.Text(kMessageLine); }
    std::string LogText() const {
        // The register's log is its files path plus .LOG. LogText turns the raw bytes into the
        // text that the tests search.
        std::ifstream f(gConstants.paths.gFilesPath + ".LOG", std::ios::binary);
        return tarvo::LogText(std::string(std::istreambuf_iterator<char>(f), {}));
    }
    // Every file under the program folder holding `text`.
    std::vector<std::string> FilesHolding(const std::string& text) const {
        std::vector<std::string> found;
        // Searches the whole program folder, exchange folder and data files included, so an empty
        // result means the text reached no file there.
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
            if (!e.is_regular_file()) continue;
            std::ifstream f(e.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(f)), {});
            if (bytes.find(text) != std::string::npos) found.push_back(e.path().string());
        }
        return found;
    }

    TestDir dir, seen;
    ProgramServices program;
    RecordingForms forms;
};

// ---- an approved card -------------------------------------------------------------------

TEST_F(CardTest, ApprovedSwipeIsPostedMaskedSavedAndPrinted) {
    // In "approve" mode the card program answers each request with an approval whose reference is
    // Y123451.
    FakeCardProgram fake(Exchange(), "approve", Seen());
    ASSERT_TRUE(fake.Ready());
    PrintReadably();
    PrinterCapture cap;
    Sale();
    Swipe();
    // The proposed amount is the balance due: 11.00, put in the box as "11".
    EXPECT_EQ(Message(), "Confirm Amount of Charge");
    EXPECT_EQ(screen.Text(kEntryBox), "11");
    ConfirmAmount();

    // Waiting: the keys locked, the running time shown.
    EXPECT_TRUE(gReg.gCardBusy);
    EXPECT_FALSE(screen.Enabled(kEntryBox));
    EXPECT_FALSE(screen.Enabled(ControlId{Control::mTotalRegister, 0}));
    // The counter shows seconds waited over the configured 120. It starts at 0 because no tick has
    // come yet.
    EXPECT_EQ(Message(), "Credit Card Processing In Progress 0 / 120");
    EXPECT_TRUE(timers.Running(TimerId::Credit));
    EXPECT_EQ(timers.Interval(TimerId::Credit), 2000);
    // The card tender is posted before the answer comes, so a decline or time-out has to take it
    // out again.
    EXPECT_EQ(TestSale().paymentCount, 1);

    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);  // the first tick after the answer takes it

    // The request line carries the cashier, the full number, the expiry and the track, and the
    // charge. That is why the checks below look for the number and the track's data on disk.
    EXPECT_EQ(SeenText(), "600 \"C1\",\"Ann O'Hara\",\"\",\"4111111111111111\",\"2605B4111111111111111^DOE/JOHN^"
                          "2605101987654?\",\"11.00\"\r\n");
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_FALSE(timers.Running(TimerId::Credit));
    EXPECT_TRUE(TestSale().cardInSale);
    EXPECT_EQ(program.card.LastStatus(), CardStatus::Approved);
    // Nothing was due any more: the sale is saved and printed with its slip.
    EXPECT_TRUE(gSaleSave.gSaleFinished);
    // The receipt shows only the last four of the 16 digits: twelve X's, then 1111.
    EXPECT_NE(cap.bytes.find("XXXXXXXXXXXX1111"), std::string::npos) << cap.bytes;
    EXPECT_EQ(cap.bytes.find("4111111111111111"), std::string::npos) << cap.bytes;
    // The request and the answer are gone; the track is in no file at all.
    for (const char* ext : {".REQ", ".TMP", ".ANS"}) EXPECT_FALSE(fs::exists(FileOf(ext))) << ext;
    EXPECT_TRUE(FilesHolding(kTrackSecret).empty());
    EXPECT_TRUE(FilesHolding("4111111111111111").empty());
    // The log line uses the same masked number as the receipt.
    EXPECT_NE(LogText().find("Card XXXXXXXXXXXX1111 approved, amount 11.00"), std::string::npos) << LogText();
}

TEST_F(CardTest, ApprovedTenderKeepsTheCardFieldsButNeverTheTrack) {
    FakeCardProgram fake(Exchange(), "approve", Seen());
    ASSERT_TRUE(fake.Ready());
    Sale();
    // A 5.00 cash tender first, so the card is asked only for the 6.00 still due, 11.00 less 5.00.
    sale_builder::AddTender("1", "5.00");  // cash first, the card pays the rest
    Swipe();
    ConfirmAmount();
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);

    // Nothing is due any more: the Total key's message follows.
    EXPECT_EQ(Message().substr(0, 16), "Approved Y123451") << Message();
    ASSERT_EQ(TestSale().paymentCount, 2);
    // Payments count from 1: [1] is the cash and [2] is the card.
    const SalePayment& p = TestSale().payments[2];
    EXPECT_EQ(p.amount.Format("0.00"), "6.00");
    EXPECT_EQ(p.cardNumber, "4111111111111111");
    EXPECT_EQ(p.cardExpiry, "2605");
    EXPECT_EQ(p.cardHolder, "DOE/JOHN");
    // A swiped card keeps no track data in the tender. Only a keyed card keeps its address there.
    EXPECT_EQ(p.cardData, "");
    EXPECT_EQ(p.entryKind, CardEntry::Swiped);
    // The reference is the answer's field as read, with its quotes.
    EXPECT_EQ(p.reference, "\"Y123451\"");
    EXPECT_EQ(TestSale().payments[1].amount.Format("0.00"), "5.00");
}

// The charge works on the register's sale, apart from the program's (a
// copy of it here): the card tender and the approval go into that sale.
TEST_F(CardTest, TheChargeWorksOnTheRegistersSale) {
    FakeCardProgram fake(Exchange(), "approve", Seen());
    ASSERT_TRUE(fake.Ready());
    Sale();
    sale_builder::AddTender("1", "5.00");
    // SaleWith builds a separate Sale from the current state. held refers into that copy, and
    // other keeps the register's previous sale so the test can check it was left alone.
    const std::shared_ptr<tarvo::Sale> handed = SaleWith(TestSale());
    SaleState& held = handed->MutableState();
    const std::shared_ptr<tarvo::Sale> other = Reg().sale;
    // From here the register points at the copy, so the handlers below work on it.
    Reg().sale = handed;
    Swipe();
    ConfirmAmount();
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);

    EXPECT_EQ(Message().substr(0, 16), "Approved Y123451") << Message();
    ASSERT_EQ(held.paymentCount, 2);
    const SalePayment& p = held.payments[2];
    EXPECT_EQ(p.amount.Format("0.00"), "6.00");
    EXPECT_EQ(p.cardNumber, "4111111111111111");
    EXPECT_EQ(p.reference, "\"Y123451\"");
    EXPECT_TRUE(held.cardInSale);
    // The sale the register held before still has only the cash tender and no card.
    EXPECT_EQ(other->State().paymentCount, 1);
    EXPECT_FALSE(other->State().cardInSale);
}

// A card confirmed for a sale other than the register's is charged to that
// sale: its tender, its approval and the Total key that follows are that
// sale's, printed on its receipt; the register's sale keeps its line and no
// tender.
TEST_F(CardTest, ACardConfirmedForAnotherSaleIsChargedAndTotalledThere) {
    FakeCardProgram fake(Exchange(), "approve", Seen());
    ASSERT_TRUE(fake.Ready());
    PrintReadably();
    PrinterCapture cap;
    Sale();
    // paid takes the two lines worth 11.00. The register's own sale is then cleared and given a
    // single 2.00 line.
    const std::shared_ptr<tarvo::Sale> paid = SaleWith(TestSale());
    TestSale() = SaleState{};
    sale_builder::AddLine("1003", "PEAR", 1, "2.00", "2.00");
    Totals_Update(CurrentSale());

    screen.SetText(kEntryBox, kTrack);
    // The swipe and the Enter are handed the paid sale, not CurrentSale(), so every step of the
    // charge names that sale.
    BarCode_Change(*paid);
    ASSERT_EQ(Message(), "Confirm Amount of Charge");
    ASSERT_EQ(screen.Text(kEntryBox), "11");
    BReg_Click(*paid, 4);
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);

    EXPECT_EQ(program.card.LastStatus(), CardStatus::Approved);
    ASSERT_EQ(paid->State().paymentCount, 1);
    EXPECT_EQ(paid->State().payments[1].amount.Format("0.00"), "11.00");
    EXPECT_EQ(paid->State().payments[1].reference, "\"Y123451\"");
    EXPECT_TRUE(gSaleSave.gSaleFinished);
    // The receipt is the paid sale's: its 11.00, not the register's 2.00.
    EXPECT_NE(cap.bytes.find("<Total:     11.00>"), std::string::npos) << cap.bytes;
    EXPECT_NE(cap.bytes.find("Visa                       11.00"), std::string::npos) << cap.bytes;
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(TestSale().cardInSale);
    ASSERT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(TestSale().lines[1].key, "PEAR");
}

TEST_F(CardTest, KeyedCardWithAddressCheckSendsAddressAndShowsTheLetter) {
    // In "approve-avs" mode the answer carries an address-check result along with the approval.
    FakeCardProgram fake(Exchange(), "approve-avs", Seen());
    ASSERT_TRUE(fake.Ready());
    gSettings.gCardAvs = true;
    Sale();
    // The payment page's department key 23 starts a keyed card, asking for the number first.
    ASSERT_TRUE(PaymentPage_Open(CurrentSale()));
    mDept_Click(CurrentSale(), 23);
    EXPECT_EQ(Message(), "Input Credit Card Number");
    Enter("5500000000000004");
    EXPECT_EQ(Message(), "Input Card Expiry Date MMYY");
    Enter("0527");
    // The address is cut to 32 characters ("1234 A Very Long Street Name Tha") and the postal code
    // to 9 ("K1A0B1-EX") in both the request and the tender.
    Enter("1234 A Very Long Street Name That Goes On");
    Enter("K1A0B1-EXTRA");
    EXPECT_EQ(Message(), "Confirm Amount of Charge");
    ConfirmAmount();
    EXPECT_EQ(Message(), "Credit Card Processing In Progress 0 / 120");
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);

    // The expiry is typed as MMYY (0527) but sent as YYMM (2705), the same order as the swiped
    // card's 2605.
    EXPECT_EQ(SeenText(), "600 \"C1\",\"Ann O'Hara\",\"\",\"5500000000000004\",\"2705\",\"11.00\","
                          "\"1234 A Very Long Street Name Tha\",\"K1A0B1-EX\"\r\n");
    EXPECT_EQ(Message().substr(0, 31), "Approved  (Address & Zip Match)") << Message();
    EXPECT_EQ(TestSale().payments[1].entryKind, CardEntry::Keyed);
    // A keyed card keeps its address and postal code, joined by a space, as its card data.
    EXPECT_EQ(TestSale().payments[1].cardData, "1234 A Very Long Street Name Tha K1A0B1-EX");
}

TEST_F(CardTest, AnswerWithoutClosingQuoteIsApprovedWithoutAddressMessage) {
    // In "no-quote" mode the answer's reference has no closing quote. The approval still stands,
    // and the reference runs on (Y123451XYZ).
    FakeCardProgram fake(Exchange(), "no-quote", Seen());
    ASSERT_TRUE(fake.Ready());
    gSettings.gCardAvs = true;
    Sale();
    Swipe();
    ConfirmAmount();
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);
    EXPECT_EQ(Message().substr(0, 19), "Approved Y123451XYZ") << Message();
    EXPECT_TRUE(TestSale().cardInSale);
}

// ---- declines, errors and time-outs: the card tender goes, nothing else -----------------

struct Failure {
    // The card program's mode, which also names the test case.
    const char* mode;
    int ticks;  // ticks after the answer appeared (or in all, when none comes)
    // Only the start of the message line is compared against this text.
    const char* message;
    CardStatus status;
};

class CardFailureTest : public CardTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(CardFailureTest, RemovesOnlyTheCardTenderAndSaysWhy) {
    const Failure& f = GetParam();
    FakeCardProgram fake(Exchange(), f.mode, Seen());
    ASSERT_TRUE(fake.Ready());
    Sale();
    sale_builder::AddTender("1", "5.00");
    Swipe();
    ConfirmAmount();
    // The card's tender is posted next to the cash tender before any answer, so the test can see
    // that only it is removed.
    ASSERT_EQ(TestSale().paymentCount, 2);
    // A silent program writes no answer, so there is nothing to wait for. The 60 ticks run out the
    // 120 seconds.
    if (std::string(f.mode) != "silent") {
        ASSERT_TRUE(AnswerArrives());
    }
    for (int k = 0; k < f.ticks; ++k) timers.Tick(TimerId::Credit);

    EXPECT_EQ(Message().substr(0, std::string(f.message).size()), f.message) << Message();
    EXPECT_EQ(program.card.LastStatus(), f.status);
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_FALSE(timers.Running(TimerId::Credit));
    EXPECT_TRUE(screen.Enabled(kEntryBox));
    // The cash tender stays, the card's is gone: the balance is as before the card.
    ASSERT_EQ(TestSale().paymentCount, 1);
    EXPECT_EQ(TestSale().payments[1].amount.Format("0.00"), "5.00");
    // With only the 5.00 cash left, 6.00 is due again, the same as before the swipe.
    EXPECT_EQ(TestSale().balanceDue.Format("0.00"), "6.00");
    EXPECT_FALSE(TestSale().cardInSale);
    EXPECT_FALSE(fs::exists(FileOf(".REQ")));
    EXPECT_TRUE(FilesHolding(kTrackSecret).empty());
}

// Four answers: a decline, an empty answer file, a directory at the answer's path and no answer.
// The directory case takes CardPayments::kReadAttempts ticks before it is given up as an empty
// answer.
INSTANTIATE_TEST_SUITE_P(Answers, CardFailureTest,
                         ::testing::Values(Failure{"decline", 1, "Declined ", card::FileStatus::Refused},
                                           Failure{"empty", 1, "Error: Response File Is Empty",
                                                   card::FileStatus::AnswerEmpty},
                                           Failure{"directory", CardPayments::kReadAttempts,
                                                   "Error: Response File Is Empty", card::FileStatus::AnswerEmpty},
                                           Failure{"silent", 60, "Error: Credit Operation Timed Out",
                                                   CardStatus::TimedOut}),
                         [](const ::testing::TestParamInfo<Failure>& i) { return std::string(i.param.mode); });

TEST_F(CardTest, DeclineShowsTheAnswerUntilEnter) {
    FakeCardProgram fake(Exchange(), "decline", Seen());
    ASSERT_TRUE(fake.Ready());
    Sale();
    Swipe();
    ConfirmAmount();
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);
    EXPECT_EQ(screen.Caption(kGreeting), "NDECLINED");  // the card program's text, not its quotes
    EXPECT_TRUE(screen.Visible(kGreeting));
    EXPECT_TRUE(gReg.gPromptLineActive);
    EXPECT_EQ(gReg.gPromptLine, 6);
    // Enter (key 4) dismisses the decline and hides the greeting.
    BReg_Click(CurrentSale(), 4);
    EXPECT_FALSE(screen.Visible(kGreeting));
}

TEST_F(CardTest, TimeOutComesAtTheSixtiethTickAndIsLoggedMasked) {
    FakeCardProgram fake(Exchange(), "silent", Seen());
    ASSERT_TRUE(fake.Ready());
    Sale();
    Swipe();
    ConfirmAmount();
    // 59 ticks at 2 seconds each make 118 seconds, so the wait is still running and shows 118 /
    // 120.
    for (int k = 0; k < 59; ++k) timers.Tick(TimerId::Credit);
    EXPECT_TRUE(gReg.gCardBusy);
    EXPECT_EQ(Message(), "Credit Card Processing In Progress 118 / 120");
    // The 60th tick reaches 120 seconds and ends the wait as timed out.
    timers.Tick(TimerId::Credit);
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_EQ(Message(), "Error: Credit Operation Timed Out");
    const std::string log = LogText();
    EXPECT_NE(log.find("Card request timed out after 120 seconds: card XXXXXXXXXXXX1111, amount 11.00"),
              std::string::npos)
        << log;
    // Its end, what to do, too (the log's lines hold 120 characters).
    EXPECT_NE(log.find("whether the card was charged"), std::string::npos) << log;
    // Neither time-out line holds the full card number.
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
}

TEST_F(CardTest, LateAnswerIsLoggedAndShownBeforeTheNextCard) {
    FakeCardProgram fake(Exchange(), "late", Seen());
    ASSERT_TRUE(fake.Ready());
    Sale();
    Swipe();
    ConfirmAmount();
    // The card program must have taken the request before the wait is run out, or its answer could
    // not come late.
    ASSERT_TRUE(RequestSeen());
    for (int k = 0; k < 60; ++k) timers.Tick(TimerId::Credit);
    ASSERT_EQ(program.card.LastStatus(), CardStatus::TimedOut);
    // The answer file appears only after the register has already given up on it.
    ASSERT_TRUE(AnswerArrives());  // the card program answers after all

    // The next card's Enter finds the stale answer first. It shows that answer instead of sending
    // a new charge.
    Swipe();
    ConfirmAmount();
    EXPECT_EQ(Message(), "Late Card Answer: Y123451 XXXXXXXXXXXX1111 11.00 Press Enter or Cancel to Continue");
    EXPECT_FALSE(gReg.gCardBusy);
    // No tender is posted for the new card while the late answer is on screen.
    EXPECT_EQ(TestSale().paymentCount, 0);  // the new card waits for the cashier
    // The late answer file is consumed when it is shown, so it is reported only once.
    EXPECT_FALSE(fs::exists(FileOf(".ANS")));
    EXPECT_NE(LogText().find("Card answer arrived late for card XXXXXXXXXXXX1111, amount 11.00, approval letter Y"),
              std::string::npos)
        << LogText();
}

// ---- every ending gives the keys back ------------------------------------------------------

// However the card ends, the register is back with the entry box empty,
// enabled and holding the keys: the next swipe, typed into the box as a
// reader types it, starts a card again (never "Not Found").
TEST_F(CardTest, EveryEndingLeavesTheEntryBoxEmptyForTheNextSwipe) {
    // Each case ends a card in its own way after the same sale, swipe and proposed amount. The
    // checks after it are the same for every ending.
    struct Case {
        const char* name;
        // With "" no card program runs, which is enough for the busy and cancel cases that never
        // reach it.
        const char* mode;  // the fake card program's, "" for none
        std::function<void()> end;
    };
    const Case cases[] = {
        {"time-out", "silent",
         [this] {
             ConfirmAmount();
             for (int k = 0; k < 60; ++k) timers.Tick(TimerId::Credit);
             EXPECT_EQ(Message(), "Error: Credit Operation Timed Out");
         }},
        {"empty answer", "empty",
         [this] {
             ConfirmAmount();
             ASSERT_TRUE(AnswerArrives());
             timers.Tick(TimerId::Credit);
             EXPECT_EQ(Message(), "Error: Response File Is Empty");
         }},
        {"busy", "",
         [this] {
             fs::create_directories(Exchange() + "/Request");
             // The test holds an exclusive flock on the lock file while Enter is pressed, standing
             // for another register in the middle of a card.
             const int fd = ::open(FileOf(".LCK").c_str(), O_RDWR | O_CREAT, 0600);
             ASSERT_EQ(::flock(fd, LOCK_EX), 0);
             ConfirmAmount();
             ::close(fd);
             EXPECT_EQ(Message(), "Card Program Busy, Please Try Again");
         }},
        {"cancel on the amount", "",
         [this] {
             // Cancel (key 3) on the proposed amount ends the card before anything is sent.
             BReg_Click(CurrentSale(), 3);
             EXPECT_EQ(Message(), "");
         }},
        {"declined and acknowledged", "decline",
         [this] {
             ConfirmAmount();
             ASSERT_TRUE(AnswerArrives());
             timers.Tick(TimerId::Credit);
             EXPECT_EQ(screen.Caption(kGreeting), "NDECLINED");
             BReg_Click(CurrentSale(), 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeCardProgram> fake;
        // A non-empty mode starts a card program with no log path, since these cases never read
        // what it saw.
        if (*c.mode) {
            fake = std::make_unique<FakeCardProgram>(Exchange(), c.mode, "");
            ASSERT_TRUE(fake->Ready());
        }
        // Each case starts from an empty sale, so tenders from an earlier case cannot change the
        // 11 proposed.
        TestSale() = SaleState{};
        Sale();
        Swipe();
        ASSERT_EQ(Message(), "Confirm Amount of Charge");
        ASSERT_EQ(screen.Text(kEntryBox), "11");
        c.end();
        // Stops the card program before the checks, so it cannot answer anything the next steps
        // start.
        fake.reset();
        EXPECT_FALSE(gReg.gCardBusy);
        EXPECT_FALSE(gReg.gPromptLineActive);
        EXPECT_EQ(screen.Text(kEntryBox), "");
        EXPECT_TRUE(screen.Enabled(kEntryBox));
        EXPECT_EQ(screen.Focus(), kEntryBox);
        // A swipe typed after whatever the box still holds. It proposes an amount only if the
        // ending left the box empty.
        TypedSwipe();
        EXPECT_EQ(Message(), "Confirm Amount of Charge");
        // Cancels that amount, and the Request folder is then removed with any lock or leftover
        // file, so the next case starts clean.
        BReg_Click(CurrentSale(), 3);
        fs::remove_all(Exchange() + "/Request");
    }
}

// An answer that came after its wait ended is acknowledged with Enter; the
// amount proposed for the new card is gone and the next swipe is a card.
TEST_F(CardTest, LateAnswerAcknowledgedLeavesTheEntryBoxEmptyForTheNextSwipe) {
    FakeCardProgram fake(Exchange(), "late", Seen());
    ASSERT_TRUE(fake.Ready());
    Sale();
    Swipe();
    ConfirmAmount();
    // As in the late-answer test, the request is known to be taken before the 60 ticks run the
    // wait out.
    ASSERT_TRUE(RequestSeen());
    for (int k = 0; k < 60; ++k) timers.Tick(TimerId::Credit);
    ASSERT_TRUE(AnswerArrives());
    Swipe();
    ConfirmAmount();
    ASSERT_EQ(gReg.gPromptLine, 6);
    EXPECT_EQ(screen.Text(kEntryBox), "");
    // Enter acknowledges the late answer and gives the box and focus back for the next swipe.
    BReg_Click(CurrentSale(), 4);
    EXPECT_EQ(screen.Text(kEntryBox), "");
    EXPECT_EQ(screen.Focus(), kEntryBox);
    TypedSwipe();
    EXPECT_EQ(Message(), "Confirm Amount of Charge");
}

// A track typed into the entry box is drawn masked from its first "%"; the
// keyed card number too; anything else is drawn as typed.
TEST_F(CardTest, CardNumbersAreDrawnMaskedInTheEntryBox) {
    Sale();
    // A lone "%", a partial track and a whole track each turn on masking as soon as the text
    // starts with "%".
    for (const char* typed : {"%", "%B41111", kTrack}) {
        screen.SetTextFromView(kEntryBox, typed);
        EntryBox_Changed();
        EXPECT_EQ(screen.State(kEntryBox).passwordChar, '*') << typed;
    }
    // Ordinary typing, such as an item code, is drawn without a password character.
    screen.SetTextFromView(kEntryBox, "1001");
    EntryBox_Changed();
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, 0);
    screen.SetTextFromView(kEntryBox, kTrack);
    EntryBox_Changed();
    BarCode_Change(CurrentSale());
    ASSERT_EQ(Message(), "Confirm Amount of Charge");
    // Once the swipe becomes a proposed amount, the box shows that amount unmasked.
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, 0) << "the amount is drawn as it is";
    BReg_Click(CurrentSale(), 3);

    ASSERT_TRUE(PaymentPage_Open(CurrentSale()));
    mDept_Click(CurrentSale(), 23);
    ASSERT_EQ(Message(), "Input Credit Card Number");
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, '*');
    // The keypad's button 7 types a "4". The masking set for the card-number prompt holds while it
    // is typed.
    mNumeric_Click(7);  // the keypad's "4"
    EXPECT_EQ(screen.Text(kEntryBox), "4");
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, '*');
    screen.SetTextFromView(kEntryBox, "4111");
    EntryBox_Changed();
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, '*');
    Enter("4111111111111111");
    ASSERT_EQ(Message(), "Input Card Expiry Date MMYY");
    // At the expiry prompt the box stops masking.
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, 0);
}

// ---- the request cannot be handed over: said at once, no wait ---------------------------

TEST_F(CardTest, RequestFolderThatCannotBeWrittenIsReportedAtOnce) {
    fs::remove_all(Exchange() + "/Request");
    // A plain file where the Request folder belongs, so the temporary request cannot be created.
    std::ofstream(Exchange() + "/Request") << "a file where the folder should be";
    ASSERT_TRUE(fs::is_regular_file(Exchange() + "/Request"));
    Sale();
    Swipe();
    ConfirmAmount();
    EXPECT_EQ(Message(), "Can Not Open Temporary Request File");
    EXPECT_EQ(program.card.LastStatus(), card::FileStatus::RequestNotWritten);
    // The failure comes before any tender is posted and before the timer starts.
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_FALSE(timers.Running(TimerId::Credit));
}

TEST_F(CardTest, RenameRefusedIsReportedAtOnceAndTheTemporaryFileRemoved) {
    // A non-empty directory at the .REQ path makes renaming the temporary file over it fail.
    fs::create_directories(FileOf(".REQ") + "/in-the-way");
    Sale();
    Swipe();
    ConfirmAmount();
    EXPECT_EQ(Message(), "Can Not Rename Temporary Request File");
    EXPECT_EQ(program.card.LastStatus(), card::FileStatus::RequestNotRenamed);
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(timers.Running(TimerId::Credit));
    // The refused temporary file is deleted, so the track it held is left on disk nowhere.
    EXPECT_FALSE(fs::exists(FileOf(".TMP")));
    EXPECT_TRUE(FilesHolding(kTrackSecret).empty());
}

TEST_F(CardTest, AnotherRegisterHoldingTheExchangeSaysCardProgramBusy) {
    fs::create_directories(Exchange() + "/Request");
    // Another process holding this lock makes the register give up at once instead of writing a
    // request.
    const int fd = ::open(FileOf(".LCK").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    Sale();
    Swipe();
    ConfirmAmount();
    EXPECT_EQ(Message(), "Card Program Busy, Please Try Again");
    EXPECT_EQ(TestSale().paymentCount, 0);
    // No request is written while the lock is held by someone else.
    EXPECT_FALSE(fs::exists(FileOf(".REQ")));
    ::close(fd);
}

// ---- the simulation setting --------------------------------------------------------------

TEST_F(CardTest, SimulationApprovesOnTheSecondTick) {
    // With simulation on, no card program is needed. The answer comes from the register itself
    // with a fixed reference.
    gSettings.gCardSimulate = true;
    Sale();
    Swipe();
    ConfirmAmount();
    timers.Tick(TimerId::Credit);
    // The first tick leaves the wait running. The second ends it approved.
    EXPECT_TRUE(gReg.gCardBusy);
    timers.Tick(TimerId::Credit);
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_TRUE(TestSale().cardInSale);
    EXPECT_EQ(TestSale().payments[1].reference, "\"Y103010\"");
}

// ---- what a run that ended mid-card left --------------------------------------------------

TEST_F(CardTest, LeftoversOfAnEndedRunAreLoggedShownOnceAndCleared) {
    fs::create_directories(Exchange() + "/Request");
    // A request and an answer left in the exchange folder as if the register had stopped mid-card.
    std::ofstream(FileOf(".REQ")) << "\"C1\",\"Ann\",\"\",\"4111111111111111\",\"2605B4111\",\"11.00\"\r\n";
    std::ofstream(FileOf(".ANS")) << "\"Y777777\"\r\n";
    // Card_Load reports both leftovers in separate message boxes, logs them, and deletes both
    // files.
    Cards().Card_Load();
    // Both are shown: the request may have been charged, and the answer says so.
    EXPECT_EQ(forms.boxes,
              (std::vector<std::string>{"Unanswered Card Request Left by the Last Run, Check the Card Program",
                                        "Card Answer Left by the Last Run: Y777777"}));
    EXPECT_FALSE(fs::exists(FileOf(".REQ")));
    EXPECT_FALSE(fs::exists(FileOf(".ANS")));
    const std::string log = LogText();
    EXPECT_NE(log.find("Card request left by the last run"), std::string::npos) << log;
    EXPECT_NE(log.find("approval letter Y"), std::string::npos) << log;
    // A second load finds nothing left, so no further boxes are shown.
    Cards().Card_Load();
    EXPECT_EQ(forms.boxes.size(), 2u);
}

// ---- the batch close ---------------------------------------------------------------------

TEST_F(CardTest, BatchCloseApprovedPrintsTheReport) {
    FakeCardProgram fake(Exchange(), "approve", Seen());
    ASSERT_TRUE(fake.Ready());
    PrintReadably();
    fs::create_directories(Exchange() + "/Request");
    // Card_Settlement removes a held file before the batch close starts.
    std::ofstream(FileOf(".HLD")) << "held";
    PrinterCapture cap;
    Cards().Card_Settlement(TestSale());
    EXPECT_TRUE(gReg.gCardBusy);
    EXPECT_FALSE(fs::exists(FileOf(".HLD")));
    // A batch close waits 300 seconds: 150 ticks at 2 seconds each.
    EXPECT_EQ(Message(), "Credit Card Processing In Progress 0 / 300");
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);
    // The batch-close request is a single "ST" field.
    EXPECT_EQ(SeenText(), "600 \"ST\"\r\n");
    EXPECT_EQ(Message(), "Settlement Successful YBATCH CLOSED 1");
    EXPECT_FALSE(gReg.gCardBusy);
    // The report prints the heading and then the answer's text as read, quotes included.
    EXPECT_NE(cap.bytes.find("Settlement Successful\r\n\"YBATCH CLOSED 1\""), std::string::npos) << cap.bytes;
    EXPECT_FALSE(fs::exists(FileOf(".REQ")));
}

// The batch close's totals panel shows the sale it is handed (the one on the
// screen), not whatever sale the register holds; the report is dated with
// the register's business date.
TEST_F(CardTest, BatchCloseShowsTheTotalsOfTheSaleItIsHanded) {
    FakeCardProgram fake(Exchange(), "approve", Seen());
    ASSERT_TRUE(fake.Ready());
    PrintReadably();
    SaleState shown;
    // A sale with 12.50 that is never put in the register. The totals panel can show 12.50 only if
    // it comes from this argument.
    shown.subtotal = Money::FromCents(1250);
    shown.total = Money::FromCents(1250);
    PrinterCapture cap;
    Cards().Card_Settlement(shown);
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 1}), "$12.50");
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 6}), "$12.50");
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);
    EXPECT_EQ(Message(), "Settlement Successful YBATCH CLOSED 1");
    EXPECT_NE(cap.bytes.find("09/Dec/2026"), std::string::npos) << cap.bytes;
    // The register's own sale is left untouched by the batch close.
    EXPECT_EQ(TestSale().total, Money());
}

TEST_F(CardTest, BatchCloseWaitsThreeSecondsMoreForEachCardOfTheDay) {
    // Twenty card sales, swiped and keyed in turn, and a last one paid in cash, each saved through
    // Sale_Save.
    for (int k = 0; k < 21; ++k) {
        TestSale() = SaleState{};
        gSaleSave = SaleSaveState{};
        sale_builder::AddLine("1001", "APPLE", 1, "1.00", "1.00");
        sale_builder::Totals("1", "0", "1");
        // Tender type "4" is Visa for the card sales and "1" is cash for the last one.
        sale_builder::AddTender(k == 20 ? "1" : "4", "1");  // the last one in cash
        if (k < 20) {
            TestSale().payments[1].entryKind = k % 2 == 0 ? CardEntry::Swiped : CardEntry::Keyed;
            TestSale().payments[1].cardNumber = "4111111111111111";
        }
        ASSERT_TRUE(Sale_Save(CurrentSale())) << Message();
    }
    TestSale() = SaleState{};
    Cards().Card_Settlement(TestSale());
    // 300 seconds plus 3 for each of the 20 card sales is 360. The cash sale adds nothing.
    EXPECT_EQ(Message(), "Credit Card Processing In Progress 0 / 360");
    // 179 ticks make 358 seconds, so the wait is still on. The 180th tick reaches 360 and times it
    // out.
    for (int k = 0; k < 179; ++k) timers.Tick(TimerId::Credit);
    EXPECT_TRUE(gReg.gCardBusy);
    timers.Tick(TimerId::Credit);
    EXPECT_EQ(program.card.LastStatus(), CardStatus::SettlementTimedOut);
}

TEST_F(CardTest, BatchCloseDeclinedPrintsTheFailure) {
    FakeCardProgram fake(Exchange(), "decline", Seen());
    ASSERT_TRUE(fake.Ready());
    PrintReadably();
    PrinterCapture cap;
    Cards().Card_Settlement(TestSale());
    ASSERT_TRUE(AnswerArrives());
    timers.Tick(TimerId::Credit);
    // A refused batch close keeps the card program's answer text in the greeting and on the
    // printed report.
    EXPECT_EQ(program.card.LastStatus(), card::FileStatus::Refused);
    EXPECT_EQ(Message().substr(0, 17), "Settlement Failed");
    EXPECT_EQ(screen.Caption(kGreeting), "NBATCH REFUSED");
    EXPECT_NE(cap.bytes.find("Settlement Failed\r\n\"NBATCH REFUSED\""), std::string::npos) << cap.bytes;
}

TEST_F(CardTest, BatchCloseTimeOutPrintsTheSecondsWaited) {
    FakeCardProgram fake(Exchange(), "silent", Seen());
    ASSERT_TRUE(fake.Ready());
    PrintReadably();
    PrinterCapture cap;
    Cards().Card_Settlement(TestSale());
    // 150 ticks at 2 seconds are the 300 seconds a batch close with no card sales waits. The
    // report prints that number of seconds.
    for (int k = 0; k < 150; ++k) timers.Tick(TimerId::Credit);
    EXPECT_EQ(program.card.LastStatus(), CardStatus::SettlementTimedOut);
    EXPECT_EQ(Message(), "Settlement Timed Out");
    EXPECT_NE(cap.bytes.find("Settlement Timed Out 300 Seconds"), std::string::npos) << cap.bytes;
}

}  // namespace
}  // namespace tarvo
