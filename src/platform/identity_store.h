// The terminal's identity store: a small INI-style file in the program folder
// ("Tarvo.ini", section [Tarvo]) that holds the terminal number and the
// back-office connection values. Written atomically with mode 0600 since it
// holds the FTP password.
//
// Read as a person writes it: the lines before any section line are the
// register's own, as those of [Tarvo] are; section and key names are
// matched without regard to case ("[tarvo]", "ftphost="); blanks around a
// key or value are no part of it, nor is one pair of double quotes around
// the whole value (FtpHost="10.0.0.5"); a line beginning with ";" or "#" is
// a comment; of a key given twice the last line counts. A file saved as
// UTF-16 (little or big endian, by its byte-order mark) is read as the
// text it holds and written back in that same encoding.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// Every value of Tarvo.ini some part of the register reads, named once: a
// reader names its value by an IniKey, which takes only a name of this list,
// and the load's check of the lines it did not read uses the same list, so a
// key read is never logged as "not a name the register reads".
inline constexpr std::string_view kIniKeys[] = {
    "TerminalNumber",     "FtpHost",       "FtpUser",          "FtpPassword",       "FtpHostAlternate",
    "ServerHost1",        "ServerHost2",   "FtpTls",           "FtpCaFile",         "FtpTransferDeadline",
    "FtpSessionDeadline", "FtpListingCap", "InternetCheckUrl", "DialCommand",       "HangUpCommand",
    "PrintToScreen",      "SupportMail",   "CardGatewayUrl",   "CardGatewayCaFile", "WebKey18Label",
    "WebKey18Host",       "WebKey20Label", "WebKey20Host",     "DepositAgency1",    "DepositAgency2",
    "DepositAgency3"};

// The web shops' values: Shop1Host, Shop1User ... up to Shop9Domain.
inline constexpr int kIniShops = 9;
inline constexpr std::string_view kIniShopKeys[] = {"Host", "User", "Password", "Label", "Domain"};
enum class ShopPart { Host, User, Password, Label, Domain };  // as kIniShopKeys

// A name of kIniKeys, or a shop's (Shop1Host ... Shop9Domain); a name not in
// the lists does not compile.
class IniKey {
public:
    consteval IniKey(const char* name) : name_(name) {
        if (!IsIniKey(name_)) throw "Tarvo.ini key not in kIniKeys";
    }
    std::string_view Name() const { return name_; }

    // True when `name` (spelt in any case) is one the register reads.
    static constexpr bool IsIniKey(std::string_view name) {
        for (std::string_view k : kIniKeys)
            if (SameName(k, name)) return true;
        if (name.size() > 5 && SameName(name.substr(0, 4), "Shop") && name[4] >= '1' && name[4] <= '0' + kIniShops)
            for (std::string_view part : kIniShopKeys)
                if (SameName(name.substr(5), part)) return true;
        return false;
    }

private:
    static constexpr bool SameName(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (Lower(a[i]) != Lower(b[i])) return false;
        return true;
    }
    static constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    std::string_view name_;
};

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
    // A file saved as UTF-16 is written back in its own encoding and mark.
    bool SaveValue(IniKey key, const std::string& value, std::string* error = nullptr);

    std::string Get(IniKey key) const;  // "" when absent
    // Shop `shop` (1 to kIniShops)'s value `part`, "" when absent.
    std::string GetShop(int shop, ShopPart part) const;

    // The seven-character terminal number, "" when none is stored.
    std::string TerminalNumber() const { return Get("TerminalNumber"); }
    ConnectionValues Connection() const;

    const std::string& Path() const { return path_; }

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::string Value(const std::string& name) const;
    // Where a save writes: the file itself, or the one its link names.
    bool WritePath(std::string& target, std::string* error) const;

    std::string path_;
    std::map<std::string, std::string, NameLess> values_;  // the register's, keys and values trimmed
    std::string notice_;                                   // about the file's mode
    std::string unread_;                                   // the lines the last Load did not read
};

}  // namespace tarvo
