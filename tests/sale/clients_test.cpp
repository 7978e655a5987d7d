// Client attachment: the sale's client fields from a client-file record and
// from a client entered at this register, the client discount on every line
// or as a sale discount, and the client name search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/money.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/indexes.h"
#include "data/store_fixture.h"
#include "register/register_fixture.h"
#include "sale/clients.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Four decimal places, so that a unit price left unrounded, such as 17.991, shows as 17.9910 and
// fails against an expected 17.9900.
std::string Amt(Money m) { return m.Format("#0.0000"); }
// The parse result is dereferenced directly, so every text passed here must be an amount that
// parses.
Money M(const char* text) { return *Money::Parse(text); }

// Records each call to the search form, with the setup it was given, so a test can tell whether
// the name search opened the form and how; every other service stays as RegisterServices has it.
class ClientKeys : public RegisterServices {
public:
    std::vector<std::string> calls;
    SearchFormSetup searchForm;
    void SearchForm_Show(const SearchFormSetup& setup) override {
        calls.push_back("SearchForm_Show");
        searchForm = setup;
    }
};

// A client whose discount and level are empty unless a test sets them, so each test names only the
// fields it is about through designated initializers.
struct ClientSpec {
    const char* id = "C0001";
    const char* accountType = "3";
    const char* number = "1001";
    const char* name = "Marlowe Hardware";
    const char* address1 = "12 Quay Street";
    const char* address2 = "";
    const char* address3 = "Portsby";
    const char* phone = "555 0142";
    const char* extra = "TAX-123";
    const char* discount = "";
    const char* level = "";
};

// Each field is written from the column paired with it in a record 212 characters wide;
// FieldsFromTheClientRecord compares the record the sale reads with this one, so the two must
// agree.
std::string ClientRecord(const ClientSpec& c) {
    return Fixed(212, {{1, c.id},
                       {11, c.accountType},
                       {12, c.number},
                       {20, c.name},
                       {50, c.address1},
                       {80, c.address2},
                       {110, c.address3},
                       {140, c.phone},
                       {190, c.extra},
                       {205, c.discount},
                       {210, c.level}});
}

class ClientsTest : public RegisterTest {
protected:
    // The client work file is opened in this test's own folder, so the records written by Clients
    // are the only ones a test sees.
    void SetUp() override {
        RegisterTest::SetUp();
        Reg().services = &keys;
        UseTerminalFolder(dir.Path());
        ASSERT_TRUE(gData.clients.Open(dir / "clients.wrk", 300, true));
    }
    void TearDown() override {
        Data_CloseAll(gData);
        RegisterTest::TearDown();
    }
    // Writes the specs as records 1 to n in order and sets the client count to n, so gClientRecNo
    // i picks specs[i - 1]; an empty list sets the count to 0.
    void Clients(const std::vector<ClientSpec>& specs) {
        int k = 0;
        for (const ClientSpec& c : specs) ASSERT_TRUE(gData.clients.Write(++k, ClientRecord(c)));
        gData.gClientCount = k;
    }
    // Appends at itemCount + 1, as lines are counted from 1, and sets only price, quantity, price
    // units and description; the extension and note are left to the code under test.
    void AddLine(const char* price, double quantity, double priceUnits = 1) {
        const auto n = static_cast<std::size_t>(++TestSale().itemCount);
        TestSale().lines[n].unitPrice = M(price);
        TestSale().lines[n].quantity = quantity;
        TestSale().lines[n].priceUnits = priceUnits;
        TestSale().lines[n].description = "Item";
    }

    TestDir dir;
    ClientKeys keys;
};

