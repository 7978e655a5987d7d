#include "data/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "log_events.h"
#include "test_dir.h"

namespace tarvo {
namespace {

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class LogTest : public ::testing::Test {
protected:
    TestDir dir;
    ManualClock clock{LocalTime{2026, 3, 7, 9, 5, 2}};
    LogFile log{&clock};
    std::string path = dir / "1234567.LOG";
};

TEST_F(LogTest, EventLineHasDateTimeAndA120CharacterMessage) {
    ASSERT_TRUE(log.Open(path));
    const std::string text = "Printer Error";
    log.Write(1, text);
    EXPECT_EQ(text, "Printer Error");  // the caller's text is left alone
    log.Write(1, "");
    EXPECT_EQ(dir.Read("1234567.LOG"), "03-07-2026 09:05:02 Printer Error" + std::string(107, ' ') + "\r\n" +
                                           "03-07-2026 09:05:02 " + std::string(120, ' ') + "\r\n");
}

// The program's own texts may be longer than a line, and their end is what
// says what to do: the rest goes on over the next event lines, broken after
// a word, each line still 120 characters; the caller's text is left alone.
TEST_F(LogTest, ALongEventTextGoesOnOverTheNextLinesWhole) {
    ASSERT_TRUE(log.Open(path));
    const std::string text =
        "Card request timed out after 120 seconds: card XXXXXXXXXXXX1111, amount 11.00; the card tender was removed, "
        "check with the card program before charging again";
    std::string caller = text;
    log.Write(1, caller);
    EXPECT_EQ(caller, text);
    const std::string stamp = "03-07-2026 09:05:02 ";
    const std::string first =
        "Card request timed out after 120 seconds: card XXXXXXXXXXXX1111, amount 11.00; the card tender was removed, "
        "check with";
    const std::string second = "  the card program before charging again";
    EXPECT_EQ(dir.Read("1234567.LOG"), stamp + first + std::string(120 - first.size(), ' ') + "\r\n" + stamp + second +
                                           std::string(120 - second.size(), ' ') + "\r\n");
}

TEST(EventPieces, EachPieceFitsAndTogetherTheyHoldTheWholeText) {
    const std::string path = "/srv/tarvo/store-0012/register-03/WebOrders/garden.example/Merchant2/00000001/export/"
                             "orders-20261209-143015.dat";
    struct Case {
        const char* name;
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"empty", "", {""}},
        {"exactly the width", std::string(120, 'a'), {std::string(120, 'a')}},
        {"one over, no blank", std::string(121, 'a'), {std::string(120, 'a'), "  a"}},
        {"a path that fits a line goes whole onto the next",
         "Web order W1001 in " + path + ": sent",
         {"Web order W1001 in", "  " + path + ": sent"}},
        {"a word ending at the width goes onto the next line",
         std::string(50, 'a') + " " + std::string(69, 'b') + " c",
         {std::string(50, 'a'), "  " + std::string(69, 'b') + " c"}},
        {"a word wider than a line is cut at the width, the blank after it kept",
         std::string(120, 'a') + " b",
         {std::string(120, 'a'), "   b"}},
        {"blanks at the break are dropped",
         std::string(100, 'a') + "     " + std::string(30, 'b'),
         {std::string(100, 'a'), "  " + std::string(30, 'b')}},
        {"blanks at the end make no line", std::string(120, 'a') + "   ", {std::string(120, 'a')}},
        {"three lines",
         std::string(200, 'a') + " " + std::string(150, 'b'),
         {std::string(120, 'a'), "  " + std::string(80, 'a'), "  " + std::string(118, 'b'),
          "  " + std::string(32, 'b')}},
        {"each line of a text of several", "first line\r\nsecond\nthird\r", {"first line", "second", "third"}},
        // A folder's name with a blank is no place for a break.
        {"a path with a blank in a folder's name goes whole onto the next line",
         std::string(80, 'a') + " /home/it/stores/Store 12/register/Files/1234567.CSH and more",
         {std::string(80, 'a'), "  /home/it/stores/Store 12/register/Files/1234567.CSH and more"}},
        {"a folder's name with two blanks",
         std::string(80, 'a') + " /srv/My Store Files/register/1234567.CSH and more",
         {std::string(80, 'a'), "  /srv/My Store Files/register/1234567.CSH and more"}},
        {"the blank after a path is a break",
         "/srv/" + std::string(100, 'x') + ".CSH then " + std::string(30, 'b'),
         {"/srv/" + std::string(100, 'x') + ".CSH then", "  " + std::string(30, 'b')}},
        {"the blank before a path of its own is a break",
         std::string(70, 'a') + " /a/b /c/" + std::string(50, 'd'),
         {std::string(70, 'a') + " /a/b", "  /c/" + std::string(50, 'd')}},
        {"the blank after a path's comma is a break",
         std::string(70, 'a') + " /srv/x, 12/" + std::string(50, 'd'),
         {std::string(70, 'a') + " /srv/x,", "  12/" + std::string(50, 'd')}},
        {"a path with a blank longer than a line is broken at its blank",
         "/srv/" + std::string(100, 's') + " 12/" + std::string(20, 'f'),
         {"/srv/" + std::string(100, 's'), "  12/" + std::string(20, 'f')}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> got = EventPieces(c.in);
        EXPECT_EQ(got, c.out) << c.name;
        for (const std::string& piece : got) EXPECT_LE(piece.size(), 120u) << c.name;
    }
}

// Whatever the length of the folders it names, a text reads back whole from
// the log's lines, joined as a reader of the log joins them: a path is
// found on one line where it fits one, and a longer one is found again.
TEST_F(LogTest, AReaderJoinsTheLinesOfAnEventBackIntoItsText) {
    ASSERT_TRUE(log.Open(path));
    const std::vector<std::string> texts = {
        "The terminal identity file /tmp/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/tarvo-test-Ab12Cd/Tarvo.ini could be read "
        "by other users (mode 0644); it is now 0600.",
        "Missing or empty: "
        "/tmp/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/tarvo-number-x1/settings-only/Files/"
        "1234567.CSH, "
        "/tmp/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/tarvo-number-x1/settings-only/Files/"
        "1234567.PRD",
        "Fetched " + std::string(130, 'p') + "/1234567.PRD after three tries",
        std::string(240, 'x'),
        std::string(119, 'y') + " z",
        "GetUpdates: taken from the back office into /tmp/" + std::string(50, 'a') +
            "/Store 12/register/Files/1234567.CSH although no settings file came",
    };
    for (const std::string& t : texts) log.Write(1, t);
    const std::string bytes = dir.Read("1234567.LOG");
    EXPECT_EQ(LogEvents(bytes), texts) << bytes;
    // The path of 1234567.CSH is whole on one line of the file itself.
    EXPECT_NE(bytes.find("/tmp/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/tarvo-number-x1/"
                         "settings-only/Files/1234567.CSH"),
              std::string::npos)
        << bytes;
    // So is a path with a blank in a folder's name.
    EXPECT_NE(bytes.find("/tmp/" + std::string(50, 'a') + "/Store 12/register/Files/1234567.CSH"), std::string::npos)
        << bytes;
}

// A password near the end of a line is hidden before the text is broken:
// no part of it reaches the next line.
TEST_F(LogTest, APasswordAcrossTheBreakIsHiddenWhole) {
    ASSERT_TRUE(log.Open(path));
    log.Write(1, std::string(100, '-') + " ftp://store12:correct-horse-battery-staple@10.0.0.1/Files/1234567.SET");
    const std::string all = dir.Read("1234567.LOG");
    EXPECT_EQ(all.find("store12"), std::string::npos) << all;
    EXPECT_EQ(all.find("horse"), std::string::npos) << all;
    EXPECT_EQ(all.find("staple"), std::string::npos) << all;
    EXPECT_NE(all.find("ftp://***@10.0.0.1/Files/1234567.SET"), std::string::npos) << all;
}

TEST_F(LogTest, DataLineShowsTheTextAndItsLength) {
    ASSERT_TRUE(log.Open(path));
    std::string line = "123456789012";
    log.Write(2, line);
    EXPECT_EQ(line, "123456789012");
    EXPECT_EQ(dir.Read("1234567.LOG"), "Data          >123456789012< Length =  12 \r\n");
}

TEST_F(LogTest, AppendsAcrossReopenAndFlushesEachLine) {
    dir.Write("1234567.LOG", "old line\r\n");
    ASSERT_TRUE(log.Open(path));
    log.Write(1, "first");
    // visible before close: flushed per line
    EXPECT_EQ(dir.Read("1234567.LOG").substr(0, 10), "old line\r\n");
    EXPECT_NE(dir.Read("1234567.LOG").find("first"), std::string::npos);
    ASSERT_TRUE(log.Open(path));
    log.Write(1, "second");
    std::string all = dir.Read("1234567.LOG");
    EXPECT_LT(all.find("first"), all.find("second"));
}

// A log copied in with another mode (a demo's 0644) is made private when
// the register writes to it.
TEST_F(LogTest, TheLogIsReadableByItsOwnerOnlyWhateverModeItCameWith) {
    ASSERT_TRUE(log.Open(path));
    log.Write(1, "first");
    EXPECT_EQ(ModeOf(path), 0600u);

    std::string old = dir.Write("7654321.LOG", "old line\r\n");
    ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
    ASSERT_TRUE(log.Open(old));
    log.Write(1, "second");
    EXPECT_EQ(ModeOf(old), 0600u);
    EXPECT_EQ(dir.Read("7654321.LOG").substr(0, 36), "old line\r\n03-07-2026 09:05:02 second");
}

TEST_F(LogTest, UnopenableLogNeverStopsTheCallerAndIsReportedOnce) {
    EXPECT_FALSE(log.Open(dir / "missing-folder/1234567.LOG"));
    std::string t = "still fine";
    log.Write(1, t);             // dropped, no crash
    EXPECT_EQ(t, "still fine");  // the caller's text is never touched
    std::string why;
    EXPECT_TRUE(log.TakeOpenFailure(why));
    EXPECT_NE(why.find("missing-folder"), std::string::npos);
    EXPECT_FALSE(log.TakeOpenFailure(why));
}

TEST_F(LogTest, CredentialsInUrlsAreNeverWritten) {
    ASSERT_TRUE(log.Open(path));
    log.Write(1, "Request failed: http://tarvo:pelmorek@10.0.0.1/ExternalRequest/Dispatcher.asp?Task=14");
    log.Write(2, "ftp://user:pa:ss@host/file");
    std::string all = dir.Read("1234567.LOG");
    EXPECT_EQ(all.find("pelmorek"), std::string::npos);
    EXPECT_EQ(all.find("pa:ss"), std::string::npos);
    EXPECT_NE(all.find("http://***@10.0.0.1/ExternalRequest"), std::string::npos);
    EXPECT_EQ(RedactCredentials("see http://host/x and mailto:a@b"), "see http://host/x and mailto:a@b");
}

// User-info runs from "://" to the last "@" before the next URL of the line,
// since a password may hold any of "/ ?@:". Where a "/", "?" or "#" comes
// before any ":" there is no password: the "@" is in the path, the query or
// the text after the URL, and the line is left as it is. A ":" that is a
// port's rather than a password's loses the host instead: too much hidden is
// better than a password shown.
TEST(RedactCredentials, HidesTheWholeUserInfoWhateverThePasswordHolds) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"an @ in the password", "ftp://u:p@ss@host/x", "ftp://***@host/x"},
        {"a slash", "ftp://u:pa/ss@host/x", "ftp://***@host/x"},
        {"a blank", "ftp://u:pa ss@host/x", "ftp://***@host/x"},
        {"a question mark", "ftp://u:pa?ss@host/x?a=1", "ftp://***@host/x?a=1"},
        {"a colon", "ftp://u:pa:ss@host/x", "ftp://***@host/x"},
        {"a hash", "ftp://u:pa#ss@host/x", "ftp://***@host/x"},
        {"all at once", "FTP: ftp://shop 12:s3/c r?t@:x@10.0.0.1/up/1234567.LOG failed",
         "FTP: ftp://***@10.0.0.1/up/1234567.LOG failed"},
        {"a scheme inside the password", "ftp://u:a://b@host/x", "ftp://***@host/x"},
        {"the password ends the line", "ftp://u:secret@", "ftp://***@"},
        {"a user name alone", "http://store12@host/x", "http://***@host/x"},
        {"two URLs on one line", "from ftp://u:p/1@h1/a to http://v:p@2@h2/b done",
         "from ftp://***@h1/a to http://***@h2/b done"},
        {"one with and one without user-info", "http://h1/a?m=x@y then ftp://u:p w@h2/b",
         "http://h1/a?m=x@y then ftp://***@h2/b"},
        {"an @ in the query", "http://host/a?mail=x@y", "http://host/a?mail=x@y"},
        {"an @ after the URL", "see http://host/x and mailto:a@b", "see http://host/x and mailto:a@b"},
        {"a port, then an @ in the query", "http://host:8080/a?mail=x@y", "http://***@y"},
        {"no URL", "Printer Error: mail me@example.com", "Printer Error: mail me@example.com"},
        {"no user-info", "http://10.0.0.1/Dispatcher.asp?Task=14", "http://10.0.0.1/Dispatcher.asp?Task=14"},
    };
    for (const auto& c : cases) {
        std::string got = RedactCredentials(c.in);
        // A shorter line is padded back to its length with blanks.
        ASSERT_GE(c.in.size(), c.out.size()) << c.name;
        EXPECT_EQ(got, c.out + std::string(c.in.size() - c.out.size(), ' ')) << c.name;
    }
}

