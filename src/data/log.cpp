#include "data/log.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace tarvo {

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const std::string& path) {
    Close();
    // A new log is created readable by its owner only.
    const int fd = OpenOrCreatePrivate(path, O_WRONLY | O_APPEND);
    if (fd >= 0) {
        file_ = ::fdopen(fd, "a");
        if (!file_) {
            const int e = errno;
            ::close(fd);
            errno = e;
        }
    }
    if (!file_) {
        // A link is refused rather than followed (OpenOrCreatePrivate).
        failure_ = errno == ELOOP ? "Log file refused: " + OpenFailureText(path, errno)
                                  : "Log file " + path + " cannot be opened: " + std::strerror(errno);
        failurePending_ = true;
        return false;
    }
    return true;
}

void LogFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool LogFile::TakeOpenFailure(std::string& why) {
    if (!failurePending_) return false;
    failurePending_ = false;
    why = failure_;
    return true;
}

void LogFile::Write(int kind, const std::string& text) {
    if (!file_) return;
    std::string lines;
    if (kind == 1) {
        LocalTime t = clock_ ? clock_->Now() : SystemClock().Now();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d ", t.month % 100, t.day % 100, t.year % 10000,
                      t.hour % 100, t.minute % 100, t.second % 100);
        // Hidden before the text is broken: a password never straddles two lines.
        for (std::string& piece : EventPieces(RedactCredentials(text))) {
            piece.resize(kEventWidth, ' ');
            lines += stamp + piece + "\r\n";
        }
    } else {
        lines = "Data          >" + RedactCredentials(text) + "< Length =  " + std::to_string(text.size()) + " \r\n";
    }
    std::fwrite(lines.data(), 1, lines.size(), file_);
    std::fflush(file_);
}

namespace {
// A character that ends a path's run of words when a word holds it: the
// punctuation of the sentence around a path, never a folder's name.
bool EndsPathRun(char c) { return c == ',' || c == ';' || c == ':' || c == '"' || c == '\'' || c == '(' || c == ')'; }

// The blanks of `line` inside a path, one per position: the single blank of
// a folder's name such as ".../Store 12/register/Files/1234567.CSH". A path
// runs from a word holding a "/" over single blanks to a later word that
// goes on with a "/" of the same path (not one beginning a new path), no
// word between ending a sentence or holding its punctuation. A path longer
// than a continuation line can hold is broken at its blanks like any text.
std::vector<bool> PathBlanks(std::string_view line, std::size_t fits) {
    std::vector<std::pair<std::size_t, std::size_t>> words;  // [begin, end)
    for (std::size_t i = line.find_first_not_of(' '); i != std::string_view::npos;) {
        std::size_t e = line.find(' ', i);
        if (e == std::string_view::npos) e = line.size();
        words.emplace_back(i, e);
        i = line.find_first_not_of(' ', e);
    }
    auto word = [&](std::size_t k) { return line.substr(words[k].first, words[k].second - words[k].first); };
    auto closed = [&](std::string_view w) { return w.back() == '.' || EndsPathRun(w.back()); };
    std::vector<bool> inside(line.size(), false);
    std::size_t k = 0;
    while (k < words.size()) {
        if (word(k).find('/') == std::string_view::npos || closed(word(k))) {
            ++k;
            continue;
        }
        // The furthest word this path goes on to: each step over one blank.
        std::size_t last = k;
        for (std::size_t j = k + 1; j < words.size() && words[j].first == words[j - 1].second + 1; ++j) {
            const std::string_view w = word(j);
            const std::size_t slash = w.find('/');
            const std::size_t stop = w.find_first_of(",;:\"'()");
            if (slash == 0 || (stop != std::string_view::npos && stop < slash)) break;
            if (slash != std::string_view::npos) {
                last = j;
                if (closed(w)) break;
                continue;
            }
            if (closed(w) || words[j].second - words[k].first > fits) break;
        }
        if (last > k && words[last].second - words[k].first <= fits)
            for (std::size_t j = k; j < last; ++j) inside[words[j].second] = true;
        k = last + 1;
    }
    return inside;
}
}  // namespace

