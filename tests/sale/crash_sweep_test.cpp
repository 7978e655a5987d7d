// The crash sweep: a child process saves one document and is killed at each
// file-system call of the save in turn (a preloaded shim ends it right before
// call k). After each crash the files are opened as the register opens them
// and must hold the document wholly or not at all, every earlier document
// as it was; and the next document must save under the next number and, for
// a sale, print a receipt of its own lines only.
// Two registers started on one program folder: the second is refused and the
// first loses nothing.
#include <gtest/gtest.h>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backoffice/dispatcher_stub.h"
#include "backoffice/tag_text.h"
#include "common/fields.h"
#include "config/settings.h"
#include "data/count_and_activity.h"
#include "data/data_state.h"
#include "data/indexes.h"
#include "data/lookups.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "forms/entry_fixture.h"
#include "inventory/adjustments.h"
#include "inventory/orders.h"
#include "inventory/purchases.h"
#include "log_events.h"
#include "office/opening.h"
#include "online/price_change.h"
#include "online/web_orders.h"
#include "platform/background_runner.h"
#include "platform/program_lock.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "print/receipt.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "startup/settings_load.h"
#include "startup/startup_sequence.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"
#include "test_sale.h"
#include "transfer/backoffice_session.h"
#include "transfer/dialup.h"
#include "transfer/download_fixture.h"
#include "transfer/outbox.h"

extern char** environ;

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace sale_builder;

struct ChildResult {
    int exitCode = -1;
    std::string out;
};

// A running crash child: its process and where its output goes.
struct Child {
    pid_t pid = -1;
    std::string outPath;
};

// Starts the crash child on `folder`; `crashAt` < 0 runs it without the shim.
// `mode` is the shim's: "" a crash, "torn" a write cut in half, "fail" a
// failing call. `extraEnv` goes to the child as well (the shim's failure
// settings). With `tracePath`, the shim writes each counted call there (see
// fs_shim.c).
Child StartChild(const std::string& scenario, const std::string& folder, long crashAt, const std::string& outPath,
                 const std::string& mode = "", const std::vector<std::string>& extraEnv = {},
                 const std::string& tracePath = "") {
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0 && std::string(*e).rfind("TARVO_CRASH", 0) != 0 &&
            std::string(*e).rfind("TARVO_FAIL", 0) != 0 &&
            (crashAt < 0 || std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0))
            env.emplace_back(*e);
    if (crashAt >= 0) {
        env.push_back(std::string("LD_PRELOAD=") + TARVO_FS_SHIM);
        env.push_back("TARVO_CRASH_AT=" + std::to_string(crashAt));
        if (!mode.empty()) env.push_back("TARVO_CRASH_MODE=" + mode);
        if (!tracePath.empty()) env.push_back("TARVO_CRASH_TRACE=1");
        // A sanitizer build wants its runtime first; the shim only passes calls on.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : std::string()) +
                      "verify_asan_link_order=0");
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string child = TARVO_CRASH_CHILD;
    std::vector<std::string> args = {child, scenario, folder};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!tracePath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, tracePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Child c;
    c.outPath = outPath;
    if (posix_spawn(&c.pid, child.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

ChildResult Wait(const Child& c) {
    ChildResult r;
    if (c.pid > 0) {
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::ifstream in(c.outPath, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

ChildResult RunChild(const std::string& scenario, const std::string& folder, long crashAt, const std::string& mode = "",
                     const std::vector<std::string>& extraEnv = {}, const std::string& tracePath = "") {
    TestDir outDir;
    return Wait(StartChild(scenario, folder, crashAt, outDir / "out", mode, extraEnv, tracePath));
}

// One file-system call of the shim's trace: when (monotonic clock, in
// nanoseconds), which call, and its path or file.
struct TracedCall {
    long long at;
    std::string op, detail;
};

// The calls of a shim's trace, the first counted first (call k is [k - 1]).
std::vector<TracedCall> TracedCalls(const std::string& tracePath) {
    std::vector<TracedCall> calls;
    std::ifstream trace(tracePath);
    for (std::string line; std::getline(trace, line);) {
        long k = 0;
        long long at = 0;
        char op[32] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), "fs call %ld at %lld: %31s %n", &k, &at, op, &used) < 3) continue;
        calls.push_back({at, op, line.substr(static_cast<std::size_t>(used))});
    }
    return calls;
}

// The crash points of a sweep over a whole communication session, from the
// shim's trace of one whole run and the commands the FTP server logged
// meanwhile (both on the monotonic clock, in nanoseconds):
// - the first call of each kind: each operation on each file, a write or a
//   flush counted on the file last opened, renamed or removed. That is every
//   call of each writer's first commit (its temporary, write, flush, rename
//   and the folder's flush); a writer's later commits repeat those calls;
// - the call after each one that changes what a later start reads (a
//   rename, a removal, a record written in place), so that a crash falls
//   right after every step of every commit, the repeats too;
// - the first call after each FTP command, so that a crash falls after every
//   step on the server (a login, an upload, a rename, a delete) before the
//   register changes anything more.
// `ftpSteps` says how many FTP commands the log held.
std::vector<long> SessionCrashPoints(const std::string& tracePath, const std::string& ftpLogPath,
                                     std::size_t& ftpSteps) {
    const std::vector<TracedCall> calls = TracedCalls(tracePath);
    std::set<long> points;
    std::set<std::pair<std::string, std::string>> seen;
    std::string file;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].detail.rfind("fd ", 0) != 0) file = calls[i].detail;
        if (seen.insert({calls[i].op, file}).second) points.insert(static_cast<long>(i + 1));
        const std::string& op = calls[i].op;
        if ((op == "rename" || op == "renameat" || op == "unlink" || op == "unlinkat" || op == "pwrite") &&
            i + 1 < calls.size())
            points.insert(static_cast<long>(i + 2));
    }
    ftpSteps = 0;
    std::ifstream ftp(ftpLogPath);
    for (std::string line; std::getline(ftp, line);) {
        const long long at = std::atoll(line.c_str());
        ++ftpSteps;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].at > at) {
                points.insert(static_cast<long>(i + 1));
                break;
            }
    }
    return {points.begin(), points.end()};
}

// One transaction file of a scenario.
struct FileOf {
    const char* extension;
    void (*open)();
    WorkFile DataState::*file;
    std::int32_t DataState::*counter;
};
const FileOf kInv{".INV", [] { Open_FileInvoice(); }, &DataState::invoices, &DataState::gLastInvoiceRecord};
const FileOf kDtl{".DTL", [] { Open_FileInvoice(); }, &DataState::invoiceLines, &DataState::gLastInvoiceLineRecord};
const FileOf kPay{".PAY", [] { Open_FilePayment(); }, &DataState::payments, &DataState::gLastPaymentRecord};
const FileOf kAct{".ACT", [] { Open_FileActivity(); }, &DataState::activity, &DataState::gLastActivityRecord};
const FileOf kPhy{".PHY", [] { Open_FilePhysical(); }, &DataState::physical, &DataState::gLastPhysicalRecord};
const FileOf kNwc{".NWC", [] { Open_FileNewClient(); }, &DataState::newFile, &DataState::gNewCount};
const FileOf kNwp{".NWP", [] { Open_FileNewProduct(); }, &DataState::newFile, &DataState::gNewCount};

const FileOf kOrd{".ORD", [] { Open_FileOrder(); }, &DataState::orders, &DataState::gLastOrderRecord};
const FileOf kOrl{".ORL", [] { Open_FileOrder(); }, &DataState::orderLines, &DataState::gLastOrderLineRecord};
const FileOf kOrp{".ORP", [] { Open_FileOrder(); }, &DataState::orderPayments, &DataState::gLastOrderPaymentRecord};
const FileOf kAdj{".ADJ", [] { Open_Fileadjustment(); }, &DataState::adjustments, &DataState::gLastAdjustmentRecord};
const FileOf kAdd{".ADD", [] { Open_Fileadjustment(); }, &DataState::adjustmentLines,
                  &DataState::gLastAdjustmentLineRecord};
const FileOf kPur{".PUR", [] { Open_Filepurchase(); }, &DataState::purchases, &DataState::gLastPurchaseRecord};
const FileOf kPul{".PUL", [] { Open_Filepurchase(); }, &DataState::purchaseLines, &DataState::gLastPurchaseLineRecord};

// The next document of the kind a sweep's first file holds, saved in this
// process on the register as a start after the crash finds it: one line of
// product "777" (and a deposit for an order).
bool SaveNextDocument(const std::string& extension) {
    if (extension == ".ACT") {
        gReg.gEnteredAmount = M("1");
        return OpeningAmount_Save();
    }
    if (extension == ".PHY") return Physical_Add("777", 1) == PhysicalAddResult::Ok;
    if (extension == ".NWC") {
        TemplateMasters_Load();
        return Entry_SaveThroughForm(EntryPage::NewClient, {{1, "40009"}, {2, "Next Client"}, {11, "1001"}});
    }
    if (extension == ".NWP") {
        TemplateMasters_Load();
        return Entry_SaveThroughForm(EntryPage::NewProduct, {{1, "NP-9"}, {3, "Next Product"}, {12, "P100"}});
    }
    TestSale() = SaleState{};
    AddLine("777", "777", 1, "3", "3");
    Totals("3", "0", "3");
    TestSale().adjustmentDirection = 1;
    TestSale().adjustmentReason = "1";
    TestSale().purchaseVendor = "V200";
    if (extension == ".ORD") {
        AddTender("1", "3");
        return Order_Save(CurrentSale());
    }
    if (extension == ".ADJ") return Adjustment_Save(CurrentSale());
    return Purchase_Save(CurrentSale());
}

// What the register counts in each file: records 2 to the header's count.
using Counted = std::vector<std::vector<std::string>>;

// How many lines of the final files of kind `ext` in `folders` (the server's
// and the back office's) begin with `start`.
std::size_t LinesOfKind(const std::vector<const TestDir*>& folders, const std::string& ext,
                        const std::string& start = "") {
    std::size_t n = 0;
    for (const TestDir* folder : folders)
        for (const auto& e : fs::directory_iterator(folder->Path())) {
            const std::string name = e.path().filename().string();
            if (!name.ends_with("." + ext)) continue;
            const std::string bytes = folder->Read(name);
            for (std::size_t p = 0, end; (end = bytes.find("\r\n", p)) != std::string::npos; p = end + 2)
                if (bytes.compare(p, start.size(), start) == 0) ++n;
        }
    return n;
}

// Every invoice, journal record, new client and new product of the register
// open is on one line of the final files in `folders`, and flagged sent.
void ExpectEachRecordOnceAndFlagged(const std::vector<const TestDir*>& folders) {
    Open_FileInvoice();
    ASSERT_GE(gData.gLastInvoiceRecord, 3);
    for (std::int64_t rec = 2; rec <= gData.gLastInvoiceRecord; ++rec) {
        char number[24];
        std::snprintf(number, sizeof number, "%07lld", static_cast<long long>(rec));
        EXPECT_EQ(LinesOfKind(folders, "TRA", number), 1u) << "invoice " << number;
        EXPECT_EQ(gData.invoices.Read(rec).substr(8, 1), "1") << "invoice record " << rec;
    }
    Open_FileActivity();
    EXPECT_EQ(LinesOfKind(folders, "ACC"), static_cast<std::size_t>(gData.gLastActivityRecord - 1));
    for (std::int64_t rec = 2; rec <= gData.gLastActivityRecord; ++rec)
        EXPECT_EQ(gData.activity.Read(rec).substr(13, 1), "1") << "journal record " << rec;
    Open_FileNewClient();
    EXPECT_EQ(LinesOfKind(folders, "NWC"), static_cast<std::size_t>(gData.gNewCount - 1));
    for (std::int64_t rec = 2; rec <= gData.gNewCount; ++rec)
        EXPECT_EQ(gData.newFile.Read(rec).substr(0, 1), "1") << "new client " << rec;
    Open_FileNewProduct();
    EXPECT_EQ(LinesOfKind(folders, "NWP"), static_cast<std::size_t>(gData.gNewCount - 1));
    for (std::int64_t rec = 2; rec <= gData.gNewCount; ++rec)
        EXPECT_EQ(gData.newFile.Read(rec).substr(0, 1), "1") << "new product " << rec;
}

