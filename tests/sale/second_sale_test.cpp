// A second sale beside the register's (a suspended sale recalled beside a new
// one, another register's sale): rung and saved through the same engine, it
// changes itself and its own invoice only. The register's screen, its pole
// display, its key page, its pending manual price and the receipt it prints
// next stay as the register's own sale left them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/money.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/io_watch.h"
#include "print/devices.h"
#include "print/pole_display.h"
#include "print/scale.h"
#include "pty_pair.h"
#include "register/line_entry.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "register/register_keys.h"
#include "sale/pending_request.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "sale/sales_page.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

constexpr const char* kTerminal = "1234567";
const ControlId kTotalCell{Control::Rt_Total, 0};
const ControlId kModeBox{Control::Txt_Mode, 0};
const ControlId kMessageLine{Control::txtCIA, 0};
const ControlId kEntryBox{Control::txtDEA, 0};

// Every control the register's screen changes, in order.
class ChangedControls : public ScreenListener {
public:
    void ControlChanged(const ControlId& id, const ControlState&) override { changed.push_back(id); }
    void FocusChanged(const ControlId&) override {}
    void TitleChanged(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    std::vector<ControlId> changed;
};

std::string Product(const std::string& number, const std::string& key, const std::string& description,
                    const std::string& price) {
    return Fixed(273, {{1, number}, {12, key}, {60, description}, {100, price}});
}

Money M(const char* text) { return *Money::Parse(text); }

// The register as the cashier left it, for each situation a second sale may
// find it in.
struct Situation {
    const char* name;
    void (*leave)(Sale& registers);
    KeyPage page;
};

class SecondSaleTest : public RegisterTest, public ::testing::WithParamInterface<Situation> {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path(), kTerminal);
        Reg().services = program.Set();
        Reg().programFolder = dir.Path();
        // The pole display is a file; the scale a pseudo-terminal the test answers.
        scale = std::make_unique<PtyPair>(dir.Path());
        ASSERT_TRUE(scale->Ready());
        Reg().ioWatch = &watch;
        gSettings.gScalePort = 1;
        dir.Write(kDeviceMapFile, "LPT1=" + dir.Write("pole.out", "") + "\nCOM1=" + scale->A() + "\n");
        gSettings.gDisplayPort = 7;
        gDisplay = DisplayState{};
        // In key order, as the back office sends the file.
        std::string bananas = Product("1003", "BANANAS", "Bananas per kg", "0.86");
        bananas[8] = 'S';  // sold by weight
        dir.Write("Files/" + std::string(kTerminal) + ".PRD",
                  CrLf({bananas, Product("1002", "LAMP", "Desk lamp", "20.00"),
                        Product("1001", "MUG", "Coffee mug", "8.99")}));
        Parse_FileProduct();
        ASSERT_EQ(gData.gProductCount, 3);
        Register_ReadyToSell();
    }
    void TearDown() override {
        Scale_Close();
        scale.reset();
        Customer_Close();
        screen.SetListener(nullptr);
        Data_Reset(gData);
        ProgramLog().Close();
        RegisterTest::TearDown();
    }

    std::string Pole() const { return dir.Read("pole.out"); }

    // The scale answers; the register takes the reply as it comes, until the
    // port closes or nothing more arrives.
    void Answer(const std::string& bytes) {
        ASSERT_TRUE(scale->WriteB(bytes));
        while (Scale_PortOpen() && watch.RunReady(5000) > 0) {}
    }

    // The register's sale rung with a mug and left as the situation leaves it.
    Sale& LeaveTheRegister() {
        Sale& registers = CurrentSale();
        Product_EnterCode(registers, "MUG");
        EXPECT_EQ(registers.LineCount(), 1);
        GetParam().leave(registers);
        EXPECT_EQ(gReg.gKeyPage, GetParam().page);
        EXPECT_EQ(screen.Text(kTotalCell), "$8.99");
        return registers;
    }

    TestDir dir;
    ProgramServices program;
    ManualIoWatch watch;
    std::unique_ptr<PtyPair> scale;
};

// What the cashier has of the register: its screen, its pole display, its
// key page, its pending manual price, the receipt it prints next and its
// sale's lines.
struct RegisterSeen {
    std::string totalCell, modeBox, messageLine, pole;
    bool totalKey = false;
    KeyPage page{};
    bool manualPrice = false;
    Money manualPriceValue;
    std::int32_t printNext = 0;
    int lines = 0;
    Money total;

