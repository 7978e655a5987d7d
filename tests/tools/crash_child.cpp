// The process the crash sweep kills: it sets up a register on a terminal
// folder and saves one document there, the way the Total key or the cash
// office would. With the file-system shim preloaded, it arms the shim right
// before the save, so the shim's count covers the save and nothing else.
//
// usage: crash_child SCENARIO FOLDER
//   prepare   two cash sales (not swept)
//   sale      a sale of three lines and two tenders through the Total key
//   training  the same sale in training mode
//   opening   the drawer's opening amount (activity journal)
//   count     one stock-count line
//   order     a customer order of three lines and two deposits
//   adjustment  a stock-out adjustment of three lines
//   purchase  a purchase of three lines with costs and retail prices
//   commandfile  the command file asking for a physical count
//   newclient one new client through the entry form (Save + Exit)
//   newproduct one new product through the entry form
//   reload    the data layer's part of a start (masters, working files,
//             word and alias indexes) after the masters changed
//   outbox    the sales upload's outbox entry moved from Built to Put
//   outboxlock  the upload lock upload-lock-12091031 named in the outbox
//   outboxproof  the proof file 1234567-1209.TRA-proof-proof.part named in
//             the outbox
//   session   a mode-0 communication session against the FTP server at
//             TARVO_FTP_HOST (user "store12", password "secret"), the
//             Internet check at TARVO_INTERNET_URL; exits 0 only when the
//             session's result is 0
//   sessionsale  the same session, with a cash sale saved through the Total
//             key after its uploads were built and before they are marked,
//             as the keys left live during a session in the background allow
// TARVO_TERMINAL, when set, is the terminal number (default "1234567"); the
// prepared sales and the swept sale then go to client "T" & that number.
// TARVO_MINUTE, when set, puts the clock that many minutes after 10:30.
//   dialset   a new dial-up entry in place of the old one (Files/Dial.Set)
//   pricechange  the price of product 1005 changed to 12.5 in the product
//             master and the working file, as once the back office accepted it
//   webreplay the web-shop orders of WebOrders/orders.txt replayed into the
//             dispatcher at TARVO_DISPATCHER_HOST, each intent and answer
//             journalled
//   threads   four threads writing to files of FOLDER at once (2000 writes
//             each), as a start's background stamps and index builds do
//   terminalipwait   the card terminal's address 127.0.0.77 set while a
//             session runs: kept beside the settings file until it ends
//   terminalipmerge  the address waiting beside the settings file put into
//             it, as the session's end or the next start does
//   terminalipheld   a session in the background held by the FTP server at
//             TARVO_FTP_HOST (the Internet check at TARVO_INTERNET_URL), then
//             the address TARVO_TYPED_IP typed on the Online page's key; says
//             "TYPED " and the message line, then waits to be killed
//   register  takes the program folder's lock as a start does, says
//             "LOCKED", waits for the file TARVO_GO_FILE, then saves 50 cash
//             sales; "REFUSED" and exit 3 when another copy holds the folder
// Prints "CALLS n" (file-system calls of the save) and exits 0 when the save
// ran to its end; the shim exits 77 at its crash point.
#include <dlfcn.h>
#include <fcntl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "card/exchange_files.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/count_and_activity.h"
#include "data/indexes.h"
#include "data/master_files.h"
#include "forms/entry_fixture.h"
#include "inventory/adjustments.h"
#include "inventory/document_helpers.h"
#include "inventory/orders.h"
#include "inventory/purchases.h"
#include "office/communication.h"
#include "office/opening.h"
#include "online/price_change.h"
#include "online/web_orders.h"
#include "platform/background_runner.h"
#include "platform/files.h"
#include "platform/identity_store.h"
#include "platform/program_lock.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "register/register_keys.h"
#include "register/total_key.h"
#include "register_mode_print.h"
#include "sale/sale_builder.h"
#include "sale/sale_save.h"
#include "sale/tenders.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "test_sale.h"
#include "transfer/backoffice_session.h"
#include "transfer/dial_phonebook.h"
#include "transfer/outbox.h"

using namespace tarvo;
using namespace tarvo::sale_builder;

namespace {

// The request the card request scenario writes (its track: "101987654").
constexpr const char* kCardRequestLine =
    "\"C1\",\"Ann\",\"\",\"4111111111111111\",\"2605B4111111111111111^DOE/JOHN^2605101987654?\",\"11.00\"\r\n";

void CallShim(const char* name) {
    if (auto f = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, name))) f();
}

