/*
 * Turns a finished sale into fixed-width records in the invoice, line and payment files.
 * SaleRecords_Build lays out one header, one record per line and one per tender, sharing one
 * problem string that names a field too wide for its column. Sale_Save opens the three files,
 * takes their next record numbers, checks that the sale fits, builds the records, hands them to
 * Document_Commit, then sets the last-record counters through Saved and tells the observers.
 * Sale_Outcome reads tenders and settings for the drawer, receipts and card copy, and TotalKeyFor
 * judges the Total key.
 */
#include "sale/sale_save.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/transaction_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/entry_helpers.h"
#include "sale/modes.h"
#include "sale/record_fields.h"
#include "sale/sale.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "screen/panels.h"

namespace tarvo {

SaleSaveState gSaleSave;

namespace {

constexpr ControlId kTotalKey{Control::mTotalRegister, 0};
// The largest record number; an invoice number is written as seven zero-padded digits.
constexpr std::int64_t kMaxRecord = 9999999;
constexpr int kTenderCountLimit = 9;  // the header keeps the tender count in one column

void Log(const std::string& text) { ProgramLog().Write(1, text); }

// Zero-pads to two digits: 9 and 5 give "09" and "05", so 9:05 is written "0905".
std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Only one to nine digits after trimming count, so std::stol fits the value even in a 32-bit long;
// signs and inner spaces fail.
bool IsNumber(std::string_view s) {
    s = TrimView(s);
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Type codes compare as numbers when both are numbers ("02" is "2").
bool SameCode(std::string_view a, std::string_view b) {
    if (IsNumber(a) && IsNumber(b)) return std::stol(std::string(a)) == std::stol(std::string(b));
    return TrimView(a) == TrimView(b);
}

// The payment kind of the tender's type opens the drawer.
bool TenderOpensDrawer(const std::string& type) {
    // Looks only at list entries 1 to the smaller of the list count and kMaxPaymentListEntries,
    // stopping at the first drawer-opening entry with the same code.
    const TenderState& list = gTender;
    const int count = std::min<int>(list.gPaymentListCount, kMaxPaymentListEntries);
    for (int j = 1; j <= count; ++j) {
        const auto i = static_cast<std::size_t>(j);
        if (list.gPaymentListDrawer[i] && SameCode(list.gPaymentListCode[i], type)) return true;
    }
    return false;
}

// Numeric type codes 2 to 14 count as cards: "02" and "14" do, "1" and "15" do not, nor any
// non-numeric code.
bool IsCardType(const std::string& type) {
    if (!IsNumber(type)) return false;
    long v = std::stol(type);
    return v >= 2 && v <= 14;
}

void CloseFiles() {
    gData.payments.Close();
    gData.invoiceLines.Close();
    gData.invoices.Close();
}

// The files' counters and the sale after its records are in the files. A
// training sale's records lie past the counts, which it never changes on
// disk: it prints like a sale, yet no crash can leave it counted as one, and
// the next document overwrites it.
void Saved(Sale& sale, std::int64_t invoiceNo, std::int64_t lastLine, std::int64_t lastPayment) {
    DataState& d = gData;
    d.gLastInvoiceRecord = static_cast<std::int32_t>(invoiceNo);
    d.gLastInvoiceLineRecord = static_cast<std::int32_t>(lastLine);
    d.gLastPaymentRecord = static_cast<std::int32_t>(lastPayment);
    sale.KeepTendersAsSaved();
    CloseFiles();
}

}  // namespace

Money SavedTenderAmount(const SaleState& s, int t) {
    Money a = s.payments[static_cast<std::size_t>(t)].amount;
    if (t == s.paymentCount && !s.change.IsZero()) a = CentRound(a - s.change);
    return a;
}

void SaleSave_SetWriteHook(SaleSaveWriteHook hook) { DocumentCommit_SetWriteHook(std::move(hook)); }

std::optional<SaleRecords> SaleRecords_Build(const SaleState& s, std::int32_t invoiceNo, const LocalTime& now,
                                             std::string& problem) {
    // Every RecordBuilder below is given this same string; building goes on past a bad field, and
    // the records are refused at the end if it is not empty.
    problem.clear();
    SaleRecords out;
    // These two checks come before any record is built: the number must fit seven digits and the
    // tender count the header's one column.
    if (invoiceNo > kMaxRecord) {
        problem = "Invoice number";
        return std::nullopt;
    }
    if (s.paymentCount > kTenderCountLimit) {
        problem = "Number of tenders";
        return std::nullopt;
    }
    // Invoice 42 becomes "0000042", the key every line and payment record also starts with.
    const std::string inv = PadZero(std::to_string(invoiceNo), 7);

    RecordBuilder h(problem);
    h.Raw(inv);
    h.Raw(" 0 ");
    h.Raw(s.total < Money() ? "1" : "0");
    h.Text(gReg.gBusinessDate, 8);
    h.Raw(TwoDigits(now.hour) + TwoDigits(now.minute));
    h.Text(CashierNumberAt(gReg.gCashierIndex), 8);
    h.Text(ManagerNumberAt(gReg.gManagerIndex), 8);
    h.Raw(SaleClientField(s));
    h.Text(SalesmanNumberAt(s.salesmanIndex), 8);
    SaleAmounts(h, s, true);
    h.Text(s.invoiceStatus, 1);
    h.Text(s.saleReference, 20);
    h.Text(std::to_string(s.itemCount), 3);
    h.Text(std::to_string(s.paymentCount), 1);
    out.header = h.Take();

    out.lines.reserve(static_cast<std::size_t>(std::max(0, s.itemCount)));
    for (int k = 1; k <= s.itemCount && k <= kMaxSaleLines; ++k) {
        const SaleLine& line = s.lines[static_cast<std::size_t>(k)];
        RecordBuilder l(problem);
        l.Raw(inv);
        l.Zero(k, 3);
        l.Text(line.product, 8);
        l.Text(line.key, 20);
        l.Number(Num_Text(line.quantity), 9, "Quantity of line " + std::to_string(k));
        l.Number(line.listPrice.Text(), 9, "List price of line " + std::to_string(k));
        l.Number(line.unitPrice.Text(), 9, "Price of line " + std::to_string(k));
        l.Text(line.note, 21);
        l.Raw(line.kitComponent ? "1" : "0");
        l.Raw(line.hasNote ? "1" : "0");
        out.lines.push_back(l.Take());
    }

    for (int t = 1; t <= s.paymentCount; ++t) {
        const SalePayment& tender = s.payments[static_cast<std::size_t>(t)];
        RecordBuilder p(problem);
        p.Raw(inv);
        p.Zero(t, 2);
        p.Text(tender.type, 8);
        p.Number(SavedTenderAmount(s, t).Text(), 9, "Amount of tender " + std::to_string(t));
        p.Text(tender.reference, 20);
        // The entry kind is clamped to 0..9 so it fills exactly one character.
        p.Raw(std::to_string(std::clamp<int>(static_cast<int>(tender.entryKind), 0, 9)));
        p.Scrambled(tender.cardNumber, 25);
        p.Scrambled(tender.cardExpiry, 10);
        p.Scrambled(tender.cardHolder, 50);
        // The track of a swiped card is never kept; a keyed card keeps its
        // address and zip here.
        p.Scrambled(tender.entryKind == CardEntry::Swiped ? std::string() : tender.cardData, 100);
        out.payments.push_back(p.Take());
    }
    if (!problem.empty()) return std::nullopt;
    return out;
}

void TrainingSale_Reach(bool training) {
    const auto& e = gSaleSave.gTrainingExtent;
    // Acts only for a training read whose extent is set and whose invoice is the one the receipt
    // prints; the in-memory counters are then raised, never lowered: an invoice count of 120 with
    // the training sale at 121 goes to 121.
    if (!training || e[0] == 0 || e[0] != gSaleSave.gPrintRecordNo) return;
    DataState& d = gData;
    d.gLastInvoiceRecord = std::max(d.gLastInvoiceRecord, e[0]);
    d.gLastInvoiceLineRecord = std::max(d.gLastInvoiceLineRecord, e[1]);
    d.gLastPaymentRecord = std::max(d.gLastPaymentRecord, e[2]);
}

SaleSaveResult Sale_Save(Sale& sale) {
    // The status is brought up to date first, as the header writes it and Sale_Outcome tests it
    // for "4".
    sale.UpdateInvoiceStatus();
    const SaleState& s = sale.State();
    Open_FileInvoice();
    Open_FilePayment();
    DataState& d = gData;
    // If any of the three files failed to open, all three are closed and nothing is written.
    for (const WorkFile* f : {&d.invoices, &d.invoiceLines, &d.payments}) {
        if (!f->IsOpen()) {
            Log("Sale_Save: " + f->Error());
            CloseFiles();
            SaleSaveResult refused;
            refused.message = "Error Opening Invoice Files - Sale Not Saved";
            MessageLine_Show(refused.message, 10);
            return refused;
        }
    }

    const std::int64_t invoiceNo = Transaction_NextRecord(d.invoices);
    const std::int64_t firstLine = Transaction_NextRecord(d.invoiceLines);
    const std::int64_t firstPayment = Transaction_NextRecord(d.payments);
    std::string problem;
    std::optional<SaleRecords> rec;
    // Refused before building when the last line or payment would pass kMaxRecord: a first line of
    // 9999998 with 3 lines would end at 10000000.
    if (firstLine + s.itemCount - 1 > kMaxRecord || firstPayment + s.paymentCount - 1 > kMaxRecord)
        problem = "Invoice files full";
    else
        rec = SaleRecords_Build(s, static_cast<std::int32_t>(invoiceNo), Reg().clock->Now(), problem);
    if (!rec) {
        Log("Sale_Save: " + problem + " does not fit the invoice record; sale not saved");
        CloseFiles();
        SaleSaveResult refused;
        refused.message = "Sale Not Saved: " + problem + " Too Large";
        MessageLine_Show(refused.message, 10);
        return refused;
    }

    const std::int64_t lastLine = firstLine + static_cast<std::int64_t>(rec->lines.size()) - 1;
    const std::int64_t lastPayment = firstPayment + static_cast<std::int64_t>(rec->payments.size()) - 1;
    const bool training = s.mode == RegisterMode::Training;
    std::array<DocumentPart, 3> parts{{
        {&d.invoices, ".INV", invoiceNo, {std::move(rec->header)}, 100, 0, nullptr},
        {&d.invoiceLines, ".DTL", firstLine, std::move(rec->lines), 60, 0, nullptr},
        {&d.payments, ".PAY", firstPayment, std::move(rec->payments), 233, 233, nullptr},
    }};
    // The last argument is false for a training sale, whose records go past the counts.
    if (!Document_Commit(parts, "Sale_Save", !training)) {
        CloseFiles();
        SaleSaveResult refused;
        refused.message = "Error Saving Sale - Sale Not Saved";
        MessageLine_Show(refused.message, 10);
        return refused;
    }
    Saved(sale, invoiceNo, lastLine, lastPayment);
    SaleSaveResult result = Sale_Outcome(s, false);
    result.saved = true;
    result.recordNo = static_cast<std::int32_t>(invoiceNo);
    result.lastLineRecord = static_cast<std::int32_t>(lastLine);
    result.lastPaymentRecord = static_cast<std::int32_t>(lastPayment);
    result.training = training;
    SaleEvents().Sale_Saved(sale, result);
    return result;
}

SaleSaveResult Sale_Outcome(const SaleState& s, bool document) {
    SaleSaveResult r;
    // Stops at the first tender whose type opens the drawer.
    for (int t = 1; t <= s.paymentCount && !r.openDrawer; ++t)
        r.openDrawer = TenderOpensDrawer(s.payments[static_cast<std::size_t>(t)].type);
    if (!document) {
        // No receipt or gift receipt when the no-receipt-for-cash setting is on, the status is "4"
        // and the first tender is code 1; otherwise a receipt is asked for unless receipts are
        // limited to a positive subtotal and this one is not.
        const bool cashNoReceipt = gSettings.gNoReceiptForCash && s.invoiceStatus == "4" && s.paymentCount >= 1 &&
                                   SameCode(s.payments[1].type, "1");
        r.giftReceipt = !cashNoReceipt && gSettings.gGiftReceiptAlways;
        r.receipt = !cashNoReceipt && (!gSettings.gReceiptIfPositive || s.subtotal > Money());
    }
    // With card processing off, any tender of a card type (2 to 14) asks for the second copy; with
    // it on, only a sale that noted a card does.
    if (!gSettings.gCardEnabled) {
        if (gSettings.gCardCopies == CardCopies::Two)
            for (int t = 1; t <= s.paymentCount; ++t)
                if (IsCardType(Trim(s.payments[static_cast<std::size_t>(t)].type))) r.secondCopy = true;
    } else {
        r.secondCopy = gSettings.gCardCopies == CardCopies::Two && s.cardInSale;
    }
    return r;
}

// Only a negative total refunds; then any tender of code 1, compared as a number, makes it a cash
// refund.
bool Sale_RefundsCash(const SaleState& s) {
    if (!(s.total < Money())) return false;
    for (int t = 1; t <= s.paymentCount; ++t)
        if (SameCode(s.payments[static_cast<std::size_t>(t)].type, "1")) return true;
    return false;
}

namespace {

// The Total key for a sale as it is: on, off or left as it was (none), and
// whether a settled sale's change follows its total.
struct TotalKeyState {
    std::optional<bool> on;
    bool changeFollows = false;
};

TotalKeyState TotalKeyFor(const SaleState& s) {
    if (s.itemCount <= 0) return {false};
    const RegisterMode mode = s.mode;
    // An order of kind "1" with a non-negative total and a docType outside 2 to 5 needs part
    // payment: at a 25 percent minimum on 200.00, the key turns on at 50.00 paid; a needed amount
    // Money cannot hold falls back to the total.
    if (mode == RegisterMode::OrderEntry) {
        if (s.orderKind != "1" || s.total < Money() ||
            (s.docType == "2" || s.docType == "3" || s.docType == "4" || s.docType == "5"))
            return {true};
        const double pct = Num_Val(gSettings.gOrderMinPaidPercent);
        const Money needed = Money::FromDouble(s.total.ToDouble() * pct / 100).value_or(s.total);
        return {s.paid >= needed};
    }
    if (mode == RegisterMode::PackOrder) {
        // Packing is complete only when every line's quantity equals the number held in its
        // taxFlags.
        for (int k = 1; k <= s.itemCount && k <= kMaxSaleLines; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (s.lines[i].quantity != Num_Val(s.lines[i].taxFlags)) return {false};
        }
        return {true};
    }
    if (IsPurchaseMode(mode) || mode == RegisterMode::Adjustment || mode == RegisterMode::ReceivePO ||
        gSettings.gPayBalanceOnTotal)
        return {true};
    // A refund turns the key on when as much has been paid back as the total or the refund rule is
    // off; otherwise the key is left as it was.
    if (s.total < Money()) {
        if (s.paid <= s.total || !gSettings.gRefundTenderRule) return {true};
        return {};
    }
    // Paid in full turns the key on and lets the change follow; short of that, only an
    // open-balance client of account type "3" may total, when allowed.
    if (s.paid >= s.total) return {true, true};
    return {gSettings.gOpenBalanceAllowed && s.clientAccountType == "3"};
}

}  // namespace

bool Total_ChangeFollows(const SaleState& sale) { return TotalKeyFor(sale).changeFollows; }

void Total_ShowKey(const SaleState& sale) {
    if (const std::optional<bool> on = TotalKeyFor(sale).on) Screen().SetEnabled(kTotalKey, *on);
}

void Total_Activate(Sale& sale) {
    Total_ShowKey(sale.State());
    if (Total_ChangeFollows(sale.State())) sale.RefreshChange();
}

}  // namespace tarvo
