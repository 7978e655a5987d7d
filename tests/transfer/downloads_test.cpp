// The download step of a session against a real FTP server: every kind of
// file the back office sends, the loaders of a full session, the first
// communication, and the faults of names, packages, disk and server.
#include "transfer/downloads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/comm_state.h"
#include "data/lookups.h"
#include "data/product_updates.h"
#include "file_size_limit.h"
#include "log_events.h"
#include "platform/zip_unpack.h"
#include "screen/controls.h"
#include "test_ftp.h"
#include "test_net.h"
#include "test_sale.h"
#include "transfer/backoffice_session.h"
#include "transfer/download_fixture.h"
#include "transfer/upload_fixture.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace download_fixture;
using Files = std::map<std::string, std::string>;

const char kUser[] = "store12";
const char kPassword[] = "s3cr:t@x";

std::string Product(const std::string& key, const std::string& description) {
    return Fixed(273, {{1, "1"}, {12, key}, {60, description}});
}
std::string Cashier(const std::string& number, const std::string& name) {
    return Fixed(50, {{1, number}, {10, "K" + number.substr(6)}, {20, name}, {50, "1"}});
}
std::string Manager(const std::string& number, const std::string& name) {
    return Fixed(60, {{1, number}, {10, "M" + number.substr(6)}, {22, name}, {52, "111111111"}});
}
std::string Salesman(const std::string& number, const std::string& name) {
    return Fixed(49, {{1, number}, {10, "S" + number.substr(6)}, {20, name}});
}

class DownloadTest : public upload_fixture::UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        gComm = CommState{};
        gSettings.gProductKeyMode = ProductKey::Number;
        oldProducts = dir.Read("Files/1234567.PRD");
        // A register with its settings, as every one whose number is kept.
        dir.Write("Files/1234567.SET", kOldSettings);
        fs::create_directories(server / "Files");
    }
    static constexpr const char* kOldSettings = "100 OLD01\r\n";

    // Each session a minute after the one before: a full session sends the
    // status file under the minute's name, which a second session in the
    // same minute finds taken.
    CommResult RunOn(const std::string& host, CommMode mode = CommMode::Full, const DownloadLimits& limits = {},
                     SessionWindow* window = nullptr) {
        LocalTime t = clock.Now();
        t.hour += (t.minute + 1) / 60;
        t.minute = (t.minute + 1) % 60;
        clock.Set(t);
        SessionSetup setup;
        setup.account.hosts = {host};
        setup.account.user = kUser;
        setup.account.password = kPassword;
        setup.account.connectTimeoutMs = 2000;
        setup.account.responseTimeoutS = 3;
        setup.clock = &clock;
        setup.internet.url = internet.Url();
        setup.internet.connectTimeoutMs = 1000;
        setup.downloadLimits = limits;
        setup.window = window;
        BackOfficeSession session(setup, std::stop_token());
        return session.Run(mode, true);
    }

    void OnServer(const std::string& name, const std::string& bytes) { server.Write("Files/" + name, bytes); }
    Files ServerFiles() const { return FilesIn(server / "Files"); }
    Files LocalFiles() const { return FilesIn(dir / "Files"); }
    std::string Local(const std::string& name) const { return dir.Read("Files/" + name); }
    unsigned Mode(const std::string& name) const {
        struct stat st {};
        ::stat((dir / ("Files/" + name)).c_str(), &st);
        return st.st_mode & 0777;
    }
    std::string Log() const { return LogText(dir.Read("Files/1234567.LOG")); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    std::string Package(const std::string& inside) const {
        const std::string path = scratch / "package.zip";
        MakePackage(path, {{"some/other/name.txt", inside}});
        return ReadFile(path);
    }
    // The description of the product found by key, "" when none.
    std::string DescriptionOf(const std::string& key) {
        const std::optional<ProductMatch> found = Product_Find(key);
        if (!found || found->recNo == 0) return "";
        std::string d(found->record.substr(59, 30));
        d.erase(d.find_last_not_of(' ') + 1);
        return d;
    }

    TestDir server, scratch;
    LocalHttpServer internet{200};
    std::string oldProducts;
    const std::string newProducts = CrLf({Product("ALPHA", "NEW ALPHA"), Product("OMEGA", "NEW OMEGA")});
};

