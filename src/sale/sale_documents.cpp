// The sale's documents: the header of an order or purchase, the documents
// fetched from or read for the back office and what its server accepted,
// purchases and stock adjustments begun and given up.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/money.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

// Lines are numbered from 1. An n past the in-use count or the array bound gives null, so the
// Accept calls below then change nothing.
SaleLine* LineAt(SaleState& s, int n) {
    if (n < 1 || n > s.itemCount || n > kMaxSaleLines) return nullptr;
    return &s.lines[static_cast<std::size_t>(n)];
}

// Refills from slot 1 and drops any lines beyond kMaxSaleLines. For example, 5 lines give
// itemCount 5 in slots 1-5, and the slots above keep whatever they held.
void TakeLines(SaleState& s, const std::vector<SaleLine>& lines) {
    s.itemCount = 0;
    for (const SaleLine& line : lines) {
        if (s.itemCount >= kMaxSaleLines) break;
        s.lines[static_cast<std::size_t>(++s.itemCount)] = line;
    }
}

// A new document has nothing accepted by the server, so its number is cleared and its closing flag
// is reset.
void ForgetServerDocument(SaleState& s) {
    s.serverDocNumber.clear();
    s.serverDocClosed = false;
}

}  // namespace

// ---- the header and the entry form ----

Sale::DocumentHeader Sale::Header() const {
    const SaleState& s = state_;
    return {s.docType,           s.docPriority, s.docDeliveryDate,  s.docCancelBackOrders, s.docSupplyMethod,
            s.docDeliveryMethod, s.docComment,  s.docVendorOrderNo, s.docCancelDate};
}

void Sale::TakeHeader(const DocumentHeader& header) {
    SaleState& s = state_;
    s.docType = header.type;
    s.docPriority = header.priority;
    s.docDeliveryDate = header.deliveryDate;
    s.docCancelBackOrders = header.cancelBackOrders;
    s.docSupplyMethod = header.supplyMethod;
    s.docDeliveryMethod = header.deliveryMethod;
    s.docComment = header.comment;
    s.docVendorOrderNo = header.vendorOrderNo;
    s.docCancelDate = header.cancelDate;
}

void Sale::TakeOrderHeader(const DocumentHeader& header) {
    TakeHeader(header);
    state_.mode = RegisterMode::OrderEntry;
}

void Sale::OpenEntryPage(EntryPage page) { state_.searchKind = page; }

void Sale::CloseEntryPage() { state_.searchKind = EntryPage::None; }

// The LineKind value is stored as a one-character string.
void Sale::TakeLineKind(LineKind kind) { state_.lineKind.assign(1, static_cast<char>(kind)); }

// ---- purchases, adjustments and orders ----

void Sale::StartPurchase() { state_.purchaseVendor.clear(); }

void Sale::TakeVendor(const std::string& vendor, bool taxExempt) {
    state_.purchaseVendor = vendor;
    // Only taxes 1-3 are set. Without taxExempt the earlier exemptions stay as they were and are
    // not cleared.
    if (taxExempt) state_.taxExempt[1] = state_.taxExempt[2] = state_.taxExempt[3] = true;
}

bool Sale::TakeAdjustmentReason(const std::string& reason) {
    // The reason must be exactly one character from '1' to '9'. "12", "0" and the empty string all
    // fail and leave the reason empty.
    const bool digit = reason.size() == 1 && reason[0] >= '1' && reason[0] <= '9';
    state_.adjustmentReason = digit ? reason : std::string();
    return digit;
}

void Sale::StartAdjustment() { state_.mode = RegisterMode::Adjustment; }

// Only the mode changes, to the settings' home mode. The other fields wait for the sale start.
void Sale::CancelDocument() { state_.mode = gSettings.gHomeMode; }

void Sale::SettleOrder() {
    SaleState& s = state_;
    // The status is recomputed from what was paid before the kind is settled. Any kind other than
    // "1" or "2" then becomes "1".
    Invoice_Status(s);
    // (assign, not "= \"1\"": GCC 12 warns falsely of an overlapping copy there)
    if (s.orderKind != "1" && s.orderKind != "2") s.orderKind.assign(1, '1');
}

