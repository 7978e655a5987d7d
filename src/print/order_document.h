// The order document: one saved customer order (special order, layaway,
// quotation, RMA, draft order or store order) printed from the order files
// (.ORD header, .ORL lines, .ORP payments) through the printer output layer.
// Printed when an order is saved at the register and for reprints.
#pragma once
#include "print/stored_document.h"
#include "sale/sale.h"

namespace tarvo {

// Reads order header record `recNo` and prints it in the language of the
// order's client; only the duplicate and training titles of `options` apply.
// Returns how it ended, with the failure rules of Receipt_Print
// (print/receipt.h). The printout of an order saved at the Total key.
PrintoutResult Order_Print(std::int32_t recNo, const PrintoutOptions& options);

// The reprint: order header record gSaleSave.gPrintRecordNo in the language of the
// order's client; gSaleSave.gReceiptDuplicate adds the duplicate titles and
// is cleared once printed above the lines. Printer type "0": status 0 and
// nothing else. Order files that do not open, a record outside
// 2..gData.gLastOrderRecord or that cannot be read, an output that does not
// open, or an error in the middle, leave a non-zero gPrint.gPrintStatus and a
// log line. The order files are closed at the end.
// The training title is printed while `sale` is in training mode.
void Order_Print(const Sale& sale);

// Prints the saved order `doc` (read by StoredDocument_Read); only the
// duplicate and training titles of `options` apply. Printer type "0":
// status 0 and nothing else.
PrintoutResult Order_Print(const StoredDocument& doc, const PrintoutOptions& options);

}  // namespace tarvo
