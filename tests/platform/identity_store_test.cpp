#include "platform/identity_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "test_dir.h"

namespace tarvo {
namespace {

using namespace std::string_literals;

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Text of ASCII characters as an editor saves it in UTF-16, its mark first;
// `rest` follows as it is (bytes a test writes by hand).
std::string Utf16(const std::string& ascii, bool littleEndian, const std::string& rest = "") {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) {
        out += littleEndian ? c : '\0';
        out += littleEndian ? '\0' : c;
    }
    return out + rest;
}

TEST(IdentityStore, MissingFileIsAnEmptyStore) {
    TestDir dir;
    IdentityStore store(dir.Path());
    EXPECT_EQ(store.Path(), dir / "Tarvo.ini");
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.TerminalNumber(), "");
    EXPECT_EQ(store.Get("FtpHost"), "");
}

TEST(IdentityStore, ValuesSurviveASaveAndLoad) {
    TestDir dir;
    {
        IdentityStore store(dir.Path());
        ASSERT_TRUE(store.Load());
        const struct {
            IniKey name;
            const char* value;
        } values[] = {{"TerminalNumber", "1234567"},
                      {"FtpHost", "10.0.0.5"},
                      {"FtpUser", "shop 12"},
                      {"FtpPassword", "a=b;c "},
                      {"FtpHostAlternate", "10.0.0.6"},
                      {"ServerHost1", "10.0.0.7:8080"},
                      {"ServerHost2", ""}};
        for (const auto& [name, value] : values) {
            std::string error;
            ASSERT_TRUE(store.SaveValue(name, value, &error)) << name.Name() << ": " << error;
        }
        EXPECT_EQ(store.TerminalNumber(), "1234567");
    }
    EXPECT_EQ(ModeOf(dir / "Tarvo.ini"), 0600u);
    IdentityStore back(dir.Path());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.TerminalNumber(), "1234567");
    ConnectionValues c = back.Connection();
    EXPECT_EQ(c.ftpHost, "10.0.0.5");
    EXPECT_EQ(c.ftpUser, "shop 12");
    EXPECT_EQ(c.ftpPassword, "a=b;c");  // everything after the first '=', trimmed like the key
    EXPECT_EQ(c.ftpHostAlternate, "10.0.0.6");
    EXPECT_EQ(c.serverHost1, "10.0.0.7:8080");
    EXPECT_EQ(c.serverHost2, "");
}

TEST(IdentityStore, ReadsAHandWrittenFileAndKeepsOtherSections) {
    TestDir dir;
    dir.Write("Tarvo.ini", "\xEF\xBB\xBF[Printer]\r\n"
                           "Port=/dev/usb/lp0\r\n"
                           "[Tarvo]\r\n"
                           "; the register's number\r\n"
                           "# another comment\r\n"
                           "  TerminalNumber  =7654321\r\n"
                           "no equals sign here\r\n"
                           "FtpHost=ftp.example.test\r\n"
                           "\r\n"
                           "[Drawer]\r\n"
                           "Open=1\r\n"
                           "TerminalNumber=9999999\r\n");
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.TerminalNumber(), "7654321");
    EXPECT_EQ(store.Get("FtpHost"), "ftp.example.test");  // [Drawer]'s number is not ours

    ASSERT_TRUE(store.SaveValue("TerminalNumber", "1111111"));
    // The number's line alone changed; the mark, the comments, the lines the
    // register does not know, the other sections and the line ends as they were.
    EXPECT_EQ(dir.Read("Tarvo.ini"), "\xEF\xBB\xBF[Printer]\r\n"
                                     "Port=/dev/usb/lp0\r\n"
                                     "[Tarvo]\r\n"
                                     "; the register's number\r\n"
                                     "# another comment\r\n"
                                     "TerminalNumber=1111111\r\n"
                                     "no equals sign here\r\n"
                                     "FtpHost=ftp.example.test\r\n"
                                     "\r\n"
                                     "[Drawer]\r\n"
                                     "Open=1\r\n"
                                     "TerminalNumber=9999999\r\n");

    IdentityStore again(dir.Path());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.TerminalNumber(), "1111111");
    EXPECT_EQ(again.Get("FtpHost"), "ftp.example.test");
}