    static RegisterSeen Now(const ScreenModel& screen, const std::string& pole) {
        RegisterSeen r;
        r.totalCell = screen.Text(kTotalCell);
        r.modeBox = screen.Text(kModeBox);
        r.messageLine = screen.Text(kMessageLine);
        r.pole = pole;
        r.totalKey = screen.Enabled(ControlId{Control::mTotalRegister, 0});
        r.page = gReg.gKeyPage;
        r.manualPrice = gData.gManualPrice;
        r.manualPriceValue = gData.gManualPriceValue;
        r.printNext = gSaleSave.gPrintRecordNo;
        r.lines = CurrentSale().LineCount();
        r.total = CurrentSale().State().total;
        return r;
    }
};

// Everything but the message line, which the scale's own texts may use.
void ExpectTheRegisterAsItWas(const RegisterSeen& before, const RegisterSeen& after) {
    EXPECT_EQ(after.totalCell, before.totalCell);
    EXPECT_EQ(after.modeBox, before.modeBox);
    EXPECT_EQ(after.pole, before.pole);
    EXPECT_EQ(after.totalKey, before.totalKey);
    EXPECT_EQ(after.page, before.page);
    EXPECT_EQ(after.manualPrice, before.manualPrice);
    EXPECT_EQ(after.manualPriceValue, before.manualPriceValue);
    EXPECT_EQ(after.printNext, before.printNext);
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_EQ(after.total, before.total);
}

// The controls of `changed` that are not the message line.
std::vector<ControlId> BesideTheMessageLine(const std::vector<ControlId>& changed) {
    std::vector<ControlId> out;
    for (const ControlId& id : changed)
        if (!(id == kMessageLine)) out.push_back(id);
    return out;
}

TEST_P(SecondSaleTest, ASecondSaleRungAndSavedLeavesTheRegisterAsItWas) {
    const Situation& situation = GetParam();
    {
        Sale& registers = CurrentSale();
        Product_EnterCode(registers, "MUG");
        ASSERT_EQ(registers.LineCount(), 1);
        situation.leave(registers);
        ASSERT_EQ(gReg.gKeyPage, situation.page);
        ASSERT_EQ(screen.Text(kTotalCell), "$8.99");
        const std::string pole = Pole();
        ASSERT_NE(pole.find("$8.99"), std::string::npos) << pole;  // the mug, or the total to pay
        const bool manualPrice = gData.gManualPrice;
        const Money manualPriceValue = gData.gManualPriceValue;
        const std::string modeBox = screen.Text(kModeBox), message = screen.Text(kMessageLine);
        const bool totalKey = screen.Enabled(ControlId{Control::mTotalRegister, 0});
        const SaleState registersBefore = registers.State();
        const SaleSaveState printNext = gSaleSave;
        ChangedControls changes;
        screen.SetListener(&changes);

        // The second sale: a lamp at its own manual price, paid in cash and saved.
        const std::shared_ptr<Sale> other = SaleApart();
        const std::optional<ProductMatch> lamp = Product_Find("LAMP");
        ASSERT_TRUE(lamp);
        LineRequest request;
        request.manualPrice = M("18.98");
        const LineOutcome added = SaleEngine().Add(*other, *lamp, request);
        EXPECT_EQ(added.result, LineResult::Added);
        EXPECT_TRUE(added.manualPriceUsed);
        Sale::TenderEntry cash;
        cash.type = "1";
        cash.description = "Cash";
        cash.amount = M("20.00");
        EXPECT_EQ(other->AddTender(cash).result, Sale::TenderOutcome::Result::Taken);
        const SaleSaveResult saved = Sale_Save(*other);
        ASSERT_TRUE(saved.saved) << screen.Text(kMessageLine);
        EXPECT_EQ(saved.recordNo, 2);
        EXPECT_EQ(other->LineCount(), 1);
        EXPECT_EQ(other->State().total, M("18.98"));
        // The invoice files hold it: their count moved to its invoice.
        EXPECT_EQ(gData.gLastInvoiceRecord, 2);

        // The register: not one control changed, the pole display as it was,
        // the page, the pending price and the receipt to print its own.
        EXPECT_TRUE(changes.changed.empty())
            << changes.changed.size() << " controls changed, first " << changes.changed.front();
        EXPECT_EQ(screen.Text(kTotalCell), "$8.99");
        EXPECT_EQ(screen.Text(kModeBox), modeBox);
        EXPECT_EQ(screen.Text(kMessageLine), message);
        EXPECT_EQ(screen.Enabled(ControlId{Control::mTotalRegister, 0}), totalKey);
        EXPECT_EQ(Pole(), pole);
        EXPECT_EQ(gReg.gKeyPage, situation.page);
        EXPECT_EQ(gData.gManualPrice, manualPrice);
        EXPECT_EQ(gData.gManualPriceValue, manualPriceValue);
        EXPECT_EQ(gSaleSave.gPrintRecordNo, printNext.gPrintRecordNo);
        EXPECT_EQ(gSaleSave.gTrainingExtent, printNext.gTrainingExtent);
        EXPECT_EQ(registers.LineCount(), 1);
        EXPECT_TRUE(registers.State().lines[1] == registersBefore.lines[1]);
        EXPECT_EQ(registers.State().total, M("8.99"));
        screen.SetListener(nullptr);
    }
}

