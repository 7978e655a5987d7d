// Product entry driven through the real data layer: a small product file is
// written as the back office sends it, loaded with Parse_FileProduct, looked
// up with Product_Find, and added with Sale::Add; the totals are the sale
// engine's own. Other subsystems are recording stand-ins.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/money.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/indexes.h"
#include "data/log.h"
#include "data/lookups.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "register/key_fixture.h"
#include "register/line_entry.h"
#include "register/register_keys.h"
#include "register_mode_print.h"
#include "sale/modes.h"
#include "sale/pending_request.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/sale_view.h"
#include "sale/totals.h"
#include "screen/receipt_grid.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using Calls = std::vector<std::string>;

// The recording services, with the calls product entry makes of the printing,
// display, prompt-line, inventory and online subsystems.
class ProductKeys : public RecordingKeys {
public:
    // Records the open, then passes the weighed callback to the base class and returns its answer
    // unchanged. The request opened there is what later CurrentSale().AddWeighed calls and Scale
    // timer ticks act on, so the weight tests see the scale's real state.
    bool Scale_Open(Sale& sale, std::function<bool(double)> weighed) override {
        calls.push_back("Scale_Open");
        return DeviceStandIn::Scale_Open(sale, std::move(weighed));  // starts the 10-second scale timer
    }
    // Only recorded: the no-answer test expects exactly this call once the Scale timer fires with
    // no weight.
    void Scale_Close() override { calls.push_back("Scale_Close"); }
    // The line's key goes into the record, so the stock count test can tell which product was
    // printed.
    void Item_PrintLine(const SaleLine& line) override { calls.push_back("Item_PrintLine(" + line.key + ")"); }
    // Keeps the last text and price sent to the pole display. ring() clears priceCheckPrice
    // between steps, so each step shows only what that step sent.
    void Customer_PriceChecker(const std::string& text, const std::string& price) override {
        calls.push_back("Customer_PriceChecker");
        priceCheckText = text;
        priceCheckPrice = price;
    }
    std::string priceCheckText, priceCheckPrice;  // what the pole display was handed last
    // Always answers 0. It writes the question into gPromptLine so that code reading the prompt
    // line sees this question as the open one; the price-change test expects question 15.
    int PromptInCIA_Show(int question) override {
        calls.push_back("PromptInCIA_Show(" + std::to_string(question) + ")");
        gReg.gPromptLine = static_cast<std::int16_t>(question);  // the question opened, as the prompt line has it
        return 0;
    }
    // Ignores its arguments. In the purchase modes this call comes first, followed by exactly one
    // prompt or the add.
    void Product_Display_Info(const SaleLine&, std::string_view) override { calls.push_back("Product_Display_Info"); }
    void Purchase_PromptCost() override { calls.push_back("Purchase_PromptCost"); }
    void Purchase_PromptPrice() override { calls.push_back("Purchase_PromptPrice"); }
    void Purchase_PromptComment() override { calls.push_back("Purchase_PromptComment"); }
    void Purchase_AddProduct(Sale&) override { calls.push_back("Purchase_AddProduct"); }
    // The product number is recorded, not the scanned key, so scanning "A" records "1001".
    void Online_Product_CheckStock(const std::string& product) override {
        calls.push_back("Online_Product_CheckStock(" + product + ")");
    }

    // The calls of the product-entry services only (the totals' calls left out).
    Calls EntryCalls() const {
        // Keeps the order of the calls. It drops only "Total_Activate" and "Caption_Reset", so the
        // expected lists hold whether or not the totals ran; the purchase test compares the raw
        // calls to prove that no totals ran there.
        Calls out;
        for (const std::string& c : calls)
            if (c != "Total_Activate" && c != "Caption_Reset") out.push_back(c);
        return out;
    }
};

// One product of the product file.
struct Item {
    std::string number;                           // columns 1-8
    std::string key;                              // 12-31 (key mode "0")
    std::string description;                      // 60-89
    // Record writes level n (0-based) at 0-based index 99 + 15 n, which is 1-based column 100 + 15
    // n. For example, level 3 lands at index 129, column 130.
    std::array<std::string, 5> prices{};          // levels 1-5 at 100, 115, 130, 145, 160
    std::string units;                            // 175-179
    std::string taxes;                            // 90-92
    std::string department;                       // 94-99
    bool weighed = false;                         // 9 "S"
    std::string stock, onOrder, third, location;  // 180, 190, 200, 250
};

// Builds one fixed-width 273-character product record. Fixed gets each text with the starting
// column listed in Item's comments. The weighed flag and the five price levels are written into
// the result afterwards.
std::string Record(const Item& i) {
    std::string r = Fixed(273, {{1, i.number},
                                {12, i.key},
                                {60, i.description},
                                {90, i.taxes},
                                {94, i.department},
                                {175, i.units},
                                {180, i.stock},
                                {190, i.onOrder},
                                {200, i.third},
                                {250, i.location}});
    // Index 8 is column 9. An item not sold by weight leaves that column as Fixed wrote it.
    if (i.weighed) r[8] = 'S';
    // replace() with the price's own length overwrites in place and keeps the record at 273
    // characters. An empty price writes nothing, so that level stays blank and is read as 0, as
    // the manual-price test shows for level 2.
    for (std::size_t level = 0; level < 5; ++level) r.replace(99 + 15 * level, i.prices[level].size(), i.prices[level]);
    return r;
}

// Fills only the number, key, level-1 price and units, and derives the description as "Item " +
// key. Taxes and department stay blank, so the line's tax flags come out as three blanks, as the
// grid test shows for "Item A".
Item Simple(std::string number, std::string key, std::string price, std::string units = "") {
    Item i;
    i.number = std::move(number);
    i.key = std::move(key);
    i.description = "Item " + i.key;
    i.prices[0] = std::move(price);
    i.units = std::move(units);
    return i;
}

// Formats with two decimals so expectations compare text, not raw amounts: a list price held as
// 12.5 prints as "12.50", and 9.995 prints as "10.00".
std::string Cents(Money m) { return m.Format("0.00"); }

class ProductEntryTest : public RegisterTest {
protected:
    // Names the product file Files/1234567.PRD that Store writes and the count file
    // Data/1234567.PHY that the stock count test reads.
    static constexpr const char* kTerminal = "1234567";

    // Order matters. The terminal folder must point at the temporary directory before any file is
    // written, the services must be the recording keys before any entry runs, and FreshSale comes
    // last so every test starts from the same sale.
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path(), kTerminal);
        Reg().services = &keys;
        // Gives each of the eight department-page buttons a caption before any test runs.
        for (int p = 1; p <= 8; ++p) screen.SetCaption(ControlId{Control::BDep, p}, "Page " + std::to_string(p));
        FreshSale();
    }
    void TearDown() override {
        // Clears the loaded product data from gData so the next test's Store starts from nothing,
        // and closes the program log before the base teardown runs.
        Data_Reset(gData);
        ProgramLog().Close();
        RegisterTest::TearDown();
    }

    // An empty sale in Sales mode with the default client attached and no taxes.
    void FreshSale() {
        // Assigning a default SaleState clears the lines, counts, modes, search flags, scale
        // request and case letter in one step. Tests that loop over cases call this before each
        // case.
        TestSale() = SaleState{};
        TestSale().mode = RegisterMode::Sales;
        // A client record number other than 0 passes the first-line client check. With both
        // numbers at 0, the Sales, OrderEntry and Training modes refuse the first line with "Begin
        // by First Entering a Client".
        gData.gClientRecNo = 1;
        gData.gNewClientRecNo = 0;
        gData.gManualPrice = false;
        // Department1 keeps the register off the payment page, where products can be refused.
        gReg.gKeyPage = KeyPage::Department1;
        gReg.gLoggedOut = false;
        gReg.gReceiptAreaContent = ReceiptAreaContent::Grid;
    }

    // The product file as received, loaded into the working file (key order).
    void Store(const std::vector<Item>& items) {
        // Each product becomes one record and the records are joined with CR LF, as the back
        // office sends the file.
        std::vector<std::string> lines;
        for (const Item& i : items) lines.push_back(Record(i));
        dir.Write("Files/" + std::string(kTerminal) + ".PRD", CrLf(lines));
        // The count check catches any record the parser did not load. Because ASSERT_EQ is inside
        // a void helper, a failure returns only from Store, and the test goes on with what was
        // loaded.
        Parse_FileProduct();
        ASSERT_EQ(gData.gProductCount, static_cast<std::int32_t>(items.size()));
    }

    // A code scanned or typed: looked up (a bar code may carry its price),
    // then added as a product line of the cashier's pending entry.
    void Scan(const std::string& code) {
        // A pending case letter is put in front of the code before the split, so "a" + "HAT" looks
        // up "aHAT". Product_SplitPriceCode splits off any embedded price using the gPrice*
        // settings.
        const ProductCode scanned = Product_SplitPriceCode(TestSale().caseLetter + code);
        const std::optional<ProductMatch> found = Product_Find(scanned.key);
        // The manual-price globals change only when the code carried a price. Tests that set
        // gManualPrice before scanning a plain code therefore keep their value, and a price code
        // for an unknown product leaves the manual price off.
        if (scanned.price) {
            gData.gManualPrice = found.has_value();
            gData.gManualPriceValue = found ? *scanned.price : Money();
        }
        // A record number of 0 counts as not found, like no match at all. The code is streamed
        // into the failure message.
        ASSERT_TRUE(found && found->recNo != 0) << code;
        Sale& sale = CurrentSale();
        // The request is taken from the cashier's pending entry (typed quantity, return, exchange
        // and void modes, manual price) at the moment of the scan. The callback adds the found
        // product to the register's current sale with that request.
        Line_AddPending(sale, Line_PendingRequest(TestSale(), gData, LineKind::Product),
                        [&](const LineRequest& request) { return sale.Add(*found, request); });
    }

    // A line placed straight into the sale.
    void PlaceLine(const std::string& product, double quantity, Money unitPrice, const std::string& taxFlags = "   ") {
        // Writes the next slot directly and bypasses Sale::Add, so no checks and no totals run.
        // The extension is left alone: the 400.00 total after 399 placed lines and one scanned
        // line shows that the totals derive each extension from price and quantity.
        SaleState& s = TestSale();
        const int n = ++s.itemCount;
        s.lines[n].product = product;
        s.lines[n].key = "K" + product;
        s.lines[n].description = "Placed " + product;
        s.lines[n].quantity = quantity;
        s.lines[n].unitPrice = unitPrice;
        s.lines[n].listPrice = unitPrice;
        s.lines[n].priceUnits = 1;
        // The order helper passes its ordered quantity through this parameter, so in the order
        // modes this field holds the ordered quantity ("2"), not tax flags.
        s.lines[n].taxFlags = taxFlags;
    }

    const std::string& MessageLine() const { return screen.Text(kMessageLine); }
    // The timed message panel. "Not Found" appears here as well as on the message line.
    const std::string& TimedPanel() const { return screen.Text(ControlId{Control::Txt_Message, 0}); }
    // Sets the entry box as the view would. The department keys read a typed price from here, and
    // the product search and price-change question read and clear it.
    void Type(const std::string& text) { screen.SetTextFromView(kEntryBox, text); }

    TestDir dir;
    ProductKeys keys;
};

