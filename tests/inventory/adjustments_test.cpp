// Stock adjustments: the .ADJ header and .ADD lines read back byte for byte
// for stock going out and coming in (signed amount and quantities, manager,
// reason, reference), the header records and the numbering of adjustments
// that follow each other; values that do not fit and a failure at every write
// leave the files and the sale as they were; the reason question, the
// adjustment mode and its cancel, reached from the Mode page's keys; the
// Total key with the program's services saves and prints the adjustment.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/fields.h"
#include "config/settings.h"
#include "data/adjustment_records.h"
#include "data/data_state.h"
#include "data/transaction_files.h"
#include "inventory/adjustments.h"
#include "inventory/document_fixture.h"
#include "inventory/inventory_service.h"
#include "log_events.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "register/program_services.h"
#include "register/prompt_line.h"
#include "register/total_key.h"
#include "register_mode_print.h"
#include "sale/modes.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using namespace document_fixture;
using sale_builder::AddLine;

// The header file (.ADJ) and the line file (.ADD) an adjustment writes; SetUp deletes both so each
// test starts without them, and the refusal tests snapshot both to show a refused or failed save
// leaves every byte as it was.
const std::vector<std::string> kAdjustmentFiles = {".ADJ", ".ADD"};

struct AdjustmentHead : AdjustmentHeadRecord {
    AdjustmentHead() : AdjustmentHeadRecord{"0000002", "20261209", "1030", "00000007", "", "7 ", "-12.5", ""} {}
};

class AdjustmentTest : public DocumentTest {
protected:
    // One manager row is added so that manager index 1 in a case resolves to "00000003". The home
    // mode is Sales, where a cancel returns. The clock fixes the header's time.
    void SetUp() override {
        DocumentTest::SetUp();
        for (const std::string& e : kAdjustmentFiles) std::filesystem::remove(FilePath(e));
        gData.ManagerTable.push_back(ManagerRow{"00000003", "33", "Bob", ""});
        gData.gManagerCount = 1;
        gSettings.gHomeMode = RegisterMode::Sales;
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
    }
    // A shortage of two lines worth 12.50, reason 7.
    static void Shortage() {
        // Subtotal 12.5 = 2 × 5 + 1.25 × 2; direction -1 makes this stock going out, so saved
        // quantities and the amount come out negative.
        TestSale().mode = RegisterMode::Adjustment;
        TestSale().adjustmentDirection = -1;
        TestSale().adjustmentReason = "7";
        AddLine("1001", "012345", 2, "5", "5");
        AddLine("1002", "ABC", 1.25, "2", "2", "box crushed", true);
        TestSale().subtotal = M("12.5");
    }
};

// ---- the records ------------------------------------------------------------------