// A second sale's refused lines, its voids and its price check are told in
// their outcomes; the register's message line, mode box and pole display
// stay the register's own.
TEST_P(SecondSaleTest, ASecondSalesRefusalsVoidsAndPriceChecksLeaveTheRegisterAlone) {
    LeaveTheRegister();
    const RegisterSeen before = RegisterSeen::Now(screen, Pole());
    ChangedControls changes;
    screen.SetListener(&changes);
    const std::optional<ProductMatch> lamp = Product_Find("LAMP"), mug = Product_Find("MUG");
    ASSERT_TRUE(lamp && mug);

    // A first line with no client chosen, a purchase with no vendor.
    const std::shared_ptr<Sale> other = SaleApart();
    LineRequest noClient;
    noClient.noClient = true;
    const LineOutcome refused = SaleEngine().Add(*other, *lamp, noClient);
    EXPECT_EQ(refused.result, LineResult::Refused);
    EXPECT_EQ(refused.message, Message::BeginByFirstEnteringAClient);
    const std::shared_ptr<Sale> purchase = SaleApart(RegisterMode::Purchase);
    EXPECT_EQ(SaleEngine().Add(*purchase, *lamp, LineRequest{}).message, Message::NoVendorInformationAvailable);

    // A void of a product the sale does not hold, then a void line taken.
    ASSERT_TRUE(SaleEngine().Add(*other, *lamp, LineRequest{}).Added());
    LineRequest voided;
    voided.voided = true;
    EXPECT_EQ(SaleEngine().Add(*other, *mug, voided).message, Message::VoidModeCancelled);
    EXPECT_TRUE(SaleEngine().Add(*other, *lamp, voided).Added());
    EXPECT_EQ(other->LineCount(), 2);
    EXPECT_EQ(other->State().total, Money());

    // A price check: the price found is in the outcome.
    const std::shared_ptr<Sale> checker = SaleApart(RegisterMode::PriceChecker);
    const LineOutcome checked = SaleEngine().Add(*checker, *lamp, LineRequest{});
    EXPECT_EQ(checked.result, LineResult::Shown);
    ASSERT_TRUE(checked.lookup);
    EXPECT_EQ(checked.lookup->text.rfind("Price = $20.00", 0), 0u) << checked.lookup->text;
    ASSERT_TRUE(checked.lookup->priceCheck);
    EXPECT_EQ(checked.lookup->priceCheck->price, "$20.00");
    EXPECT_EQ(checker->LineCount(), 0);

    // A discount on every line that leaves the currency range.
    EXPECT_FALSE(other->DiscountEveryLine(-1e20));

    EXPECT_TRUE(changes.changed.empty()) << changes.changed.size() << " controls changed, first "
                                         << (changes.changed.empty() ? ControlId{} : changes.changed.front());
    const RegisterSeen after = RegisterSeen::Now(screen, Pole());
    ExpectTheRegisterAsItWas(before, after);
    EXPECT_EQ(after.messageLine, before.messageLine);
    screen.SetListener(nullptr);
}

// A department line is priced as its own request says: what the cashier has
// typed in the register's entry box prices the register's lines only.
TEST_P(SecondSaleTest, ASecondSalesDepartmentLineIsNotPricedFromTheRegistersEntryBox) {
    Sale& registers = LeaveTheRegister();
    screen.SetText(kEntryBox, "3.00");
    const RegisterSeen before = RegisterSeen::Now(screen, Pole());
    ChangedControls changes;
    screen.SetListener(&changes);
    const std::optional<ProductMatch> lamp = Product_Find("LAMP");
    ASSERT_TRUE(lamp);

    const std::shared_ptr<Sale> other = SaleApart();
    LineRequest department;
    department.kind = LineKind::Department;
    department.typedPrice = "4.50";
    ASSERT_TRUE(SaleEngine().Add(*other, *lamp, department).Added());
    department.typedPrice.clear();
    ASSERT_TRUE(SaleEngine().Add(*other, *lamp, department).Added());
    ASSERT_EQ(other->LineCount(), 2);
    EXPECT_EQ(other->Line(1).unitPrice, M("4.50"));
    EXPECT_EQ(other->Line(2).unitPrice, Money());
    EXPECT_TRUE(changes.changed.empty()) << changes.changed.size() << " controls changed, first "
                                         << (changes.changed.empty() ? ControlId{} : changes.changed.front());
    ExpectTheRegisterAsItWas(before, RegisterSeen::Now(screen, Pole()));
    EXPECT_EQ(screen.Text(kEntryBox), "3.00");
    screen.SetListener(nullptr);

    // The register's own department line takes what the cashier typed.
    ASSERT_TRUE(Line_Add(registers, *lamp, Line_PendingRequest(registers.State(), gData, LineKind::Department))
                    .Added());
    EXPECT_EQ(registers.Line(2).unitPrice, M("3.00"));
}

