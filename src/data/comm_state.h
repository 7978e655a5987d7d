// Program-wide values of communication sessions and dial-up.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "data/comm_result.h"

namespace tarvo {

// What a communication session is asked to do; the documented numbers are
// the values.
enum class CommMode : std::int16_t {
    Full = 0,          // the new records up, then the downloads
    Log = 1,           // the program log
    AllData = 2,       // every data file
    ResendAll = 3,     // the upload files rebuilt from every record
    CommandFile = 4,   // the command file
    DownloadOnly = 9,  // the downloads alone (the first start)
};

// Writes the mode's documented number.
std::ostream& operator<<(std::ostream& out, CommMode mode);

// One session as its caller asks for it.
struct CommRequest {
    CommMode mode = CommMode::Full;
    bool hidden = false;  // no session window (the keys are locked all the same)
};

// How a session ended, for what its caller does next.
struct CommOutcome {
    CommResult result = CommResult::Done;
    bool mastersChanged = false;  // product or client files arrived
};

struct CommState {
    bool gInternetAvailable = false;
    // The window of the session asked for last (Communicate): the callers
    // that keep the window as it was ask with this.
    bool gCommHidden = false;
    CommResult gCommResult = CommResult::Done;  // how the last session ended
    bool gProductsUpdated = false;              // product or client files arrived
    // A session is under way (Communicate): nothing is rung up, tendered or
    // saved meanwhile; every key is refused.
    bool gSessionRunning = false;
    // A restart a session asked for waits for the sale open when it ended.
    bool gRestartPending = false;
    bool gCommLog = false;  // the session prints its steps (the communication log)
    std::string gDialEntry, gDialUser, gDialPassword;
};

extern CommState gComm;

// One communication session with the back office. Subsystem 9 provides the
// real one; until then the session delivers nothing.
class CommunicationSession {
public:
    virtual ~CommunicationSession() = default;
    // Runs one whole session of `mode`, its window hidden when `hidden`;
    // returns how it ended.
    virtual CommResult Run(CommMode mode, bool hidden) = 0;
    // Starts one session of `mode`; `done` gets how it ended on the
    // user-interface thread once it has ended. A session that waits in the
    // background returns at once; this one runs whole first.
    virtual void Start(CommMode mode, bool hidden, std::function<void(CommResult)> done) { done(Run(mode, hidden)); }
    // Why the last session reached no back office, for the operator; empty
    // when it did, or when nothing is known.
    virtual std::string FailureReason() const { return {}; }
};

class NoCommunicationSession : public CommunicationSession {
public:
    CommResult Run(CommMode, bool) override { return CommResult::Done; }
};

}  // namespace tarvo
