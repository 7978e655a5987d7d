// The outbox: what has been built for the back office and how far its
// sending got, kept on disk so that a crash or an outage at any step never
// sends a record twice nor loses one.
//
// One entry per kind of upload (its extension: "TRA", "ACC" ...), holding the
// record range the upload file holds, the remote names (final, and the
// temporary one it is put under), the local file's size and the state
// reached:
//   Built  the upload file is complete on disk; nothing known on the server
//   Put    the whole file is on the server under the temporary name
//   Sent   the file is under its final name; its records still to be marked
// A Put entry also says what the register did about the rename of its
// temporary (OutboxRename): none asked yet, one asked whose answer never
// came, or the last one refused by the server. Each state is on disk before
// the next network step starts. The entry goes
// once its records are marked; a kind with an entry is not built again until
// then.
//
// It also keeps the final names the register has given files on the server
// in the last day: such a name is never given again, even where the server
// cannot tell it is taken (a folder nothing can be asked of, a back office
// that has taken the file away since).
//
// And it names the upload locks (folders in the login folder) this
// register may have made on the server and not yet removed: each is named
// before the MKD that makes it, so that after a stop the next session (the
// only one of this register: the program folder's lock) knows the lock for
// its own and removes it, and is forgotten once removed or shown absent.
//
// And it names the proof files (small files a session stores beside a
// temporary a stop left, to show which questions answer in that folder, and
// the names they are renamed to) in the same way: each before the command
// that makes it, so that the next session removes what a stop left there,
// and forgotten once removed or shown absent.
//
// The file, Files/<terminal>.OUT, holds one entry a line (CR LF):
//   kind|first|last|state|size|temporary name|final name|stamp[|rename]
// where a Put entry's rename is "unasked" or "refused"; a Put line without
// it (as an older register wrote every one) says a rename was asked and its
// answer never came, the reading that flags nothing twice;
// then one line for each final name given:
//   *|remote path|yyyymmddHHMM of the minute it names
// ("-" in place of "*" once its rename found the name taken), then one line
// for each lock named:
//   +|lock folder
// then one line for each proof file named:
//   ?|remote path
// and is replaced whole (temporary file, flush, rename), readable by its
// owner only. A file without lines of given names, locks or proof files
// reads as one with none. No entry's kind is "*", "-", "+" or "?": its line
// would read as another sort.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

enum class OutboxState { Built, Put, Sent };

// What the register did about the rename of a Put entry's temporary onto
// its final name. Only a rename asked whose answer never came may have made
// one: a temporary gone is taken for renamed then, and put again otherwise.
enum class OutboxRename {
    Unanswered,  // asked (recorded before its RNFR), its answer never came
    NotAsked,    // none asked since the file was put and checked
    Refused,     // the last one asked refused (RNFR or RNTO): none made
};

struct OutboxEntry {
    std::string kind;
    std::int64_t first = 0, last = 0;
    OutboxState state = OutboxState::Built;
    std::int64_t size = 0;
    std::string tempName, finalName;
    // What the records of the range held when the file was built (a digest,
    // their sent flags left out): a range whose records were emptied and
    // written again since (a reset of the files) is never marked.
    std::string stamp;
    // Of a Put entry only; see OutboxRename.
    OutboxRename rename = OutboxRename::Unanswered;

    bool operator==(const OutboxEntry&) const = default;
};

class Outbox {
public:
    explicit Outbox(std::string path) : path_(std::move(path)) {}

    // Reads the file; a missing file is an empty outbox. False (with `error`)
    // when the file cannot be read or a line is not an entry: then nothing
    // may be sent, since what was in flight is unknown. The file is left as
    // it is for a person to look at.
    bool Load(std::string* error);

    const std::vector<OutboxEntry>& Entries() const { return entries_; }
    std::optional<OutboxEntry> Find(const std::string& kind) const;
    int Pending() const { return static_cast<int>(entries_.size()); }

