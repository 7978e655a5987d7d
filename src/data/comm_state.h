// Program-wide values of communication sessions and dial-up.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "data/comm_result.h"

namespace tarvo {

class Sale;  // the register's sale, handed to the loaders that waited for its end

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
    bool hidden = false;  // no session window
    // Nobody asked for it and nobody waits on it: the send after a sale and
    // the schedule's sessions. Hidden as well, it leaves the keys live, so
    // the next customer is rung up while it runs; every other session holds
    // every key until it ends.
    bool background = false;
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
    // A session is under way (Communicate): no other starts, nor a restart.
    bool gSessionRunning = false;
    // The session under way holds the keys (every session but a hidden one
    // in the background): nothing is rung up, tendered or saved meanwhile;
    // every key is refused.
    bool gSessionHoldsKeys = false;
    // A restart a session asked for waits for the sale open when it ended.
    bool gRestartPending = false;
    // The loading of downloaded files that would change what the sale open
    // when they arrived uses (the staff tables, categories, product updates,
    // vendors, aliases): it runs once no sale is open.
    std::function<void(Sale& sale)> gDownloadsWaiting;
    // A card terminal's address typed while a session ran, which may put a
    // new settings file in place: appended to the file the session leaves,
    // once it has ended (TerminalIP_SaveWaiting).
    std::string gTerminalIPWaiting;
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
    // Starts one session of `mode`; `done` gets how it ended (its result and
    // whether product or client masters arrived) on the user-interface
    // thread once it has ended. A session that waits in the background
    // returns at once; this one runs whole first (a session that only runs
    // whole tells of the masters in gComm.gProductsUpdated).
    virtual void Start(CommMode mode, bool hidden, std::function<void(const CommOutcome&)> done) {
        const CommResult result = Run(mode, hidden);
        done({result, gComm.gProductsUpdated});
    }
    // Why the last session reached no back office, for the operator; empty
    // when it did, or when nothing is known.
    virtual std::string FailureReason() const { return {}; }
    // The names of the files the last session took off the back office
    // into Files/, in order.
    virtual std::vector<std::string> Taken() const { return {}; }
};

class NoCommunicationSession : public CommunicationSession {
public:
    CommResult Run(CommMode, bool) override { return CommResult::Done; }
};

}  // namespace tarvo
