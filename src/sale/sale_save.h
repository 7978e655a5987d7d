// Finishing a transaction: whether Total may be pressed, the saved sale
// (invoice header, lines and payments in the .INV, .DTL and .PAY working
// files) and what its tenders ask for afterwards. The Total key and the
// end-of-sale pause are the register's (register/total_key.h).
//
// Saving is all or nothing: every field is checked against its width before
// anything is written; the lines and payments go in first, the invoice after
// them, the header records (record 1) last, each step flushed to disk, the
// invoice's header the very last: it makes the sale exist (the openers uncount
// lines and payments of a higher invoice). A failed write puts every file back
// as it was (size and header record) and the sale stays open. A training sale
// writes its records past the counts and no header.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/print_status.h"
#include "kernel/sale_observer.h"
#include "platform/clock.h"
#include "sale/sale.h"

namespace tarvo {

struct SaleSaveState {
    std::int32_t gPrintRecordNo = 0;  // invoice record the receipt prints
    bool gReceiptDuplicate = false;
    std::int16_t gReceiptCopy = 0;
    bool gGiftReceipt = false;
    bool gSaleFinished = false;  // saved; waiting for the end-of-sale pause
    // Total was pressed and waits for its document to be sent; the keys are
    // locked meanwhile.
    bool gTotalWaiting = false;
    // The pause ended while the receipt was on the screen: the next sale
    // starts when the cashier closes it.
    bool gEndAfterPrintout = false;
    // How the printouts at Total ended: the pause's end takes the "Printing
    // in Progress" note off the message line only when they printed.
    PrintStatus gTotalPrintStatus = PrintStatus::Printed;
    // The last invoice, line and payment records of the register's training
    // sale just saved past the counts; zero when its last save was not a
    // training one.
    std::array<std::int32_t, 3> gTrainingExtent{};
};
extern SaleSaveState gSaleSave;

// The records of `sale`, numbered as invoice `invoiceNo`, saved at `now`.
// The last tender is written net of the change.
struct SaleRecords {
    std::string header;
    std::vector<std::string> lines, payments;
};
// The amount of tender `t` of `sale` as saved: the last one net of the change.
Money SavedTenderAmount(const SaleState& sale, int t);
// Builds the records; on a field that does not fit its column, nullopt and
// `problem` names it ("Quantity of line 3", "Total", ...).
std::optional<SaleRecords> SaleRecords_Build(const SaleState& sale, std::int32_t invoiceNo, const LocalTime& now,
                                             std::string& problem);

// Appends `sale` to the invoice files. Not saved (false) when a field is
// too wide or a file cannot be opened or written; the message line then says
// why and the files are as they were. On success the result holds the
// records written (the invoice, its last line and payment) and what the
// Total key does next (Sale_Outcome), the three last-record counters of the
// files are set, the last tender is reduced by the change and the observer
// is told (Sale_Saved), which keeps the record the receipt prints
// (gPrintRecordNo) when the sale is the register's.
SaleSaveResult Sale_Save(Sale& sale);

// What the tenders of `sale` ask of the Total key once the sale (or,
// `document`, the document of its mode) is saved: the drawer opened, the
// receipt and gift receipt (never for a document), a second copy for a card.
SaleSaveResult Sale_Outcome(const SaleState& sale, bool document);

// A refund paid back in cash, in any of its tenders.
bool Sale_RefundsCash(const SaleState& sale);

// A training sale lies past the invoice files' counts; a reader of the sale
// just saved (its receipt) calls this after opening the files to reach it,
// `training` when it reads for a training sale (the sale still in training
// mode).
void TrainingSale_Reach(bool training);

// Enables or disables the Total key for `sale` (a settled sale's change is
// brought up to date).
void Total_Activate(Sale& sale);
// The Total key as `sale` asks for it, on the register's screen; the sale is
// only read.
void Total_ShowKey(const SaleState& sale);
// Whether a settled sale's change follows its total (Sale::RefreshChange)
// as the Total key is judged.
bool Total_ChangeFollows(const SaleState& sale);

// Test seam: called before each write of a save with the file's extension
// (".INV", ".DTL", ".PAY") and the step ("records", "header", "sync"); a
// false answer makes that write fail as an I/O error would.
using SaleSaveWriteHook = std::function<bool(const std::string& file, const std::string& step)>;
void SaleSave_SetWriteHook(SaleSaveWriteHook hook);

}  // namespace tarvo
