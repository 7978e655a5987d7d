#include "transfer/upload_delivery.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "transfer/upload_life.h"

namespace tarvo {

namespace {

std::string Two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n % 100);
    return b;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// What stands before the time stamp of a final name ("Dejavoo-") and its
// extension.
void SplitFinalName(const std::string& finalName, std::string& prefix, std::string& extension) {
    const auto dot = finalName.rfind('.');
    if (dot == std::string::npos) {
        prefix.clear();
        extension.clear();
        return;
    }
    prefix = dot >= 8 ? finalName.substr(0, dot - 8) : std::string();
    extension = finalName.substr(dot + 1);
}

// A rename's result that says no rename was made: refused by the server
// (RNFR or RNTO), or never sent. A result with no answer (a dropped line, a
// time-out) may hide one made.
bool NoRenameMade(const FtpResult& r) {
    return r.status == FtpStatus::Refused || r.status == FtpStatus::NotFound || r.status == FtpStatus::BadName;
}

Delivery Fail(const FtpResult& r) { return {DeliveryOutcome::Failed, r.text}; }

// The entry's file is on the server under its final name: Sent.
Delivery Delivered(Outbox& outbox, OutboxEntry e) {
    e.state = OutboxState::Sent;
    std::string error;
    if (!outbox.Store(e, &error)) return {DeliveryOutcome::Failed, error};
    return {DeliveryOutcome::Sent, ""};
}

// Renames the temporary file onto a free final name from `now` on; the
// entry says Sent (with that name) only once the rename is done. FinalNames
// records the rename asked before its RNFR, and a refusal of it.
// With `gone`, for a temporary an earlier session left: set when the
// rename's RNFR and another question show the temporary is not there
// (FtpClient::Rename's NotFound).
Delivery RenameIntoPlace(FinalNames& names, Outbox& outbox, OutboxEntry e, const std::string& folder,
                         const LocalTime& now, bool* gone = nullptr) {
    std::string prefix, extension, chosen;
    SplitFinalName(e.finalName, prefix, extension);
    FtpResult r = names.Rename(folder, e.tempName, prefix, extension, now, chosen, &e);
    if (r.status == FtpStatus::Taken) return {DeliveryOutcome::Waiting, r.text};
    if (gone) *gone = r.status == FtpStatus::NotFound;
    if (!r.ok()) return Fail(r);
    e.finalName = chosen;
    e.state = OutboxState::Sent;
    std::string error;
    if (!outbox.Store(e, &error)) return {DeliveryOutcome::Failed, error};
    return {DeliveryOutcome::Sent, ""};
}

// The small file a session stores beside a temporary a stop left, to show
// which questions answer for files in that folder ("1234567-12091030.TRA.part"
// -> "1234567-12091030.TRA-proof.part").
std::string ProofName(const std::string& tempName) {
    const std::string part = ".part";
    const bool suffixed = tempName.size() > part.size() && tempName.ends_with(part);
    return tempName.substr(0, suffixed ? tempName.size() - part.size() : tempName.size()) + "-proof" + part;
}

// Removes the proof file `path` and forgets it once removed or shown
// absent; one that cannot be removed stays named, for the end of the
// session (Upload_RemoveProofs) or the next one. `moved`: the proof name the
// file was renamed away from, gone already.
void RemoveProof(FtpClient& ftp, Outbox& outbox, const std::string& path, const std::string& moved = {}) {
    std::vector<std::string> gone;
    if (!moved.empty()) gone.push_back(moved);
    const FtpResult r = ftp.Delete(path);
    if (r.ok() || r.status == FtpStatus::NotFound) gone.push_back(path);
    std::string error;
    outbox.ForgetProofs(gone, &error);
}

// Whether `path` ("Data/1234567-12091030.LOG.part") is the temporary of an
// entry of the outbox: a name given up for removal and put again since.
bool TemporaryOfAnEntry(const Outbox& outbox, const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const OutboxEntry& e : outbox.Entries())
        if (e.state != OutboxState::Sent && e.tempName == name) return true;
    return false;
}

// What the size of a file of the register's own says of it.
TemporarySeen SeenBySize(const FtpResult& r, std::int64_t size, std::int64_t put) {
    if (!r.ok()) return TemporarySeen::Unknown;
    return size == put ? TemporarySeen::Whole : TemporarySeen::Short;
}

