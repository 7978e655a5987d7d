#include "platform/ftp_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "platform/internet.h"

namespace tarvo {

namespace {

CURL* Handle(void* p) { return static_cast<CURL*>(p); }
CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

// The longest wait for the sockets between two turns of the transfer. After
// a quick 229 reply to EPSV, libcurl 7.88 has no socket to wait on until it
// opens the data connection on its next turn; curl_easy_perform's own wait
// then sleeps its full second (1000 ms) first. A short cap turns that into
// a few milliseconds.
constexpr int kPollCapMs = 5;

// The longest listing line held: no file name comes near it, and a longer
// one is dropped whole (its end unread), never compared or kept cut short.
constexpr std::size_t kLongestListingLine = 4096;

}  // namespace

// A listing as it arrives: the first `cap` lines kept, the rest counted; and
// when a name is `wanted`, whether a line names it (however many came).
struct FtpListingSink {
    std::string body;
    std::size_t cap = 0;
    std::size_t kept = 0;
    std::size_t left = 0;
    std::string line;       // the line under way, up to kLongestListingLine
    bool overlong = false;  // the line under way is longer: it says nothing
    std::size_t overlongLines = 0;
    std::string wanted;
    bool machine = false;  // MLSD lines: facts, a blank, the name
    bool found = false;
};

namespace {

// The name a listing line gives: after the facts of a machine line, or
// the plain line without the folder some servers put before it.
std::string ListedName(const std::string& line, bool machine) {
    std::string name;
    std::uint32_t attributes = 0;
    if (machine) return Ftp_ParseMachineLine(line, name, attributes) ? name : std::string();
    const std::string::size_type slash = line.rfind('/');
    return slash == std::string::npos ? line : line.substr(slash + 1);
}

void EndListingLine(FtpListingSink& sink) {
    if (sink.overlong) {
        ++sink.overlongLines;
        sink.overlong = false;
        sink.line.clear();
        return;
    }
    if (sink.line.empty()) return;
    if (sink.kept < sink.cap) {
        sink.body += sink.line;
        sink.body += '\n';
        ++sink.kept;
    } else {
        ++sink.left;
    }
    if (!sink.wanted.empty() && !sink.found) sink.found = ListedName(sink.line, sink.machine) == sink.wanted;
    sink.line.clear();
}

size_t AppendListing(char* data, size_t size, size_t n, void* out) {
    auto& sink = *static_cast<FtpListingSink*>(out);
    const size_t total = size * n;
    for (size_t i = 0; i < total; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n')
            EndListingLine(sink);
        else if (sink.line.size() < kLongestListingLine)
            sink.line += c;
        else
            sink.overlong = true;
    }
    return total;
}

// A host as the settings give it: a name or address, optionally ":port".
// Anything else could change the meaning of the address it is put in.
bool ValidHost(const std::string& host) {
    if (host.empty()) return false;
    std::string::size_type colon = host.find(':');
    std::string name = host.substr(0, colon);
    if (name.empty() || name.front() == '-' || name.front() == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    if (colon == std::string::npos) return true;
    std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    long n = std::strtol(port.c_str(), nullptr, 10);
    return n >= 1 && n <= 65535;
}

// The parts of a remote path; false when one of them cannot be sent.
bool SplitPath(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    if (path.empty()) return true;
    std::string::size_type start = 0;
    while (true) {
        std::string::size_type slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7F) return false;
        parts.push_back(part);
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string Escape(CURL* c, const std::string& part) {
    char* e = curl_easy_escape(c, part.c_str(), static_cast<int>(part.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

size_t WriteToFd(char* data, size_t size, size_t n, void* fdp) {
    int fd = *static_cast<int*>(fdp);
    size_t total = size * n, done = 0;
    while (done < total) {
        ssize_t w = ::write(fd, data + done, total - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return 0;  // libcurl stops with a write error
        done += static_cast<size_t>(w);
    }
    return total;
}

// A fetch into a file that stops once more than `left` bytes have come
// (`left` < 0: no limit).
struct FetchSink {
    int fd = -1;
    std::int64_t left = -1;
    bool over = false;
};

size_t WriteToSink(char* data, size_t size, size_t n, void* out) {
    auto* sink = static_cast<FetchSink*>(out);
    const size_t total = size * n;
    if (sink->left >= 0) {
        if (static_cast<std::uint64_t>(total) > static_cast<std::uint64_t>(sink->left)) {
            sink->over = true;
            return 0;  // libcurl stops with a write error
        }
        sink->left -= static_cast<std::int64_t>(total);
    }
    return WriteToFd(data, size, n, &sink->fd);
}

size_t ReadFromFd(char* data, size_t size, size_t n, void* fdp) {
    int fd = *static_cast<int*>(fdp);
    ssize_t r;
    do r = ::read(fd, data, size * n);
    while (r < 0 && errno == EINTR);
    return r < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(r);
}

int CheckCancel(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

void FreeList(curl_slist* l) { curl_slist_free_all(l); }

// The commands sent and the server's replies, as libcurl traces them: each
// command with the last line of its reply ("550 Permission denied."), the
// newest few. A password is never kept.
int KeepExchange(CURL*, curl_infotype type, char* data, size_t size, void* out) {
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return 0;
    auto* exchanges = static_cast<std::vector<FtpExchange>*>(out);
    const std::string text(data, size);
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, std::min<std::size_t>(end - start, 200));
        start = end + 1;
        if (line.empty()) continue;
        if (type == CURLINFO_HEADER_OUT) {
            if (line.rfind("PASS", 0) == 0) line = "PASS";
            if (exchanges->size() >= 32) exchanges->erase(exchanges->begin());
            exchanges->push_back({line, "", ""});
            continue;
        }
        // The facts line in the middle of an MLST reply.
        if (line[0] == ' ') {
            if (!exchanges->empty() && exchanges->back().reply.empty()) exchanges->back().facts = line;
            continue;
        }
        const auto digit = [&line](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
        // A reply's last line; the lines before ("550-...") are left.
        if (line.size() < 4 || !digit(0) || !digit(1) || !digit(2) || line[3] != ' ') continue;
        if (exchanges->empty() || !exchanges->back().reply.empty()) exchanges->push_back({"", "", ""});
        exchanges->back().reply = line;
    }
    return 0;
}

int ReplyCode(const std::string& reply) { return std::atoi(reply.substr(0, 3).c_str()); }

// A reply that says the server does not know the command (or not with an
// argument).
bool NotKnown(int code) { return code == 500 || code == 501 || code == 502 || code == 504; }

std::string ParentOf(const std::string& path) { return Ftp_ParentOf(path); }

// The size an MLST reply's facts give ("type=file;size=12;... NAME"); -1
// when they give none.
std::int64_t FactsSize(const std::vector<FtpExchange>& exchanges) {
    for (const FtpExchange& e : exchanges) {
        if (e.command.rfind("MLST ", 0) != 0 || e.facts.empty()) continue;
        std::string facts = e.facts.substr(1);
        facts.resize(std::min(facts.size(), facts.find(' ')));
        for (char& ch : facts) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (std::string::size_type at = 0; at < facts.size();) {
            const std::string::size_type end = std::min(facts.size(), facts.find(';', at));
            if (facts.compare(at, 5, "size=") == 0) {
                std::int64_t n = -1;
                const auto [past, ec] = std::from_chars(facts.data() + at + 5, facts.data() + end, n);
                return ec == std::errc() && past == facts.data() + end && n >= 0 ? n : -1;
            }
            at = end + 1;
        }
    }
    return -1;
}

}  // namespace

const char* FtpStatusName(FtpStatus status) {
    switch (status) {
    case FtpStatus::Ok: return "ok";
    case FtpStatus::NotConnected: return "not connected";
    case FtpStatus::Unreachable: return "server not reached";
    case FtpStatus::LoginRefused: return "login refused";
    case FtpStatus::NoTls: return "no TLS offered";
    case FtpStatus::Untrusted: return "certificate not trusted";
    case FtpStatus::NotFound: return "not found";
    case FtpStatus::Refused: return "refused by the server";
    case FtpStatus::Taken: return "name already taken";
    case FtpStatus::TimedOut: return "timed out";
    case FtpStatus::BadName: return "bad name";
    case FtpStatus::LocalFile: return "local file error";
    case FtpStatus::Cancelled: return "cancelled";
    case FtpStatus::TooLarge: return "too large";
    case FtpStatus::Failed: return "failed";
    }
    return "failed";
}

FtpClient::FtpClient(FtpAccount account, std::stop_token stop)
    : account_(std::move(account)), sessionStart_(std::chrono::steady_clock::now()), stop_(std::move(stop)) {
    Curl_GlobalInit();
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
}

FtpClient::~FtpClient() {
    DropIfCancelled();
    // The multi handle first: it closes the connection it keeps (QUIT).
    if (multi_) curl_multi_cleanup(Multi(multi_));
    if (curl_) curl_easy_cleanup(Handle(curl_));
}

// Once cancelled, the connection kept is cut rather than closed with QUIT:
// a server that stopped answering would hold the goodbye for its full time.
void FtpClient::DropIfCancelled() {
    if (!Cancelled() || !curl_) return;
    curl_socket_t sock = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(Handle(curl_), CURLINFO_ACTIVESOCKET, &sock) == CURLE_OK && sock != CURL_SOCKET_BAD)
        ::shutdown(sock, SHUT_RDWR);
}

void FtpClient::Disconnect() {
    DropIfCancelled();
    // Fresh handles drop the control connection the old ones kept.
    if (multi_) curl_multi_cleanup(Multi(multi_));
    if (curl_) curl_easy_cleanup(Handle(curl_));
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
    host_.clear();
    entryPath_.clear();
    known_.Forget();
    factsOf_.clear();
    binary_ = false;
}

void FtpClient::SetCommonOptions(const std::string& url) {
    CURL* c = Handle(curl_);
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, account_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account_.password.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    Curl_LeaveLookupOnStop(c);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, account_.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, account_.responseTimeoutS);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, account_.lowSpeedBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, account_.lowSpeedTimeS);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, KeepExchange);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &exchanges_);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::stop_token*>(&stop_));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (account_.tls) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (!account_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, account_.caFile.c_str());
    }
}

