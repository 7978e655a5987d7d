/*
 * Builds the query strings for the back-office dispatcher and performs each exchange as an HTTP
 * GET with libcurl. A BackOfficeConnection keeps one easy handle and one multi handle, both made
 * at its first Request, and reuses them for later requests; BackOfficeRequestAt makes a throwaway
 * connection for a single call, and BackOfficeRequest wraps that with the current server prefix
 * and a log line on failure. Reply bytes collect in a Receiver through the Receive callback, which
 * enforces the size cap. Every failure goes through Failed, so its error text is redacted and its
 * reply is left empty.
 */
#include "backoffice/backoffice_request.h"

#include <curl/curl.h>

#include <algorithm>

#include "backoffice/online_state.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/log.h"
#include "platform/internet.h"

namespace tarvo {

namespace {

// The reply collected so far, plus a flag that records whether the transfer was cut off for size
// rather than for some other error.
struct Receiver {
    std::string bytes;
    bool tooLarge = false;
};

// libcurl's write callback. Returning fewer bytes than it was handed makes libcurl abort the
// transfer. For example, with 1,048,000 bytes held and 1,000 more arriving, the total passes the 1
// MiB cap, so tooLarge is set and 0 is returned.
size_t Receive(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<Receiver*>(user);
    const size_t len = size * n;
    if (r->bytes.size() + len > kMaxReplyBytes) {
        r->tooLarge = true;
        return 0;  // ends the transfer
    }
    r->bytes.append(data, len);
    return len;
}

// For example, TaskCode::Email gives "task=90".
std::string Task(TaskCode task) { return "task=" + std::to_string(TaskNumber(task)); }
std::string Terminal() { return EncodeQueryValue(gTerminalNumber); }
std::string Debug() { return EncodeQueryValue(gSettings.gDebugMode); }

// Leaves ok false and reply empty, so callers that copy the reply on failure copy an empty string.
BackOfficeResult Failed(std::string error, long status, bool sent = false) {
    BackOfficeResult r;
    r.httpStatus = status;
    r.requestSent = sent;
    r.error = RedactCredentials(std::move(error));
    return r;
}

}  // namespace

// For example, "a b/c" becomes "a%20b%2Fc". Each other byte is written as its high nibble (c >> 4)
// and its low nibble (c & 15) in upper-case hex.
std::string EncodeQueryValue(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The prefix is read from gConstants on each call, so a server switch takes effect at the next
// request.
BackOfficeResult BackOfficeRequest(const std::string& query, long timeoutMs, std::stop_token stop) {
    const std::string& prefix = gConstants.servers.RequestPrefix();
    BackOfficeResult r = BackOfficeRequestAt(prefix, query, timeoutMs, std::move(stop));
    if (!r) BackOfficeRequest_LogFailure(prefix, query, r);
    return r;
}

void BackOfficeRequest_LogFailure(const std::string& prefix, const std::string& query, const BackOfficeResult& r) {
    ProgramLog().Write(1, "Back office request failed: " + r.error + ": " + RedactCredentials(prefix + query));
}

// A new connection is made for each call and its handles are freed on return, so nothing is reused
// between calls.
BackOfficeResult BackOfficeRequestAt(const std::string& prefix, const std::string& query, long timeoutMs,
                                     std::stop_token stop) {
    BackOfficeConnection once;
    return once.Request(prefix, query, timeoutMs, std::move(stop));
}

BackOfficeConnection::~BackOfficeConnection() {
    // The multi handle first: it holds the connection.
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

BackOfficeResult BackOfficeConnection::Request(const std::string& prefix, const std::string& query, long timeoutMs,
                                               std::stop_token stop) {
    const std::string url = prefix + query;
    // A zero or negative time-out falls back to the default of 60000 ms.
    if (timeoutMs <= 0) timeoutMs = kRequestTimeoutMs;
    // The handle is made once per connection and then reused. If it cannot be made, the result has
    // status 0 and requestSent false.
    if (!handle_) {
        Curl_GlobalInit();
        handle_ = curl_easy_init();
        if (!handle_) return Failed("the HTTP library could not start", 0);
    }
    CURL* c = static_cast<CURL*>(handle_);

    Receiver received;
    char errorText[CURL_ERROR_SIZE] = {};
    // The header list has to outlive the transfer; it is freed only after the response information
    // has been read.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));  // from the address's user-info
    // Only http and https are allowed, so a prefix with another scheme fails instead of being
    // followed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // The connect limit never exceeds the whole limit: a 5000 ms request connects within 5000 ms,
    // while a 60000 ms request connects within 10000 ms.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutMs, timeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Keeps libcurl from using signals for its time-outs, which matters because requests run on
    // worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Refuses up front a reply whose announced size is over the cap; Receive catches replies whose
    // size is not announced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    // errorText lives on this stack frame, so its pointer is cleared from the handle before
    // returning.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tarvo");
    if (!multi_) multi_ = curl_multi_init();
    // The multi handle is made once and kept. If it cannot be made, the request fails as out of
    // memory without contacting anyone.
    const CURLcode rc = multi_ ? Curl_Perform(c, std::move(stop), static_cast<CURLM*>(multi_)) : CURLE_OUT_OF_MEMORY;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    long requestBytes = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_slist_free_all(headers);
    // Nothing of this request may reach the next one but the connection.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);

    // Counts as sent if any request bytes went out or any status came back; it is false only when
    // neither happened.
    const bool sent = requestBytes > 0 || status != 0;
    // The size check comes first, so a transfer aborted by Receive is reported as too large rather
    // than as libcurl's generic write error.
    if (received.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return Failed("reply larger than " + std::to_string(kMaxReplyBytes) + " bytes", status, sent);
    if (rc != CURLE_OK)
        return Failed(errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc)), status, sent);
    // A non-2xx answer is a failure even when it has a body, and that body is dropped.
    if (status < 200 || status > 299) return Failed("HTTP status " + std::to_string(status), status, sent);

    BackOfficeResult r;
    r.ok = true;
    r.requestSent = true;
    r.httpStatus = status;
    r.reply = std::move(received.bytes);
    return r;
}

// gReply takes r.reply even on failure; Failed leaves it empty, so a stale reply is overwritten.
BackOfficeResult RequestIntoReply(const std::string& query, long timeoutMs, std::stop_token stop) {
    BackOfficeResult r = BackOfficeRequest(query, timeoutMs, std::move(stop));
    gOnline.gReply = r.reply;
    return r;
}

// For example, task 3, terminal "7", debug "0" and payload "x y" give
// "task=3&terminal=7&debugmode=0&data=x%20y".
std::string StandardQuery(TaskCode task, std::string_view payload) {
    return Task(task) + "&terminal=" + Terminal() + "&debugmode=" + Debug() + "&data=" + EncodeQueryValue(payload);
}

std::string NewClientQuery(std::string_view payload) {
    // The flag value comes from setting gOnlineParameter644 and is encoded like the other values.
    return Task(TaskCode::NewClient) + "&terminal=" + Terminal() + "&debugmode=" + Debug() +
           "&flag=" + EncodeQueryValue(gSettings.gOnlineParameter644) + "&data=" + EncodeQueryValue(payload);
}

std::string ServerTestQuery() { return Task(TaskCode::ServerTest); }

// Here data comes before terminal, unlike the standard family.
std::string ProductMasterQuery(std::string_view productCode) {
    return Task(TaskCode::ProductMaster) + "&data=" + EncodeQueryValue(productCode) + "&terminal=" + Terminal();
}

std::string EmailQuery(std::string_view payload) {
    return Task(TaskCode::Email) + "&data=" + EncodeQueryValue(payload);
}

std::string RegisterDatabaseQuery(TaskCode task, std::string_view sql) {
    return RegisterDatabaseQuery(task, sql, gTerminalNumber);
}

// The key is "Data" with a capital D, and flag and debugmode are fixed at 1 whatever gDebugMode
// holds.
std::string RegisterDatabaseQuery(TaskCode task, std::string_view sql, std::string_view terminalNumber) {
    return Task(task) + "&flag=1&Data=" + EncodeQueryValue(sql) + "&terminal=" + EncodeQueryValue(terminalNumber) +
           "&debugmode=1";
}

// Uses the same key order as StandardQuery, so it also carries gDebugMode.
std::string DepositDatabaseQuery(TaskCode task, std::string_view sql) { return StandardQuery(task, sql); }

}  // namespace tarvo
