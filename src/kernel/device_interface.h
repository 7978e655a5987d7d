// What the customer display and the scale offer the rest of the register.
// Stand-ins: no display (nothing shown, nothing failed) and no scale (the
// weight request times out). The print folder implements the real ones.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "common/money.h"

#include "config/register_mode.h"

namespace tarvo {

class Sale;

class DeviceService {
public:
    virtual ~DeviceService() = default;

    // The two greeting lines back on the pole display.
    virtual void Customer_Greeting() = 0;
    // "Total: " with the sale's balance due, and its change when not 0;
    // nothing when the sale has no line (`lineCount` 0).
    virtual void Customer_Total(Money balanceDue, Money change, int lineCount) = 0;
    // The price-checked product: its description `text` and its `price` as
    // shown.
    virtual void Customer_PriceChecker(const std::string& text, const std::string& price) = 0;
    // 0 when the last customer-display operation succeeded, not 0 after a failure.
    virtual std::int16_t DisplayError() const = 0;

    // Opens the scale port, asks for a weight for `sale` and starts the
    // 10-second scale timer (a reply that finds that sale no longer waiting,
    // or in another mode, is ignored). The scale only reports: a weight it
    // read goes to `weighed` (0 or less when the scale was at zero), which
    // answers whether a line came of it. False when the port cannot be used
    // (said on the message line): the caller drops its request. The
    // stand-in only starts the timer: with no scale the request times out.
    // The sale outlives its wait.
    virtual bool Scale_Open(Sale& sale, std::function<bool(double weight)> weighed) = 0;
    // Closes the scale port when it is open.
    virtual void Scale_Close() = 0;
};

}  // namespace tarvo