TEST_F(ClientsTest, FieldsFromTheClientRecord) {
    Clients({ClientSpec{.discount = "12.5", .level = "3"}});
    gData.gClientRecNo = 1;
    Client_GetInformation(CurrentSale());
    const SaleState& s = TestSale();
    EXPECT_EQ(gData.gClientRec, ClientRecord(ClientSpec{.discount = "12.5", .level = "3"}));
    EXPECT_EQ(s.clientCode, "C0001");
    EXPECT_EQ(s.clientAccountType, "3");
    EXPECT_EQ(s.clientNumber, "1001");
    EXPECT_EQ(s.clientName, "Marlowe Hardware");
    // An empty address line still gets its blank on each side.
    EXPECT_EQ(s.clientAddress, "12 Quay Street  Portsby");
    EXPECT_EQ(s.clientPhone, "555 0142");
    EXPECT_EQ(s.clientExtra, "TAX-123");
    EXPECT_EQ(s.clientDiscount, 12.5);
    EXPECT_EQ(s.clientPriceLevel, 3);
}

// Each case sits in its own record, i + 1; the level is set to 4 before each call, so an expected
// 1 can only come from the fallback and not from the value left by the case before.
TEST_F(ClientsTest, PriceLevelOutsideOneToFiveIsOne) {
    const std::vector<std::pair<const char*, int>> cases{{"1", 1}, {"5", 5}, {"7", 1}, {"0", 1}, {"", 1}, {"A", 1}};
    std::vector<ClientSpec> specs;
    for (const auto& c : cases) specs.push_back(ClientSpec{.level = c.first});
    Clients(specs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        TestSale().clientPriceLevel = 4;
        gData.gClientRecNo = static_cast<std::int32_t>(i + 1);
        Client_GetInformation(CurrentSale());
        EXPECT_EQ(TestSale().clientPriceLevel, cases[i].second);
    }
}

// With no client record number and new-client record 2, the client is read from the new-client
// file: the entered fields are taken trimmed, the discount, level and extra text from before are
// cleared, the account type stays, and no search form opens.
TEST_F(ClientsTest, NewClientHasLevelOneAndNoDiscount) {
    // The new-client file: header record, then the entered client.
    std::string rec =
        Fixed(220, {{1, "N"}, {3, " 2002"}, {11, "  Dorrit Florist"}, {56, "3 Lane End"}, {188, "555 9911"}});
    {
        // The file sits in its own scope, so it is closed before Client_Process reads it.
        WorkFile f;
        ASSERT_TRUE(f.Open(gConstants.paths.gDataPath + ".NWC", 500, true));
        ASSERT_TRUE(f.Write(1, "1"));
        ASSERT_TRUE(f.Write(2, rec));
    }
    // The padded id comes back trimmed as the client code.
    TestSale().saleClientId = " N0002 ";
    TestSale().clientDiscount = 10;
    TestSale().clientPriceLevel = 4;
    TestSale().clientExtra = "old";
    TestSale().clientAccountType = "3";
    gData.gClientRecNo = 0;
    gData.gNewClientRecNo = 2;
    Client_Process(CurrentSale());
    const SaleState& s = TestSale();
    EXPECT_EQ(s.clientCode, "N0002");
    EXPECT_EQ(s.clientNumber, "2002");
    EXPECT_EQ(s.clientName, "Dorrit Florist");
    EXPECT_EQ(s.clientAddress, "3 Lane End");
    EXPECT_EQ(s.clientPhone, "555 9911");
    EXPECT_EQ(s.clientExtra, "");
    EXPECT_EQ(s.clientDiscount, 0);
    EXPECT_EQ(s.clientPriceLevel, 1);
    EXPECT_EQ(s.clientAccountType, "3");
    EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::Client) + " Dorrit Florist");
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Panel);
    EXPECT_TRUE(screen.Text(kMessageBox).find("Dorrit Florist") != std::string::npos);
    EXPECT_TRUE(keys.calls.empty());
}

// The expected unit price and extension after the discount, and the note's text after the
// discount-percent message.
struct LineDiscountCase {
    const char* discount;
    const char* price;
    double quantity;
    double priceUnits;
    const char* unitPrice;
    const char* extension;
    const char* note;
};

