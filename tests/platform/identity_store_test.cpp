#include "platform/identity_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_dir.h"

namespace tarvo {
namespace {

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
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
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"TerminalNumber", "1234567"},
                                                              {"FtpHost", "10.0.0.5"},
                                                              {"FtpUser", "shop 12"},
                                                              {"FtpPassword", "a=b;c "},
                                                              {"FtpHostAlternate", "10.0.0.6"},
                                                              {"ServerHost1", "10.0.0.7:8080"},
                                                              {"ServerHost2", ""}}) {
            std::string error;
            ASSERT_TRUE(store.SaveValue(name, value, &error)) << name << ": " << error;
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
    EXPECT_EQ(store.Get("FtpHost"), "ftp.example.test");
    EXPECT_EQ(store.Get("Port"), "");  // other sections are not ours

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
    }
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
