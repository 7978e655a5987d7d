#include "transfer/backoffice_session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "config/constants.h"
#include "config/settings.h"
#include "data/log.h"
#include "platform/files.h"
#include "platform/internet.h"
#include "print/printer_output.h"
#include "transfer/connection_failure.h"
#include "transfer/document_uploads.h"
#include "transfer/downloads.h"
#include "transfer/record_uploads.h"
#include "transfer/sales_upload.h"
#include "transfer/snapshot_uploads.h"
#include "transfer/terminal_log_upload.h"
#include "transfer/upload_delivery.h"

namespace tarvo {

namespace {

void LogText(const std::string& text) { ProgramLog().Write(1, text); }

// "hh:mm:ss", 24-hour.
std::string TimeOfDay(const LocalTime& t) {
    char b[12];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return b;
}

// One line of the communication log on the receipt printer, when the log is
// on: the time of day and message `message`; the output is ended without
// feed or cut so that the next line follows.
void CommLog_Line(const LocalTime& now, Message message) {
    if (!gComm.gCommLog) return;
    Printer_Open();
    if (gPrint.gPrintStatus != PrintStatus::Printed) return;
    Printer_Line(1, 0, TimeOfDay(now) + " " + Msg(message));
    Printer_End();
}

// The end of the communication log: five empty lines, the feed and the cut.
// On the screen the log is shown whole, with no empty lines to feed past a
// cutter.
void CommLog_End() {
    if (!gComm.gCommLog) return;
    Printer_Open();
    if (gPrint.gPrintStatus == PrintStatus::Printed && !Printer_ToScreen())
        for (int i = 0; i < 5; ++i) Printer_Line(1, 0, "");
    Printer_Close(true);
}

}  // namespace

FtpAccount BackOfficeSession::Account() const {
    FtpAccount a = setup_.account;
    if (a.hosts.empty()) a.hosts = {gConstants.servers.gFtpHost, gConstants.servers.gFtpHostAlternate};
    if (a.user.empty()) a.user = gConstants.servers.gFtpUser;
    if (a.password.empty()) a.password = gConstants.servers.gFtpPassword;
    const ServerValues& s = gConstants.servers;
    if (s.gFtpTls) a.tls = true;
    if (a.caFile.empty()) a.caFile = s.gFtpCaFile;
    if (s.gFtpTransferDeadlineS > 0) a.transferDeadlineS = s.gFtpTransferDeadlineS;
    if (s.gFtpSessionDeadlineS > 0) a.sessionDeadlineS = s.gFtpSessionDeadlineS;
    if (s.gFtpListingCap > 0) a.listingCap = static_cast<std::size_t>(s.gFtpListingCap);
    return a;
}

LocalTime BackOfficeSession::Now() const { return setup_.clock ? setup_.clock->Now() : SystemClock().Now(); }

namespace {

// The kinds of a full session in their order: new entries first (a sale may
// name a client entered here), then the documents.
std::vector<UploadKind> FullSessionKinds() {
    return {Records_Kind(RecordKind::NewClients),
            Records_Kind(RecordKind::NewProducts),
            Sales_Kind(),
            Records_Kind(RecordKind::Activity),
            Records_Kind(RecordKind::Physical),
            Documents_Kind(UploadDocumentKind::Adjustments),
            Documents_Kind(UploadDocumentKind::Purchases)};
}

}  // namespace

struct BackOfficeSession::Job {
    CommMode mode = CommMode::Full;
    std::function<void(const CommOutcome&)> done;
    // The session's window and the runner its worker reports through.
    SessionWindow* window = nullptr;
    BackgroundRunner* runner = nullptr;
    // A step's news for the window, from the worker thread: it reaches the
    // window on the user-interface thread, in order, while the rest goes on.
    void Show(SessionRow row, StepReport what) const {
        if (!window || !runner) return;
        SessionWindow* w = window;
        runner->Notify([w, row, what] { w->Report(row, what); });
    }
    // The same on the user-interface thread.
    void ShowNow(SessionRow row, StepReport what) const {
        if (window) window->Report(row, what);
    }
    // A line of the communication log, from the worker thread: printed on
    // the user-interface thread in its turn.
    const BackOfficeSession* session = nullptr;
    bool commLog = false;  // gComm.gCommLog when the session began
    void LogLine(Message message) const {
        if (!commLog || !runner) return;
        const BackOfficeSession* s = session;
        runner->Notify([s, message] { CommLog_Line(s->Now(), message); });
    }
    bool failed = false;  // a send step failed
    bool secondRound = false;
    // The kinds the second round builds afresh: those whose leftover the
    // first round finished or gave up.
    std::vector<std::string> secondRoundKinds;
    struct Item {
        UploadKind kind;
        bool whole = false;  // a file without sent flags (the log, the command file)
        // The local file is the only copy (the card terminal's log set
        // aside): deleted once it is on the server, before its entry goes.
        bool original = false;
        std::string local, folder;
        bool leftover = false;  // its entry was in the outbox before this round
        // Set when the file is not sent (nothing to send, or it could not be
        // built): the row shows it in its turn.
        std::optional<StepReport> notSent;
        Delivery delivery;
        SessionRow Row() const { return SessionRow_OfUpload(kind.extension); }
    };
    std::vector<Item> items;
    DownloadStep downloads;  // modes 0 and 9, after the send steps
    // Copies and snapshots: the all-files upload, the resend, the status.
    std::vector<SnapshotUpload> snapshots;
    // Their row (the log row for the status file, the data row for modes 2
    // and 3), and whether one of them could not be made.
    std::optional<SessionRow> snapshotRow;
    bool snapshotsFailed = false;
    // The session's FTP client: made and logged in on the worker, used there
    // only, and gone (on the worker) once the session is over.
    std::unique_ptr<FtpClient> client;
    // What the worker is given.
    FtpAccount account;
    std::chrono::steady_clock::time_point started;  // the session's deadline counts from here
    InternetCheckConfig internet;
    std::stop_token stop;  // the runner's: the program's end
    bool Cancelled() const { return stop.stop_requested(); }
    LocalTime now;  // the round's time, which names its files
    std::string outboxPath;
    // What it gives back.
    bool online = false;
    std::string internetNote;  // the last Internet try's unusual answer, for the log
    FtpResult login;
    std::string unreleased;               // a lock that could not be removed, for the log
    std::string proofLeft;                // a proof file that could not be removed, for the log
    std::vector<std::string> passedOver;  // locks of others whose minutes were passed over
    std::vector<std::string> unmade;      // locks the server refused to make yet said were there
    std::string withoutLocks;             // the server's refusal to make a lock, when sent without
    bool withoutLocksLogged = false;
    // Why no lock could be made, when nothing was sent for want of one.
    std::string lockNotMade;
    bool lockNotMadeLogged = false;
    std::string stopped;  // why the FTP work ended early (the server went silent)

