// What a register without a subsystem does, one class per service interface:
// a key whose subsystem is missing says "Invalid Entry", the rest does
// nothing (and reports failure where the caller reads an outcome). An unset
// service answers with its stand-in (register_context.h); a test double may
// derive from a stand-in and override what it records.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "kernel/card_interface.h"
#include "kernel/device_interface.h"
#include "kernel/forms_interface.h"
#include "kernel/inventory_interface.h"
#include "kernel/office_interface.h"
#include "kernel/online_interface.h"
#include "kernel/page_interface.h"
#include "kernel/print_interface.h"
#include "kernel/program_interface.h"
#include "kernel/prompt_interface.h"
#include "kernel/register_keys_interface.h"
#include "kernel/sale_interface.h"
#include "kernel/sale_observer.h"
#include "kernel/transfer_interface.h"

namespace tarvo {

// No sale engine: a product answers "Invalid Entry", the rest does nothing.
class SaleStandIn : public SaleService {
public:
    LineOutcome Add(Sale& sale, const ProductMatch& product, const LineRequest& request) override;
    bool Weighed(Sale&, double, const LineRequest&) override { return false; }
    void Buttons_Lock() override {}
};

// No printer: nothing printed, every outcome a failure.
class PrintStandIn : public PrintService {
public:
    void Printer_Open() override {}
    void Printer_Line(int, int, const std::string&) override {}
    void Printer_Close(bool) override {}
    tarvo::PrintStatus PrintStatus() const override { return tarvo::PrintStatus::NotOpened; }
    void Printout_Spooled(std::function<void()> print, std::function<void()> done) override {
        if (print) print();
        if (done) done();
    }
    void PrintToScreen_End() override {}
    void Item_PrintLine(const SaleLine&) override {}
};

// No customer display (nothing shown, nothing failed) and no scale (the
// weight request times out).
class DeviceStandIn : public DeviceService {
public:
    void Customer_Greeting() override {}
    void Customer_Total(Money, Money, int) override {}
    void Customer_PriceChecker(const std::string&, const std::string&) override {}
    std::int16_t DisplayError() const override { return 0; }
    // Only starts the 10-second scale timer.
    bool Scale_Open(Sale& sale, std::function<bool(double)> weighed) override;
    void Scale_Close() override {}
};

// A register that takes no cards: no card number read from a swipe, a charge
// or a batch close refused.
class CardStandIn : public CardService {
public:
    void Card_Load() override {}
    SwipedCard Card_ParseSwipe(const std::string&) override { return {}; }
    CardStatus Card_TypeFind(const std::string&) override { return CardStatus::Approved; }
    void Card_Charge(Sale& sale, const CardRequest& request) override;
    void Credit_Card_Display_Response(CardStatus) override;
    void Card_Settlement(const SaleState& shown) override;
    void Terminal_Find() override;
    void TerminalIP_Input() override;
    void Terminal_Test() override;
    void Gateway_Test() override;
    void Card_Escape() override {}
};

// No cash office: nothing written, no session run.
class OfficeStandIn : public OfficeService {
public:
    void Date_Set() override {}
    void Logout(Sale&) override {}
    bool SaleCancel_Save() override { return false; }
    void Communicate(Sale&, const CommRequest&, std::function<void(const CommOutcome&)> then) override {
        if (then) then(CommOutcome{});
    }
};

// No inventory documents: kits stay whole, nothing is asked or entered.
class InventoryStandIn : public InventoryService {
public:
    void Kit_Processing(Sale&, int) override {}
    void Product_Display_Info(const SaleLine&, std::string_view) override {}
    void Purchase_PromptCost() override {}
    void Purchase_PromptPrice() override {}
    void Purchase_PromptComment() override {}
    void Purchase_AddProduct(Sale&) override {}
    void Purchase_Start(Sale&) override {}
    void Purchase_CollectInformation(Sale&) override {}
    void Purchase_Cancel(Sale&) override {}
    void Vendor_ShowInformation(Sale&) override {}
    void Adjustment_Prepare() override {}
    void Adjustment_Cancel(Sale&) override {}
    void CommandFile_Create(Sale&) override {}
};

// No back office: a session runs nothing and succeeds, the Internet always
// answers, there is nothing to dial.
class TransferStandIn : public TransferService {
public:
    // At once, on this thread: done, the masters as gComm.gProductsUpdated
    // says (as a session run whole leaves it).
    void Session_Start(CommMode, bool, std::function<void(const CommOutcome&)> done) override {
        done({CommResult::Done, gComm.gProductsUpdated});
    }
    // At once, on this thread: online, nothing dialled.
    void Connect_Start(std::function<void(ConnectResult)> done) override;
    void HangUp_Start(std::function<void()> done) override { done(); }
    void InternetCheck_Start(std::function<void(bool)> done) override;
};

// No online services: the Online page's keys, a document to send, the stock
// check and the shipping export say "Invalid Entry".
class OnlineStandIn : public OnlineService {
public:
    void Online_Process(Sale& sale, int key) override;
    void Online_Product_CheckStock(const std::string&) override;
    void Online_Service_UPS(const std::string& first, const std::string& last) override;
    bool Online_Escape() override { return false; }
    void Document_Send(Sale& sale, RegisterMode mode, std::function<void(bool sent)> then) override;
};

// No other windows: the message box shows nothing, the forms open nothing,
// the deposit form's key says "Invalid Entry".
class FormsStandIn : public FormsService {
public:
    void EntryForm_Show(Sale&) override {}
    void SearchForm_Show(const SearchFormSetup&) override {}
    void MessageBox_Show(const std::string&, const std::string&) override {}
    void DepositForm_Show(int mode) override;
    bool TerminalForm_Show() override { return false; }
};

// No prompt line: no question opens; the soft keys' font is still reset.
class PromptStandIn : public PromptService {
public:
    int PromptInCIA_Show(int) override { return -1; }
    void MessageWithEnterToEnd_Show() override {}
    void Credit_Card_PromptAmount(const SaleState&) override {}
    void Credit_Card_PromptCardNumber() override {}
    void Caption_Reset() override;
};

// No register window to come back to after the cash count.
class PageStandIn : public PageService {
public:
    void Count_Cash_Resume() override {}
};

// The register's button groups pressed for the cashier: nothing happens.
class RegisterKeysStandIn : public RegisterKeysService {
public:
    void BDep_Click(Sale&, int) override {}
    void BSys_Click(Sale&, int) override {}
    void BOp_Click(Sale&, int) override {}
    void mTotalRegister_Click(Sale&) override {}
};

// Nobody above the sale: what the sale reports goes nowhere.
class SaleObserverStandIn : public SaleObserver {
public:
    void Sale_LineAdded(const Sale&, const SaleLine&) override {}
    void Sale_TotalsChanged(const Sale&, const SaleTotals&) override {}
    void Sale_Saved(const Sale&, const SaleSaveResult&) override {}
    void Sale_LinesMoved(const Sale&, LinesMoved, int) override {}
    void Sale_LineAnswered(const Sale&, const LineOutcome&) override {}
};

// A register without a window: sounds and the restart through the platform
// layer; the end closes what was registered to be closed and exits.
class ProgramStandIn : public ProgramService {
public:
    void PlaySoundFile(int sound) override;
    void RestartProgram() override;
    void EndProgram() override;
};

}  // namespace tarvo
