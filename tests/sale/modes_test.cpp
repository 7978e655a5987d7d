// Register modes and manager authorisation: the manager code in the entry
// box, the mode box, and every key of the Mode page with its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/lookups.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "register/key_fixture.h"
#include "register/line_entry.h"
#include "register_mode_print.h"
#include "sale/modes.h"
#include "sale/pending_request.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/receipt_area.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// The mode box that Mode_Display writes its "Mode: ..." text into. The tests read its text, its
// font size and whether it is visible.
const ControlId kModeBox{Control::Txt_Mode, 0};
// The tests expect this label shown while stock is counted or prices are changed, and hidden in
// the sales layout.
const ControlId kCountLabel{Control::Lbl_Phys_Code, 0};
// A receipt grid cell. The tests expect it hidden exactly when the count label is shown, so the
// two together tell which layout is active.
const ControlId kGridCell{Control::Rt_Description, 1};

// The key services with the Mode page's documents and the printer recorded too.
class ModeKeys : public RecordingKeys {
public:
    // Each override only appends its own name to calls. A test can then compare the list with what
    // a key should trigger, or check that a refused key triggered nothing.
    void Purchase_Start(Sale&) override { calls.push_back("Purchase_Start"); }
    void Adjustment_Prepare() override { calls.push_back("Adjustment_Prepare"); }
    void Adjustment_Cancel(Sale&) override { calls.push_back("Adjustment_Cancel"); }
    void CommandFile_Create(Sale&) override { calls.push_back("CommandFile_Create"); }
    void EntryForm_Show(Sale&) override {
        // Records the search kind of the test's own sale as a number, not that of the sale passed
        // in. Tests read 18, 19 and 12 as the new-client, new-product and order pages that they
        // also check in searchKind.
        calls.push_back("EntryForm_Show(" + std::to_string(static_cast<int>(TestSale().searchKind)) + ")");
    }
    // The flag is part of the recorded name, so a test can count only the closes that ask for the
    // handle to be closed.
    void Printer_Close(bool closeHandle) override {
        calls.push_back(closeHandle ? "Printer_Close(1)" : "Printer_Close(0)");
    }
};

// Fixture for the Mode page. It installs the recording services, logs in and adds the two managers
// whose codes the tests type.
class ModesTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        // The services are swapped before login, so every service call from login onward is
        // recorded in modeKeys.
        Reg().services = &modeKeys;
        LoggedIn();
        // Manager 1 has every right but the mode right (9), manager 2 only that one.
        AddManager("00000001", "111", "111111110");
        AddManager("00000002", "222", "000000001");
    }

    // Appends a row of number, code, display name and rights, then moves the manager count.
    void AddManager(const std::string& number, const std::string& code, const std::string& rights) {
        gData.ManagerTable.push_back(ManagerRow{number, code, "Manager " + number, rights});
        // The count is the table size less one. AuthorizationVerify expects the second manager
        // added here at index 2. A row pushed without this update lies past the count.
        gData.gManagerCount = static_cast<std::int32_t>(gData.ManagerTable.size() - 1);
    }
    // Checks the recorded calls of the Mode page's services.
    bool Called(const std::string& call) const { return modeKeys.Called(call); }
    std::string ModeBox() const { return screen.Text(kModeBox); }
    // A sale in progress: one line on the receipt.
    void OneLine() { AddLine("1001", 1, Money::FromUnits(2)); }

    // A fixture member, so it lives for the whole test while Reg().services points at it.
    ModeKeys modeKeys;
};

// ---- Authorization_Verify and Manager_Required ------------------------------------------------

TEST_F(ModesTest, AuthorizationVerify) {
    // Managers 3 and 4 share code 555. The test can then show that the match found first in table
    // order wins.
    AddManager("00000003", "555", "111111111");
    AddManager("00000004", "555", "111111111");  // same code as manager 3
    // This row is pushed without raising gManagerCount. Its code 999 must therefore be refused
    // although its rights are full.
    gData.ManagerTable.push_back(ManagerRow{"00000009", "999", "Beyond the count", "111111111"});

    // Each case gives the typed entry, the manager index expected (0 means refused) and the
    // message line expected.
    struct Case {
        const char* entry;
        std::int32_t index;
        const char* message;
    };
    const Case cases[] = {
        {"222", 2, "earlier"},
        {"555", 3, "earlier"},  // the first in table order
        {"", 0, "Manager Authorization Required"},
        {"9999", 0, "Invalid Manager Authorization Code"},
        {" 222", 0, "Invalid Manager Authorization Code"},  // exact text only
        {"22", 0, "Invalid Manager Authorization Code"},
        {"999", 0, "Invalid Manager Authorization Code"},  // past gManagerCount
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("entry '") + c.entry + "'");
        // Each case starts authorised at index 4. A refusal must therefore reset both values and
        // not keep them from the earlier code.
        gReg.gAuthorized = true;  // from an earlier code
        gReg.gManagerIndex = 4;
        // "earlier" stands for the message left by an accepted code: success leaves the line
        // alone.
        screen.SetText(kMessageLine, "earlier");
        // The timer is stopped first, so a 5000 ms interval after a refusal can only come from
        // this call.
        timers.Stop(TimerId::CIA);
        Type(c.entry);

        Authorization_Verify();

        EXPECT_EQ(gReg.gManagerIndex, c.index);
        // Authorised exactly when some index was found.
        EXPECT_EQ(gReg.gAuthorized, c.index != 0);
        EXPECT_EQ(MessageLine(), c.message);
        if (c.index == 0) {
            EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
        }
        // Verify leaves the typed text in place. Emptying it belongs to the caller, as the
        // Mode_Process tests show for each key.
        EXPECT_EQ(Entry(), c.entry);  // the caller empties the entry box
    }
}

