// The real program's first start on a new folder waits for its settings
// file, which the back office sends at 100 bytes a second (or lists its
// folder at a crawl); SIGTERM meanwhile: the time from the signal to the end
// of the process, and how it ended. The goal is under 2 s, exit code 0.
// Also with the check address or the FTP host given by name and a name server
// that never answers (a lookup held 30 s): the same time, and whether a start
// a second after the signal opens on the folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "demo_copy.h"
#include "held_lookup.h"
#include "once.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"
#include "ui/real_program.h"

namespace {

using namespace tarvo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits up to 30 s for `ready`.
template <typename F>
bool WaitFor(F ready) {
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A demo folder without its settings file, whose back office holds the
// download as `fault` says.
class FirstStart {
public:
    // `held`: the Internet check's address ("check") or the FTP host
    // ("host") is given by a name whose lookup is held; none when empty.
    explicit FirstStart(const char* fault, const std::string& held = "") : lookup_(scratch_.Path()) {
        ok_ = offline_.Bound() && CopyDemoStore(dir_.Path(), offline_.Port());
        if (!ok_) return;
        server_.Write("Files/1234567.SET", dir_.Read("Files/1234567.SET"));
        fs::remove(dir_ / "Files/1234567.SET");
        commands_ = scratch_ / "commands";
        ::setenv("FTP_COMMAND_LOG", commands_.c_str(), 1);
        ftp_ = std::make_unique<LocalFtpServer>(server_.Path(), "store12", "s3cret", fault);
        ::unsetenv("FTP_COMMAND_LOG");
        ok_ = ftp_->Running() && (held.empty() || lookup_.Possible());
        const std::string name = std::string(kHeldName) + ":" + std::to_string(offline_.Port());
        Configure(held == "host" ? name : ftp_->Host(), held == "check" ? "http://" + name + "/" : internet_.Url());
    }
    void Configure(const std::string& host, const std::string& check) {
        std::ofstream(dir_ / "Tarvo.ini", std::ios::binary | std::ios::trunc)
            << "[Tarvo]\nTerminalNumber=1234567\nFtpHost=" << host
            << "\nFtpUser=store12\nFtpPassword=s3cret\nFtpTls=0\nInternetCheckUrl=" << check << "\nPrintToScreen=1\n";
    }
    // The lines that work, for the next start.
    void Mend() { Configure(ftp_->Host(), internet_.Url()); }
    const HeldLookup& Lookup() const { return lookup_; }
    bool Opened() const { return ReadAll(dir_ / "Files/1234567.LOG").find(" Terminal 1234567 (") != std::string::npos; }
    bool Ok() const { return ok_; }
    const std::string& Home() const { return dir_.Path(); }
    bool Fetching() const {
        for (const auto& e : fs::directory_iterator(dir_ / "Files"))
            if (e.path().filename().string().rfind(".download-", 0) == 0) return true;
        return false;
    }
    bool Listing() const { return ReadAll(commands_).find(" MLSD") != std::string::npos; }

private:
    TestDir dir_, server_, scratch_;
    HeldLookup lookup_;
    ClosedPort offline_;
    LocalHttpServer internet_{200};
    std::unique_ptr<LocalFtpServer> ftp_;
    std::string commands_;
    bool ok_ = false;
};

void QuitToEnd(benchmark::State& state, const char* fault, bool listing) {
    int exitedZero = 0, runs = 0;
    for (auto _ : state) {
        FirstStart store(fault);
        if (!store.Ok()) {
            state.SkipWithError("no test back office");
            break;
        }
        RealProgram program(store.Home());
        if (!WaitFor([&] { return (listing ? store.Listing() : store.Fetching()) || !program.Running(); }) ||
            !program.Running()) {
            state.SkipWithError("the start did not wait on the back office");
            break;
        }
        const auto took = program.Terminate(std::chrono::seconds(30));
        if (!took) {
            state.SkipWithError("the program did not end within 30 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*took).count());
        ++runs;
        if (program.ExitedWith(0)) ++exitedZero;
    }
    state.counters["exit0"] = exitedZero;
    state.counters["runs"] = runs;
}

void BM_QuitToEnd_FirstStartRetr(benchmark::State& state) { QuitToEnd(state, "trickle-get:100", false); }
void BM_QuitToEnd_FirstStartListing(benchmark::State& state) { QuitToEnd(state, "trickle", true); }
BENCHMARK(BM_QuitToEnd_FirstStartRetr)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(10))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuitToEnd_FirstStartListing)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(10))
    ->Unit(benchmark::kMillisecond);

// The name of the check address or of the FTP host looked up on a name
// server that never answers; SIGTERM once the question has come. `opened`
// counts the starts a second after the signal that opened the register.
void QuitToEndHeldLookup(benchmark::State& state, const char* held) {
    int exitedZero = 0, opened = 0, runs = 0;
    for (auto _ : state) {
        FirstStart store("none", held);
        if (!store.Ok()) {
            state.SkipWithError("no test back office, or no mount namespace for the name server");
            break;
        }
        RealProgram program(store.Home(), [&store] { return store.Lookup().Enter(); });
        if (!WaitFor([&] { return store.Lookup().Asked() || !program.Running(); }) || !program.Running()) {
            state.SkipWithError("the start did not look the name up");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto signalled = Clock::now();
        const auto took = program.Terminate(std::chrono::seconds(40));
        if (!took) {
            state.SkipWithError("the program did not end within 40 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*took).count());
        ++runs;
        if (program.ExitedWith(0)) ++exitedZero;
        state.PauseTiming();
        std::this_thread::sleep_until(signalled + std::chrono::seconds(1));
        store.Mend();
        RealProgram next(store.Home());
        if (WaitFor([&] { return store.Opened() || !next.Running(); }) && next.Running()) ++opened;
        next.Terminate(std::chrono::seconds(10));
        state.ResumeTiming();
    }
    state.counters["exit0"] = exitedZero;
    state.counters["opened"] = opened;
    state.counters["runs"] = runs;
}

void BM_QuitToEnd_HeldLookupFirstStartCheck(benchmark::State& state) { QuitToEndHeldLookup(state, "check"); }
void BM_QuitToEnd_HeldLookupSessionConnect(benchmark::State& state) { QuitToEndHeldLookup(state, "host"); }
BENCHMARK(BM_QuitToEnd_HeldLookupFirstStartCheck)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(3))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuitToEnd_HeldLookupSessionConnect)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(3))
    ->Unit(benchmark::kMillisecond);

}  // namespace
