// A script step at which a running program waits for the test: a snapshot
// into a named pipe, which the program cannot open for writing until the
// test opens it for reading. So the test acts at an exact step of the
// script (say, fills the disk), whatever the machine's load, and then lets
// the program on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "support/run_program.h"

namespace zarn::testing {

class HeldScriptStep {
 public:
  // The pipe at `pipe`, in a folder of the test's own.
  explicit HeldScriptStep(std::filesystem::path pipe) : pipe_(std::move(pipe)) {
    std::filesystem::remove(pipe_);
    made_ = ::mkfifo(pipe_.c_str(), 0600) == 0;
  }
  ~HeldScriptStep() {
    std::error_code ec;
    std::filesystem::remove(pipe_, ec);
  }
  HeldScriptStep(const HeldScriptStep&) = delete;
  HeldScriptStep& operator=(const HeldScriptStep&) = delete;

  // The script's step.
  std::string Step() const { return "snapshot " + pipe_.string() + "\n"; }

  // Lets the started program on past the step, taking the picture it
  // writes into the pipe. False when the pipe could not be made, or the
  // program ended before it had written its picture, or `patience` ran out.
  bool Release(const TStartedProgram& started,
               std::chrono::seconds patience = std::chrono::seconds(300)) const {
    if (!made_ || started.pid <= 0) return false;
    // Without waiting for a writer: the program may not have come to the
    // step yet.
    const int fd = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const auto until = std::chrono::steady_clock::now() + patience;
    bool taken = false;
    size_t got = 0;
    char buffer[1 << 16];
    while (!taken && std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      (void)::poll(&p, 1, 5);
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        got += size_t(n);
        continue;
      }
      // No writer: before the program opened the pipe, or after it closed
      // it with the whole picture written.
      if (n == 0 && got > 0) taken = true;
      else if (Ended(started.pid)) break;
    }
    ::close(fd);
    return taken;
  }

 private:
  // Whether the program has ended (left to be waited for by its starter).
  static bool Ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
  }

  std::filesystem::path pipe_;
  bool made_ = false;
};

}  // namespace zarn::testing
