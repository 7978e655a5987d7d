/*
 * Reads the tab-separated "PO.txt" from the program folder into the sale as a purchase order. Each
 * line is looked up by product number, and the line's price and extension come from the file's
 * cost and quantity. The file's path and a 64-bit FNV-1a digest of its exact bytes are handed to
 * the sale with the lines. Once the order is confirmed, PurchaseOrderFile_Sent uses them to rename
 * the file to a backup, but only if it is byte-for-byte unchanged. ReceivedOrder_StartAgain
 * rebuilds a fresh sale from the lines of a received order whose quantity is above 0.
 */
#include "online/purchase_order_file.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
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
#include "online/fetched_numbers.h"
#include "sale/modes.h"
#include "sale/pending_request.h"
#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "sale/totals.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/receipt_grid.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "PO.txt";

// The configured program folder wins. Only when it is empty is the register context's folder used.
std::string ProgramFolder() {
    if (!gConstants.paths.programFolder.empty()) return gConstants.paths.programFolder;
    return Reg().programFolder;
}

// "PO.txt" in the program folder, found whatever the case of its name.
fs::path FilePath() {
    // The exact name is tried first, then any regular file whose lowercased name is "po.txt". When
    // neither exists, the exact path is returned, reading it fails, and the order starts empty.
    const fs::path folder = ProgramFolder();
    const fs::path exact = folder / kFileName;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "po.txt" && entry.is_regular_file(ec)) return entry.path();
    }
    return exact;
}

// The digest covers every byte as read in binary, so a change to line ends alone also counts as a
// change.
std::uint64_t Digest(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool ReadWhole(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}

// Column `column` (from 1) of a TAB-separated line, trimmed; "" when absent.
std::string Column(const std::string& line, int column) {
    // Example: in "A\tB\t\tC", column 3 is "", column 4 is "C", and column 5 is "" because there
    // is no fourth tab. Column 1 of a line without tabs is the whole line, trimmed.
    std::size_t from = 0;
    for (int i = 1; i < column; ++i) {
        const std::size_t tab = line.find('\t', from);
        if (tab == std::string::npos) return {};
        from = tab + 1;
    }
    const std::size_t end = line.find('\t', from);
    return Trim(line.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

// A product by its number: the number, then "0" and "00" in front.
std::optional<ProductMatch> FindByNumber(std::string& key) {
    // The key mode is switched to product number for the lookups and restored afterwards, so the
    // cashier's own setting is unaffected.
    ProductKeyMode& mode = gSettings.gProductKeyMode;
    const ProductKeyMode kept = mode;
    mode = ProductKey::Number;
    std::optional<ProductMatch> found;
    // Example: "123" is tried as "123", "0123" and "00123". `key` is changed in place, so after a
    // total miss the caller reports "00123". A match with record number 0 counts as a miss.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) key = "0" + key;
        found = Product_Find(key);
        if (found && found->recNo > 0) break;
        found.reset();
    }
    mode = kept;
    return found;
}

void Refuse(Sale& sale, const std::string& message, const std::string& why) {
    ProgramLog().Write(1, "PO.txt not imported: " + why);
    // A fresh sale is started, so a refused import leaves none of its lines behind.
    Sale_Start(sale);
    MessageLine_Show(message, 5);
}

}  // namespace

void OnLine_Search_PO_File(Sale& sale) {
    MessageLine_Show(Msg(Message::RequestInProgressPleaseWait), 0);
    const fs::path path = FilePath();
    std::string bytes;
    // An unreadable file is logged, not refused. The import goes on with no bytes and gives an
    // empty purchase order.
    if (!ReadWhole(path, bytes)) {
        ProgramLog().Write(1, "PO.txt: " + path.string() + " cannot be read, the purchase order starts empty");
        bytes.clear();
    }

    std::vector<SaleLine> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", from);
        if (end == std::string::npos) end = bytes.size();
        const std::string text = bytes.substr(from, end - from);
        // "\r\n" is consumed as one break, while a lone "\r" or "\n" is a break on its own. A
        // blank line in the middle therefore has no product number and stops the import.
        from = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        // Only a blank text that ends the file is skipped, as in "a\r\n  " or "a\n\r".
        if (Trim(text).empty() && from >= bytes.size()) break;  // the file's last line break
        const int n = static_cast<int>(lines.size()) + 1;
        if (n > kMaxSaleLines) return Refuse(sale, Msg(Message::InvalidEntry), "more than 400 lines");
        MessageLine_Show(Msg(Message::ReceivingItem) + std::to_string(n), 0);
        std::string key = Column(text, 1);
        if (key.empty())
            return Refuse(sale, Msg(Message::ErrorServerMissingItem) + " " + std::to_string(n),
                          "line " + std::to_string(n) + " no product");
        const std::optional<ProductMatch> found = FindByNumber(key);
        if (!found)
            return Refuse(sale, Msg(Message::ErrorProductNotFoundLocally) + " " + key,
                          "line " + std::to_string(n) + " product " + key + " not found");
        const std::string quantityText = Column(text, 7);
        const std::string costText = Column(text, 8);
        // An empty quantity is read as 0 and an empty cost as zero money. Only text that fails to
        // parse is refused.
        const std::optional<double> quantity = quantityText.empty() ? std::optional<double>(0)
                                                                    : Num_ReadStrict(quantityText);
        const std::optional<Money> cost = costText.empty() ? std::optional<Money>(Money()) : PlainAmount_Read(costText);
        if (!quantity || !cost)
            return Refuse(sale, Msg(Message::InvalidEntry),
                          "line " + std::to_string(n) + " has a quantity or cost that is not a number");

        const std::string record(found->record);
        SaleLine line;
        // Product record layout: columns 1-8 hold the id, 60-89 the description, 94-99 the
        // department and 175-179 the price units.
        line.product = Trim(Mid(record, 1, 8));
        line.kitComponent = false;
        line.key = std::string(ProductKeyOf(record));
        line.description = std::string(TrimRightView(Mid(record, 60, 30)));
        line.priceUnits = Num_Val(Mid(record, 175, 5));
        // Zero price units become 1, so the division below never divides by zero.
        if (line.priceUnits == 0) line.priceUnits = 1;
        line.department = std::string(TrimRightView(Mid(record, 94, 6)));
        line.quantity = *quantity;
        line.unitPrice = *cost;
        // The extension is cost × quantity ÷ price units. Example: 10.00 × 3 ÷ 12 = 2.50, which
        // CentRoundUp then takes to the cent. FromDouble gives no value for an amount too large,
        // and that refuses the import.
        const std::optional<Money> raw = Money::FromDouble(cost->ToDouble() * *quantity / line.priceUnits);
        if (!raw) return Refuse(sale, Msg(Message::InvalidEntry), "line " + std::to_string(n) + " is too large");
        line.extension = CentRoundUp(*raw);
        lines.push_back(line);
    }

    // The path and digest go into the sale together with the lines, for PurchaseOrderFile_Sent to
    // check later.
    sale.TakePurchaseOrderFile(lines, {path.string(), Digest(bytes)});
    sale.ShowLines();
    Totals_Update(sale);
    Change_Display(sale);
    Total_Activate(sale);
    Mode_Display(sale);
    ProgramLog().Write(1, "PO.txt: " + std::to_string(lines.size()) + " lines read into a purchase order");
    Inventory().Purchase_Start(sale);
}

