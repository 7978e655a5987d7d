// Uploads an earlier session left on the server (put and not renamed, or
// renamed with the reply lost) settled by the next session from proofs it
// makes itself: a record is flagged sent only when its file is shown on the
// server, one refusal of one question is never read as "not there", and a
// leftover whose final file the back office took never holds back the later
// records of its kind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/constants.h"
#include "data/comm_state.h"
#include "data/log.h"
#include "data/work_file.h"
#include "log_events.h"
#include "test_ftp.h"
#include "test_net.h"
#include "transfer/backoffice_session.h"
#include "transfer/outbox.h"
#include "transfer/session_window.h"
#include "transfer/upload_fixture.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace upload_fixture;

const char kUser[] = "store12";
const char kPassword[] = "s3cr:t@x";

// A kind of records and its working file: the file, its record length and
// the column of the sent flag.
struct Kind {
    const char* ext;
    const char* file;
    int length;
    std::size_t flagColumn;
};
const Kind kKinds[] = {{"NWC", ".NWC", 500, 1}, {"NWP", ".NWP", 300, 1}, {"TRA", ".INV", 150, 9},
                       {"ACC", ".ACT", 60, 14}, {"PHY", ".PHY", 20, 18}, {"ADJ", ".ADJ", 90, 9},
                       {"PUR", ".PUR", 300, 9}};

// How a line of record `n` of the kind begins in its upload file.
std::string Key(const std::string& ext, int n) {
    const std::string d = std::to_string(n);
    if (ext == "NWC") return "4000" + d;
    if (ext == "NWP") return "NP-" + d;
    if (ext == "ACC") return "20261209090" + d;
    if (ext == "PHY") return "100" + d;
    return "000000" + d;  // sales, adjustments and purchases: the document's number
}

class LeftoverTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        gComm = CommState{};
        gConstants.servers = ServerValues{};
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
    }
    void TearDown() override {
        gConstants.servers = ServerValues{};
        UploadTest::TearDown();
    }

    // A server with an empty login folder (but the folder the downloads
    // come from), a register with nothing sent nor in the outbox, and
    // record 2 of each kind of `kinds` unsent.
    void Reset(const std::vector<std::string>& kinds) {
        fs::remove_all(server.Path());
        fs::create_directories(server / "Files");
        fs::remove_all(taken.Path());
        fs::create_directories(taken.Path());
        // The outbox and the upload files built from it.
        for (const char* file : {".OUT", ".NWC", ".NWP", ".TRA", ".ACC", ".PHY", ".ADJ", ".PUR", ".STT", "-send.LOG"})
            fs::remove(gConstants.paths.gFilesPath + file);
        for (const Kind& k : kKinds) {
            fs::remove(gConstants.paths.gDataPath + k.file);
            for (const char* detail : {".DTL", ".PAY", ".ADD", ".PUL"}) fs::remove(gConstants.paths.gDataPath + detail);
        }
        Data_CloseAll(gData);
        for (const std::string& ext : kinds) Add(ext, 2);
        Data_CloseAll(gData);
    }

    // Appends record `n` (unsent) of the kind, and the lines its document
    // has, to the working files, the records there kept as they are.
    void Add(const std::string& ext, int n) {
        const std::string d = std::to_string(n), number = "000000" + d;
        Data_CloseAll(gData);
        if (ext == "NWC")
            Append(".NWC", 500, Fixed(498, {{1, "0"}, {3, Key(ext, n)}, {11, "New Client"}, {478, "1001"}}));
        if (ext == "NWP") Append(".NWP", 300, Fixed(298, {{1, "0"}, {3, Key(ext, n)}, {43, "Tea"}}));
        if (ext == "ACC") Append(".ACT", 60, Key(ext, n) + "D0        00000007100      " + std::string(9, ' '));
        if (ext == "PHY") Append(".PHY", 20, Fixed(18, {{1, Key(ext, n)}, {9, "12"}, {18, "0"}}));
        if (ext == "TRA") {
            Append(".INV", 150, Header(number, '0', "C100"));
            Append(".DTL", 90, Line(number, 1, "1003", "PLAIN", "1", d, ""));
        }
        if (ext == "ADJ") {
            Append(".ADJ", 90,
                   Fixed(88, {{1, number},
                              {9, "0"},
                              {11, "20261209"},
                              {19, "1430"},
                              {23, "00000007"},
                              {31, "00000009"},
                              {39, "8"},
                              {40, "-12.5"},
                              {49, "broken"}}));
            Append(".ADD", 80,
                   Fixed(78, {{1, number}, {8, "001"}, {11, "1001"}, {19, "KEY"}, {39, "-2"}, {47, "broken"}}));
        }
        if (ext == "PUR") {
            Append(".PUR", 300, Fixed(298, {{1, number}, {9, "0"}, {11, "V100"}, {290, "1"}}));
            Append(".PUL", 90,
                   Fixed(88, {{1, number},
                              {8, "001"},
                              {11, "1001"},
                              {19, "KEY"},
                              {39, "12"},
                              {48, "4.99"},
                              {57, "2.5"},
                              {66, "delivery"},
                              {86, "1"}}));
        }
    }
    void Append(const char* file, int length, const std::string& record) {
        std::vector<std::string> records;
        {
            WorkFile f;
            const std::string path = gConstants.paths.gDataPath + file;
            if (fs::exists(path)) {
                ASSERT_TRUE(f.Open(path, length));
                const auto count = static_cast<std::int64_t>(fs::file_size(path)) / length;
                for (std::int64_t r = 2; r <= count; ++r) records.push_back(f.Read(r));
            }
        }
        records.push_back(record);
        WriteFile(file, length, records);
    }
    // The sent flag of record `n` of the kind.
    char Flag(const std::string& ext, int n) {
        Data_CloseAll(gData);
        for (const Kind& k : kKinds) {
            if (k.ext != ext) continue;
            WorkFile f;
            if (!f.Open(gConstants.paths.gDataPath + k.file, k.length)) return '?';
            return f.Read(n).substr(k.flagColumn - 1, 1)[0];
        }
        return '?';
    }

    // How many of the kind's final files, on the server or taken by the
    // back office, hold a line of record `n`.
    int FilesHolding(const std::string& ext, int n) const {
        int files = 0;
        for (const std::string& folder : {server.Path(), taken.Path()}) {
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                if (!e.is_regular_file() || !name.ends_with("." + ext)) continue;
                std::ifstream in(e.path(), std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)), {});
                if (bytes.rfind(Key(ext, n), 0) == 0 || bytes.find("\n" + Key(ext, n)) != std::string::npos) ++files;
            }
        }
        return files;
    }
    // The back office reads the kind's final files and takes them away.
    void TakeFinalFiles(const std::string& ext) {
        for (const auto& e : fs::directory_iterator(server.Path()))
            if (e.is_regular_file() && e.path().filename().string().ends_with("." + ext))
                fs::rename(e.path(), taken / e.path().filename().string());
    }
    bool TemporaryOrFolderLeft() const {
        for (const auto& e : fs::directory_iterator(server.Path()))
            if (e.path().filename().string().ends_with(".part") || (e.is_directory() && e.path().filename() != "Files"))
                return true;
        return false;
    }
    int EntriesIn(OutboxState state) {
        Outbox o(dir / "Files/1234567.OUT");
        EXPECT_TRUE(o.Load(nullptr));
        int n = 0;
        for (const Kind& k : kKinds) {
            auto e = o.Find(k.ext);
            if (e && e->state == state) ++n;
        }
        return n;
    }

    std::unique_ptr<LocalFtpServer> StartServer(const std::string& fault) {
        ::setenv("FTP_LOG", serverLog.c_str(), 1);
        auto ftp = std::make_unique<LocalFtpServer>(server.Path(), kUser, kPassword, fault);
        ::unsetenv("FTP_LOG");
        gConstants.servers.gFtpHost = ftp->Host();
        return ftp;
    }
    std::string ServerLog() const {
        std::ifstream in(serverLog);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string ProgramLogText() const { return LogText(dir.Read("Files/1234567.LOG")); }
    CommResult Run(CommMode mode = CommMode::Full) {
        gConstants.servers.gFtpUser = kUser;
        gConstants.servers.gFtpPassword = kPassword;
        SessionSetup setup;
        setup.account.connectTimeoutMs = 2000;
        setup.account.responseTimeoutS = 5;
        setup.clock = &clock;
        setup.internet.url = internet.Url();
        setup.internet.connectTimeoutMs = 1000;
        setup.window = &window;
        BackOfficeSession session(setup, std::stop_token());
        const CommResult result = session.Run(mode, true);
        Data_CloseAll(gData);
        return result;
    }

    // Log mode (the program log alone, to Data/) on a server told `fault`,
    // which loses the reply to the first RNTO: the log's rename carried out
    // with its reply lost, then the file taken by the back office.
    void LeaveATakenLogLeftover(const std::string& fault) {
        Reset({});
        fs::create_directories(server / "Data");
        ProgramLog().Write(1, " a line before the first session");
        {
            auto ftp = StartServer(fault);
            ASSERT_TRUE(ftp->Running());
            Run(CommMode::Log);
        }
        ASSERT_NE(ServerLog().find("reply lost: RNTO"), std::string::npos) << ServerLog() << ProgramLogText();
        ASSERT_TRUE(fs::exists(server / "Data/12091030.LOG"));
        fs::rename(server / "Data/12091030.LOG", taken / "12091030.LOG");
    }

    TestDir server, taken, logs;  // the log out of the server's folders
    const std::string serverLog = logs / "server.log";
    LocalHttpServer internet{200};
    SessionWindow window;
};

