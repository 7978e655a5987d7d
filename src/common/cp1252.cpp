/*
 * Converts between windows-1252 bytes and UTF-8. Decoding maps each byte through Cp1252CodePoint
 * and writes it with AppendUtf8. Encoding decodes UTF-8 itself and maps back through ByteFor, and
 * both directions share kHigh for bytes 0x80 to 0x9F. Utf8SequenceAt is the strict check
 * BytesToCp1252 and CoreTextToUtf8 use to decide whether bytes are UTF-8.
 */
#include "common/cp1252.h"

#include <array>

namespace tarvo {
namespace {

// Code points of bytes 0x80 to 0x9F, indexed by the byte minus 0x80.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes; the code points it gets come from a byte or from kHigh, so all of
// them lie below 0x10000.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int ByteFor(char32_t cp) {
    // ASCII and 0xA0 to 0xFF are their own bytes; anything else must appear in kHigh, otherwise
    // the result is -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

}  // namespace

char32_t Cp1252CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) AppendUtf8(out, Cp1252CodePoint(b));
    return out;
}

std::size_t Utf8SequenceAt(std::string_view s, std::size_t at) {
    if (at >= s.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[at]);
    std::size_t len = 0;
    char32_t cp = 0;
    // C0, C1 and 0xF5 upward never lead, and an ASCII byte gives 0 too; C3 A9 gives 2.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (at + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[at + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects three-byte overlong forms and surrogates, and four-byte overlong forms and values
    // past 0x10FFFF.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

std::string BytesToCp1252(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = Utf8SequenceAt(bytes, i);
        // A single byte that starts no well-formed sequence keeps the whole text as windows-1252:
        // E9 followed by "x" is returned unchanged.
        if (len == 0) return std::string(bytes);
        i += len;
    }
    return Utf8ToCp1252(bytes);
}

std::string CoreTextToUtf8(std::string_view core) {
    std::string out;
    out.reserve(core.size() + core.size() / 8);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t at = 0; at < core.size();) {
        std::size_t end = at;
        while (end < core.size() && !blank(core[end])) ++end;
        // A blank becomes a one-byte word of its own.
        if (end == at) end = at + 1;
        const std::string_view word = core.substr(at, end - at);
        const bool path = word.find('/') != std::string_view::npos;
        for (std::size_t i = 0; i < word.size();) {
            // A UTF-8 sequence is copied whole only inside a path word; everywhere else each byte
            // becomes its own character, so C3 A9 outside a path shows as two characters.
            const std::size_t len = path ? Utf8SequenceAt(word, i) : 0;
            if (len > 0) {
                out.append(word.substr(i, len));
                i += len;
            } else {
                AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(word[i])));
                ++i;
            }
        }
        at = end;
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view s, char replacement) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            // A byte that cannot lead, such as a continuation byte or 0xF8 upward, becomes one
            // replacement.
            out.push_back(replacement);
            ++i;
            continue;
        }
        bool ok = i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms are malformed too.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))) ok = false;
        if (!ok) {
            out.push_back(replacement);
            ++i;
            continue;
        }
        // Surrogates and values past 0x10FFFF pass the checks above but have no byte, so the whole
        // sequence becomes one replacement.
        int b = ByteFor(cp);
        out.push_back(b < 0 ? replacement : static_cast<char>(b));
        i += len;
    }
    return out;
}

}  // namespace tarvo