// Carries out the step decided for a Put entry: the delivery, or none when
// the file is to be put again from the start. `why`: what the questions
// asked so far said, for a failure's text.
std::optional<Delivery> TakeStep(UploadStep step, FinalNames& names, Outbox& outbox, OutboxEntry e,
                                 const std::string& folder, const LocalTime& now, const std::string& why) {
    switch (step) {
    case UploadStep::Delivered: return Delivered(outbox, e);
    case UploadStep::PutAgain: return std::nullopt;
    case UploadStep::Rename: return RenameIntoPlace(names, outbox, e, folder, now);
    case UploadStep::Wait: break;
    }
    return Delivery{DeliveryOutcome::Failed, why};
}

// A Put entry whose rename was asked and its answer never came, its
// temporary not shown there by its size (SIZE refused it, or said "not
// there": one answer is no proof). Its final name shown there with the size
// put (given under the minute's lock and not found taken) is the rename
// made; else the temporary is gone only when two questions shown to answer
// for files in the folder say so, shown by a file of this session's or,
// with none, a small file of its own stored, asked and removed here (named
// in the outbox before it is stored, and the name it is renamed to before
// the rename, so that the next session removes what a stop leaves); where
// one question alone tells, the rename's own RNFR is the second. The
// answers go into Upload_Decide. A proof the server will not store leaves
// the entry as it is (`unproven`), to be settled once the session's other
// files are stored in the folder. None when it is to be put again.
std::optional<Delivery> SettleLeftover(FtpClient& ftp, FinalNames& names, Outbox& outbox, OutboxEntry e,
                                       const std::string& folder, const LocalTime& now, const FtpResult& first) {
    const UploadStage stage = Upload_Stage(e);
    const std::string temp = InFolder(folder, e.tempName);
    UploadAnswers a;
    a.finalTaken = outbox.FoundTaken(InFolder(folder, e.finalName));
    if (!a.finalTaken) {
        std::int64_t finalSize = -1;
        a.finalShown = ftp.Size(InFolder(folder, e.finalName), finalSize, true).ok() && finalSize == e.size;
        if (a.finalShown) {
            ftp.Own(InFolder(folder, e.finalName));
            return Delivered(outbox, e);
        }
    }
    std::string proof;
    if (!ftp.KnowsFileIn(folder)) {
        proof = InFolder(folder, ProofName(e.tempName));
        std::string error;
        if (!outbox.NameProof(proof, &error)) return Delivery{DeliveryOutcome::Failed, first.text + "; " + error};
        const std::string bytes = "proof\r\n";
        FtpResult made = ftp.PutBytes(bytes, proof);
        std::int64_t size = -1;
        if (made.ok()) made = ftp.Size(proof, size, true);
        if (made.ok() && size != static_cast<std::int64_t>(bytes.size()))
            made = {FtpStatus::Failed, "the server kept " + std::to_string(size) + " bytes of " + proof};
        if (!made.ok()) {
            RemoveProof(ftp, outbox, proof);
            Delivery d{DeliveryOutcome::Failed, first.text + "; " + made.text};
            d.unproven = true;
            return d;
        }
        ftp.Own(proof);
    }
    bool gone = false;
    const FtpResult looked = ftp.Gone(temp, gone);
    if (!proof.empty()) {
        // One question alone could tell (a drop box answers SIZE only): the
        // rename's RNFR, shown by renaming the file of its own, is the
        // second one below.
        std::string moved;
        if (looked.status == FtpStatus::Failed) {
            const std::string renamed = InFolder(folder, ProofName(ProofName(e.tempName)));
            // Named before the rename makes it; one a stop left there (a
            // name of this register's own temporary) would hold the rename
            // back.
            std::string error;
            if (outbox.NameProof(renamed, &error) && ftp.RemoveIfThere(renamed).ok() &&
                ftp.Rename(proof, renamed).ok()) {
                moved = proof;
                proof = renamed;
            }
        }
        RemoveProof(ftp, outbox, proof, moved);
    }
    std::string why = first.text + "; " + looked.text;
    if (looked.ok() && gone) {
        a.temporary = TemporarySeen::Gone;
    } else if (looked.ok()) {
        // There after all: its size asked again (the refusal may have been
        // the server's once).
        std::int64_t size = -1;
        const FtpResult r = ftp.Size(temp, size, true);
        if (!r.ok()) return Fail(r);
        a.temporary = SeenBySize(r, size, e.size);
    } else if (looked.status != FtpStatus::Failed) {
        return Delivery{DeliveryOutcome::Failed, why};
    }
    UploadStep step = Upload_Decide(stage, a);
    if (a.temporary == TemporarySeen::Whole) {
        // Its own file, whole: the rename asked before was not made.
        ftp.Own(temp);
        e.rename = OutboxRename::NotAsked;
    }
    if (step != UploadStep::Rename || a.temporary != TemporarySeen::Unknown)
        return TakeStep(step, names, outbox, e, folder, now, why);
    // One question at most said gone: the rename's RNFR may be the second.
    bool renamedBefore = false;
    Delivery d = RenameIntoPlace(names, outbox, e, folder, now, &renamedBefore);
    if (renamedBefore) {
        a.temporary = TemporarySeen::Gone;
        return TakeStep(Upload_Decide(stage, a), names, outbox, e, folder, now, why);
    }
    if (d.outcome == DeliveryOutcome::Failed) d.text = why + "; " + d.text;
    return d;
}

}  // namespace