// The commands an FTP server logged to `log` but the steps back to the login
// folder (CWD), which libcurl takes or not from one run to the next.
std::size_t CommandsIn(const std::string& log) {
    std::ifstream in(log);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string command = line.substr(line.find(' ') + 1);
        if (command.rfind("CWD", 0) != 0 && command != "HELD") ++n;
    }
    return n;
}

class CrashSweepTest : public RegisterTest {
protected:
    // A register on `folder` as the next start finds it.
    void OpenRegisterOn(const std::string& folder) {
        Data_CloseAll(gData);
        RegisterTest::TearDown();
        RegisterTest::SetUp();
        UseTerminalFolder(folder);
        gPrint = PrintState{};
        gSaleSave = SaleSaveState{};
        gReg.gLoggedOut = false;
        gReg.gBusinessDate = "20261209";
        gData.CashierTable.push_back(CashierRow{"00000007", "77", "Ann", 1});
        gData.gCashierCount = 1;
        gReg.gCashierIndex = 1;
    }
    void TearDown() override {
        PrinterCapture_End();
        Data_CloseAll(gData);
        RegisterTest::TearDown();
    }

    Counted Read(const std::string& folder, const std::vector<FileOf>& files) {
        OpenRegisterOn(folder);
        Counted out;
        for (const FileOf& f : files) {
            f.open();
            std::vector<std::string> records;
            WorkFile& w = gData.*f.file;
            for (std::int64_t k = 2; k <= gData.*f.counter; ++k) records.push_back(w.Read(k));
            out.push_back(std::move(records));
        }
        Data_CloseAll(gData);
        return out;
    }

    void SweepSession(const char* scenario);
    // A mode-0 session run whole on the register opened last, a minute after
    // the swept one (or at `minute` past 10).
    CommResult CleanSession(const std::string& host, const std::string& internetUrl, int minute = 31) {
        SessionSetup setup;
        setup.account.hosts = {host};
        setup.account.user = "store12";
        setup.account.password = "secret";
        ManualClock later{LocalTime{2026, 12, 9, 10, minute, 0}};
        setup.clock = &later;
        setup.internet.url = internetUrl;
        BackOfficeSession clean(setup, std::stop_token());
        return clean.Run(CommMode::Full, true);
    }

    // The program's start on `folder`, up to its window (the identity and
    // settings files it needs written first).
    static void StartOn(const std::string& folder) {
        class QuietView : public StartupView {
        public:
            void ProgressLine(int, const std::string&) override {}
            void ShowForm() override {}
            void MessageBox(const std::string& text) override { ADD_FAILURE() << text; }
        } view;
        std::ofstream(folder + "/Tarvo.ini") << "[Tarvo]\nTerminalNumber=1234567\n";
        if (!fs::exists(folder + "/Files/1234567.SET"))
            std::ofstream(folder + "/Files/1234567.SET", std::ios::binary) << "100 REG01\r\n";
        IdentityStore identity{folder};
        Decoder decoder;
        StartupContext ctx{std::stop_token()};  // never stopped
        ctx.programFolder = folder;
        ctx.identity = &identity;
        ctx.view = &view;
        ctx.decoder = &decoder;
        EXPECT_EQ(StartupSequence(ctx), StartupOutcome::OpenRegister);
        ProgramFolder_Unlock();
    }

    // `sessions` sessions on `w`, the k-th at 10:30+k on a server of its own
    // over `root` started with `options(k)`, logging to `traces`/ftp<k>. When
    // `killed`, each is killed once the server logs that it holds a command
    // (`notHeld` if it never does), `afterKill(k)` checks what it left and the
    // program starts again on `w`.
    static void RunLockSessions(const TestDir& w, const TestDir& root, const TestDir& traces, int sessions, bool killed,
                                const std::function<std::string(int)>& options, const char* notHeld,
                                const std::function<void(int)>& afterKill = {}) {
        for (int k = 0; k < sessions; ++k) {
            SCOPED_TRACE("session at 10:" + std::to_string(30 + k));
            const std::string ftpLog = traces / ("ftp" + std::to_string(k));
            ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
            LocalFtpServer server(root.Path(), "store12", "secret", options(k));
            ::unsetenv("FTP_COMMAND_LOG");
            ASSERT_TRUE(server.Running());
            ::setenv("TARVO_FTP_HOST", server.Host().c_str(), 1);
            const std::vector<std::string> env = {"TARVO_MINUTE=" + std::to_string(k)};
            if (!killed) {
                ASSERT_EQ(RunChild("session", w.Path(), -1, "", env).exitCode, 0);
                continue;
            }
            TestDir out;
            const Child child = StartChild("session", w.Path(), -1, out / "out", "", env);
            ASSERT_GT(child.pid, 0);
            bool held = false;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!held && std::chrono::steady_clock::now() < until) {
                std::ifstream in(ftpLog);
                held = std::string(std::istreambuf_iterator<char>(in), {}).find(" HELD\n") != std::string::npos;
                if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::kill(child.pid, SIGKILL);
            const ChildResult r = Wait(child);
            ASSERT_TRUE(held) << notHeld << "\n" << r.out;
            if (afterKill) afterKill(k);
            StartOn(w.Path());
        }
    }

    static std::string Copy(const TestDir& from, const TestDir& to) {
        fs::copy(from.Path(), to.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return to.Path();
    }

    // Runs `scenario` on a copy of `base` to its end, `finished` reading that
    // copy; then on a fresh copy killed before each of its file-system calls
    // in turn, `killed` reading what each kill left.
    static void SweepKills(const std::string& scenario, const TestDir& base,
                           const std::function<void(const TestDir&)>& finished,
                           const std::function<void(const TestDir&)>& killed) {
        TestDir whole;
        const ChildResult full = RunChild(scenario, Copy(base, whole), 0);
        ASSERT_EQ(full.exitCode, 0) << full.out;
        long calls = -1;
        std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
        ASSERT_GT(calls, 0) << full.out;
        finished(whole);
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE("killed before file-system call " + std::to_string(k));
            TestDir w;
            const ChildResult r = RunChild(scenario, Copy(base, w), k);
            EXPECT_EQ(r.exitCode, 77) << r.out;
            killed(w);
        }
        std::cout << "[ crash sweep ] " << scenario << ": " << calls << " crash points\n";
    }

    // The next sale after a crash: saved under the next number, its receipt
    // holding its own two lines only (its products are not on file, so each
    // line prints as "Product Not Found").
    void NextSaleSavesAndPrintsItsOwnLines(const std::string& folder, std::size_t invoicesBefore) {
        OpenRegisterOn(folder);
        TestSale() = SaleState{};
        TestSale().clientCode = "C100";
        AddLine("NEXT1", "NEXT1", 1, "3", "3");
        AddLine("NEXT2", "NEXT2", 1, "4", "4");
        Totals("7", "0", "7");
        AddTender("1", "7");
        ASSERT_TRUE(Sale_Save(CurrentSale()));
        EXPECT_EQ(gSaleSave.gPrintRecordNo, static_cast<std::int32_t>(invoicesBefore + 2));
        gSettings.gPrinterType = PrinterType::Com1;
        print_golden::UseReadableCodes();
        std::string printed;
        {
            PrinterCapture cap;
            Receipt_Print(CurrentSale());
            printed = cap.bytes;
        }
        EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
        std::size_t lines = 0;
        for (std::size_t p = printed.find("Product Not Found"); p != std::string::npos;
             p = printed.find("Product Not Found", p + 1))
            ++lines;
        EXPECT_EQ(lines, 2u) << printed;
    }

    // Sweeps `scenario`: returns the number of crash points.
    long Sweep(const char* scenario, bool prepared, const std::vector<FileOf>& files, bool counted) {
        TestDir base;
        fs::create_directories(base / "Files");
        fs::create_directories(base / "Data");
        if (prepared) {
            EXPECT_EQ(RunChild("prepare", base.Path(), -1).exitCode, 0);
        }
        TestDir b;
        const Counted before = Read(Copy(base, b), files);

        TestDir whole;
        const ChildResult full = RunChild(scenario, Copy(base, whole), 0);
        EXPECT_EQ(full.exitCode, 0) << full.out;
        long calls = -1;
        std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
        EXPECT_GT(calls, 0) << full.out;
        const Counted after = Read(whole.Path(), files);
        if (counted) {
            for (std::size_t i = 0; i < files.size(); ++i)
                EXPECT_GT(after[i].size(), before[i].size()) << files[i].extension;
        } else {
            EXPECT_EQ(after, before);  // a training sale is never counted
        }

        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE(std::string(scenario) + ", killed before file-system call " + std::to_string(k));
            TestDir w;
            const ChildResult r = RunChild(scenario, Copy(base, w), k);
            EXPECT_EQ(r.exitCode, 77) << r.out;
            const Counted state = Read(w.Path(), files);
            EXPECT_TRUE(state == before || state == after) << "the document is partly there";
            if (files[0].extension == std::string(".INV")) {
                NextSaleSavesAndPrintsItsOwnLines(w.Path(), state[0].size());
            } else {
                const std::size_t n = state[0].size();
                OpenRegisterOn(w.Path());
                EXPECT_TRUE(SaveNextDocument(files[0].extension));
                const Counted next = Read(w.Path(), files);
                EXPECT_EQ(next[0].size(), n + 1);
                for (std::size_t i = 0; i < files.size(); ++i)
                    EXPECT_TRUE(std::equal(state[i].begin(), state[i].end(), next[i].begin())) << files[i].extension;
                // The next document holds its own lines only: one, under its own number.
                if (files.size() > 1) {
                    const std::string number = next[0].back().substr(0, 7);
                    EXPECT_EQ(number, std::string(7 - std::to_string(n + 2).size(), '0') + std::to_string(n + 2));
                    EXPECT_EQ(next[1].size(), state[1].size() + 1);
                    if (!next[1].empty()) {
                        EXPECT_EQ(next[1].back().substr(0, 10), number + "001");
                    }
                }
            }
        }
        std::cout << "[ crash sweep ] " << scenario << ": " << calls << " crash points\n";
        return calls;
    }
};

// The command file is rewritten whole through a temporary: killed at any
// file-system call it holds the earlier command or the new one, never a part.
TEST_F(CrashSweepTest, TheCommandFileKilledAtAnyWriteHoldsTheOldCommandOrTheNew) {
    TestDir base;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    base.Write("Files/1234567.CMD", "");  // an earlier command: nothing to do
    SweepKills(
        "commandfile", base, [&](const TestDir& done) { EXPECT_EQ(done.Read("Files/1234567.CMD"), "1\r\n"); },
        [&](const TestDir& w) {
            const std::string cmd = w.Read("Files/1234567.CMD");
            EXPECT_TRUE(cmd.empty() || cmd == "1\r\n") << "the command file is partly written: \"" << cmd << "\"";
        });
}

