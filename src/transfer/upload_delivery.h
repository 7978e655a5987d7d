// Puts one upload file on the back-office server exactly once, whatever
// stops the register or the line on the way: each step is recorded in the
// outbox before the next network step, the file goes up under a temporary
// name, its size on the server is checked, and it is renamed to its final
// name only when that name is free (a rename would replace a file there).
//
// Several registers may share one FTP account. Between the look at a final
// name and the rename another register could take the name, and the rename
// would then replace its file; so a final name of minute MMDDHHmm is only
// ever taken while holding that minute's lock: the folder
// "upload-lock-MMDDHHmm" in the login folder, made with MKD (which fails
// when the folder is there: the one test-and-set FTP has) and removed when
// the session's renames are over. A minute whose lock another session holds,
// or whose name is taken, is passed over for the next one. Each lock is
// named in the outbox before its MKD and forgotten once removed: a lock a
// stop left is then known for this register's own (no other session of
// it runs) and removed, before its minute's MKD or with the session's
// locks; another register's lock is never removed. A refused MKD is
// told apart by asking the server about the lock's own name (never by a
// listing, which a server may cut short): the folder there is another
// session's lock; shown absent (by a question that has said "there" of a
// folder beside it known there: see FtpClient::FolderThere), the account
// may not make folders, and the session goes on without locks (safe for one
// register on the account; the log says so). Anything less sure ends the
// session's renames, the files left for the next session, and says the lock
// could not be made (LockNotMade). A final name tried is recorded in the
// outbox as given before the rename, and one given before is never tried
// again: the server may not tell (a drop box, a file taken away since).
//
// These calls wait for the server: they run on the worker thread, with the
// session's own FTP client and outbox and nothing of the program's state.
// Marking the records sent is the caller's, on the user-interface thread,
// once an entry has reached Sent.
#pragma once
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ftp_client.h"
#include "transfer/outbox.h"

namespace tarvo {

// The name an upload gets on the server: month, day, hour and minute, then
// the extension ("12091430.TRA"); two sends of a kind in one minute share it.
std::string UploadName(const LocalTime& now, const std::string& extension);

// The minute `minutes` after `t` (seconds kept), across hours, days, months
// and years.
LocalTime MinutesLater(const LocalTime& t, int minutes);

// The folder whose presence on the server says that a session holds the
// final names of the minute of `t`.
std::string UploadLockName(const LocalTime& t);

// The minute of `t` as the outbox keeps it: yyyymmddHHMM.
std::string MinuteStamp(const LocalTime& t);

// The final names of one session: each rename goes onto the name of the
// first minute from the time asked whose lock the session holds or can take
// and whose name is free. Used on the worker thread with the session's FTP
// client; Release at the end of the session's renames.
class FinalNames {
public:
    // With `outbox`, each final name is recorded there as given before the
    // rename onto it, and a name given before is never tried again; each
    // lock is named there before its MKD. Without one, no lock is made (and
    // so no name taken).
    explicit FinalNames(FtpClient& ftp, Outbox* outbox = nullptr);
    FinalNames(const FinalNames&) = delete;
    FinalNames& operator=(const FinalNames&) = delete;

    // How many minutes from the one asked are tried before the upload waits
    // for the next session.
    static constexpr int kMinutesTried = 15;

    // Renames `from` (in `folder`, "" for the login folder) onto
    // `prefix` + UploadName(minute, `extension`) in the same folder. Taken
    // when no name of the minutes tried could be had; `chosen` gets the name
    // (without the folder) on success. `entry`, when given, is stored in the
    // outbox with each name tried as its final name and its rename asked
    // (OutboxRename::Unanswered), before the RNFR; a name found taken (no
    // RNFR sent) or a rename the server refused puts `entry` back as it
    // was, the refusal recorded (Refused) unless `entry` holds a rename of
    // an earlier session still unanswered, of which the refusal says
    // nothing.
    FtpResult Rename(const std::string& folder, const std::string& from, const std::string& prefix,
                     const std::string& extension, const LocalTime& at, std::string& chosen,
                     const OutboxEntry* entry = nullptr);
    // Removes the locks held and those a stop of this register left, and
    // forgets each as soon as its removal is confirmed or its absence shown
    // by two answers (a refused RMD is no removal), so that a stop among
    // the removals loses none of them. A lock that cannot be
    // removed is logged in the result's text, stays named for the next
    // session, and blocks only its own minute.
    FtpResult Release();
    // The locks found held by another session (or left by another register
    // that stopped mid-session), whose minutes were passed over; for the
    // log.
    std::vector<std::string> PassedOver() const;
    // The locks whose minutes were passed over although nothing was shown
    // to hold them: the server refused each MKD yet said a folder of that
    // name is there, and so for every minute tried (see LockNotMade). Each
    // with the server's reply ("upload-lock-12091030: "550 Permission
    // denied.""); for the log.
    std::vector<std::string> NotMade() const;
    // The lock the server would not make and its reply
    // ("upload-lock-12091030: "550 Permission denied.""), when the session
    // went on without locks; "" when it did not. For the log.
    std::string WithoutLocks() const { return mode_ == Mode::WithoutLocks ? why_ : std::string(); }
    // Why no lock could be made and nothing was sent without one ("the
    // upload lock upload-lock-12091030 could not be made: the server
    // answered ..."); "" when locks could be had. For the log and the
    // session's result.
    std::string LockNotMade() const { return mode_ == Mode::NotMade ? why_ : std::string(); }

private:
    // Whether the session holds the lock of `minute` now; false (with the
    // reason in `failure` when the server failed) otherwise.
    bool Hold(const LocalTime& minute, FtpResult& failure);

