/*
 * Handles the numbered keys of the sales page. Sales_Process sends a key number to a handler that
 * reads the entry box, checks it and changes the sale. Most changes are first planned: Sale::Plan
 * gives a SaleChange, lines to edit are copied into it with PlanLine, and TotalsWith reckons the
 * totals the changed sale would have. Only when those fit is the change applied with Apply and the
 * totals taken with TakeTotals; otherwise "Invalid Entry" is shown and the receipt redrawn,
 * leaving the sale as it was. kStatusFlags maps each tax status 0-7 to three exemption flags, for
 * the planning helpers and the exported TaxStatus functions alike.
 */
#include "sale/sales_page.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/lookups.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/entry_helpers.h"
#include "sale/modes.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/sale_view.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

// The default duration for messages on the message line; a few calls pass 0 instead.
constexpr int kMessageSeconds = 5;
// The merchandise discount of key 9 and the category it leaves alone.
constexpr double kMerchandisePercent = 20;
// Compared with the trimmed six characters that start at column 34 of the product record.
constexpr const char* kExcludedCategory = "1080";
// The manager right that allows the Tax Exempt key (character 2 of the rights).
constexpr std::size_t kTaxExemptRight = 2;
// The Client operation key.

// Exemption flags of taxes 1, 2, 3 for each tax status.
constexpr std::array<std::array<bool, 3>, 8> kStatusFlags{{
    {false, false, false},
    {true, true, true},
    {true, false, false},
    {false, true, false},
    {false, false, true},
    {true, true, false},
    {true, false, true},
    {false, true, true},
}};

void Say(Message message, int seconds = kMessageSeconds) { MessageLine_Show(Msg(message), seconds); }
void SayWith(Message message, const std::string& tail, int seconds = kMessageSeconds) {
    MessageLine_Show(Msg(message) + tail, seconds);
}

// A reference to the box's current text, so a read after Strip_Text or Strip_Number sees the
// stripped text.
const std::string& Entry() { return Screen().Text(kEntryBox); }
double EntryValue() { return Num_Val(Entry()); }
// The value of the entry as a currency amount; nullopt when it does not fit.
std::optional<Money> EntryAmount() { return Money::Parse(Entry()); }

// "$" and the price as plain decimal text ("$10", "$4.5").
std::string OldPriceText(Money price) { return "$" + price.TextDisplay(); }

// CentRoundUp of a floating result; nullopt when it does not fit.
std::optional<Money> CentsOf(double x) {
    // NaN and infinite results are refused before conversion, and FromDouble gives none for values
    // out of range.
    if (!std::isfinite(x)) return std::nullopt;
    auto m = Money::FromDouble(x);
    if (!m) return std::nullopt;
    return CentRoundUp(*m);
}

// Example: price 12.50 at 20 percent is 12.50 × 0.8 = 10.00.
std::optional<Money> PercentOff(Money price, double percent) { return CentsOf(price.ToDouble() * (1 - percent / 100)); }

std::optional<Money> ExtensionOf(Money unitPrice, double quantity, double priceUnits) {
    // A price unit of 0 is taken as 1, so there is no division by zero. Example: unit 3.00,
    // quantity 2, price units 4 gives 1.50.
    if (priceUnits == 0) priceUnits = 1;
    return CentsOf(unitPrice.ToDouble() * quantity / priceUnits);
}

std::optional<Money> Minus(Money a, Money b) {
    std::int64_t r = 0;
    // The subtraction is on raw values with the compiler's overflow check, giving none instead of
    // a wrapped result.
    if (__builtin_sub_overflow(a.Raw(), b.Raw(), &r)) return std::nullopt;
    return Money::FromRaw(r);
}

// The totals refused a planned change, which was not made: "Invalid Entry",
// and the receipt redrawn as the sale is.
void Refused(Sale& sale) {
    Say(Message::InvalidEntry);
    sale.ShowLines();
}

// The sale's planned line `n`, taken into `change` as the sale holds it.
SaleLine& PlanLine(const Sale& sale, SaleChange& change, int n) {
    // The copy, not the sale's line, is edited; the sale changes only at Apply. The reference is
    // to a vector element, so it holds only until the next PlanLine adds to change.lines.
    change.lines.emplace_back(n, sale.Line(n));
    return change.lines.back().second;
}

