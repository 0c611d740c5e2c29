#pragma once
// Fixture sizes. TORVAN_BENCH_QUICK set (the clean-exit check) makes each a
// hundredth, at least one: the benchmarks run, their figures mean nothing.
#include <algorithm>
#include <cstdlib>

namespace tv::bench {

inline int Sized(int n) {
  static const bool quick = std::getenv("TORVAN_BENCH_QUICK") != nullptr;
  return quick ? std::max(1, n / 100) : n;
}

}  // namespace tv::bench