// Manager_Required answers every refusal with the general reminder and a 2000 ms interval, not the
// 5000 ms one Authorization_Verify sets. A wrong code therefore gets no separate message here.
TEST_F(ModesTest, ManagerRequiredRemindsForTwoSecondsWhenRefused) {
    struct Case {
        const char* entry;
        bool authorised;
        const char* message;
        int seconds;
    };
    const Case cases[] = {
        {"", false, "Manager Authorization Required", 2},
        {"123", false, "Manager Authorization Required", 2},  // replaces "Invalid Manager Authorization Code"
        {"111", true, "earlier", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        screen.SetText(kMessageLine, "earlier");
        timers.Stop(TimerId::CIA);
        Type(c.entry);

        Manager_Required();

        EXPECT_EQ(gReg.gAuthorized, c.authorised);
        EXPECT_EQ(MessageLine(), c.message);
        // The interval is checked only for refusals.
        if (c.seconds) {
            EXPECT_EQ(timers.Interval(TimerId::CIA), c.seconds * 1000);
        }
    }
}

// ---- Mode_Display -----------------------------------------------------------------------------

TEST_F(ModesTest, ModeDisplay) {
    // A case names a mode, a prompt state and sale flags, then the text, the mode after the call
    // and the font size expected.
    struct Case {
        const char* name;
        RegisterMode mode;
        std::int16_t promptState;
        std::string modifiers;  // v void, r return, x exchange, p price search, s stock search, m manual price
        const char* text;
        RegisterMode modeAfter;
        // Each case resets the box to size 9 first, so 9 also stands for an unchanged size.
        double fontSize;  // 9 = kept
    };
    // The cases show these rules. Numbers that name no mode (99, and 20, which a modifier uses)
    // show Sales and reset the mode to Sales. Prompt states 1, 2, 3 and 6 are named only while the
    // mode is Sales, and state 7 falls back. Among the flags, manual price beats void, exchange
    // beats return and stock search beats price search.
    const Case cases[] = {
        {"sales", RegisterMode::Sales, 0, "", "Mode: Sales", RegisterMode::Sales, 9},
        {"order entry, 17 characters", RegisterMode::OrderEntry, 0, "", "Mode: Order Entry", RegisterMode::OrderEntry,
         12},
        {"purchase order, 15 characters", RegisterMode::PurchaseOrder, 0, "", "Mode: Pur.Order",
         RegisterMode::PurchaseOrder, 12},
        {"new purchase order shows the purchase order's name", RegisterMode::NewPurchaseOrder, 0, "", "Mode: Pur.Order",
         RegisterMode::NewPurchaseOrder, 12},
        {"purchase, 14 characters", RegisterMode::Purchase, 0, "", "Mode: Purchase", RegisterMode::Purchase, 9},
        {"adjustment, 16 characters", RegisterMode::Adjustment, 0, "", "Mode: Adjustment", RegisterMode::Adjustment,
         12},
        {"stock count", RegisterMode::StockCount, 0, "", "Mode: Stock Count", RegisterMode::StockCount, 12},
        {"receiving", RegisterMode::Receiving, 0, "", "Mode: Receiving", RegisterMode::Receiving, 12},
        {"training", RegisterMode::Training, 0, "", "Mode: Training", RegisterMode::Training, 9},
        {"price checker, 19 characters", RegisterMode::PriceChecker, 0, "", "Mode: Price Checker",
         RegisterMode::PriceChecker, 11},
        {"receive PO", RegisterMode::ReceivePO, 0, "", "Mode: Receive PO", RegisterMode::ReceivePO, 12},
        {"pack order", RegisterMode::PackOrder, 0, "", "Mode: Pack Order", RegisterMode::PackOrder, 12},
        {"change price, 18 characters", RegisterMode::ChangePrice, 0, "", "Mode: Change Price",
         RegisterMode::ChangePrice, 11},
        {"a named mode wins over the prompt", RegisterMode::Purchase, 2, "v", "Mode: Purchase", RegisterMode::Purchase,
         9},
        {"not a mode code", static_cast<RegisterMode>(99), 0, "", "Mode: Sales", RegisterMode::Sales, 9},
        {"a modifier's number is no mode", static_cast<RegisterMode>(20), 0, "", "Mode: Sales", RegisterMode::Sales, 9},
        {"login prompt", RegisterMode::Sales, 2, "", "Mode: Login", RegisterMode::Sales, 9},
        {"opening amount prompt", RegisterMode::Sales, 3, "", "Mode: Open.Amount", RegisterMode::Sales, 12},
        {"client number prompt", RegisterMode::Sales, 6, "", "Mode: Client Entry", RegisterMode::Sales, 11},
        {"prompt wins over modifiers", RegisterMode::Sales, 1, "vm", "Mode: Paidout", RegisterMode::Sales, 9},
        {"prompt state out of range", RegisterMode::Sales, 7, "", "Mode: Sales", RegisterMode::Sales, 9},
        {"void", RegisterMode::Sales, 0, "v", "Mode: Void Mode", RegisterMode::Sales, 12},
        {"void and manual price: the last wins", RegisterMode::Sales, 0, "vm", "Mode: Manual Price",
         RegisterMode::Sales, 11},
        {"return", RegisterMode::Sales, 0, "r", "Mode: Return", RegisterMode::Sales, 9},
        {"return and exchange", RegisterMode::Sales, 0, "rx", "Mode: Exchange", RegisterMode::Sales, 9},
        {"price search", RegisterMode::Sales, 0, "p", "Mode: Price Srch", RegisterMode::Sales, 12},
        {"price and stock search", RegisterMode::Sales, 0, "ps", "Mode: Stock Srch", RegisterMode::Sales, 12},
        {"modifier outside a named mode resets it", static_cast<RegisterMode>(99), 0, "r", "Mode: Return",
         RegisterMode::Sales, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSale().mode = c.mode;
        // The prompt state is given by number because the mode box names it by number.
        gReg.gPromptState = static_cast<PromptState>(c.promptState);  // the mode box names it by number
        // has(m) turns the case's letters into flags. The order of the letters has no effect, so
        // "the last wins" refers to the order in which Mode_Display checks the flags.
        const auto has = [&](char m) { return c.modifiers.find(m) != std::string::npos; };
        TestSale().voidMode = has('v');
        TestSale().returnMode = has('r');
        TestSale().exchangeMode = has('x');
        TestSale().priceSearch = has('p');
        TestSale().stockSearch = has('s');
        // Manual price is kept on gData and not on the sale, unlike the other flags.
        gData.gManualPrice = has('m');
        // The box starts at size 9 and hidden. Each case then shows that the display sets the size
        // and makes the box visible itself.
        screen.SetFontSize(kModeBox, 9);
        screen.SetVisible(kModeBox, false);

        Mode_Display(CurrentSale());

        EXPECT_EQ(ModeBox(), c.text);
        EXPECT_EQ(TestSale().mode, c.modeAfter);
        EXPECT_EQ(screen.State(kModeBox).font.size, c.fontSize);
        EXPECT_TRUE(screen.Visible(kModeBox));
    }
}

// The full text is the name plus 6 characters. The cases give these bands: up to 14 characters
// keeps 9, 15–17 gives 12, 18–21 gives 11, 22–30 gives 10, and 31 or more gives 9. For example, a
// name of 9 characters makes 15 and size 12, and 25 makes 31 and size 9.
TEST_F(ModesTest, ModeDisplayFontSizeByLength) {
    struct Case {
        std::size_t nameLength;  // "Mode: " adds 6
        double fontSize;
    };
    const Case cases[] = {{8, 9}, {9, 12}, {11, 12}, {12, 11}, {15, 11}, {16, 10}, {24, 10}, {25, 9}, {40, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameLength);
        // Overwrites the table entry this test relies on for the ReceivePO name with nameLength
        // letters, so only the length changes from case to case.
        gConstants.tables.ModeNameTable[28][1] = std::string(c.nameLength, 'x');
        TestSale().mode = RegisterMode::ReceivePO;
        screen.SetFontSize(kModeBox, 9);
        Mode_Display(CurrentSale());
        EXPECT_EQ(screen.State(kModeBox).font.size, c.fontSize);
    }
}

TEST_F(ModesTest, ModeDisplayInFrench) {
    // With language 2 the name comes out in French. "Mode: Compte Physique" is 21 characters,
    // which falls in the 18–21 band for size 11.
    gSettings.gLanguage = 2;
    TestSale().mode = RegisterMode::StockCount;
    Mode_Display(CurrentSale());
    EXPECT_EQ(ModeBox(), "Mode: Compte Physique");
    EXPECT_EQ(screen.State(kModeBox).font.size, 11);
}

// ---- Mode_Process: refusals ------------------------------------------------------------------

// With lines on the receipt every mode key but Sales Entry and leaving
// training answers "Operation Not Allowed in Mid Sale" and changes nothing.
TEST_F(ModesTest, MidSaleRefusesEveryModeChange) {
    // emptiesEntry tells whether the key empties the entry box even while refused. Keys 12, 16,
    // 17, 20 and 24 leave "222" in it.
    struct Case {
        int key;
        bool emptiesEntry;
    };
    const Case cases[] = {{3, true},   {4, true},   {5, true},   {12, false}, {13, true}, {14, true}, {15, true},
                          {16, false}, {17, false}, {20, false}, {21, true},  {22, true}, {24, false}};
    // A client and vendors exist, so the client and vendor checks of other keys cannot be what
    // refuses. Only the receipt line is left to cause the refusal.
    gData.gClientRecNo = 5;
    gData.gVendorCount = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh sale for each case, then one line on it.
        TestSale() = SaleState{};
        OneLine();
        modeKeys.calls.clear();
        // Manager 2's code, so the keys that need a manager are not refused for want of
        // authorisation either.
        Type("222");  // a manager with the mode right
        screen.SetText(kModeBox, "before");

        Mode_Process(CurrentSale(), c.key);

        EXPECT_EQ(MessageLine(), "Operation Not Allowed in Mid Sale");
        EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
        EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
        EXPECT_EQ(TestSale().itemCount, 1);
        EXPECT_FALSE(TestSale().stockCount);
        EXPECT_EQ(TestSale().searchKind, EntryPage::None);
        // Order key 22 would set all three tax exemptions. Here none may be set.
        EXPECT_FALSE(TestSale().taxExempt[1] || TestSale().taxExempt[2] || TestSale().taxExempt[3]);
        EXPECT_EQ(ModeBox(), "before");
        // The streamed message is evaluated only when the expectation fails, and then calls has at
        // least one entry.
        EXPECT_TRUE(modeKeys.calls.empty()) << modeKeys.calls.front();
        EXPECT_EQ(Entry(), c.emptiesEntry ? "" : "222");
    }
}

TEST_F(ModesTest, KeysWithoutAnActionDoNothing) {
    // Keys that have no action, among them 0, -1 and 25 around the used keys. The message, the
    // entry box, the mode and the calls all stay unchanged.
    for (int key : {0, 2, 6, 7, 8, 9, 10, 11, 18, 19, 23, 25, -1}) {
        SCOPED_TRACE(key);
        Type("222");
        screen.SetText(kMessageLine, "earlier");
        Mode_Process(CurrentSale(), key);
        EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
        EXPECT_EQ(MessageLine(), "earlier");
        EXPECT_EQ(Entry(), "222");
        EXPECT_TRUE(modeKeys.calls.empty());
    }
}

// The keys that need a manager with the mode right: no code, a wrong code
// and a manager without the right are each told apart, and nothing happens.
TEST_F(ModesTest, ManagerWithTheModeRight) {
    struct Refusal {
        const char* entry;
        const char* message;
    };
    // Three refusals, each with its own message: no code, a code matching no manager, and a
    // manager without the mode right.
    const Refusal refusals[] = {
        {"", "Manager Authorization Required"},
        {"333", "Invalid Manager Authorization Code"},
        {"111", "Manager Not Allowed Access"},
    };
    // The four keys that need the mode right when pressed in Sales: 12, 16, 17 and 24.
    for (int key : {12, 16, 17, 24}) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE("key " + std::to_string(key) + " entry '" + r.entry + "'");
            TestSale().mode = RegisterMode::Sales;
            modeKeys.calls.clear();
            // The total-register control is enabled first. Its staying enabled is taken to mean
            // that no sale was started.
            screen.SetEnabled(ControlId{Control::mTotalRegister, 0}, true);
            Type(r.entry);

            Mode_Process(CurrentSale(), key);

            EXPECT_EQ(MessageLine(), r.message);
            EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
            EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
            EXPECT_FALSE(TestSale().stockCount);
            EXPECT_FALSE(Called("CommandFile_Create"));
            EXPECT_TRUE(screen.Enabled(ControlId{Control::mTotalRegister, 0}));  // no sale started
            // Keys 12, 16 and 24 keep the typed text after a refusal.
            EXPECT_EQ(Entry(), key == 17 ? "" : r.entry);  // Change Price empties it in every case
        }
    }
}

