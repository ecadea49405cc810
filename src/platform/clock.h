// Time for the system: milliseconds since start and sleeping. Tests install a
// clock of their own so that nothing in a test ever waits.
#pragma once

#include <cstdint>

namespace zarn::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

// A clock that only moves when told to; sleeping advances it.
class ManualClock : public Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void Advance(uint64_t ms) { now_ += ms; }

 private:
  uint64_t now_ = 1000;
};

// Installs a clock (nullptr: the real one). The caller keeps it alive.
void SetClock(Clock* clock);
Clock& CurrentClock();

// Milliseconds, wrapping at 2^32 like the tick counter the system reads.
uint32_t TickCount();
void SleepMs(uint32_t ms);

}  // namespace zarn::platform
