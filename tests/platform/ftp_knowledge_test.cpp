// What one connection's knowledge concludes from sequences of the server's
// replies, without a server: each case is what the connection did and was
// told before, the server's answer to each question of a name, and what
// the looks at names ask and conclude.
#include "platform/ftp_knowledge.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarvo {
namespace {

using Q = FtpKnowledge::Question;
using A = FtpKnowledge::Answer;
using Next = FtpKnowledge::Look::Next;

// Maps each question to the FTP command word the tables use as the first word of the server map's
// keys ("SIZE b") and of the asked trail. The lambda near the end of the file matches words back
// to questions through this same switch.
const char* Command(Q q) {
    switch (q) {
    case Q::Facts: return "MLST";
    case Q::Size: return "SIZE";
    case Q::NameListing: return "NLST";
    case Q::Step: return "CWD";
    case Q::RenameFrom: return "RNFR";
    case Q::LongListing: return "LIST";
    case Q::Removal: return "RMD";
    }
    // Reached only by a value outside the listed enumerators; its key "? name" would find no row
    // in any table here, so the question would hear Unsure.
    return "?";
}

// What the connection did before, one step a line: "STOR a" (stored),
// "SIZE a" (SIZE gave its size), "LISTED a" (LIST a gave its line), "OWN
// a", "MKD d", "EXPECT d", "NOMLST", "NOSIZE", "NONLST" (the question not
// known), "RNFR a 350" and "RENAMED a b".
void Feed(FtpKnowledge& k, const std::string& step) {
    // Splits at the first blank only: "RNFR a.part 350" gives verb "RNFR" and rest "a.part 350". A
    // step with no blank, such as "NOMLST", gives the whole step as verb and an empty rest.
    const std::string::size_type blank = step.find(' ');
    const std::string verb = step.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : step.substr(blank + 1);
    // The first word of rest, or all of rest when it holds no blank; empty for a step with no
    // argument.
    const std::string first = rest.substr(0, rest.find(' '));
    // Everything after the first blank of rest, so "RENAMED a.part b.TRA" gives "b.TRA" and "RNFR
    // a.part 350" gives "350"; any later blanks stay in it.
    const std::string second = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
    // Each verb is tested on its own, with no else. A verb matching none, such as "STEP" or
    // "FORGET", does nothing here, so the removal test handles those itself before falling back to
    // Feed.
    if (verb == "STOR") k.Stored(first);
    if (verb == "SIZE") k.Sized(first);
    if (verb == "OWN") k.Own(first);
    if (verb == "MKD") k.Made(first);
    if (verb == "EXPECT") k.Expect(first);
    if (verb == "LISTED") k.LongListed(first);
    if (verb == "NOMLST") k.NotKnown(Q::Facts);
    if (verb == "NOSIZE") k.NotKnown(Q::Size);
    if (verb == "NONLST") k.NotKnown(Q::NameListing);
    // The second word must be a reply code: std::stoi throws when it holds no number.
    if (verb == "RNFR") k.RenameFromAnswered(first, std::stoi(second));
    if (verb == "RENAMED") k.Renamed(first, second);
}

// One look at a name and the outcome expected. folders goes to the Look; in the tables, folder
// looks ask MLST and CWD, while file looks ask MLST, SIZE, NLST and LIST.
struct LookAt {
    std::string path;
    bool folders;
    const char* concluded;  // "there", "not there" or "unsure" (the listing would tell)
};

// One scenario: before is fed into a fresh FtpKnowledge, then every look runs in order against
// that same knowledge, so what one look's proof teaches carries into the next look.
struct Case {
    const char* name;
    std::vector<std::string> before;
    // The server's answer to a question of a name ("MLST b" -> 550 is
    // NotThere); a question not named answers nothing sure.
    std::map<std::string, A> server;
    // The looks share one asked trail. In the third case the second look asks only "MLST c",
    // because the first look's proof "MLST a.part" has already settled MLST for that folder.
    std::vector<LookAt> looks;
    // The questions the looks asked, in order.
    std::string asked;
};

// One look at a name as FtpClient makes it, the answers from `server`.
std::string LookUp(FtpKnowledge& k, const LookAt& at, const std::map<std::string, A>& server, std::string& asked) {
    // The command goes onto the trail, after ", " when the trail is not empty, before the lookup.
    // A question with no row still shows in the trail and answers Unsure.
    auto answer = [&](Q q, const std::string& name) {
        const std::string command = std::string(Command(q)) + " " + name;
        asked += (asked.empty() ? "" : ", ") + command;
        const auto found = server.find(command);
        return found == server.end() ? A::Unsure : found->second;
    };
    // A fresh Look per name, tied to the shared knowledge k.
    FtpKnowledge::Look look(k, at.path, at.folders);
    // The questions in the order the Look gives; each answer ends the look, asks a proof, or moves
    // on to the next question.
    for (Q q : look.Order(true)) {
        Next next = look.Heard(q, answer(q, at.path));
        // On AskProof the same question is put to the name the Look offers as proof, and the
        // proof's verdict replaces the first. In the third case MLST b hears 550, MLST a.part
        // hears there, and b is concluded not there.
        if (next == Next::AskProof) next = look.ProofHeard(answer(q, look.ProofName()));
        // Only There or NotThere ends the look; any other Next goes on to the next question.
        if (next == Next::There) return "there";
        if (next == Next::NotThere) return "not there";
    }
    // In the first case MLST, SIZE and NLST of b each hear 550 with nothing known to back them.
    // LIST b has no row and hears Unsure, so b stays unsure.
    return "unsure";
}

// Short names that keep each server table on one line.
const A T = A::There, N = A::NotThere;

TEST(FtpKnowledge, ANotThereCountsOnlyFromAQuestionShownForTheKindInTheFolder) {
    const Case cases[] = {
        {"nothing known: no 550 is read as not there",
         {},
         {{"MLST b", N}, {"SIZE b", N}, {"NLST b", N}},
         {{"b", false, "unsure"}},
         "MLST b, SIZE b, NLST b, LIST b"},
        {"SIZE shown by the size of a file stored: one round trip",
         {"STOR a.part", "SIZE a.part"},
         {{"SIZE b", N}},
         {{"b", false, "not there"}},
         "SIZE b"},
        {"a question shown first with a file stored, the first time",
         {"STOR a.part"},
         {{"MLST b", N}, {"MLST a.part", T}, {"MLST c", N}},
         {{"b", false, "not there"}, {"c", false, "not there"}},
         "MLST b, MLST a.part, MLST c"},
        {"a question refusing the file stored is passed for the next",
         {"STOR a.part"},
         {{"MLST b", N}, {"MLST a.part", N}, {"SIZE b", N}, {"SIZE a.part", T}},
         {{"b", false, "not there"}, {"c", false, "unsure"}},
         "MLST b, MLST a.part, SIZE b, SIZE a.part, SIZE c, NLST c, LIST c"},
        {"a 550 of a name known there refuses the question, another's there trusts its own",
         {"STOR b"},
         {{"MLST b", N}, {"SIZE b", T}, {"SIZE c", N}},
         {{"b", false, "there"}, {"c", false, "not there"}},
         "MLST b, SIZE b, SIZE c"},
        {"a 550 then a there from another question: the first is refused",
         {},
         {{"MLST b", N}, {"SIZE b", T}, {"MLST c", N}},
         {{"b", false, "there"}, {"c", false, "unsure"}},
         "MLST b, SIZE b, SIZE c, NLST c, LIST c"},
        {"a file in another folder shows nothing here",
         {"STOR Data/a.part", "SIZE Data/a.part"},
         {{"SIZE b", N}},
         {{"b", false, "unsure"}},
         "MLST b, SIZE b, NLST b, LIST b"},
        {"a file owned (its size checked) shows SIZE",
         {"SIZE a.part", "OWN a.part"},
         {{"SIZE b", N}},
         {{"b", false, "not there"}},
         "SIZE b"},
        {"a folder made shows the question for folders beside it",
         {"MKD lock-1"},
         {{"MLST lock-2", N}, {"MLST lock-1", T}},
         {{"lock-2", true, "not there"}},
         "MLST lock-2, MLST lock-1"},
        {"a folder a stored file is in shows it too",
         {"STOR Data/a.part"},
         {{"MLST lock", N}, {"MLST Data", T}},
         {{"lock", true, "not there"}},
         "MLST lock, MLST Data"},
        {"a folder expected there (the downloads') shows the question by its there",
         {"EXPECT Files"},
         {{"MLST lock", N}, {"MLST Files", T}},
         {{"lock", true, "not there"}},
         "MLST lock, MLST Files"},
        {"a folder expected there whose MLST is refused: the step is asked, and a step into any name says there",
         {"EXPECT Files"},
         {{"MLST lock", N}, {"MLST Files", N}, {"CWD lock", T}},
         {{"lock", true, "there"}},
         "MLST lock, MLST Files, CWD lock"},
        {"no MLST, a step into any folder succeeds: the lock is there",
         {"EXPECT Files", "NOMLST"},
         {{"CWD lock", T}},
         {{"lock", true, "there"}},
         "CWD lock"},
        {"a step refused into the folder expected shows nothing",
         {"EXPECT Files", "NOMLST"},
         {{"CWD lock", N}, {"CWD Files", N}},
         {{"lock", true, "unsure"}},
         "CWD lock, CWD Files"},
        {"a file's answers show nothing for folders",
         {"STOR a.part", "SIZE a.part"},
         {{"MLST lock", N}},
         {{"lock", true, "unsure"}},
         "MLST lock, CWD lock"},
        {"no MLST, SIZE nor NLST of a name: LIST of it, shown by the line of a file stored",
         {"NOMLST", "NOSIZE", "NONLST", "STOR a.part", "LISTED a.part"},
         {{"LIST b", N}, {"LIST c", T}},
         {{"b", false, "not there"}, {"c", false, "there"}},
         "LIST b, LIST c"},
        {"LIST shown by the line of a file owned (a leftover whose size it gave)",
         {"NOMLST", "NOSIZE", "NONLST", "LISTED a.part", "OWN a.part"},
         {{"LIST b", N}},
         {{"b", false, "not there"}},
         "LIST b"},
        {"a line of LIST for a file not known there shows nothing",
         {"NOMLST", "NOSIZE", "NONLST", "LISTED a.part"},
         {{"LIST b", N}},
         {{"b", false, "unsure"}},
         "LIST b"},
        {"a file renamed into place is known there under its new name",
         {"STOR a.part", "RENAMED a.part b.TRA"},
         {{"MLST c", N}, {"MLST b.TRA", T}},
         {{"c", false, "not there"}},
         "MLST c, MLST b.TRA"},
    };
    // Each case gets its own knowledge, so nothing carries from one case to the next.
    for (const Case& c : cases) {
        // The case's name, and inside it the path, appear in any failure message.
        SCOPED_TRACE(c.name);
        FtpKnowledge k;
        for (const std::string& step : c.before) Feed(k, step);
        std::string asked;
        for (const LookAt& at : c.looks) {
            SCOPED_TRACE(at.path);
            EXPECT_EQ(LookUp(k, at, c.server, asked), at.concluded);
        }
        // Compared once after all the looks, so one question too many or too few fails the case.
        // This is how the single round trip of the second case ("SIZE b") is held to.
        EXPECT_EQ(asked, c.asked);
    }
}

// RMD is shown for folders in a folder only by a removal there on this
// connection: each row what the connection did and heard, one step a line,
// "RMD name" a removal, "ASK QUESTION name ANSWER" an answer weighed with
// the question's trust as it is when it answers; and whether the lock is
// taken for gone.
TEST(FtpKnowledgeTest, ALockRmdRefusedIsAnAnswerOnlyWhereAnRmdHasRemovedAFolderBesideIt) {
    using V = FtpKnowledge::Absence::Verdict;
    // Rows of steps and the verdict one Absence reaches over them.
    const struct {
        const char* name;
        std::vector<std::string> steps;
        V verdict;
    } rows[] = {
        {"a lock removed beside it: RMD's 550 and a step's",
         {"MKD lock-2", "STEP lock-2", "RMD lock-2", "ASK RMD lock-1 not-there", "ASK CWD lock-1 not-there"},
         V::Gone},
        {"the step first, then RMD once a lock beside it is removed",
         {"MKD lock-2", "STEP lock-2", "ASK CWD lock-1 not-there", "RMD lock-2", "ASK RMD lock-1 not-there"},
         V::Gone},
        {"RMD's 550 before any removal, the step's after: one answer",
         {"MKD lock-2", "STEP lock-2", "ASK RMD lock-1 not-there", "RMD lock-2", "ASK CWD lock-1 not-there"},
         V::Unsure},
        {"asked once more after the removal: two answers",
         {"MKD lock-2", "STEP lock-2", "ASK RMD lock-1 not-there", "ASK CWD lock-1 not-there", "RMD lock-2",
          "ASK RMD lock-1 not-there"},
         V::Gone},
        {"no removal on the connection (a refused command, an account that may not): no answer",
         {"MKD lock-2", "STEP lock-2", "ASK RMD lock-1 not-there", "ASK CWD lock-1 not-there"},
         V::Unsure},
        {"a removal in another folder shows nothing here",
         {"MKD Data/lock-2", "RMD Data/lock-2", "MKD lock-3", "STEP lock-3", "ASK RMD lock-1 not-there",
          "ASK CWD lock-1 not-there"},
         V::Unsure},
        {"a new login forgets the removal",
         {"MKD lock-2", "RMD lock-2", "FORGET", "MKD lock-3", "STEP lock-3", "ASK RMD lock-1 not-there",
          "ASK CWD lock-1 not-there"},
         V::Unsure},
        {"RMD alone, twice: one answer",
         {"MKD lock-2", "RMD lock-2", "ASK RMD lock-1 not-there", "ASK RMD lock-1 not-there"},
         V::Unsure},
        {"a step that says there, whatever RMD said",
         {"MKD lock-2", "STEP lock-2", "RMD lock-2", "ASK RMD lock-1 not-there", "ASK CWD lock-1 there"},
         V::There},
        {"RMD removes it: it was there", {"ASK RMD lock-1 there"}, V::There},
    };
    // Each row gets a fresh knowledge and an Absence made with no argument.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FtpKnowledge k;
        FtpKnowledge::Absence absence;
        for (const std::string& step : row.steps) {
            // Words split on whitespace; ASK reads three more words: the question, the name and
            // the answer.
            std::istringstream in(step);
            std::string verb, question, name, answer;
            in >> verb;
            // RMD here records a removal on the knowledge instead of going to Feed.
            if (verb == "RMD") {
                in >> name;
                k.FolderRemoved(name);
            } else if (verb == "STEP") {
                // A step into a folder known there succeeded: CWD shown.
                in >> name;
                // Records a successful CWD proof for folders in the folder holding name, so that
                // later CWD answers in that folder count.
                k.ProofAnswered(Q::Step, true, Ftp_ParentOf(name), A::There);
            } else if (verb == "FORGET") {
                // Stands for a new login: in the row using it, the removal made before no longer
                // counts.
                k.Forget();
            } else if (verb == "ASK") {
                in >> question >> name >> answer;
                // Any question word other than RMD is taken as a CWD step.
                const Q q = question == "RMD" ? Q::Removal : Q::Step;
                // Trust is read when the answer is heard, not at the row's end. In the third row
                // the RMD 550 comes before any removal and does not count, leaving one answer and
                // Unsure. In the second row RMD is asked after the removal, and the row reaches
                // Gone.
                absence.Heard(q, k.TrustIn(q, true, Ftp_ParentOf(name)), answer == "there" ? A::There : A::NotThere);
            } else {
                // Anything else, here MKD, goes through Feed.
                Feed(k, step);
            }
        }
        // The verdict is read once, after every step of the row.
        EXPECT_EQ(absence.Now(), row.verdict);
    }
}

