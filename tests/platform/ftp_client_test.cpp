#include "platform/ftp_client.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const char kUser[] = "store12";
const char kPassword[] = "s3cr:t@x pw";

FtpAccount Account(std::vector<std::string> hosts, std::string password = kPassword) {
    FtpAccount a;
    a.hosts = std::move(hosts);
    a.user = kUser;
    a.password = std::move(password);
    a.connectTimeoutMs = 2000;
    a.responseTimeoutS = 3;
    a.lowSpeedBytesPerSecond = 20000;
    a.lowSpeedTimeS = 1;
    return a;
}

std::string DownHost(const ClosedPort& port) { return "127.0.0.1:" + std::to_string(port.Port()); }

// Bytes a text transfer would spoil: CR LF, a lone LF, NUL and high bytes.
std::string BinaryBytes(size_t n) {
    std::string s = "A\r\nB\nC\0\xE9\xFF\x1Bp"s;
    while (s.size() < n) s += static_cast<char>(s.size() * 7);
    s.resize(n);
    return s;
}

struct Server {
    TestDir root;
    TestDir local;
    LocalFtpServer ftp;
    explicit Server(const std::string& fault = "none") : ftp(root.Path(), kUser, kPassword, fault) {}
};

TEST(FtpClient, PutsChecksRenamesListsGetsAndDeletesByteForByte) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    const std::string bytes = BinaryBytes(70000);
    std::string local = s.local.Write("0101.TRA", bytes);

    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    EXPECT_EQ(ftp.Host(), s.ftp.Host());

    ASSERT_TRUE(ftp.Put(local, "Data/0101.TRA.part").ok());  // the missing folder is made
    std::int64_t size = 0;
    ASSERT_TRUE(ftp.Size("Data/0101.TRA.part", size).ok());
    EXPECT_EQ(size, static_cast<std::int64_t>(bytes.size()));
    ASSERT_TRUE(ftp.Rename("Data/0101.TRA.part", "Data/0101.TRA").ok());
    EXPECT_EQ(s.root.Read("Data/0101.TRA"), bytes);
    EXPECT_FALSE(fs::exists(s.root / "Data/0101.TRA.part"));

    std::vector<std::string> names;
    ASSERT_TRUE(ftp.ListNames("Data", names).ok());
    EXPECT_EQ(names, std::vector<std::string>{"0101.TRA"});

    std::string temp;
    ASSERT_TRUE(ftp.GetToTemporary("Data/0101.TRA", s.local.Path(), temp).ok());
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(s.local.Path()));
    EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(s.local.Read(fs::path(temp).filename().string()), bytes);

    ASSERT_TRUE(ftp.Delete("Data/0101.TRA").ok());
    EXPECT_FALSE(fs::exists(s.root / "Data/0101.TRA"));
    bool exists = true;
    ASSERT_TRUE(ftp.Exists("Data/0101.TRA", exists).ok());
    EXPECT_FALSE(exists);
    // A refused DELE is no removal, and one question shown there (SIZE)
    // saying "not there" is no proof: it stays refused.
    EXPECT_EQ(ftp.Delete("Data/0101.TRA").status, FtpStatus::Refused);
    EXPECT_EQ(ftp.Size("Data/0101.TRA", size).status, FtpStatus::NotFound);
}

TEST(FtpClient, NamesWithBlanksHashesAndPercentsReachTheServerAsTheyAre) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    std::string local = s.local.Write("x", "payload");
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    for (std::string name : {"a b.txt", "c#d.txt", "e%20f.txt", "g?h;type=a.txt"}) {
        ASSERT_TRUE(ftp.Put(local, "In Box/" + name).ok()) << name;
        EXPECT_EQ(s.root.Read("In Box/" + name), "payload") << name;
        ASSERT_TRUE(ftp.Rename("In Box/" + name, "In Box/r " + name).ok()) << name;
        EXPECT_TRUE(ftp.Delete("In Box/r " + name).ok()) << name;
    }
    std::vector<std::string> names;
    ASSERT_TRUE(ftp.ListNames("In Box", names).ok());
    EXPECT_TRUE(names.empty());
}

TEST(FtpClient, NamesThatCouldEscapeTheFolderOrAddACommandAreRefused) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    s.root.Write("keep.txt", "kept");
    std::string local = s.local.Write("x", "payload");
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    for (std::string bad :
         {"../x", "Data/../keep.txt", "/keep.txt", "a//b", "x\r\nDELE keep.txt", "x\nDELE keep.txt", "", "."}) {
        EXPECT_EQ(ftp.Put(local, bad).status, FtpStatus::BadName) << bad;
        EXPECT_EQ(ftp.Delete(bad).status, FtpStatus::BadName) << bad;
        EXPECT_EQ(ftp.Rename("keep.txt", bad).status, FtpStatus::BadName) << bad;
    }
    EXPECT_EQ(s.root.Read("keep.txt"), "kept");

    for (std::string host : {"evil.example/x", "user@host", "host:0", "host:99999", "host:21x", "-x", " h"}) {
        FtpClient h(Account({host}), std::stop_token());
        EXPECT_EQ(h.Connect().status, FtpStatus::BadName) << host;
    }
}

