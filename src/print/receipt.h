// The sales receipt: one saved sale printed from the invoice files (.INV,
// .DTL, .PAY), never from the sale in memory, through the printer output
// layer. Used at the end of a sale and for reprints and gift reprints.
#pragma once
#include <cstdint>

#include "print/stored_document.h"
#include "sale/sale.h"

namespace tarvo {

// Reads invoice record `recNo` from the invoice files and prints it as
// `options` ask; returns how it ended. Printing switched off: nothing read,
// the status Printer_IsOff leaves (print/printer_output.h). Sale files that
// do not open, or a record outside 2..the last invoice record or that cannot
// be read: nothing printed, a log line, FailedMidway. An output that does
// not open or an error in the middle: a non-zero status and a log line. The
// printout at the end of a sale.
PrintoutResult Receipt_Print(std::int32_t recNo, const PrintoutOptions& options);

// The reprint: invoice record gSaleSave.gPrintRecordNo with the variants
// chosen by gSaleSave.gGiftReceipt, gReceiptDuplicate and gReceiptCopy (0
// first copy, 1 second copy), its status left in gPrint.gPrintStatus.
// Clears gGiftReceipt, and gReceiptDuplicate once it has been printed above
// the items (printing switched off leaves both).
// The training title is printed while `sale` is in training mode.
void Receipt_Print(const Sale& sale);

// Prints the saved sale `doc` (read by StoredDocument_Read) as `options`
// ask. Printer type "0": status 0 and nothing else.
PrintoutResult Receipt_Print(const StoredDocument& doc, const PrintoutOptions& options);

// The record of the last card payment of the receipt printed last (0 none).
extern std::int32_t gCardPaymentRecNo;

}  // namespace tarvo
