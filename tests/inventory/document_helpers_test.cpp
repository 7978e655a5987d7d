// The document helpers: the Total and Payment key captions, the product
// figures of a purchase line, the cancelled sale with its journal record
// (written by the real cash office), and the command file with the session
// that sends it (a recording office in place of the back office).
#include "inventory/document_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/store_fixture.h"
#include "inventory/inventory_service.h"
#include "log_events.h"
#include "office/journal_reader.h"
#include "office/office_service.h"
#include "platform/files.h"
#include "print/count_tickets.h"
#include "print/printer_output.h"
#include "register/register_fixture.h"
#include "register/special_page.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// The Total key's control, read beside the Payment key's in the caption test; both captions change
// together.
const ControlId kTotalKey{Control::mTotalRegister, 0};

// Gives each test a terminal folder of its own, so the journal, command file and program log all
// land under `dir`.
class DocumentHelpersTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path());
    }
    // Resets the shared data and closes the program log, which writes into this test's folder,
    // before the register fixture is torn down.
    void TearDown() override {
        Data_Reset(gData);
        ProgramLog().Close();
        RegisterTest::TearDown();
    }
    std::string MessageLine() const { return screen.Text(kMessageLine); }
    // The program log of terminal 1234567 in the test folder, read back as text.
    std::string Log() const { return LogText(dir.Read("Files/1234567.LOG")); }
    TestDir dir;
};

// ---- Total and Payment keys -----------------------------------------------------------------

TEST_F(DocumentHelpersTest, TotalAndPaymentCaptionsByLanguageHintsAndRefund) {
    struct Case {
        int language, hints;
        const char* total;
        KeyPage page;
        const char* totalKey;
        const char* paymentKey;
    };
    const Case cases[] = {
        {1, 1, "5", KeyPage::Department1, "Total\rF1", "Payment\rF2"},
        {1, 1, "-5", KeyPage::Department1, "Credit\rF1", "Refund\rF2"},
        {1, 0, "0", KeyPage::Department1, "Total", "Payment"},
        {1, 0, "-5", KeyPage::Department1, "Credit\rNote", "Refund"},
        {2, 1, "5", KeyPage::Department1, "Total\rF1", "Paiement\rF2"},
        {2, 1, "-5", KeyPage::Department1, "Credit\rF1", "Rembourse\rF2"},
        {2, 0, "5", KeyPage::Department1, "Total", "Paiement"},
        {2, 0, "-5", KeyPage::Department1, "Note de\rCredit", "Rembourse"},
        // On the payment page a negative total is paid out as usual.
        {1, 0, "-5", KeyPage::Payment, "Total", "Payment"},
        {2, 1, "-5", KeyPage::Payment, "Total\rF1", "Paiement\rF2"},
        {1, 0, "-5", KeyPage::Mode, "Credit\rNote", "Refund"},
    };
    // Each case sets language, hints and key page, then lets Total_UpdateCaption choose captions
    // from the sign of the total: on a department or mode page a negative total turns Total into
    // Credit (Note) and Payment into Refund. For example, language 2, no hints, -5 gives "Note
    // de\rCredit" and "Rembourse". With hints on, "\rF1" and "\rF2" are added. On the payment page
    // the sign is ignored, and a zero total reads as Total.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.hints) + " " + c.total + " page " +
                     std::to_string(static_cast<int>(c.page)));
        gSettings.gLanguage = static_cast<std::int16_t>(c.language);
        gSettings.gKeyboardHints = static_cast<std::int16_t>(c.hints);
        gReg.gKeyPage = c.page;
        Total_UpdateCaption(*Money::Parse(c.total));
        EXPECT_EQ(screen.Caption(kTotalKey), c.totalKey);
        EXPECT_EQ(screen.Caption(kPaymentKey), c.paymentKey);
    }
    // Another language keeps what the keys show.
    gSettings.gLanguage = 3;
    // The last case left "Credit\rNote" and "Refund"; with language 3 a zero total, which would
    // otherwise give Total and Payment, changes neither caption.
    Total_UpdateCaption(Money());
    EXPECT_EQ(screen.Caption(kTotalKey), "Credit\rNote");
    EXPECT_EQ(screen.Caption(kPaymentKey), "Refund");
}