// ---- sale lines -----------------------------------------------------------------------------

TEST_F(ProductEntryTest, AScannedProductBecomesALineFromItsRecord) {
    Item hose = Simple("1001", "HOSE", "12.50");
    hose.description = "Garden hose 15 m";
    hose.taxes = "101";
    hose.department = "HOME";
    Store({hose});
    // The four rates pair with the record's three tax columns from index 1 on; index 0 takes no
    // part in the flags.
    TestSale().taxRate = {0, 5, 0, 8};  // tax 2 at 0: its flag is a blank
    // A typed quantity of 2 makes the extension 12.50 x 2 = 25.00.
    TestSale().quantity = 2;
    // Shown first so the test can prove that adding a line hides the greeting.
    screen.Show(ControlId{Control::Greeting, 0}, true);

    Scan("HOSE");

    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 1);
    EXPECT_EQ(s.lines[1].product, "1001");
    EXPECT_EQ(s.lines[1].key, "HOSE");
    EXPECT_EQ(s.lines[1].description, "Garden hose 15 m");
    EXPECT_EQ(s.lines[1].department, "HOME");
    EXPECT_EQ(s.lines[1].quantity, 2);
    // With blank units the extension is 12.50 x 2 / 1, not a division by 0.
    EXPECT_EQ(s.lines[1].priceUnits, 1);  // blank price units read as 1
    EXPECT_EQ(Cents(s.lines[1].listPrice), "12.50");
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "12.50");
    EXPECT_EQ(Cents(s.lines[1].extension), "25.00");
    EXPECT_EQ(s.lines[1].taxFlags, "t t");
    EXPECT_EQ(s.lines[1].note, "");
    EXPECT_FALSE(s.lines[1].hasNote);
    EXPECT_FALSE(s.lines[1].kitComponent);
    EXPECT_EQ(s.quantity, 1);  // back to 1 after the line
    // 25.00 + 5 % + 8 %: the totals ran after the line.
    EXPECT_EQ(Cents(s.subtotal), "25.00");
    // Tax 1 is 5 % of 25.00 = 1.25 and tax 3 is 8 % = 2.00, so 25.00 + 1.25 + 2.00 = 28.25. Tax 2
    // has rate 0 and adds nothing, although the record marks it.
    EXPECT_EQ(Cents(s.total), "28.25");
    // The cashier sees the line and the greeting is gone.
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Description, 1}), "Garden hose 15 m");
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Tax, 1}), "t t");
    // The grid shows the extension with a dollar sign; the sale holds it as a number.
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Extension, 1}), "$25.00");
    EXPECT_FALSE(screen.Visible(ControlId{Control::Greeting, 0}));
}

// A flag is 't' when the rate is non-zero and the record's column is "1", 'n' when the rate is
// non-zero and the column is anything else, and a blank when the rate is 0. For "1 1" with rates
// 5, 9.975 and 0: column 1 gives t, the blank column under 9.975 gives n, and column 3 at rate 0
// gives a blank.
TEST_F(ProductEntryTest, TaxFlagsFollowTheRatesAndTheRecordsColumns) {
    struct Case {
        std::array<double, 4> rates;
        std::string taxes;
        std::string flags;
    };
    const Case cases[] = {
        {{0, 5, 0, 8}, "101", "t t"}, {{0, 5, 9.975, 8}, "101", "tnt"}, {{0, 5, 9.975, 8}, "010", "ntn"},
        {{0, 0, 0, 0}, "111", "   "}, {{0, 5, 9.975, 0}, "1 1", "tn "},  // only "1" counts as taxable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taxes);
        // Each case resets the sale and reloads the file. The reload matters: Store's count
        // assertion expects exactly one product each time.
        FreshSale();
        Item i = Simple("1001", "A", "1.00");
        i.taxes = c.taxes;
        Store({i});
        TestSale().taxRate = c.rates;
        Scan("A");
        EXPECT_EQ(TestSale().lines[1].taxFlags, c.flags);
    }
}

// Extensions are UnitPrice x Quantity / PriceUnits. In the sale modes the
// totals settle every line's extension half away from zero; a purchase line
// keeps product entry's own rule (add half a cent, then the floor), which
// differs for negative half cents.
TEST_F(ProductEntryTest, QuantitiesPriceUnitsAndExtensionsToTheCent) {
    // Return negates the quantity, and an empty return quantity becomes -1. Exchange negates
    // whatever was typed, so -2 becomes 2. With no modifier, a typed quantity of 0 or less, or of
    // 99999 and more, becomes 1.
    enum Modifier { kNone, kReturn, kExchange };
    struct Case {
        const char* name;
        std::string price, units;
        double typed;
        Modifier modifier;
        RegisterMode mode;
        double quantity;
        std::string list, unit, extension;
    };
    // Two worked rows. "1.99 for 2 units" with 3 sold gives 1.99 x 3 / 2 = 2.985, settled to 2.99.
    // "-1.005" gives -1.005 + 0.005 = -1.000, and the floor keeps -1.00: the unit price uses the
    // add-half-then-floor rule in every mode. The list column is TextDisplay, which drops trailing
    // zeros ("10", "2.5").
    const Case cases[] = {
        // name, price level 1, price units, typed, modifier, mode: quantity, list, unit, extension
        {"3 at 10.00 for 2 units", "10.00", "2", 3, kNone, RegisterMode::Sales, 3, "10", "10.00", "15.00"},
        {"1.99 for 2 units, 3 sold", "1.99", "2", 3, kNone, RegisterMode::Sales, 3, "1.99", "1.99", "2.99"},
        {"a typed 0 sells 1", "4.99", "", 0, kNone, RegisterMode::Sales, 1, "4.99", "4.99", "4.99"},
        {"99999 or more sells 1", "4.99", "", 99999, kNone, RegisterMode::Sales, 1, "4.99", "4.99", "4.99"},
        {"just under 99999 is kept", "0.01", "", 99998.5, kNone, RegisterMode::Sales, 99998.5, "0.01", "0.01",
         "999.99"},
        {"a negative typed quantity sells 1", "4.99", "", -2, kNone, RegisterMode::Sales, 1, "4.99", "4.99", "4.99"},
        {"exchange of 3", "2.50", "", 3, kExchange, RegisterMode::Sales, -3, "2.5", "2.50", "-7.50"},
        {"exchange of a typed -2", "2.50", "", -2, kExchange, RegisterMode::Sales, 2, "2.5", "2.50", "5.00"},
        {"return of 2", "1.25", "", 2, kReturn, RegisterMode::Sales, -2, "1.25", "1.25", "-2.50"},
        {"return with no quantity is -1", "1.25", "", 0, kReturn, RegisterMode::Sales, -1, "1.25", "1.25", "-1.25"},
        {"price rounded to cents first", "1.005", "", 1, kNone, RegisterMode::Sales, 1, "1.005", "1.01", "1.01"},
        {"negative price: half a cent up", "-1.005", "", 1, kNone, RegisterMode::Sales, 1, "-1.005", "-1.00", "-1.00"},
        {"half a cent up", "0.05", "2", 1, kNone, RegisterMode::Sales, 1, "0.05", "0.05", "0.03"},
        {"sale: negative half cent away from zero", "0.05", "2", 1, kReturn, RegisterMode::Sales, -1, "0.05", "0.05",
         "-0.03"},
        {"sale: four decimals, ties to even", "0.99", "", 0.005, kNone, RegisterMode::Sales, 0.005, "0.99", "0.99",
         "0.01"},
        {"sale: negative tie to even", "0.99", "", 0.005, kReturn, RegisterMode::Sales, -0.005, "0.99", "0.99",
         "-0.01"},
        {"purchase: half a cent up", "0.05", "2", 1, kNone, RegisterMode::Purchase, 1, "0.05", "0.05", "0.03"},
        {"purchase: negative half cent up", "0.05", "2", 1, kReturn, RegisterMode::Purchase, -1, "0.05", "0.05",
         "-0.02"},
        {"purchase: negative tie to even", "0.99", "", 0.005, kReturn, RegisterMode::Purchase, -0.005, "0.99", "0.99",
         "0.00"},
        {"purchase: 3 at 10.00 for 2 units", "10.00", "2", 3, kNone, RegisterMode::Purchase, 3, "10", "10.00", "15.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSale();
        Store({Simple("1001", "A", c.price, c.units)});
        TestSale().mode = c.mode;
        // A vendor lets the purchase-mode cases pass the first-line vendor check, which otherwise
        // refuses with "No Vendor Information Available".
        TestSale().purchaseVendor = "V1";
        TestSale().returnMode = c.modifier == kReturn;
        TestSale().exchangeMode = c.modifier == kExchange;
        TestSale().quantity = c.typed;
        Scan("A");
        const SaleState& s = TestSale();
        ASSERT_EQ(s.itemCount, 1);
        EXPECT_DOUBLE_EQ(s.lines[1].quantity, c.quantity);
        EXPECT_EQ(s.lines[1].listPrice.TextDisplay(), c.list);
        EXPECT_EQ(Cents(s.lines[1].unitPrice), c.unit);
        EXPECT_EQ(Cents(s.lines[1].extension), c.extension);
        // Whatever was typed, the pending quantity returns to 1 once the line is in.
        EXPECT_EQ(s.quantity, 1);
    }
}

TEST_F(ProductEntryTest, ThePriceComesFromTheClientsPriceLevel) {
    Item i = Simple("1001", "A", "12.50");
    // Level 3's 10.255 tests rounding to the cent (10.26) while the list price keeps the file's
    // three decimals.
    i.prices = {"12.50", "11.00", "10.255", "9.99", "8.75"};
    Store({i});
    struct Case {
        int level;
        std::string price, note;
    };
    // Levels 2 to 5 put "Price n" in the note. Level 1 and the levels outside 1 to 5 (0 and 6)
    // sell at level 1 with no note.
    const Case cases[] = {
        {1, "12.50", ""},       {2, "11.00", "Price 2"}, {3, "10.26", "Price 3"}, {4, "9.99", "Price 4"},
        {5, "8.75", "Price 5"}, {0, "12.50", ""},        {6, "12.50", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        FreshSale();
        TestSale().clientPriceLevel = static_cast<std::int16_t>(c.level);
        Scan("A");
        EXPECT_EQ(Cents(TestSale().lines[1].unitPrice), c.price);
        EXPECT_EQ(Cents(TestSale().lines[1].extension), c.price);
        EXPECT_EQ(TestSale().lines[1].note, c.note);
        EXPECT_FALSE(TestSale().lines[1].hasNote);
    }
    // The list price is the level's price as the file gives it.
    EXPECT_EQ(TestSale().lines[1].listPrice.Text(), "12.5");
    FreshSale();
    TestSale().clientPriceLevel = 3;
    Scan("A");
    EXPECT_EQ(TestSale().lines[1].listPrice.Text(), "10.255");
}

TEST_F(ProductEntryTest, AManualPriceIsUsedOnceWithTheListPriceKept) {
    Store({Simple("1001", "A", "12.50")});
    // Level 2 is blank in this file. The manual price still wins, and the list price is 12.50 from
    // level 1.
    TestSale().clientPriceLevel = 2;  // a manual price wins over the level
    gData.gManualPrice = true;
    // FromRaw(99950) is 9.995, so the raw unit here is a ten-thousandth.
    gData.gManualPriceValue = Money::FromRaw(99950);  // 9.995
    TestSale().quantity = 2;
    Scan("A");
    Scan("A");

    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 2);
    // 9.995 rounds up to 10.00, and the extension uses that unit price: 10.00 x 2 = 20.00.
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "10.00");
    EXPECT_EQ(Cents(s.lines[1].listPrice), "12.50");
    EXPECT_EQ(Cents(s.lines[1].extension), "20.00");
    EXPECT_EQ(s.lines[1].note, "Manual Price");
    EXPECT_FALSE(gData.gManualPrice);
    // The next product is back at its price (level 2 has none: 0).
    EXPECT_EQ(Cents(s.lines[2].unitPrice), "0.00");
    EXPECT_EQ(s.lines[2].note, "Price 2");
}

