/* A crash for the crash sweep: preloaded into a child process, it counts the
 * file-system calls that change files (opens, writes, cuts, flushes, renames,
 * removals, new folders) once the child has called tarvo_crash_arm(), and
 * ends the process with _exit(77) just before call number TARVO_CRASH_AT,
 * as a power cut or a kill at that instant would: what was written stays,
 * the call itself never happens. Standard output and error are not counted.
 * TARVO_CRASH_MODE picks what happens at that call instead:
 *   torn  only writes are counted; write number TARVO_CRASH_AT puts the
 *         first half of its bytes on disk, then the process ends (a power
 *         cut in the middle of a write);
 *   fail  call number TARVO_CRASH_AT fails (ENOSPC, or EIO for a flush) and
 *         the process goes on (a full disk, a failing disk).
 * TARVO_FAIL_AT makes call number n fail as well (nothing done, -1
 * returned, errno TARVO_FAIL_ERRNO: ENOSPC unless given), whatever the mode.
 * TARVO_CRASH_TRACE=1 prints each counted call to standard error, with the
 * time of the monotonic clock in nanoseconds (a sweep orders the calls
 * against the steps a test server logs on the same clock). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static int armed;
/* Counted from every thread of the child (a start writes stamps and builds
 * indexes on threads of its own): each call takes its own number, or two
 * calls at once could share one and a run count fewer calls than the next. */
static atomic_long calls;
static long crashAt = -1;
static long failAt = -1;
static int failErrno = ENOSPC;
static int trace;
static int faultMode; /* 0 crash, 1 torn, 2 fail */

void tarvo_crash_arm(void) {
    const char* at = getenv("TARVO_CRASH_AT");
    const char* t = getenv("TARVO_CRASH_TRACE");
    crashAt = at ? atol(at) : 0;
    const char* m = getenv("TARVO_CRASH_MODE");
    const char* fail = getenv("TARVO_FAIL_AT");
    const char* err = getenv("TARVO_FAIL_ERRNO");
    failAt = fail ? atol(fail) : -1;
    failErrno = err && atoi(err) > 0 ? atoi(err) : ENOSPC;
    trace = t && *t == '1';
    faultMode = m && strcmp(m, "torn") == 0 ? 1 : m && strcmp(m, "fail") == 0 ? 2 : 0;
    atomic_store(&calls, 0);
    armed = 1;
}

long tarvo_crash_calls(void) { return atomic_load(&calls); }

/* 1 when this call is the one chosen and the mode makes it fail: the caller
 * returns -1 with errno set. A crash never returns. */
static int Act(const char* what, const char* detail, int isWrite) {
    if (!armed || (faultMode == 1 && !isWrite)) return 0;
    const long n = atomic_fetch_add(&calls, 1) + 1;
    if (trace) {
        char line[512];
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        int len = snprintf(line, sizeof line, "fs call %ld at %lld: %s %s\n", n, ns, what, detail ? detail : "");
        if (len > 0) (void)!write(2, line, (size_t)len < sizeof line ? (size_t)len : sizeof line - 1);
    }
    if (n == failAt) {
        errno = failErrno;
        return 1;
    }
    if (n != crashAt) return 0;
    if (faultMode == 2) {
        errno = strncmp(what, "fsync", 5) == 0 || strncmp(what, "fdatasync", 9) == 0 ? EIO : ENOSPC;
        return 1;
    }
    if (faultMode == 1) return 2; /* torn: the caller writes half, then ends */
    _exit(77);
}

static int Step(const char* what, const char* detail) { return Act(what, detail, 0); }

static int StepFd(const char* what, int fd) {
    char d[32];
    if (fd == 1 || fd == 2) return 0;
    snprintf(d, sizeof d, "fd %d", fd);
    return Act(what, d, 0);
}

static int StepWrite(const char* what, int fd) {
    char d[32];
    if (fd == 1 || fd == 2) return 0;
    snprintf(d, sizeof d, "fd %d", fd);
    return Act(what, d, 1);
}