void Sale::AdjustmentSaved() {
    SaleState& s = state_;
    // A shortage (direction below 0) stores the subtotal negated, so 12.50 becomes -12.50. An
    // overage or 0 keeps the sign.
    if (s.adjustmentDirection < 0) s.subtotal = -s.subtotal;
    // The reason is trimmed, cut to two characters and padded right to width 2, so a one-digit
    // reason fills both columns.
    s.adjustmentReason = PadRight(Trim(s.adjustmentReason).substr(0, 2), 2);
}

// ---- documents of the back office ----

void Sale::TakeFetchedDocument(const FetchedDocument& document) {
    SaleState& s = state_;
    TakeLines(s, document.lines);
    // A packing order's party is the client and a received purchase order's party is the vendor.
    // The other field is left as it was.
    if (document.packing)
        s.clientCode = document.party;
    else
        s.purchaseVendor = document.party;
    s.fetchedDocNumber = document.number;
    // The fetched number is kept apart from the server's document number. That number starts
    // empty, so the whole document is sent.
    ForgetServerDocument(s);
}

void Sale::StartFetchedCount(bool packing) {
    state_.mode = packing ? RegisterMode::PackOrder : RegisterMode::ReceivePO;
}

void Sale::TakePurchaseOrderFile(const std::vector<SaleLine>& lines, const ImportedFile& file) {
    SaleState& s = state_;
    TakeLines(s, lines);
    s.purchaseVendor.clear();
    ForgetServerDocument(s);
    s.importedFile = file.path;
    s.importedDigest = file.digest;
    // Taxes 1-3 are exempted, and slot 0 is not touched.
    for (int k = 1; k <= 3; ++k) s.taxExempt[static_cast<std::size_t>(k)] = true;
    s.mode = RegisterMode::NewPurchaseOrder;
    s.purchaseIsOrder = true;
}

std::optional<Sale::ImportedFile> Sale::ReleaseImportedFile() {
    SaleState& s = state_;
    // An empty path means no file. The digest is only ever returned together with a path.
    if (s.importedFile.empty()) return std::nullopt;
    ImportedFile file{s.importedFile, s.importedDigest};
    // Clearing the path makes a second call return none, so the file is given up only once.
    s.importedFile.clear();
    return file;
}

LineOutcome Sale::AddReceived(const ProductMatch& product, const LineRequest& request) {
    const LineOutcome outcome = Add(product, request);
    // The pending quantity goes back to 1 only on refusal. On success, the added line has already
    // used up the pending entry.
    if (!outcome.Added()) state_.quantity = 1;
    return outcome;
}

bool Sale::TakeBackLastLine() {
    SaleState& s = state_;
    // The upper bound keeps the index inside the array even if itemCount were past it.
    if (s.itemCount < 1 || s.itemCount > kMaxSaleLines) return false;
    // The slot is reset to an empty line so that none of its fields carry into a later line.
    s.lines[static_cast<std::size_t>(s.itemCount)] = SaleLine{};
    --s.itemCount;
    // The grid keeps the last lines in view.
    SaleEvents().Sale_LinesMoved(*this, LinesMoved::NewestTaken, 0);
    return true;
}

// ---- what the server accepted ----

void Sale::AcceptDocumentNumber(const std::string& number) { state_.serverDocNumber = number; }

void Sale::AcceptLine(int n, const std::string& serverLine) {
    if (SaleLine* line = LineAt(state_, n)) {
        line->serverLine = serverLine;
        // The quantity as of now is recorded as accepted, so a later quantity change can be told
        // apart from what the server holds.
        line->serverQuantity = line->quantity;
    }
}

void Sale::AcceptPrice(int n) {
    if (SaleLine* line = LineAt(state_, n)) line->priceSent = true;
}

void Sale::AcceptClose() { state_.serverDocClosed = true; }

}  // namespace tarvo