// ---- product figures -----------------------------------------------------------------------

class ProductInfoTest : public DocumentHelpersTest {
protected:
    void SetUp() override {
        DocumentHelpersTest::SetUp();
        TestSale().itemCount = 2;
        TestSale().lines[2].description = "Garden hose";
        TestSale().lines[2].unitPrice = *Money::Parse("1234.5");
        record = Fixed(273, {{180, "  12"},
                             {190, "5"},
                             {200, "20261224"},
                             {230, "1234.567"},
                             {240, "8.1"},
                             {250, "Aisle 3"},
                             {264, "2"}});
    }
    std::string Panel() const { return screen.Text(kMessageBox); }
    std::string record;  // the product record of the line just added
};

TEST_F(ProductInfoTest, FiguresOfTheProductJustAdded) {
    struct Case {
        int cashier;
        const char* costLine;
    };
    // The first cashier of the table sees the first cost, the second the
    // other; nobody else sees a cost.
    const Case cases[] = {{1, "Cost: 1,234.57\r\n"}, {2, "Cost: 8.10\r\n"}, {3, ""}, {0, ""}};
    // Cashier index 1 sees the first cost, 1234.567 rounded to 1,234.57, and index 2 sees the
    // second, 8.1 as 8.10. Index 3, past the table, and 0 get no cost line at all, not even an
    // empty label. The stock "  12" shows without its leading blanks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cashier);
        gReg.gCashierIndex = c.cashier;
        // Hidden first, so the visibility check proves the call shows the panel again for every
        // case.
        screen.Show(kMessageBox, false);
        Product_Display_Info(TestSale().lines[2], record);
        EXPECT_EQ(Panel(), std::string("\r\n\r\nGarden hose\r\n\r\n") + c.costLine +
                               "Price: 1,234.50\r\n\r\n"
                               "Stock: 12\r\n"
                               "On Order: 5 20261224\r\n"
                               "Committed: 2\r\n"
                               "Location: Aisle 3");
        EXPECT_TRUE(screen.Visible(kMessageBox));
        EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Panel);
    }
}

TEST_F(ProductInfoTest, AShortRecordShowsEveryLabelEmptyButThePrice) {
    gReg.gCashierIndex = 1;
    gSettings.gLanguage = 2;
    // Cut to 250 characters, the record is shorter than the 273 a product record has. Even the
    // fields that still fit, such as stock at column 180, come out empty; only the price, taken
    // from the sale line, is filled. Language 2 gives the French labels.
    record.resize(250);
    Product_Display_Info(TestSale().lines[2], record);
    EXPECT_EQ(Panel(), "\r\n\r\nGarden hose\r\n\r\n"
                       "Cout: \r\n"
                       "Prix: 1,234.50\r\n\r\n"
                       "Qte Stock: \r\n"
                       "Sur Commande:  \r\n"
                       "R\xE9serv\xE9: \r\n"
                       "Emplacment: ");
}

// ---- cancelled sale --------------------------------------------------------------------------

class SaleCancelTest : public DocumentHelpersTest {
protected:
    // One cashier (00000017) and one manager (42) are set up, the default client is loaded and the
    // sale holds two lines, so a cancel has something to clear.
    void SetUp() override {
        DocumentHelpersTest::SetUp();
        Reg().services = &sale;
        Reg().services.office = &office;
        Reg().services.inventory = &inventory;
        gData.CashierTable.push_back(CashierRow{"00000017", "1111", "Demo", 1});
        gData.gCashierCount = 1;
        gData.ManagerTable.push_back(ManagerRow{"42", "9999", "Boss", "111111111"});
        gData.gManagerCount = 1;
        gReg.gCashierIndex = 1;
        gReg.gBusinessDate = "20261209";
        DefaultClient_Load();
        TestSale().itemCount = 2;
        screen.SetText(kModeBox, "");
    }
    // A new sale shows its mode; the mode box is emptied before each cancel.
    const ControlId kModeBox{Control::Txt_Mode, 0};
    RegisterServices sale;
    // The real cash office, which writes the journal record the cancel leaves.
    CashOffice office;
    InventoryDocuments inventory;
};

