// A file's bytes as text, and how often a text appears in it: what a test
// reads of a log or a program's output.
#pragma once
#include <fstream>
#include <iterator>
#include <string>

namespace tarvo {

// The whole file; empty when there is none.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The times `what` starts in `text`, overlapping ones counted.
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace tarvo
