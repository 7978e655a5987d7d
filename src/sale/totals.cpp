#include "sale/totals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "kernel/register_context.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

constexpr ControlId kTotalTitle{Control::Title_Total, 0};
constexpr ControlId kTotalCell{Control::Rt_Total, 0};
constexpr const char* kAmountPattern = "$###,##0.00";

// The largest amount (in ten-thousandths) the sale keeps: the currency range
// less a cent, so that rounding to cents can never step outside it.
constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max() - 100;

// Amount arithmetic that notices when a value leaves the currency range;
// once it has, every further result is 0 and `ok` stays false.
struct Checked {
    bool ok = true;

    Money Fit(std::int64_t raw) {
        if (raw > kMaxRaw || raw < -kMaxRaw) ok = false;
        return ok ? Money::FromRaw(raw) : Money();
    }
    Money Add(Money a, Money b) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a.Raw(), b.Raw(), &r)) ok = false;
        return Fit(r);
    }
    Money Sub(Money a, Money b) {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a.Raw(), b.Raw(), &r)) ok = false;
        return Fit(r);
    }
    // A floating result as an amount: its 15-digit decimal to four decimals,
    // ties to even.
    //
    // Below 100,000 the 15-digit decimal lies within 5e-7 ten-thousandths of
    // the value, and value x 10^4 is formed within 1.2e-7 of the exact
    // product: unless the scaled value lies within 1e-5 of a half, the
    // nearest whole number of ten-thousandths is the answer without writing
    // the decimal out. Near a half (where the 15-digit decimal decides) and
    // above 100,000, the decimal is written out.
    Money FromDouble(double value) {
        if (!std::isfinite(value)) {
            ok = false;
            return Money();
        }
        if (std::fabs(value) < 1e5) {
            const double scaled = value * 10000.0;
            const double nearest = std::nearbyint(scaled);
            if (0.5 - std::fabs(scaled - nearest) > 1e-5) return Money::FromRaw(static_cast<std::int64_t>(nearest));
        }
        auto m = Money::FromDouble(value);
        if (!m) {
            ok = false;
            return Money();
        }
        return Fit(m->Raw());
    }
};

// UnitPrice x Quantity / PriceUnits (no division when the units are 0),
// formed in floating point and taken as an amount.
//
// For a whole quantity with no unit division the exact product is taken
// directly when it has at most 15 digits: the floating product differs from
// it by at most two roundings (relative 2.3e-16), less than half a step of
// the 15-digit decimal the conversion reads (at least 5e-16 relative), so the
// conversion would give exactly that product. Every other line goes the
// floating way.
Money LineExtension(Money price, double quantity, double units, Checked& c) {
    constexpr std::int64_t kExactDigits = 1'000'000'000'000'000;  // 10^15
    if ((units == 0 || units == 1) && std::fabs(quantity) < 1e15 && quantity == std::trunc(quantity)) {
        std::int64_t product = 0;
        if (!__builtin_mul_overflow(price.Raw(), static_cast<std::int64_t>(quantity), &product) &&
            product < kExactDigits && product > -kExactDigits)
            return Money::FromRaw(product);
    }
    double x = price.ToDouble() * quantity;
    if (units != 0) x = x / units;
    return c.FromDouble(x);
}

// amount x (rate / 100), the rate in percent, as an amount rounded to cents.
Money Share(Money amount, double ratePercent, Checked& c) {
    return CentRound(c.FromDouble(amount.ToDouble() * (ratePercent / 100)));
}

bool Taxable(const std::string& flags, std::size_t tax) { return tax < flags.size() && flags[tax] == 't'; }

