#include "sale/product_entry.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/count_and_activity.h"
#include "data/data_state.h"
#include "data/indexes.h"
#include "data/lookups.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/modes.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

// The default soft-key page (setting 480 holds its number).
KeyPage DefaultKeyPage() { return static_cast<KeyPage>(gSettings.gDefaultKeyPage); }

constexpr ControlId kCountCode{Control::Lbl_Phys_Code, 0};
constexpr ControlId kCountDescription{Control::Lbl_Phys_Desc, 0};
constexpr ControlId kCountQuantity{Control::Lbl_Phys_Quantity, 0};

// Quantities stay strictly inside this bound.
constexpr double kQuantityLimit = 99999;
// Width of the quantity and price fields of a saved sale line.
constexpr std::size_t kLineFieldWidth = 9;
// The price check's message and the stock figures stay up this long.
constexpr int kLookupSeconds = 15;

void Say(Message message, int seconds = 5) { MessageLine_Show(Msg(message), seconds); }

// A message on the message line and in the timed message panel.
void SayWithPanel(Message message) {
    Say(message);
    gReg.gTimedMessage = Msg(message);
    MessageWithTimerToEnd_Show();
}

// A line refused with `message`: the sale tells no one itself, the register
// tells the cashier of its own sale's refusals (Sale_LineAnswered).
LineOutcome Refused(Message message) { return LineOutcome::RefusedWith(message); }

std::string Field(std::string_view record, std::size_t column, std::size_t width) {
    return std::string(Mid(record, column, width));
}
std::string FieldTrimmed(std::string_view record, std::size_t column, std::size_t width) {
    return std::string(TrimRightView(Mid(record, column, width)));
}

// The price level 1-5 of the sale's client; any other level is taken as 1.
int PriceLevel(const SaleState& s) {
    const int level = s.clientPriceLevel;
    return level >= 1 && level <= 5 ? level : 1;
}
// Price level `level` of a product record: 12 columns from 100 + 15 x (level - 1).
std::string_view PriceText(std::string_view record, int level) {
    return Mid(record, 100 + 15 * static_cast<std::size_t>(level - 1), 12);
}
std::optional<Money> PriceOf(std::string_view record, int level) { return Money::Parse(PriceText(record, level)); }

bool FitsLineField(const std::string& text) { return text.size() <= kLineFieldWidth; }

// The product's record when it is one of the product file's; none for a
// product entered at this register alone.
std::optional<std::string_view> ProductRecord(const ProductMatch& product) {
    if (product.recNo < 1 || product.recNo > gData.products.RecordCount()) return std::nullopt;
    return product.record;
}

// The line kind as the sale keeps it for the line waiting for the scale.
std::string KindText(LineKind kind) { return std::string(1, static_cast<char>(kind)); }

// ---- lookups that add no line ------------------------------------------------------

// A look-up's answer: shown on the message line and, for a price, on the
// customer's pole display, by the register for its own sale; the search ends
// and the mode box shows the sale's mode again.
LineOutcome Shown(SaleState& s, LookupShown lookup) {
    Mode_Settle(s);
    LineOutcome outcome{LineResult::Shown, 0, std::nullopt};
    lookup.seconds = kLookupSeconds;
    outcome.lookup = std::move(lookup);
    outcome.modeShown = true;
    return outcome;
}

LineOutcome PriceDisplay(SaleState& s, std::string_view record) {
    const int level = PriceLevel(s);
    const std::string text = Field(record, 60, 30);
    s.priceSearch = false;
    LookupShown price;
    price.text = "Price = $" + std::string(PriceText(record, level)) + " " + text;
    price.priceCheck = LookupShown::PriceCheck{text, PriceOf(record, level).value_or(Money()).Format("$####0.00")};
    return Shown(s, std::move(price));
}

LineOutcome StockDisplay(SaleState& s, std::string_view record) {
    s.stockSearch = false;
    LookupShown stock;
    stock.text = "Stk " + FieldTrimmed(record, 180, 10) + " Ord " + FieldTrimmed(record, 190, 10) + " " +
                 Field(record, 200, 10) + " Loc: " + Field(record, 250, 14);
    return Shown(s, std::move(stock));
}

