/*
 * Looks records up for the sale. It binary-searches the sorted fixed-length working files
 * (products, clients, transaction files), scans the in-memory staff and category tables in order,
 * and scans the shared new-entry file from its end. Client ids and vendor codes go through their
 * first-record tables. Inside this file a record number of 0 means no match, and the public
 * finders turn it into nullopt. Product_Find and Client_Find reopen the one new-entry file
 * (gData.newFile) for their own kind before scanning it, so after either call that file and
 * gData.gNewCount belong to the kind last looked up.
 */
#include "data/lookups.h"

#include "common/fields.h"

#include <algorithm>
#include <optional>

#include "common/numbers.h"
#include "config/settings.h"
#include "data/log.h"
#include "data/master_files.h"

namespace tarvo {
namespace {

// Binary search of records 1..count of a sorted working file for the record
// whose compared text equals `key`; 0 when there is none. `low` starts at 0,
// or at 1 for the transaction files whose record 1 is their header. The
// records are looked at in place; nothing is copied.
template <typename Compared>
std::int32_t BinarySearch(const WorkFile& f, std::int32_t count, std::int32_t low, std::string_view key,
                          Compared compared) {
    // lo and hi are exclusive bounds held in 64 bits, so count + 1 cannot overflow. With count 0
    // and low 0, mid is 0 and the search ends at once.
    std::int64_t lo = low, hi = static_cast<std::int64_t>(count) + 1;
    for (;;) {
        std::int64_t mid = (lo + hi) / 2;
        if (mid < 1 || mid > count) return 0;
        std::string_view text = compared(f.View(mid));
        int c = key.compare(text);
        if (c == 0) return static_cast<std::int32_t>(mid);
        // When hi is lo + 1, mid equals lo and lo steps past it, so the check below ends the
        // search. Example: count 5, key above every record: mid is 3, 4, 5, then 5 again with lo
        // 5; lo becomes 6 and 0 is returned.
        if (c < 0)
            hi = hi == mid ? mid - 1 : mid;
        else
            lo = lo == mid ? mid + 1 : mid;
        if (hi <= lo) return 0;
    }
}

// A transaction file's finder: the first `width` characters of its records,
// record 1 being the header.
std::int32_t FindDocument(const WorkFile& f, std::int32_t count, const std::string& key, std::size_t width) {
    // Only the first width characters are compared, so a key longer than width never matches. For
    // example, document 1234567 with "001" is compared with the first 10 characters of each
    // record.
    return BinarySearch(f, count, 1, key, [width](std::string_view rec) { return rec.substr(0, width); });
}

std::optional<RecordMatch> FindDocumentRecord(const WorkFile& f, std::int32_t count, const std::string& key,
                                              std::size_t width) {
    const std::int32_t recNo = FindDocument(f, count, key, width);
    if (recNo == 0) return std::nullopt;
    return RecordMatch{recNo, f.View(recNo)};
}

// Records are numbered from 1, so 0 is free to mean no match.
std::optional<std::int32_t> Found(std::int32_t index) {
    if (index == 0) return std::nullopt;
    return index;
}

// The text of positions start..end (from 1) of a code; nullopt for positions
// the runtime refuses (start below 1, end before start - 1).
std::optional<std::string_view> Positions(std::string_view code, int start, int end) {
    // Example: code "ABCDEFG", start 3, end 5 gives "CDE". An end of start - 1 gives an empty
    // text, and an end past the code is clamped by substr. A start past the end returns empty
    // before substr, which would throw for a position beyond the size.
    if (start < 1 || end < start - 1) return std::nullopt;
    if (static_cast<std::size_t>(start) > code.size()) return std::string_view{};
    return code.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1));
}

}  // namespace