std::string UploadName(const LocalTime& now, const std::string& extension) {
    return Two(now.month) + Two(now.day) + Two(now.hour) + Two(now.minute) + "." + extension;
}

LocalTime MinutesLater(const LocalTime& t, int minutes) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute + minutes;
    tm.tm_sec = t.second;
    // As a count of seconds without time zone: no summer-time step between.
    const std::time_t at = ::timegm(&tm);
    std::tm out{};
    ::gmtime_r(&at, &out);
    LocalTime later = t;
    later.year = out.tm_year + 1900;
    later.month = out.tm_mon + 1;
    later.day = out.tm_mday;
    later.hour = out.tm_hour;
    later.minute = out.tm_min;
    return later;
}

std::string UploadLockName(const LocalTime& t) {
    return "upload-lock-" + Two(t.month) + Two(t.day) + Two(t.hour) + Two(t.minute);
}

std::string MinuteStamp(const LocalTime& t) { return DateText(t) + TimeText(t); }

FinalNames::FinalNames(FtpClient& ftp, Outbox* outbox) : ftp_(ftp), outbox_(outbox) {
    if (outbox_) left_ = outbox_->Locks();
}

bool FinalNames::Hold(const LocalTime& minute, FtpResult& failure) {
    if (mode_ == Mode::WithoutLocks) return true;
    const std::string lock = UploadLockName(minute);
    if (std::find(held_.begin(), held_.end(), lock) != held_.end()) return true;
    if (std::find(passed_.begin(), passed_.end(), lock) != passed_.end()) return false;
    if (mode_ == Mode::NotMade) {
        // Once no question could tell, none will for the next minutes.
        failure = {FtpStatus::Refused, why_};
        return false;
    }
    if (!outbox_) {
        failure = {FtpStatus::LocalFile, "the upload lock " + lock + " cannot be named in the outbox"};
        return false;
    }
    // A lock a stop left is this register's own (the outbox named it before
    // its MKD, and no other session of this register runs): removed first,
    // then made again as any other. Never taken as held on a server's word
    // that a folder is there: some say so of any name.
    bool left = std::find(left_.begin(), left_.end(), lock) != left_.end();
    if (left && ftp_.RemoveFolder(lock).ok()) {
        left_.erase(std::remove(left_.begin(), left_.end(), lock), left_.end());
        left = false;
    }
    FtpResult refused;
    std::string unsure;  // why the last question could not tell
    // Twice: a lock gone between the refused MKD and the question was
    // another session's, released meanwhile.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Named before it is made: a stop after the MKD leaves a lock the
        // next session knows for its own and removes.
        std::string error;
        if (!outbox_->NameLock(lock, &error)) {
            failure = {FtpStatus::LocalFile, error};
            return false;
        }
        refused = ftp_.MakeFolder(lock);
        if (refused.ok()) {
            held_.push_back(lock);
            return true;
        }
        if (refused.status != FtpStatus::Refused) {
            // The MKD may have been made (its reply lost to a dropped line):
            // the lock stays named, and is this register's own to remove, as
            // one a stop left, with the session's locks or before its
            // minute's next MKD.
            if (std::find(left_.begin(), left_.end(), lock) == left_.end()) left_.push_back(lock);
            failure = refused;
            return false;
        }
        // Not made: unless a stop left it, the lock is not this register's
        // to remove, and the outbox forgets it before anything else.
        if (!left && !outbox_->ForgetLocks({lock}, &error)) {
            failure = {FtpStatus::LocalFile, error};
            return false;
        }
        // The folder is there (another session's, or one a stop left), or
        // the server will not make it: asked of the lock's own name (a
        // listing of the folder may have been cut short before it), and
        // taken as absent only from an answer the server has shown it gives.
        bool there = false;
        const FtpResult looked = ftp_.FolderThere(lock, there);
        if (!looked.ok()) {
            if ((looked.status == FtpStatus::Refused || looked.status == FtpStatus::Failed) && ftp_.Connected() &&
                ftp_.Stopped().empty()) {
                // Nothing says whether it is there: asked to make it once
                // more (another session's may have gone meanwhile).
                unsure = looked.text;
                continue;
            }
            failure = {looked.status, refused.text + "; " + looked.text};
            return false;
        }
        if (there) {
            passed_.push_back(lock);
            passedReplies_.push_back(refused.reply.empty() ? refused.text : "\"" + refused.reply + "\"");
            if (firstRefusal_.empty())
                firstRefusal_ = "the server answered " +
                                (refused.reply.empty() ? refused.text : "\"" + refused.reply + "\"") + " to MKD " +
                                lock;
            return false;
        }
        unsure.clear();
    }
    if (!unsure.empty()) {
        // Not made, and nothing says it is not there: no file goes without it.
        const std::string said = refused.reply.empty() ? refused.text : "\"" + refused.reply + "\"";
        mode_ = Mode::NotMade;
        why_ = "the upload lock " + lock + " could not be made: the server answered " + said +
               " and no answer of its tells whether the lock is there; nothing sent without it";
        failure = {FtpStatus::Refused, why_ + " (" + unsure + ")"};
        return false;
    }
    mode_ = Mode::WithoutLocks;
    why_ = lock + ": \"" + (refused.reply.empty() ? refused.text : refused.reply) + "\"";
    return true;
}