FtpResult FtpClient::Prepare(const std::string& path, bool folder, std::string& url) {
    if (!Connected()) return {FtpStatus::NotConnected, "not connected"};
    std::vector<std::string> parts;
    if (!SplitPath(path, parts) || (!folder && parts.empty()))
        return {FtpStatus::BadName, "a name that cannot be sent: \"" + path + "\""};
    url = "ftp://" + host_ + "/";
    for (size_t i = 0; i < parts.size(); ++i) {
        url += Escape(Handle(curl_), parts[i]);
        if (i + 1 < parts.size() || folder) url += "/";
    }
    SetCommonOptions(url);
    return {};
}

namespace {

// The deadline an operation runs to: its own, or what is left of the
// session's when that comes first; `which` names it for the log.
struct Deadline {
    std::chrono::steady_clock::time_point at;
    std::string which;
};

}  // namespace

FtpResult FtpClient::Perform(const std::string& what, const std::string& path) {
    using std::chrono::seconds;
    const auto now = std::chrono::steady_clock::now();
    Deadline deadline{now + seconds(account_.transferDeadlineS),
                      "the longest an operation may take, " + std::to_string(account_.transferDeadlineS) + " s"};
    const auto sessionEnd = sessionStart_ + seconds(account_.sessionDeadlineS);
    if (sessionEnd < deadline.at)
        deadline = {sessionEnd, "the longest a session may take, " + std::to_string(account_.sessionDeadlineS) + " s"};
    std::string text = what;
    if (!path.empty()) text += " \"" + path + "\"";
    if (!stopped_.empty()) return {FtpStatus::TimedOut, text + ": not begun: " + stopped_};
    if (Cancelled()) return {FtpStatus::Cancelled, text + ": not begun: cancelled"};
    exchanges_.clear();
    bool atDeadline = false;
    const FtpResult r = [&]() -> FtpResult {
        atDeadline = true;
        if (deadline.at <= now) return {FtpStatus::TimedOut, text + ": not begun, past " + deadline.which};

        CURL* c = Handle(curl_);
        // libcurl waits for some replies inside a turn (the one after an
        // upload's last byte): its own total limit ends those waits in time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.at - now).count();
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        char error[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
        const CurlOutcome run = multi_ ? Curl_Run(c, stop_, Multi(multi_), kPollCapMs, deadline.at)
                                       : CurlOutcome{CURLE_OK, false};
        const CURLcode rc = run.rc;
        const bool inTime = multi_ && !run.pastDeadline;
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
        if (!multi_) return {FtpStatus::Failed, text + ": the transfer library could not start"};
        const bool late = rc == CURLE_OPERATION_TIMEDOUT &&
                          std::chrono::steady_clock::now() >= deadline.at - std::chrono::milliseconds(50);
        if (!inTime || late) return {FtpStatus::TimedOut, text + ": given up at " + deadline.which};
        atDeadline = false;
        if (rc == CURLE_OK) return {};
        FtpStatus status = FtpStatus::Failed;
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT: status = FtpStatus::Unreachable; break;
        case CURLE_LOGIN_DENIED: status = FtpStatus::LoginRefused; break;
        case CURLE_USE_SSL_FAILED: status = FtpStatus::NoTls; break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: status = FtpStatus::Untrusted; break;
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_REMOTE_ACCESS_DENIED: status = FtpStatus::NotFound; break;
        case CURLE_UPLOAD_FAILED:
        case CURLE_QUOTE_ERROR: status = FtpStatus::Refused; break;
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_FTP_ACCEPT_TIMEOUT: status = FtpStatus::TimedOut; break;
        case CURLE_ABORTED_BY_CALLBACK: status = FtpStatus::Cancelled; break;
        case CURLE_READ_ERROR:
        case CURLE_WRITE_ERROR: status = FtpStatus::LocalFile; break;
        default: break;
        }
        // The server's own words when it refused; libcurl's otherwise.
        if (!exchanges_.empty() && ReplyCode(exchanges_.back().reply) >= 400)
            return {status, text + ": the server answered \"" + exchanges_.back().reply + "\"",
                    exchanges_.back().reply};
        long reply = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
        text += ": ";
        text += error[0] ? error : curl_easy_strerror(rc);
        // A positive reply (234 to AUTH TLS, 226) is the server agreeing, not
        // why the operation failed: only a refusal is worth naming.
        if (reply >= 400) text += " (server reply " + std::to_string(reply) + ")";
        return {status, text};
    }();
    // A new connection (libcurl logs in again after a drop) is in the
    // server's own mode; so may be one whose operation failed.
    long connects = 0;
    if (curl_easy_getinfo(Handle(curl_), CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects > 0 || !r.ok())
        binary_ = false;
    // A server silent past its time (or slow past a deadline) is not asked
    // again in this session: the next operation would wait as long.
    if (r.status == FtpStatus::TimedOut && !connecting_)
        stopped_ = atDeadline ? "an operation was given up at " + deadline.which : "the server stopped answering";
    return r;
}

FtpResult FtpClient::Connect() {
    if (!curl_ || !multi_) return {FtpStatus::Failed, "connect: the transfer library could not start"};
    host_.clear();
    entryPath_.clear();
    known_.Forget();
    factsOf_.clear();
    binary_ = false;
    FtpResult last{FtpStatus::NotConnected, "connect: no server host configured"};
    connecting_ = true;
    for (const std::string& host : account_.hosts) {
        if (host.empty()) continue;
        if (!ValidHost(host)) {
            last = {FtpStatus::BadName, "connect: not a host name: \"" + host + "\""};
            continue;
        }
        host_ = host;
        SetCommonOptions("ftp://" + host + "/");
        curl_easy_setopt(Handle(curl_), CURLOPT_NOBODY, 1L);
        FtpResult r = Perform("connect to", host);
        if (r.ok()) {
            char* entry = nullptr;
            curl_easy_getinfo(Handle(curl_), CURLINFO_FTP_ENTRY_PATH, &entry);
            entryPath_ = entry ? entry : "";
            connecting_ = false;
            return r;
        }
        host_.clear();
        last = r;
    }
    connecting_ = false;
    return last;
}

std::string FtpClient::CommandPath(const std::string& path) const {
    if (entryPath_.empty()) return path;
    std::string base = entryPath_;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + path;
}

// The lines of a listing's text: CR LF and a lone LF end a line; empty ones
// are dropped.
static std::vector<std::string> ListingLines(const std::string& body) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < body.size()) {
        std::string::size_type end = body.find_first_of("\r\n", start);
        if (end == std::string::npos) end = body.size();
        if (end > start) lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A folder's listing as the server sends it: the plain names (NLST), or the
// machine listing (MLSD), into `sink`.
FtpResult FtpClient::ListText(const std::string& folder, bool machine, FtpListingSink& sink) {
    std::string url;
    FtpResult r = Prepare(folder, true, url);
    if (!r.ok()) return r;
    CURL* c = Handle(curl_);
    if (machine)
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "MLSD");
    else
        curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    sink.machine = machine;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendListing);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    binary_ = false;  // a listing goes as text
    r = Perform("list", folder);
    EndListingLine(sink);  // a last line without its line end
    return r;
}

