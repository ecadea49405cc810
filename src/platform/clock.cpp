/*
 * Sends tick and sleep calls through one replaceable clock pointer, which starts at a steady real
 * clock. The calendar time is read separately from the system's wall clock.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace zarn::platform {

LocalDateTime SystemLocalDateTime() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const time_t secs = ts.tv_sec;
  struct tm tm {};
  ::localtime_r(&secs, &tm);
  LocalDateTime t;
  // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = int(ts.tv_nsec / 1000000);
  return t;
}

namespace {

class RealClock : public Clock {
 public:
  uint64_t NowMs() override {
    using namespace std::chrono;
    // The steady clock keeps ticks from jumping when the wall clock is adjusted.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now() - start_).count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

RealClock g_realClock;
Clock* g_clock = &g_realClock;

}  // namespace

void SetClock(Clock* clock) { g_clock = clock ? clock : &g_realClock; }
Clock& CurrentClock() { return *g_clock; }
bool RealClockInstalled() { return g_clock == &g_realClock; }
// The cast keeps the low 32 bits, so 2^32 + 5 reads as 5.
uint32_t TickCount() { return uint32_t(g_clock->NowMs()); }
void SleepMs(uint32_t ms) { g_clock->SleepMs(ms); }

}  // namespace zarn::platform
