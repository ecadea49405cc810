/*
 * A call to BeforeFileChange passes its change to the installed watch, counts it, logs it and may
 * then kill the process, in that order, so the last line of the log names the change that was
 * never made. The watch runs even while counting is not armed. The settings and the count live in
 * one record, built at its first use.
 */
#include "platform/file_stops.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zarn::platform {
namespace {

struct TStops {
  bool armed = false;
  uint64_t count = 0;
  uint64_t stopAt = 0;  // 0: never
  const char* log = nullptr;
};

TStops& Stops() {
  // The environment is read once, so setting these variables later in the run has no effect.
  static TStops stops = [] {
    TStops s;
    if (const char* at = std::getenv("ZARN_STOP_AT_FILE_CALL")) s.stopAt = std::strtoull(at, nullptr, 10);
    if (const char* log = std::getenv("ZARN_FILE_CALL_LOG"); log && *log) s.log = log;
    // A test of the start itself counts from the program's first call.
    if (const char* armed = std::getenv("ZARN_FILE_STOPS_ARMED"); armed && *armed == '1')
      s.armed = true;
    return s;
  }();
  return stops;
}

// Plain system calls: the log's own writes are not counted.
void LogCall(const char* log, uint64_t n, const char* deed, const char* name) {
  const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = std::to_string(n) + " " + deed + " " + (name ? name : "") + "\n";
  const ssize_t put = ::write(fd, line.data(), line.size());
  (void)put;
  ::close(fd);
}

FileChangeWatch Watch = nullptr;

}  // namespace

FileChangeWatch SetFileChangeWatch(FileChangeWatch watch) {
  const FileChangeWatch before = Watch;
  Watch = watch;
  return before;
}

void BeforeFileChange(const char* deed, const char* name, int64_t at) {
  if (Watch != nullptr) Watch(deed, name, at);
  TStops& s = Stops();
  if (!s.armed) return;
  ++s.count;
  if (s.log) LogCall(s.log, s.count, deed, name);
  // SIGKILL cannot be caught, so no destructor runs and no buffer is flushed. With stopAt 3, two
  // calls pass and the third never reaches the disk.
  if (s.stopAt != 0 && s.count == s.stopAt) ::kill(::getpid(), SIGKILL);
}

void ArmFileStops() { Stops().armed = true; }

uint64_t FileChangesCounted() { return Stops().count; }

}  // namespace zarn::platform
