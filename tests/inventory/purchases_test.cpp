// Purchases and purchase orders: the .PUR header and .PUL lines read back
// byte for byte (the price columns by the three question settings, with the
// answers typed on the real prompt line; status, type and back-order codes;
// purchase or purchase order), the header records and the numbering of
// purchases that follow each other; values that do not fit and a failure at
// every write leave the files and the sale as they were; the entry from the
// Mode page's keys through the vendor list, the header page and the demo
// store's vendor shown on the information panel, the questions and the
// cancel; the Total key with the program's services saves and prints it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/fields.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "inventory/document_fixture.h"
#include "inventory/inventory_service.h"
#include "inventory/purchases.h"
#include "log_events.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "register/line_entry.h"
#include "register/program_services.h"
#include "register/prompt_line.h"
#include "register/total_key.h"
#include "register_mode_print.h"
#include "sale/modes.h"
#include "sale/pending_request.h"
#include "sale/sale.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "sale/sale_service.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using namespace document_fixture;
using sale_builder::AddLine;

// The two purchase files every test here removes, snapshots and compares. .PUR holds the headers
// and .PUL holds the lines. In each file the first record holds the record count: after one save
// it reads "2" in .PUR and "3" in .PUL.
const std::vector<std::string> kPurchaseFiles = {".PUR", ".PUL"};

// The header record a save is expected to write. The defaults are what TwoLinePurchase saves as a
// plain purchase into empty files. The number 0000002 matches the header's place in .PUR when the
// count record is counted as record 1. In the cases, flag is "2" for a purchase and "1" for a
// purchase order, and type is two columns wide, so "1" is padded to "1 ".
struct PurchaseHead {
    std::string number = "0000002", flag = "2", date = "20261209", status = "2", type = "1 ", backOrders = "2",
                cashier = "00000007", delivery, vendor = "V100", cancel, subtotal = "9", discount = "0", tax1 = "0",
                tax2 = "0", tax3 = "0", total = "9", lines = "2", orderRef, contact, tracking, comment;
    std::string Record() const {
        return Fixed(298,
                     {{1, number},      {9, "0"},       {11, flag},      {12, date},    {20, status}, {21, type},
                      {23, backOrders}, {24, cashier},  {32, delivery},  {40, vendor},  {48, cancel}, {56, subtotal},
                      {65, discount},   {74, tax1},     {83, tax2},      {92, tax3},    {101, total}, {110, lines},
                      {113, orderRef},  {133, contact}, {163, tracking}, {183, comment}});
    }
};

// The expected .PUL record of 88 columns. Quantity, retail and cost each get nine columns (39-47,
// 48-56, 57-65), which is the width the refusal cases overflow. Column 86 holds "1" when a note is
// given and "0" otherwise, so a line without a note still writes that column.
std::string PurchaseLine(const std::string& number, const std::string& line, const std::string& product,
                         const std::string& key, const std::string& qty, const std::string& retail,
                         const std::string& cost, const std::string& note = "") {
    return Fixed(88, {{1, number},
                      {8, line},
                      {11, product},
                      {19, key},
                      {39, qty},
                      {48, retail},
                      {57, cost},
                      {66, note},
                      {86, note.empty() ? "0" : "1"}});
}

// The demo store's vendors, loaded as the register loads them.
void DemoVendors(const TestDir& dir) {
    // Overwrites any earlier copy, so repeated calls in one test are allowed. The file stem is the
    // same as that of the .PRD and .LOG files used below, and Parse_Filevendor then reads it into
    // the vendor globals.
    std::filesystem::copy_file(std::string(TARVO_SOURCE_DIR) + "/demo/Files/1234567.VND", dir / "Files/1234567.VND",
                               std::filesystem::copy_options::overwrite_existing);
    Parse_Filevendor();
}

class PurchaseTest : public DocumentTest {
protected:
    // Starts each test with no purchase files, Sales as the home mode, and only the cost question
    // switched on. The price columns depend on these settings, so the expected records below
    // assume them unless a case changes them.
    void SetUp() override {
        DocumentTest::SetUp();
        for (const std::string& e : kPurchaseFiles) std::filesystem::remove(FilePath(e));
        gSettings.gHomeMode = RegisterMode::Sales;
        gSettings.gAskPurchaseCost = true;
        gSettings.gAskPurchasePrice = false;
        gSettings.gAskPurchaseComment = false;
    }
    // A purchase from V100: 2 x 012345 at a cost of 4.50 (retail 9.99), and
    // a line without prices with a note.
    static void TwoLinePurchase() {
        TestSale().mode = RegisterMode::Purchase;
        TestSale().purchaseIsOrder = false;
        TestSale().purchaseVendor = "V100";
        AddLine("1001", "012345", 2, "9.99", "4.5");
        AddLine("1002", "ABC", 1, "0", "0", "rush order", true);
        TestSale().subtotal = M("9");
        TestSale().total = M("9");
    }
};

// ---- the records ------------------------------------------------------------------