    FtpClient& ftp_;
    Outbox* outbox_ = nullptr;
    std::vector<std::string> held_, passed_;
    std::vector<std::string> passedReplies_;  // the server's reply to each MKD passed over
    std::vector<std::string> unmade_, unmadeReplies_;
    // The locks the outbox named when the session began (left by a stop),
    // and those whose MKD this session sent without its reply coming.
    std::vector<std::string> left_;
    // How the session takes its final names: under minute locks; without
    // them (the server will not make folders, and no lock is there); or not
    // at all (no lock could be made, nor its absence shown). Once left, the
    // first mode is not taken again in the session.
    enum class Mode { Locks, WithoutLocks, NotMade };
    Mode mode_ = Mode::Locks;
    // Why the session left it, for the log: the lock and the server's reply
    // (WithoutLocks), or why none could be made (NotMade).
    std::string why_;
    std::string firstRefusal_;  // the server's reply to the MKD of the first lock passed over
};

enum class DeliveryOutcome {
    Sent,     // under its final name; the entry says Sent
    Waiting,  // no free final name could be had: tried again next session, nothing overwritten
    Failed,   // the server or the line failed; the entry keeps the step reached
    Dropped,  // the entry could not be finished (its local file is gone); nothing reached its final name
};

struct Delivery {
    DeliveryOutcome outcome = DeliveryOutcome::Failed;
    std::string text;  // for the log
    // Failed for want of a file of the session's own in the folder: the
    // server would not store the proof. Worth one more try once the
    // session's other files are stored there (they show the answers).
    bool unproven = false;
};

// Carries the outbox entry of `kind` from the stage it records to Sent,
// each step decided by Upload_Decide (upload_life.h) from the stage and the
// server's answers:
//   built          the temporary file (if any) deleted, the local file put
//                  again; once checked whole it is stored, no rename asked
//   stored, rename refused
//                  renamed when the temporary is there whole; else put
//                  again (no rename can have been made)
//   rename asked   (its answer never came) renamed when the temporary is
//                  there; taken as Sent only when its final name shows the
//                  file, or two questions shown to answer for files in the
//                  folder say the temporary is gone (FtpClient::Gone, or one
//                  of them and the rename's own RNFR): one refusal is never
//                  enough. With no file of its own known in the folder yet,
//                  the session stores a small one there to show them (named
//                  in the outbox first), and removes it; one the server will
//                  not store leaves the entry (Failed, `unproven`). When
//                  nothing is sure the entry stays as it is: Failed
//   renamed        nothing to do
// Each rename is recorded as asked before its RNFR, and a refusal of it as
// refused (FinalNames::Rename).
// `localPath` is the file the entry was built into, `folder` the server
// folder ("" for the login folder). A final name is chosen from `now` each
// time the file is put or renamed, through `names` (see FinalNames).
Delivery Upload_Deliver(FtpClient& ftp, FinalNames& names, Outbox& outbox, const std::string& kind,
                        const std::string& localPath, const std::string& folder, const LocalTime& now);

// Removes the proof files the outbox names (what a stop left between a
// proof's store and its removal, or a removal that failed), each forgotten
// as soon as its removal is confirmed or its absence shown by two answers
// (never on one refusal: see FtpClient::Delete); nothing else is
// removed. A session whose outbox names none sends nothing for it. One that
// cannot be removed stays named, for the next session, and is in the
// result's text.
FtpResult Upload_RemoveProofs(FtpClient& ftp, Outbox& outbox);

}  // namespace tarvo
