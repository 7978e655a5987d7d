// Start-up: reading a large settings file (1,000 lines) into the settings.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "config/settings.h"
#include "config/special_operations.h"
#include "once.h"
#include "run_folder.h"

namespace {
using namespace tarvo;

std::string WriteSettingsFile() {
    std::string path = bench::RunFolder("tarvo-bench-startup-settings") + "/bench_startup.SET";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    static const char* kSingles[] = {
        "100 REG01",  "105 2",   "115 01:00", "125 60",    "200 1", "220 Bench Store",
        "305 5",      "315 7.5", "470 0",     "476 0",     "480 1", "485 11",
        "805 HEADER", "880 20",  "885 1",     "900 22:00", "905 0", "990 04 1171 7019 9J05 9P00 "};
    int n = 0;
    for (const char* l : kSingles) f << l << "\r\n", ++n;
    for (int i = 0; n < 1000; ++i, ++n) {
        char line[128];
        if (i % 3 == 0) {
            std::snprintf(line, sizeof line, "650 %03d Dept %-5d Caption2   D %d", i % 400, i, 100 + i);
        } else if (i % 3 == 1) {
            std::snprintf(line, sizeof line,
                          "700 %03d Pay %-6d Name2               0 1             0 0   0         0                 1",
                          i % 24, i);
        } else {
            std::snprintf(line, sizeof line, "%03d value %d", 600 + i % 50, i);
        }
        f << line << "\r\n";
    }
    return path;
}

void BM_SetupRead1000Lines(benchmark::State& state) {
    std::string path = WriteSettingsFile();
    Settings s;
    TextTables t;
    FillTextTables(t);
    for (auto _ : state) {
        auto r = Setup_Read(path, s);
        if (!r.ok) state.SkipWithError(r.detail.c_str());
        Special_Operations(s, t);
        benchmark::DoNotOptimize(s.gLanguage);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SetupRead1000Lines)->Unit(benchmark::kMicrosecond);

void BM_FillTextTables(benchmark::State& state) {
    TextTables t;
    for (auto _ : state) {
        FillTextTables(t);
        benchmark::DoNotOptimize(t.MessageTable[1][1].data());
    }
}
BENCHMARK(BM_FillTextTables)->Unit(benchmark::kMicrosecond);
}  // namespace

// ---------------------------------------------------------------------------
// The core's start on a large store (500,000 products, 200,000 clients,
// 30,000 vendors): the texts and paths, the data layer's tables and working
// files, the settings, the word and alias indexes and the register's load
// through a recording screen, up to the login prompt. No window.
//   First:   nothing kept from an earlier start (every working file and
//            index is built from the text files).
//   Restart: the working files and indexes of the previous start are there
//            and the text files unchanged.
// The store is written once, before any timing.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_store.h"
#include "config/constants.h"
#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "register/program_services.h"
#include "register/register_form.h"
#include "screen/screen_model.h"
#include "startup/settings_load.h"

extern char** environ;

namespace {

const std::string& LargeStore() {
    static const std::string folder = [] {
        const std::string f = bench::UseSyntheticStore("tarvo-bench-start", StoreSize{});
        std::filesystem::copy_file(std::string(TARVO_SOURCE_DIR) + "/demo/Files/1234567.SET", f + "/Files/1234567.SET",
                                   std::filesystem::copy_options::overwrite_existing);
        ProgramLog().Close();
        return f;
    }();
    return folder;
}

// Everything a start leaves in Data/ goes: the next start builds it all.
void ForgetEarlierStart(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder + "/Data")) std::filesystem::remove(e.path());
}

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// One start of the core as the program makes it; false when it did not
// reach the login prompt with the whole store loaded.
bool RegisterStart(const std::string& folder, const std::function<void()>& atLogin = {}) {
    Data_Reset(gData);
    gSettings = Settings{};
    Setup_Initialize(gSettings);
    RegisterState_Reset();
    FillTextTables(gConstants.tables);
    gTerminalNumber = "1234567";
    SetTerminalPaths(gConstants.paths, folder, gTerminalNumber);
    ProgramLog().Open(gConstants.paths.gFilesPath + ".LOG");
    ScreenModel screen;
    ManualTimers timers;
    ManualClock clock{LocalTime{2026, 12, 9, 7, 0, 0}};
    RegisterServices services;
    RegisterKeyHandlers registerKeys;
    RegisterSaleObserver saleEvents;
    Reg() = RegisterContext{&screen, &timers, &clock, &services, folder};
    Reg().services.keys = &registerKeys;
    Reg().services.saleObserver = &saleEvents;
    std::string message;
    const bool ok = Form_Load(
        [](std::string& why) {
            SettingsLoad r = Register_LoadDataAndSettings();
            why = r.message;
            return r.ok;
        },
        message);
    if (atLogin) atLogin();
    const bool whole = ok && gData.gProductCount == 500000 && gData.gClientCount == 200000 && gData.gAuxCount > 0 &&
                       gData.gCuxCount > 0 && gData.gPaxCount > 0;
    Reg() = RegisterContext{};
    Data_CloseAll(gData);
    ProgramLog().Close();
    return whole;
}