// RNFR is shown for files in a folder by its 350 for a file known there;
// a 350 for any other name, or a new login, shows nothing.
TEST(FtpKnowledge, RnfrIsShownOnlyByA350ForAFileKnownThere) {
    const struct {
        const char* name;
        std::vector<std::string> before;
        const char* folder;
        // What TrustIn is expected to give for RenameFrom, for files, in folder.
        FtpKnowledge::Trust trust;
    } cases[] = {
        {"a file stored", {"STOR a.part", "RNFR a.part 350"}, "", FtpKnowledge::Trust::Trusted},
        {"a name not known there", {"RNFR a.part 350"}, "", FtpKnowledge::Trust::Unknown},
        {"refused", {"STOR a.part", "RNFR a.part 550"}, "", FtpKnowledge::Trust::Unknown},
        {"another folder", {"STOR Data/a.part", "RNFR Data/a.part 350"}, "", FtpKnowledge::Trust::Unknown},
        {"in its folder", {"STOR Data/a.part", "RNFR Data/a.part 350"}, "Data", FtpKnowledge::Trust::Trusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpKnowledge k;
        for (const std::string& step : c.before) Feed(k, step);
        // A 350 counts only for a file stored in the folder asked about. Data/a.part shows RNFR
        // for "Data", not for the top folder "".
        EXPECT_EQ(k.TrustIn(Q::RenameFrom, false, c.folder), c.trust);
        // After Forget every case, the trusted ones too, must fall back to Unknown.
        k.Forget();
        EXPECT_EQ(k.TrustIn(Q::RenameFrom, false, c.folder), FtpKnowledge::Trust::Unknown);
    }
}

}  // namespace
}  // namespace tarvo