// A sweep kills at every call only when each run counts the same calls: the
// calls of threads working at once (a start's background stamps and index
// builds) are each counted once, and the last of them is still a crash point.
TEST_F(CrashSweepTest, TheShimCountsEveryCallOfThreadsWritingAtOnce) {
    constexpr long kCalls = 4 * (1 + 2000);  // each thread's open and writes
    for (int run = 0; run < 5; ++run) {
        TestDir w;
        const ChildResult full = RunChild("threads", w.Path(), 0);
        ASSERT_EQ(full.exitCode, 0) << full.out;
        EXPECT_EQ(full.out, "CALLS " + std::to_string(kCalls) + "\n");
        EXPECT_EQ(w.Read("threads3"), std::string(2000, 'x'));
    }
    TestDir w;
    EXPECT_EQ(RunChild("threads", w.Path(), kCalls).exitCode, 77);
}

// A start after new masters arrived, killed at any file-system call: the next
// start never takes a working file or index written in part, or one built
// from the old masters, for current. It answers every search and look-up as
// a register that ran to the end does, and each saved index holds the old
// entries or the new ones whole.
class StartSweepTest : public CrashSweepTest {
protected:
    static std::string Product(const std::string& number, const std::string& description) {
        std::string l(273, ' ');
        l.replace(11, number.size(), number);
        l.replace(39, number.size(), number);
        l.replace(59, description.size(), description);
        return l + "\r\n";
    }
    static std::string Client(const std::string& id, const std::string& number, const std::string& name) {
        std::string l(210, ' ');
        l.replace(0, id.size(), id);
        l.replace(11, number.size(), number);
        l.replace(19, name.size(), name);
        return l + "\r\n";
    }
    static void Masters(const TestDir& d, bool changed) {
        std::string products, clients;
        for (int i = 1; i <= (changed ? 40 : 30); ++i)
            products += Product(std::to_string(1000 + i), (i % 2 ? "FRESH COFFEE " : "SPICY TOMATO ") +
                                                              std::string(changed && i % 3 ? "BLEND " : "") +
                                                              std::to_string(i));
        // The new masters number their client ids the other way round.
        for (int i = 1; i <= (changed ? 12 : 8); ++i)
            clients += Client("K" + std::to_string(changed ? 13 - i : i), std::to_string(10000000 + i),
                              (changed ? "ANNA MARTIN" : "PAUL ROY"));
        d.Write("Files/1234567.PRD", products);
        d.Write("Files/1234567.CLI", clients);
        d.Write("Files/1234567.PAX", changed ? "NEWALIAS          1001\r\n" : "OLDALIAS          1002\r\n");
    }
    // The data layer's part of a start, in this process.
    void StartOn(const std::string& folder) {
        OpenRegisterOn(folder);
        OpenTables();
        Index_Product();
        Index_Client();
    }
    std::vector<std::string> Answers(const std::string& folder) {
        StartOn(folder);
        std::vector<std::string> out;
        auto search = [&](void (*find)(), const WorkFile& f, const char* text) {
            gData.gSearchText = text;
            find();
            out.push_back(std::string(text) + ":");
            for (std::int32_t k = gData.gSearchFirst; k >= 1 && k <= gData.gSearchLast; ++k) out.push_back(f.Read(k));
        };
        for (const char* t : {"blend", "coffee", "tomato"}) search(AuxProduct_Search, gData.auxIndex, t);
        for (const char* t : {"anna", "paul"}) search(AuxClient_Search, gData.cuxIndex, t);
        for (const char* t : {"NEW", "OLD"}) search(AuxPax_Search, gData.paxIndex, t);
        for (const char* key : {"1001", "1035"}) {
            const std::optional<ProductMatch> p = Product_Find(key);
            out.push_back(p && p->recNo ? std::string(p->record) : std::string("not found"));
        }
        for (const char* id : {"K3", "K11"}) {
            const std::optional<RecordMatch> c = Client_FindLinear(id);
            out.push_back(std::string(id) + " at " + (c ? std::to_string(c->recNo) : std::string("none")));
        }
        out.push_back(std::to_string(gData.gProductCount) + " " + std::to_string(gData.gClientCount));
        Data_CloseAll(gData);
        return out;
    }
    // A folder whose register started on the old masters, the new ones just arrived.
    void Prepare(const TestDir& d) {
        Masters(d, false);
        fs::create_directories(d / "Data");
        StartOn(d.Path());
        Data_CloseAll(gData);
        Masters(d, true);
    }
};

TEST_F(StartSweepTest, AStartKilledAtAnyWriteLeavesNothingHalfBuiltForTheNext) {
    TestDir whole;
    Prepare(whole);
    const std::string oldAux = whole.Read("Data/1234567.AUX").substr(128);
    const ChildResult full = RunChild("reload", whole.Path(), 0);
    ASSERT_EQ(full.exitCode, 0) << full.out;
    long calls = -1;
    std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
    ASSERT_GT(calls, 10) << full.out;
    const std::string newAux = whole.Read("Data/1234567.AUX").substr(128);
    ASSERT_NE(newAux, oldAux);
    const std::vector<std::string> after = Answers(whole.Path());
    ASSERT_EQ(after.back(), "40 12");
    ASSERT_EQ(after[after.size() - 3], "K3 at 10");  // the new masters' client ids
    ASSERT_EQ(after[after.size() - 2], "K11 at 2");

    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed before file-system call " + std::to_string(k));
        TestDir w;
        Prepare(w);
        const ChildResult r = RunChild("reload", w.Path(), k);
        EXPECT_EQ(r.exitCode, 77) << r.out;
        const std::string aux = w.Read("Data/1234567.AUX");
        EXPECT_TRUE(aux.size() >= 128 && (aux.substr(128) == oldAux || aux.substr(128) == newAux))
            << "the word index is partly written";
        EXPECT_EQ(Answers(w.Path()), after);
    }
    std::cout << "[ crash sweep ] start after new masters: " << calls << " crash points\n";
}

// A start after new masters arrived on a register whose disk fails (full, or
// failing) at any one file-system call, the call answered with the error and
// the start going on: no master the back office sent is lost or changed, a
// product working file that cannot be written says so (not that the product
// file cannot be read), and the next start loads every product.
TEST_F(StartSweepTest, AStartWhoseDiskFailsAtAnyCallKeepsTheMastersForTheNext) {
    TestDir whole;
    Prepare(whole);
    const ChildResult full = RunChild("reload", whole.Path(), 0);
    ASSERT_EQ(full.exitCode, 0) << full.out;
    long calls = -1;
    std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
    ASSERT_GT(calls, 10) << full.out;
    const std::vector<std::string> after = Answers(whole.Path());
    ASSERT_EQ(after.back(), "40 12");

    const std::string kept = "Error: the register cannot write its product working file (";
    for (const auto& [error, name] :
         {std::pair{ENOSPC, "No space left on device"}, std::pair{EIO, "Input/output error"}}) {
        int saidSo = 0;
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE(std::string(name) + " at file-system call " + std::to_string(k));
            TestDir w;
            Prepare(w);
            const std::string masters =
                w.Read("Files/1234567.PRD") + w.Read("Files/1234567.CLI") + w.Read("Files/1234567.PAX");
            const ChildResult r =
                RunChild("reload", w.Path(), 0, "",
                         {"TARVO_FAIL_AT=" + std::to_string(k), "TARVO_FAIL_ERRNO=" + std::to_string(error)});
            EXPECT_EQ(r.exitCode, 0) << r.out;
            EXPECT_EQ(w.Read("Files/1234567.PRD") + w.Read("Files/1234567.CLI") + w.Read("Files/1234567.PAX"), masters);
            const std::string log = LogText(w.Read("Files/1234567.LOG"));
            EXPECT_EQ(log.find("Error detected while parsing product file"), std::string::npos) << log;
            if (log.find(kept) != std::string::npos) {
                ++saidSo;
                EXPECT_NE(log.find(std::string("1234567.PRD: ") + name), std::string::npos) << log;
            }
            EXPECT_EQ(Answers(w.Path()), after);
        }
        // The product working file's creation and its write each failed once.
        EXPECT_GE(saidSo, 2) << name;
    }
}

// A price change writes the product master (replaced whole) and the product's
// working-file record: killed at any file-system call, the master is wholly
// old or wholly new, the next start's working file says what the master
// says, and the change made again completes.
TEST_F(StartSweepTest, APriceChangeKilledAtAnyWriteLeavesTheMasterWholeAndTheWorkingFileAgreeing) {
    auto line = [](int i, const std::string& price) {
        std::string l(273, ' ');
        const std::string n = std::to_string(1000 + i);
        l.replace(0, n.size(), n);
        l.replace(11, n.size(), n);
        l.replace(39, n.size(), n);
        l.replace(59, 6, "COFFEE");
        l.replace(99, price.size(), price);
        return l;
    };
    auto master = [&](const std::string& price5) {
        std::string m;
        for (int i = 1; i <= 30; ++i) m += line(i, i == 5 ? price5 : "9.99") + "\r\n";
        return m;
    };
    const std::string oldMaster = master("3.50"), newMaster = master("12.5");
    // The record of 1005 and of 1006 as the next start finds them.
    auto records = [&](const std::string& folder) {
        StartOn(folder);
        std::vector<std::string> out;
        for (const char* key : {"1005", "1006"}) {
            const std::optional<ProductMatch> p = Product_Find(key);
            out.push_back(p && p->recNo ? std::string(p->record) : std::string("not found"));
        }
        Data_CloseAll(gData);
        return out;
    };
    const std::vector<std::string> before{line(5, "3.50"), line(6, "9.99")};
    const std::vector<std::string> after{line(5, "12.5"), line(6, "9.99")};

    TestDir base;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    base.Write("Files/1234567.PRD", oldMaster);
    ASSERT_EQ(records(base.Path()), before);
    SweepKills(
        "pricechange", base,
        [&](const TestDir& done) {
            EXPECT_EQ(done.Read("Files/1234567.PRD"), newMaster);
            EXPECT_EQ(records(done.Path()), after);
        },
        [&](const TestDir& w) {
            const std::string m = w.Read("Files/1234567.PRD");
            EXPECT_TRUE(m == oldMaster || m == newMaster) << "the master is partly written";
            EXPECT_EQ(records(w.Path()), m == newMaster ? after : before);

            StartOn(w.Path());
            std::string why;
            EXPECT_TRUE(PriceChange_WriteLocal("1005", "12.5", why)) << why;
            Data_CloseAll(gData);
            EXPECT_EQ(w.Read("Files/1234567.PRD"), newMaster);
            EXPECT_EQ(records(w.Path()), after);
        });
}