void PriceChange(SaleState& s, std::string_view record) {
    ScreenModel& screen = Screen();
    s.itemCount = 0;
    s.onlineProduct = FieldTrimmed(record, 1, 8);
    screen.SetCaption(kCountCode, std::string(ProductKeyOf(record)));
    screen.SetCaption(kCountDescription, FieldTrimmed(record, 60, 30));
    screen.SetCaption(kCountQuantity, PriceOf(record, 1).value_or(Money()).Format("$###,##0.00"));
    MessageLine_Show(Msg(Message::InputNewSellingPrice), 0);
    Mode_Display(s);
    screen.SetText(kEntryBox, "");
    Prompt().PromptInCIA_Show(15);
}

// ---- Receive PO and Pack Order: counting into a fetched order -----------------------------------

void SwapLines(SaleState& s, int a, int b) {
    std::swap(s.lines[static_cast<std::size_t>(a)], s.lines[static_cast<std::size_t>(b)]);
}

LineOutcome NotOnTheOrder(SaleState& s) {
    s.quantity = 1;
    LineOutcome refused = Refused(Message::NotFound);
    refused.alert = true;
    return refused;
}

LineOutcome CountIntoFetchedOrder(Sale& sale, SaleState& s, const ProductMatch& product, const LineRequest& request) {
    double number = 0;
    if (const auto record = ProductRecord(product)) number = Num_Val(Mid(*record, 1, 8));
    const auto whole = Num_ToInteger(number, -99999999, 999999999);
    const std::string code = std::to_string(whole.value_or(0));

    int line = 0;
    for (int i = 1; i <= s.itemCount && i <= kMaxSaleLines; ++i) {
        if (s.lines[i].product == code) {
            line = i;
            break;
        }
    }
    if (line == 0) return NotOnTheOrder(s);
    if (s.mode == RegisterMode::PackOrder &&
        s.lines[line].quantity + request.quantity > Num_Val(s.lines[line].taxFlags))
        return NotOnTheOrder(s);
    s.lines[line].quantity += request.quantity;

    // Behind the lines already scanned.
    int target = line;
    bool scannedAbove = false;
    for (int j = line - 1; j >= 1; --j) {
        if (s.lines[j].quantity != 0) {
            target = j + 1;
            scannedAbove = true;
            break;
        }
    }
    if (!scannedAbove && s.lines[1].quantity == 0) target = 1;
    if (target != line) SwapLines(s, line, target);

    Totals_Update(sale);
    SaleEvents().Sale_LinesMoved(sale, LinesMoved::LineFirst, target);
    s.quantity = 1;
    return {LineResult::Shown, 0, std::nullopt};
}

// ---- adding a line ----------------------------------------------------------------------

// Everything of the new line, worked out before anything changes.
struct PlannedLine {
    std::string product, key, description, department, taxFlags, note;
    double quantity = 0, priceUnits = 1;
    Money listPrice, unitPrice, extension;
    bool fromDepartmentPrice = false;  // consumes departmentPrice
    bool fromManualPrice = false;      // consumes the manual price
};

// The line's quantity from the one asked and the modifiers.
double LineQuantity(const SaleState& s, const LineRequest& request) {
    const double asked = request.quantity;
    if (request.voided || s.returnMode) return asked > 0 ? -asked : -1;
    const double lower = s.exchangeMode || s.stockCount ? -kQuantityLimit : 0;
    double q = lower < asked && asked < kQuantityLimit ? asked : 1;
    if (s.exchangeMode) q = -q;
    return q;
}

// UnitPrice x Quantity / PriceUnits as an amount, rounded to cents by adding
// half a cent and taking the floor.
std::optional<Money> Extension(Money unitPrice, double quantity, double priceUnits) {
    const double x = unitPrice.ToDouble() * quantity / priceUnits;
    if (!std::isfinite(x)) return std::nullopt;
    auto amount = Money::FromDouble(x);
    if (!amount) return std::nullopt;
    return CentRoundUp(*amount);
}

