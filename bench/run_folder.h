// The folders a benchmark run writes: each of this run's own under the
// temporary directory (a fixed name would let two runs on one machine remove
// each other's files), made at the first use of its name, removed when the
// run ends, and by a later run when this one is killed (held_folder.h).
#pragma once
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "held_folder.h"

namespace tarvo::bench {

// The folder of this run named `name` ("<temporary>/<name>-held-XXXXXX");
// the same folder on each call with one name.
inline std::string RunFolder(const std::string& name) {
    static std::map<std::string, HeldFolder> made;  // removed as the run ends
    if (auto it = made.find(name); it != made.end()) return it->second.Path();
    HeldFolder folder(name);
    if (folder.Path().empty()) std::fprintf(stderr, "a folder %s cannot be made\n", name.c_str());
    return made.emplace(name, std::move(folder)).first->second.Path();
}

// The folder `name` of this run, emptied.
inline std::string EmptyRunFolder(const std::string& name) {
    const std::string folder = RunFolder(name);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(e.path(), ec);
    return folder;
}

}  // namespace tarvo::bench
