// A seeded, randomized campaign over the real back-office session: each case
// draws a server (the test FTP server's faults: a question refused once or
// always, MLST or SIZE missing or refused inside a folder, a capped listing,
// a drop box, an account that may not make folders, a late rename for two
// registers on one account, one name refused every time: the proof's STOR)
// and a run of sessions of the register (the crash child), each with its own
// trouble, one or two at once: a question refused once or every time (a
// SIZE, a rename, a folder's removal, a DELE ...), a question of one
// temporary refused once or twice in a row, a reply lost after the server
// acted, a kill at a file-system call, a kill right after a command or after
// the server acted on one whose reply never came; between sessions records
// are added (sales, the journal, counts, stock-outs, purchases), the back
// office may take the files away (the temporaries too), a cleaner of partial
// uploads may remove every ".part" file; another register's files may stand
// under final names this one will give. Then two sessions with no trouble.
// After every session, every record of every kind by its identity: none at
// the back office more often than on the registers, none flagged sent and
// missing; no other register's file replaced; whatever of the register's
// stands on the server (a temporary, a proof, a lock) named in its outbox.
// After the last: every record there once and flagged sent, and nothing of
// the register's left on the server. A kill drawn past a session's last
// command stopped nothing and is not counted as one (the summary line says
// how many kills landed).
//
// The same seed draws the same cases. CI runs seed 20261209 for the count
// below, then the pinned cases below it; by hand any seed and count:
//   TARVO_CAMPAIGN_SEED=7 TARVO_CAMPAIGN_CASES=500
//     build/tests/tarvo_tests --gtest_filter='SessionCampaignTest.*'
// TARVO_CAMPAIGN_FIRST=i starts at case i; TARVO_CAMPAIGN_TRAIL=1 prints
// what the server got in each session of a case that held too;
// TARVO_CAMPAIGN_DRAWS=1 prints the cases drawn without running them. A failing case prints the lines
// that run it alone again (the seed and its number; or TARVO_CAMPAIGN_CASE,
// the case itself, which replays it whatever the test server has gained
// since), its draws (the server's faults of each session, where it was
// killed) and what broke.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/data_state.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "platform/codec.h"
#include "platform/identity_store.h"
#include "platform/program_lock.h"
#include "register/register_fixture.h"
#include "startup/startup_sequence.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"

extern char** environ;

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// The count CI runs, with the pinned cases: 30-40 s on a loaded shared
// 8-core machine.
constexpr int kCiCases = 16;
constexpr std::uint64_t kCiSeed = 20261209;

// Cases CI runs after the seed's, each the state one rule guards, kept as
// lines (the draws of a seed change as the campaign gains draws; these do
// not).
struct PinnedCase {
    const char* guards;
    const char* line;
};
const PinnedCase kPinned[] = {
    {"a leftover's SIZE refused twice and its listings once: one \"not there\" is no proof it is gone",
     "two=0 profile=mlst-folders-only foreign=- | records=adjustment+sale take=0 sweep=0 minute=0 "
     "faults=mlst-folders-only,reply-lost:RNFR:2 kill=none:0 clean=0 | records=sale take=0 sweep=0 minute=0 "
     "faults=mlst-folders-only,deny-name:SIZE:NWP.part:1-2,deny-name:NLST:NWP.part:1,deny-name:LIST:NWP.part:1 "
     "kill=none:0 clean=0 | records=- take=0 sweep=0 minute=1 faults=mlst-folders-only kill=none:0 clean=1 | "
     "records=- take=1 sweep=0 minute=1 faults=mlst-folders-only kill=none:0 clean=1"},
    {"a refused SIZE of a leftover, where SIZE has shown it answers, is no \"not there\"",
     "two=0 profile=none foreign=- | records=- take=0 sweep=0 minute=0 faults=reply-lost:RNFR:4 kill=none:0 clean=0 "
     "| records=sale take=0 sweep=0 minute=1 faults=deny-name:SIZE:ACC.part:1 kill=none:0 clean=0 | records=- "
     "take=0 sweep=0 minute=1 faults=none kill=none:0 clean=1 | records=- take=1 sweep=0 minute=1 faults=none "
     "kill=none:0 clean=1"},
    {"temporaries removed after their renames were refused: put again, not taken for renamed",
     "two=0 profile=none foreign=- | records=sale take=0 sweep=0 minute=0 faults=deny:RNFR kill=none:0 clean=0 | "
     "records=- take=0 sweep=1 minute=1 faults=none kill=none:0 clean=1 | records=- take=0 sweep=0 minute=2 "
     "faults=none kill=none:0 clean=1"},
    {"a proof whose DELE is refused stays named",
     "two=0 profile=none foreign=- | records=- take=0 sweep=0 minute=0 faults=reply-lost:RNTO:1 kill=none:0 clean=0 "
     "| records=- take=1 sweep=0 minute=1 faults=deny:DELE kill=none:0 clean=0 | records=- take=0 sweep=0 minute=2 "
     "faults=none kill=none:0 clean=1 | records=- take=0 sweep=0 minute=2 faults=none kill=none:0 clean=1"},
};

std::uint64_t EnvNumber(const char* name, std::uint64_t otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : otherwise;
}

// splitmix64: the same draws on every machine and library.
class Draw {
public:
    Draw(std::uint64_t seed, std::uint64_t index) : state_(seed * 0x9E3779B97F4A7C15ull + index) { Next(); }
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
    }

