/*
 * Writes saved index files and opens them again. IndexFileWriter streams fixed-length records
 * through a FileCommit after a zeroed 128-byte header, and writes the real header at offset 0 only
 * at Commit, once the count and body checksum are known. IndexFile_Open checks the header in a
 * fixed order and returns the first failing verdict: magic, header checksum, version and record
 * length, terminal, source, size, then body checksum. The body check can instead run on
 * IndexBodyCheck's thread over a duplicated descriptor, and Passed takes its verdict before a
 * search.
 */
#include "data/index_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace tarvo {
namespace {

constexpr char kMagic[8] = {'T', 'R', 'V', 'I', 'N', 'D', 'E', 'X'};
constexpr std::uint32_t kVersion = 1;
// The checksum field at 96 and the zero tail after it are outside this span, so the checksum can
// be stored without changing what it covers.
constexpr std::size_t kSummed = 96;  // header bytes under the header checksum

void Put64(std::string& h, std::size_t at, std::uint64_t v) { std::memcpy(&h[at], &v, 8); }
void Put32(std::string& h, std::size_t at, std::uint32_t v) { std::memcpy(&h[at], &v, 4); }
std::uint64_t Get64(const std::string& h, std::size_t at) {
    std::uint64_t v;
    std::memcpy(&v, &h[at], 8);
    return v;
}
std::uint32_t Get32(const std::string& h, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, &h[at], 4);
    return v;
}

// Keeps at most 7 characters and zero-fills to 8, so the field always ends in a zero byte:
// "1234567890" becomes "1234567\0". The foreign-terminal message relies on that byte to read it as
// a C string.
std::string TerminalField(const std::string& terminal) {
    std::string t = terminal.substr(0, 7);
    t.resize(8, '\0');
    return t;
}

void PutSource(std::string& h, const IndexSource& s) {
    Put64(h, 24, s.params);
    // A missing source text is stored as -1, so it never matches an existing empty file's size of
    // 0.
    Put64(h, 32, static_cast<std::uint64_t>(s.text.exists ? s.text.size : -1));
    Put64(h, 40, static_cast<std::uint64_t>(s.text.modifiedNs));
    Put64(h, 48, static_cast<std::uint64_t>(s.text.changedNs));
    Put64(h, 56, s.text.inode);
    Put64(h, 64, s.text.edges);
    Put64(h, 72, static_cast<std::uint64_t>(s.records));
}

std::string Header(int recordLength, const IndexSource& s, std::int64_t count, std::uint64_t body) {
    std::string h(kIndexHeaderBytes, '\0');
    std::memcpy(&h[0], kMagic, 8);
    Put32(h, 8, kVersion);
    Put32(h, 12, static_cast<std::uint32_t>(recordLength));
    h.replace(16, 8, TerminalField(s.terminal));
    PutSource(h, s);
    Put64(h, 80, static_cast<std::uint64_t>(count));
    Put64(h, 88, body);
    // Computed last, after every other field is in place.
    Put64(h, 96, Checksum64(std::string_view(h.data(), kSummed)));
    return h;
}