// ---- Mode_Process: each key ---------------------------------------------------------------------

TEST_F(ModesTest, SalesEntry) {
    // From the price checker, no lines: a new sale in the sales mode.
    TestSale().mode = RegisterMode::PriceChecker;
    // The stock count flag, the sale reference and the count label are all set. Starting a new
    // sale is expected to clear each of them.
    TestSale().stockCount = true;
    TestSale().saleReference = "REF";
    screen.Show(kCountLabel, true);
    Mode_Process(CurrentSale(), 1);
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_FALSE(TestSale().stockCount);
    EXPECT_EQ(TestSale().saleReference, "");  // the sale was started
    EXPECT_FALSE(screen.Visible(kCountLabel));
    // The grid cell is back, which means the sales layout is restored.
    EXPECT_TRUE(screen.Visible(kGridCell));
    EXPECT_EQ(ModeBox(), "Mode: Sales");
    EXPECT_EQ(MessageLine(), "");

    // In training a sale with lines is dropped.
    TestSale().mode = RegisterMode::Training;
    // In training, Sales Entry drops a sale that has lines and does not refuse it. This is why the
    // mid-sale test leaves it out.
    OneLine();
    Mode_Process(CurrentSale(), 1);
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_EQ(TestSale().itemCount, 0);

    // Outside training the lines stay and nothing is said.
    OneLine();
    TestSale().mode = RegisterMode::PriceChecker;
    screen.SetText(kMessageLine, "earlier");
    // Outside training with a line on the sale, key 1 changes neither the mode, the lines nor the
    // message.
    Mode_Process(CurrentSale(), 1);
    EXPECT_EQ(TestSale().mode, RegisterMode::PriceChecker);
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(MessageLine(), "earlier");
}