// Whether the reply to a listing says the server does not know the command.
bool FtpClient::ListingNotUnderstood(const FtpResult& r) const {
    long reply = 0;
    curl_easy_getinfo(Handle(curl_), CURLINFO_RESPONSE_CODE, &reply);
    return !r.ok() && r.status != FtpStatus::NotConnected && r.status != FtpStatus::BadName && reply >= 500 &&
           reply <= 502;
}

FtpResult FtpClient::ListNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    FtpListingSink sink;
    sink.cap = account_.listingCap;
    const FtpResult r = ListText(folder, false, sink);
    listingLeft_ = sink.left;
    if (!r.ok()) return r;
    for (const std::string& line : ListingLines(sink.body)) {
        // Some servers list "folder/name".
        const std::string name = ListedName(line, false);
        if (!name.empty() && name != "." && name != "..") names.push_back(name);
    }
    return {};
}

bool Ftp_ParseMachineLine(const std::string& line, std::string& name, std::uint32_t& attributes) {
    // The facts end at the first blank; the name is everything after it.
    const std::string::size_type blank = line.find(' ');
    if (blank == std::string::npos || blank + 1 >= line.size()) return false;
    name = line.substr(blank + 1);
    const std::string::size_type slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    std::string type, perm;
    bool hasPerm = false;
    std::string::size_type start = 0;
    while (start < blank) {
        std::string::size_type end = line.find(';', start);
        if (end == std::string::npos || end > blank) end = blank;
        const std::string fact = line.substr(start, end - start);
        const std::string::size_type eq = fact.find('=');
        if (eq != std::string::npos) {
            std::string key = fact.substr(0, eq);
            for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            std::string value = fact.substr(eq + 1);
            if (key == "type") {
                for (char& ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                type = value;
            } else if (key == "perm") {
                perm = value;
                hasPerm = true;
            }
        }
        start = end + 1;
    }
    if (type == "cdir" || type == "pdir") return false;
    if (type == "dir") {
        attributes = clsItem::kDirectory;
        return true;
    }
    attributes = clsItem::kNormal;
    // "a" appends, "w" writes: a file the server lets no one change.
    if (hasPerm && perm.find_first_of("awAW") == std::string::npos) attributes |= clsItem::kReadOnly;
    return true;
}

FtpResult FtpClient::ListFiles(const std::string& folder, colItem& items) {
    items.Clear();
    FtpListingSink sink;
    sink.cap = account_.listingCap;
    FtpResult r = ListText(folder, true, sink);
    listingLeft_ = sink.left;
    if (ListingNotUnderstood(r)) {
        // Not understood: the plain names, each an ordinary file.
        std::vector<std::string> names;
        r = ListNames(folder, names);
        if (!r.ok()) return r;
        for (const std::string& name : names) items.Add(name, clsItem::kNormal);
        return {};
    }
    if (!r.ok()) return r;
    for (const std::string& line : ListingLines(sink.body)) {
        std::string name;
        std::uint32_t attributes = 0;
        if (Ftp_ParseMachineLine(line, name, attributes)) items.Add(name, attributes);
    }
    return {};
}

FtpResult FtpClient::GetToTemporary(const std::string& remotePath, const std::string& localFolder,
                                    std::string& tempPath, std::int64_t maxBytes) {
    tempPath.clear();
    std::string url;
    FtpResult r = Prepare(remotePath, false, url);
    if (!r.ok()) return r;
    std::string tmpl = localFolder + "/.download-XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) return {FtpStatus::LocalFile, "get \"" + remotePath + "\": " + std::strerror(errno)};
    CURL* c = Handle(curl_);
    FetchSink sink{fd, maxBytes, false};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteToSink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    binary_ = false;  // as libcurl left it, known only once it is done
    r = Perform("get", remotePath);
    binary_ = r.ok();
    if (sink.over)
        r = {FtpStatus::TooLarge,
             "get \"" + remotePath + "\": more than the " + std::to_string(maxBytes) + " bytes it may take came"};
    if (r.ok() && ::fsync(fd) != 0) r = {FtpStatus::LocalFile, "get \"" + remotePath + "\": " + std::strerror(errno)};
    if (::close(fd) != 0 && r.ok()) r = {FtpStatus::LocalFile, "get \"" + remotePath + "\": " + std::strerror(errno)};
    if (!r.ok()) {
        ::unlink(tmpl.c_str());
        return r;
    }
    tempPath = tmpl;
    return r;
}