// A value is written into the file as it stands on disk when it is saved,
// not as it was read: what a person added or corrected meanwhile stays,
// byte for byte, and only the value's own line is new or changed.
TEST(IdentityStore, SaveValueChangesOnlyItsLineOfTheFileAsItStandsNow) {
    struct Case {
        const char* name;
        std::string read;  // the file when the store read it ("" none)
        std::string now;   // the file when the value is saved
        std::string after;
    } cases[] = {
        {"lines added while the form waited", "[Tarvo]\nFtpHost=h\n",
         "[Tarvo]\nFtpHost=h\nDepositAgency1=First Bank\nWebKey18Label=Shop\nWebKey18Host=shop.example\n",
         "[Tarvo]\nFtpHost=h\nDepositAgency1=First Bank\nWebKey18Label=Shop\nWebKey18Host=shop.example\n"
         "TerminalNumber=1234567\n"},
        {"a value corrected meanwhile", "[Tarvo]\nFtpPassword=demx\n", "[Tarvo]\nFtpPassword=demo\n",
         "[Tarvo]\nFtpPassword=demo\nTerminalNumber=1234567\n"},
        {"the number's line replaced where it stands, CR LF kept", "",
         "[Tarvo]\r\n  TerminalNumber = 7654321 \r\nFtpHost=h\r\n",
         "[Tarvo]\r\nTerminalNumber=1234567\r\nFtpHost=h\r\n"},
        {"the last of two lines of the number, the one read", "",
         "[Tarvo]\nTerminalNumber=1111111\nTerminalNumber=2222222\n",
         "[Tarvo]\nTerminalNumber=1111111\nTerminalNumber=1234567\n"},
        {"a commented number left alone", "", "[Tarvo]\n;TerminalNumber=7654321\n",
         "[Tarvo]\n;TerminalNumber=7654321\nTerminalNumber=1234567\n"},
        {"added at the end of its section, before the next", "",
         "; set up by the IT person\n[Tarvo]\nFtpHost=h\n\n[Printer]\nTerminalNumber=9\n",
         "; set up by the IT person\n[Tarvo]\nFtpHost=h\nTerminalNumber=1234567\n\n[Printer]\nTerminalNumber=9\n"},
        {"a last line without its end", "", "[Tarvo]\r\nFtpHost=h",
         "[Tarvo]\r\nFtpHost=h\r\nTerminalNumber=1234567\r\n"},
        {"no section of the register's yet", "", "[Printer]\nPort=/dev/usb/lp0\n",
         "[Printer]\nPort=/dev/usb/lp0\n[Tarvo]\nTerminalNumber=1234567\n"},
        {"no file", "", "", "[Tarvo]\nTerminalNumber=1234567\n"},
        {"a file emptied meanwhile", "[Tarvo]\nFtpHost=h\n", "", "[Tarvo]\nTerminalNumber=1234567\n"},
        {"no section of the register's and no last line end", "", "[Other]\nfoo=bar",
         "[Other]\nfoo=bar\n[Tarvo]\nTerminalNumber=1234567\n"},
        {"the same in CR LF", "", "[Other]\r\nfoo=bar", "[Other]\r\nfoo=bar\r\n[Tarvo]\r\nTerminalNumber=1234567\r\n"},
        {"comments alone, no last line end", "", "; kept by the IT person",
         "; kept by the IT person\n[Tarvo]\nTerminalNumber=1234567\n"},
        {"the section spelt [tarvo], no last line end", "", "[tarvo]\r\nFtpHost=h",
         "[tarvo]\r\nFtpHost=h\r\nTerminalNumber=1234567\r\n"},
        {"the number's key spelt otherwise, changed where it stands", "",
         "[TARVO]\r\nterminalnumber = 7654321\r\nFtpHost=h\r\n", "[TARVO]\r\nterminalnumber=1234567\r\nFtpHost=h\r\n"},
        {"lines before any section, no last line end", "", "FtpHost=h\r\nFtpUser=u",
         "FtpHost=h\r\nFtpUser=u\r\nTerminalNumber=1234567\r\n"},
        {"lines before any section, another section after them", "", "FtpHost=h\n\n[Printer]\nPort=p",
         "FtpHost=h\nTerminalNumber=1234567\n\n[Printer]\nPort=p"},
        {"the number before any section, the file's mark kept", "",
         "\xEF\xBB\xBFTerminalNumber=7654321\r\nFtpHost=h\r\n[Printer]\r\nTerminalNumber=9\r\n",
         "\xEF\xBB\xBFTerminalNumber=1234567\r\nFtpHost=h\r\n[Printer]\r\nTerminalNumber=9\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        if (!c.read.empty()) dir.Write("Tarvo.ini", c.read);
        IdentityStore store(dir.Path());
        ASSERT_TRUE(store.Load());
        if (!c.now.empty() || !c.read.empty()) dir.Write("Tarvo.ini", c.now);
        std::string error;
        ASSERT_TRUE(store.SaveValue("TerminalNumber", "1234567", &error)) << error;
        EXPECT_EQ(dir.Read("Tarvo.ini"), c.after);
        EXPECT_EQ(ModeOf(dir / "Tarvo.ini"), 0600u);
        EXPECT_EQ(store.TerminalNumber(), "1234567");
        IdentityStore again(dir.Path());
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.TerminalNumber(), "1234567");
        // Kept again, the file already says it: nothing more is added.
        ASSERT_TRUE(again.SaveValue("TerminalNumber", "1234567", &error)) << error;
        EXPECT_EQ(dir.Read("Tarvo.ini"), c.after);
    }
}