// A second sale's weighed line is made of the request that sale asked with:
// the register's payment page stays open, its pending manual price neither
// prices the line nor is spent, and the cashier's next scan rings at the
// price the screen announced.
TEST_P(SecondSaleTest, ASecondSalesWeighedLineIsMadeOfItsOwnRequest) {
    Sale& registers = LeaveTheRegister();
    const RegisterSeen before = RegisterSeen::Now(screen, Pole());
    ChangedControls changes;
    screen.SetListener(&changes);

    const std::shared_ptr<Sale> other = SaleApart();
    const std::optional<ProductMatch> bananas = Product_Find("BANANAS");
    ASSERT_TRUE(bananas);
    ASSERT_EQ(SaleEngine().Add(*other, *bananas, LineRequest{}).result, LineResult::WeightAsked);
    ASSERT_EQ(scale->ReadB(2), "W\r");
    Answer("\n001.25LB\r");
    ASSERT_EQ(other->LineCount(), 1);
    EXPECT_DOUBLE_EQ(other->Line(1).quantity, 1.25);
    EXPECT_EQ(other->Line(1).unitPrice, M("0.86"));
    EXPECT_EQ(other->Line(1).extension, M("1.08"));
    EXPECT_FALSE(Scale_PortOpen());

    ExpectTheRegisterAsItWas(before, RegisterSeen::Now(screen, Pole()));
    // Only the scale's own texts ("Requesting Weight from Scale", "Weight 1.25").
    EXPECT_EQ(BesideTheMessageLine(changes.changed), std::vector<ControlId>{});
    EXPECT_EQ(screen.Text(kMessageLine), "Weight 1.25");
    screen.SetListener(nullptr);

    if (before.manualPrice) {
        Product_EnterCode(registers, "MUG");
        ASSERT_EQ(registers.LineCount(), 2);
        EXPECT_EQ(registers.Line(2).unitPrice, before.manualPriceValue);
        EXPECT_FALSE(gData.gManualPrice);
    }
}

// The scale weighs for one sale at a time. While the register's sale waits,
// a second sale's request is refused in its outcome and the weight comes to
// the register's line; while a second sale waits, the cashier's scan is
// refused with "Unable to Open Scale Communication Port".
TEST_P(SecondSaleTest, WhenBothSalesAskTheScaleTheRegistersRequestIsNotDroppedUnsaid) {
    Sale& registers = LeaveTheRegister();
    const std::optional<ProductMatch> bananas = Product_Find("BANANAS");
    ASSERT_TRUE(bananas);
    Product_EnterCode(registers, "BANANAS");
    ASSERT_EQ(scale->ReadB(2), "W\r");
    ASSERT_EQ(registers.State().scaleProductRecNo, bananas->recNo);
    const RegisterSeen asked = RegisterSeen::Now(screen, Pole());
    EXPECT_EQ(asked.messageLine, "Requesting Weight from Scale");

    const std::shared_ptr<Sale> other = SaleApart();
    const LineOutcome second = SaleEngine().Add(*other, *bananas, LineRequest{});
    EXPECT_EQ(second.result, LineResult::Refused);
    EXPECT_EQ(second.message, Message::UnableToOpenScaleCommunicationPort);
    EXPECT_EQ(other->State().scaleProductRecNo, 0);
    EXPECT_EQ(other->State().quantity, 1);
    ExpectTheRegisterAsItWas(asked, RegisterSeen::Now(screen, Pole()));
    EXPECT_EQ(screen.Text(kMessageLine), asked.messageLine);

    Answer("\n001.25LB\r");
    ASSERT_EQ(registers.LineCount(), 2);
    EXPECT_EQ(registers.Line(2).product, "1003");
    EXPECT_DOUBLE_EQ(registers.Line(2).quantity, 1.25);
    // A manual price pending when the cashier scanned prices the line and is spent.
    EXPECT_EQ(registers.Line(2).unitPrice, asked.manualPrice ? asked.manualPriceValue : M("0.86"));
    EXPECT_FALSE(gData.gManualPrice);
    EXPECT_EQ(other->LineCount(), 0);
    EXPECT_EQ(screen.Text(kMessageLine), "Weight 1.25");
    EXPECT_NE(Pole().find("Bananas per kg"), std::string::npos) << Pole();

    // The other way round: the second sale waits, the cashier is told.
    ASSERT_EQ(SaleEngine().Add(*other, *bananas, LineRequest{}).result, LineResult::WeightAsked);
    ASSERT_EQ(scale->ReadB(2), "W\r");
    const RegisterSeen waiting = RegisterSeen::Now(screen, Pole());
    Product_EnterCode(registers, "BANANAS");
    EXPECT_EQ(screen.Text(kMessageLine), "Unable to Open Scale Communication Port");
    EXPECT_EQ(registers.State().scaleProductRecNo, 0);
    ExpectTheRegisterAsItWas(waiting, RegisterSeen::Now(screen, Pole()));
    Answer("\n002.00LB\r");
    ASSERT_EQ(other->LineCount(), 1);
    EXPECT_DOUBLE_EQ(other->Line(1).quantity, 2);
    EXPECT_EQ(registers.LineCount(), 2);
}

