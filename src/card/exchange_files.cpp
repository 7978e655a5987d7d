/*
 * Runs the file exchange with the card-authorisation program in one folder. Lock_Take holds an
 * exclusive, non-waiting flock on ".LCK" through the descriptor kept in lockFd_ until Lock_Release
 * or the destructor. Request_Write creates a new ".TMP", writes all of it, flushes it and renames
 * it onto ".REQ", so a reader sees either no request or a whole one. Answer_Present and
 * Answer_Read look at ".ANS" and take its first line. Remove deletes one file and counts an absent
 * one as removed.
 */
#include "card/exchange_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"

namespace tarvo::card {

namespace {

// Reads errno, so it has to be called right after the failing call and before anything that can
// change errno; Lock_Take builds its message before close for this reason.
std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

ExchangeFiles::ExchangeFiles(std::string requestFolder) : folder_(std::move(requestFolder)) {}

ExchangeFiles::~ExchangeFiles() { Lock_Release(); }

ExchangeFiles::Lock ExchangeFiles::Lock_Take(std::string& error) {
    // A lock already held returns Taken without opening a second descriptor, so a single
    // Lock_Release frees it.
    if (lockFd_ >= 0) return Lock::Taken;
    std::error_code ec;
    // A failure here is not reported on its own; a missing folder shows up as the open failure
    // below.
    std::filesystem::create_directories(folder_, ec);
    const std::string path = Path(".LCK");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Why("cannot open " + path);
        return Lock::Failed;
    }
    // LOCK_NB fails at once instead of waiting: EWOULDBLOCK means another holder (Busy), any other
    // error is Failed. The lock lasts as long as lockFd_ stays open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        error = Why("cannot lock " + path);
        ::close(fd);
        return busy ? Lock::Busy : Lock::Failed;
    }
    lockFd_ = fd;
    return Lock::Taken;
}

void ExchangeFiles::Lock_Release() {
    // Does nothing when no lock is held, so the destructor can call it after an explicit release.
    if (lockFd_ < 0) return;
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
}

ExchangeFiles::Write ExchangeFiles::Request_Write(const std::string& line, std::string& error) {
    const std::string tmp = Path(".TMP"), req = Path(".REQ");
    // Only a file created here is written: whatever stands at the name (a
    // file left by a crash, a link) is removed first; unlink never follows a link.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
        error = Why("cannot remove " + tmp);
        return Write::NotWritten;
    }
    // Together with the unlink above, O_EXCL makes sure the file is a new one; if anything appears
    // at the name in between, the create fails.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Why("cannot create " + tmp);
        return Write::NotWritten;
    }
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    bool ok = true;
    // write can take fewer bytes than offered, so the loop carries on from `done` until the whole
    // line is written; EINTR is retried.
    while (ok && done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Why("cannot write " + tmp);
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    // Flushed before the rename, so the contents are on disk before the ".REQ" name appears.
    if (ok && ::fsync(fd) != 0) {
        error = Why("cannot flush " + tmp);
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        return Write::NotWritten;
    }
    ::unlink(req.c_str());  // a request left in place; a missing one is no error
    // A rename within one folder swaps the name in a single step. On failure the ".TMP" is removed
    // and NotRenamed tells the caller the request was written but never handed over.
    if (::rename(tmp.c_str(), req.c_str()) != 0) {
        error = Why("cannot rename " + tmp + " to " + req);
        ::unlink(tmp.c_str());
        return Write::NotRenamed;
    }
    SyncFolderOf(req);
    return Write::HandedOver;
}

bool ExchangeFiles::Answer_Present() const {
    struct stat st;
    // lstat does not follow links, so a link or any other entry at the name counts as present.
    return ::lstat(Path(".ANS").c_str(), &st) == 0;
}

ExchangeFiles::Read ExchangeFiles::Answer_Read(std::string& line) const {
    line.clear();
    const std::string path = Path(".ANS");
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Read::NotOpened;
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return Read::NotRead;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Stops at the first CR or LF, or once more than 65536 bytes are gathered; a file with
        // neither is read to its end.
        if (text.find_first_of("\r\n") != std::string::npos || text.size() > 65536) break;
    }
    ::close(fd);
    // Example: "A|B\r\nC" gives "A|B". With no line end, npos keeps the whole text. An empty file
    // still returns Line, with an empty line.
    line = text.substr(0, text.find_first_of("\r\n"));
    return Read::Line;
}

bool ExchangeFiles::Remove(const char* extension) const {
    const std::string path = Path(extension);
    // errno is checked only when unlink failed; any error other than ENOENT returns false.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return false;
}

}  // namespace tarvo::card