// Tax status 0-7 into the change: its exemption flags and the status.
void PlanStatus(SaleChange& change, int status) {
    // A status outside 0-7 leaves the change as it is. Example: status 6 gives flags {true, false,
    // true}, so taxes 1 and 3 are exempt.
    if (status < 0 || status > 7) return;
    const auto& flags = kStatusFlags[static_cast<std::size_t>(status)];
    for (std::size_t k = 1; k <= 3; ++k) change.taxExempt[k] = flags[k - 1];
    change.taxStatus = static_cast<std::int16_t>(status);
}

// 'N' for an exempt tax, 'T' for a taxed one, in the order 1, 2, 3: status 2 gives "NTT".
std::string LettersOf(const std::array<bool, 4>& taxExempt) {
    std::string letters;
    for (std::size_t k = 1; k <= 3; ++k) letters += taxExempt[k] ? 'N' : 'T';
    return letters;
}

// Makes `change` when the totals of the changed sale fit and gives those
// totals for the caller to take; otherwise "Invalid Entry", the receipt
// redrawn, nothing changed and none.
std::optional<SaleTotalsResult> Make(Sale& sale, SaleChange change) {
    // The totals are reckoned before anything is applied, so a refused change leaves no part of
    // itself in the sale.
    std::optional<SaleTotalsResult> totals = sale.TotalsWith(change);
    if (!totals) {
        Refused(sale);
        return std::nullopt;
    }
    sale.Apply(std::move(change));
    return totals;
}

// Manager index 0 means no manager. Rights are counted from 1: with rights "01", right 2 is the
// '1' and is granted, and a string shorter than the right denies it.
bool ManagerHasRight(std::size_t right) {
    const auto index = static_cast<std::size_t>(gReg.gManagerIndex);
    if (index == 0 || index >= gData.ManagerTable.size()) return false;
    const std::string& rights = gData.ManagerTable[index].ManagerRights;
    return rights.size() >= right && rights[right - 1] == '1';
}

void ShowTaxStatus(const std::array<bool, 4>& taxExempt) { SayWith(Message::TaxStatus, LettersOf(taxExempt)); }

// ---- the keys -----------------------------------------------------------------------

void CaseLetter(Sale& sale) {
    const auto& labels = gSettings.gCaseLabel;
    // NextCaseLetter gives the index of the next label, or none once the choice is cancelled.
    if (const std::optional<std::size_t> next = sale.NextCaseLetter(labels)) {
        SayWith(Message::CaseSelection, " " + labels[*next]);
        return;
    }
    Say(Message::CaseSelectionCancelled);
}

// The box is checked both before and after Strip_Text, because stripping may leave it empty. The
// typed digit 0-9 picks a row of TaxChoiceTable.
void TaxRate(Sale& sale) {
    if (Entry().empty()) {
        Say(Message::InvalidEntry);
        return;
    }
    Strip_Text();
    if (Entry().empty()) {
        Say(Message::InvalidEntry);
        return;
    }
    const double v = EntryValue();
    if (!(v >= 0 && v <= 9)) {
        Say(Message::InvalidEntry);
        return;
    }
    const auto digit = Num_ToInteger(v, 0, 9);
    if (!digit) {
        Say(Message::InvalidEntry);
        return;
    }
    const TaxChoice& row = gSettings.TaxChoiceTable[static_cast<std::size_t>(*digit)];
    if (row.TaxChoiceKind < 0 || row.TaxChoiceKind > 3) {
        Say(Message::InvalidEntry);
        return;
    }
    SaleChange change = sale.Plan();
    // A kind of 0 changes no rate; 1 to 3 set the rate of that tax.
    if (row.TaxChoiceKind != 0) change.taxRate[static_cast<std::size_t>(row.TaxChoiceKind)] = row.TaxChoiceRate;
    const std::string& status = row.TaxChoiceStatus;
    const bool statusGiven = status.size() == 1 && status[0] >= '0' && status[0] <= '7';
    if (statusGiven) PlanStatus(change, status[0] - '0');
    // The flags are kept before the client key runs, so the status message shows the status this
    // row chose.
    const std::array<bool, 4> taxExempt = change.taxExempt;
    std::optional<SaleTotalsResult> totals = sale.TotalsWith(change);
    if (totals) sale.Apply(std::move(change));
    // The client key runs even when the totals were refused, and the refusal is reported only
    // after it.
    if (row.TaxChoiceCode != "000") {
        // The client key works on the sale with its new rates and status
        // (a client discount recomputes the totals) and may change its
        // lines: the totals come again from the sale it leaves.
        Screen().SetText(kEntryBox, row.TaxChoiceCode);
        RegisterKeys().BOp_Click(sale, OpKey::Client);
        if (totals) totals = sale.Totals();
    }
    if (statusGiven) ShowTaxStatus(taxExempt);
    if (!totals) {
        Refused(sale);
        return;
    }
    sale.TakeTotals(*totals);
}

