// The Internet reachability test: open a web address with a fresh load and
// see whether an answer comes back.
#pragma once
#include <curl/curl.h>

#include <atomic>
#include <string>

namespace tarvo {

struct InternetCheckConfig {
    std::string url = "http://www.example.com/";
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    // Raised when the program ends: a check in hand gives up at once.
    const std::atomic<bool>* cancel = nullptr;
};

// What the check address gave back.
struct InternetAnswer {
    bool online = false;  // some HTTP answer came back, whatever its status
    long status = 0;      // the answer's HTTP status, 0 when none came
    // An answer worth a line in the log (neither success nor redirection),
    // or why none came; "" for an ordinary answer.
    std::string note;
};

// Any HTTP answer from the address within the time-outs means the line is
// up, a server error or "not found" too: only no answer (refused, not
// resolved, timed out, no HTTP reply) means it is down.
InternetAnswer Internet_Ask(const InternetCheckConfig& config);
inline bool Internet_Check(const InternetCheckConfig& config) { return Internet_Ask(config).online; }

// libcurl's global set-up, done once for the program.
void Curl_GlobalInit();

// How soon a transfer notices its cancel flag.
inline constexpr long kCancelPollMs = 50;

// One transfer of `easy` to its end, or given up (CURLE_ABORTED_BY_CALLBACK)
// within kCancelPollMs of `*cancel` being raised, wherever it waits: to
// connect, for a reply, between bytes. libcurl's own progress function is
// asked only while bytes flow, so it cannot end a wait on a silent peer.
// A name lookup in hand is then left to end by itself in libcurl's resolver
// thread instead of being waited for. The transfer runs through `multi`,
// which keeps the connection for the next transfer through it; with none, a
// multi handle of its own.
CURLcode Curl_Perform(CURL* easy, const std::atomic<bool>* cancel, CURLM* multi = nullptr);

// Set on every handle a cancel can give up: leaving it then never waits for
// the name lookup in hand (libcurl joins its resolver thread otherwise, and a
// lookup on a silent name server takes 30 s).
void Curl_LeaveLookupOnStop(CURL* easy);

}  // namespace tarvo
