// The first record of each short key of a working file (a client's id, a
// vendor's code: at most 8 bytes) in one table of fixed entries, sorted by
// key: one allocation however many records, searched by halving. It is built
// while the working file loads and kept in the file's stamp, so a start that
// uses the working file again reads the table back instead of walking every
// record.
//
// An entry is 16 bytes: the key (8 bytes, zeros after it), the record number
// (4 bytes, little-endian), the key's length (1 byte), 3 zero bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

class FirstRecords {
public:
    static constexpr std::size_t kKeyBytes = 8;
    static constexpr std::size_t kEntryBytes = 16;

    void Clear() { entries_.clear(); }
    void Reserve(std::size_t n) { entries_.reserve(n); }
    // Notes that `record` holds `key` (records in ascending order); a key
    // longer than 8 bytes is not kept.
    void Add(std::string_view key, std::int32_t record);
    // Sorts the table and keeps the first record of each key; before a look-up.
    void Finish();
    // The first record holding `key`.
    std::optional<std::int32_t> Find(std::string_view key) const;
    std::size_t Size() const { return entries_.size(); }

    // The finished table as bytes, and the table read back from them (false,
    // and the table left empty, when they are not a finished table).
    std::string_view Bytes() const;
    bool Assign(std::string_view bytes);

    // Every key with its first record, in the table's order (for tests and logs).
    std::vector<std::pair<std::string, std::int32_t>> List() const;

private:
    struct Entry {
        char key[kKeyBytes];
        std::int32_t record;
        std::uint8_t length;
        std::uint8_t zero[3];
    };
    static_assert(sizeof(Entry) == kEntryBytes);
    std::vector<Entry> entries_;
};

}  // namespace tarvo