namespace tarvo {
namespace {

// The rule of two answers for a name the register made or left on the
// server: each row the answers heard, in order, as "QUESTION TRUST ANSWER"
// (TRUST: shown, unknown or refused for the kind in the folder; ANSWER:
// there, not-there or refusal), and what is concluded.
struct AbsenceRow {
    const char* name;
    // Passed to the Absence constructor. With it true, the same question heard not there twice
    // reaches Gone; with it false, the same two answers stay Unsure, as the fourth and fifth rows
    // show.
    bool sameAgain;
    // Each entry is "QUESTION TRUST ANSWER", heard in order.
    std::vector<const char*> heard;
    FtpKnowledge::Absence::Verdict verdict;
};

TEST(FtpKnowledgeTest, ANameIsGoneOnlyOnTwoAnswersOfShownQuestionsAndNeverOnARefusal) {
    using V = FtpKnowledge::Absence::Verdict;
    const std::vector<AbsenceRow> rows = {
        {"nothing heard", false, {}, V::Unsure},
        {"one shown question says not there", false, {"SIZE shown not-there"}, V::Unsure},
        {"two shown questions say not there", false, {"MLST shown not-there", "SIZE shown not-there"}, V::Gone},
        {"one shown question twice, for a name to forget",
         false,
         {"SIZE shown not-there", "SIZE shown not-there"},
         V::Unsure},
        {"one shown question twice, for a name about to be taken",
         true,
         {"SIZE shown not-there", "SIZE shown not-there"},
         V::Gone},
        {"a question not shown there is no answer",
         false,
         {"MLST unknown not-there", "SIZE shown not-there"},
         V::Unsure},
        {"a question refused there is no answer",
         false,
         {"MLST refused not-there", "NLST refused not-there", "SIZE shown not-there"},
         V::Unsure},
        {"a refusal between is no answer",
         false,
         {"MLST shown refusal", "SIZE shown not-there", "NLST shown refusal"},
         V::Unsure},
        {"refusals only", false, {"MLST shown refusal", "SIZE shown refusal"}, V::Unsure},
        {"a there after one not there", false, {"MLST shown not-there", "SIZE shown there"}, V::There},
        {"a there of a question not shown", false, {"NLST unknown there"}, V::There},
        {"a there of a question refused there", false, {"MLST refused there"}, V::There},
        {"a there after two not there: the last word",
         false,
         {"MLST shown not-there", "SIZE shown not-there", "LIST unknown there"},
         V::There},
        {"three shown questions, the first refused once",
         false,
         {"MLST shown refusal", "SIZE shown not-there", "NLST shown not-there"},
         V::Gone},
        {"steps into folders count as a question", false, {"MLST shown not-there", "CWD shown not-there"}, V::Gone},
        {"a lock's RMD shown and a step say not there", false, {"RMD shown not-there", "CWD shown not-there"}, V::Gone},
        {"a lock's RMD not shown there is no answer",
         false,
         {"RMD unknown not-there", "CWD shown not-there"},
         V::Unsure},
        {"a lock's RMD shown, twice, for a lock to forget",
         false,
         {"RMD shown not-there", "RMD shown not-there"},
         V::Unsure},
    };
    // Turns a command word back into its question through Command. A word matching none is
    // reported as a test failure, and Facts is returned so the row still runs.
    auto question = [](const std::string& word) {
        for (Q q : {Q::Facts, Q::Size, Q::NameListing, Q::Step, Q::RenameFrom, Q::LongListing, Q::Removal})
            if (word == Command(q)) return q;
        ADD_FAILURE() << word;
        return Q::Facts;
    };
    for (const AbsenceRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh Absence per row, told whether the name is about to be taken again.
        FtpKnowledge::Absence absence(row.sameAgain);
        for (const char* heard : row.heard) {
            std::istringstream in(heard);
            std::string q, trust, answer;
            in >> q >> trust >> answer;
            // Any trust word but shown or refused counts as Unknown. Any answer but there or
            // not-there, such as refusal, is heard as Unsure.
            absence.Heard(question(q),
                          trust == "shown"     ? FtpKnowledge::Trust::Trusted
                          : trust == "refused" ? FtpKnowledge::Trust::Refused
                                               : FtpKnowledge::Trust::Unknown,
                          answer == "there"       ? A::There
                          : answer == "not-there" ? A::NotThere
                                                  : A::Unsure);
        }
        // Checked after the whole row. In "a there after two not there", the last there wins over
        // the Gone that the two not-there answers had reached.
        EXPECT_EQ(absence.Now(), row.verdict);
    }
}

}  // namespace
}  // namespace tarvo