TEST_F(SaleCancelTest, TheJournalRecordThenANewSale) {
    struct Case {
        int manager;
        std::string record;
    };
    // Each record is 48 characters: the business date, the clock's time 1030, "S0", the manager
    // number padded to 8 (blanks when no manager is chosen), the cashier number and 18 blanks.
    const Case cases[] = {
        {0, "202612091030S0" + std::string(8, ' ') + "00000017" + std::string(18, ' ')},
        {1, "202612091030S0" + std::string("42      ") + "00000017" + std::string(18, ' ')},
    };
    std::int64_t expected = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manager);
        TestSale().itemCount = 2;
        gReg.gManagerIndex = c.manager;
        screen.SetText(kModeBox, "");
        // A message is shown first, so the empty message line afterwards proves the cancel clears
        // it.
        MessageLine_Show("Cancel the sale?", 0);
        Sale_Cancel(CurrentSale());
        ASSERT_EQ(c.record.size(), 48u);
        EXPECT_EQ(JournalRecord(expected), c.record);
        // Record 1 is the journal's header and holds the count of records. The first cancel adds
        // record 2 and the header reads "2", the second adds record 3 and the header reads "3".
        EXPECT_EQ(JournalRecord(1), std::to_string(expected) + std::string(40, ' '));
        // A new sale: no lines, the default client, the mode shown.
        EXPECT_EQ(TestSale().itemCount, 0);
        EXPECT_EQ(TestSale().clientName, "Cash Customer");
        EXPECT_EQ(screen.Text(kModeBox), "Mode: Sales");
        EXPECT_EQ(MessageLine(), "");
        ++expected;
    }
}

TEST_F(SaleCancelTest, AJournalThatCannotBeWrittenKeepsTheSale) {
    gData.stamps.WaitAll();  // a working file's stamp may still be on its way to Data/
    // Putting a plain file where the Data folder was makes the journal write fail; the sale then
    // keeps its two lines and no new sale is started.
    std::filesystem::remove_all(dir / "Data");
    dir.Write("Data", "not a folder");
    Sale_Cancel(CurrentSale());
    EXPECT_EQ(screen.Text(kModeBox), "");  // no new sale
    EXPECT_EQ(TestSale().itemCount, 2);
    EXPECT_EQ(MessageLine(), "Error: Sale Not Cancelled - See Log");
    EXPECT_NE(Log().find("Sale_Cancel: the activity record was not written, the sale is kept"), std::string::npos);
}

// The Special page's cancel key, with no manager asked for.
TEST_F(SaleCancelTest, TheSpecialPagesCancelKey) {
    gSettings.gSystemOption515 = false;
    // Key 14 of the Special page cancels the sale. Characters 12 and 13 of the record follow the
    // 8-digit date and the 4-digit time, which is where "S0" stands.
    Special_Process(CurrentSale(), 14);
    EXPECT_EQ(JournalRecord(2).substr(12, 2), "S0");
    EXPECT_EQ(screen.Text(kModeBox), "Mode: Sales");  // a new sale
    EXPECT_EQ(TestSale().itemCount, 0);
}

// ---- command file ----------------------------------------------------------------------------

// The back office's session as the cash office runs it: what it was asked
// for, and the command file it found to send.
class RecordingOffice : public RegisterServices {
public:
    // Counts the session and records its mode and whether it was hidden. It reads the .CMD file as
    // it stands at that moment, "(none)" when it can't be read, so a test sees what was sent. It
    // then hands the configured result to the continuation.
    void Communicate(Sale&, const CommRequest& request, std::function<void(const CommOutcome&)> then) override {
        ++sessions;
        mode = request.mode;
        hidden = request.hidden;
        if (!ReadWholeFile(gConstants.paths.gFilesPath + ".CMD", fileSent)) fileSent = "(none)";
        if (then) then(CommOutcome{result, false});
    }
    CommResult result = CommResult::Done;
    int sessions = 0;
    std::optional<CommMode> mode;  // none before a session
    // Starts true, so a session asked for as visible shows up as false.
    bool hidden = true;
    std::string fileSent;
};

