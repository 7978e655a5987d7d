// The sale in progress as one object: its lines, tenders, totals and
// document header, changed through methods that take their inputs and give
// back their outcome. The register holds the one sale in its context
// (RegisterContext::sale) and hands it to what works on it.
//
// The sale owns its fields, a SaleState (sale/sale_state.h): code reads them
// through Sale::State() and changes them through the methods below. The
// receipt grid's scroll and highlight are the register's (ReceiptView,
// kernel/register_context.h), not the sale's: the sale draws nothing, it
// reports how its lines moved (SaleObserver::Sale_LinesMoved) and the
// register redraws its grid for the sale it holds, and for no other. A Sale is not copied: it is handed by reference,
// and what waits on a server keeps the reference of the sale it works on.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/lookups.h"
#include "kernel/line_request.h"
#include "sale/sale_state.h"
#include "sale/totals.h"

namespace tarvo {

// What waits on a device for a sale (the scale's weight) holds it weakly
// (weak_from_this()): a sale that has ended is asked nothing. A sale that
// may wait is held by a shared pointer, as the register holds its own.
class Sale : public std::enable_shared_from_this<Sale> {
public:
    // An empty sale: no lines, no tenders, no document.
    Sale() = default;
    Sale(const Sale&) = delete;
    Sale& operator=(const Sale&) = delete;

    // The sale's fields, to read.
    const SaleState& State() const { return state_; }
    // The fields to change around the sale's methods, for a test that sets a
    // sale up. The program changes the sale only through its methods:
    // tools/check_sale_refs.py counts the calls in src/, and they stay 0.
    SaleState& MutableState() { return state_; }

    // The number of lines (1..LineCount() are in use).
    int LineCount() const { return state_.itemCount; }
    // Line n, 1..LineCount().
    const SaleLine& Line(int n) const { return state_.lines[static_cast<std::size_t>(n)]; }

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
    // With the store checking stock online, the product of the line added
    // is the one the prompt line's price change works on.
    // While the request says the payment page is open the answer is
    // PaymentPageOpen and nothing changes: the caller closes the page and
    // asks again (Line_AddPending). A line sold at the request's manual price
    // says so (LineOutcome::manualPriceUsed): the caller gives up its
    // pending price. The line is reported to the register
    // (Sale_LinesMoved), which brings it into sight when it holds the sale.
    // The sale tells the cashier nothing itself: a refusal's text, a price
    // or stock found, the void mode's end are in the outcome and reported
    // (Sale_LineAnswered, Sale_LinesMoved), and the register shows them for
    // its own sale only.
    LineOutcome Add(const ProductMatch& product, const LineRequest& request);
    // The same for a component of the kit just added: the cashier's pending
    // entry stays as it is for the next product.
    LineOutcome AddKitComponent(const ProductMatch& product, const LineRequest& request);
    // The scale's weight for the pending request: the line is added for the
    // product that asked for it (whatever was looked up since) with the
    // weight as its quantity, and the request ends. A weight of 0 or less
    // ends the request with "Scale Is at Zero, Try Again". Refused with no
    // message when no request is pending.
    // `entry`: the request the weight was asked with (its manual price,
    // payment page and client); its quantity and kind are the scale's and
    // the waiting product's.
    LineOutcome AddWeighed(double weight, const LineRequest& entry = {});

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

    // The lines changed in place: reported (LinesMoved::Changed), and the
    // register's grid shows them from its top line on, no line selected,
    // when the register holds this sale.
    void ShowLines();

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
    // The salesperson (row of the salesperson table) the sale is credited to;
    // after a new salesperson file was loaded, the row found again there, 0
    // when no longer on file.
    void TakeSalesperson(std::int32_t index);
    // The tenders entered so far count no more: the lines under them changed.
    void ForgetTenders();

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
    // sale discount, no lines, the default taxes; the register's receipt
    // from line 1 with no line selected.
    void ResetCounters();
    // What the sale before left behind goes for a new one: the case letter,
    // a pending weight request, the card, the reference, the back office's
    // and the imported document, the client's price level and
    // the return and exchange modifiers. The order document starts from the
    // store's defaults, delivered on `businessDate`.
    void StartAfresh(const std::string& businessDate);
    // Every line and tender slot emptied, the entry form's page and the
    // salesperson forgotten.
    void ClearLinesAndTenders();
    // The sale holds no lines (their slots keep what they held until the
    // next start).
    void DropLines();
    // The register mode becomes `mode`; the one-shot modifiers stay.
    void EnterMode(RegisterMode mode);
    // The stock count ends and the register mode becomes `mode`.
    void EndStockCount(RegisterMode mode);
    // A purchase (a purchase order when `purchaseOrder`) begins.
    void EnterPurchase(bool purchaseOrder);
    // The direction of the stock adjustment about to be prepared: -1
    // shortage, +1 overage.
    void ChooseAdjustment(std::int16_t direction);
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
    // Totals `r` (computed from the sale as it is now) become the sale's:
    // the lines' extensions, the subtotal, taxes and total, nothing due yet,
    // a settled sale's change brought up to date. The observer is told
    // (Sale_TotalsChanged), and the register shows them when the sale is its
    // own; the sale draws nothing.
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