// The line's list and unit price (and its note) by the line kind: the typed
// or department price, the manual price, or the client's price level.
bool PlanPrice(const SaleState& s, std::string_view record, const LineRequest& request, PlannedLine& l) {
    std::optional<Money> list, unit;
    if (request.kind != LineKind::Product) {
        if (!request.typedPrice.empty()) {
            list = unit = Money::Parse(request.typedPrice);
            l.note = "Department";
        } else if (!s.departmentPrice.empty()) {
            list = unit = Money::Parse(s.departmentPrice);
            l.note = "Department";
            l.fromDepartmentPrice = true;
        } else {
            list = unit = Money();
        }
    } else if (request.manualPrice) {
        unit = *request.manualPrice;
        list = PriceOf(record, 1);
        l.note = "Manual Price";
        l.fromManualPrice = true;
    } else {
        const int level = PriceLevel(s);
        list = unit = PriceOf(record, level);
        if (level >= 2) l.note = "Price " + std::to_string(level);
    }
    if (!list || !unit) return false;
    l.listPrice = *list;
    l.unitPrice = CentRoundUp(*unit);
    return true;
}

// The new line from the product record; nullopt when a value does not fit.
std::optional<PlannedLine> PlanLine(const SaleState& s, std::string_view record, const LineRequest& request) {
    PlannedLine l;
    l.product = FieldTrimmed(record, 1, 8);
    l.key = std::string(ProductKeyOf(record));
    l.description = FieldTrimmed(record, 60, 30);
    l.priceUnits = Num_Val(Mid(record, 175, 5));
    if (l.priceUnits == 0) l.priceUnits = 1;
    l.department = FieldTrimmed(record, 94, 6);
    l.quantity = LineQuantity(s, request);
    if (!std::isfinite(l.quantity) || std::fabs(l.quantity) >= kQuantityLimit) return std::nullopt;

    if (s.stockCount) {
        auto level1 = PriceOf(record, 1);
        if (!level1) return std::nullopt;
        l.listPrice = *level1;
        l.unitPrice = CentRoundUp(*level1);
        auto extension = Extension(l.unitPrice, l.quantity, l.priceUnits);
        if (!extension) return std::nullopt;
        l.extension = *extension;
        return l;
    }

    if (!PlanPrice(s, record, request, l)) return std::nullopt;
    for (std::size_t k = 1; k <= 3; ++k) {
        if (s.taxRate[k] == 0)
            l.taxFlags += ' ';
        else
            l.taxFlags += Mid(record, 89 + k, 1) == "1" ? 't' : 'n';
    }

    auto extension = Extension(l.unitPrice, l.quantity, l.priceUnits);
    if (!extension) return std::nullopt;
    l.extension = *extension;

    // The saved sale line keeps quantity and prices in 9 characters each.
    if (!FitsLineField(Num_Text(l.quantity)) || !FitsLineField(l.listPrice.Text()) ||
        !FitsLineField(l.unitPrice.Text()))
        return std::nullopt;
    return l;
}

