#include "office/communication.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/comm_log_heading.h"
#include "office/opening.h"
#include "office/time_clock.h"
#include "print/printer_output.h"
#include "sale/entry_helpers.h"
#include "sale/key_hold.h"
#include "sale/sale.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/suspend.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {

CommScheduleState gCommSchedule;

namespace {

constexpr int kTimerMs = 60000;
constexpr std::int64_t kMinutesPerDay = 24 * 60;
// A tick handles at most this many minutes; older ones are given up.
constexpr std::int64_t kMaxCatchUp = kMinutesPerDay;
// More minutes than this without a tick are worth a line in the log.
constexpr std::int64_t kLateMinutes = 5;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

LocalTime CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    LocalTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    return t;
}

std::int64_t MinuteOf(const LocalTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kMinutesPerDay + t.hour * 60 + t.minute;
}

LocalTime TimeOfMinute(std::int64_t minute) {
    std::int64_t days = minute / kMinutesPerDay;
    std::int64_t rest = minute % kMinutesPerDay;
    if (rest < 0) {
        rest += kMinutesPerDay;
        --days;
    }
    LocalTime t = CivilFromDays(days);
    t.hour = static_cast<int>(rest / 60);
    t.minute = static_cast<int>(rest % 60);
    return t;
}

// "HH:MM", as the settings write their times.
std::string HourMinute(const LocalTime& t) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d:%02d", t.hour % 100, t.minute % 100);
    return b;
}

// "hh:mm:ss", 24-hour.
std::string TimeOfDay(const LocalTime& t) {
    char b[12];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return b;
}

// "YYYY-MM-DD HH:MM" of a minute, for the log.
std::string MinuteText(std::int64_t minute) {
    const LocalTime t = TimeOfMinute(minute);
    char b[24];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d ", t.year % 10000, t.month % 100, t.day % 100);
    return b + HourMinute(t);
}

LocalTime Now() { return Reg().clock ? Reg().clock->Now() : SystemClock().Now(); }

void Log(const std::string& text) { ProgramLog().Write(1, text); }

enum class Due { None, FixedTime, Interval };

// One line of the communication log: the time of day and `text`. The output
// is ended without feed or cut, so that the next line follows, unless
// `last`.
void CommLog_Line(const std::string& text, bool last) {
    Printer_Open();
    if (gPrint.gPrintStatus != PrintStatus::Printed) return;
    Printer_Line(1, 0, TimeOfDay(Now()) + " " + text);
    if (last)
        Printer_Close(true);
    else
        Printer_End();
}

// The keys as the login prompt leaves them: the keypad, Erase, Enter and
// Clock In/Out.
void LoginPromptKeys() {
    const Money typed = gReg.gEnteredAmount;
    gReg.gEnteredAmount = Money();
    Buttons_Lock();
    gReg.gEnteredAmount = typed;
}

// The keys as they were before the session: the register's when somebody is
// logged in, else those of the login prompt.
void Session_GiveKeysBack() {
    if (gReg.gCashierIndex != 0)
        Buttons_Unlock();
    else
        LoginPromptKeys();
}

// The session's mark, on for the whole of a Communicate: while it is on no
// other session starts and no restart happens; a session that holds the
// keys has every key refused as well.
void Session_Mark(bool on, bool holdsKeys) {
    gCommSchedule.inSession = on;
    gComm.gSessionRunning = on;
    gComm.gSessionHoldsKeys = on && holdsKeys;
    if (!on) TerminalIP_SaveWaiting();
}

// What the continuation of a Communicate is handed: how the session ended
// (or why none ran).
using Continuation = std::function<void(const CommOutcome&)>;

// The end of every Communicate that got as far as the connection: the
// session's mark taken off, the keys given back when it held them, then what
// the caller does next with `done` (Communicate adds the restart asked for
// while the session ran, unless its sale is open). `session`: the session
// itself ran (the communication log ends and, when it held the keys with
// nobody logged in, the register is logged out). A session in the
// background never touched the keys or the screen: it leaves them as the
// cashier has them now.
void Communicate_End(bool holdsKeys, bool session, const CommOutcome& done, const Continuation& then) {
    Session_Mark(false, false);
    if (holdsKeys) Session_GiveKeysBack();
    if (session) {
        gComm.gCommLog = false;
        if (holdsKeys && gReg.gCashierIndex == 0) Logout();
    }
    if (then) then(done);
}

