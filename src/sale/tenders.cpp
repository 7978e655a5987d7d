/*
 * Builds the list of payment kinds from the configured payment types, labels the payment soft
 * keys, and turns a payment key press into a tender on the sale. Payment_Setup fills the shared
 * gTender list that PaymentKindName and CodeListed search later. Payment_Process screens out modes
 * and states that take no tender, reads and limits any typed amount, and routes card keys to the
 * card dialogues. Otherwise Tender_Amount picks the amount, Tender_Entry builds the tender, and
 * Sale::AddTender takes it. Every path that changes tenders ends in Tender_Finish, which redraws
 * the tender rows, change and balance through Payment_Display and Change_Display.
 */
#include "sale/tenders.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_grid.h"

namespace tarvo {

// Holds the payment-kind list in 1-based parallel arrays (code, name, drawer flag) up to
// gPaymentListCount, plus the gCardPosting flag.
TenderState gTender;

namespace {

constexpr const char* kAmountPattern = "$###,##0.00";
// The code given to the "Sales on Credit" entry that Payment_Setup always appends last.
constexpr int kCreditCode = 24;
constexpr const char* kCrLf = "\r\n";

// Rows 7 onward show tenders, row 10 shows the change and row 11 shows the balance due.
ControlId Title(int row) { return ControlId{Control::Tr_Title, row}; }
ControlId Amount(int row) { return ControlId{Control::Tr_Amount, row}; }

// The index is used as given, 1-based, into the configured payment types.
const PaymentType& TypeAt(int index) { return gSettings.PaymentTypes[static_cast<std::size_t>(index)]; }

// "Name1 Name2" with the trailing blanks removed.
std::string TypeName(const PaymentType& t) { return std::string(TrimRightView(t.Name1 + " " + t.Name2)); }

bool IsChangeModeOne(const PaymentType& t) { return Num_Val(t.ChangeMode) == 1; }

// Two type codes are the same numerically when both are numbers, else as text.
bool SameCode(const std::string& a, const std::string& b) {
    // With numeric parsing, "02" matches "2"; two texts that are not both numbers must match
    // exactly.
    const std::optional<double> x = Num_ReadStrict(a), y = Num_ReadStrict(b);
    if (x && y) return *x == *y;
    return a == b;
}

bool CodeListed(const std::string& code) {
    // Unlike SameCode, this compares codes as plain text.
    for (int j = 1; j <= gTender.gPaymentListCount; ++j)
        if (gTender.gPaymentListCode[static_cast<std::size_t>(j)] == code) return true;
    return false;
}

void ListAdd(const std::string& code, const std::string& name, bool drawer) {
    TenderState& t = gTender;
    // The count rises first, so entries fill slots 1 to count. Callers keep the count within the
    // arrays.
    const auto k = static_cast<std::size_t>(++t.gPaymentListCount);
    t.gPaymentListCode[k] = code;
    t.gPaymentListName[k] = name;
    t.gPaymentListDrawer[k] = drawer;
}

void TenderRows_Clear() {
    for (int row = 7; row <= 9; ++row) {
        Screen().SetText(Title(row), "");
        Screen().SetText(Amount(row), "");
    }
}

// The tender list emptied, unless a card is posted in the sale.
void Tenders_Clear(Sale& sale) {
    // When a card is posted, ClearTenders refuses and the rows on screen are left as they are.
    if (sale.ClearTenders()) TenderRows_Clear();
}

// The name of the first payment kind whose code is `type`, else "".
std::string PaymentKindName(const std::string& type) {
    for (int j = 1; j <= gTender.gPaymentListCount; ++j) {
        const auto k = static_cast<std::size_t>(j);
        if (SameCode(gTender.gPaymentListCode[k], type)) return gTender.gPaymentListName[k];
    }
    return "";
}

// The end of every tender key: the tenders shown, the Total key refreshed,
// the payment reference asked for when the type wants one.
void Tender_Finish(Sale& sale, int index) {
    Payment_Display(sale);
    Total_Activate(sale);
    if (TypeAt(index).PromptReference == "1") {
        MessageLine_Show(Msg(Message::EnterPaymentReferenceInformation), 0);
        // A reference prompt starts from an empty entry box; the message stays up with 0 seconds.
        Screen().SetText(kEntryBox, "");
        Prompt().PromptInCIA_Show(8);
    }
    EntryBox_Reset();
}

// Name of the first payment type whose code is `changeType`, else "Change".
std::string ChangeLineName(const std::string& changeType) {
    for (int j = 1; j <= kMaxPaymentListEntries; ++j) {
        const PaymentType& t = TypeAt(j);
        if (Trim(t.Number).empty()) continue;
        // The card type must match the text exactly; types with a blank Number are skipped.
        if (t.CardType == changeType) return TypeName(t);
    }
    return "Change";
}

void ChangeRow_Show(Money amount) {
    const std::string t = amount.Format(kAmountPattern);
    Screen().SetText(Amount(10), t);
    MessageLine_Show(Msg(Message::Change) + " " + t, 0);
}

bool NoTenderMode(const SaleState& s) {
    // Order entry of kind "2" and each purchasing or stock mode take no tender: the key only
    // empties the entry box.
    if (s.mode == RegisterMode::OrderEntry && s.orderKind == "2") return true;
    switch (s.mode) {
    case RegisterMode::PurchaseOrder:
    case RegisterMode::Purchase:
    case RegisterMode::Adjustment:
    case RegisterMode::ReceivePO:
    case RegisterMode::NewPurchaseOrder:
    case RegisterMode::PackOrder: return true;
    default: return false;
    }
}

}  // namespace

void Payment_Setup() {
    TenderState& t = gTender;
    // The card-posting flag survives the reset so that a pending card post is not lost.
    const bool posting = t.gCardPosting;
    t = TenderState{};
    t.gCardPosting = posting;
    // The types fill at most 22 entries so that "Sales on Credit" always fits.
    constexpr int kTypeEntries = kMaxPaymentListEntries - 1;
    bool full = false;
    auto add = [&](int type, const std::string& code, const std::string& name, bool drawer) {
        // With N list slots, types fill at most N-1 of them. The full list is logged once, naming
        // the first type left out.
        if (t.gPaymentListCount >= kTypeEntries) {
            if (!full)
                ProgramLog().Write(1, "Payment list full at " + std::to_string(kMaxPaymentListEntries) +
                                          " entries: payment type " + std::to_string(type) + " and later not listed");
            full = true;
            return;
        }
        ListAdd(code, name, drawer);
    };
    for (int i = 1; i <= kMaxPaymentListEntries; ++i) {
        const PaymentType& p = TypeAt(i);
        if (Trim(p.Number).empty()) continue;
        add(i, p.CardType, TypeName(p), p.Active == "1");
        // A change-mode "1" type also lists its exchange code, once, however many types share that
        // code.
        if (p.ChangeMode == "1" && !CodeListed(p.Code)) add(i, p.Code, Msg(Message::Exchange), false);
    }
    ListAdd(std::to_string(kCreditCode), Msg(Message::SalesOnCredit), false);
}

void PaymentButtons_Show() {
    Prompt().Caption_Reset();
    ScreenModel& screen = Screen();
    const std::uint32_t colour = ColourValue(gSettings.gPaymentKeyColour);
    // Every key is first given the payment colour and an empty caption, so a key not claimed below
    // ends up disabled.
    for (int k = 1; k <= 24; ++k) {
        screen.SetBackColour(SoftKey(k), colour);
        screen.SetCaption(SoftKey(k), "");
    }
    for (int i = 1; i <= 24; ++i) {
        const double n = Num_Val(TypeAt(i).Number);
        if (!(n > 0)) continue;
        // A type's Number picks its key only when Num_ToInteger accepts it within 1 to 24.
        const auto key = Num_ToInteger(n, 1, 24);
        if (!key) continue;
        const PaymentType& t = TypeAt(static_cast<int>(*key));
        screen.SetCaption(SoftKey(static_cast<int>(*key)), t.Name1 + kCrLf + t.Name2);
    }
    for (int k = 1; k <= 24; ++k) screen.SetEnabled(SoftKey(k), !Trim(screen.Caption(SoftKey(k))).empty());
    // Key 24 removes the last tender, so it stays enabled even without a caption.
    screen.SetEnabled(SoftKey(24), true);
}

namespace {

// The amount a tender of `type` takes: what was typed, or the type's fixed
// amount, or the balance, as the type's change mode allows. A typed refund
// shows its sign in the entry box.
Money Tender_Amount(const PaymentType& type, const std::optional<Money>& typed, const std::string& entry, bool refund,
                    Money balance) {
    const bool asIs = Num_Val(type.AmountAsIs) != 0;
    const bool modeOne = IsChangeModeOne(type);
    Money amount;
    if (typed) {
        Money v = *typed;
        // A refund turns a positive typed amount negative and shows the sign in the entry box.
        if (refund && v > Money()) {
            v = -v;
            Screen().SetText(kEntryBox, "-" + entry);
        }
        // An amount short of the balance, or any amount on an as-is type, is taken unchanged. An
        // overpayment is taken whole only when the change mode is blank or 1; otherwise it is cut
        // to the balance. With a balance of 20.00 and 50.00 typed, mode blank takes 50.00 and mode
        // 2 takes 20.00.
        if (asIs || (refund ? v >= balance : v < balance))
            amount = v;
        else
            amount = (Trim(type.ChangeMode).empty() || modeOne) ? v : balance;
    } else {
        const Money fixed = type.Amount;
        // An untyped tender on a type with no fixed amount pays the balance.
        if (fixed.IsZero())
            amount = balance;
        else if (asIs)
            amount = refund ? -fixed : fixed;
        else if (refund ? fixed >= balance : fixed < balance)
            amount = fixed;
        else
            amount = modeOne ? fixed : balance;
    }
    return amount;
}

// The tender of payment type `type` for `amount`, with the exchange and
// change lines of a change-mode-one type.
Sale::TenderEntry Tender_Entry(const PaymentType& type, Money amount) {
    Sale::TenderEntry e;
    e.type = type.CardType;
    e.description = PaymentKindName(type.CardType);
    e.amount = amount;
    // Only change-mode-one types carry a rate, exchange code and change line; other tenders leave
    // these fields at their defaults.
    e.changeLines = IsChangeModeOne(type);
    if (e.changeLines) {
        e.rate = type.Rate;
        e.exchangeType = type.Code;
        e.changeType = type.ChangeType;
        e.changeName = ChangeLineName(type.ChangeType);
    }
    return e;
}

}  // namespace

void Payment_Process(Sale& sale, int index) {
    if (index < 1 || index > 24) return;
    const SaleState& s = sale.State();
    const PaymentType& type = TypeAt(index);

    if (NoTenderMode(s)) {
        EntryBox_Reset();
        return;
    }
    // Outside the totals view, the key shows the summary and clears the tenders without taking a
    // tender.
    if (gReg.gReceiptAreaContent != ReceiptAreaContent::Totals) {
        Summary_Show(s);
        Tenders_Clear(sale);
        Tender_Finish(sale, index);
        return;
    }
    // Key 24 removes the last tender (never a card); after an automatic line
    // the whole list goes.
    if (index == 24) {
        sale.RemoveLastTender();
        Tender_Finish(sale, index);
        return;
    }
    // The keyed-card key.
    if (gSettings.gCardEnabled && index == 23) {
        // A zero balance makes the keyed-card key do nothing. A second card in one sale gets the
        // second-card response instead.
        if (!s.balanceDue.IsZero()) {
            if (!s.cardInSale) {
                Screen().SetText(kEntryBox, "");
                Prompt().Credit_Card_PromptCardNumber();
            } else {
                Cards().Credit_Card_Display_Response(CardStatus::SecondCard);
            }
        }
        return;
    }
    // An order-entry sale of kind "1", non-negative, document type 1 and with a negative
    // minimum-paid setting takes no tender: the list is cleared instead.
    if (s.mode == RegisterMode::OrderEntry && s.orderKind == "1" && s.total >= Money() && Num_Val(s.docType) == 1 &&
        Num_Val(gSettings.gOrderMinPaidPercent) < 0) {
        Tenders_Clear(sale);
        Tender_Finish(sale, index);
        return;
    }
    const bool refund = sale.MarkRefund();
    // A sale already settled in its own direction ignores the key and leaves the entry box as
    // typed.
    if (s.balanceDue.IsZero() && (refund ? s.paid <= s.total : s.paid >= s.total)) return;

    const std::string entry = Screen().Text(kEntryBox);
    std::optional<Money> typed;
    if (!entry.empty()) {
        // A typed tender is an amount like any other the register takes:
        // "5..0", "5,00", "1e3" or "$5" are no amount, not $5.00.
        typed = PlainAmount_Read(entry);
        // Typed amounts above Money::FromUnits(100000) are refused, as are unreadable ones.
        if (!typed || *typed > Money::FromUnits(100000)) {
            EntryBox_Reset();
            MessageLine_Show(Msg(Message::InvalidEntry), 5);
            return;
        }
    }
    // At the tender limit, the next key clears the list and takes nothing.
    if (s.paymentCount >= kMaxTenders) {
        Tenders_Clear(sale);
        Tender_Finish(sale, index);
        return;
    }
    // A card paid on the card terminal: the card dialogue asks for the amount
    // and posts the tender itself later.
    if (gSettings.gCardBackend == CardBackend::Terminal && gSettings.gCardEnabled && type.CardType == "2" &&
        !gTender.gCardPosting) {
        if (!s.total.IsZero() && s.itemCount > 0) {
            if (!s.cardInSale) {
                Prompt().Credit_Card_PromptAmount(s);
                gReg.gCardAmountPending = true;
            } else {
                Cards().Credit_Card_Display_Response(CardStatus::SecondCard);
            }
        }
        return;
    }

    // The flag is cleared before the tender is taken, so it covers one posting only.
    gTender.gCardPosting = false;
    const Money amount = Tender_Amount(type, typed, entry, refund, s.balanceDue);
    const Sale::TenderOutcome taken = sale.AddTender(Tender_Entry(type, amount));
    // AddTender may empty the list, and the rows on screen must follow it.
    if (taken.emptied) TenderRows_Clear();
    // A rate that takes the amount out of range: the tender is not taken.
    if (taken.result == Sale::TenderOutcome::Result::OutOfRange) MessageLine_Show(Msg(Message::InvalidEntry), 5);
    Tender_Finish(sale, index);
}

void Payment_GetDescription(SaleState& s) {
    if (s.paymentCount < 1) return;
    // Only the newest tender's description is refreshed from the kind list.
    SalePayment& p = s.payments[static_cast<std::size_t>(s.paymentCount)];
    p.description = PaymentKindName(p.type);
}

void Payment_Display(Sale& sale) {
    const SaleState& s = sale.State();
    ScreenModel& screen = Screen();
    for (int i = 1; i <= kMaxTenders; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i <= s.paymentCount) {
            screen.SetText(Amount(i + 6), s.payments[k].amount.Format(kAmountPattern));
            screen.SetText(Title(i + 6), s.payments[k].description + " ");
        } else {
            screen.SetText(Amount(i + 6), "");
            screen.SetText(Title(i + 6), "");
        }
    }
    Change_Display(sale);
}