// A product sold by weight asks the scale first; the weight brings it back
// (Sale::AddWeighed). Refused when the scale cannot be asked; none when the
// line goes on (the product is not weighed, or its weight is known).
std::optional<LineOutcome> WeightAsked(Sale& sale, SaleState& s, std::string_view record, const ProductMatch& product,
                                       const LineRequest& request) {
    if (Mid(record, 9, 1) != "S" || request.voided) return std::nullopt;
    // A weight already given (the scale's, or a kit's quantity) needs no scale;
    // so does a quantity keyed while an earlier weight was pending.
    const bool weightArrived = request.weighed ||
                               (s.scaleProductRecNo != 0 && request.quantity != 0 && s.scaleRequestCount != -1);
    if (weightArrived) return std::nullopt;
    if (gSettings.gScalePort < 1 || gSettings.gScalePort > 6)
        return Refused(Message::UnableToOpenScaleCommunicationPort);
    s.scaleProductRecNo = product.recNo;
    s.scaleRequestCount = s.itemCount;
    s.scaleLineKind = KindText(request.kind);
    s.quantity = 0;
    // The weight and the scale's silence go to the sale that asked, with the
    // request it asked with, while that sale lasts: the scale holds it only
    // weakly, and a sale that has ended is asked nothing.
    const std::weak_ptr<Sale> asking = sale.weak_from_this();
    const auto weighed = [asking, request](double weight) {
        const std::shared_ptr<Sale> held = asking.lock();
        return held && SaleEngine().Weighed(*held, weight, request);
    };
    // A port that cannot be used, or a scale weighing for another sale,
    // drops the request: the sale goes on as before.
    if (!Devices().Scale_Open(sale, weighed)) {
        sale.EndScaleRequest();
        return Refused(Message::UnableToOpenScaleCommunicationPort);
    }
    if (Reg().timers) {
        Reg().timers->SetHandler(TimerId::Scale, [asking] {
            if (const std::shared_ptr<Sale> held = asking.lock()) {
                Scale_Timer_Timer(*held);
                return;
            }
            Reg().timers->Stop(TimerId::Scale);
            Devices().Scale_Close();
        });
    }
    return LineOutcome{LineResult::WeightAsked, 0, std::nullopt};
}

// The entry's one-shot inputs a new line uses up: the pending weight and the
// case letter. A kit's components leave the cashier's pending weight alone.
void EndEntry(SaleState& s, bool kitPart) {
    if (!kitPart) {
        s.scaleProductRecNo = 0;
        s.scaleRequestCount = -1;
        s.scaleLineKind.clear();
    }
    s.caseLetter.clear();
}

// The next line of the sale with the product and the quantity of `l`; no
// weight is pending any more. Gives the line's number.
int StartLine(SaleState& s, const PlannedLine& l, const LineRequest& request, bool kitPart) {
    EndEntry(s, kitPart);
    const int n = ++s.itemCount;
    SaleLine& line = s.lines[static_cast<std::size_t>(n)];
    line.product = l.product;
    line.key = l.key;
    line.description = l.description;
    line.priceUnits = l.priceUnits;
    line.department = l.department;
    line.kitComponent = request.kitComponent;
    line.sourceIndex = 0;
    line.quantity = l.quantity;
    return n;
}

// The void check's judgement of a void line of `product`: 1 when the product
// was sold in the sale, -1 when it was voided already, 0 when neither.
int VoidCheck(const SaleState& s, const std::string& product) {
    const int n = std::min<int>(s.itemCount, kMaxSaleLines);
    int result = 0;
    for (int i = 1; i <= n; ++i) {
        if (s.lines[i].product == product && s.lines[i].quantity > 0) {
            ++result;
            break;
        }
    }
    for (int i = 1; i <= n; ++i) {
        if (s.lines[i].product == product && s.lines[i].quantity < 0) {
            --result;
            break;
        }
    }
    return result;
}

// Void mode ends with the line; the register clears its void prompt and
// shows the mode when it holds the sale.
void EndVoidMode(Sale& sale, SaleState& s, bool kitPart) {
    if (!kitPart) s.voidMode = false;
    Mode_Settle(s);
    SaleEvents().Sale_LinesMoved(sale, LinesMoved::VoidEnded, 0);
}

// A void line whose product the sale holds no sale of: no line, void mode over.
LineOutcome VoidCancelled(Sale& sale, SaleState& s, bool kitPart) {
    EndEntry(s, kitPart);
    EndVoidMode(sale, s, kitPart);
    return Refused(Message::VoidModeCancelled);
}