// The note keeps the price from before the discount with trailing zeros dropped, as $2.5 and $4
// show; with one line in the sale, the total equals that line's extension.
TEST_F(ClientsTest, DiscountOnEveryLine) {
    const LineDiscountCase cases[] = {
        {"10", "19.99", 1, 1, "17.99", "17.99", " 10 ($19.99)"},  // 17.991
        {"10", "2.50", 3, 1, "2.25", "6.75", " 10 ($2.5)"},
        {"10", "1.99", 3, 2, "1.79", "2.69", " 10 ($1.99)"},      // 1.791; 2.685 -> 2.69
        {"12.5", "9.99", 1, 1, "8.74", "8.74", " 12.5 ($9.99)"},  // 8.74125
        {"10", "0.05", 1, 1, "0.05", "0.05", " 10 ($0.05)"},      // 0.045 -> 0.05
        {"100", "4.00", 2, 1, "0.00", "0.00", " 100 ($4)"},
    };
    gSettings.gClientDiscountAllLines = true;
    for (const LineDiscountCase& c : cases) {
        SCOPED_TRACE(std::string(c.discount) + " on " + c.price);
        // The sale and the call log are reset for each case, so nothing from one case is left for
        // the next.
        TestSale() = SaleState{};
        keys.calls.clear();
        Clients({ClientSpec{.discount = c.discount}});
        AddLine(c.price, c.quantity, c.priceUnits);
        gData.gClientRecNo = 1;
        Client_Process(CurrentSale());
        EXPECT_EQ(Amt(TestSale().lines[1].unitPrice), Amt(M(c.unitPrice)));
        EXPECT_EQ(Amt(TestSale().lines[1].extension), Amt(M(c.extension)));
        EXPECT_EQ(TestSale().lines[1].note, Msg(Message::DsctPercent) + c.note);
        EXPECT_TRUE(TestSale().lines[1].hasNote);
        EXPECT_EQ(Amt(TestSale().total), Amt(M(c.extension)));
        EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::DiscountPercent) + c.discount);
        // No sale discount on top of the line discount.
        EXPECT_TRUE(TestSale().saleDiscount.IsZero());
    }
}

TEST_F(ClientsTest, DiscountTouchesOnlyTheLinesAlreadyInTheSale) {
    gSettings.gClientDiscountAllLines = true;
    Clients({ClientSpec{.discount = "20"}});
    AddLine("10.00", 1);
    AddLine("5.00", 2);
    gData.gClientRecNo = 1;
    Client_Process(CurrentSale());
    EXPECT_EQ(Amt(TestSale().lines[1].unitPrice), "8.0000");
    EXPECT_EQ(Amt(TestSale().lines[2].unitPrice), "4.0000");
    EXPECT_EQ(Amt(TestSale().total), "16.0000");
    EXPECT_EQ(TestSale().lines[3].note, "");
    EXPECT_FALSE(TestSale().lines[3].hasNote);
}

TEST_F(ClientsTest, LineDiscountThatDoesNotFitLeavesTheLinesAlone) {
    gSettings.gClientDiscountAllLines = true;
    Clients({ClientSpec{.discount = "10"}});
    AddLine("19.99", 1);
    AddLine("900000000", 1e9);  // the extension leaves the currency range
    gData.gClientRecNo = 1;
    Client_Process(CurrentSale());
    EXPECT_EQ(Amt(TestSale().lines[1].unitPrice), "19.9900");
    EXPECT_EQ(Amt(TestSale().lines[2].unitPrice), "900000000.0000");
    EXPECT_EQ(TestSale().lines[1].note, "");
    EXPECT_FALSE(TestSale().lines[1].hasNote);
    EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::InvalidEntry));
}