void TaxExempt(Sale& sale) {
    // Without the check setting the status cycles at once; with it the entry box must hold a code,
    // Authorization_Verify sets gAuthorized, and the manager needs right 2.
    if (!gSettings.gTaxExemptCheck) {
        Tax_Change(sale);
        return;
    }
    if (Entry().empty()) {
        Say(Message::ManagerAuthorizationRequired);
        return;
    }
    Authorization_Verify();
    if (!gReg.gAuthorized) return;
    if (ManagerHasRight(kTaxExemptRight))
        Tax_Change(sale);
    else
        Say(Message::ManagerNotAllowedAccess);
}

// The note goes on the last line of the sale, taken from the entry after Strip_Text.
void ItemNote(Sale& sale) {
    if (Entry().empty() || sale.LineCount() <= 0) {
        Say(Message::InvalidEntry);
        return;
    }
    Strip_Text();
    SaleChange change = sale.Plan();
    SaleLine& line = PlanLine(sale, change, sale.LineCount());
    line.note = Entry();
    line.hasNote = true;
    const std::optional<SaleTotalsResult> totals = Make(sale, std::move(change));
    if (!totals) return;
    sale.ShowLines();
    sale.TakeTotals(*totals);
}

void SaleReference(Sale& sale) {
    if (Entry().empty()) {
        Say(Message::InvalidEntry);
        return;
    }
    Strip_Text();
    sale.TakeReference(Entry());
    SayWith(Message::ReferenceLabel, sale.State().saleReference);
}

// The key wants an empty entry box and at least one line, then puts "20" into the box itself.
void MerchandiseDiscount(Sale& sale) {
    if (!Entry().empty() || sale.LineCount() <= 0) {
        Say(Message::InvalidEntry);
        return;
    }
    Screen().SetText(kEntryBox, "20");
    const double p = kMerchandisePercent;
    SaleChange change = sale.Plan();
    // Lines whose product is not found, has record 0 or is in the excluded category keep their
    // price. Example: unit 5.00, quantity 3 becomes unit 4.00, extension 12.00, with a note
    // showing "$5".
    for (int i = 1; i <= sale.LineCount() && i <= kMaxSaleLines; ++i) {
        const SaleLine& line = sale.Line(i);
        const std::optional<ProductMatch> found = Product_Find(line.key);
        if (!found || found->recNo == 0) continue;
        if (Trim(Mid(found->record, 34, 6)) == kExcludedCategory) continue;
        const auto unit = PercentOff(line.unitPrice, p);
        const auto extension = unit ? ExtensionOf(*unit, line.quantity, line.priceUnits) : std::nullopt;
        if (!unit || !extension) {
            // An amount that does not fit on any line refuses the whole key; nothing planned is
            // applied.
            Say(Message::InvalidEntry);
            return;
        }
        SaleLine& planned = PlanLine(sale, change, i);
        planned.unitPrice = *unit;
        planned.extension = *extension;
        planned.note = Msg(Message::DsctPercent) + "20 (" + OldPriceText(line.unitPrice) + ")";
        planned.hasNote = true;
    }
    const std::optional<SaleTotalsResult> totals = Make(sale, std::move(change));
    if (!totals) return;
    SaleEvents().Sale_LinesMoved(sale, LinesMoved::LastFollowed, 0);
    sale.TakeTotals(*totals);
    SayWith(Message::DiscountPercent, "20", 0);
}

