/*
 * Reads and writes a terminal's outbox file, whose lines are entries, given final names, lock
 * folders or proof files. Load fills the four member lists. Each change builds new lists from
 * copies, writes the whole file through Save, and moves the copies into the members only once that
 * write has succeeded, so memory never gets ahead of disk. The changes start from what Load read,
 * so a change made before Load would write a file without the lines it held.
 */
#include "transfer/outbox.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/line_reader.h"
#include "platform/files.h"

namespace tarvo {

namespace {

// The fallback after the switch keeps Save writing a state that StateFrom reads back, even for a
// value outside the enum.
const char* StateText(OutboxState s) {
    switch (s) {
    case OutboxState::Built: return "Built";
    case OutboxState::Put: return "Put";
    case OutboxState::Sent: return "Sent";
    }
    return "Built";
}

// An exact, case-sensitive match: any other word (such as "put") makes Parse refuse the line and
// Load fail.
std::optional<OutboxState> StateFrom(std::string_view s) {
    if (s == "Built") return OutboxState::Built;
    if (s == "Put") return OutboxState::Put;
    if (s == "Sent") return OutboxState::Sent;
    return std::nullopt;
}

// The rename field of an entry's line: a Put entry's only, and none for a
// rename asked and unanswered (as older lines read).
std::string RenameField(const OutboxEntry& e) {
    // Only Put lines get a ninth field. Unanswered writes none, so an eight-field Put line reads
    // back with the default, Unanswered.
    if (e.state != OutboxState::Put) return "";
    switch (e.rename) {
    case OutboxRename::Unanswered: return "";
    case OutboxRename::NotAsked: return "|unasked";
    case OutboxRename::Refused: return "|refused";
    }
    return "";
}

// Refuses an empty field, trailing characters ("12a"), a negative value ("-3" parses, then v < 0
// refuses it) and a value too large for int64 (from_chars then reports an error).
std::optional<std::int64_t> Number(std::string_view s) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || v < 0) return std::nullopt;
    return v;
}

