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

    // ---- tenders, the save and suspend (sale/sale_tenders.cpp) ----

    // ---- documents: header, server numbers, purchases (sale/sale_documents.cpp) ----
    // The header of an order or a purchase, as the entry form's pages fill it.
    struct DocumentHeader {
        std::string type, priority, deliveryDate, cancelBackOrders, supplyMethod, deliveryMethod, comment;
        std::string vendorOrderNo, cancelDate;  // purchases only
    };
    DocumentHeader Header() const;
    // `header` becomes the sale's document header.
    void TakeHeader(const DocumentHeader& header);
    // The same for an order: the sale becomes that order (order entry mode).
    void TakeOrderHeader(const DocumentHeader& header);
    // The entry form opened on `page`, and closed: while a page is open no
    // scheduled session starts.
    void OpenEntryPage(EntryPage page);
    void CloseEntryPage();
    // The next line the cashier asks for is of `kind` (a product chosen from
    // a list, for one).
    void TakeLineKind(LineKind kind);

    // A purchase begun: no vendor chosen yet.
    void StartPurchase();
    // `vendor` (the vendor record's columns 1-8) is the purchase's; with
    // `taxExempt` the three taxes are exempted for it.
    void TakeVendor(const std::string& vendor, bool taxExempt);
    // A stock adjustment begun, its reason given (adjustment mode).
    void StartAdjustment();
    // A purchase or an adjustment given up: the sale goes back to the
    // register's home mode; the sale start clears the rest.
    void CancelDocument();
    // Before an order's records are built: its status from what was paid and
    // its kind a client order unless it is a store order.
    void SettleOrder();
    // The order stored: its last deposit is kept net of the change, as the
    // deposit records hold it.
    void OrderSaved();
    // The adjustment stored: the amount keeps the direction's sign and the
    // reason its two columns, as the records hold them.
    void AdjustmentSaved();

    // A document fetched from the back office, taken whole: its lines
    // replace the sale's, `party` is the client (packing) or the vendor, the
    // document is the server's `number` and none is sent yet. The mode
    // stays until the register counts into it (StartFetchedCount).
    struct FetchedDocument {
        std::vector<SaleLine> lines;  // at most kMaxSaleLines
        std::string party, number;
        bool packing = false;  // an order to pack, else a purchase order received
    };
    void TakeFetchedDocument(const FetchedDocument& document);
    // The register counts into the fetched document: the packing or the
    // receiving mode.
    void StartFetchedCount(bool packing);

    // The purchase-order file a document was read from, by its bytes' digest.
    struct ImportedFile {
        std::string path;
        std::uint64_t digest = 0;
    };
    // `lines` (at most kMaxSaleLines), read from `file`, become a new
    // purchase order free of taxes, to a vendor not chosen yet.
    void TakePurchaseOrderFile(const std::vector<SaleLine>& lines, const ImportedFile& file);
    // The file the sale's document was read from, given up by the sale once
    // the document is on the server; none when it was not read from one.
    std::optional<ImportedFile> ReleaseImportedFile();
    // `product` added again, at `quantity`, to the sale after a receipt; a
    // refused line leaves the pending quantity at 1.
    LineOutcome AddReceived(const ProductMatch& product, double quantity);
    // The last line taken back, as if never added (a kit that does not fit
    // whole); false when the sale has none.
    bool TakeBackLastLine();

    // What the server accepted of the document being sent, kept with the
    // sale so that a retry sends only the rest: its number for the
    // document, line n under its number `serverLine` with the quantity it
    // has now, line n's price, the document's closing.
    void AcceptDocumentNumber(const std::string& number);
    void AcceptLine(int n, const std::string& serverLine);
    void AcceptPrice(int n);
    void AcceptClose();

    // ---- the office: date, schedule, time clock, devices (sale/sale_office.cpp) ----

private:
    SaleState state_;
};

// The sale of the register in Reg(): the one its context holds. A context
// that holds none is given a new, empty sale here.
Sale& CurrentSale();

}  // namespace tarvo