// Stock count: the line goes to the count file and the count panel instead
// of the sale.
LineOutcome CountLine(SaleState& s, SaleLine& line, const PlannedLine& l, bool kitPart) {
    line.listPrice = l.listPrice;
    line.unitPrice = l.unitPrice;
    line.extension = l.extension;
    s.itemCount = 0;
    if (!kitPart) s.quantity = 1;
    if (Physical_Add(line.product, line.quantity) != PhysicalAddResult::Ok) return Refused(Message::InvalidEntry);
    ScreenModel& screen = Screen();
    screen.SetCaption(kCountCode, line.key);
    screen.SetCaption(kCountDescription, line.description);
    screen.SetCaption(kCountQuantity, Num_TextDisplay(line.quantity));
    Printing().Item_PrintLine(line);
    return {LineResult::Shown, 0, std::nullopt};
}

// The line's prices, taxes and note; the department price it was sold at is
// used up. True when it was sold at the cashier's manual price, which the
// register then gives up (a kit's component price is the kit's own).
bool PriceLine(SaleState& s, SaleLine& line, const PlannedLine& l, bool kitPart) {
    line.hasNote = false;
    line.note = l.note;
    line.listPrice = l.listPrice;
    line.unitPrice = l.unitPrice;
    if (l.fromDepartmentPrice) s.departmentPrice.clear();
    line.taxFlags = l.taxFlags;
    line.extension = l.extension;
    if (!kitPart) s.quantity = 1;
    return l.fromManualPrice && !kitPart;
}

// A purchase's line: the product's figures shown and the first question the
// settings ask, or the line taken as it is.
void AskPurchaseQuestions(Sale& sale, const SaleLine& line, std::string_view record) {
    Inventory().Product_Display_Info(line, record);
    if (gSettings.gAskPurchaseCost)
        Inventory().Purchase_PromptCost();
    else if (gSettings.gAskPurchasePrice)
        Inventory().Purchase_PromptPrice();
    else if (gSettings.gAskPurchaseComment)
        Inventory().Purchase_PromptComment();
    else
        Inventory().Purchase_AddProduct(sale);
}

// A sale's line: appended only when the totals take it, then shown in sight
// on the receipt. Refused with "Invalid Entry" when an amount of the totals
// would leave the currency range: the sale stays as it was.
LineOutcome AppendSaleLine(Sale& sale, SaleState& s, const PlannedLine& l, const LineRequest& request, bool kitPart) {
    SaleLine next;
    next.quantity = l.quantity;
    next.unitPrice = l.unitPrice;
    next.priceUnits = l.priceUnits;
    next.taxFlags = l.taxFlags;
    SaleTotalsResult totals;
    if (!Totals_Compute(s, next, gSettings, totals)) {
        sale.ShowLines();
        Mode_Settle(s);
        LineOutcome refused = Refused(Message::InvalidEntry);
        refused.modeShown = true;
        return refused;
    }
    const int n = StartLine(s, l, request, kitPart);
    if (request.voided) EndVoidMode(sale, s, kitPart);
    const bool manualPriceUsed = PriceLine(s, s.lines[static_cast<std::size_t>(n)], l, kitPart);
    // The totals first, so that the grid shows the extension they settle on.
    sale.TakeTotals(totals);
    SaleEvents().Sale_LinesMoved(sale, LinesMoved::LineShown, n);
    LineOutcome added = LineOutcome::AddedAt(n);
    added.manualPriceUsed = manualPriceUsed;
    return added;
}

LineOutcome AddLine(Sale& sale, SaleState& s, std::string_view record, const ProductMatch& product,
                    const LineRequest& request, bool kitPart) {
    if (s.itemCount >= kMaxSaleLines) return Refused(Message::InvalidEntry);
    if (auto asked = WeightAsked(sale, s, record, product, request)) return *asked;

    const std::optional<PlannedLine> planned = PlanLine(s, record, request);
    if (!planned) return Refused(Message::InvalidEntry);
    if (request.voided && VoidCheck(s, planned->product) == 0) return VoidCancelled(sale, s, kitPart);
    LineOutcome outcome;
    if (!s.stockCount && !IsPurchaseMode(s.mode)) {
        outcome = AppendSaleLine(sale, s, *planned, request, kitPart);
        if (!outcome.Added()) return outcome;
    } else {
        const int line = StartLine(s, *planned, request, kitPart);
        SaleLine& added = s.lines[static_cast<std::size_t>(line)];
        if (request.voided) EndVoidMode(sale, s, kitPart);
        if (s.stockCount) return CountLine(s, added, *planned, kitPart);
        const bool manualPriceUsed = PriceLine(s, added, *planned, kitPart);
        AskPurchaseQuestions(sale, added, record);
        outcome = {LineResult::PurchaseLine, line, std::nullopt, manualPriceUsed};
    }
    const SaleLine& added = s.lines[static_cast<std::size_t>(outcome.line)];
    // The price change of the prompt line works on the product checked last.
    if (gSettings.gOnlineStockCheck) s.onlineProduct = added.product;
    SaleEvents().Sale_LineAdded(sale, added);
    return outcome;
}

