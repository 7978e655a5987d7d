/*
 * Runs libcurl transfers that a std::stop_token can end at any wait, and uses them to test whether
 * an address answers. Curl_Run adds the easy handle to a multi handle (the caller's, or one it
 * makes and frees), turns curl_multi_perform, and looks for this handle's DONE message. Between
 * turns it polls for at most pollCapMs, and a stop callback wakes that poll. Internet_Ask sends a
 * no-cache request through Curl_Perform and counts any HTTP status as online.
 */
#include "platform/internet.h"

#include <curl/curl.h>

#include <mutex>
#include <stop_token>
#include <string>

namespace tarvo {

void Curl_GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void Curl_LeaveLookupOnStop(CURL* easy) { curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L); }

CurlOutcome Curl_Run(CURL* easy, std::stop_token stop, CURLM* multi, int pollCapMs,
                     std::chrono::steady_clock::time_point deadline) {
    CurlOutcome out;
    // A stop already requested gives up before any multi handle is made or the easy handle added.
    if (stop.stop_requested()) {
        out.rc = CURLE_ABORTED_BY_CALLBACK;
        return out;
    }
    Curl_LeaveLookupOnStop(easy);
    CURLM* own = nullptr;
    if (!multi) multi = own = curl_multi_init();
    if (!multi) {
        out.rc = CURLE_OUT_OF_MEMORY;
        return out;
    }
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        // The stop wakes the wait below; nothing polls for it.
        std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
        for (bool done = false; !done;) {
            if (stop.stop_requested()) {
                out.rc = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    out.rc = msg->data.result;
                    done = true;
                }
            // If nothing is running and no DONE message came for this handle, rc stays
            // CURLE_FAILED_INIT.
            if (done || running == 0) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                out.pastDeadline = true;
                break;
            }
            long wait = pollCapMs;
            // With pollCapMs 1000, libcurl asking for 200 ms gives 200; -1 (no time-out named) or
            // 5000 gives 1000.
            if (curl_multi_timeout(multi, &wait) != CURLM_OK || wait < 0 || wait > pollCapMs) wait = pollCapMs;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
        }
        curl_multi_remove_handle(multi, easy);
    }
    if (own) curl_multi_cleanup(own);
    return out;
}

namespace {
// Returning the full size tells libcurl every byte was taken, so throwing the body away never
// fails the transfer.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }
}  // namespace

InternetAnswer Internet_Ask(const InternetCheckConfig& config, std::stop_token stop) {
    Curl_GlobalInit();
    InternetAnswer answer;
    CURL* c = curl_easy_init();
    if (!c) {
        answer.note = "the Internet check could not be set up";
        return answer;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(c, CURLOPT_URL, config.url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, config.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, config.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    // A new connection every time, so a connection kept from an earlier check cannot answer for
    // the line now.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tarvo");
    const CURLcode rc = Curl_Perform(c, std::move(stop));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    // A 404 with CURLE_OK is online, with a note; a time-out is offline whatever status was read.
    answer.online = rc == CURLE_OK && answer.status > 0;
    if (!answer.online)
        answer.note =
            std::string("the Internet check had no answer from ") + config.url + ": " + curl_easy_strerror(rc);
    else if (answer.status < 200 || answer.status >= 400)
        answer.note = "the Internet check address answered HTTP " + std::to_string(answer.status) + "; the line is up";
    return answer;
}

}  // namespace tarvo
