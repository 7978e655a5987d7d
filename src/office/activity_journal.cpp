/*
 * Builds fixed-width activity records, appends them to the activity work file, gives the current
 * cashier and manager numbers, and walks the records of one date or a date range. Appending opens
 * the file and closes it again whether or not the write succeeds. The walks read gData.activity as
 * it stands and look back only a given number of records from gLastActivityRecord. They never go
 * below record 2.
 */
#include "office/activity_journal.h"

#include <algorithm>

#include "common/fields.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/transaction_files.h"
#include "kernel/register_state.h"

namespace tarvo {
namespace {

constexpr int kHeaderBlanks = 40;

// `value` trimmed and padded to `width`; nothing when it is longer.
std::optional<std::string> Fit(std::string_view value, std::size_t width) {
    // Fit trims first, so blanks around a value don't count against its width: " 1234 " at width 8
    // becomes "1234" and four blanks, while a 9-character value at width 8 gives nothing.
    const std::string trimmed = Trim(std::string(value));
    if (trimmed.size() > width) return std::nullopt;
    return trimmed + std::string(width - trimmed.size(), ' ');
}

}  // namespace

// Nine characters is the width Fit allows the amount field in ActivityRecord_Text.
bool ActivityAmount_Fits(Money amount) { return amount.Text().size() <= 9; }

std::optional<std::string> ActivityRecord_Text(const ActivityEntry& e) {
    const auto date = Fit(e.date, 8);
    const auto time = Fit(e.time, 4);
    const auto manager = Fit(e.manager, 8);
    const auto person = Fit(e.person, 8);
    // An entry with no amount gets nine blanks in that field.
    const auto amount = Fit(e.amount ? e.amount->Text() : std::string(), 9);
    // If any one field is too long, the whole record is refused, so no partial record is ever
    // built.
    if (!date || !time || !manager || !person || !amount) return std::nullopt;
    // With a one-character type, the layout is date at 0-7, time at 8-11, type at 12, "0" at 13,
    // manager at 14-21, person at 22-29 and amount at 30-38. Person() reads its 8 characters from
    // offset 22.
    std::string r = *date + *time + e.type + "0" + *manager + *person + *amount + std::string(9, ' ');
    return r;
}

AppendResult Activity_Append(const ActivityEntry& entry, const std::string& who) {
    AppendResult result;
    const std::optional<std::string> text = ActivityRecord_Text(entry);
    // The file is never opened on this path; only the log shows what was refused.
    if (!text) {
        result.outcome = AppendOutcome::TooWide;
        ProgramLog().Write(1, who + ": a field does not fit the activity record, nothing written (person \"" +
                                  entry.person + "\", amount " + (entry.amount ? entry.amount->Text() : "none") + ")");
        return result;
    }
    DataState& d = gData;
    Open_FileActivity();
    // The record number is read back from gLastActivityRecord after the append.
    if (Transaction_Append(d.activity, d.gLastActivityRecord, kHeaderBlanks, *text, HeaderForm::BlanksAfter)) {
        result.outcome = AppendOutcome::Written;
        result.record = d.gLastActivityRecord;
    } else {
        ProgramLog().Write(1, who + ": the activity journal could not be written, nothing recorded");
    }
    d.activity.Close();
    return result;
}

std::string Activity_CashierNumber() {
    const DataState& d = gData;
    const std::int32_t i = gReg.gCashierIndex;
    // Index 0 means no cashier and gives an empty number; the index must also lie within both
    // gCashierCount and the table.
    if (i > 0 && i <= d.gCashierCount && static_cast<std::size_t>(i) < d.CashierTable.size())
        return d.CashierTable[static_cast<std::size_t>(i)].CashierNumber;
    return {};
}

std::string Activity_ManagerNumber() {
    const DataState& d = gData;
    const std::int32_t i = gReg.gManagerIndex;
    // Unlike the cashier, only the table's size bounds the manager index.
    if (i > 0 && static_cast<std::size_t>(i) < d.ManagerTable.size())
        return d.ManagerTable[static_cast<std::size_t>(i)].ManagerNumber;
    return {};
}

std::string_view ActivityView::Person() const { return TrimView(Field(22, 8)); }

namespace {

std::int64_t LowestOfWindow(std::int64_t last, std::int64_t lookBack) {
    // For example, last 50 and lookBack 10 walk records 40 to 50, while last 5 walks 2 to 5. With
    // last below 2 the loops do not run.
    return std::max<std::int64_t>(2, last - lookBack);
}

}  // namespace

void Activity_ForEachOfDay(const std::string& date, std::int64_t lookBack,
                           const std::function<void(const ActivityView&)>& visit) {
    const WorkFile& f = gData.activity;
    const std::int64_t last = gData.gLastActivityRecord;
    for (std::int64_t k = LowestOfWindow(last, lookBack); k <= last; ++k) {
        ActivityView v{k, f.View(k)};
        // This walk runs oldest to newest and cannot be stopped early.
        if (v.Date() == date) visit(v);
    }
}

void Activity_ForEachOfDayBackwards(const std::string& date, std::int64_t lookBack,
                                    const std::function<bool(const ActivityView&)>& visit) {
    const WorkFile& f = gData.activity;
    const std::int64_t last = gData.gLastActivityRecord;
    for (std::int64_t k = last, low = LowestOfWindow(last, lookBack); k >= low; --k) {
        ActivityView v{k, f.View(k)};
        // The walk stops at the first visit that returns false.
        if (v.Date() == date && !visit(v)) return;
    }
}

void Activity_ForEachOfDatesBackwards(const std::string& from, const std::string& to, std::int64_t lookBack,
                                      const std::function<bool(const ActivityView&)>& visit) {
    const WorkFile& f = gData.activity;
    const std::int64_t last = gData.gLastActivityRecord;
    for (std::int64_t k = last, low = LowestOfWindow(last, lookBack); k >= low; --k) {
        ActivityView v{k, f.View(k)};
        const std::string_view date = v.Date();
        // Only 8-character dates are compared, as text, and both ends of the range count.
        if (date.size() == 8 && date >= from && date <= to && !visit(v)) return;
    }
}

std::optional<ActivityView> Activity_Newest() {
    const std::int64_t last = gData.gLastActivityRecord;
    // Below 2 there is no record to give, matching the walks' lower bound.
    if (last < 2) return std::nullopt;
    return ActivityView{last, gData.activity.View(last)};
}

}  // namespace tarvo
