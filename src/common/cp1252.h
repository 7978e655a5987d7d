// windows-1252 <-> UTF-8. The core keeps every text as windows-1252 bytes (one
// byte per character, so fixed columns stay fixed); conversion happens only at
// the edges (the Qt window, UTF-8 data files).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// Every byte maps to one code point: 0x80-0x9F to the windows-1252 letters,
// the five unassigned bytes (81 8D 8F 90 9D) to the C1 control of that value.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters with no windows-1252 byte become `replacement`; malformed UTF-8
// sequences too (one replacement per bad byte).
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at `at` (no overlong form, no surrogate); 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at);

// A value the system was given as bytes (typed in a window and kept as UTF-8
// for the command it goes to, or written in windows-1252 by another system)
// as core text: converted when it is UTF-8, else taken as it is.
std::string BytesToCp1252(std::string_view bytes);

// Core text as a window shows it: windows-1252, but a path in it (a word
// that holds a "/") as the file system names it, so each well-formed UTF-8
// sequence of such a word is the character it encodes. Paths go into
// messages and the log as their bytes, so that the log names the file as it
// is; only the window decodes them.
std::string CoreTextToUtf8(std::string_view core);

// The code point a windows-1252 byte stands for.
char32_t Cp1252CodePoint(unsigned char byte);

}  // namespace tarvo