FtpResult FtpClient::Put(const std::string& localPath, const std::string& remotePath) {
    std::string url;
    FtpResult r = Prepare(remotePath, false, url);
    if (!r.ok()) return r;
    int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {FtpStatus::LocalFile, "put \"" + localPath + "\": " + std::strerror(errno)};
    return PutFrom(fd, remotePath);
}

FtpResult FtpClient::PutBytes(const std::string& bytes, const std::string& remotePath) {
    std::string url;
    FtpResult r = Prepare(remotePath, false, url);
    if (!r.ok()) return r;
    // In memory: nothing of it stays on the register's disk.
    int fd = ::memfd_create("put", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return {FtpStatus::LocalFile, "put \"" + remotePath + "\": " + why};
    }
    return PutFrom(fd, remotePath);
}

// Sends what `fd` holds from its start and closes it.
FtpResult FtpClient::PutFrom(int fd, const std::string& remotePath) {
    FtpResult r;
    off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    CURL* c = Handle(curl_);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadFromFd);
    curl_easy_setopt(c, CURLOPT_READDATA, &fd);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size < 0 ? 0 : size));
    r = Perform("put", remotePath);
    ::close(fd);
    binary_ = r.ok();
    if (r.ok()) known_.Stored(remotePath);
    if (r.ok() && factsOf_ == remotePath) factsOf_.clear();
    return r;
}

FtpResult FtpClient::SizeAnswer(const std::string& remotePath, std::int64_t& size) {
    size = -1;
    if (binary_) {
        // SIZE alone: libcurl's own asks REST after it, a command more.
        std::vector<std::string> parts;
        if (!SplitPath(remotePath, parts) || parts.empty())
            return {FtpStatus::BadName, "a name that cannot be sent: \"" + remotePath + "\""};
        std::vector<std::string> replies;
        const FtpResult r = QuoteReplies("size of", remotePath, {"SIZE " + CommandPath(remotePath)}, replies);
        if (!r.ok()) return r;
        const int code = ReplyCode(replies[0]);
        std::int64_t n = -1;
        const std::string digits = replies[0].size() > 4 ? replies[0].substr(4) : std::string();
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (code == 213 && ec == std::errc() && end == digits.data() + digits.size() && n >= 0) {
            size = n;
            known_.Sized(remotePath);
            return {};
        }
        if (code == 550)
            return {FtpStatus::NotFound, "size of \"" + remotePath + "\": the server answered \"" + replies[0] + "\"",
                    replies[0]};
        if (NotKnown(code)) known_.NotKnown(Question::Size);
        return {FtpStatus::Failed, "size of \"" + remotePath + "\": the server gave no size", ""};
    }
    std::string url;
    FtpResult r = Prepare(remotePath, false, url);
    if (!r.ok()) return r;
    CURL* c = Handle(curl_);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    r = Perform("size of", remotePath);
    // libcurl asked TYPE I before its SIZE.
    if (r.ok() || r.status == FtpStatus::NotFound) binary_ = true;
    if (!r.ok()) return r;
    curl_off_t length = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) {
        // libcurl goes on past a SIZE it got no size for: its reply tells
        // whether the server knows the command at all.
        for (const FtpExchange& e : exchanges_)
            if (e.command.rfind("SIZE ", 0) == 0 && NotKnown(ReplyCode(e.reply))) known_.NotKnown(Question::Size);
        return {FtpStatus::Failed, "size of \"" + remotePath + "\": the server gave no size", ""};
    }
    size = static_cast<std::int64_t>(length);
    known_.Sized(remotePath);
    return r;
}

FtpResult FtpClient::Listed(const std::string& remotePath, bool& listed) {
    listed = false;
    const std::string::size_type slash = remotePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : remotePath.substr(0, slash);
    // Every line looked at, none kept: however long the folder, it says.
    FtpListingSink sink;
    sink.wanted = remotePath.substr(slash == std::string::npos ? 0 : slash + 1);
    FtpResult r = ListText(folder, true, sink);
    if (ListingNotUnderstood(r)) r = ListText(folder, false, sink);
    if (!r.ok()) {
        // A folder the server would not list says nothing of the name.
        if (r.status == FtpStatus::NotFound) r.status = FtpStatus::Refused;
        return r;
    }
    listed = sink.found;
    return {};
}