    // Adds the entry of its kind, or replaces it, and puts the file on disk
    // before returning. False (the outbox in memory and on disk as before)
    // when the entry cannot be stored or the file cannot be written.
    bool Store(const OutboxEntry& entry, std::string* error);
    // Takes the entry of `kind` out, on disk first.
    bool Remove(const std::string& kind, std::string* error);

    // Whether the final name `remotePath` ("Data/12091030.LOG") was given.
    bool Given(const std::string& remotePath) const;
    // Records `remotePath` as given, for the minute `minute` (yyyymmddHHMM)
    // it names, with `entry` stored as well when one is passed, in one write
    // to disk before it returns; names of minutes more than a day before
    // `minute` are forgotten. False (nothing changed) when it cannot be
    // stored.
    bool Give(const std::string& remotePath, const std::string& minute, const OutboxEntry* entry, std::string* error);
    // Marks a final name given as found taken by its rename (on disk before
    // it returns): the file there is another's, and no later session takes
    // it for this register's.
    bool MarkTaken(const std::string& remotePath, std::string* error);
    // The same with `entry` stored as well, in one write: the entry as it
    // was before the name was given (its rename not asked after all).
    bool MarkTaken(const std::string& remotePath, const OutboxEntry* entry, std::string* error);
    // Whether the final name `remotePath` was given and then found taken.
    bool FoundTaken(const std::string& remotePath) const;

    // The upload locks named and not forgotten since, in the order named.
    const std::vector<std::string>& Locks() const { return locks_; }
    // Names the lock folder `name` (on disk before it returns), before the
    // MKD that makes it. False (nothing changed) when it cannot be stored.
    bool NameLock(const std::string& name, std::string* error);
    // Forgets the locks `names` (on disk before it returns): each removed
    // from the server, shown absent there, or refused by the MKD that was to
    // make it.
    bool ForgetLocks(const std::vector<std::string>& names, std::string* error);

    // The proof files named and not forgotten since ("Data/1234567-12091030.LOG-proof.part"),
    // in the order named.
    const std::vector<std::string>& Proofs() const { return proofs_; }
    // Names the proof file `path` (on disk before it returns), before the
    // command that makes it (its STOR, or the rename onto it). False
    // (nothing changed) when it cannot be stored.
    bool NameProof(const std::string& path, std::string* error);
    // Forgets the proof files `paths` (on disk before it returns): each
    // removed from the server or shown absent there.
    bool ForgetProofs(const std::vector<std::string>& paths, std::string* error);

    const std::string& Path() const { return path_; }

    struct GivenName {
        std::string path, minute;
        bool taken = false;
    };

private:
    bool Save(const std::vector<OutboxEntry>& entries, const std::vector<GivenName>& given,
              const std::vector<std::string>& locks, const std::vector<std::string>& proofs, std::string* error);
    // The lists of names made on the server (the locks, the proof files):
    // one named or some forgotten, on disk before the list changes.
    bool SaveNames(std::vector<std::string> Outbox::*list, std::vector<std::string> names, std::string* error);
    bool Name(std::vector<std::string> Outbox::*list, const std::string& what, const std::string& name,
              std::string* error);
    bool Forget(std::vector<std::string> Outbox::*list, const std::vector<std::string>& names, std::string* error);

    std::string path_;
    std::vector<OutboxEntry> entries_;
    std::vector<GivenName> given_;
    std::vector<std::string> locks_;
    std::vector<std::string> proofs_;
};

// The outbox file of a terminal: gFilesPath & ".OUT".
std::string Outbox_Path(const std::string& filesPath);

// The name an upload of the terminal of `filesPath` is put under before it is
// renamed to `finalName` ("1234567-12091430.TRA.part"): no back-office
// pattern (by extension) matches it, and two registers on one account never
// put to the same temporary name, even in the same minute.
std::string Outbox_TemporaryName(const std::string& filesPath, const std::string& finalName);

}  // namespace tarvo
