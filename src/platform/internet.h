// The Internet reachability test: open a web address with a fresh load and
// see whether an answer comes back.
#pragma once
#include <curl/curl.h>

#include <chrono>
#include <stop_token>
#include <string>

namespace tarvo {

struct InternetCheckConfig {
    std::string url = "http://www.example.com/";
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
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
// resolved, timed out, no HTTP reply) means it is down. The `stop` (the
// program's end) gives the check up at once, as no answer.
InternetAnswer Internet_Ask(const InternetCheckConfig& config, std::stop_token stop);
inline bool Internet_Check(const InternetCheckConfig& config, std::stop_token stop) {
    return Internet_Ask(config, std::move(stop)).online;
}

// libcurl's global set-up, done once for the program.
void Curl_GlobalInit();

// The longest wait between two turns of a transfer when libcurl names none.
inline constexpr int kCurlLongestTurnMs = 1000;

// How a transfer ended: libcurl's result, and whether `deadline` came first.
struct CurlOutcome {
    CURLcode rc = CURLE_FAILED_INIT;
    bool pastDeadline = false;
};

// One transfer of `easy` to its end, or given up (CURLE_ABORTED_BY_CALLBACK)
// as soon as `stop` is requested, wherever it waits: for a name, to connect,
// for a reply, between bytes. The stop wakes the wait (libcurl's own progress
// function is asked only while bytes flow, so it cannot end a wait on a
// silent peer), and a name lookup in hand is left to end by itself in
// libcurl's resolver thread instead of being waited for. The transfer runs
// through `multi`, which keeps the connection for the next transfer through
// it; with none, a multi handle of its own. Between turns it waits at most
// `pollCapMs`; once `deadline` has passed it is dropped (and with it its
// connection).
CurlOutcome Curl_Run(CURL* easy, std::stop_token stop, CURLM* multi, int pollCapMs,
                     std::chrono::steady_clock::time_point deadline);
inline CURLcode Curl_Perform(CURL* easy, std::stop_token stop, CURLM* multi = nullptr) {
    return Curl_Run(easy, std::move(stop), multi, kCurlLongestTurnMs, std::chrono::steady_clock::time_point::max()).rc;
}

// Set on every handle a stop can give up: leaving it then never waits for
// the name lookup in hand (libcurl joins its resolver thread otherwise, and a
// lookup on a silent name server takes 30 s).
void Curl_LeaveLookupOnStop(CURL* easy);

}  // namespace tarvo
