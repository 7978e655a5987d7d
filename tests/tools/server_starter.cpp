// A helper program for the test of the tests' own servers: starts the FTP
// server on the folder argv[1], writes "PORT <port> PID <pid>" and then ends
// as its input says: "abort" (no destructor runs), "exit" (std::_Exit, none
// either); otherwise it waits to be killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_ftp.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    tarvo::LocalFtpServer ftp(argv[1], "store12", "secret");
    if (!ftp.Running()) return 1;
    std::printf("PORT %d PID %d\n", ftp.Port(), static_cast<int>(ftp.Pid()));
    std::fflush(stdout);
    char what[16] = {};
    const ssize_t n = ::read(0, what, sizeof what - 1);
    const std::string said = n > 0 ? std::string(what, static_cast<std::size_t>(n)) : std::string();
    if (said.rfind("abort", 0) == 0) std::abort();
    if (said.rfind("exit", 0) == 0) std::_Exit(3);
    for (;;) ::pause();
}
