/*
 * Sends a sale's document to the back office as a chain of asynchronous requests: a header request
 * that yields the document number, one request per wanted line (plus a price request for new
 * purchase orders), then a close request. A shared Sending object carries the sale, the mode, the
 * plan and the chain through the callbacks. Each step starts the next one from its reply callback,
 * so only one request is outstanding at a time. What the server accepts is recorded on the sale at
 * once, so a later send skips a known header, lines that already have server numbers, and a closed
 * document. The failing and finishing paths go through Fail and Done, which end the chain, log,
 * and report to then.
 */
#include "online/document_send.h"

#include <memory>
#include <string>

#include "backoffice/backoffice_request.h"
#include "backoffice/tag_text.h"
#include "common/fields.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_state.h"
#include "online/fetched_numbers.h"
#include "online/online_page.h"
#include "online/purchase_order_file.h"
#include "sale/record_fields.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/messages.h"

namespace tarvo {
namespace {

// Wraps value in an opening and closing tag; names may contain spaces, e.g. Tag("client id", "42")
// gives "<client id>42</client id>".
std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// A cashier counts as logged in only for an index in 1..gCashierCount; only then are the employee
// tags added.
bool CashierLoggedIn() { return gReg.gCashierIndex >= 1 && gReg.gCashierIndex <= gData.gCashierCount; }
std::string Cashier() { return Trim(CashierNumberAt(gReg.gCashierIndex)); }

// What differs between the three documents.
struct DocumentPlan {
    // Short name of the document, used in the log lines of Fail and Done.
    const char* what = "";  // for the log
    TaskCode headerTask{}, lineTask{}, closeTask{};
    // Tag names looked up in the header reply and line replies to find the server's numbers.
    const char* headerReply = "";  // the server's number of the document
    const char* lineReply = "";    // the server's number of a line
    bool prices = false;           // a line's list price goes too (task 15)
};

// Any mode other than ReceivePO and NewPurchaseOrder gets the packed-order plan, and Document_Send
// lets only PackOrder through as that other mode. Both purchase-order modes close with
// PurchaseOrderStatus, and only New Purchase Order sends prices.
DocumentPlan PlanOf(RegisterMode mode) {
    switch (mode) {
    case RegisterMode::ReceivePO:
        return {"received purchase order",
                TaskCode::ReceivePurchaseOrder,
                TaskCode::ReceivePurchaseOrderLine,
                TaskCode::PurchaseOrderStatus,
                "purchase number",
                "purchase line",
                false};
    case RegisterMode::NewPurchaseOrder:
        return {"purchase order",
                TaskCode::NewPurchaseOrder,
                TaskCode::NewPurchaseOrderLine,
                TaskCode::PurchaseOrderStatus,
                "purchase order number",
                "purchase order line",
                true};
    default:
        return {"packed order",
                TaskCode::PackedOrderInvoice,
                TaskCode::PackedOrderInvoiceLine,
                TaskCode::ClosePackedOrder,
                "invoice number",
                "purchase line",
                false};
    }
}

std::string Totals(const SaleState& s) {
    // Both the nettotal and the total tag carry s.total.
    return Tag("subtotal", s.subtotal.Text()) + Tag("discount", s.saleDiscount.Text()) +
           Tag("nettotal", s.total.Text()) + Tag("total", s.total.Text());
}

std::string HeaderPayload(const SaleState& s, RegisterMode mode) {
    std::string p;
    // The packed order sends the client id, the cashier as both packer and employee, the business
    // date as invoice date, the totals and the fetched order number.
    if (mode == RegisterMode::PackOrder) {
        p = Tag("client id", s.clientCode);
        if (CashierLoggedIn()) p += Tag("pack by", Cashier()) + Tag("employee", Cashier());
        p += Tag("invoice date", ServerDate(gReg.gBusinessDate)) + Totals(s) + Tag("order number", s.fetchedDocNumber);
        return p;
    }
    p = Tag("vendor number", s.purchaseVendor);
    if (CashierLoggedIn()) p += Tag("employee", Cashier());
    p += Totals(s);
    // A received purchase order's header stops at the fetched order number, without the optional
    // fields below.
    if (mode == RegisterMode::ReceivePO) return p + Tag("purchase order number", s.fetchedDocNumber);
    // Adds a tag only for a non-empty value; a date is tested after ServerDate has converted it.
    auto optional = [&p](const char* name, const std::string& value) {
        if (!value.empty()) p += Tag(name, value);
    };
    optional("vendor reference number", s.docVendorOrderNo);
    optional("delivery date", ServerDate(s.docDeliveryDate));
    optional("comment", s.docComment);
    optional("canceldate", ServerDate(s.docCancelDate));
    optional("tracking number", s.docDeliveryMethod);
    optional("contact", s.docSupplyMethod);
    optional("back order", s.docCancelBackOrders);
    optional("type", s.docType);
    optional("status", s.docPriority);
    return p;
}

// The line's number on the server: the fetched line's own, or for a
// purchase order made here its place in the order.
int LineNumber(const SaleState& s, RegisterMode mode, int i) {
    const std::int16_t source = s.lines[static_cast<std::size_t>(i)].sourceIndex;
    return mode == RegisterMode::NewPurchaseOrder || source == 0 ? i : source;
}

std::string LinePayload(const SaleState& s, RegisterMode mode, int i) {
    const SaleLine& l = s.lines[static_cast<std::size_t>(i)];
    const std::string number = std::to_string(LineNumber(s, mode, i));
    const std::string quantity = Num_TextDisplay(l.quantity);
    switch (mode) {
    case RegisterMode::ReceivePO:
        // The order quantity comes from the line's taxFlags field and the received quantity from
        // its quantity.
        return Tag("purchase number", s.serverDocNumber) + Tag("purchase order number", s.fetchedDocNumber) +
               Tag("line number", number) + Tag("product id", l.product) + Tag("order quantity", l.taxFlags) +
               Tag("receive quantity", quantity) + Tag("unit cost", l.unitPrice.Text()) +
               Tag("line extension", l.extension.Text()) + Tag("comment", l.note);
    case RegisterMode::NewPurchaseOrder:
        // A new purchase order sends the same quantity as both the order quantity and the receive
        // quantity.
        return Tag("purchase order number", s.serverDocNumber) + Tag("line number", number) +
               Tag("product id", l.product) + Tag("order quantity", quantity) + Tag("receive quantity", quantity) +
               Tag("unit cost", l.unitPrice.Text()) + Tag("line extension", l.extension.Text());
    default:
        return Tag("invoice number", s.serverDocNumber) + Tag("order number", s.fetchedDocNumber) +
               Tag("line number", number) + Tag("product id", l.product) + Tag("order quantity", l.taxFlags) +
               Tag("ship quantity", quantity) + Tag("price", l.unitPrice.Text()) +
               Tag("line extension", l.extension.Text()) + Tag("comment", l.note);
    }
}

std::string ClosePayload(const SaleState& s, RegisterMode mode) {
    switch (mode) {
    case RegisterMode::ReceivePO: return Tag("purchase order number", s.fetchedDocNumber);
    case RegisterMode::NewPurchaseOrder:
        return Tag("purchase order number", s.serverDocNumber) +
               Tag("status", s.docPriority.empty() ? "2" : s.docPriority);
    default: return Tag("order number", s.fetchedDocNumber);
    }
}

// One sending, from wherever the document stands to its close.
struct Sending {
    // Held by reference: the sale must outlive every callback of the sending.
    Sale& sale;  // the sale whose document goes
    RegisterMode mode{};
    DocumentPlan plan;
    std::shared_ptr<RequestChain> chain;
    std::function<void(bool)> then;
};
using SendPtr = std::shared_ptr<Sending>;

// Declared ahead because the reply callbacks of SendPrice and SendLine call Next, and Next calls
// SendLine.
void Next(const SendPtr& x, int from);

// Ends the chain and reports false. Numbers the server already gave stay on the sale, and the log
// notes a kept document number so the next Total resumes from it.
void Fail(const SendPtr& x, Message message, const std::string& why) {
    x->chain->End();
    const std::string& kept = x->sale.State().serverDocNumber;
    ProgramLog().Write(1, std::string("Online: the ") + x->plan.what + " was not sent whole: " + why +
                              (kept.empty() ? "" : " (server number " + kept + " kept, Total sends the rest)"));
    MessageLine_Show(Msg(message), 0);
    if (x->then) x->then(false);
}

// Asks the server; a request that fails ends the sending with
// "Unsuccessful: Communication Error".
void Ask(const SendPtr& x, TaskCode task, const std::string& payload, std::function<void(const std::string&)> next) {
    // The callback captures x, which keeps the Sending alive until the reply arrives. A failed
    // result goes to Fail with the task number, so next runs only on success.
    x->chain->Ask(StandardQuery(task, payload), [x, task, next = std::move(next)](const BackOfficeResult& r) {
        if (!r)
            return Fail(x, Message::UnsuccessfulCommunicationError,
                        "task " + std::to_string(TaskNumber(task)) + ": " + r.error);
        next(r.reply);
    });
}

void Done(const SendPtr& x) {
    x->chain->End();
    const std::string number = x->sale.State().serverDocNumber;
    ProgramLog().Write(1, std::string("Online: the ") + x->plan.what + " is on the server as " + number);
    // Only a new purchase order is recorded in the purchase order file.
    if (x->mode == RegisterMode::NewPurchaseOrder) PurchaseOrderFile_Sent(x->sale, number);
    MessageLine_Show(Msg(Message::DocumentNumber) + " " + number, 30);
    if (x->then) x->then(true);
}

void Close(const SendPtr& x) {
    // A document already closed on the server goes straight to Done without a request.
    if (x->sale.State().serverDocClosed) return Done(x);
    MessageLine_Show(Msg(Message::RequestInProgress), 0);
    Ask(x, x->plan.closeTask, ClosePayload(x->sale.State(), x->mode), [x](const std::string&) {
        // The reply text is not examined; the close is recorded on the sale before Done, so a
        // later send skips it.
        x->sale.AcceptClose();
        Done(x);
    });
}

bool Wanted(const SendPtr& x, const SaleLine& l) {
    // A line with zero quantity is never sent. Otherwise a line is wanted when it has no server
    // line number yet, or, for plans with prices, when it has a non-zero list price not yet sent.
    if (l.quantity == 0) return false;
    return l.serverLine.empty() || (x->plan.prices && !l.listPrice.IsZero() && !l.priceSent);
}

void SendPrice(const SendPtr& x, int i) {
    const SaleLine& l = x->sale.Line(i);
    Ask(x, TaskCode::ProductPrice, Tag("product id", l.product) + Tag("price", l.listPrice.Text()),
        [x, i](const std::string& reply) {
            // A reply without a product id is only logged; the price is still marked as sent and
            // the sending goes on.
            if (Trim(Extract(reply, "product id")).empty())
                ProgramLog().Write(1, "Online: the price of product " + x->sale.Line(i).product + " was not confirmed");
            x->sale.AcceptPrice(i);
            Next(x, i + 1);
        });
}

void SendLine(const SendPtr& x, int i) {
    const SaleState& s = x->sale.State();
    const SaleLine& l = s.lines[static_cast<std::size_t>(i)];
    MessageLine_Show(Msg(Message::StoringProductInformation) + " " + std::to_string(LineNumber(s, x->mode, i)) + " / " +
                         std::to_string(s.itemCount),
                     0);
    // Wanted passes a line that already has a server number only because its price is still
    // unsent, so only the price goes.
    if (!l.serverLine.empty()) return SendPrice(x, i);
    Ask(x, x->plan.lineTask, LinePayload(s, x->mode, i), [x, i](const std::string& reply) {
        const std::string number = Trim(Extract(reply, x->plan.lineReply));
        // A reply without a line number fails the whole sending; earlier lines keep the numbers
        // they already got.
        if (number.empty())
            return Fail(x, Message::ErrorServerUnableToSaveTransaction,
                        "line " + std::to_string(LineNumber(x->sale.State(), x->mode, i)) + " refused by the server");
        x->sale.AcceptLine(i, number);
        const SaleLine& line = x->sale.Line(i);
        // The price goes right after its line is accepted, before the scan moves to the next line.
        if (x->plan.prices && !line.listPrice.IsZero() && !line.priceSent) return SendPrice(x, i);
        Next(x, i + 1);
    });
}

void Next(const SendPtr& x, int from) {
    const SaleState& s = x->sale.State();
    for (int i = from; i <= s.itemCount && i <= kMaxSaleLines; ++i)
        if (Wanted(x, s.lines[static_cast<std::size_t>(i)])) return SendLine(x, i);
    Close(x);
}

}  // namespace

void Document_Send(OnlineChains& chains, Sale& sale, RegisterMode mode, std::function<void(bool sent)> then) {
    // Only the three document modes are sent; any other mode reports false at once.
    if (mode != RegisterMode::ReceivePO && mode != RegisterMode::NewPurchaseOrder && mode != RegisterMode::PackOrder) {
        Online_NotBuilt("sending the document of mode " + std::to_string(static_cast<int>(mode)));
        if (then) then(false);
        return;
    }
    // Start can give no chain; then nothing is sent and then gets false.
    auto chain = chains.Start();
    if (!chain) {
        Online_NotBuilt("sending a document without a background runner");
        if (then) then(false);
        return;
    }
    const SaleState& s = sale.State();
    if (mode != RegisterMode::PackOrder && Trim(s.purchaseVendor).empty()) {
        // A purchase order goes to its vendor: none chosen yet, nothing is sent.
        chain->End();
        ProgramLog().Write(1, "Online: the purchase order has no vendor, nothing sent");
        MessageLine_Show(Msg(Message::NoVendorInformationAvailable), 5);
        if (then) then(false);
        return;
    }
    // A line the server has already must still say what the server has:
    // sending the rest would leave the two apart.
    for (int i = 1; i <= s.itemCount && i <= kMaxSaleLines; ++i) {
        const SaleLine& l = s.lines[static_cast<std::size_t>(i)];
        // Lines not yet on the server, or with unchanged quantities, pass; a line on the server at
        // quantity 5 and now 3 stops the send before any request.
        if (l.serverLine.empty() || l.quantity == l.serverQuantity) continue;
        chain->End();
        ProgramLog().Write(1, "Online: line " + std::to_string(LineNumber(s, mode, i)) + " (" + l.product +
                                  ") is on the server with the quantity " + Num_TextDisplay(l.serverQuantity) +
                                  ", not " + Num_TextDisplay(l.quantity) + "; nothing sent");
        MessageLine_Show(Msg(Message::InvalidEntry), 5);
        if (then) then(false);
        return;
    }
    // The Sending is built only after every check has passed, so the early returns above end the
    // chain themselves.
    auto x = std::make_shared<Sending>(Sending{sale, mode, PlanOf(mode), chain, std::move(then)});
    // Cancelling runs through Fail, so then gets false and whatever the server accepted stays on
    // the sale.
    chain->onCancel = [x] { Fail(x, Message::OperationCanceledTitle, "stopped by the cashier"); };
    MessageLine_Show(Msg(Message::RequestInProgress), 0);
    if (!s.serverDocNumber.empty()) return Next(x, 1);
    Ask(x, x->plan.headerTask, HeaderPayload(s, mode), [x](const std::string& reply) {
        const std::string number = Trim(Extract(reply, x->plan.headerReply));
        if (number.empty())
            return Fail(x, Message::ErrorServerUnableToSaveTransaction, "the server gave no document number");
        // The number is stored before any line goes, so a failure later keeps it for the next
        // send.
        x->sale.AcceptDocumentNumber(number);
        Next(x, 1);
    });
}

}  // namespace tarvo