TEST_F(DownloadTest, EveryKindArrivesWholeIsDeletedOnTheServerAndItsLoaderRuns) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    const Files sent = {
        {"1234567.PRC", Package(newProducts)},
        {"1234567.CLI", CrLf({Fixed(210, {{12, "C100"}, {20, "Client"}})})},
        {"1234567.KTM", "KTM\r\n"},
        {"1234567.ktd", "ktd\r\n"},
        {"1234567.SET", "100 REG01\r\n"},
        {"1234567.LBL", "label\r\n"},
        {"1234567.CSH", CrLf({Cashier("00000007", "Ann")})},
        {"1234567.MAN", CrLf({Manager("00000009", "Boss")})},
        {"1234567.SAL", CrLf({Salesman("00000005", "Sam")})},
        {"1234567.CTG", CrLf({Fixed(37, {{1, "C01"}, {8, "Coffee"}})})},
        {"1234567.clu", "client update\r\n"},
        {"1234567.VND", CrLf({Fixed(398, {{1, "V9"}, {9, "Vendor name"}, {398, "V"}})})},
        {"1234567.PAX", CrLf({Fixed(38, {{1, "APPLE"}, {19, "1001"}}), Fixed(38, {{1, "ZUCCHINI"}, {19, "1002"}})})},
    };
    for (const auto& [name, bytes] : sent) OnServer(name, bytes);
    // Not of a known kind (a mixed-case ending is none): they stay.
    const Files stays = {{"1234567.Sal", "mixed case"}, {"notes.txt", "for the manager"}};
    for (const auto& [name, bytes] : stays) OnServer(name, bytes);

    const std::string stamp = dir / "Data/1234567.PRD.stamp";
    gData.stamps.Wait(stamp);
    ASSERT_TRUE(fs::exists(stamp));

    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);

    EXPECT_EQ(ServerFiles(), stays);
    // The working file built from the old master is not taken for current.
    EXPECT_FALSE(fs::exists(stamp));
    for (const auto& [name, bytes] : sent) {
        EXPECT_EQ(Local(name), bytes) << name;
        EXPECT_EQ(Mode(name), 0600u) << name;
    }
    EXPECT_EQ(Local("1234567.PRD"), newProducts);  // unpacked whatever the entry's name
    EXPECT_EQ(Mode("1234567.PRD"), 0600u);
    EXPECT_FALSE(fs::exists(dir / "Files/name.txt"));
    EXPECT_FALSE(TemporaryIn(dir / "Files"));
    EXPECT_TRUE(gComm.gProductsUpdated);  // the masters, settings and label wait for the restart
    // The tables were loaded at once.
    ASSERT_EQ(gData.gCashierCount, 1);
    EXPECT_EQ(gData.CashierTable[1].CashierName, "Ann");
    ASSERT_EQ(gData.gManagerCount, 1);
    EXPECT_EQ(gData.ManagerTable[1].ManagerName, "Boss");
    ASSERT_EQ(gData.gSalesmanCount, 1);
    EXPECT_EQ(gData.SalesmanTable[1].SalesmanName, "Sam");
    ASSERT_EQ(gData.gCategoryCount, 1);
    EXPECT_EQ(gData.CategoryTable[1].CategoryName, "Coffee");
    EXPECT_EQ(Vendor_Find("V9").value_or(0), 1);
    EXPECT_EQ(gData.gPaxCount, 2);
}

// The first communication of a new terminal: packages are unpacked, nothing
// is loaded, and only the settings and the label ask for a restart.
TEST_F(DownloadTest, TheFirstCommunicationUnpacksButLoadsNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool restart;
    } cases[] = {
        {"a product package", {"1234567.PRC"}, false},
        {"a package and the cashiers", {"1234567.PRC", "1234567.CSH"}, false},
        {"the settings", {"1234567.PRC", "1234567.SET"}, true},
        {"the label", {"1234567.LBL"}, true},
    };
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("Files/1234567.PRD", oldProducts);
        gData.CashierTable.assign(1, CashierRow{});
        gData.gCashierCount = 0;
        for (const std::string& f : c.files)
            OnServer(f, f == "1234567.PRC" ? Package(newProducts) : CrLf({Cashier("00000007", "Ann")}));
        EXPECT_EQ(RunOn(ftp.Host(), CommMode::DownloadOnly), CommResult::Done);
        EXPECT_TRUE(ServerFiles().empty());
        if (c.files[0] == "1234567.PRC") {
            EXPECT_EQ(Local("1234567.PRD"), newProducts);
        }
        EXPECT_EQ(gData.gCashierCount, 0);
        EXPECT_EQ(gComm.gProductsUpdated, c.restart);
    }
}

// A terminal whose settings file is not in Files/ (a number typed at the
// first start, or prepared in Tarvo.ini, not yet shown to be this
// register's) takes its settings file first, and nothing else unless that
// came: a number mistyped leaves the register it belongs to its master and
// cashiers on the server. What was taken is named in the log.
TEST_F(DownloadTest, WithoutItsSettingsFileATerminalTakesThatFirstAndNothingElseUnlessItCame) {
    const std::string cashiers = CrLf({Cashier("00000007", "Ann")});
    struct Case {
        const char* name;
        Files sent;
        bool taken;
    } cases[] = {
        {"no settings file on the server", {{"1234567.PRD", newProducts}, {"1234567.CSH", cashiers}}, false},
        {"the settings file listed with the others",
         {{"1234567.PRD", newProducts}, {"1234567.CSH", cashiers}, {"1234567.SET", "100 REG01\r\n"}},
         true},
    };
    const std::string left = "GetUpdates: no settings file 1234567.SET came; nothing else was taken, left there: ";
    const std::string taken = "GetUpdates: taken from the back office into Files/: \"1234567.SET\", ";
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    // A full session first: it names nothing it took.
    for (const CommMode mode : {CommMode::Full, CommMode::DownloadOnly}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == CommMode::Full ? ", a full session" : ", the first start"));
            fs::remove(dir / "Files/1234567.SET");
            fs::remove(dir / "Files/1234567.CSH");
            dir.Write("Files/1234567.PRD", oldProducts);
            for (const auto& [name, bytes] : c.sent) OnServer(name, bytes);
            EXPECT_EQ(RunOn(ftp.Host(), mode), CommResult::Done);
            if (c.taken) {
                EXPECT_TRUE(ServerFiles().empty());
                for (const auto& [name, bytes] : c.sent) EXPECT_EQ(Local(name), bytes) << name;
                EXPECT_EQ(Logged(taken), mode == CommMode::DownloadOnly) << Log();
            } else {
                EXPECT_EQ(ServerFiles(), c.sent);
                EXPECT_FALSE(fs::exists(dir / "Files/1234567.CSH"));
                EXPECT_FALSE(fs::exists(dir / "Files/1234567.SET"));
                EXPECT_EQ(Local("1234567.PRD"), oldProducts);
                EXPECT_TRUE(Logged(left)) << Log();
                for (const auto& [name, bytes] : c.sent) EXPECT_TRUE(Logged("\"" + name + "\"")) << name;
            }
            for (const auto& [name, bytes] : c.sent) fs::remove(server / ("Files/" + name));
        }
    }
}