TEST_F(PurchaseTest, HeadersAreStoredColumnForColumn) {
    // Each case changes the sale and the expected header together, and names the message the save
    // must show.
    struct Case {
        const char* what;
        std::function<void(PurchaseHead&)> build;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a purchase: no type, no status, back orders allowed", [](PurchaseHead&) {}, "PURCHASE 0000002"},
        {"a purchase order with every header field",
         [](PurchaseHead& h) {
             // A fully filled order. Each sale field lands in its own header column: docPriority
             // gives status, docType gives type, docCancelBackOrders gives back orders,
             // docSupplyMethod gives contact and docDeliveryMethod gives tracking. The discount of
             // .9 is written with a sign, as "-.9".
             TestSale().purchaseIsOrder = true;
             TestSale().docPriority = "1";
             TestSale().docType = "4";
             TestSale().docCancelBackOrders = "1";
             TestSale().docDeliveryDate = "20261224";
             TestSale().docCancelDate = "20270115";
             TestSale().docVendorOrderNo = "PO-77";
             TestSale().docSupplyMethod = "Jane Roe";
             TestSale().docDeliveryMethod = "TRK-9";
             TestSale().docComment = "call before delivery";
             TestSale().saleDiscount = M(".9");
             TestSale().tax1 = M(".45");
             TestSale().total = M("8.55");
             h.flag = "1";
             h.status = "1";
             h.type = "4 ";
             h.backOrders = "1";
             h.delivery = "20261224";
             h.cancel = "20270115";
             h.orderRef = "PO-77";
             h.contact = "Jane Roe";
             h.tracking = "TRK-9";
             h.comment = "call before delivery";
             h.discount = "-.9";
             h.tax1 = ".45";
             h.total = "8.55";
         },
         "PURCHASE ORDER 0000002"},
        {"a new future order",
         [](PurchaseHead& h) {
             TestSale().purchaseIsOrder = true;
             // Priority "2" leaves the status at its default "2"; only the type and the order flag
             // change.
             TestSale().docPriority = "2";
             TestSale().docType = "2";
             h.flag = "1";
             h.type = "2 ";
         },
         "PURCHASE ORDER 0000002"},
        {"a request for quote",
         [](PurchaseHead& h) {
             // Type 5 on a plain purchase is kept, and the message still says PURCHASE.
             TestSale().docType = "5";
             h.type = "5 ";
         },
         "PURCHASE 0000002"},
        {"an unknown type", [](PurchaseHead&) { TestSale().docType = "9"; }, "PURCHASE 0000002"},
        {"a business date longer than 8", [](PurchaseHead&) { gReg.gBusinessDate = "202612091"; }, "PURCHASE 0000002"},
    };
    // TearDown then SetUp before each case, so every case saves into empty files with fresh
    // globals and starts again from record 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TwoLinePurchase();
        PurchaseHead head;
        c.build(head);
        // The message line is streamed on failure because a refused save reports its reason there.
        ASSERT_TRUE(Purchase_Save(CurrentSale())) << MessageLine();

        const auto pur = Records(".PUR", 300);
        ASSERT_EQ(pur.size(), 2u);
        // The count record is the record count followed by 270 blanks, shorter than a header
        // record.
        EXPECT_EQ(pur[0], "2" + Blanks(270));
        EXPECT_EQ(pur[1], head.Record());
        EXPECT_EQ(pur[1].size(), 298u);
        const auto pul = Records(".PUL", 90);
        ASSERT_EQ(pul.size(), 3u);
        EXPECT_EQ(pul[0], "3" + Blanks(80));
        // Cost asked and price not asked, so the 9.99 list price is left out and only 4.5 is
        // written.
        EXPECT_EQ(pul[1], PurchaseLine("0000002", "001", "1001", "012345", "2", "", "4.5"));
        EXPECT_EQ(pul[2], PurchaseLine("0000002", "002", "1002", "ABC", "1", "", "", "rush order"));
        EXPECT_EQ(pul[1].size(), 88u);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(gPurchase.gDocumentNumber, "0000002");
        EXPECT_EQ(gSaleSave.gPrintRecordNo, 2);
        EXPECT_EQ(gData.gLastPurchaseRecord, 2);
        EXPECT_EQ(gData.gLastPurchaseLineRecord, 3);
        EXPECT_EQ(gReg.gBusinessDate, "20261209");
        // Both files are closed again once the save returns.
        EXPECT_FALSE(gData.purchases.IsOpen() || gData.purchaseLines.IsOpen());
    }
}

// The save stores the sale it is handed, not the program's: the same
// records as the purchase in the program's sale gives.
TEST_F(PurchaseTest, TheSaveStoresTheSaleItIsHanded) {
    // The purchase is moved into a separate Sale and the program's sale is cleared. Matching
    // records can then only come from the Sale passed to Purchase_Save.
    TwoLinePurchase();
    TestSale().purchaseIsOrder = true;
    Sale sale;
    sale.MutableState() = TestSale();
    TestSale() = SaleState{};
    TestSale().mode = RegisterMode::Purchase;
    PurchaseHead head;
    head.flag = "1";
    ASSERT_TRUE(Purchase_Save(sale)) << MessageLine();

    const auto pur = Records(".PUR", 300);
    ASSERT_EQ(pur.size(), 2u);
    EXPECT_EQ(pur[1], head.Record());
    const auto pul = Records(".PUL", 90);
    ASSERT_EQ(pul.size(), 3u);
    EXPECT_EQ(pul[1], PurchaseLine("0000002", "001", "1001", "012345", "2", "", "4.5"));
    EXPECT_EQ(pul[2], PurchaseLine("0000002", "002", "1002", "ABC", "1", "", "", "rush order"));
    EXPECT_EQ(MessageLine(), "PURCHASE ORDER 0000002");
}

