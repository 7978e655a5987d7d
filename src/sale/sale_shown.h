// The screen's panels and receipt grid fed from a sale: the screen routines
// take only the lines and figures they draw; these hand them a sale's, and
// set what the sale itself keeps of a panel (its stock-count mode, the
// product a price change acts on).
#pragma once
#include <span>

#include "kernel/register_context.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"

namespace tarvo {

// The register's receipt view when `sale` is the sale the register holds;
// none for any other sale.
inline ReceiptView* Receipt_ViewOf(const Sale& sale) { return Reg().sale.get() == &sale ? &Reg().receipt : nullptr; }

// The line highlighted on the register's grid when it is one of `sale`'s;
// 0 none (a sale the register does not hold has none).
inline int Receipt_HighlightedLine(const Sale& sale) {
    const ReceiptView* view = Receipt_ViewOf(sale);
    const int n = view ? view->selectedLine : 0;
    return n >= 1 && n <= sale.LineCount() ? n : 0;
}

inline ReceiptLines Receipt_Lines(const SaleState& sale) {
    return {std::span<const SaleLine>(sale.lines), sale.itemCount,
            sale.mode == RegisterMode::ReceivePO || sale.mode == RegisterMode::PackOrder, sale.stockCount};
}

inline void Receipt_Display(ReceiptView& view, const SaleState& sale) { Receipt_Display(view, Receipt_Lines(sale)); }
inline void Receipt_ShowLine(ReceiptView& view, const SaleState& sale, int n) {
    Receipt_ShowLine(view, Receipt_Lines(sale), n);
}
inline void Receipt_ShowLineFirst(ReceiptView& view, const SaleState& sale, int n) {
    Receipt_ShowLineFirst(view, Receipt_Lines(sale), n);
}
inline void Receipt_FollowLastLine(ReceiptView& view, const SaleState& sale) {
    Receipt_FollowLastLine(view, Receipt_Lines(sale));
}
inline void RT_Down_Click(ReceiptView& view, const SaleState& sale) { RT_Down_Click(view, Receipt_Lines(sale)); }
inline void Rt_Up_Click(ReceiptView& view, const SaleState& sale) { Rt_Up_Click(view, Receipt_Lines(sale)); }
inline void Receipt_Show(const SaleState& sale) { Receipt_Show(sale.mode); }

inline void Summary_Show(const SaleState& sale) {
    Summary_Show(SummaryFigures{sale.subtotal, sale.saleDiscount, sale.tax1, sale.tax2, sale.tax3, sale.total});
}
inline void Client_ShowInformation(const SaleState& sale) {
    Client_ShowInformation(ClientSummary{sale.clientName, sale.clientAddress, sale.clientPhone, sale.clientExtra,
                                         sale.clientPriceLevel, sale.clientDiscount});
}

// The count labels shown, `sale` counting stock.
inline void Physical_Activate(SaleState& sale) {
    sale.stockCount = true;
    Physical_Activate();
}
// The empty price-change panel: `sale` counts as a stock count while it
// shows, and the product a change acts on is asked anew.
inline void Mode_PriceChange_Activate(SaleState& sale) {
    sale.stockCount = true;
    sale.onlineProduct.clear();
    Mode_PriceChange_Activate();
}

// The same panels for a sale held whole: the sale sets its flags, the
// panel is drawn.
inline void Physical_Activate(Sale& sale) {
    sale.StartCount();
    Physical_Activate();
}
inline void Mode_PriceChange_Activate(Sale& sale) {
    sale.StartPriceChange();
    Mode_PriceChange_Activate();
}

}  // namespace tarvo
