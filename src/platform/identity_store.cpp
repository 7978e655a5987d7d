#include "platform/identity_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace tarvo {

bool IdentityStore::NameLess::operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i])),
                  y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

IdentityStore::IdentityStore(std::string programFolder) : path_(std::move(programFolder) + "/" + kFileName) {}

namespace {
// Keys and values of a hand-written file: blanks and tabs around them are no
// part of them.
std::string TrimIni(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

// Section and key names are written by hand: "[tarvo]" and "ftphost=" mean
// what "[Tarvo]" and "FtpHost=" do.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The file holds the FTP password: one found readable (or writable) by
// others is made private. "" when nothing was wrong.
std::string MakePrivate(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 077) == 0) return "";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    const std::string what = "The terminal identity file " + path + " could be read by other users (mode " + mode + ")";
    if (::chmod(path.c_str(), 0600) != 0) return what + " and cannot be made 0600: " + std::strerror(errno);
    return what + "; it is now 0600.";
}

// One line of the file as it stands: its text and the end it had ("\r\n",
// "\n", "\r", or "" for a last line without one).
struct RawLine {
    std::string text, end;
};

std::vector<RawLine> SplitRaw(const std::string& bytes) {
    std::vector<RawLine> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t stop = bytes.find_first_of("\r\n", at);
        if (stop == std::string::npos) {
            lines.push_back({bytes.substr(at), ""});
            break;
        }
        const std::size_t endLength = bytes.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({bytes.substr(at, stop - at), bytes.substr(stop, endLength)});
        at = stop + endLength;
    }
    return lines;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// How the file is saved: as bytes (UTF-8, with or without its mark, or
// plain ASCII), or as UTF-16 by its mark ("Unicode" in a Windows editor).
// A UTF-16 file is read as UTF-8 text and written back as it came.
struct Encoding {
    enum Kind { Bytes, Utf16Le, Utf16Be } kind = Bytes;
    std::string tail;  // an odd last byte of a UTF-16 file, kept as it is
};

void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The file's text: the bytes as they are, or a UTF-16 file's (its mark
// left out) in UTF-8. A surrogate without its pair goes over as its own
// three bytes, so that writing the file back gives it again.
std::string DecodeFile(const std::string& bytes, Encoding& enc) {
    enc = {};
    if (bytes.size() < 2) return bytes;
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE)
        enc.kind = Encoding::Utf16Le;
    else if (b0 == 0xFE && b1 == 0xFF)
        enc.kind = Encoding::Utf16Be;
    else
        return bytes;
    const bool le = enc.kind == Encoding::Utf16Le;
    const std::size_t end = bytes.size() - (bytes.size() % 2);
    enc.tail = bytes.substr(end);
    auto unit = [&](std::size_t at) -> char32_t {
        const auto x = static_cast<unsigned char>(bytes[at]), y = static_cast<unsigned char>(bytes[at + 1]);
        return le ? (y << 8 | x) : (x << 8 | y);
    };
    std::string text;
    for (std::size_t at = 2; at < end; at += 2) {
        char32_t c = unit(at);
        if (c >= 0xD800 && c < 0xDC00 && at + 2 < end) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        PutUtf8(text, c);
    }
    return text;
}

// The text back in the file's encoding, its mark first. Bytes that are no
// UTF-8 (none come from a UTF-16 file) go over one for one.
std::string EncodeFile(const std::string& text, const Encoding& enc) {
    if (enc.kind == Encoding::Bytes) return text;
    const bool le = enc.kind == Encoding::Utf16Le;
    std::string out;
    auto put = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += le ? lo : hi;
        out += le ? hi : lo;
    };
    put(0xFEFF);
    for (std::size_t at = 0; at < text.size();) {
        const auto b = static_cast<unsigned char>(text[at]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = b;
        if (n == 0 || at + n > text.size()) {
            at += 1;
        } else {
            c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
            for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
            at += n;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out + enc.tail;
}

// A key as the log names it: a control byte (a NUL of a file saved in an
// encoding not recognised) is shown as "?", never written.
std::string ForLog(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// One pair of double quotes around a whole value is no part of it, as
// Windows' own INI reader takes them: FtpHost="10.0.0.5".
std::string Unquote(std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

// What one line of the file is to the register. Lines before any section
// line are the register's own, as those of [Tarvo] are: a file written as
// the boxes and the README name its lines needs no section line.
struct IniLine {
    enum Kind { Blank, Comment, Section, Value, NoValue } kind = Blank;
    bool ours = true;     // before any section, or in [Tarvo]
    std::string name;     // the section's, or the value's key (trimmed)
    std::string value;    // trimmed, and a pair of quotes around it taken away
    bool equals = false;  // the line has an "="
    std::size_t bom = 0;  // bytes of a byte-order mark the line begins with
};

std::vector<IniLine> Classify(const std::vector<RawLine>& raw) {
    std::vector<IniLine> out;
    bool ours = true;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        IniLine l;
        std::string_view text = raw[i].text;
        // The byte-order mark a hand-written file may begin with is no part
        // of its first line.
        if (i == 0 && text.substr(0, kBom.size()) == kBom) {
            l.bom = kBom.size();
            text.remove_prefix(kBom.size());
        }
        const std::string t = TrimIni(text);
        if (t.empty()) {
            l.kind = IniLine::Blank;
        } else if (t[0] == ';' || t[0] == '#') {
            l.kind = IniLine::Comment;
        } else if (t.front() == '[' && t.back() == ']') {
            l.kind = IniLine::Section;
            l.name = TrimIni(std::string_view(t).substr(1, t.size() - 2));
            ours = SameName(l.name, IdentityStore::kSection);
        } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
            l.kind = IniLine::Value;
            l.equals = true;
            l.name = TrimIni(text.substr(0, eq));
            l.value = Unquote(TrimIni(text.substr(eq + 1)));
            if (l.name.empty()) l.kind = IniLine::NoValue;
        } else {
            l.kind = IniLine::NoValue;
        }
        l.ours = ours;
        out.push_back(std::move(l));
    }
    return out;
}
}  // namespace

bool IdentityStore::Load() {
    values_.clear();
    unread_.clear();
    if (!FileExists(path_)) return true;
    if (std::string n = MakePrivate(path_); !n.empty()) notice_ = n;
    std::string bytes;
    if (!ReadWholeFile(path_, bytes)) return false;
    Encoding enc;
    const std::vector<IniLine> lines = Classify(SplitRaw(DecodeFile(bytes, enc)));
    // A key given twice counts by its last line.
    std::map<std::string, std::size_t, NameLess> readAt;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == IniLine::Value && lines[i].ours) {
            values_[lines[i].name] = lines[i].value;
            readAt[lines[i].name] = i;
        }
    // Every other line with text is named for the log, by its key alone:
    // a line may hold a password.
    std::string unread, section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& l = lines[i];
        std::string why;
        if (l.kind == IniLine::Section) section = l.name;
        if (l.kind == IniLine::Blank || l.kind == IniLine::Comment || l.kind == IniLine::Section) continue;
        if (!l.ours)
            why = (l.kind == IniLine::Value ? ForLog(l.name) + " " : std::string()) + "in section [" + ForLog(section) +
                  "], not [" + kSection + "]";
        else if (l.kind == IniLine::NoValue)
            why = l.equals ? "no name before \"=\"" : "no \"=\"";
        else if (readAt[l.name] != i)
            why = ForLog(l.name) + " again on line " + std::to_string(readAt[l.name] + 1) + ", the one read";
        else if (!IniKey::IsIniKey(l.name))
            why = ForLog(l.name) + " is not a name the register reads";
        if (!why.empty()) unread += (unread.empty() ? "" : "; ") + ("line " + std::to_string(i + 1) + " (" + why + ")");
    }
    if (!unread.empty()) unread_ = "The register does not read these lines of " + path_ + ": " + unread + ".";
    return true;
}