TEST_F(PurchaseTest, ThePriceColumnsFollowTheQuestionsAsked) {
    struct Case {
        const char* what;
        bool cost, price;
        const char* list;
        const char* unit;
        const char* retailColumn;
        const char* costColumn;
    };
    const Case cases[] = {
        {"cost asked, price not", true, false, "0", "4.5", "", "4.5"},
        {"price asked, cost not: the retail price is the unit price", false, true, "0", "9.99", "9.99", ""},
        {"both asked", true, true, "9.99", "4.5", "9.99", "4.5"},
        {"neither asked", false, false, "9.99", "4.5", "", ""},
        {"both asked, a cost of 0", true, true, "9.99", "0", "9.99", ""},
        {"both asked, a negative cost", true, true, "0", "-1.25", "", "-1.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        gSettings.gAskPurchaseCost = c.cost;
        gSettings.gAskPurchasePrice = c.price;
        TwoLinePurchase();
        TestSale().lines[1].listPrice = M(c.list);
        TestSale().lines[1].unitPrice = M(c.unit);
        ASSERT_TRUE(Purchase_Save(CurrentSale())) << MessageLine();
        const auto pul = Records(".PUL", 90);
        ASSERT_EQ(pul.size(), 3u);
        EXPECT_EQ(pul[1], PurchaseLine("0000002", "001", "1001", "012345", "2", c.retailColumn, c.costColumn));
        EXPECT_EQ(pul[2], PurchaseLine("0000002", "002", "1002", "ABC", "1", "", "", "rush order"));
    }
}

// The questions answered on the real prompt line put their answers where the
// save takes them from.
class PurchaseQuestionsTest : public PurchaseTest {
protected:
    // Routes the questions through the fixture's own inventory and prompt-line objects. These
    // members must outlive the services that point at them.
    void SetUp() override {
        PurchaseTest::SetUp();
        Reg().services.inventory = &inventory;
        Reg().services.prompt = &prompt;
    }
    // The first question switched on, as the product entry asks it.
    static void AskFirst() {
        // Follows the product entry's order of questions: cost, then price, then comment. With no
        // question switched on, the line is added straight away.
        if (gSettings.gAskPurchaseCost)
            Purchase_PromptCost();
        else if (gSettings.gAskPurchasePrice)
            Purchase_PromptPrice();
        else if (gSettings.gAskPurchaseComment)
            Purchase_PromptComment();
        else
            Purchase_AddProduct(CurrentSale());
    }
    // Types into the entry box and presses the prompt line's Enter, as a cashier would.
    void Answer(const std::string& text) {
        screen.SetText(kEntryBox, text);
        PromptInCIA_Enter(CurrentSale());
    }
    InventoryDocuments inventory;
    PromptLine prompt;
    RegisterSaleEngine engine;
};

TEST_F(PurchaseQuestionsTest, AnswersLandInTheColumnsTheQuestionsName) {
    struct Case {
        const char* what;
        bool cost, price, comment;
        std::vector<std::string> answers;
        // States 10, 11 and 12 are the cost, price and comment questions, as
        // EachQuestionHasItsStateAndMessage shows.
        std::vector<int> questions;  // the prompt-line states met, in order
        std::string line;            // the .PUL record of the product
        const char* total;           // shown once all is asked: 2 x the unit price
    };
    // The totals follow from the answers. A cost of 4.5 gives 2 x 4.50 = $9.00. A price answer
    // alone becomes the unit price, so 2 x 9.99 = $19.98. Cost 0 with an empty price leaves both
    // columns blank and the total $0.00. With no question, the selling price stays and the total
    // is 2 x 12.49 = $24.98.
    const Case cases[] = {
        {"cost only",
         true,
         false,
         false,
         {"4.5"},
         {10},
         PurchaseLine("0000002", "001", "1001", "K", "2", "", "4.5"),
         "$9.00"},
        {"price only",
         false,
         true,
         false,
         {"9.99"},
         {11},
         PurchaseLine("0000002", "001", "1001", "K", "2", "9.99", ""),
         "$19.98"},
        {"cost, price and comment",
         true,
         true,
         true,
         {"4.5", "9.99", "top shelf"},
         {10, 11, 12},
         PurchaseLine("0000002", "001", "1001", "K", "2", "9.99", "4.5", "top shelf"),
         "$9.00"},
        {"a cost of 0 and no price",
         true,
         true,
         false,
         {"0", ""},
         {10, 11},
         PurchaseLine("0000002", "001", "1001", "K", "2", "", ""),
         "$0.00"},
        {"no question",
         false,
         false,
         false,
         {},
         {},
         PurchaseLine("0000002", "001", "1001", "K", "2", "", ""),
         "$24.98"},
    };
    const ControlId totalCell{Control::Rt_Total, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        gSettings.gAskPurchaseCost = c.cost;
        gSettings.gAskPurchasePrice = c.price;
        gSettings.gAskPurchaseComment = c.comment;
        TestSale().mode = RegisterMode::Purchase;
        TestSale().purchaseVendor = "V100";
        // The product as the product entry adds it, at its selling price.
        AddLine("1001", "K", 2, "12.49", "12.49");
        // Clearing the calls and the total cell means the check inside the loop only sees what the
        // questions write.
        svc.calls.clear();
        screen.SetText(totalCell, "");
        AskFirst();
        std::vector<int> met;
        for (const std::string& a : c.answers) {
            EXPECT_EQ(screen.Text(totalCell), "");  // nothing totalled while a question is open
            // The prompt state is read before each answer, so met records which question each
            // answer went to.
            met.push_back(gReg.gPromptLine);
            Answer(a);
        }
        EXPECT_EQ(met, c.questions);
        EXPECT_EQ(screen.Text(totalCell), c.total);  // the line added once all is asked
        // Sets fixed header totals so the save does not depend on what the answers left in the
        // sale's totals.
        TestSale().subtotal = M("9");
        TestSale().total = M("9");
        ASSERT_TRUE(Purchase_Save(CurrentSale())) << MessageLine();
        const auto pul = Records(".PUL", 90);
        // One product line, so .PUL holds the count record and that line only.
        ASSERT_EQ(pul.size(), 2u);
        EXPECT_EQ(pul[1], c.line);
    }
}

// The product rung up as the product entry adds it (at its selling price,
// 2 x 12.49), its questions answered: the receipt shows the line's amount
// from what was answered at once, as the total does.
TEST_F(PurchaseQuestionsTest, TheReceiptShowsTheLinesAmountFromItsCostAtOnce) {
    struct Case {
        const char* what;
        bool cost, price;
        std::vector<std::string> answers;
        const char* amount;
    };
    const Case cases[] = {
        {"cost asked", true, false, {"4.5"}, "$9.00"},
        {"cost and price asked", true, true, {"4.5", "9.99"}, "$9.00"},
        {"price asked alone", false, true, {"9.99"}, "$19.98"},
    };
    // Row 1 of the receipt's extension column is the product's line; the total cell is row 0.
    const ControlId amountCell{Control::Rt_Extension, 1}, totalCell{Control::Rt_Total, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Uses the real sale engine so that adding the product starts the questions itself.
        Reg().services.sale = &engine;
        // A one-record product file for 1001 with key 012345, description Apple and price 12.49,
        // so Product_Find can find it.
        dir.Write("Files/1234567.PRD",
                  CrLf({Fixed(273, {{1, "1001"}, {12, "012345"}, {40, "012345"}, {60, "Apple"}, {100, "12.49"}})}));
        Parse_FileProduct();
        gSettings.gAskPurchaseCost = c.cost;
        gSettings.gAskPurchasePrice = c.price;
        gData.gClientRecNo = 1;
        TestSale().mode = RegisterMode::Purchase;
        TestSale().purchaseVendor = "V100";
        TestSale().quantity = 2;
        const std::optional<ProductMatch> apple = Product_Find("012345");
        ASSERT_TRUE(apple);
        // The engine adds the line and opens the first question switched on. The answers below
        // then complete it.
        SaleEngine().Add(CurrentSale(), *apple, Line_PendingRequest(TestSale(), gData, LineKind::Product));
        ASSERT_EQ(TestSale().itemCount, 1);
        for (const std::string& a : c.answers) Answer(a);
        // After the last answer the prompt line is closed, and only then are the amounts checked.
        EXPECT_FALSE(gReg.gPromptLineActive);
        EXPECT_EQ(screen.Text(amountCell), c.amount);
        EXPECT_EQ(screen.Text(totalCell), c.amount);
    }
}

// The figures shown are of the line just added, in the sale that took it,
// whatever sale the register holds.
TEST_F(PurchaseQuestionsTest, TheFiguresShownAreOfTheLineTheSaleJustTook) {
    // The register's sale holds a Ladder line. The Apple is added to a separate purchase Sale, so
    // the panel must show Apple and not Ladder.
    Reg().services.sale = &engine;
    dir.Write("Files/1234567.PRD",
              CrLf({Fixed(273, {{1, "1001"}, {12, "012345"}, {40, "012345"}, {60, "Apple"}, {100, "12.49"}})}));
    Parse_FileProduct();
    gSettings.gAskPurchaseCost = true;
    AddLine("1002", "L", 1, "3", "3");  // the register's sale
    TestSale().lines[1].description = "Ladder";
    Sale purchase;
    SaleState& p = purchase.MutableState();
    p.mode = RegisterMode::Purchase;
    p.purchaseVendor = "V100";
    p.quantity = 1;
    const std::optional<ProductMatch> apple = Product_Find("012345");
    ASSERT_TRUE(apple);
    ASSERT_TRUE(purchase.Add(*apple, Line_PendingRequest(p, gData, LineKind::Product)).Added());
    const std::string panel = screen.Text(kMessageBox);
    // The panel starts with two blank lines, the description, and another blank line.
    EXPECT_EQ(panel.substr(0, 13), "\r\n\r\nApple\r\n\r\n") << panel;
    EXPECT_NE(panel.find("Price: 12.49\r\n"), std::string::npos) << panel;
    EXPECT_EQ(gReg.gPromptLine, 10);  // the cost asked next
}

// No AddLine here opens the question. AskFirst asks about the line added last, and an empty cost
// removes that line: first L, then K.
TEST_F(PurchaseQuestionsTest, NoCostDropsTheProductJustAdded) {
    TestSale().mode = RegisterMode::Purchase;
    AddLine("1001", "K", 2, "12.49", "12.49");
    AddLine("1002", "L", 1, "3", "3");
    AskFirst();
    ASSERT_EQ(gReg.gPromptLine, 10);
    Answer("");
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(TestSale().lines[1].key, "K");
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Total, 0}), "$24.98");  // 2 x 12.49, the line left
    // The last line dropped leaves an empty purchase.
    AskFirst();
    Answer("");
    EXPECT_EQ(TestSale().itemCount, 0);
}