// The file as a person writes it, after the boxes and the README: the lines
// before any section are the register's, names in any case.
TEST(IdentityStore, ReadsLinesBeforeAnySectionAndNamesInAnyCase) {
    struct Case {
        const char* name;
        std::string file;
        const char* host;  // FtpHost read
        const char* number;
    } cases[] = {
        {"the four lines of the box, no section line",
         "FtpHost=127.0.0.1:2121\nFtpUser=store12\nFtpPassword=s3cret\nInternetCheckUrl=http://127.0.0.1/\n",
         "127.0.0.1:2121", ""},
        {"lines before any section and [Tarvo] after them", "FtpHost=a\r\n[Tarvo]\r\nTerminalNumber=1234567\r\n", "a",
         "1234567"},
        {"a later line of [Tarvo] over one before any section", "FtpHost=a\n[Tarvo]\nFtpHost=b\n", "b", ""},
        {"the file's mark before the first line", "\xEF\xBB\xBF FtpHost = a\r\n", "a", ""},
        {"another section's lines are not the register's", "FtpHost=a\n[Printer]\nFtpHost=p\nTerminalNumber=9\n", "a",
         ""},
        {"[tarvo]", "[Other]\nFtpHost=o\n[tarvo]\nTerminalNumber=1234567\n", "", "1234567"},
        {"[ TARVO ] and keys in any case", "[Other]\n[ TARVO ]\nftphost=h\nTERMINALNUMBER=1234567\n", "h", "1234567"},
        {"a key in two spellings: the last line counts", "[Tarvo]\nFtpHost=a\nFTPHOST=b\n", "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        dir.Write("Tarvo.ini", c.file);
        IdentityStore store(dir.Path());
        ASSERT_TRUE(store.Load());
        EXPECT_EQ(store.Connection().ftpHost, c.host);
        EXPECT_EQ(store.TerminalNumber(), c.number);
    }
    TestDir dir;
    dir.Write("Tarvo.ini", "ftpuser=store12\nFTPPASSWORD=s3cret\n");
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.Connection().ftpUser, "store12");
    EXPECT_EQ(store.Connection().ftpPassword, "s3cret");
}