private:
    std::uint64_t state_;
};

// How the register's session ends, besides by itself.
enum class Kill { None, AtFileCall, AfterCommand, ReplyWithheld };

struct SessionPlan {
    std::vector<std::string> recordsBefore;  // crash child scenarios run before it
    // Before it the back office takes the files under final names (1), or
    // every file, the temporaries too (2).
    int takenBefore = 0;
    bool sweptBefore = false;  // a cleaner of partial uploads removes every ".part" file before it
    int minute = 0;            // after 10:30
    std::string faults;        // the server's, this session
    Kill kill = Kill::None;
    long killAt = 0;  // the file-system call, or the command after the login
    bool clean = false;
};

struct CasePlan {
    std::string profile;  // the server's own ways, every session
    bool twoRegisters = false;
    // Files another register left under final names this register may
    // give ("12091031.TRA"): never to be replaced.
    std::vector<std::string> foreign;
    std::vector<SessionPlan> sessions;

    // The case in one line, which TARVO_CAMPAIGN_CASE takes back (the
    // draws of a seed change as the test server gains faults; this does not).
    std::string Encode() const {
        std::string out =
            std::string("two=") + (twoRegisters ? "1" : "0") + " profile=" + (profile.empty() ? "none" : profile);
        std::string others;
        for (const std::string& f : foreign) others += (others.empty() ? "" : "+") + f;
        out += " foreign=" + (others.empty() ? "-" : others);
        for (const SessionPlan& s : sessions) {
            std::string records;
            for (const std::string& r : s.recordsBefore) records += (records.empty() ? "" : "+") + r;
            const char* kill = s.kill == Kill::AtFileCall      ? "fs:"
                               : s.kill == Kill::AfterCommand  ? "after:"
                               : s.kill == Kill::ReplyWithheld ? "held:"
                                                               : "none:";
            out += " | records=" + (records.empty() ? "-" : records) + " take=" + std::to_string(s.takenBefore) +
                   " sweep=" + (s.sweptBefore ? "1" : "0") + " minute=" + std::to_string(s.minute) +
                   " faults=" + s.faults + " kill=" + kill + std::to_string(s.killAt) +
                   " clean=" + (s.clean ? "1" : "0");
        }
        return out;
    }

    static std::vector<std::string> Split(const std::string& value) {
        std::vector<std::string> out;
        for (std::size_t p = 0; p <= value.size();) {
            const std::size_t plus = std::min(value.find('+', p), value.size());
            out.push_back(value.substr(p, plus - p));
            p = plus + 1;
        }
        return out;
    }

    static CasePlan Decode(const std::string& text) {
        CasePlan plan;
        std::istringstream in(text);
        SessionPlan* s = nullptr;
        for (std::string word; in >> word;) {
            if (word == "|") {
                plan.sessions.emplace_back();
                s = &plan.sessions.back();
                continue;
            }
            const std::string key = word.substr(0, word.find('=')), value = word.substr(word.find('=') + 1);
            if (!s) {
                if (key == "two") plan.twoRegisters = value == "1";
                if (key == "profile") plan.profile = value == "none" ? "" : value;
                if (key == "foreign" && value != "-") plan.foreign = Split(value);
                continue;
            }
            if (key == "records" && value != "-") s->recordsBefore = Split(value);
            if (key == "take") s->takenBefore = std::atoi(value.c_str());
            if (key == "sweep") s->sweptBefore = value == "1";
            if (key == "minute") s->minute = std::atoi(value.c_str());
            if (key == "faults") s->faults = value;
            if (key == "clean") s->clean = value == "1";
            if (key == "kill") {
                const std::string how = value.substr(0, value.find(':'));
                s->killAt = std::atol(value.c_str() + value.find(':') + 1);
                s->kill = how == "fs"      ? Kill::AtFileCall
                          : how == "after" ? Kill::AfterCommand
                          : how == "held"  ? Kill::ReplyWithheld
                                           : Kill::None;
            }
        }
        return plan;
    }

    std::string Describe() const {
        std::ostringstream out;
        out << "server: " << (profile.empty() ? "sound" : profile)
            << (twoRegisters ? "; a second register on the account, a session beside each" : "") << "\n";
        for (const std::string& f : foreign) out << "  another register's file there: " << f << "\n";
        int i = 0;
        for (const SessionPlan& s : sessions) {
            out << "  session " << ++i << " at 10:" << 30 + s.minute << (s.clean ? " (clean)" : "") << ":";
            for (const std::string& r : s.recordsBefore) out << " +" << r;
            if (s.takenBefore == 1) out << " [back office takes the files]";
            if (s.takenBefore == 2) out << " [back office takes every file, temporaries too]";
            if (s.sweptBefore) out << " [a cleaner removes the temporaries]";
            out << " faults=" << s.faults;
            if (s.kill == Kill::AtFileCall) out << " killed before file-system call " << s.killAt;
            if (s.kill == Kill::AfterCommand) out << " killed after command " << s.killAt << " past the login";
            if (s.kill == Kill::ReplyWithheld)
                out << " killed once command " << s.killAt << " past the login was carried out, its reply withheld";
            out << "\n";
        }
        return out.str();
    }
};

bool FixtureHas(const std::string& fault) {
    std::ifstream in(std::string(TARVO_FIXTURES) + "/ftp/ftp_server.py");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return text.find(fault) != std::string::npos;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out.empty() ? "none" : out;
}

