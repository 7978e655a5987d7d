// Suspending a sale into the terminal's suspended-sale file and recalling it,
// across a restart of the program: the file's exact records, the waiting sale
// never replaced, and every line rebuilt from its stored values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/money.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "platform/files.h"
#include "register/key_fixture.h"
#include "register_mode_print.h"
#include "sale/sale_state.h"
#include "sale/suspend.h"
#include "sale/totals.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Two-decimal text of a Money value, so amounts are compared as text such as "3.50" rather than as
// Money objects.
std::string Cents(Money m) { return m.Format("0.00"); }
// Parses a literal amount and dereferences the optional unchecked, so only amounts that parse may
// be passed.
Money Price(const char* text) { return *Money::Parse(text); }

// One product record as LoadStore writes it into the terminal's product file. Prices and units
// stay as text because they are copied into the fixed-width record as they stand; recall later
// takes a line's price units from `units` (WASHER's "10").
struct Product {
    std::string number, key, description, taxes, price, units;
    bool weighed = false;
};

// Each test starts from a loaded store and a fresh sales-mode sale. Suspend_CheckAtLoad runs last,
// so the suspended flag matches whatever suspended-sale file the terminal folder already holds.
class SuspendTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        LoadStore();
        TestSale().mode = RegisterMode::Sales;
        Suspend_CheckAtLoad(CurrentSale());
    }

    // What the program loads at start: settings, staff, clients, products.
    void LoadStore() {
        // The rates are written out again in TheSale as taxRate {0, 5, 8, 0}, which suggests these
        // tables count from 1.
        gSettings.gTaxDefaultRate = {5, 8, 0};
        // Row 0 of each staff table is empty, so an index such as gManagerIndex 2 names "00000002"
        // and salesperson 5 names "00000005", the ids that appear in the stored header.
        gData.ManagerTable = {ManagerRow{}, ManagerRow{"00000001", "111", "First", "1"},
                              ManagerRow{"00000002", "222", "Second", "1"}};
        gData.gManagerCount = 2;
        gData.SalesmanTable = {SalesmanRow{}};
        for (int i = 1; i <= 5; ++i)
            gData.SalesmanTable.push_back(SalesmanRow{"0000000" + std::to_string(i), "S" + std::to_string(i), "Rep"});
        gData.gSalesmanCount = 5;

        std::string clients;
        // "C77" is written second, so a recall that finds the client sets gClientRecNo to 2.
        for (const char* id : {"1", "C77"})
            clients += Fixed(210, {{1, id}, {11, "0"}, {12, id}, {20, "Client"}, {205, "0"}, {210, "1"}}) + "\r\n";
        dir.Write("Files/" + std::string(kTerminal) + ".CLI", clients);
        Parse_FileClient();
        ASSERT_EQ(gData.gClientCount, 2);

        std::vector<std::string> lines;
        for (const Product& p : products) {
            // Every product shares the department "DEPT"; the column numbers are simply where the
            // parser reads each field.
            std::string r = Fixed(273, {{1, p.number},
                                        {12, p.key},
                                        {60, p.description},
                                        {90, p.taxes},
                                        {94, "DEPT"},
                                        {100, p.price},
                                        {175, p.units}});
            // Only products flagged `weighed` get the 'S' at byte 8 of their record.
            if (p.weighed) r[8] = 'S';
            lines.push_back(r);
        }
        dir.Write("Files/" + std::string(kTerminal) + ".PRD", CrLf(lines));
        Parse_FileProduct();
        ASSERT_EQ(gData.gProductCount, static_cast<std::int32_t>(products.size()));
    }

    // The program closed and started again: every program-wide value fresh,
    // the store loaded, the register's load check.
    void Restart() {
        // The order follows a program start: program-wide data, register and sale state are
        // cleared, then settings and text tables, then the terminal folder is chosen so
        // Suspend_Path and the store files resolve, then the store is loaded. The load check comes
        // last, so the flag is rebuilt only from the file on disk.
        Data_Reset(gData);
        ResetProgramState();
        RegisterState_Reset();
        TestSale() = SaleState{};
        Setup_Initialize(gSettings);
        FillTextTables(gConstants.tables);
        UseTerminalFolder(dir.Path(), kTerminal);
        LoadStore();
        TestSale().mode = RegisterMode::Sales;
        Suspend_CheckAtLoad(CurrentSale());
    }

    // Appends line itemCount+1, so lines are numbered from 1. Price units are always 1 here; the
    // optional note, note flag, kit flag and tax flags are copied straight in with no totals run.
    void Line(const std::string& key, double quantity, const char* list, const char* unit, const std::string& note = "",
              bool hasNote = false, bool kit = false, const std::string& taxFlags = "tt ") {
        SaleState& s = TestSale();
        const int n = ++s.itemCount;
        s.lines[n].key = key;
        s.lines[n].description = "On the receipt";
        s.lines[n].quantity = quantity;
        s.lines[n].listPrice = Price(list);
        s.lines[n].unitPrice = Price(unit);
        s.lines[n].priceUnits = 1;
        s.lines[n].taxFlags = taxFlags;
        s.lines[n].note = note;
        s.lines[n].hasNote = hasNote;
        s.lines[n].kitComponent = kit;
    }

    // A sale with a manager, a salesperson, a client, a discount, a reference,
    // tax 2 and 3 exempt, a manual price, a note and a kit component.
    void TheSale() {
        SaleState& s = TestSale();
        gReg.gManagerIndex = 2;
        s.salesmanIndex = 5;
        s.clientCode = "C77";
        s.saleReference = "PO 17";
        s.taxExempt = {false, false, true, true};
        s.taxStatus = 7;
        s.taxRate = {0, 5, 8, 0};  // the store's default rates
        Line("HOSE", 2, "4", "3.5", "Manual Price");
        Line("NOZZLE", 0.5, "12.5", "12.5", "Discount $1.25 (a, long note text)", true, false, "tn ");
        Line("WASHER", 1, "0", "0", "", false, true, "nt ");
        // Totals are run for the lines and again once the sale discount is set, so `total` already
        // reflects the 3.33 off when a test reads it.
        ASSERT_TRUE(Totals_Update(CurrentSale()));
        s.saleDiscount = Price("3.33");
        ASSERT_TRUE(Totals_Update(CurrentSale()));
    }

    // Fails the test, and returns empty text, if the suspended-sale file cannot be read.
    std::string FileText() const {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(Suspend_Path(), text));
        return text;
    }

    // Tests may replace this list before calling Restart, because LoadStore rebuilds the product
    // file from it.
    std::vector<Product> products{
        {"1001", "HOSE", "Garden hose", "11", "4.00", ""},
        {"1002", "NOZZLE", "Spray nozzle", "10", "12.50", ""},
        {"1003", "WASHER", "Washer", "01", "0.10", "10"},
    };
};

