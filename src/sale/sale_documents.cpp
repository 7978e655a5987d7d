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
#include "data/sale_state.h"
#include "sale/sale.h"
#include "sale/tenders.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

SaleLine* LineAt(SaleState& s, int n) {
    if (n < 1 || n > s.gItemCount || n > kMaxSaleLines) return nullptr;
    return &s.gLines[static_cast<std::size_t>(n)];
}

void TakeLines(SaleState& s, const std::vector<SaleLine>& lines) {
    s.gItemCount = 0;
    for (const SaleLine& line : lines) {
        if (s.gItemCount >= kMaxSaleLines) break;
        s.gLines[static_cast<std::size_t>(++s.gItemCount)] = line;
    }
}

void ForgetServerDocument(SaleState& s) {
    s.gServerDocNumber.clear();
    s.gServerDocClosed = false;
}

}  // namespace

// ---- the header and the entry form ----

Sale::DocumentHeader Sale::Header() const {
    const SaleState& s = state_;
    return {s.gDocType,           s.gDocPriority, s.gDocDeliveryDate,  s.gDocCancelBackOrders, s.gDocSupplyMethod,
            s.gDocDeliveryMethod, s.gDocComment,  s.gDocVendorOrderNo, s.gDocCancelDate};
}

void Sale::TakeHeader(const DocumentHeader& header) {
    SaleState& s = state_;
    s.gDocType = header.type;
    s.gDocPriority = header.priority;
    s.gDocDeliveryDate = header.deliveryDate;
    s.gDocCancelBackOrders = header.cancelBackOrders;
    s.gDocSupplyMethod = header.supplyMethod;
    s.gDocDeliveryMethod = header.deliveryMethod;
    s.gDocComment = header.comment;
    s.gDocVendorOrderNo = header.vendorOrderNo;
    s.gDocCancelDate = header.cancelDate;
}

void Sale::TakeOrderHeader(const DocumentHeader& header) {
    TakeHeader(header);
    state_.gMode = RegisterMode::OrderEntry;
}

void Sale::OpenEntryPage(EntryPage page) { state_.gSearchKind = page; }

void Sale::CloseEntryPage() { state_.gSearchKind = EntryPage::None; }

void Sale::TakeLineKind(LineKind kind) { state_.gLineKind.assign(1, static_cast<char>(kind)); }

// ---- purchases, adjustments and orders ----

void Sale::StartPurchase() { state_.gPurchaseVendor.clear(); }

void Sale::TakeVendor(const std::string& vendor, bool taxExempt) {
    state_.gPurchaseVendor = vendor;
    if (taxExempt) state_.gTaxExempt[1] = state_.gTaxExempt[2] = state_.gTaxExempt[3] = true;
}

bool Sale::TakeAdjustmentReason(const std::string& reason) {
    const bool digit = reason.size() == 1 && reason[0] >= '1' && reason[0] <= '9';
    state_.gAdjustmentReason = digit ? reason : std::string();
    return digit;
}

void Sale::StartAdjustment() { state_.gMode = RegisterMode::Adjustment; }

void Sale::CancelDocument() { state_.gMode = gSettings.gHomeMode; }

void Sale::SettleOrder() {
    SaleState& s = state_;
    Invoice_Status(s);
    // (assign, not "= \"1\"": GCC 12 warns falsely of an overlapping copy there)
    if (s.gOrderKind != "1" && s.gOrderKind != "2") s.gOrderKind.assign(1, '1');
}

void Sale::AdjustmentSaved() {
    SaleState& s = state_;
    if (s.gAdjustmentDirection < 0) s.gSubtotal = -s.gSubtotal;
    s.gAdjustmentReason = PadRight(Trim(s.gAdjustmentReason).substr(0, 2), 2);
}

// ---- documents of the back office ----

void Sale::TakeFetchedDocument(const FetchedDocument& document) {
    SaleState& s = state_;
    TakeLines(s, document.lines);
    if (document.packing)
        s.gClientCode = document.party;
    else
        s.gPurchaseVendor = document.party;
    s.gFetchedDocNumber = document.number;
    ForgetServerDocument(s);
}

void Sale::StartFetchedCount(bool packing) {
    state_.gMode = packing ? RegisterMode::PackOrder : RegisterMode::ReceivePO;
}

void Sale::TakePurchaseOrderFile(const std::vector<SaleLine>& lines, const ImportedFile& file) {
    SaleState& s = state_;
    TakeLines(s, lines);
    s.gPurchaseVendor.clear();
    ForgetServerDocument(s);
    s.gImportedFile = file.path;
    s.gImportedDigest = file.digest;
    for (int k = 1; k <= 3; ++k) s.gTaxExempt[static_cast<std::size_t>(k)] = true;
    s.gMode = RegisterMode::NewPurchaseOrder;
    s.gPurchaseIsOrder = true;
}

std::optional<Sale::ImportedFile> Sale::ReleaseImportedFile() {
    SaleState& s = state_;
    if (s.gImportedFile.empty()) return std::nullopt;
    ImportedFile file{s.gImportedFile, s.gImportedDigest};
    s.gImportedFile.clear();
    return file;
}

LineOutcome Sale::AddReceived(const ProductMatch& product, const LineRequest& request) {
    const LineOutcome outcome = Add(product, request);
    if (!outcome.Added()) state_.gQuantity = 1;
    return outcome;
}

bool Sale::TakeBackLastLine() {
    SaleState& s = state_;
    if (s.gItemCount < 1 || s.gItemCount > kMaxSaleLines) return false;
    s.gLines[static_cast<std::size_t>(s.gItemCount)] = SaleLine{};
    --s.gItemCount;
    // The grid keeps the last lines in view.
    if (ReceiptView* view = View()) Receipt_KeepLastLines(*view, s.gItemCount);
    return true;
}

// ---- what the server accepted ----

void Sale::AcceptDocumentNumber(const std::string& number) { state_.gServerDocNumber = number; }

void Sale::AcceptLine(int n, const std::string& serverLine) {
    if (SaleLine* line = LineAt(state_, n)) {
        line->serverLine = serverLine;
        line->serverQuantity = line->quantity;
    }
}

void Sale::AcceptPrice(int n) {
    if (SaleLine* line = LineAt(state_, n)) line->priceSent = true;
}

void Sale::AcceptClose() { state_.gServerDocClosed = true; }

}  // namespace tarvo
