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

// The values some part of the register reads. A line naming anything else
// is told in the log, since it is most often a misspelt one of these.
bool IsKnownKey(const std::string& key) {
    static const char* const kKeys[] = {
        "TerminalNumber",     "FtpHost",       "FtpUser",          "FtpPassword",       "FtpHostAlternate",
        "ServerHost1",        "ServerHost2",   "FtpTls",           "FtpCaFile",         "FtpTransferDeadline",
        "FtpSessionDeadline", "FtpListingCap", "InternetCheckUrl", "DialCommand",       "HangUpCommand",
        "PrintToScreen",      "SupportMail",   "CardGatewayUrl",   "CardGatewayCaFile", "WebKey18Label",
        "WebKey18Host",       "WebKey20Label", "WebKey20Host",     "DepositAgency1",    "DepositAgency2",
        "DepositAgency3"};
    for (const char* k : kKeys)
        if (SameName(key, k)) return true;
    // The web shops: Shop1Host, Shop1User ... Shop9Domain.
    if (key.size() > 5 && SameName(key.substr(0, 4), "Shop") && key[4] >= '1' && key[4] <= '9')
        for (const char* part : {"Host", "User", "Password", "Label", "Domain"})
            if (SameName(key.substr(5), part)) return true;
    return false;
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

// What one line of the file is to the register. Lines before any section
// line are the register's own, as those of [Tarvo] are: a file written as
// the boxes and the README name its lines needs no section line.
struct IniLine {
    enum Kind { Blank, Comment, Section, Value, NoValue } kind = Blank;
    bool ours = true;     // before any section, or in [Tarvo]
    std::string name;     // the section's, or the value's key (trimmed)
    std::string value;    // trimmed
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
            l.value = TrimIni(text.substr(eq + 1));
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
    const std::vector<IniLine> lines = Classify(SplitRaw(bytes));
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
            why = (l.kind == IniLine::Value ? l.name + " " : std::string()) + "in section [" + section + "], not [" +
                  kSection + "]";
        else if (l.kind == IniLine::NoValue)
            why = l.equals ? "no name before \"=\"" : "no \"=\"";
        else if (readAt[l.name] != i)
            why = l.name + " again on line " + std::to_string(readAt[l.name] + 1) + ", the one read";
        else if (!IsKnownKey(l.name))
            why = l.name + " is not a name the register reads";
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

bool IdentityStore::SaveValue(const std::string& name, const std::string& value, std::string* error) {
    std::string target;
    if (!WritePath(target, error)) return false;
    std::string bytes;
    if (FileExists(target) && !ReadWholeFile(target, bytes)) {
        if (error) *error = target + " cannot be read: " + std::strerror(errno);
        return false;
    }
    std::vector<RawLine> raw = SplitRaw(bytes);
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
    if (!WriteFileAtomic(target, out, 0600, error)) return false;
    values_[name] = value;
    return true;
}

std::string IdentityStore::TakeNotice() {
    std::string n = std::exchange(notice_, std::string());
    if (!unread_.empty()) n += (n.empty() ? "" : "\n") + std::exchange(unread_, std::string());
    return n;
}

std::string IdentityStore::Get(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

ConnectionValues IdentityStore::Connection() const {
    return {Get("FtpHost"),          Get("FtpUser"),     Get("FtpPassword"),
            Get("FtpHostAlternate"), Get("ServerHost1"), Get("ServerHost2")};
}

}  // namespace tarvo