// The totals of `n` lines (line i is lineAt(i)) with the sale discount, the
// working tax rates and the exemptions given.
template <typename LineAt>
bool Compute(int n, LineAt lineAt, Money saleDiscount, const std::array<double, 4>& taxRate,
             const std::array<bool, 4>& taxExempt, const Settings& settings, SaleTotalsResult& out) {
    Checked c;

    out.uniformTaxFlags = true;
    for (int i = 2; i <= n; ++i) {
        if (lineAt(i).taxFlags != lineAt(1).taxFlags) {
            out.uniformTaxFlags = false;
            break;
        }
    }

    const bool tax2IncludesTax1 = settings.gTax2IncludesTax1;
    const bool tax3IncludesTax1 = settings.gTax3IncludesTax1;
    const bool tax3IncludesTax2 = settings.gTax3IncludesTax2;
    Money subtotal, base1, base2, base3;
    for (int i = 1; i <= n; ++i) {
        const SaleLine& line = lineAt(i);
        const Money extension = CentRound(LineExtension(line.unitPrice, line.quantity, line.priceUnits, c));
        out.extension[i] = extension;
        subtotal = CentRoundUp(c.Add(subtotal, extension));

        const std::string& flags = line.taxFlags;
        if (Taxable(flags, 0)) base1 = c.Add(base1, extension);
        if (Taxable(flags, 1)) {
            base2 = c.Add(base2, extension);
            if (tax2IncludesTax1 || tax3IncludesTax1) {
                const Money tax1Share = Share(extension, taxRate[1], c);
                if (tax2IncludesTax1) base2 = CentRound(c.Add(base2, tax1Share));
                if (tax3IncludesTax1) base3 = CentRound(c.Add(base3, tax1Share));
            }
        }
        if (Taxable(flags, 2)) {
            base3 = c.Add(base3, extension);
            if (tax3IncludesTax2) base3 = CentRound(c.Add(base3, Share(extension, taxRate[2], c)));
        }
        base1 = CentRound(base1);
        base2 = CentRound(base2);
        base3 = CentRound(base3);
        if (!c.ok) return false;
    }

    const Money discount = c.Fit(saleDiscount.Raw());
    Money* bases[] = {&base1, &base2, &base3};
    if (!discount.IsZero() && out.uniformTaxFlags && n >= 1) {
        for (std::size_t k = 0; k < 3; ++k)
            if (Taxable(lineAt(1).taxFlags, k)) *bases[k] = CentRound(c.Sub(*bases[k], discount));
    }

    Money taxes[3];
    for (std::size_t k = 0; k < 3; ++k)
        if (!taxExempt[k + 1]) taxes[k] = Share(*bases[k], taxRate[k + 1], c);

    Money total = c.Sub(subtotal, discount);
    for (const Money& tax : taxes) total = c.Add(total, tax);
    if (!c.ok) return false;

    out.subtotal = subtotal;
    out.taxBase = {Money(), base1, base2, base3};
    out.tax1 = taxes[0];
    out.tax2 = taxes[1];
    out.tax3 = taxes[2];
    out.total = CentRound(total);
    return true;
}

}  // namespace

std::optional<Money> Line_Extension(Money unitPrice, double quantity, double priceUnits) {
    Checked c;
    const Money extension = CentRound(LineExtension(unitPrice, quantity, priceUnits, c));
    if (!c.ok) return std::nullopt;
    return extension;
}

bool Totals_Compute(const SaleState& sale, const Settings& settings, SaleTotalsResult& out) {
    const int n = std::clamp<int>(sale.itemCount, 0, kMaxSaleLines);
    const auto lineAt = [&sale](int i) -> const SaleLine& { return sale.lines[static_cast<std::size_t>(i)]; };
    return Compute(n, lineAt, sale.saleDiscount, sale.taxRate, sale.taxExempt, settings, out);
}

bool Totals_Compute(const SaleState& sale, const SaleChange& change, const Settings& settings, SaleTotalsResult& out) {
    const int n = std::clamp<int>(sale.itemCount, 0, kMaxSaleLines);
    std::array<const SaleLine*, kMaxSaleLines + 1> lines{};
    for (int i = 1; i <= n; ++i) lines[static_cast<std::size_t>(i)] = &sale.lines[static_cast<std::size_t>(i)];
    for (const auto& [i, line] : change.lines)
        if (i >= 1 && i <= n) lines[static_cast<std::size_t>(i)] = &line;
    const auto lineAt = [&lines](int i) -> const SaleLine& { return *lines[static_cast<std::size_t>(i)]; };
    return Compute(n, lineAt, change.saleDiscount, change.taxRate, change.taxExempt, settings, out);
}

bool Totals_Compute(const SaleState& sale, const SaleLine& next, const Settings& settings, SaleTotalsResult& out) {
    const int held = std::clamp<int>(sale.itemCount, 0, kMaxSaleLines);
    const int n = held < kMaxSaleLines ? held + 1 : held;
    const auto lineAt = [&sale, &next, held](int i) -> const SaleLine& {
        return i > held ? next : sale.lines[static_cast<std::size_t>(i)];
    };
    return Compute(n, lineAt, sale.saleDiscount, sale.taxRate, sale.taxExempt, settings, out);
}

bool Totals_Update(Sale& sale) {
    const std::optional<SaleTotalsResult> totals = sale.Totals();
    if (!totals) {
        MessageLine_Show(Msg(Message::InvalidEntry), 5);
        return false;
    }
    sale.TakeTotals(*totals);
    return true;
}

void Total_Display(Money total) {
    Screen().SetCaption(kTotalTitle, "Total");
    Screen().SetText(kTotalCell, total.Format(kAmountPattern));
}

void Discount_Display(Sale& sale) {
    const SaleState& s = sale.State();
    if (s.saleDiscount.IsZero()) {
        Total_Display(s.total);
        return;
    }
    const std::string text = (-s.saleDiscount).Format(kAmountPattern);
    if (sale.SetLineNote(sale.LineCount(), Msg(Message::TotalDiscount) + " " + text)) sale.ShowLines();
    MessageLine_Show(Msg(Message::DiscountApplied) + " " + text, 5);
}

}  // namespace tarvo