TEST_F(ProductEntryTest, APriceEmbeddedInTheBarCodeSellsTheProductAtThatPrice) {
    // "2" + five-digit product code + price in cents.
    gSettings.gPricePrefixStart = 1;
    gSettings.gPricePrefixEnd = 1;
    gSettings.gPricePrefix = "2";
    gSettings.gPriceCodeStart = 2;
    gSettings.gPriceCodeEnd = 6;
    gSettings.gPriceValueStart = 7;
    gSettings.gPriceValueEnd = 11;
    Store({Simple("1001", "12345", "3.00")});

    // "21234500257" splits into prefix "2", key "12345" and "00257" = 2.57, which Scan turns into
    // a manual price for this one line.
    Scan("21234500257");
    TestSale().returnMode = true;
    // "00199" = 1.99 in return mode gives -1.99, so the total is 2.57 - 1.99 = 0.58.
    Scan("21234500199");

    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 2);
    EXPECT_EQ(s.lines[1].key, "12345");
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "2.57");
    EXPECT_EQ(Cents(s.lines[1].listPrice), "3.00");
    EXPECT_EQ(s.lines[1].note, "Manual Price");
    EXPECT_EQ(Cents(s.lines[2].extension), "-1.99");
    EXPECT_EQ(Cents(s.total), "0.58");
    EXPECT_FALSE(gData.gManualPrice);
}

TEST_F(ProductEntryTest, TheKitComponentFlagIsSetOnEveryNewLine) {
    Store({Simple("1001", "A", "1.00")});
    // A stale flag in the slot of the next line must not stick to it.
    TestSale().lines[1].kitComponent = true;
    Scan("A");
    EXPECT_FALSE(TestSale().lines[1].kitComponent);
    // Kit expansion marks the line it asks for.
    LineRequest component = Line_PendingRequest(TestSale(), gData, LineKind::Product);
    component.kitComponent = true;
    // Calls Sale::Add directly with the flag raised in the request, without the pending-entry path
    // Scan uses.
    CurrentSale().Add(Product_Find("A").value(), component);
    EXPECT_TRUE(TestSale().lines[2].kitComponent);
    Scan("A");
    EXPECT_FALSE(TestSale().lines[3].kitComponent);
}

TEST_F(ProductEntryTest, AProductKnownOnlyAsEnteredAtThisRegisterAddsNoLine) {
    Store({Simple("1001", "A", "1.00")});
    // What Product_Find gives for such a product.
    CurrentSale().Add(ProductMatch{0, 2, {}}, Line_PendingRequest(TestSale(), gData, LineKind::Product));
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(MessageLine(), "Not Found");
}

TEST_F(ProductEntryTest, TheGridFollowsTheNewestLine) {
    Store({Simple("1001", "A", "1.00")});
    // The grid has seven rows, so with seven lines the top line stays 1.
    for (int i = 1; i <= 7; ++i) Scan("A");
    EXPECT_EQ(Reg().receipt.topLine, 1);
    Scan("A");
    EXPECT_EQ(Reg().receipt.topLine, 2);
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 7}), "8");
    EXPECT_EQ(Cents(TestSale().total), "8.00");
}

// ---- voids ----------------------------------------------------------------------------------

TEST_F(ProductEntryTest, AProductIsVoidedOncePerSale) {
    Store({Simple("1001", "A", "2.00"), Simple("1002", "B", "3.00"), Simple("1003", "C", "4.00")});
    Scan("A");
    Scan("A");
    Scan("B");

    // Sold on two lines: the first void is accepted.
    TestSale().voidMode = true;
    // The void line is a new line at -1 x 2.00, so 7.00 - 2.00 = 5.00, and void mode ends after
    // one line.
    Scan("A");
    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 4);
    EXPECT_EQ(s.lines[4].quantity, -1);
    EXPECT_EQ(Cents(s.lines[4].extension), "-2.00");
    EXPECT_FALSE(s.voidMode);
    EXPECT_EQ(Cents(s.total), "5.00");

    // Already voided: refused, the line dropped, void mode over.
    struct Case {
        const char* name;
        std::string code;
    };
    // A sold twice has already been voided once, and C was never sold. Both refuse, cancel void
    // mode and leave the sale at 5.00, unlike the empty sale below, where void mode stays on.
    for (const Case& c : {Case{"voided before", "A"}, Case{"never sold", "C"}}) {
        SCOPED_TRACE(c.name);
        TestSale().voidMode = true;
        TestSale().quantity = 1;
        Scan(c.code);
        EXPECT_EQ(s.itemCount, 4);
        EXPECT_FALSE(s.voidMode);
        EXPECT_EQ(MessageLine(), "Void Mode Cancelled");
        EXPECT_EQ(Cents(s.total), "5.00");
    }

    // A void of 2: the typed quantity, negated.
    TestSale().voidMode = true;
    TestSale().quantity = 2;
    Scan("B");
    ASSERT_EQ(s.itemCount, 5);
    EXPECT_EQ(s.lines[5].quantity, -2);
    EXPECT_EQ(Cents(s.lines[5].extension), "-6.00");
    EXPECT_EQ(Cents(s.total), "-1.00");
}

TEST_F(ProductEntryTest, AVoidOnAnEmptySaleDoesNothing) {
    Store({Simple("1001", "A", "2.00")});
    TestSale().voidMode = true;
    Scan("A");
    EXPECT_EQ(TestSale().itemCount, 0);
    // With no lines to search, the void neither adds nor cancels: void mode stays on for the next
    // product.
    EXPECT_TRUE(TestSale().voidMode);
}

// ---- department keys ------------------------------------------------------------------------

TEST_F(ProductEntryTest, ProductKindDepartmentKeysSellTheirTarget) {
    Item hat = Simple("2001", "aHAT", "15.00");
    Store({Simple("2002", "HAT", "12.00"), hat});
    // Kind "P" sells the product whose key is the last field. The 27th key's target is "HAT", so
    // the record numbered 2002 is sold, not "aHAT".
    gSettings.Departments[27] = DepartmentKey{"27", "Hats", "", "P", "HAT"};
    Department_Process(CurrentSale(), 27);

    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 1);
    EXPECT_EQ(s.lineKind, "P");
    EXPECT_EQ(s.lines[1].product, "2002");
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "12.00");
    EXPECT_EQ(s.lines[1].note, "");
    // The key goes through kit processing with its target before the line is added.
    EXPECT_EQ(keys.EntryCalls(), (Calls{"Kit_Processing(HAT)"}));

    // The case letter goes in front of the target and is used up.
    TestSale().caseLetter = "a";
    // With case letter "a" the key sells "aHAT" (2001), and the letter is emptied once used.
    Department_Process(CurrentSale(), 27);
    ASSERT_EQ(s.itemCount, 2);
    EXPECT_EQ(s.lines[2].product, "2001");
    EXPECT_EQ(s.caseLetter, "");

    // A target the file does not hold.
    gSettings.Departments[28] = DepartmentKey{"28", "Gone", "", "P", "NOPE"};
    keys.calls.clear();
    // Calls are cleared first so the check below proves that a missing target makes no service
    // call at all.
    Department_Process(CurrentSale(), 28);
    EXPECT_EQ(s.itemCount, 2);
    EXPECT_EQ(MessageLine(), "Not Found");
    EXPECT_EQ(TimedPanel(), "Not Found");
    EXPECT_TRUE(keys.EntryCalls().empty());
}