// The outbox of the back-office uploads is replaced whole: killed at any
// file-system call, as an entry moves on (its rename recorded refused, or
// put back as it was with its final name marked taken), a lock or a proof
// file is named, it holds the step before or the step after (the locks and
// proof files named before kept), and reads.
TEST_F(CrashSweepTest, TheOutboxKilledAtAnyWriteHoldsTheStateBeforeOrAfter) {
    TestDir base;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    const std::string other = "ACC|7|9|Sent|55|0101.ACC.part|0101.ACC|\r\n";
    const std::string built = "TRA|2|4|Built|100|1209.TRA.part|1209.TRA|ab12\r\n";
    const std::string put = "TRA|2|4|Put|100|1209.TRA.part|1209.TRA|ab12\r\n";
    const std::string refused = "TRA|2|4|Put|100|1209.TRA.part|1209.TRA|ab12|refused\r\n";
    const std::string unasked = "TRA|2|4|Put|100|1209.TRA.part|1209.TRA|ab12|unasked\r\n";
    const std::string taken = "-|1209.TRA|202612091030\r\n";
    const std::string given = "*|1209.TRA|202612091030\r\n";
    const std::string lock = "+|upload-lock-12091030\r\n", nextLock = "+|upload-lock-12091031\r\n";
    const std::string proof = "?|1234567-1209.TRA-proof.part\r\n",
                      nextProof = "?|1234567-1209.TRA-proof-proof.part\r\n";
    const std::string before = built + other + given + lock + proof;
    base.Write("Files/1234567.OUT", before);
    struct Step {
        const char* scenario;
        std::string after;
    } steps[] = {{"outbox", put + other + given + lock + proof},
                 {"outboxrename", refused + other + given + lock + proof},
                 {"outboxtaken", unasked + other + taken + lock + proof},
                 {"outboxlock", built + other + given + lock + nextLock + proof},
                 {"outboxproof", before + nextProof}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.scenario);
        SweepKills(
            s.scenario, base, [&](const TestDir& done) { EXPECT_EQ(done.Read("Files/1234567.OUT"), s.after); },
            [&](const TestDir& w) {
                const std::string state = w.Read("Files/1234567.OUT");
                EXPECT_TRUE(state == before || state == s.after) << "the outbox is partly written: " << state;
                Outbox reread(w / "Files/1234567.OUT");
                EXPECT_TRUE(reread.Load(nullptr));
            });
    }
}

// A new dial-up entry replaces Dial.Set whole: killed at any file-system call
// the file holds the old entry or the new one, readable by its owner only.
TEST_F(CrashSweepTest, ANewDialUpEntryKilledAtAnyWriteLeavesTheOldEntryOrTheNew) {
    TestDir base;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    const std::string oldEntry = "Old Line\r\nold user\r\nold secret\r\n";
    const std::string newEntry = "New Line\r\nnew user\r\nnew secret\r\n";
    base.Write("Files/Dial.Set", oldEntry);
    fs::permissions(base / "Files/Dial.Set", fs::perms(0600));
    SweepKills(
        "dialset", base, [&](const TestDir& done) { EXPECT_EQ(done.Read("Files/Dial.Set"), newEntry); },
        [&](const TestDir& w) {
            const std::string kept = w.Read("Files/Dial.Set");
            EXPECT_TRUE(kept == oldEntry || kept == newEntry) << "Dial.Set is partly written: " << kept;
            EXPECT_EQ(fs::status(w / "Files/Dial.Set").permissions() & fs::perms::all, fs::perms(0600));
            DialValues v;
            EXPECT_EQ(ReadDialSettings(w.Path(), v), 1);
        });
}

// The terminal number kept in Tarvo.ini, a file a person wrote: killed at
// any file-system call the file is the one written by hand or that file with
// the number's line, readable by its owner only, and the next start reads
// it (with the number or without). A file saved as UTF-16 goes the same way,
// in its own encoding.
TEST_F(CrashSweepTest, TheTerminalNumberKeptAtAnyWriteLeavesTarvoIniWholeOldOrNew) {
    const std::string byHand = "; the store's back office\r\n[Tarvo]\r\nFtpHost=10.1.2.3\r\nFtpPassword=s3cr:t\r\n"
                               "\r\n[Printer]\r\nPort=/dev/usb/lp0\r\n";
    const std::string kept = "; the store's back office\r\n[Tarvo]\r\nFtpHost=10.1.2.3\r\nFtpPassword=s3cr:t\r\n"
                             "TerminalNumber=1234567\r\n\r\n[Printer]\r\nPort=/dev/usb/lp0\r\n";
    // As an editor saves it as "Unicode": the mark, then each character in
    // two bytes, low byte first.
    const auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) out += std::string{c, '\0'};
        return out;
    };
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16" : "bytes");
        const std::string before = wide ? utf16(byHand) : byHand, after = wide ? utf16(kept) : kept;
        TestDir base;
        fs::create_directories(base / "Files");
        fs::create_directories(base / "Data");
        base.Write("Tarvo.ini", before);
        fs::permissions(base / "Tarvo.ini", fs::perms(0600));
        SweepKills(
            "keepnumber", base, [&](const TestDir& done) { EXPECT_EQ(done.Read("Tarvo.ini"), after); },
            [&](const TestDir& w) {
                const std::string now = w.Read("Tarvo.ini");
                EXPECT_TRUE(now == before || now == after) << "Tarvo.ini is partly written: " << now;
                EXPECT_EQ(fs::status(w / "Tarvo.ini").permissions() & fs::perms::all, fs::perms(0600));
                IdentityStore next(w.Path());
                EXPECT_TRUE(next.Load());
                EXPECT_EQ(next.Get("FtpPassword"), "s3cr:t");
            });
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The card terminal's address set while a session runs waits beside the
// settings file, then goes into it: killed at any file-system call of either
// step, the next start's settings hold the address before or the one typed,
// the settings file whole, and once typed (told "Saved") the address is never
// lost; a merge cut short and done again leaves one line, not two.
TEST_F(CrashSweepTest, ATerminalAddressKilledAtAnyWriteIsTheOldOrTheNewAndOnceSavedKept) {
    TestDir base;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    const std::string settings =
        ReadFile(std::string(TARVO_SOURCE_DIR) + "/demo/Files/1234567.SET") + "136 10.0.0.9\r\n";
    base.Write("Files/1234567.SET", settings);
    const std::string merged = settings + "136 127.0.0.77\r\n";
    // What a start after each crash finds: the settings file and the address.
    auto nextStart = [this](const std::string& folder, std::string& address) {
        OpenRegisterOn(folder);
        const bool loaded = Settings_Load().ok;
        address = gSettings.gTerminalIP;
        Data_CloseAll(gData);
        return loaded;
    };
    for (const char* step : {"terminalipwait", "terminalipmerge"}) {
        const bool merging = std::string(step) == "terminalipmerge";
        TestDir stepBase;
        Copy(base, stepBase);
        if (merging) {
            stepBase.Write("Files/1234567.TIP", "136 127.0.0.77\r\n");
            fs::permissions(stepBase / "Files/1234567.TIP", fs::perms(0600));
        }
        TestDir whole;
        const ChildResult full = RunChild(step, Copy(stepBase, whole), 0);
        ASSERT_EQ(full.exitCode, 0) << step << full.out;
        long calls = -1;
        std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
        ASSERT_GT(calls, 0) << full.out;
        for (long k = 1; k <= calls + 1; ++k) {
            SCOPED_TRACE(std::string(step) + " killed before file-system call " + std::to_string(k));
            TestDir w;
            const ChildResult r = RunChild(step, Copy(stepBase, w), k <= calls ? k : 0);
            EXPECT_EQ(r.exitCode, k <= calls ? 77 : 0) << r.out;
            const bool typed = merging || fs::exists(w / "Files/1234567.TIP");
            if (fs::exists(w / "Files/1234567.TIP")) {
                EXPECT_EQ(fs::status(w / "Files/1234567.TIP").permissions() & fs::perms::all, fs::perms(0600));
            }
            std::string address;
            ASSERT_TRUE(nextStart(w.Path(), address));
            EXPECT_EQ(address, typed ? "127.0.0.77" : "10.0.0.9");
            EXPECT_EQ(w.Read("Files/1234567.SET"), typed ? merged : settings);
            EXPECT_FALSE(fs::exists(w / "Files/1234567.TIP"));
        }
        std::cout << "[ crash sweep ] " << step << ": " << calls << " crash points\n";
    }
}