// Session 1: every RNFR refused, so each of the seven kinds' uploads is left
// put under its temporary name. Session 2: the k-th SIZE of a file that is
// there answered 550 once, for every k of the session. No record is flagged
// sent that is on no server file; two sound sessions after, every record is
// on the server once and flagged.
TEST_F(LeftoverTest, OneSizeRefusedOnceWhileFinishingLeftoversFlagsNoRecordThatIsNotThere) {
    std::vector<std::string> all;
    for (const Kind& k : kKinds) all.push_back(k.ext);
    int swept = 0;
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE("SIZE of a file there no. " + std::to_string(n) + " refused");
        Reset(all);
        fs::remove(serverLog);
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
        {
            auto ftp = StartServer("rnfr-refused");
            ASSERT_TRUE(ftp->Running());
            EXPECT_EQ(Run(), CommResult::SendFailed);
        }
        ASSERT_EQ(EntriesIn(OutboxState::Put), 7) << dir.Read("Files/1234567.OUT");
        clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
        {
            auto ftp = StartServer("size-550:" + std::to_string(n));
            ASSERT_TRUE(ftp->Running());
            Run();
        }
        for (const Kind& k : kKinds) {
            if (Flag(k.ext, 2) == '1') {
                EXPECT_EQ(FilesHolding(k.ext, 2), 1) << k.ext << " flagged, not on the server";
            }
        }
        // Past the session's last SIZE: every one was swept.
        if (ServerLog().find("SIZE refused") == std::string::npos) break;
        ++swept;
        auto ftp = StartServer("none");
        ASSERT_TRUE(ftp->Running());
        for (int minute : {32, 33}) {
            clock.Set(LocalTime{2026, 12, 9, 10, minute, 0});
            Run();
        }
        for (const Kind& k : kKinds) {
            EXPECT_EQ(FilesHolding(k.ext, 2), 1) << k.ext;
            EXPECT_EQ(Flag(k.ext, 2), '1') << k.ext;
        }
        EXPECT_FALSE(TemporaryOrFolderLeft());
    }
    // The seven temporaries and the checks of the puts and renames.
    EXPECT_GE(swept, 7);
}

// Session 1: the server refuses every rename (RNFR answered 550, or RNFR
// 350 then RNTO 550), so each kind's upload is left put under its
// temporary name; the server side then removes those temporaries (a
// cleaner of partial uploads). No rename was made, and the outbox says so:
// the next clean session puts each file again from the register's own,
// and every record of every kind reaches the server once, flagged; none is
// flagged that is on no server file.
TEST_F(LeftoverTest, TemporariesRemovedAfterRefusedRenamesArePutAgainAndEveryRecordArrivesOnce) {
    std::vector<std::string> all;
    for (const Kind& k : kKinds) all.push_back(k.ext);
    for (const char* refusal : {"rnfr-refused", "deny:RNTO"}) {
        SCOPED_TRACE(refusal);
        Reset(all);
        fs::remove(serverLog);
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
        {
            auto ftp = StartServer(refusal);
            ASSERT_TRUE(ftp->Running());
            EXPECT_EQ(Run(), CommResult::SendFailed);
        }
        ASSERT_EQ(EntriesIn(OutboxState::Put), 7) << dir.Read("Files/1234567.OUT");
        int removed = 0;
        for (const auto& e : fs::directory_iterator(server.Path()))
            if (e.path().filename().string().ends_with(".part")) {
                fs::remove(e.path());
                ++removed;
            }
        ASSERT_EQ(removed, 7);
        clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
        {
            auto ftp = StartServer("none");
            ASSERT_TRUE(ftp->Running());
            EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        }
        for (const Kind& k : kKinds) {
            EXPECT_EQ(FilesHolding(k.ext, 2), 1) << k.ext;
            EXPECT_EQ(Flag(k.ext, 2), '1') << k.ext;
        }
        EXPECT_EQ(EntriesIn(OutboxState::Put), 0);
        EXPECT_FALSE(TemporaryOrFolderLeft());
    }
}

