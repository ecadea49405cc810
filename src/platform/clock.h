// Time for the system: milliseconds since start and sleeping. Tests install a
// clock of their own so that nothing in a test ever waits.
#pragma once

#include <cstdint>

namespace zarn::platform {

// A moment of the local calendar.
struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The local date and time of the system clock.
LocalDateTime SystemLocalDateTime();

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // The local date and time (the system's unless a clock says otherwise).
  virtual LocalDateTime Now() { return SystemLocalDateTime(); }
};

// A clock that only moves when told to; sleeping advances it.
class ManualClock : public Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void Advance(uint64_t ms) { now_ += ms; }
  // Fixes the date and time this clock reports (the system's until then).
  void SetDateTime(const LocalDateTime& t) {
    dateTime_ = t;
    dateTimeSet_ = true;
  }
  LocalDateTime Now() override { return dateTimeSet_ ? dateTime_ : SystemLocalDateTime(); }

 private:
  uint64_t now_ = 1000;
  LocalDateTime dateTime_;
  bool dateTimeSet_ = false;
};

// Installs a clock (nullptr: the real one). The caller keeps it alive.
void SetClock(Clock* clock);
Clock& CurrentClock();
// True while no clock of a test is installed: waits may then sleep in the
// system's own waiting calls instead of through SleepMs.
bool RealClockInstalled();

// Milliseconds, wrapping at 2^32 like the tick counter the system reads.
uint32_t TickCount();
void SleepMs(uint32_t ms);

}  // namespace zarn::platform