void Change_Display(Sale& sale) {
    const Sale::PaidAmounts paid = sale.ReckonPaid();
    const SaleState& s = sale.State();
    ScreenModel& screen = Screen();
    // With no computed change, a negative last tender on a positive total is shown as change: a
    // total of 10.00 with a last tender of -5.00 shows 5.00.
    const Money last = s.paymentCount >= 1 ? s.payments[static_cast<std::size_t>(s.paymentCount)].amount : Money();
    if (!paid.change.IsZero()) {
        ChangeRow_Show(paid.change);
    } else if (last < Money() && s.total > Money()) {
        ChangeRow_Show(-last);
    } else {
        screen.SetText(Amount(10), "");
        screen.SetText(kMessageLine, "");
    }
    // A zero balance due leaves row 11 blank, and the customer display gets the same figures.
    screen.SetText(Amount(11), paid.balanceDue.IsZero() ? "" : paid.balanceDue.Format(kAmountPattern));
    Devices().Customer_Total(paid.balanceDue, paid.change, sale.LineCount());
}

void Invoice_Status(SaleState& s) {
    // Settled means paid at or past the total in the total's direction. A total of 30.00 with
    // 10.00 paid gives '2', 30.00 paid gives '4', and nothing paid gives '1'.
    const bool settled = s.total >= Money() ? s.paid >= s.total : s.paid <= s.total;
    const char status = settled ? '4' : s.paid.IsZero() ? '1' : '2';
    s.invoiceStatus.assign(1, status);
}

void Payment_SetReference(SaleState& s, const std::string& reference) {
    // With no tenders there is nothing to attach the reference to, so it is not kept.
    if (s.paymentCount < 1) return;
    s.payments[static_cast<std::size_t>(s.paymentCount)].reference = reference;
}

}  // namespace tarvo
