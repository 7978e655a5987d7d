/*
 * Turns how a session's Internet check and FTP login ended into one line naming the Tarvo.ini
 * setting to look at. The Internet check is judged first, so an offline machine is never blamed on
 * the FTP server, and a successful login gives an empty string.
 */
#include "transfer/connection_failure.h"

#include <algorithm>
#include <cctype>

namespace tarvo {

namespace {
// Does a refusal in the server's words ask for TLS? Servers say it as
// "over TLS only", "SSL/TLS required", "must use encryption" ...
bool AsksForTls(std::string text) {
    // Lower-cased first so that "SSL/TLS required" and "Must use TLS" both match the lower-case
    // words below.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"tls", "ssl", "encrypt", "secure"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}
}  // namespace

std::string ConnectionFailure_Reason(bool online, const FtpResult& login, bool tls) {
    if (!online) return "The Internet check got no answer (InternetCheckUrl in Tarvo.ini).";
    switch (login.status) {
    case FtpStatus::Ok: return {};
    case FtpStatus::Unreachable:
    case FtpStatus::TimedOut: return "The back office's FTP server did not answer (FtpHost in Tarvo.ini).";
    case FtpStatus::LoginRefused:
        // Only an account not yet asking for TLS is told to add FtpTls=1; with TLS already on, a
        // refusal naming TLS reads as a plain refused login.
        if (!tls && AsksForTls(login.text))
            return "The back office's FTP server wants TLS: add FtpTls=1 to Tarvo.ini (and FtpCaFile when its "
                   "certificate is the store's own).";
        return "The back office's FTP server refused the login (FtpUser and FtpPassword in Tarvo.ini).";
    case FtpStatus::NoTls: return "The back office's FTP server offers no TLS (FtpTls=1 in Tarvo.ini).";
    case FtpStatus::Untrusted:
        return "The certificate of the back office's FTP server is not trusted (FtpCaFile in Tarvo.ini).";
    default: break;
    }
    return "No connection to the back office's FTP server: " + login.text;
}

}  // namespace tarvo