// Keys 3 and 4 both enter the Purchase mode. Key 3 marks the purchase as an order, key 4 does not.
TEST_F(ModesTest, PurchaseKeys) {
    struct Case {
        int key;
        bool isOrder;
    };
    for (const Case& c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.key);
        TestSale().mode = RegisterMode::Sales;
        // The flag starts opposite to what the key sets. Setting it is then visible, and so is a
        // refusal leaving it alone.
        TestSale().purchaseIsOrder = !c.isOrder;
        modeKeys.calls.clear();

        // No vendors: refused, the mode box refreshed.
        gData.gVendorCount = 0;
        // A typed entry shows that the refusal still empties the box.
        Type("55");
        Mode_Process(CurrentSale(), c.key);
        EXPECT_EQ(MessageLine(), "No Vendor Information Available");
        EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
        EXPECT_EQ(TestSale().purchaseIsOrder, !c.isOrder);
        EXPECT_FALSE(Called("Purchase_Start"));
        EXPECT_EQ(ModeBox(), "Mode: Sales");
        EXPECT_EQ(Entry(), "");

        // With vendors on file the same key goes ahead.
        gData.gVendorCount = 12;
        Mode_Process(CurrentSale(), c.key);
        EXPECT_EQ(TestSale().mode, RegisterMode::Purchase);
        EXPECT_EQ(TestSale().purchaseIsOrder, c.isOrder);
        EXPECT_TRUE(Called("Purchase_Start"));
        EXPECT_EQ(ModeBox(), "Mode: Purchase");
    }
}