TEST_F(ProductEntryTest, PriceKindDepartmentKeysSellAtTheTypedPrice) {
    Item misc = Simple("3001", "MISC", "0");
    misc.taxes = "100";
    Store({misc});
    // Kind "D" sells the target record at the price typed in the entry box, noted "Department";
    // the record's own price (0) is not used.
    gSettings.Departments[5] = DepartmentKey{"5", "Misc", "", "D", "MISC"};
    TestSale().taxRate = {0, 5, 0, 0};

    struct Case {
        const char* name;
        std::string typed;
        int lines;
        std::string price, message;
    };
    const Case cases[] = {
        {"a typed price", "7.25", 1, "7.25", ""},
        {"a negative price", "-3.10", 1, "-3.10", ""},
        {"a price with more decimals", "7.255", 1, "7.26", ""},
        {"nothing typed", "", 0, "", "Invalid Entry"},
        {"a price too wide for the line", "1234567.89", 0, "", "Invalid Entry"},
        {"a price beyond any amount", "99999999999999999999", 0, "", "Invalid Entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSale();
        // FreshSale clears the rates with the rest of the sale, so they are set again for each
        // case.
        TestSale().taxRate = {0, 5, 0, 0};
        // Cleared so a case expecting no message is not fooled by the previous case's "Invalid
        // Entry".
        screen.SetText(kMessageLine, "");
        Type(c.typed);
        Department_Process(CurrentSale(), 5);
        const SaleState& s = TestSale();
        ASSERT_EQ(s.itemCount, c.lines);
        EXPECT_EQ(MessageLine(), c.message);
        if (c.lines == 0) continue;
        EXPECT_EQ(s.lineKind, "D");
        EXPECT_EQ(Cents(s.lines[1].unitPrice), c.price);
        // The list price is the typed text parsed as it stands: 7.255 keeps its third decimal
        // while the unit price is 7.26.
        EXPECT_EQ(s.lines[1].listPrice.Text(), Money::Parse(c.typed)->Text());
        EXPECT_EQ(s.lines[1].note, "Department");
        // Taxes "100" with only rate index 1 non-zero gives t followed by two blanks.
        EXPECT_EQ(s.lines[1].taxFlags, "t  ");
    }
    // 7.25 + 5 %: 7.6125 -> tax 0.36.
    FreshSale();
    TestSale().taxRate = {0, 5, 0, 0};
    Type("7.25");
    Department_Process(CurrentSale(), 5);
    // 7.61 is 7.25 + 0.36.
    EXPECT_EQ(Cents(TestSale().tax1), "0.36");
    EXPECT_EQ(Cents(TestSale().total), "7.61");
}

TEST_F(ProductEntryTest, APriceKindKeyWhoseTargetIsMissingEndsTheLookups) {
    Store({Simple("3001", "MISC", "0")});
    gSettings.Departments[6] = DepartmentKey{"6", "Lost", "", "D", "LOST"};
    // Both searches are raised to show that a missing target ends them as well as refusing the
    // key.
    TestSale().priceSearch = true;
    TestSale().stockSearch = true;
    Type("5.00");
    Department_Process(CurrentSale(), 6);
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(MessageLine(), "Not Found");
    EXPECT_EQ(TimedPanel(), "Not Found");
    EXPECT_FALSE(TestSale().priceSearch);
    EXPECT_FALSE(TestSale().stockSearch);
    // The typed 5.00 is not kept as a pending department price after the failure.
    EXPECT_EQ(TestSale().departmentPrice, "");
}

// ---- products sold by weight ------------------------------------------------------------------

class ProductEntryWeightTest : public ProductEntryTest {
protected:
    void SetUp() override {
        ProductEntryTest::SetUp();
        // Apples is loaded as record 1 and bread as record 2; ApplesRecord depends on that.
        Item apples = Simple("4001", "APPLES", "2.49");
        apples.weighed = true;
        apples.description = "Apples per kg";
        Store({apples, Simple("4002", "BREAD", "3.00")});
        // A port the scale code accepts. The no-port test shows 0, 7 and -1 refused.
        gSettings.gScalePort = 2;
    }
    int ApplesRecord() const { return 1; }
};

TEST_F(ProductEntryWeightTest, TheWeightAddsTheProductThatAskedForIt) {
    Scan("APPLES");
    const SaleState& s = TestSale();
    EXPECT_EQ(s.itemCount, 0);
    EXPECT_EQ(keys.EntryCalls(), (Calls{"Scale_Open"}));
    // The request remembers the record waiting for a weight. The count of 0 and quantity 0 mark
    // the request as open.
    EXPECT_EQ(s.scaleProductRecNo, ApplesRecord());
    EXPECT_EQ(s.scaleRequestCount, 0);
    EXPECT_EQ(s.quantity, 0);
    EXPECT_TRUE(timers.Running(TimerId::Scale));
    EXPECT_EQ(timers.Interval(TimerId::Scale), 10000);

    // Meanwhile the cashier checks the price of the bread.
    TestSale().priceSearch = true;
    Scan("BREAD");
    EXPECT_EQ(s.itemCount, 0);

    // The weight becomes the quantity of the product that asked for it, apples, not the bread
    // looked up since.
    ASSERT_TRUE(CurrentSale().AddWeighed(1.235).Added());
    ASSERT_EQ(s.itemCount, 1);
    EXPECT_EQ(s.lines[1].product, "4001");
    EXPECT_EQ(s.lines[1].description, "Apples per kg");
    EXPECT_DOUBLE_EQ(s.lines[1].quantity, 1.235);
    // 2.49 x 1.235 = 3.07515
    EXPECT_EQ(Cents(s.lines[1].extension), "3.08");
    EXPECT_EQ(s.scaleProductRecNo, 0);
    // Record 0, count -1 and quantity 1 are the state of a sale with no scale request open.
    EXPECT_EQ(s.scaleRequestCount, -1);
    EXPECT_EQ(s.quantity, 1);

    // The timer that fires afterwards has nothing to give up.
    screen.SetText(kMessageLine, "");
    // A tick after the request has ended shows no error and stops the timer.
    timers.Tick(TimerId::Scale);
    EXPECT_EQ(MessageLine(), "");
    EXPECT_FALSE(timers.Running(TimerId::Scale));
}

TEST_F(ProductEntryWeightTest, AReturnedWeightIsNegative) {
    TestSale().returnMode = true;
    Scan("APPLES");
    ASSERT_TRUE(CurrentSale().AddWeighed(0.5).Added());
    // 2.49 x -0.5 = -1.245: half a cent, away from zero in a sale.
    EXPECT_EQ(TestSale().lines[1].quantity, -0.5);
    // -1.245 settles to -1.25 in a sale; the purchase rule would give -1.24.
    EXPECT_EQ(Cents(TestSale().lines[1].extension), "-1.25");
}

TEST_F(ProductEntryWeightTest, AWeightOfZeroOrLessIsRefused) {
    for (double weight : {0.0, -0.25}) {
        SCOPED_TRACE(weight);
        FreshSale();
        Scan("APPLES");
        // A weight of zero or less refuses the line and ends the request, so the retry needs a new
        // scan.
        EXPECT_FALSE(CurrentSale().AddWeighed(weight).Added());
        EXPECT_EQ(TestSale().itemCount, 0);
        EXPECT_EQ(MessageLine(), "Scale Is at Zero, Try Again");
        // The request is over: a late timer says nothing and a late weight adds nothing.
        screen.SetText(kMessageLine, "");
        timers.Tick(TimerId::Scale);
        EXPECT_EQ(MessageLine(), "");
        EXPECT_FALSE(CurrentSale().AddWeighed(1.0).Added());
        EXPECT_EQ(TestSale().itemCount, 0);
    }
}

TEST_F(ProductEntryWeightTest, WithNoScalePortTheCashierIsTold) {
    // 0 and -1 and 7 all fail to open the scale. The request is never started and no scale call is
    // made.
    for (int port : {0, 7, -1}) {
        SCOPED_TRACE(port);
        FreshSale();
        keys.calls.clear();
        gSettings.gScalePort = static_cast<std::int16_t>(port);
        Scan("APPLES");
        EXPECT_EQ(TestSale().itemCount, 0);
        EXPECT_EQ(TestSale().scaleProductRecNo, 0);
        EXPECT_EQ(MessageLine(), "Unable to Open Scale Communication Port");
        EXPECT_TRUE(keys.EntryCalls().empty());
    }
}

TEST_F(ProductEntryWeightTest, AWeightTheLineCannotHoldIsNotKeptForTheNextProduct) {
    Scan("APPLES");
    // 0.123456789 is eleven characters, more than a line field holds, so the line is refused and
    // the request ends.
    EXPECT_FALSE(CurrentSale().AddWeighed(0.123456789).Added());
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(TestSale().scaleProductRecNo, 0);
    Scan("BREAD");
    ASSERT_EQ(TestSale().itemCount, 1);
    // The bread line gets 1, not the 0 the refused weight request had set.
    EXPECT_EQ(TestSale().lines[1].quantity, 1);
}

TEST_F(ProductEntryWeightTest, NoAnswerFromTheScaleWithin10Seconds) {
    Scan("APPLES");
    keys.calls.clear();
    // The Scale timer's interval passes with no weight: the cashier is told, the scale is closed,
    // and the request is ended.
    timers.Tick(TimerId::Scale);
    EXPECT_EQ(MessageLine(), "Error: No Response from Scale");
    EXPECT_EQ(TimedPanel(), "Error: No Response from Scale");
    EXPECT_EQ(keys.EntryCalls(), (Calls{"Scale_Close"}));
    EXPECT_EQ(TestSale().scaleProductRecNo, 0);
    EXPECT_EQ(TestSale().scaleRequestCount, -1);
    EXPECT_FALSE(timers.Running(TimerId::Scale));
    EXPECT_FALSE(CurrentSale().AddWeighed(1.0).Added());
    // The next product gets its usual quantity, not the 0 of the request.
    Scan("BREAD");
    ASSERT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(TestSale().lines[1].quantity, 1);
}

TEST_F(ProductEntryWeightTest, ALineAddedMeanwhileEndsTheRequest) {
    Scan("APPLES");
    // The open request left the pending quantity at 0, so it is set back to 1 before scanning
    // bread.
    TestSale().quantity = 1;
    Scan("BREAD");
    // A line added while waiting ends the request: a late tick says nothing and a late weight adds
    // nothing.
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(TestSale().scaleProductRecNo, 0);
    screen.SetText(kMessageLine, "");
    timers.Tick(TimerId::Scale);
    EXPECT_EQ(MessageLine(), "");
    EXPECT_FALSE(CurrentSale().AddWeighed(1.0).Added());
    EXPECT_EQ(TestSale().itemCount, 1);
}

TEST_F(ProductEntryWeightTest, AVoidedWeighedProductSkipsTheScale) {
    Scan("APPLES");
    ASSERT_TRUE(CurrentSale().AddWeighed(2.0).Added());
    keys.calls.clear();
    TestSale().voidMode = true;
    // A void of a weighed product takes quantity -1 at the list price, 2.49, without opening the
    // scale.
    Scan("APPLES");
    ASSERT_EQ(TestSale().itemCount, 2);
    EXPECT_EQ(TestSale().lines[2].quantity, -1);
    EXPECT_EQ(Cents(TestSale().lines[2].extension), "-2.49");
    EXPECT_FALSE(keys.Called("Scale_Open"));
}

TEST_F(ProductEntryWeightTest, ADepartmentPriceWaitsForTheWeight) {
    Item cheese = Simple("5001", "CHEESE", "0");
    cheese.weighed = true;
    Store({Simple("4002", "BREAD", "3.00"), cheese});
    gSettings.Departments[3] = DepartmentKey{"3", "Deli", "", "D", "CHEESE"};
    Type("12.00");
    // The typed 12.00 is held in departmentPrice while the scale is open; no line is added yet.
    Department_Process(CurrentSale(), 3);
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(TestSale().departmentPrice, "12.00");
    Type("");  // the key emptied the entry box
    // A price check meanwhile looks up a product of its own.
    TestSale().priceSearch = true;
    // The price check on bread neither uses nor clears the held department price.
    Scan("BREAD");

    ASSERT_TRUE(CurrentSale().AddWeighed(0.375).Added());
    ASSERT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(Cents(TestSale().lines[1].unitPrice), "12.00");
    EXPECT_EQ(TestSale().lines[1].note, "Department");
    // 12.00 x 0.375 = 4.50, and the held price is then emptied.
    EXPECT_EQ(Cents(TestSale().lines[1].extension), "4.50");
    EXPECT_EQ(TestSale().departmentPrice, "");
}

// ---- limits ---------------------------------------------------------------------------------

TEST_F(ProductEntryTest, The401stLineIsRefused) {
    Store({Simple("1001", "A", "1.00")});
    // 399 placed lines at 1.00 each, plus the scan below, make 400 lines and 400.00.
    for (int i = 1; i <= 399; ++i) PlaceLine("9", 1, Money::FromUnits(1));
    Reg().receipt.topLine = 393;
    Scan("A");
    ASSERT_EQ(TestSale().itemCount, 400);
    EXPECT_EQ(Reg().receipt.topLine, 394);
    EXPECT_EQ(Cents(TestSale().total), "400.00");

    // A manual price and quantity 3 are pending when the 401st line is refused. Both stay pending,
    // unlike an added line, which uses them up.
    gData.gManualPrice = true;
    gData.gManualPriceValue = Money::FromUnits(5);
    TestSale().quantity = 3;
    Scan("A");
    EXPECT_EQ(TestSale().itemCount, 400);
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_EQ(Cents(TestSale().total), "400.00");
    EXPECT_EQ(TestSale().quantity, 3);
    EXPECT_TRUE(gData.gManualPrice);
}

TEST_F(ProductEntryTest, ValuesBeyondTheLineFieldsAreRefusedWithoutChangingTheSale) {
    enum Modifier { kNone, kReturn, kVoid, kManualPrice };
    struct Case {
        const char* name;
        std::string price;
        double typed;
        Modifier modifier;
    };
    const Case cases[] = {
        {"a return of 150000", "1.00", 150000, kReturn},
        {"a void of 99999", "1.00", 99999, kVoid},
        {"a quantity of more than 9 characters", "1.00", 0.123456789, kNone},
        {"a price of more than 9 characters", "123456789.5", 1, kNone},
        {"a list price of more than 9 characters", "12345.123456", 1, kNone},
        {"a manual price of more than 9 characters", "1.00", 1, kManualPrice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSale();
        // B is scanned first so the sale already has a line and 2.00. This puts the first-line
        // checks behind it and keeps the void case off an empty sale, where a void does nothing.
        Store({Simple("1001", "A", c.price), Simple("1002", "B", "2.00")});
        Scan("B");
        screen.SetText(kMessageLine, "");
        TestSale().quantity = c.typed;
        TestSale().returnMode = c.modifier == kReturn;
        TestSale().voidMode = c.modifier == kVoid;
        gData.gManualPrice = c.modifier == kManualPrice;
        gData.gManualPriceValue = Money::FromUnits(1234567);  // "1234567" fits, with cents it does not
        // 1234567 + 0.89 = 1234567.89, ten characters with the point.
        gData.gManualPriceValue += Money::FromCents(89);
        Scan("A");
        const SaleState& s = TestSale();
        EXPECT_EQ(s.itemCount, 1);
        EXPECT_EQ(MessageLine(), "Invalid Entry");
        // A refused entry keeps the typed quantity, void mode and manual price for the cashier to
        // correct.
        EXPECT_EQ(s.quantity, c.typed);
        EXPECT_EQ(s.voidMode, c.modifier == kVoid);
        EXPECT_EQ(gData.gManualPrice, c.modifier == kManualPrice);
        EXPECT_EQ(Cents(s.total), "2.00");
    }
}

TEST_F(ProductEntryTest, ALineTheTotalsCannotHoldIsTakenBack) {
    // 92 lines of 99,999,999 x 99,998 fill the currency range nearly to the top.
    Store({Simple("1001", "BIG", "99999999"), Simple("1002", "B", "2.00")});
    // Each line is 99,999,999 x 99,998 = 9,999,799,900,002. 92 of them sum to about 9.1998e14, and
    // a 93rd of the same size would take the sum to about 9.2998e14.
    for (int i = 1; i <= 92; ++i) PlaceLine("1001", 99998, Money::FromUnits(99999999));
    Reg().receipt.topLine = 86;
    gData.gManualPrice = false;
    TestSale().quantity = 99998;
    TestSale().caseLetter = "";
    Scan("BIG");
    EXPECT_EQ(TestSale().itemCount, 92);
    EXPECT_EQ(Reg().receipt.topLine, 86);
    EXPECT_EQ(TestSale().quantity, 99998);
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    // The grid shows the sale as it is.
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 7}), "92");
}