// The name and size a line of a long listing gives, as the common "ls -l"
// lines have it: mode, links, owner, group, size, three parts of the date,
// the name; false for a line that is not one. `file`: an ordinary file.
static bool ParseLongLine(const std::string& line, std::string& name, bool& file, std::int64_t& size) {
    std::istringstream in(line);
    std::string field[8];
    for (std::string& f : field) in >> f;
    std::getline(in >> std::ws, name);
    if (name.empty() || field[0].size() < 10) return false;
    const auto [end, ec] = std::from_chars(field[4].data(), field[4].data() + field[4].size(), size);
    if (ec != std::errc() || end != field[4].data() + field[4].size() || size < 0) return false;
    file = field[0][0] == '-';
    return true;
}

// The long listing of one name (LIST name), from its folder, into `sink`.
FtpResult FtpClient::LongListingOf(const std::string& remotePath, const std::string& what, FtpListingSink& sink) {
    const std::string folder = ParentOf(remotePath);
    const std::string name = remotePath.substr(folder.empty() ? 0 : folder.size() + 1);
    std::string url;
    FtpResult r = Prepare(folder, true, url);
    if (!r.ok()) return r;
    const std::string command = "LIST " + name;
    curl_easy_setopt(Handle(curl_), CURLOPT_CUSTOMREQUEST, command.c_str());
    sink.cap = 16;
    curl_easy_setopt(Handle(curl_), CURLOPT_WRITEFUNCTION, AppendListing);
    curl_easy_setopt(Handle(curl_), CURLOPT_WRITEDATA, &sink);
    binary_ = false;
    r = Perform(what, remotePath);
    EndListingLine(sink);
    return r;
}

// The size a line of the name's own listing gives (LIST name). For a server
// that does not know SIZE.
FtpResult FtpClient::ListedSize(const std::string& remotePath, std::int64_t& size) {
    size = -1;
    const std::string folder = ParentOf(remotePath);
    const std::string name = remotePath.substr(folder.empty() ? 0 : folder.size() + 1);
    FtpListingSink sink;
    FtpResult r = LongListingOf(remotePath, "size of", sink);
    if (!r.ok()) {
        // A refused step into the folder or listing says nothing sure of
        // the name.
        if (r.status == FtpStatus::NotFound) r.status = FtpStatus::Failed;
        return r;
    }
    for (const std::string& line : ListingLines(sink.body)) {
        std::string listed;
        bool file = false;
        std::int64_t n = -1;
        if (!ParseLongLine(line, listed, file, n) || listed != name || !file) continue;
        size = n;
        known_.LongListed(remotePath);
        return {};
    }
    return {FtpStatus::Failed, "size of \"" + remotePath +
                                   "\": the server knows no SIZE and its listing of the "
                                   "name gave none"};
}

// The long listing of the name alone (LIST name): a line naming it says it
// is there; no line, or a 450/550, that it is not. A line naming another
// file says nothing (the server listed its folder instead): the question
// is not asked again on this connection.
FtpResult FtpClient::AskLongListing(const std::string& remotePath, Answer& answer) {
    answer = Answer::Unsure;
    const std::string folder = ParentOf(remotePath);
    const std::string name = remotePath.substr(folder.empty() ? 0 : folder.size() + 1);
    FtpListingSink sink;
    FtpResult r = LongListingOf(remotePath, "look up", sink);
    if (r.ok()) {
        const std::vector<std::string> lines = ListingLines(sink.body);
        if (sink.left > 0 || sink.overlongLines > 0) {
            known_.NotKnown(Question::LongListing);
            return {};
        }
        bool other = false, unread = false;
        for (const std::string& line : lines) {
            std::string listed;
            bool file = false;
            std::int64_t n = -1;
            if (!ParseLongLine(line, listed, file, n)) {
                unread = true;
                continue;
            }
            if (listed == name) {
                answer = Answer::There;
                return {};
            }
            other = true;
        }
        if (other)
            known_.NotKnown(Question::LongListing);
        else if (!unread)
            answer = Answer::NotThere;
        return {};
    }
    return ListingRefused(r, Question::LongListing, answer);
}

// A listing of one name that failed: a 450/550 says the name is not there;
// a reply saying the command is not known drops `question` for this
// connection; any other failure is returned with the server's reply.
FtpResult FtpClient::ListingRefused(FtpResult r, Question question, Answer& answer) {
    const int code = exchanges_.empty() ? 0 : ReplyCode(exchanges_.back().reply);
    if (code == 450 || code == 550) {
        answer = Answer::NotThere;
        return {};
    }
    if (code > 0 && r.reply.empty()) r.reply = exchanges_.back().reply;
    if (NotKnown(ReplyCode(r.reply))) {
        known_.NotKnown(question);
        return {};
    }
    return r;
}

// The listing of the name alone (NLST name), from its folder: a line that
// is the name (or ends in "/" and the name) says it is there; no line, or
// a 450/550, that it is not. Lines naming other files say nothing (the
// server listed its folder instead): the question is not asked again on
// this connection. A failure keeps the server's reply, which tells whether
// it knows the command.
FtpResult FtpClient::NamedAlone(const std::string& remotePath, Answer& answer) {
    answer = Answer::Unsure;
    const std::string::size_type slash = remotePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : remotePath.substr(0, slash);
    const std::string name = remotePath.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string url;
    FtpResult r = Prepare(folder, true, url);
    if (!r.ok()) return r;
    const std::string command = "NLST " + name;
    curl_easy_setopt(Handle(curl_), CURLOPT_CUSTOMREQUEST, command.c_str());
    FtpListingSink sink;  // nothing kept: the lines are looked at and counted
    sink.wanted = name;
    sink.machine = false;
    curl_easy_setopt(Handle(curl_), CURLOPT_WRITEFUNCTION, AppendListing);
    curl_easy_setopt(Handle(curl_), CURLOPT_WRITEDATA, &sink);
    binary_ = false;
    r = Perform("look up", remotePath);
    EndListingLine(sink);
    if (r.ok()) {
        if (sink.found)
            answer = Answer::There;
        else if (sink.left == 0 && sink.overlongLines == 0)
            answer = Answer::NotThere;
        else
            known_.NotKnown(Question::NameListing);
        return r;
    }
    return ListingRefused(r, Question::NameListing, answer);
}

