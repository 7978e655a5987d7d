// The test command runs every benchmark once (TARVO_BENCH_ONCE set, with
// --benchmark_min_time=0), to its end, so that a benchmark a change broke is
// seen at once; the figures of that run mean nothing. A benchmark's own
// iteration and repetition counts go through Times, which gives 1 then, and
// a size that makes one run long (a day of sales) through Size.
#pragma once
#include <cstdlib>

namespace tarvo::bench {

// True in the test command's run.
inline bool Once() {
    static const bool once = std::getenv("TARVO_BENCH_ONCE") != nullptr;
    return once;
}

inline int Times(int n) { return Once() ? 1 : n; }

// `n`, or `small` in the test command's run.
inline int Size(int n, int small) { return Once() ? small : n; }

}  // namespace tarvo::bench
