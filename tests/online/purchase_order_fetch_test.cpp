/*
 * Drives the purchase-order fetch from key 2 on the Extras page through a dispatcher stub and a
 * manual background runner, and checks the message line after each step, the requests sent and the
 * sale that results. SetUp connects the stub, runner and online services to the register and
 * writes two product records into the working product file. It also installs a handler that
 * answers the header request (task 7) from `header`, and answers every other request from `lines`,
 * keyed by the number after the `<line number>` tag. Answers resets both to a three-line order, so
 * a test can change one answer before Fetch presses the key and runs the queued work until nothing
 * is pending.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/dispatcher_stub.h"
#include "config/constants.h"
#include "online/online_services.h"
#include "online/purchase_orders.h"
#include "platform/background_runner.h"
#include "register/key_fixture.h"
#include "register/register_keys.h"
#include "register_mode_print.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The text panel whose whole content the tests compare with the order details shown after a fetch.
const ControlId kTextPanel{Control::Txt_All, 0};

// Wraps a value in an opening and closing tag of the same name, with no escaping; for example
// Tag("city", "Laval") gives <city>Laval</city>, the shape of both the stub's answers and the
// expected request data.
std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

class PurchaseOrderFetchTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        LoggedIn();
        ASSERT_TRUE(server.Bound());
        // Registers the stub as server slot 1, and the next line makes slot 1 the register's
        // active slot, so requests reach the stub.
        server.UseAsSlot(1);
        gConstants.servers.gServerSlot = 1;
        // Every request carries this terminal number, and Expected repeats it.
        gTerminalNumber = "1234567";
        // The register reaches the server through these services and queues its background work on
        // this runner, which runs only when the test calls it.
        Reg().services.online = &online;
        Reg().runner = &runner;
        // Turns on the Extras page, where key 2 starts the fetch.
        gSettings.gExtrasPageOn = true;
        // product id (1-8), product number (12-31), description (60-89), department (94-99), price units (175-179)
        ASSERT_TRUE(gData.products.Open(gConstants.paths.gDataPath + ".PRD", 275, true));
        // Coffee holds price units 12 and Decaf holds 0; the fetch test expects Decaf lines to
        // come out with price units 1.
        const char* products[][4] = {{"P100", "1001", "Coffee", "12"}, {"P200", "1002", "Decaf", "0"}};
        for (int i = 0; i < 2; ++i) {
            // A record filled with spaces; each replace uses a zero-based offset one below the
            // 1-based column in the comment above, so the description at column 60 goes at offset
            // 59.
            std::string rec(273, ' ');
            rec.replace(0, 4, products[i][0]);
            rec.replace(11, 4, products[i][1]);
            rec.replace(59, std::string(products[i][2]).size(), products[i][2]);
            rec.replace(93, 4, "GROC");
            rec.replace(174, std::string(products[i][3]).size(), products[i][3]);
            ASSERT_TRUE(gData.products.Write(i + 1, rec));
        }
        // Sets how many product records the register treats as present.
        gData.gProductCount = 2;
        server.SetHandler([this](const DispatcherCall& call) {
            // Any request that is not task 7 is treated as a line request.
            if (call.Task() == 7) return header;
            const std::string data = call.Param("data");
            // Skips the 13 characters of `<line number>`, and stoi reads the digits up to the
            // closing tag; for example, data ending in <line number>2</line number> gives 2.
            const std::string line = data.substr(data.find("<line number>") + 13);
            auto it = lines.find(std::stoi(line));
            // A line number with no entry in `lines` gets an empty answer with status 200.
            return it == lines.end() ? DispatcherAnswer{200, ""} : it->second;
        });
        // Every test starts from the three-line order and changes it only after SetUp.
        Answers();
    }
    // A three-line order as the server answers it.
    void Answers() {
        header = {200, Tag("purchase order number", "77") + Tag("vendor number", "V1") +
                           Tag("vendor name", "Acme Foods") + Tag("city", "Laval") + Tag("last line", "3") +
                           Tag("line count", "3")};
        lines[1] = {200, Tag("product id", "P100") + Tag("product number", "1001") + Tag("order quantity", "12") +
                             Tag("unit cost", "2.5") + Tag("comment", "top shelf")};
        lines[2] = {200, Tag("product id", "P200") + Tag("product number", "1002") + Tag("order quantity", "6")};
        lines[3] = {200, Tag("product id", "P100") + Tag("product number", "1001") + Tag("order quantity", "1.5") +
                             Tag("unit cost", "3")};
    }
    void TearDown() override {
        // Detaches the fixture's runner from the register before the base teardown runs.
        Reg().runner = nullptr;
        KeyTest::TearDown();
    }

    // Key 2 with `typed` in the entry box, then every answer in turn: the
    // message line after each.
    std::vector<std::string> Fetch(const std::string& typed) {
        gReg.gKeyPage = KeyPage::Extras;
        Type(typed);
        mDept_Click(CurrentSale(), 2);
        std::vector<std::string> shown{MessageLine()};
        while (runner.Pending() > 0) {
            // Stops as soon as a 10-second wait runs nothing, so a stalled fetch ends the loop
            // instead of hanging it.
            if (runner.WaitAndRun(10000) == 0) break;
            shown.push_back(MessageLine());
        }
        return shown;
    }
    // The four request parameters in the order they are sent; comparing against `pairs` checks the
    // order as well as the values.
    Pairs Expected(int task, const std::string& data) const {
        return {{"task", std::to_string(task)}, {"terminal", "1234567"}, {"debugmode", "0"}, {"data", data}};
    }

    DispatcherStub server;
    ManualRunner runner;
    OnlineServices online;
    // The answer to the header request; a test may replace the whole answer or only its body.
    DispatcherAnswer header;
    // Line answers keyed by line number, which the handler looks up.
    std::map<int, DispatcherAnswer> lines;
};

TEST_F(PurchaseOrderFetchTest, EveryLineComesAtQuantityZeroWithItsServerLineAndTheRegisterReceives) {
    // Opens the Online page so that its captioned keys take part in the enabled checks on soft key
    // 6.
    BSys_Click(CurrentSale(), 3);
    gReg.gKeyPage = KeyPage::Extras;
    Type("77");
    mDept_Click(CurrentSale(), 2);
    EXPECT_EQ(MessageLine(), "Request In Progress ...");
    EXPECT_FALSE(screen.Enabled(SoftKeyId(6))) << "keys locked while the server is asked";
    std::vector<std::string> shown{MessageLine()};
    // The keys must stay disabled while any step is still queued; the check is skipped after the
    // last step, when the keys are released.
    while (runner.Pending() > 0 && runner.WaitAndRun(10000) > 0) {
        shown.push_back(MessageLine());
        if (runner.Pending() > 0) {
            EXPECT_FALSE(screen.Enabled(SoftKeyId(6)));
        }
    }
    // Compares only the first four message lines: the one shown on the key press, then one for
    // each received line.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"Request In Progress ...", "Receiving Item 1 / 3", "Receiving Item 2 / 3",
                                        "Receiving Item 3 / 3"}));

    const auto calls = server.Calls();
    // One header request plus one request per line gives 1 + 3 = 4.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].pairs, Expected(7, "<purchase order number>77</purchase order number>"));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(calls[static_cast<std::size_t>(k)].pairs,
                  Expected(8, "<purchase order number>77</purchase order number><line number>" + std::to_string(k) +
                                  "</line number>"));

    const SaleState& s = TestSale();
    ASSERT_EQ(s.itemCount, 3);
    // The order number and vendor number come from the header answer.
    EXPECT_EQ(s.mode, RegisterMode::ReceivePO);
    EXPECT_EQ(s.fetchedDocNumber, "77");
    EXPECT_EQ(s.purchaseVendor, "V1");
    struct Want {
        const char* key;
        const char* product;
        const char* ordered;
        const char* cost;
        const char* note;
        // The ordered quantity is kept in taxFlags while the quantity stays 0. A missing cost
        // becomes 0. Price units come from the product record: 12 for Coffee, and 1 for Decaf
        // despite the 0 in its record.
        double priceUnits;
    } want[] = {
        {"1001", "P100", "12", "2.5", "top shelf", 12},
        {"1002", "P200", "6", "0", "", 1},
        {"1001", "P100", "1.5", "3", "", 12},
    };
    for (int k = 1; k <= 3; ++k) {
        // Sale lines are read from index 1, so the k-th sale line matches server line k, and
        // sourceIndex records k.
        const SaleLine& line = s.lines[static_cast<std::size_t>(k)];
        const Want& w = want[k - 1];
        EXPECT_EQ(line.key, w.key) << k;
        EXPECT_EQ(line.product, w.product) << k;
        EXPECT_EQ(line.description, k == 2 ? "Decaf" : "Coffee") << k;
        EXPECT_EQ(line.department, "GROC") << k;
        EXPECT_EQ(line.quantity, 0) << k;
        EXPECT_EQ(line.taxFlags, w.ordered) << k;
        EXPECT_EQ(line.unitPrice, *Money::Parse(w.cost)) << k;
        EXPECT_EQ(line.note, w.note) << k;
        // hasNote is true exactly when the server sent a non-empty comment.
        EXPECT_EQ(line.hasNote, *w.note != 0) << k;
        EXPECT_EQ(line.priceUnits, w.priceUnits) << k;
        EXPECT_EQ(line.sourceIndex, k) << k;
    }
    // Only what the server gave shows, no label left without its value.
    EXPECT_EQ(screen.Text(kTextPanel), "PURCHASE ORDER: 77\r\nVendor: Acme Foods\r\nLaval\r\n\r\n\r\n\r\n\r\n"
                                       "(Touch or Click Enter Button to Continue)");
    EXPECT_TRUE(screen.Enabled(SoftKeyId(6))) << "keys back once the order is in";
}

TEST_F(PurchaseOrderFetchTest, TheDetailsShowEveryPieceTheServerGaveInItsPlace) {
    // Fills every header field the details screen uses so that each label appears; a last line of
    // 0 gives an order with no lines.
    header.body = Tag("purchase order number", "77") + Tag("vendor number", "V1") + Tag("vendor name", "Acme Foods") +
                  Tag("address", "1 Main St") + Tag("city", "Laval") + Tag("state", "QC") + Tag("country", "CA") +
                  Tag("zip code", "H7N 1A1") + Tag("transport", "Truck") + Tag("package", "3") + Tag("volume", "2") +
                  Tag("weight", "40") + Tag("comments", "back door") + Tag("contact", "Sam") +
                  Tag("vendor order number", "AC-9") + Tag("employee name", "Ann") + Tag("order date", "12-01-2026") +
                  Tag("delivery date", "12-15-2026") + Tag("cancel date", "12-31-2026") + Tag("ship name", "Store 4") +
                  Tag("ship address", "9 Dock Rd") + Tag("ship city", "Montreal") + Tag("ship state", "QC") +
                  Tag("ship country", "CA") + Tag("ship zip code", "H1A 2B2") + Tag("last line", "0");
    Fetch("77");
    ASSERT_EQ(TestSale().mode, RegisterMode::ReceivePO);
    // The labels are kept exactly as the register writes them, including the double colon after
    // Comments, the two spaces after Name of Contact and no space after Delivery Date:. City,
    // state, country and zip code share one line, separated by spaces.
    EXPECT_EQ(screen.Text(kTextPanel), "PURCHASE ORDER: 77\r\n"
                                       "Vendor: Acme Foods\r\n"
                                       "1 Main St\r\n"
                                       "Laval QC CA H7N 1A1\r\n"
                                       "Transport: Truck Pkg: 3 Vol: 2 Weight: 40\r\n"
                                       "Comments:: back door\r\n"
                                       "Name of Contact:  Sam\r\n"
                                       "Order Ref. No.: AC-9\r\n"
                                       "Entry By: Ann\r\n"
                                       "Date: 12-01-2026 Delivery Date:12-15-2026 Cancelation Date: 12-31-2026\r\n"
                                       "Ship To: Store 4\r\n"
                                       "9 Dock Rd\r\n"
                                       "Montreal QC CA H1A 2B2\r\n"
                                       "\r\n(Touch or Click Enter Button to Continue)");
}

TEST_F(PurchaseOrderFetchTest, AStoppedFetchLeavesAFreshSaleAndItsMessage) {
    // Each case gives what is typed, a change to the answers, the last message expected, and how
    // many requests are made before the fetch stops.
    struct Case {
        const char* what;
        const char* typed;
        std::function<void()> fault;
        const char* shown;
        std::size_t requests;
    } cases[] = {
        {"a number with a letter", "12a", [] {}, "Invalid Entry", 0},
        {"a server error mid-way", "77",
         [this] {
             lines[2] = {500, ""};
         },
         "Communication error with server", 3},
        {"a reply cut short", "77",
         [this] {
             // An unclosed product id tag on the last line; all 4 requests are made before the
             // error.
             lines[3] = {200, "<product id>P1"};
         },
         "Error: Product Id Missing from Response", 4},
        {"an empty header", "77",
         [this] {
             // An empty header body stops the fetch after the single header request.
             header = {200, ""};
         },
         "Information Not Available/Denied", 1},
        {"no vendor", "77", [this] { header.body = Tag("purchase order number", "77"); },
         "Information Not Available/Denied", 1},
        {"too many lines", "77",
         [this] {
             // 401 is one above the 400-line limit named in the message, so no line is requested.
             header.body = Tag("purchase order number", "77") + Tag("vendor number", "V1") + Tag("last line", "401");
         },
         "Document Too Long: More Than 400 Lines", 1},
        {"a product not here", "77",
         [this] { lines[2].body = Tag("product id", "P9") + Tag("product number", "9999"); },
         "Error: Product Not Found Locally", 3},
        {"a cost that is not a number", "77",
         [this] {
             lines[1].body = Tag("product id", "P100") + Tag("product number", "1001") + Tag("unit cost", "2,50");
         },
         "Invalid Entry", 2},
    };
    for (const auto& c : cases) {
        // Resets the header and lines before each case, so a change made for one case does not
        // carry into the next.
        Answers();
        c.fault();
        // Requests are counted from here because the stub's call list keeps growing across cases.
        const std::size_t before = server.Calls().size();
        const auto shown = Fetch(c.typed);
        EXPECT_EQ(shown.back(), c.shown) << c.what;
        EXPECT_EQ(server.Calls().size() - before, c.requests) << c.what;
        // A stopped fetch must leave an empty sale in Sales mode, with no order number and an
        // empty entry box.
        EXPECT_EQ(TestSale().itemCount, 0) << c.what;
        EXPECT_EQ(TestSale().mode, RegisterMode::Sales) << c.what;
        EXPECT_EQ(TestSale().fetchedDocNumber, "") << c.what;
        EXPECT_EQ(Entry(), "") << c.what;
    }
}

}  // namespace
}  // namespace tarvo
