#include "register/line_entry.h"

#include <optional>
#include <string>

#include "config/settings.h"
#include "data/data_state.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/modes.h"
#include "sale/pending_request.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

// A line added to the sale is expanded as a kit; nothing else is.
LineOutcome Followed(Sale& sale, const LineOutcome& outcome) {
    if (outcome.result == LineResult::Added) Inventory().Kit_Processing(sale, outcome.line);
    return outcome;
}

void Say(Message message) { MessageLine_Show(Msg(message), 5); }

}  // namespace

LineOutcome Line_Add(Sale& sale, const ProductMatch& product, const LineRequest& request) {
    return Followed(sale, Line_AddPending(sale, request, [&](const LineRequest& r) { return sale.Add(product, r); }));
}

bool Line_Weighed(Sale& sale, double weight, const LineRequest& asked) {
    // The request the weight was asked with. The register's own pending
    // entry is taken as it stands when the weight comes (the cashier may have
    // chosen a client, keyed a price or opened the payment page meanwhile);
    // another sale's request is its own and reads nothing of the register.
    const LineRequest entry = asked.pendingEntry ? Line_PendingRequest(sale.State(), gData, asked.kind) : asked;
    const bool added =
        Followed(sale, Line_AddPending(sale, entry, [&](const LineRequest& r) { return sale.AddWeighed(weight, r); }))
            .Added();
    // A weight read ends the cashier's entry; another sale's leaves it alone.
    if (asked.pendingEntry && weight > 0) EntryBox_Reset();
    return added;
}

void Product_EnterCode(Sale& sale, const std::string& code) {
    // A bar code may carry its price.
    const ProductCode scanned = Product_SplitPriceCode(sale.UseCaseLetter(code));
    const std::optional<ProductMatch> found = Product_Find(scanned.key);
    if (scanned.price) {
        gData.gManualPrice = found.has_value();
        gData.gManualPriceValue = found ? *scanned.price : Money();
    }
    if (found) {
        // Through the sale engine, as the search form adds its product.
        SaleEngine().Add(sale, *found, Line_PendingRequest(sale.State(), gData, LineKind::Product));
        return;
    }
    Say(Message::NotFound);
    sale.LookupFailed();
    gReg.gTimedMessage = Msg(Message::NotFound);
    MessageWithTimerToEnd_Show();
    Program().PlaySoundFile(1);
}

void Department_Process(Sale& sale, int index) {
    if (index < 0 || index > 400) return;
    const DepartmentKey& key = gSettings.Departments[static_cast<std::size_t>(index)];
    sale.DepartmentKeyPressed(key.KeyKind);

    auto find = [&] { return Product_Find(sale.UseCaseLetter(key.Target)); };

    if (key.KeyKind == "P") {
        const std::optional<ProductMatch> found = find();
        if (!found) {
            Say(Message::NotFound);
            gReg.gTimedMessage = Msg(Message::NotFound);
            MessageWithTimerToEnd_Show();
            return;
        }
        Line_Add(sale, *found, Line_PendingRequest(sale.State(), gData, LineKind::Product));
    } else if (key.KeyKind == "D") {
        const std::string entry = Screen().Text(kEntryBox);
        if (entry.empty()) {
            Say(Message::InvalidEntry);
            return;
        }
        const std::optional<ProductMatch> found = find();
        if (!found) {
            Say(Message::NotFound);
            sale.LookupFailed();
            gReg.gTimedMessage = Msg(Message::NotFound);
            MessageWithTimerToEnd_Show();
            Mode_Display(sale);
            return;
        }
        sale.TakeDepartmentPrice(entry);
        Line_Add(sale, *found, Line_PendingRequest(sale.State(), gData, LineKind::Department));
    }
}

}  // namespace tarvo
