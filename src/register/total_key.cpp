#include "register/total_key.h"

#include <cstdio>
#include <memory>
#include <string>

#include "common/money.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/log.h"
#include "data/transaction_files.h"
#include "inventory/adjustments.h"
#include "inventory/orders.h"
#include "inventory/purchases.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/communication.h"
#include "office/opening.h"
#include "online/purchase_order_file.h"
#include "print/inventory_documents.h"
#include "print/order_document.h"
#include "print/pole_display.h"
#include "print/printer_output.h"
#include "print/receipt.h"
#include "register/prompt_line.h"
#include "register/register_keys.h"
#include "sale/entry_helpers.h"
#include "sale/key_hold.h"
#include "sale/modes.h"
#include "sale/record_fields.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

constexpr int kDefaultEndSaleMs = 6000;
const char* const kTrainingRestoreFailed = "Training Sale: Invoice Counts Not Written Back - See Log";

// The documents the inventory saves, and those the back office is sent.
bool SavedDocument(RegisterMode mode) {
    return mode == RegisterMode::OrderEntry || mode == RegisterMode::PurchaseOrder || mode == RegisterMode::Purchase ||
           mode == RegisterMode::Adjustment;
}
bool SentDocument(RegisterMode mode) {
    return mode == RegisterMode::ReceivePO || mode == RegisterMode::NewPurchaseOrder || mode == RegisterMode::PackOrder;
}

// The inventory's documents at the Total key: Order Entry an order,
// Purchase Order and Purchase a purchase, Adjustment an adjustment. The save
// shows its own message when it refuses; the printout prints the record the
// save left.
bool InventoryDocument_Save(Sale& sale, RegisterMode mode) {
    if (mode == RegisterMode::OrderEntry) return Order_Save(sale);
    if (mode == RegisterMode::PurchaseOrder || mode == RegisterMode::Purchase) return Purchase_Save(sale);
    return Adjustment_Save(sale);
}
PrintStatus InventoryDocument_Print(RegisterMode mode, std::int32_t recNo) {
    if (mode == RegisterMode::OrderEntry) return Order_Print(recNo, PrintoutOptions{}).status;
    if (mode == RegisterMode::PurchaseOrder || mode == RegisterMode::Purchase) return Purchase_Print(recNo);
    return Adjustment_Print(recNo);
}

// Nothing was saved or sent: the sale stays open as it was, the keys come
// back and the message line keeps why.
void Total_Refused(Sale& sale, const std::string& messageBefore) {
    const std::string why = Screen().Text(kMessageLine);
    Screen().SetText(kMessageLine, messageBefore);
    Buttons_Unlock();
    Total_Activate(sale);
    Screen().SetText(kMessageLine, why);
}

// The printouts of the sale or document of `mode` just saved as record
// `recNo`, as the save's result asks: the drawer, the document or the
// receipt (a gift receipt when every sale gets one), and the second copy
// after the tear-off box. Returns how the last of them ended.
PrintStatus Total_Print(RegisterMode mode, std::int32_t recNo, const SaleSaveResult& r) {
    PrintStatus status = PrintStatus::Printed;
    if (r.openDrawer) status = Drawer_Open();

    const bool training = mode == RegisterMode::Training;
    bool giftLeft = false;  // a gift receipt asked for and not yet printed
    if (mode == RegisterMode::OrderEntry) {
        if (!gSettings.gNoOrderPrint) status = InventoryDocument_Print(mode, recNo);
    } else if (SavedDocument(mode)) {
        status = InventoryDocument_Print(mode, recNo);
    } else if (r.receipt) {
        PrintoutOptions first;
        first.gift = r.giftReceipt;
        first.training = training;
        status = Receipt_Print(recNo, first).status;
    } else {
        giftLeft = r.giftReceipt;
    }
    // A reprint afterwards prints as the last copy printed here.
    gSaleSave.gReceiptDuplicate = false;
    gSaleSave.gReceiptCopy = r.secondCopy ? 1 : 0;
    if (!r.secondCopy) return status;
    // A document's record number is not an invoice's: an order's second
    // copy is the order again (none when the store prints no orders), and
    // the other documents take no tender that asks for one.
    const bool order = mode == RegisterMode::OrderEntry;
    if ((order && gSettings.gNoOrderPrint) || (!order && (SavedDocument(mode) || SentDocument(mode)))) return status;
    Forms().MessageBox_Show("Tear Off First Copy. Press Enter to Print Second Copy.");
    PrintoutOptions second;
    second.gift = giftLeft;
    second.copy = 1;
    second.training = training;
    status = order ? Order_Print(recNo, second).status : Receipt_Print(recNo, second).status;
    return status;
}

