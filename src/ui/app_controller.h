// The program's top level: runs the start-up sequence behind the start-up
// form, then opens the register window or the terminal-number form.
#pragma once
#include <QObject>
#include <QThread>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "data/comm_state.h"
#include "kernel/register_context.h"
#include "online/deposit_form.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/identity_store.h"
#include "register/program_services.h"
#include "screen/screen_model.h"
#include "startup/startup_sequence.h"
#include "transfer/backoffice_session.h"
#include "ui/cash_count_form.h"
#include "ui/deposit_window.h"
#include "ui/entry_window.h"
#include "ui/qt_background_runner.h"
#include "ui/register_box.h"
#include "ui/register_window.h"
#include "ui/search_window.h"
#include "ui/session_window.h"
#include "ui/startup_window.h"
#include "ui/terminal_form.h"
#include "ui/window_controls.h"

namespace tarvo::ui {

class AppController : public QObject {
    Q_OBJECT
public:
    // `comm` is the communication session used for the first download (the
    // program passes its real one; null means none is available).
    AppController(std::string programFolder, CommunicationSession* comm);
    ~AppController() override;

    void Start();
    // The register window in an ordinary window of its designed size (for
    // development) instead of filling the screen.
    void SetWindowed(bool windowed) { windowed_ = windowed; }
    // The clock of the register window, its sales and forms, set before
    // Start (a fixed date for the README's pictures); the system's otherwise.
    void SetRegisterClock(Clock& clock) { registerClock_ = &clock; }

    StartupWindow& Startup() { return startup_; }
    TerminalForm* Terminal() { return terminalForm_.get(); }
    RegisterWindow* Register() { return register_.get(); }
    // The cash count form the register opens (hidden until then).
    CashCountWindow* CashCount() { return cashCount_.get(); }
    // The search form's window (hidden until an opener loads the form).
    SearchWindow* Search() { return search_.get(); }
    // The entry form (new client, new product, order and purchase headers),
    // hidden until the register opens it.
    EntryWindow* Entry() { return entry_.get(); }
    // The deposit form's window, hidden until a Special page deposit key opens it.
    DepositWindow* Deposit() { return deposit_.get(); }
    DepositForm* DepositFormOf() { return depositForm_.get(); }
    // The session window (hidden until a session that is not hidden runs).
    QtSessionWindow* Session() { return sessionWindow_.get(); }
    StartupContext& Context() { return ctx_; }
    // The program ends: a session's network steps stop at once (what it
    // sent is known from the outbox, as after a crash) and every worker is
    // waited for, before the log and the data files close: all together for
    // a bounded time (a restart waits so on the window's thread), false when
    // one still runs then, and the controller must not be destroyed (the
    // program ends without it).
    bool StopWorkers();
    // The program's stop, for a thread that requests it without the window's
    // thread (an end signal): a copy of the one source.
    std::stop_source ProgramStop() const { return stop_; }

signals:
    // The program should end with this exit code.
    void Finished(int exitCode);
    // The terminal number was registered: the program restarts.
    void RestartRequested();

private:
    // The end of the program as the register asks for it: the controller
    // finishes, and the program ends with exit code 0.
    class WindowProgram : public ProgramService {
    public:
        explicit WindowProgram(AppController* app) : app_(app) {}
        void PlaySoundFile(int sound) override;
        void RestartProgram() override;
        void EndProgram() override;

    private:
        AppController* app_;
    };

    // The register's other windows as the program has them: the search form
    // of the product, client, alias and vendor searches, the entry form, the
    // terminal-number form of the System page's Change Terminal, and the
    // message box the cashier closes before the register goes on.
    class WindowForms : public FormsService {
    public:
        explicit WindowForms(AppController* app) : app_(app) {}
        void EntryForm_Show(Sale& sale) override;
        bool TerminalForm_Show() override;
        void SearchForm_Show(const SearchFormSetup& setup) override;
        void MessageBox_Show(const std::string& text, const std::string& title) override;
        // The deposit form over the register in `mode`.
        void DepositForm_Show(int mode) override;