CasePlan DrawCase(std::uint64_t seed, std::uint64_t index) {
    Draw d(seed, index);
    CasePlan plan;
    // The server's ways: one fault of its own (or none) and its modifiers.
    std::vector<std::string> own = {"", "", "", "", "", "", "no-size", "no-size", "mkd-refused"};
    if (FixtureHas("size-refused")) own.push_back("size-refused");
    std::string main = d.Pick(own);
    std::vector<std::string> modifiers;
    const std::string mlst =
        d.Pick(std::vector<std::string>{"", "", "no-mlst", "mlst-550", "mlst-login-only", "mlst-folders-only"});
    if (!mlst.empty()) modifiers.push_back(mlst);
    if (d.Chance(25)) modifiers.push_back("list-cap:" + std::to_string(d.Between(2, 12)));
    if (d.Chance(20)) modifiers.push_back("drop-box:Data");
    // SIZE denied (550), the size told by MLST or the listing only.
    if (main.empty() && d.Chance(10)) modifiers.push_back("deny:SIZE");
    if (d.Chance(10)) modifiers.push_back("nlst-folder");
    // An account without the folder right on a server that claims every
    // folder is there never proves the lock absent: it rightly sends nothing.
    if (main != "mkd-refused" && d.Chance(10)) modifiers.push_back("cwd-any");
    // One name refused every session, every other one stored: the proof a
    // session stores beside a leftover ("...-proof.part"), by a quota or a
    // pattern the administrator set.
    if (FixtureHas("stor-452:") && d.Chance(12))
        modifiers.push_back(d.Chance(50) ? "stor-452:-proof.part" : "deny-name:STOR:-proof.part");
    plan.twoRegisters = d.Chance(20);
    if (d.Chance(30)) {
        const std::vector<std::string> kinds = {"TRA", "TRA", "ACC", "NWC", "NWP", "PHY", "ADJ", "PUR", "STT"};
        for (int n = d.Between(1, 3); n > 0; --n) {
            const std::string name = "120910" + std::to_string(30 + d.Between(0, 3)) + "." + d.Pick(kinds);
            if (std::find(plan.foreign.begin(), plan.foreign.end(), name) == plan.foreign.end())
                plan.foreign.push_back(name);
        }
    }
    // Two registers on an account that may not make folders send without
    // the lock, as the log tells them, and one may rename over the other's
    // file of the same minute: no register can help that, so the pair is
    // drawn on accounts with the folder right only.
    if (plan.twoRegisters && (main.empty() || main == "mkd-refused")) main = "rnfr-delay:0.05";
    std::vector<std::string> profile = modifiers;
    if (!main.empty()) profile.insert(profile.begin(), main);
    plan.profile = profile.empty() ? "" : Join(profile);

    const bool replyLost = FixtureHas("reply-lost:");
    const bool oneName = FixtureHas("deny-name:");
    const std::vector<std::string> scenarios = {"sale", "sale", "opening", "count", "adjustment", "purchase"};
    const int troubled = d.Pick(std::vector<int>{1, 2, 2, 3});
    int minute = 0;
    // The leftovers of the session before: its renames refused (each kind
    // under its temporary name, no rename made), or the reply of one of its
    // RNFRs or RNTOs lost (that kind's rename asked, its answer never come);
    // the kind of that rename where the session is the first (every kind is
    // pending then, sent in the session's order).
    bool leftRefused = false, leftUnanswered = false;
    std::string leftKind;
    // A session before was stopped or lost a reply: a rename may have been
    // asked and its answer never come. A temporary gone after that is taken
    // for renamed (the back office may have taken the final file), so no
    // cleaner runs from then on: no register could tell its work from a
    // rename.
    bool unanswered = false;
    for (int i = 0; i < troubled + 2; ++i) {
        SessionPlan s;
        s.clean = i >= troubled;
        if (i <= troubled)
            for (int n = d.Between(0, 2); n > 0; --n) s.recordsBefore.push_back(d.Pick(scenarios));
        if (i > 0 && d.Chance(30)) s.takenBefore = d.Chance(30) && !unanswered ? 2 : 1;
        s.sweptBefore = i > 0 && !unanswered && d.Chance(leftRefused ? 50 : 15);
        if (i > 0 && d.Chance(75)) ++minute;
        s.minute = minute;
        std::vector<std::string> faults = profile;
        if (!s.clean) {
            // What the server or its keeper does to the leftovers of the
            // session before: removed before this session (a cleaner, or a
            // back office that takes every file), a question of them refused
            // once or twice in a row (a SIZE read as "not there"), the proof
            // files or the locks not removed.
            const bool onLeftovers = (leftRefused || leftUnanswered) && oneName && d.Chance(75);
            if (onLeftovers) {
                const std::string kind =
                    !leftKind.empty() ? leftKind : d.Pick(std::vector<std::string>{"TRA", "TRA", "ACC", "NWC", "NWP"});
                // Removed only where no rename may have been made.
                int what = unanswered ? d.Pick(std::vector<int>{2, 3, 4, 5, 5}) : d.Below(6);
                switch (what) {
                case 0: s.sweptBefore = true; break;
                case 1: s.takenBefore = 2; break;
                case 2:
                    // The journal's leftover after a sale stored in its
                    // folder, which shows SIZE answers there: its one
                    // refusal reads as "not there".
                    if (leftKind == "ACC") {
                        s.recordsBefore.push_back("sale");
                        faults.push_back("deny-name:SIZE:ACC.part:1");
                    } else {
                        faults.push_back("deny-name:SIZE:.part:1");
                    }
                    // The proof that refusal calls for not removed either.
                    if (d.Chance(50)) faults.push_back("deny:DELE" + std::string(d.Chance(50) ? "" : ":1"));
                    break;
                case 3:
                    // Its SIZE refused twice, its listings once: nothing the
                    // first questions say tells, and one refusal remains
                    // among the questions that settle it.
                    faults.push_back("deny-name:SIZE:" + kind + ".part:1-2");
                    faults.push_back("deny-name:NLST:" + kind + ".part:1");
                    faults.push_back("deny-name:LIST:" + kind + ".part:1");
                    break;
                case 4:
                    faults.push_back("deny-name:" + d.Pick(std::vector<std::string>{"MLST", "NLST", "LIST"}) + ":" +
                                     kind + ".part:1-2");
                    break;
                default:
                    faults.push_back(d.Pick(std::vector<std::string>{"deny:DELE", "deny:DELE", "deny:RMD"}));
                    // After a rename unanswered the back office takes the
                    // final file: the leftover calls for a proof, which is
                    // then not removed.
                    if (leftUnanswered) s.takenBefore = 1;
                }
            }
            // Every rename of this session refused, or the reply of an RNFR
            // or an RNTO lost.
            leftRefused = leftUnanswered = false;
            leftKind.clear();
            const int leave = d.Below(100);
            if (leave < 30) {
                leftRefused = true;
                faults.push_back(d.Chance(75) ? "deny:RNFR" : "deny:RNTO");
            } else if (leave < 55 && replyLost) {
                leftUnanswered = true;
                const int nth = d.Pick(std::vector<int>{1, 2, 3, 4, 4});
                faults.push_back("reply-lost:" + std::string(d.Chance(50) ? "RNFR" : "RNTO") + ":" +
                                 std::to_string(nth));
                if (i == 0 && !plan.twoRegisters)
                    leftKind = std::vector<std::string>{"NWC", "NWP", "TRA", "ACC"}[static_cast<std::size_t>(nth - 1)];
            }
            // The faults of this session (one, or two at once; the test
            // server's own faults only where the server has none): none, a
            // SIZE refused once, a question refused every time or once, a
            // reply lost after the server acted (the line dropped), a removal
            // refused, a question of one name refused once, by these weights.
            std::vector<std::string> questions = {"RNFR", "RNFR", "RNFR", "RNTO", "SIZE",
                                                  "SIZE", "MLST", "RMD",  "DELE", "STOR"};
            if (!plan.twoRegisters) questions.push_back("MKD");
            std::vector<int> kinds = {0, 1, 1, 2, 3, 3, 5, 5};
            if (replyLost) kinds.insert(kinds.end(), {4, 4});
            if (oneName) kinds.insert(kinds.end(), {6, 6});
            for (int slot = d.Chance(40) ? 2 : 1; slot > 0; --slot) {
                const int which = d.Pick(kinds);
                auto none = [&faults](const std::string& prefix) {
                    return std::none_of(faults.begin(), faults.end(),
                                        [&prefix](const std::string& f) { return f.rfind(prefix, 0) == 0; });
                };
                if (which == 1 && main.empty() && none("size-550:"))
                    faults.insert(faults.begin(), "size-550:" + std::to_string(d.Between(1, 16)));
                if (which == 2) {
                    const std::string q = d.Pick(questions);
                    leftRefused = leftRefused || q == "RNFR" || q == "RNTO";
                    faults.push_back("deny:" + q);
                }
                if (which == 3) faults.push_back("deny:" + d.Pick(questions) + ":" + std::to_string(d.Between(1, 8)));
                if (which == 4 && main.empty() && none("reply-lost:")) {
                    const std::string cmd =
                        d.Pick(std::vector<std::string>{"RNTO", "RNTO", "RNFR", "STOR", "DELE", "MKD", "RMD"});
                    faults.insert(faults.begin(), "reply-lost:" + cmd + ":" + std::to_string(d.Between(1, 6)));
                }
                // What the register made (a proof, a temporary, a lock) not
                // removed: every time or once.
                if (which == 5)
                    faults.push_back("deny:" + d.Pick(std::vector<std::string>{"DELE", "DELE", "RMD"}) +
                                     (d.Chance(50) ? "" : ":" + std::to_string(d.Between(1, 4))));
                // One question of the temporaries (or of one kind's) refused
                // once, or twice in a row: the refusal a permission or disk
                // error gives for one name, which reads as "not there".
                if (which == 6) {
                    const std::string cmd = d.Pick(std::vector<std::string>{"SIZE", "SIZE", "SIZE", "MLST", "NLST",
                                                                            "LIST", "RNFR", "DELE"});
                    const std::string name = d.Pick(std::vector<std::string>{
                        ".part", ".part", "TRA.part", "TRA.part", "ACC.part", "NWC.part", "PHY.part", "ADJ.part"});
                    const int nth = d.Between(1, 3);
                    faults.push_back("deny-name:" + cmd + ":" + name + ":" + std::to_string(nth) +
                                     (d.Chance(50) ? "-" + std::to_string(nth + 1) : ""));
                }
            }
            // Held replies stop the other register's session too. A session
            // on leftovers is mostly let finish, so that what it does with
            // them shows.
            const int kill = onLeftovers && d.Chance(70) ? 0 : d.Below(plan.twoRegisters ? 2 : 4);
            if (kill == 1) {
                s.kill = Kill::AtFileCall;
                s.killAt = d.Between(1, 160);
            } else if (kill == 2) {
                s.kill = Kill::AfterCommand;
                s.killAt = d.Between(1, 90);
                faults.push_back("hang-after:" + std::to_string(s.killAt));
            } else if (kill == 3) {
                s.kill = Kill::ReplyWithheld;
                s.killAt = d.Between(1, 90);
                faults.push_back("mute-at:" + std::to_string(s.killAt));
            }
            unanswered = unanswered || s.kill != Kill::None ||
                         std::any_of(faults.begin(), faults.end(),
                                     [](const std::string& f) { return f.rfind("reply-lost:", 0) == 0; });
        }
        s.faults = Join(faults);
        plan.sessions.push_back(s);
    }
    return plan;
}

