/*
 * Shared steps of the document writers: the business date fixed to 8 columns before a header
 * copies it, the log and message line of a document not saved, the line-count check made before
 * any file is opened, and the saving time.
 */
#include "inventory/document_files.h"

#include <cstdio>

#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/sale.h"
#include "screen/messages.h"

namespace tarvo {

const std::string& BusinessDate_Normalise() {
    std::string& d = gReg.gBusinessDate;
    // resize blank-pads a short date and cuts a long one, so a header that copies it raw keeps its
    // columns.
    d.resize(8, ' ');
    return d;
}

void DocumentNotSaved(const std::string& who, const std::string& kind, const std::string& why) {
    ProgramLog().Write(1, who + ": " + why + "; " + kind + " not saved");
    MessageLine_Show(kind + " Not Saved: " + why, 10);
}

bool DocumentLines_Fit(std::int32_t lines, const std::string& who, const std::string& kind) {
    if (lines >= 0 && lines <= kMaxSaleLines) return true;
    DocumentNotSaved(who, kind, std::to_string(lines) + " Lines, " + std::to_string(kMaxSaleLines) + " at Most");
    return false;
}

std::string SavingTime() {
    const LocalTime now = Reg().clock->Now();
    char b[8];
    std::snprintf(b, sizeof b, "%02d%02d", now.hour, now.minute);
    return b;
}

}  // namespace tarvo