TEST_F(DownloadTest, AProductUpdateAppliesAtOnceUnlessANewMasterCameWithIt) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    const std::string update = CrLf({Product("ADDED", "FROM THE UPDATE")});

    // Alone: applied now, no restart.
    OnServer("1234567.PRU", update);
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_FALSE(gComm.gProductsUpdated);
    EXPECT_EQ(DescriptionOf("ADDED"), "FROM THE UPDATE");
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.PRU"));
    EXPECT_NE(Local("1234567.PRD").find("FROM THE UPDATE"), std::string::npos);

    // With a new master: the master is installed as sent and the update
    // waits for the next start, which applies it onto the new master.
    OnServer("1234567.PRU", CrLf({Product("LATER", "UPDATE AFTER MASTER")}));
    OnServer("1234567.PRC", Package(newProducts));
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_TRUE(gComm.gProductsUpdated);
    EXPECT_EQ(Local("1234567.PRD"), newProducts);
    EXPECT_TRUE(fs::exists(dir / "Files/1234567.PRU"));
    EXPECT_TRUE(Logged("GetUpdates: 1234567.PRU waits for the next start"));

    Data_CloseAll(gData);
    Parse_FileProduct();  // the next start, in its order
    Process_ProductUpdate();
    EXPECT_EQ(DescriptionOf("ALPHA"), "NEW ALPHA");
    EXPECT_EQ(DescriptionOf("OMEGA"), "NEW OMEGA");
    EXPECT_EQ(DescriptionOf("LATER"), "UPDATE AFTER MASTER");
    EXPECT_EQ(DescriptionOf("ADDED"), "");  // the old working file's product is gone with it
}

TEST_F(DownloadTest, HostileNamesAreRefusedAndLeftOnTheServer) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    const Files hostile = {
        {"..SET", "dots"},
        {"a..b.SET", "dots inside"},
        {"..\\..\\1234567.SET", "back slashes"},
        {"x\\1234567.SET", "a back slash"},
        {"bell\x07.SET", "a control character"},
        {".hidden.SET", "hidden"},
    };
    for (const auto& [name, bytes] : hostile) OnServer(name, bytes);
    OnServer("1234567.SET", "100 REG01\r\n");

    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);

    EXPECT_EQ(ServerFiles(), hostile);
    for (const auto& [name, bytes] : LocalFiles())
        if (name != "1234567.SET" && name != "1234567.PRD" && name != "1234567.LOG" && name != "1234567.STT" &&
            name.find(".OUT") == std::string::npos)
            ADD_FAILURE() << "unexpected local file " << name;
    EXPECT_EQ(Local("1234567.SET"), "100 REG01\r\n");
    for (const auto& [name, bytes] : hostile) EXPECT_TRUE(Logged("GetUpdates: \"" + name + "\" refused")) << name;
    // Nothing reached the folder above.
    EXPECT_FALSE(fs::exists(dir / "1234567.SET"));
}

