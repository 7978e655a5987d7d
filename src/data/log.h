// The terminal's event log, <files path>.LOG: appended, one line per event,
// flushed per line, open for the whole run.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace tarvo {

class LogFile {
public:
    explicit LogFile(const Clock* clock = nullptr) : clock_(clock) {}
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Close, then open `path` for appending (created if missing). A log that
    // cannot be opened never stops the register: the failure is kept for one
    // notice on the message line (TakeOpenFailure) and writes are dropped.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Kind 1: event lines "MM-DD-YYYY HH:MM:SS " and the text padded to 120
    // characters; a longer text, or one of several lines, goes on over
    // further event lines (EventPieces), so its end is kept. Any other kind:
    // a data line "Data" .. ">" text "< Length = " n " ". The user-info part
    // of a URL never reaches the file. The caller's text is never changed.
    void Write(int kind, const std::string& text);

    // The open failure not yet shown to the operator, once.
    bool TakeOpenFailure(std::string& why);

private:
    const Clock* clock_;
    std::FILE* file_ = nullptr;
    std::string failure_;
    bool failurePending_ = false;
};

// The width of an event line's text.
inline constexpr std::size_t kEventWidth = 120;

// The event lines of `text`, each at most kEventWidth characters: every line
// of the text (CR LF, CR or LF end one) on its own; a longer one broken
// after its last word that a blank ends inside the width (the blanks there
// dropped), so a path that fits a line is never split, a blank of a folder's
// name inside a path ("/Store 12/register") no break; a word wider than a
// line cut at the width, the line then full to its last column and the rest
// going on from the next character. What follows goes on the next lines,
// indented by two blanks. A reader joins a continuation to a full line as it
// is and to any other line with one blank.
std::vector<std::string> EventPieces(const std::string& text);

// The program-wide log (file number 1 of the register).
LogFile& ProgramLog();
inline bool Log_Open(const std::string& path) { return ProgramLog().Open(path); }

// `text` with each URL's user-info ("scheme://user:password@") reduced to
// "scheme://***@", whatever characters the password holds; the result keeps
// the length of `text` where trailing blanks allow.
std::string RedactCredentials(std::string text);

}  // namespace tarvo
