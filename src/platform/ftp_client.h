// The FTP client of the back-office account: one control connection, kept
// open between operations, to the first configured host that accepts the
// login. Every call blocks until the server has answered or a time-out has
// passed, so it runs on a worker thread, never on the user-interface thread.
//
// Remote paths are relative to the folder the login lands in, their parts
// separated by "/" ("Data/0101.TRA"). A part is refused (BadName) when it is
// empty, "." or "..", or holds a control character; the rest is encoded for
// the address, so blanks, "#" and "%" reach the server as they are.
//
// The password goes to the server in the login only: never in an address,
// and never in a result's text.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "common/item_collection.h"
#include "platform/ftp_knowledge.h"

namespace tarvo {

struct FtpAccount {
    // Tried in this order; each "name" or "name:port".
    std::vector<std::string> hosts;
    std::string user;
    std::string password;
    // Explicit FTPS on control and data connections, the server's
    // certificate checked (against `caFile` when given).
    bool tls = false;
    std::string caFile;
    long connectTimeoutMs = 10000;
    // Longest wait for any one reply of the server, the one after the last
    // byte of an upload included (a low-speed limit does not cover it).
    long responseTimeoutS = 20;
    // A transfer slower than this many bytes a second for `lowSpeedTimeS`
    // seconds is given up.
    long lowSpeedBytesPerSecond = 64;
    long lowSpeedTimeS = 30;
    // The longest any one operation may take, however the server trickles
    // its bytes, and the longest the whole session may take from its start
    // (the client's making, or StartSession), however often it logs in:
    // past either the operation is given up (TimedOut, the log says which).
    long transferDeadlineS = 300;
    long sessionDeadlineS = 900;
    // A listing keeps this many names at most; the rest are counted, not
    // kept (see ListingLeft).
    std::size_t listingCap = 5000;
};

enum class FtpStatus {
    Ok,
    NotConnected,  // no Connect yet, or every host failed
    Unreachable,   // no host could be reached
    LoginRefused,  // a host answered but refused the user and password
    NoTls,         // TLS was asked for and the server offers none
    Untrusted,     // the server's certificate could not be checked or is not trusted
    NotFound,      // the remote file or folder is not there
    Refused,       // the server refused the command (550 and the like)
    Taken,         // a rename's new name is already in use
    TimedOut,      // the server stopped answering or the transfer stalled
    BadName,       // a path part that cannot be sent (see above)
    LocalFile,     // the local file could not be read or written
    Cancelled,     // the cancel flag was raised
    TooLarge,      // a fetch passed the most bytes its caller allows
    Failed,        // anything else: the connection dropped, a bad reply ...
};

struct FtpResult {
    FtpResult() = default;
    FtpResult(FtpStatus s, std::string t, std::string r = {}) : status(s), text(std::move(t)), reply(std::move(r)) {}

    FtpStatus status = FtpStatus::Ok;
    // What went wrong, for the log: the operation, the path and the server's
    // or the library's words. Empty on success.
    std::string text;
    // The server's reply when it refused ("550 Permission denied."), else "".
    std::string reply;
    bool ok() const { return status == FtpStatus::Ok; }
};

// A command sent to the server ("MKD /upload-lock-12091030") and the last
// line of its reply; `facts`: the line of a reply's middle that begins with
// a blank (MLST's facts, " type=file;size=12; /12091030.TRA"), else "".
struct FtpExchange {
    std::string command, reply, facts;
};

struct FtpListingSink;

// One line of a machine listing ("type=file;size=12;perm=r; NAME"): its
// name and attribute word; false for the folder itself, its parent and a
// line that is not one.
bool Ftp_ParseMachineLine(const std::string& line, std::string& name, std::uint32_t& attributes);

// The name of a status, for the log.
const char* FtpStatusName(FtpStatus status);

class FtpClient {
public:
    // The `stop` (the runner's: the program's end) gives up a transfer in
    // progress at once (Cancelled); once requested, no operation begins
    // (Cancelled) and the connection is cut without waiting for the
    // server's goodbye.
    FtpClient(FtpAccount account, std::stop_token stop);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Logs in to the first host of the account that accepts the login. Every
    // later operation goes to that host.
    FtpResult Connect();
    bool Connected() const { return !host_.empty(); }
    // The host that accepted the login ("" before).
    const std::string& Host() const { return host_; }
    void Disconnect();
    // The session began at `start` (before the client was made): its
    // deadline counts from there.
    void StartSession(std::chrono::steady_clock::time_point start) { sessionStart_ = start; }
    // Why the client begins no more operations ("" while it does): once an
    // operation after the login has timed out, the server is taken to have
    // stopped answering, and every later one (a new login included) fails
    // at once (TimedOut, "not begun") instead of waiting out its own time.
    const std::string& Stopped() const { return stopped_; }

