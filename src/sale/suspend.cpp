/*
 * Saves the sale in progress to a fixed-width text file and rebuilds it from that file, so that
 * one sale per terminal can wait across a restart. Suspend_Store checks that no sale is waiting,
 * has BuildFile render the header and lines, writes the file atomically and starts a new sale.
 * Suspend_Recall reads the file, restores the header into a copy of a freshly started sale,
 * re-adds each line through the product file, and hands the result to Sale::Recall. The file is
 * deleted only by Suspend_False, which runs after a successful recall or a drop; every failure
 * leaves the file and the waiting flag in place.
 */
#include "sale/suspend.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/files.h"
#include "sale/clients.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/sales_page.h"
#include "sale/totals.h"
#include "screen/messages.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

constexpr int kMessageSeconds = 5;
// POSIX mode 0600 gives read and write to the owning user only.
constexpr unsigned kFileMode = 0600;
constexpr const char* kLineBreak = "\r\n";
constexpr const char* kStoreFailed = "Error: Transaction Not Suspended";
constexpr const char* kRecallFailed = "Error: Suspended Transaction Not Read";
// Shown when the file's products are all gone from the product file. The file is kept so that the
// sale can be recalled once they return.
constexpr const char* kRecallNoProduct = "Suspended Sale Kept: None of Its Products Is on File";

// Header fields.
constexpr int kCodeWidth = 8, kAmountWidth = 9, kReferenceWidth = 20, kCountWidth = 3;
// Line fields.
constexpr int kKeyWidth = 20, kNoteWidth = 21;

void Say(Message message) { MessageLine_Show(Msg(message), kMessageSeconds); }

// A number's shortest text padded to its field; nullopt when it is longer
// than the field (cutting it would store another number).
std::optional<std::string> NumberField(const std::string& text, int width) {
    // Refusing is safer than cutting: a count of 1000 gives "1000", four characters in a
    // three-wide field, so the whole store fails.
    if (text.size() > static_cast<std::size_t>(width)) return std::nullopt;
    return PadRight(text, width);
}

// The whole file's text, or nullopt when a number of the sale does not fit.
std::optional<std::string> BuildFile(const SaleState& s) {
    const DataState& d = gData;
    std::string out;

    // An index of 0, or one past the table, stores a blank manager number.
    const auto manager = static_cast<std::size_t>(gReg.gManagerIndex);
    out += PadRight(manager > 0 && manager < d.ManagerTable.size() ? d.ManagerTable[manager].ManagerNumber : "",
                    kCodeWidth);
    out += PadRight(s.clientCode, kCodeWidth);
    const auto salesman = static_cast<std::size_t>(s.salesmanIndex);
    out += PadRight(salesman > 0 && salesman < d.SalesmanTable.size() ? d.SalesmanTable[salesman].SalesmanNumber : "",
                    kCodeWidth);
    // The discount is stored negated, and the recall negates it again.
    const auto discount = NumberField((-s.saleDiscount).Text(), kAmountWidth);
    const auto count = NumberField(std::to_string(s.itemCount), kCountWidth);
    if (!discount || !count) return std::nullopt;
    out += *discount;
    out += PadRight(s.saleReference, kReferenceWidth);
    out += *count;
    // Entries 1 to 3 are written; entry 0 of taxExempt is never stored.
    for (std::size_t k = 1; k <= 3; ++k) out += s.taxExempt[k] ? '1' : '0';
    out += kLineBreak;

    // Lines are 1-based and never read past kMaxSaleLines, even when itemCount is larger.
    for (int i = 1; i <= s.itemCount && i <= kMaxSaleLines; ++i) {
        const SaleLine& line = s.lines[static_cast<std::size_t>(i)];
        const auto quantity = NumberField(Num_Text(line.quantity), kAmountWidth);
        const auto list = NumberField(line.listPrice.Text(), kAmountWidth);
        const auto unit = NumberField(line.unitPrice.Text(), kAmountWidth);
        if (!quantity || !list || !unit) return std::nullopt;
        out += PadRight(line.key, kKeyWidth);
        out += *quantity;
        out += *list;
        out += *unit;
        out += PadRight(line.note, kNoteWidth);
        out += line.hasNote ? '1' : '0';
        out += line.kitComponent ? '1' : '0';
        out += kLineBreak;
    }
    return out;
}

// Splits on LF and drops one trailing CR, so "A\r\nB\r\n" gives {"A","B"}. A final line break adds
// no empty entry, but blank lines in the middle come back as "".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The sale's manager, client and salesperson from the header's numbers; a
// blank or unknown number leaves what the sale start set.
void RestorePeople(SaleState& s, std::string_view header) {
    DataState& d = gData;
    // Header columns 1, 9 and 17 hold the manager, client and salesperson numbers, each eight
    // wide.
    if (const std::string manager = Trim(Mid(header, 1, kCodeWidth)); !manager.empty()) {
        if (const auto found = Manager_FindByNumber(manager)) gReg.gManagerIndex = *found;
    }
    if (const std::string client = Trim(Mid(header, 9, kCodeWidth)); !client.empty()) {
        if (const std::optional<RecordMatch> found = Client_FindLinear(client)) {
            // The client globals are filled before Client_GetInformation runs. The code and id
            // assigned after it are the values that stand.
            d.gClientRecNo = found->recNo;
            d.gClientRec = found->record;
            d.gNewClientRecNo = 0;
            Client_GetInformation(s);
            s.clientCode = client;
            s.saleClientId = Trim(Mid(d.gClientRec, 1, 8));
        }
    }
    if (const std::string salesman = Trim(Mid(header, 17, kCodeWidth)); !salesman.empty()) {
        if (const auto found = Salesman_FindByNumber(salesman)) s.salesmanIndex = *found;
    }
}

