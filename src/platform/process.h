// Starting other programs (never through a shell), and restarting this one.
#pragma once
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tarvo {

struct RunResult {
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;  // not started, or ended (killed), because the stop was requested
    int exitCode = -1;
    // What the program wrote on its standard error, its first 4 KiB: a
    // command that fails mostly says why there.
    std::string errorOutput;
};

// Runs argv[0] (looked up in PATH) with the arguments and waits at most
// `timeoutMs` for it to end; a program still running then is killed, and so
// is it as soon as `stop` is requested. `input` (may be empty) goes on the
// program's standard input (then its end); the bytes are handed over before
// the program starts, so they must be small (a pipe's buffer, 64 KiB). Its
// standard error is kept in `errorOutput`; its standard output goes nowhere.
RunResult RunAndWait(const std::vector<std::string>& argv, int timeoutMs, const std::string& input,
                     std::stop_token stop);

// Starts a program and does not wait for it (its own session, no output to
// our terminal). False when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& workDir = "");

// True when `program` is found in PATH (or is an existing executable path).
bool ProgramExists(const std::string& program);

// Splits a configured command line at blanks into arguments and puts the
// values in for "{name}" placeholders; each placeholder stays one argument,
// whatever blanks its value holds. A pair of double quotes makes what it
// holds, blanks included, part of one argument ("/opt/Store Tools/dial.sh");
// the quotes themselves go.
std::vector<std::string> ExpandCommand(const std::string& pattern,
                                       const std::vector<std::pair<std::string, std::string>>& values);

// Restart: remember how we were started, register what must be closed first,
// then replace this process with a fresh copy of the same binary.
// Program_SetArguments also names the process after argv[0] (what pgrep and
// top find), so a restarted copy keeps the name of the first start; call it
// before any thread starts.
void Program_SetArguments(int argc, char** argv);
void Program_OnClose(std::function<void()> closer);
void Program_CloseAll();
[[noreturn]] void RestartProgram();

}  // namespace tarvo
