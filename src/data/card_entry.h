// How a card was entered: swiped (the track read) or keyed at the prompt
// line. A tender keeps it; the saved tender record writes its number.
#pragma once
#include <cstdint>

namespace tarvo {

enum class CardEntry : std::int16_t {
    None = 0,  // no card
    Swiped = 1,
    Keyed = 2,
};

}  // namespace tarvo