TEST_F(AdjustmentTest, AdjustmentsAreStoredSignedByTheirDirection) {
    struct Case {
        const char* what;
        // Runs after Shortage and before the save, changing both the sale and the header it is
        // expected to produce.
        std::function<void(AdjustmentHead&)> build;  // changes to the shortage, and to its header
        std::vector<std::string> lines;
        const char* subtotalAfter;
    };
    const std::vector<Case> cases = {
        {"stock out, no manager",
         [](AdjustmentHead&) {},
         {AdjustmentLineRecord("0000002", "001", "1001", "012345", "-2"),
          AdjustmentLineRecord("0000002", "002", "1002", "ABC", "-1.25", "box crushed")},
         "-12.5"},
        {"stock in, a manager, a reference, a reason typed with blanks",
         [](AdjustmentHead& h) {
             // Direction +1 stores quantities and amount unsigned, as "2", "1.25" and "12.5".
             TestSale().adjustmentDirection = 1;
             TestSale().adjustmentReason = " 4 ";
             TestSale().saleReference = "Shelf 4 recount";
             // Index 1 is the manager row SetUp added, so the header's manager field reads
             // "00000003".
             gReg.gManagerIndex = 1;
             h.amount = "12.5";
             // " 4 " is trimmed and then padded to the two reason columns, giving "4 ".
             h.reason = "4 ";
             h.manager = "00000003";
             h.reference = "Shelf 4 recount";
         },
         {AdjustmentLineRecord("0000002", "001", "1001", "012345", "2"),
          AdjustmentLineRecord("0000002", "002", "1002", "ABC", "1.25", "box crushed")},
         "12.5"},
        {"stock out with a returned line, a reason longer than its columns, saved at 09:05",
         [this](AdjustmentHead& h) {
             // A returned line already negative is flipped again by the outgoing direction: -(-3)
             // is stored as "3".
             TestSale().lines[1].quantity = -3;
             // Three characters against two columns: "123" is cut to "12".
             TestSale().adjustmentReason = "123";
             // The hour is kept with its leading zero, so the time field is "0905".
             clock.Set(LocalTime{2026, 12, 9, 9, 5, 0});
             h.reason = "12";
             h.time = "0905";
         },
         {AdjustmentLineRecord("0000002", "001", "1001", "012345", "3"),
          AdjustmentLineRecord("0000002", "002", "1002", "ABC", "-1.25", "box crushed")},
         "-12.5"},
        {"stock out worth nothing",
         [](AdjustmentHead& h) {
             // A zero amount going out is stored as "0", with no minus sign.
             TestSale().subtotal = M("0");
             h.amount = "0";
         },
         {AdjustmentLineRecord("0000002", "001", "1001", "012345", "-2"),
          AdjustmentLineRecord("0000002", "002", "1002", "ABC", "-1.25", "box crushed")},
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown and SetUp give each case fresh files, so every case again expects document
        // 0000002 and counts 2 and 3.
        TearDown();
        SetUp();
        Shortage();
        AdjustmentHead head;
        c.build(head);
        ASSERT_TRUE(Adjustment_Save(CurrentSale())) << MessageLine();

        // The first record of each file holds the number of its last record, padded with blanks: 2
        // in .ADJ (count plus one header) and 3 in .ADD (count plus two lines).
        const auto adj = Records(".ADJ", 90);
        ASSERT_EQ(adj.size(), 2u);
        EXPECT_EQ(adj[0], "2" + Blanks(70));
        EXPECT_EQ(adj[1], head.Record());
        EXPECT_EQ(adj[1].size(), 88u);
        const auto add = Records(".ADD", 80);
        ASSERT_EQ(add.size(), 3u);
        EXPECT_EQ(add[0], "3" + Blanks(50));
        EXPECT_EQ(std::vector<std::string>(add.begin() + 1, add.end()), c.lines);
        EXPECT_EQ(add[1].size(), 76u);
        // The amount keeps its stored sign; the reason its stored form.
        EXPECT_EQ(TestSale().subtotal, M(c.subtotalAfter));
        EXPECT_EQ(TestSale().adjustmentReason, head.reason);
        EXPECT_EQ(gData.gLastAdjustmentRecord, 2);
        EXPECT_EQ(gData.gLastAdjustmentLineRecord, 3);
        EXPECT_EQ(gSaleSave.gPrintRecordNo, 2);
        // Both files must be closed again after a successful save.
        EXPECT_FALSE(gData.adjustments.IsOpen() || gData.adjustmentLines.IsOpen());
    }
}

TEST_F(AdjustmentTest, TheNextAdjustmentTakesTheNextNumbers) {
    Shortage();
    ASSERT_TRUE(Adjustment_Save(CurrentSale()));
    // Both the sale and the save state are reset, as they would be between two real adjustments.
    TestSale() = SaleState{};
    gSaleSave = SaleSaveState{};
    Shortage();
    // With an item count of 1 only the first line is written, so .ADD grows by one record, to
    // count 4.
    TestSale().itemCount = 1;
    ASSERT_TRUE(Adjustment_Save(CurrentSale()));
    const auto adj = Records(".ADJ", 90);
    ASSERT_EQ(adj.size(), 3u);
    EXPECT_EQ(adj[0], "3" + Blanks(70));
    EXPECT_EQ(adj[2].substr(0, 9), "0000003 0");
    const auto add = Records(".ADD", 80);
    ASSERT_EQ(add.size(), 4u);
    EXPECT_EQ(add[0], "4" + Blanks(50));
    EXPECT_EQ(add[3], AdjustmentLineRecord("0000003", "001", "1001", "012345", "-2"));
    EXPECT_EQ(gSaleSave.gPrintRecordNo, 3);
}

// ---- refusals and failures -------------------------------------------------------------

class AdjustmentRefusalTest : public AdjustmentTest {
protected:
    // One adjustment is saved first, so every refusal test starts with files on disk and counters
    // at 2 and 3; ExpectUnsaved checks that the counters stay there.
    void SetUp() override {
        AdjustmentTest::SetUp();
        Shortage();
        ASSERT_TRUE(Adjustment_Save(CurrentSale()));
        Next();
    }
    static void Next() {
        TestSale() = SaleState{};
        gSaleSave = SaleSaveState{};
        Shortage();
    }
    static void ExpectUnsaved() {
        // Still the positive 12.5 and the line's quantity 2, so a refused save has not signed
        // anything in the sale.
        EXPECT_EQ(TestSale().subtotal, M("12.5"));  // not signed
        EXPECT_EQ(TestSale().itemCount, 2);
        EXPECT_EQ(TestSale().lines[1].quantity, 2);
        EXPECT_EQ(gSaleSave.gPrintRecordNo, 0);
        EXPECT_EQ(gData.gLastAdjustmentRecord, 2);
        EXPECT_EQ(gData.gLastAdjustmentLineRecord, 3);
    }
};

TEST_F(AdjustmentRefusalTest, AValueThatDoesNotFitItsColumnsOnceSignedSavesNothing) {
    struct Case {
        const char* what;
        void (*spoil)();
        const char* message;
    };
    const Case cases[] = {
        // 8 characters coming in, 9 going out.
        {"quantity", [] { TestSale().lines[2].quantity = 12345678; },
         "Adjustment Not Saved: Quantity of Line 2 Too Large"},
        {"amount", [] { TestSale().subtotal = M("123456.78"); }, "Adjustment Not Saved: Amount Too Large"},
        {"direction", [] { TestSale().adjustmentDirection = 0; }, "Adjustment Not Saved: No Direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Next rebuilds an untouched shortage before each case, so only the one value being
        // spoiled differs.
        Next();
        c.spoil();
        const Money subtotal = TestSale().subtotal;
        const Snapshot files = Files(kAdjustmentFiles);
        EXPECT_FALSE(Adjustment_Save(CurrentSale()));
        EXPECT_EQ(Files(kAdjustmentFiles), files);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(TestSale().subtotal, subtotal);
        EXPECT_EQ(gData.gLastAdjustmentRecord, 2);
    }
    // The same values fit coming in.
    Next();
    TestSale().adjustmentDirection = 1;
    TestSale().lines[2].quantity = 12345678;
    TestSale().subtotal = M("123456.78");
    ASSERT_TRUE(Adjustment_Save(CurrentSale())) << MessageLine();
    EXPECT_EQ(Records(".ADJ", 90)[2].substr(39, 9), "123456.78");
    EXPECT_EQ(Records(".ADD", 80)[4].substr(38, 8), "12345678");
}

TEST_F(AdjustmentRefusalTest, MoreLinesThanADocumentHoldsSaveNothing) {
    Next();
    // One line over the 400 a document holds; besides the message, the refusal is written to the
    // terminal's log.
    TestSale().itemCount = 401;
    const Snapshot files = Files(kAdjustmentFiles);
    EXPECT_FALSE(Adjustment_Save(CurrentSale()));
    EXPECT_EQ(Files(kAdjustmentFiles), files);
    EXPECT_EQ(MessageLine(), "Adjustment Not Saved: 401 Lines, 400 at Most");
    EXPECT_NE(LogText(dir.Read("Files/1234567.LOG"))
                  .find("Adjustment_Save: 401 Lines, 400 at Most; Adjustment not saved"),
              std::string::npos);
    EXPECT_EQ(TestSale().subtotal, M("12.5"));
}

TEST_F(AdjustmentRefusalTest, FilesThatCannotBeOpenedSaveNothing) {
    const std::string adj = Bytes(".ADJ");
    // A folder put in place of .ADD cannot be opened as a file, so the save stops before writing
    // and .ADJ keeps its bytes.
    std::filesystem::remove(FilePath(".ADD"));
    std::filesystem::create_directory(FilePath(".ADD"));
    EXPECT_FALSE(Adjustment_Save(CurrentSale()));
    EXPECT_EQ(MessageLine(), "Adjustment Not Saved: Adjustment Files Cannot Be Opened");
    EXPECT_EQ(Bytes(".ADJ"), adj);
    EXPECT_EQ(TestSale().subtotal, M("12.5"));
    EXPECT_EQ(gSaleSave.gPrintRecordNo, 0);
    EXPECT_FALSE(gData.adjustments.IsOpen() || gData.adjustmentLines.IsOpen());
}

TEST_F(AdjustmentRefusalTest, AFailureAtAnyWritePutsEveryFileBack) {
    // Every write in turn is made to fail. After each failure Next rebuilds the sale, and the
    // message, ExpectUnsaved and the untouched files are checked. The last callback expects the
    // amount signed to -12.5, as a save that goes through leaves it.
    ExpectEveryFailedWritePutsTheFilesBack(
        kAdjustmentFiles, 8, [] { return Adjustment_Save(CurrentSale()); }, [this] { Next(); },
        "Adjustment Not Saved: Error Writing the Adjustment Files", [this] { ExpectUnsaved(); },
        [] { EXPECT_EQ(TestSale().subtotal, M("-12.5")); });
}

TEST_F(AdjustmentRefusalTest, AnAdjustmentKilledBeforeAnyWriteIsWhollyThereOrNotAndTheNextFollowsOn) {
    // Each file is paired with the counter of its last record, so the helper can check that a
    // killed save is either fully present in both files or absent from both, and that the next
    // save continues from there.
    ExpectKilledSavesWhollyThereOrNot(
        kAdjustmentFiles, Open_Fileadjustment,
        {{&DataState::adjustments, &DataState::gLastAdjustmentRecord},
         {&DataState::adjustmentLines, &DataState::gLastAdjustmentLineRecord}},
        [] { return Adjustment_Save(CurrentSale()); }, [this] { Next(); }, {1, 2});
}

// ---- the reason question, the mode and its cancel ---------------------------------------

TEST_F(AdjustmentTest, PrepareAsksTheReasonUnderTheReasonList) {
    // Language 2 changes the question to French, while the reason list stays the same.
    gSettings.gLanguage = 2;  // the list is the same in every language; the question is not
    // The entry box is cleared by Prepare, so the reason is typed into an empty box.
    screen.SetText(kEntryBox, "12");
    Adjustment_Prepare();
    // The panel's caption is what the window draws on it.
    EXPECT_EQ(screen.Caption(kGreeting),
              " 1  Breakage\r2  Damaged\r3  Expired\r4  Physical Count\r5  Samples to Clients\r"
              "6  Samples to Salesmen\r7  Shortage\r8  Theft\r9  Other");
    EXPECT_EQ(svc.calls, (std::vector<std::string>{"MessageWithEnterToEnd_Show", "PromptInCIA_Show(9)"}));
    EXPECT_EQ(gReg.gPromptLine, 9);
    EXPECT_EQ(MessageLine(), "Choisir la Raison l'Ajustement du Stock");
    EXPECT_EQ(screen.Text(kEntryBox), "");
    EXPECT_FALSE(screen.Visible(ControlId{Control::Title_Total, 0}));  // the receipt is hidden

    gSettings.gLanguage = 1;
    Adjustment_Prepare();
    EXPECT_EQ(MessageLine(), "Select Reason for Stock Adjustment");
}

TEST_F(AdjustmentTest, StartEntersTheAdjustmentMode) {
    TestSale().mode = RegisterMode::Sales;
    screen.SetText(kMessageLine, "Select Reason for Stock Adjustment");
    // Starting writes no service calls; it only switches the mode, clears the question and shows
    // the receipt again.
    Adjustment_Start(CurrentSale());
    EXPECT_EQ(TestSale().mode, RegisterMode::Adjustment);
    EXPECT_TRUE(svc.calls.empty());
    EXPECT_EQ(screen.Text(ControlId{Control::Txt_Mode, 0}), "Mode: Adjustment");
    EXPECT_EQ(MessageLine(), "");
    EXPECT_TRUE(screen.Visible(ControlId{Control::Title_Total, 0}));
}

TEST_F(AdjustmentTest, CancelGoesHomeWithBothNotices) {
    gSettings.gHomeMode = RegisterMode::Sales;
    TestSale().mode = RegisterMode::Adjustment;
    // A line in the sale shows that the cancel throws it away.
    AddLine("1001", "012345", 3, "0", "0");
    Adjustment_Cancel(CurrentSale());
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    // A new, empty sale in the home mode.
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(TestSale().lines[1].key, "");
    EXPECT_EQ(screen.Text(ControlId{Control::Txt_Mode, 0}), "Mode: Sales");
    EXPECT_EQ(MessageLine(), "Stock Adjustment Terminated");
    EXPECT_EQ(screen.Text(kTimedBox), "OPERATION CANCELED");
    EXPECT_TRUE(screen.Visible(kTimedBox));
    EXPECT_TRUE(timers.Running(TimerId::Message));
    // Nothing is written on cancel.
    EXPECT_FALSE(std::filesystem::exists(FilePath(".ADJ")));
}

// The Mode page's shortage and overage keys, the reason answered on the real
// prompt line, into the real inventory documents.
class AdjustmentKeysTest : public AdjustmentTest {
protected:
    void SetUp() override {
        // The real inventory documents and the real prompt line are wired in, so the Mode page
        // keys and the answers run through the same path the program uses.
        AdjustmentTest::SetUp();
        Reg().services.inventory = &inventory;
        Reg().services.prompt = &prompt;
        // The Mode page keys start an adjustment only from the Sales mode.
        TestSale().mode = RegisterMode::Sales;
    }
    void Answer(const std::string& text) {
        screen.SetText(kEntryBox, text);
        // Typing into the entry box and entering it answers the pending prompt-line question.
        PromptInCIA_Enter(CurrentSale());
    }
    InventoryDocuments inventory;
    PromptLine prompt;
};

TEST_F(AdjustmentKeysTest, TheReasonAnswerStartsOrCancelsTheAdjustment) {
    struct Case {
        int key;
        const char* answer;
        std::int16_t direction;
        RegisterMode mode;
        const char* reason;
    };
    // Key 14 asks for stock going out (-1) and key 15 for stock coming in (+1). Only an answer
    // from 1 to 9, one entry of the reason list, starts the adjustment. "10", "0", "a" and an
    // empty answer cancel back to Sales.
    const Case cases[] = {
        {14, "9", -1, RegisterMode::Adjustment, "9"}, {15, "1", 1, RegisterMode::Adjustment, "1"},
        {14, "10", -1, RegisterMode::Sales, ""},      {14, "0", -1, RegisterMode::Sales, ""},
        {15, "a", 1, RegisterMode::Sales, ""},        {14, "", -1, RegisterMode::Sales, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " answered \"" + c.answer + "\"");
        // The direction is set when the key is pressed, before the answer, so each case starts
        // from a reset sale.
        TestSale() = SaleState{};
        TestSale().mode = RegisterMode::Sales;
        Mode_Process(CurrentSale(), c.key);
        EXPECT_EQ(TestSale().adjustmentDirection, c.direction);
        EXPECT_EQ(gReg.gPromptLine, 9);
        EXPECT_EQ(MessageLine(), "Select Reason for Stock Adjustment");
        EXPECT_TRUE(screen.Visible(kGreeting));  // the reasons stay in sight until answered
        Answer(c.answer);
        EXPECT_FALSE(screen.Visible(kGreeting));
        EXPECT_EQ(TestSale().mode, c.mode);
        EXPECT_EQ(TestSale().adjustmentReason, c.reason);
        if (c.mode == RegisterMode::Sales) {
            EXPECT_EQ(screen.Text(kTimedBox), "OPERATION CANCELED");
        }
    }
}

TEST_F(AdjustmentKeysTest, TheKeyAgainInTheAdjustmentModeCancelsIt) {
    Mode_Process(CurrentSale(), 14);
    Answer("3");
    ASSERT_EQ(TestSale().mode, RegisterMode::Adjustment);
    // Key 15 cancels an adjustment started with key 14, so either key pressed in the adjustment
    // mode ends it.
    Mode_Process(CurrentSale(), 15);
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_EQ(MessageLine(), "Stock Adjustment Terminated");
    // Cancel on the question is an empty answer.
    Mode_Process(CurrentSale(), 14);
    PromptInCIA_Cancel(CurrentSale());
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_EQ(screen.Text(kTimedBox), "OPERATION CANCELED");
}

// ---- the Total key -----------------------------------------------------------------------

class AdjustmentTotalKeyTest : public AdjustmentTest {
protected:
    void SetUp() override {
        AdjustmentTest::SetUp();
        // The program's real services, readable printer codes and a printer on Com1 let the
        // printout be captured and read. The terminal number appears in the printed document
        // number.
        Reg().services = program.Set();
        print_golden::UseReadableCodes();
        gSettings.gPrinterType = PrinterType::Com1;
        gTerminalNumber = "1234567";
        TwoProducts(dir);
    }
    void TearDown() override {
        // The capture is ended and the printer turned off before the base teardown, so the next
        // test neither prints nor captures.
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        AdjustmentTest::TearDown();
    }
    ProgramServices program;
};

TEST_F(AdjustmentTotalKeyTest, TotalSavesTheAdjustmentAndPrintsIt) {
    Shortage();
    PrinterCapture cap;
    // Total is the path that both saves and prints the adjustment; the header must match the
    // default expected one.
    mTotalRegister_Click(CurrentSale());

    EXPECT_TRUE(gSaleSave.gSaleFinished);
    const auto adj = Records(".ADJ", 90);
    ASSERT_EQ(adj.size(), 2u);
    EXPECT_EQ(adj[1], AdjustmentHead{}.Record());
    EXPECT_EQ(Records(".ADD", 80).size(), 3u);
    EXPECT_EQ(gSaleSave.gPrintRecordNo, 2);
    // The printout is the adjustment just saved.
    for (const char* shown :
         {"Document Number:  1234567 0000002", "Reason:   Shortage", "Apple                         -2",
          "Book                          -1.25", "Total: $      -12.50"})
        EXPECT_NE(cap.bytes.find(shown), std::string::npos) << shown << "\n" << cap.bytes;
}

TEST_F(AdjustmentTotalKeyTest, AnAdjustmentThatCannotBeSavedStaysOpen) {
    Shortage();
    // An amount that does not fit once it is signed makes the save fail.
    TestSale().subtotal = M("123456.78");
    PrinterCapture cap;
    mTotalRegister_Click(CurrentSale());

    // A failed save leaves the sale unfinished and still in the adjustment mode. Nothing is
    // printed, .ADJ keeps only its count record, and Total stays enabled for another try.
    EXPECT_FALSE(gSaleSave.gSaleFinished);
    EXPECT_EQ(MessageLine(), "Adjustment Not Saved: Amount Too Large");
    EXPECT_EQ(Records(".ADJ", 90).size(), 1u);
    EXPECT_TRUE(cap.bytes.empty());
    EXPECT_TRUE(screen.Enabled(ControlId{Control::mTotalRegister, 0}));
    EXPECT_EQ(TestSale().subtotal, M("123456.78"));
    EXPECT_EQ(TestSale().mode, RegisterMode::Adjustment);
}

}  // namespace
}  // namespace tarvo