TEST_F(LogTest, RedactionKeepsAPaddedLineAt120Characters) {
    ASSERT_TRUE(log.Open(path));
    // "u" becomes "***": two characters longer, taken from the padding.
    log.Write(1, "Upload to ftp://u@h/x failed");
    log.Write(1, "Upload to ftp://user:a long pass/word@10.0.0.1/x failed");
    std::string all = dir.Read("1234567.LOG");
    EXPECT_EQ(all, "03-07-2026 09:05:02 " + ("Upload to ftp://***@h/x failed" + std::string(90, ' ')) + "\r\n" +
                       "03-07-2026 09:05:02 " + ("Upload to ftp://***@10.0.0.1/x failed" + std::string(83, ' ')) +
                       "\r\n");
}

TEST_F(LogTest, ALogThatIsALinkIsRefusedAndSaysSo) {
    TestDir outside;
    const std::string target = outside.Write("elsewhere.txt", "keep");
    std::filesystem::create_symlink(target, path);
    EXPECT_FALSE(log.Open(path));
    log.Write(1, "nothing goes through");
    std::string why;
    ASSERT_TRUE(log.TakeOpenFailure(why));
    EXPECT_EQ(why,
              "Log file refused: " + path + " is a symbolic link; the register never writes a file through a link");
    EXPECT_EQ(outside.Read("elsewhere.txt"), "keep");
}

}  // namespace
}  // namespace tarvo
