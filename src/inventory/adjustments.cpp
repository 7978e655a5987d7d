/*
 * Runs a stock adjustment. Adjustment_Prepare shows the fixed reason list in the greeting panel
 * and asks for a reason; Adjustment_Start and Adjustment_Cancel switch the sale into or out of the
 * adjustment and redraw the screen. Adjustment_Save checks the line count, opens both adjustment
 * files, builds a header record and one record per sale line through AdjustmentRecords_Build, and
 * commits them together. The files are closed on every path out of the save.
 */
#include "inventory/adjustments.h"

#include <array>

#include "common/fields.h"
#include "common/numbers.h"
#include "common/text_clean.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/transaction_files.h"
#include "inventory/document_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/modes.h"
#include "sale/record_fields.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"

namespace tarvo {

namespace {

// The question number the prompt shows while the reason is awaited.
constexpr int kReasonQuestion = 9;

// The reasons, in this form whatever the language.
const char* const kReasonList =
    " 1  Breakage\r2  Damaged\r3  Expired\r4  Physical Count\r5  Samples to Clients\r6  Samples to Salesmen\r"
    "7  Shortage\r8  Theft\r9  Other";

void CloseAdjustmentFiles() {
    gData.adjustmentLines.Close();
    gData.adjustments.Close();
}

}  // namespace

void Adjustment_Prepare() {
    Receipt_Hide();
    // The panel shows its caption (the welcome text until now), so the
    // reasons go there; the login puts the welcome back.
    Screen().SetCaption(kGreeting, kReasonList);
    Prompt().MessageWithEnterToEnd_Show();
    MessageLine_Show(Msg(Message::SelectReasonForStockAdjustment), 0);
    Prompt().PromptInCIA_Show(kReasonQuestion);
    Screen().SetText(kEntryBox, "");
}

namespace {

void AdjustmentStarted(Sale& sale) {
    Mode_Display(sale);
    Screen().SetText(kMessageLine, "");
    Greeting_Hide();
    Receipt_Show(sale.State());
    EntryBox_Reset();
}

void AdjustmentCancelled(Sale& sale) {
    Physical_Hide();
    Greeting_Hide();
    Receipt_Show(sale.State());
    Sale_Start(sale);
    MessageLine_Show(Msg(Message::StockAdjustmentTerminated), 5);
    gReg.gTimedMessage = Msg(Message::OperationCanceledTitle);
    MessageWithTimerToEnd_Show();
}

}  // namespace

void Adjustment_Start(Sale& sale) {
    sale.StartAdjustment();
    AdjustmentStarted(sale);
}

void Adjustment_Cancel(Sale& sale) {
    sale.CancelDocument();
    AdjustmentCancelled(sale);
}

std::optional<AdjustmentRecords> AdjustmentRecords_Build(const SaleState& s, std::int64_t number,
                                                         std::string& problem) {
    // Only +1 or -1 is accepted. The sign goes into the amount and every quantity, so a -1
    // adjustment with a subtotal of 12.50 writes -12.50.
    const int direction = s.adjustmentDirection;
    if (direction != 1 && direction != -1) {
        problem = "Direction";
        return std::nullopt;
    }
    AdjustmentRecords out;
    // Each builder writes its own field problem into `problem`; the result is checked only after
    // the last line.
    RecordBuilder h(problem);
    h.Zero(number, 7);
    h.Raw(" 0");
    h.Raw(gReg.gBusinessDate);
    h.Raw(SavingTime());
    h.Text(CashierNumberAt(gReg.gCashierIndex), 8);
    h.Text(ManagerNumberAt(gReg.gManagerIndex), 8);
    // The reason is trimmed and cut to its first two characters.
    h.Text(Trim(s.adjustmentReason).substr(0, 2), 2);
    h.Number((direction < 0 ? -s.subtotal : s.subtotal).Text(), 9, "Amount");
    h.Text(Text_Clean(s.saleReference), 40);
    out.header = h.Take();
    // Lines are numbered 1..itemCount with three zero-padded digits, never past kMaxSaleLines.
    for (int k = 1; k <= s.itemCount && k <= kMaxSaleLines; ++k) {
        const SaleLine& line = s.lines[static_cast<std::size_t>(k)];
        RecordBuilder l(problem);
        l.Zero(number, 7);
        l.Zero(k, 3);
        l.Text(line.product, 8);
        l.Text(line.key, 20);
        l.Number(Num_Text(direction * line.quantity), 8, "Quantity of Line " + std::to_string(k));
        l.Text(line.note, 30);
        out.lines.push_back(l.Take());
    }
    // One field that is too large, in the header or any line, refuses the whole document.
    if (!problem.empty()) return std::nullopt;
    return out;
}

bool Adjustment_Save(Sale& sale) {
    DataState& d = gData;
    const SaleState& s = sale.State();
    // The line count is checked before any file is opened, so a refusal leaves nothing to close.
    if (!DocumentLines_Fit(s.itemCount, "Adjustment_Save", "Adjustment")) return false;
    Open_Fileadjustment();
    if (!d.adjustments.IsOpen() || !d.adjustmentLines.IsOpen()) {
        CloseAdjustmentFiles();
        DocumentNotSaved("Adjustment_Save", "Adjustment", "Adjustment Files Cannot Be Opened");
        return false;
    }
    BusinessDate_Normalise();
    // The header file's next record becomes the document number; the lines file takes its own next
    // record as its start.
    const std::int64_t number = Transaction_NextRecord(d.adjustments);
    std::string problem;
    std::optional<AdjustmentRecords> rec = AdjustmentRecords_Build(s, number, problem);
    if (!rec) {
        CloseAdjustmentFiles();
        DocumentNotSaved("Adjustment_Save", "Adjustment",
                         problem == "Direction" ? "No Direction" : problem + " Too Large");
        return false;
    }
    std::array<DocumentPart, 2> parts{{
        {&d.adjustments, ".ADJ", number, {std::move(rec->header)}, 70, 0, &d.gLastAdjustmentRecord},
        {&d.adjustmentLines, ".ADD", Transaction_NextRecord(d.adjustmentLines), std::move(rec->lines), 50, 0,
         &d.gLastAdjustmentLineRecord},
    }};
    // Header and lines are committed as one document; on failure the sale stays unsaved.
    if (!Document_Commit(parts, "Adjustment_Save")) {
        CloseAdjustmentFiles();
        DocumentNotSaved("Adjustment_Save", "Adjustment", "Error Writing the Adjustment Files");
        return false;
    }
    // Only after a successful commit is the sale marked saved and the header number kept for
    // printing.
    sale.AdjustmentSaved();
    gSaleSave.gPrintRecordNo = static_cast<std::int32_t>(number);
    CloseAdjustmentFiles();
    return true;
}

}  // namespace tarvo
