#include "print/spooler.h"

#include <cups/cups.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarvo {

namespace {

using Clock = std::chrono::steady_clock;

// How long libcups waits in silence before it asks whether to wait on.
constexpr double kAnswerSliceSeconds = 0.25;

constexpr const char* kJobName = "AAAAAA";

// What a name's lookup gave: its addresses as text, or why none.
struct Lookup {
    std::mutex mutex;
    std::condition_variable_any done;
    bool ended = false;
    std::vector<std::string> addresses;
    std::string why;
};

// The addresses of `host` (a name, or an address as text), looked up on a
// thread of its own so that the wait for it is bounded by `ms` and ended by
// `stop`: a resolver on a silent name server holds a lookup 30 s and more,
// and cannot be interrupted. A lookup given up finishes alone in its thread,
// which keeps what it writes (the shared Lookup) alive. False with `why`.
bool Resolve(const std::string& host, int ms, const std::stop_token& stop, std::vector<std::string>& addresses,
             std::string& why) {
    // An address as text needs no lookup.
    unsigned char buf[sizeof(in6_addr)];
    if (::inet_pton(AF_INET, host.c_str(), buf) == 1 || ::inet_pton(AF_INET6, host.c_str(), buf) == 1) {
        addresses = {host};
        return true;
    }
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
            std::vector<std::string> texts;
            std::string failure;
            if (rc == 0) {
                for (const addrinfo* a = found; a; a = a->ai_next) {
                    char numeric[NI_MAXHOST] = {0};
                    if (::getnameinfo(a->ai_addr, a->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) ==
                        0)
                        texts.push_back(numeric);
                }
                if (texts.empty()) failure = "no address came back";
            } else {
                failure = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
            }
            if (found) ::freeaddrinfo(found);
            {
                std::lock_guard<std::mutex> lock(lookup->mutex);
                lookup->addresses = std::move(texts);
                lookup->why = std::move(failure);
                lookup->ended = true;
            }
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        why = std::string("no thread for the lookup: ") + e.what();
        return false;
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, stop, std::chrono::milliseconds(ms), [&lookup] { return lookup->ended; })) {
        why = stop.stop_requested() ? "the lookup was stopped (the program is ending)"
                                    : "no answer from the name server in " + std::to_string(ms) + " ms";
        return false;
    }
    if (lookup->addresses.empty()) {
        why = lookup->why;
        return false;
    }
    addresses = lookup->addresses;
    return true;
}

// Why `address`:`port` takes no connection, learnt by trying it once more
// within `ms` (libcups leaves no reason behind: errno is whatever its own
// clean-up last set). Empty when it connects now.
std::string ConnectFailure(const std::string& address, int port, int ms, const std::stop_token& stop) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return "not an address";
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const std::string why = std::strerror(errno);
        ::freeaddrinfo(found);
        return why;
    }
    int err = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0 ? 0 : errno;
    ::freeaddrinfo(found);
    if (err == EINPROGRESS) {
        err = ETIMEDOUT;
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!stop.stop_requested() && Clock::now() < until) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) > 0) {
                socklen_t len = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                break;
            }
        }
    }
    ::close(fd);
    if (err == 0) return {};
    if (err == ECONNREFUSED) return "refused the connection (" + std::string(std::strerror(err)) + ")";
    if (err == ETIMEDOUT) return "did not take the connection in " + std::to_string(kSpoolerConnectMs) + " ms";
    return std::string("not reached: ") + std::strerror(err);
}

