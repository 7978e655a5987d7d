// The sales upload of a busy day: 2,000 invoices of 10 lines and 2 payments
// each. Measured: building the upload file, flagging its invoices sent, and
// a whole mode-0 session against a local FTP server (the Internet check,
// login, build, put, size check, rename, flags). And the download of a
// packed 500,000-product master: fetched, unpacked and put in place.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/fields.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "data/work_file.h"
#include "held_folder.h"
#include "once.h"
#include "platform/clock.h"
#include "synthetic_store.h"
#include "test_ftp.h"
#include "test_net.h"
#include "transfer/backoffice_session.h"
#include "transfer/outbox.h"
#include "transfer/sales_upload.h"

namespace {
using namespace tarvo;
namespace fs = std::filesystem;

constexpr int kInvoices = 2000;
constexpr int kLines = 10;
constexpr int kPayments = 2;
constexpr int kProducts = 100;

std::string At(std::size_t length, std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string r(length, ' ');
    for (const auto& [col, text] : fields) r.replace(col - 1, text.size(), text);
    return r;
}

std::string Number(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

class Day {
public:
    Day() {
        folder_ = held_.Path();
        server_ = folder_ / "server";
        fs::create_directories(folder_ / "Files");
        fs::create_directories(folder_ / "Data");
        fs::create_directories(server_);
        Data_Reset(gData);
        SetTerminalPaths(gConstants.paths, folder_.string(), "1234567");
        Setup_Initialize(gSettings);
        ProgramLog().Open(gConstants.paths.gFilesPath + ".LOG");

        std::ofstream prd(gConstants.paths.gFilesPath + ".PRD", std::ios::binary);
        for (int p = 0; p < kProducts; ++p)
            prd << At(273, {{1, std::to_string(1000 + p)}, {12, "KEY" + std::to_string(p)}, {175, p % 7 ? "1" : "12"}})
                << "\r\n";
        prd.close();
        Parse_FileProduct();

        Write(".INV", 150, kInvoices, [](int i) {
            return At(143, {{1, Number(i + 2, 7)},
                            {9, "0"},
                            {11, "0"},
                            {12, "20261209"},
                            {20, "1430"},
                            {24, "00000007"},
                            {40, "C100"},
                            {56, "123.45"},
                            {101, "129.62"},
                            {119, "1"},
                            {140, "10"},
                            {143, "2"}});
        });
        Write(".DTL", 90, kInvoices * kLines, [](int i) {
            const int inv = i / kLines + 2, k = i % kLines + 1;
            return At(88, {{1, Number(inv, 7)},
                           {8, Number(k, 3)},
                           {11, std::to_string(1000 + i % kProducts)},
                           {19, "KEY" + std::to_string(i % kProducts)},
                           {39, "3"},
                           {48, "4.115"},
                           {57, "4.115"},
                           {66, "a note"},
                           {87, "00"}});
        });
        Write(".PAY", 235, kInvoices * kPayments, [](int i) {
            const int inv = i / kPayments + 2, k = i % kPayments + 1;
            std::string card = k == 2 ? "4111111111111111" : "";
            Str_Encode(card);
            return At(223, {{1, Number(inv, 7)},
                            {8, Number(k, 2)},
                            {10, std::to_string(k)},
                            {18, "64.81"},
                            {27, "APPROVED"},
                            {47, k == 2 ? "2" : "0"},
                            {48, card}});
        });
        Open_FileInvoice();
        Open_FilePayment();
    }
    ~Day() {
        Data_CloseAll(gData);
        ProgramLog().Close();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Every invoice unsent again.
    void Unflag() {
        Open_FileInvoice();
        for (std::int64_t r = 2; r <= gData.gLastInvoiceRecord; ++r) {
            std::string rec = gData.invoices.Read(r);
            rec[8] = '0';
            gData.invoices.Write(r, rec);
        }
    }
    // Everything but the first `archived` files the back office keeps.
    void ClearServer(int archived = 0) {
        for (const auto& e : fs::directory_iterator(server_)) {
            const std::string name = e.path().filename().string();
            if (name.size() == 12 && name[0] == 'A' && name.ends_with(".TXT") &&
                std::stoi(name.substr(1, 7)) < archived)
                continue;
            fs::remove_all(e.path());
        }
    }
    std::string Upload() const { return gConstants.paths.gFilesPath + ".TRA"; }
    std::string Server() const { return server_.string(); }

private:
    template <class F>
    void Write(const char* ext, int length, int count, F record) {
        WorkFile f;
        f.Open(gConstants.paths.gDataPath + ext, length, true);
        f.Write(1, HeaderRecord(count + 1, 0));
        WorkFile::Appender a(f, 2);
        for (int i = 0; i < count; ++i) a.Add(record(i));
        a.Finish();
        f.Sync();
    }

    HeldFolder held_{"tarvo-bench-transfer"};
    fs::path folder_, server_;
};

void BM_SalesUpload_Build(benchmark::State& state) {
    Day day;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        UploadBuild b = Sales_CreateFile(day.Upload(), false);
        if (!b.ok || b.range.last - b.range.first + 1 != kInvoices) state.SkipWithError("build failed");
        bytes = b.size;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SalesUpload_Build)->Unit(benchmark::kMillisecond);

void BM_SalesUpload_Mark(benchmark::State& state) {
    Day day;
    UploadBuild b = Sales_CreateFile(day.Upload(), false);
    for (auto _ : state) {
        state.PauseTiming();
        day.Unflag();
        state.ResumeTiming();
        if (!Sales_MarkSent(b.range)) {
            state.SkipWithError("mark failed");
            break;  // a timing call after the error would abort the run
        }
    }
}
BENCHMARK(BM_SalesUpload_Mark)->Unit(benchmark::kMillisecond);

// The logins pyftpdlib wrote in its log so far.
int LoginsIn(const std::string& log) {
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("logged in.") != std::string::npos) ++n;
    return n;
}

// The lines of a file (the commands the server logged so far).
int LinesIn(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// A session's set-up: the store's account on `host`, on `clock`, its
// internet check answered at `internetUrl`.
SessionSetup SetupFor(const std::string& host, ManualClock& clock, const std::string& internetUrl) {
    SessionSetup setup;
    setup.account.hosts = {host};
    setup.account.user = "store12";
    setup.account.password = "secret";
    setup.clock = &clock;
    setup.internet.url = internetUrl;
    return setup;
}

// Whole mode-0 sessions of the day against pyftpdlib (misbehaving as
// `fault` says), each from an unsent day and a server whose login folder
// holds only `archived` files the back office keeps there; `logins` counts
// the server's logins a session, `commands` the commands it received.
void RunSessions(benchmark::State& state, int archived = 0, const std::string& fault = "none") {
    Day day;
    for (int i = 0; i < archived; ++i) std::ofstream(day.Server() + "/A" + Number(i, 7) + ".TXT");
    const std::string log = day.Server() + "-ftp.log";
    const std::string commands = day.Server() + "-commands.log";
    ::setenv("FTP_LOG", log.c_str(), 1);
    ::setenv("FTP_COMMAND_LOG", commands.c_str(), 1);
    LocalFtpServer ftp(day.Server(), "store12", "secret", fault);
    ::unsetenv("FTP_LOG");
    ::unsetenv("FTP_COMMAND_LOG");
    if (!ftp.Running()) {
        state.SkipWithError("no FTP server");
        return;
    }
    LocalHttpServer internet(200);
    ManualClock clock{LocalTime{2026, 12, 9, 22, 0, 0}};
    const SessionSetup setup = SetupFor(ftp.Host(), clock, internet.Url());
    int sessions = 0;
    const int loginsBefore = LoginsIn(log), commandsBefore = LinesIn(commands);
    for (auto _ : state) {
        state.PauseTiming();
        day.Unflag();
        day.ClearServer(archived);
        // The same minute again as a fresh day: the final names the last
        // session gave are forgotten with its files.
        fs::remove(Outbox_Path(gConstants.paths.gFilesPath));
        state.ResumeTiming();
        BackOfficeSession session(setup, std::stop_token());
        if (session.Run(CommMode::Full, true) != CommResult::Done) {
            state.SkipWithError("session failed");
            break;  // a timing call after the error would abort the run
        }
        ++sessions;
    }
    // pyftpdlib writes its log line as it answers the login.
    if (sessions > 0) {
        state.counters["logins"] = static_cast<double>(LoginsIn(log) - loginsBefore) / sessions;
        state.counters["commands"] = static_cast<double>(LinesIn(commands) - commandsBefore) / sessions;
    }
}

void BM_Session_FullDay(benchmark::State& state) { RunSessions(state); }
BENCHMARK(BM_Session_FullDay)->Unit(benchmark::kMillisecond);

// The same day, one session a repetition, 50 of them: the slowest session
// shows (max), which a mean over many sessions would hide.
void BM_Session_FullDay_Pyftpdlib(benchmark::State& state) { RunSessions(state); }
BENCHMARK(BM_Session_FullDay_Pyftpdlib)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(1))
    ->Repetitions(tarvo::bench::Times(50))
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

// A session over a login folder where the back office keeps what it has read
// (0 or 100,000 names): whether a name is there is asked of that name, so
// the session costs about the same either way.
void BM_Session_LoginFolder(benchmark::State& state) { RunSessions(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_Session_LoginFolder)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(3))
    ->Repetitions(tarvo::bench::Times(3))
    ->ReportAggregatesOnly(true);

// The first session after a rename whose reply was lost (the line dropped
// before the 250, the file then taken by the back office), on a server that
// denies MLST inside the login folder, over a login folder of 0 or 100,000
// other files the back office keeps there: the leftover is settled by
// asking of its names (SIZE, NLST and LIST of the name, a proof file of its
// own), never by listing the folder, so the session costs about the same
// either way. Not timed: the session that leaves the leftover, on a server
// of its own that drops the line after the first RNTO.
void BM_Session_LeftoverInLoginFolder(benchmark::State& state) {
    const int archived = static_cast<int>(state.range(0));
    Day day;
    for (int i = 0; i < archived; ++i) std::ofstream(day.Server() + "/A" + Number(i, 7) + ".TXT");
    const std::string commands = day.Server() + "-commands.log";
    ::setenv("FTP_COMMAND_LOG", commands.c_str(), 1);
    LocalFtpServer ftp(day.Server(), "store12", "secret", "mlst-login-only");
    ::unsetenv("FTP_COMMAND_LOG");
    if (!ftp.Running()) {
        state.SkipWithError("no FTP server");
        return;
    }
    LocalHttpServer internet(200);
    ManualClock clock{LocalTime{2026, 12, 9, 22, 0, 0}};
    const SessionSetup setup = SetupFor(ftp.Host(), clock, internet.Url());
    int sessions = 0, commandsSpent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        day.Unflag();
        day.ClearServer(archived);
        fs::remove(Outbox_Path(gConstants.paths.gFilesPath));
        {
            LocalFtpServer lossy(day.Server(), "store12", "secret", "mlst-login-only,reply-lost:RNTO:1");
            SessionSetup first = setup;
            first.account.hosts = {lossy.Host()};
            clock.Set(LocalTime{2026, 12, 9, 22, 0, 0});
            BackOfficeSession session(first, std::stop_token());
            session.Run(CommMode::Full, true);
        }
        Outbox left(Outbox_Path(gConstants.paths.gFilesPath));
        if (!left.Load(nullptr) || left.Pending() == 0) {
            state.SkipWithError("no leftover: the first session's rename reply was not lost");
            break;
        }
        // The back office takes the final files.
        for (const auto& e : fs::directory_iterator(day.Server())) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && !name.ends_with(".part") &&
                !(name.size() == 12 && name[0] == 'A' && name.ends_with(".TXT")))
                fs::remove(e.path());
        }
        clock.Set(LocalTime{2026, 12, 9, 22, 1, 0});
        const int before = LinesIn(commands);
        state.ResumeTiming();
        BackOfficeSession session(setup, std::stop_token());
        if (session.Run(CommMode::Full, true) != CommResult::Done) {
            state.SkipWithError("the session after the lost reply failed");
            break;
        }
        state.PauseTiming();
        commandsSpent += LinesIn(commands) - before;
        ++sessions;
        state.ResumeTiming();
    }
    if (sessions > 0) state.counters["commands"] = static_cast<double>(commandsSpent) / sessions;
}
BENCHMARK(BM_Session_LeftoverInLoginFolder)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(3))
    ->Repetitions(tarvo::bench::Times(3))
    ->ReportAggregatesOnly(true);

