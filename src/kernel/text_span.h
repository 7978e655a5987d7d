// A stretch of one line of a printout or a receipt row: where a wide or
// marked run of text stands.
#pragma once

namespace tarvo {

struct TextSpan {
    int line = 0;
    int column = 0;
    int length = 0;
    bool operator==(const TextSpan&) const = default;
};

}  // namespace tarvo