TEST_F(ModesTest, NewClientNeedsAClientToCopy) {
    // No client: said before the lines are looked at.
    OneLine();
    // The sale has a line, yet the client message is the one shown. So the client check comes
    // before the mid-sale check.
    Type("55");
    Mode_Process(CurrentSale(), 5);
    EXPECT_EQ(MessageLine(), "Begin by selecting a client to duplicate");
    EXPECT_EQ(Entry(), "");
    EXPECT_FALSE(Called("EntryForm_Show(18)"));

    // The line count is cleared directly, so only the client check decides.
    TestSale().itemCount = 0;
    // The order keys accept a new client, but this key does not.
    gData.gNewClientRecNo = 4;  // a new client is not one to copy
    Mode_Process(CurrentSale(), 5);
    EXPECT_EQ(MessageLine(), "Begin by selecting a client to duplicate");

    gData.gClientRecNo = 7;
    Mode_Process(CurrentSale(), 5);
    EXPECT_EQ(TestSale().searchKind, EntryPage::NewClient);
    EXPECT_EQ(modeKeys.calls, (std::vector<std::string>{"EntryForm_Show(18)"}));
    // The mode box is refreshed and the mode stays Sales.
    EXPECT_EQ(ModeBox(), "Mode: Sales");
}

// Key 13 needs no client and no manager. It empties the entry box and opens page 19.
TEST_F(ModesTest, NewProduct) {
    Type("55");
    Mode_Process(CurrentSale(), 13);
    EXPECT_EQ(TestSale().searchKind, EntryPage::NewProduct);
    EXPECT_EQ(modeKeys.calls, (std::vector<std::string>{"EntryForm_Show(19)"}));
    EXPECT_EQ(Entry(), "");
}

TEST_F(ModesTest, StockAdjustmentKeys) {
    struct Case {
        int key;
        RegisterMode mode;
        const char* call;
        std::int16_t direction;  // after the key; 7 = untouched
    };
    const Case cases[] = {
        {14, RegisterMode::Sales, "Adjustment_Prepare", -1},
        {15, RegisterMode::Sales, "Adjustment_Prepare", 1},
        {14, RegisterMode::Adjustment, "Adjustment_Cancel", 7},  // in the adjustment mode either key cancels
        {15, RegisterMode::Adjustment, "Adjustment_Cancel", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " in mode " + RegisterMode_Name(c.mode));
        TestSale().mode = c.mode;
        // 7 is a value no key sets, so it shows whether the direction was written.
        TestSale().adjustmentDirection = 7;
        modeKeys.calls.clear();
        // The mode box is emptied, so the refresh shows up as non-empty text.
        screen.SetText(kModeBox, "");
        Type("2");

        Mode_Process(CurrentSale(), c.key);

        EXPECT_EQ(modeKeys.calls, (std::vector<std::string>{c.call}));
        // Key 14 sets the direction to -1 and key 15 to 1 before Adjustment_Prepare. Cancelling
        // leaves the direction at 7.
        EXPECT_EQ(TestSale().adjustmentDirection, c.direction);
        EXPECT_EQ(Entry(), "");
        EXPECT_FALSE(ModeBox().empty());
    }
}

// With the mode right, key 12 only creates the command file and leaves the mode at Sales.
TEST_F(ModesTest, SetStockToZero) {
    Type("222");
    Mode_Process(CurrentSale(), 12);
    EXPECT_EQ(modeKeys.calls, (std::vector<std::string>{"CommandFile_Create"}));
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
}

