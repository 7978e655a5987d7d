/*
 * Wraps POSIX file calls so that files are replaced only whole and appends stay durable.
 * WriteFileAtomic and FileCommit both write a temporary beside the target, fsync it, rename it
 * over the target and fsync the folder. A reader therefore sees either the old file or the new
 * one. FileCommit spreads this over Begin, any number of Write or WriteAt calls, and Commit; Abort
 * or the destructor removes an uncommitted temporary. AppendFile opens through
 * OpenOrCreatePrivate, writes each piece at its tracked size and flushes it, and cuts back
 * whatever a failed piece left behind.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarvo {
namespace {
// Call this before anything else touches errno; the failure paths below call it before close and
// unlink, so the message keeps the original cause.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}
// "a/b" gives "a", "b" gives "." and "/b" gives "/".
std::string FolderOf(const std::string& path) {
    std::size_t s = path.rfind('/');
    if (s == std::string::npos) return ".";
    if (s == 0) return "/";
    return path.substr(0, s);
}
}  // namespace

bool SyncFolderOf(const std::string& path) {
    int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    bool ok = ::fsync(dfd) == 0;
    ::close(dfd);
    return ok;
}

void MakePrivate(int fd) {
    struct stat st;
    // Masking with 07777 also compares the set-id and sticky bits, so only a mode of exactly 0600
    // is left unchanged.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
}

int OpenOrCreatePrivate(const std::string& path, int flags) {
    // O_NOFOLLOW: a link planted where a working file belongs would have us
    // write (or cut) whatever it points at. O_CREAT | O_EXCL never follows one
    // either, dangling or not.
    flags |= O_CLOEXEC | O_NOFOLLOW;
    // If another process creates the file first (EEXIST), the loop goes back to opening it. After
    // three such losses it returns -1, with errno from the last try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), flags);
        if (fd >= 0) {
            // A file the register writes is its own user's alone, whatever
            // mode it had when it came (a demo copied with 0644).
            if ((flags & O_ACCMODE) != O_RDONLY) MakePrivate(fd);
            return fd;
        }
        // Creation is tried only for ENOENT; any other error, such as ELOOP for a link, is
        // returned as it is.
        if (errno != ENOENT) return fd;
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            SyncFolderOf(path);
            return fd;
        }
        if (errno != EEXIST) return -1;  // EEXIST: made meanwhile, open that one
    }
    return -1;
}

std::string OpenFailureText(const std::string& path, int error) {
    if (error == ELOOP || IsSymbolicLink(path))
        return path + " is a symbolic link; the register never writes a file through a link";
    return "cannot open " + path + ": " + std::strerror(error);
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

std::string AtomicTemporary(const std::string& path) { return path + ".tmp"; }

}  // namespace

int RemoveWithTemporary(const std::string& path) {
    int removed = 0;
    for (const std::string& p : {path, AtomicTemporary(path)})
        if (::unlink(p.c_str()) == 0) ++removed;
    return removed;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, std::string* error) {
    std::string tmp = AtomicTemporary(path);
    // Only a file we create ourselves is written: whatever stands at the
    // temporary name (a file left by a crash, a planted symlink) is removed
    // (unlink never follows a link) and the name taken again, once.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), flags, mode);
    if (fd < 0) return Fail(error, "cannot create " + tmp);
    ::fchmod(fd, mode);
    // Bytes are written only after fchmod has set `mode` exactly, because open narrows its mode by
    // the umask.
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Fail(error, "cannot write " + tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the name never points at a file whose contents are
    // not yet on disk.
    if (::fsync(fd) != 0) {
        Fail(error, "cannot flush " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    ::close(fd);
    // rename puts the new file in place of a link standing at `path`; it never
    // writes to what the link points at.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Fail(error, "cannot rename " + tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    // A failed folder flush is not reported; the rename has already succeeded.
    SyncFolderOf(path);
    return true;
}

bool FileCommit::Begin(const std::string& path, unsigned mode) {
    // Drops any uncommitted temporary left by an earlier Begin. The name equals AtomicTemporary's,
    // so RemoveWithTemporary also clears one left here.
    Abort();
    path_ = path;
    tmp_ = path + ".tmp";
    end_ = 0;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    fd_ = ::open(tmp_.c_str(), flags, mode);
    if (fd_ < 0 && errno == EEXIST && ::unlink(tmp_.c_str()) == 0) fd_ = ::open(tmp_.c_str(), flags, mode);
    if (fd_ < 0) return Fail(&error_, "cannot create " + tmp_);
    ::fchmod(fd_, mode);
    return true;
}

bool FileCommit::WriteAt(std::int64_t offset, std::string_view bytes) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Fail(&error_, "cannot write " + tmp_);
            // Abort closes and removes the temporary, so later Write and Commit calls return false
            // while Error keeps this message.
            Abort();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // end_ is the furthest byte written, not the last. After WriteAt(100, 10 bytes) and then
    // WriteAt(0, 20 bytes) it is 110, which is where the next Write goes.
    end_ = std::max(end_, offset + static_cast<std::int64_t>(bytes.size()));
    return true;
}

bool FileCommit::Write(std::string_view bytes) { return WriteAt(end_, bytes); }

bool FileCommit::Commit() {
    if (fd_ < 0) return false;
    if (::fsync(fd_) != 0) {
        Fail(&error_, "cannot flush " + tmp_);
        Abort();
        return false;
    }
    ::close(fd_);
    // fd_ is cleared first, so neither Abort nor the destructor touches the name once it has been
    // renamed; if the rename fails, the temporary is removed here instead.
    fd_ = -1;
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) {
        Fail(&error_, "cannot rename " + tmp_);
        ::unlink(tmp_.c_str());
        return false;
    }
    SyncFolderOf(path_);
    return true;
}

void FileCommit::Abort() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(tmp_.c_str());
}

bool AppendFile::Open(const std::string& path, std::int64_t keep) {
    Close();
    fd_ = OpenOrCreatePrivate(path, O_WRONLY);
    if (fd_ < 0) {
        if (errno == ELOOP) {
            error_ = "it is a symbolic link, never written through";
            return false;
        }
        return Fail(&error_, "cannot open it");
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        Fail(&error_, "cannot read its size");
        Close();
        return false;
    }
    // A file shorter than keep has lost bytes its reader relied on, so Open refuses it. A longer
    // file is only marked; the cut waits for the first Append.
    if (st.st_size < keep) {
        error_ = "it is shorter than when it was read";
        Close();
        return false;
    }
    size_ = keep;
    tail_ = st.st_size > keep;
    return true;
}

bool AppendFile::Append(std::string_view bytes) {
    if (fd_ < 0) return false;
    // A pending tail is cut first, even when bytes is empty; if the cut fails, nothing is written.
    if (tail_ && !CutTo(size_)) return false;
    if (bytes.empty()) return true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(size_ + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return TakeBack("cannot write");
        done += static_cast<std::size_t>(n);
    }
    // A piece whose flush failed is taken back as well: its writer goes on as
    // if it was never written, so no reader may find it.
    if (::fdatasync(fd_) != 0) return TakeBack("cannot flush");
    // size_ moves only after the flush succeeds, so a failure leaves it at the end of the last
    // good piece.
    size_ += static_cast<std::int64_t>(bytes.size());
    return true;
}

bool AppendFile::CutTo(std::int64_t size) {
    if (fd_ < 0) return false;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        Fail(&error_, "cannot cut it back");
        // size_ is unchanged and tail_ is true, so the next Append retries the cut before writing.
        tail_ = true;
        return false;
    }
    if (::fdatasync(fd_) != 0) {
        Fail(&error_, "cannot flush");
        tail_ = true;
        return false;
    }
    size_ = size;
    tail_ = false;
    return true;
}

bool AppendFile::TakeBack(const std::string& what) {
    Fail(&error_, what);
    // CutTo may overwrite error_ with its own failure; this restores the append's cause so Error
    // names it.
    const std::string error = error_;
    tail_ = true;
    CutTo(size_);
    error_ = error;
    return false;
}

void AppendFile::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // out is cleared only once the file opens; a later read error leaves the bytes already read in
    // it.
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts as existing.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
    std::string exact = folder + "/" + std::string(name);
    if (FileExists(exact)) return exact;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            // The length check stops strncasecmp from matching a longer name by its prefix ("abc"
            // against "ABCD"). The first match in readdir order wins.
            if (std::strlen(e->d_name) == name.size() && ::strncasecmp(e->d_name, name.data(), name.size()) == 0) {
                std::string found = folder + "/" + e->d_name;
                ::closedir(d);
                return found;
            }
        }
        ::closedir(d);
    }
    // When nothing matches, or the folder cannot be opened, the exact path is returned.
    return exact;
}

}  // namespace tarvo
