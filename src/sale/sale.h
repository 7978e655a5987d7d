// The sale in progress as one object: its lines, tenders, totals and
// document header, changed through methods that take their inputs and give
// back their outcome. The register holds the one sale in its context
// (RegisterContext::sale) and hands it to what works on it.
//
// The sale owns its fields, a SaleState (data/sale_state.h); the layers
// below the sale are handed that state, and code that reads it goes through
// Sale::State(). A Sale is not copied: it is handed by reference, and what
// waits on a server keeps the reference of the sale it works on.
#pragma once
#include <optional>

#include "data/lookups.h"
#include "data/sale_state.h"
#include "kernel/line_request.h"
#include "sale/totals.h"

namespace tarvo {

class Sale {
public:
    // An empty sale: no lines, no tenders, no document.
    Sale() = default;
    Sale(const Sale&) = delete;
    Sale& operator=(const Sale&) = delete;

    // The sale's fields, to read.
    const SaleState& State() const { return state_; }
    // The fields to change around the sale's methods. What still does so is
    // counted (tools/check_sale_refs.py) and the count only falls: give the
    // sale a method instead.
    SaleState& MutableState() { return state_; }

    // The number of lines (1..LineCount() are in use).
    int LineCount() const { return state_.gItemCount; }
    // Line n, 1..LineCount().
    const SaleLine& Line(int n) const { return state_.gLines[static_cast<std::size_t>(n)]; }

    // ---- totals ----
    // The sale's totals computed from its lines, sale discount, tax rates and
    // exemptions (Totals_Compute with the program's settings); none when an
    // amount leaves the currency range. The sale is only read.
    std::optional<SaleTotalsResult> Totals() const;
    // A change planned on the sale as it is: no line replaced yet, its sale
    // discount, tax rates, exemptions and tax status.
    SaleChange Plan() const;
    // The totals the sale would have with `change` made; none when they do
    // not fit. The sale is only read.
    std::optional<SaleTotalsResult> TotalsWith(const SaleChange& change) const;
    // Makes `change`: its lines replace the sale's, its discount, rates,
    // exemptions and status become the sale's. The totals are not taken.
    void Apply(SaleChange change);

    // ---- adding lines (sale/product_entry.cpp) ----
    // `product` as the sale's next line, as `request` asks and the register
    // mode rules; or, by the mode and the one-shot modifiers, its price or
    // stock shown, its count taken, its price change begun. The cashier's
    // pending entry the line was made of (quantity, void mode, manual and
    // department price, case letter, a pending weight) is used up by a line.
    // A sale line is appended only when the totals take it; refused, the
    // sale is as it was. No kit is expanded here (the register does it).
    LineOutcome Add(const ProductMatch& product, const LineRequest& request);
    // The same for a component of the kit just added: the cashier's pending
    // entry stays as it is for the next product.
    LineOutcome AddKitComponent(const ProductMatch& product, const LineRequest& request);
    // The scale's weight for the pending request: the line is added for the
    // product that asked for it (whatever was looked up since) with the
    // weight as its quantity, and the request ends. A weight of 0 or less
    // ends the request with "Scale Is at Zero, Try Again". Refused with no
    // message when no request is pending.
    LineOutcome AddWeighed(double weight);

    // ---- lines changed after they were added (sale/sale_lines.cpp) ----

    // ---- the Sales page, the modes and the start (sale/sale_page.cpp) ----
    // The client of the sale as the client panel shows it and the prices
    // take it: its code, number, name, address, phone, standing, discount,
    // price level 1-5 and account type.
    struct Client {
        std::string code, number, name, address, phone, extra, accountType;
        double discount = 0;
        std::int16_t priceLevel = 1;
    };
    // `client` becomes the sale's client.
    void TakeClient(const Client& client);
    // `client` becomes the sale's client and the one the sale is recorded for.
    void AttachClient(const Client& client);
    // No client: every client field back to none, price level 1.
    void ClearClient();