TEST_F(SuspendTest, TheSuspendedSaleFileHoldsTheHeaderAndOneRecordPerLine) {
    TheSale();
    Suspend_Store(CurrentSale());

    // Fixed-width records. The header holds the manager id, the client code, the salesperson id,
    // the discount as -3.33, the reference, the line count 3 and "011", which lines up with
    // taxExempt[1..3]. Each line holds its key, quantity, list price and unit price, then its note
    // cut to 21 characters: "Discount $1.25 (a, long note text)" becomes "Discount $1.25 (a, lo".
    const std::string expected = "00000002C77     00000005-3.33    PO 17               3  011\r\n"
                                 "HOSE                2        4        3.5      Manual Price         00\r\n"
                                 "NOZZLE              .5       12.5     12.5     Discount $1.25 (a, lo10\r\n"
                                 "WASHER              1        0        0                             01\r\n";
    EXPECT_EQ(FileText(), expected);
    EXPECT_TRUE(TestSale().suspended);
    EXPECT_EQ(MessageLine(), "Transaction Suspended Successfully");
    // A new, empty sale.
    EXPECT_EQ(TestSale().itemCount, 0);
    // Storing clears the sale header as well as its lines, so the next sale starts with no
    // discount, reference, exemption or manager.
    EXPECT_EQ(Cents(TestSale().saleDiscount), "0.00");
    EXPECT_EQ(TestSale().saleReference, "");
    EXPECT_FALSE(TestSale().taxExempt[2]);
    EXPECT_EQ(gReg.gManagerIndex, 0);
}

