#include "inventory/kits.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "kernel/register_context.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "screen/receipt_grid.h"

namespace tarvo {

KitState gKits;

namespace {

// What product entry accepts: a quantity strictly inside this bound that the
// 9-character quantity field of a saved sale line can hold.
constexpr double kQuantityLimit = 99999;
constexpr std::size_t kQuantityWidth = 9;
constexpr int kMessageSeconds = 5;

void Log(const std::string& text) { ProgramLog().Write(1, "Kit_Processing: " + text); }

std::string_view HeaderKey(std::string_view record) { return TrimRightView(Mid(record, 1, 20)); }
std::string_view LineKey(std::string_view record) { return TrimRightView(Mid(record, 1, 10)); }

// The kit master record of product `code`; 0 when it has none.
std::int32_t FindKitHeader(const std::string& code) {
    const WorkFile& f = gData.kitHeaders;
    std::int32_t lo = 1, hi = gData.gKitCount;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const int c = std::string_view(code).compare(HeaderKey(f.View(mid)));
        if (c == 0) return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

// The first kit line of kit `number` (six-digit form); 0 when the kit has
// none. The lowest match, so that a kit is always walked from its first line.
std::int32_t FirstKitLine(const std::string& number) {
    const WorkFile& f = gData.kitLines;
    std::int32_t lo = 1, hi = gData.gKitLineCount + 1;  // the first line not below `number` is in [lo, hi)
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (LineKey(f.View(mid)) < std::string_view(number))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > gData.gKitLineCount || LineKey(f.View(lo)) != number) return 0;
    return lo;
}

bool QuantityFits(double quantity) {
    const double size = std::fabs(quantity);
    return std::isfinite(size) && size > 0 && size < kQuantityLimit && Num_Text(quantity).size() <= kQuantityWidth;
}

void SayOutOfRange(const std::string& key, double quantity) {
    const std::string text = TextLanguage(gSettings) == 2 ? "Quantit\xE9 de l'Ensemble Hors Limites: "
                                                          : "Kit Quantity Out of Range: ";
    MessageLine_Show(text + key + " x " + Num_TextDisplay(quantity), kMessageSeconds);
}

// The request of a component's line: the quantity and void flag that give
// the line `lineQuantity` whatever the mode makes of it (return and exchange
// mode turn the quantity negative themselves, a void line takes it
// positive), its price as the kit's type says.
LineRequest ComponentRequest(const SaleState& s, double lineQuantity, bool voided, int kitType,
                             const std::string& price) {
    LineRequest r;
    r.kind = LineKind::Product;
    if (s.exchangeMode) {
        r.quantity = -lineQuantity;
    } else if (s.returnMode || voided) {
        r.quantity = std::fabs(lineQuantity);
        r.voided = voided && !s.returnMode;
    } else {
        r.quantity = lineQuantity;
    }
    if (kitType != 1) r.manualPrice = kitType == 4 ? Money::Parse(price).value_or(Money()) : Money();
    r.kitComponent = kitType == 3;
    // A weighed component takes its kit quantity as its weight: the scale is
    // not asked.
    r.weighed = true;
    return r;
}

void SayNotWhole(const std::string& code) {
    const std::string text = TextLanguage(gSettings) == 2
                                 ? "Ensemble Impossible \xE0 Ajouter en Entier (400 Lignes au Plus): "
                                 : "Kit Could Not Be Added Whole (400 Lines at Most): ";
    MessageLine_Show(text + code + (TextLanguage(gSettings) == 2 ? " Non Ajout\xE9" : " Not Added"), kMessageSeconds);
}

// The kit's own line, the last of the sale, taken out again with what it
// added to the totals and the receipt.
// The kit line, the sale's last, taken back with what shows it.
void TakeBackKitLine(Sale& sale) {
    if (!sale.TakeBackLastLine()) return;
    if (sale.LineCount() == 0) Screen().SetEnabled(kPaymentKey, false);
    Totals_Update(sale);
    sale.ShowLines();
}

}  // namespace

std::string Kit_LineNumber(std::string_view kitNumber) {
    const std::string padded = "000000" + Trim(kitNumber);
    return std::string(TrimRightView(std::string_view(padded).substr(padded.size() - 6)));
}

namespace {

// A component the kit adds, looked over before any is added: a kit goes into
// the sale whole or not at all.
struct KitComponent {
    std::string key, price;
    double lineQuantity = 0;
};

// The components of kit `number` from its first line record `k` on, each
// line's quantity taken `multiplier` times (negative for a voided kit); the
// ones that cannot be added are logged and left out.
std::vector<KitComponent> KitComponents_Collect(const SaleState& s, const std::string& code, const std::string& number,
                                                std::int32_t k, double multiplier, bool voided) {
    std::vector<KitComponent> components;
    for (; k <= gData.gKitLineCount; ++k) {
        const std::string record(gData.kitLines.View(k));
        if (LineKey(record) != number) break;
        const std::string key(TrimRightView(Mid(record, 11, 20)));

        const std::optional<double> perKit = Num_ReadStrict(Mid(record, 31, 10));
        if (!perKit || !(*perKit > 0)) {
            Log("kit " + code + ", component " + key + ": quantity \"" + Trim(Mid(record, 31, 10)) +
                "\" is not a positive number, skipped");
            continue;
        }
        // The component's line follows the kit line's sign: negative for a
        // voided, returned or exchanged kit.
        const double lineQuantity = voided || s.returnMode ? -*perKit * std::fabs(multiplier) : *perKit * multiplier;
        if (!QuantityFits(lineQuantity)) {
            SayOutOfRange(key, lineQuantity);
            Log("kit " + code + ", component " + key + ": quantity " + Num_Text(lineQuantity) +
                " out of range, not added");
            continue;
        }
        // A component key carries no price; the look-up leaves the sale's
        // current product (the kit) as it is.
        const std::optional<ProductMatch> found = Product_Find(key);
        if (!found || found->recNo == 0) {
            Log("kit " + code + ", component " + key + " is not in the product file, skipped");
            continue;
        }
        components.push_back({key, std::string(Mid(record, 41, 8)), lineQuantity});
    }
    return components;
}

// Adds the components through product entry, each as the product entry
// adds, priced as the kit's type says.
void KitComponents_Add(Sale& sale, const std::string& code, const std::vector<KitComponent>& components, int kitType,
                       bool voided) {
    const SaleState& s = sale.State();
    for (const KitComponent& c : components) {
        const std::optional<ProductMatch> found = Product_Find(c.key);
        if (!found || found->recNo == 0) continue;
        if (sale.LineCount() >= kMaxSaleLines) {
            Log("kit " + code + ": the sale is full, components from " + c.key + " on not added");
            MessageLine_Show(Msg(Message::InvalidEntry), kMessageSeconds);
            break;
        }
        const LineOutcome outcome =
            sale.AddKitComponent(*found, ComponentRequest(s, c.lineQuantity, voided, kitType, c.price));
        if (!outcome.Added()) Log("kit " + code + ", component " + c.key + " refused by product entry");
    }
}

}  // namespace

void Kit_Processing(Sale& sale, int kitLine) {
    const SaleState& s = sale.State();
    gKits.gKitRecNo = 0;
    // Only the line just added is expanded.
    if (kitLine < 1 || kitLine > kMaxSaleLines || kitLine != sale.LineCount()) return;
    if (IsPurchaseMode(s.mode)) return;  // a purchase receives the kit product itself
    const std::string code = sale.Line(kitLine).key;

    const std::int32_t header = FindKitHeader(code);
    if (header == 0) return;
    const std::string_view headerRec = gData.kitHeaders.View(header);
    const double type = Num_Val(Mid(headerRec, 31, 1));
    if (type < 1 || type > 4) return;
    gKits.gKitRecNo = header;
    const int kitType = static_cast<int>(type);
    const std::string number = Kit_LineNumber(TrimRightView(Mid(headerRec, 21, 10)));
    const std::int32_t k = FirstKitLine(number);
    if (k == 0) return;

    // Taken once: each component added becomes the last line.
    const double multiplier = sale.Line(kitLine).quantity;
    const bool voided = multiplier < 0 && !s.returnMode && !s.exchangeMode;

    const std::vector<KitComponent> components = KitComponents_Collect(s, code, number, k, multiplier, voided);
    if (static_cast<std::size_t>(kMaxSaleLines - s.itemCount) < components.size()) {
        Log("kit " + code + ": its " + std::to_string(components.size()) + " components need " +
            std::to_string(components.size()) + " lines, the sale has " + std::to_string(kMaxSaleLines - s.itemCount) +
            " left; the kit is not added");
        TakeBackKitLine(sale);
        SayNotWhole(code);
        return;
    }
    KitComponents_Add(sale, code, components, kitType, voided);
}

}  // namespace tarvo