// One stored line as a new sale line, built from the product's record and
// the stored values. False when the product is gone or a value is unreadable.
bool AddStoredLine(SaleState& s, std::string_view stored) {
    // A full sale refuses further lines, and the caller drops them.
    if (s.itemCount >= kMaxSaleLines) return false;
    const std::optional<ProductMatch> found = Product_Find(Trim(Mid(stored, 1, kKeyWidth)));
    // A record number of 0 counts as not found.
    if (!found || found->recNo == 0) return false;
    const std::string_view record = found->record;

    const double quantity = Num_Val(Mid(stored, 21, kAmountWidth));
    const auto list = Money::Parse(Mid(stored, 30, kAmountWidth));
    const auto unit = Money::Parse(Mid(stored, 39, kAmountWidth));
    // A zero price-units field is taken as 1, so the division below is never by zero.
    double priceUnits = Num_Val(Mid(record, 175, 5));
    if (priceUnits == 0) priceUnits = 1;
    if (!list || !unit || !std::isfinite(quantity)) return false;
    // The extension is the unit price times the quantity over the price units: 2.50 × 3 / 1 gives
    // 7.50.
    const auto extension = Money::FromDouble(unit->ToDouble() * quantity / priceUnits);
    if (!extension) return false;

    std::string taxFlags;
    for (std::size_t k = 1; k <= 3; ++k) {
        // A tax with a zero working rate gets a blank flag. Otherwise the flag is 't' when the
        // product record's column 89+k is "1", else 'n'.
        if (s.taxRate[k] == 0)
            taxFlags += ' ';
        else
            taxFlags += Mid(record, 89 + k, 1) == "1" ? 't' : 'n';
    }

    // The count is raised only after every check passes, so a refused line leaves no partial line
    // behind.
    const int n = ++s.itemCount;
    SaleLine& line = s.lines[static_cast<std::size_t>(n)];
    line.product = Trim(Mid(record, 1, 8));
    line.key = std::string(ProductKeyOf(record));
    line.description = std::string(TrimRightView(Mid(record, 60, 30)));
    line.department = std::string(TrimRightView(Mid(record, 94, 6)));
    line.priceUnits = priceUnits;
    line.taxFlags = taxFlags;
    line.sourceIndex = 0;
    line.quantity = quantity;
    line.listPrice = *list;
    line.unitPrice = *unit;
    line.extension = CentRoundUp(*extension);
    line.note = Trim(Mid(stored, 48, kNoteWidth));
    line.hasNote = Mid(stored, 69, 1) == "1";
    line.kitComponent = Mid(stored, 70, 1) == "1";
    return true;
}

}  // namespace

std::string Suspend_Path() { return gConstants.paths.gDataPath + ".Sus"; }

// A file left over from before a restart marks a sale as waiting, which blocks a second suspend.
void Suspend_CheckAtLoad(Sale& sale) { sale.SetSuspendWaiting(FileExists(Suspend_Path())); }

void Suspend_Store(Sale& sale) {
    const SaleState& s = sale.State();
    const std::string path = Suspend_Path();
    // Either the flag or the file alone is enough to refuse.
    if (s.suspended || FileExists(path)) {
        // A sale is waiting already: it is never replaced.
        sale.SetSuspendWaiting(true);
        Say(Message::NotAllowedThereIsASuspendedTransaction);
        return;
    }
    if (s.itemCount <= 0) {
        Say(Message::InvalidEntryNothingToSuspend);
        return;
    }
    const std::optional<std::string> text = BuildFile(s);
    if (!text) {
        MessageLine_Show(kStoreFailed, kMessageSeconds);
        return;
    }
    std::string why;
    // The sale is kept when the write fails; the reason goes to the log.
    if (!WriteFileAtomic(path, *text, kFileMode, &why)) {
        ProgramLog().Write(1, "Suspend: " + path + ": " + why);
        MessageLine_Show(kStoreFailed, kMessageSeconds);
        return;
    }
    Say(Message::TransactionSuspendedSuccessfully);
    // The new sale is started only after the file is written.
    sale.SetSuspendWaiting(true);
    Sale_Start(sale);
}