// Every line with text the register passes over is named for the log by its
// number and key, so a misspelt or misplaced line is found; never by its
// value, which may be a password.
TEST(IdentityStore, LoadNamesTheLinesItDoesNotReadButNoValue) {
    TestDir dir;
    dir.Write("Tarvo.ini", "FtpHost=h\r\n"                   // 1 read
                           "FtpHots=typo-value\r\n"          // 2 no such key
                           "; a comment\r\n"                 // 3 a comment
                           "\r\n"                            // 4 blank
                           "a line without equals\r\n"       // 5
                           "=orphan-value\r\n"               // 6
                           "[Tarvo]\r\n"                     // 7
                           "FtpPassword=first-secret\r\n"    // 8 given again on 9
                           "ftppassword=second-secret\r\n"   // 9 read
                           "Shop2Label=Garden\r\n"           // 10 read
                           "[Printer]\r\n"                   // 11
                           "Port=/dev/usb/lp0\r\n"           // 12 another section's
                           "FtpPassword=printer-secret\r\n"  // 13 another section's
    );
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    const std::string notice = store.TakeNotice();
    for (const char* named :
         {"line 2 (FtpHots is not a name the register reads)", "line 5 (no \"=\")", "line 6 (no name before \"=\")",
          "line 8 (FtpPassword again on line 9, the one read)", "line 12 (Port in section [Printer], not [Tarvo])",
          "line 13 (FtpPassword in section [Printer], not [Tarvo])", dir.Path().c_str()})
        EXPECT_NE(notice.find(named), std::string::npos) << named << "\n" << notice;
    for (const char* left : {"line 1 ", "line 3 ", "line 4 ", "line 7 ", "line 9 ", "line 10 ", "line 11 ", "secret",
                             "typo-value", "orphan", "lp0", "a line without"})
        EXPECT_EQ(notice.find(left), std::string::npos) << left << "\n" << notice;
    EXPECT_EQ(store.TakeNotice(), "");

    // A file of the register's lines alone says nothing.
    dir.Write("Tarvo.ini", "[Tarvo]\nTerminalNumber=1234567\n; note\nFtpHost=h\nShop1Host=s\nDepositAgency3=x\n");
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.TakeNotice(), "");
}

// A Tarvo.ini that is a symbolic link (one file shared by the registers of
// a store) stays a link: the number is written into the file it names,
// through a temporary file in that file's folder.
TEST(IdentityStore, SaveValueWritesThroughALinkAndLeavesTheLink) {
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative link" : "absolute link");
        TestDir dir;
        const std::string shared = dir.Write("shared/Tarvo.ini", "[Tarvo]\r\nFtpHost=h\r\n");
        ASSERT_EQ(::chmod(shared.c_str(), 0600), 0);
        std::filesystem::create_directory(dir / "register");
        const std::string link = dir / "register/Tarvo.ini";
        const std::string names = relative ? "../shared/Tarvo.ini" : shared;
        std::filesystem::create_symlink(names, link);
        IdentityStore store(dir / "register");
        ASSERT_TRUE(store.Load());
        std::string error;
        ASSERT_TRUE(store.SaveValue("TerminalNumber", "1234567", &error)) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), names);
        EXPECT_EQ(dir.Read("shared/Tarvo.ini"), "[Tarvo]\r\nFtpHost=h\r\nTerminalNumber=1234567\r\n");
        EXPECT_EQ(ModeOf(shared), 0600u);
        // Nothing left beside either name.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "register"), {}), 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "shared"), {}), 1);
        // A later edit of the shared file reaches the register.
        dir.Write("shared/Tarvo.ini", "[Tarvo]\r\nFtpHost=new\r\nTerminalNumber=1234567\r\n");
        IdentityStore again(dir / "register");
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.Get("FtpHost"), "new");
    }
}