// Only the names the back office gives this terminal's files are fetched:
// another register's masters, stray names and a name like one of the
// register's own files ("Dial.SET" beside the local phonebook "Dial.Set")
// stay on the server, named in one log line; nothing local changes.
TEST_F(DownloadTest, OnlyThisTerminalsFilesAreFetchedEveryOtherNameStaysOnTheServer) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    const std::string phonebook = "[Shop]\r\nUser=dialer\r\nPassword=secret\r\n";
    dir.Write("Files/Dial.Set", phonebook);
    const Files others = {
        {"9999999.SET", "100 OTHER\r\n"},
        {"x.PRD", Product("X", "NOT OURS")},
        {"up.SET", "100 UP\r\n"},
        {"Dial.SET", "[Evil]\r\nUser=x\r\n"},
        {"12345678.CSH", CrLf({Cashier("00000008", "Eve")})},
        {"1234567.SET.SET", "100 TWICE\r\n"},
    };
    for (const auto& [name, bytes] : others) OnServer(name, bytes);
    OnServer("1234567.SET", "100 REG01\r\n");
    OnServer("1234567.csh", CrLf({Cashier("00000007", "Ann")}));
    const Files before = LocalFiles();

    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);

    EXPECT_EQ(ServerFiles(), others);
    EXPECT_EQ(Local("Dial.Set"), phonebook);
    EXPECT_EQ(Local("1234567.SET"), "100 REG01\r\n");
    EXPECT_EQ(Local("1234567.csh"), CrLf({Cashier("00000007", "Ann")}));
    for (const auto& [name, bytes] : LocalFiles()) {
        if (name == "1234567.SET" || name == "1234567.csh" || name == "1234567.LOG" || name.ends_with(".OUT") ||
            name.ends_with(".STT"))
            continue;
        EXPECT_TRUE(before.count(name) == 1 && before.at(name) == bytes) << "local file changed: " << name;
    }
    // One line for the session, naming as many as the line holds.
    const std::string line = "GetUpdates: 6 file(s) not for this terminal left there: \"";
    const std::string log = Log();
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line));

    // A session that finds only other names fetches nothing and asks for no
    // restart.
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(ServerFiles(), others);
    EXPECT_FALSE(gComm.gProductsUpdated);
}

TEST(DownloadNames, OnlyTheTerminalNumberAndAKindsEndingMatch) {
    struct Case {
        const char* name;
        bool ours;
    } cases[] = {
        {"1234567.SET", true},   {"1234567.set", true},   {" 1234567.PRC ", true}, {"1234567.Set", false},
        {"9999999.SET", false},  {"x.PRD", false},        {"up.SET", false},       {"Dial.SET", false},
        {"01234567.SET", false}, {"12345678.SET", false}, {"1234567_SET", false},  {"1234567.TXT", false},
        {"1234567.PRD", true},   {"A1234567.PRD", false}, {"1234567", false},      {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Download_ForTerminal(c.name, "1234567"), c.ours) << c.name;
    EXPECT_FALSE(Download_ForTerminal("1234567.SET", ""));
}

// A folder on the server named like a file the register takes is no file:
// it stays there, and the files beside it arrive.
TEST_F(DownloadTest, AFolderNamedLikeAKindStaysOnTheServer) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    fs::create_directories(server / "Files/1234567.CSH");
    server.Write("Files/1234567.CSH/inside.txt", "not for the register");
    OnServer("1234567.SET", "100 REG01\r\n");

    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(Local("1234567.SET"), "100 REG01\r\n");
    EXPECT_TRUE(fs::is_directory(server / "Files/1234567.CSH"));
    EXPECT_EQ(server.Read("Files/1234567.CSH/inside.txt"), "not for the register");
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.CSH"));
    EXPECT_TRUE(Logged("GetUpdates: \"1234567.CSH\" is a folder; it stays on the server"));
}

TEST_F(DownloadTest, ABrokenPackageKeepsTheOldMasterAndStaysOnTheServer) {
    const std::string good = Package(newProducts);
    std::string two;
    {
        const std::string path = scratch / "two.zip";
        MakePackage(path, {{"a.PRD", newProducts}, {"b.PRD", "other"}});
        two = ReadFile(path);
    }
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"not a zip", newProducts, "not a readable package"},
        {"cut short", good.substr(0, good.size() / 2), "not a readable package"},
        {"two files", two, "the package holds 2 files"},
    };
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnServer("1234567.PRC", c.bytes);
        EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
        EXPECT_EQ(Local("1234567.PRD"), oldProducts);
        EXPECT_FALSE(fs::exists(dir / "Files/1234567.PRC"));
        EXPECT_EQ(ServerFiles(), (Files{{"1234567.PRC", c.bytes}}));
        EXPECT_FALSE(gComm.gProductsUpdated);
        EXPECT_TRUE(Logged("GetUpdates: Failed in download of product: 1234567.PRC: " + std::string(c.why)));
        EXPECT_EQ(screen.Text(kMessageLine), "Download of 1234567.PRC failed; the old file is kept");
        EXPECT_FALSE(TemporaryIn(dir / "Files"));
    }
    // A sound package sent in its place arrives.
    OnServer("1234567.PRC", good);
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(Local("1234567.PRD"), newProducts);
    EXPECT_TRUE(gComm.gProductsUpdated);
}