// The scale's request ends with the sale that asked: a reply that comes
// after it ended is ignored ("Scale Input Ignored, Timeout"), and its time-out
// closes the port and says nothing; the register stays as it was.
TEST_P(SecondSaleTest, AWeightForASaleThatHasEndedGoesNowhere) {
    LeaveTheRegister();
    const std::optional<ProductMatch> bananas = Product_Find("BANANAS");
    ASSERT_TRUE(bananas);
    const RegisterSeen before = RegisterSeen::Now(screen, Pole());
    {
        const std::shared_ptr<Sale> other = SaleApart();
        ASSERT_EQ(SaleEngine().Add(*other, *bananas, LineRequest{}).result, LineResult::WeightAsked);
        ASSERT_EQ(scale->ReadB(2), "W\r");
    }
    // Fresh sales take the memory the ended one had.
    std::vector<std::shared_ptr<Sale>> later;
    for (int i = 0; i < 4; ++i) later.push_back(SaleApart(RegisterMode::PriceChecker));
    Answer("\n001.25LB\r");
    EXPECT_FALSE(Scale_PortOpen());
    EXPECT_FALSE(timers.Running(TimerId::Scale));
    EXPECT_EQ(screen.Text(kMessageLine), "Scale Input Ignored, Timeout");
    ExpectTheRegisterAsItWas(before, RegisterSeen::Now(screen, Pole()));
    for (const auto& sale : later) EXPECT_EQ(sale->LineCount(), 0);

    {
        const std::shared_ptr<Sale> other = SaleApart();
        ASSERT_EQ(SaleEngine().Add(*other, *bananas, LineRequest{}).result, LineResult::WeightAsked);
        ASSERT_EQ(scale->ReadB(2), "W\r");
    }
    later.push_back(SaleApart(RegisterMode::PriceChecker));
    ASSERT_TRUE(timers.Tick(TimerId::Scale));
    EXPECT_FALSE(Scale_PortOpen());
    EXPECT_FALSE(timers.Running(TimerId::Scale));
    EXPECT_EQ(screen.Text(kMessageLine), "Requesting Weight from Scale");
    ExpectTheRegisterAsItWas(before, RegisterSeen::Now(screen, Pole()));
    for (const auto& sale : later) EXPECT_EQ(sale->State().scaleRequestCount, -1);
}

INSTANTIATE_TEST_SUITE_P(Situations, SecondSaleTest,
                         ::testing::Values(Situation{"MidSale", [](Sale&) {}, KeyPage::Department1},
                                           Situation{"OnThePaymentPage",
                                                     [](Sale& registers) { ASSERT_TRUE(PaymentPage_Open(registers)); },
                                                     KeyPage::Payment},
                                           Situation{"WithAManualPricePending",
                                                     [](Sale& registers) {
                                                         Screen().SetText(kEntryBox, "5");
                                                         Sales_Process(registers, 21);
                                                         ASSERT_TRUE(gData.gManualPrice);
                                                         ASSERT_EQ(Screen().Text(kMessageLine), "Manual Price = 5");
                                                     },
                                                     KeyPage::Department1}),
                         [](const ::testing::TestParamInfo<Situation>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tarvo