// No Internet and no dial-up: the session is given up.
void Communicate_Unable(const CommRequest& request, bool holdsKeys, bool dialSettingsMissing, bool dialled,
                        Continuation then) {
    CommState& c = gComm;
    // The callers that read the outcome see that no session ran.
    c.gCommResult = CommResult::NoInternet;
    if (request.mode != CommMode::Log && request.mode != CommMode::AllData)
        Log("Communicate: Unable to use Internet Auto Dialer");
    MessageLine_Show(Msg(dialSettingsMissing ? Message::ErrorTheDialUpConfigurationFileDoesNotExist
                                             : Message::UnableToDialOutToInternet),
                     5);
    if (c.gCommLog) CommLog_Line(Msg(Message::UnableToDialOutToInternet), true);
    // A line the dialler half brought up is taken down again; nobody logged
    // in: the keys stay those of the login prompt.
    const CommOutcome done{CommResult::NoInternet, false};
    if (dialled)
        Transfer().HangUp_Start([holdsKeys, done, then = std::move(then)] {
            Communicate_End(holdsKeys, false, done, then);
        });
    else
        Communicate_End(holdsKeys, false, done, then);
}

// The session itself, once the Internet answers; `dialled` when the dial-up
// brought it up (it is hung up afterwards).
void Communicate_Session(const CommRequest& request, bool holdsKeys, bool dialUp, bool dialled, Continuation then) {
    Transfer().Session_Start(request.mode, request.hidden,
                             [holdsKeys, dialUp, dialled, then = std::move(then)](const CommOutcome& done) {
                                 gComm.gCommResult = done.result;
                                 auto end = [holdsKeys, done, then] { Communicate_End(holdsKeys, true, done, then); };
                                 if (dialUp) MessageLine_Show(Msg(Message::HangingUpTheInternetConnection), 5);
                                 if (dialled)
                                     Transfer().HangUp_Start(end);
                                 else
                                     end();
                             });
}

// The closing time (setting 900, HHMM) as HH:MM.
std::string ClosingHourMinute(const Settings& s) {
    const std::string& c = s.gClosingTime;
    return c.size() == 4 ? c.substr(0, 2) + ":" + c.substr(2, 2) : c;
}

// True when the hour after closing reaches the roll-over before midnight or
// passes midnight (a closing at 22:50 or later).
bool ClosingOut_AfterRollOver(const Settings& s) {
    const std::string& next = s.gClosingTimeNext;
    if (next.size() != 5) return false;
    return next >= "23:50" || next < ClosingHourMinute(s);
}

// Everybody still in on `day` is clocked out at the closing time.
void ClosingOut_Run(const std::string& day, const std::string& hhmm) {
    Log("Timer_Comm: everybody is clocked out at " + hhmm + " for " + day);
    Clock_EverybodyOut(day);
    gCommSchedule.closingOutDate = day;
}