// Arms the shim once the stamps of working files loaded while setting up
// are written: their writes belong to the set-up, not to the save swept.
void Arm() {
    gData.stamps.WaitAll();
    CallShim("tarvo_crash_arm");
}

long ShimCalls() {
    auto f = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "tarvo_crash_calls"));
    return f ? f() : -1;
}

// The client of the prepared sales: "C100", or with TARVO_TERMINAL set,
// "T" and that terminal number, so that each register's sales can be told
// apart on a server two registers share.
std::string PreparedClient() {
    const char* terminal = std::getenv("TARVO_TERMINAL");
    return terminal ? std::string("T") + terminal : std::string("C100");
}

void CashSale(const char* first, const char* second) {
    TestSale() = SaleState{};
    TestSale().clientCode = PreparedClient();
    gSaleSave.gSaleFinished = false;
    AddLine(first, first, 2, "10", "10");
    AddLine(second, second, 1, "20", "20");
    Totals("40", "2", "42", "8");
    AddTender("1", "50");
}

void CrashSale() {
    TestSale() = SaleState{};
    TestSale().clientCode = PreparedClient();
    gSaleSave.gSaleFinished = false;
    AddLine("CRASH1", "CRASH1", 1, "5", "5");
    AddLine("CRASH2", "CRASH2", 3, "1", "1");
    AddLine("CRASH3", "CRASH3", 1, "2.5", "2.5");
    Totals("10.5", "0", "10.5", "0");
    AddTender("1", "5.5");
    AddTender("4", "5", "APPROVED 1");
}

// The crash sale's lines and tenders as a document of `mode`.
void CrashDocument(RegisterMode mode) {
    CrashSale();
    TestSale().mode = mode;
    TestSale().orderKind = "1";
    TestSale().docType = "2";
    TestSale().adjustmentDirection = -1;
    TestSale().adjustmentReason = "8";
    TestSale().purchaseVendor = "V100";
    if (mode != RegisterMode::OrderEntry) TestSale().paymentCount = 0;
}

