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
#include "print/devices.h"
#include "print/pole_display.h"
#include "register/line_entry.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "register/register_keys.h"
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
        dir.Write(kDeviceMapFile, "LPT1=" + dir.Write("pole.out", "") + "\n");
        gSettings.gDisplayPort = 7;
        gDisplay = DisplayState{};
        dir.Write("Files/" + std::string(kTerminal) + ".PRD",
                  CrLf({Product("1002", "LAMP", "Desk lamp", "20.00"), Product("1001", "MUG", "Coffee mug", "8.99")}));
        Parse_FileProduct();
        ASSERT_EQ(gData.gProductCount, 2);
        Register_ReadyToSell();
    }
    void TearDown() override {
        Customer_Close();
        screen.SetListener(nullptr);
        Data_Reset(gData);
        ProgramLog().Close();
        RegisterTest::TearDown();
    }

    std::string Pole() const { return dir.Read("pole.out"); }

    TestDir dir;
    ProgramServices program;
};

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