TEST(FtpClient, PrimaryHostDownOrRefusingTheLoginGivesWayToTheAlternate) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    ClosedPort down;
    LocalFtpServer wrongAccount(s.root.Path(), "someone", "else");
    ASSERT_TRUE(wrongAccount.Running());

    struct Case {
        std::vector<std::string> hosts;
        FtpStatus status;
        std::string host;
    } cases[] = {
        {{DownHost(down), s.ftp.Host()}, FtpStatus::Ok, s.ftp.Host()},
        {{wrongAccount.Host(), s.ftp.Host()}, FtpStatus::Ok, s.ftp.Host()},
        {{"", s.ftp.Host()}, FtpStatus::Ok, s.ftp.Host()},
        {{s.ftp.Host(), DownHost(down)}, FtpStatus::Ok, s.ftp.Host()},
        {{DownHost(down)}, FtpStatus::Unreachable, ""},
        {{DownHost(down), wrongAccount.Host()}, FtpStatus::LoginRefused, ""},
        {{}, FtpStatus::NotConnected, ""},
    };
    for (const auto& c : cases) {
        FtpClient ftp(Account(c.hosts), std::stop_token());
        FtpResult r = ftp.Connect();
        EXPECT_EQ(r.status, c.status) << r.text;
        EXPECT_EQ(ftp.Host(), c.host);
        EXPECT_EQ(r.text.find(kPassword), std::string::npos) << r.text;
    }

    FtpClient never(Account({s.ftp.Host()}), std::stop_token());
    std::vector<std::string> names;
    EXPECT_EQ(never.ListNames("", names).status, FtpStatus::NotConnected);
    EXPECT_FALSE(fs::exists(s.root / "x"));
}

TEST(FtpClient, ARenameNeverReplacesAFileAlreadyThere) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    s.root.Write("Data/0101.TRA", "sent by the other register");
    std::string local = s.local.Write("x", "ours");
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    ASSERT_TRUE(ftp.Put(local, "Data/0101.TRA.part").ok());
    EXPECT_EQ(ftp.Rename("Data/0101.TRA.part", "Data/0101.TRA").status, FtpStatus::Taken);
    EXPECT_EQ(s.root.Read("Data/0101.TRA"), "sent by the other register");
    EXPECT_EQ(s.root.Read("Data/0101.TRA.part"), "ours");
    // A refused RNFR says "not there" only once RNFR has answered 350 for a
    // file known there in the folder (and another question agrees).
    EXPECT_EQ(ftp.Rename("Data/none", "Data/other").status, FtpStatus::Refused);
    ASSERT_TRUE(ftp.Rename("Data/0101.TRA.part", "Data/0102.TRA").ok());
    EXPECT_EQ(s.root.Read("Data/0102.TRA"), "ours");
    EXPECT_EQ(ftp.Rename("Data/none", "Data/other").status, FtpStatus::NotFound);
}

TEST(FtpClient, ListsEveryNameOfALargeFolder) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    for (int i = 0; i < 150; ++i) s.root.Write("Files/F" + std::to_string(1000 + i) + ".PRC", "x");
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::vector<std::string> names;
    ASSERT_TRUE(ftp.ListNames("Files", names).ok());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 150u);
    EXPECT_EQ(names.front(), "F1000.PRC");
    EXPECT_EQ(names.back(), "F1149.PRC");
    EXPECT_EQ(ftp.ListNames("Nowhere", names).status, FtpStatus::NotFound);
    EXPECT_TRUE(names.empty());
}

TEST(FtpClient, AFetchThatFailsLeavesNoLocalFile) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::string temp = "unchanged";
    EXPECT_EQ(ftp.GetToTemporary("Files/missing.PRC", s.local.Path(), temp).status, FtpStatus::NotFound);
    EXPECT_EQ(temp, "");
    EXPECT_TRUE(fs::is_empty(s.local.Path()));
    s.root.Write("Files/there.PRC", "x");
    EXPECT_EQ(ftp.GetToTemporary("Files/there.PRC", s.local / "no such folder", temp).status, FtpStatus::LocalFile);
}

// A fetch given a most number of bytes stops once more have come, leaves
// nothing behind, and the client goes on; one within it arrives whole.
TEST(FtpClient, AFetchPastItsMostBytesStopsAndLeavesNoLocalFile) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    const std::string bytes = BinaryBytes(200000);
    s.root.Write("Files/big.PRD", bytes);
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::string temp = "unchanged";
    const FtpResult over = ftp.GetToTemporary("Files/big.PRD", s.local.Path(), temp, 199999);
    EXPECT_EQ(over.status, FtpStatus::TooLarge);
    EXPECT_EQ(over.text, "get \"Files/big.PRD\": more than the 199999 bytes it may take came");
    EXPECT_EQ(temp, "");
    EXPECT_TRUE(fs::is_empty(s.local.Path()));
    ASSERT_TRUE(ftp.GetToTemporary("Files/big.PRD", s.local.Path(), temp, 200000).ok());
    EXPECT_EQ(s.local.Read(fs::path(temp).filename().string()), bytes);
}

// What the server does wrong, and what the client reports.
TEST(FtpClient, UploadFaultsAreReportedNeverTakenForSuccess) {
    struct Case {
        const char* fault;
        FtpStatus status;
        double maxSeconds;
    } cases[] = {
        {"stor-refused", FtpStatus::Refused, 2},
        {"drop-upload", FtpStatus::Failed, 2},
        // Bounded by the low-speed and reply time-outs (about 8 s here), far
        // below the minutes an unguarded stall takes.
        {"stall", FtpStatus::TimedOut, 15},
    };
    for (const auto& c : cases) {
        Server s(c.fault);
        ASSERT_TRUE(s.ftp.Running()) << c.fault;
        std::string local = s.local.Write("big", BinaryBytes(3 << 20));
        FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
        ASSERT_TRUE(ftp.Connect().ok()) << c.fault;
        auto start = std::chrono::steady_clock::now();
        FtpResult r = ftp.Put(local, "Data/big.part");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, c.status) << c.fault << ": " << r.text;
        EXPECT_LT(seconds, c.maxSeconds) << c.fault;
        EXPECT_NE(r.text, "") << c.fault;
    }
}