TEST_F(ModesTest, CountStockTwiceEntersAndLeavesCounting) {
    // A home mode other than Sales makes it visible that leaving the count returns to the home
    // mode.
    gSettings.gHomeMode = RegisterMode::PriceChecker;
    Receipt_Show(TestSale());

    Type("222");
    Mode_Process(CurrentSale(), 16);
    EXPECT_EQ(TestSale().mode, RegisterMode::StockCount);
    EXPECT_TRUE(TestSale().stockCount);
    EXPECT_TRUE(screen.Visible(kCountLabel));
    EXPECT_FALSE(screen.Visible(kGridCell));
    EXPECT_EQ(MessageLine(), "Inventory Count Enabled");
    // The count message stays up, since the message timer is not running after either press.
    EXPECT_FALSE(timers.Running(TimerId::CIA));  // until replaced
    EXPECT_EQ(ModeBox(), "Mode: Stock Count");
    // Entering the count leaves the printer alone. Leaving it closes the printer with its handle
    // exactly once.
    EXPECT_FALSE(Called("Printer_Close(1)"));

    Type("222");
    Mode_Process(CurrentSale(), 16);
    EXPECT_EQ(TestSale().mode, RegisterMode::PriceChecker);  // the home mode
    EXPECT_FALSE(TestSale().stockCount);
    EXPECT_FALSE(screen.Visible(kCountLabel));
    EXPECT_TRUE(screen.Visible(kGridCell));
    EXPECT_EQ(MessageLine(), "Inventory Count Disabled");
    EXPECT_FALSE(timers.Running(TimerId::CIA));
    EXPECT_EQ(ModeBox(), "Mode: Price Checker");
    EXPECT_EQ(modeKeys.Count("Printer_Close(1)"), 1);
}

TEST_F(ModesTest, ChangePriceTwiceEntersAndLeavesPriceChange) {
    Receipt_Show(TestSale());
    // A product is set first, to show that entering the price change forgets it.
    TestSale().onlineProduct = "00001234";

    Type("222");
    Mode_Process(CurrentSale(), 17);
    EXPECT_EQ(TestSale().mode, RegisterMode::ChangePrice);
    EXPECT_EQ(TestSale().onlineProduct, "");
    EXPECT_TRUE(TestSale().stockCount);  // the price-change panel blocks what counting blocks
    EXPECT_TRUE(screen.Visible(kCountLabel));
    EXPECT_FALSE(screen.Visible(kGridCell));
    EXPECT_EQ(MessageLine(), "Begin by Scanning/Inputting Product");
    EXPECT_FALSE(timers.Running(TimerId::CIA));
    EXPECT_EQ(ModeBox(), "Mode: Change Price");
    EXPECT_EQ(Entry(), "");

    // The product is set again, so leaving is shown to forget it too.
    TestSale().onlineProduct = "00001234";
    Type("222");
    Mode_Process(CurrentSale(), 17);
    // Leaving returns to Sales in this test, which does not set a home mode.
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_EQ(TestSale().onlineProduct, "");
    EXPECT_FALSE(TestSale().stockCount);
    EXPECT_FALSE(screen.Visible(kCountLabel));
    EXPECT_TRUE(screen.Visible(kGridCell));
    EXPECT_EQ(MessageLine(), "Price Change Deactivated");
    EXPECT_FALSE(timers.Running(TimerId::CIA));
    EXPECT_EQ(ModeBox(), "Mode: Sales");
    EXPECT_EQ(Entry(), "");
}

// The Mode page works on the sale it is handed: that sale's lines decide
// the mid-sale refusal and its mode names the mode box; the program's sale
// is left as it is.
TEST_F(ModesTest, TheHandedSaleDecidesTheRefusalAndTheModeBox) {
    // SaleWith builds a separate sale holding these fields. The program's own sale stays empty.
    SaleState fields;
    fields.itemCount = 1;  // the handed sale is mid sale, the program's is empty
    const std::shared_ptr<Sale> held = SaleWith(fields);
    // Vendors exist, so key 4 cannot be refused for want of them.
    gData.gVendorCount = 3;
    // The purchase key 4 and the price checker key 20 are both refused because of the held sale's
    // line, though the program's sale has none.
    for (int key : {4, 20}) {
        SCOPED_TRACE(key);
        screen.SetText(kModeBox, "before");
        Mode_Process(*held, key);
        EXPECT_EQ(MessageLine(), "Operation Not Allowed in Mid Sale");
        EXPECT_EQ(ModeBox(), "before");
        EXPECT_EQ(held->State().mode, RegisterMode::Sales);
        EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    }

    // Only the held sale's mode changes, and the mode box follows that sale.
    held->MutableState().mode = RegisterMode::Training;
    Mode_Display(*held);
    EXPECT_EQ(ModeBox(), "Mode: Training");
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
}

// The price change entered on a handed sale forgets that sale's product;
// the product the register's sale acts on stays.
TEST_F(ModesTest, ThePriceChangeOfAHandedSaleForgetsOnlyItsOwnProduct) {
    // Installs the program's own sale engine as the sale service for this test.
    RegisterSaleEngine engine;  // the sale engine the program wires
    Reg().services.sale = &engine;
    SaleState fields;
    fields.onlineProduct = "00005678";
    const std::shared_ptr<Sale> held = SaleWith(fields);
    TestSale().onlineProduct = "00001234";
    // The receipt is shown from the held sale's state before the key is pressed.
    Receipt_Show(held->State());
    Type("222");
    Mode_Process(*held, 17);
    EXPECT_EQ(held->State().mode, RegisterMode::ChangePrice);
    EXPECT_EQ(held->State().onlineProduct, "");
    // The program's sale keeps both its product and its mode.
    EXPECT_EQ(TestSale().onlineProduct, "00001234");
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
}

