/*
 * Handles the Mode page's keys and the mode box. Most mode keys refuse when the sale already has
 * lines (MidSale), and some also require a manager code with right 9. The keys change the sale's
 * mode through Sale methods and then redraw the box with Mode_Display. ModeNameRow chooses the
 * mode-name row to show and decides whether the register falls back to Sales; Mode_Display,
 * Mode_Settle and Mode_Show are three ways of using it. Authorization_Verify leaves
 * gReg.gManagerIndex and gReg.gAuthorized for the checks that follow.
 */
#include "sale/modes.h"

#include <algorithm>
#include <array>
#include <string>

#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"

namespace tarvo {

namespace {

constexpr ControlId kModeBox{Control::Txt_Mode, 0};

// The mode keys that need a manager look at this right of the manager.
constexpr std::size_t kModeRight = 9;

// The mode-name table's rows: a mode's by its number, the pending prompt
// state's by the state's, and these for the one-shot modifiers.
constexpr int NameRow(RegisterMode mode) { return static_cast<int>(mode); }
// These rows come after the rows of the modes themselves and are used only when no named mode
// applies.
constexpr int kVoidModeRow = 20;
constexpr int kReturnRow = 21;
constexpr int kExchangeRow = 22;
constexpr int kPriceSearchRow = 23;
constexpr int kStockSearchRow = 24;
constexpr int kManualPriceRow = 25;

void Say(Message message, int seconds = 5) { MessageLine_Show(Msg(message), seconds); }
// A message on the message line until something replaces it.
void SayUntilReplaced(Message message) { MessageLine_Show(Msg(message), 0); }

// Lines on the receipt: "Operation Not Allowed in Mid Sale" and nothing else.
bool MidSale(const SaleState& s) {
    // MidSale shows the refusal message itself, so its callers just return.
    if (s.itemCount <= 0) return false;
    Say(Message::OperationNotAllowedInMidSale);
    return true;
}

bool ManagerHasRight(std::size_t right) {
    // Row 0 of the manager table is never a manager. Rights are read from position 1, so right 9
    // is the ninth character, which must be '1'; a rights string shorter than that grants nothing.
    const auto index = static_cast<std::size_t>(gReg.gManagerIndex);
    if (index == 0 || index >= gData.ManagerTable.size()) return false;
    const std::string& rights = gData.ManagerTable[index].ManagerRights;
    return rights.size() >= right && rights[right - 1] == '1';
}

// A manager code that grants the mode right: an empty entry asks for one, a
// refused code has said why, and a manager without the right is told so.
bool ManagerWithModeRight() {
    // With an empty entry this returns before Authorization_Verify runs, so gManagerIndex and
    // gAuthorized keep their earlier values.
    if (Screen().Text(kEntryBox).empty()) {
        Say(Message::ManagerAuthorizationRequired);
        return false;
    }
    Authorization_Verify();
    if (!gReg.gAuthorized) return false;
    if (!ManagerHasRight(kModeRight)) {
        Say(Message::ManagerNotAllowedAccess);
        return false;
    }
    return true;
}

// The mode box's font size by the length of its text; other lengths keep it.
void SizeModeBox(std::size_t length) {
    // Lengths below 15 or above 30 keep the current font. For example, "Mode: " plus a 10-letter
    // name is 16 characters and gets size 12.
    if (length >= 15 && length <= 17)
        Screen().SetFontSize(kModeBox, 12);
    else if (length >= 18 && length <= 21)
        Screen().SetFontSize(kModeBox, 11);
    else if (length >= 22 && length <= 30)
        Screen().SetFontSize(kModeBox, 10);
}

void PurchaseEntry(Sale& sale, bool purchaseOrder) {
    EntryBox_Reset();
    // The entry box is cleared before the mid-sale check, so a refused key still loses what the
    // cashier typed.
    if (MidSale(sale.State())) return;
    if (gData.gVendorCount == 0) {
        Say(Message::NoVendorInformationAvailable);
    } else {
        sale.EnterPurchase(purchaseOrder);
        Inventory().Purchase_Start(sale);
    }
    Mode_Display(sale);
}

void StockAdjustment(Sale& sale, std::int16_t direction) {
    EntryBox_Reset();
    if (MidSale(sale.State())) return;
    // A stock key pressed while already in Adjustment cancels the adjustment, whatever its
    // direction; Mode_Process passes -1 for shortage and 1 for overage.
    if (sale.State().mode == RegisterMode::Adjustment) {
        Inventory().Adjustment_Cancel(sale);
    } else {
        sale.ChooseAdjustment(direction);
        Inventory().Adjustment_Prepare();
    }
    Mode_Display(sale);
}

void Order(Sale& sale, const char* kind) {
    EntryBox_Reset();
    // The client check from either file comes before the mid-sale check.
    if (gData.gClientRecNo == 0 && gData.gNewClientRecNo == 0) {
        Say(Message::MustBeginByIndicatingAClientFirst);
        return;
    }
    if (MidSale(sale.State())) return;
    // The mode box reads neither the order kind nor the exemptions.
    sale.OpenOrderPage(kind);
    Mode_Display(sale);
    Forms().EntryForm_Show(sale);
}

void CountStock(Sale& sale) {
    if (MidSale(sale.State())) return;
    if (!ManagerWithModeRight()) return;
    // Toggles the mode. Leaving it returns to the home mode, hides the count panel, shows the
    // receipt and closes the printer; entering it hides the receipt. The message stays until
    // something replaces it.
    if (sale.State().mode == RegisterMode::StockCount) {
        sale.EndStockCount(gSettings.gHomeMode);
        Physical_Hide();
        SayUntilReplaced(Message::InventoryCountDisabled);
        Receipt_Show(sale.State());
        Printing().Printer_Close(true);
    } else {
        sale.EnterMode(RegisterMode::StockCount);
        Physical_Activate(sale);
        SayUntilReplaced(Message::InventoryCountEnabled);
        Receipt_Hide();
    }
    Mode_Display(sale);
}

void ChangePrice(Sale& sale) {
    if (MidSale(sale.State())) return;
    // Unlike CountStock, an empty entry goes straight to Authorization_Verify, which shows its own
    // message. The entry box is cleared on every path except the mid-sale refusal.
    Authorization_Verify();
    if (gReg.gAuthorized) {
        if (!ManagerHasRight(kModeRight)) {
            Say(Message::ManagerNotAllowedAccess);
        } else {
            sale.ClearOnlineProduct();
            if (sale.State().mode == RegisterMode::ChangePrice) {
                sale.EndStockCount(gSettings.gHomeMode);
                SayUntilReplaced(Message::PriceChangeDeactivated);
                Physical_Hide();
                Receipt_Show(sale.State());
            } else {
                sale.EnterMode(RegisterMode::ChangePrice);
                SayUntilReplaced(Message::BeginByScanningInputtingProduct);
                Mode_PriceChange_Activate(sale);
            }
            Mode_Display(sale);
        }
    }
    EntryBox_Reset();
}

void Training(Sale& sale) {
    // Leaving Training needs no manager and is allowed with lines in the sale. Entering it needs
    // an empty sale and a manager with right 9. Either way a fresh sale starts.
    if (sale.State().mode == RegisterMode::Training) {
        sale.EnterMode(gSettings.gHomeMode);
        Sale_Start(sale);
        return;
    }
    if (MidSale(sale.State())) return;
    if (!ManagerWithModeRight()) return;
    sale.EnterMode(RegisterMode::Training);
    Sale_Start(sale);
    Screen().SetText(kMessageLine, "");
}

// The row of the mode-name table the mode box shows for `s`; `named` false
// when the mode is none of the named ones (the register mode then becomes
// Sales).
int ModeNameRow(const SaleState& s, bool& named) {
    named = true;
    switch (s.mode) {
    case RegisterMode::OrderEntry:
    case RegisterMode::Purchase:
    case RegisterMode::Adjustment:
    case RegisterMode::StockCount:
    case RegisterMode::Receiving:
    case RegisterMode::Training:
    case RegisterMode::PriceChecker:
    case RegisterMode::ReceivePO:
    case RegisterMode::PackOrder:
    case RegisterMode::ChangePrice: return NameRow(s.mode);
    // Both purchase-order modes show one name.
    case RegisterMode::PurchaseOrder:
    case RegisterMode::NewPurchaseOrder: return NameRow(RegisterMode::PurchaseOrder);
    default: break;
    }
    named = false;
    // Outside the named modes, a pending prompt state from PaidOut to ClientNumber takes the row
    // given by its own number, ahead of any modifier.
    if (gReg.gPromptState >= PromptState::PaidOut && gReg.gPromptState <= PromptState::ClientNumber)
        return static_cast<int>(gReg.gPromptState);
    // The last pending modifier wins.
    int name = NameRow(RegisterMode::Sales);
    // For example, with returnMode and priceSearch both set, the box shows row 23 (priceSearch).
    if (s.voidMode) name = kVoidModeRow;
    if (s.returnMode) name = kReturnRow;
    if (s.exchangeMode) name = kExchangeRow;
    if (s.priceSearch) name = kPriceSearchRow;
    if (s.stockSearch) name = kStockSearchRow;
    if (gData.gManualPrice) name = kManualPriceRow;
    return name;
}

void ShowModeName(int name) {
    const std::string text = "Mode: " + ModeName(gConstants.tables, name, TextLanguage(gSettings));
    Screen().SetText(kModeBox, text);
    Screen().SetVisible(kModeBox, true);
    SizeModeBox(text.size());
}

}  // namespace

void Authorization_Verify() {
    // Both results are reset first, so an empty or unknown code always leaves no manager
    // authorized.
    gReg.gManagerIndex = 0;
    gReg.gAuthorized = false;
    const std::string& entry = Screen().Text(kEntryBox);
    if (entry.empty()) {
        Say(Message::ManagerAuthorizationRequired);
        return;
    }
    // Rows 1 to gManagerCount are searched, capped at the table's last row; a negative count is
    // treated as 0 and nothing is searched.
    const auto last = std::min<std::size_t>(static_cast<std::size_t>(std::max(gData.gManagerCount, 0)),
                                            gData.ManagerTable.size() - 1);
    for (std::size_t i = 1; i <= last; ++i) {
        // The code must match exactly, including case and blanks, and the first matching row wins.
        if (gData.ManagerTable[i].ManagerKey == entry) {
            gReg.gManagerIndex = static_cast<std::int32_t>(i);
            gReg.gAuthorized = true;
            return;
        }
    }
    Say(Message::InvalidManagerAuthorizationCode);
}

void Manager_Required() {
    Authorization_Verify();
    // Authorization_Verify has already shown its own message; this one replaces it for 2 seconds.
    if (!gReg.gAuthorized) Say(Message::ManagerAuthorizationRequired, 2);
}

void Order_PageClosed(Sale& sale, bool saved) { sale.CloseOrderPage(saved); }

// Unlike the Sale overload, this writes s.mode directly instead of calling Sale::EnterMode.
void Mode_Display(SaleState& s) {
    bool named = false;
    const int name = ModeNameRow(s, named);
    if (!named) s.mode = RegisterMode::Sales;
    ShowModeName(name);
}

void Mode_Settle(SaleState& s) {
    bool named = false;
    // The row is discarded; only the fallback to Sales is kept.
    ModeNameRow(s, named);
    if (!named) s.mode = RegisterMode::Sales;
}

// Draws the box without changing the mode, even when the mode is not one of the named ones.
void Mode_Show(const SaleState& s) {
    bool named = false;
    ShowModeName(ModeNameRow(s, named));
}

void Mode_Display(Sale& sale) {
    bool named = false;
    const int name = ModeNameRow(sale.State(), named);
    if (!named) sale.EnterMode(RegisterMode::Sales);
    ShowModeName(name);
}

void Mode_Process(Sale& sale, int key) {
    switch (key) {
    case 1:  // Sales Entry
        // With lines in the sale this key is refused without a message, except in Training, which
        // it can leave with lines present.
        if (sale.State().itemCount > 0 && sale.State().mode != RegisterMode::Training) return;
        sale.EndStockCount(RegisterMode::Sales);
        Physical_Hide();
        Receipt_Show(sale.State());
        Sale_Start(sale);
        Screen().SetText(kMessageLine, "");
        return;
    case 3:  // Purchase order entry
        PurchaseEntry(sale, true);
        return;
    case 4:  // Purchase entry
        PurchaseEntry(sale, false);
        return;
    case 5:  // New client
        EntryBox_Reset();
        // This key copies a chosen client, so it needs gClientRecNo; a client from the new-client
        // file does not count.
        if (gData.gClientRecNo == 0) {
            Say(Message::BeginBySelectingAClientToDuplicate);
            return;
        }
        if (MidSale(sale.State())) return;
        sale.OpenEntryPage(EntryPage::NewClient);
        Mode_Display(sale);
        Forms().EntryForm_Show(sale);
        return;
    case 12:  // Set stock to zero
        if (MidSale(sale.State())) return;
        // Needs both an empty sale and a manager with right 9; CommandFile_Create does the rest.
        if (!ManagerWithModeRight()) return;
        Inventory().CommandFile_Create(sale);
        return;
    case 13:  // New product
        EntryBox_Reset();
        if (MidSale(sale.State())) return;
        sale.OpenEntryPage(EntryPage::NewProduct);
        Mode_Display(sale);
        Forms().EntryForm_Show(sale);
        return;
    case 14:  // Stock shortage
        StockAdjustment(sale, -1);
        return;
    case 15:  // Stock overage
        StockAdjustment(sale, 1);
        return;
    case 16: CountStock(sale); return;
    case 17: ChangePrice(sale); return;
    case 20:  // Price checker
        if (MidSale(sale.State())) return;
        // Enters without a manager; the mode is left through key 1, Sales Entry.
        sale.EnterMode(RegisterMode::PriceChecker);
        Sale_Start(sale);
        return;
    case 21:  // Client order
        // Client and store orders differ only in the kind text passed to the order page.
        Order(sale, "1");
        return;
    case 22:  // Store order
        Order(sale, "2");
        return;
    case 24: Training(sale); return;
    // Keys 2, 6 to 11, 18, 19 and 23, and any number outside the switch, do nothing.
    default: return;
    }
}

}  // namespace tarvo