TEST(FtpClient, AServerThatKeepsFewerBytesIsCaughtBySize) {
    Server s("short-store");
    ASSERT_TRUE(s.ftp.Running());
    std::string local = s.local.Write("f", BinaryBytes(10000));
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    ASSERT_TRUE(ftp.Put(local, "f.part").ok());  // the server says it has it all
    std::int64_t size = 0;
    ASSERT_TRUE(ftp.Size("f.part", size).ok());
    EXPECT_EQ(size, 5000);
}

TEST(FtpClient, AfterADroppedConnectionTheNextOperationConnectsAgain) {
    Server s("drop-upload");
    ASSERT_TRUE(s.ftp.Running());
    std::string big = s.local.Write("big", BinaryBytes(1 << 20));
    std::string small = s.local.Write("small", "small");
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    EXPECT_FALSE(ftp.Put(big, "big.part").ok());
    ASSERT_TRUE(ftp.Put(small, "small.part").ok());
    EXPECT_EQ(s.root.Read("small.part"), "small");
}

TEST(FtpClient, TheStopEndsATransfer) {
    Server s("stall");
    ASSERT_TRUE(s.ftp.Running());
    std::string local = s.local.Write("big", BinaryBytes(3 << 20));
    FtpAccount account = Account({s.ftp.Host()});
    account.lowSpeedTimeS = 30;  // only the stop can end it in time
    std::stop_source cancel;
    FtpClient ftp(account, cancel.get_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.request_stop();
    });
    auto start = std::chrono::steady_clock::now();
    FtpResult r = ftp.Put(local, "big.part");
    raiser.join();
    EXPECT_EQ(r.status, FtpStatus::Cancelled) << r.text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A server whose log (logins and what it reports) is kept, with the number