// Session 1: the line drops while the register asks whether the first
// rename's final name is free (before any RNFR went out). The server side
// then removes the temporaries left (a cleaner of partial uploads). No
// rename was asked, and the outbox says so: the next clean session puts
// each file again, and every record of every kind reaches the server once,
// flagged; none is flagged that is on no server file.
TEST_F(LeftoverTest, ALineCutBeforeTheRenameWentOutLeavesNoRenameAskedAndEveryRecordArrivesOnce) {
    std::vector<std::string> all;
    for (const Kind& k : kKinds) all.push_back(k.ext);
    // A sound session first, its commands logged, to find the first
    // question of the first free-name check: the first command after the
    // first STOR naming the name its RNTO then goes to.
    const std::string commandLog = logs / "commands.log";
    std::vector<std::pair<std::string, std::string>> commands;
    {
        Reset(all);
        fs::remove(commandLog);
        ::setenv("FTP_COMMAND_LOG", commandLog.c_str(), 1);
        ::setenv("FTP_COMMAND_LOG_ARGS", "1", 1);
        auto ftp = StartServer("none");
        ::unsetenv("FTP_COMMAND_LOG");
        ::unsetenv("FTP_COMMAND_LOG_ARGS");
        ASSERT_TRUE(ftp->Running());
        ASSERT_EQ(Run(), CommResult::Done) << ProgramLogText();
        std::ifstream in(commandLog);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string at, command, arg;
            words >> at >> command;
            std::getline(words >> std::ws, arg);
            commands.emplace_back(command, arg);
        }
    }
    std::string finalName;
    for (const auto& [command, arg] : commands)
        if (command == "RNTO") {
            finalName = arg;
            break;
        }
    ASSERT_FALSE(finalName.empty());
    std::string cut;
    std::map<std::string, int> seen;
    for (const auto& [command, arg] : commands) {
        ++seen[command];
        if (command == "RNFR") break;
        if (arg == finalName || arg.ends_with("/" + finalName) || finalName.ends_with("/" + arg)) {
            cut = command + ":" + std::to_string(seen[command]);
            break;
        }
    }
    ASSERT_FALSE(cut.empty()) << "no question of " << finalName << " before the first RNFR";

    Reset(all);
    fs::remove(serverLog);
    clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
    {
        auto ftp = StartServer("reply-lost:" + cut);
        ASSERT_TRUE(ftp->Running());
        Run();
    }
    ASSERT_NE(ServerLog().find("reply lost"), std::string::npos) << ServerLog();
    for (const auto& e : fs::directory_iterator(server.Path()))
        if (e.path().filename().string().ends_with(".part")) fs::remove(e.path());
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    {
        auto ftp = StartServer("none");
        ASSERT_TRUE(ftp->Running());
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    }
    for (const Kind& k : kKinds) {
        EXPECT_EQ(FilesHolding(k.ext, 2), 1) << k.ext << " (the line cut at " << cut << ")";
        EXPECT_EQ(Flag(k.ext, 2), '1') << k.ext;
    }
    EXPECT_EQ(EntriesIn(OutboxState::Put), 0);
    EXPECT_FALSE(TemporaryOrFolderLeft());
}