// A void line at a manual price, with a case letter and a department price
// pending, that the totals refuse: the sale's lines, the cashier's pending
// entry and what the screen shows are those of before.
TEST_F(ProductEntryTest, ALineTheTotalsRefuseLeavesTheSaleAndTheEntryAsTheyWere) {
    Store({Simple("1001", "BIG", "99999999"), Simple("1002", "B", "2.00")});
    for (int i = 1; i <= 92; ++i) PlaceLine("1001", 99998, Money::FromUnits(99999999));
    Reg().receipt.topLine = 86;
    // Totals and grid are drawn first, so the snapshot below is what the cashier sees before the
    // refused line.
    Totals_Update(CurrentSale());
    Receipt_Display(Reg().receipt, TestSale());
    SaleState& s = TestSale();
    s.quantity = 99998;
    s.voidMode = true;
    s.caseLetter = "";
    s.departmentPrice = "4.00";
    gData.gManualPrice = true;
    // The void negates the quantity, so a negative manual price gives a positive extension, about
    // 99,999,999 x 99,998 again, that the totals cannot hold.
    gData.gManualPriceValue = -Money::FromUnits(99999999);  // voided: a positive extension past the range
    Mode_Display(CurrentSale());
    // Copies slots 0 through 92, slot 0 included, so every line up to the last is compared
    // afterwards.
    const std::vector<SaleLine> lines(s.lines.begin(), s.lines.begin() + 93);
    const Money total = s.total;
    const ControlId modeBox{Control::Txt_Mode, 0}, totalCell{Control::Rt_Total, 0};
    const std::string modeText = screen.Text(modeBox), totalText = screen.Text(totalCell);
    std::vector<std::string> grid;
    for (int row = 1; row <= 7; ++row) grid.push_back(screen.Text(ControlId{Control::Rt_Extension, row}));

    // Calls Sale::Add directly so the outcome's result and message can be checked as well as the
    // screen.
    const LineOutcome outcome =
        CurrentSale().Add(Product_Find("BIG").value(), Line_PendingRequest(s, gData, LineKind::Product));
    EXPECT_EQ(outcome.result, LineResult::Refused);
    EXPECT_EQ(outcome.message, Message::InvalidEntry);
    EXPECT_EQ(MessageLine(), "Invalid Entry");

    EXPECT_EQ(s.itemCount, 92);
    EXPECT_EQ(std::vector<SaleLine>(s.lines.begin(), s.lines.begin() + 93), lines);
    EXPECT_EQ(s.total, total);
    EXPECT_EQ(Reg().receipt.topLine, 86);
    EXPECT_EQ(s.quantity, 99998);
    EXPECT_TRUE(s.voidMode);
    EXPECT_EQ(s.departmentPrice, "4.00");
    EXPECT_TRUE(gData.gManualPrice);
    // The refused line uses up nothing of the pending entry: quantity, void mode, case letter,
    // department price and manual price all stay.
    EXPECT_EQ(gData.gManualPriceValue, -Money::FromUnits(99999999));

    EXPECT_EQ(screen.Text(modeBox), modeText);
    EXPECT_EQ(screen.Text(totalCell), totalText);
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(screen.Text(ControlId{Control::Rt_Extension, row}), grid[static_cast<std::size_t>(row - 1)]) << row;
}

// ---- first line, register modes and the payment page ------------------------------------------