// of logins it saw.
struct LoggedServer {
    TestDir root, local;
    std::string logPath = root.Path() + "-server.log";
    std::unique_ptr<LocalFtpServer> ftp;
    explicit LoggedServer(const std::string& fault = "none") {
        ::setenv("FTP_LOG", logPath.c_str(), 1);
        ftp = std::make_unique<LocalFtpServer>(root.Path(), kUser, kPassword, fault);
        ::unsetenv("FTP_LOG");
    }
    std::string Log() const {
        std::ifstream in(logPath);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int Logins() const {
        const std::string log = Log();
        int n = 0;
        for (auto p = log.find("logged in."); p != std::string::npos; p = log.find("logged in.", p + 1)) ++n;
        return n;
    }
};

// A refused MKD, RMD, DELE or RNFR is an answer, not a broken line: the
// control connection stays (one login), and the result carries the
// server's own words; a file of the connection's own beside the names
// shows their 550 means "not there" (RNFR's, once it has renamed one).
TEST(FtpClient, ARefusedCommandKeepsTheConnectionAndGivesTheServersWords) {
    LoggedServer s;
    ASSERT_TRUE(s.ftp->Running());
    fs::create_directories(s.root / "upload-lock-12091030");
    FtpClient ftp(Account({s.ftp->Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    ASSERT_TRUE(ftp.Put(s.local.Write("own", "own"), "own.part").ok());
    const FtpResult made = ftp.MakeFolder("upload-lock-12091030");
    EXPECT_EQ(made.status, FtpStatus::Refused);
    EXPECT_NE(made.text.find("\"550 File exists.\""), std::string::npos) << made.text;
    const FtpResult removed = ftp.RemoveFolder("upload-lock-12091031");
    EXPECT_EQ(removed.status, FtpStatus::Refused);
    EXPECT_NE(removed.text.find("550 No such file or directory."), std::string::npos) << removed.text;
    EXPECT_EQ(ftp.Delete("none.TRA").status, FtpStatus::NotFound);
    EXPECT_EQ(ftp.Rename("none.part", "none.TRA").status, FtpStatus::Refused);
    ASSERT_TRUE(ftp.Rename("own.part", "own2.part").ok());
    EXPECT_EQ(ftp.Rename("none.part", "none.TRA").status, FtpStatus::NotFound);
    EXPECT_TRUE(ftp.MakeFolder("upload-lock-12091031").ok());
    EXPECT_TRUE(fs::is_directory(s.root / "upload-lock-12091031"));
    EXPECT_TRUE(ftp.RemoveFolder("upload-lock-12091031").ok());
    EXPECT_FALSE(fs::exists(s.root / "upload-lock-12091031"));
    EXPECT_EQ(s.Logins(), 1) << s.Log();
}

// A 550 to SIZE of a file that is there (a permission or disk error), on a
// connection where SIZE has told no size of a file known there, is never
// taken for "not there": the name's own question decides (asked of a
// server without MLST, which Exists would ask first).
TEST(FtpClient, ASizeRefusedForAFileThatIsThereIsNotTakenForAMissingFile) {
    for (const char* path : {"12091030.TRA", "Data/12091030.TRA"}) {
        SCOPED_TRACE(path);
        LoggedServer sizeServer("size-550:1"), existsServer("size-550:1,no-mlst");
        for (LoggedServer* s : {&sizeServer, &existsServer}) {
            ASSERT_TRUE(s->ftp->Running());
            s->root.Write(path, "sent\r\n");
        }
        FtpClient sized(Account({sizeServer.ftp->Host()}), std::stop_token());
        ASSERT_TRUE(sized.Connect().ok());
        std::int64_t size = 0;
        const FtpResult r = sized.Size(path, size);
        EXPECT_EQ(r.status, FtpStatus::Refused) << r.text;
        EXPECT_NE(r.text.find("\"550 Could not get file size.\""), std::string::npos) << r.text;
        EXPECT_NE(sizeServer.Log().find("SIZE refused"), std::string::npos);
        ASSERT_TRUE(sized.Size(path, size).ok());  // answered this time
        EXPECT_EQ(size, 6);

        FtpClient asked(Account({existsServer.ftp->Host()}), std::stop_token());
        ASSERT_TRUE(asked.Connect().ok());
        bool there = false;
        ASSERT_TRUE(asked.Exists(path, there).ok());
        EXPECT_TRUE(there);
        EXPECT_NE(existsServer.Log().find("SIZE refused"), std::string::npos);
        // A file that is not there is still told as such, once SIZE has
        // told the size of a file stored beside it.
        const std::string missing = std::string(path) + ".part";
        const std::string own = (fs::path(path).parent_path() / "own.part").string();
        ASSERT_TRUE(asked.Put(existsServer.local.Write("own", "own"), own).ok());
        ASSERT_TRUE(asked.Size(own, size).ok());
        ASSERT_TRUE(asked.Exists(missing, there).ok());
        EXPECT_FALSE(there);
        EXPECT_EQ(asked.Size(missing, size).status, FtpStatus::NotFound);
    }
}

// Whether a name is there is read from the whole listing, however far past
// the listing cap it comes, for a file and a folder alike.
TEST(FtpClient, ANameIsLookedForInTheWholeListingPastTheCap) {
    Server s("no-mlsd");
    Server machine;
    for (Server* server : {&s, &machine}) {
        SCOPED_TRACE(server == &s ? "plain names" : "machine listing");
        ASSERT_TRUE(server->ftp.Running());
        for (int i = 0; i < 40; ++i) server->root.Write("Data/" + std::to_string(1000 + i) + ".TRA", "x");
        fs::create_directories(server->root / "Data/upload-lock-12091030");
        FtpAccount account = Account({server->ftp.Host()});
        account.listingCap = 3;
        FtpClient ftp(account, std::stop_token());
        ASSERT_TRUE(ftp.Connect().ok());
        for (const char* name : {"Data/1000.TRA", "Data/1039.TRA", "Data/upload-lock-12091030"}) {
            bool listed = false;
            ASSERT_TRUE(ftp.Listed(name, listed).ok()) << name;
            EXPECT_TRUE(listed) << name;
        }
        bool listed = true;
        ASSERT_TRUE(ftp.Listed("Data/1040.TRA", listed).ok());
        EXPECT_FALSE(listed);
        EXPECT_EQ(ftp.Listed("None/1000.TRA", listed).status, FtpStatus::Refused);
    }
}

// A server with `fault` whose commands are logged, holding in its login
// folder and in Data/ `files` files A1000.TRA, A1001.TRA... ("x" each) and
// the lock folder upload-lock-12091030.
struct FolderServer {
    TestDir root, local;
    std::string commandLog = root.Path() + "-commands.log";
    std::unique_ptr<LocalFtpServer> ftp;
    FolderServer(const char* fault, int files) {
        ::setenv("FTP_COMMAND_LOG", commandLog.c_str(), 1);
        ftp = std::make_unique<LocalFtpServer>(root.Path(), kUser, kPassword, fault);
        ::unsetenv("FTP_COMMAND_LOG");
        for (const std::string folder : {"", "Data/"}) {
            for (int i = 0; i < files; ++i) root.Write(folder + "A" + std::to_string(1000 + i) + ".TRA", "x");
            fs::create_directories(root / (folder + "upload-lock-12091030"));
        }
    }
    // The commands the server was sent, in order, without their times (a
    // listing keeps its name, so a bare MLSD, LIST or NLST lists a whole
    // folder).
    std::vector<std::string> Commands() const {
        std::ifstream in(commandLog);
        std::vector<std::string> commands;
        for (std::string line; std::getline(in, line);) commands.push_back(line.substr(line.find(' ') + 1));
        return commands;
    }
};

// Whether a name is there is asked of that name, never read from a listing
// the server may have cut: a server that lists a folder's first names only
// still tells of a file or a lock folder past them, with its facts (MLST) or,
// without those, a step into the folder (CWD) and a listing of the name
// alone, each shown by a file the connection stored and a lock it made in
// the folder, as a session has. No listing of the folder is asked for, so
// the question costs the same however full the folder is.
TEST(FtpClient, WhetherANameIsThereIsAskedOfThatNameNotReadFromACutListing) {
    for (const char* fault : {"none", "list-cap:3", "no-mlst", "list-cap:3,no-mlst"}) {
        SCOPED_TRACE(fault);
        FolderServer server(fault, 40);
        ASSERT_TRUE(server.ftp->Running());
        const TestDir &root = server.root, &local = server.local;
        FtpClient ftp(Account({server.ftp->Host()}), std::stop_token());
        ASSERT_TRUE(ftp.Connect().ok());
        // A file's name asked as a file, a folder's as a folder.
        auto ask = [&ftp](const std::string& name, bool& there) {
            return name.find("upload-lock") == std::string::npos ? ftp.Exists(name, there)
                                                                 : ftp.FolderThere(name, there);
        };
        const std::string own = local.Write("own.TRA", "own\r\n");
        for (const std::string folder : {"", "Data/"}) {
            ASSERT_TRUE(ftp.Put(own, folder + "own.TRA.part").ok());
            ASSERT_TRUE(ftp.MakeFolder(folder + "upload-lock-12091035").ok());
        }
        for (const std::string folder : {"", "Data/"}) {
            for (const std::string name : {"A1000.TRA", "A1039.TRA", "upload-lock-12091030"}) {
                bool there = false;
                const FtpResult r = ask(folder + name, there);
                ASSERT_TRUE(r.ok()) << folder + name << ": " << r.text;
                EXPECT_TRUE(there) << folder + name;
            }
            for (const std::string name : {"A1040.TRA", "upload-lock-12091031"}) {
                bool there = true;
                const FtpResult r = ask(folder + name, there);
                ASSERT_TRUE(r.ok()) << folder + name << ": " << r.text;
                EXPECT_FALSE(there) << folder + name;
            }
        }
        // A rename onto a free name and one onto a taken name.
        const std::string up = local.Write("up.TRA", "new\r\n");
        ASSERT_TRUE(ftp.Put(up, "up.TRA.part").ok());
        EXPECT_TRUE(ftp.Rename("up.TRA.part", "12091030.TRA").ok());
        EXPECT_EQ(root.Read("12091030.TRA"), "new\r\n");
        ASSERT_TRUE(ftp.Put(up, "up.TRA.part").ok());
        EXPECT_EQ(ftp.Rename("up.TRA.part", "A1039.TRA").status, FtpStatus::Taken);
        EXPECT_EQ(root.Read("A1039.TRA"), "x");

        std::vector<std::string> listings;
        for (const std::string& command : server.Commands()) {
            // A listing without a name is one of the whole folder.
            if (command == "MLSD" || command == "LIST" || command == "NLST") listings.push_back(command);
        }
        EXPECT_TRUE(listings.empty()) << listings.size() << " listing(s) of a whole folder, the first " << listings[0];
    }
}

// A server that answers 550 to every MLST (its administrator denies the
// command) or lists its folder for NLST of any name: neither answer is read
// as more than it says. A name there is told there from any question; a
// name not there is never told there, and told absent only in a folder
// where the connection has stored a file whose size SIZE told (before that,
// nothing sure: a failure); a 550 to MLST is not taken for "not there", and
// MLST is asked once for each kind of name in each folder.
TEST(FtpClient, AnAnswerTheServerGivesEveryNameIsNotReadAsNotThere) {
    for (const char* fault : {"mlst-550", "no-mlst,nlst-folder", "mlst-550,nlst-folder"}) {
        SCOPED_TRACE(fault);
        FolderServer server(fault, 5);
        ASSERT_TRUE(server.ftp->Running());
        const TestDir &root = server.root, &local = server.local;
        FtpClient ftp(Account({server.ftp->Host()}), std::stop_token());
        ASSERT_TRUE(ftp.Connect().ok());
        const std::string up = local.Write("up.TRA", "new\r\n");
        // Before any file of the connection, and after one stored and sized.
        for (const char* when : {"nothing stored", "a file stored"}) {
            SCOPED_TRACE(when);
            for (const std::string folder : {"", "Data/"}) {
                struct Case {
                    std::string name;
                    bool folder, there;
                } cases[] = {{"A1000.TRA", false, true},
                             {"A1004.TRA", false, true},
                             {"A1040.TRA", false, false},
                             {"upload-lock-12091030", true, true},
                             {"upload-lock-12091031", true, false}};
                for (const Case& c : cases) {
                    bool there = !c.there;
                    const std::string name = folder + c.name;
                    const FtpResult r = c.folder ? ftp.FolderThere(name, there) : ftp.Exists(name, there);
                    const bool shown = !c.folder && folder.empty() && std::string(when) == "a file stored";
                    if (c.there || shown) {
                        ASSERT_TRUE(r.ok()) << name << ": " << r.text;
                        EXPECT_EQ(there, c.there) << name;
                    } else {
                        EXPECT_FALSE(r.ok() && there) << name;
                    }
                }
            }
            ASSERT_TRUE(ftp.Put(up, "up.TRA.part").ok());
            std::int64_t size = 0;
            ASSERT_TRUE(ftp.Size("up.TRA.part", size).ok());
            EXPECT_EQ(size, 5);
        }
        EXPECT_EQ(ftp.Rename("up.TRA.part", "A1003.TRA").status, FtpStatus::Taken);
        EXPECT_TRUE(ftp.Rename("up.TRA.part", "12091030.TRA").ok());
        EXPECT_EQ(root.Read("12091030.TRA"), "new\r\n");
        EXPECT_EQ(root.Read("A1003.TRA"), "x");

        int mlst = 0;
        for (const std::string& command : server.Commands())
            if (command == "MLST") ++mlst;
        // Once for each kind of name in each folder: a 550 for a name
        // another question shows there says the server will not tell.
        EXPECT_LE(mlst, 4);
    }
}

// A server that answers MLST for some names only: for the login folder and
// for no name in it (its administrator denies MLST inside it), or for
// folders and for no file. Its 550 is no "not there" for a name MLST has not
// answered alike in that folder: a taken final name is never renamed over,
// a lock folder there is told from one that is not, and a free name is still
// told free once a question has said "there" of the file just stored.
TEST(FtpClient, AnAnswerGivenForSomeNamesOnlyIsNotReadAsNotThereForOthers) {
    for (const char* fault : {"mlst-login-only", "mlst-folders-only", "mlst-login-only,no-size"}) {
        SCOPED_TRACE(fault);
        FolderServer server(fault, 5);
        ASSERT_TRUE(server.ftp->Running());
        const TestDir &root = server.root, &local = server.local;
        FtpClient ftp(Account({server.ftp->Host()}), std::stop_token());
        ASSERT_TRUE(ftp.Connect().ok());
        const std::string up = local.Write("up.TRA", "new\r\n");
        for (const std::string folder : {"", "Data/"}) {
            SCOPED_TRACE(folder);
            // Nothing of the connection's own in the folder yet: a name
            // there is told there, and nothing is taken as not there.
            bool there = false;
            FtpResult r = ftp.Exists(folder + "A1002.TRA", there);
            ASSERT_TRUE(r.ok()) << r.text;
            EXPECT_TRUE(there);
            r = ftp.Exists(folder + "A1040.TRA", there);
            EXPECT_FALSE(r.ok() && !there) << "a name taken for absent before any question was shown";
            ASSERT_TRUE(ftp.FolderThere(folder + "upload-lock-12091030", there).ok());
            EXPECT_TRUE(there);

            ASSERT_TRUE(ftp.Put(up, folder + "up.TRA.part").ok());
            std::int64_t size = 0;
            r = ftp.Size(folder + "up.TRA.part", size, true);
            ASSERT_TRUE(r.ok()) << r.text;
            EXPECT_EQ(size, 5);
            r = ftp.Rename(folder + "up.TRA.part", folder + "A1003.TRA");
            EXPECT_EQ(r.status, FtpStatus::Taken) << r.text;
            EXPECT_EQ(root.Read(folder + "A1003.TRA"), "x");
            r = ftp.Exists(folder + "A1040.TRA", there);
            ASSERT_TRUE(r.ok()) << r.text;
            EXPECT_FALSE(there);
            r = ftp.Rename(folder + "up.TRA.part", folder + "12091030.TRA");
            ASSERT_TRUE(r.ok()) << r.text;
            EXPECT_EQ(root.Read(folder + "12091030.TRA"), "new\r\n");
        }
        // A lock made on the connection shows how the server answers for
        // folders beside it.
        ASSERT_TRUE(ftp.MakeFolder("upload-lock-12091031").ok());
        bool there = false;
        FtpResult r = ftp.FolderThere("upload-lock-12091030", there);
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_TRUE(there);
        r = ftp.FolderThere("upload-lock-12091032", there);
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_FALSE(there);
    }
}

// An account that may not delete (every DELE refused): a refused DELE is
// no removal. With MLST shown for the folder and then refused once (the
// 550 it gives a name not there) right after the DELE, the file is still
// told there, not gone; only a file two shown questions say is not there
// (taken away meanwhile) is NotFound.
TEST(FtpClient, ARefusedDeleteIsNoRemovalUnlessTwoShownQuestionsSayTheFileIsGone) {
    Server s("deny:DELE,deny:MLST:2");
    ASSERT_TRUE(s.ftp.Running());
    FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    ASSERT_TRUE(ftp.PutBytes("proof\r\n", "a-proof.part").ok());
    ASSERT_TRUE(ftp.PutBytes("proof\r\n", "b-proof.part").ok());
    bool there = false;
    ASSERT_TRUE(ftp.Exists("a-proof.part", there).ok());  // MLST shown for files here
    ASSERT_TRUE(there);
    FtpResult r = ftp.Delete("b-proof.part");  // the MLST after it refused once
    EXPECT_EQ(r.status, FtpStatus::Refused) << r.text;
    EXPECT_TRUE(fs::exists(s.root / "b-proof.part"));
    // Taken away by the server's side: two shown questions say so.
    fs::remove(s.root / "b-proof.part");
    r = ftp.Delete("b-proof.part");
    EXPECT_EQ(r.status, FtpStatus::NotFound) << r.text;
    // A folder whose RMD is refused likewise: gone only on two answers.
    ASSERT_TRUE(ftp.MakeFolder("upload-lock-12091030").ok());
    ASSERT_TRUE(ftp.MakeFolder("upload-lock-12091031").ok());
    bool gone = true;
    r = ftp.FolderGone("upload-lock-12091031", gone);
    EXPECT_TRUE(r.ok()) << r.text;
    EXPECT_FALSE(gone);
    fs::remove(s.root / "upload-lock-12091031");
    r = ftp.FolderGone("upload-lock-12091031", gone);
    EXPECT_TRUE(r.ok()) << r.text;
    EXPECT_TRUE(gone);
}

// A login folder of other files on a server that denies MLST inside it: the
// size of a name not there (a leftover's temporary taken away) is asked of
// that name only; the folder is never listed for it.
TEST(FtpClient, TheSizeOfANameIsNeverSettledByListingItsFolder) {
    TestDir root, logs;
    for (int i = 0; i < 50; ++i) root.Write("A" + std::to_string(1000 + i) + ".TXT", "x");
    const std::string commandLog = logs / "commands";
    ::setenv("FTP_COMMAND_LOG", commandLog.c_str(), 1);
    LocalFtpServer server(root.Path(), kUser, kPassword, "mlst-login-only");
    ::unsetenv("FTP_COMMAND_LOG");
    ASSERT_TRUE(server.Running());
    FtpClient ftp(Account({server.Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::int64_t size = -1;
    const FtpResult r = ftp.Size("1234567-12091030.TRA.part", size, true);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.status, FtpStatus::NotFound) << "one answer of a question not shown here: " << r.text;
    const std::string log = logs.Read("commands");
    for (const char* listing : {" MLSD\n", " LIST\n", " NLST\n"}) {
        EXPECT_EQ(log.find(listing), std::string::npos) << "the folder listed:\n" << log;
    }
}

// A server without MLST that does not know SIZE (502): the size of a file
// put (the register's own) is read from the listing of its name, and whether a final name is
// there from the listing of that name alone, shown by the file just stored.
TEST(FtpClient, WithoutMlstAndSizeAFileStillReachesAFreeNameAndNeverATakenOne) {
    FolderServer server("no-size,no-mlst", 5);
    ASSERT_TRUE(server.ftp->Running());
    FtpClient ftp(Account({server.ftp->Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    const std::string up = server.local.Write("up.TRA", "new\r\n");
    ASSERT_TRUE(ftp.Put(up, "Data/up.TRA.part").ok());
    std::int64_t size = 0;
    FtpResult r = ftp.Size("Data/up.TRA.part", size, true);
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(size, 5);
    r = ftp.Rename("Data/up.TRA.part", "Data/A1001.TRA");
    EXPECT_EQ(r.status, FtpStatus::Taken) << r.text;
    r = ftp.Rename("Data/up.TRA.part", "Data/12091030.TRA");
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(server.root.Read("Data/12091030.TRA"), "new\r\n");
    EXPECT_EQ(server.root.Read("Data/A1001.TRA"), "x");
}

// A listing line longer than the client keeps (4,090 "x" then
// "/A.TXT.OLD") is never read as the name its cut end would show.
TEST(FtpClient, AnOverlongListingLineIsNeverReadCutShort) {
    FolderServer server("no-size,no-mlst,nlst-overlong", 0);
    ASSERT_TRUE(server.ftp->Running());
    FtpClient ftp(Account({server.ftp->Host()}), std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::vector<std::string> names;
    ASSERT_TRUE(ftp.ListNames("", names).ok());
    for (const std::string& name : names) {
        EXPECT_NE(name, "A.TXT");
        EXPECT_LE(name.size(), 4096u);
    }
    bool there = false;
    const FtpResult r = ftp.Exists("A.TXT", there);
    EXPECT_FALSE(r.ok() && there) << "A.TXT read from a line cut short";
    EXPECT_FALSE(fs::exists(server.root / "A.TXT"));
}

// The session's deadline counts from the client's start, whatever logins
// come between.
TEST(FtpClient, TheSessionDeadlineIsNotRenewedByALoginAgain) {
    Server s;
    ASSERT_TRUE(s.ftp.Running());
    FtpAccount account = Account({s.ftp.Host()});
    account.sessionDeadlineS = 1;
    FtpClient ftp(account, std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ftp.Disconnect();
    const FtpResult again = ftp.Connect();
    EXPECT_EQ(again.status, FtpStatus::TimedOut);
    EXPECT_NE(again.text.find("the longest a session may take, 1 s"), std::string::npos) << again.text;
}

// A server silent after the login: the first operation waits its reply
// time, every later one (a new login included) is not begun.
TEST(FtpClient, AfterAServerWentSilentNoFurtherOperationIsBegun) {
    LoggedServer s("silent-after-login");
    ASSERT_TRUE(s.ftp->Running());
    FtpAccount account = Account({s.ftp->Host()});
    account.responseTimeoutS = 1;
    FtpClient ftp(account, std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    std::int64_t size = 0;
    EXPECT_EQ(ftp.Size("12091030.TRA", size).status, FtpStatus::TimedOut);
    EXPECT_EQ(ftp.Stopped(), "the server stopped answering");
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> names;
    const FtpResult listed = ftp.ListNames("Files", names);
    EXPECT_EQ(listed.status, FtpStatus::TimedOut);
    EXPECT_EQ(listed.text, "list \"Files\": not begun: the server stopped answering");
    EXPECT_EQ(ftp.Connect().status, FtpStatus::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(s.Logins(), 1) << s.Log();
}

// The program ends during a session: its cancel flag, raised from another
// thread, ends the operation under way however the server holds it (a
// reply that never comes, a file trickled at 100 bytes a second), leaves
// no partial file, and no later operation is begun. The client then goes
// without waiting for the server's goodbye.
TEST(FtpClient, TheCancelFlagEndsAnOperationTheServerHolds) {
    struct Case {
        const char* fault;
        bool fetch;  // a file fetched; else a size asked
    };
    for (const Case& c : {Case{"silent-after-login", false}, Case{"trickle-get:100", true}}) {
        SCOPED_TRACE(c.fault);
        Server s(c.fault);
        ASSERT_TRUE(s.ftp.Running());
        s.root.Write("1234567.PRD", BinaryBytes(50000));
        FtpAccount account = Account({s.ftp.Host()});
        account.responseTimeoutS = 20;
        account.lowSpeedBytesPerSecond = 10;
        account.lowSpeedTimeS = 20;
        std::stop_source cancel;
        auto ftp = std::make_unique<FtpClient>(account, cancel.get_token());
        ASSERT_TRUE(ftp->Connect().ok());
        std::thread quit([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel.request_stop();
        });
        std::string temp;
        std::int64_t size = 0;
        const FtpResult r = c.fetch ? ftp->GetToTemporary("1234567.PRD", s.local.Path(), temp)
                                    : ftp->Size("1234567.PRD", size);
        quit.join();
        EXPECT_EQ(r.status, FtpStatus::Cancelled) << r.text;
        EXPECT_TRUE(fs::is_empty(s.local.Path()));
        std::vector<std::string> names;
        const FtpResult later = ftp->ListNames("", names);
        EXPECT_EQ(later.status, FtpStatus::Cancelled);
        EXPECT_EQ(later.text, "list: not begun: cancelled");
        ftp.reset();
    }
}

}  // namespace
}  // namespace tarvo

namespace tarvo {
namespace {

// A self-signed certificate for 127.0.0.1, made for the test.
bool MakeCertificate(const TestDir& dir) {
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                          "subjectAltName=IP:127.0.0.1 -keyout '" +
                          (dir / "key.pem") + "' -out '" + (dir / "cert.pem") + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The login over TLS (a whole session over TLS is in the session's tests).
TEST(FtpClient, OverTlsTheServerMustProveItselfAndTheLoginNeverGoesInClear) {
    TestDir root, certs;
    ASSERT_TRUE(MakeCertificate(certs));
    LocalFtpServer server(root.Path(), kUser, kPassword, "tls", {certs / "cert.pem", certs / "key.pem"});
    ASSERT_TRUE(server.Running());
    LocalFtpServer clearServer(root.Path(), kUser, kPassword);
    ASSERT_TRUE(clearServer.Running());

    FtpAccount trusted = Account({server.Host()});
    trusted.tls = true;
    trusted.caFile = certs / "cert.pem";
    FtpClient ftp(trusted, std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());

    FtpAccount unknown = trusted;
    unknown.caFile = certs / "key.pem";  // not the server's certificate
    FtpClient untrusting(unknown, std::stop_token());
    EXPECT_FALSE(untrusting.Connect().ok());

    FtpAccount noTls = trusted;
    noTls.hosts = {clearServer.Host()};
    FtpClient refusing(noTls, std::stop_token());
    FtpResult r = refusing.Connect();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.text.find(kPassword), std::string::npos);
}

long PeakMemoryKb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A listing of a million names (14 MB of names, 38 MB as a machine listing)
// is cut at the cap and the rest only counted: the client's memory does not
// grow with the listing.
TEST(FtpClient, AHugeListingIsCutAtTheCapWithoutBeingHeld) {
    Server s("huge-list:1000000");
    ASSERT_TRUE(s.ftp.Running());
    FtpAccount account = Account({s.ftp.Host()});
    account.listingCap = 3000;
    FtpClient ftp(account, std::stop_token());
    ASSERT_TRUE(ftp.Connect().ok());
    const long before = PeakMemoryKb();

    std::vector<std::string> names;
    FtpResult r = ftp.ListNames("", names);
    ASSERT_TRUE(r.ok()) << r.text;
    ASSERT_EQ(names.size(), 3000u);
    EXPECT_EQ(names.front(), "N0000000.TXT");
    EXPECT_EQ(names.back(), "N0002999.TXT");
    EXPECT_EQ(ftp.ListingLeft(), 997000u);

    colItem items;
    r = ftp.ListFiles("", items);
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(items.Count(), 3000u);
    EXPECT_EQ(ftp.ListingLeft(), 997000u);
    EXPECT_LT(PeakMemoryKb() - before, 8 * 1024) << "the listing was held";

    // A folder within the cap is listed whole.
    Server small;
    for (int i = 0; i < 40; ++i) small.root.Write("f" + std::to_string(i), "x");
    account.hosts = {small.ftp.Host()};
    account.listingCap = 40;
    FtpClient whole(account, std::stop_token());
    ASSERT_TRUE(whole.Connect().ok());
    ASSERT_TRUE(whole.ListNames("", names).ok());
    EXPECT_EQ(names.size(), 40u);
    EXPECT_EQ(whole.ListingLeft(), 0u);
}

// The listing the downloads read: every name with its attribute word, a
// folder told from a file, from the machine listing or, where the server does
// not know it, from the plain names.
TEST(FtpClient, ListsEachFileWithItsAttributesAndFallsBackToTheNames) {
    for (const std::string fault : {"none", "no-mlsd"}) {
        SCOPED_TRACE(fault);
        Server s(fault);
        ASSERT_TRUE(s.ftp.Running());
        s.root.Write("Files/1234567.SET", "100 REG01\r\n");
        s.root.Write("Files/a b;c.PRD", "x");
        fs::create_directories(s.root / "Files/1234567.CSH");
        FtpClient ftp(Account({s.ftp.Host()}), std::stop_token());
        ASSERT_TRUE(ftp.Connect().ok());
        colItem items;
        items.Add("left from before", 0);
        ASSERT_TRUE(ftp.ListFiles("Files", items).ok());
        ASSERT_EQ(items.Count(), 3u);
        EXPECT_EQ(items.Item("left from before"), nullptr);
        const bool machine = fault == "none";
        ASSERT_NE(items.Item("1234567.SET"), nullptr);
        EXPECT_EQ(items.Item("1234567.SET")->Value(), clsItem::kNormal);
        ASSERT_NE(items.Item("a b;c.PRD"), nullptr);
        EXPECT_EQ(items.Item("a b;c.PRD")->Value(), clsItem::kNormal);
        ASSERT_NE(items.Item("1234567.CSH"), nullptr);
        EXPECT_EQ(items.Item("1234567.CSH")->Directory(), machine);
        EXPECT_EQ(ftp.ListFiles("Nowhere", items).status, FtpStatus::NotFound);
        EXPECT_EQ(items.Count(), 0u);
    }
}

TEST(FtpClient, AMachineListingLineGivesItsNameAndAttributes) {
    struct Case {
        const char* line;
        bool listed;
        const char* name;
        std::uint32_t attributes;
    } cases[] = {
        {"type=file;size=12;modify=20261209103000;perm=adfrw; 1234567.PRD", true, "1234567.PRD", clsItem::kNormal},
        {"Type=File;Perm=r; read only.SET", true, "read only.SET", clsItem::kNormal | clsItem::kReadOnly},
        {"type=dir;perm=flcdmpe; Archive", true, "Archive", clsItem::kDirectory},
        {"type=cdir;perm=el; .", false, "", 0},
        {"type=pdir;perm=el; ..", false, "", 0},
        {"type=file;size=3; a;b c.txt", true, "a;b c.txt", clsItem::kNormal},
        {"type=file;size=3; /Files/x.CLI", true, "x.CLI", clsItem::kNormal},
        {"size=3; no type given", true, "no type given", clsItem::kNormal},
        {"type=file;size=3;", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string name;
        std::uint32_t attributes = 0;
        ASSERT_EQ(Ftp_ParseMachineLine(c.line, name, attributes), c.listed);
        if (!c.listed) continue;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(attributes, c.attributes);
    }
}

}  // namespace
}  // namespace tarvo