bool ReadHeader(int fd, std::string& h) {
    h.assign(kIndexHeaderBytes, '\0');
    std::size_t done = 0;
    while (done < h.size()) {
        // Retries on EINTR; an error or end of file before all 128 bytes are read gives false.
        ssize_t n = ::pread(fd, h.data() + done, h.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

constexpr const char* kDamagedRecords = "has damaged records (their checksum differs)";

void IndexBodyCheck::Start(int fd, std::int64_t offset, std::int64_t length, std::uint64_t expected) {
    Cancel();
    ok_ = true;
    why_.clear();
    // The thread owns `fd` and closes it on every path. It captures `this`, which stays valid
    // because the destructor's Cancel joins the thread first.
    thread_ = std::jthread([this, fd, offset, length, expected](std::stop_token stop) {
        std::uint64_t body = 0;
        const bool read = Checksum64_OfRange(fd, offset, length, body, stop);
        ::close(fd);
        // A stopped check leaves ok_ alone, so the reset in Cancel stands.
        if (stop.stop_requested()) return;  // no verdict: nobody waits for it
        ok_ = read && body == expected;
    });
}

bool IndexBodyCheck::Passed() {
    if (thread_.joinable()) thread_.join();
    const bool ok = ok_;
    if (!ok) why_ = kDamagedRecords;
    // Reset so a second call returns true until another check runs.
    ok_ = true;
    return ok;
}

void IndexBodyCheck::Cancel() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
    // A cancelled check never reports damage.
    ok_ = true;
}

IndexVerdict IndexFile_Open(WorkFile& f, const std::string& path, int recordLength, const IndexSource& source,
                            std::int32_t& count, std::string& why, IndexBodyCheck* later) {
    // Stops a check from an earlier open before `f` is reopened.
    if (later) later->Cancel();
    f.Close();
    count = 0;
    why.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return IndexVerdict::Missing;
        why = "cannot be opened: " + std::string(std::strerror(errno));
        return IndexVerdict::Damaged;
    }
    // Closes `fd` on every return; a background check gets its own duplicate.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    const FileIdentity self = FileIdentity_OfFd(fd);
    std::string h;
    if (!self.exists || self.size < kIndexHeaderBytes || !ReadHeader(fd, h) || std::memcmp(h.data(), kMagic, 8) != 0) {
        why = "is not a saved index";
        return IndexVerdict::OtherKind;
    }
    // Checked before the version so a damaged version field reports Damaged, not OtherKind.
    if (Get64(h, 96) != Checksum64(std::string_view(h.data(), kSummed))) {
        why = "has a damaged header";
        return IndexVerdict::Damaged;
    }
    if (Get32(h, 8) != kVersion || Get32(h, 12) != static_cast<std::uint32_t>(recordLength)) {
        why = "is an index of another layout (version " + std::to_string(Get32(h, 8)) + ", records of " +
              std::to_string(Get32(h, 12)) + ")";
        return IndexVerdict::OtherKind;
    }
    if (h.compare(16, 8, TerminalField(source.terminal)) != 0) {
        why = "belongs to terminal " + std::string(h.c_str() + 16);
        return IndexVerdict::Foreign;
    }
    std::string expected(kIndexHeaderBytes, '\0');
    PutSource(expected, source);
    // Bytes 24-79 are compared against a header built by the same PutSource; `why` stays empty for
    // Changed.
    if (h.compare(24, 56, expected, 24, 56) != 0) return IndexVerdict::Changed;

    const std::int64_t entries = static_cast<std::int64_t>(Get64(h, 80));
    const std::int64_t bodyBytes = self.size - kIndexHeaderBytes;
    // With record length 40 and 1000 entries, the file must be exactly 128 + 40000 bytes. The
    // count must also fit the int32 `count`.
    if (entries < 0 || entries > INT32_MAX || bodyBytes != entries * recordLength) {
        why = "is cut (" + std::to_string(bodyBytes) + " bytes of records for " + std::to_string(entries) + " entries)";
        return IndexVerdict::Cut;
    }
    if (!later) {
        std::uint64_t body = 0;
        if (!Checksum64_OfRange(fd, kIndexHeaderBytes, bodyBytes, body) || body != Get64(h, 88)) {
            why = kDamagedRecords;
            return IndexVerdict::Damaged;
        }
    }
    if (!f.Open(path, recordLength, false, kIndexHeaderBytes)) {
        why = f.Error();
        return IndexVerdict::Damaged;
    }
    if (later) {
        // Duplicated because Closer closes `fd` on return; Start takes over the copy.
        const int checked = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (checked < 0) {
            f.Close();
            why = "cannot be opened: " + std::string(std::strerror(errno));
            return IndexVerdict::Damaged;
        }
        // Started only after `f` opened, so no check runs for an index that was not opened.
        later->Start(checked, kIndexHeaderBytes, bodyBytes, Get64(h, 88));
    }
    count = static_cast<std::int32_t>(entries);
    return IndexVerdict::Good;
}

bool IndexFileWriter::Begin(const std::string& path, int recordLength, const IndexSource& source) {
    source_ = source;
    recLen_ = recordLength;
    count_ = 0;
    buf_.clear();
    sum_.Finish();
    error_.clear();
    // Zeros reserve the header until Commit writes it.
    ok_ = commit_.Begin(path, 0600) && commit_.Write(std::string(kIndexHeaderBytes, '\0'));
    if (!ok_) error_ = commit_.Error();
    buf_.reserve(1 << 20);
    return ok_;
}

bool IndexFileWriter::Add(std::string_view entry) {
    if (!ok_) return false;
    // Two bytes go to the length prefix: a record of 40 takes at most 38 bytes, so a 38-byte entry
    // fits exactly.
    if (entry.size() > static_cast<std::size_t>(recLen_ - 2)) {
        error_ = "an entry of " + std::to_string(entry.size()) + " characters does not fit a record of " +
                 std::to_string(recLen_);
        return false;
    }
    const std::size_t start = buf_.size();
    buf_.resize(start + static_cast<std::size_t>(recLen_), ' ');
    // The length is little-endian; the rest of the record is already blanks from the resize.
    buf_[start] = static_cast<char>(entry.size() & 0xFF);
    buf_[start + 1] = static_cast<char>((entry.size() >> 8) & 0xFF);
    std::memcpy(&buf_[start + 2], entry.data(), entry.size());
    ++count_;
    if (buf_.size() >= (1 << 20)) return Flush();
    return true;
}

bool IndexFileWriter::Flush() {
    if (!ok_) return false;
    // Added before writing, so the checksum covers exactly the body bytes passed to the file.
    sum_.Add(buf_);
    if (!commit_.Write(buf_)) {
        error_ = commit_.Error();
        ok_ = false;
        return false;
    }
    buf_.clear();
    return true;
}

bool IndexFileWriter::Commit() {
    if (!ok_ || !Flush()) return false;
    // Cleared before the header is written, so the writer takes no more calls after Commit,
    // whether it succeeds or fails.
    ok_ = false;
    if (!commit_.WriteAt(0, Header(recLen_, source_, count_, sum_.Finish())) || !commit_.Commit()) {
        error_ = commit_.Error();
        return false;
    }
    return true;
}

}  // namespace tarvo
