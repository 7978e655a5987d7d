// The settlement report: printed at the end of every batch close, whatever
// its outcome, on the receipt printer.
#pragma once
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "data/card_status.h"

namespace tarvo {

struct SettlementOutcome {
    CardStatus status = CardStatus::Approved;          // the card status the batch close ended on
    std::string message;                               // the card program's answer (lines may be CR LF separated)
    std::string timeoutRun;                            // the seconds waited, as the wait counted them
    CardBackend backend = CardBackend::ExchangeFiles;  // setting 140 when the batch was closed
    std::string dateText;                              // the business date, as printed
};

// Title, receipt header, date, time, terminal and cashier, then the outcome:
// closed, "Settlement Successful" and the answer; timed out, "Settlement
// Timed Out" and the seconds; refused by the card program (and any failure
// of the other back-ends), "Settlement Failed" and the answer; the file
// back-end's other statuses no outcome line. Nothing with printing switched off; gPrint.gPrintStatus says how
// the printer did.
void Settlement_Print(const SettlementOutcome& outcome);

}  // namespace tarvo