// One connection to the print server with its time limits: the connect is
// bounded by kSpoolerConnectMs, and every wait for an answer on it gives up
// once kSpoolerAnswerMs have passed since the connection was made; the stop
// given at the open ends either at once (the connect within a slice of its
// wait).
class Connection {
public:
    Connection() = default;
    ~Connection() {
        cut_.reset();  // a cut under way ends before the connection goes
        if (http_) httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open(std::string& error, const std::stop_token& stop) {
        stop_ = stop;
        const std::string host = cupsServer();
        // A host name or address, or the path of a local socket.
        const bool local = host[0] == '/';
        server_ = local ? host : host + ":" + std::to_string(ippPort());
        // A name is looked up here, within the connect's time: httpConnect2
        // would look it up before its limit starts, with no bound at all.
        const auto until = Clock::now() + std::chrono::milliseconds(kSpoolerConnectMs);
        std::vector<std::string> addresses = {host};
        std::string why;
        if (!local && !Resolve(host, kSpoolerConnectMs, stop, addresses, why)) {
            error = "print server " + server_ + " did not resolve: " + why;
            return false;
        }
        // libcups looks at `cancel` between its slices of the connect's wait.
        alignas(std::atomic_ref<int>::required_alignment) int cancel = 0;
        std::stop_callback stopped(stop, [&cancel] { std::atomic_ref<int>(cancel).store(1); });
        // Each address in turn, within what is left of the connect's time.
        for (const std::string& address : addresses) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0 || stop.stop_requested()) break;
            http_ = httpConnect2(address.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 static_cast<int>(left), &cancel);
            if (http_) break;
        }
        if (!http_) {
            if (stop.stop_requested()) {
                error = "print server " + server_ + ": the connect was stopped (the program is ending)";
                return false;
            }
            if (local) {
                error = "print server " + server_ + " not reached: " + LastError();
                return false;
            }
            // Which address answered how, as far as the time left tells.
            std::string how;
            for (const std::string& address : addresses) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
                how = left > 0 ? ConnectFailure(address, ippPort(), static_cast<int>(left), stop)
                               : "did not take the connection in " + std::to_string(kSpoolerConnectMs) + " ms";
                if (!how.empty()) break;
            }
            if (how.empty()) how = "not reached: " + LastError();
            const std::string at = addresses.size() == 1 && addresses[0] != host ? " (" + addresses[0] + ")" : "";
            error = "print server " + server_ + at + " " + how;
            return false;
        }
        deadline_ = Clock::now() + std::chrono::milliseconds(kSpoolerAnswerMs);
        httpSetTimeout(http_, kAnswerSliceSeconds, &Connection::KeepWaiting, this);
        // libcups asks KeepWaiting only after its own first second of
        // silence: the stop cuts the connection, which ends the wait at once.
        http_t* http = http_;
        cut_.emplace(stop, [http] { ::shutdown(httpGetFd(http), SHUT_RDWR); });
        return true;
    }

    http_t* Http() const { return http_; }

    // Why the last request on the connection failed.
    std::string Why() const {
        if (stopped_ || stop_.stop_requested())
            return "the wait for " + server_ + " was stopped (the program is ending)";
        if (timedOut_) return "no answer from " + server_ + " in " + std::to_string(kSpoolerAnswerMs) + " ms";
        return LastError();
    }

    // Sends `request` (freed here) to `resource`; the answer when the server
    // took it (the caller frees it), else nullptr.
    ipp_t* Ask(ipp_t* request, const std::string& resource) {
        ipp_t* answer = cupsDoRequest(http_, request, resource.c_str());
        if (answer && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return answer;
        ippDelete(answer);
        return nullptr;
    }

private:
    static std::string LastError() {
        const char* e = cupsLastErrorString();
        return e && *e ? e : "unknown error";
    }
    // Asked by libcups after each slice of silence: 1 waits on, 0 gives up.
    static int KeepWaiting(http_t*, void* data) {
        auto* self = static_cast<Connection*>(data);
        if (self->stop_.stop_requested()) {
            self->stopped_ = true;
            return 0;
        }
        if (Clock::now() < self->deadline_) return 1;
        self->timedOut_ = true;
        return 0;
    }

    http_t* http_ = nullptr;
    std::string server_;
    Clock::time_point deadline_;
    bool timedOut_ = false;
    std::stop_token stop_;  // the caller's, given at the open
    bool stopped_ = false;
    std::optional<std::stop_callback<std::function<void()>>> cut_;
};

std::string PrinterUri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    return uri;
}

// A request about `queue` with the operation attributes every one carries.
ipp_t* QueueRequest(ipp_op_t op, const std::string& queue) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

}  // namespace

bool Spooler_FindQueue(const std::string& wanted, std::string& queue, std::string& error, std::stop_token stop) {
    Connection c;
    if (!c.Open(error, stop)) return false;
    std::string name = wanted;
    if (name.empty()) {
        const char* fallback = cupsGetDefault2(c.Http());
        if (!fallback) {
            error = "no default queue: " + c.Why();
            return false;
        }
        name = fallback;
    }
    ipp_t* request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* answer = c.Ask(request, "/");
    if (!answer) {
        error = "queue " + name + ": " + c.Why();
        return false;
    }
    ipp_attribute_t* printerName = ippFindAttribute(answer, "printer-name", IPP_TAG_NAME);
    const char* known = printerName ? ippGetString(printerName, 0, nullptr) : nullptr;
    queue = known ? known : name;
    ippDelete(answer);
    return true;
}

bool Spooler_Submit(const std::string& queue, const std::string& data, std::string& error, std::stop_token stop) {
    if (data.empty()) return true;
    Connection c;
    if (!c.Open(error, stop)) return false;
    const std::string resource = "/printers/" + queue;
    ipp_t* request = QueueRequest(IPP_OP_CREATE_JOB, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, kJobName);
    ipp_t* answer = c.Ask(request, resource);
    ipp_attribute_t* jobId = answer ? ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER) : nullptr;
    const int job = jobId ? ippGetInteger(jobId, 0) : 0;
    ippDelete(answer);
    if (job == 0) {
        error = "the queue " + queue + " refused the job: " + c.Why();
        return false;
    }
    if (cupsStartDocument(c.Http(), queue.c_str(), job, kJobName, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        error = "the queue " + queue + " refused the document: " + c.Why();
        cupsCancelJob2(c.Http(), queue.c_str(), job, 0);
        return false;
    }
    if (cupsWriteRequestData(c.Http(), data.data(), data.size()) != HTTP_STATUS_CONTINUE) {
        error = "sending the job to " + queue + " failed: " + c.Why();
        cupsFinishDocument(c.Http(), queue.c_str());
        cupsCancelJob2(c.Http(), queue.c_str(), job, 0);
        return false;
    }
    if (cupsFinishDocument(c.Http(), queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        error = "the queue " + queue + " did not take the job: " + c.Why();
        cupsCancelJob2(c.Http(), queue.c_str(), job, 0);
        return false;
    }
    return true;
}

}  // namespace tarvo
