// The folders a benchmark run writes: each of this run's own under the
// temporary directory (a fixed name would let two runs on one machine remove
// each other's files), made at the first use of its name, removed when the
// run ends.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace tarvo::bench {

// The folder of this run named `name` ("<temporary>/<name>-XXXXXX"); the
// same folder on each call with one name.
inline std::string RunFolder(const std::string& name) {
    static std::map<std::string, std::string> made;
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ec;
                                          for (const auto& entry : made) std::filesystem::remove_all(entry.second, ec);
                                      }) == 0;
    (void)removedAtExit;
    if (auto it = made.find(name); it != made.end()) return it->second;
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::fprintf(stderr, "%s cannot be made\n", pattern.c_str());
    return made.emplace(name, pattern).first->second;
}

// The folder `name` of this run, emptied.
inline std::string EmptyRunFolder(const std::string& name) {
    const std::string folder = RunFolder(name);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(e.path(), ec);
    return folder;
}

}  // namespace tarvo::bench