// The card terminal's address typed on the Online page while a session in
// the background is held by a silent back office, then the register killed
// (kill -9, as a power cut): the next start's Test key goes to the address
// typed. Before, the address waited only in memory for the session's end.
TEST_F(CrashSweepTest, AnAddressTypedDuringAHeldSessionOutlivesAKillAndTheNextStartTestsIt) {
    TestDir root, folder, gateDir;
    fs::create_directories(root / "Files");
    LocalFtpServer server(root.Path(), "store12", "secret", "gate:" + (gateDir / "open"));
    ASSERT_TRUE(server.Running());
    LocalHttpServer internet(200);
    SilentListener terminal("127.0.0.77");
    ASSERT_TRUE(terminal.Bound());
    fs::create_directories(folder / "Files");
    fs::create_directories(folder / "Data");
    const std::string settings = ReadFile(std::string(TARVO_SOURCE_DIR) + "/demo/Files/1234567.SET");
    folder.Write("Files/1234567.SET", settings);
    TestDir outDir;
    const Child child = StartChild("terminalipheld", folder.Path(), -1, outDir / "out", "",
                                   {"TARVO_FTP_HOST=" + server.Host(), "TARVO_INTERNET_URL=" + internet.Url(),
                                    "TARVO_TYPED_IP=" + terminal.HostPort()});
    ASSERT_GT(child.pid, 0);
    std::string out;
    for (int i = 0; i < 3000 && out.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        out = ReadFile(child.outPath);
    }
    ::kill(child.pid, SIGKILL);
    const ChildResult killed = Wait(child);
    EXPECT_EQ(killed.exitCode, 128 + SIGKILL) << killed.out;
    ASSERT_EQ(out, "TYPED Terminal IP Successfully Saved\n");
    std::ofstream{gateDir / "open"};

    OpenRegisterOn(folder.Path());
    ASSERT_TRUE(Settings_Load().ok);
    EXPECT_EQ(gSettings.gTerminalIP, terminal.HostPort());
    EXPECT_EQ(folder.Read("Files/1234567.SET"), settings + "136 " + terminal.HostPort() + "\r\n");
    // The Test key of the Online page.
    ProgramServices program;
    const ServiceSet before = Reg().services;
    Reg().services = program.Set();
    ManualRunner runner;
    BackgroundRunner* const wasRunner = Reg().runner;
    Reg().runner = &runner;
    Cards().Terminal_Test();
    for (int i = 0; i < 2000 && terminal.Received().find("GET /index.html") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(terminal.Received().find("GET /index.html"), std::string::npos) << terminal.Received();
    runner.RunUntilIdle(10000);
    Reg().runner = wasRunner;
    Reg().services = before;
}

// A mode-0 session (`scenario` of the crash child: "session", or
// "sessionsale" with a sale saved between the build and the marking) killed
// against a live server, then the next start, which leaves no sales upload
// (it holds card numbers) and the outbox as it was, then one clean session:
// every invoice, journal record and new entry on the server once, under a
// final name, every one flagged, no temporary name and no lock left; the
// card terminal's log on the server once, in one file, and gone here.
// The session is killed at every call of each writer's first commit, right
// after every rename, removal or record written, and right after every FTP
// command (SessionCrashPoints): every distinct writer, every step of every
// commit and every step on the server is crossed. Inside a writer's later
// commits the calls repeat the first one's (its own sweep kills each).
void CrashSweepTest::SweepSession(const char* scenario) {
    TestDir base, root, traces;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    ASSERT_EQ(RunChild("prepare", base.Path(), -1).exitCode, 0);
    const std::string terminalLog = ">>> request 1\r\n\r\n<<< approved 1\r\n\r\n";
    base.Write("Data/Dejavoo.LOG", terminalLog);
    const std::string ftpLog = traces / "ftp";
    ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
    LocalFtpServer server(root.Path(), "store12", "secret");
    ::unsetenv("FTP_COMMAND_LOG");
    ASSERT_TRUE(server.Running());
    ::setenv("TARVO_FTP_HOST", server.Host().c_str(), 1);
    LocalHttpServer internet(200);
    ::setenv("TARVO_INTERNET_URL", internet.Url().c_str(), 1);

    // Lines of the server's final files of one kind.
    auto serverLines = [&](const std::string& ext) {
        std::size_t lines = 0;
        for (const auto& e : fs::directory_iterator(root.Path())) {
            const std::string name = e.path().filename().string();
            if (name.size() < 4 || name.substr(name.size() - 4) != "." + ext) continue;
            const std::string bytes = root.Read(name);
            for (std::size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++lines;
        }
        return lines;
    };
    auto serverInvoices = [&] {
        std::map<std::string, int> n;
        bool temporary = false;
        for (const auto& e : fs::directory_iterator(root.Path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".part") != std::string::npos) temporary = true;
            if (name.size() < 4 || name.substr(name.size() - 4) != ".TRA") continue;
            const std::string bytes = root.Read(name);
            for (std::size_t p = 0; p + 7 <= bytes.size();) {
                n[bytes.substr(p, 7)]++;
                std::size_t end = bytes.find("\r\n", p);
                if (end == std::string::npos) break;
                p = end + 2;
            }
        }
        EXPECT_FALSE(temporary) << "a temporary name is left on the server";
        return n;
    };
    // The two prepared sales, on the server after the whole session.
    const std::map<std::string, int> once = {{"0000002", 1}, {"0000003", 1}};
    // Every invoice on file, once.
    auto everyInvoiceOnce = [] {
        Open_FileInvoice();
        std::map<std::string, int> n;
        char number[24];
        for (std::int64_t rec = 2; rec <= gData.gLastInvoiceRecord; ++rec) {
            std::snprintf(number, sizeof number, "%07lld", static_cast<long long>(rec));
            n[number] = 1;
        }
        return n;
    };
    // The card terminal's logs on the server: their contents.
    auto serverTerminalLogs = [&] {
        std::vector<std::string> logs;
        for (const auto& e : fs::directory_iterator(root.Path()))
            if (e.path().filename().string().rfind("Dejavoo", 0) == 0)
                logs.push_back(root.Read(e.path().filename().string()));
        return logs;
    };
    auto clearServer = [&] {
        for (const auto& e : fs::directory_iterator(root.Path())) fs::remove_all(e.path());
    };

    TestDir whole;
    const ChildResult full = RunChild(scenario, Copy(base, whole), 0, "", {}, traces / "trace");
    ASSERT_EQ(full.exitCode, 0) << full.out;
    long calls = -1;
    std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
    ASSERT_GT(calls, 0) << full.out;
    EXPECT_EQ(serverInvoices(), once);
    EXPECT_EQ(serverLines("NWC"), 1u);
    EXPECT_EQ(serverLines("NWP"), 1u);
    EXPECT_EQ(serverTerminalLogs(), std::vector<std::string>{terminalLog});
    std::size_t ftpSteps = 0;
    const std::vector<long> points = SessionCrashPoints(traces / "trace", ftpLog, ftpSteps);
    ASSERT_GT(ftpSteps, 0u) << "the FTP server logged no command";
    ASSERT_FALSE(points.empty());
    ASSERT_LE(points.back(), calls);
    if (std::string(scenario) == "sessionsale") {
        // The sale saved after the build is not in that upload and stays
        // unflagged; the next session sends it, once.
        OpenRegisterOn(whole.Path());
        Open_FileInvoice();
        ASSERT_EQ(gData.gLastInvoiceRecord, 4);
        EXPECT_EQ(gData.invoices.Read(3).substr(8, 1), "1");
        EXPECT_EQ(gData.invoices.Read(4).substr(8, 1), "0");
        EXPECT_EQ(CleanSession(server.Host(), internet.Url()), CommResult::Done);
        std::map<std::string, int> all = once;
        all["0000004"] = 1;
        EXPECT_EQ(serverInvoices(), all);
        EXPECT_EQ(gData.invoices.Read(4).substr(8, 1), "1");
    }

    for (long k : points) {
        SCOPED_TRACE("killed before file-system call " + std::to_string(k));
        clearServer();
        TestDir w;
        const ChildResult r = RunChild(scenario, Copy(base, w), k);
        EXPECT_EQ(r.exitCode, 77) << r.out;
        // The next start removes the sales upload the stopped session left
        // (it holds card numbers); the outbox stays as the crash left it.
        const std::string entries = w.Read("Files/1234567.OUT");
        StartOn(w.Path());
        EXPECT_FALSE(fs::exists(w / "Files/1234567.TRA")) << "the sales upload outlived the crash";
        EXPECT_FALSE(fs::exists(w / "Files/1234567.TRA.tmp")) << "the sales upload's temporary outlived the crash";
        EXPECT_EQ(w.Read("Files/1234567.OUT"), entries);

        OpenRegisterOn(w.Path());
        EXPECT_EQ(CleanSession(server.Host(), internet.Url()), CommResult::Done);
        // A sale saved after the upload the crash left was built goes in
        // the same session, once that upload is finished.
        EXPECT_EQ(serverInvoices(), everyInvoiceOnce());
        Open_FileInvoice();
        for (std::int64_t rec = 2; rec <= gData.gLastInvoiceRecord; ++rec)
            EXPECT_EQ(gData.invoices.Read(rec).substr(8, 1), "1") << "invoice record " << rec;
        EXPECT_FALSE(fs::exists(w / "Files/1234567.TRA"));
        // The journal and the new entries: each record once, each flagged.
        Open_FileActivity();
        EXPECT_EQ(serverLines("ACC"), static_cast<std::size_t>(gData.gLastActivityRecord - 1));
        for (std::int64_t rec = 2; rec <= gData.gLastActivityRecord; ++rec)
            EXPECT_EQ(gData.activity.Read(rec).substr(13, 1), "1") << "journal record " << rec;
        Open_FileNewClient();
        EXPECT_EQ(serverLines("NWC"), static_cast<std::size_t>(gData.gNewCount - 1));
        for (std::int64_t rec = 2; rec <= gData.gNewCount; ++rec)
            EXPECT_EQ(gData.newFile.Read(rec).substr(0, 1), "1") << "new client " << rec;
        Open_FileNewProduct();
        EXPECT_EQ(serverLines("NWP"), static_cast<std::size_t>(gData.gNewCount - 1));
        EXPECT_EQ(serverTerminalLogs(), std::vector<std::string>{terminalLog});
        EXPECT_FALSE(fs::exists(w / "Data/Dejavoo.LOG"));
        EXPECT_FALSE(fs::exists(w / "Data/Dejavoo-send.LOG"));
        // No lock of the register left on the server, none named.
        for (const auto& e : fs::directory_iterator(root.Path()))
            EXPECT_FALSE(e.is_directory()) << "left on the server: " << e.path().filename();
        EXPECT_EQ(w.Read("Files/1234567.OUT").find("+|"), std::string::npos) << w.Read("Files/1234567.OUT");
    }
    ::unsetenv("TARVO_FTP_HOST");
    ::unsetenv("TARVO_INTERNET_URL");
    std::cout << "[ crash sweep ] " << scenario << ": " << points.size() << " of " << calls
              << " file-system calls, after " << ftpSteps << " FTP commands\n";
}

TEST_F(CrashSweepTest, ASessionKilledAtAnyWriteStillSendsEveryInvoiceOnce) { SweepSession("session"); }

// A session killed right after its first MKD leaves that minute's lock
// (upload-lock-12091030) on the server, and named in the outbox before the
// MKD. The next session, in that minute or the next, leaves no lock of the
// register on the server and names none, every invoice sent; it costs one
// command more than the session after a kill just before the lock was
// named (the lock never made): the RMD of it.
TEST_F(CrashSweepTest, TheLockASessionKilledAfterItsMkdLeftIsGoneAfterTheNextSession) {
    TestDir base, root, traces;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    ASSERT_EQ(RunChild("prepare", base.Path(), -1).exitCode, 0);
    const std::string ftpLog = traces / "ftp";
    ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
    LocalFtpServer server(root.Path(), "store12", "secret");
    ::unsetenv("FTP_COMMAND_LOG");
    ASSERT_TRUE(server.Running());
    LocalHttpServer internet(200);
    ::setenv("TARVO_FTP_HOST", server.Host().c_str(), 1);
    ::setenv("TARVO_INTERNET_URL", internet.Url().c_str(), 1);
    // The commands the server received but the steps back to the login
    // folder (CWD), which libcurl takes or not from one run to the next.
    auto commands = [&] {
        std::ifstream in(ftpLog);
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.substr(line.find(' ') + 1).rfind("CWD", 0) != 0) ++n;
        return n;
    };
    auto folders = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root.Path()))
            if (e.is_directory()) out.push_back(e.path().filename().string());
        return out;
    };
    auto clearServer = [&] {
        for (const auto& e : fs::directory_iterator(root.Path())) fs::remove_all(e.path());
    };

    // The whole session, traced: the first call after the first MKD, and the
    // opening of the outbox's last write before it (the lock's naming).
    TestDir whole;
    ASSERT_EQ(RunChild("session", Copy(base, whole), 0, "", {}, traces / "trace").exitCode, 0);
    long long mkdAt = -1;
    {
        std::ifstream in(ftpLog);
        for (std::string line; std::getline(in, line) && mkdAt < 0;)
            if (line.substr(line.find(' ') + 1).rfind("MKD", 0) == 0) mkdAt = std::atoll(line.c_str());
    }
    ASSERT_GT(mkdAt, 0) << "the session made no lock";
    const std::vector<TracedCall> calls = TracedCalls(traces / "trace");
    long afterMkd = -1, naming = -1;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].at < mkdAt && calls[i].op.rfind("open", 0) == 0 && calls[i].detail.ends_with("1234567.OUT.tmp"))
            naming = static_cast<long>(i + 1);
        if (calls[i].at > mkdAt && afterMkd < 0) afterMkd = static_cast<long>(i + 1);
    }
    ASSERT_GT(naming, 0);
    ASSERT_GT(afterMkd, naming);

    for (int minute : {30, 31}) {
        SCOPED_TRACE("the next session at 10:" + std::to_string(minute));
        std::size_t spent[2] = {};
        for (const bool killedAfterMkd : {false, true}) {
            SCOPED_TRACE(killedAfterMkd ? "killed after the MKD" : "killed before the lock was named");
            clearServer();
            TestDir w;
            const ChildResult r = RunChild("session", Copy(base, w), killedAfterMkd ? afterMkd : naming);
            ASSERT_EQ(r.exitCode, 77) << r.out;
            const std::string named = "+|upload-lock-12091030\r\n";
            EXPECT_EQ(w.Read("Files/1234567.OUT").find(named) != std::string::npos, killedAfterMkd)
                << w.Read("Files/1234567.OUT");
            EXPECT_EQ(folders(),
                      killedAfterMkd ? std::vector<std::string>{"upload-lock-12091030"} : std::vector<std::string>{});

            StartOn(w.Path());
            OpenRegisterOn(w.Path());
            const std::size_t before = commands();
            EXPECT_EQ(CleanSession(server.Host(), internet.Url(), minute), CommResult::Done);
            spent[killedAfterMkd] = commands() - before;
            EXPECT_EQ(folders(), std::vector<std::string>{}) << "a lock of the register is left on the server";
            EXPECT_EQ(w.Read("Files/1234567.OUT").find("+|"), std::string::npos) << w.Read("Files/1234567.OUT");
            Open_FileInvoice();
            for (std::int64_t rec = 2; rec <= gData.gLastInvoiceRecord; ++rec)
                EXPECT_EQ(gData.invoices.Read(rec).substr(8, 1), "1") << "invoice record " << rec;
        }
        EXPECT_EQ(spent[true], spent[false] + 1);
    }
    ::unsetenv("TARVO_FTP_HOST");
    ::unsetenv("TARVO_INTERNET_URL");
}