    // The count panels keep their stock-count flag in the sale's fields; the
    // register shows them (Physical_Activate(sale), sale/sale_shown.h).
    // The sale counts stock.
    void StartCount();
    // The sale counts stock for a price change, and the product the last
    // change acted on is asked anew.
    void StartPriceChange();

    // ---- tenders, the save and suspend (sale/sale_tenders.cpp) ----
    // A tender as a payment key takes it: its type, its payment kind's name
    // and its amount, with, for a type that gives them (change mode 1), the
    // automatic "Exchange" line at the type's rate (none when the rate is 0)
    // and the change line for what it pays over the balance.
    struct TenderEntry {
        std::string type;
        std::string description;
        Money amount;
        bool changeLines = false;
        double rate = 0;
        std::string exchangeType, changeType, changeName;
    };
    struct TenderOutcome {
        enum class Result {
            Taken,       // the tender is in `slot`, its automatic lines after it
            ListFull,    // no room for an automatic line: the list was emptied
            OutOfRange,  // the rate takes the amount out of range: not taken
        } result = Result::Taken;
        int slot = 0;          // the tender's slot when taken
        bool emptied = false;  // ListFull emptied the list (no card posted)
    };
    // The tender taken as the sale's next one, against the balance due and
    // the refund mark as they are (MarkRefund). The caller has checked that
    // a slot is free.
    TenderOutcome AddTender(const TenderEntry& entry);
    // The tender list emptied, unless a card is posted in the sale (false
    // then). A slot's card fields stay until the slot is taken again.
    bool ClearTenders();
    // The last tender taken back, never a card's; after an automatic line,
    // the whole list. False when nothing was removed.
    bool RemoveLastTender();
    enum class CardTenderRemoval { Removed, None, NotLast };
    // The unapproved card tender in `slot` removed with the automatic lines
    // after it; an earlier tender always stays (NotLast: it is no longer the
    // last one and was left in the sale).
    CardTenderRemoval RemoveCardTender(int slot);
    // What an approval writes into its card tender (never the track).
    struct CardApproval {
        CardEntry entry = CardEntry::None;
        std::string number, expiry, holder, data, reference;
    };
    // The approval written into tender `slot`; a card is posted in the sale.
    void ApproveCard(int slot, const CardApproval& approval);
    // The payment reference typed for the newest tender; false when there
    // is no tender.
    bool SetTenderReference(const std::string& reference);
    // Whether the sale is a refund (its total below zero), kept as the mark
    // the tenders are taken by.
    bool MarkRefund();
    struct PaidAmounts {
        Money paid, change, balanceDue;
    };
    // Paid, change, balance due and the invoice status recomputed from the
    // tenders (CentRoundUp each).
    PaidAmounts ReckonPaid();
    // The invoice status alone: "4" paid in full, "1" nothing paid, "2"
    // partly.
    const std::string& UpdateInvoiceStatus();
    // A sale paid in full whose change shows: the change as paid less total.
    void RefreshChange();
    // The sale is in the files: its last tender is kept net of the change,
    // as saved.
    void KeepTendersAsSaved();
    // Whether a sale waits in this terminal's suspended-sale file.
    void SetSuspendWaiting(bool waiting);
    // The sale recalled from the suspended-sale file replaces this one's
    // fields whole.
    void Recall(SaleState recalled);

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
    // The reason typed for the stock adjustment about to begin: a digit 1-9
    // is kept, true; anything else leaves none, false.
    bool TakeAdjustmentReason(const std::string& reason);
    // A stock adjustment begun, its reason given (adjustment mode).
    void StartAdjustment();
    // A purchase or an adjustment given up: the sale goes back to the
    // register's home mode; the sale start clears the rest.
    void CancelDocument();
    // Before an order's records are built: its status from what was paid and
    // its kind a client order unless it is a store order.
    void SettleOrder();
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
    // `product` added again to the sale after a receipt, as `request` (the
    // cashier's pending entry at the quantity received) asks; a refused line
    // leaves the pending quantity at 1.
    LineOutcome AddReceived(const ProductMatch& product, const LineRequest& request);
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
    // A scheduled send fell due while the register was busy (a sale under
    // way, a session running): it runs when the sale ends, as what it is:
    // `shown` for one the cashier sees (a fixed-time session), else hidden
    // in the background. A shown one noted with a hidden one runs shown.
    void NoteSendPending(bool shown);
    // The pending send taken: how it runs, None when none was noted. None is
    // pending after.
    PendingSend TakeSendPending();
    // The scale's pending request ends (answered, refused or dropped): no
    // product waits for a weight, and the quantity set aside for the weight
    // goes back to 1.
    void EndScaleRequest();
    // A line of a stored purchase: `product` as `request` (the cashier's
    // pending entry as a product line, at the purchase's quantity) asks.
    // Refused, the cashier's pending quantity is kept for the next entry.
    LineOutcome AddPurchased(const ProductMatch& product, const LineRequest& request);

private:
    SaleState state_;
};

// The sale of the register in Reg(): the one its context holds. A context
// that holds none is given a new, empty sale here.
Sale& CurrentSale();

}  // namespace tarvo