class CommandFileTest : public DocumentHelpersTest {
protected:
    void SetUp() override {
        DocumentHelpersTest::SetUp();
        Reg().services = &office;
        gComm = CommState{};
        gComm.gCommHidden = true;
        // A running total that is not zero, so its reset to zero shows that the count started; the
        // COM1 printer lets the start slip be captured.
        gCountRunningTotal = *Money::Parse("99.5");
        gSettings.gPrinterType = PrinterType::Com1;
        gData.CashierTable.push_back(CashierRow{"7", "77", "Ann", 1});
        gReg.gCashierIndex = 1;
    }
    void TearDown() override {
        // Turns the printer off and drops any output still pending, so nothing printed here is
        // carried into the next test.
        gSettings.gPrinterType = PrinterType::Off;
        Printer_Abandon();
        DocumentHelpersTest::TearDown();
    }
    std::string CommandFile() const { return gConstants.paths.gFilesPath + ".CMD"; }
    RecordingOffice office;
};

TEST_F(CommandFileTest, TheCommandIsWrittenPrivatelyAndSentThenTheCountStarts) {
    struct Case {
        int command;
        const char* contents;
    };
    // Command 1 writes "1\r\n"; commands 0 and 2 leave the file empty, yet the file is still
    // written and sent in a visible session.
    for (const Case& c : {Case{1, "1\r\n"}, Case{0, ""}, Case{2, ""}}) {
        SCOPED_TRACE(c.command);
        office.sessions = 0;
        gCountRunningTotal = *Money::Parse("99.5");
        PrinterCapture cap;
        CommandFile_Create(CurrentSale(), c.command);
        EXPECT_EQ(office.sessions, 1);
        EXPECT_EQ(office.mode, CommMode::CommandFile);
        EXPECT_FALSE(office.hidden);
        EXPECT_EQ(office.fileSent, c.contents);
        struct stat st {};
        ASSERT_EQ(::stat(CommandFile().c_str(), &st), 0);
        // Only the owner may read and write the command file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(MessageLine(), "Communication Completed");
        EXPECT_EQ(gCountRunningTotal, Money());
        EXPECT_NE(cap.bytes.find("Physical Inventory Count Started"), std::string::npos);
        // Drops any printer output still pending, so the next case's capture starts empty.
        Printer_Abandon();
    }
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Files"), {}), 2);  // .CMD and .LOG
}

// A failed session says why (the session's result) and prints nothing.
TEST_F(CommandFileTest, AFailedSessionSaysWhyAndPrintsNothing) {
    // Each failing result has its own message, in French for language 2. The running total stays
    // at 99.5 and the capture stays empty.
    struct Case {
        CommResult result;
        int language;
        const char* message;
    } cases[] = {
        {CommResult::NoInternet, 1, "Internet Connection Is Not Available"},
        {CommResult::NoInternet, 2, "Connexion \xE0 Internet n'Est pas Disponible"},
        {CommResult::NoLogin, 1, "Unable to Connect to QZ Server"},
        {CommResult::SendFailed, 1, "Sending to the Server Failed - See Log"},
        {CommResult::SendFailed, 2,
         "Envoi au Serveur \xC9"
         "chou\xE9 - Voir le Journal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        office.result = c.result;
        office.sessions = 0;
        gSettings.gLanguage = c.language;
        PrinterCapture cap;
        CommandFile_Create(CurrentSale(), 1);
        EXPECT_EQ(office.sessions, 1);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(gCountRunningTotal, *Money::Parse("99.5"));
        EXPECT_EQ(cap.bytes, "");
    }
}

TEST_F(CommandFileTest, AFileThatCannotBeWrittenRunsNoSession) {
    // With Files replaced by a plain file the command file can't be written, so no session is
    // started.
    std::filesystem::remove_all(dir / "Files");
    dir.Write("Files", "not a folder");
    CommandFile_Create(CurrentSale(), 1);
    EXPECT_EQ(office.sessions, 0);
    EXPECT_EQ(MessageLine(), "Error: Command File Not Written - See Log");
}

// The Mode page's count key reaches the helper through the inventory service.
TEST_F(CommandFileTest, TheServiceStartsACount) {
    InventoryDocuments inventory;
    Reg().services.inventory = &inventory;
    PrinterCapture cap;
    // Called through the service with no command number, it sends the same "1\r\n" as command 1.
    Inventory().CommandFile_Create(CurrentSale());
    EXPECT_EQ(office.fileSent, "1\r\n");
}

}  // namespace
}  // namespace tarvo