TEST_F(ProductEntryTest, TheFirstLineNeedsAClientOrAVendorInSomeModes) {
    struct Case {
        RegisterMode mode;
        bool client;
        std::string vendor;
        int defaultPage;
        int lines;
        std::string message;
    };
    // A client entered at this register counts, and Receiving needs neither a client nor a vendor.
    // The purchase modes need a vendor even with a client.
    const Case cases[] = {
        {RegisterMode::Sales, false, "", 1, 0, "Begin by First Entering a Client"},
        {RegisterMode::OrderEntry, false, "", 1, 0, "Begin by First Entering a Client"},
        {RegisterMode::Training, false, "", 1, 0, "Begin by First Entering a Client"},
        {RegisterMode::Sales, true, "", 1, 1, ""},
        {RegisterMode::Receiving, false, "", 1, 1, ""},
        {RegisterMode::PurchaseOrder, true, "", 1, 0, "No Vendor Information Available"},
        {RegisterMode::Purchase, true, "", 1, 0, "No Vendor Information Available"},
        {RegisterMode::NewPurchaseOrder, true, "", 1, 0, "No Vendor Information Available"},
        {RegisterMode::Purchase, true, "V1", 1, 1, ""},
        {RegisterMode::Sales, true, "", 11, 0, ""},  // default page Extras: sales mode adds nothing
        {RegisterMode::OrderEntry, true, "", 11, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RegisterMode_Name(c.mode));
        FreshSale();
        Store({Simple("1001", "A", "1.00")});
        TestSale().mode = c.mode;
        // The client record number is 0 in every case, so only gNewClientRecNo decides the client
        // check.
        gData.gClientRecNo = 0;
        gData.gNewClientRecNo = c.client ? 7 : 0;  // a client entered at this register counts
        TestSale().purchaseVendor = c.vendor;
        gSettings.gDefaultKeyPage = static_cast<std::int16_t>(c.defaultPage);
        screen.SetText(kMessageLine, "");
        Scan("A");
        EXPECT_EQ(TestSale().itemCount, c.lines);
        EXPECT_EQ(MessageLine(), c.message);
    }
    // Once the sale has a line, no more checks.
    FreshSale();
    gSettings.gDefaultKeyPage = 1;
    Store({Simple("1001", "A", "1.00")});
    Scan("A");
    // The client is cleared after the first line; the second line is still accepted.
    gData.gClientRecNo = 0;
    Scan("A");
    EXPECT_EQ(TestSale().itemCount, 2);
}

TEST_F(ProductEntryTest, APurchaseLineAsksWhatTheSettingsAskFor) {
    struct Case {
        bool cost, price, comment;
        std::string asked;
    };
    // The first setting raised decides the prompt: cost, then price, then comment. With none
    // raised the product is added at once.
    const Case cases[] = {
        {true, true, true, "Purchase_PromptCost"},
        {false, true, true, "Purchase_PromptPrice"},
        {false, false, true, "Purchase_PromptComment"},
        {false, false, false, "Purchase_AddProduct"},
    };
    for (RegisterMode mode : {RegisterMode::PurchaseOrder, RegisterMode::Purchase, RegisterMode::NewPurchaseOrder}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(RegisterMode_Name(mode) + " " + c.asked);
            FreshSale();
            Store({Simple("1001", "A", "1.00")});
            TestSale().mode = mode;
            TestSale().purchaseVendor = "V1";
            gSettings.gAskPurchaseCost = c.cost;
            gSettings.gAskPurchasePrice = c.price;
            gSettings.gAskPurchaseComment = c.comment;
            keys.calls.clear();
            Scan("A");
            EXPECT_EQ(TestSale().itemCount, 1);
            // No totals in the purchase modes.
            EXPECT_EQ(keys.calls, (Calls{"Product_Display_Info", c.asked}));
        }
    }
}

TEST_F(ProductEntryTest, TheOnlineStockCheckFollowsEveryLine) {
    Store({Simple("1001", "A", "1.00")});
    gSettings.gOnlineStockCheck = true;
    Scan("A");
    // The check is made with the product number (1001), not the scanned key, and the number is
    // kept in onlineProduct.
    EXPECT_EQ(keys.EntryCalls(), (Calls{"Online_Product_CheckStock(1001)"}));
    EXPECT_EQ(TestSale().onlineProduct, "1001");
}

TEST_F(ProductEntryTest, OnThePaymentPageProductsAreRefusedOrThePageLeft) {
    Store({Simple("1001", "A", "1.00")});
    gReg.gKeyPage = KeyPage::Payment;
    // With this setting a product on the payment page is refused outright and the page stays open.
    gSettings.gNoItemsOnPaymentPage = true;
    Scan("A");
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);

    gSettings.gNoItemsOnPaymentPage = false;
    gSettings.gDefaultKeyPage = 3;
    // The sale asks for the page to close and changes nothing; the register
    // closes it and adds the line.
    const std::optional<ProductMatch> found = Product_Find("A");
    ASSERT_TRUE(found);
    const LineRequest request = Line_PendingRequest(TestSale(), gData, LineKind::Product);
    // Sale::Add alone only reports that the payment page is open and changes nothing. Line_Add
    // closes the page to the default page (3, Department3) and then adds.
    EXPECT_EQ(CurrentSale().Add(*found, request).result, LineResult::PaymentPageOpen);
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    EXPECT_TRUE(Line_Add(CurrentSale(), *found, request).Added());
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department3);
}

// A sale other than the register's: its methods change it alone, and its
// totals are its own.
TEST_F(ProductEntryTest, ASaleBesideTheRegistersChangesItselfAlone) {
    Store({Simple("1001", "A", "12.50"), Simple("1002", "B", "3.00")});
    struct Case {
        const char* name;
        std::function<void(Sale&)> run;
        int lines;
        const char* total;
        int tenders;
    };
    // Builds a line whose extension is the unit price whatever the quantity; the discount case
    // shows the extension is worked out again from price and quantity.
    const auto lineOf = [](const char* key, double quantity, const char* price) {
        SaleLine line;
        line.key = line.product = key;
        line.description = std::string("Item ") + key;
        line.quantity = quantity;
        line.listPrice = line.unitPrice = *Money::Parse(price);
        line.extension = line.unitPrice;
        line.priceUnits = 1;
        line.taxFlags = "   ";
        return line;
    };
    const std::vector<Case> cases{
        {"Add",
         [](Sale& sale) {
             const std::optional<ProductMatch> found = Product_Find("A");
             ASSERT_TRUE(found);
             EXPECT_TRUE(sale.Add(*found, Line_PendingRequest(sale.State(), gData, LineKind::Product)).Added());
         },
         1, "12.50", 0},
        {"AddTender",
         [](Sale& sale) {
             Sale::TenderEntry cash;
             cash.type = "1";
             cash.description = "Cash";
             cash.amount = *Money::Parse("5.00");
             // The first tender takes slot 1, and the total stays 0.00: a tender does not change
             // the sale's lines.
             EXPECT_EQ(sale.AddTender(cash).slot, 1);
         },
         0, "0.00", 1},
        {"DiscountEveryLine",
         [&](Sale& sale) {
             sale.MutableState().itemCount = 1;
             sale.MutableState().lines[1] = lineOf("C", 2, "10.00");
             // The line's quantity 2 at 10.00 is 20.00; 10 % off leaves 18.00, which shows the
             // discount works from price and quantity, not from the stored 10.00.
             EXPECT_TRUE(sale.DiscountEveryLine(10));
         },
         1, "18.00", 0},
        {"Recall",
         [&](Sale& sale) {
             SaleState recalled;
             recalled.mode = RegisterMode::Sales;
             recalled.itemCount = 1;
             recalled.lines[1] = lineOf("D", 1, "7.00");
             recalled.subtotal = recalled.total = *Money::Parse("7.00");
             // Recall takes the recalled lines and totals as given: one line and 7.00.
             sale.Recall(recalled);
         },
         1, "7.00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSale();
        // The register's own sale holds B at 3.00 and is copied before the other sale is touched.
        Scan("B");
        const SaleState before = TestSale();
        ASSERT_EQ(Cents(before.total), "3.00");
        SaleState fields;
        fields.mode = RegisterMode::Sales;
        // A second Sale built from the given fields. Nothing the cases do to it may reach
        // TestSale().
        const std::shared_ptr<Sale> other = SaleWith(fields);

        c.run(*other);
        const SaleState& mine = other->State();
        EXPECT_EQ(mine.itemCount, c.lines);
        EXPECT_EQ(Cents(mine.total), c.total);
        EXPECT_EQ(Cents(mine.subtotal), c.total);
        EXPECT_EQ(mine.paymentCount, c.tenders);
        const SaleState& theRegisters = TestSale();
        EXPECT_EQ(theRegisters.itemCount, 1);
        // The register's line is compared field by field with its copy from before.
        EXPECT_TRUE(theRegisters.lines[1] == before.lines[1]);
        EXPECT_EQ(Cents(theRegisters.subtotal), "3.00");
        EXPECT_EQ(Cents(theRegisters.total), "3.00");
        EXPECT_EQ(theRegisters.paymentCount, 0);
    }
}

// The grid is the register's view of the sale it holds: another sale (a
// suspended one, a document fetched beside the open one) getting lines,
// losing them or being discounted draws nothing on it, and the register's
// grid keeps its scroll and its highlighted line for the keys that follow.
TEST_F(ProductEntryTest, AnotherSalesLinesLeaveTheRegistersGridAsItWas) {
    gSettings.gSelectedRowColour = "255";  // red, apart from the white of a plain row
    Store({Simple("1001", "A", "1.00"), Simple("1002", "B", "2.00")});
    for (int i = 1; i <= 10; ++i) Scan("A");  // rows 4-10 in sight
    Rt_Up_Click(Reg().receipt, TestSale());   // rows 3-9
    Receipt_GetFocus(2);                      // line 4 highlighted
    // Each row is every column's text joined by "|", followed by the number cell's back colour, so
    // any changed cell or highlight shows in the comparison.
    auto grid = [this] {
        std::vector<std::string> rows;
        for (int r = 1; r <= kGridRows; ++r) {
            std::string row;
            for (const GridColumn& c : kGridColumns) row += screen.Text(ControlId{c.cell, r}) + "|";
            row += std::to_string(screen.State(ControlId{Control::Rt_Number, r}).backColour);
            rows.push_back(row);
        }
        return rows;
    };
    const std::vector<std::string> before = grid();
    ASSERT_EQ(before[0], "3|Item A|   |1|1.00|$1.00|16777215") << "the grid as the register scrolled it";
    ASSERT_EQ(before[1], "4|Item A|   |1|1.00|$1.00|255") << "the register's highlighted line";

    SaleState fields;
    fields.mode = RegisterMode::Sales;
    const std::shared_ptr<Sale> other = SaleWith(fields);
    const std::optional<ProductMatch> b = Product_Find("B");
    ASSERT_TRUE(b);
    // Nine adds, one removal, one take-back and a discount leave the other sale with seven lines;
    // none of it may redraw the register's grid.
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(other->Add(*b, Line_PendingRequest(other->State(), gData, LineKind::Product)).Added());
    EXPECT_TRUE(other->RemoveLine(1));
    EXPECT_TRUE(other->TakeBackLastLine());
    EXPECT_TRUE(other->DiscountEveryLine(10));
    other->ShowLines();
    ASSERT_EQ(other->LineCount(), 7);
    EXPECT_EQ(grid(), before);

    // The Quantity key works on the register's highlighted line, and the grid
    // redraws from the register's top line.
    Type("3");
    BReg_Click(CurrentSale(), 3);
    EXPECT_EQ(TestSale().lines[4].quantity, 3);
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 1}), "3");
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Quantity, 2}), "3");
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Extension, 2}), "$3.00");
    RT_Down_Click(Reg().receipt, TestSale());
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 1}), "4");
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 7}), "10");
}

