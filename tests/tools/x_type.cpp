// Types a text on the X server of $DISPLAY as from a keyboard, once a window
// of the program with process id PID has the input focus (its window takes
// it as it opens): for the script tests that drive the real program on a
// private X server. Any window having the focus is not enough: a desktop's
// session services start with the program, and the focus can rest on the
// root window, or on a window of a program that has ended, before the
// program's own form is on the screen; what is typed then goes nowhere.
//   x_type PID TEXT      ("\n" in TEXT is Enter)
// Exit code 1 when the X server cannot be used, or no window of PID took the
// focus within 30 seconds (or PID ended).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "x_keyboard.h"

namespace {

// True while the process `pid` runs: not once it has ended, even before the
// script that started it has reaped it (a zombie, state Z).
bool Running(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return false;
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const long pid = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc != 3 || pid <= 0 || *end != '\0') {
        std::fprintf(stderr, "usage: x_type PID TEXT\n");
        return 2;
    }
    tarvo::XKeyboard keyboard;
    if (!keyboard.Ready()) {
        std::fprintf(stderr, "x_type: no X server with XTEST on $DISPLAY\n");
        return 1;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!keyboard.ProcessHasFocus(pid)) {
        if (!Running(pid)) {
            std::fprintf(stderr, "x_type: process %ld ended before its window took the keyboard\n", pid);
            return 1;
        }
        if (std::chrono::steady_clock::now() > until) {
            std::fprintf(stderr, "x_type: no window of process %ld took the keyboard\n", pid);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    keyboard.Type(argv[2]);
    return 0;
}
