#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/stop_wakeup.h"

extern char** environ;

namespace tarvo {
namespace {

std::vector<std::string>& SavedArgs() {
    static std::vector<std::string> args;
    return args;
}
std::vector<std::function<void()>>& Closers() {
    static std::vector<std::function<void()>> c;
    return c;
}

std::vector<char*> CArgs(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

pid_t Spawn(const std::vector<std::string>& argv, bool detached, const std::string& workDir, int stdinFd = -1,
            int stderrFd = -1) {
    if (argv.empty()) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, stdinFd, 0);
    else
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, stderrFd, 2);
    else
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (detached)
        flags |= POSIX_SPAWN_SETSID;
    else
        flags |= POSIX_SPAWN_SETPGROUP;  // its own group, so a time-out kills all it started
    posix_spawnattr_setflags(&at, flags);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setsigdefault(&at, &all);
    posix_spawnattr_setpgroup(&at, 0);
    auto args = CArgs(argv);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0].c_str(), &fa, &at, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    return rc == 0 ? pid : -1;
}

// The read end of the pipe a child's standard error goes to. What is read
// is kept up to a cap and the rest drained, so a talkative program never
// blocks on a full pipe.
class ErrorPipe {
public:
    static constexpr std::size_t kKept = 4096;
    ErrorPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        read_ = fds[0];
        write_ = fds[1];
    }
    ErrorPipe(const ErrorPipe&) = delete;
    ErrorPipe& operator=(const ErrorPipe&) = delete;
    ~ErrorPipe() {
        CloseWriter();
        if (read_ >= 0) ::close(read_);
    }
    int Writer() const { return write_; }
    void CloseWriter() {
        if (write_ >= 0) ::close(write_);
        write_ = -1;
    }
    // The descriptor to wait on, -1 once the pipe is at its end.
    int Reader() const { return read_; }
    // Takes what is there now; at the pipe's end the reader is closed.
    void Drain(std::string& kept) {
        char buffer[4096];
        while (read_ >= 0) {
            const ssize_t n = ::read(read_, buffer, sizeof buffer);
            if (n > 0) {
                const std::size_t room = kKept > kept.size() ? kKept - kept.size() : 0;
                kept.append(buffer, std::min(room, static_cast<std::size_t>(n)));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) {
                ::close(read_);
                read_ = -1;
            }
            return;
        }
    }

private:
    int read_ = -1, write_ = -1;
};

}  // namespace