// Steps of one minute of the schedule; a session that falls due is left in
// `due` when it can run, else noted as pending in `sale`.
void Schedule_Minute(Sale& sale, std::int64_t minute, Due& due) {
    CommScheduleState& st = gCommSchedule;
    const Settings& s = gSettings;
    const LocalTime t = TimeOfMinute(minute);
    const std::string hhmm = HourMinute(t);
    const bool deferred = Register_Busy(sale.State()) || st.inSession;

    if (s.gConnectionMode == ConnectionMode::DialUp) {
        if (std::find(s.gAutoSendTime.begin(), s.gAutoSendTime.end(), hhmm) != s.gAutoSendTime.end()) {
            if (deferred) {
                gComm.gCommLog = true;
                sale.NoteSendPending(true);
            } else {
                due = Due::FixedTime;
            }
        }
    } else if (s.gConnectionMode == ConnectionMode::Interval) {
        if (hhmm >= s.gCommWindowStart && hhmm <= s.gCommWindowEnd) {
            if (st.gCommIntervalCount < std::numeric_limits<std::int16_t>::max()) ++st.gCommIntervalCount;
            // An interval that is no positive number means no interval
            // sessions, not one every minute.
            const double interval = Num_Val(s.gCommInterval);
            if (interval >= 1 && st.gCommIntervalCount >= interval) {
                if (deferred) {
                    gComm.gCommLog = false;
                    sale.NoteSendPending(false);
                } else {
                    due = Due::Interval;
                }
                st.gCommIntervalCount = 0;
            }
        }
    }

    if (s.gAutoClockOut) {
        const std::string day = DateText(t);
        if (hhmm.compare(0, 4, "23:5") == 0) {
            if (st.gRollOverDone == 0) {
                // A clock-out an hour after a late closing would come after
                // the split: the day that closed is clocked out first.
                if (ClosingOut_AfterRollOver(s) && st.closingOutDate != day) ClosingOut_Run(day, hhmm);
                Log("Timer_Comm: the clock-ins are rolled over at " + hhmm);
                RollOverClockIns(t);
                st.gRollOverDone = 1;
            }
        } else {
            st.gRollOverDone = 0;
        }
        if (hhmm == s.gClosingTimeNext) {
            // Past midnight the hour after closing belongs to the day before.
            const std::string closed = hhmm < ClosingHourMinute(s) ? DateText(TimeOfMinute(minute - kMinutesPerDay))
                                                                   : day;
            if (st.closingOutDate != closed) ClosingOut_Run(closed, hhmm);
        }
    }

    if (hhmm == "00:00") {
        gReg.gBusinessDate = DateText(t);
        Date_Set();
        Caption_Show();
        Suspend_Drop(sale);
    }
}

}  // namespace

void Communication_Configure(Sale& sale) {
    Timers* timers = Reg().timers;
    if (timers) {
        timers->SetHandler(TimerId::Comm, Timer_Comm_Timer);
        timers->Start(TimerId::Comm, kTimerMs);
    }
    sale.TakeSendPending();  // the schedule starts with no send pending
    CommScheduleState& st = gCommSchedule;
    st.gCommIntervalCount = 0;
    // The minute of the load is not handled: a restart right after a
    // scheduled session would otherwise run it again.
    st.lastMinute = MinuteOf(Now());
}

void Timer_Comm_Timer() {
    // The tick works on the register's sale.
    Sale& sale = CurrentSale();
    CommScheduleState& st = gCommSchedule;
    const LocalTime now = Now();
    const std::int64_t current = MinuteOf(now);
    std::int64_t first = current;
    if (st.lastMinute >= 0) {
        if (current == st.lastMinute) return;  // this minute was handled
        if (current < st.lastMinute) {
            Log("Timer_Comm: the clock went back from " + MinuteText(st.lastMinute) + " to " + MinuteText(current) +
                "; only this minute is handled");
        } else {
            first = st.lastMinute + 1;
            const std::int64_t missed = current - first;
            if (missed >= kMaxCatchUp) {
                Log("Timer_Comm: no tick from " + MinuteText(st.lastMinute) + " to " + MinuteText(current) +
                    "; only the last day's minutes are handled");
                first = current - kMaxCatchUp + 1;
            } else if (missed > kLateMinutes) {
                Log("Timer_Comm: no tick from " + MinuteText(st.lastMinute) + " to " + MinuteText(current) + "; the " +
                    std::to_string(missed) + " minutes between are handled now");
            }
        }
    }
    // Taken before anything runs, so that a tick during a session goes on
    // from here.
    st.lastMinute = current;
    // A restart, or the loading of downloads, that waited for a sale the
    // session found open.
    if (!Register_Busy(sale.State()) && !st.inSession) {
        Restart_IfPending(sale.State());
        Downloads_LoadWaiting(sale);
    }

    Due due = Due::None;
    for (std::int64_t minute = first; minute <= current; ++minute) Schedule_Minute(sale, minute, due);

    CommState& c = gComm;
    switch (due) {
    case Due::None: return;
    case Due::FixedTime:
        sale.TakeSendPending();  // this session sends it
        c.gCommLog = true;
        Communicate(sale, {CommMode::Full, false, true}, [&sale](const CommOutcome& done) {
            if (done.mastersChanged) Restart_WhenNoSale(sale.State());
        });
        return;
    case Due::Interval: {
        // The keys stay live: the cashier rings up while it runs. The line
        // is emptied at the end unless something newer took its place. A
        // question the cashier is answering (an amount asked for, the
        // login) stays on the line: the register still waits for its answer.
        const std::string said = Msg(Message::CommunicatingWithServer) + TimeOfDay(now);
        if (gReg.gPromptState == PromptState::None && !gReg.gPromptLineActive) MessageLine_Show(said, 0);
        c.gCommLog = false;
        sale.TakeSendPending();  // this session sends it
        Communicate(sale, {CommMode::Full, true, true}, [&sale, said](const CommOutcome& done) {
            if (done.mastersChanged)
                Restart_WhenNoSale(sale.State());
            else if (Screen().Text(kMessageLine) == said)
                Screen().SetText(kMessageLine, "");
        });
        return;
    }
    }
}