/* Looked up at the first call; two threads may make it at once, so the
 * pointer kept is atomic (both find the same function) and each call reads
 * it once into real_<name>. */
#define REAL(ret, name, ...)                                                                     \
    static ret (*_Atomic found_##name)(__VA_ARGS__);                                             \
    ret (*real_##name)(__VA_ARGS__) = atomic_load_explicit(&found_##name, memory_order_acquire); \
    if (!real_##name) {                                                                          \
        real_##name = (ret(*)(__VA_ARGS__))dlsym(RTLD_NEXT, #name);                              \
        atomic_store_explicit(&found_##name, real_##name, memory_order_release);                 \
    }

static mode_t ModeArg(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0; }

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    REAL(int, open, const char*, int, ...);
    if (Step("open", path)) return -1;
    return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    REAL(int, open64, const char*, int, ...);
    if (Step("open", path)) return -1;
    return real_open64(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    REAL(int, openat, int, const char*, int, ...);
    if (Step("openat", path)) return -1;
    return real_openat(dir, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    REAL(int, creat, const char*, mode_t);
    if (Step("creat", path)) return -1;
    return real_creat(path, mode);
}

ssize_t write(int fd, const void* buf, size_t n) {
    REAL(ssize_t, write, int, const void*, size_t);
    switch (StepWrite("write", fd)) {
    case 1: return -1;
    case 2: (void)!real_write(fd, buf, n / 2); _exit(77);
    }
    return real_write(fd, buf, n);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    REAL(ssize_t, writev, int, const struct iovec*, int);
    switch (StepWrite("writev", fd)) {
    case 1: return -1;
    case 2:
        if (count > 0) {
            struct iovec half = iov[0];
            half.iov_len /= 2;
            (void)!real_writev(fd, &half, 1);
        }
        _exit(77);
    }
    return real_writev(fd, iov, count);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    REAL(ssize_t, pwrite, int, const void*, size_t, off_t);
    switch (StepWrite("pwrite", fd)) {
    case 1: return -1;
    case 2: (void)!real_pwrite(fd, buf, n / 2, off); _exit(77);
    }
    return real_pwrite(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
    REAL(ssize_t, pwrite64, int, const void*, size_t, off_t);
    switch (StepWrite("pwrite", fd)) {
    case 1: return -1;
    case 2: (void)!real_pwrite64(fd, buf, n / 2, off); _exit(77);
    }
    return real_pwrite64(fd, buf, n, off);
}

int ftruncate(int fd, off_t len) {
    REAL(int, ftruncate, int, off_t);
    if (StepFd("ftruncate", fd)) return -1;
    return real_ftruncate(fd, len);
}

int ftruncate64(int fd, off_t len) {
    REAL(int, ftruncate64, int, off_t);
    if (StepFd("ftruncate", fd)) return -1;
    return real_ftruncate64(fd, len);
}

int truncate(const char* path, off_t len) {
    REAL(int, truncate, const char*, off_t);
    if (Step("truncate", path)) return -1;
    return real_truncate(path, len);
}

int fsync(int fd) {
    REAL(int, fsync, int);
    if (StepFd("fsync", fd)) return -1;
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(int, fdatasync, int);
    if (StepFd("fdatasync", fd)) return -1;
    return real_fdatasync(fd);
}

int rename(const char* from, const char* to) {
    REAL(int, rename, const char*, const char*);
    if (Step("rename", to)) return -1;
    return real_rename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    REAL(int, renameat, int, const char*, int, const char*);
    if (Step("renameat", to)) return -1;
    return real_renameat(fromDir, from, toDir, to);
}

int unlink(const char* path) {
    REAL(int, unlink, const char*);
    if (Step("unlink", path)) return -1;
    return real_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
    REAL(int, unlinkat, int, const char*, int);
    if (Step("unlinkat", path)) return -1;
    return real_unlinkat(dir, path, flags);
}

int mkdir(const char* path, mode_t mode) {
    REAL(int, mkdir, const char*, mode_t);
    if (Step("mkdir", path)) return -1;
    return real_mkdir(path, mode);
}