void Suspend_Recall(Sale& sale) {
    const std::string path = Suspend_Path();
    if (sale.LineCount() > 0) {
        // Starting the recall would throw away the sale on the receipt.
        Say(Message::OperationNotAllowedInMidSale);
        return;
    }
    std::string text;
    if (!FileExists(path)) {
        sale.SetSuspendWaiting(false);
        Say(Message::NotFound);
        return;
    }
    if (!ReadWholeFile(path, text)) {
        MessageLine_Show(kRecallFailed, kMessageSeconds);
        return;
    }

    Sale_Start(sale);
    const std::vector<std::string> lines = SplitLines(text);
    const std::string_view header = lines.empty() ? std::string_view() : std::string_view(lines[0]);
    // The header's count must be an integer from 1 to 999, or the recall goes no further.
    const auto count = Num_ToInteger(Num_Val(Mid(header, 54, kCountWidth)), 1, 999);
    if (!count) {
        // The file stays; the sale waits on.
        Sale_Start(sale);
        return;
    }

    // The sale is rebuilt apart from the new one and replaces it whole.
    SaleState s = sale.State();
    RestorePeople(s, header);
    const auto discount = Money::Parse(Mid(header, 25, kAmountWidth));
    // An unreadable discount field gives no discount.
    s.saleDiscount = CentRound(-discount.value_or(Money()));
    s.saleReference = Trim(Mid(header, 34, kReferenceWidth));
    for (std::size_t k = 1; k <= 3; ++k) s.taxExempt[k] = Mid(header, 56 + k, 1) == "1";
    // The status number follows from the three flags, so status and flags cannot disagree.
    s.taxStatus = static_cast<std::int16_t>(TaxStatus_FromFlags(s.taxExempt));

    // Blank records are skipped. A record that AddStoredLine refuses is dropped silently, so the
    // recalled sale may have fewer lines than were stored.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (TrimView(lines[i]).empty()) continue;
        AddStoredLine(s, lines[i]);
    }
    sale.Recall(std::move(s));
    // The grid follows the lines as they came back: the newest in sight.
    if (sale.LineCount() > 0) SaleEvents().Sale_LinesMoved(sale, LinesMoved::LineShown, sale.LineCount());
    if (sale.LineCount() == 0) {
        // Not one product is on file any more: a sale discount on no line
        // would make a refund of it. The sale waits on in its file, for a
        // product file that has its products again.
        ProgramLog().Write(1, "Suspend_Recall: none of the suspended sale's products is on file; the sale stays "
                              "suspended");
        Sale_Start(sale);
        MessageLine_Show(kRecallNoProduct, kMessageSeconds);
        return;
    }

    // Checked after the lines are in place; on failure the sale restarts empty and the file
    // remains for a later attempt.
    if (!Totals_Update(sale)) {
        // The totals cannot hold the recalled sale: it stays in the file.
        Sale_Start(sale);
        MessageLine_Show(kRecallFailed, kMessageSeconds);
        return;
    }
    // Only a complete recall deletes the file and clears the waiting flag.
    Suspend_False(sale);
    Say(Message::TransactionRecalledSuccessfully);
}

// Reads the file only to log it. The file is deleted and the flag cleared whether it was read,
// unreadable or absent.
void Suspend_Drop(Sale& sale) {
    const std::string path = Suspend_Path();
    std::string text;
    if (FileExists(path)) {
        if (!ReadWholeFile(path, text)) {
            ProgramLog().Write(1, "Suspend: the suspended sale was dropped unread: " + path);
        } else {
            const std::vector<std::string> lines = SplitLines(text);
            int count = 0;
            Money total;
            bool readable = !lines.empty();
            // The total starts from the header's stored discount field; an empty file marks the
            // amounts unreadable.
            if (readable) total = Money::Parse(Mid(lines[0], 25, kAmountWidth)).value_or(Money());
            for (std::size_t i = 1; i < lines.size(); ++i) {
                if (TrimView(lines[i]).empty()) continue;
                ++count;
                const double quantity = Num_Val(Mid(lines[i], 21, kAmountWidth));
                const auto unit = Money::Parse(Mid(lines[i], 39, kAmountWidth));
                // Each line adds its unit price times its quantity, rounded to the cent; 2.50 × 3
                // adds 7.50. Any unreadable line turns the logged total into "unreadable amounts".
                const auto amount = unit ? Money::FromDouble(unit->ToDouble() * quantity) : std::nullopt;
                if (amount)
                    total += CentRound(*amount);
                else
                    readable = false;
            }
            ProgramLog().Write(1, "Suspend: the suspended sale of " + std::to_string(count) + " lines (" +
                                      (readable ? total.Format("###,##0.00") : std::string("unreadable amounts")) +
                                      " before tax) was dropped at the change of date");
        }
    }
    Suspend_False(sale);
}

void Suspend_False(Sale& sale) {
    sale.SetSuspendWaiting(false);
    std::error_code ec;
    // The error_code overload does not throw. A file that is already gone is no error here, so
    // nothing is logged for it.
    std::filesystem::remove(Suspend_Path(), ec);
    if (ec) ProgramLog().Write(1, "Suspend: " + Suspend_Path() + ": " + ec.message());
}

}  // namespace tarvo