// The facts of one name (MLST): a 2xx says it is there, a 550 that it is not
// (taken as such only where the question has been shown, see NameThere).
// Not known, it is not asked again on this connection.
FtpResult FtpClient::AskFacts(const std::string& remotePath, Answer& answer) {
    answer = Answer::Unsure;
    std::vector<std::string> replies;
    FtpResult r = QuoteReplies("look up", remotePath, {"MLST " + CommandPath(remotePath)}, replies);
    if (!r.ok()) return r;
    const int code = ReplyCode(replies[0]);
    if (code >= 200 && code < 300) {
        answer = Answer::There;
        factsOf_ = remotePath;
        factsSize_ = FactsSize(exchanges_);
    } else if (code == 550) {
        answer = Answer::NotThere;
    } else if (NotKnown(code)) {
        known_.NotKnown(Question::Facts);
    } else
        return {FtpStatus::Refused, "look up \"" + remotePath + "\": the server answered \"" + replies[0] + "\"",
                replies[0]};
    return {};
}

// The size of one name (SIZE): a 213 says it is there, a 550 that it is not.
FtpResult FtpClient::AskSize(const std::string& remotePath, Answer& answer) {
    answer = Answer::Unsure;
    std::int64_t size = 0;
    FtpResult r = SizeAnswer(remotePath, size);
    if (r.ok()) answer = Answer::There;
    if (r.status == FtpStatus::NotFound) {
        answer = Answer::NotThere;
        return {};
    }
    if (!known_.Known(Question::Size)) return {};
    return r;
}

// A step into the folder and back to the login folder (CWD; the commands go
// before libcurl's own steps, which find it where it was): a 2xx says it is
// there, a 550 that it is not.
FtpResult FtpClient::AskStep(const std::string& remotePath, Answer& answer) {
    answer = Answer::Unsure;
    std::vector<std::string> replies;
    FtpResult r = QuoteReplies("look up", remotePath, {"CWD " + CommandPath(remotePath), "CWD " + entryPath_}, replies);
    if (!r.ok()) return r;
    if (ReplyCode(replies[1]) >= 400) {
        // Somewhere else now: a fresh login goes on from the start.
        Disconnect();
        const std::string back = "the way back to the login folder was refused: \"" + replies[1] + "\"";
        return {FtpStatus::Failed, "look up \"" + remotePath + "\": " + back};
    }
    const int code = ReplyCode(replies[0]);
    if (code < 400)
        answer = Answer::There;
    else if (code == 550)
        answer = Answer::NotThere;
    else
        return {FtpStatus::Refused, "look up \"" + remotePath + "\": the server answered \"" + replies[0] + "\"",
                replies[0]};
    return {};
}

FtpResult FtpClient::Ask(Question question, const std::string& remotePath, Answer& answer) {
    switch (question) {
    case Question::Facts: return AskFacts(remotePath, answer);
    case Question::Size: return AskSize(remotePath, answer);
    case Question::NameListing: return NamedAlone(remotePath, answer);
    case Question::Step: return AskStep(remotePath, answer);
    case Question::LongListing: return AskLongListing(remotePath, answer);
    case Question::RenameFrom:      // only as part of a rename
    case Question::Removal: break;  // only to remove
    }
    answer = Answer::Unsure;
    return {};
}

bool FtpClient::StepAsked() const { return !entryPath_.empty() && entryPath_.front() == '/'; }

// Each question the server answers for one name, those it has shown on this
// connection for names of the kind in the folder first. A "there" (2xx, 213)
// is taken from any question; a "not there" only from one that has said
// "there" of a name of the same kind in the same folder known to be there
// (a file stored on this connection, a folder made or one a stored file is
// in), asked of such a name the first time. A question that says "not
// there" of a name known there, or shown there by another question, is
// refused for that folder and kind. With no such
// answer, a line of the folder's listing naming it says it is there, and
// nothing else is sure (a failure).
FtpResult FtpClient::NameThere(const std::string& remotePath, bool folders, Answer sizeSaid, bool& there, bool twice,
                               bool listing) {
    there = false;
    std::vector<std::string> parts;
    if (!SplitPath(remotePath, parts) || parts.empty())
        return {FtpStatus::BadName, "a name that cannot be sent: \"" + remotePath + "\""};
    FtpKnowledge::Look look(known_, remotePath, folders);
    using Next = FtpKnowledge::Look::Next;
    const std::vector<Question> order = look.Order(StepAsked());
    for (Question q : order) {
        if (!known_.Known(q)) continue;  // found not known on the way
        Answer answer = Answer::Unsure;
        if (q == Question::Size && sizeSaid != Answer::Unsure) {
            answer = sizeSaid;
        } else {
            const FtpResult r = Ask(q, remotePath, answer);
            if (!r.ok()) return r;
        }
        Next next = look.Heard(q, answer);
        if (next == Next::AskProof) {
            Answer proof = Answer::Unsure;
            const FtpResult r = Ask(q, look.ProofName(), proof);
            if (!r.ok()) return r;
            next = look.ProofHeard(proof);
        }
        if (next == Next::There) there = true;
        if (next == Next::NotThere && twice) return NotThereAgain(remotePath, folders, q, order, there);
        if (next == Next::There || next == Next::NotThere) return {};
    }
    if (!listing)
        return {FtpStatus::Failed, "look up \"" + remotePath +
                                       "\": no question shown to answer for its folder tells (its folder's "
                                       "listing not asked for one name)"};
    bool listed = false;
    const FtpResult r = Listed(remotePath, listed);
    if (!r.ok()) return r;
    look.Listed(listed);
    there = listed;
    if (listed) return {};
    return {FtpStatus::Failed, "look up \"" + remotePath +
                                   "\": no answer of the server tells it is not there (a 550 counts only from a "
                                   "question it has shown it answers for a name known there)"};
}