TEST_F(SuspendTest, TheSuspendedSaleFileIsReadableByItsOwnerOnly) {
    TheSale();
    Suspend_Store(CurrentSale());
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so 0600 means owner
    // read/write with nothing else set.
    struct stat st {};
    ASSERT_EQ(::stat(Suspend_Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SuspendTest, ASaleSuspendedBeforeARestartIsRecalledWholeAfterIt) {
    TheSale();
    const Money total = TestSale().total;
    Suspend_Store(CurrentSale());
    // Kept so the refused second suspend can be shown to leave the file byte for byte as it was.
    const std::string stored = FileText();

    Restart();
    EXPECT_TRUE(TestSale().suspended);

    // A second sale cannot be suspended over the waiting one.
    Line("HOSE", 1, "4", "4");
    Suspend_Store(CurrentSale());
    EXPECT_EQ(MessageLine(), "Not Allowed - There Is a Suspended Transaction");
    EXPECT_EQ(FileText(), stored);
    EXPECT_EQ(TestSale().itemCount, 1);
    // Emptied by hand because recall refuses to run over a sale that has lines, as the last test
    // shows.
    TestSale().itemCount = 0;

    Suspend_Recall(CurrentSale());
    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 3);
    const struct {
        const char* key;
        const char* product;
        const char* description;
        double quantity;
        const char* list;
        const char* unit;
        const char* extension;
        const char* note;
        bool hasNote, kit;
        const char* taxFlags;
    } lines[] = {
        {"HOSE", "1001", "Garden hose", 2, "4.00", "3.50", "7.00", "Manual Price", false, false, "tt "},
        {"NOZZLE", "1002", "Spray nozzle", 0.5, "12.50", "12.50", "6.25", "Discount $1.25 (a, lo", true, false, "tn "},
        {"WASHER", "1003", "Washer", 1, "0.00", "0.00", "0.00", "", false, true, "nt "},
    };
    // Recall rebuilds product number and description from the product file, not from "On the
    // receipt".
    for (int i = 1; i <= 3; ++i) {
        const auto& l = lines[i - 1];
        SCOPED_TRACE(l.key);
        EXPECT_EQ(s.lines[i].key, l.key);
        EXPECT_EQ(s.lines[i].product, l.product);
        EXPECT_EQ(s.lines[i].description, l.description);
        EXPECT_EQ(s.lines[i].quantity, l.quantity);
        EXPECT_EQ(Cents(s.lines[i].listPrice), l.list);
        EXPECT_EQ(Cents(s.lines[i].unitPrice), l.unit);
        EXPECT_EQ(Cents(s.lines[i].extension), l.extension);
        EXPECT_EQ(s.lines[i].note, l.note);
        EXPECT_EQ(s.lines[i].hasNote, l.hasNote);
        EXPECT_EQ(s.lines[i].kitComponent, l.kit);
        EXPECT_EQ(s.lines[i].taxFlags, l.taxFlags);
    }
    // Line gave WASHER price units 1; the recalled 10 comes from the product file's units field.
    EXPECT_EQ(s.lines[3].priceUnits, 10);
    EXPECT_EQ(Cents(s.saleDiscount), "3.33");
    EXPECT_EQ(s.saleReference, "PO 17");
    EXPECT_FALSE(s.taxExempt[1]);
    EXPECT_TRUE(s.taxExempt[2]);
    EXPECT_TRUE(s.taxExempt[3]);
    EXPECT_EQ(s.taxStatus, 7);
    EXPECT_EQ(gReg.gManagerIndex, 2);
    EXPECT_EQ(s.salesmanIndex, 5);
    EXPECT_EQ(gData.gClientRecNo, 2);
    EXPECT_EQ(s.clientCode, "C77");
    // 7.00 + 6.25 less 3.33, tax 1 at 5 % on 7.00 (the discount stays off
    // the mixed-flag bases), tax 2 exempt.
    EXPECT_EQ(Cents(s.subtotal), "13.25");
    EXPECT_EQ(Cents(s.tax2), "0.00");
    EXPECT_EQ(Cents(s.tax1), "0.66");
    // 13.25 - 3.33 + 0.66 = 10.58, the same total the sale had before it was suspended.
    EXPECT_EQ(Cents(s.total), "10.58");
    EXPECT_EQ(s.total, total);
    EXPECT_FALSE(s.suspended);
    EXPECT_FALSE(FileExists(Suspend_Path()));
    EXPECT_EQ(MessageLine(), "Transaction Recalled Successfully");

    // Nothing waits any more, after a restart too.
    Restart();
    EXPECT_FALSE(TestSale().suspended);
}

TEST_F(SuspendTest, RecallBuildsEachLineFromTheStoredValuesOnly) {
    gSettings.gScalePort = 1;
    // An embedded-price layout that "21234500257" would match: "2", product
    // code 12345, price 2.57.
    gSettings.gPricePrefixStart = 1;
    gSettings.gPricePrefixEnd = 1;
    gSettings.gPricePrefix = "2";
    gSettings.gPriceCodeStart = 2;
    gSettings.gPriceCodeEnd = 6;
    gSettings.gPriceValueStart = 7;
    gSettings.gPriceValueEnd = 11;
    products = {
        {"2001", "12345", "Split target", "11", "9.00", ""},
        {"2002", "21234500257", "Whole code", "11", "5.00", ""},
        {"2003", "APPLES", "Apples by weight", "00", "2.00", "", true},
        {"2004", "PEARS", "Pears", "00", "3.00", ""},
    };
    Restart();
    gData.gManualPrice = false;
    // The header is blank up to the discount "0", with line count 4 and no exemptions. Four line
    // records follow, one of them for a key ("GONE") that is in no product record.
    dir.Write("Data/" + std::string(kTerminal) + ".Sus",
              std::string(24, ' ') + "0        " + std::string(20, ' ') +
                  "4  000\r\n"
                  "21234500257         1        5        4.75                          00\r\n"
                  "APPLES              1.235    2        2                             00\r\n"
                  "GONE                1        1        1        a note               10\r\n"
                  "PEARS               -1       3        3                             00\r\n");
    // Run again because the file was written after Restart's own load check.
    Suspend_CheckAtLoad(CurrentSale());
    ASSERT_TRUE(TestSale().suspended);

    Suspend_Recall(CurrentSale());
    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 3);
    // The whole code is the product, not a price inside a code.
    EXPECT_EQ(s.lines[1].key, "21234500257");
    EXPECT_EQ(s.lines[1].product, "2002");
    // The stored 4.75 is used, neither the product's 5.00 nor the 2.57 the code would carry under
    // the embedded-price layout, and no manual price is left pending.
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "4.75");
    EXPECT_FALSE(gData.gManualPrice);
    // The weighed product comes back with its weight; no scale is asked.
    EXPECT_EQ(s.lines[2].key, "APPLES");
    EXPECT_EQ(s.lines[2].quantity, 1.235);
    EXPECT_EQ(Cents(s.lines[2].extension), "2.47");
    EXPECT_FALSE(keys.Called("Scale_Open"));
    // The line of the removed product is dropped; its values go nowhere.
    EXPECT_EQ(s.lines[3].key, "PEARS");
    EXPECT_EQ(s.lines[3].quantity, -1);
    EXPECT_EQ(s.lines[3].note, "");
    EXPECT_FALSE(s.lines[3].hasNote);
    EXPECT_EQ(Cents(s.lines[3].extension), "-3.00");
    // 4.75 + 1.235 × 2.00 (2.47) + -1 × 3.00 = 4.22.
    EXPECT_EQ(Cents(s.subtotal), "4.22");
    EXPECT_EQ(s.taxStatus, 0);
    EXPECT_FALSE(s.suspended);
}