TEST_F(PurchaseTest, TheNextPurchaseTakesTheNextNumbers) {
    TwoLinePurchase();
    ASSERT_TRUE(Purchase_Save(CurrentSale()));
    TestSale() = SaleState{};
    TwoLinePurchase();
    TestSale().purchaseIsOrder = true;
    // An item count of 1 writes only the first line. .PUL therefore grows by one record, to the
    // count record plus 3 lines.
    TestSale().itemCount = 1;
    TestSale().mode = RegisterMode::PurchaseOrder;  // a purchase order saves the same way
    ASSERT_TRUE(Purchase_Save(CurrentSale()));
    const auto pur = Records(".PUR", 300);
    ASSERT_EQ(pur.size(), 3u);
    EXPECT_EQ(pur[0], "3" + Blanks(270));
    // Number 0000003, then the fixed "0" in column 9 and the order flag "1" in column 11.
    EXPECT_EQ(pur[2].substr(0, 11), "0000003 0 1");
    const auto pul = Records(".PUL", 90);
    ASSERT_EQ(pul.size(), 4u);
    EXPECT_EQ(pul[0], "4" + Blanks(80));
    EXPECT_EQ(pul[3], PurchaseLine("0000003", "001", "1001", "012345", "2", "", "4.5"));
    EXPECT_EQ(MessageLine(), "PURCHASE ORDER 0000003");
    EXPECT_EQ(gPurchase.gDocumentNumber, "0000003");
}