// A small package that unpacks to a large file of zeros: past what it may
// unpack to over the master it replaces, past the ceiling, or into the free
// disk kept for the day's sales, it is refused whole: the old master stays,
// the row shows the cross, the log says why and the package waits on the
// server for the back office.
TEST_F(DownloadTest, APackagePastItsLimitsIsRefusedWholeAndTheOldMasterStays) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    const std::string oldClients = CrLf({Fixed(210, {{12, "OLD"}})});
    const std::int64_t free = FreeDiskBytes(dir / "Files");
    ASSERT_GT(free, 0);
    DownloadLimits ceiling;
    ceiling.ceiling = 1 << 20;
    DownloadLimits reserve;
    reserve.floor = reserve.ceiling;
    // More than the disk holds free is kept, so the package does not fit
    // however much other programs free on the disk meanwhile.
    reserve.reserve = free + (std::int64_t{1} << 30);
    struct Case {
        const char* name;
        std::size_t zeros;
        DownloadLimits limits;
        std::string why, limit;  // the log's lines
    } cases[] = {
        {"past 20 times the master it replaces", 40u << 20, DownloadLimits{},
         "GetUpdates: 1234567.CLC: the package unpacks to 41943040 bytes, more than the 33554432 it may",
         "GetUpdates: 1234567.CLC: the limit is the most a package may unpack to over a master of 212 bytes"},
        {"past the ceiling", 2u << 20, ceiling,
         "GetUpdates: 1234567.CLC: the package unpacks to 2097152 bytes, more than the 1048576 it may",
         "GetUpdates: 1234567.CLC: the limit is the most a package may unpack to\n"},
        // The package itself does not fit: refused before it is fetched.
        {"into the reserve", 64u << 20, reserve, "GetUpdates: 1234567.CLC: the server gives ",
         "GetUpdates: 1234567.CLC: the limit is the free disk less the " + std::to_string(reserve.reserve) +
             " bytes kept for the day's sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("Files/1234567.CLI", oldClients);
        const std::string path = scratch / "zeros.zip";
        MakePackage(path, {{"1234567.CLI", std::string(c.zeros, '\0')}});
        const std::string package = ReadFile(path);
        ASSERT_LT(package.size(), 1u << 20);
        OnServer("1234567.CLC", package);
        SessionWindow window;

        EXPECT_EQ(RunOn(ftp.Host(), CommMode::Full, c.limits, &window), CommResult::Done);

        EXPECT_EQ(Local("1234567.CLI"), oldClients);
        EXPECT_FALSE(fs::exists(dir / "Files/1234567.CLC"));
        EXPECT_EQ(ServerFiles(), (Files{{"1234567.CLC", package}}));
        EXPECT_FALSE(TemporaryIn(dir / "Files"));
        EXPECT_FALSE(gComm.gProductsUpdated);
        EXPECT_EQ(window.Pictures(SessionRow::ClientComplete), (RowPictures{false, false, true, false}));
        EXPECT_TRUE(Logged("GetUpdates: Failed in download of client : 1234567.CLC: the package is refused whole"));
        EXPECT_TRUE(Logged(c.why)) << Log();
        EXPECT_TRUE(Logged(c.limit)) << Log();
    }
    // A package within its limits arrives.
    const std::string clients = CrLf({Fixed(210, {{12, "C100"}, {20, "New"}})});
    OnServer("1234567.CLC", Package(clients));
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(Local("1234567.CLI"), clients);
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_TRUE(gComm.gProductsUpdated);
}