ProductCode Product_SplitPriceCode(std::string_view code) {
    const Settings& s = gSettings;
    ProductCode plain{std::string(code), std::nullopt};
    // A prefix start of 0 turns embedded prices off, and every code is its own key.
    if (s.gPricePrefixStart == 0) return plain;
    const std::string_view key = code;
    // Each field is read only once the code reaches that field's end position. A shorter code, a
    // different prefix, refused positions or a price that does not scan all give the plain code
    // with no price.
    if (static_cast<std::int64_t>(key.size()) < s.gPricePrefixEnd) return plain;
    auto prefix = Positions(key, s.gPricePrefixStart, s.gPricePrefixEnd);
    if (!prefix || *prefix != s.gPricePrefix) return plain;
    if (static_cast<std::int64_t>(key.size()) < s.gPriceValueEnd) return plain;
    auto priceText = Positions(key, s.gPriceValueStart, s.gPriceValueEnd);
    if (!priceText) return plain;
    // The price is written in cents: value / 100 with four decimals is the
    // value x 100 in ten-thousandths.
    auto raw = Num_RoundHalfEven(Num_Scan(*priceText), 2);
    if (!raw) return plain;
    if (static_cast<std::int64_t>(key.size()) < s.gPriceCodeEnd) return plain;
    auto split = Positions(key, s.gPriceCodeStart, s.gPriceCodeEnd);
    if (!split) return plain;
    // The key is positions gPriceCodeStart..gPriceCodeEnd alone, without the prefix or the price.
    return {std::string(*split), Money::FromRaw(*raw)};
}

namespace {

// Records gNewCount down to 2 of the new-entry file open as #29 whose
// `width` characters from column 3, trimmed, equal `key`; 0 when none.
std::int32_t FindNewEntry(std::string_view key, std::size_t width) {
    const WorkFile& f = gData.newFile;
    // Records past the end of the file hold nothing.
    std::int64_t last = std::min<std::int64_t>(gData.gNewCount, f.RecordCount());
    for (std::int64_t i = last; i >= 2; --i)
        if (TrimView(Mid(f.View(i), 3, width)) == key) return static_cast<std::int32_t>(i);
    return 0;
}

template <typename Row, typename Field>
std::int32_t FindInTable(const std::vector<Row>& table, std::int32_t count, std::string_view key, Field field) {
    // Row 0 of each table is the empty row LoadTable starts with, so entries run from 1. Capping
    // at size - 1 keeps a count above the rows loaded from indexing past the vector.
    std::int32_t n = std::min<std::int32_t>(count, static_cast<std::int32_t>(table.size()) - 1);
    for (std::int32_t i = 1; i <= n; ++i)
        if (table[static_cast<std::size_t>(i)].*field == key) return i;
    return 0;
}

}  // namespace

std::string_view ProductKeyOf(std::string_view record) {
    // Example: in key mode Number this reads columns 12-31, otherwise columns 40-59. Leading
    // blanks are kept.
    return TrimRightView(Mid(record, gSettings.gProductKeyMode.asText == ProductKey::Number ? 12 : 40, 20));
}

std::optional<RecordMatch> Product_FindInFile(std::string_view key) {
    // A match relies on the product file being sorted on ProductKeyOf. The load only logs the
    // first record out of order and keeps the file.
    const std::int32_t recNo = BinarySearch(gData.products, gData.gProductCount, 0, key, ProductKeyOf);
    if (recNo > 0) return RecordMatch{recNo, gData.products.View(recNo)};
    return std::nullopt;
}

std::optional<ProductMatch> Product_Find(std::string_view key) {
    if (auto inFile = Product_FindInFile(key)) return ProductMatch{inFile->recNo, 0, inFile->record};
    // Reached only on a miss in the product file. Reopening the new-entry file on .NWP closes what
    // it held before and resets gNewCount. A match there gives only its number, with recNo 0.
    Open_FileNewProduct();
    const std::int32_t newRecNo = FindNewEntry(key, 20);
    if (newRecNo > 0) return ProductMatch{0, newRecNo, {}};
    return std::nullopt;
}

std::optional<ClientMatch> Client_Find(std::string_view key) {
    // Clients are searched on the trimmed number at columns 12-19, the key whose order the client
    // load checks; Client_FindLinear uses the id at columns 1-8 instead.
    const std::int32_t recNo = BinarySearch(gData.clients, gData.gClientCount, 0, key,
                                            [](std::string_view rec) { return TrimView(Mid(rec, 12, 8)); });
    if (recNo > 0) return ClientMatch{recNo, 0, gData.clients.View(recNo)};
    Open_FileNewClient();
    const std::int32_t newRecNo = FindNewEntry(key, 8);
    if (newRecNo > 0) return ClientMatch{0, newRecNo, {}};
    return std::nullopt;
}

std::optional<RecordMatch> Client_FindLinear(std::string_view id) {
    // A table entry above gClientCount, the number of records loaded, is not returned.
    const std::optional<std::int32_t> k = gData.clientIdFirst.Find(id);
    if (!k || *k > gData.gClientCount) return std::nullopt;
    return RecordMatch{*k, gData.clients.View(*k)};
}

