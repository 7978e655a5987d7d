/*
 * Prints the business date's time and attendance report on the receipt printer. Day_Read walks the
 * activity journal once and gathers, per person, the clock-in ('I') and clock-out ('U') records;
 * the journal is closed before the printer is opened. Report_TimeAttendance then prints the
 * heading, one block per person named through CashierNames, and the summed worked time.
 * Person_Print pairs each clock-out with the clock-in before it and adds each pair into one shared
 * Worked total, whose minutes are carried into hours only at the end. The lineOpen flag, passed
 * back and forth across persons, tells the caller when a line was left unfinished.
 */
#include "office/attendance_report.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/transaction_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/activity_journal.h"
#include "office/time_clock.h"
#include "platform/clock.h"
#include "print/print_text.h"
#include "print/printer_output.h"

namespace tarvo {
namespace {

using namespace print_text;

constexpr std::int64_t kReportLookBack = 2000;
// Only the first 100 distinct person keys get a block; keys seen after that are gathered in a set
// and logged once, after the walk.
constexpr std::size_t kMaxPersons = 100;
constexpr const char* kFailLog = "Report_TimeAttendance: HandlerPrintTime, Printer error in middle of printing";

// time keeps the journal's text as read; Number2 later reads its hours at offset 0 and its minutes
// at offset 2.
struct ClockEvent {
    char type = ' ';
    std::string time;  // HHmm
};

struct Person {
    std::string key;  // Person_Key
    std::vector<ClockEvent> events;
};

struct Day {
    std::vector<Person> persons;  // in order of first appearance
    std::string newestTime;       // HHmm of the newest record of the journal
};

// The persons of the business date and their clock records, oldest first.
Day Day_Read() {
    Day day;
    // Maps a person key to its slot in day.persons, so later records of the same person join that
    // Person while the vector keeps its order.
    std::unordered_map<std::string, std::size_t> index;
    // Holds distinct refused keys, so the logged count is of persons, not records; firstSkipped
    // names the earliest refused key.
    std::unordered_set<std::string> skipped;
    std::string firstSkipped;
    Open_FileActivity();
    Activity_ForEachOfDay(gReg.gBusinessDate, kReportLookBack, [&](const ActivityView& v) {
        std::string key = Person_Key(v.Person());
        auto it = index.find(key);
        if (it == index.end()) {
            // The cap is checked only for new keys, so a person already listed keeps collecting
            // records after the 100th is reached.
            if (day.persons.size() >= kMaxPersons) {
                // insert(...).second is true only the first time a key is refused, so firstSkipped
                // is set once.
                if (skipped.insert(key).second && firstSkipped.empty()) firstSkipped = key;
                return;
            }
            it = index.emplace(key, day.persons.size()).first;
            day.persons.push_back(Person{std::move(key), {}});
        }
        // The person is registered before this filter, so someone with only other record types
        // still prints a name with no times.
        if (v.Type() == 'I' || v.Type() == 'U')
            day.persons[it->second].events.push_back(ClockEvent{v.Type(), std::string(v.Time())});
    });
    if (const auto newest = Activity_Newest()) day.newestTime = std::string(newest->Time());
    // Closed after both the walk and Activity_Newest have read it.
    gData.activity.Close();
    if (!skipped.empty())
        ProgramLog().Write(1, "Report_TimeAttendance: more than " + std::to_string(kMaxPersons) + " persons on " +
                                  gReg.gBusinessDate + ", " + std::to_string(skipped.size()) +
                                  " not listed (first: \"" + firstSkipped + "\")");
    // With no newest record, the heading shows the current clock time instead.
    if (day.newestTime.empty()) day.newestTime = TimeText(Reg().clock->Now());
    return day;
}

// The first cashier of the table for each person key.
std::unordered_map<std::string, std::size_t> CashierNames() {
    std::unordered_map<std::string, std::size_t> names;
    const DataState& d = gData;
    for (std::int32_t c = 1; c <= d.gCashierCount && static_cast<std::size_t>(c) < d.CashierTable.size(); ++c)
        names.try_emplace(Person_Key(d.CashierTable[static_cast<std::size_t>(c)].CashierNumber),
                          static_cast<std::size_t>(c));
    return names;
}

// Two digits at least: 5 -> "05", 105 -> "105".
std::string Digits2(long v) {
    std::string t = std::to_string(v);
    return v >= 0 && t.size() < 2 ? "0" + t : t;
}

// std::min keeps substr from throwing on short text: Number2("8", 2) reads an empty view.
int Number2(const std::string& hhmm, std::size_t at) {
    return static_cast<int>(Num_Val(std::string_view(hhmm).substr(std::min(at, hhmm.size()), 2)));
}

// Col takes start columns 1 and 3 for the same two digit pairs that Number2 reads at offsets 0 and
// 2.
std::string HhMm(const std::string& hhmm) { return Col(hhmm, 1, 2) + ":" + Col(hhmm, 3, 2); }

void Heading(const Day& day, const std::string& dateText) {
    const std::string rule(40, '-');
    Line(rule);
    Title(Msg(Message::TimeAttendanceTitle));
    Line(rule);
    Header_Print();
    Line("Date:     " + dateText);
    Line(Fit(Msg(Message::Time), 10) + HhMm(day.newestTime));
    Line("Terminal: " + gTerminalNumber);
    const DataState& d = gData;
    const auto manager = static_cast<std::size_t>(gReg.gManagerIndex);
    // The manager and cashier lines print only for an index above 0 that lies inside its table.
    if (gReg.gManagerIndex > 0 && manager < d.ManagerTable.size())
        Line(Fit(Msg(Message::Manager), 10) + d.ManagerTable[manager].ManagerName);
    const auto cashier = static_cast<std::size_t>(gReg.gCashierIndex);
    if (gReg.gCashierIndex > 0 && cashier < d.CashierTable.size())
        Line(Fit(Msg(Message::Cashier), 10) + d.CashierTable[cashier].CashierName);
    Line("");
    Line(Msg(Message::CashierInOutTotal));
    // A dashed rule as long as the column caption; the same rule comes again before the total.
    Line(std::string(Msg(Message::CashierInOutTotal).size(), '-'));
    Print_Check();
}

// minutes may pass 59 while pairs are summed; Report_TimeAttendance carries them into hours.
struct Worked {
    long hours = 0, minutes = 0;
};

// One person: the name, then each clock-in and clock-out on the lines of the pairs.
void Person_Print(const Person& p, const std::string& name, Worked& total, bool& lineOpen) {
    More(name);
    lineOpen = true;
    bool onLine = true;  // the name or the indent begins the current line
    bool hasIn = false;
    int inHours = 0, inMinutes = 0;
    for (const ClockEvent& e : p.events) {
        if (e.type == 'I') {
            // A clock-out ended the previous line, so the next pair starts 20 blanks in, under the
            // first in-time.
            if (!onLine) More(Blanks(20));
            More(" " + HhMm(e.time) + "  ");
            inHours = Number2(e.time, 0);
            inMinutes = Number2(e.time, 2);
            hasIn = true;
            onLine = true;
            lineOpen = true;
        } else {
            More(HhMm(e.time));
            // The clock-out's Line call ends the line, with or without a worked time.
            lineOpen = false;
            if (hasIn) {
                long hours = Number2(e.time, 0) - inHours;
                long outMinutes = Number2(e.time, 2);
                if (outMinutes < inMinutes) {
                    --hours;
                    outMinutes += 60;
                }
                const long minutes = outMinutes - inMinutes;
                total.hours += hours;
                total.minutes += minutes;
                Line("  " + Digits2(hours) + ":" + Digits2(minutes));
                hasIn = false;  // a clock-out pairs with one clock-in only
            } else {
                Line("Error: Clock out without in");
            }
            onLine = false;
        }
    }
    Print_Check();
}

}  // namespace

void Report_TimeAttendance(const std::string& dateText) {
    if (Printer_IsOff("Report_TimeAttendance")) return;
    const Day day = Day_Read();
    Printer_Open();
    // When the output does not open, the report stops without printing, and gPrint.gPrintStatus
    // keeps what the printer layer set.
    if (gPrint.gPrintStatus != PrintStatus::Printed) return;
    try {
        Heading(day, dateText);
        const auto names = CashierNames();
        Worked total;
        bool lineOpen = false;
        for (const Person& p : day.persons) {
            // The previous person ended on a clock-in with no clock-out, so that line is finished
            // before the next name.
            if (lineOpen) Line("");
            const auto it = names.find(p.key);
            const std::string name = it != names.end() ? Fit(gData.CashierTable[it->second].CashierName, 20)
                                                       : std::string("Unknown Cashier     ");
            Person_Print(p, name, total, lineOpen);
        }
        if (lineOpen) Line("");
        Line(std::string(Msg(Message::CashierInOutTotal).size(), '-'));
        // Carries surplus minutes into hours: 8h 130m becomes 10h 10m.
        while (total.minutes > 59) {
            total.minutes -= 60;
            ++total.hours;
        }
        // The 35 blanks place the total under the Total column.
        Line(Blanks(35) + Digits2(total.hours) + ":" + Digits2(total.minutes));
        Line("");
        Print_Check();
        Printer_Close(true);
    } catch (const std::exception&) {
        Printout_Abandon(kFailLog);
    }
}

}  // namespace tarvo
