#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <stop_token>
#include <string>
#include <string_view>

#include "test_dir.h"

namespace tarvo {
namespace {

// The checksum's published vectors, whatever holds the bytes: no bytes at
// all (an empty view has no pointer, as an empty product master gives) are
// the empty text; the sanitizer build watches that nothing is counted past
// a null pointer.
TEST(Checksum64, KnownVectorsAndNoBytesAtAll) {
    const std::string empty;
    const struct Case {
        const char* name;
        std::string_view bytes;
        std::uint64_t expected;
    } cases[] = {
        {"no pointer", std::string_view(), 0xEF46DB3751D8E999ULL},
        {"empty text", std::string_view(empty), 0xEF46DB3751D8E999ULL},
        {"abc", std::string_view("abc"), 0x44BC2CF5AD770999ULL},
    };
    for (const Case& c : cases) EXPECT_EQ(Checksum64(c.bytes), c.expected) << c.name;
}

// An empty file is there, of size 0, and its range of no bytes reads; a
// stop requested before a range of bytes gives the reading up.
TEST(Checksum64, AnEmptyFileAndARangeStopped) {
    TestDir dir;
    const std::string emptyPath = dir.Path() + "/empty.PRD";
    const std::string fullPath = dir.Path() + "/full.PRD";
    { std::ofstream(emptyPath, std::ios::binary); }
    { std::ofstream(fullPath, std::ios::binary) << std::string(3 << 20, 'x'); }

    const FileIdentity id = FileIdentity_Of(emptyPath);
    EXPECT_TRUE(id.exists);
    EXPECT_EQ(id.size, 0);

    std::stop_source program;
    const int empty = ::open(emptyPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(empty, 0);
    std::uint64_t sum = 1;
    EXPECT_TRUE(Checksum64_OfRange(empty, 0, 0, sum, program.get_token()));
    EXPECT_EQ(sum, 0u);
    ::close(empty);

    const int full = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_TRUE(Checksum64_OfRange(full, 0, 3 << 20, sum, program.get_token()));
    program.request_stop();
    EXPECT_FALSE(Checksum64_OfRange(full, 0, 3 << 20, sum, program.get_token()));
    ::close(full);
}

}  // namespace
}  // namespace tarvo