// Shows or acts on the product instead of adding it: the price or stock
// display, a price change; none when the product becomes a line.
std::optional<LineOutcome> LookupOnly(SaleState& s, std::string_view record) {
    if (s.priceSearch || s.mode == RegisterMode::PriceChecker) return PriceDisplay(s, record);
    if (s.mode == RegisterMode::ChangePrice) {
        PriceChange(s, record);
        return LineOutcome{LineResult::Shown, 0, std::nullopt};
    }
    if (s.stockSearch) return StockDisplay(s, record);
    return std::nullopt;
}

// What refuses any product before its record is looked at: the payment page,
// the first line of a sale with no client or a purchase with no vendor.
std::optional<LineOutcome> EntryRefused(const Sale& sale, SaleState& s, const LineRequest& request) {
    if (request.paymentPageOpen)
        return LineOutcome{gSettings.gNoItemsOnPaymentPage ? LineResult::Refused : LineResult::PaymentPageOpen, 0,
                           std::nullopt};
    if (s.itemCount != 0 || IsFetchedOrderMode(s.mode)) return std::nullopt;
    const RegisterMode mode = s.mode;
    if (mode == RegisterMode::Sales && DefaultKeyPage() == KeyPage::Extras) return LineOutcome{};
    if ((mode == RegisterMode::OrderEntry || mode == RegisterMode::Training || mode == RegisterMode::Sales) &&
        request.noClient)
        return Refused(Message::BeginByFirstEnteringAClient);
    if (IsPurchaseMode(mode) && s.purchaseVendor.empty()) return Refused(Message::NoVendorInformationAvailable);
    SaleEvents().Sale_LinesMoved(sale, LinesMoved::Entering, 0);
    return std::nullopt;
}

LineOutcome AddProduct(Sale& sale, SaleState& s, const ProductMatch& product, const LineRequest& request,
                       bool kitPart) {
    if (!kitPart) s.lineKind = KindText(request.kind);
    if (auto refused = EntryRefused(sale, s, request)) return *refused;
    if (IsFetchedOrderMode(s.mode)) return CountIntoFetchedOrder(sale, s, product, request);
    SaleEvents().Sale_LinesMoved(sale, LinesMoved::GridWanted, 0);
    if (s.itemCount == 0 && request.voided) return LineOutcome{};
    // A product entered at this register alone has no product record to sell from.
    const std::optional<std::string_view> record = ProductRecord(product);
    if (!record) return Refused(Message::NotFound);
    if (auto shown = LookupOnly(s, *record)) return *shown;
    return AddLine(sale, s, *record, product, request, kitPart);
}

// What came of a line asked of `sale`, reported when the cashier has
// something to be told of it: the register tells its own sale's.
LineOutcome Answered(const Sale& sale, LineOutcome outcome) {
    if (outcome.Tells()) SaleEvents().Sale_LineAnswered(sale, outcome);
    return outcome;
}

}  // namespace

LineOutcome Sale::Add(const ProductMatch& product, const LineRequest& request) {
    return Answered(*this, AddProduct(*this, state_, product, request, false));
}

LineOutcome Sale::AddKitComponent(const ProductMatch& product, const LineRequest& request) {
    return Answered(*this, AddProduct(*this, state_, product, request, true));
}

