/*
 * Switches the receipt area between its panels and fills the totals panel and the client summary.
 * Each show function first records in gReg.gReceiptAreaContent which panel holds the area. It then
 * calls All_Hide, so only what it turns on afterwards stays visible. The physical-count hide and
 * the price-change panel share the count labels. The freeze around a card request changes only the
 * enabled state of controls, not their visibility.
 */
#include "screen/panels.h"
#include "screen/controls.h"

#include <string>

#include "common/numbers.h"
#include "config/settings.h"
#include "kernel/register_state.h"
#include "screen/messages.h"
#include "screen/receipt_area.h"

namespace tarvo {

namespace {

// Totals rows are addressed by index: titles 1..10 and amounts 1..11, where amount 11 is the
// balance cell placed on row 10.
ControlId Title(int k) { return ControlId{Control::Tr_Title, k}; }
ControlId Amount(int k) { return ControlId{Control::Tr_Amount, k}; }
constexpr ControlId kPhysicalLabels[] = {
    {Control::Lbl_Phys_Code, 0}, {Control::Lbl_Phys_Desc, 0}, {Control::Lbl_Phys_Quantity, 0}};

// Pattern for Money::Format on the subtotal, the taxes and the total; the discount uses its own
// pattern with a minus sign.
constexpr const char* kAmountPattern = "$###,##0.00";
constexpr const char* kCrLf = "\r\n";

// The totals cells, entry box, message line and mode box in the order the
// card request freezes them.
void SetReceiptAreaEnabled(bool on) {
    ScreenModel& s = Screen();
    // Index 11 is included so the balance cell freezes together with the ten rows.
    for (int k = 1; k <= 11; ++k) s.SetEnabled(Amount(k), on);
    for (int k = 1; k <= 10; ++k) s.SetEnabled(Title(k), on);
    for (Control name : {Control::Lbl_BalanceDue, Control::txtDEA, Control::txtCIA, Control::Txt_Mode})
        s.SetEnabled(ControlId{name, 0}, on);
}

}  // namespace

void All_Hide() {
    Summary_Hide();
    Receipt_Hide();
    MessageWithNoEnd_Hide();
    MessageWithTimerToEnd_Hide();
    Physical_Hide();
    Screen().Show(ControlId{Control::Txt_Printer, 0}, false);
}

void Summary_Hide() {
    ScreenModel& s = Screen();
    for (int k = 1; k <= 10; ++k) {
        s.Show(Amount(k), false);
        s.Show(Title(k), false);
    }
    s.Show(Amount(11), false);
    s.Show(kBalanceCaption, false);
}

void Summary_Show(const SummaryFigures& figures) {
    // The content marker is set first; everything after it only changes controls.
    gReg.gReceiptAreaContent = ReceiptAreaContent::Totals;
    All_Hide();
    ScreenModel& s = Screen();
    const std::uint32_t back = GridBackColour(), alert = AlertColour();
    for (int k = 1; k <= 10; ++k) {
        for (const ControlId& id : {Amount(k), Title(k)}) {
            s.Show(id, true);
            s.SetBackColour(id, back);
        }
    }
    // Row 6 (total), row 10 (change) and the balance caption take the alert colour; the other rows
    // keep whatever foreground they already have.
    for (const ControlId& id : {Amount(6), Title(6), Amount(10), Title(10), kBalanceCaption})
        s.SetForeColour(id, alert);
    s.Show(Amount(11), true);
    s.SetBackColour(Amount(11), back);
    s.SetForeColour(Amount(11), LineColour());

    s.SetText(Amount(1), figures.subtotal.Format(kAmountPattern));
    // A zero discount blanks both the amount and the title of row 2, so the whole row reads empty
    // instead of showing a zero amount.
    if (!figures.saleDiscount.IsZero()) {
        s.SetText(Amount(2), figures.saleDiscount.Format("$-###,##0.00"));
        s.SetText(Title(2), "Discount ");
    } else {
        s.SetText(Amount(2), "");
        s.SetText(Title(2), "");
    }
    const Money taxes[] = {figures.tax1, figures.tax2, figures.tax3};
    // Rows 3..5 hold taxes 1..3; a zero tax blanks only its amount, and the title written by
    // Variables_Set stays.
    for (int k = 0; k < 3; ++k) s.SetText(Amount(3 + k), taxes[k].IsZero() ? "" : taxes[k].Format(kAmountPattern));
    s.SetText(Amount(6), figures.total.Format(kAmountPattern));
    s.Show(kBalanceCaption, true);
}

void Physical_Hide() {
    // Captions are emptied before hiding, so a later Physical_Activate shows blank labels until
    // the sale fills them.
    for (const ControlId& id : kPhysicalLabels) Screen().SetCaption(id, "");
    for (const ControlId& id : kPhysicalLabels) Screen().Show(id, false);
}

void Physical_Activate() {
    for (const ControlId& id : kPhysicalLabels) Screen().Show(id, true);
}

void Client_ShowInformation(const ClientSummary& client) {
    gReg.gReceiptAreaContent = ReceiptAreaContent::Panel;
    // Lines are joined with CR LF for the multi-line box; priceLevel goes through std::to_string,
    // so level 3 appears as "3".
    std::string text = Msg(Message::Client) + ": " + client.name + kCrLf + client.address + kCrLf + client.phone +
                       kCrLf + Msg(Message::Standing) + " " + client.extra + kCrLf + Msg(Message::PriceIndex) + " " +
                       std::to_string(client.priceLevel) + kCrLf + Msg(Message::DiscountPercent) + " " +
                       Num_TextDisplay(client.discount) + kCrLf + "(" +
                       Msg(Message::TouchOrClickEnterButtonToContinue) + ")";
    // The text is written before the panels are hidden and the message box is shown.
    Screen().SetText(ControlId{Control::Txt_All, 0}, text);
    All_Hide();
    MessageWithNoEnd_Show();
}

void ReceiptArea_Deactivate() { SetReceiptAreaEnabled(false); }
void ReceiptArea_Activate() { SetReceiptAreaEnabled(true); }

void Mode_PriceChange_Activate() {
    // The count panel takes the grid's place as the sale-entry view: product
    // entry fills it and must not bring the grid back over it, so the area
    // counts as showing the entry view (0).
    gReg.gReceiptAreaContent = ReceiptAreaContent::Grid;
    // After every panel is hidden, only the count labels come back, emptied, and the entry box is
    // cleared for the next product.
    All_Hide();
    Physical_Activate();
    for (Control label : {Control::Lbl_Phys_Code, Control::Lbl_Phys_Desc, Control::Lbl_Phys_Quantity})
        Screen().SetCaption(ControlId{label, 0}, "");
    Screen().SetText(kEntryBox, "");
}

}  // namespace tarvo
