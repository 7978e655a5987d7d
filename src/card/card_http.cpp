/*
 * Runs one HTTP or HTTPS request through libcurl and sorts the outcome into Ok, TimedOut or
 * Failed, and percent-encodes form values. HttpGet sets up an easy handle and hands it with the
 * stop token to Curl_Perform. Collect gathers the reply body. The handle and the header list are
 * freed before the result is judged. A body is kept only for a transfer that completed: an Ok
 * reply, or a non-2xx status marked Failed.
 */
#include "card/card_http.h"

#include <curl/curl.h>

#include <cstdio>

#include "platform/internet.h"

namespace tarvo::card {

namespace {

// The body cap is 1 MiB (1 << 20 = 1048576 bytes).
constexpr std::size_t kMaxBody = 1 << 20;

size_t Collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * n;
    // Returning fewer bytes than were offered makes libcurl abort the transfer with a write error,
    // so an oversized reply ends as Failed with an empty body.
    if (body->size() + bytes > kMaxBody) return 0;  // no card reply is this long
    body->append(data, bytes);
    return bytes;
}

}  // namespace

HttpReply HttpGet(const HttpGetRequest& request, std::stop_token stop) {
    HttpReply reply;
    Curl_GlobalInit();
    CURL* c = curl_easy_init();
    if (!c) {
        reply.error = "the HTTP client could not be started";
        return reply;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    // Without signals, libcurl can run on the runner's worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tarvo");
    // Only http and https are allowed. Redirects are not followed, so a 3xx reply lands in the
    // non-2xx branch below as Failed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    curl_slist* headers = nullptr;
    if (!request.postBody.empty()) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.postBody.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.postBody.c_str());
    }
    // The kind starts as Failed (the struct's default), so every early return below stays Failed
    // unless it is set otherwise.
    const CURLcode rc = Curl_Perform(c, std::move(stop));
    // A transfer that never reached the server leaves status at 0, which Terminal_Reply uses to
    // tell "not reached" from "answered with an error".
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(c);
    curl_slist_free_all(headers);
    reply.code = static_cast<int>(rc);
    // A time-out is checked before the general error, so callers can tell it apart and warn that
    // the far side may have acted.
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        reply.kind = HttpReply::Kind::TimedOut;
        reply.body.clear();
        reply.error = "no answer within " + std::to_string(request.timeoutMs) + " ms";
        return reply;
    }
    if (rc != CURLE_OK) {
        reply.body.clear();
        reply.error = "error " + std::to_string(static_cast<int>(rc)) + ": " +
                      (errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc)));
        return reply;
    }
    // Example: a 302 or 500 reply has rc CURLE_OK but fails here, keeping kind Failed with its
    // body and status.
    if (reply.status < 200 || reply.status > 299) {
        // The body stays: a peer that failed after doing the work may say so there.
        reply.error = "HTTP status " + std::to_string(reply.status);
        return reply;
    }
    reply.kind = HttpReply::Kind::Ok;
    return reply;
}

// Each byte is judged unsigned, so a multi-byte UTF-8 letter becomes one %XX per byte. Example: a
// space (0x20) gives ch >> 4 = 2 and ch & 15 = 0, so it is written "%20".
std::string UrlEncode(const std::string& text) {
    constexpr const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const unsigned char ch : text) {
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (plain) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return out;
}

}  // namespace tarvo::card
