// The register set up for receipts: a terminal folder with three products,
// a cashier, cash and card payment kinds, the readable printer codes of the
// golden tests, and a sale saved through the register's own save path.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "log_events.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "print/receipt.h"
#include "register/register_fixture.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo::receipt_fixture {

using namespace print_golden;

// The terminal number: it names the terminal folder, the product file 1234567.PRD and the log
// 1234567.LOG, and prints on the receipt's terminal line.
inline constexpr const char* kTerminal = "1234567";

// Parses an amount text into Money and dereferences the result without a check, so callers pass
// only well-formed amounts such as "10" or "-5.2".
inline Money M(const char* text) { return *Money::Parse(text); }
// Cuts or space-fills s to exactly n characters: Pad("3", 138) gives "3" followed by 137 spaces,
// and a longer text is truncated to n.
inline std::string Pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// One product of the product file: number, key, description, taxes, units.
inline std::string ProductRecord(const std::string& number, const std::string& key, const std::string& description,
                                 const std::string& taxes, const std::string& units, bool weighed = false) {
    // Places each field at its column in a 273-character record; the taxes field holds one flag
    // per tax, so "1  " taxes by the first tax only and "   " by none.
    std::string r = Fixed(273, {{1, number}, {12, key}, {60, description}, {90, taxes}, {175, units}});
    // A weighed product is marked by 'S' at index 8; Cheese is the only product that uses it, and
    // its receipt lines show the weight with the weight unit.
    if (weighed) r[8] = 'S';
    return r;
}

class ReceiptTest : public RegisterTest {
protected:
    // Tests call TearDown and then SetUp between their cases, so this rebuilds every global the
    // receipt reads instead of relying on a fresh process.
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path(), kTerminal);
        // dir lives for the whole test, so the invoice, line and payment files are removed here;
        // the first sale saved then lands in record 2 and prints as invoice 0000002.
        for (const char* ext : {".INV", ".DTL", ".PAY"}) std::filesystem::remove(gConstants.paths.gDataPath + ext);
        // Clears print and save flags, such as the gift or duplicate receipt, that an earlier case
        // may have left set.
        gPrint = PrintState{};
        gSaleSave = SaleSaveState{};
        gTerminalNumber = kTerminal;
        gReg.gBusinessDate = "20261209";
        gReg.gLoggedOut = false;
        gData.CashierTable.push_back(CashierRow{"00000007", "77", "Ann", 1});
        gData.gCashierCount = 1;
        // One-based: index 1 is the row just pushed, which prints as "Cashier:  Ann".
        gReg.gCashierIndex = 1;
        gSettings.gPrintCashier = true;
        gSettings.gHeaderLine = {"MY STORE", "", "", "", ""};
        gSettings.gTaxName = {"GST", "PST", "HST"};
        gSettings.gWeightUnit = "Lb";
        // Payment kinds as the register builds them at load: "Cash" (type
        // code 1) and "Visa Card" (code 4, two caption lines).
        PaymentTypes({{1, "1", "Cash", ""}, {4, "4", "Visa", "Card"}});
        UseReadableCodes();
        gSettings.gPrinterType = PrinterType::Com1;

        const std::vector<std::string> products = {
            ProductRecord("1001", "APPLE", "Apple", "1  ", "1"),
            ProductRecord("1002", "BOOK", "Book", "   ", "1"),
            ProductRecord("1003", "CHEESE", "Cheese", "11 ", "1", true),
        };
        // The product file has to be written before Parse_FileProduct reads it.
        dir.Write("Files/" + std::string(kTerminal) + ".PRD", CrLf(products));
        Parse_FileProduct();
        TestSale() = SaleState{};
        // No client file is written here, so "C100" matches no stored client and the terminal's
        // language applies.
        TestSale().clientCode = "C100";
    }
    // Closes the three sale files before Data_Reset, so a following SetUp can remove and recreate
    // them.
    void TearDown() override {
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        gData.invoices.Close();
        gData.invoiceLines.Close();
        gData.payments.Close();
        Data_Reset(gData);
        RegisterTest::TearDown();
    }

    struct Type {
        int number;
        const char* code;
        const char* name1;
        const char* name2;
    };
    // Empties every slot first, so only the kinds given exist; each number is used directly as the
    // slot index, and Payment_Setup runs once all slots are filled.
    static void PaymentTypes(const std::vector<Type>& types) {
        for (PaymentType& t : gSettings.PaymentTypes) t = PaymentType{};
        for (const Type& t : types) {
            PaymentType& p = gSettings.PaymentTypes[static_cast<std::size_t>(t.number)];
            p.Number = std::to_string(t.number);
            p.CardType = t.code;
            p.Name1 = t.name1;
            p.Name2 = t.name2;
        }
        Payment_Setup();
    }
    void AddLine(const char* key, double qty, const char* price) {
        // The pre-increment makes lines one-based: with itemCount 0 the first line goes to
        // lines[1].
        const auto n = static_cast<std::size_t>(++TestSale().itemCount);
        TestSale().lines[n].product = "P";
        TestSale().lines[n].key = key;
        TestSale().lines[n].quantity = qty;
        TestSale().lines[n].listPrice = M(price);
        TestSale().lines[n].unitPrice = M(price);
    }
    void AddTender(const char* type, const char* amount) {
        // Payments use the same one-based numbering, and paid adds up every tender.
        const auto t = static_cast<std::size_t>(++TestSale().paymentCount);
        TestSale().payments[t].type = type;
        TestSale().payments[t].amount = M(amount);
        TestSale().paid += M(amount);
    }
    // Apple 2 x 10.00, Book 1 x 20.00; GST 2.00; total 42.00 paid with 50.00 cash.
    void CashSale() {
        AddLine("APPLE", 2, "10");
        AddLine("BOOK", 1, "20");
        // The fixture sets these amounts itself, and they agree: 2 x 10 + 20 = 40, GST 2 makes 42,
        // and 50 - 42 leaves 8 change.
        TestSale().subtotal = M("40");
        TestSale().tax1 = M("2");
        TestSale().total = M("42");
        TestSale().change = M("8");
        AddTender("1", "50");
    }
    // Save the sale through the register's own save, then print its receipt.
    std::string SaveAndPrint() {
        // EXPECT rather than ASSERT lets the print still run if the save fails; the capture starts
        // after the save, so it records what Receipt_Print writes.
        EXPECT_TRUE(Sale_Save(CurrentSale()));
        PrinterCapture cap;
        Receipt_Print(CurrentSale());
        EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
        return cap.bytes;
    }

    std::string Log() const { return LogText(dir.Read("Files/" + std::string(kTerminal) + ".LOG")); }

    // Kept across the TearDown and SetUp pairs inside one test, so files written earlier stay
    // unless they are removed.
    TestDir dir;
};

}  // namespace tarvo::receipt_fixture
