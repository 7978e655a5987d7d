// Product entry: the product just found becomes a sale line, or, by the
// register mode and the one-shot modifiers, a price or stock display, a
// stock-count entry, a price change, a purchase line or a count into an order
// fetched from the back office. Around it: the default soft-key page, the
// void check, the weight request of products sold by weight, and the product
// word search.
//
// Lines are refused with "Invalid Entry", the sale left as it was, when the
// sale already holds 400 lines, when an amount leaves the currency range, or
// when the quantity, list price or unit price does not fit the 9-character
// field of the saved sale line.
#pragma once
#include <functional>

#include "kernel/line_request.h"

namespace tarvo {

class Sale;

// Lines are added by Sale::Add (sale/sale.h): the product found, by the
// rules of the register mode, becomes a line with its quantity (negative for
// void, return and exchange), price (department price, manual price or the
// client's price level), tax flags and extension; a product sold by weight
// first asks the scale. Nothing is looked up there: the caller found the
// product. A sale line is planned first and appended only when the totals
// take it.

// Shows the soft-key page of setting 480 by clicking its page key for `sale`.
void Department_SetDefaultKey(Sale& sale);

// A line asked of `sale` with `request`: what `add` gives for it. When the
// register's payment page has to close first (LineResult::PaymentPageOpen),
// the default page is shown and `add` asked again with the page closed; when
// the line used the manual price of the register's pending entry
// (Line_PendingRequest), the register's pending price is given up and the
// mode box shows it. A request of another sale's own leaves both alone.
LineOutcome Line_AddPending(Sale& sale, LineRequest request, const std::function<LineOutcome(const LineRequest&)>& add);

// Blanks the captions of the 24 soft keys.
void Department_ClearButtons();

// The scale timer (10 s) of `sale`, the sale that asked for a weight (its
// request connects it): a weight still pending with no line added since the
// request is given up with "Error: No Response from Scale".
void Scale_Timer_Timer(Sale& sale);

// Product word search on the entry box's text; the search form opens over
// the matching words.
void Aux_Product();

}  // namespace tarvo
