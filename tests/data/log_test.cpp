#include "data/log.h"

#include <gtest/gtest.h>

#include "test_dir.h"

namespace tarvo {
namespace {

class LogTest : public ::testing::Test {
protected:
    TestDir dir;
    ManualClock clock{LocalTime{2026, 3, 7, 9, 5, 2}};
    LogFile log{&clock};
    std::string path = dir / "1234567.LOG";
};

TEST_F(LogTest, EventLineHasDateTimeAndA120CharacterMessage) {
    ASSERT_TRUE(log.Open(path));
    std::string text = "Printer Error";
    log.Write(1, text);
    EXPECT_EQ(text, "Printer Error" + std::string(107, ' '));
    std::string empty;
    log.Write(1, empty);
    std::string longText(130, 'x');
    log.Write(1, longText);
    EXPECT_EQ(longText, std::string(120, 'x'));
    EXPECT_EQ(dir.Read("1234567.LOG"),
              "03-07-2026 09:05:02 Printer Error" + std::string(107, ' ') + "\r\n" +
              "03-07-2026 09:05:02 " + std::string(120, ' ') + "\r\n" +
              "03-07-2026 09:05:02 " + std::string(120, 'x') + "\r\n");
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

TEST_F(LogTest, UnopenableLogNeverStopsTheCallerAndIsReportedOnce) {
    EXPECT_FALSE(log.Open(dir / "missing-folder/1234567.LOG"));
    std::string t = "still fine";
    log.Write(1, t);   // dropped, no crash
    EXPECT_EQ(t.size(), 120u);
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

}  // namespace
}  // namespace tarvo