// Two clients, so the second call shows how a sale discount already taken is treated.
TEST_F(ClientsTest, DiscountWithoutThePerLineOptionIsASaleDiscount) {
    Clients({ClientSpec{.discount = "10"}, ClientSpec{.discount = "7.5"}});
    AddLine("19.99", 1);
    // The sale discount is taken off this subtotal, so it has to be worked out before the client
    // is attached.
    Totals_Update(CurrentSale());  // the subtotal as the line's entry left it
    gData.gClientRecNo = 1;
    Client_Process(CurrentSale());
    // The line keeps its price; the sale takes 10 % of $19.99, rounded up to
    // the cent, off its total.
    EXPECT_EQ(Amt(TestSale().lines[1].unitPrice), "19.9900");
    // 10 % of 19.99 is 1.999, which rounds up to 2.00.
    EXPECT_EQ(Amt(TestSale().saleDiscount), "2.0000");
    EXPECT_EQ(Amt(TestSale().total), "17.9900");
    EXPECT_EQ(TestSale().lines[1].note, "Total Discount -$2.00");
    EXPECT_EQ(screen.Text(kMessageLine), "Discount Applied -$2.00");
    EXPECT_EQ(screen.Text(kEntryBox), "");

    keys.calls.clear();
    // Attaching another client replaces the discount and does not add to it: 19.99 - 1.50 = 18.49,
    // where adding both would give 16.49.
    gData.gClientRecNo = 2;
    Client_Process(CurrentSale());
    // 7.5 % of $19.99 is $1.49925: $1.50 in place of the first client's discount.
    EXPECT_EQ(Amt(TestSale().saleDiscount), "1.5000");
    EXPECT_EQ(Amt(TestSale().total), "18.4900");
    EXPECT_EQ(screen.Text(kMessageLine), "Discount Applied -$1.50");
}

// Zero, negative, over 100 and empty discounts are all refused, whether the discount is per line
// or on the sale: prices stay, no note or sale discount appears, and the message line names only
// the client.
TEST_F(ClientsTest, DiscountOutsideOneToHundredIsNotApplied) {
    for (bool perLine : {true, false}) {
        for (const char* discount : {"0", "-5", "100.5", "150", ""}) {
            SCOPED_TRACE(std::string(discount) + (perLine ? " per line" : " sale"));
            gSettings.gClientDiscountAllLines = perLine;
            TestSale() = SaleState{};
            keys.calls.clear();
            Clients({ClientSpec{.discount = discount}});
            AddLine("19.99", 1);
            gData.gClientRecNo = 1;
            Client_Process(CurrentSale());
            EXPECT_EQ(Amt(TestSale().lines[1].unitPrice), "19.9900");
            EXPECT_FALSE(TestSale().lines[1].hasNote);
            EXPECT_TRUE(TestSale().saleDiscount.IsZero());
            EXPECT_TRUE(keys.calls.empty());
            EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::Client) + " Marlowe Hardware");
        }
    }
}

TEST_F(ClientsTest, NameSearchOpensTheSearchForm) {
    Clients({ClientSpec{.name = "Marlowe Hardware"},
             ClientSpec{.id = "C0002", .number = "1002", .name = "Orchard Cafe"}});
    // The name index is built before searching, since the search goes through it.
    Index_Client();
    screen.SetText(kEntryBox, "orch");
    // "orch" finds Orchard Cafe even though the case differs; the search text is kept, the entry
    // box is emptied, and the form opens with the setup compared as given.
    Aux_Client();
    EXPECT_EQ(gData.gSearchText, "orch");
    EXPECT_EQ(screen.Text(kEntryBox), "");
    ASSERT_EQ(keys.calls, std::vector<std::string>{"SearchForm_Show"});
    EXPECT_EQ(keys.searchForm, (SearchFormSetup{SearchMode::Clients, 22, {4, 8, 20, 30, 16, 2, 6, 14}, 10}));
    EXPECT_NE(gData.gSearchLast, 0);

    keys.calls.clear();
    screen.SetText(kEntryBox, "zebra");
    // No client name matches "zebra": no form opens, but the entry box is still emptied.
    Aux_Client();
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(screen.Text(kEntryBox), "");
}

}  // namespace
}  // namespace tarvo
