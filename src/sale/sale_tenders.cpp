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

SalePayment& Slot(SaleState& s, int n) { return s.gPayments[static_cast<std::size_t>(n)]; }

// An automatic line (exchange or change) as the next tender.
void AutoLine_Add(SaleState& s, const std::string& type, const std::string& description, Money amount) {
    const int m = ++s.gPaymentCount;
    SalePayment& p = Slot(s, m) = SalePayment{};
    p.type = type;
    p.description = description;
    p.amount = amount;
    s.gTenderLinesAdded = true;
}

}  // namespace

Sale::TenderOutcome Sale::AddTender(const TenderEntry& entry) {
    SaleState& s = state_;
    const Money balance = s.gBalanceDue;
    const bool refund = s.gRefund;
    const int n = ++s.gPaymentCount;
    SalePayment& p = Slot(s, n) = SalePayment{};
    p.type = entry.type;
    p.description = entry.description;
    p.amount = entry.amount;
    TenderOutcome out;
    out.slot = n;
    if (!entry.changeLines) return out;

    auto full = [&] {
        out.result = TenderOutcome::Result::ListFull;
        out.slot = 0;
        out.emptied = ClearTenders();
        return out;
    };
    Money exchange;
    if (entry.rate != 0) {
        if (s.gPaymentCount == kMaxTenders) return full();
        const std::optional<Money> product = Money::FromDouble(entry.amount.ToDouble() * entry.rate);
        if (!product) {
            --s.gPaymentCount;
            out.result = TenderOutcome::Result::OutOfRange;
            out.slot = 0;
            return out;
        }
        exchange = CentRoundUpWith(*product, Money::FromRaw(10));
        AutoLine_Add(s, entry.exchangeType, "Exchange", exchange);
    }
    const Money newBalance = CentRoundUpWith(balance - entry.amount - exchange, Money::FromRaw(10));
    if (refund ? newBalance > Money() : newBalance < Money()) {
        if (s.gPaymentCount == kMaxTenders) return full();
        AutoLine_Add(s, entry.changeType, entry.changeName, newBalance);
    }
    return out;
}

bool Sale::ClearTenders() {
    SaleState& s = state_;
    if (s.gCardInSale) return false;
    s.gPaymentCount = 0;
    s.gTenderLinesAdded = false;
    // The card fields stay: a slot is cleared whole when it is taken again.
    for (std::size_t i = 1; i < s.gPayments.size(); ++i) {
        SalePayment& p = s.gPayments[i];
        p.type.clear();
        p.description.clear();
        p.reference.clear();
        p.amount = Money();
    }
    return true;
}

bool Sale::RemoveLastTender() {
    SaleState& s = state_;
    const int n = s.gPaymentCount;
    if (n < 1 || Slot(s, n).entryKind != CardEntry::None || s.gCardInSale) return false;
    if (s.gTenderLinesAdded) {
        s.gPaymentCount = 0;
        s.gTenderLinesAdded = false;
    } else {
        --s.gPaymentCount;
    }
    return true;
}

Sale::CardTenderRemoval Sale::RemoveCardTender(int slot) {
    SaleState& s = state_;
    if (slot < 1 || slot > s.gPaymentCount || Slot(s, slot).entryKind != CardEntry::None)
        return CardTenderRemoval::None;
    if (slot != s.gPaymentCount && !s.gTenderLinesAdded) return CardTenderRemoval::NotLast;
    for (int k = slot; k <= s.gPaymentCount; ++k) Slot(s, k) = SalePayment{};
    s.gPaymentCount = static_cast<std::int16_t>(slot - 1);
    s.gTenderLinesAdded = false;
    return CardTenderRemoval::Removed;
}

void Sale::ApproveCard(int slot, const CardApproval& approval) {
    SaleState& s = state_;
    if (slot >= 0 && static_cast<std::size_t>(slot) < s.gPayments.size()) {
        SalePayment& p = Slot(s, slot);
        p.cardNumber = approval.number;
        p.cardExpiry = approval.expiry;
        p.cardHolder = approval.holder;
        p.cardData = approval.data;
        p.entryKind = approval.entry;
        p.reference = approval.reference;
    }
    s.gCardInSale = true;
}

bool Sale::SetTenderReference(const std::string& reference) {
    if (state_.gPaymentCount < 1) return false;
    Payment_SetReference(state_, reference);
    return true;
}

bool Sale::MarkRefund() {
    state_.gRefund = state_.gTotal < Money();
    return state_.gRefund;
}

Sale::PaidAmounts Sale::ReckonPaid() {
    SaleState& s = state_;
    s.gPaid = Money();
    for (int i = 1; i <= s.gPaymentCount; ++i) s.gPaid = CentRoundUp(s.gPaid + Slot(s, i).amount);
    const bool settled = s.gTotal >= Money() ? s.gPaid >= s.gTotal : s.gPaid <= s.gTotal;
    if (settled) {
        s.gChange = CentRoundUp(s.gPaid - s.gTotal);
        s.gBalanceDue = Money();
    } else {
        s.gBalanceDue = CentRoundUp(s.gTotal - s.gPaid);
        s.gChange = Money();
    }
    Invoice_Status(s);
    return {s.gPaid, s.gChange, s.gBalanceDue};
}

const std::string& Sale::UpdateInvoiceStatus() {
    Invoice_Status(state_);
    return state_.gInvoiceStatus;
}

void Sale::RefreshChange() {
    SaleState& s = state_;
    if (!s.gChange.IsZero()) s.gChange = s.gPaid - s.gTotal;
}

void Sale::KeepTendersAsSaved() {
    SaleState& s = state_;
    if (s.gPaymentCount > 0) Slot(s, s.gPaymentCount).amount = SavedTenderAmount(s, s.gPaymentCount);
}

void Sale::SetSuspendWaiting(bool waiting) { state_.gSuspended = waiting; }

void Sale::Recall(SaleState recalled) { state_ = std::move(recalled); }

}  // namespace tarvo
