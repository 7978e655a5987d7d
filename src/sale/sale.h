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
    // Line n (1..LineCount()) taken out: the lines after it move up one, each
    // keeping the place in a fetched order its slot had, and the newest lines
    // stay in view. False, nothing changed, outside 1..LineCount().
    bool RemoveLine(int n);
    // The line just added taken back and its slot emptied (a purchase line
    // whose cost was not given). False when the sale has no line.
    bool DropNewestLine();
    // Line n's quantity becomes `quantity`. False outside 1..LineCount().
    bool SetLineQuantity(int n, double quantity);
    // Line n's note, shown and printed under it; none takes the note away.
    // False outside 1..LineCount().
    bool SetLineNote(int n, std::optional<std::string> note);
    // The newest line's unit price (a purchase's cost) and list price (its
    // selling price), each when given. False when the sale has no line.
    bool PriceNewestLine(std::optional<Money> unitPrice, std::optional<Money> listPrice);

    // The receipt grid shows the lines from the top line on; no line stays
    // selected.
    void ShowLines();
    // The grid one line further down (step > 0) or up (step < 0) when there
    // is one; the selection goes either way.
    void ScrollLines(int step);
    // No line selected.
    void Unselect();

    // The cashier's entry for the next line: the quantity it takes.
    void TakeQuantity(double quantity);
    // `code` with the pending case letter in front; the letter is used up.
    std::string UseCaseLetter(const std::string& code);
    // A department key pressed: the kind of the line it adds ("P" a product,
    // "D" the department at a typed price), which Void Last enters again.
    void DepartmentKeyPressed(const std::string& kind);
    // The price typed before a department key, for the line it adds.
    void TakeDepartmentPrice(std::string price);
    // A look-up found nothing: the price or stock check it was for ends.
    void LookupFailed();
    // The next line entered voids `quantity` of a product at its own price.
    void VoidNext(double quantity);
    // The Void key in void mode: the mode off when on, else on when the sale
    // has lines; Refused leaves it off.
    enum class VoidModeChange { Cancelled, Started, Refused };
    VoidModeChange ToggleVoidMode();
    // Exchange mode on or off (return mode off either way); true when on.
    // Turned on, the sale counts as an exchange until it ends.
    bool ToggleExchangeMode();
    // Return mode on or off; exchange mode is off either way.
    void SetReturnMode(bool on);
    // The salesperson (row of the salesperson table) the sale is credited to.
    void TakeSalesperson(std::int32_t index);
    // The product the online stock check looked at last: the prompt line's
    // price change works on it.
    void TakeOnlineProduct(std::string product);
    // The tenders entered so far count no more: the lines under them changed.
    void ForgetTenders();
    // The scheduled send that fell due during the sale is under way.
    void SendStarted();

    // ---- the Sales page, the modes and the start (sale/sale_page.cpp) ----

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
