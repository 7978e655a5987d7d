#include "data/first_records.h"

#include <algorithm>
#include <cstring>

namespace tarvo {
namespace {

// One order of the keys (bytes, then length): all a search needs is that
// equal keys are next to each other and the order is total.
template <typename E>
int Compare(const E& a, const E& b) {
    if (int c = std::memcmp(a.key, b.key, sizeof a.key); c != 0) return c;
    return int(a.length) - int(b.length);
}

}  // namespace

void FirstRecords::Add(std::string_view key, std::int32_t record) {
    if (key.size() > kKeyBytes) return;
    Entry e{};
    if (!key.empty()) std::memcpy(e.key, key.data(), key.size());  // an empty view may hold no pointer
    e.record = record;
    e.length = static_cast<std::uint8_t>(key.size());
    entries_.push_back(e);
}

void FirstRecords::Finish() {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        const int c = Compare(a, b);
        return c != 0 ? c < 0 : a.record < b.record;
    });
    entries_.erase(std::unique(entries_.begin(), entries_.end(),
                               [](const Entry& a, const Entry& b) { return Compare(a, b) == 0; }),
                   entries_.end());
    entries_.shrink_to_fit();
}

std::optional<std::int32_t> FirstRecords::Find(std::string_view key) const {
    if (key.size() > kKeyBytes) return std::nullopt;
    Entry want{};
    if (!key.empty()) std::memcpy(want.key, key.data(), key.size());
    want.length = static_cast<std::uint8_t>(key.size());
    auto it = std::lower_bound(entries_.begin(), entries_.end(), want,
                               [](const Entry& a, const Entry& b) { return Compare(a, b) < 0; });
    if (it == entries_.end() || Compare(*it, want) != 0) return std::nullopt;
    return it->record;
}

std::string_view FirstRecords::Bytes() const {
    return std::string_view(reinterpret_cast<const char*>(entries_.data()), entries_.size() * kEntryBytes);
}

bool FirstRecords::Assign(std::string_view bytes) {
    entries_.clear();
    if (bytes.size() % kEntryBytes != 0) return false;
    entries_.resize(bytes.size() / kEntryBytes);
    if (!bytes.empty()) std::memcpy(entries_.data(), bytes.data(), bytes.size());
    // The bytes come from a stamp whose checksum matched, written only from
    // a finished table; a key's length is all that is looked at again (the
    // order is not, so a start stays flat in the number of entries).
    for (const Entry& e : entries_) {
        if (e.length > kKeyBytes) {
            entries_.clear();
            return false;
        }
    }
    return true;
}

std::vector<std::pair<std::string, std::int32_t>> FirstRecords::List() const {
    std::vector<std::pair<std::string, std::int32_t>> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.emplace_back(std::string(e.key, e.length), e.record);
    return out;
}

}  // namespace tarvo