void Total_AfterPrint(Sale& sale, const SaleSaveResult& r, PrintStatus printed);

// The sale or document of `mode` is saved: what its result asks for.
void Total_Finish(Sale& sale, RegisterMode mode, const SaleSaveResult& r) {
    gSaleSave.gSaleFinished = true;
    // The receipt prints the invoice just saved; a document left its record.
    if (r.recordNo != 0) gSaleSave.gPrintRecordNo = r.recordNo;

    // The printouts leave on the register's runner, the keys still locked
    // by the Total key; the sale's end follows once they are out.
    struct Printed {
        PrintStatus last = PrintStatus::Printed;  // as Total_Print saw it
        PrintStatus left = PrintStatus::Printed;  // the status it left
    };
    auto printed = std::make_shared<Printed>();
    Printout_Spooled(
        [mode, r, printed] {
            printed->last = Total_Print(mode, gSaleSave.gPrintRecordNo, r);
            printed->left = gPrint.gPrintStatus;
        },
        [&sale, r, printed] {
            // A printout that failed on its way is a failure too.
            const PrintStatus status = gPrint.gPrintStatus != printed->left ? gPrint.gPrintStatus : printed->last;
            Total_AfterPrint(sale, r, status);
        },
        PrintoutKeys::Held);
}

// The sale's printouts are out (or failed): the pause before the next sale,
// and the send after the sale.
void Total_AfterPrint(Sale& sale, const SaleSaveResult& r, PrintStatus printed) {
    gSaleSave.gTotalPrintStatus = printed;
    if (printed != PrintStatus::Printed) MessageLine_Show(Msg(Message::PrinterErrorUnableToPrint), 5);
    if (!r.message.empty()) MessageLine_Show(r.message, 10);

    const int delay = gSettings.gEndSaleDelay > 0 ? gSettings.gEndSaleDelay : kDefaultEndSaleMs;
    Reg().timers->Start(TimerId::EndSale, delay);

    if (gSettings.gSendAfterSale) {
        // This send takes the place of one that fell due during the sale. A
        // fixed-time session among them runs as what it is, shown with its
        // communication log: the hidden send would otherwise drop it.
        const bool shown = sale.TakeSendPending() == PendingSend::Shown;
        // The restart the message line promised after this sale comes before
        // the next one starts; a send begun now would hold it off past that
        // sale too. This sale goes up with the first session after the
        // restart.
        if (gComm.gRestartPending) {
            ProgramLog().Write(1, "Total: the send after this sale waits for the restart onto the new files");
            return;
        }
        // Hidden, in the background, the keys live: the next customer is
        // rung up meanwhile. New masters restart the program once no sale is
        // open.
        if (shown) gComm.gCommLog = true;
        Communicate(sale, {CommMode::Full, !shown, true}, [&sale](const CommOutcome& done) {
            if (done.mastersChanged) Restart_WhenNoSale(sale.State());
        });
    }
}

// The sale itself (not a document): the balance paid when the store asks
// for it, the records written, a training sale's counts put back.
void Total_SaveSale(Sale& sale, RegisterMode mode, const std::string& messageBefore) {
    if (sale.UpdateInvoiceStatus() != "4" && gSettings.gPayBalanceOnTotal) {
        PaymentPage_Open(sale);
        Payment_Process(sale, PaymentKey::First);
        Buttons_Lock();
    }
    const bool training = mode == RegisterMode::Training;
    if (training) Headers_Save();
    SaleSaveResult r = Sale_Save(sale);
    if (!r) {
        Total_Refused(sale, messageBefore);
        return;
    }
    // The counts go back before anything can hold the register up.
    if (training && !Headers_Restore()) r.message = kTrainingRestoreFailed;
    Total_Finish(sale, mode, r);
}

}  // namespace