// Sessions killed during their lock removals (each one's second RMD sent
// and never answered, the register killed there: the first session's first
// RMD, so that a lock is left for the next), each in a minute of its own
// (each sends its status file under a lock of its own, then removes the
// lock left before and its own): every lock whose removal the server confirmed is
// forgotten at once, so that a stop loses none of that work and the named
// locks do not pile up. The clean session after spends within 6 commands of
// the one after the same sessions run whole, and leaves no lock of the
// register's on the server nor named in the outbox.
TEST_F(CrashSweepTest, LockRemovalsConfirmedBeforeAStopAreNotDoneAgain) {
    constexpr int kKills = 20;
    TestDir base;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    ASSERT_EQ(RunChild("prepare", base.Path(), -1).exitCode, 0);
    LocalHttpServer internet(200);
    ::setenv("TARVO_INTERNET_URL", internet.Url().c_str(), 1);
    std::size_t spent[2] = {};
    std::string sent[2];
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "sessions killed at their lock removals" : "sessions run whole");
        TestDir w, root, traces;
        Copy(base, w);
        ASSERT_NO_FATAL_FAILURE(RunLockSessions(
            w, root, traces, kKills + 1, killed,
            [killed](int k) { return killed ? "hold-at:RMD:" + std::string(k == 0 ? "1" : "2") : "none"; },
            "the session sent no RMD to hold"));
        const std::string ftpLog = traces / "clean";
        ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
        ::setenv("FTP_COMMAND_LOG_ARGS", "1", 1);
        LocalFtpServer server(root.Path(), "store12", "secret");
        ::unsetenv("FTP_COMMAND_LOG");
        ::unsetenv("FTP_COMMAND_LOG_ARGS");
        ASSERT_TRUE(server.Running());
        StartOn(w.Path());
        OpenRegisterOn(w.Path());
        EXPECT_EQ(CleanSession(server.Host(), internet.Url(), 31 + kKills), CommResult::Done);
        spent[killed] = CommandsIn(ftpLog);
        std::ifstream in(ftpLog);
        sent[killed].assign(std::istreambuf_iterator<char>(in), {});
        for (const auto& e : fs::directory_iterator(root.Path())) {
            EXPECT_FALSE(e.is_directory() && e.path().filename().string().rfind("upload-lock-", 0) == 0)
                << e.path().filename() << " left on the server";
        }
        EXPECT_EQ(w.Read("Files/1234567.OUT").find("+|"), std::string::npos) << w.Read("Files/1234567.OUT");
        Open_FileInvoice();
        for (std::int64_t rec = 2; rec <= gData.gLastInvoiceRecord; ++rec)
            EXPECT_EQ(gData.invoices.Read(rec).substr(8, 1), "1") << "invoice record " << rec;
        Data_CloseAll(gData);
    }
    EXPECT_LE(spent[true], spent[false] + 6) << "after no kill:\n" << sent[false] << "after the kills:\n" << sent[true];
    EXPECT_LE(spent[false], spent[true] + 6) << "after no kill:\n" << sent[false] << "after the kills:\n" << sent[true];
    ::unsetenv("TARVO_FTP_HOST");
    ::unsetenv("TARVO_INTERNET_URL");
}

// On a server that answers MLST for no name in the login folder (only a step
// into a folder tells of one there), sessions killed during their lock
// removals, by turns: with the RMD of their own lock sent and never carried
// out (the lock stays on the server, named), and right after the server
// removed it, before the register could forget it (gone, yet named). Such a
// lock's RMD and a step into it each say 550, and RMD counts as an answer
// once it has removed a folder beside it on the connection: the next
// session that removes one forgets it. The clean session after spends
// within 6 commands of the one after the same sessions run whole, and the
// session after that does no work on a lock it did not make itself.
TEST_F(CrashSweepTest, ALockRemovedRightBeforeAStopIsForgottenByTheNextRemovalBesideIt) {
    constexpr int kKills = 20;
    TestDir base;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    ASSERT_EQ(RunChild("prepare", base.Path(), -1).exitCode, 0);
    LocalHttpServer internet(200);
    ::setenv("TARVO_INTERNET_URL", internet.Url().c_str(), 1);
    auto lockOf = [](int minute) {
        char name[32];
        std::snprintf(name, sizeof name, "upload-lock-1209%02d%02d", 10 + minute / 60, minute % 60);
        return std::string(name);
    };
    auto argumentsOf = [](const std::string& log, const std::string& verb) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const std::string command = line.substr(line.find(' ') + 1);
            if (command.rfind(verb + " ", 0) == 0) out.push_back(command.substr(verb.size() + 1));
        }
        return out;
    };
    std::size_t spent[2] = {};
    std::string sent[2];
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "sessions killed at their lock removals" : "sessions run whole");
        TestDir w, root, traces;
        Copy(base, w);
        ASSERT_NO_FATAL_FAILURE(RunLockSessions(
            w, root, traces, kKills, killed,
            [&](int k) {
                return killed ? (k % 2 ? "done-at:RMD:" : "hold-at:RMD:") + lockOf(30 + k) + ",mlst-login-only"
                              : std::string("mlst-login-only");
            },
            "the session never removed its lock",
            // Carried out or not, as drawn.
            [&](int k) { EXPECT_EQ(fs::is_directory(root / lockOf(30 + k)), k % 2 == 0); }));
        for (const int session : {0, 1}) {
            SCOPED_TRACE(session ? "the session after" : "the clean session");
            const std::string ftpLog = traces / ("clean" + std::to_string(session));
            ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
            ::setenv("FTP_COMMAND_LOG_ARGS", "1", 1);
            LocalFtpServer server(root.Path(), "store12", "secret", "mlst-login-only");
            ::unsetenv("FTP_COMMAND_LOG");
            ::unsetenv("FTP_COMMAND_LOG_ARGS");
            ASSERT_TRUE(server.Running());
            StartOn(w.Path());
            OpenRegisterOn(w.Path());
            EXPECT_EQ(CleanSession(server.Host(), internet.Url(), 30 + kKills + session), CommResult::Done);
            std::ifstream in(ftpLog);
            const std::string log(std::istreambuf_iterator<char>(in), {});
            if (session == 0) {
                spent[killed] = CommandsIn(ftpLog);
                sent[killed] = log;
            }
            for (const auto& e : fs::directory_iterator(root.Path()))
                EXPECT_FALSE(e.is_directory() && e.path().filename().string().rfind("upload-lock-", 0) == 0)
                    << e.path().filename() << " left on the server";
            EXPECT_EQ(w.Read("Files/1234567.OUT").find("+|"), std::string::npos) << w.Read("Files/1234567.OUT");
            if (session == 1) {
                // Its own lock only: made, then removed.
                EXPECT_EQ(argumentsOf(ftpLog, "RMD"), argumentsOf(ftpLog, "MKD")) << log;
                Open_FileInvoice();
                for (std::int64_t rec = 2; rec <= gData.gLastInvoiceRecord; ++rec)
                    EXPECT_EQ(gData.invoices.Read(rec).substr(8, 1), "1") << "invoice record " << rec;
                Data_CloseAll(gData);
            }
        }
    }
    std::printf("commands of the clean session: %zu after no kill, %zu after the kills\n", spent[false], spent[true]);
    EXPECT_LE(spent[true], spent[false] + 6) << "after no kill:\n" << sent[false] << "after the kills:\n" << sent[true];
    EXPECT_LE(spent[false], spent[true] + 6) << "after no kill:\n" << sent[false] << "after the kills:\n" << sent[true];
    ::unsetenv("TARVO_FTP_HOST");
    ::unsetenv("TARVO_INTERNET_URL");
}

// A session killed right after the server received a rename (RNTO), before
// the register recorded it, and the back office takes every final file
// before the next session: the first session after settles the leftover
// from proofs of its own (no file of its own is known in the folder yet)
// and sends every record once, each flagged, no temporary left.
TEST_F(CrashSweepTest, ASessionKilledAfterARenameWhoseFileWasTakenIsSettledByTheNext) {
    TestDir base, root, traces, taken;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    ASSERT_EQ(RunChild("prepare", base.Path(), -1).exitCode, 0);
    // A record of every other kind the session sends.
    for (const char* scenario : {"opening", "count", "adjustment", "purchase"})
        ASSERT_EQ(RunChild(scenario, base.Path(), -1).exitCode, 0) << scenario;
    const std::string ftpLog = traces / "ftp";
    ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
    ::setenv("FTP_COMMAND_LOG_ARGS", "1", 1);
    LocalFtpServer server(root.Path(), "store12", "secret");
    ::unsetenv("FTP_COMMAND_LOG");
    ::unsetenv("FTP_COMMAND_LOG_ARGS");
    ASSERT_TRUE(server.Running());
    ::setenv("TARVO_FTP_HOST", server.Host().c_str(), 1);
    LocalHttpServer internet(200);
    ::setenv("TARVO_INTERNET_URL", internet.Url().c_str(), 1);

    TestDir whole;
    const ChildResult full = RunChild("session", Copy(base, whole), 0, "", {}, traces / "trace");
    ASSERT_EQ(full.exitCode, 0) << full.out;
    // The first file-system call after each RNTO the server received.
    std::vector<long long> calls;
    {
        std::ifstream trace(traces / "trace");
        for (std::string line; std::getline(trace, line);) {
            long k = 0;
            long long at = 0;
            if (std::sscanf(line.c_str(), "fs call %ld at %lld:", &k, &at) == 2) calls.push_back(at);
        }
    }
    std::vector<std::pair<long, std::string>> points;
    {
        std::ifstream ftp(ftpLog);
        for (std::string line; std::getline(ftp, line);) {
            if (line.find(" RNTO ") == std::string::npos) continue;
            const long long at = std::atoll(line.c_str());
            for (std::size_t i = 0; i < calls.size(); ++i)
                if (calls[i] > at) {
                    points.emplace_back(static_cast<long>(i + 1), line.substr(line.find(" RNTO ") + 1));
                    break;
                }
        }
    }
    std::string renames;
    for (const auto& point : points) renames += point.second + "\n";
    // The new client and product, the sales, the journal, the count, the
    // adjustment, the purchase and the status file.
    for (const char* ext : {".NWC", ".NWP", ".TRA", ".ACC", ".PHY", ".ADJ", ".PUR", ".STT"})
        EXPECT_NE(renames.find(ext), std::string::npos) << ext << " not renamed:\n" << renames;

    // The lines of a kind's final files, on the server and taken.
    // How many of a kind's final files hold a line beginning with `number`.
    auto files = [&](const std::string& ext, const std::string& number) {
        int n = 0;
        for (const TestDir* folder : {&root, &taken})
            for (const auto& e : fs::directory_iterator(folder->Path())) {
                const std::string name = e.path().filename().string();
                if (!name.ends_with("." + ext)) continue;
                const std::string bytes = folder->Read(name);
                if (bytes.rfind(number, 0) == 0 || bytes.find("\r\n" + number) != std::string::npos) ++n;
            }
        return n;
    };
    for (const auto& [k, command] : points) {
        SCOPED_TRACE("killed right after " + command);
        for (const TestDir* folder : {&root, &taken})
            for (const auto& e : fs::directory_iterator(folder->Path())) fs::remove_all(e.path());
        TestDir w;
        const ChildResult r = RunChild("session", Copy(base, w), k);
        EXPECT_EQ(r.exitCode, 77) << r.out;
        StartOn(w.Path());
        // The back office reads every final file and takes it away.
        for (const auto& e : fs::directory_iterator(root.Path()))
            if (e.is_regular_file() && !e.path().filename().string().ends_with(".part"))
                fs::rename(e.path(), taken / e.path().filename().string());

        OpenRegisterOn(w.Path());
        EXPECT_EQ(CleanSession(server.Host(), internet.Url()), CommResult::Done);
        ExpectEachRecordOnceAndFlagged({&root, &taken});
        Open_FilePhysical();
        EXPECT_EQ(LinesOfKind({&root, &taken}, "PHY"), static_cast<std::size_t>(gData.gLastPhysicalRecord - 1));
        for (std::int64_t rec = 2; rec <= gData.gLastPhysicalRecord; ++rec)
            EXPECT_EQ(gData.physical.Read(rec).substr(17, 1), "1") << "count line " << rec;
        Open_Fileadjustment();
        for (std::int64_t rec = 2; rec <= gData.gLastAdjustmentRecord; ++rec) {
            EXPECT_EQ(files("ADJ", gData.adjustments.Read(rec).substr(0, 7)), 1) << "adjustment " << rec;
            EXPECT_EQ(gData.adjustments.Read(rec).substr(8, 1), "1") << "adjustment " << rec;
        }
        Open_Filepurchase();
        for (std::int64_t rec = 2; rec <= gData.gLastPurchaseRecord; ++rec) {
            EXPECT_EQ(files("PUR", gData.purchases.Read(rec).substr(0, 7)), 1) << "purchase " << rec;
            EXPECT_EQ(gData.purchases.Read(rec).substr(8, 1), "1") << "purchase " << rec;
        }
        // (The minute's lock the kill left is another matter.)
        for (const auto& e : fs::directory_iterator(root.Path()))
            EXPECT_FALSE(e.path().filename().string().ends_with(".part")) << e.path();
        Outbox outbox(w / "Files/1234567.OUT");
        EXPECT_TRUE(outbox.Load(nullptr));
        EXPECT_EQ(outbox.Pending(), 0);
    }
    ::unsetenv("TARVO_FTP_HOST");
    ::unsetenv("TARVO_INTERNET_URL");
}

