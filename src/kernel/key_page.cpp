/*
 * Writes a KeyPage to a stream as its numeric value, so Mode prints 16.
 */
#include "kernel/key_page.h"

#include <ostream>

namespace tarvo {

std::ostream& operator<<(std::ostream& out, KeyPage page) { return out << static_cast<int>(page); }

}  // namespace tarvo
