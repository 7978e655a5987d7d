/*
 * Reads COM-style option strings into LineSettings and drives a device file through DevicePort.
 * OpenWith opens without blocking, empties a regular file opened for writing, puts a terminal in
 * raw mode with the parsed speed, parity, size and handshake, and then waits for the modem lines
 * the settings name. Write and Close take their deadline from the line time of the bytes, queued
 * ones included, plus the margin. They drop pending output when that deadline passes or when the
 * stop kept at the open is requested. Read takes what is waiting without blocking and tells a
 * quiet terminal from a hang-up.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace tarvo {

namespace {

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// At most seven characters, all of them digits, so the value stays below 10,000,000 without
// overflow; a sign, a blank or empty text gives nullopt.
std::optional<int> ToInt(const std::string& s) {
    if (s.empty() || s.size() > 7) return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// B0 marks a speed not listed here; LineSettings_Parse refuses it, so "14400" as the first field
// makes the whole string unreadable.
speed_t SpeedOf(int baud) {
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

using Clock = std::chrono::steady_clock;

// Milliseconds from now to `deadline`, 0 once it has passed.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A modem-line wait of "CSn", "DSn" or "CDn": the number after the two
// letters, none meaning 0 (not checked). nullopt when it is not a number.
std::optional<int> LineWait(const std::string& field) {
    // Called only for fields starting with CS, DS or CD, so two characters means the bare name:
    // "CS" gives 0, "CS500" gives 500, and "CSx" and "CS70000" give nullopt.
    if (field.size() == 2) return 0;
    auto n = ToInt(field.substr(2));
    if (!n || *n > 65535) return std::nullopt;
    return n;
}

// A device without modem lines (a pseudo-terminal) answers these errors;
// its lines are not checked.
bool NoModemLines(int err) { return err == ENOTTY || err == EINVAL; }

bool StopAsked(const std::optional<std::stop_token>& stop) { return stop && stop->stop_requested(); }

const char* const kStopped = "stopped: the program is ending";

// Waits for the lines the settings ask for. True when each came up in
// time or cannot be read here.
bool WaitForLines(int fd, const LineSettings& line, const std::string& path, std::string& error,
                  const std::optional<std::stop_token>& stop) {
    struct Wait {
        int bit;
        int ms;
        const char* name;
    };
    const Wait waits[] = {{TIOCM_CTS, line.ctsWaitMs, "clear-to-send (CTS)"},
                          {TIOCM_DSR, line.dsrWaitMs, "data-set-ready (DSR)"},
                          {TIOCM_CD, line.cdWaitMs, "carrier detect (CD)"}};
    // The waits run one after another, and each one's deadline starts when the one before it
    // ended, so "CS1000,DS1000" may take up to about two seconds.
    for (const Wait& w : waits) {
        if (w.ms <= 0) continue;
        const auto deadline = Clock::now() + std::chrono::milliseconds(w.ms);
        for (;;) {
            int bits = 0;
            if (::ioctl(fd, TIOCMGET, &bits) != 0) {
                if (NoModemLines(errno)) return true;
                error = ErrnoText("cannot read the modem lines of", path);
                return false;
            }
            if ((bits & w.bit) != 0) break;
            if (StopAsked(stop)) {
                error = path + ": " + kStopped;
                return false;
            }
            if (MsLeft(deadline) == 0) {
                error = path + ": the device did not raise " + w.name + " within " + std::to_string(w.ms) + " ms";
                return false;
            }
            // Looks again at most every 10 ms; with less time left it sleeps just past the
            // deadline, so the next check finds it passed.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, MsLeft(deadline) + 1)));
        }
    }
    return true;
}

}  // namespace

std::optional<LineSettings> LineSettings_Parse(std::string_view options) {
    LineSettings s;
    std::size_t field = 0, start = 0;
    // "<=" visits the field after a trailing comma, and it makes an empty string one empty field,
    // which keeps every default.
    while (start <= options.size()) {
        std::size_t comma = options.find(',', start);
        if (comma == std::string_view::npos) comma = options.size();
        const std::string f = Upper(Trim(options.substr(start, comma - start)));
        if (!f.empty()) {
            // The first four fields are read by position: speed, parity, data bits, stop bits.
            // "2400,,7" keeps parity N and stop bits 1.
            if (field == 0) {
                auto n = ToInt(f);
                if (!n || SpeedOf(*n) == B0) return std::nullopt;
                s.baud = *n;
            } else if (field == 1) {
                if (f.size() != 1 || std::string_view("NEOMS").find(f[0]) == std::string_view::npos)
                    return std::nullopt;
                s.parity = f[0];
            } else if (field == 2) {
                auto n = ToInt(f);
                if (!n || *n < 5 || *n > 8) return std::nullopt;
                s.dataBits = *n;
            } else if (field == 3) {
                auto n = ToInt(f);
                if (!n || (*n != 1 && *n != 2)) return std::nullopt;
                s.stopBits = *n;
            } else if (f.rfind("CS", 0) == 0 || f.rfind("DS", 0) == 0 || f.rfind("CD", 0) == 0) {
                const auto ms = LineWait(f);
                if (!ms) return std::nullopt;
                if (f.rfind("CS", 0) == 0)
                    s.ctsWaitMs = *ms;
                else if (f.rfind("DS", 0) == 0)
                    s.dsrWaitMs = *ms;
                else
                    s.cdWaitMs = *ms;
            }
            // ASC, BIN, LF, RS, OP, TB, RB, PE: text-file options, nothing to set on the line.
        }
        // Empty fields still count, so ",E" sets the parity and leaves the speed at 9600.
        ++field;
        start = comma + 1;
    }
    return s;
}

bool DevicePort::Open(const std::string& path, const std::optional<LineSettings>& line, std::string& error) {
    // Output only and with no stop, so its waits end only by their deadlines.
    return Open(path, line, error, PortAccess::Write);
}

bool DevicePort::Open(const std::string& path, const std::optional<LineSettings>& line, std::string& error,
                      PortAccess access, std::stop_token stop) {
    return OpenWith(path, line, error, access, std::move(stop));
}

bool DevicePort::Open(const std::string& path, const std::optional<LineSettings>& line, std::string& error,
                      PortAccess access) {
    return OpenWith(path, line, error, access, std::nullopt);
}

bool DevicePort::OpenWith(const std::string& path, const std::optional<LineSettings>& line, std::string& error,
                          PortAccess access, std::optional<std::stop_token> stop) {
    // The old descriptor is closed, and drained under the old stop, before the new stop replaces
    // it.
    Close();
    stop_ = std::move(stop);
    const int mode = access == PortAccess::ReadWrite ? O_RDWR : O_WRONLY;
    // O_NONBLOCK keeps the open from waiting for a carrier and makes a full queue answer EAGAIN,
    // which Write's poll loop depends on. O_NOCTTY keeps the device from becoming this process's
    // controlling terminal.
    const int fd = ::open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("cannot open", path);
        return false;
    }
    struct stat st {};
    // Only output-only access empties a regular file, as opening it for output would; a device, or
    // a ReadWrite open, is left as it is.
    if (access == PortAccess::Write && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        error = ErrnoText("cannot empty", path);
        ::close(fd);
        return false;
    }
    // Settings given for something that is not a terminal, such as a parallel port or a file, are
    // ignored and baud_ stays 0, so its writes get only the margin.
    if (line && ::isatty(fd)) {
        termios t{};
        if (::tcgetattr(fd, &t) != 0) {
            error = ErrnoText("cannot read the line settings of", path);
            ::close(fd);
            return false;
        }
        ::cfmakeraw(&t);
        // These bits are cleared so that only what the settings ask for is set below, whatever the
        // device had before.
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
        switch (line->dataBits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        default: t.c_cflag |= CS8; break;
        }
        if (line->parity == 'E') t.c_cflag |= PARENB;
        if (line->parity == 'O') t.c_cflag |= PARENB | PARODD;
        // CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), and without PARODD
        // it is always 0 (space).
        if (line->parity == 'M') t.c_cflag |= PARENB | PARODD | CMSPAR;
        if (line->parity == 'S') t.c_cflag |= PARENB | CMSPAR;
        if (line->stopBits == 2) t.c_cflag |= CSTOPB;
        if (line->ctsWaitMs > 0) t.c_cflag |= CRTSCTS;
        t.c_cflag |= CREAD;
        if (line->cdWaitMs > 0)
            t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
        else
            t.c_cflag |= CLOCAL;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        // With VMIN and VTIME both 0, a read returns at once with what is there, or 0 bytes when
        // nothing is, which Read then has to tell apart from a hang-up.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, SpeedOf(line->baud));
        ::cfsetospeed(&t, SpeedOf(line->baud));
        if (::tcsetattr(fd, TCSANOW, &t) != 0) {
            // A pseudo-terminal refuses what it cannot do (EINVAL); what
            // stuck is read back and kept. Anything else is an error.
            termios back{};
            if (errno != EINVAL || ::tcgetattr(fd, &back) != 0) {
                error = ErrnoText("cannot set the line of", path);
                ::close(fd);
                return false;
            }
        }
        // When the wait fails, both queues are flushed before the close, so nothing written or
        // received so far stays on the device.
        if (!WaitForLines(fd, *line, path, error, stop_)) {
            ::tcflush(fd, TCIOFLUSH);
            ::close(fd);
            return false;
        }
        // baud_ is set only here, so LineTime gives real times just for a terminal opened with
        // settings.
        baud_ = line->baud;
    } else {
        baud_ = 0;
    }
    fd_ = fd;
    return true;
}

std::chrono::milliseconds DevicePort::LineTime(long long bytes) const {
    if (baud_ <= 0 || bytes <= 0) return std::chrono::milliseconds(0);
    // Ten bits a byte: 96 bytes at 9600 give 96*10*1000/9600 = 100, plus 1 makes 101 ms. The +1
    // keeps a short write, such as 1 byte at 115200 (0 before it), from getting no time.
    return std::chrono::milliseconds(bytes * 10 * 1000 / baud_ + 1);
}

long long DevicePort::Pending() const {
    int queued = 0;
    // Anything but a terminal, or a failed query, counts as nothing queued, so the deadlines fall
    // back to the margin alone.
    if (fd_ < 0 || !::isatty(fd_) || ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return queued;
}

bool DevicePort::Write(std::string_view bytes, std::string& error) {
    if (fd_ < 0) {
        error = "the port is not open";
        return false;
    }
    // Bytes already queued by earlier writes leave first, so they are counted too: 1000 queued and
    // 200 new at 9600 give 1251 ms, plus the 2000 ms margin, so 3251 ms for the whole call.
    const auto allowed =
        LineTime(Pending() + static_cast<long long>(bytes.size())) + std::chrono::milliseconds(marginMs_);
    const auto deadline = Clock::now() + allowed;
    std::size_t done = 0;
    // Set when poll has reported room. A write that still answers EAGAIN after that means poll's
    // answer cannot be relied on; any progress clears the flag.
    bool roomReported = false;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            roomReported = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A device whose poll always reports room (a parallel port) is
            // tried again after a pause rather than in a busy loop.
            if (roomReported) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, MsLeft(deadline))));
            pollfd p{fd_, POLLOUT, 0};
            int r = 0;
            // Polls in slices of at most kStopLookMs so that a stop is seen within that time; an
            // interrupted poll resets r and polls again.
            while (MsLeft(deadline) > 0 && !StopAsked(stop_)) {
                r = ::poll(&p, 1, std::min(kStopLookMs, MsLeft(deadline)));
                if (r > 0 || (r < 0 && errno != EINTR)) break;
                r = 0;
            }
            // r stays 0 only when the loop ended by the deadline or the stop without poll
            // reporting anything; the stop is checked first, so it is reported as a stop and not
            // as a stall.
            if (r == 0 && StopAsked(stop_)) {
                if (::isatty(fd_)) ::tcflush(fd_, TCOFLUSH);
                error = std::string(kStopped) + ", " + std::to_string(done) + " of " + std::to_string(bytes.size()) +
                        " bytes taken, output dropped";
                return false;
            }
            if (r == 0) {
                // Stalled: what is still queued would only come out later,
                // in the middle of whatever is printed next.
                if (::isatty(fd_)) ::tcflush(fd_, TCOFLUSH);
                error = "stalled: " + std::to_string(done) + " of " + std::to_string(bytes.size()) +
                        " bytes taken in " + std::to_string(allowed.count()) + " ms, output dropped";
                return false;
            }
            // A poll error, or an error, hang-up or invalid flag on the descriptor, ends the write
            // without flushing.
            if (r < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                error = "the device is no longer writable";
                return false;
            }
            roomReported = true;
            continue;
        }
        error = std::string("write failed: ") + (n < 0 ? std::strerror(errno) : "nothing written");
        return false;
    }
    return true;
}

PortRead DevicePort::Read(std::string& into, std::size_t max, std::string& error) {
    if (fd_ < 0) {
        error = "the port is not open";
        return PortRead::Failed;
    }
    char buf[256];
    std::size_t got = 0;
    while (got < max) {
        // Reads in chunks of the 256-byte buffer until `max` bytes have come or nothing more is
        // waiting; a `max` of 0 returns Nothing without reading.
        const std::size_t want = max - got < sizeof buf ? max - got : sizeof buf;
        const ssize_t n = ::read(fd_, buf, want);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got > 0) break;  // what came is delivered; the end shows on the next read
        if (n == 0) {
            // A raw terminal with no minimum count reads 0 bytes when nothing
            // is waiting; only a hang-up makes that the end.
            if (!::isatty(fd_)) return PortRead::HungUp;
            pollfd p{fd_, POLLIN, 0};
            // A zero-time poll only looks at the flags: a hang-up or error flag means the end, and
            // otherwise the terminal is merely quiet.
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return PortRead::HungUp;
            break;
        }
        // A pseudo-terminal whose other side has gone answers EIO.
        if (errno == EIO) return PortRead::HungUp;
        error = std::string("read failed: ") + std::strerror(errno);
        return PortRead::Failed;
    }
    // Data once any byte has come, even if a later read in this call failed; that failure shows on
    // the next call.
    return got > 0 ? PortRead::Data : PortRead::Nothing;
}

bool DevicePort::SetRts(bool on, std::string& error) {
    if (fd_ < 0) {
        error = "the port is not open";
        return false;
    }
    // A plain file or parallel port has no RTS line to set, so the call counts as done.
    if (!::isatty(fd_)) return true;
    int bits = TIOCM_RTS;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
    if (errno == ENOTTY || errno == EINVAL) return true;  // no modem lines here
    error = std::string("cannot set RTS: ") + std::strerror(errno);
    return false;
}

bool DevicePort::Close(std::string* error) {
    if (fd_ < 0) return true;
    bool ok = true;
    if (::isatty(fd_)) {
        // tcdrain would wait without end on a line that never lets the bytes
        // out; the output queue is watched against a deadline instead. The
        // close itself then finds nothing left to wait for.
        const long long queued = Pending();
        const auto allowed = LineTime(queued) + std::chrono::milliseconds(marginMs_);
        const auto deadline = Clock::now() + allowed;
        for (long long left = queued; left > 0; left = Pending()) {
            if (StopAsked(stop_)) {
                ::tcflush(fd_, TCOFLUSH);
                ok = false;
                if (error) *error = std::string(kStopped) + ", " + std::to_string(left) + " bytes dropped";
                break;
            }
            if (MsLeft(deadline) == 0) {
                ::tcflush(fd_, TCOFLUSH);
                ok = false;
                if (error)
                    *error = "stalled: " + std::to_string(left) + " bytes not sent in " +
                             std::to_string(allowed.count()) + " ms, output dropped";
                break;
            }
            // Look again when the bytes queued should have left, at least every 50 ms.
            const long long stepMs = std::min<long long>(LineTime(left).count() + 5, kStopLookMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(stepMs, MsLeft(deadline))));
        }
    }
    // A close error is reported only when the drain went well, so the first failure is the one
    // kept; fd_ is reset either way.
    if (::close(fd_) != 0 && ok) {
        ok = false;
        if (error) *error = std::string("close failed: ") + std::strerror(errno);
    }
    fd_ = -1;
    return ok;
}

}  // namespace tarvo