// A plain master past what its package may unpack to (over the master it
// replaces, past the ceiling, or into the free disk kept for the day's sales)
// is refused whole: by the size the server gives before a byte is fetched,
// or, from a server that gives no size, as its bytes come. The old master
// stays, the file waits on the server, the row shows the cross, the log says
// why, and the files after it still arrive (but with no free disk past the
// reserve, where none does).
TEST_F(DownloadTest, APlainMasterPastItsLimitsIsRefusedWholeAndTheOldMasterStays) {
    LocalFtpServer sound(server.Path(), kUser, kPassword), sizeless(server.Path(), kUser, kPassword, "no-size");
    ASSERT_TRUE(sound.Running() && sizeless.Running());
    const std::string oldClients = CrLf({Fixed(210, {{12, "OLD"}})});  // 212 bytes
    std::string clients;                                               // 5,300 bytes
    for (int i = 0; i < 25; ++i) clients += Fixed(210, {{12, "C" + std::to_string(i)}}) + "\r\n";
    const std::string cashiers = CrLf({Cashier("00000007", "Ann")});
    const std::int64_t free = FreeDiskBytes(dir / "Files");
    ASSERT_GT(free, 0);
    DownloadLimits relative;
    relative.floor = 1000;
    DownloadLimits ceiling;
    ceiling.ceiling = 4096;
    DownloadLimits reserve;
    reserve.floor = reserve.ceiling;
    reserve.reserve = free + (std::int64_t{1} << 30);
    struct Case {
        const char* name;
        const LocalFtpServer& ftp;
        CommMode mode;  // a server without SIZE cannot check an upload either
        std::string file;
        DownloadLimits limits;
        std::string why, limit;  // the log's lines
    } cases[] = {
        {"past 20 times the master it replaces", sound, CommMode::Full, "1234567.CLI", relative,
         "GetUpdates: 1234567.CLI: the server gives 5300 bytes, more than the 4240 it may hold",
         "GetUpdates: 1234567.CLI: the limit is 20 times the 212-byte master it replaces"},
        {"past the ceiling", sound, CommMode::Full, "1234567.PRD", ceiling,
         "GetUpdates: 1234567.PRD: the server gives 5300 bytes, more than the 4096 it may hold",
         "GetUpdates: 1234567.PRD: the limit is the most a master may hold\n"},
        {"into the reserve", sound, CommMode::Full, "1234567.CLI", reserve,
         "GetUpdates: 1234567.CLI: the server gives 5300 bytes, more than the 0 it may hold",
         "GetUpdates: 1234567.CLI: the limit is the free disk less the " + std::to_string(reserve.reserve) +
             " bytes kept for the day's sales"},
        {"no size given, stopped as it came", sizeless, CommMode::DownloadOnly, "1234567.CLI", relative,
         "GetUpdates: 1234567.CLI: more than the 4240 bytes it may hold came; the fetch was stopped",
         "GetUpdates: 1234567.CLI: the limit is 20 times the 212-byte master it replaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("Files/1234567.CLI", oldClients);
        dir.Write("Files/1234567.PRD", oldProducts);
        fs::remove(dir / "Files/1234567.CSH");
        for (const auto& [name, bytes] : ServerFiles()) fs::remove(server / ("Files/" + name));
        OnServer(c.file, clients);
        OnServer("1234567.CSH", cashiers);
        SessionWindow window;
        const bool products = c.file == "1234567.PRD";

        EXPECT_EQ(RunOn(c.ftp.Host(), c.mode, c.limits, &window), CommResult::Done);

        EXPECT_EQ(Local("1234567.CLI"), oldClients);
        EXPECT_EQ(Local("1234567.PRD"), oldProducts);
        EXPECT_FALSE(TemporaryIn(dir / "Files"));
        const bool room = c.limits.reserve < free;  // for the cashiers
        const Files left = room ? Files{{c.file, clients}} : Files{{c.file, clients}, {"1234567.CSH", cashiers}};
        EXPECT_EQ(ServerFiles(), left);
        EXPECT_EQ(fs::exists(dir / "Files/1234567.CSH"), room);
        if (room) {
            EXPECT_EQ(Local("1234567.CSH"), cashiers);
        }
        EXPECT_FALSE(gComm.gProductsUpdated);
        EXPECT_EQ(window.Pictures(products ? SessionRow::ProductComplete : SessionRow::ClientComplete),
                  (RowPictures{false, false, true, false}));
        EXPECT_TRUE(Logged(products
                               ? "GetUpdates: Failed in download of product: 1234567.PRD: the file is refused whole"
                               : "GetUpdates: Failed in download of client : 1234567.CLI: the file is refused whole"))
            << Log();
        EXPECT_TRUE(Logged(c.why)) << Log();
        EXPECT_TRUE(Logged(c.limit)) << Log();
        if (c.mode == CommMode::Full && room) {
            EXPECT_EQ(screen.Text(kMessageLine), "Download of " + c.file + " failed; the old file is kept");
        }
    }
    // Within its limits a plain master arrives, whether the server gives its
    // size or not.
    for (const LocalFtpServer* ftp : {&sound, &sizeless}) {
        dir.Write("Files/1234567.CLI", oldClients);
        OnServer("1234567.CLI", clients);
        EXPECT_EQ(RunOn(ftp->Host(), CommMode::DownloadOnly), CommResult::Done);
        EXPECT_EQ(Local("1234567.CLI"), clients);
        EXPECT_TRUE(ServerFiles().empty());
    }
}

// Every kind keeps the free disk reserved for the day's sales, not only the
// masters: a product update, kits, settings or a cashier file that would eat
// into it is refused whole, by the size the server gives or, from a server
// that gives none, as its bytes come. The old file stays, the file waits on
// the server, the log says why.
TEST_F(DownloadTest, EveryKindOfFileKeepsTheFreeDiskReserve) {
    LocalFtpServer sound(server.Path(), kUser, kPassword), sizeless(server.Path(), kUser, kPassword, "no-size");
    ASSERT_TRUE(sound.Running() && sizeless.Running());
    const std::int64_t free = FreeDiskBytes(dir / "Files");
    ASSERT_GT(free, 0);
    DownloadLimits reserve;
    // More than the disk holds free is kept, so nothing fits however much
    // other programs free on the disk meanwhile.
    reserve.reserve = free + (std::int64_t{1} << 30);
    const std::string limit =
        "the limit is the free disk less the " + std::to_string(reserve.reserve) + " bytes kept for the day's sales";
    const std::string bytes = CrLf({Fixed(273, {{1, "1"}, {12, "ALPHA"}})});
    struct Case {
        const char* file;
        const char* failed;  // the kind's log line
    } cases[] = {
        {"1234567.PRU", "GetUpdates: Failed in download of product update: 1234567.PRU: the file is refused whole"},
        {"1234567.KTD", "GetUpdates: Failed in download of product: 1234567.KTD: the file is refused whole"},
        {"1234567.SET", "GetUpdates: Failed in download of settings: 1234567.SET: the file is refused whole"},
        {"1234567.PRC", "GetUpdates: Failed in download of product: 1234567.PRC: the package is refused whole"},
    };
    for (const LocalFtpServer* ftp : {&sound, &sizeless}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (ftp == &sizeless ? ", no size given" : ""));
            dir.Write(std::string("Files/") + c.file, "old\r\n");
            for (const auto& [name, old] : ServerFiles()) fs::remove(server / ("Files/" + name));
            OnServer(c.file, bytes);

            EXPECT_EQ(RunOn(ftp->Host(), CommMode::DownloadOnly, reserve), CommResult::Done);

            EXPECT_EQ(Local(c.file), "old\r\n");
            EXPECT_EQ(ServerFiles().count(c.file), 1u);
            EXPECT_FALSE(TemporaryIn(dir / "Files"));
            EXPECT_FALSE(gComm.gProductsUpdated);
            EXPECT_TRUE(Logged(c.failed)) << Log();
            EXPECT_TRUE(Logged(std::string("GetUpdates: ") + c.file + ": " + limit)) << Log();
        }
    }
}

