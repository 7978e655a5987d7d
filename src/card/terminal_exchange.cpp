/*
 * Builds the card terminal's transaction request, reads its reply, and keeps its log.
 * TerminalAddress_Parse splits the configured address into host and port, TerminalDocument makes
 * the tagged request, and TerminalUrl passes it through QueryValue into a GET address.
 * TerminalReply_Evaluate reads the reply with Extract and ExtDataItem and must be given the same
 * invoice and register id the document carried. TerminalCardNumber and the log functions work on
 * an approval's outcome.
 */
#include "card/terminal_exchange.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "card/card_http.h"
#include "card/card_status.h"
#include "common/fields.h"
#include "platform/files.h"

namespace tarvo::card {

namespace {

// One dotted part: one to three digits with a value of at most 255, so "" and "256" fail and "010"
// reads as 10.
bool ByteText(const std::string& part, int& value) {
    if (part.empty() || part.size() > 3) return false;
    value = 0;
    for (const char ch : part) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return value <= 255;
}

// Escapes only <, > and &; quotes pass as they are.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        switch (ch) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += ch;
        }
    }
    return out;
}

}  // namespace

bool TerminalAddress_Parse(const std::string& text, std::string& host, int& port) {
    std::string address = text;
    port = kTerminalPort;
    if (const auto colon = address.find(':'); colon != std::string::npos) {
        const std::string p = address.substr(colon + 1);
        address.resize(colon);
        if (p.empty() || p.size() > 5) return false;
        int value = 0;
        for (const char ch : p) {
            if (ch < '0' || ch > '9') return false;
            value = value * 10 + (ch - '0');
        }
        if (value < 1 || value > 65535) return false;
        port = value;
    }
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = address.find('.', start);
        int value = 0;
        if (!ByteText(address.substr(start, dot == std::string::npos ? std::string::npos : dot - start), value))
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (parts != 4) return false;
    host = address;
    return true;
}

std::string TerminalDocument(Money amount, const std::string& invoice, const std::string& registerId) {
    // A refund of -12.5 is sent as Return with Amount 12.50.
    const bool refund = amount < Money();
    const Money shown = refund ? -amount : amount;
    return "<request><PaymentType>Credit</PaymentType><TransType>" + std::string(refund ? "Return" : "Sale") +
           "</TransType><Amount>" + Trim(shown.Format("######0.00")) + "</Amount><InvNum>" + XmlEscape(invoice) +
           "</InvNum><RefId></RefId><RegisterId>" + XmlEscape(registerId) + "</RegisterId></request>";
}

// The document goes in the query as the terminal reads it, tags and all;
// only what a request line cannot carry is written "%XX": blanks, control
// and non-ASCII bytes, and "%", "#" and "&", which would end or split the value.
std::string QueryValue(const std::string& text) {
    constexpr const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char ch : text) {
        // Each such byte is written as two upper-case hex digits of its value: a blank becomes %20
        // and "&" becomes %26, while "<" and "/" pass unchanged.
        if (ch <= 0x20 || ch >= 0x7F || ch == '%' || ch == '#' || ch == '&') {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

std::string TerminalUrl(const std::string& host, int port, const std::string& document) {
    return "http://" + host + ":" + std::to_string(port) + "/cgi.html?TerminalTransaction=" + QueryValue(document);
}

std::string Extract(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    // Case-sensitive; the value runs to the first close tag after the first open tag.
    const auto a = text.find(open);
    if (a == std::string::npos) return "";
    const auto from = a + open.size();
    const auto b = text.find(close, from);
    if (b == std::string::npos) return "";
    return text.substr(from, b - from);
}

std::string ExtDataItem(const std::string& extData, const std::string& name) {
    const std::string key = name + "=";
    // The first "name=" anywhere in the text; the value ends at the next comma.
    const auto a = extData.find(key);
    if (a == std::string::npos) return "";
    const auto from = a + key.size();
    const auto comma = extData.find(',', from);
    return extData.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
}

TerminalResult TerminalReply_Evaluate(const std::string& reply, const std::string& invoice,
                                      const std::string& registerId) {
    TerminalResult r;
    if (reply.empty()) {
        r.status = TerminalStatus::NoReply;
        return r;
    }
    // This is checked before the invoice match, so a cancel text in any reply counts.
    if (reply.find("Request cancelled") != std::string::npos) {
        r.status = TerminalStatus::Cancelled;
        return r;
    }
    // The register id comes back as the document carried it (escaped) or as plain text.
    const std::string echoedId = Extract(reply, "RegisterId");
    // A reply with another invoice or register id is set aside before its result is read.
    if (Extract(reply, "InvNum") != invoice || (echoedId != registerId && echoedId != XmlEscape(registerId))) {
        r.status = TerminalStatus::NotThisRequest;
        return r;
    }
    // Only a ResultCode of exactly "0" approves; any other code, or none, is a decline.
    if (Extract(reply, "ResultCode") == "0") {
        r.status = CardStatus::Approved;
        r.authCode = Trim(Extract(reply, "AuthCode"));
        r.message = Extract(reply, "ExtData");
        r.last4 = ExtDataItem(r.message, "AcntLast4");
        r.name = ExtDataItem(r.message, "Name");
        for (char& ch : r.name)
            if (ch == '\'') ch = ' ';
        return r;
    }
    r.status = TerminalStatus::Declined;
    // Joined by one blank even when either part is empty.
    r.message = Extract(reply, "Message") + " " + Extract(reply, "RespMSG");
    return r;
}

std::string TerminalCardNumber(const std::string& last4) {
    // Longer text keeps its first four characters: "12" gives twelve asterisks, then "12" and two
    // blanks.
    std::string four = last4.substr(0, 4);
    four.resize(4, ' ');
    return std::string(12, '*') + four;
}

bool TerminalLog_Append(const std::string& path, const std::string& line, std::string* error) {
    const int fd = OpenOrCreatePrivate(path, O_WRONLY | O_APPEND);
    if (fd < 0) {
        if (error) *error = OpenFailureText(path, errno);
        return false;
    }
    const std::string entry = line + "\r\n\r\n";
    std::size_t done = 0;
    // Writes until the whole entry is out and retries on EINTR; a zero or failing write closes the
    // file and returns false.
    while (done < entry.size()) {
        const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (error) *error = path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

std::string TerminalLog_Stamp(int year, int month, int day, int hour, int minute, int second) {
    char buf[32];
    // Month, day, then a four-digit year, each field zero-filled.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
    return buf;
}

}  // namespace tarvo::card