// A rename carried out with its reply lost (the new products' upload left
// put), the file taken by the back office; the next session, settling that
// leftover with a proof of its own (no file of its own known in the folder
// yet), is killed right after it stored the proof (the server answered that
// STOR and held the next command, the register waiting on it). A new client
// is saved; the clean session after stores its upload first and so settles
// the leftover with no proof of its own, yet leaves no proof file on the
// server, and sends every record once, each flagged.
TEST_F(CrashSweepTest, TheProofFileASessionKilledAfterItsStoreLeftIsGoneAfterTheNextSession) {
    TestDir base, root, traces;
    fs::create_directories(base / "Files");
    fs::create_directories(base / "Data");
    ASSERT_EQ(RunChild("prepare", base.Path(), -1).exitCode, 0);
    LocalHttpServer internet(200);
    ::setenv("TARVO_INTERNET_URL", internet.Url().c_str(), 1);
    auto proofs = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root.Path()))
            if (e.path().filename().string().find("-proof") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    };

    // The second rename (the new products') carried out, its reply lost.
    {
        LocalFtpServer server(root.Path(), "store12", "secret", "reply-lost:RNTO:2");
        ASSERT_TRUE(server.Running());
        ::setenv("TARVO_FTP_HOST", server.Host().c_str(), 1);
        EXPECT_EQ(RunChild("session", base.Path(), -1).exitCode, 1);
    }
    {
        Outbox left(base / "Files/1234567.OUT");
        ASSERT_TRUE(left.Load(nullptr));
        ASSERT_EQ(left.Pending(), 1);
        ASSERT_TRUE(left.Find("NWP"));
        EXPECT_EQ(left.Find("NWP")->state, OutboxState::Put);
    }
    // The back office reads every final file and takes it away.
    TestDir taken;
    for (const auto& e : fs::directory_iterator(root.Path()))
        if (e.is_regular_file()) fs::rename(e.path(), taken / e.path().filename().string());

    const std::string ftpLog = traces / "ftp";
    {
        ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
        ::setenv("FTP_COMMAND_LOG_ARGS", "1", 1);
        LocalFtpServer server(root.Path(), "store12", "secret", "hold-after:-proof.part");
        ::unsetenv("FTP_COMMAND_LOG");
        ::unsetenv("FTP_COMMAND_LOG_ARGS");
        ASSERT_TRUE(server.Running());
        ::setenv("TARVO_FTP_HOST", server.Host().c_str(), 1);
        TestDir out;
        const Child child = StartChild("session", base.Path(), -1, out / "out");
        ASSERT_GT(child.pid, 0);
        // The STOR answered once the next command came (and is held).
        bool stored = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stored && std::chrono::steady_clock::now() < until) {
            std::ifstream in(ftpLog);
            bool proofStored = false;
            for (std::string line; std::getline(in, line) && !stored;) {
                if (proofStored) stored = true;
                if (line.find(" STOR ") != std::string::npos && line.ends_with("-proof.part")) proofStored = true;
            }
            if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(child.pid, SIGKILL);
        Wait(child);
        std::ifstream in(ftpLog);
        ASSERT_TRUE(stored) << "the session stored no proof\n" << std::string(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(proofs().size(), 1u) << "the kill fell elsewhere";
    ASSERT_EQ(RunChild("newclient", base.Path(), -1).exitCode, 0);

    StartOn(base.Path());
    OpenRegisterOn(base.Path());
    LocalFtpServer server(root.Path(), "store12", "secret");
    ASSERT_TRUE(server.Running());
    EXPECT_EQ(CleanSession(server.Host(), internet.Url()), CommResult::Done);
    EXPECT_EQ(proofs(), std::vector<std::string>{}) << "a proof file of the register is left on the server";
    for (const auto& e : fs::directory_iterator(root.Path())) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(e.is_directory() || name.ends_with(".part")) << "left on the server: " << name;
    }
    // Each record once on the server (or taken), each flagged.
    ExpectEachRecordOnceAndFlagged({&root, &taken});
    Outbox outbox(base / "Files/1234567.OUT");
    EXPECT_TRUE(outbox.Load(nullptr));
    EXPECT_EQ(outbox.Pending(), 0);
    EXPECT_EQ(base.Read("Files/1234567.OUT").find("?|"), std::string::npos) << base.Read("Files/1234567.OUT");
    ::unsetenv("TARVO_FTP_HOST");
    ::unsetenv("TARVO_INTERNET_URL");
}

// The keys stay live during a session in the background: a sale saved after
// its uploads were built and before they were marked goes up with the next
// session, once, wherever the session (or the sale's save) was killed.
TEST_F(CrashSweepTest, ASessionWithASaleSavedMeanwhileKilledAtAnyWriteSendsEveryInvoiceOnce) {
    SweepSession("sessionsale");
}

// A session downloading a new product master (packed), the cashiers and
// the settings, killed at each file-system call of each writer's first
// commit, right after every rename, removal or record written, and right
// after each FTP command (SessionCrashPoints): each local file is wholly old
// or wholly new, and the next session leaves no temporary behind and brings
// everything in.
TEST_F(CrashSweepTest, ADownloadKilledAtAnyWriteLeavesEachFileWholeAndTheNextSessionFinishes) {
    using namespace download_fixture;
    TestDir base, root, packages, traces;
    const std::string oldMaster = std::string(273, 'o') + "\r\n";
    std::string newMaster;
    for (int i = 0; i < 400; ++i) newMaster += std::string(272, static_cast<char>('a' + i % 26)) + "n\r\n";
    base.Write("Files/1234567.PRD", oldMaster);
    base.Write("Files/1234567.CSH", "old cashiers\r\n");
    fs::create_directories(base / "Data");
    MakePackage(packages / "p.zip", {{"master.prd", newMaster}});
    const std::map<std::string, std::string> sent = {{"1234567.PRC", ReadFile(packages / "p.zip")},
                                                     {"1234567.CSH", "new cashiers\r\n"},
                                                     {"1234567.SET", "100 REG01\r\n"}};
    // Everything of the last round goes, the status file a full session
    // puts under the minute's name among it (the next would find it taken).
    auto fillServer = [&] {
        for (const fs::directory_entry& e : fs::directory_iterator(root.Path())) fs::remove_all(e.path());
        for (const auto& [name, bytes] : sent) root.Write("Files/" + name, bytes);
    };
    const std::string ftpLog = traces / "ftp";
    ::setenv("FTP_COMMAND_LOG", ftpLog.c_str(), 1);
    LocalFtpServer server(root.Path(), "store12", "secret");
    ::unsetenv("FTP_COMMAND_LOG");
    ASSERT_TRUE(server.Running());
    ::setenv("TARVO_FTP_HOST", server.Host().c_str(), 1);
    LocalHttpServer internet(200);
    ::setenv("TARVO_INTERNET_URL", internet.Url().c_str(), 1);

    fillServer();
    TestDir whole;
    const ChildResult full = RunChild("download", Copy(base, whole), 0, "", {}, traces / "trace");
    ASSERT_EQ(full.exitCode, 0) << full.out;
    long calls = -1;
    std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
    ASSERT_GT(calls, 0) << full.out;
    EXPECT_EQ(whole.Read("Files/1234567.PRD"), newMaster);
    EXPECT_TRUE(FilesIn(root / "Files").empty());
    std::size_t ftpSteps = 0;
    const std::vector<long> points = SessionCrashPoints(traces / "trace", ftpLog, ftpSteps);
    ASSERT_GT(ftpSteps, 0u) << "the FTP server logged no command";
    ASSERT_FALSE(points.empty());
    ASSERT_LE(points.back(), calls);

    for (long k : points) {
        SCOPED_TRACE("killed before file-system call " + std::to_string(k));
        fillServer();
        TestDir w;
        const ChildResult r = RunChild("download", Copy(base, w), k);
        EXPECT_EQ(r.exitCode, 77) << r.out;
        const std::string master = w.Read("Files/1234567.PRD");
        EXPECT_TRUE(master == oldMaster || master == newMaster) << "the product master is partly there";
        const std::string cashiers = w.Read("Files/1234567.CSH");
        EXPECT_TRUE(cashiers == "old cashiers\r\n" || cashiers == sent.at("1234567.CSH"));
        if (fs::exists(w / "Files/1234567.SET")) {
            EXPECT_EQ(w.Read("Files/1234567.SET"), sent.at("1234567.SET"));
        }

        OpenRegisterOn(w.Path());
        SessionSetup setup;
        setup.account.hosts = {server.Host()};
        setup.account.user = "store12";
        setup.account.password = "secret";
        setup.internet.url = internet.Url();
        BackOfficeSession clean(setup, std::stop_token());
        EXPECT_EQ(clean.Run(CommMode::Full, true), CommResult::Done);
        EXPECT_FALSE(TemporaryIn(w / "Files"));
        EXPECT_EQ(w.Read("Files/1234567.PRD"), newMaster);
        EXPECT_EQ(w.Read("Files/1234567.CSH"), sent.at("1234567.CSH"));
        EXPECT_EQ(w.Read("Files/1234567.SET"), sent.at("1234567.SET"));
        EXPECT_TRUE(FilesIn(root / "Files").empty());
        Data_CloseAll(gData);
    }
    ::unsetenv("TARVO_FTP_HOST");
    ::unsetenv("TARVO_INTERNET_URL");
    std::cout << "[ crash sweep ] download: " << points.size() << " of " << calls << " file-system calls, after "
              << ftpSteps << " FTP commands\n";
}