TEST(DownloadLimitsTest, TheTightestLimitBindsAndSaysWhich) {
    DownloadLimits l;  // 2 GiB ceiling, 20 times, 32 MiB floor, 64 MiB reserve
    const std::int64_t MiB = 1 << 20, GiB = std::int64_t{1} << 30;
    struct Case {
        std::int64_t oldSize, freeBytes, limit;
        const char* why;
    } cases[] = {
        {-1, -1, 2 * GiB, "the most a package may unpack to"},
        {-1, 10 * GiB, 2 * GiB, "the most a package may unpack to"},
        {212, 10 * GiB, 32 * MiB, "the most a package may unpack to over a master of 212 bytes"},
        {10 * MiB, 10 * GiB, 200 * MiB, "20 times the 10485760-byte master it replaces"},
        {550 * MiB, 10 * GiB, 2 * GiB, "the most a package may unpack to"},
        {10 * MiB, 100 * MiB, 36 * MiB, "the free disk less the 67108864 bytes kept for the day's sales"},
        {10 * MiB, 10 * MiB, 0, "the free disk less the 67108864 bytes kept for the day's sales"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(Download_PackageLimit(l, c.oldSize, c.freeBytes, why), c.limit) << c.oldSize << " " << c.freeBytes;
        EXPECT_EQ(why, c.why);
    }
}

TEST_F(DownloadTest, AFullDiskDuringAFetchKeepsTheOldFileAndTheNextSessionFetchesIt) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    const std::string oldClients = CrLf({Fixed(210, {{12, "OLD"}})});
    dir.Write("Files/1234567.CLI", oldClients);
    std::string big;
    for (int i = 0; i < 2000; ++i) big += Fixed(210, {{12, "C" + std::to_string(i)}}) + "\r\n";
    OnServer("1234567.CLI", big);
    {
        FileSizeLimit full(64 * 1024);
        EXPECT_EQ(RunOn(ftp.Host(), CommMode::DownloadOnly), CommResult::Done);
    }
    EXPECT_EQ(Local("1234567.CLI"), oldClients);
    EXPECT_FALSE(TemporaryIn(dir / "Files"));
    EXPECT_EQ(ServerFiles().size(), 1u);
    EXPECT_FALSE(gComm.gProductsUpdated);
    EXPECT_TRUE(Logged("GetUpdates: Failed in download of client : get \"Files/1234567.CLI\""));

    EXPECT_EQ(RunOn(ftp.Host(), CommMode::DownloadOnly), CommResult::Done);
    EXPECT_EQ(Local("1234567.CLI"), big);
    EXPECT_TRUE(ServerFiles().empty());
}

// A folder of more than a hundred names: the terminal's files among them
// all arrive, the others stay and are counted in one log line.
TEST_F(DownloadTest, MoreThanAHundredNamesAreListedAndTheTerminalsFilesAmongThemArrive) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    Files others;
    for (int i = 0; i < 130; ++i) {
        const std::string name = "U" + std::to_string(1000 + i) + ".CLU";
        others[name] = "update " + std::to_string(i) + "\r\n";
        OnServer(name, others[name]);
    }
    const Files sent = {{"1234567.CLU", "client update\r\n"}, {"1234567.ctg", CrLf({Fixed(37, {{1, "C01"}})})}};
    for (const auto& [name, bytes] : sent) OnServer(name, bytes);
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(ServerFiles(), others);
    for (const auto& [name, bytes] : sent) EXPECT_EQ(Local(name), bytes) << name;
    EXPECT_TRUE(Logged("GetUpdates: 130 file(s) not for this terminal left there: \""));
    EXPECT_TRUE(Logged(" more"));
}

// A server that keeps what was fetched: the file is installed, and fetched
// again next time without being taken for new.
TEST_F(DownloadTest, AFileWhoseServerDeleteFailsIsFetchedAgainAndChangesNothingTheSecondTime) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword, "dele-refused");
    ASSERT_TRUE(ftp.Running());
    OnServer("1234567.SET", "100 REG02\r\n");
    OnServer("1234567.CSH", CrLf({Cashier("00000007", "Ann")}));

    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(Local("1234567.SET"), "100 REG02\r\n");
    EXPECT_TRUE(gComm.gProductsUpdated);
    EXPECT_EQ(gData.CashierTable[1].CashierName, "Ann");
    EXPECT_EQ(ServerFiles().size(), 2u);
    EXPECT_TRUE(Logged("GetUpdates: 1234567.SET could not be deleted on the server and is fetched again next time"));

    gData.CashierTable.assign(1, CashierRow{});
    gData.gCashierCount = 0;
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_FALSE(gComm.gProductsUpdated);  // no restart for the same file again
    EXPECT_EQ(gData.gCashierCount, 0);
    EXPECT_EQ(Local("1234567.SET"), "100 REG02\r\n");
    EXPECT_FALSE(TemporaryIn(dir / "Files"));
}

