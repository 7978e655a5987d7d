// The communication schedule of the register: the once-a-minute timer that
// starts sessions at the fixed times or intervals of the settings, runs the
// evening clock-out tasks and changes the business date at midnight; the
// wrapper of every session (dial-up, the session, hang-up, logout); the
// business date's display text; the program's end.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "data/comm_state.h"
#include "sale/sale.h"

namespace tarvo {

struct CommScheduleState {
    // Minutes counted inside the window since the last interval session; it
    // stops at its limit.
    std::int16_t gCommIntervalCount = 0;
    // 1 once the clock-ins were rolled over in the current 23:50-23:59.
    std::int16_t gRollOverDone = 0;
    // The last minute the timer handled, as minutes since 1970-01-01 of the
    // local calendar; -1 before the timer was configured.
    std::int64_t lastMinute = -1;
    // A session is running (Communicate is under way).
    bool inSession = false;
    // The day (yyyymmdd) whose closing clock-out has run, so that it runs
    // once when it was brought forward to the roll-over.
    std::string closingOutDate;
};

extern CommScheduleState gCommSchedule;

// Starts Timer_Comm (every 60000 ms) with a clean schedule, no send of
// `sale` pending; the minute it runs in counts as handled.
void Communication_Configure(Sale& sale);

// Timer_Comm: handles every minute since the last one it handled, in order
// (at most a day of them), then runs the session that fell due.
void Timer_Comm_Timer();

// One session as `request` asks (its mode; its window shown unless hidden):
// the log heading when gComm.gCommLog, the keys locked, a dial-up when
// offline in connection mode "1", the session, hang-up, the keys unlocked,
// and the logout when nobody is logged in, then `then` with the session's
// outcome (its result also left in gComm.gCommResult).
// A session the cashier starts or waits on (every one but a hidden one in
// the background) holds the keys: every key is refused with a message
// (gComm.gSessionHoldsKeys), so nothing is rung up, tendered or saved while
// it runs. A hidden one in the background (the send after a sale, the
// interval sessions) leaves the keys and the screen as they are, before and
// after: the cashier rings up meanwhile, what is saved goes with the next
// session, and the loading of what it downloads waits for the sale open at
// its end (Downloads_LoadWhenNoSale). A restart asked for meanwhile waits for
// its end and for the sale (Restart_WhenNoSale). The session may wait in the
// background, so whatever reads its outcome goes in `then`, which runs on the
// user-interface thread once it has ended. Called while a session runs, it
// runs none: `then` gets CommResult::NotRun at once, and a send in the
// background is noted as pending (the sale's sendPending).
void Communicate(Sale& sale, const CommRequest& request, std::function<void(const CommOutcome&)> then = {});

// gReg.gDateText from gReg.gBusinessDate: day "/" month name "/" year; a
// month outside 1-12 shows the first month's name.
void Date_Set();

// Ends the program: no more scheduled sessions, every open working file
// closed, then the program ends (Program().EndProgram()).
void Program_Close();

// A card terminal's address typed while a session ran, appended to the
// settings file now that no session can put a new one in place (the
// session's end, or the program's once its workers have stopped).
void TerminalIP_SaveWaiting();

}  // namespace tarvo