// Runs each piece of work and its completion at once, on this thread; before
// the completion of the second (the network steps of a session, whose
// completion marks what went up) it runs `between`.
class RunnerWithSaleBetween final : public BackgroundRunner {
public:
    std::function<void()> between;
    void Post(std::function<void(std::stop_token)> work, std::function<void()> done) override {
        work(stop_.get_token());
        if (++posts_ == 2 && between) between();
        done();
    }
    void Notify(std::function<void()> note) override { note(); }
    int Pending() const override { return 0; }

private:
    std::stop_source stop_;
    int posts_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_child SCENARIO FOLDER\n");
        return 2;
    }
    const std::string scenario = argv[1];
    ResetProgramState();
    RegisterState_Reset();
    TestSale() = SaleState{};
    gPrint = PrintState{};
    gSaleSave = SaleSaveState{};
    Setup_Initialize(gSettings);
    FillTextTables(gConstants.tables);
    ScreenModel screen;
    ManualTimers timers;
    // TARVO_MINUTE minutes after 10:30, for a run of sessions minute by minute.
    const char* minute = std::getenv("TARVO_MINUTE");
    const int later = minute ? std::atoi(minute) : 0;
    ManualClock clock{LocalTime{2026, 12, 9, 10 + (30 + later) / 60, (30 + later) % 60, 0}};
    RegisterServices services;
    RegisterKeyHandlers registerKeys;
    RegisterSaleObserver saleEvents;
    Reg() = RegisterContext{&screen, &timers, &clock, &services, "/nonexistent"};
    Reg().services.keys = &registerKeys;
    Reg().services.saleObserver = &saleEvents;
    // Another register's terminal number (TARVO_TERMINAL), for the tests of
    // two registers on one account.
    const char* terminal = std::getenv("TARVO_TERMINAL");
    UseTerminalFolder(argv[2], terminal ? terminal : "1234567");
    if (terminal) gTerminalNumber = terminal;
    gSettings.gPrinterType = PrinterType::Off;
    gReg.gLoggedOut = false;
    gReg.gBusinessDate = "20261209";
    gData.CashierTable.push_back(CashierRow{"00000007", "77", "Ann", 1});
    gData.gCashierCount = 1;
    gReg.gCashierIndex = 1;

    if (scenario == "prepare") {
        CashSale("1001", "1002");
        mTotalRegister_Click(CurrentSale());
        Timer_EndSale_Timer();
        CashSale("1003", "1004");
        mTotalRegister_Click(CurrentSale());
        // An earlier new client and new product.
        TemplateMasters_Load();
        const bool entries =
            Entry_SaveThroughForm(EntryPage::NewClient, {{1, "40001"}, {2, "Earlier Client"}, {11, "1001"}}) &&
            Entry_SaveThroughForm(EntryPage::NewProduct, {{1, "NP-0"}, {3, "Earlier Product"}, {12, "P100"}});
        return gSaleSave.gPrintRecordNo == 3 && entries ? 0 : 1;
    }

    if (scenario == "register") {
        if (ProgramFolder_Lock(argv[2]) != FolderLock::Taken) {
            std::printf("REFUSED\n");
            return 3;
        }
        // Holding the folder, it waits for the test's word to start saving.
        std::printf("LOCKED\n");
        std::fflush(stdout);
        const char* go = std::getenv("TARVO_GO_FILE");
        for (int waited = 0; go && !FileExists(go) && waited < 2000; ++waited) ::usleep(5000);
        for (int i = 0; i < 50; ++i) {
            CashSale("1001", "1002");
            mTotalRegister_Click(CurrentSale());
            Timer_EndSale_Timer();
        }
        std::printf("SAVED %d\n", gSaleSave.gPrintRecordNo);
        return 0;
    }

    bool known = true;
    if (scenario == "sale" || scenario == "training") {
        CrashSale();
        if (scenario == "training") TestSale().mode = RegisterMode::Training;
        Arm();
        mTotalRegister_Click(CurrentSale());
    } else if (scenario == "opening") {
        gReg.gEnteredAmount = M("150.25");
        Arm();
        OpeningAmount_Save();
    } else if (scenario == "count") {
        Arm();
        Physical_Add("00012345", 2.5);
    } else if (scenario == "order") {
        CrashDocument(RegisterMode::OrderEntry);
        Arm();
        Order_Save(CurrentSale());
    } else if (scenario == "adjustment") {
        CrashDocument(RegisterMode::Adjustment);
        Arm();
        Adjustment_Save(CurrentSale());
    } else if (scenario == "purchase") {
        CrashDocument(RegisterMode::Purchase);
        Arm();
        Purchase_Save(CurrentSale());
    } else if (scenario == "cardrequest") {
        // The card program's request, with a swiped track in it.
        card::ExchangeFiles files(std::string(argv[2]) + "/ICVerify/Request");
        std::string error;
        if (files.Lock_Take(error) != card::ExchangeFiles::Lock::Taken) return 1;
        CallShim("tarvo_crash_arm");
        if (files.Request_Write(kCardRequestLine, error) != card::ExchangeFiles::Write::HandedOver) return 1;
    } else if (scenario == "commandfile") {
        Arm();
        CommandFile_Create(CurrentSale(), 1);
    } else if (scenario == "threads") {
        Arm();
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([t, folder = std::string(argv[2])] {
                const std::string path = folder + "/threads" + std::to_string(t);
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                for (int i = 0; fd >= 0 && i < 2000; ++i) (void)!::pwrite(fd, "x", 1, i);
                ::close(fd);
            });
        for (std::thread& w : writers) w.join();
    } else if (scenario == "reload") {
        Arm();
        OpenTables();
        Index_Product();
        Index_Client();
        Data_CloseAll(gData);
    } else if (scenario == "newclient" || scenario == "newproduct") {
        TemplateMasters_Load();
        const bool client = scenario == "newclient";
        // Typed before the shim is armed: the save is what is swept.
        RecordingEntryView view;
        EntryForm_SetView(&view);
        TestSale().searchKind = client ? EntryPage::NewClient : EntryPage::NewProduct;
        EntryForm_Open(CurrentSale());
        EntryForm& f = *EntryForm_Current();
        if (client) {
            f.Row_Changed(1, "40002");
            f.Row_Changed(2, "Crash Client");
            f.Row_Changed(11, "1001");
        } else {
            f.Row_Changed(1, "NP-1");
            f.Row_Changed(3, "Crash Product");
            f.Row_Changed(12, "P100");
        }
        Arm();
        f.Button8_Click();
        if (f.IsLoaded()) return 1;
    } else if (scenario == "dialset") {
        DialPhonebook book(argv[2], DialCommands{});
        CallShim("tarvo_crash_arm");
        if (book.Entry_Create("New Line", "new user", "new secret") != DialPhonebook::Created::Yes) return 1;
    } else if (scenario == "keepnumber") {
        IdentityStore identity(argv[2]);
        if (!identity.Load()) return 1;
        CallShim("tarvo_crash_arm");
        if (!identity.SaveValue("TerminalNumber", "1234567")) return 1;
    } else if (scenario == "terminalipwait") {
        Arm();
        if (!TerminalIP_Wait(gConstants.paths.gFilesPath + ".SET", "127.0.0.77")) return 1;
    } else if (scenario == "terminalipmerge") {
        Arm();
        if (!TerminalIP_MergeWaiting(gConstants.paths.gFilesPath + ".SET").ok) return 1;
    } else if (scenario == "terminalipheld") {
        ProgramServices program;
        Reg().services = program.Set();
        Reg().programFolder = argv[2];
        ManualRunner runner;
        Reg().runner = &runner;
        SessionSetup setup;
        const char* host = std::getenv("TARVO_FTP_HOST");
        setup.account.hosts = {host ? host : ""};
        setup.account.user = "store12";
        setup.account.password = "secret";
        setup.clock = &clock;
        const char* internet = std::getenv("TARVO_INTERNET_URL");
        setup.internet.url = internet ? internet : "";
        setup.runner = &runner;
        BackOfficeSession session(setup);
        program.transfer.session = &session;
        gSettings.gConnectionMode = ConnectionMode::Online;  // no dial-up around the session
        Communicate(CurrentSale(), {CommMode::Full, true, true}, nullptr);
        if (!gComm.gSessionRunning) return 1;
        class Typed : public ScreenListener {
        public:
            void ControlChanged(const ControlId&, const ControlState&) override {}
            void FocusChanged(const ControlId&) override {}
            void TitleChanged(const std::string&) override {}
            void MessageBox(const std::string&) override {}
            std::string InputBox(const std::string&) override {
                const char* typed = std::getenv("TARVO_TYPED_IP");
                return typed ? typed : "";
            }
        } typed;
        screen.SetListener(&typed);
        Cards().TerminalIP_Input();
        std::printf("TYPED %s\n", screen.Text(kMessageLine).c_str());
        std::fflush(stdout);
        for (;;) ::pause();
    } else if (scenario == "cardcharge") {
        // A charge sent to a card terminal that takes no connection: the
        // note of the charge in flight is written before the request leaves
        // and taken off once its failure is shown.
        ProgramServices program;
        Reg().services = program.Set();
        Reg().programFolder = argv[2];
        RunnerWithSaleBetween runner;
        Reg().runner = &runner;
        gSettings.gCardEnabled = true;
        gSettings.gCardBackend = CardBackend::Terminal;
        gSettings.gCardTimeout = "120";
        gSettings.gTerminalIP = "127.0.0.1:1";
        for (PaymentType& t : gSettings.PaymentTypes) t = PaymentType{};
        for (const auto& [slot, card, name] : {std::tuple{1, "1", "Cash"}, std::tuple{6, "2", "Card"}}) {
            gSettings.PaymentTypes[slot].Number = std::to_string(slot);
            gSettings.PaymentTypes[slot].CardType = card;
            gSettings.PaymentTypes[slot].Name1 = name;
        }
        Payment_Setup();
        Cards().Card_Load();
        TestSale() = SaleState{};
        AddLine("1001", "APPLE", 2, "1.50", "1.50");
        AddLine("1002", "BOOK", 1, "8.00", "8.00");
        Totals_Update(CurrentSale());
        if (!PaymentPage_Open(CurrentSale())) return 1;
        mDept_Click(CurrentSale(), 6);
        Arm();
        BReg_Click(CurrentSale(), 4);
        if (FileExists(std::string(argv[2]) + "/Data/CardCharge.SENT")) return 1;
    } else if (scenario == "outbox") {
        Outbox outbox(std::string(argv[2]) + "/Files/1234567.OUT");
        if (!outbox.Load(nullptr)) return 1;
        OutboxEntry e = *outbox.Find("TRA");
        e.state = OutboxState::Put;
        CallShim("tarvo_crash_arm");
        if (!outbox.Store(e, nullptr)) return 1;
    } else if (scenario == "outboxrename") {
        Outbox outbox(std::string(argv[2]) + "/Files/1234567.OUT");
        if (!outbox.Load(nullptr)) return 1;
        OutboxEntry e = *outbox.Find("TRA");
        e.state = OutboxState::Put;
        e.rename = OutboxRename::Refused;
        CallShim("tarvo_crash_arm");
        if (!outbox.Store(e, nullptr)) return 1;
    } else if (scenario == "outboxtaken") {
        // A final name found taken: marked, and the entry put back as it
        // was before the name was given (no rename asked), in one write.
        Outbox outbox(std::string(argv[2]) + "/Files/1234567.OUT");
        if (!outbox.Load(nullptr)) return 1;
        OutboxEntry e = *outbox.Find("TRA");
        e.state = OutboxState::Put;
        e.rename = OutboxRename::NotAsked;
        CallShim("tarvo_crash_arm");
        if (!outbox.MarkTaken("1209.TRA", &e, nullptr)) return 1;
    } else if (scenario == "outboxlock") {
        Outbox outbox(std::string(argv[2]) + "/Files/1234567.OUT");
        if (!outbox.Load(nullptr)) return 1;
        CallShim("tarvo_crash_arm");
        if (!outbox.NameLock("upload-lock-12091031", nullptr)) return 1;
    } else if (scenario == "outboxproof") {
        Outbox outbox(std::string(argv[2]) + "/Files/1234567.OUT");
        if (!outbox.Load(nullptr)) return 1;
        CallShim("tarvo_crash_arm");
        if (!outbox.NameProof("1234567-1209.TRA-proof-proof.part", nullptr)) return 1;
    } else if (scenario == "session" || scenario == "download" || scenario == "sessionsale") {
        SessionSetup setup;
        const char* host = std::getenv("TARVO_FTP_HOST");
        setup.account.hosts = {host ? host : ""};
        setup.account.user = "store12";
        setup.account.password = "secret";
        // A sweep runs hundreds of sessions against a sound local server: the
        // limits only bound a loaded machine's delays.
        setup.account.connectTimeoutMs = 10000;
        setup.account.responseTimeoutS = 10;
        setup.clock = &clock;
        const char* internet = std::getenv("TARVO_INTERNET_URL");
        setup.internet.url = internet ? internet : "";
        RunnerWithSaleBetween runner;
        if (scenario == "sessionsale") {
            setup.runner = &runner;
            runner.between = [] {
                CashSale("1005", "1006");
                mTotalRegister_Click(CurrentSale());
            };
        }
        BackOfficeSession session(setup);
        CallShim("tarvo_crash_arm");
        CommResult result = CommResult::NotRun;
        session.Start(CommMode::Full, true, [&result](const CommOutcome& done) { result = done.result; });
        if (result != CommResult::Done) return 1;
        if (scenario == "sessionsale" && gSaleSave.gPrintRecordNo != 4) return 1;
        // The download sweep's server holds a new product master.
        if (scenario == "download" && !gComm.gProductsUpdated) return 1;
    } else if (scenario == "pricechange") {
        OpenTables();
        Arm();
        std::string why;
        if (!PriceChange_WriteLocal("1005", "12.5", why)) {
            std::fprintf(stderr, "crash_child: %s\n", why.c_str());
            return 1;
        }
        Data_CloseAll(gData);
    } else if (scenario == "webreplay") {
        const char* host = std::getenv("TARVO_DISPATCHER_HOST");
        gConstants.servers.gServerSlot = 1;
        gConstants.servers.gServerUrls[0] = DispatcherUrl(host ? host : "");
        gTerminalNumber = "1234567";
        const WebOrderSender send = WebOrders_BackOfficeSender(std::stop_token());
        std::vector<std::string> log;
        std::string why;
        WebOrderReplay replay;
        Arm();
        if (!replay.Open(std::string(argv[2]) + "/WebOrders/orders.txt", log)) return 1;
        while (replay.Next() < replay.Orders())
            if (!replay.ReplayNext(send, "7", log, why)) return 1;
        if (!replay.Finish(why)) return 1;
    } else {
        known = false;
    }
    if (!known) {
        std::fprintf(stderr, "crash_child: unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    std::printf("CALLS %ld\n", ShimCalls());
    return 0;
}