// Keys 13 (amount off) and 14 (percentage off) on one line.
void LineDiscount(Sale& sale, bool percent) {
    if (Entry().empty() || sale.LineCount() <= 0) {
        Say(Message::InvalidEntry);
        return;
    }
    // The text is kept as typed for the line's note and message; the value and the amount are read
    // from it separately.
    const std::string entry = Entry();
    const double value = EntryValue();
    const std::optional<Money> amount = EntryAmount();
    if (!amount) {
        Say(Message::InvalidEntry);
        return;
    }
    int line = sale.LineCount();
    // The last line is the target unless a receipt row is highlighted; on that path a negative
    // value is refused.
    if (const int highlighted = Receipt_HighlightedLine(sale)) {
        if (value < 0) {
            Say(Message::NegativePriceIsDisallowed);
            return;
        }
        line = highlighted;
    }
    const SaleLine& saleLine = sale.Line(line);
    const Money price = saleLine.unitPrice;
    // A percentage above 100 or an amount above the unit price ends the key with no message.
    // Example: price 8.00 less 3.00 gives 5.00; 25 percent gives 6.00.
    const bool ceilingPasses = percent ? value <= 100 : price >= *amount;
    if (!ceilingPasses) return;

    std::optional<Money> unit;
    if (percent) {
        unit = PercentOff(price, value);
    } else if (auto diff = Minus(price, *amount)) {
        unit = CentRoundUp(*diff);
    }
    const auto extension = unit ? ExtensionOf(*unit, saleLine.quantity, saleLine.priceUnits) : std::nullopt;
    if (!unit || !extension) {
        Say(Message::InvalidEntry);
        return;
    }
    SaleChange change = sale.Plan();
    SaleLine& planned = PlanLine(sale, change, line);
    planned.unitPrice = *unit;
    planned.extension = *extension;
    planned.note =
        Msg(percent ? Message::DsctPercent : Message::DiscountDollar) + entry + " (" + OldPriceText(price) + ")";
    planned.hasNote = true;
    const std::optional<SaleTotalsResult> totals = sale.TotalsWith(change);
    // The discount message comes before the totals are checked; a refusal then shows "Invalid
    // Entry" over it.
    SayWith(percent ? Message::DiscountPercent : Message::DiscountDollar, entry);
    if (!totals) {
        Refused(sale);
        return;
    }
    sale.Apply(std::move(change));
    SaleEvents().Sale_LinesMoved(sale, LinesMoved::LastFollowed, 0);
    sale.TakeTotals(*totals);
}

// The sale discount `discount`, when the totals with it fit.
void SaleDiscount(Sale& sale, Money discount) {
    SaleChange change = sale.Plan();
    change.saleDiscount = discount;
    const std::optional<SaleTotalsResult> totals = Make(sale, std::move(change));
    if (!totals) return;
    sale.TakeTotals(*totals);
    Discount_Display(sale);
}

void SaleDiscountAmount(Sale& sale) {
    if (Entry().empty()) {
        Say(Message::InvalidEntry);
        return;
    }
    const std::optional<Money> amount = EntryAmount();
    if (!amount) {
        Say(Message::InvalidEntry);
        return;
    }
    // An amount above the subtotal is ignored without a message.
    if (!(sale.State().subtotal >= *amount)) return;
    SaleDiscount(sale, CentRoundUp(*amount));
}

// Example: subtotal 40.00 at 15 percent gives a discount of 6.00. A value above 100 is ignored,
// and the entry box is reset on every path.
void SaleDiscountPercent(Sale& sale) {
    if (Entry().empty()) {
        Say(Message::InvalidEntry);
    } else if (const double value = EntryValue(); value <= 100) {
        if (const auto discount = CentsOf(sale.State().subtotal.ToDouble() * (value / 100))) {
            SaleDiscount(sale, *discount);
        } else {
            Say(Message::InvalidEntry);
        }
    }
    EntryBox_Reset();
}