// The sale itself draws nothing: with no register listening, the register's
// own sale getting, losing and redrawing lines leaves the grid, the
// greeting and the totals panel as they were; the register draws them once
// it hears the sale again.
TEST_F(ProductEntryTest, TheSaleDrawsNothingTheRegisterDrawsItsSale) {
    Store({Simple("1001", "A", "1.00"), Simple("1002", "B", "2.00")});
    gReg.gReceiptAreaContent = ReceiptAreaContent::Totals;
    screen.Show(ControlId{Control::Rt_Description, 1}, false);
    // With no observer, the register hears nothing from its sale, so nothing below is drawn.
    Reg().services.saleObserver = nullptr;
    const std::optional<ProductMatch> a = Product_Find("A");
    ASSERT_TRUE(a);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(CurrentSale().Add(*a, Line_PendingRequest(TestSale(), gData, LineKind::Product)).Added());
    EXPECT_TRUE(CurrentSale().RemoveLine(1));
    // Even an explicit request to show the lines draws nothing without an observer.
    CurrentSale().ShowLines();
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 1}), "");
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Totals);
    EXPECT_FALSE(screen.Visible(ControlId{Control::Rt_Description, 1}));

    Reg().services.saleObserver = &saleEvents;
    // The first add heard redraws everything: three lines (two left after the removal, plus this
    // one), with the grid back in place of the totals.
    ASSERT_TRUE(CurrentSale().Add(*a, Line_PendingRequest(TestSale(), gData, LineKind::Product)).Added());
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
    EXPECT_TRUE(screen.Visible(ControlId{Control::Rt_Description, 1}));
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 1}), "1");
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Number, 3}), "3");

    // Nor does the sale tell the cashier anything itself: a refused line, a
    // void that finds nothing, a void line taken, a price check and a
    // discount that does not fit reach the message line, the mode box and
    // the pole display only through the register, for its own sale.
    const std::optional<ProductMatch> b = Product_Find("B");
    ASSERT_TRUE(b);
    struct Told {
        std::string message, mode, pole;
    };
    // Runs the same five steps with the observer attached or not. Each note records the message,
    // mode box and pole price, then resets them to known text, so each record shows only what the
    // step before it changed.
    const auto ring = [&](bool heard) {
        Reg().services.saleObserver = heard ? &saleEvents : nullptr;
        FreshSale();
        std::vector<Told> told;
        const auto note = [&] {
            told.push_back({MessageLine(), screen.Text(ControlId{Control::Txt_Mode, 0}), keys.priceCheckPrice});
            screen.SetText(kMessageLine, "as it was");
            screen.SetText(ControlId{Control::Txt_Mode, 0}, "mode as it was");
            keys.priceCheckPrice.clear();
        };
        note();
        LineRequest request = Line_PendingRequest(TestSale(), gData, LineKind::Product);
        // noClient makes the request fail the first-line client check even though a client is set.
        request.noClient = true;
        EXPECT_EQ(CurrentSale().Add(*a, request).message, Message::BeginByFirstEnteringAClient);
        note();
        request.noClient = false;
        EXPECT_TRUE(CurrentSale().Add(*a, request).Added());
        LineRequest voided = request;
        voided.voided = true;
        // B was never sold, so this void is refused with a cancel message.
        EXPECT_EQ(CurrentSale().Add(*b, voided).message, Message::VoidModeCancelled);
        note();
        // A was sold just before, so its void is added.
        EXPECT_TRUE(CurrentSale().Add(*a, voided).Added());
        note();
        TestSale().priceSearch = true;
        EXPECT_EQ(CurrentSale().Add(*b, request).result, LineResult::Shown);
        note();
        EXPECT_FALSE(CurrentSale().DiscountEveryLine(-1e20));
        note();
        // The first note was taken before any step; dropping it leaves one record for each of the
        // five steps.
        told.erase(told.begin());
        return told;
    };
    for (const Told& t : ring(false)) {
        EXPECT_EQ(t.message, "as it was");
        EXPECT_EQ(t.mode, "mode as it was");
        EXPECT_EQ(t.pole, "");
    }
    const std::vector<Told> heard = ring(true);
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0].message, "Begin by First Entering a Client");
    EXPECT_EQ(heard[1].message, "Void Mode Cancelled");
    EXPECT_EQ(heard[1].mode, "Mode: Sales");
    EXPECT_EQ(heard[2].message, "");  // the void line ends the void prompt
    EXPECT_EQ(heard[2].mode, "Mode: Sales");
    // The message starts with the padded price and description; only its start is compared.
    EXPECT_EQ(heard[3].message.rfind("Price = $2.00", 0), 0u) << heard[3].message;
    EXPECT_EQ(heard[3].pole, "$2.00");
    EXPECT_EQ(heard[3].mode, "Mode: Sales");
    EXPECT_EQ(heard[4].message, "as it was");  // the caller of the discount tells
}

TEST_F(ProductEntryTest, TheReceiptGridComesBackForANewLine) {
    Store({Simple("1001", "A", "1.00")});
    // The receipt area shows the totals and the grid's first description cell is hidden until the
    // next line.
    gReg.gReceiptAreaContent = ReceiptAreaContent::Totals;
    screen.Show(ControlId{Control::Rt_Description, 1}, false);
    Scan("A");
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
    EXPECT_TRUE(screen.Visible(ControlId{Control::Rt_Description, 1}));
}

// ---- price and stock search, price checker, price change ---------------------------------------

class ProductEntryLookupTest : public ProductEntryTest {
protected:
    void SetUp() override {
        ProductEntryTest::SetUp();
        Item hose = Simple("1001", "HOSE", "12.50");
        hose.description = "Garden hose 15 m";
        // Level 2 carries three decimals: the message line shows them, and the pole display shows
        // them rounded.
        hose.prices[1] = "11.255";
        hose.stock = "42";
        hose.onOrder = "10";
        hose.third = "3";
        hose.location = "Aisle 4";
        Store({hose});
    }
};

TEST_F(ProductEntryLookupTest, APriceSearchShowsThePriceOfTheClientsLevel) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        FreshSale();
        keys.calls.clear();
        TestSale().clientPriceLevel = static_cast<std::int16_t>(level);
        TestSale().priceSearch = true;
        Scan("HOSE");
        // The price is padded to 12 characters and the description to 30, separated by one space.
        std::string price = level == 1 ? "12.50" : "11.255";
        price.resize(12, ' ');
        std::string description = "Garden hose 15 m";
        description.resize(30, ' ');
        EXPECT_EQ(MessageLine(), "Price = $" + price + " " + description);
        EXPECT_EQ(keys.priceCheckText, description);
        // 11.255 rounds to 11.26 for the pole display.
        EXPECT_EQ(keys.priceCheckPrice, level == 1 ? "$12.50" : "$11.26");
        // The answer stays on the CIA timer for 15 seconds.
        EXPECT_EQ(timers.Interval(TimerId::CIA), 15000);
        EXPECT_FALSE(TestSale().priceSearch);
        EXPECT_EQ(TestSale().itemCount, 0);
        EXPECT_EQ(keys.EntryCalls(), (Calls{"Customer_PriceChecker"}));
    }
}

TEST_F(ProductEntryLookupTest, ThePriceCheckerOnlyShowsPrices) {
    TestSale().mode = RegisterMode::PriceChecker;
    // Two scans in price-checker mode give two price checks and no line; the mode does not switch
    // off like the one-shot price search.
    for (int i = 0; i < 2; ++i) Scan("HOSE");
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(keys.Count("Customer_PriceChecker"), 2);
    EXPECT_EQ(keys.priceCheckPrice, "$12.50");
}

TEST_F(ProductEntryLookupTest, AStockSearchShowsTheStockFigures) {
    TestSale().stockSearch = true;
    Scan("HOSE");
    // The third figure is padded to ten characters and the location to fourteen: "3" plus nine
    // blanks, "Aisle 4" plus seven.
    EXPECT_EQ(MessageLine(), "Stk 42 Ord 10 3" + std::string(9, ' ') + " Loc: Aisle 4" + std::string(7, ' '));
    EXPECT_EQ(timers.Interval(TimerId::CIA), 15000);
    EXPECT_FALSE(TestSale().stockSearch);
    EXPECT_EQ(TestSale().itemCount, 0);
    // One-shot: the next scan sells.
    Scan("HOSE");
    EXPECT_EQ(TestSale().itemCount, 1);
}

TEST_F(ProductEntryLookupTest, InPriceChangeModeAProductOpensTheNewPriceQuestion) {
    TestSale().mode = RegisterMode::ChangePrice;
    // Typed first so the check below shows the question empties the entry box.
    Type("HOSE");
    Scan("HOSE");
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(TestSale().onlineProduct, "1001");
    EXPECT_EQ(screen.Caption(ControlId{Control::Lbl_Phys_Code, 0}), "HOSE");
    EXPECT_EQ(screen.Caption(ControlId{Control::Lbl_Phys_Desc, 0}), "Garden hose 15 m");
    EXPECT_EQ(screen.Caption(ControlId{Control::Lbl_Phys_Quantity, 0}), "$12.50");
    EXPECT_EQ(MessageLine(), "Input New Selling Price");
    // Unlike the price and stock answers, the question has no CIA timer running.
    EXPECT_FALSE(timers.Running(TimerId::CIA));  // no time limit
    EXPECT_EQ(screen.Text(kEntryBox), "");
    EXPECT_EQ(keys.EntryCalls(), (Calls{"PromptInCIA_Show(15)"}));
}

// ---- stock count --------------------------------------------------------------------------------