std::vector<std::string> EventPieces(const std::string& text) {
    constexpr std::string_view kIndent = "  ";
    // A path goes whole onto a line when it fits short of a continuation
    // line's last column (a full line means a word cut there).
    constexpr std::size_t kPathFits = kEventWidth - kIndent.size() - 1;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    do {
        // Each line of the text on its own, broken to the width.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        const std::vector<bool> inPath = PathBlanks(line, kPathFits);
        std::string_view rest = line;
        bool first = true;
        do {
            std::string piece = first ? std::string() : std::string(kIndent);
            const std::size_t room = kEventWidth - piece.size();
            const std::size_t offset = static_cast<std::size_t>(rest.data() - line.data());
            std::size_t cut = rest.size();
            bool atBlank = false;
            if (rest.size() > room) {
                // After the last word that ends with a blank inside the line
                // (not one inside a path): a path or a name goes whole onto
                // the next line. A word wider than the line is cut at the
                // width, its line then full, and the next goes on at the very
                // next character (blanks kept), so a reader tells the two
                // breaks apart by the last column.
                std::size_t wordEnd = 0;
                for (std::size_t from = room - 1;;) {
                    const std::size_t blank = rest.rfind(' ', from);
                    if (blank == std::string_view::npos) break;
                    wordEnd = blank;
                    while (wordEnd > 0 && rest[wordEnd - 1] == ' ') --wordEnd;
                    if (wordEnd == 0 || !inPath[offset + wordEnd]) break;
                    from = wordEnd - 1;  // a blank inside a path: an earlier one
                    wordEnd = 0;
                }
                atBlank = wordEnd > 0;
                cut = atBlank ? wordEnd : room;
            }
            piece += rest.substr(0, cut);
            pieces.push_back(std::move(piece));
            rest = rest.substr(cut);
            // The blanks a line was broken at, or the text's trailing ones, make no line.
            const std::size_t next = rest.find_first_not_of(' ');
            if (atBlank || next == std::string_view::npos)
                rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
            first = false;
        } while (!rest.empty());
        start = end;
        // CR LF is one line end.
        if (start < text.size() && text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ++start;
        if (start < text.size()) ++start;
    } while (start < text.size());
    return pieces;
}

LogFile& ProgramLog() {
    static LogFile log;
    return log;
}

namespace {
bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// The "://" of the next URL at or after `from`: one with a scheme in front
// that does not itself follow ":", "@" or "/" (a "://" inside a password or
// a path is not a new URL). npos when there is none.
std::size_t NextUrl(const std::string& text, std::size_t from) {
    for (std::size_t p = text.find("://", from); p != std::string::npos; p = text.find("://", p + 1)) {
        std::size_t s = p;
        while (s > 0 && IsSchemeChar(text[s - 1])) --s;
        if (s == p) continue;
        if (s == 0 || (text[s - 1] != ':' && text[s - 1] != '@' && text[s - 1] != '/')) return p;
    }
    return std::string::npos;
}
}  // namespace

// A password may hold any character, "/ ?@:" included, and the log line has
// no escaping, so the user-info of a URL is taken to run from "://" to the
// last "@" before the next URL of the line (or its end). When a "/", "?" or
// "#" comes before any ":" of that stretch, the URL has no password and the
// "@" belongs to its path, its query or the text after it: nothing is hidden.
// A ":" of a port followed by such an "@" hides the host and path as well:
// too much hidden is better than a password shown.
std::string RedactCredentials(std::string text) {
    const std::size_t oldLen = text.size();
    std::size_t p = NextUrl(text, 0);
    while (p != std::string::npos) {
        const std::size_t start = p + 3;
        std::size_t next = NextUrl(text, start);
        const std::size_t limit = next == std::string::npos ? text.size() : next;
        const std::size_t at = limit > start ? text.rfind('@', limit - 1) : std::string::npos;
        if (at != std::string::npos && at > start) {
            const std::size_t mark = text.find_first_of(":/?#", start);
            if (mark >= at || text[mark] == ':') {
                text.replace(start, at - start, "***");
                next = NextUrl(text, start + 4);
            }
        }
        p = next;
    }
    // Keep a padded line's length: pad a shorter one, and take what a short
    // user name grew by from the trailing blanks.
    if (text.size() < oldLen) text.append(oldLen - text.size(), ' ');
    while (text.size() > oldLen && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace tarvo