RunResult RunAndWait(const std::vector<std::string>& argv, int timeoutMs, const std::string& input,
                     std::stop_token stop) {
    RunResult r;
    if (stop.stop_requested()) {
        // The program is ending: nothing started to be killed at once.
        r.cancelled = true;
        return r;
    }
    pid_t pid = -1;
    ErrorPipe errors;
    if (input.empty()) {
        pid = Spawn(argv, false, "", -1, errors.Writer());
    } else {
        // The input goes into the pipe before the program starts and the
        // writing end is closed at once: no write can meet a reader that has
        // already gone (SIGPIPE), and the program sees the input's end.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return r;
        const ssize_t n = input.size() <= 65536 ? ::write(fds[1], input.data(), input.size()) : -1;
        ::close(fds[1]);
        if (n == static_cast<ssize_t>(input.size())) pid = Spawn(argv, false, "", fds[0], errors.Writer());
        ::close(fds[0]);
    }
    errors.CloseWriter();  // the child's copy is the only one: its end is the pipe's
    if (pid < 0) return r;
    r.started = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The program's end and the stop wake the wait (a process descriptor and
    // an event the stop signals); where the kernel has no process
    // descriptors, the wait looks every 10 ms.
    struct Child {
        int fd = -1;
        ~Child() {
            if (fd >= 0) ::close(fd);
        }
    } child;
    child.fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const StopWakeup woken(stop);
    for (;;) {
        int status = 0;
        errors.Drain(r.errorOutput);
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            // What it wrote just before it ended; a program it left running
            // with the pipe open is not waited for.
            errors.Drain(r.errorOutput);
            r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return r;
        }
        if (w < 0 && errno != EINTR) return r;
        const bool cancelled = stop.stop_requested();
        const auto now = std::chrono::steady_clock::now();
        if (cancelled || now >= deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            (cancelled ? r.cancelled : r.timedOut) = true;
            return r;
        }
        if (child.fd >= 0 && woken.Fd() >= 0) {
            pollfd p[3] = {{child.fd, POLLIN, 0}, {woken.Fd(), POLLIN, 0}, {errors.Reader(), POLLIN, 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            ::poll(p, errors.Reader() >= 0 ? 3 : 2, static_cast<int>(std::min<long long>(left, 60000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

bool SpawnDetached(const std::vector<std::string>& argv, const std::string& workDir) {
    // A double fork is not needed: SIGCHLD is left to the default, and the
    // child is reaped by init once we exit; reap it here if it ends earlier.
    pid_t pid = Spawn(argv, true, workDir);
    if (pid < 0) return false;
    std::thread([pid] {
        int st;
        ::waitpid(pid, &st, 0);
    }).detach();
    return true;
}

bool ProgramExists(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string full = dir + "/" + program;
        struct stat st;
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

namespace {
// Appends pattern[from, to) to `word` with the values put in for their
// placeholders, in one pass: a value put in is never looked at again, so a
// value that reads like a placeholder stays as it is.
void PutValues(const std::string& pattern, std::size_t from, std::size_t to,
               const std::vector<std::pair<std::string, std::string>>& values, std::string& word) {
    for (std::size_t k = from; k < to;) {
        bool put = false;
        if (pattern[k] == '{') {
            for (const auto& [name, value] : values) {
                const std::string key = "{" + name + "}";
                if (k + key.size() <= to && pattern.compare(k, key.size(), key) == 0) {
                    word += value;
                    k += key.size();
                    put = true;
                    break;
                }
            }
        }
        if (!put) word += pattern[k++];
    }
}
}  // namespace

std::vector<std::string> ExpandCommand(const std::string& pattern,
                                       const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        while (i < pattern.size() && pattern[i] == ' ') ++i;
        if (i >= pattern.size()) break;
        // A word runs to the next blank outside a pair of double quotes; the
        // quotes go, what they hold stays as it is written, blanks included
        // (a program under "/opt/Store Tools"). A quote with no partner is
        // an ordinary character.
        std::string word;
        while (i < pattern.size() && pattern[i] != ' ') {
            const std::size_t close = pattern[i] == '"' ? pattern.find('"', i + 1) : std::string::npos;
            if (close != std::string::npos) {
                PutValues(pattern, i + 1, close, values, word);
                i = close + 1;
                continue;
            }
            std::size_t e = i + 1;
            while (e < pattern.size() && pattern[e] != ' ' && pattern[e] != '"') ++e;
            PutValues(pattern, i, e, values, word);
            i = e;
        }
        out.push_back(word);
    }
    return out;
}

void Program_SetArguments(int argc, char** argv) {
    SavedArgs().assign(argv, argv + argc);
    // RestartProgram runs /proc/self/exe, the one path sure to be this very
    // binary, but the kernel names a process after the last part of the path
    // it was run by: the restarted register would be "exe" to pgrep, top and
    // ps -e. Its name is taken from argv[0] again, as the kernel gave it at
    // the first start (the name holds at most 15 characters).
    if (argc > 0 && argv[0] && *argv[0]) {
        std::string name = argv[0];
        if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
        name.resize(std::min<std::size_t>(name.size(), 15));
        if (!name.empty()) ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
    }
}

void Program_OnClose(std::function<void()> closer) { Closers().push_back(std::move(closer)); }

void Program_CloseAll() {
    auto& c = Closers();
    for (auto it = c.rbegin(); it != c.rend(); ++it) (*it)();
    c.clear();
}

void RestartProgram() {
    Program_CloseAll();
    std::vector<std::string> args = SavedArgs();
    if (args.empty()) args.push_back("tarvo");
    auto cargs = CArgs(args);
    // Files are opened close-on-exec, so the new copy starts with none of ours.
    ::execv("/proc/self/exe", cargs.data());
    std::_Exit(127);
}

}  // namespace tarvo