struct Register {
    const char* terminal;
    std::string folder;
};

// Starts the crash child's `scenario` on `reg` with `extra` in its
// environment; its output goes to `outPath`.
pid_t StartChild(const Register& reg, const std::string& scenario, const std::vector<std::string>& extra,
                 const std::string& outPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0 && std::string(*e).rfind("TARVO_", 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string("TARVO_TERMINAL=") + reg.terminal);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string child = TARVO_CRASH_CHILD;
    std::vector<std::string> args = {child, scenario, reg.folder};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (outPath + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, child.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int WaitChild(pid_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ExitCode(status);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What names a record of each kind, read off the register's working record
// and off the line its upload holds, by the layouts of the files: the
// columns the line copies, the sent flag's column left out (a line holds the
// record as it was built).
struct KindLayout {
    const char* kind;
    // Record: the flag's column (from 0) and the spans of the identity.
    std::size_t flag;
    std::vector<std::pair<std::size_t, std::size_t>> record;
    // Upload line: the spans of the same bytes.
    std::vector<std::pair<std::size_t, std::size_t>> line;
};

// The invoice: its number and client; the journal: columns 1-13 and 15-25
// (14 the flag); a count: 1-17; a document: its header but the flag (column
// 9); a new client or product: the record from column 3.
const std::vector<KindLayout>& Layouts() {
    static const std::vector<KindLayout> layouts = {
        {"TRA", 8, {{0, 7}, {39, 8}}, {{0, 7}, {45, 8}}},
        {"ACC", 13, {{0, 13}, {14, 11}}, {{0, 24}}},
        {"PHY", 17, {{0, 17}}, {{0, 17}}},
        {"ADJ", 8, {{0, 8}, {9, 70}}, {{0, 8}, {9, 70}}},
        {"PUR", 8, {{0, 8}, {9, 289}}, {{0, 8}, {9, 289}}},
        {"NWC", 0, {{2, 494}}, {{0, 494}}},
        {"NWP", 0, {{2, 294}}, {{0, 294}}},
    };
    return layouts;
}

std::string Identity(std::string_view bytes, const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    std::string out;
    for (const auto& [from, n] : spans) {
        std::string part(from < bytes.size() ? bytes.substr(from, n) : std::string_view());
        part.resize(n, ' ');
        out += part;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
    return out;
}

// A register's records on file, every kind's, by identity: how many records
// of it and how many flagged sent.
using Tally = std::map<std::string, std::map<std::string, std::pair<int, int>>>;  // kind -> identity -> (n, flagged)

void Add(Tally& t, const KindLayout& layout, const std::string& rec) {
    auto& [n, flagged] = t[layout.kind][Identity(rec, layout.record)];
    ++n;
    if (rec.size() > layout.flag && rec[layout.flag] == '1') ++flagged;
}

const KindLayout& LayoutOf(const char* kind) {
    for (const KindLayout& l : Layouts())
        if (std::string(l.kind) == kind) return l;
    std::abort();
}

void RecordsOf(const Register& reg, Tally& t) {
    Data_CloseAll(gData);
    UseTerminalFolder(reg.folder, reg.terminal);
    auto each = [&](const char* kind, WorkFile& file, std::int64_t last) {
        for (std::int64_t k = 2; k <= last; ++k) Add(t, LayoutOf(kind), file.Read(k));
    };
    Open_FileInvoice();
    each("TRA", gData.invoices, gData.gLastInvoiceRecord);
    Open_FileActivity();
    each("ACC", gData.activity, gData.gLastActivityRecord);
    Open_FilePhysical();
    each("PHY", gData.physical, gData.gLastPhysicalRecord);
    Open_Fileadjustment();
    each("ADJ", gData.adjustments, gData.gLastAdjustmentRecord);
    Open_Filepurchase();
    each("PUR", gData.purchases, gData.gLastPurchaseRecord);
    Open_FileNewClient();
    each("NWC", gData.newFile, gData.gNewCount);
    Open_FileNewProduct();
    each("NWP", gData.newFile, gData.gNewCount);
    Data_CloseAll(gData);
}

// The names a register's outbox holds for what it made on the server (its
// temporaries, proof files and locks), read off the file's lines: an entry
// "kind|first|last|state|size|temporary|final|stamp", a lock "+|name", a
// proof "?|path".
std::vector<std::string> NamedOnServer(const Register& reg) {
    std::vector<std::string> names;
    std::istringstream in(ReadAll(reg.folder + "/Files/" + reg.terminal + ".OUT"));
    auto base = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        for (std::size_t p = 0; p <= line.size();) {
            const std::size_t bar = std::min(line.find('|', p), line.size());
            fields.push_back(line.substr(p, bar - p));
            p = bar + 1;
        }
        if (fields.size() == 2 && (fields[0] == "+" || fields[0] == "?")) names.push_back(base(fields[1]));
        if (fields.size() >= 8) names.push_back(base(fields[5]));
    }
    return names;
}

class SessionCampaignTest : public RegisterTest {
protected:
    void TearDown() override {
        Data_CloseAll(gData);
        RegisterTest::TearDown();
    }

    // The program's start on a register's folder after a kill, up to its
    // window: it clears what the stopped session left on the register.
    void StartOn(const Register& reg) {
        class QuietView : public StartupView {
        public:
            void ProgressLine(int, const std::string&) override {}
            void ShowForm() override {}
            void MessageBox(const std::string& text) override { said += text + "\n"; }
            std::string said;
        } view;
        std::ofstream(reg.folder + "/Tarvo.ini") << "[Tarvo]\nTerminalNumber=" << reg.terminal << "\n";
        const std::string set = reg.folder + "/Files/" + reg.terminal + ".SET";
        if (!fs::exists(set)) std::ofstream(set, std::ios::binary) << "100 REG01\r\n";
        Data_CloseAll(gData);
        IdentityStore identity{reg.folder};
        Decoder decoder;
        StartupContext ctx{std::stop_token()};  // never stopped
        ctx.programFolder = reg.folder;
        ctx.identity = &identity;
        ctx.view = &view;
        ctx.decoder = &decoder;
        if (StartupSequence(ctx) != StartupOutcome::OpenRegister)
            broke += "the start after the kill failed: " + view.said;
        ProgramFolder_Unlock();
        Data_CloseAll(gData);
    }

    // Records of both registers on the back office, by kind and identity:
    // on the server under a final name, or taken by the back office.
    void ServerRecords(std::map<std::string, std::map<std::string, int>>& there,
                       std::map<std::string, int>& foreign) const {
        auto read = [&](const std::string& folder) {
            if (!fs::exists(folder)) return;
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                if (!e.is_regular_file() || name.size() < 4 || name.ends_with(".part")) continue;
                const std::string kind = name.substr(name.size() - 3);
                const KindLayout* layout = nullptr;
                for (const KindLayout& l : Layouts())
                    if (kind == l.kind) layout = &l;
                const std::string bytes = ReadAll(e.path());
                for (std::size_t p = 0, end; (end = bytes.find("\r\n", p)) != std::string::npos; p = end + 2) {
                    const std::string line = bytes.substr(p, end - p);
                    if (line.rfind("FOREIGN ", 0) == 0)
                        foreign[line.substr(8)]++;
                    else if (layout)
                        there[kind][Identity(line, layout->line)]++;
                }
            }
        };
        read(root);
        read(root + "/Data");
        read(taken);
    }

    // The back office reads every final file and takes it away; with
    // `temporaries`, every ".part" file too (a drop that collects whatever
    // is there).
    void TakeFiles(bool temporaries) {
        fs::create_directories(taken);
        for (const std::string& folder : {root, root + "/Data"}) {
            if (!fs::exists(folder)) continue;
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                if (!e.is_regular_file() || (name.ends_with(".part") && !temporaries)) continue;
                fs::rename(e.path(), taken + "/" + std::to_string(++takenCount) + "-" + name);
            }
        }
    }

    // A cleaner of partial uploads removes every ".part" file on the server.
    void SweepTemporaries() {
        for (const std::string& folder : {root, root + "/Data", root + "/Files"}) {
            if (!fs::exists(folder)) continue;
            for (const auto& e : fs::directory_iterator(folder))
                if (e.is_regular_file() && e.path().filename().string().ends_with(".part")) fs::remove(e.path());
        }
    }

    // Every record of every kind by its identity: none at the back office
    // more often than the registers hold it, none flagged sent and not
    // there; at the end each there once and flagged sent, and nothing of the
    // registers' left on the server (a temporary, a proof, a lock). After
    // every session: whatever of a register's stands on the server is named
    // in its outbox, for a later session to remove.
    void Check(const std::vector<Register>& regs, const std::string& when, bool last) {
        std::map<std::string, std::map<std::string, int>> there;
        std::map<std::string, int> foreign;
        ServerRecords(there, foreign);
        Tally local;
        for (const Register& reg : regs) RecordsOf(reg, local);
        std::ostringstream out;
        for (const std::string& f : foreignFiles)
            if (foreign[f] != 1) out << "    another register's " << f << " replaced\n";
        for (const KindLayout& layout : Layouts()) {
            const std::string kind = layout.kind;
            // Shown by its first 40 bytes: a new client's identity is its whole record.
            auto shown = [&kind](const std::string& id) { return kind + " record \"" + id.substr(0, 40) + "\""; };
            for (const auto& [id, n] : there[kind]) {
                const auto mine = local[kind].find(id);
                const int records = mine == local[kind].end() ? 0 : mine->second.first;
                if (records == 0) out << "    " << shown(id) << " at the back office is on no register\n";
                if (records > 0 && n > records)
                    out << "    " << shown(id) << " at the back office " << n << " times, " << records
                        << " on the registers\n";
            }
            for (const auto& [id, tally] : local[kind]) {
                const auto [records, flagged] = tally;
                const int n = there[kind].count(id) ? there[kind].at(id) : 0;
                if (flagged > n)
                    out << "    " << shown(id) << " flagged sent " << flagged << " times, " << n << " there\n";
                if (last && n != records)
                    out << "    " << shown(id) << " at the back office " << n << " times, " << records
                        << " on the registers\n";
                // Delivered yet unflagged, it would go again.
                if (last && flagged != records) out << "    " << shown(id) << " not flagged sent\n";
            }
        }
        std::vector<std::string> named;
        for (const Register& reg : regs) {
            const std::vector<std::string> n = NamedOnServer(reg);
            named.insert(named.end(), n.begin(), n.end());
        }
        auto isNamed = [&named](const std::string& name) {
            return std::find(named.begin(), named.end(), name) != named.end();
        };
        for (const std::string& folder : {root, root + "/Data", root + "/Files"}) {
            if (!fs::exists(folder)) continue;
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                const bool lock = e.is_directory() && name.rfind("upload-lock-", 0) == 0;
                const bool mine = std::any_of(regs.begin(), regs.end(), [&name](const Register& reg) {
                    return name.ends_with(".part") && name.rfind(reg.terminal, 0) == 0;
                });
                if (!lock && !mine) continue;
                // A whole file's temporary ("1234567.STT.part") is put again
                // under that one name by every session, whatever is there.
                const bool sameEverySession = mine && name.find('-') == std::string::npos;
                if (!isNamed(name) && !sameEverySession)
                    out << "    " << (lock ? "a lock" : "a temporary") << " forgotten on the server: " << name << "\n";
                else if (last)
                    out << "    " << (lock ? "a lock" : "a temporary") << " left: " << name << "\n";
            }
        }
        if (!out.str().empty()) broke += "  after " + when + ":\n" + out.str();
    }

    // One session of `reg` against a server of `faults`, killed as `s`
    // says; `other` runs its own session at the same time. Returns the
    // register's exit code (0 when its session ended with result 0).
    int RunSession(const Register& reg, const Register* other, const SessionPlan& s, const std::string& commandLog,
                   std::string& otherExit) {
        ::setenv("FTP_COMMAND_LOG", commandLog.c_str(), 1);
        ::setenv("FTP_COMMAND_LOG_ARGS", "1", 1);
        LocalFtpServer server(root, "store12", "secret", s.faults);
        ::unsetenv("FTP_COMMAND_LOG");
        ::unsetenv("FTP_COMMAND_LOG_ARGS");
        if (!server.Running()) {
            broke += "  the server did not start with " + s.faults + "\n";
            return -1;
        }
        std::vector<std::string> env = {"TARVO_FTP_HOST=" + server.Host(), "TARVO_INTERNET_URL=" + internet.Url(),
                                        "TARVO_MINUTE=" + std::to_string(s.minute)};
        pid_t otherPid = other ? StartChild(*other, "session", env, *work / "other.out") : -1;
        if (s.kill == Kill::AtFileCall) {
            env.push_back(std::string("LD_PRELOAD=") + TARVO_FS_SHIM);
            env.push_back("TARVO_CRASH_AT=" + std::to_string(s.killAt));
        }
        const pid_t pid = StartChild(reg, "session", env, *work / "session.out");
        int code = -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                code = ExitCode(status);
                break;
            }
            const bool held = (s.kill == Kill::AfterCommand || s.kill == Kill::ReplyWithheld) &&
                              ReadAll(commandLog).find(" HELD\n") != std::string::npos;
            if (held || std::chrono::steady_clock::now() > until) {
                if (!held) broke += "  the session did not end within 60 s\n";
                ::kill(pid, SIGKILL);
                code = WaitChild(pid);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (otherPid > 0) otherExit = std::to_string(WaitChild(otherPid));
        return code;
    }

    // Runs case `index` of `seed`; "" when every check held, else what broke.
    std::string RunCase(const CasePlan& c, const std::vector<Register>& templates) {
        broke.clear();
        TestDir serverDir, takenDir, regDir;
        root = serverDir.Path();
        taken = takenDir / "taken";
        takenCount = 0;
        fs::create_directories(root + "/Files");
        fs::create_directories(root + "/Data");
        foreignFiles = c.foreign;
        for (const std::string& f : foreignFiles)
            std::ofstream(root + "/" + f, std::ios::binary) << "FOREIGN " << f << "\r\n";
        work = std::make_unique<TestDir>();
        std::vector<Register> regs;
        for (std::size_t i = 0; i < (c.twoRegisters ? 2u : 1u); ++i) {
            Register r{templates[i].terminal, regDir / templates[i].terminal};
            fs::copy(templates[i].folder, r.folder, fs::copy_options::recursive);
            regs.push_back(r);
        }
        std::string trail;
        bool killed = false;
        int n = 0;
        for (const SessionPlan& s : c.sessions) {
            ++n;
            if (killed) StartOn(regs[0]);
            for (const std::string& scenario : s.recordsBefore)
                for (const Register& reg : regs) {
                    const int code = WaitChild(StartChild(reg, scenario, {}, *work / "records.out"));
                    if (code != 0)
                        broke +=
                            "  " + scenario + " on register " + reg.terminal + " ended " + std::to_string(code) + "\n";
                }
            if (s.takenBefore) TakeFiles(s.takenBefore == 2);
            if (s.sweptBefore) SweepTemporaries();
            const std::string commandLog = *work / ("commands-" + std::to_string(n));
            std::string otherExit;
            const int code = RunSession(regs[0], c.twoRegisters ? &regs[1] : nullptr, s, commandLog, otherExit);
            killed = s.kill != Kill::None && code != 0 && code != 1;
            std::string shown, before;
            bool afterLast = false;
            std::istringstream in(ReadAll(commandLog));
            for (std::string line; std::getline(in, line);) {
                const std::string command = line.substr(line.find(' ') == std::string::npos ? 0 : line.find(' ') + 1);
                // The command held is the session's goodbye: its work was all done.
                if (command == "HELD" && (before == "QUIT" || before.empty())) afterLast = true;
                shown += " " + command + ";";
                before = command;
            }
            // A kill drawn past the session's last command (or file-system
            // call) stopped nothing: not counted as one.
            if (s.kill != Kill::None) {
                ++killsDrawn;
                if (killed && !afterLast) ++killsLanded;
            }
            trail += "  session " + std::to_string(n) + " ended " + std::to_string(code) +
                     (s.kill != Kill::None && (!killed || afterLast) ? " (its kill came after its last command)" : "") +
                     (otherExit.empty() ? "" : ", the other register's " + otherExit) + "; the server got:" + shown +
                     "\n";
            Check(regs, "session " + std::to_string(n), n == static_cast<int>(c.sessions.size()));
            if (!broke.empty()) {
                // The server's log holds both registers' commands, mixed.
                for (const Register& reg : regs)
                    broke += std::string("  the log of register ") + reg.terminal + " ends:\n" +
                             Tail(ReadAll(reg.folder + "/Files/" + reg.terminal + ".LOG"), 1500);
                return trail + broke;
            }
        }
        // By hand, what a case that held did.
        if (EnvNumber("TARVO_CAMPAIGN_TRAIL", 0)) std::cout << trail;
        return "";
    }

    static std::string Tail(const std::string& text, std::size_t n) {
        return text.size() > n ? text.substr(text.size() - n) : text;
    }

    LocalHttpServer internet{200};
    std::string root, taken, broke;
    std::vector<std::string> foreignFiles;
    int takenCount = 0;
    int killsDrawn = 0, killsLanded = 0;
    std::unique_ptr<TestDir> work;
};