    private:
        AppController* app_;
    };

    // The session the start-up and the terminal-number form run from their
    // worker (the first download, Change Terminal's): started on the
    // window's thread as the register's own sessions are, its network steps
    // on the sessions' worker, its window drawn and its end handled on the
    // window's thread, while the caller waits for its end or the program's.
    class ForegroundSession : public CommunicationSession {
    public:
        explicit ForegroundSession(AppController* app) : app_(app) {}
        CommResult Run(CommMode mode, bool hidden) override;
        std::string FailureReason() const override { return why_; }
        std::vector<std::string> Taken() const override { return taken_; }

    private:
        AppController* app_;
        std::string why_;                 // the caller's thread only
        std::vector<std::string> taken_;  // the same
    };

    void AfterStartup(StartupOutcome outcome);
    void RegisterNumber(const QString& text);
    // The start-up's or the form's work on a thread of its own, `done`
    // then on the window's thread unless the program is ending.
    void RunWorker(std::function<void()> work, std::function<void()> done);

    // Every form takes the keyboard focus as it opens, with or without a
    // window manager.
    FormFocus formFocus_;
    WindowManagerWatch windowManagerWatch_;
    std::string home_;
    // The program's stop, requested by StopWorkers: every runner hands its
    // token to the work it runs, and the start-up's worker reads it too. It
    // outlives the workers.
    std::stop_source stop_;
    // When the workers must have ended, set by the first StopWorkers: a
    // later call (the program's end after the window's) waits no longer.
    std::optional<std::chrono::steady_clock::time_point> workersEndBy_;
    IdentityStore identity_;
    Decoder decoder_;
    // The start-up's first download has nothing to fetch yet; the register's
    // sessions go to the back office.
    // The "Communication Status" window of the register's sessions: the
    // core's state, drawn by sessionWindow_ once the register is open.
    SessionWindow sessionModel_;
    std::unique_ptr<BackOfficeSession> backOffice_;
    ForegroundSession foregroundSession_{this};
    StartupWindow startup_;
    GuiStartupView view_{&startup_, stop_.get_token()};
    // The start-up's and the terminal-number form's sequence, handed the program's stop.
    StartupContext ctx_{stop_.get_token()};
    std::unique_ptr<TerminalForm> terminalForm_;
    // The register: its screen, clock and services (Reg() points here while
    // the window is open); the window backs its timers.
    ScreenModel screen_;
    SystemClock clock_;
    Clock* registerClock_ = &clock_;
    // The start-up's or the terminal-number form's worker while it runs.
    QThread* worker_ = nullptr;
    QtBackgroundRunner runner_{stop_};
    // The sessions' own worker: a session that waits on the back office
    // never holds up the register's requests (a card terminal's, the online
    // services') while the cashier goes on.
    QtBackgroundRunner sessionRunner_{stop_};
    ProgramServices services_;
    WindowProgram program_{this};
    WindowForms forms_{this};
    std::unique_ptr<RegisterWindow> register_;
    std::unique_ptr<CashCountWindow> cashCount_;
    std::unique_ptr<SearchWindow> search_;
    std::unique_ptr<EntryWindow> entry_;
    std::unique_ptr<DepositWindow> deposit_;
    std::unique_ptr<DepositForm> depositForm_;
    std::unique_ptr<QtSessionWindow> sessionWindow_;
    bool windowed_ = false;
};

// Shows `window` over the whole of its screen. A till often runs on a bare X
// server, where no window manager honours a request for full screen: the
// window then takes the screen's geometry itself.
void ShowFullScreen(QWidget* window);

// Runs `work` on a worker thread and `done` on the GUI thread afterwards;
// the thread, deleted once it has ended and `done` has run.
QThread* RunInWorker(QObject* owner, std::function<void()> work, std::function<void()> done);

}  // namespace tarvo::ui