// A link whose file is not there is refused with the reason; the link stays
// as it was and nothing is made where it points.
TEST(IdentityStore, SaveValueRefusesALinkToNoFile) {
    TestDir dir;
    const std::string link = dir / "Tarvo.ini";
    std::filesystem::create_symlink(dir / "gone/Tarvo.ini", link);
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    std::string error;
    EXPECT_FALSE(store.SaveValue("TerminalNumber", "1234567", &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_NE(error.find(dir / "gone/Tarvo.ini"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// A file that stands but cannot be read is never replaced by one made
// from what was read before.
TEST(IdentityStore, SaveValueLeavesAFileItCannotReadAsItIs) {
    TestDir dir;
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    std::filesystem::create_directory(dir / "Tarvo.ini");  // as root, a mode cannot refuse the read
    std::string error;
    EXPECT_FALSE(store.SaveValue("TerminalNumber", "1234567", &error));
    EXPECT_NE(error.find("Tarvo.ini"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Tarvo.ini"));
}

TEST(IdentityStore, ValuesWrittenWithBlanksAroundThemReadTrimmed) {
    for (const char* line : {"TerminalNumber = 1234567", "TerminalNumber=1234567 ", "\tTerminalNumber=\t1234567\t",
                             "TerminalNumber =1234567  "}) {
        SCOPED_TRACE(line);
        TestDir dir;
        dir.Write("Tarvo.ini", std::string("[Tarvo]\r\n") + line + "\r\nFtpUser =  shop 12  \r\n");
        IdentityStore store(dir.Path());
        ASSERT_TRUE(store.Load());
        EXPECT_EQ(store.TerminalNumber(), "1234567");
        EXPECT_EQ(store.Connection().ftpUser, "shop 12");
    }
}

TEST(IdentityStore, SaveTightensTheModeOfAnExistingFile) {
    TestDir dir;
    std::string path = dir.Write("Tarvo.ini", "[Tarvo]\nFtpPassword=secret\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(store.SaveValue("TerminalNumber", "1234567"));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// The file holds the FTP password: found readable by others, it is made
// private at once, and the change is told once for the log.
TEST(IdentityStore, LoadMakesAFileOthersCanReadPrivateAndSaysSoOnce) {
    struct Case {
        unsigned before;
        unsigned after;
        const char* told;
    } cases[] = {
        {0644, 0600, "mode 0644"}, {0640, 0600, "mode 0640"}, {0604, 0600, "mode 0604"},
        {0600, 0600, nullptr},     {0400, 0400, nullptr},
    };
    for (const auto& c : cases) {
        TestDir dir;
        std::string path = dir.Write("Tarvo.ini", "[Tarvo]\nTerminalNumber=1234567\nFtpPassword=secret\n");
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        IdentityStore store(dir.Path());
        ASSERT_TRUE(store.Load()) << std::oct << c.before;
        EXPECT_EQ(store.TerminalNumber(), "1234567");
        EXPECT_EQ(ModeOf(path), c.after) << std::oct << c.before;
        std::string notice = store.TakeNotice();
        if (c.told) {
            EXPECT_NE(notice.find(path), std::string::npos) << notice;
            EXPECT_NE(notice.find(c.told), std::string::npos) << notice;
            EXPECT_NE(notice.find("0600"), std::string::npos) << notice;
        } else {
            EXPECT_EQ(notice, "") << std::oct << c.before;
        }
        EXPECT_EQ(store.TakeNotice(), "");
    }
}

// Values written in double quotes, as many INI files have them and as
// Windows' own reader takes them: one pair around the whole value is no part
// of it; a quote anywhere else is.
TEST(IdentityStore, OnePairOfDoubleQuotesAroundAValueIsNoPartOfIt) {
    struct Case {
        const char* line;
        const char* read;
    } cases[] = {
        {"FtpHost=\"127.0.0.1:2121\"", "127.0.0.1:2121"},
        {"FtpHost = \"127.0.0.1:2121\"  ", "127.0.0.1:2121"},
        {"FtpHost=\" spaced \"", " spaced "},
        {"FtpHost=\"\"", ""},
        {"FtpHost=\"a\"b\"", "a\"b"},
        {"FtpHost=\"\"a\"\"", "\"a\""},
        {"FtpHost=\"open", "\"open"},
        {"FtpHost=closed\"", "closed\""},
        {"FtpHost=\"", "\""},
        {"FtpHost='single'", "'single'"},
        {"FtpHost=a \"b\" c", "a \"b\" c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TestDir dir;
        dir.Write("Tarvo.ini", std::string("[Tarvo]\r\n") + c.line + "\r\n");
        IdentityStore store(dir.Path());
        ASSERT_TRUE(store.Load());
        EXPECT_EQ(store.Connection().ftpHost, c.read);
    }
    // The four lines of the box, each in quotes; the number kept changes its
    // own line alone, the quoted ones stay as they were written.
    TestDir dir;
    const std::string quoted = "FtpHost=\"127.0.0.1:2121\"\r\nFtpUser=\"store\"\r\nFtpPassword=\"pw\"\r\n"
                               "InternetCheckUrl=\"http://127.0.0.1:8080/\"\r\nTerminalNumber=\"7654321\"\r\n";
    ::chmod(dir.Write("Tarvo.ini", quoted).c_str(), 0600);
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    const ConnectionValues v = store.Connection();
    EXPECT_EQ(v.ftpHost, "127.0.0.1:2121");
    EXPECT_EQ(v.ftpUser, "store");
    EXPECT_EQ(v.ftpPassword, "pw");
    EXPECT_EQ(store.Get("InternetCheckUrl"), "http://127.0.0.1:8080/");
    EXPECT_EQ(store.TerminalNumber(), "7654321");
    EXPECT_EQ(store.TakeNotice(), "");
    ASSERT_TRUE(store.SaveValue("TerminalNumber", "1234567"));
    EXPECT_EQ(dir.Read("Tarvo.ini"), "FtpHost=\"127.0.0.1:2121\"\r\nFtpUser=\"store\"\r\nFtpPassword=\"pw\"\r\n"
                                     "InternetCheckUrl=\"http://127.0.0.1:8080/\"\r\nTerminalNumber=1234567\r\n");
}

// A Tarvo.ini saved as "Unicode" (UTF-16 with its byte-order mark, as a
// Windows editor offers it) is read as the text it holds, and the number
// kept is written in the same encoding, so that the editor reads every line
// again; nothing the log is told holds a NUL byte.
TEST(IdentityStore, AUtf16FileIsReadAndWrittenBackInItsOwnEncoding) {
    const std::string lines = "[Tarvo]\r\nFtpHost=127.0.0.1:2121\r\nFtpUser=store\r\nFtpPassword=pw\r\n"
                              "InternetCheckUrl=http://127.0.0.1:8080/\r\nFtpHots=typo\r\n";
    for (const bool le : {true, false}) {
        SCOPED_TRACE(le ? "little endian" : "big endian");
        TestDir dir;
        dir.Write("Tarvo.ini", Utf16(lines, le));
        IdentityStore store(dir.Path());
        ASSERT_TRUE(store.Load());
        const ConnectionValues v = store.Connection();
        EXPECT_EQ(v.ftpHost, "127.0.0.1:2121");
        EXPECT_EQ(v.ftpUser, "store");
        EXPECT_EQ(v.ftpPassword, "pw");
        EXPECT_EQ(store.Get("InternetCheckUrl"), "http://127.0.0.1:8080/");
        const std::string notice = store.TakeNotice();
        EXPECT_NE(notice.find("line 6 (FtpHots is not a name the register reads)"), std::string::npos) << notice;
        EXPECT_EQ(notice.find('\0'), std::string::npos);
        EXPECT_EQ(notice.find("line 1 "), std::string::npos) << notice;

        std::string error;
        ASSERT_TRUE(store.SaveValue("TerminalNumber", "1234567", &error)) << error;
        EXPECT_EQ(dir.Read("Tarvo.ini"), Utf16(lines + "TerminalNumber=1234567\r\n", le));
        EXPECT_EQ(ModeOf(dir / "Tarvo.ini"), 0600u);
        IdentityStore again(dir.Path());
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.TerminalNumber(), "1234567");
        // Changed where it stands, the rest as it was.
        ASSERT_TRUE(again.SaveValue("TerminalNumber", "7654321", &error)) << error;
        EXPECT_EQ(dir.Read("Tarvo.ini"), Utf16(lines + "TerminalNumber=7654321\r\n", le));
    }
    // Characters beyond ASCII: an accented letter (one UTF-16 unit), a sign
    // beyond the first plane (a pair of units) and an odd last byte come
    // back byte for byte around the number's new line.
    TestDir dir;
    const std::string utf16 = "\xFF\xFE[\0T\0a\0r\0v\0o\0]\0\n\0D\0e\0p\0o\0s\0i\0t\0A\0g\0e\0n\0c\0y\0"
                              "1\0=\0G\0\xE9\0n\0\x3D\xD8\x00\xDE\n\0"s;
    dir.Write("Tarvo.ini", utf16 + "x");
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.Get("DepositAgency1"), "G\xC3\xA9n\xF0\x9F\x98\x80");  // as a UTF-8 file holds it
    ASSERT_TRUE(store.SaveValue("TerminalNumber", "1234567"));
    EXPECT_EQ(dir.Read("Tarvo.ini"), utf16 + Utf16("TerminalNumber=1234567\n", true).substr(2) + "x");

    // A UTF-16 file without its mark is not read as such, but what the log
    // is told of it still holds no NUL byte.
    dir.Write("Tarvo.ini", Utf16("[Tarvo]\r\nFtpHost=h\r\n", true).substr(2));
    ASSERT_TRUE(store.Load());
    const std::string notice = store.TakeNotice();
    EXPECT_NE(notice.find("line 1 "), std::string::npos) << notice;
    EXPECT_EQ(notice.find('\0'), std::string::npos);
}

// Every key some part of the register reads is one of the list, read from
// the file and never named as unread; the README names each of them.
TEST(IdentityStore, EveryKeyOfTheListIsReadAndNamedInTheReadme) {
    std::string file = "[Tarvo]\n", readme;
    for (std::string_view k : kIniKeys) file += std::string(k) + "=v\n";
    for (int shop = 1; shop <= kIniShops; ++shop)
        for (std::string_view part : kIniShopKeys) file += "Shop" + std::to_string(shop) + std::string(part) + "=s\n";
    TestDir dir;
    ::chmod(dir.Write("Tarvo.ini", file + "Shop10Host=x\nShop0Host=x\n").c_str(), 0600);
    IdentityStore store(dir.Path());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.TakeNotice(),
              "The register does not read these lines of " + (dir / "Tarvo.ini") +
                  ": line 73 (Shop10Host is not a name the register reads); line 74 (Shop0Host is not a name the "
                  "register reads).");
    EXPECT_EQ(store.Get("DepositAgency3"), "v");
    EXPECT_EQ(store.GetShop(9, ShopPart::Domain), "s");
    EXPECT_EQ(store.GetShop(10, ShopPart::Host), "");

    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/README.md", std::ios::binary);
    readme.assign(std::istreambuf_iterator<char>(in), {});
    for (std::string_view k : kIniKeys) {
        const std::string key(k);
        EXPECT_TRUE(readme.find(key + "=") != std::string::npos || readme.find("`" + key + "`") != std::string::npos)
            << key;
    }
}

TEST(IdentityStore, SaveIntoAMissingFolderFailsWithAReason) {
    TestDir dir;
    IdentityStore store(dir / "no-such-folder");
    ASSERT_TRUE(store.Load());
    std::string error;
    EXPECT_FALSE(store.SaveValue("TerminalNumber", "1234567", &error));
    EXPECT_NE(error.find("Tarvo.ini"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarvo
