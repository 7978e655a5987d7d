/*
 * Saves a customer order: the sale is settled, its line count checked, the three order files
 * opened, and the header, line and deposit records all built before anything is written.
 * Document_Commit then writes the .ORD header, .ORL lines and .ORP deposits. Each failure closes
 * all three files, logs and shows the reason, and returns false without setting the print record
 * number.
 */
#include "inventory/orders.h"

#include <array>

#include "common/money.h"
#include "common/text_clean.h"
#include "data/data_state.h"
#include "data/transaction_files.h"
#include "inventory/document_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/record_fields.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"

namespace tarvo {

namespace {

void CloseOrderFiles() {
    gData.orderPayments.Close();
    gData.orderLines.Close();
    gData.orders.Close();
}

// The two columns of the order's type: special order, layaway, quotation,
// RMA, draft; anything else is a special order.
const char* TypeCode(const std::string& type) {
    // Each code fills two columns; a one-digit code carries a trailing blank, and an unknown or
    // empty type falls back to "1 ".
    if (type == "2") return "11";
    if (type == "3") return "5 ";
    if (type == "4") return "10";
    if (type == "5") return "9 ";
    return "1 ";
}

// Priorities 2 and 3 are written as given; any other value is written as 1.
const char* PriorityCode(const std::string& priority) {
    if (priority == "2") return "2";
    if (priority == "3") return "3";
    return "1";
}

// Fields are appended left to right; an overflowing field is noted in `problem`, which the caller
// checks once header and lines are both built.
std::string OrderHeader_Build(const SaleState& s, std::int64_t orderNo, std::string& problem) {
    RecordBuilder h(problem);
    h.Zero(orderNo, 7);
    h.Raw(" 0 ");
    h.Raw(s.orderKind);
    h.Raw(gReg.gBusinessDate);
    h.Raw(s.docSupplyMethod == "1" ? "1" : "2");
    h.Raw(s.docDeliveryMethod == "1" ? "1" : "2");
    h.Raw(s.docCancelBackOrders == "1" ? "1" : "2");
    h.Raw(" ");
    h.Text(CashierNumberAt(gReg.gCashierIndex), 8);
    h.Text(Text_Clean(s.docDeliveryDate), 8);
    h.Raw(SaleClientField(s));
    h.Text(SalesmanNumberAt(s.salesmanIndex), 8);
    SaleAmounts(h, s, true);
    h.Text(s.invoiceStatus, 1);
    h.Text(std::to_string(s.itemCount), 3);
    h.Number(std::to_string(s.paymentCount), 1, "Number of Deposits");
    h.Raw(" ");
    h.Raw(TypeCode(s.docType));
    h.Raw(" ");
    h.Raw(PriorityCode(s.docPriority));
    h.Raw(" ");
    h.Text(Text_Clean(s.docComment), 110);
    return h.Take();
}

}  // namespace

bool Order_Save(Sale& sale) {
    // Settled first, so the line count and records below read the settled state.
    sale.SettleOrder();
    const SaleState& s = sale.State();
    DataState& d = gData;
    if (!DocumentLines_Fit(s.itemCount, "Order_Save", "Order")) return false;
    Open_FileOrder();
    if (!d.orders.IsOpen() || !d.orderLines.IsOpen() || !d.orderPayments.IsOpen()) {
        CloseOrderFiles();
        DocumentNotSaved("Order_Save", "Order", "Order Files Cannot Be Opened");
        return false;
    }
    // The header copies gBusinessDate raw, so it must be exactly 8 characters first.
    BusinessDate_Normalise();

    const std::int64_t orderNo = Transaction_NextRecord(d.orders);
    std::string problem;
    // Lines and deposits are laid out as a sale's, keyed by the order number.
    std::optional<SaleRecords> rec =
        SaleRecords_Build(s, static_cast<std::int32_t>(std::min<std::int64_t>(orderNo, INT32_MAX)), Reg().clock->Now(),
                          problem);
    std::string header;
    // Built only when the lines and deposits were; both share `problem`, so the single check below
    // covers either overflow.
    if (rec) header = OrderHeader_Build(s, orderNo, problem);
    if (!rec || !problem.empty()) {
        CloseOrderFiles();
        DocumentNotSaved("Order_Save", "Order", problem + " Too Large");
        return false;
    }
    // Lines and deposits are numbered from their own files' next records, not from the order
    // number.
    std::array<DocumentPart, 3> parts{{
        {&d.orders, ".ORD", orderNo, {std::move(header)}, 230, 0, &d.gLastOrderRecord},
        {&d.orderLines, ".ORL", Transaction_NextRecord(d.orderLines), std::move(rec->lines), 60, 0,
         &d.gLastOrderLineRecord},
        {&d.orderPayments, ".ORP", Transaction_NextRecord(d.orderPayments), std::move(rec->payments), 233, 233,
         &d.gLastOrderPaymentRecord},
    }};
    if (!Document_Commit(parts, "Order_Save")) {
        CloseOrderFiles();
        DocumentNotSaved("Order_Save", "Order", "Error Writing the Order Files");
        return false;
    }
    // Reached only after a successful commit; only then are the tenders kept as saved.
    gSaleSave.gPrintRecordNo = static_cast<std::int32_t>(orderNo);
    sale.KeepTendersAsSaved();
    CloseOrderFiles();
    return true;
}

}  // namespace tarvo