// ---- refusals and failures -------------------------------------------------------------

class PurchaseRefusalTest : public PurchaseTest {
protected:
    // Every refusal test first saves one purchase, so the files hold records 2 and 3. The checks
    // can then show that a refused save leaves those records and counters alone.
    void SetUp() override {
        PurchaseTest::SetUp();
        TwoLinePurchase();
        ASSERT_TRUE(Purchase_Save(CurrentSale()));
        Next();
    }
    static void Next() {
        // Resets the sale, the save state and the purchase state without touching the files or the
        // settings, so the next purchase follows the one saved in SetUp.
        TestSale() = SaleState{};
        gSaleSave = SaleSaveState{};
        gPurchase = PurchaseState{};
        TwoLinePurchase();
    }
};

// A purchase holds 400 lines at most: the header never names lines that are
// not written.
TEST_F(PurchaseRefusalTest, APurchaseOfMoreThan400LinesSavesNothing) {
    struct Case {
        int lines;
        const char* message;  // "" saved
    };
    // The 400 case must save and the 401 case must refuse with this message and a log entry.
    const Case cases[] = {{400, ""}, {401, "Purchase Not Saved: 401 Lines, 400 at Most"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Next();
        TestSale().itemCount = 0;
        for (int i = 1; i <= 400; ++i) AddLine("1001", "012345", 1, "9.99", "4.5");
        TestSale().itemCount = c.lines;  // the count the writer is given; the sale holds 400
        // Taken before the save, so a refused save can be compared byte for byte with the files as
        // they were.
        const Snapshot files = Files(kPurchaseFiles);
        const bool saved = Purchase_Save(CurrentSale());
        EXPECT_EQ(saved, c.message[0] == '\0');
        if (saved) {
            const auto pur = Records(".PUR", 300);
            ASSERT_EQ(pur.size(), 3u);
            EXPECT_EQ(pur[2].substr(109, 3), "400");
            // 403 is the count record, the two lines saved in SetUp, and the 400 lines of this
            // save.
            EXPECT_EQ(Records(".PUL", 90).size(), 403u);  // the header, two lines before, 400 now
            // Puts the files back after the successful 400-line case, so the 401 case starts from
            // the SetUp files.
            PutBack(files);
        } else {
            EXPECT_EQ(Files(kPurchaseFiles), files);
            EXPECT_EQ(MessageLine(), c.message);
            EXPECT_NE(LogText(dir.Read("Files/1234567.LOG"))
                          .find("Purchase_Save: 401 Lines, 400 at Most; Purchase not saved"),
                      std::string::npos);
            // A refused save assigns no document number.
            EXPECT_EQ(gPurchase.gDocumentNumber, "");
        }
    }
}

TEST_F(PurchaseRefusalTest, AValueWiderThanItsColumnsSavesNothing) {
    struct Case {
        const char* what;
        void (*spoil)();
        const char* message;
    };
    // Each value is ten characters wide against a nine-column field. 1234567890 does not fit the
    // quantity, -123456.78 does not fit the cost (the sign counts), 12345678.5 does not fit the
    // retail price, and 1234567.89 does not fit the total.
    const Case cases[] = {
        {"quantity", [] { TestSale().lines[2].quantity = 1234567890; },
         "Purchase Not Saved: Quantity of Line 2 Too Large"},
        {"cost", [] { TestSale().lines[1].unitPrice = M("-123456.78"); },
         "Purchase Not Saved: Cost of Line 1 Too Large"},
        {"retail price",
         [] {
             // Price must be asked for the retail value to be written, and therefore checked.
             gSettings.gAskPurchasePrice = true;
             TestSale().lines[1].listPrice = M("12345678.5");
         },
         "Purchase Not Saved: Retail Price of Line 1 Too Large"},
        {"total", [] { TestSale().total = M("1234567.89"); }, "Purchase Not Saved: Total Too Large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Next();
        c.spoil();
        const Snapshot files = Files(kPurchaseFiles);
        EXPECT_FALSE(Purchase_Save(CurrentSale()));
        EXPECT_EQ(Files(kPurchaseFiles), files);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(gPurchase.gDocumentNumber, "");
        // The print record number and the last header record keep the values from the purchase
        // saved in SetUp.
        EXPECT_EQ(gSaleSave.gPrintRecordNo, 0);
        EXPECT_EQ(gData.gLastPurchaseRecord, 2);
        // Next does not reset settings, so the price question is switched off again for the next
        // case.
        gSettings.gAskPurchasePrice = false;
    }
    // A value not asked is not written, so it cannot be too wide.
    Next();
    TestSale().lines[1].listPrice = M("12345678.5");
    EXPECT_TRUE(Purchase_Save(CurrentSale())) << MessageLine();
}

TEST_F(PurchaseRefusalTest, AFailureAtAnyWritePutsEveryFileBack) {
    // The first lambda saves, the second sets up a fresh purchase, and the last checks the state
    // after each refusal. The counters still point at SetUp's records, and the sale keeps both its
    // lines.
    ExpectEveryFailedWritePutsTheFilesBack(
        kPurchaseFiles, 8, [] { return Purchase_Save(CurrentSale()); }, [this] { Next(); },
        "Purchase Not Saved: Error Writing the Purchase Files",
        [] {
            EXPECT_EQ(gPurchase.gDocumentNumber, "");
            EXPECT_EQ(gSaleSave.gPrintRecordNo, 0);
            EXPECT_EQ(gData.gLastPurchaseRecord, 2);
            EXPECT_EQ(gData.gLastPurchaseLineRecord, 3);
            EXPECT_EQ(TestSale().itemCount, 2);
        },
        [] {});
}

TEST_F(PurchaseRefusalTest, APurchaseKilledBeforeAnyWriteIsWhollyThereOrNotAndTheNextFollowsOn) {
    // Each purchase file is paired with its open-file member and its last-record counter in
    // DataState.
    ExpectKilledSavesWhollyThereOrNot(
        kPurchaseFiles, Open_Filepurchase,
        {{&DataState::purchases, &DataState::gLastPurchaseRecord},
         {&DataState::purchaseLines, &DataState::gLastPurchaseLineRecord}},
        [] { return Purchase_Save(CurrentSale()); }, [this] { Next(); }, {1, 2});
}

// ---- the entry ---------------------------------------------------------------------------

TEST_F(PurchaseTest, StartOpensTheVendorListAndForgetsTheVendor) {
    // A vendor and entry text are set first, so the test can show that Start clears both.
    TestSale().purchaseVendor = "V300";
    screen.SetText(kEntryBox, "77");
    Purchase_Start(CurrentSale());
    // Exactly one vendor search form is opened, with this setup.
    EXPECT_EQ(svc.searchForms, (std::vector<SearchFormSetup>{
                                   SearchFormSetup{SearchMode::Vendors, 22, {32, 13, 15, 5, 35, 2, 0, 0}, 10}}));
    EXPECT_EQ(TestSale().purchaseVendor, "");
    EXPECT_EQ(screen.Text(kEntryBox), "");
}

// Entry text is set first, so the test can show that opening the purchase page clears it.
TEST_F(PurchaseTest, CollectInformationOpensThePurchasePage) {
    screen.SetText(kEntryBox, "77");
    Purchase_CollectInformation(CurrentSale());
    EXPECT_EQ(TestSale().searchKind, EntryPage::Purchase);
    EXPECT_EQ(svc.calls, (std::vector<std::string>{"EntryForm_Show(14)"}));
    EXPECT_EQ(screen.Text(kEntryBox), "");
}

TEST_F(PurchaseTest, TheChosenVendorIsShownOnTheInformationPanel) {
    // The demo file holds three vendors: record 1 is V100 and record 3 is V300.
    DemoVendors(dir);
    ASSERT_EQ(gData.gVendorCount, 3);
    gData.gVendorRecNo = 1;
    // With vendors set as tax exempt, choosing a vendor marks all three taxes exempt.
    gSettings.gVendorTaxExempt = true;
    screen.SetCaption(ControlId{Control::BDep, 1}, "Grocery");
    // Starts on the payment key page, so the test can show that the choice returns to the default
    // page.
    gReg.gKeyPage = KeyPage::Payment;
    Vendor_ShowInformation(CurrentSale());
    EXPECT_EQ(screen.Text(kMessageBox),
              "Springfield Coffee Roasters\r\n88 Bean Street\r\nSpringfield\r\n\r\nTelephone: 555-0201\r\n"
              "Fax: 555-0202\r\n\r\nContact: Tom Roast\r\nMinimum Order: 100\r\nComments: Demo vendor\r\n\r\n"
              "Touch or Click Enter Button to Continue");
    EXPECT_TRUE(screen.Visible(kMessageBox));
    EXPECT_EQ(TestSale().purchaseVendor, "V100");
    EXPECT_EQ(MessageLine(), "Entry Initiated Successfully");
    EXPECT_TRUE(TestSale().taxExempt[1] && TestSale().taxExempt[2] && TestSale().taxExempt[3]);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department1);  // the default key page
    // The mode box is shown again, in the mode the register is in.
    EXPECT_EQ(screen.Text(ControlId{Control::Txt_Mode, 0}), "Mode: Sales");

    // Purchases that carry tax.
    TestSale() = SaleState{};
    // With the setting off, choosing vendor 3 leaves all three taxes taxed.
    gSettings.gVendorTaxExempt = false;
    gData.gVendorRecNo = 3;
    Vendor_ShowInformation(CurrentSale());
    EXPECT_EQ(TestSale().purchaseVendor, "V300");
    EXPECT_EQ(screen.Text(kMessageBox).substr(0, 29), "Northern Dairy Co-op\r\n12 Crea");
    EXPECT_FALSE(TestSale().taxExempt[1] || TestSale().taxExempt[2] || TestSale().taxExempt[3]);
}

TEST_F(PurchaseTest, AVendorOutsideTheFileCancelsThePurchase) {
    DemoVendors(dir);
    // 0 is below the first record and 4 is past the three vendors. Both cancel the purchase, start
    // a new sale in Sales and log the record number.
    for (std::int32_t rec : {0, 4}) {
        SCOPED_TRACE(rec);
        svc.calls.clear();
        TestSale().mode = RegisterMode::Purchase;
        TestSale().purchaseVendor = "";
        AddLine("1001", "K", 2, "12.49", "12.49");
        // Blanked first, so the test can show that no vendor information is written on a cancel.
        screen.SetText(kMessageBox, "");
        gData.gVendorRecNo = rec;
        Vendor_ShowInformation(CurrentSale());
        EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
        EXPECT_EQ(TestSale().itemCount, 0);  // a new, empty sale
        EXPECT_EQ(TestSale().lines[1].key, "");
        EXPECT_EQ(MessageLine(), "Purchase Cancelled");
        EXPECT_EQ(TestSale().purchaseVendor, "");
        EXPECT_EQ(screen.Text(kMessageBox), "");
        EXPECT_NE(LogText(dir.Read("Files/1234567.LOG"))
                      .find("Vendor_ShowInformation: vendor record " + std::to_string(rec) +
                            " is not in the vendor file"),
                  std::string::npos);
    }
}

TEST_F(PurchaseTest, CancelGoesBackToTheHomeMode) {
    // The home mode is Sales, so the cancel returns the register to Sales.
    gSettings.gHomeMode = RegisterMode::Sales;
    TestSale().mode = RegisterMode::Purchase;
    AddLine("1001", "K", 2, "12.49", "12.49");
    screen.Show(kMessageBox, true);
    Purchase_Cancel(CurrentSale());
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    // A new, empty sale in the home mode.
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(TestSale().lines[1].key, "");
    EXPECT_EQ(screen.Text(ControlId{Control::Txt_Mode, 0}), "Mode: Sales");
    EXPECT_EQ(MessageLine(), "Purchase Cancelled");
    EXPECT_FALSE(screen.Visible(kMessageBox));
    // Language 2 gives the French message.
    gSettings.gLanguage = 2;
    Purchase_Cancel(CurrentSale());
    EXPECT_EQ(MessageLine(), "Achat Annul\xE9");
}

TEST_F(PurchaseTest, EachQuestionHasItsStateAndMessage) {
    struct Case {
        void (*ask)();
        int state;
        const char* english;
        const char* french;
    };
    // Each question sets its prompt state, shows its message in the chosen language (1 English, 2
    // French), clears the entry box and makes a single PromptInCIA_Show call with that state.
    const Case cases[] = {
        {Purchase_PromptCost, 10, "Input Product Purchase Cost", "Entrez Co\xFBt d'Achat de Produit"},
        {Purchase_PromptPrice, 11, "Input Product Retail Price", "Entrez Prix de Vente au D\xE9tail"},
        {Purchase_PromptComment, 12, "Input Product Comment", "Entrez Commentaire"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        for (int language : {1, 2}) {
            gSettings.gLanguage = static_cast<std::int16_t>(language);
            svc.calls.clear();
            // Entry text is set first, so the test can show that each question clears it.
            screen.SetText(kEntryBox, "5");
            c.ask();
            EXPECT_EQ(gReg.gPromptLine, c.state);
            EXPECT_EQ(MessageLine(), language == 1 ? c.english : c.french);
            EXPECT_EQ(screen.Text(kEntryBox), "");
            EXPECT_EQ(svc.calls, (std::vector<std::string>{"PromptInCIA_Show(" + std::to_string(c.state) + ")"}));
        }
    }
}

TEST_F(PurchaseTest, AddAndCancelProductRedrawTheReceipt) {
    TestSale().mode = RegisterMode::Purchase;
    AddLine("1001", "K", 2, "12.49", "4.5");
    // Both steps must hide the panel, show the total title and redraw the receipt without calling
    // any service.
    for (void (*step)(Sale&) : {Purchase_AddProduct, Purchase_CancelProduct}) {
        svc.calls.clear();
        screen.Show(kMessageBox, true);
        screen.SetText(ControlId{Control::Rt_Total, 0}, "");
        screen.SetText(ControlId{Control::Rt_Extension, 1}, "");
        step(CurrentSale());
        EXPECT_FALSE(screen.Visible(kMessageBox));
        EXPECT_TRUE(screen.Visible(ControlId{Control::Title_Total, 0}));
        EXPECT_TRUE(svc.calls.empty());
        // The line's amount from its cost, 2 x 4.50, on the receipt and in the total.
        EXPECT_EQ(screen.Text(ControlId{Control::Rt_Extension, 1}), "$9.00");
        EXPECT_EQ(screen.Text(ControlId{Control::Rt_Total, 0}), "$9.00");
    }
}

TEST_F(PurchaseTest, TheModeKeysStartTheEntryOnlyWithVendors) {
    InventoryDocuments inventory;
    Reg().services.inventory = &inventory;
    TestSale().mode = RegisterMode::Sales;
    // With no vendor file loaded, key 3 is refused and the mode stays Sales.
    Mode_Process(CurrentSale(), 3);  // no vendor file
    EXPECT_EQ(MessageLine(), "No Vendor Information Available");
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_TRUE(svc.searchForms.empty());

    DemoVendors(dir);
    // Key 3 starts a purchase order and key 4 a purchase. purchaseIsOrder is first set to the
    // opposite, so the test sees the key set it.
    for (const auto& [key, order] : {std::pair{3, true}, std::pair{4, false}}) {
        SCOPED_TRACE(key);
        TestSale() = SaleState{};
        TestSale().mode = RegisterMode::Sales;
        TestSale().purchaseIsOrder = !order;
        TestSale().purchaseVendor = "V100";
        svc.searchForms.clear();
        Mode_Process(CurrentSale(), key);
        EXPECT_EQ(TestSale().mode, RegisterMode::Purchase);
        EXPECT_EQ(TestSale().purchaseIsOrder, order);
        EXPECT_EQ(svc.searchForms.size(), 1u);
        EXPECT_EQ(TestSale().purchaseVendor, "");
    }
}

// ---- the Total key -----------------------------------------------------------------------

class PurchaseTotalKeyTest : public PurchaseTest {
protected:
    // Saves and prints through the program's own services. Printer output goes to COM1, with
    // readable control codes so the captured bytes can be searched. The terminal number matches
    // the file stem, and it is printed before the document number.
    void SetUp() override {
        PurchaseTest::SetUp();
        DemoVendors(dir);
        TwoProducts(dir);
        Reg().services = program.Set();
        print_golden::UseReadableCodes();
        gSettings.gPrinterType = PrinterType::Com1;
        gTerminalNumber = "1234567";
    }
    void TearDown() override {
        // The printer is switched off again before the base TearDown, so later tests do not print.
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        PurchaseTest::TearDown();
    }
    ProgramServices program;
};

TEST_F(PurchaseTotalKeyTest, TotalSavesThePurchaseOrderAndPrintsIt) {
    TwoLinePurchase();
    TestSale().purchaseIsOrder = true;
    PrinterCapture cap;
    // The Total key saves and prints in one step. The header and line records must match the ones
    // Purchase_Save writes directly.
    mTotalRegister_Click(CurrentSale());

    EXPECT_TRUE(gSaleSave.gSaleFinished);
    PurchaseHead head;
    head.flag = "1";
    const auto pur = Records(".PUR", 300);
    ASSERT_EQ(pur.size(), 2u);
    EXPECT_EQ(pur[1], head.Record());
    EXPECT_EQ(Records(".PUL", 90).size(), 3u);
    EXPECT_EQ(MessageLine(), "PURCHASE ORDER 0000002");
    EXPECT_NE(cap.bytes.find("PURCHASE ORDER"), std::string::npos) << cap.bytes;
    // The terminal number followed by the document number.
    EXPECT_NE(cap.bytes.find("1234567 0000002"), std::string::npos) << cap.bytes;
    // The vendor's name, from V100 in the demo vendor file.
    EXPECT_NE(cap.bytes.find("Springfield Coffee Roasters"), std::string::npos) << cap.bytes;
    EXPECT_NE(cap.bytes.find("Apple"), std::string::npos) << cap.bytes;
    EXPECT_NE(cap.bytes.find("rush order"), std::string::npos) << cap.bytes;
}

TEST_F(PurchaseTotalKeyTest, APurchaseThatCannotBeSavedStaysOpen) {
    TwoLinePurchase();
    TestSale().lines[1].quantity = 1234567890;
    PrinterCapture cap;
    mTotalRegister_Click(CurrentSale());

    EXPECT_FALSE(gSaleSave.gSaleFinished);
    EXPECT_EQ(MessageLine(), "Purchase Not Saved: Quantity of Line 1 Too Large");
    // Only the count record is in .PUR; no header was written and nothing was printed.
    EXPECT_EQ(Records(".PUR", 300).size(), 1u);
    EXPECT_TRUE(cap.bytes.empty());
    // The Total key stays enabled and the purchase keeps its mode and both lines, so it can be
    // fixed and totalled again.
    EXPECT_TRUE(screen.Enabled(ControlId{Control::mTotalRegister, 0}));
    EXPECT_EQ(TestSale().mode, RegisterMode::Purchase);
    EXPECT_EQ(TestSale().itemCount, 2);
}

}  // namespace
}  // namespace tarvo