// The day's session over a line 50 ms long each way, where each command's
// round trip counts: a server that tells the facts of one name (MLST, arg
// 1) and one that does not (arg 0), as the commonest Linux daemon.
void BM_Session_FullDay_50msEachWay(benchmark::State& state) {
    RunSessions(state, 0, state.range(0) ? "delay:50" : "delay:50,no-mlst");
}
BENCHMARK(BM_Session_FullDay_50msEachWay)
    ->ArgName("mlst")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(3))
    ->Repetitions(tarvo::bench::Times(1));

// The first start of a big store: the settings file (the demo's), then the
// packed product master, fetched from the local server as a register with
// neither takes them, unpacked and installed. Each round puts both back on
// the server and takes them out of Files/ (not timed).
void BM_MasterInstall_500k(benchmark::State& state) {
    HeldFolder held("tarvo-bench-master");
    const fs::path folder = held.Path();
    const fs::path server = folder / "server";
    fs::create_directories(folder / "Files");
    fs::create_directories(folder / "Data");
    fs::create_directories(server / "Files");
    StoreSize size;
    size.clients = 1;
    size.vendors = 1;
    size.aliases = 1;
    size.kits = 1;
    std::string error;
    const fs::path store = folder / "store";
    if (!WriteSyntheticStore(store.string(), "1234567", size, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string settings = std::string(TARVO_SOURCE_DIR) + "/demo/Files/1234567.SET";
    const std::string master = (store / "Files/1234567.PRD").string();
    const std::string package = (folder / "1234567.PRC").string();
    {
        int err = 0;
        zip_t* z = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        zip_source_t* src = z ? zip_source_file(z, master.c_str(), 0, -1) : nullptr;
        // Packed as a zip tool packs by default (deflate, level 6): libzip's
        // own default, level 9, spends half a minute here for a package
        // hardly smaller, and unpacking costs about the same either way.
        const zip_int64_t index = src ? zip_file_add(z, "1234567.PRD", src, 0) : -1;
        if (index < 0 || zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) != 0 ||
            zip_close(z) != 0) {
            state.SkipWithError("the package could not be made");
            return;
        }
    }
    Data_Reset(gData);
    SetTerminalPaths(gConstants.paths, folder.string(), "1234567");
    ProgramLog().Open(gConstants.paths.gFilesPath + ".LOG");
    LocalFtpServer ftp(server.string(), "store12", "secret");
    LocalHttpServer internet(200);
    if (!ftp.Running()) {
        state.SkipWithError("no FTP server");
        return;
    }
    SessionSetup setup;
    setup.account.hosts = {ftp.Host()};
    setup.account.user = "store12";
    setup.account.password = "secret";
    setup.internet.url = internet.Url();
    bool arrived = true;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(settings, server / "Files/1234567.SET", fs::copy_options::overwrite_existing);
        fs::copy_file(package, server / "Files/1234567.PRC", fs::copy_options::overwrite_existing);
        for (const char* ext : {".SET", ".PRC", ".PRD"}) fs::remove(folder / ("Files/1234567" + std::string(ext)));
        state.ResumeTiming();
        BackOfficeSession session(setup, std::stop_token());
        if (session.Run(CommMode::DownloadOnly, true) != CommResult::Done ||
            !fs::exists(folder / "Files/1234567.SET") || !fs::exists(folder / "Files/1234567.PRD") ||
            fs::file_size(folder / "Files/1234567.PRD") != fs::file_size(master)) {
            // The loop ends here: a timing call after the error would abort.
            const std::string why =
                "the settings file and the master did not both arrive (see " + gConstants.paths.gFilesPath + ".LOG)";
            state.SkipWithError(why.c_str());
            arrived = false;  // the folder stays for its log
            break;
        }
    }
    state.counters["master_bytes"] = static_cast<double>(fs::file_size(master));
    state.counters["package_bytes"] = static_cast<double>(fs::file_size(package));
    ProgramLog().Close();
    if (!arrived) held.Keep();
}
BENCHMARK(BM_MasterInstall_500k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(5))
    ->Repetitions(tarvo::bench::Times(3));

}  // namespace