// A rename of the sales carried out with its reply lost, the file taken by
// the back office; then in every session the server refuses to store the
// proof's name ("...TRA-proof.part": 452) while it stores every other name.
// The session's own files in that folder show the answers instead (another
// kind's upload, or the status file alone): the leftover is settled in the
// first session after, and the sales rung after the stop, and in each
// session since, reach the back office in the session after them, once,
// flagged.
TEST_F(LeftoverTest, ALeftoverWhoseProofIsRefusedIsSettledByTheSessionsOwnUploads) {
    for (const bool otherKind : {true, false}) {
        SCOPED_TRACE(otherKind ? "with the activity" : "the status file alone");
        Reset(otherKind ? std::vector<std::string>{"TRA", "ACC"} : std::vector<std::string>{"TRA"});
        fs::remove(serverLog);
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
        {
            auto ftp = StartServer("reply-lost:RNTO:1");
            ASSERT_TRUE(ftp->Running());
            Run();
        }
        ASSERT_NE(ServerLog().find("reply lost: RNTO"), std::string::npos) << ServerLog();
        ASSERT_EQ(FilesHolding("TRA", 2), 1);
        ASSERT_EQ(Flag("TRA", 2), '0');
        TakeFinalFiles("TRA");
        for (int session = 1; session <= 4; ++session) {
            SCOPED_TRACE("session " + std::to_string(session) + " after the stop");
            const int rung = 2 + session;
            Add("TRA", rung);
            if (otherKind) Add("ACC", rung);
            clock.Set(LocalTime{2026, 12, 9, 10, 30 + session, 0});
            {
                auto ftp = StartServer("stor-452:-proof.part");
                ASSERT_TRUE(ftp->Running());
                EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
            }
            for (int n = 2; n <= rung; ++n) {
                EXPECT_EQ(FilesHolding("TRA", n), 1) << "sale " << n;
                EXPECT_EQ(Flag("TRA", n), '1') << "sale " << n;
                if (otherKind) {
                    EXPECT_EQ(FilesHolding("ACC", n), 1) << "activity " << n;
                }
            }
            TakeFinalFiles("TRA");
            TakeFinalFiles("ACC");
            TakeFinalFiles("STT");
        }
        EXPECT_NE(ServerLog().find("STOR refused"), std::string::npos) << "no proof was asked: " << ServerLog();
        EXPECT_EQ(EntriesIn(OutboxState::Put), 0);
        EXPECT_FALSE(TemporaryOrFolderLeft());
    }
}

// Log mode (the program log alone, to Data/): the log's rename carried out
// with its reply lost, the file taken by the back office; then in every
// session the server refuses to store the proof's name while it stores every
// other name. No other file of the session goes to Data/ to show the
// answers, so the leftover cannot be settled there; the lines written since
// reach the back office all the same, in the first session after the stop,
// and in each session after, with nothing of the register's left there.
TEST_F(LeftoverTest, ALogLeftoverNothingCanSettleHoldsBackNoLineWrittenSince) {
    ASSERT_NO_FATAL_FAILURE(LeaveATakenLogLeftover("reply-lost:RNTO:1"));
    for (int session = 1; session <= 3; ++session) {
        SCOPED_TRACE("session " + std::to_string(session) + " after the stop");
        const std::string line = " a line written before session " + std::to_string(session) + " after the stop";
        ProgramLog().Write(1, line);
        clock.Set(LocalTime{2026, 12, 9, 10, 30 + session, 0});
        {
            auto ftp = StartServer("stor-452:-proof.part");
            ASSERT_TRUE(ftp->Running());
            Run(CommMode::Log);
        }
        bool delivered = false;
        for (const auto& e : fs::directory_iterator(server / "Data")) {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".part")) ADD_FAILURE() << name << " left";
            if (name.ends_with(".LOG") && server.Read("Data/" + name).find(line) != std::string::npos) delivered = true;
            if (name.ends_with(".LOG")) fs::rename(e.path(), taken / name);
        }
        EXPECT_TRUE(delivered) << ProgramLogText();
    }
    EXPECT_NE(ServerLog().find("STOR refused"), std::string::npos) << "no proof was asked: " << ServerLog();
    EXPECT_EQ(dir.Read("Files/1234567.OUT").find("?|"), std::string::npos) << dir.Read("Files/1234567.OUT");
}

// The server carries out a session's first rename and the line drops
// before its reply (the register cannot tell the rename from one refused);
// the back office takes the file before the next session. That session,
// the first after, settles the leftover (the records flagged, never sent
// again) and sends a record added after the stop: for each kind, the
// status file included.
TEST_F(LeftoverTest, ARenameWhoseReplyWasLostIsSettledByTheFirstSessionAfterWhateverItsKind) {
    std::vector<std::string> kinds;
    for (const Kind& k : kKinds) kinds.push_back(k.ext);
    kinds.push_back("STT");
    for (const std::string& ext : kinds) {
        SCOPED_TRACE(ext);
        const bool records = ext != "STT";
        Reset(records ? std::vector<std::string>{ext} : std::vector<std::string>{});
        fs::remove(serverLog);
        clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
        {
            auto ftp = StartServer("reply-lost:RNTO:1");
            ASSERT_TRUE(ftp->Running());
            Run();
        }
        const std::string lost = ServerLog();
        ASSERT_NE(lost.find("reply lost: RNTO"), std::string::npos) << lost;
        EXPECT_NE(lost.find("12091030." + ext, lost.find("reply lost: RNTO")), std::string::npos) << lost;
        if (records) {
            ASSERT_EQ(FilesHolding(ext, 2), 1);
            EXPECT_EQ(Flag(ext, 2), '0');
        }
        TakeFinalFiles(ext);
        if (records) Add(ext, 3);
        clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
        auto ftp = StartServer("none");
        ASSERT_TRUE(ftp->Running());
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
        if (records) {
            for (int n : {2, 3}) {
                EXPECT_EQ(FilesHolding(ext, n), 1) << "record " << n;
                EXPECT_EQ(Flag(ext, n), '1') << "record " << n;
            }
            EXPECT_EQ(EntriesIn(OutboxState::Put), 0);
        }
        EXPECT_FALSE(TemporaryOrFolderLeft());
    }
}

// The proof a session stores to settle a leftover, its removal refused
// (the server keeps it, and says so when asked): it stays named in the
// outbox, and the next session, with nothing left to settle, removes it.
TEST_F(LeftoverTest, AProofFileWhoseDeleteWasRefusedIsRemovedByTheNextSession) {
    Reset({"NWP"});
    {
        auto ftp = StartServer("reply-lost:RNTO:1");
        ASSERT_TRUE(ftp->Running());
        Run();
    }
    ASSERT_NE(ServerLog().find("reply lost: RNTO"), std::string::npos) << ServerLog();
    TakeFinalFiles("NWP");
    const std::string proof = "1234567-12091030.NWP-proof.part";
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    {
        auto ftp = StartServer("dele-refused");
        ASSERT_TRUE(ftp->Running());
        EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    }
    EXPECT_EQ(Flag("NWP", 2), '1');
    EXPECT_EQ(FilesHolding("NWP", 2), 1);
    ASSERT_TRUE(fs::exists(server / proof)) << "the server deleted the proof after all";
    EXPECT_NE(dir.Read("Files/1234567.OUT").find("?|" + proof + "\r\n"), std::string::npos)
        << dir.Read("Files/1234567.OUT");
    EXPECT_NE(ProgramLogText().find("a proof file was left on the server"), std::string::npos) << ProgramLogText();

    clock.Set(LocalTime{2026, 12, 9, 10, 32, 0});
    auto ftp = StartServer("none");
    ASSERT_TRUE(ftp->Running());
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_FALSE(fs::exists(server / proof));
    EXPECT_FALSE(TemporaryOrFolderLeft());
    EXPECT_EQ(dir.Read("Files/1234567.OUT").find("?|"), std::string::npos) << dir.Read("Files/1234567.OUT");
    EXPECT_EQ(FilesHolding("NWP", 2), 1);
}

