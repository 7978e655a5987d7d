/*
 * Computes a 64-bit checksum of bytes and of file ranges, and from it the identity record of a
 * regular file. Checksum64_OfRange reads a file through ReadAt one block at a time and passes each
 * block's sum to Checksum64 as the seed for the next block. Checksum64Blocks builds the same chain
 * from bytes handed over in pieces of any size. FileIdentity_OfFd combines fstat fields with
 * checksums of the file's two ends, and FileIdentity_Of opens the path, calls it and closes the
 * file.
 */
#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tarvo {
namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ULL;
// Block size shared by OfRange and Checksum64Blocks; both must cut at the same boundaries for
// their results to agree.
constexpr std::size_t kBlock = 1 << 20;
constexpr std::int64_t kEdge = 64 * 1024;

// Every call in this file passes r from 1 to 31, so neither shift reaches 64.
inline std::uint64_t Rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
inline std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;  // little-endian machines only; the files never leave this one
}
inline std::uint64_t Round(std::uint64_t acc, std::uint64_t lane) { return Rotl(acc + lane * kP2, 31) * kP1; }
inline std::uint64_t Merge(std::uint64_t acc, std::uint64_t v) { return (acc ^ Round(0, v)) * kP1 + kP4; }

// Retries short reads and EINTR. End of file before n bytes (pread returns 0) gives false, so a
// file that shrank after it was measured fails instead of yielding short data.
bool ReadAt(int fd, char* buf, std::size_t n, std::int64_t off) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, buf + done, n - done, static_cast<off_t>(off + static_cast<std::int64_t>(done)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

std::uint64_t Checksum64(std::string_view bytes, std::uint64_t seed) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // Counted by what is left, never by pointers past the bytes: an empty
    // view may have no bytes at all (a null pointer).
    std::size_t left = n;
    std::uint64_t h;
    // Inputs of 32 bytes or more run four accumulators over each 32-byte stripe and then fold them
    // into one; shorter inputs go straight to the tail steps.
    if (n >= 32) {
        std::uint64_t v1 = seed + kP1 + kP2, v2 = seed + kP2, v3 = seed, v4 = seed - kP1;
        do {
            v1 = Round(v1, Load64(p));
            v2 = Round(v2, Load64(p + 8));
            v3 = Round(v3, Load64(p + 16));
            v4 = Round(v4, Load64(p + 24));
            p += 32;
            left -= 32;
        } while (left >= 32);
        h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
        h = Merge(h, v1);
        h = Merge(h, v2);
        h = Merge(h, v3);
        h = Merge(h, v4);
    } else {
        h = seed + kP5;
    }
    // Mixing in the length separates inputs that differ only in trailing bytes. Example: 40 bytes
    // take one stripe and one 8-byte step; 5 bytes take five single-byte steps.
    h += static_cast<std::uint64_t>(n);
    for (; left >= 8; left -= 8, p += 8) {
        h ^= Round(0, Load64(p));
        h = Rotl(h, 27) * kP1 + kP4;
    }
    for (; left > 0; --left, ++p) {
        h ^= (*p) * kP5;
        h = Rotl(h, 11) * kP1;
    }
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

namespace {
bool OfRange(int fd, std::int64_t offset, std::int64_t length, std::uint64_t& out, const std::stop_token* stop) {
    // A zero length allocates and reads nothing, and out becomes 0.
    std::vector<char> buf(static_cast<std::size_t>(std::min<std::int64_t>(length, kBlock)));
    std::uint64_t sum = 0;
    while (length > 0) {
        if (stop && stop->stop_requested()) return false;
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length, kBlock));
        if (!ReadAt(fd, buf.data(), n, offset)) return false;
        // A 2.5 MiB range is summed as 1 MiB, 1 MiB and 0.5 MiB, each chained on the previous sum.
        sum = Checksum64(std::string_view(buf.data(), n), sum);
        offset += static_cast<std::int64_t>(n);
        length -= static_cast<std::int64_t>(n);
    }
    out = sum;
    return true;
}
}  // namespace

bool Checksum64_OfRange(int fd, std::int64_t offset, std::int64_t length, std::uint64_t& out) {
    return OfRange(fd, offset, length, out, nullptr);
}

bool Checksum64_OfRange(int fd, std::int64_t offset, std::int64_t length, std::uint64_t& out, std::stop_token stop) {
    return OfRange(fd, offset, length, out, &stop);
}

void Checksum64Blocks::Add(std::string_view bytes) {
    while (!bytes.empty()) {
        // With nothing buffered, a whole block is summed straight from the caller's bytes without
        // copying, at the same boundary buffering would give.
        if (block_.empty() && bytes.size() >= kBlock) {
            sum_ = Checksum64(bytes.substr(0, kBlock), sum_);
            bytes.remove_prefix(kBlock);
            continue;
        }
        // Example: Add of 1.5 MiB sums 1 MiB directly and keeps 0.5 MiB; a following Add of 0.5
        // MiB completes and sums the second block.
        const std::size_t take = std::min(bytes.size(), kBlock - block_.size());
        block_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        if (block_.size() == kBlock) {
            sum_ = Checksum64(block_, sum_);
            block_.clear();
        }
    }
}

std::uint64_t Checksum64Blocks::Finish() {
    // Sum and buffer are reset afterwards, so the object can start a new sequence.
    if (!block_.empty()) sum_ = Checksum64(block_, sum_);
    block_.clear();
    std::uint64_t s = sum_;
    sum_ = 0;
    return s;
}

FileIdentity FileIdentity_OfFd(int fd) {
    FileIdentity id;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return id;
    id.size = st.st_size;
    id.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.inode = st.st_ino;
    // Head and tail never overlap. For 100 KiB, tailFrom = max(64 KiB, 36 KiB) = 64 KiB, so the
    // tail is the last 36 KiB. Under 64 KiB the tail is empty and b stays 0.
    const std::int64_t head = std::min<std::int64_t>(id.size, kEdge);
    const std::int64_t tailFrom = std::max<std::int64_t>(head, id.size - kEdge);
    std::uint64_t a = 0, b = 0;
    // A failed read still returns size, times and inode, but exists stays false.
    if (!Checksum64_OfRange(fd, 0, head, a) || !Checksum64_OfRange(fd, tailFrom, id.size - tailFrom, b)) return id;
    id.edges = Checksum64(std::string_view(reinterpret_cast<const char*>(&b), sizeof b), a);
    id.exists = true;
    return id;
}

FileIdentity FileIdentity_Of(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    FileIdentity id = FileIdentity_OfFd(fd);
    ::close(fd);
    return id;
}

}  // namespace tarvo