std::optional<RecordMatch> Invoice_Find(std::string_view invoice) {
    // A key longer than 7 characters cannot equal the 7 compared and is never found.
    return FindDocumentRecord(gData.invoices, gData.gLastInvoiceRecord, std::string(invoice), 7);
}

std::optional<RecordMatch> InvoiceDetail_Find(std::string_view invoice) {
    return FindDocumentRecord(gData.invoiceLines, gData.gLastInvoiceLineRecord, std::string(invoice) + "001", 10);
}

std::optional<RecordMatch> Payment_Find(std::string_view invoice) {
    return FindDocumentRecord(gData.payments, gData.gLastPaymentRecord, std::string(invoice) + "01", 9);
}

std::optional<std::int32_t> Order_Find(std::string_view order) {
    return Found(FindDocument(gData.orders, gData.gLastOrderRecord, std::string(order), 7));
}

std::optional<std::int32_t> OrderDetail_Find(std::string_view order) {
    return Found(FindDocument(gData.orderLines, gData.gLastOrderLineRecord, std::string(order) + "001", 10));
}

std::optional<std::int32_t> OrderPayment_Find(std::string_view order) {
    return Found(FindDocument(gData.orderPayments, gData.gLastOrderPaymentRecord, std::string(order) + "01", 9));
}

std::optional<std::int32_t> AdjustmentDetail_Find(std::string_view adjustment) {
    return Found(FindDocument(gData.adjustmentLines, gData.gLastAdjustmentLineRecord, std::string(adjustment) + "001",
                              10));
}

std::optional<std::int32_t> Purchase_Find(std::string_view purchase) {
    return Found(FindDocument(gData.purchases, gData.gLastPurchaseRecord, std::string(purchase), 7));
}

std::optional<std::int32_t> PurchaseDetail_Find(std::string_view purchase) {
    return Found(FindDocument(gData.purchaseLines, gData.gLastPurchaseLineRecord, std::string(purchase) + "001", 10));
}

std::optional<std::int32_t> Vendor_Find(std::string_view code) {
    if (!gData.vendors.IsOpen()) {
        // The same log text serves both a missing file and a record that reads back empty.
        ProgramLog().Write(1, "Parse_Filevendor: Handlervendor, vendor file is not present");
        return std::nullopt;
    }
    // Trimmed on both sides, as VendorCodeOf trims the codes the table was built from.
    const std::optional<std::int32_t> k = gData.vendorCodeFirst.Find(TrimView(code));
    if (!k || *k > gData.gVendorCount) return std::nullopt;
    if (gData.vendors.View(*k).empty()) {
        // The record cannot be read back (the file was changed behind us).
        ProgramLog().Write(1, "Parse_Filevendor: Handlervendor, vendor file is not present");
        return std::nullopt;
    }
    return k;
}

std::optional<std::int32_t> Cashier_FindByKey(std::string_view key) {
    return Found(FindInTable(gData.CashierTable, gData.gCashierCount, key, &CashierRow::CashierKey));
}

std::optional<std::int32_t> Cashier_FindByNumber(std::string_view number) {
    return Found(FindInTable(gData.CashierTable, gData.gCashierCount, number, &CashierRow::CashierNumber));
}

std::optional<std::int32_t> Category_Find(std::string_view code) {
    return Found(FindInTable(gData.CategoryTable, gData.gCategoryCount, code, &CategoryRow::CategoryCode));
}

std::optional<std::int32_t> Manager_FindByNumber(std::string_view number) {
    return Found(FindInTable(gData.ManagerTable, gData.gManagerCount, number, &ManagerRow::ManagerNumber));
}

std::optional<std::int32_t> Salesman_FindByKey(std::string_view key) {
    return Found(FindInTable(gData.SalesmanTable, gData.gSalesmanCount, key, &SalesmanRow::SalesmanKey));
}

std::optional<std::int32_t> Salesman_FindByNumber(std::string_view number) {
    return Found(FindInTable(gData.SalesmanTable, gData.gSalesmanCount, number, &SalesmanRow::SalesmanNumber));
}

void Client_SetCurrent(const std::optional<ClientMatch>& found) {
    DataState& d = gData;
    d.gClientRecNo = found ? found->recNo : 0;
    d.gNewClientRecNo = found ? found->newRecNo : 0;
    // A match in the new-client file sets gNewClientRecNo but, having no record, leaves gClientRec
    // as it was.
    if (found && found->recNo > 0) d.gClientRec = found->record;
}

}  // namespace tarvo