// A text that a line of the file can hold as one field.
bool Storable(const std::string& s) {
    // A bar would split the field, and CR or LF would split the line, so none of these may be
    // written.
    for (unsigned char c : s)
        if (c == '|' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Splits on every bar and keeps empty fields, so "a||b" gives three fields. Kind, temporary name
// and final name must not be empty; the stamp may be. For example,
// "TRA|1|40|Put|2048|t|f|s|refused" has nine fields and reads as a Put entry whose rename was
// refused.
std::optional<OutboxEntry> Parse(std::string_view line) {
    std::vector<std::string_view> f;
    std::string_view::size_type start = 0;
    while (true) {
        auto bar = line.find('|', start);
        f.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if ((f.size() != 8 && f.size() != 9) || f[0].empty() || f[5].empty() || f[6].empty()) return std::nullopt;
    auto first = Number(f[1]), last = Number(f[2]), size = Number(f[4]);
    auto state = StateFrom(f[3]);
    if (!first || !last || !size || !state) return std::nullopt;
    OutboxEntry e;
    e.kind = std::string(f[0]);
    e.first = *first;
    e.last = *last;
    e.state = *state;
    e.size = *size;
    e.tempName = std::string(f[5]);
    e.finalName = std::string(f[6]);
    e.stamp = std::string(f[7]);
    // A ninth field must be one of the two words RenameField writes; any other word makes the
    // whole line damaged.
    if (f.size() == 9) {
        if (f[8] == "unasked")
            e.rename = OutboxRename::NotAsked;
        else if (f[8] == "refused")
            e.rename = OutboxRename::Refused;
        else
            return std::nullopt;
    }
    return e;
}

}  // namespace

// ".../Files/1234567" gives ".../Files/1234567.OUT".
std::string Outbox_Path(const std::string& filesPath) { return filesPath + ".OUT"; }

std::string Outbox_TemporaryName(const std::string& filesPath, const std::string& finalName) {
    // With no '/', find_last_of returns npos, and npos + 1 wraps to 0, so the whole of filesPath
    // is used. ".../Files/1234567" with "12091430.TRA" gives "1234567-12091430.TRA.part".
    return filesPath.substr(filesPath.find_last_of('/') + 1) + "-" + finalName + ".part";
}

// The lists are cleared first, so after a failure they stay empty. The lines are gathered into
// locals and moved into the members only once every line has read.
bool Outbox::Load(std::string* error) {
    entries_.clear();
    given_.clear();
    locks_.clear();
    proofs_.clear();
    struct stat st;
    // Only a file that is absent (ENOENT) counts as empty. Any other lstat failure goes on to
    // ReadWholeFile and fails there if the file cannot be read.
    if (::lstat(path_.c_str(), &st) != 0 && errno == ENOENT) return true;  // nothing sent yet
    std::string bytes;
    if (!ReadWholeFile(path_, bytes)) {
        if (error) *error = "the outbox " + path_ + " cannot be read";
        return false;
    }
    std::vector<OutboxEntry> read;
    std::vector<GivenName> given;
    std::vector<std::string> locks, proofs;
    int number = 0;
    for (const std::string& line : SplitLines(bytes)) {
        // Blank lines are counted too, so the number in an error is the line's place in the file.
        ++number;
        if (line.empty()) continue;
        // A lock or proof line needs a non-empty name after "+|" or "?|", with no further bar.
        if (line.rfind("+|", 0) == 0 || line.rfind("?|", 0) == 0) {
            if (line.size() == 2 || line.find('|', 2) != std::string::npos) {
                if (error) *error = "the outbox " + path_ + " has a damaged line " + std::to_string(number);
                return false;
            }
            (line[0] == '+' ? locks : proofs).push_back(line.substr(2));
            continue;
        }
        // A given-name line needs a non-empty path, then a bar, then exactly 12 characters with no
        // bar among them. Whether those characters are digits is not checked here.
        if (line.rfind("*|", 0) == 0 || line.rfind("-|", 0) == 0) {
            const auto bar = line.find('|', 2);
            if (bar == std::string::npos || bar == 2 || line.size() - bar - 1 != 12 ||
                line.find('|', bar + 1) != std::string::npos) {
                if (error) *error = "the outbox " + path_ + " has a damaged line " + std::to_string(number);
                return false;
            }
            given.push_back({line.substr(2, bar - 2), line.substr(bar + 1), line[0] == '-'});
            continue;
        }
        // Any other line must parse as an entry. The order of the four sorts of line is not
        // checked on reading.
        auto e = Parse(line);
        if (!e) {
            if (error) *error = "the outbox " + path_ + " has a damaged line " + std::to_string(number);
            return false;
        }
        read.push_back(*e);
    }
    entries_ = std::move(read);
    given_ = std::move(given);
    locks_ = std::move(locks);
    proofs_ = std::move(proofs);
    return true;
}

// Returns the first entry of the kind; WithEntry keeps one entry per kind.
std::optional<OutboxEntry> Outbox::Find(const std::string& kind) const {
    for (const auto& e : entries_)
        if (e.kind == kind) return e;
    return std::nullopt;
}

// Writes entries, then given names, then locks, then proofs, in the order Load expects to find
// them. The whole file is replaced through WriteFileAtomic with mode 0600.
bool Outbox::Save(const std::vector<OutboxEntry>& entries, const std::vector<GivenName>& given,
                  const std::vector<std::string>& locks, const std::vector<std::string>& proofs, std::string* error) {
    std::string bytes;
    for (const auto& e : entries) {
        bytes += e.kind + "|" + std::to_string(e.first) + "|" + std::to_string(e.last) + "|" + StateText(e.state) +
                 "|" + std::to_string(e.size) + "|" + e.tempName + "|" + e.finalName + "|" + e.stamp + RenameField(e) +
                 "\r\n";
    }
    for (const auto& g : given) bytes += (g.taken ? "-|" : "*|") + g.path + "|" + g.minute + "\r\n";
    for (const auto& lock : locks) bytes += "+|" + lock + "\r\n";
    for (const auto& proof : proofs) bytes += "?|" + proof + "\r\n";
    return WriteFileAtomic(path_, bytes, 0600, error);
}

bool Outbox::Given(const std::string& remotePath) const {
    for (const auto& g : given_)
        if (g.path == remotePath) return true;
    return false;
}

namespace {

// The minute a day before `minute` (yyyymmddHHMM), in the same form.
std::string DayBefore(const std::string& minute) {
    // Subtracts one from the day and lets timegm normalize: day 1 becomes day 0, which timegm
    // carries back to the last day of the previous month. Working in UTC at both ends keeps the
    // hour and minute unchanged.
    std::tm tm{};
    tm.tm_year = std::atoi(minute.substr(0, 4).c_str()) - 1900;
    tm.tm_mon = std::atoi(minute.substr(4, 2).c_str()) - 1;
    tm.tm_mday = std::atoi(minute.substr(6, 2).c_str()) - 1;
    tm.tm_hour = std::atoi(minute.substr(8, 2).c_str());
    tm.tm_min = std::atoi(minute.substr(10, 2).c_str());
    const std::time_t at = ::timegm(&tm);
    std::tm out{};
    ::gmtime_r(&at, &out);
    char b[64];
    // The modulo keeps the year to four digits, so the result keeps the 12-digit form that Give
    // compares.
    std::snprintf(b, sizeof b, "%04d%02d%02d%02d%02d", (out.tm_year + 1900) % 10000, out.tm_mon + 1, out.tm_mday,
                  out.tm_hour, out.tm_min);
    return b;
}

// An entry every field of which the file can hold, and whose line reads as
// an entry (a kind "*", "-", "+" or "?" begins the line of a name given, a
// lock or a proof file).
bool StorableEntry(const OutboxEntry& entry) {
    // first, last and size are checked too, since Parse would refuse a negative number written
    // into a line.
    return !entry.kind.empty() && entry.kind != "*" && entry.kind != "-" && entry.kind != "+" && entry.kind != "?" &&
           !entry.tempName.empty() && !entry.finalName.empty() && Storable(entry.kind) && Storable(entry.tempName) &&
           Storable(entry.finalName) && Storable(entry.stamp) && entry.first >= 0 && entry.last >= 0 && entry.size >= 0;
}

// `entries` with `entry` in place of the one of its kind, or added.
std::vector<OutboxEntry> WithEntry(std::vector<OutboxEntry> entries, const OutboxEntry& entry) {
    // Replaces the entry in place, so its position in the file stays the same.
    for (auto& e : entries)
        if (e.kind == entry.kind) {
            e = entry;
            return entries;
        }
    entries.push_back(entry);
    return entries;
}

// True for an empty string; Give checks the length separately.
bool Digits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool Outbox::Give(const std::string& remotePath, const std::string& minute, const OutboxEntry* entry,
                  std::string* error) {
    // The minute must be 12 digits, because DayBefore reads fixed offsets and the pruning below
    // compares minutes as strings.
    if (remotePath.empty() || !Storable(remotePath) || minute.size() != 12 || !Digits(minute)) {
        if (error) *error = "a final name that cannot be stored: " + remotePath;
        return false;
    }
    if (entry && !StorableEntry(*entry)) {
        if (error) *error = "an outbox entry that cannot be stored: " + entry->kind;
        return false;
    }
    std::vector<OutboxEntry> entries = entry ? WithEntry(entries_, *entry) : entries_;
    // Fixed-width digit strings compare in time order. A name given 1029 on the day before a 1030
    // minute is dropped, and one given 1030 that day is kept.
    const std::string oldest = DayBefore(minute);
    std::vector<GivenName> given;
    for (const auto& g : given_)
        if (g.minute >= oldest && g.path != remotePath) given.push_back(g);
    given.push_back({remotePath, minute});
    if (!Save(entries, given, locks_, proofs_, error)) return false;
    entries_ = std::move(entries);
    given_ = std::move(given);
    return true;
}

bool Outbox::FoundTaken(const std::string& remotePath) const {
    for (const auto& g : given_)
        if (g.path == remotePath) return g.taken;
    return false;
}

bool Outbox::MarkTaken(const std::string& remotePath, std::string* error) {
    return MarkTaken(remotePath, nullptr, error);
}

// The entry is checked before anything changes, so a refusal leaves memory and disk as they were.
bool Outbox::MarkTaken(const std::string& remotePath, const OutboxEntry* entry, std::string* error) {
    if (entry && !StorableEntry(*entry)) {
        if (error) *error = "an outbox entry that cannot be stored: " + entry->kind;
        return false;
    }
    std::vector<GivenName> given = given_;
    bool marked = false;
    for (auto& g : given)
        if (g.path == remotePath && !g.taken) marked = g.taken = true;
    // Nothing is written when no name was newly marked and no entry was passed.
    if (!marked && !entry) return true;
    std::vector<OutboxEntry> entries = entry ? WithEntry(entries_, *entry) : entries_;
    if (!Save(entries, given, locks_, proofs_, error)) return false;
    entries_ = std::move(entries);
    given_ = std::move(given);
    return true;
}

bool Outbox::Store(const OutboxEntry& entry, std::string* error) {
    if (!StorableEntry(entry)) {
        if (error) *error = "an outbox entry that cannot be stored: " + entry.kind;
        return false;
    }
    std::vector<OutboxEntry> next = WithEntry(entries_, entry);
    if (!Save(next, given_, locks_, proofs_, error)) return false;
    entries_ = std::move(next);
    return true;
}

// The member pointer picks the list being replaced. Save gets the new names in that list's place
// and the other list as it stands, and the member takes the new names only after the write.
bool Outbox::SaveNames(std::vector<std::string> Outbox::*list, std::vector<std::string> names, std::string* error) {
    const std::vector<std::string>& locks = list == &Outbox::locks_ ? names : locks_;
    const std::vector<std::string>& proofs = list == &Outbox::proofs_ ? names : proofs_;
    if (!Save(entries_, given_, locks, proofs, error)) return false;
    this->*list = std::move(names);
    return true;
}

bool Outbox::Name(std::vector<std::string> Outbox::*list, const std::string& what, const std::string& name,
                  std::string* error) {
    if (name.empty() || !Storable(name)) {
        if (error) *error = what + " that cannot be stored: " + name;
        return false;
    }
    const std::vector<std::string>& named = this->*list;
    // A name already on the list returns true without a write, so naming the same lock twice adds
    // one line.
    if (std::find(named.begin(), named.end(), name) != named.end()) return true;
    std::vector<std::string> next = named;
    next.push_back(name);
    return SaveNames(list, std::move(next), error);
}

bool Outbox::Forget(std::vector<std::string> Outbox::*list, const std::vector<std::string>& names, std::string* error) {
    std::vector<std::string> next;
    for (const auto& name : this->*list)
        if (std::find(names.begin(), names.end(), name) == names.end()) next.push_back(name);
    // When none of `names` is on the list, nothing is written.
    if (next.size() == (this->*list).size()) return true;
    return SaveNames(list, std::move(next), error);
}

bool Outbox::NameLock(const std::string& name, std::string* error) {
    return Name(&Outbox::locks_, "a lock", name, error);
}

bool Outbox::ForgetLocks(const std::vector<std::string>& names, std::string* error) {
    return Forget(&Outbox::locks_, names, error);
}

bool Outbox::NameProof(const std::string& path, std::string* error) {
    return Name(&Outbox::proofs_, "a proof file", path, error);
}

bool Outbox::ForgetProofs(const std::vector<std::string>& paths, std::string* error) {
    return Forget(&Outbox::proofs_, paths, error);
}

bool Outbox::Remove(const std::string& kind, std::string* error) {
    std::vector<OutboxEntry> next;
    for (const auto& e : entries_)
        if (e.kind != kind) next.push_back(e);
    // An unknown kind returns true without touching the file.
    if (next.size() == entries_.size()) return true;
    if (!Save(next, given_, locks_, proofs_, error)) return false;
    entries_ = std::move(next);
    return true;
}

}  // namespace tarvo
