#include "sale/sale_start.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "common/fields.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/clients.h"
#include "sale/entry_helpers.h"
#include "sale/modes.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"
#include "screen/soft_keys.h"

namespace tarvo {

namespace {

constexpr int kMessageLineMs = 15000;

constexpr ControlId Id(Control name, int index = 0) { return ControlId{name, index}; }

// Enables or disables the keys of a group by their trimmed captions.
void EnableByCaption(Control group, int count) {
    ScreenModel& s = Screen();
    for (int i = 1; i <= count; ++i) {
        const ControlId id = Id(group, i);
        s.SetEnabled(id, !Trim(s.Caption(id)).empty());
    }
}

void SetGroupEnabled(Control group, int count, bool on) {
    for (int i = 1; i <= count; ++i) Screen().SetEnabled(Id(group, i), on);
}

// The store's default client (setting 255) attached to the new sale.
void DefaultClient_Attach(Sale& sale) {
    gData.gClientRecNo = 0;
    gData.gNewClientRecNo = 0;
    sale.ClearClient();
    const std::optional<RecordMatch> found = Client_FindLinear(gSettings.gDefaultClient);
    if (!found) {
        MessageLine_Show(Msg(Message::NotFound), 5);
        return;
    }
    gData.gClientRecNo = found->recNo;
    gData.gClientRec = found->record;
    sale.AttachClient(Client_Read());
}

// The three tender rows of the totals panel.
void TenderRows_Clear() {
    for (int row = 7; row <= 9; ++row) {
        Screen().SetText(Id(Control::Tr_Title, row), "");
        Screen().SetText(Id(Control::Tr_Amount, row), "");
    }
}

}  // namespace

void DEA_Initialize() {
    ScreenModel& s = Screen();
    s.SetText(kEntryBox, "");
    s.SetPasswordChar(kEntryBox, '*');
    s.SetMaxLength(kEntryBox, 300);
}

void Register_Reset(Sale& sale) {
    ScreenModel& s = Screen();
    gReg.gEnteredAmount = Money();
    sale.DropLines();
    Buttons_Lock();
    s.SetPasswordChar(kEntryBox, '*');

    const std::string place = gSettings.gTerminalDescription.empty() ? Trim(gSettings.gHeaderLine[0])
                                                                     : gSettings.gTerminalDescription;
    s.SetCaption(kGreeting, Msg(Message::WelcomeTo) + "\r\n" + place);
    Font font = s.State(kGreeting).font;
    font.name = "Cambria";
    font.size = 36;
    s.SetFont(kGreeting, font);
    Greeting_Show();
    Devices().Customer_Greeting();

    gReg.gPromptState = PromptState::Login;
    s.SetText(kMessageLine, Msg(gData.gNoCashiers ? Message::NoCashierInformationAvailableForThisTerminal
                                                  : Message::TypeCashierNumberAndSelectEnterButton));
    Mode_Display(sale);
    if (gSettings.gHomeMode == RegisterMode::PriceChecker) Login_Automatic(sale);
}

void Login_Automatic(Sale& sale) {
    if (gData.gCashierCount < 1 || gData.CashierTable.size() < 2) {
        // Nobody to log in: the register waits at the login prompt.
        Screen().SetText(kMessageLine, Msg(Message::NoCashierInformationAvailableForThisTerminal));
        return;
    }
    gReg.gCashierIndex = 1;
    gReg.gBusinessDate = DateText(Reg().clock->Now());
    Office().Date_Set();
    MessageLine_Show(Msg(Message::CashierLoginSuccessful), 5);
    sale.EnterMode(gSettings.gHomeMode);
    Screen().SetVisible(kRegisterForm, true);
    Sale_Start(sale);
}

void Sale_Start(Sale& sale) {
    // The sale that was open has ended: a restart that waited for it comes now.
    if (gComm.gRestartPending && !gComm.gSessionRunning) {
        Program().RestartProgram();
        return;
    }
    // The files a session brought while that sale was open are loaded now.
    Downloads_LoadWaiting(sale);
    ScreenModel& s = Screen();

    s.SetText(kEntryBox, "");
    s.SetPasswordChar(kEntryBox, 0);
    gReg.gEntryMasked = false;
    Reg().timers->Start(TimerId::CIA, kMessageLineMs);
    gReg.gCardBusy = false;
    Printing().PrintToScreen_End();
    gReg.gPromptLineActive = false;
    SaleCounters_Reset(sale);

    // Nothing of the sale before carries into this one.
    sale.StartAfresh(gReg.gBusinessDate);
    gReg.gLoggedOut = false;
    s.SetVisible(Id(Control::Rt_Total), true);
    s.SetVisible(Id(Control::Title_Total), true);

    Caption_Show();
    Buttons_Unlock();
    Greeting_Hide();
    Department_SetDefaultKey(sale);
    gReg.gHighlightKey = 1;
    ShowCursor();

    DefaultClient_Attach(sale);

    if (const RegisterMode mode = sale.State().mode;
        mode != RegisterMode::Training && mode != RegisterMode::PriceChecker && mode != RegisterMode::StockCount)
        sale.EnterMode(gSettings.gHomeMode);
    gReg.gPromptState = PromptState::None;
    Mode_Display(sale);
    gReg.gManagerIndex = 0;
    // Started straight from the login prompt, the default page's click
    // masked the entry box again; nothing typed in a sale is masked.
    s.SetPasswordChar(kEntryBox, 0);
    gReg.gEntryMasked = false;
    s.SetFocus(kEntryBox);
    Total_Activate(sale);

    sale.ClearLinesAndTenders();
    TenderRows_Clear();
    Totals_Update(sale);
    Receipt_Show(sale.State());
    sale.ShowLines();
    Receipt_ClearColumns();

    if (const PendingSend pending = sale.TakeSendPending(); pending != PendingSend::None) {
        // The send runs as what it was due as, whatever window the last
        // session had: the interval's and the send after a sale hidden, the
        // keys live for this customer; a fixed-time session shown, its log
        // printed.
        const bool shown = pending == PendingSend::Shown;
        gComm.gCommLog = shown;
        Office().Communicate(sale, {CommMode::Full, !shown, true}, [&sale](const CommOutcome& done) {
            if (done.mastersChanged) Restart_WhenNoSale(sale.State());
        });
    }

    Devices().Customer_Greeting();
    if (Devices().DisplayError() != 0) MessageLine_Show(Msg(Message::ErrorCustomerDisplayIsDisconnected), 5);
}

void SaleCounters_Reset(Sale& sale) {
    sale.ResetCounters();
    gData.gManualPrice = false;
    gReg.gCardRequest.gCardAddress.clear();
    gReg.gCardRequest.gCardZip.clear();
}

void Tax_SetDefaults(SaleState& s) {
    s.taxStatus = 0;
    for (int k = 1; k <= 3; ++k) {
        s.taxExempt[static_cast<std::size_t>(k)] = false;
        s.taxRate[static_cast<std::size_t>(k)] = gSettings.gTaxDefaultRate[static_cast<std::size_t>(k - 1)];
    }
}

void Buttons_Lock() {
    ScreenModel& s = Screen();
    const Money level = gReg.gEnteredAmount;
    const bool full = level == Money::FromUnits(1);

    SetGroupEnabled(Control::mDept, 24, false);
    SetGroupEnabled(Control::BOp, 8, false);
    SetGroupEnabled(Control::BSys, 6, false);
    SetGroupEnabled(Control::BDep, 8, false);
    SetGroupEnabled(Control::BReg, 4, !full);
    SetGroupEnabled(Control::mNumeric, 12, !full);
    s.SetEnabled(Id(Control::mTotalRegister), false);
    s.SetEnabled(kPaymentKey, false);
    if (level.IsZero()) {
        s.SetEnabled(Id(Control::BOp, 3), true);    // Clock In/Out
        s.SetEnabled(Id(Control::BReg, 1), false);  // Block
        s.SetEnabled(Id(Control::BReg, 3), false);  // Quantity
    }
}

void Buttons_Unlock() {
    if (gComm.gSessionHoldsKeys || gReg.gKeysHeld > 0) return;
    ScreenModel& s = Screen();
    EnableByCaption(Control::mDept, 24);
    EnableByCaption(Control::BOp, 8);
    EnableByCaption(Control::BDep, 8);
    EnableByCaption(Control::BSys, 6);
    EnableByCaption(Control::BReg, 4);
    SetGroupEnabled(Control::mNumeric, 12, true);
    for (Control button : {Control::Rt_Up, Control::RT_Down}) {
        s.SetEnabled(Id(button), true);
        s.SetVisible(Id(button), true);
    }
    s.SetEnabled(kPaymentKey, true);
}

void Restart_WhenNoSale(const SaleState& sale) {
    // With the keys live during a session in the background, the cashier
    // may be in an entry form or the search form when it ends.
    if (!Register_Busy(sale) && !gComm.gSessionRunning) {
        Program().RestartProgram();
        return;
    }
    if (!gComm.gRestartPending)
        ProgramLog().Write(1, "New files received: the program restarts once the sale open now has ended");
    gComm.gRestartPending = true;
    MessageLine_Show(TextLanguage(gSettings) == 2 ? "Nouveaux Fichiers Re\xE7us: Red\xE9marrage Apr\xE8s Cette Vente"
                                                  : "New Files Received: The Register Restarts After This Sale",
                     0);
}

void Restart_IfPending(const SaleState& sale) {
    if (gComm.gRestartPending) Restart_WhenNoSale(sale);
}

void Receipt_ClearColumns() {
    ScreenModel& s = Screen();
    for (int row = 1; row <= kGridRows; ++row)
        for (const GridColumn& c : kGridColumns) s.SetText(ControlId{c.cell, row}, "");
    s.SetText(Id(Control::Rt_Total), "");
}

bool Register_Busy(const SaleState& sale) {
    return sale.searchKind != EntryPage::None || sale.itemCount > 0 || gReg.gSearchFormOpen;
}

void Downloads_LoadWhenNoSale(std::function<void(Sale& sale)> load) {
    CommState& c = gComm;
    if (c.gDownloadsWaiting)
        c.gDownloadsWaiting = [first = std::move(c.gDownloadsWaiting), then = std::move(load)](Sale& sale) {
            first(sale);
            then(sale);
        };
    else
        c.gDownloadsWaiting = std::move(load);
    // The install runs at the end of a session the transfer ran, which holds
    // no sale: whether the register is busy is the register's sale's to say.
    Sale& sale = CurrentSale();
    if (!Register_Busy(sale.State())) Downloads_LoadWaiting(sale);
}

void Downloads_LoadWaiting(Sale& sale) {
    if (!gComm.gDownloadsWaiting) return;
    const std::function<void(Sale&)> load = std::move(gComm.gDownloadsWaiting);
    gComm.gDownloadsWaiting = nullptr;
    load(sale);
}

}  // namespace tarvo
