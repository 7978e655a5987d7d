#include "transfer/upload_delivery.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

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

Delivery Fail(const FtpResult& r) { return {DeliveryOutcome::Failed, r.text}; }

// Renames the temporary file onto a free final name from `now` on; the
// entry says Sent (with that name) only once the rename is done.
Delivery RenameIntoPlace(FinalNames& names, Outbox& outbox, OutboxEntry e, const std::string& folder,
                         const LocalTime& now) {
    std::string prefix, extension, chosen;
    SplitFinalName(e.finalName, prefix, extension);
    FtpResult r = names.Rename(folder, e.tempName, prefix, extension, now, chosen);
    if (r.status == FtpStatus::Taken) return {DeliveryOutcome::Waiting, r.text};
    if (!r.ok()) return Fail(r);
    e.finalName = chosen;
    e.state = OutboxState::Sent;
    std::string error;
    if (!outbox.Store(e, &error)) return {DeliveryOutcome::Failed, error};
    return {DeliveryOutcome::Sent, ""};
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

bool FinalNames::Hold(const LocalTime& minute, FtpResult& failure) {
    if (!withoutLocks_.empty()) return true;
    const std::string lock = UploadLockName(minute);
    if (std::find(held_.begin(), held_.end(), lock) != held_.end()) return true;
    if (std::find(passed_.begin(), passed_.end(), lock) != passed_.end()) return false;
    FtpResult refused;
    // Twice: a lock gone between the refused MKD and the question was
    // another session's, released meanwhile.
    for (int attempt = 0; attempt < 2; ++attempt) {
        refused = ftp_.MakeFolder(lock);
        if (refused.ok()) {
            held_.push_back(lock);
            return true;
        }
        if (refused.status != FtpStatus::Refused) {
            failure = refused;
            return false;
        }
        // The folder is there (another session's, or one a stop left), or
        // the server will not make it: asked of the lock's own name (a
        // listing of the folder may have been cut short before it), and
        // taken as absent only from an answer the server has shown it gives.
        bool there = false;
        const FtpResult looked = ftp_.FolderThere(lock, there);
        if (!looked.ok()) {
            failure = {looked.status, refused.text + "; " + looked.text};
            return false;
        }
        if (there) {
            passed_.push_back(lock);
            return false;
        }
    }
    withoutLocks_ = lock + ": \"" + (refused.reply.empty() ? refused.text : refused.reply) + "\"";
    return true;
}

FtpResult FinalNames::Rename(const std::string& folder, const std::string& from, const std::string& prefix,
                             const std::string& extension, const LocalTime& at, std::string& chosen) {
    for (int k = 0; k < kMinutesTried; ++k) {
        const LocalTime minute = MinutesLater(at, k);
        FtpResult failure;
        if (!Hold(minute, failure)) {
            if (!failure.ok()) return failure;
            continue;
        }
        const std::string name = prefix + UploadName(minute, extension);
        FtpResult r = ftp_.Rename(InFolder(folder, from), InFolder(folder, name));
        if (r.status == FtpStatus::Taken) continue;
        if (r.ok()) chosen = name;
        return r;
    }
    return {FtpStatus::Taken, "rename \"" + InFolder(folder, from) + "\": no free name of " + prefix +
                                  UploadName(at, extension) + " and the " + std::to_string(kMinutesTried - 1) +
                                  " minutes after"};
}

FtpResult FinalNames::Release() {
    FtpResult out;
    for (const std::string& lock : held_) {
        FtpResult r = ftp_.RemoveFolder(lock);
        if (!r.ok() && out.ok()) out = r;
    }
    held_.clear();
    return out;
}

Delivery Upload_Deliver(FtpClient& ftp, FinalNames& names, Outbox& outbox, const std::string& kind,
                        const std::string& localPath, const std::string& folder, const LocalTime& now) {
    auto found = outbox.Find(kind);
    if (!found) return {DeliveryOutcome::Dropped, "no outbox entry for " + kind};
    OutboxEntry e = *found;
    std::string error;
    if (e.state == OutboxState::Sent) return {DeliveryOutcome::Sent, ""};

    if (e.state == OutboxState::Put) {
        std::int64_t size = -1;
        FtpResult r = ftp.Size(InFolder(folder, e.tempName), size);
        if (r.ok() && size == e.size) return RenameIntoPlace(names, outbox, e, folder, now);
        if (r.status != FtpStatus::NotFound) {
            // Nothing sure (a size refused, no sure answer whether the
            // name is there): the entry stays Put for the next session, the
            // server's words logged.
            if (!r.ok()) return Fail(r);
            // There but not whole: put again from the start.
            e.state = OutboxState::Built;
        } else {
            // The server says the temporary name is not there: the rename
            // was done; the crash came before Sent was recorded.
            e.state = OutboxState::Sent;
            if (!outbox.Store(e, &error)) return {DeliveryOutcome::Failed, error};
            return {DeliveryOutcome::Sent, ""};
        }
    }

    // Built: the whole file goes up again under the temporary name.
    struct stat st;
    if (::stat(localPath.c_str(), &st) != 0 || st.st_size != e.size) {
        ftp.Delete(InFolder(folder, e.tempName));
        if (!outbox.Remove(kind, &error)) return {DeliveryOutcome::Failed, error};
        return {DeliveryOutcome::Dropped, "the upload file " + localPath + " is not the one built; built again"};
    }
    // A stale temporary file (a put cut short) goes first.
    FtpResult gone = ftp.RemoveIfThere(InFolder(folder, e.tempName));
    if (!gone.ok() && gone.status != FtpStatus::NotFound) return Fail(gone);
    FtpResult put = ftp.Put(localPath, InFolder(folder, e.tempName));
    if (!put.ok()) return Fail(put);
    std::int64_t size = -1;
    FtpResult checked = ftp.Size(InFolder(folder, e.tempName), size);
    if (!checked.ok()) return Fail(checked);
    if (size != e.size)
        return {DeliveryOutcome::Failed, "the server kept " + std::to_string(size) + " bytes of " + e.tempName + ", " +
                                             std::to_string(e.size) + " sent"};
    e.state = OutboxState::Put;
    if (!outbox.Store(e, &error)) return {DeliveryOutcome::Failed, error};
    return RenameIntoPlace(names, outbox, e, folder, now);
}

}  // namespace tarvo
