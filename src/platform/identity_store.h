// The terminal's identity store: a small INI-style file in the program folder
// ("Tarvo.ini", section [Tarvo]) that holds the terminal number and the
// back-office connection values. Written atomically with mode 0600 since it
// holds the FTP password.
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
    // is made readable by its owner only (TakeNotice tells of it).
    bool Load();
    // What Load changed or could not change about the file's mode, once, for
    // the log (which may not be open yet when the file is read); "" if none.
    std::string TakeNotice();
    // Writes `name=value` into the file as it stands on disk now: the line
    // of `name` in [Tarvo] is replaced (or one is added at the section's
    // end), and every other byte stays as it is there, so what a person
    // added to the file meanwhile is never lost. Temporary file, fsync,
    // rename, mode 0600. The value read here is changed too.
    bool SaveValue(const std::string& name, const std::string& value, std::string* error = nullptr);

    std::string Get(const std::string& name) const;  // "" when absent

    // The seven-character terminal number, "" when none is stored.
    std::string TerminalNumber() const { return Get("TerminalNumber"); }
    ConnectionValues Connection() const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::map<std::string, std::string> values_;  // of section [Tarvo], keys and values trimmed
    std::string notice_;
};

}  // namespace tarvo