TEST_F(ProductEntryTest, StockCountRecordsEachCountAndAddsNoLine) {
    // Price 12.505 with 2 price units checks rounding and the division in the count's extension.
    Item hose = Simple("00001001", "HOSE", "12.505", "2");
    hose.description = "Garden hose";
    Store({hose, Simple("1002", "RAKE", "9.00")});
    TestSale().mode = RegisterMode::StockCount;
    TestSale().stockCount = true;

    TestSale().quantity = 3;
    Scan("HOSE");
    const SaleState& s = TestSale();
    EXPECT_EQ(s.itemCount, 0);
    EXPECT_EQ(s.quantity, 1);
    // Slot 1 holds the count while itemCount stays 0: the count is recorded, and no line is added
    // to the sale.
    EXPECT_EQ(s.lines[1].quantity, 3);
    // 12.505 -> 12.51; 12.51 x 3 / 2 = 18.765 -> 18.77
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "12.51");
    EXPECT_EQ(Cents(s.lines[1].extension), "18.77");
    EXPECT_EQ(screen.Caption(ControlId{Control::Lbl_Phys_Code, 0}), "HOSE");
    EXPECT_EQ(screen.Caption(ControlId{Control::Lbl_Phys_Desc, 0}), "Garden hose");
    EXPECT_EQ(screen.Caption(ControlId{Control::Lbl_Phys_Quantity, 0}), "3");
    EXPECT_EQ(keys.EntryCalls(), (Calls{"Item_PrintLine(HOSE)"}));

    // A shortage is counted as a negative quantity; each count is line 1 again.
    TestSale().quantity = -2;
    Scan("RAKE");
    EXPECT_EQ(s.itemCount, 0);
    EXPECT_EQ(s.lines[1].product, "1002");
    EXPECT_EQ(screen.Caption(ControlId{Control::Lbl_Phys_Quantity, 0}), "-2");

    // A quantity the count file cannot hold is refused.
    TestSale().quantity = 123.45;
    keys.calls.clear();
    Scan("HOSE");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_TRUE(keys.EntryCalls().empty());
    EXPECT_EQ(s.quantity, 1);

    // Each accepted count is appended to the count file with the product number and quantity in
    // fixed columns.
    const std::string file = dir.Read("Data/1234567.PHY");
    EXPECT_NE(file.find("1001    3        0"), std::string::npos);
    EXPECT_NE(file.find("1002    -2       0"), std::string::npos);
    EXPECT_EQ(file.find("123.45"), std::string::npos);
}

// ---- counting into a fetched order (modes 28 and 30) --------------------------------------------

class ProductEntryOrderTest : public ProductEntryTest {
protected:
    // Five order lines of products 1001..1005, each ordered `ordered`, with
    // the quantities already scanned.
    void Order(RegisterMode mode, const std::array<double, 5>& scanned, const std::string& ordered = "2") {
        // Each of the five lines has unit price i, a sourceIndex of i and its scanned quantity.
        // The products file holds the same products as 8-digit numbers with leading zeros, plus
        // P9, which is on no line.
        FreshSale();
        TestSale().mode = mode;
        for (int i = 1; i <= 5; ++i) {
            PlaceLine(std::to_string(1000 + i), scanned[static_cast<std::size_t>(i - 1)], Money::FromUnits(i), ordered);
            TestSale().lines[i].sourceIndex = static_cast<std::int16_t>(i);
        }
        std::vector<Item> items;
        // The scans below match "00001004" to line product "1004", so leading zeros do not keep a
        // product from its order line.
        for (int i = 1; i <= 5; ++i)
            items.push_back(Simple("0000" + std::to_string(1000 + i), "P" + std::to_string(i), "1.00"));
        items.push_back(Simple("1009", "P9", "1.00"));
        Store(items);
    }
    std::vector<std::string> Products() const {
        std::vector<std::string> v;
        for (int i = 1; i <= TestSale().itemCount; ++i) v.push_back(TestSale().lines[i].product);
        return v;
    }
};

TEST_F(ProductEntryOrderTest, AScannedProductMovesBehindTheLinesAlreadyScanned) {
    Order(RegisterMode::ReceivePO, {1, 1, 0, 0, 0});
    Scan("P4");
    const SaleState& s = TestSale();
    EXPECT_EQ(Products(), (std::vector<std::string>{"1001", "1002", "1004", "1003", "1005"}));
    EXPECT_EQ(s.lines[3].quantity, 1);
    EXPECT_EQ(s.lines[4].quantity, 0);
    // Every field travels with its line.
    EXPECT_EQ(s.lines[3].sourceIndex, 4);
    EXPECT_EQ(s.lines[4].sourceIndex, 3);
    EXPECT_EQ(s.lines[3].key, "K1004");
    EXPECT_EQ(Cents(s.lines[3].unitPrice), "4.00");
    EXPECT_EQ(Reg().receipt.topLine, 3);
    EXPECT_EQ(s.quantity, 1);
    EXPECT_EQ(s.itemCount, 5);

    // Nothing scanned yet: the line goes to the top.
    Order(RegisterMode::ReceivePO, {0, 0, 0, 0, 0});
    TestSale().quantity = 2;
    Scan("P5");
    EXPECT_EQ(Products(), (std::vector<std::string>{"1005", "1002", "1003", "1004", "1001"}));
    EXPECT_EQ(s.lines[1].quantity, 2);
    EXPECT_EQ(Reg().receipt.topLine, 1);

    // A line already in place stays.
    Order(RegisterMode::ReceivePO, {1, 1, 0, 0, 0});
    Scan("P2");
    EXPECT_EQ(Products(), (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005"}));
    EXPECT_EQ(s.lines[2].quantity, 2);
    EXPECT_EQ(Reg().receipt.topLine, 2);
}

TEST_F(ProductEntryOrderTest, AProductNotOnTheOrderOrBeyondItIsRefused) {
    struct Case {
        const char* name;
        RegisterMode mode;
        std::string code;
        double typed;
        bool counted;
    };
    // Ordered 2 with 1 scanned: receiving 5 more is accepted (6), packing 1 more reaches the order
    // (2), and packing 2 more (3) is refused like a product not on the order.
    const Case cases[] = {
        {"not on the order", RegisterMode::ReceivePO, "P9", 1, false},
        {"receiving beyond the order", RegisterMode::ReceivePO, "P1", 5, true},
        {"packing up to the order", RegisterMode::PackOrder, "P1", 1, true},
        {"packing beyond the order", RegisterMode::PackOrder, "P1", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Order(c.mode, {1, 0, 0, 0, 0});
        keys.calls.clear();
        screen.SetText(kMessageLine, "");
        TestSale().quantity = c.typed;
        Scan(c.code);
        // The typed quantity returns to 1 whether the count was taken or refused.
        EXPECT_EQ(TestSale().quantity, 1);
        if (c.counted) {
            EXPECT_EQ(TestSale().lines[1].quantity, 1 + c.typed);
            EXPECT_EQ(MessageLine(), "");
        } else {
            EXPECT_EQ(TestSale().lines[1].quantity, 1);
            EXPECT_EQ(MessageLine(), "Not Found");
            EXPECT_EQ(TimedPanel(), "Not Found");
            // A refusal plays sound 1 and shows "Not Found" on both the message line and the timed
            // panel.
            EXPECT_EQ(keys.EntryCalls(), (Calls{"PlaySoundFile(1)"}));
        }
    }
}

// ---- soft-key pages, product search ---------------------------------------------------------------

TEST_F(ProductEntryTest, TheDefaultPageIsOpenedByItsKey) {
    gSettings.gExtrasPageOn = true;
    struct Case {
        int setting;
        KeyPage page;
    };
    // Settings 1 to 8 open department pages 1 to 8. Settings 10 to 14 and 16 open the named pages,
    // with 11 opening Extras because gExtrasPageOn is set. Settings 9, 15 and 17 fall back to
    // department page 1.
    const Case cases[] = {{1, KeyPage::Department1},  {2, KeyPage::Department2}, {8, KeyPage::Department8},
                          {9, KeyPage::Department1},  {10, KeyPage::System},     {11, KeyPage::Extras},
                          {12, KeyPage::Print},       {13, KeyPage::Sales},      {14, KeyPage::Special},
                          {15, KeyPage::Department1}, {16, KeyPage::Mode},       {17, KeyPage::Department1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        gReg.gKeyPage = KeyPage::None;
        gSettings.gDefaultKeyPage = static_cast<std::int16_t>(c.setting);
        Department_SetDefaultKey(CurrentSale());
        EXPECT_EQ(gReg.gKeyPage, c.page);
    }
}

TEST_F(ProductEntryTest, ClearingTheSoftKeysBlanksAll24Captions) {
    gSettings.gDefaultKeyPage = 1;
    gSettings.Departments[24] = DepartmentKey{"24", "Last", "Key", "P", "X"};
    Department_SetDefaultKey(CurrentSale());
    // The key's two caption fields show on two lines joined by CR LF.
    ASSERT_EQ(screen.Caption(ControlId{Control::mDept, 24}), "Last\r\nKey");
    Department_ClearButtons();
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(screen.Caption(ControlId{Control::mDept, k}), "") << k;
}

TEST_F(ProductEntryTest, AProductWordSearchOpensTheSearchForm) {
    Item hose = Simple("1001", "HOSE", "1.00");
    hose.description = "Garden Hose";
    Item rake = Simple("1002", "RAKE", "1.00");
    rake.description = "Leaf Rake";
    Store({hose, rake});
    // The word index must be built after the file is loaded, or the search finds nothing.
    Index_Product();

    Type("HOS");
    // "HOS" matches only "Garden Hose", so the first and last search positions are the same
    // non-zero entry, and the search form opens.
    Aux_Product();
    EXPECT_EQ(keys.EntryCalls(), (Calls{"SearchForm_Show"}));
    // The form setup is compared as a whole against the recorded one.
    EXPECT_EQ(keys.searchForm, (SearchFormSetup{SearchMode::Products, 22, {4, 15, 37, 8, 8, 8, 9, 11}, 10}));
    EXPECT_EQ(gData.gSearchFirst, gData.gSearchLast);
    EXPECT_NE(gData.gSearchFirst, 0);
    EXPECT_EQ(screen.Text(kEntryBox), "");

    keys.calls.clear();
    Type("shovel");
    // With no match, no form opens and no call is made, but the entry box is still emptied.
    Aux_Product();
    EXPECT_TRUE(keys.EntryCalls().empty());
    EXPECT_EQ(screen.Text(kEntryBox), "");
}

}  // namespace
}  // namespace tarvo
