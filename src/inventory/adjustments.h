// Stock adjustments: the reason asked on the prompt line, the products rung
// up in mode 15, and the save of the .ADJ header and its .ADD lines at the
// Total key, every quantity and the amount signed by the direction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sale/sale.h"

namespace tarvo {

// The records of the adjustment in `sale` numbered `number`: the 88-character
// header and a 76-character line per sale line. nullopt, with `problem`
// naming the field, when a value does not fit its columns or the direction
// is neither -1 nor +1.
struct AdjustmentRecords {
    std::string header;
    std::vector<std::string> lines;
};
std::optional<AdjustmentRecords> AdjustmentRecords_Build(const SaleState& sale, std::int64_t number,
                                                         std::string& problem);

void Adjustment_Prepare();
// The reason given: `sale` goes into the adjustment mode.
void Adjustment_Start(Sale& sale);
// No reason: `sale` back to the home mode and started afresh.
void Adjustment_Cancel(Sale& sale);
// `sale` saved as an adjustment; false when nothing was saved (the message
// line says why).
bool Adjustment_Save(Sale& sale);

}  // namespace tarvo
