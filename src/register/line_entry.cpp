#include "register/line_entry.h"

#include <optional>
#include <string>

#include "config/settings.h"
#include "data/data_state.h"
#include "data/sale_state.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/modes.h"
#include "sale/sale.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

// A line added to the sale is expanded as a kit; nothing else is.
LineOutcome Followed(const LineOutcome& outcome) {
    if (outcome.result == LineResult::Added) Inventory().Kit_Processing(outcome.line);
    return outcome;
}

void Say(Message message) { CIATime(Msg(message), 5); }

}  // namespace

LineOutcome Line_Add(const ProductMatch& product, const LineRequest& request) {
    Sale& sale = CurrentSale();
    return Line_Add(sale, product, request);
}

LineOutcome Line_Add(Sale& sale, const ProductMatch& product, const LineRequest& request) {
    return Followed(sale.Add(product, request));
}

bool Line_Weighed(double weight) { return Followed(CurrentSale().AddWeighed(weight)).Added(); }

void Department_Process(int index) {
    Sale& sale = CurrentSale();
    Department_Process(sale, index);
}

void Department_Process(Sale& sale, int index) {
    if (index < 0 || index > 400) return;
    SaleState& s = sale.MutableState();
    const DepartmentKey& key = gSettings.Departments[static_cast<std::size_t>(index)];
    s.gLineKind = key.KeyKind;

    auto find = [&] {
        const std::string code = s.gCaseLetter + key.Target;
        s.gCaseLetter.clear();
        return Product_Find(code);
    };

    if (key.KeyKind == "P") {
        const std::optional<ProductMatch> found = find();
        if (!found) {
            Say(Message::NotFound);
            gReg.gTimedMessage = Msg(Message::NotFound);
            MessageWithTimerToEnd_Show();
            return;
        }
        Line_Add(sale, *found, Line_PendingRequest(s, gData, LineKind::Product));
    } else if (key.KeyKind == "D") {
        const std::string entry = Screen().Text(kEntryBox);
        if (entry.empty()) {
            Say(Message::InvalidEntry);
            return;
        }
        const std::optional<ProductMatch> found = find();
        if (!found) {
            Say(Message::NotFound);
            s.gPriceSearch = false;
            s.gStockSearch = false;
            gReg.gTimedMessage = Msg(Message::NotFound);
            MessageWithTimerToEnd_Show();
            Mode_Display(s);
            return;
        }
        s.gDepartmentPrice = entry;
        Line_Add(sale, *found, Line_PendingRequest(s, gData, LineKind::Department));
    }
}

}  // namespace tarvo
