#include "transfer/outbox.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_dir.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

OutboxEntry Entry(std::string kind, OutboxState state) {
    OutboxEntry e;
    e.kind = kind;
    e.first = 12;
    e.last = 2011;
    e.state = state;
    e.size = 81234;
    e.finalName = "1209143" + std::string(".") + kind;
    e.tempName = "1234567-" + e.finalName + ".part";
    e.stamp = "00c0ffee00c0ffee";
    return e;
}

TEST(Outbox, EachStepIsOnDiskBeforeItReturnsAndReadsBackTheSame) {
    TestDir dir;
    const std::string path = dir / "Files/1234567.OUT";
    fs::create_directories(dir / "Files");
    Outbox outbox(path);
    ASSERT_TRUE(outbox.Load(nullptr));  // none yet: empty
    EXPECT_EQ(outbox.Pending(), 0);

    ASSERT_TRUE(outbox.Store(Entry("TRA", OutboxState::Built), nullptr));
    ASSERT_TRUE(outbox.Store(Entry("ACC", OutboxState::Built), nullptr));
    ASSERT_TRUE(outbox.Store(Entry("TRA", OutboxState::Put), nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"),
              "TRA|12|2011|Put|81234|1234567-1209143.TRA.part|1209143.TRA|00c0ffee00c0ffee\r\n"
              "ACC|12|2011|Built|81234|1234567-1209143.ACC.part|1209143.ACC|00c0ffee00c0ffee\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    Outbox again(path);
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.Entries(), outbox.Entries());
    EXPECT_EQ(again.Find("TRA"), Entry("TRA", OutboxState::Put));
    EXPECT_FALSE(again.Find("PHY").has_value());

    ASSERT_TRUE(again.Remove("TRA", nullptr));
    ASSERT_TRUE(again.Remove("PUR", nullptr));  // not there: nothing to do
    EXPECT_EQ(dir.Read("Files/1234567.OUT"),
              "ACC|12|2011|Built|81234|1234567-1209143.ACC.part|1209143.ACC|00c0ffee00c0ffee\r\n");
    ASSERT_TRUE(again.Remove("ACC", nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"), "");
    EXPECT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.Pending(), 0);
}

// The final names given are kept with the entries, a day long, across a
// new start; an entry stored with one is on disk in the same write.
TEST(Outbox, TheFinalNamesGivenAreKeptADayBesideTheEntries) {
    TestDir dir;
    const std::string path = dir / "Files/1234567.OUT";
    fs::create_directories(dir / "Files");
    Outbox outbox(path);
    ASSERT_TRUE(outbox.Load(nullptr));
    ASSERT_TRUE(outbox.Store(Entry("ACC", OutboxState::Put), nullptr));
    ASSERT_TRUE(outbox.Give("Data/12081500.LOG", "202612081500", nullptr, nullptr));
    OutboxEntry sales = Entry("TRA", OutboxState::Put);
    sales.finalName = "12091430.TRA";
    ASSERT_TRUE(outbox.Give("12091430.TRA", "202612091430", &sales, nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"),
              "ACC|12|2011|Put|81234|1234567-1209143.ACC.part|1209143.ACC|00c0ffee00c0ffee\r\n"
              "TRA|12|2011|Put|81234|1234567-1209143.TRA.part|12091430.TRA|00c0ffee00c0ffee\r\n"
              "*|Data/12081500.LOG|202612081500\r\n"
              "*|12091430.TRA|202612091430\r\n");
    Outbox again(path);
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.Pending(), 2);
    EXPECT_TRUE(again.Given("12091430.TRA"));
    EXPECT_TRUE(again.Given("Data/12081500.LOG"));
    EXPECT_FALSE(again.Given("12081500.LOG"));
    // Removing entries keeps the names; a name of a day later forgets the
    // ones more than a day before it.
    ASSERT_TRUE(again.Remove("ACC", nullptr));
    ASSERT_TRUE(again.Remove("TRA", nullptr));
    EXPECT_TRUE(again.Given("12091430.TRA"));
    ASSERT_TRUE(again.Give("12091500.TRA", "202612091500", nullptr, nullptr));
    EXPECT_TRUE(again.Given("Data/12081500.LOG"));
    ASSERT_TRUE(again.Give("12091501.TRA", "202612091501", nullptr, nullptr));
    EXPECT_FALSE(again.Given("Data/12081500.LOG"));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"),
              "*|12091430.TRA|202612091430\r\n*|12091500.TRA|202612091500\r\n*|12091501.TRA|202612091501\r\n");
    // A name found taken by its rename stays given, marked so, across a
    // new start.
    ASSERT_TRUE(again.MarkTaken("12091500.TRA", nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"),
              "*|12091430.TRA|202612091430\r\n-|12091500.TRA|202612091500\r\n*|12091501.TRA|202612091501\r\n");
    Outbox marked(path);
    ASSERT_TRUE(marked.Load(nullptr));
    EXPECT_TRUE(marked.Given("12091500.TRA"));
    EXPECT_TRUE(marked.FoundTaken("12091500.TRA"));
    EXPECT_FALSE(marked.FoundTaken("12091501.TRA"));
    EXPECT_FALSE(again.Give("a|b", "202612091500", nullptr, nullptr));
    EXPECT_FALSE(again.Give("12091501.TRA", "2026", nullptr, nullptr));
    Outbox damaged(path);
    dir.Write("Files/1234567.OUT", "*|12091430.TRA|2026120914\r\n");
    EXPECT_FALSE(damaged.Load(nullptr));
}

// What the register did about a Put entry's rename is kept with it across
// a new start: none asked, refused, or asked with its answer not come. A
// Put line an older register wrote (no such field) reads as a rename asked
// and unanswered; a name found taken puts the entry back as it was, in the
// same write.
TEST(Outbox, WhatTheRegisterDidAboutARenameIsKeptWithItsEntry) {
    TestDir dir;
    const std::string path = dir / "Files/1234567.OUT";
    fs::create_directories(dir / "Files");
    Outbox outbox(path);
    ASSERT_TRUE(outbox.Load(nullptr));
    OutboxEntry stored = Entry("TRA", OutboxState::Put), refused = Entry("ACC", OutboxState::Put);
    stored.rename = OutboxRename::NotAsked;
    refused.rename = OutboxRename::Refused;
    OutboxEntry built = Entry("PHY", OutboxState::Built);
    built.rename = OutboxRename::Refused;  // of a Put entry only
    ASSERT_TRUE(outbox.Store(stored, nullptr));
    ASSERT_TRUE(outbox.Store(refused, nullptr));
    ASSERT_TRUE(outbox.Store(built, nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"),
              "TRA|12|2011|Put|81234|1234567-1209143.TRA.part|1209143.TRA|00c0ffee00c0ffee|unasked\r\n"
              "ACC|12|2011|Put|81234|1234567-1209143.ACC.part|1209143.ACC|00c0ffee00c0ffee|refused\r\n"
              "PHY|12|2011|Built|81234|1234567-1209143.PHY.part|1209143.PHY|00c0ffee00c0ffee\r\n");
    Outbox again(path);
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.Find("TRA")->rename, OutboxRename::NotAsked);
    EXPECT_EQ(again.Find("ACC")->rename, OutboxRename::Refused);

    // The rename asked onto a name, then the name found taken: as before.
    OutboxEntry asked = stored;
    asked.finalName = "12091430.TRA";
    asked.rename = OutboxRename::Unanswered;
    ASSERT_TRUE(again.Give("12091430.TRA", "202612091430", &asked, nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT").substr(0, 78),
              "TRA|12|2011|Put|81234|1234567-1209143.TRA.part|12091430.TRA|00c0ffee00c0ffee\r\n");
    ASSERT_TRUE(again.MarkTaken("12091430.TRA", &stored, nullptr));
    Outbox taken(path);
    ASSERT_TRUE(taken.Load(nullptr));
    EXPECT_EQ(taken.Find("TRA"), stored);
    EXPECT_TRUE(taken.FoundTaken("12091430.TRA"));

    dir.Write("Files/1234567.OUT", "TRA|12|2011|Put|81234|1234567-1209143.TRA.part|1209143.TRA|00c0ffee00c0ffee\r\n");
    Outbox older(path);
    ASSERT_TRUE(older.Load(nullptr));
    EXPECT_EQ(older.Find("TRA")->rename, OutboxRename::Unanswered);
}

// The upload locks named before their MKD are kept beside the entries and
// the names given, across a new start, until forgotten; every other write
// keeps them.
TEST(Outbox, TheLocksNamedAreKeptUntilForgotten) {
    TestDir dir;
    const std::string path = dir / "Files/1234567.OUT";
    fs::create_directories(dir / "Files");
    Outbox outbox(path);
    ASSERT_TRUE(outbox.Load(nullptr));
    ASSERT_TRUE(outbox.NameLock("upload-lock-12091030", nullptr));
    ASSERT_TRUE(outbox.Store(Entry("TRA", OutboxState::Put), nullptr));
    ASSERT_TRUE(outbox.Give("12091030.TRA", "202612091030", nullptr, nullptr));
    ASSERT_TRUE(outbox.NameLock("upload-lock-12091031", nullptr));
    ASSERT_TRUE(outbox.NameLock("upload-lock-12091030", nullptr));  // named already
    EXPECT_EQ(dir.Read("Files/1234567.OUT"),
              "TRA|12|2011|Put|81234|1234567-1209143.TRA.part|1209143.TRA|00c0ffee00c0ffee\r\n"
              "*|12091030.TRA|202612091030\r\n"
              "+|upload-lock-12091030\r\n"
              "+|upload-lock-12091031\r\n");
    EXPECT_FALSE(outbox.NameLock("a|b", nullptr));
    EXPECT_FALSE(outbox.NameLock("", nullptr));

    Outbox again(path);
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.Locks(), (std::vector<std::string>{"upload-lock-12091030", "upload-lock-12091031"}));
    ASSERT_TRUE(again.MarkTaken("12091030.TRA", nullptr));
    ASSERT_TRUE(again.Remove("TRA", nullptr));
    ASSERT_TRUE(again.ForgetLocks({"upload-lock-12091030", "upload-lock-12091099"}, nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"), "-|12091030.TRA|202612091030\r\n+|upload-lock-12091031\r\n");
    ASSERT_TRUE(again.ForgetLocks({"upload-lock-12091031"}, nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"), "-|12091030.TRA|202612091030\r\n");
    Outbox none(path);
    ASSERT_TRUE(none.Load(nullptr));
    EXPECT_TRUE(none.Locks().empty());
}

// The proof files named before they are stored (or renamed onto) are kept
// beside the rest, across a new start, until forgotten; every other write
// keeps them, and a file written before any was named reads as none.
TEST(Outbox, TheProofFilesNamedAreKeptUntilForgotten) {
    TestDir dir;
    const std::string path = dir / "Files/1234567.OUT";
    fs::create_directories(dir / "Files");
    Outbox outbox(path);
    ASSERT_TRUE(outbox.Load(nullptr));
    ASSERT_TRUE(outbox.NameProof("Data/1234567-12091030.LOG-proof.part", nullptr));
    ASSERT_TRUE(outbox.Store(Entry("TRA", OutboxState::Put), nullptr));
    ASSERT_TRUE(outbox.NameLock("upload-lock-12091030", nullptr));
    ASSERT_TRUE(outbox.Give("12091030.TRA", "202612091030", nullptr, nullptr));
    ASSERT_TRUE(outbox.NameProof("Data/1234567-12091030.LOG-proof-proof.part", nullptr));
    ASSERT_TRUE(outbox.NameProof("Data/1234567-12091030.LOG-proof.part", nullptr));  // named already
    const std::string rest = "TRA|12|2011|Put|81234|1234567-1209143.TRA.part|1209143.TRA|00c0ffee00c0ffee\r\n"
                             "*|12091030.TRA|202612091030\r\n"
                             "+|upload-lock-12091030\r\n";
    EXPECT_EQ(dir.Read("Files/1234567.OUT"), rest + "?|Data/1234567-12091030.LOG-proof.part\r\n"
                                                    "?|Data/1234567-12091030.LOG-proof-proof.part\r\n");
    EXPECT_FALSE(outbox.NameProof("a|b", nullptr));
    EXPECT_FALSE(outbox.NameProof("a\r\nTRA|1|1|Sent|1|x|y", nullptr));
    EXPECT_FALSE(outbox.NameProof("", nullptr));

    Outbox again(path);
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.Proofs(), (std::vector<std::string>{"Data/1234567-12091030.LOG-proof.part",
                                                        "Data/1234567-12091030.LOG-proof-proof.part"}));
    EXPECT_EQ(again.Locks(), std::vector<std::string>{"upload-lock-12091030"});
    EXPECT_EQ(again.Pending(), 1);
    ASSERT_TRUE(again.ForgetProofs({"Data/1234567-12091030.LOG-proof.part", "Data/elsewhere-proof.part"}, nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"), rest + "?|Data/1234567-12091030.LOG-proof-proof.part\r\n");
    ASSERT_TRUE(again.ForgetProofs({"Data/1234567-12091030.LOG-proof-proof.part"}, nullptr));
    EXPECT_EQ(dir.Read("Files/1234567.OUT"), rest);
    Outbox none(path);
    ASSERT_TRUE(none.Load(nullptr));
    EXPECT_TRUE(none.Proofs().empty());
}

TEST(Outbox, ADamagedFileIsReportedAndKeptNeverTakenForEmpty) {
    const char* damaged[] = {
        "TRA|12|2011|Put|81234|a.part\r\n",                 // a field short
        "TRA|12|2011|Gone|81234|a.part|a\r\n",              // no such state
        "TRA|12|-4|Put|81234|a.part|a\r\n",                 // no range
        "TRA|1x|2011|Put|81234|a.part|a\r\n",               // not a number
        "TRA|12|2011|Put|81234||a\r\n",                     // no temporary name
        "ACC|1|2|Sent|5|b.part|b\r\nTRA|12|2011|Put",       // cut by hand
        "+|\r\n",                                           // a lock without a name
        "+|upload-lock-12091030|x\r\n",                     // a lock of two fields
        "?|\r\n",                                           // a proof file without a name
        "?|1234567-12091030.TRA-proof.part|x\r\n",          // a proof file of two fields
        "TRA|12|2011|Put|81234|a.part|a|ab|maybe\r\n",      // no such rename record
        "TRA|12|2011|Put|81234|a.part|a|ab|refused|x\r\n",  // a field too many
    };
    for (const char* bytes : damaged) {
        TestDir dir;
        const std::string path = dir.Write("1234567.OUT", bytes);
        Outbox outbox(path);
        std::string error;
        EXPECT_FALSE(outbox.Load(&error)) << bytes;
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        EXPECT_EQ(dir.Read("1234567.OUT"), bytes);
    }
    TestDir dir;
    fs::create_directories(dir / "1234567.OUT");  // cannot be read as a file
    Outbox unreadable(dir / "1234567.OUT");
    EXPECT_FALSE(unreadable.Load(nullptr));
}

TEST(Outbox, AnEntryThatCannotBeStoredOrAFailedWriteChangesNothing) {
    TestDir dir;
    Outbox outbox(dir / "1234567.OUT");
    ASSERT_TRUE(outbox.Store(Entry("TRA", OutboxState::Built), nullptr));
    const std::string before = dir.Read("1234567.OUT");

    OutboxEntry bar = Entry("ACC", OutboxState::Built);
    bar.finalName = "a|b";
    OutboxEntry newline = Entry("ACC", OutboxState::Built);
    newline.tempName = "a\r\nTRA|1|1|Sent|1|x|y";
    OutboxEntry noKind = Entry("", OutboxState::Built);
    // A kind that begins the line of a name given, of a lock or of a proof
    // file: the next load would read the file as damaged.
    OutboxEntry given = Entry("*", OutboxState::Built), taken = Entry("-", OutboxState::Built),
                lock = Entry("+", OutboxState::Built), proof = Entry("?", OutboxState::Built);
    for (const auto& e : {bar, newline, noKind, given, taken, lock, proof}) {
        std::string error;
        EXPECT_FALSE(outbox.Store(e, &error));
        EXPECT_NE(error, "");
    }
    EXPECT_EQ(dir.Read("1234567.OUT"), before);
    EXPECT_EQ(outbox.Pending(), 1);

    Outbox nowhere(dir / "no folder/1234567.OUT");
    EXPECT_FALSE(nowhere.Store(Entry("TRA", OutboxState::Built), nullptr));
    EXPECT_EQ(nowhere.Pending(), 0);
}

}  // namespace
}  // namespace tarvo
