#include "platform/identity_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "common/line_reader.h"
#include "platform/files.h"

namespace tarvo {

IdentityStore::IdentityStore(std::string programFolder) : path_(std::move(programFolder) + "/" + kFileName) {}

namespace {
// Keys and values of a hand-written file: blanks and tabs around them are no
// part of them.
std::string TrimIni(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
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

// Whether a trimmed line opens a section (its name in `section`); the
// byte-order mark a hand-written file may begin with is no part of its
// first line.
bool OpensSection(std::string t, bool first, std::string& section) {
    if (first && t.rfind("\xEF\xBB\xBF", 0) == 0) t = TrimIni(t.substr(3));
    if (t.empty() || t.front() != '[' || t.back() != ']') return false;
    section = t.substr(1, t.size() - 2);
    return true;
}
}  // namespace

bool IdentityStore::Load() {
    values_.clear();
    if (!FileExists(path_)) return true;
    if (std::string n = MakePrivate(path_); !n.empty()) notice_ = n;
    LineReader r;
    if (!r.Open(path_, true)) return false;
    std::string line, section;
    for (bool first = true; r.Next(line); first = false) {
        const std::string t = TrimIni(line);
        if (OpensSection(t, first, section)) continue;
        if (section != kSection || t.empty() || t[0] == ';' || t[0] == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        values_[TrimIni(line.substr(0, eq))] = TrimIni(line.substr(eq + 1));
    }
    return r.Error() == 0;
}

bool IdentityStore::SaveValue(const std::string& name, const std::string& value, std::string* error) {
    std::string bytes;
    if (FileExists(path_) && !ReadWholeFile(path_, bytes)) {
        if (error) *error = path_ + " cannot be read: " + std::strerror(errno);
        return false;
    }
    std::vector<RawLine> lines = SplitRaw(bytes);
    // New lines end as the file's own lines do.
    std::string newline = "\n";
    for (const RawLine& l : lines)
        if (!l.end.empty()) {
            newline = l.end;
            break;
        }
    // The last line of `name` in [Tarvo] (the one a reader takes), and where
    // the section's last line with text stands.
    std::optional<std::size_t> keyAt, sectionEnd;
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string t = TrimIni(lines[i].text);
        if (OpensSection(t, i == 0, section)) {
            if (section == kSection) sectionEnd = i;
            continue;
        }
        if (section != kSection || t.empty()) continue;
        sectionEnd = i;
        if (t[0] == ';' || t[0] == '#') continue;
        const std::size_t eq = lines[i].text.find('=');
        if (eq != std::string::npos && TrimIni(lines[i].text.substr(0, eq)) == name) keyAt = i;
    }
    const std::string line = name + "=" + value;
    if (keyAt) {
        lines[*keyAt].text = line;
    } else {
        std::size_t at = lines.size();
        if (sectionEnd) {
            at = *sectionEnd + 1;
        } else {
            lines.push_back({"[" + std::string(kSection) + "]", newline});
            at = lines.size();
        }
        // A last line without its end gets one before a line follows it.
        if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = newline;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), RawLine{line, newline});
    }
    std::string out;
    for (const RawLine& l : lines) out += l.text + l.end;
    if (!WriteFileAtomic(path_, out, 0600, error)) return false;
    values_[name] = value;
    return true;
}

std::string IdentityStore::TakeNotice() { return std::exchange(notice_, std::string()); }

std::string IdentityStore::Get(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

ConnectionValues IdentityStore::Connection() const {
    return {Get("FtpHost"),          Get("FtpUser"),     Get("FtpPassword"),
            Get("FtpHostAlternate"), Get("ServerHost1"), Get("ServerHost2")};
}

}  // namespace tarvo