void BM_RegisterStart_500k_First(benchmark::State& state) {
    const std::string& folder = LargeStore();
    for (auto _ : state) {
        state.PauseTiming();
        ForgetEarlierStart(folder);
        state.ResumeTiming();
        if (!RegisterStart(folder)) {
            state.SkipWithError("the start did not load the whole store");
            break;  // a timing call after the error would abort the run
        }
    }
    state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_RegisterStart_500k_First)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(1))
    ->Repetitions(tarvo::bench::Times(5));

// ---------------------------------------------------------------------------
// A restart in a fresh process each time, as the register restarts: nothing
// of the earlier start is mapped or allocated in the process any more.
//   RegisterStart_500k_Restart: this program run again on the store
//     (--register-start FOLDER); the time is the child's own, from the start
//     of the core's load to the login prompt; the counter process_ms is the
//     child's whole life (exec, start, close, exit).
//   ProgramRestart_500k: the register program itself (offscreen), from exec
//     to the login prompt drawn (the program says "DRAWN" on its standard
//     output when TARVO_EXIT_WHEN_DRAWN is set, then ends).

using WallClock = std::chrono::steady_clock;

// A child process whose standard output is read through a pipe.
struct ChildRun {
    pid_t pid = -1;
    int out = -1;
};

ChildRun Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> a(args);
    for (auto& x : a) argv.push_back(x.data());
    argv.push_back(nullptr);
    int fds[2];
    ChildRun c;
    if (::pipe2(fds, O_CLOEXEC) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // the toolkit's notices
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads the child's output up to the first line holding `word` (or its end);
// the output read.
std::string ReadUntil(int fd, const std::string& word) {
    std::string got;
    char buf[4096];
    while (got.find(word) == std::string::npos) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

int Reap(ChildRun& c) {
    char buf[4096];
    while (::read(c.out, buf, sizeof buf) > 0) {}
    ::close(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void BM_RegisterStart_500k_Restart(benchmark::State& state) {
    const std::string& folder = LargeStore();
    RegisterStart(folder);  // the start before: leaves its working files and indexes
    double processMs = 0;
    for (auto _ : state) {
        const WallClock::time_point t0 = WallClock::now();
        ChildRun c = Spawn({"/proc/self/exe", "--register-start", folder}, {});
        const std::string out = ReadUntil(c.out, "\n");
        const int rc = Reap(c);
        processMs += std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
        long long ns = -1;
        if (rc != 0 || std::sscanf(out.c_str(), "START_NS %lld", &ns) != 1 || ns < 0) {
            state.SkipWithError(("the start did not load the whole store: " + out).c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
    state.counters["process_ms"] =
        processMs / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_RegisterStart_500k_Restart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(3))
    ->Repetitions(tarvo::bench::Times(5));

#ifdef TARVO_PROGRAM
// The program's folder on the large store: the identity file names the
// terminal and an Internet check no one answers (nothing leaves the machine).
const std::string& ProgramStore() {
    static const std::string folder = [] {
        const std::string& f = LargeStore();
        std::ofstream(f + "/Tarvo.ini", std::ios::binary | std::ios::trunc)
            << "[Tarvo]\nTerminalNumber=1234567\nInternetCheckUrl=http://127.0.0.1:9/\n";
        return f;
    }();
    return folder;
}

void BM_ProgramRestart_500k(benchmark::State& state) {
    const std::string& folder = ProgramStore();
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "TARVO_NONINTERACTIVE=1",
                                          "TARVO_EXIT_WHEN_DRAWN=1"};
    {
        // The start before: leaves its working files and indexes.
        ChildRun c = Spawn({TARVO_PROGRAM, "--home", folder}, env);
        ReadUntil(c.out, "DRAWN");
        Reap(c);
    }
    for (auto _ : state) {
        const WallClock::time_point t0 = WallClock::now();
        ChildRun c = Spawn({TARVO_PROGRAM, "--home", folder}, env);
        const std::string out = ReadUntil(c.out, "DRAWN");
        const double s = std::chrono::duration<double>(WallClock::now() - t0).count();
        const int rc = Reap(c);
        if (rc != 0 || out.find("DRAWN") == std::string::npos || out.find("MESSAGE") != std::string::npos) {
            state.SkipWithError(("the program did not reach the login prompt: " + out).c_str());
            break;
        }
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_ProgramRestart_500k)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(3))
    ->Repetitions(tarvo::bench::Times(5));
#endif

}  // namespace

// Run as "--register-start FOLDER": one start of the core on FOLDER, its time
// on standard output ("START_NS n"); exit 1 when it did not load the store.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--register-start") {
        const WallClock::time_point t0 = WallClock::now();
        const bool ok = RegisterStart(argv[2], [t0] {
            std::printf("START_NS %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(WallClock::now() - t0).count()));
            std::fflush(stdout);
        });
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
