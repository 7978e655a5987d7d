// The dial-up phonebook (Files/Dial.Set) and the two set-up windows behind a
// recording view: what the IT person sees in each window, the file as kept
// on disk, and a dial through the configured command on the background
// runner with the buttons locked meanwhile.
#include "transfer/dial_setup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "common/line_reader.h"
#include "data/log.h"
#include "log_events.h"
#include "test_dir.h"
#include "test_net.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// Writes the old file under an upper-case name and makes it readable by others, so the later
// checks show that the new entry replaces that file under its own name and is made owner-only.
TEST(DialPhonebook, ANewEntryReplacesDialSetWholeAndPrivate) {
    TestDir dir;
    dir.Write("Files/DIAL.SET", "Old Line\r\nold user\r\nold secret\r\n");
    // If Dial.Set were only rewritten in place, the 0644 set here would carry over and the 0600
    // check below would fail.
    fs::permissions(dir / "Files/DIAL.SET", fs::perms(0644));
    // Only the dial command is set here; the empty second field leaves no hang-up command and 1000
    // is the time limit in milliseconds.
    DialPhonebook book(dir.Path(), DialCommands{"nmcli connection up {entry}", "", 1000});
    // The list is built from the first of the file's three lines, so the old file gives exactly
    // one name.
    EXPECT_EQ(book.DUN_Services(), std::vector<std::string>{"Old Line"});
    ASSERT_EQ(book.Entry_Create("Shop Line 2", "shop 12", "p@ss word"), DialPhonebook::Created::Yes);
    // The file of whatever case is replaced, not joined by a second one.
    EXPECT_EQ(dir.Read("Files/DIAL.SET"), "Shop Line 2\r\nshop 12\r\np@ss word\r\n");
    // ModeOf masks away the file-type bits, so 0600 means the owner can read and write and nobody
    // else can.
    EXPECT_EQ(ModeOf(dir / "Files/DIAL.SET"), 0600u);
    // Exactly one entry left in Files: the upper-case original was not kept beside the new
    // Dial.Set, and no temporary was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Files"), fs::directory_iterator()), 1);
    // The register reads it back as written.
    DialValues v;
    // ReadDialSettings returns 1 for a usable three-line file; the dialup tests show 2 for a
    // missing or short one.
    ASSERT_EQ(ReadDialSettings(dir.Path(), v), 1);
    EXPECT_EQ(v.entry, "Shop Line 2");
    EXPECT_EQ(v.user, "shop 12");
    EXPECT_EQ(v.password, "p@ss word");
    // An empty user name and password stay three lines.
    ASSERT_EQ(book.Entry_Create("Line", "", ""), DialPhonebook::Created::Yes);
    ASSERT_EQ(ReadDialSettings(dir.Path(), v), 1);
    EXPECT_EQ(v.entry, "Line");
    EXPECT_EQ(v.password, "");
}

// Every case here would fail to read back as the same three lines: no name, a line break or NUL
// inside a field, or a field 257 characters long.
TEST(DialPhonebook, EntriesThatWouldNotReadBackAreRefusedAndTheOldOneKept) {
    TestDir dir;
    const std::string kept = "Old Line\r\nold user\r\nold secret\r\n";
    dir.Write("Files/Dial.Set", kept);
    DialPhonebook book(dir.Path(), DialCommands{});
    // The entries in the table are checked one at a time against a file that must stay the same
    // after each refusal.
    struct Case {
        std::string name, user, password;
        DialPhonebook::Created result;
    } cases[] = {
        {"", "u", "p", DialPhonebook::Created::NoName},
        {"  ", "u", "p", DialPhonebook::Created::NoName},
        {"Two\r\nLines", "u", "p", DialPhonebook::Created::Unfit},
        {"Line", "u\n", "p", DialPhonebook::Created::Unfit},
        {"Line", "u", std::string("p\0q", 3), DialPhonebook::Created::Unfit},
        {"Line", "u", std::string(257, 'x'), DialPhonebook::Created::Unfit},
    };
    // A blank-only name counts as no name at all, while line breaks, a NUL or excess length count
    // as Unfit.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(book.Entry_Create(c.name, c.user, c.password, &why), c.result) << c.name;
        // Every refusal gives a reason through the optional out-parameter, whichever result it
        // returns.
        EXPECT_FALSE(why.empty());
        // The old entry stays byte for byte, so a refused entry never leaves a half-written file.
        EXPECT_EQ(dir.Read("Files/Dial.Set"), kept) << c.name;
    }
}