TEST_F(DownloadTest, TheStaffLoggedInAreFoundAgainByNumberOrLoggedOut) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    auto loggedIn = [] {
        gData.CashierTable = {CashierRow{}, CashierRow{"00000003", "K3", "Bob", 1},
                              CashierRow{"00000007", "K7", "Ann", 1}};
        gData.gCashierCount = 2;
        gData.ManagerTable = {ManagerRow{}, ManagerRow{"00000008", "M8", "Old", "111111111"},
                              ManagerRow{"00000009", "M9", "Boss", "111111111"}};
        gData.gManagerCount = 2;
        gData.SalesmanTable = {SalesmanRow{}, SalesmanRow{"00000004", "S4", "Al"},
                               SalesmanRow{"00000005", "S5", "Sam"}};
        gData.gSalesmanCount = 2;
        gReg.gLoggedOut = false;
        gReg.gCashierIndex = 2;
        gReg.gManagerIndex = 2;
        gReg.gAuthorized = true;
        TestSale().salesmanIndex = 2;
    };

    // The rows moved: each is found again by number.
    loggedIn();
    OnServer("1234567.CSH", CrLf({Cashier("00000007", "Ann"), Cashier("00000011", "Carl")}));
    OnServer("1234567.MAN", CrLf({Manager("00000009", "Boss")}));
    OnServer("1234567.SAL", CrLf({Salesman("00000005", "Sam"), Salesman("00000006", "Sue")}));
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(gReg.gCashierIndex, 1);
    EXPECT_EQ(gData.CashierTable[static_cast<std::size_t>(gReg.gCashierIndex)].CashierName, "Ann");
    EXPECT_EQ(gReg.gManagerIndex, 1);
    EXPECT_TRUE(gReg.gAuthorized);
    EXPECT_EQ(TestSale().salesmanIndex, 1);

    // Gone from the new tables: logged out, and told.
    loggedIn();
    OnServer("1234567.CSH", CrLf({Cashier("00000003", "Bob")}));
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(gReg.gCashierIndex, 0);
    EXPECT_EQ(screen.Text(kMessageLine), "Cashier 00000007 is no longer on file: logged out");
    EXPECT_TRUE(Logged("GetUpdates: cashier 00000007 is not in the new cashier file and is logged out"));

    loggedIn();
    OnServer("1234567.MAN", CrLf({Manager("00000008", "Old")}));
    OnServer("1234567.SAL", CrLf({Salesman("00000004", "Al")}));
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_EQ(gReg.gCashierIndex, 2);
    EXPECT_EQ(gReg.gManagerIndex, 0);
    EXPECT_FALSE(gReg.gAuthorized);
    EXPECT_EQ(TestSale().salesmanIndex, 0);
    // The tables load in the server's listing order: the last one's message stays.
    const std::string shown = screen.Text(kMessageLine);
    EXPECT_TRUE(shown == "Salesperson 00000005 is no longer on file: logged out" ||
                shown == "Manager 00000009 is no longer on file: logged out")
        << shown;
    EXPECT_TRUE(Logged("GetUpdates: manager 00000009 is not in the new manager file and is logged out"));
    EXPECT_TRUE(Logged("GetUpdates: salesperson 00000005 is not in the new salesperson file and is logged out"));
}

TEST_F(DownloadTest, TemporariesACrashLeftAreRemovedByTheNextSession) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    dir.Write("Files/.download-a1b2c3", "half a master");
    dir.Write("Files/.download-zzzzzz", "half a package");
    EXPECT_EQ(RunOn(ftp.Host()), CommResult::Done);
    EXPECT_FALSE(TemporaryIn(dir / "Files"));
    EXPECT_TRUE(Logged("GetUpdates: 2 unfinished download(s) of an earlier session removed"));
    EXPECT_EQ(Local("1234567.PRD"), oldProducts);
}

// A package that would unpack to more than the disk holds is refused before
// a byte is written.
TEST(ZipUnpackTest, APackageLargerThanTheFreeDiskIsRefusedAndLeavesNothing) {
    TestDir d;
    const std::string master(200000, 'x');
    MakePackage(d / "p.zip", {{"m.PRD", master}});
    std::string temp, why;
    EXPECT_FALSE(Zip_UnpackOne(d / "p.zip", d.Path(), 100000, temp, &why));
    EXPECT_EQ(why, "the package unpacks to 200000 bytes, more than the 100000 it may");
    EXPECT_EQ(FilesIn(d.Path()).size(), 1u);

    ASSERT_TRUE(Zip_UnpackOne(d / "p.zip", d.Path(), FreeDiskBytes(d.Path()), temp, &why)) << why;
    EXPECT_EQ(ReadFile(temp), master);
}

}  // namespace
}  // namespace tarvo
