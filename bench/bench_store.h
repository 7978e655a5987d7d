// The generated store the benchmarks run on: written into a folder of this
// run's own (run_folder.h), the register's paths pointed at it and its log
// opened there.
#pragma once
#include <cstdio>
#include <string>

#include "config/constants.h"
#include "data/log.h"
#include "run_folder.h"
#include "synthetic_store.h"

namespace tarvo::bench {

// Writes the store of `size` into this run's folder `name` (emptied first)
// and points the register at it; the folder's path.
inline std::string UseSyntheticStore(const char* name, const StoreSize& size) {
    const std::string folder = EmptyRunFolder(name);
    std::string error;
    if (!WriteSyntheticStore(folder, "1234567", size, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    SetTerminalPaths(gConstants.paths, folder, "1234567");
    ProgramLog().Open(folder + "/Files/1234567.LOG");
    return folder;
}

}  // namespace tarvo::bench
