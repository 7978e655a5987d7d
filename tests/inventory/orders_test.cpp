// Customer orders: the .ORD header, .ORL lines and .ORP deposits read back
// byte for byte from the files for a table of orders (deposits and change,
// type and priority codes, clients entered here, card fields), the header
// records and the numbering of orders that follow each other; amounts that
// do not fit and a failure at every write leave the files and the sale as
// they were; the Total key with the program's services saves the order and
// prints it, or keeps the order open when it cannot be saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/fields.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "file_size_limit.h"
#include "inventory/document_fixture.h"
#include "inventory/orders.h"
#include "log_events.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "register/program_services.h"
#include "register/total_key.h"
#include "register_mode_print.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using namespace document_fixture;
using sale_builder::AddLine;
using sale_builder::AddTender;
using sale_builder::Totals;

// The three files of an order, which each test snapshots, compares and removes together, since a
// save is meant to touch all of them or none.
const std::vector<std::string> kOrderFiles = {".ORD", ".ORL", ".ORP"};

// An order header as it must be stored; each test changes what it sets.
struct OrderHead {
    // The defaults are the header of the first order on emptied files: record 1 holds the count,
    // so the order lands in record 2 and is numbered 0000002; subtotal 40, tax1 2 and total 42
    // come from TwoLineOrder, and status "1" with payments "0" means nothing paid.
    std::string number = "0000002", kind = "1", date = "20261209", supply = "2", delivery = "2", backOrders = "2",
                cashier = "00000007", deliveryDate, client = "C100", salesman, subtotal = "40", discount = "0",
                tax1 = "2", tax2 = "0", tax3 = "0", total = "42", change = "0", status = "1", lines = "2",
                payments = "0", type = "1 ", priority = "1", comment;
    std::string Record() const {
        // Each pair is a 1-based start column and its text; this is why later checks read status
        // at substr(118, ...), which is column 119.
        return Fixed(239, {{1, number},     {9, "0"},         {11, kind},      {12, date},         {20, supply},
                           {21, delivery},  {22, backOrders}, {24, cashier},   {32, deliveryDate}, {40, client},
                           {48, salesman},  {56, subtotal},   {65, discount},  {74, tax1},         {83, tax2},
                           {92, tax3},      {101, total},     {110, change},   {119, status},      {120, lines},
                           {123, payments}, {125, type},      {128, priority}, {130, comment}});
    }
};

// One .ORL record of 88 columns. The line number is three digits from 001, and flags "01" marks
// the line that AddLine was given with true, as the second of TwoLines shows.
std::string OrderLine(const std::string& number, const std::string& line, const std::string& product,
                      const std::string& key, const std::string& qty, const std::string& list, const std::string& price,
                      const std::string& note = "", const std::string& flags = "00") {
    return Fixed(88, {{1, number},
                      {8, line},
                      {11, product},
                      {19, key},
                      {39, qty},
                      {48, list},
                      {57, price},
                      {66, note},
                      {87, flags}});
}

// The card columns of a deposit record; the defaults are a tender with no card: entry "0" and
// every other field blank.
struct Card {
    std::string entry = "0", number, expiry, holder, data;
};
// j is the two-digit tender number within the order, from 01, and type is the tender code given to
// AddTender.
std::string OrderPayment(const std::string& number, const std::string& j, const std::string& type,
                         const std::string& amount, const std::string& reference = "", const Card& c = Card{}) {
    return Fixed(232, {{1, number},
                       {8, j},
                       {10, type},
                       {18, amount},
                       {27, reference},
                       {47, c.entry},
                       {48, c.number},
                       {73, c.expiry},
                       {83, c.holder},
                       {133, c.data}});
}

class OrderTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Removing the files makes every test begin without orders, so the first save writes count
        // records and order 0000002.
        for (const std::string& e : kOrderFiles) std::filesystem::remove(FilePath(e));
    }
    // A client order of two lines, 40.00 plus 2.00 tax, nothing paid yet.
    static void TwoLineOrder() {
        TestSale().mode = RegisterMode::OrderEntry;
        TestSale().orderKind = "1";
        TestSale().clientCode = "C100";
        // Client record 1 puts the client code "C100" in the header; the client case shows what
        // record 0 gives instead.
        gData.gClientRecNo = 1;
        AddLine("1001", "012345", 2, "10", "10");
        AddLine("1002", "ABC", 1, "20", "20", "Gift wrap", true);
        // 2 × 10.00 + 1 × 20.00 = 40.00 subtotal, plus 2.00 tax, gives 42.00.
        Totals("40", "2", "42");
    }
    // The number parameter lets later orders reuse the same two lines under their own number.
    static std::vector<std::string> TwoLines(const std::string& number = "0000002") {
        return {OrderLine(number, "001", "1001", "012345", "2", "10", "10"),
                OrderLine(number, "002", "1002", "ABC", "1", "20", "20", "Gift wrap", "01")};
    }
};

