// The terminal's identity store: a small INI-style file in the program folder
// ("Tarvo.ini", section [Tarvo]) that holds the terminal number and the
// back-office connection values. Written atomically with mode 0600 since it
// holds the FTP password.
//
// Read as a person writes it: the lines before any section line are the
// register's own, as those of [Tarvo] are; section and key names are
// matched without regard to case ("[tarvo]", "ftphost="); blanks around a
// key or value are no part of it; a line beginning with ";" or "#" is a
// comment; of a key given twice the last line counts.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tarvo {

// The six back-office connection values kept in the terminal's identity store.
struct ConnectionValues {
    std::string ftpHost, ftpUser, ftpPassword, ftpHostAlternate, serverHost1, serverHost2;
};

class IdentityStore {
public:
    static constexpr const char* kFileName = "Tarvo.ini";
    static constexpr const char* kSection = "Tarvo";

    explicit IdentityStore(std::string programFolder);

    // Reads the file; a missing file is an empty store (true). False only
    // when the file exists but cannot be read. A file other users can read
    // is made readable by its owner only (TakeNotice tells of it), and every
    // line with text the register does not read (another section's, one
    // without "=", a key no part of the register reads, a key given again
    // later) is named for the log by its number and key, never its value.
    bool Load();
    // What the last Load changed or could not change about the file's mode
    // and the lines it did not read, once, for the log (which may not be
    // open yet when the file is read); "" if none.
    std::string TakeNotice();
    // Writes `name=value` into the file as it stands on disk now: the line
    // of `name` the register reads is replaced (keeping the key as it was
    // spelt), or one is added at the end of [Tarvo], else after the values
    // before any section, else in a new [Tarvo] section at the file's end;
    // every other byte stays as it is there, so what a person added to the
    // file meanwhile is never lost. Temporary file, fsync, rename, mode
    // 0600. A Tarvo.ini that is a symbolic link is written through to the
    // file it names (the temporary file in that file's folder) and stays a
    // link; one whose file cannot be reached is refused, with the reason.
    // The value read here is changed too.
    bool SaveValue(const std::string& name, const std::string& value, std::string* error = nullptr);

    std::string Get(const std::string& name) const;  // "" when absent

    // The seven-character terminal number, "" when none is stored.
    std::string TerminalNumber() const { return Get("TerminalNumber"); }
    ConnectionValues Connection() const;

    const std::string& Path() const { return path_; }

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    // Where a save writes: the file itself, or the one its link names.
    bool WritePath(std::string& target, std::string* error) const;

    std::string path_;
    std::map<std::string, std::string, NameLess> values_;  // the register's, keys and values trimmed
    std::string notice_;                                   // about the file's mode
    std::string unread_;                                   // the lines the last Load did not read
};

}  // namespace tarvo
