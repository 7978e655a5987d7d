// File-system helpers of the platform layer: atomic replacement, appends
// flushed piece by piece, and case-insensitive look-up of received files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo {

// Replaces `path` with `bytes`: write a temporary file beside it, fsync,
// rename over the old file, fsync the folder. On failure the old file is left
// as it was and `error` says what failed.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, std::string* error = nullptr);

// Removes `path` and the temporary file a WriteFileAtomic of it that was
// stopped may have left beside it (it holds the same bytes); how many of
// the two were removed. The folder is not flushed.
int RemoveWithTemporary(const std::string& path);

// The same commit for a file written piece by piece (a large index): the
// pieces go to a temporary file beside `path`; Commit() flushes it, renames it
// over `path` and flushes the folder. Until then `path` is as it was; a commit
// not made (failure, or the object destroyed first) removes the temporary.
class FileCommit {
public:
    FileCommit() = default;
    ~FileCommit() { Abort(); }
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;

    bool Begin(const std::string& path, unsigned mode);
    bool Write(std::string_view bytes);  // appended
    bool WriteAt(std::int64_t offset, std::string_view bytes);
    bool Commit();
    void Abort();
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string path_, tmp_, error_;
    std::int64_t end_ = 0;
};

// A file written only at its end, each piece on disk (fdatasync) before
// Append returns: a journal whose lines may be acted on as soon as they are
// written. Created readable by its owner only (0600); a symbolic link at its
// name is refused. Each append is one write and one data flush, so a file of
// n lines costs n small writes, never a rewrite of what is there.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile() { Close(); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` to append after its first `keep` bytes (what its reader
    // took as whole); whatever lies past them (a line cut short by a crash)
    // is cut off before the first piece goes, so no piece runs on from it.
    bool Open(const std::string& path, std::int64_t keep);
    // Writes `bytes` at the end and flushes them. On failure the file is cut
    // back to where it ended (as far as the disk lets), `Error()` says why.
    bool Append(std::string_view bytes);
    // Cuts the file back to its first `size` bytes (a piece appended last
    // that turned out not to hold) and flushes.
    bool CutTo(std::int64_t size);
    std::int64_t Size() const { return size_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // What failed last ("cannot flush: Input/output error"); the caller
    // names the file.
    const std::string& Error() const { return error_; }

private:
    bool TakeBack(const std::string& what);  // after a failed append: false

    int fd_ = -1;
    std::string error_;
    std::int64_t size_ = 0;
    bool tail_ = false;  // bytes of a failed append may lie past size_
};

// Flushes the folder entry of `path` (a file just created or renamed there)
// to disk. False when the folder cannot be opened or flushed.
bool SyncFolderOf(const std::string& path);

// Opens `path` with `flags` (O_RDWR, O_APPEND ...) as it is when it exists;
// otherwise creates it readable by its owner only (0600) and flushes its
// folder entry, so a crash cannot lose the new file. A symbolic link at
// `path` is never followed: it is refused with errno ELOOP, so nothing is
// ever written to a file elsewhere through it. -1 with errno on failure.
// An existing file opened for writing is made readable by its owner only too.
int OpenOrCreatePrivate(const std::string& path, int flags);
// Makes the regular file open as `fd` readable and writable by its owner
// only (0600); anything else is left as it is.
void MakePrivate(int fd);

// Why opening `path` failed, for the log and the screen: a symbolic link is
// named as such, anything else by the system's description of `error`.
std::string OpenFailureText(const std::string& path, int error);

// True when `path` itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const std::string& path);

// Whole file into `out`; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

bool FileExists(const std::string& path);

// The existing file in `folder` whose name equals `name` ignoring ASCII case;
// the path as it would be created when none exists.
std::string FindFileNoCase(const std::string& folder, std::string_view name);

}  // namespace tarvo
