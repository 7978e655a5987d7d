// The sale's tenders, the marks its save leaves and its suspend and recall:
// the fields behind the payment page, the card dialogue, the save and the
// suspended-sale file. What is shown of them is the callers' (sale/tenders,
// card/card_payments, sale/sale_save, sale/suspend).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/money.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/tenders.h"

namespace tarvo {

namespace {

// Tender n is kept in slot n, so paymentCount is also the last slot in use.
SalePayment& Slot(SaleState& s, int n) { return s.payments[static_cast<std::size_t>(n)]; }

// An automatic line (exchange or change) as the next tender.
void AutoLine_Add(SaleState& s, const std::string& type, const std::string& description, Money amount) {
    // The count is raised first, so the line takes the next free slot. The slot is reset whole,
    // dropping any card fields ClearTenders left. tenderLinesAdded marks that the list now holds
    // lines made from earlier tenders.
    const int m = ++s.paymentCount;
    SalePayment& p = Slot(s, m) = SalePayment{};
    p.type = type;
    p.description = description;
    p.amount = amount;
    s.tenderLinesAdded = true;
}

}  // namespace

// Balance and refund are read before the tender is stored, so the change line is reckoned from the
// balance as it was. Without changeLines only the tender is added and its slot returned.
Sale::TenderOutcome Sale::AddTender(const TenderEntry& entry) {
    SaleState& s = state_;
    const Money balance = s.balanceDue;
    const bool refund = s.refund;
    const int n = ++s.paymentCount;
    SalePayment& p = Slot(s, n) = SalePayment{};
    p.type = entry.type;
    p.description = entry.description;
    p.amount = entry.amount;
    TenderOutcome out;
    out.slot = n;
    if (!entry.changeLines) return out;

    // When an automatic line finds the list full, every tender is emptied (unless a card is in the
    // sale, which ClearTenders refuses) and slot 0 is reported.
    auto full = [&] {
        out.result = TenderOutcome::Result::ListFull;
        out.slot = 0;
        out.emptied = ClearTenders();
        return out;
    };
    Money exchange;
    if (entry.rate != 0) {
        if (s.paymentCount == kMaxTenders) return full();
        const std::optional<Money> product = Money::FromDouble(entry.amount.ToDouble() * entry.rate);
        // An exchange that does not fit takes back the tender just counted by lowering the count
        // again.
        if (!product) {
            --s.paymentCount;
            out.result = TenderOutcome::Result::OutOfRange;
            out.slot = 0;
            return out;
        }
        exchange = CentRoundUpWith(*product, Money::FromRaw(10));
        AutoLine_Add(s, entry.exchangeType, "Exchange", exchange);
    }
    // Example: balance 10.00, tender 20.00, no exchange: the new balance is -10.00, below zero for
    // a sale, so a change line of -10.00 follows. In a refund only a positive remainder gives one.
    const Money newBalance = CentRoundUpWith(balance - entry.amount - exchange, Money::FromRaw(10));
    if (refund ? newBalance > Money() : newBalance < Money()) {
        if (s.paymentCount == kMaxTenders) return full();
        AutoLine_Add(s, entry.changeType, entry.changeName, newBalance);
    }
    return out;
}

bool Sale::ClearTenders() {
    SaleState& s = state_;
    if (s.cardInSale) return false;
    s.paymentCount = 0;
    s.tenderLinesAdded = false;
    // The card fields stay: a slot is cleared whole when it is taken again.
    for (std::size_t i = 1; i < s.payments.size(); ++i) {
        SalePayment& p = s.payments[i];
        p.type.clear();
        p.description.clear();
        p.reference.clear();
        p.amount = Money();
    }
    return true;
}

// A card as the last tender, or any card in the sale, blocks removal. Automatic lines depend on
// the tenders before them, so with them the count drops to zero.
bool Sale::RemoveLastTender() {
    SaleState& s = state_;
    const int n = s.paymentCount;
    if (n < 1 || Slot(s, n).entryKind != CardEntry::None || s.cardInSale) return false;
    if (s.tenderLinesAdded) {
        s.paymentCount = 0;
        s.tenderLinesAdded = false;
    } else {
        --s.paymentCount;
    }
    return true;
}

// Example: four tenders with automatic lines, slot 2: slots 2 to 4 are reset and the count becomes
// 1. Without automatic lines only the last slot may go, else NotLast.
Sale::CardTenderRemoval Sale::RemoveCardTender(int slot) {
    SaleState& s = state_;
    if (slot < 1 || slot > s.paymentCount || Slot(s, slot).entryKind != CardEntry::None) return CardTenderRemoval::None;
    if (slot != s.paymentCount && !s.tenderLinesAdded) return CardTenderRemoval::NotLast;
    for (int k = slot; k <= s.paymentCount; ++k) Slot(s, k) = SalePayment{};
    s.paymentCount = static_cast<std::int16_t>(slot - 1);
    s.tenderLinesAdded = false;
    return CardTenderRemoval::Removed;
}

// The fields are copied only for a slot within the array, but cardInSale is set in every case,
// which then blocks ClearTenders and RemoveLastTender.
void Sale::ApproveCard(int slot, const CardApproval& approval) {
    SaleState& s = state_;
    if (slot >= 0 && static_cast<std::size_t>(slot) < s.payments.size()) {
        SalePayment& p = Slot(s, slot);
        p.cardNumber = approval.number;
        p.cardExpiry = approval.expiry;
        p.cardHolder = approval.holder;
        p.cardData = approval.data;
        p.entryKind = approval.entry;
        p.reference = approval.reference;
    }
    s.cardInSale = true;
}

bool Sale::SetTenderReference(const std::string& reference) {
    if (state_.paymentCount < 1) return false;
    Payment_SetReference(state_, reference);
    return true;
}

bool Sale::MarkRefund() {
    state_.refund = state_.total < Money();
    return state_.refund;
}

// Each addition is rounded. A positive total is settled once paid reaches it, a negative one once
// paid falls to it: total 25.00 with 30.00 paid gives change 5.00; with 20.00 paid, 5.00 is due.
Sale::PaidAmounts Sale::ReckonPaid() {
    SaleState& s = state_;
    s.paid = Money();
    for (int i = 1; i <= s.paymentCount; ++i) s.paid = CentRoundUp(s.paid + Slot(s, i).amount);
    const bool settled = s.total >= Money() ? s.paid >= s.total : s.paid <= s.total;
    if (settled) {
        s.change = CentRoundUp(s.paid - s.total);
        s.balanceDue = Money();
    } else {
        s.balanceDue = CentRoundUp(s.total - s.paid);
        s.change = Money();
    }
    Invoice_Status(s);
    return {s.paid, s.change, s.balanceDue};
}

const std::string& Sale::UpdateInvoiceStatus() {
    Invoice_Status(state_);
    return state_.invoiceStatus;
}

// Change is reckoned again only when some is already owed, and without rounding.
void Sale::RefreshChange() {
    SaleState& s = state_;
    if (!s.change.IsZero()) s.change = s.paid - s.total;
}

void Sale::KeepTendersAsSaved() {
    SaleState& s = state_;
    if (s.paymentCount > 0) Slot(s, s.paymentCount).amount = SavedTenderAmount(s, s.paymentCount);
}

void Sale::SetSuspendWaiting(bool waiting) { state_.suspended = waiting; }

void Sale::Recall(SaleState recalled) { state_ = std::move(recalled); }

}  // namespace tarvo