// An entry counts as usable only when both hold: Dial.Set reads as three lines and the dial
// command is not empty.
TEST(DialPhonebook, AnEntryIsUsableWhenReadableAndADialCommandIsConfigured) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: none
        const char* command;
        bool usable;
    } cases[] = {
        {"entry and command", "Line\r\nu\r\np\r\n", "dial {entry}", true},
        {"no command", "Line\r\nu\r\np\r\n", "", false},
        {"no file", nullptr, "dial {entry}", false},
        {"two lines only", "Line\r\nu\r\n", "dial {entry}", false},
    };
    for (const auto& c : cases) {
        TestDir dir;
        fs::create_directories(dir / "Files");
        if (c.file) dir.Write("Files/Dial.Set", c.file);
        DialPhonebook book(dir.Path(), DialCommands{c.command, "", 1000});
        // DoRASDial and Connected_OK must agree in every case, true only for the first row.
        EXPECT_EQ(book.DoRASDial(), c.usable) << c.name;
        EXPECT_EQ(book.Connected_OK(), c.usable) << c.name;
        if (c.usable) {
            // Values holds what was read, so a usable entry also has its password loaded.
            EXPECT_EQ(book.Values().password, "p") << c.name;
        }
    }
}

// Reading a Dial.Set that others can read also tightens it to 0600 and logs that it did so.
TEST(DialPhonebook, ADialSetOthersCanReadIsMadePrivateWhenRead) {
    TestDir dir;
    // Opens the log first, so the note about the tightened mode has somewhere to go.
    ASSERT_TRUE(Log_Open(dir / "test.LOG"));
    dir.Write("Files/Dial.Set", "Line\r\nu\r\nsecret\r\n");
    fs::permissions(dir / "Files/Dial.Set", fs::perms(0644));
    DialValues v;
    ASSERT_EQ(ReadDialSettings(dir.Path(), v), 1);
    EXPECT_EQ(ModeOf(dir / "Files/Dial.Set"), 0600u);
    EXPECT_NE(LogText(dir.Read("test.LOG")).find("could be read by other users; now by its owner only"),
              std::string::npos);
    // The program log is shared through ProgramLog, so each test closes the one it opened.
    ProgramLog().Close();
}

// The language comes from the "200 N" line of Files/<terminal>.SET, and 1 is used when the file,
// that line or the terminal number is missing; the file is only read.
TEST(DialSetupLanguage, TheRegistersLanguageFromItsSettingsFileLeftAsItWas) {
    struct Case {
        const char* name;
        const char* settings;  // nullptr: none
        const char* terminal;
        int language;
    } cases[] = {
        {"French", "1 0\r\n200 2\r\n300 1\r\n", "1234567", 2},
        {"English", "200 1\r\n", "1234567", 1},
        {"no language line", "1 0\r\n", "1234567", 1},
        {"no settings file", nullptr, "1234567", 1},
        {"no terminal number", "200 2\r\n", "", 1},
    };
    for (const auto& c : cases) {
        TestDir dir;
        fs::create_directories(dir / "Files");
        if (c.settings) dir.Write("Files/1234567.SET", c.settings);
        EXPECT_EQ(DialSetup_Language(dir.Path(), c.terminal), c.language) << c.name;
        if (c.settings) {
            EXPECT_EQ(dir.Read("Files/1234567.SET"), c.settings) << c.name;
        }
        // Reading the language creates no settings file: Files holds one file only when the case
        // wrote one.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Files"), fs::directory_iterator()), c.settings ? 1 : 0)
            << c.name;
    }
}

