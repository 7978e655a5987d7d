// tarvo: the register program. Wires the core to the Qt front end.
//
//   tarvo [--home DIR] [--windowed]
//   tarvo [--home DIR] --dial-setup
//   tarvo --help
//
// The register fills the screen; --windowed opens it in an ordinary window
// of its designed size. --dial-setup opens only the dial-up set-up windows
// (choose and dial the phonebook's entry, or make a new one) for the
// store's IT person, not the register. Ctrl+C (SIGINT) or SIGTERM ends the program as
// closing its window does.
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stop_token>
#include <thread>

#include "config/constants.h"
#include "data/data_state.h"
#include "data/log.h"
#include "platform/process.h"
#include "ui/app_controller.h"
#include "ui/dial_setup_window.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char c = 1;
    // One byte for the event loop, read at end 0; one the other way for the
    // stop's thread, read at end 1.
    [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &c, 1);
    n = ::write(gSignalPipe[0], &c, 1);
}

// The program's stop requested as soon as an end signal comes, from a thread
// of its own: a wait the window's thread makes itself (the print server's
// connection) then gives up at once, and the event loop takes the end.
void StopOnSignals(std::stop_source stop) {
    if (gSignalPipe[1] < 0) return;
    std::thread([stop]() mutable {
        char c;
        while (::read(gSignalPipe[1], &c, 1) < 0 && errno == EINTR) {}
        stop.request_stop();
    }).detach();
}

// SIGINT and SIGTERM end the event loop, so the program closes its files on
// the way out as it does when its window closes.
void EndOnSignals(QApplication& qapp) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &qapp);
    QObject::connect(notifier, &QSocketNotifier::activated, &qapp, [] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(gSignalPipe[0], &c, 1);
        QApplication::exit(0);
    });
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

// With TARVO_EXIT_WHEN_DRAWN set (the restart benchmark), the program says
// "DRAWN" on its standard output once the register window with its login
// prompt has been painted the first time, and ends.
class ExitWhenDrawn : public QObject {
public:
    explicit ExitWhenDrawn(tarvo::ui::AppController& app) : app_(app) {}

protected:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (!done_ && e->type() == QEvent::Paint && app_.Register() && target == app_.Register()) {
            done_ = true;
            // After this paint and the paints of the window's controls.
            QTimer::singleShot(0, [] {
                std::fputs("DRAWN\n", stdout);
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    tarvo::ui::AppController& app_;
    bool done_ = false;
};

const char kUsage[] = "Usage: tarvo [--home DIR] [--windowed]\n"
                      "       tarvo [--home DIR] --dial-setup\n"
                      "       tarvo --help\n"
                      "\n"
                      "  --home DIR     the register's program folder (else $TARVO_HOME, else the\n"
                      "                 folder of the program file)\n"
                      "  --windowed     an ordinary window of the register's designed size, not\n"
                      "                 the whole screen\n"
                      "  --dial-setup   the dial-up set-up for the store's IT person, not the register\n"
                      "  --help         this text\n";

// The command line is checked before anything is made: a mistyped option
// would otherwise start a register (and its folders) where none was meant.
// Returns the exit code when the program is to end here, else -1.
int CheckOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    bool home = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--windowed") == 0 || std::strcmp(a, "--dial-setup") == 0) continue;
        // An empty or blank folder (an unset variable in a start script)
        // would be the root folder or one named by blanks, an option in its
        // place a folder of that name: all are refused as a missing folder is.
        const bool equals = std::strncmp(a, "--home=", 7) == 0;
        if (equals || std::strcmp(a, "--home") == 0) {
            const char* value = equals ? a + 7 : (i + 1 < argc ? argv[i + 1] : "");
            if (tarvo::IsProgramFolderValue(value)) {
                home = true;
                i += equals ? 0 : 1;
                continue;
            }
            if (*value)
                std::fprintf(stderr, "tarvo: --home needs the program folder after it, not \"%s\"\n\n", value);
            else
                std::fprintf(stderr, "tarvo: --home needs the program folder after it\n\n");
        } else if (a[0] == '-')
            std::fprintf(stderr, "tarvo: unknown option \"%s\"\n\n", a);
        else
            std::fprintf(stderr, "tarvo: unexpected argument \"%s\"\n\n", a);
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Set but empty, the variable of a start script that was never given a
    // value: the program file's folder is not what was meant.
    if (const char* h = std::getenv("TARVO_HOME"); !home && h && !tarvo::IsProgramFolderValue(h)) {
        std::fprintf(stderr,
                     "tarvo: TARVO_HOME names no program folder (\"%s\"): set it to the folder, or unset it\n\n", h);
        std::fputs(kUsage, stderr);
        return 2;
    }
    return -1;
}

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvo;
    if (const int end = CheckOptions(argc, argv); end >= 0) return end;
    Program_SetArguments(argc, argv);
    QApplication qapp(argc, argv);
    QApplication::setStyle("Fusion");
    EndOnSignals(qapp);
    if (HasOption(argc, argv, "--dial-setup")) return ui::RunDialSetup(ResolveProgramFolder(argc, argv));
    Program_OnClose([] { ProgramLog().Close(); });
    Program_OnClose([] { Data_CloseAll(gData); });

    ui::AppController app(ResolveProgramFolder(argc, argv), nullptr);
    StopOnSignals(app.ProgramStop());
    app.SetWindowed(HasOption(argc, argv, "--windowed"));
    QObject::connect(&app, &ui::AppController::Finished, &qapp, [](int code) { QApplication::exit(code); });
    QObject::connect(&app, &ui::AppController::RestartRequested, &qapp, [&app] {
        app.StopWorkers();
        RestartProgram();
    });
    ExitWhenDrawn drawn(app);
    if (qEnvironmentVariableIsSet("TARVO_EXIT_WHEN_DRAWN")) qapp.installEventFilter(&drawn);
    app.Start();
    if (qEnvironmentVariableIsSet("TARVO_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("TARVO_QUIT_AFTER_MS"), &qapp, [] { QApplication::exit(0); });
    int rc = qapp.exec();
    // No worker writes the log or the files as they close.
    if (!app.StopWorkers()) {
        // A worker still runs into the controller: the program ends without
        // taking it down under that worker.
        Program_CloseAll();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    Program_CloseAll();
    return rc;
}