// With every product gone, recall builds no lines and drops the stored discount. It keeps the file
// and the flag, shows the reason on the message line and writes it to the terminal's log.
TEST_F(SuspendTest, ASaleWhoseProductsAllLeftTheFileStaysSuspendedWithoutItsDiscount) {
    TheSale();
    Suspend_Store(CurrentSale());
    ASSERT_TRUE(TestSale().suspended);
    products.clear();
    Restart();
    Suspend_Recall(CurrentSale());
    const SaleState& s = TestSale();
    EXPECT_EQ(s.itemCount, 0);
    EXPECT_TRUE(s.saleDiscount.IsZero());
    EXPECT_TRUE(s.total.IsZero());
    EXPECT_EQ(screen.Text(kMessageLine), "Suspended Sale Kept: None of Its Products Is on File");
    EXPECT_NE(dir.Read("Files/" + std::string(kTerminal) + ".LOG").find("Suspend_Recall: none of the suspended"),
              std::string::npos);
    EXPECT_TRUE(FileExists(Suspend_Path()));
}

TEST_F(SuspendTest, AHeaderWithoutAValidLineCountLeavesTheSaleWaiting) {
    // Zero, blank, negative and non-numeric counts are each refused the same way.
    for (const char* count : {"0  ", "   ", "-1 ", "abc"}) {
        SCOPED_TRACE(count);
        // 53 spaces cover the fields before the count in the header above (8 + 8 + 8 + 9 + 20);
        // the count field is 3 wide, followed by three exemption digits.
        const std::string header = std::string(53, ' ') + count + "000\r\n";
        dir.Write("Data/" + std::string(kTerminal) + ".Sus",
                  header + "HOSE                1        4        4                             00\r\n");
        Suspend_CheckAtLoad(CurrentSale());
        Suspend_Recall(CurrentSale());
        EXPECT_EQ(TestSale().itemCount, 0);
        EXPECT_TRUE(TestSale().suspended);
        EXPECT_TRUE(FileExists(Suspend_Path()));
    }
}