// A server that refuses a question once (a permission or disk error)
// answers 550 as it does for a name not there: a second answer of a
// question shown for the kind in the folder (another one where one is, else
// the same asked again) must say so too. Any "there" says it is there;
// nothing sure, a failure.
FtpResult FtpClient::NotThereAgain(const std::string& remotePath, bool folders, Question first,
                                   const std::vector<Question>& order, bool& there) {
    there = false;
    const std::string folder = ParentOf(remotePath);
    FtpKnowledge::Absence absence(true);
    absence.Heard(first, Trust::Trusted, Answer::NotThere);
    Question again = first;
    for (Question q : order)
        if (q != first && known_.Known(q) && known_.TrustIn(q, folders, folder) == Trust::Trusted) {
            again = q;
            break;
        }
    Answer answer = Answer::Unsure;
    const FtpResult r = Ask(again, remotePath, answer);
    if (!r.ok()) return r;
    absence.Heard(again, known_.TrustIn(again, folders, folder), answer);
    if (absence.Now() == FtpKnowledge::Absence::Verdict::There) there = true;
    if (absence.Now() != FtpKnowledge::Absence::Verdict::Unsure) return {};
    return {FtpStatus::Failed,
            "look up \"" + remotePath + "\": one answer says it is not there, and a second question does not tell"};
}

FtpResult FtpClient::FolderThere(const std::string& remotePath, bool& there) {
    return NameThere(remotePath, true, Answer::Unsure, there);
}

void FtpClient::ExpectFolder(const std::string& remotePath) {
    std::string path = remotePath;
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::vector<std::string> parts;
    if (!SplitPath(path, parts) || parts.empty()) return;
    known_.Expect(path);
}

bool FtpClient::KnowsFileIn(const std::string& folder) const { return !known_.KnownIn(folder, false, "").empty(); }

// Each question of one name asked only where it is shown for the kind in the
// folder (shown first with a name known there when it is not yet), the
// answers weighed by FtpKnowledge::Absence: any "there" says it is there;
// two "not there" of two such questions that it is gone.
FtpResult FtpClient::GoneOf(const std::string& remotePath, bool folders, bool& gone, FtpKnowledge::Absence* heard) {
    gone = false;
    std::vector<std::string> parts;
    if (!SplitPath(remotePath, parts) || parts.empty())
        return {FtpStatus::BadName, "a name that cannot be sent: \"" + remotePath + "\""};
    const std::string folder = ParentOf(remotePath);
    const char* kind = folders ? "folders" : "files";
    using Verdict = FtpKnowledge::Absence::Verdict;
    FtpKnowledge::Absence own;
    FtpKnowledge::Absence& absence = heard ? *heard : own;
    if (absence.Now() == Verdict::Gone) gone = true;
    if (absence.Now() != Verdict::Unsure) return {};
    const std::vector<Question> questions =
        folders ? std::vector<Question>{Question::Facts, Question::Step}
                : std::vector<Question>{Question::Facts, Question::Size, Question::NameListing, Question::LongListing};
    for (Question q : questions) {
        if (!known_.Known(q) || known_.TrustIn(q, folders, folder) == Trust::Refused) continue;
        // Its "not there" heard already (the caller's RMD asked before):
        // the same again tells nothing more.
        if (absence.Counted(q)) continue;
        if (q == Question::Step && !StepAsked()) continue;
        if (known_.TrustIn(q, folders, folder) == Trust::Unknown) {
            const std::string known = known_.KnownIn(folder, folders, remotePath);
            if (known.empty()) continue;
            Answer proof = Answer::Unsure;
            const FtpResult r = Ask(q, known, proof);
            if (!r.ok()) return r;
            known_.ProofAnswered(q, folders, folder, proof);
            if (known_.TrustIn(q, folders, folder) != Trust::Trusted) continue;
        }
        Answer answer = Answer::Unsure;
        const FtpResult r = Ask(q, remotePath, answer);
        if (!r.ok()) return r;
        absence.Heard(q, known_.TrustIn(q, folders, folder), answer);
        if (absence.Now() == Verdict::There) return {};
        if (absence.Now() == Verdict::Gone) {
            gone = true;
            return {};
        }
    }
    return {FtpStatus::Failed,
            "look up \"" + remotePath + "\": " +
                (absence.NotThereCount() == 1
                     ? std::string("one question shown to answer for ") + kind +
                           " in its folder says it is not there, and no second one tells"
                     : std::string("no two questions shown to answer for ") + kind + " in its folder tell")};
}

FtpResult FtpClient::Gone(const std::string& remotePath, bool& gone) { return GoneOf(remotePath, false, gone); }

FtpResult FtpClient::FolderGone(const std::string& remotePath, bool& gone) { return GoneOf(remotePath, true, gone); }

FtpResult FtpClient::FolderGone(const std::string& remotePath, FtpKnowledge::Absence& heard) {
    bool gone = false;
    return GoneOf(remotePath, true, gone, &heard);
}

void FtpClient::Own(const std::string& remotePath) { known_.Own(remotePath); }

FtpResult FtpClient::Size(const std::string& remotePath, std::int64_t& size, bool own) {
    factsOf_.clear();
    FtpResult r = SizeAnswer(remotePath, size);
    if (r.ok()) return r;  // SizeAnswer told the knowledge
    if (!known_.Known(Question::Size)) {
        // No SIZE on this server: the size another question gives.
        return own ? OwnSize(remotePath, size) : r;
    }
    if (r.status != FtpStatus::NotFound) return r;
    bool there = false;
    // Asked of the one name only: a folder of many files is never listed
    // to settle one of them.
    const FtpResult looked = NameThere(remotePath, false, Answer::NotThere, there, false, false);
    if (!looked.ok()) return {looked.status, r.text + "; " + looked.text, r.reply};
    if (!there) return r;
    // SIZE refused for a file that is there (denied by the server's
    // administrator, or a disk error): its own file's size another way.
    if (own && OwnSize(remotePath, size).ok()) return {};
    return {FtpStatus::Refused, r.text + ", yet it is there", r.reply};
}

FtpResult FtpClient::OwnSize(const std::string& remotePath, std::int64_t& size) {
    size = -1;
    if (factsOf_ != remotePath && known_.Known(Question::Facts)) {
        Answer answer = Answer::Unsure;
        const FtpResult r = AskFacts(remotePath, answer);
        if (!r.ok()) return r;
    }
    if (factsOf_ == remotePath && factsSize_ >= 0) {
        size = factsSize_;
        return {};
    }
    return ListedSize(remotePath, size);
}

FtpResult FtpClient::Exists(const std::string& remotePath, bool& exists) {
    return NameThere(remotePath, false, Answer::Unsure, exists);
}

FtpResult FtpClient::Quote(const std::string& what, const std::string& path, const std::vector<std::string>& commands) {
    std::vector<std::string> replies;
    FtpResult r = QuoteReplies(what, path, commands, replies);
    if (!r.ok()) return r;
    // A refused RNFR makes the RNTO after it refused as well, and the first
    // refusal is the one told.
    for (const std::string& reply : replies)
        if (ReplyCode(reply) >= 400)
            return {FtpStatus::Refused, what + " \"" + path + "\": the server answered \"" + reply + "\"", reply};
    return r;
}

