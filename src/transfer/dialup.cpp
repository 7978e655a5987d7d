#include "transfer/dialup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/cp1252.h"
#include "common/line_reader.h"
#include "data/log.h"
#include "platform/files.h"
#include "platform/process.h"

namespace tarvo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPasswordFilePrefix = "tarvo-dial-pw.";

void Note(const DialNote& note, const std::string& text) {
    if (note)
        note(text);
    else
        ProgramLog().Write(1, text);
}

// The program of a configured command as it was configured (before any
// value is put in), so that a log line never carries a value: its first
// argument, a quoted one whole and without its quotes.
std::string ProgramOf(const std::string& pattern) {
    const std::vector<std::string> words = ExpandCommand(pattern, {});
    return words.empty() ? std::string() : words.front();
}

// The password in a file readable by its owner only, for the length of one
// command; the file goes when this object does. Files of this kind that a
// crash left behind (older than an hour) are removed when the next is made.
class PasswordFile {
public:
    PasswordFile() = default;
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;
    ~PasswordFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    bool Make(const std::string& folder, const std::string& password, std::string& why) {
        std::error_code ec;
        const fs::path dir = folder.empty() ? fs::temp_directory_path(ec) : fs::path(folder);
        RemoveLeftOvers(dir);
        std::string pattern = (dir / (std::string(kPasswordFilePrefix) + "XXXXXX")).string();
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
        if (fd < 0) {
            why = "the password file cannot be made in " + dir.string();
            return false;
        }
        path_ = pattern;
        const std::string bytes = password + "\n";
        const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        if (!written) why = "the password file cannot be written in " + dir.string();
        return written;
    }
    const std::string& Path() const { return path_; }

private:
    static void RemoveLeftOvers(const fs::path& dir) {
        std::error_code ec;
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename().string().rfind(kPasswordFilePrefix, 0) != 0) continue;
            std::error_code e2;
            if (it->is_regular_file(e2) && it->last_write_time(e2) < old) fs::remove(it->path(), e2);
        }
    }
    std::string path_;
};

constexpr const char* kPasswordOnCommandLine = " command puts the password on the command line";
constexpr const char* kDialEnded = "Dial-up: the dial command ended";

// `line` without the escape sequences a terminal takes for colours, titles
// or the cursor: each goes whole, not only its escape character, so that
// "\x1B[31mROUGE\x1B[0m" is "ROUGE". A string sequence (OSC, DCS and the
// like) ends at BEL or ST, else at the end of the line.
std::string WithoutEscapes(const std::string& line) {
    auto in = [&line](std::size_t i, int low, int high) {
        return i < line.size() && static_cast<unsigned char>(line[i]) >= low &&
               static_cast<unsigned char>(line[i]) <= high;
    };
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != '\x1B') {
            out.push_back(line[i++]);
            continue;
        }
        const char kind = i + 1 < line.size() ? line[i + 1] : '\0';
        std::size_t j = i + 2;
        if (kind == '[') {
            // CSI: parameters, intermediates, one final byte.
            while (in(j, 0x20, 0x3F)) ++j;
            if (in(j, 0x40, 0x7E)) ++j;
        } else if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
            while (j < line.size() && line[j] != '\a' &&
                   !(line[j] == '\x1B' && j + 1 < line.size() && line[j + 1] == '\\'))
                ++j;
            if (j < line.size()) j += line[j] == '\a' ? 1 : 2;
        } else {
            // Any other: intermediates, then one final byte.
            j = i + 1;
            while (in(j, 0x20, 0x2F)) ++j;
            if (in(j, 0x30, 0x7E)) ++j;
        }
        i = j;
    }
    return out;
}

// The first line with text of what a failed command wrote on its standard
// error, as one windows-1252 line the log and a box can hold; the password,
// should the command repeat it, is never shown.
std::string FirstErrorLine(const std::string& output, const std::string& password) {
    std::string line;
    for (std::size_t at = 0; at < output.size() && line.empty();) {
        std::size_t end = output.find_first_of("\r\n", at);
        if (end == std::string::npos) end = output.size();
        line = WithoutEscapes(output.substr(at, end - at));
        if (line.find_first_not_of(" \t") == std::string::npos) line.clear();
        at = end + 1;
    }
    if (!password.empty())
        for (std::size_t at = line.find(password); at != std::string::npos; at = line.find(password, at + 8))
            line.replace(at, password.size(), "********");
    line = Utf8ToCp1252(line);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    line = line.substr(b, line.find_last_not_of(' ') - b + 1);
    constexpr std::size_t kLongest = 200;
    if (line.size() > kLongest) line = line.substr(0, kLongest - 3) + "...";
    return line;
}

