// A copy of the bundled demo store for a test. The demo's Tarvo.ini names the
// fixed ports of scripts/fake-backoffice (8080, 2121); a test never uses
// them: the copy's back office, FTP, web shop and Internet check all point at
// a loopback port of the test's own, so a fake back office running on the
// machine changes nothing in the test.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace tarvo {

// Copies demo/ into `home` and points every host line of its Tarvo.ini at
// 127.0.0.1:`port` (the Internet check at http://127.0.0.1:`port`/). False
// when the copy or the rewrite failed.
inline bool CopyDemoStore(const std::string& home, int port) {
    const RunResult copy =
        RunAndWait({"cp", "-a", std::string(TARVO_SOURCE_DIR) + "/demo/.", home}, 10000, "", std::stop_token());
    if (copy.exitCode != 0) return false;
    const std::string iniPath = home + "/Tarvo.ini";
    std::ifstream in(iniPath, std::ios::binary);
    if (!in) return false;
    const std::string local = "127.0.0.1:" + std::to_string(port);
    std::ostringstream out;
    std::string line;
    int rewritten = 0;
    while (std::getline(in, line)) {
        const auto starts = [&](std::string_view key) { return line.rfind(key, 0) == 0; };
        if (starts("FtpHost=") || starts("ServerHost1=") || starts("Shop1Host=")) {
            line = line.substr(0, line.find('=') + 1) + local;
            ++rewritten;
        } else if (starts("InternetCheckUrl=")) {
            line = "InternetCheckUrl=http://" + local + "/";
            ++rewritten;
        }
        out << line << "\n";
    }
    in.close();
    std::ofstream(iniPath, std::ios::binary | std::ios::trunc) << out.str();
    return rewritten == 4;
}

}  // namespace tarvo