LineOutcome Sale::AddWeighed(double weight, const LineRequest& entry) {
    SaleState& s = state_;
    const bool pending = s.scaleProductRecNo != 0 && s.scaleRequestCount != -1 && s.scaleRequestCount >= s.itemCount;
    if (!pending) return LineOutcome{};
    if (!(weight > 0)) {
        s.scaleRequestCount = -1;
        return Answered(*this, Refused(Message::ScaleIsAtZeroTryAgain));
    }
    const double quantityBefore = s.quantity;
    ProductMatch product;
    product.recNo = s.scaleProductRecNo;
    if (product.recNo >= 1 && product.recNo <= gData.products.RecordCount())
        product.record = gData.products.View(product.recNo);
    LineRequest request;
    request.kind = s.scaleLineKind == "P" ? LineKind::Product : LineKind::Department;
    request.quantity = weight;
    request.voided = s.voidMode;
    request.manualPrice = entry.manualPrice;
    request.typedPrice = entry.typedPrice;
    request.paymentPageOpen = entry.paymentPageOpen;
    request.noClient = entry.noClient;
    request.weighed = true;
    const LineOutcome outcome = Add(product, request);
    // The weight waits for the payment page to close.
    if (outcome.result == LineResult::PaymentPageOpen) return outcome;
    if (!outcome.Added()) s.quantity = quantityBefore;
    s.scaleProductRecNo = 0;
    s.scaleRequestCount = -1;
    s.scaleLineKind.clear();
    return outcome;
}

LineOutcome Line_AddPending(Sale& sale, LineRequest request,
                            const std::function<LineOutcome(const LineRequest&)>& add) {
    LineOutcome outcome = add(request);
    if (outcome.result == LineResult::PaymentPageOpen) {
        Department_SetDefaultKey(sale);
        request.paymentPageOpen = false;
        outcome = add(request);
    }
    if (outcome.manualPriceUsed && request.pendingEntry) {
        gData.gManualPrice = false;
        Mode_Display(sale);
    }
    return outcome;
}

void Department_SetDefaultKey(Sale& sale) {
    const KeyPage page = DefaultKeyPage();
    if (const int department = DepartmentNumber(page); department != 0) {
        RegisterKeys().BDep_Click(sale, department);
        return;
    }
    switch (page) {
    case KeyPage::System: RegisterKeys().BSys_Click(sale, SysKey::System); break;
    case KeyPage::Extras: RegisterKeys().BSys_Click(sale, SysKey::Extras); break;
    case KeyPage::Print: RegisterKeys().BSys_Click(sale, SysKey::Print); break;
    case KeyPage::Sales: RegisterKeys().BSys_Click(sale, SysKey::Sales); break;
    case KeyPage::Special: RegisterKeys().BSys_Click(sale, SysKey::Special); break;
    case KeyPage::Mode: RegisterKeys().BSys_Click(sale, SysKey::Mode); break;
    default: RegisterKeys().BDep_Click(sale, 1); break;
    }
}

void Department_ClearButtons() {
    for (int k = 1; k <= 24; ++k) Screen().SetCaption(SoftKey(k), "");
}

void Scale_Timer_Timer(Sale& sale) {
    Reg().timers->Stop(TimerId::Scale);
    switch (sale.EndScaleWait()) {
    case Sale::ScaleWait::NonePending: return;
    case Sale::ScaleWait::LineAdded:
        // A line was added while waiting: stop listening to the scale.
        Devices().Scale_Close();
        return;
    case Sale::ScaleWait::TimedOut:
        Devices().Scale_Close();
        SayWithPanel(Message::ErrorNoResponseFromScale);
        return;
    }
}

void Aux_Product() {
    gData.gSearchText = Screen().Text(kEntryBox);
    AuxProduct_Search();
    EntryBox_Reset();
    if (gData.gSearchFirst != 0 && gData.gSearchLast != 0)
        Forms().SearchForm_Show(SearchFormSetup{SearchMode::Products, 22, {4, 15, 37, 8, 8, 8, 9, 11}, 10});
}

}  // namespace tarvo
