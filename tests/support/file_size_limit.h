// A full disk for one test: every write of the process fails beyond `bytes`
// while the object lives (the file-size limit, with its signal ignored so a
// write only comes up short). A program the test has started can be given
// the same limit while it runs, from a chosen step on.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>

namespace zarn::testing {

// The signal of a write beyond the file-size limit ignored while the object
// lives, here and in every program started meanwhile, so that such a write
// only comes up short, as on a full disk.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {}
  ~FileSizeSignalIgnored() { std::signal(SIGXFSZ, previousHandler_); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  void (*previousHandler_)(int) = nullptr;
};

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  FileSizeSignalIgnored ignored_;
  rlimit saved_{};
};

// The disk full from now on for the running program `pid` (started while a
// FileSizeSignalIgnored lived): its writes fail beyond `bytes`. False when
// the limit could not be set.
[[nodiscard]] inline bool LimitFileSizeOf(pid_t pid, rlim_t bytes) {
  rlimit limit{};
  if (::prlimit(pid, RLIMIT_FSIZE, nullptr, &limit) != 0) return false;
  limit.rlim_cur = bytes;
  return ::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) == 0;
}

}  // namespace zarn::testing
