// A product line asked of the sale and what came of it: what the code that
// found the product decides for its line (LineRequest), handed with the
// product to the sale (Sale::Add, or SaleService::Add for the layers below
// the sale), and the answer (LineOutcome) it reads instead of counting the
// sale's lines before and after.
#pragma once
#include <optional>
#include <string>

#include "common/money.h"
#include "config/message_names.h"

namespace tarvo {

// A product line ("P": sold at the product's price) or a department line
// ("D": sold at the price typed into the entry box, or the one typed with the
// department key).
enum class LineKind : char { Product = 'P', Department = 'D' };

struct LineRequest {
    LineKind kind = LineKind::Product;
    // The quantity before the modes give it its sign (return and exchange
    // make it negative, a void line takes it negative): the cashier's pending
    // quantity, the scale's weight, a kit component's share.
    double quantity = 1;
    // A void line: judged against the sale's earlier lines before it stays.
    bool voided = false;
    // The line sold at this price (a price-carrying bar code, a manual
    // price, a voided line's own price, a kit's component price); its list
    // price stays the product's level-1 price.
    std::optional<Money> manualPrice;
    // A department line's price as typed (the entry box's text when the
    // request is the register's pending entry); empty, the price typed
    // before the department key, else 0.
    std::string typedPrice;
    // The quantity is the product's weight: a product sold by weight does
    // not ask the scale.
    bool weighed = false;
    // The line is marked as part of the kit above it (kit type 3).
    bool kitComponent = false;
    // Where the line is asked from: the register shows its payment page (no
    // product is taken until it closes), and no client is chosen (a sale's
    // first line asks for one).
    bool paymentPageOpen = false;
    bool noClient = false;
    // The request is the register's pending entry (Line_PendingRequest):
    // the manual price a line uses is the register's to give up.
    bool pendingEntry = false;
};

enum class LineResult {
    Added,         // line `line` is the sale's new last line
    PurchaseLine,  // line `line` was added to a purchase and its questions asked
    WeightAsked,   // the scale was asked for the product's weight: its answer brings the line
    Shown,         // no line: a price or stock shown, a count taken, a price change begun
    Refused,       // no line; `message` says why (when one was shown)
    // No line, nothing changed: the payment page is open and must close
    // first (the register shows its default key page and asks again).
    PaymentPageOpen,
};

// A look-up's answer (LineResult::Shown): the text for the message line,
// and for a price check what the customer's pole display shows.
struct LookupShown {
    std::string text;
    int seconds = 0;
    struct PriceCheck {
        std::string description, price;
    };
    std::optional<PriceCheck> priceCheck{};
};

struct LineOutcome {
    LineResult result = LineResult::Refused;
    int line = 0;                    // the line added (Added, PurchaseLine)
    std::optional<Message> message;  // why it was refused, for the cashier to be told
    // The line was sold at the request's manual price: the pending price it
    // came from is used up.
    bool manualPriceUsed = false;
    // The refusal is an alert: told in the timed panel too, with the alert
    // sound (a product not on the fetched order).
    bool alert = false;
    // What a look-up found (a price or stock check).
    std::optional<LookupShown> lookup{};
    // The mode box is to show the sale's mode again (a search ended, a line
    // the totals refused).
    bool modeShown = false;

    // Something in it for the cashier to be told.
    bool Tells() const { return message.has_value() || lookup.has_value() || modeShown; }

    // A line came of it (to a sale or to a purchase).
    bool Added() const { return result == LineResult::Added || result == LineResult::PurchaseLine; }

    static LineOutcome AddedAt(int n) { return {LineResult::Added, n, std::nullopt}; }
    static LineOutcome RefusedWith(Message m) { return {LineResult::Refused, 0, m}; }
};

}  // namespace tarvo