    // A new sale's per-sale counters: nothing paid, no tender, no change, no
    // sale discount, no lines, the receipt from line 1, the default taxes.
    void ResetCounters();
    // What the sale before left behind goes for a new one: the case letter,
    // a pending weight request, the card, the reference, the back office's
    // and the imported document, the selection, the client's price level and
    // the return and exchange modifiers. The order document starts from the
    // store's defaults, delivered on `businessDate`.
    void StartAfresh(const std::string& businessDate);
    // Every line and tender slot emptied, the entry form's page and the
    // salesperson forgotten.
    void ClearLinesAndTenders();
    // The sale holds no lines (their slots keep what they held until the
    // next start).
    void DropLines();
    // Whether a scheduled send fell due during the sale; it is taken (the
    // sale no longer holds it).
    bool TakeSendPending();

    // The register mode becomes `mode`; the one-shot modifiers stay.
    void EnterMode(RegisterMode mode);
    // The stock count ends and the register mode becomes `mode`.
    void EndStockCount(RegisterMode mode);
    // A purchase (a purchase order when `purchaseOrder`) begins.
    void EnterPurchase(bool purchaseOrder);
    // The direction of the stock adjustment about to be prepared: -1
    // shortage, +1 overage.
    void ChooseAdjustment(std::int16_t direction);
    // The entry form opens on `page`.
    void OpenEntryPage(EntryPage page);
    // The entry form opens on the order page for an order of `kind` ("1"
    // client, "2" store: every tax exempt). What the order kind and the
    // exemptions were is kept for the page's close.
    void OpenOrderPage(const std::string& kind);
    // The order page closed: saved, the order goes on as the key set it;
    // left without saving, the exemptions and the order kind go back to what
    // they were before the key. The entry form's page is forgotten.
    void CloseOrderPage(bool saved);
    // The price search toggled (a stock search ends with it); whether it is on.
    bool TogglePriceSearch();
    // The stock search toggled (a price search ends with it); whether it is on.
    bool ToggleStockSearch();
    // The product of the online stock check and the price change forgotten.
    void ClearOnlineProduct();

    // The next case letter "a".."d" whose label (of `labels`) is set, after
    // the current one: its index 0-3; none when the letters run out or the
    // next label is empty, and the case letter is cleared.
    std::optional<std::size_t> NextCaseLetter(const std::array<std::string, 4>& labels);
    // `reference` becomes the sale's reference.
    void TakeReference(const std::string& reference);
    // `note` on the last line; false when the sale has no line to carry it.
    bool NoteOnLastLine(const std::string& note);
    // Totals `r` become the sale's: the lines' extensions, the subtotal,
    // taxes and total, nothing due yet.
    void TakeTotals(const SaleTotalsResult& r);
    // Every line discounted by `discount` percent, its old price in its note;
    // false, with "Invalid Entry", when an amount leaves the currency range
    // or the totals refuse the change: the lines are as they were.
    bool DiscountEveryLine(double discount);

    // How a wait for the scale's weight ended when the scale did not answer.
    enum class ScaleWait { NonePending, LineAdded, TimedOut };
    // The scale did not answer: no request pending, a line added since the
    // request (the request stays), or the request ended and the quantity
    // set aside for the weight back to 1.
    ScaleWait EndScaleWait();

    // The view of the sale. These draw the receipt grid and the count
    // panels, which keep their scroll position, selection and stock-count
    // flag in the sale's fields.
    // The receipt grid redrawn from the lines; the selection dropped.
    void ShowLines();
    // The receipt scrolled one line down / up.
    void ScrollDown();
    void ScrollUp();
    // Row `row` (1..7) of the receipt grid touched: its line selected.
    void SelectRow(int row);
    // The count panel shown; the sale counts stock.
    void ShowCountPanel();
    // The price-change panel shown in the grid's place.
    void ShowPriceChangePanel();
    // A receipt that shows the last of several new lines: when line
    // LineCount() is out of sight below, it becomes the top line.
    void FollowLastLine();

    // ---- tenders, the save and suspend (sale/sale_tenders.cpp) ----

    // ---- documents: header, server numbers, purchases (sale/sale_documents.cpp) ----

    // ---- the office: date, schedule, time clock, devices (sale/sale_office.cpp) ----

private:
    SaleState state_;
};

// The sale of the register in Reg(): the one its context holds. A context
// that holds none is given a new, empty sale here.
Sale& CurrentSale();

}  // namespace tarvo