void mTotalRegister_Click(Sale& sale) {
    const SaleState& s = sale.State();
    if (s.stockCount) return;
    if (gSaleSave.gSaleFinished) return;  // saved already; the next sale has not started
    if (gSaleSave.gTotalWaiting) return;  // the document is on its way

    // A refund paid back in cash, in any of its tenders, needs a manager.
    if (gSettings.gCashRefundNeedsManager && Sale_RefundsCash(s)) {
        Authorization_Verify();
        if (!gReg.gAuthorized) return;
        const std::string rights = ManagerRightsAt(gReg.gManagerIndex);
        if (rights.size() < 3 || rights[2] != '1') {
            MessageLine_Show(Msg(Message::ManagerNotAllowedAccess), 5);
            return;
        }
    }

    const LocalTime now = Reg().clock->Now();
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
    gReg.gBusinessDate = date;
    Date_Set();
    Caption_Show();
    Screen().SetText(kEntryBox, "");
    gReg.gEnteredAmount = Money::FromUnits(1);
    Buttons_Lock();

    const std::string messageBefore = Screen().Text(kMessageLine);
    Screen().SetText(kMessageLine, messageBefore + "    " + Msg(Message::PrintingInProgress));
    Customer_Thankyou(s.itemCount);

    const RegisterMode mode = s.mode;
    if (SentDocument(mode)) {
        // Every key is held until the back office has answered: the send
        // reads the sale at each of its steps, so nothing may change it
        // meanwhile. The keys stay locked for the pause after the sale.
        gSaleSave.gTotalWaiting = true;
        Keys_Hold();
        Online().Document_Send(sale, mode, [&sale, mode, messageBefore](bool sent) {
            gSaleSave.gTotalWaiting = false;
            Keys_Release(KeysAfter::Locked);
            if (!sent) {
                Total_Refused(sale, messageBefore);
                return;
            }
            Total_Finish(sale, mode, Sale_Outcome(sale.State(), true));
        });
        return;
    }
    if (SavedDocument(mode)) {
        if (!InventoryDocument_Save(sale, mode)) {
            Total_Refused(sale, messageBefore);
            return;
        }
        Total_Finish(sale, mode, Sale_Outcome(s, true));
        return;
    }
    Total_SaveSale(sale, mode, messageBefore);
}

namespace {

// The receipt of the sale is on the screen, waiting for the cashier.
bool PrintoutUp() { return gReg.gPromptLineActive && gReg.gPromptLine == kPrintoutQuestion; }

// The first steps of the pause's end: the "Printing in Progress" note comes
// off the message line (when the printer said nothing), the timer stops.
void EndSale_NoteAndTimer() {
    const std::string note = Msg(Message::PrintingInProgress);
    const std::string line = Screen().Text(kMessageLine);
    if (gSaleSave.gTotalPrintStatus == PrintStatus::Printed && !note.empty() && line.size() >= note.size() &&
        line.compare(line.size() - note.size(), note.size(), note) == 0)
        Screen().SetText(kMessageLine, line.substr(0, line.size() - note.size()));
    Reg().timers->Stop(TimerId::EndSale);
}

}  // namespace

void Timer_EndSale_Timer() {
    EndSale_NoteAndTimer();
    // A receipt on the screen stays until the cashier closes it; the next
    // sale starts then (SaleEnd_AfterPrintout).
    if (PrintoutUp()) {
        gSaleSave.gEndAfterPrintout = true;
        return;
    }
    // The tick ends the pause of the register's sale.
    SaleEnd_Continue(CurrentSale());
}

bool SaleEnd_Pending() {
    return gSaleSave.gSaleFinished && (gSaleSave.gEndAfterPrintout || Reg().timers->Running(TimerId::EndSale));
}

void SaleEnd_AfterPrintout(Sale& sale) {
    if (gSaleSave.gEndAfterPrintout) {
        gSaleSave.gEndAfterPrintout = false;
        SaleEnd_Continue(sale);
        return;
    }
    // Closed before the pause was over: the cashier has moved on, and what
    // comes next belongs to the next sale.
    if (!SaleEnd_Pending()) return;
    EndSale_NoteAndTimer();
    SaleEnd_Continue(sale);
}

void SaleEnd_Hurry(Sale& sale) {
    if (!SaleEnd_Pending()) return;
    if (PrintoutUp()) {
        // As Enter on the receipt: it closes and the next sale starts.
        PromptInCIA_Enter(sale);
        return;
    }
    const std::string typed = Screen().Text(kEntryBox);
    EndSale_NoteAndTimer();
    gSaleSave.gEndAfterPrintout = false;
    SaleEnd_Continue(sale);
    if (!typed.empty() && !gReg.gLoggedOut && Screen().Text(kEntryBox).empty()) Screen().SetText(kEntryBox, typed);
}

void SaleEnd_Continue(Sale& sale) {
    gSaleSave.gSaleFinished = false;
    if (sale.State().mode == RegisterMode::ReceivePO) {
        ReceivedOrder_StartAgain(sale);
    } else if (gSettings.gLogoutAfterSale) {
        Logout(sale);
    } else {
        Sale_Start(sale);
    }
}

void EndSaleTimer_Connect() { Reg().timers->SetHandler(TimerId::EndSale, Timer_EndSale_Timer); }

}  // namespace tarvo