// The commands sent one after the other, a refused one no reason to stop,
// and the last line of each one's reply in `replies`; a failure when the
// line failed or a command got no reply.
FtpResult FtpClient::QuoteReplies(const std::string& what, const std::string& path,
                                  const std::vector<std::string>& commands, std::vector<std::string>& replies) {
    replies.clear();
    std::string url;
    FtpResult r = Prepare("", true, url);
    if (!r.ok()) return r;
    // "*": libcurl goes on past a refused command instead of dropping the
    // control connection (which costs a new login); the replies tell.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> list(nullptr, FreeList);
    for (const std::string& command : commands) list.reset(curl_slist_append(list.release(), ("*" + command).c_str()));
    CURL* c = Handle(curl_);
    curl_easy_setopt(c, CURLOPT_QUOTE, list.get());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    r = Perform(what, path);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    if (!r.ok()) return r;
    // Each command's reply, the last sent of that text (one command may
    // come twice: "CWD /" there and back).
    auto from = exchanges_.begin();
    for (const std::string& command : commands) {
        auto e =
            std::find_if(from, exchanges_.end(), [&command](const FtpExchange& x) { return x.command == command; });
        if (e == exchanges_.end() || e->reply.empty()) {
            replies.clear();
            return {FtpStatus::Failed, what + " \"" + path + "\": no reply to " + command.substr(0, 4)};
        }
        replies.push_back(e->reply);
        from = e + 1;
    }
    return r;
}

FtpResult FtpClient::Rename(const std::string& from, const std::string& to, const std::function<FtpResult()>& sending) {
    std::vector<std::string> parts;
    if (!SplitPath(from, parts) || parts.empty() || !SplitPath(to, parts) || parts.empty())
        return {FtpStatus::BadName, "a name that cannot be sent: \"" + from + "\" or \"" + to + "\""};
    // Free only on two answers: another register's file there must never be
    // replaced on one refusal read as "not there".
    bool taken = false;
    FtpResult r = NameThere(to, false, Answer::Unsure, taken, true);
    if (!r.ok()) return r;
    if (taken) return {FtpStatus::Taken, "rename \"" + from + "\": \"" + to + "\" is there already"};
    if (sending) {
        r = sending();
        if (!r.ok()) return r;
    }
    std::vector<std::string> replies;
    r = QuoteReplies("rename", from, {"RNFR " + CommandPath(from), "RNTO " + CommandPath(to)}, replies);
    if (!r.ok()) return r;
    const std::string folder = ParentOf(from);
    known_.RenameFromAnswered(from, ReplyCode(replies[0]));
    // A refused RNFR makes the RNTO after it refused as well, and the first
    // refusal is the one told, with its command: an RNTO refused after an
    // RNFR 350 is as sure a "no rename made" as a refused RNFR.
    for (std::size_t i = 0; i < replies.size(); ++i)
        if (ReplyCode(replies[i]) >= 400) {
            r = {FtpStatus::Refused,
                 "rename \"" + from + "\": the server answered \"" + replies[i] + "\" to " + (i == 0 ? "RNFR" : "RNTO"),
                 replies[i]};
            break;
        }
    if (r.ok()) {
        known_.Renamed(from, to);
        return r;
    }
    // Not there only by two questions: RNFR, shown here by a 350 for a file
    // known there, and another one Exists reads.
    if (ReplyCode(replies[0]) == 550 && known_.TrustIn(Question::RenameFrom, false, folder) == Trust::Trusted) {
        bool there = true;
        if (NameThere(from, false, Answer::Unsure, there, false, false).ok() && !there) r.status = FtpStatus::NotFound;
    }
    return r;
}

FtpResult FtpClient::RemoveIfThere(const std::string& remotePath) {
    std::int64_t size = 0;
    const FtpResult r = SizeAnswer(remotePath, size);
    // No SIZE on this server: the put replaces whatever is there.
    if (r.status == FtpStatus::NotFound || (!r.ok() && !known_.Known(Question::Size))) return {};
    if (!r.ok()) return r;
    return Delete(remotePath);
}

FtpResult FtpClient::Delete(const std::string& remotePath) {
    std::vector<std::string> parts;
    if (!SplitPath(remotePath, parts) || parts.empty())
        return {FtpStatus::BadName, "a name that cannot be sent: \"" + remotePath + "\""};
    FtpResult r = Quote("delete", remotePath, {"DELE " + CommandPath(remotePath)});
    if (r.ok()) known_.Deleted(remotePath);
    if (r.status == FtpStatus::Refused) {
        // A refused DELE is no removal: the file is taken for not there only
        // as any other name the register made (two answers, see Gone).
        bool gone = false;
        if (GoneOf(remotePath, false, gone).ok() && gone) {
            known_.Deleted(remotePath);
            r.status = FtpStatus::NotFound;
        }
    }
    return r;
}

FtpResult FtpClient::MakeFolder(const std::string& remotePath) {
    std::vector<std::string> parts;
    if (!SplitPath(remotePath, parts) || parts.empty())
        return {FtpStatus::BadName, "a name that cannot be sent: \"" + remotePath + "\""};
    const FtpResult r = Quote("make folder", remotePath, {"MKD " + CommandPath(remotePath)});
    if (r.ok()) known_.Made(remotePath);
    return r;
}

FtpResult FtpClient::RemoveFolder(const std::string& remotePath, FtpKnowledge::Absence* heard) {
    std::vector<std::string> parts;
    if (!SplitPath(remotePath, parts) || parts.empty())
        return {FtpStatus::BadName, "a name that cannot be sent: \"" + remotePath + "\""};
    // Its trust as it was when it answered: a removal this RMD makes shows
    // nothing of its own refusal.
    const Trust trust = known_.TrustIn(Question::Removal, true, ParentOf(remotePath));
    const FtpResult r = Quote("remove folder", remotePath, {"RMD " + CommandPath(remotePath)});
    if (r.ok()) known_.FolderRemoved(remotePath);
    if (heard) {
        if (r.ok())
            heard->Heard(Question::Removal, trust, Answer::There);
        else if (r.status == FtpStatus::Refused && ReplyCode(r.reply) == 550)
            heard->Heard(Question::Removal, trust, Answer::NotThere);
    }
    return r;
}

}  // namespace tarvo