    bool Cancelled() const { return stop_.stop_requested(); }

    // The names in a remote folder ("" = the login folder), in the server's
    // order: the first `listingCap` of them.
    FtpResult ListNames(const std::string& folder, std::vector<std::string>& names);
    // The same listing with each name's attribute word (a folder has the
    // directory bit, a file the normal one, a file the server says cannot be
    // written the read-only one), emptied first. Asked as a machine listing;
    // a server that does not know it gives the names, every one normal.
    FtpResult ListFiles(const std::string& folder, colItem& items);
    // How many names the last listing had past `listingCap`, left out.
    std::size_t ListingLeft() const { return listingLeft_; }
    // Fetches a remote file into a new file of `localFolder` (0600, flushed
    // to disk) whose path comes back in `tempPath`; the caller checks it and
    // gives it its final name. Nothing is left behind on failure. With
    // `maxBytes` >= 0 the fetch stops (TooLarge) once more than that many
    // bytes have come.
    FtpResult GetToTemporary(const std::string& remotePath, const std::string& localFolder, std::string& tempPath,
                             std::int64_t maxBytes = -1);
    // Uploads a local file under `remotePath`, replacing a file of that name:
    // put under a name no one else reads, then Rename.
    FtpResult Put(const std::string& localPath, const std::string& remotePath);
    // The same for bytes in memory (a small file the register stores to
    // show which questions answer in a folder).
    FtpResult PutBytes(const std::string& bytes, const std::string& remotePath);
    // The size of a remote file; NotFound when it is not there. A 550 to
    // SIZE says so only where Exists would take it (servers answer it on a
    // permission or disk error too); else the file's name is asked as
    // Exists asks it, but never by its folder's listing (a folder of many
    // files is not listed to settle one of them). A file there whose size the server would not tell is
    // Refused, with the server's reply; when no answer is sure it stays
    // unknown (a failure). With `own` (a file the register put, in this
    // session or an earlier one, whose size it checks), a server that does
    // not know SIZE or refuses it gives the size in the file's facts (MLST)
    // or in its listing of the name (LIST name), the first that tells;
    // other files' sizes are then known only from their bytes.
    FtpResult Size(const std::string& remotePath, std::int64_t& size, bool own = false);
    // Whether a remote file is there, asked of that one name: its facts
    // (MLST), its size (SIZE), a listing of the name alone (NLST name, or
    // LIST name, whose long line names it), one
    // the server has shown it answers for the folder first, so one round
    // trip once shown; only when none tells, the folder's whole listing
    // (Listed), whose line naming the file says it is there. A failure when
    // nothing sure is said.
    //
    // A 2xx or 213 says "there" whatever question gave it. A 550 (or no
    // line to NLST) says "not there" only from a question that has said
    // "there" on this connection for a file in the same folder known to be
    // there: one stored (or renamed into place) on this connection, or one
    // the caller owns (Own); the first time such a file is asked too. A
    // server may refuse a question for some names only (its administrator
    // denies MLST inside the login folder, or answers 550 to SIZE on a
    // permission error): a refusal, or an answer about a folder, says
    // nothing of a file. The listing of the name says "there" only by a
    // line that is the name (or ends in "/" and the name); lines naming
    // other files say nothing. A question the server does not know is not
    // asked again on the connection.
    FtpResult Exists(const std::string& remotePath, bool& exists);
    // Whether a remote folder is there, asked of that folder: its facts
    // (MLST), else a step into it and back to the login folder (CWD), each
    // "not there" taken as Exists takes it, from a question shown for a
    // folder in the same parent known to be there: one made on this
    // connection (MakeFolder), or one a file stored on it is in. Else a line
    // of the parent's listing naming it says it is there, and nothing else
    // is sure (a server may cut a listing short): a failure.
    FtpResult FolderThere(const std::string& remotePath, bool& there);
    // Whether a file the register put in an earlier session (a temporary a
    // stop left) is gone, renamed since: only when two questions, each
    // shown on this connection to answer for files in its folder (by a file
    // known there: see Exists), say it is not there; one refusal is never
    // enough. A question not yet shown there is shown with such a file
    // first. Any "there" says it is there. A failure when fewer than two
    // shown questions could tell (the rename's own RNFR may then tell: see
    // Rename). The answers are weighed by FtpKnowledge::Absence.
    FtpResult Gone(const std::string& remotePath, bool& gone);
    // The same for a folder the register made (a lock whose RMD was
    // refused): its facts (MLST) and a step into it (CWD), each shown for
    // folders in its parent.
    FtpResult FolderGone(const std::string& remotePath, bool& gone);
    // The same, the answers added to those `heard` holds already (an RMD's
    // 550: see RemoveFolder), each question counted once; the verdict is
    // `heard`'s (a failure when it stays unsure).
    FtpResult FolderGone(const std::string& remotePath, FtpKnowledge::Absence& heard);
    // Whether a file is known there in `folder` on this connection (stored,
    // renamed into place or owned): with none, no "not there" of a file in
    // it can be read, and the caller makes one (a small file of its own).
    bool KnowsFileIn(const std::string& folder) const;
    // A folder the caller expects on the server (the one it downloads from):
    // a question that says it is there is shown to answer for folders beside
    // it (see FolderThere), so that one of their "not there" counts.
    void ExpectFolder(const std::string& remotePath);
    // A file the caller knows is there: one of its own whose size it has
    // just had from the server (Size), matching what it put. SIZE, having
    // said "there" of it, then says "not there" of other files in its folder.
    void Own(const std::string& remotePath);
    // Renames a remote file, never over another one: Taken when `to` exists
    // already (a server's rename would silently replace it); `to` is taken
    // as free only when two answers of questions shown for files in its
    // folder say it is not there (one may be a refusal). NotFound when
    // `from` is not there, told by two questions: RNFR refused, where RNFR
    // has answered 350 for a file known there in the folder on this
    // connection, and a "not there" Exists reads; else a refused RNFR is
    // Refused (its text naming the command refused: RNFR, or RNTO after an
    // RNFR 350; either way no rename was made). `sending`, when given, is
    // called once `to` is shown free and right before the RNFR goes out, so
    // that a caller records the rename as asked only when it may be made; a
    // failure it returns is returned, nothing sent.
    FtpResult Rename(const std::string& from, const std::string& to,
                     const std::function<FtpResult()>& sending = nullptr);
    // Deletes a remote file. A refused DELE is Refused (the file stays)
    // unless two questions shown to answer for files in its folder say it is
    // not there (see Gone): then NotFound. One answer is never enough.
    FtpResult Delete(const std::string& remotePath);
    // Deletes a remote file the server gives a size for; Ok when it gave
    // none (a 550 taken as not there: only for a name about to be put, whose
    // upload replaces a file the answer hid).
    FtpResult RemoveIfThere(const std::string& remotePath);
    // Makes a remote folder; Refused when the server will not (a folder of
    // that name is there already, or the account may not make folders: the
    // text holds the server's reply). No other client can make the same
    // folder at the same time: the one test-and-set FTP offers.
    FtpResult MakeFolder(const std::string& remotePath);
    // Removes an empty remote folder. Refused when the server refused the
    // RMD: no removal (see FolderGone for whether it is there). With
    // `heard`, its answer is added there: a removal says "there"; a 550
    // "not there", counted only where an RMD has removed a folder in the
    // same parent on this connection before it answered (a refusal of the
    // command or of the account, where RMD has removed nothing, says
    // nothing).
    FtpResult RemoveFolder(const std::string& remotePath, FtpKnowledge::Absence* heard = nullptr);
    // Whether the listing of the folder of `remotePath` names it (a file or
    // a folder), every line looked at whatever `listingCap`; a failure when
    // the listing failed. Only for a server that answers no question about
    // one name (see Exists): a server may cut a long listing short.
    FtpResult Listed(const std::string& remotePath, bool& listed);

private:
    FtpResult Perform(const std::string& what, const std::string& path);
    FtpResult PutFrom(int fd, const std::string& remotePath);
    FtpResult ListText(const std::string& folder, bool machine, FtpListingSink& sink);
    bool ListingNotUnderstood(const FtpResult& r) const;
    FtpResult Prepare(const std::string& path, bool folder, std::string& url);
    void SetCommonOptions(const std::string& url);
    std::string CommandPath(const std::string& path) const;
    FtpResult Quote(const std::string& what, const std::string& path, const std::vector<std::string>& commands);
    FtpResult QuoteReplies(const std::string& what, const std::string& path, const std::vector<std::string>& commands,
                           std::vector<std::string>& replies);
    using Question = FtpKnowledge::Question;
    using Answer = FtpKnowledge::Answer;
    using Trust = FtpKnowledge::Trust;
    FtpResult Ask(Question question, const std::string& remotePath, Answer& answer);
    FtpResult AskFacts(const std::string& remotePath, Answer& answer);
    FtpResult AskSize(const std::string& remotePath, Answer& answer);
    FtpResult AskStep(const std::string& remotePath, Answer& answer);
    FtpResult NamedAlone(const std::string& remotePath, Answer& answer);
    FtpResult ListingRefused(FtpResult r, Question question, Answer& answer);
    // Whether a step into a folder and back can be asked: the login folder
    // is known by its full name.
    bool StepAsked() const;
    // Exists and FolderThere; `sizeSaid`: what SIZE said of it already.
    // With `twice`, a "not there" is asked once more (see NotThereAgain);
    // without `listing`, the folder's listing is not the last resort.
    FtpResult NameThere(const std::string& remotePath, bool folders, Answer sizeSaid, bool& there, bool twice = false,
                        bool listing = true);
    FtpResult GoneOf(const std::string& remotePath, bool folders, bool& gone, FtpKnowledge::Absence* heard = nullptr);
    FtpResult NotThereAgain(const std::string& remotePath, bool folders, Question first,
                            const std::vector<Question>& order, bool& there);
    FtpResult SizeAnswer(const std::string& remotePath, std::int64_t& size);
    FtpResult ListedSize(const std::string& remotePath, std::int64_t& size);
    FtpResult LongListingOf(const std::string& remotePath, const std::string& what, FtpListingSink& sink);
    FtpResult AskLongListing(const std::string& remotePath, Answer& answer);
    // The size of a file of the register's own that SIZE would not give: the
    // facts MLST last gave of it, else its listing (LIST name).
    FtpResult OwnSize(const std::string& remotePath, std::int64_t& size);
    void DropIfCancelled();

    FtpAccount account_;
    std::string host_;
    std::string entryPath_;  // the login folder, as the server named it
    void* curl_ = nullptr;
    // Every operation runs through this multi handle, whose connection cache
    // keeps the control connection from one operation to the next.
    void* multi_ = nullptr;
    std::chrono::steady_clock::time_point sessionStart_{};
    std::size_t listingLeft_ = 0;
    // What this connection has shown of the server's questions about one
    // name and what it knows is there (see Exists).
    FtpKnowledge known_;
    // The size the last MLST gave in its facts, and of which name.
    std::string factsOf_;
    std::int64_t factsSize_ = -1;
    std::stop_token stop_;
    // The commands of the operation under way and the server's replies,
    // for its result's text.
    std::vector<FtpExchange> exchanges_;
    std::string stopped_;
    // The connection is in binary mode (TYPE I), as libcurl last set it: a
    // SIZE goes alone then (in text mode some servers refuse it).
    bool binary_ = false;
    bool connecting_ = false;  // in Connect: a host that times out gives way to the next
};

}  // namespace tarvo
