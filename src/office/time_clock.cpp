/*
 * Implements the time clock on top of the activity journal. The clock checks walk the journal
 * backwards for the current cashier's latest 'I' or 'U' record, and Clock_In and Clock_Out append
 * a record stamped now. The end-of-day clock-out gathers every employee's latest record of a day
 * in one backwards walk, then appends a 'U' for each listed cashier still in. The roll-over walks
 * the day forwards and splits each open shift in two. Each walk opens the file with
 * Open_FileActivity and closes gData.activity afterwards, and employee numbers are compared
 * through EmployeeNumber_Value.
 */
#include "office/time_clock.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/transaction_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/activity_journal.h"
#include "platform/clock.h"
#include "sale/sale.h"
#include "screen/messages.h"

namespace tarvo {
namespace {

// Records looked at by the clock checks, the clock-out and the roll-over.
constexpr std::int64_t kClockLookBack = 2000;
// Employees the roll-over splits in one day.
constexpr std::size_t kRollOverMax = 100;

// Every "now" of the time clock comes from the register's clock, so a test clock moves all of them
// together.
LocalTime Now() { return Reg().clock->Now(); }

std::string DayAfter(const LocalTime& t) {
    using namespace std::chrono;
    // Calendar arithmetic on sys_days carries month and year ends: 31 December gives 1 January of
    // the next year, and 28 February 2024 gives 29 February.
    const sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
    const year_month_day next{day + days{1}};
    LocalTime n;
    n.year = static_cast<int>(next.year());
    n.month = static_cast<int>(static_cast<unsigned>(next.month()));
    n.day = static_cast<int>(static_cast<unsigned>(next.day()));
    return DateText(n);
}

// "HHmm" as the clock shows it, "HH:MM".
std::string ClockTime(std::string_view hhmm) {
    // The second substr starts at most at the text's end, so short text cannot throw: "0815" gives
    // "08:15" and "7" gives "7:".
    return std::string(hhmm.substr(0, 2)) + ":" + std::string(hhmm.substr(std::min<std::size_t>(2, hhmm.size()), 2));
}

// Only clock-in ('I') and clock-out ('U') records take part; every other journal record is passed
// over.
bool IsClockRecord(const ActivityView& v) { return v.Type() == 'I' || v.Type() == 'U'; }

// The employee being clocked, or nothing (logged under `who`).
std::optional<std::int32_t> Employee(const char* who) {
    const std::optional<std::int32_t> n = EmployeeNumber_Value(gReg.gEmployeeNumber);
    if (!n)
        ProgramLog().Write(1, std::string(who) + ": cashier number \"" + gReg.gEmployeeNumber +
                                  "\" is not a number, not clocked");
    return n;
}

// The type ('I' or 'U') and time of the employee's latest clock record from
// the business date up to today, or nothing.
struct ClockRecord {
    char type = ' ';
    std::string time;
};
std::optional<ClockRecord> LatestClockRecord(std::int32_t employee) {
    const std::string today = DateText(Now());
    // An empty business date falls back to today. Because dates are compared as text of the same
    // width, std::max keeps the range ordered. Example: business date 20240301 after midnight on
    // 20240302 gives 20240301..20240302.
    const std::string from = gReg.gBusinessDate.empty() ? today : gReg.gBusinessDate;
    const std::string to = std::max(from, today);
    std::optional<ClockRecord> found;
    Open_FileActivity();
    // The walk runs backwards, so the first matching record is the latest; the callback returns
    // false once it has it.
    Activity_ForEachOfDatesBackwards(from, to, kClockLookBack, [&](const ActivityView& v) {
        if (!IsClockRecord(v) || EmployeeNumber_Value(v.Person()) != employee) return true;
        found = ClockRecord{v.Type(), std::string(v.Time())};
        return false;
    });
    gData.activity.Close();
    return found;
}

// The check of both directions: 1 when the latest record is `yes` (with its
// time), 0 when it is the other type, `none` without a record.
ClockCheck Clock_Check(char yes, std::int16_t none, const char* who) {
    const std::optional<std::int32_t> employee = Employee(who);
    if (!employee) return {kClockNumberRefused, {}};
    const std::optional<ClockRecord> latest = LatestClockRecord(*employee);
    if (!latest) return {none, {}};
    // Example: a login check whose latest record is an 'I' at "0815" gives {1, "08:15"}.
    if (latest->type == yes) return {1, ClockTime(latest->time)};
    return {0, {}};
}

std::optional<std::string> Clock_Write(char type, const char* who) {
    const std::optional<std::int32_t> employee = Employee(who);
    if (!employee) return std::nullopt;
    // Date and time come from one reading, so the record cannot get one day's date with the next
    // day's time.
    const LocalTime now = Now();
    ActivityEntry e;
    e.date = DateText(now);
    e.time = TimeText(now);
    e.type = type;
    // The person is written as the decimal number, so a cashier number "0007" is journaled as "7".
    e.person = std::to_string(*employee);
    if (!Activity_Append(e, who)) return std::nullopt;
    return ClockTime(e.time);
}

}  // namespace

std::optional<std::int32_t> EmployeeNumber_Value(std::string_view text) {
    text = TrimView(text);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The value is built in 64 bits and checked after every digit, so "2147483648" is refused
        // at its last digit before it could wrap. Leading zeros are harmless: "00000007" gives 7.
        // A sign or inner blank is refused.
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string Person_Key(std::string_view person) {
    // Blanks are trimmed first, so " 007 " and "7" give the same key, and text that is not a
    // number is kept in its trimmed form.
    person = TrimView(person);
    const std::optional<std::int32_t> n = EmployeeNumber_Value(person);
    return n ? std::to_string(*n) : std::string(person);
}

ClockCheck Clock_LoginCheck() { return Clock_Check('I', 0, "Clock_CheckLogin"); }
ClockCheck Clock_LogoutCheck() { return Clock_Check('U', 2, "Clock_CheckLogout"); }
std::optional<std::string> Clock_In() { return Clock_Write('I', "Clock_Login"); }
std::optional<std::string> Clock_Out() { return Clock_Write('U', "Clock_Logout"); }

void Clock_EverybodyOut() { Clock_EverybodyOut(gReg.gBusinessDate.empty() ? DateText(Now()) : gReg.gBusinessDate); }

void Clock_EverybodyOut(const std::string& date) {
    MessageLine_Show(Msg(Message::ClockingOutAllCashiers), 5);
    // One walk: the latest clock record of each employee of the day.
    std::unordered_map<std::int32_t, char> latest;
    Open_FileActivity();
    Activity_ForEachOfDayBackwards(date, kClockLookBack, [&](const ActivityView& v) {
        // try_emplace keeps the first type seen for a number, which in a backwards walk is the
        // latest.
        if (IsClockRecord(v))
            if (const auto n = EmployeeNumber_Value(v.Person())) latest.try_emplace(*n, v.Type());
        return true;
    });
    gData.activity.Close();

    const DataState& d = gData;
    // Cashier table entries start at 1. The loop stops at either the count or the table's end,
    // whichever comes first.
    for (std::int32_t c = 1; c <= d.gCashierCount && static_cast<std::size_t>(c) < d.CashierTable.size(); ++c) {
        const std::string& number = d.CashierTable[static_cast<std::size_t>(c)].CashierNumber;
        const std::optional<std::int32_t> n = EmployeeNumber_Value(number);
        if (!n) continue;
        const auto it = latest.find(*n);
        // Cashiers without a clock record that day, or whose latest record is a 'U', are left
        // alone.
        if (it == latest.end() || it->second != 'I') continue;
        ActivityEntry e;
        e.date = date;
        e.time = gSettings.gClosingTime;
        e.type = 'U';
        // The person is the cashier number as the table holds it, not its normalized value.
        e.person = number;
        if (Activity_Append(e, "Clock_EverybodyOut")) it->second = 'U';  // a second row of the number is out now
    }
}

void RollOverClockIns() { RollOverClockIns(Now()); }

void RollOverClockIns(const LocalTime& day) {
    const std::string today = DateText(day);
    const std::string tomorrow = DayAfter(day);

    // The employees of today's clock records in order of first appearance,
    // each with its latest record.
    struct Shift {
        std::string key;
        char type = ' ';
        std::string code;  // columns 23-30 of the latest record, trimmed
    };
    std::vector<Shift> employees;
    // Maps each person key to its position in employees, so the order of first appearance is kept.
    std::unordered_map<std::string, std::size_t> index;
    // Counts each skipped person once; firstSkipped names the first of them in the log line.
    std::unordered_set<std::string> skipped;
    std::string firstSkipped;
    Open_FileActivity();
    // This walk runs forwards, so each later record overwrites type and code, and the latest
    // record wins.
    Activity_ForEachOfDay(today, kClockLookBack, [&](const ActivityView& v) {
        if (!IsClockRecord(v)) return;
        std::string key = Person_Key(v.Person());
        auto it = index.find(key);
        if (it == index.end()) {
            // The cap counts distinct people. Later records of people already kept still update
            // their entry.
            if (employees.size() >= kRollOverMax) {
                if (skipped.insert(key).second && firstSkipped.empty()) firstSkipped = key;
                return;
            }
            it = index.emplace(key, employees.size()).first;
            employees.push_back(Shift{std::move(key), ' ', {}});
        }
        Shift& e = employees[it->second];
        e.type = v.Type();
        // The split records carry the same person text as the day's latest record.
        e.code = std::string(v.Person());
    });
    gData.activity.Close();
    if (!skipped.empty())
        ProgramLog().Write(1, "RollOverClockIns: more than " + std::to_string(kRollOverMax) + " employees clocked on " +
                                  today + ", " + std::to_string(skipped.size()) + " not rolled over (first: \"" +
                                  firstSkipped + "\")");

    for (const Shift& e : employees) {
        // After a run, the day's latest record of such a person is the 'U' at 2359, so a second
        // run the same day finds no 'I' for them.
        if (e.type != 'I') continue;
        ActivityEntry out;
        out.date = today;
        out.time = "2359";
        out.type = 'U';
        out.person = e.code;
        // The next day's 'I' is written only when the 'U' was accepted.
        if (!Activity_Append(out, "RollOverClockIns")) continue;
        ActivityEntry in = out;
        in.date = tomorrow;
        in.time = "0001";
        in.type = 'I';
        Activity_Append(in, "RollOverClockIns");
    }
}

}  // namespace tarvo
