// The communication session with the back office over FTP: the login to the
// first configured host that accepts it, then the send steps of the mode,
// each upload delivered exactly once through the outbox (see
// upload_delivery.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "data/comm_state.h"
#include "platform/background_runner.h"
#include "platform/clock.h"
#include "platform/ftp_client.h"
#include "platform/internet.h"
#include "transfer/document_uploads.h"
#include "transfer/downloads.h"
#include "transfer/outbox.h"
#include "transfer/record_uploads.h"
#include "transfer/sales_upload.h"
#include "transfer/session_window.h"
#include "transfer/upload_delivery.h"

namespace tarvo {

// How one send step ended (the pictures of its row).
enum class StepOutcome { NothingToSend, Sent, Failed };

// One kind of record-bearing upload: its extension, its builder (into the
// path given), the digest of a range and its marker.
struct UploadKind {
    std::string extension;
    std::function<UploadBuild(const std::string& path)> build;
    std::function<std::string(const UploadRange&)> stamp;
    std::function<bool(const UploadRange&)> mark;
};
UploadKind Sales_Kind();
UploadKind Records_Kind(RecordKind kind);
UploadKind Documents_Kind(UploadDocumentKind kind);

struct SessionSetup {
    // The terminal's account; hosts, user and password are taken from the
    // settings at each session when left empty here.
    FtpAccount account;
    const Clock* clock = nullptr;
    // The Internet test of the session's first step (three tries).
    InternetCheckConfig internet;
    // When given, the Internet test is read from here at each session
    // instead (the program's, filled in by the start-up).
    const InternetCheckConfig* internetFrom = nullptr;
    // Where the network steps wait; none: on the calling thread.
    BackgroundRunner* runner = nullptr;
    // The "Communication Status" window each step reports to (on the
    // user-interface thread); none: no window.
    SessionWindow* window = nullptr;
    // What a downloaded package may unpack to, and the free disk kept.
    DownloadLimits downloadLimits;
};

// At start: the upload files a register stopped mid-session left, which may
// hold card numbers (the sales upload, the resend and all-files copies, and
// the temporary of each whose writing was stopped), removed as a failed
// session removes them. Their outbox entries stay, so the
// next session goes on from the step they record. The number removed.
int Session_RemoveLeftovers();

class BackOfficeSession : public CommunicationSession {
public:
    // `stop` is the program's, for a session run on the calling thread (one
    // on the setup's runner takes the runner's): the session's network steps
    // stop at once (the open transfer aborted); what was sent is known from
    // the outbox, as after a crash.
    BackOfficeSession(SessionSetup setup, std::stop_token stop) : setup_(std::move(setup)), stop_(std::move(stop)) {}

    // Mode 0 sends the new clients and products, the sales, the activity
    // journal, the stock counts, the adjustments and the purchases not yet
    // sent, then the status file and the card terminal's log; mode 1 the
    // program log (to the server's Data folder), mode 2 the log and the
    // working files as they are (Data folder), mode 3 the upload files
    // rebuilt from every record, orders included, flagging nothing (Data
    // folder), mode 4 the command file. The result: Done, NoInternet after
    // three tries, NoLogin when no host accepted the login, SendFailed when a
    // send step failed (in modes 2 and 3: any one file).
    //
    // The upload files and their outbox entries are built on the calling
    // (user-interface) thread; the Internet test, the login and every FTP
    // step then run on the runner's worker thread, with copies of the account
    // and the file names and an outbox of their own; the records are marked
    // sent on the user-interface thread, where `done` then gets the result
    // and whether product or client masters arrived.
    // An upload a crash or an outage left goes first, and no new file of its
    // kind is built while it is there (so no record lands in two files): once
    // it is on the server and its records marked, the records of that kind
    // saved since go up in a second round of the same session, in a file of
    // their own (with no login when there are none). A leftover whose records
    // were emptied meanwhile is delivered but marks nothing; the records on
    // file now go up in that second round too.
    void Start(CommMode mode, bool hidden, std::function<void(const CommOutcome&)> done) override;
    // The same session, whole, on the calling thread.
    CommResult Run(CommMode mode, bool hidden) override;
    std::string FailureReason() const override { return failureReason_; }
    std::vector<std::string> Taken() const override { return taken_; }

private:
    struct Job;
    void Begin(CommMode mode, bool hidden, BackgroundRunner& runner, std::function<void(const CommOutcome&)> done);
    void Round(std::shared_ptr<Job> job, BackgroundRunner& runner);
    void Finish(std::shared_ptr<Job> job, BackgroundRunner& runner);
    FtpAccount Account() const;
    LocalTime Now() const;

    SessionSetup setup_;
    std::stop_token stop_;
    std::string failureReason_;
    std::vector<std::string> taken_;
};

}  // namespace tarvo
