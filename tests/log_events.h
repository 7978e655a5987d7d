// The events of a log file's bytes as they were written: each event's text
// without its date and time, the lines a long one went on over (indented by
// two blanks) joined back: to a line full to its last column as they are
// (a word wider than a line was cut there), to any other with the one blank
// it was broken at. A data line ("Data" .. ">" text "< Length = " n) is one
// event as it stands, its trailing blanks removed.
#pragma once
#include <string>
#include <vector>

#include "common/line_reader.h"

namespace tarvo {

inline std::vector<std::string> LogEvents(const std::string& bytes) {
    constexpr std::size_t kStamp = 20;  // "mm-dd-yyyy hh:mm:ss "
    constexpr std::size_t kWidth = 120;
    std::vector<std::string> out;
    bool full = false;  // the event's last line filled its last column
    for (std::string line : SplitLines(bytes)) {
        if (line.rfind("Data ", 0) == 0) {
            line.erase(line.find_last_not_of(' ') + 1);
            out.push_back(line);
            full = false;
            continue;
        }
        if (line.size() < kStamp) continue;
        line = line.substr(kStamp);
        const bool lineFull = line.size() >= kWidth && line[kWidth - 1] != ' ';
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.rfind("  ", 0) == 0 && !out.empty())
            out.back() += (full ? "" : " ") + line.substr(2);
        else
            out.push_back(line);
        full = lineFull;
    }
    return out;
}

// The events of the log one a line: what a test searches for a message
// whatever the length of the folders the message names.
inline std::string LogText(const std::string& bytes) {
    std::string text;
    for (const std::string& e : LogEvents(bytes)) text += e + "\n";
    return text;
}

// True when one event of the log says `text` whole.
inline bool LogSays(const std::string& bytes, const std::string& text) {
    for (const std::string& e : LogEvents(bytes))
        if (e == text) return true;
    return false;
}

// True when one event of a LogText says `text` whole.
inline bool TextSays(const std::string& logText, const std::string& text) {
    return ("\n" + logText).find("\n" + text + "\n") != std::string::npos;
}

}  // namespace tarvo
