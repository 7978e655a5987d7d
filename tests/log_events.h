// The events of a log file's bytes as they were written: each event's text
// without its date and time, the lines a long one went on over (indented by
// two blanks) joined back with the blank it was broken after.
#pragma once
#include <string>
#include <vector>

#include "common/line_reader.h"

namespace tarvo {

inline std::vector<std::string> LogEvents(const std::string& bytes) {
    constexpr std::size_t kStamp = 20;  // "mm-dd-yyyy hh:mm:ss "
    std::vector<std::string> out;
    for (std::string line : SplitLines(bytes)) {
        if (line.size() < kStamp) continue;
        line = line.substr(kStamp);
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.rfind("  ", 0) == 0 && !out.empty())
            out.back() += " " + line.substr(2);
        else
            out.push_back(line);
    }
    return out;
}

// True when one event of the log says `text` whole.
inline bool LogSays(const std::string& bytes, const std::string& text) {
    for (const std::string& e : LogEvents(bytes))
        if (e == text) return true;
    return false;
}

}  // namespace tarvo