// Session 1: the rename refused, the upload left put under its temporary
// name, which is then cut short on the server. The upload file is no longer
// the one built (its records were built again), so session 2 gives the
// temporary up; the account may not delete. The temporary stays named for removal while it is on the server,
// and the session after removes it; the record goes once.
TEST_F(LeftoverTest, ATemporaryGivenUpWithItsDeleteRefusedStaysNamedUntilItIsGone) {
    Reset({"NWP"});
    {
        auto ftp = StartServer("rnfr-refused");
        ASSERT_TRUE(ftp->Running());
        EXPECT_EQ(Run(), CommResult::SendFailed);
    }
    const std::string temp = "1234567-12091030.NWP.part";
    ASSERT_TRUE(fs::exists(server / temp));
    // The temporary cut short on the server, and the upload file built again.
    fs::resize_file(server / temp, fs::file_size(server / temp) / 2);
    {
        std::ofstream grown(gConstants.paths.gFilesPath + ".NWP", std::ios::binary | std::ios::app);
        grown << "\r\n";
    }
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    {
        auto ftp = StartServer("dele-refused");
        ASSERT_TRUE(ftp->Running());
        Run();
    }
    ASSERT_TRUE(fs::exists(server / temp)) << "the server deleted the temporary after all";
    EXPECT_NE(dir.Read("Files/1234567.OUT").find("?|" + temp + "\r\n"), std::string::npos)
        << dir.Read("Files/1234567.OUT");

    clock.Set(LocalTime{2026, 12, 9, 10, 32, 0});
    auto ftp = StartServer("none");
    ASSERT_TRUE(ftp->Running());
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    EXPECT_FALSE(TemporaryOrFolderLeft());
    EXPECT_EQ(dir.Read("Files/1234567.OUT").find("?|"), std::string::npos) << dir.Read("Files/1234567.OUT");
    EXPECT_EQ(FilesHolding("NWP", 2), 1);
    EXPECT_EQ(Flag("NWP", 2), '1');
}

// What the register made on the server and the outbox no longer names:
// each proof file ("?|path") and lock folder ("+|name") there, with the
// outbox's bytes.
std::string MadeAndForgotten(const std::string& root, const std::string& outbox) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string path = fs::relative(e.path(), root).generic_string();
        const std::string name = e.path().filename().string();
        std::string line;
        if (e.is_regular_file() && name.ends_with("-proof.part")) line = "?|" + path + "\r\n";
        if (e.is_directory() && name.rfind("upload-lock-", 0) == 0) line = "+|" + path + "\r\n";
        if (!line.empty() && outbox.find(line) == std::string::npos) out += path + " is on the server, not named\n";
    }
    return out.empty() ? out : out + "the outbox:\n" + outbox;
}

// An account that may neither delete nor remove folders (every DELE and RMD
// refused, the files and folders kept), and one question (MLST, then SIZE)
// refused once at every point of the two sessions after a lost rename
// reply, each of which stores a proof file and makes a lock: after each
// session, every proof file and lock of the register's on the server is
// still named in the outbox (a refusal is no removal, and one "not there"
// no proof of one). A sound session after removes them all, names none, and
// every record is on the server once and flagged.
TEST_F(LeftoverTest, NothingTheRegisterMadeIsForgottenWhileItIsOnTheServerThoughItsRemovalIsRefused) {
    for (const std::string question : {"MLST", "SIZE"}) {
        int swept = 0;
        for (int n = 1; n <= 60; ++n) {
            SCOPED_TRACE(question + " no. " + std::to_string(n) + " refused");
            Reset({"NWP"});
            fs::remove(serverLog);
            clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
            {
                auto ftp = StartServer("reply-lost:RNTO:1");
                ASSERT_TRUE(ftp->Running());
                Run();
            }
            ASSERT_NE(ServerLog().find("reply lost: RNTO"), std::string::npos) << ServerLog();
            TakeFinalFiles("NWP");
            Add("NWP", 3);
            {
                auto ftp = StartServer("deny:DELE,deny:RMD,deny:" + question + ":" + std::to_string(n));
                ASSERT_TRUE(ftp->Running());
                for (int minute : {31, 32}) {
                    clock.Set(LocalTime{2026, 12, 9, 10, minute, 0});
                    Run();
                    EXPECT_EQ(MadeAndForgotten(server.Path(), dir.Read("Files/1234567.OUT")), "")
                        << "after the session at 10:" << minute;
                    if (minute == 31) Add("NWP", 4);
                }
            }
            // Past the two sessions' last such question: every one was swept.
            if (ServerLog().find(question + " denied") == std::string::npos) break;
            ++swept;
            auto ftp = StartServer("none");
            ASSERT_TRUE(ftp->Running());
            clock.Set(LocalTime{2026, 12, 9, 10, 33, 0});
            EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
            const std::string outbox = dir.Read("Files/1234567.OUT");
            EXPECT_EQ(outbox.find("?|"), std::string::npos) << outbox;
            EXPECT_EQ(outbox.find("+|"), std::string::npos) << outbox;
            EXPECT_FALSE(TemporaryOrFolderLeft());
            for (int r : {2, 3, 4}) {
                EXPECT_EQ(FilesHolding("NWP", r), 1) << "record " << r;
                EXPECT_EQ(Flag("NWP", r), '1') << "record " << r;
            }
            if (HasFailure()) return;
        }
        EXPECT_GE(swept, 4) << question;
    }
}