TEST_F(CrashSweepTest, TwoRegistersStartedOnOneFolderSaveAsOneAndLoseNothing) {
    TestDir folder, out;
    fs::create_directories(folder / "Files");
    fs::create_directories(folder / "Data");
    const std::string go = out / "go";
    ::setenv("TARVO_GO_FILE", go.c_str(), 1);
    const Child a = StartChild("register", folder.Path(), -1, out / "a");
    for (int i = 0; i < 2000 && out.Read("a").empty(); ++i) ::usleep(5000);
    ASSERT_EQ(out.Read("a"), "LOCKED\n");
    // The second copy, started while the first holds the folder, is refused.
    const ChildResult rb = RunChild("register", folder.Path(), -1);
    EXPECT_EQ(rb.exitCode, 3);
    EXPECT_EQ(rb.out, "REFUSED\n");
    out.Write("go", "");
    const ChildResult ra = Wait(a);
    ::unsetenv("TARVO_GO_FILE");
    EXPECT_EQ(ra.exitCode, 0);
    EXPECT_EQ(ra.out, "LOCKED\nSAVED 51\n");

    // Every invoice holds its own two lines and its one tender.
    const Counted files = Read(folder.Path(), {kInv, kDtl, kPay});
    ASSERT_EQ(files[0].size(), 50u);
    ASSERT_EQ(files[1].size(), 100u);
    ASSERT_EQ(files[2].size(), 50u);
    for (std::size_t i = 0; i < 50; ++i) {
        const std::string number = std::string(7 - std::to_string(i + 2).size(), '0') + std::to_string(i + 2);
        EXPECT_EQ(files[0][i].substr(0, 7), number);
        EXPECT_EQ(files[1][2 * i].substr(0, 10), number + "001");
        EXPECT_EQ(files[1][2 * i + 1].substr(0, 10), number + "002");
        EXPECT_EQ(files[2][i].substr(0, 9), number + "01");
    }
}

TEST_F(CrashSweepTest, ASaleKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("sale", true, {kInv, kDtl, kPay}, true), 12);
}

TEST_F(CrashSweepTest, TheFirstSaleOnEmptyFilesKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("sale", false, {kInv, kDtl, kPay}, true), 12);
}

TEST_F(CrashSweepTest, ATrainingSaleKilledAtAnyWriteIsNeverCounted) {
    EXPECT_GT(Sweep("training", true, {kInv, kDtl, kPay}, false), 0);
}

TEST_F(CrashSweepTest, AnOpeningAmountKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("opening", true, {kAct}, true), 4);
}

TEST_F(CrashSweepTest, AnOrderKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("order", false, {kOrd, kOrl, kOrp}, true), 12);
}

TEST_F(CrashSweepTest, AStockAdjustmentKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("adjustment", false, {kAdj, kAdd}, true), 8);
}

TEST_F(CrashSweepTest, APurchaseKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("purchase", false, {kPur, kPul}, true), 8);
}

TEST_F(CrashSweepTest, AStockCountLineKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("count", true, {kPhy}, true), 4);
}

TEST_F(CrashSweepTest, ANewClientKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("newclient", true, {kNwc}, true), 4);
}

TEST_F(CrashSweepTest, TheFirstNewClientKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("newclient", false, {kNwc}, true), 4);
}

TEST_F(CrashSweepTest, ANewProductKilledAtAnyWriteIsWhollyThereOrNot) {
    EXPECT_GE(Sweep("newproduct", true, {kNwp}, true), 4);
}

}  // namespace

// A web-shop replay killed at each file-system call, cut in the middle of
// each write, and failing at each file-system call (a full disk), then
// resumed as the next import does: the back office's own log of requests
// never holds one request twice. Every order is either sent whole, once, or
// stopped for a person to check (its request in flight at the fault may have
// reached the back office), and named so in the log; the order file stays as
// fetched and a further replay sends nothing. The same from a journal an
// earlier replay left with its first order done and its last line cut short.
TEST_F(CrashSweepTest, AWebOrderReplayCutAtAnyWriteNeverSendsARequestTwice) {
    auto column37 = [](const std::string& order, const std::string& name, const std::string& product,
                       const std::string& total) {
        std::vector<std::string> c(37);
        c[0] = order;
        c[5] = name;
        c[26] = product;
        c[36] = total;
        std::string line;
        for (std::size_t i = 0; i < c.size(); ++i) line += (i ? "\t" : "") + c[i];
        return line + "\r\n";
    };
    const std::string file = "header\r\n" + column37("71", "Ann", "P1", "10") + column37("71", "Ann", "P2", "10") +
                             column37("72", "Bob", "P3", "20");
    // Each request the file asks for, by what it carries, and its order.
    const std::map<std::string, std::string> expected = {{"2:Ann", "71"}, {"3:71", "71"}, {"5:10", "71"},
                                                         {"4:P1", "71"},  {"4:P2", "71"}, {"2:Bob", "72"},
                                                         {"3:72", "72"},  {"5:20", "72"}, {"4:P3", "72"}};
    TestDir base, resumed;
    for (const TestDir* d : {&base, &resumed}) {
        fs::create_directories(*d / "WebOrders");
        std::ofstream(d->Path() + "/WebOrders/orders.txt", std::ios::binary) << file;
    }
    std::ofstream(resumed.Path() + "/WebOrders/orders.txt.journal", std::ios::binary)
        << "1\tC>\ttask 2\r\n1\tC\tN91\r\n1\tO>\ttask 3\r\n1\tO\tN92\r\n1\tR>\ttask 5\r\n1\tR\tN93\r\n"
           "1\tL1>\ttask 4\r\n1\tL1\tN94\r\n1\tL2>\ttask 4\r\n1\tL2\tN95\r\n1\tE\t\r\n2\tC>\ttas";
    std::map<std::string, std::string> rest;  // what the resumed replay still asks
    for (const auto& [kind, order] : expected)
        if (order == "72") rest[kind] = order;

    DispatcherStub office;
    ASSERT_TRUE(office.Bound());
    int numbers = 0;
    std::mutex m;
    office.SetHandler([&](const DispatcherCall& call) {
        std::lock_guard<std::mutex> lock(m);
        const char* tag = call.Task() == 2   ? "client number"
                          : call.Task() == 3 ? "order number"
                          : call.Task() == 5 ? "receipt number"
                                             : "order line";
        return DispatcherAnswer{200, "<" + std::string(tag) + ">N" + std::to_string(++numbers) + "</" + tag + ">"};
    });
    ::setenv("TARVO_DISPATCHER_HOST", office.Host().c_str(), 1);
    // The requests the back office logged since call `from`, counted by kind.
    auto sentSince = [&](std::size_t from) {
        std::map<std::string, int> n;
        const auto calls = office.Calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            const std::string data = calls[i].Param("data");
            const int task = calls[i].Task();
            const std::string value = task == 2   ? Trim(Extract(data, "ship name"))
                                      : task == 3 ? Extract(data, "clientpo")
                                      : task == 5 ? Extract(data, "amount")
                                                  : Extract(data, "product number");
            ++n[std::to_string(task) + ":" + value];
        }
        return n;
    };

    long points = 0;
    for (const auto& [start, asked] : std::vector<std::pair<const TestDir*, std::map<std::string, std::string>>>{
             {&base, expected}, {&resumed, rest}}) {
        for (const std::string mode : {"", "torn", "fail"}) {
            SCOPED_TRACE(start == &base ? "a fresh replay" : "a replay resumed from a journal cut short");
            TestDir whole;
            const std::size_t first = office.Calls().size();
            const ChildResult full = RunChild("webreplay", Copy(*start, whole), 0, mode);
            ASSERT_EQ(full.exitCode, 0) << full.out;
            long calls = -1;
            std::sscanf(full.out.c_str(), "CALLS %ld", &calls);
            ASSERT_GT(calls, 0) << full.out;
            std::map<std::string, int> once;
            for (const auto& [kind, order] : asked) once[kind] = 1;
            ASSERT_EQ(sentSince(first), once) << "a whole replay asks each request once";

            for (long k = 1; k <= calls; ++k) {
                SCOPED_TRACE((mode.empty() ? "killed before" : mode + " at") + " file-system call " +
                             std::to_string(k));
                ++points;
                TestDir w;
                const std::size_t before = office.Calls().size();
                const ChildResult r = RunChild("webreplay", Copy(*start, w), k, mode);
                if (mode == "fail")
                    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << r.out;
                else
                    EXPECT_EQ(r.exitCode, 77) << r.out;

                OpenRegisterOn(w.Path());
                gConstants.servers.gServerSlot = 1;
                gConstants.servers.gServerUrls[0] = DispatcherUrl(office.Host());
                gTerminalNumber = "1234567";
                std::vector<std::string> log;
                std::string why;
                {
                    WebOrderReplay resume;
                    ASSERT_TRUE(resume.Open(w.Path() + "/WebOrders/orders.txt", log));
                    while (resume.Next() < resume.Orders())
                        ASSERT_TRUE(resume.ReplayNext(WebOrders_BackOfficeSender(std::stop_token()), "7", log, why))
                            << why;
                    ASSERT_TRUE(resume.Finish(why)) << why;
                }
                std::set<std::string> held;
                for (const std::string& line : log)
                    if (line.rfind("Error: Order ", 0) == 0 && line.find(" stopped: ") != std::string::npos &&
                        line.find("check the order at the back office") != std::string::npos)
                        held.insert(line.substr(13, line.find(' ', 13) - 13));
                EXPECT_LE(held.size(), 1u) << "only the order in flight at the fault stops";
                const std::map<std::string, int> sent = sentSince(before);
                for (const auto& [kind, n] : sent) {
                    EXPECT_EQ(n, 1) << kind << " sent " << n << " times";
                    EXPECT_TRUE(asked.count(kind)) << kind;
                }
                for (const auto& [kind, order] : asked) {
                    if (!sent.count(kind)) {
                        EXPECT_TRUE(held.count(order)) << kind << " never sent, yet order " << order << " not stopped";
                    }
                }
                std::ifstream in(w.Path() + "/WebOrders/orders.txt", std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file);
                // Done: a further replay sends nothing and names nothing again.
                const std::size_t after = office.Calls().size();
                std::vector<std::string> again;
                WebOrderReplay more;
                ASSERT_TRUE(more.Open(w.Path() + "/WebOrders/orders.txt", again));
                EXPECT_TRUE(more.Finished());
                EXPECT_EQ(more.Next(), more.Orders());
                EXPECT_EQ(office.Calls().size(), after);
            }
        }
    }
    ::unsetenv("TARVO_DISPATCHER_HOST");
    std::cout << "[ crash sweep ] web-order replay: " << points << " crash, torn and failure points\n";
}

}  // namespace tarvo
