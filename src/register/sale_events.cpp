/*
 * The register's reactions to its sale's events; every handler first checks, through Shown, that
 * the sale is the one Reg() holds, so another sale's events return at once. Added lines may ask
 * the back office for stock, totals drive the Payment and Total keys, the total box, the pole
 * display and the caption, a save marks the record to print, line moves steer the receipt view,
 * and line answers reach the message line.
 */
#include "register/sale_events.h"

#include "config/settings.h"
#include "inventory/document_helpers.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "print/pole_display.h"
#include "sale/modes.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

// The sale the register holds and shows; any other sale's events change
// nothing on the screen, the pole display or the receipt to print.
bool Shown(const Sale& sale) { return Reg().sale.get() == &sale; }

// A refusal stays on the message line this long.
constexpr int kMessageSeconds = 5;

}  // namespace

void RegisterSaleObserver::Sale_LineAdded(const Sale& sale, const SaleLine& line) {
    // Both the shown sale and the online stock setting are needed; the line's product is handed on
    // as it stands.
    if (!Shown(sale) || !gSettings.gOnlineStockCheck) return;
    Online().Online_Product_CheckStock(line.product);
}

void RegisterSaleObserver::Sale_TotalsChanged(const Sale& sale, const SaleTotals& totals) {
    if (!Shown(sale)) return;
    // The Payment key is only ever enabled here, never disabled: totals with no lines leave it as
    // it was.
    if (totals.lineCount > 0) Screen().SetEnabled(kPaymentKey, true);
    Total_Display(totals.total);
    Total_ShowKey(sale.State());
    Customer_Product(totals);
    // A nonzero display error repeats the disconnect warning on every totals change.
    if (gDisplay.gDisplayError != 0) MessageLine_Show(Msg(Message::ErrorCustomerDisplayIsDisconnected), 5);
    Total_UpdateCaption(totals.total);
}

void RegisterSaleObserver::Sale_Saved(const Sale& sale, const SaleSaveResult& result) {
    if (!Shown(sale)) return;
    // The receipt prints the register's sale just saved; a training sale's
    // records are reached past the counts.
    gSaleSave.gPrintRecordNo = result.recordNo;
    // Cleared first so that a save outside training leaves no extent from an earlier training
    // save.
    gSaleSave.gTrainingExtent = {};
    if (result.training) gSaleSave.gTrainingExtent = {result.recordNo, result.lastLineRecord, result.lastPaymentRecord};
}

void RegisterSaleObserver::Sale_LinesMoved(const Sale& sale, LinesMoved what, int line) {
    if (!Shown(sale)) return;
    ReceiptView& view = Reg().receipt;
    const SaleState& s = sale.State();
    switch (what) {
    case LinesMoved::Changed: Receipt_Display(view, s); break;
    case LinesMoved::LineShown: Receipt_ShowLine(view, s, line); break;
    case LinesMoved::LineFirst: Receipt_ShowLineFirst(view, s, line); break;
    case LinesMoved::LastFollowed: Receipt_FollowLastLine(view, s); break;
    case LinesMoved::Removed: Receipt_LinesRemoved(view, s.itemCount); break;
    case LinesMoved::NewestTaken: Receipt_KeepLastLines(view, s.itemCount); break;
    case LinesMoved::Rewound: Receipt_Rewind(view); break;
    case LinesMoved::Entering: Greeting_Hide(); break;
    case LinesMoved::GridWanted:
        // Rebuilt only when the area shows something other than the grid, so a grid already shown
        // stays as it is.
        if (gReg.gReceiptAreaContent != ReceiptAreaContent::Grid) Receipt_Show(s);
        break;
    case LinesMoved::VoidEnded:
        Mode_Show(s);
        Screen().SetText(kMessageLine, "");
        break;
    }
}

void RegisterSaleObserver::Sale_LineAnswered(const Sale& sale, const LineOutcome& outcome) {
    if (!Shown(sale)) return;
    if (outcome.modeShown) Mode_Show(sale.State());
    if (const auto& lookup = outcome.lookup) {
        MessageLine_Show(lookup->text, lookup->seconds);
        if (lookup->priceCheck)
            Devices().Customer_PriceChecker(lookup->priceCheck->description, lookup->priceCheck->price);
    }
    // An alert without a message is ignored, since the alert only repeats the message's text.
    if (!outcome.message) return;
    MessageLine_Show(Msg(*outcome.message), kMessageSeconds);
    if (!outcome.alert) return;
    // The same text also goes to the timed panel, with a sound.
    gReg.gTimedMessage = Msg(*outcome.message);
    MessageWithTimerToEnd_Show();
    Program().PlaySoundFile(1);
}

}  // namespace tarvo
