#include "kernel/service_stand_ins.h"

#include <cstdlib>

#include "config/settings.h"
#include "data/comm_state.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/desktop.h"
#include "platform/process.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

// What a key shows while the subsystem behind it is missing.
void NotAvailable() { MessageLine_Show(Msg(Message::InvalidEntry), 5); }

}  // namespace

void TransferStandIn::Connect_Start(std::function<void(ConnectResult)> done) {
    // The global flag is set before done runs, so the callback already sees the register online.
    gComm.gInternetAvailable = true;
    done(ConnectResult::Online);
}

void TransferStandIn::InternetCheck_Start(std::function<void(bool)> done) {
    gComm.gInternetAvailable = true;
    done(true);
}

LineOutcome SaleStandIn::Add(Sale&, const ProductMatch&, const LineRequest&) {
    NotAvailable();
    // The refusal carries the same message that was just shown.
    return LineOutcome::RefusedWith(Message::InvalidEntry);
}

void PromptStandIn::Caption_Reset() {
    // Soft keys 1 to 24 go back to size 11. SetFontSize notifies only the keys whose size differs.
    for (int k = 1; k <= 24; ++k) Screen().SetFontSize(ControlId{Control::mDept, k}, 11);
}

void CardStandIn::Credit_Card_Display_Response(CardStatus) { NotAvailable(); }
void CardStandIn::Card_Charge(Sale&, const CardRequest& request) {
    // The refused amount is written to the log at level 1 before the message line appears.
    ProgramLog().Write(1, "Card_Charge: no card payments in this register, charge of " +
                              request.gCardAmount.TextDisplay() + " refused");
    NotAvailable();
}

void CardStandIn::Card_Settlement(const SaleState&) { NotAvailable(); }
void CardStandIn::Terminal_Find() { NotAvailable(); }
void CardStandIn::TerminalIP_Input() { NotAvailable(); }
void CardStandIn::Terminal_Test() { NotAvailable(); }
void CardStandIn::Gateway_Test() { NotAvailable(); }

void OnlineStandIn::Online_Process(Sale&, int) { NotAvailable(); }
void OnlineStandIn::Online_Product_CheckStock(const std::string&) { NotAvailable(); }
void OnlineStandIn::Online_Service_UPS(const std::string&, const std::string&) { NotAvailable(); }
void OnlineStandIn::Document_Send(Sale&, RegisterMode, std::function<void(bool sent)> then) {
    NotAvailable();
    // The caller goes on as if the document were not sent. A null callback is skipped.
    if (then) then(false);
}
void FormsStandIn::DepositForm_Show(int) { NotAvailable(); }

// No scale answers.
bool DeviceStandIn::Scale_Open(Sale&, std::function<bool(double)>) {
    // It starts the Scale timer with 10000 and reports success.
    Reg().timers->Start(TimerId::Scale, 10000);
    return true;
}

void ProgramStandIn::PlaySoundFile(int sound) { tarvo::PlaySoundFile(Reg().programFolder, sound); }
void ProgramStandIn::RestartProgram() { tarvo::RestartProgram(); }
void ProgramStandIn::EndProgram() {
    // Program_CloseAll has to come first, because std::exit(0) does not return.
    Program_CloseAll();
    std::exit(0);
}

}  // namespace tarvo
