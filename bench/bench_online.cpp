// Fetching a purchase order of 400 lines from a back-office dispatcher on
// loopback: the header and each line one request, asked in turn from the
// completions of the background runner, the lines found in a product file
// and put in the sale. The price change of one product on the generated
// 500,000-product store: the request, then the product master rewritten
// and the working file's record changed. The web-shop import of 50, 500 and
// 2,000 orders (two lines each) from a shop's FTP server on loopback into the
// dispatcher, each request journalled: its time and the bytes it writes to
// the journal against the journal's final size; the shipping export of 100
// orders.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stop_token>
#include <thread>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/dispatcher_stub.h"
#include "bench_store.h"
#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/master_files.h"
#include "held_folder.h"
#include "kernel/register_context.h"
#include "once.h"
#include "online/price_change.h"
#include "online/purchase_orders.h"
#include "online/request_chain.h"
#include "online/shipping_export.h"
#include "online/web_orders.h"
#include "platform/background_runner.h"
#include "platform/clock.h"
#include "platform/internet.h"
#include "platform/timers.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "screen/screen_model.h"
#include "test_ftp.h"
#include "test_net.h"

namespace {

// The bytes written to files whose name holds ".journal" while counting is on
// (the web-shop import): the program's writes reach the interposed write and
// pwrite below first.
std::atomic<bool> countJournal{false};
std::atomic<long long> journalBytes{0};

void CountIfJournal(int fd, ssize_t n) {
    if (n <= 0 || !countJournal.load(std::memory_order_relaxed)) return;
    char link[40], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = ::readlink(link, target, sizeof target - 1);
    if (len <= 0) return;
    target[len] = '\0';
    if (std::strstr(target, ".journal")) journalBytes += n;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    const ssize_t done = real(fd, buf, n);
    CountIfJournal(fd, done);
    return done;
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    using PWrite = ssize_t (*)(int, const void*, size_t, off_t);
    static const auto real = reinterpret_cast<PWrite>(::dlsym(RTLD_NEXT, "pwrite"));
    const ssize_t done = real(fd, buf, n, at);
    CountIfJournal(fd, done);
    return done;
}

namespace {
using namespace tarvo;
namespace fs = std::filesystem;

constexpr int kLines = 400;
constexpr int kProducts = 100;

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string ProductNumber(int p) { return "PN" + std::to_string(1000 + p); }

void BM_FetchPurchaseOrder_400(benchmark::State& state) {
    HeldFolder held("tarvo-bench-online");
    const fs::path folder = held.Path();
    fs::create_directories(folder / "Files");
    fs::create_directories(folder / "Data");
    Data_Reset(gData);
    SetTerminalPaths(gConstants.paths, folder.string(), "1234567");
    Setup_Initialize(gSettings);
    FillTextTables(gConstants.tables);
    gTerminalNumber = "1234567";
    ProgramLog().Open(gConstants.paths.gFilesPath + ".LOG");
    gData.products.Open(gConstants.paths.gDataPath + ".PRD", 275, true);
    for (int p = 0; p < kProducts; ++p) {
        std::string rec(273, ' ');
        const std::string id = "P" + std::to_string(100 + p);
        rec.replace(0, id.size(), id);
        rec.replace(11, ProductNumber(p).size(), ProductNumber(p));
        rec.replace(59, 11, "Description");
        gData.products.Write(p + 1, rec);
    }
    gData.gProductCount = kProducts;

    DispatcherStub server;
    server.UseAsSlot(1);
    gConstants.servers.gServerSlot = 1;
    server.SetHandler([](const DispatcherCall& call) {
        if (call.Task() == 7)
            return DispatcherAnswer{200, Tag("purchase order number", "77") + Tag("vendor number", "V1") +
                                             Tag("vendor name", "Acme") + Tag("last line", std::to_string(kLines))};
        const std::string data = call.Param("data");
        const int line = std::stoi(data.substr(data.find("<line number>") + 13));
        const int p = line % kProducts;
        return DispatcherAnswer{200, Tag("product id", "P" + std::to_string(100 + p)) +
                                         Tag("product number", ProductNumber(p)) + Tag("order quantity", "5") +
                                         Tag("unit cost", "1.25")};
    });

    ScreenModel screen;
    ManualTimers timers;
    ManualClock clock{LocalTime{2026, 12, 9, 10, 30, 0}};
    ManualRunner runner;
    Reg() = RegisterContext{&screen, &timers, &clock, {}, folder.string()};
    Reg().runner = &runner;

    for (auto _ : state) {
        CurrentSale().MutableState() = SaleState{};
        screen.SetText(ControlId{Control::txtDEA, 0}, "77");
        OnlineChains chains(&runner);
        Online_Fetch_PO(chains, CurrentSale());
        while (runner.Pending() > 0) runner.WaitAndRun(10000);
        if (CurrentSale().State().itemCount != kLines) state.SkipWithError("the order did not come in whole");
    }
    Reg() = RegisterContext{};
    gData.products.Close();
    ProgramLog().Close();
    fs::remove_all(folder);
}
BENCHMARK(BM_FetchPurchaseOrder_400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(5))
    ->Repetitions(tarvo::bench::Times(3));

void BM_PriceChange_500k(benchmark::State& state) {
    StoreSize size;
    size.clients = 10;
    size.vendors = 10;
    size.aliases = 10;
    size.kits = 1;
    const std::string folder = bench::UseSyntheticStore("tarvo-bench-price-change", size);
    Data_Reset(gData);
    Setup_Initialize(gSettings);
    FillTextTables(gConstants.tables);
    gSettings.gProductKeyMode = ProductKey::Number;
    gSettings.gSiteId = "12";
    gTerminalNumber = "1234567";
    Parse_FileProduct();
    if (gData.gProductCount != size.products) state.SkipWithError("the store did not load");

    DispatcherStub server;
    server.UseAsSlot(1);
    gConstants.servers.gServerSlot = 1;
    server.SetReply(TaskCode::DatabaseUpdate, "<result>successful</result>");

    ScreenModel screen;
    ManualTimers timers;
    ManualClock clock{LocalTime{2026, 12, 9, 10, 30, 0}};
    ManualRunner runner;
    Reg() = RegisterContext{&screen, &timers, &clock, {}, folder};
    Reg().runner = &runner;

    int n = 0;
    for (auto _ : state) {
        char id[16];
        std::snprintf(id, sizeof id, "%08d", 1 + (n * 7919) % size.products);
        const std::string price = std::to_string(10 + n % 50) + ".25";
        ++n;
        Online_Service_ChangePrice(runner, id, price);
        while (runner.Pending() > 0) runner.WaitAndRun(10000);
        if (screen.Text(ControlId{Control::txtCIA, 0}) != "Entry Saved Successfully")
            state.SkipWithError("the price was not changed");
    }
    Reg() = RegisterContext{};
    Data_CloseAll(gData);
    ProgramLog().Close();
    fs::remove_all(folder);
}
BENCHMARK(BM_PriceChange_500k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(3))
    ->Repetitions(tarvo::bench::Times(3));

// A web shop's export of `orders` orders of two lines each.
std::string ShopExport(int orders) {
    std::string text = "order\theader\r\n";
    for (int o = 0; o < orders; ++o)
        for (int l = 0; l < 2; ++l) {
            std::vector<std::string> c(37);
            c[0] = "W" + std::to_string(1000 + o);
            c[4] = "Ann";
            c[5] = "Smith";
            c[26] = "P" + std::to_string(l);
            c[29] = "2.5";
            c[30] = "3";
            c[36] = "15";
            for (std::size_t i = 0; i < c.size(); ++i) text += (i ? "\t" : "") + c[i];
            text += "\r\n";
        }
    return text;
}

// A register for the online jobs: its folder, texts, screen, timers, clock
// and runner.
struct OnlineRegister {
    explicit OnlineRegister(const char* name) : held(name), folder(held.Path()) {
        fs::create_directories(folder / "Files");
        fs::create_directories(folder / "Data");
        Data_Reset(gData);
        SetTerminalPaths(gConstants.paths, folder.string(), "1234567");
        Setup_Initialize(gSettings);
        FillTextTables(gConstants.tables);
        gTerminalNumber = "1234567";
        ProgramLog().Open(gConstants.paths.gFilesPath + ".LOG");
        Reg() = RegisterContext{&screen, &timers, &clock, {}, folder.string()};
        Reg().runner = &runner;
    }
    ~OnlineRegister() {
        Reg() = RegisterContext{};
        ProgramLog().Close();
        fs::remove_all(folder);
    }
    void RunToEnd() {
        while (runner.Pending() > 0) runner.WaitAndRun(10000);
    }
    HeldFolder held;
    fs::path folder;
    ScreenModel screen;
    ManualTimers timers;
    ManualClock clock{LocalTime{2026, 12, 9, 10, 30, 0}};
    ManualRunner runner;
};

// The import of range(0) orders. Counters: journal_written, the bytes written
// to the journal (its temporaries included) for one import; journal_size, its
// final size; written_per_size, the two divided (1 when each byte is written
// once).
void BM_WebOrderImport(benchmark::State& state) {
    const int orders = static_cast<int>(state.range(0));
    OnlineRegister reg("tarvo-bench-web-orders");
    const fs::path shopRoot = reg.folder / "shop";
    fs::create_directories(shopRoot);
    LocalFtpServer shop(shopRoot.string(), "shop", "quolma");
    if (!shop.Running()) state.SkipWithError("the shop's FTP server did not start");
    std::ofstream(reg.folder / "Tarvo.ini", std::ios::binary)
        << "[Tarvo]\r\nTerminalNumber=1234567\r\nShop1Host=" << shop.Host()
        << "\r\nShop1User=shop\r\nShop1Password=quolma\r\nShop1Label=Shop\r\nShop1Domain=shop.example\r\n";
    fs::permissions(reg.folder / "Tarvo.ini", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path remote = shopRoot / "mivadata/shop.example/Merchant2/00000001/export/orders.dat";
    fs::create_directories(remote.parent_path());

    DispatcherStub server;
    server.UseAsSlot(1);
    gConstants.servers.gServerSlot = 1;
    int n = 0;
    server.SetHandler([&n](const DispatcherCall& call) {
        const char* tag = call.Task() == 2   ? "client number"
                          : call.Task() == 3 ? "order number"
                          : call.Task() == 5 ? "receipt number"
                                             : "order line";
        return DispatcherAnswer{200, Tag(tag, std::to_string(++n))};
    });
    const std::string text = ShopExport(orders);
    long long written = 0, size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(reg.folder / "WebOrders");
        std::ofstream(remote, std::ios::binary) << text;
        const std::size_t before = server.Calls().size();
        journalBytes = 0;
        countJournal = true;
        state.ResumeTiming();
        WebOrderImport import;
        import.Start(reg.runner);
        reg.RunToEnd();
        state.PauseTiming();
        countJournal = false;
        written += journalBytes;
        // An import that failed before making its folder (the server's
        // export unreadable, a full disk) leaves none to measure: the error,
        // and the binary's later benchmarks still run.
        std::error_code ec;
        for (fs::directory_iterator it(reg.folder / "WebOrders", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".journal") size += static_cast<long long>(it->file_size(ec));
        if (ec) {
            state.SkipWithError(("the import left no journal to measure: " + ec.message()).c_str());
            break;  // a timing call after the error would abort the run
        }
        if (server.Calls().size() - before != orders * 5u) {
            state.SkipWithError("not every order went once");
            break;  // a timing call after the error would abort the run
        }
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["journal_written"] = static_cast<double>(written) / runs;
    state.counters["journal_size"] = static_cast<double>(size) / runs;
    state.counters["written_per_size"] = size > 0 ? static_cast<double>(written) / static_cast<double>(size) : 0;
}
// In the test command 50, 100 and 200 orders.
BENCHMARK(BM_WebOrderImport)
    ->Arg(50)
    ->Arg(tarvo::bench::Size(500, 100))
    ->Arg(tarvo::bench::Size(2000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(1))
    ->Repetitions(tarvo::bench::Times(3));

void BM_ShippingExport_100(benchmark::State& state) {
    OnlineRegister reg("tarvo-bench-shipping");
    gConstants.paths.programFolder = reg.folder.string();
    DispatcherStub server;
    server.UseAsSlot(1);
    gConstants.servers.gServerSlot = 1;
    server.SetHandler([](const DispatcherCall& call) {
        const std::string data = call.Param("data");
        const std::string order = data.substr(14, data.find('<', 14) - 14);
        return DispatcherAnswer{200, Tag("order number", order) + Tag("order date", "12/09/2026") +
                                         Tag("client number", "C1") + Tag("client name", "Smith, Ann") +
                                         Tag("address", "12 Elm St") + Tag("city", "Laval") +
                                         Tag("ship name", "Ann Smith") + Tag("weight", "2.5")};
    });
    for (auto _ : state) {
        ShippingExport exportJob;
        exportJob.Start(reg.runner, "1", "100");
        reg.RunToEnd();
        std::ifstream in(reg.folder / "ups.csv", std::ios::binary);
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        if (lines != 101) state.SkipWithError("the file does not hold the 100 orders");
    }
}
BENCHMARK(BM_ShippingExport_100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tarvo::bench::Times(3))
    ->Repetitions(tarvo::bench::Times(3));

}  // namespace

// A wait on a peer that took the connection and says nothing (a dispatcher
// gone silent, a dead router behind the check address), ended after 3 s as
// the program's end ends it: the processor time of the waiting thread.
namespace {

double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class Wait>
void SilentWaitCpu(benchmark::State& state, Wait wait) {
    tarvo::SilentListener silent;
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        std::stop_source stop;
        std::thread quit([&stop] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            stop.request_stop();
        });
        const double before = ThreadCpuMs();
        wait(silent, stop.get_token());
        cpu += ThreadCpuMs() - before;
        ++runs;
        quit.join();
    }
    state.counters["cpu_ms"] = runs ? cpu / runs : 0;
}

void BM_SilentPeerWaitCpu_Request(benchmark::State& state) {
    SilentWaitCpu(state, [](const tarvo::SilentListener& s, std::stop_token stop) {
        tarvo::BackOfficeRequestAt(tarvo::DispatcherUrl(s.HostPort()), "task=0", 60000, stop);
    });
}
BENCHMARK(BM_SilentPeerWaitCpu_Request)->Unit(benchmark::kMillisecond)->Iterations(tarvo::bench::Times(3));

void BM_SilentPeerWaitCpu_InternetCheck(benchmark::State& state) {
    SilentWaitCpu(state, [](const tarvo::SilentListener& s, std::stop_token stop) {
        tarvo::InternetCheckConfig c;
        c.url = s.Url();
        tarvo::Internet_Ask(c, stop);
    });
}
BENCHMARK(BM_SilentPeerWaitCpu_InternetCheck)->Unit(benchmark::kMillisecond)->Iterations(tarvo::bench::Times(3));

}  // namespace