// A refused suspend leaves the sale, its prices and the suspended flag untouched, and writes no
// file.
TEST_F(SuspendTest, ARefusedSuspendKeepsTheSaleOnTheReceipt) {
    Suspend_Store(CurrentSale());
    EXPECT_EQ(MessageLine(), "Invalid Entry, Nothing to Suspend");
    EXPECT_FALSE(FileExists(Suspend_Path()));

    // A price too long for its 9-character field.
    Line("HOSE", 1, "4", "123456.789");
    Suspend_Store(CurrentSale());
    EXPECT_EQ(MessageLine().rfind("Error", 0), 0u) << MessageLine();
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_FALSE(TestSale().suspended);
    EXPECT_FALSE(FileExists(Suspend_Path()));

    // A data folder that cannot be written.
    TestSale().lines[1].unitPrice = Price("4");
    // A path under a folder that does not exist, so the file cannot be created.
    gConstants.paths.gDataPath = dir.Path() + "/Missing/" + kTerminal;
    Suspend_Store(CurrentSale());
    EXPECT_EQ(MessageLine().rfind("Error", 0), 0u) << MessageLine();
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(Cents(TestSale().lines[1].unitPrice), "4.00");
    EXPECT_FALSE(TestSale().suspended);
}

// A recall over a sale that has lines does nothing. Once the file is gone, a recall clears a stale
// suspended flag and adds no lines.
TEST_F(SuspendTest, RecallNeverDropsASaleInProgressAndForgetsAMissingFile) {
    TheSale();
    Suspend_Store(CurrentSale());
    Line("HOSE", 1, "4", "4");
    Suspend_Recall(CurrentSale());
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_TRUE(FileExists(Suspend_Path()));
    EXPECT_TRUE(TestSale().suspended);

    TestSale().itemCount = 0;
    // Removes the suspended-sale file, as the next check shows.
    Suspend_False(CurrentSale());
    EXPECT_FALSE(FileExists(Suspend_Path()));
    TestSale().suspended = true;  // the flag out of step with the folder
    Suspend_Recall(CurrentSale());
    EXPECT_FALSE(TestSale().suspended);
    EXPECT_EQ(TestSale().itemCount, 0);
}

}  // namespace
}  // namespace tarvo