bool IdentityStore::WritePath(std::string& target, std::string* error) const {
    target = path_;
    struct stat st;
    if (::lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // A Tarvo.ini that is a link (one file kept for several registers, say)
    // stays one: the file it names is written, in that file's folder, so
    // the rename never puts a copy in the link's place.
    char* real = ::realpath(path_.c_str(), nullptr);
    const int why = errno;
    if (real) {
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    char named[4096];
    const ssize_t n = ::readlink(path_.c_str(), named, sizeof named - 1);
    const std::string to = n > 0 ? std::string(named, static_cast<std::size_t>(n)) : std::string("?");
    if (error)
        *error = path_ + " is a symbolic link to " + to + ", which is not a file that can be written" +
                 (real ? std::string() : std::string(" (") + std::strerror(why) + ")") + "; the link is left as it is";
    return false;
}

bool IdentityStore::SaveValue(IniKey key, const std::string& value, std::string* error) {
    const std::string name(key.Name());
    std::string target;
    if (!WritePath(target, error)) return false;
    std::string bytes;
    if (FileExists(target) && !ReadWholeFile(target, bytes)) {
        if (error) *error = target + " cannot be read: " + std::strerror(errno);
        return false;
    }
    Encoding enc;
    std::vector<RawLine> raw = SplitRaw(DecodeFile(bytes, enc));
    const std::vector<IniLine> lines = Classify(raw);
    // New lines end as the file's own lines do.
    std::string newline = "\n";
    for (const RawLine& l : raw)
        if (!l.end.empty()) {
            newline = l.end;
            break;
        }
    // The last line of `name` of the register's (the one a reader takes);
    // the last line with text of a [Tarvo] section; the last value before
    // any section.
    std::optional<std::size_t> keyAt, sectionEnd, leadEnd;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& l = lines[i];
        if (l.kind == IniLine::Section) inSection = true;
        if (!l.ours || l.kind == IniLine::Blank) continue;
        if (inSection) sectionEnd = i;
        if (l.kind != IniLine::Value && l.kind != IniLine::NoValue) continue;
        if (!inSection) leadEnd = i;
        if (l.kind == IniLine::Value && SameName(l.name, name)) keyAt = i;
    }
    if (keyAt) {
        // Its key as the person spelt it; the mark the file begins with kept.
        const IniLine& l = lines[*keyAt];
        raw[*keyAt].text = raw[*keyAt].text.substr(0, l.bom) + l.name + "=" + value;
    } else {
        std::vector<RawLine> added;
        std::size_t at = raw.size();
        if (sectionEnd) {
            at = *sectionEnd + 1;
        } else if (leadEnd) {
            at = *leadEnd + 1;
        } else {
            added.push_back({"[" + std::string(kSection) + "]", newline});
        }
        added.push_back({name + "=" + value, newline});
        // A last line without its end gets one before a line follows it.
        if (at > 0 && raw[at - 1].end.empty()) raw[at - 1].end = newline;
        raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }
    std::string out;
    for (const RawLine& l : raw) out += l.text + l.end;
    if (!WriteFileAtomic(target, EncodeFile(out, enc), 0600, error)) return false;
    values_[name] = value;
    return true;
}

std::string IdentityStore::TakeNotice() {
    std::string n = std::exchange(notice_, std::string());
    if (!unread_.empty()) n += (n.empty() ? "" : "\n") + std::exchange(unread_, std::string());
    return n;
}

std::string IdentityStore::Value(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

std::string IdentityStore::Get(IniKey key) const { return Value(std::string(key.Name())); }

std::string IdentityStore::GetShop(int shop, ShopPart part) const {
    if (shop < 1 || shop > kIniShops) return "";
    return Value("Shop" + std::to_string(shop) + std::string(kIniShopKeys[static_cast<int>(part)]));
}

ConnectionValues IdentityStore::Connection() const {
    return {Get("FtpHost"),          Get("FtpUser"),     Get("FtpPassword"),
            Get("FtpHostAlternate"), Get("ServerHost1"), Get("ServerHost2")};
}

}  // namespace tarvo