// What the two windows show, as the recording view last drew it.
struct RecordingDialView : DialSetupView {
    // Each update copies the whole form state, so the fields always match the last drawing, not a
    // merge of several.
    void DialSetup_Update(const DialSetupForm& f) override {
        window = f.Window();
        listText = f.ListText();
        entries = f.Entries();
        message = f.Message();
        connect = f.ConnectEnabled();
        newEntry = f.NewEnabled();
        exit = f.ExitEnabled();
    }
    // Boxes are kept as "title: text" in the order shown, so a test can compare both parts in one
    // string.
    void DialSetup_Box(const std::string& title, const std::string& text) override {
        boxes.push_back(title + ": " + text);
    }
    void DialSetup_End() override { ended = true; }

    DialSetupForm::Shown window = DialSetupForm::Shown::None;
    std::string listText, message;
    std::vector<std::string> entries;
    bool connect = false, newEntry = false, exit = false, ended = false;
    std::vector<std::string> boxes;
};

class DialSetupFormTest : public ::testing::Test {
protected:
    // The dial script appends each argument followed by "|" and then a line end, giving one line
    // per run in "dialled".
    void SetUp() override {
        FillTextTables(tables);
        fs::create_directories(dir / "Files");
        // The log is named after terminal 1234567, the same name the form's notes are later looked
        // up under.
        ASSERT_TRUE(Log_Open(dir / "Files/1234567.LOG"));
        dir.Write("dial.sh",
                  "printf '%s|' \"$@\" >> " + Quoted(dir / "dialled") + "; echo >> " + Quoted(dir / "dialled") + "\n");
    }
    // Runs any queued dial to its end before the log closes and the folder goes, so no background
    // work outlives the test.
    void TearDown() override {
        runner.RunUntilIdle(5000);
        ProgramLog().Close();
    }
    // Each call builds a fresh form; the command passes {entry} and {passwordfile}, so a run
    // leaves the entry name and a password file path in "dialled".
    DialSetupForm& Form(bool withCommand = true, int language = 1) {
        DialSetupSetup s;
        s.programFolder = dir.Path();
        // Without this the commands keep their defaults, which gives the form with no dial
        // command.
        if (withCommand) s.commands = {"/bin/sh " + Quoted(dir / "dial.sh") + " {entry} {passwordfile}", "", 5000};
        s.commands.passwordFolder = dir / "Files";
        s.internet.url = internet.Url();
        s.internet.connectTimeoutMs = 1000;
        s.internet.totalTimeoutMs = 2000;
        s.runner = &runner;
        s.tables = &tables;
        // 1 gives English text and 2 gives French, as the two language tests show.
        s.language = language;
        form = std::make_unique<DialSetupForm>(view, s);
        return *form;
    }

    TestDir dir;
    TextTables tables;
    ManualRunner runner;
    // Read by the line's callback: while true the check address answers, and while false it does
    // not.
    std::atomic<bool> up{true};  // the line answers
    SwitchableLine internet{[this] { return up.load(); }};
    RecordingDialView view;
    std::unique_ptr<DialSetupForm> form;
};