FtpResult FinalNames::Rename(const std::string& folder, const std::string& from, const std::string& prefix,
                             const std::string& extension, const LocalTime& at, std::string& chosen,
                             const OutboxEntry* entry) {
    bool anyHeld = false;
    for (int k = 0; k < kMinutesTried; ++k) {
        const LocalTime minute = MinutesLater(at, k);
        const std::string name = prefix + UploadName(minute, extension);
        // A name this register gave already, whether or not the server
        // still shows it.
        if (outbox_ && outbox_->Given(InFolder(folder, name))) continue;
        FtpResult failure;
        if (!Hold(minute, failure)) {
            if (!failure.ok()) return failure;
            continue;
        }
        anyHeld = true;
        OutboxEntry reserved;
        if (entry) {
            reserved = *entry;
            reserved.finalName = name;
        }
        if (outbox_) {
            // On disk before the rename: after a crash the name is known
            // given, and the entry names the file the rename may make.
            std::string error;
            if (!outbox_->Give(InFolder(folder, name), MinuteStamp(minute), entry ? &reserved : nullptr, &error))
                return {FtpStatus::LocalFile, error};
        }
        // The rename recorded as asked, its answer not come, only once the
        // name is shown free and right before its RNFR: a line cut before
        // then leaves the entry saying no rename was asked, and a temporary
        // found gone after is put again, never taken for renamed.
        auto asking = [&]() -> FtpResult {
            if (!outbox_ || !entry || reserved.rename == OutboxRename::Unanswered) return {};
            OutboxEntry asked = reserved;
            asked.rename = OutboxRename::Unanswered;
            std::string error;
            if (!outbox_->Store(asked, &error)) return {FtpStatus::LocalFile, error};
            return {};
        };
        FtpResult r = ftp_.Rename(InFolder(folder, from), InFolder(folder, name), asking);
        if (r.status == FtpStatus::Taken) {
            // Another's file: never to be taken for this one's after a stop.
            // No RNFR went: the entry as it was.
            std::string error;
            if (outbox_ && !outbox_->MarkTaken(InFolder(folder, name), entry, &error))
                return {FtpStatus::LocalFile, error};
            continue;
        }
        if (outbox_ && entry && NoRenameMade(r)) {
            // The server refused it (or it was never sent): no rename made.
            // A rename of an earlier session left unanswered stays so: this
            // refusal says nothing of it.
            OutboxEntry back = *entry;
            if (back.rename != OutboxRename::Unanswered) back.rename = OutboxRename::Refused;
            std::string error;
            if (!outbox_->Store(back, &error)) r.text += "; " + error;
        }
        if (r.ok()) chosen = name;
        return r;
    }
    std::string text = "rename \"" + InFolder(folder, from) + "\": no free name of " + prefix +
                       UploadName(at, extension) + " and the " + std::to_string(kMinutesTried - 1) + " minutes after";
    if (!anyHeld && !firstRefusal_.empty()) {
        // Every minute passed over on a refused MKD: the server may say a
        // folder is there that it would not make (a step into any name
        // succeeds on some servers).
        mode_ = Mode::NotMade;
        why_ = "the upload lock could not be made: " + firstRefusal_ +
               " yet says a folder of that name is there, and so for each minute tried; nothing sent without "
               "a lock";
        text += "; " + why_;
        // Nothing shown holds those locks: the server would not make them.
        for (std::size_t i = 0; i < passed_.size(); ++i)
            if (std::find(unmade_.begin(), unmade_.end(), passed_[i]) == unmade_.end()) {
                unmade_.push_back(passed_[i]);
                unmadeReplies_.push_back(passedReplies_[i]);
            }
    }
    return {FtpStatus::Taken, text};
}