    // The steps of a round before the network, on the user-interface thread
    // (see Round).
    void PrepareFullSession(Outbox& outbox);
    Item PrepareUpload(const UploadKind& kind, Outbox& outbox);
    void PrepareCopies();
    void PrepareWholeFile(Outbox& outbox);
    // Back on the user-interface thread: the upload locks of note, logged.
    void LogLocks();
    // The network steps, on the worker thread.
    void Connect();
    void RunNetwork();
    bool ReachInternet();
    bool LogIn(FtpClient& ftp);
    void Deliver(FtpClient& ftp, FinalNames& names, Outbox& outbox, bool loaded, const std::string& why, Item& it);
    void DeliverCopies(FtpClient& ftp, FinalNames& names);
};

void BackOfficeSession::Start(CommMode mode, bool hidden, std::function<void(const CommOutcome&)> done) {
    if (!setup_.runner) {
        InlineRunner runner(setup_.stop);
        Begin(mode, hidden, runner, std::move(done));
        return;
    }
    Begin(mode, hidden, *setup_.runner, std::move(done));
}

CommResult BackOfficeSession::Run(CommMode mode, bool hidden) {
    InlineRunner runner(setup_.stop);
    CommResult result = CommResult::Done;
    Begin(mode, hidden, runner, [&result](const CommOutcome& o) { result = o.result; });
    return result;
}

void BackOfficeSession::Begin(CommMode mode, bool hidden, BackgroundRunner& runner,
                              std::function<void(const CommOutcome&)> done) {
    Snapshots_RemoveLeftovers();
    failureReason_.clear();
    taken_.clear();
    auto job = std::make_shared<Job>();
    job->mode = mode;
    job->done = std::move(done);
    job->window = setup_.window;
    job->runner = &runner;
    job->session = this;
    job->commLog = gComm.gCommLog;
    if (job->window) job->window->Open(hidden);
    job->account = Account();
    job->started = std::chrono::steady_clock::now();
    job->internet = setup_.internetFrom ? *setup_.internetFrom : setup_.internet;
    job->online = false;
    job->internetNote.clear();
    job->login = FtpResult{};
    // Nothing is built before the login has succeeded: the sales upload holds
    // card numbers, and a session that never reaches the server leaves none.
    runner.Post(
        [job](std::stop_token stop) {
            job->stop = std::move(stop);
            job->Connect();
        },
        [this, job, &runner] {
            gComm.gInternetAvailable = job->online;
            if (job->online && job->login.ok())
                Round(job, runner);
            else
                Finish(job, runner);
        });
}

namespace {

// A session that failed leaves no sales upload on the register (it holds
// card numbers), nor the temporary of one whose writing was stopped: the
// next session builds it again, after its login. Its outbox entry, if any,
// stays: a file already put goes on from there. How many files went.
int Sales_RemoveUnsent() {
    const std::string local = gConstants.paths.gFilesPath + ".TRA";
    const int removed = RemoveWithTemporary(local);
    if (removed > 0) SyncFolderOf(local);
    return removed;
}

void End(SessionWindow* window, std::function<void(const CommOutcome&)>& done, CommResult result,
         bool mastersChanged = false) {
    if (result != CommResult::Done) Sales_RemoveUnsent();
    CommLog_End();
    if (window) window->Close();
    auto call = std::move(done);
    call(CommOutcome{result, mastersChanged});
}

}  // namespace

int Session_RemoveLeftovers() {
    const int removed = Sales_RemoveUnsent() + Snapshots_RemoveLeftovers();
    if (removed > 0)
        LogText(" Communication: " + std::to_string(removed) +
                " upload file(s) a stopped session left removed (they may hold card numbers)");
    return removed;
}

// The user-interface thread's part before the network: the upload files
// built and their entries stored as Built, then the network steps posted.
void BackOfficeSession::Round(std::shared_ptr<Job> job, BackgroundRunner& runner) {
    job->items.clear();
    job->snapshots.clear();
    job->snapshotRow.reset();
    job->snapshotsFailed = false;
    Outbox outbox(Outbox_Path(gConstants.paths.gFilesPath));
    std::string error;
    if (!outbox.Load(&error)) {
        // What was in flight is unknown: nothing is sent until a person looks.
        LogText(" Communication: " + error);
        // The connection is closed where it waits, on the worker.
        runner.Post([job](std::stop_token) { job->client.reset(); },
                    [job] { End(job->window, job->done, CommResult::SendFailed); });
        return;
    }
    job->now = Now();
    switch (job->mode) {
    case CommMode::Full: job->PrepareFullSession(outbox); break;
    case CommMode::AllData:
    case CommMode::ResendAll: job->PrepareCopies(); break;
    case CommMode::Log:
    case CommMode::CommandFile: job->PrepareWholeFile(outbox); break;
    case CommMode::DownloadOnly: break;  // nothing goes up
    }
    job->outboxPath = outbox.Path();
    job->downloads.Prepare(job->mode, gConstants.paths.gFilesPath, gConstants.paths.gRemoteFilesDir,
                           setup_.downloadLimits);
    runner.Post(
        [job](std::stop_token stop) {
            job->stop = std::move(stop);
            job->RunNetwork();
        },
        [this, job, &runner] { Finish(job, runner); });
}

// Mode 0: each kind's upload in its order; in the first round also the
// status file and the card terminal's log.
void BackOfficeSession::Job::PrepareFullSession(Outbox& outbox) {
    for (const UploadKind& kind : FullSessionKinds())
        if (!secondRound ||
            std::find(secondRoundKinds.begin(), secondRoundKinds.end(), kind.extension) != secondRoundKinds.end())
            items.push_back(PrepareUpload(kind, outbox));
    if (secondRound) return;
    snapshotRow = SessionRow::Log;
    if (!Status_Prepare(now, snapshots)) failed = snapshotsFailed = true;
    if (TerminalLog_Prepare(outbox, now, failed)) {
        Item it;
        it.kind.extension = kTerminalLogKind;
        it.whole = true;
        it.original = true;
        it.local = TerminalLog_AsidePath();
        items.push_back(std::move(it));
    }
}

// One kind of a full session: the file a crash or an outage left, or a new
// one built with its entry stored as Built, or why none goes.
BackOfficeSession::Job::Item BackOfficeSession::Job::PrepareUpload(const UploadKind& kind, Outbox& outbox) {
    Item it;
    it.kind = kind;
    it.local = gConstants.paths.gFilesPath + "." + kind.extension;
    const std::optional<OutboxEntry> left = outbox.Find(kind.extension);
    if (left && left->state != OutboxState::Built) {
        // Left by a crash or an outage, on the server already: it goes
        // first, and no new file of the kind is built while it is there.
        it.leftover = true;
        return it;
    }
    // Nothing of a Built entry is known on the server but, at most, part of
    // its temporary file: the file is built again (a failed session deleted
    // the sales one) with the records on file now, under the same temporary
    // name, which its put replaces.
    UploadBuild b = kind.build(it.local);
    if (!b.ok) {
        failed = true;
        it.notSent = StepReport::Failed;
        return it;
    }
    std::string error;
    if (b.range.Empty()) {
        ::unlink(it.local.c_str());
        it.notSent = StepReport::NothingToSend;
        // Records of a Built entry no longer on file (emptied since): the
        // entry goes; what it may have left on the server is a temporary
        // name no back office reads.
        if (left && !outbox.Remove(kind.extension, &error)) LogText(" Send_" + kind.extension + ": " + error);
        return it;
    }
    OutboxEntry e;
    e.kind = kind.extension;
    e.first = b.range.first;
    e.last = b.range.last;
    e.size = b.size;
    e.stamp = b.stamp;
    e.finalName = UploadName(now, kind.extension);
    e.tempName = left ? left->tempName : Outbox_TemporaryName(gConstants.paths.gFilesPath, e.finalName);
    if (!outbox.Store(e, &error)) {
        LogText(" Send_" + kind.extension + ": " + error);
        failed = true;
        it.notSent = StepReport::Failed;
    }
    return it;
}

// Modes 2 and 3: the copies of every file, or the upload files rebuilt from
// every record, on the data row.
void BackOfficeSession::Job::PrepareCopies() {
    snapshotRow = SessionRow::Data;
    snapshots = mode == CommMode::AllData ? AllFiles_Prepare(now, snapshotsFailed)
                                          : Resend_Prepare(now, snapshotsFailed);
    if (snapshotsFailed) failed = true;
}

// Modes 1 and 4: a copy of the program log or of the command file, its
// entry stored, unless one is in the outbox already.
void BackOfficeSession::Job::PrepareWholeFile(Outbox& outbox) {
    const bool log = mode == CommMode::Log;
    const std::string extension = log ? "LOG" : "CMD";
    Item it;
    it.kind.extension = extension;
    it.whole = true;
    it.local = gConstants.paths.gFilesPath + "-send." + extension;
    it.folder = log ? "Data" : "";
    if (!outbox.Find(extension)) {
        std::string bytes, error;
        if (!ReadWholeFile(gConstants.paths.gFilesPath + "." + extension, bytes)) {
            it.notSent = StepReport::NothingToSend;
        } else if (!WriteFileAtomic(it.local, bytes, 0600, &error)) {
            // A copy: the file itself may grow while it goes up.
            LogText(" Send_" + extension + ": " + error);
            failed = true;
            it.notSent = StepReport::Failed;
        } else {
            OutboxEntry e;
            e.kind = extension;
            e.size = static_cast<std::int64_t>(bytes.size());
            e.finalName = UploadName(now, extension);
            e.tempName = Outbox_TemporaryName(gConstants.paths.gFilesPath, e.finalName);
            if (!outbox.Store(e, &error)) {
                LogText(" Send_" + extension + ": " + error);
                failed = true;
                it.notSent = StepReport::Failed;
            }
        }
    }
    items.push_back(std::move(it));
}

// The worker's first part: the Internet, then the login.
void BackOfficeSession::Job::Connect() {
    if (!ReachInternet()) return;
    client = std::make_unique<FtpClient>(account, stop);
    client->StartSession(started);
    if (!LogIn(*client)) client.reset();
}

// The worker's second part: each upload and the downloads; it reads and
// writes only what the job holds and the session's own outbox file. The
// final names are taken under the account's minute locks, released once the
// last rename is done.
void BackOfficeSession::Job::RunNetwork() {
    if (!client) return;
    // A second round with nothing new to send needs no login.
    if (secondRound && !snapshotRow &&
        std::all_of(items.begin(), items.end(), [](const Item& it) { return it.notSent == StepReport::NothingToSend; }))
        return;
    // A second round logs in again: the first one ended with the connection.
    if (!client->Connected() && !LogIn(*client)) {
        failed = true;
        return;
    }
    Outbox ob(outboxPath);
    std::string why;
    const bool loaded = ob.Load(&why);
    // The folder the downloads come from shows which question answers for
    // folders beside the locks, on an account that may not make them.
    client->ExpectFolder(downloads.RemoteFolder());
    FinalNames names(*client, loaded ? &ob : nullptr);
    for (Item& it : items)
        if (it.kind.extension != kTerminalLogKind) Deliver(*client, names, ob, loaded, why, it);
    if (snapshotRow) DeliverCopies(*client, names);
    // After the status file, as the back office has always had them.
    for (Item& it : items)
        if (it.kind.extension == kTerminalLogKind) Deliver(*client, names, ob, loaded, why, it);
    // A leftover the server would not store a proof beside: the session's
    // own files stored in its folder since (the other kinds, the status
    // file) show the answers it needs, and once it is settled the records
    // rung since follow in the second round.
    for (Item& it : items)
        if (it.delivery.unproven && client->KnowsFileIn(it.folder) && client->Connected() && client->Stopped().empty())
            Deliver(*client, names, ob, loaded, why, it);
    const FtpResult released = names.Release();
    if (!released.ok()) unreleased = released.text;
    // What a stop left of the proofs a session makes beside a leftover.
    if (loaded) {
        const FtpResult removed = Upload_RemoveProofs(*client, ob);
        if (!removed.ok()) proofLeft = removed.text;
    }
    passedOver = names.PassedOver();
    unmade = names.NotMade();
    withoutLocks = names.WithoutLocks();
    if (lockNotMade.empty()) lockNotMade = names.LockNotMade();
    downloads.Fetch(*client, [this](SessionRow row, StepReport what) { Show(row, what); });
    stopped = client->Stopped();
    client->Disconnect();
}

// Three tries, no pause between them; a try in hand gives up when the
// program ends.
bool BackOfficeSession::Job::ReachInternet() {
    for (int attempt = 0; attempt < 3 && !online && !Cancelled(); ++attempt) {
        const InternetAnswer answer = Internet_Ask(internet, stop);
        online = answer.online;
        internetNote = answer.note;
        Show(SessionRow::Internet, online ? StepReport::Passed : StepReport::Failed);
    }
    LogLine(online ? Message::ConnectedToInternet : Message::UnableToConnectToInternet);
    return online;
}

bool BackOfficeSession::Job::LogIn(FtpClient& ftp) {
    Show(SessionRow::Server, StepReport::Started);
    login = ftp.Connect();
    Show(SessionRow::Server, login.ok() ? StepReport::Passed : StepReport::Failed);
    LogLine(login.ok() ? Message::ConnectedToQZWebServer : Message::UnableToConnectToQZServer);
    return login.ok();
}

// One upload through the outbox (`loaded`: the outbox could be read, else
// `why` not), shown on its row.
void BackOfficeSession::Job::Deliver(FtpClient& ftp, FinalNames& names, Outbox& outbox, bool loaded,
                                     const std::string& why, Item& it) {
    // The sales step's line of the communication log.
    const bool sales = it.kind.extension == "TRA";
    // The second round's kind with nothing new: its row keeps what the
    // first round showed.
    if (secondRound && it.notSent == StepReport::NothingToSend) return;
    if (it.notSent) {
        Show(it.Row(), *it.notSent);
        if (sales)
            LogLine(*it.notSent == StepReport::NothingToSend ? Message::NoSalesToCommunicate
                                                             : Message::FailedToCommunicateExistingSales);
        return;
    }
    // The card terminal's log shows on no row.
    const bool onRow = it.kind.extension != kTerminalLogKind;
    if (onRow) Show(it.Row(), StepReport::Started);
    it.delivery = loaded ? Upload_Deliver(ftp, names, outbox, it.kind.extension, it.local, it.folder, now)
                         : Delivery{DeliveryOutcome::Failed, why};
    const bool sent = it.delivery.outcome == DeliveryOutcome::Sent;
    if (onRow) Show(it.Row(), sent ? StepReport::Passed : StepReport::Failed);
    if (sales) LogLine(sent ? Message::CommunicatedSalesInformation : Message::FailedToCommunicateExistingSales);
}

// The copies and snapshots, all on one row.
void BackOfficeSession::Job::DeliverCopies(FtpClient& ftp, FinalNames& names) {
    Show(*snapshotRow, StepReport::Started);
    bool anyFailed = snapshotsFailed, sent = false;
    for (SnapshotUpload& s : snapshots) {
        Snapshot_Deliver(ftp, names, now, s);
        const DeliveryOutcome o = s.delivery.outcome;
        if (o == DeliveryOutcome::Sent)
            sent = true;
        else if (o != DeliveryOutcome::Dropped)
            anyFailed = true;
    }
    Show(*snapshotRow, anyFailed ? StepReport::Failed : sent ? StepReport::Passed : StepReport::NothingToSend);
}

void BackOfficeSession::Job::LogLocks() {
    // A lock that could not be removed holds only its own minute's names.
    if (!unreleased.empty()) LogText(" Communication: an upload lock was left on the server: " + unreleased);
    unreleased.clear();
    if (!proofLeft.empty()) LogText(" Communication: a proof file was left on the server: " + proofLeft);
    proofLeft.clear();
    for (const std::string& lock : passedOver)
        LogText(" Communication: " + lock + " is held by another session (or was left by a stop); its minute " +
                "was passed over");
    passedOver.clear();
    for (const std::string& lock : unmade)
        LogText(" Communication: the server refused to make " + lock +
                " (nothing shown holds it); its minute was passed over");
    unmade.clear();
    // Once a session: the second round's names go without the lock as well.
    if (!withoutLocks.empty() && !withoutLocksLogged) {
        LogText(" Communication: the server will not make " + withoutLocks);
        LogText(" Communication: sent without the upload lock; registers sharing this account need the right to "
                "make folders");
        withoutLocksLogged = true;
    }
    if (!lockNotMade.empty() && !lockNotMadeLogged) {
        LogText(" Communication: " + lockNotMade);
        lockNotMadeLogged = true;
    }
}

// Back on the user-interface thread: the records of what reached the server
// marked sent, each finished entry taken out of the outbox and its local file
// (the sales one holds card numbers) deleted.
void BackOfficeSession::Finish(std::shared_ptr<Job> job, BackgroundRunner& runner) {
    gComm.gInternetAvailable = job->online;
    if (!job->internetNote.empty()) LogText(" Communication: " + job->internetNote);
    if (!Snapshots_Finish(job->snapshots, job->online && job->login.ok())) job->failed = true;
    if (!job->online || !job->login.ok())
        failureReason_ = ConnectionFailure_Reason(job->online, job->login, job->account.tls);
    if (!job->online) {
        LogText(" Communication: the Internet did not answer");
        End(job->window, job->done, CommResult::NoInternet);
        return;
    }
    if (!job->login.ok()) {
        LogText(" Communication: no FTP connection: " + job->login.text);
        End(job->window, job->done, CommResult::NoLogin);
        return;
    }
    job->LogLocks();
    Outbox outbox(job->outboxPath);
    std::string error;
    if (!outbox.Load(&error)) {
        LogText(" Communication: " + error);
        End(job->window, job->done, CommResult::SendFailed);
        return;
    }
    // The kinds whose leftover was finished or given up: the records on
    // file now (the sales saved since the stop among them) go up in a file
    // of their own, once, in this session.
    std::vector<std::string> again;
    for (const Job::Item& it : job->items) {
        if (it.notSent) continue;
        const std::string& ext = it.kind.extension;
        const std::string who = " Send_" + ext + ": ";
        const Delivery& d = it.delivery;
        if (d.outcome == DeliveryOutcome::Failed || d.outcome == DeliveryOutcome::Waiting) {
            LogText(who + d.text);
            job->failed = true;
            continue;
        }
        if (it.whole) {
            if (d.outcome == DeliveryOutcome::Dropped) LogText(who + d.text);
            // The only copy goes once it is on the server, and before its
            // entry: a crash between leaves an entry that says Sent, never a
            // second upload of the same lines.
            if (it.original && d.outcome == DeliveryOutcome::Sent && ::unlink(it.local.c_str()) == 0)
                SyncFolderOf(it.local);
            if (outbox.Find(ext) && !outbox.Remove(ext, &error)) {
                LogText(who + error);
                job->failed = true;
                continue;
            }
            if (!it.original) ::unlink(it.local.c_str());
            if (d.outcome != DeliveryOutcome::Sent) job->failed = true;
            continue;
        }
        if (d.outcome == DeliveryOutcome::Dropped) {
            LogText(who + d.text);
            // A leftover given up: its records are built afresh.
            if (it.leftover)
                again.push_back(ext);
            else
                job->failed = true;
            continue;
        }
        const std::optional<OutboxEntry> e = outbox.Find(ext);
        if (!e) {
            LogText(who + "its outbox entry is gone");
            job->failed = true;
            continue;
        }
        if (it.kind.stamp({e->first, e->last}) != e->stamp) {
            // The records it was built from are gone (the files were
            // emptied); others stand under those numbers now and are sent
            // on their own.
            LogText(who + "the records of " + e->finalName + " are no longer on file; none marked");
            again.push_back(ext);
        } else if (!it.kind.mark({e->first, e->last})) {
            // On the server, but its records could not be flagged.
            job->ShowNow(it.Row(), StepReport::Failed);
            job->failed = true;
            continue;
        }
        if (!outbox.Remove(ext, &error)) {
            LogText(who + error);
            job->failed = true;
            continue;
        }
        ::unlink(it.local.c_str());
        // A leftover finished: what was saved while it waited follows.
        if (it.leftover && std::find(again.begin(), again.end(), ext) == again.end()) again.push_back(ext);
    }
    // The steps after a time-out were not begun (each says so above).
    if (!job->stopped.empty()) LogText(" Communication: " + job->stopped + "; the steps after were not begun");
    if (!again.empty() && !job->secondRound && job->stopped.empty()) {
        job->secondRound = true;
        job->secondRoundKinds = std::move(again);
        Round(job, runner);
        return;
    }
    const bool mastersChanged = job->downloads.Install();
    if (job->failed && !job->lockNotMade.empty()) failureReason_ = job->lockNotMade;
    taken_ = job->downloads.Taken();
    End(job->window, job->done, job->failed ? CommResult::SendFailed : CommResult::Done, mastersChanged);
}

UploadKind Sales_Kind() {
    UploadKind k;
    k.extension = "TRA";
    k.build = [](const std::string& path) { return Sales_CreateFile(path, false); };
    k.stamp = [](const UploadRange& r) { return Sales_RangeStamp(r); };
    k.mark = [](const UploadRange& r) { return Sales_MarkSent(r); };
    return k;
}

UploadKind Documents_Kind(UploadDocumentKind kind) {
    UploadKind k;
    k.extension = DocumentKind_Extension(kind);
    k.build = [kind](const std::string& path) { return Documents_CreateFile(kind, path); };
    k.stamp = [kind](const UploadRange& r) { return Documents_RangeStamp(kind, r); };
    k.mark = [kind](const UploadRange& r) { return Documents_MarkSent(kind, r); };
    return k;
}

UploadKind Records_Kind(RecordKind kind) {
    UploadKind k;
    k.extension = RecordKind_Extension(kind);
    k.build = [kind](const std::string& path) { return Records_CreateFile(kind, path, false); };
    k.stamp = [kind](const UploadRange& r) { return Records_RangeStamp(kind, r); };
    k.mark = [kind](const UploadRange& r) { return Records_MarkSent(kind, r); };
    return k;
}

}  // namespace tarvo