void Communicate(Sale& sale, const CommRequest& request, std::function<void(const CommOutcome&)> then) {
    CommState& c = gComm;
    CommScheduleState& st = gCommSchedule;
    if (st.inSession) {
        // Never two at once. A send in the background goes with the next
        // sale; one the cashier asked for is told that a session runs.
        if (request.background) sale.NoteSendPending(!request.hidden);
        Log("Communicate: a session is running; this one " +
            std::string(request.background ? "waits for the next sale" : "is not run"));
        // What the caller closed for the session (the log, the tables) is
        // opened again at once.
        if (then) then(CommOutcome{CommResult::NotRun, false});
        return;
    }
    // Once the caller has seen the outcome, a restart that waited goes if
    // the sale allows it.
    then = [&sale, then = std::move(then)](const CommOutcome& done) {
        if (then) then(done);
        Restart_IfPending(sale.State());
    };
    c.gCommHidden = request.hidden;
    // A hidden session in the background leaves the keys live: the next
    // customer is rung up, tendered and saved meanwhile, and what is saved
    // goes with the next session (each upload holds the records it was built
    // from). Every other session holds every key until it ends (they are
    // refused, sale/key_hold.h).
    const bool holdsKeys = !(request.hidden && request.background);
    Session_Mark(true, holdsKeys);

    // A full session that never reaches the downloads brings nothing.
    if (request.mode == CommMode::Full) c.gProductsUpdated = false;
    if (c.gCommLog) Communicate_Header();
    if (holdsKeys) AllKeys_Lock();

    if (gSettings.gConnectionMode != ConnectionMode::DialUp) {
        Communicate_Session(request, holdsKeys, false, false, std::move(then));
        return;
    }
    // Connection mode "1": the Internet check and, when it does not answer,
    // the dial-up run in the background.
    if (c.gCommLog) CommLog_Line(Msg(Message::ConnectingToTheInternet), false);
    MessageLine_Show(Msg(Message::EstablishingAConnectionToTheInternet), 32);
    Transfer().Connect_Start([request, holdsKeys, then = std::move(then)](ConnectResult result) mutable {
        if (!Connected(result)) {
            Communicate_Unable(request, holdsKeys, result == ConnectResult::NoDialSettings,
                               result == ConnectResult::DialFailed, std::move(then));
            return;
        }
        Communicate_Session(request, holdsKeys, true, result == ConnectResult::Dialled, std::move(then));
    });
}

void Date_Set() {
    const std::string& d = gReg.gBusinessDate;
    const auto month = Num_ToInteger(Num_Val(Mid(d, 5, 2)), 1, 12).value_or(1);
    gReg.gDateText = std::string(Mid(d, 7, 2)) + "/" +
                     MonthName(gConstants.tables, static_cast<int>(month), TextLanguage(gSettings)) + "/" +
                     std::string(Mid(d, 1, 4));
}

void TerminalIP_SaveWaiting() {
    if (gComm.gTerminalIPWaiting.empty()) return;
    gComm.gTerminalIPWaiting.clear();
    const TerminalIPMerge m = TerminalIP_MergeWaiting(gConstants.paths.gFilesPath + ".SET");
    if (!m.waited) return;
    if (m.ok)
        Log("Card terminal address " + m.address + " saved in the settings file");
    else
        Log("Card terminal address " + m.address +
            " not put in the settings file, which cannot be written: it waits for the next start");
}

void Program_Close() {
    if (Reg().timers) Reg().timers->Stop(TimerId::Comm);
    // The program's workers stop first: none may write a file as it closes.
    Program().EndProgram();
    Data_CloseAll(gData);
}

}  // namespace tarvo
