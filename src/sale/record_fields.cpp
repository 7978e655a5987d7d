/*
 * Writes fixed-column fields into one string per builder and names the first number too wide for
 * its column through the shared problem string, while the lookup helpers turn staff table indexes
 * and the client attachment into header text.
 */
#include "sale/record_fields.h"

#include <vector>

#include "common/fields.h"
#include "data/data_state.h"
#include "sale/sale_state.h"

namespace tarvo {

void RecordBuilder::Text(std::string s, int width) {
    Str_PadRight(s, width);
    out_ += s;
}

void RecordBuilder::Zero(std::int64_t n, int width) { out_ += PadZero(std::to_string(n), width); }

void RecordBuilder::Number(const std::string& text, int width, const std::string& what) {
    // Only the first overflow is named and later ones leave it as is; the text is still written,
    // so the record keeps its column layout.
    if (static_cast<int>(text.size()) > width && problem_.empty()) problem_ = what;
    Text(text, width);
}

void RecordBuilder::Scrambled(std::string s, int width) {
    // A blank or whitespace-only value is stored as blanks, not encoded.
    if (Trim(s).empty())
        s.clear();
    else
        Str_Encode(s);
    Text(std::move(s), width);
}

void SaleAmounts(RecordBuilder& b, const SaleState& s, bool withChange) {
    b.Number(s.subtotal.Text(), 9, "Subtotal");
    // The discount is written negated.
    b.Number((-s.saleDiscount).Text(), 9, "Sale Discount");
    b.Number(s.tax1.Text(), 9, "Tax 1");
    b.Number(s.tax2.Text(), 9, "Tax 2");
    b.Number(s.tax3.Text(), 9, "Tax 3");
    b.Number(s.total.Text(), 9, "Total");
    if (withChange) b.Number(s.change.Text(), 9, "Change");
}

namespace {

template <typename Row, typename Field>
std::string TableField(const std::vector<Row>& table, std::int32_t index, Field field) {
    // Index 0 and any index past the table give "", so row 0 is never read.
    if (index < 1 || index >= static_cast<std::int32_t>(table.size())) return {};
    return table[static_cast<std::size_t>(index)].*field;
}

}  // namespace

std::string CashierNumberAt(std::int32_t index) {
    return TableField(gData.CashierTable, index, &CashierRow::CashierNumber);
}
std::string ManagerNumberAt(std::int32_t index) {
    return TableField(gData.ManagerTable, index, &ManagerRow::ManagerNumber);
}
std::string ManagerRightsAt(std::int32_t index) {
    return TableField(gData.ManagerTable, index, &ManagerRow::ManagerRights);
}
std::string SalesmanNumberAt(std::int32_t index) {
    return TableField(gData.SalesmanTable, index, &SalesmanRow::SalesmanNumber);
}

std::string SaleClientField(const SaleState& sale) {
    // With no client record but a new one, e.g. number 42, the field is "N" followed by 42 padded
    // to 7.
    if (gData.gClientRecNo == 0 && gData.gNewClientRecNo > 0)
        return "N" + PadRight(std::to_string(gData.gNewClientRecNo), 7);
    return PadRight(sale.clientCode, 8);
}

}  // namespace tarvo