TEST_F(DialSetupFormTest, TheEntryIsListedChosenAndDialledWithTheButtonsLocked) {
    dir.Write("Files/Dial.Set", "Shop Line\r\nshop12\r\nsecret\r\n");
    DialSetupForm& f = Form();
    f.Load();
    EXPECT_EQ(view.window, DialSetupForm::Shown::DialUp);
    EXPECT_EQ(view.entries, std::vector<std::string>{"Shop Line"});
    EXPECT_EQ(view.listText, "Please select connection");
    EXPECT_EQ(view.message, "Please select a connection or create a new one.");
    EXPECT_TRUE(view.boxes.empty());

    // With nothing chosen, Connect only shows a message; the dial script never runs, so "dialled"
    // does not exist.
    f.Connect_Click();  // nothing chosen yet
    EXPECT_EQ(view.message, "Please select connection");
    EXPECT_FALSE(fs::exists(dir / "dialled"));

    f.Entry_Chosen(0);
    EXPECT_EQ(view.listText, "Shop Line");
    f.Connect_Click();
    EXPECT_EQ(view.message, "Establishing a Connection to the Internet");
    // All three buttons stay locked from the moment the dial is queued until the runner finishes
    // it.
    EXPECT_FALSE(view.connect);
    EXPECT_FALSE(view.newEntry);
    EXPECT_FALSE(view.exit);
    f.Exit_Click();  // refused while the dial runs
    EXPECT_FALSE(view.ended);
    // The dial only runs when the runner is driven; RunUntilIdle returns true when the queue
    // empties within 10000 ms.
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(view.message, "Connection Test Successful");
    EXPECT_TRUE(view.connect);
    EXPECT_TRUE(view.exit);
    const std::string dialled = dir.Read("dialled");
    // The second argument is a password file under Files whose name starts with "tarvo-dial-pw.",
    // not the password itself.
    EXPECT_EQ(dialled.rfind("Shop Line|" + dir / "Files/tarvo-dial-pw.", 0), 0u) << dialled;
    const std::string log = LogText(dir.Read("Files/1234567.LOG"));
    EXPECT_NE(log.find("Dial-up set-up: Shop Line dialled, the Internet answers"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;

    // With the line down, each of the four runs is followed by an unanswered check.
    up = false;  // the line does not come up: four tries, then the failure, and why
    f.Connect_Click();
    ASSERT_TRUE(runner.RunUntilIdle(20000));
    EXPECT_EQ(view.message,
              "Unable to Dial Out to Internet\nThe dial command (DialCommand in Tarvo.ini) ran four times and the "
              "Internet check still had no answer.");
    // One run from the first dial plus four from this one makes five lines.
    EXPECT_EQ(SplitLines(dir.Read("dialled")).size(), 5u);

    // With no dial running, Exit is accepted: the view is ended and no window is shown.
    f.Exit_Click();
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.window, DialSetupForm::Shown::None);
}

// Language 2 gives French text, which the core keeps in windows-1252.
TEST_F(DialSetupFormTest, ANewEntryIsSavedAndListedInPlaceOfTheOld) {
    DialSetupForm& f = Form(true, 2);
    f.Load();
    EXPECT_TRUE(view.entries.empty());
    EXPECT_EQ(view.listText, "Veuillez cr\xE9"
                             "er une nouvelle connexion");  // windows-1252, as all core text
    EXPECT_FALSE(view.connect);

    f.New_Click();
    EXPECT_EQ(view.window, DialSetupForm::Shown::NewDialUp);
    // A name of blanks is refused with a box, and the window stays open with nothing written.
    f.Ok_Click(" ", "u", "p");
    EXPECT_EQ(view.boxes, std::vector<std::string>{"Nouvelle connexion commut\xE9"
                                                   "e: Veuillez taper le nom de la connexion."});
    EXPECT_EQ(view.window, DialSetupForm::Shown::NewDialUp);  // still there to be corrected
    EXPECT_FALSE(fs::exists(dir / "Files/Dial.Set"));

    view.boxes.clear();
    // A valid entry is written, announced in a box, and the form goes back to the list with the
    // new name.
    f.Ok_Click("Ligne Boutique", "shop12", "s3cr3t");
    EXPECT_EQ(view.boxes, std::vector<std::string>{"Connexion enregistr\xE9"
                                                   "e: Ligne Boutique"});
    EXPECT_EQ(view.window, DialSetupForm::Shown::DialUp);
    EXPECT_EQ(view.entries, std::vector<std::string>{"Ligne Boutique"});
    EXPECT_EQ(view.listText, "Veuillez choisir une connexion");
    // Connect becomes available once an entry exists, because this form has a dial command.
    EXPECT_TRUE(view.connect);
    EXPECT_EQ(dir.Read("Files/Dial.Set"), "Ligne Boutique\r\nshop12\r\ns3cr3t\r\n");
    EXPECT_EQ(ModeOf(dir / "Files/Dial.Set"), 0600u);
    // The password is written to Dial.Set only and never reaches the log.
    EXPECT_EQ(LogText(dir.Read("Files/1234567.LOG")).find("s3cr3t"), std::string::npos);

    // Cancel keeps nothing of what was typed.
    f.New_Click();
    // Cancel only goes back to the list; Dial.Set keeps the entry saved before.
    f.NewCancel_Click();
    EXPECT_EQ(view.window, DialSetupForm::Shown::DialUp);
    EXPECT_EQ(dir.Read("Files/Dial.Set"), "Ligne Boutique\r\nshop12\r\ns3cr3t\r\n");
}

TEST_F(DialSetupFormTest, AnEntryThatCannotBeWrittenKeepsTheOldOneAndSaysSo) {
    const std::string old = "Shop Line\r\nshop12\r\nsecret\r\n";
    dir.Write("Files/Dial.Set", old);
    // A folder with the temporary's name makes creating that file fail before Dial.Set is touched.
    fs::create_directories(dir / "Files/Dial.Set.tmp");  // the temporary's name is taken
    DialSetupForm& f = Form();
    f.Load();
    f.New_Click();
    f.Ok_Click("New Line", "new user", "new secret");
    EXPECT_EQ(view.boxes, std::vector<std::string>{"New Dial-Up Connection: The connection could not be saved. See the "
                                                   "log."});
    EXPECT_EQ(view.window, DialSetupForm::Shown::NewDialUp);
    EXPECT_EQ(dir.Read("Files/Dial.Set"), old);
    const std::string log = LogText(dir.Read("Files/1234567.LOG"));
    // The log gives the cause ("cannot create"), while the box only points to it.
    EXPECT_NE(log.find("Dial-up set-up: Dial.Set cannot be written: cannot create"), std::string::npos) << log;
    EXPECT_EQ(log.find("new secret"), std::string::npos) << log;
}

// Without a dial command the form still opens and allows new entries, but Connect stays locked and
// queues nothing.
TEST_F(DialSetupFormTest, WithoutADialCommandTheWindowSaysSoAndGoesOn) {
    dir.Write("Files/Dial.Set", "Shop Line\r\nshop12\r\nsecret\r\n");
    DialSetupForm& f = Form(false);
    f.Load();
    // Under the window's own title, what is missing and that the set-up goes
    // on: a box saying it cannot continue would be untrue.
    EXPECT_EQ(view.boxes, std::vector<std::string>{"Dial-Up Connection: No dial command is configured (DialCommand in "
                                                   "Tarvo.ini). A connection can be made and saved now; it can be "
                                                   "dialled once DialCommand is set."});
    EXPECT_FALSE(view.ended);  // only Exit ends the program
    EXPECT_EQ(view.window, DialSetupForm::Shown::DialUp);
    EXPECT_EQ(view.message, "No dial command is configured (DialCommand in Tarvo.ini).");
    EXPECT_FALSE(view.connect);
    EXPECT_TRUE(view.newEntry);
    f.Entry_Chosen(0);
    f.Connect_Click();
    // Pending shows the runner got no job, so no dial was tried.
    EXPECT_EQ(runner.Pending(), 0);
    EXPECT_NE(LogText(dir.Read("Files/1234567.LOG")).find("Dial-up set-up: no dial command is configured"),
              std::string::npos);
    // An entry can still be made for later.
    f.New_Click();
    f.Ok_Click("Later Line", "u", "p");
    EXPECT_EQ(dir.Read("Files/Dial.Set"), "Later Line\r\nu\r\np\r\n");
}

// Connect reads Dial.Set again instead of trusting the list: the vanished file is reported, the
// list is emptied, and nothing is queued.
TEST_F(DialSetupFormTest, AnEntryGoneSinceTheListWasReadIsNotDialled) {
    dir.Write("Files/Dial.Set", "Shop Line\r\nshop12\r\nsecret\r\n");
    DialSetupForm& f = Form();
    f.Load();
    f.Entry_Chosen(0);
    fs::remove(dir / "Files/Dial.Set");
    f.Connect_Click();
    EXPECT_EQ(runner.Pending(), 0);
    EXPECT_FALSE(fs::exists(dir / "dialled"));
    EXPECT_EQ(view.message, "Unable to Dial Out to Internet\nDial.Set not found.");
    EXPECT_TRUE(view.entries.empty());
    EXPECT_EQ(view.listText, "Please create a new connection");
}

}  // namespace
}  // namespace tarvo
