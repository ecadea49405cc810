// The CPU time of the process, for benchmarks that time their parts
// themselves: beside each part's wall time its CPU time, so a part that
// waits instead of working shows.
#pragma once

#include <time.h>

namespace zarn::bench {

inline double ProcessCpuSeconds() {
  struct timespec t {};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace zarn::bench