TEST_F(SessionCampaignTest, EveryRecordOnceAndNothingLeftWhateverTheServerAndTheStopsDo) {
    const std::uint64_t seed = EnvNumber("TARVO_CAMPAIGN_SEED", kCiSeed);
    const std::uint64_t cases = EnvNumber("TARVO_CAMPAIGN_CASES", kCiCases);
    const std::uint64_t first = EnvNumber("TARVO_CAMPAIGN_FIRST", 0);

    // By hand, the cases a seed draws, one a line, without running them.
    if (EnvNumber("TARVO_CAMPAIGN_DRAWS", 0)) {
        for (std::uint64_t i = first; i < first + cases; ++i)
            std::cout << i << " " << DrawCase(seed, i).Encode() << "\n";
        return;
    }
    // Two registers, each with two sales, a new client, a new product and
    // the drawer's opening amount, copied for each case.
    TestDir templatesDir;
    std::vector<Register> templates = {{"1234567", templatesDir / "1234567"}, {"7654321", templatesDir / "7654321"}};
    for (const Register& reg : templates) {
        fs::create_directories(reg.folder + "/Files");
        fs::create_directories(reg.folder + "/Data");
        for (const char* scenario : {"prepare", "opening"})
            ASSERT_EQ(WaitChild(StartChild(reg, scenario, {}, templatesDir / "prepare.out")), 0)
                << scenario << ": " << ReadAll(templatesDir / "prepare.out");
    }

    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    std::string failures;
    if (const char* one = std::getenv("TARVO_CAMPAIGN_CASE"); one && *one) {
        const CasePlan c = CasePlan::Decode(one);
        const std::string what = RunCase(c, templates);
        if (!what.empty()) ADD_FAILURE() << "the case broke\n" << c.Describe() << what;
        return;
    }
    for (std::uint64_t i = first; i < first + cases; ++i) {
        const CasePlan c = DrawCase(seed, i);
        const std::string what = RunCase(c, templates);
        if (what.empty()) continue;
        ++failed;
        failures += " " + std::to_string(i);
        ADD_FAILURE() << "case " << i << " of seed " << seed
                      << " broke; again alone with\n  TARVO_CAMPAIGN_SEED=" << seed << " TARVO_CAMPAIGN_FIRST=" << i
                      << " TARVO_CAMPAIGN_CASES=1\nor, on any tree,\n  TARVO_CAMPAIGN_CASE='" << c.Encode() << "'\n"
                      << c.Describe() << what;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() /
        1000.0;
    std::cout << "[ campaign ] seed " << seed << ", cases " << first << " to " << first + cases - 1 << ": " << failed
              << " broke" << (failed ? " (" + failures.substr(1) + ")" : std::string()) << ", " << seconds << " s; "
              << killsLanded << " of " << killsDrawn << " kills drawn stopped a session before its end\n";
    if (std::getenv("TARVO_CAMPAIGN_SEED")) return;
    for (const PinnedCase& pinned : kPinned) {
        const CasePlan c = CasePlan::Decode(pinned.line);
        const std::string what = RunCase(c, templates);
        if (!what.empty())
            ADD_FAILURE() << "the pinned case of " << pinned.guards
                          << " broke; again alone with\n  TARVO_CAMPAIGN_CASE='" << pinned.line << "'\n"
                          << c.Describe() << what;
    }
}

}  // namespace
}  // namespace tarvo
