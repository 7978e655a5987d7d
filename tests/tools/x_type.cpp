// Types a text on the X server of $DISPLAY as from a keyboard, once a window
// has the input focus (a window of the program takes it as it opens): for the
// script tests that drive the real program on a private X server.
//   x_type TEXT      ("\n" in TEXT is Enter)
// Exit code 1 when the X server cannot be used or no window took the focus
// within 30 seconds.
#include <chrono>
#include <cstdio>
#include <thread>

#include "x_keyboard.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x_type TEXT\n");
        return 2;
    }
    tarvo::XKeyboard keyboard;
    if (!keyboard.Ready()) {
        std::fprintf(stderr, "x_type: no X server with XTEST on $DISPLAY\n");
        return 1;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (keyboard.FocusWindow() == 0) {
        if (std::chrono::steady_clock::now() > until) {
            std::fprintf(stderr, "x_type: no window took the keyboard\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    keyboard.Type(argv[1]);
    return 0;
}
