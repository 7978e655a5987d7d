// A temporary folder for one test, removed afterwards (by a later run when
// the test is killed: held_folder.h).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "held_folder.h"

namespace tarvo {

class TestDir {
public:
    TestDir() : held_("tarvo-test"), path_(held_.Path()) {}
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes a file (folders created) and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        std::string p = *this / name;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::string Read(std::string_view name) const {
        std::ifstream f(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    HeldFolder held_;
    std::string path_;
};

// A path in double quotes, as a shell line or a configured command takes
// it whatever blanks the temporary folder's name holds.
inline std::string Quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

}  // namespace tarvo