// A login folder of many other files the back office keeps, on a server
// that denies MLST inside it: the first session after a lost rename reply
// settles the leftover by asking of its names (and of a proof file of its
// own), and never lists the login folder to do so.
TEST_F(LeftoverTest, ALeftoverInAFolderOfManyFilesIsSettledWithoutListingTheFolder) {
    Reset({"NWP"});
    for (int i = 0; i < 300; ++i) server.Write("A" + std::to_string(1000000 + i) + ".TXT", "");
    {
        auto ftp = StartServer("mlst-login-only,reply-lost:RNTO:1");
        ASSERT_TRUE(ftp->Running());
        Run();
    }
    ASSERT_NE(ServerLog().find("reply lost: RNTO"), std::string::npos) << ServerLog();
    TakeFinalFiles("NWP");
    Add("NWP", 3);
    const std::string commandLog = logs / "commands.log";
    ::setenv("FTP_COMMAND_LOG", commandLog.c_str(), 1);
    ::setenv("FTP_COMMAND_LOG_ARGS", "1", 1);
    auto ftp = StartServer("mlst-login-only");
    ::unsetenv("FTP_COMMAND_LOG");
    ::unsetenv("FTP_COMMAND_LOG_ARGS");
    ASSERT_TRUE(ftp->Running());
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    EXPECT_EQ(Run(), CommResult::Done) << ProgramLogText();
    for (int r : {2, 3}) {
        EXPECT_EQ(FilesHolding("NWP", r), 1) << "record " << r;
        EXPECT_EQ(Flag("NWP", r), '1') << "record " << r;
    }
    // Each listing of the login folder: one sent while the session stands
    // there (the login folder, or back in it by "CWD /"), naming no file.
    std::ifstream in(commandLog);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    std::istringstream lines(log);
    bool inLogin = true;
    int listings = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string at, command, arg;
        words >> at >> command;
        std::getline(words >> std::ws, arg);
        if (command == "CWD") inLogin = arg == "/" || arg.empty();
        if (command == "CDUP") inLogin = true;
        if ((command == "MLSD" || command == "LIST" || command == "NLST" || command == "STAT") && inLogin &&
            (arg.empty() || arg == "." || arg == "/" || arg.rfind("-", 0) == 0))
            ++listings;
    }
    EXPECT_EQ(listings, 0) << log;
}

// A drop box (nothing listed there, no facts asked: SIZE and RNFR alone
// answer): the program log's rename carried out with its reply lost, the
// file taken before the next session. That session settles the leftover
// (SIZE and the rename's own RNFR, each shown with a file of its own, say
// its temporary is gone), leaves nothing of its own there, and the lines
// written since go up with the session after.
TEST_F(LeftoverTest, ALostRenameReplyInADropBoxIsSettledBySizeAndTheRenamesOwnRnfr) {
    ASSERT_NO_FATAL_FAILURE(LeaveATakenLogLeftover("drop-box:Data,reply-lost:RNTO:1"));
    ProgramLog().Write(1, " a line after the stop");
    auto ftp = StartServer("drop-box:Data");
    ASSERT_TRUE(ftp->Running());
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    EXPECT_EQ(Run(CommMode::Log), CommResult::Done) << ProgramLogText();
    Outbox outbox(dir / "Files/1234567.OUT");
    ASSERT_TRUE(outbox.Load(nullptr));
    EXPECT_EQ(outbox.Pending(), 0);
    for (const auto& e : fs::directory_iterator(server / "Data")) ADD_FAILURE() << e.path() << " left";
    clock.Set(LocalTime{2026, 12, 9, 10, 32, 0});
    EXPECT_EQ(Run(CommMode::Log), CommResult::Done) << ProgramLogText();
    EXPECT_NE(LogText(server.Read("Data/12091032.LOG")).find("a line after the stop"), std::string::npos);
}

}  // namespace
}  // namespace tarvo