// ---- the records ------------------------------------------------------------------

TEST_F(OrderTest, OrdersAreStoredColumnForColumn) {
    struct Case {
        const char* what;
        std::function<void(OrderHead&)> build;  // the sale beyond its two lines, and what the header holds then
        std::vector<std::string> payments;      // the .ORP records
        const char* lastTender;                 // the last tender in the sale after the save
    };
    // The card fields of tender 2 in the last case, in the form they must be stored: entry "2" for
    // a keyed card, and the other fields compared only as given.
    const Card keyed{"2", "HEEEEEEEEEEEEEEE", "EFFK", "UV", "EF4aU"};
    const std::vector<Case> cases = {
        {"nothing paid: status 1, no deposit record", [](OrderHead&) {}, {}, nullptr},
        {"a deposit: part paid",
         [](OrderHead& h) {
             // One tender of 10.00 against 42.00 leaves the order part paid, so status "2" and one
             // deposit record carrying its reference.
             AddTender("1", "10", "DEP-1");
             h.status = "2";
             h.payments = "1";
         },
         {OrderPayment("0000002", "01", "1", "10", "DEP-1")},
         "10"},
        {"paid in full with 2.50 change off the last tender of 20.00",
         [](OrderHead& h) {
             // 24.50 + 20.00 = 44.50 against 42.00 gives 2.50 change, which the save takes off the
             // last tender: 20.00 − 2.50 = 17.50, both in .ORP and in the sale.
             AddTender("1", "24.5");
             AddTender("4", "20");
             TestSale().change = M("2.5");
             h.status = "4";
             h.payments = "2";
             h.change = "2.5";
         },
         {OrderPayment("0000002", "01", "1", "24.5"), OrderPayment("0000002", "02", "4", "17.5")},
         "17.5"},
        {"a store's quotation, rush, from the supplier, picked up, no back orders",
         [](OrderHead& h) {
             // Type "3" is stored as "5 ", left aligned in two columns, and a sale discount of
             // 1.50 is stored negated as -1.5, while the taxes keep their signs.
             TestSale().orderKind = "2";
             TestSale().docType = "3";
             TestSale().docPriority = "2";
             TestSale().docSupplyMethod = "1";
             TestSale().docDeliveryMethod = "1";
             TestSale().docCancelBackOrders = "1";
             TestSale().docDeliveryDate = "20261224";
             TestSale().docComment = "Call when it arrives";
             TestSale().saleDiscount = M("1.5");
             TestSale().tax2 = M(".63");
             TestSale().tax3 = M("-.01");
             h.kind = "2";
             h.type = "5 ";
             h.priority = "2";
             h.supply = "1";
             h.delivery = "1";
             h.backOrders = "1";
             h.deliveryDate = "20261224";
             h.comment = "Call when it arrives";
             h.discount = "-1.5";
             h.tax2 = ".63";
             h.tax3 = "-.01";
         },
         {},
         nullptr},
        {"a layaway, urgent",
         [](OrderHead& h) {
             // Type "2" is stored as "11"; priority "3" is stored as given.
             TestSale().docType = "2";
             TestSale().docPriority = "3";
             h.type = "11";
             h.priority = "3";
         },
         {},
         nullptr},
        {"an RMA, normal",
         [](OrderHead& h) {
             // Type "4" is stored as "10"; priority "1" leaves the default.
             TestSale().docType = "4";
             TestSale().docPriority = "1";
             h.type = "10";
         },
         {},
         nullptr},
        {"a draft order, an unknown priority",
         [](OrderHead& h) {
             // Type "5" is stored as "9 ", and the unknown priority "9" falls back to the header's
             // default "1".
             TestSale().docType = "5";
             TestSale().docPriority = "9";
             h.type = "9 ";
         },
         {},
         nullptr},
        {"no type, no priority, an unknown kind, a business date longer than 8",
         [](OrderHead&) {
             // Empty type and priority keep "1 " and "1", kind "7" is stored as the default "1",
             // and the business date is cut to its first 8 characters; the checks after the save
             // show both values stay normalised in the sale and in gReg.
             TestSale().docType = "";
             TestSale().docPriority = "";
             TestSale().orderKind = "7";
             gReg.gBusinessDate = "2026120915";
         },
         {},
         nullptr},
        {"a client entered here and no client record, a salesperson",
         [](OrderHead& h) {
             // With client record 0 the header takes "N" plus the seven-digit number of the client
             // entered here; salesman index 1 picks the first table row and stores its code.
             gData.gClientRecNo = 0;
             gData.gNewClientRecNo = 1234567;
             gData.SalesmanTable.push_back(SalesmanRow{"00000005", "5", "Sam"});
             gData.gSalesmanCount = 1;
             TestSale().salesmanIndex = 1;
             h.client = "N1234567";
             h.salesman = "00000005";
         },
         {},
         nullptr},
        {"card fields: blank ones stay blank, the others are stored encoded",
         [](OrderHead& h) {
             // 10 + 20 + 12 = 42, so there is no change and the last tender stays 12.00; payments
             // are indexed from 1, so payments[2] is the second tender.
             AddTender("1", "10");
             AddTender("4", "20", "APPROVED 123456");
             SalePayment& card = TestSale().payments[2];
             card.entryKind = CardEntry::Keyed;
             card.cardNumber = "4111111111111111";
             card.cardExpiry = "1227";
             card.cardHolder = "AB";
             card.cardData = "12 MA";
             AddTender("5", "12");
             // A card number and holder of only blanks on tender 3 come out as blank columns, the
             // same as a tender with no card.
             TestSale().payments[3].cardNumber = "   ";
             TestSale().payments[3].cardHolder = " ";
             h.status = "4";
             h.payments = "3";
         },
         {OrderPayment("0000002", "01", "1", "10"), OrderPayment("0000002", "02", "4", "20", "APPROVED 123456", keyed),
          OrderPayment("0000002", "03", "5", "12")},
         "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tearing down and setting up again gives each case emptied files and fresh state, so
        // every case writes order 0000002 again.
        TearDown();
        SetUp();
        TwoLineOrder();
        OrderHead head;
        c.build(head);
        ASSERT_TRUE(Order_Save(CurrentSale())) << MessageLine();

        // .ORD holds its count record, "2", then the one order.
        const auto ord = Records(".ORD", 252);
        ASSERT_EQ(ord.size(), 2u);
        EXPECT_EQ(ord[0], "2" + Blanks(230));
        EXPECT_EQ(ord[1], head.Record());
        EXPECT_EQ(ord[1].size(), 239u);
        // The .ORL count is 3: the count record and two lines.
        const auto orl = Records(".ORL", 90);
        ASSERT_EQ(orl.size(), 3u);
        EXPECT_EQ(orl[0], "3" + Blanks(60));
        EXPECT_EQ(std::vector<std::string>(orl.begin() + 1, orl.end()), TwoLines());
        const auto orp = Records(".ORP", 235);
        // With nothing paid, .ORP holds its count record alone; that record is the padded count,
        // not the blank-filled form of the other two files.
        ASSERT_EQ(orp.size(), 1 + c.payments.size());
        if (!c.payments.empty()) {
            EXPECT_EQ(orp[0], Pad(std::to_string(1 + c.payments.size()), 233));
            EXPECT_EQ(std::vector<std::string>(orp.begin() + 1, orp.end()), c.payments);
            EXPECT_EQ(gData.gLastOrderPaymentRecord, static_cast<std::int32_t>(1 + c.payments.size()));
        }
        if (c.lastTender) {
            // Payments start at index 1, so paymentCount indexes the last tender, the one the
            // change is taken off.
            EXPECT_EQ(TestSale().payments[static_cast<std::size_t>(TestSale().paymentCount)].amount, M(c.lastTender));
        }
        EXPECT_EQ(gData.gLastOrderRecord, 2);
        EXPECT_EQ(gData.gLastOrderLineRecord, 3);
        // The record of the order just saved, which the printing of the order uses.
        EXPECT_EQ(gSaleSave.gPrintRecordNo, 2);
        // What the save normalises stays so: the kind and the business date.
        EXPECT_EQ(TestSale().orderKind, head.kind);
        EXPECT_EQ(gReg.gBusinessDate, head.date);
        // The save closes all three files, whether or not it wrote deposits.
        EXPECT_FALSE(gData.orders.IsOpen() || gData.orderLines.IsOpen() || gData.orderPayments.IsOpen());
    }
}

TEST_F(OrderTest, TenLinesAreNumberedAndTheNextOrderFollowsOn) {
    TwoLineOrder();
    // Resetting the count drops TwoLineOrder's two lines; ten lines of 4.00 then give the same
    // 40.00 subtotal.
    TestSale().itemCount = 0;
    for (int i = 1; i <= 10; ++i) AddLine(("P" + std::to_string(i)).c_str(), "K", 1, "4", "4");
    Totals("40", "2", "42");
    // 20 + 22 = 42 exactly, so the order is paid in full with no change.
    AddTender("1", "20");
    AddTender("1", "22");
    ASSERT_TRUE(Order_Save(CurrentSale())) << MessageLine();

    auto orl = Records(".ORL", 90);
    ASSERT_EQ(orl.size(), 11u);
    EXPECT_EQ(orl[0], "11" + Blanks(60));
    for (int i = 1; i <= 10; ++i) {
        char no[12];
        // %03d gives the three-digit line numbers 001 to 010.
        std::snprintf(no, sizeof no, "%03d", i);
        EXPECT_EQ(orl[static_cast<std::size_t>(i)],
                  OrderLine("0000002", no, "P" + std::to_string(i), "K", "1", "4", "4"));
    }
    // Status "4", lines "10 " left aligned in three columns, and deposits "2".
    EXPECT_EQ(Records(".ORD", 252)[1].substr(118, 5), "410 2");  // status, lines, deposits

    // The next order takes the next number in every file.
    TestSale() = SaleState{};
    gSaleSave = SaleSaveState{};
    TwoLineOrder();
    // A count of 1 keeps only the first line, so one more .ORL record: 11 + 1 = 12.
    TestSale().itemCount = 1;
    Totals("10", "0", "10");
    AddTender("1", "10");
    ASSERT_TRUE(Order_Save(CurrentSale())) << MessageLine();
    const auto ord = Records(".ORD", 252);
    ASSERT_EQ(ord.size(), 3u);
    EXPECT_EQ(ord[0], "3" + Blanks(230));
    // Number 0000003, a blank in column 8 and the "0" in column 9 that every header holds.
    EXPECT_EQ(ord[2].substr(0, 9), "0000003 0");
    orl = Records(".ORL", 90);
    ASSERT_EQ(orl.size(), 12u);
    EXPECT_EQ(orl[0], "12" + Blanks(60));
    EXPECT_EQ(orl[11], OrderLine("0000003", "001", "1001", "012345", "2", "10", "10"));
    const auto orp = Records(".ORP", 235);
    ASSERT_EQ(orp.size(), 4u);
    // 1 count + 2 deposits of the first order + 1 of the second = 4.
    EXPECT_EQ(orp[0], Pad("4", 233));
    EXPECT_EQ(orp[3], OrderPayment("0000003", "01", "1", "10"));
    EXPECT_EQ(gSaleSave.gPrintRecordNo, 3);
    EXPECT_EQ(gData.gLastOrderRecord, 3);
    EXPECT_EQ(gData.gLastOrderLineRecord, 12);
    EXPECT_EQ(gData.gLastOrderPaymentRecord, 4);
}

TEST_F(OrderTest, AfterADamagedHeaderTheNextOrderFollowsTheOrdersOnFile) {
    // Two orders, 0000002 and 0000003, each of two lines and one 10.00 deposit.
    for (int i = 0; i < 2; ++i) {
        TestSale() = SaleState{};
        TwoLineOrder();
        AddTender("1", "10");
        ASSERT_TRUE(Order_Save(CurrentSale()));
    }
    // Record 1 of each file spoilt: the orders carry their numbers, lines and
    // deposits count as whole records.
    for (const auto& [ext, length] : {std::pair{".ORD", 252}, std::pair{".ORL", 90}, std::pair{".ORP", 235}}) {
        WorkFile f;
        ASSERT_TRUE(f.Open(FilePath(ext), length));
        ASSERT_TRUE(f.Write(1, "x"));
    }
    TestSale() = SaleState{};
    TwoLineOrder();
    AddTender("1", "10");
    ASSERT_TRUE(Order_Save(CurrentSale())) << MessageLine();
    // Number 4 follows the two orders found in the records of .ORD, not the spoilt count.
    EXPECT_EQ(gSaleSave.gPrintRecordNo, 4);
    const auto ord = Records(".ORD", 252);
    ASSERT_EQ(ord.size(), 4u);
    EXPECT_EQ(ord[0], "4" + Blanks(230));
    EXPECT_EQ(ord[1].substr(0, 7), "0000002");
    EXPECT_EQ(ord[2].substr(0, 7), "0000003");
    EXPECT_EQ(ord[3].substr(0, 7), "0000004");
    const auto orl = Records(".ORL", 90);
    // 1 + 2 + 2 + 2 = 7; the new order's lines are the last two records.
    ASSERT_EQ(orl.size(), 7u);
    EXPECT_EQ(orl[0], "7" + Blanks(60));
    EXPECT_EQ(std::vector<std::string>(orl.begin() + 5, orl.end()), TwoLines("0000004"));
    const auto orp = Records(".ORP", 235);
    ASSERT_EQ(orp.size(), 4u);
    EXPECT_EQ(orp[3], OrderPayment("0000004", "01", "1", "10"));
}

// ---- refusals and failures -------------------------------------------------------------

// An order of two lines with two tenders and change, after one order saved.
class OrderRefusalTest : public OrderTest {
protected:
    // One paid order is saved first, so the counters stand at 2, 3 and 3, and a second like it is
    // built; each test refuses that second one and checks the first is untouched.
    void SetUp() override {
        OrderTest::SetUp();
        PaidOrder();
        ASSERT_TRUE(Order_Save(CurrentSale()));
        NextOrder();
    }
    static void PaidOrder() {
        TwoLineOrder();
        AddTender("1", "24.5");
        AddTender("4", "20");
        TestSale().change = M("2.5");
    }
    void NextOrder() {
        TestSale() = SaleState{};
        gSaleSave = SaleSaveState{};
        gData.gClientRecNo = 0;
        PaidOrder();
    }
    // The sale as far as a failed save must leave it.
    static void ExpectSaleAsBuilt() {
        EXPECT_EQ(TestSale().itemCount, 2);
        EXPECT_EQ(TestSale().paymentCount, 2);
        EXPECT_EQ(TestSale().payments[1].amount, M("24.5"));
        EXPECT_EQ(TestSale().payments[2].amount, M("20"));
        EXPECT_EQ(TestSale().change, M("2.5"));
        EXPECT_EQ(gSaleSave.gPrintRecordNo, 0);
    }
    // The count records plus the first order's one header, two lines and two deposits.
    void ExpectCountersOfOneOrder() {
        EXPECT_EQ(gData.gLastOrderRecord, 2);
        EXPECT_EQ(gData.gLastOrderLineRecord, 3);
        EXPECT_EQ(gData.gLastOrderPaymentRecord, 3);
    }
};

TEST_F(OrderRefusalTest, AValueWiderThanItsColumnsSavesNothing) {
    struct Case {
        const char* what;
        void (*spoil)();
        const char* message;
    };
    // Each case widens one value past its columns; the message names the field and, for lines and
    // tenders, its 1-based index.
    const Case cases[] = {
        {"quantity", [] { TestSale().lines[2].quantity = 1234567890; },
         "Order Not Saved: Quantity of line 2 Too Large"},
        {"total", [] { TestSale().total = M("1234567.89"); }, "Order Not Saved: Total Too Large"},
        {"tender", [] { TestSale().payments[1].amount = M("-123456.78"); },
         "Order Not Saved: Amount of tender 1 Too Large"},
        {"change", [] { TestSale().change = M("12345678.5"); }, "Order Not Saved: Change Too Large"},
        {"subtotal", [] { TestSale().subtotal = M("-1234567.8"); }, "Order Not Saved: Subtotal Too Large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding the order before each case keeps one case's spoilt value out of the next.
        NextOrder();
        c.spoil();
        const SaleState before = TestSale();
        const Snapshot files = Files(kOrderFiles);
        EXPECT_FALSE(Order_Save(CurrentSale()));
        // The files must match byte for byte, not only in their record counts.
        EXPECT_EQ(Files(kOrderFiles), files);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(TestSale().payments[1].amount, before.payments[1].amount);
        EXPECT_EQ(TestSale().payments[2].amount, before.payments[2].amount);
        EXPECT_EQ(TestSale().change, before.change);
        EXPECT_EQ(gSaleSave.gPrintRecordNo, 0);
        ExpectCountersOfOneOrder();
    }
    // Ten deposits do not fit the header's one column.
    NextOrder();
    // Tenders 3 to 10 add eight of 0.00, making ten, which needs two digits.
    for (int t = 3; t <= 10; ++t) AddTender("1", "0");
    const Snapshot files = Files(kOrderFiles);
    EXPECT_FALSE(Order_Save(CurrentSale()));
    EXPECT_EQ(Files(kOrderFiles), files);
    // Only the start of the message is checked for this case.
    EXPECT_EQ(MessageLine().rfind("Order Not Saved: ", 0), 0u) << MessageLine();
}

// An order holds 400 lines at most: the header never names lines that are
// not written.
TEST_F(OrderRefusalTest, AnOrderOfMoreThan400LinesSavesNothing) {
    struct Case {
        int lines;
        const char* message;  // "" saved
    };
    // 400 lines is the limit that still saves; 401 is refused.
    const Case cases[] = {{400, ""}, {401, "Order Not Saved: 401 Lines, 400 at Most"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        NextOrder();
        TestSale().itemCount = 0;
        for (int i = 1; i <= 400; ++i) AddLine("1001", "012345", 1, "1", "1");
        TestSale().itemCount = c.lines;  // the count the writer is given; the sale holds 400
        const Snapshot files = Files(kOrderFiles);
        const bool saved = Order_Save(CurrentSale());
        EXPECT_EQ(saved, c.message[0] == '\0');
        if (saved) {
            const auto ord = Records(".ORD", 252);
            ASSERT_EQ(ord.size(), 3u);
            // The lines column, 1-based columns 120 to 122, holds the full count.
            EXPECT_EQ(ord[2].substr(119, 3), "400");
            EXPECT_EQ(Records(".ORL", 90).size(), 403u);  // the header, two lines before, 400 now
            // Putting the files back lets the 401 case start again from the one order saved in
            // SetUp.
            PutBack(files);
        } else {
            EXPECT_EQ(Files(kOrderFiles), files);
            EXPECT_EQ(MessageLine(), c.message);
            // The refusal is written to the log as well as shown.
            EXPECT_NE(LogText(dir.Read("Files/1234567.LOG"))
                          .find("Order_Save: 401 Lines, 400 at Most; Order not saved"),
                      std::string::npos);
            EXPECT_EQ(gSaleSave.gPrintRecordNo, 0);
        }
    }
}

// The arguments are the three files, 12, the save, the rebuilding of the order, the expected
// message, the checks after a refused save and the check after the final save, where the change
// has come off the last tender: 20.00 − 2.50 = 17.50.
TEST_F(OrderRefusalTest, AFailureAtAnyWritePutsEveryFileBack) {
    // Records, flushes and counts of three files; once the fault is gone the
    // same order is saved whole, as order 3.
    ExpectEveryFailedWritePutsTheFilesBack(
        kOrderFiles, 12, [] { return Order_Save(CurrentSale()); }, [this] { NextOrder(); },
        "Order Not Saved: Error Writing the Order Files",
        [this] {
            // After a refused save the sale keeps its tenders and change, and the counters still
            // show one order.
            ExpectSaleAsBuilt();
            ExpectCountersOfOneOrder();
        },
        [] { EXPECT_EQ(TestSale().payments[2].amount, M("17.5")); });
}

TEST_F(OrderRefusalTest, AFullDiskPartWayThroughTheLinesPutsEveryFileBack) {
    // 28 lines of 0.00 bring the order to 30 lines without changing its totals.
    for (int i = 3; i <= 30; ++i) AddLine("1003", "XYZ", 1, "0", "0");
    const Snapshot before = Files(kOrderFiles);
    std::size_t largest = 0;
    // The cap is set to the size of the largest order file as it stands before this save.
    for (const auto& [ext, bytes] : before) largest = std::max(largest, bytes.size());
    {
        // The lines' file fills up after a few of the 30 lines.
        FileSizeLimit limit(largest);
        // The cap lasts only for this block, so the retry below has room.
        EXPECT_FALSE(Order_Save(CurrentSale()));
    }
    EXPECT_EQ(Files(kOrderFiles), before);
    EXPECT_EQ(MessageLine(), "Order Not Saved: Error Writing the Order Files");
    // Tender 2 is still 20.00: the change was not taken off it.
    EXPECT_EQ(TestSale().payments[2].amount, M("20"));
    ExpectCountersOfOneOrder();
    // With room again the order is saved whole.
    ASSERT_TRUE(Order_Save(CurrentSale()));
    // 1 count + 2 lines of the first order + 30 = 33; the header's lines column reads "30 ".
    EXPECT_EQ(Records(".ORL", 90).size(), 33u);
    EXPECT_EQ(Records(".ORD", 252)[2].substr(119, 3), "30 ");
}

TEST_F(OrderRefusalTest, AnOrderKilledBeforeAnyWriteIsWhollyThereOrNotAndTheNextFollowsOn) {
    // Each file member of DataState is paired with its record counter; the last three numbers
    // match the records this order adds to each file: one header, two lines, two deposits.
    ExpectKilledSavesWhollyThereOrNot(
        kOrderFiles, Open_FileOrder,
        {{&DataState::orders, &DataState::gLastOrderRecord},
         {&DataState::orderLines, &DataState::gLastOrderLineRecord},
         {&DataState::orderPayments, &DataState::gLastOrderPaymentRecord}},
        [] { return Order_Save(CurrentSale()); }, [this] { NextOrder(); }, {1, 2, 2});
}

// ---- the Total key -----------------------------------------------------------------------

class OrderTotalKeyTest : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        // program is a fixture member, so the services set from it stay in place while the Total
        // key runs.
        Reg().services = program.Set();
        // The printout setup: readable codes, a printer on Com1, one header line, the products and
        // a terminal number.
        print_golden::UseReadableCodes();
        gSettings.gPrinterType = PrinterType::Com1;
        gSettings.gHeaderLine = {"MY STORE", "", "", "", ""};
        TwoProducts(dir);
        gTerminalNumber = "1234567";
    }
    void TearDown() override {
        // The capture ends and the printer is turned off before the base TearDown runs.
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        OrderTest::TearDown();
    }
    ProgramServices program;
};

TEST_F(OrderTotalKeyTest, TotalSavesTheOrderAndPrintsIt) {
    TwoLineOrder();
    AddTender("1", "24.5");
    AddTender("4", "20");
    TestSale().change = M("2.5");
    PrinterCapture cap;
    // The Total key both saves the order and prints it.
    mTotalRegister_Click(CurrentSale());

    EXPECT_TRUE(gSaleSave.gSaleFinished);
    const auto ord = Records(".ORD", 252);
    ASSERT_EQ(ord.size(), 2u);
    OrderHead head;
    // Paid in full: status "4", two deposits and 2.50 change.
    head.status = "4";
    head.payments = "2";
    head.change = "2.5";
    EXPECT_EQ(ord[1], head.Record());
    // The second deposit holds 17.50, the 20.00 tender less the change.
    EXPECT_EQ(Records(".ORP", 235)[2], OrderPayment("0000002", "02", "4", "17.5"));
    EXPECT_EQ(gSaleSave.gPrintRecordNo, 2);
    // The printout is the order just saved.
    for (const char* shown : {"Order:    0000002", "Special Order", "Qty: 2        x   10.00 =   $20.00", "Book",
                              "Gift wrap", "Total:                     42.00", "Change                      2.50"})
        EXPECT_NE(cap.bytes.find(shown), std::string::npos) << shown << "\n" << cap.bytes;
}

TEST_F(OrderTotalKeyTest, AnOrderThatCannotBeSavedStaysOpen) {
    TwoLineOrder();
    AddTender("1", "20");
    // A total too wide for its columns makes the save refuse the order.
    TestSale().total = M("1234567.89");
    PrinterCapture cap;
    mTotalRegister_Click(CurrentSale());

    EXPECT_FALSE(gSaleSave.gSaleFinished);
    EXPECT_EQ(MessageLine(), "Order Not Saved: Total Too Large");
    // .ORD holds only its count record; no order was written.
    EXPECT_EQ(Records(".ORD", 252).size(), 1u);
    EXPECT_TRUE(cap.bytes.empty());
    // The Total key is enabled again, so the order can be changed and totalled once more.
    EXPECT_TRUE(screen.Enabled(ControlId{Control::mTotalRegister, 0}));  // the keys are back
    EXPECT_EQ(TestSale().itemCount, 2);
    // The end-of-sale timer is not running, which fits an order still open.
    EXPECT_FALSE(timers.Running(TimerId::EndSale));
}

}  // namespace
}  // namespace tarvo