TEST_F(ModesTest, PriceChecker) {
    TestSale().saleReference = "REF";
    // Key 20 is pressed with no code typed and goes ahead on an empty sale.
    Mode_Process(CurrentSale(), 20);
    EXPECT_EQ(TestSale().mode, RegisterMode::PriceChecker);  // kept through the sale start
    EXPECT_EQ(TestSale().saleReference, "");
    EXPECT_EQ(ModeBox(), "Mode: Price Checker");
}

TEST_F(ModesTest, OrderKeys) {
    struct Case {
        int key;
        std::int32_t client, newClient;
        const char* orderKind;  // nullptr: refused
        bool exempt;
    };
    // Each key is refused with neither a client nor a new client, and accepted with either one.
    // Key 21 gives order kind "1" with no exemptions. Key 22 gives "2" with all three taxes
    // exempt.
    const Case cases[] = {
        {21, 0, 0, nullptr, false}, {22, 0, 0, nullptr, false},
        {21, 3, 0, "1", false},     {21, 0, 4, "1", false},  // a new client will do
        {22, 3, 0, "2", true},      {22, 0, 4, "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " client " + std::to_string(c.client) + "/" + std::to_string(c.newClient));
        // A fresh sale for each case, so the exemptions and the search kind start cleared.
        TestSale() = SaleState{};
        gData.gClientRecNo = c.client;
        gData.gNewClientRecNo = c.newClient;
        modeKeys.calls.clear();
        screen.SetText(kMessageLine, "");
        Type("5");

        Mode_Process(CurrentSale(), c.key);

        EXPECT_EQ(Entry(), "");
        if (!c.orderKind) {
            EXPECT_EQ(MessageLine(), "Must Begin by Indicating a Client First");
            EXPECT_EQ(TestSale().searchKind, EntryPage::None);
            EXPECT_TRUE(modeKeys.calls.empty());
            continue;
        }
        EXPECT_EQ(TestSale().searchKind, EntryPage::Order);
        EXPECT_EQ(TestSale().orderKind, c.orderKind);
        // The exemptions are indexed 1 to 3, one for each tax.
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(TestSale().taxExempt[k], c.exempt) << k;
        EXPECT_EQ(modeKeys.calls, (std::vector<std::string>{"EntryForm_Show(12)"}));
        EXPECT_EQ(MessageLine(), "");
    }
}

TEST_F(ModesTest, TrainingEntersWithAManagerAndLeavesWithoutOne) {
    TestSale().saleReference = "REF";
    screen.SetText(kMessageLine, "earlier");
    // Entering training needs a manager with the mode right.
    Type("222");
    Mode_Process(CurrentSale(), 24);
    EXPECT_EQ(TestSale().mode, RegisterMode::Training);
    EXPECT_EQ(TestSale().saleReference, "");
    // Entering clears "earlier" from the message line.
    EXPECT_EQ(MessageLine(), "");
    EXPECT_EQ(ModeBox(), "Mode: Training");

    // Leaving needs no code and drops a sale with lines.
    OneLine();
    // No code is typed: leaving training needs none, as the name of the test says.
    Type("");
    Mode_Process(CurrentSale(), 24);
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(ModeBox(), "Mode: Sales");
}

// ---- whole sales ----------------------------------------------------------------------------------

// Sales rung up through product entry on a small product file, with the
// totals and the mode keys of the register.
class WholeSaleTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        // Tax 1 5 %, tax 2 9.975 % on the price with tax 1, no tax 3.
        gSettings.gTaxDefaultRate = {5, 9.975, 0};
        // Tax 2 is computed on the price plus tax 1, as the worked amounts below show.
        gSettings.gTax2IncludesTax1 = true;
        // The sale's rates are indexed 1 to 3 like the defaults above. Slot 0 is not used by any
        // tax.
        TestSale().taxRate = {0, 5, 9.975, 0};
        // Product 1 is taxable by taxes 1 and 2, product 2 (priced for two units) by tax 1 only.
        const std::vector<std::string> records = {
            Fixed(273, {{1, "00000001"}, {12, "A100"}, {60, "Lamp"}, {90, "110"}, {100, "10.00"}, {175, "1"}}),
            Fixed(273, {{1, "00000002"}, {12, "B200"}, {60, "Bulbs"}, {90, "100"}, {100, "1.99"}, {175, "2"}}),
        };
        // The file is written under the terminal's name and then parsed. The assert stops the test
        // unless both records were read.
        dir.Write("Files/" + std::string(kTerminal) + ".PRD", CrLf(records));
        Parse_FileProduct();
        ASSERT_EQ(gData.gProductCount, 2);
        // A client is attached and the receipt shown before any scan.
        AttachClient();
        Receipt_Show(TestSale());
    }

    // The sale's client (the client key's work).
    void AttachClient() { gData.gClientRecNo = 1; }

    // A scanned code: the product found and added.
    void Scan(const std::string& code, double quantity = 1) {
        // The quantity is set on the sale before the lookup, because the pending request that Add
        // receives is built from the sale's state.
        TestSale().quantity = quantity;
        const std::optional<ProductMatch> found = Product_Find(code);
        // Both an empty result and a record number of 0 fail the scan.
        ASSERT_TRUE(found && found->recNo != 0) << code;
        CurrentSale().Add(*found, Line_PendingRequest(TestSale(), gData, LineKind::Product));
    }
    // Four decimals show the rounding. For example, 2.985 must come out as "2.9900" and not
    // "2.9850".
    static std::string Cents(Money m) { return m.Format("#0.0000"); }
    // The receipt's total cell, shown with a dollar sign and two decimals.
    std::string TotalCell() const { return screen.Text(ControlId{Control::Rt_Total, 0}); }
};

