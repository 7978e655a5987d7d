#include "platform/internet.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

namespace tarvo {

void Curl_GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }
}  // namespace

InternetAnswer Internet_Ask(const InternetCheckConfig& config) {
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
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tarvo");
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    answer.online = rc == CURLE_OK && answer.status > 0;
    if (!answer.online)
        answer.note =
            std::string("the Internet check had no answer from ") + config.url + ": " + curl_easy_strerror(rc);
    else if (answer.status < 200 || answer.status >= 400)
        answer.note = "the Internet check address answered HTTP " + std::to_string(answer.status) + "; the line is up";
    return answer;
}

}  // namespace tarvo
