// What the search form lists, each with the number the list column-title
// table is read by.
#pragma once
#include <cstdint>

namespace tarvo {

enum class SearchMode : std::int16_t {
    None = 0,      // no list opened yet
    Products = 1,  // products by description word (.AUX)
    Clients = 2,   // clients by name word or telephone digits (.CUX)
    Vendors = 7,   // every vendor
    Aliases = 8,   // products by alias (.PAX)
};

}  // namespace tarvo