TEST_F(WholeSaleTest, SaleWithAReturnAndADiscountToTheCent) {
    Scan("A100");
    ASSERT_EQ(TestSale().itemCount, 1);
    // 10.00; tax 1 0.50; tax 2 on 10.50 = 1.047375 -> 1.05.
    EXPECT_EQ(Cents(TestSale().total), "11.5500");
    EXPECT_EQ(TotalCell(), "$11.55");

    Scan("B200", 3);  // 1.99 x 3 / 2 = 2.985 -> 2.99
    // Return mode is switched on for the third scan only.
    TestSale().returnMode = true;
    Scan("A100");  // returned: -10.00
    TestSale().returnMode = false;
    ASSERT_EQ(TestSale().itemCount, 3);
    // Lines are indexed from 1. The lamp is flagged "tt " for taxes 1 and 2, the bulbs "tn " for
    // tax 1 only, and the third position is blank since there is no tax 3.
    EXPECT_EQ(TestSale().lines[1].taxFlags, "tt ");
    EXPECT_EQ(TestSale().lines[2].taxFlags, "tn ");
    EXPECT_EQ(Cents(TestSale().lines[2].extension), "2.9900");
    EXPECT_EQ(Cents(TestSale().lines[3].extension), "-10.0000");
    // Tax-1 base 10.00 + 2.99 - 10.00 = 2.99 -> 0.1495 -> 0.15.
    // Tax-2 base 10.00 + 0.50 = 10.50, then - 10.00 - 0.50 = 0.00.
    EXPECT_EQ(Cents(TestSale().subtotal), "2.9900");
    EXPECT_EQ(Cents(TestSale().tax1), "0.1500");
    EXPECT_EQ(Cents(TestSale().tax2), "0.0000");
    // 2.99 + 0.15 + 0.00 = 3.14.
    EXPECT_EQ(Cents(TestSale().total), "3.1400");
    EXPECT_EQ(TotalCell(), "$3.14");

    // A discount of 1.00 on mixed tax flags lowers the total only.
    TestSale().saleDiscount = Money::FromUnits(1);
    // The totals are recomputed with the discount set, and the call must report success.
    ASSERT_TRUE(Totals_Update(CurrentSale()));
    Discount_Display(CurrentSale());
    EXPECT_EQ(Cents(TestSale().tax1), "0.1500");
    // 3.14 − 1.00 = 2.14, while tax 1 stays at 0.15 because the discount comes off the total only.
    EXPECT_EQ(Cents(TestSale().total), "2.1400");
    // The discount note goes on the last line, lines[3].
    EXPECT_EQ(TestSale().lines[3].note, "Total Discount -$1.00");
    EXPECT_EQ(MessageLine(), "Discount Applied -$1.00");

    // The sale holds lines: no mode key changes anything now.
    Type("222");
    Mode_Process(CurrentSale(), 24);
    EXPECT_EQ(MessageLine(), "Operation Not Allowed in Mid Sale");
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_EQ(TestSale().itemCount, 3);
    EXPECT_EQ(Cents(TestSale().total), "2.1400");
}

TEST_F(WholeSaleTest, ModesDecideWhatAScanDoes) {
    // Price checker: a scan shows the price and adds no line.
    Mode_Process(CurrentSale(), 20);
    ASSERT_EQ(TestSale().mode, RegisterMode::PriceChecker);
    Scan("A100");
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(Cents(TestSale().total), "0.0000");

    // Back to sales: the same scan sells.
    Mode_Process(CurrentSale(), 1);
    ASSERT_EQ(TestSale().mode, RegisterMode::Sales);
    AttachClient();
    Scan("A100");
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(Cents(TestSale().total), "11.5500");

    // Sales Entry with lines outside training leaves the sale alone.
    Mode_Process(CurrentSale(), 1);
    EXPECT_EQ(TestSale().itemCount, 1);

    // Training: entered on an empty sale with a manager's code, sells as
    // usual, and leaving it drops the sale.
    TestSale().itemCount = 0;
    Type("222");
    Mode_Process(CurrentSale(), 24);
    ASSERT_EQ(TestSale().mode, RegisterMode::Training);
    AttachClient();
    Scan("B200", 3);
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(Cents(TestSale().total), "3.1400");  // 2.99 + 0.1495 -> 0.15
    // Training is left with its line still on the sale. That line is dropped together with the
    // sale.
    Mode_Process(CurrentSale(), 24);
    EXPECT_EQ(TestSale().mode, RegisterMode::Sales);
    EXPECT_EQ(TestSale().itemCount, 0);
    // The total returns to zero once the sale is dropped.
    EXPECT_EQ(Cents(TestSale().total), "0.0000");
}

}  // namespace
}  // namespace tarvo