void WarnOfPasswordOnCommandLine(const std::string& pattern, const DialNote& note, const char* what) {
    if (pattern.find("{password}") != std::string::npos)
        Note(note, std::string("Dial-up: the ") + what + kPasswordOnCommandLine +
                       ", where every user of this machine can read it; use {passwordfile} or the command's "
                       "standard input instead");
}

// One run of a configured command with the values put in; the password on
// its standard input, and in a file when the command names "{passwordfile}".
RunResult RunDialCommand(const std::string& pattern, const DialCommands& cmd, const DialValues& v,
                         const std::stop_token& stop, const DialNote& note, const char* what,
                         bool* couldNotPrepare = nullptr) {
    PasswordFile file;
    if (pattern.find("{passwordfile}") != std::string::npos) {
        std::string why;
        if (!file.Make(cmd.passwordFolder, v.password, why)) {
            Note(note, std::string("Dial-up: the ") + what + " command is not run: " + why);
            if (couldNotPrepare) *couldNotPrepare = true;
            return RunResult{};
        }
    }
    const auto argv =
        ExpandCommand(pattern,
                      {{"entry", v.entry}, {"user", v.user}, {"passwordfile", file.Path()}, {"password", v.password}});
    RunResult rr = RunAndWait(argv, cmd.timeoutMs, v.password + "\n", stop);
    if (rr.cancelled)
        Note(note, std::string("Dial-up: the ") + what + " command was ended: the program is ending");
    else if (!rr.started)
        Note(note, std::string("Dial-up: the ") + what + " command cannot be started: " + ProgramOf(pattern));
    else if (rr.timedOut)
        Note(note, std::string("Dial-up: the ") + what + " command did not end in time");
    else if (rr.exitCode != 0) {
        // Its exit status and its own message: the reason a person can act on.
        const std::string said = FirstErrorLine(rr.errorOutput, v.password);
        Note(note,
             std::string("Dial-up: the ") + what + " command ended " +
                 (rr.exitCode < 0 ? std::string("by a signal") : "with exit status " + std::to_string(rr.exitCode)) +
                 (said.empty() ? std::string(" and wrote no message") : ": \"" + said + "\""));
    }
    return rr;
}

}  // namespace

int ReadDialSettings(const std::string& programFolder, DialValues& out, std::string* why) {
    std::string path = FindFileNoCase(programFolder + "/Files", "Dial.Set");
    LineReader r;
    if (!r.Open(path)) {
        if (why) *why = "Dial.Set not found";
        return 2;
    }
    // It holds a password: readable by its owner only.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
        if (::chmod(path.c_str(), 0600) == 0)
            ProgramLog().Write(1, "Dial-up: " + path + " could be read by other users; now by its owner only");
        else
            ProgramLog().Write(1, "Dial-up: " + path + " can be read by other users and cannot be made private");
    }
    DialValues v;
    if (!r.Next(v.entry) || !r.Next(v.user) || !r.Next(v.password)) {
        if (why) *why = "Dial.Set has fewer than three lines";
        return 2;
    }
    out = v;
    return 1;
}

int RasDialConnect(const DialCommands& cmd, const DialValues& v, const std::function<bool()>& internetCheck,
                   std::stop_token stop, const DialNote& note) {
    if (cmd.connect.empty()) {
        Note(note, "Dial-up not available: no dial command is configured");
        return 3;
    }
    WarnOfPasswordOnCommandLine(cmd.connect, note, "dial");
    for (int attempt = 0; attempt < 4 && !stop.stop_requested(); ++attempt) {
        bool couldNotPrepare = false;
        const RunResult rr = RunDialCommand(cmd.connect, cmd, v, stop, note, "dial", &couldNotPrepare);
        if (couldNotPrepare || rr.cancelled) return 3;
        if (internetCheck()) return 1;
    }
    return 3;
}

std::string Dial_Failure(const std::vector<std::string>& notes) {
    std::string last;
    for (const std::string& n : notes)
        if (n.find(kPasswordOnCommandLine) == std::string::npos) last = n;
    const std::string ended = kDialEnded;
    if (last.rfind("Dial-up: ", 0) == 0 && last.rfind(ended, 0) != 0) return last.substr(9);
    std::string why =
        "the dial command (DialCommand in Tarvo.ini) ran four times and the Internet check still had no answer";
    if (last.rfind(ended, 0) == 0) why += "; its last failing run ended" + last.substr(ended.size());
    return why;
}

void RasDialHangUp(const DialCommands& cmd, const DialValues& v, std::stop_token stop, const DialNote& note) {
    if (cmd.hangUp.empty()) return;
    WarnOfPasswordOnCommandLine(cmd.hangUp, note, "hang-up");
    RunDialCommand(cmd.hangUp, cmd, v, stop, note, "hang-up");
}

}  // namespace tarvo