std::vector<std::string> FinalNames::PassedOver() const {
    std::vector<std::string> held;
    for (const std::string& lock : passed_)
        if (std::find(unmade_.begin(), unmade_.end(), lock) == unmade_.end()) held.push_back(lock);
    return held;
}

std::vector<std::string> FinalNames::NotMade() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < unmade_.size(); ++i) out.push_back(unmade_[i] + ": " + unmadeReplies_[i]);
    return out;
}

FtpResult FinalNames::Release() {
    FtpResult out;
    // Each lock forgotten as soon as its removal is confirmed (or its
    // absence shown by two answers), so that a stop in the loop loses none
    // of the work done; one whose removal cannot be shown stays named, for
    // the next session.
    auto forget = [&](const std::string& lock) {
        std::string error;
        if (outbox_ && !outbox_->ForgetLocks({lock}, &error) && out.ok()) out = {FtpStatus::LocalFile, error};
    };
    // The locks a stop left first, while the session's own still stand
    // beside them: one of those shows which answer about a folder there is
    // sure. A refused RMD is no proof the lock is gone; its 550 is one
    // answer only where an RMD has removed a folder in the same parent on
    // this connection. A lock RMD refused before any had (a lock whose
    // removal a stop cut off before the outbox forgot it, on a server where
    // only a step tells of folders) and whose step has said 550 waits for
    // the first removal there, then is asked once more, the step's answer
    // kept.
    struct Waiting {
        std::string lock;
        FtpKnowledge::Absence heard;
        FtpResult refused;
    };
    std::vector<Waiting> waiting;
    using Verdict = FtpKnowledge::Absence::Verdict;
    auto removedIn = [&](const std::string& parent) {
        for (auto w = waiting.begin(); w != waiting.end();) {
            if (Ftp_ParentOf(w->lock) != parent) {
                ++w;
                continue;
            }
            const FtpResult r = ftp_.RemoveFolder(w->lock, &w->heard);
            if (r.ok() || w->heard.Now() == Verdict::Gone)
                forget(w->lock);
            else if (out.ok())
                out = r;
            w = waiting.erase(w);
        }
    };
    for (const std::string& lock : left_) {
        if (std::find(held_.begin(), held_.end(), lock) != held_.end()) continue;
        FtpKnowledge::Absence heard;
        const FtpResult r = ftp_.RemoveFolder(lock, &heard);
        if (r.ok()) {
            forget(lock);
            removedIn(Ftp_ParentOf(lock));
            continue;
        }
        if (r.status == FtpStatus::Refused) ftp_.FolderGone(lock, heard);
        if (heard.Now() == Verdict::Gone)
            forget(lock);
        else if (heard.Now() == Verdict::Unsure && heard.NotThereCount() == 1 &&
                 !heard.Counted(FtpKnowledge::Question::Removal))
            waiting.push_back({lock, heard, r});
        else if (out.ok())
            out = r;
    }
    for (const std::string& lock : held_) {
        FtpResult r = ftp_.RemoveFolder(lock);
        if (r.ok()) {
            forget(lock);
            removedIn(Ftp_ParentOf(lock));
        } else if (out.ok()) {
            out = r;
        }
    }
    // No removal beside them: each stays named for the next session.
    for (const Waiting& w : waiting)
        if (out.ok()) out = w.refused;
    held_.clear();
    left_.clear();
    return out;
}