void PurchaseOrderFile_Sent(Sale& sale, const std::string& number) {
    // ReleaseImportedFile hands the file over once. A sale not imported from PO.txt, or a second
    // call, returns here.
    const std::optional<Sale::ImportedFile> file = sale.ReleaseImportedFile();
    if (!file) return;
    const fs::path path = file->path;
    std::string bytes;
    // The file is renamed only while its bytes still hash to the value taken when it was imported.
    if (!ReadWhole(path, bytes) || Digest(bytes) != file->digest) {
        ProgramLog().Write(1, "PO.txt changed or went since purchase order " + number + " was read; left as it is");
        return;
    }
    // Example: number "1042" gives "PO.1042.bak". A number that FetchedWholeNumber rejects gives
    // "PO.bak".
    const std::string backup = FetchedWholeNumber(number) ? "PO." + number + ".bak" : "PO.bak";
    const fs::path target = path.parent_path() / backup;
    std::error_code ec;
    // An existing backup is never overwritten. PO.txt stays in place instead, and the log records
    // why.
    if (fs::exists(target, ec)) {
        ProgramLog().Write(1, "PO.txt kept: the backup " + backup + " is there already");
        return;
    }
    fs::rename(path, target, ec);
    if (ec) {
        ProgramLog().Write(1, "PO.txt kept: renaming it to " + backup + " failed: " + ec.message());
        return;
    }
    ProgramLog().Write(1, "PO.txt of purchase order " + number + " kept as " + backup);
}

void ReceivedOrder_StartAgain(Sale& sale) {
    struct Kept {
        std::string key;
        double quantity;
    };
    std::vector<Kept> kept;
    // Keys and quantities are copied before Sale_Start clears the sale. Lines with quantity 0 or
    // less are dropped, and at most kMaxSaleLines are read.
    for (int i = 1; i <= sale.LineCount() && i <= kMaxSaleLines; ++i) {
        const SaleLine& line = sale.Line(i);
        if (line.quantity > 0) kept.push_back({line.key, line.quantity});
    }
    Sale_Start(sale);
    for (const Kept& k : kept) {
        // Products are found again by key, as the current key mode reads it. A product no longer
        // in the file is skipped and logged.
        const std::optional<ProductMatch> found = Product_Find(k.key);
        if (!found || found->recNo == 0) {
            ProgramLog().Write(1,
                               "ReceivedOrder_StartAgain: product " + k.key + " is not in the product file, not kept");
            continue;
        }
        // Each line goes through the usual pending-line path as a product line, with only its
        // quantity set from what was received.
        LineRequest request = Line_PendingRequest(sale.State(), gData, LineKind::Product);
        request.quantity = k.quantity;  // the line is made with the quantity received
        if (!Line_AddPending(sale, request, [&](const LineRequest& r) { return sale.AddReceived(*found, r); }).Added())
            ProgramLog().Write(1, "ReceivedOrder_StartAgain: product " + k.key + " could not be added");
    }
    sale.ShowLines();
}

}  // namespace tarvo