void ManualPrice(Sale& sale) {
    DataState& d = gData;
    // With a row highlighted, that line's list and unit prices take the price at once.
    if (const int highlighted = Receipt_HighlightedLine(sale)) {
        if (Entry().empty()) {
            Say(Message::InvalidEntry);
            return;
        }
        if (EntryValue() < 0) {
            Say(Message::NegativePriceIsDisallowed);
            return;
        }
        Strip_Number();
        const std::optional<Money> price = EntryAmount();
        if (!price) {
            Say(Message::InvalidEntry);
            return;
        }
        SaleChange change = sale.Plan();
        SaleLine& planned = PlanLine(sale, change, highlighted);
        planned.listPrice = *price;
        planned.unitPrice = *price;
        const std::optional<SaleTotalsResult> totals = Make(sale, std::move(change));
        if (!totals) return;
        sale.TakeTotals(*totals);
        sale.ShowLines();
        return;
    }
    // With no row highlighted the price is held in gManualPrice and gManualPriceValue; every
    // refusal clears the flag.
    if (Entry().empty()) {
        d.gManualPrice = false;
        Say(Message::InvalidEntry);
    } else if (EntryValue() < 0) {
        d.gManualPrice = false;
        Say(Message::NegativePriceIsDisallowed);
    } else {
        Strip_Number();
        if (const std::optional<Money> price = EntryAmount()) {
            d.gManualPrice = true;
            d.gManualPriceValue = *price;
            SayWith(Message::ManualPrice, price->TextDisplay());
        } else {
            d.gManualPrice = false;
            Say(Message::InvalidEntry);
        }
    }
    Mode_Display(sale);
}

void PriceSearch(Sale& sale) {
    Say(sale.TogglePriceSearch() ? Message::PriceSearchModeEnabled : Message::PriceSearchModeDisabled);
    Mode_Display(sale);
}

void StockSearch(Sale& sale) {
    Say(sale.ToggleStockSearch() ? Message::StockSearchModeEnabled : Message::StockSearchModeDisabled);
    Mode_Display(sale);
}

}  // namespace

void TaxStatus_Apply(SaleState& s, int status) {
    if (status < 0 || status > 7) return;
    const auto& flags = kStatusFlags[static_cast<std::size_t>(status)];
    for (std::size_t k = 1; k <= 3; ++k) s.taxExempt[k] = flags[k - 1];
    s.taxStatus = static_cast<std::int16_t>(status);
}

// kStatusFlags holds all eight combinations of three flags, so the loop always finds one; exempt 1
// and 3 gives 6.
int TaxStatus_FromFlags(const std::array<bool, 4>& taxExempt) {
    for (std::size_t status = 0; status < kStatusFlags.size(); ++status) {
        const auto& flags = kStatusFlags[status];
        if (flags[0] == taxExempt[1] && flags[1] == taxExempt[2] && flags[2] == taxExempt[3])
            return static_cast<int>(status);
    }
    return 0;  // every combination of three flags has a status
}

std::string TaxStatus_Letters(const std::array<bool, 4>& taxExempt) { return LettersOf(taxExempt); }

// The status cycles 0, 1, … 7, 0. A negative stored status gives a negative remainder, which is
// taken as 0. The letters are shown before the totals are checked, so they appear even when the
// change is refused.
void Tax_Change(Sale& sale) {
    SaleChange change = sale.Plan();
    const int next = (change.taxStatus + 1) % 8;
    PlanStatus(change, next < 0 ? 0 : next);
    ShowTaxStatus(change.taxExempt);
    const std::optional<SaleTotalsResult> totals = Make(sale, std::move(change));
    if (!totals) return;
    sale.TakeTotals(*totals);
}

// Key numbers not listed do nothing.
void Sales_Process(Sale& sale, int key) {
    switch (key) {
    case 1: CaseLetter(sale); break;
    case 3: TaxRate(sale); break;
    case 4: TaxExempt(sale); break;
    case 6: ItemNote(sale); break;
    case 7: SaleReference(sale); break;
    case 9: MerchandiseDiscount(sale); break;
    case 13: LineDiscount(sale, false); break;
    case 14: LineDiscount(sale, true); break;
    case 15: SaleDiscountAmount(sale); break;
    case 16: SaleDiscountPercent(sale); break;
    case 21: ManualPrice(sale); break;
    case 23: PriceSearch(sale); break;
    case 24: StockSearch(sale); break;
    default: break;
    }
}

}  // namespace tarvo
