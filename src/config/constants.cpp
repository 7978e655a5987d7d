/*
 * Builds the program-wide constants at start. ResolveProgramFolder picks the program folder from
 * the command line, from TARVO_HOME or from the executable's own folder. InitConstants then fills
 * the text tables and derives the terminal's local and server folders from that folder and the
 * terminal number. It also copies the connection values into the server values, with a dispatcher
 * request prefix for each of the two hosts.
 */
#include "config/constants.h"

#include <unistd.h>
#include <cstdlib>
#include <string_view>

namespace tarvo {

Constants gConstants;
std::string gTerminalNumber;

namespace {
// Drops trailing slashes but keeps a lone root: "/opt/tarvo//" gives "/opt/tarvo", and "/" stays
// "/".
std::string StripSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

void SetTerminalPaths(Paths& p, const std::string& programFolder, const std::string& terminalNumber) {
    p.programFolder = StripSlash(programFolder);
    // With "/opt/tarvo/" and "1234567" the files path is "/opt/tarvo/Files/1234567".
    p.gFilesPath = p.programFolder + "/Files/" + terminalNumber;
    p.gDataPath = p.programFolder + "/Data/" + terminalNumber;
    // Server folders: "/" works on every FTP server the back office runs.
    p.gRemoteFilesDir = "Files/";
    p.gRemoteDataDir = "Data/";
}

std::string DispatcherUrl(const std::string& host) {
    return "http://tarvo:pelmorek@" + host + "/ExternalRequest/Dispatcher.asp?";
}

void InitConstants(Constants& c, const std::string& programFolder, const std::string& terminalNumber,
                   const ConnectionValues& conn) {
    FillTextTables(c.tables);
    SetTerminalPaths(c.paths, programFolder, terminalNumber);
    ServerValues& s = c.servers;
    s.gFtpHost = conn.ftpHost;
    s.gFtpUser = conn.ftpUser;
    s.gFtpPassword = conn.ftpPassword;
    s.gFtpHostAlternate = conn.ftpHostAlternate;
    // Slot 1 makes RequestPrefix use the first host's prefix until the slot is changed.
    s.gServerSlot = 1;
    s.gServerHosts = {conn.serverHost1, conn.serverHost2};
    // Both prefixes are built now, so changing gServerSlot needs no rebuild.
    s.gServerUrls = {DispatcherUrl(conn.serverHost1), DispatcherUrl(conn.serverHost2)};
}

bool IsProgramFolderValue(std::string_view value) {
    // The emptiness test runs first, so front() is never read on an empty value.
    return value.find_first_not_of(" \t") != std::string_view::npos && value.front() != '-';
}

std::string ResolveProgramFolder(int argc, const char* const* argv) {
    const auto folder = [](std::string_view v) { return IsProgramFolderValue(v) ? StripSlash(std::string(v)) : ""; };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // The first matching option wins. A "--home" with nothing after it is passed over, and the
        // search goes on to TARVO_HOME.
        if (a == "--home" && i + 1 < argc) return folder(argv[i + 1]);
        if (a.rfind("--home=", 0) == 0) return folder(a.substr(7));
    }
    if (const char* h = std::getenv("TARVO_HOME")) return folder(h);
    char buf[4096];
    // readlink does not end the text with a NUL, so only its returned length is used.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        std::string exe(buf, static_cast<std::size_t>(n));
        std::size_t s = exe.rfind('/');
        // An executable directly under the root gives "/" rather than "".
        if (s != std::string::npos) return s == 0 ? "/" : exe.substr(0, s);
    }
    return ".";
}

}  // namespace tarvo