FtpResult Upload_RemoveProofs(FtpClient& ftp, Outbox& outbox) {
    FtpResult out;
    // Copied: each proof is forgotten (the outbox written) as soon as its
    // removal is confirmed.
    const std::vector<std::string> proofs = outbox.Proofs();
    for (const std::string& proof : proofs) {
        // A temporary named for removal whose name an entry has put again
        // since is that entry's now, and settled with it.
        if (TemporaryOfAnEntry(outbox, proof)) continue;
        // A refused DELE is no removal: Delete says NotFound only on two
        // answers that it is not there.
        const FtpResult r = ftp.Delete(proof);
        std::string error;
        if (r.ok() || r.status == FtpStatus::NotFound) {
            if (!outbox.ForgetProofs({proof}, &error) && out.ok()) out = {FtpStatus::LocalFile, error};
        } else if (out.ok()) {
            out = r;
        }
    }
    return out;
}

Delivery Upload_Deliver(FtpClient& ftp, FinalNames& names, Outbox& outbox, const std::string& kind,
                        const std::string& localPath, const std::string& folder, const LocalTime& now) {
    auto found = outbox.Find(kind);
    if (!found) return {DeliveryOutcome::Dropped, "no outbox entry for " + kind};
    OutboxEntry e = *found;
    std::string error;
    const UploadStage stage = Upload_Stage(e);
    if (stage == UploadStage::Renamed) return {DeliveryOutcome::Sent, ""};

    if (stage != UploadStage::Built) {
        std::int64_t size = -1;
        const FtpResult r = ftp.Size(InFolder(folder, e.tempName), size, true);
        UploadAnswers a;
        a.temporary = SeenBySize(r, size, e.size);
        if (a.temporary == TemporarySeen::Whole) {
            // Its own file, whole: SIZE has shown it answers for the folder,
            // and a rename asked before was not made.
            ftp.Own(InFolder(folder, e.tempName));
            e.rename = OutboxRename::NotAsked;
        }
        std::optional<Delivery> d;
        if (a.temporary == TemporarySeen::Unknown && Upload_SettleAsksMore(stage))
            d = SettleLeftover(ftp, names, outbox, e, folder, now, r);
        else
            d = TakeStep(Upload_Decide(stage, a), names, outbox, e, folder, now, r.text);
        if (d) return *d;
        // There but not whole, or gone with no rename made: put again from
        // the start.
        e.state = OutboxState::Built;
    }

    // Built: the whole file goes up again under the temporary name.
    struct stat st;
    if (::stat(localPath.c_str(), &st) != 0 || st.st_size != e.size) {
        // The temporary stays the register's own until its removal is
        // confirmed: named for removal before its entry goes, so that a
        // refused DELE or a stop never leaves it on the server unnamed.
        const std::string temp = InFolder(folder, e.tempName);
        if (!outbox.NameProof(temp, &error)) return {DeliveryOutcome::Failed, error};
        if (!outbox.Remove(kind, &error)) return {DeliveryOutcome::Failed, error};
        RemoveProof(ftp, outbox, temp);
        return {DeliveryOutcome::Dropped, "the upload file " + localPath + " is not the one built; built again"};
    }
    // A stale temporary file (a put cut short) goes first.
    FtpResult gone = ftp.RemoveIfThere(InFolder(folder, e.tempName));
    if (!gone.ok() && gone.status != FtpStatus::NotFound) return Fail(gone);
    FtpResult put = ftp.Put(localPath, InFolder(folder, e.tempName));
    if (!put.ok()) return Fail(put);
    std::int64_t size = -1;
    FtpResult checked = ftp.Size(InFolder(folder, e.tempName), size, true);
    if (!checked.ok()) return Fail(checked);
    if (size != e.size)
        return {DeliveryOutcome::Failed, "the server kept " + std::to_string(size) + " bytes of " + e.tempName + ", " +
                                             std::to_string(e.size) + " sent"};
    e.state = OutboxState::Put;
    e.rename = OutboxRename::NotAsked;
    if (!outbox.Store(e, &error)) return {DeliveryOutcome::Failed, error};
    return RenameIntoPlace(names, outbox, e, folder, now);
}

}  // namespace tarvo
